// The placement records that other libraries' archives store: defaults,
// round trips in both transfer modes, and the placement information's
// abstract entry dispatching to the object's own operations.
#include <gtest/gtest.h>

#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/dygr/dygr_place_records.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

using SEG = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;

// The thunk passes its own address to its constructor, and the bool's initializer runs
// dygr_pdb_set_entry through a comma expression just for its effect. Objects in one source file
// are initialized in declaration order, so the thunk has to stay above the bool that hands it
// over. The body ends in a semicolon, which is why the uses have none.
#define DYGR_TEST_ENTRY(NAME, CLASS, ID)                                                                             \
    const PDB_CLASS_THUNK<CLASS> s_##NAME##_thunk(&s_##NAME##_thunk, ID, false, false, typeid(CLASS), sizeof(CLASS), \
                                                  "DYGR_TEST", "dygr_place_records_test", __LINE__);                 \
    const bool s_##NAME##_named = (dygr_pdb_set_entry<CLASS>(s_##NAME##_thunk), true);
DYGR_TEST_ENTRY(block_pdb, DYGR_PLACE_BLOCK_PDB, 0x322012AFu)
DYGR_TEST_ENTRY(rectangle, DYGR_RECTANGLE, 0xF6335E3Cu)
DYGR_TEST_ENTRY(back_bias, DYGR_BACK_BIAS_REGION_INFO, 0x512D2CBFu)
#undef DYGR_TEST_ENTRY
const PDB_ABSTRACT_CLASS_THUNK<DYGR_PLACE_INFO> s_place_info_thunk(&s_place_info_thunk, 0x3C71AAA7u, false, true,
                                                                   typeid(DYGR_PLACE_INFO), sizeof(DYGR_PLACE_INFO),
                                                                   "DYGR_TEST", "dygr_place_records_test", __LINE__);

// The source is a non-const reference, so callers need a named object even for a default value.
// Writing and reading get the same kinds flag, since the two modes are separate stored forms.
template <class T>
T round_trip(T& source, bool kinds) {
    T copy;
    pdb_read_value<SEG>(copy, pdb_write_value<SEG>(source, kinds, "dygr"), kinds, "dygr");
    return copy;
}

TEST(DygrPlaceRecords, defaults_and_round_trips) {
    const DYGR_RECTANGLE empty;
    // The last two values lie below the first two, which is the state is_empty reports. An
    // all-zero box would be a different value.
    EXPECT_EQ(std::vector<std::int32_t>(empty.m_bbox, empty.m_bbox + 4), (std::vector<std::int32_t>{0, 0, -1, -1}));
    EXPECT_TRUE(empty.is_empty());
    EXPECT_EQ(DYGR_BACK_BIAS_REGION_INFO().m_max_tile_id, 0xFFFFFFFFu);

    for (const bool kinds : {false, true}) {
        SCOPED_TRACE(kinds);
        DYGR_PLACE_BLOCK_PDB block;
        // The values are picked to expose lost bits: -2 needs its sign, 300 does not fit in one
        // byte, and 0x12345678 has four different bytes, so a wrong order or width changes it.
        block.m_phys_impl_index = -2;
        block.m_x = 7;
        block.m_y = 300;
        block.m_z = 1;
        block.m_container_blk_id = 0x12345678;
        block.m_level = 3;
        EXPECT_EQ(round_trip(block, kinds), block);

        DYGR_RECTANGLE rectangle;
        // Entries 1 and 2 keep their defaults, so the box is {-5, 0, -1, 40000}; 40000 is past the
        // signed 16-bit maximum of 32767.
        rectangle.m_bbox[0] = -5;
        rectangle.m_bbox[3] = 40000;
        EXPECT_EQ(round_trip(rectangle, kinds), rectangle);
        DYGR_RECTANGLE default_rectangle;
        EXPECT_EQ(round_trip(default_rectangle, kinds), DYGR_RECTANGLE());

        DYGR_BACK_BIAS_REGION_INFO regions;
        // The fields agree with one another: 2 x 3 gives the six ids, and the largest id is 5.
        regions.m_nx = 2;
        regions.m_ny = 3;
        regions.m_max_tile_id = 5;
        regions.m_tile_ids = {0, 1, 2, 3, 4, 5};
        EXPECT_EQ(round_trip(regions, kinds), regions);
        DYGR_BACK_BIAS_REGION_INFO none;
        EXPECT_EQ(round_trip(none, kinds), DYGR_BACK_BIAS_REGION_INFO());
    }
}

// The rectangle's four corners all go under one name, and in the recorded
// form each is a 32-bit transfer: a stream cut inside the corners is refused.
TEST(DygrPlaceRecords, truncated_rectangle_is_refused) {
    DYGR_RECTANGLE rectangle;
    std::vector<std::uint8_t> bytes = pdb_write_value<SEG>(rectangle, true, "dygr");
    // Three bytes are fewer than the four of one corner, so the cut leaves a partial value instead
    // of ending neatly between two.
    bytes.resize(bytes.size() - 3);
    DYGR_RECTANGLE copy;
    EXPECT_FALSE(pdb_error_of([&] { pdb_read_value<SEG>(copy, bytes, true, "dygr"); }).empty());
}

// The placement information stores nothing, and its entry reaches destruction,
// storing and identification through the object; allocation is refused.
TEST(DygrPlaceRecords, place_info_is_an_abstract_object_that_stores_nothing) {
    DYGR_DIE_INFO die;
    DYGR_PLACE_INFO* place = die.get_place_info();
    ASSERT_NE(place, nullptr);
    EXPECT_EQ(place->pdb_thunk_info(), &s_place_info_thunk);
    EXPECT_EQ(s_place_info_thunk.virtual_thunk(place), &s_place_info_thunk);
    EXPECT_EQ(s_place_info_thunk.this_ptr(place), place);
    MSG_EXPECT_INTERNAL_ERROR(s_place_info_thunk.allocate(nullptr), "DYGR_TEST",
                              "Class was declared abstract, but it is not.\n");

    DYGR_PLACE_BLOCK_PDB nothing_before;
    const std::vector<std::uint8_t> alone = pdb_write_value<SEG>(nothing_before, false, "dygr");
    // pdb_write_value stores an object through its operator<<, so this wrapper puts a block and
    // then the placement information into one segment. If the result equals the block stored
    // alone, the second step added no bytes.
    struct BOTH {
        DYGR_PLACE_BLOCK_PDB m_block;
        DYGR_PLACE_INFO* m_place;
        void operator<<(SEG& segment) {
            m_block << segment;
            m_place->serialize(segment.segment());
        }
    } both{nothing_before, place};
    EXPECT_EQ(pdb_write_value<SEG>(both, false, "dygr"), alone);
}

}  // namespace
