// The shared body of the four BR clock modules: spine taps
// (clk_br_spine_*), sector clock muxes (clk_br_sclkmux_*) and the I/O and
// transceiver periphery-to-core blocks (clk_br_io_p2c_*, clk_br_hssi_p2c_*).
// They differ only in the values of their TRAITS: the accepted types, the
// location kind of their atoms, the element kinds of their top-level clock
// inputs and blocks, the mapping database, the dump and trace names, and
// whether a clock gate's enable register is mapped. Each unit instantiates
// the templates with its own traits, so each module keeps its own dump flag.
//
// A BR block is configured from its mapping database: the table-driven
// translator sets what the block's routed top-level clock inputs and its
// atoms give, every "powerdown_mode" still open below the block becomes
// "TRUE", and the configuration model's rule-based solver completes the rest.
#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist_sys.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/clk_jd_common_translator.h"
#include "db/u2b2_clk/clk_translator_utils.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "db/u2b2_generic/u2b2_generic_translator_sql.h"
#include "platform/cfg/cfg.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dev_path.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/fio_path.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/msg/msg_check.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_port_map_type.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"
#include "suite/u2b2/u2b2_netlist.h"

namespace CLK_BR {

// Input port type under which map_clock_gate_enables looks up a gate's enable terminal, at index
// 0.
inline constexpr auto k_enable = static_cast<DB_INPUT_PORT_TYPE>(179);
inline constexpr int k_param_gate_mode = 42;
// Value of the gate mode parameter for which the enable is ignored, even when it is connected.
inline constexpr int k_no_gating = 3;
inline constexpr int k_busy_timeout_ms = 100000;
// Solver failures in translate are reported under this unit, not under the unit of the module
// whose traits are in use.
inline constexpr const char* k_solver_unit = "db/u2b2_clk/clk_translator_utils";

// The unit is an argument because this header serves several units, and a message has to carry the
// name of the one that instantiated it.
#define U2B2_CLK_BR_CHECK(unit, condition, text) MSG_CHECK(condition, text, "U2B2_CLK", unit)
#define U2B2_CLK_BR_FAIL(unit, text) MSG_FAIL(text, "U2B2_CLK", unit)

// The element kind of a location-element name ("SCLKMUX"); 0 when the
// device database has none.
inline DEV_ELEMENT_ENUM element_kind(const char* name) {
    const auto kind = dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>(name));
    // Kind 0 stands for an unknown name, so a caller that compares kinds gets an ordinary value
    // and no failure.
    return kind ? *kind : static_cast<DEV_ELEMENT_ENUM>(0);
}

// The module's mapping database of the current device, copied into memory.
template <class TRAITS>
std::unique_ptr<U2B2_GENERIC::SQL_DATABASE> open_database() {
    // The database belongs to the device that is current at the time of the call, so one has to be
    // set before port_map_timing or translate runs.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    U2B2_CLK_BR_CHECK(TRAITS::k_translator_unit, device != nullptr, "device");
    FIO_PATH path;
    DEV_PATH::build_device_level_file_path(device->get_basic_info()->get_family_enum(),
                                           device->get_basic_info()->get_device_enum(), TRAITS::k_database, path,
                                           false);
    // The caller owns the result. It is opened anew for each port_map_timing and each translate
    // call and released when that call ends.
    return std::make_unique<U2B2_GENERIC::SQL_DATABASE>(path.fullpath(), true, k_busy_timeout_ms);
}

// ---------------------------------------------------------------- creator

template <class TRAITS>
void create_configs(const DBCM_DEVICE* device, int layer, U2B2_CFG_DB* cfg_db) {
    // `layer` is a node of the configuration tree. The same number gives the type, the name and
    // later the instance id of the configuration.
    const DBCM_TREE* tree = device->get_tree();
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type = tree->get_type(layer);
    if (!TRAITS::accepts(type.get_symbol())) return;
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name = tree->get_symbol(layer);
    // A tree node may have an accepted type and still not be an instance of the device. Only
    // traits that set k_instance_test pay for this check.
    if (TRAITS::k_instance_test && !device->is_valid_instance(name)) return;
    // Makes a repeated call for the same node harmless: the configuration made first stays, with
    // the atoms it has gathered.
    if (cfg_db->config_exists(name)) return;
    auto* config = new U2B2_CONFIG(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(TRAITS::bcm_type()), type, device);
    // translate reads this name back to find the block's location, so a configuration without it
    // could not be placed.
    config->get_properties()->set_symbol_value(U2B2_CLK_SYMBOLS::U2B::UID, name);
    // translate and the port maps reach the chip instance and its ports through this id.
    config->set_instance_id(layer);
    // The key is the instance name, the same one group_atoms uses to find the configuration of an
    // atom's location.
    cfg_db->add_config(name, config, false);
}

