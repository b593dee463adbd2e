/*
 * Checks the path from named parasitics to delays: a wire builder turns names into node ids, edges
 * and pin bindings, a net manager routes resistors to builders by net, and a timing net reduces an
 * RC network to Elmore delays and pi models. The timing net tests bypass the builder and fill the
 * network directly through a fixture, then compare the results with hand sums or a closed form for
 * trees. Rejected input is checked by the text of the error it raises, so the wording of those
 * conditions is part of what is tested. The last test depends on settings given to the process and
 * skips itself without them.
 */
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/msg_internal_error.h"

namespace {

using CAP = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>;
// Passed together with temperature 25, where the factor is 1, so edges keep the resistance they
// were given.
const DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS NO_TC{};

// Runs `body`, which must end in an internal error whose text holds `text`.
template <typename BODY>
void expect_internal_error(BODY body, const std::string& text) {
    // If the body returns normally, a non-fatal failure is recorded and the test goes on. An
    // exception of another type is not caught here and ends the calling test.
    try {
        body();
        ADD_FAILURE() << "no internal error, expected: " << text;
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        // A substring is enough, so callers can give just the telling part of a condition.
        EXPECT_NE(e.get_condition_text().find(text), std::string::npos) << e.get_condition_text();
        EXPECT_EQ(e.get_module_tag(), "DCALC");
    }
}

std::string dump_text(const DCALC_TIMING_WIRE_BUILDER& builder) {
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* f = open_memstream(&buffer, &size);
    builder.dump_wire_rc(f);
    // Closing the stream brings buffer and size up to date, so they are read only afterwards. The
    // memory then belongs to the caller, which is why it is copied into the string and freed.
    std::fclose(f);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// A net over an RC network given as node capacitances (pF) and resistors
// (kOhm); pins[k] is the pin id of timing node k, sitting on nodes[k]. The
// first `drivers` pins drive, the others receive (a 1 x receivers matrix
// with offset 1 for one driver).
struct NET_FIXTURE {
    NET_FIXTURE(const std::vector<float>& caps, const std::vector<std::tuple<int, int, float>>& resistors,
                const std::vector<std::pair<int, int>>& pins_on_nodes) {
        // The net keeps a plain pointer to the tmpl member of this same object, so a fixture has
        // to be used where it was built; moved elsewhere, its net would still point at the old
        // place.
        net.m_template = &tmpl;
        net.m_net_details = std::make_unique<DCALC_TIMING_NET_DETAILS>();
        for (float c : caps) net.m_net_details->m_nodes.push_back({c});
        for (const auto& [a, b, r] : resistors) {
            DCALC_TIMING_NET_RC_EDGE e;
            e.m_nodes[0] = a;
            e.m_nodes[1] = b;
            e.m_resistance = r;
            net.m_net_details->m_edges.push_back(e);
        }
        for (const auto& [pin, node] : pins_on_nodes) {
            // The two lists serve different lookups: m_pins tells which network node a pin sits
            // on, while the position in m_endpoint_pins is the pin's timing node id. Both must be
            // filled for every pin.
            net.m_net_details->m_pins.push_back(pin, node);
            net.m_endpoint_pins.push_back(pin);
        }
        // The first entry is the driver and the rest are receivers, so the list must not be empty.
        // Three pins give a matrix of 1 x 2.
        const int receivers = static_cast<int>(pins_on_nodes.size()) - 1;
        tmpl.m_pi_model_params.assign(1, DCALC_PI_MODEL_DATA());
        tmpl.m_elmore_values.m_num_dst_nodes = receivers;
        tmpl.m_elmore_values.m_dst_offset = 1;
        // The result table must have the same shape as the template, as the calculation checks its
        // sizes before it writes.
        values.reset(1, receivers, 1);
    }
    // Pin capacitances of zero on every endpoint.
    DCALC_PIN_CAPS zero_pin_caps() const {
        // Entries follow the endpoint order, so caps[1] belongs to timing node 1, the first
        // receiver. Tests rely on this when they change one entry.
        DCALC_PIN_CAPS caps;
        for (std::int32_t pin : net.m_endpoint_pins) caps.emplace_back(pin, CAP(0.0f));
        return caps;
    }
    // The driver is the pin of timing node 0. Results land in values, so a test that computes a
    // second time resets it first to keep old numbers from passing for new ones.
    void compute(const DCALC_PIN_CAPS& caps) { net.calculate_moments_irice(7, net.m_endpoint_pins[0], caps, values); }
    void compute() { compute(zero_pin_caps()); }
    // The receiver is a timing node id, counted from 1 because of the offset, and not a network
    // node id. The index k picks one of the four entries of a value.
    float elmore(int receiver, int k = 0) const { return values.m_elmore_values.get(0, receiver)[k]; }
    const PI_MODEL& pi(int k = 0) const { return values.m_pi_model_params[0][k]; }

    DCALC_TIMING_NET_TEMPLATE tmpl;
    DCALC_TIMING_NET net;
    DCALC_NET_PI_MODEL_ELMORE_VALUES values;
};

// The driving-point pi model of an RC tree from its admittance moments
// y1 = sum C, y2 = -sum_i C_i E_i, y3 = sum_i C_i m2_i (E the Elmore delays),
// with m2_i = sum_j Rshared(i, j) C_j E_j, as the closed form of a tree.
PI_MODEL tree_pi(const std::vector<float>& caps, const std::vector<std::vector<double>>& rshared) {
    const std::size_t n = caps.size();
    std::vector<double> e(n, 0.0), m2(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) e[i] += rshared[i][j] * caps[j];
    }
    // This needs its own pass, because m2[i] uses the finished delay of every node j. For the
    // ladder with 0.05, 0.1 and 0.2 pF, e is 0, 0.3, 0.7 and m2 becomes 0, 0.17, 0.45.
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j) m2[i] += rshared[i][j] * caps[j] * e[j];
    }
    double y1 = 0, y2 = 0, y3 = 0;
    for (std::size_t i = 0; i < n; ++i) {
        y1 += caps[i];
        y2 -= caps[i] * e[i];
        y3 += caps[i] * m2[i];
    }
    // For that ladder y1 = 0.35, y2 = -0.17 and y3 = 0.107, giving C1 = 0.0289 / 0.107 = 0.270, C2
    // = 0.080 and R = 0.01145 / 0.00491 = 2.33. C1 + C2 is the total capacitance. Some capacitance
    // must lie behind resistance, or y2 and y3 are zero and the divisions fail.
    const double c1 = y2 * y2 / y3;
    return PI_MODEL(static_cast<float>(c1), static_cast<float>(y1 - c1), static_cast<float>(-y3 * y3 / (y2 * y2 * y2)));
}

