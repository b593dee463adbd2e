// The timing-model body: construction and sizing, the setters of the
// sampling process, positional fragging ratios, path delays, switch, fanout
// and wire-class queries, typical and special-column delays.
#include "ddb/fdi/fdi_timing_model_body.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <set>

#include "ddb/fdi/fdi_check.h"
#include "platform/gen/gen_number.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

// The unit name handed to MSG_HACK_WARNING by get_cell_delay, so that its warnings name this
// source.
#define FDI_SOURCE_UNIT "ddb/fdi/fdi_timing_model_body"

#ifndef FDI_BUILD_KEY
#error "FDI_BUILD_KEY (the library's build key) is defined by the build"
#endif

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
// The timing builder's setting object; the body does not read it.
CFG_INI_BOOL s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);

// Two element kinds get their own treatment below. A WIRE_MUX is looked through:
// get_gid_to_gid_delta joins the wire before it to the wire after it, and the path walks have
// separate steps for it. A LAB_LINE can carry fragging ratios even when its class has length 0,
// provided the family supports it.
constexpr DEV_ELEMENT_ENUM WIRE_MUX = static_cast<DEV_ELEMENT_ENUM>(280);
constexpr DEV_ELEMENT_ENUM LAB_LINE = static_cast<DEV_ELEMENT_ENUM>(279);
// Stands for "no such element". As a fanin it means that the direction of the source is unknown
// and direction 0 is used; as the destination of get_fragging_ratios_interface it asks for all
// fanouts instead of one.
constexpr unsigned NO_GID = 0xFFFFFFFFu;

// A float setting read as text; an empty text gives the default.
float float_setting(const char* name, float default_value) {
    const std::string text = cfg_get_value(name);
    return text.empty() ? default_value : gen_parse_number<float>(text, gen_number_rules_strtod()).m_value;
}

// get_wire_class_for_gid and get_wire_fragging_wireclass_id of the body,
// for the hot query paths.
inline int class_in_map(const std::vector<int>& map, unsigned gid) {
    // Clearing the bits of the element mask from the gid leaves the index into the per-gid map, so
    // the map must cover the largest such index. With a map of 100 entries, index 99 is read and
    // index 100 fails the check. The result may be FDI_INVALID_WIRE_CLASS_ID, which callers have
    // to test before they index the class tables with it.
    const unsigned index = gid & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
    FDI_CHECK(index < map.size(), "index < m_gid_index_to_wc_map.size()");
    return map[index];
}
inline int fragging_class_in_map(const std::vector<int>& map, unsigned gid) {
    const unsigned index = gid & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK;
    FDI_CHECK(index < map.size(), "index < m_gid_index_to_wf_wc_id_map.size()");
    return map[index];
}

// FDI_DELAY's arithmetic inline for the hot query paths: the same
// operations in the same order, so the same values to the bit.
inline void add_delay(FDI_DELAY& d, const FDI_DELAY& o) {
    for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) d[i] += o[i];
}
inline void scale_delay(FDI_DELAY& d, float factor) {
    for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) d[i] *= factor;
}
// `factor` is a class's node count, never 0 here.
inline void divide_delay(FDI_DELAY& d, float factor) {
    for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) d[i] /= factor;
}

// Run before the setting becomes an array offset. set_delay_at_pwr starts writing at power * 4, so
// 0 addresses the values 0 to 3 and 1 the values 4 to 7, while 2 would land past the second half.
// The unsigned cast makes a negative setting fail as well.
void check_power(CDB_PWR_TILE_SETTING_ENUM power, const char* setter) {
    // A delay has a high-power and a low-power half only.
    if (static_cast<std::uint32_t>(power) > 1u)
        FDI_FAIL(
            ZOLTRA::fmt_sprintf("%s: power-tile setting %u is neither 0 nor 1", setter, static_cast<unsigned>(power)));
}
}  // namespace

// The neutral start of the sums below, and also the answer of several queries in fake mode or when
// invalid wire-class queries are allowed.
const FDI_DELAY FDI_TIMING_MODEL::s_zero_delay(0.0f);
// Filled with the missing-value marker and returned where no delay is known. Callers detect it
// with is_missing(); it must be tested before arithmetic, because scaling or adding to the marker
// gives a number that no longer reads as missing.
const FDI_DELAY FDI_TIMING_MODEL::s_invalid_delay(FDI_MISSING_DELAY_VALUE);
// Read once while the program's statics are set up, so a later change of the setting has no
// effect. When on, get_delay runs the second walk that swaps rise and fall at inverting classes,
// and gid_path_delay declines every path so that it cannot bypass that walk.
const bool use_correct_linear_delays = cfg_is_on("use_correct_linear_delay", false);

// A node owns its children. The tree is as deep as a path is long, so it is torn down with an
// explicit stack instead of nested destructor calls. A node's children are moved to the stack and
// its list is cleared before the node is deleted; otherwise the nested destructor would delete the
// same children a second time. For root, A, B in a chain, A is popped, B is pushed, A is deleted,
// then B.
_FDI_POTENTIAL_PATH_NODE::~_FDI_POTENTIAL_PATH_NODE() {
    std::vector<_FDI_POTENTIAL_PATH_NODE*> stack;
    stack.swap(children);
    while (!stack.empty()) {
        _FDI_POTENTIAL_PATH_NODE* node = stack.back();
        stack.pop_back();
        stack.insert(stack.end(), node->children.begin(), node->children.end());
        node->children.clear();
        delete node;
    }
}

// ---------------------------------------------------------------- construction
const char* FDI_TIMING_MODEL_BODY::get_build_key() { return FDI_BUILD_KEY; }

// Loads the family data with load_dspf on and sets the options, but sizes no table:
// initialize_memory is called from the sampling constructor alone. The wire-class tables are
// therefore still empty here, and the indexed setters fail their range checks until the tables
// have been filled.
FDI_TIMING_MODEL_BODY::FDI_TIMING_MODEL_BODY() {
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL_BODY base constructor");
    common_ctor(true);
}

// The order of the steps matters. common_ctor comes first because the fragging options it reads
// decide which tables initialize_memory sizes. The class lists and the device family follow, since
// the number of wire classes, the highest element kind and the cell table size are derived from
// them. initialize_memory comes last, and after it the setters can write by class id.
FDI_TIMING_MODEL_BODY::FDI_TIMING_MODEL_BODY(const std::vector<FDI_WIRE_CLASSIFICATION>& wire_classes,
                                             const std::vector<int>& gid_to_wc,
                                             const std::vector<FDI_WIRE_FRAGGING_CLASSIFICATION>& wire_fragging_classes,
                                             const std::vector<int>& gid_to_wf_wc, dat_timing_models kind) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL_BODY constructor for sampling process");
    common_ctor(false);
    m_wire_class_info = wire_classes;
    m_gid_index_to_wc_map = gid_to_wc;
    m_wire_fragging_class_info = wire_fragging_classes;
    m_gid_index_to_wf_wc_id_map = gid_to_wf_wc;
    // Without a current device or its basic information the family becomes DEV_FAMILY_INVALID. The
    // switch in initialize_memory accepts just the family values it lists, so the family has to be
    // settled before that call.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    m_device_user_family = device != nullptr && device->get_basic_info() != nullptr
                               ? device->get_basic_info()->get_family_view().get_internal_family_enum()
                               : DEV_FAMILY_INVALID;
    m_fdi_debug_file_name = DMGR_UTILITY::get_speed_grade_timing_model_string(
        kind, DMGR_UTILITY::get_loaded_timing_model_enum(kind), false);
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL_BODY constructed for %s", m_fdi_debug_file_name.c_str());
    initialize_memory();
}

FDI_TIMING_MODEL_BODY::~FDI_TIMING_MODEL_BODY() {
    // Read at the first destruction and kept for the later ones, because the local is static.
    static const bool s_loader_debug = cfg_is_on("fdi_get_timing_model_loader_debug", false);
    m_wire_class_info.clear();
    m_linear_delay_for_wire_class.clear();
    m_unateness_info_for_wc.clear();
    m_switch_delay = SWITCH_DELAY_MAP();
    m_positional_fragging_delays_by_wc.clear();
    m_linear_delay_for_element.clear();
    m_positional_fragging_delays.clear();
    m_fanout_delay = ELEMENT_PAIR_DELAY_MAP();
    m_average_fanout_delay.clear();
    m_re_based_switch_delay = ELEMENT_PAIR_DELAY_MAP();
    m_non_default_driver_delay.clear();
    for (auto& v : m_scaling_factor_delays) v.clear();
    m_gid_index_to_wc_map.clear();
    m_wire_fragging_class_info.clear();
    m_gid_index_to_wf_wc_id_map.clear();
    m_positional_fragging_delays_by_wf_wc.clear();
    m_wire_class_range_by_dev_element.clear();
    m_cell_delay.clear();
    m_temporary_switch_info.clear();
    m_fdi_family_info.reset();
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL_BODY dtor %s (fully sampled %s)", m_fdi_debug_file_name.c_str(),
                    m_is_ddb_fully_sampled ? "Y" : "N");
    if (s_loader_debug) msg_vdebug_impl(MSG_D_LEVEL_2, "dumping killer");
}

// Shared by both constructors. init_device_ptrs has to run first because the family object it
// fetches is asked for is_28nm_family() right after. The options are copied into members here and
// the queries read those members, so a setting changed later does not alter a model that already
// exists.
void FDI_TIMING_MODEL_BODY::common_ctor(bool load_dspf) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL_BODY common constructor (load_dspf: %d)", load_dspf);
    init_device_ptrs(load_dspf);
    const bool is_28nm = m_fdi_family_info->is_28nm_family();
    m_dont_allow_unconnected_re = cfg_is_on("fdi_dont_allow_unconnected_re", false);
    m_wire_fragging_per_wireclass = cfg_is_on("fdi_wire_fragging_per_wireclass", true);
    m_bin_core_vertical_wire_by_gaps = cfg_is_on("fdi_bin_core_vertical_wire_by_gaps", true);
    m_bin_core_horizontal_wire_by_large_gaps = cfg_is_on("fdi_bin_core_horizontal_wire_by_large_gaps", true);
    m_separate_wire_fragging_binning = cfg_is_on("fdi_separate_wire_fragging_binning", true);
    // Stays off for the 28nm family whatever the setting says. When on, load_positions and
    // get_fragging_ratios_interface place the loads of core vertical wires with the scan that core
    // horizontal wires use, even for wires whose length is known.
    m_force_general_load_pos_detection = cfg_is_on("fdi_force_general_load_pos_detection", true) && !is_28nm;
    if (m_force_general_load_pos_detection)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_TIMING_MODEL_BODY: fdi_force_general_load_pos_detection detected - forcing general load "
                        "position detection for all wires");
    // The exponent put on a fragging ratio before it scales a switch delay. With the default 1 the
    // ratio itself is used, with 0 the switch delay stays unscaled, and with 0.5 a ratio of 0.25
    // becomes a factor of 0.5. The linear part of a wire's delay is scaled by the plain ratio in
    // each case.
    m_switch_delay_wf_scale = float_setting("fdi_switch_delay_wf_scale_float", 1.0f);
    // When on, a wire of length 0 gets its ratio computed from its fanouts' load values instead of
    // the stored one. That ratio depends on the single wire and not on its class, so
    // read_tabled_edge then hands such edges back to the general form.
    m_use_load_pos_based_fragging_ratios = cfg_is_on("fdi_use_load_pos_based_fragging_ratios", false) && !is_28nm;
    if (m_use_load_pos_based_fragging_ratios)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "FDI_TIMING_MODEL_BODY: fdi_use_load_pos_based_fragging_ratios detected - overriding fragging "
                        "ratios with values computed from load positions");
    m_apply_delay_adjustment_factor = cfg_is_on("fdi_apply_delay_adjustment_factor", true);
    m_switch_delay_fdim_re_weight = float_setting("fdi_switch_delay_fdim_re_weight", 1.0f);
    m_switch_delay_fdim_lab_weight = float_setting("fdi_switch_delay_fdim_lab_weight", 0.5f);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Setting RE FDIM average weight to %.1f", m_switch_delay_fdim_re_weight);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Setting LAB FDIM average weight to %.1f", m_switch_delay_fdim_lab_weight);
    // While this is false the upper bound reads as -1, which get_typical_delay takes as "no
    // bound".
    m_max_rise_upper_bound_for_element_average_is_cached = false;
    // As long as a model is neither fully sampled nor fake, get_delay answers a path with zero
    // without looking at its hops.
    m_is_ddb_fully_sampled = false;
    m_is_fake_model = false;
    set_fdi_ddb_key(get_build_key());
}

// The query tables are tied to the route information and the family they were made for, so both
// are replaced first and tables_changed() then drops what was derived from the old ones. The base
// class is called first because it renews the device pointers it owns. A model without a family
// object cannot work: most queries use the pointer without a further test.
void FDI_TIMING_MODEL_BODY::init_device_ptrs(bool load_dspf) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI_TIMING_MODEL_BODY re-initializing device pointers");
    FDI_TIMING_MODEL::init_device_ptrs();
    m_fdi_family_info = FDI_FAMILY_INFO::get_instance(false, load_dspf);
    tables_changed();
    FDI_CHECK(m_fdi_family_info != nullptr, "m_fdi_family_info");
    m_get_delay_debug = cfg_is_on("fdi_get_delay_debug", false);
    if (m_get_delay_debug)
        msg_vdebug_impl(MSG_D_LEVEL_2, "fdi_get_delay_debug detected - FDI verbose debug is enabled");
}

bool FDI_TIMING_MODEL_BODY::set_fdi_ddb_key(const char* key) {
    std::memcpy(m_fdi_ddb_key, key, sizeof m_fdi_ddb_key - 1);
    m_fdi_ddb_key[sizeof m_fdi_ddb_key - 1] = '\0';
    return true;
}

// Gives the tables their sizes, so that the setters and queries can index them by class id or
// element kind. Tables by class get one entry per wire class. Tables by element kind get one entry
// up to the highest kind in use, which is that of the last class because the list is sorted by
// kind: if the last kind is 280, they get 281 entries. With no wire classes only the cell table is
// sized.
void FDI_TIMING_MODEL_BODY::initialize_memory() {
    const int n = static_cast<int>(m_wire_class_info.size());
    msg_vdebug_impl(MSG_D_LEVEL_2, "FDI Timing model has %d wire classes", n);
    if (n > 0) {
        const DEV_ELEMENT_ENUM t = m_wire_class_info.back().wire_type;
        msg_vdebug_impl(MSG_D_LEVEL_2, "Max RE element is %d, %s", static_cast<int>(t), dstr_get_debug_string(t));
        m_linear_delay_for_wire_class.resize(n);
        m_unateness_info_for_wc.resize(n, CDB_POS_UNATE);
        // With per-class fragging off, this table stays empty and set_positional_delay_per_wc
        // returns without storing. The table by fragging class additionally needs separate
        // binning; its entries start without directions, which set_positional_delay_per_wf_wc adds
        // as they arrive.
        if (m_wire_fragging_per_wireclass) {
            m_positional_fragging_delays_by_wc.resize(n);
            if (m_separate_wire_fragging_binning)
                m_positional_fragging_delays_by_wf_wc.resize(m_wire_fragging_class_info.size());
        }
        m_linear_delay_for_element.resize(static_cast<std::size_t>(t) + 1);
        m_average_fanout_delay.resize(static_cast<std::size_t>(t) + 1, s_zero_delay);
        m_positional_fragging_delays.resize(static_cast<std::size_t>(t) + 1);
        build_wire_class_range_by_dev_element();
    }
    std::size_t cells = 0;
    // The cell table's size depends on the family. It bounds the index type *
    // FDI_CELL_DELAY_SUBTYPE_MAX + subtype: set_cell_delay fails beyond it, and get_cell_delay
    // answers beyond it with zeros and a warning. A family without a case here stops the
    // construction, so supporting a new one starts with adding its size.
    switch (static_cast<int>(m_device_user_family)) {
        case 28:
        case 48:
            cells = 702;
            break;
        case 15:
        case 50:
            cells = 360;
            break;
        case 0:
            FDI_FAIL("No family detected?");
        default:
            FDI_FAIL("New family requires an update to fdi_timing_model_body");
    }
    m_cell_delay.resize(cells);
}

// Tests the same two rules that build_wire_class_range_by_dev_element enforces, but returns the
// first violation as text instead of failing, so the caller can decide what to do. An empty string
// means the order and the kinds are acceptable; equal neighbouring kinds are in order, and an
// empty class list passes.
std::string FDI_TIMING_MODEL_BODY::loaded_tables_problem() const {
    const std::size_t kinds = static_cast<std::uint16_t>(dsym_get_max_dev_element_enum());
    for (std::size_t i = 0; i < m_wire_class_info.size(); ++i) {
        if (i != 0 && m_wire_class_info[i].wire_type < m_wire_class_info[i - 1].wire_type)
            return "Sorting criteria for 'm_wire_class_info' is not satisfied";
        if (m_wire_class_info[i].wire_type >= kinds) return "wire_type < dev_get_max_element_enum()";
    }
    return std::string();
}

// Turns the sorted class list into one id range per element kind, which hop_range and
// get_wire_class_index_for_connection read. Sorting makes the classes of a kind contiguous, so
// first and last id describe them completely. For kinds 5, 5, 7 the ranges are 0 to 1 for kind 5
// and 2 to 2 for kind 7. An unsorted list would make a range include classes of another kind,
// hence the failure.
void FDI_TIMING_MODEL_BODY::build_wire_class_range_by_dev_element() {
    for (std::size_t i = 1; i < m_wire_class_info.size(); ++i) {
        if (m_wire_class_info[i].wire_type < m_wire_class_info[i - 1].wire_type)
            FDI_FAIL("Sorting criteria for 'm_wire_class_info' is not satisfied");
    }
    // The pair 0 and -1 marks a kind without classes. A loop from first to last then does not run,
    // and the path walks recognise the case by last == -1.
    m_wire_class_range_by_dev_element.resize(static_cast<std::uint16_t>(dsym_get_max_dev_element_enum()),
                                             std::pair<int, int>(0, -1));
    int ranges = 0;
    DEV_ELEMENT_ENUM previous = DEV_ELEMENT_INVALID;
    for (std::size_t i = 0; i < m_wire_class_info.size(); ++i) {
        const DEV_ELEMENT_ENUM t = m_wire_class_info[i].wire_type;
        FDI_CHECK(t < m_wire_class_range_by_dev_element.size(), "wire_type < dev_get_max_element_enum()");
        // A change of kind opens a new range and sets its first id. The last id is written for
        // each class, so it ends on the final class of the run.
        if (t != previous) {
            m_wire_class_range_by_dev_element[t].first = static_cast<int>(i);
            ++ranges;
        }
        m_wire_class_range_by_dev_element[t].second = static_cast<int>(i);
        previous = t;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "[build_wire_class_range_by_dev_element] found %d unique RE ranges", ranges);
}

// ---------------------------------------------------------------- setters
void FDI_TIMING_MODEL_BODY::set_delay_at_pwr(FDI_DELAY* target, const FDI_TAPI_DELAY& d,
                                             CDB_PWR_TILE_SETTING_ENUM power, const char* setter) {
    // The query tables keep delays computed from the stored ones, so they are dropped before the
    // stored value changes. Without this, queries would go on answering with the old value.
    tables_changed();
    check_power(power, setter);
    // Setting 0 fills the values 0 to 3 and setting 1 the values 4 to 7, in the order max rise,
    // max fall, min rise, min fall. Rise therefore sits at even positions and fall at odd ones, a
    // layout that tabled_hop_base_delay relies on when it walks the values in pairs.
    const int p = static_cast<int>(power) * 4;
    (*target)[p] = d.max_rise;
    (*target)[p + 1] = d.max_fall;
    (*target)[p + 2] = d.min_rise;
    (*target)[p + 3] = d.min_fall;
}

