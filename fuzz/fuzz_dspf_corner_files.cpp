// The three text files of the delay corner manager's data build: a
// scale-factor file, a sigma-factor file and a corner-mapping file, read
// through a fresh manager in the harness's scratch folder, the mapping
// compiled into an archive there.
//
// The input is split at its first two NUL bytes into the three files (a
// missing part is an empty file). The factor files' readers refuse bad lines
// with read errors naming the file and the line; the mapping file's reader
// refuses with its internal errors (the mapping and corner-check units, the
// data-mode texts, the checks of the factor id lists it names) and passes
// std::stof's conversion errors through, which are accepted refusals.
// Anything else that ends the process is a fault, an internal error while
// the factor files are read included.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "fuzz/fuzz_harness.h"

namespace {

// The mapping file's refusals: its own checks, and the checks of the factor
// id lists it names (the factors unit's assert_valid_* and merges).
const FUZZ::ACCEPTED_CHECK s_refusals[] = {
    {"DSPF", "ddb/dspf/dspf_delay_corner_mapping", ""},
    {"DSPF", "ddb/dspf/dspf_delay_corner_manager", ""},
    {"DSPF", "ddb/dspf/dspf_route_info_manager", ""},
    {"DSPF", "ddb/dspf/dspf_delay_corner_factors", ""},
};

// The conversion errors of std::stof reach the caller as they are.
template <class FN>
void converting(FN&& read) {
    try {
        read();
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static const std::string s_dir = FUZZ::scratch_dir().string();
    static const std::string s_scale = s_dir + "/scale.txt";
    static const std::string s_sigma = s_dir + "/sigma.txt";
    static const std::string s_mapping = s_dir + "/mapping.txt";
    static const std::string s_archive = s_dir + "/ddb_wyvernel ii_trd_corner_mapping";

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\0');
    const std::size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
    const auto part = [&](std::size_t from, std::size_t to) {
        if (from == std::string_view::npos || from > input.size()) return std::string_view();
        return input.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
    };
    const std::string_view scale = input.substr(0, first);
    const std::string_view sigma = part(first == std::string_view::npos ? first : first + 1, second);
    const std::string_view mapping =
        part(second == std::string_view::npos ? second : second + 1, std::string_view::npos);
    FUZZ::write_file(s_scale, reinterpret_cast<const std::uint8_t*>(scale.data()), scale.size());
    FUZZ::write_file(s_sigma, reinterpret_cast<const std::uint8_t*>(sigma.data()), sigma.size());
    FUZZ::write_file(s_mapping, reinterpret_cast<const std::uint8_t*>(mapping.data()), mapping.size());

    DSPF_DELAY_CORNER_MANAGER manager;
    if (!FUZZ::refusable([&] {
            manager.parse_scale_factors(s_scale.c_str());
            manager.parse_sigma_factors(s_sigma.c_str());
        })) {
        return 0;
    }
    FUZZ::refusable(
        [&] {
            converting([&] {
                manager.parse_velmora_corner_to_ice_corner_mappings_to_ddb(s_mapping.c_str(), s_archive.c_str(),
                                                                           "Wyvernel II");
            });
        },
        {s_refusals[0], s_refusals[1], s_refusals[2], s_refusals[3]});
    return 0;
}
