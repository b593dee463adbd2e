// Path identification, cycle detection and the acyclic graphs cut from
// cycles, on small hand-wired graphs; constraint identification; and the
// same walks over a buffer chain far deeper than a recursive walk could go.
#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <exception>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_annotate_test_model.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "ddb/dcalc/test/dcalc_wired_model.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using IMPL = DCALC_TIMING_NETLIST_IMPL;

std::set<int> ids_of(const IMPL::PIN_SET& set) {
    std::set<int> out;
    for (const DCALC_PORT_ID p : set) out.insert(p.get_int_data());
    return out;
}

std::vector<int> ids_of(const std::vector<DCALC_PORT_ID>& pins) {
    std::vector<int> out;
    for (const DCALC_PORT_ID p : pins) out.push_back(p.get_int_data());
    return out;
}

// The DAG's edges as (source pin, destination pin) pairs and its nodes as
// (pin, destination flag).
struct DAG_VIEW {
    std::set<std::pair<int, int>> edges;
    std::set<std::pair<int, bool>> nodes;
};
DAG_VIEW view_of(const IMPL::CYCLE_DAG& dag) {
    DAG_VIEW v;
    for (const auto& n : dag.get_nodes()) v.nodes.insert({n.m_pin.get_int_data(), n.m_is_destination});
    for (const auto& e : dag.get_edges()) {
        v.edges.insert(
            {dag.get_nodes()[e.m_source].m_pin.get_int_data(), dag.get_nodes()[e.m_target].m_pin.get_int_data()});
    }
    return v;
}

WIRED_MODEL loop_model() {
    return WIRED_MODEL({{"i", DCALC_PIN_TYPE_INPUT, false},
                        {"a", DCALC_PIN_TYPE_INPUT, false},
                        {"b", DCALC_PIN_TYPE_OUTPUT, false},
                        {"o", DCALC_PIN_TYPE_OUTPUT, false},
                        {"r", DCALC_PIN_TYPE_INPUT, false},
                        {"m", DCALC_PIN_TYPE_OUTPUT, false}});
}

}  // namespace

// I -> A <-> B -> O: one cycle, entered at A, left at B, waiting on one
// fan-in; the graph cut from A keeps A -> B and drops B -> A.
TEST(DcalcCycles, LoopFedFromOutsideHasEntryExitAndOneFanin) {
    WIRED_MODEL m = loop_model();
    m.wire("i", "a");
    m.wire("a", "b");
    m.wire("b", "a");
    m.wire("b", "o");
    IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    const DCALC_PORT_ID i(m.id("i")), a(m.id("a")), b(m.id("b")), o(m.id("o"));
    netlist.register_pin(i, DCALC_INPUT);
    netlist.register_pin(o, DCALC_OUTPUT);

    PATH_SEARCH s(netlist);
    s.run_from_outputs();
    EXPECT_TRUE(s.current_path.empty());
    EXPECT_EQ(ids_of(s.bfs_start_pins), std::vector<int>{i.get_int_data()});
    ASSERT_EQ(s.cycle_infos.size(), 1u);
    const DCALC_TIMING_CYCLE_INFO& c = s.cycle_infos[0];
    EXPECT_EQ(ids_of(c.m_entry_pins), std::set<int>{a.get_int_data()});
    EXPECT_EQ(ids_of(c.m_exit_pins), std::set<int>{b.get_int_data()});
    EXPECT_EQ(c.get_num_fanins_remaining(), 1);
    EXPECT_FALSE(c.m_timed);
    EXPECT_EQ(s.cycle_pins.size(), 2u);
    EXPECT_EQ(s.cycle_pins.find(a)->second, 0);
    EXPECT_EQ(s.cycle_pins.find(b)->second, 0);
    // Pins of a cycle count their arrivals in the cycle record instead.
    EXPECT_FALSE(s.num_parents_left.contains(a));
    EXPECT_FALSE(s.num_parents_left.contains(b));
    EXPECT_EQ(s.num_parents_left.find(i)->second, 0u);
    EXPECT_EQ(s.num_parents_left.find(o)->second, 1u);
    for (const DCALC_PORT_ID p : {i, a, b, o}) EXPECT_TRUE(s.is_useful(p)) << p.get_int_data();

    IMPL::PIN_MAP<bool> on_path;
    on_path.insert_impl(a, true);
    IMPL::PIN_SET start_set = c.m_entry_pins;
    std::vector<DCALC_PORT_ID> start_pins{a};
    IMPL::PIN_MAP<int> pin_to_node;
    IMPL::CYCLE_DAG dag;
    netlist.extract_dag_from_cycle(a, netlist.get_pin_instance(a), on_path, start_set, start_pins, 0, s.cycle_pins, c,
                                   IMPL::PIN_SET(), pin_to_node, dag);
    const DAG_VIEW v = view_of(dag);
    EXPECT_EQ(v.edges, (std::set<std::pair<int, int>>{{a.get_int_data(), b.get_int_data()}}));
    EXPECT_EQ(v.nodes, (std::set<std::pair<int, bool>>{{a.get_int_data(), false}, {b.get_int_data(), true}}));
    EXPECT_EQ(start_pins.size(), 1u) << "no logical port inside the cycle";
}