// Writes one power half of the class's delay and leaves the other as it was, so a complete delay
// takes one call for each power setting. The id is checked before the address of the entry is
// formed.
void FDI_TIMING_MODEL_BODY::set_linear_delay(int wcid, CDB_PWR_TILE_SETTING_ENUM power, const FDI_TAPI_DELAY& delay) {
    FDI_CHECK(
        wcid != FDI_INVALID_WIRE_CLASS_ID && wcid >= 0 && static_cast<std::size_t>(wcid) < m_wire_class_info.size(),
        "wcid != FDI_INVALID_WIRE_CLASS_ID && wcid < m_wire_class_info.size()");
    set_delay_at_pwr(&m_linear_delay_for_wire_class[wcid], delay, power, "set_linear_delay");
}

// Only the walk that takes unateness into account reads this. The query tables hold nothing
// derived from it, so they need not be dropped.
void FDI_TIMING_MODEL_BODY::set_unateness(int wcid, CDB_UNATENESS_ENUM unateness) {
    FDI_CHECK(
        wcid != FDI_INVALID_WIRE_CLASS_ID && wcid >= 0 && static_cast<std::size_t>(wcid) < m_wire_class_info.size(),
        "iwc != FDI_INVALID_WIRE_CLASS_ID && iwc < m_wire_class_info.size()");
    m_unateness_info_for_wc[wcid] = static_cast<std::uint8_t>(unateness);
}

// Collects a sampled switch in m_temporary_switch_info; m_switch_delay, where the queries look, is
// not touched, so the value does not show in their answers yet. The measured delay is filled one
// power half per call under the same id. The classes, positions, gids and directions are
// overwritten by each call, so the last call for an id determines them.
void FDI_TIMING_MODEL_BODY::set_switch_delay(const FDI_SWITCH_ID& id, CDB_PWR_TILE_SETTING_ENUM power, int src_wcid,
                                             int dst_wcid, int src_wf_wcid, int dst_wf_wcid, int sample_count,
                                             int load_position, int dst_load_position, const FDI_TAPI_DELAY& delay,
                                             unsigned src_gid, unsigned dst_gid, DEV_DIRECTION_ENUM src_direction,
                                             DEV_DIRECTION_ENUM dst_direction) {
    tables_changed();
    // Checked ahead of the map access, because operator[] creates the record: a bad setting is
    // then reported without leaving an empty record behind.
    check_power(power, "set_switch_delay");
    FDI_TEMPORARY_SWITCH_INFO& record = m_temporary_switch_info[id];
    set_delay_at_pwr(&record.measured_delay, delay, power, "set_switch_delay");
    record.src_wcid = src_wcid;
    record.dst_wcid = dst_wcid;
    record.src_wf_wcid = src_wf_wcid;
    record.dst_wf_wcid = dst_wf_wcid;
    record.sample_count = sample_count;
    record.load_position = load_position;
    record.dst_load_position = dst_load_position;
    record.src_gid = src_gid;
    record.dst_gid = dst_gid;
    record.src_direction = src_direction;
    record.dst_direction = dst_direction;
}

// The key is an ordered pair, so the delay from one kind to another says nothing about the
// reverse. Kinds and power are checked before operator[] because the access itself would add an
// entry for the pair.
void FDI_TIMING_MODEL_BODY::set_fanout_delay(DEV_ELEMENT_ENUM from, DEV_ELEMENT_ENUM to,
                                             CDB_PWR_TILE_SETTING_ENUM power, const FDI_TAPI_DELAY& delay) {
    const auto max = static_cast<std::uint16_t>(dsym_get_max_dev_element_enum());
    FDI_CHECK(static_cast<std::uint16_t>(from) < max, "from < dev_get_max_element_enum()");
    FDI_CHECK(static_cast<std::uint16_t>(to) < max, "to < dev_get_max_element_enum()");
    check_power(power, "set_fanout_delay");
    set_delay_at_pwr(&m_fanout_delay[FDI_ELEMENT_PAIR{from, to}], delay, power, "set_fanout_delay");
}

void FDI_TIMING_MODEL_BODY::set_cell_delay(FDI_CELL_DELAY_TYPE type, FDI_CELL_DELAY_SUBTYPE subtype,
                                           CDB_PWR_TILE_SETTING_ENUM power, const TAPI_TIMING_EDGE_DELAYS& e,
                                           CDB_UNATENESS_ENUM unateness) {
    // The table is flat, with FDI_CELL_DELAY_SUBTYPE_MAX entries per type: type 2 with subtype 1
    // lies at 2 * FDI_CELL_DELAY_SUBTYPE_MAX + 1. get_cell_delay uses the same formula, and the
    // two have to change together.
    const long index = static_cast<long>(type) * FDI_CELL_DELAY_SUBTYPE_MAX + static_cast<long>(subtype);
    FDI_CHECK(index >= 0 && static_cast<std::size_t>(index) < m_cell_delay.size(),
              "((int)type * FDI_CELL_DELAY_SUBTYPE_MAX) + (int)subtype < m_cell_delay.size()");
    FDI_CELL_DELAY& cell = m_cell_delay[static_cast<std::size_t>(index)];
    // The eight incoming values are split in two runs: e[0] to e[3] are the minimum delays of the
    // four edges, e[4] to e[7] the maximum delays of the same edges in the same order.
    for (int edge = 0; edge < 4; ++edge)
        cell.set_delay(static_cast<FDI_CELL_DELAY::EDGE>(edge), FDI_CELL_DELAY::MIN, power, e[edge]);
    for (int edge = 0; edge < 4; ++edge)
        cell.set_delay(static_cast<FDI_CELL_DELAY::EDGE>(edge), FDI_CELL_DELAY::MAX, power, e[4 + edge]);
    // Kept once per cell and not per power setting, so the second call for a cell decides.
    cell.m_unateness = static_cast<std::uint8_t>(unateness);
}

namespace {
// Steps 2 to 4 of the positional setters: extend, check, store.
template <typename NAME>
void store_ratio(std::vector<POSITION_FRAGGING_RATIOS>& ratios, int position, const FDI_TAPI_DELAY& d,
                 const NAME& debug_line) {
    // Shared by the three positional setters, which differ in the table they pick and in the line
    // they log on a bad ratio. The log line comes as a callable because it is needed just before
    // the failure.
    FDI_CHECK(position >= 0, "position >= 0");
    // The vector grows to the highest position stored so far. Storing position 3 into an empty
    // vector creates four entries, of which 0 to 2 keep their default until they are set or
    // fix_up_positional_fragging_ratios fills them. The last entry of a vector grown here has a
    // stored value, which that fix-up depends on.
    if (ratios.size() < static_cast<std::size_t>(position) + 1) ratios.resize(static_cast<std::size_t>(position) + 1);
    // Written as a negated comparison so that a NaN is rejected along with zero and negative
    // ratios; value <= 0 would let a NaN through.
    if (!(d.max_rise > 0) || !(d.max_fall > 0)) {
        debug_line();
        FDI_FAIL("ratios.max_rise > 0 && ratios.max_fall > 0");
    }
    // A ratio has no minimum and maximum variants: it is taken from the two max values, and the
    // min values of the incoming delay are not used.
    ratios[position] = POSITION_FRAGGING_RATIOS{d.max_rise, d.max_fall};
}
}  // namespace

// The coarsest of the three ratio tables, by element kind. fragging_ratios_to reads it when
// per-class fragging is off.
void FDI_TIMING_MODEL_BODY::set_positional_delay(DEV_ELEMENT_ENUM kind, int position, const FDI_TAPI_DELAY& d) {
    tables_changed();
    FDI_CHECK(kind < m_positional_fragging_delays.size(), "elem < m_positional_fragging_delays.size()");
    store_ratio(m_positional_fragging_delays[kind], position, d, [&] {
        msg_vdebug_impl(MSG_D_LEVEL_2, "ELEM:%s, POS:%d, wrong wf ratio: R=%g F=%g", dstr_get_debug_string(kind),
                        position, d.max_rise, d.max_fall);
    });
}

void FDI_TIMING_MODEL_BODY::set_positional_delay_per_wc(int wcid, int position, const FDI_TAPI_DELAY& d) {
    tables_changed();
    // With the option off the per-class table was not sized, so the value is dropped silently
    // instead of failing the range check below.
    if (!m_wire_fragging_per_wireclass) return;
    FDI_CHECK(wcid >= 0 && static_cast<std::size_t>(wcid) < m_positional_fragging_delays_by_wc.size(),
              "wcid < m_positional_fragging_delays_by_wc.size()");
    store_ratio(m_positional_fragging_delays_by_wc[wcid], position, d, [&] {
        msg_vdebug_impl(MSG_D_LEVEL_2, "WCID:%d, POS:%d, wrong wf ratio: R=%g F=%g", wcid, position, d.max_rise,
                        d.max_fall);
    });
}

void FDI_TIMING_MODEL_BODY::set_positional_delay_per_wf_wc(int wf_wcid, int position, const FDI_TAPI_DELAY& d,
                                                           DEV_DIRECTION_ENUM direction) {
    tables_changed();
    if (!m_wire_fragging_per_wireclass || !m_separate_wire_fragging_binning) return;
    FDI_CHECK(wf_wcid >= 0 && static_cast<std::size_t>(wf_wcid) < m_wire_fragging_class_info.size() &&
                  static_cast<std::size_t>(wf_wcid) < m_positional_fragging_delays_by_wf_wc.size(),
              "wfwcid < m_wire_fragging_class_info.size()");
    // A fragging class has no list of directions of its own. The direction is translated to an
    // index through the wire class it is based on, and the queries use that same index, so
    // reordering a class's directions after its ratios are stored would pair ratios with the wrong
    // direction.
    const int base = m_wire_fragging_class_info[wf_wcid].base_wcid;
    FDI_CHECK(base >= 0 && static_cast<std::size_t>(base) < m_wire_class_info.size(),
              "base_wcid < m_wire_class_info.size()");
    const int direction_index = m_wire_class_info[base].get_direction_index(direction);
    auto& by_direction = m_positional_fragging_delays_by_wf_wc[wf_wcid];
    // Directions are added on demand. If the second direction arrives first, the entry of the
    // first one exists but is empty, a state the readers treat as "no data".
    if (by_direction.size() < static_cast<std::size_t>(direction_index) + 1) by_direction.resize(direction_index + 1);
    store_ratio(by_direction[direction_index], position, d, [&] {
        msg_vdebug_impl(MSG_D_LEVEL_2, "WFWCID:%d, POS:%d, wrong wf ratio: R=%g F=%g", wf_wcid, position, d.max_rise,
                        d.max_fall);
    });
}

namespace {
// The route type is used directly as an index into the array of scaling tables, so both ends of
// its range are tested first.
void check_route_type(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE rt) {
    FDI_CHECK(rt >= DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_MIN,
              "route_type >= DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_MIN");
    FDI_CHECK(rt < DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_MAX,
              "route_type < DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_MAX");
}
}  // namespace

// Has to run before add_scaling_ratio for the same route type, because that method does not grow
// the table and fails for an index outside it. A smaller count than before cuts entries off the
// end.
void FDI_TIMING_MODEL_BODY::set_scaling_ratio_count(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE rt, int count) {
    check_route_type(rt);
    FDI_CHECK(count >= 0, "count >= 0");
    m_scaling_factor_delays[rt].resize(static_cast<std::size_t>(count));
}

// Sets one power half of the entry; the other half needs a second call with the same index.
void FDI_TIMING_MODEL_BODY::add_scaling_ratio(DYGR_FITTER_DELAY_INFO::SCALING_FACTOR_ROUTE_TYPE rt,
                                              CDB_PWR_TILE_SETTING_ENUM power, const FDI_TAPI_DELAY& d, int index) {
    check_route_type(rt);
    FDI_CHECK(index >= 0 && static_cast<std::size_t>(index) < m_scaling_factor_delays[rt].size(),
              "index < m_scaling_factor_delays[route_type].size()");
    set_delay_at_pwr(&m_scaling_factor_delays[rt][index], d, power, "add_scaling_ratio");
}

// ---------------------------------------------------------------- positional fragging ratios
void FDI_TIMING_MODEL_BODY::fix_up_positional_fragging_ratios(std::vector<POSITION_FRAGGING_RATIOS>& ratios) const {
    // Fills unset positions from the nearest set position after them, which is why it walks from
    // the end. Rise and fall are treated separately. The ratios unset, 0.4, unset, 1.0 become 0.4,
    // 0.4, 1.0, 1.0. The last entry must be set, since nothing follows it to copy from, and the
    // check fails otherwise. An empty vector is left alone.
    POSITION_FRAGGING_RATIOS last;
    for (std::size_t i = ratios.size(); i-- > 0;) {
        POSITION_FRAGGING_RATIOS& r = ratios[i];
        if (r.rise == INVALID_POSITIONAL_FRACTION) {
            FDI_CHECK(last.rise != INVALID_POSITIONAL_FRACTION, "last_valid_value.rise != INVALID_POSITIONAL_FRACTION");
            r.rise = last.rise;
        } else {
            last.rise = r.rise;
        }
        if (r.fall == INVALID_POSITIONAL_FRACTION) {
            FDI_CHECK(last.fall != INVALID_POSITIONAL_FRACTION, "last_valid_value.fall != INVALID_POSITIONAL_FRACTION");
            r.fall = last.fall;
        } else {
            last.fall = r.fall;
        }
    }
}

// Fits a ratio list to a wire of the given length, which has length + 1 positions counted from 0.
// The far end of the source is kept in either case: a list that is too long loses entries at its
// start, one that is too short is padded at the start of the result. With reverse the source is
// read from its end, for a wire driven from the other side.
void FDI_TIMING_MODEL_BODY::copy_positional_fragging_ratios(std::vector<POSITION_FRAGGING_RATIOS>& dst,
                                                            const std::vector<POSITION_FRAGGING_RATIOS>& src,
                                                            int length, bool reverse) const {
    FDI_CHECK(length >= 0, "length >= 0");
    const std::size_t n = static_cast<std::size_t>(length) + 1;
    const std::size_t s = src.size();
    if (s >= n) {
        dst.resize(n);
        // With the source a, b, c, d and length 2 three entries are needed. Forward gives b, c, d;
        // reversed gives d, c, b.
        for (std::size_t k = 0; k < n; ++k) dst[k] = reverse ? src[s - 1 - k] : src[s - n + k];
        return;
    }
    FDI_CHECK(s > 0, "src.size() > 0");
    // With the source a, b and length 3 two entries of padding come first. Forward gives a, a, a,
    // b; reversed gives b, b, b, a. The padding counts on an empty dst, because resize keeps
    // entries that are already there.
    dst.resize(n - s, reverse ? src[s - 1] : src[0]);
    for (std::size_t k = 0; k < s; ++k) dst.push_back(reverse ? src[s - 1 - k] : src[k]);
}

int FDI_TIMING_MODEL_BODY::check_and_fix_fragging_data_bounds(std::vector<POSITION_FRAGGING_RATIOS>& ratios,
                                                              DEV_ELEMENT_ENUM kind, int wcid, int wf_wcid,
                                                              int& classes_with_errors, int& all_fixed) const {
    int errors = 0;
    int fixed = 0;
    float worst_rise = 0.0f;
    float worst_fall = 0.0f;
    const auto judge = [&](float& value, float& worst) {
        if (!(value > 1.0f || value < 0.0f)) return;
        ++errors;
        // Starts from 0 and keeps the largest, so the logged example shows how far above 1 the
        // ratios went. A negative ratio is counted but does not show up here.
        worst = std::max(worst, value);
        if (value > 1.0f && value < 1.009f) {
            value = 1.0f;
            ++fixed;
        }
    };
    for (POSITION_FRAGGING_RATIOS& r : ratios) {
        judge(r.rise, worst_rise);
        judge(r.fall, worst_fall);
    }
    if (errors == 0) return 0;
    if (fixed == errors) {
        ++all_fixed;
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[check_final_fragging_values] Error: Wire fragging wire class %d of %s class %d has %d ratios "
                        "outside 0-1 range. Example %f %f. ALL were corrected!",
                        wf_wcid, dstr_get_debug_string(kind), wcid, fixed, worst_rise, worst_fall);
    } else {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[check_final_fragging_values] Error: Wire fragging wire class %d of %s class %d has %d ratios "
                        "outside 0-1 range. Example %f %f. %d errors remain",
                        wf_wcid, dstr_get_debug_string(kind), wcid, errors, worst_rise, worst_fall, errors - fixed);
    }
    ++classes_with_errors;
    return errors - fixed;
}

// Derives the ratios of a wire class from those of its fragging classes, summing them position by
// position with the node counts as weights. It needs the ratios by fragging class to be stored
// already and both fragging options on. Classes without fragging classes, or whose fragging
// classes have no data, stay without ratios, and the queries then use 1.0 for them.
void FDI_TIMING_MODEL_BODY::compute_positional_fragging_ratios_per_wc_from_wf_wc() {
    // The per-class ratios written below go into the deltas of the query tables, so the whole
    // computation runs under this object.
    const TABLES_CHANGED changed(*this);
    const bool debug = cfg_is_on("fdi_debug_wire_fragging_finalize", false);
    const int debug_wcid = cfg_get_int_value("fdi_debug_wire_fragging_finalize_wcid", -1);
    FDI_CHECK(m_separate_wire_fragging_binning, "m_separate_wire_fragging_binning");
    FDI_CHECK(m_wire_fragging_per_wireclass, "m_wire_fragging_per_wireclass");
    if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "[compute_positional_fragging_ratios_per_wc_from_wf_wc] Begin");
    for (std::size_t iwc = 0; iwc < m_wire_class_info.size(); ++iwc) {
        const FDI_WIRE_CLASSIFICATION& details = m_wire_class_info[iwc];
        // The target must still be empty. A second run, or a class already filled through
        // set_positional_delay_per_wc, fails here instead of being overwritten.
        FDI_CHECK(m_positional_fragging_delays_by_wc[iwc].size() == 0,
                  "m_positional_fragging_delays_by_wc[iwc].size() == 0");
        if (details.wire_fragging_classes_list.empty()) continue;
        const DEV_DIRECTION_ENUM default_direction = m_fdi_family_info->get_default_direction(details.wire_type, false);
        // A wire class has one list of ratios but may have several directions, so one direction
        // has to stand for it: the family's default if the class has it. If a class with two or
        // more directions lacks the default, direction 0 is used and its ratios are read
        // backwards. Classes with fewer than two directions use index 0 unmirrored.
        std::size_t d = 0;
        bool mirrored = false;
        if (details.directions.size() >= 2) {
            for (std::size_t i = 0; i < details.directions.size(); ++i) {
                if (details.directions[i] == default_direction) {
                    d = i;
                    break;
                }
            }
            mirrored = details.directions[d] != default_direction;
        }
        std::vector<POSITION_FRAGGING_RATIOS> acc;
        int weight = 0;
        for (const int iwfwc : details.wire_fragging_classes_list) {
            FDI_CHECK(
                iwfwc >= 0 && iwfwc < static_cast<FDI_WIRE_CLASS_ID>(m_positional_fragging_delays_by_wf_wc.size()),
                "iwfwc < static_cast<FDI_WIRE_CLASS_ID>(m_positional_fragging_delays_by_wf_wc.size())");
            const auto& by_direction = m_positional_fragging_delays_by_wf_wc[iwfwc];
            if (by_direction.empty()) continue;
            // A fragging class without any direction data has been skipped above. One that has
            // directions, but not the chosen one, is inconsistent with its wire class and stops
            // the run.
            if (d >= by_direction.size())
                FDI_FAIL(ZOLTRA::fmt_sprintf("WFWC %d does not have direction %d", iwfwc, static_cast<int>(d)));
            const auto& data = by_direction[d];
            if (data.empty()) continue;
            FDI_CHECK(static_cast<std::size_t>(iwfwc) < m_wire_fragging_class_info.size(),
                      "iwfwc < m_wire_fragging_class_info.size()");
            const FDI_WIRE_FRAGGING_CLASSIFICATION& wf_details = m_wire_fragging_class_info[iwfwc];
            weight += wf_details.num_nodes;
            if (debug)
                msg_vdebug_impl(
                    MSG_D_LEVEL_2,
                    "[compute_positional_fragging_ratios_per_wc_from_wf_wc] Computing WC %d (num dir %d) "
                    "average using WFWCID %d (num wires: %d) direction: %s Count: %d",
                    static_cast<int>(iwc), static_cast<int>(details.directions.size()), iwfwc, wf_details.num_nodes,
                    details.directions.empty() ? "No direction" : dstr_get_debug_string(details.directions[d]), weight);
            if (!(m_fdi_family_info->is_labline_fragging_supported() && details.wire_type == LAB_LINE))
                FDI_CHECK(details.length == wf_details.length, "details.length == wf_details.length");
            const std::size_t m = data.size();
            // A wire of length n has the positions 0 to n, so more than n + 1 ratios cannot belong
            // to it.
            if (m > static_cast<std::size_t>(wf_details.length) + 1)
                FDI_FAIL(ZOLTRA::fmt_sprintf("WFWclass %d Vector size: %u, wf_details.length %u", iwfwc,
                                             static_cast<unsigned>(m), static_cast<unsigned>(wf_details.length)));
            // The sum takes the size of the longest list met so far. When a longer one appears,
            // the shorter sums do not line up with it, so the accumulator is cleared and the
            // weight restarts with this class's nodes: after 10 nodes with 4 ratios, a class of 5
            // nodes with 6 ratios starts again at weight 5.
            if (m > acc.size()) {
                if (debug)
                    msg_vdebug_impl(MSG_D_LEVEL_2, "Resizing ratios vector from %d to %d", static_cast<int>(acc.size()),
                                    static_cast<int>(m));
                acc.assign(m, POSITION_FRAGGING_RATIOS{0.0f, 0.0f});
                weight = wf_details.num_nodes;
            } else if (m < acc.size()) {
                continue;
            }
            const float n = static_cast<float>(wf_details.num_nodes);
            for (std::size_t i = 0; i < m; ++i) {
                // For a mirrored class position i takes the ratio from the other end of the list:
                // with four ratios, position 0 reads entry 3.
                const POSITION_FRAGGING_RATIOS& r = mirrored ? data[m - 1 - i] : data[i];
                acc[i].rise += n * r.rise;
                acc[i].fall += n * r.fall;
                if (debug && static_cast<int>(iwc) == debug_wcid)
                    msg_vdebug_impl(MSG_D_LEVEL_2, "    Ratios[%d] = %f", static_cast<int>(i), acc[i].rise);
            }
        }
        // Divides the weighted sums by the collected weight. Three nodes with ratio 0.5 and one
        // node with 0.9 give (1.5 + 0.9) / 4 = 0.6. A weight of 0 leaves the class without ratios
        // and avoids the division.
        if (weight != 0) {
            auto& out = m_positional_fragging_delays_by_wc[iwc];
            out.resize(acc.size());
            for (std::size_t i = 0; i < acc.size(); ++i)
                out[i] = POSITION_FRAGGING_RATIOS{acc[i].rise / static_cast<float>(weight),
                                                  acc[i].fall / static_cast<float>(weight)};
        }
    }
}

