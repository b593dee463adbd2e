// Delay values: segment search, interpolation and extrapolation of lookup
// tables, refusal of unusable tables, tolerant equality and comparison, the
// value-sharing set, and the evaluation statistics with the reduction.
#include "ddb/dcalc/dcalc_timing_delay_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/json_writer_sys.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Builds small tables and numbers by hand, evaluates them through the base-class interface and
// checks the results against values worked out by arithmetic. Refusals are checked as internal
// errors of this unit. The statistics tests rest on static collection state: switching it on,
// evaluating, reducing and switching it off must come in that order, since the records are keyed
// by table address and vanish when collection stops. The last test needs tracing settings named in
// the environment and otherwise skips.
constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_delay_type";

// Reads a value through the virtual get, so tables and plain numbers take one path. The output
// starts at -1, a result no test here expects, so a get that left it untouched would fail the
// comparison.
float eval(const DCALC_TIMING_DELAY_TYPE& value, float transition, float load) {
    float out = -1.0f;
    value.get(out, transition, load, DCALC_MAX, DCALC_RISE, DELAY_COMPONENT_DELAY);
    return out;
}

// The flag picks the axis the breakpoints belong to: true for index 1 (transition), false for
// index 2 (load). Both lists must have the same length, because set_lib_delay refuses a mismatch;
// two empty lists pass.
DCALC_TIMING_DELAY_LIB_ARRAY table_1d(const std::vector<float>& index, const std::vector<float>& values,
                                      bool on_index_1) {
    DCALC_TIMING_DELAY_LIB_ARRAY t;
    t.set_lib_delay(index, values, on_index_1);
    return t;
}

// A bilinear function: interpolation and segment-wise extrapolation of a
// table of its values give it back exactly (up to rounding).
float plane(float t, float c) { return 0.5f + 2.0f * t + 3.0f * c + 4.0f * t * c; }

// Values are laid out row by row, index 1 outside and index 2 inside, so the value for breakpoints
// r and c sits at r * i2.size() + c. With the loops exchanged a non-square table would still pass
// the size check but hold its values in the wrong cells.
DCALC_TIMING_DELAY_LIB_ARRAY table_2d(const std::vector<float>& i1, const std::vector<float>& i2,
                                      float (*f)(float, float) = plane) {
    std::vector<float> values;
    for (float t : i1) {
        for (float c : i2) values.push_back(f(t, c));
    }
    DCALC_TIMING_DELAY_LIB_ARRAY table;
    table.set_lib_delay(i1, i2, values);
    return table;
}

// The fraction is (x - lower) / (upper - lower) of the chosen segment and is not limited to 0..1,
// which lets the same formula extrapolate: on index 1, x = 8 uses the segment 2..4 and gives (8 -
// 2) / 2 = 3.
TEST(DcalcDelayTypeTest, SegmentSearchOnEachAxis) {
    // index 1: {1, 2, 2, 4}, index 2: {10, 20}.
    DCALC_TIMING_DELAY_LIB_ARRAY t;
    t.set_lib_delay({1, 2, 2, 4}, {10, 20}, std::vector<float>(8, 0.0f));
    struct ROW {
        bool on_index_1;
        float x;
        unsigned index;
        float fraction;
    } rows[] = {
        {true, 1.0f, 0, 0.0f},    // first breakpoint: fraction 0
        {true, 0.0f, 0, -1.0f},   // left of the axis: first segment, negative
        {true, 2.0f, 0, 1.0f},    // inner breakpoint: the segment below, fraction 1
        {true, 3.0f, 2, 0.5f},    // past the equal pair
        {true, 4.0f, 2, 1.0f},    // last breakpoint: fraction 1
        {true, 8.0f, 2, 3.0f},    // right of the axis: last segment
        {false, 15.0f, 0, 0.5f},  // a two-point axis always uses segment 0
        {false, -10.0f, 0, -2.0f}, {false, 40.0f, 0, 3.0f},
    };
    for (const ROW& row : rows) {
        // Neither start value occurs in a row, so an output that the search forgot to set shows
        // up.
        unsigned index = 99;
        float fraction = -99.0f;
        if (row.on_index_1) {
            t.get_index_and_fraction<true>(row.x, index, fraction);
        } else {
            t.get_index_and_fraction<false>(row.x, index, fraction);
        }
        EXPECT_EQ(index, row.index) << row.x;
        EXPECT_FLOAT_EQ(fraction, row.fraction) << row.x;
    }
    // Two equal breakpoints as the chosen segment: fraction exactly 1, no division.
    DCALC_TIMING_DELAY_LIB_ARRAY equal_pair = table_1d({1, 1}, {3, 7}, true);
    unsigned index;
    float fraction;
    // The query lies below both breakpoints, yet the fraction is still 1; the formula would
    // otherwise divide by 1 - 1 = 0.
    equal_pair.get_index_and_fraction<true>(0.0f, index, fraction);
    EXPECT_EQ(fraction, 1.0f);
    EXPECT_EQ(eval(equal_pair, 5.0f, 0.0f), 7.0f);
}

