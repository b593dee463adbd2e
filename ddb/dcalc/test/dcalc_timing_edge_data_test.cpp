// Timing edge data and timing points: entry order and de-duplication, the
// reduced values, the table and current-waveform paths of propagate_delay
// into pooled corner records, duplicate removal of edge data, and the
// point's own path, merge and min/max operations.
#include "ddb/dcalc/dcalc_timing_edge_data.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_timing_point.h"
#include "platform/cfg/cfg.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Fills delay data with tagged values, propagates them into the corner slots of a timing point and
// checks the stored delays, transitions and waveforms; the later tests work on points alone. A tag
// names a component and says whether the value serves min, max or both. Points draw their corner
// records from a pool, which must outlive them. Groups of four numbers are ordered min rise, min
// fall, max rise, max fall, with one special value for unset. A slot is filled once, so
// propagating again needs a fresh point or another slot.
constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_edge_data";
constexpr const char* POINT_UNIT = "ddb/dcalc/dcalc_timing_point";
const float X = DCALC_TIMING_DATA_INVALID_VALUE;
using TR = TAPI_TIMING_EDGE_TRANSITIONS;

DCALC_USE_FOR_COMP_MIN_MAX tag(DCALC_DELAY_COMPONENT_ENUM comp, bool min = true, bool max = true) {
    return {comp, min, max};
}

// An output-current value whose waveform is a 0-to-full-swing ramp of 200 ps
// starting at `start` seconds: 50 % at start + 100 ps, full-swing slew 200 ps.
class RAMP_CURRENT final : public DCALC_TIMING_DELAY_TYPE {
  public:
    explicit RAMP_CURRENT(double start) : m_start(start) {}
    // Transition and load are ignored, which keeps the expected times fixed. The shift has to
    // follow the ramp, since it moves the waveform already in w. Times here are in seconds, while
    // the points store nanoseconds.
    void interpolate_waveform(KSPC_WAVEFORM& w, DCALC_TRANSITION_TIME_NS, DCALC_CAPACITANCE_PF) const override {
        w.set_linear_waveform(1.0, 200e-12, true);
        w.shift_time(m_start);
    }

  private:
    double m_start;
};

struct FIXTURE {
    // Declared before the point so that it is built first and destroyed last; the point gives its
    // corner records back to it on destruction. The argument 2 is the number of corners per point.
    DCALC_TIMING_POINT::POOL pool{2};
    DCALC_TIMING_POINT pt{DCALC_PORT_ID(7), &pool, X};
};

// Six calls leave four entries: the repeated value and the null are dropped. Entries are sorted by
// tag, with DELAY before SLEW and a max-only tag before one for both, so the order of the calls
// matters just among values with the same tag.
TEST(DcalcTimingEdgeDataTest, UnionKeepsTagOrderAndDropsRepeats) {
    const DCALC_TIMING_DELAY_FLOAT a(1.0f), b(2.0f), c(3.0f);
    DCALC_TIMING_DELAY_DATA data;
    data.union_data(tag(DELAY_COMPONENT_SLEW), &a);
    data.union_data(tag(DELAY_COMPONENT_DELAY, false, true), &b);
    data.union_data(tag(DELAY_COMPONENT_DELAY), &a);
    data.union_data(tag(DELAY_COMPONENT_DELAY), &a);  // same tag and value: once
    data.union_data(tag(DELAY_COMPONENT_DELAY), &c);  // same tag, other value: before it
    data.union_data(tag(DELAY_COMPONENT_DELAY), nullptr);
    using E = DCALC_TIMING_DELAY_DATA::ENTRY;
    const std::vector<E> expected = {E(tag(DELAY_COMPONENT_DELAY, false, true), &b), E(tag(DELAY_COMPONENT_DELAY), &c),
                                     E(tag(DELAY_COMPONENT_DELAY), &a), E(tag(DELAY_COMPONENT_SLEW), &a)};
    EXPECT_EQ(data.m_delays, expected);
    MSG_EXPECT_INTERNAL_ERROR_IN(data.union_data(tag(DELAY_COMPONENT_INVALID), &a), "DCALC",
                                 "comp_min_max.comp != DELAY_COMPONENT_INVALID", UNIT);
}

