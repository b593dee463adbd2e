// The scale factor of a routing delay and its classes.
#include "ddb/dspf/dspf_delay_scale_factor.h"

#include "ddb/dspf/dspf_check.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_delay_scale_factor"

namespace {
MEM_INITIALIZER s_mem_initializer("DSPF");
}  // namespace

// The index of the matching name becomes the enum value, so this array must keep the numeric order
// of TRD_SCALE_CLASS: "ODV" matches at index 2 and gives TRD_SCALE_CLASS_ODV. A new class needs
// its enumerator, its name here and the loop bound changed together.
TRD_SCALE_CLASS get_scale_class_from_string(const std::string& text) {
    static const char* const names[] = {"PSIJ", "EOL", "ODV", "DEV_ELEM", "OTHER"};
    for (unsigned i = 0; i < 5; ++i) {
        if (text == names[i]) return static_cast<TRD_SCALE_CLASS>(i);
    }
    // No return follows, so the function relies on DSPF_FAIL not coming back. Text in another
    // case, such as "eol", ends here too.
    DSPF_FAIL(ZOLTRA::fmt_sprintf("Invalid scaling class %s", text.c_str()));
}

// All sixteen parameters are floats, so two swapped arguments still compile. The order is cell,
// wire, transition time, cap, and within each group max rise, max fall, min rise, min fall.
DSPF_DELAY_SCALE_FACTOR::DSPF_DELAY_SCALE_FACTOR(float max_rise_cell, float max_fall_cell, float min_rise_cell,
                                                 float min_fall_cell, float max_rise_wire, float max_fall_wire,
                                                 float min_rise_wire, float min_fall_wire, float max_tt_rise,
                                                 float max_tt_fall, float min_tt_rise, float min_tt_fall,
                                                 float max_rise_cap, float max_fall_cap, float min_rise_cap,
                                                 float min_fall_cap)
    : m_max_rise_cell_scale(max_rise_cell),
      m_max_fall_cell_scale(max_fall_cell),
      m_min_rise_cell_scale(min_rise_cell),
      m_min_fall_cell_scale(min_fall_cell),
      m_max_rise_wire_scale(max_rise_wire),
      m_max_fall_wire_scale(max_fall_wire),
      m_min_rise_wire_scale(min_rise_wire),
      m_min_fall_wire_scale(min_fall_wire),
      m_max_transition_time_rise_scale(max_tt_rise),
      m_max_transition_time_fall_scale(max_tt_fall),
      m_min_transition_time_rise_scale(min_tt_rise),
      m_min_transition_time_fall_scale(min_tt_fall),
      m_max_rise_cap_scale(max_rise_cap),
      m_max_fall_cap_scale(max_fall_cap),
      m_min_rise_cap_scale(min_rise_cap),
      m_min_fall_cap_scale(min_fall_cap) {}

// Walks the members as one run of floats starting at the first, which holds only while they stay
// adjacent and in the same order. Factors compound: 1.5 merged with 2.0 gives 3.0, and merging an
// identity changes nothing.
void DSPF_DELAY_SCALE_FACTOR::merge_two_scale_factors(const DSPF_DELAY_SCALE_FACTOR& other) {
    for (int i = 0; i < COUNT; ++i) values()[i] *= other.values()[i];
}

// "%g" keeps six significant digits, so factors that differ only beyond those give the same text.
// An identity prints as sixteen "1" joined by underscores.
std::string DSPF_DELAY_SCALE_FACTOR::str() const {
    std::string text;
    for (int i = 0; i < COUNT; ++i) {
        if (i != 0) text += '_';
        text += ZOLTRA::fmt_sprintf("%g", static_cast<double>(values()[i]));
    }
    return text;
}

// The sequence of transfers is the stored order of the factors, so moving, adding or dropping one
// changes the stored form.
void DSPF_DELAY_SCALE_FACTOR::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_max_rise_cell_scale);
    PDB_XFR_MEMBER(segment, m_max_fall_cell_scale);
    PDB_XFR_MEMBER(segment, m_min_rise_cell_scale);
    PDB_XFR_MEMBER(segment, m_min_fall_cell_scale);
    PDB_XFR_MEMBER(segment, m_max_rise_wire_scale);
    PDB_XFR_MEMBER(segment, m_max_fall_wire_scale);
    PDB_XFR_MEMBER(segment, m_min_rise_wire_scale);
    PDB_XFR_MEMBER(segment, m_min_fall_wire_scale);
    PDB_XFR_MEMBER(segment, m_max_transition_time_rise_scale);
    PDB_XFR_MEMBER(segment, m_max_transition_time_fall_scale);
    PDB_XFR_MEMBER(segment, m_min_transition_time_rise_scale);
    PDB_XFR_MEMBER(segment, m_min_transition_time_fall_scale);
    PDB_XFR_MEMBER(segment, m_max_rise_cap_scale);
    PDB_XFR_MEMBER(segment, m_max_fall_cap_scale);
    PDB_XFR_MEMBER(segment, m_min_rise_cap_scale);
    PDB_XFR_MEMBER(segment, m_min_fall_cap_scale);
    segment.end_object();
}
