// Rebuilding a routing store through its modifier: from a stitched network
// (routing elements with the atom terminals stitched on), with the fix-ups a
// configuration port map asks for, and from a read-only copy (same trees,
// same node ids).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_modifier.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dbcm/dbcm_bundle.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/hipi/hipi_util.h"
#include "platform/mem/mem_initializer.h"
#include "platform/u2b2/u2b2_port_map.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

using NODE = CDB_RE_STITCHED_NETWORK_NODE;

// The clock input of registers and logic cells.
constexpr auto CLOCK_PORT_TYPE = static_cast<DB_INPUT_PORT_TYPE>(7);
// Register modes whose global inputs reach their top-level port directly.
constexpr auto GLOBAL_INPUT_MODE_A = static_cast<DEV_PHYS_IMPL_ENUM>(392);
constexpr auto GLOBAL_INPUT_MODE_B = static_cast<DEV_PHYS_IMPL_ENUM>(401);
// The element kind of the clock multiplexer that a mode-B register keeps.
constexpr auto GLOBAL_CLOCK_MUX_KIND = static_cast<DEV_ELEMENT_ENUM>(282);
// Port-map type of the device ports a terminal is mapped to.
constexpr bool TOP_LEVEL_PORTS = true;

// Numbers the debug dumps of create_from_stitched_network, from 0.
std::uint64_t s_debug_count = 0;

// The fix-ups that a port map asks for, over a freshly built store (no
// routing register is split yet). Each sink they add is one modification.
class PORT_MAP_FIX_UPS {
  public:
    PORT_MAP_FIX_UPS(CDB_RE_ROUTING& routing, const U2B2_PORT_MAP_INTERFACE& port_map)
        : m_routing(routing), m_port_map(port_map) {
        m_die = CDB_RE_ROUTING::get_dygr_die_info();
        m_route_info = CDB_RE_ROUTING::get_dygr_route_info();
        const DEV_DEVICE* const dev_device = DMGR_UTILITY::get_current_device();
        const DBCM_BUNDLE* bundle = DBCM_BUNDLE_SINGLETON::get_bundle();
        m_dbcm_util = cut_dev_obtain_dygr_dbcm_util(m_die, bundle != nullptr ? bundle->get_device() : nullptr);
        m_hipi = HIPI::UTIL::obtain(dev_device);
        CDB_RE_CHECK(m_hipi != nullptr, "hipi_util");
    }

    // Applies both fix-ups to every atom; returns the number of sinks added.
    unsigned apply(CDB_ATOM_NETLIST* netlist) {
        for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
            if (atom->is_lcell_comb()) {
                lcell_inputs(atom);
            } else if ((atom->is_ff() && has_mode(atom, GLOBAL_INPUT_MODE_A)) ||
                       (atom->is_ff() && has_mode(atom, GLOBAL_INPUT_MODE_B)) ||
                       (atom->is_lutram() && !atom->is_ff())) {
                global_inputs(atom);
            }
        }
        return m_added;
    }

  private:
    // Only a modal atom has a mode to ask for (asking any other is an
    // internal error of the atom netlist): a register without one has
    // neither mode.
    static bool has_mode(const CDB_ATOM_NODE* atom, DEV_PHYS_IMPL_ENUM mode) {
        return atom->is_modal() && atom->get_mode() == mode;
    }
    const KTL_TINY_VECTOR<int>& sinks_of(const CDB_ATOM_ITERM* iterm) const {
        return m_routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), CDB_RE_ROUTING_HIPI_SKIP());
    }
    int parent(int id) const { return m_routing.get_parent(id, CDB_RE_ROUTING_HIPI_SKIP()); }
    bool is_routing_element(int id) const { return m_routing.get_payload(id).is_routing_element(); }
    // The routing-graph index of a routing-element node; -1 when the graph has no such element.
    int element_index(int id) const {
        const DYGR_ROUTE_ELEMENT* element = m_route_info->get_route_element(m_routing.get_payload(id).get_gid());
        return element == nullptr ? -1 : element->get_index();
    }
    // The skip-view last child as the descent sees it: the stored last
    // child, or the stored last child of its corresponding node when that
    // is a register port node.
    int last_child(int id) const {
        const int last = m_routing.get_forest().get_last_child(id);
        if (last == KGL::INVALID_ID || !m_routing.is_hipi_node(last)) return last;
        return m_routing.get_forest().get_last_child(m_routing.get_corresponding_hipi_id(last));
    }
    // The node reached from c by single-child descent to a node without
    // stored children; -1 when the descent branches.
    int single_child_end(int c) const {
        while (m_routing.get_forest().get_first_child(c) != KGL::INVALID_ID) {
            const int first = m_routing.get_first_child(c, CDB_RE_ROUTING_HIPI_SKIP());
            if (first != last_child(c)) return KGL::INVALID_ID;
            c = first;
        }
        return c;
    }
    void add_sink(int parent_id, const CDB_ATOM_ITERM* iterm) {
        m_routing.insert_sink(parent_id, iterm);
        ++m_added;
    }

    void lcell_inputs(CDB_ATOM_NODE* atom);
    void register_clock(const CDB_ATOM_ITERM* iterm, int hipi_node, int branch);
    void global_inputs(CDB_ATOM_NODE* atom);

    CDB_RE_ROUTING& m_routing;
    const U2B2_PORT_MAP_INTERFACE& m_port_map;
    const DYGR_DIE_INFO* m_die = nullptr;
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> m_dbcm_util;
    std::shared_ptr<HIPI::UTIL> m_hipi;
    unsigned m_added = 0;
};

