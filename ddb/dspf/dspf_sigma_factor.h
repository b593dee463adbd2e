// The sigma factor of a routing delay: a sigma and the number of sigmas,
// both 0 by default. Factors are classed as random or spatial
// (TRD_SIGMA_CLASS); the class texts are those of the factor files.
#pragma once

#include <string>

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

enum TRD_SIGMA_CLASS : unsigned {
    TRD_SIGMA_CLASS_RANDOM = 0,
    TRD_SIGMA_CLASS_SPATIAL = 1,
};

// "RANDOM", "SPATIAL" (exact); any other text is the internal error
// "Invalid sigma class %s".
TRD_SIGMA_CLASS get_sigma_class_from_string(const std::string& text);

class DSPF_SIGMA_FACTOR : public PDB_OBJECT {
  public:
    DSPF_SIGMA_FACTOR() = default;
    DSPF_SIGMA_FACTOR(float sigma, float num_sigma) : m_sigma(sigma), m_num_sigma(num_sigma) {}
    float get_sigma() const { return m_sigma; }
    float get_num_sigma() const { return m_num_sigma; }

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_SIGMA_FACTOR> s_thunk;

    float m_sigma = 0.0f;
    float m_num_sigma = 0.0f;
};
