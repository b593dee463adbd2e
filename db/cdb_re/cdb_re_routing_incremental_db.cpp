// The read-only and sparse copies of a routing store.
//
// Both copies are filled by compressing whole subtrees of a source (the
// store as stored, the store with its routing registers hidden, or another
// sparse copy); one payload function turns each source node into the
// copy's payload and gives each atom-port node a record of the copy's own.
#include "db/cdb_re/cdb_re_routing_incremental_db.h"

#include <cstddef>

#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing_incremental_db"

namespace {
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// The store with its routing registers hidden, as a forest-like source.
class SKIP_VIEW {
  public:
    explicit SKIP_VIEW(const CDB_RE_ROUTING& routing) noexcept : m_routing(routing) {}
    CDB_RE_ROUTING_PAYLOAD get_node(int id) const noexcept { return m_routing.get_payload(id); }
    int get_first_child(int id) const { return m_routing.get_first_child(id, CDB_RE_ROUTING_HIPI_SKIP()); }
    int get_next_sibling(int id) const { return m_routing.get_next_sibling(id, CDB_RE_ROUTING_HIPI_SKIP()); }

  private:
    const CDB_RE_ROUTING& m_routing;
};

// The payload of a copied node: an atom port gets a new record in `to`,
// copied from its record in `from` with offset 0, and the source's terminal
// when the source has terminals; every other payload stays as it is.
class COPY_PAYLOAD {
  public:
    COPY_PAYLOAD(const CDB_RE_ROUTING_ATOM_PORTS& from, CDB_RE_ROUTING_ATOM_PORTS& to)
    noexcept : m_from(from), m_to(to) {}

    CDB_RE_ROUTING_PAYLOAD operator()(int, CDB_RE_ROUTING_PAYLOAD payload) const {
        if (!payload.is_atom_port()) return payload;
        const std::size_t index = static_cast<std::size_t>(payload.m_id);
        // A bak store's payloads index names, not records.
        CDB_RE_CHECK(index < m_from.port_info.size(), "port_id < port_info.size()");
        const CDB_RE_ROUTING_PORT_INFO& source = m_from.port_info[index];
        const int copy = static_cast<int>(m_to.port_info.size());
        m_to.port_info.emplace_back(source.m_atom_id, source.m_port, source.m_literal_index, std::int16_t(0));
        // A detached source has no terminals: the copy has none either.
        if (!m_from.ports.empty()) {
            CDB_RE_CHECK(m_from.ports.size() == m_from.port_info.size(), "ports.size() == port_info.size()");
            m_to.ports.push_back(m_from.ports[index]);
        }
        return CDB_RE_ROUTING_PAYLOAD(copy);
    }

  private:
    const CDB_RE_ROUTING_ATOM_PORTS& m_from;
    CDB_RE_ROUTING_ATOM_PORTS& m_to;
};

// COPY_PAYLOAD that also records the source id of every node, in the order
// the nodes are copied (the pre-order of the copy).
class COPY_PAYLOAD_AND_ID {
  public:
    COPY_PAYLOAD_AND_ID(const CDB_RE_ROUTING_ATOM_PORTS& from, CDB_RE_ROUTING_ATOM_PORTS& to, std::vector<int>& ids)
    noexcept : m_copy(from, to), m_ids(ids) {}

    CDB_RE_ROUTING_PAYLOAD operator()(int id, CDB_RE_ROUTING_PAYLOAD payload) const {
        m_ids.push_back(id);
        return m_copy(id, payload);
    }

  private:
    COPY_PAYLOAD m_copy;
    std::vector<int>& m_ids;
};

}  // namespace

// ---------------------------------------------------------------- read-only copy

