// The connection graph: nodes and edges of a netlist walk, their data, the
// edge ids taken from a hand-built reference graph, traversal styles and the
// refusals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_connection_graph.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"

namespace {

using namespace cdb_atom_test;

using REFERENCE = CDB_ATOM_CONNECTION_GRAPH_REFERENCE;

// A netlist of a LUT, a RAM and a register, with an unused id between the
// LUT and the RAM:
//   ram.portadataout[1] -> lut.dataa          (lut.datab unconnected)
//   lut.combout -> ram.clk, ram.portadatain[1], ff.d
class CdbAtomConnectionGraph : public testing::Test {
  protected:
    CdbAtomConnectionGraph() {
        lut = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
        netlist.add_node(lut);
        combout = lut->create_output_term(DB_OPORT_COMBOUT);
        lut->set_output_term_by_type(combout, DB_OPORT_COMBOUT, 0);
        lut_a = add_input(lut, DB_DATA_A);
        lut_b = add_input(lut, DB_DATA_B);

        CDB_ATOM_NODE* gap = make_ff(false);
        netlist.add_node(gap);
        gap_id = gap->get_id();
        netlist.destroy_node(gap);

        ram = new TEST_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM);
        netlist.add_node(ram);
        ram_clk = add_input(ram, DB_IPORT_CLK);
        ram_data = ram->create_input_term(DB_IPORT_PORTADATAIN);
        ram_data->set_usage_as(DB_IPORT_PORTADATAIN);
        ram->resize_unordered_input_array();
        ram->set_input_term_by_type(ram_data, DB_IPORT_PORTADATAIN, 1);
        ram_out = ram->create_output_term(DB_OPORT_PORTADATAOUT);
        ram->resize_unordered_output_array();
        ram->set_output_term_by_type(ram_out, DB_OPORT_PORTADATAOUT, 1);

        ff = make_ff();
        netlist.add_node(ff);
        ff_d = in(ff, DB_IPORT_DATAIN);

        ram_out->insert_fanout(lut_a);
        combout->insert_fanout(ram_clk);
        combout->insert_fanout(ram_data);
        combout->insert_fanout(ff_d);
    }

    int id(const CDB_ATOM_NODE* atom) const { return static_cast<int>(atom->get_id()); }

    // The reference graph of the fixture: one node per id, the four
    // connections as edges (in an order of its own), and `extra` edges after.
    REFERENCE reference() const {
        REFERENCE graph(id(ff) + 1, CDB_ATOM_BASIC_MAX_ENUM);
        const CDB_TRAVERSE style = CDB_TRAVERSE::LOCAL;
        graph.add_edge(id(lut), id(ff), cdb_atom_get_conn_edge_data(ff_d, style));       // 0
        graph.add_edge(id(lut), id(ram), cdb_atom_get_conn_edge_data(ram_data, style));  // 1
        graph.add_edge(id(ram), id(lut), cdb_atom_get_conn_edge_data(lut_a, style));     // 2
        graph.add_edge(id(lut), id(ram), cdb_atom_get_conn_edge_data(ram_clk, style));   // 3
        return graph;
    }

    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* lut = nullptr;
    TEST_ATOM* ram = nullptr;
    TEST_ATOM* ff = nullptr;
    CDB_ATOM_OTERM* combout = nullptr;
    CDB_ATOM_OTERM* ram_out = nullptr;
    CDB_ATOM_ITERM* lut_a = nullptr;
    CDB_ATOM_ITERM* lut_b = nullptr;
    CDB_ATOM_ITERM* ram_clk = nullptr;
    CDB_ATOM_ITERM* ram_data = nullptr;
    CDB_ATOM_ITERM* ff_d = nullptr;
    CDB_ATOM_ID gap_id = 0;
};

std::vector<const CDB_ATOM_ITERM*> edge_iterms(const CDB_ATOM_CONNECTION_GRAPH& graph) {
    std::vector<const CDB_ATOM_ITERM*> iterms;
    for (int e = 0; e < graph.get_edge_id_bound(); ++e) iterms.push_back(graph.get_iterm(e));
    return iterms;
}

