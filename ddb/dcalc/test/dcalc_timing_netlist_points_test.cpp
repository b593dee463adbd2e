// Timing points of a timing netlist: the merge of value sets, the input
// transitions kept per pin and corner, start points with their default
// transitions, and the merge of equal points.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_points.h"
#include "ddb/dcalc/test/dcalc_pdb_test_model.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"

namespace {

// Marks a slot that holds no value. A merge takes the other side's number for such a slot, so X
// with 2 gives 2 and 3 with X stays 3.
constexpr float X = DCALC_TIMING_DATA_INVALID_VALUE;
using ITT = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>;

// Arguments follow the slot order: index 0 and 1 are the minimum for rise and fall, 2 and 3 the
// maximum for rise and fall.
ITT itt(float min_rise, float min_fall, float max_rise, float max_fall) {
    ITT d;
    d[0] = min_rise, d[1] = min_fall, d[2] = max_rise, d[3] = max_fall;
    return d;
}

// Compares exactly, without a tolerance, so an unset slot matches only an unset slot. The expected
// values are copied or picked, not calculated, so no rounding comes in.
void expect_itt(const ITT& got, const ITT& want) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(got[i], want[i]) << i << ": " << got.to_string();
}

using TWO_CORNERS = DCALC_TWO_CORNERS;

}  // namespace

// Slots 0 and 1 keep the smaller value, slots 2 and 3 the larger, and the return value tells
// whether any slot changed. In the last case infinity loses to the minimum 1, the unset minimum
// becomes 2, the unset maximum on the other side leaves 3, and 4 grows to 5.
TEST(DcalcNetlistPoints, UnionWidensMinimaAndMaxima) {
    const struct {
        ITT mine, other, result;
        bool changed;
    } cases[] = {
        {ITT(), itt(1, 2, 3, 4), itt(1, 2, 3, 4), true},
        {itt(1, 2, 3, 4), itt(0.5f, 3, 2, 5), itt(0.5f, 2, 3, 5), true},
        {itt(1, 2, 3, 4), itt(1, 2, 3, 4), itt(1, 2, 3, 4), false},
        {itt(1, 2, 3, 4), ITT(), itt(1, 2, 3, 4), false},
        {itt(1, X, 3, 4), itt(std::numeric_limits<float>::infinity(), 2, X, 5), itt(1, 2, 3, 5), true},
    };
    for (const auto& c : cases) {
        // union_data changes the object it is called on, so the merge runs on a copy of the
        // constant table row.
        ITT value = c.mine;
        EXPECT_EQ(value.union_data(c.other), c.changed) << c.mine.to_string() << " with " << c.other.to_string();
        expect_itt(value, c.result);
    }
}

TEST(DcalcNetlistPoints, InputTransitionsMergeForceAndFill) {
    TWO_CORNERS t;
    ITT out = itt(9, 9, 9, 9);
    // A pin without stored transitions returns false and leaves the caller's value alone; the 9s
    // would show an overwrite.
    EXPECT_FALSE(t.netlist->get_input_transition_times(t.id("in"), out, 0));
    expect_itt(out, itt(9, 9, 9, 9));

    t.netlist->set_input_transition_times(t.id("in"), itt(0.2f, X, 0.3f, 0.4f), 0);
    // The second call merges with the first: minimum rise drops to 0.1, the unset minimum fall
    // becomes 0.2, maximum rise stays 0.3 against 0.25, and the unset maximum fall does not erase
    // 0.4.
    t.netlist->set_input_transition_times(t.id("in"), itt(0.1f, 0.2f, 0.25f, X), 0);
    expect_itt(t.stored("in", 0), itt(0.1f, 0.2f, 0.3f, 0.4f));
    t.netlist->update_invalid_transition_times(t.id("in"), itt(1, 1, 1, 1), 0);  // nothing unset: kept
    expect_itt(t.stored("in", 0), itt(0.1f, 0.2f, 0.3f, 0.4f));
    // Forcing replaces the whole set, unset slots included, so the earlier minimum fall of 0.2 is
    // lost. That leaves one gap for the next fill, which must touch slot 1 alone.
    t.netlist->force_set_input_transition_times(t.id("in"), itt(0.5f, X, 0.6f, 0.7f), 0);
    expect_itt(t.stored("in", 0), itt(0.5f, X, 0.6f, 0.7f));
    t.netlist->update_invalid_transition_times(t.id("in"), itt(1, 1, 1, 1), 0);
    expect_itt(t.stored("in", 0), itt(0.5f, 1, 0.6f, 0.7f));
    EXPECT_FALSE(t.netlist->get_input_transition_times(t.id("in"), out, 1));  // per corner
}