CDB_RE_ROUTING_READ_ONLY::CDB_RE_ROUTING_READ_ONLY(const CDB_RE_ROUTING& routing) {
    const CDB_RE_ROUTING::forest_type& source = routing.get_forest();
    const std::size_t live = static_cast<std::size_t>(source.num_nodes());
    m_forest.reserve(live);
    m_node_ids.reserve(live);
    const CDB_RE_ROUTING_HIPI_SPLIT_VIEW view(routing);
    // The ids are those of the raw pre-order over all trees, which is the
    // order in which the nodes are compressed.
    const COPY_PAYLOAD_AND_ID fn(routing.get_atom_ports(), m_atom_ports, m_node_ids);
    for (int root = source.get_first_root(); root != KGL::INVALID_ID; root = source.get_next_sibling(root)) {
        m_forest.compress_subtree(view, root, KGL::INVALID_ID, fn);
    }
    m_forest.shrink_chains_to_fit();
}

CDB_RE_ROUTING_READ_ONLY::forest_id_type CDB_RE_ROUTING_READ_ONLY::insert_tree(const CDB_RE_ROUTING& routing, int id) {
    const int start = m_forest.num_nodes();
    // The ids are recorded as the nodes are compressed: the subtree's
    // pre-order in the view with the routing registers hidden.
    m_forest.compress_subtree(SKIP_VIEW(routing), id, KGL::INVALID_ID,
                              COPY_PAYLOAD_AND_ID(routing.get_atom_ports(), m_atom_ports, m_node_ids));
    return {m_forest.get_last_root().chain, start};
}

// ---------------------------------------------------------------- sparse copy

CDB_RE_SPARSE_ROUTING::CDB_RE_SPARSE_ROUTING(const CDB_RE_ROUTING& routing) {
    // A register output root is left out: its routing is copied (and its ids
    // registered) where the register's input node sits. Copying it as a tree
    // of its own as well would register those ids twice.
    for (int root : routing.root_ids<CDB_RE_ROUTING_HIPI_SKIP>()) insert_tree(routing, root);
}

int CDB_RE_SPARSE_ROUTING::insert_tree(const CDB_RE_ROUTING& routing, int id) {
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    return m_forest.insert_tree(SKIP_VIEW(routing), id, COPY_PAYLOAD(routing.get_atom_ports(), m_atom_ports),
                                routing.begin_pre_order_ids(id, skip), routing.end_pre_order_ids(id, skip));
}

int CDB_RE_SPARSE_ROUTING::insert_tree(const CDB_RE_SPARSE_ROUTING& other, int id) {
    return m_forest.insert_tree(other.m_forest, id, COPY_PAYLOAD(other.get_atom_ports(), m_atom_ports));
}

// ---- incremental routing differences
#include <fstream>

#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"

namespace {

// An element-to-element edge, (driving payload, driven payload).
struct ELEMENT_EDGE_OPS {
    static std::uint32_t hash(const std::pair<std::uint32_t, std::uint32_t>& edge) noexcept {
        return edge.first * 31u + edge.second;
    }
    static bool equal(const std::pair<std::uint32_t, std::uint32_t>& a,
                      const std::pair<std::uint32_t, std::uint32_t>& b) noexcept {
        return a == b;
    }
};

// Atom id, port symbol and literal index agree.
bool same_port(const CDB_RE_ROUTING_PORT_INFO& a, const CDB_RE_ROUTING_PORT_INFO& b) noexcept {
    return a.m_atom_id == b.m_atom_id && a.m_port == b.m_port && a.m_literal_index == b.m_literal_index;
}

}  // namespace

void CDB_RE_ROUTING_INCREMENTAL_DB::mark_oterm_with_changing_routing(const CDB_ATOM_OTERM* oterm) {
    CDB_RE_CHECK(m_routing != nullptr, "m_routing");
    CDB_RE_CHECK(!m_diff_performed, "Diff already performed");
    const CDB_ATOM_LOGICAL_PORT port(oterm);
    const auto inserted = m_marked_oterms.insert_impl(port, KGL::INVALID_ID);
    if (!inserted.second) return;  // snapshotted when first marked
    const int root = m_routing->get_oterm_mapping(oterm, port, CDB_RE_ROUTING_HIPI_SKIP());
    if (root == KGL::INVALID_ID) {
        m_marked_oterms_without_routing.push_back({oterm, port});
        return;
    }
    const int copied = m_pre_diff_routing.insert_tree(*m_routing, root);
    // The insertion may have grown the table: look the entry up again.
    m_marked_oterms.find(port)->second = copied;
}