void expect_pi_near(const PI_MODEL& got, const PI_MODEL& want) {
    EXPECT_NEAR(got.C1, want.C1, 1e-4 * std::fabs(want.C1));
    // C2 is the difference y1 - C1 and can come to zero, as for one capacitor behind one resistor.
    // The added absolute term leaves room for rounding there, where a relative bound would be
    // zero.
    EXPECT_NEAR(got.C2, want.C2, 1e-4 * std::fabs(want.C2) + 1e-9);
    EXPECT_NEAR(got.R, want.R, 1e-4 * std::fabs(want.R));
}

}  // namespace

// ---------------------------------------------------------------- wire builder
TEST(DcalcWireBuilder, ResistanceFollowsTemperature) {
    struct CASE {
        float tc1, tc2;
        int temperature;
        float factor;
    };
    // The factor is 1 + tc1 * dT + tc2 * dT * dT with dT counted from 25 degrees. In the last row
    // dT = 100 gives 1 + 0.1 + 0.1 = 1.2; in the row at -75 the square makes the quadratic part
    // positive, 1e-5 * 10000 = 0.1.
    const CASE cases[] = {{0.0f, 0.0f, 125, 1.0f},
                          {0.001f, 0.0f, 25, 1.0f},
                          {0.001f, 0.0f, 125, 1.1f},
                          {0.0f, 1e-5f, -75, 1.1f},
                          {0.001f, 1e-5f, 125, 1.2f}};
    for (const CASE& c : cases) {
        DCALC_TIMING_WIRE_BUILDER b;
        b.add_resistor("n:1", -1, "n:2", -1, 2.0f, {c.tc1, c.tc2}, c.temperature);
        ASSERT_EQ(b.get_edges().size(), 1u);
        EXPECT_NEAR(b.get_edges()[0].resistance, 2.0f * c.factor, 1e-6f) << c.temperature;
    }
}

