// The WV dynamic clock mux config creator (see its header).
#include "db/u2b2_clk/clk_wv_dcm_config_creator_module.h"

#include <cctype>
#include <climits>
#include <map>
#include <set>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <utility>

#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "platform/gen/gen_number.h"
#include "platform/cfg/cfg.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/cga/cga_clock_values.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dev/dsym.h"
#include "platform/u2b2/u2b2_port_map_db.h"
#include "platform/u2b2/u2b2_re_network_tracer.h"
#include "platform/u2b2/u2b2_thread_local_data.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "suite/u2b2/u2b2_netlist.h"

#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_wv_dcm_config_creator_module"

// Shared table that handle_edge_to_2to1_rclk_mux fills while blocks are walked. The row is 2 *
// (upper half of the die) + (nearer the die's middle), the column is the regional line mux 0 to 3.
// Row 3, column 2 therefore belongs to the setting logged as att_rclkmerge_top0_rclk2. It sits
// outside the unnamed namespace, so it has external linkage, and its name and shape are part of
// what other code can depend on.
bool rclk_2to1_muxing[4][4] = {};

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");

// Read by the timing port map: PLL-to-clock-select minimum-period arcs.
const bool s_hack_fix_missing_min_period_arc_on_pll_to_clkselect =
    cfg_is_on("hack_fix_missing_min_period_arc_on_pll_to_clkselect", true);

// The placement kinds of the data-register clock distribution mux, in the
// order they are tested.
constexpr DEV_ELEMENT_ENUM k_dr_dist_clk_mux_kinds[] = {
    static_cast<DEV_ELEMENT_ENUM>(1357), static_cast<DEV_ELEMENT_ENUM>(1836), static_cast<DEV_ELEMENT_ENUM>(1837)};
// The row count read_die uses for the y extent whatever height the device reports. Its half, 112,
// is the border between the lower and the upper half when the regional merge row is chosen.
constexpr std::int32_t k_die_rows = 224;

// Process-wide, not per module object, so the workaround message of read_die appears once even
// when several modules read a die.
bool s_banner_posted = false;

KSYM bcm_namespace() { return KSYM::from_id(KSYM_NAMESPACE_BCM); }
// The namespace is looked up by name on the first call and kept in a function-local static, whose
// initialisation the language makes safe for concurrent first calls.
KSYM cc_dcm_namespace() {
    static const KSYM s_namespace = KSYM::use_namespace("cc_dcm");
    return s_namespace;
}

// `symbol` as a BCM-namespace symbol (the scoped conversion checks it).
KSYM bcm_checked(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> symbol) { return symbol.get_symbol(); }

// Expands a format that has one integer conversion, or none, into text: ("gclk[%u]", 5) gives
// "gclk[5]". A format without a conversion ignores the index.
std::string format_index(const char* format, unsigned index) {
    // The result is cut at 99 characters by snprintf, which also writes the terminator, so a
    // longer name would be shortened rather than overrun the buffer.
    char buffer[100];
    std::snprintf(buffer, sizeof buffer, format, index);
    return buffer;
}

// A "cc_dcm" symbol of a literal format with one index, interned once per
// thread and kept by (format, index): the formats are this unit's literals.
KSYM literal_ksym(const char* format, unsigned index) {
    // The key hashes and compares the address of the format, not its text. Two literals of equal
    // text at different addresses merely make two entries for one symbol. A format held in a
    // reused buffer must not be passed: its address would match an older entry and return the
    // symbol of the earlier text.
    struct KEY_HASH {
        std::size_t operator()(const std::pair<const char*, unsigned>& k) const noexcept {
            return std::hash<const void*>()(k.first) * 31u + k.second;
        }
    };
    // One table per thread, so lookups need no lock; the price is that each thread fills its own
    // copy.
    thread_local std::unordered_map<std::pair<const char*, unsigned>, KSYM, KEY_HASH> t_names;
    // A single lookup both finds and reserves the entry. The name is formatted and interned just
    // when the entry is new, which keeps repeated requests during a walk free of string work.
    auto [it, added] = t_names.try_emplace({format, index});
    if (added) it->second = KSYM::use(cc_dcm_namespace(), format_index(format, index));
    return it->second;
}

// A "cc_dcm" symbol of a literal name, interned once per call site.
#define U2B2_WV_KSYM(text)                                                          \
    ([]() -> KSYM {                                                                 \
        static const KSYM s_symbol = U2B2_WV_DCM_CONFIG_CREATOR_MODULE::ksym(text); \
        return s_symbol;                                                            \
    }())
}  // namespace

// Sets up the block type symbols and the options, and touches no device data. Whatever depends on
// the die has to call read_die first, as create_configs, populate_config, is_above_data_register,
// handle_edge_to_2to1_rclk_mux and rpi_map_iterm do.
U2B2_WV_DCM_CONFIG_CREATOR_MODULE::U2B2_WV_DCM_CONFIG_CREATOR_MODULE() {
    (void)s_hack_fix_missing_min_period_arc_on_pll_to_clkselect;
// Turns an entry of the block type list into a member and the BCM symbol of the same text, so
// cc_dcm_io_t fills m_cc_dcm_io_t. is_top_level_dcm_bcm expands the same list, so a type added
// there is interned and recognised together; the tile predicates below are written by hand and
// need their own entry.
#define U2B2_WV_DCM_INTERN(name) m_##name = KSYM::use(bcm_namespace(), #name);
    U2B2_WV_DCM_BLOCK_TYPES(U2B2_WV_DCM_INTERN)
#undef U2B2_WV_DCM_INTERN
    m_verbose = cfg_is_on("u2b2_wv_dcm_translator_verbose", false);
    // Makes set_cluster_mux_input write CLEAR instead of PRESET as the att_engctrl value.
    m_clear_clkena_registers = cfg_is_on("u2b2_wv_clear_clkena_registers", false);
    // When on, get_non_driving_oterms_of_interest reports the clock output of a clock buffer, and
    // visit_non_driving_oterms then gives it a port although it drives nothing.
    m_portmap_clkena_with_no_fanout = cfg_is_on("u2b2_wv_portmap_clkena_with_no_fanout", true);
    // Handed to gate(). While off, a clock burst feeding the enable of a buffer in FALLING_EDGE or
    // DOUBLE_REGISTER mode is a failure.
    m_allow_clkburst_to_gate_registered_clkbuf = cfg_is_on("u2b2_wv_allow_clkburst_to_gate_registered_clkbuf", false);
    // Chooses between the two register mappings: on leads port_map_timing to register_pass_a, off
    // to register_pass_b.
    m_support_min_period_arc = cfg_is_on("u2b2_wv_dcm_support_min_period_arc", true);
    // Switches rpi_map as a whole; the next two options act below it, one for inputs tied to VCC
    // or ground, the other for inputs that a signal drives.
    m_rpi_support = cfg_is_on("u2b2_wv_dcm_rpi_support", true);
    m_rpi_tieoff_support = cfg_is_on("u2b2_wv_dcm_rpi_tieoff_support", true);
    m_rpi_invert_support = cfg_is_on("u2b2_wv_dcm_rpi_invert_support", true);
    // The die is read when the module first runs (read_die): the registrar
    // constructs the module to list it, on a device that may have no
    // routing data.
}

// Loads the route and place data, the die extents and the position of the distribution mux once
// per module. It is const because const queries such as is_above_data_register also trigger it, so
// the members it fills are mutable ones. Repeat calls return at the first test, which makes it
// cheap to call at the start of a method.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::read_die() const {
    if (m_die_read) return;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    U2B2_CLK_CHECK(device != nullptr, "device != NULL");
    const DEV_BASIC_INFO* info = device->get_basic_info();
    const DYGR_DIE_INFO* die = dygr_get_die_info(device);
    m_route_info = die != nullptr ? die->get_route_info() : nullptr;
    U2B2_CLK_CHECK(m_route_info != nullptr, "m_route_info");
    m_place_info = die->get_place_info();
    U2B2_CLK_CHECK(m_place_info != nullptr, "m_place_info");

    // A null info is carried into a null y_desc, so the check that follows covers both. That is
    // why the x description further down can use info without testing it again.
    const DEV_LOCATION_DESC* y_desc = info != nullptr ? info->get_location_by_enum(DEV_LOCATION_Y) : nullptr;
    U2B2_CLK_CHECK(y_desc != nullptr, "y_desc != NULL");
    const int chip_height = y_desc->get_int_data(1);
    // The y extent comes from the fixed row count, 224 with 112 as its half, while the x extent
    // below uses the width the device reports. The reported height influences just the offset on
    // the next line.
    m_die_y_extent = {k_die_rows, 0, k_die_rows / 2};
    // A device with fewer than 224 rows has its block rows shifted by 54 before they are compared
    // with the extent. With a reported height of 170, a block at y 60 counts as row 114 and so
    // falls in the upper half.
    m_height_difference = chip_height < k_die_rows ? 54 : 0;
    msg_vdebug_impl(MSG_D_LEVEL_2, "chip_height = %d, height_difference = %d", chip_height, m_height_difference);

    const DEV_LOCATION_DESC* x_desc = info->get_location_by_enum(DEV_LOCATION_X);
    U2B2_CLK_CHECK(x_desc != nullptr, "x_desc != NULL");
    const int width = x_desc->get_int_data(1);
    m_die_x_extent = {width, 0, width / 2};
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Die dimensions: width=%d height=%d", width, k_die_rows);

    // Stays 0 when no distribution mux block is found, which selects the x > middle rule in
    // handle_edge_to_2to1_rclk_mux.
    m_is_wv4_or_lower = 0;
    bool found = false;
    // The kinds are tried in array order and the first one that has a block decides, so a later
    // kind is not looked at once an earlier one is present. Each kind tried costs a scan over the
    // block ids up to its first match, one reason why the result is kept.
    for (const DEV_ELEMENT_ENUM kind : k_dr_dist_clk_mux_kinds) {
        DEV_GLOBAL_ID first = DEV_ILLEGAL_GLOBAL_ID;
        bool counted = false;
        // Ids are scanned upwards and the loop stops at the first match, so the block with the
        // lowest id supplies the y position. Ids without a block are passed over.
        for (DEV_GLOBAL_ID id = 0; id < m_place_info->get_num_all_blocks() && !counted; ++id) {
            const DYGR_PLACE_BLOCK* block = m_place_info->get_block(id);
            if (block != nullptr && block->get_element_enum() == kind) {
                counted = true;
                first = id;
            }
        }
        if (!counted) continue;
        U2B2_CLK_CHECK(first != DEV_ILLEGAL_GLOBAL_ID, "a_dr_dist_clk_mux_gid != DEV_ILLEGAL_GLOBAL_ID");
        const DYGR_PLACE_BLOCK* mux = m_place_info->get_block(first);
        U2B2_CLK_CHECK(mux != nullptr, "a_dr_dist_clk_mux != NULL");
        // This row is the border that is_above_data_register compares with. When no mux is found
        // the member keeps the value it had before.
        m_dr_dist_clk_mux_y = mux->get_y();
        if (m_verbose) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Found a DR_DIST_CLK_MUX_xxx located at (lower) y = %d",
                            m_dr_dist_clk_mux_y);
        }
        // The second and third kinds of the array mark the smaller devices, the first does not.
        // The flag is derived from array positions, so reordering k_dr_dist_clk_mux_kinds would
        // change its meaning.
        m_is_wv4_or_lower = (kind == k_dr_dist_clk_mux_kinds[1] || kind == k_dr_dist_clk_mux_kinds[2]) ? 1 : 0;
        found = true;
        break;
    }
    if (!found && !s_banner_posted) {
        s_banner_posted = true;
        msg_vdebug_impl(MSG_D_LEVEL_2, "WORKAROUND (debug only): %s", "Add a DR_DIST_CLK_MUX to the WV0 chip");
    }
    if (m_is_wv4_or_lower != 0 && m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "WV4 or lower: %s", "yes");
    // Set last, so that a read which ends early through an exception is done again by the next
    // call instead of leaving half-filled members marked as valid.
    m_die_read = true;
}

U2B2_WV_DCM_CONFIG_CREATOR_MODULE::~U2B2_WV_DCM_CONFIG_CREATOR_MODULE() = default;

// Formats and looks the symbol up on each call. It keeps nothing by address, so unlike
// literal_ksym it can also take a format that is not a lasting literal.
KSYM U2B2_WV_DCM_CONFIG_CREATOR_MODULE::indexed_ksym(const char* format, unsigned index) {
    return KSYM::use(cc_dcm_namespace(), format_index(format, index));
}

KSYM U2B2_WV_DCM_CONFIG_CREATOR_MODULE::indexed_bsym(const char* format, unsigned index) {
    return KSYM::use(bcm_namespace(), format_index(format, index));
}

// Accepts text made at run time, such as a name composed in a local buffer, because nothing is
// remembered by address. For a fixed name on a path that runs per edge, U2B2_WV_KSYM avoids the
// repeated lookup.
KSYM U2B2_WV_DCM_CONFIG_CREATOR_MODULE::ksym(const char* name) { return KSYM::use(cc_dcm_namespace(), name); }

