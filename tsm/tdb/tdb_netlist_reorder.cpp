// Renumbering the nodes and edges of a timing netlist by cell, sorting the
// edge chains by node id, and removing loop-breaking bypass edges.
//
// A renumbering moves whole records (node information travels as a
// pointer) and carries every id-indexed store along: edge chains, cell node
// lists, the corners, the annotation stores, the routing-element maps and,
// during a suppression, the edge ids the notifier holds back.
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/cfg/cfg.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_permutation.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#define TDB_SOURCE_UNIT "tsm/tdb/tdb_netlist_reorder"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

const bool s_always_use_partial_permutation = cfg_is_on("tdb_always_use_partial_permutation", false);

// Points the edges of a node's chains at its new id (while the edges still
// have their old ids), then renumbers the node's chain heads.
template <class PERM>
void repoint_node(TDB_NETLIST& netlist, TDB_NODE& node, int new_id, const PERM& edges) {
    for (TDB_EDGE_ITER it(&netlist, node.m_fanin_edges.m_first_edge, TDB_EDGE_FANIN_ANY, true); !it.at_end(); ++it)
        (*it)->m_dst_node = new_id;
    for (TDB_EDGE_ITER it(&netlist, node.m_fanout_edges.m_first_edge, TDB_EDGE_FANIN_ANY, false); !it.at_end(); ++it)
        (*it)->m_src_node = new_id;
    node.m_fanin_edges.m_first_edge = tdb_renumber(edges, node.m_fanin_edges.m_first_edge);
    node.m_fanout_edges.m_first_edge = tdb_renumber(edges, node.m_fanout_edges.m_first_edge);
}

// Renumbers a moved edge's chain links; a linked edge that does not move
// gets its opposite link pointed at the moved edge.
template <class PERM>
void relink_edge(TDB_NETLIST& netlist, TDB_EDGE& edge, const PERM& edges) {
    struct LINK {
        int TDB_EDGE::*link;
        int TDB_EDGE::*opposite;
    };
    static constexpr LINK s_links[] = {
        {&TDB_EDGE::m_fanout_next_edge, &TDB_EDGE::m_fanout_prev_edge},
        {&TDB_EDGE::m_fanout_prev_edge, &TDB_EDGE::m_fanout_next_edge},
        {&TDB_EDGE::m_fanin_next_edge, &TDB_EDGE::m_fanin_prev_edge},
        {&TDB_EDGE::m_fanin_prev_edge, &TDB_EDGE::m_fanin_next_edge},
    };
    for (const LINK& link : s_links) {
        const int linked = edge.*link.link;
        if (linked == TDB_ILLEGAL_ID) continue;
        if (tdb_id_moves(edges, linked)) {
            edge.*link.link = edges.get_new_id(linked);
        } else if (TDB_EDGE* other = netlist.get_edge(linked)) {
            other->*link.opposite = edge.m_id;
        }
    }
}

