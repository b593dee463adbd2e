// Node records and names, cells, and the links between nodes and atoms.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/sgate/cdb_sgate_node.h"
#include "suite/khd/khd.h"
#include "tsm/tdb/tdb_global.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

namespace {

using tdb_test::TDB_ATOM_FIXTURE;

// Adds nothing to the fixture. It only gives the suite its name, while the netlist tdb, the atoms
// and their terminals come from TDB_ATOM_FIXTURE.
class TdbNodeNames : public TDB_ATOM_FIXTURE {};

TEST_F(TdbNodeNames, PinsAreNamedByTheirCellAndPortWithTheBitOfABus) {
    // One row per pin: the node and the texts expected for it. literal_index is the bit within a
    // bus port, so portadataout[3] gives 3, and a port that is no bus gives -1.
    struct CASE {
        TDB_NODE* node;
        const char* full;
        const char* short_name;
        const char* pin;
        int literal_index;
    };
    // The initializers run from top to bottom, so all five nodes exist before the first check. The
    // checks after the loop pick rows 0, 1 and 4 by position, so a new row belongs at the end.
    const CASE cases[] = {
        {tdb.create_node(d_b), "top|ff_b|d", "ff_b|d", "d", -1},
        {tdb.create_node(TDB_NODE_OBJ_COMB, q_a), "top|ff_a|q", "ff_a|q", "q", -1},
        {tdb.create_node(TDB_NODE_OBJ_COMB, bus_out), "top|ram|portadataout[3]", "ram|portadataout[3]",
         "portadataout[3]", 3},
        {tdb.create_node(bus_in), "top|ram2|portadatain[0]", "ram2|portadatain[0]", "portadatain[0]", 0},
        // A port atom's output pin is the cell's name alone (the short name keeps the suffix).
        {tdb.create_node(TDB_NODE_OBJ_PIN, port_out), "top|p", "p|dataout", "dataout", -1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(full_pin_name(c.node), c.full);
        EXPECT_EQ(short_pin_name(c.node), c.short_name);
        std::string pin;
        c.node->get_pin_name(pin);
        EXPECT_EQ(pin, c.pin);
        EXPECT_EQ(c.node->get_string_name(&tdb), c.full);  // pins display as their full pin name
        EXPECT_EQ(c.node->get_info()->cast_to_sta_info()->get_literal_index(), c.literal_index);
        // Both strings start as "x", so an empty second string proves that the call cleared it and
        // did not just leave it alone.
        std::string first = "x", second = "x";
        c.node->get_string_names(&tdb, first, second);
        EXPECT_EQ(first, c.full);
        EXPECT_EQ(second, "");
    }
    // create_node(d_b) is given no object type. The input terminal alone yields both the input pin
    // type and TDB_IPIN_FLAG.
    EXPECT_EQ(cases[0].node->get_sta_type(), TDB_IPIN_TYPE);
    EXPECT_TRUE(cases[0].node->test_flags(TDB_IPIN_FLAG));
    EXPECT_EQ(cases[1].node->get_sta_type(), TDB_OPIN_TYPE);
    EXPECT_EQ(cases[1].node->get_info()->cast_to_sta_info()->get_output_port_type(), DB_OPORT_REGOUT);
    EXPECT_STREQ(cases[4].node->get_string_node_type(), "PIN");
    // The same suffix again comes from the thread's cache.
    EXPECT_EQ(STA_IPIN_NODE_INFO::get_iterm_suffix(d_b), "d");
    // The static helpers take the terminal and need no node, yet must give the same text as the
    // node did in the table.
    EXPECT_EQ(STA_OPIN_NODE_INFO::get_oterm_name(bus_out), "top|ram|portadataout[3]");
}

TEST_F(TdbNodeNames, BuriedNodesDeletedTerminalsAndNodesOutsideCells) {
    // A buried node stands for no terminal. It shows as the instance name, a ~ and its suffix,
    // here top|ff_a and lat.
    TDB_NODE* buried = tdb.create_buried_node(TDB_NODE_OBJ_REG, ff_a, iname("top|ff_a"), "lat");
    EXPECT_EQ(buried->get_string_name(&tdb), "top|ff_a~lat");
    std::string first, second;
    // Unlike a pin, which leaves the second string empty, a buried node fills both: the full name
    // first, then the short one.
    buried->get_string_names(&tdb, first, second);
    EXPECT_EQ(first, "top|ff_a~lat");
    EXPECT_EQ(second, "ff_a~lat");
    std::string pin;
    buried->get_pin_name(pin);
    EXPECT_EQ(pin, "no_name");  // the default suffix, lower-cased
    EXPECT_STREQ(buried->get_string_node_type(), "REG");
    const STA_NODE_INFO* sta = buried->get_info()->cast_to_sta_info();
    EXPECT_TRUE(sta->matches_buried_suffix("lat"));
    // An empty suffix is no wildcard: it does not match a node whose suffix is "lat".
    EXPECT_FALSE(sta->matches_buried_suffix(""));
    // The ~ separates name and suffix in the displayed text, so a suffix holding one could not be
    // told apart from the separator and is rejected on creation.
    MSG_EXPECT_INTERNAL_ERROR(tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_a, nullptr, "a~b"), "TDB",
                              "Suffix a~b contains a ~ character");

    // An input pin whose terminal left its atom.
    TDB_NODE* in = tdb.create_node(bus_in);
    // Only the atom's side of the link is cut. The node stays in the netlist and its name keeps
    // the cell part, with (deleted) where the port name would stand.
    ram2->set_unordered_input_term(nullptr, bus_in->get_port_index());
    EXPECT_EQ(full_pin_name(in), "top|ram2|(deleted)");
    // The atom no longer holds the terminal, so the test has to delete it, and does so only after
    // the name has been read.
    delete bus_in;

    // A node of no cell.
    auto* info = new STA_BURIED_NODE_INFO("x");
    // The -1 stands where an atom id would go, so the node joins no cell. The node owns the record
    // from here on; info stays usable below because the node is still there.
    TDB_NODE* loose = tdb.create_node(TDB_NODE_OBJ_COMB, info, -1, false, 0);
    EXPECT_EQ(full_pin_name(loose), "*** no_full_pin_name_oterm ***");
    EXPECT_EQ(short_pin_name(loose), "*** no_short_pin_name_oterm ***");
    EXPECT_EQ(loose->get_string_name(&tdb), "NO_NAME");  // no instance name, no terminal
    EXPECT_TRUE(info->matches_buried_suffix("x"));

    // A record that is not an STA record has no pin names.
    class PLAIN final : public TDB_NODE_INFO {
      public:
        CDB_ATOM_ITERM* get_iterm() const override { return nullptr; }
        CDB_SGATE_ITERM* get_sgate_iterm() const override { return nullptr; }
        CDB_ATOM_OTERM* get_oterm() const override { return nullptr; }
        CDB_SGATE_OTERM* get_sgate_oterm() const override { return nullptr; }
        TDB_NODE_INFO* clone() const override { return new PLAIN; }
        void set_iterm(CDB_ATOM_ITERM*) override {}
        void set_oterm(CDB_ATOM_OTERM*) override {}
        void set_oterm(CDB_SGATE_OTERM*) override {}
        void set_iname(HDB_INSTANCE_NAME*) override {}
        std::size_t get_memory_usage() const override { return 0; }
        HDB_INSTANCE_NAME* get_iname() const override { return nullptr; }
    };
    // The node does get a real atom id, so the failure below comes from the kind of record and not
    // from a missing cell.
    TDB_NODE* plain = tdb.create_node(TDB_NODE_OBJ_COMB, new PLAIN, static_cast<int>(ff_a->get_id()), false, 0);
    EXPECT_EQ(plain->get_sta_type(), TDB_NON_STA_TYPE);
    MSG_EXPECT_INTERNAL_ERROR(full_pin_name(plain), "TDB", "Pin names are only supported in STA mode");
    // set_oterm is overloaded for atom and gate-level terminals. A bare nullptr would be
    // ambiguous, so the cast selects the gate-level overload, the one that raises the error.
    MSG_EXPECT_INTERNAL_ERROR(STA_BURIED_NODE_INFO().set_oterm(static_cast<CDB_SGATE_OTERM*>(nullptr)), "TDB",
                              "STA_NODE_INFO does not support SGATEs");
}

// The graph is comb -> reg -> q, with an extra loop on comb. Only q has an output terminal, so the
// search from comb must follow two edges to find it.
TEST_F(TdbNodeNames, NetNamesAndTheOutputTerminalFoundAlongFanOuts) {
    TDB_NODE* q = tdb.create_node(TDB_NODE_OBJ_COMB, q_a);
    TDB_NODE* d = tdb.create_node(d_b);
    TDB_NODE* comb = tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_b, iname("top|ff_b"), "c");
    TDB_NODE* reg = tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_b, iname("top|ff_b"), "r");
    tdb.create_edge_internal(comb, comb, TDB_EDGE_FANIN_SYNCH, -1);  // a self-loop is skipped
    tdb.create_edge_internal(comb, reg, TDB_EDGE_FANIN_SYNCH, -1);
    tdb.create_edge_internal(reg, q, TDB_EDGE_FANIN_SYNCH, -1);
    // The last argument limits how many edges are followed. From comb, 0 looks at comb alone, 1
    // gets as far as reg, and 2 reaches q and returns q_a.
    EXPECT_EQ(comb->get_any_oterm_i_know_what_im_doing(&tdb, 0), nullptr);
    EXPECT_EQ(comb->get_any_oterm_i_know_what_im_doing(&tdb, 1), nullptr);
    EXPECT_EQ(comb->get_any_oterm_i_know_what_im_doing(&tdb, 2), q_a);
    // A node with a terminal of its own answers at depth 0, without following an edge.
    EXPECT_EQ(q->get_any_oterm_i_know_what_im_doing(&tdb, 0), q_a);
    // Never past a pin.
    TDB_NODE* pin = tdb.create_node(TDB_NODE_OBJ_PIN, port_out);
    // The new record takes away the pin's own terminal but leaves its object type. q is one edge
    // away and the limit is 5, so the null result can only come from stopping at the pin.
    pin->m_info.reset(new STA_BURIED_NODE_INFO("p"));
    tdb.create_edge_internal(pin, q, TDB_EDGE_FANIN_SYNCH, -1);
    EXPECT_EQ(pin->get_any_oterm_i_know_what_im_doing(&tdb, 5), nullptr);

    std::string net;
    q->get_net_name(net, HDB_HPATH_FORMAT_SHORT);
    // The expected text follows the fixture: the terminal's short path if it has an instance name,
    // otherwise the NO_NAME placeholder.
    EXPECT_EQ(net, q_a->get_instance_name() != nullptr
                       ? q_a->get_instance_name()->get_short_hpath(HDB_HPATH_FORMAT_SHORT)
                       : std::string("NO_NAME"));
    // The same string is reused, so this also shows that the earlier net name is overwritten. An
    // input pin has no net name to offer.
    d->get_net_name(net, HDB_HPATH_FORMAT_SHORT);
    EXPECT_EQ(net, "NO_NAME");
    EXPECT_STREQ(d->get_port_type_string(&tdb, DB_IPORT_DATAIN), "d");
    EXPECT_EQ(tdb_get_atom_from_node(&tdb, d), ff_b);
}

