// The routing-hop delays of one corner: own delays from partial sums,
// spreads, slews, dense and sparse population, subtree deletion, merge and
// the stored form.
#include "tsm/tdb/tdb_re_hop_delays.h"

#include <utility>

#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_memory.h"
#include "tsm/tdb/tdb_check.h"

#define TDB_SOURCE_UNIT "tsm/tdb/tdb_re_hop_delays"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// The accessors' checks report under their header's path.
constexpr const char* s_accessor_unit = "h/tdb_re_hop_delays_sys";

// Both users turn the type into an index of m_min_max_spreads, whose length is
// TDB_MIN_MAX_SPREAD_MAX, so the bound is tested before that access. The line is a parameter so
// that the report points at the calling accessor.
void check_type(TDB_MIN_MAX_SPREAD_TYPE type, int line) {
    if (!(type < TDB_MIN_MAX_SPREAD_MAX))
        ::MSG_INTERNAL_ERROR::report("type < TDB_MIN_MAX_SPREAD_MAX", TDB_MODULE_TAG, TDB_SOURCE_UNIT, line);
}

// The unateness of a hop's node: 2 (unknown) for a free hop.
std::uint8_t unateness_of(const TDB_RE_HOP_MANAGER& hops, int id) {
    const auto& forest = hops.get_forest();
    return forest.is_free(id) ? static_cast<std::uint8_t>(TDB_UNKNOWN_UNATE) : forest.get_node(id).m_unateness;
}

void debug_count(const char* format, int count) {
    if (msg_vdebug_is_enabled(MSG_D_LEVEL_2)) msg_vdebug_impl(MSG_D_LEVEL_2, format, count);
}

}  // namespace

// The swap has to come before the additions, because the delays of other already refer to the
// transition at its own output. Example: a positive sum with maximum rise 10 and fall 20, followed
// by an inverting hop of rise 3 and fall 4, becomes 20 and 10 after the swap, then 23 and 14, with
// unateness 1. get_re_hop undoes this step.
void TDB_RE_HOP::sum_with_unateness(const TDB_RE_HOP& other) {
    if (other.m_unateness != 0) {
        std::swap(m_max_rise_delay, m_max_fall_delay);
        std::swap(m_min_rise_delay, m_min_fall_delay);
        m_unateness = m_unateness == 0 ? 1 : 0;
    }
    m_max_rise_delay += other.m_max_rise_delay;
    m_max_fall_delay += other.m_max_fall_delay;
    m_min_rise_delay += other.m_min_rise_delay;
    m_min_fall_delay += other.m_min_fall_delay;
}

// ---------------------------------------------------------------- queries
const TDB_RE_HOP_DELAYS::RE_DELAY& TDB_RE_HOP_DELAYS::checked_record(int id, const char* text, int line) const {
    // The check precedes the indexing because a record can be addressed only on a page that
    // exists. The caller's text tells which id failed, so get_re_hop can distinguish a missing hop
    // from a missing parent.
    if (!has_re_hop(id)) ::MSG_INTERNAL_ERROR::report(text, TDB_MODULE_TAG, s_accessor_unit, line);
    return m_re_delays[id];
}

TDB_RE_HOP TDB_RE_HOP_DELAYS::get_partial_sum(const TDB_RE_HOP_MANAGER& hops, int id) const {
    const RE_DELAY& record = checked_record(id, "has_re_hop(id)", __LINE__);
    // The record holds only delays; the unateness comes from the forest node, so it is shared by
    // all corners.
    return {unateness_of(hops, id), record.m_max_rise_delay, record.m_max_fall_delay, record.m_min_rise_delay,
            record.m_min_fall_delay};
}

