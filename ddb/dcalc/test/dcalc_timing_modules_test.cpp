/*
 * Checks the timing model from the bottom up: single module records, the edges between their pins,
 * the expansion into numbered instances and pin instances, and the port and pin queries that build
 * on it. Names are interned in one string database shared by the modules of a model, and the small
 * helpers turn text into pin, sub-instance and edge pin ids through it. Modules are described
 * first; expand_hierarchy then gives the flat numbering that the hierarchy tests look up by id or
 * by path.
 */
#include "ddb/dcalc/dcalc_timing_modules.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_modules";

std::string dump(const DCALC_NETLIST_PARSER& parser) {
    std::ostringstream out;
    EXPECT_TRUE(parser.dump_to_stream(out));
    return out.str();
}

// Interning a name does not create a pin. Tests rely on this to get a valid id for a pin that the
// module does not have.
DCALC_TIMING_PIN_ID pin(DCALC_TIMING_BLOCK_INFO* m, const char* name) {
    return DCALC_TIMING_PIN_ID(m->create_str_id(name));
}

DCALC_TIMING_SUBINSTANCE_ID sub(DCALC_TIMING_BLOCK_INFO* m, const char* name) {
    return DCALC_TIMING_SUBINSTANCE_ID(m->create_str_id(name));
}

DCALC_TIMING_EDGE_PIN_ID own(DCALC_TIMING_PIN_ID p) {
    return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), p);
}

