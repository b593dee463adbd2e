// The parasitics library's names: its enumerations and the classes other
// headers refer to without their definitions.
#pragma once

#include <cstdint>

#include "platform/pdb/pdb_fwd.h"

// The data modes of parasitic (DSPF) data: one kind of extraction per
// route-info archive. DSPF_DATA_MODE_MAX is both the number of modes and the
// invalid mode (named "INVALID").
enum DSPF_DATA_MODE : std::uint32_t {
    DSPF_DATA_MODE_XTALK = 0,
    DSPF_DATA_MODE_CLOCKS = 1,
    DSPF_DATA_MODE_DUNMIST = 2,
    DSPF_DATA_MODE_REDUNDANCY = 3,
    DSPF_DATA_MODE_CHAIN = 4,
    DSPF_DATA_MODE_CLKREDCT = 5,
    DSPF_DATA_MODE_UFICT = 6,
    DSPF_DATA_MODE_RED_TAX = 7,
    DSPF_DATA_MODE_REDUNDANCY_PRINT = 8,
    DSPF_DATA_MODE_MAX = 9,
};

class DSPF_ROUTE_INFO_MANAGER;
class DSPF_ROUTE_INFO_PARAMETERS;
class DSPF_SRAM_INDICES;
class DSPF_GIDMAP;
class DSPF_DELAY;
class DSPF_DELAY_SCALE_FACTOR;
class DSPF_SIGMA_FACTOR;
class DSPF_LINKER_TABLE;
class DSPF_DELAY_INFO;
class DSPF_DELAY_INFO_COMMON;
class DSPF_DELAY_INFO_NOCORNER;
class DSPF_DELAY_CORNER_MANAGER;
class DSPF_PIN_TO_PIN_DATA;
class DSPF_RE_REDUCED_GRAPH;

// Typed 32-bit ids of the circuit database: the same number means different
// things under different tags, so the tags keep them apart. INVALID (all
// ones) is no id.
namespace DSPF {

template <class TAG, class VALUE>
class ID_WRAPPER {
  public:
    static constexpr VALUE INVALID_VALUE = static_cast<VALUE>(~VALUE{0});

    constexpr ID_WRAPPER() = default;
    constexpr explicit ID_WRAPPER(VALUE value) : m_value(value) {}
    static constexpr ID_WRAPPER invalid() { return ID_WRAPPER(); }

    constexpr VALUE value() const { return m_value; }
    constexpr bool valid() const { return m_value != INVALID_VALUE; }
    constexpr auto operator<=>(ID_WRAPPER const&) const = default;

    // Stored form: begin object, "m_id" (32-bit), end object. The entry is
    // registered by the library that stores the id (DSPF_PHYSICAL_ID only).
    template <class SEG>
    void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("m_id", __LINE__);
        segment.xfr_int32(&m_value);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<ID_WRAPPER> s_thunk;

  private:
    VALUE m_value = INVALID_VALUE;
};

}  // namespace DSPF

struct DSPF_PHYSICAL_ID_TAG;
struct DSPF_CIRCUIT_ID_TAG;
// The position of an element's circuit in the database its circuits were
// first stored in.
using DSPF_PHYSICAL_ID = DSPF::ID_WRAPPER<DSPF_PHYSICAL_ID_TAG, unsigned int>;
// The position of a circuit in the database that holds the gid map.
using DSPF_CIRCUIT_ID = DSPF::ID_WRAPPER<DSPF_CIRCUIT_ID_TAG, unsigned int>;
// The raw value of an element that should have a circuit and has none: no
// circuit wherever an id is produced.
inline constexpr unsigned int DSPF_EMPTY_BUT_EXPECTED = 0xFFFFFFFEu;
