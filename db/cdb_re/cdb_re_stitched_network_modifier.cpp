// The stitched network modifier: removals in the stitched network and their
// commit to the component networks (see cdb_re_stitched_network_modifier.h).
#include "db/cdb_re/cdb_re_stitched_network_modifier.h"

#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_stitched_network.h"
#include "db/cdb_re/cdb_re_stitched_network_lookup.h"
#include "kgl/kgl_forest.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/mem/mem_initializer.h"

// Turns removals of terminals into two results: nodes vanish from the stitched network
// immediately, while their gids collect in one set that a later commit applies to the component
// networks. Terminal calls go through the lookup to a node id and are dropped when that node is
// gone. Input terminals and dangling leaves share one upward walk, whereas output terminals are
// handled from the top down. Gids must be recorded before their nodes are erased, because the gid
// is read from the stitched node.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_stitched_network_modifier"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// Extra debug lines; shared by every modifier of the process and set by
// each construction.
bool s_verbose = false;

// Compares the ends of the child list instead of counting it. The INVALID_ID test keeps a
// childless node from passing as one with a single child.
bool has_one_child(const CDB_RE_STITCHED_NETWORK& network, int id) {
    const int first = network.get_first_child(id);
    return first != KGL::INVALID_ID && first == network.get_last_child(id);
}

}  // namespace

CDB_RE_STITCHED_NETWORK_MODIFIER::CDB_RE_STITCHED_NETWORK_MODIFIER(CDB_ATOM_NETLIST* netlist, NETWORK* network_0,
                                                                   NETWORK* network_1, NETWORK* network_2,
                                                                   const DYGR_ROUTE_INFO* route_info,
                                                                   U2B2_PORT_MAP_INTERFACE* port_map)
    : m_route_info(route_info), m_component_networks{network_0, network_1, network_2} {
    m_stitched_network.reset(
        cdb_re_create_stitched_network_with_hipi({network_0, network_1, network_2}, netlist, port_map));
    // A creation that hands back nothing leaves nothing to modify.
    if (m_stitched_network == nullptr) m_stitched_network = std::make_unique<CDB_RE_STITCHED_NETWORK>();
    // The lookup receives the raw network pointer, so it is built only after the fallback above
    // has settled which network is used.
    m_lookup = std::make_unique<CDB_RE_STITCHED_NETWORK_LOOKUP>(netlist, m_stitched_network.get());
    s_verbose = cfg_is_on("cdb_re_stitched_network_modifier_debug_verbose", false);
}

// Defined here because the lookup type is only forward declared in the header, and unique_ptr
// needs the complete type to delete it.
CDB_RE_STITCHED_NETWORK_MODIFIER::~CDB_RE_STITCHED_NETWORK_MODIFIER() = default;

// Lookup ids can outlive their nodes, since earlier removals free them. The range test comes first
// so that is_free sees only ids within the network's range.
bool CDB_RE_STITCHED_NETWORK_MODIFIER::is_present(int id) const {
    return id >= 0 && id < m_stitched_network->num_node_ids() && !m_stitched_network->is_free(id);
}

void CDB_RE_STITCHED_NETWORK_MODIFIER::remove_connectivity_for_leaf(int re_id, const KEEP_GID_FN& keep_gid) {
    CDB_RE_STITCHED_NETWORK& network = *m_stitched_network;
    // An id that names no node is no leaf of the network either.
    CDB_RE_CHECK(is_present(re_id) && network.is_leaf(re_id), "m_stitched_network->is_leaf(re_id)");
    // From here on, cur heads a chain in which every node down to re_id has a single child, so
    // erasing cur takes nothing but that chain.
    int cur = re_id;
    while (true) {
        const CDB_RE_STITCHED_NETWORK_NODE& node = network.get_node(cur);
        if (node.is_routing_element()) {
            const unsigned int gid = node.m_id;
            // The test runs before recording, so a kept gid never enters the removed set through
            // this walk.
            if (keep_gid && keep_gid(gid)) break;
            m_removed_gids.insert(gid);
            if (s_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "iterm side: removing %u", gid);
        }
        const int parent = network.get_parent(cur);
        if (parent == KGL::INVALID_ID) break;
        if (has_one_child(network, parent)) {
            cur = parent;
            continue;
        }
        // Only an explicitly empty function ends here; the default argument is a set function and
        // goes on to prune.
        if (!keep_gid) break;
        // Prune the routing-element stubs beside the chain, then climb on
        // when the chain is all that is left.
        std::vector<int> stubs;
        // Stubs are gathered first because erasing while iterating would change the child list
        // being walked. Example: 24 has children 25 (the chain) and 27 (childless). 27 is erased,
        // 25 is then the only child, and the climb reaches 24.
        for (const int child : network.child_ids(parent)) {
            if (child != cur && network.get_node(child).is_routing_element() && network.is_leaf(child)) {
                stubs.push_back(child);
            }
        }
        for (const int stub : stubs) network.erase(stub);
        if (!has_one_child(network, parent)) break;
        cur = parent;
    }
    // One erase at the top removes the whole chain. It waits until now because the climb still
    // needs the parent links.
    network.erase(cur);
}

void CDB_RE_STITCHED_NETWORK_MODIFIER::remove_connectivity_for_iterm(const CDB_ATOM_ITERM* iterm,
                                                                     const KEEP_GID_FN& keep_gid) {
    const int id = m_lookup->get_node_id(iterm);
    if (!is_present(id)) return;
    remove_connectivity_for_leaf(id, keep_gid);
}

