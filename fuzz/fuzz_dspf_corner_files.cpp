// The three text files of the delay corner manager's data build: a
// scale-factor file, a sigma-factor file and a corner-mapping file, read
// through a fresh manager in the harness's scratch folder, the mapping
// compiled into an archive there.
//
// The input is split at its first two NUL bytes into the three files (a
// missing part is an empty file). Each reader refuses a bad file or line
// with the read error naming the file (and the line); anything else that
// ends the process, an internal error or a conversion error included, is a
// fault.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "fuzz/fuzz_harness.h"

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
    FUZZ::refusable([&] {
        manager.parse_velmora_corner_to_ice_corner_mappings_to_ddb(s_mapping.c_str(), s_archive.c_str(), "Wyvernel II");
    });
    return 0;
}