TDB_RE_HOP TDB_RE_HOP_DELAYS::get_re_hop(const TDB_RE_HOP_MANAGER& hops, int id) const {
    const RE_DELAY& record = checked_record(id, "has_re_hop(id)", __LINE__);
    const std::uint8_t unateness = unateness_of(hops, id);
    const int parent_id = hops.get_forest().get_parent(id);
    // A root has nothing above it, so its partial sum already is its own delay and its node's
    // unateness is returned unchanged.
    if (parent_id == TDB_RE_HOP_MANAGER::FOREST::invalid_id) {
        return {unateness, record.m_max_rise_delay, record.m_max_fall_delay, record.m_min_rise_delay,
                record.m_min_fall_delay};
    }
    // The subtraction needs a set delay on the parent too, which is why populate_re_subtree in
    // sparse mode fills a subtree only below a parent that has one.
    const RE_DELAY& parent = checked_record(parent_id, "has_re_hop(parent_id)", __LINE__);
    // A node's unateness is compounded from the root, like its partial sum. Equal values on hop
    // and parent therefore mean that the hop itself keeps the transition, and it is returned as
    // positive. Example: partial rise 23 under a parent rise of 20 gives an own rise of 3.
    if (unateness == unateness_of(hops, parent_id)) {
        return {0, record.m_max_rise_delay - parent.m_max_rise_delay, record.m_max_fall_delay - parent.m_max_fall_delay,
                record.m_min_rise_delay - parent.m_min_rise_delay, record.m_min_fall_delay - parent.m_min_fall_delay};
    }
    // The hop inverts the transition: its rise follows the parent's fall.
    return {1, record.m_max_rise_delay - parent.m_max_fall_delay, record.m_max_fall_delay - parent.m_max_rise_delay,
            record.m_min_rise_delay - parent.m_min_fall_delay, record.m_min_fall_delay - parent.m_min_rise_delay};
}

TDB_RE_MIN_MAX_SPREAD TDB_RE_HOP_DELAYS::get_min_max_spread_for_type(const TDB_RE_HOP_MANAGER& hops, int id,
                                                                     TDB_MIN_MAX_SPREAD_TYPE type) const {
    check_type(type, __LINE__);
    const float derate = m_global_high_frequency_derate;
    // Once the derate is set, stored entries of this type are no longer consulted. A derate of 1.0
    // or less gives a spread of zero, and returning early also spares the hop the need for a delay
    // record.
    if (type == TDB_MIN_MAX_SPREAD_PSIJ && derate != -1.0f) {
        if (!(derate > 1.0f)) return {};
        const TDB_RE_HOP own = get_re_hop(hops, id);
        // The spread is the part of the own maximum delay that dividing by the derate takes away.
        // Example: an own rise of 100 ps with a derate of 1.25 gives 100 - 80 = 20 ps.
        return {own.m_max_rise_delay - own.m_max_rise_delay / derate,
                own.m_max_fall_delay - own.m_max_fall_delay / derate};
    }
    const SPREADS& spreads = m_min_max_spreads[static_cast<std::size_t>(type)];
    auto it = spreads.find(id);
    return it != spreads.end() ? it->second : TDB_RE_MIN_MAX_SPREAD{};
}

TDB_SLEW TDB_RE_HOP_DELAYS::get_slew(const std::vector<TDB_SLEW>& slews, int id) {
    TDB_CHECK_IN(s_accessor_unit, id >= 0, "id >= 0");
    // The tables grow only when they are sized or merged, so a valid term id may lie past the end;
    // it reads as unset, while a negative id fails the check above.
    return static_cast<std::size_t>(id) < slews.size() ? slews[static_cast<std::size_t>(id)] : TDB_SLEW{};
}

TAPI_DETAILED_TIMING_GRAPH TDB_RE_HOP_DELAYS::get_re_hop_detailed_graph(int id) const {
    auto it = m_re_hop_to_detailed_graph.find(id);
    return it != m_re_hop_to_detailed_graph.end() ? it->second : TAPI_DETAILED_TIMING_GRAPH();
}

void TDB_RE_HOP_DELAYS::get_memory_usage(TDB_MEMORY& report) const {
    if (const std::size_t pages = m_re_delays.num_pages()) {
        // The count is of record slots, 256 to a page, not of hops that have a delay.
        report.add_line("Corner RE hop delays", pages * 256, m_re_delays.get_memory_bytes());
    }
    if (const std::size_t slews = m_re_iterm_slews.size() + m_re_oterm_slews.size()) {
        // Entries are counted by size but bytes by capacity, so room set aside by incr_reserve
        // shows up in the bytes.
        report.add_line("Corner RE hop slews", slews,
                        sizeof(TDB_SLEW) * (m_re_iterm_slews.capacity() + m_re_oterm_slews.capacity()));
    }
    std::size_t entries = 0;
    std::size_t bytes = 0;
    for (const SPREADS& spreads : m_min_max_spreads) {
        entries += spreads.size();
        // This is an estimate of three 8-byte words per entry and one per bucket. Example: 10
        // entries in 16 buckets count as (30 + 16) * 8 = 368 bytes.
        bytes += (3 * static_cast<std::size_t>(spreads.size()) + spreads.bucket_count()) * 8;
    }
    if (entries != 0) report.add_line("Corner RE hop spreads", entries, bytes);
}

