// The JD translator: construction, tables, emulator and per-thread cursors,
// and the name conversion and instance lookup of configuration blocks.
#include "db/u2b2_routing/u2b2_jd_routing.h"

#include <tbb/blocked_range.h>
#include <tbb/concurrent_unordered_set.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_for_each.h>
#include <tbb/partitioner.h>
#include <tbb/global_control.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <deque>
#include <exception>
#include <initializer_list>
#include <iterator>
#include <cstdio>
#include <iostream>
#include <utility>
#include <functional>
#include <string_view>

#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "db/u2b2_routing/u2b2_routing_check.h"
#include "db/u2b2_routing/u2b2_routing_ksym_auto.h"
#include "db/u2b2_routing/u2b2_routing_hipi_work.h"
#include "db/u2b2_routing/u2b2_routing_loop_error.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/cga/cga_interface.h"
#include "suite/cut/cut_atom_util.h"
#include "suite/u2b2/u2b2_timing_util.h"
#include "platform/cmp/a2c_interface.h"
#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dev/dstr.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dev_path.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns routing edges and placed hyper-registers into symbol writes on configuration-block
// instances. traverse collects (source, destination) pairs; workers move a per-thread cursor onto
// each pair, read its block, path and setting, resolve the instance and gather records, which are
// written afterwards under a lock or a lock stripe. set_hipi does the same for register atoms,
// with a memo per run of atoms, and hands their port records to the port-map database. The
// power-down walk fills settings that are still missing, so it belongs after the muxes in use have
// been set. load_translation must come before translating, because the cursors need the emulator
// it obtains.
#define U2B2_ROUTING_SOURCE_UNIT "db/u2b2_routing/u2b2_jd_routing"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_ROUTING");

namespace HS = U2B2_ROUTING_SYMBOLS::HIPI_SYM;

// Settings read once at load, in this order.
const bool s_use_leim_top_level_clk_port = cfg_is_on("u2b2_use_leim_top_level_clk_port", false);
// With this on, write_bcm_attributes climbs from each written record to its timing molecule and
// fills the unused settings there at once. traverse_helper then gives up its striped writes for
// the single lock, because such a walk reaches instances other than the record's own.
const bool s_pti_use_liberty_for_routing = cfg_is_on("pti_use_liberty_for_routing", false);
// The three pmux width settings exclude each other: select_global_pmux_pulse_width and
// append_lab_hipi_settings both fail a check when two of them are on. With one on, set_hipi ends
// by overwriting the pulse generators' `sel`, whatever the registers asked for.
const bool s_use_long_pulse_width_for_pmux = cfg_is_on("use_long_pulse_width_for_pmux", false);
const bool s_use_medium_pulse_width_for_pmux = cfg_is_on("use_medium_pulse_width_for_pmux", false);
const bool s_use_short_pulse_width_for_pmux = cfg_is_on("use_short_pulse_width_for_pmux", false);
// The lab settings act on the pulse delay of LAB clocks in append_lab_hipi_settings and nowhere
// else in the translation. They are tested there in the order short, medium, long, none, each
// together with its pmux counterpart where there is one.
const bool s_use_long_pulse_width_for_lab_pmux = cfg_is_on("use_long_pulse_width_for_lab_pmux", false);
const bool s_use_medium_pulse_width_for_lab_pmux = cfg_is_on("use_medium_pulse_width_for_lab_pmux", false);
const bool s_use_short_pulse_width_for_lab_pmux = cfg_is_on("use_short_pulse_width_for_lab_pmux", false);
const bool s_use_no_pulse_for_lab_pmux = cfg_is_on("use_no_pulse_for_lab_pmux", false);
// Withdraws PW0 from parts that have the VID trait: current_part_can_use_pw0 then gives false, and
// a short pulse becomes PW1 on a P-mux or MEDIUM_PULSE on a LAB clock.
const bool s_disallow_pw0_for_vid_parts = cfg_is_on("disallow_pw0_for_vid_parts", false);

// Clock-driver grounding symbols of the unused-mux power-down.
const U2B2_BCM_SYMBOL s_clkdrv_vss("cc_clkswdrv_bi_vss");
const U2B2_BCM_SYMBOL s_clkdrv_vcc("cc_clkswdrv_bi_vcc");
// Each of the two driver block types has its own attribute. The pairing is spelled out twice, in
// the cases of power_down_instance and in check_and_gnd_switch_box_tristate_drv, so a new driver
// type has to be added in both places.
const U2B2_BCM_SYMBOL s_clkdrv_vss_att("csr_ctrl_cc_clkswdrv_bi_vss");
const U2B2_BCM_SYMBOL s_clkdrv_vcc_att("csr_ctrl_cc_clkswdrv_bi_vcc");

// Inverting a LAB clock means exchanging the row clock in `smxclk_inputs` for its inverted form.
// The inverted names map to themselves, so a clock that was already inverted, as happens when
// several registers share it, stays ROWCLK0_INV instead of failing the lookup or turning back.
const std::map<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL> l_rowclk_to_inverted_rowclk_map = {
    {HS::ROWCLK0, HS::ROWCLK0_INV},         {HS::ROWCLK1, HS::ROWCLK1_INV},     {HS::ROWCLK2, HS::ROWCLK2_INV},
    {HS::ROWCLK3, HS::ROWCLK3_INV},         {HS::ROWCLK4, HS::ROWCLK4_INV},     {HS::ROWCLK5, HS::ROWCLK5_INV},
    {HS::LSIM_CLK0, HS::LSIM_CLK0_INV},     {HS::LSIM_CLK1, HS::LSIM_CLK1_INV}, {HS::ROWCLK0_INV, HS::ROWCLK0_INV},
    {HS::ROWCLK1_INV, HS::ROWCLK1_INV},     {HS::ROWCLK2_INV, HS::ROWCLK2_INV}, {HS::ROWCLK3_INV, HS::ROWCLK3_INV},
    {HS::ROWCLK4_INV, HS::ROWCLK4_INV},     {HS::ROWCLK5_INV, HS::ROWCLK5_INV}, {HS::LSIM_CLK0_INV, HS::LSIM_CLK0_INV},
    {HS::LSIM_CLK1_INV, HS::LSIM_CLK1_INV},
};

// The names under which a P-mux's child may appear, by its generic name. The insertion order
// counts: equal keys of a multimap keep it, and get_child_instance_for_current_family reads the
// range backwards, so for `pg` it tries `xi1` and then `pg`, and for `x_inmux` it tries `xi0` and
// then `x_inmux`.
const std::multimap<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL> l_p_mux_child_bcm_name_to_family_name = [] {
    std::multimap<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL> map;
    map.emplace(HS::x_inmux, HS::x_inmux);
    map.emplace(HS::x_inmux, HS::xi0);
    map.emplace(HS::pg, HS::pg);
    map.emplace(HS::pg, HS::xi1);
    return map;
}();

const U2B2_BCM_SYMBOL s_timing_molecule_sym("TIMING_MOLECULE");
// The two block types that power_down_instance parks on COREOUT. Their test comes ahead of the
// general rules there, so that a legal MUX_DIS would not be taken instead.
const U2B2_BCM_SYMBOL s_wrapback_mux1("rt_mux_hio_2to1_frzbuff");
const U2B2_BCM_SYMBOL s_wrapback_mux2("rt_mux_hio_2to1_frzbuff_z");
const U2B2_BCM_SYMBOL s_coreout_setting("COREOUT");
// The value of a clock-input block without `sel`; interned here so that the
// parallel lookups never create a symbol.
const U2B2_BCM_SYMBOL s_clkin_setting("CLKIN");
// The block type whose lower-case input names go through a fixed table in get_bcm_attribute_value,
// because the plain upper-case form of clkin1 to clkin4 lacks the _INV that its values carry.
const U2B2_BCM_SYMBOL s_clkmux51_dec_inv("cc_clkmux51_dec_inv");

KSYM bcm_namespace() { return U2B2_BCM_SYMBOL::get_namespace_symbol(); }

// The BCM symbol of `name` without creating one; null when never interned.
KSYM lookup_bcm(std::string_view name) { return KSYM::get(bcm_namespace(), name); }

// The mapping database holds text in every column; a row is read as text.
using EDGE_ROW = std::tuple<std::string, std::string, std::string, std::string, std::string, KSYM_PATH, U2B2_BCM_SYMBOL,
                            U2B2_BCM_SYMBOL>;
}  // namespace

namespace U2B2_JD_ROUTING_STATICS {
bool use_leim_top_level_clk_port() { return s_use_leim_top_level_clk_port; }
bool pti_use_liberty_for_routing() { return s_pti_use_liberty_for_routing; }
bool use_long_pulse_width_for_pmux() { return s_use_long_pulse_width_for_pmux; }
bool use_medium_pulse_width_for_pmux() { return s_use_medium_pulse_width_for_pmux; }
bool use_short_pulse_width_for_pmux() { return s_use_short_pulse_width_for_pmux; }
bool use_long_pulse_width_for_lab_pmux() { return s_use_long_pulse_width_for_lab_pmux; }
bool use_medium_pulse_width_for_lab_pmux() { return s_use_medium_pulse_width_for_lab_pmux; }
bool use_short_pulse_width_for_lab_pmux() { return s_use_short_pulse_width_for_lab_pmux; }
bool use_no_pulse_for_lab_pmux() { return s_use_no_pulse_for_lab_pmux; }
bool disallow_pw0_for_vid_parts() { return s_disallow_pw0_for_vid_parts; }
const std::map<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL>& rowclk_to_inverted_rowclk_map() {
    return l_rowclk_to_inverted_rowclk_map;
}
const std::multimap<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL>& p_mux_child_bcm_name_to_family_name() {
    return l_p_mux_child_bcm_name_to_family_name;
}
}  // namespace U2B2_JD_ROUTING_STATICS

// Hashes each string of the key and folds it into the running value together with shifted copies
// of that value, so the position of a part matters and an edge and its reverse normally hash
// apart. std::apply covers the whole tuple, so a key that gains a part needs no change here.
std::size_t U2B2_JD_ROUTING::EDGE_KEY_HASH::operator()(const EDGE_KEY& key) const noexcept {
    std::size_t h = 0;
    const auto mix = [&h](const std::string& s) {
        h ^= std::hash<std::string>()(s) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    };
    std::apply([&](const auto&... parts) { (mix(parts), ...); }, key);
    return h;
}

// The symbol members come from the .def list expanded in the initialiser list, and the tables
// built in the body compare against them. Members are initialised in the order of their
// declaration, so `sel` and `a_hipi_init` must be declared ahead of the two members that copy
// them.
U2B2_JD_ROUTING::U2B2_JD_ROUTING(const DYGR_ROUTE_INFO* route_info, const DBCM_DEVICE& dbcm_device)
    : m_dbcm_device(&dbcm_device),
      m_route_info(route_info),
#define U2B2_JD_ROUTING_SYMBOL(TEXT) TEXT(KSYM::use(bcm_namespace(), #TEXT)),
#include "db/u2b2_routing/u2b2_jd_routing_symbols.def"
#undef U2B2_JD_ROUTING_SYMBOL
      m_debug_disable_unused_routing_muxes(cfg_is_on("u2b2_jd_routing_debug_disable_unused_routing_muxes", false)),
      m_debug(cfg_is_on("u2b2_routing_debug", false)),
      m_hipi_pulse_width_debug(cfg_is_on("u2b2_routing_hipi_pulse_width_debug", false)),
      m_sel_attribute(sel),
      m_hipi_init_attribute(a_hipi_init) {
    init_clkdrv_to_mux_map();
    init_edge_to_bcm_map();
    m_power_down_defaults = {powermode_ac_clock,    powermode_ac_data,  rpi_disable_mode,  tdf_mode,
                             multicast_mode,        nfrz_enable,        dft_enable,        dft_mode,
                             emulation_mode,        att_dft_iref10u,    att_dft_sec_en,    att_dft_vcchg,
                             att_dft_vp5v,          att_dft_vref_vcchg, att_burnin,        att_fuse_trim_ovrsht,
                             att_fuse_trim_undrsht, att_fuse_vcchg,     att_ovr_strength,  att_ovrsht_enb,
                             att_pull_down,         att_pull_up,        att_undr_strength, att_undrsht_enb,
                             att_usermode,          att_cram_margin};
    // Sorted and made unique because make_power_down_intent walks this list in step with an
    // intent's attribute table and moves forward in both. In an unsorted list it would step past
    // entries, and their defaults would silently stay unset.
    std::sort(m_power_down_defaults.begin(), m_power_down_defaults.end());
    m_power_down_defaults.erase(std::unique(m_power_down_defaults.begin(), m_power_down_defaults.end()),
                                m_power_down_defaults.end());
    // Comes last, since a plan is made from the symbol members and the sorted default list. Built
    // before the list was ready, the plans would hold no defaults.
    init_power_down_intents();
}

// The per-thread data are held as raw pointers, so the container's own destructor would not free
// them.
U2B2_JD_ROUTING::~U2B2_JD_ROUTING() { clear_translation(); }

// Fills two tables for the tristate clock drivers. The first pairs a driver's converted instance
// name with that of the mux beside it, for indices 0, 3, 6 up to 93 on four sides, which makes 32
// times 4, or 128 pairs. For index 3 on the first side the driver is
// gen_clk_32_bi_r5to1_sp_br3_rb_dot_clk_32r_dolsgn_sb_bi_dolsgn_0. The names must match the tree's
// spelling exactly, because an unknown driver fails a check later.
void U2B2_JD_ROUTING::init_clkdrv_to_mux_map() {
    struct SIDE {
        const char* m_prefix;
        const char* m_driver_suffix;
        const char* m_mux_suffix;
    };
    static constexpr SIDE s_sides[] = {
        {"gen_clk_32_bi_r5to1_sp_br", "_rb_dot_clk_32r_dolsgn_sb_bi_dolsgn_0",
         "_rb_dot_clkmux_5to1r_dolsgn_sbmux_sp_dolsgn_0"},
        {"gen_clk_32_bi_t5to1_sp_br", "_rb_dot_clk_32t_dolsgn_sb_bi_dolsgn_0",
         "_rb_dot_clkmux_5to1t_dolsgn_sbmux_sp_dolsgn_0"},
        {"gen_clk_32_bi_l5to1_sp_br", "_rb_dot_clk_32l_dolsgn_sb_bi_dolsgn_0",
         "_rb_dot_clkmux_5to1l_dolsgn_sbmux_sp_dolsgn_0"},
        {"gen_clk_32_bi_b5to1_sp_br", "_rb_dot_clk_32b_dolsgn_sb_bi_dolsgn_0",
         "_rb_dot_clkmux_5to1b_dolsgn_sbmux_sp_dolsgn_0"},
    };
    for (int i = 0; i != 96; i += 3) {
        const std::string index = std::to_string(i);
        for (const SIDE& side : s_sides) {
            const U2B2_BCM_SYMBOL driver(side.m_prefix + index + side.m_driver_suffix);
            m_clkdrv_to_mux_map[driver] = U2B2_BCM_SYMBOL(side.m_prefix + index + side.m_mux_suffix);
        }
    }
    // The value a driver must take for each setting of its mux. Plain and inverted inputs share
    // one: CLKIN2 and CLKIN2_INV both give EN_DRV_2. handle_tristate_drv_in_switch_box fails on a
    // mux value that has no row here, so a new legal `sel` value of these muxes needs one.
    static constexpr std::pair<const char*, const char*> s_settings[] = {
        {"CLKIN0", "EN_DRV_0"},
        {"CLKIN1", "EN_DRV_1"},
        {"CLKIN2", "EN_DRV_2"},
        {"CLKIN3", "EN_DRV_3"},
        {"CLKIN4", "EN_DRV_4"},
        {"CLKIN4_EN_DRV_5", "EN_DRV_5"},
        {"CLKIN4_EN_DRV_6", "EN_DRV_6"},
        {"CLKIN4_TRI_STATE_DRV", "TRI_STATE_DRV"},
        {"CLKIN1_INV", "EN_DRV_1"},
        {"CLKIN2_INV", "EN_DRV_2"},
        {"CLKIN3_INV", "EN_DRV_3"},
        {"CLKIN4_INV", "EN_DRV_4"},
        {"CLKIN4_INV_TRI_STATE_DRV", "TRI_STATE_DRV"},
    };
    for (const auto& [mux, driver] : s_settings)
        m_mux_to_clkdrv_setting_map[U2B2_BCM_SYMBOL(mux)] = U2B2_BCM_SYMBOL(driver);
}

// Loads the device's edge table into a hash map from block type, source block and port,
// destination block and port to a path, a name and a value. The map is a fallback: it is asked
// when the setting read from the emulator fits no value of the block's `sel`. A missing database
// is therefore not an error.
void U2B2_JD_ROUTING::init_edge_to_bcm_map() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    U2B2_ROUTING_CHECK(device != nullptr, "device != nullptr");
    FIO_PATH path;
    DEV_PATH::build_device_level_file_path(device->get_basic_info()->get_family_enum(),
                                           device->get_basic_info()->get_device_enum(), "u2b2_generic_routing_sql.db",
                                           path, false);
    const std::string fullpath = path.fullpath();
    if (!FIO_FILE_SYSTEM::exists(fullpath)) {
        // Construction goes on with an empty map; the line says why no mux
        // of the mapping database will be set.
        msg_vdebug_impl(MSG_D_LEVEL_2, "No routing mapping database at %s\n", fullpath.c_str());
        return;
    }
    U2B2_GENERIC::SQL_DATABASE db(fullpath, true, 100000);
    std::vector<EDGE_ROW> rows;
    {
        auto query = db.create_singular_table_query<EDGE_ROW, std::tuple<>>(
            "path_bcm_table",
            {"blk_type", "src_blk", "src_port", "dst_blk", "dst_port", "bcm_path", "bcm_name", "bcm_value"}, {},
            U2B2_GENERIC::UTILS::CONVERT_TO_STRING(), U2B2_GENERIC::UTILS::CONVERT_FROM_STRING());
        rows = db.execute_query(query, std::tuple<>());
    }
    // Filled aside and swapped in at the end, so that an exception on the way leaves the member as
    // it was.
    EDGE_TO_BCM_MAP map;
    map.reserve(rows.size());
    for (EDGE_ROW& row : rows) {
        auto& [blk, src_blk, src_port, dst_blk, dst_port, bcm_path, bcm_name, bcm_value] = row;
        // Indexing overwrites, so of two rows with the same five key texts the later one counts.
        // The strings are moved out of the row, which is not read again.
        map[EDGE_KEY(std::move(blk), std::move(src_blk), std::move(src_port), std::move(dst_blk),
                     std::move(dst_port))] = EDGE_VALUE(std::move(bcm_path), bcm_name, bcm_value);
    }
    m_edge_to_bcm_map.swap(map);
}

// Obtains the emulator for the device that is current now; a change of the current device needs
// another call. The old cursors are dropped first because they were made on the emulator being
// replaced.
void U2B2_JD_ROUTING::load_translation() {
    GEN_PROFILE_BIN_SCOPE bin("U2B2_ROUTING", "U2B2_ROUTING load translation");
    clear_translation();
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    U2B2_ROUTING_CHECK(device != nullptr, "device != nullptr");
    m_emulator = DYGR_KDL::EMULATOR::obtain(device, false);
}

// Deletes the cursors before letting go of the emulator they refer to, so they do not outlive it.
// No translation may be running: the loop walks the thread-local container, which must not gain
// elements from other threads meanwhile, and their cursors would vanish under them.
void U2B2_JD_ROUTING::clear_translation() {
    for (U2B2_ROUTING_THREAD_LOCAL_DATA*& data : m_thread_local_data) {
        delete data;
        data = nullptr;
    }
    m_thread_local_data.clear();
    m_emulator.reset();
}

// Gives the calling thread its own cursors, made on first use and owned by the translator until
// clear_translation. Every caller on one thread gets the same edge cursor and configuration
// buffer, so a helper that asks for them again overwrites what its caller had read. The reference
// to the thread's slot lets the new pointer be stored without a second lookup.
U2B2_ROUTING_THREAD_LOCAL_DATA* U2B2_JD_ROUTING::create_routing_thread_local_data() const {
    U2B2_ROUTING_THREAD_LOCAL_DATA*& data = m_thread_local_data.local();
    if (data == nullptr) {
        // Cursors on no emulator would fail on their first use, far from the cause.
        U2B2_ROUTING_CHECK(m_emulator != nullptr, "m_emulator != nullptr");
        data = new U2B2_ROUTING_THREAD_LOCAL_DATA(m_emulator.get());
    }
    return data;
}

// --- Name conversion and instance lookup ---------------------------------

void u2b2_jd_routing_string_replace_all(std::string* text, char c, const char* replacement) {
    // Copies the stretches between hits, appends the replacement for each hit and swaps the result
    // in; a text without the character returns before any copying. With '.' and "_dot_", a.b
    // becomes a_dot_b. The search goes on in the old text, so a replacement that held the
    // character itself would not be replaced again.
    U2B2_ROUTING_CHECK(text != nullptr && replacement != nullptr, "dst_str != nullptr && str != nullptr");
    std::string::size_type pos = text->find(c);
    if (pos == std::string::npos) return;
    std::string result;
    result.reserve(256);
    std::string::size_type start = 0;
    while (pos != std::string::npos) {
        result.append(*text, start, pos - start);
        result.append(replacement);
        start = pos + 1;
        pos = text->find(c, start);
    }
    result.append(*text, start, std::string::npos);
    text->swap(result);
}

// Rewrites an RTL name into the spelling used by the configuration tree: u[3].x$y becomes
// u_br3_rb_dot_x_dolsgn_y. converted_name does the same in one pass, so a change of the rules has
// to be made in both.
void U2B2_JD_ROUTING::replace_special_characters_in_name(std::string* name) const {
    U2B2_ROUTING_CHECK(name != nullptr, "name != nullptr");
    u2b2_jd_routing_string_replace_all(name, '.', "_dot_");
    u2b2_jd_routing_string_replace_all(name, '[', "_br");
    u2b2_jd_routing_string_replace_all(name, ']', "_rb");
    u2b2_jd_routing_string_replace_all(name, '$', "_dolsgn_");
}

// Tries the name as given first and its converted form second, and gives -1 when neither names a
// child of `parent`. A miss of the first form rewrites the caller's text in place;
// walk_valid_attribute relies on this, because it appends the spelling that matched to its result.
std::int32_t U2B2_JD_ROUTING::get_and_convert_name_to_dbcm_tree_child(std::string* name, const DBCM_TREE& tree,
                                                                      std::int32_t parent) const {
    U2B2_ROUTING_CHECK(name != nullptr, "name != nullptr");
    KSYM s = lookup_bcm(*name);
    if (!s.is_null()) {
        const std::int32_t child = tree.get_child(parent, s);
        if (child != -1) return child;
    }
    replace_special_characters_in_name(name);
    s = lookup_bcm(*name);
    if (s.is_null()) return -1;
    return tree.get_child(parent, s);
}

namespace {
// The configuration-tree form of an RTL name in one pass: the same text as
// replace_special_characters_in_name (no replacement holds one of the four
// characters, so the order of the passes does not matter).
std::string converted_name(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 16);
    for (const char c : name) {
        switch (c) {
            case '.':
                out += "_dot_";
                break;
            case '[':
                out += "_br";
                break;
            case ']':
                out += "_rb";
                break;
            case '$':
                out += "_dolsgn_";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The child of `parent` named `name`, unconverted first; a name without
// special characters is its own converted form and is looked up once.
DBCM_INSTANCE child_by_rtl_name(const DBCM_INSTANCE& parent, std::string_view name) {
    const KSYM s = lookup_bcm(name);
    if (!s.is_null()) {
        DBCM_INSTANCE child = parent.get_child_instance(s);
        // A known symbol is not enough, since the name may have been interned for another part of
        // the tree. An invalid child therefore falls through to the converted form instead of
        // ending the search.
        if (child.is_valid()) return child;
    }
    if (name.find_first_of(".[]$") == std::string_view::npos) return DBCM_INSTANCE();
    const KSYM c = lookup_bcm(converted_name(name));
    if (!c.is_null()) return parent.get_child_instance(c);
    return DBCM_INSTANCE();
}
}  // namespace

DBCM_INSTANCE U2B2_JD_ROUTING::find_dbcm_child_instance(const DBCM_INSTANCE& parent, const std::string& name) const {
    return child_by_rtl_name(parent, name);
}

namespace {
// child_by_rtl_name over node ids of a valid node `parent`: the child's id
// when it is a valid instance, else -1 (no handle is made on the way).
std::int32_t child_id_by_rtl_name(const DBCM_DEVICE& device, std::int32_t parent, std::string_view name) {
    // Kept in step with child_by_rtl_name: raw name first, converted name second, and a node
    // without an intent treated as absent in both tries. The path walk mixes results of this
    // function with instances made elsewhere, so a difference between the two would show as a
    // different target.
    const DBCM_TREE& tree = *device.get_tree();
    // A node with an intent is what a valid instance handle stands for.
    const auto valid_child = [&](KSYM s) {
        const std::int32_t child = tree.get_child(parent, s);
        const DBCM_INTENT_INSTANCE* instance = device.get_intent_instance(child);
        return instance != nullptr && instance->get_intent() != nullptr ? child : std::int32_t{-1};
    };
    const KSYM s = lookup_bcm(name);
    if (!s.is_null()) {
        const std::int32_t child = valid_child(s);
        if (child != -1) return child;
    }
    if (name.find_first_of(".[]$") == std::string_view::npos) return -1;
    const KSYM c = lookup_bcm(converted_name(name));
    return c.is_null() ? -1 : valid_child(c);
}
}  // namespace

// `child` is what the caller found for the unconverted name, or -1. A child without an intent
// counts as not found as well, and the converted name is then tried below `top`. The read-ahead of
// set_hipi uses it after making the symbol and child lookups for a whole block of atoms at once.
DBCM_INSTANCE U2B2_JD_ROUTING::single_name_instance(DBCM_CHIP& chip, std::int32_t top, std::string_view name,
                                                    std::int32_t child) const {
    // find_dbcm_descendant_instance(chip.get_instance(top), name) without
    // debug lines, for a name without '/', its unconverted child given.
    const DBCM_INSTANCE start = chip.get_instance(top);
    if (!start.is_valid()) return DBCM_INSTANCE();
    const DBCM_INTENT_INSTANCE* intent = child == -1 ? nullptr : m_dbcm_device->get_intent_instance(child);
    if (intent == nullptr || intent->get_intent() == nullptr) {
        if (name.find_first_of(".[]$") == std::string_view::npos) return DBCM_INSTANCE();
        const KSYM converted = lookup_bcm(converted_name(name));
        if (converted.is_null()) return DBCM_INSTANCE();
        child = m_dbcm_device->get_tree()->get_child(top, converted);
        intent = m_dbcm_device->get_intent_instance(child);
        if (intent == nullptr || intent->get_intent() == nullptr) return DBCM_INSTANCE();
    }
    return chip.get_instance(intent);
}

// Walks a path divided by '/' from `start`. Empty segments are skipped, so /a//b and a/b lead to
// the same node and an empty path gives `start` itself. Each segment is tried unconverted and then
// converted, and the first miss ends the walk.
DBCM_INSTANCE U2B2_JD_ROUTING::find_dbcm_descendant_instance(const DBCM_INSTANCE& start,
                                                             const std::string& path) const {
    // The walk goes over node ids from a valid start; the handle is made at
    // the end. From an invalid start every step misses.
    const bool by_id = start.is_valid();
    DBCM_INSTANCE current = start;
    std::int32_t id = start.get_id();
    std::string::size_type begin = 0;
    while (begin <= path.size()) {
        std::string::size_type end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        if (end > begin) {
            const std::string_view segment = std::string_view(path).substr(begin, end - begin);
            const std::int32_t child_id =
                by_id ? child_id_by_rtl_name(*start.get_chip()->get_device(), id, segment) : std::int32_t{-1};
            if (child_id == -1) {
                if (m_debug) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING: Cannot find child %s in %s\n",
                                    std::string(segment).c_str(), m_dbcm_device->get_path_str(id, '/').c_str());
                }
                // A miss is the invalid instance, as in the list form: callers
                // that test validity must not write onto an ancestor.
                return DBCM_INSTANCE();
            }
            id = child_id;
        }
        begin = end + 1;
    }
    // An unmoved walk hands back the start handle as it came, so an invalid start with an empty
    // path is not asked for its chip.
    return id == start.get_id() ? current : start.get_chip()->get_instance(id);
}