TEST(DcalcWireBuilder, NodesCapacitorsAndPins) {
    DCALC_TIMING_WIRE_BUILDER b;
    // Looking up an unknown name answers -1 and does not create the node, as "a" still gets id 0
    // below.
    EXPECT_EQ(b.get_node_id("a"), -1);
    b.add_capacitor("a", 10, 0.25f);
    // A pin of -1 says nothing about the node's pin, so it is accepted between two calls that name
    // pin 10. Capacitances of one node add up: 0.25 + 0.5 + 0.25 = 1 pF.
    b.add_capacitor("a", -1, 0.5f);
    b.add_capacitor("a", 10, 0.25f);
    b.add_resistor("a", -1, "b", 11, 1.0f, NO_TC, 25);
    b.add_resistor("b", 11, "b", -1, 1.0f, NO_TC, 25);  // a self-resistor is accepted
    EXPECT_EQ(b.get_node_id("a"), 0);
    EXPECT_EQ(b.get_node_id("b"), 1);
    EXPECT_FLOAT_EQ(b.get_nodes()[0], 1.0f);
    EXPECT_EQ(b.get_pin_pairs().at(10), 0);
    EXPECT_EQ(b.get_pin_pairs().at(11), 1);
    EXPECT_EQ(b.get_edges().size(), 2u);

    // Node a is bound to pin 10 already, so a second pin is refused. The message says net #-1
    // because no net id was set on this builder.
    EXPECT_EQ(dcalc_test_content_error([&] { b.add_capacitor("a", 12, 1.0f); }),
              "ENTRY DOES NOT EXIST IN THE PAIR VECTOR: node a of net #-1 was given before as no pin");
    // The opposite clash: pin 10 sits on node a and cannot be placed on b as well. Only the start
    // of the message is compared.
    EXPECT_TRUE(dcalc_test_content_error([&] {
                    b.add_capacitor("b", 10, 1.0f);
                }).starts_with("m_pin_inst_id_to_node_id.get(pin_inst_id.get_id_in_str_db()) == node_id: the pin"));
    EXPECT_EQ(
        dcalc_test_content_error([&] { b.add_resistor("GND", -1, "a", -1, 1.0f, NO_TC, 25); }),
        "src != m_ground_node && dst != m_ground_node: the resistor between GND and a ends on the ground node GND");
    EXPECT_EQ(
        dcalc_test_content_error([&] { b.add_resistor("a", -1, "GND", -1, 1.0f, NO_TC, 25); }),
        "src != m_ground_node && dst != m_ground_node: the resistor between a and GND ends on the ground node GND");
    // Ids 0 and 1 exist, so 2 is the first id out of range. This also shows that the refused calls
    // above left no extra node behind.
    expect_internal_error([&] { b.add_edge(0, 2, 1.0f, NO_TC, 25); },
                          "node1 < (int) m_nodes.size() && node2 < (int) m_nodes.size()");
}

TEST(DcalcWireBuilder, MergeRenamesNodesShortsSharedPinsAndAddsTotals) {
    // Each piece uses the same two names and the same pin 5, so every merge has to deal with both
    // a name clash and a shared pin.
    const auto piece = [](float total) {
        DCALC_TIMING_WIRE_BUILDER b;
        b.set_net_id(3);
        b.add_capacitor("x", 5, 1.0f);
        b.add_resistor("x", 5, "y", -1, 2.0f, NO_TC, 25);
        b.add_total_capacitance(total);
        return b;
    };
    DCALC_TIMING_WIRE_BUILDER merged = piece(1.5f);
    merged.add_rc_network(piece(2.0f));
    merged.add_rc_network(piece(0.5f));

    EXPECT_EQ(merged.get_nodes().size(), 6u);
    for (const char* name : {"x", "y", "x~1", "y~1", "x~2", "y~2"}) EXPECT_NE(merged.get_node_id(name), -1) << name;
    // Ids within a piece are raised by one common offset, so the distance between x and y survives
    // the renaming.
    EXPECT_EQ(merged.get_node_id("x~1") - merged.get_node_id("y~1"), merged.get_node_id("x") - merged.get_node_id("y"));
    // Resistors of the pieces with raised ids, then one short per repeated pin.
    const auto& edges = merged.get_edges();
    // Each merge appends the piece's resistor and then a short from the pin's first node to its
    // new one. The order is thus 0-1, 2-3, short 0-2, the third piece's resistor, short 0-4.
    ASSERT_EQ(edges.size(), 5u);
    EXPECT_EQ(edges[1].node1, 2);
    EXPECT_EQ(edges[1].node2, 3);
    EXPECT_EQ(edges[2].node1, 0);
    EXPECT_EQ(edges[2].node2, 2);
    EXPECT_EQ(edges[2].resistance, 0.0f);
    EXPECT_EQ(edges[4].node1, 0);
    EXPECT_EQ(edges[4].node2, 4);
    // The repeated pin keeps a single entry; the shorts carry the connection to the other pieces.
    EXPECT_EQ(merged.get_pin_pairs().size(), 1u);
    EXPECT_EQ(merged.get_net_id(), 3);
    // Declared totals are summed on their own, 1.5 + 2.0 + 0.5 = 4, apart from the node
    // capacitances, which come to 3 pF here.
    EXPECT_FLOAT_EQ(merged.get_total_capacitance(), 4.0f);
}

