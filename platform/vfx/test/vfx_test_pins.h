// Pin tables for the Verilog front end's tests and benchmarks: filled by hand,
// or from the cell and pin groups of a Liberty file.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_zstream.h"
#include "platform/vfx/vfx_fwd.h"

namespace vfx_test {

using PIN = std::pair<std::string, std::pair<std::int32_t, std::int32_t>>;

// Adds a cell with pins "name:direction" or buses "name[from:to]:direction"
// (a bus adds its bits too, as the library's bus expansion leaves them).
inline void add_cell(liberty_cell_pin_hash& table, const std::string& cell, const std::vector<std::string>& pins) {
    auto& entry = table[cell];
    for (const std::string& pin : pins) {
        const std::size_t colon = pin.rfind(':');
        const std::string name = pin.substr(0, colon), direction = pin.substr(colon + 1);
        const std::size_t open = name.find('[');
        if (open == std::string::npos) {
            entry[name] = PIN(direction, {-1, -1});
            continue;
        }
        const std::string base = name.substr(0, open);
        const int from = std::stoi(name.substr(open + 1)), to = std::stoi(name.substr(name.find(':') + 1));
        entry[base] = PIN(direction, {from, to});
        for (int i = std::min(from, to); i <= std::max(from, to); ++i)
            entry[base + "[" + std::to_string(i) + "]"] = PIN(direction, {-1, -1});
    }
}

// The name inside `keyword ( NAME )` at the start of `line`, quotes removed;
// empty when the line does not open such a group.
inline std::string group_name(const std::string& line, const char* keyword) {
    std::size_t p = line.find_first_not_of(" \t");
    const std::size_t n = std::strlen(keyword);
    if (p == std::string::npos || line.compare(p, n, keyword) != 0) return {};
    p = line.find_first_not_of(" \t", p + n);
    if (p == std::string::npos || line[p] != '(') return {};
    const std::size_t close = line.find(')', p);
    if (close == std::string::npos) return {};
    std::string name = line.substr(p + 1, close - p - 1);
    std::erase(name, '"');
    std::erase(name, ' ');
    return name;
}

// A short walk over `cell (...) { pin (...) { direction : ...; } }` groups of
// a Liberty file: enough of a pin table for netlists of single-bit pins.
inline bool read_liberty_pins(const std::string& path, liberty_cell_pin_hash& table) {
    KTL_ZIFSTREAM in;
    if (!in.open(path)) return false;
    std::string line, cell, pin;
    int depth = 0, cell_depth = -1, pin_depth = -1;
    while (in.getline(line)) {
        if (std::string name = group_name(line, "cell"); !name.empty()) {
            cell = name;
            cell_depth = depth;
            table[cell];
        } else if (std::string p = group_name(line, "pin"); !p.empty() && cell_depth >= 0) {
            pin = p;
            pin_depth = depth;
        } else if (pin_depth >= 0) {
            const std::size_t at = line.find("direction");
            const std::size_t colon = line.find(':', at == std::string::npos ? 0 : at);
            if (at != std::string::npos && colon != std::string::npos && line.find_first_not_of(" \t") == at) {
                std::string direction = line.substr(colon + 1);
                std::erase(direction, '"');
                std::erase(direction, ' ');
                std::erase(direction, ';');
                table[cell][pin] = PIN(direction, {-1, -1});
            }
        }
        for (char c : line) {
            if (c == '{') ++depth;
            if (c == '}') {
                --depth;
                if (depth == pin_depth) pin_depth = -1;
                if (depth == cell_depth) cell_depth = -1;
            }
        }
    }
    return !in.failed();
}

}  // namespace vfx_test