// The form for names that are already split. An empty name is looked up here like any other and
// normally misses, whereas the path form skips it.
DBCM_INSTANCE U2B2_JD_ROUTING::find_dbcm_descendant_instance(const DBCM_INSTANCE& start,
                                                             const std::vector<std::string>& names) const {
    DBCM_INSTANCE current = start;
    for (const std::string& name : names) {
        DBCM_INSTANCE child = find_dbcm_child_instance(current, name);
        if (!child.is_valid()) {
            if (m_debug) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING: Cannot find child %s in %s\n", name.c_str(),
                                m_dbcm_device->get_path_str(current.get_id(), '/').c_str());
                const DBCM_TREE& tree = *m_dbcm_device->get_tree();
                for (const std::int32_t c : tree.get_child_ids(current.get_id()))
                    msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING:   Child %s\n", tree.get_symbol(c).get_symbol().cname());
            }
            return child;
        }
        current = child;
    }
    return current;
}

void U2B2_JD_ROUTING::get_valid_attribute(const std::string& attribute, std::string& result) const {
    walk_valid_attribute(attribute, &result);
}

// Follows a path that must begin with '/' from the tree's root and returns the last node reached:
// for an illegal path that is the deepest ancestor found, not -1. `result` collects the spellings
// that matched, so /a[0]/b gives /a_br0_rb/b when the tree has the converted name. On a miss it
// holds the resolved part only. An empty segment between two slashes is looked up as a name,
// unlike in find_dbcm_descendant_instance.
std::int32_t U2B2_JD_ROUTING::walk_valid_attribute(const std::string& attribute, std::string* result) const {
    U2B2_ROUTING_CHECK(!(attribute.empty()) && attribute[0] == '/', "!(attribute.empty()) && attribute[0] == '/'");
    if (result != nullptr) {
        *result = "/";
        result->reserve(256);
    }
    const DBCM_TREE& tree = *m_dbcm_device->get_tree();
    std::int32_t parent = 0;
    std::string::size_type begin = 1;
    bool ok = true;
    for (;;) {
        const std::string::size_type slash = attribute.find('/', begin);
        std::string segment = attribute.substr(begin, slash == std::string::npos ? std::string::npos : slash - begin);
        if (slash == std::string::npos) {
            // The last segment: empty when the attribute ends with '/'.
            if (!segment.empty()) {
                // The call may rewrite `segment`, and the text appended below is what it left
                // there. Appending a copy taken before the call would give a path that the tree
                // does not know.
                const std::int32_t child = get_and_convert_name_to_dbcm_tree_child(&segment, tree, parent);
                if (child != -1) {
                    if (result != nullptr) *result += segment;
                    parent = child;
                } else {
                    ok = false;
                }
            }
            break;
        }
        const std::int32_t child = get_and_convert_name_to_dbcm_tree_child(&segment, tree, parent);
        if (child == -1) {
            ok = false;
            break;
        }
        if (result != nullptr) {
            *result += segment;
            *result += '/';
        }
        parent = child;
        begin = slash + 1;
    }
    if (!ok && m_debug) {
        std::cout << "WARNING: RTL Path " << attribute << " is not legal in DBCM" << std::endl;
    }
    return parent;
}

// Finds the `sel` value that a routing setting stands for. It tries the text as it is, then the
// table of one clock-mux type, then the upper-case form with '[' dropped and ']' turned into '_',
// and last the first legal value containing that form: in[3]x is tried as IN3_X. Null means that
// nothing fits and that no record should be made.
U2B2_BCM_SYMBOL U2B2_JD_ROUTING::get_bcm_attribute_value(const std::string& setting,
                                                         const DBCM_INSTANCE& instance) const {
    const DBCM_INTENT* intent = instance.get_intent();
    const DBCM_ATTRIBUTE_DEFINITION* sel_attr = intent != nullptr ? intent->get_attribute_definition(sel) : nullptr;
    if (sel_attr == nullptr) {
        // A block without `sel` has nothing to choose from. For this one type the lookup still
        // answers CLKIN, which get_final_bcm_attributes_for_mux then puts on `clk_en`.
        if (intent != nullptr && intent->get_type() == d04gna00nd0b0) return s_clkin_setting;
        return U2B2_BCM_SYMBOL();
    }
    const auto accepted = [sel_attr](const std::string& text) {
        // A text that was never interned cannot be a legal value, so it is refused without making
        // a symbol. This keeps the lookup free of writes to the symbol table while many workers
        // run it.
        const KSYM s = lookup_bcm(text);
        return !s.is_null() && sel_attr->accepts(s) ? s : KSYM();
    };
    if (const KSYM s = accepted(setting); !s.is_null()) return U2B2_BCM_SYMBOL(s);
    // This type accepts nothing but the five inputs of the table: clkin0 gives CLKIN0 and clkin2
    // gives CLKIN2_INV. A result the block does not accept is an internal error here instead of a
    // null value, so the looser matching further down is not reached.
    if (intent->get_type() == s_clkmux51_dec_inv) {
        static const std::pair<const char*, const char*> s_clkmux[] = {
            {"clkin0", "CLKIN0"},     {"clkin1", "CLKIN1_INV"}, {"clkin2", "CLKIN2_INV"},
            {"clkin3", "CLKIN3_INV"}, {"clkin4", "CLKIN4_INV"},
        };
        std::string mapped;
        for (const auto& [from, to] : s_clkmux) {
            if (setting == from) mapped = to;
        }
        const KSYM s = accepted(mapped);
        if (s.is_null()) {
            U2B2_ROUTING_FAIL(ZOLTRA::fmt_sprintf("Invalid BCM setting %s for cc_clkmux51_dec_inv", mapped.c_str()));
        }
        return U2B2_BCM_SYMBOL(s);
    }
    std::string upper;
    upper.reserve(setting.size());
    for (const char c : setting) {
        if (c == '[') continue;
        upper += c == ']' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (const KSYM s = accepted(upper); !s.is_null()) return U2B2_BCM_SYMBOL(s);
    // The last resort is a substring match, and the order of the legal values decides. With IN1
    // both IN1_A and IN10 would match, and whichever is listed first is taken.
    for (const U2B2_BCM_SYMBOL value : sel_attr->m_legal_values) {
        if (std::string_view(value.get_symbol().cname()).find(upper) != std::string_view::npos) return value;
    }
    if (m_debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "WARNING: Attribute value %s (original: %s) is not valid setting for block %s with intent %s\n",
                        upper.c_str(), setting.c_str(),
                        m_dbcm_device->get_tree()->get_symbol(instance.get_id()).get_symbol().cname(),
                        intent->get_type().get_symbol().cname());
    }
    return U2B2_BCM_SYMBOL();
}

// --- Attribute records ----------------------------------------------------

std::string U2B2_JD_ROUTING::get_instance_path(const DBCM_INSTANCE& instance) const {
    // Climbs from the instance and joins the collected names backwards. The root is left out, so
    // the path has no leading '/' and the root itself gives an empty text; get_path_str, by
    // contrast, gives a text whose first character callers cut off.
    const DBCM_TREE& tree = *m_dbcm_device->get_tree();
    std::vector<std::int32_t> chain;
    for (std::int32_t node = instance.get_id(); node != -1 && tree.get_parent(node) != -1;
         node = tree.get_parent(node)) {
        chain.push_back(node);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += tree.get_symbol(*it).get_symbol().cname();
    }
    return path;
}

// Looks for the top block directly below node 0 and for the rest of the path below that block. A
// null block name, an unknown block and a missing segment all come out as the invalid instance, so
// callers have a single test to make.
DBCM_INSTANCE U2B2_JD_ROUTING::resolve_instance_path(const DYGR_KDL::CONFIG_DATA& config, DBCM_CHIP& chip) const {
    if (config.m_top_block.is_null()) return DBCM_INSTANCE();
    const std::int32_t top = m_dbcm_device->get_tree()->get_child(0, config.m_top_block);
    if (top == -1) return DBCM_INSTANCE();
    return find_dbcm_descendant_instance(chip.get_instance(top), config.m_rtl_path);
}

// Makes the records that select `setting` on one mux, without touching the chip. False means that
// no value fitted and nothing was appended; at the end of the mux lookup this opens the way to the
// mapping database.
bool U2B2_JD_ROUTING::get_final_bcm_attributes_for_mux(DBCM_CHIP& /*chip*/, const DBCM_INSTANCE& instance,
                                                       const std::string& setting,
                                                       std::vector<BCM_ATTRIBUTE>& attributes) const {
    const U2B2_BCM_SYMBOL value = get_bcm_attribute_value(setting, instance);
    const DBCM_INTENT* intent = instance.get_intent();
    if (value.is_null()) {
        if (m_debug && intent != nullptr && intent->get_attribute_definition(sel) == nullptr) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Warning: Block instance %s of intent %s does not have bcm attribute sel - value to set "
                            "is %s\n",
                            get_instance_path(instance).c_str(), intent->get_type().get_symbol().cname(),
                            setting.c_str());
        }
        return false;
    }
    const KSYM type = intent->get_type();
    const auto record = [&instance](KSYM attribute, KSYM v) {
        BCM_ATTRIBUTE a;
        a.m_instance = instance;
        a.m_attribute = attribute;
        a.m_value = v;
        return a;
    };
    if (type == d04gna00nd0b0) {
        // For this type the value switches the clock enable, and no `sel` record is made beside
        // it.
        attributes.push_back(record(clk_en, value));
        return true;
    }
    attributes.push_back(record(sel, value));
    // On these wire types choosing the input is not the whole setting: the flop mode of the same
    // block is put to FAST_WIRE with it, so such an edge gives two records. Leaving the second out
    // would let the mode be decided by whatever fills the block later.
    for (const KSYM wire :
         {ce_rt_edim, ce_rt_edim_short, ce_rt_edim_long, ce_rt_xedim, ce_rt_leim_inv, ce_rt_xleim_inv}) {
        if (type == wire) {
            attributes.push_back(record(flop_mode, HS::FAST_WIRE));
            break;
        }
    }
    return true;
}

// Writes the records in their order, a null value meaning that the attribute is unset. It takes no
// lock itself: traverse_helper holds m_mutex around it, because other workers may be writing and
// the molecule walk below leaves the record's own instance.
void U2B2_JD_ROUTING::write_bcm_attributes(std::vector<BCM_ATTRIBUTE>& attributes) const {
    for (BCM_ATTRIBUTE& a : attributes) {
        if (m_debug) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "set final bcm attribute path = %s/%s value = %s\n",
                            get_instance_path(a.m_instance).c_str(), a.m_attribute.get_symbol().cname(),
                            a.m_value.is_null() ? "" : a.m_value.get_symbol().cname());
        }
        if (a.m_value.is_null()) {
            a.m_instance.unset_symbol(a.m_attribute);
        } else {
            a.m_instance.set_symbol(a.m_attribute, a.m_value);
        }
        if (s_pti_use_liberty_for_routing) {
            // The search starts at the instance itself and stops at the nearest timing molecule.
            // It follows the record's own write, so the walk finds that attribute taken and leaves
            // it; the other way round the walk would already have treated the mux as unused.
            for (DBCM_INSTANCE molecule = a.m_instance; molecule.is_valid();
                 molecule = molecule.get_parent_instance()) {
                if (molecule.get_intent()->get_classification() == s_timing_molecule_sym) {
                    traverse_bcm_tree_and_disable_unused_routing_muxes(molecule);
                    break;
                }
            }
        }
    }
}

// --- Parallel loops ---------------------------------------------------------

namespace {

// Names in the traversal's debug lines are taken from the current device, not from the
// translator's m_route_info.
const DYGR_ROUTE_INFO* current_die_route_info() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    U2B2_ROUTING_CHECK(device != nullptr, "device != nullptr");
    return dygr_get_route_info(device);
}

// Visits the subtree of `root` in pre-order with the forest's own
// first-child, next-sibling and parent steps (no recursion).
template <typename FIRST_CHILD, typename NEXT_SIBLING, typename PARENT, typename VISIT>
void walk_pre_order(int root, const FIRST_CHILD& first_child, const NEXT_SIBLING& next_sibling, const PARENT& parent,
                    const VISIT& visit) {
    // After a leaf the walk climbs until a node on the way has a next sibling. The root's own
    // siblings are not visited. For a root with children b and c and a leaf d below b, the order
    // is root, b, d, c.
    int node = root;
    while (node != -1) {
        visit(node);
        const int child = first_child(node);
        if (child != -1) {
            node = child;
            continue;
        }
        int next = -1;
        while (node != root) {
            next = next_sibling(node);
            if (next != -1) break;
            node = parent(node);
        }
        // Back at the root without a sibling found means that the subtree is finished; a root
        // without children gets here at once.
        node = node == root ? -1 : next;
    }
}

}  // namespace

// --- Routed-graph traversal -------------------------------------------------

void U2B2_JD_ROUTING::traverse(DBCM_CHIP& chip, const CDB_RE_ROUTING& routing,
                               const CDB_RE_ROUTING_INCREMENTAL_DB* difference) {
    // Collects the edges to translate from one of two sources. With a difference, the changed
    // subtrees alone are walked; without one, the whole forest is read. An edge is kept when both
    // ends are routing elements and its top-level graph is the CRF one, and it is stored as
    // (parent gid, node gid). The collecting writes nothing: the chip is changed in the two
    // traverse_helper calls at the end.
    GEN_PROFILE_BIN_SCOPE bin("U2B2_ROUTING::traverse", "U2B2_ROUTING");
    const bool crf_debug = m_debug && msg_vdebug_is_enabled(MSG_D_LEVEL_2);
    const auto is_crf = [this](std::uint32_t src, std::uint32_t dst) {
        return m_route_info->get_top_level_graph_from_edge(src, dst, 0) == DYGR_GRAPH_TYPE_CRF;
    };
    std::vector<GID_PAIR> added;
    std::vector<GID_PAIR> removed;
    if (difference != nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Running U2B2 Routing in incremental mode\n");
        const std::vector<int>& added_roots = difference->get_added_subtree_roots();
        const std::vector<int>& removed_roots = difference->get_removed_subtree_roots();
        const auto& kept = difference->get_kept_edge_sinks();
        const CDB_RE_ROUTING& store = *difference->get_routing();
        const CDB_RE_ROUTING_HIPI_SKIP skip;
        for (const int root : added_roots) {
            walk_pre_order(
                root, [&](int id) { return store.get_first_child(id, skip); },
                [&](int id) { return store.get_next_sibling(id, skip); },
                [&](int id) { return store.get_parent(id, skip); },
                [&](int d) {
                    const CDB_RE_ROUTING_PAYLOAD payload = store.get_payload(d);
                    // Sinks in the kept set are left out of the added and of the removed list
                    // alike, so their muxes are neither unset nor written again.
                    if (!payload.is_routing_element() || kept.contains(payload.get_gid())) return;
                    const int parent = store.get_parent(d, skip);
                    if (parent == -1) return;
                    const CDB_RE_ROUTING_PAYLOAD source = store.get_payload(parent);
                    if (!source.is_routing_element() || !is_crf(source.get_gid(), payload.get_gid())) return;
                    added.emplace_back(source.get_gid(), payload.get_gid());
                    if (crf_debug) {
                        msg_vdebug_impl(MSG_D_LEVEL_2, "Inserted CRF edge: src GID: %u, dst GID: %u\n",
                                        source.get_gid(), payload.get_gid());
                    }
                });
        }
        // The removed nodes are read from the routing as it was before the change, with its own
        // parent and sibling links; the current routing need not hold them any more.
        const CDB_RE_SPARSE_ROUTING& snapshot = difference->get_pre_diff_routing();
        for (const int root : removed_roots) {
            walk_pre_order(
                root, [&](int id) { return snapshot.get_first_child(id); },
                [&](int id) { return snapshot.get_next_sibling(id); }, [&](int id) { return snapshot.get_parent(id); },
                [&](int d) {
                    const CDB_RE_ROUTING_PAYLOAD payload = snapshot.get_payload(d);
                    if (!payload.is_routing_element() || kept.contains(payload.get_gid())) return;
                    const int parent = snapshot.get_parent(d);
                    if (parent == -1) return;
                    const CDB_RE_ROUTING_PAYLOAD source = snapshot.get_payload(parent);
                    if (!source.is_routing_element() || !is_crf(source.get_gid(), payload.get_gid())) return;
                    removed.emplace_back(source.get_gid(), payload.get_gid());
                    if (crf_debug) {
                        msg_vdebug_impl(MSG_D_LEVEL_2, "Removed CRF edge: src GID: %u, dst GID: %u\n", source.get_gid(),
                                        payload.get_gid());
                    }
                });
        }
        msg_vdebug_impl(MSG_D_LEVEL_2, "Number of src/dst pairs added %llu\n",
                        static_cast<unsigned long long>(added.size()));
        msg_vdebug_impl(MSG_D_LEVEL_2, "Number of src/dst pairs removed %llu\n",
                        static_cast<unsigned long long>(removed.size()));
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Running U2B2 Routing in full mode\n");
        const CDB_RE_ROUTING::forest_type& forest = routing.get_forest();
        const CDB_RE_ROUTING_HIPI_SKIP skip;
        // The node ids in ascending order, in blocks gathered in parallel and
        // joined in block order, so the list is the one a sequential walk makes.
        constexpr int BLOCK = 16384;
        const int num_ids = forest.num_node_ids();
        // Rounded up, so that 16385 node ids give two blocks, the second with one id. With no ids
        // there are no blocks, and the loop and the list stay empty.
        std::vector<std::vector<GID_PAIR>> blocks(static_cast<std::size_t>((num_ids + BLOCK - 1) / BLOCK));
        tbb::task_group_context context;
        LOOP_ERROR error(context);
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, blocks.size(), 1),
            [&](const tbb::blocked_range<std::size_t>& range) {
                error.run([&] {
                    for (std::size_t b = range.begin(); b != range.end(); ++b) {
                        const int first = static_cast<int>(b) * BLOCK;
                        const int last = std::min(num_ids, first + BLOCK);
                        for (int dest_re_id = first; dest_re_id < last; ++dest_re_id) {
                            // Free ids are holes in the numbering and are passed over before the
                            // validity check, which is meant for live nodes. Register nodes are no
                            // mux destinations and are passed over with them.
                            if (forest.is_free(dest_re_id) || routing.is_hipi_node(dest_re_id)) continue;
                            U2B2_ROUTING_CHECK(routing.is_valid_node_id(dest_re_id),
                                               "cdb_re_routing.is_valid_node_id(dest_re_id)");
                            const CDB_RE_ROUTING_PAYLOAD payload = routing.get_payload(dest_re_id);
                            if (!payload.is_routing_element()) continue;
                            const int parent = routing.get_parent(dest_re_id, skip);
                            if (parent == -1) continue;
                            const CDB_RE_ROUTING_PAYLOAD source = routing.get_payload(parent);
                            if (source.is_routing_element() && is_crf(source.get_gid(), payload.get_gid())) {
                                // Each block has its own vector and is handled by a single task,
                                // so the pushes need no lock.
                                blocks[b].emplace_back(source.get_gid(), payload.get_gid());
                            }
                        }
                    }
                });
            },
            tbb::auto_partitioner(), context);
        // Failures inside the workers are held by `error` and raised again here, on the calling
        // thread, after the loop has ended. Without this call the list would be used although it
        // may be incomplete.
        error.rethrow();
        std::size_t total = 0;
        for (const std::vector<GID_PAIR>& block : blocks) total += block.size();
        added.reserve(total);
        for (const std::vector<GID_PAIR>& block : blocks) added.insert(added.end(), block.begin(), block.end());
        msg_vdebug_impl(MSG_D_LEVEL_2, "Number of src/dst pairs being translated is %llu\n",
                        static_cast<unsigned long long>(added.size()));
    }
    // Removal goes first. A destination that lost one source and gained another is in both lists,
    // and unsetting its mux after the new setting had been written would wipe that setting out.
    if (!removed.empty()) traverse_helper(removed, chip, false);
    if (!added.empty()) traverse_helper(added, chip, true);
}

// --- The traversal's memo ---------------------------------------------------

// What one thread learnt in one traverse_helper call. Both tables depend only
// on texts and intents: a segment's symbols decide the child of a node of an
// unchanging tree (a name that is no symbol yet names no node), and the
// records of a setting depend on the instance only through its intent.
struct U2B2_JD_ROUTING::TRAVERSE_CACHE {
    // One path segment: its symbol and, when it has special characters,
    // that of its converted form (null when either is no symbol).
    struct SEGMENT {
        KSYM m_raw;
        KSYM m_converted;
    };
    struct FINAL {
        bool m_ok = false;
        std::vector<std::pair<KSYM, KSYM>> m_records;  // (attribute, value)
    };
    // Keyed by the path text and not by the start node: the symbols of a path are the same below
    // each block, so one entry serves the many blocks of the same make.
    std::unordered_map<std::string, std::vector<SEGMENT>> m_paths;
    // Keyed by intent and then by setting text. Failed lookups are kept too, through m_ok, so a
    // setting that fits no value is not searched again for each instance of that type.
    std::unordered_map<const DBCM_INTENT*, std::unordered_map<std::string, FINAL>> m_finals;
};

// The memo's form of find_dbcm_descendant_instance. The first call for a path splits it and looks
// its symbols up; later calls only step through the tree. A miss gives -1. An empty path gives
// `start` without testing it, so callers test the instance they make from the result.
std::int32_t U2B2_JD_ROUTING::cached_descendant(TRAVERSE_CACHE& cache, const DBCM_CHIP& chip, std::int32_t start,
                                                const std::string& path) const {
    auto it = cache.m_paths.find(path);
    if (it == cache.m_paths.end()) {
        std::vector<TRAVERSE_CACHE::SEGMENT> segments;
        std::string::size_type begin = 0;
        while (begin <= path.size()) {
            std::string::size_type end = path.find('/', begin);
            if (end == std::string::npos) end = path.size();
            if (end > begin) {
                const std::string_view segment = std::string_view(path).substr(begin, end - begin);
                TRAVERSE_CACHE::SEGMENT s;
                s.m_raw = lookup_bcm(segment);
                if (segment.find_first_of(".[]$") != std::string_view::npos)
                    s.m_converted = lookup_bcm(converted_name(segment));
                // Pushed even when both symbols are null. Such a segment must make the walk fail;
                // dropped from the list, it would let the path end on an ancestor.
                segments.push_back(s);
            }
            begin = end + 1;
        }
        it = cache.m_paths.emplace(path, std::move(segments)).first;
    }
    const DBCM_DEVICE& device = *chip.get_device();
    const DBCM_TREE& tree = *device.get_tree();
    // A node with an intent is what a valid instance handle stands for.
    const auto valid = [&device](std::int32_t id) {
        const DBCM_INTENT_INSTANCE* instance = device.get_intent_instance(id);
        return instance != nullptr && instance->get_intent() != nullptr;
    };
    std::int32_t current = start;
    for (const TRAVERSE_CACHE::SEGMENT& segment : it->second) {
        if (!valid(current)) return -1;
        std::int32_t child = -1;
        if (!segment.m_raw.is_null()) {
            const std::int32_t c = tree.get_child(current, segment.m_raw);
            if (valid(c)) child = c;
        }
        // The converted form is tried when the raw name is unknown, when it names no child here
        // and when its child has no intent, which is the same order as in child_id_by_rtl_name.
        if (child == -1 && !segment.m_converted.is_null()) {
            const std::int32_t c = tree.get_child(current, segment.m_converted);
            if (valid(c)) child = c;
        }
        if (child == -1) return -1;
        current = child;
    }
    return current;
}

