// Id helpers shared by the annotation stores: renumbering an id through a
// permutation, re-keying a map by node or edge id, and merging the entries
// of mapped ids.
#pragma once

#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_permutation.h"

#include <utility>
#include <vector>

// ---------------------------------------------------------------- id helpers
// The new id of `id` under a permutation; TDB_ILLEGAL_ID stays.
template <class PERM>
int tdb_renumber(const PERM& perm, int id) {
    return id == TDB_ILLEGAL_ID ? id : perm.get_new_id(id);
}
// Whether an entry keyed by `id` moves: under a full permutation every id
// does (unlisted ids are gone), under a partial one only the listed ids.
inline bool tdb_id_moves(const TDB_FULL_PERMUTATION&, int) { return true; }
inline bool tdb_id_moves(const TDB_PARTIAL_PERMUTATION& perm, int id) { return perm.is_listed(id); }

// Re-keys a map keyed by node or edge id: every moving entry is taken out
// before any is put back, so entries that swap ids do not overwrite each
// other; an entry whose id has no new id is dropped.
template <class MAP, class PERM>
void tdb_rekey(MAP& map, const PERM& perm) {
    using KEY = typename MAP::key_type;
    std::vector<std::pair<KEY, typename MAP::mapped_type>> moved;
    for (auto it = map.begin(); it != map.end();) {
        if (tdb_id_moves(perm, static_cast<int>(it->first))) {
            moved.emplace_back(it->first, std::move(it->second));
            it = map.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [key, value] : moved) {
        const int new_id = tdb_renumber(perm, static_cast<int>(key));
        if (new_id != TDB_ILLEGAL_ID) map[static_cast<KEY>(new_id)] = std::move(value);
    }
}

// Copies the source's entries of every mapped old id under the new id.
template <class MAP>
void tdb_merge_keyed(MAP& map, const MAP& src, const TDB_ID_MAPPER& mapper) {
    using KEY = typename MAP::key_type;
    for (const auto& [old_id, new_id] : mapper.m_mappings) {
        auto it = src.find(static_cast<KEY>(old_id));
        if (it != src.end()) map[static_cast<KEY>(new_id)] = it->second;
    }
}
