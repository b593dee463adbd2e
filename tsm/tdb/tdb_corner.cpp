// The whole-store operations of a timing corner.
#include "tsm/tdb/tdb_corner.h"

#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_netlist.h"

#include <utility>

namespace {
void reserve_ahead(TDB_CORNER::EDGE_DELAYS& delays, double fraction) {
    const auto wanted = static_cast<std::size_t>(static_cast<double>(delays.size()) * (1.0 + fraction));
    if (wanted > delays.capacity()) delays.reserve(wanted);
}
}  // namespace

void TDB_CORNER::resize_arrays(const TDB_NETLIST& netlist) {
    m_edge_delays.resize(static_cast<std::size_t>(netlist.m_edges.size()));
    m_edge_non_unate_delays.resize(static_cast<std::size_t>(netlist.m_edges_non_unate_free_list.size()));
    if (netlist.m_re_hop_mgr != nullptr) m_re_hop_delays.resize(*netlist.m_re_hop_mgr);
}

void TDB_CORNER::incr_reserve(double fraction) {
    reserve_ahead(m_edge_delays, fraction);
    reserve_ahead(m_edge_non_unate_delays, fraction);
    m_re_hop_delays.incr_reserve(fraction);
}

void TDB_CORNER::shrink_to_fit() {
    m_edge_delays.shrink_to_fit();
    m_edge_non_unate_delays.shrink_to_fit();
    m_re_hop_delays.shrink_to_fit();
}

void TDB_CORNER::save_pre_xtalk_delays() {
    if (xtalk_backup_exists())
        MSG_INTERNAL_ERROR::report("!xtalk_backup_exists()", "TDB", "tsm/tdb/tdb_corner", __LINE__);
    m_pre_xtalk_re_hop_delays = m_re_hop_delays;
    m_pre_xtalk_edge_delays = m_edge_delays;
}

void TDB_CORNER::restore_pre_xtalk_delays() {
    if (!xtalk_backup_exists()) return;
    std::swap(m_edge_delays, m_pre_xtalk_edge_delays);
    std::swap(m_re_hop_delays, m_pre_xtalk_re_hop_delays);
    m_pre_xtalk_re_hop_delays = TDB_RE_HOP_DELAYS();
    EDGE_DELAYS().swap(m_pre_xtalk_edge_delays);
}