// ---------------------------------------------------------------- updates
void TDB_RE_HOP_DELAYS::set_partial_sum(int id, const TDB_RE_HOP& value) {
    // The hop must already have a delay, for instance from populate_re_hop; this method never
    // creates a page. The unateness in value is not stored, since it belongs to the forest node.
    TDB_CHECK_IN(s_accessor_unit, has_re_hop(id), "has_re_hop(id)");
    RE_DELAY& record = m_re_delays[id];
    record = {value.m_max_rise_delay, value.m_max_fall_delay, value.m_min_rise_delay, value.m_min_fall_delay};
}

void TDB_RE_HOP_DELAYS::populate_re_hop(int id) {
    m_re_delays.create_page(decltype(m_re_delays)::page_index(id));
    RE_DELAY& record = m_re_delays[id];
    // Only an unset record is zeroed, so repeated calls, such as a second resize, keep the delays
    // already stored. The maximum rise delay alone decides, as in has_re_hop.
    if (record.m_max_rise_delay == DTM_ILLEGAL_FLOAT_DELAY) record = {0.0f, 0.0f, 0.0f, 0.0f};
}

void TDB_RE_HOP_DELAYS::set_min_max_spread_for_type(int id, TDB_MIN_MAX_SPREAD_TYPE type,
                                                    const TDB_RE_MIN_MAX_SPREAD& spread) {
    check_type(type, __LINE__);
    m_min_max_spreads[static_cast<std::size_t>(type)][id] = spread;
}

void TDB_RE_HOP_DELAYS::set_re_iterm_slew(int id, const TDB_SLEW& slew) {
    // Unlike reading or resetting, writing beyond the table fails instead of being ignored, so
    // resize or populate_re_subtree must have sized the table for a new term id first.
    if (!((id >= 0) && static_cast<std::size_t>(id) < m_re_iterm_slews.size())) {
        TDB_FAIL_IN(s_accessor_unit, "(id >= 0) && (size_t)id < m_re_iterm_slews.size()");
    }
    m_re_iterm_slews[static_cast<std::size_t>(id)] = slew;
}

void TDB_RE_HOP_DELAYS::set_re_oterm_slew(int id, const TDB_SLEW& slew) {
    if (!((id >= 0) && static_cast<std::size_t>(id) < m_re_oterm_slews.size())) {
        TDB_FAIL_IN(s_accessor_unit, "(id >= 0) && (size_t)id < m_re_oterm_slews.size()");
    }
    m_re_oterm_slews[static_cast<std::size_t>(id)] = slew;
}

void TDB_RE_HOP_DELAYS::reset_slew(std::vector<TDB_SLEW>& slews, int id) {
    TDB_CHECK_IN(s_accessor_unit, id >= 0, "id >= 0");
    if (static_cast<std::size_t>(id) < slews.size()) slews[static_cast<std::size_t>(id)] = TDB_SLEW{};
}

void TDB_RE_HOP_DELAYS::size_slew_tables(const TDB_RE_HOP_MANAGER& hops) {
    // Resizing keeps the slews of ids that remain, leaves added ids unset and drops those past the
    // new end.
    m_re_iterm_slews.resize(static_cast<std::size_t>(hops.m_re_iterm_id_free_list.size()));
    m_re_oterm_slews.resize(static_cast<std::size_t>(hops.m_re_oterm_id_free_list.size()));
}

void TDB_RE_HOP_DELAYS::resize(const TDB_RE_HOP_MANAGER& hops) {
    size_slew_tables(hops);
    const int n = hops.get_num_hops();
    // In sparse mode only the slew tables are adjusted; existing records and pages stay as they
    // are.
    if (hops.m_re_delays_are_sparse) {
        debug_count("Using sparse delays for %d RE delays", n);
        return;
    }
    debug_count("Pre-populating all %d RE delays", n);
    if (n < 1) {
        m_re_delays.clear();
        return;
    }
    // All pages first, then the records: the page table is sized once.
    const int num_pages = ((n - 1) >> 8) + 1;
    // Taking n - 1 before the shift rounds up without an extra page: 256 hops need one page, 257
    // need two.
    m_re_delays.truncate_pages(static_cast<std::size_t>(num_pages));
    for (int page = 0; page < num_pages; ++page) m_re_delays.create_page(page);
    const auto& forest = hops.get_forest();
    for (int id = 0; id < n; ++id) {
        // Ids below n may belong to free slots of the forest; those get no zeros, so has_re_hop
        // does not report a delay for them on that account.
        if (!forest.is_free(id)) populate_re_hop(id);
    }
}

