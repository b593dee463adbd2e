// CDB_RE_NETWORK_FILTER: cuts a selection of connections out of a design's
// routing.
//
// Model
// =====
// The caller holds the routing twice: as the three component networks
// (KGL::FOREST<int, int> of route-graph ids, db/cdb_re/cdb_re_network.h)
// and as a stitched network built over them (db/cdb_re/cdb_re_network_sys.h),
// in which a tree runs from a driver (an atom output port, or a routing
// element when the route has no driver) through routing elements to its
// sinks (atom input ports, or routing elements where a branch ends without a
// sink). One filtering call
//   1. extracts every root-to-leaf route of the stitched network that the
//      selection accepts into a separate stitched forest,
//   2. removes the accepted leaves from the caller's stitched network with
//      every branch that led only to them, so the caller keeps the rest, and
//   3. returns, for each component network, the partial forest that carries
//      the routing elements of the extracted routes
//      (extract_component_networks).
// The selection is a set of sink input terminals (filter_by_connection) or a
// set of atom ids (filter_by_atom); both run one procedure with another leaf
// test. The filter owns nothing: the component networks, the netlist (only
// used to label debug dumps), the route information and the kept root gids
// stay the caller's, and the component networks are only read.
//
// Routes: for a leaf L and its root R a route is port-to-port when both are
// atom ports, half dangling when exactly one is a routing element, fully
// dangling when both are. A leaf's root is found in constant time through
// the leaf-to-root mapping, built once per call.
//
// Usage
// =====
//     CDB_RE_NETWORK_FILTER filter(crf, blc, fcd, &netlist, route_info, nullptr);
//     KGL::FOREST<int, int> part_crf, part_blc, part_fcd;            // empty
//     filter.filter_by_atom(stitched, atom_ids, part_crf, part_blc, part_fcd,
//                           /*excluded_sink_gids=*/nullptr, /*skip_dangling=*/true,
//                           /*log_base=*/"", /*compress_logs=*/false);
//
// With a log base and the setting khd_debug on, the call dumps the stitched
// network before, the extracted routes and the remaining network to
// "<log_base>.filter.stitched-{before,extracted,remaining}" (".gz" appended
// and gzip-compressed with compress_logs). Every call posts the debug line
// "RE Network split: <nets> nets => <nets> nets (log files: <log_base>)": the
// trees of the component networks, then the trees of the three results.
//
// Errors (internal, module "CDB_RE"): a missing component network ("re"), a
// leaf without root in the mapping ("root"), a result forest that is not
// empty ("to_forest.empty()"), and a fully dangling route met by
// filter_by_atom without skip_dangling ("Dangling route found with root ...").
// Threads: none of its own; one call runs in the caller's thread.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "kgl/kgl_fwd.h"
#include "ktl/ktl_dense_hash_set.h"
#include "ktl/ktl_hash_set_lite.h"

class DYGR_ROUTE_INFO;

// For each record of a stitched network: the value of its tree's root for a
// leaf or a root, null for inner nodes and free records. Points into the
// forest's records: valid while no record is added.
using CDB_RE_LEAF_TO_ROOT_MAPPING = std::vector<const CDB_RE_STITCHED_NETWORK_NODE*>;

using CDB_RE_STITCHED_NODE_SET =
    KTL_HASH_SET_LITE<CDB_RE_STITCHED_NETWORK_NODE, KTL_OPS_USING_STD_HASH<CDB_RE_STITCHED_NETWORK_NODE>>;

// Accepts a component-network leaf whose value (as a gid when m_as_gid) is in the set.
struct CDB_RE_NETWORK_SUBGRAPH_GID_PREDICATE {
    const KTL_HASH_SET_LITE<unsigned int>* m_gids;
    bool m_as_gid;
    bool operator()(int id, int value) const;
};

// The leaf test of filter_by_connection: port-to-port routes whose sink is
// selected, and half-dangling routes when m_accept_half_dangling.
struct CDB_RE_STITCHED_NETWORK_ITERM_PREDICATE {
    const CDB_RE_LEAF_TO_ROOT_MAPPING& m_leaf_to_root;
    CDB_RE_STITCHED_NODE_SET m_sinks;
    bool m_accept_half_dangling;
    bool operator()(int leaf, const CDB_RE_STITCHED_NETWORK_NODE& value) const;
};

