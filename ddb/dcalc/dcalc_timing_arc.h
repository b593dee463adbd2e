// DCALC_TIMING_ARC: one port-to-port arc that timing annotation returns.
//
// An arc runs from the pin where a path started (m_src_pin of the timing
// point it was made from) to the pin it ended at: a logical port, or for a
// constraint check the pin the check point is stored under. It carries its
// timing type, the transitions its delays have (RR 1, RF 2, FR 4, FF 8) and,
// per netlist corner, the eight delays in seconds (minimum RR, RF, FR, FF,
// then the maxima; unset -3e38) and the detailed timing graph it came from,
// empty when detailed timing is off. The graph is shared with the point.
//
//     std::vector<DCALC_TIMING_ARC> arcs;
//     netlist.annotate_timing(arcs, false);
//     float max_rr = arcs[0].corners[0].delays[TAPI_TIMING_EDGE_DELAYS::MAX_RR];
#pragma once

#include <cstdint>
#include <vector>

#include "ddb/dcalc/dcalc_fwd.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tapi_timing_edge_transitions.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"

struct DCALC_TIMING_ARC {
    struct CORNER_INFO {
        TAPI_TIMING_EDGE_DELAYS delays;  // all unset at first
        TAPI_DETAILED_TIMING_GRAPH detailed_graph;
    };

    std::vector<CORNER_INFO> corners;  // one per netlist corner
    DCALC_PORT_ID src_pin;
    DCALC_PORT_ID dst_pin;
    DCALC_TIMING_TYPE_ENUM timing_type = DCALC_TIMING_TYPE_COMBINATIONAL;
    TAPI_TIMING_EDGE_TRANSITIONS transitions;  // the low four bits
};
