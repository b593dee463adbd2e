// The stored forms of the manager's per-terminal records.
#include "db/amm/amm_atom_mod_db.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

MEM_INITIALIZER s_mem_initializer("AMM");

using AMM_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_AMM_SEG_BASE>;

}  // namespace

void operator<<(AMM_ATOM_MOD_DB::OTERM_TABLE& map, AMM_SEGMENT& segment) {
    map.xfr_entries(
        segment,
        [&segment](AMM_FLAGS& flags) {
            // One function serves both directions. When writing, the word goes out and comes back
            // unchanged; when reading, the segment replaces it, so the flags have to be rebuilt
            // from it afterwards.
            std::uint64_t word = flags.get_word();
            segment.xfr_int64(&word);
            flags = AMM_FLAGS(word);
        },
        8);
}

// The table's own form (`map << segment` would name this function again).
void operator<<(AMM_ATOM_MOD_DB::ITERM_TABLE& map, AMM_SEGMENT& segment) { map.operator<<(segment); }

void AMM_ITERM_INFO::operator<<(AMM_SEGMENT& segment) {
    // Writing and reading both run these calls, so adding, removing or reordering a member changes
    // the stored form for both.
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_slack);
    PDB_XFR_MEMBER(segment, m_hold_slack);
    PDB_XFR_MEMBER(segment, m_slack_ratio);
    PDB_XFR_MEMBER(segment, m_vpr_min_delay_budget);
    PDB_XFR_MEMBER(segment, m_vpr_max_delay_budget);
    segment.end_object();
}

void AMM_ATOM_MOD_DB::operator<<(AMM_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_oterm_info);
    // The output map stores plain flag words, while the input map stores references to records,
    // whose contents go through AMM_ITERM_INFO's own operator.
    PDB_XFR_MEMBER(segment, m_iterm_info);
    segment.end_object();
}