std::uint64_t CDB_RE_ROUTING_INCREMENTAL_DB::mark_hipi_register_to_be_unplaced(const CDB_ATOM_NODE* node) {
    CDB_RE_CHECK(m_routing != nullptr, "m_routing");
    const auto location = static_cast<std::int32_t>(node->get_location_index());
    if (location >= 0 || location == -1) return 0;  // not on a routing element
    const CDB_ATOM_OTERM* const oterm = node->get_output_term_by_type(CDB_RE_HIPI_OUTPUT_PORT_TYPE, 0);
    if (oterm == nullptr) return 0;
    const int output = m_routing->get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), CDB_RE_ROUTING_HIPI_SPLIT());
    if (output == KGL::INVALID_ID) return 0;
    std::uint64_t count = 0;
    const CDB_RE_ROUTING::forest_type& forest = m_routing->get_forest();
    for (int c = forest.get_first_child(output); c != KGL::INVALID_ID; c = forest.get_next_sibling(c)) {
        const CDB_RE_ROUTING_PAYLOAD driven = m_routing->get_payload(c);
        if (!driven.is_routing_element()) continue;
        const int driver = m_routing->get_parent(c, CDB_RE_ROUTING_HIPI_SKIP());
        if (driver == KGL::INVALID_ID) continue;
        const CDB_RE_ROUTING_PAYLOAD driving = m_routing->get_payload(driver);
        if (!driving.is_routing_element()) continue;
        m_unplaced_routing_hipi_edges.emplace_back(driving.get_gid(), driven.get_gid());
        ++count;
    }
    return count;
}

void CDB_RE_ROUTING_INCREMENTAL_DB::unmark_hipi_registers_to_be_unplaced(std::uint64_t num_hipi) {
    CDB_RE_CHECK(num_hipi <= m_unplaced_routing_hipi_edges.size(), "num_hipi <= m_unplaced_routing_hipi_edges.size()");
    m_unplaced_routing_hipi_edges.resize(m_unplaced_routing_hipi_edges.size() - static_cast<std::size_t>(num_hipi));
}

int CDB_RE_ROUTING_INCREMENTAL_DB::current_source(int snapshot_root) const {
    const CDB_RE_ROUTING_ATOM_PORTS& ports = m_pre_diff_routing.get_atom_ports();
    const int record = m_pre_diff_routing.get_payload(snapshot_root).m_id;
    const CDB_ATOM_OTERM* const oterm = ports.get_oterm(record);
    const CDB_RE_ROUTING_PORT_INFO& info = ports.port_info[static_cast<std::size_t>(record)];
    // get_oterm_mapping in the skip view, with the port given by the record.
    CDB_RE_CHECK(m_routing->is_attached(), "m_atom_netlist");
    const auto it = cdb_re_routing_state(*m_routing).m_oterm_map.find(oterm);
    if (it == cdb_re_routing_state(*m_routing).m_oterm_map.end()) return KGL::INVALID_ID;
    const int id = it->second;
    if (m_routing->is_hipi_node(id)) return KGL::INVALID_ID;
    const CDB_RE_ROUTING_PAYLOAD payload = m_routing->get_payload(id);
    if (!payload.is_atom_port() ||
        static_cast<std::size_t>(payload.m_id) >= m_routing->get_atom_ports().port_info.size()) {
        return KGL::INVALID_ID;
    }
    return same_port(m_routing->get_atom_ports().port_info[static_cast<std::size_t>(payload.m_id)], info)
               ? id
               : KGL::INVALID_ID;
}

