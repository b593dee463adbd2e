// The whole-store operations of a timing corner.
#include "tsm/tdb/tdb_corner.h"

#include "tsm/tdb/tdb_check.h"
#include "tsm/tdb/tdb_netlist.h"

#include <cmath>
#include <utility>

// Sizes, backs up, merges, renumbers, measures and scales the delay stores of one corner. Vectors
// are indexed by edge or non-unate id and maps are keyed by node or edge id, so merge and reorder
// must take each store through the mapping of its own id kind, or an id would pick up another
// object's data. Save and restore copy whole stores, and the edge copy alone tells whether a
// backup exists.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_corner"

namespace {
// Works from the size, not the capacity: 1000 delays with fraction 0.25 ask for 1250 slots. A
// vector that already has that room is left alone.
void reserve_ahead(TDB_CORNER::EDGE_DELAYS& delays, double fraction) {
    const auto wanted = static_cast<std::size_t>(static_cast<double>(delays.size()) * (1.0 + fraction));
    if (wanted > delays.capacity()) delays.reserve(wanted);
}
}  // namespace

void TDB_CORNER::resize_arrays(const TDB_NETLIST& netlist) {
    m_edge_delays.resize(static_cast<std::size_t>(netlist.m_edges.size()));
    m_edge_non_unate_delays.resize(static_cast<std::size_t>(netlist.m_edges_non_unate_free_list.size()));
    // Without a hop manager the hop delays keep the size they had.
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
    TDB_CHECK(!xtalk_backup_exists(), "!xtalk_backup_exists()");
    m_pre_xtalk_re_hop_delays = m_re_hop_delays;
    m_pre_xtalk_edge_delays = m_edge_delays;
}

void TDB_CORNER::restore_pre_xtalk_delays() {
    if (!xtalk_backup_exists()) return;
    // Swapping hands the saved buffers back without copying records; the replaced delays sit in
    // the backup members until they are dropped below.
    std::swap(m_edge_delays, m_pre_xtalk_edge_delays);
    std::swap(m_re_hop_delays, m_pre_xtalk_re_hop_delays);
    m_pre_xtalk_re_hop_delays = TDB_RE_HOP_DELAYS();
    // Swapping with an empty temporary releases the buffer, which clear() would keep, and makes
    // xtalk_backup_exists() false so that a new save is allowed.
    EDGE_DELAYS().swap(m_pre_xtalk_edge_delays);
}

// ---------------------------------------------------------------- merge and reorder
namespace {
void merge_dense(TDB_CORNER::EDGE_DELAYS& dst, const TDB_CORNER::EDGE_DELAYS& src, const TDB_ID_MAPPER& mapper) {
    if (mapper.m_new_to_old.size() > dst.size()) dst.resize(mapper.m_new_to_old.size());
    for (const auto& [old_id, new_id] : mapper.m_mappings) {
        // Pairs with a negative id, or an old id past the end of src, are skipped, and dst keeps
        // what it has there.
        if (old_id < 0 || static_cast<std::size_t>(old_id) >= src.size() || new_id < 0) continue;
        if (static_cast<std::size_t>(new_id) >= dst.size()) dst.resize(static_cast<std::size_t>(new_id) + 1);
        dst[static_cast<std::size_t>(new_id)] = src[static_cast<std::size_t>(old_id)];
    }
}
}  // namespace

void TDB_CORNER::merge(const TDB_CORNER& src, const TDB_ID_MAPPER& nodes, const TDB_ID_MAPPER& edges,
                       const TDB_ID_MAPPER& non_unate_ids, const TDB_ID_MAPPER& hops, const TDB_ID_MAPPER& iterm_ids,
                       const TDB_ID_MAPPER& oterm_ids) {
    merge_dense(m_edge_delays, src.m_edge_delays, edges);
    merge_dense(m_edge_non_unate_delays, src.m_edge_non_unate_delays, non_unate_ids);
    tdb_merge_keyed(m_reg_delays, src.m_reg_delays, nodes);
    for (std::size_t type = 0; type < m_edge_spread_hash.size(); ++type)
        tdb_merge_keyed(m_edge_spread_hash[type], src.m_edge_spread_hash[type], edges);
    m_detailed_timing_mgr.merge(src.m_detailed_timing_mgr, nodes, edges);
    m_borrow_db.merge(src.m_borrow_db, nodes);
    m_re_hop_delays.merge(src.m_re_hop_delays, hops, iterm_ids, oterm_ids);
}

void TDB_CORNER::reorder(const TDB_FULL_PERMUTATION& nodes, const TDB_FULL_PERMUTATION& edges) {
    if (!m_edge_delays.empty()) {
        // The new table is as long as the permutation: with m_new_to_old {2, 0, 1}, delays {a, b,
        // c} become {c, a, b}.
        EDGE_DELAYS moved(edges.m_new_to_old.size());
        for (std::size_t i = 0; i < moved.size(); ++i) {
            // A negative old id becomes a huge unsigned value, fails the bound test and leaves the
            // new slot at its default.
            const auto old_id = static_cast<std::size_t>(edges.m_new_to_old[i]);
            if (old_id < m_edge_delays.size()) moved[i] = m_edge_delays[old_id];
        }
        m_edge_delays.swap(moved);
    }
    tdb_rekey(m_reg_delays, nodes);
    for (SPREAD_MAP& spreads : m_edge_spread_hash) tdb_rekey(spreads, edges);
    m_detailed_timing_mgr.reorder(nodes, edges);
    m_borrow_db.reorder(nodes);
}

