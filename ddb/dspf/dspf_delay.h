// The routing delay record: the delay of one routing edge (one fanout of one
// routing element) at one timing corner and data mode, in picoseconds.
//
// Model
// -----
// Maximum and minimum, rise and fall delays, each split into a cell part and
// a wire part (a total is always cell + wire), then eight values that hold
// either transition times and capacitances or, once add_xtalk_impact has set
// the crosstalk flag, coupling capacitances and crosstalk impacts; the
// edge's unateness; whether the values were autofilled. The delay tables
// (ddb/dspf/dspf_delay_info.h) store each distinct record once and hand
// records out by reference; the corner queries copy one and scale it.
//
// The missing delay has its four wire parts at -3.0e38 and everything else
// zero; its totals are -3.0e38 (DSPF_DELAY(DSPF_MISSING_DELAY)).
//
//     DSPF_DELAY d(10.0f, 11.0f, 8.0f, 9.0f);      // wire parts only
//     float seconds = d.get_max_rise() * 1e-12f;
//     DSPF_DELAY scaled = d;
//     scaled.scale_delays_by_scale_factor(factor);
//
// Every broken precondition is an internal error (module "DSPF").
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dspf/dspf_delay_scale_factor.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_delay_types.h"

// The wire part of every total of the missing delay.
inline constexpr float DSPF_MISSING_DELAY = -3.0e38f;

class DSPF_DELAY : public PDB_OBJECT {
  public:
    // An autofilled record of zeros.
    DSPF_DELAY() : m_is_autofilled(true) {}
    // All four wire parts `wire`; not autofilled.
    explicit DSPF_DELAY(float wire);
    // The wire parts of maximum rise, maximum fall, minimum rise, minimum fall.
    DSPF_DELAY(float max_rise, float max_fall, float min_rise, float min_fall);
    // The sixteen values in field order, the unateness and the autofilled flag.
    DSPF_DELAY(float max_rise_cell, float max_fall_cell, float min_rise_cell, float min_fall_cell, float max_rise_wire,
               float max_fall_wire, float min_rise_wire, float min_fall_wire, float max_tt_rise, float max_tt_fall,
               float min_tt_rise, float min_tt_fall, float max_rise_cap, float max_fall_cap, float min_rise_cap,
               float min_fall_cap, CDB_UNATENESS_ENUM unateness, bool autofilled);

    // Totals: cell part plus wire part.
    float get_max_rise() const { return m_max_rise_cell + m_max_rise_wire; }
    float get_max_fall() const { return m_max_fall_cell + m_max_fall_wire; }
    float get_min_rise() const { return m_min_rise_cell + m_min_rise_wire; }
    float get_min_fall() const { return m_min_fall_cell + m_min_fall_wire; }
    float get_max_rise_cell() const { return m_max_rise_cell; }
    float get_max_fall_cell() const { return m_max_fall_cell; }
    float get_min_rise_cell() const { return m_min_rise_cell; }
    float get_min_fall_cell() const { return m_min_fall_cell; }
    float get_max_rise_wire() const { return m_max_rise_wire; }
    float get_max_fall_wire() const { return m_max_fall_wire; }
    float get_min_rise_wire() const { return m_min_rise_wire; }
    float get_min_fall_wire() const { return m_min_fall_wire; }
    CDB_UNATENESS_ENUM get_unateness() const { return static_cast<CDB_UNATENESS_ENUM>(m_unateness); }
    bool is_autofilled() const { return m_is_autofilled; }
    bool has_xtalk_data() const { return xtalk_impact_set; }

    // Without crosstalk data only.
    float get_max_transition_time_rise() const;
    float get_max_transition_time_fall() const;
    float get_min_transition_time_rise() const;
    float get_min_transition_time_fall() const;
    float get_max_rise_cap() const;
    float get_max_fall_cap() const;
    float get_min_rise_cap() const;
    float get_min_fall_cap() const;
    // With crosstalk data only.
    float get_max_rise_xtalk_impact() const;
    float get_max_fall_xtalk_impact() const;
    float get_min_rise_xtalk_impact() const;
    float get_min_fall_xtalk_impact() const;
    float get_max_rise_coupling_cap() const;
    float get_max_fall_coupling_cap() const;
    float get_min_rise_coupling_cap() const;
    float get_min_fall_coupling_cap() const;