// Nets of many nodes find their names through an index; merged pieces are
// named out of id order. Every name is found at its node, and the name table
// walks in the order of a table given the names as they came (the order of
// the reports that list them).
TEST(DcalcWireBuilder, ManyNodesAndMergedPiecesKeepNamesAndTheirWalkOrder) {
    // A chain in which the first resistor names both n:0 and n:1 and each later one adds a single
    // name, so the number in a name equals its id.
    const auto piece = [](int nodes) {
        DCALC_TIMING_WIRE_BUILDER b;
        for (int i = 1; i < nodes; ++i) {
            b.add_resistor("n:" + std::to_string(i - 1), -1, "n:" + std::to_string(i), -1, 1.0f, NO_TC, 25);
        }
        return b;
    };
    DCALC_TIMING_WIRE_BUILDER merged = piece(40);
    // Serves as the reference table: it receives the same names in order of arrival, with the
    // renaming worked out by the test itself.
    KTL_HASH_LITE<std::string, int> expected;
    for (int i = 0; i < 40; ++i) expected.insert_impl("n:" + std::to_string(i), i);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(merged.get_node_id("n:" + std::to_string(i)), i);
    EXPECT_EQ(merged.get_node_id("n:40"), -1);

    // Two more pieces, small and large: their names clash and are renamed.
    for (const int nodes : {3, 25}) {
        const DCALC_TIMING_WIRE_BUILDER other = piece(nodes);
        // The offset is the node count before the merge, so it has to be read before
        // add_rc_network: 40 for the first extra piece and 43 for the second.
        const int offset = static_cast<int>(merged.get_nodes().size());
        for (const auto& [name, id] : other.get_node_names()) {
            std::string renamed = name;
            // Takes the lowest free suffix. In the second piece n:0 finds both n:0 and n:0~1 in
            // use and becomes n:0~2, while n:3 needs only ~1.
            for (int k = 1; expected.contains(renamed); ++k) renamed = name + "~" + std::to_string(k);
            expected.insert_impl(renamed, id + offset);
        }
        merged.add_rc_network(other);
    }
    ASSERT_EQ(merged.get_nodes().size(), 68u);
    std::vector<std::pair<std::string, int>> walked, wanted;
    for (const auto& [name, id] : merged.get_node_names()) walked.emplace_back(name, id);
    for (const auto& [name, id] : expected) wanted.emplace_back(name, id);
    // Comparing vectors checks the order of the walk as well as its contents.
    EXPECT_EQ(walked, wanted);
    for (const auto& [name, id] : wanted) EXPECT_EQ(merged.get_node_id(name), id) << name;
    EXPECT_EQ(merged.get_node_id("n:0~1"), 40);
    EXPECT_EQ(merged.get_node_id("n:0~2"), 43);
    // The third piece starts at id 43, so its node 24 gets 43 + 24 = 67, the last of the 68 nodes.
    EXPECT_EQ(merged.get_node_id("n:24~1"), 67);
    // A node added after the merge is found too.
    merged.add_capacitor("late", -1, 1.0f);
    EXPECT_EQ(merged.get_node_id("late"), 68);
}

TEST(DcalcWireBuilder, DumpWritesTheGraph) {
    DCALC_TIMING_WIRE_BUILDER b;
    b.add_capacitor("p", 1, 0.125f);
    b.add_resistor("p", 1, "q", -1, 0.5f, NO_TC, 25);
    // The node that carries a pin is drawn as a box, the other is not. A node known only from a
    // resistor is listed with 0 pF. The whole text is compared, so spacing and attribute order
    // count too.
    EXPECT_EQ(dump_text(b),
              "graph net_rc {\n"
              "size=\"7.5,10\"\n"
              "fontsize=30\n"
              "center=true\n"
              "\"0\" [label=\"p\\nC=0.125pF\",shape=box,color=black];\n"
              "\"1\" [label=\"q\\nC=0pF\",color=black];\n"
              "\"0\" -- \"1\" [label=\"R=0.5KOhms\",color=black];\n"
              "}\n");
}

TEST(DcalcWireBuilder, DisjointPiecesAreMarked) {
    DCALC_TIMING_WIRE_BUILDER b;
    b.add_resistor("a", -1, "b", -1, 1.0f, NO_TC, 25);
    b.add_resistor("c", -1, "d", -1, 1.0f, NO_TC, 25);
    b.add_capacitor("e", -1, 1.0f);
    // The sets must have one element per node before the edges unite them. Here the groups become
    // {a, b}, {c, d} and {e}.
    DCALC_DISJOINT_SETS sets(static_cast<int>(b.get_nodes().size()));
    b.get_connected_nodes(sets);
    // The root of node 0 is looked up after the uniting, since a root can change with each union.
    // Whatever lies outside that group is marked: nodes 2, 3 and 4, and edge 1 between c and d.
    b.find_disjoint_elements(sets, sets.find(0));
    EXPECT_EQ(b.get_disjoint_nodes().size(), 3u);
    EXPECT_FALSE(b.get_disjoint_nodes().exists(0));
    EXPECT_TRUE(b.get_disjoint_nodes().exists(4));
    EXPECT_EQ(b.get_disjoint_edges().size(), 1u);
    EXPECT_TRUE(b.get_disjoint_edges().exists(1));
    EXPECT_NE(dump_text(b).find("\"2\" -- \"3\" [label=\"R=1KOhms\",color=red]"), std::string::npos);
}

