// Forgetting the routing hops of atom terminals that go away.
#include "tsm/tdb/tdb_netlist_atom_deletor.h"

#include "db/cdb_atom/cdb_atom_netlist_sys.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "tsm/tdb/tdb_netlist.h"

#include <unordered_set>

// Takes a terminal's hops out of the netlist's hop store, resets the slews the corners hold for an
// input terminal, and then notifies the store's callbacks. Two methods work on a single terminal;
// the other two walk the node list of an atom's cell and feed them. Both walks depend on the order
// of that list: nodes before the first output are treated as inputs, then come the outputs, then
// the buried nodes. Terminals are taken from the node records, so a terminal the atom has already
// dropped can still be reached.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_netlist_atom_deletor"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

void check_stores(const TDB_NETLIST* netlist) {
    if (netlist->m_re_hop_mgr == nullptr) TDB_FAIL("re_hop_mgr");
    if (netlist->m_corner_mgr == nullptr) TDB_FAIL("corner_mgr");
}

// Gives null for a node without the input-pin flag or without an info record. Callers may pass
// that on, because delete_tdb_routing_for_iterm returns early on null.
CDB_ATOM_ITERM* iterm_of(const TDB_NODE* node) {
    return node->test_flags(TDB_IPIN_FLAG) && node->get_info() != nullptr ? node->get_info()->get_iterm() : nullptr;
}

// The nodes whose output terminal has a hop tree: the output block, and the
// buried nodes that keep their terminal (a register whose terminal is
// observable stays buried with it when its output node is split off).
template <class VISIT>
void for_each_oterm_node(TDB_NETLIST* netlist, const TDB_NETLIST_CELL& cell, VISIT visit) {
    const std::vector<int>& nodes = cell.get_nodes();
    for (std::size_t i = static_cast<std::size_t>(cell.get_first_output()); i < nodes.size(); ++i) {
        TDB_NODE* node = netlist->get_node(nodes[i]);
        TDB_CHECK(node, "node");
        // With six nodes, first output 3 and first buried 4, index 3 is visited even if its
        // terminal is null, while 4 and 5 are visited only if they have one. The visitor must
        // therefore accept null.
        const bool buried = i >= static_cast<std::size_t>(cell.get_first_buried());
        CDB_ATOM_OTERM* oterm = node->get_info() != nullptr ? node->get_info()->get_oterm() : nullptr;
        if (buried && oterm == nullptr) continue;
        visit(oterm);
    }
}

}  // namespace

void TDB_NETLIST_ATOM_DELETOR::delete_tdb_routing_for_iterm(CDB_ATOM_ITERM* iterm) {
    check_stores(m_netlist);
    if (iterm == nullptr) return;
    TDB_RE_HOP_MANAGER& hops = *m_netlist->m_re_hop_mgr;
    const int hop = hops.get_re_hop_for_iterm(iterm);
    if (hop != TDB_ILLEGAL_ID) {
        const bool has_parent = hops.m_re_hops.get_parent(hop) != TDB_RE_HOP_MANAGER::FOREST::invalid_id;
        // An input terminal's hop has to have a parent in the forest: a root gives the illegal id
        // and trips the check below. The id is read from the hop record, so this must come before
        // the hop is erased.
        const int re_iterm_id = has_parent ? hops.m_re_hops.get_node(hop).m_re_xterm_id : TDB_ILLEGAL_ID;
        TDB_CHECK(re_iterm_id != TDB_ILLEGAL_ID, "re_iterm_id != TDB_ILLEGAL_ID");
        const int id = re_iterm_id;
        TDB_CHECK(id >= 0, "id >= 0");
        for (const auto& pair : m_netlist->m_corner_mgr->get_corners()) {
            std::vector<TDB_SLEW>& slews = pair.second->m_re_hop_delays.m_re_iterm_slews;
            // The entry is reset in place, so other ids keep their index. A corner with a shorter
            // vector is left as it is: id 7 with five slews changes nothing.
            if (static_cast<std::size_t>(id) < slews.size()) slews[static_cast<std::size_t>(id)] = TDB_SLEW();
        }
    }
    hops.erase_iterm_re_hop(iterm);
    // Reached even when no hop was found, so the callbacks hear of every non-null terminal passed
    // in.
    hops.m_callbacks.deleted_iterm(iterm);
}

void TDB_NETLIST_ATOM_DELETOR::delete_tdb_routing_for_oterm(CDB_ATOM_OTERM* oterm) {
    check_stores(m_netlist);
    if (oterm == nullptr) return;
    m_netlist->delete_re_tree(oterm);
    m_netlist->m_re_hop_mgr->m_callbacks.deleted_oterm(oterm);
}

void TDB_NETLIST_ATOM_DELETOR::delete_tdb_routing_for_atom(unsigned int atom_id) {
    const TDB_NETLIST_CELL* cell = m_netlist->get_cell_from_atom_id(static_cast<int>(atom_id));
    if (cell == nullptr) return;
    const std::vector<int>& nodes = cell->get_nodes();
    for (int i = 0; i < cell->get_first_output(); ++i) {
        const TDB_NODE* node = m_netlist->get_node(nodes[static_cast<std::size_t>(i)]);
        TDB_CHECK(node, "node");
        delete_tdb_routing_for_iterm(iterm_of(node));
    }
    for_each_oterm_node(m_netlist, *cell, [&](CDB_ATOM_OTERM* oterm) { delete_tdb_routing_for_oterm(oterm); });
}

void TDB_NETLIST_ATOM_DELETOR::delete_tdb_routing_for_missing_xterms(CDB_ATOM_NODE* atom) {
    const TDB_NETLIST_CELL* cell = m_netlist->get_cell_from_atom_id(static_cast<int>(atom->get_id()));
    if (cell == nullptr) return;
    std::unordered_set<const CDB_ATOM_ITERM*> iterms;
    std::unordered_set<const CDB_ATOM_OTERM*> oterms;
    for (const CDB_ATOM_ITERM* iterm : atom->citerms()) iterms.insert(iterm);
    for (const CDB_ATOM_OTERM* oterm : atom->coterms()) oterms.insert(oterm);
    const std::vector<int>& nodes = cell->get_nodes();
    for (int i = 0; i < cell->get_first_output(); ++i) {
        const TDB_NODE* node = m_netlist->get_node(nodes[static_cast<std::size_t>(i)]);
        TDB_CHECK(node, "node");
        CDB_ATOM_ITERM* iterm = iterm_of(node);
        // A node without a terminal gives null, which is not in the set, so it goes to the delete
        // call and is ignored there.
        if (!iterms.contains(iterm)) delete_tdb_routing_for_iterm(iterm);
    }
    for_each_oterm_node(m_netlist, *cell, [&](CDB_ATOM_OTERM* oterm) {
        if (!oterms.contains(oterm)) delete_tdb_routing_for_oterm(oterm);
    });
}
