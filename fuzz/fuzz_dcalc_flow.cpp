// The user's whole timing flow over the two-cell fixture of the delay
// calculation (ddb/dcalc/test/dcalc_tool_two_cell.{lib,v,spef}), as
// dcalc_tool's commands run it: read_lib, read_verilog, read_parasitics,
// link_design top. The first byte picks the file the rest of the bytes
// stand for (its value modulo 3: the library, the netlist, the parasitics);
// the other two are the fixture's own. Each command either completes or
// refuses its input with a read error (MSG_READ_ERROR_EXCEPTION), which
// fails that command and not the session; an internal error reached from a
// file's bytes is a finding.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_verilog_reader.h"
#include "fuzz/fuzz_dcalc_build.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"

namespace {

const char* const NAMES[3] = {"dcalc_tool_two_cell.lib", "dcalc_tool_two_cell.v", "dcalc_tool_two_cell.spef"};

std::string fixture(const char* name) {
    const std::string path = std::string(DD_DCALC_FIXTURE_DIR) + "/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) FUZZ::fault("cannot read the fixture " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FUZZ::quiet();
    FUZZ::quiet_stdout();
    static const std::string s_files[3] = {fixture(NAMES[0]), fixture(NAMES[1]), fixture(NAMES[2])};
    const int mutated = data[0] % 3;
    std::string paths[3];
    for (int i = 0; i < 3; ++i) {
        paths[i] = (FUZZ::scratch_dir() / NAMES[i]).string();
        if (i == mutated)
            FUZZ::write_file(paths[i], data + 1, size - 1);
        else
            FUZZ::write_file(paths[i], reinterpret_cast<const std::uint8_t*>(s_files[i].data()), s_files[i].size());
    }
    FUZZ::DCALC_BUILD build("top");
    DCALC_TIMING_NETLIST_LIB_DB& builder = build.builder;
    bool built = false;
    // Every internal error counts: no unit's checks are accepted as refusals.
    const bool normal = FUZZ::refusable([&] {
        if (!builder.load_liberty(paths[0].c_str())) return;
        dcalc_tool_read_verilog(builder, {paths[1]}, false);
        if (!builder.load_spef(paths[2].c_str())) return;
        built = builder.build("top");
    });
    if (!normal) return 0;
    if (built && build.modules.get_module_info("top") == nullptr)
        FUZZ::fault("a completed build without its top module");
    return 0;
}
