// TDB_ID_MAPPER: one old-to-new numbering, recorded while merging one
// netlist's stores into another's. Every store that takes part in a merge
// receives the mappers of the ids it is indexed by.
//
//   m_old_to_new   old id -> new id
//   m_new_to_old   indexed by new id: the old id, TDB_ILLEGAL_ID where none
//                  (its length is the size of the merged id space)
//   m_mappings     the (old id, new id) pairs in the order recorded
//
//     TDB_ID_MAPPER nodes;
//     nodes.add_mapping(7, 0);
//     nodes.get_new_id(7);             // 0; an unmapped old id is an internal error
#pragma once

#include <utility>
#include <vector>

#include "ktl/ktl_hash_lite_sys.h"
#include "tsm/tdb/tdb_fwd.h"

class TDB_ID_MAPPER {
  public:
    // Records old -> new (an old id mapped again takes the new value).
    void add_mapping(int old_id, int new_id);
    // The new id of a mapped old id.
    int get_new_id(int old_id) const;
    // The new id, or TDB_ILLEGAL_ID when the old id is not mapped.
    int find_new_id(int old_id) const {
        auto it = m_old_to_new.find(old_id);
        return it != m_old_to_new.end() ? it->second : TDB_ILLEGAL_ID;
    }

    KTL_HASH_LITE<int, int> m_old_to_new;
    std::vector<int> m_new_to_old;
    std::vector<std::pair<int, int>> m_mappings;
};
