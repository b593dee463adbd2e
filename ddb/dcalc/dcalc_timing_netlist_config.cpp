// Instance configuration of a timing netlist: attribute settings, modes,
// the lazy resolution of an instance's edge data, moded capacitances and
// current-source receiver data per corner, edge transitions, the
// configuration report, and the walk over a pin's enabled edges.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_instance_config.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/gen/gen_number.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

// Decides which edges, capacitances and receiver tables an instance has, given its attribute
// settings. Settings are stored first through set_bcm_attribute or set_mode; the first query for
// an unresolved instance then calls configure_instance, which may ask a client callback and has
// resolve_edge_data merge the data of the matching modes for each corner. Edge queries and the
// edge iterator read those resolved tables through config_of. Storing a setting does not recompute
// tables that are already resolved; reset drops them and keeps the settings. The configuration
// report shares one file per process under a mutex.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Has an effect just when strict timing checks are off; verify_configuration then also wants a
// second setting named after the device type.
const bool s_enable_block_based_mode_verification = cfg_is_on("dcalc_enable_block_based_mode_verification", false);

// The configuration report of every netlist of the process goes to one file,
// opened on the first report and kept open.
std::mutex s_mode_dump_mutex;
// The handle and the name belong together and are read and written under s_mode_dump_mutex. A null
// handle makes the next report open a new file.
std::FILE* s_mode_dump_file = nullptr;
std::string s_mode_dump_file_name;

// The (element, slot) pairs of a mode in a moded-data map; none when the map
// was not set up for the mode.
template <typename T>
std::pair<const typename DCALC_MODED_DATA_INDEX_MAP<T>::ELEM_INDEX_PAIR*,
          const typename DCALC_MODED_DATA_INDEX_MAP<T>::ELEM_INDEX_PAIR*>
mode_pairs(const DCALC_MODED_DATA_INDEX_MAP<T>& map, int mode) {
    // Pairs of one mode lie next to each other, and offset m marks where mode m starts. With
    // offsets {0, 2, 5}, mode 1 owns pairs 2 to 4, while mode 2 has no end offset and is refused.
    // The two null pointers compare equal, so a caller's loop simply does not run.
    if (mode < 0 || static_cast<std::size_t>(mode) + 1 >= map.m_mode_offset.size()) return {nullptr, nullptr};
    const auto* base = map.m_mode_to_index_mapping.data();
    return {base + map.m_mode_offset[static_cast<std::size_t>(mode)],
            base + map.m_mode_offset[static_cast<std::size_t>(mode) + 1]};
}

bool has_bit(const KTL_BOOL_VECTOR& bits, int index) {
    // An index outside the vector reads as false. That covers an edge id of -1, whose bit numbers
    // are -2 and -1, and a configuration whose bit vector is still empty.
    return index >= 0 && static_cast<std::uint32_t>(index) < bits.size() &&
           bits.test(static_cast<std::uint32_t>(index));
}

// Moded capacitances of one pin in two modes: the smaller minimum and the
// larger maximum of each transition; an invalid value never wins.
void merge_moded_cap(DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& into,
                     const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& other) {
    using DATA = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>;
    // Slots 0 and 1 hold the minimum values and slots 2 and 3 the maximum ones. Merging minima of
    // 0.002 and 0.003 pF keeps 0.002, and maxima of 0.004 and 0.005 pF keep 0.005, so the result
    // spans both modes.
    for (int k = 0; k < 4; ++k) {
        const float mine = into[k], theirs = other[k];
        if (!DATA::is_valid(theirs)) continue;
        if (!DATA::is_valid(mine)) {
            into[k] = theirs;
        } else {
            into[k] = k < 2 ? std::min(mine, theirs) : std::max(mine, theirs);
        }
    }
}

// Combines both waveforms entry by entry through union_data. `into` is changed in place, so it
// must be an object that belongs to the configuration and not a table of the corner's model.
void add_entries(DCALC_TIMING_EDGE_DATA& into, const DCALC_TIMING_EDGE_DATA& from) {
    for (int w = 0; w < 2; ++w) {
        for (const DCALC_TIMING_DELAY_DATA::ENTRY& entry : from.m_waveforms[w].m_delays) {
            into.m_waveforms[w].union_data(entry.first, entry.second);
        }
    }
}

}  // namespace

