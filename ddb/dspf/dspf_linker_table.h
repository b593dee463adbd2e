// The linker table of the routing-delay tables: the map from a routing
// element's gid to its physical id (the position of its circuit, the index
// the delay tables are keyed by; ddb/dspf/dspf_delay_info.h).
//
// Model
// -----
// The table covers the gids m_min_gid .. m_max_gid (inclusive) and holds
// them in one of two forms:
//   - sparse form: a paged sparse vector indexed by gid - m_min_gid, whose
//     absent pages read as the invalid id (in use when its size is not 0);
//   - node form: the values stored by node of the unified device model's
//     routing template graph (platform/dev/udm_db.h), made from the sparse
//     form by convert_dspf_linker_table_to_udm_trg, which then frees the
//     sparse form (in use when the sparse form is empty and the node values
//     are not).
// m_has_expected_gid_data tells that the entries also mark the gids the data
// mode expects (DSPF_EMPTY_BUT_EXPECTED included). A table with neither form
// is empty: the common part then asks the circuit database's gid map.
//
//     DSPF_LINKER_TABLE t;
//     t.m_min_gid = first; t.m_max_gid = last;
//     t.m_sparse_table.resize(last - first + 1);
//     t.m_sparse_table.set(gid - first, physical_id);
//     unsigned p = t.lookup(gid);                 // INVALID_VALUE: none
//
// Every broken precondition is an internal error (module "DSPF").
#pragma once

#include <cstdint>
#include <string>

#include "ddb/dspf/dspf_fwd.h"
#include "ktl/ktl_sparse_vector.h"
#include "platform/dev/udm_db.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

class DSPF_LINKER_TABLE : public PDB_OBJECT {
  private:
    // lookup() of a table without sparse form: the node form, or the
    // internal error "!m_lookup_by_node.empty()". A position of the node
    // form past its table is the read error "Failed to load PDB: <file>:
    // position < m_entries.size()" (or "... m_values.size()") of a table read
    // from a file, else the internal error of that text.
    unsigned lookup_by_node(unsigned gid) const;

  public:
    using SPARSE_TABLE = KTL_SPARSE_VECTOR<unsigned int, 8u>;
    using LOOKUP_BY_NODE = UDM_ROUTING::LOOKUP_BY_NODE_FACTORY<unsigned>::HEAP_STORAGE;

    DSPF_LINKER_TABLE() { m_sparse_table.m_defaultvalue = DSPF_PHYSICAL_ID::INVALID_VALUE; }
    DSPF_LINKER_TABLE(const DSPF_LINKER_TABLE&) = delete;
    DSPF_LINKER_TABLE& operator=(const DSPF_LINKER_TABLE&) = delete;

    bool has_sparse_form() const { return m_sparse_table.size() != 0; }
    bool has_node_form() const { return !m_lookup_by_node.m_values.empty(); }
    // Neither form: the gids' physical ids come from elsewhere.
    bool is_empty() const { return !has_sparse_form() && !has_node_form(); }

    // The physical id of `gid` (may be DSPF_EMPTY_BUT_EXPECTED), or
    // INVALID_VALUE; a table with neither form is the internal error
    // "!m_lookup_by_node.empty()".
    unsigned lookup(unsigned gid) const {
        if (gid == DSPF_PHYSICAL_ID::INVALID_VALUE || gid < m_min_gid || gid > m_max_gid) return INVALID_VALUE;
        if (has_sparse_form()) [[likely]]
            return m_sparse_table.get(gid - m_min_gid);
        return lookup_by_node(gid);
    }

    // Builds the node form from the sparse form with the current device's
    // routing template graph, then frees the sparse form.
    void convert_dspf_linker_table_to_udm_trg();
    // Empties the table in place: bounds 0, m_max_physid invalid, no pages,
    // no node values or nodes (m_has_expected_gid_data stays).
    void clear_gid_lookup();

    // The routing template graph of the device current at the first call of
    // the process (never refreshed).
    static const UDM_ROUTING::GRAPH* graph();

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_LINKER_TABLE> s_thunk;
    static constexpr unsigned INVALID_VALUE = DSPF_PHYSICAL_ID::INVALID_VALUE;

    unsigned m_min_gid = 0;
    unsigned m_max_gid = 0;
    DSPF_PHYSICAL_ID m_max_physid;
    SPARSE_TABLE m_sparse_table;
    LOOKUP_BY_NODE m_lookup_by_node;
    bool m_has_expected_gid_data = false;
    // The archive the table was read from (not stored; empty for a table
    // built in this process): a node form that does not fit the device is
    // that archive's read error.
    std::string m_file_name;
};
