#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "ddb/dcalc/test/dcalc_wired_model.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_nets";

// Top-level inputs and outputs are net boundary pins; "w*" pins are plain
// wires between them. All pins are numbered into nets first.
struct JOINING : WIRED_MODEL {
    explicit JOINING(DEV_FAMILY_ENUM family = DEV_FAMILY_ENUM{})
        : WIRED_MODEL({{"d", DCALC_PIN_TYPE_INPUT, false},
                       {"r1", DCALC_PIN_TYPE_OUTPUT, false},
                       {"r2", DCALC_PIN_TYPE_OUTPUT, false},
                       {"w1", DCALC_PIN_TYPE_WIRE, false},
                       {"w2", DCALC_PIN_TYPE_WIRE, false}},
                      family) {}
    void number() {
        DCALC_TIMING_NET_MANAGER manager;
        manager.assign_net_ids_to_pins(&model);
        builder.set_net_id(net_of("d"));
    }
    // A piece of the parasitics: the pin's node (named by its full name) and
    // one resistor to an inner node.
    void piece(const std::string& pin_name) {
        const std::string full = "top/" + pin_name;
        builder.add_resistor(full, id(pin_name), full + ":1", -1, 1.0f, {}, 25);
    }
    int set_of(const std::string& node) { return sets.find(builder.get_node_id(node)); }
    void make_forest() {
        sets = DCALC_DISJOINT_SETS(static_cast<int>(builder.get_nodes().size()));
        builder.get_connected_nodes(sets);
    }

    DCALC_TIMING_WIRE_BUILDER builder;
    DCALC_DISJOINT_SETS sets;
};

}  // namespace

TEST(DcalcWireJoining, PiecesWiredInTheGraphAreShorted) {
    JOINING j;
    j.wire("d", "w1");
    j.wire("w1", "r1");
    j.wire("w1", "r2");
    j.number();
    // Each piece the parasitics of a net name of its own (merged builders).
    j.piece("d");
    for (const char* pin : {"r1", "r2"}) {
        DCALC_TIMING_WIRE_BUILDER other;
        other.set_net_id(j.net_of("d"));
        const std::string full = std::string("top/") + pin;
        other.add_resistor(full, j.id(pin), full + ":1", -1, 1.0f, {}, 25);
        j.builder.add_rc_network(other);
    }
    j.make_forest();
    const int primary = j.builder.connect_disjoint_networks(&j.model, j.sets);
    // d reaches r1 first and the search stops there; r1 then reaches r2.
    for (const char* node : {"top/d", "top/d:1", "top/r1", "top/r2:1"}) EXPECT_EQ(j.set_of(node), primary) << node;
    std::vector<std::pair<int, int>> shorts;
    for (std::size_t e = 3; e < j.builder.get_edges().size(); ++e) {
        shorts.emplace_back(j.builder.get_edges()[e].node1, j.builder.get_edges()[e].node2);
        EXPECT_EQ(j.builder.get_edges()[e].resistance, 0.0f);
    }
    EXPECT_EQ(shorts, (std::vector<std::pair<int, int>>{{0, 2}, {0, 4}}));
    j.builder.find_disjoint_elements(j.sets, primary);
    EXPECT_TRUE(j.builder.get_disjoint_nodes().empty());
}

TEST(DcalcWireJoining, PiecesOfOneNetWiredInTheGraphAreRefused) {
    // The resistors of one net leave its pins apart; the netlist wires them.
    JOINING j;
    j.wire("d", "w1");
    j.wire("w1", "r1");
    j.number();
    j.piece("d");
    j.piece("r1");
    j.make_forest();
    EXPECT_EQ(dcalc_test_content_error([&] { j.builder.connect_disjoint_networks(&j.model, j.sets); }),
              "the resistors of net #0 leave its pins top/d and top/r1 apart, which the netlist wires together: the "
              "parasitics of a net join every pin they name");
    // In a block of family 15 they are shorted.
    JOINING k(static_cast<DEV_FAMILY_ENUM>(15));
    k.wire("d", "w1");
    k.wire("w1", "r1");
    k.number();
    k.piece("d");
    k.piece("r1");
    k.make_forest();
    const int primary = k.builder.connect_disjoint_networks(&k.model, k.sets);
    EXPECT_EQ(k.set_of("top/r1"), primary);
}

