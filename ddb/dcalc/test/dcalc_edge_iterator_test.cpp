/*
 * Tests walking the timing graph around one pin and numbering the nets that follow from it.
 * WIRED_MODEL builds small graphs from named pins, wire edges and cell edges; the walk helper
 * records the neighbours that DCALC_EDGE_ITERATOR visits, and DCALC_TIMING_NET_MANAGER groups pins
 * joined by wires under one net id.
 */
#include "ddb/dcalc/dcalc_edge_iterator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dcalc/test/dcalc_wired_model.h"

namespace {

// Returns the neighbours in visiting order, each with a flag for a wire edge, so one comparison
// covers order, direction and edge kind.
std::vector<std::pair<int, bool>> walk(const WIRED_MODEL& m, const std::string& name, bool fanin) {
    std::vector<std::pair<int, bool>> seen;
    for (DCALC_EDGE_ITERATOR it(m.pin(name), m.model.get_full_graph(), &m.model, fanin); !it.at_end(); ++it) {
        seen.emplace_back(it.get_pin().m_pin_inst_id.get_int_data(), it.is_wire_edge());
        if (it.is_wire_edge()) {
            // Compared by address: wire edges all share one static info object.
            EXPECT_EQ(&it.get_edge_info(), &DCALC_TIMING_MODULES::s_wire_edge_info);
        }
    }
    return seen;
}

}  // namespace

TEST(DcalcEdgeIterator, WalksFaninAndFanoutInListOrder) {
    WIRED_MODEL m(
        {{"a", DCALC_PIN_TYPE_INPUT, false}, {"b", DCALC_PIN_TYPE_OUTPUT, false}, {"c", DCALC_PIN_TYPE_OUTPUT, false}});
    m.wire("b", "a");
    m.wire("c", "a");
    m.cell_edge("a", "b");
    // The first argument of wire and cell_edge is the source. So b and c are fanin of a in the
    // order they were wired, b is its fanout through the cell, and c has no fanin.
    EXPECT_EQ(walk(m, "a", true), (std::vector<std::pair<int, bool>>{{m.id("b"), true}, {m.id("c"), true}}));
    EXPECT_EQ(walk(m, "a", false), (std::vector<std::pair<int, bool>>{{m.id("b"), false}}));
    EXPECT_TRUE(walk(m, "c", true).empty());

    DCALC_TIMING_PIN_HANDLE outside;
    outside.m_pin_inst_id = DCALC_PORT_ID(99);
    // A pin the graph has no node for (a stored model without its graph)
    // fails the command that walks it.
    EXPECT_EQ(dcalc_test_read_error([&] { DCALC_EDGE_ITERATOR(outside, m.model.get_full_graph(), &m.model, true); }),
              "pin_exists(id): the timing graph of the model has " +
                  std::to_string(m.model.get_full_graph().get_num_node_slots()) +
                  " nodes and no node for pin instance 99: the model was not made by link_design, or its archive is "
                  "damaged");
}

TEST(DcalcNetNumbering, WireEdgesInEitherDirectionFormNets) {
    WIRED_MODEL m({{"p0", DCALC_PIN_TYPE_INPUT, false},
                   {"p1", DCALC_PIN_TYPE_OUTPUT, false},
                   {"p2", DCALC_PIN_TYPE_INPUT, false},
                   {"p3", DCALC_PIN_TYPE_WIRE, true},  // internal Liberty pins
                   {"p4", DCALC_PIN_TYPE_INPUT, false},
                   {"p5", DCALC_PIN_TYPE_WIRE, true}});
    m.wire("p1", "p0");  // reached from p0 against the edge's direction
    m.cell_edge("p0", "p2");
    m.wire("p3", "p4");
    DCALC_TIMING_NET_MANAGER manager;
    manager.assign_net_ids_to_pins(&m.model);
    EXPECT_EQ(m.model.get_num_net_ids(), 3);
    // The cell edge from p0 to p2 does not join them, so p2 gets a net of its own. The unwired
    // internal pin p5 gets none and keeps -1, which leaves three nets.
    const std::pair<const char*, int> expected[] = {{"p0", 0}, {"p1", 0}, {"p2", 1}, {"p3", 2}, {"p4", 2}, {"p5", -1}};
    for (const auto& [name, net] : expected) EXPECT_EQ(m.net_of(name), net) << name;
}

TEST(DcalcNetNumbering, LongWireChainsNeedNoDeepRecursion) {
    // A numbering that recursed from pin to pin would need about 200000 nested calls here and
    // could exhaust the stack.
    constexpr int count = 200000;
    std::vector<WIRED_MODEL::PIN> pins;
    for (int i = 0; i < count; ++i) pins.push_back({"n" + std::to_string(i), DCALC_PIN_TYPE_INPUT, false});
    WIRED_MODEL m(pins);
    for (int i = 0; i + 1 < count; ++i) m.wire("n" + std::to_string(i + 1), "n" + std::to_string(i));
    DCALC_TIMING_NET_MANAGER manager;
    manager.assign_net_ids_to_pins(&m.model);
    EXPECT_EQ(m.model.get_num_net_ids(), 1);
    EXPECT_EQ(m.net_of("n199999"), 0);
}
