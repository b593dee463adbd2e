// Placeholders of the timing netlist's operations whose units are not in
// the tree yet: each stops with the internal error "<operation> is not
// built yet". A unit that defines an operation removes its placeholder.
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_netlist_impl_stubs";

[[noreturn]] void not_built(const char* operation, int line) {
    MSG_INTERNAL_ERROR::report(std::string("DCALC_TIMING_NETLIST_IMPL::") + operation + " is not built yet", "DCALC",
                               UNIT, line);
}

}  // namespace

// ---------------------------------------------------------------- net capacitance and receivers
bool DCALC_TIMING_NETLIST_IMPL::is_pin_ccs_receiver(DCALC_PORT_ID, int) const {
    not_built("is_pin_ccs_receiver", __LINE__);
}

DCALC_TIMING_NETLIST_IMPL::CAPACITANCE_DATA DCALC_TIMING_NETLIST_IMPL::get_receiver_capacitance(DCALC_PORT_ID, int,
                                                                                                int) const {
    not_built("get_receiver_capacitance", __LINE__);
}

bool DCALC_TIMING_NETLIST_IMPL::get_net_moded_caps(const std::int32_t&, DCALC_PIN_CAPS&, int, int) const {
    not_built("get_net_moded_caps", __LINE__);
}

// Until the computation is built: the cache entry of the driver in the
// corner, created empty on first use (what the net delay code reads).
DCALC_TIMING_NETLIST_IMPL::PI_MODELS_CACHE& DCALC_TIMING_NETLIST_IMPL::get_or_create_elmore_pi_models_cache(
    DCALC_PORT_ID driver, std::int32_t, int icorner) const {
    return m_corners[static_cast<std::size_t>(icorner)]
        .m_elmore_pi_models_cache.insert_impl(driver, PI_MODELS_CACHE())
        .first->second;
}

void DCALC_TIMING_NETLIST_IMPL::get_effective_net_cap(const DCALC_TIMING_PIN_HANDLE*, const TRANSITION_DATA&,
                                                      const DCALC_TIMING_EDGE_DATA*, CDB_UNATENESS_ENUM,
                                                      CAPACITANCE_DATA&, TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS>&,
                                                      int) const {
    not_built("get_effective_net_cap", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::get_input_cap(const DCALC_PORT_ID&, TDB_CAP&, int) const {
    not_built("get_input_cap", __LINE__);
}

// ---------------------------------------------------------------- timing points
bool DCALC_TIMING_NETLIST_IMPL::get_input_transition_times(DCALC_PORT_ID, TRANSITION_DATA&, int) const {
    not_built("get_input_transition_times", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::set_input_transition_times(DCALC_PORT_ID, const TRANSITION_DATA&, int) {
    not_built("set_input_transition_times", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::force_set_input_transition_times(DCALC_PORT_ID, const TRANSITION_DATA&, int) {
    not_built("force_set_input_transition_times", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::update_invalid_transition_times(DCALC_PORT_ID, const TRANSITION_DATA&, int) {
    not_built("update_invalid_transition_times", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::update_input_transition_times(DCALC_PORT_ID, const DCALC_TIMING_POINT&) {
    not_built("update_input_transition_times", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::initialize_timing(const DCALC_TIMING_PIN_HANDLE*,
                                                  PIN_MAP<std::vector<DCALC_TIMING_POINT>>&,
                                                  DCALC_DETAILED_TIMING_PARMS&, DCALC_TIMING_POINT*) {
    not_built("initialize_timing", __LINE__);
}

// ---------------------------------------------------------------- pin slews and waveforms
bool DCALC_TIMING_NETLIST_IMPL::set_input_slew(const DCALC_PORT_ID&, const TDB_SLEW&, int) {
    not_built("set_input_slew", __LINE__);
}

bool DCALC_TIMING_NETLIST_IMPL::get_output_slew(const DCALC_PORT_ID&, TDB_SLEW&, int) const {
    not_built("get_output_slew", __LINE__);
}

bool DCALC_TIMING_NETLIST_IMPL::set_slew(const DCALC_PORT_ID&, const TDB_SLEW&, int) {
    not_built("set_slew", __LINE__);
}

bool DCALC_TIMING_NETLIST_IMPL::get_slew(const DCALC_PORT_ID&, TDB_SLEW&, int) const {
    not_built("get_slew", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::set_output_cap(const DCALC_PORT_ID&, const TDB_CAP&, int) {
    not_built("set_output_cap", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::get_output_waveform(const DCALC_PORT_ID&, DCALC_WAVEFORM&, int) const {
    not_built("get_output_waveform", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::set_output_pi_model(const DCALC_PORT_ID&, const KSPC_PI_MODEL_PAIR&, int) {
    not_built("set_output_pi_model", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::reset_all_edge_data() { not_built("reset_all_edge_data", __LINE__); }

void DCALC_TIMING_NETLIST_IMPL::set_additional_pin_cap(DCALC_PORT_ID, CAPACITANCE_DATA&, int) {
    not_built("set_additional_pin_cap", __LINE__);
}

bool DCALC_TIMING_NETLIST_IMPL::get_output_cap(const DCALC_PORT_ID&, TDB_CAP&, int) const {
    not_built("get_output_cap", __LINE__);
}

// ---------------------------------------------------------------- annotation, record text and dumps
bool DCALC_TIMING_NETLIST_IMPL::annotate_timing(std::vector<DCALC_TIMING_ARC>&, bool) {
    not_built("annotate_timing", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::annotate_timing_bfs_propagation(std::vector<DCALC_TIMING_ARC>&, bool) {
    not_built("annotate_timing_bfs_propagation", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::add_debug_info(const std::vector<const char*>&) {
    not_built("add_debug_info", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::dump_description(const char*) const { not_built("dump_description", __LINE__); }

void DCALC_TIMING_NETLIST_IMPL::dump_netlist(const char*) const { not_built("dump_netlist", __LINE__); }

void DCALC_TIMING_NETLIST_IMPL::dump_netlist_to_debug() const { not_built("dump_netlist_to_debug", __LINE__); }
