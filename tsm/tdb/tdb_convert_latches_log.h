// The latch conversion log: what latch conversion did to each atom.
#pragma once

#include "ktl/ktl_hash_lite_sys.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_annotation_ids.h"

#include <cstdint>

// ---------------------------------------------------------------- latch conversion
enum TDB_CONVERT_LATCHES_OPERATION_ENUM : std::int32_t {
    TDB_CONVERT_LATCHES_NONE = 0,
    TDB_CONVERT_LATCHES_TO_LATCH = 1,
};

class TDB_CONVERT_LATCHES_LOG : public PDB_OBJECT {
  public:
    void merge(const TDB_CONVERT_LATCHES_LOG& src, const TDB_ID_MAPPER& nodes) {
        tdb_merge_keyed(m_log, src.m_log, nodes);
    }
    template <class PERM>
    void reorder(const PERM& nodes) {
        tdb_rekey(m_log, nodes);
    }
    KTL_HASH_LITE<unsigned, TDB_CONVERT_LATCHES_OPERATION_ENUM> m_log;

    // Stored form (tdb_netlist_pdb.cpp): "m_log".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_CONVERT_LATCHES_LOG> s_thunk;
};
