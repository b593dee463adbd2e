// The time-borrowing database of a corner: per node, each clock's borrow
// values, and the clocks they name.
#pragma once

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_annotation_ids.h"
#include "tsm/tdb/tdb_memory.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>

// ---------------------------------------------------------------- time borrowing
class TDB_BORROW_DB : public PDB_OBJECT {
  public:
    // Drops every entry of a node.
    void erase_node(int node_id) { m_entries.erase(node_id); }
    void get_memory_usage(TDB_MEMORY& report) const {
        if (m_entries.empty() && m_clocks.empty()) return;
        report.add_line("Corner borrow db", m_entries.size() + m_clocks.size(),
                        (m_entries.size() + m_clocks.size()) * 64);
    }
    // Entries follow their node ids; the clocks are shared by name.
    void merge(const TDB_BORROW_DB& src, const TDB_ID_MAPPER& nodes) {
        tdb_merge_keyed(m_entries, src.m_entries, nodes);
        m_clocks.insert(src.m_clocks.begin(), src.m_clocks.end());
    }
    template <class PERM>
    void reorder(const PERM& nodes) {
        tdb_rekey(m_entries, nodes);
    }
    void clear() {
        m_entries.clear();
        m_clocks.clear();
    }

    std::map<int, std::map<int, std::array<std::int32_t, 4>>> m_entries;
    std::map<std::tuple<std::string, std::int32_t, std::int32_t, std::int32_t>, std::int32_t> m_clocks;

    // Stored form (tdb_annotations_pdb.cpp): "m_entries" (each node's map of
    // clock ids to their four values), "m_clocks".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_BORROW_DB> s_thunk;
};