// ---------------------------------------------------------------- cells
class TdbCells : public TDB_ATOM_FIXTURE {};

TEST_F(TdbCells, BlocksOfInputsOutputsAndBuriedNodes) {
    // The nodes are created in the order buried, output, input, the reverse of the order expected
    // in the cell. The result therefore shows grouping by kind, not order of creation.
    TDB_NODE* buried = tdb.create_buried_node(TDB_NODE_OBJ_REG, ff_a, iname("top|ff_a"), "b");
    TDB_NODE* q = tdb.create_node(TDB_NODE_OBJ_COMB, q_a);
    CDB_ATOM_ITERM* d_a = ff_a->get_input_term_by_type(DB_IPORT_DATAIN, 0);
    TDB_NODE* d = tdb.create_node(d_a);
    // No cell was asked for explicitly; creating the first node of ff_a made it.
    TDB_NETLIST_CELL* cell = tdb.get_cell_from_atom_id(static_cast<int>(ff_a->get_id()));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->get_nodes(), (std::vector<int>{d->m_id, q->m_id, buried->m_id}));
    EXPECT_EQ(cell->get_input_count(), 1);
    EXPECT_EQ(cell->get_output_count(), 1);
    EXPECT_EQ(tdb.get_tdb_node_from_iterm(d_a), d);
    EXPECT_EQ(tdb.get_tdb_node_from_oterm(q_a), q);
    EXPECT_EQ(tdb.get_tdb_node_from_iterm(d_b), nullptr);  // ff_b has no cell

    // The suffix selects the buried node, the empty suffix a pin.
    EXPECT_EQ(cell->find_node(&tdb, iname("top|ff_a"), "b", false), buried);
    // The search compares instance names, so q is given the atom's name first. Both q and buried
    // then carry top|ff_a, and the suffix alone decides which of them is found.
    q->get_info()->set_iname(iname("top|ff_a"));
    EXPECT_EQ(cell->find_node(&tdb, iname("top|ff_a"), "", false), q);
    EXPECT_EQ(cell->find_node(&tdb, iname("top|ff_a"), "b", true), buried);
    // A null name finds nothing, even with nodes in the cell.
    EXPECT_EQ(cell->find_node(&tdb, nullptr, "", false), nullptr);
    EXPECT_FALSE(cell->is_io(tdb));

    // An output pin with the pin flag joins the buried block.
    TDB_NODE* port_pin = tdb.create_node(TDB_NODE_OBJ_PIN, port_out);
    TDB_NETLIST_CELL* port_cell = tdb.get_cell_from_tdb_node(port_pin);
    // The node stands for an output terminal, yet the output count stays 0 because it is filed
    // with the buried nodes.
    EXPECT_EQ(port_cell->get_output_count(), 0);
    EXPECT_TRUE(port_cell->is_io(tdb));
    EXPECT_TRUE(TDB_NETLIST_CELL::is_node_id_a_keeper(&tdb, port_pin->m_id));

    // Takes d out of the cell's list and lowers the input count so that the blocks still line up.
    // The node itself lives on in the netlist, which matters for delete_cell below.
    cell->remove_node_from_cell(d->m_id);
    EXPECT_EQ(cell->get_input_count(), 0);
    EXPECT_EQ(cell->get_output_count(), 1);
    // An id that is not in the cell is ignored: q and buried remain, hence 2.
    cell->remove_node_from_cell(12345);
    EXPECT_EQ(cell->get_nodes().size(), 2u);

    // Ids below and beyond the range of cells give null, not an error.
    EXPECT_EQ(tdb.get_cell_from_atom_id(-1), nullptr);
    EXPECT_EQ(tdb.get_cell_from_atom_id(100000), nullptr);
    tdb.delete_cell(100000);  // no cell: nothing
    // Deleting a cell also deletes the nodes still in its list, here q and buried. A node removed
    // from the list beforehand survives.
    tdb.delete_cell(static_cast<int>(ff_a->get_id()));
    EXPECT_EQ(tdb.get_cell_from_atom_id(static_cast<int>(ff_a->get_id())), nullptr);
    EXPECT_EQ(tdb.get_node(q->m_id), nullptr);
    EXPECT_EQ(tdb.get_node(buried->m_id), nullptr);
    EXPECT_NE(tdb.get_node(d->m_id), nullptr);  // it had left the cell's list
}

