// Operations on detailed timing graphs: delay propagation, rounding and the
// delay edits; trimming and transition constraints; merging, concatenation,
// shared tails and sorting; critical paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/test/tdb_detailed_timing_test_graph.h"

namespace {

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
using GRAPH = TAPI_DETAILED_TIMING_GRAPH::GRAPH;
using SLOTS = std::initializer_list<std::pair<std::size_t, float>>;
constexpr float UNSET = DTM_ILLEGAL_FLOAT_DELAY;
constexpr std::size_t rr = DELAYS::MIN_RR, rf = DELAYS::MIN_RF, fr = DELAYS::MIN_FR, ff = DELAYS::MIN_FF;
constexpr std::size_t RR = DELAYS::MAX_RR, RF = DELAYS::MAX_RF, FR = DELAYS::MAX_FR, FF = DELAYS::MAX_FF;

#define TDB_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "TDB", text)

using tdb_detailed_timing_test::BUILDER;
using tdb_detailed_timing_test::delays;

DELAYS total(const TAPI_DETAILED_TIMING_GRAPH& g) {
    DELAYS d;
    g.get_delay(d);
    return d;
}
const DELAYS& arc_delays(const TAPI_DETAILED_TIMING_GRAPH& g, int e) {
    return g.get_graph().get_edge_data_ref(e).m_delays;
}
int live_arcs(const TAPI_DETAILED_TIMING_GRAPH& g) {
    int n = 0;
    for (int e = 0; e < g.get_graph().get_num_edge_slots(); ++e) n += g.get_graph().is_edge_live(e) ? 1 : 0;
    return n;
}
std::vector<std::string> live_names(const TAPI_DETAILED_TIMING_GRAPH& g) {
    std::vector<std::string> names;
    for (int n = 0; n < g.get_graph().get_num_node_ids(); ++n)
        if (g.get_graph().is_valid_node_id(n)) names.push_back(g.get_graph().get_node_ref(n).m_name);
    return names;
}

// ---------------------------------------------------------------- delays
TEST(TdbDetailedTimingDelays, PropagationCombinesTransitionsAlongPaths) {
    {
        BUILDER b;
        b.node("only");
        EXPECT_EQ(total(b.g), delays({{rr, 0.0f}, {ff, 0.0f}, {RR, 0.0f}, {FF, 0.0f}}));
    }
    {
        // RR stops at n: the second arc has no RR or FR; RF continues through FF.
        const auto g = BUILDER::chain({"s", "n", "e"}, {delays({{RR, 2e-12f}, {RF, 5e-12f}}), delays({{FF, 1e-12f}})});
        EXPECT_EQ(total(g), delays({{RF, 6e-12f}}));
    }
    {
        BUILDER b;
        const int s = b.node("s"), x = b.node("x"), y = b.node("y"), e = b.node("e");
        b.arc(s, x, {{RR, 1e-12f}, {rr, 1e-12f}});
        b.arc(x, e, {{RR, 2e-12f}, {rr, 2e-12f}});
        b.arc(s, y, {{RR, 2e-12f}, {rr, 2e-12f}});
        b.arc(y, e, {{RR, 3e-12f}, {rr, 3e-12f}});
        const DELAYS d = total(b.g);
        EXPECT_FLOAT_EQ(d[RR], 5e-12f);
        EXPECT_FLOAT_EQ(d[rr], 3e-12f);
    }
    {
        // An end the start does not reach: all unset. The empty graph leaves the argument.
        BUILDER b;
        b.node("s");
        b.node("e");
        EXPECT_EQ(total(b.g), DELAYS());
        DELAYS keep = delays({{RR, 1.0f}});
        TAPI_DETAILED_TIMING_GRAPH().get_delay(keep);
        EXPECT_EQ(keep, delays({{RR, 1.0f}}));
    }
}

TEST(TdbDetailedTimingDelays, RoundingSnapsArcsToRoundedArrivals) {
    struct CASE {
        const char* what;
        std::vector<float> chain;  // RR of each arc of a chain
        std::vector<float> after;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const CASE cases[] = {
        {"two 1.4 ps arcs", {1.4e-12f, 1.4e-12f}, {1e-12f, 2e-12f}},
        {"half up", {1.5e-12f}, {2e-12f}},
        {"half away from zero", {2.5e-12f}, {3e-12f}},
        {"negative half", {-1.5e-12f}, {-2e-12f}},
        // Beyond the 32-bit picosecond range, and NaN: left unrounded.
        {"beyond the ps range", {1e-2f}, {1e-2f}},
        {"NaN", {nan}, {nan}},
    };
    for (const CASE& c : cases) {
        std::vector<std::string> names{"s"};
        std::vector<DELAYS> arcs;
        for (const float v : c.chain) {
            names.push_back("n" + std::to_string(names.size()));
            arcs.push_back(delays({{RR, v}}));
        }
        auto g = BUILDER::chain(names, arcs);
        g.propagate_ps_rounding_error();
        for (std::size_t i = 0; i < c.after.size(); ++i) {
            const float got = arc_delays(g, static_cast<int>(i))[RR];
            if (std::isnan(c.after[i])) {
                EXPECT_TRUE(std::isnan(got)) << c.what;
            } else {
                EXPECT_FLOAT_EQ(got, c.after[i]) << c.what << " arc " << i;
            }
        }
    }
    {
        // 8388611 ps plus 0.5 is not a float: the sum rounds to 8388612 and
        // so does the delay, one float step above what rounding the exact
        // half (std::round) gives; the step is below 1 ps, so the arc
        // snaps to it. Compared exactly: the two differ by one step.
        const float v = 8388611e-12f;
        ASSERT_EQ(v * 1e12f, 8388611.0f);
        auto g = BUILDER::chain({"s", "e"}, {delays({{RR, v}})});
        g.propagate_ps_rounding_error();
        EXPECT_EQ(arc_delays(g, 0)[RR], 8388612.0f * 1e-12f);
        EXPECT_NE(arc_delays(g, 0)[RR], std::round(v * 1e12f) * 1e-12f);
    }
    // Parallel arcs of 1 and 5 ps: both imply 5 ps; only the 5 ps arc is within 1 ps.
    BUILDER b;
    const int s = b.node("s"), e = b.node("e");
    b.arc(s, e, {{RR, 1e-12f}});
    b.arc(s, e, {{RR, 5e-12f}});
    b.g.propagate_ps_rounding_error();
    EXPECT_FLOAT_EQ(arc_delays(b.g, 0)[RR], 1e-12f);
    EXPECT_FLOAT_EQ(arc_delays(b.g, 1)[RR], 5e-12f);
}

TEST(TdbDetailedTimingDelays, EditsChangeOnlyTheirCopy) {
    BUILDER b;
    const int s = b.node("s"), e = b.node("e");
    b.arc(s, e, {{rr, 1e-12f}, {rf, 3e-12f}, {RR, 2e-12f}, {FR, 4e-12f}});
    b.g.make_writable().m_graph.get_node_ref(s).m_transitions[TAPI_DETAILED_TIMING_NODE::MAX_RISE].m_r = 7.0f;
    const TAPI_DETAILED_TIMING_GRAPH original = b.g;
    const DELAYS before = arc_delays(original, 0);

    using EDIT = void (TAPI_DETAILED_TIMING_GRAPH::*)();
    struct CASE {
        const char* what;
        EDIT edit;
        DELAYS once;
        bool involution;
    };
    const CASE cases[] = {
        {"negate", &TAPI_DETAILED_TIMING_GRAPH::negate_delays,
         delays({{rr, -1e-12f}, {rf, -3e-12f}, {RR, -2e-12f}, {FR, -4e-12f}}), true},
        {"revert", &TAPI_DETAILED_TIMING_GRAPH::revert_delays,
         delays({{rr, 1e-12f}, {fr, 3e-12f}, {RR, 2e-12f}, {RF, 4e-12f}}), true},
        {"swap min max", &TAPI_DETAILED_TIMING_GRAPH::swap_min_max_delays,
         delays({{RR, 1e-12f}, {RF, 3e-12f}, {rr, 2e-12f}, {fr, 4e-12f}}), true},
        {"invalidate min", &TAPI_DETAILED_TIMING_GRAPH::invalidate_min_delays, delays({{RR, 2e-12f}, {FR, 4e-12f}}),
         false},
        {"negate min", &TAPI_DETAILED_TIMING_GRAPH::negate_min_delays,
         delays({{rr, -1e-12f}, {rf, -3e-12f}, {RR, 2e-12f}, {FR, 4e-12f}}), true},
        // rf takes the unset RF.
        {"copy max to min", &TAPI_DETAILED_TIMING_GRAPH::copy_max_to_min_delays,
         delays({{rr, 2e-12f}, {fr, 4e-12f}, {RR, 2e-12f}, {FR, 4e-12f}}), false},
    };
    for (const CASE& c : cases) {
        TAPI_DETAILED_TIMING_GRAPH copy = original;
        (copy.*c.edit)();
        EXPECT_EQ(arc_delays(copy, 0), c.once) << c.what;
        EXPECT_EQ(arc_delays(original, 0), before) << c.what;
        if (c.involution) {
            (copy.*c.edit)();
            EXPECT_EQ(arc_delays(copy, 0), before) << c.what;
        }
    }
    TAPI_DETAILED_TIMING_GRAPH swapped = original;
    swapped.swap_min_max_delays();
    EXPECT_EQ(swapped.get_graph().get_node_ref(s).m_transitions[TAPI_DETAILED_TIMING_NODE::MIN_RISE].m_r, 7.0f);
    EXPECT_EQ(swapped.get_graph().get_node_ref(s).m_transitions[TAPI_DETAILED_TIMING_NODE::MAX_RISE].m_r, UNSET);

    TAPI_DETAILED_TIMING_GRAPH turned = original;
    turned.transpose();
    EXPECT_EQ(turned.m_graph->m_start, e);
    EXPECT_EQ(turned.get_graph().get_edges()[0].m_source, e);
    EXPECT_EQ(turned.get_graph().get_first_fanout()[e].m_fanout, 0);
    turned.transpose();
    EXPECT_EQ(turned.m_graph->m_start, s);
    EXPECT_EQ(turned.get_graph().get_first_fanout()[s].m_fanout, 0);
    turned.make_writable().m_graph.finalize();
    TDB_EXPECT_INTERNAL_ERROR(turned.transpose(), "!is_finalized()");
}

// ---------------------------------------------------------------- reachability
TEST(TdbDetailedTimingReach, TrimsToNodesBetweenStartAndEnd) {
    {
        BUILDER b;
        const int s = b.node("s"), dead = b.node("dead"), m = b.node("m"), e = b.node("e");
        b.arc(s, dead, {{RR, 1e-12f}});
        b.arc(s, m, {{RR, 1e-12f}});
        b.arc(m, e, {{RR, 1e-12f}});
        b.g.remove_unreachable_nodes();
        EXPECT_EQ(live_names(b.g), (std::vector<std::string>{"s", "m", "e"}));
        EXPECT_EQ(live_arcs(b.g), 2);
        EXPECT_EQ(b.g.get_graph().get_first_node_id_on_free_list(), dead);

        // A new end in the middle: what lies after it goes; the same end changes nothing.
        b.g.set_end_node(m);
        EXPECT_EQ(live_names(b.g), (std::vector<std::string>{"s", "m"}));
        const auto* before = b.g.m_graph.get();
        b.g.set_end_node(m);
        EXPECT_EQ(b.g.m_graph.get(), before);
        TDB_EXPECT_INTERNAL_ERROR(b.g.set_end_node(e), "graph.m_graph.is_valid_node_id(node)");
    }
    {
        BUILDER b;
        b.node("s");
        b.node("e");
        b.g.remove_unreachable_nodes();
        EXPECT_FALSE(b.g.m_graph);
    }
    TAPI_DETAILED_TIMING_GRAPH empty;
    empty.remove_unreachable_nodes();  // nothing to index
    EXPECT_FALSE(empty.m_graph);
}

TEST(TdbDetailedTimingReach, LegalShapes) {
    struct CASE {
        const char* what;
        std::vector<std::pair<int, int>> arcs;
        int nodes;
        bool legal;
    };
    const CASE cases[] = {
        {"single node", {}, 1, true},
        {"chain", {{0, 1}, {1, 2}}, 3, true},
        {"second node without fan-in", {{0, 2}, {1, 2}}, 3, false},
        {"node other than the end without fan-out", {{0, 1}, {0, 2}}, 3, false},
        {"cycle", {{0, 1}, {1, 2}, {2, 1}, {1, 3}}, 4, false},
    };
    for (const CASE& c : cases) {
        BUILDER b;
        for (int n = 0; n < c.nodes; ++n) b.node("n" + std::to_string(n));
        for (const auto& [s, t] : c.arcs) b.arc(s, t, {{RR, 1e-12f}});
        EXPECT_EQ(b.g.is_legal(), c.legal) << c.what;
    }
    EXPECT_TRUE(TAPI_DETAILED_TIMING_GRAPH().is_legal());
}

TEST(TdbDetailedTimingReach, TransitionConstraintsCutDelaysAndArcs) {
    const DELAYS all = delays({{rr, 1e-12f},
                               {rf, 2e-12f},
                               {fr, 3e-12f},
                               {ff, 4e-12f},
                               {RR, 5e-12f},
                               {RF, 6e-12f},
                               {FR, 7e-12f},
                               {FF, 8e-12f}});
    {
        auto g = BUILDER::chain({"s", "e"}, {all});
        g.constrain_transitions(true, true, true, true);
        EXPECT_EQ(arc_delays(g, 0), all);
        g.constrain_transitions(true, false, true, false);
        EXPECT_EQ(arc_delays(g, 0), delays({{rr, 1e-12f}, {RR, 5e-12f}}));
    }
    {
        // Fall to fall only, with only a rise allowed at the start: the arc and then the graph go.
        auto g = BUILDER::chain({"s", "e"}, {delays({{ff, 1e-12f}, {FF, 1e-12f}})});
        g.constrain_transitions(true, false, true, true);
        EXPECT_FALSE(g.m_graph);
    }
    {
        // An inverting arc after a rise-only arc: only rise -> fall survives end to end.
        auto g = BUILDER::chain({"s", "m", "e"}, {delays({{RR, 1e-12f}, {FF, 1e-12f}}), all});
        g.constrain_transitions(true, false, false, true);
        EXPECT_EQ(arc_delays(g, 0), delays({{RR, 1e-12f}}));
        EXPECT_EQ(arc_delays(g, 1), delays({{rf, 2e-12f}, {RF, 6e-12f}}));
    }
    struct CASE {
        CDB_UNATENESS_ENUM unateness;
        int arcs;
        DELAYS first;
        DELAYS second;
    };
    const CASE cases[] = {
        {CDB_POS_UNATE, 2, delays({{rr, 1e-12f}, {RR, 5e-12f}}), delays({{ff, 4e-12f}, {FF, 8e-12f}})},
        {CDB_NEG_UNATE, 2, delays({{rf, 2e-12f}, {RF, 6e-12f}}), delays({{fr, 3e-12f}, {FR, 7e-12f}})},
        {CDB_NON_UNATE, 1, all, all},
    };
    for (const CASE& c : cases) {
        auto g = BUILDER::chain({"s", "e"}, {all});
        g.constrain_unateness(c.unateness);
        ASSERT_EQ(live_arcs(g), c.arcs) << c.unateness;
        EXPECT_EQ(arc_delays(g, 0), c.first) << c.unateness;
        EXPECT_EQ(arc_delays(g, c.arcs - 1), c.second) << c.unateness;
        EXPECT_EQ(live_names(g).size(), 2u);
    }
}

// ---------------------------------------------------------------- merging
TEST(TdbDetailedTimingMerge, MergeReusesCommonPrefixAndSuffix) {
    const DELAYS one = delays({{RR, 1e-12f}});
    const DELAYS two = delays({{RR, 2e-12f}});
    {
        auto a = BUILDER::chain({"s", "m", "e"}, {one, one});
        const auto copy = a;
        a.merge_paths(copy);
        EXPECT_EQ(live_arcs(a), 2);
        EXPECT_EQ(live_names(a).size(), 3u);
    }
    {
        auto a = BUILDER::chain({"s", "a", "e"}, {one, one});
        a.merge_paths(BUILDER::chain({"s", "b", "e"}, {one, two}));
        EXPECT_EQ(live_names(a), (std::vector<std::string>{"s", "a", "e", "b"}));
        EXPECT_EQ(live_arcs(a), 4);
        EXPECT_FLOAT_EQ(total(a)[RR], 3e-12f);
    }
    {
        // Same middle name, different first arc: the tail matches backwards, so
        // only b's first arc is added, into a's middle node.
        auto a = BUILDER::chain({"s", "m", "e"}, {one, one});
        a.merge_paths(BUILDER::chain({"s", "m", "e"}, {two, one}));
        EXPECT_EQ(live_names(a).size(), 3u);
        EXPECT_EQ(live_arcs(a), 3);
        EXPECT_EQ(a.get_graph().get_edges()[2].m_source, 0);
        EXPECT_EQ(a.get_graph().get_edges()[2].m_target, 1);
    }
    {
        TAPI_DETAILED_TIMING_GRAPH a;
        auto b = BUILDER::chain({"s", "e"}, {one});
        a.merge_paths(b);
        EXPECT_EQ(a.m_graph.get(), b.m_graph.get());
        a.negate_delays();
        EXPECT_EQ(arc_delays(b, 0), one);
    }
    auto a = BUILDER::chain({"s", "e"}, {one});
    TDB_EXPECT_INTERNAL_ERROR(a.merge_paths(BUILDER::chain({"x", "e"}, {one})),
                              "node mismatch in  detailed timing graph merge: s != x");
}

// Merging keeps exactly the paths of the two graphs: a node of a is joined to
// a node of b only where their paths from the start, or their paths to the
// end, are the same in both, so the merged graph's delay is the worse of the
// two graphs' own and never that of a path neither holds.
TEST(TdbDetailedTimingMerge, MergeAddsNoPathThatNeitherGraphHolds) {
    // Arc delays in picoseconds (maximum rise); "t'" is a second node named
    // "t" with the same transitions.
    struct ARC {
        const char* from;
        const char* to;
        float ps;
    };
    struct CASE {
        const char* what;
        std::vector<ARC> a;
        std::vector<ARC> b;
        float worst_ps;  // the worse of the two graphs' own delays
        std::size_t nodes;
        int arcs;
    };
    const std::vector<CASE> cases = {
        // b holds two nodes "t" where a has one: the forward walk pairs a's t
        // with b's second t (over x2) and then meets b's first t over x1.
        // Joining either would run x1's 10 ps into t'->e's 5 ps (15 ps).
        {"two nodes of one name in b",
         {{"s", "x1", 5}, {"s", "x2", 1}, {"x1", "t", 5}, {"x2", "t", 1}, {"t", "e", 1}},
         {{"s", "x1", 5}, {"s", "x2", 1}, {"x1", "t", 5}, {"x2", "t'", 1}, {"t", "e", 1}, {"t'", "e", 5}},
         11,
         7,
         9},
        // t is reached over x in both graphs, but a enters it from q too and
        // b leaves it towards r: joining them would add s-q-t-r-e (20 ps).
        {"other arcs into and out of the joined node",
         {{"s", "x", 1}, {"s", "q", 5}, {"x", "t", 1}, {"q", "t", 5}, {"t", "e", 1}},
         {{"s", "x", 1}, {"x", "t", 1}, {"t", "r", 5}, {"r", "e", 5}},
         12,
         7,
         8},
    };
    const auto build = [](const std::vector<ARC>& arcs) {
        BUILDER b;
        std::vector<std::pair<std::string, int>> ids;
        const auto id = [&](const std::string& name) {
            for (const auto& [n, i] : ids)
                if (n == name) return i;
            ids.emplace_back(name, b.node(name.substr(0, name.find('\''))));
            return ids.back().second;
        };
        id("s");
        for (const ARC& arc : arcs) {
            if (std::string(arc.to) != "e") id(arc.to);
        }
        const int end = id("e");
        for (const ARC& arc : arcs) b.arc(id(arc.from), id(arc.to), {{RR, arc.ps * 1e-12f}});
        b.g.make_writable().m_end = end;
        return b.g;
    };
    for (const CASE& c : cases) {
        auto a = build(c.a);
        const auto b = build(c.b);
        EXPECT_FLOAT_EQ(std::max(total(a)[RR], total(b)[RR]), c.worst_ps * 1e-12f) << c.what;
        a.merge_paths(b);
        EXPECT_FLOAT_EQ(total(a)[RR], c.worst_ps * 1e-12f) << c.what;
        EXPECT_EQ(live_names(a).size(), c.nodes) << c.what;
        EXPECT_EQ(live_arcs(a), c.arcs) << c.what;
        // Merging b once more adds no path either.
        const DELAYS merged = total(a);
        a.merge_paths(b);
        EXPECT_EQ(total(a), merged) << c.what;
    }
}

TEST(TdbDetailedTimingMerge, AppendAndPrependJoinEndToStart) {
    const DELAYS one = delays({{RR, 1e-12f}});
    {
        auto a = BUILDER::chain({"s", "m"}, {one});
        a.append_paths(BUILDER::chain({"m", "e"}, {one}));
        EXPECT_EQ(live_names(a), (std::vector<std::string>{"s", "m", "e"}));
        EXPECT_EQ(a.get_graph().get_node_ref(a.get_end()).m_name, "e");
        EXPECT_FLOAT_EQ(total(a)[RR], 2e-12f);

        a.prepend_paths(BUILDER::chain({"p", "s"}, {one}));
        EXPECT_EQ(a.get_graph().get_node_ref(a.m_graph->m_start).m_name, "p");
        EXPECT_FLOAT_EQ(total(a)[RR], 3e-12f);
        EXPECT_TRUE(a.is_legal());
    }
    {
        auto a = BUILDER::chain({"s", "m"}, {one});
        const auto* before = a.m_graph.get();
        a.append_paths(BUILDER::chain({"m"}, {}));
        EXPECT_EQ(a.m_graph.get(), before);
        TDB_EXPECT_INTERNAL_ERROR(a.append_paths(BUILDER::chain({"x"}, {})),
                                  "node mismatch in  detailed timing graph merge: m != x");
    }
    {
        // Unequal names: bridged by a zero-delay arc.
        auto a = BUILDER::chain({"s", "m"}, {one});
        a.unsafe_append_paths(BUILDER::chain({"x", "e"}, {one}));
        EXPECT_EQ(live_names(a), (std::vector<std::string>{"s", "m", "x", "e"}));
        EXPECT_EQ(arc_delays(a, 1), delays({{rr, 0.0f}, {ff, 0.0f}, {RR, 0.0f}, {FF, 0.0f}}));
        EXPECT_EQ(a.get_graph().get_edge_data_ref(1).m_type, "COMB");
        EXPECT_FLOAT_EQ(total(a)[RR], 2e-12f);
    }
    {
        // An unnamed end takes the other start's payload.
        auto a = BUILDER::chain({"s", ""}, {one});
        a.unsafe_append_paths(BUILDER::chain({"x", "e"}, {one}));
        EXPECT_EQ(live_names(a), (std::vector<std::string>{"s", "x", "e"}));
    }
    {
        // A single-node graph with another name: the bridge only, the end stays reachable.
        auto a = BUILDER::chain({"s", "m"}, {one});
        a.unsafe_append_paths(BUILDER::chain({"x"}, {}));
        EXPECT_EQ(a.get_graph().get_node_ref(a.get_end()).m_name, "x");
        EXPECT_TRUE(a.is_legal());
    }
}

TEST(TdbDetailedTimingMerge, SharedSuffixAndSort) {
    const DELAYS one = delays({{RR, 1e-12f}});
    const auto a = BUILDER::chain({"s", "m", "e"}, {one, one});
    int a_node = 7, b_node = 7;
    EXPECT_TRUE(a.shares_suffix(BUILDER::chain({"s", "m", "e"}, {one, one}), a_node, b_node));
    EXPECT_EQ(a_node, 0);
    EXPECT_EQ(b_node, 0);
    EXPECT_FALSE(a.shares_suffix(BUILDER::chain({"s", "m", "x"}, {one, one}), a_node, b_node));
    EXPECT_EQ(a_node, -1);
    EXPECT_EQ(b_node, -1);
    EXPECT_TRUE(a.shares_suffix(BUILDER::chain({"q", "m", "e"}, {one, one}), a_node, b_node));
    EXPECT_EQ(a_node, 1);

    BUILDER b;
    const int c = b.node("c"), x = b.node("a"), y = b.node("b");
    b.arc(c, y, {{RR, 1e-12f}});
    b.arc(c, x, {{RR, 2e-12f}});
    b.arc(x, y, {{RR, 3e-12f}});
    b.g.make_writable().m_start = c;
    b.g.make_writable().m_end = y;
    const DELAYS before = total(b.g);
    b.g.sort();
    EXPECT_EQ(live_names(b.g), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(b.g.m_graph->m_start, 2);
    EXPECT_EQ(b.g.get_end(), 1);
    EXPECT_EQ(live_arcs(b.g), 3);
    EXPECT_EQ(total(b.g), before);
}

// ---------------------------------------------------------------- critical paths
std::vector<std::pair<int, int>> steps(const std::vector<TAPI_DETAILED_TIMING_GRAPH::PATH_POINT>& path) {
    std::vector<std::pair<int, int>> out;
    for (const auto& pt : path) out.emplace_back(pt.m_edge, pt.m_delay_index);
    return out;
}

TEST(TdbDetailedTimingPaths, FindPathFollowsTheExtremeArcs) {
    std::vector<TAPI_DETAILED_TIMING_GRAPH::PATH_POINT> path;
    {
        const auto g = BUILDER::chain({"s", "a", "e"}, {delays({{RR, 1e-12f}}), delays({{RR, 2e-12f}})});
        g.find_path(path, false, true, true);
        EXPECT_EQ(steps(path), (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}}));
        EXPECT_FLOAT_EQ(path.back().m_delay, 3e-12f);
        g.find_path(path, false, false, false);
        EXPECT_TRUE(path.empty());
    }
    {
        const auto g = BUILDER::chain({"s", "a", "e"}, {delays({{RF, 1e-12f}}), delays({{FR, 2e-12f}})});
        g.find_path(path, false, true, true);
        EXPECT_EQ(steps(path), (std::vector<std::pair<int, int>>{{0, 5}, {1, 6}}));
    }
    {
        BUILDER b;
        const int s = b.node("s"), e = b.node("e");
        b.arc(s, e, {{RR, 1e-12f}});
        b.arc(s, e, {{RR, 1e-12f}});
        b.arc(s, e, {{rr, 1e-12f}, {RR, 5e-12f}});
        b.g.find_path(path, false, true, true);
        EXPECT_EQ(steps(path), (std::vector<std::pair<int, int>>{{2, 4}}));
        // Shortest paths read the minimum slots: only the third arc has one.
        b.g.find_path(path, true, true, true);
        EXPECT_EQ(steps(path), (std::vector<std::pair<int, int>>{{2, 0}}));
        EXPECT_FLOAT_EQ(path.back().m_delay, 1e-12f);
    }
    {
        // Ties keep the arc first in the fan-out list.
        BUILDER b;
        const int s = b.node("s"), e = b.node("e");
        b.arc(s, e, {{RR, 1e-12f}});
        b.arc(s, e, {{RR, 1e-12f}});
        b.g.find_path(path, false, true, true);
        EXPECT_EQ(steps(path), (std::vector<std::pair<int, int>>{{0, 4}}));
    }
    {
        // A back arc from b to the start relaxes the start again: the trace
        // would run round the ring for ever; it ends with no path.
        BUILDER b;
        const int s = b.node("s"), a = b.node("a"), e = b.node("b");
        b.arc(s, a, {{RR, 1e-12f}});
        b.arc(a, e, {{RR, 1e-12f}});
        b.arc(e, s, {{RR, 1e-12f}});
        b.g.find_path(path, false, true, true);
        EXPECT_TRUE(path.empty());
    }
}

TEST(TdbDetailedTimingPaths, IsolateKeepsOnlyExtremeArcsAndRenumbers) {
    BUILDER b;
    const int s = b.node("s"), detour = b.node("d"), gap = b.node("gap"), m = b.node("m"), e = b.node("e");
    b.arc(s, m, {{RR, 5e-12f}, {rr, 1e-12f}});
    b.arc(s, detour, {{RR, 1e-12f}, {rr, 1e-12f}});
    b.arc(detour, m, {{RR, 1e-12f}, {rr, 1e-12f}});  // never extreme: 2 ps both ways
    b.arc(m, e, {{RR, 1e-12f}, {rr, 1e-12f}});
    b.g.make_writable().m_graph.remove_node(gap);
    b.g.isolate_critical_paths();
    EXPECT_EQ(live_names(b.g), (std::vector<std::string>{"s", "m", "e"}));
    const GRAPH& g = b.g.get_graph();
    EXPECT_EQ(g.get_num_node_ids(), 3);
    EXPECT_EQ(g.get_num_edge_slots(), 2);
    EXPECT_EQ(b.g.m_graph->m_start, 0);
    EXPECT_EQ(b.g.get_end(), 2);
    EXPECT_EQ(g.get_edges()[0].m_source, 0);
    EXPECT_EQ(g.get_edges()[1].m_target, 2);
    EXPECT_FLOAT_EQ(total(b.g)[RR], 6e-12f);
    (void)s;
    (void)detour;
    (void)e;

    // No extreme path at all: every arc goes and the graph is empty.
    BUILDER none;
    none.node("s");
    none.node("e");
    none.g.isolate_critical_paths();
    EXPECT_FALSE(none.g.m_graph);
}

}  // namespace