void CDB_RE_ROUTING_INCREMENTAL_DB::perform_diff() {
    CDB_RE_CHECK(m_routing != nullptr, "m_routing");
    CDB_RE_CHECK(!m_diff_performed, "Cannot diff more than once without calling reset() or clear_diff()");
    const auto& snapshot = m_pre_diff_routing.get_forest().get_forest();
    for (auto root = snapshot.get_first_root(); root.is_valid(); root = snapshot.get_next_sibling(root)) {
        const int id = m_pre_diff_routing.get_forest().get_id(root);
        const int cur = current_source(id);
        if (cur == KGL::INVALID_ID) {
            m_removed_subtree_roots.push_back(id);
        } else if (cur == id) {
            diff_descendants(id);
        } else {
            m_removed_subtree_roots.push_back(id);
            m_added_subtree_roots.push_back(cur);
        }
    }
    for (const UNROUTED_OTERM& marked : m_marked_oterms_without_routing) {
        const int cur = m_routing->get_oterm_mapping(marked.oterm, marked.port, CDB_RE_ROUTING_HIPI_SKIP());
        if (cur != KGL::INVALID_ID) m_added_subtree_roots.push_back(cur);
    }
    m_diff_performed = true;
    if (!m_removed_subtree_roots.empty()) collect_kept_edge_sinks();
}

void CDB_RE_ROUTING_INCREMENTAL_DB::collect_kept_edge_sinks() {
    // The element edges of the removed routing...
    KTL::DENSE_HASH_SET<std::pair<std::uint32_t, std::uint32_t>, ELEMENT_EDGE_OPS> old_edges;
    const auto& snapshot = m_pre_diff_routing.get_forest().get_forest();
    for (const int root : m_removed_subtree_roots) {
        const auto from = m_pre_diff_routing.get_forest_id(root);
        for (auto it = snapshot.begin_pre_order(from), end = snapshot.end_pre_order(from); it != end; ++it) {
            const auto parent = snapshot.get_parent(*it);
            if (!parent.is_valid()) continue;
            const CDB_RE_ROUTING_PAYLOAD node = snapshot.get_node(*it);
            const CDB_RE_ROUTING_PAYLOAD driver = snapshot.get_node(parent);
            if (node.is_routing_element() && driver.is_routing_element()) {
                old_edges.insert({driver.get_gid(), node.get_gid()});
            }
        }
    }
    if (old_edges.size() == 0) return;
    // ...that the added routing has again.
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    const CDB_RE_ROUTING::forest_type& forest = m_routing->get_forest();
    for (const int root : m_added_subtree_roots) {
        for (auto it = m_routing->begin_pre_order_ids(root, skip), end = m_routing->end_pre_order_ids(root, skip);
             it != end; ++it) {
            const int id = *it;
            if (forest.get_parent(id) == KGL::INVALID_ID) continue;
            const CDB_RE_ROUTING_PAYLOAD node = m_routing->get_payload(id);
            if (!node.is_routing_element()) continue;
            const int parent = m_routing->get_parent(id, skip);
            if (parent == KGL::INVALID_ID) continue;
            const CDB_RE_ROUTING_PAYLOAD driver = m_routing->get_payload(parent);
            if (driver.is_routing_element() && old_edges.contains({driver.get_gid(), node.get_gid()})) {
                m_kept_edge_sinks.insert(node.get_gid());
            }
        }
    }
}