// ================================================================ settings
bool DCALC_INSTANCE_CONFIG::set_value(const DCALC_TIMING_ARCS* arcs, KSYM attribute, KSYM setting) {
    // Returns false, with nothing stored, if the module does not know the attribute. The caller
    // relies on this when it offers one setting to many sub-instances.
    const auto it = arcs->get_basic_hash().find(attribute);
    if (it == arcs->get_basic_hash().end() || it->second < 0) return false;
    // The vector gets its full size on the first setting and stays empty until then. Attributes
    // that were not set keep a default symbol.
    if (m_symbol_settings.empty()) m_symbol_settings.resize(arcs->get_basic_attributes().size());
    const int index = it->second;
    if (static_cast<std::size_t>(index) >= m_symbol_settings.size()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("attribute id: %d outside of valid range (0 -> %d)", index,
                                       static_cast<int>(m_symbol_settings.size())));
    }
    m_symbol_settings[static_cast<std::size_t>(index)] = setting;
    return true;
}

bool DCALC_INSTANCE_CONFIG::set_value(const DCALC_TIMING_ARCS* arcs, KSYM attribute, std::uint64_t value) {
    const auto it = arcs->get_bitvec_hash().find(attribute);
    if (it == arcs->get_bitvec_hash().end() || it->second < 0) return false;
    // The flag beside the value tells a vector that was set to 0 from one that was not set at all;
    // both would otherwise read as 0.
    if (m_bitvec_settings.empty()) m_bitvec_settings.resize(arcs->get_bitvec_attributes().size(), {0, false});
    const int index = it->second;
    if (static_cast<std::size_t>(index) >= m_bitvec_settings.size()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("attribute id: %d outside of valid range (0 -> %d)", index,
                                       static_cast<int>(m_bitvec_settings.size())));
    }
    m_bitvec_settings[static_cast<std::size_t>(index)] = {value, true};
    return true;
}

// ================================================================ resolution
void DCALC_INSTANCE_CONFIG::union_edge_data(const DCALC_TIMING_EDGE_DATA*& current,
                                            const DCALC_TIMING_EDGE_DATA* incoming, bool& owned) {
    // Merges lazily. With data A, B and C from three modes, `current` first points at A itself,
    // then at a new object holding A and B, and C is finally added to that object. Where the modes
    // agree no object is made at all.
    if (incoming == nullptr) return;
    if (current == nullptr) {
        current = incoming;
        return;
    }
    // Equal contents need no merged object, so `current` can go on pointing at the model's own
    // table.
    if (*current == *incoming) return;
    if (owned) {
        // A merged object of this configuration: ours to change.
        add_entries(const_cast<DCALC_TIMING_EDGE_DATA&>(*current), *incoming);
        return;
    }
    // `current` still points at a table of the model, which other instances may point at too, so
    // the union goes into a fresh object and the table stays as it is.
    auto merged = std::make_shared<DCALC_TIMING_EDGE_DATA>();
    add_entries(*merged, *current);
    add_entries(*merged, *incoming);
    current = merged.get();
    // `current` is a raw pointer, and this list is what keeps the merged object alive. Moving the
    // shared pointer does not move the object, so the address taken above stays good.
    m_merged_edge_data.push_back(std::move(merged));
    owned = true;
}

