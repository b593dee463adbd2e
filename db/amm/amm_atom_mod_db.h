// The manager's stored per-terminal records: the rule flags of every atom
// output terminal and the timing record of described input terminals.
//
// Keys name a terminal by value, not by address: bits 0-31 the atom id,
// bits 32-47 the terminal's literal index, bits 48-63 its port type (for an
// output terminal the port it is used as). AMM_ATOM_MOD_DB owns both maps
// but not the AMM_ITERM_INFO records the input map points to: emptying or
// destroying the map deletes no record.
//
// Both classes are persisted through one serialiser each (used to write and
// to read), registered in db_amm__pdb.def:
//
//     PDB_SEGMENT writer(true, "amm");
//     void* root = &db;
//     writer.run(&pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_AMM_SEG_BASE>, AMM_ATOM_MOD_DB>, root);
//
// The stored order of map entries is the map's iteration order and carries
// no meaning; stored data that repeats a key is refused when read.
#pragma once

#include <cstdint>

#include "db/amm/amm_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

// The timing information of one atom input terminal; a constructed record
// that was not filled carries the defaults below.
class AMM_ITERM_INFO : public PDB_OBJECT {
  public:
    std::int32_t m_slack = 2147483647;
    std::int32_t m_hold_slack = 2147483647;
    double m_slack_ratio = 1.0;
    float m_vpr_min_delay_budget = -1.0f;
    float m_vpr_max_delay_budget = -1.0f;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_AMM_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<AMM_ITERM_INFO> s_thunk;
};

class AMM_ATOM_MOD_DB : public PDB_OBJECT {
  public:
    using OTERM_TABLE = KTL_HASH_LITE<std::uint64_t, AMM_FLAGS>;
    using ITERM_TABLE = KTL_HASH_LITE<std::uint64_t, AMM_ITERM_INFO*>;
    OTERM_TABLE m_oterm_info;  // output-terminal key -> rule flags
    ITERM_TABLE m_iterm_info;  // input-terminal key -> timing record (not owned)

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_AMM_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<AMM_ATOM_MOD_DB> s_thunk;
};

// The stored forms of the two maps: the count, then per entry in bucket
// order the key and the value (a flag word; an object reference).
void operator<<(AMM_ATOM_MOD_DB::OTERM_TABLE& map, PDB_SEGMENT_TEMPLATE<PDB_AMM_SEG_BASE>& segment);
void operator<<(AMM_ATOM_MOD_DB::ITERM_TABLE& map, PDB_SEGMENT_TEMPLATE<PDB_AMM_SEG_BASE>& segment);
