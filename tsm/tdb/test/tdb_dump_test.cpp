// Debug output of a timing netlist: Graphviz texts, fan-in cones, the files
// the dumps write and the memory report.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/fio/fio_path.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "tsm/tdb/tdb_netlist.h"

namespace {

// Builds small timing netlists in memory, dumps them through the netlist's own calls and compares
// the result with literal text. Ids follow creation order from 0, and the expected texts name a
// node by kind and id, as in C2, R1 or clk_in:IO0, so adding or moving a node call changes the
// strings below it. Stream tests go through graph and cone, while file tests write into a
// temporary working directory and read back. Settings are global to the process rather than part
// of the fixture, so a test that sets one also clears it.
class TdbDump : public ::testing::Test {
  protected:
    TDB_NODE* node(const std::string& name, TDB_NODE_OBJ_TYPE type = TDB_NODE_OBJ_COMB) {
        auto* info = new TDB_MOCK_NODE_INFO;
        info->set_name(name);
        return nl.create_node(type, info, -1, false, -1);
    }
    TDB_EDGE* edge(TDB_NODE* src, TDB_NODE* dst, TDB_EDGE_FANIN_TYPE type = TDB_EDGE_FANIN_ASYNCH) {
        return nl.create_edge_internal(src, dst, type, -1);
    }
    TDB_CORNER* corner() { return nl.get_current_internal_corner(); }
    // The null corner leaves delay values out of the labels, which then hold just the unateness,
    // as in C(POS).
    std::string graph(bool use_names) {
        std::ostringstream out;
        nl.dump_graphviz(out, nullptr, use_names);
        return out.str();
    }
    // Walks back from the node with this name, again without a corner, so labels carry no values.
    std::string cone(const std::string& name) {
        std::ostringstream out;
        nl.dump_select_graphviz(out, name, nullptr);
        return out.str();
    }

