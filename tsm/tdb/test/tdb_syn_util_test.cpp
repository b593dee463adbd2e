// Partition boundaries, the sweep and the destruction of a partition on a
// netlist of synthesis cells.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_syn_util.h"

namespace {

// Cells place a node by the terminal its record holds. While a node is
// being placed, these records answer a marker for the terminal of their
// side (never dereferenced); otherwise they have none. They also answer the
// port type of an input.
char s_term_marker;
bool s_placing = false;
class SIDE_INFO : public TDB_MOCK_NODE_INFO {
  public:
    SIDE_INFO(TDB_NODE_TYPE type, DB_INPUT_PORT_TYPE port) : m_port(port) { set_sta_type(type); }
    CDB_ATOM_ITERM* get_iterm() const override {
        return s_placing && m_sta_type == TDB_IPIN_TYPE ? reinterpret_cast<CDB_ATOM_ITERM*>(&s_term_marker) : nullptr;
    }
    CDB_ATOM_OTERM* get_oterm() const override {
        return s_placing && (m_sta_type == TDB_OPIN_TYPE || m_sta_type == TDB_PORT_TYPE)
                   ? reinterpret_cast<CDB_ATOM_OTERM*>(&s_term_marker)
                   : nullptr;
    }
    DB_INPUT_PORT_TYPE get_input_port_type() const override { return m_port; }
    TDB_NODE_INFO* clone() const override { return new SIDE_INFO(*this); }

  private:
    DB_INPUT_PORT_TYPE m_port;
};

constexpr auto DATA_PORT = static_cast<DB_INPUT_PORT_TYPE>(1);
constexpr auto CLOCK_PORT = static_cast<DB_INPUT_PORT_TYPE>(6);

class TdbSynUtil : public ::testing::Test {
  protected:
    TdbSynUtil() : mgr(ns.get()) { HDB_NAME_MGR::set_current(&mgr); }
    ~TdbSynUtil() override { HDB_NAME_MGR::set_current(nullptr); }

    // A cell `name` with an input node "name.i" (port type `port`) feeding
    // an output node "name.o"; a pin cell is one port node "name".
    int cell(const std::string& name, DB_INPUT_PORT_TYPE port = DATA_PORT, bool potential_clock = false) {
        const int id = new_cell(potential_clock, name);
        TDB_NODE* in = add(id, name + ".i", TDB_IPIN_TYPE, port);
        TDB_NODE* out = add(id, name + ".o", TDB_OPIN_TYPE, DATA_PORT);
        nl.create_edge_internal(in, out, TDB_EDGE_FANIN_ASYNCH, -1)->set_delay_element(TDB_CELL);
        return id;
    }
    // A top-level pin: the output node of its cell for an input pin, the
    // input node for an output pin.
    int pin_cell(const std::string& name, unsigned flags) {
        const int id = new_cell(false, name);
        add(id, name, (flags & TDB_INPUT_FLAG) != 0 ? TDB_PORT_TYPE : TDB_IPIN_TYPE, DATA_PORT)->set_flags(flags);
        return id;
    }
    TDB_NODE* add(int cell_id, const std::string& name, TDB_NODE_TYPE type, DB_INPUT_PORT_TYPE port) {
        auto* info = new SIDE_INFO(type, port);
        info->set_name(name);
        TDB_NODE* n = nl.create_node(TDB_NODE_OBJ_COMB, info, cell_id, false, -1);
        if (type == TDB_IPIN_TYPE) n->set_flags(TDB_IPIN_FLAG);
        s_placing = true;
        nl.register_node_with_cell(n, nl.get_cell_from_cell_id(cell_id));
        s_placing = false;
        m_by_name[name] = n;
        m_names[n->m_id] = name;
        return n;
    }
    int new_cell(bool potential_clock, const std::string& name) {
        auto* info = new TDB_STA_SYN_SIMPLE_CELL_INFO;
        info->m_is_potential_clock = potential_clock;
        info->set_iname(HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), name.c_str(), 0, 0,
                                                       ns->get_source_components(), true));
        const int id = static_cast<int>(nl.m_atom_id_to_cell.size());
        nl.insert_cell(new TDB_NETLIST_CELL(id, info));
        return id;
    }
    // Pin records name nodes through their terminals, which these have not:
    // the test keeps the names itself.
    TDB_NODE* n(const std::string& name) { return m_by_name.at(name); }
    const std::string& name_of(const TDB_NODE* node) { return m_names.at(node->m_id); }
    int id(const std::string& name) { return n(name)->m_id; }
    void wire(const std::string& src, const std::string& dst, TDB_EDGE_FANIN_TYPE type = TDB_EDGE_FANIN_ASYNCH) {
        nl.create_edge_internal(n(src), n(dst), type, -1)->set_delay_element(TDB_IC);
    }
    // The names of the live nodes of a cell, in node-list order.
    std::vector<std::string> names(int cell_id) {
        std::vector<std::string> out;
        for (int node : nl.get_cell_from_cell_id(cell_id)->get_nodes())
            if (const TDB_NODE* live = nl.get_node(node)) out.push_back(name_of(live));
        return out;
    }
    std::vector<std::string> debug_lines() {
        std::vector<std::string> out;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
            if (line.module_tag == "TDB") out.push_back(line.text);
        return out;
    }

    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    HDB_NAME_MGR mgr;
    TDB_NETLIST nl;
    std::map<std::string, TDB_NODE*> m_by_name;
    std::map<int, std::string> m_names;
};

