// The JD spine tap config creator (see its header).
#include "db/u2b2_clk/clk_jd_spine_config_creator_module.h"

#include <algorithm>
#include <string>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_port_map_type.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "suite/u2b2/u2b2_netlist.h"

// Makes one configuration for each spine tap node it is handed and records which tree ports the
// tap's clock-gate atoms land on. The node's symbol joins the steps: create_configs stores the
// configuration under it, and the translator's group_atoms later finds the configuration by it to
// add the atoms that both port map methods walk. The tree node id, kept as the instance id, leads
// port_map_timing back to the tap's children. port_map_timing also needs the z base that
// initialize_serial_data finds, so that call has to come first.
#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_jd_spine_config_creator_module"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");

// The translator's unit defines the same number again for its own tests, so the two have to change
// together.
constexpr DEV_ELEMENT_ENUM k_spine_tap_block = static_cast<DEV_ELEMENT_ENUM>(1853);
constexpr DEV_ELEMENT_ENUM k_clock_gate_block = DEV_ELEMENT_CLK_GATE;
// Doubles as the "not found yet" mark and as the starting value for std::min, which any real z
// replaces. It has to equal the initial value of m_first_clock_gate_z in the header, where the
// number is written out again.
constexpr std::int32_t k_unknown_z = 2147483647;
constexpr int k_planes = 32;
constexpr auto k_inclk = static_cast<DB_INPUT_PORT_TYPE>(3614);
constexpr auto k_enable = static_cast<DB_INPUT_PORT_TYPE>(179);
constexpr int k_param_gate_mode = 42;
constexpr int k_no_gating = 3;

// The two flags are part of the port's identity: port_map_timing enters en_reg once with only the
// register flag and once with only the unregister flag, as two separate logical ports. The offset
// is fixed at 0, so a port is addressed by its first bit alone.
U2B2_LOGICAL_PORT logical_port(unsigned atom_id, KSYM port, bool is_register, bool is_unregister) {
    U2B2_LOGICAL_PORT p;
    p.m_atom_id = atom_id;
    p.m_port_id = port;
    p.m_port_offset = 0;
    p.m_is_register = is_register;
    p.m_is_unregister = is_unregister;
    return p;
}
}  // namespace

CLK_JD_SPINE_CONFIG_CREATOR_MODULE::CLK_JD_SPINE_CONFIG_CREATOR_MODULE(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device)
    : m_family(family), m_device(device) {}

CLK_JD_SPINE_CONFIG_CREATOR_MODULE::~CLK_JD_SPINE_CONFIG_CREATOR_MODULE() = default;

void CLK_JD_SPINE_CONFIG_CREATOR_MODULE::create_configs(const DBCM_INTENT_INSTANCE*, U2B2_CFG_DB*) {
    U2B2_CLK_FAIL("UNIMPLEMENTED");
}

void CLK_JD_SPINE_CONFIG_CREATOR_MODULE::create_configs(const DBCM_DEVICE* device, int layer, U2B2_CFG_DB* cfg_db) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    const DBCM_TREE* tree = device->get_tree();
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type = tree->get_type(layer);
    // Nodes of other types are passed over without an error, so a caller may offer any layer of
    // the tree.
    if (type.get_symbol() != BCM::cc_tap_cs_bf && type.get_symbol() != BCM::cw_cc_tap_cs_bf) return;
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name = tree->get_symbol(layer);
    // Tested before the allocation, so a node offered twice, or a second node of the same name,
    // neither allocates nor replaces the configuration that may already hold atoms.
    if (cfg_db->config_exists(name)) return;
    auto* config = new U2B2_CONFIG(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(BCM::SPINE_TAP), type, device);
    // The translator reads this property back to look up the tap's location; without it translate
    // has no name to search with.
    config->get_properties()->set_symbol_value(U2B2_CLK_SYMBOLS::U2B::UID, name);
    // The layer is the tap's node id in the tree; translate and port_map_timing both start from it
    // to reach the plane multiplexers.
    config->set_instance_id(layer);
    cfg_db->add_config(name, config, false);
}

