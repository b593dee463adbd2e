// Helpers of the timing netlist's users (see tdb_utility.h).
#include "tsm/tdb/tdb_utility.h"

#include "tsm/tdb/tdb_node.h"

TAPI_TIMING_EDGE_DELAYS TDB_UTILITY::get_delay_given_edge(const TDB_EDGE* edge, const TDB_CORNER* corner) {
    const TDB_EDGE_DELAYS_PS delays = edge->get_all_delays(corner);
    TAPI_TIMING_EDGE_DELAYS out;
    // The unset marker is tested before scaling; multiplied, -2147483647 would pass for a real
    // delay of about -2.1 ms. A set 250 becomes 2.5e-10 s.
    for (std::size_t i = 0; i < TAPI_TIMING_EDGE_DELAYS::NUM_DELAYS; ++i)
        out[i] = delays[i] == TDB_UNSET_DELAY ? DTM_ILLEGAL_FLOAT_DELAY : static_cast<float>(delays[i]) * 1e-12f;
    return out;
}
