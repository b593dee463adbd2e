// Timing edge data: the tagged delay values of a timing edge, per
// transition, and the step that turns them into the delay and output
// transition of a timing point.
//
// Model
// -----
// DCALC_TIMING_DELAY_DATA is a list of (tag, value) entries sorted by tag:
// component (delay, slew, receiver capacitances, output current), then
// use_for_min, then use_for_max. Equal tags may repeat with different values.
// The values are shared and not owned (the corner model's value-sharing set
// owns them), so the entries compare values by pointer.
// DCALC_TIMING_EDGE_DATA holds one list per output transition (RISE, FALL).
// DCALC_TIMING_EDGE_DATA_WRAPPER maps the data slots of a module to edge
// data; remove_duplicate_edge_data merges equal edge data so that several
// slots share one entry.
//
//     DCALC_TIMING_DELAY_DATA data;
//     data.union_data({DELAY_COMPONENT_DELAY, true, true}, shared_table);
//     data.union_data({DELAY_COMPONENT_SLEW, true, true}, shared_slew);
//     data.propagate_delay(pt, DCALC_MAX, 0.1f, {}, 0.02f, DCALC_RISE, DCALC_MAX, DCALC_RISE, corner, vdd);
//
// propagate_delay takes the current-waveform path when the setting
// dcalc_enable_ccs_propagation is on and an output-current entry exists,
// measuring the 50 % crossing and the 20-80 % slew of each waveform (MAX
// keeps the larger values, MIN the smaller); otherwise it looks up the delay
// and slew tables (a missing slew is the input transition; a small negative
// slew above 0.001 x dcalc_threshold_to_force_negative_slew_to_zero_in_ps ns
// becomes 0).
//
// Internal errors carry module "DCALC" and unit "ddb/dcalc/dcalc_timing_edge_data".
#pragma once

#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "platform/pdb/pdb_object.h"

class DCALC_TIMING_POINT;
class JSON_WRITER;
class JSON_PARSER;

// "delay", "slew", "receiver_cap1", "receiver_cap2", "output_current";
// "invalid" for any other value.
const char* dcalc_delay_component_name(DCALC_DELAY_COMPONENT_ENUM comp);
// The component of a name; DELAY_COMPONENT_INVALID for any other text.
DCALC_DELAY_COMPONENT_ENUM dcalc_delay_component_from_name(std::string_view name);

// The tag of a delay value of an edge or pin slot.
struct DCALC_USE_FOR_COMP_MIN_MAX {
    DCALC_DELAY_COMPONENT_ENUM comp = DELAY_COMPONENT_INVALID;
    bool use_for_min = true;
    bool use_for_max = true;

    // By comp (signed), then use_for_min, then use_for_max, false first.
    constexpr auto key() const { return std::tuple(static_cast<int>(comp), use_for_min, use_for_max); }
    constexpr bool operator<(const DCALC_USE_FOR_COMP_MIN_MAX& other) const { return key() < other.key(); }
    constexpr bool operator==(const DCALC_USE_FOR_COMP_MIN_MAX& other) const { return key() == other.key(); }
    constexpr bool is_used_for(DCALC_MIN_MAX_ENUM mm) const { return mm == DCALC_MIN ? use_for_min : use_for_max; }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_USE_FOR_COMP_MIN_MAX> s_thunk;
};

class DCALC_TIMING_DELAY_DATA : public PDB_OBJECT {
  public:
    using ENTRY = std::pair<DCALC_USE_FOR_COMP_MIN_MAX, const DCALC_TIMING_DELAY_TYPE*>;

