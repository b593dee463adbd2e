// RTL paths of routing multiplexers on the synthetic die.
#include "platform/cut/cut_dev_rtl_util.h"

#include <cctype>
#include <cstdint>
#include <string_view>

#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym.h"

namespace {

constexpr std::string_view MUX_PREFIX = "rt_mux|";

// The unsigned decimal number at text[pos...] up to a non-digit; false when
// there is no digit or it does not fit 32 bits.
bool parse_number(std::string_view text, std::size_t& pos, std::uint32_t& value) {
    const std::size_t begin = pos;
    std::uint64_t v = 0;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])) != 0) {
        v = v * 10 + static_cast<std::uint64_t>(text[pos] - '0');
        // Tested after each digit, so the 64-bit sum never gets far enough to wrap: 4294967295
        // passes, 4294967296 fails. On this exit value is left as it was.
        if (v > 0xFFFFFFFFull) return false;
        ++pos;
    }
    value = static_cast<std::uint32_t>(v);
    // Leading zeros count as digits, so "007" gives 7. Without any digit value becomes 0 and the
    // answer is false.
    return pos != begin;
}

}  // namespace

const DYGR_ROUTE_INFO* CUT_DEV_RTL_UTIL::s_route_info = nullptr;

void CUT_DEV_RTL_UTIL::initialize(const DYGR_ROUTE_INFO* route_info) { s_route_info = route_info; }

std::string CUT_DEV_RTL_UTIL::mux_gid_to_rtl_path(DEV_GLOBAL_ID gid) {
    if (s_route_info == nullptr) return std::string();
    const std::string name = s_route_info->get_element_name(gid);
    // An empty name is passed on without the prefix, so that callers can test the result for "".
    return name.empty() ? name : std::string(MUX_PREFIX) + name;
}

// For "rt_mux|H_WIRE:X1Y2Z0I7" the prefix is cut off, the text before the colon gives the kind
// H_WIRE, and the loop fills values with 1, 2, 0 and 7.
DEV_GLOBAL_ID CUT_DEV_RTL_UTIL::rtl_path_to_mux_gid(const std::string& path) {
    if (s_route_info == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    std::string_view text(path);
    // substr shortens its result for a text shorter than the prefix, so short paths simply compare
    // unequal.
    if (text.substr(0, MUX_PREFIX.size()) != MUX_PREFIX) return DEV_ILLEGAL_GLOBAL_ID;
    text.remove_prefix(MUX_PREFIX.size());
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0) return DEV_ILLEGAL_GLOBAL_ID;
    const KSYM kind_symbol = KSYM::get(KSYM::from_id(static_cast<std::uint32_t>(KSYM_NAMESPACE_DEV_LOCATION_ELEMENT)),
                                       text.substr(0, colon));
    if (kind_symbol == KSYM::NULL_VALUE) return DEV_ILLEGAL_GLOBAL_ID;
    const boost::optional<DEV_ELEMENT_ENUM> kind = dsym_symbol_to_enum<DEV_ELEMENT_ENUM>(kind_symbol);
    if (!kind) return DEV_ILLEGAL_GLOBAL_ID;

    // "X<x>Y<y>Z<z>I<index>" and nothing after it.
    std::uint32_t values[4] = {0, 0, 0, 0};
    std::size_t pos = colon + 1;
    for (int i = 0; i < 4; ++i) {
        // The letters must come in this order, and the end of the text is tested before the
        // character is read.
        if (pos >= text.size() || text[pos] != "XYZI"[i]) return DEV_ILLEGAL_GLOBAL_ID;
        ++pos;
        if (!parse_number(text, pos, values[i])) return DEV_ILLEGAL_GLOBAL_ID;
    }
    if (pos != text.size()) return DEV_ILLEGAL_GLOBAL_ID;
    return s_route_info->get_gid(*kind, values[0], values[1], values[2], values[3]);
}
