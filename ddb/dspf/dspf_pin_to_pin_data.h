// Pin-to-pin delay records: pairs of 16-bit pin numbers and one 32-bit value
// per pair. Nothing in the system interprets the values; the record is kept
// and stored as the device data gives it.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

class DSPF_PIN_TO_PIN_DATA : public PDB_OBJECT {
  public:
    std::vector<std::pair<std::int16_t, std::int16_t>> m_pin_pair_vector;
    std::vector<std::uint32_t> m_pin_to_pin_delays;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_PIN_TO_PIN_DATA> s_thunk;
};
