// The DOT text of detailed timing graphs, the delay check and its report, and
// the detailed timing manager: verification against the netlist's edge delays,
// merging and renumbering.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>

#include "platform/fio/fio_path.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/test/tdb_detailed_timing_test_graph.h"
#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_permutation.h"

namespace {

using DELAYS = TAPI_TIMING_EDGE_DELAYS;
using SLOTS = std::initializer_list<std::pair<std::size_t, float>>;
// Lower-case names are min delays and upper-case ones max delays, so `rr` and `RR` are different
// entries of the same arc.
constexpr std::size_t rr = DELAYS::MIN_RR, rf = DELAYS::MIN_RF, fr = DELAYS::MIN_FR, ff = DELAYS::MIN_FF;
constexpr std::size_t RR = DELAYS::MAX_RR, RF = DELAYS::MAX_RF, FR = DELAYS::MAX_FR, FF = DELAYS::MAX_FF;
constexpr int U = -2147483647;

#define TDB_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "TDB", text)

using tdb_detailed_timing_test::BUILDER;
using tdb_detailed_timing_test::delays;

// Collects the dump in a string, so that tests can compare it whole or search it for single lines.
std::string dot(const TAPI_DETAILED_TIMING_GRAPH& g) {
    std::ostringstream out;
    g.dump(out);
    return out.str();
}

// ---------------------------------------------------------------- DOT text
TEST(TdbDetailedTimingDump, OneArcGraph) {
    BUILDER b;
    const int a = b.node("a"), e = b.node("b");
    // Delays go in as seconds and come out in picoseconds with one decimal: 12e-12 prints as 12.0.
    // With a single arc the total in the graph's label equals the arc's own delays.
    b.arc(a, e, {{RR, 12e-12f}, {FF, 11.5e-12f}});
    EXPECT_EQ(dot(b.g),
              "digraph G {\n"
              "   label=\"total delay: RR:12.0,FF:11.5\";\n"
              "   \"a\"[fillcolor=\"#ffc0c0\" style=filled ];\n"
              "   \"a\" -> \"b\"[label=\"RR:12.0,FF:11.5(COMB)\" color=blue ];\n"
              "   \"b\"[fillcolor=\"#c0c0ff\" style=filled ];\n"
              "}\n");
    // A graph without content prints nothing at all, not even an empty digraph.
    EXPECT_EQ(dot(TAPI_DETAILED_TIMING_GRAPH()), "");
}

TEST(TdbDetailedTimingDump, NamesArcKindsAndNodeData) {
    BUILDER b;
    // Three nodes share the name n. They appear as n, n_dup1 and n_dup2, so that DOT does not
    // merge them into one node. The last name tests the escaping of quotes and backslashes.
    const int s = b.node("s"), n1 = b.node("n"), n2 = b.node("n"), q = b.node("say \"hi\"\\"), e = b.node("n");
    b.arc(s, n1, {{RF, 1e-12f}}, "CONSTRAINT");
    // An arc without delays is still drawn, with a label saying that it has no valid ones.
    b.arc(n1, n2, {}, "COMB");
    b.arc(n2, q, {{RR, 1e-12f}, {FR, 1e-12f}}, "TCO");
    b.arc(q, e, {{rr, 1e-12f}});
    b.payload(n2).m_module = "mod";
    b.payload(n2).m_mode = "normal";
    // The entries 0 to 3 print with the letters R, F, r and f. Times are given in nanoseconds and
    // printed in picoseconds, so 0.25 at entry 0 becomes R:250.0 and 0.5 at entry 3 becomes
    // f:500.0.
    b.payload(n2).m_transitions[0].m_transition_time_ns = 0.25f;
    b.payload(n2).m_transitions[3].m_transition_time_ns = 0.5f;
    // Capacitances are scaled by 1000 for printing, so 0.002 becomes 2.0. Entry 1 has only this
    // first value, while entry 2 also has a second capacitance and a resistance and prints as
    // 3.0;4.0;12.50.
    b.payload(n2).m_transitions[1].m_c1_pf = 0.002f;
    b.payload(n2).m_transitions[2].m_c1_pf = 0.003f;
    b.payload(n2).m_transitions[2].m_c2_pf = 0.004f;
    b.payload(n2).m_transitions[2].m_r = 12.5f;
    b.payload(n2).m_transitions[0].m_rd = 1.0f;
    // This node has a first capacitance and nothing else, so its line uses output_cap. On the
    // other node one entry with a second capacitance and a resistance is enough to put all its
    // entries under output_pi.
    b.payload(n1).m_transitions[1].m_c1_pf = 0.002f;
    // A name in the node's data adds no attribute: the line expected for this node below has only
    // its colour and style.
    b.payload(e).m_name = "n";
    const std::string text = dot(b.g);
    // Duplicate names numbered by node id; quotes and a trailing backslash escaped.
    EXPECT_NE(text.find("   \"s\" -> \"n\"[label=\"RF:1.0(CONSTRAINT)\" color=red style=dotted ];\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("   \"n\" -> \"n_dup1\"[label=\"no valid delays(COMB) (data)\" color=black ];\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("   \"n_dup1\"[module=\"mod\" transition_time=\"R:250.0,f:500.0\" "
                        "output_pi=\"F:2.0,r:3.0;4.0;12.50\" rd=\"R:1.00\" mode=\"normal\" ];\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("   \"n\"[output_cap=\"F:2.0\" ];\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\"n_dup1\" -> \"say \\\"hi\\\"\\\\\"[label=\"RR:1.0,FR:1.0(TCO) (data)\" color=black "
                        "style=dashed ];\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("   \"n_dup2\"[fillcolor=\"#c0c0ff\" style=filled ];\n"), std::string::npos) << text;
    // A node without data but with fan-out gets no line of its own.
    EXPECT_EQ(text.find("   \"say \\\"hi\\\"\\\\\";"), std::string::npos) << text;
}

TEST(TdbDetailedTimingDump, NodeLinesOnlyForNodesWithDataOrNoFanout) {
    BUILDER b;
    const int s = b.node("s"), lone = b.node("lone"), e = b.node("e");
    b.arc(s, lone, {{RR, 1e-12f}});
    b.arc(s, e, {{RR, 1e-12f}});
    // lone: a sink that is not the end; the walk still ends at e.
    EXPECT_NE(dot(b.g).find("   \"lone\";\n"), std::string::npos);
}

TEST(TdbDetailedTimingDump, WalkThatMissesTheEndIsAnInternalError) {
    BUILDER unreachable;
    // Without an arc the walk from s never reaches e, so the last node visited is not the graph's
    // end.
    unreachable.node("s");
    unreachable.node("e");
    TDB_EXPECT_INTERNAL_ERROR(dot(unreachable.g), "m_node_order.back() == m_detailed_graph.get_end()");
    // Content but no start: the order is empty; same error, nothing indexed.
    BUILDER no_start;
    no_start.node("s");
    // The start is removed from a graph that still has a node. The walk then visits nothing, and
    // the check must cope with an empty order before it looks at the last element.
    no_start.g.make_writable().m_start = -1;
    TDB_EXPECT_INTERNAL_ERROR(dot(no_start.g), "m_node_order.back() == m_detailed_graph.get_end()");
}

// ---------------------------------------------------------------- delay check
TEST(TdbDetailedTimingVerify, ToleranceAndMismatchReport) {
    BUILDER b;
    const int a = b.node("a"), e = b.node("b");
    b.arc(a, e, {{RR, 10e-12f}});
    std::ostringstream out;
    struct CASE {
        float expected;
        bool agree;
    };
    // Against the graph's 10 ps the expected values differ by 0, 0.5 and 0.4 ps, all within the
    // tolerance of 1 ps. Agreement leaves the stream empty.
    for (const CASE c : {CASE{10e-12f, true}, CASE{10.5e-12f, true}, CASE{9.6e-12f, true}}) {
        EXPECT_EQ(b.g.verify_delays(out, delays({{RR, c.expected}}), "x", "y", 1e-12f, true), c.agree);
    }
    EXPECT_EQ(out.str(), "");
    // A graph without content has nothing to compare, so it agrees with any delay, even at zero
    // tolerance.
    EXPECT_TRUE(TAPI_DETAILED_TIMING_GRAPH().verify_delays(out, delays({{RR, 1.0f}}), "x", "y", 0.0f, true));
    // A large delay one float step from the graph's (the sums rounded in
    // another order) agrees; a difference of 1e-5 of it does not.
    BUILDER large;
    const int from = large.node("a"), to = large.node("b");
    // Near 5019 neighbouring floats are about 0.0005 apart, far more than the tolerance of 1e-14.
    // The comparison therefore needs an allowance relative to the delay's size. One step passes,
    // while 1e-5 of the value, about 0.05, is still a mismatch.
    large.arc(from, to, {{RR, 5019.0795f}});
    EXPECT_TRUE(large.g.verify_delays(out, delays({{RR, std::nextafter(5019.0795f, 1e9f)}}), "x", "y", 1e-14f, false));
    EXPECT_EQ(out.str(), "");
    TDB_EXPECT_INTERNAL_ERROR(
        large.g.verify_delays(out, delays({{RR, 5019.0795f * (1 + 1e-5f)}}), "x", "y", 1e-14f, false),
        "Detailed timing delay mismatch");

    // The debug switch is on by default: a mismatch is written, then ends in
    // an internal error; the report lock is free again afterwards.
    ASSERT_TRUE(TAPI_DETAILED_TIMING_GRAPH::s_debug_detailed_timing_arcs);
    // The first case expects a different delay. The second expects none where the graph has one,
    // and that is a mismatch too.
    for (const DELAYS& expected : {delays({{RR, 20e-12f}}), delays({})}) {
        std::ostringstream report;
        // The last argument is false, so the check is not forced. It runs here because the debug
        // switch is on.
        TDB_EXPECT_INTERNAL_ERROR(b.g.verify_delays(report, expected, "dcalc_final:", "x", 1e-14f, false),
                                  "Detailed timing delay mismatch");
        // The line marked l holds the expected delays and the one marked p those found in the
        // graph. The graph itself follows as DOT text.
        EXPECT_EQ(report.str().rfind("dcalc_final: a -> b x mismatch:\nl   ", 0), 0u) << report.str();
        EXPECT_NE(report.str().find("\np   RR:10.0\n"), std::string::npos) << report.str();
        EXPECT_NE(report.str().find("digraph G {"), std::string::npos);
        // `try_lock` fails at once instead of blocking. If the error had left the lock held, the
        // next report would hang.
        std::unique_lock<std::mutex> lock(TAPI_DETAILED_TIMING_GRAPH::s_detailed_delays_lock, std::try_to_lock);
        EXPECT_TRUE(lock.owns_lock());
    }
    std::ostringstream report;
    TDB_EXPECT_INTERNAL_ERROR(b.g.verify_delays(report, delays({{RR, 20e-12f}}), "a:", "b", 1e-12f, true),
                              "Detailed timing delay mismatch");
    // The difference line is expected minus graph: 20 - 10 = 10 ps.
    EXPECT_NE(report.str().find("\nl-p RR:10.0\n"), std::string::npos) << report.str();
}

// Run in a process of its own with test/tdb_detailed_timing_debug_off.ini
// (the switch is read once at load).
TEST(TdbDetailedTimingDebugOff, MismatchReturnsFalseAndUnforcedChecksPass) {
    // Under any other settings file the test skips itself, so the same binary can also be run as a
    // whole without it failing.
    const char* file = std::getenv("DD_SETTINGS_FILE");
    if (file == nullptr || std::string(file).find("tdb_detailed_timing_debug_off") == std::string::npos)
        GTEST_SKIP() << "runs with tdb_detailed_timing_debug_off.ini";
    ASSERT_FALSE(TAPI_DETAILED_TIMING_GRAPH::s_debug_detailed_timing_arcs);
    BUILDER b;
    const int a = b.node("a"), e = b.node("b");
    b.arc(a, e, {{RR, 10e-12f}});
    std::ostringstream out;
    // With the switch off, an unforced check returns true without comparing: 20 ps against 10 ps
    // passes and nothing is written.
    EXPECT_TRUE(b.g.verify_delays(out, delays({{RR, 20e-12f}}), "x", "y", 1e-12f, false));
    EXPECT_EQ(out.str(), "");
    // A forced check still compares and reports, but the caller gets false instead of an internal
    // error.
    EXPECT_FALSE(b.g.verify_delays(out, delays({{RR, 20e-12f}}), "x", "y", 1e-12f, true));
    EXPECT_EQ(out.str().rfind("x a -> b y mismatch:\n", 0), 0u);
    EXPECT_FALSE(b.g.verify_delays(out, delays({{RR, 20e-12f}}), "x", "y", 1e-12f, true));  // no deadlock
}

// ---------------------------------------------------------------- manager
class TdbDetailedTimingManager : public ::testing::Test {
  protected:
    TDB_CORNER* corner() { return nl.get_current_internal_corner(); }
    // The manager belongs to the corner, so graphs stored through it are compared with the delays
    // of that same corner.
    TDB_DETAILED_TIMING_MANAGER& mgr() { return corner()->m_detailed_timing_mgr; }
    TDB_NODE* node(TDB_NODE_OBJ_TYPE type) { return nl.create_node(type, nullptr, 0, false, -1); }
    TDB_EDGE* edge(TDB_NODE* s, TDB_NODE* d, TDB_EDGE_FANIN_TYPE type, CDB_UNATENESS_ENUM u) {
        TDB_EDGE* e = nl.create_edge_internal(s, d, type, -1);
        e->set_unateness(&nl, u);
        return e;
    }
    // The graph is returned by value and has to stay usable after the builder that made it is
    // gone.
    static TAPI_DETAILED_TIMING_GRAPH arc_graph(SLOTS slots) {
        BUILDER b;
        const int s = b.node("s"), e = b.node("e");
        b.arc(s, e, slots);
        return b.g;
    }
    // The report so far stays readable when the check ends in an internal error.
    bool verify(std::string& text) {
        // The stream is emptied for each call. When the check throws, `text` keeps its earlier
        // content, so tests that expect an error read `m_out` itself.
        m_out.str("");
        const bool ok = mgr().verify_detailed_timing(m_out, nl, corner());
        text = m_out.str();
        return ok;
    }
    std::ostringstream m_out;