// Computes a ratio from where the loads sit: the mean load of the selected fanouts divided by the
// largest load on the wire. Either a logical position selects the fanouts mapped to it, or a
// fanout index selects one. With loads 10, 20, 40 at logical positions 0, 0, 1, position 0 gives
// 15 / 40 = 0.375. Rise and fall get the same value. If no fanout matches, the result is 0.
POSITION_FRAGGING_RATIOS FDI_TIMING_MODEL_BODY::get_load_pos_based_fragging_ratio(unsigned gid,
                                                                                  const std::vector<short>* positions,
                                                                                  int logical_position,
                                                                                  int fanout_index) const {
    FDI_CHECK(m_die_info != nullptr, "m_die_info");
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    FDI_CHECK(re != nullptr, "re != NULL");
    const unsigned n = re->get_fanout_size();
    FDI_CHECK(positions != nullptr && positions->size() == n, "Fanout to logical position map is incomplete");
    // Exactly one of the two selectors must be non-negative; giving both or neither fails.
    FDI_CHECK((logical_position < 0) != (fanout_index < 0), "Need to specify a fanout ratio to compute");
    FDI_CHECK(m_fdi_family_info->get_length(gid, nullptr) == 0,
              "DSPF wires must have length set to 0, otherwise the load position data is not updated");
    FDI_CHECK(n > 0, "max_load_pos > 0");
    int max_load = -1;
    int sum = 0;
    int count = 0;
    for (unsigned k = 0; k < n; ++k) {
        const int lp = m_fdi_family_info->get_load(gid, static_cast<int>(k), nullptr);
        max_load = std::max(max_load, lp);
        if (fanout_index >= 0) {
            if (static_cast<int>(k) == fanout_index) {
                sum = lp;
                count = 1;
            }
        } else if ((*positions)[k] == logical_position) {
            sum += lp;
            ++count;
        }
    }
    FDI_CHECK(max_load > 0, "max_load_pos > 0");
    float ratio = 0.0f;
    if (count != 0) {
        ratio = (static_cast<float>(sum) / static_cast<float>(count)) / static_cast<float>(max_load);
        // A computed ratio has to lie above 0 and at most at 1. Selected loads that average 0 are
        // therefore rejected, as are negative averages.
        if (!(ratio > 0.0f && ratio <= 1.0f))
            FDI_FAIL(ZOLTRA::fmt_sprintf("Computed fragging ratio (%d / %d) / %d = %f", sum, count, max_load, ratio));
    }
    return POSITION_FRAGGING_RATIOS{ratio, ratio};
}

std::string FDI_TIMING_MODEL_BODY::gid_name(unsigned gid) const {
    // Usable in log lines for paths that have no gid at a hop, and it falls back to the plain
    // number when there is no route information.
    if (gid == NO_GID) return "Illegal GID";
    return m_route_info != nullptr ? m_route_info->get_re_name(gid) : std::to_string(gid);
}

// The fanout index counts edges in the list that includes the purely redundant ones. The
// destination is looked up from it, and fragging_ratios_to does the rest.
POSITION_FRAGGING_RATIOS FDI_TIMING_MODEL_BODY::get_fragging_ratios(unsigned gid, int fanout_index, int direction_index,
                                                                    int option,
                                                                    const std::vector<short>* positions) const {
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    FDI_CHECK(re != nullptr, "re != NULL");
    return fragging_ratios_to(gid, re->get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(fanout_index)),
                              fanout_index, direction_index, option, positions);
}

// Gives the share of the source wire's delay that applies at the tap leading to the destination.
// 1.0 means the full wire and is the answer wherever no ratio is known: no wire class, fake model,
// a class of length 0 other than a supported lab line, or a position without stored data.
// read_tabled_edge repeats this choice for the query tables, so a change here has to be made there
// too, or the two routes give different delays.
POSITION_FRAGGING_RATIOS FDI_TIMING_MODEL_BODY::fragging_ratios_to(unsigned gid, unsigned to, int fanout_index,
                                                                   int direction_index, int option,
                                                                   const std::vector<short>* positions,
                                                                   int known_position) const {
    static const POSITION_FRAGGING_RATIOS s_full{1.0f, 1.0f};
    const int c = class_in_map(m_gid_index_to_wc_map, gid);
    if (c == FDI_INVALID_WIRE_CLASS_ID) return s_full;
    if (m_is_fake_model) {
        FDI_HACK_BANNER(343081, "No DSPF data for FDI Timing model body so fake fragging ratios are being returned");
        return s_full;
    }
    const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[c];
    if (wc.length == 0 && !(m_fdi_family_info->is_labline_fragging_supported() && wc.wire_type == LAB_LINE)) {
        if (m_get_delay_debug)
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "[get_fragging_ratios] No fragging adjustment required for source %s wcid %d. Length %d",
                            gid_name(gid).c_str(), c, wc.length);
        return s_full;
    }
    const int w = fragging_class_in_map(m_gid_index_to_wf_wc_id_map, gid);
    // A caller that already has the load position from the query tables passes it and saves the
    // family's search. A negative value means unknown and triggers the search.
    const int p = known_position >= 0 ? known_position
                                      : m_fdi_family_info->get_load_position_phys_based(gid, to, fanout_index, true,
                                                                                        option, positions, false);
    POSITION_FRAGGING_RATIOS r = s_full;
    // A negative load position (a load the family cannot place) has no
    // stored ratio, as a position beyond the data.
    const auto pick = [&](const std::vector<POSITION_FRAGGING_RATIOS>& v) {
        return p >= 0 && static_cast<std::size_t>(p) < v.size() ? v[p] : s_full;
    };
    // Three tables, the finest first: by fragging class and direction, by wire class, by element
    // kind. A wire without a fragging class falls through to its wire class's ratios, as long as
    // per-class fragging is on.
    if (m_wire_fragging_per_wireclass && m_separate_wire_fragging_binning && w != FDI_INVALID_WIRE_CLASS_ID) {
        FDI_CHECK(static_cast<std::size_t>(w) < m_positional_fragging_delays_by_wf_wc.size() && direction_index >= 0 &&
                      m_positional_fragging_delays_by_wf_wc[w].size() > static_cast<std::size_t>(direction_index),
                  "m_positional_fragging_delays_by_wf_wc[src_wf_wcid].size() > direction_idx");
        const auto& v = m_positional_fragging_delays_by_wf_wc[w][direction_index];
        if (p >= 0 && static_cast<std::size_t>(p) < v.size()) {
            // The computed ratio replaces a stored one; it does not fill gaps, because this point
            // is reached only when the position has a stored entry. It needs the list of
            // positions, so a query without that list fails inside the computation.
            if (m_use_load_pos_based_fragging_ratios && m_fdi_family_info->get_length(gid, nullptr) == 0)
                r = get_load_pos_based_fragging_ratio(gid, positions, p, -1);
            else
                r = v[p];
        }
    } else if (m_wire_fragging_per_wireclass) {
        r = pick(m_positional_fragging_delays_by_wc[c]);
    } else {
        r = pick(m_positional_fragging_delays[wc.wire_type]);
    }
    if (m_get_delay_debug)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[get_fragging_ratios] Wire fragging ratio for source direction %d src pos %d: Rise %f Fall %f "
                        "to be applied to %s wcid %d",
                        direction_index, p, r.rise, r.fall, gid_name(gid).c_str(), c);
    return r;
}

// Fills the map from fanout to logical position that get_switch_delays passes to the queries for
// all fanouts of a wire. The tests go from core vertical to core horizontal to lab lines, and
// other wires take the non-core scan. labline_always lets the variant with several directions use
// the lab-line scan even if the family does not work from DSPF data only.
void FDI_TIMING_MODEL_BODY::load_positions(unsigned gid, std::vector<short>& positions, bool labline_always) const {
    const FDI_FAMILY_INFO& family = *m_fdi_family_info;
    FDI_CHECK(m_die_info != nullptr, "m_die_info");
    // A wire of length 0 cannot be binned by its length, so it takes the general scan just as if
    // the option forced it.
    const bool general = m_force_general_load_pos_detection || family.get_length(gid, nullptr) == 0;
    const DEV_ELEMENT_ENUM kind = m_route_info->get_dev_element_from_gid(gid);
    if (family.is_core_vertical_wire(gid) && m_bin_core_vertical_wire_by_gaps) {
        if (general)
            family.fdi_identify_all_logical_load_positions_for_core_horizontal_wire(gid, positions);
        else
            family.fdi_identify_all_logical_load_positions_for_core_vertical_wire(gid, positions);
    } else if (family.is_core_horizontal_wire(gid) && m_bin_core_horizontal_wire_by_large_gaps) {
        family.fdi_identify_all_logical_load_positions_for_core_horizontal_wire(gid, positions);
    } else if ((labline_always || family.uses_dspf_data_only()) && family.is_labline_fragging_supported() &&
               kind == LAB_LINE) {
        family.fdi_identify_all_logical_load_positions_for_core_horizontal_wire(gid, positions);
    } else {
        family.fdi_identify_all_logical_load_positions_for_non_core_wire(gid, positions, true);
    }
}

// Returns the number of directions and fills ratios[direction][fanout]. With a destination given,
// each direction has one column; with NO_GID, one column per fanout. Column 0 belongs to the first
// requested fanout, hence the k - first below. A source without wire class, or a destination it
// does not drive, returns 0 before the outputs are written.
int FDI_TIMING_MODEL_BODY::get_fragging_ratios_interface(unsigned gid, unsigned to_gid,
                                                         std::vector<std::vector<POSITION_FRAGGING_RATIOS>>& ratios,
                                                         std::vector<DEV_DIRECTION_ENUM>& directions) const {
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    FDI_CHECK(re != nullptr, "re != NULL");
    int first = 0;
    int end = static_cast<int>(re->get_fanout_size());
    if (to_gid != NO_GID) {
        first = re->find_fanout_edge(to_gid);
        // A destination that is not a fanout has no ratios to give.
        if (first < 0) return 0;
        end = first + 1;
    }
    const int c = get_wire_class_for_gid(gid);
    if (c == FDI_INVALID_WIRE_CLASS_ID) return 0;
    directions = m_wire_class_info[c].directions;
    // A class without directions still gets one row, labelled as having no direction, so callers
    // find at least one set of ratios.
    if (directions.empty()) directions.push_back(DEV_DIRECTION_NONE);
    const int d_count = static_cast<int>(directions.size());
    ratios.resize(d_count);
    // The entries are sized with the full ratio first; in fake mode no further value is written.
    for (auto& v : ratios) v.resize(static_cast<std::size_t>(end - first), POSITION_FRAGGING_RATIOS{1.0f, 1.0f});
    if (end != 0 && d_count != 0) {
        if (m_is_fake_model) {
            FDI_HACK_BANNER(343081, "[get_fragging_ratios_interface] fake data mode - returning fake data");
        } else {
            std::vector<short> positions;
            const FDI_FAMILY_INFO& family = *m_fdi_family_info;
            if (m_bin_core_vertical_wire_by_gaps && family.is_core_vertical_wire(gid)) {
                if (!m_force_general_load_pos_detection && family.get_length(gid, nullptr) != 0)
                    family.fdi_identify_all_logical_load_positions_for_core_vertical_wire(gid, positions);
                else
                    family.fdi_identify_all_logical_load_positions_for_core_horizontal_wire(gid, positions);
            } else if (m_bin_core_horizontal_wire_by_large_gaps && family.is_core_horizontal_wire(gid)) {
                family.fdi_identify_all_logical_load_positions_for_core_horizontal_wire(gid, positions);
            } else if (family.is_labline_fragging_supported() && re->get_element_enum() == LAB_LINE) {
                family.fdi_identify_all_logical_load_positions_for_core_horizontal_wire(gid, positions);
            } else {
                family.fdi_identify_all_logical_load_positions_for_non_core_wire(gid, positions, true);
            }
            for (int d = 0; d < d_count; ++d) {
                for (int k = first; k < end; ++k) ratios[d][k - first] = get_fragging_ratios(gid, k, d, -1, &positions);
            }
        }
    }
    return d_count;
}

// ---------------------------------------------------------------- switch, fanout and wire-class queries
bool FDI_TIMING_MODEL_BODY::get_connecting_switch(int from_wcid, int to_wcid, FDI_SWITCH_ID* key) const {
    // Looks for a recorded switch between two wire classes by trying the destination class's
    // drivers in their stored order; the first one found wins and decides the key. Being in the
    // map is enough: a record whose delay is missing still connects the classes. The key is
    // written on success only, so after a false result the caller must not use it.
    const int n = static_cast<int>(m_wire_class_info.size());
    FDI_CHECK(to_wcid < n, "to_wc < static_cast<FDI_WIRE_CLASS_ID>(m_wire_class_info.size())");
    FDI_CHECK(to_wcid >= 0, "to_wc >= 0");
    FDI_CHECK(from_wcid < n, "from_wc < static_cast<FDI_WIRE_CLASS_ID>(m_wire_class_info.size())");
    FDI_CHECK(from_wcid >= 0, "from_wc >= 0");
    if (m_switch_delay.empty()) return false;
    for (const FDI_DRIVER_TYPE_WRAPPER& driver : m_wire_class_info[to_wcid].drivers) {
        const FDI_SWITCH_ID id(from_wcid, to_wcid, driver);
        if (m_switch_delay.contains(id)) {
            if (key != nullptr) *key = id;
            return true;
        }
    }
    return false;
}

namespace {
// Rise values by r^e and fall values by f^e; with e close to 1 the ratio itself.
void scale_by_ratios(FDI_DELAY& d, const POSITION_FRAGGING_RATIOS& r, float e, bool always_power) {
    // An exponent of 0 would make the factor 1, so the delay is left as it is. Within 0.001 of 1
    // the ratio is used directly, without pow, unless always_power asks for pow.
    // tabled_hop_base_delay has the same window around 1; both need the same limits to give equal
    // results.
    if (e == 0.0f) return;
    const bool plain = !always_power && e >= 0.999f && e <= 1.001f;
    d.adjust_edge_delays_by_ratio(plain ? r.rise : std::pow(r.rise, e), FDI_DELAY::RISE);
    d.adjust_edge_delays_by_ratio(plain ? r.fall : std::pow(r.fall, e), FDI_DELAY::FALL);
}
}  // namespace

FDI_DELAY FDI_TIMING_MODEL_BODY::get_switch_delay(unsigned gid, int fanout_index, int direction_index, int option,
                                                  const std::vector<short>* positions) const {
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    FDI_CHECK(re != nullptr, "re != NULL");
    return switch_delay_to(gid, re->get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(fanout_index)),
                           fanout_index, direction_index, option, positions);
}