TEST(DcalcDisjointSets, UnionByRankAndBounds) {
    DCALC_DISJOINT_SETS sets(4);
    sets.unite(0, 1);  // equal ranks: 0 goes under 1
    EXPECT_EQ(sets.find(0), 1);
    sets.unite(2, 0);  // lower rank 2 goes under root 1
    EXPECT_EQ(sets.find(2), 1);
    // Only a union of equal ranks raises the rank, so it stays 1 after the second union.
    EXPECT_EQ(sets.forest[1].rank, 1u);
    EXPECT_EQ(sets.add_element(), 4);
    EXPECT_EQ(sets.find(4), 4);
    // Five elements exist after add_element, so 5 is the first index past the end.
    expect_internal_error([&] { sets.find(5); }, "i >= 0 && i < (int) forest.size()");
    expect_internal_error([&] { sets.find(-1); }, "i >= 0 && i < (int) forest.size()");

    // A long chain compresses without deep recursion.
    DCALC_DISJOINT_SETS chain(200000);
    // Parents are set by hand because uniting by rank would keep the tree shallow and never build
    // such a chain.
    for (int i = 0; i + 1 < chain.size(); ++i) chain.forest[i].parent = i + 1;
    EXPECT_EQ(chain.find(0), 199999);
    EXPECT_EQ(chain.forest[0].parent, 199999);
}

TEST(DcalcNetManager, ResistorsReachTheBuilderOfTheirNet) {
    DCALC_TIMING_NET_MANAGER manager;
    // The net id is still unknown here, so the builder stays at -1 until the next call brings 4.
    // The two numbers before the coefficients are the nets of the two end nodes.
    EXPECT_TRUE(manager.builder_add_resistor("n1", "n1:1", -1, "n1:2", -1, -1, 1.0f, -1, -1, NO_TC, 25));
    EXPECT_EQ(manager.m_net_builders["n1"].get_net_id(), -1);
    EXPECT_TRUE(manager.builder_add_resistor("n1", "n1:2", -1, "n1:3", -1, 4, 1.0f, 4, -1, NO_TC, 25));
    EXPECT_EQ(manager.m_net_builders["n1"].get_net_id(), 4);
    // Offered as net 5 but its second node is on net 4: added.
    EXPECT_TRUE(manager.builder_add_resistor("n1", "n1:3", -1, "n1:4", -1, 5, 1.0f, 5, 4, NO_TC, 25));
    EXPECT_EQ(manager.m_net_builders["n1"].get_edges().size(), 3u);
    // Neither end fits: a fault of the parasitics.
    EXPECT_EQ(dcalc_test_content_error(
                  [&] { manager.builder_add_resistor("n1", "a", -1, "b", -1, 5, 1.0f, 5, 6, NO_TC, 25); }),
              "Attempted to add resistor between nodes a and b (which belong to net #5) to net n1 (#4)");
    // The refused resistor leaves the builder as it was.
    EXPECT_EQ(manager.m_net_builders["n1"].get_edges().size(), 3u);
}