// Three partitions: the parent (the cells a, w, z, k, m around), this
// partition (x, behind boundary cells pin and pout and the top-level pin
// p), and a child behind boundary cell c with y inside it.
//
//   a -> pin -> x -> pout -> w <- u_zol_mem_phy     z (unconnected)
//   p ------->/  \-> c -> y                         k (potential clock, unconnected)
TEST_F(TdbSynUtil, ThreePartitionSweepAndDestroy) {
    const int a = cell("a"), pin = cell("pin"), x = cell("x"), pout = cell("pout"), c = cell("c"), y = cell("y"),
              w = cell("w"), z = cell("z"), k = cell("k", DATA_PORT, true), m = cell("u_zol_mem_phy");
    const int p = pin_cell("p", TDB_INPUT_FLAG);
    wire("a.o", "pin.i");
    wire("pin.o", "x.i");
    wire("p", "x.i");
    wire("x.o", "pout.i");
    wire("x.o", "c.i");
    wire("c.o", "y.i");
    wire("pout.o", "w.i");
    wire("u_zol_mem_phy.o", "w.i");
    EXPECT_TRUE(tdb_is_mem_phy_cell(nl.get_cell_from_cell_id(m)));
    EXPECT_FALSE(tdb_is_mem_phy_cell(nl.get_cell_from_cell_id(k)));

    const std::vector<TDB_BOUNDARY> parents{{pin, id("pin.i"), -1}, {pout, -1, id("pout.o")}};
    const std::vector<TDB_BOUNDARY> children{{c, id("c.i"), -1}};
    const std::vector<int> pins{id("p")};

    std::vector<int> inputs, outputs, flags(nl.m_atom_id_to_cell.size(), 0);
    tdb_find_boundary_nodes(&nl, parents, children, pins, &inputs, &outputs, &flags);
    EXPECT_EQ(inputs, (std::vector<int>{id("pin.o"), id("p")}));
    EXPECT_EQ(outputs, (std::vector<int>{id("pout.i"), id("c.i")}));
    for (int boundary : {pin, pout, c, p}) EXPECT_EQ(flags[boundary], TDB_SYN_INTERNAL_FLAG) << boundary;

    // The destroy: x is internal; z is unnecessary; the rest survives.
    const int edges_before = nl.get_num_edges();
    cfg_set_value("msg_debug_level_TDB", "2");
    msg_debug_capture_clear();
    tdb_destroy_partition(&nl, parents, children, pins);
    const std::vector<std::string> lines = debug_lines();
    cfg_clear_value("msg_debug_level_TDB");
    EXPECT_EQ(lines.front(), "Destroying partition with 2 connections to parent, 1 to children and 1 top-level pins");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Found 1 internal cells to remove. 1 from dfs from outputs and 0 more from dfs from inputs"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Sweeping found an additional 1 cells that can be deleted, leaving 9 out of 11 cells for "
                        "keeping"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "forward search keeps 5 cells, backward search keeps 5 cells (of which 1 from clocks) are "
                        "kept. Also added 1 mem phy cells in forward and backward search"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Deleting 5 internal and top-level pin nodes."), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Modified 1 top-level pin cells to get them removed properly"),
              lines.end());
    EXPECT_EQ(lines.back(), "Deleted " + std::to_string(edges_before - nl.get_num_edges()) + " edges");
    EXPECT_EQ(edges_before - nl.get_num_edges(), 6);  // z's own, x's three at its input and two at its output

    EXPECT_TRUE(names(z).empty());
    EXPECT_TRUE(names(x).empty());
    EXPECT_TRUE(names(p).empty());
    EXPECT_TRUE(nl.get_cell_from_cell_id(p)->get_nodes().empty());  // the pin's id left its cell
    for (int kept : {a, pin, pout, c, y, w, k, m}) EXPECT_EQ(names(kept).size(), 2u) << kept;
    EXPECT_EQ(nl.get_num_nodes(), 16);
}

