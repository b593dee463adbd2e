// The debug lines the atom netlist posted under its module tag since the
// capture was last cleared (msg_debug_capture_clear), in posting order.
#pragma once

#include <string>
#include <vector>

#include "platform/msg/msg_debug.h"

namespace cdb_atom_test {

inline std::vector<std::string> debug_lines() {
    std::vector<std::string> texts;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "CDB_ATOM") texts.push_back(line.text);
    }
    return texts;
}

}  // namespace cdb_atom_test