// Empty because the identity is already set in create_configs and the atoms join through the
// translator's group_atoms.
void CLK_JD_SPINE_CONFIG_CREATOR_MODULE::populate_config(U2B2_CONFIG*, CDB_CHIP_DB_ENTRY_WRAPPER*, const DBCM_DEVICE*) {
}

// Finds the z base in two passes over the placement blocks: the first picks one tap, the second
// takes the lowest z among the clock gates at that tap's x and y. The base is then applied to
// atoms of every tap, which relies on all taps having the same z layout.
void CLK_JD_SPINE_CONFIG_CREATOR_MODULE::initialize_serial_data(CDB_CHIP_DB_ENTRY_WRAPPER*) {
    // Once a base is found, later calls skip the search. If the die has no tap the mark stays, and
    // the next call searches again.
    if (m_first_clock_gate_z == k_unknown_z) {
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        // Each step passes null on, so a missing device, die or placement table ends in the one
        // check below.
        const DYGR_DIE_INFO* die = device != nullptr ? dygr_get_die_info(device) : nullptr;
        const DYGR_PLACE_INFO* place_info = die != nullptr ? die->get_place_info() : nullptr;
        U2B2_CLK_CHECK(place_info != nullptr && place_info->is_data_loaded(),
                       "place_info && place_info->is_data_loaded()");
        // The first spine tap in the placement graph's order.
        const DYGR_PLACE_BLOCK* tap = nullptr;
        for (DEV_GLOBAL_ID id = 0; id < place_info->get_num_all_blocks() && tap == nullptr; ++id) {
            const DYGR_PLACE_BLOCK* block = place_info->get_block(id);
            if (block->get_element_enum() == k_spine_tap_block) tap = block;
        }
        if (tap != nullptr) {
            for (DEV_GLOBAL_ID id = 0; id < place_info->get_num_all_blocks(); ++id) {
                const DYGR_PLACE_BLOCK* block = place_info->get_block(id);
                if (block->get_element_enum() == k_clock_gate_block && block->get_x() == tap->get_x() &&
                    block->get_y() == tap->get_y()) {
                    // Block ids need not follow z, hence the minimum over the whole pass: gates
                    // met at z 41, 40, 42 leave 40.
                    m_first_clock_gate_z = std::min(m_first_clock_gate_z, static_cast<std::int32_t>(block->get_z()));
                }
            }
            msg_vdebug_impl(MSG_D_LEVEL_2, "First clock gate z coordinate: %d", m_first_clock_gate_z);
        }
    }
    // Stands outside the guard, so the common translator is initialized on each call, even when
    // the base is already known.
    m_common.initialize_serial_data();
}

// Hands each atom whole to the common translator, with no plane arithmetic and no test of the
// atom's type; the final true is where it differs from the per-terminal call in port_map_timing.
void CLK_JD_SPINE_CONFIG_CREATOR_MODULE::port_map_top_level(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config,
                                                            const DBCM_CHIP* chip) {
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = config->get_netlist_abstraction();
    U2B2_CLK_CHECK(netlist != nullptr, "netlist_abstraction");
    for (const unsigned atom_id : config->get_atoms()) {
        const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = netlist->get_node(atom_id);
        m_common.port_map_atom(*node, port_map_db, config, chip, true);
    }
}

