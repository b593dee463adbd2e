// The detailed timing manager: one corner's detailed timing graphs, keyed by
// timing edge id. The graphs are shared values (tdb_detailed_timing_graph.h):
// storing, merging and renumbering move graph values without copying them.
#pragma once

#include "ktl/ktl_hash_lite_sys.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_annotation_ids.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/tdb_fwd.h"

#include <ostream>

// ---------------------------------------------------------------- detailed timing
class TDB_DETAILED_TIMING_MANAGER : public PDB_OBJECT {
  public:
    // Checks every graph's end-to-end delays against the delays of its edge in
    // the corner, within 2 ps, writing mismatches (and graphs of edges that
    // no longer exist) into `out`, then "All N delays match within 2ps" when
    // all agree; true when they do. Cell edges compare their eight delays;
    // setup edges into and clock-to-output edges out of a register or latch
    // compare the four delays placed by the register's clock unateness, setup
    // ones negated with minimum and maximum exchanged.
    bool verify_detailed_timing(std::ostream& out, const TDB_NETLIST& netlist, const TDB_CORNER* corner) const;
    // The graphs are keyed by edge id.
    void merge(const TDB_DETAILED_TIMING_MANAGER& src, const TDB_ID_MAPPER&, const TDB_ID_MAPPER& edges) {
        tdb_merge_keyed(m_detailed_graphs, src.m_detailed_graphs, edges);
    }
    template <class PERM>
    void reorder(const PERM&, const PERM& edges) {
        tdb_rekey(m_detailed_graphs, edges);
    }
    KTL_HASH_LITE<int, TAPI_DETAILED_TIMING_GRAPH> m_detailed_graphs;

    // Stored form (tdb_annotations_pdb.cpp): "m_detailed_graphs".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_DETAILED_TIMING_MANAGER> s_thunk;
};
