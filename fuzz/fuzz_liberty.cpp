// The Liberty file reader: the bytes are one cell-library file. By the
// input's size the file is named ".lib" (read plain, or gzip when the bytes
// are gzip), ".lib.gz" with the bytes written gzip-compressed, or ".lib.bz2"
// with them written bzip2-compressed, so that every decompressing path is
// read. A refused file is the reader's read error and leaves no group. An
// accepted file is walked (every group once, as the block-model builder walks
// it), checked and listed, then its pin name lists and bus ranges are
// expanded as the builder expands them, and the expanded tree is walked again.
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"
#include "ktl/ktl_zstream.h"

namespace {

// Writes the bytes to `path` as they are, gzip-compressed or bzip2-compressed.
void write_as(const std::string& path, std::string_view bytes, int form) {
    if (form == 1) {
        KTL_ZOFSTREAM out;
        if (!out.open(path, true)) FUZZ::fault("cannot write " + path);
        out << bytes;
        if (!out.close()) FUZZ::fault("cannot write " + path);
    } else if (form == 2) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        boost::iostreams::filtering_ostream out;
        out.push(boost::iostreams::bzip2_compressor());
        out.push(file);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.reset();
        if (!file) FUZZ::fault("cannot write " + path);
    } else {
        FUZZ::write_file(path, bytes);
    }
}

// The bits that the bus ranges of the tree's pin and related-pin names ask
// for, each list of names counted once per name.
std::size_t named_bits(const DCALC_LIBERTY_DB_MGR& mgr) {
    std::size_t bits = 0;
    for (const DCALC_LIBERTY_LEAF_STRING* group : mgr.m_strings) {
        for (const DCALC_LIBERTY_KEY_VALUE& kv : group->m_key_values) {
            const std::string& key = kv.m_key->get_string();
            if (key != "pin" && key != "related_pin") continue;
            DCALC_LIBERTY_BIT_RANGE range;
            for (std::size_t from = 0; dcalc_liberty_find_bit_range(kv.m_value->get_string(), from, range, from);) {
                if (!dcalc_liberty_bit_range_fits(range)) continue;
                bits += static_cast<std::size_t>(range.m_first > range.m_last ? range.m_first - range.m_last
                                                                              : range.m_last - range.m_first) +
                        1;
            }
        }
    }
    return bits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::quiet_stdout();
    const int form = size % 7 == 1 ? 1 : size % 7 == 4 ? 2 : 0;
    const char* const names[] = {"cells.lib", "cells.lib.gz", "cells.lib.bz2"};
    const std::string path = (FUZZ::scratch_dir() / names[form]).string();
    write_as(path, std::string_view(reinterpret_cast<const char*>(data), size), form);
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_PARSER parser;
    bool read = false;
    const bool accepted = FUZZ::refusable([&] { read = parser.parse_lib_file(mgr, path.c_str(), size % 2 == 0); });
    if (!accepted) {
        if (!mgr.m_roots.empty() || !mgr.m_strings.empty()) FUZZ::fault("a refused file left groups in the store");
        return 0;
    }
    if (!read || mgr.m_roots.size() != 1) FUZZ::fault("an opened file did not give one root group");
    // A Liberty tree is a tree: the walk meets every group exactly once.
    if (FUZZ::check_liberty_store(mgr, mgr.m_strings.size() + 1) != mgr.m_strings.size())
        FUZZ::fault("the walk of a Liberty tree did not meet every group once");
    // Hash and equality reach every group below the root; a copy equals it.
    const DCALC_LIBERTY_LEAF_STRING copy = *mgr.m_roots[0];
    if (DCALC_LIBERTY_LEAF_STRING_OPS::hash(&copy) != DCALC_LIBERTY_LEAF_STRING_OPS::hash(mgr.m_roots[0]) ||
        !DCALC_LIBERTY_LEAF_STRING_OPS::equal(&copy, mgr.m_roots[0]))
        FUZZ::fault("a copy of the root differs from it");
    if (!mgr.dump_to_file((FUZZ::scratch_dir() / "dump.txt").string().c_str())) FUZZ::fault("the listing failed");

    // The expansions, as the builder runs them. Their cost follows the bits
    // the file names (up to 2^20 per range, split groups sharing sub-groups):
    // legal, but more than one run's budget of time and memory, so a file
    // naming many is left unexpanded here.
    if (named_bits(mgr) > 4096) return 0;
    const std::size_t groups = mgr.m_strings.size();
    FUZZ::refusable([&] {
        mgr.populate_spaced_token_name("pin");
        mgr.populate_spaced_token_name("related_pin");
        mgr.bit_blast_and_expand_buses();
    });
    // Split groups share sub-groups, so the walk may meet a group along many
    // paths: it is bounded, and it checks what it meets.
    FUZZ::check_liberty_store(mgr, 8 * mgr.m_strings.size() + 8 * groups + 64);
    // A second run walks only what the first made. It may still expand: a
    // bus-level timing group moved into pins the first scan did not see
    // keeps its range until a run scans those pins.
    FUZZ::refusable([&] {
        mgr.populate_spaced_token_name("pin");
        mgr.populate_spaced_token_name("related_pin");
        mgr.bit_blast_and_expand_buses();
    });
    return 0;
}