// A logic-cell input whose routing passes a hyper-register element R also
// gets a sink at the mirror element of its input pin: the pin of the same
// group of eight, in the complementary slot, at the end of a single-child
// branch below R's parent.
void PORT_MAP_FIX_UPS::lcell_inputs(CDB_ATOM_NODE* atom) {
    const DYGR_PLACE_INFO* place_info = m_die->get_place_info();
    CDB_RE_CHECK(place_info != nullptr, "place_info");
    for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
        if (iterm == nullptr) continue;
        if (sinks_of(iterm).size() != 1 || iterm->is_used_as(CLOCK_PORT_TYPE)) continue;
        const int pin = parent(sinks_of(iterm)[0]);
        int hipi_node = pin;
        while (hipi_node != KGL::INVALID_ID &&
               !(is_routing_element(hipi_node) &&
                 m_hipi->is_hipi(m_routing.get_payload(hipi_node).get_gid(), m_route_info, place_info)))
            hipi_node = parent(hipi_node);
        if (hipi_node == KGL::INVALID_ID) continue;
        const int fork = parent(hipi_node);
        if (fork == KGL::INVALID_ID || !is_routing_element(pin)) continue;
        const int i = element_index(pin);
        if (i < 0) continue;
        for (int branch = m_routing.get_first_child(fork, CDB_RE_ROUTING_HIPI_SKIP()); branch != KGL::INVALID_ID;
             branch = m_routing.get_next_sibling(branch, CDB_RE_ROUTING_HIPI_SKIP())) {
            const int end = single_child_end(branch);
            if (end == KGL::INVALID_ID || !is_routing_element(end)) continue;
            const int j = element_index(end);
            if (j < 0 || j / 8 != i / 8 || i % 8 + j % 8 != 7) continue;
            add_sink(end, iterm);
            register_clock(iterm, hipi_node, branch);
            break;
        }
    }
}

// When the input is driven by the routing register placed on the
// hyper-register element, the register's clock also gets a sink at the clock
// multiplexer of the mirror branch.
void PORT_MAP_FIX_UPS::register_clock(const CDB_ATOM_ITERM* iterm, int hipi_node, int branch) {
    if (!iterm->is_connected(false)) return;
    const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
    if (source == nullptr) return;
    const CDB_ATOM_NODE* driver = source->get_my_node();
    if (driver->get_location_index() != m_routing.get_payload(hipi_node).get_gid()) return;
    const CDB_ATOM_ITERM* clock = driver->get_input_term_by_type(CLOCK_PORT_TYPE, 0);
    if (clock == nullptr || sinks_of(clock).size() != 1) return;
    const int mux_parent = parent(sinks_of(clock)[0]);
    if (mux_parent == KGL::INVALID_ID) return;
    const int clock_fork = parent(mux_parent);
    if (clock_fork == KGL::INVALID_ID) return;
    const std::shared_ptr<HIPI::UTIL> hipi = HIPI::UTIL::obtain(DMGR_UTILITY::get_current_device());
    if (hipi == nullptr) return;
    const std::vector<DEV_GLOBAL_ID> muxes = hipi->get_hipi_clk_muxes(m_routing.get_payload(branch).get_gid());
    // A branch without clock multiplexers has none to take the clock to.
    if (muxes.empty()) return;
    for (int z = m_routing.get_first_child(clock_fork, CDB_RE_ROUTING_HIPI_SKIP()); z != KGL::INVALID_ID;
         z = m_routing.get_next_sibling(z, CDB_RE_ROUTING_HIPI_SKIP())) {
        if (m_routing.get_forest().get_first_child(z) == KGL::INVALID_ID && is_routing_element(z) &&
            m_routing.get_payload(z).get_gid() == muxes.front()) {
            add_sink(z, clock);
            return;
        }
    }
}