    TDB_NETLIST nl;
};

TEST_F(TdbDetailedTimingManager, EmptyAndStaleEntries) {
    std::string text;
    EXPECT_TRUE(verify(text));
    EXPECT_EQ(text, "All 0 delays match within 2ps\n");
    // No edge has id 42. Such a leftover entry is reported and dumped, but it neither fails the
    // check nor adds to the count of matching delays.
    mgr().m_detailed_graphs[42] = arc_graph({{RR, 1e-12f}});
    EXPECT_TRUE(verify(text));
    EXPECT_EQ(text.rfind("verify_detailed_timing: detailed graph has no logical edge\ndigraph G {\n", 0), 0u);
    EXPECT_NE(text.find("}\nAll 0 delays match within 2ps\n"), std::string::npos);
}

TEST_F(TdbDetailedTimingManager, CellSetupAndClockToOutputEdges) {
    TDB_NODE* a = node(TDB_NODE_OBJ_COMB);
    TDB_NODE* b = node(TDB_NODE_OBJ_COMB);
    TDB_EDGE* cell = edge(a, b, TDB_EDGE_FANIN_SYNCH, CDB_POS_UNATE);
    cell->set_4_delays(100, 90, U, U, corner());
    std::string text;
    // Max rise is 101 against 100 and min rise 91 against 90, both 1 ps off and within the 2 ps
    // limit. With 103 below, the difference is 3 ps and the check fails.
    mgr().m_detailed_graphs[cell->m_id] = arc_graph({{RR, 101e-12f}, {rr, 91e-12f}});
    EXPECT_TRUE(verify(text));
    EXPECT_EQ(text, "All 1 delays match within 2ps\n");
    mgr().m_detailed_graphs[cell->m_id] = arc_graph({{RR, 103e-12f}, {rr, 91e-12f}});
    TDB_EXPECT_INTERNAL_ERROR(verify(text), "Detailed timing delay mismatch");

    // Setup into a register clocked positive: -max in rr, -min in RR.
    TDB_NODE* clk = node(TDB_NODE_OBJ_COMB);
    TDB_NODE* reg = node(TDB_NODE_OBJ_REG);
    // Setup and clock-to-output graphs are read according to the register's clock edge, so this
    // edge must exist before the check runs.
    edge(clk, reg, TDB_EDGE_FANIN_CLOCK, CDB_POS_UNATE);
    TDB_EDGE* tsu = edge(a, reg, TDB_EDGE_FANIN_SYNCH, CDB_POS_UNATE);
    tsu->set_4_delays(50, 30, U, U, corner());
    // The entry for `cell` still mismatches and would fail every later check, so the graphs are
    // cleared before the next case.
    mgr().m_detailed_graphs.clear();
    // Negating a setup delay swaps the extremes: the max of 50 becomes the min entry -50 and the
    // min of 30 becomes the max entry -30. The FF value of 1 ns is far off but is not compared for
    // this clock, so the check still passes.
    mgr().m_detailed_graphs[tsu->m_id] = arc_graph({{rr, -50e-12f}, {RR, -30e-12f}, {FF, 1e-9f}});
    EXPECT_TRUE(verify(text)) << text;

    // Clock to output of a register clocked through a negative-unate edge: fall-clock slots.
    TDB_NODE* reg2 = node(TDB_NODE_OBJ_REG);
    // The negative-unate clock edge makes the register launch on the falling clock, so the
    // comparison uses the arcs whose first letter is F.
    edge(clk, reg2, TDB_EDGE_FANIN_CLOCK, CDB_NEG_UNATE);
    TDB_EDGE* tco = edge(reg2, b, TDB_EDGE_FANIN_SYNCH, CDB_POS_UNATE);
    // Max and min rise, 40 and 20, are looked for in FR and fr; max and min fall, 45 and 25, in FF
    // and ff. The RR entry of 1 ns in the graph below belongs to the other clock transition and is
    // ignored.
    tco->set_4_delays(40, 20, 45, 25, corner());
    mgr().m_detailed_graphs.clear();
    mgr().m_detailed_graphs[tco->m_id] =
        arc_graph({{fr, 20e-12f}, {ff, 25e-12f}, {FR, 40e-12f}, {FF, 45e-12f}, {RR, 1e-9f}});
    EXPECT_TRUE(verify(text)) << text;
    // The numbers are the same but stand in the rising-clock entries, so the expected ones are
    // missing and the check fails.
    mgr().m_detailed_graphs[tco->m_id] = arc_graph({{rr, 20e-12f}, {rf, 25e-12f}, {RR, 40e-12f}, {RF, 45e-12f}});
    TDB_EXPECT_INTERNAL_ERROR(verify(text), "Detailed timing delay mismatch");
    EXPECT_EQ(m_out.str().rfind("verify_detailed_timing s -> e TCO mismatch:\n", 0), 0u) << m_out.str();

    // A register without a clock edge.
    TDB_NODE* bare = node(TDB_NODE_OBJ_REG);
    // Without a clock edge there is no way to tell which transitions to compare, so the check
    // stops with an internal error instead of choosing one.
    TDB_EDGE* into = edge(a, bare, TDB_EDGE_FANIN_SYNCH, CDB_POS_UNATE);
    mgr().m_detailed_graphs.clear();
    mgr().m_detailed_graphs[into->m_id] = arc_graph({{RR, 1e-12f}});
    TDB_EXPECT_INTERNAL_ERROR(verify(text), "!reg_node->clock_edges_empty(netlist)");
}

TEST_F(TdbDetailedTimingManager, NetlistVerifiesEveryCornerIntoAFile) {
    TDB_EDGE* cell = edge(node(TDB_NODE_OBJ_COMB), node(TDB_NODE_OBJ_COMB), TDB_EDGE_FANIN_SYNCH, CDB_POS_UNATE);
    cell->set_4_delays(100, 90, U, U, corner());
    mgr().m_detailed_graphs[cell->m_id] = arc_graph({{RR, 100e-12f}, {rr, 90e-12f}});
    const FIO_TEMP_DIR dir("tdb_verify_detailed_timing");
    const std::string file = dir.at("verify.txt");
    FIO_PATH path(file);
    // The netlist runs the check for its corners and writes the result to the file. There is one
    // corner here, so the first line is its summary.
    EXPECT_TRUE(nl.verify_detailed_timing(&path));
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "All 1 delays match within 2ps");
}