TEST_F(CdbAtomConnectionGraph, NodesAndEdgesInWalkOrder) {
    const CDB_ATOM_CONNECTION_GRAPH graph = cdb_atom_make_connection_graph(&netlist, CDB_TRAVERSE::LOCAL);
    EXPECT_EQ(graph.get_netlist(), &netlist);
    EXPECT_EQ(graph.get_num_nodes(), 3u);
    EXPECT_EQ(graph.get_node_id_bound(), id(ff) + 1);
    EXPECT_EQ(graph.get_atom(id(lut)), lut);
    EXPECT_EQ(graph.get_atom(static_cast<int>(gap_id)), nullptr);
    std::vector<int> nodes;
    graph.for_each_node([&](int node) { nodes.push_back(node); });
    EXPECT_EQ(nodes, (std::vector<int>{id(lut), id(ram), id(ff)}));
    EXPECT_EQ(graph.get_node_data(id(ram)),
              CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM));

    // Atoms in list order, inputs in slot order; lut.datab has no source.
    EXPECT_EQ(graph.get_num_edges(), 4u);
    EXPECT_EQ(edge_iterms(graph), (std::vector<const CDB_ATOM_ITERM*>{lut_a, ram_clk, ram_data, ff_d}));
    EXPECT_EQ(graph.get_edge_id(ram_data), 2);
    EXPECT_EQ(graph.get_edge_id(lut_b), -1);
    // Two connections between the lut and the ram are two edges.
    EXPECT_EQ(graph.get_edge_source(1), id(lut));
    EXPECT_EQ(graph.get_edge_target(1), id(ram));
    EXPECT_EQ(graph.get_edge_source(2), id(lut));
    EXPECT_EQ(graph.get_edge_target(2), id(ram));
    EXPECT_EQ(graph.get_edge_source(0), id(ram));

    const CDB_ATOM_CONN_EDGE_DATA data = graph.get_edge_data(2);
    EXPECT_EQ(data.m_source_port_type, DB_OPORT_COMBOUT);
    EXPECT_EQ(data.m_sink_port_type, DB_IPORT_PORTADATAIN);
    EXPECT_EQ(data.m_sink_port_usage, DB_IPORT_PORTADATAIN);
    EXPECT_EQ(data.m_source_literal_index, 0);
    EXPECT_EQ(data.m_sink_literal_index, 1);
    EXPECT_EQ(graph.get_edge_data(0).m_source_literal_index, 1);
    EXPECT_EQ(graph.get_edge_data(0).m_source_port_type, DB_OPORT_PORTADATAOUT);

    // Without a driver, and for no terminal at all.
    const CDB_ATOM_CONN_EDGE_DATA open = cdb_atom_get_conn_edge_data(lut_b, CDB_TRAVERSE::LOCAL);
    EXPECT_EQ(open.m_source_port_type, DB_MAX_OUTPUT_PORT_TYPE);
    EXPECT_EQ(open.m_sink_port_type, DB_DATA_B);
    EXPECT_EQ(open.m_source_literal_index, 0);
    const CDB_ATOM_CONN_EDGE_DATA none = cdb_atom_get_conn_edge_data(nullptr, CDB_TRAVERSE::LOCAL);
    EXPECT_EQ(none,
              (CDB_ATOM_CONN_EDGE_DATA{DB_MAX_OUTPUT_PORT_TYPE, DB_MAX_INPUT_PORT_TYPE, DB_MAX_INPUT_PORT_TYPE, 0, 0}));

    // Ids outside the view, and unused ids, are refused by the read operations.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(graph.get_atom(id(ff) + 1), "id >= 0 && id < id bound");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(graph.get_iterm(-1), "id >= 0 && id < id bound");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(graph.get_node_data(static_cast<int>(gap_id)), "id is used");
}

