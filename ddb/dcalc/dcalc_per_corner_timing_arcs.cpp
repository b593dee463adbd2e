// One module's arc data in one timing corner (see dcalc_per_corner_timing_arcs.h).
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/dev/udm_report.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

// Keeps the delay values of one module for a single corner and checks them against the arcs that
// the corners share. An edge and mode pair carries a slot number, the slot selects a position
// through an index vector, and that position holds the rise and fall lists. The setter fills those
// lists with pointers to shared copies, which the destructor frees by walking the lists. The hash
// and both verify methods read the same slots through an accessor that answers a missing slot with
// empty data, so absence shows up as "no tables" and not as an error. The completeness check looks
// at the tables within each arc, while the multicorner check compares the slots with the common
// model.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_per_corner_timing_modules"

namespace {

// Looks only at the component of each tag; the min and max flags play no part, so an entry for min
// alone already counts.
bool has_component(const DCALC_TIMING_DELAY_DATA& data, DCALC_DELAY_COMPONENT_ENUM comp) {
    return std::any_of(data.m_delays.begin(), data.m_delays.end(),
                       [comp](const DCALC_TIMING_DELAY_DATA::ENTRY& e) { return e.first.comp == comp; });
}

// Every distinct value a wrapper refers to.
void collect_values(const DCALC_TIMING_EDGE_DATA_WRAPPER& wrapper, std::vector<const DCALC_TIMING_DELAY_TYPE*>& out) {
    // Adds one pointer per entry, so a value shared by several entries appears several times in
    // `out`; the caller removes the repeats.
    for (const DCALC_TIMING_EDGE_DATA& data : wrapper.m_data_vec) {
        for (const DCALC_TIMING_DELAY_DATA& list : data.m_waveforms) {
            for (const DCALC_TIMING_DELAY_DATA::ENTRY& e : list.m_delays) out.push_back(e.second);
        }
    }
}

// The first edge, in ascending id, with a pair of this slot, and that pair's mode.
std::pair<DCALC_TIMING_EDGE_ID, int> slot_owner(const DCALC_TIMING_ARCS& arcs, int slot) {
    // The outer position in the lists is the edge id, so this is a linear scan over the edges. The
    // callers here use it only to word a failure. A slot that no pair names ends in DCALC_FAIL.
    const auto& lists = arcs.get_edge_data_map().m_elem_to_mode_list;
    for (std::size_t e = 0; e < lists.size(); ++e) {
        for (const auto& pair : lists[e]) {
            if (pair.index == slot) return {static_cast<DCALC_TIMING_EDGE_ID>(e), pair.mode_id};
        }
    }
    DCALC_FAIL("edge_id.is_valid()");
}

}  // namespace

// Reports status 0 for a passed rule and 1 for a failed one. Rules the dashboard does not know are
// skipped, and with `only_failures` a passed rule leaves its dashboard status untouched.
void send_di_check_results(const KTL_HASH_LITE<std::string, bool>& results, bool only_failures) {
    UDM_DI_DASHBOARD& dashboard = UDM_REPORT::get_di_dashboard();
    for (const auto& [rule, passed] : results) {
        if (passed && only_failures) continue;
        if (dashboard.has_rule(rule)) dashboard.set_rule_status(rule, passed ? 0 : 1);
    }
}

// The values belong to this object but are referenced from many slots, and one pointer may occur
// in both wrappers. Both are therefore gathered into one list and reduced to distinct pointers
// before deleting; freeing entry by entry would delete a shared value twice.
DCALC_PER_CORNER_TIMING_ARCS::~DCALC_PER_CORNER_TIMING_ARCS() {
    std::vector<const DCALC_TIMING_DELAY_TYPE*> values;
    collect_values(m_edge_data, values);
    collect_values(m_pin_ccs_data, values);
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    for (const DCALC_TIMING_DELAY_TYPE* value : values) delete value;
}

