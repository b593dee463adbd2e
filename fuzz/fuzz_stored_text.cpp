// The Liberty database's stored tree text: the bytes are the text that the
// Verilog front end renders a netlist in, read once from memory and once from
// a file through the raw file buffer. Malformed text is the reader's read
// error, its refusal; the two reads agree, a refused one leaves the store
// empty, and accepted text has every reference linked and is walked (within a
// budget: one group may be reached along many paths) and checked.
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
    DCALC_LIBERTY_DB_MGR mgr;
    const bool accepted = FUZZ::refusable([&] { mgr.load_parsed_verilog(text); });
    const std::string path = (FUZZ::scratch_dir() / "stored.txt").string();
    FUZZ::write_file(path, data, size);
    DCALC_LIBERTY_DB_MGR from_file;
    const bool file_accepted = FUZZ::refusable([&] { from_file.parse_file(path.c_str()); });
    if (accepted != file_accepted) FUZZ::fault("the text and its file are not read alike");
    if (!accepted) {
        if (!mgr.m_roots.empty() || !mgr.m_strings.empty()) FUZZ::fault("refused text left groups in the store");
        if (!from_file.m_roots.empty() || !from_file.m_strings.empty())
            FUZZ::fault("a refused file left groups in the store");
        return 0;
    }
    if (mgr.m_strings.size() != from_file.m_strings.size() || mgr.m_roots.size() != from_file.m_roots.size())
        FUZZ::fault("the text and its file give different groups");
    for (const DCALC_LIBERTY_LEAF_STRING* group : mgr.m_strings)
        for (const DCALC_LIBERTY_KEY_CHILD& child : group->m_children)
            if (child.m_value == nullptr) FUZZ::fault("accepted text left a reference unlinked");
    FUZZ::check_liberty_store(mgr, 100000);
    return 0;
}
