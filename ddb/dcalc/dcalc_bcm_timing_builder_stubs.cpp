// Placeholders for build steps that are being written in their own units.
// Each owner removes its functions here when it defines them; the file
// goes once every step stands in its own unit.
#include "ddb/dcalc/dcalc_bcm_timing_builder.h"

#include "platform/msg/msg_internal_error.h"

namespace {

[[noreturn]] void not_built(const char* what) {
    MSG_INTERNAL_ERROR::report(std::string(what) + " is not built yet", "DCALC", "ddb/dcalc/dcalc_bcm_timing_builder",
                               __LINE__);
}

}  // namespace

// ---- side files
bool DCALC_TIMING_NETLIST_LIB_DB::parse_observable_ports() { not_built("parse_observable_ports"); }

// ---- parasitics and net details
bool DCALC_TIMING_NETLIST_LIB_DB::load_spef(const char*) { not_built("load_spef"); }
bool DCALC_TIMING_NETLIST_LIB_DB::add_net_details() const { not_built("add_net_details"); }

// ---- timing arcs
bool DCALC_TIMING_NETLIST_LIB_DB::build_edges() const { not_built("build_edges"); }

// ---- library checks and unused cells
void DCALC_TIMING_NETLIST_LIB_DB::find_unused_liberty_cells() const { not_built("find_unused_liberty_cells"); }
void DCALC_TIMING_NETLIST_LIB_DB::test_library(const DCALC_LIBERTY_LEAF_STRING*,
                                               const DCALC_LIBERTY_DFS_ITERATOR&) const {
    not_built("test_library");
}

// ---- current tables
DCALC_TIMING_DELAY_WAVEFORM_ARRAY* DCALC_TIMING_NETLIST_LIB_DB::build_current_table(
    const DCALC_LIBERTY_DFS_ITERATOR&, const DCALC_LUT_TEMPLATE_INFO&, float, float, float, float,
    DCALC_TIMING_DELAY_WAVEFORM_ARRAY*, DCALC_WAVEFORM_TYPE_ENUM, const std::string&) const {
    not_built("build_current_table");
}

// ---- pin capacitances
bool DCALC_TIMING_NETLIST_LIB_DB::build_pin_caps() const { not_built("build_pin_caps"); }
void DCALC_TIMING_NETLIST_LIB_DB::initialize_pin_caps(const DCALC_LIBERTY_DFS_ITERATOR&) const {
    not_built("initialize_pin_caps");
}