// Moves the records of the listed ids of a partial permutation: the i-th
// listed record goes to the i-th smallest listed id; free listed ids end up
// at the top of the set and are freed there. `moved` is called for every
// live record with its new id before it is placed.
template <class T, class MOVED>
void move_partial(TDB_CHUNKED_VECTOR<T>& store, const TDB_PARTIAL_PERMUTATION& perm, MOVED moved) {
    const std::vector<int>& listed = perm.get_listed_ids();
    const std::vector<int>& sorted = perm.get_sorted_ids();
    std::vector<T> held(listed.size());
    std::vector<char> live(listed.size(), 0);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const int old_id = listed[i];
        if (T* record = store.find(old_id)) {
            std::swap(held[i], *record);
            live[i] = 1;
        } else {
            // A free id of the set: taken for the moment, freed below.
            store.alloc_at(old_id);
            *store.get_pages().find(old_id) = T();
        }
    }
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const int new_id = sorted[i];
        T& slot = *store.get_pages().find(new_id);
        if (live[i]) {
            moved(held[i], new_id);
            std::swap(slot, held[i]);
            slot.set_debug_id(new_id);
        } else {
            slot.set_debug_id(new_id);
            store.free(new_id);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------- choosing the permutation
template <>
void TDB_NETLIST::reorder_by_cell_internal<TDB_FULL_PERMUTATION>(const std::vector<int>& atom_ids) {
    TDB_FULL_PERMUTATION nodes(m_nodes.size());
    for (int atom_id : atom_ids) {
        if (const TDB_NETLIST_CELL* cell = get_cell_from_atom_id(atom_id))
            for (int id : cell->get_nodes()) nodes.append(id);
    }
    nodes.finalize();
    reorder_internal(nodes, atom_ids);
}

template <>
void TDB_NETLIST::reorder_by_cell_internal<TDB_PARTIAL_PERMUTATION>(const std::vector<int>& atom_ids) {
    TDB_PARTIAL_PERMUTATION nodes;
    for (int atom_id : atom_ids) {
        if (const TDB_NETLIST_CELL* cell = get_cell_from_atom_id(atom_id))
            for (int id : cell->get_nodes()) nodes.append(id);
    }
    const int largest = nodes.get_largest_id();
    for (int id : m_nodes.get_free_list()) {
        if (id > largest) break;
        nodes.append(id);
    }
    nodes.finalize();
    reorder_internal(nodes, atom_ids);
}

void TDB_NETLIST::reorder_nodes_and_edges_by_cell(const std::vector<int>& atom_ids) {
    int count = 0;
    for (int atom_id : atom_ids) {
        if (const TDB_NETLIST_CELL* cell = get_cell_from_atom_id(atom_id))
            count += static_cast<int>(cell->get_nodes().size());
    }
    const int size = m_nodes.size();
    if (size < count) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Poorly formed TDB_NETLIST - cell node count (%d) exceeds total node count (%d)", count, size);
        TDB_FAIL(text);
    }
    if (count != size || s_always_use_partial_permutation) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Reordering using a partial permutation of %d / %d nodes", count, size);
        reorder_by_cell_internal<TDB_PARTIAL_PERMUTATION>(atom_ids);
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Reordering using a full permutation of %d nodes", count);
        reorder_by_cell_internal<TDB_FULL_PERMUTATION>(atom_ids);
    }
}

// ---------------------------------------------------------------- the stores every renumbering carries along
namespace {

template <class PERM>
void reorder_common_stores(TDB_NETLIST& netlist, const PERM& nodes, const PERM& edges) {
    netlist.m_corner_mgr->reorder(nodes, edges);
    netlist.m_pll_clock_info_mgr->reorder(nodes, edges);
    netlist.m_jitter_info_mgr->reorder(nodes);
    netlist.m_convert_latches_log->reorder(nodes);
    for (auto& entry : netlist.m_re_gid_to_tdb_node_hash) entry.second = tdb_renumber(nodes, entry.second);
    tdb_rekey(netlist.m_tdb_node_to_re_gid_hash, nodes);
    // The edge ids a suppression holds back, and the delay changes it
    // recorded, follow their edges: the release announces the final ids.
    if (TDB_CALLBACK_MGR* mgr = netlist.get_callback_mgr(); mgr != nullptr && mgr->is_suppressed())
        mgr->renumber_suppressed_edges([&](int id) { return tdb_renumber(edges, id); });
}

}  // namespace

template <class PERM>
void TDB_NETLIST::renumber_cell_nodes(const std::vector<int>& atom_ids, const PERM& nodes) {
    for (int atom_id : atom_ids) {
        if (TDB_NETLIST_CELL* cell = get_cell_from_atom_id(atom_id))
            for (int& id : cell->m_nodes) id = tdb_renumber(nodes, id);
    }
}

