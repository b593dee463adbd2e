// The stored form of the pin-to-pin delay records.
#include "ddb/dspf/dspf_pin_to_pin_data.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

namespace {
MEM_INITIALIZER s_mem_initializer("DSPF");
}  // namespace

// The two vectors travel in this fixed order between begin_object and end_object; changing the
// order or the member names changes the stored format.
void DSPF_PIN_TO_PIN_DATA::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_pin_pair_vector);
    PDB_XFR_MEMBER(segment, m_pin_to_pin_delays);
    segment.end_object();
}