void DCALC_INSTANCE_CONFIG::resolve_edge_data(const DCALC_TIMING_ARCS& arcs,
                                              const KTL_SMALL_VECTOR<const DCALC_PER_CORNER_TIMING_ARCS*>& per_corner) {
    std::vector<int> modes;
    // Without settings nothing narrows the choice, so the instance takes the union over the
    // module's modes. With settings the matching modes are used, and if there are none the edges
    // stay without transitions and data.
    if (!has_settings()) {
        for (int m = 0; m < arcs.get_mode_count(); ++m) modes.push_back(m);
    } else {
        arcs.get_condition_sets_for_config(m_symbol_settings, m_bitvec_settings, modes);
    }

    // The edges of the module that can have data: those of its edge-data map.
    const DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_EDGE_ID>& edge_map = arcs.get_edge_data_map();
    const std::size_t edges = edge_map.m_elem_to_mode_list.size();
    // Two bits per edge: 2e for a rising and 2e+1 for a falling output. Edge 3 uses bits 6 and 7.
    // get_edge_transitions and the edge iterator rely on this layout.
    m_edge_transitions.resize(static_cast<std::uint32_t>(2 * edges), false);
    const KTL_BOOL_VECTOR& rise = arcs.get_edge_data_transition(DCALC_RISE);
    const KTL_BOOL_VECTOR& fall = arcs.get_edge_data_transition(DCALC_FALL);
    for (const int mode : modes) {
        for (auto [p, end] = mode_pairs(edge_map, mode); p != end; ++p) {
            const auto e = static_cast<std::uint32_t>(p->elem_id);
            // Two numberings meet here: the module's transition vectors are indexed by data slot,
            // while the result is indexed by edge. An edge gets a bit if one of the selected modes
            // sets it.
            if (has_bit(rise, p->index)) m_edge_transitions.set(2 * e);
            if (has_bit(fall, p->index)) m_edge_transitions.set(2 * e + 1);
        }
    }

    // Corners are in the order of the netlist's corners, so the same `icorner` can be used on both
    // sides.
    m_corners.resize(per_corner.size());
    for (std::size_t c = 0; c < per_corner.size(); ++c) {
        CORNER_INFO& corner = m_corners[c];
        corner.m_edge_data.assign(edges, nullptr);
        const DCALC_PER_CORNER_TIMING_ARCS* corner_arcs = per_corner[c];
        // A corner whose model has no data for the module leaves every edge without data.
        if (corner_arcs == nullptr) continue;
        // Records for each edge whether its pointer refers to a merged object. The record is made
        // anew per corner because merged objects are per corner too.
        std::vector<bool> edge_owned(edges, false);
        KTL_HASH_LITE<DCALC_TIMING_PIN_ID, bool, DCALC_TIMING_ID> pin_owned;
        for (const int mode : modes) {
            for (auto [p, end] = mode_pairs(edge_map, mode); p != end; ++p) {
                const DCALC_TIMING_EDGE_DATA* data = corner_arcs->get_edge_data(p->index);
                // A corner that has a model must have data for each slot that the module's map
                // names; a gap is treated as an inconsistent model and not as an edge without
                // data.
                if (data == nullptr) DCALC_FAIL("edge_data");
                const auto e = static_cast<std::size_t>(p->elem_id);
                // An element of std::vector<bool> cannot bind to a `bool&`, so the flag is copied
                // out, passed to union_edge_data and written back.
                bool owned = edge_owned[e];
                union_edge_data(corner.m_edge_data[e], data, owned);
                edge_owned[e] = owned;
            }
            // Pin capacitances and receiver tables are not collected in this mode, which leaves
            // both pin maps empty. The edge data above is collected in either case.
            if (use_build_time_pi_models_only()) continue;
            for (auto [p, end] = mode_pairs(corner_arcs->m_moded_cap_map, mode); p != end; ++p) {
                if (p->index < 0 || static_cast<std::size_t>(p->index) >= corner_arcs->m_moded_cap_data.size()) {
                    continue;
                }
                const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap =
                    corner_arcs->m_moded_cap_data[static_cast<std::size_t>(p->index)];
                // The first mode that names the pin provides the starting values, and later modes
                // widen the range between minimum and maximum.
                auto [it, inserted] = corner.m_pin_to_moded_cap.insert_impl(p->elem_id, cap);
                if (!inserted) merge_moded_cap(it->second, cap);
            }
            for (auto [p, end] = mode_pairs(corner_arcs->m_pin_ccs_map, mode); p != end; ++p) {
                const DCALC_TIMING_EDGE_DATA* data = corner_arcs->get_pin_ccs_data(p->index);
                // The pointer of the first mode is filed without copying and may be null.
                // union_edge_data replaces a null pointer when a later mode has a table.
                auto [it, inserted] = corner.m_pin_to_pin_ccs.insert_impl(p->elem_id, data);
                if (inserted) continue;
                bool& owned = pin_owned[p->elem_id];
                union_edge_data(it->second, data, owned);
            }
        }
    }
    // Set last, so an instance does not count as resolved while its tables are being filled.
    m_resolved = true;
}

