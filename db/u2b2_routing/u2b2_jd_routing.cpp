// The JD translator: construction, tables, emulator and per-thread cursors,
// and the name conversion and instance lookup of configuration blocks.
#include "db/u2b2_routing/u2b2_jd_routing.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <utility>

#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "db/u2b2_routing/u2b2_routing_check.h"
#include "db/u2b2_routing/u2b2_routing_ksym_auto.h"
#include "platform/cfg/cfg.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dev_path.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

#define U2B2_ROUTING_SOURCE_UNIT "db/u2b2_routing/u2b2_jd_routing"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_ROUTING");

namespace HS = U2B2_ROUTING_SYMBOLS::HIPI_SYM;

// Settings read once at load, in this order.
const bool s_use_leim_top_level_clk_port = cfg_is_on("u2b2_use_leim_top_level_clk_port", false);
const bool s_pti_use_liberty_for_routing = cfg_is_on("pti_use_liberty_for_routing", false);
const bool s_use_long_pulse_width_for_pmux = cfg_is_on("use_long_pulse_width_for_pmux", false);
const bool s_use_medium_pulse_width_for_pmux = cfg_is_on("use_medium_pulse_width_for_pmux", false);
const bool s_use_short_pulse_width_for_pmux = cfg_is_on("use_short_pulse_width_for_pmux", false);
const bool s_use_long_pulse_width_for_lab_pmux = cfg_is_on("use_long_pulse_width_for_lab_pmux", false);
const bool s_use_medium_pulse_width_for_lab_pmux = cfg_is_on("use_medium_pulse_width_for_lab_pmux", false);
const bool s_use_short_pulse_width_for_lab_pmux = cfg_is_on("use_short_pulse_width_for_lab_pmux", false);
const bool s_use_no_pulse_for_lab_pmux = cfg_is_on("use_no_pulse_for_lab_pmux", false);
const bool s_disallow_pw0_for_vid_parts = cfg_is_on("disallow_pw0_for_vid_parts", false);

// Clock-driver grounding symbols of the unused-mux power-down.
const U2B2_BCM_SYMBOL s_clkdrv_vss("cc_clkswdrv_bi_vss");
const U2B2_BCM_SYMBOL s_clkdrv_vcc("cc_clkswdrv_bi_vcc");
const U2B2_BCM_SYMBOL s_clkdrv_vss_att("csr_ctrl_cc_clkswdrv_bi_vss");
const U2B2_BCM_SYMBOL s_clkdrv_vcc_att("csr_ctrl_cc_clkswdrv_bi_vcc");

const std::map<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL> l_rowclk_to_inverted_rowclk_map = {
    {HS::ROWCLK0, HS::ROWCLK0_INV},         {HS::ROWCLK1, HS::ROWCLK1_INV},     {HS::ROWCLK2, HS::ROWCLK2_INV},
    {HS::ROWCLK3, HS::ROWCLK3_INV},         {HS::ROWCLK4, HS::ROWCLK4_INV},     {HS::ROWCLK5, HS::ROWCLK5_INV},
    {HS::LSIM_CLK0, HS::LSIM_CLK0_INV},     {HS::LSIM_CLK1, HS::LSIM_CLK1_INV}, {HS::ROWCLK0_INV, HS::ROWCLK0_INV},
    {HS::ROWCLK1_INV, HS::ROWCLK1_INV},     {HS::ROWCLK2_INV, HS::ROWCLK2_INV}, {HS::ROWCLK3_INV, HS::ROWCLK3_INV},
    {HS::ROWCLK4_INV, HS::ROWCLK4_INV},     {HS::ROWCLK5_INV, HS::ROWCLK5_INV}, {HS::LSIM_CLK0_INV, HS::LSIM_CLK0_INV},
    {HS::LSIM_CLK1_INV, HS::LSIM_CLK1_INV},
};

const std::multimap<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL> l_p_mux_child_bcm_name_to_family_name = [] {
    std::multimap<U2B2_BCM_SYMBOL, U2B2_BCM_SYMBOL> map;
    map.emplace(HS::x_inmux, HS::x_inmux);
    map.emplace(HS::x_inmux, HS::xi0);
    map.emplace(HS::pg, HS::pg);
    map.emplace(HS::pg, HS::xi1);
    return map;
}();

const U2B2_BCM_SYMBOL s_timing_molecule_sym("TIMING_MOLECULE");
const U2B2_BCM_SYMBOL s_wrapback_mux1("rt_mux_hio_2to1_frzbuff");
const U2B2_BCM_SYMBOL s_wrapback_mux2("rt_mux_hio_2to1_frzbuff_z");
const U2B2_BCM_SYMBOL s_coreout_setting("COREOUT");
// The value of a clock-input block without `sel`; interned here so that the
// parallel lookups never create a symbol.
const U2B2_BCM_SYMBOL s_clkin_setting("CLKIN");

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

