// Generated JSON atom-to-configuration maps of a given size, for the tests
// that compare stored archives and for the benchmark of read_ip_info_file.
//
//     const std::string text = u2b2_generic_test_json_map(12u << 20);   // about 12 MB
//
// The map is deterministic: the same size gives the same bytes. About four
// fifths of it are parameter rows (enumeration and bit-vector values over a
// few hundred locations), the rest port rows (half with a top-level map),
// unused-setting groups and block groups, as the device maps hold them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Builds the whole map as one string, list after list in the order parameters, ports, unused,
// blocks_to_solve, with one pseudo-random number shaping each row of the first three. Those lists
// grow to about 80%, 10% and 5% of target_bytes; the size is tested before a row is added, so a
// list can run over by at most one row. The head and the five block groups are of fixed size and
// come on top. A change to the text or to the order of the draws changes the bytes, and so the
// digests that the archive test expects for its generated maps.
inline std::string u2b2_generic_test_json_map(std::size_t target_bytes) {
    std::string text;
    text.reserve(target_bytes + 4096);
    // MemberOrderDoesNotChangeTheArchive cuts the text into members by this layout: "{\n" at the
    // start, two spaces before a top-level key and ",\n" between members.
    text += "{\n  \"bcm_name\": \"Io_Pad_Block\",\n  \"atom_type\": \"io_obuf\",\n  \"atom_basic_type\": \"io_pad\",\n";
    const std::size_t parameter_bytes = target_bytes / 10 * 8;
    const std::size_t port_bytes = target_bytes / 10;
    std::uint32_t state = 12345;
    // A linear congruential step that relies on 32-bit unsigned wrap-around. It returns bits 8 to
    // 23 of the state, so r lies in 0..65535.
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return (state >> 8) & 0xFFFFu;
    };
    // The callers pass r % 4000, and X and Y together tell those numbers apart: 3999 gives 3999 %
    // 97 = 22, 3999 / 97 = 41 and 3999 % 3 = 0, so "X22Y41N0".
    const auto location = [](std::uint32_t n) {
        return "X" + std::to_string(n % 97) + "Y" + std::to_string(n / 97 % 131) + "N" + std::to_string(n % 3);
    };

    text += "  \"parameters\": [";
    const std::size_t parameters_start = text.size();
    for (std::uint32_t row = 0; text.size() - parameters_start < parameter_bytes; ++row) {
        const std::uint32_t r = next();
        const bool bits = (r & 3u) == 0;
        std::string value;
        if (bits) {
            // The length is 4 to 16 and the lowest bit comes first. With r = 16 it is 4 + 1 = 5
            // and the text is "00001"; the first two characters are '0' in any such row, since
            // bits is set when r & 3 is 0.
            for (std::uint32_t b = 0; b < 4 + (r >> 4) % 13; ++b) value += ((r >> (b % 16)) & 1u) != 0 ? '1' : '0';
        } else {
            value = "Mode_" + std::to_string(r % 23);
        }
        text += row == 0 ? "\n" : ",\n";
        text += "    {\"top_level_bcm\": \"Top_" + std::to_string(r % 5) + "\", \"atom\": {\"location\": \"" +
                location(r % 4000) + "\", \"name\": \"param_" + std::to_string(r % 61) + "\", \"type\": \"io_" +
                std::to_string(r % 7) + "\", \"value\": \"v_" + std::to_string(row % 9) +
                "\"}, \"bcm\": {\"block\": \"io/pad_" + std::to_string(r % 11) + "/cfg\", \"name\": \"att_" +
                std::to_string(r % 41) + "\", \"value\": \"" + value + "\", \"type\": \"" + (bits ? "bitvec" : "enum") +
                "\"}}";
    }
    text += "\n  ],\n  \"ports\": [";
    const std::size_t ports_start = text.size();
    for (std::uint32_t row = 0; text.size() - ports_start < port_bytes; ++row) {
        const std::uint32_t r = next();
        text += row == 0 ? "\n" : ",\n";
        text += "    {\"top_level_bcm\": \"Top_" + std::to_string(r % 5) + "\", \"atom\": {\"location\": \"" +
                location(r % 4000) + "\", \"direction\": \"" + ((r & 1u) != 0 ? "in" : "out") +
                "\", \"name\": \"port_" + std::to_string(r % 29) + "\", \"index\": " + std::to_string(r % 64) +
                "}, \"timing\": {\"name\": \"t_" + std::to_string(r % 37) + "\", \"block\": \"io/pad_" +
                std::to_string(r % 11) + "\"}";
        if ((r & 2u) != 0) text += ", \"top_level\": {\"name\": \"top_" + std::to_string(r % 31) + "\"}";
        text += "}";
    }
    text += "\n  ],\n  \"unused\": [";
    const std::size_t unused_start = text.size();
    for (std::uint32_t group = 0; text.size() - unused_start < target_bytes / 20; ++group) {
        const std::uint32_t r = next();
        text += group == 0 ? "\n" : ",\n";
        text += "    {\"top_level_bcm\": \"Top_" + std::to_string(r % 5) + "\", \"atom_location\": \"" +
                location(r % 4000) + "\", \"bcm\": [";
        // One to four settings, enum at even s and bitvec at odd s: r = 6 gives 1 + 6 % 4 = 3 of
        // them, enum, bitvec, enum.
        for (std::uint32_t s = 0; s < 1 + r % 4; ++s) {
            text += s == 0 ? "" : ", ";
            text += "{\"block\": \"io/unused_" + std::to_string(s) + "\", \"name\": \"att_" + std::to_string(r % 41) +
                    "\", \"type\": \"" +
                    ((s & 1u) != 0 ? "bitvec\", \"value\": \"0110\"}" : "enum\", \"value\": \"Off\"}");
        }
        text += "]}";
    }
    text += "\n  ],\n  \"blocks_to_solve\": [";
    // Top_0 to Top_4 are the same five names that r % 5 gives the rows above; their groups hold 8
    // to 12 blocks whatever the target size.
    for (std::uint32_t group = 0; group < 5; ++group) {
        text += group == 0 ? "\n" : ",\n";
        text += "    {\"top_level_bcm\": \"Top_" + std::to_string(group) + "\", \"blocks\": [";
        for (std::uint32_t b = 0; b < 8 + group; ++b) {
            text += b == 0 ? "" : ", ";
            text += "\"io/pad_" + std::to_string(b) + "/cfg\"";
        }
        text += "]}";
    }
    text += "\n  ]\n}\n";
    return text;
}