// R <-> M with no fan-in from outside: R (a registered input) is a start
// pin, since M is not useful yet when R is searched; the cycle record has no
// entry pin and nothing to wait for. (R also drives O: a pin whose only
// fan-in and fan-out join it to one pin of its net is an inout pin, which
// the search does not walk through.)
TEST(DcalcCycles, LoopWithoutOutsideFaninStartsAtRegisteredInput) {
    WIRED_MODEL m = loop_model();
    m.wire("r", "m");
    m.wire("m", "r");
    m.wire("m", "o");
    m.wire("r", "o");
    IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    const DCALC_PORT_ID r(m.id("r")), mm(m.id("m")), o(m.id("o"));
    netlist.register_pin(r, DCALC_INPUT);
    netlist.register_pin(o, DCALC_OUTPUT);
    PATH_SEARCH s(netlist);
    s.run_from_outputs();
    EXPECT_EQ(ids_of(s.bfs_start_pins), std::vector<int>{r.get_int_data()});
    ASSERT_EQ(s.cycle_infos.size(), 1u);
    EXPECT_TRUE(s.cycle_infos[0].m_entry_pins.empty());
    EXPECT_EQ(ids_of(s.cycle_infos[0].m_exit_pins), (std::set<int>{r.get_int_data(), mm.get_int_data()}));
    EXPECT_EQ(s.cycle_infos[0].get_num_fanins_remaining(), 0);
    EXPECT_EQ(s.cycle_pins.size(), 2u);
}

// A cycle that no registered input reaches gets a record, but its pins are
// not mapped and stay off the useful paths.
TEST(DcalcCycles, UselessCycleGetsRecordButNoPins) {
    WIRED_MODEL m = loop_model();
    m.wire("a", "b");
    m.wire("b", "a");
    m.wire("b", "o");
    IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    netlist.register_pin(DCALC_PORT_ID(m.id("o")), DCALC_OUTPUT);
    PATH_SEARCH s(netlist);
    s.run_from_outputs();
    EXPECT_EQ(s.cycle_infos.size(), 1u);
    EXPECT_TRUE(s.cycle_pins.empty());
    EXPECT_TRUE(s.bfs_start_pins.empty());
    EXPECT_FALSE(s.is_useful(DCALC_PORT_ID(m.id("a"))));
    EXPECT_FALSE(s.num_parents_left.contains(DCALC_PORT_ID(m.id("o")))) << "a useless pin gets no count";
}

