// Stored form of a timing corner: its ten stored members in declaration
// order. A corner is the root object of a corner model's archive.
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_corner.h"

#include <string>

namespace {
MEM_INITIALIZER s_mem_initializer("TDB");
}  // namespace

void TDB_CORNER::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_timing_model);
    PDB_XFR_MEMBER(segment, m_edge_delays);
    PDB_XFR_MEMBER(segment, m_edge_non_unate_delays);
    PDB_XFR_MEMBER(segment, m_reg_delays);
    PDB_XFR_MEMBER(segment, m_re_hop_delays);
    PDB_XFR_MEMBER(segment, m_detailed_timing_mgr);
    PDB_XFR_MEMBER(segment, m_borrow_db);
    segment.set_member("m_edge_spread_hash", __LINE__);
    segment.begin_group();
    for (SPREAD_MAP& spreads : m_edge_spread_hash) {
        segment.set_member("val", __LINE__);
        spreads << segment;
    }
    segment.end_group();
    PDB_XFR_MEMBER(segment, m_pre_xtalk_edge_delays);
    PDB_XFR_MEMBER(segment, m_pre_xtalk_re_hop_delays);
    segment.end_object();
}