// The general type m_dcm is excluded even if the list holds it: it is the family under which
// create_configs files a block, not the type of a block. This test is the common gate of creating,
// populating, port mapping and reconfiguration mapping, so a type it rejects passes through the
// module without effect.
bool U2B2_WV_DCM_CONFIG_CREATOR_MODULE::is_top_level_dcm_bcm(KSYM type) const {
#define U2B2_WV_DCM_IS(name) \
    if (type == m_##name && type != m_dcm) return true;
    U2B2_WV_DCM_BLOCK_TYPES(U2B2_WV_DCM_IS)
#undef U2B2_WV_DCM_IS
    return false;
}

// Resets the shared merge table, then interns the setting names and values that the walk asks for
// later, so those later requests meet symbols that already exist. A new attribute or value used by
// the handlers belongs in these lists too.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::initialize_serial_data(CDB_CHIP_DB_ENTRY_WRAPPER*) {
    // A new run: the merge choices of an earlier design must not reach this
    // one's translation. The walk of this run fills the table again before
    // the translator reads it.
    for (auto& row : rclk_2to1_muxing) {
        for (bool& entry : row) entry = false;
    }
    // The same namespace and name that register_port uses for the enable register of an atom.
    KSYM::use(KSYM::use_namespace("REGISTER"), "EN");
    for (const char* name : {"BURST_EN",
                             "CORE",
                             "CLEAR",
                             "CLOCK",
                             "DYNAMIC",
                             "ENOUT",
                             "GCLK",
                             "GCLK_INPUT_0",
                             "GCLK_INPUT_11",
                             "POWERUP",
                             "POWERDOWN",
                             "PRESET",
                             "RCLK",
                             "INV",
                             "NON_INV",
                             "RCLK_INPUT_0",
                             "REGISTER",
                             "REG1_ENOUT",
                             "REG2_ENOUT",
                             "STATIC",
                             "TRI_LPCLK",
                             "TRISTATE",
                             "VCC",
                             "VSS_SEL",
                             "VCC_SEL2",
                             "att_burstcnt_sel",
                             "att_clk_sel",
                             "att_clkbrst_cnt",
                             "att_clkprog_in",
                             "att_clkburst",
                             "att_engctrl",
                             "att_enout_sel",
                             "att_gclkmuxsel",
                             "att_gclktri_pre",
                             "att_premuxsel",
                             "att_rclkmuxsel",
                             "att_rclktri_pre",
                             "att_switch_sel",
                             "att_switchclk_muxsela",
                             "att_switchclk_muxselb",
                             "att_switchclk_muxselc",
                             "att_switchclk_muxseld",
                             "powerdown_mode"}) {
        ksym(name);
    }
    for (const char* format :
         {"A_GIN%d",    "B_GIN%d",    "C_GIN%d",   "CNT_%d",    "D_GIN%d",      "GCLK%u",   "GCLK%uA_DN", "GCLK%uA_UP",
          "GCLK%u_DN",  "GCLK%u_UP",  "IN%u",      "IN_CLK%u",  "IN_CLK%u_INT", "NOSELG%u", "NOSELR%u",   "RCLK%u",
          "RCLK%uA_DN", "RCLK%uA_UP", "RCLK%u_DN", "RCLK%u_UP", "SELG%u",       "SELR%u"}) {
        for (unsigned i = 0; i < 32; ++i) indexed_ksym(format, i);
    }
    for (const char* name : {"SWITCH_A", "SWITCH_B", "SWITCH_C", "SWITCH_D", "SWITCH_A_DFT", "SWITCH_B_DFT",
                             "SWITCH_C_DFT", "SWITCH_D_DFT"}) {
        ksym(name);
    }
    for (const char* format :
         {"TRI%uA_DN", "TRI%uA_UP", "TRI%u_DN", "TRI%u_UP", "TRISTATE%u", "TRISTATER%u", "att_gclktri%u_final_dn",
          "att_gclktri%u_final_up", "att_gclktri%u_pre", "att_rclktri%u_final_dn", "att_rclktri%u_final_up",
          "att_rclktri%u_pre", "att_tristate_sel_gclk%u", "att_tristate_sel_rclk%u"}) {
        for (unsigned i = 0; i < 32; ++i) indexed_ksym(format, i);
    }
    // Two sides, two numbers and four lines give 16 names, one per cell of rclk_2to1_muxing. The
    // number in the name runs opposite to the low bit of the row: "top0" is row 3, "top1" row 2,
    // "bot0" row 1 and "bot1" row 0.
    for (const char* side : {"bot", "top"}) {
        for (int number = 0; number < 2; ++number) {
            for (int line = 0; line < 4; ++line) {
                char buffer[100];
                std::snprintf(buffer, sizeof buffer, "att_rclkmerge_%s%d_rclk%d", side, number, line);
                ksym(buffer);
            }
        }
    }
    // literal_ksym keeps its table per thread, so the symbols exist for everyone after this, but
    // only the calling thread has them in its table.
    for (unsigned i = 0; i < 32; ++i) literal_ksym("MUX_IN%u", i);
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::create_configs(const DBCM_INTENT_INSTANCE*, U2B2_CFG_DB*) {
    U2B2_CLK_FAIL("UNIMPLEMENTED");
}

// Makes the configuration of one device tree node. Nodes whose type is not a top-level clock mux
// block are ignored, so the caller may offer arbitrary nodes.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::create_configs(const DBCM_DEVICE* device, int node, U2B2_CFG_DB* cfg_db) {
    read_die();
    const DBCM_TREE* tree = device->get_tree();
    const KSYM type = bcm_checked(tree->get_type(node));
    if (!is_top_level_dcm_bcm(type)) return;
    // The configuration carries the general type first and the block's own type second. Since
    // get_type() of a configuration need not be the tile variant, the tile tests ask
    // get_config_type instead. The object is passed to cfg_db by pointer below and is not deleted
    // here.
    auto* config =
        new U2B2_CONFIG(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(m_dcm), KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(type), device);
    const KSYM name = bcm_checked(tree->get_symbol(node));
    if (m_verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "::create_configs: Creating hierarchical config for %s (type=%s)", name.cname(),
                        type.cname());
    }
    // The sub-block configurations are made before the block is added, because later steps find
    // muxes, bursts and tri-states through child(), which fails when a sub-block has no
    // configuration.
    config->create_hier_config(tree->get_branch(node));
    cfg_db->add_config(name, config, false);
}

// Fills one block in a fixed order: defaults for the peripheral clock muxes, the walk from the
// top-level ports, the walk from the atom outputs, then the power mode. During the walks the
// walker calls back into visit_edge, visit_atom and the other visit methods, which write the
// settings and record the port names that the port map methods read later.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::populate_config(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry,
                                                        const DBCM_DEVICE* device) {
    read_die();
    m_ends_for = nullptr;  // a new block: its line ends are looked up again
    U2B2_BLC_WALKER* walker = config->get_blc_walker();
    // A walker that the configuration already has is reused. A new one is owned by m_walkers while
    // the configuration holds a bare pointer, so this module has to outlive the use of the
    // configuration's walker, including the port maps and rpi_map, which read it again.
    if (walker == nullptr) {
        m_walkers.push_back(std::make_unique<U2B2_BLC_WALKER>());
        walker = m_walkers.back().get();
        config->set_blc_walker(walker);
    }
    const DBCM_TREE* tree = device->get_tree();
    const KSYM type = bcm_checked(tree->get_type(config->get_instance_id()));
    if (!is_top_level_dcm_bcm(type)) return;
    const KSYM name = bcm_checked(tree->get_symbol(config->get_instance_id()));
    if (m_verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "::populate_config %s (type=%s)", name.cname(),
                        config->get_type().get_symbol().cname());
    }
    // The defaults have to come before the walk: an edge into a peripheral clock mux writes the
    // same att_clk_sel, and running this afterwards would put the routed selection back to
    // IN_CLK0.
    power_down_all_pclk_muxes(config, chip_entry, device);
    // Binds the walker to this block, chip entry and device before either of the walks below
    // starts.
    walker->prepare_to_walk_block(config, chip_entry, device);
    const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance(config->get_instance_id());
    // A block without an intent has no port names to start from; the walk from the atom outputs
    // below still runs for it.
    const DBCM_INTENT* intent = instance != nullptr ? instance->get_intent() : nullptr;
    if (intent != nullptr) {
        // The number selects the ports in the intent and the text is the matching direction name
        // for the walker. Output ports are not starting points, since the walk follows signals
        // from their sources.
        for (const auto& [direction, direction_name] : {std::pair<int, const char*>{1, "INPUT"}, {3, "BIDIR"}}) {
            for (const std::string& port : intent->get_top_level_port_names(direction)) {
                walker->walk_intrablock_routing_from_toplevel_port(config, chip_entry, device, direction_name, port,
                                                                   this);
            }
        }
    }
    walker->walk_intrablock_routing_from_oterms(config, chip_entry, device, this);
    // The power mode follows from whether the walks met any routing, so it has to be written after
    // both of them. Distribution mux blocks are left out and get no powerdown_mode setting.
    if (std::string(type.cname()).find("dr_dist_clk_mux") == std::string::npos) {
        set_attribute(config, U2B2_WV_KSYM("powerdown_mode"),
                      ksym(walker->block_had_routing() ? "POWERUP" : "POWERDOWN"));
    }
}

// ---------------------------------------------------------------- block types

KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> U2B2_WV_DCM_CONFIG_CREATOR_MODULE::get_config_type(const U2B2_CONFIG* config) const {
    // The type is read from the device tree by instance id, through the chip in the thread's local
    // data, and not from the configuration. A thread that calls this, or a tile test built on it,
    // must have that chip set, otherwise the checks fail.
    const U2B2_THREAD_LOCAL_DATA* tld = u2b2_get_thread_local_data();
    U2B2_CLK_CHECK(tld != nullptr, "tld != NULL");
    const DBCM_CHIP* bcm_chip = tld->m_chip;
    U2B2_CLK_CHECK(bcm_chip != nullptr, "bcm_chip != NULL");
    const DBCM_DEVICE* device = bcm_chip->get_device();
    U2B2_CLK_CHECK(device != nullptr, "device != NULL");
    return KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(bcm_checked(device->get_tree()->get_type(config->get_instance_id())));
}

// Family test for the I/O tiles; is_hssi_tile_dcm_bcm is its counterpart for the transceiver
// tiles. The family decides the clock-select input (IN9 here, IN4 there) and which dynamic switch
// groups are set. A listed type is also in exactly one of the top, middle and bottom lists, so a
// new type has to be entered in both a family and a position list.
bool U2B2_WV_DCM_CONFIG_CREATOR_MODULE::is_io_tile_dcm_bcm(KSYM t) const {
    return t == m_cc_dcm_io_t || t == m_cc_dcm_io_t_lpmux || t == m_cc_dcm_io_m_1 || t == m_cc_dcm_io_m_2 ||
           t == m_cc_dcm_io_b_0 || t == m_cc_dcm_io_b_1 || t == m_cc_dcm_io_b_2 || t == m_cc_dcm_io_b_lpmux ||
           t == m_cc_dcm_io_b_lpmux_1 || t == m_cc_dcm_io_t_nowv5 || t == m_cc_dcm_io_t_lpmux_nowv5 ||
           t == m_cc_dcm_io_m_1_nowv5 || t == m_cc_dcm_io_m_2_nowv5 || t == m_cc_dcm_io_b_0_nowv5 ||
           t == m_cc_dcm_io_b_1_nowv5 || t == m_cc_dcm_io_b_2_nowv5 || t == m_cc_dcm_io_b_lpmux_nowv5 ||
           t == m_cc_dcm_io_b_lpmux_1_nowv5;
}

// The list is disjoint from the I/O one. A block in neither family gets no clock-select input and
// no dynamic switch setting.
bool U2B2_WV_DCM_CONFIG_CREATOR_MODULE::is_hssi_tile_dcm_bcm(KSYM t) const {
    return t == m_cc_dcm_h_t || t == m_cc_dcm_h_t_lpmux || t == m_cc_dcm_h_t_hip || t == m_cc_dcm_h_t_lpmux_hip ||
           t == m_cc_dcm_h_m_1 || t == m_cc_dcm_h_m_2 || t == m_cc_dcm_h_m_hip || t == m_cc_dcm_h_b_0 ||
           t == m_cc_dcm_h_b_1 || t == m_cc_dcm_h_b_hip_0 || t == m_cc_dcm_h_b_hip_1 || t == m_cc_dcm_h_b_hip_2 ||
           t == m_cc_dcm_h_b_lpmux;
}

bool U2B2_WV_DCM_CONFIG_CREATOR_MODULE::is_top_dcm_tile_variant(KSYM t) const {
    return t == m_cc_dcm_io_t || t == m_cc_dcm_io_t_lpmux || t == m_cc_dcm_io_t_nowv5 ||
           t == m_cc_dcm_io_t_lpmux_nowv5 || t == m_cc_dcm_h_t || t == m_cc_dcm_h_t_lpmux || t == m_cc_dcm_h_t_hip ||
           t == m_cc_dcm_h_t_lpmux_hip;
}

bool U2B2_WV_DCM_CONFIG_CREATOR_MODULE::is_middle_dcm_tile_variant(KSYM t) const {
    return t == m_cc_dcm_io_m_1 || t == m_cc_dcm_io_m_2 || t == m_cc_dcm_io_m_1_nowv5 || t == m_cc_dcm_io_m_2_nowv5 ||
           t == m_cc_dcm_h_m_1 || t == m_cc_dcm_h_m_2 || t == m_cc_dcm_h_m_hip;
}

bool U2B2_WV_DCM_CONFIG_CREATOR_MODULE::is_bottom_dcm_tile_variant(KSYM t) const {
    return t == m_cc_dcm_io_b_0 || t == m_cc_dcm_io_b_1 || t == m_cc_dcm_io_b_2 || t == m_cc_dcm_io_b_lpmux ||
           t == m_cc_dcm_io_b_lpmux_1 || t == m_cc_dcm_io_b_0_nowv5 || t == m_cc_dcm_io_b_1_nowv5 ||
           t == m_cc_dcm_io_b_2_nowv5 || t == m_cc_dcm_io_b_lpmux_nowv5 || t == m_cc_dcm_io_b_lpmux_1_nowv5 ||
           t == m_cc_dcm_h_b_0 || t == m_cc_dcm_h_b_1 || t == m_cc_dcm_h_b_hip_0 || t == m_cc_dcm_h_b_hip_1 ||
           t == m_cc_dcm_h_b_hip_2 || t == m_cc_dcm_h_b_lpmux;
}

// Gives the port names at the two ends of a block's global and regional lines, which depend on the
// tile's position. The reference points at a member that a call for another top-level block
// overwrites, so it must not be held across a change of block; visit_edge holds it while its
// handlers ask for the same block, which leaves it unchanged.
const U2B2_WV_DCM_CONFIG_CREATOR_MODULE::LINE_ENDS& U2B2_WV_DCM_CONFIG_CREATOR_MODULE::get_dcm_variant_specific_symbols(
    const U2B2_CONFIG* config) const {
    // Asked for every edge of a walk: kept for the last top-level block.
    const U2B2_CONFIG* top = config->get_top_level_parent();
    // The instance id is compared along with the address because a new configuration can be
    // allocated where a former one was. populate_config also clears the remembered pointer, so a
    // block starts with a fresh lookup.
    if (top == m_ends_for && top->get_instance_id() == m_ends_instance) return m_ends;
    const KSYM type = get_config_type(top).get_symbol();
    m_ends_for = top;
    m_ends_instance = top->get_instance_id();
    if (is_top_dcm_tile_variant(type) || is_middle_dcm_tile_variant(type)) {
        // In top and middle tiles a line runs between the plain name and its feed-through name.
        m_ends = {"gclk__ffthru", "gclk", "rclk__ffthru", "rclk"};
    } else if (is_bottom_dcm_tile_variant(type)) {
        // In bottom tiles the far end is the tri-state buffer name instead, which is where the
        // final bus settings come in.
        m_ends = {"gclk", "gclk_tribuf", "rclk", "rclk_tribuf"};
    } else {
        // Names stay empty for a block without a tile position, such as a distribution mux.
        // visit_edge tests for this and leaves out the clock output and line handling.
        m_ends = {};
    }
    return m_ends;
}

// Compares the row of the block with that of the distribution mux found by read_die. The
// comparison is strict: with the mux at row 100, a block at 101 is above and one at 100 is not.
// set_bottom_tile_gclk_bus_line_to_pass_through uses the answer to choose the direction in which a
// global line is driven.
bool U2B2_WV_DCM_CONFIG_CREATOR_MODULE::is_above_data_register(const U2B2_CONFIG* config) const {
    read_die();
    const U2B2_THREAD_LOCAL_DATA* tld = u2b2_get_thread_local_data();
    U2B2_CLK_CHECK(tld != nullptr, "tld != NULL");
    U2B2_CLK_CHECK(tld->m_chip != nullptr, "bcm_chip != NULL");
    const DBCM_DEVICE* device = tld->m_chip->get_device();
    U2B2_CLK_CHECK(device != nullptr, "device != NULL");
    const KSYM block = bcm_checked(device->get_tree()->get_symbol(config->get_instance_id()));
    std::int32_t x = 0, y = 0, z = 0;
    device->get_instance_location(block, &x, &y, &z);
    return m_dr_dist_clk_mux_y < y;
}

// ---------------------------------------------------------------- settings

