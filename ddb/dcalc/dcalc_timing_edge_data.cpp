// Timing edge data and delay propagation through them (see dcalc_timing_edge_data.h).
#include "ddb/dcalc/dcalc_timing_edge_data.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_timing_point.h"
#include "ddb/dcalc/dcalc_waveform_levels.h"
#include "ddb/dcalc/json_writer_sys.h"
#include "ddb/tbld/json_parser_sys.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "ddb/dcalc/dcalc_check.h"

// Computes the delay and output transition of a timing point from a list of tagged entries, and
// stores, merges and prints those lists. The entries stay sorted by tag; the lookups rely on this
// to stop at the first entry past their component. propagate_delay picks a source, either
// waveforms or tables, reduces several values to one by min or max, and writes the result into one
// slot of the point's corner. Values are held by pointer, so equality and hashing of edge data
// work on addresses, which is what remove_duplicate_edge_data uses to share entries. The JSON
// functions at the end write delay and slew entries and read entries back into the same sorted
// order.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_edge_data"

namespace {

CFG_INI_BOOL s_enable_ccs_propagation("dcalc_enable_ccs_propagation", true);
CFG_INI_BOOL s_debug_ccs("dcalc_debug_ccs", false);
// Fetched once during static initialization, unlike the two settings above, which are asked
// through get() at each use. The value is in picoseconds and is scaled by 0.001 where it meets a
// slew in nanoseconds.
const float s_negative_slew_threshold_ps =
    static_cast<float>(cfg_get_double_value("dcalc_threshold_to_force_negative_slew_to_zero_in_ps", -1.0));

bool is_set(float v) { return DCALC_TIMING_DATA<float>::is_valid(v); }

// The result depends on the order of the calls, so the same values in another order normally give
// another hash.
std::uint32_t hash_combine(std::uint32_t h, std::uint32_t x) { return h ^ (x + 0x9E3779B9u + (h << 6) + (h >> 2)); }

const char* min_max_name(DCALC_MIN_MAX_ENUM mm) {
    if (mm == DCALC_MIN) return "MIN";
    if (mm == DCALC_MAX) return "MAX";
    MSG_INTERNAL_ERROR::report("UNKNOWN DELAY TYPE", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
}

std::string format_text(const char* format, auto... args) {
    // The first call only measures the length without the terminator; the second writes the text.
    // Passing size() + 1 lets it put its terminator on the one the string already keeps behind its
    // last character.
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, format, args...);
    return text;
}

}  // namespace

// ---------------------------------------------------------------- delay data
void DCALC_TIMING_DELAY_DATA::union_data(const DCALC_USE_FOR_COMP_MIN_MAX& comp_min_max,
                                         const DCALC_TIMING_DELAY_TYPE* delay) {
    if (delay == nullptr) return;
    DCALC_CHECK(comp_min_max.comp != DELAY_COMPONENT_INVALID, "comp_min_max.comp != DELAY_COMPONENT_INVALID");
    // lower_bound finds the first entry whose tag is not less, so inserting there keeps the list
    // sorted and puts a new value ahead of those with an equal tag.
    const auto at =
        std::lower_bound(m_delays.begin(), m_delays.end(), comp_min_max,
                         [](const ENTRY& e, const DCALC_USE_FOR_COMP_MIN_MAX& tag) { return e.first < tag; });
    if (at != m_delays.end() && at->first == comp_min_max && at->second == delay) return;
    m_delays.insert(at, ENTRY(comp_min_max, delay));
}

float DCALC_TIMING_DELAY_DATA::get_reduced_data(DCALC_DELAY_COMPONENT_ENUM comp, DCALC_MIN_MAX_ENUM mm,
                                                DCALC_TRANSITION_TIME_NS transition, DCALC_CAPACITANCE_PF load,
                                                DCALC_WAVEFORM_TYPE_ENUM rf) const {
    float result = DCALC_TIMING_DATA_INVALID_VALUE;
    for (const ENTRY& entry : m_delays) {
        // The list is sorted by component first, so entries before the wanted one are skipped and
        // the first one after it ends the search.
        if (entry.first.comp < comp) continue;
        if (entry.first.comp > comp) break;
        if (!entry.first.is_used_for(mm)) continue;
        float value = DCALC_TIMING_DATA_INVALID_VALUE;
        entry.second->get(value, transition, load, mm, rf, comp);
        // An entry that yields no value for this lookup must not take part in the min or max, so
        // it is passed over. With values 0.03, unset and 0.05, MIN gives 0.03 and MAX gives 0.05.
        if (!is_set(value)) continue;
        if (!is_set(result)) {
            result = value;
        } else if (mm == DCALC_MIN) {
            result = std::min(result, value);
        } else if (mm == DCALC_MAX) {
            result = std::max(result, value);
        }
    }
    return result;
}