TEST_F(TdbCells, CellRecordsNameTheirAtom) {
    TDB_NETLIST_CELL* cell = tdb.get_or_create_cell(ram);
    // The second call must return the same record, so pointers to a cell stay valid when it is
    // asked for again.
    EXPECT_EQ(tdb.get_or_create_cell(ram), cell);
    TDB_CELL_INFO* info = cell->get_info();
    EXPECT_EQ(info->get_full_string_name(), "top|ram");
    EXPECT_EQ(info->get_short_string_name(), "ram");
    EXPECT_EQ(info->get_atom(), ram);
    TDB_STA_CELL_INFO* sta = info->cast_to_sta_cell_info();
    ASSERT_NE(sta, nullptr);
    EXPECT_EQ(sta->get_sgate_type(), 66u);
    EXPECT_EQ(sta->get_atom_type(), dsym_get_max_cdb_atom_basic_type());
    EXPECT_EQ(sta->get_wys_type(), dsym_get_max_cdb_wysiwyg_type());
    // A record without a name is allowed and reads as NO_NAME.
    TDB_STA_CELL_INFO unnamed(static_cast<HDB_INSTANCE_NAME*>(nullptr));
    EXPECT_EQ(unnamed.get_full_string_name(), "NO_NAME");

    // Text-built records find the name under the cap instance, or make it.
    TDB_ASCII_CELL_INFO found(&tdb, "top|ram");
    // Comparing pointers, not texts, shows that the existing name object is reused and no second
    // one is made for the same path.
    EXPECT_EQ(found.get_iname(), ram->get_instance_name());
    TDB_ASCII_CELL_INFO made(&tdb, "top|new|cell");
    ASSERT_NE(made.get_iname(), nullptr);
    EXPECT_EQ(made.get_full_string_name(), "top|new|cell");
    // The path was created by the record above, so this lookup has to find that same object.
    TDB_ASCII_OPIN_INFO opin(&tdb, "Q", "top|new|cell");
    EXPECT_EQ(opin.get_iname(), made.get_iname());
    std::string suffix;
    opin.get_pin_suffix(suffix);
    EXPECT_EQ(suffix, "Q");  // stored suffixes keep their case
    // Setting the instance already in use passes. Any other value, null included, breaks the check
    // quoted in the message below.
    tdb.set_cap_inst(ns.get());
    MSG_EXPECT_INTERNAL_ERROR(tdb.set_cap_inst(nullptr), "TDB", "this->get_cap_inst() == cap_inst");
}