// The sweep on its own: seeds from the boundary lists (emptied afterwards);
// the forward cone stops at a register node inside a cell (the cell itself
// is kept); the clock input of a cone cell keeps its driver and, through
// it, the backward cone of that driver.
TEST_F(TdbSynUtil, SweepConesAndClocks) {
    const int drv = cell("drv"), seed_in = cell("seed_in"), seed_out = cell("seed_out"), load = cell("load"),
              clk = cell("clk"), reg = cell("reg", CLOCK_PORT), past = cell("past"), after = cell("after"),
              gone = cell("gone");
    (void)gone;
    // past holds a register between its input and its output.
    const TDB_NODE* past_o = n("past.o");
    nl.delete_edge(nl.get_edge(past_o->m_fanin_edges.m_first_edge));
    TDB_NODE* past_r = add(past, "past.r", TDB_BURIED_TYPE, DATA_PORT);
    past_r->set_flags(TDB_REG_FLAG);
    wire("past.i", "past.r", TDB_EDGE_FANIN_SYNCH);
    wire("past.r", "past.o");
    wire("drv.o", "seed_in.i");
    wire("seed_out.o", "load.i");
    wire("load.o", "reg.i");
    wire("clk.o", "reg.i");
    wire("reg.o", "past.i");
    wire("past.o", "after.i");

    std::vector<int> inputs{id("seed_in.o")}, outputs{id("seed_out.i")}, kept{99},
        flags(nl.m_atom_id_to_cell.size(), 0);
    std::vector<TDB_NODE*> to_delete;
    std::vector<bool> node_flags(static_cast<std::size_t>(nl.get_node_id_space()), false);
    tdb_sweep_for_partition(&nl, &inputs, &outputs, &kept, &to_delete, &flags, &node_flags);
    EXPECT_TRUE(inputs.empty());
    EXPECT_TRUE(outputs.empty());
    constexpr int F = TDB_SYN_FANIN_FLAG, O = TDB_SYN_FANOUT_FLAG;
    // load and seed_out are reached backward from reg's clock input.
    EXPECT_EQ(flags, (std::vector<int>{F, F, F | O, F | O, F, O, O, 0, 0}));
    EXPECT_EQ(kept, (std::vector<int>{99, drv, seed_in, seed_out, load, clk, reg, past}));
    std::vector<std::string> deleted;
    for (const TDB_NODE* node : to_delete) deleted.push_back(name_of(node));
    EXPECT_EQ(deleted, (std::vector<std::string>{"after.i", "after.o", "gone.i", "gone.o"}));
    (void)after;
}