// The delay to add for one hop from a wire into the next. A path adds the source's full linear
// delay separately, so the part behind the tap is taken off here, and the switch delay, scaled by
// the tap's ratio, is put on. With linear delay 100, ratio 0.6, switch delay 30 and exponent 1
// this gives -40 + 18 = -22. The source's 100 plus -22 is 78: 60 for the wire and 18 for the
// switch. A negative result is therefore normal.
FDI_DELAY FDI_TIMING_MODEL_BODY::switch_delay_to(unsigned gid, unsigned to, int fanout_index, int direction_index,
                                                 int option, const std::vector<short>* positions,
                                                 const FDI_QUERY_TABLES::EDGE* edge) const {
    const int s = class_in_map(m_gid_index_to_wc_map, gid);
    const int d = to == DEV_ILLEGAL_GLOBAL_ID ? FDI_INVALID_WIRE_CLASS_ID : class_in_map(m_gid_index_to_wc_map, to);
    FDI_DELAY result = s_invalid_delay;
    if (s == FDI_INVALID_WIRE_CLASS_ID || d == FDI_INVALID_WIRE_CLASS_ID) return result;
    // The tables hold the load position the family gives without a list of positions.
    const bool tabled = edge != nullptr && positions == nullptr;
    const POSITION_FRAGGING_RATIOS ratios = fragging_ratios_to(gid, to, fanout_index, direction_index, option,
                                                               positions, tabled ? edge->load_position() : -1);
    const FDI_DELAY& linear = m_linear_delay_for_wire_class[s];
    // A missing linear delay contributes nothing. Multiplying the missing marker by the ratio
    // would turn it into an ordinary-looking number.
    if (linear.is_missing()) {
        result = s_zero_delay;
    } else {
        result = linear;
        if (m_get_delay_debug)
            msg_vdebug_impl(
                MSG_D_LEVEL_2,
                "[get_switch_delay] Base linear delay for switch pair source %s wcid %d direction index %d: "
                "%s",
                gid_name(gid).c_str(), s, direction_index, result.to_tcl_string().c_str());
        result.adjust_edge_delays_by_ratio(-(1.0f - ratios.rise), FDI_DELAY::RISE);
        result.adjust_edge_delays_by_ratio(-(1.0f - ratios.fall), FDI_DELAY::FALL);
    }
    // The driver completes the switch key besides the two classes. It comes from the query table's
    // edge when one is given, otherwise from the family. If invalid wire-class queries are
    // allowed, the family is asked just for wires it has data for.
    FDI_DRIVER_TYPE_WRAPPER driver;
    if (m_is_fake_model) {
        FDI_HACK_BANNER(343081, "FDI Fake data flow in use");
        driver = FDI_DRIVER_TYPE_WRAPPER(0, false);
    } else if (!m_allow_invalid_wireclass_queries) {
        driver = edge != nullptr ? edge->driver() : m_fdi_family_info->get_load_driver_type(gid, fanout_index, to);
    } else if (m_fdi_family_info->uses_dspf_data_only()) {
        const DSPF_NET net = m_fdi_family_info->get_dspf_net(gid);
        if (net.get_wrapper() != nullptr && net.get_circuit() != nullptr) {
            driver = m_fdi_family_info->get_load_driver_type_dspf(gid, fanout_index, net);
        } else {
            // No net data for this wire: the linear correction is dropped and a default driver is
            // used for the lookup, so the result is zero unless a switch is recorded for that
            // driver.
            result = s_zero_delay;
            driver = FDI_DRIVER_TYPE_WRAPPER(0, false);
        }
    } else if (m_fdi_family_info->is_dspf_modeled_node(gid)) {
        driver = m_fdi_family_info->get_load_driver_type(gid, fanout_index, nullptr, false);
    } else {
        result = s_zero_delay;
        driver = FDI_DRIVER_TYPE_WRAPPER(0, false);
    }
    const auto it = m_switch_delay.find(FDI_SWITCH_ID(s, d, driver));
    // Without a usable switch record the linear correction alone is the answer, and the shared
    // adjustments are not added either. tabled_hop_base_delay tells its callers the same through
    // its return value.
    if (it == m_switch_delay.end() || it->second.is_missing()) {
        if (m_get_delay_debug)
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "[get_switch_delay] No base switch delay found for switch pair %s wcid %d to %s wcid %d. "
                            "(This is expected for wiremuxes)",
                            gid_name(gid).c_str(), s, gid_name(to).c_str(), d);
        return result;
    }
    // A copy, because the scaling below changes it and the stored record must keep its unscaled
    // value.
    FDI_DELAY raw = it->second;
    if (m_get_delay_debug)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[get_switch_delay] Base switch delay for switch pair %s wcid %d to %s wcid %d: %s",
                        gid_name(gid).c_str(), s, gid_name(to).c_str(), d, raw.to_tcl_string().c_str());
    scale_by_ratios(raw, ratios, m_switch_delay_wf_scale, false);
    result += raw;
    FDI_DELAY shared = s_zero_delay;
    if (get_shared_adjustments(shared, gid, fanout_index)) result += shared;
    return result;
}

// Null without route information or a family object, and callers then take the general form. The
// class maps are passed in because the tables can keep an edge's classes with the edge.
[[gnu::always_inline]] inline const FDI_QUERY_TABLES* FDI_TIMING_MODEL_BODY::query_tables() const {
    if (m_route_info == nullptr || m_fdi_family_info == nullptr) return nullptr;
    return m_query_tables.get(*m_route_info, *m_fdi_family_info,
                              FDI_QUERY_TABLES::CLASS_MAPS{m_gid_index_to_wc_map, m_gid_index_to_wf_wc_id_map});
}

// One delay per regular fanout of the wire, for direction 0. The output is resized to the fanout
// count before it is filled, so old contents do not survive.
void FDI_TIMING_MODEL_BODY::get_switch_delays(unsigned gid, std::vector<FDI_DELAY>& delays) const {
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    FDI_CHECK(re != nullptr, "re != NULL");
    const unsigned n = re->get_fanout_size();
    delays.clear();
    if (m_is_fake_model) {
        FDI_HACK_BANNER(343081, "No DSPF data for FDI Timing model body so fake switch delays are being returned");
        delays.assign(n, s_zero_delay);
        return;
    }
    delays.resize(n);
    // If get_trd_switch_delays answers, its values are final and nothing is computed here. A wire
    // without fanouts ends here with an empty list.
    if (get_trd_switch_delays(gid, delays) || n == 0) return;
    std::vector<short> positions;
    // The positions of the loads are worked out once for the wire and shared by its fanouts;
    // otherwise each query below would have to find its own.
    load_positions(gid, positions, false);
    for (unsigned i = 0; i < n; ++i) delays[i] = get_switch_delay(gid, static_cast<int>(i), 0, -1, &positions);
}

// The variant for wires that can be driven from more than one side: delays[d][i] is the delay into
// fanout i when the wire runs in directions[d]. It returns the number of directions, or 0 with the
// outputs untouched for a wire without wire class.
int FDI_TIMING_MODEL_BODY::get_switch_delays(unsigned gid, std::vector<std::vector<FDI_DELAY>>& delays,
                                             std::vector<DEV_DIRECTION_ENUM>& directions) const {
    const int c = get_wire_class_for_gid(gid);
    if (c == FDI_INVALID_WIRE_CLASS_ID) return 0;
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    FDI_CHECK(re != nullptr, "re != NULL");
    const unsigned n = re->get_fanout_size();
    const std::vector<DEV_DIRECTION_ENUM>& class_directions = m_wire_class_info[c].directions;
    if (m_is_fake_model) {
        FDI_HACK_BANNER(343081, "No DSPF data for FDI Timing model body so fake switch delays are being returned");
        if (directions.empty())
            directions.assign(1, DEV_DIRECTION_NONE);
        else
            directions = class_directions;
        delays.assign(directions.size(), std::vector<FDI_DELAY>(n, s_zero_delay));
        return static_cast<int>(directions.size());
    }
    directions = class_directions;
    // Guarantees one row for a class that lists no directions.
    if (directions.empty()) directions.push_back(DEV_DIRECTION_NONE);
    delays.assign(directions.size(), std::vector<FDI_DELAY>(n));
    if (n == 0) return static_cast<int>(directions.size());
    std::vector<short> positions;
    load_positions(gid, positions, true);
    for (std::size_t d = 0; d < directions.size(); ++d) {
        for (unsigned i = 0; i < n; ++i)
            delays[d][i] = get_switch_delay(gid, static_cast<int>(i), static_cast<int>(d), -1, &positions);
    }
    return static_cast<int>(directions.size());
}

// The quick answer for one edge. False means that the tables cannot answer and out is not to be
// used; the caller then takes the general form, which also does the error reporting and the debug
// output. That is why debug, fake mode and allowed invalid queries decline at once.
bool FDI_TIMING_MODEL_BODY::tabled_gid_to_gid_delta(unsigned from, unsigned to, int direction_index,
                                                    FDI_DELAY& out) const {
    if (m_get_delay_debug || m_is_fake_model || m_allow_invalid_wireclass_queries) return false;
    const FDI_QUERY_TABLES* tables = query_tables();
    if (tables == nullptr) return false;
    FDI_QUERY_TABLES::SLOT slot;
    if (!tables->find(from, to, slot)) return false;
    // The deltas hold direction 0.
    if (const FDI_TABLED_DELTAS* deltas = direction_index == 0 ? tabled_deltas(*tables) : nullptr; deltas != nullptr) {
        const FDI_TABLED_DELTA& delta = deltas->by_attribute[slot.attributes];
        // First choice is the delta computed in advance for the edge's attribute. Edges with the
        // same classes, driver and position share an attribute, so the shared adjustment, which
        // depends on the wire and its fanout index, cannot be stored with it and is added per
        // query.
        if (delta.usable) {
            out = delta.delay;
            if (delta.add_shared) add_shared_adjustment(out, from, slot.fanout_index);
            return true;
        }
    }
    // The second choice reads the stored delays through the table's edge. It serves direction
    // indices other than 0 and attributes without a usable delta.
    TABLED_HOP hop;
    if (!read_tabled_slot(*tables, slot, direction_index, hop)) return false;
    tabled_hop_delay(hop, from, out);
    return true;
}

// Inline: the gid queries' hot paths, all in this file.
[[gnu::always_inline]] inline bool FDI_TIMING_MODEL_BODY::read_tabled_hop(const FDI_QUERY_TABLES& tables, unsigned from,
                                                                          unsigned to, int direction_index,
                                                                          TABLED_HOP& hop) const {
    FDI_QUERY_TABLES::SLOT slot;
    return tables.find(from, to, slot) && read_tabled_slot(tables, slot, direction_index, hop);
}

[[gnu::always_inline]] inline bool FDI_TIMING_MODEL_BODY::read_tabled_slot(const FDI_QUERY_TABLES& tables,
                                                                           const FDI_QUERY_TABLES::SLOT& slot,
                                                                           int direction_index, TABLED_HOP& hop) const {
    const FDI_QUERY_TABLES::EDGE& edge = tables.edge(slot);
    int s = edge.source_class;
    int d = edge.destination_class;
    int w = edge.source_fragging_class;
    // An edge either carries its classes or leaves them to the per-gid maps. The source needs an
    // entry in both maps, the destination in the class map only, since a fragging class matters
    // just for the wire that is tapped.
    if (!edge.has_classes()) {
        const std::vector<int>& classes = m_gid_index_to_wc_map;
        const unsigned from_index = gid_index(slot.from);
        const unsigned to_index = gid_index(slot.to);
        // Maps too short for the gids: the general form reports it.
        if (from_index >= classes.size() || to_index >= classes.size() ||
            from_index >= m_gid_index_to_wf_wc_id_map.size())
            return false;
        s = classes[from_index];
        d = classes[to_index];
        w = m_gid_index_to_wf_wc_id_map[from_index];
    }
    return read_tabled_edge(edge, s, d, w, slot.fanout_index, direction_index, hop);
}

// Collects what a hop's delay needs, without computing it: the ratios at the tap, the linear delay
// and the switch record. It follows fragging_ratios_to and returns false where that method would
// fail a check or use a computed ratio, so that the general form deals with the case. The hop
// keeps pointers into the delay tables and must be used before those change.
[[gnu::always_inline]] inline bool FDI_TIMING_MODEL_BODY::read_tabled_edge(const FDI_QUERY_TABLES::EDGE& edge, int s,
                                                                           int d, int w, int fanout_index,
                                                                           int direction_index, TABLED_HOP& hop) const {
    hop.fanout_index = fanout_index;
    hop.driver_model_id = edge.driver_model_id;
    // The driver's flag shares a 16-bit word with the load position and occupies its top bit.
    hop.driver_is_kspc = (edge.position_and_kspc & 0x8000) != 0;
    hop.has_record = false;
    hop.switch_record = nullptr;
    // A hop with an end that has no wire class is still answered: the null linear pointer makes
    // tabled_hop_base_delay return the missing delay, as switch_delay_to does.
    if (s == FDI_INVALID_WIRE_CLASS_ID || d == FDI_INVALID_WIRE_CLASS_ID) {
        hop.linear = nullptr;
        return true;
    }
    // fragging_ratios_to with the tables' load position.
    POSITION_FRAGGING_RATIOS ratios{1.0f, 1.0f};
    const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[s];
    if (wc.length != 0 || (m_fdi_family_info->is_labline_fragging_supported() && wc.wire_type == LAB_LINE)) {
        // A position outside the stored list leaves the ratios at 1.0. The unsigned type makes one
        // comparison enough, since a negative position would become a huge index.
        const std::size_t p = static_cast<std::size_t>(edge.load_position());
        const auto pick = [&](const std::vector<POSITION_FRAGGING_RATIOS>& v) {
            if (p < v.size()) ratios = v[p];
        };
        if (m_wire_fragging_per_wireclass && m_separate_wire_fragging_binning && w != FDI_INVALID_WIRE_CLASS_ID) {
            if (static_cast<std::size_t>(w) >= m_positional_fragging_delays_by_wf_wc.size() || direction_index < 0 ||
                m_positional_fragging_delays_by_wf_wc[w].size() <= static_cast<std::size_t>(direction_index))
                return false;
            const auto& v = m_positional_fragging_delays_by_wf_wc[w][direction_index];
            if (p < v.size()) {
                if (m_use_load_pos_based_fragging_ratios) return false;
                ratios = v[p];
            }
        } else if (m_wire_fragging_per_wireclass) {
            pick(m_positional_fragging_delays_by_wc[s]);
        } else {
            pick(m_positional_fragging_delays[wc.wire_type]);
        }
    }
    hop.ratio_rise = ratios.rise;
    hop.ratio_fall = ratios.fall;
    hop.linear = &m_linear_delay_for_wire_class[s];
    const auto it = m_switch_delay.find(FDI_SWITCH_ID(s, d, hop.driver()));
    // The two fields say different things. has_record means the classes are connected, even if the
    // record's delay is missing; switch_record is set just when there is a delay to add.
    // gid_path_delay needs the first, the delay computation the second.
    hop.has_record = it != m_switch_delay.end();
    if (hop.has_record && !it->second.is_missing()) hop.switch_record = &it->second;
    return true;
}

[[gnu::always_inline]] inline void FDI_TIMING_MODEL_BODY::tabled_hop_delay(const TABLED_HOP& hop, unsigned from,
                                                                           FDI_DELAY& out) const {
    // The shared adjustment is tied to a switch record, so it is skipped when the base delay was
    // computed without one, in line with the early return in switch_delay_to.
    if (tabled_hop_base_delay(hop, out)) add_shared_adjustment(out, from, hop.fanout_index);
}

[[gnu::always_inline]] inline void FDI_TIMING_MODEL_BODY::add_shared_adjustment(FDI_DELAY& out, unsigned from,
                                                                                int fanout_index) const {
    // Testing the flag first saves the call on the hot path when the adjustments are off.
    if (m_shared_adjustments_enabled) {
        FDI_DELAY shared = s_zero_delay;
        if (get_shared_adjustments(shared, from, fanout_index)) add_delay(out, shared);
    }
}

[[gnu::always_inline]] inline bool FDI_TIMING_MODEL_BODY::tabled_hop_base_delay(const TABLED_HOP& hop,
                                                                                FDI_DELAY& out) const {
    if (hop.linear == nullptr) {
        out = s_invalid_delay;
        return false;
    }
    // switch_delay_to with the tables' driver. Rise values sit at the even
    // positions, fall values at the odd ones: each value is scaled by its
    // edge's factor once, as adjust_edge_delays_by_ratio does (a factor of 1
    // where nothing is scaled leaves a value as it is).
    const FDI_DELAY& linear = *hop.linear;
    const POSITION_FRAGGING_RATIOS ratios{hop.ratio_rise, hop.ratio_fall};
    const bool has_linear = !linear.is_missing();
    const float linear_rise = -(1.0f - ratios.rise);
    const float linear_fall = -(1.0f - ratios.fall);
    const bool has_switch = hop.switch_record != nullptr;
    // Bound to the zero delay when there is no record, so the reference is valid in either case;
    // the loop does not read it then.
    const FDI_DELAY& raw = has_switch ? *hop.switch_record : s_zero_delay;
    float raw_rise = 1.0f;
    float raw_fall = 1.0f;
    const float exponent = m_switch_delay_wf_scale;
    // The factors stay 1 for an exponent of 0. The window around 1 is the one of scale_by_ratios
    // and has to stay equal to it.
    if (has_switch && exponent != 0.0f) {
        const bool plain = exponent >= 0.999f && exponent <= 1.001f;
        raw_rise = plain ? ratios.rise : std::pow(ratios.rise, exponent);
        raw_fall = plain ? ratios.fall : std::pow(ratios.fall, exponent);
    }
    // Steps over the values in pairs, rise at i and fall at i + 1, which matches the order
    // set_delay_at_pwr writes.
    for (int i = 0; i < FDI_DELAY::NUM_VALUES; i += 2) {
        float rise = has_linear ? linear[i] * linear_rise : 0.0f;
        float fall = has_linear ? linear[i + 1] * linear_fall : 0.0f;
        if (has_switch) {
            rise += raw[i] * raw_rise;
            fall += raw[i + 1] * raw_fall;
        }
        out[i] = rise;
        out[i + 1] = fall;
    }
    return has_switch;
}

// A snapshot of the options that influence a tabled delta. tabled_deltas compares it with the one
// taken when the deltas were made. An option that starts to affect read_tabled_edge or
// tabled_hop_base_delay has to be added here, or deltas made under its old value would still be
// accepted.
[[gnu::always_inline]] inline FDI_TABLED_DELTA_SETTINGS FDI_TIMING_MODEL_BODY::tabled_delta_settings() const {
    return FDI_TABLED_DELTA_SETTINGS{m_switch_delay_wf_scale,
                                     m_wire_fragging_per_wireclass,
                                     m_separate_wire_fragging_binning,
                                     m_use_load_pos_based_fragging_ratios,
                                     m_get_delay_debug,
                                     m_is_fake_model,
                                     m_allow_invalid_wireclass_queries,
                                     m_shared_adjustments_enabled};
}

[[gnu::always_inline]] inline const FDI_TABLED_DELTAS* FDI_TIMING_MODEL_BODY::tabled_deltas(
    const FDI_QUERY_TABLES& tables) const {
    // The first query makes the deltas, later ones reuse them. If an option has changed since, the
    // deltas are passed over and not remade: callers get null and read the stored delays hop by
    // hop, which respects the current options.
    const FDI_TABLED_DELTAS* deltas = m_query_tables.made_deltas();
    if (deltas == nullptr) deltas = make_tabled_deltas(tables);
    return deltas->settings == tabled_delta_settings() ? deltas : nullptr;
}