TEST_F(CdbAtomConnectionGraph, EmptyNetlistGivesEmptyView) {
    CDB_ATOM_NETLIST empty;
    const CDB_ATOM_CONNECTION_GRAPH graph = cdb_atom_make_connection_graph(&empty, CDB_TRAVERSE::RAW);
    EXPECT_EQ(graph.get_num_nodes(), 0u);
    EXPECT_EQ(graph.get_num_edges(), 0u);
    EXPECT_EQ(graph.get_node_id_bound(), 0);
    EXPECT_EQ(graph.get_edge_id_bound(), 0);
}

TEST_F(CdbAtomConnectionGraph, MatchesHandBuiltReferenceStructurally) {
    const REFERENCE ref = reference();
    const CDB_ATOM_CONNECTION_GRAPH graph =
        cdb_atom_make_structurally_equivalent_connection_graph(&netlist, ref, CDB_TRAVERSE::LOCAL);
    EXPECT_EQ(graph.get_num_nodes(), 3u);
    EXPECT_EQ(graph.get_num_edges(), 4u);
    EXPECT_EQ(edge_iterms(graph), (std::vector<const CDB_ATOM_ITERM*>{ff_d, ram_data, lut_a, ram_clk}));
    // Each edge of the view is the reference edge of the same id.
    for (int e = 0; e < ref.get_num_edge_slots(); ++e) {
        SCOPED_TRACE(e);
        EXPECT_EQ(graph.get_edge_source(e), ref.get_edges()[e].m_source);
        EXPECT_EQ(graph.get_edge_target(e), ref.get_edges()[e].m_target);
        EXPECT_EQ(graph.get_edge_data(e), ref.get_edges()[e].m_data);
        EXPECT_EQ(graph.get_edge_id(graph.get_iterm(e)), e);
    }
}

TEST_F(CdbAtomConnectionGraph, UnmatchedAndFreedReferenceSlotsStayEmpty) {
    REFERENCE ref = reference();
    // A freed slot, and an edge that no connection has.
    const int unused = ref.add_edge(id(ff), id(lut), cdb_atom_get_conn_edge_data(lut_b, CDB_TRAVERSE::LOCAL));
    const int freed = ref.add_edge(id(ff), id(ram), CDB_ATOM_CONN_EDGE_DATA{});
    ref.remove_edge(id(ff), id(ram), freed);
    // One connection fewer: its reference id stays empty.
    ff_d->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);

    const CDB_ATOM_CONNECTION_GRAPH graph =
        cdb_atom_make_structurally_equivalent_connection_graph(&netlist, ref, CDB_TRAVERSE::LOCAL);
    EXPECT_EQ(graph.get_edge_id_bound(), 6);
    EXPECT_EQ(graph.get_num_edges(), 3u);
    EXPECT_EQ(edge_iterms(graph),
              (std::vector<const CDB_ATOM_ITERM*>{nullptr, ram_data, lut_a, ram_clk, nullptr, nullptr}));
    EXPECT_EQ(unused, 4);
    std::vector<int> edges;
    graph.for_each_edge([&](int e) { edges.push_back(e); });
    EXPECT_EQ(edges, (std::vector<int>{1, 2, 3}));
}

TEST_F(CdbAtomConnectionGraph, EqualReferenceEdgesGiveTheLowestIdOnce) {
    // Reference edge 4 equals edge 0 (lut -> ff.d): the connection takes 0.
    REFERENCE ref = reference();
    ref.add_edge(id(lut), id(ff), cdb_atom_get_conn_edge_data(ff_d, CDB_TRAVERSE::LOCAL));
    {
        const CDB_ATOM_CONNECTION_GRAPH graph =
            cdb_atom_make_structurally_equivalent_connection_graph(&netlist, ref, CDB_TRAVERSE::LOCAL);
        EXPECT_EQ(graph.get_iterm(0), ff_d);
        EXPECT_EQ(graph.get_iterm(4), nullptr);
    }
    // Two equal connections (appended register inputs without a port type)
    // against the two equal reference edges: the second finds the lowest id taken.
    const CDB_ATOM_ITERM* first = ff->insert_unordered_fanin(combout, false);
    ff->insert_unordered_fanin(combout, false);
    const CDB_ATOM_CONN_EDGE_DATA data = cdb_atom_get_conn_edge_data(first, CDB_TRAVERSE::LOCAL);
    ref.add_edge(id(lut), id(ff), data);
    ref.add_edge(id(lut), id(ff), data);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(
        cdb_atom_make_structurally_equivalent_connection_graph(&netlist, ref, CDB_TRAVERSE::LOCAL),
        "Duplicate edge IDs found");
}

