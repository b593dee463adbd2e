// The time-borrowing database: clocks, merge, renumbering, memory report,
// debug dump and stored form.
#include "tsm/tdb/tdb_borrow_db.h"

#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

#include <climits>

#define TDB_SOURCE_UNIT "tsm/tdb/tdb_borrow_db"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

}  // namespace

int TDB_BORROW_DB::add_clock(const CLOCK_KEY& clock) {
    const int id = static_cast<int>(m_clocks.size());
    const auto pair = m_clocks.insert_impl(clock, id);
    TDB_CHECK(pair.second, "pair.second");
    return id;
}

bool TDB_BORROW_DB::get_arrivals(int node_id, int clock_id, ARRIVALS& out) const {
    const auto node = m_entries.find(node_id);
    if (node == m_entries.end()) return false;
    const auto clock = node->second.find(clock_id);
    if (clock == node->second.end()) return false;
    out = clock->second;
    return true;
}

void TDB_BORROW_DB::merge(const TDB_BORROW_DB& other, const TDB_ID_MAPPER& nodes) {
    // The other database's clock ids in this one; every clock comes over,
    // referred to or not.
    KTL_HASH_LITE<int, int> clock_ids;
    for (const auto& [key, id] : other.m_clocks) {
        const int mine = find_clock(key);
        clock_ids[id] = mine >= 0 ? mine : add_clock(key);
    }
    for (const auto& [old_node, clocks] : other.m_entries) {
        const int new_node = nodes.find_new_id(old_node);
        if (new_node == TDB_ILLEGAL_ID) continue;
        CLOCK_ENTRIES& target = m_entries[new_node];
        for (const auto& [old_clock, values] : clocks) {
            // A clock id the other table does not hold names no clock here
            // either: its values are not attributed to some other clock.
            const auto translated = clock_ids.find(old_clock);
            if (translated == clock_ids.end()) continue;
            // A new entry starts at four zeros.
            ARRIVALS& mine = target[translated->second];
            for (std::size_t i = 0; i < mine.size(); ++i) mine[i] = std::max(mine[i], values[i]);
        }
    }
}

void TDB_BORROW_DB::reorder(const TDB_FULL_PERMUTATION& nodes) {
    if (m_entries.empty()) return;
    KTL_HASH_LITE<int, CLOCK_ENTRIES> renumbered;
    for (const auto& [old_id, clocks] : m_entries) {
        // An id the permutation drops has no node any more.
        const int new_id = nodes.get_new_id(old_id);
        if (new_id == TDB_ILLEGAL_ID) continue;
        renumbered[new_id] = clocks;
    }
    m_entries = std::move(renumbered);
}

void TDB_BORROW_DB::reorder(const TDB_PARTIAL_PERMUTATION& nodes) {
    if (m_entries.empty()) return;
    // Every moved entry is taken out before any is put back, so that
    // entries that swap ids do not overwrite each other.
    const std::vector<int>& listed = nodes.get_listed_ids();
    std::vector<std::pair<int, CLOCK_ENTRIES>> taken;
    taken.reserve(std::min<std::size_t>(listed.size(), m_entries.size()));
    for (const int old_id : listed) {
        auto it = m_entries.find(old_id);
        if (it == m_entries.end()) continue;
        taken.emplace_back(nodes.get_new_id(old_id), std::move(it->second));
        m_entries.erase(old_id);
    }
    for (auto& [new_id, clocks] : taken) m_entries[new_id] = std::move(clocks);
}

void TDB_BORROW_DB::get_memory_usage(TDB_MEMORY& report) const {
    const std::uint32_t count = m_entries.size() + m_clocks.size();
    if (count == 0) return;
    std::uint64_t bytes = 8ull * (m_entries.bucket_count() + m_clocks.bucket_count()) + 56ull * m_entries.size() +
                          40ull * m_clocks.size();
    for (const auto& entry : m_entries) bytes += 8ull * entry.second.bucket_count() + 32ull * entry.second.size();
    report.add_line("Corner borrow db", count, bytes);
}

void TDB_BORROW_DB::debug_dump() const {
    if (!msg_local_debug_is_enabled("TDB", MSG_D_LEVEL_2)) return;
    msg_local_vdebug_no_checking_impl("TDB", MSG_D_LEVEL_2, "TDB_BORROW_DB: Start");
    for (const auto& [key, id] : m_clocks)
        msg_local_vdebug_no_checking_impl(
            "TDB", MSG_D_LEVEL_2, "TDB_BORROW_DB: Clock %d is %s, period %d, rise %d, fall %d", id,
            std::get<0>(key).c_str(), std::get<1>(key), std::get<2>(key), std::get<3>(key));
    for (const auto& [node, clocks] : m_entries) {
        for (const auto& [clock, v] : clocks)
            msg_local_vdebug_no_checking_impl(
                "TDB", MSG_D_LEVEL_2,
                "TDB_BORROW_DB: Node %d clock %d - arrival time rise + clock regular %d, arrival time rise + clock "
                "inverted %d,arrival time fall + clock regular %d, arrival time fall + clock inverted %d",
                node, clock, v[0], v[1], v[2], v[3]);
    }
    msg_local_vdebug_no_checking_impl("TDB", MSG_D_LEVEL_2, "TDB_BORROW_DB: End");
}

namespace {

// A table keyed by int in the hash form of the persistence layer; `value`
// transfers one mapped value (both directions).
template <class MAP, class VALUE_FN>
void xfr_int_keyed(PDB_BASE_SEGMENT& segment, MAP& map, std::size_t least_value_bytes, VALUE_FN&& value) {
    if (segment.is_reading()) map.clear();
    const std::uint32_t size =
        pdb_stl_detail::begin_collection(segment, map.size(), sizeof(std::int32_t) + least_value_bytes);
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    if (segment.is_writing()) {
        int index = 0;
        for (auto& [key, mapped] : map) {
            segment.m_element_index = index++;
            segment.set_member("const_cast<Key&>((*itr).first)", __LINE__);
            std::int32_t k = key;
            segment.xfr_int32(&k);
            segment.set_member("(*itr).second", __LINE__);
            value(mapped);
        }
    } else {
        for (std::uint32_t i = 0; i < size; ++i) {
            segment.m_element_index = static_cast<int>(i);
            std::int32_t key = 0;
            segment.set_member("pair1.first", __LINE__);
            segment.xfr_int32(&key);
            typename MAP::mapped_type mapped{};
            segment.set_member("(*itr).second", __LINE__);
            value(mapped);
            map.insert_impl(key, std::move(mapped));
        }
        // A key stored twice: the archive does not hold the table it claims.
        if (size != map.size()) pdb_internal_error("%s", "size == (UINT)_hash_map.size()");
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

}  // namespace

void TDB_BORROW_DB::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_entries", __LINE__);
    xfr_int_keyed(segment, m_entries, 1, [&segment](CLOCK_ENTRIES& clocks) {
        xfr_int_keyed(segment, clocks, sizeof(ARRIVALS),
                      [&segment](ARRIVALS& values) { segment.xfr_bytes(values.data(), sizeof(ARRIVALS)); });
    });
    PDB_XFR_MEMBER(segment, m_clocks);
    segment.end_object();
}