// ---------------------------------------------------------------- links
class TdbLinks : public TDB_ATOM_FIXTURE {};

TEST_F(TdbLinks, EdgesAndTerminalsBothWays) {
    TDB_NODE* q = tdb.create_node(TDB_NODE_OBJ_COMB, q_a);
    TDB_NODE* d = tdb.create_node(d_b);
    // ff_b: d -> inner (no terminal) -> d is fed by an interconnect edge via a cell edge.
    TDB_NODE* inner = tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_b, iname("top|ff_b"), "in");
    // A new edge has to be marked as interconnect with set_delay_element; cell_edge below is left
    // as created and counts as a cell edge.
    TDB_EDGE* ic = tdb.create_edge_internal(q, inner, TDB_EDGE_FANIN_SYNCH, -1);
    ic->set_delay_element(TDB_IC);
    TDB_EDGE* cell_edge = tdb.create_edge_internal(inner, d, TDB_EDGE_FANIN_SYNCH, -1);
    // From d_b the search goes back from d over cell_edge to inner, and from there to ic. The
    // interconnect edge need not end on the terminal's own node.
    EXPECT_EQ(tdb.get_ic_edge_to_iterm(d_b), ic);
    EXPECT_EQ(tdb.get_iterm_for_ic_edge(ic), d_b);
    // Asking with the wrong kind of edge differs between the two lookups: this one returns null,
    // while get_iterm_for_cell_edge raises an internal error.
    EXPECT_EQ(tdb.get_iterm_for_ic_edge(cell_edge), nullptr);
    EXPECT_EQ(tdb.get_cell_edge_to_iterm(d_b), cell_edge);
    MSG_EXPECT_INTERNAL_ERROR(tdb.get_iterm_for_cell_edge(ic), "TDB", "ic_edge->get_delay_element() == TDB_CELL");
    // A terminal may have one node only. The message carries the id of the node that already holds
    // it.
    MSG_EXPECT_INTERNAL_ERROR(tdb.create_node(d_b), "TDB",
                              "iterm already has TDB node, node_id = " + std::to_string(d->m_id));
    // An interconnect edge into an input-pin record without the input flag has no terminal.
    TDB_NODE* unflagged = tdb.create_node(TDB_NODE_OBJ_COMB, new STA_IPIN_NODE_INFO(d_b), -1, false, 0);
    TDB_EDGE* ic2 = tdb.create_edge_internal(q, unflagged, TDB_EDGE_FANIN_SYNCH, -1);
    ic2->set_delay_element(TDB_IC);
    EXPECT_EQ(tdb.get_iterm_for_ic_edge(ic2), nullptr);
}