// Every connected terminal of every atom, inputs then outputs in list
// order, mapped as the top-level ports their routing reaches.
template <class TRAITS>
void port_map_top_level(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, const DBCM_CHIP* chip) {
    // A helper is set up for each call. It needs its routing data before the first terminal is
    // mapped, hence the initialisation ahead of the loop.
    CLK_JD_COMMON_TRANSLATOR common;
    common.initialize_serial_data();
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = config->get_netlist_abstraction();
    U2B2_CLK_BR_CHECK(TRAITS::k_creator_unit, netlist != nullptr, "netlist_abstraction");
    for (const unsigned atom_id : config->get_atoms()) {
        const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        // A netlist node need not stand for an atom, and one that does not has no terminals to
        // map.
        if (atom == nullptr) continue;
        for (const CDB_ATOM_ITERM* iterm : atom->citerms()) {
            // The final true asks for top-level maps. Terminals that are unconnected or not routed
            // are dropped inside the helper.
            if (iterm != nullptr) common.port_map_iterm(iterm, port_map_db, config, chip, true);
        }
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            if (oterm != nullptr) common.port_map_oterm(oterm, port_map_db, config, chip, true);
        }
    }
}

// A clock gate that does no gating (mode 3) or whose enable is not
// connected has its enable register timed at the "clkin" port of the
// instance that holds its block.
inline void map_clock_gate_enables(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, const DBCM_CHIP* chip,
                                   const U2B2_GENERIC::SQL_DATABASE& db, const char* unit) {
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = config->get_netlist_abstraction();
    U2B2_CLK_BR_CHECK(unit, netlist != nullptr, "netlist_abstraction");
    const U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* bridge = config->get_netlist_bridge();
    const U2B2_CFG_DB_MANAGER* manager = U2B2_CFG_DB_MANAGER::get_instance();
    const KSYM en_reg = KSYM::use(KSYM::use_namespace("REGISTER"), "en_reg");
    const KSYM clkin = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), "clkin");
    for (const unsigned atom_id : config->get_atoms()) {
        const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        if (atom == nullptr || atom->get_atom_type() != CDB_ATOM_JADEON_CLK_GATE_ENUM) continue;
        // Tested only once a clock gate turns up, so a configuration without gates does not need a
        // bridge.
        U2B2_CLK_BR_CHECK(unit, bridge != nullptr, "netlist_bridge");
        const int mode = bridge->get_atom_netlist()->get_node(atom_id)->get_enum_parameter(k_param_gate_mode);
        const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(k_enable, 0);
        // For example, mode 4 with a connected enable is skipped here, mode 4 with an open enable
        // is mapped, and mode 3 is mapped whatever its enable does.
        if (mode != k_no_gating && enable != nullptr && enable->is_connected(false)) continue;
        const auto query = U2B2_GENERIC_TRANSLATOR_SQL::create_alignment_query(db);
        DBCM_INSTANCE instance = const_cast<DBCM_CHIP*>(chip)->get_instance(config->get_instance_id());
        // Starts as a copy of the configuration's instance. The lookup below moves the copy to the
        // instance that holds the gate's placed block.
        DBCM_INSTANCE block = instance;
        U2B2_CLK_BR_CHECK(unit, manager != nullptr, "mgr != NULL");
        // The database lookup works on global placement ids, so the atom id is converted by the
        // manager first.
        const auto place_gid = static_cast<unsigned>(manager->get_global_id(atom_id, false));
        U2B2_GENERIC_TRANSLATOR_SQL::get_dbcm_inst_from_place_gid(block, place_gid, db, query);
        U2B2_LOGICAL_PORT port;
        port.m_atom_id = atom_id;
        port.m_port_id = en_reg;
        port.m_port_offset = 0;
        port.m_is_register = false;
        port.m_is_unregister = true;
        // The port is taken on `block`, not on the configuration's own instance, because the gate
        // may sit deeper in the tree.
        port_map_db->map(port, chip->get_device()->get_port_id(block.get_id(), clkin), U2B2_PORT_MAP_TYPE_TIMING);
    }
}