void CDB_RE_ROUTING_INCREMENTAL_DB::diff_descendants(int id) {
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    const CDB_RE_ROUTING_ATOM_PORTS& old_ports = m_pre_diff_routing.get_atom_ports();
    const CDB_RE_ROUTING_ATOM_PORTS& new_ports = m_routing->get_atom_ports();
    const CDB_RE_ROUTING::forest_type& forest = m_routing->get_forest();
    // The recursion over unchanged children, with an explicit stack of
    // frames (a node and its next child to compare) so that a long net,
    // which is a deep chain, needs no deep call stack. The results come out
    // in the order of the recursion: a child's subtree before its next
    // sibling, a node's removed children after all its subtrees.
    struct FRAME {
        int node;
        int child;
    };
    std::vector<FRAME> frames{{id, m_routing->get_first_child(id, skip)}};
    while (!frames.empty()) {
        FRAME& frame = frames.back();
        const int node = frame.node;
        const int c = frame.child;
        if (c != KGL::INVALID_ID) {
            frame.child = m_routing->get_next_sibling(c, skip);
            if (!m_pre_diff_routing.contains(c) || m_pre_diff_routing.get_parent(c) != node) {
                m_added_subtree_roots.push_back(c);  // new under node
                continue;
            }
            const CDB_RE_ROUTING_PAYLOAD now = m_routing->get_payload(c);
            const CDB_RE_ROUTING_PAYLOAD before = m_pre_diff_routing.get_payload(c);
            bool same = false;
            if (!now.is_atom_port()) {
                same = now == before;
            } else if (before.is_atom_port() && static_cast<std::size_t>(now.m_id) < new_ports.port_info.size()) {
                same = same_port(new_ports.port_info[static_cast<std::size_t>(now.m_id)],
                                 old_ports.port_info[static_cast<std::size_t>(before.m_id)]);
            }
            if (same) {
                frames.push_back({c, m_routing->get_first_child(c, skip)});  // invalidates `frame`
            } else {
                m_removed_subtree_roots.push_back(c);
                m_added_subtree_roots.push_back(c);
            }
            continue;
        }
        // The snapshot's children of node that are no longer under it.
        for (int old = m_pre_diff_routing.get_first_child(node); old != KGL::INVALID_ID;
             old = m_pre_diff_routing.get_next_sibling(old)) {
            const bool live = old < forest.num_node_ids() && !forest.is_free(old) && !m_routing->is_hipi_node(old);
            if (!live || m_routing->get_parent(old, skip) != node) m_removed_subtree_roots.push_back(old);
        }
        frames.pop_back();
    }
}

void CDB_RE_ROUTING_INCREMENTAL_DB::clear_diff() {
    CDB_RE_CHECK(m_diff_performed, "Must have called perform_diff() previously");
    m_diff_performed = false;
    m_kept_edge_sinks.clear();
    m_added_subtree_roots.clear();
    m_removed_subtree_roots.clear();
}

void CDB_RE_ROUTING_INCREMENTAL_DB::reset() {
    m_diff_performed = false;
    marked_oterm_map_type fresh;  // the initial table size; buckets come with the next insertion
    m_marked_oterms.swap(fresh);
    m_marked_oterms_without_routing.clear();
    m_kept_edge_sinks.clear();
    m_added_subtree_roots.clear();
    m_removed_subtree_roots.clear();
    m_unplaced_routing_hipi_edges.clear();
    m_pre_diff_routing = CDB_RE_SPARSE_ROUTING();
}

void CDB_RE_ROUTING_INCREMENTAL_DB::debug_dump_pre_diff(std::ostream& os, const CDB_ATOM_NETLIST* netlist) const {
    m_pre_diff_routing.debug_dump(os, netlist);
}

void CDB_RE_ROUTING_INCREMENTAL_DB::debug_dump_pre_diff(const std::string& path,
                                                        const CDB_ATOM_NETLIST* netlist) const {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out) return;
    debug_dump_pre_diff(out, netlist);
}

void CDB_RE_ROUTING_INCREMENTAL_DB::check_results() const {
    CDB_RE_CHECK(m_diff_performed, "Must perform diff before accessing results");
}

const std::vector<int>& CDB_RE_ROUTING_INCREMENTAL_DB::get_added_subtree_roots() const {
    check_results();
    return m_added_subtree_roots;
}

const std::vector<int>& CDB_RE_ROUTING_INCREMENTAL_DB::get_removed_subtree_roots() const {
    check_results();
    return m_removed_subtree_roots;
}

const KTL::DENSE_HASH_SET<std::uint32_t>& CDB_RE_ROUTING_INCREMENTAL_DB::get_kept_edge_sinks() const {
    check_results();
    return m_kept_edge_sinks;
}

const CDB_RE_SPARSE_ROUTING& CDB_RE_ROUTING_INCREMENTAL_DB::get_pre_diff_routing() const {
    check_results();
    return m_pre_diff_routing;
}
// ---- end incremental routing differences