// Prepares for another resolution with the stored settings, which are left in place. The corner
// tables hold raw pointers into the merged objects, so both are dropped together.
void DCALC_INSTANCE_CONFIG::reset() {
    m_edge_transitions = KTL_BOOL_VECTOR();
    m_merged_edge_data.clear();
    m_corners.clear();
    m_resolved = false;
}

// ================================================================ the netlist's configuration
namespace {

// The text of a setting in debug lines: a symbol's name, a bit vector in
// lower-case hexadecimal.
std::string setting_text(KSYM value) { return value.is_null() ? "" : value.cname(); }
std::string setting_text(std::uint64_t value) {
    // A 64-bit value has at most 16 hexadecimal digits, so the buffer has room to spare. The value
    // 255 gives "ff".
    char text[32];
    std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(value));
    return text;
}

}  // namespace

// Shared by the symbol and the bit-vector form; the type of `value` selects the matching set_value
// and setting_text overloads. Returns true if at least one configuration took the setting.
template <typename VALUE>
bool DCALC_TIMING_NETLIST_IMPL::set_bcm_attribute_generic(KSYM attribute, VALUE value,
                                                          const DCALC_INSTANCE_ID& instance) {
    if (!instance.is_valid()) {
        if (are_debug_functions_enabled()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Could not find attribute instance, instance id is invalid");
        }
        return false;
    }
    const DCALC_TIMING_BLOCK_INFO* module = get_module(instance);
    bool stored = false;
    if (module->get_attribute_to_sub_module_set().empty()) {
        stored = config_of(instance).set_value(&module->get_timing_arcs(), attribute, value);
    } else {
        // A library of sub-blocks: the setting goes to every instance below
        // this one, not to the instance itself.
        std::vector<DCALC_INSTANCE_ID> pending{instance};
        while (!pending.empty()) {
            const DCALC_INSTANCE_ID parent = pending.back();
            pending.pop_back();
            for (const auto& entry : get_module(parent)->get_sub_instances()) {
                const DCALC_INSTANCE_ID child = get_child_id(parent, DCALC_TIMING_SUBINSTANCE_ID(entry.first));
                // The sub-instance list comes from the module, so a child that is missing from the
                // netlist means that the two disagree, and the walk stops with a failure.
                if (!child.is_valid() || !m_timing_modules->instance_exists(child)) {
                    DCALC_FAIL("instance_exists(id)");
                }
                const DCALC_TIMING_BLOCK_INFO* child_module = get_module(child);
                const bool set = config_of(child).set_value(&child_module->get_timing_arcs(), attribute, value);
                // A child that does not know the attribute is no error, as sub-blocks differ in
                // what they accept.
                if (set) {
                    stored = true;
                    if (are_debug_functions_enabled()) {
                        msg_vdebug_impl(MSG_D_LEVEL_2, "Sub-BCM LIB Support: Setting attribute \"%s/%s=%s\" on %s (%s)",
                                        get_instance_str(parent), attribute.is_null() ? "" : attribute.cname(),
                                        setting_text(value).c_str(), get_instance_str(child),
                                        child_module->get_module_name().c_str());
                    }
                }
                // The child is queued whether or not it took the setting, so deeper instances are
                // still reached through one that has no such attribute.
                pending.push_back(child);
            }
        }
    }
    if (!stored && are_debug_functions_enabled()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Could not set attribute setting: %s/%s=%s", get_instance_str(instance),
                        attribute.is_null() ? "" : attribute.cname(), setting_text(value).c_str());
    }
    return stored;
}

bool DCALC_TIMING_NETLIST_IMPL::set_bcm_attribute(KSYM attribute, KSYM setting, const DCALC_INSTANCE_ID& instance) {
    return set_bcm_attribute_generic(attribute, setting, instance);
}