// Maps in two steps that share one open database: first what the mapping tables give for the
// atoms, then, for traits that ask for it, the clock gate enables.
template <class TRAITS>
void port_map_timing(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config, const DBCM_CHIP* chip) {
    const std::unique_ptr<U2B2_GENERIC::SQL_DATABASE> db = open_database<TRAITS>();
    U2B2_GENERIC_TRANSLATOR_SQL::timing_port_map_atoms(port_map_db, config, chip, *db);
    if (TRAITS::k_clock_gate_enables) map_clock_gate_enables(port_map_db, config, chip, *db, TRAITS::k_creator_unit);
}

// ---------------------------------------------------------------- translator

// The routing and placement data of the current die, and the top-level
// inputs map filled once for the translator's life.
template <class TRAITS>
void translator_setup(const DYGR_ROUTE_INFO*& route_info, const DYGR_PLACE_INFO*& place_info,
                      const DYGR_PLACE_HIERARCHY** hier_info, CLK_TOP_LEVEL_INPUTS_MAP& inputs) {
    // With no current device the die stays null, so a missing device and a missing die both end in
    // the same check below.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DYGR_DIE_INFO* die = device != nullptr ? dygr_get_die_info(device) : nullptr;
    U2B2_CLK_BR_CHECK(TRAITS::k_translator_unit, die != nullptr, "die_info");
    route_info = die->get_route_info();
    U2B2_CLK_BR_CHECK(TRAITS::k_translator_unit, route_info != nullptr && route_info->is_ready(),
                      "m_route_info && m_route_info->is_data_loaded()");
    place_info = die->get_place_info();
    U2B2_CLK_BR_CHECK(TRAITS::k_translator_unit, place_info != nullptr && place_info->is_data_loaded(),
                      "m_place_info && m_place_info->is_data_loaded()");
    // Callers that do not use the place hierarchy pass null and are spared both the fetch and its
    // check.
    if (hier_info != nullptr) {
        *hier_info = place_info->get_place_hierarchy();
        U2B2_CLK_BR_CHECK(TRAITS::k_translator_unit, *hier_info != nullptr, "m_hier_info");
    }
    // Repeated setup refreshes the pointers but keeps a filled map. translate later demands an
    // entry for every block it is given.
    if (inputs.empty()) CLK_TRANSLATOR_UTILS::get_top_level_input_ports(TRAITS::input_kind(), route_info, inputs);
}

// Hands each atom to the configuration of the instance at its location. The configurations
// therefore have to be created before atoms are grouped.
template <class TRAITS>
void group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms, U2B2_NETLIST::NETLIST* netlist,
                 const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) {
    const KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE> kind(TRAITS::k_location_kind);
    for (const unsigned atom_id : *atoms) {
        // The set holds atoms of other modules too. Those at another kind of location are passed
        // over and stay in the set.
        if (netlist->get_location_type(atom_id, true) != kind) continue;
        const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance_at(netlist->get_location(atom_id, true));
        U2B2_CLK_BR_CHECK(TRAITS::k_translator_unit, instance != nullptr && instance->get_id() != DBCM_TREE::INVALID,
                          "instance.get_instance_id() != DBCM_TREE::INVALID");
        // Relies on create_configs having registered a configuration under this instance name.
        cfg_db->get_config(instance->get_name())->add_atom(atom_id);
    }
}

// "<prefix><x>_<y><suffix>"
inline std::string dump_name(const char* prefix, std::int32_t x, std::int32_t y, const char* suffix) {
    // With prefix "dbcm_dump_sclkmux_", x 3, y 7 and suffix "_before_translation" this gives
    // "dbcm_dump_sclkmux_3_7_before_translation".
    return prefix + std::to_string(x) + "_" + std::to_string(y) + suffix;
}