// ---------------------------------------------------------------- full renumbering
void TDB_NETLIST::reorder_internal(const TDB_FULL_PERMUTATION& nodes, const std::vector<int>& atom_ids) {
    TDB_CHECK(m_edge_to_re_hop_override.empty(), "m_edge_to_re_hop_override.empty()");
    // Every edge is listed once, through its source, in the order of the
    // sources' new ids and of their fan-out chains.
    TDB_FULL_PERMUTATION edges(m_edges.size());
    for (int new_id = 0; new_id < nodes.size(); ++new_id) {
        if (const TDB_NODE* node = get_node(nodes.m_new_to_old[static_cast<std::size_t>(new_id)]))
            for (TDB_EDGE_ITER it = node->begin_fanout(this); !it.at_end(); ++it) edges.append(it.get_id());
    }
    edges.finalize();

    TDB_CHUNKED_VECTOR<TDB_NODE> new_nodes;
    for (int new_id = 0; new_id < nodes.size(); ++new_id) {
        const int old_id = nodes.m_new_to_old[static_cast<std::size_t>(new_id)];
        TDB_NODE& slot = new_nodes.alloc();
        if (TDB_NODE* record = m_nodes.find(old_id)) {
            repoint_node(*this, *record, new_id, edges);
            std::swap(slot, *record);
        }
        slot.set_debug_id(new_id);
    }
    m_nodes.swap(new_nodes);

    TDB_CHUNKED_VECTOR<TDB_EDGE> new_edges;
    for (int new_id = 0; new_id < edges.size(); ++new_id) {
        const int old_id = edges.m_new_to_old[static_cast<std::size_t>(new_id)];
        TDB_EDGE& slot = new_edges.alloc();
        std::swap(slot, *m_edges.find(old_id));
        slot.set_debug_id(new_id);
        relink_edge(*this, slot, edges);
    }
    m_edges.swap(new_edges);

    renumber_cell_nodes(atom_ids, nodes);
    reorder_common_stores(*this, nodes, edges);
    TDB_CHECK(m_pdb_iterm_links.empty(), "m_pdb_iterm_links.empty()");
    TDB_CHECK(m_pdb_oterm_links.empty(), "m_pdb_oterm_links.empty()");
    m_structure_changed = true;
}

// ---------------------------------------------------------------- partial renumbering
void TDB_NETLIST::reorder_internal(const TDB_PARTIAL_PERMUTATION& nodes, const std::vector<int>& atom_ids) {
    TDB_CHECK(m_edge_to_re_hop_override.empty(), "m_edge_to_re_hop_override.empty()");
    // The edges touching listed nodes: each listed node's fan-out chain,
    // then its fan-in edges from unlisted sources; the unlisted ends are
    // the outside nodes whose chain heads follow.
    TDB_PARTIAL_PERMUTATION edges;
    std::set<int> outside;
    for (int id : nodes.get_listed_ids()) {
        const TDB_NODE* node = get_node(id);
        if (node == nullptr) continue;
        for (TDB_EDGE_ITER it = node->begin_fanout(this); !it.at_end(); ++it) {
            edges.append(it.get_id());
            if (!nodes.is_listed((*it)->m_dst_node)) outside.insert((*it)->m_dst_node);
        }
        for (TDB_EDGE_ITER it = node->begin_all_fanin(this); !it.at_end(); ++it) {
            if (nodes.is_listed((*it)->m_src_node)) continue;
            edges.append(it.get_id());
            outside.insert((*it)->m_src_node);
        }
    }
    const int largest_edge = edges.get_largest_id();
    for (int id : m_edges.get_free_list()) {
        if (id > largest_edge) break;
        edges.append(id);
    }
    edges.finalize();

    move_partial(m_nodes, nodes, [&](TDB_NODE& node, int new_id) { repoint_node(*this, node, new_id, edges); });
    for (int id : outside) {
        if (TDB_NODE* node = get_node(id)) {
            node->m_fanin_edges.m_first_edge = tdb_renumber(edges, node->m_fanin_edges.m_first_edge);
            node->m_fanout_edges.m_first_edge = tdb_renumber(edges, node->m_fanout_edges.m_first_edge);
        }
    }
    move_partial(m_edges, edges, [&](TDB_EDGE& edge, int new_id) {
        edge.m_id = new_id;
        relink_edge(*this, edge, edges);
    });

    renumber_cell_nodes(atom_ids, nodes);
    reorder_common_stores(*this, nodes, edges);
    TDB_CHECK(m_pdb_iterm_links.empty(), "m_pdb_iterm_links.empty()");
    TDB_CHECK(m_pdb_oterm_links.empty(), "m_pdb_oterm_links.empty()");
    m_structure_changed = true;
}