// Computes the delta of each distinct edge attribute once, with the same two functions the
// per-query route uses, so both give the same delays. The settings are stored first because the
// loop below consults them.
const FDI_TABLED_DELTAS* FDI_TIMING_MODEL_BODY::make_tabled_deltas(const FDI_QUERY_TABLES& tables) const {
    const FDI_TABLED_DELTAS* deltas = m_query_tables.deltas([&](FDI_TABLED_DELTAS& made) {
        made.settings = tabled_delta_settings();
        // The deltas keep the address of this model's settings bytes along with a copy of them
        // taken below, so the two can be compared later to see whether a setting has changed. The
        // address is valid as long as this object is.
        made.live_settings_block = settings_block();
        const std::size_t block = settings_block_offset();
        // True if the member lies completely inside the block. A 4-byte member that starts 4 bytes
        // before the block's end still fits; one that starts a byte later does not.
        const auto in_block = [&](const void* member, std::size_t size) {
            const std::size_t at = static_cast<std::size_t>(reinterpret_cast<const unsigned char*>(member) -
                                                            reinterpret_cast<const unsigned char*>(this));
            return at >= block && at + size <= block + SETTINGS_BLOCK;
        };
        // Comparing the bytes says something about the options just if the listed members really
        // lie within the block, which depends on the class layout. This is computed and not
        // assumed: moving one of them out of the block makes the flag false, and the lookup is
        // told so.
        made.settings_block_holds_settings = block + SETTINGS_BLOCK <= sizeof(FDI_TIMING_MODEL_BODY) &&
                                             in_block(&m_switch_delay_wf_scale, sizeof m_switch_delay_wf_scale) &&
                                             in_block(&m_wire_fragging_per_wireclass, sizeof(bool)) &&
                                             in_block(&m_separate_wire_fragging_binning, sizeof(bool)) &&
                                             in_block(&m_use_load_pos_based_fragging_ratios, sizeof(bool)) &&
                                             in_block(&m_get_delay_debug, sizeof(bool)) &&
                                             in_block(&m_allow_invalid_wireclass_queries, sizeof(bool)) &&
                                             in_block(&m_is_fake_model, sizeof(bool));
        std::memcpy(made.settings_block.data(), settings_block(), SETTINGS_BLOCK);
        made.tables = &tables;
        made.lookup = tables.lookup(made.settings_block_holds_settings);
        const std::vector<FDI_QUERY_TABLES::EDGE>& attributes = tables.attributes();
        made.by_attribute.resize(attributes.size());
        const int num_classes = static_cast<int>(m_wire_class_info.size());
        const auto in_range = [&](int c) { return c == FDI_INVALID_WIRE_CLASS_ID || (c >= 0 && c < num_classes); };
        for (std::size_t a = 0; a < attributes.size(); ++a) {
            const FDI_QUERY_TABLES::EDGE& edge = attributes[a];
            FDI_TABLED_DELTA& delta = made.by_attribute[a];
            // Starts as "not usable" with a missing delay, so an attribute skipped below cannot be
            // mistaken for a real answer. Skipped are attributes without classes, with class ids
            // outside the tables, or whose ratio tables are not sized; with per-class fragging off
            // the latter applies to each attribute whose source has a class.
            delta = FDI_TABLED_DELTA{s_invalid_delay, false, false, false, false, 0};
            // An attribute no query reads the same way is left to the query.
            if (!edge.has_classes() || !in_range(edge.source_class) || !in_range(edge.destination_class) ||
                (edge.source_class != FDI_INVALID_WIRE_CLASS_ID &&
                 (static_cast<std::size_t>(edge.source_class) >= m_linear_delay_for_wire_class.size() ||
                  static_cast<std::size_t>(edge.source_class) >= m_positional_fragging_delays_by_wc.size() ||
                  m_wire_class_info[edge.source_class].wire_type >= m_positional_fragging_delays.size())))
                continue;
            TABLED_HOP hop;
            // Read for fanout index 0 and direction 0. The index plays no part in the base delay
            // and matters for the shared adjustment alone, which takes the index of the edge
            // actually queried. Other directions are not covered by the deltas, so
            // tabled_gid_to_gid_delta ignores them for a nonzero direction.
            if (!read_tabled_edge(edge, edge.source_class, edge.destination_class, edge.source_fragging_class, 0, 0,
                                  hop))
                continue;
            delta.usable = true;
            // The base delay's return value becomes the note that a query still has to add the
            // shared adjustment.
            delta.add_shared = tabled_hop_base_delay(hop, delta.delay);
            // A fanin can select a direction other than 0 for such a source, so
            // compute_gid_to_gid_delta does not use the delta when a fanin is given.
            if (edge.source_class != FDI_INVALID_WIRE_CLASS_ID)
                delta.two_directions = m_wire_class_info[edge.source_class].directions.size() >= 2;
            // Answers the connection question of gid_path_delay in advance. The record alone is
            // not enough: its driver must also be among the destination class's drivers, because
            // get_connecting_switch looks through those.
            if (hop.has_record && edge.destination_class != FDI_INVALID_WIRE_CLASS_ID) {
                for (const FDI_DRIVER_TYPE_WRAPPER& driver : m_wire_class_info[edge.destination_class].drivers)
                    delta.connected = delta.connected || driver == hop.driver();
            }
            // Only in the common case (no debug output, a sampled model, no
            // invalid queries allowed): the query that reads `whole` checks no other.
            if (!made.settings.get_delay_debug && !made.settings.fake_model &&
                !made.settings.allow_invalid_wireclass_queries &&
                !(delta.add_shared && made.settings.shared_adjustments_enabled)) {
                // An edge is whole if its stored delay is the complete answer, with nothing to add
                // and no option to consult. For a source with a single direction the fanin cannot
                // change the result, so the delay also holds for queries that name one.
                delta.whole = FDI_TABLED_DELTA::WHOLE_WITHOUT_FANIN;
                if (!delta.two_directions) delta.whole |= FDI_TABLED_DELTA::WHOLE_WITH_FANIN;
            }
        }
        // The entries that are no edge's (counts, padding) name attribute 0,
        // which a found edge never reads through them.
        made.by_entry.reserve(tables.shape_attributes().size());
        for (const std::uint16_t a : tables.shape_attributes()) {
            made.by_entry.push_back(a < made.by_attribute.size() ? FDI_TABLED_DELTAS::ENTRY{made.by_attribute[a].delay,
                                                                                            made.by_attribute[a].whole}
                                                                 : FDI_TABLED_DELTAS::ENTRY{s_invalid_delay, 0});
        }
    });
    // From now on the interface's front answers the edges they hold whole.
    set_tabled_switches(deltas);
    return deltas;
}

// Must run whenever something the deltas depend on changes: delays, ratios, maps or device
// pointers. The front's pointer is taken away first because it refers to deltas that belong to
// m_query_tables; the other order would leave it pointing at freed data for a moment. The next
// query builds the tables again.
void FDI_TIMING_MODEL_BODY::tables_changed() {
    set_tabled_switches(nullptr);
    m_query_tables.reset();
}

// The delay from one wire into another on a path, with the wire before them as fanin. The fanin
// serves to pick the direction of a source that has at least two; without it direction 0 is used.
// It tries the precomputed delta, then the stored delays through the table's edge, then the
// general form. The last two parameters do not affect the result.
FDI_DELAY FDI_TIMING_MODEL_BODY::compute_gid_to_gid_delta(unsigned from, unsigned to, unsigned fanin, unsigned,
                                                          bool) const {
    // A regular fanout edge in the common setting: its source's shape start,
    // the one read that misses the caches on a large die, leads to the
    // edge's classes too.
    const FDI_QUERY_TABLES* tables = query_tables();
    const bool plain =
        tables != nullptr && !m_get_delay_debug && !m_is_fake_model && !m_allow_invalid_wireclass_queries;
    if (plain) {
        FDI_QUERY_TABLES::SLOT slot;
        const bool found = tables->find(from, to, slot);
        // The edge's delta, computed with the tables; a source with two
        // directions and a fanin: the direction is found below.
        if (const FDI_TABLED_DELTAS* deltas = found ? tabled_deltas(*tables) : nullptr; deltas != nullptr) {
            const FDI_TABLED_DELTA& delta = deltas->by_attribute[slot.attributes];
            // A two-direction source with a fanin is the case a delta cannot answer, because it
            // holds direction 0.
            if (delta.usable && !(delta.two_directions && fanin != NO_GID)) {
                FDI_DELAY d = delta.delay;
                if (delta.add_shared) add_shared_adjustment(d, from, slot.fanout_index);
                return d;
            }
        }
        if (found && tables->edge(slot).has_classes()) {
            const int c = tables->edge(slot).source_class;
            // The same answer the general form gives below for a source without wire class, but
            // without reading the per-gid map.
            if (c == FDI_INVALID_WIRE_CLASS_ID) return s_invalid_delay;
            // A source with two directions and a fanin: the general form finds the direction.
            TABLED_HOP hop;
            if (!(m_wire_class_info[c].directions.size() >= 2 && fanin != NO_GID) &&
                read_tabled_slot(*tables, slot, 0, hop)) {
                FDI_DELAY d;
                tabled_hop_delay(hop, from, d);
                return d;
            }
        }
    }
    // From here the class comes from the per-gid map. This part is reached for edges that are not
    // in the tables, for sources whose direction depends on the fanin, and when debug, fake mode
    // or invalid queries rule the tables out.
    const int c = class_in_map(m_gid_index_to_wc_map, from);
    if (c == FDI_INVALID_WIRE_CLASS_ID) return s_invalid_delay;
    int k = 0;
    const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[c];
    if (wc.directions.size() >= 2 && fanin != NO_GID)
        k = wc.get_direction_index(get_wire_direction_based_on_fanin(from, fanin));
    FDI_DELAY d;
    // tabled_gid_to_gid_delta with the tables at hand.
    if (plain) {
        TABLED_HOP hop;
        if (read_tabled_hop(*tables, from, to, k, hop)) {
            tabled_hop_delay(hop, from, d);
            return d;
        }
    }
    return get_gid_to_gid_delta(from, to, k);
}

// Finds the connection between two wires in four attempts: the tables' delay, the tables' edge
// with its known driver and position, a direct fanout edge, and last a path through a wire mux.
// When none fits, the result is the missing delay, or a failure if fdi_dont_allow_unconnected_re
// is set.
FDI_DELAY FDI_TIMING_MODEL_BODY::get_gid_to_gid_delta(unsigned from, unsigned to, int direction_index) const {
    FDI_DELAY tabled;
    if (tabled_gid_to_gid_delta(from, to, direction_index, tabled)) return tabled;
    // A regular fanout edge: its driver and load position from the tables.
    if (const FDI_QUERY_TABLES* tables = query_tables(); tables != nullptr) {
        if (FDI_QUERY_TABLES::SLOT slot; tables->find(from, to, slot))
            return switch_delay_to(from, to, slot.fanout_index, direction_index, -1, nullptr, &tables->edge(slot));
    }
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(from);
    FDI_CHECK(re != nullptr, "re != NULL");
    const int e = re->find_fanout_edge(to);
    if (e >= 0) return switch_delay_to(from, to, e, direction_index, -1, nullptr);
    const unsigned all = re->get_fanout_size_incl_purely_redundant_edges();
    int mux_index = -1;
    DEV_GLOBAL_ID mux = DEV_ILLEGAL_GLOBAL_ID;
    int e2 = -1;
    // Searches the source's fanouts for the first wire mux that drives the destination. The purely
    // redundant edges are included, so the index found belongs to that longer list, which is the
    // one get_switch_delay looks the mux up in.
    for (unsigned i = 0; i < all && mux_index < 0; ++i) {
        const DEV_GLOBAL_ID m = re->get_fanout_incl_purely_redundant_edges(i);
        const DYGR_ROUTE_ELEMENT* mre = m_route_info->get_route_element(m);
        if (mre == nullptr || mre->get_element_enum() != WIRE_MUX) continue;
        const int edge = mre->find_fanout_edge(to);
        if (edge < 0) continue;
        mux_index = static_cast<int>(i);
        mux = m;
        e2 = edge;
    }
    if (mux_index < 0) {
        FDI_CHECK(!m_dont_allow_unconnected_re, "Illegal call to 'get_gid_to_gid_delta'");
        if (m_get_delay_debug)
            msg_vdebug_impl(MSG_D_LEVEL_2, "[get_gid_to_gid_delta] Failed to find path through wiremux!!");
        return s_invalid_delay;
    }
    // The delay through a mux is put together from two parts. This one covers the hop into the mux
    // and usually holds just the correction for the tap on the source wire, since a switch into a
    // mux normally has no record. The record from the source's class to the final destination's
    // class, under the driver the mux uses for that edge, is added below.
    FDI_DELAY d = get_switch_delay(from, mux_index, direction_index, -1, nullptr);
    FDI_DRIVER_TYPE_WRAPPER driver;
    if (m_is_fake_model) {
        FDI_HACK_BANNER(343081, "FDI Fake data flow in use");
        driver = FDI_DRIVER_TYPE_WRAPPER(0, false);
    } else {
        driver = m_fdi_family_info->get_load_driver_type(mux, e2, nullptr, false);
    }
    const int from_wc = get_wire_class_for_gid(from);
    const int to_wc = get_wire_class_for_gid(to);
    if (m_get_delay_debug)
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[get_gid_to_gid_delta] Fragging switch delay from %s (%d) to %s (%d) (assume raw switch delay "
                        "is 0): %s",
                        gid_name(from).c_str(), from_wc, gid_name(mux).c_str(), get_wire_class_for_gid(mux),
                        d.to_tcl_string().c_str());
    const auto it = m_switch_delay.find(FDI_SWITCH_ID(from_wc, to_wc, driver));
    if (it != m_switch_delay.end() && !it->second.is_missing()) {
        FDI_DELAY raw = it->second;
        // The switch is scaled by the ratio at the source's tap to the mux, because that is where
        // the signal leaves the wire. The copy keeps the stored record unscaled. This call asks
        // scale_by_ratios to use pow even for an exponent of 1.
        if (m_switch_delay_wf_scale != 0.0f)
            scale_by_ratios(raw, get_fragging_ratios(from, mux_index, 0, -1, nullptr), m_switch_delay_wf_scale, true);
        d += raw;
        if (m_get_delay_debug) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "[get_gid_to_gid_delta] Raw switch delay from %s (%d) to %s (%d) via %s (through wiremux): "
                            "%s",
                            gid_name(from).c_str(), from_wc, gid_name(to).c_str(), to_wc, driver.to_string().c_str(),
                            raw.to_tcl_string().c_str());
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "[get_gid_to_gid_delta] Final switch delay from %s (%d) to %s (%d) (through a wiremux): %s",
                            gid_name(from).c_str(), from_wc, gid_name(to).c_str(), to_wc, d.to_tcl_string().c_str());
        }
    } else {
        // Not an error: the delay into the mux is still returned, without a switch part.
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[get_gid_to_gid_delta] WARNING no raw switch delay found for %s (%d) to %s (%d) via %s "
                        "(through wiremux)",
                        gid_name(from).c_str(), from_wc, gid_name(to).c_str(), to_wc, driver.to_string().c_str());
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "[get_gid_to_gid_delta] Final switch delay from %s (%d) to %s (%d) (through a wiremux): %s",
                        gid_name(from).c_str(), from_wc, gid_name(to).c_str(), to_wc, d.to_tcl_string().c_str());
    }
    return d;
}

// Tells which way a two-way wire runs from the place it has among its driver's fanouts. Place 0
// means west on a core horizontal wire and south on a core vertical one; a later place means east
// or north. Wires without class, of a one-way kind or with fewer than two directions give no
// direction. The fanin must drive the wire, otherwise the check fails.
DEV_DIRECTION_ENUM FDI_TIMING_MODEL_BODY::get_wire_direction_based_on_fanin(unsigned src_gid,
                                                                            unsigned fanin_gid) const {
    FDI_CHECK(src_gid != DEV_ILLEGAL_GLOBAL_ID, "src_gid != DEV_ILLEGAL_GLOBAL_ID");
    FDI_CHECK(fanin_gid != DEV_ILLEGAL_GLOBAL_ID, "src_fanin_gid != DEV_ILLEGAL_GLOBAL_ID");
    const int c = get_wire_class_for_gid(src_gid);
    if (c == FDI_INVALID_WIRE_CLASS_ID) return DEV_DIRECTION_NONE;
    const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[c];
    if (!is_wire_type_bidirectional(wc.wire_type) || wc.directions.size() < 2) return DEV_DIRECTION_NONE;
    const DYGR_ROUTE_ELEMENT* fanin = m_route_info->get_route_element(fanin_gid);
    const int pos = fanin != nullptr ? fanin->find_fanout_edge(src_gid) : -1;
    FDI_CHECK(pos >= 0, "fanin_index_position >= 0");
    if (m_fdi_family_info->is_core_horizontal_wire(wc.wire_type))
        return pos == 0 ? DEV_DIRECTION_WEST : DEV_DIRECTION_EAST;
    if (m_fdi_family_info->is_core_vertical_wire(wc.wire_type))
        return pos != 0 ? DEV_DIRECTION_NORTH : DEV_DIRECTION_SOUTH;
    return DEV_DIRECTION_NONE;
}

// Returns a reference into the switch table or to the shared zero delay, so it must not be kept
// across a change of the table. Unlike the gid queries it answers "no data" with zero and not with
// the missing marker, so a caller cannot tell an unknown switch from a free one.
const FDI_DELAY& FDI_TIMING_MODEL_BODY::get_wcid_based_switch_delay(int from_wcid, int to_wcid) const {
    const int n = static_cast<int>(m_wire_class_info.size());
    // Both -1 and the number of classes count as invalid ids here. They yield zero when such
    // queries are allowed and otherwise fail the checks below, where the unsigned cast turns -1
    // into a value beyond the table.
    if ((from_wcid == -1 || from_wcid == n || to_wcid == -1 || to_wcid == n) && m_allow_invalid_wireclass_queries)
        return s_zero_delay;
    FDI_CHECK(static_cast<unsigned>(from_wcid) < m_wire_class_info.size(),
              "static_cast<unsigned int>(from_wcid) < m_wire_class_info.size()");
    FDI_CHECK(static_cast<unsigned>(to_wcid) < m_wire_class_info.size(),
              "static_cast<unsigned int>(to_wcid) < m_wire_class_info.size()");
    // A destination class without drivers has no switch data.
    const std::vector<FDI_DRIVER_TYPE_WRAPPER>& drivers = m_wire_class_info[to_wcid].drivers;
    if (drivers.empty()) return s_zero_delay;
    // Asks for the destination's first driver only, whereas get_connecting_switch tries them in
    // turn; a switch recorded under a later driver is not found here.
    const auto it = m_switch_delay.find(FDI_SWITCH_ID(from_wcid, to_wcid, drivers.front()));
    return it != m_switch_delay.end() && !it->second.is_missing() ? it->second : s_zero_delay;
}

const FDI_DELAY& FDI_TIMING_MODEL_BODY::get_driver_switch_delay(DEV_ROUTING_SWITCH_ENUM driver) const {
    FDI_CHECK(static_cast<int>(driver) < static_cast<int>(m_non_default_driver_delay.size()),
              "driver < m_non_default_driver_delay.size()");
    FDI_CHECK(driver >= 0, "driver >= 0");
    return m_non_default_driver_delay[static_cast<std::size_t>(driver)];
}

FDI_DELAY FDI_TIMING_MODEL_BODY::get_re_to_re_switch_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const {
    const auto max = static_cast<std::uint16_t>(dsym_get_max_dev_element_enum());
    FDI_CHECK(static_cast<std::uint16_t>(src) < max, "src_type < dev_get_max_element_enum()");
    FDI_CHECK(static_cast<std::uint16_t>(dst) < max, "dst_type < dev_get_max_element_enum()");
    // A pair that was not stored and a pair stored with a missing delay look the same to the
    // caller: both give the missing delay. get_fanout_delay follows the same rule for its table.
    const auto it = m_re_based_switch_delay.find(FDI_ELEMENT_PAIR{src, dst});
    return it != m_re_based_switch_delay.end() && !it->second.is_missing() ? it->second : s_invalid_delay;
}

FDI_DELAY FDI_TIMING_MODEL_BODY::get_fanout_delay(DEV_ELEMENT_ENUM src, DEV_ELEMENT_ENUM dst) const {
    const auto max = static_cast<std::uint16_t>(dsym_get_max_dev_element_enum());
    FDI_CHECK(static_cast<std::uint16_t>(src) < max, "type < dev_get_max_element_enum()");
    FDI_CHECK(static_cast<std::uint16_t>(dst) < max, "dst_type < dev_get_max_element_enum()");
    const auto it = m_fanout_delay.find(FDI_ELEMENT_PAIR{src, dst});
    return it != m_fanout_delay.end() && !it->second.is_missing() ? it->second : s_invalid_delay;
}

FDI_DELAY FDI_TIMING_MODEL_BODY::get_fanout_delay(unsigned src_gid, unsigned fanout_gid) const {
    FDI_CHECK(src_gid != DEV_ILLEGAL_GLOBAL_ID, "src_gid != DEV_ILLEGAL_GLOBAL_ID");
    FDI_CHECK(fanout_gid != DEV_ILLEGAL_GLOBAL_ID, "fanout_gid != DEV_ILLEGAL_GLOBAL_ID");
    const int s = get_wire_class_for_gid(src_gid);
    const int d = get_wire_class_for_gid(fanout_gid);
    // An element without wire class has no fanout data.
    if (s == FDI_INVALID_WIRE_CLASS_ID || d == FDI_INVALID_WIRE_CLASS_ID) return s_invalid_delay;
    // The table is by element kind, so two wires of the same kinds get the same delay whatever
    // their classes are.
    return get_fanout_delay(m_wire_class_info[s].wire_type, m_wire_class_info[d].wire_type);
}

FDI_DELAY FDI_TIMING_MODEL_BODY::get_average_fanout_delay(DEV_ELEMENT_ENUM kind) const {
    // A kind beyond the table, which ends at the highest kind of the wire classes, gives zero if
    // invalid queries are allowed and fails otherwise.
    if (kind < m_average_fanout_delay.size()) return m_average_fanout_delay[kind];
    if (m_allow_invalid_wireclass_queries) return s_zero_delay;
    FDI_FAIL(ZOLTRA::fmt_sprintf("Average fanout delay request for type %d but array has %d entries)",
                                 static_cast<int>(kind), static_cast<int>(m_average_fanout_delay.size())));
}