// Settles one block in a fixed order: table-driven settings from routing and atoms, then the
// default for powerdown_mode, then the solver. Each later step fills only what the earlier ones
// left open, so the order decides which source wins.
template <class TRAITS>
void translate(const DYGR_ROUTE_INFO* route_info, const DYGR_PLACE_INFO* place_info,
               const CLK_TOP_LEVEL_INPUTS_MAP& inputs, U2B2_CONFIG* config, DBCM_CHIP* chip) {
    // Read by this module's first translation and kept for the process.
    static const bool s_dump = cfg_is_on("clk_u2b2_dump_bcms_settings", false);
    U2B2_CLK_BR_CHECK(TRAITS::k_translator_unit, route_info != nullptr && place_info != nullptr,
                      "m_route_info && m_place_info");
    const KSYM name = config->get_properties()->get_symbol_value(U2B2_CLK_SYMBOLS::U2B::UID);
    // The -1 values survive when the device reports no location, and the range test further down
    // relies on them.
    std::int32_t x = -1, y = -1, z = -1;
    chip->get_device()->get_instance_location(name, &x, &y, &z);
    if (s_dump) {
        CLK_TRANSLATOR_UTILS::dump_bcm_data(dump_name(TRAITS::k_dump_prefix, x, y, "_before_translation"), chip,
                                            config->get_instance_id());
    }
    // The key is the exact (x, y, z) of the block, as collected by translator_setup. A block that
    // is missing from the map is an error, not a block without inputs.
    const auto itr = inputs.find(std::make_tuple(x, y, z));
    U2B2_CLK_BR_CHECK(TRAITS::k_translator_unit, itr != inputs.end(), "itr != m_top_level_inputs_map.end()");
    std::vector<int> routed;
    // Narrows the block's possible clock inputs to those the routing uses. The list may come out
    // empty.
    CLK_TRANSLATOR_UTILS::get_routed_cdb_re_ids(u2b2_get_blc_re_gid_to_cdb_re_routing_id_cache(), itr->second, routed);
    DBCM_INSTANCE instance = chip->get_instance(config->get_instance_id());
    const std::unique_ptr<U2B2_GENERIC::SQL_DATABASE> db = open_database<TRAITS>();
    // Remains illegal unless a block of the expected kind is found. The translator is called
    // either way and is told so by this value.
    DEV_GLOBAL_ID place_gid = DEV_ILLEGAL_GLOBAL_ID;
    // The coordinates are cast to unsigned below, where a -1 would turn into a huge index.
    if (x >= 0 && y >= 0 && z >= 0) {
        place_gid = place_info->get_block_id(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                             static_cast<std::uint32_t>(z));
        const DYGR_PLACE_BLOCK* block = place_info->get_block(place_gid);
        // Another kind of block can occupy the same location. Its id must not be used to look up
        // this module's settings.
        if (block == nullptr || block->get_element_enum() != TRAITS::block_kind()) place_gid = DEV_ILLEGAL_GLOBAL_ID;
    }
    U2B2_GENERIC_TRANSLATOR_SQL::translate(config, routed, instance, place_gid, place_info, route_info, *db);
    // Has to follow the table-driven step, which may have powered parts up, and precede the
    // solver, which would otherwise choose these values itself.
    CLK_TRANSLATOR_UTILS::set_if_valid_and_missing_recursive(instance, U2B2_CLK_SYMBOLS::BCM::powerdown_mode,
                                                             KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), "TRUE"));
    std::unique_ptr<std::ofstream> trace;
    // Read on every translation, unlike the dump flag, so the setting can be switched while the
    // process runs.
    if (cfg_is_on(TRAITS::k_trace_setting, false)) {
        const DBCM_TREE* tree = chip->get_device()->get_tree();
        // The file is named after the block's tree symbol and truncated, so translating the same
        // block again replaces its earlier trace.
        trace = std::make_unique<std::ofstream>(std::string(tree->get_symbol(instance.get_id()).cname()) + ".trace",
                                                std::ios::out | std::ios::trunc);
    }
    std::string error;
    // A null trace is passed when tracing is off.
    if (!get_s3_rbc_solver(chip->get_device())->solve(instance, error, trace.get())) {
        // Writes the buffered log out before the failure is raised, since the trace is wanted most
        // when solving fails.
        if (trace != nullptr) trace->flush();
        U2B2_CLK_BR_FAIL(k_solver_unit, error);
    }
    if (s_dump) {
        CLK_TRANSLATOR_UTILS::dump_bcm_data(dump_name(TRAITS::k_dump_prefix, x, y, "_after_translation"), chip,
                                            config->get_instance_id());
    }
}

}  // namespace CLK_BR
