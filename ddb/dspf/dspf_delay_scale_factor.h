// The scale factor of a routing delay: sixteen multipliers, one per float of
// the delay record (ddb/dspf/dspf_delay.h), in the record's field order. A
// default factor is the identity (all 1.0). Factors are classed by what they
// scale (TRD_SCALE_CLASS); the class texts are those of the factor files.
//
//     DSPF_DELAY_SCALE_FACTOR f;                        // identity
//     f.merge_two_scale_factors(other);                 // member-wise product
//     TRD_SCALE_CLASS c = get_scale_class_from_string("EOL");
#pragma once

#include <string>

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

enum TRD_SCALE_CLASS : unsigned {
    TRD_SCALE_CLASS_PSIJ = 0,
    TRD_SCALE_CLASS_EOL = 1,
    TRD_SCALE_CLASS_ODV = 2,
    TRD_SCALE_CLASS_DEV_ELEM = 3,
    TRD_SCALE_CLASS_OTHER = 4,
};

// "PSIJ", "EOL", "ODV", "DEV_ELEM", "OTHER" (exact); any other text is the
// internal error "Invalid scaling class %s".
TRD_SCALE_CLASS get_scale_class_from_string(const std::string& text);

class DSPF_DELAY_SCALE_FACTOR : public PDB_OBJECT {
  public:
    DSPF_DELAY_SCALE_FACTOR() = default;
    DSPF_DELAY_SCALE_FACTOR(float max_rise_cell, float max_fall_cell, float min_rise_cell, float min_fall_cell,
                            float max_rise_wire, float max_fall_wire, float min_rise_wire, float min_fall_wire,
                            float max_tt_rise, float max_tt_fall, float min_tt_rise, float min_tt_fall,
                            float max_rise_cap, float max_fall_cap, float min_rise_cap, float min_fall_cap);

    // Multiplies each factor by the same factor of `other`.
    void merge_two_scale_factors(const DSPF_DELAY_SCALE_FACTOR& other);
    // The sixteen factors, "%g" each, joined by "_" (debug output).
    std::string str() const;

    // The sixteen factors in field order, for loops over all of them.
    static constexpr int COUNT = 16;
    float* values() { return &m_max_rise_cell_scale; }
    const float* values() const { return &m_max_rise_cell_scale; }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_DELAY_SCALE_FACTOR> s_thunk;

    float m_max_rise_cell_scale = 1.0f;
    float m_max_fall_cell_scale = 1.0f;
    float m_min_rise_cell_scale = 1.0f;
    float m_min_fall_cell_scale = 1.0f;
    float m_max_rise_wire_scale = 1.0f;
    float m_max_fall_wire_scale = 1.0f;
    float m_min_rise_wire_scale = 1.0f;
    float m_min_fall_wire_scale = 1.0f;
    float m_max_transition_time_rise_scale = 1.0f;
    float m_max_transition_time_fall_scale = 1.0f;
    float m_min_transition_time_rise_scale = 1.0f;
    float m_min_transition_time_fall_scale = 1.0f;
    float m_max_rise_cap_scale = 1.0f;
    float m_max_fall_cap_scale = 1.0f;
    float m_min_rise_cap_scale = 1.0f;
    float m_min_fall_cap_scale = 1.0f;
};
static_assert(sizeof(DSPF_DELAY_SCALE_FACTOR) == 64, "sixteen floats, nothing else");
