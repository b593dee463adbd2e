// Clock jitter information of a netlist, per node.
#pragma once

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_annotation_ids.h"
#include "tsm/tdb/tdb_memory.h"

#include <cstdint>
#include <map>
#include <vector>

struct TDB_JITTER_INFO {
    std::int32_t m_jitter = 0;

    // Stored form: a group of "m_jitter".
    void operator<<(PDB_BASE_SEGMENT& segment);
};

class TDB_JITTER_INFO_MANAGER : public PDB_OBJECT {
  public:
    void get_memory_usage(TDB_MEMORY& report) const {
        std::size_t bytes = 0;
        for (const auto& entry : m_jitter_info) bytes += entry.second.capacity() * sizeof(TDB_JITTER_INFO) + 32;
        report.add_line("Jitter", m_jitter_info.size(), bytes);
    }
    void merge(const TDB_JITTER_INFO_MANAGER& src, const TDB_ID_MAPPER& nodes) {
        tdb_merge_keyed(m_jitter_info, src.m_jitter_info, nodes);
    }
    template <class PERM>
    void reorder(const PERM& nodes) {
        tdb_rekey(m_jitter_info, nodes);
    }
    std::map<int, std::vector<TDB_JITTER_INFO>> m_jitter_info;

    // Stored form (tdb_netlist_pdb.cpp): "m_jitter_info".
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_JITTER_INFO_MANAGER> s_thunk;
};