TEST(DcalcDelayTypeTest, OneDimensionalTablesInterpolateAndExtrapolateOnTheirAxis) {
    const DCALC_TIMING_DELAY_LIB_ARRAY over_1 = table_1d({0.1f, 0.2f, 0.4f}, {1, 2, 6}, true);
    const DCALC_TIMING_DELAY_LIB_ARRAY over_2 = table_1d({0.1f, 0.2f, 0.4f}, {1, 2, 6}, false);
    // Expected values by hand: 0.3 is halfway from 0.2 to 0.4, so 2 + 0.5 * 4 = 4; 0.0 continues
    // the first segment to 1 - 1 = 0; 0.6 continues the last to 2 + 2 * 4 = 10.
    struct ROW {
        float x;
        float expected;
    } rows[] = {{0.1f, 1}, {0.15f, 1.5f}, {0.2f, 2}, {0.3f, 4}, {0.4f, 6}, {0.0f, 0}, {0.6f, 10}};
    for (const ROW& row : rows) {
        EXPECT_NEAR(eval(over_1, row.x, 123.0f), row.expected, 1e-5) << row.x;  // the load is ignored
        EXPECT_NEAR(eval(over_2, -7.0f, row.x), row.expected, 1e-5) << row.x;   // the transition is ignored
    }
    // Flat storage puts the index-1 breakpoints first, then index 2, then the values. A table over
    // index 2 has no index-1 part, hence offset 0, and its values start after its three
    // breakpoints.
    EXPECT_EQ(over_1.get_dimension_2_offset(), 3u);
    EXPECT_EQ(over_2.get_dimension_2_offset(), 0u);
    EXPECT_EQ(over_2.get_data_offset(), 3u);
}

TEST(DcalcDelayTypeTest, TwoDimensionalTableFollowsABilinearFunctionInsideAndOutside) {
    // Different axis lengths, so that a row/column mix-up shows.
    const std::vector<float> i1 = {0.1f, 0.3f, 0.6f};
    const std::vector<float> i2 = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f};
    const DCALC_TIMING_DELAY_LIB_ARRAY t = table_2d(i1, i2);
    const float transitions[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.45f, 0.6f, 1.0f};
    const float loads[] = {0.0f, 0.01f, 0.015f, 0.05f, 0.07f, 0.2f, 0.5f};
    for (float tr : transitions) {
        for (float c : loads) EXPECT_NEAR(eval(t, tr, c), plane(tr, c), 2e-6) << tr << " " << c;
    }
    // The corners of the chosen cell in the table's own order.
    EXPECT_FLOAT_EQ(eval(t, 0.3f, 0.05f), plane(0.3f, 0.05f));
    EXPECT_EQ(t.evaluate_2d_lookup_table<false>(0.45f, 0.07f), eval(t, 0.45f, 0.07f));
}

