// Renumberings of node and edge ids: the plain values that the netlist's
// reordering builds and every id-indexed store follows.
//
// TDB_FULL_PERMUTATION renumbers an id range of m_full_size ids onto
// 0 ... n-1: the builder appends the old ids in new-id order, then
// finalize() fills m_old_to_new (old ids not listed map to TDB_ILLEGAL_ID).
//
// TDB_PARTIAL_PERMUTATION permutes a subset of ids among themselves: after
// finalize(), the record whose old id is the i-th listed id gets as new id
// the i-th smallest listed id; ids that are not listed keep their id.
//
//     TDB_FULL_PERMUTATION full(4);
//     full.append(2); full.append(0);
//     full.finalize();                 // 2 -> 0, 0 -> 1, 1 and 3 -> -1
//
//     TDB_PARTIAL_PERMUTATION part;
//     part.append(9); part.append(4);
//     part.finalize();                 // 9 -> 4, 4 -> 9, every other id stays
//
// Appending an id twice, or an id outside the range, fails an internal check
// at finalize() (or, for the full range, when appending past it).
#pragma once

#include <vector>

#include "ktl/ktl_dense_hash.h"
#include "tsm/tdb/tdb_fwd.h"

class TDB_FULL_PERMUTATION {
  public:
    TDB_FULL_PERMUTATION() = default;
    explicit TDB_FULL_PERMUTATION(int full_size) : m_full_size(full_size) {}

    // The next new id goes to `old_id`.
    void append(int old_id);
    void finalize();

    int get_new_id(int old_id) const {
        return old_id >= 0 && old_id < static_cast<int>(m_old_to_new.size())
                   ? m_old_to_new[static_cast<std::size_t>(old_id)]
                   : TDB_ILLEGAL_ID;
    }
    int get_old_id(int new_id) const {
        return new_id >= 0 && new_id < static_cast<int>(m_new_to_old.size())
                   ? m_new_to_old[static_cast<std::size_t>(new_id)]
                   : TDB_ILLEGAL_ID;
    }
    // Number of ids listed (the size of the new id range).
    int size() const { return static_cast<int>(m_new_to_old.size()); }

    std::vector<int> m_old_to_new;
    std::vector<int> m_new_to_old;
    int m_full_size = 0;
};

class TDB_PARTIAL_PERMUTATION {
  public:
    struct ENTRY {
        int m_old_id = TDB_ILLEGAL_ID;  // the old id of the record that takes this id
        int m_new_id = TDB_ILLEGAL_ID;  // the new id of the record that had this id
    };

    void append(int id) {
        m_listed_ids.push_back(id);
        if (id > m_largest_id) m_largest_id = id;
    }
    void finalize();

    int get_new_id(int old_id) const {
        auto it = m_map.find(old_id);
        return it != m_map.end() ? it->second.m_new_id : old_id;
    }
    int get_old_id(int new_id) const {
        auto it = m_map.find(new_id);
        return it != m_map.end() ? it->second.m_old_id : new_id;
    }
    // The largest id appended so far (TDB_ILLEGAL_ID when none).
    int get_largest_id() const { return m_largest_id; }
    const std::vector<int>& get_listed_ids() const { return m_listed_ids; }
    const std::vector<int>& get_sorted_ids() const { return m_sorted_ids; }
    bool is_listed(int id) const { return m_map.contains(id); }
    int size() const { return static_cast<int>(m_listed_ids.size()); }

  private:
    std::vector<int> m_listed_ids;
    std::vector<int> m_sorted_ids;
    KTL::DENSE_HASH<int, ENTRY> m_map;
    int m_largest_id = TDB_ILLEGAL_ID;
};