TEST_F(TdbLinks, EdgeBetweenTerminalsOfOneCellEndsOnARing) {
    // ff_a: d -> a -> q and a ring b -> c -> b of single fan-in nodes feeding q.
    CDB_ATOM_ITERM* d_a = ff_a->get_input_term_by_type(DB_IPORT_DATAIN, 0);
    TDB_NODE* d = tdb.create_node(d_a);
    TDB_NODE* q = tdb.create_node(TDB_NODE_OBJ_COMB, q_a);
    TDB_NODE* a = tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_a, iname("top|ff_a"), "a");
    TDB_NODE* b = tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_a, iname("top|ff_a"), "b");
    TDB_NODE* c = tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_a, iname("top|ff_a"), "c");
    TDB_EDGE* from_d = tdb.create_edge_internal(d, a, TDB_EDGE_FANIN_SYNCH, -1);
    tdb.create_edge_internal(a, q, TDB_EDGE_FANIN_SYNCH, -1);
    tdb.create_edge_internal(b, c, TDB_EDGE_FANIN_SYNCH, -1);
    // Closes the ring: b is fed only by c and c only by b, so going back along single fan-ins
    // would never run out of nodes.
    tdb.create_edge_internal(c, b, TDB_EDGE_FANIN_SYNCH, -1);
    tdb.create_edge_internal(b, q, TDB_EDGE_FANIN_SYNCH, -1);
    // The path is d -> a -> q, and the edge returned is the first one, leaving the input
    // terminal's node, not the one that enters q.
    EXPECT_EQ(tdb.get_edge_between_iterm_oterm(d_a, q_a), from_d);
    EXPECT_EQ(tdb.get_edge_between_iterm_oterm(d_b, q_a), nullptr);  // ends although b and c form a ring
    // Gives ram a node, but none for bus_out.
    TDB_NODE* lone = tdb.create_buried_node(TDB_NODE_OBJ_COMB, ram, nullptr, "");
    (void)lone;
    // A missing node is treated differently on the two sides: d_b had none and gave null, while an
    // output terminal without one is an internal error.
    MSG_EXPECT_INTERNAL_ERROR(tdb.get_edge_between_iterm_oterm(d_a, bus_out), "TDB", "oterm_node");
}