// Tarjan's order: components found in a nested search get ids in the order
// their roots finish, and the start pins follow the order the search
// finishes them.
TEST(DcalcCycles, NestedCyclesAndStartPinsFollowSearchOrder) {
    WIRED_MODEL m({{"i1", DCALC_PIN_TYPE_INPUT, false},
                   {"i2", DCALC_PIN_TYPE_INPUT, false},
                   {"p", DCALC_PIN_TYPE_INPUT, false},
                   {"q", DCALC_PIN_TYPE_INPUT, false},
                   {"x", DCALC_PIN_TYPE_INPUT, false},
                   {"y", DCALC_PIN_TYPE_INPUT, false},
                   {"o", DCALC_PIN_TYPE_OUTPUT, false}});
    // i1 -> p <-> q -> x <-> y -> o, i2 -> y.
    m.wire("i1", "p");
    m.wire("p", "q");
    m.wire("q", "p");
    m.wire("q", "x");
    m.wire("x", "y");
    m.wire("y", "x");
    m.wire("i2", "y");
    m.wire("y", "o");
    IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    for (const char* in : {"i1", "i2"}) netlist.register_pin(DCALC_PORT_ID(m.id(in)), DCALC_INPUT);
    netlist.register_pin(DCALC_PORT_ID(m.id("o")), DCALC_OUTPUT);
    PATH_SEARCH s(netlist);
    s.run_from_outputs();
    // o's search reaches y, whose fan-ins (in list order x, i2) lead first
    // through x to the inner loop p <-> q and to i1, then to i2.
    EXPECT_EQ(ids_of(s.bfs_start_pins), (std::vector<int>{m.id("i1"), m.id("i2")}));
    ASSERT_EQ(s.cycle_infos.size(), 2u);
    EXPECT_EQ(s.cycle_pins.find(DCALC_PORT_ID(m.id("p")))->second, 0) << "the inner loop finishes first";
    EXPECT_EQ(s.cycle_pins.find(DCALC_PORT_ID(m.id("x")))->second, 1);
    EXPECT_EQ(s.cycle_infos[1].get_num_fanins_remaining(), 2) << "q -> x and i2 -> y";
    EXPECT_EQ(ids_of(s.cycle_infos[1].m_entry_pins), (std::set<int>{m.id("x"), m.id("y")}));
    EXPECT_EQ(s.next_index, 7);
}

// Two Liberty drivers on one receiver both get the count 2; a receiver with
// one driver records nothing.
TEST(DcalcCycles, ParallelDriversAreCounted) {
    WIRED_MODEL m({{"in", DCALC_PIN_TYPE_INPUT, false},
                   {"d1", DCALC_PIN_TYPE_OUTPUT, true},
                   {"d2", DCALC_PIN_TYPE_OUTPUT, true},
                   {"d3", DCALC_PIN_TYPE_OUTPUT, true},
                   {"r", DCALC_PIN_TYPE_INPUT, true},
                   {"r2", DCALC_PIN_TYPE_INPUT, true}});
    m.wire("in", "d1");
    m.wire("in", "d2");
    m.wire("in", "d3");
    m.wire("d1", "r");
    m.wire("d2", "r");
    m.wire("d3", "r2");
    IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    netlist.register_pin(DCALC_PORT_ID(m.id("in")), DCALC_INPUT);
    netlist.register_pin(DCALC_PORT_ID(m.id("r")), DCALC_OUTPUT);
    netlist.register_pin(DCALC_PORT_ID(m.id("r2")), DCALC_OUTPUT);
    PATH_SEARCH s(netlist);
    s.run_from_outputs();
    EXPECT_EQ(netlist.m_parallel_driver_counts.size(), 2u);
    EXPECT_EQ(netlist.m_parallel_driver_counts.find(DCALC_PORT_ID(m.id("d1")))->second, 2u);
    EXPECT_EQ(netlist.m_parallel_driver_counts.find(DCALC_PORT_ID(m.id("d2")))->second, 2u);
    EXPECT_EQ(s.num_parents_left.find(DCALC_PORT_ID(m.id("r")))->second, 2u);
}

// A pin searched twice is an internal error.
TEST(DcalcCycles, SearchingAVisitedPinIsAnInternalError) {
    WIRED_MODEL m = loop_model();
    m.wire("i", "o");
    IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    netlist.register_pin(DCALC_PORT_ID(m.id("o")), DCALC_OUTPUT);
    PATH_SEARCH s(netlist);
    s.run(DCALC_PORT_ID(m.id("o")));
    MSG_EXPECT_INTERNAL_ERROR(netlist.identify_strongly_connected_recursive(
                                  DCALC_PORT_ID(m.id("o")), s.current_path, s.visited, s.useful, s.next_index,
                                  s.records, s.bfs_start_pins, s.cycle_pins, s.cycle_infos, s.num_parents_left),
                              "DCALC", "!visited_pins.test(curr_pin_id_int)");
}

