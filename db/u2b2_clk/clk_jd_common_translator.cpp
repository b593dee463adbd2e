// The JD common clock translator (see its header).
#include "db/u2b2_clk/clk_jd_common_translator.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_routing_network_view.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/gen/gen_number.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dev_clk_burst_conf.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_block_ports.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_port_map_type.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "suite/u2b2/u2b2_netlist.h"

// Maps atom terminals to the clock block ports their routing reaches, and sets the attributes of
// clock burst, divider, gate and row mux instances. initialize_serial_data has to run first,
// because the mapping and the routing-based translations use m_route_info without testing it.
// Whether an element is used is decided by routed_node, where a negative answer means unused.
// Unused gates, muxes, dividers and burst counters are written as well: they are powered down and
// given a fixed selection or mode, not left open.
#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_jd_common_translator"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");

// Null covers two cases, an instance without an intent and an intent without the attribute, so
// callers can use the result as a plain presence test.
const DBCM_ATTRIBUTE_DEFINITION* attribute_of(const DBCM_INSTANCE& instance, KSYM name) {
    const DBCM_INTENT* intent = instance.get_intent();
    return intent != nullptr ? intent->get_attribute_definition(name) : nullptr;
}

// powermode_dc = `dc`; powerdown_mode = `legal` when the attribute takes it, else `fallback`.
void set_power(DBCM_INSTANCE& instance, KSYM dc, KSYM legal, KSYM fallback) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    instance.set_symbol(BCM::powermode_dc, dc);  // nothing where the attribute is missing
    // Some instances take "TRUE" or "FALSE" here and others POWER_UP or POWER_DOWN. Asking the
    // definition lets one helper serve both. The fallback is written without being tested.
    if (const DBCM_ATTRIBUTE_DEFINITION* mode = attribute_of(instance, BCM::powerdown_mode); mode != nullptr) {
        instance.set_symbol(BCM::powerdown_mode, mode->accepts(legal) ? legal : fallback);
    }
}
}  // namespace

// The two symbols are interned once here, as the power helpers use them on every call.
CLK_JD_COMMON_TRANSLATOR::CLK_JD_COMMON_TRANSLATOR()
    : m_false(KSYM::use(KSYM::use_namespace("BCM"), "FALSE")), m_true(KSYM::use(KSYM::use_namespace("BCM"), "TRUE")) {}

// The stand-in routing graph is loaded whenever it exists.
void CLK_JD_COMMON_TRANSLATOR::initialize_serial_data() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DYGR_DIE_INFO* die = device != nullptr ? dygr_get_die_info(device) : nullptr;
    // Pointers that are already set are kept, so a second call changes nothing. Without a device
    // or die the pointer stays null and the check fails.
    if (m_route_info == nullptr) {
        m_route_info = die != nullptr ? die->get_route_info() : nullptr;
        U2B2_CLK_CHECK(m_route_info != nullptr, "m_route_info && m_route_info->is_data_loaded()");
    }
    if (m_place_info == nullptr) {
        m_place_info = die != nullptr ? die->get_place_info() : nullptr;
        U2B2_CLK_CHECK(m_place_info != nullptr && m_place_info->is_data_loaded(),
                       "m_place_info && m_place_info->is_data_loaded()");
    }
}

void CLK_JD_COMMON_TRANSLATOR::powerup(DBCM_INSTANCE& instance) const {
    // The attribute has inverted sense: powering up writes "FALSE" to powerdown_mode, or POWER_UP
    // where "FALSE" is not accepted.
    set_power(instance, U2B2_CLK_SYMBOLS::BCM::POWERUP, m_false, U2B2_CLK_SYMBOLS::BCM::POWER_UP);
}

void CLK_JD_COMMON_TRANSLATOR::powerdown(DBCM_INSTANCE& instance) const {
    set_power(instance, U2B2_CLK_SYMBOLS::BCM::POWERDOWN, m_true, U2B2_CLK_SYMBOLS::BCM::POWER_DOWN);
}

// Loads an entry with everything later checks need about one intent. The intent must not be null.
// Attributes it lacks keep a null definition, which check answers with false.
void CLK_JD_COMMON_TRANSLATOR::DEFINITIONS::fill(ENTRY& entry, const DBCM_INTENT* intent) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    // The order has to match the ATTRIBUTE enumerators, because check indexes m_definitions with
    // the enumerator while this loop fills it by position.
    static const std::array<KSYM, COUNT> s_names = {BCM::powermode_dc, BCM::powerdown_mode, BCM::sel, BCM::clkgate_dft,
                                                    BCM::clkgate_cfg};
    entry.m_intent = intent;
    for (std::size_t a = 0; a < COUNT; ++a) {
        const DBCM_ATTRIBUTE_DEFINITION* definition = intent->get_attribute_definition(s_names[a]);
        entry.m_definitions[a] = definition;
        // Both remembered values start as the null symbol, with its own answer.
        const bool null_accepted = definition != nullptr && definition->accepts(KSYM());
        entry.m_checked[a] = {{KSYM(), KSYM()}, {null_accepted, null_accepted}, 0};
    }
}

