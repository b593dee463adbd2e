// Hard-lock constraint properties: the hard-locked values of one net.
#include "db/cdb_re/cdb_re_network_constraint_properties.h"

#include "db/cdb_re/cdb_re_check.h"
#include "kgl/kgl_forest.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network_constraint_properties"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

bool is_live_node(const CDB_RE_NETWORK& network, int id) {
    return id >= 0 && id < network.num_node_ids() && !network.is_free(id);
}
}  // namespace

CDB_RE_NET_CONSTRAINT_HARD_LOCKS::CDB_RE_NET_CONSTRAINT_HARD_LOCKS(const CDB_RE_NETWORK* network,
                                                                   CDB_RE_NETWORK_NODE_SET& node_set, int root_id)
    : m_node_set(&node_set), m_network(network) {
    CDB_RE_CHECK(m_network != nullptr, "m_network");
    // An id that names no live node is no root either.
    CDB_RE_CHECK(is_live_node(*m_network, root_id) && m_network->is_root(root_id), "m_network->is_root(root_id)");
    std::set<int> hard_ids;
    collect_all_hard_nodes(root_id, hard_ids);
    populate_hardness_from_node_set(hard_ids);
}

void CDB_RE_NET_CONSTRAINT_HARD_LOCKS::collect_all_hard_nodes(int node_id, std::set<int>& ids) const {
    CDB_RE_CHECK(is_live_node(*m_network, node_id), "node_id names a live node of m_network");
    // Pre-order without recursion: a net's route may be a long chain.
    for (const int id : m_network->pre_order_ids(node_id)) {
        if (m_node_set->m_node_values.count(m_network->get_node(id)) != 0) ids.insert(id);
    }
}

void CDB_RE_NET_CONSTRAINT_HARD_LOCKS::populate_hardness_from_node(int node_id) {
    CDB_RE_CHECK(is_live_node(*m_network, node_id), "node_id names a live node of m_network");
    m_hard_values.insert(m_network->get_node(node_id));
    for (int id = m_network->get_parent(node_id); id != CDB_RE_NETWORK::invalid_id; id = m_network->get_parent(id)) {
        // Every value added so far came with its whole chain of ancestors.
        if (!m_hard_values.insert(m_network->get_node(id)).second) break;
    }
}

void CDB_RE_NET_CONSTRAINT_HARD_LOCKS::populate_hardness_from_node_set(std::set<int>& ids) {
    for (const int id : ids) populate_hardness_from_node(id);
}