// A logical port inside a cycle stops the graph and becomes a start pin of
// its own; exit pins and constrained pins are destinations the walk passes.
TEST(DcalcCycles, GraphStopsAtLogicalPortAndMarksDestinations) {
    WIRED_MODEL m({{"a", DCALC_PIN_TYPE_INPUT, false},
                   {"b", DCALC_PIN_TYPE_INPUT, false},
                   {"c", DCALC_PIN_TYPE_INPUT, false},
                   {"d", DCALC_PIN_TYPE_INPUT, false},
                   {"e", DCALC_PIN_TYPE_INPUT, false},
                   {"f", DCALC_PIN_TYPE_INPUT, false}});
    // One cycle a -> b -> c -> a, b -> d -> e -> a with d a logical port, c
    // an exit pin and e constrained; f is an inner pin below b leading nowhere.
    for (const auto& [x, y] : std::vector<std::pair<const char*, const char*>>{
             {"a", "b"}, {"b", "c"}, {"c", "a"}, {"b", "d"}, {"d", "e"}, {"e", "a"}, {"b", "f"}, {"f", "b"}}) {
        m.wire(x, y);
    }
    IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&m.model)};
    const auto P = [&](const char* n) { return DCALC_PORT_ID(m.id(n)); };
    netlist.register_pin(P("d"), DCALC_INPUT);  // a registered pin is a logical port
    IMPL::PIN_MAP<DCALC_TIMING_CYCLE_ID> cycle_pins;
    for (const char* n : {"a", "b", "c", "d", "e", "f"}) cycle_pins.insert_impl(P(n), 0);
    DCALC_TIMING_CYCLE_INFO info;
    info.m_exit_pins.insert(P("c"));
    IMPL::PIN_SET constraint_nodes;
    constraint_nodes.insert(P("e"));

    IMPL::PIN_MAP<bool> on_path;
    on_path.insert_impl(P("a"), true);
    IMPL::PIN_SET start_set;
    start_set.insert(P("a"));
    std::vector<DCALC_PORT_ID> start_pins{P("a")};
    IMPL::PIN_MAP<int> pin_to_node;
    IMPL::CYCLE_DAG dag;
    netlist.extract_dag_from_cycle(P("a"), netlist.get_pin_instance(P("a")), on_path, start_set, start_pins, 0,
                                   cycle_pins, info, constraint_nodes, pin_to_node, dag);
    const DAG_VIEW v = view_of(dag);
    const auto E = [&](const char* x, const char* y) { return std::pair<int, int>{m.id(x), m.id(y)}; };
    EXPECT_EQ(v.edges, (std::set<std::pair<int, int>>{E("a", "b"), E("b", "c"), E("b", "d")}));
    EXPECT_EQ(v.nodes, (std::set<std::pair<int, bool>>{
                           {m.id("a"), false}, {m.id("b"), false}, {m.id("c"), true}, {m.id("d"), true}}));
    EXPECT_EQ(ids_of(start_pins), (std::vector<int>{m.id("a"), m.id("d")}));

    // The later graph from d passes the constrained pin e and goes on
    // through a and b to the exit pin c; b -> d is cut there.
    IMPL::PIN_MAP<bool> on_path2;
    on_path2.insert_impl(P("d"), true);
    IMPL::PIN_MAP<int> map2;
    IMPL::CYCLE_DAG dag2;
    netlist.extract_dag_from_cycle(P("d"), netlist.get_pin_instance(P("d")), on_path2, start_set, start_pins, 0,
                                   cycle_pins, info, constraint_nodes, map2, dag2);
    const DAG_VIEW v2 = view_of(dag2);
    EXPECT_EQ(v2.edges, (std::set<std::pair<int, int>>{E("d", "e"), E("e", "a"), E("a", "b"), E("b", "c")}));
    EXPECT_TRUE(v2.nodes.contains({m.id("e"), true}));
    EXPECT_EQ(start_pins.size(), 2u) << "d is already a start pin";
}