// Asks the definition afresh and remembers the answer, refusals included. A missing attribute
// accepts nothing.
bool CLK_JD_COMMON_TRANSLATOR::DEFINITIONS::ENTRY::check(ATTRIBUTE attribute, KSYM value) {
    const DBCM_ATTRIBUTE_DEFINITION* definition = m_definitions[attribute];
    const bool accepted = definition != nullptr && definition->accepts(value);
    CHECKED& c = m_checked[attribute];
    c.m_values[c.m_next] = value;
    c.m_accepted[c.m_next] = accepted;
    // Flips between 0 and 1, so the older of the two answers is replaced. After values A, B and C,
    // slot 0 holds C and slot 1 holds B.
    c.m_next ^= 1;
    return accepted;
}

void CLK_JD_COMMON_TRANSLATOR::p2c_powerup(DBCM_INSTANCE& instance) const { powerup(instance); }

// Powers down the block together with the parts below it that have power settings of their own:
// the two P2C muxes, the test block and, where it exists, the burst output mux. Powering down the
// parent alone would leave the children's attributes open.
void CLK_JD_COMMON_TRANSLATOR::p2c_powerdown(DBCM_INSTANCE& instance) const {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    powerdown(instance);
    for (const KSYM mux : {BCM::mp2c_mux_top, BCM::mp2c_mux_bot}) {
        DBCM_INSTANCE child = instance.get_child_instance(mux);
        powerdown(child);
    }
    DBCM_INSTANCE test_block = instance.get_child_instance(BCM::cc_dcm_test);
    powerdown(test_block);
    // The 4:1 mux of the test block comes in two forms, either an attribute of the block itself or
    // a child with its own selection. The attribute is preferred when present.
    if (attribute_of(test_block, BCM::clkmux_dft) != nullptr) {
        test_block.set_symbol(BCM::clkmux_dft, BCM::CLKOFF);
    } else if (test_block.has_child_instance(BCM::burstout_int)) {
        DBCM_INSTANCE burst_out = test_block.get_child_instance(BCM::burstout_int);
        // Gives the powered-down mux a definite selection, so dcm41_sel is not left open.
        burst_out.set_symbol(BCM::dcm41_sel, BCM::CLKIN0);
        powerdown(burst_out);
    } else {
        // With neither form there is nothing to switch off, and this is treated as an error, not
        // ignored.
        U2B2_CLK_FAIL("Unable to configure the 4:1 mux in the cc_dcm_test");
    }
}

// ---------------------------------------------------------------- port mapping

namespace {

using VIEW = CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>;

// Top-level graph of the clock network's block connections.
constexpr std::uint32_t k_blc_graph = 1;
// This kind and the next two are the only location elements port_map_atom handles.
constexpr DEV_ELEMENT_ENUM k_clock_gate_block = DEV_ELEMENT_CLK_GATE;
constexpr DEV_ELEMENT_ENUM k_clock_burst_block = static_cast<DEV_ELEMENT_ENUM>(1073);
constexpr DEV_ELEMENT_ENUM k_clock_divider_block = static_cast<DEV_ELEMENT_ENUM>(1078);
// find_mux_input demands this kind for the element that drives a routed mux.
constexpr DEV_ELEMENT_ENUM k_rowclkmux41_re = DEV_ELEMENT_CC_ROWCLKMUX41_RE;

constexpr auto k_inclk = static_cast<DB_INPUT_PORT_TYPE>(3614);
constexpr auto k_enable = static_cast<DB_INPUT_PORT_TYPE>(179);
constexpr auto k_outclk = static_cast<DB_OUTPUT_PORT_TYPE>(4546);
// The divider has three outputs, and port_map_atom tries them in this order.
constexpr DB_OUTPUT_PORT_TYPE k_clock_div[] = {static_cast<DB_OUTPUT_PORT_TYPE>(15003),
                                               static_cast<DB_OUTPUT_PORT_TYPE>(15004),
                                               static_cast<DB_OUTPUT_PORT_TYPE>(15005)};

std::string to_lower(std::string text) {
    // std::tolower is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the detour through unsigned char.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The routing-store node of element `gid`; -1 when the routing does not use it.
int routed_node(std::uint32_t gid) {
    // The local shared pointer keeps the cache alive during the lookup. Without a cache every
    // element counts as unused.
    const std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> cache = u2b2_get_blc_re_gid_to_cdb_re_routing_id_cache();
    return cache != nullptr ? cache->get_cdb_re_routing_id(gid) : -1;
}

VIEW make_view(const CDB_RE_ROUTING& routing) {
    // Restricts the routing to edges of the BLC graph, so that a walk stops at the block's
    // boundary and does not run on through the rest of the net.
    return VIEW(routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), k_blc_graph});
}

const CDB_RE_ROUTING& routing_of(const U2B2_CONFIG* config) {
    const CDB_RE_ROUTING* routing = config->get_routing();
    U2B2_CLK_CHECK(routing != nullptr, "routing");
    return *routing;
}

// The same few port names recur in every tile: each thread keeps the
// symbols of the names it lowered last, checked against their text.
struct LOWERED {
    // Address of the name last stored in this slot. It is compared but never followed, so it does
    // no harm when the string behind it is gone.
    const std::string* m_key = nullptr;
    // A copy of the name as found, before lowering. It guards against a different text turning up
    // at the same address.
    std::string m_text;
    KSYM m_symbol;
};
using LOWERED_NAMES = std::array<LOWERED, 256>;

LOWERED_NAMES& lowered_names() {
    // One table for each thread, so entries are read and replaced without a lock.
    thread_local LOWERED_NAMES s_lowered;
    return s_lowered;
}