TEST(DcalcNetlistPoints, StartPointsTakeStoredOrDefaultTransitions) {
    TWO_CORNERS t;
    // Only corner 1 gets a value, and only for maximum rise, so one pin covers both a partly
    // filled corner and an empty one.
    t.netlist->force_set_input_transition_times(t.id("u1/a"), itt(X, X, 0.3f, X), 1);
    DCALC_TIMING_NETLIST_IMPL::PIN_MAP<std::vector<DCALC_TIMING_POINT>> points;
    DCALC_DETAILED_TIMING_PARMS parms;
    for (const char* pin : {"in", "u1/a"})
        t.netlist->initialize_timing(t.common->get_pin_instance(t.id(pin)), points, parms, nullptr);

    const DCALC_TIMING_POINT& start = points.find(t.id("in"))->second.at(0);
    EXPECT_TRUE(start.m_src_pin == t.id("in"));
    // A start point names its own pin as the net boundary, while -1 says that no logic pin lies
    // before it.
    EXPECT_EQ(start.m_net_boundary_pin, t.id("in").get_int_data());
    EXPECT_EQ(start.m_prev_logic_pin, -1);
    EXPECT_EQ(start.m_path_timing_type, 255);
    // Nothing has been crossed yet, so a rise is still a rise and a fall still a fall.
    EXPECT_TRUE(start.m_path_transitions ==
                TAPI_TIMING_EDGE_TRANSITIONS(TAPI_TIMING_EDGE_TRANSITIONS::RR | TAPI_TIMING_EDGE_TRANSITIONS::FF));
    ASSERT_EQ(start.m_corners.size(), 2u);
    for (int c = 0; c < 2; ++c) {
        // A top-level input without transitions gets the ordinary defaults,
        // and keeps them as its input transitions.
        expect_itt(start.m_corners[c].m_out_transition, DEFAULT_TRANSITION_TIMES);
        expect_itt(start.m_corners[c].m_delay, ITT(0.0f));
        expect_itt(t.stored("in", c), DEFAULT_TRANSITION_TIMES);
    }
    // An inner pin: its stored value, the defaults where it has none; the
    // stored value itself is not filled.
    const DCALC_TIMING_POINT& inner = points.find(t.id("u1/a"))->second.at(0);
    // Only maximum rise comes from the stored 0.3; the defaults supply 0.01 for both minima and
    // 0.1 for maximum fall.
    expect_itt(inner.m_corners[1].m_out_transition, itt(0.01f, 0.01f, 0.3f, 0.1f));
    expect_itt(t.stored("u1/a", 1), itt(X, X, 0.3f, X));
    expect_itt(inner.m_corners[0].m_out_transition, DEFAULT_TRANSITION_TIMES);

    // Into a given point instead of the table.
    DCALC_TIMING_POINT given(DCALC_PORT_ID(), nullptr, 0.0f);
    // With a target point passed in, the result goes there and the table gets no entry for the
    // pin.
    t.netlist->initialize_timing(t.common->get_pin_instance(t.id("out")), points, parms, &given);
    EXPECT_TRUE(given.m_src_pin == t.id("out"));
    EXPECT_EQ(given.m_corners.size(), 2u);
    EXPECT_TRUE(points.find(t.id("out")) == points.end());
}

// Several cases match more than one rule and so fix the precedence: the P2C trait wins over UFI,
// the spine block type over UIB, and ESRAM and UFI each over BR_IO. Reordering the checks in the
// lookup would break these rows.
TEST(DcalcNetlistPoints, DefaultTransitionsByBlockKind) {
    const struct {
        const char* ip_type;
        std::vector<DCALC_TRAIT_ENUM> traits;
        const ITT& table;
    } cases[] = {
        {"lab", {}, DEFAULT_TRANSITION_TIMES},
        {"lab", {DCALC_TRAIT_CLOCK_P2C_BLOCK, DCALC_TRAIT_UFI}, P2C_TRANSITION_TIMES},
        {"spine_top_cc_tap_cs_bf_0", {DCALC_TRAIT_UIB}, SPINE_TOP_TRANSITION_TIMES},
        {"lab", {DCALC_TRAIT_ESRAM, DCALC_TRAIT_BR_IO}, ESRAMUIB_TRANSITION_TIMES},
        {"lab", {DCALC_TRAIT_UFI, DCALC_TRAIT_BR_IO}, UFI_TRANSITION_TIMES},
        {"lab", {DCALC_TRAIT_BR_IO}, BR_IO_TRANSITION_TIMES},
    };
    for (const auto& c : cases) {
        // Each case needs a fresh model, since traits added for one row would otherwise carry over
        // into the next.
        DCALC_TIMING_MODULES model(c.ip_type, "rel", DEV_FAMILY_ENUM{}, "key");
        for (const DCALC_TRAIT_ENUM trait : c.traits) model.get_bcm_traits().add_trait(trait);
        for (const DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
            for (const DCALC_WAVEFORM_TYPE_ENUM rf : {DCALC_RISE, DCALC_FALL}) {
                EXPECT_EQ(dcalc_get_default_transition_time(rf, mm, &model), c.table.get(mm, rf)) << c.ip_type;
            }
        }
    }
    // The loop compares the lookup with the tables themselves, so it would still pass if a table's
    // numbers changed. These two literals pin the default table down.
    EXPECT_EQ(DEFAULT_TRANSITION_TIMES.get(DCALC_MIN, DCALC_RISE), 0.01f);
    EXPECT_EQ(DEFAULT_TRANSITION_TIMES.get(DCALC_MAX, DCALC_FALL), 0.1f);
}