U2B2_CONFIG* U2B2_WV_DCM_CONFIG_CREATOR_MODULE::child(U2B2_CONFIG* config, const std::string& name,
                                                      const char* what) const {
    // The name is looked up as a BCM symbol on each call. A sub-block that does not exist is a
    // failure reported with the text of `what`, so callers use the result without testing it.
    U2B2_CONFIG* found = config->get_child(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(KSYM::use(bcm_namespace(), name)));
    U2B2_CLK_CHECK(found != nullptr, what);
    return found;
}

// The variant for numbered sub-blocks on the walk's hot path, for example ("gmux%u", 5) for
// "gmux5". The same rule holds as for literal_ksym: the format has to be a lasting literal, since
// its address is the key.
U2B2_CONFIG* U2B2_WV_DCM_CONFIG_CREATOR_MODULE::child(U2B2_CONFIG* config, const char* format, unsigned index,
                                                      const char* what) const {
    // The formats are the literals of this unit: their names are interned
    // once per thread and kept by (format, index).
    struct KEY_HASH {
        std::size_t operator()(const std::pair<const char*, unsigned>& k) const noexcept {
            return std::hash<const void*>()(k.first) * 31u + k.second;
        }
    };
    // Kept apart from the table in literal_ksym because these symbols live in the BCM namespace.
    // One shared table could hand back a symbol of the wrong namespace when a literal is used with
    // both.
    thread_local std::unordered_map<std::pair<const char*, unsigned>, KSYM, KEY_HASH> t_names;
    auto [it, added] = t_names.try_emplace({format, index});
    if (added) it->second = KSYM::use(bcm_namespace(), format_index(format, index));
    U2B2_CONFIG* found = config->get_child(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(it->second));
    U2B2_CLK_CHECK(found != nullptr, what);
    return found;
}

// Fails for a configuration that has no walker yet, so populate_config has to run for a block
// before its port maps or any visit method.
U2B2_BLC_WALKER* U2B2_WV_DCM_CONFIG_CREATOR_MODULE::walker(const U2B2_CONFIG* config) const {
    U2B2_BLC_WALKER* w = config->get_blc_walker();
    U2B2_CLK_CHECK(w != nullptr, "blc_walker != NULL");
    return w;
}

// The single place where the handlers write a setting. Several steps write the same attribute in
// turn, a default first and a routed choice afterwards, so the order of calls decides the final
// value.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::set_attribute(U2B2_CONFIG* config, KSYM attribute, KSYM value) {
    config->get_properties()->set_symbol_value(attribute, value);
    // The path is put together under this test because it walks the tree and joins strings, which
    // would be costly for each setting when the message is not shown.
    if (m_verbose && msg_vdebug_is_enabled(MSG_D_LEVEL_2)) {
        std::vector<KSYM> path;
        config->get_dbcm_device()->get_tree()->get_path(config->get_instance_id(), true, path);
        std::string text;
        for (const KSYM part : path) text += "/" + std::string(part.cname());
        msg_vdebug_impl(MSG_D_LEVEL_2, "(CONFIG) %s.%s => %s", text.c_str(), attribute.cname(), value.cname());
    }
}

namespace {
// The lines of a tile: [first, first + count) of the block's tile; every
// line up to `last` for a block of no tile.
bool in_tile_range(unsigned index, bool top, bool middle, bool bottom, unsigned per_tile) {
    // With 4 global lines per tile the ranges are 0-3, 4-7 and 8-11; with 3 regional lines they
    // are 0-2, 3-5 and 6-8. The upper bounds are exclusive.
    if (top) return index < per_tile;
    if (middle) return index >= per_tile && index < 2 * per_tile;
    if (bottom) return index >= 2 * per_tile && index < 3 * per_tile;
    // With no position the range test does not restrict anything; the callers' own limits of 11
    // and 8 still hold.
    return true;
}
}  // namespace

// Opens or closes the tri-state behind global mux `index`: GCLK lets the mux drive its line,
// TRISTATE takes it off. The handler of a clock output opens it and the handler of a feed-through
// line closes it.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::set_gclk_tri_state_to_pass_through(U2B2_CONFIG* config, unsigned index,
                                                                           bool pass_through) {
    U2B2_CLK_CHECK(index <= 11, "gmux_index <= LAST_GCLK_IN_BOTTOM_TILE");
    const KSYM type = get_config_type(config).get_symbol();
    if (!in_tile_range(index, is_top_dcm_tile_variant(type), is_middle_dcm_tile_variant(type),
                       is_bottom_dcm_tile_variant(type), 4)) {
        return;
    }
    set_attribute(child(config, "gmux%u", index, "gmux_config"), U2B2_WV_KSYM("att_gclktri_pre"),
                  ksym(pass_through ? "GCLK" : "TRISTATE"));
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::set_rclk_tri_state_to_pass_through(U2B2_CONFIG* config, unsigned index,
                                                                           bool pass_through) {
    U2B2_CLK_CHECK(index <= 8, "rmux_index <= LAST_RCLK_IN_BOTTOM_TILE");
    const KSYM type = get_config_type(config).get_symbol();
    if (!in_tile_range(index, is_top_dcm_tile_variant(type), is_middle_dcm_tile_variant(type),
                       is_bottom_dcm_tile_variant(type), 3)) {
        return;
    }
    set_attribute(child(config, "rmux%u", index, "rmux_config"), U2B2_WV_KSYM("att_rclktri_pre"),
                  ksym(pass_through ? "RCLK" : "TRISTATE"));
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::set_bottom_tile_gclk_bus_line_to_pass_through(U2B2_CONFIG* config,
                                                                                      unsigned index,
                                                                                      bool pass_through) {
    const bool a = index >= 8 && index <= 11;
    const char* up = "TRI%u_UP";
    const char* down = "TRI%u_DN";
    if (pass_through) {
        // A block above the distribution mux drives down and the others drive up, so in both cases
        // the clock heads towards the mux's row.
        if (!is_above_data_register(config)) {
            up = a ? "GCLK%uA_UP" : "GCLK%u_UP";
        } else {
            down = a ? "GCLK%uA_DN" : "GCLK%u_DN";
        }
    }
    // The name has no conversion, so the index 0 has no effect on it. It just selects the overload
    // that keeps the symbol.
    U2B2_CONFIG* tristates = child(config, "finaltristate", 0, "tristates_config");
    // Both directions are written in each call, so a repeated call for a line replaces the pair as
    // a whole and cannot leave two directions open.
    set_attribute(tristates, literal_ksym("att_gclktri%u_final_up", index), literal_ksym(up, index));
    set_attribute(tristates, literal_ksym("att_gclktri%u_final_dn", index), literal_ksym(down, index));
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::set_bottom_tile_rclk_bus_line_to_pass_up(U2B2_CONFIG* config, unsigned index) {
    const bool a = index >= 6 && index <= 8;
    set_attribute(child(config, "finaltristate", 0, "tristates_config"), literal_ksym("att_rclktri%u_final_up", index),
                  literal_ksym(a ? "RCLK%uA_UP" : "RCLK%u_UP", index));
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::set_bottom_tile_rclk_bus_line_to_pass_down(U2B2_CONFIG* config,
                                                                                   unsigned index) {
    const bool a = index >= 6 && index <= 8;
    set_attribute(child(config, "finaltristate", 0, "tristates_config"), literal_ksym("att_rclktri%u_final_dn", index),
                  literal_ksym(a ? "RCLK%uA_DN" : "RCLK%u_DN", index));
}

// Despite its name it writes a selection and no power setting: the block's four peripheral clock
// muxes, and its low-power 2-to-1 muxes where it has them, are put on IN_CLK0. Muxes that the walk
// reaches are changed afterwards.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::power_down_all_pclk_muxes(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER*,
                                                                  const DBCM_DEVICE* device) {
    const std::string name = bcm_checked(device->get_tree()->get_type(config->get_instance_id())).cname();
    // Distribution mux blocks have no peripheral clock muxes to preset, and child() would fail for
    // them.
    if (name.find("dr_dist_clk_mux") != std::string::npos) return;
    const auto has = [&name](const char* part) { return name.find(part) != std::string::npos; };
    unsigned first = 0, count = 0;
    // The mux range is read from parts of the type name: "_t" gives pmux0 to pmux3, "_m" pmux4 to
    // pmux7, "_b" pmux8 to pmux11. "_m" is tested first, and a name with both "_m" and "_b" takes
    // the bottom range. If no part is found, count stays 0 and the loop below does nothing.
    if (has("_m")) {
        first = has("_b") ? 8 : 4;
        count = 4;
    } else if (has("_b")) {
        first = 8;
        count = 4;
    } else if (has("_t")) {
        first = 0;
        count = 4;
    }
    const KSYM clk_sel = U2B2_WV_KSYM("att_clk_sel"), in_clk0 = U2B2_WV_KSYM("IN_CLK0");
    for (unsigned i = first; i < first + count; ++i)
        set_attribute(child(config, "pmux%u", i, "pmux_config"), clk_sel, in_clk0);
    // Types with "_lpmux" in their name also have the sub-blocks lptxmux and lprxmux, which
    // handle_edge_from_2to1_lpclk_mux_input_to_2to1_lpclk_mux sets later when they are routed.
    if (has("_lpmux")) {
        for (const char* side : {"tx", "rx"}) {
            set_attribute(child(config, std::string("lp") + side + "mux", "pmux_2to1_config"), clk_sel, in_clk0);
        }
    }
}

// ---------------------------------------------------------------- clock atoms

namespace {
// Accepts a null argument, an empty holder and a node without an atom, and turns each into the
// same failure, so the visit methods can use the result directly.
const CDB_ATOM_NODE* atom_of(const U2B2_BLC_VISITOR::NODE_PTR* node) {
    const CDB_ATOM_NODE* atom = node != nullptr && node->get() != nullptr ? (*node)->get_atom() : nullptr;
    U2B2_CLK_CHECK(atom != nullptr, "atom != NULL");
    return atom;
}
std::string type_text(const CDB_ATOM_NODE* atom) {
    return dsym_enum_to_symbol(atom->get_atom_type()).get_symbol().cname();
}
// Connected, and driven rather than tied to VCC or ground.
bool driven(const CDB_ATOM_ITERM* iterm) {
    return iterm != nullptr && iterm->is_connected(false) && !iterm->is_logical_vcc() && !iterm->is_logical_gnd();
}
// An absent output counts as one without fanout, so callers can pass the result of
// get_output_term_by_type as it is.
bool has_fanout(const CDB_ATOM_OTERM* oterm) {
    return oterm != nullptr && oterm->get_first_fanout(CDB_TRAVERSE::LOCAL) != nullptr;
}
// Gives the text of an enumerated atom parameter. The type E and the parameter number have to
// belong together, because the stored number is cast to E unchecked; the callers pair 42 with the
// register mode and 41 with the clock type, for example.
template <typename E>
std::string param_name(const U2B2_BLC_VISITOR::NODE_PTR* node, int param) {
    return ktl_get_translator<E>().get_string(static_cast<E>((*node)->get_enum_parameter(param)));
}
// Port type numbers used throughout the visits and port maps. The clock enable's 8 is written out
// once more inside gate(), so the two have to stay equal.
constexpr auto k_clock_enable = static_cast<DB_INPUT_PORT_TYPE>(8);
constexpr auto k_clock_select = static_cast<DB_INPUT_PORT_TYPE>(274);
constexpr auto k_burst_enable = static_cast<DB_INPUT_PORT_TYPE>(3612);
constexpr auto k_burst_count = static_cast<DB_INPUT_PORT_TYPE>(3613);
constexpr auto k_clock_out = static_cast<DB_OUTPUT_PORT_TYPE>(22);
constexpr auto k_sync_enable_out = static_cast<DB_OUTPUT_PORT_TYPE>(378);
}  // namespace

// Sets the enable selection of the mux that a clock buffer sits in, and records the block ports of
// its enable input and synchronous enable output. The cluster number comes from the placement
// path: a buffer in GCLK cluster 5 sets gmux5 and maps its enable to core_enout_g[5].
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::visit_clock_enable_atom(U2B2_CONFIG* config, std::string path,
                                                                const NODE_PTR* node) {
    const CDB_ATOM_NODE* atom = atom_of(node);
    const auto atom_id = static_cast<std::uint32_t>(atom->get_id());
    // The mode says how many registers the enable passes: NONE takes ENOUT directly, FALLING_EDGE
    // the output of the first register, DOUBLE_REGISTER that of the second, and ALWAYS_ENABLED
    // ties the selection to VCC.
    const std::string mode = param_name<CDB_CLKBUF_REGISTER_MODE_ENUM>(node, 42);
    const char* enout = mode == "NONE"              ? "ENOUT"
                        : mode == "FALLING_EDGE"    ? "REG1_ENOUT"
                        : mode == "DOUBLE_REGISTER" ? "REG2_ENOUT"
                        : mode == "ALWAYS_ENABLED"  ? "VCC"
                                                    : "";
    U2B2_BLC_WALKER* w = walker(config);
    const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(k_clock_enable, 0);
    unsigned k = 0;
    if (w->contained_in(path, "GCLK_CLUSTER", k)) {
        set_attribute(child(config, "gmux%u", k, "gmux_config"), U2B2_WV_KSYM("att_enout_sel"), ksym(enout));
        // An enable that is unconnected or tied to VCC or ground gets no port here; rpi_map_iterm
        // deals with tied inputs from the placement instead of from a port mapping.
        if (driven(enable)) {
            const CDB_ATOM_OTERM* source = enable->get_source(CDB_TRAVERSE::LOCAL);
            const bool from_burst = source != nullptr && type_text(source->get_my_node()) == "WYVERNEL_CLKBURST";
            // An enable driven by a clock burst comes from inside the block, so no core port is
            // recorded. The burst atom itself claims core_enout_g of this cluster, and
            // port_map_timing_common maps the buffer's enable to the burst's "enout".
            if (!from_burst) {
                w->record_top_level_port_mapping(config, U2B2_ATOM_PORT::input(atom_id, k_clock_enable, 0),
                                                 format_index("core_enout_g[%u]", k));
            }
        }
        // The synenbg ports are recorded for tiles other than the bottom ones, and just when the
        // output is really used.
        if (!is_bottom_dcm_tile_variant(get_config_type(config).get_symbol()) &&
            has_fanout(atom->get_output_term_by_type(k_sync_enable_out, 0))) {
            w->record_top_level_port_mapping(config, U2B2_ATOM_PORT::output(atom_id, k_sync_enable_out, 0),
                                             format_index("synenbg[%u]", k));
        }
    } else if (w->contained_in(path, "RCLK_CLUSTER", k)) {
        // Regional clusters have their own core_enout_r ports. There is no test for a burst, as
        // bursts are handled in GCLK clusters alone, and no synchronous enable output is recorded.
        set_attribute(child(config, "rmux%u", k, "rmux_config"), U2B2_WV_KSYM("att_enout_sel"), ksym(enout));
        if (driven(enable)) {
            w->record_top_level_port_mapping(config, U2B2_ATOM_PORT::input(atom_id, k_clock_enable, 0),
                                             format_index("core_enout_r[%u]", k));
        }
    }
}

// Handles the dynamic clock select of a global mux. Bottom tiles and atoms outside a GCLK cluster
// are passed over without a message.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::visit_clock_select_atom(U2B2_CONFIG* config, std::string path,
                                                                const NODE_PTR* node) {
    const CDB_ATOM_NODE* atom = atom_of(node);
    const auto atom_id = static_cast<std::uint32_t>(atom->get_id());
    const KSYM type = get_config_type(config).get_symbol();
    if (is_bottom_dcm_tile_variant(type)) return;
    U2B2_BLC_WALKER* w = walker(config);
    unsigned k = 0;
    if (!w->contained_in(path, "GCLK_CLUSTER", k)) return;
    // The two select bits become two ports of the cluster: in cluster 3 they are switch_sel_g3[0]
    // and switch_sel_g3[1]. Connection is the one condition here, so a connected bit that is tied
    // to a constant is recorded as well.
    for (unsigned j = 0; j < 2; ++j) {
        const CDB_ATOM_ITERM* select = atom->get_input_term_by_type(k_clock_select, static_cast<unsigned short>(j));
        if (select != nullptr && select->is_connected(false)) {
            char name[100];
            std::snprintf(name, sizeof name, "switch_sel_g%u[%d]", k, static_cast<int>(j));
            w->record_top_level_port_mapping(
                config, U2B2_ATOM_PORT::input(atom_id, k_clock_select, static_cast<std::uint16_t>(j)), name);
        }
    }
    // Neither an I/O nor a transceiver tile: no input of the mux is meant
    // for a clock select, so none is chosen.
    if (is_hssi_tile_dcm_bcm(type) || is_io_tile_dcm_bcm(type)) {
        // Puts the global mux on the input that carries the dynamic switch: gmux2 gets IN9 in an
        // I/O tile and IN4 in a transceiver tile.
        set_attribute(child(config, "gmux%u", k, "gmux_config"), U2B2_WV_KSYM("att_gclkmuxsel"),
                      literal_ksym("IN%u", is_hssi_tile_dcm_bcm(type) ? 4 : 9));
    }
    // The switched clock is given a port name when something uses it. port_map_timing_common uses
    // the same name switch_clk[k] for buffers and bursts that a clock select feeds.
    if (has_fanout(atom->get_output_term_by_type(k_clock_out, 0))) {
        w->record_top_level_port_mapping(config, U2B2_ATOM_PORT::output(atom_id, k_clock_out, 0),
                                         format_index("switch_clk[%u]", k));
    }
}

// Turns on the burst block of a global cluster and programs its count source and clock polarity.
// The atom's ports are recorded along the way so that the port maps can find them.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::visit_clock_burst_atom(U2B2_CONFIG* config, std::string path,
                                                               const NODE_PTR* node) {
    const CDB_ATOM_NODE* atom = atom_of(node);
    const auto atom_id = static_cast<std::uint32_t>(atom->get_id());
    if (is_bottom_dcm_tile_variant(get_config_type(config).get_symbol())) return;
    U2B2_BLC_WALKER* w = walker(config);
    unsigned k = 0;
    if (!w->contained_in(path, "GCLK_CLUSTER", k)) return;
    U2B2_CONFIG* burst = child(config, "gburst%u", k, "gburst_config");
    set_attribute(burst, U2B2_WV_KSYM("att_clkburst"), U2B2_WV_KSYM("BURST_EN"));
    const std::string control = param_name<CDB_CLKBURST_BURSTCNT_CTRL_ENUM>(node, 227);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Burst count control: %s", control.c_str());
    // A static count is programmed into the block; any other control value takes the count from
    // the core inputs recorded further down.
    if (control == "STATIC") {
        const std::string count = param_name<CDB_CLKBURST_STATIC_BURSTCNT_ENUM>(node, 226);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Burst count: %s", count.c_str());
        // The parameter texts lack the underscore of the setting values, so CNT2 has to become
        // CNT_2.
        const char* mapped = count == "CNT0"   ? "CNT_0"
                             : count == "CNT1" ? "CNT_1"
                             : count == "CNT2" ? "CNT_2"
                             : count == "CNT3" ? "CNT_3"
                                               : "";
        set_attribute(burst, U2B2_WV_KSYM("att_burstcnt_sel"), U2B2_WV_KSYM("STATIC"));
        set_attribute(burst, U2B2_WV_KSYM("att_clkbrst_cnt"), ksym(mapped));
    } else {
        set_attribute(burst, U2B2_WV_KSYM("att_burstcnt_sel"), U2B2_WV_KSYM("CORE"));
    }
    for (unsigned j = 0; j < 2; ++j) {
        const CDB_ATOM_ITERM* count = atom->get_input_term_by_type(k_burst_count, static_cast<unsigned short>(j));
        if (count != nullptr && count->is_connected(false)) {
            char name[100];
            // The port name has no cluster number, so the bursts of two clusters in one block map
            // onto the same core_burstcnt[0] and core_burstcnt[1].
            std::snprintf(name, sizeof name, "core_burstcnt[%d]", static_cast<int>(j));
            w->record_top_level_port_mapping(
                config, U2B2_ATOM_PORT::input(atom_id, k_burst_count, static_cast<std::uint16_t>(j)), name);
        }
    }
    const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(k_burst_enable, 0);
    if (enable != nullptr && enable->is_connected(false)) {
        // The burst takes over the cluster's core enable port. visit_clock_enable_atom leaves that
        // port out for a buffer enabled by a burst, so the two atoms of one cluster do not both
        // claim it.
        w->record_top_level_port_mapping(config, U2B2_ATOM_PORT::input(atom_id, k_burst_enable, 0),
                                         format_index("core_enout_g[%u]", k));
    }
    const std::string inversion = param_name<CDB_CLKBURST_CLOCK_INVERSION_ENUM>(node, 228);
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Burst clock inversion control: %s", inversion.c_str());
    // Values other than INVERTED count as not inverted.
    set_attribute(burst, U2B2_WV_KSYM("att_clkprog_in"), ksym(inversion == "INVERTED" ? "INV" : "NON_INV"));
}

// ---------------------------------------------------------------- the walk

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::print_edge(const std::string& from_port, unsigned from_index,
                                                   const std::string& to_port, unsigned to_index) const {
    if (m_verbose && msg_vdebug_is_enabled(MSG_D_LEVEL_2)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Edge: %s[%u] => %s[%u]", from_port.c_str(), from_index, to_port.c_str(),
                        to_index);
    }
}