// An entry counts for a side if its flag for that side is set. For min that leaves 1.0; for max
// the unset value, 1.0 and 2.0 are asked, the unset answer is passed over and 2.0 wins. A
// component with no entry gives unset.
TEST(DcalcTimingEdgeDataTest, ReducedDataTakesTheExtremeOfTheEntriesUsed) {
    const DCALC_TIMING_DELAY_FLOAT one(1.0f), two(2.0f), unset(X);
    DCALC_TIMING_DELAY_DATA data;
    data.union_data(tag(DELAY_COMPONENT_DELAY, false, true), &unset);  // answers unset: hides nothing
    data.union_data(tag(DELAY_COMPONENT_DELAY), &one);
    data.union_data(tag(DELAY_COMPONENT_DELAY, false, true), &two);
    EXPECT_EQ(data.get_reduced_data(DELAY_COMPONENT_DELAY, DCALC_MIN, 0.1f, 0.1f, DCALC_RISE), 1.0f);
    EXPECT_EQ(data.get_reduced_data(DELAY_COMPONENT_DELAY, DCALC_MAX, 0.1f, 0.1f, DCALC_RISE), 2.0f);
    EXPECT_EQ(data.get_reduced_data(DELAY_COMPONENT_SLEW, DCALC_MAX, 0.1f, 0.1f, DCALC_RISE), X);

    const DCALC_TIMING_EDGE_DATA edge;
    MSG_EXPECT_INTERNAL_ERROR_IN(edge.get(static_cast<DCALC_WAVEFORM_TYPE_ENUM>(2)), "DCALC",
                                 "type < WAVEFORM_TYPE_END", UNIT);
}

TEST(DcalcTimingEdgeDataTest, TablePathFillsTheSlotAndClampsSmallNegativeSlews) {
    DCALC_TIMING_DELAY_LIB_ARRAY delay_table;
    delay_table.set_lib_delay({0.0f, 1.0f}, {0.0f, 1.0f}, {0.1f, 0.2f, 0.3f, 0.4f});  // 0.1 + 0.2 t + 0.1 c
    // The delay is 0.1 + 0.2 * 0.5 + 0.1 * 0.5 = 0.25 in all rows. With no slew entry the output
    // transition equals the 0.5 passed in as input transition; -0.0005 is raised to 0, while
    // -0.002 is stored unchanged.
    struct ROW {
        float slew;  // unset: no slew entry
        float expected;
    } rows[] = {{X, 0.5f}, {0.07f, 0.07f}, {-0.0005f, 0.0f}, {-0.002f, -0.002f}};
    for (const ROW& row : rows) {
        FIXTURE f;
        const DCALC_TIMING_DELAY_FLOAT slew(row.slew);
        DCALC_TIMING_DELAY_DATA data;
        data.union_data(tag(DELAY_COMPONENT_DELAY), &delay_table);
        if (row.slew != X) data.union_data(tag(DELAY_COMPONENT_SLEW), &slew);
        data.propagate_delay(f.pt, DCALC_MAX, 0.5f, {}, 0.5f, DCALC_FALL, DCALC_MAX, DCALC_FALL, 1, 1.0f);
        const DCALC_TIMING_POINT::CORNER_INFO& corner = f.pt.m_corners[1];
        EXPECT_FLOAT_EQ(corner.m_delay.get(DCALC_MAX, DCALC_FALL), 0.25f);
        EXPECT_EQ(corner.m_out_transition.get(DCALC_MAX, DCALC_FALL), row.expected);
        EXPECT_FALSE(corner.m_delay.is_valid(DCALC_MIN, DCALC_FALL));
        EXPECT_FALSE(f.pt.m_corners[0].m_delay.is_valid(DCALC_MAX, DCALC_FALL));  // other corner untouched
        // A second run into the same slot is refused instead of overwriting the first result: the
        // slot must still be unset.
        MSG_EXPECT_INTERNAL_ERROR_IN(
            data.propagate_delay(f.pt, DCALC_MAX, 0.5f, {}, 0.5f, DCALC_FALL, DCALC_MAX, DCALC_FALL, 1, 1.0f), "DCALC",
            "!pt.m_corners[icorner].m_delay(min_max, output_wave).is_valid()", UNIT);
    }
    // The data are empty here, so the refusal of a negative input transition does not depend on an
    // entry being present.
    FIXTURE f;
    DCALC_TIMING_DELAY_DATA data;
    MSG_EXPECT_INTERNAL_ERROR_IN(
        data.propagate_delay(f.pt, DCALC_MIN, -0.25f, {}, 0.5f, DCALC_RISE, DCALC_MIN, DCALC_RISE, 0, 1.0f), "DCALC",
        "Negative input transition time: -0.25", UNIT);
}

