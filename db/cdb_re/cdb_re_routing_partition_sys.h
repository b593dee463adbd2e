// The working state of the routing store's partition extraction, and the
// helper the routing-register and partition-merge units share. Internal to
// the store's units (and their white-box tests); the operations themselves
// are CDB_RE_ROUTING::extract_partition and ::merge_partition
// (db/cdb_re/cdb_re_routing_sys.h).
#pragma once

#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "ktl/ktl_dense_hash.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite_sys.h"
#include "ktl/ktl_small_vector.h"

class DYGR_DIE_INFO;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;

// ---- partition extraction path copying: cdb_re_routing_partition_copy.cpp (Q4)
// The working state of one partition extraction: it reads the design's
// store (the source) through the skip view and builds the partition's
// store (the result) with the store's insert operations. Each result tree
// keeps a map from the gid of every routing element copied into it to the
// copy's node id, so that a later path stops at the first element already
// copied. All maps keep the first entry of a key.
class CDB_RE_ROUTING_PARTITION_COPY {
  public:
    using gid_map_type = KTL::DENSE_HASH<unsigned int, int>;

    CDB_RE_ROUTING_PARTITION_COPY(const CDB_RE_ROUTING& source, CDB_RE_ROUTING& result, CDB_ATOM_NETLIST* netlist,
                                  const KTL_HASH_SET_LITE<unsigned int>* owned_cross_partition_wires,
                                  const KTL_HASH_SET_LITE<int>* excluded_stub_gids, const DYGR_ROUTE_INFO* route_info,
                                  const DYGR_PLACE_INFO* place_info);

    // Whether L is a routing-register location (callers test 0xFFFFFFFF first).
    bool is_hipi_location(unsigned int location) const;
    // Whether netlist a is b or lies below it.
    static bool is_within(const CDB_ATOM_NETLIST* a, const CDB_ATOM_NETLIST* b);
    // The driver behind routing registers whose output has no node, or null.
    const CDB_ATOM_OTERM* resolve_driver(const CDB_ATOM_OTERM* oterm) const;
    // The sinks beyond routing registers whose input has no node.
    std::vector<CDB_ATOM_ITERM*> expand_sink(CDB_ATOM_ITERM* iterm) const;
    int find_result_tree(const CDB_ATOM_OTERM* oterm, int node) const;
    int create_result_tree(const CDB_ATOM_OTERM* oterm, int root);
    void append_path(int branch_id, const std::vector<int>& path, gid_map_type& gid_map, const CDB_ATOM_ITERM* iterm,
                     int node);
    void copy_path(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm, int node);
    void copy_owned_path(const CDB_ATOM_OTERM* oterm, const CDB_ATOM_ITERM* iterm, int node);
    void copy_cross_partition_path(const CDB_ATOM_OTERM* driver, const CDB_ATOM_ITERM* iterm, int node);
    void copy_tree_leaves(const CDB_ATOM_OTERM* oterm, int root, bool use_copied_leaf_ids);

    bool debug_enabled() const noexcept { return m_debug; }
    KTL_HASH_SET_LITE<int>& copied_leaf_ids() noexcept { return m_copied_leaf_ids; }

  private:
    int design_root(int node) const;
    gid_map_type* gid_map_of(int result_root);

    const CDB_RE_ROUTING& m_source;
    CDB_RE_ROUTING& m_result;
    [[maybe_unused]] CDB_ATOM_NETLIST* m_netlist;
    const KTL_HASH_SET_LITE<unsigned int>* m_owned_cross_partition_wires;
    const KTL_HASH_SET_LITE<int>* m_excluded_stub_gids;
    const DYGR_ROUTE_INFO* m_route_info;
    const DYGR_PLACE_INFO* m_place_info;
    bool m_debug;
    KTL::DENSE_HASH<const CDB_ATOM_OTERM*, int> m_src_oterm_map;
    KTL::DENSE_HASH<int, int> m_root_id_map;
    KTL_HASH_LITE<int, gid_map_type> m_tree_gid_maps;
    KTL_HASH_SET_LITE<int> m_copied_leaf_ids;
};
// ---- end partition extraction path copying

// ---- partition merge (T5): shared by the routing-register and merge units
// The other nodes at which a routing register placed on the routing of its
// own output is cut in (see cdb_re_routing_erase.cpp); library-internal.
__attribute__((visibility("hidden"))) KTL_SMALL_VECTOR<int> get_other_6lut_leim_hipi_re_ids(
    const CDB_ATOM_NODE* atom, const CDB_RE_ROUTING& routing, const DYGR_DIE_INFO* die_info);
// ---- end partition merge