void TDB_RE_HOP_DELAYS::populate_re_subtree(const TDB_RE_HOP_MANAGER& hops, int root) {
    const auto& forest = hops.get_forest();
    bool populate = true;
    if (hops.m_re_delays_are_sparse) {
        const int parent = forest.get_parent(root);
        // Only the parent of the subtree's root is tested: if it has a delay, pre-order filling
        // gives every hop below one as well. In sparse mode a subtree that is a whole tree has no
        // such parent and stays without records.
        populate = parent != TDB_RE_HOP_MANAGER::FOREST::invalid_id && has_re_hop(parent);
    }
    if (populate) {
        for (int id : forest.pre_order_ids(root)) populate_re_hop(id);
    }
    // The new hops may have brought new term ids even when no delays were filled in, so the tables
    // are sized in either case.
    size_slew_tables(hops);
}

// The subtree must still be in the forest with its term ids in place, because the walk, the parent
// test and the slew resets read them. TDB_RE_HOP_MANAGER::delete_re_subtree therefore calls this
// for each corner before it releases the ids and erases the hops.
void TDB_RE_HOP_DELAYS::delete_re_subtree(const TDB_RE_HOP_MANAGER& hops, int root) {
    const auto& forest = hops.get_forest();
    for (int id : forest.pre_order_ids(root)) {
        // The test also keeps the indexing away from hops whose page was never created, which is
        // normal in sparse mode.
        if (has_re_hop(id)) m_re_delays[id] = RE_DELAY();
        const int term = forest.get_node(id).m_re_xterm_id;
        if (term != TDB_ILLEGAL_ID) {
            if (term < 0) TDB_FAIL_IN(s_accessor_unit, "id >= 0");
            // Input and output terms are numbered separately, so the same number can occur in both
            // tables. A root's term id is an output term and any other hop's an input term.
            if (forest.get_parent(id) != TDB_RE_HOP_MANAGER::FOREST::invalid_id) {
                reset_re_iterm_slew(term);
            } else {
                reset_re_oterm_slew(term);
            }
        }
        m_re_hop_to_detailed_graph.erase(id);
        for (SPREADS& spreads : m_min_max_spreads) spreads.erase(id);
    }
}

void TDB_RE_HOP_DELAYS::clear() {
    if (msg_vdebug_is_enabled(MSG_D_LEVEL_2)) msg_vdebug_impl(MSG_D_LEVEL_2, "Deleting RE hop delays");
    clear_re_delays();
    // Clearing a vector keeps its capacity; shrink_to_fit gives the memory back.
    m_re_iterm_slews.clear();
    m_re_oterm_slews.clear();
    m_re_hop_to_detailed_graph = KTL_HASH_LITE<int, TAPI_DETAILED_TIMING_GRAPH>();
    for (SPREADS& spreads : m_min_max_spreads) spreads = SPREADS();
}

void TDB_RE_HOP_DELAYS::incr_reserve(double fraction) {
    // Only capacity grows, so valid ids do not change. Example: 1000 slews and a fraction of 0.25
    // reserve room for at least 1250.
    m_re_iterm_slews.reserve(static_cast<std::size_t>(static_cast<double>(m_re_iterm_slews.size()) * (1.0 + fraction)));
    m_re_oterm_slews.reserve(static_cast<std::size_t>(static_cast<double>(m_re_oterm_slews.size()) * (1.0 + fraction)));
}

