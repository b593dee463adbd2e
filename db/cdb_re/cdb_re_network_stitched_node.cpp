// The terminal constructors of the stitched-network node and the builder of
// stitched networks from the array encoding of routing networks.
#include <map>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "kgl/kgl_forest.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network"

// A null terminal, or one that belongs to no atom, names no port: refused
// with an internal error rather than read through a null pointer.
CDB_RE_STITCHED_NETWORK_NODE::CDB_RE_STITCHED_NETWORK_NODE(const CDB_ATOM_ITERM* iterm) {
    CDB_RE_CHECK(iterm != nullptr && iterm->get_my_node() != nullptr, "iterm && iterm->get_my_node()");
    CDB_RE_CHECK(iterm->get_any_usage_as() != dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                 "iterm->get_any_usage_as() != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
    m_id = iterm->get_my_node()->get_id();
    m_port = static_cast<std::uint32_t>(iterm->get_any_usage_as());
    m_literal_index = iterm->get_literal_index();
}

CDB_RE_STITCHED_NETWORK_NODE::CDB_RE_STITCHED_NETWORK_NODE(const CDB_ATOM_OTERM* oterm) {
    CDB_RE_CHECK(oterm != nullptr && oterm->get_my_node() != nullptr, "oterm && oterm->get_my_node()");
    CDB_RE_CHECK(oterm->get_any_usage_as() != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>(),
                 "oterm->get_any_usage_as() != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()");
    m_id = oterm->get_my_node()->get_id();
    m_port = static_cast<std::uint32_t>(oterm->get_any_usage_as()) + NUM_INPUT_PORT_TYPES;
    m_literal_index = oterm->get_literal_index();
}

namespace {

// The array encoding: -1 ends a net; within a net a new value becomes a node
// under the cursor (a root at the net's start) and a value already seen
// moves the cursor back to its node. The table holds the current net only.
CDB_RE_STITCHED_NETWORK* build_stitched_network_from_array(const std::vector<int>& array) {
    auto* network = new CDB_RE_STITCHED_NETWORK();
    std::map<int, int> net_nodes;
    int cursor = KGL::INVALID_ID;
    for (const int value : array) {
        if (value == -1) {
            net_nodes.clear();
            cursor = KGL::INVALID_ID;
            continue;
        }
        if (auto it = net_nodes.find(value); it != net_nodes.end()) {
            cursor = it->second;
            continue;
        }
        const CDB_RE_STITCHED_NETWORK_NODE node(static_cast<std::uint32_t>(value),
                                                CDB_RE_STITCHED_NETWORK_NODE::NO_PORT,
                                                CDB_RE_STITCHED_NETWORK_NODE::NO_LITERAL_INDEX);
        cursor = cursor == KGL::INVALID_ID ? network->insert_root(node) : network->append_child(cursor, node);
        net_nodes.emplace(value, cursor);
    }
    return network;
}

}  // namespace

CDB_RE_STITCHED_NETWORK* cdb_re_create_stitched_network_from_array(const std::vector<int>& array) {
    return build_stitched_network_from_array(array);
}