bool DCALC_TIMING_NETLIST_IMPL::set_bcm_attribute(KSYM attribute, std::uint64_t value,
                                                  const DCALC_INSTANCE_ID& instance) {
    return set_bcm_attribute_generic(attribute, value, instance);
}

void DCALC_TIMING_NETLIST_IMPL::set_lazy_configuration_callback(const std::shared_ptr<LAZY_CONFIG_CALLBACK>& callback) {
    // The callback can be set once per netlist; a second call fails this check while one is in
    // place.
    DCALC_CHECK(!m_lazy_config_callback, "!m_lazy_config_callback");
    m_lazy_config_callback = callback;
}

bool DCALC_TIMING_NETLIST_IMPL::is_configured(const DCALC_INSTANCE_ID& instance) const {
    if (!instance.is_valid()) return false;
    // This tells whether settings were stored, not whether edge data was resolved. An instance
    // without settings can be resolved and still answer false.
    return config_of(instance).has_settings();
}

// Resolves an instance and its unresolved ancestors. The callback is asked on each call, before
// m_resolved is looked at, so callers in this document test m_resolved themselves first.
void DCALC_TIMING_NETLIST_IMPL::configure_instance(DCALC_INSTANCE_ID instance) const {
    if (m_lazy_config_callback) {
        DCALC_INSTANCE_ID asked = instance;
        // The callback configures through the netlist; what it changes are
        // the configurations, which const queries may fill.
        if (!m_lazy_config_callback->configure(const_cast<DCALC_TIMING_NETLIST_IMPL&>(*this), asked)) {
            // When the callback declines, the instance is marked resolved without building tables.
            // Later queries then see whatever tables it already had, usually none, and do not ask
            // the callback again.
            if (instance.is_valid()) config_of(instance).m_resolved = true;
            return;
        }
    }
    // Climbs from the instance towards the root and stops at the first resolved one, on the
    // footing that whatever lies above it was resolved in the same climb. An invalid id ends the
    // loop at once.
    for (DCALC_INSTANCE_ID id = instance; id.is_valid(); id = get_parent_id(id)) {
        DCALC_INSTANCE_CONFIG& config = config_of(id);
        if (config.m_resolved) break;
        if (are_debug_functions_enabled()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Lazily resolving edge data for instance %s", get_instance_str(id));
        }
        const DCALC_TIMING_BLOCK_INFO* module = get_module(id);
        KTL_SMALL_VECTOR<const DCALC_PER_CORNER_TIMING_ARCS*> per_corner;
        for (const CORNER_INFO& corner : m_corners) {
            const auto& tables = corner.m_per_corner_modules->m_per_corner_timing_arcs;
            const auto it = tables.find(module->get_id().get_int_data());
            // Modules that a corner does not know still get a null place in the list, so positions
            // keep matching corner numbers. resolve_edge_data turns null into edges without data.
            per_corner.push_back(it == tables.end() ? nullptr : &it->second);
        }
        config.resolve_edge_data(module->get_timing_arcs(), per_corner);
    }
}

const DCALC_TIMING_EDGE_DATA* DCALC_TIMING_NETLIST_IMPL::get_edge_data(const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge,
                                                                       int icorner) const {
    // An edge that belongs to no instance has no configuration to consult and gets the shared
    // default data. This is different from the null results below, which mean that this corner or
    // edge has no data.
    if (!edge.m_instance.is_valid()) return &s_default_edge_data;
    const DCALC_INSTANCE_CONFIG& config = config_of(edge.m_instance);
    // `config` is a reference, so the tables that configure_instance fills are visible in the
    // lines below without a second lookup.
    if (!config.m_resolved) configure_instance(edge.m_instance);
    if (icorner < 0 || static_cast<std::size_t>(icorner) >= config.m_corners.size()) return nullptr;
    const std::vector<const DCALC_TIMING_EDGE_DATA*>& data =
        config.m_corners[static_cast<std::size_t>(icorner)].m_edge_data;
    if (edge.m_edge_id < 0 || static_cast<std::size_t>(edge.m_edge_id) >= data.size()) return nullptr;
    return data[static_cast<std::size_t>(edge.m_edge_id)];
}

