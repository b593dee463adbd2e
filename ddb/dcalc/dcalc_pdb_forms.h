// Stored forms shared by the delay-calculation classes: the unit scalars and
// the two-by-two value sets DCALC_TIMING_DATA<T>.
//
// The unit scalars (DCALC_DELAY_NS, DCALC_TRANSITION_TIME_NS,
// DCALC_CAPACITANCE_PF, DCALC_RESISTANCE_KOHM) are plain floats in memory,
// but each stored value is an object of its own: its unit's record entry,
// the member name of the unit ("m_delay", "m_transition_time",
// "m_capacitance", "m_resistance"), the float. The DCALC_PDB_* records below
// carry those entries (and are what an archive names for such an object).
//
// A value set is an object of the set's entry holding the four values row by
// row, [0][0], [0][1], [1][0], [1][1]; the outer element index is the row,
// the element index the column, each value a nested scalar object.
#pragma once

#include <cstddef>

#include "ddb/dcalc/dcalc_timing_data.h"
#include "platform/pdb/pdb_fwd.h"

struct DCALC_PDB_DELAY_NS {
    float m_delay = DCALC_TIMING_DATA_INVALID_VALUE;
    static constexpr const char* MEMBER = "m_delay";
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_PDB_DELAY_NS> s_thunk;
};
struct DCALC_PDB_TRANSITION_TIME_NS {
    float m_transition_time = DCALC_TIMING_DATA_INVALID_VALUE;
    static constexpr const char* MEMBER = "m_transition_time";
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_PDB_TRANSITION_TIME_NS> s_thunk;
};
struct DCALC_PDB_CAPACITANCE_PF {
    float m_capacitance = DCALC_TIMING_DATA_INVALID_VALUE;
    static constexpr const char* MEMBER = "m_capacitance";
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_PDB_CAPACITANCE_PF> s_thunk;
};
struct DCALC_PDB_RESISTANCE_KOHM {
    float m_resistance = DCALC_TIMING_DATA_INVALID_VALUE;
    static constexpr const char* MEMBER = "m_resistance";
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_PDB_RESISTANCE_KOHM> s_thunk;
};

// A model's stored values lie within the bounds of the calculation (see
// dcalc_bounds.h; the unset markers aside): a value beyond them, or one that
// is no number, ends the transfer with the persistence error of the segment
// (a corrupt archive when reading, a failed write naming the archive when
// writing), so no such value is written or read into a model.
void dcalc_pdb_check_bounds(const float* values, std::size_t count);

// One float as a nested object of the unit RECORD.
template <class RECORD>
void dcalc_pdb_xfr_scalar(PDB_BASE_SEGMENT& segment, float& value);

// A value set of floats; RECORD names the unit of its values. Writing takes
// the set as it is; reading overwrites all four values.
template <class RECORD>
void dcalc_pdb_xfr_timing_data(PDB_BASE_SEGMENT& segment, DCALC_TIMING_DATA<float>& data);

extern template void dcalc_pdb_xfr_scalar<DCALC_PDB_DELAY_NS>(PDB_BASE_SEGMENT&, float&);
extern template void dcalc_pdb_xfr_scalar<DCALC_PDB_TRANSITION_TIME_NS>(PDB_BASE_SEGMENT&, float&);
extern template void dcalc_pdb_xfr_scalar<DCALC_PDB_CAPACITANCE_PF>(PDB_BASE_SEGMENT&, float&);
extern template void dcalc_pdb_xfr_scalar<DCALC_PDB_RESISTANCE_KOHM>(PDB_BASE_SEGMENT&, float&);
extern template void dcalc_pdb_xfr_timing_data<DCALC_PDB_DELAY_NS>(PDB_BASE_SEGMENT&, DCALC_TIMING_DATA<float>&);
extern template void dcalc_pdb_xfr_timing_data<DCALC_PDB_TRANSITION_TIME_NS>(PDB_BASE_SEGMENT&,
                                                                             DCALC_TIMING_DATA<float>&);
extern template void dcalc_pdb_xfr_timing_data<DCALC_PDB_CAPACITANCE_PF>(PDB_BASE_SEGMENT&, DCALC_TIMING_DATA<float>&);