// Sorts an edge of the block's routing by its port names and passes it to the handlers. The
// lettered groups are tested one after another and not as alternatives, so one edge may reach more
// than one handler. An edge that fits no group changes nothing.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::visit_edge(U2B2_CONFIG* config, const std::string& from_path,
                                                   const std::string& from_port, unsigned from_index,
                                                   const std::string& to_path, const std::string& to_port,
                                                   unsigned to_index) {
    U2B2_BLC_WALKER* w = walker(config);
    // Serves here as a place for contained_in to write to. The handlers look up the cluster number
    // again from the path they are given.
    unsigned k = 0;
    // A: mux inputs.
    if (to_port == "MUX_INPUT") {
        if (w->contained_in(to_path, "GCLK_CLUSTER", k)) {
            handle_edge_from_gclk_mux_input_to_gclk_mux(config, from_path, from_port, from_index, to_path, to_port,
                                                        to_index);
        } else if (w->contained_in(to_path, "RCLK_CLUSTER", k)) {
            handle_edge_from_rclk_mux_input_to_rclk_mux(config, from_path, from_port, from_index, to_path, to_port,
                                                        to_index);
        } else if (w->contained_in(to_path, "PCLK_CLUSTER", k)) {
            handle_edge_from_pclk_mux_input_to_pclk_mux(config, from_path, from_port, from_index, to_path, to_port,
                                                        to_index);
        }
    } else {
        if (to_port == "small_tx_mux" || to_port == "small_rx_mux") {
            handle_edge_from_2to1_lpclk_mux_input_to_2to1_lpclk_mux(config, from_path, from_port, from_index, to_path,
                                                                    to_port, to_index);
        }
        if (to_port == "big_tx_mux" || to_port == "big_rx_mux") {
            handle_edge_from_txrx_lpclk_mux_input_to_txrx_lpclk_mux(config, from_path, from_port, from_index, to_path,
                                                                    to_port, to_index);
        }
    }
    // B: clock outputs.
    const LINE_ENDS& ends = get_dcm_variant_specific_symbols(config);
    // Without this test, the empty names of a block without a tile position would be compared with
    // real port names.
    const bool has_ends = !ends.m_g1.empty();
    if (from_port == "CLOCK_OUT" && has_ends) {
        if (to_port == ends.m_g1 || to_port == ends.m_g2) {
            handle_edge_from_gclk_clock_out(config, from_path, from_port, from_index, to_path, to_port, to_index);
        } else if (to_port == ends.m_r1 || to_port == ends.m_r2) {
            handle_edge_from_rclk_clock_out(config, from_path, from_port, from_index, to_path, to_port, to_index);
        }
    }
    // C: regional core muxes.
    if (w->contained_in(to_path + "/" + to_port + "/" + "ignore", "rclk_core_mux", k) || to_port == "rclk_core") {
        handle_edge_to_2to1_rclk_mux(config, from_path, from_port, from_index, to_path, to_port, to_index);
    }
    // D: lines.
    if (has_ends) {
        // A line can be routed in either direction, so both orders of its two end names are
        // accepted. The regional handler looks at the order again to choose between up and down.
        if ((from_port == ends.m_g1 && to_port == ends.m_g2) || (from_port == ends.m_g2 && to_port == ends.m_g1)) {
            handle_edge_gclk_line(config, from_path, from_port, from_index, to_path, to_port, to_index);
        } else if ((from_port == ends.m_r1 && to_port == ends.m_r2) ||
                   (from_port == ends.m_r2 && to_port == ends.m_r1)) {
            handle_edge_rclk_line(config, from_path, from_port, from_index, to_path, to_port, to_index);
        }
    }
    // E, F.
    if (to_port == "gclkout") {
        handle_edge_in_dr_dist_clk_mux(config, from_path, from_port, from_index, to_path, to_port, to_index);
    }
    if (to_port == "GROUP_A_MUX_INPUT" || to_port == "GROUP_B_MUX_INPUT" || to_port == "GROUP_C_MUX_INPUT" ||
        to_port == "GROUP_D_MUX_INPUT") {
        handle_edge_dynamic_clock_line(config, from_path, from_port, from_index, to_path, to_port, to_index);
    }
}

// The index of the edge's sink is the number of the chosen mux input, and the cluster number in
// the sink's path is the number of the mux. The source's name and index serve the debug message
// alone.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_from_gclk_mux_input_to_gclk_mux(
    U2B2_CONFIG* config, std::string, std::string from_port, unsigned from_index, std::string to_path,
    std::string to_port, unsigned to_index) {
    print_edge(from_port, from_index, to_port, to_index);
    unsigned k = 0;
    if (!walker(config)->contained_in(to_path, "GCLK_CLUSTER", k)) return;
    set_cluster_mux_input(child(config, "gmux%u", k, "gmux_config"), U2B2_WV_KSYM("GCLK_INPUT_0"),
                          U2B2_WV_KSYM("att_gclkmuxsel"), to_index);
}

// Same scheme as for the global muxes, with the rmux sub-blocks, att_rclkmuxsel and RCLK_INPUT_0.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_from_rclk_mux_input_to_rclk_mux(
    U2B2_CONFIG* config, std::string, std::string from_port, unsigned from_index, std::string to_path,
    std::string to_port, unsigned to_index) {
    print_edge(from_port, from_index, to_port, to_index);
    unsigned k = 0;
    if (!walker(config)->contained_in(to_path, "RCLK_CLUSTER", k)) return;
    set_cluster_mux_input(child(config, "rmux%u", k, "rmux_config"), U2B2_WV_KSYM("RCLK_INPUT_0"),
                          U2B2_WV_KSYM("att_rclkmuxsel"), to_index);
}

// Common part of selecting an input of a global or regional mux. Input 0 has its own value for the
// pre-mux, and the other inputs put the pre-mux on VCC_SEL2: input 3 of a global mux gives
// att_premuxsel VCC_SEL2 and att_gclkmuxsel IN3, input 0 gives GCLK_INPUT_0 and IN0.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::set_cluster_mux_input(U2B2_CONFIG* mux, KSYM first_input, KSYM select,
                                                              unsigned to_index) {
    set_attribute(mux, U2B2_WV_KSYM("att_premuxsel"), to_index == 0 ? first_input : U2B2_WV_KSYM("VCC_SEL2"));
    set_attribute(mux, select, literal_ksym("IN%u", to_index));
    // Holds the enable at VCC, for a mux whose clock is not gated. visit_clock_enable_atom writes
    // the same attribute from the buffer's register mode, so whichever of the two calls comes
    // later decides.
    set_attribute(mux, U2B2_WV_KSYM("att_enout_sel"), U2B2_WV_KSYM("VCC"));
    set_attribute(mux, U2B2_WV_KSYM("att_engctrl"), ksym(m_clear_clkena_registers ? "CLEAR" : "PRESET"));
}

