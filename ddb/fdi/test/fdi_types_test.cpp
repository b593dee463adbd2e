// The value types: rounding and texts of delays, the sample layout and
// order, switch keys, the driver count, wire-class texts and directions,
// paths and the speed-grade texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>

#include "ddb/fdi/fdi_types.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

#define FDI_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "FDI_DATA", text)

TEST(FdiDelay, RoundsEveryValueButZeroAndMissing) {
    struct ROW {
        float value;
        float resolution;
        float rounded;
    };
    // Halves go away from zero: 2.5 steps become 3, where rounding to even would give 2, and 7 by
    // 2 is 3.5 steps, so 4 * 2 = 8. Zero and 1e30 pass through unchanged; in float arithmetic 1e30
    // / 1e-12 would overflow.
    const ROW rows[] = {
        {0.0f, 1e-12f, 0.0f},
        {1e30f, 1e-12f, 1e30f},
        {2.4e-12f, 1e-12f, 2e-12f},
        {2.5e-12f, 1e-12f, 3e-12f},
        {-2.6e-12f, 1e-12f, -3e-12f},
        {7.0f, 2.0f, 8.0f},
        {123.456e-12f, 1e-12f, 123e-12f},
    };
    for (const ROW& row : rows) {
        FDI_DELAY d(row.value);
        d.round_delay(row.resolution);
        for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i)
            EXPECT_FLOAT_EQ(d[i], row.rounded) << row.value << " by " << row.resolution;
    }
}

TEST(FdiDelay, TextsAndDivision) {
    FDI_DELAY d;
    EXPECT_TRUE(d.is_missing());
    EXPECT_EQ(d.to_string(), "Illegal");
    // Eight different values expose the layout: to_string prints just the first four, scaled by
    // 1e12, while the Tcl text prints all eight unscaled, high power from slots 0 to 3 and low
    // power from 4 to 7.
    for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) d[i] = static_cast<float>(i + 1) * 1e-12f;
    EXPECT_EQ(d.to_string(), "1.0, 2.0, 3.0, 4.0");
    EXPECT_EQ(d.to_tcl_string(),
              "\n{\n\tHIGH_POWER { MAX { 1e-12 2e-12 } MIN { 3e-12 4e-12 } } \n\t LOW_POWER { MAX { 5e-12 6e-12 } MIN "
              "{ 7e-12 8e-12 } } \n}");
    d /= 2.0f;
    EXPECT_FLOAT_EQ(d[7], 4e-12f);
    FDI_EXPECT_INTERNAL_ERROR(d /= 0.0f, "::gen_compare_floats(value,0.0f) != 0");
    FDI_EXPECT_INTERNAL_ERROR(d /= std::nanf(""), "::gen_compare_floats(value,0.0f) != 0");
    // The edge adjustment touches the four values of one edge only.
    FDI_DELAY e(1.0f);
    e.adjust_edge_delays_by_ratio(0.5f, FDI_DELAY::FALL);
    // Falling values sit in the odd slots, so 1.0 becomes 0.5 there, and the even slots keep 1.0.
    for (int i = 0; i < FDI_DELAY::NUM_VALUES; ++i) EXPECT_EQ(e[i], i % 2 == 0 ? 1.0f : 0.5f) << i;

    FDI_CELL_DELAY cell;
    EXPECT_EQ(cell.m_unateness, CDB_NON_UNATE);
    // RF with MAX and setting 0 lands in slot 1; going to MIN and setting 1 together adds 4 + 8,
    // giving slot 13.
    cell.set_delay(FDI_CELL_DELAY::RF, FDI_CELL_DELAY::MAX, static_cast<CDB_PWR_TILE_SETTING_ENUM>(0), 5e-12f);
    cell.set_delay(FDI_CELL_DELAY::RF, FDI_CELL_DELAY::MIN, static_cast<CDB_PWR_TILE_SETTING_ENUM>(1), 6e-12f);
    EXPECT_EQ(cell.m_delay_values[1], 5e-12f);
    EXPECT_EQ(cell.m_delay_values[1 + 4 + 8], 6e-12f);
}