// ================================================================ constraint identification
namespace {

// in -> b0 -> f0/d, clk -> f0/ck; f0/ck -> f0/d is the check, f0/q -> out.
struct FLOP_FIXTURE {
    FLOP_FIXTURE() : m(1, 1) {
        m.wire("top/in", "top/b0/i");
        m.buffer_arc(0);
        m.wire("top/b0/o", "top/f0/d");
        m.wire("top/clk", "top/f0/ck");
        m.flop_arcs(0);
        m.wire("top/f0/q", "top/out");
        m.model.find_pins_on_constraint_paths();
        netlist = m.make_netlist();
        netlist->register_pin(m.pin("top/in"), DCALC_INPUT);
        netlist->register_pin(m.pin("top/clk"), DCALC_INPUT);
        netlist->register_pin(m.pin("top/out"), DCALC_OUTPUT);
    }
    // The check edges found from every registered input.
    std::vector<int> identify() const {
        KTL_BOOL_VECTOR visited(static_cast<std::uint32_t>(m.model.get_num_pin_instances()), false);
        KTL_HASH_SET_LITE<int> edges;
        for (const auto& [pin, direction] : netlist->m_registered_pins) {
            if (direction.is_input())
                netlist->identify_constraint_recursive(netlist->get_pin_instance(pin), visited, edges);
        }
        std::vector<int> out(edges.begin(), edges.end());
        std::sort(out.begin(), out.end());
        return out;
    }
    int check_edge() const {
        for (int e = 0; e < m.model.get_full_graph().get_num_edge_slots(); ++e) {
            if (m.model.get_full_graph().get_edges()[e].m_data.m_edge_id == 1) return e;
        }
        return -1;
    }

    CHAIN_MODEL m;
    std::unique_ptr<IMPL> netlist;
};

}  // namespace

TEST(DcalcConstraints, CheckEdgeFoundUnlessItsPairOrClockIsUnregistered) {
    {
        FLOP_FIXTURE f;
        EXPECT_EQ(f.identify(), std::vector<int>{f.check_edge()});
    }
    {
        FLOP_FIXTURE f;
        f.netlist->unregister_clock_data(f.m.pin("top/f0/ck"), f.m.pin("top/f0/d"));
        EXPECT_TRUE(f.identify().empty()) << "the unregistered clock/data pair";
    }
    {
        FLOP_FIXTURE f;
        f.netlist->unregister_clock_pin(f.m.pin("top/f0/ck"));
        EXPECT_TRUE(f.identify().empty()) << "the walk stops at an unregistered clock pin";
    }
    {
        FLOP_FIXTURE f;
        f.m.model.get_pin_instance(f.m.pin("top/clk"))->m_on_constraint_path = false;
        EXPECT_TRUE(f.identify().empty()) << "a pin off the constraint paths stops the walk";
    }
}

// An unregistered pair on a clock-to-output edge stops the walk there
// (check edges below q are then not found); on other edges it does not.
TEST(DcalcConstraints, UnregisteredPairStopsOnlyClockEdges) {
    CHAIN_MODEL m(0, 2);
    // clk -> f0/ck, f0/q -> f1/ck; f1/ck -> f1/d is the check found behind f0.
    m.wire("top/clk", "top/f0/ck");
    m.flop_arcs(0);
    m.wire("top/f0/q", "top/f1/ck");
    m.flop_arcs(1);
    m.model.find_pins_on_constraint_paths();
    const auto found = [&](bool unregister_tco) {
        auto netlist = m.make_netlist();
        netlist->register_pin(m.pin("top/clk"), DCALC_INPUT);
        if (unregister_tco) netlist->unregister_clock_data(m.pin("top/f0/ck"), m.pin("top/f0/q"));
        KTL_BOOL_VECTOR visited(static_cast<std::uint32_t>(m.model.get_num_pin_instances()), false);
        KTL_HASH_SET_LITE<int> edges;
        netlist->identify_constraint_recursive(netlist->get_pin_instance(m.pin("top/clk")), visited, edges);
        return edges.size();
    };
    EXPECT_EQ(found(false), 2u);
    EXPECT_EQ(found(true), 1u);
}