// Replaces the IN_CLK0 that power_down_all_pclk_muxes put there: an edge into input 2 of cluster 6
// sets pmux6 to IN_CLK2.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_from_pclk_mux_input_to_pclk_mux(
    U2B2_CONFIG* config, std::string, std::string from_port, unsigned from_index, std::string to_path,
    std::string to_port, unsigned to_index) {
    print_edge(from_port, from_index, to_port, to_index);
    unsigned k = 0;
    if (!walker(config)->contained_in(to_path, "PCLK_CLUSTER", k)) return;
    set_attribute(child(config, "pmux%u", k, "pmux_config"), U2B2_WV_KSYM("att_clk_sel"),
                  literal_ksym("IN_CLK%u", to_index));
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_from_2to1_lpclk_mux_input_to_2to1_lpclk_mux(
    U2B2_CONFIG* config, std::string, std::string from_port, unsigned from_index, std::string, std::string to_port,
    unsigned to_index) {
    print_edge(from_port, from_index, to_port, to_index);
    // The sub-block is found from the sink's name, small_tx_mux for lptxmux and small_rx_mux for
    // lprxmux.
    const char* side = to_port.find("tx") != std::string::npos ? "tx" : "rx";
    set_attribute(child(config, std::string("lp") + side + "mux", "pmux_2to1_config"), U2B2_WV_KSYM("att_clk_sel"),
                  ksym(from_port.find("clkin") != std::string::npos ? "IN_CLK1" : "IN_CLK0"));
}

// Works out which of twelve peripheral clocks, 0 to 11, feeds the large transmit or receive mux,
// and from that the mux input. The number comes from the source port's name and index, or from the
// PCLK cluster that the source lies in; with neither it stays 0.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_from_txrx_lpclk_mux_input_to_txrx_lpclk_mux(
    U2B2_CONFIG* config, std::string from_path, std::string from_port, unsigned from_index, std::string,
    std::string to_port, unsigned to_index) {
    print_edge(from_port, from_index, to_port, to_index);
    unsigned x = 0;
    static constexpr const char k_bit[] = "spclkin_bit";
    if (from_port.find(k_bit) != std::string::npos) {
        // sizeof counts the terminating zero, so 11 is the position of the first character after
        // the 11 letters of the text.
        const std::size_t start = sizeof k_bit - 1;  // right after "spclkin_bit"
        unsigned long number = 0;
        // Parsing is attempted just when a digit follows; otherwise the number stays 0 and
        // from_index alone decides.
        if (from_port.size() > start && std::isdigit(static_cast<unsigned char>(from_port[start])) != 0) {
            GEN_NUMBER_RULES rules = gen_number_rules_strtol();
            rules.m_unsigned_negation = true;
            // The number ends at the first character that is not a digit, so "spclkin_bit4to7"
            // gives 4. With from_index 2 that makes clock 6.
            number = gen_parse_number<unsigned long>(std::string_view(from_port).substr(start), rules).m_value;
        }
        // The number is capped before it is narrowed to unsigned. Otherwise a very large value
        // could wrap round into 0 to 11 and look like a real clock.
        x = from_index + static_cast<unsigned>(std::min<unsigned long>(number, 1u << 20));
    } else {
        unsigned k = 0;
        if (walker(config)->contained_in(from_path, "PCLK_CLUSTER", k)) x = k;
    }
    // x 0 to 11 selects IN_CLK5 down to IN_CLK0; a larger x names no input.
    if (x > 11) {
        // The limit has to be tested before the selection below: 5 - x / 2 is unsigned arithmetic
        // and would wrap to a huge input number for x of 12 or more.
        msg_vdebug_impl(MSG_D_LEVEL_2, "No txrx low-power clock input for selection %u of %s[%u]", x, from_port.c_str(),
                        from_index);
        return;
    }
    const char* side = to_port.find("tx") != std::string::npos ? "tx" : "rx";
    // Neighbouring clocks share one mux input, counted downwards: 0 and 1 give IN_CLK5, 6 and 7
    // give IN_CLK2, 10 and 11 give IN_CLK0.
    set_attribute(child(config, std::string(side) + "mux", "pmux_txrx_config"), U2B2_WV_KSYM("att_clk_sel"),
                  literal_ksym("IN_CLK%u", 5 - x / 2));
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_from_gclk_clock_out(U2B2_CONFIG* config, std::string from_path,
                                                                        std::string, unsigned from_index, std::string,
                                                                        std::string to_port, unsigned to_index) {
    if (m_verbose && msg_vdebug_is_enabled(MSG_D_LEVEL_2)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Edge: CLOCK_OUT[%u] => %s[%u]", from_index, to_port.c_str(), to_index);
    }
    unsigned k = 0;
    if (!walker(config)->contained_in(from_path, "GCLK_CLUSTER", k)) return;
    // The clock leaves a mux of this block, so its tri-state has to let it out. For a cluster
    // number outside the tile's own range this call changes nothing.
    set_gclk_tri_state_to_pass_through(config, k, true);
    // When the output goes straight to the far end of the line in a bottom tile, the final bus
    // driver has to be opened too. An output to the near end leaves that to handle_edge_gclk_line,
    // which sees the edge between the two ends.
    if (to_port == get_dcm_variant_specific_symbols(config).m_g2 &&
        is_bottom_dcm_tile_variant(get_config_type(config).get_symbol())) {
        set_bottom_tile_gclk_bus_line_to_pass_through(config, k, true);
    }
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_from_rclk_clock_out(U2B2_CONFIG* config, std::string from_path,
                                                                        std::string, unsigned from_index, std::string,
                                                                        std::string to_port, unsigned to_index) {
    if (m_verbose && msg_vdebug_is_enabled(MSG_D_LEVEL_2)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Edge: CLOCK_OUT[%u] => %s[%u]", from_index, to_port.c_str(), to_index);
    }
    unsigned k = 0;
    if (!walker(config)->contained_in(from_path, "RCLK_CLUSTER", k)) return;
    set_rclk_tri_state_to_pass_through(config, k, true);
    if (to_port == get_dcm_variant_specific_symbols(config).m_r2 &&
        is_bottom_dcm_tile_variant(get_config_type(config).get_symbol())) {
        // Regional clocks made in a bottom tile are sent down whichever side of the distribution
        // mux the block is on; the global case asks is_above_data_register instead.
        set_bottom_tile_rclk_bus_line_to_pass_down(config, k);
    }
}

// Sets a 2-to-1 regional core mux and records in rclk_2to1_muxing how the regional line is merged
// for this quarter of the die's height. The merge value depends on where the block is and not on
// the edge's source.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_to_2to1_rclk_mux(U2B2_CONFIG* config, std::string,
                                                                     std::string from_port, unsigned from_index,
                                                                     std::string to_path, std::string to_port,
                                                                     unsigned to_index) {
    read_die();
    print_edge(from_port, from_index, to_port, to_index);
    U2B2_BLC_WALKER* w = walker(config);
    unsigned column = 0;
    // The port name is made part of the searched text, so a mux named by the port is found as well
    // as one named by the path. visit_edge builds the same text for its test, and the two have to
    // stay alike, or an edge would be sent here and then dropped.
    if (w->contained_in(to_path + "/" + to_port + "/" + "ignore", "rclk_core_mux", column)) {
        set_attribute(child(config, "mux%u", column, "mux_config"), U2B2_WV_KSYM("att_clk_sel"),
                      ksym(from_port.find("hssi") != std::string::npos ? "IN_CLK1" : "IN_CLK0"));
    } else if (to_port == "rclk_core") {
        // An edge into the rclk_core bus has no mux to set. The bus index alone gives the column
        // of the merge table.
        column = to_index;
    } else {
        return;
    }
    int x = 0, y = 0;
    w->get_bcm_coordinates(x, y);
    // The offset moves the rows of a shorter device into the 224-row frame in which the extent is
    // given.
    const std::int32_t yy = y + m_height_difference;
    const bool upper = yy >= m_die_y_extent.m_middle;
    // Compares the distance to the die's middle with the distance to the outer edge of the same
    // half. In the upper half, row 130 is 18 from the middle and 94 from the edge, so it is
    // nearer; row 200 is 88 and 24, so it is not. At equal distances, as for row 168, the answer
    // is false.
    const bool nearer = upper ? (yy - m_die_y_extent.m_middle < m_die_y_extent.m_size - yy)
                              : (m_die_y_extent.m_middle - yy < yy - m_die_y_extent.m_origin);
    // The side of the die that sets the merge bit differs between device groups: left third where
    // m_is_wv4_or_lower is set, right of the middle otherwise. With a width of 120, a block at x
    // 30 gives true in the first case and false in the second.
    const bool value = m_is_wv4_or_lower != 0 ? x < m_die_x_extent.m_size / 3 : x > m_die_x_extent.m_middle;
    // The table has one column per regional line mux 0 to 3; another column
    // names no merge and is not written.
    if (column > 3) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No regional clock merge for line mux %u of %s[%u]", column, to_port.c_str(),
                        to_index);
        return;
    }
    const int row = 2 * (upper ? 1 : 0) + (nearer ? 1 : 0);
    // The cell is shared by the blocks of the same part of the die, so a later edge that lands on
    // it replaces the value.
    rclk_2to1_muxing[row][column] = value;
    // The name counts the other way round from the row: a block nearer the middle is number 0 in
    // the name but has the row's low bit set.
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "+Attribute: (CONFIG_CREATE) dr_dist_clk_mux_rclk_2to1_muxing_array.att_rclkmerge_%s%d_rclk%d = %d",
                    upper ? "top" : "bot", 1 - (nearer ? 1 : 0), static_cast<int>(column), value ? 1 : 0);
}

// Handles a global line that passes through the block without being made there. Its two ends have
// to carry the same index, since a line does not change its number on the way.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_gclk_line(U2B2_CONFIG* config, std::string, std::string from_port,
                                                              unsigned from_index, std::string, std::string to_port,
                                                              unsigned to_index) {
    U2B2_CLK_CHECK(from_index == to_index, "from_index == to_index");
    print_edge(from_port, from_index, to_port, to_index);
    // The block's own mux is taken off the line so that it does not drive against the passing
    // clock. In a tile that does not own the line the call has no effect.
    set_gclk_tri_state_to_pass_through(config, from_index, false);
    if (is_bottom_dcm_tile_variant(get_config_type(config).get_symbol())) {
        // A bottom tile also has final bus drivers, which have to be opened for the passing clock
        // although the mux's own tri-state was just closed.
        set_bottom_tile_gclk_bus_line_to_pass_through(config, from_index, true);
    }
}

// Regional counterpart. The mux is taken off the line in the same way, but in a bottom tile the
// direction comes from the order of the edge's ends and not from the block's row.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_rclk_line(U2B2_CONFIG* config, std::string, std::string from_port,
                                                              unsigned from_index, std::string, std::string to_port,
                                                              unsigned to_index) {
    U2B2_CLK_CHECK(from_index == to_index, "from_index == to_index");
    print_edge(from_port, from_index, to_port, to_index);
    set_rclk_tri_state_to_pass_through(config, from_index, false);
    if (is_bottom_dcm_tile_variant(get_config_type(config).get_symbol())) {
        const LINE_ENDS& ends = get_dcm_variant_specific_symbols(config);
        if (from_port == ends.m_r1) {
            set_bottom_tile_rclk_bus_line_to_pass_down(config, from_index);
        } else {
            set_bottom_tile_rclk_bus_line_to_pass_up(config, from_index);
        }
    }
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_in_dr_dist_clk_mux(U2B2_CONFIG* config, std::string,
                                                                       std::string from_port, unsigned from_index,
                                                                       std::string, std::string to_port,
                                                                       unsigned to_index) {
    print_edge(from_port, from_index, to_port, to_index);
    // Port names alone do not prove the block's kind, so an edge into "gclkout" of another type is
    // left without a setting.
    if (!is_dr_dist_clk_mux(get_config_type(config).get_symbol())) return;
    // An "r" anywhere in the source name marks a regional clock and selects IN_CLK1; global names
    // such as "gclk" have none and select IN_CLK0. A new source port name containing that letter
    // would change sides.
    set_attribute(child(config, "mux%u", to_index, "mux_config"), U2B2_WV_KSYM("att_clk_sel"),
                  ksym(from_port.find('r') != std::string::npos ? "IN_CLK1" : "IN_CLK0"));
}

// Programs one of the four input groups of a cluster's dynamic switch. GROUP_C_MUX_INPUT with
// index 2 in cluster 5 of an I/O tile sets att_switchclk_muxselc of gswitch5 to C_GIN2.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::handle_edge_dynamic_clock_line(U2B2_CONFIG* config, std::string,
                                                                       std::string from_port, unsigned from_index,
                                                                       std::string to_path, std::string to_port,
                                                                       unsigned to_index) {
    print_edge(from_port, from_index, to_port, to_index);
    unsigned k = 0;
    if (!walker(config)->contained_in(to_path, "GCLK_CLUSTER", k)) return;
    // The scan of "GROUP_%c_MUX_INPUT": the letter after "GROUP_" (what
    // follows it is not looked at, as a scan that has read its letter).
    const bool scanned = to_port.size() > 6 && to_port.compare(0, 6, "GROUP_") == 0;
    U2B2_CLK_CHECK(scanned, "sscanf(to_port_name.c_str(), \"GROUP_%c_MUX_INPUT\", &group) == 1");
    const char group = to_port[6];
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(group)));
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(group)));
    const KSYM type = get_config_type(config).get_symbol();
    // I/O tiles take all groups; transceiver tiles take A and B, and the other groups are dropped
    // without a message.
    const bool set = is_io_tile_dcm_bcm(type) || (is_hssi_tile_dcm_bcm(type) && (upper == 'A' || upper == 'B'));
    if (!set) return;
    static const char* const k_attributes[] = {"att_switchclk_muxsela", "att_switchclk_muxselb",
                                               "att_switchclk_muxselc", "att_switchclk_muxseld"};
    static const char* const k_values[] = {"A_GIN%u", "B_GIN%u", "C_GIN%u", "D_GIN%u"};
    if (upper >= 'A' && upper <= 'D') {
        const int g = upper - 'A';
        // The attribute names have no conversion, so 0 is just part of the cache key. The literals
        // in the two static arrays have lasting addresses, as literal_ksym requires.
        set_attribute(child(config, "gswitch%u", k, "gmux_config"), literal_ksym(k_attributes[g], 0),
                      literal_ksym(k_values[g], to_index));
        return;
    }
    // Reached for a group letter outside A to D. These names are made in local buffers, so they go
    // through ksym: literal_ksym would remember the buffer's address and could return a stale name
    // later.
    char attribute[100], value[100];
    std::snprintf(attribute, sizeof attribute, "att_switchclk_muxsel%c", lower);
    std::snprintf(value, sizeof value, "%c_GIN%d", upper, static_cast<int>(to_index));
    set_attribute(child(config, "gswitch%u", k, "gmux_config"), ksym(attribute), ksym(value));
}

// An edge into an atom needs no setting, because visit_atom handles the atom as a whole. Just the
// presence of the walker is checked.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::visit_edge_into_atom(U2B2_CONFIG* config, const std::string&,
                                                             const std::string&, unsigned, DB_INPUT_PORT_TYPE,
                                                             unsigned short, const NODE_PTR*) {
    walker(config);
}

// Sends the three clock atom types to their visit methods; an atom of another type is left alone.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::visit_atom(U2B2_CONFIG* config, std::string path, const NODE_PTR* node) {
    const std::string type = type_text(atom_of(node));
    if (type == "WYVERNEL_CLKBUF") {
        visit_clock_enable_atom(config, path, node);
    } else if (type == "WYVERNEL_CLKSELECT") {
        visit_clock_select_atom(config, path, node);
    } else if (type == "WYVERNEL_CLKBURST") {
        visit_clock_burst_atom(config, path, node);
    }
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::get_non_driving_oterms_of_interest(U2B2_CONFIG*, NODE_PTR& node,
                                                                           U2B2_OUTPUT_PORT_SET& oterms) {
    if (m_portmap_clkena_with_no_fanout && type_text(atom_of(&node)) == "WYVERNEL_CLKBUF") {
        // Names output 0 of the clock output port as worth a visit even though it drives nothing.
        // visit_non_driving_oterms then handles it.
        oterms.insert({k_clock_out, 0});
    }
}