// The first use of a setting on a block type goes through get_final_bcm_attributes_for_mux, whose
// (attribute, value) pairs are kept; later instances get the pairs copied under their own handle.
// The instance must be valid, as its intent is the key. Source and destination gids are not filled
// in here; traverse_helper adds them.
bool U2B2_JD_ROUTING::cached_final_records(TRAVERSE_CACHE& cache, const DBCM_INSTANCE& instance,
                                           const std::string& setting, std::vector<BCM_ATTRIBUTE>& attributes) const {
    auto& by_setting = cache.m_finals[instance.get_intent()];
    auto it = by_setting.find(setting);
    if (it == by_setting.end()) {
        std::vector<BCM_ATTRIBUTE> records;
        TRAVERSE_CACHE::FINAL entry;
        entry.m_ok = get_final_bcm_attributes_for_mux(*instance.get_chip(), instance, setting, records);
        for (const BCM_ATTRIBUTE& r : records) entry.m_records.emplace_back(r.m_attribute, r.m_value);
        it = by_setting.emplace(setting, std::move(entry)).first;
    }
    for (const auto& [attribute, value] : it->second.m_records) {
        BCM_ATTRIBUTE a;
        a.m_instance = instance;
        a.m_attribute = attribute;
        a.m_value = value;
        attributes.push_back(std::move(a));
    }
    return it->second.m_ok;
}

// The memo's form of get_bcm_attributes_for_mux, used when debug lines are off. Both must give the
// same records for an edge, or a debug run would write a different chip. An edge without
// configuration, or one whose block or path leads to no instance, adds nothing.
void U2B2_JD_ROUTING::gather_mux_records(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, DYGR_KDL::CONFIG_DATA& config,
                                         TRAVERSE_CACHE& cache, std::vector<BCM_ATTRIBUTE>& attributes) const {
    edge.get_mux_config(config);
    if (config.m_rtl_path.empty() && config.m_setting.empty()) return;
    if (config.m_top_block.is_null()) return;
    const std::int32_t top = m_dbcm_device->get_tree()->get_child(0, config.m_top_block);
    if (top == -1) return;
    const std::int32_t id = cached_descendant(cache, chip, top, config.m_rtl_path);
    if (id == -1) return;
    const DBCM_INSTANCE instance = chip.get_instance(id);
    if (!instance.is_valid()) return;
    const DBCM_ATTRIBUTE_DEFINITION* sel_def = instance.get_intent()->get_attribute_definition(sel);
    // A PROCEDURAL `sel` is settled on the mux itself. The sub-mux list and the mapping database
    // are not consulted, even when it accepts no value for the setting.
    if (sel_def != nullptr && sel_def->get_type() == PROCEDURAL) {
        cached_final_records(cache, instance, config.m_setting, attributes);
        return;
    }
    // With sub-muxes the setting belongs to the instances below, and the mux block itself gets no
    // record. get_sub_mux_config reuses `config`, so the outer path and setting are gone after the
    // first step; the outer instance has been resolved by then.
    if (const std::uint32_t count = edge.num_sub_mux_configs(); count != 0) {
        for (std::uint32_t i = 0; i < count; ++i) {
            edge.get_sub_mux_config(i, config);
            const std::int32_t sub = cached_descendant(cache, chip, instance.get_id(), config.m_rtl_path);
            if (sub == -1) continue;
            const DBCM_INSTANCE sub_instance = chip.get_instance(sub);
            if (sub_instance.is_valid()) cached_final_records(cache, sub_instance, config.m_setting, attributes);
        }
        return;
    }
    if (!cached_final_records(cache, instance, config.m_setting, attributes) && !m_edge_to_bcm_map.empty()) {
        get_bcm_attributes_from_db(chip, edge, instance, attributes);
    }
}

// Translates the pairs in parallel. A chunk gathers the records of its pairs first and writes them
// together, so no chip lock is held while paths are resolved. With `enable` off the same records
// are made and their values nulled, which turns each write into an unset.
void U2B2_JD_ROUTING::traverse_helper(const std::vector<GID_PAIR>& pairs, DBCM_CHIP& chip, bool enable) {
    U2B2_ROUTING_CHECK(m_emulator != nullptr, "m_emulator != nullptr");
    // Plain enabling writes each record under its instance's stripe; the
    // other forms write their chunk under the one lock (their power-down
    // walks reach other instances, their messages stay together).
    const bool striped = enable && !m_debug && !s_pti_use_liberty_for_routing;
    // One memo per thread, so its lookups need no lock. It ends with the call and cannot outlive a
    // change of the device or its tree.
    tbb::enumerable_thread_specific<TRAVERSE_CACHE> caches;
    tbb::task_group_context context;
    LOOP_ERROR error(context);
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, pairs.size(), 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
            error.run([&] {
                std::vector<BCM_ATTRIBUTE> attributes;
                attributes.reserve(range.size());  // an edge mostly gives one record
                U2B2_ROUTING_THREAD_LOCAL_DATA& data = *create_routing_thread_local_data();
                DYGR_KDL::EDGE_API& edge = *data.get_edge_api();
                TRAVERSE_CACHE& cache = caches.local();
                for (std::size_t i = range.begin(); i != range.end(); ++i) {
                    const auto [src_gid, dest_gid] = pairs[i];
                    U2B2_ROUTING_CHECK(src_gid != DEV_ILLEGAL_GLOBAL_ID, "src_gid != DEV_ILLEGAL_GLOBAL_ID");
                    U2B2_ROUTING_CHECK(dest_gid != DEV_ILLEGAL_GLOBAL_ID, "dest_gid != DEV_ILLEGAL_GLOBAL_ID");
                    if (m_debug) {
                        const DYGR_ROUTE_INFO* die = current_die_route_info();
                        const std::string name = die != nullptr ? die->get_element_name(dest_gid) : std::string();
                        msg_vdebug_impl(MSG_D_LEVEL_2, enable ? "Translating GID %s\n" : "Disabling GID %s\n",
                                        name.c_str());
                        set_routing_mux(chip, edge, src_gid, dest_gid, attributes, enable);
                        continue;
                    }
                    edge.update_edge(m_emulator->get_emulator_gid(src_gid, true),
                                     m_emulator->get_emulator_gid(dest_gid, true));
                    if (!edge.valid()) continue;
                    const std::size_t first = attributes.size();
                    gather_mux_records(chip, edge, *data.get_config_data(), cache, attributes);
                    // Starts at the pair's own first record, since the chunk's earlier records
                    // already carry the gids of their pairs.
                    for (std::size_t k = first; k < attributes.size(); ++k) {
                        attributes[k].m_src_gid = src_gid;
                        attributes[k].m_dst_gid = dest_gid;
                        if (!enable) attributes[k].m_value = U2B2_BCM_SYMBOL(KSYM::NULL_VALUE);
                    }
                }
                if (striped) {
                    for (BCM_ATTRIBUTE& a : attributes) {
                        // Instances whose ids agree modulo WRITE_STRIPES share a mutex, so two
                        // threads cannot be inside one instance at the same time, while most
                        // writes to different instances do not wait for each other.
                        const auto stripe = static_cast<std::size_t>(a.m_instance.get_id()) % WRITE_STRIPES;
                        std::lock_guard<std::mutex> lock(m_write_stripes[stripe].m_mutex);
                        if (a.m_value.is_null()) {
                            a.m_instance.unset_symbol(a.m_attribute);
                        } else {
                            a.m_instance.set_symbol(a.m_attribute, a.m_value);
                        }
                    }
                    return;
                }
                std::lock_guard<std::mutex> lock(m_mutex);
                write_bcm_attributes(attributes);
                // Runs after the unsets of the whole chunk. The walk fills missing attributes
                // only, so an old value still in place would be taken for a mux in use and left
                // there.
                if (!enable) {
                    for (BCM_ATTRIBUTE& a : attributes)
                        traverse_bcm_tree_and_disable_unused_routing_muxes(a.m_instance);
                }
            });
        },
        tbb::auto_partitioner(), context);
    error.rethrow();
}

// Appends the records of one edge and moves the caller's cursor onto it. `attributes` may already
// hold records of other edges; the part before `first` is left alone. A pair that the emulator has
// no path for adds nothing.
void U2B2_JD_ROUTING::set_routing_mux(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, std::uint32_t src_gid,
                                      std::uint32_t dst_gid, std::vector<BCM_ATTRIBUTE>& attributes,
                                      bool enable) const {
    U2B2_ROUTING_CHECK(m_emulator != nullptr, "m_emulator != nullptr");
    edge.update_edge(m_emulator->get_emulator_gid(src_gid, true), m_emulator->get_emulator_gid(dst_gid, true));
    if (!edge.valid()) return;
    const std::size_t first = attributes.size();
    get_bcm_attributes_for_mux(chip, edge, attributes);
    for (std::size_t i = first; i < attributes.size(); ++i) {
        attributes[i].m_src_gid = src_gid;
        attributes[i].m_dst_gid = dst_gid;
        if (!enable) attributes[i].m_value = U2B2_BCM_SYMBOL(KSYM::NULL_VALUE);
    }
}

// Writes one mux directly and without m_mutex, so the caller has to see that no other thread
// writes to the chip meanwhile. The edge cursor is made for this call, but the configuration
// buffer is still the thread's own.
void U2B2_JD_ROUTING::enable_routing_mux(DBCM_CHIP& chip, std::uint32_t src_gid, std::uint32_t dst_gid) {
    U2B2_ROUTING_CHECK(m_emulator != nullptr, "m_emulator != nullptr");
    std::unique_ptr<DYGR_KDL::EDGE_API> edge = m_emulator->get_edge_api(src_gid, dst_gid);
    std::vector<BCM_ATTRIBUTE> attributes;
    set_routing_mux(chip, *edge, src_gid, dst_gid, attributes, true);
    write_bcm_attributes(attributes);
}

// The form without a memo, used for single muxes and for debug runs, where it reports paths it
// cannot resolve. The order is fixed: a procedural `sel` first, then sub-muxes, then the mux's own
// `sel`, and the mapping database when that gave no value.
void U2B2_JD_ROUTING::get_bcm_attributes_for_mux(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge,
                                                 std::vector<BCM_ATTRIBUTE>& attributes) const {
    DYGR_KDL::CONFIG_DATA& config = *create_routing_thread_local_data()->get_config_data();
    edge.get_mux_config(config);
    if (config.m_rtl_path.empty() && config.m_setting.empty()) return;
    const DBCM_INSTANCE instance = resolve_instance_path(config, chip);
    if (!instance.is_valid()) {
        if (m_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Unable to resolve instance path %s\n", config.m_rtl_path.c_str());
        return;
    }
    const DBCM_ATTRIBUTE_DEFINITION* sel_def = instance.get_intent()->get_attribute_definition(sel);
    if (sel_def != nullptr && sel_def->get_type() == PROCEDURAL) {
        get_final_bcm_attributes_for_mux(chip, instance, config.m_setting, attributes);
        return;
    }
    if (get_sub_attributes_for_mux(chip, edge, config, instance, attributes)) return;
    if (!get_final_bcm_attributes_for_mux(chip, instance, config.m_setting, attributes) && !m_edge_to_bcm_map.empty()) {
        get_bcm_attributes_from_db(chip, edge, instance, attributes);
    }
}

// True as soon as the edge has sub-muxes, even when none of them gave a record. The caller then
// stops, so the outer block is not set and the database is not asked for such an edge.
bool U2B2_JD_ROUTING::get_sub_attributes_for_mux(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge,
                                                 DYGR_KDL::CONFIG_DATA& config, const DBCM_INSTANCE& instance,
                                                 std::vector<BCM_ATTRIBUTE>& attributes) const {
    const std::uint32_t count = edge.num_sub_mux_configs();
    if (count == 0) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
        edge.get_sub_mux_config(i, config);
        const DBCM_INSTANCE sub = find_dbcm_descendant_instance(instance, config.m_rtl_path);
        if (sub.is_valid()) get_final_bcm_attributes_for_mux(chip, sub, config.m_setting, attributes);
    }
    return true;
}

// The key takes the type of the top-level block, not its name, and drops the first component of
// the two block paths, so one database row serves each placement of that block type. An edge
// without a row adds nothing.
void U2B2_JD_ROUTING::get_bcm_attributes_from_db(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge,
                                                 const DBCM_INSTANCE& instance,
                                                 std::vector<BCM_ATTRIBUTE>& attributes) const {
    const DYGR_KDL::NODE_API& nodes = *create_routing_thread_local_data()->get_node_api();
    auto [src_blk, src_port] = nodes.get_inst_port_pair(nodes.get_specific_mux_output(edge.get_src()));
    auto [dst_blk, dst_port] = nodes.get_inst_port_pair(nodes.get_specific_mux_output(edge.get_dest()));
    // The top-level instance: the one below the tree's node 0 (or a root).
    DBCM_INSTANCE top = instance;
    for (DBCM_INSTANCE parent = top.get_parent_instance(); parent.is_valid() && parent.get_id() != 0;
         parent = top.get_parent_instance()) {
        top = parent;
    }
    // The search starts at the second character, so a leading slash is not taken for the end of
    // the first component: /lab/x/y and lab/x/y both give x/y. A path of one component is kept
    // whole.
    const auto strip_first = [](const std::string& path) {
        const std::string::size_type slash = path.find('/', 1);
        return slash == std::string::npos ? path : path.substr(slash + 1);
    };
    const EDGE_KEY key(m_dbcm_device->get_tree()->get_type(top.get_id()).get_symbol().cname(), strip_first(src_blk),
                       src_port, strip_first(dst_blk), dst_port);
    const auto it = m_edge_to_bcm_map.find(key);
    if (it == m_edge_to_bcm_map.end()) return;
    const auto& [bcm_path, bcm_name, bcm_value] = it->second;
    DBCM_INSTANCE current = top;
    // Goes down as far as the stored path has instances, and the value is then set on the deepest
    // one reached, which may be `top` itself.
    for (const KSYM name : bcm_path.m_elements) {
        if (!current.has_child_instance(name)) break;
        current = current.get_child_instance(name);
    }
    get_final_bcm_attributes_for_mux(chip, current, bcm_value.get_symbol().cname(), attributes);
}

// The pair is (output, input), the reverse of an edge's own order; callers take the second member
// for a data input or a clock. An edge without a path gives two invalid nodes, which the callers
// test. `leim_top_level` asks for port-map type 0 instead of 1.
std::pair<DYGR_KDL::EM_HIER_NODE, DYGR_KDL::EM_HIER_NODE> U2B2_JD_ROUTING::find_input_output_portmaps_for_mux(
    const DYGR_KDL::EDGE_API& edge, const DYGR_KDL::NODE_API& nodes, bool leim_top_level) const {
    if (!edge.valid()) return {DYGR_KDL::EM_HIER_NODE{}, DYGR_KDL::EM_HIER_NODE{}};
    const auto type = static_cast<DYGR_KDL::PORT_MAP_TYPE>(leim_top_level ? 0 : 1);
    return {nodes.get_mapped_port(type, edge.get_mux_output()), nodes.get_mapped_port(type, edge.get_mux_input())};
}

// --- Unused-mux power-down --------------------------------------------------

namespace {

bool power_down_enabled() {
    // Read on the first call and kept, unlike the settings at the top, which are read at load.
    // Changing the setting after the first power-down has no effect.
    static const bool s_on = cfg_is_on("u2b2_jd_routing_enable_disable_unused_routing_muxes", true);
    return s_on;
}
bool ground_unused_clock_routing_enabled() {
    static const bool s_on = cfg_is_on("u2b2_jd_routing_gnd_unused_clock_routing", true);
    return s_on;
}

// Sets the attribute's default when the block type defines it, if valid and missing.
void l_set_default_attribute_setting_if_valid_and_missing(DBCM_INSTANCE& instance, KSYM attribute) {
    const DBCM_ATTRIBUTE_DEFINITION* def = instance.get_intent()->get_attribute_definition(attribute);
    if (def != nullptr) instance.set_symbol_if_valid_and_missing(attribute, def->get_default());
}

bool is_one_of(KSYM type, std::initializer_list<KSYM> types) {
    for (const KSYM t : types) {
        if (t == type) return true;
    }
    return false;
}

}  // namespace

// Fills what is still missing, one task for each top-level block. Grounding the idle clock drivers
// has to come first: it skips a mux or driver that already holds a value, and the walk would have
// given them one. It must not start before the routed muxes are written, as a missing `sel` is
// what marks a mux as unused.
void U2B2_JD_ROUTING::disable_unused_routing_muxes(DBCM_CHIP& chip) {
    GEN_PROFILE_BIN_SCOPE bin("U2B2_ROUTING::disable_unused_routing_muxes", "U2B2_ROUTING");
    if (!power_down_enabled()) return;
    if (ground_unused_clock_routing_enabled()) ground_unused_clock_routing(chip);
    const DBCM_TREE& tree = *m_dbcm_device->get_tree();
    const std::vector<std::int32_t>& blocks = m_dbcm_device->get_top_level_block_ids();
    if (blocks.empty()) return;
    tbb::task_group_context context;
    LOOP_ERROR error(context);
    tbb::parallel_for_each(
        blocks.begin(), blocks.end(),
        [&](std::int32_t id) {
            error.run([&] {
                const U2B2_BCM_SYMBOL name(tree.get_symbol(id));
                if (m_dbcm_device->is_excluded_top_level_block(name)) return;
                DBCM_INSTANCE instance = chip.get_instance(id);
                traverse_bcm_tree_and_disable_unused_routing_muxes(instance);
            });
        },
        context);
    error.rethrow();
}

// Works out once per block type what the walk would otherwise look up for each instance: the
// definitions it writes, which values they accept, the case for blocks without `sel` and how the
// children are treated. It changes no member, so a worker may call it for an intent that has no
// ready plan.
U2B2_JD_ROUTING::POWER_DOWN_INTENT U2B2_JD_ROUTING::make_power_down_intent(const DBCM_INTENT* intent) const {
    POWER_DOWN_INTENT plan;
    plan.m_intent = intent;
    if (intent == nullptr) return plan;
    const KSYM type = intent->get_type();
    plan.m_sel = intent->get_attribute_definition(sel);
    plan.m_flop_mode = intent->get_attribute_definition(flop_mode);
    plan.m_dft_mode = intent->get_attribute_definition(dft_mode);
    plan.m_powerdown_mode = intent->get_attribute_definition(powerdown_mode);
    plan.m_powermode_dc = intent->get_attribute_definition(powermode_dc);
    plan.m_powermode_ac_data = intent->get_attribute_definition(powermode_ac_data);
    plan.m_sel_accepts_mux_dis = plan.m_sel != nullptr && plan.m_sel->accepts(MUX_DIS);
    plan.m_sel_accepts_trans = plan.m_sel != nullptr && plan.m_sel->accepts(TRANS_);
    plan.m_rowmux = is_one_of(type, {cc_rowmux, cc_rowmux_rscan, cc_rowmux_rscan1, cc_rowmux_rscan2});
    const DBCM_ATTRIBUTE_DEFINITION* data = plan.m_powermode_ac_data;
    // True when the data attribute knows all three states and there is a `sel` to derive them
    // from. The attribute is in the default list as well, but set_power_mode writes the derived
    // value before the defaults are filled in, and the first value stays.
    plan.m_ac_data_follows_sel = data != nullptr && data->accepts(POWERDATA_DIS) && data->accepts(POWERDATA_STITCH) &&
                                 data->accepts(POWERDATA_MUX) && plan.m_sel != nullptr;
    // Index 0 holds the value for up and index 1 the one for down. Block types spell the mode
    // either TRUE and FALSE or POWERDOWN and POWERUP; the first spelling is tried first. Null
    // means that the attribute accepts no spelling of that state.
    for (const bool down : {false, true}) {
        if (const DBCM_ATTRIBUTE_DEFINITION* def = plan.m_powerdown_mode) {
            const KSYM first = down ? TRUE : FALSE;
            const KSYM second = down ? POWERDOWN : POWERUP;
            plan.m_powerdown_mode_value[down] = def->accepts(first) ? first : def->accepts(second) ? second : KSYM();
        }
        if (const DBCM_ATTRIBUTE_DEFINITION* def = plan.m_powermode_dc) {
            const KSYM value = down ? POWERDOWN : POWERUP;
            plan.m_powermode_dc_value[down] = def->accepts(value) ? value : KSYM();
        }
    }
    // A merge of two ordered sequences in which `wanted` moves forward only, so it relies on the
    // intent's attribute table being ordered by symbol like the list. An attribute that does not
    // accept its own default is left out.
    auto wanted = m_power_down_defaults.begin();
    for (const auto& [attribute, def] : intent->get_attribute_definitions()) {
        while (wanted != m_power_down_defaults.end() && *wanted < attribute) ++wanted;
        if (wanted == m_power_down_defaults.end()) break;
        if (*wanted == attribute && def.accepts(def.get_default())) plan.m_defaults.emplace_back(attribute, &def);
    }

    // The case is used for block types without `sel`; power_down_instance deals with `sel` before
    // it looks at the case. A type that matches no branch keeps the plan's initial case.
    if (type == s_clkdrv_vss) {
        plan.m_case = POWER_DOWN_CASE::CLKDRV_VSS;
    } else if (type == s_clkdrv_vcc) {
        plan.m_case = POWER_DOWN_CASE::CLKDRV_VCC;
    } else if (is_one_of(type, {rt_p_mux_rpi, rt_clkmux_rpi, rt_hio_clkmux_rpi, rt_hio_leim_rpi, rt_hio_leim_rpi_z,
                                ce_rt_clkmux_rpi, ce_rt_edim_clkmux_rpi, ce_rt_clkmux_rpi_m20k_hiol, ce_rt_vio_rpi,
                                ce_rt_hio_rpi})) {
        plan.m_case = POWER_DOWN_CASE::RPI;
    } else if (type == ce_rt_naclr) {
        plan.m_case = POWER_DOWN_CASE::NACLR;
    } else if (is_one_of(type, {rt_hipi_latch, rt_hipi_latch_red, ce_rt_hipi_latch, ce_rt_hipi_latch_red})) {
        plan.m_case = POWER_DOWN_CASE::HIPI_LATCH;
    } else if (is_one_of(type, {ce_rt_hipi_latch_iso_lim_leim, ce_rt_hipi_latch_iso_dim})) {
        plan.m_case = POWER_DOWN_CASE::HIPI_LATCH_ISO;
    } else if (is_one_of(type, {ce_rt_h24_iso_driver, ce_rt_v16_iso_driver})) {
        plan.m_case = POWER_DOWN_CASE::ISO_DRIVER;
    } else if (type == rt_dft_tdf) {
        plan.m_case = POWER_DOWN_CASE::DFT_TDF;
    } else if (type == d04gna00nd0b0) {
        plan.m_case = POWER_DOWN_CASE::CLK_EN;
    } else if (is_one_of(type, {ce_rt_delay_chain, ce_rt_vio_delay_chain})) {
        plan.m_case = POWER_DOWN_CASE::DELAY_CHAIN;
    } else if (is_one_of(type, {cw_rt_hio_ss_asic, cw_vr_ctrl_dft, cw_vr_leaf_ctrl_combo_1, cw_vr_leaf_ctrl_combo_3})) {
        plan.m_case = POWER_DOWN_CASE::POWER_UP;
    }

    // Independent of the case above. It says which children take over the block's power state
    // after power_down_instance has returned false, because the walk does not go down such a block
    // by itself.
    if (type == rt_p_mux_rpi_cmos) {
        plan.m_children = POWER_DOWN_CHILDREN::RPI_CMOS;
    } else if (is_one_of(type, {rt_clkmux, rt_hio_clkmux, rt_mux_hio_2to1_frzbuff, rt_mux_hio_2to1_frzbuff_z})) {
        plan.m_children = POWER_DOWN_CHILDREN::CLKMUX;
    } else if (type == cc_rowclkmux41) {
        plan.m_children = POWER_DOWN_CHILDREN::ROWCLKMUX41;
    } else if (type == cc_rowclkmux81) {
        plan.m_children = POWER_DOWN_CHILDREN::ROWCLKMUX81;
    } else if (is_one_of(type, {an_cc_rowclkmux, an_cc_rowclkmux_ln})) {
        plan.m_children = POWER_DOWN_CHILDREN::AN_ROWCLKMUX;
    } else if (is_one_of(type, {cw_cc_rowclkmux321, cw_cc_clktapmux21, cw_cc_dcmclkmux321})) {
        plan.m_children = POWER_DOWN_CHILDREN::CW_MUX;
    }
    return plan;
}

// Ordered by the intents' addresses through std::less, which gives a total order even for pointers
// to unrelated objects. power_down_intent searches with the same comparison; another order on
// either side would make the search miss.
void U2B2_JD_ROUTING::init_power_down_intents() {
    m_power_down_intents.clear();
    for (const auto& [type, intent] : m_dbcm_device->get_intent_table())
        m_power_down_intents.push_back(make_power_down_intent(intent));
    std::sort(m_power_down_intents.begin(), m_power_down_intents.end(),
              [](const POWER_DOWN_INTENT& a, const POWER_DOWN_INTENT& b) {
                  return std::less<const DBCM_INTENT*>()(a.m_intent, b.m_intent);
              });
}