TEST(DcalcTimingEdgeDataTest, CurrentWaveformPathMeasuresEveryWaveform) {
    const RAMP_CURRENT early(100e-12), late(300e-12);
    // Far from the waveform results, so that it would show if the tables were used although
    // output-current entries are present.
    const DCALC_TIMING_DELAY_FLOAT table_delay(9.0f);
    DCALC_TIMING_DELAY_DATA data;
    data.union_data(tag(DELAY_COMPONENT_DELAY), &table_delay);
    data.union_data(tag(DELAY_COMPONENT_OUTPUT_CURRENT), &early);
    data.union_data(tag(DELAY_COMPONENT_OUTPUT_CURRENT), &late);
    FIXTURE f;
    data.propagate_delay(f.pt, DCALC_MAX, 0.1f, {}, 0.02f, DCALC_RISE, DCALC_MAX, DCALC_RISE, 0, 1.0f);
    data.propagate_delay(f.pt, DCALC_MIN, 0.1f, {}, 0.02f, DCALC_RISE, DCALC_MIN, DCALC_RISE, 0, 1.0f);
    const DCALC_TIMING_POINT::CORNER_INFO& corner = f.pt.m_corners[0];
    // The ramp crosses 50 % 100 ps after its start, so the starts of 100 ps and 300 ps give 0.2 ns
    // and 0.4 ns; max takes the later, min the earlier. Both waveforms are stored on both sides,
    // whichever decided the delay.
    EXPECT_NEAR(corner.m_delay.get(DCALC_MAX, DCALC_RISE), 0.4, 1e-6);  // the later 50 % crossing
    EXPECT_NEAR(corner.m_delay.get(DCALC_MIN, DCALC_RISE), 0.2, 1e-6);  // the earlier
    EXPECT_NEAR(corner.m_out_transition.get(DCALC_MAX, DCALC_RISE), 0.2, 1e-6);
    ASSERT_TRUE(corner.m_waveforms);
    EXPECT_EQ(get_kspc_waveforms(*corner.m_waveforms, DCALC_MAX, DCALC_RISE).size(), 2u);
    EXPECT_EQ(get_kspc_waveforms(*corner.m_waveforms, DCALC_MIN, DCALC_RISE).size(), 2u);
    EXPECT_TRUE(get_kspc_waveforms(*corner.m_waveforms, DCALC_MAX, DCALC_FALL).empty());
    // This path needs the load, so an unset capacitance is refused even though the fall slot is
    // still empty.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        data.propagate_delay(f.pt, DCALC_MAX, 0.1f, {}, X, DCALC_FALL, DCALC_MAX, DCALC_FALL, 0, 1.0f), "DCALC",
        "capacitance.is_valid()", UNIT);

    // With the current-waveform path off the same data go through the tables.
    cfg_set_value("dcalc_enable_ccs_propagation", "off");
    // Setting and clearing the value are both followed by a refresh before anything relies on
    // them. Clearing it afterwards matters because the setting is not confined to this test.
    cfg_refresh_all();
    FIXTURE g;
    data.propagate_delay(g.pt, DCALC_MAX, 0.1f, {}, 0.02f, DCALC_RISE, DCALC_MAX, DCALC_RISE, 0, 1.0f);
    cfg_clear_value("dcalc_enable_ccs_propagation");
    cfg_refresh_all();
    EXPECT_EQ(g.pt.m_corners[0].m_delay.get(DCALC_MAX, DCALC_RISE), 9.0f);
    EXPECT_FALSE(g.pt.m_corners[0].m_waveforms);
}