// ================================================================ deep chains
// A chain of 20000 buffers, closed into one loop for the graph extraction:
// every walk runs on a 256 KiB stack.
TEST(DcalcCycles, DeepBufferChainNeedsNoCallStack) {
    constexpr int N = 20000;
    CHAIN_MODEL m(N, 0);
    m.wire(m.id("top/in"), m.buffer_pin(0, 0));
    for (int k = 0; k < N; ++k) {
        m.buffer_arc(k);
        if (k + 1 < N) m.wire(m.buffer_pin(k, 1), m.buffer_pin(k + 1, 0));
    }
    m.wire(m.buffer_pin(N - 1, 1), m.id("top/out"));
    for (int p = 0; p < m.model.get_num_pin_instances(); ++p) {
        m.model.get_pin_instance(DCALC_PORT_ID(p))->m_on_constraint_path = true;
    }
    auto netlist = m.make_netlist();
    netlist->register_pin(m.pin("top/in"), DCALC_INPUT);
    netlist->register_pin(m.pin("top/out"), DCALC_OUTPUT);

    dcalc_run_on_small_stack([&] {
        PATH_SEARCH s(*netlist);
        s.run_from_outputs();
        EXPECT_EQ(ids_of(s.bfs_start_pins), std::vector<int>{m.id("top/in")});
        EXPECT_EQ(s.num_parents_left.size(), static_cast<std::uint32_t>(2 * N + 2));
        EXPECT_EQ(s.num_parents_left.find(m.pin("top/out"))->second, 1u);
        EXPECT_TRUE(s.cycle_infos.empty());
        EXPECT_EQ(s.next_index, 2 * N + 2);

        KTL_BOOL_VECTOR visited(static_cast<std::uint32_t>(m.model.get_num_pin_instances()), false);
        KTL_HASH_SET_LITE<int> edges;
        netlist->identify_constraint_recursive(netlist->get_pin_instance(m.pin("top/in")), visited, edges);
        EXPECT_TRUE(visited.test(static_cast<std::uint32_t>(m.id("top/out")))) << "the walk reached the end";
    });

    // Closed into a loop: one cycle of 2N pins entered at b0/i, left at the
    // last buffer's output.
    m.wire(m.buffer_pin(N - 1, 1), m.buffer_pin(0, 0));
    dcalc_run_on_small_stack([&] {
        PATH_SEARCH s(*netlist);
        s.run_from_outputs();
        ASSERT_EQ(s.cycle_infos.size(), 1u);
        EXPECT_EQ(s.cycle_pins.size(), static_cast<std::uint32_t>(2 * N));
        const DCALC_TIMING_CYCLE_INFO& c = s.cycle_infos[0];
        EXPECT_EQ(ids_of(c.m_entry_pins), std::set<int>{m.buffer_pin(0, 0)});
        EXPECT_EQ(ids_of(c.m_exit_pins), std::set<int>{m.buffer_pin(N - 1, 1)});

        const DCALC_PORT_ID start(m.buffer_pin(0, 0));
        IMPL::PIN_MAP<bool> on_path;
        on_path.insert_impl(start, true);
        IMPL::PIN_SET start_set = c.m_entry_pins;
        std::vector<DCALC_PORT_ID> start_pins{start};
        IMPL::PIN_MAP<int> pin_to_node;
        IMPL::CYCLE_DAG dag;
        netlist->extract_dag_from_cycle(start, netlist->get_pin_instance(start), on_path, start_set, start_pins, 0,
                                        s.cycle_pins, c, IMPL::PIN_SET(), pin_to_node, dag);
        EXPECT_EQ(dag.get_nodes().size(), static_cast<std::size_t>(2 * N)) << "the whole chain leads to the exit";
        EXPECT_EQ(dag.get_edges().size(), static_cast<std::size_t>(2 * N - 1)) << "the closing edge is cut";
    });
}