// A pin without an entry, or with an entry whose four values are all unset, reads as zero
// capacitance.
DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> DCALC_PER_CORNER_TIMING_ARCS::get_intrinsic_pin_cap(
    DCALC_TIMING_PIN_ID pin) const {
    const auto it = m_pin_capacitances.find(pin.get_int_data());
    if (it == m_pin_capacitances.end()) return DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>(0.0f);
    // One valid value is enough to return the whole stored set. If only element 2 is set, the
    // caller gets that value together with three unset markers, so it still has to test each value
    // it uses.
    for (int i = 0; i < 4; ++i) {
        if (DCALC_TIMING_DATA<float>::is_valid(it->second[i])) return it->second;
    }
    return DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>(0.0f);
}

// Files `value` under the transition and tag of a slot. The caller keeps its object: the slot
// refers either to an equal one already in m_templated_delays or to a new copy. `slot` must not be
// negative, as it is used as an index unchecked.
void DCALC_PER_CORNER_TIMING_ARCS::set_templated_delay_data(DCALC_TIMING_EDGE_DATA_WRAPPER& wrapper, int slot,
                                                            const DCALC_TIMING_DELAY_TYPE* value,
                                                            DCALC_WAVEFORM_TYPE_ENUM transition,
                                                            const DCALC_USE_FOR_COMP_MIN_MAX& use) {
    // A new value is kept only once it is in the slot's data, so that a
    // refused tag leaves nothing behind.
    std::unique_ptr<DCALC_TIMING_DELAY_TYPE> copy;
    const DCALC_TIMING_DELAY_TYPE* shared;
    const auto found = m_templated_delays.find(value);
    if (found != m_templated_delays.end()) {
        shared = *found;
    } else {
        copy.reset(value->copy());
        shared = copy.get();
    }
    const auto size = static_cast<std::size_t>(slot) + 1;
    if (wrapper.m_index_vec.size() < size) {
        // New slots map to the position of the same number. With two slots present and slot 4
        // asked for, the index gains 2, 3 and 4 and the data grows to five elements; slots 2 and 3
        // stay empty until they are filled.
        for (std::size_t s = wrapper.m_index_vec.size(); s < size; ++s)
            wrapper.m_index_vec.push_back(static_cast<std::int32_t>(s));
        wrapper.m_data_vec.resize(size);
    }
    const std::size_t position = static_cast<std::size_t>(wrapper.m_index_vec[slot]);
    // This must come before the insert below: if union_data throws, `copy` still owns the new
    // value and frees it, and the set never holds a pointer that no slot refers to.
    wrapper.m_data_vec[position].get(transition).union_data(use, shared);
    if (copy != nullptr) m_templated_delays.insert(copy.release());
}

// Storing slot 3 into an empty vector makes it four long, with slots 0 to 2 default-constructed. A
// second call for the same slot overwrites the first.
void DCALC_PER_CORNER_TIMING_ARCS::set_moded_cap(int slot, const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) {
    if (m_moded_cap_data.size() <= static_cast<std::size_t>(slot)) m_moded_cap_data.resize(slot + 1);
    m_moded_cap_data[slot] = cap;
}

// Both maps take their mode count from the same arcs, which keeps capacitance and pin data in step
// over the modes.
void DCALC_PER_CORNER_TIMING_ARCS::setup_mode_to_data_index_mapping(const DCALC_TIMING_ARCS& arcs) {
    m_moded_cap_map.setup_mode_to_data_index_mapping(arcs.get_mode_count());
    m_pin_ccs_map.setup_mode_to_data_index_mapping(arcs.get_mode_count());
}

// The returned reference is valid even for an unknown slot, when it names a static object without
// entries. Callers can loop over it without a test but cannot tell a missing slot from an empty
// one; get_edge_data makes that distinction.
const DCALC_TIMING_EDGE_DATA& DCALC_PER_CORNER_TIMING_ARCS::slot_data(int slot) const {
    static const DCALC_TIMING_EDGE_DATA s_no_data;
    if (slot < 0 || static_cast<std::size_t>(slot) >= m_edge_data.m_index_vec.size()) return s_no_data;
    // A negative index turns into a huge unsigned position here, so the bounds test on the next
    // line also sends it to the empty data.
    const auto position = static_cast<std::size_t>(m_edge_data.m_index_vec[slot]);
    return position < m_edge_data.m_data_vec.size() ? m_edge_data.m_data_vec[position] : s_no_data;
}

