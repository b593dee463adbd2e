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

// ---- modules, instances and pins
bool DCALC_TIMING_NETLIST_LIB_DB::build_modules() const { not_built("build_modules"); }
bool DCALC_TIMING_NETLIST_LIB_DB::build_attribute_info() const { not_built("build_attribute_info"); }
bool DCALC_TIMING_NETLIST_LIB_DB::build_pins() const { not_built("build_pins"); }
bool DCALC_TIMING_NETLIST_LIB_DB::build_instances() const { not_built("build_instances"); }
void DCALC_TIMING_NETLIST_LIB_DB::extract_mode_ids(std::vector<std::int32_t>&, const DCALC_LIBERTY_DFS_ITERATOR&,
                                                   DCALC_TIMING_ARCS&, const char*) const {
    not_built("extract_mode_ids");
}
std::string get_delay_table_type(const DCALC_LIBERTY_DFS_ITERATOR&) { not_built("get_delay_table_type"); }
DCALC_WAVEFORM_TYPE_ENUM get_wave_type(const DCALC_LIBERTY_DFS_ITERATOR&) { not_built("get_wave_type"); }
DCALC_DELAY_COMPONENT_ENUM get_component_type(const DCALC_LIBERTY_DFS_ITERATOR&) { not_built("get_component_type"); }

// ---- parasitics and net details
bool DCALC_TIMING_NETLIST_LIB_DB::load_spef(const char*) { not_built("load_spef"); }
bool DCALC_TIMING_NETLIST_LIB_DB::add_net_details() const { not_built("add_net_details"); }

// ---- library checks and unused cells
void DCALC_TIMING_NETLIST_LIB_DB::find_unused_liberty_cells() const { not_built("find_unused_liberty_cells"); }
void DCALC_TIMING_NETLIST_LIB_DB::test_library(const DCALC_LIBERTY_LEAF_STRING*,
                                               const DCALC_LIBERTY_DFS_ITERATOR&) const {
    not_built("test_library");
}

// ---- delay tables
DCALC_TIMING_DELAY_TYPE* DCALC_TIMING_NETLIST_LIB_DB::build_nldm_table(
    const DCALC_LIBERTY_LEAF_STRING*, const DCALC_LIBERTY_DFS_ITERATOR&, const DCALC_LUT_TEMPLATE_INFO&, float, float,
    float, DCALC_TIMING_DELAY_LIB_ARRAY*, DCALC_TIMING_DELAY_FLOAT*, DCALC_TIMING_TYPE_ENUM, bool, bool, bool) const {
    not_built("build_nldm_table");
}
void DCALC_TIMING_NETLIST_LIB_DB::initialize_pin_receiver_cap(const DCALC_LIBERTY_LEAF_STRING*,
                                                              const DCALC_LIBERTY_DFS_ITERATOR&,
                                                              const DCALC_LUT_TEMPLATE_INFO&, float, float,
                                                              float) const {
    not_built("initialize_pin_receiver_cap");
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