// The plans point into the intents of the device they were made for, so they are rebuilt together
// with the change. No walk may be running, since it holds references to entries of the list.
void U2B2_JD_ROUTING::set_dbcm_device(const DBCM_DEVICE& dbcm_device) {
    m_dbcm_device = &dbcm_device;
    init_power_down_intents();
}

// Gives the ready plan of the instance's block type, or makes one in `scratch` for an intent that
// was not in the device's table. The reference may point to `scratch`, so it holds only as long as
// that object lives and is not reused. An invalid instance gets an empty plan.
const U2B2_JD_ROUTING::POWER_DOWN_INTENT& U2B2_JD_ROUTING::power_down_intent(const DBCM_INSTANCE& instance,
                                                                             POWER_DOWN_INTENT& scratch) const {
    static const POWER_DOWN_INTENT s_none;
    if (!instance.is_valid()) return s_none;
    const DBCM_INTENT* intent = instance.get_intent();
    const auto it = std::lower_bound(m_power_down_intents.begin(), m_power_down_intents.end(), intent,
                                     [](const POWER_DOWN_INTENT& entry, const DBCM_INTENT* key) {
                                         return std::less<const DBCM_INTENT*>()(entry.m_intent, key);
                                     });
    if (it != m_power_down_intents.end() && it->m_intent == intent) return *it;
    scratch = make_power_down_intent(intent);
    return scratch;
}

void U2B2_JD_ROUTING::traverse_bcm_tree_and_disable_unused_routing_muxes(DBCM_INSTANCE& instance) const {
    POWER_DOWN_INTENT scratch;
    power_down_walk(instance, power_down_intent(instance, scratch));
}

// Two ways through a block. Where power_down_instance returns true the block is a container: its
// children are walked and its own power mode follows from theirs. Where it returns false the block
// has been dealt with, and its power state is handed down to the children that the plan's kind
// names; the others are not visited. In both cases the plain defaults come last, so they cannot
// get ahead of a derived value.
void U2B2_JD_ROUTING::power_down_walk(DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan) const {
    if (!instance.is_valid()) return;
    DBCM_CHIP& chip = *instance.get_chip();
    const DBCM_TREE& tree = *m_dbcm_device->get_tree();
    // Calls `body` with each child instance of `parent` and its entry, in
    // the tree's order. Siblings mostly share their intent: the entry is
    // looked up again only when the intent changes.
    const auto for_each_child = [&](const DBCM_INSTANCE& parent, const auto& body) {
        // `body` may recurse, and the plan it uses may live in this object. A scratch for each
        // level and loop keeps a deeper lookup from overwriting a plan that is still in use.
        POWER_DOWN_INTENT scratch;
        const DBCM_INTENT* last_intent = nullptr;
        const POWER_DOWN_INTENT* last = nullptr;
        for (const std::int32_t id : tree.get_child_ids(parent.get_id())) {
            DBCM_INSTANCE child = chip.get_instance(id);
            if (last == nullptr || !child.is_valid() || child.get_intent() != last_intent) {
                last = &power_down_intent(child, scratch);
                last_intent = child.is_valid() ? child.get_intent() : nullptr;
            }
            body(child, *last);
        }
    };
    const auto type_of = [](const DBCM_INSTANCE& i) { return i.get_intent()->get_type().get_symbol(); };
    if (power_down_instance(instance, plan)) {
        // Children with an unknown state do not vote. Down and unknown give down, down and up give
        // up, and with unknown children alone nothing is written on the container.
        bool any_known = false;
        bool any_up = false;
        for_each_child(instance, [&](DBCM_INSTANCE& child, const POWER_DOWN_INTENT& child_plan) {
            power_down_walk(child, child_plan);
            const POWER_STATE state = power_state(child, child_plan);
            if (!state.m_known) return;
            any_known = true;
            if (!state.m_down) any_up = true;
        });
        if (any_known) {
            set_power_mode(instance, plan, !any_up);
            if (plan.m_rowmux) power_down_with_default(instance, plan, dft_mode, plan.m_dft_mode);
        }
    } else {
        const POWER_STATE state = power_state(instance, plan);
        const bool down = state.m_down;
        switch (plan.m_children) {
            case POWER_DOWN_CHILDREN::NONE:
                break;
            // The pulse generator and the inner rpi block are walked in their own right, while the
            // input mux follows this block. An unknown state counts as up for the input mux, but
            // its 2-to-1 mux is left unwritten in that case.
            case POWER_DOWN_CHILDREN::RPI_CMOS:
                for_each_child(instance, [&](DBCM_INSTANCE& child, const POWER_DOWN_INTENT& child_plan) {
                    if (type_of(child) == rt_p_mux_pulse_gen) {
                        power_down_walk(child, child_plan);
                    } else if (type_of(child) == rt_p_mux_cmos_inmux) {
                        set_power_mode(child, child_plan, state.m_known && down);
                        for_each_child(child, [&](DBCM_INSTANCE& grandchild, const POWER_DOWN_INTENT& grand_plan) {
                            if (type_of(grandchild) == rt_mux_2to1) {
                                if (state.m_known) set_power_mode(grandchild, grand_plan, down);
                            } else if (type_of(grandchild) == rt_p_mux_rpi) {
                                power_down_walk(grandchild, grand_plan);
                            }
                        });
                    }
                });
                break;
            case POWER_DOWN_CHILDREN::CLKMUX:
                // An unknown state is not handed down: the children's power attributes then stay
                // as they are. The same test opens the cases below.
                if (!state.m_known) break;
                for_each_child(instance, [&](DBCM_INSTANCE& child, const POWER_DOWN_INTENT& child_plan) {
                    if (is_one_of(type_of(child), {rt_mux_2to1, rt_mux_hio_2to1}))
                        set_power_mode(child, child_plan, down);
                });
                break;
            case POWER_DOWN_CHILDREN::ROWCLKMUX41:
                if (!state.m_known) break;
                for_each_child(instance, [&](DBCM_INSTANCE& child, const POWER_DOWN_INTENT& child_plan) {
                    if (type_of(child) == d04gmx22nd0f0) set_power_mode(child, child_plan, down);
                });
                break;
            // Two levels are handled here, because the inner 41 muxes are set directly and not
            // walked; their own cells would otherwise stay without a power mode.
            case POWER_DOWN_CHILDREN::ROWCLKMUX81:
                if (!state.m_known) break;
                for_each_child(instance, [&](DBCM_INSTANCE& child, const POWER_DOWN_INTENT& child_plan) {
                    if (type_of(child) == cc_rowclkmux41) {
                        set_power_mode(child, child_plan, down);
                        for_each_child(child, [&](DBCM_INSTANCE& grandchild, const POWER_DOWN_INTENT& grand_plan) {
                            if (type_of(grandchild) == d04gmx22nd0f0) set_power_mode(grandchild, grand_plan, down);
                        });
                    } else if (type_of(child) == d04gmx22nd0f0) {
                        set_power_mode(child, child_plan, down);
                    }
                });
                break;
            case POWER_DOWN_CHILDREN::AN_ROWCLKMUX:
                if (!state.m_known) break;
                for_each_child(instance, [&](DBCM_INSTANCE& child, const POWER_DOWN_INTENT& child_plan) {
                    if (is_one_of(type_of(child), {an_cc_rowclk_stage1, an_cc_rowclk_stage2}))
                        set_power_mode(child, child_plan, down);
                });
                // The drive attribute goes with the state that was just handed to the two stages:
                // low for a block that is down, high for one that is up. Like the other fills it
                // leaves an existing value alone.
                disable_unused_routing_mux_with_value(instance, dcm_nfrzdrv, down ? DCM_NFRZDRV_LOW : DCM_NFRZDRV_HIGH);
                break;
            case POWER_DOWN_CHILDREN::CW_MUX:
                if (!state.m_known) break;
                for_each_child(instance, [&](DBCM_INSTANCE& child, const POWER_DOWN_INTENT& child_plan) {
                    set_power_mode(child, child_plan, down);
                });
                break;
        }
    }
    // The defaults of step 4, for the attributes of the list that the block
    // type has (each write is independent of the others).
    for (const auto& [attribute, def] : plan.m_defaults)
        instance.set_symbol_if_valid_and_missing(attribute, def->get_default(), def);
}

// Handles one instance without its children. True means that the block has no setting of its own
// and that a caller walking the tree should go on to its children.
bool U2B2_JD_ROUTING::disable_unused_routing_muxes_for_instance(DBCM_INSTANCE& instance) const {
    POWER_DOWN_INTENT scratch;
    return power_down_instance(instance, power_down_intent(instance, scratch));
}

// Fills the block's controlling attribute if it is still missing and settles its power mode with
// it. Blocks with a `sel` are decided by that attribute alone and return false. For the rest the
// plan's case names the attribute, and only the container case returns true.
bool U2B2_JD_ROUTING::power_down_instance(DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan) const {
    if (!instance.is_valid()) return false;
    const KSYM type = instance.get_intent()->get_type();
    if (plan.m_sel != nullptr) {
        // The types with a fixed parking value are tested ahead of the general rules. A type among
        // them that also accepts MUX_DIS or TRANS_ thereby keeps its own value.
        if (type == s_wrapback_mux1 || type == s_wrapback_mux2) {
            power_down_with_value(instance, plan, sel, plan.m_sel, s_coreout_setting);
        } else if (type == d04gmx22nd0c0) {
            power_down_with_value(instance, plan, sel, plan.m_sel, CLK2);
        } else if (type == cw_cc_dcmclkmux321) {
            l_set_default_attribute_setting_if_valid_and_missing(instance, clr_mode);
            power_down_with_default(instance, plan, sel, plan.m_sel);
        } else if (type == ce_rt_io_clkmux) {
            power_down_with_value(instance, plan, sel, plan.m_sel, VCC);
        } else if (type == cw_cc_clktapmux21) {
            power_down_with_value(instance, plan, sel, plan.m_sel, CLKIN2);
        } else if (plan.m_sel_accepts_mux_dis) {
            power_down_with_value(instance, plan, sel, plan.m_sel, MUX_DIS);
            // The second call asks for a power mode too, but the one decided by `sel` is already
            // in place and stays. In the other order an unset flop mode would power down a mux
            // that is in use.
            if (plan.m_flop_mode != nullptr) power_down_with_default(instance, plan, flop_mode, plan.m_flop_mode);
        } else if (plan.m_sel_accepts_trans) {
            power_down_with_value(instance, plan, sel, plan.m_sel, TRANS_);
        } else {
            power_down_with_default(instance, plan, sel, plan.m_sel);
        }
        return false;
    }
    switch (plan.m_case) {
        case POWER_DOWN_CASE::CONTAINER:
            return true;
        case POWER_DOWN_CASE::CLKDRV_VSS:
            handle_tristate_drv_in_switch_box(instance, s_clkdrv_vss_att);
            break;
        case POWER_DOWN_CASE::CLKDRV_VCC:
            handle_tristate_drv_in_switch_box(instance, s_clkdrv_vcc_att);
            break;
        case POWER_DOWN_CASE::RPI:
            disable_unused_routing_mux_with_default_value(instance, HS::rpi_sel);
            break;
        case POWER_DOWN_CASE::NACLR:
            disable_unused_routing_mux_with_default_value(instance, naclr_mode);
            break;
        case POWER_DOWN_CASE::HIPI_LATCH:
            disable_unused_routing_mux_with_default_value(instance, a_hipi_init);
            break;
        case POWER_DOWN_CASE::HIPI_LATCH_ISO:
            disable_unused_routing_mux_with_default_value(instance, a_hipi_init);
            disable_unused_routing_mux_with_value(instance, HS::wire_mode, HS::FAST_WIRE);
            break;
        case POWER_DOWN_CASE::ISO_DRIVER:
            disable_unused_routing_mux_with_value(instance, sel, HS::FAST_WIRE);
            break;
        case POWER_DOWN_CASE::DFT_TDF:
            disable_unused_routing_mux_with_default_value(instance, regscan_sel);
            break;
        case POWER_DOWN_CASE::CLK_EN:
            disable_unused_routing_mux_with_default_value(instance, clk_en);
            break;
        case POWER_DOWN_CASE::DELAY_CHAIN:
            disable_unused_routing_mux_with_default_value(instance, delay_mode);
            break;
        case POWER_DOWN_CASE::POWER_UP:
            // These blocks are put to power up outright, without an attribute that would tell
            // whether they are in use.
            set_power_mode(instance, plan, false);
            break;
    }
    return false;
}

void U2B2_JD_ROUTING::disable_unused_routing_mux_with_value(DBCM_INSTANCE& instance, KSYM attribute, KSYM value) const {
    if (!instance.is_valid()) return;
    POWER_DOWN_INTENT scratch;
    power_down_with_value(instance, power_down_intent(instance, scratch), attribute,
                          instance.get_intent()->get_attribute_definition(attribute), value);
}

// `written` is true when the attribute was missing and took the value, which means that nobody had
// used the block. The same flag is therefore the power mode: a mux whose `sel` was filled here
// goes down, and one whose `sel` the routing had set goes up. Changing the order of the fill and
// the test would lose that information.
void U2B2_JD_ROUTING::power_down_with_value(DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan, KSYM attribute,
                                            const DBCM_ATTRIBUTE_DEFINITION* definition, KSYM value) const {
    const bool written = instance.set_symbol_if_valid_and_missing(attribute, value, definition);
    if (written && m_debug_disable_unused_routing_muxes) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Setting instance %s intent %s attribute %s to %s\n",
                        get_instance_path(instance).c_str(), instance.get_intent()->get_type().get_symbol().cname(),
                        attribute.cname(), value.cname());
    }
    set_power_mode(instance, plan, written);
}

void U2B2_JD_ROUTING::disable_unused_routing_mux_with_default_value(DBCM_INSTANCE& instance, KSYM attribute) const {
    if (!instance.is_valid()) return;
    POWER_DOWN_INTENT scratch;
    power_down_with_default(instance, power_down_intent(instance, scratch), attribute,
                            instance.get_intent()->get_attribute_definition(attribute));
}

// A block without the attribute, or whose default is not a legal value, is left as it is, and its
// power mode is not touched either.
void U2B2_JD_ROUTING::power_down_with_default(DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan, KSYM attribute,
                                              const DBCM_ATTRIBUTE_DEFINITION* definition) const {
    if (definition != nullptr && definition->accepts(definition->get_default()))
        power_down_with_value(instance, plan, attribute, definition, definition->get_default());
}

void U2B2_JD_ROUTING::set_powerdown_mode_for_routing_muxes(DBCM_INSTANCE& instance, bool down) const {
    POWER_DOWN_INTENT scratch;
    set_power_mode(instance, power_down_intent(instance, scratch), down);
}

// Writes the power attributes that the block type has, each one only while it is missing. The
// first call for an instance therefore decides, and a later call with the opposite state changes
// nothing that was written.
void U2B2_JD_ROUTING::set_power_mode(DBCM_INSTANCE& instance, const POWER_DOWN_INTENT& plan, bool down) const {
    if (!instance.is_valid()) return;
    const auto write = [&](KSYM attribute, const DBCM_ATTRIBUTE_DEFINITION* def, KSYM value) {
        if (instance.set_symbol_if_valid_and_missing(attribute, value, def) && m_debug_disable_unused_routing_muxes) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Setting instance %s intent %s attribute %s to %s\n",
                            get_instance_path(instance).c_str(), plan.m_intent->get_type().get_symbol().cname(),
                            attribute.cname(), value.cname());
        }
    };
    if (const KSYM value = plan.m_powerdown_mode_value[down]; !value.is_null())
        write(powerdown_mode, plan.m_powerdown_mode, value);
    if (const DBCM_ATTRIBUTE_DEFINITION* def = plan.m_powermode_dc) {
        if (const KSYM value = plan.m_powermode_dc_value[down]; !value.is_null()) {
            write(powermode_dc, def, value);
        } else {
            // The attribute exists but has no spelling for the wanted state, so it gets its own
            // default instead of staying empty.
            instance.set_symbol_if_valid_and_missing(powermode_dc, def->get_default(), def);
            if (m_debug_disable_unused_routing_muxes) {
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "Setting instance %s intent %s attribute %s to default value because couldn't find "
                                "POWERUP or POWERDOWN settings on attribute.\n",
                                get_instance_path(instance).c_str(), plan.m_intent->get_type().get_symbol().cname(),
                                powermode_dc.cname());
            }
        }
    }
    if (plan.m_ac_data_follows_sel) {
        // The data mode is derived from the value `sel` holds now, so `sel` must have been settled
        // before this call: MUX_DIS gives POWERDATA_DIS, STITCH gives POWERDATA_STITCH, and
        // anything else, a null value included, gives POWERDATA_MUX.
        const KSYM current = instance.get_symbol(sel);
        write(powermode_ac_data, plan.m_powermode_ac_data,
              current == MUX_DIS  ? POWERDATA_DIS
              : current == STITCH ? POWERDATA_STITCH
                                  : POWERDATA_MUX);
    }
}

U2B2_JD_ROUTING::POWER_STATE U2B2_JD_ROUTING::check_powerdown_mode_for_routing_muxes(
    const DBCM_INSTANCE& instance) const {
    POWER_DOWN_INTENT scratch;
    return power_state(instance, power_down_intent(instance, scratch));
}

// Returns (known, down). `powerdown_mode` has the first word, and `powermode_dc` is read when it
// holds no value. A first value that is neither of the up nor of the down spellings gives unknown
// at once, without a look at the second attribute.
U2B2_JD_ROUTING::POWER_STATE U2B2_JD_ROUTING::power_state(const DBCM_INSTANCE& instance,
                                                          const POWER_DOWN_INTENT& plan) const {
    // get_symbol_if_valid: the value of a custom attribute the intent has.
    const auto value_of = [&](KSYM attribute, const DBCM_ATTRIBUTE_DEFINITION* def) {
        return def != nullptr && def->is_custom() ? instance.get_symbol(attribute) : KSYM();
    };
    const KSYM mode = value_of(powerdown_mode, plan.m_powerdown_mode);
    if (!mode.is_null()) {
        if (mode == POWERDOWN || mode == TRUE) return {true, true};
        if (mode == POWERUP || mode == FALSE) return {true, false};
        return {false, false};
    }
    const KSYM dc = value_of(powermode_dc, plan.m_powermode_dc);
    if (dc == POWERDOWN) return {true, true};
    if (dc == POWERUP) return {true, false};
    return {false, false};
}

// Brings a tristate clock driver into line with the mux beside it. A mux without `sel` means an
// unused driver, which gets the attribute's default and goes down. Otherwise the mux's value is
// translated through the table, CLKIN3_INV giving EN_DRV_3, and the driver goes up. A driver that
// is not in the name table is an internal error.
void U2B2_JD_ROUTING::handle_tristate_drv_in_switch_box(DBCM_INSTANCE& clkdrv, KSYM attribute) const {
    const DBCM_INTENT* intent = clkdrv.get_intent();
    const auto clkdrv_it = m_clkdrv_to_mux_map.find(m_dbcm_device->get_tree()->get_symbol(clkdrv.get_id()));
    U2B2_ROUTING_CHECK(clkdrv_it != m_clkdrv_to_mux_map.end(), "clkdrv_it != m_clkdrv_to_mux_map.end()");
    // Driver and mux are siblings: the table gives the mux's name, which is looked up below their
    // common parent.
    const DBCM_INSTANCE clkmux = clkdrv.get_parent_instance().get_child_instance(clkdrv_it->second);
    if (!clkmux.custom_attr_exists_and_set(sel)) {
        const DBCM_ATTRIBUTE_DEFINITION* def = intent->get_attribute_definition(attribute);
        const KSYM value = def != nullptr ? KSYM(def->get_default()) : KSYM();
        clkdrv.set_symbol(attribute, value);
        if (m_debug_disable_unused_routing_muxes) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "set final bcm attribute path = %s value = %s\n",
                            get_instance_path(clkdrv).c_str(), value.cname());
        }
        set_powerdown_mode_for_routing_muxes(clkdrv, true);
        return;
    }
    const KSYM mux_setting = clkmux.get_symbol(sel);
    const auto clkmux_it = m_mux_to_clkdrv_setting_map.find(U2B2_BCM_SYMBOL(mux_setting));
    U2B2_ROUTING_CHECK(clkmux_it != m_mux_to_clkdrv_setting_map.end(),
                       "clkmux_it != m_mux_to_clkdrv_setting_map.end()");
    const KSYM clkdrv_setting = clkmux_it->second;
    U2B2_ROUTING_CHECK(intent->is_valid_attribute(attribute), "intent->is_valid_attribute(att)");
    if (!intent->accepts(attribute, clkdrv_setting)) {
        U2B2_ROUTING_FAIL(ZOLTRA::fmt_sprintf(
            "Invalid attribute setting %s for attribute %s on intent %s. Previous clock mux setting is %s.",
            clkdrv_setting.cname(), attribute.cname(), intent->get_type().get_symbol().cname(), mux_setting.cname()));
    }
    // A value already on the driver must be the one its mux calls for. A conflict stops here
    // instead of being overwritten in silence.
    U2B2_ROUTING_CHECK(!clkdrv.custom_attr_exists_and_set(attribute) || clkdrv.get_symbol(attribute) == clkdrv_setting,
                       "!clkdrv_instance.custom_attr_exists_and_set(att) || clkdrv_instance.get_symbol(att) == "
                       "clkdrv_setting");
    clkdrv.set_symbol(attribute, clkdrv_setting);
    if (m_debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "set final bcm attribute path = %s value = %s\n",
                        get_instance_path(clkdrv).c_str(), clkdrv_setting.cname());
    }
    set_powerdown_mode_for_routing_muxes(clkdrv, false);
}

// --- Grounding of unused clock-routing drivers --------------------------------

namespace {
// The two seam kinds stay apart because check_if_seam_driver_is_enabled follows a fan-in of the
// seam's own kind to its driver, while a fan-in of the other seam kind counts as live without a
// further look.
constexpr auto KIND_SWITCH_BOX = static_cast<DEV_ELEMENT_ENUM>(315);
constexpr auto KIND_SEAM_A = static_cast<DEV_ELEMENT_ENUM>(316);
constexpr auto KIND_SEAM_B = static_cast<DEV_ELEMENT_ENUM>(317);
}  // namespace

// Runs `body` over chunks of the elements of one kind. The body gets a half-open range and runs on
// several threads at once, so it has to take its cursors from the thread's own data and lock its
// writes to the chip. A device without such elements is no error.
void U2B2_JD_ROUTING::iter_over_all_gids_in_parallel(DEV_ELEMENT_ENUM kind, const GID_CHUNK_BODY& body) const {
    const std::vector<DEV_GLOBAL_ID> gids = m_route_info->gids(kind);
    if (gids.empty()) return;
    tbb::task_group_context context;
    LOOP_ERROR(context).for_each_chunk(gids, body);
}

void U2B2_JD_ROUTING::ground_unused_clock_routing(DBCM_CHIP& chip) {
    iter_over_all_gids_in_parallel(KIND_SWITCH_BOX, [&](const DEV_GLOBAL_ID* begin, const DEV_GLOBAL_ID* end) {
        U2B2_ROUTING_THREAD_LOCAL_DATA* data = create_routing_thread_local_data();
        for (const DEV_GLOBAL_ID* g = begin; g != end; ++g)
            check_and_gnd_switch_box_tristate_drv(chip, *data->get_edge_api(), *data->get_config_data(), *g);
    });
}

// Grounds the driver of a switch-box wire that has exactly one switch-box fan-in and no live seam
// fan-in. A second switch-box fan-in counts as driven, and a fan-in of any other kind ends the
// check without a change. Grounding sets the mux to CLKIN0 and the driver to EN_DRV_0, the pair
// that m_mux_to_clkdrv_setting_map holds, so the consistency check of the later power-down walk
// agrees with it.
void U2B2_JD_ROUTING::check_and_gnd_switch_box_tristate_drv(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge,
                                                            DYGR_KDL::CONFIG_DATA& config, DEV_GLOBAL_ID gid) {
    const DYGR_KDL::EM_GID em = m_emulator->get_emulator_gid(gid, true);
    if (em == DYGR_KDL::EM_GID_NONE) return;
    DEV_GLOBAL_ID driver = DEV_ILLEGAL_GLOBAL_ID;
    bool has_driver = false;
    bool driven = false;
    for (auto it = m_route_info->begin_fanin_gids(gid); it != m_route_info->end_fanin_gids(gid); ++it) {
        const DEV_GLOBAL_ID fanin = *it;
        const DEV_ELEMENT_ENUM kind = m_route_info->get_dev_element_from_gid(fanin);
        if (kind == KIND_SWITCH_BOX) {
            if (has_driver) driven = true;
            has_driver = true;
            if (driver == DEV_ILLEGAL_GLOBAL_ID) driver = fanin;
        } else if (kind == KIND_SEAM_A || kind == KIND_SEAM_B) {
            if (check_if_seam_driver_is_enabled(chip, edge, config, kind, fanin, gid)) driven = true;
        } else {
            return;
        }
    }
    if (driven || !has_driver) return;
    // Resolves the block on the edge from the single switch-box fan-in to this wire. An element
    // unknown to the emulator, an edge without a path and an empty configuration each leave the
    // chip unchanged.
    const DYGR_KDL::EM_GID em_driver = m_emulator->get_emulator_gid(driver, true);
    if (em_driver == DYGR_KDL::EM_GID_NONE) return;
    edge.update_edge(em_driver, em);
    if (!edge.valid()) return;
    edge.get_mux_config(config);
    if (config.m_rtl_path.empty() && config.m_setting.empty()) return;
    DBCM_INSTANCE clkdrv = resolve_instance_path(config, chip);
    if (!clkdrv.is_valid()) return;
    const KSYM type = clkdrv.get_intent()->get_type();
    KSYM attribute;
    if (type == s_clkdrv_vcc) {
        attribute = s_clkdrv_vcc_att;
    } else if (type == s_clkdrv_vss) {
        attribute = s_clkdrv_vss_att;
    } else {
        return;
    }
    // Two switch-box elements may resolve to one driver: its check and its
    // writes are made one task at a time.
    std::lock_guard<std::mutex> lock(m_mutex);
    // A driver that holds a value already has been set by the routing or by another element that
    // resolves to it. The test has to be made under the lock, together with the writes below.
    if (clkdrv.custom_attr_exists_and_set(attribute)) return;
    const auto clkdrv_it = m_clkdrv_to_mux_map.find(m_dbcm_device->get_tree()->get_symbol(clkdrv.get_id()));
    U2B2_ROUTING_CHECK(clkdrv_it != m_clkdrv_to_mux_map.end(), "clkdrv_it != m_clkdrv_to_mux_map.end()");
    DBCM_INSTANCE clkmux = clkdrv.get_parent_instance().get_child_instance(clkdrv_it->second);
    // A mux in use whose driver has no value yet is left for the power-down walk, which derives
    // the driver's value from the mux.
    if (clkmux.custom_attr_exists_and_set(sel)) return;
    clkmux.set_symbol(sel, CLKIN0);
    clkdrv.set_symbol(attribute, EN_DRV_0);
    if (m_debug_disable_unused_routing_muxes) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Setting clkmux to GND bcm attribute path = %s value = %s\n",
                        get_instance_path(clkmux).c_str(), CLKIN0.cname());
        msg_vdebug_impl(MSG_D_LEVEL_2, "Setting clkdrv to GND bcm attribute path = %s value = %s\n",
                        get_instance_path(clkdrv).c_str(), EN_DRV_0.cname());
    }
}