// Gives a clock buffer without fanout the port that its output would reach, so that it still
// appears in the port maps. For global and regional clusters it also opens the tri-state, which no
// clock output edge would do here.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::visit_non_driving_oterms(U2B2_CONFIG* config, NODE_PTR& node,
                                                                 const U2B2_OUTPUT_PORT_SET& oterms) {
    const CDB_ATOM_NODE* atom = atom_of(&node);
    if (type_text(atom) != "WYVERNEL_CLKBUF") return;
    U2B2_BLC_WALKER* w = walker(config);
    for (const auto& [port_type, index] : oterms) {
        if (port_type != k_clock_out) continue;
        U2B2_CLK_CHECK(index == 0, "output_port_index == 0");
        std::string path = node->get_place_block_path();
        // contained_in is given the path in the walker's form, upper case with slashes, while the
        // netlist supplies it with dots.
        for (char& c : path) c = dot_to_slash(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        unsigned k = 0;
        std::string name;
        if (w->contained_in(path, "GCLK_CLUSTER", k)) {
            // Written directly and without the tile range test of
            // set_gclk_tri_state_to_pass_through, so the cluster found in the path must have its
            // gmux in this block.
            set_attribute(child(config, "gmux%u", k, "gmux_config"), U2B2_WV_KSYM("att_gclktri_pre"),
                          U2B2_WV_KSYM("GCLK"));
            name = format_index("gclk[%u]", k);
        } else if (w->contained_in(path, "RCLK_CLUSTER", k)) {
            set_attribute(child(config, "rmux%u", k, "rmux_config"), U2B2_WV_KSYM("att_rclktri_pre"),
                          U2B2_WV_KSYM("RCLK"));
            name = format_index("rclk[%u]", k);
        } else if (w->contained_in(path, "PCLK_CLUSTER", k)) {
            // Peripheral clusters are named in groups of four. Cluster 6 is group 1, bit 2, so it
            // becomes spclkout_bit4to7_bot[2], or the "_top" form when the path contains "M_2".
            const unsigned group = k / 4;
            std::string prefix;
            if (group == 0) {
                prefix = "spclkout_bit0to3";
            } else if (group == 1) {
                prefix = path.find("M_2") != std::string::npos ? "spclkout_bit4to7_top" : "spclkout_bit4to7_bot";
            } else if (group == 2) {
                prefix = "spclkout_bit8to11";
            } else {
                // Groups 0 to 2 cover clusters 0 to 11; a cluster number of 12 or more has no
                // output port name.
                U2B2_CLK_FAIL(
                    ZOLTRA::fmt_sprintf("Encountered DCM tile (%s) with more than 12 PCLK placeblocks", path).c_str());
            }
            name = prefix + "[" + std::to_string(k % 4) + "]";
        } else {
            U2B2_CLK_FAIL(ZOLTRA::fmt_sprintf("Placeblock %s is not GCLK, RCLK, or PCLK", path).c_str());
        }
        w->record_top_level_port_mapping(
            config, U2B2_ATOM_PORT::output(static_cast<std::uint32_t>(atom->get_id()), k_clock_out, 0), name);
    }
}

// ---------------------------------------------------------------- port maps

namespace {
constexpr auto k_in_clk = static_cast<DB_INPUT_PORT_TYPE>(71);
constexpr auto k_burst_in_clk = static_cast<DB_INPUT_PORT_TYPE>(3614);
constexpr auto k_burst_enable_out = static_cast<DB_OUTPUT_PORT_TYPE>(4804);
constexpr int k_kind_timing = 0;
// The two kinds under which mappings are stored. rpi_map_iterm reads back the top-level kind,
// while the register maps go in under the timing kind.
constexpr int k_kind_top_level = 1;
// Also used as "no cluster" for the numbers that contained_in fills in, so it must not be a valid
// atom id or cluster number.
constexpr unsigned k_no_atom = UINT_MAX;
constexpr unsigned k_gclk_clusters = 12;

const char* kind_name(int kind) {
    return kind == k_kind_timing ? "timing" : kind == k_kind_top_level ? "top_level" : "unknown";
}
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
// An atom's place-block path in the walker's form: upper case, '/' for '.'.
std::string place_path(const U2B2_NETLIST::NODE& node) {
    std::string path = node.get_place_block_path();
    for (char& c : path) {
        c = U2B2_WV_DCM_CONFIG_CREATOR_MODULE::dot_to_slash(
            static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    }
    return path;
}
// Dereferences its argument, so callers test for null first. driven() is the variant that accepts
// null.
bool tied(const CDB_ATOM_ITERM* iterm) { return iterm->is_logical_vcc() || iterm->is_logical_gnd(); }
// The type text of the atom whose output drives `iterm`; "" for none.
std::string driver_type(const CDB_ATOM_ITERM* iterm) {
    const CDB_ATOM_OTERM* source = iterm != nullptr ? iterm->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
    return source != nullptr && source->get_my_node() != nullptr ? type_text(source->get_my_node()) : std::string();
}
const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist_of(const U2B2_CONFIG* config) {
    const U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* bridge = config->get_netlist_bridge();
    U2B2_CLK_CHECK(bridge != nullptr && bridge->get_atom_netlist() != nullptr, "netlist_bridge");
    return bridge->get_atom_netlist();
}
KSYM register_symbol(const char* name) { return KSYM::use(KSYM::use_namespace("REGISTER"), name); }
// Builds a port that stands for a register inside the atom, under a name in the REGISTER
// namespace, and not for a pin of the atom. The two flags are set as opposites; register_pass_b
// changes them together again when it settles the final state.
U2B2_LOGICAL_PORT register_port(unsigned atom_id, const char* name, bool registered) {
    U2B2_LOGICAL_PORT port;
    port.m_atom_id = atom_id;
    port.m_port_id = register_symbol(name);
    port.m_port_offset = 0;
    port.m_is_register = registered;
    port.m_is_unregister = !registered;
    return port;
}
}  // namespace

// Copies the port names recorded during the walk into the store under the given kind, limited to
// atoms of this configuration. For timing, the output of a clock buffer that reaches several ports
// is held back and resolved in a second loop, so that it ends with one port and not several. Needs
// a walked block, as the names come from its walker.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::port_map_helper(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config,
                                                        const DBCM_CHIP* chip, int kind) {
    const std::int32_t id = config->get_instance_id();
    const DBCM_DEVICE* device = chip->get_device();
    const KSYM type = bcm_checked(device->get_tree()->get_type(id));
    U2B2_BLC_WALKER* w = walker(config);
    if (!is_top_level_dcm_bcm(type)) return;
    const KSYM name = bcm_checked(device->get_tree()->get_symbol(id));
    if (m_verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "::port_map_%s %s (type=%s)", kind_name(kind), name.cname(),
                        config->get_type().get_symbol().cname());
    }
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = netlist_of(config);
    const U2B2_TOP_LEVEL_PORT_MAP& map = w->get_top_level_port_map(id);
    // True for the clock output of a clock buffer. The direction is tested first because input and
    // output port types are separate numberings, so an equal number on an input means something
    // else.
    const auto is_clkbuf_clock_out = [&](const U2B2_ATOM_PORT& port) {
        if (port.m_is_input || port.m_port_type != static_cast<std::int32_t>(k_clock_out)) return false;
        const NODE_PTR node = netlist->get_node(port.m_atom_id);
        return node.get() != nullptr && node->get_type().cname() == std::string("WYVERNEL_CLKBUF");
    };
    // Filled for the timing kind alone: buffer atom to the number of ports its clock output
    // reaches.
    std::map<unsigned, unsigned> clock_outs;
    if (kind == k_kind_timing) {
        for (auto it = map.begin(); it != map.end(); ++it) {
            if (config->has_atom(it->first.m_atom_id) && is_clkbuf_clock_out(it->first)) {
                clock_outs[it->first.m_atom_id] = static_cast<unsigned>(it->second.size());
            }
        }
        for (const auto& [atom, count] : clock_outs) {
            if (count > 1) {
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "Warning: There are multiple (%d) clockout timing portmaps for atom %d\n",
                                static_cast<int>(count), static_cast<int>(atom));
            }
        }
    }
    // Picks the outputs to hold back. A buffer output with three ports is left out of the first
    // loop and resolved in the second; one with a single port goes through the first loop like
    // other ports. For the top-level kind this is false throughout.
    const auto skipped = [&](const U2B2_ATOM_PORT& port) {
        const auto c = clock_outs.find(port.m_atom_id);
        return kind == k_kind_timing && c != clock_outs.end() && c->second > 1 && is_clkbuf_clock_out(port);
    };
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Maps:");
    for (auto it = map.begin(); it != map.end(); ++it) {
        const U2B2_ATOM_PORT& port = it->first;
        if (!config->has_atom(port.m_atom_id) || skipped(port)) continue;
        for (const std::string& top_level : it->second) {
            const std::string lowered = lower(top_level);
            // These two names belong to the 2-to-1 muxes inside the block, which visit_edge sees
            // as edge sinks, and not to ports of the block, so no port id is asked for.
            if (lowered != "small_rx_mux" && lowered != "small_tx_mux") {
                store->map(port.to_logical_port(), device->get_port_id(id, KSYM::use(bcm_namespace(), lowered)), kind);
            }
            if (m_verbose)
                msg_vdebug_impl(MSG_D_LEVEL_2, "\tPortmap: Portname: %s %s", lowered.c_str(), port.print().c_str());
        }
    }
    if (kind == k_kind_timing) {
        for (auto it = map.begin(); it != map.end(); ++it) {
            const U2B2_ATOM_PORT& port = it->first;
            if (!config->has_atom(port.m_atom_id) || !skipped(port)) continue;
            const NODE_PTR node = netlist->get_node(port.m_atom_id);
            const std::string path = place_path(*node);
            if (m_verbose)
                msg_vdebug_impl(MSG_D_LEVEL_2, "The full path to this atom's place block is: %s", path.c_str());
            unsigned k = 0;
            // Just peripheral buffers can be resolved through a transmit or receive mux. A global
            // or regional buffer whose output reaches several ports gets no timing map for it.
            if (!w->contained_in(path, "PCLK_CLUSTER", k)) continue;
            bool is_tx = false, is_rx = false;
            for (const std::string& top_level : it->second) {
                const std::string lowered = lower(top_level);
                if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\tDB_OPORT_CLOCK_OUT mapped to %s", lowered.c_str());
                // The names of the reached ports tell which of the two large muxes the clock goes
                // through; one matching name is enough.
                is_tx = is_tx || lowered.find("tx") != std::string::npos;
                is_rx = is_rx || lowered.find("rx") != std::string::npos;
            }
            U2B2_CLK_CHECK(is_tx || is_rx, "is_tx || is_rx");
            // Transmit is preferred when both kinds were reached. The timing map then points at
            // the "clkout" of the mux sub-block, so its port id is asked with that sub-block's
            // instance and not with the block's.
            const U2B2_CONFIG* txrx = config->get_child(
                KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(KSYM::use(bcm_namespace(), is_tx ? "txmux" : "rxmux")));
            U2B2_CLK_CHECK(txrx != nullptr, "txrxmux_config");
            store->map(port.to_logical_port(),
                       device->get_port_id(txrx->get_instance_id(), KSYM::use(bcm_namespace(), "clkout")),
                       k_kind_timing);
        }
    }
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "End of maps");
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Unmaps:");
    const U2B2_ATOM_PORT_SET unmapped = w->get_unmapped_logical_ports(id);
    for (const U2B2_ATOM_PORT& port : unmapped) {
        // Unmapping is stored for the top-level kind; for timing these ports are merely logged.
        if (kind == k_kind_top_level) store->unmap(port.to_logical_port());
        if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\tPortunmap: %s", port.print().c_str());
    }
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "End of unmaps");
}

// Adds to the common mapping the clock inputs of bursts that have no port of their own. Such a
// burst shares the clock of the buffer in its GCLK cluster and takes over that buffer's input
// port.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::port_map_top_level(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config,
                                                           const DBCM_CHIP* chip) {
    port_map_helper(store, config, chip, k_kind_top_level);
    const std::int32_t id = config->get_instance_id();
    const DBCM_DEVICE* device = chip->get_device();
    const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance(id);
    if (instance == nullptr || !is_top_level_dcm_bcm(instance->get_type().get_symbol())) return;
    U2B2_BLC_WALKER* w = walker(config);
    const U2B2_TOP_LEVEL_PORT_MAP& map = w->get_top_level_port_map(id);
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = netlist_of(config);
    // GCLK cluster to the atom id of its clock buffer. It is filled in a loop of its own, since
    // the atoms come in no promised order and a burst may be listed before its buffer.
    unsigned clkbufs[k_gclk_clusters];
    for (unsigned& entry : clkbufs) entry = k_no_atom;
    for (const unsigned atom_id : config->get_atoms()) {
        const NODE_PTR node = netlist->get_node(atom_id);
        const std::string path = place_path(*node);
        if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "The full path to this atom's place block is: %s", path.c_str());
        if (node->get_type().cname() != std::string("WYVERNEL_CLKBUF")) continue;
        unsigned k = k_no_atom;
        const bool is_gclk = w->contained_in(path, "GCLK_CLUSTER", k);
        // Only a buffer whose clock input has a recorded port is entered, as that port is what a
        // burst will borrow.
        if (is_gclk && map.find(U2B2_ATOM_PORT::input(atom_id, k_in_clk, 0)) != map.end()) {
            U2B2_CLK_CHECK(atom_id != k_no_atom, "atom_id != UINT_MAX");
            // The table has a place per GCLK cluster 0 to 11 only.
            if (k >= k_gclk_clusters) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "No clock-buffer entry for GCLK cluster %u of atom %u", k, atom_id);
                continue;
            }
            clkbufs[k] = atom_id;
        }
    }
    for (const unsigned atom_id : config->get_atoms()) {
        const NODE_PTR node = netlist->get_node(atom_id);
        const std::string path = place_path(*node);
        if (node->get_type().cname() != std::string("WYVERNEL_CLKBURST")) continue;
        unsigned k = k_no_atom;
        U2B2_CLK_CHECK(w->contained_in(path, "GCLK_CLUSTER", k), "is_gclk");
        if (map.find(U2B2_ATOM_PORT::input(atom_id, k_burst_in_clk, 0)) != map.end()) continue;
        const CDB_ATOM_ITERM* in_clk = node->get_atom()->get_input_term_by_type(k_burst_in_clk, 0);
        U2B2_CLK_CHECK(in_clk != nullptr && in_clk->is_connected(false), "Disconnected in_clk iterm on CLKBUF atom");
        // Bursts exist in the top and middle tiles, clusters 0 to 7. The check also keeps the
        // index into the 12-entry table below within bounds.
        U2B2_CLK_CHECK(k < 8, "gclk_no < 8");
        // A clock from a clock select is made inside the block and has no top-level port. The
        // timing map handles that case with switch_clk.
        if (driver_type(in_clk) == "WYVERNEL_CLKSELECT") continue;
        const unsigned clkbuf = clkbufs[k];
        U2B2_CLK_CHECK(clkbuf != k_no_atom, "clkbuf_atom_id != UINT_MAX");
        const auto driving = map.find(U2B2_ATOM_PORT::input(clkbuf, k_in_clk, 0));
        U2B2_CLK_CHECK(driving != map.end(), "top_level_port_map.exists(clkbuf_in_clk_atom_port)");
        // With more than one port on the buffer's clock there would be no telling which to borrow,
        // so that is a failure.
        U2B2_CLK_CHECK(driving->second.size() == 1, "driving_clk.size() == 1");
        store->map(U2B2_ATOM_PORT::input(atom_id, k_burst_in_clk, 0).to_logical_port(),
                   device->get_port_id(id, KSYM::use(bcm_namespace(), *driving->second.begin())), k_kind_top_level);
    }
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "End of maps");
}

// ---------------------------------------------------------------- timing and register maps

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::port_map_timing(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config,
                                                        const DBCM_CHIP* chip) {
    // The option decides which register mapping closes the timing map; the port part before it is
    // the same for both.
    if (!m_support_min_period_arc) {
        port_map_timing_no_min_period_arc_version(store, config, chip);
        return;
    }
    register_symbol("EN");
    port_map_timing_common(store, config, chip, true);
}

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::port_map_timing_no_min_period_arc_version(U2B2_PORT_MAP_DB* store,
                                                                                  const U2B2_CONFIG* config,
                                                                                  const DBCM_CHIP* chip) {
    port_map_timing_common(store, config, chip, false);
}