// Translates the two output-transition bits of an edge into pairs of input and output transitions.
// In the pair names the first letter is the input and the second the output, so FR is a falling
// input with a rising output.
TAPI_TIMING_EDGE_TRANSITIONS DCALC_TIMING_NETLIST_IMPL::get_edge_transitions(
    const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge) const {
    using T = TAPI_TIMING_EDGE_TRANSITIONS;
    if (!edge.m_instance.is_valid()) return T(T::RR | T::FF);
    const DCALC_TIMING_EDGE_MANAGER& edges = get_module(edge.m_instance)->get_edge_manager();
    if (!edges.has_edge_info(edge.m_edge_id)) DCALC_FAIL("has_edge_info(id)");
    const DCALC_TIMING_EDGE_INFO& info = edges.get_edge_info(edge.m_edge_id);
    const DCALC_INSTANCE_CONFIG& config = config_of(edge.m_instance);
    if (!config.m_resolved) configure_instance(edge.m_instance);
    const bool rise = has_bit(config.m_edge_transitions, 2 * edge.m_edge_id);
    const bool fall = has_bit(config.m_edge_transitions, 2 * edge.m_edge_id + 1);

    // Just positive and negative unateness can be translated below, so an edge with another value
    // ends here instead of being taken for positive.
    if (info.m_unateness != CDB_POS_UNATE && info.m_unateness != CDB_NEG_UNATE) {
        DCALC_FAIL("edge_unateness == CDB_NEG_UNATE");
    }
    const bool negative = info.m_unateness == CDB_NEG_UNATE;
    T out;
    switch (info.m_timing_type) {
        case DCALC_TIMING_TYPE_TCO:
        case DCALC_TIMING_TYPE_SETUP_HOLD:
        case DCALC_TIMING_TYPE_RECOVERY_REMOVAL:
        case DCALC_TIMING_TYPE_CLEAR:
        case DCALC_TIMING_TYPE_PRESET:
        case DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH:
        case DCALC_TIMING_TYPE_LOW_PULSE_WIDTH:
            // The unateness names the triggering edge.
            out.set(negative ? T::FR : T::RR, rise);
            out.set(negative ? T::FF : T::RF, fall);
            break;
        default:
            // For an ordinary path the unateness relates output to input. A negative edge with
            // just the fall bit gives RF here, whereas the types above would give FF.
            out.set(negative ? T::FR : T::RR, rise);
            out.set(negative ? T::RF : T::FF, fall);
            break;
    }
    return out;
}

// ================================================================ modes
bool DCALC_TIMING_NETLIST_IMPL::set_mode(const std::string& mode, const DCALC_INSTANCE_ID& instance) {
    // Applies a named mode by storing its conditions as attribute settings. A condition that fails
    // turns the result to false but does not stop the others, so a false return can leave part of
    // the mode set.
    std::vector<std::pair<KSYM, std::string>> conditions;
    get_module(instance)->get_timing_arcs().get_conditions_in_mode(mode, conditions);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Mode: %s consists of the following attributes/settings", mode.c_str());
    bool result = true;
    for (const auto& [attribute, setting] : conditions) {
        const char* name = attribute.is_null() ? "" : attribute.cname();
        msg_vdebug_impl(MSG_D_LEVEL_2, "Attribute: %s Setting: %s", name, setting.c_str());
        if (std::string(name) == "lut_mask") {
            std::string bits = setting;
            for (char& ch : bits) {
                // Positions marked X are free in the mode, and a stored mask needs a definite bit
                // there. "1X01" becomes "1001", which is stored as 9.
                if (ch == 'X') ch = '0';
            }
            // A mask that is not a binary number of at most 64 digits sets nothing.
            GEN_NUMBER_RULES binary = gen_number_rules_strtol(2);
            binary.m_unsigned_negation = true;
            const GEN_NUMBER<unsigned long long> number = gen_parse_number<unsigned long long>(bits, binary);
            const unsigned long long value = number.m_value;
            // The number must use up the whole text: "10a1" stops after two digits and is refused,
            // as are an empty text and a value too large for 64 bits.
            if (bits.empty() || number.m_used != bits.size() || number.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE) {
                result = false;
                continue;
            }
            if (!set_bcm_attribute(attribute, static_cast<std::uint64_t>(value), instance)) result = false;
        } else if (!set_bcm_attribute(attribute, KSYM::use(bcm_namespace(), setting), instance)) {
            result = false;
        }
    }
    return result;
}

