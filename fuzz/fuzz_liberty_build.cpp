// The Liberty build after parsing: the bytes are one cell-library file; the
// builder reads it and, as the user's commands do (read_lib, read_verilog,
// link_design top), reads a fixed small netlist over it through the Verilog
// reader and links it: top: in -> u1 (INV) -> n1 -> u2 (BUF) -> out.
// A build either completes (its models are walked and dropped) or fails: a
// step that answers false or a read error naming the file. An internal
// error reached from the bytes is a finding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ddb/dcalc/dcalc_memory.h"
#include "ddb/dcalc/dcalc_tool_verilog_reader.h"
#include "fuzz/fuzz_dcalc_build.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"

namespace {

// The netlist as read_verilog reads it (the library cells' pins checked).
const char* const NETLIST_VERILOG =
    "module top (in, out);\n  input in;\n  output out;\n  wire n1;\n  INV u1 (.A(in), .Y(n1));\n"
    "  BUF u2 (.A(n1), .X(out));\nendmodule\n";

// Internal errors that the bytes may still reach: none. A library the build
// cannot take is a read error naming the file (or a step's false); an
// internal error from file bytes is a finding.
constexpr std::initializer_list<FUZZ::ACCEPTED_CHECK> LIBERTY_BUILD_ACCEPTED = {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::quiet_stdout();
    const std::string path = (FUZZ::scratch_dir() / "cells.lib").string();
    FUZZ::write_file(path, data, size);
    const std::string verilog = (FUZZ::scratch_dir() / "top.v").string();
    FUZZ::write_file(verilog, NETLIST_VERILOG);
    FUZZ::DCALC_BUILD build("block");
    DCALC_TIMING_NETLIST_LIB_DB& builder = build.builder;
    bool built = false;
    const bool normal = FUZZ::refusable(
        [&] {
            if (!builder.load_liberty(path.c_str())) return;
            dcalc_tool_read_verilog(builder, {verilog});
            built = builder.build("top");
        },
        LIBERTY_BUILD_ACCEPTED);
    if (!normal) return 0;
    // What the build made is reachable: every container of both models.
    DCALC_MEMORY memory("model");
    build.modules.dump_memory_usage(memory);
    build.corner.dump_memory_usage(true);
    if (built && build.modules.get_module_info("top") == nullptr)
        FUZZ::fault("a completed build without its top module");
    return 0;
}
