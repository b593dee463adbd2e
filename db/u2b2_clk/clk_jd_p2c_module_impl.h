// The shared body of the JD I/O and transceiver periphery-to-core modules
// (clk_jd_io_p2c_*, clk_jd_hssi_p2c_*): the two differ only in the values
// of their TRAITS (configuration type, accepted branch types, placement
// kinds, the unit named by internal errors, and whether a mux that is no
// 4:1 row clock mux is a 5:1 mux). Each unit instantiates the templates
// with its own traits.
//
// A periphery-to-core block carries periphery clocks into the core: row
// clock muxes (directly below the block or under its top and bottom mux
// blocks), one clock gate and one burst counter in its clock sub-block,
// one divider, and a test block whose 4:1 mux picks the gate's or the
// burst counter's clock.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/clk_jd_common_translator.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/msg/msg_check.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_port_map_type.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

namespace CLK_JD_P2C {

// Port types given by number. Each is looked up with index 0 in port_map_timing; k_enable and
// k_outclk serve both the gate and the burst atom, k_inclk the divider as well.
inline constexpr auto k_inclk = static_cast<DB_INPUT_PORT_TYPE>(3614);
inline constexpr auto k_enable = static_cast<DB_INPUT_PORT_TYPE>(179);
inline constexpr auto k_outclk = static_cast<DB_OUTPUT_PORT_TYPE>(4546);
// Placement block kinds that translate searches for with blocks_below. k_row_mux_re further down
// is a routing element kind for get_gid, so the two row mux constants are not interchangeable.
inline constexpr DEV_ELEMENT_ENUM k_row_mux_block = static_cast<DEV_ELEMENT_ENUM>(1859);
inline constexpr DEV_ELEMENT_ENUM k_clock_sub_block = static_cast<DEV_ELEMENT_ENUM>(1074);
inline constexpr DEV_ELEMENT_ENUM k_gate_block = DEV_ELEMENT_CLK_GATE;
inline constexpr DEV_ELEMENT_ENUM k_burst_block = static_cast<DEV_ELEMENT_ENUM>(1073);
inline constexpr DEV_ELEMENT_ENUM k_divider_block = static_cast<DEV_ELEMENT_ENUM>(1078);
inline constexpr DEV_ELEMENT_ENUM k_row_mux_re = DEV_ELEMENT_CC_ROWCLKMUX41_RE;

// Needs a template parameter called TRAITS where it is used, since the reporting unit comes from
// it. The plain inline functions take the unit as an argument and use MSG_CHECK directly. It is
// undefined again at the end of the header.
#define U2B2_CLK_P2C_CHECK(condition, text) MSG_CHECK(condition, text, "U2B2_CLK", TRAITS::k_translator_unit)

// Handles a single tree node, given by layer. A node of another type, or one whose name already
// has a configuration, is passed over silently, so repeated calls for the same node add nothing.
template <class TRAITS>
void create_configs(const DBCM_DEVICE* device, int layer, U2B2_CFG_DB* cfg_db) {
    const DBCM_TREE* tree = device->get_tree();
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type = tree->get_type(layer);
    if (type.get_symbol() != TRAITS::branch_type() && type.get_symbol() != TRAITS::cw_branch_type()) return;
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name = tree->get_symbol(layer);
    if (cfg_db->config_exists(name)) return;
    auto* config = new U2B2_CONFIG(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(TRAITS::config_type()), type, device);
    // translate reads the UID back to find the block's location, and group_atoms finds the
    // configuration by name, so the property and the key given to add_config must stay the same
    // symbol.
    config->get_properties()->set_symbol_value(U2B2_CLK_SYMBOLS::U2B::UID, name);
    // The tree node number doubles as the instance id; port_map_timing and translate use it to get
    // back to this block in the tree and on the chip.
    config->set_instance_id(layer);
    cfg_db->add_config(name, config, false);
}

// Leaves the choice of ports to the common translator, one atom at a time. The netlist abstraction
// has to be attached beforehand, even for a configuration without atoms, because it is checked
// before the loop.
inline void port_map_top_level(const CLK_JD_COMMON_TRANSLATOR& common, U2B2_PORT_MAP_DB* port_map_db,
                               const U2B2_CONFIG* config, const DBCM_CHIP* chip, const char* unit) {
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = config->get_netlist_abstraction();
    MSG_CHECK(netlist != nullptr, "netlist_abstraction", "U2B2_CLK", unit);
    for (const unsigned atom_id : config->get_atoms()) {
        const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = netlist->get_node(atom_id);
        common.port_map_atom(*node, port_map_db, config, chip, true);
    }
}

// The offset is fixed at 0, so a map made through this helper concerns the first bit of a port.
// The two flags mark the clocked side and the launching side of a register.
inline U2B2_LOGICAL_PORT logical_port(unsigned atom_id, KSYM port, bool is_register, bool is_unregister) {
    U2B2_LOGICAL_PORT p;
    p.m_atom_id = atom_id;
    p.m_port_id = port;
    p.m_port_offset = 0;
    p.m_is_register = is_register;
    p.m_is_unregister = is_unregister;
    return p;
}

// The timing and register maps of the block's gate, divider and burst atoms.
inline void port_map_timing(const CLK_JD_COMMON_TRANSLATOR& common, U2B2_PORT_MAP_DB* port_map_db,
                            const U2B2_CONFIG* config, const DBCM_CHIP* chip, const char* unit) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    const DBCM_DEVICE* device = chip->get_device();
    const std::int32_t block = config->get_instance_id();
    // A block whose intent version matches this pattern gets no timing maps at all. The test comes
    // before the netlist check, so such a block does not need a netlist abstraction either.
    if (DBCM::intent_version_matches(device, block, "snap-.*stable30.*")) return;
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = config->get_netlist_abstraction();
    MSG_CHECK(netlist != nullptr, "netlist_abstraction", "U2B2_CLK", unit);
    const DBCM_TREE* tree = device->get_tree();
    const std::int32_t test_block = tree->get_child(block, BCM::cc_dcm_test);
    // This one mux output is the target of the INCLK map of all three atom types and of their
    // register maps.
    const std::int64_t ckmx41_out = device->get_port_id(tree->get_child(block, BCM::mtest_fc), BCM::ckmx41_out);
    // The gate and the burst counter are looked up under the test block, the divider directly
    // under the block itself.
    const std::int32_t gate = tree->get_child(test_block, BCM::cc_clk_gate);
    const std::int32_t burst = tree->get_child(test_block, BCM::cc_burst_cnt);
    const std::int32_t divider = tree->get_child(block, BCM::mdcm_clkdiv);
    const KSYM reg_ns = KSYM::use_namespace("REGISTER");
    const KSYM en_reg = KSYM::use(reg_ns, "en_reg"), div_reg = KSYM::use(reg_ns, "div_reg"),
               burst_reg = KSYM::use(reg_ns, "burst_reg");
    // Fixes the map type to timing, so the calls below state just the port, the register flags and
    // the target.
    const auto map = [&](unsigned atom_id, KSYM port, bool reg, bool unreg, std::int64_t target) {
        port_map_db->map(logical_port(atom_id, port, reg, unreg), target, U2B2_PORT_MAP_TYPE_TIMING);
    };
    // State kept for the step after the loop: whether there was an atom, whether one was a gate,
    // and the id of the last one visited.
    bool seen = false, gate_seen = false;
    unsigned last = 0;
    for (const unsigned atom_id : config->get_atoms()) {
        seen = true;
        last = atom_id;
        const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        const CDB_ATOM_TYPE type = atom != nullptr ? atom->get_atom_type() : CDB_ATOM_TYPE{};
        // The null test must come first, as type holds just a default value when there is no atom.
        // The code after this branch dereferences atom and so relies on MSG_FAIL not returning.
        if (atom == nullptr || (type != CDB_ATOM_JADEON_CLK_GATE_ENUM && type != CDB_ATOM_JADEON_CLK_DIVIDER_ENUM &&
                                type != CDB_ATOM_JADEON_CLK_BURST_ENUM)) {
            const KSYM name = atom != nullptr ? dsym_enum_to_symbol(type).get_symbol() : KSYM();
            MSG_FAIL(ZOLTRA::fmt_sprintf("Unexpected atom type detected for atom %d:%s", static_cast<int>(atom_id),
                                         name.is_null() ? "" : name.cname())
                         .c_str(),
                     "U2B2_CLK", unit);
        }
        const CDB_ATOM_ITERM* inclk = atom->get_input_term_by_type(k_inclk, 0);
        // An absent input term counts as unconnected, which drops the INCLK map and the register
        // map that depends on the same clock.
        const bool inclk_connected = inclk != nullptr && inclk->is_connected(false);
        const auto has_fanout = [atom](DB_OUTPUT_PORT_TYPE t) {
            const CDB_ATOM_OTERM* o = atom->get_output_term_by_type(t, 0);
            return o != nullptr && o->has_fanout(CDB_TRAVERSE::LOCAL);
        };
        if (inclk_connected) map(atom_id, U2B2_CLK_SYMBOLS::ITERM::INCLK, false, false, ckmx41_out);
        // A divider has neither enable nor OUTCLK handling, so it is finished here and the loop
        // continues with the next atom.
        if (type == CDB_ATOM_JADEON_CLK_DIVIDER_ENUM) {
            if (inclk_connected) map(atom_id, div_reg, true, false, ckmx41_out);
            const KSYM outs[] = {U2B2_CLK_SYMBOLS::OTERM::CLOCK_DIV1, U2B2_CLK_SYMBOLS::OTERM::CLOCK_DIV2,
                                 U2B2_CLK_SYMBOLS::OTERM::CLOCK_DIV4};
            const KSYM ports[] = {BCM::clk_div1, BCM::clk_div2, BCM::clk_div4};
            // The three arrays run in parallel: index 1 pairs type 15004 with CLOCK_DIV2 and
            // clk_div2. If that output alone has fanout, the loop makes one map, to the divider's
            // clk_div2 port. An entry added to one array must be added to all three, and to the
            // loop bound.
            const DB_OUTPUT_PORT_TYPE types[] = {static_cast<DB_OUTPUT_PORT_TYPE>(15003),
                                                 static_cast<DB_OUTPUT_PORT_TYPE>(15004),
                                                 static_cast<DB_OUTPUT_PORT_TYPE>(15005)};
            for (int k = 0; k < 3; ++k) {
                if (has_fanout(types[k])) map(atom_id, outs[k], false, false, device->get_port_id(divider, ports[k]));
            }
            continue;
        }
        const bool is_gate = type == CDB_ATOM_JADEON_CLK_GATE_ENUM;
        gate_seen = gate_seen || is_gate;
        // From here the atom is a gate or a burst counter. The gate's clocked register is en_reg,
        // the burst counter's is burst_reg.
        if (inclk_connected) map(atom_id, is_gate ? en_reg : burst_reg, true, false, ckmx41_out);
        const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(k_enable, 0);
        if (enable != nullptr && enable->is_connected(false)) {
            // The enable has no fixed target in this function; the common translator works it out
            // from the input term.
            common.port_map_iterm(enable, port_map_db, config, chip, false);
        }
        if (has_fanout(k_outclk)) {
            map(atom_id, U2B2_CLK_SYMBOLS::OTERM::OUTCLK, false, false,
                is_gate ? device->get_port_id(gate, BCM::clkout) : device->get_port_id(burst, BCM::burst_out));
        }
        // A burst atom thus uses two register names: burst_reg as the clocked side on ckmx41_out,
        // and en_reg as the launching side on burst_enable.
        if (!is_gate) map(atom_id, en_reg, false, true, device->get_port_id(burst, BCM::burst_enable));
    }
    // Runs once per block, and only if it has atoms but no gate. With atoms 7 (divider) and 9
    // (burst) visited in that order, last is 9 and its en_reg is mapped to the gate's clk. Without
    // the seen test an empty configuration would produce a map for atom 0.
    if (seen && !gate_seen) map(last, en_reg, false, true, device->get_port_id(gate, BCM::clk));
}

