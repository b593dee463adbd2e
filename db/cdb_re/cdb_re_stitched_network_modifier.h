// CDB_RE_STITCHED_NETWORK_MODIFIER: keeps a design's routing networks in
// step with edits of the atom netlist, by removal only.
//
// Model
// =====
// Given the three component networks of the routing (KGL::FOREST<int, int>
// of route-graph ids, db/cdb_re/cdb_re_network.h), the modifier builds the
// stitched network over them (cdb_re_create_stitched_network_with_hipi) and
// a lookup from atom terminals to stitched nodes. Each removal cuts routing
// out of the stitched network at once and records the gids of the routing
// elements that must disappear; commit() then erases those elements, with
// everything below them, from the component networks. The stitched network
// is not rebuilt from the committed networks, and the record of removed gids
// is never cleared, so further removals and commits may follow.
//
// Removing the connectivity of a sink leaf climbs the single-child chain
// above it up to the nearest branching point (or the whole tree when there is
// none) and records the routing elements on the way; with a keep test the
// walk first prunes routing-element stubs beside the chain (their gids are
// not recorded, they only leave the stitched network) and stops at a gid the
// test keeps (that element stays in the component networks):
//
//     O ── 24 ── 25 ── I(b)          remove I(b): records 25; 24 keeps 26
//            └── 26 ── I(c)
//
// Usage
// =====
//     CDB_RE_STITCHED_NETWORK_MODIFIER modifier(&netlist, crf, blc, fcd, route_info, port_map);
//     modifier.remove_connectivity_for_iterm(iterm);          // one sink
//     modifier.remove_connectivity_for_oterm(oterm, &keep);    // a driver, keeping the routes to `keep`
//     modifier.remove_connectivity_for_atom(atom);             // every terminal of an atom
//     modifier.remove_dangling_routing();                      // routing without a driver
//     modifier.commit();                                       // crf, blc, fcd lose the recorded gids
//
// With the setting cdb_re_stitched_network_modifier_debug_verbose on (read
// by every construction, process-wide) the removals and commits post a debug
// line per recorded and per erased gid. Terminals without a stitched node,
// or whose node is gone, are ignored. A leaf removal on a node with children
// is the internal error "m_stitched_network->is_leaf(re_id)" (module "CDB_RE").
// Threads: a modifier and its networks are used by one thread at a time.
#pragma once

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "kgl/kgl_fwd.h"

class CDB_RE_STITCHED_NETWORK_LOOKUP;
class DYGR_ROUTE_INFO;
class U2B2_PORT_MAP_INTERFACE;

class CDB_RE_STITCHED_NETWORK_MODIFIER {
  public:
    using NETWORK = KGL::FOREST<int, int>;
    // A test on a gid: true keeps the routing element.
    using KEEP_GID_FN = std::function<bool(unsigned int)>;

    // The default test: keeps nothing (and, being set, prunes stubs).
    static bool keep_no_gid(unsigned int) { return false; }

    // Builds the stitched network of the three networks (in this order) and
    // the lookup; the networks, the netlist, the route information and the
    // port map stay the caller's.
    CDB_RE_STITCHED_NETWORK_MODIFIER(CDB_ATOM_NETLIST* netlist, NETWORK* network_0, NETWORK* network_1,
                                     NETWORK* network_2, const DYGR_ROUTE_INFO* route_info,
                                     U2B2_PORT_MAP_INTERFACE* port_map);
    ~CDB_RE_STITCHED_NETWORK_MODIFIER();
    CDB_RE_STITCHED_NETWORK_MODIFIER(const CDB_RE_STITCHED_NETWORK_MODIFIER&) = delete;
    CDB_RE_STITCHED_NETWORK_MODIFIER& operator=(const CDB_RE_STITCHED_NETWORK_MODIFIER&) = delete;

    // Removes the chain above the leaf `re_id` (a stitched node id); an empty
    // `keep_gid` neither prunes stubs nor keeps any gid.
    void remove_connectivity_for_leaf(int re_id, const KEEP_GID_FN& keep_gid = keep_no_gid);
    // The same for the stitched node of an input terminal.
    void remove_connectivity_for_iterm(const CDB_ATOM_ITERM* iterm, const KEEP_GID_FN& keep_gid = keep_no_gid);
    // Records the routing below an output terminal's node, except the routes
    // to the input terminals of `keep`, and cuts it out of the stitched network.
    void remove_connectivity_for_oterm(const CDB_ATOM_OTERM* oterm, const std::vector<CDB_ATOM_ITERM*>* keep = nullptr);
    // The pruning step of remove_connectivity_for_oterm: below `re_id`, erases
    // every routing-element child whose gid is not in `kept`, and descends
    // into the others.
    void remove_connectivity_for_oterm_deletion_helper(int re_id, std::unordered_set<unsigned int>& kept);
    // Every output terminal (no keep list), then every input terminal.
    void remove_connectivity_for_atom(const CDB_ATOM_NODE* atom);
    // Removes, leaf by leaf, the routing-element leaves of trees whose root is
    // a routing element.
    void remove_dangling_routing();

    // Erases the recorded gids, with their subtrees, from one network.
    void commit_to_network(NETWORK* network);
    // commit_to_network on the three networks, when anything is recorded.
    void commit();

    // The stitched network as the removals left it, and the recorded gids.
    const CDB_RE_STITCHED_NETWORK& get_stitched_network() const { return *m_stitched_network; }
    const std::unordered_set<unsigned int>& get_removed_gids() const { return m_removed_gids; }

  private:
    bool is_present(int id) const;

    std::unique_ptr<CDB_RE_STITCHED_NETWORK> m_stitched_network;
    std::unique_ptr<CDB_RE_STITCHED_NETWORK_LOOKUP> m_lookup;
    const DYGR_ROUTE_INFO* m_route_info;
    NETWORK* m_component_networks[3];
    std::unordered_set<unsigned int> m_removed_gids;
};