void TDB_CORNER::reorder(const TDB_PARTIAL_PERMUTATION& nodes, const TDB_PARTIAL_PERMUTATION& edges) {
    if (!m_edge_delays.empty()) {
        const std::vector<int>& listed = edges.get_listed_ids();
        const std::vector<int>& sorted = edges.get_sorted_ids();
        std::vector<TDB_EDGE_DELAY> moved;
        moved.reserve(listed.size());
        // Reads every listed record before writing one, since old and new ids can overlap. Listed
        // {7, 3, 5} with sorted {3, 5, 7} sends 7 to 3, 3 to 5 and 5 to 7; moving in place would
        // overwrite 3 before it is read.
        for (int old_id : listed) {
            moved.push_back(static_cast<std::size_t>(old_id) < m_edge_delays.size()
                                ? m_edge_delays[static_cast<std::size_t>(old_id)]
                                : TDB_EDGE_DELAY{});
        }
        for (std::size_t k = 0; k < moved.size(); ++k) {
            const auto new_id = static_cast<std::size_t>(sorted[k]);
            // New ids beyond the table are dropped, so its length stays, and edges not listed are
            // untouched.
            if (new_id < m_edge_delays.size()) m_edge_delays[new_id] = moved[k];
        }
    }
    tdb_rekey(m_reg_delays, nodes);
    for (SPREAD_MAP& spreads : m_edge_spread_hash) tdb_rekey(spreads, edges);
    m_detailed_timing_mgr.reorder(nodes, edges);
    m_borrow_db.reorder(nodes);
}

void TDB_CORNER::get_memory_usage(TDB_MEMORY& report) const {
    m_borrow_db.get_memory_usage(report);
    report.add_line("Corner edge delays", m_edge_delays.size() + m_edge_non_unate_delays.size(),
                    16 * (m_edge_delays.capacity() + m_edge_non_unate_delays.capacity()));
    // An estimate from bucket and entry counts: 16 buckets with 10 entries give 8 * (16 + 40) =
    // 448 bytes.
    report.add_line("Corner register micro delays", m_reg_delays.size(),
                    8 * (static_cast<std::size_t>(m_reg_delays.bucket_count()) + 4 * m_reg_delays.size()));
    m_re_hop_delays.get_memory_usage(report);
    std::size_t entries = 0;
    std::size_t bytes = 0;
    for (const SPREAD_MAP& spreads : m_edge_spread_hash) {
        entries += spreads.size();
        bytes += 8 * (static_cast<std::size_t>(spreads.bucket_count()) + 4 * spreads.size());
    }
    report.add_line("Corner edge spreads", entries, bytes);
}

// ---------------------------------------------------------------- debugging aids
void TDB_CORNER::debug_copy_data(const TDB_CORNER& src) {
    m_edge_delays = src.m_edge_delays;
    m_edge_non_unate_delays = src.m_edge_non_unate_delays;
    m_reg_delays = src.m_reg_delays;
    m_re_hop_delays = src.m_re_hop_delays;
    m_edge_spread_hash = src.m_edge_spread_hash;
}

void TDB_CORNER::debug_scale_data(float factor) {
    if (std::fabs(factor - 1.0f) < 0.0001f) return;
    const auto scale = [factor](std::int32_t& delay) {
        // Scaling the unset marker would make it read as a real delay. Set delays round to the
        // nearest integer, halves away from zero: 25 times 1.5 is 37.5 and becomes 38.
        if (delay != TDB_UNSET_DELAY)
            delay = static_cast<std::int32_t>(std::lround(static_cast<double>(delay) * factor));
    };
    for (EDGE_DELAYS* delays : {&m_edge_delays, &m_edge_non_unate_delays})
        for (TDB_EDGE_DELAY& record : *delays)
            for (std::int32_t& delay : record.m_delays) scale(delay);
    for (auto& entry : m_reg_delays)
        for (std::int32_t& delay : entry.second.m_micro_delays) scale(delay);
    auto& hops = m_re_hop_delays.m_re_delays;
    // Counts 256 ids per page entry, so 3 entries mean scanning ids 0 to 767; ids without a record
    // are skipped below.
    const int ids = static_cast<int>(hops.num_page_entries()) << 8;
    for (int id = 0; id < ids; ++id) {
        TDB_RE_HOP_DELAYS::RE_DELAY* record = hops.find(id);
        if (record == nullptr) continue;
        for (float* delay : {&record->m_max_rise_delay, &record->m_max_fall_delay, &record->m_min_rise_delay,
                             &record->m_min_fall_delay})
            if (*delay != DTM_ILLEGAL_FLOAT_DELAY) *delay *= factor;
    }
}