// Runs in four steps: the common port maps, then buffers and clock selects, then bursts, then the
// register maps chosen by pass_a. Steps two and three complete the connections inside the block,
// which have no top-level port but which timing needs: clock select to buffer or burst, and burst
// to buffer enable.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::port_map_timing_common(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config,
                                                               const DBCM_CHIP* chip, bool pass_a) {
    port_map_helper(store, config, chip, k_kind_timing);
    const std::int32_t id = config->get_instance_id();
    const DBCM_DEVICE* device = chip->get_device();
    const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance(id);
    if (instance == nullptr || !is_top_level_dcm_bcm(instance->get_type().get_symbol())) return;
    const KSYM name = bcm_checked(device->get_tree()->get_symbol(id));
    U2B2_BLC_WALKER* w = walker(config);
    const U2B2_TOP_LEVEL_PORT_MAP& map = w->get_top_level_port_map(id);
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = netlist_of(config);
    const auto port_id = [&](std::int32_t instance_id, const std::string& port) {
        return device->get_port_id(instance_id, KSYM::use(bcm_namespace(), port));
    };
    // The same cluster table as in port_map_top_level. Pass 1 fills it and pass 2 reads it, so the
    // passes cannot be merged.
    unsigned clkbufs[k_gclk_clusters];
    for (unsigned& entry : clkbufs) entry = k_no_atom;
    // Pass 1: clock buffers and clock selects.
    for (const unsigned atom_id : config->get_atoms()) {
        const NODE_PTR node = netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        const std::string path = place_path(*node);
        if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "The full path to this atom's place block is: %s", path.c_str());
        const std::string type = node->get_type().cname();
        if (type == "WYVERNEL_CLKBUF") {
            unsigned gclk = k_no_atom;
            const bool is_gclk = w->contained_in(path, "GCLK_CLUSTER", gclk);
            bool finished = false;
            if (map.find(U2B2_ATOM_PORT::input(atom_id, k_in_clk, 0)) != map.end()) {
                if (is_gclk) {
                    U2B2_CLK_CHECK(atom_id != k_no_atom, "atom_id != UINT_MAX");
                    if (gclk < k_gclk_clusters) {
                        clkbufs[gclk] = atom_id;
                    } else {
                        // The table has a place per GCLK cluster 0 to 11 only.
                        msg_vdebug_impl(MSG_D_LEVEL_2, "No clock-buffer entry for GCLK cluster %u of atom %u", gclk,
                                        atom_id);
                    }
                }
            } else {
                if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\tNo top-level portmapping for in_clk iterm found");
                const CDB_ATOM_ITERM* in_clk = atom->get_input_term_by_type(k_in_clk, 0);
                if (in_clk == nullptr || !in_clk->is_connected(false)) {
                    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Disconnected in_clk iterm on CLKBUF atom");
                    U2B2_CLK_FAIL("Disconnected in_clk iterm on CLKBUF atom");
                }
                if (is_gclk) {
                    if (tied(in_clk)) {
                        // A buffer with a constant clock needs no timing connection, neither for
                        // its clock nor for its enable, so the rest of its handling is skipped.
                        finished = true;
                    } else {
                        // A global buffer without a recorded clock port has one permitted source,
                        // a clock select of the same block, whose output is the port
                        // switch_clk[k].
                        if (driver_type(in_clk) != "WYVERNEL_CLKSELECT") {
                            U2B2_CLK_FAIL("DB_IN_CLK is not connected to the output of a CLKSELECT atom");
                        }
                        store->map(U2B2_ATOM_PORT::input(atom_id, k_in_clk, 0).to_logical_port(),
                                   port_id(id, format_index("switch_clk[%u]", gclk)), k_kind_timing);
                    }
                }
            }
            if (finished || map.find(U2B2_ATOM_PORT::input(atom_id, k_clock_enable, 0)) != map.end()) continue;
            unsigned rclk = k_no_atom;
            const bool is_rclk = w->contained_in(path, "RCLK_CLUSTER", rclk);
            if (!is_gclk && !is_rclk) continue;
            const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(k_clock_enable, 0);
            // An enable without a port is left alone unless a burst drives it. In that case it is
            // mapped to the "enout" port of the cluster's burst sub-block.
            if (!driven(enable) || driver_type(enable) != "WYVERNEL_CLKBURST") continue;
            // child() takes a non-const pointer because the handlers write through its result.
            // Here it is used just to look up the sub-block's instance id, and nothing is changed.
            U2B2_CONFIG* burst = child(const_cast<U2B2_CONFIG*>(config), "gburst%u", gclk, "gburst_config");
            store->map(U2B2_ATOM_PORT::input(atom_id, k_clock_enable, 0).to_logical_port(),
                       port_id(burst->get_instance_id(), "enout"), k_kind_timing);
        } else if (type == "WYVERNEL_CLKSELECT") {
            unsigned gclk = k_no_atom;
            U2B2_CLK_CHECK(w->contained_in(path, "GCLK_CLUSTER", gclk), "is_gclk");
            if (map.find(U2B2_ATOM_PORT::output(atom_id, k_clock_out, 0)) != map.end()) continue;
            if (has_fanout(atom->get_output_term_by_type(k_clock_out, 0))) {
                store->map(U2B2_ATOM_PORT::output(atom_id, k_clock_out, 0).to_logical_port(), port_id(id, "switch_clk"),
                           k_kind_timing);
            }
        }
    }
    // Pass 2: clock bursts.
    for (const unsigned atom_id : config->get_atoms()) {
        const NODE_PTR node = netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        const std::string path = place_path(*node);
        if (node->get_type().cname() != std::string("WYVERNEL_CLKBURST")) continue;
        unsigned gclk = k_no_atom;
        U2B2_CLK_CHECK(w->contained_in(path, "GCLK_CLUSTER", gclk), "is_gclk");
        if (map.find(U2B2_ATOM_PORT::input(atom_id, k_burst_in_clk, 0)) == map.end()) {
            const CDB_ATOM_ITERM* in_clk = atom->get_input_term_by_type(k_burst_in_clk, 0);
            U2B2_CLK_CHECK(in_clk != nullptr && in_clk->is_connected(false),
                           "Disconnected in_clk iterm on CLKBUF atom");
            U2B2_CLK_CHECK(gclk < 8, "gclk_no < 8");
            // Differs from the top-level map, which skips this case: for timing, the switched
            // clock is a usable port, so the burst's clock input is tied to switch_clk of its
            // cluster.
            if (driver_type(in_clk) == "WYVERNEL_CLKSELECT") {
                store->map(U2B2_ATOM_PORT::input(atom_id, k_burst_in_clk, 0).to_logical_port(),
                           port_id(id, format_index("switch_clk[%u]", gclk)), k_kind_timing);
            } else {
                // Otherwise the burst borrows the clock port of its cluster's buffer, which pass 1
                // must have entered. The same conditions hold as in port_map_top_level: a buffer
                // is present and it has exactly one port.
                const unsigned clkbuf = clkbufs[gclk];
                U2B2_CLK_CHECK(clkbuf != k_no_atom, "clkbuf_atom_id != UINT_MAX");
                const auto driving = map.find(U2B2_ATOM_PORT::input(clkbuf, k_in_clk, 0));
                U2B2_CLK_CHECK(driving != map.end(), "top_level_port_map.exists(clkbuf_in_clk_atom_port)");
                U2B2_CLK_CHECK(driving->second.size() == 1, "driving_clk.size() == 1");
                store->map(U2B2_ATOM_PORT::input(atom_id, k_burst_in_clk, 0).to_logical_port(),
                           port_id(id, *driving->second.begin()), k_kind_timing);
            }
        }
        if (map.find(U2B2_ATOM_PORT::output(atom_id, k_burst_enable_out, 0)) != map.end()) continue;
        // The burst's enable output goes to the same "enout" port that pass 1 gave to the buffer's
        // enable, so both ends of this internal connection meet at one port.
        if (has_fanout(atom->get_output_term_by_type(k_burst_enable_out, 0))) {
            U2B2_CONFIG* burst = child(const_cast<U2B2_CONFIG*>(config), "gburst%u", gclk, "gburst_config");
            store->map(U2B2_ATOM_PORT::output(atom_id, k_burst_enable_out, 0).to_logical_port(),
                       port_id(burst->get_instance_id(), "enout"), k_kind_timing);
        }
    }
    if (m_verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "::register_map %s (type=%s)", name.cname(),
                        config->get_type().get_symbol().cname());
        msg_vdebug_impl(MSG_D_LEVEL_2, "Maps:");
    }
    // The register maps come last and use the same recorded ports; the choice was made in
    // port_map_timing.
    if (pass_a) {
        register_pass_a(store, config, chip);
    } else {
        register_pass_b(store, config, chip);
    }
}

namespace {
// What the gating rule decides for a clock buffer whose clock input is
// connected and driven: no register map at all, or the map, burst-gated or not.
struct GATING {
    // Tells the register passes to leave the atom out completely.
    bool m_no_register_map = false;
    // The enable comes from a burst. register_pass_a then schedules no unregistered path for the
    // buffer, while register_pass_b counts the buffer as registered.
    bool m_burst_gated = false;
};
// The modes in which the enable goes through at least one register. NONE and ALWAYS_ENABLED are
// not among them.
bool is_registered_mode(const std::string& mode) { return mode == "FALLING_EDGE" || mode == "DOUBLE_REGISTER"; }
}  // namespace

namespace {
// Decides how a buffer's enable affects its register map. An enable from an ordinary source gives
// the default result: a register map, not burst-gated.
GATING gate(const CDB_ATOM_NODE* atom, const std::string& mode, bool allow_burst_on_registered, bool verbose) {
    GATING g;
    const CDB_ATOM_ITERM* enable = atom->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(8), 0);
    if (enable == nullptr || !enable->is_connected(false) || tied(enable)) {
        // For an enable that is unconnected or constant, the option decides: on, which is the
        // default, keeps the register map as for an ungated buffer; off leaves the atom without
        // one.
        if (!cfg_is_on("u2b2_wv_dcm_register_unmap_when_clock_enable_not_connected", true)) {
            if (verbose) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "NO REGMAP/REUNMAP: Atom %d's DB_IPORT_ENA not connected",
                                static_cast<int>(atom->get_id()));
            }
            g.m_no_register_map = true;
        }
        return g;
    }
    if (driver_type(enable) != "WYVERNEL_CLKBURST") return g;
    if (verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "NO REGMAP/REUNMAP: Atom %d's enable driven by a CLKBURST atom",
                        static_cast<int>(atom->get_id()));
    }
    // In the registered modes a burst on the enable is accepted just when the option allows it.
    // The test lies after the driver check, so registered buffers with an ordinary enable are not
    // affected.
    if (is_registered_mode(mode) && !allow_burst_on_registered) {
        U2B2_CLK_FAIL("A CLKBURST cannot drive a singly- or doubly-gated CLKBUF");
    }
    g.m_burst_gated = true;
    return g;
}
}  // namespace

// Maps the enable register of clock buffers, and the clock and select inputs of clock selects, to
// the ports that feed them. For unregistered buffers it also reports the pair of clock and enable
// port to unregister_map.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::register_pass_a(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config,
                                                        const DBCM_CHIP* chip) {
    const std::int32_t id = config->get_instance_id();
    const DBCM_DEVICE* device = chip->get_device();
    U2B2_BLC_WALKER* w = walker(config);
    const U2B2_TOP_LEVEL_PORT_MAP& map = w->get_top_level_port_map(id);
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = netlist_of(config);
    const auto port_id = [&](const std::string& port) {
        return device->get_port_id(id, KSYM::use(bcm_namespace(), port));
    };
    // Collects, per register, the pairs of clock port and enable port to be unregistered. They are
    // held back until the loop over the atoms is done, so that the register maps are in the store
    // first; the set drops repeated pairs.
    std::map<U2B2_LOGICAL_PORT, std::set<std::pair<std::int64_t, std::int64_t>>> schedule;
    for (const unsigned atom_id : config->get_atoms()) {
        if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Atom %d:", static_cast<int>(atom_id));
        const NODE_PTR node = netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        const std::string type = node->get_type().cname();
        if (type == "WYVERNEL_CLKSELECT") {
            const std::string path = place_path(*node);
            if (m_verbose)
                msg_vdebug_impl(MSG_D_LEVEL_2, "The full path to this atom's place block is: %s", path.c_str());
            // The inputs examined on a clock select: four clocks and two select bits. An input
            // without a recorded port is passed over.
            const std::pair<DB_INPUT_PORT_TYPE, unsigned> inputs[] = {{k_in_clk, 4}, {k_clock_select, 2}};
            for (const auto& [port_type, count] : inputs) {
                for (unsigned i = 0; i < count; ++i) {
                    const auto found =
                        map.find(U2B2_ATOM_PORT::input(atom_id, port_type, static_cast<std::uint16_t>(i)));
                    if (found == map.end()) continue;
                    U2B2_CLK_CHECK(!found->second.empty(), "toplevel_ports.begin() != toplevel_ports.end()");
                    const std::string name = lower(*found->second.begin());
                    if (s_hack_fix_missing_min_period_arc_on_pll_to_clkselect && port_type == k_in_clk) {
                        const CDB_ATOM_ITERM* in =
                            atom->get_input_term_by_type(k_in_clk, static_cast<unsigned short>(i));
                        const CDB_ATOM_OTERM* source = in != nullptr ? in->get_source(CDB_TRAVERSE::LOCAL) : nullptr;
                        bool drives_clkbuf = false;
                        // Looks through the fanout of the net that feeds this clock input and
                        // stops at the first clock buffer. While the option is on, an input whose
                        // source also drives a buffer is not mapped here.
                        for (const CDB_ATOM_ITERM* f = source != nullptr ? source->get_first_fanout(CDB_TRAVERSE::LOCAL)
                                                                         : nullptr;
                             f != nullptr && !drives_clkbuf; f = f->get_next_fanout(CDB_TRAVERSE::LOCAL)) {
                            drives_clkbuf =
                                f->get_my_node() != nullptr && type_text(f->get_my_node()) == "WYVERNEL_CLKBUF";
                        }
                        if (drives_clkbuf) continue;
                    }
                    // A clock select has no enable register in this sense, so the port is entered
                    // with the unregistered flag.
                    store->map(register_port(atom_id, "EN", false), port_id(name), k_kind_timing);
                }
            }
        } else if (type == "WYVERNEL_CLKBUF") {
            const std::string path = place_path(*node);
            if (m_verbose)
                msg_vdebug_impl(MSG_D_LEVEL_2, "The full path to this atom's place block is: %s", path.c_str());
            // These are meaningful just for the matching clock type; the check for that type fills
            // them in. Unlike in the port map loops, 0 here does not prove that a cluster was
            // found.
            unsigned gclk = 0, rclk = 0;
            const std::string clock_type = param_name<CDB_CLOCK_TYPE_ENUM>(&node, 41);
            // contained_in does two jobs inside the check: it confirms the cluster and writes its
            // number. The call therefore has to stay even if the check itself were dropped.
            if (clock_type == "GCLK") U2B2_CLK_CHECK(w->contained_in(path, "GCLK_CLUSTER", gclk), "is_gclk");
            if (clock_type == "LCLK") U2B2_CLK_CHECK(w->contained_in(path, "RCLK_CLUSTER", rclk), "is_rclk");
            const CDB_ATOM_ITERM* in_clk = atom->get_input_term_by_type(k_in_clk, 0);
            U2B2_CLK_CHECK(in_clk != nullptr && in_clk->is_connected(false), "Disconnected in_clk iterm");
            if (tied(in_clk)) {
                if (m_verbose)
                    msg_vdebug_impl(MSG_D_LEVEL_2, "NO REGMAP: Atom %d's DB_IN_CLK fed by vcc/gnd",
                                    static_cast<int>(atom_id));
                continue;
            }
            const std::string mode = param_name<CDB_CLKBUF_REGISTER_MODE_ENUM>(&node, 42);
            const GATING g = gate(atom, mode, m_allow_clkburst_to_gate_registered_clkbuf, m_verbose);
            if (g.m_no_register_map) continue;
            // The clock port of the buffer, taken from the walk's records. A global buffer without
            // a record is fed by the clock select, so switch_clk of its cluster is used; a
            // regional one has no such source, and that is a failure.
            std::string source;
            const auto found = map.find(U2B2_ATOM_PORT::input(atom_id, k_in_clk, 0));
            if (found != map.end()) {
                U2B2_CLK_CHECK(!found->second.empty(), "toplevel_ports.begin() != toplevel_ports.end()");
                source = lower(*found->second.begin());
            } else if (clock_type == "GCLK") {
                U2B2_CLK_CHECK(gclk < 8, "gclk_no < 8");
                source = format_index("switch_clk[%u]", gclk);
            } else if (clock_type == "LCLK") {
                U2B2_CLK_FAIL("RCLK mux is fed directly by top-level ports");
            }
            const U2B2_LOGICAL_PORT r = register_port(atom_id, "EN", true);
            const std::int64_t s = port_id(source);
            // Without a register in the enable path, the buffer's clock port and enable port form
            // a pair to unregister. For a global buffer in cluster 2 this is its clock port with
            // core_enout_g[2]. A burst-gated buffer is left out, because its enable does not come
            // from that core port.
            if (!is_registered_mode(mode)) {
                if (clock_type == "GCLK" || clock_type == "LCLK") {
                    const std::int64_t e = clock_type == "GCLK" ? port_id(format_index("core_enout_g[%u]", gclk))
                                                                : port_id(format_index("core_enout_r[%u]", rclk));
                    if (!g.m_burst_gated) schedule[r].insert({s, e});
                } else if (clock_type == "LARGE_PCLK") {
                    // Asked of the device and not used: no unregistered path toward them.
                    (void)port_id("rxclkout");
                    (void)port_id("txclkout");
                }
            }
            if (m_verbose) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "SCHEDULE REGMAP %s: (%d,%s,0) -> %s", "Set", static_cast<int>(atom_id),
                                "EN", device->get_port_name(static_cast<std::uint64_t>(s)).c_str());
            }
            // The clock is mapped to the enable register in the registered and the unregistered
            // modes alike; the difference lies in the pairs committed after the loop.
            store->map(r, s, k_kind_timing);
            if (m_verbose) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "COMMIT REGMAP %s: (%d,%s,0) -> %s", "Set", static_cast<int>(atom_id),
                                "EN", device->get_port_name(static_cast<std::uint64_t>(s)).c_str());
            }
        } else if (m_verbose) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "\tIgnoring (Not a CLKBUF or a CLKSELECT)");
        }
    }
    for (const auto& [r, pairs] : schedule) {
        for (const auto& [s, e] : pairs) {
            store->unregister_map(r.m_atom_id, s, e);
            if (m_verbose) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "COMMIT UNREGMAP %s: (%d,%s,0) -> (%s,%s)",
                                r.m_is_register ? "Set" : "Unset", static_cast<int>(r.m_atom_id), "EN",
                                device->get_port_name(static_cast<std::uint64_t>(s)).c_str(),
                                device->get_port_name(static_cast<std::uint64_t>(e)).c_str());
            }
        }
    }
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "End of maps");
}