// Averages the wire delay up to a typical fanout over the wires of a kind. The first wire met of
// each fragging class stands for the whole class, and its delay counts with the class's number of
// nodes. Classes of 3 and 1 nodes with delays 40 and 80 give (120 + 80) / 4 = 50. The computation
// reads the linear delays and ratios, so those have to be stored first.
FDI_DELAY FDI_TIMING_MODEL_BODY::compute_average_fanout_wire_delay(DEV_ELEMENT_ENUM kind) const {
    FDI_DELAY result = s_zero_delay;
    int total = 0;
    std::set<int> used;
    for (const DEV_GLOBAL_ID gid : m_route_info->gids(kind)) {
        const int f = get_wire_fragging_wireclass_id(gid);
        if (f == FDI_INVALID_WIRE_CLASS_ID || used.count(f) != 0) continue;
        // Marked before the wire is examined: if it turns out to have no known load, the class is
        // left out and its other wires are not tried.
        used.insert(f);
        FDI_CHECK(f >= 0 && static_cast<std::size_t>(f) < m_wire_fragging_class_info.size(),
                  "iwfwc < m_wire_fragging_class_info.size()");
        const FDI_WIRE_FRAGGING_CLASSIFICATION& wf = m_wire_fragging_class_info[f];
        const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
        const unsigned n = re != nullptr ? re->get_fanout_size() : 0;
        std::vector<int> loads(n);
        double sum = 0;
        int known = 0;
        for (unsigned j = 0; j < n; ++j) {
            loads[j] = m_fdi_family_info->get_load(gid, static_cast<int>(j), nullptr);
            // A negative load is unknown. It takes no part in the mean and cannot be chosen as the
            // typical fanout.
            if (loads[j] >= 0) {
                sum += loads[j];
                ++known;
            }
        }
        if (known == 0) continue;
        const double avg = sum / known;
        int best = -1;
        // Picks the fanout whose load is nearest to the mean. Starting at the mean itself with a
        // strict comparison excludes a load of 0, whose distance equals the mean: loads 2, 6 and
        // 10 have mean 6 and pick the second, loads 0 and 0 pick none. On equal distances the
        // earlier fanout stays.
        double best_distance = avg;
        for (unsigned j = 0; j < n; ++j) {
            if (loads[j] < 0) continue;
            const double distance = std::fabs(loads[j] - avg);
            if (distance < best_distance) {
                best_distance = distance;
                best = static_cast<int>(j);
            }
        }
        // Every load at the driver: no fanout point along the wire.
        if (best < 0) continue;
        FDI_CHECK(wf.base_wcid >= 0 && static_cast<std::size_t>(wf.base_wcid) < m_linear_delay_for_wire_class.size(),
                  "base_wcid < m_linear_delay_for_wire_class.size()");
        const POSITION_FRAGGING_RATIOS r = get_fragging_ratios(gid, best, 0, -1, nullptr);
        // The delay of the base wire class is copied and shortened to the part up to the chosen
        // tap, with the rise and fall ratios applied separately.
        FDI_DELAY d = m_linear_delay_for_wire_class[wf.base_wcid];
        d.adjust_edge_delays_by_ratio(r.rise, FDI_DELAY::RISE);
        d.adjust_edge_delays_by_ratio(r.fall, FDI_DELAY::FALL);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Wire fragging class %d (base %d) contributes %d wires", f, wf.base_wcid,
                        wf.num_nodes);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Delay: %s", d.to_tcl_string().c_str());
        result += d * static_cast<float>(wf.num_nodes);
        total += wf.num_nodes;
    }
    // Nothing qualified: no average is defined, the delay is missing.
    if (total == 0) return s_invalid_delay;
    result /= static_cast<float>(total);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Average fanout delay for %s: %s", dstr_get_debug_string(kind),
                    result.to_tcl_string().c_str());
    return result;
}

const FDI_DELAY& FDI_TIMING_MODEL_BODY::get_element_delay(DEV_ELEMENT_ENUM kind) const {
    FDI_CHECK(kind < m_linear_delay_for_element.size(), "type < m_linear_delay_for_element.size()");
    const FDI_DELAY& d = m_linear_delay_for_element[kind];
    // A missing delay is passed on as missing unless invalid queries are allowed, in which case
    // zero takes its place.
    return d.is_missing() && m_allow_invalid_wireclass_queries ? s_zero_delay : d;
}

FDI_DELAY FDI_TIMING_MODEL_BODY::get_wire_class_delay(int wcid) const {
    const int max_wcid = get_max_wire_class_id();
    // get_max_wire_class_id() is one past the last valid id. For this family value that id and the
    // invalid id are answered with zero; for other families both fail the check below.
    if ((wcid == max_wcid || wcid == FDI_INVALID_WIRE_CLASS_ID) && m_device_user_family == 48) return s_zero_delay;
    FDI_CHECK(wcid != FDI_INVALID_WIRE_CLASS_ID && wcid >= 0 && wcid < max_wcid,
              "wc != FDI_INVALID_WIRE_CLASS_ID && wc < max_wcid");
    return m_linear_delay_for_wire_class[wcid];
}

FDI_CELL_DELAY FDI_TIMING_MODEL_BODY::get_cell_delay(FDI_CELL_DELAY_TYPE type, FDI_CELL_DELAY_SUBTYPE subtype) const {
    // Needed besides the range test on the combined index: a subtype equal to
    // FDI_CELL_DELAY_SUBTYPE_MAX would still give an index inside the table, but one that belongs
    // to subtype 0 of the next type.
    FDI_CHECK(subtype >= 0 && subtype < FDI_CELL_DELAY_SUBTYPE_MAX, "subtype < FDI_CELL_DELAY_SUBTYPE_MAX");
    const long n = static_cast<long>(type) * FDI_CELL_DELAY_SUBTYPE_MAX + static_cast<long>(subtype);
    // A type beyond the family's table does not stop the program: it logs a warning and returns a
    // cell with zero in each delay value.
    if (n < 0 || static_cast<std::size_t>(n) >= m_cell_delay.size()) {
        MSG_HACK_WARNING(FDI_MODULE_TAG, FDI_SOURCE_UNIT, "fdi", 7421,
                         "Returning illegal cell delay for build issue 7421");
        FDI_CELL_DELAY zero;
        zero.m_delay_values.fill(0.0f);
        return zero;
    }
    const FDI_CELL_DELAY& cell = m_cell_delay[static_cast<std::size_t>(n)];
    // The first value stands for the whole cell when testing whether it has data. The replacement
    // is 1.23e-10, the 123 ps the message speaks of with delays counted in seconds. If invalid
    // queries are not allowed, the cell is returned with its missing values.
    if (cell.m_delay_values[0] == FDI_MISSING_DELAY_VALUE && m_allow_invalid_wireclass_queries) {
        MSG_HACK_WARNING(FDI_MODULE_TAG, FDI_SOURCE_UNIT, "fdi", 363986,
                         "Someone is requesting a FDI_CELL_DELAY which is not supported for this family. Returning "
                         "123ps. Use fdi_allow_invalid_wireclass_queries=off for reality");
        FDI_CELL_DELAY fixed;
        fixed.m_delay_values.fill(1.23e-10f);
        return fixed;
    }
    return cell;
}

CDB_UNATENESS_ENUM FDI_TIMING_MODEL_BODY::get_unateness(int wcid) const {
    FDI_CHECK(wcid >= 0 && static_cast<std::size_t>(wcid) < m_unateness_info_for_wc.size(),
              "wcid < m_unateness_info_for_wc.size()");
    return static_cast<CDB_UNATENESS_ENUM>(m_unateness_info_for_wc[wcid]);
}

int FDI_TIMING_MODEL_BODY::get_wire_class_for_gid(unsigned gid) const {
    const unsigned index = gid_index(gid);
    FDI_CHECK(index < m_gid_index_to_wc_map.size(), "index < m_gid_index_to_wc_map.size()");
    return m_gid_index_to_wc_map[index];
}

int FDI_TIMING_MODEL_BODY::get_wire_fragging_wireclass_id(unsigned gid) const {
    const unsigned index = gid_index(gid);
    FDI_CHECK(index < m_gid_index_to_wf_wc_id_map.size(), "index < m_gid_index_to_wf_wc_id_map.size()");
    return m_gid_index_to_wf_wc_id_map[index];
}

const FDI_WIRE_CLASSIFICATION& FDI_TIMING_MODEL_BODY::get_wireclass_info(int wcid) const {
    if (wcid < 0 || wcid >= get_max_wire_class_id())
        FDI_FAIL(ZOLTRA::fmt_sprintf("Wireclass %d exceeds maximum wireclass id %d", wcid, get_max_wire_class_id()));
    return m_wire_class_info[wcid];
}

void FDI_TIMING_MODEL_BODY::describe_wire_class_for_vpr(int wcid, DEV_ELEMENT_ENUM* wire_type, short* driver_type,
                                                        short* length, float* rc, int* index) const {
    // With invalid queries allowed, the invalid id yields a neutral description, and the output
    // pointers may be null in this case. For a valid id all five are required, and the checks
    // below fail if one is null.
    if (m_allow_invalid_wireclass_queries && wcid == FDI_INVALID_WIRE_CLASS_ID) {
        if (wire_type != nullptr) *wire_type = DEV_ELEMENT_INVALID;
        if (driver_type != nullptr) *driver_type = 0;
        if (length != nullptr) *length = 0;
        if (rc != nullptr) *rc = 0.0f;
        if (index != nullptr) *index = -1;
        return;
    }
    if (wcid < 0 || wcid >= get_max_wire_class_id())
        FDI_FAIL(ZOLTRA::fmt_sprintf("Wireclass %d (unsigned int) exceeds maximum wireclass id %d", wcid,
                                     get_max_wire_class_id()));
    FDI_CHECK(wire_type != nullptr, "wire_type != NULL");
    FDI_CHECK(driver_type != nullptr, "driver_type != NULL");
    FDI_CHECK(length != nullptr, "length != NULL");
    FDI_CHECK(rc != nullptr, "rc != NULL");
    FDI_CHECK(index != nullptr, "index != NULL");
    const FDI_WIRE_CLASSIFICATION& classification = m_wire_class_info[wcid];
    // The description names one driver, the first of the class, so a class without drivers cannot
    // be described.
    FDI_CHECK(classification.drivers.size() > 0, "classification.drivers.size() > 0");
    *wire_type = classification.wire_type;
    *driver_type = classification.drivers.front().m_model_id;
    *length = static_cast<short>(classification.length);
    *rc = classification.rc;
    *index = classification.index;
}

// Tells which classes of the destination kind can be driven from a class of the source kind. The
// result is addressed by the classes' index field and not by their ids, with an entry true as soon
// as one pair is connected. With destination indices 0, 1 and 3 it has four entries, and entry 2
// stays false.
std::vector<bool> FDI_TIMING_MODEL_BODY::get_wire_class_index_for_connection(DEV_ELEMENT_ENUM from,
                                                                             DEV_ELEMENT_ENUM to) const {
    const auto range_of = [&](DEV_ELEMENT_ENUM kind) {
        return kind < m_wire_class_range_by_dev_element.size() ? m_wire_class_range_by_dev_element[kind]
                                                               : std::pair<int, int>(0, -1);
    };
    const auto [to_first, to_last] = range_of(to);
    const auto [from_first, from_last] = range_of(from);
    // Starting from 0 means the result has at least one entry, even for a destination kind without
    // classes. Negative indices neither size the result nor set an entry.
    int max = 0;
    for (int t = to_first; t <= to_last; ++t) max = std::max(max, m_wire_class_info[t].index);
    std::vector<bool> result(static_cast<std::size_t>(max) + 1, false);
    FDI_SWITCH_ID key;
    for (int f = from_first; f <= from_last; ++f) {
        for (int t = to_first; t <= to_last; ++t) {
            if (get_connecting_switch(f, t, &key) && m_wire_class_info[t].index >= 0)
                result[static_cast<std::size_t>(m_wire_class_info[t].index)] = true;
        }
    }
    return result;
}

bool FDI_TIMING_MODEL_BODY::is_wire_type_bidirectional(DEV_ELEMENT_ENUM kind) const {
    return m_fdi_family_info->is_wire_type_bidirectional(kind);
}

// ---------------------------------------------------------------- path delays
// The three walks over a path below keep their frames on explicit stacks (a
// path's length is the caller's) and visit and add in the order of the
// recursions they stand for, so that sums are the same bit for bit. A frame
// is one call: its hop, the parent class and the class being tried.
std::pair<int, int> FDI_TIMING_MODEL_BODY::hop_range(const FDI_PATH_ELEMENT_DETAILS& hop) const {
    // A hop given as a gid has exactly one class, a hop given as an element kind has the classes
    // of that kind. A gid without wire class gives an invalid id at both ends, which the walks
    // reject; a kind without classes gives 0 and -1.
    if (hop.is_gid()) {
        const int c = get_wire_class_for_gid(hop.m_gid);
        return {c, c};
    }
    return hop.m_element < m_wire_class_range_by_dev_element.size() ? m_wire_class_range_by_dev_element[hop.m_element]
                                                                    : std::pair<int, int>(0, -1);
}

// The delay of the switch from hop p - 1 into hop p, so p must be at least 1. The key has to be
// the one get_connecting_switch found for these two classes. Two gids get the delay of the real
// edge with its tap and direction; if either hop is just an element kind, there is no edge, and
// the unscaled record of the class pair is used.
FDI_DELAY FDI_TIMING_MODEL_BODY::switch_into(const FDI_PATH_DATA* data, int p, int parent_wcid,
                                             const FDI_SWITCH_ID& key, const char* prefix) const {
    const auto& wires = data->m_wires;
    FDI_DELAY contribution;
    unsigned src = NO_GID;
    if (!wires[p - 1].is_gid() || !wires[p].is_gid()) {
        const auto it = m_switch_delay.find(key);
        FDI_CHECK(it != m_switch_delay.end(), "m_switch_delay.exists(switch_id)");
        contribution = it->second;
    } else if (m_wire_class_info[parent_wcid].wire_type == WIRE_MUX) {
        // A mux has no delay of its own to start from, so the hop into the wire behind it is
        // measured from the wire before it, and get_gid_to_gid_delta finds its way through the
        // mux. That shifts the fanin by one hop as well, to p - 3. If the path begins with the
        // mux, there is no wire before it and the mux itself has to serve as source.
        if (p - 1 <= 0) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Error: WIREMUX in path is not proceeded by a source - do not trust WM->element switch "
                            "delays");
            FDI_CHECK(!m_get_delay_debug,
                      "WIREMUX in path is not proceeded by a source - do not trust WM->element switch delays");
            src = wires[p - 1].m_gid;
            contribution = get_gid_to_gid_delta(src, wires[p].m_gid, NO_GID, NO_GID, true);
        } else {
            if (m_get_delay_debug)
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "Current parent is a WIRE_MUX, using it's fanin for switch delay computation");
            FDI_CHECK(wires[p - 2].is_gid(), "Path has no GID source of WIRE_MUX");
            src = wires[p - 2].m_gid;
            contribution =
                get_gid_to_gid_delta(src, wires[p].m_gid, p - 3 < 0 ? NO_GID : wires[p - 3].m_gid, NO_GID, true);
        }
    } else {
        src = wires[p - 1].m_gid;
        contribution = get_gid_to_gid_delta(src, wires[p].m_gid, p - 2 < 0 ? NO_GID : wires[p - 2].m_gid, NO_GID, true);
    }
    if (m_get_delay_debug)
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s Hop: %d Adjusted switch delay from %s to %s: %s", prefix, p,
                        gid_name(src).c_str(), gid_name(wires[p].m_gid).c_str(), contribution.to_tcl_string().c_str());
    return contribution;
}

// A shortcut for paths that name a gid at each hop, which leaves one class per hop and nothing to
// average. It returns false when get_delay must use the general walk: too many hops, element
// kinds, muxes, wires without class, or an option that needs logging or special answers. True
// means out is final, including the missing delay for hops that do not connect.
bool FDI_TIMING_MODEL_BODY::gid_path_delay(const FDI_PATH_DATA* data, FDI_DELAY& out) const {
    // Fixes the size of the local arrays, which avoids allocations. Longer paths are not an error,
    // they take the general walk.
    constexpr int MAX_HOPS = 32;
    const auto& wires = data->m_wires;
    const int hops = static_cast<int>(wires.size());
    if (hops > MAX_HOPS || m_get_delay_debug || m_allow_invalid_wireclass_queries || m_is_fake_model ||
        use_correct_linear_delays)
        return false;
    const std::vector<int>& map = m_gid_index_to_wc_map;
    const int num_classes = static_cast<int>(m_wire_class_info.size());
    for (int p = 0; p < hops; ++p) {
        if (!wires[p].is_gid() || !wires[p].is_valid()) return false;
    }
    // The hops' edges, their reads started together before any is needed:
    // on a large die each misses the caches, and one after another they
    // would add up. When every hop is a regular fanout edge whose classes
    // the tables hold, the path reads no gid map.
    const FDI_QUERY_TABLES* tables = query_tables();
    // Entry p describes the edge from hop p - 1 to hop p, so entry 0 is unused. The same numbering
    // holds for the per-hop arrays further down.
    FDI_QUERY_TABLES::SLOT slots[MAX_HOPS] = {};
    bool slotted = tables != nullptr && hops >= 2;
    if (slotted) {
        for (int p = 1; p < hops; ++p) tables->prefetch(wires[p - 1].m_gid);
        for (int p = 1; p < hops && slotted; ++p) {
            slotted =
                tables->find(wires[p - 1].m_gid, wires[p].m_gid, slots[p]) && tables->edge(slots[p]).has_classes();
        }
    }
    int classes[MAX_HOPS];
    if (slotted) {
        // An edge knows the classes at both its ends, so the first edge supplies the class of hop
        // 0 and each edge the class of the hop it leads to.
        classes[0] = tables->edge(slots[1]).source_class;
        for (int p = 1; p < hops; ++p) classes[p] = tables->edge(slots[p]).destination_class;
    } else {
        if (tables != nullptr) {
            for (int p = 0; p < hops; ++p) {
                const unsigned index = gid_index(wires[p].m_gid);
                if (index < map.size()) __builtin_prefetch(&map[index]);
                // The last element is no hop's source: its fragging class is not read.
                if (p + 1 < hops && index < m_gid_index_to_wf_wc_id_map.size())
                    __builtin_prefetch(&m_gid_index_to_wf_wc_id_map[index]);
            }
        }
        for (int p = 0; p < hops; ++p) {
            const unsigned index = gid_index(wires[p].m_gid);
            if (index >= map.size()) return false;
            classes[p] = map[index];
        }
    }
    for (int p = 0; p < hops; ++p) {
        const int c = classes[p];
        // Muxes and wires without a valid class are left to the general walk, which has steps for
        // the first and reports the second.
        if (c < 0 || c >= num_classes || m_wire_class_info[c].wire_type == WIRE_MUX) return false;
    }
    // Each hop's edge and switch record, read once (no value is computed
    // yet, nothing is reported). A hop whose class the class before cannot
    // drive: no path, as the walk finds. A hop whose own switch record
    // exists, for a driver of its class, has one; the others ask the classes.
    // A hop of the deltas needs neither: its delta says whether its own
    // switch record connects the classes.
    TABLED_HOP tabled[MAX_HOPS];
    bool is_tabled[MAX_HOPS];
    const FDI_TABLED_DELTA* delta[MAX_HOPS];
    const FDI_TABLED_DELTAS* deltas = slotted ? tabled_deltas(*tables) : nullptr;
    FDI_SWITCH_ID key;
    for (int p = 1; p < hops; ++p) {
        // The tables answer a hop whose source has one direction or no fanin.
        const unsigned fanin = p - 2 < 0 ? NO_GID : wires[p - 2].m_gid;
        const bool one_direction = !(m_wire_class_info[classes[p - 1]].directions.size() >= 2 && fanin != NO_GID);
        delta[p] = nullptr;
        if (deltas != nullptr && one_direction && deltas->by_attribute[slots[p].attributes].usable)
            delta[p] = &deltas->by_attribute[slots[p].attributes];
        is_tabled[p] = delta[p] == nullptr && tables != nullptr && one_direction &&
                       (slotted ? read_tabled_slot(*tables, slots[p], 0, tabled[p])
                                : read_tabled_hop(*tables, wires[p - 1].m_gid, wires[p].m_gid, 0, tabled[p]));
        // A hop counts as connected if its own switch record exists under a driver of its class.
        // If not, the classes may still be connected through another driver, so
        // get_connecting_switch has the final word.
        bool connected = delta[p] != nullptr && delta[p]->connected;
        if (is_tabled[p] && tabled[p].has_record) {
            for (const FDI_DRIVER_TYPE_WRAPPER& driver : m_wire_class_info[classes[p]].drivers)
                connected = connected || driver == tabled[p].driver();
        }
        if (!connected && !get_connecting_switch(classes[p - 1], classes[p], &key)) {
            // One unconnected hop makes the whole path unknown. This is a final answer, and the
            // general walk is not run.
            out = s_invalid_delay;
            return true;
        }
    }
    // From the last hop back: each hop adds its linear delay and the switch
    // into it to what the hops after it gave, weights the sum by its class's
    // nodes and hands the weighted average to the hop before.
    FDI_DELAY hop = s_zero_delay;
    for (int p = hops - 1; p >= 0; --p) {
        const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[classes[p]];
        add_delay(hop, m_linear_delay_for_wire_class[classes[p]]);
        if (p > 0) {
            // get_gid_to_gid_delta(from, to, fanin, ...) of the hop, straight
            // to the tables when the source has one direction.
            const unsigned from = wires[p - 1].m_gid;
            const unsigned fanin = p - 2 < 0 ? NO_GID : wires[p - 2].m_gid;
            FDI_DELAY into;
            if (delta[p] != nullptr) {
                into = delta[p]->delay;
                if (delta[p]->add_shared) add_shared_adjustment(into, from, slots[p].fanout_index);
            } else if (is_tabled[p])
                tabled_hop_delay(tabled[p], from, into);
            else
                into = get_gid_to_gid_delta(from, wires[p].m_gid, fanin, NO_GID, true);
            add_delay(hop, into);
        }
        const float weight = static_cast<float>(wc.num_nodes);
        // Multiplying by the node count and dividing by it again looks idle with one class per
        // hop, but the general walk does the same, and leaving it out could change the last bits
        // of the sum. A class with 0 nodes makes the sum zero and skips the division, as there.
        scale_delay(hop, weight);
        FDI_DELAY before = s_zero_delay;
        add_delay(before, hop);
        if (weight != 0.0f) divide_delay(before, weight);
        hop = before;
    }
    out = hop;
    return true;
}

