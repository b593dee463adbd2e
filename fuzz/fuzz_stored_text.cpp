// The Liberty database's stored tree text: the bytes are the text that the
// Verilog front end renders a netlist in. Inputs of even size are read from
// memory (load_parsed_verilog), of odd size from a file through the custom
// stream buffer (parse_file). Malformed text is the reader's
// internal error, which its contract makes its refusal; accepted text has
// every reference linked, and is walked (within a budget: one group may be
// reached along many paths) and checked.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::quiet_stdout();
    std::string text(reinterpret_cast<const char*>(data), size);
    const bool from_file = size % 2 != 0;
    const std::string path = (FUZZ::scratch_dir() / "stored.txt").string();
    if (from_file) FUZZ::write_file(path, data, size);
    DCALC_LIBERTY_DB_MGR mgr;
    bool read = false;
    const bool accepted =
        FUZZ::refusable([&] { read = from_file ? mgr.parse_file(path.c_str()) : mgr.load_parsed_verilog(text); },
                        {{"DCALC", "ddb/dcalc/dcalc_timing_liberty_db", ""}});
    if (accepted && from_file && !read) FUZZ::fault("an opened file of stored text was refused without an error");
    if (!accepted) {
        if (!mgr.m_roots.empty() || !mgr.m_strings.empty()) FUZZ::fault("refused text left groups in the store");
        return 0;
    }
    for (const DCALC_LIBERTY_LEAF_STRING* group : mgr.m_strings)
        for (const DCALC_LIBERTY_KEY_CHILD& child : group->m_children)
            if (child.m_value == nullptr) FUZZ::fault("accepted text left a reference unlinked");
    FUZZ::check_liberty_store(mgr, 100000);
    return 0;
}