TEST(DcalcWireJoining, SpecialFamiliesShortEveryReachablePin) {
    JOINING j(static_cast<DEV_FAMILY_ENUM>(15));
    j.wire("d", "w1");
    j.wire("w1", "r1");
    j.wire("w1", "r2");
    j.number();
    j.piece("d");
    j.builder.add_capacitor("top/r1", j.id("r1"), 0.1f);
    j.builder.add_capacitor("top/r2", j.id("r2"), 0.1f);
    DCALC_TIMING_WIRE_BUILDER::PIN_SET targets, visited;
    targets.insert(DCALC_PORT_ID(j.id("r1")));
    targets.insert(DCALC_PORT_ID(j.id("r2")));
    const auto attached = j.builder.attach_pin_to_rc_network(&j.model, DCALC_PORT_ID(j.id("d")), targets, visited);
    EXPECT_EQ(attached.size(), 2u);
    ASSERT_EQ(j.builder.get_edges().size(), 3u);
    EXPECT_EQ(j.builder.get_edges()[1].resistance, 1e-9f);
    EXPECT_EQ(j.builder.get_edges()[2].resistance, 1e-9f);
}

TEST(DcalcWireJoining, PiecesWithoutAWirePathStayApart) {
    // A single RC pin: its piece is the main network, the rest is disjoint.
    {
        JOINING j;
        j.number();
        j.piece("d");
        j.builder.add_resistor("x", -1, "y", -1, 1.0f, {}, 25);
        j.make_forest();
        const int primary = j.builder.connect_disjoint_networks(&j.model, j.sets);
        EXPECT_EQ(primary, j.set_of("top/d"));
        j.builder.find_disjoint_elements(j.sets, primary);
        EXPECT_EQ(j.builder.get_disjoint_nodes().size(), 2u);
        EXPECT_TRUE(j.builder.get_disjoint_edges().exists(1));
    }
    // Two RC pins on separate pieces that nothing joins.
    {
        JOINING j;
        j.number();
        j.piece("d");
        j.piece("r1");
        j.make_forest();
        EXPECT_TRUE(dcalc_test_content_error([&] {
                        j.builder.connect_disjoint_networks(&j.model, j.sets);
                    }).starts_with("node_set_id == primary_node_set_id: the resistors of "));
    }
    // Nodes but no pins.
    {
        JOINING j;
        j.number();
        j.builder.add_capacitor("x", -1, 1.0f);
        j.make_forest();
        MSG_EXPECT_INTERNAL_ERROR_IN(j.builder.connect_disjoint_networks(&j.model, j.sets), "DCALC",
                                     "pins_in_rc_network.size() > 0", UNIT);
    }
}

TEST(DcalcWireJoining, BoundaryPinsOutsideTheParasiticsAreAttached) {
    JOINING j;
    j.wire("d", "w1");
    j.wire("w1", "r1");
    j.number();
    j.piece("d");
    j.make_forest();
    const int primary = j.builder.connect_disjoint_networks(&j.model, j.sets);
    // r1 is a boundary pin, w1 is not (passed over).
    const std::vector<DCALC_PORT_ID> unattached = {DCALC_PORT_ID(j.id("w1")), DCALC_PORT_ID(j.id("r1"))};
    EXPECT_EQ(j.builder.connect_disjoint_pins(&j.model, unattached, j.sets, primary), 1);
    EXPECT_EQ(j.builder.get_pin_pairs().at(j.id("r1")), j.builder.get_node_id("top/r1"));
    EXPECT_EQ(j.sets.find(j.builder.get_node_id("top/r1")), j.sets.find(primary));

    // r2 is on its own net: refused; a boundary pin of the net that reaches
    // no RC pin stops the build.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        j.builder.connect_disjoint_pins(&j.model, {DCALC_PORT_ID(j.id("r2"))}, j.sets, primary), "DCALC",
        "pin.get_net_id() == get_net_id()", UNIT);
    JOINING k;
    k.wire("d", "r2");
    k.number();
    k.piece("r1");
    k.builder.set_net_id(k.net_of("d"));
    k.make_forest();
    EXPECT_EQ(dcalc_test_content_error(
                  [&] { k.builder.connect_disjoint_pins(&k.model, {DCALC_PORT_ID(k.id("d"))}, k.sets, 0); }),
              "Net #0: Unable to attach net boundary pin top/d that was not specified in SPEF to the RC network");
}
