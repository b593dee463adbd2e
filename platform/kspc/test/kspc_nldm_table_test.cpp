// Waveform tables: breakpoint hits, interpolation between and beyond breakpoints, copies, bad tables.
#include "platform/kspc/kspc_nldm_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"

namespace {

// The ramp of entry (transition, load): it starts at 0.1 * transition + load
// and lasts 2 * transition + 3 * load (arbitrary time units), from 0 V to 1 V.
double ramp_start(double transition, double load) { return 0.1 * transition + load; }
// Positive for the breakpoints used here, so the points of each entry go forward in time.
// Transition 0.1 and load 1 give start 1.01 and length 3.2.
double ramp_length(double transition, double load) { return 2.0 * transition + 3.0 * load; }

// A table over the given breakpoints whose entries are those ramps, with an
// extra mid point so an entry's own points differ from its level grid.
KSPC_NLDM_TABLE ramp_table(const std::vector<float>& transitions, const std::vector<float>& loads) {
    KSPC_NLDM_TABLE table;
    table.set_index_1(transitions);
    table.set_index_2(loads);
    // The entry count must be the product of the axis sizes, or interpolate reports an error.
    table.init_2d_table(transitions.size() * loads.size());
    for (std::size_t i = 0; i < transitions.size(); ++i) {
        for (std::size_t j = 0; j < loads.size(); ++j) {
            // Entries are stored row by row, one row per transition: with three loads, the pair
            // (1, 2) is entry 5.
            KSPC_NLDM_TABLE::TABLE_ENTRY& e = *table.get_2d_table()[i * loads.size() + j];
            const double start = ramp_start(transitions[i], loads[j]);
            const double length = ramp_length(transitions[i], loads[j]);
            e.m_waveform.add_point(start, 0.0);
            // This point lies on the straight line between the other two, so it adds a point
            // without changing the ramp's shape.
            e.m_waveform.add_point(start + 0.3 * length, 0.3);
            e.m_waveform.add_point(start + length, 1.0);
            // Runs after the last point is added, since the preparation works from the finished
            // waveform; interpolate reports an entry that skipped it.
            KSPC_NLDM_TABLE::prepare_waveform_for_interpolation(e, 1.0);
        }
    }
    return table;
}

TEST(KspcNldmTable, ABreakpointPairReturnsItsEntrysWaveform) {
    const KSPC_NLDM_TABLE table = ramp_table({0.1f, 0.4f}, {1.0f, 2.0f, 5.0f});
    for (std::size_t i = 0; i < 2; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            // The query uses the stored floats, which widen to double exactly. A literal 0.1
            // differs from 0.1f and would miss the breakpoint.
            const KSPC_WAVEFORM w = table.interpolate<KSPC_WAVEFORM>(table.get_index_1()[i], table.get_index_2()[j]);
            // The comparison is exact, covering points and direction, so a waveform rebuilt from
            // level times with other points would fail.
            EXPECT_EQ(w, table.get_2d_table()[i * 3 + j]->m_waveform) << i << "," << j;
        }
    }
}

TEST(KspcNldmTable, InterpolatesLevelTimesInsideAndBeyondTheBreakpoints) {
    // Level times of these ramps are bilinear in (transition, load), so the
    // interpolated waveform is the ramp of the query point itself, inside the
    // table and beyond it.
    const KSPC_NLDM_TABLE table = ramp_table({0.1f, 0.4f, 0.9f}, {1.0f, 2.0f, 5.0f});
    struct QUERY {
        double transition, load;
    };
    // Two queries lie inside cells, one has a transition at the table's edge, and the last two lie
    // below and above both axes.
    for (const QUERY& q : {QUERY{0.25, 1.5}, QUERY{0.6, 4.0}, QUERY{0.1, 3.0}, QUERY{0.05, 0.5}, QUERY{1.5, 8.0}}) {
        SCOPED_TRACE(testing::Message() << q.transition << ", " << q.load);
        const KSPC_WAVEFORM w = table.interpolate<KSPC_WAVEFORM>(q.transition, q.load);
        const double start = ramp_start(q.transition, q.load);
        const double length = ramp_length(q.transition, q.load);
        EXPECT_TRUE(w.is_rising());
        // The expression reduces to start + 0.5 * length. For transition 0.25 and load 1.5, start
        // is 1.525 and length 5, so the 0.5 level is due at 4.025.
        EXPECT_NEAR(w.interpolate_time(0.5, 1), start + 0.3 * length + (0.2 / 0.7) * 0.7 * length, 1e-5);
        EXPECT_NEAR(w.interpolate_time(0.3, 1), start + 0.3 * length, 1e-5);
        EXPECT_NEAR(w.get_points().front().time, start, 1e-5);
        // The last query ends at 35.15, where neighbouring floats are about 4e-6 apart, so the
        // tolerance cannot be much tighter than 1e-5.
        EXPECT_NEAR(w.get_points().back().time, start + length, 1e-5);
    }
}

TEST(KspcNldmTable, FallingEntriesAndSingleBreakpointAxes) {
    KSPC_NLDM_TABLE table;
    table.set_index_1({0.2f});
    table.set_index_2({1.0f, 3.0f});
    table.init_2d_table(2);
    for (int j = 0; j < 2; ++j) {
        KSPC_NLDM_TABLE::TABLE_ENTRY& e = *table.get_2d_table()[j];
        // The two falls last 1 and 3 time units, for loads 1 and 3.
        e.m_waveform.set_linear_waveform(1.0, 1.0 + 2.0 * j, false);
        KSPC_NLDM_TABLE::prepare_waveform_for_interpolation(e, 1.0);
    }
    // Any transition uses the one row; half-way in load the fall lasts 2.
    const KSPC_WAVEFORM w = table.interpolate<KSPC_WAVEFORM>(7.0, 2.0);
    EXPECT_FALSE(w.is_rising());
    // A fall from 1 to 0 in 2 time units passes 0.5 at time 1.
    EXPECT_NEAR(w.interpolate_time(0.5, 1), 1.0, 1e-6);
    EXPECT_NEAR(w.get_points().back().time, 2.0, 1e-6);
}

