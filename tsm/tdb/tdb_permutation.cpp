// Building and finalising the node and edge permutations.
#include "tsm/tdb/tdb_permutation.h"

#include <algorithm>

#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"

// Turns the lists collected by append() into lookup tables: the full permutation fills an array
// indexed by old id, the partial one a hash that holds both directions. Each finalize() reads the
// finished list, so it comes after the last append, and a repeated id ends in TDB_FAIL.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_permutation"

namespace {
MEM_INITIALIZER s_mem_initializer("TDB");

}  // namespace

void TDB_FULL_PERMUTATION::append(int old_id) {
    if (!(static_cast<int>(m_new_to_old.size()) < m_full_size)) TDB_FAIL("m_new_to_old.size() < m_full_size");
    m_new_to_old.push_back(old_id);
}

void TDB_FULL_PERMUTATION::finalize() {
    m_old_to_new.assign(static_cast<std::size_t>(std::max(m_full_size, 0)), TDB_ILLEGAL_ID);
    for (std::size_t i = 0; i < m_new_to_old.size(); ++i) {
        const int old_id = m_new_to_old[i];
        if (!(old_id < m_full_size) || old_id < 0) TDB_FAIL("m_new_to_old[i] < m_full_size");
        if (!(m_old_to_new[static_cast<std::size_t>(old_id)] == TDB_ILLEGAL_ID)) {
            TDB_FAIL("m_old_to_new[m_new_to_old[i]] == TDB_ILLEGAL_ID");
        }
        m_old_to_new[static_cast<std::size_t>(old_id)] = static_cast<int>(i);
    }
}

void TDB_PARTIAL_PERMUTATION::finalize() {
    m_listed_ids.shrink_to_fit();
    m_sorted_ids = m_listed_ids;
    std::sort(m_sorted_ids.begin(), m_sorted_ids.end());
    m_map = KTL::DENSE_HASH<int, ENTRY>();
    for (std::size_t i = 0; i < m_listed_ids.size(); ++i) {
        // Pairs the i-th listed id with the i-th smallest. For the list 9, 4, 7 the sorted ids are
        // 4, 7, 9, so 9 becomes 4, 4 becomes 7 and 7 becomes 9; the entry of id 4 then holds old
        // id 9 and new id 7.
        const int sorted_id = m_sorted_ids[i];
        const int listed_id = m_listed_ids[i];
        ENTRY& sorted = m_map[sorted_id];  // (-1, -1) when new
        if (!(sorted.m_old_id == TDB_ILLEGAL_ID)) TDB_FAIL("old_id == TDB_ILLEGAL_ID");
        sorted.m_old_id = listed_id;
        ENTRY& listed = m_map[listed_id];
        if (!(listed.m_new_id == TDB_ILLEGAL_ID)) TDB_FAIL("new_id == TDB_ILLEGAL_ID");
        listed.m_new_id = sorted_id;
    }
}
