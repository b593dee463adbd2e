// The routing delay record: construction, crosstalk data, equality, hash,
// scaling, spreads and text.
#include "ddb/dspf/dspf_delay.h"

#include <cctype>
#include <cstring>

#include "ddb/dspf/dspf_check.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_delay"

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");
// The identity factor scaling compares with.
const DSPF_DELAY_SCALE_FACTOR s_dummy_scale_factor;

// The three texts say which side of the shared storage is unavailable: the first two are for
// readers that need the crosstalk flag clear, the last for readers that need it set.
const char* const NO_TRANSITION_TIME =
    "No transition time information for this delay. Transition time data has been overwritten by xtalk data.";
const char* const NO_CAP = "No cap information for this delay. Cap data has been overwritten by xtalk data.";
const char* const NO_XTALK = "This delay does not have xtalk information";

// Mixes one word into a running hash. The old hash is shifted into the sum, so the result depends
// on order: the same two values in swapped fields normally hash differently. A zero word still
// changes the state, since combine(0, 0) is 0x9E3779B9.
std::uint32_t combine(std::uint32_t h, std::uint32_t v) { return h ^ (v + 0x9E3779B9u + (h << 6) + (h >> 2)); }

}  // namespace

// The cell parts keep their zero defaults, so each total equals the wire value; that is how
// DSPF_MISSING_DELAY comes through the total getters unchanged. Unateness stays CDB_POS_UNATE.
DSPF_DELAY::DSPF_DELAY(float wire)
    : m_max_rise_wire(wire), m_max_fall_wire(wire), m_min_rise_wire(wire), m_min_fall_wire(wire) {}

DSPF_DELAY::DSPF_DELAY(float max_rise, float max_fall, float min_rise, float min_fall)
    : m_max_rise_wire(max_rise), m_max_fall_wire(max_fall), m_min_rise_wire(min_rise), m_min_fall_wire(min_fall) {}

// The crosstalk flag stays false here, so the last eight floats are always taken as transition
// times and capacitances. A record with crosstalk data needs a later add_xtalk_impact call.
DSPF_DELAY::DSPF_DELAY(float max_rise_cell, float max_fall_cell, float min_rise_cell, float min_fall_cell,
                       float max_rise_wire, float max_fall_wire, float min_rise_wire, float min_fall_wire,
                       float max_tt_rise, float max_tt_fall, float min_tt_rise, float min_tt_fall, float max_rise_cap,
                       float max_fall_cap, float min_rise_cap, float min_fall_cap, CDB_UNATENESS_ENUM unateness,
                       bool autofilled)
    : m_max_rise_cell(max_rise_cell),
      m_max_fall_cell(max_fall_cell),
      m_min_rise_cell(min_rise_cell),
      m_min_fall_cell(min_fall_cell),
      m_max_rise_wire(max_rise_wire),
      m_max_fall_wire(max_fall_wire),
      m_min_rise_wire(min_rise_wire),
      m_min_fall_wire(min_fall_wire),
      m_max_transition_time_rise(max_tt_rise),
      m_max_transition_time_fall(max_tt_fall),
      m_min_transition_time_rise(min_tt_rise),
      m_min_transition_time_fall(min_tt_fall),
      m_max_rise_cap(max_rise_cap),
      m_max_fall_cap(max_fall_cap),
      m_min_rise_cap(min_rise_cap),
      m_min_fall_cap(min_fall_cap),
      m_unateness(static_cast<std::int8_t>(unateness)),
      m_is_autofilled(autofilled) {}

// Defines a checked getter. Two getters can return the same field under different names, and the
// flag decides which of them is valid; the check keeps a coupling capacitance from being read as a
// transition time.
#define DSPF_DELAY_READER(NAME, FIELD, NEEDS_XTALK, TEXT)      \
    float DSPF_DELAY::NAME() const {                           \
        DSPF_CHECK(xtalk_impact_set == (NEEDS_XTALK), (TEXT)); \
        return FIELD;                                          \
    }
