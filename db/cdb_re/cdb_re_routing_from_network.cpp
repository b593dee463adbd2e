// Rebuilding a routing store through its modifier: from a stitched network
// (routing elements with the atom terminals stitched on) and from a
// read-only copy (same trees, same node ids).
#include <algorithm>
#include <unordered_map>
#include <cstdint>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_modifier.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

using NODE = CDB_RE_STITCHED_NETWORK_NODE;

// A routing register's data input and output.
constexpr auto HIPI_INPUT_PORT_TYPE = static_cast<DB_INPUT_PORT_TYPE>(20);
constexpr auto HIPI_OUTPUT_PORT_TYPE = static_cast<DB_OUTPUT_PORT_TYPE>(10);
}  // namespace

void CDB_RE_ROUTING_MODIFIER::create_from_stitched_network(const KGL::FOREST<int, NODE>& network,
                                                           const CDB_ATOM_NETLIST* netlist,
                                                           const U2B2_PORT_MAP_INTERFACE* port_map) {
    CDB_RE_CHECK(netlist != nullptr, "netlist");
    CDB_RE_ROUTING& routing = *m_routing;
    std::unordered_map<int, int> lookup;
    std::unordered_map<NODE, const CDB_ATOM_OTERM*> oterm_lookup;
    std::unordered_map<NODE, const CDB_ATOM_ITERM*> iterm_lookup;

    routing.clear();
    auto* nl = const_cast<CDB_ATOM_NETLIST*>(netlist);
    routing.attach_atom_netlist(nl, CDB_TRAVERSE::FLATTEN);
    m_routing_elements_changed = true;
    ++routing.m_count;

    for (CDB_ATOM_NODE* atom : nl->nodes(CDB_TRAVERSE::FLATTEN)) {
        for (CDB_ATOM_ITERM* iterm : atom->iterms())
            if (iterm != nullptr) iterm_lookup.try_emplace(NODE(iterm), iterm);
        for (CDB_ATOM_OTERM* oterm : atom->oterms())
            if (oterm != nullptr) oterm_lookup.try_emplace(NODE(oterm), oterm);
    }

    for (int root = network.get_first_root(); root != KGL::INVALID_ID; root = network.get_next_sibling(root)) {
        std::vector<int> stack{root};
        while (!stack.empty()) {
            const int node_id = stack.back();
            stack.pop_back();
            const NODE node = network.get_node(node_id);
            const int parent = network.get_parent(node_id);
            if (node.m_port != NODE::NO_PORT && node.m_port >= NODE::NUM_INPUT_PORT_TYPES) {
                CDB_RE_CHECK(parent == KGL::INVALID_ID, "network.get_parent( node_id ) == KGL::INVALID_ID");
                const auto find_it = oterm_lookup.find(node);
                CDB_RE_CHECK(find_it != oterm_lookup.end(), "find_it != oterm_lookup.end()");
                lookup[node_id] = routing.insert_source(find_it->second).first;
            } else if (node.m_port == NODE::NO_PORT && node.m_id != 0xFFFFFFFFu) {
                int parent_id = -1;
                if (parent != KGL::INVALID_ID) {
                    const auto find_it = lookup.find(parent);
                    CDB_RE_CHECK(find_it != lookup.end(), "find_it != lookup.end()");
                    parent_id = find_it->second;
                }
                lookup[node_id] = routing.append_child(parent_id, static_cast<int>(node.m_id & 0x7FFFFFFFu));
            } else {
                CDB_RE_CHECK(parent != KGL::INVALID_ID, "one_id != KGL::INVALID_ID");
                const auto find_it = lookup.find(parent);
                CDB_RE_CHECK(find_it != lookup.end(), "find_it != lookup.end()");
                CDB_RE_CHECK(find_it->second != KGL::INVALID_ID, "one_id != KGL::INVALID_ID");
                const auto term_it = iterm_lookup.find(node);
                CDB_RE_CHECK(term_it != iterm_lookup.end(), "find_it != iterm_lookup.end()");
                routing.insert_sink(find_it->second, term_it->second);
            }
            std::vector<int> children;
            for (int c = network.get_first_child(node_id); c != KGL::INVALID_ID; c = network.get_next_sibling(c))
                children.push_back(c);
            stack.insert(stack.end(), children.rbegin(), children.rend());
        }
    }
    (void)port_map;

    routing.split_at_all_routing_registers();
    const std::size_t bytes = 24 * routing.m_forest.num_node_ids() + 8 * routing.m_atom_ports.ports.capacity() +
                              12 * routing.m_atom_ports.port_info.capacity() + 40;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Created CDB_RE_ROUTING from stitched_network: %u bytes",
                    static_cast<unsigned>(bytes));
}

