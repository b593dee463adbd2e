// Values of one configuration bit of a clock burst counter atom, with their
// texts.
//
//     ktl_get_translator<CDB_CLK_BURST_CNT_BURSTCONF_ENUM>().get_string(CDB_CLK_BURST_CNT_BURSTCONF_HIGH);   // "HIGH"
#pragma once

#include "ktl/ktl_enum_translator.h"

enum CDB_CLK_BURST_CNT_BURSTCONF_ENUM : int {
    CDB_CLK_BURST_CNT_BURSTCONF_LOW = 0,
    CDB_CLK_BURST_CNT_BURSTCONF_HIGH = 1,
};

template <>
inline const KTL_ENUM_TRANSLATOR<CDB_CLK_BURST_CNT_BURSTCONF_ENUM>&
ktl_get_translator<CDB_CLK_BURST_CNT_BURSTCONF_ENUM>() {
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLK_BURST_CNT_BURSTCONF_ENUM>::ROW s_rows[] = {
        {CDB_CLK_BURST_CNT_BURSTCONF_LOW, "LOW"},
        {CDB_CLK_BURST_CNT_BURSTCONF_HIGH, "HIGH"},
    };
    static constexpr KTL_ENUM_TRANSLATOR<CDB_CLK_BURST_CNT_BURSTCONF_ENUM> s_translator(s_rows);
    return s_translator;
}