// ---------------------------------------------------------------- timing nets
TEST(DcalcTimingNet, ElmoreAndPiModelsOfTreesAndAMesh) {
    // Ladder: driver on node 0, 1 kOhm to node 1 (0.1 pF), 2 kOhm to node 2 (0.2 pF).
    {
        NET_FIXTURE f({0.05f, 0.1f, 0.2f}, {{0, 1, 1.0f}, {1, 2, 2.0f}}, {{100, 0}, {101, 1}, {102, 2}});
        f.compute();
        // Each resistor counts with the capacitance behind it: 1 kOhm with 0.1 + 0.2 pF, then 2
        // kOhm with 0.2 pF, so 0.3 and 0.7. The driver node's own 0.05 pF adds no delay but does
        // enter the pi model.
        EXPECT_NEAR(f.elmore(1), 1.0 * 0.3, 1e-6);
        EXPECT_NEAR(f.elmore(2), 1.0 * 0.3 + 2.0 * 0.2, 1e-6);
        // Entry (i, j) of the matrix is the resistance common to the paths from the driver to
        // nodes i and j: nodes 1 and 2 share 1 kOhm, and node 2 with itself has 1 + 2 = 3.
        expect_pi_near(f.pi(), tree_pi({0.05f, 0.1f, 0.2f}, {{0, 0, 0}, {0, 1, 1}, {0, 1, 3}}));
    }
    // Branching tree: node 0 -1- node 1, then node 1 -2- node 2 and node 1 -3- node 3.
    {
        NET_FIXTURE f({0.0f, 0.1f, 0.2f, 0.3f}, {{0, 1, 1.0f}, {1, 2, 2.0f}, {1, 3, 3.0f}},
                      {{100, 0}, {102, 2}, {103, 3}});
        f.compute();
        // Node 1 has no pin, so timing node 1 is network node 2. The shared 1 kOhm sees all 0.6
        // pF, and the branches add 2 * 0.2 = 0.4 and 3 * 0.3 = 0.9.
        EXPECT_NEAR(f.elmore(1), 0.6 + 0.4, 1e-6);
        EXPECT_NEAR(f.elmore(2), 0.6 + 0.9, 1e-6);
        expect_pi_near(f.pi(),
                       tree_pi({0.0f, 0.1f, 0.2f, 0.3f}, {{0, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 3, 1}, {0, 1, 1, 4}}));
    }
    // Mesh with one loop: 0-1, 0-2, 1-3, 2-3, all 1 kOhm, 0.1 pF on 1, 2, 3. By
    // symmetry it is the ladder 0.5 kOhm to 0.2 pF, 0.5 kOhm to 0.1 pF.
    {
        NET_FIXTURE f({0.0f, 0.1f, 0.1f, 0.1f}, {{0, 1, 1.0f}, {0, 2, 1.0f}, {1, 3, 1.0f}, {2, 3, 1.0f}},
                      {{100, 0}, {101, 1}, {103, 3}});
        f.compute();
        EXPECT_NEAR(f.elmore(1), 0.15, 1e-6);
        EXPECT_NEAR(f.elmore(2), 0.2, 1e-6);
        // The folded ladder leaves out the driver node, as it has no capacitance and so adds
        // nothing to the moments. The delays are 0.5 * 0.3 = 0.15 and 0.15 + 0.5 * 0.1 = 0.2.
        expect_pi_near(f.pi(), tree_pi({0.2f, 0.1f}, {{0.5, 0.5}, {0.5, 1.0}}));
    }
}

TEST(DcalcTimingNet, CombinationsAreComputedOnlyWhenDistinctAndValid) {
    NET_FIXTURE f({0.0f, 0.1f}, {{0, 1, 1.0f}}, {{100, 0}, {101, 1}});
    // Equal values: one combination, copied to all four entries.
    f.compute();
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(f.elmore(1, k), 0.1, 1e-6) << k;
        EXPECT_FLOAT_EQ(f.pi(k).C1, f.pi(0).C1);
    }
    // A receiver capacitance per entry; max fall unset disables that entry only.
    DCALC_PIN_CAPS caps = f.zero_pin_caps();
    caps[1].second[0] = 0.1f;
    caps[1].second[1] = 0.2f;
    caps[1].second[2] = 0.3f;
    caps[1].second[3] = CAP::invalid_value();
    f.values.reset(1, 1, 1);
    f.compute(caps);  // the cached circuit of pin 100 is reused with new values
    // Pin capacitance is added to that of the node, so entry 0 gives 1 kOhm * (0.1 + 0.1) pF =
    // 0.2. An entry that was wrongly copied from another would show up, since all three differ.
    EXPECT_NEAR(f.elmore(1, 0), 0.2, 1e-6);
    EXPECT_NEAR(f.elmore(1, 1), 0.3, 1e-6);
    EXPECT_NEAR(f.elmore(1, 2), 0.4, 1e-6);
    EXPECT_FALSE(CAP::is_valid(f.elmore(1, 3)));
    EXPECT_FALSE(CAP::is_valid(f.pi(3).C1));
    // The pi model includes the pin: 0.1 pF of wire and 0.3 pF of receiver.
    EXPECT_NEAR(f.pi(2).C1 + f.pi(2).C2, 0.4, 1e-6);

    // A pin that is no driver changes nothing.
    f.values.reset(1, 1, 1);
    f.net.calculate_moments_irice(7, 101, caps, f.values);
    // The entry still holds the invalid value that the reset put there.
    EXPECT_FALSE(CAP::is_valid(f.elmore(1, 0)));
}