TEST(KspcNldmTable, CopiesAreDeep) {
    KSPC_NLDM_TABLE table = ramp_table({0.1f, 0.4f}, {1.0f, 2.0f});
    const KSPC_NLDM_TABLE copy = table;
    // The query lies between breakpoints, so all four entries contribute, entry 0 with weight 2/3
    // * 1/2 = 1/3.
    const KSPC_WAVEFORM before = copy.interpolate<KSPC_WAVEFORM>(0.2, 1.5);
    table.get_2d_table()[0]->m_waveform.shift_time(10.0);
    // Shifting moves only the waveform's points; the entry must be prepared again before its level
    // times follow. The shift of 10 then moves the result by about 3.3.
    KSPC_NLDM_TABLE::prepare_waveform_for_interpolation(*table.get_2d_table()[0], 1.0);
    EXPECT_EQ(copy.interpolate<KSPC_WAVEFORM>(0.2, 1.5), before);
    EXPECT_NE(table.interpolate<KSPC_WAVEFORM>(0.2, 1.5), before);
}

TEST(KspcNldmTable, BadTablesAndQueriesAreInternalErrors) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct CASE {
        const char* name;
        std::function<void()> call;
        std::string text;
    };
    // Each text must equal the reported condition exactly, so rewording a check or renaming a
    // variable in it means updating its case here.
    const CASE cases[] = {
        {"empty breakpoints", [] { KSPC_NLDM_TABLE::check_indices({}); }, "!breakpoints.empty()"},
        {"NaN breakpoint",
         [] {
             KSPC_NLDM_TABLE::check_indices({1.0f, std::nanf("")});
         },
         "std::isfinite(b)"},
        {"duplicate breakpoint",
         [] {
             // Equal neighbours are refused as well as descending ones: the order is strict.
             KSPC_NLDM_TABLE::check_indices({1.0f, 2.0f, 2.0f});
         },
         "breakpoints[i - 1] < breakpoints[i]"},
        {"descending breakpoints",
         [] {
             KSPC_NLDM_TABLE::check_indices({0.4f, 0.1f});
         },
         "breakpoints[i - 1] < breakpoints[i]"},
        {"descending breakpoints, described",
         [] {
             // With a description given, the report carries that description in place of the
             // failed condition.
             KSPC_NLDM_TABLE::check_indices({0.1f, 0.9f, 0.4f}, "table of arc a->z");
         },
         "table of arc a->z"},
        {"unsorted axis stored",
         [] {
             // The setter itself checks the order, so no query is needed to see the error.
             KSPC_NLDM_TABLE().set_index_2({5.0f, 1.0f, 2.0f});
         },
         "breakpoints[i - 1] < breakpoints[i]"},
        {"sized twice",
         [] {
             KSPC_NLDM_TABLE t;
             t.init_2d_table(1);
             t.init_2d_table(1);
         },
         "m_2d_table.empty()"},
        {"no breakpoints", [] { KSPC_NLDM_TABLE().interpolate<KSPC_WAVEFORM>(1.0, 1.0); },
         "!m_index_1.empty() && !m_index_2.empty()"},
        {"entry count not the axes' product",
         [] {
             KSPC_NLDM_TABLE t;
             t.set_index_1({1.0f, 2.0f});
             t.set_index_2({1.0f});
             // Axes of 2 and 1 call for two entries. Sizing to one is accepted here, and the
             // mismatch is reported by interpolate.
             t.init_2d_table(1);
             t.interpolate<KSPC_WAVEFORM>(1.0, 1.0);
         },
         "m_2d_table.size() == m_index_1.size() * m_index_2.size()"},
        {"unprepared entry",
         [] {
             KSPC_NLDM_TABLE t;
             t.set_index_1({1.0f});
             t.set_index_2({1.0f});
             // One entry matches the 1 by 1 axes, so the count check passes and the missing
             // preparation is what gets reported.
             t.init_2d_table(1);
             t.interpolate<KSPC_WAVEFORM>(1.0, 1.0);
         },
         "table entry 0 is not prepared for interpolation"},
        {"NaN query",
         [&] {
             // The table is valid, leaving the NaN transition as the sole cause of the error.
             ramp_table({0.1f, 0.4f}, {1.0f, 2.0f}).interpolate<KSPC_WAVEFORM>(nan, 1.0);
         },
         "std::isfinite(transition) && std::isfinite(load)"},
        {"flat waveform",
         [] {
             KSPC_NLDM_TABLE::TABLE_ENTRY e;
             // Both values are 0.5, so the difference is 0, below the required 1e-6 of the swing.
             e.m_waveform.add_point(0.0, 0.5);
             e.m_waveform.add_point(1.0, 0.5);
             KSPC_NLDM_TABLE::prepare_waveform_for_interpolation(e, 1.0);
         },
         "std::fabs(last - first) >= 1e-6 * swing"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Records a failure without stopping, so the remaining cases still run.
            ADD_FAILURE() << "no internal error";
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_EQ(e.get_condition_text(), c.text);
        }
    }
}

}  // namespace