// The leaf test of filter_by_atom (see the filter).
struct CDB_RE_STITCHED_NETWORK_ATOM_PREDICATE {
    const KTL::DENSE_HASH_SET<int>* m_atom_ids;
    const CDB_RE_LEAF_TO_ROOT_MAPPING* m_leaf_to_root;
    bool m_skip_dangling;
    const std::set<std::uint32_t>* m_excluded_sink_gids;
    const DYGR_ROUTE_INFO* m_route_info;
    bool operator()(int leaf, const CDB_RE_STITCHED_NETWORK_NODE& value) const;
};

class CDB_RE_NETWORK_FILTER {
  public:
    using NETWORK = KGL::FOREST<int, int>;

    // The three component networks (their results come back in this order),
    // the netlist (labels; may be null), the route information (may be null:
    // component-network values are then compared unchanged) and the root gids
    // that are never extracted (may be null).
    CDB_RE_NETWORK_FILTER(const NETWORK* network_0, const NETWORK* network_1, const NETWORK* network_2,
                          const CDB_ATOM_NETLIST* atom_netlist, const DYGR_ROUTE_INFO* route_info,
                          const KTL_HASH_SET_LITE<unsigned int>* kept_root_gids);

    // Extracts the port-to-port routes that end at one of `sink_iterms`, and
    // without `skip_dangling` every half-dangling route; result_0..2 must be empty.
    void filter_by_connection(CDB_RE_STITCHED_NETWORK* stitched,
                              const KTL::DENSE_HASH_SET<const CDB_ATOM_ITERM*>& sink_iterms, NETWORK& result_0,
                              NETWORK& result_1, NETWORK& result_2, bool skip_dangling, const std::string& log_base,
                              bool compress_logs) const;
    // Extracts the routes between selected atoms; without `skip_dangling`
    // also the half-dangling routes of selected atoms (a routing-element sink
    // listed in `excluded_sink_gids`, which may be null, excepted).
    void filter_by_atom(CDB_RE_STITCHED_NETWORK* stitched, const KTL::DENSE_HASH_SET<int>& atom_ids, NETWORK& result_0,
                        NETWORK& result_1, NETWORK& result_2, const std::set<std::uint32_t>* excluded_sink_gids,
                        bool skip_dangling, const std::string& log_base, bool compress_logs) const;

    void create_leaf_to_root_mapping(const CDB_RE_STITCHED_NETWORK* stitched,
                                     CDB_RE_LEAF_TO_ROOT_MAPPING& mapping) const;
    // The routing-element gids of `extracted`, less kept roots.
    void determine_gids_to_extract(const CDB_RE_STITCHED_NETWORK& extracted,
                                   KTL_HASH_SET_LITE<unsigned int>& gids) const;
    // For each component network, the partial forest of its leaves whose
    // value is in `gids` (as a gid when there is route information), with
    // their ancestors; each result must be empty.
    void extract_component_networks(const KTL_HASH_SET_LITE<unsigned int>& gids, NETWORK& result_0, NETWORK& result_1,
                                    NETWORK& result_2) const;

  private:
    template <typename PREDICATE>
    void filter(CDB_RE_STITCHED_NETWORK* stitched, const PREDICATE& predicate, NETWORK& result_0, NETWORK& result_1,
                NETWORK& result_2, const std::string& log_base, bool compress_logs, bool dumps, int nets_before) const;
    // Whether to dump: a log base and the setting khd_debug (read only then).
    bool dumps_wanted(const std::string& log_base) const;
    // The trees of the three component networks; a missing one is "re".
    int count_component_trees() const;

    const NETWORK* m_component_networks[3];
    const CDB_ATOM_NETLIST* m_atom_netlist;
    const DYGR_ROUTE_INFO* m_route_info;
    const KTL_HASH_SET_LITE<unsigned int>* m_kept_root_gids;
};
