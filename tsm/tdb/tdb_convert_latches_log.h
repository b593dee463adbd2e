// TDB_CONVERT_LATCHES_LOG: what latch conversion (tdb_convert_latches.h) did
// with each timing node of its netlist.
//
// Model
// -----
// One entry per timing node id: the operation last recorded for the node.
// Operation 0 is never stored; it is what a query answers for a node without
// entry. The entries live in a KTL_HASH keyed by the node id taken as an
// unsigned number (bucket = id modulo the bucket count), and every walk over
// them (merge, reorder, the stored form) follows the table's iteration order:
// buckets in increasing order, each chain from its head.
//
//     TDB_CONVERT_LATCHES_LOG& log = *netlist.m_convert_latches_log;
//     log.add(node->m_id, TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
//     if (log.is_true_latch(node->m_id)) ...
//     int loop = log.get_latch_microparameters(&netlist, node).get_loop_delay(corner);
//
// The netlist owns its log, merges it with its node mapper, renumbers it
// with its node permutation and stores it under "m_convert_latches_log".
// One thread uses a log at a time.
#pragma once

#include "ktl/ktl_hash.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_fwd.h"

#include <cstdint>

enum TDB_CONVERT_LATCHES_OPERATION_ENUM : std::int32_t {
    TDB_CONVERT_LATCHES_NO_OPERATION = 0,                  // no entry (never stored)
    TDB_CONVERT_LATCHES_LUT_LATCH_ALREADY_CONVERTED = 1,   // latch-flagged, not a true latch
    TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED = 2,           // LUT loop made a latch node
    TDB_CONVERT_LATCHES_TRUE_LATCH_ALREADY_CONVERTED = 3,  // true latch logged before
    TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED = 4,          // true latch given its buried loop node
    TDB_CONVERT_LATCHES_DFFEA_LATCH = 5,                   // register analysed as a latch
    TDB_CONVERT_LATCHES_UNSUPPORTED_LATCH = 6,             // set/reset latch without enable, left as is
};

class TDB_CONVERT_LATCHES_LOG {
  public:
    using ENTRIES = KTL_HASH<unsigned, TDB_CONVERT_LATCHES_OPERATION_ENUM>;

    // Where a converted latch keeps its loop delay.
    struct TDB_LATCH_MICROPARAMETERS {
        // The larger of the feedback edge's maximum rise and fall delays in
        // the corner (unset: -2147483647).
        int get_loop_delay(TDB_CORNER* corner) const;

        // The latch node's first asynch fan-in edge with the cut flag.
        TDB_EDGE* m_feedback_edge = nullptr;
    };

    // Records `operation` for the node, replacing an earlier entry.
    void add(unsigned node_id, TDB_CONVERT_LATCHES_OPERATION_ENUM operation) { m_entries[node_id] = operation; }
    // The recorded operation; TDB_CONVERT_LATCHES_NO_OPERATION without entry.
    TDB_CONVERT_LATCHES_OPERATION_ENUM get_operation_for(unsigned node_id) const {
        const ENTRIES::NODE* const entry = m_entries.find(node_id).m_node;
        return entry == nullptr ? TDB_CONVERT_LATCHES_NO_OPERATION : entry->m_value;
    }
    // Operations 1 and 2.
    bool is_lut_latch(unsigned node_id) const {
        const TDB_CONVERT_LATCHES_OPERATION_ENUM op = get_operation_for(node_id);
        return op == TDB_CONVERT_LATCHES_LUT_LATCH_ALREADY_CONVERTED || op == TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED;
    }
    // Operations 3 and 4.
    bool is_true_latch(unsigned node_id) const {
        const TDB_CONVERT_LATCHES_OPERATION_ENUM op = get_operation_for(node_id);
        return op == TDB_CONVERT_LATCHES_TRUE_LATCH_ALREADY_CONVERTED || op == TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED;
    }
    // Operations 1 to 4: the latches whose loop delay is known.
    bool is_max_borrow_supported(unsigned node_id) const { return is_lut_latch(node_id) || is_true_latch(node_id); }

    // The feedback edge of a logged latch node (operations 1 to 4); a node
    // without entry or without a cut asynch fan-in edge is an internal error.
    TDB_LATCH_MICROPARAMETERS get_latch_microparameters(const TDB_NETLIST* netlist, TDB_NODE* node) const;

    // Takes the other log's entry of every mapped old id under its new id,
    // in the order the pairs were added (a later pair wins a shared new id).
    void merge(const TDB_CONVERT_LATCHES_LOG& src, const TDB_ID_MAPPER& nodes);
    // Renumbers the node ids (TDB_FULL_PERMUTATION: every entry;
    // TDB_PARTIAL_PERMUTATION: the listed ids, taken out before any is put back).
    template <class PERM>
    void reorder(const PERM& nodes);

    // Stored form: the entry count (32 bits), then each entry in iteration
    // order as node id and operation; a node id read twice keeps the later.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_CONVERT_LATCHES_LOG> s_thunk;

    ENTRIES m_entries;
};

template <>
void TDB_CONVERT_LATCHES_LOG::reorder(const TDB_FULL_PERMUTATION& nodes);
template <>
void TDB_CONVERT_LATCHES_LOG::reorder(const TDB_PARTIAL_PERMUTATION& nodes);
