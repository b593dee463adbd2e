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
    segment.set_member("m_timing_model", __LINE__);
    m_timing_model << segment;
    segment.set_member("m_edge_delays", __LINE__);
    m_edge_delays << segment;
    segment.set_member("m_edge_non_unate_delays", __LINE__);
    m_edge_non_unate_delays << segment;
    segment.set_member("m_reg_delays", __LINE__);
    m_reg_delays << segment;
    segment.set_member("m_re_hop_delays", __LINE__);
    m_re_hop_delays << segment;
    segment.set_member("m_detailed_timing_mgr", __LINE__);
    m_detailed_timing_mgr << segment;
    segment.set_member("m_borrow_db", __LINE__);
    m_borrow_db << segment;
    segment.set_member("m_edge_spread_hash", __LINE__);
    segment.begin_group();
    for (SPREAD_MAP& spreads : m_edge_spread_hash) {
        segment.set_member("val", __LINE__);
        spreads << segment;
    }
    segment.end_group();
    segment.set_member("m_pre_xtalk_edge_delays", __LINE__);
    m_pre_xtalk_edge_delays << segment;
    segment.set_member("m_pre_xtalk_re_hop_delays", __LINE__);
    m_pre_xtalk_re_hop_delays << segment;
    segment.end_object();
}