// ---------------------------------------------------------------- merge
namespace {

// Copies the other table's slews of mapped old ids under their new ids; the
// table first grows to the mapper's new-id range. An old id beyond the other
// table (a store that never sized its slews) copies as unset.
void merge_slews(std::vector<TDB_SLEW>& slews, const std::vector<TDB_SLEW>& other, const TDB_ID_MAPPER& mapper) {
    if (slews.size() < mapper.m_new_to_old.size()) slews.resize(mapper.m_new_to_old.size());
    for (const auto& [old_id, new_id] : mapper.m_mappings) {
        // A negative new id has no slot in the table, so the mapping is passed over.
        if (new_id < 0) continue;
        // A mapping may name an id past the range sized above. Example: new id 12 with 10 slews
        // grows the table to 13.
        if (static_cast<std::size_t>(new_id) >= slews.size()) slews.resize(static_cast<std::size_t>(new_id) + 1);
        const bool known = old_id >= 0 && static_cast<std::size_t>(old_id) < other.size();
        slews[static_cast<std::size_t>(new_id)] = known ? other[static_cast<std::size_t>(old_id)] : TDB_SLEW{};
    }
}

}  // namespace

void TDB_RE_HOP_DELAYS::merge(const TDB_RE_HOP_DELAYS& other, const TDB_ID_MAPPER& hops, const TDB_ID_MAPPER& iterm_ids,
                              const TDB_ID_MAPPER& oterm_ids) {
    for (const auto& [old_id, new_id] : hops.m_mappings) {
        // Pages are created only where the other store has one, so merging sparse stores does not
        // fill them up. A record that is unset on an existing page is copied as unset.
        if (const RE_DELAY* record = other.m_re_delays.find(old_id)) {
            m_re_delays.create_page(decltype(m_re_delays)::page_index(new_id));
            m_re_delays[new_id] = *record;
        } else if (RE_DELAY* mine = m_re_delays.find(new_id)) {
            // A sparse store without a page for the old id has no delay for it.
            *mine = RE_DELAY();
        }
    }
    // Term ids have their own mappers because they are numbered independently of the hops;
    // records, graphs and spreads all follow the hop mapper.
    merge_slews(m_re_iterm_slews, other.m_re_iterm_slews, iterm_ids);
    merge_slews(m_re_oterm_slews, other.m_re_oterm_slews, oterm_ids);
    for (const auto& [old_id, new_id] : hops.m_mappings) {
        auto it = other.m_re_hop_to_detailed_graph.find(old_id);
        if (it != other.m_re_hop_to_detailed_graph.end()) m_re_hop_to_detailed_graph[new_id] = it->second;
    }
    for (std::size_t type = 0; type < m_min_max_spreads.size(); ++type) {
        const SPREADS& theirs = other.m_min_max_spreads[type];
        SPREADS& mine = m_min_max_spreads[type];
        for (const auto& [old_id, new_id] : hops.m_mappings) {
            auto it = theirs.find(old_id);
            if (it != theirs.end()) mine[new_id] = it->second;
        }
    }
}

// ---------------------------------------------------------------- stored form
namespace {

// The order of the list is the order in which the members are passed to the segment, so reordering
// or renaming entries changes the stored form.
void xfr_floats(PDB_BASE_SEGMENT& segment, std::initializer_list<std::pair<const char*, float*>> members) {
    for (const auto& [name, value] : members) {
        segment.set_member(name, __LINE__);
        segment.xfr_float(value);
    }
}

}  // namespace

void TDB_SLEW::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    xfr_floats(segment,
               {{"max_rise", &max_rise}, {"max_fall", &max_fall}, {"min_rise", &min_rise}, {"min_fall", &min_fall}});
    segment.end_object();
}

void TDB_RE_MIN_MAX_SPREAD::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    xfr_floats(segment, {{"m_rise_spread", &m_rise_spread}, {"m_fall_spread", &m_fall_spread}});
    segment.end_object();
}

void TDB_RE_HOP_DELAYS::RE_DELAY::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    xfr_floats(segment, {{"m_max_rise_delay", &m_max_rise_delay},
                         {"m_max_fall_delay", &m_max_fall_delay},
                         {"m_min_rise_delay", &m_min_rise_delay},
                         {"m_min_fall_delay", &m_min_fall_delay}});
    segment.end_object();
}

void TDB_RE_HOP_DELAYS::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_re_delays);
    PDB_XFR_MEMBER(segment, m_re_iterm_slews);
    PDB_XFR_MEMBER(segment, m_re_oterm_slews);
    PDB_XFR_MEMBER(segment, m_re_hop_to_detailed_graph);
    segment.set_member("m_min_max_spreads", __LINE__);
    // No count is passed here, so both the length of the array and the order of the spread types
    // are part of the stored form.
    for (SPREADS& spreads : m_min_max_spreads) spreads << segment;
    PDB_XFR_MEMBER(segment, m_global_high_frequency_derate);
    segment.end_object();
}
