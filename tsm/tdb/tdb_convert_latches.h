// Latch conversion: turning the latches of a timing netlist into nodes that
// timing analysis treats as synchronous elements, and the delays around them.
//
// Model
// -----
// Two kinds of latch are converted, each recorded per node in the netlist's
// log (tdb_convert_latches_log.h):
// - A true (hard) latch is a latch-flagged node with a level-sensitive
//   fan-out edge L to its output node X. It gets a buried node B (named
//   "<instance>~.latch_buried") and the edges X -> B and B -> N, both
//   asynch, cut and level-sensitive; B -> N is the feedback edge that carries
//   the loop delay.
// - A combinational (LUT) latch is a LUT output node whose function feeds its
//   own output back (tdb_latch_recognition.h decides and finds the set,
//   reset and enable inputs). The node becomes a latch node in place: its
//   feedback edge is cut, its enable edge becomes its one clock edge, its
//   other data edges become synch edges, and its output terminal moves to a
//   new output node.
//
//     tdb_convert_latches(&netlist, atoms, true);          // once, after the netlist is built
//     for (TDB_CORNER* corner : corners)
//         tdb_update_converted_latches(&netlist, corner, atoms);   // once per corner, after delays
//
// The conversion posts a summary of the whole log (converted now or before);
// the update rewrites the delays of the edges around each converted latch in
// one corner. Both run in the caller's thread on a netlist no other thread uses.
#pragma once

#include "tsm/tdb/tapi_timing_edge_delays.h"
#include "tsm/tdb/tdb_fwd.h"

#include <vector>

class CDB_ATOM_NODE;

// Converts the latches among the nodes of the atoms' cells, in atom order and
// each cell's node order; with `post_messages` posts the summary messages.
// Switched off entirely by the setting tdb_disable_convert_latches.
void tdb_convert_latches(TDB_NETLIST* netlist, const std::vector<CDB_ATOM_NODE*>& atoms, bool post_messages);

// Rewrites, in `corner`, the delays around the converted latches of the
// atoms' cells: for a true latch the opening setup time on its data edges and
// the loop delay on its feedback edge; for a combinational latch the loop
// delay on its feedback edge (or, with sta_legacy_latch_mode, setup and hold
// folded into its data and asynch edges).
void tdb_update_converted_latches(TDB_NETLIST* netlist, TDB_CORNER* corner, const std::vector<CDB_ATOM_NODE*>& atoms);

// Turns the eight delays of an enable edge into those of a clock edge whose
// output may rise or fall on either input transition: each maximum pair
// (rr/rf, fr/ff) takes the larger set value, each minimum pair the smaller.
// Neither maximum rr nor maximum rf set, or a set pattern that is not that
// of a positive-, negative- or non-unate edge, is an internal error.
void tdb_adjust_delays_for_latch_clock_edge(TDB_EDGE_DELAYS_PS& delays);