    TDB_NETLIST nl;
};

// Four lines long, which the line count of the million-node test relies on. The whole-netlist
// graph puts an empty line after it; a cone does not.
const std::string s_header = "digraph drc {\nsize=\"7.5,10\"\nfontsize=30\ncenter=true\n";

TEST_F(TdbDump, DelayTextByUnatenessAndCorner) {
    // C++ leaves the order of the two node calls open, so either end may get id 0. That is
    // harmless here because no id is printed.
    TDB_EDGE* e = edge(node("a"), node("b"));
    e->set_delay_element(TDB_IC);
    // The arguments alternate max and min: 120 and 130 print as the max pair, 100 and 110 as the
    // min pair.
    e->set_4_delays(120, 100, 130, 110, corner());
    std::ostringstream text;
    e->dump_delay(text, corner());
    EXPECT_EQ(text.str(), "I(POS: 120, 130), Imin(100, 110)");

    struct CASE {
        CDB_UNATENESS_ENUM unateness;
        const char* expected;
    };
    TDB_EDGE* cell = edge(node("c"), node("d"));
    TDB_EDGE_DELAYS_PS delays;
    // Each slot holds its own index, so a printed number tells which slot it came from. NEG prints
    // 6, 5, the max FR and RF slots; UNK prints all four, those ending in a rise (4, 6) before
    // those ending in a fall (7, 5).
    for (int i = 0; i < 8; ++i) delays[static_cast<std::size_t>(i)] = i;  // min RR RF FR FF, max RR RF FR FF
    for (const CASE& c : {CASE{CDB_NEG_UNATE, "C(NEG: 6, 5), Cmin(2, 1)"},
                          CASE{CDB_NON_UNATE, "C(UNK: 4, 6, 7, 5), Cmin(0, 2, 3, 1)"}}) {
        cell->set_unateness(&nl, c.unateness);
        // With false the values replace the earlier ones: the second round prints 6 again, not 12.
        cell->set_or_add_all_delays(delays, false, corner());
        std::ostringstream out;
        cell->dump_delay(out, corner());
        EXPECT_EQ(out.str(), c.expected);
    }
    std::ostringstream bare;
    // The edge keeps the unateness of the last case, hence UNK; without a corner the values and
    // the whole Cmin part disappear.
    cell->dump_delay(bare, nullptr);
    EXPECT_EQ(bare.str(), "C(UNK)");
}

// The whole-netlist graph: names by kind, highlights, edge labels with the
// slack part and styles, a register's fan-in by kind.
TEST_F(TdbDump, WholeNetlistGraph) {
    EXPECT_EQ(graph(false), s_header + "\n}\n");
    TDB_NODE* pin = node("clk_in", TDB_NODE_OBJ_PIN);
    TDB_NODE* reg = node("r", TDB_NODE_OBJ_REG);
    TDB_NODE* comb = node("c");
    // The flag gives a combinational node the same filled style as a pin.
    comb->set_flags(TDB_OUTPUT_FLAG);
    edge(pin, reg, TDB_EDGE_FANIN_CLOCK);
    // The slack shows up as S5 in the label. The asynchronous and clock edges into the register
    // get no slack part at all.
    edge(comb, reg, TDB_EDGE_FANIN_SYNCH)->m_wc_slack = 5;
    edge(comb, reg, TDB_EDGE_FANIN_ASYNCH);
    // The cut makes the edge dashed. Its slack was never set, so the label shows the largest
    // 32-bit int.
    edge(pin, comb)->set_flags(TDB_EDGE_CUT_FLAG);
    const std::string hl = "style=filled,color=\".7 .3 1.0\"";
    // Nodes come in id order, each followed by its fan-in edges. The register's edges print as
    // synchronous, asynchronous, clock, although the clock edge was created first.
    EXPECT_EQ(graph(false), s_header + "\n" +                                                 //
                                "\"clk_in:IO0\"[" + hl + "];\n" +                             //
                                "\"R1\" [shape=box];\n" +                                     //
                                "\"C2\" -> \"R1\"[label=\"C(POS) S5\"];\n" +                  //
                                "\"C2\" -> \"R1\"[label=\"C(POS)\",style=dotted];\n" +        //
                                "\"clk_in:IO0\" -> \"R1\"[label=\"C(POS)\",style=bold];\n" +  //
                                "\"C2\"[" + hl + "];\n" +                                     //
                                "\"clk_in:IO0\" -> \"C2\"[label=\"C(POS) S2147483647\",style=dashed];\n" + "}\n");
    EXPECT_NE(graph(true).find("\"r\" [shape=box];"), std::string::npos);
}

// A cone crosses a register only through its clock unless the register is
// the start; shared parts print once; the marks are cleared afterwards.
TEST_F(TdbDump, FaninConesOfNamedNodes) {
    TDB_NODE* clk = node("clk", TDB_NODE_OBJ_PIN);
    TDB_NODE* d = node("d", TDB_NODE_OBJ_PIN);
    TDB_NODE* reg = node("r", TDB_NODE_OBJ_REG);
    TDB_NODE* a = node("a");
    TDB_NODE* out = node("o");
    edge(clk, reg, TDB_EDGE_FANIN_CLOCK);
    edge(d, reg, TDB_EDGE_FANIN_SYNCH);
    edge(reg, a);
    edge(d, a);
    edge(a, out);
    edge(d, out);
    const std::string through_register = cone("o");
    EXPECT_EQ(through_register.find("\"d:IO1\" -> \"R2\""), std::string::npos);  // not the register's data
    EXPECT_NE(through_register.find("\"clk:IO0\" -> \"R2\""), std::string::npos);
    // Pin d is reached twice (into a and into o) but described once.
    const std::string pin_line = "\"d:IO1\"[style=filled,color=\".7 .3 1.0\"];\n";
    const auto first = through_register.find(pin_line);
    // Must stop the test on failure: npos + 1 wraps to 0, and the next search would start over
    // from the beginning.
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(through_register.find(pin_line, first + 1), std::string::npos);
    const std::string from_register = cone("r");
    EXPECT_NE(from_register.find("\"d:IO1\" -> \"R2\""), std::string::npos);
    // Depth first, the reverse of the whole graph: a node's line follows its fan-in edges. For o,
    // pin d and its edge come first, then the branch through a, where d adds just the edge to C3.
    EXPECT_EQ(through_register, s_header +
                                    "\"d:IO1\"[style=filled,color=\".7 .3 1.0\"];\n"
                                    "\"d:IO1\" -> \"C4\"[label=\"C(POS)\"];\n"
                                    "\"d:IO1\" -> \"C3\"[label=\"C(POS)\"];\n"
                                    "\"clk:IO0\"[style=filled,color=\".7 .3 1.0\"];\n"
                                    "\"clk:IO0\" -> \"R2\"[label=\"C(POS)\",style=bold];\n"
                                    "\"R2\" [shape=box];\n"
                                    "\"R2\" -> \"C3\"[label=\"C(POS)\"];\n"
                                    "\"C3\"\n"
                                    "\"C3\" -> \"C4\"[label=\"C(POS)\"];\n"
                                    "\"C4\"\n}\n");
    EXPECT_EQ(from_register, s_header +
                                 "\"clk:IO0\"[style=filled,color=\".7 .3 1.0\"];\n"
                                 "\"clk:IO0\" -> \"R2\"[label=\"C(POS)\",style=bold];\n"
                                 "\"d:IO1\"[style=filled,color=\".7 .3 1.0\"];\n"
                                 "\"d:IO1\" -> \"R2\"[label=\"C(POS)\"];\n"
                                 "\"R2\" [shape=box];\n}\n");
    // An unknown name still gives a complete, empty graph.
    EXPECT_EQ(cone("missing"), s_header + "}\n");
    // The second cone depends on this too: it describes clk and d again although the first one had
    // visited both.
    for (TDB_NODE* n : {clk, d, reg, a, out}) EXPECT_FALSE(n->test_flags(TDB_SELECT_VISIT_FLAG));
}

// The cone of the end of a chain of a million nodes behind a pin: every
// node and edge once, the pin first.
TEST_F(TdbDump, FaninConeOfAMillionNodeChain) {
    // A walk that recursed once per node would go a million calls deep here.
    constexpr int NODES = 1000000;
    TDB_NODE* previous = node("p", TDB_NODE_OBJ_PIN);
    for (int i = 0; i < NODES; ++i) {
        // The pin holds id 0, so the node named c0 is C1 in the text.
        TDB_NODE* next = node("c" + std::to_string(i));
        edge(previous, next);
        previous = next;
    }
    std::istringstream text(cone("c" + std::to_string(NODES - 1)));
    std::string line, second, last;
    int lines = 0;
    for (; std::getline(text, line); ++lines) {
        if (lines == 5) second = line;
        last = line;
    }
    EXPECT_EQ(lines, 4 + 1 + 2 * NODES + 1);  // header, the pin, an edge and a node each, "}"
    EXPECT_EQ(second, "\"p:IO0\" -> \"C1\"[label=\"C(POS)\"];");
    EXPECT_EQ(last, "}");
}

// Cones chosen by settings read at each call share one graph; with
// tan_dump_select off nothing is written, with tan_dump_scc only component
// edges are followed.
TEST_F(TdbDump, ConesChosenBySettings) {
    TDB_NODE* a = node("a");
    TDB_NODE* b = node("b");
    TDB_NODE* c = node("c");
    edge(a, c)->set_flags(TDB_EDGE_SCC_FLAG);
    edge(b, c);
    std::ostringstream off;
    // The number in the setting is a node id: u2 selects c, the third node created.
    cfg_set_value("tan_select_u2", "on");
    nl.dump_select_from_ini(off, nullptr);
    // Not even the header is written.
    EXPECT_EQ(off.str(), "");
    cfg_set_value("tan_dump_select", "on");
    std::ostringstream all;
    nl.dump_select_from_ini(all, nullptr);
    EXPECT_NE(all.str().find("\"C1\" -> \"C2\""), std::string::npos);
    // Adds to the settings already on. Only the edge from a carries the component flag, so the one
    // from b drops out.
    cfg_set_value("tan_dump_scc", "on");
    std::ostringstream scc;
    nl.dump_select_from_ini(scc, nullptr);
    EXPECT_EQ(scc.str().find("\"C1\" -> \"C2\""), std::string::npos);
    EXPECT_NE(scc.str().find("\"C0\" -> \"C2\""), std::string::npos);
    for (const char* name : {"tan_select_u2", "tan_dump_select", "tan_dump_scc"}) cfg_clear_value(name);
}

// A register met in an earlier cone of the same graph, selected itself
// later, adds its data fan-in only.
TEST_F(TdbDump, RegisterSelectedAfterAnEarlierConeAddsItsDataFanin) {
    TDB_NODE* o = node("o");
    TDB_NODE* clk = node("clk", TDB_NODE_OBJ_PIN);
    TDB_NODE* d = node("d", TDB_NODE_OBJ_PIN);
    TDB_NODE* reg = node("r", TDB_NODE_OBJ_REG);
    edge(clk, reg, TDB_EDGE_FANIN_CLOCK);
    edge(d, reg, TDB_EDGE_FANIN_SYNCH);
    edge(reg, o);
    // Selects o (id 0) and the register (id 3); the cone of o is written first and reaches the
    // register through its clock.
    for (const char* name : {"tan_dump_select", "tan_select_u0", "tan_select_u3"}) cfg_set_value(name, "on");
    std::ostringstream out;
    nl.dump_select_from_ini(out, nullptr);
    for (const char* name : {"tan_dump_select", "tan_select_u0", "tan_select_u3"}) cfg_clear_value(name);
    EXPECT_EQ(out.str(), s_header +
                             "\"clk:IO1\"[style=filled,color=\".7 .3 1.0\"];\n"
                             "\"clk:IO1\" -> \"R3\"[label=\"C(POS)\",style=bold];\n"
                             "\"R3\" [shape=box];\n"
                             "\"R3\" -> \"C0\"[label=\"C(POS)\"];\n"
                             "\"C0\"\n"
                             "\"d:IO2\"[style=filled,color=\".7 .3 1.0\"];\n"
                             "\"d:IO2\" -> \"R3\"[label=\"C(POS)\"];\n}\n");
}

// The files: text and Graphviz companion, a sorted copy that leaves the
// netlist as it is, cone files, numbered dumps, and paths that cannot be
// opened (nothing written, nothing thrown).
TEST_F(TdbDump, FilesOfTheDumps) {
    // The relative file names below land here, and the count of numbered dumps scans the same
    // directory.
    FIO_TEMP_WORKING_DIR dir("tdb_dump");
    TDB_NODE* a = node("a");
    TDB_NODE* gone = node("gone");
    TDB_NODE* b = node("b", TDB_NODE_OBJ_REG);
    edge(a, b, TDB_EDGE_FANIN_SYNCH);
    // Leaves a hole at id 1. The text still reports num_nodes 3, and b stays R2.
    nl.delete_node(gone, false);

    FIO_PATH text("net.txt");
    nl.dump_to_file(&text, false);
    EXPECT_NE(dir.read("net.txt").find("<netlist num_nodes=\"3\""), std::string::npos);
    EXPECT_NE(dir.read("net.txt").find("id=\"R2\""), std::string::npos);  // ids included
    EXPECT_NE(dir.read("net.dot").find("\"C0\" -> \"R2\""), std::string::npos);
    FIO_PATH named_text("named.txt");
    nl.dump_to_file(&named_text, true);
    EXPECT_NE(dir.read("named.dot").find("\"a\" -> \"b\""), std::string::npos);

    FIO_PATH sorted("sorted.txt");
    // Bit 1 asks for the sorted copy. Sorting closes the hole, so b becomes R1 there.
    nl.dump_netlist(&sorted, corner(), 1 | 2 | 8);
    EXPECT_NE(dir.read("sorted.dot").find("\"C0\" -> \"R1\""), std::string::npos);  // renumbered copy
    EXPECT_EQ(nl.get_node(2), b);                                                   // the netlist itself is not

    FIO_PATH plain("plain.txt");
    nl.dump_netlist(&plain);
    EXPECT_TRUE(dir.exists("plain.txt"));
    EXPECT_FALSE(dir.exists("plain.dot"));
    cfg_set_value("tan_disable_dot_dump", "on");
    FIO_PATH no_dot("no_dot.txt");
    // The same call wrote net.dot above; the setting suppresses just the companion, not the text.
    nl.dump_to_file(&no_dot, false);
    cfg_clear_value("tan_disable_dot_dump");
    EXPECT_TRUE(dir.exists("no_dot.txt"));
    EXPECT_FALSE(dir.exists("no_dot.dot"));

    FIO_PATH cone_path("cone.txt");
    // Changes the caller's path object: cone.txt becomes cone.tandot, and that is the file
    // written.
    nl.dump_select_node_to_graphviz(&cone_path, "b", corner());
    EXPECT_EQ(cone_path.extension(), "tandot");
    EXPECT_NE(dir.read("cone.tandot").find("digraph drc {"), std::string::npos);

    nl.dump_sequential_netlist("pre", corner(), 0);
    // Repeating the identical call must produce a second file, not overwrite the first.
    nl.dump_sequential_netlist("pre", corner(), 0);
    int numbered = 0;
    // rfind with position 0 matches only at the start of the name, so this counts files by prefix.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::current_path()))
        numbered += entry.path().filename().string().rfind("tdb_netlist_", 0) == 0;
    EXPECT_EQ(numbered, 2);

    FIO_PATH nowhere("no_such_dir/net.txt");
    nl.dump_to_file(&nowhere, false);
    EXPECT_FALSE(dir.exists("no_such_dir"));
    // Returns true even though its file cannot be opened.
    EXPECT_TRUE(nl.verify_detailed_timing(&nowhere));
}

TEST_F(TdbDump, MemoryReportReturnsTheTotalOfItsLines) {
    const std::size_t empty = nl.debug_dump_memory_usage();
    TDB_NODE* a = node("a");
    edge(a, node("b"));
    // The reading of the empty netlist is the baseline. Greater-than with the - 1 means a growth
    // of at least 21516 for two nodes and one edge.
    EXPECT_GT(nl.debug_dump_memory_usage(), empty + 10248 + 11268 - 1);
}

}  // namespace
