// The latch conversion log: queries, merge, renumbering and stored form.
#include "tsm/tdb/tdb_convert_latches_log.h"

#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_node.h"
#include "tsm/tdb/tdb_permutation.h"

#include <algorithm>
#include <utility>
#include <vector>

// Finds the feedback edge of a logged latch and carries the per-node entries through merging,
// renumbering and storage. The entry table is the only state. Queries and merge look up with find,
// so asking about an unlogged node adds nothing. Both renumberings separate reading old ids from
// writing new ones, because old and new ids share one number range. Storing and loading share one
// operator, which branches on the segment's direction.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_convert_latches"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

}  // namespace

int TDB_CONVERT_LATCHES_LOG::TDB_LATCH_MICROPARAMETERS::get_loop_delay(TDB_CORNER* corner) const {
    // The edge pointer starts out null and is followed unchecked, so call this on a value from
    // get_latch_microparameters, which guarantees an edge.
    return m_feedback_edge->get_delay(TDB_MAX, TDB_UNDEF, corner);
}

TDB_CONVERT_LATCHES_LOG::TDB_LATCH_MICROPARAMETERS TDB_CONVERT_LATCHES_LOG::get_latch_microparameters(
    const TDB_NETLIST* netlist, TDB_NODE* node) const {
    TDB_CHECK(is_max_borrow_supported(node->get_debug_id()), "is_max_borrow_supported(node->get_debug_id())");
    TDB_LATCH_MICROPARAMETERS return_value;
    for (TDB_EDGE_ITER it = node->begin_fanin(netlist); !it.at_end(); ++it) {
        TDB_EDGE* const edge = *it;
        // Both conditions are needed: an asynch fan-in without the cut flag does not count as the
        // feedback edge. The search stops at the first match.
        if (edge != nullptr && edge->get_fanin_type() == TDB_EDGE_FANIN_ASYNCH && edge->test_flags(TDB_EDGE_CUT_FLAG)) {
            return_value.m_feedback_edge = edge;
            break;
        }
    }
    TDB_CHECK(return_value.m_feedback_edge, "return_value.m_feedback_edge");
    return return_value;
}

void TDB_CONVERT_LATCHES_LOG::merge(const TDB_CONVERT_LATCHES_LOG& src, const TDB_ID_MAPPER& nodes) {
    for (const auto& [old_id, new_id] : nodes.m_mappings) {
        const ENTRIES::NODE* const entry = src.m_entries.find(static_cast<unsigned>(old_id)).m_node;
        // An unlogged source node is skipped, so an entry already held under the new id stays. A
        // logged one overwrites it.
        if (entry != nullptr) m_entries[static_cast<unsigned>(new_id)] = entry->m_value;
    }
}

// Every entry moves to its new id. An id the permutation drops (its node is
// gone) loses its entry instead of landing under the id -1.
template <>
void TDB_CONVERT_LATCHES_LOG::reorder(const TDB_FULL_PERMUTATION& nodes) {
    if (m_entries.empty()) return;
    // A separate table is filled because moving in place could overwrite an entry not yet moved,
    // as when 3 becomes 5 while 5 becomes 3.
    ENTRIES renumbered;
    m_entries.for_each([&](unsigned old_id, TDB_CONVERT_LATCHES_OPERATION_ENUM op) {
        const int new_id = nodes.get_new_id(static_cast<int>(old_id));
        if (new_id != TDB_ILLEGAL_ID) renumbered[static_cast<unsigned>(new_id)] = op;
    });
    m_entries.swap(renumbered);
}

// The listed ids are all taken out before any is put back, so ids that
// exchange places keep their own operations.
template <>
void TDB_CONVERT_LATCHES_LOG::reorder(const TDB_PARTIAL_PERMUTATION& nodes) {
    if (m_entries.empty()) return;
    const std::vector<int>& old_ids = nodes.get_listed_ids();
    std::vector<std::pair<std::size_t, TDB_CONVERT_LATCHES_OPERATION_ENUM>> taken;
    taken.reserve(std::min<std::size_t>(old_ids.size(), m_entries.size()));
    for (std::size_t i = 0; i < old_ids.size(); ++i) {
        const unsigned key = static_cast<unsigned>(old_ids[i]);
        const ENTRIES::NODE* const entry = m_entries.find(key).m_node;
        if (entry == nullptr) continue;
        // The operation is copied before the erase, since the entry pointer must not be used
        // afterwards. The index i is kept so that the new id can be looked up from old_ids later.
        taken.emplace_back(i, entry->m_value);
        m_entries.erase(key);
    }
    for (const auto& [i, op] : taken) m_entries[static_cast<unsigned>(nodes.get_new_id(old_ids[i]))] = op;
}

void TDB_CONVERT_LATCHES_LOG::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_entries", __LINE__);
    // Each entry takes at least its two 32-bit values.
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, m_entries.size(), 8);
    // The enclosing element index is saved and moved to the second slot while this collection
    // counts in the first. Both are put back after the last entry.
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    if (segment.is_writing()) {
        std::uint32_t written = 0;
        m_entries.for_each([&](unsigned key, TDB_CONVERT_LATCHES_OPERATION_ENUM op) {
            segment.m_element_index = static_cast<int>(written++);
            segment.set_member("const_cast<Key&>((*itr).first)", __LINE__);
            segment.xfr_int32(&key);
            segment.set_member("(*itr).second", __LINE__);
            segment.xfr_enum32(&op);
        });
        // The count went out ahead of the entries and the reader loops by it, so a walk that
        // yields a different number would leave the stored form unreadable.
        if (written != m_entries.size()) pdb_internal_error("%s", "size == (UINT)_hash_map.size()");
    } else {
        // Entries held before loading are dropped, so the result holds only what was stored.
        m_entries.clear();
        m_entries.resize(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            segment.m_element_index = static_cast<int>(i);
            unsigned key = 0;
            TDB_CONVERT_LATCHES_OPERATION_ENUM op = TDB_CONVERT_LATCHES_NO_OPERATION;
            segment.set_member("pair1.first", __LINE__);
            segment.xfr_int32(&key);
            segment.set_member("(*itr).second", __LINE__);
            segment.xfr_enum32(&op);
            m_entries[key] = op;
        }
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
    segment.end_object();
}
