// Compact, build-once copies of a routing store (CDB_RE_ROUTING).
//
// CDB_RE_ROUTING_READ_ONLY keeps a whole store, or chosen trees of it, in a
// compressed forest (kgl/kgl_desired_id_forest.h) together with the id each
// node had in the store (m_node_ids, one per payload position).
//
// CDB_RE_SPARSE_ROUTING keeps chosen trees in a desired-id forest: every
// copied node keeps its store id and is found by it.
//
// Both own their atom-port records, renumbered by first appearance in the
// pre-order of the copy (record k belongs to the k-th atom-port node met;
// an atom port met at two nodes gets two records, each with m_hipi_offset
// 0), together with the source's terminal pointers, so they stay readable
// when the store changes or goes away. Routing-element and virtual payloads
// are copied unchanged. A copy holds no other pointer into its store.
//
//     CDB_RE_ROUTING_READ_ONLY whole(routing);            // as stored, register port nodes included
//     CDB_RE_SPARSE_ROUTING before;
//     before.insert_tree(routing, net_root);               // registers hidden, ids kept
//     for (int c = before.get_first_child(net_root); c != KGL::INVALID_ID; c = before.get_next_sibling(c)) ...
//
// A copy only grows, by whole trees. Looking up an id the sparse copy does
// not hold throws std::out_of_range("Key not found"); registering an id
// twice (the same tree inserted twice, overlapping trees) is the internal
// error "inserted".
//
// Threads: a copy is filled by one thread; reading a filled copy changes
// nothing in it.
#pragma once

#include <vector>

#include "db/cdb_re/cdb_re_routing_sys.h"
#include "kgl/kgl_desired_id_forest.h"

class CDB_RE_ROUTING_READ_ONLY {
public:
    using forest_type = KGL::COMPRESSED_FOREST<int, CDB_RE_ROUTING_PAYLOAD>;
    using forest_id_type = KGL::CFID<int>;

    // An empty copy, for trees added with insert_tree.
    CDB_RE_ROUTING_READ_ONLY() = default;
    // The whole store as stored (the split view: register port nodes and
    // register output roots included), trees in the store's root order.
    explicit CDB_RE_ROUTING_READ_ONLY(const CDB_RE_ROUTING& routing);

    // Appends the subtree under id as seen with the routing registers hidden,
    // as a new last tree; returns its root's forest id (whose position is the
    // payload count before the call).
    forest_id_type insert_tree(const CDB_RE_ROUTING& routing, int id);

    const forest_type& get_forest() const noexcept { return m_forest; }
    const CDB_RE_ROUTING_ATOM_PORTS& get_atom_ports() const noexcept { return m_atom_ports; }
    // The store id of each payload position.
    const std::vector<int>& get_node_ids() const noexcept { return m_node_ids; }

    CDB_RE_ROUTING_PAYLOAD get_payload(forest_id_type id) const noexcept { return m_forest.get_node(id); }
    // The node with the copy's own records.
    CDB_RE_ROUTING_NODE get_node(forest_id_type id) const noexcept {
        return CDB_RE_ROUTING_NODE(m_forest.get_node(id), &m_atom_ports);
    }
    // The id the node had in the store it was copied from.
    int get_node_id(forest_id_type id) const noexcept { return m_node_ids[static_cast<std::size_t>(id.position)]; }

    // ---- text dump: cdb_re_routing_dump.cpp (R3)
    // The copy as text in the ".rt" layout, nodes named {chain,position};
    // atom ports are named from `netlist` (may be null).
    void debug_dump(std::ostream& os, const CDB_ATOM_NETLIST* netlist) const;
    // ---- end text dump

    forest_type m_forest;
    CDB_RE_ROUTING_ATOM_PORTS m_atom_ports;
    std::vector<int> m_node_ids;
};

class CDB_RE_SPARSE_ROUTING {
public:
    using compressed_forest_type = KGL::COMPRESSED_FOREST<int, CDB_RE_ROUTING_PAYLOAD>;
    using forest_type = KGL::DESIRED_ID_FOREST<int, CDB_RE_ROUTING_PAYLOAD, compressed_forest_type>;
    using forest_id_type = KGL::CFID<int>;

    // An empty copy, for trees added with insert_tree.
    CDB_RE_SPARSE_ROUTING() = default;
    // Every tree of the store with the routing registers hidden: the roots in
    // stored order, except register output roots, whose routing is copied
    // where the register sits.
    explicit CDB_RE_SPARSE_ROUTING(const CDB_RE_ROUTING& routing);

    // Appends the subtree under id, seen with the routing registers hidden,
    // each node under its store id; returns id.
    int insert_tree(const CDB_RE_ROUTING& routing, int id);
    // Appends the subtree under id of another sparse copy, keeping its ids
    // and payloads (records copied anew); returns id.
    int insert_tree(const CDB_RE_SPARSE_ROUTING& other, int id);

    // By store id; std::out_of_range("Key not found") for an id not held.
    bool contains(int id) const { return m_forest.contains(id); }
    forest_id_type get_forest_id(int id) const { return m_forest.get_forest_id(id); }
    CDB_RE_ROUTING_PAYLOAD get_payload(int id) const { return m_forest.get_node(id); }
    CDB_RE_ROUTING_NODE get_node(int id) const { return CDB_RE_ROUTING_NODE(m_forest.get_node(id), &m_atom_ports); }
    // -1 for none.
    int get_parent(int id) const { return m_forest.get_parent(id); }
    int get_first_child(int id) const { return m_forest.get_first_child(id); }
    int get_last_child(int id) const { return m_forest.get_last_child(id); }
    int get_next_sibling(int id) const { return m_forest.get_next_sibling(id); }

    const forest_type& get_forest() const noexcept { return m_forest; }
    const CDB_RE_ROUTING_ATOM_PORTS& get_atom_ports() const noexcept { return m_atom_ports; }

    // ---- text dump: cdb_re_routing_dump.cpp (R3)
    // The copy as text in the ".rt" layout, nodes named by their store ids;
    // atom ports are named from `netlist` (may be null).
    void debug_dump(std::ostream& os, const CDB_ATOM_NETLIST* netlist) const;
    // ---- end text dump

    forest_type m_forest;
    CDB_RE_ROUTING_ATOM_PORTS m_atom_ports;
};