std::size_t U2B2_JD_ROUTING::EDGE_KEY_HASH::operator()(const EDGE_KEY& key) const noexcept {
    std::size_t h = 0;
    const auto mix = [&h](const std::string& s) {
        h ^= std::hash<std::string>()(s) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    };
    std::apply([&](const auto&... parts) { (mix(parts), ...); }, key);
    return h;
}

U2B2_JD_ROUTING::U2B2_JD_ROUTING(const DYGR_ROUTE_INFO* route_info, const DBCM_DEVICE& dbcm_device)
    : m_dbcm_device(&dbcm_device),
      m_route_info(route_info),
#define U2B2_JD_ROUTING_SYMBOL(TEXT) TEXT(KSYM::use(bcm_namespace(), #TEXT)),
#include "db/u2b2_routing/u2b2_jd_routing_symbols.def"
#undef U2B2_JD_ROUTING_SYMBOL
      m_debug_disable_unused_routing_muxes(cfg_is_on("u2b2_jd_routing_debug_disable_unused_routing_muxes", false)),
      m_debug(cfg_is_on("u2b2_routing_debug", false)),
      m_hipi_pulse_width_debug(cfg_is_on("u2b2_routing_hipi_pulse_width_debug", false)) {
    init_clkdrv_to_mux_map();
    init_edge_to_bcm_map();
}

U2B2_JD_ROUTING::~U2B2_JD_ROUTING() { clear_translation(); }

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
    EDGE_TO_BCM_MAP map;
    map.reserve(rows.size());
    for (EDGE_ROW& row : rows) {
        auto& [blk, src_blk, src_port, dst_blk, dst_port, bcm_path, bcm_name, bcm_value] = row;
        map[EDGE_KEY(std::move(blk), std::move(src_blk), std::move(src_port), std::move(dst_blk),
                     std::move(dst_port))] = EDGE_VALUE(std::move(bcm_path), bcm_name, bcm_value);
    }
    m_edge_to_bcm_map.swap(map);
}

void U2B2_JD_ROUTING::load_translation() {
    GEN_PROFILE_BIN_SCOPE bin("U2B2_ROUTING", "U2B2_ROUTING load translation");
    clear_translation();
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    U2B2_ROUTING_CHECK(device != nullptr, "device != nullptr");
    m_emulator = DYGR_KDL::EMULATOR::obtain(device, false);
}

void U2B2_JD_ROUTING::clear_translation() {
    for (U2B2_ROUTING_THREAD_LOCAL_DATA*& data : m_thread_local_data) {
        delete data;
        data = nullptr;
    }
    m_thread_local_data.clear();
    m_emulator.reset();
}

U2B2_ROUTING_THREAD_LOCAL_DATA* U2B2_JD_ROUTING::create_routing_thread_local_data() const {
    U2B2_ROUTING_THREAD_LOCAL_DATA*& data = m_thread_local_data.local();
    if (data == nullptr) {
        // Cursors on no emulator would fail on their first use, far from the cause.
        U2B2_ROUTING_CHECK(m_emulator != nullptr, "m_emulator != nullptr");
        data = new U2B2_ROUTING_THREAD_LOCAL_DATA(m_emulator.get());
    }
    return data;
}

// --- Operations built in later steps of this library ---------------------

namespace {
[[noreturn]] void not_available(const char* operation) {
    U2B2_ROUTING_FAIL(std::string(operation) + " is not available in this build of the routing translator");
}
}  // namespace

void U2B2_JD_ROUTING::traverse(DBCM_CHIP&, const CDB_RE_ROUTING&, const CDB_RE_ROUTING_INCREMENTAL_DB*) {
    not_available("traverse");
}
void U2B2_JD_ROUTING::enable_routing_mux(DBCM_CHIP&, std::uint32_t, std::uint32_t) {
    not_available("enable_routing_mux");
}
void U2B2_JD_ROUTING::set_hipi(DBCM_CHIP&, const CDB_ATOM_NETLIST*, const CDB_RE_ROUTING*, U2B2_PORT_MAP_DB*,
                               const std::map<std::uint32_t, CDB_ATOM_NODE*>&, bool, bool) {
    not_available("set_hipi");
}
void U2B2_JD_ROUTING::unset_hipi(DBCM_CHIP&, const CDB_RE_ROUTING_INCREMENTAL_DB*) { not_available("unset_hipi"); }
void U2B2_JD_ROUTING::validate_routing_settings(DBCM_CHIP&) { not_available("validate_routing_settings"); }
void U2B2_JD_ROUTING::disable_unused_routing_muxes(DBCM_CHIP&) { not_available("disable_unused_routing_muxes"); }
bool U2B2_JD_ROUTING::disable_unused_routing_muxes_for_instance(DBCM_INSTANCE&) const {
    not_available("disable_unused_routing_muxes_for_instance");
}

// --- Name conversion and instance lookup ---------------------------------

