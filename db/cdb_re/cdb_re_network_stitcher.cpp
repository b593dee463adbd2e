// The network stitcher: component networks and atom ports into one stitched
// network (see the header for the model).
#include "db/cdb_re/cdb_re_network_stitcher.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network_unifier.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dbs_translator.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network_stitcher"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

using NODE = CDB_RE_STITCHED_NETWORK_NODE;

// The input ports attached so far.
using ATTACHED_PORT_SET = KTL_HASH_SET_LITE<NODE>;

constexpr int NO_NODE = KGL::INVALID_ID;

// "Atom <id>, Port: <port type>[<literal>]", "Invalid" or "GID: <gid>".
std::string get_debug_string(const NODE& node) {
    if (node.is_atom_port()) {
        const DBS_TRANSLATOR translator;
        const char* const port_name = node.is_output_atom_port()
                                          ? translator.get_debug_string_name(node.get_output_port_type())
                                          : translator.get_debug_string_name(node.get_input_port_type());
        return "Atom " + ZOLTRA::fmt_sprintf("%u", node.m_id) + ", Port: " + port_name + "[" +
               ZOLTRA::fmt_sprintf("%d", static_cast<int>(node.m_literal_index)) + "]";
    }
    if (node.m_id == DEV_ILLEGAL_GLOBAL_ID) return "Invalid";
    return "GID: " + ZOLTRA::fmt_sprintf("%u", node.m_id);
}

}  // namespace

CDB_RE_NETWORK_STITCHER::CDB_RE_NETWORK_STITCHER(std::function<unsigned int(int)> gid_function)
    : m_gid_function(std::move(gid_function)) {}

CDB_RE_NETWORK_STITCHER::~CDB_RE_NETWORK_STITCHER() = default;

CDB_RE_STITCHED_NETWORK* CDB_RE_NETWORK_STITCHER::work(const std::vector<const KGL::FOREST<int, int>*>& networks,
                                                       const ATOM_PORT_MAPPING& mapping) {
    CDB_RE_CHECK(m_stitched_network == nullptr, "m_stitched_network == nullptr");
    m_stitched_network = std::make_unique<CDB_RE_STITCHED_NETWORK>();

    const auto to_node = [this](int payload) { return NODE(m_gid_function(payload)); };
    const bool combined =
        CDB_RE_NETWORK_UNIFIER::combine_networks(networks, to_node, *m_stitched_network, m_root_map, m_leaf_map);
    CDB_RE_CHECK(combined, "Failed to successfully create the stitched network");

    const bool attached = append_atom_ports(mapping);
    CDB_RE_CHECK(attached, "Failed to successfully create the stitched network");

    const bool merged = CDB_RE_NETWORK_UNIFIER::merge_equivalent_roots(m_root_map, m_leaf_map, *m_stitched_network);
    CDB_RE_CHECK(merged, "Failed to successfully create the stitched network");

    CDB_RE_STITCHED_NETWORK* const result = m_stitched_network.release();
    m_root_map = NODE_MAP();
    m_leaf_map = NODE_MAP();
    return result;
}

bool CDB_RE_NETWORK_STITCHER::append_atom_ports(const ATOM_PORT_MAPPING& mapping) {
    if (mapping.empty()) return true;
    const bool debug = cfg_is_on("cdb_re_stitched_network_debug", false);
    for (const auto& pair : mapping) CDB_RE_CHECK(pair.first.is_atom_port(), "Invalid atom port mapping");

    CDB_RE_STITCHED_NETWORK& network = *m_stitched_network;
    const auto num_ids = static_cast<std::size_t>(network.num_node_ids());

    // Payload -> node; the smallest id of a payload wins.
    NODE_MAP node_index(std::max<std::uint32_t>(static_cast<std::uint32_t>(network.num_nodes()), 24u));
    for (const int id : network.node_ids()) node_index.insert_impl(network.get_node(id), id);

    // Node -> the root of its tree.
    std::vector<int> tree_root(num_ids, NO_NODE);
    for (const int root : network.root_ids()) {
        for (const int id : network.pre_order_ids(root)) tree_root[static_cast<std::size_t>(id)] = root;
    }

    // Node -> the leaf at the end of the single-child chain it lies on (a
    // leaf is its own; lone roots are leaves here); none above a branch.
    std::vector<int> chain_leaf(num_ids, NO_NODE);
    for (const int leaf : network.leaf_ids()) {
        chain_leaf[static_cast<std::size_t>(leaf)] = leaf;
        for (int up = network.get_parent(leaf);
             up != NO_NODE && network.get_first_child(up) == network.get_last_child(up); up = network.get_parent(up)) {
            chain_leaf[static_cast<std::size_t>(up)] = leaf;
        }
    }

    ATTACHED_PORT_SET attached(static_cast<std::uint32_t>(std::max<std::size_t>(mapping.size(), 24u)));
    const auto attach_input = [&](int parent, const NODE& port) {
        const int id = network.append_child(parent, port);
        m_leaf_map.insert_impl(port, id);
        attached.insert_impl(port);
    };

    bool result = true;
    for (const auto& [port, gid] : mapping) {
        const bool is_input = port.is_input_atom_port();
        if (is_input && attached.contains(port)) continue;
        const NODE element(gid);
        const auto found = node_index.find(element);
        if (found == node_index.end()) continue;
        const int node_id = found->second;
        if (debug) {
            msg_vdebug_impl(
                MSG_D_LEVEL_2, "Processing %cPORT on atom %d (%d, %d) -> GID %u (node %d)", is_input ? 'I' : 'O',
                static_cast<int>(port.m_id),
                is_input ? static_cast<int>(port.get_input_port_type()) : static_cast<int>(port.get_output_port_type()),
                static_cast<int>(port.m_literal_index), gid, node_id);
        }
        if (is_input) {
            const int leaf = chain_leaf[static_cast<std::size_t>(node_id)];
            if (leaf == NO_NODE) continue;  // below a branch: the second pass hangs it at its element
            // A leaf that has a parent leaves the leaf map when it receives its
            // first port. A lone root (a one-element net) was never in it, even
            // when an output port has been put above it since.
            const bool lone_root = tree_root[static_cast<std::size_t>(leaf)] == leaf;
            if (network.is_leaf(leaf) && !lone_root) {
                const std::uint32_t num_erased = m_leaf_map.erase(network.get_node(leaf));
                CDB_RE_CHECK(num_erased == 1U, "num_erased == 1U");
            }
            attach_input(leaf, port);
            continue;
        }
        const int root = tree_root[static_cast<std::size_t>(node_id)];
        const int parent = network.get_parent(root);
        if (parent == NO_NODE) {
            // The port takes the root's place in the root list, the old root below it.
            const int id = network.obtain_node(port);
            network.connect_after(root, id);
            network.move_tree_under(id, root);
            m_root_map.erase(network.get_node(root));
            m_root_map.insert_impl(port, id);
        } else if (!(network.get_node(parent) == port)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Conflicting output port mapping between '%s' (mapped to GID = %u) and '%s'",
                            get_debug_string(port).c_str(), gid, get_debug_string(network.get_node(parent)).c_str());
            result = false;
        }
    }

    // Input ports whose element has a branching subtree below it.
    for (const auto& [port, gid] : mapping) {
        if (!port.is_input_atom_port() || attached.contains(port)) continue;
        const NODE element(gid);
        const auto found = node_index.find(element);
        if (found == node_index.end()) continue;
        const int node_id = found->second;
        CDB_RE_CHECK(!m_stitched_network->is_leaf(node_id), "!m_stitched_network->is_leaf(node_id)");
        attach_input(node_id, port);
    }
    return result;
}