// The stream has just been written to, and the C library requires it to be repositioned before it
// is read. The character is kept as an int because EOF has to stay distinct from every byte value.
std::string read_file(std::FILE* f) {
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

// ---------------------------------------------------------------------------
// Module records
// ---------------------------------------------------------------------------

TEST(DcalcTimingBlockInfo, PinsKeepTheirFirstDefinition) {
    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_TIMING_BLOCK_INFO* m = model.create_module("m");
    const DCALC_TIMING_PIN_ID a = pin(m, "a"), b = pin(m, "b"), c = pin(m, "c"), d = pin(m, "d");
    m->create_pin(a, DCALC_PIN_TYPE_INPUT, true);
    // An inout pin counts on both sides: b appears in the input list and in the output list, and
    // is dumped as two PIN records. The wire d appears in neither list and has no record, though
    // it does take an ordinal.
    m->create_pin(b, DCALC_PIN_TYPE_INOUT, false);
    m->create_pin(c, DCALC_PIN_TYPE_OUTPUT, true);
    m->create_pin(d, DCALC_PIN_TYPE_WIRE, true);
    m->create_pin(a, DCALC_PIN_TYPE_OUTPUT, false);  // conflicting: the first definition stays
    m->create_pin(a, DCALC_PIN_TYPE_INPUT, false);   // the same: nothing changes
    MSG_EXPECT_INTERNAL_ERROR_IN(m->create_pin(pin(m, "e"), DCALC_PIN_TYPE_ILLEGAL, true), "DCALC", "pin.is_internal()",
                                 UNIT);

    EXPECT_EQ(m->get_input_pins(), (std::vector<int>{a.get_int_data(), b.get_int_data()}));
    EXPECT_EQ(m->get_output_pins(), (std::vector<int>{b.get_int_data(), c.get_int_data()}));
    const int expected_ordinals[] = {0, 1, 2, 3};
    const DCALC_TIMING_PIN_ID pins[] = {a, b, c, d};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(m->get_pin_ordinal(pins[i]), expected_ordinals[i]);
    const DCALC_TIMING_PIN_INFO* info = m->get_pin_info(own(a));
    EXPECT_EQ(info->m_pin_type, DCALC_PIN_TYPE_INPUT);
    EXPECT_TRUE(info->m_liberty_pin);
    EXPECT_FALSE(m->get_pin_info(own(b))->m_liberty_pin);

    // get_pins appends to the vector: the entry already there stays first, and the four pins a to
    // d are added without the rejected e.
    std::vector<std::string> names = {"kept"};
    m->get_pins(names);
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(names[0], "kept");

    DCALC_NETLIST_PARSER parser;
    // The second argument becomes an extra field at the end of the MODULE record.
    // DescriptionRoundTrip passes null and gets the record without it.
    m->dump_description(parser, "NO_INSTANCES");
    EXPECT_EQ(dump(parser), "MODULE,m,NO_INSTANCES\nPIN,INPUT,m,a\nPIN,INPUT,m,b\nPIN,OUTPUT,m,b\nPIN,OUTPUT,m,c\n");
}

TEST(DcalcTimingBlockInfo, SubInstancesAndEdgePins) {
    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_TIMING_BLOCK_INFO* cell = model.create_module("cell");
    DCALC_TIMING_BLOCK_INFO* other = model.create_module("other");
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
    const DCALC_TIMING_PIN_ID a = pin(cell, "a");
    cell->create_pin(a, DCALC_PIN_TYPE_INPUT, true);
    // nope receives a string id but is never added as a sub-instance, and p is never created as a
    // pin, so both serve as valid ids with nothing behind them.
    const DCALC_TIMING_SUBINSTANCE_ID u1 = sub(top, "u1"), u2 = sub(top, "u2"), nope = sub(top, "nope");
    const DCALC_TIMING_PIN_ID p = pin(top, "p");

    EXPECT_TRUE(top->add_instance(cell, u1));
    EXPECT_FALSE(top->add_instance(other, u1));  // the second module is ignored
    EXPECT_TRUE(top->add_instance(other, u2));
    // The table maps a sub-instance name to its ordinal and module. u1 keeps ordinal 0 and cell,
    // and the refused second add consumes no ordinal, so u2 gets 1.
    EXPECT_EQ(top->get_sub_instances().find(u1.get_int_data())->second, std::make_pair(0, cell));
    EXPECT_EQ(top->get_sub_instances().find(u2.get_int_data())->second.first, 1);

    EXPECT_EQ(top->get_edge_pin_id(u1, a), DCALC_TIMING_EDGE_PIN_ID(u1, a));
    EXPECT_EQ(top->get_pin_info(DCALC_TIMING_EDGE_PIN_ID(u1, a))->m_pin_type, DCALC_PIN_TYPE_INPUT);
    EXPECT_EQ(top->get_parent_block(DCALC_TIMING_EDGE_PIN_ID(u2, a)), other);  // its pins are not checked
    EXPECT_EQ(top->get_pin_str(DCALC_TIMING_EDGE_PIN_ID(u1, a)), "u1/a");

    // The lookups differ in how far they check. get_edge_pin_id and get_pin_info want both the
    // sub-instance and the pin to exist. get_parent_block wants the sub-instance alone or, for a
    // pin of the module itself, that pin.
    MSG_EXPECT_INTERNAL_ERROR_IN(top->get_edge_pin_id(nope, a), "DCALC", "it != m_sub_instances.end()", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(top->get_edge_pin_id(u2, a), "DCALC", "Module u2 does not have a pin defined: a",
                                 UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(top->get_pin_info(own(p)), "DCALC", "PIN DOES NOT EXIST: p for module top", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(top->get_pin_info(DCALC_TIMING_EDGE_PIN_ID(u2, a)), "DCALC",
                                 "PIN DOES NOT EXIST: a for module other", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(top->get_pin_info(DCALC_TIMING_EDGE_PIN_ID(nope, a)), "DCALC",
                                 "BLOCK DOES NOT EXIST: nope", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(top->get_parent_block(own(p)), "DCALC", "PIN DOES NOT EXIST: p", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(top->get_parent_block(DCALC_TIMING_EDGE_PIN_ID(nope, a)), "DCALC",
                                 "BLOCK DOES NOT EXIST: nope", UNIT);
}

// ---------------------------------------------------------------------------
// Module edges
// ---------------------------------------------------------------------------

class DcalcModuleEdges : public ::testing::Test {
  protected:
    // Each test gets a new fixture and with it a new model, so edge ids start again at 0 and pin
    // flags set by one test do not reach the next.
    void SetUp() override {
        m = model.create_module("cell");
        for (const char* name : {"a", "b", "c"}) {
            DCALC_TIMING_PIN_ID p = pin(m, name);
            m->create_pin(p, DCALC_PIN_TYPE_INPUT, true);
            lib.push_back(own(p));
        }
        plain = own(pin(m, "w"));
        m->create_pin(plain.m_pin, DCALC_PIN_TYPE_WIRE, false);
    }
    const DCALC_TIMING_PIN_INFO& info(int i) { return *m->get_pin_info(lib[i]); }

    DCALC_TIMING_MODULES model{"lab", "rel", DEV_FAMILY_ENUM{}, "key"};
    DCALC_TIMING_BLOCK_INFO* m = nullptr;
    std::vector<DCALC_TIMING_EDGE_PIN_ID> lib;
    // The one pin without the Liberty flag, used to provoke the error for arcs that need Liberty
    // pins at both ends.
    DCALC_TIMING_EDGE_PIN_ID plain;
};

TEST_F(DcalcModuleEdges, OneEdgePerKey) {
    const auto& manager = m->get_edge_manager();
    // An edge is identified by its two ends, unateness and timing type. The last argument is not
    // part of that key: on a repeated add it can set m_allow_half_unate on the existing edge but
    // not clear it.
    const int e0 = m->add_edge(lib[0], lib[1], CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
    // The destination's node comes first.
    ASSERT_EQ(manager.get_edge_graph().get_num_node_slots(), 2);
    EXPECT_EQ(manager.get_edge_graph().get_nodes()[0], lib[1]);
    EXPECT_EQ(manager.get_edge_graph().get_nodes()[1], lib[0]);

    EXPECT_EQ(m->add_edge(lib[0], lib[1], CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, true), e0);
    EXPECT_TRUE(manager.get_edge_info(e0).m_allow_half_unate);
    EXPECT_EQ(m->add_edge(lib[0], lib[1], CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false), e0);
    EXPECT_TRUE(manager.get_edge_info(e0).m_allow_half_unate);  // never cleared

    // Changing the unateness alone gives e1, changing the timing type alone gives e2. Three
    // parallel edges then run between the same two nodes.
    const int e1 = m->add_edge(lib[0], lib[1], CDB_NEG_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, true);
    const int e2 = m->add_edge(lib[0], lib[1], CDB_POS_UNATE, DCALC_TIMING_TYPE_TCO, false);
    EXPECT_NE(e1, e0);
    EXPECT_NE(e2, e1);
    EXPECT_TRUE(manager.get_edge_info(e1).m_allow_half_unate);
    EXPECT_FALSE(manager.get_edge_info(e2).m_allow_half_unate);
    EXPECT_EQ(manager.get_num_edges(), 3);
    EXPECT_EQ(manager.get_edge_graph().get_num_node_slots(), 2);

    // The same pins as ends of different sub-instances are other nodes.
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
    const DCALC_TIMING_SUBINSTANCE_ID u1 = sub(top, "u1");
    top->add_instance(m, u1);
    // Pin a of u1 and pin a of top share one pin id and differ only in the sub-instance id, so the
    // graph must keep them as two nodes. No pin a is created in top; the NET_RC edge is added all
    // the same.
    top->add_edge(DCALC_TIMING_EDGE_PIN_ID(u1, lib[0].m_pin), own(lib[0].m_pin), CDB_POS_UNATE,
                  DCALC_TIMING_TYPE_NET_RC, false);
    EXPECT_EQ(top->get_edge_manager().get_edge_graph().get_num_node_slots(), 2);
}

TEST_F(DcalcModuleEdges, TimingTypeFlagsPins) {
    // Expected flags after one edge from -> to. COMBINATIONAL, TCO and PRESET make the source a
    // receiver and the target a driver. SETUP_HOLD and MIN_PULSE_WIDTH make both ends receivers.
    // HIGH_PULSE_WIDTH and NET_RC flag neither end.
    struct CASE {
        DCALC_TIMING_TYPE_ENUM type;
        bool from_receiver, to_driver, to_receiver;
    };
    const CASE cases[] = {
        {DCALC_TIMING_TYPE_COMBINATIONAL, true, true, false},
        {DCALC_TIMING_TYPE_TCO, true, true, false},
        {DCALC_TIMING_TYPE_PRESET, true, true, false},
        {DCALC_TIMING_TYPE_SETUP_HOLD, true, false, true},
        {DCALC_TIMING_TYPE_MIN_PULSE_WIDTH, true, false, true},
        {DCALC_TIMING_TYPE_HIGH_PULSE_WIDTH, false, false, false},
        {DCALC_TIMING_TYPE_NET_RC, false, false, false},
    };
    for (const CASE& c : cases) {
        // A new model for each case keeps the flags set by one edge from showing up in the next
        // case.
        DCALC_TIMING_MODULES fresh("lab", "rel", DEV_FAMILY_ENUM{}, "key");
        DCALC_TIMING_BLOCK_INFO* cell = fresh.create_module("cell");
        const DCALC_TIMING_PIN_ID from = pin(cell, "from"), to = pin(cell, "to");
        cell->create_pin(from, DCALC_PIN_TYPE_INPUT, true);
        cell->create_pin(to, DCALC_PIN_TYPE_OUTPUT, true);
        cell->add_edge(own(from), own(to), CDB_POS_UNATE, c.type, false);
        const DCALC_TIMING_PIN_INFO& f = *cell->get_pin_info(own(from));
        const DCALC_TIMING_PIN_INFO& t = *cell->get_pin_info(own(to));
        EXPECT_EQ(f.m_receiver_pin, c.from_receiver) << int(c.type);
        EXPECT_FALSE(f.m_driver_pin) << int(c.type);
        EXPECT_EQ(t.m_driver_pin, c.to_driver) << int(c.type);
        EXPECT_EQ(t.m_receiver_pin, c.to_receiver) << int(c.type);
    }
}

TEST_F(DcalcModuleEdges, ArcsJoinLibertyPins) {
    // A wire edge may join any pins and flags none.
    m->add_edge(plain, lib[0], CDB_POS_UNATE, DCALC_TIMING_TYPE_NET_RC, false);
    EXPECT_FALSE(info(0).m_driver_pin);
    // The wire edge added above joins the same two pins under a different key, so it does not
    // stand in for this one: it has id 0, and the arc gets id 1.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        m->add_edge(plain, lib[0], CDB_NON_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false), "DCALC",
        "Expected edge \"w -> a (NON COMBINATIONAL)\" in \"cell\" to be between two Liberty pins", UNIT);
    // The edge was added before the test; adding it again finds it, unchecked.
    EXPECT_EQ(m->add_edge(plain, lib[0], CDB_NON_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false), 1);

    // An edge of no known timing type is announced, added and still tested.
    testing::internal::CaptureStdout();
    // The capture has to be running already, because the failing call prints its line too; with
    // the add after it that makes two. The unknown type itself appears as INVALID in the edge
    // text.
    MSG_EXPECT_INTERNAL_ERROR_IN(m->add_edge(plain, lib[1], CDB_POS_UNATE, DCALC_TIMING_TYPE_UNKNOWN, false), "DCALC",
                                 "Expected edge \"w -> b (POS INVALID)\" in \"cell\" to be between two Liberty pins",
                                 UNIT);
    m->add_edge(lib[2], lib[1], CDB_POS_UNATE, DCALC_TIMING_TYPE_UNKNOWN, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UNKNOWN TIMING TYPE\nUNKNOWN TIMING TYPE\n");
    EXPECT_FALSE(info(1).m_driver_pin);
    EXPECT_FALSE(info(2).m_receiver_pin);
}

TEST_F(DcalcModuleEdges, PrintedFormsAndDotAttributes) {
    const int e = m->add_edge(lib[0], lib[1], CDB_NON_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
    const auto& manager = m->get_edge_manager();
    EXPECT_EQ(manager.get_edge_str(model.get_string_database(), e), "a -> b (NON COMBINATIONAL)");
    // 7 is none of the named unateness values. The edge is stored as it is, and the value shows up
    // as INVALID when printed.
    const int odd =
        m->add_edge(lib[0], lib[2], static_cast<CDB_UNATENESS_ENUM>(7), DCALC_TIMING_TYPE_SETUP_HOLD, false);
    EXPECT_EQ(manager.get_edge_str(model.get_string_database(), odd), "a -> c (INVALID SETUP_HOLD)");
    MSG_EXPECT_INTERNAL_ERROR_IN(manager.get_edge_str(model.get_string_database(), 9), "DCALC", "has_edge_info(id)",
                                 UNIT);

    struct CASE {
        DCALC_TIMING_TYPE_ENUM type;
        int unateness;
        const char* text;
    };
    // NET_RC is gray even with unateness 7, so an unknown unateness does no harm there. For
    // COMBINATIONAL the unateness picks the color, blue for positive and black for none, and CLEAR
    // with a negative one is red. The recovery and pulse-width types are dotted.
    const CASE cases[] = {
        {DCALC_TIMING_TYPE_COMBINATIONAL, CDB_POS_UNATE, " [color=blue]"},
        {DCALC_TIMING_TYPE_CLEAR, CDB_NEG_UNATE, " [color=red]"},
        {DCALC_TIMING_TYPE_COMBINATIONAL, CDB_NON_UNATE, " [color=black]"},
        {DCALC_TIMING_TYPE_NET_RC, 7, " [color=gray]"},
        {DCALC_TIMING_TYPE_RECOVERY_REMOVAL, CDB_POS_UNATE, " [style=dotted,color=blue]"},
        {DCALC_TIMING_TYPE_MIN_PULSE_WIDTH, CDB_POS_UNATE, " [style=dotted,color=gray]"},
        {DCALC_TIMING_TYPE_LOW_PULSE_WIDTH, CDB_NON_UNATE, " [style=dotted,color=black]"},
    };
    for (const CASE& c : cases) {
        DCALC_TIMING_EDGE_INFO edge;
        edge.m_timing_type = c.type;
        edge.m_unateness = static_cast<std::int8_t>(c.unateness);
        EXPECT_STREQ(edge.get_dot_string(), c.text);
    }
    DCALC_TIMING_EDGE_INFO edge;
    edge.m_timing_type = DCALC_TIMING_TYPE_TCO;
    // TCO needs a known unateness to pick a color, and 3 is not one, so the call fails. Once the
    // timing type is unknown as well, the complaint is about the type, which shows that the type
    // is looked at first.
    edge.m_unateness = 3;
    MSG_EXPECT_INTERNAL_ERROR_IN(edge.get_dot_string(), "DCALC", "Unknown unateness", UNIT);
    edge.m_timing_type = DCALC_TIMING_TYPE_UNKNOWN;
    MSG_EXPECT_INTERNAL_ERROR_IN(edge.get_dot_string(), "DCALC", "Error: Unhandled timing type", UNIT);
    EXPECT_STREQ(DCALC_TIMING_MODULES::s_wire_edge_info.get_dot_string(), " [color=gray]");
}

// ---------------------------------------------------------------------------
// Hierarchy, names and pin instances
// ---------------------------------------------------------------------------

// top (pins t0, x/y) with sub-instances A (ordinal 0, module mid) and B
// (ordinal 1, module leaf); mid (pin m0) has sub-instance C of module leaf
// (pins a, b).
class DcalcTimingHierarchy : public ::testing::Test {
  protected:
    // The modules must be complete before expand_hierarchy walks them. Ordinals of pins and
    // sub-instances follow the order of adding, so moving a line here can change the ids that the
    // tests expect.
    void SetUp() override {
        leaf = model.create_module("leaf");
        mid = model.create_module("mid");
        top = model.create_module("top");
        leaf->create_pin(pin(leaf, "a"), DCALC_PIN_TYPE_INPUT, true);
        leaf->create_pin(pin(leaf, "b"), DCALC_PIN_TYPE_OUTPUT, true);
        mid->create_pin(pin(mid, "m0"), DCALC_PIN_TYPE_INPUT, false);
        mid->add_instance(leaf, sub(mid, "C"));
        top->create_pin(pin(top, "t0"), DCALC_PIN_TYPE_INPUT, false);
        top->create_pin(pin(top, "x/y"), DCALC_PIN_TYPE_OUTPUT, false);
        top->add_instance(mid, sub(top, "A"));
        top->add_instance(leaf, sub(top, "B"));
        model.expand_hierarchy(top, "top");
    }

    DCALC_TIMING_MODULES model{"lab", "rel", DEV_FAMILY_ENUM{}, "key"};
    DCALC_TIMING_BLOCK_INFO *leaf = nullptr, *mid = nullptr, *top = nullptr;
};

TEST_F(DcalcTimingHierarchy, DepthFirstPreOrder) {
    std::vector<std::string> instances = {"kept"};
    // The names come in order of instance id. The children of an instance are numbered together
    // when it is visited, so top is 0, A and B are 1 and 2, and C gets 3 when A is visited.
    model.get_instances(instances);
    EXPECT_EQ(instances, (std::vector<std::string>{"kept", "top", "top/A", "top/B", "top/A/C"}));
    // Pins are numbered at the visit itself, depth first: top has 0 and 1, A has 2, C has 3 and 4,
    // and B has 5 and 6. C therefore has a higher instance id than B but lower pin ids.
    std::vector<std::string> pins = {"kept"};
    model.get_pin_instances(pins);
    EXPECT_EQ(pins, (std::vector<std::string>{"kept", "top/t0", "top/x/y", "top/A/m0", "top/A/C/a", "top/A/C/b",
                                              "top/B/a", "top/B/b"}));

    struct CASE {
        int id, parent, first_child, first_pin;
        const DCALC_TIMING_BLOCK_INFO* module;
    };
    // C and B have no children, and their m_first_child is 4, one past the last instance, so the
    // field may be followed only where the module has sub-instances. The pins of an instance run
    // from m_first_pin on: C starts at 3, so its pin b with ordinal 1 is pin instance 4.
    const CASE cases[] = {{0, -1, 1, 0, top}, {1, 0, 3, 2, mid}, {2, 0, 4, 5, leaf}, {3, 1, 4, 3, leaf}};
    for (const CASE& c : cases) {
        const DCALC_TIMING_BLOCK_INSTANCE& i = *model.get_instance(DCALC_INSTANCE_ID(c.id));
        EXPECT_EQ(i.m_id.get_int_data(), c.id);
        EXPECT_EQ(i.m_parent.get_int_data(), c.parent);
        EXPECT_EQ(i.m_first_child.get_int_data(), c.first_child) << c.id;
        EXPECT_EQ(i.m_first_pin.get_int_data(), c.first_pin) << c.id;
        EXPECT_EQ(i.get_module(), c.module);
        EXPECT_EQ(i.m_dir_derate, 1.0f);
    }
    EXPECT_EQ(model.get_instance(DCALC_INSTANCE_ID(3))->m_child.get_str(model.get_string_database()), "C");
    // Listed in visiting order: C (3) is reached below A before B (2).
    EXPECT_EQ(*model.get_instances_of_block(leaf->get_id()), (std::vector<int>{3, 2}));
    EXPECT_EQ(model.get_top_level_instance_id().get_int_data(), 0);

    std::vector<DCALC_INSTANCE_ID> children;
    model.get_instance(DCALC_INSTANCE_ID(0))->get_sub_ids(model, children);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0].get_int_data() + children[1].get_int_data(), 3);

    const DCALC_TIMING_PIN_HANDLE& p = *model.get_pin_instance(DCALC_PORT_ID(4));
    EXPECT_EQ(p.m_block_inst_id.get_int_data(), 3);
    EXPECT_EQ(p.get_pin_id_str(&model), "b");
    EXPECT_EQ(p.get_instance_str(&model), "top/A/C");
    // Expansion alone sets neither the net nor the physical pin. A pin holds -1 and an invalid id
    // until the graph is built.
    EXPECT_EQ(p.m_net_id, -1);
    EXPECT_FALSE(p.m_physical_pin_id.is_valid());

    DCALC_NETLIST_PARSER parser;
    model.dump_pin_instances_description(parser);
    EXPECT_EQ(parser.get_data("PIN_INSTANCE").size(), 7u);
    EXPECT_EQ(parser.get_data("PIN_INSTANCE")[4], (std::vector<std::string>{"4", "top/A/C/b"}));

    // Valid ids here are 0 to 3 for instances and 0 to 6 for pin instances. The lookups raise an
    // error outside these ranges instead of returning null.
    MSG_EXPECT_INTERNAL_ERROR_IN(model.get_instance(DCALC_INSTANCE_ID(5)), "DCALC", "instance_exists(id)", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(model.get_pin_instance(DCALC_PORT_ID(-1)), "DCALC", "pin_exists(id)", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(model.get_pin_inst_str(DCALC_PORT_ID(8)), "DCALC", "pin_exists(id)", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(model.register_pin_id(DCALC_INSTANCE_ID(), DCALC_TIMING_PIN_ID(0)), "DCALC",
                                 "instance_id.is_valid()", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(model.register_pin_id(DCALC_INSTANCE_ID(0), DCALC_TIMING_PIN_ID()), "DCALC",
                                 "pin.is_valid()", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(model.get_instance_name(DCALC_INSTANCE_ID(9), DCALC_TIMING_SUBINSTANCE_ID(0)), "DCALC",
                                 "m_instance_name_db.has_id(parent.get_id_in_str_db())", UNIT);
    // The top instance cannot be expanded twice: its children's names exist.
    EXPECT_THROW(model.create_block(DCALC_INSTANCE_ID(0), top, DCALC_INSTANCE_ID(), DCALC_TIMING_SUBINSTANCE_ID()),
                 MSG_INTERNAL_ERROR_EXCEPTION);
    MSG_EXPECT_INTERNAL_ERROR_IN(
        model.create_block(DCALC_INSTANCE_ID(0), nullptr, DCALC_INSTANCE_ID(), DCALC_TIMING_SUBINSTANCE_ID()), "DCALC",
        "info != NULL", UNIT);
    // create_block fills a slot that must already exist; with four instances, 99 is out of range.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        model.create_block(DCALC_INSTANCE_ID(99), leaf, DCALC_INSTANCE_ID(), DCALC_TIMING_SUBINSTANCE_ID()), "DCALC",
        "id.get_id_in_str_db() < m_instances.size()", UNIT);
}

TEST_F(DcalcTimingHierarchy, NameResolutionTriesEverySlashFromTheRight) {
    // Pin 'c' is a known name (a module pin elsewhere) but not a pin of leaf.
    mid->create_str_id("c");
    struct CASE {
        const char* name;
        int if_exists;
        bool exists;
    };
    // Each '/' from the right is tried as the border between instance path and pin name, and the
    // search moves left while either half is an unknown text. top/x/y fails at instance top/x and
    // succeeds at top with pin x/y, which is pin instance 1.
    const CASE cases[] = {
        {"top/A/C/b", 4, true},  {"top/x/y", 1, true},  // 'top/x' is no instance: instance 'top', pin 'x/y'
        {"top/t0", 0, true},     {"top", -1, false},    // no '/'
        {"top/A/c", -1, false},                         // 'top/A' and 'c' known, mid has no 'c': decided at once
        {"top/B/zz", -1, false},  // unknown pin text: next split, no instance 'top' with pin 'B/zz'
        {"nope/a", -1, false},   {"/a", -1, false},    {"top/", -1, false},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(model.get_pin_inst_id_if_exists(c.name).get_int_data(), c.if_exists) << c.name;
        EXPECT_EQ(model.pin_exists(std::string(c.name)), c.exists) << c.name;
        if (c.if_exists >= 0) {
            EXPECT_EQ(model.get_pin_inst_str(DCALC_PORT_ID(c.if_exists)), c.name);
        }
    }
    MSG_EXPECT_INTERNAL_ERROR_IN(model.get_pin_inst_id("top/A/c"), "DCALC", "Pin: top/A/c does not exist", UNIT);
}

// A split further left than the first split of two known names: pin_exists
// finds the pin, get_pin_inst_id_if_exists does not.
TEST(DcalcTimingNames, PinExistsGoesOnPastADecidedSplit) {
    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_TIMING_BLOCK_INFO* leaf = model.create_module("leaf");
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
    leaf->create_pin(pin(leaf, "p"), DCALC_PIN_TYPE_INPUT, true);
    top->create_pin(pin(top, "u1/c"), DCALC_PIN_TYPE_INPUT, true);
    top->add_instance(leaf, sub(top, "u1"));
    // Interning c is what makes the first split count: top/u1 and c are then both known, leaf has
    // no pin c, and get_pin_inst_id_if_exists gives up with -1. pin_exists moves on to instance
    // top with pin u1/c and finds it.
    leaf->create_str_id("c");
    model.expand_hierarchy(top, "top");
    EXPECT_EQ(model.get_pin_inst_id_if_exists("top/u1/c").get_int_data(), -1);
    EXPECT_TRUE(model.pin_exists(std::string("top/u1/c")));

    // Marking skips unknown names; a name only pin_exists finds is an error.
    model.mark_logical_ports({"top/nothing", "top/u1/p"});
    EXPECT_TRUE(model.get_pin_instance(model.get_pin_inst_id("top/u1/p"))->m_logical);
    MSG_EXPECT_INTERNAL_ERROR_IN(model.mark_logical_ports({"top/u1/c"}), "DCALC", "Pin: top/u1/c does not exist", UNIT);
}

// A module that instantiates itself, directly or through others, stops the
// expansion with an internal error naming the module met again.
TEST(DcalcTimingHierarchyCycles, SelfInstantiationIsAnInternalError) {
    {
        DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
        DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
        top->add_instance(top, sub(top, "again"));
        MSG_EXPECT_INTERNAL_ERROR_IN(model.expand_hierarchy(top, "top"), "DCALC", "Module top instantiates itself",
                                     UNIT);
    }
    {
        // top -> a -> b -> a: 'a' is met again, though b's sub-instance closes the cycle.
        DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
        DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
        DCALC_TIMING_BLOCK_INFO* a = model.create_module("a");
        DCALC_TIMING_BLOCK_INFO* b = model.create_module("b");
        top->add_instance(a, sub(top, "ua"));
        a->add_instance(b, sub(a, "ub"));
        b->add_instance(a, sub(b, "ua2"));
        // The second a lies two levels below the first and is the first module to repeat on the
        // path, so the message names a and not b or the top module.
        MSG_EXPECT_INTERNAL_ERROR_IN(model.expand_hierarchy(top, "top"), "DCALC", "Module a instantiates itself", UNIT);
    }
    {
        // The same module twice side by side, and at two depths, is no cycle.
        DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
        DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
        DCALC_TIMING_BLOCK_INFO* a = model.create_module("a");
        DCALC_TIMING_BLOCK_INFO* leaf = model.create_module("leaf");
        top->add_instance(leaf, sub(top, "l1"));
        top->add_instance(a, sub(top, "ua"));
        a->add_instance(leaf, sub(a, "l2"));
        a->add_instance(leaf, sub(a, "l3"));
        // Only a module met below itself makes a cycle. leaf occurs three times, but never on a
        // path that already holds leaf, so all five instances are made.
        model.expand_hierarchy(top, "top");
        EXPECT_EQ(model.get_num_instances(), 5);
        // Depth-first pre-order; the children of an instance are numbered together.
        std::vector<std::string> names;
        model.get_instances(names);
        EXPECT_EQ(names, (std::vector<std::string>{"top", "top/l1", "top/ua", "top/ua/l2", "top/ua/l3"}));
    }
}

// A hierarchy of thousands of nested modules, expanded on a thread whose
// small stack a call frame per level would overflow.
TEST(DcalcTimingHierarchyCycles, DeepHierarchyExpandsWithoutAFramePerLevel) {
    constexpr int LEVELS = 5000;
    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    std::vector<DCALC_TIMING_BLOCK_INFO*> modules;
    for (int i = 0; i < LEVELS; ++i) modules.push_back(model.create_module("m" + std::to_string(i)));
    for (int i = 0; i + 1 < LEVELS; ++i) modules[i]->add_instance(modules[i + 1], sub(modules[i], "u"));
    // Closes the chain after the last level, so the repeat of m0 is found only at the very bottom,
    // with the full depth open.
    modules.back()->add_instance(modules[0], sub(modules.back(), "again"));
    dcalc_run_on_small_stack([&] {
        MSG_EXPECT_INTERNAL_ERROR_IN(model.expand_hierarchy(modules[0], "top"), "DCALC",
                                     "Module m0 instantiates itself", UNIT);
    });

    DCALC_TIMING_MODULES acyclic("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    // The vector is reused for the second model. The pointers into the first must go, because a
    // sub-instance refers to its module by pointer and the two models would be mixed.
    modules.clear();
    for (int i = 0; i < LEVELS; ++i) modules.push_back(acyclic.create_module("m" + std::to_string(i)));
    for (int i = 0; i + 1 < LEVELS; ++i) modules[i]->add_instance(modules[i + 1], sub(modules[i], "u"));
    dcalc_run_on_small_stack([&] { acyclic.expand_hierarchy(modules[0], "top"); });
    ASSERT_EQ(acyclic.get_num_instances(), LEVELS);
    std::string deepest = "top";
    // top followed by 4999 times "/u" is the path of the last instance. In a chain each visit
    // numbers a single child, so instance 4999 has 4998 as its parent.
    for (int i = 1; i < LEVELS; ++i) deepest += "/u";
    EXPECT_EQ(DCALC_INSTANCE_ID(LEVELS - 1).get_str(acyclic.get_instance_name_db()), deepest);
    EXPECT_EQ(acyclic.get_instance(DCALC_INSTANCE_ID(LEVELS - 1))->m_parent.get_int_data(), LEVELS - 2);
}

TEST(DcalcTimingModules, ModulesByName) {
    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_TIMING_BLOCK_INFO* cell = model.create_module("cell");
    // Gives the text an id without making a module, to separate a known name from a known module.
    // cell took id 0, so this one gets 1.
    cell->create_str_id("pin_only");
    EXPECT_EQ(model.create_module("cell"), cell);
    EXPECT_EQ(model.get_module_info("cell"), cell);
    EXPECT_TRUE(model.has_module("cell"));
    EXPECT_FALSE(model.has_module("pin_only"));
    EXPECT_FALSE(model.has_module("nothing"));
    EXPECT_EQ(model.get_str_id("pin_only"), 1);
    EXPECT_EQ(model.get_str_id("nothing"), -1);
    MSG_EXPECT_INTERNAL_ERROR_IN(model.get_module_info("pin_only"), "DCALC",
                                 "Module pin_only does not exist. Did you add it as a timing module?\n", UNIT);
    // A text without an id is not spelled out: the message has an empty name and so differs from
    // the one for pin_only.
    MSG_EXPECT_INTERNAL_ERROR_IN(model.get_module_info("nothing"), "DCALC",
                                 "Module  does not exist. Did you add it as a timing module?\n", UNIT);

    DCALC_TIMING_MODULES loaded;
    EXPECT_EQ(loaded.get_release_tag(), "UNKNOWN");
    EXPECT_EQ(loaded.get_top_level_instance_id().get_int_data(), -1);
    EXPECT_EQ(loaded.get_default_capacitive_decoupling_factor(), 1.0f);
}

// A module's description is written as record text and reads back record
// for record.
TEST(DcalcTimingModules, DescriptionRoundTrip) {
    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_TIMING_BLOCK_INFO* leaf = model.create_module("leaf");
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
    leaf->create_pin(pin(leaf, "a"), DCALC_PIN_TYPE_INOUT, true);
    // The setting with a value in parentheses is written as a BITVEC record that holds the name
    // alone, ctl. The other becomes a BASIC record with the whole text speed/fast.
    leaf->get_timing_arcs().register_attribute_settings("fast", {"speed/fast", "ctl/(b1)"});
    top->add_instance(leaf, sub(top, "u1"));
    DCALC_NETLIST_PARSER written;
    top->dump_description(written, nullptr);
    leaf->dump_description(written, nullptr);
    const std::string text = dump(written);
    // The text is grouped by record kind and not by call order: BASIC comes first although leaf
    // was dumped last. Among the MODULE records, top stays ahead of leaf because it was dumped
    // first.
    EXPECT_EQ(text,
              "BASIC,leaf,speed/fast\nBITVEC,leaf,ctl\nMODULE,top\nMODULE,leaf\nPIN,INPUT,leaf,a\n"
              "PIN,OUTPUT,leaf,a\nSUBINSTANCE,top,leaf,u1\n");
    DCALC_NETLIST_PARSER read;
    std::istringstream in(text);
    ASSERT_TRUE(read.parse_stream(in));
    EXPECT_EQ(dump(read), text);
}

// ---------------------------------------------------------------------------
// Ports and pin predicates
// ---------------------------------------------------------------------------

TEST_F(DcalcTimingHierarchy, ObservablePorts) {
    model.add_observable_port(DCALC_PORT_ID(0), "keep_me", DCALC_SPECIAL_PORT_PRESERVE);
    model.add_observable_port(DCALC_PORT_ID(3), "CIN_BUFF", DCALC_SPECIAL_PORT_CARRY_SKIP);
    // No carry-skip type goes with the text SIDEWAYS. Adding the port is accepted, and the error
    // comes only when its type is asked for.
    model.add_observable_port(DCALC_PORT_ID(4), "SIDEWAYS", DCALC_SPECIAL_PORT_CARRY_SKIP);

    EXPECT_TRUE(model.check_node_type_matches(DCALC_PORT_ID(0), DCALC_SPECIAL_PORT_PRESERVE));
    EXPECT_FALSE(model.check_node_type_matches(DCALC_PORT_ID(0), DCALC_SPECIAL_PORT_RETIMER));
    EXPECT_FALSE(model.check_node_type_matches(DCALC_PORT_ID(), DCALC_SPECIAL_PORT_PRESERVE));
    // A port asked for under another type gives an empty name, not an error.
    EXPECT_EQ(model.get_user_visible_port_name(DCALC_PORT_ID(0), DCALC_SPECIAL_PORT_RETIMER), "");
    EXPECT_EQ(model.get_user_visible_port_name(DCALC_PORT_ID(0), DCALC_SPECIAL_PORT_PRESERVE), "keep_me");
    EXPECT_EQ(model.get_all_preserve_port_ids(), std::vector<DCALC_PORT_ID>{DCALC_PORT_ID(0)});
    EXPECT_FALSE(model.has_any_retimer_nodes());

    // Carry-skip ports count only in a model with trait "lab".
    EXPECT_FALSE(model.check_node_type_matches(DCALC_PORT_ID(3), DCALC_SPECIAL_PORT_CARRY_SKIP));
    // The name is returned even without the trait; the type match and the carry-skip type are what
    // depend on it.
    EXPECT_EQ(model.get_user_visible_port_name(DCALC_PORT_ID(3), DCALC_SPECIAL_PORT_CARRY_SKIP), "CIN_BUFF");
    EXPECT_EQ(model.get_carry_skip_type(DCALC_PORT_ID(3)), DCALC_CARRY_SKIP_INVALID);
    // The "lab" passed to the constructor does not set the trait, as the expectations above show,
    // so it is added here.
    model.get_bcm_traits().add_trait(DCALC_TRAIT_LAB);
    EXPECT_TRUE(model.check_node_type_matches(DCALC_PORT_ID(3), DCALC_SPECIAL_PORT_CARRY_SKIP));
    EXPECT_EQ(model.get_carry_skip_type(DCALC_PORT_ID(3)), DCALC_CARRY_SKIP_CIN_BUFF);
    EXPECT_EQ(model.get_carry_skip_type(DCALC_PORT_ID(0)), DCALC_CARRY_SKIP_INVALID);
    MSG_EXPECT_INTERNAL_ERROR_IN(model.get_carry_skip_type(DCALC_PORT_ID(4)), "DCALC",
                                 "Failed to identify carry skip type based on string SIDEWAYS for pin top/A/C/b", UNIT);

    model.add_observable_port(DCALC_PORT_ID(5), "r", DCALC_SPECIAL_PORT_RETIMER);
    EXPECT_TRUE(model.has_any_retimer_nodes());
}

TEST_F(DcalcTimingHierarchy, PinPredicatesOnTheFullGraph) {
    // Full graph: one node per pin instance; top/A/C/a (3) connects back and
    // forth with top/A/m0 (2) only.
    auto& graph = model.get_full_graph();
    // The nodes are added in order of pin instance, since the predicates look a pin up in the
    // graph by its id.
    for (int i = 0; i < model.get_num_pin_instances(); ++i) graph.add_node(KGL::NULL_DATA{});
    const DCALC_TIMING_EDGE_RELATIVE_HANDLE wire;
    graph.add_edge(2, 3, wire);
    graph.add_edge(3, 2, wire);
    graph.add_edge(0, 4, wire);
    graph.add_edge(4, 6, wire);
    // Returns a copy of the handle. What is stored in the handle itself, such as m_logical, must
    // be changed before the call to be seen in it.
    const auto handle = [&](int id) { return *model.get_pin_instance(DCALC_PORT_ID(id)); };
    // Pin 3 has an outgoing edge, but it leads straight back to pin 2, its only source, so the pin
    // counts as dangling. Pin 4 goes on to pin 6 and does not.
    EXPECT_TRUE(handle(3).is_dangling_pin(&model));
    EXPECT_FALSE(handle(4).is_dangling_pin(&model));
    EXPECT_TRUE(handle(6).is_dangling_pin(&model));  // no outgoing edge
    graph.add_edge(3, 5, wire);
    EXPECT_FALSE(handle(3).is_dangling_pin(&model));  // a second outgoing edge

    // A removed edge's slot is taken by the next edge.
    graph.remove_edge(4, 6, 3);
    EXPECT_EQ(graph.add_edge(6, 4, wire), 3);

    struct CASE {
        int port;
        bool top_io, top_in, top_out, at_boundary;
    };
    const CASE cases[] = {
        {0, true, true, false, true},    // top/t0 input
        {1, true, false, true, true},    // top/x/y output
        {4, false, false, false, true},  // top/A/C/b: driver
    };
    // The arc goes into the module leaf, which C and B share, so it makes a a receiver and b a
    // driver in both instances. It has to come before the loop, because port 4 is at a net
    // boundary as a driver.
    leaf->add_edge(own(DCALC_TIMING_PIN_ID(leaf->get_str_id("a"))), own(DCALC_TIMING_PIN_ID(leaf->get_str_id("b"))),
                   CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, false);
    for (const CASE& c : cases) {
        const DCALC_TIMING_PIN_HANDLE p = handle(c.port);
        EXPECT_EQ(p.is_top_level_io_pin(&model), c.top_io) << c.port;
        EXPECT_EQ(p.is_top_level_input_pin(&model), c.top_in) << c.port;
        EXPECT_EQ(p.is_top_level_output_pin(&model), c.top_out) << c.port;
        EXPECT_EQ(p.is_at_net_boundary(&model), c.at_boundary) << c.port;
    }
    EXPECT_TRUE(handle(4).is_signal_driver(&model));
    EXPECT_TRUE(handle(3).is_signal_receiver(&model));
    EXPECT_TRUE(handle(3).is_liberty_pin(&model));
    EXPECT_FALSE(handle(0).is_liberty_pin(&model));

    model.mark_logical_ports({"top/x/y"});
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    handle(1).print_pin_flags(f, &model);
    std::fputc('|', f);
    handle(3).print_pin_flags(f, &model);
    std::fputc('|', f);
    handle(6).print_pin_flags(f, &model);
    // The bars separate pins 1, 3 and 6. Pin 6 is b of B, a driver through the shared arc; its one
    // edge now leads to pin 4, and it is still reported as dangling.
    EXPECT_EQ(read_file(f), " (top level) (logical) (output loaded)| (receiver)| (driver) (dangling)");
    std::fclose(f);
}

}  // namespace
