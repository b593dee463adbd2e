// The loops of a timing netlist's pin graph, as one annotation run sees them.
//
// Path identification (a depth-first search backwards from the registered
// output pins, with Tarjan's strongly-connected-component bookkeeping) gives
// every component of more than one pin a DCALC_TIMING_CYCLE_INFO, indexed by
// its DCALC_TIMING_CYCLE_ID in the run's vector of records:
// - the entry pins: pins of the cycle fed from outside it by a useful edge;
// - the exit pins: pins of the cycle that drive a pin outside it;
// - the fan-in edges from outside whose timing has not arrived yet;
// - whether the cycle has been timed in the current pass.
// The breadth-first propagation counts arrivals at a cycle down to zero and
// then times the whole cycle as a set of acyclic graphs (one per start pin)
// cut from it; the records are copied whole between passes.
//
//     std::vector<DCALC_TIMING_CYCLE_INFO> cycles;
//     DCALC_TIMING_CYCLE_ID id = static_cast<DCALC_TIMING_CYCLE_ID>(cycles.size());
//     cycles.emplace_back();
//     cycles[id].m_entry_pins.insert(pin);
#pragma once

#include <cstdint>

#include "ddb/dcalc/dcalc_timing_ids.h"
#include "ktl/ktl_hash_set_lite.h"

// An index into the run's cycle records; all ones (-1) is no cycle.
using DCALC_TIMING_CYCLE_ID = std::int32_t;

struct DCALC_TIMING_CYCLE_INFO {
    KTL_HASH_SET_LITE<DCALC_PORT_ID, DCALC_TIMING_ID> m_entry_pins;
    KTL_HASH_SET_LITE<DCALC_PORT_ID, DCALC_TIMING_ID> m_exit_pins;
    int m_num_fanins_remaining = 0;
    bool m_timed = false;

    int get_num_fanins_remaining() const { return m_num_fanins_remaining; }
};