void DCALC_TIMING_DELAY_DATA::interpolate_waveform(std::vector<KSPC_WAVEFORM>& out, DCALC_MIN_MAX_ENUM mm,
                                                   DCALC_TRANSITION_TIME_NS transition,
                                                   DCALC_CAPACITANCE_PF load) const {
    for (const ENTRY& entry : m_delays) {
        if (entry.first.comp < DELAY_COMPONENT_OUTPUT_CURRENT) continue;
        if (entry.first.comp > DELAY_COMPONENT_OUTPUT_CURRENT) break;
        if (!entry.first.is_used_for(mm)) continue;
        // The waveform is created in place and then filled by the entry. Existing elements of the
        // vector are kept, so a caller that wants only the new ones clears it first, as
        // propagate_delay does.
        out.emplace_back();
        entry.second->interpolate_waveform(out.back(), transition, load);
    }
}

void DCALC_TIMING_DELAY_DATA::propagate_waveforms(std::vector<KSPC_WAVEFORM>& out, const std::vector<KSPC_WAVEFORM>& in,
                                                  DCALC_MIN_MAX_ENUM mm, float full_swing) const {
    for (const ENTRY& entry : m_delays) {
        if (entry.first.comp < DELAY_COMPONENT_SLEW) continue;
        if (entry.first.comp > DELAY_COMPONENT_SLEW) break;
        if (!entry.first.is_used_for(mm)) continue;
        // Only one slew entry may supply waveforms. An entry that produces nothing lets the next
        // matching one try, but a further match after waveforms were produced is an internal
        // error.
        DCALC_CHECK(out.empty(), "waveforms.empty()");
        entry.second->propagate_waveforms(out, in, mm, full_swing);
    }
}

// Mirrors the choice of source in propagate_delay without doing the work, so the two must be
// changed together. Output-current entries count only while the setting is on; with it off and no
// input waveforms, the answer is true whatever the list holds.
bool DCALC_TIMING_DELAY_DATA::uses_tables(const std::vector<KSPC_WAVEFORM>& input_waveforms) const {
    if (!input_waveforms.empty()) return false;
    if (!s_enable_ccs_propagation.get()) return true;
    return std::none_of(m_delays.begin(), m_delays.end(),
                        [](const ENTRY& e) { return e.first.comp == DELAY_COMPONENT_OUTPUT_CURRENT; });
}

void DCALC_TIMING_DELAY_DATA::get_table_delay_and_slew(DCALC_MIN_MAX_ENUM lookup_min_max,
                                                       DCALC_TRANSITION_TIME_NS input_transition,
                                                       DCALC_CAPACITANCE_PF capacitance,
                                                       DCALC_WAVEFORM_TYPE_ENUM lookup_wave, float& delay,
                                                       float& slew) const {
    delay = get_reduced_data(DELAY_COMPONENT_DELAY, lookup_min_max, input_transition, capacitance, lookup_wave);
    slew = get_reduced_data(DELAY_COMPONENT_SLEW, lookup_min_max, input_transition, capacitance, lookup_wave);
    // Substituted before the threshold test, so an input transition standing in for a missing slew
    // goes through the same rounding. A missing delay has no substitute and stays unset.
    if (!is_set(slew)) slew = input_transition;
    // With the default of -1 ps the limit is -0.001 ns: a slew of -0.0004 becomes 0, while -0.002
    // is kept and reaches the negative slew check in propagate_delay. The limit itself is
    // excluded, and a setting of zero or more disables the rounding.
    if (slew < 0.0f && slew > 0.001f * s_negative_slew_threshold_ps) slew = 0.0f;
}

