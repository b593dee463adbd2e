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

// ---- incremental routing differences
//
// CDB_RE_ROUTING_INCREMENTAL_DB: what changed in a routing store across an
// incremental step, so that only those parts are translated again.
//
// Before the store changes, mark the source ports whose routing may change
// (their trees, registers hidden, are copied into the snapshot under their
// store ids) and the routing registers that will be unplaced (their edges
// through the register are recorded). After the change, perform_diff
// compares the store with the snapshot:
//
//     CDB_RE_ROUTING_INCREMENTAL_DB diff(&routing);
//     diff.mark_oterm_with_changing_routing(oterm);
//     ...change the routing...
//     diff.perform_diff();
//     for (int id : diff.get_added_subtree_roots()) ...     // ids of the store
//     for (int id : diff.get_removed_subtree_roots()) ...   // ids of the snapshot
//
// Results are read between perform_diff and clear_diff/reset; reading them
// before is the internal error "Must perform diff before accessing results".
// clear_diff keeps the snapshot and the marks, so the same snapshot can be
// compared again; reset empties everything. The register edges are kept
// across both states until unmarked or reset.
//
// Payload values in the edge list and the kept-edge set are those of routing
// elements (gids), read as unsigned.
#include <cstdint>
#include <ostream>
#include <string>
#include <utility>

#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "ktl/ktl_dense_hash_set.h"
#include "ktl/ktl_hash_lite_sys.h"

// Hashing of a logical port: all three fields take part and must be equal.
struct CDB_RE_LOGICAL_PORT_OPS {
    static std::uint32_t hash(const CDB_ATOM_LOGICAL_PORT& port) noexcept {
        return static_cast<std::uint32_t>(port.get_atom_id()) * 31u +
               static_cast<std::uint32_t>(port.get_port().get_id()) * 7u + port.get_literal_index();
    }
    static bool equal(const CDB_ATOM_LOGICAL_PORT& a, const CDB_ATOM_LOGICAL_PORT& b) noexcept {
        return a.get_atom_id() == b.get_atom_id() && a.get_port() == b.get_port() &&
               a.get_literal_index() == b.get_literal_index();
    }
};

class CDB_RE_ROUTING_INCREMENTAL_DB {
  public:
    using marked_oterm_map_type = KTL_HASH_LITE<CDB_ATOM_LOGICAL_PORT, int, CDB_RE_LOGICAL_PORT_OPS>;
    using hipi_edge_type = std::pair<std::uint32_t, std::uint32_t>;

    // For one store, which it reads and never changes; a null store makes
    // every operation the internal error "m_routing".
    explicit CDB_RE_ROUTING_INCREMENTAL_DB(const CDB_RE_ROUTING* routing) noexcept : m_routing(routing) {}

    // Snapshots the routing of a source port (once per port) before it changes.
    void mark_oterm_with_changing_routing(const CDB_ATOM_OTERM* oterm);
    // Records the edges (driving element, driven element) through a routing
    // register that is to be unplaced; returns how many were added (0 when
    // the register sits on no routing element or has no routing).
    std::uint64_t mark_hipi_register_to_be_unplaced(const CDB_ATOM_NODE* node);
    // Drops the last num_hipi recorded edges (the count a mark returned).
    void unmark_hipi_registers_to_be_unplaced(std::uint64_t num_hipi);

    // Compares the store with the snapshot; once until clear_diff or reset.
    void perform_diff();
    // The step of perform_diff for a node with the same id in the store and
    // in the snapshot.
    void diff_descendants(int id);
    // Drops the results, keeps the snapshot and the marks.
    void clear_diff();
    // Empties everything but the store pointer.
    void reset();

    // The snapshot in the sparse-copy dump layout; `netlist` may be null.
    // The second form writes a new file at path (a path that cannot be opened
    // gets nothing).
    void debug_dump_pre_diff(std::ostream& os, const CDB_ATOM_NETLIST* netlist) const;
    void debug_dump_pre_diff(const std::string& path, const CDB_ATOM_NETLIST* netlist) const;

    // The store the difference is of.
    const CDB_RE_ROUTING* get_routing() const noexcept { return m_routing; }

    // ---------------------------------------------------------- results
    bool is_diff_performed() const noexcept { return m_diff_performed; }
    // Roots of new or changed routing, as ids of the store.
    const std::vector<int>& get_added_subtree_roots() const;
    // Roots of removed or changed routing, as ids of the snapshot.
    const std::vector<int>& get_removed_subtree_roots() const;
    // Payloads of routing elements whose edge from their driving element
    // lies both in a removed and in an added subtree.
    const KTL::DENSE_HASH_SET<std::uint32_t>& get_kept_edge_sinks() const;
    // The routing of the marked ports as it was when marked.
    const CDB_RE_SPARSE_ROUTING& get_pre_diff_routing() const;
    // Read in either state.
    const std::vector<hipi_edge_type>& get_unplaced_routing_hipi_edges() const noexcept {
        return m_unplaced_routing_hipi_edges;
    }
    const marked_oterm_map_type& get_marked_oterms() const noexcept { return m_marked_oterms; }

  private:
    struct UNROUTED_OTERM {
        const CDB_ATOM_OTERM* oterm;
        CDB_ATOM_LOGICAL_PORT port;
    };

    // The source node of a snapshot root's port in the store, registers
    // hidden, or -1: the snapshot's record stands for the port, so the
    // terminal (which may be gone) is not read.
    int current_source(int snapshot_root) const;
    void collect_kept_edge_sinks();
    void check_results() const;

    const CDB_RE_ROUTING* m_routing;
    bool m_diff_performed = false;
    CDB_RE_SPARSE_ROUTING m_pre_diff_routing;
    marked_oterm_map_type m_marked_oterms;
    std::vector<UNROUTED_OTERM> m_marked_oterms_without_routing;
    KTL::DENSE_HASH_SET<std::uint32_t> m_kept_edge_sinks;
    std::vector<int> m_added_subtree_roots;
    std::vector<int> m_removed_subtree_roots;
    std::vector<hipi_edge_type> m_unplaced_routing_hipi_edges;
};
// ---- end incremental routing differences