// Data are matched by tags and pointers, the first occurrence is kept, and the indices follow: the
// second A points to 0 and what comes after it moves down by one, so {0, 1, 2, 3, 4, 5} becomes
// {0, 1, 0, 2, 3, 4}. An equal number held at another address stays separate, and empty edge data
// is kept too.
TEST(DcalcTimingEdgeDataTest, DuplicateRemovalComparesTagsAndPointers) {
    const DCALC_TIMING_DELAY_FLOAT v1(1.0f), v2(2.0f), v1_again(1.0f);
    auto edge = [](const DCALC_TIMING_DELAY_TYPE* rise, const DCALC_TIMING_DELAY_TYPE* fall, bool use_for_min) {
        DCALC_TIMING_EDGE_DATA e;
        e.get(DCALC_RISE).union_data(tag(DELAY_COMPONENT_DELAY, use_for_min, true), rise);
        e.get(DCALC_FALL).union_data(tag(DELAY_COMPONENT_DELAY, use_for_min, true), fall);
        return e;
    };
    DCALC_TIMING_EDGE_DATA_WRAPPER wrapper;
    wrapper.m_data_vec = {edge(&v1, &v2, true),        // A
                          edge(&v2, &v1, true),        // B
                          edge(&v1, &v2, true),        // A again
                          edge(&v1, &v2, false),       // a flag differs
                          edge(&v1_again, &v2, true),  // an equal value elsewhere: compared by pointer
                          DCALC_TIMING_EDGE_DATA()};
    wrapper.m_index_vec = {0, 1, 2, 3, 4, 5};
    wrapper.remove_duplicate_edge_data();
    EXPECT_EQ(wrapper.m_index_vec, (std::vector<std::int32_t>{0, 1, 0, 2, 3, 4}));
    ASSERT_EQ(wrapper.m_data_vec.size(), 5u);
    EXPECT_TRUE(wrapper.m_data_vec[0] == edge(&v1, &v2, true));
    EXPECT_TRUE(wrapper.m_data_vec[2] == edge(&v1, &v2, false));
    EXPECT_TRUE(wrapper.m_data_vec[4].get(DCALC_RISE).m_delays.empty());
}

// ---------------------------------------------------------------- timing point

TEST(DcalcTimingPointTest, NewPointsTakeTheirRecordsFromThePool) {
    DCALC_TIMING_POINT::POOL pool(3);
    {
        DCALC_TIMING_POINT pt(DCALC_PORT_ID(4), &pool, 0.5f);
        ASSERT_EQ(pt.m_corners.size(), 3u);
        for (const DCALC_TIMING_POINT::CORNER_INFO& c : pt.m_corners) {
            dcalc_expect_quad(c.m_delay, dcalc_quad(0.5f, 0.5f, 0.5f, 0.5f));
            dcalc_expect_quad(c.m_out_transition, dcalc_quad(X, X, X, X));
            EXPECT_FALSE(c.m_ceff_mvs);
            EXPECT_FALSE(c.m_detailed_graph.m_graph);
        }
        // 255 marks a path that has no timing type yet. Together with RR and FF, which pass a
        // transition on unchanged, it lets the first edge set the type and transitions of the
        // path.
        EXPECT_EQ(pt.m_path_timing_type, 255);
        EXPECT_EQ(pt.m_path_transitions.get_bits(), TR::RR | TR::FF);
        EXPECT_TRUE(pt.is_valid(0));
        // The copy takes a record set of its own from the pool, so writing to its corner leaves pt
        // alone.
        DCALC_TIMING_POINT copy = pt;
        copy.m_corners[0].m_delay[0] = 9.0f;
        EXPECT_TRUE(copy == pt);  // corner data do not count
        copy.m_path_transitions.set(TR::FR, true);
        EXPECT_FALSE(copy == pt);
    }
    // Both points have gone out of scope and returned their records, and the pool keeps them.
    EXPECT_EQ(pool.free_count(), 2u);
    // Without a pool there are no corner records, so such a point can be used for its path type
    // and transitions but not for corner data.
    DCALC_TIMING_POINT without(DCALC_PORT_ID(4), nullptr, 0.5f);
    EXPECT_TRUE(without.m_corners.empty());
}