void DCALC_TIMING_DELAY_DATA::propagate_delay(DCALC_TIMING_POINT& pt, DCALC_MIN_MAX_ENUM min_max,
                                              DCALC_TRANSITION_TIME_NS input_transition,
                                              const std::vector<KSPC_WAVEFORM>& input_waveforms,
                                              DCALC_CAPACITANCE_PF capacitance, DCALC_WAVEFORM_TYPE_ENUM output_wave,
                                              DCALC_MIN_MAX_ENUM lookup_min_max, DCALC_WAVEFORM_TYPE_ENUM lookup_wave,
                                              int icorner, float full_swing) const {
    DCALC_TIMING_POINT::CORNER_INFO& corner = pt.m_corners[icorner];
    // A slot is written once per point. This function does not merge with an earlier result, so a
    // second call for the same corner, min_max and output_wave is an internal error.
    DCALC_CHECK(!corner.m_delay.is_valid(min_max, output_wave),
                "!pt.m_corners[icorner].m_delay(min_max, output_wave).is_valid()");
    if (input_transition < 0.0f)
        MSG_INTERNAL_ERROR::report(format_text("Negative input transition time: %g", double(input_transition)), "DCALC",
                                   DCALC_SOURCE_UNIT, __LINE__);
    float delay = DCALC_TIMING_DATA_INVALID_VALUE;
    float slew = DCALC_TIMING_DATA_INVALID_VALUE;

    const bool has_output_current = std::any_of(m_delays.begin(), m_delays.end(), [](const ENTRY& e) {
        return e.first.comp == DELAY_COMPONENT_OUTPUT_CURRENT;
    });
    // Stays null as long as no waveform source is chosen; a non-null pointer later selects
    // measurement instead of the tables.
    std::vector<KSPC_WAVEFORM>* waveforms = nullptr;
    // Output-current entries take precedence over given input waveforms. With the setting off,
    // input waveforms are still propagated by the next branch.
    if (s_enable_ccs_propagation.get() && has_output_current) {
        // One waveform object serves the min/max and transition slots of the corner, so it is
        // created on first need and an existing one is kept for the other slots.
        if (!corner.m_waveforms) corner.m_waveforms.reset(new DCALC_WAVEFORM());
        waveforms = &get_kspc_waveforms(*corner.m_waveforms, min_max, output_wave);
        waveforms->clear();
        DCALC_CHECK(DCALC_TIMING_DATA<float>::is_valid(capacitance), "capacitance.is_valid()");
        interpolate_waveform(*waveforms, lookup_min_max, input_transition, capacitance);
    } else if (!input_waveforms.empty()) {
        // Collected locally first, so that the corner gets no waveform object when nothing is
        // produced. In that case the pointer stays null and the tables supply the delay and slew.
        std::vector<KSPC_WAVEFORM> produced;
        propagate_waveforms(produced, input_waveforms, lookup_min_max, full_swing);
        if (!produced.empty()) {
            if (!corner.m_waveforms) corner.m_waveforms.reset(new DCALC_WAVEFORM());
            waveforms = &get_kspc_waveforms(*corner.m_waveforms, min_max, output_wave);
            DCALC_CHECK(waveforms->empty(), "waveforms->empty()");
            *waveforms = std::move(produced);
        }
    }

    if (waveforms != nullptr) {
        for (const KSPC_WAVEFORM& w : *waveforms) {
            // The waveform of a current table at this transition and load:
            // one that does not reach a level fails the arc's command.
            const float t = static_cast<float>(dcalc_waveform_time_50(w, full_swing) * 1e9);
            float t1, t2;
            dcalc_waveform_slew_times(w, full_swing, 0.2, 0.8, t1, t2);
            // The time from 20 % to 80 % covers 0.6 of the swing, so dividing by 0.6 extends it to
            // the full swing, and 1e9 converts seconds to nanoseconds. Crossings 0.03 ns apart
            // give a slew of 0.05 ns.
            const float s = static_cast<float>((double(t2) - double(t1)) / 0.6 * 1e9);
            // The first value replaces the unset start value, which must not enter the comparison.
            // Delay and slew are combined separately, so the two results may come from different
            // waveforms.
            auto combine = [&](float& into, float value) {
                if (!is_set(into)) {
                    into = value;
                } else {
                    into = lookup_min_max == DCALC_MAX ? std::max(into, value) : std::min(into, value);
                }
            };
            combine(delay, t);
            combine(slew, s);
        }
        if (s_debug_ccs.get()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "ccs driver (%s,%s) itt=%g delay=%g ott=%g", min_max_name(min_max),
                            get_waveform_string(output_wave), double(input_transition), double(delay), double(slew));
        }
    } else {
        get_table_delay_and_slew(lookup_min_max, input_transition, capacitance, lookup_wave, delay, slew);
    }

    // Stored under min_max and output_wave, although the values were found under lookup_min_max
    // and, for tables, lookup_wave; the two pairs may differ.
    corner.m_delay.get(min_max, output_wave) = delay;
    corner.m_out_transition.get(min_max, output_wave) = slew;

    if (slew < 0.0f && enable_strict_timing_checks()) {
        std::string text = format_text(
            "START POINT: %d HAS OUTPUT TRANSITION TIME %g NS THAT IS LESS THAN 0 PS. TIMING POINT HAS THE FOLLOWING "
            "PROPERTIES:\nTIMING TYPE: %s\nOUTPUT WAVEFORM: %s\nINPUT TRANSITION TIME: %e\nUNATENESS: %s\nOUTPUT "
            "CAPACITANCE: %e\nDELAY TYPE: %s",
            pt.m_src_pin.get_int_data(), double(slew),
            get_timing_type_string(static_cast<DCALC_TIMING_TYPE_ENUM>(pt.m_path_timing_type)),
            get_waveform_string(output_wave), double(input_transition), pt.m_path_transitions.to_string().c_str(),
            double(capacitance), min_max_name(min_max));
        // The text is built beforehand because both outcomes use it: an internal error normally,
        // or a debug message when negative delays are tracked.
        if (!track_negative_delays()) MSG_INTERNAL_ERROR::report(text, "DCALC", DCALC_SOURCE_UNIT, __LINE__);
        text += "\nFORCING THE OUTPUT TRANSITION TIME TO BE 0 PS";
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s", text.c_str());
        corner.m_out_transition = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>(0.0f);
    }
}