TEST(DcalcTimingNet, ShortsMergeNodes) {
    // 1 kOhm, a 0 kOhm short, 2 kOhm: the same as 1 kOhm then 2 kOhm.
    NET_FIXTURE shorted({0.0f, 0.1f, 0.0f, 0.2f}, {{0, 1, 1.0f}, {1, 2, 0.0f}, {2, 3, 2.0f}}, {{100, 0}, {103, 3}});
    shorted.compute();
    NET_FIXTURE plain({0.0f, 0.1f, 0.2f}, {{0, 1, 1.0f}, {1, 2, 2.0f}}, {{100, 0}, {102, 2}});
    plain.compute();
    EXPECT_FLOAT_EQ(shorted.elmore(1), plain.elmore(1));
    EXPECT_FLOAT_EQ(shorted.pi().C1, plain.pi().C1);
    EXPECT_FLOAT_EQ(shorted.pi().R, plain.pi().R);

    std::vector<int> mapping;
    shorted.net.create_irice_shorted_nodes_mapping(mapping);
    // Each node maps to the representative of its shorted group. Nodes 1 and 2 share 2, and the
    // ids are not packed, so 1 is left unused.
    EXPECT_EQ(mapping, (std::vector<int>{0, 2, 2, 3}));

    // A resistor between nodes that a short already merged lies in parallel
    // with the short: the net reads as without it.
    NET_FIXTURE parallel({0.0f, 0.1f, 0.1f}, {{0, 1, 1.0f}, {1, 2, 1e-13f}, {2, 1, 1.0f}}, {{100, 0}, {102, 2}});
    // With nodes 1 and 2 merged by the tiny resistance, the third resistor starts and ends on the
    // same node and carries no current.
    parallel.compute();
    NET_FIXTURE without({0.0f, 0.1f, 0.1f}, {{0, 1, 1.0f}, {1, 2, 1e-13f}}, {{100, 0}, {102, 2}});
    without.compute();
    EXPECT_FLOAT_EQ(parallel.elmore(1), without.elmore(1));
    EXPECT_FLOAT_EQ(parallel.pi().R, without.pi().R);
}

TEST(DcalcTimingNet, ShortedNodeNames) {
    NET_FIXTURE f({0.0f, 0.0f, 0.0f}, {{1, 2, 0.0f}}, {{100, 0}, {102, 2}});
    KTL_HASH_LITE<std::string, int> names;
    names.insert_impl("a", 0);
    names.insert_impl("b", 1);
    names.insert_impl("c", 2);
    std::vector<std::string> shorted;
    f.net.create_shorted_nodes_mapping(shorted, names);
    EXPECT_EQ(shorted[0], "__0__:a");
    EXPECT_EQ(shorted[1], shorted[2]);
    // The number is the representative's id and is fixed, while the name may be that of either
    // merged node.
    EXPECT_TRUE(shorted[1] == "__2__:b" || shorted[1] == "__2__:c") << shorted[1];
    // A fourth name for three nodes makes the counts differ, which is an internal error.
    names.insert_impl("d", 3);
    expect_internal_error([&] { f.net.create_shorted_nodes_mapping(shorted, names); },
                          "node_name_to_node_id.size() == m_net_details->m_nodes.size()");
}

TEST(DcalcTimingNet, CapacitanceQueries) {
    NET_FIXTURE f({0.0f, 0.1f}, {{0, 1, 1.0f}}, {{100, 0}, {101, 1}});
    CAP cap;
    // Without pi models the net capacitance falls back to the pins alone, 0.05 pF.
    f.tmpl.m_pi_model_params.clear();
    f.tmpl.m_total_pin_cap = CAP(0.05f);
    f.net.get_total_wire_cap(cap);
    EXPECT_EQ(cap[3], 0.0f);  // no pi models: zero wire capacitance
    f.net.get_net_cap(cap);
    EXPECT_FLOAT_EQ(cap[0], 0.05f);

    f.tmpl.m_pi_model_params.assign(1, DCALC_PI_MODEL_DATA());
    DCALC_PIN_CAPS caps = f.zero_pin_caps();
    caps[1].second = CAP(0.05f);
    f.compute(caps);
    // The calculation fills only f.values, while the queries answer from the net, so the results
    // have to be handed over first. The models hold 0.1 + 0.05 = 0.15 pF; without the pin's 0.05
    // the wire is 0.1.
    f.net.set_pi_model_elmore_delays(f.values);
    f.net.get_total_wire_cap(cap);
    EXPECT_NEAR(cap[0], 0.1f, 1e-6f);
    f.net.get_net_cap(cap);
    EXPECT_NEAR(cap[2], 0.15f, 1e-6f);
    EXPECT_EQ(f.net.get_timing_node_id(101), 1);
    expect_internal_error([&] { f.net.get_timing_node_id(55); }, "iter != m_endpoint_pins.end()");
}

