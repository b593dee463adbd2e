// Slots of moded data: dense numbering on first request and the per-mode view.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_moded_data_index_map.h"
#include "ddb/dcalc/dcalc_timing_ids.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using PIN_MAP = DCALC_MODED_DATA_INDEX_MAP<DCALC_TIMING_PIN_ID>;
using PIN = DCALC_TIMING_PIN_ID;

// The per-mode view as (element, slot) pairs.
std::vector<std::pair<int, int>> mapping_of(const PIN_MAP& map) {
    // The order of the view is kept, so comparisons with this result check the grouping as well as
    // the content.
    std::vector<std::pair<int, int>> pairs;
    for (const auto& pair : map.m_mode_to_index_mapping) pairs.emplace_back(pair.elem_id.get_int_data(), pair.index);
    return pairs;
}

TEST(DcalcModedDataIndexMap, SlotsAreGivenOutOnFirstRequest) {
    PIN_MAP map;
    EXPECT_EQ(map.register_index(PIN(7), 0), 0);
    // The list is indexed by element id: id 7 grows it to 7 + 1 = 8 entries, and the entries 0 to
    // 6 below it stay empty.
    EXPECT_EQ(map.m_elem_to_mode_list.size(), 8u);
    for (int e = 0; e < 7; ++e) EXPECT_TRUE(map.m_elem_to_mode_list[e].empty());
    // A repeated pair gets its old slot back. Slots number the (element, mode) pairs in the order
    // of request, so (7,0), (7,3), (2,3) get 0, 1, 2 whatever their ids are.
    EXPECT_EQ(map.register_index(PIN(7), 0), 0);
    EXPECT_EQ(map.register_index(PIN(7), 3), 1);
    EXPECT_EQ(map.register_index(PIN(2), 3), 2);
    EXPECT_EQ(map.m_elem_to_mode_list.size(), 8u);
    EXPECT_EQ(map.m_index_size, 3u);
    EXPECT_EQ(map.get_index(PIN(7), 3), 1);
    // A lookup registers nothing. It answers -1 for a known element without that mode, for an id
    // past the end of the list and for an invalid id.
    EXPECT_EQ(map.get_index(PIN(2), 0), -1);
    EXPECT_EQ(map.get_index(PIN(100), 0), -1);
    EXPECT_EQ(map.get_index(PIN(), 0), -1);
    MSG_EXPECT_INTERNAL_ERROR_IN(map.register_index(PIN(), 0), "DCALC", "elem.is_valid()", nullptr);
    // The refused request used up no slot.
    EXPECT_EQ(map.m_index_size, 3u);

    DCALC_MODED_DATA_INDEX_MAP<int> by_int;
    EXPECT_EQ(by_int.register_index(1, 0), 0);
    EXPECT_EQ(by_int.register_index(0, 0), 1);
    by_int.setup_mode_to_data_index_mapping(1);
    // Element 0 comes first in the view although it was registered second.
    EXPECT_EQ(by_int.m_mode_to_index_mapping[0].elem_id, 0);
}

TEST(DcalcModedDataIndexMap, PerModeViewGroupsByModeThenElement) {
    PIN_MAP map;
    // The offsets hold one entry more than there are modes, so zero modes still give a single 0.
    map.setup_mode_to_data_index_mapping(0);
    EXPECT_EQ(map.m_mode_offset, std::vector<int>{0});
    EXPECT_TRUE(map.m_mode_to_index_mapping.empty());

    EXPECT_EQ(map.register_index(PIN(0), 1), 0);
    EXPECT_EQ(map.register_index(PIN(1), 0), 1);
    EXPECT_EQ(map.register_index(PIN(0), 0), 2);
    map.setup_mode_to_data_index_mapping(2);
    // Mode m covers the view from offset m up to, not including, offset m + 1: mode 0 has entries
    // 0 and 1, mode 1 has entry 2. Within mode 0, element 0 with slot 2 precedes element 1 with
    // slot 1, so the element decides and not the slot.
    EXPECT_EQ(map.m_mode_offset, (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(mapping_of(map), (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}, {0, 0}}));

    // Setting up again covers exactly the pairs registered so far; a mode
    // without pairs has an empty range.
    EXPECT_EQ(map.register_index(PIN(3), 3), 3);
    map.setup_mode_to_data_index_mapping(4);
    // Mode 2 has no pairs, so its range runs from 3 to 3.
    EXPECT_EQ(map.m_mode_offset, (std::vector<int>{0, 2, 3, 3, 4}));
    EXPECT_EQ(mapping_of(map), (std::vector<std::pair<int, int>>{{0, 2}, {1, 1}, {0, 0}, {3, 3}}));

    // Mode 3 is registered, while a count of 3 admits modes 0 to 2.
    MSG_EXPECT_INTERNAL_ERROR_IN(map.setup_mode_to_data_index_mapping(3), "DCALC", "mode_id < mode_count", nullptr);
}

}  // namespace