TEST_F(TdbLinks, RoutingElementNodesAndGateLevelOutputs) {
    EXPECT_FALSE(tdb.has_hipi_res());
    TDB_NODE* q = tdb.create_node(TDB_NODE_OBJ_COMB, q_a);
    // The id has its top bit set, which checks that it is handled as unsigned: 0x80000010 is
    // 2147483648 + 16 = 2147483664, the number printed in the message below.
    tdb.register_node_with_re_gid(q, 0x80000010u);
    EXPECT_TRUE(tdb.has_hipi_res());
    EXPECT_EQ(tdb.get_node_for_re_gid(0x80000010u), q);
    EXPECT_EQ(tdb.get_re_gid_for_node(q), 0x80000010u);
    EXPECT_EQ(tdb.get_node_for_re_gid(7u), nullptr);
    // Registering the same id twice fails even for the same node. The message names the holder and
    // the newcomer, which here are both q.
    MSG_EXPECT_INTERNAL_ERROR(tdb.register_node_with_re_gid(q, 0x80000010u), "TDB",
                              "Found duplicate RE GID entry for 2147483664 (TDB 0/top|ff_a|q, 0/top|ff_a|q)");
    // Deleting a node must also drop its routing element entry. It was the only one, so
    // has_hipi_res turns false again.
    tdb.delete_node(q, true);
    EXPECT_FALSE(tdb.has_hipi_res());

    CDB_SGATE_OTERM gate_out;
    EXPECT_EQ(tdb.get_tdb_node_from_oterm(&gate_out), nullptr);
    TDB_NODE* d = tdb.create_node(d_b);
    // A gate-level terminal stores the id of its node, and the lookup goes through that id.
    gate_out.set_tdb_node_id(d->m_id);
    EXPECT_EQ(tdb.get_tdb_node_from_oterm(&gate_out), d);
    // An id that no node has yields null, so a terminal left with an outdated id does not cause an
    // error.
    gate_out.set_tdb_node_id(999);
    EXPECT_EQ(tdb.get_tdb_node_from_oterm(&gate_out), nullptr);
}

TEST_F(TdbLinks, LinksNeedANameManagerAndEveryPinsTerminal) {
    tdb.create_node(d_b);
    tdb.create_node(TDB_NODE_OBJ_COMB, q_a);
    // The current name manager is global state. It is taken away for one call and must be put back
    // before the links can be built.
    HDB_NAME_MGR::set_current(nullptr);
    EXPECT_FALSE(tdb.init_tdb_cdb_links());
    // A failed call leaves no partial links behind.
    EXPECT_TRUE(tdb.m_pdb_iterm_links.empty());
    HDB_NAME_MGR::set_current(&mgr);
    EXPECT_TRUE(tdb.init_tdb_cdb_links());
    ASSERT_EQ(tdb.m_pdb_iterm_links.size(), 1u);
    ASSERT_EQ(tdb.m_pdb_oterm_links.size(), 1u);
    // A link holds the atom's instance name and the port type, not the terminal pointer.
    EXPECT_EQ(tdb.m_pdb_iterm_links[0].atom_guid.get_iname(), ff_b->get_instance_name());
    EXPECT_EQ(tdb.m_pdb_iterm_links[0].input_port_type, DB_IPORT_DATAIN);
    EXPECT_EQ(tdb.m_pdb_oterm_links[0].output_port_type, DB_OPORT_REGOUT);
    tdb.clear_tdb_cdb_links();
    EXPECT_TRUE(tdb.m_pdb_iterm_links.empty());
    // An input pin without its terminal makes the links incomplete.
    tdb.create_node(TDB_NODE_OBJ_COMB, new STA_IPIN_NODE_INFO(nullptr), -1, false, 0)->set_flags(TDB_IPIN_FLAG);
    // One incomplete pin is enough for false, although the two pins that linked before are still
    // there.
    EXPECT_FALSE(tdb.init_tdb_cdb_links());
}