TEST(DcalcTimingNet, NegativeElmoreAndBadRecords) {
    NET_FIXTURE f({0.0f, 0.1f}, {{0, 1, 1.0f}}, {{100, 0}, {101, 1}});
    // Two receivers are sized for a net that has one, so the Elmore table is refused.
    f.values.reset(1, 2, 1);
    expect_internal_error([&] { f.compute(); }, "pi_elmore_values.m_elmore_values.get_size()");
    f.values.reset(2, 1, 1);
    // Cutting the weights back to one lets the Elmore size check pass, so that the two pi models,
    // where the net has one, are what fails.
    f.values.m_elmore_values.m_edge_weights.resize(1);
    expect_internal_error([&] { f.compute(); }, "pi_elmore_values.m_pi_model_params.size()");

    // A receiver on no node of the network.
    NET_FIXTURE g({0.0f, 0.1f}, {{0, 1, 1.0f}}, {{100, 0}, {101, -1}});
    expect_internal_error([&] { g.compute(); }, "dst_node_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID");
}

TEST(DcalcNetManager, EqualTemplatesAreShared) {
    DCALC_TIMING_NET_MANAGER manager;
    manager.m_nets.resize(4);
    const float pin_caps[] = {0.1f, 0.2f, 0.1f, 0.1f};
    for (int i = 0; i < 4; ++i) {
        auto t = std::make_unique<DCALC_TIMING_NET_TEMPLATE>();
        t->m_total_pin_cap = CAP(pin_caps[i]);
        t->m_pi_model_params.assign(1, DCALC_PI_MODEL_DATA(PI_MODEL(0.1f, 0.2f, 0.3f)));
        // Net 3 has the same pin capacitance as net 0 and differs in one resistance of one entry,
        // so a comparison that looked at less than the whole pi model would merge them.
        if (i == 3) t->m_pi_model_params[0][2].R = 0.4f;
        // The nets hold plain pointers and the manager owns the templates, so the pointer is taken
        // before ownership moves.
        manager.m_nets[i].m_template = t.get();
        manager.m_net_templates.push_back(std::move(t));
    }
    // Kept to check that the survivor is the very object of the first net and not an equal copy.
    DCALC_TIMING_NET_TEMPLATE* first = manager.m_nets[0].m_template;
    manager.template_nets();
    EXPECT_EQ(manager.m_net_templates.size(), 3u);
    EXPECT_EQ(manager.m_nets[0].m_template, first);
    EXPECT_EQ(manager.m_nets[2].m_template, first);
    EXPECT_NE(manager.m_nets[1].m_template, first);
    EXPECT_NE(manager.m_nets[3].m_template, first);
    EXPECT_EQ(manager.m_net_templates[0].get(), first);

    DCALC_TIMING_NET_MANAGER empty;
    empty.template_nets();
    EXPECT_TRUE(empty.m_net_templates.empty());
}

TEST(DcalcNetDetails, NodeToPinMapping) {
    DCALC_TIMING_NET_DETAILS d;
    d.m_nodes.resize(3);
    d.m_pins.push_back(7, -1);
    std::vector<std::int32_t> map;
    d.get_node_to_pin_mapping(map);
    // A node without a pin reads -1, and a pin placed on no node is passed over.
    EXPECT_EQ(map, (std::vector<std::int32_t>{-1, -1, -1}));
    d.m_pins.push_back(8, 2);
    d.m_pins.push_back(9, 2);
    d.get_node_to_pin_mapping(map);
    // When two pins share a node, the one added later wins, here 9 over 8.
    EXPECT_EQ(map, (std::vector<std::int32_t>{-1, -1, 9}));
    // Three nodes give ids 0 to 2, so a pin on node 3 is out of range.
    d.m_pins.push_back(10, 3);
    expect_internal_error([&] { d.get_node_to_pin_mapping(map); }, "node_id < node_id_to_pin_inst_id.size()");
}

// This process runs with primetime mode (inconsistent parasitics allowed)
// and build-time warnings on (dcalc_load_settings.ini).
TEST(DcalcLoadSettings, ResistorOfAnotherNetIsDroppedWithAWarning) {
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_load_settings.ini";
    DCALC_TIMING_NET_MANAGER manager;
    // The first resistor fixes the builder's net as 4.
    EXPECT_TRUE(manager.builder_add_resistor("n1", "x", -1, "y", -1, 4, 1.0f, 4, 4, NO_TC, 25));
    testing::internal::CaptureStdout();
    // The same ids 5, 5 and 4 are accepted in ResistorsReachTheBuilderOfTheirNet; under these
    // settings the resistor is turned down with false and a warning instead of an error.
    EXPECT_FALSE(manager.builder_add_resistor("n1", "a", -1, "b", -1, 5, 1.0f, 5, 4, NO_TC, 25));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[WARNING] Attempted to add resistor between nodes a and b (which belong to net #5) to net n1 "
                       "(#4)\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(manager.m_net_builders["n1"].get_edges().size(), 1u);
}
