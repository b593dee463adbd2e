// Placeholders of the timing netlist's per-edge propagation operations
// whose units are not in the tree yet: each stops with the internal error
// "<operation> is not built yet". A unit that defines an operation removes
// its placeholder.
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Written out by hand as the path without its extension; together with the line number it tells
// the reader of a report which placeholder was reached.
constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_netlist_propagate_stubs";

// The [[noreturn]] mark lets the bool operations below end without a return statement. It is also
// a promise: control coming back from this function would be undefined behaviour, so the report
// call must not return.
[[noreturn]] void not_built(const char* operation, int line) {
    // Puts the class name in front of the bare operation name, so "find_tco" is reported as
    // "DCALC_TIMING_NETLIST_IMPL::find_tco is not built yet".
    MSG_INTERNAL_ERROR::report(std::string("DCALC_TIMING_NETLIST_IMPL::") + operation + " is not built yet", "DCALC",
                               UNIT, line);
}

using POINTS = DCALC_TIMING_NETLIST_IMPL::PIN_MAP<std::vector<DCALC_TIMING_POINT>>;

}  // namespace

// ---------------------------------------------------------------- timing points across one edge
void DCALC_TIMING_NETLIST_IMPL::propagate_timing(int, POINTS&, DCALC_DETAILED_TIMING_PARMS&, bool, POINTS*) {
    // __LINE__ expands here and not inside not_built, so the report carries the line of this
    // placeholder. The name is a plain string that nothing ties to the method, so renaming one
    // means changing the other.
    not_built("propagate_timing", __LINE__);
}

// The parameters stay unnamed because the body uses none of them, but their types must match the
// class declaration for the definition to compile. A second definition in another unit would clash
// at link time, which is why the placeholder has to go when the real one arrives.
void DCALC_TIMING_NETLIST_IMPL::propagate_delay(const DCALC_TIMING_EDGE_RELATIVE_HANDLE&, TAPI_TIMING_EDGE_TRANSITIONS,
                                                const DCALC_TIMING_PIN_HANDLE*, const DCALC_TIMING_PIN_HANDLE*,
                                                DCALC_TIMING_TYPE_ENUM, const DCALC_TIMING_POINT&,
                                                DCALC_WAVEFORM_TYPE_ENUM, CDB_UNATENESS_ENUM, POINTS&,
                                                DCALC_DETAILED_TIMING_PARMS&, POINTS*, const DCALC_TIMING_POINT*) {
    not_built("propagate_delay", __LINE__);
}

// ---------------------------------------------------------------- net delays
void DCALC_TIMING_NETLIST_IMPL::propagate_edge_net_delay(const DCALC_TIMING_PIN_HANDLE*, const DCALC_TIMING_PIN_HANDLE*,
                                                         POINTS&, DCALC_DETAILED_TIMING_PARMS&, bool) {
    not_built("propagate_edge_net_delay", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::propagate_net_delay(const DCALC_TIMING_PIN_HANDLE*, const DCALC_TIMING_POINT&, bool,
                                                    POINTS&, DCALC_DETAILED_TIMING_PARMS&) {
    not_built("propagate_net_delay", __LINE__);
}

// ---------------------------------------------------------------- logical arcs, pulses and classification
void DCALC_TIMING_NETLIST_IMPL::create_logical_timing_arc(const DCALC_TIMING_PIN_HANDLE*, const DCALC_TIMING_POINT&,
                                                          DCALC_TIMING_TYPE_ENUM, std::vector<DCALC_TIMING_ARC>&,
                                                          DCALC_DETAILED_TIMING_PARMS&) {
    // Stops before touching the arc vector, so the caller's arcs are as they were when the error
    // is raised.
    not_built("create_logical_timing_arc", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::create_timing_arcs_at_logical(const DCALC_TIMING_PIN_HANDLE*,
                                                              std::vector<DCALC_TIMING_ARC>&, POINTS&,
                                                              DCALC_DETAILED_TIMING_PARMS&) {
    not_built("create_timing_arcs_at_logical", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::propagate_pulse(const DCALC_TIMING_PIN_HANDLE*, const DCALC_TIMING_PIN_HANDLE*,
                                                const DCALC_TIMING_POINT&, DCALC_WAVEFORM_TYPE_ENUM, CDB_UNATENESS_ENUM,
                                                const DCALC_TIMING_EDGE_RELATIVE_HANDLE&,
                                                const DCALC_TIMING_EDGE_RELATIVE_HANDLE&, POINTS&,
                                                DCALC_TIMING_TYPE_ENUM) {
    not_built("propagate_pulse", __LINE__);
}

bool DCALC_TIMING_NETLIST_IMPL::is_comb_arc_tdq(const DCALC_TIMING_PIN_HANDLE*, const DCALC_TIMING_PIN_HANDLE*) const {
    // Needs no return value because not_built does not come back: a caller gets the error, not a
    // default true or false. A real body must return on each path.
    not_built("is_comb_arc_tdq", __LINE__);
}

bool DCALC_TIMING_NETLIST_IMPL::find_tco(const DCALC_TIMING_PIN_HANDLE*, const DCALC_TIMING_PIN_HANDLE*, bool) const {
    not_built("find_tco", __LINE__);
}

bool DCALC_TIMING_NETLIST_IMPL::primetime_mode_skip_arc(const DCALC_TIMING_PIN_HANDLE*, const DCALC_TIMING_PIN_HANDLE*,
                                                        bool) const {
    not_built("primetime_mode_skip_arc", __LINE__);
}

bool DCALC_TIMING_NETLIST_IMPL::does_pin_have_assign_edge(DCALC_PORT_ID) const {
    // The port is not looked at, so an invalid id ends in the same error as a valid one.
    not_built("does_pin_have_assign_edge", __LINE__);
}