void u2b2_jd_routing_string_replace_all(std::string* text, char c, const char* replacement) {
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

void U2B2_JD_ROUTING::replace_special_characters_in_name(std::string* name) const {
    U2B2_ROUTING_CHECK(name != nullptr, "name != nullptr");
    u2b2_jd_routing_string_replace_all(name, '.', "_dot_");
    u2b2_jd_routing_string_replace_all(name, '[', "_br");
    u2b2_jd_routing_string_replace_all(name, ']', "_rb");
    u2b2_jd_routing_string_replace_all(name, '$', "_dolsgn_");
}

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

DBCM_INSTANCE U2B2_JD_ROUTING::find_dbcm_child_instance(const DBCM_INSTANCE& parent, const std::string& name) const {
    const KSYM s = lookup_bcm(name);
    if (!s.is_null()) {
        DBCM_INSTANCE child = parent.get_child_instance(s);
        if (child.is_valid()) return child;
    }
    std::string converted = name;
    replace_special_characters_in_name(&converted);
    const KSYM c = lookup_bcm(converted);
    if (!c.is_null()) return parent.get_child_instance(c);
    return DBCM_INSTANCE();
}

DBCM_INSTANCE U2B2_JD_ROUTING::find_dbcm_descendant_instance(const DBCM_INSTANCE& start,
                                                             const std::string& path) const {
    DBCM_INSTANCE current = start;
    std::string::size_type begin = 0;
    while (begin <= path.size()) {
        std::string::size_type end = path.find('/', begin);
        if (end == std::string::npos) end = path.size();
        if (end > begin) {
            const std::string segment = path.substr(begin, end - begin);
            DBCM_INSTANCE child = find_dbcm_child_instance(current, segment);
            if (!child.is_valid()) {
                if (m_debug) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING: Cannot find child %s in %s\n", segment.c_str(),
                                    std::to_string(current.get_id()).c_str());
                }
                // A miss is the invalid instance, as in the list form: callers
                // that test validity must not write onto an ancestor.
                return DBCM_INSTANCE();
            }
            current = child;
        }
        begin = end + 1;
    }
    return current;
}

DBCM_INSTANCE U2B2_JD_ROUTING::find_dbcm_descendant_instance(const DBCM_INSTANCE& start,
                                                             const std::vector<std::string>& names) const {
    DBCM_INSTANCE current = start;
    for (const std::string& name : names) {
        DBCM_INSTANCE child = find_dbcm_child_instance(current, name);
        if (!child.is_valid()) {
            if (m_debug) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING: Cannot find child %s in %s\n", name.c_str(),
                                std::to_string(current.get_id()).c_str());
            }
            return child;
        }
        current = child;
    }
    return current;
}

void U2B2_JD_ROUTING::get_valid_attribute(const std::string& attribute, std::string& result) const {
    U2B2_ROUTING_CHECK(!(attribute.empty()) && attribute[0] == '/', "!(attribute.empty()) && attribute[0] == '/'");
    result = "/";
    result.reserve(256);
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
                if (get_and_convert_name_to_dbcm_tree_child(&segment, tree, parent) != -1) {
                    result += segment;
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
        result += segment;
        result += '/';
        parent = child;
        begin = slash + 1;
    }
    if (!ok && m_debug) {
        std::cout << "WARNING: RTL Path " << attribute << " is not legal in DBCM" << std::endl;
    }
}

U2B2_BCM_SYMBOL U2B2_JD_ROUTING::get_bcm_attribute_value(const std::string& setting,
                                                         const DBCM_INSTANCE& instance) const {
    const DBCM_INTENT* intent = instance.get_intent();
    const DBCM_ATTRIBUTE_DEFINITION* sel_attr = intent != nullptr ? intent->get_attribute_definition(sel) : nullptr;
    if (sel_attr == nullptr) {
        if (intent != nullptr && intent->get_type() == d04gna00nd0b0) return s_clkin_setting;
        return U2B2_BCM_SYMBOL();
    }
    const auto accepted = [sel_attr](const std::string& text) {
        const KSYM s = lookup_bcm(text);
        return !s.is_null() && sel_attr->accepts(s) ? s : KSYM();
    };
    if (const KSYM s = accepted(setting); !s.is_null()) return U2B2_BCM_SYMBOL(s);
    if (intent->get_type() == lookup_bcm("cc_clkmux51_dec_inv")) {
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

DBCM_INSTANCE U2B2_JD_ROUTING::resolve_instance_path(const DYGR_KDL::CONFIG_DATA& config, DBCM_CHIP& chip) const {
    if (config.m_top_block.is_null()) return DBCM_INSTANCE();
    const std::int32_t top = m_dbcm_device->get_tree()->get_child(0, config.m_top_block);
    if (top == -1) return DBCM_INSTANCE();
    return find_dbcm_descendant_instance(chip.get_instance(top), config.m_rtl_path);
}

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
        attributes.push_back(record(clk_en, value));
        return true;
    }
    attributes.push_back(record(sel, value));
    for (const KSYM wire :
         {ce_rt_edim, ce_rt_edim_short, ce_rt_edim_long, ce_rt_xedim, ce_rt_leim_inv, ce_rt_xleim_inv}) {
        if (type == wire) {
            attributes.push_back(record(flop_mode, HS::FAST_WIRE));
            break;
        }
    }
    return true;
}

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
    }
}
