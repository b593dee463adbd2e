// The delay-calculation tool's own files: the first byte picks the reader
// (even: a tool script, odd: the corner file of `create_corner`), the rest is
// the file.
//
// A script is parsed into the context's queue of command calls, as `-script`
// reads one; the calls are checked and echoed, never run (a fuzzed script
// would write files and end the process by its own commands). A corner file
// enters its corners into an empty timing database through the timing
// database object's `create_corner`; what it entered is checked and the
// database is written out as a corner listing.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_context.h"
#include "ddb/dcalc/dcalc_tool_object_collection.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"

namespace {

void check_script(const DCALC_TOOL_COMMAND_CONTEXT& context) {
    static std::FILE* const s_null = std::fopen("/dev/null", "w");
    // A word may hold a newline (written "#n" inside quotes, as the replay
    // log writes one); every call echoes.
    for (const DCALC_TOOL_COMMAND_CALL& call : context.get_command_calls()) call.echo_command(s_null);
}

void check_corners(const DCALC_TIMING_DATABASE& db, bool taken) {
    if (taken != !db.m_corners.empty()) FUZZ::fault("create_corner answered other than what it entered");
    for (const auto& [key, value] : db.m_corners) {
        if (!db.m_all_netlist_types.exists(key.m_ip_type)) FUZZ::fault("a corner's block type is not listed");
        if (value.m_target_model.is_null()) FUZZ::fault("a corner without its target model");
    }
    if (!db.save_to_txt((FUZZ::scratch_dir() / "corners_saved.txt").string().c_str()))
        FUZZ::fault("saving the corners failed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::quiet_stdout();
    if (size == 0) return 0;
    const bool corner_file = (data[0] & 1) != 0;
    const std::string path = (FUZZ::scratch_dir() / (corner_file ? "corners.txt" : "script.txt")).string();
    FUZZ::write_file(path, data + 1, size - 1);
    if (!corner_file) {
        DCALC_TOOL_COMMAND_CONTEXT context;
        if (FUZZ::refusable([&] { context.parse_script_file(path.c_str()); })) check_script(context);
        return 0;
    }
    DCALC_TIMING_DATABASE db;
    DCALC_TOOL_OBJECT_TIMING_DB object(&db);
    DCALC_TOOL_COMMAND_CALL call("create_corner", path.c_str());
    DCALC_TOOL_OBJECT* answer = nullptr;
    if (FUZZ::refusable([&] { answer = object.process_derived_cmd(call, nullptr); }))
        check_corners(db, answer != nullptr);
    return 0;
}