namespace {

// Resolves a slot as slot_data does, for either wrapper, but answers null when the slot or its
// position is out of range.
const DCALC_TIMING_EDGE_DATA* wrapper_slot(const DCALC_TIMING_EDGE_DATA_WRAPPER& wrapper, int slot) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= wrapper.m_index_vec.size()) return nullptr;
    const auto position = static_cast<std::size_t>(wrapper.m_index_vec[static_cast<std::size_t>(slot)]);
    return position < wrapper.m_data_vec.size() ? &wrapper.m_data_vec[position] : nullptr;
}

}  // namespace

const DCALC_TIMING_EDGE_DATA* DCALC_PER_CORNER_TIMING_ARCS::get_edge_data(int slot) const {
    return wrapper_slot(m_edge_data, slot);
}

const DCALC_TIMING_EDGE_DATA* DCALC_PER_CORNER_TIMING_ARCS::get_pin_ccs_data(int slot) const {
    return wrapper_slot(m_pin_ccs_data, slot);
}

// Edges are visited in order of their text, so the edge numbering does not affect the order of
// mixing. The text itself is not hashed, and a module without edges gives 0.
std::uint64_t DCALC_PER_CORNER_TIMING_ARCS::hash_timing_arcs(const DCALC_TIMING_BLOCK_INFO& module) const {
    const DCALC_TIMING_EDGE_MANAGER& edges = module.get_edge_manager();
    const int count = edges.get_num_edges();
    if (count == 0) return 0;
    // By text; of equal texts the higher id stands for all.
    std::vector<std::pair<std::string, DCALC_TIMING_EDGE_ID>> ordered;
    ordered.reserve(count);
    for (DCALC_TIMING_EDGE_ID id = 0; id < count; ++id)
        ordered.emplace_back(edges.get_edge_str(module.get_string_database(), id), id);
    std::sort(ordered.begin(), ordered.end());
    const auto& lists = module.get_timing_arcs().get_edge_data_map().m_elem_to_mode_list;
    std::uint64_t h = 0;
    for (std::size_t k = 0; k < ordered.size(); ++k) {
        // For texts A, B, A with ids 0, 1, 2 the sorted order is (A,0), (A,2), (B,1); (A,0) is
        // skipped because its successor has the same text, leaving ids 2 and 1.
        if (k + 1 < ordered.size() && ordered[k + 1].first == ordered[k].first) continue;
        const auto id = static_cast<std::size_t>(ordered[k].second);
        if (id >= lists.size()) continue;
        for (const auto& pair : lists[id]) {
            // A slot this corner lacks hashes as edge data without values.
            const DCALC_TIMING_EDGE_DATA& data = slot_data(pair.index);
            std::uint32_t g = 0;
            for (const DCALC_TIMING_DELAY_DATA& list : data.m_waveforms) {
                std::uint32_t x = 0;
                // XOR makes the order of entries within a list irrelevant. Only the values enter,
                // not their tags.
                for (const DCALC_TIMING_DELAY_DATA::ENTRY& e : list.m_delays) x ^= e.second->hash();
                // Unlike the XOR above, this step depends on order, so exchanging the rise and
                // fall lists generally changes the result. An empty list is mixed in too.
                g ^= x + (g << 6) + (g >> 2) + 0x9e3779b9u;
            }
            h ^= static_cast<std::uint64_t>(g) + (h << 6) + (h >> 2) + 0x9e3779b9u;
        }
    }
    return h;
}