// Boundary ports and pins by the shape of the node's cell (the mock node
// records carry no instance name, so every entry shares one key and the
// node with the highest id decides); shapes that are internal errors; the
// pin modification.
TEST_F(TdbSynUtil, BoundaryPortsAndPinShapes) {
    std::map<HDB_INSTANCE_NAME*, TDB_BOUNDARY> boundaries;
    std::map<HDB_INSTANCE_NAME*, int> pins;
    const int one = pin_cell("one", TDB_OUTPUT_FLAG);
    const int three = cell("three");
    add(three, "three.b", TDB_BURIED_TYPE, DATA_PORT);
    n("three.o")->set_flags(TDB_OUTPUT_FLAG);
    tdb_get_boundary_ports(&nl, &boundaries, &pins);
    ASSERT_EQ(pins.size(), 1u);
    EXPECT_EQ(pins.begin()->second, id("one"));
    ASSERT_EQ(boundaries.size(), 1u);
    EXPECT_EQ(boundaries.begin()->second.m_cell_id, three);
    EXPECT_EQ(boundaries.begin()->second.m_special_input, -1);
    EXPECT_EQ(boundaries.begin()->second.m_special_output, id("three.o"));
    n("three.o")->clear_flags(TDB_OUTPUT_FLAG);
    n("three.i")->set_flags(TDB_INPUT_FLAG);
    tdb_get_boundary_ports(&nl, &boundaries, &pins);
    EXPECT_EQ(boundaries.begin()->second.m_special_input, id("three.i"));
    EXPECT_EQ(boundaries.begin()->second.m_special_output, -1);
    n("three.i")->clear_flags(TDB_INPUT_FLAG);

    // A bidirectional node: one output node is a pin, two a boundary with
    // the first input and output node, three an internal error.
    const int bidir = cell("bd");
    TDB_NODE* bd = n("bd.i");
    bd->set_flags(TDB_INPUT_FLAG | TDB_OUTPUT_FLAG);
    tdb_get_boundary_ports(&nl, &boundaries, &pins);
    EXPECT_EQ(pins.begin()->second, bd->m_id);
    add(bidir, "bd.o2", TDB_OPIN_TYPE, DATA_PORT);
    tdb_get_boundary_ports(&nl, &boundaries, &pins);
    EXPECT_EQ(boundaries.begin()->second.m_cell_id, bidir);
    EXPECT_EQ(boundaries.begin()->second.m_special_input, bd->m_id);
    EXPECT_EQ(boundaries.begin()->second.m_special_output, id("bd.o"));
    add(bidir, "bd.o3", TDB_OPIN_TYPE, DATA_PORT);
    EXPECT_THROW(tdb_get_boundary_ports(&nl, &boundaries, &pins), std::exception);
    bd->clear_flags(TDB_INPUT_FLAG | TDB_OUTPUT_FLAG);
    // One flag on a cell of two nodes is an internal error.
    cell("two");
    n("two.i")->set_flags(TDB_INPUT_FLAG);
    EXPECT_THROW(tdb_get_boundary_ports(&nl, &boundaries, &pins), std::exception);

    // An output pin's single node moves to the buried range and stays once.
    TDB_NODE* lone = n("one");
    EXPECT_TRUE(tdb_is_top_level_pin(lone, &nl));
    EXPECT_FALSE(tdb_is_top_level_pin(n("three.b"), &nl));
    EXPECT_TRUE(tdb_modify_top_level_pin_for_deletion(lone, &nl));
    const TDB_NETLIST_CELL* pin = nl.get_cell_from_cell_id(one);
    EXPECT_EQ(pin->get_nodes(), std::vector<int>{lone->m_id});
    EXPECT_TRUE(pin->input_empty() && pin->output_empty());
    // Without either flag: an internal error; a cell with a buried node: untouched.
    EXPECT_THROW(tdb_modify_top_level_pin_for_deletion(n("three.b"), &nl), std::exception);
    n("three.b")->set_flags(TDB_OUTPUT_FLAG);
    EXPECT_FALSE(tdb_modify_top_level_pin_for_deletion(n("three.b"), &nl));
    EXPECT_EQ(nl.get_cell_from_cell_id(three)->get_nodes().size(), 3u);
}

// Recording: a node once however often it is reached; a cell's nodes as
// inputs, buried, outputs.
TEST_F(TdbSynUtil, RecordingForDeletion) {
    const int c = cell("c");
    add(c, "c.b", TDB_BURIED_TYPE, DATA_PORT);
    std::vector<TDB_NODE*> record;
    std::vector<bool> flags(static_cast<std::size_t>(nl.get_node_id_space()), false);
    tdb_record_node_for_deletion(&nl, n("c.o"), &record, &flags);
    tdb_record_cell_for_deletion(&nl, nl.get_cell_from_cell_id(c), &record, &flags);
    std::vector<std::string> order;
    for (const TDB_NODE* node : record) order.push_back(name_of(node));
    EXPECT_EQ(order, (std::vector<std::string>{"c.o", "c.i", "c.b"}));
    std::vector<bool> short_flags;
    EXPECT_THROW(tdb_record_node_for_deletion(&nl, n("c.i"), &record, &short_flags), std::exception);
}