// True when the seam wire has a source besides the asking element: a different switch box, a
// fan-in of some other kind, or a wire of the same seam kind whose an_cc_clkdrv_bi driver has
// `sel` set to something other than MUX_DIS. A same-kind fan-in whose driver cannot be resolved
// counts as idle. The caller's cursor and configuration buffer are moved.
bool U2B2_JD_ROUTING::check_if_seam_driver_is_enabled(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge,
                                                      DYGR_KDL::CONFIG_DATA& config, DEV_ELEMENT_ENUM seam_kind,
                                                      DEV_GLOBAL_ID seam, DEV_GLOBAL_ID gid) const {
    const DYGR_KDL::EM_GID em_seam = m_emulator->get_emulator_gid(seam, true);
    if (em_seam == DYGR_KDL::EM_GID_NONE) return false;
    bool live = false;
    for (auto it = m_route_info->begin_fanin_gids(seam); it != m_route_info->end_fanin_gids(seam); ++it) {
        const DEV_GLOBAL_ID fanin = *it;
        const DEV_ELEMENT_ENUM kind = m_route_info->get_dev_element_from_gid(fanin);
        if (kind == KIND_SWITCH_BOX) {
            // The asking wire itself does not count as a source. Seam and switch box may feed each
            // other, and the wire would otherwise look driven by its own signal.
            if (fanin != gid) live = true;
        } else if (kind == seam_kind) {
            const DYGR_KDL::EM_GID em = m_emulator->get_emulator_gid(fanin, true);
            if (em == DYGR_KDL::EM_GID_NONE) continue;
            edge.update_edge(em, em_seam);
            if (!edge.valid()) continue;
            edge.get_mux_config(config);
            if (config.m_rtl_path.empty() && config.m_setting.empty()) continue;
            const DBCM_INSTANCE instance = resolve_instance_path(config, chip);
            if (!instance.is_valid() || instance.get_intent()->get_type() != an_cc_clkdrv_bi) continue;
            const KSYM setting = instance.get_symbol_if_valid(sel);
            if (!setting.is_null() && setting != MUX_DIS) live = true;
        } else {
            live = true;
        }
    }
    return live;
}

// --- Routing-settings validation -----------------------------------------------

namespace {
// Every instance at or below `start` of block type `type`, depth first; the
// subtree of a match is not searched.
void l_find_all_instances(DBCM_INSTANCE start, KSYM type, std::vector<DBCM_INSTANCE>& found) {
    if (!start.is_valid()) return;
    DBCM_CHIP& chip = *start.get_chip();
    const DBCM_TREE& tree = *chip.get_device()->get_tree();
    std::vector<std::int32_t> stack{start.get_id()};
    while (!stack.empty()) {
        const std::int32_t id = stack.back();
        stack.pop_back();
        if (tree.get_type(id) == type) {
            found.push_back(chip.get_instance(id));
            continue;
        }
        const std::vector<std::int32_t>& children = tree.get_child_ids(id);
        // Pushed in reverse so that the first child is popped first, which gives the matches in
        // the tree's order.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}
}  // namespace

// PW0 needs both the VID trait of the current part and the withdrawing setting to be off. The
// callers that choose a pulse put the medium one in place of a short one when this is false.
bool U2B2_JD_ROUTING::current_part_can_use_pw0() {
    const DEV_DEVICE* current_device = DMGR_UTILITY::get_current_device();
    U2B2_ROUTING_CHECK(current_device != nullptr, "current_device != nullptr");
    const DEV_BASIC_INFO* basic_info = current_device->get_basic_info();
    U2B2_ROUTING_CHECK(basic_info != nullptr, "basic_info != nullptr");
    return DEV_PART_MANAGER().test_part_trait_of(basic_info->get_part_enum(), DEV_PART_TRAIT_VID) &&
           !s_disallow_pw0_for_vid_parts;
}

// `child` must be one of the generic names of the table. Another name gives an empty range and so
// the invalid instance, even if the block has a child of that name.
DBCM_INSTANCE U2B2_JD_ROUTING::get_child_instance_for_current_family(DBCM_INSTANCE instance, KSYM child) {
    // The family's own names first, the child's name itself last.
    auto [first, last] = l_p_mux_child_bcm_name_to_family_name.equal_range(U2B2_BCM_SYMBOL(child));
    for (auto it = std::make_reverse_iterator(last); it != std::make_reverse_iterator(first); ++it) {
        DBCM_INSTANCE candidate = instance.get_child_instance_if_valid(it->second);
        if (candidate.is_valid()) return candidate;
    }
    return DBCM_INSTANCE();
}

void U2B2_JD_ROUTING::validate_routing_settings(DBCM_CHIP& chip) {
    GEN_PROFILE_BIN_SCOPE bin("U2B2_ROUTING::validate_routing_settings", "U2B2_ROUTING");
    const std::vector<std::int32_t>& blocks = m_dbcm_device->get_top_level_block_ids();
    if (blocks.empty()) return;
    tbb::task_group_context context;
    LOOP_ERROR error(context);
    tbb::parallel_for_each(
        blocks.begin(), blocks.end(), [&](std::int32_t id) { error.run([&] { validate_top_level_block(chip, id); }); },
        context);
    error.rethrow();
}

// The pulse generators of one top-level block must share one `sel`. Those already set are
// compared; a difference is an internal error that lists them with their P-mux, and the unset ones
// take the common value. With PW1, unset and PW1 the middle one becomes PW1; with PW1 and PW2 the
// check fails. It writes to its own block alone, so the tasks need no lock.
void U2B2_JD_ROUTING::validate_top_level_block(DBCM_CHIP& chip, std::int32_t block_id) const {
    const DBCM_TREE& tree = *m_dbcm_device->get_tree();
    if (m_dbcm_device->is_excluded_top_level_block(tree.get_symbol(block_id))) return;
    const DBCM_INSTANCE block = chip.get_instance(block_id);
    std::vector<DBCM_INSTANCE> pgs;
    l_find_all_instances(block, rt_p_mux_pulse_gen, pgs);
    std::vector<DBCM_INSTANCE> missing;
    KSYM common;
    bool mismatch = false;
    for (const DBCM_INSTANCE& pg : pgs) {
        const KSYM setting = pg.get_symbol(sel);
        if (setting.is_null()) {
            missing.push_back(pg);
        } else if (common.is_null()) {
            common = setting;
        } else if (setting != common) {
            mismatch = true;
        }
    }
    if (mismatch) {
        std::string text =
            "Due to a hardware restriction, all HiPI PG in the same top-level routing BCM must have the same pulse "
            "width setting.\n";
        text += "Top level block instance " + m_dbcm_device->get_path_str(block_id, '/') +
                " [type: " + tree.get_type(block_id).get_symbol().cname() + "]" +
                " contains PGs with mismatached settings.\n";
        const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
        U2B2_ROUTING_CHECK(device != nullptr, "device != nullptr");
        const DEV_DIE_INFO* dev_die_info = device->get_die_info();
        U2B2_ROUTING_CHECK(dev_die_info != nullptr, "dev_die_info != nullptr");
        const DYGR_DIE_INFO* dygr_die_info = dev_die_info->get_dygr_die_info();
        U2B2_ROUTING_CHECK(dygr_die_info != nullptr, "dygr_die_info != nullptr");
        const DYGR_KDL::NODE_API& nodes = *create_routing_thread_local_data()->get_node_api();
        const std::string block_path = m_dbcm_device->get_path_str(block_id, '/').substr(1);
        const std::string emulator_block = m_dbcm_device->get_emulator_block_name(lookup_bcm(block_path));
        for (const DBCM_INSTANCE& pg : pgs) {
            const KSYM setting = pg.get_symbol(sel);
            if (setting.is_null()) continue;
            const DBCM_INSTANCE p_mux_inst = pg.get_parent_instance();
            U2B2_ROUTING_CHECK(p_mux_inst.is_valid(), "p_mux_inst.is_valid()");
            std::string port = m_dbcm_device->get_path_str(p_mux_inst.get_id(), '/').substr(1) + ":clk_pulse";
            const std::string::size_type slash = port.find('/');
            // The emulator has a name of its own for the block, so the first component is
            // exchanged: with the emulator name E, top/a/b:clk_pulse becomes E/a/b:clk_pulse.
            // Without this the port lookup below would not find the P-mux.
            port = emulator_block + (slash == std::string::npos ? std::string() : port.substr(slash));
            const DEV_GLOBAL_ID pmux_gid =
                m_emulator->get_dygr_gid(nodes.get_emulator_gid(nodes.find_port_by_path(port)));
            const DYGR_ROUTE_INFO* route_info = dygr_die_info->get_route_info();
            text += "\tPG instance name: " + m_dbcm_device->get_path_str(pg.get_id(), '/');
            text += ZOLTRA::fmt_sprintf(" [associated PMUX gid: %u]", pmux_gid);
            text += " [associated PMUX location string: " +
                    (route_info != nullptr ? route_info->get_element_name(pmux_gid) : std::string()) + "]";
            text += "\n";
            text += "\t\thas 'sel' attribute set to: " + setting.get_full_name() + "\n";
        }
        text +=
            "An algorithm must have incorrectly set the PW on two or more HiPI atoms placed in the same top-level "
            "block to different settings.";
        U2B2_ROUTING_FAIL(text);
    }
    if (common.is_null()) {
        // No generator of the block has a value. On a part that may use PW0 they stay unset; on
        // the others each gets PW1.
        if (!current_part_can_use_pw0()) {
            for (DBCM_INSTANCE& pg : missing) pg.set_symbol(sel, HS::PW1);
        }
        return;
    }
    for (DBCM_INSTANCE& pg : missing) {
        // Walked while `sel` is still missing, so the generator gets the power mode of an unused
        // one. Setting the common value first would make the walk take it for a generator in use.
        // The walk may fill `sel` itself, and the next line replaces that value.
        traverse_bcm_tree_and_disable_unused_routing_muxes(pg);
        pg.set_symbol(sel, common);
    }
}

// --- Hyper-register attribute builders -------------------------------------

namespace {

bool hipi_debug_lines(bool debug) { return debug && msg_vdebug_is_enabled(MSG_D_LEVEL_2); }

// The hyper-register settings' values in their checked configuration-model
// form, made once: every register's records take them.
struct HIPI_VALUES {
    U2B2_BCM_SYMBOL m_init_one{HS::INIT_ONE}, m_init_zero{HS::INIT_ZERO};
    U2B2_BCM_SYMBOL m_pw0{HS::PW0}, m_pw1{HS::PW1}, m_pw2{HS::PW2};
    U2B2_BCM_SYMBOL m_rpi_sel{HS::rpi_sel}, m_inv{HS::INV}, m_non_inv{HS::NON_INV};
};
const HIPI_VALUES& hipi_values() {
    // Made on first use and shared by all threads; the language makes the initialisation of such a
    // local static safe against several first callers.
    static const HIPI_VALUES s_values;
    return s_values;
}

bool is_hipi_latch(const DBCM_INSTANCE& instance, KSYM latch, KSYM latch_red) {
    const KSYM type = instance.get_intent()->get_type();
    return type == latch || type == latch_red;
}

// Reads of one hyper-register atom made ahead of its translation: its clock
// and data terminals and their first routing nodes. They only read the
// netlist and the routing store, so a run makes them for several atoms in
// turn and those atoms' memory reads overlap instead of following each other.
struct HIPI_AHEAD {
    // Ties the entry to one atom. append_hipi_atom compares this pointer with the atom it
    // translates and reads everything itself when they differ.
    const CDB_ATOM_NODE* m_atom = nullptr;
    const CDB_ATOM_ITERM* m_clock = nullptr;
    const CDB_ATOM_ITERM* m_data = nullptr;
    int m_clock_leaf = KGL::INVALID_ID;
    int m_data_node = KGL::INVALID_ID;
    int m_source_node = KGL::INVALID_ID;
    // With m_has_edge: the routing element feeding the register, the
    // emulator ids of both, and the configuration of that edge resolved to
    // its instance (m_config empty when the edge has none). With m_on_edge,
    // m_edge (a cursor of the run's own) was moved onto that edge and stays
    // there for the atom's translation.
    bool m_has_edge = false;
    bool m_on_edge = false;
    DYGR_KDL::EDGE_API* m_edge = nullptr;
    DEV_GLOBAL_ID m_source = DEV_ILLEGAL_GLOBAL_ID;
    DYGR_KDL::EM_GID m_em_hipi = DYGR_KDL::EM_GID_NONE;
    DYGR_KDL::EM_GID m_em_source = DYGR_KDL::EM_GID_NONE;
    DYGR_KDL::CONFIG_DATA m_config;
    DBCM_INSTANCE m_instance;
};

}  // namespace

// What one run of atoms has looked up, kept for the run's later registers. It belongs to a single
// call of `translate` on one thread and needs no lock. It must not be carried into another run:
// the remembered `sel` and `rpi_sel` values describe records in this run's own list, not the state
// of the chip.
struct U2B2_JD_ROUTING::HIPI_MEMO {
    // The last instance path of instance_of_port_folder and its answer, with
    // the node each of its walked segments led to: the segment ending at
    // m_end (a '/' or the path's end) of m_folder. A later path sharing
    // whole leading segments starts its walk below them.
    struct FOLDER_STEP {
        std::size_t m_end;
        std::int32_t m_node;
    };
    bool m_has_folder = false;
    std::string m_folder;
    std::int32_t m_folder_instance = 0;
    std::vector<FOLDER_STEP> m_folder_steps;
    // The last P-mux configuration whose instance, pulse generator, input
    // mux and rpi were all found directly below it, and those instances.
    bool m_has_pmux = false;
    KSYM m_pmux_block;
    std::string m_pmux_path;
    DBCM_INSTANCE m_pg;
    DBCM_INSTANCE m_rpi;
    // The values this run last recorded for m_pg's `sel` and m_rpi's
    // `rpi_sel` (null: none yet). The run's records of one instance are
    // written in their order and together, so a record repeating the last
    // value of its setting would change nothing and is left out: the
    // registers behind one P-mux mostly ask for the same values.
    U2B2_BCM_SYMBOL m_pg_sel;
    U2B2_BCM_SYMBOL m_rpi_sel;
    // The (driver, P-mux) edge on which that P-mux was found, if known.
    bool m_has_pmux_em_edge = false;
    std::pair<DYGR_KDL::EM_GID, DYGR_KDL::EM_GID> m_pmux_em_edge;
    // The registers and pulse widths the last P-mux check read.
    std::vector<std::pair<const CDB_ATOM_NODE*, TDC_PULSE_WIDTH_ENUM>> m_widths;
    // The last clock port asked and its instance and port name.
    bool m_has_clock = false;
    DYGR_KDL::EM_HIER_NODE m_clock_node;
    std::int32_t m_clock_instance = -1;
    KSYM m_clock_port;
    // The P-mux node last found in, or added to, the call's checked set.
    int m_listed_pmux_node = KGL::INVALID_ID;
    // The last register's clock path, and what was read of its P-mux (or
    // LAB wire): its emulator id and kind, and its driver's emulator id for
    // a P-mux. The registers clocked by one wire share them.
    bool m_has_clock_path = false;
    HIPI_CLOCK_PATH m_clock_path;
    DYGR_KDL::EM_GID m_em_pmux = DYGR_KDL::EM_GID_NONE;
    DEV_ELEMENT_ENUM m_pmux_kind = DEV_ELEMENT_INVALID;
    DYGR_KDL::EM_GID m_em_driver = DYGR_KDL::EM_GID_NONE;
    // The last (driver, P-mux) edge asked for its clock port, and the port.
    bool m_has_pmux_clock_port = false;
    std::pair<DYGR_KDL::EM_GID, DYGR_KDL::EM_GID> m_pmux_edge;
    DYGR_KDL::EM_HIER_NODE m_pmux_clock_port;
    // What was read ahead for the atom being translated, if anything.
    const HIPI_AHEAD* m_ahead = nullptr;
    // Port-name symbols asked in this run, by their names' hashes: the
    // registers' ports share a few names. A name that is no symbol is kept
    // as such too (the configuration model's names do not change while a
    // translation runs).
    struct PORT_NAME {
        bool m_known = false;
        std::string m_name;
        KSYM m_symbol;
    };
    std::array<PORT_NAME, 256> m_port_names;
    // What the texts of ports met in this run gave, by their path keys
    // (the registers' ports share a few folders and names): a folder's
    // instance and a name's symbol. Each key has two places, the newer
    // entry first, so that two keys often met together that fall on one
    // set do not keep pushing each other out.
    template <class VALUE, std::size_t SETS>
    struct KEYED_TABLE {
        struct ENTRY {
            bool m_known = false;
            DYGR_KDL::PORT_PATH_KEY m_key;
            VALUE m_value{};
        };
        std::array<std::array<ENTRY, 2>, SETS> m_sets;
        const VALUE* find(const DYGR_KDL::PORT_PATH_KEY& key) const {
            for (const ENTRY& entry : m_sets[key_slot(key, SETS)]) {
                if (entry.m_known && entry.m_key == key) return &entry.m_value;
            }
            return nullptr;
        }
        void put(const DYGR_KDL::PORT_PATH_KEY& key, VALUE value) {
            std::array<ENTRY, 2>& set = m_sets[key_slot(key, SETS)];
            // The newer entry moves to the second place unless it has the same key, so storing a
            // key again does not push the other one out.
            if (!(set[0].m_known && set[0].m_key == key)) set[1] = set[0];
            set[0] = {true, key, value};
        }
    };
    KEYED_TABLE<std::int32_t, 32> m_keyed_folders;
    KEYED_TABLE<KSYM, 128> m_keyed_names;
    // The logical-port ids of the terminal port symbols met in this run (a
    // register's terminals have a few port types), and the logical port of
    // a terminal made with them.
    struct PORT_TYPE_ID {
        bool m_known = false;
        KSYM m_symbol;
        KSYM m_port_id;
    };
    std::array<PORT_TYPE_ID, 8> m_port_type_ids;
    template <class TERM>
    U2B2_LOGICAL_PORT logical_port(const TERM* term) {
        // A missing terminal has no port symbol to look up and goes straight to the factory.
        if (term == nullptr) return U2B2_LOGICAL_PORT_FACTORY::create(term);
        const KSYM symbol = term->get_port_symbol();
        PORT_TYPE_ID& entry = m_port_type_ids[symbol.get_id() % m_port_type_ids.size()];
        // Symbols that fall on the same place replace each other. The stored symbol is compared,
        // so a clash costs a fresh lookup and does not give another port's id.
        if (!entry.m_known || entry.m_symbol != symbol)
            entry = {true, symbol, U2B2_LOGICAL_PORT_FACTORY::port_id_of(term)};
        return U2B2_LOGICAL_PORT_FACTORY::create(term, entry.m_port_id);
    }
    static std::size_t key_slot(const DYGR_KDL::PORT_PATH_KEY& key, std::size_t size) {
        // The high bits of a product depend on the low bits of its factors, so the slot is taken
        // from bit 40 upwards. With the low bits alone, keys that differ in their upper parts
        // would crowd onto the same slots.
        const std::uint64_t h =
            key.m_word1 * 0x9E3779B97F4A7C15u ^ (key.m_word2 + 0x632BE59BD9B4E019u) * 0xBF58476D1CE4E5B9u;
        return static_cast<std::size_t>(h >> 40) % size;
    }
};

// Needs both halves, folder and name. If either is new, the outputs are left untouched and the
// caller reads the texts.
bool U2B2_JD_ROUTING::known_keyed_port(const DYGR_KDL::PORT_PATH_KEYS& keys, const HIPI_MEMO& memo,
                                       std::int32_t& instance, KSYM& port) {
    const std::int32_t* folder = memo.m_keyed_folders.find(keys.m_folder);
    const KSYM* name = folder != nullptr ? memo.m_keyed_names.find(keys.m_name) : nullptr;
    if (name == nullptr) return false;
    instance = *folder;
    port = *name;
    return true;
}

void U2B2_JD_ROUTING::remember_keyed_port(const DYGR_KDL::PORT_PATH_KEYS& keys, std::int32_t instance, KSYM port,
                                          HIPI_MEMO& memo) {
    memo.m_keyed_folders.put(keys.m_folder, instance);
    memo.m_keyed_names.put(keys.m_name, port);
}

KSYM U2B2_JD_ROUTING::port_name_symbol(std::string_view name, HIPI_MEMO& memo) {
    // The hash picks one of 256 places and the whole name is compared there, so two names on one
    // place only displace each other. A new name is copied, because the caller's view need not
    // outlive the call.
    HIPI_MEMO::PORT_NAME& entry = memo.m_port_names[std::hash<std::string_view>{}(name) % memo.m_port_names.size()];
    if (entry.m_known && entry.m_name == name) return entry.m_symbol;
    entry.m_known = true;
    entry.m_name.assign(name);
    entry.m_symbol = lookup_bcm(name);
    return entry.m_symbol;
}

// Appends the power-up value of one register's latch, INIT_ONE or INIT_ZERO. The latch is either
// the instance of the edge's mux or exactly one of its sub-muxes; none or several are an internal
// error. `edge` must stand on the register's edge even when the configuration is already known,
// because the sub-muxes are read from it.
void U2B2_JD_ROUTING::append_hipi_ff_attribute(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, DYGR_KDL::CONFIG_DATA& config,
                                               bool power_up, std::vector<HIPI_BCM_ATTRIBUTE>& records,
                                               const DYGR_KDL::CONFIG_DATA* known,
                                               const DBCM_INSTANCE* known_instance) const {
    U2B2_ROUTING_CHECK(edge.valid(), "edge_api->valid()");
    // A known configuration was read on this same edge: it is not read again.
    const bool is_known = known != nullptr && known_instance != nullptr && !known->empty();
    if (!is_known) edge.get_mux_config(config);
    const DYGR_KDL::CONFIG_DATA& mux = is_known ? *known : config;
    U2B2_ROUTING_CHECK(!mux.empty(), "!config_data->empty()");
    // The instance depends only on the top block and the path.
    const DBCM_INSTANCE instance = is_known ? *known_instance : resolve_instance_path(mux, chip);
    if (!instance.is_valid()) {
        const std::string block = mux.m_top_block.is_null() ? std::string() : mux.m_top_block.cname();
        const bool block_exists =
            !mux.m_top_block.is_null() && m_dbcm_device->get_tree()->get_child(0, mux.m_top_block) != -1;
        // The two messages tell a missing top-level block from a path that is missing below an
        // existing block, since the causes are looked for in different places.
        if (!block_exists) {
            U2B2_ROUTING_FAIL("Top level BCM " + block +
                              " doesn't even exist.\nPossible causes (in order of decreasing likelihood):\n1. The "
                              ".bcm.xml files were not checked into one of the "
                              "p4/velmora/icd_data/<family>/<device>/... directories\n2. There was a mismatch "
                              "between KDL and DBCM\n");
        }
        U2B2_ROUTING_FAIL("Cannot find BCM instance " + block + mux.m_rtl_path +
                          " but top level block exists.\nPossibly caused by a mismatch between KDL and DBCM\n");
    }
    // The path is built only for the debug line and the messages.
    const auto path = [&] { return m_dbcm_device->get_path_str(instance.get_id(), '/'); };
    if (hipi_debug_lines(m_debug)) msg_vdebug_impl(MSG_D_LEVEL_2, "%s\n", path().c_str());
    const U2B2_BCM_SYMBOL value = power_up ? hipi_values().m_init_one : hipi_values().m_init_zero;
    if (is_hipi_latch(instance, rt_hipi_latch, rt_hipi_latch_red)) {
        records.emplace_back(instance, m_hipi_init_attribute, value);
        return;
    }
    const std::uint32_t count = edge.num_sub_mux_configs();
    if (count == 0) U2B2_ROUTING_FAIL("Expected sub-bcms under instance " + path());
    int found = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Overwrites `config`, to which `mux` may refer. The instance has been resolved above, and
        // `mux` is not read after this point.
        edge.get_sub_mux_config(i, config);
        const DBCM_INSTANCE sub = find_dbcm_descendant_instance(instance, config.m_rtl_path);
        if (sub.is_valid() && is_hipi_latch(sub, rt_hipi_latch, rt_hipi_latch_red)) {
            records.emplace_back(sub, m_hipi_init_attribute, value);
            ++found;
        }
    }
    if (found != 1) {
        U2B2_ROUTING_FAIL("Expected to find exactly 1 rt_hipi_latch under instance " + path() + ", but found " +
                          std::to_string(found) + " instead");
    }
}

// Appends up to two records for a P-mux: the pulse width on its generator and the clock polarity
// on the rpi block. The instances come from the memo when the edge or its configuration is the
// last one again, else from a fresh search. When the memo answers by edge, the cursor is not
// moved, so a caller must not count on it standing on the P-mux afterwards.
void U2B2_JD_ROUTING::append_pulse_and_invert(DBCM_CHIP& chip, DYGR_KDL::EDGE_API& edge, DYGR_KDL::CONFIG_DATA& config,
                                              TDC_PULSE_WIDTH_ENUM width, bool inverted,
                                              std::vector<HIPI_BCM_ATTRIBUTE>& records, bool pulse_wanted,
                                              HIPI_MEMO* memo,
                                              const std::pair<DYGR_KDL::EM_GID, DYGR_KDL::EM_GID>* em_edge) const {
    // The pulse generator's `sel` for the register's pulse width.
    const HIPI_VALUES& values = hipi_values();
    // MEDIUM gives PW1, LONG gives PW2 and SHORT gives PW0, or PW1 on a part that may not use PW0.
    // The latch width is refused here, while append_lab_hipi_settings turns it into NO_DELAY.
    const auto pulse_sel_value = [&values](TDC_PULSE_WIDTH_ENUM width) {
        U2B2_BCM_SYMBOL value;
        switch (width) {
            case TDC_PULSE_WIDTH_MEDIUM:
                value = values.m_pw1;
                break;
            case TDC_PULSE_WIDTH_LONG:
                value = values.m_pw2;
                break;
            case TDC_PULSE_WIDTH_SHORT:
                if (current_part_can_use_pw0()) {
                    value = values.m_pw0;
                } else {
                    MSG_HACK_WARNING(U2B2_ROUTING_MODULE_TAG, U2B2_ROUTING_SOURCE_UNIT, "the routing team", 427853,
                                     "Overriding pulse_width value to PW1 due to silicon issue");
                    value = values.m_pw1;
                }
                break;
            default:
                U2B2_ROUTING_FAIL("Possibly invalid pulse width enum passed in: " +
                                  std::to_string(static_cast<int>(width)));
        }
        return value;
    };
    // The registers behind one P-mux ask for its instances in turn; without
    // debug lines the last P-mux's are reused when all were found below it,
    // on the same edge (its configuration is the same) or on another edge
    // of the same configuration.
    const bool memo_usable = memo != nullptr && memo->m_has_pmux && !m_debug;
    const auto record_on_memo = [&] {
        if (pulse_wanted) {
            const U2B2_BCM_SYMBOL value = pulse_sel_value(width);
            // Compares with the last value recorded in this run: three registers asking for PW1,
            // PW1 and PW2 give two records. After the memo was cleared the remembered value is
            // null, so the next one is recorded whatever it is.
            if (value != memo->m_pg_sel) {
                records.emplace_back(memo->m_pg, m_sel_attribute, value);
                memo->m_pg_sel = value;
            }
        }
        const U2B2_BCM_SYMBOL polarity = inverted ? values.m_inv : values.m_non_inv;
        if (polarity != memo->m_rpi_sel) {
            records.emplace_back(memo->m_rpi, values.m_rpi_sel, polarity);
            memo->m_rpi_sel = polarity;
        }
    };
    if (memo_usable && em_edge != nullptr && memo->m_has_pmux_em_edge && memo->m_pmux_em_edge == *em_edge) {
        record_on_memo();
        return;
    }
    if (em_edge != nullptr) edge.update_edge(em_edge->first, em_edge->second);
    U2B2_ROUTING_CHECK(edge.valid(), "edge_api->valid()");
    edge.get_mux_config(config);
    U2B2_ROUTING_CHECK(!config.empty(), "!config_data->empty()");
    if (memo_usable && config.m_top_block == memo->m_pmux_block && config.m_rtl_path == memo->m_pmux_path) {
        record_on_memo();
        return;
    }
    // The records below may touch the memo's instances by another path: what
    // the memo knows of their values no longer holds.
    if (memo != nullptr) {
        memo->m_pg_sel = U2B2_BCM_SYMBOL();
        memo->m_rpi_sel = U2B2_BCM_SYMBOL();
    }
    const DBCM_INSTANCE instance = resolve_instance_path(config, chip);
    U2B2_ROUTING_CHECK(instance.is_valid(), "instance.is_valid()");
    const auto path = [&] { return m_dbcm_device->get_path_str(instance.get_id(), '/'); };
    if (hipi_debug_lines(m_debug)) msg_vdebug_impl(MSG_D_LEVEL_2, "%s\n", path().c_str());
    DBCM_INSTANCE pg = get_child_instance_for_current_family(instance, HS::pg);
    DBCM_INSTANCE xin = get_child_instance_for_current_family(instance, HS::x_inmux);
    // Taken before the fallback below, because the memo may keep only a P-mux whose generator lies
    // below its own instance.
    const bool pg_below = pg.is_valid();
    if (!pg.is_valid()) {
        MSG_HACK_WARNING(U2B2_ROUTING_MODULE_TAG, U2B2_ROUTING_SOURCE_UNIT, "the routing team", 468145,
                         "For BR and most fake BR devices, the PMUX node is the RPI DBCM_INSTANCE");
        // The edge led to the block that holds `rpi` itself. The generator is then looked for next
        // to that block, and the block takes the place of the input mux.
        pg = get_child_instance_for_current_family(instance.get_parent_instance(), HS::pg);
        xin = instance;
    }
    const auto missing = [&path](const char* name) {
        return std::string("Could not find valid BCM instance for ") + name + " under DBCM_INSTANCEs " + path() +
               " or its parent\n";
    };
    // Stays null when no pulse is wanted and goes into the memo like that, so the next register
    // that does want one still makes its record.
    U2B2_BCM_SYMBOL pulse;
    if (pulse_wanted) {
        if (!pg.is_valid()) U2B2_ROUTING_FAIL(missing("pg"));
        pulse = pulse_sel_value(width);
        records.emplace_back(pg, m_sel_attribute, pulse);
    }
    if (!xin.is_valid()) U2B2_ROUTING_FAIL(missing("x_inmux"));
    // A record on a missing `rpi` would write nowhere; it is left out.
    const DBCM_INSTANCE rpi = xin.get_child_instance(HS::rpi);
    if (!rpi.is_valid()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No rpi instance below %s; rpi_sel not set\n",
                        m_dbcm_device->get_path_str(xin.get_id(), '/').c_str());
        // The memo keeps the earlier P-mux here, but the values it knew were cleared above, so the
        // next register on that P-mux records its settings in full.
        return;
    }
    const U2B2_BCM_SYMBOL polarity = inverted ? values.m_inv : values.m_non_inv;
    records.emplace_back(rpi, values.m_rpi_sel, polarity);
    if (memo != nullptr) {
        memo->m_has_pmux = pg_below && xin.is_valid() && pg.is_valid();
        memo->m_pmux_block = config.m_top_block;
        memo->m_pmux_path = config.m_rtl_path;
        memo->m_pg = pg;
        memo->m_rpi = rpi;
        memo->m_pg_sel = pulse;
        memo->m_rpi_sel = polarity;
        memo->m_has_pmux_em_edge = em_edge != nullptr;
        if (em_edge != nullptr) memo->m_pmux_em_edge = *em_edge;
    }
}