// The variant without minimum-period arcs. It covers global and regional clock buffers only, and
// gathers the atoms first because the registered state is settled per clock port: if one buffer on
// a port is registered, the other entries on that port are stored as registered too.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::register_pass_b(U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config,
                                                        const DBCM_CHIP* chip) {
    const std::int32_t id = config->get_instance_id();
    const DBCM_DEVICE* device = chip->get_device();
    U2B2_BLC_WALKER* w = walker(config);
    const U2B2_TOP_LEVEL_PORT_MAP& map = w->get_top_level_port_map(id);
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = netlist_of(config);
    std::vector<std::pair<U2B2_LOGICAL_PORT, std::int64_t>> pending;
    // Clock port to whether any buffer on it is registered. It is complete only after the loop,
    // which is why nothing is stored before then.
    std::map<std::int64_t, bool> registered_at;
    for (const unsigned atom_id : config->get_atoms()) {
        if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "Atom %d:", static_cast<int>(atom_id));
        const NODE_PTR node = netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        if (node->get_type().cname() != std::string("WYVERNEL_CLKBUF")) {
            if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\tIgnoring (Not a CLKBUF)");
            continue;
        }
        const std::string path = place_path(*node);
        if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "The full path to this atom's place block is: %s", path.c_str());
        unsigned gclk = k_no_atom, rclk = k_no_atom;
        // The regional test runs just when the global one fails, so exactly one of the two numbers
        // is set from here on. The source selection below relies on that.
        if (!w->contained_in(path, "GCLK_CLUSTER", gclk) && !w->contained_in(path, "RCLK_CLUSTER", rclk)) {
            if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\tIgnoring (Not a GCLK/RCLK)");
            continue;
        }
        const CDB_ATOM_ITERM* in_clk = atom->get_input_term_by_type(k_in_clk, 0);
        U2B2_CLK_CHECK(in_clk != nullptr && in_clk->is_connected(false), "Disconnected in_clk iterm");
        if (tied(in_clk)) {
            if (m_verbose)
                msg_vdebug_impl(MSG_D_LEVEL_2, "NO REGMAP: Atom %d's DB_IN_CLK fed by vcc/gnd",
                                static_cast<int>(atom_id));
            continue;
        }
        const std::string mode = param_name<CDB_CLKBUF_REGISTER_MODE_ENUM>(&node, 42);
        const GATING g = gate(atom, mode, m_allow_clkburst_to_gate_registered_clkbuf, m_verbose);
        if (g.m_no_register_map) continue;
        std::string source;
        const auto found = map.find(U2B2_ATOM_PORT::input(atom_id, k_in_clk, 0));
        if (found != map.end()) {
            U2B2_CLK_CHECK(!found->second.empty(), "toplevel_ports.begin() != toplevel_ports.end()");
            source = lower(*found->second.begin());
        } else if (gclk != k_no_atom) {
            U2B2_CLK_CHECK(gclk < 8, "gclk_no < 8");
            source = format_index("switch_clk[%u]", gclk);
        } else if (rclk != k_no_atom) {
            U2B2_CLK_FAIL("RCLK mux is fed directly by top-level ports");
        }
        const std::int64_t s = device->get_port_id(id, KSYM::use(bcm_namespace(), source));
        // A burst-gated buffer counts as registered even in a mode without its own register.
        bool registered = is_registered_mode(mode) || g.m_burst_gated;
        U2B2_LOGICAL_PORT port = register_port(atom_id, "EN", true);
        if (!registered) {
            // With this option, which is off by default, an unregistered buffer is entered as
            // registered under the name MINIMUM_PERIOD, and it thereby also makes the other
            // buffers on its port registered.
            if (cfg_is_on("u2b2_wv_dcm_minperiod_arc", false)) {
                registered = true;
                port = register_port(atom_id, "MINIMUM_PERIOD", true);
            } else {
                port = register_port(atom_id, "EN", false);
            }
        }
        pending.emplace_back(port, s);
        const auto flag = registered_at.find(s);
        if (flag == registered_at.end()) {
            registered_at[s] = registered;
        } else {
            flag->second = flag->second || registered;
        }
        if (m_verbose) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "REGMAP %s: (%d,%s,0) -> %s (%u)", registered ? "Set" : "Unset",
                            static_cast<int>(atom_id), "EN", source.c_str(), static_cast<unsigned>(s));
        }
    }
    for (auto& [port, s] : pending) {
        // The flag noted per atom gives way to the combined one. If atoms 10 and 11 share a port
        // and just 10 is registered, 11 is stored as registered as well. The port name chosen
        // earlier stays as it was.
        port.m_is_register = registered_at[s];
        port.m_is_unregister = !port.m_is_register;
        store->map(port, s, k_kind_timing);
        if (m_verbose) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "REGMAP %s: (%d,%s,0) -> %u", port.m_is_register ? "Set" : "Unset",
                            static_cast<int>(port.m_atom_id), "EN", static_cast<unsigned>(s));
        }
    }
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "End of maps");
}

// ---------------------------------------------------------------- reconfiguration map

void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::rpi_map(const U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config,
                                                DBCM_CHIP* chip, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry) {
    // Programs the inversion or constant value of the control inputs of the block's clock atoms.
    // For driven inputs it reads the top-level port maps, so port_map_top_level has to have filled
    // the store before.
    if (!m_rpi_support) return;
    const std::int32_t id = config->get_instance_id();
    const DBCM_INTENT_INSTANCE* instance = chip->get_device()->get_intent_instance(id);
    if (instance == nullptr || !is_top_level_dcm_bcm(instance->get_type().get_symbol())) return;
    if (m_verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "::rpi_map_%s (type=%s)", instance->get_name().get_symbol().cname(),
                        config->get_type().get_symbol().cname());
    }
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = netlist_of(config);
    for (const unsigned atom_id : config->get_atoms()) {
        // The basic type has no device prefix, hence "CLKBUF" here where the other methods compare
        // with "WYVERNEL_CLKBUF".
        const std::string basic = netlist->get_node(atom_id)->get_basic_type().get_symbol().cname();
        // The pins that can need programming: the enable of a buffer, the two select bits of a
        // clock select, and the two count bits and the enable of a burst. For another atom type
        // the list stays empty and nothing is called.
        std::vector<std::pair<DB_INPUT_PORT_TYPE, unsigned short>> inputs;
        if (basic == "CLKBUF") inputs = {{k_clock_enable, 0}};
        if (basic == "CLKSELECT") inputs = {{k_clock_select, 0}, {k_clock_select, 1}};
        if (basic == "CLKBURST") inputs = {{k_burst_count, 0}, {k_burst_count, 1}, {k_burst_enable, 0}};
        for (const auto& [type, index] : inputs) rpi_map_iterm(store, config, chip, atom_id, type, index, chip_entry);
    }
    if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "End ::rpi_map");
}

// Finds the RPI mux in front of one atom input and sets it. A tied input is located from the
// atom's placement, a driven one from its top-level port; both then go back through the block's
// routing to the mux unless the port is itself an RPI port.
void U2B2_WV_DCM_CONFIG_CREATOR_MODULE::rpi_map_iterm(const U2B2_PORT_MAP_DB* store, const U2B2_CONFIG* config,
                                                      DBCM_CHIP* chip, unsigned atom_id, DB_INPUT_PORT_TYPE type,
                                                      unsigned short index, CDB_CHIP_DB_ENTRY_WRAPPER*) {
    read_die();
    const NODE_PTR node = netlist_of(config)->get_node(atom_id);
    const CDB_ATOM_ITERM* iterm = node->get_atom()->get_input_term_by_type(type, index);
    if (m_verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "\tProgramming atom %d's %s:%s[%d] iterm invert", static_cast<int>(atom_id),
                        node->get_basic_type().get_symbol().cname(), dsym_enum_to_symbol(type).get_symbol().cname(),
                        static_cast<int>(index));
    }
    if (iterm == nullptr || !iterm->is_connected(false)) {
        if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\t\tNot connected");
        return;
    }
    const U2B2_RE_NETWORK_TRACER& tracer = get_re_network_tracer();
    bool invert = false;
    std::uint32_t gid = 0;
    const U2B2_BLC_WALKER* w = nullptr;
    if (tied(iterm)) {
        if (!m_rpi_tieoff_support) return;
        // The constant is made with the invert flag: VCC means not inverted, ground means
        // inverted.
        invert = !iterm->is_logical_vcc();
        if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\t\tSetting %s on RPI mux", invert ? "DRIVE_VSS" : "DRIVE_VCC");
        // The placement and the walker are taken from the top-level block, since a tied input has
        // no port in the store to start from.
        const U2B2_CONFIG* root = config->get_top_level_parent();
        const U2B2_COORD location = root->get_location(atom_id, false);
        // Coordinates are narrowed to 16 bits with sign and then widened, so a coordinate of -1
        // arrives as 0xFFFFFFFF and not as 65535.
        const DEV_GLOBAL_ID block =
            m_place_info->get_block_id(static_cast<std::uint32_t>(static_cast<std::int16_t>(location.get_x())),
                                       static_cast<std::uint32_t>(static_cast<std::int16_t>(location.get_y())),
                                       static_cast<std::uint32_t>(static_cast<std::int16_t>(location.get_z())));
        gid = m_route_info->get_iport_gid(static_cast<std::int32_t>(block), type, iterm->get_literal_index());
        w = root->get_blc_walker();
    } else {
        if (!m_rpi_invert_support) return;
        invert = iterm->is_inverted();
        if (m_verbose) msg_vdebug_impl(MSG_D_LEVEL_2, "\t\tSetting %s on RPI mux", invert ? "INVERT" : "DONT_INVERT");
        U2B2_LOGICAL_PORT port;
        port.m_atom_id = atom_id;
        port.m_port_id = dsym_enum_to_symbol(type).get_symbol();
        // The literal index of the terminal is used here and for the placement lookup above, not
        // the index it was asked by. The key has to match the one under which the port was stored.
        port.m_port_offset = iterm->get_literal_index();
        std::vector<std::uint64_t> ports;
        // Just containers and values of the top-level kind count; the timing kind may point at
        // ports inside the block.
        for (const U2B2_PORT_MAP_CONTAINER& c : store->get(port, k_kind_top_level)) {
            if (!c.has_type(k_kind_top_level)) continue;
            for (const auto stored : c) ports.push_back(U2B2_PORT_MAP_CONTAINER::storage_to_value(stored));
        }
        // An input without a top-level port, such as one driven from inside the block, has no mux
        // to program, and that is not an error.
        if (ports.empty()) return;
        U2B2_CLK_CHECK(ports.size() == 1, "More than one top-level port-mapping for iterm");
        const auto block_port = static_cast<std::int64_t>(ports.front());
        // The block port itself is the mux, so it can be set without tracing the routing.
        if (chip->get_device()->is_rpi_port(block_port)) {
            set_rpi_for_bcm_port(invert, block_port, chip, false);
            return;
        }
        gid = tracer.get_port_re_gid(block_port);
        w = config->get_blc_walker();
    }
    U2B2_CLK_CHECK(w != nullptr, "BLC_WALKER is not set!");
    // Follows the routing from the found element back to the element outside it that feeds it, and
    // asks for that element's port. A result of -1 means no RPI port lies there, which is a
    // failure, as the polarity could not be applied.
    const std::int64_t rpi = tracer.get_re_port_id(w->perform_backward_port_translation(gid));
    U2B2_CLK_CHECK(rpi != -1, "Iterm does not connected to an RPI mux");
    set_rpi_for_bcm_port(invert, rpi, chip, false);
    if (m_verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "\tRPI mux configured was located at %s",
                        chip->get_device()->get_port_name(static_cast<std::uint64_t>(rpi)).c_str());
    }
}