// Stops at the first arc that breaks a rule. Despite its type name, a true flag in `waivers` turns
// a check on. A slot this corner lacks reads as empty data and passes here;
// verify_multicorner_completeness is the one that refuses it.
void DCALC_PER_CORNER_TIMING_ARCS::verify_edge_data_completeness(const std::string& module_name,
                                                                 const DCALC_TIMING_BLOCK_INFO& module,
                                                                 const DCALC_TIMING_ARCS& arcs,
                                                                 const EDGE_DATA_WAIVERS& waivers,
                                                                 const REFUSAL& refuse) const {
    auto fail = [&](const std::string& text) {
        // `refuse` goes first so that the caller can report the text in its own way; DCALC_FAIL
        // follows if it returns or was not given.
        if (refuse) refuse(module_name, text);
        DCALC_FAIL(text);
    };
    const DCALC_TIMING_EDGE_MANAGER& edges = module.get_edge_manager();
    const auto& lists = arcs.get_edge_data_map().m_elem_to_mode_list;
    auto edge_text = [&](DCALC_TIMING_EDGE_ID id) { return edges.get_edge_str(module.get_string_database(), id); };
    auto both_or_neither = [&](const DCALC_TIMING_EDGE_DATA& data, DCALC_DELAY_COMPONENT_ENUM comp, const char* what,
                               DCALC_TIMING_EDGE_ID id) {
        if (has_component(data.get(DCALC_RISE), comp) != has_component(data.get(DCALC_FALL), comp))
            fail(ZOLTRA::fmt_sprintf("Edge does not have %s tables for both transitions: MODULE: %s EDGE: %s", what,
                                     module_name.c_str(), edge_text(id).c_str()));
    };
    // Transition tables without a delay table on either transition would
    // give the arc transitions that no delay carries: refused as the arc
    // that lacks one of its delay tables is.
    auto slews_without_delays = [&](const DCALC_TIMING_EDGE_DATA& data, DCALC_TIMING_EDGE_ID id) {
        const DCALC_TIMING_DELAY_DATA& rise = data.get(DCALC_RISE);
        const DCALC_TIMING_DELAY_DATA& fall = data.get(DCALC_FALL);
        if ((has_component(rise, DELAY_COMPONENT_SLEW) || has_component(fall, DELAY_COMPONENT_SLEW)) &&
            !has_component(rise, DELAY_COMPONENT_DELAY) && !has_component(fall, DELAY_COMPONENT_DELAY)) {
            fail(
                ZOLTRA::fmt_sprintf("Edge does not have delay tables for both transitions: MODULE: %s EDGE: %s: it "
                                    "has transition tables and no delay table",
                                    module_name.c_str(), edge_text(id).c_str()));
        }
    };
    for (DCALC_TIMING_EDGE_ID id = 0; id < edges.get_num_edges(); ++id) {
        // An edge beyond the end of the lists has no slots, so there is nothing to check.
        if (static_cast<std::size_t>(id) >= lists.size()) continue;
        const DCALC_TIMING_EDGE_INFO& info = edges.get_edge_info(id);
        for (const auto& pair : lists[id]) {
            const DCALC_TIMING_EDGE_DATA& data = slot_data(pair.index);
            if (info.m_timing_type == DCALC_TIMING_TYPE_COMBINATIONAL) {
                // Half-unate arcs may have tables for one transition only, so the pairing rule is
                // waived for them.
                if (!info.m_allow_half_unate) {
                    if (waivers.check_combinational_delay) both_or_neither(data, DELAY_COMPONENT_DELAY, "delay", id);
                    if (waivers.check_combinational_slew) both_or_neither(data, DELAY_COMPONENT_SLEW, "slew", id);
                }
                // Needed besides the pairing rule: an arc with slew on both transitions and delay
                // on neither passes that rule, since the two delay answers agree, and is caught
                // only here. It covers half-unate arcs as well.
                if (waivers.check_combinational_delay) slews_without_delays(data, id);
            } else if (info.m_timing_type == DCALC_TIMING_TYPE_TCO) {
                if (waivers.check_combinational_delay) slews_without_delays(data, id);
            } else if (info.m_timing_type == DCALC_TIMING_TYPE_SETUP_HOLD ||
                       info.m_timing_type == DCALC_TIMING_TYPE_RECOVERY_REMOVAL) {
                const bool min_max = info.m_timing_type == DCALC_TIMING_TYPE_SETUP_HOLD
                                         ? waivers.check_setup_hold_min_max
                                         : waivers.check_recovery_removal_min_max;
                if (min_max) {
                    for (const DCALC_TIMING_DELAY_DATA& list : data.m_waveforms) {
                        bool any = false, for_min = false, for_max = false;
                        for (const DCALC_TIMING_DELAY_DATA::ENTRY& e : list.m_delays) {
                            if (e.first.comp != DELAY_COMPONENT_DELAY) continue;
                            any = true;
                            // The flags add up over the delay entries of one transition: one entry
                            // for both, or one for min and another for max, satisfies the rule. A
                            // min entry alone is refused, and a list with no delay entry passes.
                            for_min |= e.first.use_for_min;
                            for_max |= e.first.use_for_max;
                        }
                        if (any && !(for_min && for_max))
                            fail(
                                ZOLTRA::fmt_sprintf("Complementary timing types do not exist together: MODULE: %s "
                                                    "EDGE: %s",
                                                    module_name.c_str(), edge_text(id).c_str()));
                    }
                }
                if (waivers.check_constraint_slew && !info.m_allow_half_unate)
                    both_or_neither(data, DELAY_COMPONENT_SLEW, "slew", id);
            }
        }
    }
}

