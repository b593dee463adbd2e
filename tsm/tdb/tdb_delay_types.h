// The delay records of the timing netlist and their enumerations.
//
// Delays are signed 32-bit picoseconds. TDB_UNSET_DELAY (-2147483647) marks a
// delay that does not exist or was never given; a slot that was just created
// or cleared holds zeros, not the unset delay.
//
// An edge has one slot (TDB_EDGE_DELAY: max rise, max fall, min rise, min
// fall, rise and fall naming the transition at the destination) in every
// corner, and a non-unate edge a second one. Register micro delays
// (TDB_MICRO_DELAY_STRUCT) and min/max spreads (TDB_EDGE_MIN_MAX_SPREAD) are
// kept only for the nodes and edges that have them.
#pragma once

#include "platform/gen/big_time.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_fwd.h"

#include <array>
#include <cstdint>

// The unateness of a timing arc.
enum CDB_UNATENESS_ENUM : std::int32_t {
    CDB_POS_UNATE = 0,
    CDB_NEG_UNATE = 1,
    CDB_NON_UNATE = 2,
    CDB_INDEPENDENT_UNATE = 3,
};

enum TDB_MAXMIN : std::int32_t { TDB_MAX = 0, TDB_MIN = 1 };

enum TDB_DELAY_EDGE : std::int32_t {
    TDB_RISE = 0,
    TDB_FALL = 1,
    TDB_UNDEF = 2,
    TDB_RR = 3,
    TDB_RF = 4,
    TDB_FR = 5,
    TDB_FF = 6,
};

enum TDB_DELAY_ELEMENT_ENUM : std::int32_t { TDB_IC = 0, TDB_CELL = 1 };

enum TDB_REGISTER_MICRO_DELAY : std::int32_t {
    TDB_TCH = 0,
    TDB_TCL = 1,
    TDB_TMIN = 2,
    TDB_TBR = 3,
    TDB_TBF = 4,
    TDB_NUM_MICRO_DELAYS = 5,
};

// 0 psij, 1 eol, 2 odv, 3 cell odv, 4 redundancy, 5 seam wire type, 6 sector
// wire type, 7 sector id, 8 redundancy repair region.
enum TDB_MIN_MAX_SPREAD_TYPE : std::int32_t {
    TDB_MIN_MAX_SPREAD_PSIJ = 0,
    TDB_MIN_MAX_SPREAD_EOL = 1,
    TDB_MIN_MAX_SPREAD_WIRE_ODV = 2,
    TDB_MIN_MAX_SPREAD_CELL_ODV = 3,
    TDB_MIN_MAX_SPREAD_REDUNDANCY = 4,
    TDB_MIN_MAX_SPREAD_SEAM_WIRE_TYPE = 5,
    TDB_MIN_MAX_SPREAD_SECTOR_WIRE_TYPE = 6,
    TDB_MIN_MAX_SPREAD_ODV_SECTOR_ID = 7,
    TDB_MIN_MAX_SPREAD_REDUNDANCY_REPAIR = 8,
    TDB_MIN_MAX_SPREAD_MAX = 9,
};

// One delay slot: [0] max rise, [1] max fall, [2] min rise, [3] min fall.
struct TDB_EDGE_DELAY {
    std::array<std::int32_t, 4> m_delays{0, 0, 0, 0};

    // Stored form: the four values as one raw block of 16 bytes.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_EDGE_DELAY> s_thunk;

    friend bool operator==(const TDB_EDGE_DELAY&, const TDB_EDGE_DELAY&) = default;
};

// The spreads of one edge for one spread type.
struct TDB_EDGE_MIN_MAX_SPREAD {
    std::int32_t m_rr_spread = 0;
    std::int32_t m_rf_spread = 0;
    std::int32_t m_fr_spread = 0;
    std::int32_t m_ff_spread = 0;

    // Stored form: the four spreads in order.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_EDGE_MIN_MAX_SPREAD> s_thunk;

    friend bool operator==(const TDB_EDGE_MIN_MAX_SPREAD&, const TDB_EDGE_MIN_MAX_SPREAD&) = default;
};

// The register micro delays of one node, indexed by TDB_REGISTER_MICRO_DELAY.
struct TDB_MICRO_DELAY_STRUCT : public PDB_OBJECT {
    std::array<std::int32_t, TDB_NUM_MICRO_DELAYS> m_micro_delays{0, 0, 0, 0, 0};

    // Stored form: the five values as one raw block of 20 bytes.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_MICRO_DELAY_STRUCT> s_thunk;

    friend bool operator==(const TDB_MICRO_DELAY_STRUCT& a, const TDB_MICRO_DELAY_STRUCT& b) {
        return a.m_micro_delays == b.m_micro_delays;
    }
};

// A clock period and frequency attached to an edge (PLL clock information).
struct TDB_EDGE_CDB_TSM_DELAY_FREQ {
    std::int32_t m_edge_id = 0;
    std::int32_t m_period = 0;
    BIG_FREQUENCY m_frequency;

    // Stored form: "m_edge_id", "m_period", then the frequency's own.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_EDGE_CDB_TSM_DELAY_FREQ> s_thunk;
};
