// Stored forms of the per-corner annotation stores: routing-hop delays and
// slews, detailed timing graphs and the time-borrowing database.
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_annotations.h"

#include <climits>
#include <vector>

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

}  // namespace

void TDB_DETAILED_TIMING_MANAGER::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_detailed_graphs", __LINE__);
    m_detailed_graphs << segment;
    segment.end_object();
}

void TDB_BORROW_DB::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    // The four values of a (node, clock) entry travel as a vector of four.
    std::map<int, std::map<int, std::vector<std::int32_t>>> entries;
    if (segment.is_writing()) {
        for (const auto& [node, clocks] : m_entries) {
            auto& target = entries[node];  // a node entry may hold no clock entry
            for (const auto& [clock, values] : clocks) target[clock].assign(values.begin(), values.end());
        }
    }
    segment.set_member("m_entries", __LINE__);
    entries << segment;
    if (segment.is_reading()) {
        m_entries.clear();
        for (const auto& [node, clocks] : entries) {
            auto& target = m_entries[node];
            for (const auto& [clock, values] : clocks) {
                if (values.size() != 4) pdb_internal_error("a borrow entry of %zu values", values.size());
                std::copy(values.begin(), values.end(), target[clock].begin());
            }
        }
    }
    segment.set_member("m_clocks", __LINE__);
    m_clocks << segment;
    segment.end_object();
}

void operator<<(std::unordered_multimap<int, int>& map, PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>& segment) {
    if (segment.is_writing() && !(map.size() <= UINT_MAX)) pdb_internal_error("stsize <= UINT_MAX");
    std::uint32_t size = static_cast<std::uint32_t>(map.size());
    segment.xfr_enum32(&size);
    segment.check_collection_size(size, 2 * sizeof(std::int32_t));
    segment.begin_group();
    if (segment.is_writing()) {
        for (auto& [key, value] : map) {
            std::int32_t k = key;
            std::int32_t v = value;
            segment.xfr_int32(&k);
            segment.xfr_int32(&v);
        }
    } else {
        map.clear();
        map.reserve(size);
        for (std::uint32_t i = 0; i < size; ++i) {
            std::int32_t key = 0;
            std::int32_t value = 0;
            segment.xfr_int32(&key);
            segment.xfr_int32(&value);
            map.emplace(key, value);
        }
    }
    segment.end_group();
}
