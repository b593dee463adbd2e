// The timing point's detailed timing: graphs started, grown, merged and
// marked by the delay and transition operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/dcalc_timing_point.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_point";
constexpr const char* EXISTS = "m_corners[icorner].m_detailed_graph.exists()";
const float X = DCALC_TIMING_DATA_INVALID_VALUE;
using TR = TAPI_TIMING_EDGE_TRANSITIONS;
using D = TAPI_TIMING_EDGE_DELAYS;

TAPI_DETAILED_TIMING_NODE node(const std::string& name) {
    TAPI_DETAILED_TIMING_NODE n;
    n.m_name = name;
    return n;
}

// An arc with the given eight delays in ns (X unset), stored in seconds.
TAPI_DETAILED_TIMING_ARC arc(std::array<float, 8> ns, const char* type = "COMB") {
    TAPI_DETAILED_TIMING_ARC a;
    for (int k = 0; k < 8; ++k) a.m_delays[k] = ns[k] == X ? X : ns[k] * 1e-9f;
    a.m_type = type;
    return a;
}

struct STEP {
    std::string from, to, type;
    D delays;
};

// The arcs of a chain graph from its source to its sink (first leaving arc
// of each node), with their end names.
std::vector<STEP> chain(const TAPI_DETAILED_TIMING_GRAPH& graph) {
    std::vector<STEP> steps;
    if (!graph.m_graph) return steps;
    const auto& g = graph.get_graph();
    for (int n = graph.m_graph->m_start; n != graph.get_end() && steps.size() < 100;) {
        const int e = g.get_first_fanout()[n].m_fanout;
        if (e < 0) break;
        const auto& stored = g.get_edges()[e];
        steps.push_back({g.get_node_ref(n).m_name, g.get_node_ref(stored.m_target).m_name, stored.m_data.m_type,
                         stored.m_data.m_delays});
        n = stored.m_target;
    }
    return steps;
}

std::vector<std::string> types(const TAPI_DETAILED_TIMING_GRAPH& graph) {
    std::vector<std::string> out;
    for (const STEP& s : chain(graph)) out.push_back(s.type);
    return out;
}

// A one-corner point whose graph runs a -> b through a 1 ns rise/fall arc.
struct FIXTURE {
    DCALC_TIMING_POINT::POOL pool{1};
    DCALC_TIMING_POINT pt{DCALC_PORT_ID(3), &pool, 0.0f};
    FIXTURE() {
        pt.initialize_detailed_info(node("a"), 0, "inst");
        pt.push_detailed_info(node("b"), arc({1, X, X, 1, 1, X, X, 1}), 0);
    }
    TAPI_DETAILED_TIMING_GRAPH& graph() { return pt.m_corners[0].m_detailed_graph; }
};

TEST(DcalcTimingPointDetailedTest, GraphsStartGrowAndMergeWithTheirPoints) {
    FIXTURE f;
    ASSERT_TRUE(f.graph().m_graph);
    EXPECT_EQ(f.graph().m_graph->m_instance_uid, "inst");
    const std::vector<STEP> steps = chain(f.graph());
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].from + steps[0].to, "ab");
    D total;
    f.graph().get_delay(total);
    EXPECT_FLOAT_EQ(total[D::MAX_RR], 1e-9f);

    // A copy shares the graph; growing the copy leaves the original as it was.
    DCALC_TIMING_POINT copy = f.pt;
    EXPECT_EQ(copy.m_corners[0].m_detailed_graph.m_graph.get(), f.graph().m_graph.get());
    copy.push_detailed_info(node("c"), arc({2, X, X, 2, 2, X, X, 2}), 0);
    EXPECT_EQ(chain(copy.m_corners[0].m_detailed_graph).size(), 2u);
    EXPECT_EQ(chain(f.graph()).size(), 1u);

    // A second a -> b path merges in, from a point or as a graph.
    DCALC_TIMING_POINT other(DCALC_PORT_ID(3), &f.pool, 0.0f);
    other.initialize_detailed_info(node("a"), 0, "inst");
    other.push_detailed_info(node("m"), arc({2, X, X, 2, 2, X, X, 2}), 0);
    other.push_detailed_info(node("b"), arc({2, X, X, 2, 2, X, X, 2}), 0);
    f.pt.union_data(other);
    f.graph().get_delay(total);
    EXPECT_FLOAT_EQ(total[D::MIN_RR], 1e-9f);
    EXPECT_FLOAT_EQ(total[D::MAX_RR], 4e-9f);
    EXPECT_EQ(f.graph().get_graph().get_num_valid_node_ids(), 3);
    const DCALC_TIMING_POINT& const_pt = f.pt;
    const_pt.add_new_detailed_path(other.m_corners[0].m_detailed_graph, 0);  // the same path again: no new node
    EXPECT_EQ(f.graph().get_graph().get_num_valid_node_ids(), 3);
    MSG_EXPECT_INTERNAL_ERROR_IN(const_pt.add_new_detailed_path(copy.m_corners[0].m_detailed_graph, 0), "TDB",
                                 "node mismatch in inst detailed timing graph merge: b != c", nullptr);
}