// The BLC port name of routing-store node `node`, lowered and interned in
// namespace 1; null when its element is no BLC port. `lowered` is the
// thread's lowered_names().
KSYM blc_port_of(const DYGR_ROUTE_INFO& route_info, const CDB_RE_ROUTING& routing, int node, LOWERED_NAMES& lowered) {
    const std::uint32_t gid = routing.get_payload(node).get_gid();
    // An element that belongs to no BLC block gives the null symbol, and both mapping methods take
    // that as nothing to map.
    if (route_info.get_blc_place_block_gid(gid) == DEV_ILLEGAL_GLOBAL_ID) return KSYM();
    const std::string* name = nullptr;
    if (route_info.get_blc_identifiers_of(gid, nullptr, nullptr, &name)) {
        // The slot comes from the address with its low four bits dropped, since these vary little
        // between strings. Address 0x1230 gives 0x123, which is 291, and 291 modulo 256 is slot
        // 35. Two names that share a slot simply replace each other.
        LOWERED& entry = lowered[(reinterpret_cast<std::uintptr_t>(name) >> 4) % lowered.size()];
        // Both tests are needed: the key rejects another string in the same slot, and the text
        // rejects new contents at an old address.
        if (entry.m_key != name || entry.m_text != *name) {
            entry.m_symbol = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), to_lower(*name));
            entry.m_text = *name;
            entry.m_key = name;
        }
        return entry.m_symbol;
    }
    // No identifiers: the checks below say why.
    const DYGR_ROUTE_ELEMENT* re = route_info.get_route_element(gid);
    U2B2_CLK_CHECK(re != nullptr, "re");
    const DEV_ELEMENT_ENUM re_type = re->get_element_enum();
    const int re_index = re->get_index();
    DEV_ELEMENT_ENUM blk_type{};
    BLC_PORT_TYPE port_dir{};
    std::string port_name;
    // Second lookup, by element type and index, which copies the name out. Its result is not kept
    // in the table, because there is no lasting string address to use as a key.
    U2B2_CLK_CHECK(route_info.get_blc_identifiers(re_type, re_index, &blk_type, &port_dir, &port_name),
                   "m_route_info->get_blc_identifiers(re_type, re_index, &blk_type, &port_dir, &port_name )");
    return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), to_lower(port_name));
}

// Serves input and output terminals alike. Fields that are not set here keep their defaults, so
// the register flags are not touched.
template <class TERM>
U2B2_LOGICAL_PORT logical_port_of(const TERM* term) {
    U2B2_LOGICAL_PORT port;
    port.m_atom_id = static_cast<std::uint32_t>(term->get_my_node()->get_id());
    port.m_port_id = term->get_port_symbol().get_symbol();
    port.m_port_offset = term->get_literal_index();
    return port;
}

template <class TERM>
void l_port_map(const TERM* term, U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, const DBCM_DEVICE* device,
                KSYM port_name, bool top_level) {
    // The port is sought on the configuration's own instance, by the lowered BLC name.
    const std::int64_t target = device->get_port_id(config->get_instance_id(), port_name);
    port_map_db->map(logical_port_of(term), target,
                     top_level ? U2B2_PORT_MAP_TYPE_TOP_LEVEL : U2B2_PORT_MAP_TYPE_TIMING);
}

}  // namespace

// Finds the block port that feeds an input by climbing the routing from the atom's pin to the root
// of the BLC graph. An input has a single driver path, so at most one map results.
void CLK_JD_COMMON_TRANSLATOR::port_map_iterm(const CDB_ATOM_ITERM* iterm, U2B2_PORT_MAP_DB* port_map_db,
                                              const U2B2_CONFIG* config, const DBCM_CHIP* chip, bool top_level) const {
    if (!iterm->is_connected(false)) return;
    const CDB_ATOM_NODE* atom = iterm->get_my_node();
    // The pin's route element is identified by the atom's location index and the use the terminal
    // was given in placement.
    const DEV_GLOBAL_ID gid = m_route_info->get_iport_gid(static_cast<std::int32_t>(atom->get_location_index()),
                                                          iterm->get_any_usage_as(), 0);
    U2B2_CLK_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "re_gid != DEV_ILLEGAL_GLOBAL_ID");
    int node = routed_node(gid);
    // A connected terminal whose pin is not in the routing store has no path to follow and is left
    // out without an error.
    if (node < 0) return;
    const CDB_RE_ROUTING& routing = routing_of(config);
    const VIEW view = make_view(routing);
    // Keeps the last node that still has a parent in view. With node 12 below 8 and 8 below 3,
    // where 3 has no parent in the view, the loop ends with node 3, and its port is mapped.
    for (int parent = view.get_parent(node); parent != KGL::INVALID_ID; parent = view.get_parent(node)) node = parent;
    const KSYM port = blc_port_of(*m_route_info, routing, node, lowered_names());
    if (!port.is_null()) l_port_map(iterm, port_map_db, config, chip->get_device(), port, top_level);
}