// Answers in three stages. An unsampled model that is not fake gives zero. gid_path_delay settles
// the common paths. The rest go through get_delay_recursive, whose outcome decides whether there
// is a path at all. With use_correct_linear_delays on, the unateness walk then replaces the delay
// if a tree of class choices can be built; if not, the first result stands.
FDI_DELAY FDI_TIMING_MODEL_BODY::get_delay(const FDI_PATH& path) const {
    const FDI_PATH_DATA* data = path.m_data;
    FDI_CHECK(data != nullptr, "data != NULL");
    FDI_CHECK(!data->m_wires.empty(), "!data->m_wires.empty()");
    FDI_DELAY result = s_zero_delay;
    if (!is_fake_model() && !is_ddb_fully_sampled()) return result;
    if (gid_path_delay(data, result)) return result;
    const bool found = get_delay_recursive(data, 0, -1, &result);
    if (use_correct_linear_delays) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "\n########## Getting delay with new method taking into account unateness!##########\n\n");
        _FDI_POTENTIAL_PATH_NODE root;
        if (!get_delay_tree(data, 0, -1, &root)) {
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Warning: Cannot construct valid potential wc tree, using delay from old method!\n");
        } else {
            FDI_DELAY unate = s_zero_delay;
            if (get_delay_recursive_using_unateness(data, 0, -1, s_zero_delay, 1.0f, &unate, &root)) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "Delay taking into account unateness: %s\n",
                                unate.to_tcl_string().c_str());
                msg_vdebug_impl(MSG_D_LEVEL_2, "Delay not taking into account unateness: %s\n",
                                result.to_tcl_string().c_str());
                result = unate;
            }
        }
    }
    return found ? result : s_invalid_delay;
}

namespace {
// The state of one call of the walk, for one hop below one parent class. `out` points to where
// this hop's result goes: the caller's result, or the `hop` field of the frame below. `weight`
// adds up the nodes of the classes that counted, for the division at the end, and `key` carries
// the switch found in CONNECT over to ADD.
struct DELAY_FRAME {
    // START checks the hop and finds its classes. CLASS takes the next class or closes the frame.
    // AFTER_MUX and AFTER_HOP resume once a frame for the following hop has ended. CONNECT tests
    // whether the parent class drives this one, and ADD sums up the class.
    enum PHASE { START, CLASS, AFTER_MUX, CONNECT, AFTER_HOP, ADD };
    DELAY_FRAME(int hop_position, int parent_wcid, FDI_DELAY* output)
        : p(hop_position), parent(parent_wcid), out(output) {}
    int p;
    int parent;
    FDI_DELAY* out;
    PHASE phase = START;
    bool found = false;
    float weight = 0.0f;
    int first = 0;
    int last = -1;
    int c = 0;
    FDI_DELAY hop;
    FDI_SWITCH_ID key;
};
}  // namespace

// The general walk. A hop's delay is the average over its possible classes, weighted by their node
// counts; each class contributes its linear delay, the switch from the parent class and the delay
// of the hops after it. Classes of 3 and 1 nodes with delays 100 and 200 give 500 / 4 = 125. It
// returns false if no choice of classes connects the whole path.
bool FDI_TIMING_MODEL_BODY::get_delay_recursive(const FDI_PATH_DATA* data, int hop, int parent_wcid,
                                                FDI_DELAY* out) const {
    const auto& wires = data->m_wires;
    const int hops = static_cast<int>(wires.size());
    const bool relief = m_allow_invalid_wireclass_queries || m_is_fake_model;
    // One frame per hop at most: pointers into the stack stay valid.
    std::vector<DELAY_FRAME> stack;
    stack.reserve(static_cast<std::size_t>(hops - hop) + 1);
    stack.emplace_back(hop, parent_wcid, out);
    bool returned = false;  // the result of the frame that ended last
    while (!stack.empty()) {
        DELAY_FRAME& f = stack.back();
        const FDI_PATH_ELEMENT_DETAILS& w = wires[f.p];
        switch (f.phase) {
            case DELAY_FRAME::START: {
                FDI_CHECK(w.is_valid(), "path_data->m_wires[path_pos].is_valid()");
                if (!w.is_gid() && w.m_element == DEV_ELEMENT_INVALID)
                    FDI_FAIL("Unexpected state of 'path_data->m_wires'");
                // An id below 0, from a gid without wire class, fails the range test a few lines
                // down.
                std::tie(f.first, f.last) = hop_range(w);
                if (m_get_delay_debug) {
                    if (!w.is_gid())
                        msg_vdebug_impl(MSG_D_LEVEL_2, "Calling [get_delay_recursive] with element type %s",
                                        dstr_get_debug_string(w.m_element));
                    msg_vdebug_impl(MSG_D_LEVEL_2, "Calling [get_delay_recursive] with hop %d. WC range %d to %d", f.p,
                                    f.first, f.last);
                }
                // With relief on, a kind without classes counts as a zero-delay hop. The range 0
                // to -1 then passes the test below, and the CLASS step closes the frame at once
                // with `found` set.
                if (relief && !w.is_gid() && f.last == -1) {
                    FDI_HACK_BANNER(343081, "Returning zero delay for no valid WCID range in fake mode");
                    *f.out = s_zero_delay;
                    f.found = true;
                }
                if (f.first < 0 || f.last >= static_cast<int>(m_wire_class_info.size()))
                    FDI_FAIL(ZOLTRA::fmt_sprintf("Wireclass %d:%d out of range for %u", f.first, f.last, w.m_gid));
                f.c = f.first;
                f.phase = DELAY_FRAME::CLASS;
                break;
            }
            case DELAY_FRAME::CLASS: {
                if (f.c > f.last) {
                    // In relief mode a path that does not connect gives zero in place of failing,
                    // but success is reported for the first hop alone. Later hops still return
                    // false, so their parent skips the class they were tried for.
                    if (relief && !f.found) {
                        FDI_HACK_BANNER(343081, "No path found, but in fake mode, so will returning zero delay");
                        *f.out = s_zero_delay;
                        f.found = f.p == 0;
                    }
                    // Turns the weighted sum into the average. A weight of 0 means that no class
                    // counted, or only classes without nodes, and the sum is left as it is.
                    if (f.weight != 0.0f) *f.out /= f.weight;
                    if (m_get_delay_debug)
                        msg_vdebug_impl(MSG_D_LEVEL_2, "[get_delay_recursive for hop %d done. Found a path %s", f.p,
                                        f.found ? "successful" : "unsuccessful");
                    returned = f.found;
                    stack.pop_back();
                    break;
                }
                // The hops behind a mux are walked with the mux as their parent, and their result
                // goes straight into this frame's output. The weight of 1 keeps the later division
                // from changing it. Afterwards the mux still passes through CONNECT, where it adds
                // nothing if its parent has no switch record for it.
                if (m_wire_class_info[f.c].wire_type == WIRE_MUX) {
                    f.weight = 1.0f;
                    if (f.p + 1 < hops) {
                        f.phase = DELAY_FRAME::AFTER_MUX;
                        DELAY_FRAME child(f.p + 1, f.c, f.out);
                        stack.push_back(child);
                        break;
                    }
                }
                f.phase = DELAY_FRAME::CONNECT;
                break;
            }
            case DELAY_FRAME::AFTER_MUX:
                f.found = returned;
                f.phase = DELAY_FRAME::CONNECT;
                break;
            case DELAY_FRAME::CONNECT: {
                // A class the parent cannot drive is skipped without adding to the weight, so the
                // average covers just the classes that are possible behind this parent. The first
                // hop has parent -1 and needs no switch.
                if (f.parent != -1 && !get_connecting_switch(f.parent, f.c, &f.key)) {
                    if (w.is_gid() && m_get_delay_debug)
                        msg_vdebug_impl(MSG_D_LEVEL_2,
                                        "[get_delay_recursive] Warning - no parent wireclass, or cannot confirm "
                                        "classes connect! You may get no results!");
                    ++f.c;
                    f.phase = DELAY_FRAME::CLASS;
                    break;
                }
                // Cleared for each class, since the frame of the next hop adds into it and the
                // last class's value would otherwise remain.
                f.hop = s_zero_delay;
                if (f.p + 1 < hops) {
                    f.phase = DELAY_FRAME::AFTER_HOP;
                    DELAY_FRAME child(f.p + 1, f.c, &f.hop);
                    stack.push_back(child);
                    break;
                }
                f.phase = DELAY_FRAME::ADD;
                break;
            }
            case DELAY_FRAME::AFTER_HOP:
                // The rest of the path failed behind this class, so the class is skipped and the
                // next one tried. In fake mode the failure is covered: the output becomes zero and
                // the hop counts as found.
                if (!returned) {
                    if (m_get_delay_debug)
                        msg_vdebug_impl(MSG_D_LEVEL_2,
                                        "[get_delay_recursive] Failed to find path - probably due to missing switch "
                                        "path?");
                    if (m_is_fake_model) {
                        FDI_HACK_BANNER(343081, "Returning zero delay for missing RE pair in fake mode");
                        *f.out = s_zero_delay;
                        f.found = true;
                    }
                    ++f.c;
                    f.phase = DELAY_FRAME::CLASS;
                    break;
                }
                f.phase = DELAY_FRAME::ADD;
                break;
            case DELAY_FRAME::ADD: {
                const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[f.c];
                // At this point f.hop holds the result of the hops behind, so linear and switch
                // delay are added to it, in this order, before the weighting. gid_path_delay adds
                // in the same order.
                f.hop += m_linear_delay_for_wire_class[f.c];
                if (m_get_delay_debug) {
                    if (w.is_gid())
                        msg_vdebug_impl(MSG_D_LEVEL_2,
                                        "[get_delay_recursive] Hop: %d Linear delay for dest %s wcid: %d: %s", f.p,
                                        gid_name(w.m_gid).c_str(), f.c, f.hop.to_tcl_string().c_str());
                    else
                        msg_vdebug_impl(MSG_D_LEVEL_2,
                                        "[get_delay_recursive] Hop: %d Linear delay for dest wcid: %d: %s", f.p, f.c,
                                        f.hop.to_tcl_string().c_str());
                }
                if (f.parent != -1) f.hop += switch_into(data, f.p, f.parent, f.key, "[get_delay_recursive]");
                f.hop *= static_cast<float>(wc.num_nodes);
                f.weight += static_cast<float>(wc.num_nodes);
                *f.out += f.hop;
                f.found = true;
                ++f.c;
                f.phase = DELAY_FRAME::CLASS;
                break;
            }
        }
    }
    return returned;
}

namespace {
// The state of one call of the tree builder. `node` is the tree node whose children stand for this
// hop's classes. `child` is a node under construction that belongs to the frame until the hop
// after it has been decided; then it is either hung below `node` or deleted.
struct TREE_FRAME {
    enum PHASE { START, CLASS, AFTER_MUX, AFTER_CHILD };
    int p;
    int parent;
    _FDI_POTENTIAL_PATH_NODE* node;
    PHASE phase = START;
    bool found = false;
    int first = 0;
    int last = -1;
    int c = 0;
    _FDI_POTENTIAL_PATH_NODE* child = nullptr;
};
}  // namespace

// Records which classes each hop can have if the path is to reach its end. A node is kept only if
// the hops behind it could be completed, so the unateness walk can distribute its weights among
// real choices. The caller's root node carries no class of its own; it owns the tree, also when
// the result is false.
bool FDI_TIMING_MODEL_BODY::get_delay_tree(const FDI_PATH_DATA* data, int hop, int parent_wcid,
                                           _FDI_POTENTIAL_PATH_NODE* node) const {
    const auto& wires = data->m_wires;
    const int hops = static_cast<int>(wires.size());
    std::vector<TREE_FRAME> stack;
    stack.push_back(TREE_FRAME{hop, parent_wcid, node});
    bool returned = false;
    // Ends the current frame and hands its result to the one below. Popping destroys the frame `f`
    // refers to, and a push may move it, so no case touches `f` after either.
    const auto finish = [&](bool result) {
        returned = result;
        stack.pop_back();
    };
    FDI_SWITCH_ID key;
    while (!stack.empty()) {
        TREE_FRAME& f = stack.back();
        const FDI_PATH_ELEMENT_DETAILS& w = wires[f.p];
        switch (f.phase) {
            case TREE_FRAME::START:
                FDI_CHECK(w.is_valid(), "path_data->m_wires[path_pos].is_valid()");
                if (!w.is_gid() && w.m_element == DEV_ELEMENT_INVALID)
                    FDI_FAIL("Unexpected state of 'path_data->m_wires'");
                std::tie(f.first, f.last) = hop_range(w);
                FDI_CHECK(f.first >= 0 && f.last < static_cast<int>(m_wire_class_info.size()),
                          "wc_range.first >= 0 && wc_range.second < "
                          "static_cast<FDI_WIRE_CLASS_ID>(m_wire_class_info.size())");
                // A kind without classes makes the path impossible to complete. There is no relief
                // for fake mode here: the caller then keeps the delay of the first walk.
                if (f.last == -1) {
                    finish(false);
                    break;
                }
                f.c = f.first;
                f.phase = TREE_FRAME::CLASS;
                break;
            case TREE_FRAME::CLASS: {
                if (f.c > f.last) {
                    finish(f.found);
                    break;
                }
                const bool last_hop = f.p + 1 >= hops;
                // A mux is accepted without a switch from its parent, as such switches usually
                // have no record. It also ends its hop: the result of the hops behind it is the
                // result of the frame, and further classes of the range are not tried.
                if (m_wire_class_info[f.c].wire_type == WIRE_MUX) {
                    if (last_hop) {
                        finish(true);
                        break;
                    }
                    f.child = new _FDI_POTENTIAL_PATH_NODE;
                    f.child->wcid = f.c;
                    f.phase = TREE_FRAME::AFTER_MUX;
                    TREE_FRAME next{f.p + 1, f.c, f.child};
                    stack.push_back(next);
                    break;
                }
                if (f.parent != -1 && !get_connecting_switch(f.parent, f.c, &key)) {
                    ++f.c;
                    break;
                }
                if (last_hop) {
                    // At the last hop a connected class completes a path, so its node is added at
                    // once, and the remaining classes are tried as well.
                    auto* leaf = new _FDI_POTENTIAL_PATH_NODE;
                    leaf->wcid = f.c;
                    f.node->children.push_back(leaf);
                    f.found = true;
                    ++f.c;
                    break;
                }
                f.child = new _FDI_POTENTIAL_PATH_NODE;
                f.child->wcid = f.c;
                f.phase = TREE_FRAME::AFTER_CHILD;
                TREE_FRAME next{f.p + 1, f.c, f.child};
                stack.push_back(next);
                break;
            }
            case TREE_FRAME::AFTER_MUX:
                if (returned)
                    f.node->children.push_back(f.child);
                else
                    delete f.child;
                f.child = nullptr;
                finish(returned);
                break;
            case TREE_FRAME::AFTER_CHILD:
                if (returned) {
                    f.node->children.push_back(f.child);
                    f.found = true;
                } else {
                    // No path leads on from this class. The node is deleted together with whatever
                    // was built below it, and the next class is tried.
                    delete f.child;
                }
                f.child = nullptr;
                ++f.c;
                f.phase = TREE_FRAME::CLASS;
                break;
        }
    }
    return returned;
}

namespace {
// The state of one call of the unateness walk. `accumulated` is the delay from the path's start up
// to this hop, `weight` the share of the total that this branch of the tree carries, `total` the
// node count over the children of `node`, and `i` the child being handled.
struct UNATE_FRAME {
    UNATE_FRAME(int hop_position, int parent_wcid, const FDI_DELAY& sum, float w, _FDI_POTENTIAL_PATH_NODE* n)
        : p(hop_position), parent(parent_wcid), accumulated(sum), weight(w), node(n) {}
    int p;
    int parent;
    FDI_DELAY accumulated;
    float weight;
    _FDI_POTENTIAL_PATH_NODE* node;
    bool started = false;
    bool result = false;
    std::size_t i = 0;
    float total = 0.0f;
    FDI_SWITCH_ID key;
};
}  // namespace