TEST(FdiTapiDelay, LayoutOrderAndLegality) {
    // Checked at compile time: four packed floats, minimum before maximum and rise before fall.
    // The braced values below rely on this member order, so {4, 3, 1, 2} has a maximum rise of 1
    // and a maximum fall of 2.
    static_assert(offsetof(FDI_TAPI_DELAY, min_rise) == 0 && offsetof(FDI_TAPI_DELAY, min_fall) == 4 &&
                  offsetof(FDI_TAPI_DELAY, max_rise) == 8 && offsetof(FDI_TAPI_DELAY, max_fall) == 12);
    const FDI_TAPI_DELAY a{4, 3, 1, 2};
    const FDI_TAPI_DELAY b{0, 0, 1, 3};
    const FDI_TAPI_DELAY c{1, 0, 1, 2};
    EXPECT_TRUE(a < b);  // maximum rise ties, maximum fall decides
    EXPECT_TRUE(c < a);  // then minimum rise
    EXPECT_FALSE(a < a);
    EXPECT_TRUE(a.is_legal());
    EXPECT_FALSE(FDI_TAPI_DELAY{}.is_legal());
    const FDI_TAPI_DELAY sum = (a + b) / 2.0f;
    EXPECT_EQ(sum.max_fall, 2.5f);
    EXPECT_EQ((FDI_TAPI_DELAY{-1, 2, -3, 4}).get_absolute_value().max_rise, 3.0f);
}

TEST(FdiSwitchId, HashAndOrder) {
    const FDI_SWITCH_ID a(3, 7, FDI_DRIVER_TYPE_WRAPPER(-2, false));
    // The driver number is widened with its sign, so -2 enters the hash as 0xFFFFFFFE and flips
    // the high bits too.
    EXPECT_EQ(FDI_SWITCH_ID::OPS::hash(a), (3u << 15) ^ (7u << 5) ^ 0xFFFFFFFEu);
    EXPECT_EQ(FDI_SWITCH_ID::OPS::hash(FDI_SWITCH_ID()), (0xFFFFFFFFu << 15) ^ (0xFFFFFFFFu << 5) ^ 0xFFFFFFFFu);
    const FDI_SWITCH_ID kspc(3, 7, FDI_DRIVER_TYPE_WRAPPER(-5, true));
    // As plain numbers -5 is below -2, so the flag has to be compared before the number for this
    // to hold.
    EXPECT_TRUE(a < kspc);  // the routing-switch driver comes before the outside model
    EXPECT_TRUE(FDI_SWITCH_ID(2, 9, {}) < a);
    EXPECT_TRUE(FDI_SWITCH_ID(3, 6, {}) < a);
    EXPECT_FALSE(FDI_SWITCH_ID::OPS::equal(a, kspc));
    EXPECT_EQ(FDI_DRIVER_TYPE_WRAPPER().to_string(), "No Model");
    EXPECT_EQ(FDI_DRIVER_TYPE_WRAPPER(5, false).to_string(), "SWITCH_5");
}

TEST(FdiDriverType, MaxNumDriversOnlyGrows) {
    // A reference to the shared count, so the test can read it and, at the end, put the old value
    // back without the setter, which refuses to go down.
    std::int16_t& current = FDI_DRIVER_TYPE_WRAPPER::get_num_drivers_ref();
    const std::int16_t before = current;
    FDI_DRIVER_TYPE_WRAPPER::set_max_num_drivers(static_cast<std::int16_t>(before + 10));
    EXPECT_EQ(current, before + 10);
    FDI_EXPECT_INTERNAL_ERROR(FDI_DRIVER_TYPE_WRAPPER::set_max_num_drivers(static_cast<std::int16_t>(before + 9)),
                              "Called set_max_num_drivers with " + std::to_string(before + 9) + ", current value " +
                                  std::to_string(before + 10));
    // The text still names before + 10 as the current value, so the refused call above changed
    // nothing.
    FDI_EXPECT_INTERNAL_ERROR(FDI_DRIVER_TYPE_WRAPPER::set_max_num_drivers(-1),
                              "Called set_max_num_drivers with -1, current value " + std::to_string(before + 10));
    current = before;
}