template <class TRAITS>
void translator_setup(const DYGR_ROUTE_INFO*& route_info, const DYGR_PLACE_INFO*& place_info,
                      CLK_JD_COMMON_TRANSLATOR& common) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // A missing device or die is carried on as null, so both cases end in the one route_info check
    // below.
    const DYGR_DIE_INFO* die = device != nullptr ? dygr_get_die_info(device) : nullptr;
    route_info = die != nullptr ? die->get_route_info() : nullptr;
    U2B2_CLK_P2C_CHECK(route_info != nullptr, "m_route_info && m_route_info->is_data_loaded()");
    // A non-null route_info implies a non-null die, so this line depends on the check above having
    // stopped the null case.
    place_info = die->get_place_info();
    U2B2_CLK_P2C_CHECK(place_info != nullptr && place_info->is_data_loaded(),
                       "m_place_info && m_place_info->is_data_loaded()");
    // Comes last, so the common translator is set up only once the routing and placement data have
    // passed their checks.
    common.initialize_serial_data();
}

// The netlist's location kind of an atom is the element kind of the
// top-level placement block that holds its location.
template <class TRAITS>
void group_atoms(const DYGR_PLACE_INFO* place_info,
                 KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms, U2B2_NETLIST::NETLIST* netlist,
                 const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) {
    // place_info is used without a test, so translator_setup must have run before.
    const DYGR_PLACE_HIERARCHY* hierarchy = place_info->get_place_hierarchy();
    for (const unsigned atom_id : *atoms) {
        const std::uint32_t location = netlist->get_location(atom_id, true);
        DEV_GLOBAL_ID top = location;
        // Climbs from the atom's location to the last ancestor that still has a placement block.
        // If 40 lies in 12 and 12 in 3, with no parent above, top ends as 3. If the location
        // itself has no block, top stays there and the atom is skipped below.
        for (DEV_GLOBAL_ID up = top; up != DEV_ILLEGAL_GLOBAL_ID && place_info->get_block(up) != nullptr;
             up = hierarchy->get_parent_block(up)) {
            top = up;
        }
        const DYGR_PLACE_BLOCK* block = place_info->get_block(top);
        // The set may hold atoms that belong to other modules; those are left alone here and are
        // no error.
        if (block == nullptr || block->get_element_enum() != TRAITS::k_block_kind) continue;
        // Uses the atom's own location, not top, to find the intent instance.
        const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance_at(location);
        U2B2_CLK_P2C_CHECK(instance != nullptr && instance->get_id() != DBCM_TREE::INVALID,
                           "instance.get_instance_id() != DBCM_TREE::INVALID");
        // The configuration is looked up by instance name, so create_configs must already have
        // filed one under that name.
        cfg_db->get_config(instance->get_name())->add_atom(atom_id);
    }
}