// Walks from the start to the end, the opposite of get_delay_recursive, because an inverting wire
// exchanges rise and fall of everything before it. The sum so far is swapped at such a class
// before its own delay is added: rise 10 and fall 20, then an inverting hop of 1 and 2, gives 21
// and 12. The full sum is known at the last hop only, where it is added to the output by its
// share.
bool FDI_TIMING_MODEL_BODY::get_delay_recursive_using_unateness(const FDI_PATH_DATA* data, int hop, int parent_wcid,
                                                                FDI_DELAY accumulated, float weight, FDI_DELAY* out,
                                                                _FDI_POTENTIAL_PATH_NODE* node) const {
    const auto& wires = data->m_wires;
    const int hops = static_cast<int>(wires.size());
    std::vector<UNATE_FRAME> stack;
    stack.emplace_back(hop, parent_wcid, accumulated, weight, node);
    bool returned = false;
    // Set whenever a frame is popped, so the frame below knows it is being resumed: it takes over
    // the result and moves on to its next child. Without the flag a resumed frame would start the
    // same child again.
    bool awaiting = false;  // the top frame's last child frame has just ended
    while (!stack.empty()) {
        UNATE_FRAME& f = stack.back();
        if (!f.started) {
            f.started = true;
            if (f.node->children.empty()) {
                returned = false;
                stack.pop_back();
                awaiting = true;
                continue;
            }
            // Shares are formed among the children in the tree only, so classes that cannot
            // complete the path take no weight from the others.
            for (const _FDI_POTENTIAL_PATH_NODE* child : f.node->children)
                f.total += child->wcid >= 0 ? static_cast<float>(m_wire_class_info[child->wcid].num_nodes) : 0.0f;
        } else if (awaiting) {
            f.result = returned;
            ++f.i;
        }
        awaiting = false;
        if (f.i >= f.node->children.size()) {
            returned = f.result;
            stack.pop_back();
            awaiting = true;
            continue;
        }
        _FDI_POTENTIAL_PATH_NODE* child = f.node->children[f.i];
        const int c = child->wcid;
        if (c == -1) {
            ++f.i;
            continue;
        }
        const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[c];
        // The call also fills the key that switch_into needs below, so it cannot be left out even
        // though the tree holds connected classes. A mux is let through without a record, in line
        // with the tree builder.
        if (f.parent != -1 && !get_connecting_switch(f.parent, c, &f.key) && wc.wire_type != WIRE_MUX) {
            ++f.i;
            continue;
        }
        const FDI_PATH_ELEMENT_DETAILS& w = wires[f.p];
        FDI_DELAY hop_delay = m_linear_delay_for_wire_class[c];
        if (m_get_delay_debug) {
            if (w.is_gid())
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "[get_delay_recursive_using_unateness] Hop: %d Linear delay for dest %s wcid: %d: %s",
                                f.p, gid_name(w.m_gid).c_str(), c, hop_delay.to_tcl_string().c_str());
            else
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "[get_delay_recursive_using_unateness] Hop: %d Linear delay for dest wcid: %d: %s", f.p,
                                c, hop_delay.to_tcl_string().c_str());
        }
        if (f.parent != -1)
            hop_delay += switch_into(data, f.p, f.parent, f.key, "[get_delay_recursive_using_unateness]");
        // With siblings of 3 and 1 nodes the shares are 0.75 and 0.25. They are multiplied down
        // the tree, so a leaf's weight is the product of the shares on its way.
        const float ratio = static_cast<float>(wc.num_nodes) / f.total;
        FDI_DELAY adjusted = f.accumulated;
        const bool negative = get_unateness(c) == CDB_NEG_UNATE;
        // Applied to a copy: the siblings of this class need the sum as it arrived, without the
        // swap.
        if (negative) adjusted.swap_rise_fall();
        if (m_get_delay_debug) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "[get_delay_recursive_using_unateness] Hop: %d Current hop delay: %s\n", f.p,
                            hop_delay.to_tcl_string().c_str());
            if (negative)
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "[get_delay_recursive_using_unateness] Hop: %d %s wcid %d is neg unate: Unateness "
                                "adjusted cumulative delay: %s\n\n",
                                f.p, w.is_gid() ? gid_name(w.m_gid).c_str() : "", c, adjusted.to_tcl_string().c_str());
        }
        FDI_DELAY sum = adjusted + hop_delay;
        if (f.p + 1 >= hops) {
            FDI_DELAY share = sum * f.weight;
            share *= ratio;
            *out += share;
            f.result = true;
            if (m_get_delay_debug)
                msg_vdebug_impl(MSG_D_LEVEL_2, "[get_delay_recursive_using_unateness] Hop: %d final delay: %s\n", f.p,
                                out->to_tcl_string().c_str());
            ++f.i;
            continue;
        }
        if (m_get_delay_debug)
            msg_vdebug_impl(MSG_D_LEVEL_2, "[get_delay_recursive_using_unateness] Hop: %d cumulative delay: %s\n", f.p,
                            sum.to_tcl_string().c_str());
        // The values are taken out of the frame before the push, because growing the stack may
        // move the frame `f` refers to.
        UNATE_FRAME next(f.p + 1, c, sum, f.weight * ratio, child);
        stack.push_back(next);
    }
    return returned;
}

// ---------------------------------------------------------------- typical and special-column delays
namespace {
// Keeps typical and special-column figures to classes with a known linear delay and no adjustment
// factor, so that a missing marker or a corrected delay does not enter an average or an extreme.
bool is_plain(const FDI_WIRE_CLASSIFICATION& wc, const FDI_DELAY& linear) {
    return !linear.is_missing() && wc.delay_adjustment_factor == 1.0f;
}

// The start values for minimum and maximum lie beyond realistic delays, so the first candidate
// replaces them. If there is no candidate, the start value itself is what comes back. An average
// starts at zero.
FDI_DELAY start_value(SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option) {
    if (option == SPECIAL_COLUMN_WIRES_DELAY_MIN) return FDI_DELAY(999999.0f);
    if (option == SPECIAL_COLUMN_WIRES_DELAY_MAX) return FDI_DELAY(-999999.0f);
    return FDI_TIMING_MODEL::s_zero_delay;
}

// Takes `candidate` when it beats `result` at value 1 for a minimum or maximum.
bool take_extreme(SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option, FDI_DELAY& result, const FDI_DELAY& candidate) {
    // One value decides for the whole delay: the max fall of power setting 0, at position 1. The
    // winner is taken over complete, so its eight values belong to one class and are not extremes
    // of their own. On a tie the earlier one stays.
    const bool better = option == SPECIAL_COLUMN_WIRES_DELAY_MIN ? candidate[1] < result[1] : candidate[1] > result[1];
    if (better) result = candidate;
    return better;
}
}  // namespace

float FDI_TIMING_MODEL_BODY::get_max_rise_upper_bound_filter_for_element_linear_average_computation(
    DEV_ELEMENT_ENUM kind) const {
    // -1 means that no bound is known, either because nothing has been cached or because this kind
    // has no entry.
    if (!m_max_rise_upper_bound_for_element_average_is_cached) return -1.0f;
    const auto it = m_cached_max_rise_upper_bound_for_element_average.find(kind);
    return it != m_cached_max_rise_upper_bound_for_element_average.end() ? it->second : -1.0f;
}

// Decides whether a class fits a wire description. The kind must be equal. A driver type of 0 or
// 0xFFFF accepts any driver, and -1 becomes 0xFFFF in the cast; other types must be among the
// class's drivers. A negative length stands for the preferred one.
bool FDI_TIMING_MODEL_BODY::wire_class_matches_wire_description(const FDI_WIRE_DESCRIPTION& wire,
                                                                const FDI_WIRE_CLASSIFICATION& wc) const {
    if (wc.wire_type != wire.wire_type) return false;
    const std::uint16_t driver = static_cast<std::uint16_t>(wire.driver_type);
    if (driver != 0 && driver != 0xFFFFu) {
        bool any = false;
        for (const FDI_DRIVER_TYPE_WRAPPER& d : wc.drivers) any = any || d.m_model_id == wire.driver_type;
        if (!any) return false;
    }
    if (wire.length < 0) return wc.is_preferred_length;
    if (wire.length == wc.length) return true;
    // This length is handled like a negative one, but only after a direct match has been tried, so
    // a class that really has this length fits in either case.
    if (wire.length == 999) return wc.is_preferred_length;
    return false;
}

// Averages the linear delays of the matching classes, weighted by their node counts, optionally up
// to a tap. Special-column classes are left out, as are classes that are not plain or lie above
// the cached bound. The second description has no influence. The tap ratio enters at one of two
// places: per class before the averaging if fragging is kept per class, or once on the finished
// average from the ratios of the element kind.
FDI_DELAY FDI_TIMING_MODEL_BODY::get_typical_delay(const FDI_WIRE_DESCRIPTION& wire,
                                                   const FDI_WIRE_DESCRIPTION&) const {
    // A tap cannot lie behind the end of the wire. Length -1, the preferred length, is exempt
    // because its extent is not known here.
    FDI_CHECK(wire.length == -1 || wire.length >= wire.tap_position,
              "wire.length == -1 || wire.length >= wire.tap_position");
    const float bound = get_max_rise_upper_bound_filter_for_element_linear_average_computation(wire.wire_type);
    FDI_DELAY acc = s_zero_delay;
    float weight = 0.0f;
    bool matched = false;
    for (std::size_t c = 0; c < m_wire_class_info.size(); ++c) {
        const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[c];
        if (!wire_class_matches_wire_description(wire, wc)) continue;
        matched = true;
        const FDI_DELAY& linear = m_linear_delay_for_wire_class[c];
        if (!is_plain(wc, linear) || wc.special_column_wire != SPECIAL_COLUMN_WIRES_NONE) continue;
        // The bound is compared with value 0, the max rise of power setting 0; the other values
        // are not filtered.
        if (bound != -1.0f && linear[0] > bound) continue;
        FDI_DELAY t = linear;
        if (m_wire_fragging_per_wireclass) {
            FDI_CHECK(wire.tap_position == -1 || wire.tap_position >= 0,
                      "wire.tap_position == -1 || wire.tap_position >= 0");
            const auto& ratios = m_positional_fragging_delays_by_wc[c];
            // Tap -1 asks for the whole wire. A tap beyond the stored ratios also leaves the full
            // delay, the same convention as in fragging_ratios_to.
            if (wire.tap_position != -1 && static_cast<std::size_t>(wire.tap_position) < ratios.size()) {
                t.adjust_edge_delays_by_ratio(ratios[wire.tap_position].rise, FDI_DELAY::RISE);
                t.adjust_edge_delays_by_ratio(ratios[wire.tap_position].fall, FDI_DELAY::FALL);
            }
        }
        acc += t * static_cast<float>(wc.num_nodes);
        weight += static_cast<float>(wc.num_nodes);
    }
    // Distinguishes "no class fits the description" from "classes fit but were filtered out". The
    // first gives zero when invalid queries are allowed; the second goes on and ends in the
    // missing delay, or in zero for a fake model.
    if (!matched && m_allow_invalid_wireclass_queries) return s_zero_delay;
    if (weight != 0.0f) {
        FDI_DELAY result = acc;
        result /= weight;
        if (!m_wire_fragging_per_wireclass) {
            FDI_CHECK(wire.tap_position == -1 || wire.tap_position >= 0,
                      "wire.tap_position == -1 || wire.tap_position >= 0");
            if (wire.tap_position != -1 && wire.wire_type < m_positional_fragging_delays.size() &&
                static_cast<std::size_t>(wire.tap_position) < m_positional_fragging_delays[wire.wire_type].size()) {
                const POSITION_FRAGGING_RATIOS& r = m_positional_fragging_delays[wire.wire_type][wire.tap_position];
                result.adjust_edge_delays_by_ratio(r.rise, FDI_DELAY::RISE);
                result.adjust_edge_delays_by_ratio(r.fall, FDI_DELAY::FALL);
            }
        }
        return result;
    }
    if (m_is_fake_model) {
        FDI_HACK_BANNER(0,
                        "FDI timing model was requested data that it doesn't have. Since fake mode is enabled, "
                        "returning valid garbage");
        return s_zero_delay;
    }
    return s_invalid_delay;
}

// By default the answer is the extra delay of wires that cross a gap, from
// get_special_columns_delta. Placer and router have a setting each to switch back to the earlier
// method, which takes average, minimum or maximum over the linear delays of the classes marked
// with this special column. The two methods return different quantities: a difference in the first
// case, a full delay in the second.
FDI_DELAY FDI_TIMING_MODEL_BODY::get_typical_special_columns_delay(SPECIAL_COLUMN_WIRES wires,
                                                                   SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option,
                                                                   bool placer) const {
    if (cfg_is_on(placer ? "fdi_gap_crossing_delta_placer_mode" : "fdi_gap_crossing_delta_router_mode", true))
        return get_special_columns_delta(wires, option);
    msg_vdebug_impl(MSG_D_LEVEL_2, placer ? "fdi_gap_crossing_delta_placer_mode disabled - using previous method for "
                                            "modeling gap column crossings"
                                          : "fdi_gap_crossing_delta_router_mode disabled - using previous method for "
                                            "modeling gap column crossings");
    FDI_CHECK(wires != SPECIAL_COLUMN_WIRES_NONE, "special_wire != NONE");
    FDI_DELAY result = start_value(option);
    float weight = 0.0f;
    for (std::size_t c = 0; c < m_wire_class_info.size(); ++c) {
        const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[c];
        const FDI_DELAY& linear = m_linear_delay_for_wire_class[c];
        if (!is_plain(wc, linear) || wc.special_column_wire != wires) continue;
        if (option == SPECIAL_COLUMN_WIRES_DELAY_AVERAGE) {
            result += linear * static_cast<float>(wc.num_nodes);
            weight += static_cast<float>(wc.num_nodes);
        } else {
            take_extreme(option, result, linear);
        }
    }
    if (option == SPECIAL_COLUMN_WIRES_DELAY_AVERAGE && weight != 0.0f) result /= weight;
    return result;
}

FDI_DELAY FDI_TIMING_MODEL_BODY::get_typical_special_column_buffer_intrinsic_delay(
    SPECIAL_COLUMN_WIRES wires, SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option) const {
    FDI_CHECK(wires != SPECIAL_COLUMN_WIRES_NONE, "special_wire != NONE");
    // In delta mode the crossing's extra delay is already contained in the delta, so a separate
    // buffer delay of zero avoids counting it twice.
    if (cfg_is_on("fdi_gap_crossing_delta_mode", true)) return s_zero_delay;
    msg_vdebug_impl(MSG_D_LEVEL_2,
                    "fdi_gap_crossing_delta_mode disabled - get_typical_special_column_buffer_intrinsic_delay "
                    "returning an actual value");
    FDI_DELAY result = start_value(option);
    bool found = false;
    float weight = 0.0f;
    for (std::size_t c = 0; c < m_wire_class_info.size(); ++c) {
        const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[c];
        if (!is_plain(wc, m_linear_delay_for_wire_class[c]) || wc.special_column_wire != wires) continue;
        // The wires of the class are collected once, because the loop below may go over them
        // twice.
        std::vector<DEV_GLOBAL_ID> members;
        for (const DEV_GLOBAL_ID gid : m_route_info->gids(wc.wire_type)) {
            if (get_wire_class_for_gid(gid) == static_cast<int>(c)) members.push_back(gid);
        }
        // Looks at the first fanout of each crossing wire and takes the delays of fanouts of
        // length 1. Length 2 is a fallback for when nothing has been found. `found` is kept across
        // the classes, so after one class has delivered a value, the later ones are searched for
        // length 1 only.
        for (int length = 1; length <= 2; ++length) {
            if (length == 2 && found) break;
            for (const DEV_GLOBAL_ID gid : members) {
                const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
                if (re == nullptr || re->get_fanout_size() == 0) continue;
                const int f = get_wire_class_for_gid(re->get_fanout_incl_purely_redundant_edges(0));
                if (f == FDI_INVALID_WIRE_CLASS_ID || m_wire_class_info[f].length != length) continue;
                const FDI_DELAY& linear = m_linear_delay_for_wire_class[f];
                if (option == SPECIAL_COLUMN_WIRES_DELAY_AVERAGE) {
                    result += linear * static_cast<float>(m_wire_class_info[f].num_nodes);
                    weight += static_cast<float>(m_wire_class_info[f].num_nodes);
                    found = true;
                } else if (take_extreme(option, result, linear)) {
                    found = true;
                }
            }
        }
    }
    if (weight != 0.0f) result /= weight;
    return result;
}

// Measures what crossing a special column costs. For each wire that crosses the gap, the delay of
// a real path of fanin, wire and first fanout is computed, and the typical delay of the wire's
// element kind is subtracted. The samples are combined by average, minimum or maximum. All of it
// goes through get_delay, so the model's tables have to be complete before.
FDI_DELAY FDI_TIMING_MODEL_BODY::get_special_columns_delta(SPECIAL_COLUMN_WIRES wires,
                                                           SPECIAL_COLUMN_WIRES_DELAY_OPTIONS option) const {
    FDI_CHECK(wires != SPECIAL_COLUMN_WIRES_NONE, "special_wire != NONE");
    if (m_device_user_family == 48) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING get_special_columns_delta does not apply to jadeon yet - returning 0");
        return s_zero_delay;
    }
    const DYGR_FLOORPLAN_INFO* floorplan = m_die_info != nullptr ? m_die_info->get_floorplan_info() : nullptr;
    FDI_CHECK(floorplan != nullptr, "floorplan_info");
    std::vector<int> columns;
    DEV_ELEMENT_ENUM kind = DEV_ELEMENT_INVALID;
    // The wire option fixes two things at once: whether the crossing is tested against the list of
    // positions or the single position, and which element kind is searched. An option without a
    // case here fails.
    switch (static_cast<int>(wires)) {
        case 1:
        case 2:
            columns = floorplan->get_special_column_positions();
            kind = static_cast<DEV_ELEMENT_ENUM>(wires == 1 ? 274 : 1637);
            break;
        case 3:
        case 4:
            columns.push_back(floorplan->get_special_column_position());
            kind = static_cast<DEV_ELEMENT_ENUM>(wires == 3 ? 274 : 1637);
            break;
        default:
            FDI_FAIL("Unsupported special wire scenario");
    }
    std::vector<FDI_DELAY> samples;
    for (const DEV_GLOBAL_ID g : m_route_info->gids(kind)) {
        if (!m_fdi_family_info->is_gap_crossing_wire(g, columns)) continue;
        const int c = get_wire_class_for_gid(g);
        if (c == FDI_INVALID_WIRE_CLASS_ID || !is_plain(m_wire_class_info[c], m_linear_delay_for_wire_class[c]))
            continue;
        const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(g);
        if (re == nullptr || re->get_fanout_size() == 0) continue;
        const DEV_GLOBAL_ID fanout = re->get_fanout_incl_purely_redundant_edges(0);
        const DYGR_ROUTE_ELEMENT* fre = m_route_info->get_route_element(fanout);
        // The fanout must have a fanout of its own and the wire must have a fanin, so that the
        // sample is taken from a wire in the middle of a connection. Others are left out silently.
        if (fre == nullptr || fre->get_fanout_size() == 0) continue;
        const auto fanin = m_route_info->begin_fanin_gids(g);
        if (fanin == m_route_info->end_fanin_gids(g)) continue;
        FDI_PATH path;
        path << static_cast<std::uint32_t>(*fanin) << static_cast<std::uint32_t>(g)
             << static_cast<std::uint32_t>(fanout);
        const FDI_DELAY sample = get_delay(path);
        if (!sample.is_missing()) samples.push_back(sample);
    }
    FDI_DELAY avg = s_zero_delay;
    if (!samples.empty()) {
        for (const FDI_DELAY& s : samples) avg += s;
        avg /= static_cast<float>(samples.size());
    }
    // A path with a single element kind has no switch, so its delay is the average linear delay of
    // that kind's classes, weighted by their nodes. It has to exist, since each sample is compared
    // with it.
    FDI_PATH typical_path;
    typical_path << kind;
    const FDI_DELAY typical = get_delay(typical_path);
    FDI_CHECK(!typical.is_missing(), "Average delay is not legal");
    FDI_DELAY result = start_value(option);
    int count = 0;
    for (const FDI_DELAY& s : samples) {
        bool above = true;
        // A sample is dropped as an outlier only if all its values exceed the average. With
        // averages of 10 and 10, a sample of 12 and 11 is dropped, while 12 and 9 stays. The
        // comparison is strict, so a single sample, which equals the average, is kept.
        for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) above = above && s[i] > avg[i];
        if (above) continue;
        const FDI_DELAY delta = s - typical;
        if (option == SPECIAL_COLUMN_WIRES_DELAY_AVERAGE) {
            result += delta;
            ++count;
        } else {
            take_extreme(option, result, delta);
        }
    }
    // The count covers the samples that were kept, not those behind the average above. With no
    // samples the average option returns zero.
    if (option == SPECIAL_COLUMN_WIRES_DELAY_AVERAGE && count != 0) result /= static_cast<float>(count);
    return result;
}