// Finds the block ports an output reaches by walking down from the atom's pin. One output can fan
// out to several ports, so all leaves are gathered first and mapped in a single call.
void CLK_JD_COMMON_TRANSLATOR::port_map_oterm(const CDB_ATOM_OTERM* oterm, U2B2_PORT_MAP_DB* port_map_db,
                                              const U2B2_CONFIG* config, const DBCM_CHIP* chip, bool top_level) const {
    // An output without local fanout drives nothing here and needs no map.
    if (!oterm->has_fanout(CDB_TRAVERSE::LOCAL)) return;
    const CDB_ATOM_NODE* atom = oterm->get_my_node();
    const DEV_GLOBAL_ID gid = m_route_info->get_oport_gid(static_cast<std::int32_t>(atom->get_location_index()),
                                                          oterm->get_any_usage_as(), 0);
    U2B2_CLK_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "re_gid != DEV_ILLEGAL_GLOBAL_ID");
    const int start = routed_node(gid);
    if (start < 0) return;
    const CDB_RE_ROUTING& routing = routing_of(config);
    const CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED pred{CDB_RE_ROUTING::get_dygr_route_info(), k_blc_graph};
    const DBCM_DEVICE* device = chip->get_device();
    // The leaves' block ports, mapped together once the walk is done (the
    // same maps in the same order as one by one).
    thread_local std::vector<std::int64_t> s_targets;
    // Together with s_targets this keeps its capacity between calls, which saves an allocation for
    // each terminal.
    thread_local std::vector<int> s_parents;
    std::vector<std::int64_t>& targets = s_targets;
    std::vector<int>& parents = s_parents;  // the view parents of `node` up to `start`
    LOWERED_NAMES& lowered = lowered_names();
    // The vectors belong to the thread and still hold the previous terminal's entries, which would
    // otherwise be mapped to this one.
    targets.clear();
    parents.clear();
    // The view's leaves below `start` from left to right, as its post order
    // meets them, each view edge tested once: the first child of a node and
    // the next child after one, in store order, joined by a view edge.
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    // Returns `c` itself if its edge is in the graph, else the first later sibling whose edge is,
    // else the invalid id. Children outside the BLC graph are thereby passed over along with all
    // that lies below them.
    const auto next_child = [&](int parent, int c) {
        for (; c != KGL::INVALID_ID; c = routing.get_next_sibling(c, skip)) {
            if (pred(routing, parent, c)) return c;
        }
        return static_cast<int>(KGL::INVALID_ID);
    };
    int node = start;
    for (;;) {
        // Goes down first: as long as a child exists, the current node is pushed and the child is
        // taken up. Falling out of this step means `node` is a leaf.
        const int child = next_child(node, routing.get_first_child(node, skip));
        if (child != KGL::INVALID_ID) {
            parents.push_back(node);
            node = child;
            continue;
        }
        const KSYM port = blc_port_of(*m_route_info, routing, node, lowered);
        // Leaves that are no BLC port add no target, so the list may stay empty.
        if (!port.is_null()) targets.push_back(device->get_port_id(config->get_instance_id(), port));
        // Climbs until some ancestor has another child in view. Take start 1 with children 2 and
        // 3, and 4 below 2. The walk descends to 4 and records it, climbs to 2, moves on to 3 and
        // records it, then climbs back to 1 and ends.
        while (!parents.empty()) {
            const int sibling = next_child(parents.back(), routing.get_next_sibling(node, skip));
            if (sibling != KGL::INVALID_ID) {
                node = sibling;
                break;
            }
            node = parents.back();
            parents.pop_back();
        }
        // Finding a sibling leaves at least one parent on the stack, so this holds only when the
        // climb has come back to the start. A start without children ends here after its first
        // pass.
        if (parents.empty() && node == start) break;
    }
    port_map_db->map(logical_port_of(oterm), targets.data(), targets.size(),
                     top_level ? U2B2_PORT_MAP_TYPE_TOP_LEVEL : U2B2_PORT_MAP_TYPE_TIMING);
}

// Maps the terminals that matter for one clock gate, divider or burst atom. Terminals the atom
// does not have are skipped, and atoms at other locations are ignored.
void CLK_JD_COMMON_TRANSLATOR::port_map_atom(const U2B2_NETLIST::NODE& node, U2B2_PORT_MAP_DB* port_map_db,
                                             const U2B2_CONFIG* config, const DBCM_CHIP* chip, bool top_level) const {
    const CDB_ATOM_NODE* atom = node.get_atom();
    if (atom == nullptr) return;
    const DEV_ELEMENT_ENUM element = atom->get_location_element();
    if (element != k_clock_gate_block && element != k_clock_divider_block && element != k_clock_burst_block) return;
    if (const CDB_ATOM_ITERM* inclk = atom->get_input_term_by_type(k_inclk, 0); inclk != nullptr) {
        port_map_iterm(inclk, port_map_db, config, chip, top_level);
    }
    // A divider is finished after its clock input and its own outputs. The enable and the plain
    // clock output below apply to gates and bursts.
    if (element == k_clock_divider_block) {
        for (const DB_OUTPUT_PORT_TYPE div : k_clock_div) {
            if (const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(div, 0); out != nullptr) {
                port_map_oterm(out, port_map_db, config, chip, top_level);
            }
        }
        return;
    }
    if (const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(k_enable, 0); enable != nullptr) {
        port_map_iterm(enable, port_map_db, config, chip, top_level);
    }
    if (const CDB_ATOM_OTERM* out = atom->get_output_term_by_type(k_outclk, 0); out != nullptr) {
        port_map_oterm(out, port_map_db, config, chip, top_level);
    }
}

// ---------------------------------------------------------------- clock elements