// ---------------------------------------------------------------- edge data
DCALC_TIMING_DELAY_DATA& DCALC_TIMING_EDGE_DATA::get(DCALC_WAVEFORM_TYPE_ENUM type) {
    DCALC_CHECK(type < 2, "type < WAVEFORM_TYPE_END");
    return m_waveforms[type];
}
const DCALC_TIMING_DELAY_DATA& DCALC_TIMING_EDGE_DATA::get(DCALC_WAVEFORM_TYPE_ENUM type) const {
    DCALC_CHECK(type < 2, "type < WAVEFORM_TYPE_END");
    return m_waveforms[type];
}

// Tags are left out of the hash, so edge data that differ only in tags collide and are told apart
// by equal(). Equal data hold the same pointers in the same order and therefore hash alike. Being
// built from addresses, the hash has no meaning outside the running process.
std::uint32_t DCALC_TIMING_EDGE_DATA::DCALC_TIMING_EDGE_DATA_OPS::hash(const DCALC_TIMING_EDGE_DATA& data) {
    std::uint32_t h = 0;
    for (const DCALC_TIMING_DELAY_DATA& list : data.m_waveforms) {
        // Each list is hashed on its own before it is mixed in, so the result also reflects which
        // transition an entry belongs to.
        std::uint32_t hw = 0;
        for (const DCALC_TIMING_DELAY_DATA::ENTRY& e : list.m_delays)
            hw = hash_combine(hw, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(e.second) / 8));
        h = hash_combine(h, hw);
    }
    return h;
}

// Expects m_data_vec to hold one element per slot, since the new index is built from its positions
// and the former m_index_vec is discarded. Data A, B, A become A, B with index 0, 1, 0.
void DCALC_TIMING_EDGE_DATA_WRAPPER::remove_duplicate_edge_data() {
    KTL_HASH_LITE<DCALC_TIMING_EDGE_DATA, unsigned int, DCALC_TIMING_EDGE_DATA::DCALC_TIMING_EDGE_DATA_OPS> positions;
    std::vector<DCALC_TIMING_EDGE_DATA> unique;
    std::vector<std::int32_t> index;
    index.reserve(m_data_vec.size());
    for (const DCALC_TIMING_EDGE_DATA& data : m_data_vec) {
        const auto it = positions.find(data);
        if (it != positions.end()) {
            index.push_back(static_cast<std::int32_t>(it->second));
            continue;
        }
        // Taken before the push_back, so it is the place the new element is about to occupy.
        const auto position = static_cast<unsigned int>(unique.size());
        positions.insert_impl(data, position);
        unique.push_back(data);
        index.push_back(static_cast<std::int32_t>(position));
    }
    m_data_vec = std::move(unique);
    m_index_vec = std::move(index);
}