// The pairing must match add_xtalk_impact: impacts live in the capacitance fields and coupling
// capacitances in the transition time fields. For example, get_max_rise_cap and
// get_max_rise_xtalk_impact both read m_max_rise_cap.
DSPF_DELAY_READER(get_max_transition_time_rise, m_max_transition_time_rise, false, NO_TRANSITION_TIME)
DSPF_DELAY_READER(get_max_transition_time_fall, m_max_transition_time_fall, false, NO_TRANSITION_TIME)
DSPF_DELAY_READER(get_min_transition_time_rise, m_min_transition_time_rise, false, NO_TRANSITION_TIME)
DSPF_DELAY_READER(get_min_transition_time_fall, m_min_transition_time_fall, false, NO_TRANSITION_TIME)
DSPF_DELAY_READER(get_max_rise_cap, m_max_rise_cap, false, NO_CAP)
DSPF_DELAY_READER(get_max_fall_cap, m_max_fall_cap, false, NO_CAP)
DSPF_DELAY_READER(get_min_rise_cap, m_min_rise_cap, false, NO_CAP)
DSPF_DELAY_READER(get_min_fall_cap, m_min_fall_cap, false, NO_CAP)
DSPF_DELAY_READER(get_max_rise_xtalk_impact, m_max_rise_cap, true, NO_XTALK)
DSPF_DELAY_READER(get_max_fall_xtalk_impact, m_max_fall_cap, true, NO_XTALK)
DSPF_DELAY_READER(get_min_rise_xtalk_impact, m_min_rise_cap, true, NO_XTALK)
DSPF_DELAY_READER(get_min_fall_xtalk_impact, m_min_fall_cap, true, NO_XTALK)
DSPF_DELAY_READER(get_max_rise_coupling_cap, m_max_transition_time_rise, true, NO_XTALK)
DSPF_DELAY_READER(get_max_fall_coupling_cap, m_max_transition_time_fall, true, NO_XTALK)
DSPF_DELAY_READER(get_min_rise_coupling_cap, m_min_transition_time_rise, true, NO_XTALK)
DSPF_DELAY_READER(get_min_fall_coupling_cap, m_min_transition_time_fall, true, NO_XTALK)
#undef DSPF_DELAY_READER

void DSPF_DELAY::add_xtalk_impact(float max_rise_impact, float max_fall_impact, float min_rise_impact,
                                  float min_fall_impact, float max_rise_coupling, float max_fall_coupling,
                                  float min_rise_coupling, float min_fall_coupling) {
    // The flag is one-way: nothing in this class clears it, and the overwritten transition times
    // and capacitances can't be recovered. Later changes go through the reset methods.
    DSPF_CHECK(!xtalk_impact_set, "Attempting to set xtalk impact for a delay that already has it.");
    m_max_rise_cap = max_rise_impact;
    m_max_fall_cap = max_fall_impact;
    m_min_rise_cap = min_rise_impact;
    m_min_fall_cap = min_fall_impact;
    m_max_transition_time_rise = max_rise_coupling;
    m_max_transition_time_fall = max_fall_coupling;
    m_min_transition_time_rise = min_rise_coupling;
    m_min_transition_time_fall = min_fall_coupling;
    xtalk_impact_set = true;
}

// Replaces the impact and coupling capacitance of one edge and leaves the other three edges and
// the flag alone. It requires the flag because the same fields would otherwise hold a capacitance
// and a transition time.
#define DSPF_DELAY_RESET(NAME, IMPACT, COUPLING)                                            \
    void DSPF_DELAY::NAME(float impact, float coupling) {                                   \
        DSPF_CHECK(xtalk_impact_set, "Can only reset xtalk impact if xtalk impact is set"); \
        IMPACT = impact;                                                                    \
        COUPLING = coupling;                                                                \
    }