// ---------------------------------------------------------------- helpers of the suite's tools
TEST_F(TdbNodeNames, LocationTextsAndSnapshotNames) {
    std::string text;
    tdb_get_location_string(&tdb, nullptr, text, false);
    EXPECT_EQ(text, "N/A_IE");
    // This node climbs through the fallback texts one condition at a time: first without an
    // instance name, then with a name that is not synthesized from another.
    TDB_NODE* loose = tdb.create_node(TDB_NODE_OBJ_COMB, new STA_BURIED_NODE_INFO("x"), -1, false, 0);
    tdb_get_location_string(&tdb, loose, text, false);
    EXPECT_EQ(text, "N/A_NO_INAME");
    loose->get_info()->set_iname(iname("top|ff_a"));
    tdb_get_location_string(&tdb, loose, text, false);
    EXPECT_EQ(text, "N/A_NO_SYNTH_INAME");
    // Names synthesized from each other in a ring: the walk along them ends
    // at the name met again, as at a name of no node. Along a chain, the
    // last name of no node ends it the same way.
    struct SYNTHESIZED_NAME : HDB_INSTANCE_NAME {
        // Built without a parent and with a null key, since the walk compares name objects and the
        // text is of no interest.
        explicit SYNTHESIZED_NAME(HDB_NAMESPACE* name_space)
            : HDB_INSTANCE_NAME(name_space, nullptr, KSYM::NULL_VALUE, 0, nullptr) {}
        // Lets the test wire up any chain or ring by setting m_from.
        HDB_INSTANCE_NAME* get_synthesized_from() const override { return m_from; }
        HDB_INSTANCE_NAME* m_from = nullptr;
    };
    SYNTHESIZED_NAME first(ns.get()), second(ns.get()), third(ns.get());
    first.m_from = &second;
    second.m_from = &first;
    TDB_NODE* one = tdb.create_node(TDB_NODE_OBJ_COMB, new STA_BURIED_NODE_INFO("one"), -1, false, 0);
    TDB_NODE* two = tdb.create_node(TDB_NODE_OBJ_COMB, new STA_BURIED_NODE_INFO("two"), -1, false, 0);
    one->get_info()->set_iname(&first);
    two->get_info()->set_iname(&second);
    // Starts at first, goes to second and comes back to first, which ends the walk. Without that
    // stop it would never return.
    tdb_get_location_string(&tdb, one, text, false);
    EXPECT_EQ(text, "N/A_NO_SYNTH_NODE");
    // Now first leads to second and second to third, a name that no node carries.
    second.m_from = &third;
    tdb_get_location_string(&tdb, one, text, false);
    EXPECT_EQ(text, "N/A_NO_SYNTH_NODE");
    // The three names are locals, while the nodes belong to the fixture's netlist and outlive
    // them. The records must let go of the names before they are destroyed.
    one->get_info()->set_iname(nullptr);
    two->get_info()->set_iname(nullptr);
    // A boundary port needs no translator.
    TDB_NODE* p = tdb.create_node(TDB_NODE_OBJ_PIN, port_out);
    // The flag alone decides the text, at a point where the netlist has no device name yet.
    p->set_flags(TDB_BPORT_FLAG);
    tdb_get_location_string(&tdb, p, text, false);
    EXPECT_EQ(text, "Boundary Port");
    TDB_NODE* q = tdb.create_node(TDB_NODE_OBJ_COMB, q_a);
    tdb_get_location_string(&tdb, q, text, false);
    EXPECT_EQ(text, "N/A_NO_LOC_DEV");  // the netlist names no part
    // An unplaced atom (negative coordinates) goes to the part's translator.
    tdb.m_device_name = "SYN_W100_C1";
    tdb_get_location_string(&tdb, q, text, false);
    // rfind with position 0 tests for a prefix, and npos means the text does not start with it.
    // The translator's exact wording is left open, and the text is printed on failure.
    EXPECT_EQ(text.rfind("EARLY_PLACE", 0), std::string::npos) << text;
    EXPECT_EQ(text.rfind("N/A", 0), std::string::npos) << text;
    MSG_EXPECT_INTERNAL_ERROR(dstr_get_debug_string(static_cast<DEV_ELEMENT_ENUM>(0)), "DEV", "Invalid element 0");

    TDB_DESIGN_SNAPSHOT_MANAGER snapshots;
    EXPECT_EQ(snapshots.get_snapshot("a"), nullptr);
    snapshots.insert_snapshot("a", "1");
    // The second insert under one key replaces the first, so "2" is what the lookup returns.
    snapshots.insert_snapshot("a", "2");
    ASSERT_NE(snapshots.get_snapshot("a"), nullptr);
    EXPECT_EQ(*snapshots.get_snapshot("a"), "2");
    EXPECT_EQ(snapshots.get_snapshot("b"), nullptr);
}

// ---------------------------------------------------------------- settings read once
// In a process of its own (tdb_node_names_settings.ini): rotated ports named
// by their terminal, suffixes that keep their case, cells built from text.
class TdbNodeNamesSettings : public TDB_ATOM_FIXTURE {
  protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test body from running in a process where cells are not
        // built from text.
        if (!cfg_is_on("tdb_try_ascii_cell", false)) GTEST_SKIP() << "runs with tdb_node_names_settings.ini";
    }
};

