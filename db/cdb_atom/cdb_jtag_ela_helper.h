// CDB_JTAG_ELA_HELPER: the JTAG logic analyser's modes as text and back,
// through the mode enumeration's translator (platform/dev/dev_jtag_ela_mode.h).
//
//     const char* text = CDB_JTAG_ELA_HELPER::get_jtag_ela_string(CDB_JTAG_ELA_MODE_SINGLE);
//     CDB_JTAG_ELA_MODE_ENUM mode = CDB_JTAG_ELA_HELPER::get_jtag_enum_from_string(text);
//
// A text that names no mode gives value 0.
#pragma once

#include "platform/dev/dev_jtag_ela_mode.h"

class CDB_JTAG_ELA_HELPER {
  public:
    static const char* get_jtag_ela_string(CDB_JTAG_ELA_MODE_ENUM mode);
    static CDB_JTAG_ELA_MODE_ENUM get_jtag_enum_from_string(const char* text);
};