// Works out each atom's plane from its z, finds that plane's multiplexer and gate by name, and
// maps the atom's ports onto their clk and sclkout ports.
void CLK_JD_SPINE_CONFIG_CREATOR_MODULE::port_map_timing(U2B2_PORT_MAP_DB* port_map_db, const U2B2_CONFIG* config,
                                                         const DBCM_CHIP* chip) {
    namespace BCM = U2B2_CLK_SYMBOLS::BCM;
    const DBCM_DEVICE* device = chip->get_device();
    // Instances whose intent version matches this pattern get no timing maps at all; the return
    // comes before any check on the netlist or the database manager.
    if (DBCM::intent_version_matches(device, config->get_instance_id(), "snap-.*stable30.*")) return;
    const U2B2_CFG_DB_MANAGER* db_manager = U2B2_CFG_DB_MANAGER::get_instance();
    U2B2_CLK_CHECK(db_manager != nullptr, "db_manager");
    // The spine-tap instance's plane multiplexers and gates, by name in the tree.
    const DBCM_TREE* tree = device->get_tree();
    const std::int32_t tap = config->get_instance_id();
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = config->get_netlist_abstraction();
    U2B2_CLK_CHECK(netlist != nullptr, "netlist_abstraction");
    const KSYM en_reg = KSYM::use(KSYM::use_namespace("REGISTER"), "en_reg");
    const KSYM namespace_1 = KSYM::from_id(KSYM_NAMESPACE_BCM);
    for (const unsigned atom_id : config->get_atoms()) {
        const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        // Every atom of a tap has to be a clock gate, since the plane arithmetic below has no
        // meaning for another kind. A null atom fails here as well, reported with an empty type
        // name.
        if (atom == nullptr || atom->get_atom_type() != CDB_ATOM_JADEON_CLK_GATE_ENUM) {
            const KSYM type = atom != nullptr ? dsym_enum_to_symbol(atom->get_atom_type()).get_symbol() : KSYM();
            U2B2_CLK_FAIL(
                ZOLTRA::fmt_sprintf("Unexpected atom type found: %s", type.is_null() ? "" : type.cname()).c_str());
        }
        // With a base of 40, an atom at z 43 is on plane 3 and uses xsclkmux3. The subtraction is
        // done in 64 bits so that it cannot overflow even against the "not found" mark; that case
        // gives a negative plane, which the next check stops.
        const std::int64_t plane64 =
            static_cast<std::int64_t>(db_manager->get_location(atom_id, false).get_z()) - m_first_clock_gate_z;
        U2B2_CLK_CHECK(0 <= plane64 && plane64 < k_planes, "0 <= plane && plane < 32");
        const int plane = static_cast<int>(plane64);
        const std::int32_t mux = tree->get_child(tap, KSYM::use(namespace_1, "xsclkmux" + std::to_string(plane)));
        const std::int32_t gate = tree->get_child(mux, BCM::xclkgate0);
        // One tree port stands for the gate's clock input and for both sides of its enable
        // register.
        const std::int64_t gate_clk = device->get_port_id(gate, BCM::clk);
        const CDB_ATOM_ITERM* inclk = atom->get_input_term_by_type(k_inclk, 0);
        const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(k_enable, 0);
        const bool enable_connected = enable != nullptr && enable->is_connected(false);
        // The register side of en_reg is mapped only together with a connected clock.
        if (inclk != nullptr && inclk->is_connected(false)) {
            port_map_db->map(logical_port(atom_id, U2B2_CLK_SYMBOLS::ITERM::INCLK, false, false), gate_clk,
                             U2B2_PORT_MAP_TYPE_TIMING);
            port_map_db->map(logical_port(atom_id, en_reg, true, false), gate_clk, U2B2_PORT_MAP_TYPE_TIMING);
        }
        if (enable_connected) m_common.port_map_iterm(enable, port_map_db, config, chip, false);
        // The unregister side does not depend on the clock: it is mapped when the mode parameter
        // turns gating off, even with an enable connected, and also when no enable is connected.
        if (node->get_enum_parameter(k_param_gate_mode) == k_no_gating || !enable_connected) {
            port_map_db->map(logical_port(atom_id, en_reg, false, true), gate_clk, U2B2_PORT_MAP_TYPE_TIMING);
        }
        // The atom's output is placed at the multiplexer's output and not at the gate's, and it is
        // mapped whatever the inputs are.
        port_map_db->map(logical_port(atom_id, U2B2_CLK_SYMBOLS::OTERM::OUTCLK, false, false),
                         device->get_port_id(mux, BCM::sclkout), U2B2_PORT_MAP_TYPE_TIMING);
    }
}