// ---------------------------------------------------------------- chains in node-id order
namespace {

struct BY_NODE_THEN_EDGE {
    bool operator()(const std::pair<int, int>& a, const std::pair<int, int>& b) const { return a < b; }
};

}  // namespace

void TDB_NETLIST::sort_fanin_and_fanout_by_node_id() {
    std::vector<std::pair<int, int>> pairs;
    for (int id = 0; id < m_nodes.size(); ++id) {
        TDB_NODE* node = get_node(id);
        if (node == nullptr) continue;

        pairs.clear();
        for (TDB_EDGE_ITER it = node->begin_all_fanin(this); !it.at_end(); ++it)
            pairs.emplace_back((*it)->m_src_node, it.get_id());
        std::sort(pairs.begin(), pairs.end(), BY_NODE_THEN_EDGE());
        node->m_fanin_edges.m_first_edge = TDB_ILLEGAL_ID;
        for (const auto& pair : pairs) {
            TDB_EDGE* edge = get_edge(pair.second);
            edge->m_fanin_next_edge = edge->m_fanin_prev_edge = TDB_ILLEGAL_ID;
        }
        // Each insertion goes first within its type: add in descending order.
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
            node->m_fanin_edges.add_edge(this, get_edge(it->second));

        pairs.clear();
        for (TDB_EDGE_ITER it = node->begin_fanout(this); !it.at_end(); ++it)
            pairs.emplace_back((*it)->m_dst_node, it.get_id());
        std::sort(pairs.begin(), pairs.end(), BY_NODE_THEN_EDGE());
        node->m_fanout_edges.m_first_edge = TDB_ILLEGAL_ID;
        for (const auto& pair : pairs) {
            TDB_EDGE* edge = get_edge(pair.second);
            edge->m_fanout_next_edge = edge->m_fanout_prev_edge = TDB_ILLEGAL_ID;
        }
        for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
            node->m_fanout_edges.add_edge(this, get_edge(it->second));
    }
}

// ---------------------------------------------------------------- component bypass edges
void TDB_NETLIST::remove_scc() {
    constexpr std::uint32_t edge_marks = TDB_EDGE_SCC_FLAG | TDB_EDGE_SCC_ENTRY_FLAG | TDB_EDGE_SCC_EXIT_FLAG;
    for (int id = 0; id < m_nodes.size(); ++id) {
        TDB_NODE* node = get_node(id);
        if (node == nullptr || !node->test_flags(TDB_SCC_FLAG)) continue;
        const bool exit = node->test_flags(TDB_SCC_EXIT_FLAG);
        std::vector<int> fanin;
        TDB_EDGE_ITER it = node->is_reg_or_latch()
                               ? TDB_EDGE_ITER(this, node->m_fanin_edges.m_first_edge, TDB_EDGE_FANIN_ASYNCH, true)
                               : node->begin_all_fanin(this);
        for (; !it.at_end(); ++it) fanin.push_back(it.get_id());
        for (int edge_id : fanin) {
            TDB_EDGE* edge = get_edge(edge_id);
            const bool bypass = edge->test_flags(TDB_EDGE_ADDED_TPD_FLAG);
            edge->clear_flags(edge_marks);
            if (exit && bypass) delete_edge(edge);
        }
        for (TDB_EDGE_ITER out = node->begin_fanout(this); !out.at_end(); ++out) (*out)->clear_flags(edge_marks);
    }
    clear_node_flags(TDB_SCC_FLAG | TDB_SCC_ENTRY_FLAG | TDB_SCC_EXIT_FLAG);
}