namespace {

constexpr int k_param_gate_mode = 42;
constexpr int k_param_burst_inv = 964;
// First of eight consecutive parameter ids, so setting k is read from 1830 + k and the last one
// from 1837.
constexpr int k_param_burst_conf0 = 1830;

// The first atom of the configuration, in ascending id, of type `type` (and,
// unless `block_id` is all ones, placed at that block); a null pointer for none.
U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> first_atom_of(const U2B2_CONFIG* config, CDB_ATOM_TYPE type,
                                                              std::uint32_t block_id) {
    const U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* bridge = config->get_netlist_bridge();
    // Both the bridge and its netlist are tested before the loop, so a configuration without atoms
    // needs them too.
    U2B2_CLK_CHECK(bridge != nullptr && bridge->get_atom_netlist() != nullptr, "netlist_bridge");
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = bridge->get_atom_netlist();
    for (const unsigned atom_id : config->get_atoms()) {
        U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        if (atom == nullptr || atom->get_atom_type() != type) continue;
        // All ones means any block. A real block id limits the search to the atom placed there.
        if (block_id != ~std::uint32_t{0} && atom->get_location_index() != block_id) continue;
        // Ends at the first match. Further atoms of the same type are not looked at.
        return node;
    }
    return {};
}

// Sets the test block's 4:1 mux to `dft` (clkmux_dft) or, without that
// attribute, its burstout_int child's dcm41_sel to `sel`, powered up.
void select_test_mux(const CLK_JD_COMMON_TRANSLATOR& common, DBCM_INSTANCE& test_block, KSYM dft, KSYM sel) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    // Follows the same two forms of the mux as p2c_powerdown. A block with neither form is left as
    // it is.
    if (attribute_of(test_block, BCM::clkmux_dft) != nullptr) {
        test_block.set_symbol(BCM::clkmux_dft, dft);
    } else if (test_block.has_child_instance(BCM::burstout_int)) {
        DBCM_INSTANCE burst_out = test_block.get_child_instance(BCM::burstout_int);
        burst_out.set_symbol(BCM::dcm41_sel, sel);
        // Only the child form has power settings of its own to raise here. The attribute form
        // shares those of the test block.
        common.powerup(burst_out);
    }
}

// Tells the mux variant with one four-way selection from the variant that is set through its three
// stages. Type and attribute must both match.
bool is_rowclkmux41_with_sel(const DBCM_INSTANCE& mux) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    const DBCM_INTENT* intent = mux.get_intent();
    return intent != nullptr && intent->get_type().get_symbol() == BCM::cc_rowclkmux41 &&
           intent->get_attribute_definition(BCM::sel) != nullptr;
}

// The first, second and output stage of a 4:1 row clock mux.
std::array<DBCM_INSTANCE, 3> rowclkmux_stages(const DBCM_INSTANCE& mux) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    // The first stage has one of two names depending on the mux, so the one that exists is chosen
    // before the child is fetched.
    const KSYM first = mux.has_child_instance(BCM::mux0_dolsgn_dcm_dolsgn_0) ? BCM::mux0_dolsgn_dcm_dolsgn_0
                                                                             : BCM::mux0_dolsgn_dcm_dolsgn_1;
    // Callers index this array: 0 and 1 are the input stages, 2 is the output stage.
    return {mux.get_child_instance(first), mux.get_child_instance(BCM::mux1_dolsgn_dcm_dolsgn_1),
            mux.get_child_instance(BCM::outmux_dolsgn_dcm_dolsgn_0)};
}

}  // namespace

