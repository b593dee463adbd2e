// The Liberty build after parsing: the bytes are one cell-library file; the
// builder reads it, bit-blasts its buses and links a fixed small netlist
// over it (`link_design top`): top: in -> u1 (INV) -> n1 -> u2 (BUF) -> out.
// A build either completes (its models are walked and dropped) or fails: a
// step that answers false, a read error, or one of the builder's checks of
// the library's values, which its contract makes its refusal of a library
// it cannot build.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_memory.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_liberty_text.h"
#include "ddb/dcalc/test/dcalc_inv_buf_netlist.h"

namespace {

// The netlist as the Verilog front end renders it.
const char* const NETLIST_TEXT = DCALC_INV_BUF_NETLIST_TEXT;

// The reader's refusals and the checks the build and the models make of the
// values it takes from the library: today they report a library that cannot
// be built as internal errors (naming no file).
constexpr std::initializer_list<FUZZ::ACCEPTED_CHECK> LIBERTY_BUILD_ACCEPTED = {
    {"DCALC", "ddb/dcalc/dcalc_liberty_parser", ""},
    {"DCALC", "ddb/dcalc/dcalc_timing_liberty_db", ""},
    {"DCALC", "ddb/dcalc/dcalc_bcm_timing_builder", ""},
    {"DCALC", "ddb/dcalc/dcalc_bcm_timing_common", ""},
    {"DCALC", "ddb/dcalc/dcalc_bcm_timing_nets", ""},
    {"DCALC", "ddb/dcalc/dcalc_timing_modules", ""},
    {"DCALC", "ddb/dcalc/dcalc_per_corner_timing_modules", ""},
    {"DCALC", "ddb/dcalc/dcalc_timing_arcs", ""},
    {"DCALC", "ddb/dcalc/dcalc_timing_delay_type", ""},
    {"DCALC", "ddb/dcalc/dcalc_timing_edge_data", ""},
    {"DCALC", "ddb/dcalc/dcalc_timing_point", ""},
    {"DCALC", "h/dcalc_effective_capacitance_sys", ""},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::quiet_stdout();
    const std::string path = (FUZZ::scratch_dir() / "cells.lib").string();
    FUZZ::write_file(path, data, size);
    DCALC_TIMING_MODULES modules("block", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_PER_CORNER_TIMING_MODULES corner;
    corner.m_timing_modules = &modules;
    DCALC_TIMING_NETLIST_LIB_DB builder(&corner, DEV_FAMILY_ENUM{}, false);
    builder.m_op_cond = "tt";
    builder.m_top_module = "top";
    bool built = false;
    const bool normal = FUZZ::refusable(
        [&] {
            if (!builder.load_liberty(path.c_str())) return;
            builder.bit_blast_liberty();
            std::string netlist = NETLIST_TEXT;
            builder.load_parsed_verilog(netlist);
            built = builder.build("top");
        },
        LIBERTY_BUILD_ACCEPTED);
    if (!normal) return 0;
    // What the build made is reachable: every container of both models.
    DCALC_MEMORY memory("model");
    modules.dump_memory_usage(memory);
    corner.dump_memory_usage(true);
    if (built && modules.get_module_info("top") == nullptr) FUZZ::fault("a completed build without its top module");
    return 0;
}
