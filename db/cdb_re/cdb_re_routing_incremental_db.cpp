// The read-only and sparse copies of a routing store.
//
// Both copies are filled by compressing whole subtrees of a source (the
// store as stored, the store with its routing registers hidden, or another
// sparse copy); one payload function turns each source node into the
// copy's payload and gives each atom-port node a record of the copy's own.
#include "db/cdb_re/cdb_re_routing_incremental_db.h"

#include <cstddef>

#include "db/cdb_re/cdb_re_check.h"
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
    COPY_PAYLOAD(const CDB_RE_ROUTING_ATOM_PORTS& from, CDB_RE_ROUTING_ATOM_PORTS& to) noexcept
        : m_from(from), m_to(to) {}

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
    COPY_PAYLOAD_AND_ID(const CDB_RE_ROUTING_ATOM_PORTS& from, CDB_RE_ROUTING_ATOM_PORTS& to,
                        std::vector<int>& ids) noexcept
        : m_copy(from, to), m_ids(ids) {}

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
    const COPY_PAYLOAD_AND_ID fn(routing.m_atom_ports, m_atom_ports, m_node_ids);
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
                              COPY_PAYLOAD_AND_ID(routing.m_atom_ports, m_atom_ports, m_node_ids));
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
    return m_forest.insert_tree(SKIP_VIEW(routing), id, COPY_PAYLOAD(routing.m_atom_ports, m_atom_ports),
                                routing.begin_pre_order_ids(id, skip), routing.end_pre_order_ids(id, skip));
}

int CDB_RE_SPARSE_ROUTING::insert_tree(const CDB_RE_SPARSE_ROUTING& other, int id) {
    return m_forest.insert_tree(other.m_forest, id, COPY_PAYLOAD(other.m_atom_ports, m_atom_ports));
}