// With the settings of tdb_syn_util_settings.ini (read once per process):
// verbose lines, no sweep in a destroy, no memory-PHY cells.
class TdbSynUtilSettings : public TdbSynUtil {
  protected:
    void SetUp() override {
        if (!cfg_is_on("tdb_syn_util_verbose", false)) GTEST_SKIP() << "runs with tdb_syn_util_settings.ini";
    }
};

TEST_F(TdbSynUtilSettings, VerboseWithoutSweepOrMemoryPhy) {
    const int x = cell("x"), pout = cell("pout"), z = cell("z"), m = cell("u_zol_mem_phy");
    wire("x.o", "pout.i");
    const int x_in = id("x.i");
    cfg_set_value("msg_debug_level_TDB", "2");
    msg_debug_capture_clear();
    tdb_destroy_partition(&nl, {{pout, -1, id("pout.o")}}, {}, {});
    std::vector<std::string> lines = debug_lines();
    EXPECT_TRUE(names(x).empty());
    EXPECT_EQ(names(z).size(), 2u);  // no sweep
    EXPECT_EQ(names(m).size(), 2u);
    // The boundary cell pout stays; its driver x is internal.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Deleting input node " + std::to_string(x_in) + " from cell " + std::to_string(x)),
              lines.end());

    // The sweep on its own: no cell counts as memory-PHY; kept cells list
    // their flags; a repeated node is reported, not recorded again.
    std::vector<int> inputs, outputs{id("pout.i")}, kept, flags(nl.m_atom_id_to_cell.size(), 0);
    std::vector<TDB_NODE*> record{n("z.i")};
    std::vector<bool> node_flags(static_cast<std::size_t>(nl.get_node_id_space()), false);
    node_flags[static_cast<std::size_t>(id("z.i"))] = true;
    msg_debug_capture_clear();
    tdb_sweep_for_partition(&nl, &inputs, &outputs, &kept, &record, &flags, &node_flags);
    lines = debug_lines();
    cfg_clear_value("msg_debug_level_TDB");
    EXPECT_EQ(kept, std::vector<int>{pout});
    // z.i was recorded before; z.o and m's two nodes follow (x's cell is empty now).
    EXPECT_EQ(record.size(), 4u);
    for (const char* expected : {"Keep Output Cell: ID 1", "Cell 1 is a cell to keep. Flags: fanout ",
                                 "Cell 0 is an unnecessary cell", "Cell 2 is an unnecessary cell",
                                 "forward search keeps 1 cells, backward search keeps 0 cells (of which 0 from "
                                 "clocks) are kept. Also added 0 mem phy cells in forward and backward search"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Not recording node " + std::to_string(id("z.i")) + " because it was already recorded"),
              lines.end());
}

// A cell record without a WYSIWYG type has no atom type; a clone keeps
// every field.
TEST(TdbSynSimpleCellInfo, AtomTypeAndClone) {
    TDB_STA_SYN_SIMPLE_CELL_INFO info;
    EXPECT_EQ(info.get_atom_type(), dsym_get_max_cdb_atom_basic_type());
    EXPECT_EQ(info.get_sgate_type(), 66u);
    info.m_is_potential_clock = true;
    info.m_sgate_type = 7;
    std::unique_ptr<TDB_CELL_INFO> copy(info.clone());
    TDB_STA_SYN_SIMPLE_CELL_INFO* simple = copy->cast_to_sta_syn_simple_cell_info();
    ASSERT_NE(simple, nullptr);
    EXPECT_TRUE(simple->is_potential_clock());
    EXPECT_EQ(simple->get_sgate_type(), 7u);
    EXPECT_EQ(simple->get_wys_type(), info.get_wys_type());
}

}  // namespace
