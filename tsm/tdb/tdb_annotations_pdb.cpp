// Stored forms of the per-corner annotation stores: routing-hop delays and
// slews and detailed timing graphs.
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_annotations.h"

#include <climits>
#include <vector>

namespace {

// Moves the detailed graph table and an int-to-int multimap to or from a segment. One function
// serves both directions, so the order of the transfers is the stored format.
MEM_INITIALIZER s_mem_initializer("TDB");

}  // namespace

void TDB_DETAILED_TIMING_MANAGER::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_detailed_graphs);
    segment.end_object();
}

// A count comes first, then one pair per entry: {1:5, 1:7} is stored as 2 followed by two
// key-value pairs.
void operator<<(std::unordered_multimap<int, int>& map, PDB_BASE_SEGMENT& segment) {
    if (segment.is_writing() && !(map.size() <= UINT_MAX)) pdb_internal_error("stsize <= UINT_MAX");
    std::uint32_t size = static_cast<std::uint32_t>(map.size());
    segment.xfr_enum32(&size);
    // Each pair takes 8 bytes, and the count is checked before reserve uses it.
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
            // Equal keys are all kept, so the map ends with exactly size entries.
            map.emplace(key, value);
        }
    }
    segment.end_group();
}