// Sets the burst counter of one block. A block without a burst atom or without a routed clock gets
// a powered-down counter with all settings low. In that case the block itself and its test mux are
// not touched.
void CLK_JD_COMMON_TRANSLATOR::translate_clkburst(const U2B2_CONFIG* config, std::uint32_t block_id,
                                                  DBCM_INSTANCE& block) const {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    static const KSYM conf_attrs[] = {BCM::burstconf0, BCM::burstconf1, BCM::burstconf2, BCM::burstconf3,
                                      BCM::burstconf4, BCM::burstconf5, BCM::burstconf6, BCM::burstconf7};
    static const KSYM conf_high[] = {BCM::BURST_CONF0_H, BCM::BURST_CONF1_H, BCM::BURST_CONF2_H, BCM::BURST_CONF3_H,
                                     BCM::BURST_CONF4_H, BCM::BURST_CONF5_H, BCM::BURST_CONF6_H, BCM::BURST_CONF7_H};
    static const KSYM conf_low[] = {BCM::BURST_CONF0_L, BCM::BURST_CONF1_L, BCM::BURST_CONF2_L, BCM::BURST_CONF3_L,
                                    BCM::BURST_CONF4_L, BCM::BURST_CONF5_L, BCM::BURST_CONF6_L, BCM::BURST_CONF7_L};
    DBCM_INSTANCE test_block = block.get_child_instance(BCM::cc_dcm_test);
    DBCM_INSTANCE cnt = test_block.get_child_instance(BCM::cc_burst_cnt);
    // Takes the first burst atom of the configuration wherever it is placed, whereas block_id
    // serves only to find the clock input.
    const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> burst =
        first_atom_of(config, CDB_ATOM_JADEON_CLK_BURST_ENUM, ~std::uint32_t{0});
    const DEV_GLOBAL_ID gid = m_route_info->get_iport_gid(static_cast<std::int32_t>(block_id), k_inclk, 0);
    U2B2_CLK_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "burst_inclk_re_gid != DEV_ILLEGAL_GLOBAL_ID");
    // Both are required: an atom without a routed clock is treated like no atom at all.
    if (burst.get() == nullptr || routed_node(gid) < 0) {
        powerdown(cnt);
        cnt.set_symbol(BCM::burst_on, BCM::BURST_OFF);
        cnt.set_symbol(BCM::burst_inv, BCM::BURST_INV_OFF);
        // Writes all eight settings even though the counter is off, so none of them is left open.
        for (int k = 0; k < 8; ++k) cnt.set_symbol(conf_attrs[k], conf_low[k]);
        return;
    }
    powerup(block);
    const bool inverted = burst->get_bool_parameter(k_param_burst_inv);
    std::array<std::string, 8> names;
    for (int k = 0; k < 8; ++k) {
        const auto value =
            static_cast<CDB_CLK_BURST_CNT_BURSTCONF_ENUM>(burst->get_enum_parameter(k_param_burst_conf0 + k));
        // The parameter is turned into its text, which serves both the debug output and the
        // comparison with "HIGH" below.
        names[static_cast<std::size_t>(k)] = ktl_get_translator<CDB_CLK_BURST_CNT_BURSTCONF_ENUM>().get_string(value);
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Clock burst atom %u:-", static_cast<unsigned>(burst->get_atom()->get_id()));
    msg_vdebug_impl(MSG_D_LEVEL_2, "--- burst_inv: %s", inverted ? "true" : "false");
    for (int k = 0; k < 8; ++k) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "--- burstconf%d: %s", k, names[static_cast<std::size_t>(k)].c_str());
    }
    powerup(cnt);
    cnt.set_symbol(BCM::burst_on, BCM::BURST_ON);
    cnt.set_symbol(BCM::burst_inv, inverted ? BCM::BURST_INV_ON : BCM::BURST_INV_OFF);
    for (int k = 0; k < 8; ++k) {
        // Only the exact text "HIGH" selects the high symbol, and any other value falls to low.
        cnt.set_symbol(conf_attrs[k], names[static_cast<std::size_t>(k)] == "HIGH" ? conf_high[k] : conf_low[k]);
    }
    // Sends the burst output through the test block's mux. Without this step the configured
    // counter would not be selected.
    select_test_mux(*this, test_block, BCM::CLKBURST, BCM::CLKIN1);
}

// Sets the divider of one block according to whether its clock input is routed. No atom is
// consulted, so the routing alone decides.
void CLK_JD_COMMON_TRANSLATOR::translate_clkdiv(std::uint32_t block_id, DBCM_INSTANCE& block) const {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    DBCM_INSTANCE div = block.get_child_instance(BCM::mdcm_clkdiv);
    const DEV_GLOBAL_ID gid = m_route_info->get_iport_gid(static_cast<std::int32_t>(block_id), k_inclk, 0);
    U2B2_CLK_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "inclk_re_gid != DEV_ILLEGAL_GLOBAL_ID");
    // Test mode is switched off in both cases, before the power state is chosen.
    div.set_symbol(BCM::test_mode, BCM::TEST_OFF);
    const bool used = routed_node(gid) >= 0;
    if (used) {
        powerup(div);
    } else {
        powerdown(div);
    }
    // Some dividers have a separate power attribute. It has to agree with the state set just
    // above.
    if (attribute_of(div, BCM::clkdiv_pd) != nullptr)
        div.set_symbol(BCM::clkdiv_pd, used ? BCM::POWER_UP : BCM::POWER_DOWN);
}

// Looks the gate atom up by block and returns whether there was one. For many gates of one
// configuration, gate_atoms_by_block finds them all in a single pass.
bool CLK_JD_COMMON_TRANSLATOR::translate_clkgate(const U2B2_CONFIG* config, std::uint32_t block_id,
                                                 DBCM_INSTANCE& gate) const {
    gate.set_symbol(U2B2_CLK_SYMBOLS::BCM::clkgate_dft, U2B2_CLK_SYMBOLS::BCM::TEST_OFF);
    const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> atom =
        first_atom_of(config, CDB_ATOM_JADEON_CLK_GATE_ENUM, block_id);
    // A fresh set of definitions lives for this one call. The overload that takes them as an
    // argument lets a caller reuse them across gates.
    DEFINITIONS definitions;
    return configure_clkgate(atom.get(), gate, definitions);
}

// Collects the gate atoms of a configuration by block in one pass over its atoms. The result owns
// the nodes, so the pointers taken from it are valid only as long as it lives.
CLK_JD_COMMON_TRANSLATOR::GATE_ATOMS CLK_JD_COMMON_TRANSLATOR::gate_atoms_by_block(const U2B2_CONFIG* config) {
    const U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* bridge = config->get_netlist_bridge();
    U2B2_CLK_CHECK(bridge != nullptr && bridge->get_atom_netlist() != nullptr, "netlist_bridge");
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = bridge->get_atom_netlist();
    GATE_ATOMS atoms;
    for (const unsigned atom_id : config->get_atoms()) {
        U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        if (atom == nullptr || atom->get_atom_type() != CDB_ATOM_JADEON_CLK_GATE_ENUM) continue;
        const std::uint32_t block = atom->get_location_index();
        bool seen = false;
        // A linear search over the blocks found so far. The first atom of a block wins, which
        // agrees with what first_atom_of returns for that block.
        for (const auto& entry : atoms) seen = seen || entry.first == block;
        // The node is moved into the list, so `atom` is not used after this point.
        if (!seen) atoms.emplace_back(block, std::move(node));
    }
    return atoms;
}