// Requires this corner to have exactly the slots of the common arcs, each with delay or slew
// tables and with the same transitions present.
void DCALC_PER_CORNER_TIMING_ARCS::verify_multicorner_completeness(const std::string& module_name,
                                                                   const DCALC_TIMING_BLOCK_INFO& module,
                                                                   const DCALC_TIMING_ARCS& arcs,
                                                                   KTL_HASH_LITE<std::string, bool>& results,
                                                                   const REFUSAL& refuse) const {
    auto fail = [&](const std::string& text) {
        if (refuse) refuse(module_name, text);
        DCALC_FAIL(text);
    };
    // The sizes are compared first because the loop below runs over this corner's slots and would
    // not notice one missing at the end.
    const std::uint32_t expected = arcs.get_edge_data_map().m_index_size;
    const std::size_t actual = m_edge_data.m_index_vec.size();
    if (actual != expected)
        fail(ZOLTRA::fmt_sprintf("Multicorner check failed for MODULE %s - edge data size mismatch %d %d",
                                 module_name.c_str(), static_cast<int>(expected), static_cast<int>(actual)));
    const DCALC_TIMING_EDGE_MANAGER& edges = module.get_edge_manager();
    // Called only once a slot has failed, since finding its owner scans the edges.
    auto owner_text = [&](int slot) {
        const auto [edge, mode] = slot_owner(arcs, slot);
        return std::pair(edges.get_edge_str(module.get_string_database(), edge), arcs.get_mode_name(mode));
    };
    for (std::size_t s = 0; s < actual; ++s) {
        const int slot = static_cast<int>(s);
        const DCALC_TIMING_EDGE_DATA& data = slot_data(slot);
        bool has_data = false;
        for (const DCALC_TIMING_DELAY_DATA& list : data.m_waveforms)
            has_data |= has_component(list, DELAY_COMPONENT_DELAY) || has_component(list, DELAY_COMPONENT_SLEW);
        if (!has_data) {
            const auto [edge, mode] = owner_text(slot);
            results["LIB_ARC_IN_DIFFERENT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL"] = false;
            // Sent before `fail`, which may not return, so the dashboard still receives the failed
            // rule. Any other failed rule in `results` goes out with it.
            send_di_check_results(results, true);
            fail(ZOLTRA::fmt_sprintf(
                "Multicorner check failed - edge data missing in corner: MODULE: %s EDGE: %s MODE: %s",
                module_name.c_str(), edge.c_str(), mode.c_str()));
        }
        for (DCALC_WAVEFORM_TYPE_ENUM t : {DCALC_RISE, DCALC_FALL}) {
            const bool here = !data.get(t).m_delays.empty();
            const KTL_BOOL_VECTOR& bits = arcs.get_edge_data_transition(t);
            // A slot past the end of the bits counts as absent from the common model. With three
            // rise bits, slot 4 gives false, so any rise entry there is a mismatch. The comparison
            // works both ways: an extra transition is refused just like a missing one.
            const bool common = s < bits.size() && bits[static_cast<std::uint32_t>(s)];
            if (here != common) {
                const auto [edge, mode] = owner_text(slot);
                fail(
                    ZOLTRA::fmt_sprintf("Multicorner check failed - edge data has different transition from common "
                                        "model: MODULE: %s EDGE: %s MODE: %s TRANSITION: %s",
                                        module_name.c_str(), edge.c_str(), mode.c_str(), get_waveform_string(t)));
            }
        }
    }
}