TEST(DcalcTimingPointTest, PathTypesAndTransitionsCompose) {
    // The first letter is the edge entering and the second the edge leaving, and composition joins
    // pairs whose inner letters match: RR followed by RF gives RF. A combinational edge keeps a
    // TCO or pulse type, except that an edge which purely inverts turns a high pulse into a low
    // one; with RR and RF together it stays high.
    struct ROW {
        DCALC_TIMING_TYPE_ENUM path;
        std::uint8_t path_bits;
        DCALC_TIMING_TYPE_ENUM edge;
        std::uint8_t edge_bits;
        std::uint8_t type;
        std::uint8_t bits;
    } rows[] = {
        {static_cast<DCALC_TIMING_TYPE_ENUM>(255), TR::RR | TR::FF, DCALC_TIMING_TYPE_COMBINATIONAL, TR::RF,
         DCALC_TIMING_TYPE_COMBINATIONAL, TR::RF},
        {DCALC_TIMING_TYPE_COMBINATIONAL, TR::RR | TR::FF, DCALC_TIMING_TYPE_NET_RC, TR::RF | TR::FR,
         DCALC_TIMING_TYPE_NET_RC, TR::RF | TR::FR},
        {DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, TR::RR, DCALC_TIMING_TYPE_COMBINATIONAL, TR::RF,
         DCALC_TIMING_TYPE_LOW_PULSE_WIDTH, TR::RF},
        {DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, TR::RR, DCALC_TIMING_TYPE_COMBINATIONAL, TR::RR | TR::FF,
         DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, TR::RR},
        {DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, TR::RR, DCALC_TIMING_TYPE_COMBINATIONAL, TR::RR | TR::RF,
         DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, TR::RR | TR::RF},
        {DCALC_TIMING_TYPE_TCO, 0x10 | TR::RR, DCALC_TIMING_TYPE_COMBINATIONAL, TR::RF, DCALC_TIMING_TYPE_TCO,
         0x10 | TR::RF},  // upper bits come from the path
        {DCALC_TIMING_TYPE_COMBINATIONAL, TR::RR, DCALC_TIMING_TYPE_SETUP_HOLD, TR::RR | TR::RF,
         DCALC_TIMING_TYPE_SETUP_HOLD, TR::RR | TR::RF},
        {DCALC_TIMING_TYPE_SETUP_HOLD, TR::FF, DCALC_TIMING_TYPE_COMBINATIONAL, TR::RF, DCALC_TIMING_TYPE_SETUP_HOLD,
         TR::FF},  // a constraint path stays as it is
    };
    DCALC_TIMING_POINT pt(DCALC_PORT_ID(1), nullptr, 0.0f);
    for (const ROW& row : rows) {
        pt.set_path_timing_type_and_transitions(row.path, TR(row.path_bits), row.edge, TR(row.edge_bits));
        EXPECT_EQ(pt.m_path_timing_type, row.type) << int(row.path) << " " << int(row.edge);
        EXPECT_EQ(pt.m_path_transitions.get_bits(), row.bits) << int(row.path) << " " << int(row.edge);
    }
    // Three combinations are refused: an edge that is itself a pulse width, a sequential edge
    // after a pulse path, and a constraint edge after a constraint path.
    MSG_EXPECT_INTERNAL_ERROR_IN(pt.set_path_timing_type_and_transitions(DCALC_TIMING_TYPE_COMBINATIONAL, TR(TR::RR),
                                                                         DCALC_TIMING_TYPE_LOW_PULSE_WIDTH, TR(TR::RR)),
                                 "DCALC", "!timing_type_is_pulse_width(edge_timing_type)", POINT_UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(pt.set_path_timing_type_and_transitions(DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, TR(TR::RR),
                                                                         DCALC_TIMING_TYPE_TCO, TR(TR::RR)),
                                 "DCALC", "!timing_type_is_sequential(edge_timing_type)", POINT_UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(pt.set_path_timing_type_and_transitions(DCALC_TIMING_TYPE_SETUP_HOLD, TR(TR::RR),
                                                                         DCALC_TIMING_TYPE_MINIMUM_PERIOD, TR(TR::RR)),
                                 "DCALC", "!timing_type_is_constraint(in_path_timing_type)", POINT_UNIT);
}

TEST(DcalcTimingPointTest, MergingTakesTheExtremesAndSharesRecords) {
    DCALC_TIMING_POINT::POOL pool(1);
    DCALC_TIMING_POINT a(DCALC_PORT_ID(1), &pool, 0.0f), b(DCALC_PORT_ID(1), &pool, 0.0f);
    a.m_path_transitions = TR(TR::RR);
    b.m_path_transitions = TR(TR::FF);
    // Min entries take the lower and max entries the higher value, and an unset entry gives way:
    // min fall becomes 5 because a has none, and max rise stays 3 against 2.
    a.m_corners[0].m_delay = dcalc_quad(1, X, 3, 4);
    b.m_corners[0].m_delay = dcalc_quad(2, 5, 2, 6);
    TDB_SHARED_PTR<DCALC_WAVEFORM> waveform(new DCALC_WAVEFORM());
    waveform->m_waveforms[0].emplace_back();
    b.m_corners[0].m_waveforms = waveform;
    a.union_data(b);
    EXPECT_EQ(a.m_path_transitions.get_bits(), TR::RR | TR::FF);
    dcalc_expect_quad(a.m_corners[0].m_delay, dcalc_quad(1, 5, 3, 6));
    EXPECT_EQ(a.m_corners[0].m_waveforms.get(), waveform.get());  // shared
    // A further merge appends to a private copy: b's record stays as it was.
    DCALC_TIMING_POINT c(DCALC_PORT_ID(1), &pool, 0.0f);
    c.m_corners[0].m_waveforms.reset(new DCALC_WAVEFORM(*waveform));
    a.union_data(c);
    // One entry came from b and one from c. Had a appended to the shared record, the count seen
    // through b would be 2 as well.
    EXPECT_EQ(a.m_corners[0].m_waveforms->m_waveforms[0].size(), 2u);
    EXPECT_EQ(waveform->m_waveforms[0].size(), 1u);

    // Pulses keep the narrowest (min fall - max rise) and widest (max fall - min rise).
    DCALC_TIMING_POINT p(DCALC_PORT_ID(1), &pool, 0.0f), q(DCALC_PORT_ID(1), &pool, 0.0f);
    p.m_path_timing_type = q.m_path_timing_type = DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH;
    p.m_corners[0].m_delay = dcalc_quad(1, 3, 1, 5);  // narrow 2, wide 4
    q.m_corners[0].m_delay = dcalc_quad(0, 2, 1, 6);  // narrow 1, wide 6
    // q wins on both counts, 1 below 2 and 6 above 4, so p ends with its four values: min fall and
    // max rise from the narrowest pulse, max fall and min rise from the widest.
    p.union_data(q);
    dcalc_expect_quad(p.m_corners[0].m_delay, dcalc_quad(0, 2, 1, 6));
}

TEST(DcalcTimingPointTest, MinMaxOperationsAndInversions) {
    DCALC_TIMING_POINT::POOL pool(1);
    DCALC_TIMING_POINT pt(DCALC_PORT_ID(1), &pool, 0.0f);
    pt.m_corners[0].m_delay = dcalc_quad(1, 2, 4, 6);
    // Max becomes max minus min for each edge, 4 - 1 = 3 and 6 - 2 = 4, and the min entries are
    // cleared to unset.
    pt.set_max_delays_to_min_max_spread(0);
    dcalc_expect_quad(pt.m_corners[0].m_delay, dcalc_quad(X, X, 3, 4));

    // Rise and fall are handled separately, and one swap is enough to return true. In {2, 1, 1, 3}
    // the rise pair 2, 1 is out of order and changes places, while the fall pair 1, 3 stays.
    struct ROW {
        DCALC_TIMING_DATA<float> before, after;
        bool swapped;
    } rows[] = {
        {dcalc_quad(2, 1, 1, 3), dcalc_quad(1, 1, 2, 3), true},
        {dcalc_quad(1, 1, 2, 3), dcalc_quad(1, 1, 2, 3), false},
        {dcalc_quad(X, 5, 1, 3), dcalc_quad(X, 3, 1, 5), true},
        {dcalc_quad(X, 1, 1, 3), dcalc_quad(X, 1, 1, 3), false},  // an unset entry: nothing swapped
    };
    for (const ROW& row : rows) {
        pt.m_corners[0].m_delay = row.before;
        EXPECT_EQ(pt.swap_min_max_delays_if_needed(0), row.swapped);
        dcalc_expect_quad(pt.m_corners[0].m_delay, row.after);
    }

    DCALC_TIMING_OFFSET_MODIFIER offset("offset");
    offset.m_data = DCALC_TIMING_DATA<float>(0.5f);
    pt.m_corners[0].m_delay = dcalc_quad(1, X, 3, 4);
    // The offset is added to valid entries; the unset min fall stays unset rather than turning
    // into a number.
    pt.modify_delays(&offset, 0);
    dcalc_expect_quad(pt.m_corners[0].m_delay, dcalc_quad(1.5f, X, 3.5f, 4.5f));

    pt.m_path_transitions = TR(0x20 | TR::RR | TR::FR);
    pt.m_corners[0].m_out_transition = dcalc_quad(1, 2, 3, 4);
    // Inverting the output flips the second letter, so RR becomes RF and FR becomes FF. The stored
    // output transitions belong to that edge, so their rise and fall entries change places; the
    // upper bit 0x20 is kept.
    pt.invert_unateness_at_output();
    EXPECT_EQ(pt.m_path_transitions.get_bits(), 0x20 | TR::RF | TR::FF);
    dcalc_expect_quad(pt.m_corners[0].m_out_transition, dcalc_quad(2, 1, 4, 3));
    pt.m_path_transitions = TR(0x20 | TR::RR | TR::RF);
    // Inverting the input flips the first letter: RR becomes FR and RF becomes FF. The output edge
    // is the same as before, so the stored output transitions do not move.
    pt.invert_unateness_at_input();
    EXPECT_EQ(pt.m_path_transitions.get_bits(), 0x20 | TR::FR | TR::FF);
    dcalc_expect_quad(pt.m_corners[0].m_out_transition, dcalc_quad(2, 1, 4, 3));  // delays stay
}

TEST(DcalcTimingPointTest, TimingDatabaseValuesByTypeAndTransitions) {
    DCALC_TIMING_POINT::POOL pool(1);
    // Min rise, min fall, max rise, max fall in seconds, as the single-precision products give them.
    const float r = 1.0f * 1e-9f, f = 2.0f * 1e-9f, R = 3.0f * 1e-9f, F = 4.0f * 1e-9f;
    // The second letter selects the delay: rr and fr take the rise value, rf and ff the fall
    // value. For the plain types with one or two bits, a slot is filled where its bit is set and
    // the delay is valid. The row with three bits and the setup/hold row fill all eight, and a
    // minimum period fills RR and RF of the max half alone.
    struct ROW {
        std::uint8_t type;
        std::uint8_t bits;
        DCALC_TIMING_DATA<float> delays;
        std::array<float, 8> expected;  // rr rf fr ff RR RF FR FF
        bool verified;
    } rows[] = {
        {DCALC_TIMING_TYPE_COMBINATIONAL, TR::RR, dcalc_quad(1, X, 3, X), {r, X, X, X, R, X, X, X}, true},
        {DCALC_TIMING_TYPE_COMBINATIONAL, TR::RR | TR::FF, dcalc_quad(1, 2, 3, 4), {r, X, X, f, R, X, X, F}, true},
        {DCALC_TIMING_TYPE_COMBINATIONAL, TR::RR | TR::FF, dcalc_quad(1, X, 3, X), {r, X, X, X, R, X, X, X}, false},
        {DCALC_TIMING_TYPE_NET_RC, TR::RF | TR::FR, dcalc_quad(1, 2, 3, 4), {X, f, r, X, X, F, R, X}, true},
        {DCALC_TIMING_TYPE_COMBINATIONAL, TR::FR | TR::FF, dcalc_quad(1, 2, 3, 4), {X, X, r, f, X, X, R, F}, true},
        {DCALC_TIMING_TYPE_COMBINATIONAL,
         TR::RR | TR::RF | TR::FF,
         dcalc_quad(1, 2, 3, 4),
         {r, f, r, f, R, F, R, F},
         false},
        {DCALC_TIMING_TYPE_TCO, TR::FR | TR::FF, dcalc_quad(1, 2, 3, 4), {X, X, r, f, X, X, R, F}, true},
        {DCALC_TIMING_TYPE_SETUP_HOLD, TR::RR | TR::FF, dcalc_quad(1, 2, 3, 4), {r, f, r, f, R, F, R, F}, false},
        {DCALC_TIMING_TYPE_MINIMUM_PERIOD, TR::RR | TR::FF, dcalc_quad(1, 2, 3, 4), {X, X, X, X, R, F, X, X}, true},
        {DCALC_TIMING_TYPE_COMBINATIONAL, TR::RR, dcalc_quad(X, X, X, X), {X, X, X, X, X, X, X, X}, false},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.type) << " " << int(row.bits));
        DCALC_TIMING_POINT pt(DCALC_PORT_ID(3), &pool, 0.0f);
        pt.m_path_timing_type = row.type;
        pt.m_path_transitions = TR(row.bits);
        pt.m_corners[0].m_delay = row.delays;
        DCALC_TIMING_POINT::TAPI_DELAYS delays;
        pt.initialize_tapi_delays(delays, 0);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(delays[k], row.expected[k]) << k;
        // The check fails, for example, in the third row, where FF is set but no fall delay
        // exists.
        EXPECT_EQ(pt.verify_tapi_transitions(false), row.verified);
    }
    DCALC_TIMING_POINT period(DCALC_PORT_ID(3), &pool, 0.0f);
    period.m_path_timing_type = DCALC_TIMING_TYPE_MIN_PULSE_WIDTH;
    period.m_path_transitions = TR(TR::FR);
    TR out(0x30 | TR::FF);
    // The low bits of out are replaced, here by RR although the path has FR, and the upper bits
    // 0x30 stay.
    period.initialize_tapi_transitions(out);
    EXPECT_EQ(out.get_bits(), 0x30 | TR::RR);
    // Its timing type is still the initial 255, so the conversion is refused although a transition
    // bit and delays are present.
    DCALC_TIMING_POINT unset(DCALC_PORT_ID(3), &pool, 1.0f);
    unset.m_path_transitions = TR(TR::RF);
    DCALC_TIMING_POINT::TAPI_DELAYS delays;
    MSG_EXPECT_INTERNAL_ERROR_IN(unset.initialize_tapi_delays(delays, 0), "DCALC", "m_path_timing_type: INVALID\n",
                                 POINT_UNIT);
}