// The blocks of `kind` below `block` (at any depth), in hierarchy order.
inline std::vector<DEV_GLOBAL_ID> blocks_below(const DYGR_PLACE_INFO* place_info, DEV_GLOBAL_ID block,
                                               DEV_ELEMENT_ENUM kind) {
    const DYGR_PLACE_HIERARCHY* hierarchy = place_info->get_place_hierarchy();
    // Depth-first walk with an explicit stack instead of recursion. For a block A with children B
    // and C, where B holds D, the visiting order is A, B, D, C.
    std::vector<DEV_GLOBAL_ID> out, stack{block};
    while (!stack.empty()) {
        const DEV_GLOBAL_ID at = stack.back();
        stack.pop_back();
        std::vector<DEV_GLOBAL_ID> children;
        for (DEV_GLOBAL_ID c = hierarchy->get_first_child_block(at); c != DEV_ILLEGAL_GLOBAL_ID;
             c = hierarchy->get_next_sibling_block(c)) {
            children.push_back(c);
        }
        // Pushed in reverse so that the first child is popped first; this is what keeps the result
        // in hierarchy order.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
        // The starting block is never part of the result. A match does not end the descent, so
        // matching blocks nested in other matches are returned too.
        if (at != block && place_info->get_block(at)->get_element_enum() == kind) out.push_back(at);
    }
    return out;
}

