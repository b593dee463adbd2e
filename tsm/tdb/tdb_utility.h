// Helpers of the timing netlist's users: an edge's delays in the detailed
// timing units.
//
// Detailed timing holds delays as 32-bit floats in seconds, with
// DTM_ILLEGAL_FLOAT_DELAY marking an unset value; the timing netlist holds
// them as integer picoseconds with TDB_UNSET_DELAY unset. The conversion
// multiplies by the float 1e-12.
#pragma once

#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tdb_fwd.h"

class TDB_UTILITY {
  public:
    // The edge's eight delays in the corner (TDB_EDGE::get_all_delays), each
    // set one times 1e-12, each unset one DTM_ILLEGAL_FLOAT_DELAY.
    static TAPI_TIMING_EDGE_DELAYS get_delay_given_edge(const TDB_EDGE* edge, const TDB_CORNER* corner);
};
