// Helpers of the routing library's persistence tests: byte patterns of the
// transfers in a stream that records transfer kinds.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/pdb/pdb_segment.h"

namespace cdb_re_pdb_test {

// A transfer's kind byte, and a transfer's kind byte followed by its value
// (`bytes` little-endian bytes).
inline std::vector<std::uint8_t> kind(PDB_XFR_KIND k) { return {static_cast<std::uint8_t>(k)}; }
inline std::vector<std::uint8_t> value(PDB_XFR_KIND k, std::uint32_t v, std::size_t bytes = 4) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(k)};
    for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return out;
}
inline std::vector<std::uint8_t> join(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}
// Every offset at which `pattern` stands in `bytes`.
inline std::vector<std::size_t> find_all(const std::vector<std::uint8_t>& bytes,
                                         const std::vector<std::uint8_t>& pattern) {
    std::vector<std::size_t> at;
    for (std::size_t i = 0; i + pattern.size() <= bytes.size(); ++i) {
        if (std::equal(pattern.begin(), pattern.end(), bytes.begin() + static_cast<std::ptrdiff_t>(i))) at.push_back(i);
    }
    return at;
}

}  // namespace cdb_re_pdb_test