    // Adds an entry: a null value adds nothing, an entry with the same tag and
    // pointer is not added again, a different value under an equal tag goes
    // before the existing ones. Internal error
    // "comp_min_max.comp != DELAY_COMPONENT_INVALID" for an untagged value.
    void union_data(const DCALC_USE_FOR_COMP_MIN_MAX& comp_min_max, const DCALC_TIMING_DELAY_TYPE* delay);
    // One value of a component for a min/max: MIN the smallest, MAX the
    // largest of the set values of the entries used for it; unset when none.
    float get_reduced_data(DCALC_DELAY_COMPONENT_ENUM comp, DCALC_MIN_MAX_ENUM mm, DCALC_TRANSITION_TIME_NS transition,
                           DCALC_CAPACITANCE_PF load, DCALC_WAVEFORM_TYPE_ENUM rf) const;
    // Appends one waveform per output-current entry used for the min/max.
    void interpolate_waveform(std::vector<KSPC_WAVEFORM>& out, DCALC_MIN_MAX_ENUM mm,
                              DCALC_TRANSITION_TIME_NS transition, DCALC_CAPACITANCE_PF load) const;
    void propagate_waveforms(std::vector<KSPC_WAVEFORM>& out, const std::vector<KSPC_WAVEFORM>& in,
                             DCALC_MIN_MAX_ENUM mm, float full_swing) const;
    // Delay and output transition of slot (min_max, output_wave) of corner
    // `icorner` of the point; the entries are selected and looked up under
    // (lookup_min_max, lookup_wave).
    void propagate_delay(DCALC_TIMING_POINT& pt, DCALC_MIN_MAX_ENUM min_max, DCALC_TRANSITION_TIME_NS input_transition,
                         const std::vector<KSPC_WAVEFORM>& input_waveforms, DCALC_CAPACITANCE_PF capacitance,
                         DCALC_WAVEFORM_TYPE_ENUM output_wave, DCALC_MIN_MAX_ENUM lookup_min_max,
                         DCALC_WAVEFORM_TYPE_ENUM lookup_wave, int icorner, float full_swing) const;
    // Whether propagate_delay takes its delay and slew from the tables, for
    // these input waveforms: no output-current waveform is made and none is
    // given.
    bool uses_tables(const std::vector<KSPC_WAVEFORM>& input_waveforms) const;
    // The delay and slew propagate_delay then writes, before its check of a
    // negative slew.
    void get_table_delay_and_slew(DCALC_MIN_MAX_ENUM lookup_min_max, DCALC_TRANSITION_TIME_NS input_transition,
                                  DCALC_CAPACITANCE_PF capacitance, DCALC_WAVEFORM_TYPE_ENUM lookup_wave, float& delay,
                                  float& slew) const;

    // The delay and slew entries as a JSON array of objects "type",
    // "use_for_min", "use_for_max", "delay" (the value's own object); other
    // components are not written. The min/max selects nothing.
    void dump(JSON_WRITER& writer, DCALC_MIN_MAX_ENUM mm) const;
    // Reads such an array and adds its entries (file order kept for equal
    // tags); an element without "delay" is dropped. The values read belong to
    // the owner of the data. On an error nothing is added and every value the
    // read made is freed.
    void parse(JSON_PARSER& parser);

    bool operator==(const DCALC_TIMING_DELAY_DATA& other) const { return m_delays == other.m_delays; }

    std::vector<ENTRY> m_delays;

    // Stored form: the entries, each a group of its tag (an object) and a
    // reference to its value (stored as the value's own class; a value shared
    // by several entries is one stored object).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_DELAY_DATA> s_thunk;
};

class DCALC_TIMING_EDGE_DATA : public PDB_OBJECT {
  public:
    // The policy of the duplicate-removal map: hash of the value addresses,
    // equality by tags and pointers.
    struct DCALC_TIMING_EDGE_DATA_OPS {
        static std::uint32_t hash(const DCALC_TIMING_EDGE_DATA& data);
        static bool equal(const DCALC_TIMING_EDGE_DATA& a, const DCALC_TIMING_EDGE_DATA& b) { return a == b; }
    };

    // Internal error "type < WAVEFORM_TYPE_END" for a transition that is neither.
    DCALC_TIMING_DELAY_DATA& get(DCALC_WAVEFORM_TYPE_ENUM type);
    const DCALC_TIMING_DELAY_DATA& get(DCALC_WAVEFORM_TYPE_ENUM type) const;

    bool operator==(const DCALC_TIMING_EDGE_DATA& other) const {
        return m_waveforms[0] == other.m_waveforms[0] && m_waveforms[1] == other.m_waveforms[1];
    }

    DCALC_TIMING_DELAY_DATA m_waveforms[2];

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_EDGE_DATA> s_thunk;
};

class DCALC_TIMING_EDGE_DATA_WRAPPER : public PDB_OBJECT {
  public:
    // Merges equal edge data: m_data_vec keeps the first of each in order,
    // m_index_vec maps every former entry to its merged position.
    void remove_duplicate_edge_data();

    std::vector<std::int32_t> m_index_vec;
    std::vector<DCALC_TIMING_EDGE_DATA> m_data_vec;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_EDGE_DATA_WRAPPER> s_thunk;
};