    // Four impacts (max rise, max fall, min rise, min fall), then the four
    // coupling capacitances in the same order; sets the crosstalk flag.
    void add_xtalk_impact(float max_rise_impact, float max_fall_impact, float min_rise_impact, float min_fall_impact,
                          float max_rise_coupling, float max_fall_coupling, float min_rise_coupling,
                          float min_fall_coupling);
    void reset_max_rise_xtalk(float impact, float coupling);
    void reset_min_rise_xtalk(float impact, float coupling);
    void reset_max_fall_xtalk(float impact, float coupling);
    void reset_min_fall_xtalk(float impact, float coupling);

    // Floats compared as floats (a NaN is unequal to everything).
    bool operator==(const DSPF_DELAY& other) const;
    bool operator!=(const DSPF_DELAY& other) const { return !(*this == other); }
    // Over the floats' bit patterns (0.0 and -0.0 hash apart), the unateness
    // and the flags.
    std::uint32_t hash() const;

    // Multiplies every float by its factor; the identity factor changes nothing.
    void scale_delays_by_scale_factor(const DSPF_DELAY_SCALE_FACTOR& factor);
    // The part the factors added, max minus min, (rise, fall) in seconds.
    std::pair<float, float> convert_to_re_spread(const std::vector<DSPF_DELAY_SCALE_FACTOR>& factors) const;
    std::pair<float, float> convert_to_re_spread_wire(const std::vector<DSPF_DELAY_SCALE_FACTOR>& factors) const;
    std::pair<float, float> convert_to_re_spread_cell(const std::vector<DSPF_DELAY_SCALE_FACTOR>& factors) const;

    // "%g_..._%g_%s_%d_%d": the sixteen floats, the unateness text, the two flags.
    std::string str() const;

    static constexpr int FLOAT_COUNT = 16;
    const float* values() const { return &m_max_rise_cell; }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_DELAY> s_thunk;

  private:
    friend class DSPF_DELAY_CORNER;  // scales its copies in place
    float* values() { return &m_max_rise_cell; }
    // Sums of (D - D / s) for the max and min values at positions max_i, min_i.
    float spread(const std::vector<DSPF_DELAY_SCALE_FACTOR>& factors, int max_i, int min_i) const;

    float m_max_rise_cell = 0.0f;
    float m_max_fall_cell = 0.0f;
    float m_min_rise_cell = 0.0f;
    float m_min_fall_cell = 0.0f;
    float m_max_rise_wire = 0.0f;
    float m_max_fall_wire = 0.0f;
    float m_min_rise_wire = 0.0f;
    float m_min_fall_wire = 0.0f;
    float m_max_transition_time_rise = 0.0f;
    float m_max_transition_time_fall = 0.0f;
    float m_min_transition_time_rise = 0.0f;
    float m_min_transition_time_fall = 0.0f;
    float m_max_rise_cap = 0.0f;
    float m_max_fall_cap = 0.0f;
    float m_min_rise_cap = 0.0f;
    float m_min_fall_cap = 0.0f;
    std::int8_t m_unateness = CDB_POS_UNATE;
    bool m_is_autofilled = false;
    bool xtalk_impact_set = false;
};
static_assert(sizeof(DSPF_DELAY) == 68, "sixteen floats, the unateness and two flags");

// The policy under which the delay tables key a hash map by a delay record.
struct DSPF_DELAY_OPS {
    static std::uint32_t hash(const DSPF_DELAY& delay) { return delay.hash(); }
    static bool equal(const DSPF_DELAY& a, const DSPF_DELAY& b) { return a == b; }
};

// 0 "POS", 1 "NEG"; another value is an internal error.
const char* get_string_from_cdb_unateness(CDB_UNATENESS_ENUM unateness);
// Upper-cased, "POS" 0 and "NEG" 1; another text is "Bad unateness: %s".
CDB_UNATENESS_ENUM get_cdb_unateness_from_string(std::string text);