void DCALC_TIMING_NETLIST_IMPL::get_mode_list(const std::string& instance_name, std::vector<std::string>& out) const {
    const DCALC_INSTANCE_ID instance = get_dcalc_instance_id(instance_name.c_str());
    // An unknown name is reported as an exception and not as an empty list, which could be
    // mistaken for a module without modes.
    if (!instance.is_valid() || !m_timing_modules->instance_exists(instance)) {
        throw std::invalid_argument(
            ZOLTRA::fmt_sprintf("Could not find attribute instance: %s", instance_name.c_str()));
    }
    get_module(instance)->get_timing_arcs().get_mode_list(out);
}

bool DCALC_TIMING_NETLIST_IMPL::get_mode_name_for_instance(DCALC_INSTANCE_ID instance, std::string& out) const {
    const DCALC_INSTANCE_CONFIG& config = config_of(instance);
    // Works from the stored settings and not from resolved tables, so the instance need not be
    // resolved. Returns false if no mode fits, leaving it to the caller to decide how serious that
    // is.
    return get_module(instance)->get_timing_arcs().get_mode_name_from_config(config.m_symbol_settings,
                                                                             config.m_bitvec_settings, out);
}

// ================================================================ the configuration report
void DCALC_TIMING_NETLIST_IMPL::verify_configuration() const {
    // Strict checks produce the report unconditionally. Otherwise both the general setting and the
    // one for this device type have to be on, so the report is off by default.
    if (!enable_strict_timing_checks()) {
        if (!s_enable_block_based_mode_verification) return;
        const std::string key = "dcalc_enable_mode_verification_for_" + m_timing_modules->get_sw_atom_type();
        if (!cfg_is_on(key.c_str(), false)) return;
    }

    // Held for the whole report, so the text of two netlists reporting at once does not mix in the
    // shared file.
    std::unique_lock<std::mutex> lock(s_mode_dump_mutex);
    if (s_mode_dump_file == nullptr) {
        // The first free name; a file that cannot be made there is not
        // looked for elsewhere.
        for (int n = 0; n < 10000; ++n) {
            // Numbers run from 0000 to 9999. If 0000 and 0001 exist, 0002 is created. Should no
            // number be free, or the file not open, the handle stays null and the check after the
            // loop fails.
            const std::string name = ZOLTRA::fmt_sprintf("dcalc_mode_verification_dump_%04d.txt", n);
            if (file_exists(name)) continue;
            s_mode_dump_file = std::fopen(name.c_str(), "wb");
            s_mode_dump_file_name = name;
            break;
        }
        DCALC_CHECK(s_mode_dump_file != nullptr, "s_mode_dump_file != NULL");
    }
    std::FILE* out = s_mode_dump_file;
    std::fputs("++++++++++++++++++++++++CONFIGURATION VERIFICATION BEGIN++++++++++++++++++++++++\n", out);
    const int count = m_timing_modules->get_num_instances();
    std::fprintf(out, "There are %d instances to verify\n\n", count);
    for (int i = 0; i < count; ++i) {
        const DCALC_INSTANCE_ID id(i);
        // Instances without settings are passed over, since no particular mode is expected of
        // them.
        if (!m_timing_modules->instance_exists(id) || !is_configured(id)) continue;
        std::fprintf(out, "INSTANCE: %s (ID: %d)\n", get_instance_str(id), i);
        std::vector<std::pair<KSYM, KSYM>> values;
        get_basic_attribute_values(id, values);
        for (const auto& [attribute, value] : values) {
            std::fprintf(out, "\tSETTINGS FROM U2B2: ATTRIBUTE: %s, SETTING: %s\n", attribute.cname(), value.cname());
        }
        if (values.empty()) std::fputs("\tINSTANCE CONFIG IS EMPTY\n", out);
        std::string modes;
        if (!get_mode_name_for_instance(id, modes)) {
            std::fputs("\tCOULD NOT FIND A MATCHING ICD MODE!\n", out);
            // With the bypass the mismatch is recorded in the file and in a message, and the
            // remaining instances are still examined.
            if (bypass_ie_on_timing_checks()) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "TIMING CHECK FAILED: COULD NOT FIND A MATCHING MODE! See dump file %s",
                                s_mode_dump_file_name.c_str());
                continue;
            }
            // Closing writes the report out before the failure below can end the process. With the
            // handle null, a later report opens a file of its own, under the next free number as
            // this name now exists.
            std::fclose(s_mode_dump_file);
            s_mode_dump_file = nullptr;
            // The name is copied while the lock is still held, because another thread may open a
            // new file and change it as soon as the lock is released.
            const std::string name = s_mode_dump_file_name;
            lock.unlock();
            DCALC_FAIL(ZOLTRA::fmt_sprintf("COULD NOT FIND A MATCHING MODE! See dump file %s", name.c_str()));
        }
        std::vector<std::string> names;
        // Several modes can fit the same settings; they arrive as one comma-separated text and are
        // listed one by one with their conditions.
        tokenize(modes, names, ',');
        const DCALC_TIMING_ARCS& arcs = get_module(id)->get_timing_arcs();
        for (const std::string& mode : names) {
            std::fprintf(out, "\tICD MODE: %s\n", mode.c_str());
            std::vector<std::pair<KSYM, std::string>> conditions;
            arcs.get_conditions_in_mode(mode, conditions);
            for (const auto& [attribute, setting] : conditions) {
                std::fprintf(out, "\t\tICD CONDITIONS FOR MODE: ATTRIBUTE: %s, SETTING: %s\n",
                             attribute.is_null() ? "" : attribute.cname(), setting.c_str());
            }
        }
        std::fputs("\n", out);
    }
    std::fputs("+++++++++++++++++++++++++CONFIGURATION VERIFICATION END+++++++++++++++++++++++++\n\n", out);
    // The file stays open for later reports, so without a flush the end of this one could remain
    // in the buffer.
    std::fflush(out);
}

