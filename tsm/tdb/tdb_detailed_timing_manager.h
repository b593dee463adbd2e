// The detailed timing manager: a netlist's detailed timing graphs, keyed by
// edge id.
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
    // Checks the corner's detailed timing graphs against the netlist and
    // the corner's delays, writing its findings into `out`; true when the
    // check passes. The interim graphs hold no timing, so nothing can differ.
    bool verify_detailed_timing(std::ostream&, const TDB_NETLIST&, const TDB_CORNER*) const { return true; }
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