TEST(DcalcTimingPointDetailedTest, GraphOperationsNeedAGraph) {
    FIXTURE f;
    DCALC_TIMING_POINT bare(DCALC_PORT_ID(3), &f.pool, 0.0f);
    MSG_EXPECT_INTERNAL_ERROR_IN(bare.push_detailed_info(node("b"), arc({1, X, X, 1, 1, X, X, 1}), 0), "DCALC", EXISTS,
                                 UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(bare.add_new_detailed_path(f.graph(), 0), "DCALC", EXISTS, UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(bare.union_data(f.pt), "DCALC", EXISTS, UNIT);
    // A graph made writable but never started has no sink to grow at.
    bare.m_corners[0].m_detailed_graph.make_writable();
    MSG_EXPECT_INTERNAL_ERROR_IN(bare.push_detailed_info(node("b"), arc({1, X, X, 1, 1, X, X, 1}), 0), "DCALC",
                                 "m_graph.is_valid_node_id(node)", UNIT);
    // Without graphs the delay operations record nothing and merging takes no graph.
    DCALC_TIMING_POINT plain(DCALC_PORT_ID(3), &f.pool, 1.0f);
    plain.set_max_delays_to_min_max_spread(0);
    plain.invert_unateness_at_output();
    f.pt.union_data(plain);
    EXPECT_FALSE(plain.m_corners[0].m_detailed_graph.m_graph);
    EXPECT_EQ(chain(f.graph()).size(), 1u);
}

TEST(DcalcTimingPointDetailedTest, DelayOperationsAppendDeltaArcs) {
    DCALC_TIMING_OFFSET_MODIFIER offset("offset");
    offset.m_data = DCALC_TIMING_DATA<float>(0.5f);
    struct ROW {
        const char* what;
        DCALC_TIMING_DATA<float> before;
        DCALC_TIMING_DATA<float> after;
        const char* label;                 // null: no arc
        std::array<float, 4> rr_ff_RR_FF;  // the arc's delays, ns
    } rows[] = {
        {"swap", dcalc_quad(2, X, 1, X), dcalc_quad(1, X, 2, X), "MINMAX", {-1, X, 1, X}},
        {"swap", dcalc_quad(2, 3, 1, 4), dcalc_quad(1, 3, 2, 4), "MINMAX", {-1, 0, 1, 0}},
        {"swap", dcalc_quad(1, 3, 2, 4), dcalc_quad(1, 3, 2, 4), nullptr, {}},
        {"swap", dcalc_quad(1, X, 2, X), dcalc_quad(1, X, 2, X), nullptr, {}},  // unset entries, nothing swapped
        {"spread", dcalc_quad(1, 2, 4, 6), dcalc_quad(X, X, 3, 4), "SPREAD", {X, X, -1, -2}},
        {"modify", dcalc_quad(1, X, 3, 4), dcalc_quad(1.5f, X, 3.5f, 4.5f), "offset", {0.5f, X, 0.5f, 0.5f}},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(std::string(row.what) + " " + (row.label ? row.label : "none"));
        FIXTURE f;
        f.pt.m_corners[0].m_delay = row.before;
        const std::string what = row.what;
        if (what == "swap") f.pt.swap_min_max_delays_if_needed(0);
        if (what == "spread") f.pt.set_max_delays_to_min_max_spread(0);
        if (what == "modify") f.pt.modify_delays(std::vector<const DCALC_TIMING_MODIFIER*>{&offset}, 0);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(f.pt.m_corners[0].m_delay[k], row.after[k]) << k;
        const std::vector<STEP> steps = chain(f.graph());
        ASSERT_EQ(steps.size(), row.label ? 2u : 1u);
        if (!row.label) continue;
        const STEP& added = steps[1];
        EXPECT_EQ(added.type, row.label);
        EXPECT_EQ(added.from + added.to, "bb");  // a copy of the sink
        const std::size_t slots[4] = {D::MIN_RR, D::MIN_FF, D::MAX_RR, D::MAX_FF};
        for (int k = 0; k < 4; ++k) {
            const float expected = row.rr_ff_RR_FF[k] == X ? X : row.rr_ff_RR_FF[k] * 1e-9f;
            EXPECT_EQ(added.delays[slots[k]], expected) << k;
        }
        for (std::size_t s : {D::MIN_RF, D::MIN_FR, D::MAX_RF, D::MAX_FR}) EXPECT_EQ(added.delays[s], X);
        if (what == "spread") {
            for (const STEP& s : steps)
                for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(s.delays[k], X);  // minima gone
        }
    }
    // A zero delta adds nothing.
    FIXTURE f;
    DCALC_TIMING_POINT::append_detailed_arc(f.graph(), dcalc_quad(0, 0, 0, 0), "ZERO");
    EXPECT_EQ(chain(f.graph()).size(), 1u);
    TAPI_DETAILED_TIMING_GRAPH none;
    DCALC_TIMING_POINT::append_detailed_arc(none, dcalc_quad(1, 1, 1, 1), "NONE");
    EXPECT_FALSE(none.m_graph);
}

TEST(DcalcTimingPointDetailedTest, InversionsMarkTheGraphEnds) {
    FIXTURE f;
    f.pt.m_path_transitions = TR(TR::RR | TR::FF);
    f.pt.invert_unateness_at_output();
    f.pt.invert_unateness_at_input();
    EXPECT_EQ(types(f.graph()), (std::vector<std::string>{"INV", "COMB", "INV"}));
    const std::vector<STEP> steps = chain(f.graph());
    EXPECT_EQ(steps.front().from + steps.front().to, "aa");
    EXPECT_EQ(steps.back().from + steps.back().to, "bb");
    EXPECT_EQ(steps.back().delays, D{});

    // The final fix-up marks the source whether or not it inverts.
    FIXTURE g;
    g.pt.finalize_min_pulse_or_period_transitions(false);
    EXPECT_EQ(types(g.graph()), (std::vector<std::string>{"HACKS", "COMB"}));
    FIXTURE h;
    h.pt.m_path_timing_type = DCALC_TIMING_TYPE_COMBINATIONAL;
    h.pt.m_path_transitions = TR(TR::RF);
    h.pt.finalize_min_pulse_or_period_transitions(true);
    EXPECT_EQ(h.pt.m_path_transitions.get_bits(), TR::FR);
    EXPECT_EQ(types(h.graph()), (std::vector<std::string>{"HACKS", "COMB", "INV"}));
}

TEST(DcalcTimingPointDetailedTest, DataPathsAppendReversed) {
    FIXTURE f;
    // A data path x -> b, walked back from b.
    TAPI_DETAILED_TIMING_GRAPH data;
    {
        TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH& g = data.make_writable();
        const int x = g.m_graph.add_node(node("x"));
        const int b = g.m_graph.add_node(node("b"));
        g.m_graph.add_edge(x, b, arc({1, 2, 3, 4, 5, 6, 7, 8}));
        g.m_start = x;
        g.m_end = b;
    }
    const TAPI_DETAILED_TIMING_GRAPH kept = data;
    f.pt.push_detailed_data_path(data, 0);
    const std::vector<STEP> steps = chain(f.graph());
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[1].from + steps[1].to, "bx");
    // Min and max swapped, negated, rf and fr exchanged.
    const float expected[8] = {-5, -7, -6, -8, -1, -3, -2, -4};
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(steps[1].delays[k], expected[k] * 1e-9f) << k;
    EXPECT_EQ(data.m_graph.get(), kept.m_graph.get());  // the caller's graph is not changed
    EXPECT_EQ(chain(data)[0].from, "x");
    EXPECT_FLOAT_EQ(chain(data)[0].delays[0], 1e-9f);
}

}  // namespace