// A global input of a register or memory cell hangs directly under the
// routing element of its top-level device port, when that element is on
// its path.
void PORT_MAP_FIX_UPS::global_inputs(CDB_ATOM_NODE* atom) {
    const std::uint32_t location = atom->get_location_index();
    if (static_cast<std::int32_t>(location) < 0) return;
    if (atom->is_ff() && has_mode(atom, GLOBAL_INPUT_MODE_B)) {
        const std::vector<DEV_GLOBAL_ID> muxes = m_hipi->get_hipi_clk_muxes(location);
        if (!muxes.empty()) {
            const DYGR_ROUTE_ELEMENT* mux = m_route_info->get_route_element(muxes.front());
            if (mux == nullptr || mux->get_element_enum() != GLOBAL_CLOCK_MUX_KIND) return;
        }
    }
    for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
        if (iterm == nullptr) continue;
        const unsigned kind = iterm->get_global_type();
        if (kind == 0 || kind == 1 || kind == 3 || kind == 4) continue;
        const KTL_SMALL_VECTOR<std::uint64_t> ports = m_port_map.get_port_ids(iterm, TOP_LEVEL_PORTS);
        if (ports.empty()) continue;
        const KTL_TINY_VECTOR<int>& sinks = sinks_of(iterm);
        if (sinks.empty() || sinks[0] == KGL::INVALID_ID) continue;
        const int sink = sinks[0];
        const DEV_GLOBAL_ID port_gid = m_dbcm_util->get_top_level_dygr_port_gid(ports[0]);
        for (int up = parent(sink); up != KGL::INVALID_ID; up = parent(up)) {
            if (is_routing_element(up) && m_routing.get_payload(up).get_gid() == port_gid) {
                cdb_re_routing_state(m_routing).m_forest.move_tree_under(up, sink);
                break;
            }
        }
    }
}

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
    if (port_map != nullptr) {
        const unsigned added = PORT_MAP_FIX_UPS(routing, *port_map).apply(nl);
        for (unsigned i = 0; i < added; ++i) count_change(false);
    }

    routing.split_at_all_routing_registers();
    const std::size_t bytes = 24 * routing.m_forest.get_node_data().capacity() +
                              8 * routing.m_atom_ports.ports.capacity() +
                              12 * routing.m_atom_ports.port_info.capacity() + 40;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Created CDB_RE_ROUTING from stitched_network: %u bytes",
                    static_cast<unsigned>(bytes));
    if (CDB_RE_ROUTING_INI::debug_mode()) {
        routing.debug_dump<CDB_RE_ROUTING_HIPI_SKIP>("create_from_stitched_network." + m_name + "." +
                                                     std::to_string(s_debug_count) + ".rt");
        ++s_debug_count;
    }
}

namespace {
void restore_trees(CDB_RE_ROUTING& routing, const CDB_RE_ROUTING_READ_ONLY& copy) {
    using CF = CDB_RE_ROUTING_READ_ONLY::forest_id_type;
    const auto& forest = copy.m_forest;
    auto& target = cdb_re_routing_state(routing).m_forest;
    std::vector<std::pair<CF, int>> stack;
    for (CF r = forest.get_first_root(); r.is_valid(); r = forest.get_next_sibling(r)) {
        stack.emplace_back(r, KGL::INVALID_ID);
        while (!stack.empty()) {
            auto [node, parent] = stack.back();
            stack.pop_back();
            const int id = parent == KGL::INVALID_ID ? target.insert_root(forest.get_node(node))
                                                     : target.append_child(parent, forest.get_node(node));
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
    auto& forest = cdb_re_routing_state(routing).m_forest;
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
    for (CDB_ATOM_NODE* atom : routing.get_atom_netlist()->nodes(CDB_TRAVERSE::FLATTEN)) {
        if (static_cast<std::int32_t>(atom->get_location_index()) > -2) continue;
        const CDB_ATOM_ITERM* const iterm = atom->get_input_term_by_type(CDB_RE_HIPI_INPUT_PORT_TYPE, 0);
        const CDB_ATOM_OTERM* const oterm = atom->get_output_term_by_type(CDB_RE_HIPI_OUTPUT_PORT_TYPE, 0);
        if (iterm == nullptr || oterm == nullptr) continue;
        const int r = routing.get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), split);
        const KTL_TINY_VECTOR<int>& inputs = routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), split);
        if (r == KGL::INVALID_ID || inputs.empty()) continue;
        for (const int i : inputs) {
            routing.pair_routing_register_nodes(r, i);
            ++cdb_re_routing_state(routing).m_num_hipi_sinks;
        }
        ++cdb_re_routing_state(routing).m_num_hipi_registers;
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
