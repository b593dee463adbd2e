// Hard-lock constraint properties of one net of a routing network.
//
// A routing constraint may hard-lock routing elements of a net. The caller
// names the net by the root of its tree and gives the set of network node
// values that carry a hard lock; a locked node locks the whole route from
// the net's root down to it, not what lies below it.
// CDB_RE_NET_CONSTRAINT_HARD_LOCKS works out, once at construction, the
// values of all locked nodes of the tree and of all their ancestors:
//
//     CDB_RE_NET_CONSTRAINT_HARD_LOCKS locks(&network, locked_values, root_id);
//     if (locks.get_hard_values().count(value)) ...     // the element is hard-locked
//
// The network and the node set are not owned and must outlive the object.
// The climb towards the root stops at the first value already known to be
// hard, so a value that occurs at two places of one tree may leave an
// ancestor of its second place out.
#pragma once

#include <set>

#include "db/cdb_re/cdb_re_network.h"

class CDB_RE_NET_CONSTRAINT_HARD_LOCKS {
  public:
    // `root_id` must be a root of `network`: internal error "m_network->is_root(root_id)".
    CDB_RE_NET_CONSTRAINT_HARD_LOCKS(const CDB_RE_NETWORK* network, CDB_RE_NETWORK_NODE_SET& node_set, int root_id);

    // Adds to `ids` the ids of the nodes of the subtree of `node_id` whose value is in the node set.
    void collect_all_hard_nodes(int node_id, std::set<int>& ids) const;
    // Adds the node's value and its ancestors' values to the hard values.
    void populate_hardness_from_node(int node_id);
    // populate_hardness_from_node for each id, in ascending order.
    void populate_hardness_from_node_set(std::set<int>& ids);

    // The values of the locked nodes of the tree and of their ancestors.
    const std::set<int>& get_hard_values() const { return m_hard_values; }

  private:
    CDB_RE_NETWORK_NODE_SET* m_node_set;
    std::set<int> m_hard_values;
    const CDB_RE_NETWORK* m_network;
};
