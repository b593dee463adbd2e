// Free helpers of the timing points of a timing netlist: the default
// transition times of a block model and the merge of equal timing points.
//
//     float t = dcalc_get_default_transition_time(DCALC_RISE, DCALC_MAX, model);   // ns
//     dcalc_merge_timing_points(points);   // sorted, equal points folded into one
#pragma once

#include <vector>

#include "ddb/dcalc/dcalc_timing_point.h"

class DCALC_TIMING_MODULES;

// The default transition (ns) of a pin of `model` for (wave, min/max):
// with dcalc_set_default_transition_time on, dcalc_set_default_max_slew_in_ps
// or dcalc_set_default_min_slew_in_ps x 0.001; otherwise from the table of
// the block's kind (clock p2c, spine top, uib or esram, ufi, br io, or the
// ordinary DEFAULT_TRANSITION_TIMES).
float dcalc_get_default_transition_time(DCALC_WAVEFORM_TYPE_ENUM wave, DCALC_MIN_MAX_ENUM min_max,
                                        const DCALC_TIMING_MODULES* model);

// The order of timing points: source pin, path type (as a signed byte), the
// transition bits RR, RF, FR, FF (absent first), net boundary pin, previous
// logic pin. Equal under this order is DCALC_TIMING_POINT::operator==.
bool dcalc_timing_point_less(const DCALC_TIMING_POINT& a, const DCALC_TIMING_POINT& b);

// Sorts the points by that order (not stably) and folds every run of equal
// points into its first (DCALC_TIMING_POINT::union_data); the folded points
// are removed, the rest keep their order, and their records go back to the
// pool.
void dcalc_merge_timing_points(std::vector<DCALC_TIMING_POINT>& points);