// Short axes are accepted when the table is set and refused when it is evaluated, as no segment
// can be formed from fewer than two breakpoints. A size mismatch between axes and values is
// refused earlier, by set_lib_delay itself.
TEST(DcalcDelayTypeTest, TablesThatCannotBeEvaluatedAreRefused) {
    const char* text = "table has an axis with fewer than two breakpoints";
    DCALC_TIMING_DELAY_LIB_ARRAY empty;
    MSG_EXPECT_INTERNAL_ERROR_IN(eval(empty, 0.1f, 0.1f), "DCALC", text, UNIT);
    const DCALC_TIMING_DELAY_LIB_ARRAY one_point = table_1d({0.1f}, {3}, true);
    MSG_EXPECT_INTERNAL_ERROR_IN(eval(one_point, 0.1f, 0.1f), "DCALC", text, UNIT);
    DCALC_TIMING_DELAY_LIB_ARRAY one_row;
    // One breakpoint by two gives two values, so the size check passes; the single index-1
    // breakpoint is what makes evaluation fail, although index 2 has a full segment.
    one_row.set_lib_delay({0.1f}, {0.1f, 0.2f}, {1, 2});
    MSG_EXPECT_INTERNAL_ERROR_IN(eval(one_row, 0.1f, 0.1f), "DCALC", text, UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(one_row.evaluate_2d_lookup_table<true>(0.1f, 0.1f), "DCALC", text, UNIT);

    DCALC_TIMING_DELAY_LIB_ARRAY t;
    MSG_EXPECT_INTERNAL_ERROR_IN(t.set_lib_delay({1, 2}, {1}, true), "DCALC", "index1.size() == values.size()", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(t.set_lib_delay({1, 2}, {1, 2}, {1, 2, 3}), "DCALC",
                                 "index1.size() * index2.size() == values.size()", UNIT);
}

// compare returns two flags: the first says that this value is somewhere below the other, the
// second that it is somewhere above. Both false means agreement within the tolerance, both true
// means that neither ordering holds.
TEST(DcalcDelayTypeTest, NumbersAndTablesCompareWithinTheTolerance) {
    const DCALC_TIMING_DELAY_FLOAT one(1.0f), close(1.000001f), far(1.0001f);
    EXPECT_TRUE(one.equal(&close));
    EXPECT_FALSE(one.equal(&far));
    EXPECT_EQ(one.compare(&far), std::make_pair(true, false));
    EXPECT_EQ(far.compare(&one), std::make_pair(false, true));
    EXPECT_EQ(one.compare(&close), std::make_pair(false, false));

    const DCALC_TIMING_DELAY_LIB_ARRAY low = table_1d({0, 1}, {1, 2}, true);
    EXPECT_FALSE(one.equal(&low));
    EXPECT_FALSE(low.equal(&one));
    EXPECT_EQ(one.compare(&low), std::make_pair(true, true));
    EXPECT_EQ(low.compare(&one), std::make_pair(true, true));

    // equal also demands the same breakpoints, while compare looks at the values the tables give.
    // The table over {0.5, 2} with {1.5, 3} is also 1 + x, so it is not equal yet compares as
    // {false, false}; with {2, 3.5} it is 1.5 + x, and low lies below it.
    struct ROW {
        DCALC_TIMING_DELAY_LIB_ARRAY other;
        bool equal;
        std::pair<bool, bool> order;
    } rows[] = {
        {table_1d({0, 1}, {1.000001f, 2}, true), true, {false, false}},
        {table_1d({0, 1}, {1.5f, 2.5f}, true), false, {true, false}},
        {table_1d({0, 1}, {0.5f, 2.5f}, true), false, {true, true}},  // crossing
        {table_1d({0, 1}, {1, 2}, false), false, {true, true}},       // the other axis
        // Other breakpoints, the same line: agrees everywhere.
        {table_1d({0.5f, 2}, {1.5f, 3}, true), false, {false, false}},
        // Other breakpoints, a line above it in both directions.
        {table_1d({0.5f, 2}, {2, 3.5f}, true), false, {true, false}},
    };
    for (const ROW& row : rows) {
        EXPECT_EQ(low.equal(&row.other), row.equal);
        EXPECT_EQ(low.compare(&row.other), row.order);
    }
    // Equal within the tolerance, different hashes: the hash takes the exact bits.
    EXPECT_NE(low.hash(), rows[0].other.hash());
    // Breakpoints do not enter the hash.
    EXPECT_EQ(table_1d({0, 1}, {1, 2}, true).hash(), table_1d({5, 9}, {1, 2}, false).hash());
    EXPECT_EQ(table_1d({}, {}, true).hash(), 0u);
}

// Six values go in and four stay: the table and its copy share a place, as do the two numbers 2.0,
// while both waveform tables remain because equal answers false for them, even for one against
// itself.
TEST(DcalcDelayTypeTest, ValueSharingSetKeepsOneOfEqualValuesAndEveryWaveformTable) {
    std::vector<std::unique_ptr<DCALC_TIMING_DELAY_TYPE>> values;
    values.emplace_back(new DCALC_TIMING_DELAY_LIB_ARRAY(table_2d({0.1f, 0.2f}, {0.1f, 0.2f})));
    values.emplace_back(values[0]->copy());
    values.emplace_back(new DCALC_TIMING_DELAY_FLOAT(2.0f));
    values.emplace_back(new DCALC_TIMING_DELAY_FLOAT(2.0f));
    values.emplace_back(new DCALC_TIMING_DELAY_WAVEFORM_ARRAY());
    values.emplace_back(values[4]->copy());
    KTL_HASH_SET_LITE<const DCALC_TIMING_DELAY_TYPE*, DCALC_TIMING_DELAY_TYPE::DCALC_DELAY_OPS> shared;
    for (const auto& value : values) shared.insert(value.get());
    EXPECT_EQ(shared.size(), 4u);
    EXPECT_TRUE(values[1]->equal(values[0].get()));
    EXPECT_FALSE(values[5]->equal(values[4].get()));
    EXPECT_FALSE(values[4]->equal(values[4].get()));
}

// The offset goes in before the sign change, so 1 becomes 1.5 and then -1.5, and 3 becomes -3.5.
// The first two flat entries are breakpoints and must not change, or the table would answer for
// other coordinates.
TEST(DcalcDelayTypeTest, InvertOffsetAndCopyChangeOnlyTheValues) {
    DCALC_TIMING_DELAY_LIB_ARRAY t = table_1d({0.1f, 0.2f}, {1, 3}, true);
    t.add_offset(0.5f);
    t.invert();
    EXPECT_EQ(t.get_flat_data(), (std::vector<float>{0.1f, 0.2f, -1.5f, -3.5f}));
    std::unique_ptr<DCALC_TIMING_DELAY_TYPE> copy(t.copy());
    ASSERT_NE(copy->cast2libarray(), nullptr);
    EXPECT_TRUE(copy->equal(&t));
    EXPECT_EQ(eval(*copy, 0.15f, 0.0f), -2.5f);
    // Capacity rather than size is counted, because that is the memory the vector holds.
    EXPECT_EQ(t.get_memory_usage(), sizeof(t) + t.get_flat_data().capacity() * sizeof(float));

    DCALC_TIMING_DELAY_FLOAT number(2.0f);
    number.add_offset(1.0f);
    number.invert();
    EXPECT_EQ(eval(number, 9.0f, 9.0f), -3.0f);
    EXPECT_EQ(number.cast2libarray(), nullptr);
    EXPECT_EQ(number.hash(), std::bit_cast<std::uint32_t>(-3.0f));
}

TEST(DcalcDelayTypeTest, UnsupportedOperationsAreInternalErrors) {
    DCALC_TIMING_DELAY_WAVEFORM_ARRAY waveforms;
    float out;
    MSG_EXPECT_INTERNAL_ERROR_IN(waveforms.get(out, 0.1f, 0.1f, DCALC_MIN, DCALC_FALL, DELAY_COMPONENT_OUTPUT_CURRENT),
                                 "DCALC", "function not supported", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(waveforms.invert(), "DCALC", "function not supported\n", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(waveforms.add_offset(1.0f), "DCALC", "function not supported\n", UNIT);
    std::ostringstream json;
    JSON_WRITER writer(json);
    MSG_EXPECT_INTERNAL_ERROR_IN(waveforms.dump(writer), "DCALC", "function not supported\n", UNIT);
    // Comparing does not raise: it answers undecided in both directions, even for an object
    // against itself.
    EXPECT_EQ(waveforms.compare(&waveforms), std::make_pair(true, true));
    KSPC_WAVEFORM w;
    DCALC_TIMING_DELAY_FLOAT number(1.0f);
    MSG_EXPECT_INTERNAL_ERROR_IN(number.interpolate_waveform(w, 0.1f, 0.1f), "DCALC", "function not supported", UNIT);
}

// ---------------------------------------------------------------- statistics and reduction
class DcalcTableStatisticsTest : public ::testing::Test {
  protected:
    // Collection is static and so not tied to one table. It has to be on before a table is
    // evaluated, or that table leaves no record for the reduction.
    void SetUp() override { DCALC_TIMING_DELAY_LIB_ARRAY::enable_collecting_nldm_table_statistics(); }
    // Switching off drops the records; without it a later test would keep recording and could meet
    // an old record under a reused address.
    void TearDown() override { DCALC_TIMING_DELAY_LIB_ARRAY::disable_collecting_nldm_table_statistics(); }
};

// Reduction keeps the unbroken run of breakpoints from the segment of the lowest recorded
// coordinate to that of the highest. For 1.5, 3.5 and 2.2 these are 1..2 and 3..4, so 1 to 4 stay
// and 5 goes.
TEST_F(DcalcTableStatisticsTest, OneDimensionalTableKeepsTheSegmentsOfItsExtremes) {
    const std::vector<float> axis = {1, 2, 3, 4, 5};
    const std::vector<float> values = {10, 20, 30, 40, 50};
    struct ROW {
        std::vector<float> points;
        std::vector<float> kept;
    } rows[] = {
        {{2.5f}, {2, 3}},         // one point: its segment
        {{2.0f}, {1, 2}},         // an inner breakpoint belongs to the segment below
        {{0.0f, -3.0f}, {1, 2}},  // left of the axis only: the first segment
        {{9.0f}, {4, 5}},         // right of the axis only: the last segment
        {{1.5f, 3.5f, 2.2f}, {1, 2, 3, 4}},
        {{3.5f, 3.5f * (1 + 4e-6f)}, {3, 4}},
    };
    for (const ROW& row : rows) {
        for (bool on_index_1 : {true, false}) {
            // Records are by address: start each table afresh.
            DCALC_TIMING_DELAY_LIB_ARRAY::disable_collecting_nldm_table_statistics();
            DCALC_TIMING_DELAY_LIB_ARRAY::enable_collecting_nldm_table_statistics();
            // A table built in this loop can land at the address of the one before it and would
            // then inherit its extremes, which is why the records are cleared first.
            DCALC_TIMING_DELAY_LIB_ARRAY t = table_1d(axis, values, on_index_1);
            for (float x : row.points) eval(t, on_index_1 ? x : -1.0f, on_index_1 ? -1.0f : x);
            t.reduce_nldm_table_based_on_statistics();
            std::vector<float> expected = row.kept;
            for (float x : row.kept) expected.push_back(10 * x);
            EXPECT_EQ(t.get_flat_data(), expected);
            EXPECT_EQ(t.get_dimension_2_offset(), on_index_1 ? row.kept.size() : 0u);
        }
    }
    // Coordinates within the tolerance of an extreme do not widen the record.
    DCALC_TIMING_DELAY_LIB_ARRAY::disable_collecting_nldm_table_statistics();
    DCALC_TIMING_DELAY_LIB_ARRAY::enable_collecting_nldm_table_statistics();
    DCALC_TIMING_DELAY_LIB_ARRAY t = table_1d(axis, values, true);
    eval(t, 3.0f, 0.0f);
    eval(t, 3.0f * (1 + 4e-6f), 0.0f);
    ASSERT_NE(DCALC_TIMING_DELAY_LIB_ARRAY::get_nldm_table_statistics(&t), nullptr);
    // A one-dimensional record is the pair lowest, highest. The second coordinate is about
    // 3.000012, within the tolerance of 3, so both stay 3.
    EXPECT_EQ(*DCALC_TIMING_DELAY_LIB_ARRAY::get_nldm_table_statistics(&t), (std::vector<float>{3.0f, 3.0f}));
}

TEST_F(DcalcTableStatisticsTest, TwoDimensionalReductionKeepsEveryValueInItsCell) {
    const std::vector<float> i1 = {0.1f, 0.2f, 0.3f, 0.4f};
    const std::vector<float> i2 = {1, 2, 3, 4, 5, 6};
    const DCALC_TIMING_DELAY_LIB_ARRAY original = table_2d(i1, i2);
    DCALC_TIMING_DELAY_LIB_ARRAY t = table_2d(i1, i2);
    eval(t, 0.25f, 2.5f);
    eval(t, 0.35f, 4.5f);
    EXPECT_EQ(*DCALC_TIMING_DELAY_LIB_ARRAY::get_nldm_table_statistics(&t),
              (std::vector<float>{0.25f, 0.35f, 2.5f, 4.5f}));
    t.reduce_nldm_table_based_on_statistics();
    // Transitions 0.25 and 0.35 fall in 0.2..0.3 and 0.3..0.4, loads 2.5 and 4.5 in 2..3 and 4..5.
    // Three plus four breakpoints precede the values, so the data start at 7.
    ASSERT_EQ(t.get_dimension_2_offset(), 3u);  // 0.2, 0.3, 0.4
    ASSERT_EQ(t.get_data_offset(), 7u);         // 2, 3, 4, 5
    const std::vector<float>& flat = t.get_flat_data();
    EXPECT_EQ(std::vector<float>(flat.begin(), flat.begin() + 7), (std::vector<float>{0.2f, 0.3f, 0.4f, 2, 3, 4, 5}));
    for (unsigned r = 0; r < 3; ++r) {
        // The row length has shrunk from 6 to 4, so values have to be moved, not just cut off. For
        // r = 1 and c = 2 this is entry 7 + 4 + 2 = 13, the value for 0.3 and 4.
        for (unsigned c = 0; c < 4; ++c) EXPECT_EQ(flat[7 + r * 4 + c], plane(flat[r], flat[3 + c]));
    }
    // Between the recorded extremes the reduced table evaluates as before.
    DCALC_TIMING_DELAY_LIB_ARRAY::disable_collecting_nldm_table_statistics();
    EXPECT_EQ(eval(t, 0.3f, 3.7f), eval(original, 0.3f, 3.7f));
}

// A table without a record counts as unused even if other tables were evaluated, and the reduction
// removes its breakpoints and values. Evaluating it afterwards raises an error instead of giving a
// number.
TEST_F(DcalcTableStatisticsTest, ATableNoEvaluationReachedBecomesEmptyAndIsRefused) {
    DCALC_TIMING_DELAY_LIB_ARRAY unused = table_2d({0.1f, 0.2f}, {1, 2});
    DCALC_TIMING_DELAY_LIB_ARRAY used = table_1d({1, 2}, {1, 2}, false);
    eval(used, 0.0f, 1.5f);
    unused.reduce_nldm_table_based_on_statistics();
    EXPECT_TRUE(unused.get_flat_data().empty());
    EXPECT_EQ(unused.get_data_offset(), 0u);
    // A reduction that is to keep data has to come before this call, because it discards the
    // records; the table evaluated above loses its data below for that reason.
    DCALC_TIMING_DELAY_LIB_ARRAY::disable_collecting_nldm_table_statistics();
    MSG_EXPECT_INTERNAL_ERROR_IN(eval(unused, 0.1f, 1.0f), "DCALC", "table has an axis with fewer than two breakpoints",
                                 UNIT);
    // After collection is off no record is left: a second reduction empties the table.
    used.reduce_nldm_table_based_on_statistics();
    EXPECT_TRUE(used.get_flat_data().empty());
}

}  // namespace

// ---------------------------------------------------------------- traced evaluation
namespace {

bool traced_settings_given() { return std::getenv("DD_SETTINGS_FILE") != nullptr; }

// The search resumes one character after the last hit, so overlapping hits count: "aa" occurs
// twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(DcalcTracedTables, EvaluationsAreReportedAndExtrapolationsRecorded) {
    if (!traced_settings_given()) GTEST_SKIP() << "runs with dcalc_traced_tables.ini";
    FIO_TEMP_WORKING_DIR dir;
    const DCALC_TIMING_DELAY_LIB_ARRAY line = table_1d({0.1f, 0.2f}, {-1, 1}, true);
    const DCALC_TIMING_DELAY_LIB_ARRAY grid = table_2d({0.1f, 0.2f}, {1, 2});
    ASSERT_TRUE(line.is_traced());
    // The index-1 fraction is (0.125 - 0.1) / 0.1 = 0.25, so the value is -1 + 0.25 * 2 = -0.5;
    // the dump text expected further down shows the same numbers.
    EXPECT_FLOAT_EQ(eval(line, 0.125f, 0.0f), -0.5f);              // negative inside the table: not reported
    EXPECT_FLOAT_EQ(eval(line, 0.05f, 0.0f), -2.0f);               // left of index 1
    EXPECT_NEAR(eval(grid, 0.3f, 0.5f), plane(0.3f, 0.5f), 1e-5);  // below index 1, left of index 2
    // Both files are flushed and given back before they are read; output still in the stdio buffer
    // would be missing from the text.
    std::fflush(get_dcalc_debug_file_exclusive());
    release_dcalc_debug_file();
    std::fflush(get_dcalc_extrapolations_file_exclusive());
    release_dcalc_extrapolations_file();

    const std::string debug = FIO_TEMP_DIR::read_file(dir.path() / "dcalc_delay_dump_0000.txt");
    EXPECT_EQ(count_of(debug, "\n#######################START#######################\n1-D Lookup-Table\n"), 2u);
    EXPECT_EQ(count_of(debug, "\n#######################START#######################\n2-D Lookup-Table\n"), 1u);
    EXPECT_EQ(count_of(debug, "########################END########################\n"), 3u);
    EXPECT_NE(debug.find("Using Parameter 1 for Calculation\nParameter for Index1: 1.250000e-01\n"
                         "Lookup-Table Contents:\nIndex1\n1.000000e-01\t-1.000000e+00\n2.000000e-01\t1.000000e+00\n"
                         "Chosen Index1 Range: 0 - 1\nIndex1 Fraction: 2.500000e-01\nChosen part of the table:\n"
                         "Index1\n1.000000e-01\t-1.000000e+00\n2.000000e-01\t1.000000e+00\n"
                         "FINAL VALUE: -5.000000e-01\n"),
              std::string::npos)
        << debug;

    const std::string extrapolations = FIO_TEMP_DIR::read_file(dir.path() / "dcalc_extrapolate_dump_0000.txt");
    // Three evaluations ran but two left the table range, so two tables are recorded.
    EXPECT_EQ(count_of(extrapolations, "Lookup-Table\n"), 2u) << extrapolations;
    EXPECT_NE(extrapolations.find("\nWARNING: Extrapolating: Parameter for Index1 (5.000000e-02) is out of range on "
                                  "the LEFT of table.\n1-D Lookup-Table\n"),
              std::string::npos);
    // Both axes are out of range here, which gives two warnings in front of a single copy of the
    // table.
    EXPECT_NE(extrapolations.find("\nWARNING: Extrapolating: Parameter for Index1 (3.000000e-01) is out of range on "
                                  "the BOTTOM of table.\n\nWARNING: Extrapolating: Parameter for Index2 "
                                  "(5.000000e-01) is out of range on the LEFT of table.\n2-D Lookup-Table\n"),
              std::string::npos);
    EXPECT_EQ(extrapolations.find("negative"), std::string::npos);
}

}  // namespace