TEST_F(CdbAtomConnectionGraph, Refusals) {
    const REFERENCE ref = reference();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_make_connection_graph(nullptr, CDB_TRAVERSE::LOCAL),
                                   "atom_netlist != nullptr");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(
        cdb_atom_make_structurally_equivalent_connection_graph(nullptr, ref, CDB_TRAVERSE::LOCAL),
        "atom_netlist != nullptr");

    // One connection more than the reference has; a reference without edges.
    combout->insert_fanout(lut_b);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(
        cdb_atom_make_structurally_equivalent_connection_graph(&netlist, ref, CDB_TRAVERSE::LOCAL), "Invalid edge ID");
    lut_b->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_make_structurally_equivalent_connection_graph(
                                       &netlist, REFERENCE(id(ff) + 1, CDB_ATOM_BASIC_MAX_ENUM), CDB_TRAVERSE::LOCAL),
                                   "Invalid edge ID");

    // A walk that meets one atom twice (a plain list naming it twice).
    CDB_ATOM_NETLIST view;
    view.set_own_all_nodes(false);
    view.add_node(ff);
    view.add_node(ff);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_make_connection_graph(&view, CDB_TRAVERSE::RAW),
                                   "Duplicate atom IDs found");

    // An id that a signed node id cannot hold is refused, not used as an index.
    auto huge = std::unique_ptr<TEST_ATOM>(make_ff());
    huge->set_id_internal(0x80000000u, false);
    CDB_ATOM_NETLIST far;
    far.add_node(huge.get());
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_make_connection_graph(&far, CDB_TRAVERSE::RAW),
                                   "atom_node->get_id() < 0x80000000u");
    far.remove_node(*huge);
}

TEST(CdbAtomConnectionGraphStyles, FlattenedViewTakesTheChildNetlistsAtoms) {
    // A top netlist with a driver and a blackbox whose child holds a register.
    CDB_ATOM_NETLIST child;
    auto top = std::make_unique<CDB_ATOM_NETLIST>();
    TEST_ATOM* driver = make_ff();
    top->add_node(driver);
    auto* box = new CDB_ATOM_BLACKBOX();
    top->add_node(box);
    TEST_ATOM* inner = make_ff();
    child.add_node(inner);
    box->set_child_netlist(&child);
    out(driver)->insert_fanout(in(driver, DB_IPORT_DATAIN));

    const CDB_ATOM_CONNECTION_GRAPH local = cdb_atom_make_connection_graph(top.get(), CDB_TRAVERSE::LOCAL);
    const CDB_ATOM_CONNECTION_GRAPH flat = cdb_atom_make_connection_graph(top.get(), CDB_TRAVERSE::FLATTEN);
    auto nodes = [](const CDB_ATOM_CONNECTION_GRAPH& g) {
        std::vector<const CDB_ATOM_NODE*> atoms;
        g.for_each_node([&](int n) { atoms.push_back(g.get_atom(n)); });
        return atoms;
    };
    EXPECT_EQ(nodes(local), (std::vector<const CDB_ATOM_NODE*>{driver, box}));
    EXPECT_EQ(nodes(flat), (std::vector<const CDB_ATOM_NODE*>{driver, inner}));
    EXPECT_EQ(local.get_num_edges(), 1u);
    EXPECT_EQ(flat.get_num_edges(), 1u);
    top.reset();
}

}  // namespace