// Sets the pulse of one of the two register clocks of a LAB and, for an inverted clock, its
// row-clock input. The block is found from the position of the clock wire, and the wire's index
// tells xhipi_clk0 from xhipi_clk1; a wire that is neither is an internal error.
void U2B2_JD_ROUTING::append_lab_hipi_settings(DBCM_CHIP& chip, const CDB_ATOM_NODE* /*atom*/, std::uint32_t clock_gid,
                                               TDC_PULSE_WIDTH_ENUM width, bool inverted, int hipiclk0_index,
                                               int hipiclk1_index, std::vector<HIPI_BCM_ATTRIBUTE>& records) const {
    const DYGR_ROUTE_ELEMENT* element = m_route_info->get_route_element(clock_gid);
    U2B2_ROUTING_CHECK(element != nullptr, "m_active.is_valid()");
    const int x = element->get_x(), y = element->get_y(), z = element->get_z();
    const DBCM_INSTANCE lab = chip.get_instance(m_dbcm_device->get_instance_id_at(x, y, z));
    const DBCM_INSTANCE xlabclk = lab.get_child_instance(HS::xsecmux).get_child_instance(HS::xlabclk);
    const auto kind = static_cast<DEV_ELEMENT_ENUM>(282);
    const auto at = [&](int index) {
        return m_route_info->get_gid(kind, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                     static_cast<std::uint32_t>(z), static_cast<std::uint32_t>(index));
    };
    U2B2_BCM_SYMBOL clock_sym;
    // The gids of the two clock ports at the wire's own position are computed and compared with
    // the wire. An index alone would not do, as wires of the same kind exist at other positions.
    if (clock_gid == at(hipiclk1_index)) {
        clock_sym = HS::xhipi_clk1;
    } else if (clock_gid == at(hipiclk0_index)) {
        clock_sym = HS::xhipi_clk0;
    }
    U2B2_ROUTING_CHECK(!clock_sym.is_null(), "xhipi_clk_sym");
    const DBCM_INSTANCE clock = xlabclk.get_child_instance(clock_sym);
    U2B2_BCM_SYMBOL delay;
    switch (width) {
        case TDC_PULSE_WIDTH_LONG:
            delay = HS::LONG_PULSE;
            break;
        case TDC_PULSE_WIDTH_MEDIUM:
            delay = HS::MEDIUM_PULSE;
            break;
        case TDC_PULSE_WIDTH_LATCH:
            delay = HS::NO_DELAY;
            break;
        case TDC_PULSE_WIDTH_SHORT:
            if (current_part_can_use_pw0()) {
                delay = HS::SMALL_PULSE;
            } else {
                MSG_HACK_WARNING(U2B2_ROUTING_MODULE_TAG, U2B2_ROUTING_SOURCE_UNIT, "the routing team", 427853,
                                 "Overriding pulse_width value to MEDIUM_PULSE due to silicon issue");
                delay = HS::MEDIUM_PULSE;
            }
            break;
        default:
            U2B2_ROUTING_FAIL("Possibly invalid pulse width enum passed in: " +
                              std::to_string(static_cast<int>(width)));
    }
    // A setting for the whole device replaces the width just chosen for the register. A pmux
    // setting and its lab counterpart act alike here, and the checks in the branches stop on
    // contradicting settings instead of letting the order decide.
    if (s_use_short_pulse_width_for_pmux || s_use_short_pulse_width_for_lab_pmux) {
        U2B2_ROUTING_CHECK(
            !s_use_medium_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux && !s_use_no_pulse_for_lab_pmux,
            "!s_use_medium_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux && !s_use_no_pulse_for_lab_pmux");
        delay = HS::SMALL_PULSE;
    } else if (s_use_medium_pulse_width_for_pmux || s_use_medium_pulse_width_for_lab_pmux) {
        U2B2_ROUTING_CHECK(
            !s_use_long_pulse_width_for_pmux && !s_use_no_pulse_for_lab_pmux,
            "!s_use_short_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux && !s_use_no_pulse_for_lab_pmux");
        delay = HS::MEDIUM_PULSE;
    } else if (s_use_long_pulse_width_for_pmux || s_use_long_pulse_width_for_lab_pmux) {
        U2B2_ROUTING_CHECK(
            !s_use_no_pulse_for_lab_pmux,
            "!s_use_short_pulse_width_for_pmux && !s_use_medium_pulse_width_for_pmux && !s_use_no_pulse_for_lab_pmux");
        delay = HS::LONG_PULSE;
    } else if (s_use_no_pulse_for_lab_pmux) {
        delay = HS::NO_DELAY;
    }
    records.emplace_back(clock, HS::pulgen_del_setting, delay);
    if (!inverted) return;
    // The polarity is changed relative to the row clock that is in the chip now, so the routing of
    // this clock must have been written before the registers are translated. An input that is
    // still unset is an internal error.
    const KSYM current = clock.get_symbol(HS::smxclk_inputs);
    U2B2_ROUTING_CHECK(!current.is_null(), "smxclk_inputs attribute not set on instance " +
                                               m_dbcm_device->get_path_str(clock.get_id(), '/'));
    const auto it = l_rowclk_to_inverted_rowclk_map.find(U2B2_BCM_SYMBOL(current));
    U2B2_ROUTING_CHECK(it != l_rowclk_to_inverted_rowclk_map.end(),
                       std::string("Symbol not found in rowclk map: ") + current.cname());
    records.emplace_back(clock, HS::smxclk_inputs, it->second);
}

// --- Hyper-register removal ------------------------------------------------

void U2B2_JD_ROUTING::unset_hipi(DBCM_CHIP& chip, const CDB_RE_ROUTING_INCREMENTAL_DB* routing_diff) {
    // Puts the latches of removed registers back into their unused state. append_hipi_ff_attribute
    // serves only to find the latch instance here: the value in its record is not written. The
    // routing change is what names the registers, so without one there is nothing to do.
    GEN_PROFILE_BIN_SCOPE bin("U2B2_ROUTING::unset_hipi", "U2B2_ROUTING");
    if (routing_diff == nullptr) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No routing diff passed in.\n");
        return;
    }
    const bool debug = hipi_debug_lines(m_debug);
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs =
        u2b2_removed_hipi_edges(*m_route_info, *routing_diff, debug);
    if (pairs.empty()) return;
    U2B2_ROUTING_CHECK(m_emulator != nullptr, "m_emulator != nullptr");
    tbb::task_group_context context;
    LOOP_ERROR error(context);
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, pairs.size(), 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
            error.run([&] {
                U2B2_ROUTING_THREAD_LOCAL_DATA& data = *create_routing_thread_local_data();
                DYGR_KDL::EDGE_API& edge = *data.get_edge_api();
                DYGR_KDL::CONFIG_DATA& config = *data.get_config_data();
                std::vector<HIPI_BCM_ATTRIBUTE> records;
                for (std::size_t i = range.begin(); i != range.end(); ++i) {
                    const auto [src_gid, dest_gid] = pairs[i];
                    U2B2_ROUTING_CHECK(src_gid != DEV_ILLEGAL_GLOBAL_ID, "src_gid != DEV_ILLEGAL_GLOBAL_ID");
                    U2B2_ROUTING_CHECK(dest_gid != DEV_ILLEGAL_GLOBAL_ID, "dest_gid != DEV_ILLEGAL_GLOBAL_ID");
                    edge.update_edge(m_emulator->get_emulator_gid(src_gid, true),
                                     m_emulator->get_emulator_gid(dest_gid, true));
                    append_hipi_ff_attribute(chip, edge, config, false, records);
                }
                std::lock_guard<std::mutex> lock(m_mutex);
                for (HIPI_BCM_ATTRIBUTE& record : records) {
                    // The reset has to come before the walk, which fills missing attributes only;
                    // the old power-up value would otherwise survive.
                    record.m_instance.reset_all();
                    traverse_bcm_tree_and_disable_unused_routing_muxes(record.m_instance);
                }
            });
        },
        tbb::auto_partitioner(), context);
    error.rethrow();
}

// --- Hyper-register pulse phase --------------------------------------------

U2B2_BCM_SYMBOL U2B2_JD_ROUTING::select_global_pmux_pulse_width(bool short_on, bool medium_on, bool long_on) {
    // Gives the width for all P-muxes when one of the settings is on, and null when none is, in
    // which case the widths of the registers stand. Two settings at once fail the check in the
    // branch that is reached first.
    if (short_on) {
        U2B2_ROUTING_CHECK(!medium_on && !long_on,
                           "!s_use_medium_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux");
        return HS::PW0;
    }
    if (medium_on) {
        U2B2_ROUTING_CHECK(!long_on, "!s_use_short_pulse_width_for_pmux && !s_use_long_pulse_width_for_pmux");
        return HS::PW1;
    }
    if (long_on) return HS::PW2;
    return U2B2_BCM_SYMBOL();
}

// Writes one width to the generator of each P-mux of this kind on the device, whether a register
// uses it or not. A P-mux is resolved through the edge from its first fan-in, so one without
// fan-ins is an internal error. It has to run after the registers' own settings, which it
// overrides.
void U2B2_JD_ROUTING::set_global_pmux_pulse_width(DBCM_CHIP& chip, U2B2_BCM_SYMBOL width) {
    U2B2_ROUTING_CHECK(m_emulator != nullptr, "m_emulator != nullptr");
    const auto kind = static_cast<DEV_ELEMENT_ENUM>(1929);
    iter_over_all_gids_in_parallel(kind, [&](const DEV_GLOBAL_ID* begin, const DEV_GLOBAL_ID* end) {
        U2B2_ROUTING_THREAD_LOCAL_DATA& data = *create_routing_thread_local_data();
        DYGR_KDL::EDGE_API& edge = *data.get_edge_api();
        DYGR_KDL::CONFIG_DATA& config = *data.get_config_data();
        // Two P-muxes may share the pulse generator of a common parent, so
        // the writes of a chunk go into the chip under m_mutex.
        std::vector<DBCM_INSTANCE> pulse_generators;
        for (const DEV_GLOBAL_ID* g = begin; g != end; ++g) {
            const DEV_GLOBAL_ID gid = *g;
            const auto first_fanin = m_route_info->begin_fanin_gids(gid);
            U2B2_ROUTING_CHECK(first_fanin != m_route_info->end_fanin_gids(gid),
                               "Found no drivers for P-mux GID " + std::to_string(gid));
            const DEV_GLOBAL_ID driver = *first_fanin;
            const DYGR_KDL::EM_GID em_pmux = m_emulator->get_emulator_gid(gid, true);
            U2B2_ROUTING_CHECK(em_pmux != DYGR_KDL::EM_GID_NONE,
                               "Failed to find Plexicon GID for P-mux GID " + std::to_string(gid));
            const DYGR_KDL::EM_GID em_driver = m_emulator->get_emulator_gid(driver, true);
            U2B2_ROUTING_CHECK(em_driver != DYGR_KDL::EM_GID_NONE,
                               "Failed to find Plexicon GID for P-mux driver GID " + std::to_string(driver));
            edge.update_edge(em_driver, em_pmux);
            U2B2_ROUTING_CHECK(edge.valid(), "has_path");
            edge.get_mux_config(config);
            const DBCM_INSTANCE instance = resolve_instance_path(config, chip);
            U2B2_ROUTING_CHECK(instance.is_valid(), "instance.is_valid()");
            const std::string path = m_dbcm_device->get_path_str(instance.get_id(), '/');
            if (m_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "Setting pulse length to %s\n", path.c_str());
            DBCM_INSTANCE pg = get_child_instance_for_current_family(instance, HS::pg);
            if (!pg.is_valid()) {
                MSG_HACK_WARNING(U2B2_ROUTING_MODULE_TAG, U2B2_ROUTING_SOURCE_UNIT, "the routing team", 468145,
                                 "For BR and most fake BR devices, the PMUX node is the RPI DBCM_INSTANCE");
                pg = get_child_instance_for_current_family(instance.get_parent_instance(), HS::pg);
                U2B2_ROUTING_CHECK(pg.is_valid(), "Could not find valid BCM instance for pg under DBCM_INSTANCEs " +
                                                      path + " or its parent\n");
            }
            pulse_generators.push_back(pg);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        for (DBCM_INSTANCE& pg : pulse_generators) pg.set_symbol(sel, width);
    });
}

// --- Pulse-width consistency behind one P-mux ------------------------------

TDC_PULSE_WIDTH_ENUM U2B2_JD_ROUTING::get_hipi_pulse_width(const CDB_ATOM_NODE* atom) {
    // A register marked as a latch is answered before the parameter is asked for. For any other
    // atom the parameter must be there, and a missing one is an internal error.
    if (CUT_ATOM_UTIL::is_latch_marked_reg(atom)) return TDC_PULSE_WIDTH_LATCH;
    const CGA_INTERFACE* cga = cga_current_interface();
    U2B2_ROUTING_CHECK(cga != nullptr, "cga_interface");
    KTL_ENUM_BASE value;
    U2B2_ROUTING_CHECK(cga->get_enum_data(atom, CGA_ENUM_PULSE_WIDTH, &value),
                       "Could not retrieve CGA pulse width parameter");
    return static_cast<TDC_PULSE_WIDTH_ENUM>(value.get_value());
}

// Collects the hyper-registers clocked below the P-mux node and fails when their widths differ. On
// success `widths_read` holds the atoms with the widths just read, which append_hipi_atom takes
// for the registers that follow; before an error is raised the buffer is cleared.
void U2B2_JD_ROUTING::check_pmux_pulse_width(
    const CDB_RE_ROUTING& routing, int node, DEV_GLOBAL_ID pmux,
    std::vector<std::pair<const CDB_ATOM_NODE*, TDC_PULSE_WIDTH_ENUM>>* widths_read) const {
    // The report is built only when it is printed.
    const bool report = hipi_debug_lines(m_hipi_pulse_width_debug);
    std::string text;
    if (report) {
        text = "PW CHECK: processing P mux " + std::to_string(pmux) + " for pulse width requirement consistency:\n";
    }
    bool have_reference = false, consistent = true;
    TDC_PULSE_WIDTH_ENUM reference = TDC_PULSE_WIDTH_SHORT;
    const CDB_RE_ROUTING::forest_type& forest = routing.get_forest();
    const CDB_RE_ROUTING_ATOM_PORTS& ports = routing.get_atom_ports();
    const KSYM input_ports = KSYM::from_id(static_cast<std::uint32_t>(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE));
    // The hyper-registers clocked below the node in walk order, with their
    // widths (in the caller's buffer, which keeps its room from one P-mux to
    // the next) and, for the report, their leaves. The widths are read after
    // the walk, so that those reads do not wait for each other.
    std::vector<std::pair<const CDB_ATOM_NODE*, TDC_PULSE_WIDTH_ENUM>> own;
    std::vector<std::pair<const CDB_ATOM_NODE*, TDC_PULSE_WIDTH_ENUM>>& found =
        widths_read != nullptr ? *widths_read : own;
    found.clear();
    std::vector<int> leaves;
    const auto visit_leaf = [&](int leaf) {
        const CDB_RE_ROUTING_PAYLOAD payload = routing.get_payload(leaf);
        if (!payload.is_atom_port()) return;
        const auto record = static_cast<std::size_t>(payload.m_id);
        // Guards the index into port_info: a record number beyond the table is passed over like a
        // node without an atom port. The check below adds that the terminal table has the same
        // length, because get_iterm uses the same number.
        if (record >= ports.port_info.size()) return;
        if (ports.port_info[record].m_port.get_namespace() != input_ports) return;
        U2B2_ROUTING_CHECK(ports.ports.size() == ports.port_info.size(), "ports.size() == port_info.size()");
        const CDB_ATOM_ITERM* iterm = ports.get_iterm(payload.m_id);
        const CDB_ATOM_NODE* atom = iterm != nullptr ? iterm->get_my_node() : nullptr;
        if (!CUT_ATOM_UTIL::is_hipi_marked_reg(atom)) return;
        found.emplace_back(atom, TDC_PULSE_WIDTH_SHORT);
        if (report) leaves.push_back(leaf);
    };
    // Depth first over the subtree, without recursion.
    int current = node;
    // A node with children is passed through and only leaves are visited. The climb stops at the
    // starting node, whose siblings belong to other P-muxes; a P-mux node without children visits
    // nothing and passes the check.
    while (true) {
        const int child = forest.get_first_child(current);
        if (child != KGL::INVALID_ID) {
            current = child;
            continue;
        }
        if (current != node) visit_leaf(current);
        while (current != node && forest.get_next_sibling(current) == KGL::INVALID_ID) {
            current = forest.get_parent(current);
        }
        if (current == node) break;
        current = forest.get_next_sibling(current);
    }
    // A hint that starts the memory reads for the whole list before the first width is asked for.
    // With another kind of interface the widths are read just the same.
    if (const auto* store = dynamic_cast<const CGA_PARAMETER_STORE*>(cga_current_interface())) {
        for (const auto& [atom, width] : found) store->prefetch_enum_data(atom);
    }
    for (auto& [atom, width] : found) width = get_hipi_pulse_width(atom);
    for (std::size_t i = 0; i < found.size(); ++i) {
        const auto [atom, width] = found[i];
        if (report) {
            text += "\tfound hipi node " + std::to_string(atom->get_id()) +
                    " at hipi_clk_re=" + std::to_string(leaves[i]) + "\n\tcurrent pulse width is " +
                    std::to_string(static_cast<int>(width)) + "\n";
        }
        if (!have_reference) {
            reference = width;
            have_reference = true;
        } else if (width != reference) {
            consistent = false;
        }
    }
    if (report) msg_vdebug_impl(MSG_D_LEVEL_2, "%s", text.c_str());
    if (consistent) return;
    // By atom id, each atom's last width.
    std::map<std::uint32_t, TDC_PULSE_WIDTH_ENUM> by_atom;
    for (const auto& [atom, width] : found) by_atom[atom->get_id()] = width;
    found.clear();
    std::string error =
        "P mux " + std::to_string(pmux) + " drives hipi registers with different pulse width requirements:\n";
    for (const auto& [atom_id, width] : by_atom) {
        error += "\thipi atom " + std::to_string(atom_id) + ", pulse width " + std::to_string(static_cast<int>(width)) +
                 "\n";
    }
    U2B2_ROUTING_FAIL(error);
}

// --- LAB clock-wire search ---------------------------------------------------

DEV_GLOBAL_ID U2B2_JD_ROUTING::find_lab_clock_wire(const CDB_RE_ROUTING& routing, const CDB_ATOM_ITERM* clock) const {
    // Climbs from the clock terminal to the first element with two fan-ins and returns the wire
    // that drives it, if that is a LAB clock wire. Elements with fewer fan-ins are stepped over,
    // and one with more ends the search. DEV_ILLEGAL_GLOBAL_ID covers all other outcomes and tells
    // append_hipi_atom that there are no LAB settings to make.
    if (clock == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
    const CDB_RE_ROUTING_HIPI_SPLIT split;
    const int leaf = routing.get_first_iterm_mapping(clock, CDB_ATOM_LOGICAL_PORT(clock), split);
    if (leaf == KGL::INVALID_ID) return DEV_ILLEGAL_GLOBAL_ID;
    constexpr auto LAB_CLOCK_WIRE = static_cast<DEV_ELEMENT_ENUM>(282);
    // `child` trails `current` by one step: the fan-ins are counted on the lower node, while the
    // wire that is tested is the one above it.
    int child = leaf;
    for (int current = routing.get_parent(leaf, split); current != KGL::INVALID_ID;
         child = current, current = routing.get_parent(current, split)) {
        const CDB_RE_ROUTING_PAYLOAD payload = routing.get_payload(current);
        if (!payload.is_routing_element()) return DEV_ILLEGAL_GLOBAL_ID;
        const CDB_RE_ROUTING_PAYLOAD below = routing.get_payload(child);
        if (!below.is_routing_element()) continue;  // the terminal's own node
        int fanins = 0;
        // Counting stops at three, since the code below tells apart only fewer than two, two and
        // more than two.
        for (auto it = m_route_info->begin_fanin_gids(below.get_gid());
             it != m_route_info->end_fanin_gids(below.get_gid()) && fanins <= 2; ++it) {
            ++fanins;
        }
        if (fanins > 2) return DEV_ILLEGAL_GLOBAL_ID;
        if (fanins == 2) {
            return m_route_info->get_dev_element_from_gid(payload.get_gid()) == LAB_CLOCK_WIRE ? payload.get_gid()
                                                                                               : DEV_ILLEGAL_GLOBAL_ID;
        }
    }
    return DEV_ILLEGAL_GLOBAL_ID;
}

// --- Clock path of a hyper-register ------------------------------------------

U2B2_JD_ROUTING::HIPI_CLOCK_PATH U2B2_JD_ROUTING::find_hipi_clock_path(const CDB_RE_ROUTING& routing,
                                                                       const CDB_ATOM_ITERM* clock,
                                                                       DEV_GLOBAL_ID hipi_gid, const int* clock_leaf,
                                                                       const HIPI_CLOCK_PATH* known) const {
    // The node above the clock leaf is the register's clock wire. From its parent upwards,
    // elements of the two pass kinds are stepped over, and the first other one is returned as the
    // P-mux or LAB wire; append_hipi_atom tests its kind. Reaching the top on the way is an
    // internal error, as a register must be clocked.
    const CDB_RE_ROUTING_HIPI_SPLIT split;
    const int leaf = clock_leaf != nullptr ? *clock_leaf
                     : clock == nullptr    ? KGL::INVALID_ID
                                        : routing.get_first_iterm_mapping(clock, CDB_ATOM_LOGICAL_PORT(clock), split);
    const int clock_node = leaf == KGL::INVALID_ID ? KGL::INVALID_ID : routing.get_parent(leaf, split);
    U2B2_ROUTING_CHECK(clock_node != KGL::INVALID_ID && routing.get_payload(clock_node).is_routing_element(),
                       ZOLTRA::fmt_sprintf("Routing id %d or is not a routing node, likely HiPI at GID %u has no "
                                           "clock routing",
                                           clock_node, hipi_gid));
    // The same clock wire node gives the same climb, so the last register's path is returned
    // whole.
    if (known != nullptr && known->m_clock_node == clock_node) return *known;
    HIPI_CLOCK_PATH path;
    path.m_clock_node = clock_node;
    path.m_clock_gid = routing.get_payload(clock_node).get_gid();
    constexpr auto PASS_A = static_cast<DEV_ELEMENT_ENUM>(2909);
    constexpr auto PASS_B = static_cast<DEV_ELEMENT_ENUM>(2890);
    int current = clock_node;
    while (true) {
        const int parent = routing.get_parent(current, split);
        U2B2_ROUTING_CHECK(parent != KGL::INVALID_ID && routing.get_payload(parent).is_routing_element(),
                           ZOLTRA::fmt_sprintf("Routing id %d is invalid or is not a routing node, could not find "
                                               "GID of P-mux for HiPI GID %u",
                                               parent, hipi_gid));
        current = parent;
        const DEV_ELEMENT_ENUM kind = m_route_info->get_dev_element_from_gid(routing.get_payload(current).get_gid());
        if (kind != PASS_A && kind != PASS_B) break;
    }
    path.m_pmux_node = current;
    path.m_pmux_gid = routing.get_payload(current).get_gid();
    return path;
}

// --- Hyper-register settings -------------------------------------------------

namespace {

constexpr auto HIPI_CLOCK_PORT = static_cast<DB_INPUT_PORT_TYPE>(7);
constexpr auto HIPI_DATA_PORT = static_cast<DB_INPUT_PORT_TYPE>(20);
constexpr auto HIPI_OUTPUT_PORT = static_cast<DB_OUTPUT_PORT_TYPE>(10);
// A PG_PMUX gets pulse width and polarity, a PLAIN_PMUX polarity only, and for a LAB_CLOCK_WIRE
// append_pulse_and_invert is not called at all. Any other kind above the register's clock is an
// internal error.
constexpr auto PG_PMUX = static_cast<DEV_ELEMENT_ENUM>(1929);
constexpr auto PLAIN_PMUX = static_cast<DEV_ELEMENT_ENUM>(3120);
constexpr auto LAB_CLOCK_WIRE = static_cast<DEV_ELEMENT_ENUM>(282);

// The routing-element gid of a forest node; DEV_ILLEGAL_GLOBAL_ID for no
// node or a node of another payload.
DEV_GLOBAL_ID gid_of_node(const CDB_RE_ROUTING& routing, int node) {
    if (node == KGL::INVALID_ID) return DEV_ILLEGAL_GLOBAL_ID;
    const CDB_RE_ROUTING_PAYLOAD payload = routing.get_payload(node);
    return payload.is_routing_element() ? payload.get_gid() : DEV_ILLEGAL_GLOBAL_ID;
}

// Seen as a signed number, a location index below zero names a routing element by its gid, with -1
// kept for no location. A register with a non-negative index gets no settings past the LAB clock
// step.
bool is_routing_element_gid(std::int32_t location) { return location < 0 && location != -1; }

}  // namespace

void U2B2_JD_ROUTING::append_port_map_hipi_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type,
                                                 const std::string& instance_path, KSYM port,
                                                 std::vector<HIPI_PORT_MAPPING>& records) const {
    const std::int32_t instance = m_dbcm_device->get_instance_id(instance_path);
    U2B2_ROUTING_CHECK(instance != -1, "Instance " + instance_path + " does not exist");
    append_port_map_hipi_iterm(atom, type, instance, port, records);
}

// Maps the terminal to a port of the instance. A clock gives two records with the same port id:
// one for the terminal and one for the atom's register port. `term` spares the search when the
// caller has the terminal at hand, and `memo` the lookup of its port type.
void U2B2_JD_ROUTING::append_port_map_hipi_iterm(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type,
                                                 std::int32_t instance, KSYM port,
                                                 std::vector<HIPI_PORT_MAPPING>& records, const CDB_ATOM_ITERM* term,
                                                 HIPI_MEMO* memo) const {
    const std::int64_t port_id = m_dbcm_device->get_port_id(instance, port);
    if (term == nullptr) term = atom->get_input_term_by_type(type, 0);
    records.emplace_back(memo != nullptr ? memo->logical_port(term) : U2B2_LOGICAL_PORT_FACTORY::create(term), port_id);
    if (type == HIPI_CLOCK_PORT) {
        static const std::string s_unnamed;
        records.emplace_back(U2B2_LOGICAL_PORT_FACTORY::create_register_port(atom->get_id(), s_unnamed, 0), port_id);
    }
}

void U2B2_JD_ROUTING::append_port_map_hipi_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE type,
                                                 const std::string& instance_path, KSYM port,
                                                 std::vector<HIPI_PORT_MAPPING>& records) const {
    const std::int32_t instance = m_dbcm_device->get_instance_id(instance_path);
    U2B2_ROUTING_CHECK(instance != -1, "Instance " + instance_path + " does not exist");
    append_port_map_hipi_oterm(atom, type, instance, port, records);
}