TEST(DcalcNetlistPoints, PropagatedTransitionsAndWaveformsReachThePin) {
    TWO_CORNERS t;
    DCALC_TIMING_POINT::POOL pool(2);
    // A setup/hold point carries a check, not an arriving signal, so its transitions must not
    // become the pin's input transitions.
    DCALC_TIMING_POINT check(t.id("u1/a"), &pool, 0.0f);
    check.m_path_timing_type = DCALC_TIMING_TYPE_SETUP_HOLD;
    check.m_corners[0].m_out_transition = itt(1, 1, 1, 1);
    t.netlist->update_input_transition_times(t.id("u1/a"), check);
    ITT out;
    EXPECT_FALSE(t.netlist->get_input_transition_times(t.id("u1/a"), out, 0));

    DCALC_TIMING_POINT arrival(t.id("u1/a"), &pool, 0.0f);
    arrival.m_path_timing_type = DCALC_TIMING_TYPE_COMBINATIONAL;
    arrival.m_corners[0].m_out_transition = itt(0.2f, 0.2f, 0.3f, 0.3f);
    arrival.m_corners[1].m_out_transition = itt(0.1f, 0.1f, 0.4f, 0.4f);
    // The shared pointer assigned below takes ownership, so the raw pointer is not deleted here.
    auto* waveform = new DCALC_WAVEFORM;
    waveform->m_waveforms[1].emplace_back(true);
    arrival.m_corners[1].m_waveforms = TDB_SHARED_PTR<DCALC_WAVEFORM>(waveform);
    t.netlist->update_input_transition_times(t.id("u1/a"), arrival);
    // Merges into what the arrival left in corner 0: 0.15 and 0.35 widen the rise range, while
    // 0.25 and 0.2 lie inside the fall range and change nothing. Corner 1 stays as propagated.
    t.netlist->set_input_transition_times(t.id("u1/a"), itt(0.15f, 0.25f, 0.35f, 0.2f), 0);
    expect_itt(t.stored("u1/a", 0), itt(0.15f, 0.2f, 0.35f, 0.3f));
    expect_itt(t.stored("u1/a", 1), itt(0.1f, 0.1f, 0.4f, 0.4f));

    DCALC_WAVEFORM got;
    t.netlist->get_output_waveform(t.id("u1/a"), got, 1);
    EXPECT_EQ(got.m_waveforms[1].size(), 1u);
    EXPECT_TRUE(got.m_waveforms[0].empty());
    DCALC_WAVEFORM none;
    // Filled beforehand so that a call which cleared its output would be noticed.
    none.m_waveforms[2].emplace_back(false);
    t.netlist->get_output_waveform(t.id("u1/a"), none, 0);  // nothing stored: unchanged
    EXPECT_EQ(none.m_waveforms[2].size(), 1u);
}

TEST(DcalcNetlistPoints, MergeFoldsEqualPointsInOrder) {
    // Declared before the points because they hand their records back to it; locals are destroyed
    // in reverse order, so the pool outlives them.
    DCALC_TIMING_POINT::POOL pool(1);
    const auto point = [&](int src, float min_delay, float max_delay) {
        DCALC_TIMING_POINT pt(DCALC_PORT_ID(src), &pool, 0.0f);
        pt.m_path_timing_type = DCALC_TIMING_TYPE_COMBINATIONAL;
        pt.m_corners[0].m_delay = itt(min_delay, min_delay, max_delay, max_delay);
        return pt;
    };
    std::vector<DCALC_TIMING_POINT> points;
    points.push_back(point(7, 0.2f, 0.5f));
    points.push_back(point(3, 0.1f, 0.1f));
    points.push_back(point(7, 0.1f, 0.9f));
    points.push_back(point(7, 0.3f, 0.4f));
    points.back().m_prev_logic_pin = 2;  // differs in its previous logic pin
    // The result is ordered by source pin, then by previous logic pin, so source 3 comes first and
    // -1 precedes 2.
    dcalc_merge_timing_points(points);

    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].m_src_pin.get_int_data(), 3);
    EXPECT_EQ(points[1].m_src_pin.get_int_data(), 7);
    EXPECT_EQ(points[1].m_prev_logic_pin, -1);
    // The two equal points from source 7 fold into the smaller minimum, 0.1, and the larger
    // maximum, 0.9. The fourth point's 0.3 and 0.4 lie inside that range, so only the size and the
    // previous pin show that it stayed separate.
    expect_itt(points[1].m_corners[0].m_delay, itt(0.1f, 0.1f, 0.9f, 0.9f));
    EXPECT_EQ(points[2].m_prev_logic_pin, 2);
    EXPECT_EQ(pool.free_count(), 1u);  // the folded point's records are back
}