void CDB_RE_STITCHED_NETWORK_MODIFIER::remove_connectivity_for_oterm(const CDB_ATOM_OTERM* oterm,
                                                                     const std::vector<CDB_ATOM_ITERM*>* keep) {
    CDB_RE_STITCHED_NETWORK& network = *m_stitched_network;
    const int o = m_lookup->get_node_id(oterm);
    if (!is_present(o)) return;

    std::unordered_set<unsigned int> kept;
    if (keep != nullptr) {
        for (const CDB_ATOM_ITERM* iterm : *keep) {
            const int id = m_lookup->get_node_id(iterm);
            if (!is_present(id)) continue;
            // Climbs to the root, so every routing element above a kept sink is in the set and
            // pruning cannot cut a route higher up.
            for (int x = id; x != KGL::INVALID_ID; x = network.get_parent(x)) {
                const CDB_RE_STITCHED_NETWORK_NODE& node = network.get_node(x);
                if (node.is_routing_element()) kept.insert(node.m_id);
            }
        }
    }
    for (const int id : network.pre_order_ids(o)) {
        const CDB_RE_STITCHED_NETWORK_NODE& node = network.get_node(id);
        if (node.is_routing_element() && kept.count(node.m_id) == 0) m_removed_gids.insert(node.m_id);
    }
    // Nothing to keep: the subtree goes together with the terminal's own node, so a later call for
    // this terminal returns early.
    if (kept.empty()) {
        network.erase(o);
        return;
    }
    remove_connectivity_for_oterm_deletion_helper(o, kept);
}

// Example: 24 leads to 25 and 26, and only the sink under 26 is kept, so kept is {24, 26}. 24 is
// descended into, 25 is erased with its subtree, and 26 stays.
void CDB_RE_STITCHED_NETWORK_MODIFIER::remove_connectivity_for_oterm_deletion_helper(
    int re_id, std::unordered_set<unsigned int>& kept) {
    CDB_RE_STITCHED_NETWORK& network = *m_stitched_network;
    // Depth first with an explicit stack: routing trees may be deep.
    std::vector<int> pending{re_id};
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        for (int child = network.get_first_child(id); child != KGL::INVALID_ID;) {
            // Read before the erase, which would free the child and its sibling link.
            const int next = network.get_next_sibling(child);
            const CDB_RE_STITCHED_NETWORK_NODE& node = network.get_node(child);
            if (!node.is_routing_element() || kept.count(node.m_id) != 0) {
                pending.push_back(child);
            } else {
                network.erase(child);
            }
            child = next;
        }
    }
}

void CDB_RE_STITCHED_NETWORK_MODIFIER::remove_connectivity_for_atom(const CDB_ATOM_NODE* atom) {
    // Outputs go first. If one drives an input of the same atom, that input's node disappears with
    // the tree and the input call then does nothing.
    for (const CDB_ATOM_OTERM* oterm : atom->oterms()) remove_connectivity_for_oterm(oterm, nullptr);
    for (const CDB_ATOM_ITERM* iterm : atom->iterms()) remove_connectivity_for_iterm(iterm);
}

void CDB_RE_STITCHED_NETWORK_MODIFIER::remove_dangling_routing() {
    CDB_RE_STITCHED_NETWORK& network = *m_stitched_network;
    for (int root = network.get_first_root(); root != KGL::INVALID_ID;) {
        // Taken early because the removals may climb up to this root and erase it.
        const int next = network.get_next_sibling(root);
        if (network.get_node(root).is_routing_element()) {
            // The removals below change the tree: take its leaves first. The
            // modifier never adds nodes, so a freed id stays free.
            std::vector<int> leaves;
            for (auto it = network.leaf_ids_begin(root); it != network.leaf_ids_end(); ++it) leaves.push_back(*it);
            for (const int leaf : leaves) {
                // An earlier leaf's walk may have pruned this one as a stub. Leaves that are not
                // routing elements are passed over, so routing that reaches a terminal stays.
                if (is_present(leaf) && network.get_node(leaf).is_routing_element()) {
                    remove_connectivity_for_leaf(leaf);
                }
            }
        }
        root = next;
    }
}

void CDB_RE_STITCHED_NETWORK_MODIFIER::commit_to_network(NETWORK* network) {
    CDB_RE_CHECK(network != nullptr, "network");
    std::vector<int> doomed;
    for (const int id : network->node_ids()) {
        // Component nodes hold route-graph ids, which must be converted before they can be
        // compared with the recorded gids.
        const unsigned int gid = dygr_make_gid_from_router_id(network->get_node(id));
        if (m_removed_gids.count(gid) == 0) continue;
        doomed.push_back(id);
        if (s_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "cdb_re_modifier is erasing %u", gid);
    }
    unsigned int erased = 0;
    for (const int id : doomed) {
        // Gone already with the subtree of an earlier one?
        if (network->is_free(id)) continue;
        network->erase(id);
        // Counts erase calls, not nodes. If 24 and its child 25 are both listed and 24 comes
        // first, 25 is already free and the message reports 1 (2).
        ++erased;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Removed %u nodes from RE network (%u)", erased,
                    static_cast<unsigned int>(doomed.size()));
}

void CDB_RE_STITCHED_NETWORK_MODIFIER::commit() {
    static const char* const bin = "CDB_RE_STITCHED_NETWORK_MODIFIER::commit";
    GEN_PROFILE_BINS::open_with_tag("CDB_RE", bin, 2147483647, nullptr);
    // With nothing recorded the networks are not scanned at all, but the profile bin is still
    // opened and closed as a pair.
    if (!m_removed_gids.empty()) {
        for (NETWORK* network : m_component_networks) commit_to_network(network);
    }
    GEN_PROFILE_BINS::close(bin);
}