DSPF_DELAY_RESET(reset_max_rise_xtalk, m_max_rise_cap, m_max_transition_time_rise)
DSPF_DELAY_RESET(reset_min_rise_xtalk, m_min_rise_cap, m_min_transition_time_rise)
DSPF_DELAY_RESET(reset_max_fall_xtalk, m_max_fall_cap, m_max_transition_time_fall)
DSPF_DELAY_RESET(reset_min_fall_xtalk, m_min_fall_cap, m_min_transition_time_fall)
#undef DSPF_DELAY_RESET

bool DSPF_DELAY::operator==(const DSPF_DELAY& other) const {
    for (int i = 0; i < FLOAT_COUNT; ++i) {
        // The comparison is exact, with no tolerance, so values differing only in the last bit
        // make distinct records.
        if (!(values()[i] == other.values()[i])) return false;
    }
    // The crosstalk flag has to take part, because sixteen equal floats mean different quantities
    // when it differs.
    return m_unateness == other.m_unateness && m_is_autofilled == other.m_is_autofilled &&
           xtalk_impact_set == other.xtalk_impact_set;
}

std::uint32_t DSPF_DELAY::hash() const {
    std::uint32_t h = 0;
    for (int i = 0; i < FLOAT_COUNT; ++i) {
        std::uint32_t bits;
        // Copies the raw bits; converting the float to an integer instead would drop the fraction
        // and make 1.25 and 1.5 hash alike.
        std::memcpy(&bits, &values()[i], 4);
        h = combine(h, bits);
    }
    h = combine(h, static_cast<std::uint32_t>(static_cast<std::int32_t>(m_unateness)));
    h = combine(h, m_is_autofilled ? 1u : 0u);
    h = combine(h, xtalk_impact_set ? 1u : 0u);
    return h;
}

void DSPF_DELAY::scale_delays_by_scale_factor(const DSPF_DELAY_SCALE_FACTOR& factor) {
    bool identity = true;
    // The loop stops at the first factor that differs. One difference is enough to send all
    // sixteen values through the multiplication below.
    for (int i = 0; i < FLOAT_COUNT && identity; ++i) identity = factor.values()[i] == s_dummy_scale_factor.values()[i];
    if (identity) return;
    // The last eight values are scaled by position whatever they currently hold, so with the flag
    // set these factors apply to coupling capacitances and impacts.
    for (int i = 0; i < FLOAT_COUNT; ++i) values()[i] *= factor.values()[i];
}

// Expects values that already include the factors: D / s recovers the unscaled delay and D - D / s
// is what scaling added. With max 110 at factor 1.1 and min 90 at factor 0.9, the parts are 10 and
// -10, so the spread is 20.
float DSPF_DELAY::spread(const std::vector<DSPF_DELAY_SCALE_FACTOR>& factors, int max_i, int min_i) const {
    float sum = 0.0f;
    const float max_v = values()[max_i];
    const float min_v = values()[min_i];
    // Each factor is divided out of the same full value, not out of the previous result, so the
    // contributions simply add up. An empty list gives 0.
    for (const DSPF_DELAY_SCALE_FACTOR& f : factors) {
        sum += (max_v - max_v / f.values()[max_i]) - (min_v - min_v / f.values()[min_i]);
    }
    return sum;
}

namespace {
// Field positions: cells 0..3, wires 4..7, each max rise, max fall, min rise, min fall.
constexpr int MAX_RISE = 0, MAX_FALL = 1, MIN_RISE = 2, MIN_FALL = 3, WIRE = 4;
constexpr float PICO = 1e-12f;
}  // namespace

// Adds the wire and cell spreads while still in picoseconds, then converts. Rise pairs positions 4
// and 6 for the wire and 0 and 2 for the cell; fall pairs 5 and 7, and 1 and 3.
std::pair<float, float> DSPF_DELAY::convert_to_re_spread(const std::vector<DSPF_DELAY_SCALE_FACTOR>& factors) const {
    const float rise = spread(factors, WIRE + MAX_RISE, WIRE + MIN_RISE) + spread(factors, MAX_RISE, MIN_RISE);
    const float fall = spread(factors, WIRE + MAX_FALL, WIRE + MIN_FALL) + spread(factors, MAX_FALL, MIN_FALL);
    return {rise * PICO, fall * PICO};
}