template <class TRAITS>
void translate_rowclkmuxes(const CLK_JD_COMMON_TRANSLATOR& common, const DYGR_ROUTE_INFO* route_info,
                           const DYGR_PLACE_INFO* place_info, U2B2_CONFIG* config, DBCM_INSTANCE block,
                           const std::vector<DEV_GLOBAL_ID>& mux_gids) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    const KSYM namespace_1 = KSYM::from_id(KSYM_NAMESPACE_BCM);
    static const std::string top_bot_mux_name_prefix = "clock_int";
    for (const DEV_GLOBAL_ID mux_gid : mux_gids) {
        const DYGR_PLACE_BLOCK* mux_block = place_info->get_block(mux_gid);
        // The kind of the parent decides where the mux instance sits in the configuration tree.
        const DEV_GLOBAL_ID parent = place_info->get_place_hierarchy()->get_parent_block(mux_gid);
        const DYGR_PLACE_BLOCK* parent_block = place_info->get_block(parent);
        const DEV_ELEMENT_ENUM mux_parent_block_type =
            parent_block != nullptr ? parent_block->get_element_enum() : DEV_ELEMENT_ENUM{};
        std::string mux_place_block_name = place_info->get_subblock_info(mux_gid)->get_instance_name();
        // The name is lowercased because it serves as the symbol for the instance lookup below.
        // The unsigned char parameter matters, as std::tolower is undefined for negative values
        // other than EOF.
        std::transform(mux_place_block_name.begin(), mux_place_block_name.end(), mux_place_block_name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const KSYM mux_name = KSYM::use(namespace_1, mux_place_block_name);
        // Stays null for a mux directly below the block. With the transceiver traits, parent kind
        // 1865 selects mp2c_mux_top, 1867 selects mp2c_mux_bot, 1869 leaves it null, and another
        // kind is an error.
        KSYM container;
        if (mux_parent_block_type == TRAITS::k_top_mux_kind) {
            container = BCM::mp2c_mux_top;
        } else if (mux_parent_block_type == TRAITS::k_bottom_mux_kind) {
            container = BCM::mp2c_mux_bot;
        } else if (mux_parent_block_type != TRAITS::k_block_kind) {
            MSG_FAIL(TRAITS::k_wrong_parent_text, "U2B2_CLK", TRAITS::k_translator_unit);
        }
        if (!container.is_null()) {
            // Only muxes inside a top or bottom container have to carry this text in their name;
            // direct children are exempt.
            U2B2_CLK_P2C_CHECK(mux_place_block_name.find(top_bot_mux_name_prefix) != std::string::npos,
                               "mux_place_block_name.find(top_bot_mux_name_prefix) != STL_STRING::npos");
        }
        DBCM_INSTANCE mux = container.is_null() ? block.get_child_instance(mux_name)
                                                : block.get_child_instance(container).get_child_instance(mux_name);
        // The routing element is found through the coordinates of the placement block, which ties
        // the mux's placement to its routing.
        const DEV_GLOBAL_ID gid = route_info->get_gid(k_row_mux_re, static_cast<std::uint32_t>(mux_block->get_x()),
                                                      static_cast<std::uint32_t>(mux_block->get_y()),
                                                      static_cast<std::uint32_t>(mux_block->get_z()), 5);
        bool used = false;
        const DBCM_INTENT* intent = mux.get_intent();
        const KSYM def_type = intent != nullptr ? KSYM(intent->get_type()) : KSYM();
        // Without a 5:1 mux in the traits the first operand decides and the type is not looked at.
        // With one, a mux without an intent has a null type, matches neither 4:1 name and is
        // treated as 5:1.
        if (!TRAITS::k_has_clkmux51 || def_type == BCM::cc_rowclkmux41 || def_type == BCM::cc_rowclkmux41_dft) {
            used = common.translate_rowclkmux(config, gid, mux, block);
        } else {
            used = common.translate_clkmux51(config, gid, mux, block);
        }
        // A container is powered up only when a mux inside it is used. Two used muxes in the same
        // container make this call twice.
        if (used && !container.is_null()) {
            DBCM_INSTANCE c = block.get_child_instance(container);
            common.powerup(c);
        }
    }
}

