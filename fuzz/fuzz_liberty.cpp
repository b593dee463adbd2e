// The Liberty file reader: the bytes are one cell-library file (plain or
// gzip). Malformed input is the reader's internal error, which its contract
// makes its refusal; an accepted file is walked (every group once, as the
// block-model builder walks it), checked and listed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::quiet_stdout();
    const std::string path = (FUZZ::scratch_dir() / "cells.lib").string();
    FUZZ::write_file(path, data, size);
    DCALC_LIBERTY_DB_MGR mgr;
    DCALC_LIBERTY_PARSER parser;
    bool read = false;
    const bool accepted = FUZZ::refusable([&] { read = parser.parse_lib_file(mgr, path.c_str(), size % 2 == 0); },
                                          {{"DCALC", "ddb/dcalc/dcalc_liberty_parser", ""}});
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
    return 0;
}