void U2B2_JD_ROUTING::append_port_map_hipi_oterm(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE type,
                                                 std::int32_t instance, KSYM port,
                                                 std::vector<HIPI_PORT_MAPPING>& records, HIPI_MEMO* memo) const {
    const CDB_ATOM_OTERM* term = atom->get_output_term_by_type(type, 0);
    records.emplace_back(memo != nullptr ? memo->logical_port(term) : U2B2_LOGICAL_PORT_FACTORY::create(term),
                         m_dbcm_device->get_port_id(instance, port));
}

// Turns a port's folder path into a node id. An unknown segment ends the walk at the deepest node
// reached, as in walk_valid_attribute. The walk resumes from the last path: after a/b/c, the path
// a/b/d takes over the steps of a and b and looks up d alone.
std::int32_t U2B2_JD_ROUTING::instance_of_port_folder(std::string_view path, HIPI_MEMO& memo) const {
    // The debug form names an illegal path; it takes the walk that prints it.
    if (m_debug) return walk_valid_attribute("/" + std::string(path), nullptr);
    if (memo.m_has_folder && memo.m_folder == path) return memo.m_folder_instance;
    const DBCM_TREE& tree = *m_dbcm_device->get_tree();
    // The segments after the leading "/": each one, also an empty one
    // before a "/", names a child (unconverted first); an empty last one
    // ends the walk. A miss ends it at the parent.
    const auto child_of = [&tree](std::int32_t parent, std::string_view name) {
        KSYM s = lookup_bcm(name);
        if (!s.is_null()) {
            const std::int32_t child = tree.get_child(parent, s);
            if (child != -1) return child;
        }
        if (name.find_first_of(".[]$") == std::string_view::npos) return std::int32_t{-1};
        s = lookup_bcm(converted_name(name));
        return s.is_null() ? std::int32_t{-1} : tree.get_child(parent, s);
    };
    // The walked segments of the last path that this one shares: same text
    // up to their end, and ending there in this path too.
    std::size_t common = 0;
    if (memo.m_has_folder) {
        const std::string_view last = memo.m_folder;
        const std::size_t limit = std::min(last.size(), path.size());
        while (common < limit && last[common] == path[common]) ++common;
    } else {
        memo.m_folder_steps.clear();
    }
    std::size_t reused = 0;
    while (reused < memo.m_folder_steps.size()) {
        const std::size_t end = memo.m_folder_steps[reused].m_end;
        // The second test refuses a name that merely begins alike: a/b and a/bc share three
        // characters, but the new path goes on with c where the step of b ended, so that step is
        // not reused.
        if (end > common || (end != path.size() && path[end] != '/')) break;
        ++reused;
    }
    memo.m_folder_steps.resize(reused);
    std::int32_t parent = reused == 0 ? 0 : memo.m_folder_steps.back().m_node;
    // A reused last segment that ends the path ends the walk.
    bool done = reused != 0 && memo.m_folder_steps.back().m_end == path.size();
    std::string_view::size_type begin = reused == 0 ? 0 : memo.m_folder_steps.back().m_end + 1;
    while (!done) {
        const std::string_view::size_type slash = path.find('/', begin);
        const std::string_view segment =
            path.substr(begin, slash == std::string_view::npos ? path.npos : slash - begin);
        if (slash == std::string_view::npos && segment.empty()) break;
        const std::int32_t child = child_of(parent, segment);
        if (child == -1) break;
        parent = child;
        memo.m_folder_steps.push_back({slash == std::string_view::npos ? path.size() : slash, child});
        if (slash == std::string_view::npos) break;
        begin = slash + 1;
    }
    memo.m_has_folder = true;
    memo.m_folder.assign(path);
    memo.m_folder_instance = parent;
    return parent;
}

// Translates one register in a fixed order: LAB clock settings, power-up value of its latch, the
// sister latch, pulse and polarity of its P-mux, and the port maps. A register that is not on a
// routing element stops after the LAB part. Records go to the run's two lists and nothing is
// written to the chip; the memo and the thread's cursor carry over to the next register.
void U2B2_JD_ROUTING::append_hipi_atom(DBCM_CHIP& chip, const HIPI_CONTEXT& context, const CDB_ATOM_NODE* atom,
                                       U2B2_ROUTING_THREAD_LOCAL_DATA& data, HIPI_MEMO& memo,
                                       std::vector<HIPI_BCM_ATTRIBUTE>& settings,
                                       std::vector<HIPI_PORT_MAPPING>& port_maps) const {
    const CDB_RE_ROUTING& routing = *context.m_routing;
    const CDB_RE_ROUTING_HIPI_SPLIT split;
    DYGR_KDL::EDGE_API& edge = *data.get_edge_api();
    DYGR_KDL::CONFIG_DATA& config = *data.get_config_data();
    const auto location = static_cast<std::int32_t>(atom->get_location_index());
    const auto loc = static_cast<DEV_GLOBAL_ID>(location);
    if (m_debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Translating HIPI [%u] %s\n", loc, m_route_info->get_element_name(loc).c_str());
    }
    // The width the last P-mux check read for the register, if it did (the
    // registers behind one P-mux follow each other), else read here.
    const TDC_PULSE_WIDTH_ENUM width = [&] {
        for (const auto& [read, w] : memo.m_widths) {
            if (read == atom) return w;
        }
        return get_hipi_pulse_width(atom);
    }();
    // What the run read ahead for this atom, if it did.
    const HIPI_AHEAD* ahead = memo.m_ahead != nullptr && memo.m_ahead->m_atom == atom ? memo.m_ahead : nullptr;
    const CDB_ATOM_ITERM* clock = ahead != nullptr ? ahead->m_clock : atom->get_input_term_by_type(HIPI_CLOCK_PORT, 0);
    U2B2_ROUTING_CHECK(clock != nullptr, ZOLTRA::fmt_sprintf("Couldn't find clock ITERM for HiPI atom at GID %u", loc));
    const bool inverted = clock->is_inverted();
    bool lab_handled = false;
    // Only atoms with this metadata are searched for a LAB clock wire. Finding one also opens the
    // search for the sister further down.
    if (context.m_a2c->get_atom_metadata(atom, HS::PMUX) != 0) {
        const DEV_GLOBAL_ID wire = find_lab_clock_wire(routing, clock);
        if (wire != DEV_ILLEGAL_GLOBAL_ID) {
            append_lab_hipi_settings(chip, atom, wire, width, inverted, context.m_hipiclk0, context.m_hipiclk1,
                                     settings);
            lab_handled = true;
        }
    }
    if (!is_routing_element_gid(location)) return;

    // The routing element that feeds the register.
    const CDB_ATOM_ITERM* data_in = ahead != nullptr ? ahead->m_data : atom->get_input_term_by_type(HIPI_DATA_PORT, 0);
    int source_node = KGL::INVALID_ID;
    if (ahead != nullptr) {
        source_node = ahead->m_source_node;
    } else {
        // The same reads as in the read-ahead, with the same split view of the routing. The two
        // ways have to give the same node, since the translation does not ask which one was taken.
        const int data_node = data_in == nullptr
                                  ? KGL::INVALID_ID
                                  : routing.get_first_iterm_mapping(data_in, CDB_ATOM_LOGICAL_PORT(data_in), split);
        source_node = data_node == KGL::INVALID_ID ? KGL::INVALID_ID : routing.get_parent(data_node, split);
    }
    U2B2_ROUTING_CHECK(source_node != KGL::INVALID_ID,
                       ZOLTRA::fmt_sprintf("Could not find GID upstream of source node for HiPI GID %u", loc));
    const bool has_edge = ahead != nullptr && ahead->m_has_edge;
    const DEV_GLOBAL_ID source = has_edge ? ahead->m_source : gid_of_node(routing, source_node);
    U2B2_ROUTING_CHECK(source != DEV_ILLEGAL_GLOBAL_ID,
                       ZOLTRA::fmt_sprintf("Expecting routing element node with CDB_RE_ROUTING_ID %d as the GID "
                                           "upstream of HiPI GID %u",
                                           source_node, loc));
    const DYGR_KDL::EM_GID em_hipi = has_edge ? ahead->m_em_hipi : m_emulator->get_emulator_gid(loc, true);
    const DYGR_KDL::EM_GID em_source = has_edge ? ahead->m_em_source : m_emulator->get_emulator_gid(source, true);
    U2B2_ROUTING_CHECK(em_hipi != DYGR_KDL::EM_GID_NONE && em_source != DYGR_KDL::EM_GID_NONE,
                       ZOLTRA::fmt_sprintf("Failed to find Plexicon GIDs for HiPI GID %u", loc));
    // The register's own edge: on the read-ahead's cursor when it is there
    // already, else on the thread's cursor, which the other edges below move.
    const bool on_edge = has_edge && ahead->m_on_edge;
    DYGR_KDL::EDGE_API& own_edge = on_edge ? *ahead->m_edge : edge;
    if (!on_edge) own_edge.update_edge(em_source, em_hipi);
    append_hipi_ff_attribute(chip, own_edge, config, atom->powers_up(), settings, has_edge ? &ahead->m_config : nullptr,
                             has_edge ? &ahead->m_instance : nullptr);

    // The sister: the other routing element the register's output drives
    // when it feeds one LUT input that reaches a configuration port.
    if (lab_handled) {
        const CDB_ATOM_OTERM* q = atom->get_output_term_by_type(HIPI_OUTPUT_PORT, 0);
        if (q != nullptr && cdb_is_connected(q, CDB_TRAVERSE::FLATTEN) &&
            q->has_fanout_exactly(1, CDB_TRAVERSE::FLATTEN)) {
            const CDB_ATOM_ITERM* dest_iterm = q->get_first_fanout(CDB_TRAVERSE::FLATTEN);
            U2B2_ROUTING_CHECK(dest_iterm != nullptr && dest_iterm->is_connected(false),
                               "::cdb_is_connected(dest_iterm)");
            if (context.m_timing->get_ihc_port_id(dest_iterm) != -1) {
                const int q_node = routing.get_oterm_mapping(q, CDB_ATOM_LOGICAL_PORT(q), split);
                U2B2_ROUTING_CHECK(q_node != KGL::INVALID_ID,
                                   ZOLTRA::fmt_sprintf("HiPI atom %u has no routing", atom->get_id()));
                DEV_GLOBAL_ID sister = DEV_ILLEGAL_GLOBAL_ID;
                for (int child = routing.get_first_child(q_node, split); child != KGL::INVALID_ID;
                     child = routing.get_next_sibling(child, split)) {
                    const DEV_GLOBAL_ID gid = gid_of_node(routing, child);
                    if (gid != DEV_ILLEGAL_GLOBAL_ID && gid != loc) {
                        sister = gid;
                        break;
                    }
                }
                U2B2_ROUTING_CHECK(
                    sister != DEV_ILLEGAL_GLOBAL_ID,
                    ZOLTRA::fmt_sprintf("Could not find other 6-lut gid for HiPI atom %u", atom->get_id()));
                const DYGR_KDL::EM_GID em_sister = m_emulator->get_emulator_gid(sister, true);
                U2B2_ROUTING_CHECK(em_sister != DYGR_KDL::EM_GID_NONE,
                                   ZOLTRA::fmt_sprintf("Failed to find Plexicon GIDs for HiPI GID %u", sister));
                // The sister is fed by the same source, and its latch gets the same power-up
                // value. The thread's cursor leaves the register's own edge here, which is one
                // reason for the position test before the port maps.
                edge.update_edge(em_source, em_sister);
                append_hipi_ff_attribute(chip, edge, config, atom->powers_up(), settings);
            }
        }
    }
    if (m_debug) {
        std::cout << "U2B2_ROUTING: translating HiPI GID " << m_route_info->get_element_name(loc) << '\n'
                  << "U2B2_ROUTING: translating HiPI src GID " << m_route_info->get_element_name(source) << std::endl;
    }

    // The clock path and the P-mux (or LAB wire) that clocks the register.
    // The registers clocked by one wire follow each other: the last one's
    // path and P-mux are taken again (the debug form reads them anew).
    const bool reuse_path = memo.m_has_clock_path && !m_debug;
    const HIPI_CLOCK_PATH path =
        find_hipi_clock_path(routing, clock, loc, ahead != nullptr ? &ahead->m_clock_leaf : nullptr,
                             reuse_path ? &memo.m_clock_path : nullptr);
    const DEV_GLOBAL_ID pmux = path.m_pmux_gid;
    // Compared by P-mux node and not by clock wire: two wires may hang below one P-mux, and its
    // emulator id, kind and driver are then still the same.
    const bool same_pmux = reuse_path && memo.m_clock_path.m_pmux_node == path.m_pmux_node;
    const DYGR_KDL::EM_GID em_pmux = same_pmux ? memo.m_em_pmux : m_emulator->get_emulator_gid(pmux, true);
    U2B2_ROUTING_CHECK(em_pmux != DYGR_KDL::EM_GID_NONE,
                       ZOLTRA::fmt_sprintf("Failed to find Plexicon GID for P-mux GID %u", pmux));
    const DEV_ELEMENT_ENUM pmux_kind = same_pmux ? memo.m_pmux_kind : m_route_info->get_dev_element_from_gid(pmux);
    DYGR_KDL::EM_GID em_driver = same_pmux ? memo.m_em_driver : DYGR_KDL::EM_GID_NONE;
    // A P-mux's configuration and clock port are read on the edge from its driver to the P-mux, so
    // the driver is needed. For a LAB wire it stays EM_GID_NONE and is not used.
    if ((pmux_kind == PG_PMUX || pmux_kind == PLAIN_PMUX) && !same_pmux) {
        const int driver_node = routing.get_parent(path.m_pmux_node, split);
        const DEV_GLOBAL_ID driver = gid_of_node(routing, driver_node);
        U2B2_ROUTING_CHECK(driver != DEV_ILLEGAL_GLOBAL_ID,
                           ZOLTRA::fmt_sprintf("Routing id %d is invalid or is not a routing node, could not find "
                                               "GID of P-mux's driver for HiPI GID %u",
                                               driver_node, loc));
        em_driver = m_emulator->get_emulator_gid(driver, true);
        U2B2_ROUTING_CHECK(em_driver != DYGR_KDL::EM_GID_NONE,
                           ZOLTRA::fmt_sprintf("Failed to find Plexicon GID for P-mux driver GID %u", driver));
    }
    memo.m_has_clock_path = true;
    memo.m_clock_path = path;
    memo.m_em_pmux = em_pmux;
    memo.m_pmux_kind = pmux_kind;
    memo.m_em_driver = em_driver;
    if (pmux_kind == PG_PMUX || pmux_kind == PLAIN_PMUX) {
        const std::pair<DYGR_KDL::EM_GID, DYGR_KDL::EM_GID> pmux_edge{em_driver, em_pmux};
        append_pulse_and_invert(chip, edge, config, width, inverted, settings, pmux_kind == PG_PMUX, &memo, &pmux_edge);
        // The registers behind one P-mux node agree or not whichever of them
        // asks: each node is checked once per call. The node this run last
        // put into the set (or found there) is not asked for again.
        bool check = context.m_checked_pmux_nodes == nullptr;
        if (!check && memo.m_listed_pmux_node != path.m_pmux_node) {
            // The set is shared by the parallel runs. insert reports whether the node was new, so
            // of several runs that meet one P-mux a single one makes the check.
            check = context.m_checked_pmux_nodes->insert(path.m_pmux_node).second;
            memo.m_listed_pmux_node = path.m_pmux_node;
        }
        if (check) check_pmux_pulse_width(routing, path.m_pmux_node, pmux, &memo.m_widths);
    } else if (pmux_kind != LAB_CLOCK_WIRE) {
        U2B2_ROUTING_FAIL(ZOLTRA::fmt_sprintf("P mux at gid %u is of unexpected element type %s", pmux,
                                              dstr_get_debug_string(pmux_kind)));
    }

    // Port maps: data input, data output and clock.
    U2B2_ROUTING_CHECK(context.m_port_map_db != nullptr, "port_map_db != nullptr");
    DYGR_KDL::NODE_API& nodes = *data.get_node_api();
    // The register's edge is often still where it was (on the read-ahead's
    // cursor, or the P-mux's settings came from the memo); moving it there
    // again would give the same state.
    if (!own_edge.valid() || own_edge.get_src() != em_source || own_edge.get_dest() != em_hipi)
        own_edge.update_edge(em_source, em_hipi);
    auto [output, input] = find_input_output_portmaps_for_mux(own_edge, nodes, false);
    U2B2_ROUTING_CHECK(output.valid(), ZOLTRA::fmt_sprintf("No output port found for HiPI GID %u", loc));
    // The register's own edge has no input port in the port map. The port is then read one edge
    // further up, from the driver of the source to the source.
    if (!input.valid()) {
        const int driver_node = routing.get_parent(source_node, split);
        const DEV_GLOBAL_ID driver = gid_of_node(routing, driver_node);
        U2B2_ROUTING_CHECK(driver != DEV_ILLEGAL_GLOBAL_ID,
                           ZOLTRA::fmt_sprintf("Routing id %d is invalid or is not a routing node, could not find "
                                               "driver of HiPI source gid %u",
                                               driver_node, source));
        edge.update_edge(m_emulator->get_emulator_gid(driver, true), em_source);
        input = find_input_output_portmaps_for_mux(edge, nodes, false).second;
        U2B2_ROUTING_CHECK(input.valid(), ZOLTRA::fmt_sprintf("No input port found for HiPI GID %u", loc));
    }
    DYGR_KDL::EM_HIER_NODE clock_port;
    if (pmux_kind == LAB_CLOCK_WIRE) {
        // With a LAB wire the clock port lies on the edge from that wire to the register's clock
        // wire; with a P-mux it lies on the edge from the driver to the P-mux. In both cases it is
        // the input side of the pair.
        edge.update_edge(em_pmux, m_emulator->get_emulator_gid(path.m_clock_gid, true));
        clock_port = find_input_output_portmaps_for_mux(edge, nodes, s_use_leim_top_level_clk_port).second;
    } else if (memo.m_has_pmux_clock_port && memo.m_pmux_edge == std::make_pair(em_driver, em_pmux)) {
        // The registers behind one P-mux ask for the port of one edge.
        clock_port = memo.m_pmux_clock_port;
    } else {
        edge.update_edge(em_driver, em_pmux);
        clock_port = find_input_output_portmaps_for_mux(edge, nodes, false).second;
        memo.m_has_pmux_clock_port = true;
        memo.m_pmux_edge = {em_driver, em_pmux};
        memo.m_pmux_clock_port = clock_port;
    }
    U2B2_ROUTING_CHECK(clock_port.valid(), ZOLTRA::fmt_sprintf("No clock port found for HiPI GID %u", loc));
    // The instance that the legal form of the port's path names, and the port.
    const auto instance_and_port = [&](std::string_view path_text, std::string_view port_name, std::int32_t& instance) {
        instance = instance_of_port_folder(path_text, memo);
        return port_name_symbol(port_name, memo);
    };
    // The data ports are mostly two ports of the register's element, whose
    // path is then built once.
    // The run's earlier ports mostly met their folders and names already:
    // their path keys then give the instances and ports without the texts.
    // The debug form walks the texts, which print what they name.
    DYGR_KDL::PORT_PATH_KEYS input_keys, output_keys;
    const bool keyed = !m_debug && nodes.get_inst_port_keys(input, output, &input_keys, &output_keys);
    std::int32_t input_instance = -1, output_instance = -1;
    KSYM input_port, output_port;
    // Both ports must be known by their keys. If one is new, the two are read together from their
    // texts, because one call builds the path that they mostly share.
    if (!keyed || !known_keyed_port(input_keys, memo, input_instance, input_port) ||
        !known_keyed_port(output_keys, memo, output_instance, output_port)) {
        DYGR_KDL::NODE_API::INST_PORT_VIEWS input_views, output_views;
        nodes.get_inst_port_views(input, output, &input_views, &output_views);
        input_port = instance_and_port(input_views.m_instance, input_views.m_port, input_instance);
        output_port = instance_and_port(output_views.m_instance, output_views.m_port, output_instance);
        if (keyed) {
            remember_keyed_port(input_keys, input_instance, input_port, memo);
            remember_keyed_port(output_keys, output_instance, output_port, memo);
        }
    }
    // Three terminals give four records, as the clock adds its register port. `translate` reserves
    // room for four per atom on that account.
    append_port_map_hipi_iterm(atom, HIPI_DATA_PORT, input_instance, input_port, port_maps, data_in, &memo);
    append_port_map_hipi_oterm(atom, HIPI_OUTPUT_PORT, output_instance, output_port, port_maps, &memo);
    std::int32_t instance = -1;
    KSYM port;
    // The registers behind one P-mux share its clock port.
    if (memo.m_has_clock && memo.m_clock_node == clock_port && !m_debug) {
        instance = memo.m_clock_instance;
        port = memo.m_clock_port;
    } else {
        // A P-mux's clock port mostly shares its folder with the registers'
        // data ports, and its name with the other P-muxes' ports.
        DYGR_KDL::PORT_PATH_KEYS clock_keys;
        const bool clock_keyed = !m_debug && nodes.get_inst_port_keys(clock_port, &clock_keys);
        if (!clock_keyed || !known_keyed_port(clock_keys, memo, instance, port)) {
            std::string_view path_text, port_name;
            nodes.get_inst_port_views(clock_port, &path_text, &port_name);
            port = instance_and_port(path_text, port_name, instance);
            if (clock_keyed) remember_keyed_port(clock_keys, instance, port, memo);
        }
        memo.m_has_clock = true;
        memo.m_clock_node = clock_port;
        memo.m_clock_instance = instance;
        memo.m_clock_port = port;
    }
    append_port_map_hipi_iterm(atom, HIPI_CLOCK_PORT, instance, port, port_maps, clock, &memo);
}

