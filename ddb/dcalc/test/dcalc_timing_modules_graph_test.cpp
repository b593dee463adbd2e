/*
 * Runs small hand-built netlists through the post-processing of a timing model and checks the flat
 * pin graph that results: physical pins, nets, constraint marks, derates and pruned net edges. The
 * usual course is to create modules with their pins, edges and sub-instances, process the top
 * module once, and read pins back by full path such as "top/U/a". A graph node has the same number
 * as its pin instance, so edge ends convert straight to port ids. The DcalcModulesSettings tests
 * need a process started with a settings file and skip themselves otherwise.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_modules";

// A default-constructed sub-instance id marks the pin as one of m itself. create_str_id gives the
// same id for the same text, so a later call with the same name yields an equal edge pin, and
// edges can be written by name without a table of pins.
DCALC_TIMING_EDGE_PIN_ID own(DCALC_TIMING_BLOCK_INFO* m, const char* name) {
    return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), DCALC_TIMING_PIN_ID(m->create_str_id(name)));
}

DCALC_TIMING_EDGE_PIN_ID of(DCALC_TIMING_BLOCK_INFO* m, const char* sub, const char* name) {
    return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(m->create_str_id(sub)),
                                    DCALC_TIMING_PIN_ID(m->create_str_id(name)));
}

// top (inputs i and c, outputs o1 and o2) holds a buffer U (a -> z) and a
// register F (setup/hold ck -> d): i -> U/a, U/z -> F/d, U/z -> o1, c -> F/ck,
// and a wire w wired to nothing.
struct BLOCK {
    BLOCK() {
        DCALC_TIMING_BLOCK_INFO* buf = model.create_module("buf");
        DCALC_TIMING_BLOCK_INFO* ff = model.create_module("ff");
        top = model.create_module("top");
        // The last argument is the Liberty flag. Cell arcs such as a -> z must join two Liberty
        // pins, so the pins of buf and ff carry it; the pins of top are joined by NET_RC edges
        // alone and go without.
        buf->create_pin(own(buf, "a").m_pin, DCALC_PIN_TYPE_INPUT, true);
        buf->create_pin(own(buf, "z").m_pin, DCALC_PIN_TYPE_OUTPUT, true);
        buf->add_edge(own(buf, "a"), own(buf, "z"), CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
        ff->create_pin(own(ff, "d").m_pin, DCALC_PIN_TYPE_INPUT, true);
        ff->create_pin(own(ff, "ck").m_pin, DCALC_PIN_TYPE_INPUT, true);
        ff->add_edge(own(ff, "ck"), own(ff, "d"), CDB_NON_UNATE, DCALC_TIMING_TYPE_SETUP_HOLD, false);
        for (const char* p : {"i", "c"}) top->create_pin(own(top, p).m_pin, DCALC_PIN_TYPE_INPUT, false);
        for (const char* p : {"o1", "o2"}) top->create_pin(own(top, p).m_pin, DCALC_PIN_TYPE_OUTPUT, false);
        top->create_pin(own(top, "w").m_pin, DCALC_PIN_TYPE_WIRE, false);
        top->add_instance(buf, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("U")));
        top->add_instance(ff, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("F")));
        wire(own(top, "i"), of(top, "U", "a"));
        wire(of(top, "U", "z"), of(top, "F", "d"));
        wire(of(top, "U", "z"), own(top, "o1"));
        wire(own(top, "c"), of(top, "F", "ck"));
    }
    void wire(const DCALC_TIMING_EDGE_PIN_ID& from, const DCALC_TIMING_EDGE_PIN_ID& to) {
        top->add_edge(from, to, CDB_POS_UNATE, DCALC_TIMING_TYPE_NET_RC, false);
    }
    // The name is relative to the top instance ("U/a" becomes "top/U/a"), so this works only once
    // the hierarchy has been expanded. An unknown name ends in the internal error of
    // get_pin_inst_id, not in a null dereference.
    const DCALC_TIMING_PIN_HANDLE& pin(const std::string& name) const {
        return *model.get_pin_instance(model.get_pin_inst_id("top/" + name));
    }
    std::string physical(const std::string& name) const { return model.get_pin_inst_str(pin(name).m_physical_pin_id); }

    DCALC_TIMING_MODULES model{"lab", "rel", DEV_FAMILY_ENUM{}, "key"};
    DCALC_TIMING_BLOCK_INFO* top = nullptr;
};

}  // namespace

TEST(DcalcPostProcess, FullGraphPhysicalPinsConstraintPathsAndNets) {
    BLOCK b;
    b.model.post_process("top");
    const auto& graph = b.model.get_full_graph();
    // One node per pin instance, wired or not: 5 pins of top, 2 of U and 2 of F make 9, including
    // w and o2, which have no edge.
    EXPECT_EQ(graph.get_num_node_slots(), b.model.get_num_pin_instances());
    EXPECT_TRUE(graph.is_finalized());
    // Four net edges and the two cell edges.
    int net_edges = 0, cell_edges = 0;
    // A cell edge carries the instance it lies in, a net edge an invalid one. Both kinds share the
    // edge list, so this is how they are told apart.
    for (const auto& e : graph.get_edges()) (e.m_data.m_instance.is_valid() ? cell_edges : net_edges)++;
    EXPECT_EQ(net_edges, 4);
    EXPECT_EQ(cell_edges, 2);

    // A receiver takes the top-level pin of its net: U/a goes to i, and F/d to o1 although U/z
    // drives it. The driver U/z and the top-level pins map to themselves, as does o2, which is
    // wired to nothing.
    const std::pair<const char*, const char*> physical[] = {{"U/a", "top/i"}, {"U/z", "top/U/z"}, {"F/d", "top/o1"},
                                                            {"o1", "top/o1"}, {"F/ck", "top/c"},  {"i", "top/i"},
                                                            {"o2", "top/o2"}};
    for (const auto& [pin, want] : physical) EXPECT_EQ(b.physical(pin), want) << pin;

    // The mark sits on the source side of the setup/hold arc: F/ck itself and, back across the
    // net, the input c. The arc's target F/d and the data path leading to it stay unmarked.
    for (const char* on : {"F/ck", "c"}) EXPECT_TRUE(b.pin(on).m_on_constraint_path) << on;
    for (const char* off : {"F/d", "U/z", "U/a", "i", "o1"}) EXPECT_FALSE(b.pin(off).m_on_constraint_path) << off;

    EXPECT_EQ(b.pin("i").m_net_id, b.pin("U/a").m_net_id);
    EXPECT_EQ(b.pin("U/z").m_net_id, b.pin("o1").m_net_id);
    EXPECT_EQ(b.pin("U/z").m_net_id, b.pin("F/d").m_net_id);
    EXPECT_NE(b.pin("i").m_net_id, b.pin("U/z").m_net_id);
    EXPECT_EQ(b.model.get_num_net_ids(), 5);  // {i,U/a} {U/z,F/d,o1} {c,F/ck} {o2} {w}

    // The top module stored by the first run makes a second run on the same model fail.
    MSG_EXPECT_INTERNAL_ERROR_IN(b.model.post_process("top"), "DCALC", "!m_bcm_top_module", UNIT);
}

// Two top-level inputs on the net of U/a: each maps to itself and U/a to
// the nearer one by name; two top-level outputs on the net of the driver
// U/z both map to the driver.
TEST(DcalcPostProcess, PhysicalPinsOfNetsWithSeveralTopLevelPins) {
    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_TIMING_BLOCK_INFO* buf = model.create_module("buf");
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
    buf->create_pin(own(buf, "a").m_pin, DCALC_PIN_TYPE_INPUT, true);
    buf->create_pin(own(buf, "z").m_pin, DCALC_PIN_TYPE_OUTPUT, true);
    buf->add_edge(own(buf, "a"), own(buf, "z"), CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
    for (const char* p : {"i", "c"}) top->create_pin(own(top, p).m_pin, DCALC_PIN_TYPE_INPUT, false);
    for (const char* p : {"o1", "o2"}) top->create_pin(own(top, p).m_pin, DCALC_PIN_TYPE_OUTPUT, false);
    top->add_instance(buf, DCALC_TIMING_SUBINSTANCE_ID(top->create_str_id("U")));
    // i is wired before c, yet U/a is expected to map to c. Both are one edge away, so the tie
    // goes to the smaller name and not to the order of creation or wiring.
    for (const auto& [from, to] :
         {std::pair{own(top, "i"), of(top, "U", "a")}, std::pair{own(top, "c"), of(top, "U", "a")},
          std::pair{of(top, "U", "z"), own(top, "o1")}, std::pair{of(top, "U", "z"), own(top, "o2")}}) {
        top->add_edge(from, to, CDB_POS_UNATE, DCALC_TIMING_TYPE_NET_RC, false);
    }
    model.post_process("top");
    // With two outputs on the net, o1 and o2 both go to the driver, whereas the single wired
    // output in BLOCK keeps itself as its physical pin.
    const std::pair<const char*, const char*> physical[] = {{"U/a", "top/c"},  {"i", "top/i"},    {"c", "top/c"},
                                                            {"o1", "top/U/z"}, {"o2", "top/U/z"}, {"U/z", "top/U/z"}};
    for (const auto& [pin, want] : physical) {
        const DCALC_PORT_ID id = model.get_pin_inst_id(std::string("top/") + pin);
        EXPECT_EQ(model.get_pin_inst_str(model.get_pin_instance(id)->m_physical_pin_id), want) << pin;
    }
}

TEST(DcalcPostProcess, TopModuleMustBeAModule) {
    BLOCK b;
    // 'nothing' has no string id at all, while 'o1' is known as the name of a pin but has no
    // module behind it. The two cases are reported with different messages.
    MSG_EXPECT_INTERNAL_ERROR_IN(b.model.post_process("nothing"), "DCALC", "module 'nothing' does not exist", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(b.model.post_process("o1"), "DCALC",
                                 "Module o1 does not exist. Did you add it as a timing module?\n", UNIT);
}

TEST(DcalcPostProcess, ObservablePortsFile) {
    FIO_TEMP_WORKING_DIR dir;
    BLOCK b;
    b.model.post_process("top");
    EXPECT_TRUE(b.model.dump_observable_ports("ports.txt"));
    EXPECT_EQ(FIO_TEMP_DIR::read_file("ports.txt"), "");
    b.model.add_observable_port(b.pin("o1").m_pin_inst_id, "out_one", DCALC_SPECIAL_PORT_RETIMER);
    EXPECT_TRUE(b.model.dump_observable_ports("ports.txt"));
    EXPECT_EQ(FIO_TEMP_DIR::read_file("ports.txt"),
              std::to_string(b.pin("o1").m_pin_inst_id.get_int_data()) + ",out_one,RETIMER\n");
    std::string failure;
    // A file that cannot be opened is an ordinary failure, reported by the return value and the
    // system's error text, and not an internal error.
    EXPECT_FALSE(b.model.dump_observable_ports("no/such/dir/ports.txt", &failure));
    EXPECT_EQ(failure, "No such file or directory");
}

TEST(DcalcPostProcess, DynamicIrDeratesKeepTheLargestFactor) {
    BLOCK b;
    // The names are relative to the top instance, so U means top/U, and they must be in place
    // before post_process applies them. U has 1.05 and 1.1 and ends with 1.1. F has only 0.9 and
    // stays at the starting value 1.0, since a factor takes effect only when it is larger.
    b.model.get_dir_derates() = {{"U", 1.05f, 'a'}, {"U", 1.1f, 'b'}, {"F", 0.9f, 'c'}};
    b.model.post_process("top");
    const auto derate = [&](const char* name) {
        return b.model.get_instance(DCALC_INSTANCE_ID(b.model.get_instance_name_db().get_id(name)))->m_dir_derate;
    };
    EXPECT_FLOAT_EQ(derate("top/U"), 1.1f);
    EXPECT_FLOAT_EQ(derate("top/F"), 1.0f);
    MSG_EXPECT_INTERNAL_ERROR_IN(b.model.assign_dir_derates({{"X", 2.0f, 0}}), "DCALC",
                                 "Could not find instance top/X for dynamic IR", UNIT);
}

TEST(DcalcPostProcess, LatchCellsByName) {
    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    EXPECT_TRUE(model.get_latch_cells().empty());
    // None of the three modules gets pins or edges, so the choice can rest on the name alone. The
    // list is empty until initialize_transient_members fills it, and that call insists on an empty
    // list, so making it twice is an error.
    DCALC_TIMING_BLOCK_INFO* latch = model.create_module("x_la_le_register_y");
    model.create_module("plain");
    DCALC_TIMING_BLOCK_INFO* mux = model.create_module("rt_mux_drv");
    model.initialize_transient_members();
    std::vector<int> cells = model.get_latch_cells();
    std::sort(cells.begin(), cells.end());
    std::vector<int> expected = {latch->get_id().get_int_data(), mux->get_id().get_int_data()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(cells, expected);
    MSG_EXPECT_INTERNAL_ERROR_IN(model.initialize_transient_members(), "DCALC", "m_latch_cells.empty()", UNIT);
}

// This process runs with dcalc_remove_unreachable_net_edges on
// (dcalc_modules_settings.ini).
TEST(DcalcModulesSettings, NetEdgesThatReachNoSinkArePruned) {
    // The edge counts below hold only with the pruning switched on, so the test skips itself when
    // no settings file is given.
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_modules_settings.ini";
    BLOCK b;
    // A loop of plain wires behind the buffer's output: no receiver, top-level
    // output or dangling pin on it.
    for (const char* w : {"w1", "w2", "w3"}) b.top->create_pin(own(b.top, w).m_pin, DCALC_PIN_TYPE_WIRE, false);
    b.wire(of(b.top, "U", "z"), own(b.top, "w1"));
    b.wire(own(b.top, "w1"), own(b.top, "w2"));
    b.wire(own(b.top, "w2"), own(b.top, "w3"));
    b.wire(own(b.top, "w3"), own(b.top, "w1"));
    b.model.post_process("top");
    int net_edges = 0;
    const auto& graph = b.model.get_full_graph();
    for (int e = 0; e < graph.get_num_edge_slots(); ++e) {
        // Pruned edges keep their slot, so the slots are walked and the dead ones passed over. The
        // size of the edge list alone would count them too.
        if (graph.is_edge_live(e) && !graph.get_edges()[e].m_data.m_instance.is_valid()) ++net_edges;
    }
    EXPECT_EQ(net_edges, 4);  // those of BLOCK; the four wire-loop edges are gone
    EXPECT_EQ(b.physical("F/d"), "top/o1");
}

// Two wire paths from the buffer's output to o2, through w1 and through w2:
// the walk meets o2 again on the second and marks it as reaching nothing, so
// only the first path's edges stay.
TEST(DcalcModulesSettings, NetEdgePruningKeepsTheFirstPathToASink) {
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_modules_settings.ini";
    BLOCK b;
    for (const char* w : {"w1", "w2"}) b.top->create_pin(own(b.top, w).m_pin, DCALC_PIN_TYPE_WIRE, false);
    for (const char* w : {"w1", "w2"}) {
        b.wire(of(b.top, "U", "z"), own(b.top, w));
        b.wire(own(b.top, w), own(b.top, "o2"));
    }
    b.model.post_process("top");
    std::vector<std::string> net_edges;
    const auto& graph = b.model.get_full_graph();
    for (int e = 0; e < graph.get_num_edge_slots(); ++e) {
        const auto& edge = graph.get_edges()[static_cast<std::size_t>(e)];
        if (!graph.is_edge_live(e) || edge.m_data.m_instance.is_valid()) continue;
        net_edges.push_back(b.model.get_pin_inst_str(DCALC_PORT_ID(edge.m_source)) + " -> " +
                            b.model.get_pin_inst_str(DCALC_PORT_ID(edge.m_target)));
    }
    std::sort(net_edges.begin(), net_edges.end());
    // Four of the six edges are those of BLOCK and two belong to the path through w1, which is
    // wired first. U/z -> w2 and w2 -> o2 are gone.
    EXPECT_EQ(net_edges, (std::vector<std::string>{"top/U/z -> top/F/d", "top/U/z -> top/o1", "top/U/z -> top/w1",
                                                   "top/c -> top/F/ck", "top/i -> top/U/a", "top/w1 -> top/o2"}));
}

// A top-level input drives a chain of a million wire pins to a top-level
// output; a loop of wires hangs off the middle of the chain and reaches no
// sink. The walk from the input goes down the whole chain: only the loop's
// edges are pruned.
TEST(DcalcModulesSettings, NetEdgePruningWalksAMillionPinChain) {
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_modules_settings.ini";
    constexpr int PINS = 1000000;
    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
    top->create_pin(own(top, "i").m_pin, DCALC_PIN_TYPE_INPUT, false);
    top->create_pin(own(top, "o").m_pin, DCALC_PIN_TYPE_OUTPUT, false);
    std::vector<DCALC_TIMING_EDGE_PIN_ID> chain{own(top, "i")};
    for (int k = 0; k < PINS; ++k) {
        chain.push_back(own(top, ("w" + std::to_string(k)).c_str()));
        top->create_pin(chain.back().m_pin, DCALC_PIN_TYPE_WIRE, false);
    }
    chain.push_back(own(top, "o"));
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
        top->add_edge(chain[k], chain[k + 1], CDB_POS_UNATE, DCALC_TIMING_TYPE_NET_RC, false);
    }
    // chain[0] is i, so chain[500000] is the wire w499999. The list names x1 twice to close the
    // loop x1 -> x2 -> x3 -> x1, and the pin is created once, through loop[1].
    const DCALC_TIMING_EDGE_PIN_ID loop[] = {chain[PINS / 2], own(top, "x1"), own(top, "x2"), own(top, "x3"),
                                             own(top, "x1")};
    for (int k = 1; k <= 3; ++k) top->create_pin(loop[k].m_pin, DCALC_PIN_TYPE_WIRE, false);
    for (int k = 0; k < 4; ++k) top->add_edge(loop[k], loop[k + 1], CDB_POS_UNATE, DCALC_TIMING_TYPE_NET_RC, false);

    model.expand_hierarchy(top, "top");
    model.build_graph();
    const auto& graph = model.get_full_graph();
    const int x1 = model.get_pin_inst_id("top/x1").get_int_data();
    int live = 0, into_loop = 0;
    for (int e = 0; e < graph.get_num_edge_slots(); ++e) {
        if (!graph.is_edge_live(e)) continue;
        ++live;
        // The loop pins were created last and so have the highest instance ids: with i as 0, o as
        // 1 and w0 as 2, x1 is 1000002. A target at or above x1 is therefore an edge into the
        // loop.
        into_loop += graph.get_edges()[static_cast<std::size_t>(e)].m_target >= x1 ? 1 : 0;
    }
    EXPECT_EQ(live, PINS + 1);
    EXPECT_EQ(into_loop, 0);
    const auto physical = [&model](const char* pin) {
        return model.get_pin_inst_str(
            model.get_pin_instance(model.get_pin_inst_id(std::string("top/") + pin))->m_physical_pin_id);
    };
    // The last wire is one edge away from o and a million away from i, and o is the expected
    // physical pin.
    EXPECT_EQ(physical("w999999"), "top/o");
}
