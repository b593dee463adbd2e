// Modes of the JTAG embedded logic analyser, with their texts.
//
//     ktl_get_translator<CDB_JTAG_ELA_MODE_ENUM>().get_string(CDB_JTAG_ELA_MODE_CONTINUOUS);   // "CONTINUOUS"
//
// Value 0 is no mode.
#pragma once

#include "ktl/ktl_enum_translator.h"

// Gives the logic analyser's modes fixed numbers and ties each one to its text through a single
// constant translator that lives as long as the process.
enum CDB_JTAG_ELA_MODE_ENUM : int {
    CDB_JTAG_ELA_MODE_NONE = 0,
    CDB_JTAG_ELA_MODE_SINGLE = 1,
    CDB_JTAG_ELA_MODE_CONTINUOUS = 2,
    CDB_JTAG_ELA_MODE_SEGMENTED = 3,
};

// This explicit specialization has to be visible before the first use of ktl_get_translator with
// this enumeration.
template <>
inline const KTL_ENUM_TRANSLATOR<CDB_JTAG_ELA_MODE_ENUM>& ktl_get_translator<CDB_JTAG_ELA_MODE_ENUM>() {
    static constexpr KTL_ENUM_TRANSLATOR<CDB_JTAG_ELA_MODE_ENUM>::ROW s_rows[] = {
        {CDB_JTAG_ELA_MODE_NONE, "NONE"},
        {CDB_JTAG_ELA_MODE_SINGLE, "SINGLE"},
        {CDB_JTAG_ELA_MODE_CONTINUOUS, "CONTINUOUS"},
        {CDB_JTAG_ELA_MODE_SEGMENTED, "SEGMENTED"},
    };
    static constexpr KTL_ENUM_TRANSLATOR<CDB_JTAG_ELA_MODE_ENUM> s_translator(s_rows);
    return s_translator;
}