// Translates the hyper-register atoms in parallel runs. A run gathers its records with a memo of
// its own, writes the settings under lock stripes and hands the port records over in one call. A
// width for all P-muxes is applied after the last run. Both strict flags must be on, because this
// translator has no lenient form. The routing has to be in the chip already, as inverted LAB
// clocks are derived from it.
void U2B2_JD_ROUTING::set_hipi(DBCM_CHIP& chip, const CDB_ATOM_NETLIST* netlist, const CDB_RE_ROUTING* routing,
                               U2B2_PORT_MAP_DB* port_maps, const std::map<std::uint32_t, CDB_ATOM_NODE*>& atoms_by_id,
                               bool strict_port_maps, bool strict_instances) {
    GEN_PROFILE_BIN_SCOPE bin("U2B2_ROUTING::set_hipi", "U2B2_ROUTING");
    U2B2_ROUTING_CHECK(strict_port_maps && strict_instances, "Jadeon does not support no error mode!");
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    U2B2_ROUTING_CHECK(device != nullptr, "device != nullptr");
    const DEV_DIE_INFO* die_info = device->get_die_info();
    U2B2_ROUTING_CHECK(die_info != nullptr, "dev_die_info != nullptr");
    const DYGR_DIE_INFO* dygr_die_info = die_info->get_dygr_die_info();
    U2B2_ROUTING_CHECK(dygr_die_info != nullptr, "dygr_die_info != nullptr");
    U2B2_ROUTING_CHECK(m_route_info != nullptr, "route_graph");
    const DEV_BASIC_INFO* basic = device->get_basic_info();
    const std::unique_ptr<U2B2_TIMING_UTIL> timing =
        U2B2_TIMING_UTIL::create_util(basic != nullptr ? basic->get_family_enum() : DEV_FAMILY_ENUM{});
    const std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> dbcm_util =
        cut_dev_obtain_dygr_dbcm_util(dygr_die_info, m_dbcm_device);
    const A2C_INTERFACE* a2c = A2C_INTERFACE::get_or_create_instance();
    U2B2_ROUTING_CHECK(a2c != nullptr, "a2c_instance");
    U2B2_ROUTING_CHECK(cga_current_interface() != nullptr, "cga_interface");

    HIPI_CONTEXT context;
    context.m_routing = routing;
    context.m_timing = timing.get();
    context.m_a2c = a2c;
    context.m_port_map_db = port_maps;
    tbb::concurrent_unordered_set<int> checked_pmux_nodes;
    context.m_checked_pmux_nodes = &checked_pmux_nodes;
    // The indices of the two register clocks of a logic group, asked once for the call.
    // append_lab_hipi_settings uses them to tell which of the two a clock wire is.
    context.m_hipiclk0 = m_route_info->get_port_index(DYGR_ELEMENT_LOGIC_GROUP, 4, "HIPICLK0");
    context.m_hipiclk1 = m_route_info->get_port_index(DYGR_ELEMENT_LOGIC_GROUP, 4, "HIPICLK1");

    // The translation of a run of atoms, its writes made together at its end.
    // Each thread's record buffers, kept for the call's later runs on that
    // thread so that a run does not allocate and fault in its own; a run
    // that finds its thread's buffers in use (none does: a run waits on no
    // task) takes fresh ones.
    struct RUN_BUFFERS {
        bool m_busy = false;
        std::vector<HIPI_BCM_ATTRIBUTE> m_settings;
        std::vector<HIPI_PORT_MAPPING> m_records;
        std::vector<std::uint32_t> m_order;
        // One edge cursor per atom of a read-ahead block (made at the
        // thread's first run).
        std::vector<std::unique_ptr<DYGR_KDL::EDGE_API>> m_edges;
    };
    tbb::enumerable_thread_specific<RUN_BUFFERS> run_buffers;
    const auto translate = [&](const CDB_ATOM_NODE* const* first, const CDB_ATOM_NODE* const* last) {
        U2B2_ROUTING_THREAD_LOCAL_DATA& data = *create_routing_thread_local_data();
        RUN_BUFFERS& local = run_buffers.local();
        RUN_BUFFERS fresh;
        RUN_BUFFERS& buffers = local.m_busy ? fresh : local;
        buffers.m_busy = true;
        std::vector<HIPI_BCM_ATTRIBUTE>& settings = buffers.m_settings;
        std::vector<HIPI_PORT_MAPPING>& records = buffers.m_records;
        settings.clear();
        records.clear();
        // Room for a register's usual records: latch, pulse and polarity
        // settings, and four port maps.
        settings.reserve(3 * static_cast<std::size_t>(last - first));
        records.reserve(4 * static_cast<std::size_t>(last - first));
        HIPI_MEMO memo;
        // The atoms go in blocks: the block's terminals and routing nodes are
        // read for all its atoms first (the reads of different atoms overlap),
        // then the atoms are translated in turn. Without an attached netlist
        // the routing store refuses the reads, and each atom makes them itself
        // where it needs them.
        constexpr std::ptrdiff_t AHEAD = 16;
        std::array<HIPI_AHEAD, AHEAD> ahead;
        const bool read_ahead = routing->get_atom_netlist() != nullptr;
        const CDB_RE_ROUTING_HIPI_SPLIT split;
        // The cursors are made on no edge and moved by update_edge later. They stay in the
        // thread's buffers, so later runs on the thread do not make new ones.
        if (read_ahead && buffers.m_edges.empty()) {
            for (std::ptrdiff_t i = 0; i < AHEAD; ++i)
                buffers.m_edges.push_back(m_emulator->get_edge_api(DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID));
        }
        // Atoms of the next two blocks are asked for ahead: the atoms of the
        // block after next, and the input slots of the next block's atoms
        // (asked for one block before), so that neither waits on memory when
        // its block is read ahead.
        const auto ask_atoms = [&](const CDB_ATOM_NODE* const* from) {
            // Limits the request to the atoms that are left. The callers compare the distance to
            // `last` first, so `from` lies inside the run and n is positive.
            const std::ptrdiff_t n = std::min<std::ptrdiff_t>(AHEAD, last - from);
            for (std::ptrdiff_t i = 0; i < n; ++i) from[i]->prefetch();
        };
        const auto ask_slots = [&](const CDB_ATOM_NODE* const* from) {
            const std::ptrdiff_t n = std::min<std::ptrdiff_t>(AHEAD, last - from);
            for (std::ptrdiff_t i = 0; i < n; ++i) from[i]->prefetch_input_slots();
        };
        if (read_ahead && last - first > AHEAD) ask_atoms(first + AHEAD);
        // A run of 40 atoms is handled as blocks of 16, 16 and 8.
        for (const CDB_ATOM_NODE* const* block = first; block != last;) {
            const std::ptrdiff_t count = std::min<std::ptrdiff_t>(AHEAD, last - block);
            if (read_ahead) {
                if (last - block > AHEAD) ask_slots(block + AHEAD);
                if (last - block > 2 * AHEAD) ask_atoms(block + 2 * AHEAD);
                // The atoms' input terminals are asked for before the
                // terminals of the two ports are searched among them.
                for (std::ptrdiff_t i = 0; i < count; ++i) {
                    const CDB_ATOM_NODE* atom = block[i];
                    const unsigned inputs = std::min(atom->get_input_count(), 8u);
                    for (unsigned p = 0; p < inputs; ++p) __builtin_prefetch(atom->get_input_term(p));
                }
                // Clock and data terminals alternate, at 2i and 2i + 1. A missing terminal stays
                // in the list as null, which keeps the positions in step.
                std::array<const CDB_ATOM_ITERM*, 2 * AHEAD> terms;
                for (std::ptrdiff_t i = 0; i < count; ++i) {
                    HIPI_AHEAD& a = ahead[static_cast<std::size_t>(i)];
                    a.m_atom = block[i];
                    a.m_clock = a.m_atom->get_input_term_by_type(HIPI_CLOCK_PORT, 0);
                    a.m_data = a.m_atom->get_input_term_by_type(HIPI_DATA_PORT, 0);
                    terms[static_cast<std::size_t>(2 * i)] = a.m_clock;
                    terms[static_cast<std::size_t>(2 * i + 1)] = a.m_data;
                }
                routing->prefetch_iterm_mappings(terms.data(), static_cast<std::size_t>(2 * count));
                // Each step goes over the whole block before the next one starts: leaves, then
                // their parents, then ids, then cursors. Joined into one loop, each atom would
                // wait for its own chain of dependent reads.
                for (std::ptrdiff_t i = 0; i < count; ++i) {
                    HIPI_AHEAD& a = ahead[static_cast<std::size_t>(i)];
                    a.m_clock_leaf = a.m_clock == nullptr ? KGL::INVALID_ID
                                                          : routing->get_first_iterm_mapping(
                                                                a.m_clock, CDB_ATOM_LOGICAL_PORT(a.m_clock), split);
                    a.m_data_node = a.m_data == nullptr ? KGL::INVALID_ID
                                                        : routing->get_first_iterm_mapping(
                                                              a.m_data, CDB_ATOM_LOGICAL_PORT(a.m_data), split);
                }
                for (std::ptrdiff_t i = 0; i < count; ++i) {
                    HIPI_AHEAD& a = ahead[static_cast<std::size_t>(i)];
                    a.m_source_node =
                        a.m_data_node == KGL::INVALID_ID ? KGL::INVALID_ID : routing->get_parent(a.m_data_node, split);
                }
                // The register's edge, its configuration and instance, for
                // registers on a routing element fed by one.
                for (std::ptrdiff_t i = 0; i < count; ++i) {
                    HIPI_AHEAD& a = ahead[static_cast<std::size_t>(i)];
                    const auto location = static_cast<std::int32_t>(a.m_atom->get_location_index());
                    a.m_source = gid_of_node(*routing, a.m_source_node);
                    a.m_has_edge = is_routing_element_gid(location) && a.m_source != DEV_ILLEGAL_GLOBAL_ID;
                    if (!a.m_has_edge) continue;
                    a.m_em_hipi = m_emulator->get_emulator_gid(static_cast<DEV_GLOBAL_ID>(location), true);
                    a.m_em_source = m_emulator->get_emulator_gid(a.m_source, true);
                }
                for (std::ptrdiff_t i = 0; i < count; ++i) {
                    HIPI_AHEAD& a = ahead[static_cast<std::size_t>(i)];
                    // The entries are used again from block to block, so the configuration is
                    // cleared even for an atom without an edge. A leftover one would be taken for
                    // the new atom's.
                    a.m_config.clear();
                    a.m_edge = buffers.m_edges[static_cast<std::size_t>(i)].get();
                    a.m_on_edge =
                        a.m_has_edge && a.m_em_hipi != DYGR_KDL::EM_GID_NONE && a.m_em_source != DYGR_KDL::EM_GID_NONE;
                    if (!a.m_on_edge) continue;
                    a.m_edge->update_edge(a.m_em_source, a.m_em_hipi);
                    // An edge without a path leaves the configuration empty.
                    // append_hipi_ff_attribute then does not take it as known and reports the edge
                    // itself.
                    if (a.m_edge->valid()) a.m_edge->get_mux_config(a.m_config);
                }
                // The instances, in steps over the block: a path of one
                // name (the usual latch) has its name's symbol, then its
                // child node, then the node's intent read for all atoms in
                // turn; other paths, and the debug form, take the walk.
                const DBCM_TREE& tree = *m_dbcm_device->get_tree();
                std::array<KSYM, AHEAD> names;
                std::array<std::int32_t, AHEAD> tops, children;
                // The one-name paths, looked up together.
                std::array<std::string_view, AHEAD> texts;
                std::array<std::size_t, AHEAD> asking;
                std::size_t asked = 0;
                for (std::ptrdiff_t i = 0; i < count; ++i) {
                    HIPI_AHEAD& a = ahead[static_cast<std::size_t>(i)];
                    const auto k = static_cast<std::size_t>(i);
                    // -1 marks the atoms that the batched lookup passes over: those without a
                    // configuration and those whose path is resolved by the walk. A top block that
                    // the tree does not know also gives -1 and leaves the instance invalid, which
                    // is reported when the atom is translated.
                    tops[k] = -1;
                    a.m_instance = DBCM_INSTANCE();
                    if (a.m_config.empty() || a.m_config.m_top_block.is_null()) continue;
                    const std::string& path = a.m_config.m_rtl_path;
                    if (m_debug || path.empty() || path.find('/') != std::string::npos) {
                        a.m_instance = resolve_instance_path(a.m_config, chip);
                        continue;
                    }
                    tops[k] = tree.get_child(0, a.m_config.m_top_block);
                    // The texts are packed without gaps for the joint lookup, and `asking`
                    // remembers which atom each belongs to: if atoms 0, 2 and 3 take part, it
                    // holds 0, 2 and 3, and the third answer goes to atom 3.
                    asking[asked] = k;
                    texts[asked++] = path;
                }
                std::array<KSYM, AHEAD> found;
                KSYM::get_all(bcm_namespace(), texts.data(), asked, found.data());
                for (std::size_t j = 0; j < asked; ++j) names[asking[j]] = found[j];
                for (std::ptrdiff_t i = 0; i < count; ++i) {
                    const auto k = static_cast<std::size_t>(i);
                    // The top block is tested first, because a name was filled in only for atoms
                    // that took part in the lookup. A name that is no symbol gives -1 and leaves
                    // the converted form to single_name_instance.
                    children[k] = tops[k] == -1 || names[k].is_null() ? -1 : tree.get_child(tops[k], names[k]);
                }
                for (std::ptrdiff_t i = 0; i < count; ++i) {
                    HIPI_AHEAD& a = ahead[static_cast<std::size_t>(i)];
                    const auto k = static_cast<std::size_t>(i);
                    if (tops[k] == -1) continue;
                    a.m_instance = single_name_instance(chip, tops[k], a.m_config.m_rtl_path, children[k]);
                }
            }
            for (std::ptrdiff_t i = 0; i < count; ++i) {
                memo.m_ahead = read_ahead ? &ahead[static_cast<std::size_t>(i)] : nullptr;
                append_hipi_atom(chip, context, block[i], data, memo, settings, records);
            }
            block += count;
        }
        memo.m_ahead = nullptr;
        // Plain settings touch only their own instance: they are written
        // under the stripe of their instance id, each stripe taken once per
        // run, so runs writing other instances do not wait for each other;
        // within a stripe the records keep their order, so the writes of one
        // instance stay in turn.
        const auto stripe_of = [](const HIPI_BCM_ATTRIBUTE& setting) {
            return static_cast<std::size_t>(setting.m_instance.get_id()) % WRITE_STRIPES;
        };
        // A stable counting sort of the records by stripe. For records 0, 1 and 2 in stripes 2, 0
        // and 2 the order becomes 1, 0, 2: stripe 0 holds one record, and stripe 2 holds two in
        // their old order. The old order matters, since of two values for one attribute the later
        // one must win.
        std::array<std::size_t, WRITE_STRIPES + 1> starts{};
        // Counted one place up, so that the running sum in the next step yields the first position
        // of each stripe and the entry after it the end.
        for (const HIPI_BCM_ATTRIBUTE& setting : settings) ++starts[stripe_of(setting) + 1];
        for (std::size_t stripe = 0; stripe < WRITE_STRIPES; ++stripe) starts[stripe + 1] += starts[stripe];
        std::vector<std::uint32_t>& order = buffers.m_order;
        order.resize(settings.size());
        {
            // A working copy that moves on with each placed record. `starts` itself has to stay as
            // it is, because the write loop takes the bounds of each stripe from it.
            std::array<std::size_t, WRITE_STRIPES + 1> next = starts;
            for (std::size_t i = 0; i < settings.size(); ++i) {
                order[next[stripe_of(settings[i])]++] = static_cast<std::uint32_t>(i);
            }
        }
        for (std::size_t stripe = 0; stripe < WRITE_STRIPES; ++stripe) {
            if (starts[stripe] == starts[stripe + 1]) continue;
            std::lock_guard<std::mutex> lock(m_write_stripes[stripe].m_mutex);
            for (std::size_t k = starts[stripe]; k != starts[stripe + 1]; ++k) {
                HIPI_BCM_ATTRIBUTE& setting = settings[order[k]];
                setting.m_instance.set_symbol(setting.m_attribute, setting.m_value);
            }
        }
        // Handed over once per run, after the stripes have been released. Several runs may make
        // this call at the same time; no lock is taken for it here.
        port_maps->map(records, 0);
        buffers.m_busy = false;
    };
    // Asked on the plain way, and there only once atoms have been found, so a netlist without
    // hyper-registers passes without routing or emulator.
    const auto check_inputs = [&] {
        U2B2_ROUTING_CHECK(routing != nullptr, "routing != nullptr");
        U2B2_ROUTING_CHECK(m_emulator != nullptr, "m_emulator != nullptr");
    };
    tbb::task_group_context loop_context;
    LOOP_ERROR error(loop_context);
    // On several threads the atoms of a netlist without blackboxes are
    // translated in runs while its list is still being read, so that the
    // reading (one pointer after another) overlaps the translation. Missing
    // inputs take the plain walk, which reports them once.
    const bool overlap = atoms_by_id.empty() && netlist != nullptr && netlist->get_blackboxes().empty() &&
                         routing != nullptr && m_emulator != nullptr &&
                         tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism) > 1 &&
                         tbb::this_task_arena::max_concurrency() > 1;
    bool read_all = false;
    if (overlap) {
        // The list is read here and each run of its atoms is filtered by the
        // task that translates it, so that the reading touches no atom.
        constexpr std::size_t RUN = 1024;
        std::deque<std::vector<const CDB_ATOM_NODE*>> runs;  // kept in place while their tasks run
        std::vector<const CDB_ATOM_NODE*> run;
        tbb::task_group group(loop_context);
        // Moves the collected run into the deque and starts its task, which holds a reference to
        // the stored vector. push_back on a deque leaves the existing elements where they are,
        // which a vector of vectors would not.
        const auto start = [&] {
            runs.push_back(std::move(run));
            run = {};
            std::vector<const CDB_ATOM_NODE*>& atoms = runs.back();
            group.run([&translate, &error, &atoms] {
                error.run([&] {
                    std::size_t kept = 0;
                    for (std::size_t i = 0; i < atoms.size(); ++i) {
                        if (i + 8 < atoms.size()) atoms[i + 8]->prefetch();
                        const CDB_ATOM_NODE* atom = atoms[i];
                        // The kept atoms are packed at the front of the same vector. `kept` cannot
                        // pass `i`, so no atom is overwritten before it has been read, and the
                        // prefetch looks at entries further on.
                        if (!atom->is_virtual() && CUT_ATOM_UTIL::is_hipi_marked_reg(atom)) atoms[kept++] = atom;
                    }
                    if (kept == 0) return;
                    translate(atoms.data(), atoms.data() + kept);
                });
            });
        };
        bool has_null = false;
        run.reserve(RUN);
        for (const CDB_ATOM_NODE* atom : netlist->get_node_list()) {
            if (atom == nullptr) {
                has_null = true;
                break;
            }
            run.push_back(atom);
            if (run.size() == RUN) {
                start();
                run.reserve(RUN);
                // A failed task cancels the group. Further runs would not be carried out, so the
                // reading stops, and the failure is raised after the wait.
                if (loop_context.is_group_execution_cancelled()) break;
            }
        }
        // The rest of the list, mostly shorter than a full run. After a null atom it is not
        // started, since the plain walk below takes over.
        if (!run.empty() && !loop_context.is_group_execution_cancelled() && !has_null) start();
        // The tasks refer to `runs` and to other objects of this frame, so they must have ended
        // before the stored failure is thrown and the frame is left.
        group.wait();
        error.rethrow();
        // A null atom is reported by the netlist's own walk below.
        read_all = !has_null;
    }
    if (!read_all) {
        // The plain way serves a single thread, a netlist with blackboxes, a given map of atoms
        // and a list with a null atom.
        const std::vector<const CDB_ATOM_NODE*> atoms = u2b2_hipi_atoms(netlist, atoms_by_id);
        if (!atoms.empty()) {
            check_inputs();
            // Runs of several hundred atoms: each run's memo of instances,
            // names and ports serves its later registers.
            tbb::parallel_for(
                tbb::blocked_range<std::size_t>(0, atoms.size(), 1024),
                [&](const tbb::blocked_range<std::size_t>& range) {
                    error.run([&] { translate(atoms.data() + range.begin(), atoms.data() + range.end()); });
                },
                tbb::auto_partitioner(), loop_context);
            error.rethrow();
        }
    }

    const U2B2_BCM_SYMBOL width = select_global_pmux_pulse_width(
        s_use_short_pulse_width_for_pmux, s_use_medium_pulse_width_for_pmux, s_use_long_pulse_width_for_pmux);
    // The runs have all ended here, so this width replaces the values they wrote for single
    // registers.
    if (!width.is_null()) set_global_pmux_pulse_width(chip, width);
}