// ================================================================ enabled edges
DCALC_MODED_EDGE_ITERATOR::DCALC_MODED_EDGE_ITERATOR(const DCALC_TIMING_PIN_HANDLE& pin,
                                                     const DCALC_TIMING_NETLIST_IMPL* netlist, bool fanin)
    : m_edges(pin, netlist->m_timing_modules->get_full_graph(), netlist->m_timing_modules, fanin), m_netlist(netlist) {
    // The first edge may be disabled already, so the constructor skips as well. A new iterator
    // thus stands on an enabled edge or at the end.
    skip_disabled();
}

// Steps one edge first and then skips; skipping alone would stay on the current edge, as that one
// is enabled.
DCALC_MODED_EDGE_ITERATOR& DCALC_MODED_EDGE_ITERATOR::operator++() {
    ++m_edges;
    skip_disabled();
    return *this;
}

// Stops at the next edge with a rise or fall bit in its instance's configuration, or at the end.
// The bits do not depend on a corner, so an edge that is visited can still have null data in a
// particular one, and users of the iterator have to test for that.
void DCALC_MODED_EDGE_ITERATOR::skip_disabled() {
    for (; !m_edges.at_end(); ++m_edges) {
        const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge = m_edges.get_relative_handle();
        // Edges without an instance or without an edge id have no configuration that could disable
        // them, so they are visited unconditionally.
        if (!edge.m_instance.is_valid() || edge.m_edge_id == -1) return;
        const DCALC_INSTANCE_CONFIG& config = m_netlist->config_of(edge.m_instance);
        // Resolution happens during the walk, so merely creating or advancing an iterator can run
        // the lazy callback. Without it, the empty bit vector of an unresolved instance would make
        // its edges look disabled.
        if (!config.m_resolved) m_netlist->configure_instance(edge.m_instance);
        if (has_bit(config.m_edge_transitions, 2 * edge.m_edge_id) ||
            has_bit(config.m_edge_transitions, 2 * edge.m_edge_id + 1)) {
            return;
        }
    }
}