TEST(DcalcTimingPointTest, DumpPrintsOneLineAndAccumulates) {
    DCALC_TIMING_POINT::POOL pool(1);
    DCALC_TIMING_POINT pt(DCALC_PORT_ID(12), &pool, 0.0f);
    pt.m_path_timing_type = DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH;
    pt.m_prev_logic_pin = 4;
    pt.m_net_boundary_pin = 9;
    pt.m_path_transitions = TR(TR::RR | TR::FR | TR::FF);
    pt.m_corners[0].m_delay = dcalc_quad(1, X, 2, 3);
    testing::internal::CaptureStdout();
    // The running sum passed in is added entry by entry and returned, so it can be handed on to
    // another dump. A term unset on either side leaves the sum unset, as for min fall and max rise
    // here.
    const DCALC_TIMING_DATA<float> acc = pt.dump(0, dcalc_quad(0.5f, 0.5f, X, 0.5f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "src pin 12, out_transition INVALID, m_corners[icorner].m_delay=(1.000000, INVALID, 2.000000, "
              "3.000000), net_boundary_pin: 9, prev_logic_pin 4, acc_delay=(1.500000, INVALID, INVALID, 3.500000), "
              "path_timing_type=HIGH_PULSE_WIDTH, path_transitions=RR,FR,FF \n");
    dcalc_expect_quad(acc, dcalc_quad(1.5f, X, X, 3.5f));
}

}  // namespace