TEST_F(TdbNodeNamesSettings, RotatedPortsCaseKeptAndCellsFromText) {
    TDB_NETLIST_CELL* cell = tdb.get_or_create_cell(ff_a);
    TDB_ASCII_CELL_INFO* ascii = cell->get_info()->cast_to_ascii_cell_info();
    ASSERT_NE(ascii, nullptr);
    // A cell built from text knows its name but holds no atom, unlike the record that
    // get_or_create_cell makes without this setting.
    EXPECT_EQ(ascii->get_atom(), nullptr);
    EXPECT_EQ(ascii->get_iname(), ff_a->get_instance_name());  // found under the cap instance

    TDB_NODE* buried = tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_a, iname("top|ff_a"), "x");
    std::string pin;
    buried->get_pin_name(pin);
    // The same default suffix reads no_name when the setting is off.
    EXPECT_EQ(pin, "NO_NAME");

    // The cast is unchecked and relies on the fixture building ff_b as a WYS_ATOM.
    auto* rotated = static_cast<tdb_test::WYS_ATOM*>(ff_b);
    rotated->set_wysiwyg_type(373);
    CDB_ATOM_OTERM* q_b = cdb_atom_test::out(ff_b);
    // The terminal gets the name of another atom on purpose, so the result shows whether it came
    // from the terminal or from ff_b.
    q_b->set_instance_name(iname("top|ff_a"));
    TDB_NODE* q = tdb.create_node(TDB_NODE_OBJ_COMB, q_b);
    EXPECT_EQ(full_pin_name(q), "top|ff_a");
    // The name is worked out at each call and not kept in the node: the same q reads top|ff_a
    // under type 373 and top|ff_b|q after the change.
    rotated->set_wysiwyg_type(-1);
    EXPECT_EQ(full_pin_name(q), "top|ff_b|q");
}

}  // namespace

namespace {

// The cap instance is the current design's top partition while a design is
// current, else the name manager's namespace.
TEST(TdbCapInstance, TheCurrentDesignsTopPartitionOrTheNameManagers) {
    const FIO_TEMP_DIR dir("tdb_cap_instance");
    std::unique_ptr<HDB_NAMESPACE> ns(HDB_NAMESPACE::create("rev", "top"));
    HDB_NAME_MGR mgr(ns.get());
    HDB_NAME_MGR::set_current(&mgr);
    TDB_NETLIST tdb;
    // The netlist was never given a cap instance, so it looks one up. The later checks on the same
    // object show that the answer follows the global state.
    EXPECT_EQ(tdb.get_cap_inst(), ns.get());
    {
        CMP_FACADE facade(dir.string(), "top", "top");
        // KHD_ROOT is shared by the whole process, so anything left in it is cleared before it is
        // bound.
        KHD_ROOT::get().reset();
        ASSERT_TRUE(KHD_ROOT::get().bind_facade(&facade));
        KHD_DESIGN* design = KHD_ROOT::get().get_design("");
        ASSERT_NE(design, nullptr);
        // The call must overwrite the name even when it returns false, hence the "x" to start
        // with.
        std::string name = "x";
        EXPECT_FALSE(KHD_ROOT::get().is_current_snapshot_available(name));  // nothing loaded or set up
        EXPECT_EQ(name, "");
        // Recording what the database was compiled for is enough to make the snapshot available;
        // nothing is loaded.
        design->get_database()->set_compiled_for("top", DEV_FAMILY_JADEON, "SYN_J300_C1");
        EXPECT_TRUE(KHD_ROOT::get().is_current_snapshot_available(name));
        HDB_NAMESPACE* top = design->get_partition("|")->get_state(KHD_PARTITION::s_unspecified)->get_name_space();
        ASSERT_NE(top, nullptr);
        // Without this check the next one could pass even if the lookup still returned the name
        // manager's namespace.
        EXPECT_NE(top, ns.get());
        EXPECT_EQ(tdb.get_cap_inst(), top);
        // The root was bound to the address of facade, which is destroyed at the closing brace, so
        // the binding has to go first.
        KHD_ROOT::get().reset();
    }
    EXPECT_EQ(tdb.get_cap_inst(), ns.get());
    // With no current design and no name manager neither source is left, and the lookup raises an
    // error where it might have returned null. It also unhooks mgr before it is destroyed.
    HDB_NAME_MGR::set_current(nullptr);
    MSG_EXPECT_INTERNAL_ERROR(tdb.get_cap_inst(), "TDB", "cap_inst != 0");
}

}  // namespace