TEST_F(TdbDetailedTimingManager, MergeAndRenumberMoveSharedGraphs) {
    TDB_DETAILED_TIMING_MANAGER other;
    other.m_detailed_graphs[4] = arc_graph({{RR, 1e-12f}});
    other.m_detailed_graphs[7] = arc_graph({{RR, 2e-12f}});
    // Left empty on purpose: the graphs are keyed by edge id, so merging them needs no node
    // mapping.
    TDB_ID_MAPPER nodes;
    TDB_ID_MAPPER edges;
    // Only edge 4 is mapped. Its graph arrives under 10, and the graph of edge 7 is dropped
    // because it has no new id.
    edges.add_mapping(4, 10);
    TDB_DETAILED_TIMING_MANAGER mine;
    mine.merge(other, nodes, edges);
    ASSERT_EQ(mine.m_detailed_graphs.size(), 1u);
    // Both managers hold the same graph object. Merging shares the content instead of copying it,
    // and the source keeps its entry.
    EXPECT_EQ(mine.m_detailed_graphs[10].m_graph.get(), other.m_detailed_graphs[4].m_graph.get());

    TDB_DETAILED_TIMING_MANAGER swap;
    swap.m_detailed_graphs[1] = arc_graph({{RR, 1e-12f}});
    swap.m_detailed_graphs[2] = arc_graph({{RR, 2e-12f}});
    swap.m_detailed_graphs[3] = arc_graph({{RR, 3e-12f}});
    // The addresses are noted before the reorder, so that the graphs can be recognised afterwards
    // whatever their id.
    const auto* one = swap.m_detailed_graphs[1].m_graph.get();
    const auto* two = swap.m_detailed_graphs[2].m_graph.get();
    TDB_PARTIAL_PERMUTATION none;
    none.finalize();
    TDB_PARTIAL_PERMUTATION perm;
    // Ids 1 and 2 trade places. Moving the entries one after the other within the map would
    // overwrite one graph before it had been moved, and the two address checks below would show
    // that.
    perm.append(2);
    perm.append(1);
    perm.finalize();
    swap.reorder(none, perm);
    EXPECT_EQ(swap.m_detailed_graphs[1].m_graph.get(), two);
    EXPECT_EQ(swap.m_detailed_graphs[2].m_graph.get(), one);
    // Id 3 is outside the permutation and must keep its entry.
    EXPECT_EQ(swap.m_detailed_graphs.size(), 3u);

    TDB_DETAILED_TIMING_MANAGER empty;
    TDB_FULL_PERMUTATION full(2);
    full.append(1);
    full.append(0);
    full.finalize();
    // With no graphs stored, reordering must not create entries for the ids the permutation
    // mentions.
    empty.reorder(full, full);
    EXPECT_EQ(empty.m_detailed_graphs.size(), 0u);
}

}  // namespace