std::pair<float, float> DSPF_DELAY::convert_to_re_spread_wire(
    const std::vector<DSPF_DELAY_SCALE_FACTOR>& factors) const {
    return {spread(factors, WIRE + MAX_RISE, WIRE + MIN_RISE) * PICO,
            spread(factors, WIRE + MAX_FALL, WIRE + MIN_FALL) * PICO};
}

std::pair<float, float> DSPF_DELAY::convert_to_re_spread_cell(
    const std::vector<DSPF_DELAY_SCALE_FACTOR>& factors) const {
    return {spread(factors, MAX_RISE, MIN_RISE) * PICO, spread(factors, MAX_FALL, MIN_FALL) * PICO};
}

// DSPF_DELAY(10, 11, 8, 9) gives "0_0_0_0_10_11_8_9_0_0_0_0_0_0_0_0_POS_0_0".
std::string DSPF_DELAY::str() const {
    std::string text;
    for (int i = 0; i < FLOAT_COUNT; ++i) {
        // %g keeps six significant digits, so unequal records can share one text; it can't replace
        // operator== or hash.
        text += ZOLTRA::fmt_sprintf("%g", static_cast<double>(values()[i]));
        text += '_';
    }
    text += get_string_from_cdb_unateness(get_unateness());
    text += ZOLTRA::fmt_sprintf("_%d_%d", m_is_autofilled ? 1 : 0, xtalk_impact_set ? 1 : 0);
    return text;
}

void DSPF_DELAY::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_max_rise_cell);
    PDB_XFR_MEMBER(segment, m_max_fall_cell);
    PDB_XFR_MEMBER(segment, m_min_rise_cell);
    PDB_XFR_MEMBER(segment, m_min_fall_cell);
    PDB_XFR_MEMBER(segment, m_max_rise_wire);
    PDB_XFR_MEMBER(segment, m_max_fall_wire);
    PDB_XFR_MEMBER(segment, m_min_rise_wire);
    PDB_XFR_MEMBER(segment, m_min_fall_wire);
    PDB_XFR_MEMBER(segment, m_max_transition_time_rise);
    PDB_XFR_MEMBER(segment, m_max_transition_time_fall);
    PDB_XFR_MEMBER(segment, m_min_transition_time_rise);
    PDB_XFR_MEMBER(segment, m_min_transition_time_fall);
    PDB_XFR_MEMBER(segment, m_max_rise_cap);
    PDB_XFR_MEMBER(segment, m_max_fall_cap);
    PDB_XFR_MEMBER(segment, m_min_rise_cap);
    PDB_XFR_MEMBER(segment, m_min_fall_cap);
    // Names the member by hand because the transfer goes through the int8 call rather than
    // PDB_XFR_MEMBER.
    segment.set_member("m_unateness", __LINE__);
    segment.xfr_int8(&m_unateness);
    PDB_XFR_MEMBER(segment, m_is_autofilled);
    PDB_XFR_MEMBER(segment, xtalk_impact_set);
    segment.end_object();
}

const char* get_string_from_cdb_unateness(CDB_UNATENESS_ENUM unateness) {
    if (unateness == CDB_POS_UNATE) return "POS";
    if (unateness == CDB_NEG_UNATE) return "NEG";
    // No return follows, so this relies on DSPF_FAIL not coming back; the parser below does too.
    DSPF_FAIL("Can only get string from pos or neg unate enums");
}

CDB_UNATENESS_ENUM get_cdb_unateness_from_string(std::string text) {
    // Works on the by-value copy, so the caller's string is untouched. The cast to unsigned char
    // matters because std::toupper is undefined for negative values other than EOF.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (text == "POS") return CDB_POS_UNATE;
    if (text == "NEG") return CDB_NEG_UNATE;
    // Reports the upper-cased text: "foo" appears as FOO. Spaces aren't trimmed, so " pos" ends up
    // here.
    DSPF_FAIL(ZOLTRA::fmt_sprintf("Bad unateness: %s", text.c_str()));
}