// ---------------------------------------------------------------- JSON form
namespace {

// Indexed by the enum's numeric value, so the order must follow the enum, and the bound 5 in both
// functions below must follow the length. The names are also the "type" values in JSON; renaming
// one makes text written earlier unreadable.
constexpr const char* s_component_names[] = {"delay", "slew", "receiver_cap1", "receiver_cap2", "output_current"};

}  // namespace

const char* dcalc_delay_component_name(DCALC_DELAY_COMPONENT_ENUM comp) {
    const int i = static_cast<int>(comp);
    return i >= 0 && i < 5 ? s_component_names[i] : "invalid";
}

DCALC_DELAY_COMPONENT_ENUM dcalc_delay_component_from_name(std::string_view name) {
    for (int i = 0; i < 5; ++i) {
        if (name == s_component_names[i]) return static_cast<DCALC_DELAY_COMPONENT_ENUM>(i);
    }
    return DELAY_COMPONENT_INVALID;
}

void DCALC_TIMING_DELAY_DATA::dump(JSON_WRITER& writer, DCALC_MIN_MAX_ENUM) const {
    writer.start_array(JSON_ELEMENT_MULTI_LINE);
    for (const ENTRY& entry : m_delays) {
        if (entry.first.comp != DELAY_COMPONENT_DELAY && entry.first.comp != DELAY_COMPONENT_SLEW) continue;
        DCALC_CHECK(entry.second != nullptr, "delay");
        writer.start_object();
        writer.write_keyword("type");
        writer.write_value(dcalc_delay_component_name(entry.first.comp));
        writer.write_keyword("use_for_min");
        writer.write_value(entry.first.use_for_min);
        writer.write_keyword("use_for_max");
        writer.write_value(entry.first.use_for_max);
        writer.write_keyword("delay");
        entry.second->dump(writer);
        writer.end_scope();
    }
    writer.end_scope();
}

void DCALC_TIMING_DELAY_DATA::parse(JSON_PARSER& parser) {
    // Values are owned here while reading, so an error part way frees them and leaves m_delays
    // untouched.
    std::vector<std::pair<DCALC_USE_FOR_COMP_MIN_MAX, std::unique_ptr<DCALC_TIMING_DELAY_TYPE>>> read;
    for (JSON_ARRAY_PARSER array(parser); !array.at_end(); array.next()) {
        // A missing use_for_min or use_for_max keeps its default of true, whereas a missing or
        // unknown type leaves the component invalid and fails the check after the loop.
        DCALC_USE_FOR_COMP_MIN_MAX tag;
        std::unique_ptr<DCALC_TIMING_DELAY_TYPE> value;
        for (JSON_OBJECT_PARSER object(parser); !object.at_end(); object.next()) {
            const std::string_view key = object.key();
            if (key == "type") {
                std::string_view name;
                parser.parse_string<false>(name);
                tag.comp = dcalc_delay_component_from_name(name);
            } else if (key == "use_for_min") {
                tag.use_for_min = parser.parse_bool();
            } else if (key == "use_for_max") {
                tag.use_for_max = parser.parse_bool();
            } else if (key == "delay") {
                value.reset(DCALC_TIMING_DELAY_TYPE::parse(parser));
            }
        }
        if (value != nullptr) read.emplace_back(tag, std::move(value));
    }
    // Checked before anything is added, so that a refused list leaves the
    // data as they were.
    for (const auto& entry : read)
        DCALC_CHECK(entry.first.comp != DELAY_COMPONENT_INVALID, "comp_min_max.comp != DELAY_COMPONENT_INVALID");
    // What adding the entries one by one in reverse file order gives (equal
    // tags in file order, before the entries already held), in one merge.
    std::vector<ENTRY> added;
    added.reserve(read.size());
    for (const auto& entry : read) added.emplace_back(entry.first, entry.second.get());
    // The sort must be stable to keep equal tags in file order.
    std::stable_sort(added.begin(), added.end(), [](const ENTRY& a, const ENTRY& b) { return a.first < b.first; });
    std::vector<ENTRY> merged;
    merged.reserve(m_delays.size() + added.size());
    // For equal tags merge takes from the first range first, so new entries precede held ones.
    // With slew x held and slew a, slew b, delay c read, the result is c, a, b, x.
    std::merge(added.begin(), added.end(), m_delays.begin(), m_delays.end(), std::back_inserter(merged),
               [](const ENTRY& a, const ENTRY& b) { return a.first < b.first; });
    m_delays = std::move(merged);
    // Ownership is given up last, once m_delays holds the pointers and no step that could fail
    // remains.
    for (auto& entry : read) entry.second.release();
}