// For callers that already hold the atom but keep no definitions. A null atom is allowed and means
// the gate is unused.
bool CLK_JD_COMMON_TRANSLATOR::translate_clkgate(const U2B2_NETLIST::NODE* atom, DBCM_INSTANCE& gate) const {
    DEFINITIONS definitions;
    return translate_clkgate(atom, gate, definitions);
}

bool CLK_JD_COMMON_TRANSLATOR::translate_clkgate(const U2B2_NETLIST::NODE* atom, DBCM_INSTANCE& gate,
                                                 DEFINITIONS& definitions) const {
    // Test mode is switched off before the gate is configured, and so also for a gate without an
    // atom.
    definitions.set(gate, DEFINITIONS::CLKGATE_DFT, U2B2_CLK_SYMBOLS::BCM::clkgate_dft,
                    U2B2_CLK_SYMBOLS::BCM::TEST_OFF);
    return configure_clkgate(atom, gate, definitions);
}

// Shared end of the translate_clkgate overloads: sets the gating mode and the power state, and
// returns true when an atom uses the gate. The caller has already written clkgate_dft.
bool CLK_JD_COMMON_TRANSLATOR::configure_clkgate(const U2B2_NETLIST::NODE* atom, DBCM_INSTANCE& gate,
                                                 DEFINITIONS& definitions) const {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    if (atom == nullptr) {
        // An unused gate is put in the mode without gating and powered down. The false return
        // tells the caller to leave the surroundings alone.
        definitions.set(gate, DEFINITIONS::CLKGATE_CFG, BCM::clkgate_cfg, BCM::NOGATING);
        powerdown(gate, definitions);
        return false;
    }
    const int mode = atom->get_enum_parameter(k_param_gate_mode);
    KSYM cfg;
    // Three modes are known: 0 gives COMB, 3 gives NOGATING and 4 gives LATCH. Anything else, such
    // as 1, is reported with its number.
    switch (mode) {
        case 0:
            cfg = BCM::COMB;
            break;
        case 3:
            cfg = BCM::NOGATING;
            break;
        case 4:
            cfg = BCM::LATCH;
            break;
        default:
            U2B2_CLK_FAIL(ZOLTRA::fmt_sprintf("Unable to configure clkgate in mode %d", mode).c_str());
    }
    definitions.set(gate, DEFINITIONS::CLKGATE_CFG, BCM::clkgate_cfg, cfg);
    powerup(gate, definitions);
    return true;
}

// Configures the gate inside the test block of a P2C block, then routes the block through it if it
// is used.
void CLK_JD_COMMON_TRANSLATOR::translate_p2c_clkgate(const U2B2_CONFIG* config, std::uint32_t block_id,
                                                     DBCM_INSTANCE& block) const {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    DBCM_INSTANCE test_block = block.get_child_instance(BCM::cc_dcm_test);
    DBCM_INSTANCE gate = test_block.get_child_instance(BCM::cc_clk_gate);
    // The gate has been written either way. For an unused one the block, the test block and the
    // mux keep their present settings, as another function of the block may have set them.
    if (!translate_clkgate(config, block_id, gate)) return;
    powerup(block);
    powerup(test_block);
    // Selects the gate's path by CLKGATE or, in the child form, by CLKIN0, whereas a burst takes
    // CLKBURST or CLKIN1.
    select_test_mux(*this, test_block, BCM::CLKGATE, BCM::CLKIN0);
}

// Returns which of the four inputs, 0 to 3, feeds a routed mux. It reads the number from the BLC
// port name of the mux's parent in the routing.
int CLK_JD_COMMON_TRANSLATOR::find_mux_input(const U2B2_CONFIG* config, std::uint32_t mux_gid) const {
    const CDB_RE_ROUTING& routing = routing_of(config);
    const VIEW view = make_view(routing);
    // The mux has to be routed, as no parent can be found otherwise. Both callers in this unit
    // test routed_node first.
    const int parent_id = view.get_parent(routed_node(mux_gid));
    U2B2_CLK_CHECK(parent_id != KGL::INVALID_ID, "parent_id != KGL::INVALID_ID");
    const DYGR_ROUTE_ELEMENT* parent = m_route_info->get_route_element(routing.get_payload(parent_id).get_gid());
    U2B2_CLK_CHECK(parent != nullptr, "re");
    const DEV_ELEMENT_ENUM parent_re_type = parent->get_element_enum();
    U2B2_CLK_CHECK(parent_re_type == k_rowclkmux41_re, "parent_re_type == DEV_ELEMENT_CC_ROWCLKMUX41_RE");
    DEV_ELEMENT_ENUM blk_type{};
    BLC_PORT_TYPE dir{};
    std::string name;
    m_route_info->get_blc_identifiers(parent_re_type, parent->get_index(), &blk_type, &dir, &name);
    // Port names may come in upper or mixed case, so the name is lowered before the prefix is
    // searched.
    name = to_lower(name);
    static constexpr std::string_view input_re_prefix = "clkin";
    U2B2_CLK_CHECK(name.find(input_re_prefix) != std::string::npos,
                   "parent_re_name.find(input_re_prefix) != STL_STRING::npos");
    // The number follows the prefix: "clkin2" gives 2. A bare "clkin" has no digits and stands for
    // input 0.
    const int clk_input_idx =
        name.size() > input_re_prefix.size()
            ? static_cast<int>(gen_parse_number<long>(std::string_view(name).substr(input_re_prefix.size()),
                                                      gen_number_rules_strtol())
                                   .m_value)
            : 0;
    // Callers use the result as an index into tables of four symbols, so a larger number must not
    // get through.
    U2B2_CLK_CHECK(0 <= clk_input_idx && clk_input_idx <= 3, "0 <= clk_input_idx && clk_input_idx <= 3");
    return clk_input_idx;
}