TEST(FdiWireClassification, TextAndDirections) {
    FDI_WIRE_CLASSIFICATION wc;
    wc.wire_type = DEV_ELEMENT_H_WIRE;
    wc.num_nodes = 12;
    wc.length = 4;
    wc.rc = 0.5f;
    wc.index = 2;
    wc.is_preferred_length = true;
    EXPECT_EQ(wc.to_string(),
              "H_WIRE (num: 12) [ driver: None (/0), rc: 0.5, length: 4 preferred(Y), index :2, x_loc: -1, y_loc: -1, "
              "dev_element: Invalid, delay_adjustment_factor: 1, special_column_wire: 0]");
    wc.drivers.emplace_back(7, false);
    wc.gaps_between_tap_points = {1, 3};
    wc.directions = {DEV_DIRECTION_EAST, DEV_DIRECTION_WEST};
    // Three bits with the middle one set print as 010, which reads the same from either end, so
    // the expected text does not settle the bit order.
    wc.special_settings.resize(3);
    wc.special_settings.set(1, true);
    EXPECT_EQ(wc.to_string(),
              "H_WIRE (num: 12) [ driver: SWITCH_7 (/1), rc: 0.5, length: 4 preferred(Y), index :2, x_loc: -1, "
              "y_loc: -1, dev_element: Invalid, delay_adjustment_factor: 1, special_column_wire: 0, "
              "special_settings: 010, gaps: 1,3,, directions: EAST,WEST,]");
    // NONE yields 0 although it is not in the list; WEST yields its position in wc.directions.
    EXPECT_EQ(wc.get_direction_index(DEV_DIRECTION_NONE), 0);
    EXPECT_EQ(wc.get_direction_index(DEV_DIRECTION_WEST), 1);
    try {
        wc.get_direction_index(DEV_DIRECTION_NORTH);
        ADD_FAILURE() << "no internal error";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        // The wire class's own text follows the message, so only the start is compared; rfind with
        // position 0 can match nowhere but at the beginning.
        EXPECT_EQ(e.get_condition_text().rfind("Failed to find direction NORTH in wireclass:\nH_WIRE (num: 12)", 0),
                  0u);
    }
    FDI_WIRE_FRAGGING_CLASSIFICATION wf;
    wf.wire_type = DEV_ELEMENT_V_WIRE;
    wf.base_wcid = 3;
    EXPECT_EQ(wf.to_string(), "V_WIRE (num: 0) [ base_wcid: 3, length: 0]");
    wf.gaps_between_tap_points = {2};
    EXPECT_EQ(wf.to_string(), "V_WIRE (num: 0) [ base_wcid: 3, length: 0, gaps: 2,]");
}

TEST(FdiPath, BuildsCopiesAndStopsOnLostData) {
    FDI_PATH path;
    path << DEV_ELEMENT_H_WIRE << 0x80000001u;
    path.append(0x80000002u);
    ASSERT_EQ(path.size(), 3u);
    EXPECT_TRUE(path.m_data->m_wires[0].is_valid());
    EXPECT_FALSE(path.m_data->m_wires[0].is_gid());
    EXPECT_EQ(path.m_data->m_wires[2].m_gid, 0x80000002u);
    // The copy must own its data: appending to it leaves the source at three entries.
    FDI_PATH copy(path);
    copy.append(DEV_ELEMENT_V_WIRE);
    EXPECT_EQ(path.size(), 3u);
    EXPECT_EQ(copy.size(), 4u);
    EXPECT_FALSE(FDI_PATH_ELEMENT_DETAILS{}.is_valid());

    // The data is freed by hand before the pointer is cleared, so it does not leak, and deleting
    // the path then runs the destructor's check inside the macro. The destructor has to let the
    // error out as an exception.
    auto* lost = new FDI_PATH;
    delete lost->m_data;
    lost->m_data = nullptr;
    FDI_EXPECT_INTERNAL_ERROR(delete lost, "m_data");
}

TEST(FdiSpeedGrade, TransceiverGradeTexts) {
    EXPECT_TRUE(fdi_speed_grade_has_hssi_speed_grade("2_h1"));
    // A digit must follow "_h", and the next line shows that this query does not accept a leading
    // minus.
    EXPECT_FALSE(fdi_speed_grade_has_hssi_speed_grade("2_h"));
    EXPECT_FALSE(fdi_speed_grade_has_hssi_speed_grade("-2_h1"));
    // The remover, by contrast, takes a leading minus and cuts just "_h3", keeping the text after
    // it.
    std::string grade = "-2_h3_fast";
    EXPECT_TRUE(fdi_remove_hssi_speed_grade_from_string(&grade));
    EXPECT_EQ(grade, "-2_fast");
    std::string plain = "-2_fast";
    EXPECT_FALSE(fdi_remove_hssi_speed_grade_from_string(&plain));
    EXPECT_EQ(plain, "-2_fast");
}

}  // namespace
