// Construction, corners, switches and destruction of the timing netlist,
// with the constants and settings the netlist fixes when it is made.
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"

#include <cstdio>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_memo.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "ddb/dcalc/dcalc_check.h"

// Builds a timing netlist in two stages and tears it down again. The main constructor takes a
// block model, sizes one configuration per instance, and derives the family-dependent flags from
// the model's family, its traits and the settings. The per-corner constructor delegates to it and
// then appends its first corner; further corners go through append_corner, so corner records and
// dynamic-scaling collections grow in step. The flags are computed once, so later changes to the
// settings do not reach a netlist that already exists.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Read once: a wyvernel netlist then works on total capacitances.
const bool s_wyvernel_compare_paths_use_ceff = cfg_is_on("dcalc_wyvernel_compare_paths_use_ceff", false);

// Read whenever the settings change; a netlist copies them when it is made.
CFG_INI_BOOL s_wv_split_arcs_at_logical_ports("dcalc_wv_split_arcs_at_logical_ports", true);
CFG_INI_BOOL s_jd_split_arcs_at_logical_ports("dcalc_jd_split_arcs_at_logical_ports", false);
CFG_INI_BOOL s_model_transition_time_effect_on_net_delay("dcalc_model_transition_time_effect_on_net_delay", true);
CFG_INI_BOOL s_model_uncertainty_on_constraint_arcs("dcalc_model_uncertainty_on_constraint_arcs", true);
CFG_INI_BOOL s_ignore_external_cap_when_internal_cap_is_found("dcalc_ignore_external_cap_when_internal_cap_is_found",
                                                              true);

// Compared with the model's family cast to int, so these must stay equal to the enumerators
// get_family() returns.
constexpr int FAMILY_WYVERNEL = 15;
constexpr int FAMILY_WYVERNEL_2 = 50;
constexpr int FAMILY_JADEON = 48;

// The argument order is the slot order, so callers pass both minimums before both maximums.
// UFI_TRANSITION_TIMES, for example, holds 0.01 in slots 0 and 1 and 0.04 in slots 2 and 3.
DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> transition_times(float min_rise, float min_fall, float max_rise,
                                                             float max_fall) {
    DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> data;
    data[0] = min_rise;
    data[1] = min_fall;
    data[2] = max_rise;
    data[3] = max_fall;
    return data;
}

}  // namespace

// These tables are filled by a function that is not constexpr, so static initializers in other
// units must not count on them being set yet.
const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> DEFAULT_TRANSITION_TIMES = transition_times(0.01f, 0.01f, 0.1f, 0.1f);
const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> DEFAULT_CLOCK_TRANSITION_TIMES =
    transition_times(0.01f, 0.01f, 0.1f, 0.1f);
const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> UFI_TRANSITION_TIMES = transition_times(0.01f, 0.01f, 0.04f, 0.04f);
const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> SPINE_TOP_TRANSITION_TIMES =
    transition_times(0.08f, 0.08f, 0.08f, 0.08f);
const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> P2C_TRANSITION_TIMES = transition_times(0.06f, 0.06f, 0.06f, 0.06f);
const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> ESRAMUIB_TRANSITION_TIMES =
    transition_times(0.03f, 0.03f, 0.06f, 0.06f);
const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> BR_IO_TRANSITION_TIMES = transition_times(0.02f, 0.02f, 0.04f, 0.04f);
const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> CEFF_DEFAULT_TRANSITION_TIMES =
    transition_times(0.001f, 0.001f, 1.0f, 1.0f);

const DCALC_TIMING_EDGE_DATA s_default_edge_data;