template <class TRAITS>
void translate(const CLK_JD_COMMON_TRANSLATOR& common, const DYGR_ROUTE_INFO* route_info,
               const DYGR_PLACE_INFO* place_info, U2B2_CONFIG* config, DBCM_CHIP* chip) {
    const KSYM name = config->get_properties()->get_symbol_value(U2B2_CLK_SYMBOLS::U2B::UID);
    // The -1 start values stand for "no location" and are caught by the range test below if the
    // lookup leaves them unchanged.
    std::int32_t x = -1, y = -1, z = -1;
    chip->get_device()->get_instance_location(name, &x, &y, &z);
    DBCM_INSTANCE block = chip->get_instance(config->get_instance_id());
    // Must precede the mux, gate, burst and divider steps: these turn on what is used, and a later
    // power-down would undo them.
    common.p2c_powerdown(block);
    DEV_GLOBAL_ID gid = DEV_ILLEGAL_GLOBAL_ID;
    // Tested before the casts, since -1 as an unsigned 32-bit value would become 4294967295 and be
    // taken for a coordinate.
    if (x >= 0 && y >= 0 && z >= 0) {
        gid = place_info->get_block_id(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                       static_cast<std::uint32_t>(z));
        const DYGR_PLACE_BLOCK* b = place_info->get_block(gid);
        // A missing block and one of the wrong kind are folded into the illegal id, so the single
        // check below covers them together with a missing location.
        if (b == nullptr || b->get_element_enum() != TRAITS::k_block_kind) gid = DEV_ILLEGAL_GLOBAL_ID;
    }
    U2B2_CLK_P2C_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID");
    // Finds row muxes at any depth, so those directly below the block and those in the top and
    // bottom containers come in one list. At least one is required.
    const std::vector<DEV_GLOBAL_ID> mux_gids = blocks_below(place_info, gid, k_row_mux_block);
    U2B2_CLK_P2C_CHECK(!mux_gids.empty(), "hier_info->get_child_blocks(gid, mux_place_block_type, &mux_gids) > 0");
    translate_rowclkmuxes<TRAITS>(common, route_info, place_info, config, block, mux_gids);
    const std::vector<DEV_GLOBAL_ID> clock = blocks_below(place_info, gid, k_clock_sub_block);
    U2B2_CLK_P2C_CHECK(clock.size() == 1, "num_blocks == 1");
    // The gate and the burst counter are searched within the clock sub-block, the divider within
    // the whole block. Exactly one of each must exist, because the calls below use element 0.
    const std::vector<DEV_GLOBAL_ID> gate = blocks_below(place_info, clock[0], k_gate_block);
    U2B2_CLK_P2C_CHECK(gate.size() == 1, "num_blocks == 1");
    const std::vector<DEV_GLOBAL_ID> burst = blocks_below(place_info, clock[0], k_burst_block);
    U2B2_CLK_P2C_CHECK(burst.size() == 1, "num_blocks == 1");
    const std::vector<DEV_GLOBAL_ID> divider = blocks_below(place_info, gid, k_divider_block);
    U2B2_CLK_P2C_CHECK(divider.size() == 1, "num_blocks == 1");
    common.translate_p2c_clkgate(config, gate[0], block);
    common.translate_clkburst(config, burst[0], block);
    common.translate_clkdiv(divider[0], block);
}

#undef U2B2_CLK_P2C_CHECK

}  // namespace CLK_JD_P2C