// Sets a 4:1 row clock mux from the routing and returns whether it is used. For a used mux the
// parent is powered up too. For an unused one the parent is left alone, since a sibling may need
// it.
bool CLK_JD_COMMON_TRANSLATOR::translate_rowclkmux(const U2B2_CONFIG* config, std::uint32_t mux_gid, DBCM_INSTANCE& mux,
                                                   DBCM_INSTANCE& parent) const {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    if (routed_node(mux_gid) >= 0) {
        powerup(parent);
        translate_rowclkmux_input(find_mux_input(config, mux_gid), mux);
        return true;
    }
    powerdown(mux);
    // The stages have power settings of their own, so switching off the mux alone would not cover
    // them.
    std::array<DBCM_INSTANCE, 3> stages = rowclkmux_stages(mux);
    for (DBCM_INSTANCE& stage : stages) powerdown(stage);
    if (is_rowclkmux41_with_sel(mux)) {
        mux.set_symbol(BCM::sel, BCM::CLKIN0);
    } else {
        // CLK2 in all three stages is the pattern of input 0, so both mux variants rest on the
        // same input.
        for (DBCM_INSTANCE& stage : stages) stage.set_symbol(BCM::sel, BCM::CLK2);
    }
    return false;
}

// Selects a given input without consulting the routing, for callers that know it already. The mux
// and its three stages are powered up in every case.
void CLK_JD_COMMON_TRANSLATOR::translate_rowclkmux_input(int input, DBCM_INSTANCE& mux) const {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    powerup(mux);
    std::array<DBCM_INSTANCE, 3> stages = rowclkmux_stages(mux);
    for (DBCM_INSTANCE& stage : stages) powerup(stage);
    if (is_rowclkmux41_with_sel(mux)) {
        static const KSYM inputs[] = {BCM::CLKIN0, BCM::CLKIN1, BCM::CLKIN2, BCM::CLKIN3};
        // Only the variant with a single selection rejects a bad input, because it would index
        // past the table.
        if (input < 0 || input > 3)
            U2B2_CLK_FAIL(ZOLTRA::fmt_sprintf("Got bad clkin%d for cc_rowclkmux41", input).c_str());
        mux.set_symbol(BCM::sel, inputs[input]);
        return;
    }
    // Both first-level stages pick by the low bit, the output stage by the high bit.
    const bool in_range = input >= 0 && input <= 3;
    // CLK2 stands for a zero bit and CLK1 for a one. Input 2 is binary 10, so the input stages get
    // CLK2 and the output stage CLK1. Input 1 gives CLK1 and then CLK2. A number outside 0 to 3
    // gets CLK1 throughout.
    const KSYM first = in_range && input % 2 == 0 ? BCM::CLK2 : BCM::CLK1;
    const KSYM out = in_range && input < 2 ? BCM::CLK2 : BCM::CLK1;
    stages[0].set_symbol(BCM::sel, first);
    stages[1].set_symbol(BCM::sel, first);
    stages[2].set_symbol(BCM::sel, out);
}

// Works like translate_rowclkmux for a mux with four child stages and one selection. It returns
// whether the mux is used and raises the parent only then.
bool CLK_JD_COMMON_TRANSLATOR::translate_clkmux51(const U2B2_CONFIG* config, std::uint32_t mux_gid, DBCM_INSTANCE& mux,
                                                  DBCM_INSTANCE& parent) const {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    static const KSYM children[] = {BCM::mux_001_dolsgn_dcm_dolsgn_2, BCM::mux_010_dolsgn_dcm_dolsgn_2,
                                    BCM::mux_011_dolsgn_dcm_dolsgn_1, BCM::mux_111_dolsgn_dcm_dolsgn_0};
    // The test has to come first, because find_mux_input fails for a mux that is not routed.
    if (routed_node(mux_gid) < 0) {
        powerdown(mux);
        for (const KSYM name : children) {
            DBCM_INSTANCE child = mux.get_child_instance(name);
            powerdown(child);
        }
        // An unused mux rests on CLKIN4, an input the routed case below never selects.
        mux.set_symbol(BCM::sel, BCM::CLKIN4);
        return false;
    }
    powerup(parent);
    const int input = find_mux_input(config, mux_gid);
    powerup(mux);
    // Each of the four children has its own power setting, and all are raised whichever input is
    // chosen.
    for (const KSYM name : children) {
        DBCM_INSTANCE child = mux.get_child_instance(name);
        powerup(child);
    }
    static const KSYM inputs[] = {BCM::CLKIN0, BCM::CLKIN1, BCM::CLKIN2, BCM::CLKIN3};
    // The index needs no further test, as find_mux_input has already checked that it lies between
    // 0 and 3.
    mux.set_symbol(BCM::sel, inputs[input]);
    return true;
}