namespace {
void restore_trees(CDB_RE_ROUTING& routing, const CDB_RE_ROUTING_READ_ONLY& copy) {
    using CF = CDB_RE_ROUTING_READ_ONLY::forest_id_type;
    const auto& forest = copy.m_forest;
    std::vector<std::pair<CF, int>> stack;
    for (CF r = forest.get_first_root(); r.is_valid(); r = forest.get_next_sibling(r)) {
        stack.emplace_back(r, KGL::INVALID_ID);
        while (!stack.empty()) {
            auto [node, parent] = stack.back();
            stack.pop_back();
            const int id = parent == KGL::INVALID_ID ? routing.m_forest.insert_root(forest.get_node(node))
                                                     : routing.m_forest.append_child(parent, forest.get_node(node));
            std::vector<CF> children;
            for (CF c = forest.get_first_child(node); c.is_valid(); c = forest.get_next_sibling(c))
                children.push_back(c);
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, id);
        }
    }
}
}  // namespace

namespace {
// Gives the restored nodes the ids they had in the copied store. The copy's
// nodes were created 0, 1, 2, ... in pre-order, i.e. in payload-position
// order, so position k is renumbered to ids[k]; ids never listed become free
// slots.
void restore_node_ids(CDB_RE_ROUTING& routing, std::vector<int> ids) {
    if (ids.empty()) return;
    auto& forest = routing.m_forest;
    const int live = forest.num_nodes();
    const int max_id = *std::max_element(ids.begin(), ids.end());
    if (live <= max_id) {
        forest.reserve(static_cast<std::size_t>(max_id) + 1);
        std::vector<int> placeholders;
        for (int i = live; i <= max_id; ++i) placeholders.push_back(forest.insert_root(CDB_RE_ROUTING_PAYLOAD{}));
        for (const int p : placeholders) forest.erase(p);
    }
    ids.resize(static_cast<std::size_t>(forest.num_node_ids()), KGL::INVALID_ID);
    forest.reindex(ids);
}

// Marks and pairs the register port nodes of every routing register of the
// attached netlist.
void restore_register_pairs(CDB_RE_ROUTING& routing) {
    const CDB_RE_ROUTING_HIPI_SPLIT split;
    for (CDB_ATOM_NODE* atom : routing.m_atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        if (static_cast<std::int32_t>(atom->get_location_index()) > -2) continue;
        const CDB_ATOM_ITERM* const iterm = atom->get_input_term_by_type(HIPI_INPUT_PORT_TYPE, 0);
        const CDB_ATOM_OTERM* const oterm = atom->get_output_term_by_type(HIPI_OUTPUT_PORT_TYPE, 0);
        if (iterm == nullptr || oterm == nullptr) continue;
        const int r = routing.get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), split);
        const KTL_TINY_VECTOR<int>& inputs = routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), split);
        if (r == KGL::INVALID_ID || inputs.empty()) continue;
        for (const int i : inputs) {
            routing.pair_routing_register_nodes(r, i);
            ++routing.m_num_hipi_sinks;
        }
        ++routing.m_num_hipi_registers;
    }
}
}  // namespace

void CDB_RE_ROUTING_MODIFIER::restore_from_read_only(CDB_RE_ROUTING_READ_ONLY&& copy) {
    CDB_RE_ROUTING& routing = *m_routing;
    CDB_ATOM_NETLIST* const netlist = routing.m_atom_netlist;
    routing.clear();
    routing.attach_atom_netlist(netlist, CDB_TRAVERSE::FLATTEN);
    routing.m_atom_ports.port_info = std::move(copy.m_atom_ports.port_info);
    routing.m_atom_ports.ports = std::move(copy.m_atom_ports.ports);
    copy.m_atom_ports.port_info.clear();
    copy.m_atom_ports.ports.clear();
    restore_trees(routing, copy);
    std::vector<int> ids = std::move(copy.m_node_ids);
    copy.m_node_ids.clear();
    restore_node_ids(routing, std::move(ids));
    routing.rebuild_terminal_maps();
    if (routing.is_attached()) restore_register_pairs(routing);
    m_routing_elements_changed = true;
    ++routing.m_count;
}

void CDB_RE_ROUTING_MODIFIER::restore_from_read_only(const CDB_RE_ROUTING_READ_ONLY& copy) {
    CDB_RE_ROUTING_READ_ONLY scratch;
    scratch.m_atom_ports = copy.m_atom_ports;
    scratch.m_node_ids = copy.m_node_ids;
    // Only the records and ids are taken; the trees are read from `copy`.
    CDB_RE_ROUTING& routing = *m_routing;
    CDB_ATOM_NETLIST* const netlist = routing.m_atom_netlist;
    routing.clear();
    routing.attach_atom_netlist(netlist, CDB_TRAVERSE::FLATTEN);
    routing.m_atom_ports = std::move(scratch.m_atom_ports);
    restore_trees(routing, copy);
    restore_node_ids(routing, std::move(scratch.m_node_ids));
    routing.rebuild_terminal_maps();
    if (routing.is_attached()) restore_register_pairs(routing);
    m_routing_elements_changed = true;
    ++routing.m_count;
}