// ---------------------------------------------------------------- construction
DCALC_TIMING_NETLIST_IMPL::DCALC_TIMING_NETLIST_IMPL(const DCALC_TIMING_MODULES_INTERFACE& modules)
    : DCALC_TIMING_NETLIST(modules.m_timing_modules, modules.m_version) {
    DCALC_CHECK(m_timing_modules != nullptr, "m_timing_modules != NULL");
    // Entries are indexed by instance id, so the vector covers the whole model before any
    // configuration is looked up.
    m_instance_configs.resize(static_cast<std::size_t>(m_timing_modules->get_num_instances()));

    const int family = static_cast<int>(m_timing_modules->get_family());
    m_is_wyvernel = family == FAMILY_WYVERNEL || family == FAMILY_WYVERNEL_2;
    if (m_is_wyvernel && s_wyvernel_compare_paths_use_ceff) {
        std::fputs(
            "[WARNING] Using c_total for calculations. PI-MODELS DISABLED! this is only for use in "
            "compare_paths test.",
            stdout);
        // Only the starting value: set_capacitance_mode can still change it afterwards.
        m_capacitance_mode = true;
    }
    // The trait can only turn splitting on, never off. Every family other than 15 and 50 reads the
    // jd setting, not just 48: family 48 with that setting false splits only if the model has the
    // trait.
    m_split_arcs_at_logical_ports =
        (m_is_wyvernel ? s_wv_split_arcs_at_logical_ports.get() : s_jd_split_arcs_at_logical_ports.get()) ||
        has_bcm_trait(DCALC_TRAIT_SPLIT_ARCS_AT_LOGICAL_PORTS);
    // For families 15, 50 and 48 the three flags below keep their member default of false,
    // whatever the settings say.
    if (!m_is_wyvernel && family != FAMILY_JADEON) {
        m_model_transition_time_effect_on_net_delay = s_model_transition_time_effect_on_net_delay.get();
        m_model_uncertainty_on_constraint_arcs = s_model_uncertainty_on_constraint_arcs.get();
        // The DCALC_TRAIT_IO_48 trait overrides the setting and keeps this flag off.
        m_ignore_external_cap_when_internal_cap_is_found =
            s_ignore_external_cap_when_internal_cap_is_found.get() && !has_bcm_trait(DCALC_TRAIT_IO_48);
    }
}

namespace {

// Runs before the base class exists, because the base needs both the model and the version as
// constructor arguments.
DCALC_TIMING_MODULES_INTERFACE interface_of(const DCALC_PER_CORNER_TIMING_MODULES* per_corner,
                                            const DCALC_TIMING_NETLIST_IMPL::CORNER_PAIR* corner) {
    if (per_corner == nullptr)
        MSG_INTERNAL_ERROR::report("per_corner_modules != NULL", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    const auto version = corner ? static_cast<DCALC_TIMING_DB_VERSION_ENUM>(corner->first.m_version) : VERSION_DEFAULT;
    return DCALC_TIMING_MODULES_INTERFACE(per_corner->get_timing_modules(), version);
}

}  // namespace

// Once the delegated constructor returns, the object counts as constructed, so an exception from
// append_corner still runs the destructor.
DCALC_TIMING_NETLIST_IMPL::DCALC_TIMING_NETLIST_IMPL(const DCALC_PER_CORNER_TIMING_MODULES* per_corner,
                                                     const CORNER_PAIR* corner)
    : DCALC_TIMING_NETLIST_IMPL(interface_of(per_corner, corner)) {
    append_corner(per_corner, corner);
}

void DCALC_TIMING_NETLIST_IMPL::append_corner(const DCALC_PER_CORNER_TIMING_MODULES* per_corner,
                                              const CORNER_PAIR* corner) {
    CORNER_INFO info;
    info.m_corner = corner;
    info.m_per_corner_modules = per_corner;
    m_corners.push_back(std::move(info));
    // Keeps m_modifiers the same length as m_corners, so one corner index serves both.
    m_modifiers.emplace_back();
}

// Members are destroyed in reverse order of declaration, and the pool is declared after
// m_timing_points. Without the explicit clear, the pool would go first and the points would then
// return records to a destroyed pool.
DCALC_TIMING_NETLIST_IMPL::~DCALC_TIMING_NETLIST_IMPL() {
    // The points give their records back to the pool, which must then have
    // every record it handed out on its free list.
    m_timing_points.clear();
    if (m_timing_point_pool && m_timing_point_pool->free_count() != m_timing_point_pool->allocated_count()) {
        MSG_INTERNAL_ERROR::report("free_list_size == m_num_allocated", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    }
    // Covers only the netlist's own collections; the modifiers reached through a corner pair
    // belong to the timing database and are left alone.
    for (DCALC_TIMING_MODIFIER_COLLECTION& collection : m_modifiers) collection.delete_modifiers();
    for (auto& [block, collections] : m_molecule_modifiers) {
        for (DCALC_TIMING_MODIFIER_COLLECTION& collection : collections) collection.delete_modifiers();
    }
}

// ---------------------------------------------------------------- switches
void DCALC_TIMING_NETLIST_IMPL::set_uid(const char* uid) { m_uid = uid ? uid : ""; }

void DCALC_TIMING_NETLIST_IMPL::set_disable_traversal_through_input_pins(bool on) {
    // On families 15 and 50 a request to turn this on is dropped without an error and the flag
    // ends up false.
    m_disable_traversal_through_input_pins = on && !m_is_wyvernel;
}
