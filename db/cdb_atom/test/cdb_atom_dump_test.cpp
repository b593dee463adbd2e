// Debug dumps: the ddump levels of netlists and atoms, the per-terminal text,
// dump_expr (also on a cyclic cone), the id-map dump, the Graphviz statements
// (ports, self-loops, label escaping) and the request-driven walk (order,
// depth limit, marks, a long chain). The dumps print addresses and ids, so
// each distinct address and id is replaced by a token in first-seen order
// before a text is compared with its expected form.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <algorithm>
#include <memory>
#include <set>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_dump.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/dump/dump.h"

namespace {

using namespace cdb_atom_test;

// Heap addresses become "@1", "@2", ... and atom ids "#1", "#2", ... in the
// order they first appear. The expression dump writes "0x" before an address
// that brings its own prefix; the pattern starts at the second one.
std::string normalize(const std::string& text) {
    // Only one hex digit, the 0, follows the first prefix in "0x0x7f12", so four digits cannot
    // match there and that "0x" stays in the result, as in "src(0x@1)". A short value such as 0x0
    // is left as it is.
    static const std::regex pattern("0x[0-9a-f]{4,}|(ID: |ID = )([0-9]+)");
    // Addresses and ids share this map. Id keys start with "id" and address keys with "0x", so the
    // two cannot collide, and a value seen again gets its earlier token.
    std::unordered_map<std::string, std::string> tokens;
    unsigned addresses = 0;
    unsigned ids = 0;
    std::string result;
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it) {
        const std::smatch& m = *it;
        result.append(last, m[0].first);
        // Group 1 takes part only when the id alternative matched. Its prefix is copied and just
        // the digits are replaced, so "ID: 57" and a later "ID = 57" both end in #1.
        if (m[1].matched) {
            const std::string key = "id" + m[2].str();
            auto found = tokens.find(key);
            if (found == tokens.end()) found = tokens.emplace(key, "#" + std::to_string(++ids)).first;
            result += m[1].str() + found->second;
        } else {
            auto found = tokens.find(m[0].str());
            if (found == tokens.end()) found = tokens.emplace(m[0].str(), "@" + std::to_string(++addresses)).first;
            result += found->second;
        }
        last = m[0].second;
    }
    // Copies what follows the last match, or the whole text when nothing matched.
    result.append(last, text.cend());
    return result;
}

// Runs the writer on a fresh stream and normalizes all it wrote in one go. Numbering restarts at
// @1 and #1 in each call, so tokens from two calls cannot be compared with each other.
template <typename F>
std::string dumped(F&& write) {
    std::ostringstream os;
    write(os);
    return normalize(os.str());
}

// The text before the id map and the id-map lines (in any order: the map's
// order follows the ids, which depend on the tests run before).
std::pair<std::string, std::multiset<std::string>> split_id_map(const std::string& text) {
    const std::size_t at = text.find("m_id_atom_map: ");
    if (at == std::string::npos) return {text, {}};
    // The 15 skipped characters are the marker itself, so the first line kept is the element
    // count. A multiset ignores order but still counts a repeated line.
    std::multiset<std::string> lines;
    std::istringstream rest(text.substr(at + 15));
    for (std::string line; std::getline(rest, line);) lines.insert(line);
    return {text.substr(0, at), lines};
}

// a -> b, both registers named in the top netlist.
struct TWO_FF {
    // Must stay the first member: the initializers of a and b below already use the builder.
    HIER_BUILDER h;
    TEST_ATOM* a = h.add_ff(h.top(), "a");
    TEST_ATOM* b = h.add_ff(h.top(), "b");
    TWO_FF() { out(a)->insert_fanout(in(b, DB_IPORT_DATAIN)); }
};

// The atom is @2 because the netlist header printed before it has taken @1. This text therefore
// fits only after that header.
const char* const ATOM_A_LEVEL1 = R"(    ((CDB_ATOM_NODE*)@2) ID: #1 top|a
        Input Count: 5
    Flags:       0
)";

// Tokens tie the two atoms together: a's output @4 drives @5, and b's input 1 is @5, driven by @4.
// @5 is numbered in a's fanout list, before b itself appears as @6. Output @7 drives nothing, so
// its line ends after the node.
const char* const ATOM_A_FULL = R"(    ((CDB_ATOM_NODE*)@2) ID: #1 top|a
        Input Count: 5
    Flags:       0
    Fanin List:  
            In 0 NULL
            In 1(@3) Node = @2 with no driver
               used as: d 
               index = 0

            In 2 NULL
            In 3 NULL
            In 4 NULL
    Fanout List: 
            Out 0(@4) Node = @2 drives @5
 flags 0               used as: q 
                literal_index = 0
                name_id = 0
    Parent netlist: ((CDB_ATOM_NETLIST*)@1) <root>
    ((CDB_ATOM_NODE*)@6) ID: #2 top|b
        Input Count: 5
    Flags:       0
    Fanin List:  
            In 0 NULL
            In 1(@5) Node = @6 driven by @4
               used as: d 
               index = 0

            In 2 NULL
            In 3 NULL
            In 4 NULL
    Fanout List: 
            Out 0(@7) Node = @6
 flags 0               used as: q 
                literal_index = 0
                name_id = 0
    Parent netlist: ((CDB_ATOM_NETLIST*)@1) <root>
)";

TEST(CdbAtomDump, NetlistDdumpLevels) {
    TWO_FF f;
    const std::string head = "((CDB_ATOM_NETLIST*)@1) <root>";
    // No terminals are printed at this level, so b is the third address seen, @3, and not @6 as in
    // the full text.
    const std::string level2 = head + "\n    #nodes: 2\n" + ATOM_A_LEVEL1 +
                               "    ((CDB_ATOM_NODE*)@3) ID: #2 top|b\n        Input Count: 5\n    Flags:       0\n";
    const std::multiset<std::string> map_lines = {"Number of elements: 2", "Atom #0 : ID = #1, name = top|a",
                                                  "Atom #1 : ID = #2, name = top|b"};
    // The number after "Atom #" is the place in the map while the ID token comes from the atom
    // lines above it. If the map lists b first, both lines change their text, which an unordered
    // comparison alone would not absorb.
    const std::multiset<std::string> map_lines_swapped = {"Number of elements: 2", "Atom #0 : ID = #2, name = top|b",
                                                          "Atom #1 : ID = #1, name = top|a"};
    struct CASE {
        unsigned long level;
        std::string text;
        bool has_map;
    };
    // Levels 0 and 1 differ only by the line end. Levels 2 and 3 add the atoms and the id map.
    const std::vector<CASE> cases = {{0, head, false},
                                     {1, head + "\n", false},
                                     {2, level2, true},
                                     {3, head + "\n    #nodes: 2\n" + ATOM_A_FULL, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.level);
        // The text is normalized before it is split, so the ids in the map lines get the same
        // tokens as the ids in the atom lines.
        const auto [text, lines] = split_id_map(dumped([&](std::ostream& os) { f.h.top()->ddump(os, c.level, 0); }));
        EXPECT_EQ(text, c.text);
        if (c.has_map) {
            EXPECT_TRUE(lines == map_lines || lines == map_lines_swapped);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
    // The indent pads the netlist lines; the atom ddump's own lines follow it.
    EXPECT_EQ(dumped([&](std::ostream& os) { f.a->ddump(os, 1, 2); }),
              "  ((CDB_ATOM_NODE*)@1) ID: #1 top|a\n      Input Count: 5\n    Flags:       0\n");
}

TEST(CdbAtomDump, ShortFormsAndFramedNodeDumps) {
    HIER_BUILDER h;
    // This atom never joins a netlist, so the test holds it in a unique_ptr. Without a netlist the
    // short form has no path to print and says so.
    std::unique_ptr<TEST_ATOM> loose(make_ff());
    EXPECT_EQ(normalize(loose->ddump_short()), "((CDB_ATOM_NODE*)@1) ID: #1 <no netlist>");
    CDB_ATOM_NODE* unnamed = make_ff();
    // Inside a netlist but without an instance name, the atom gets the other placeholder.
    h.top()->add_node(unnamed, true);
    EXPECT_EQ(normalize(unnamed->ddump_short()), "((CDB_ATOM_NODE*)@1) ID: #1 <no iname>");
    CDB_ATOM_BLACKBOX* bb = h.add_blackbox(h.top(), "B");
    CDB_ATOM_NETLIST* child = h.add_child(bb);
    // A child netlist has no "<root>"; it is identified by the short form of the blackbox it hangs
    // under, and the text ends with a newline.
    EXPECT_EQ(normalize(child->ddump_short()),
              "((CDB_ATOM_NETLIST*)@1) <Parent blackbox: ((CDB_ATOM_NODE*)@2) ID: #1 top|B>\n");
    // A blackbox without terminals still prints both list headings, with nothing under them.
    const std::string bb_dump = dumped([&](std::ostream& os) { bb->dump_node(os); });
    EXPECT_EQ(bb_dump,
              "======================================\nATOM: Type is BLACKBOX\n"
              "--------------------------------------\nAtom info and connnectivity:\n"
              "((CDB_ATOM_NODE*)@1) ID: #1 top|B\n    Input Count: 0\n    Flags:       0\n"
              "    Fanin List:  \n    Fanout List: \n"
              "Parent netlist: ((CDB_ATOM_NETLIST*)@2) <root>\n"
              "--------------------------------------\n");
    CDB_ATOM_BOUNDARY_PORT* port = h.add_input_port(child, "p");
    // Compares the first two lines only: 38 signs and a newline make 39, the type line with its
    // newline 28, together 67.
    EXPECT_EQ(dumped([&](std::ostream& os) { port->dump_node(os); }).substr(0, 67),
              "======================================\nATOM: Type is BOUNDARY_PORT\n");
    // A null map.
    EXPECT_EQ(dumped([&](std::ostream& os) { dump_id_atom_map(os, nullptr, 5); }), "map is nullptr!\n");
}

TEST(CdbAtomDump, InputTerminalConstantsAndInversion) {
    HIER_BUILDER h;
    TEST_ATOM* a = h.add_ff(h.top(), "a");
    TEST_ATOM* b = h.add_ff(h.top(), "b");
    struct CASE {
        CDB_ATOM_OTERM* source;
        bool invert;
        const char* tail;
    };
    // Without a driver the inversion picks the constant, VCC when plain and GND when inverted, and
    // the word "inverted" is not printed. The plain driven case is the one without a space before
    // the newline.
    const std::vector<CASE> cases = {{nullptr, false, " with no driver VCC \n"},
                                     {nullptr, true, " with no driver GND \n"},
                                     {out(a), true, " driven by @3 inverted \n"},
                                     {out(a), false, " driven by @3\n"}};
    for (const CASE& c : cases) {
        // Each pass adds another input to b, so the dumped terminal is new each time. It is @1,
        // its atom b is @2 and a driver, if there is one, is @3.
        CDB_ATOM_ITERM* iterm = b->insert_unordered_fanin(c.source, c.invert);
        const std::string text = dumped([&](std::ostream& os) { iterm->dump_iterm(os); });
        // Keeps the first line with its newline. If the dump held no newline, npos + 1 would wrap
        // to 0 and the empty string would fail the comparison.
        EXPECT_EQ(text.substr(0, text.find('\n') + 1), std::string("(@1) Node = @2") + c.tail);
    }
}

TEST(CdbAtomDump, ExprPrintsSharedConesPerPathAndStopsOnCycles) {
    HIER_BUILDER h;
    // s drives x and y; both drive z through two new inputs.
    TEST_ATOM* s = h.add_ff(h.top(), "s");
    TEST_ATOM* x = h.add_ff(h.top(), "x");
    TEST_ATOM* y = h.add_ff(h.top(), "y");
    TEST_ATOM* z = h.add_ff(h.top(), "z");
    out(s)->insert_fanout(in(x, DB_IPORT_DATAIN));
    out(s)->insert_fanout(in(y, DB_IPORT_DATAIN));
    // These inputs come on top of z's own data input, which stays without a driver and prints
    // first as "expr 1  ".
    z->insert_unordered_fanin(out(x), false);
    z->insert_unordered_fanin(out(y), false);
    // s's own input has no driver: "expr 1  " (no src).
    const std::string s_expr = "\texpr 1  ";
    // An entry is "expr N ", its source if it has one, the entries of that source's atom, then one
    // closing space. The part below s is written out under both x and y, with the same token @2
    // each time. The argument 1 puts a tab before each entry; the calls with 0 below print none.
    EXPECT_EQ(dumped([&](std::ostream& os) { z->dump_expr(os, 1); }),
              "\texpr 1  \texpr 2 src(0x@1)\texpr 1 src(0x@2)" + s_expr + " " +
                  " \texpr 3 src(0x@3)\texpr 1 src(0x@2)" + s_expr + " " + " ");
    // a -> b -> a: each atom is expanded once on the path, then the walk ends.
    TEST_ATOM* a = h.add_ff(h.top(), "a");
    TEST_ATOM* b = h.add_ff(h.top(), "b");
    out(a)->insert_fanout(in(b, DB_IPORT_DATAIN));
    out(b)->insert_fanout(in(a, DB_IPORT_DATAIN));
    // Two entries are open when the walk meets a again, hence the two closing spaces. @1 belongs
    // to b and @2 to a.
    EXPECT_EQ(dumped([&](std::ostream& os) { a->dump_expr(os, 0); }), "expr 1 src(0x@1)expr 1 src(0x@2)  ");
    // A self-loop stops at once.
    TEST_ATOM* c = h.add_ff(h.top(), "c");
    out(c)->insert_fanout(in(c, DB_IPORT_DATAIN));
    // One entry and one closing space: c's own output is named as the source but c is not entered
    // a second time.
    EXPECT_EQ(dumped([&](std::ostream& os) { c->dump_expr(os, 0); }), "expr 1 src(0x@1) ");
}

TEST(CdbAtomDump, GraphvizPortsSelfLoopsAndLabelEscaping) {
    TWO_FF f;
    // The atom's own statement comes first, so b is @1 and its driver a is @2. In the label,
    // backslash and n are two characters that Graphviz reads as a line break; only the end of a
    // statement is a real newline.
    EXPECT_EQ(dumped([&](std::ostream& os) { f.b->dump_graphviz_fanin(os, CDB_DUMP_STRUCT::OPTION_DRAW_PORTS); }),
              "\"@1\" [shape=record,label=\"{ <in> \\<in\\>|top\\|b\\n@1| <out> \\<out\\>}\"];\n"
              "\"@2\":out -> \"@1\":in;\n");
    // Without the port option the shape is a box and the edge names no end points. Here a is @1,
    // since it is the atom being dumped.
    EXPECT_EQ(dumped([&](std::ostream& os) { f.a->dump_graphviz_fanout(os, 0); }),
              "\"@1\" [shape=box,label=\"top\\|a\\n@1\"];\n\"@1\" -> \"@2\";\n");
    // The plain call writes the node statement without edges, although a drives b.
    EXPECT_EQ(dumped([&](std::ostream& os) { f.a->dump_graphviz(os); }),
              "\"@1\" [shape=box,label=\"top\\|a\\n@1\"];\n");
    // A self-loop runs from the input end point to the output end point both ways.
    TEST_ATOM* c = f.h.add_ff(f.h.top(), "c");
    out(c)->insert_fanout(in(c, DB_IPORT_DATAIN));
    const unsigned long ports = CDB_DUMP_STRUCT::OPTION_DRAW_PORTS;
    for (int fanin = 0; fanin < 2; ++fanin) {
        const std::string text = dumped([&](std::ostream& os) {
            if (fanin != 0)
                c->dump_graphviz_fanin(os, ports);
            else
                c->dump_graphviz_fanout(os, ports);
        });
        // Drops the node statement on the first line and checks the edge alone. Its direction is
        // the reverse of an ordinary edge, which goes from "out" to "in".
        EXPECT_EQ(text.substr(text.find('\n') + 1), "\"@1\":in -> \"@1\":out;\n");
    }
    // Every character that would end the quoted label or restructure the
    // record gets a backslash.
    TEST_ATOM* odd = f.h.add_ff(f.h.top(), "q\"\\{}<>");
    // The name is q"\{}<> and each of its special characters gains one backslash, as does the bar
    // in the path. The line break before the address is markup and is not escaped again.
    EXPECT_EQ(dumped([&](std::ostream& os) { odd->dump_graphviz_label(os, 0); }), "top\\|q\\\"\\\\\\{\\}\\<\\>\\n@1");
}

// chain[0] -> chain[1] -> ... in a netlist without names.
struct CHAIN {
    CDB_ATOM_NETLIST netlist;
    std::vector<CDB_ATOM_NODE*> atoms;
    // Atom i is wired to its predecessor once both are in the netlist. A length of 0 leaves the
    // vector empty, so a caller that uses back() needs at least 1.
    explicit CHAIN(unsigned length) {
        for (unsigned i = 0; i < length; ++i) {
            atoms.push_back(make_ff());
            netlist.add_node(atoms.back(), true);
            if (i > 0) out(atoms[i - 1])->insert_fanout(in(atoms[i], DB_IPORT_DATAIN));
        }
    }
};

// Collects the opening line of each node dump, in walk order. Searching backwards from position 0
// can match only at the start of a line, so the marker elsewhere in a line does not count.
std::vector<std::string> begin_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in_text(text);
    for (std::string line; std::getline(in_text, line);) {
        if (line.rfind("/* BEGIN DUMP NODE: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

// Uses the atom's real address. First-seen tokens would number the atoms @1, @2, @3 whatever the
// order, and so could not show a wrong walk order.
std::string begin_line(const CDB_ATOM_NODE* atom) {
    std::ostringstream os;
    os << "/* BEGIN DUMP NODE: " << static_cast<const void*>(atom) << " */";
    return os.str();
}

TEST(CdbAtomDump, WalkOrderDepthLimitMarksAndRestoredRequest) {
    HIER_BUILDER h;
    TEST_ATOM* a = h.add_ff(h.top(), "a");
    TEST_ATOM* b = h.add_ff(h.top(), "b");
    TEST_ATOM* c = h.add_ff(h.top(), "c");
    out(a)->insert_fanout(in(b, DB_IPORT_DATAIN));
    out(b)->insert_fanout(in(c, DB_IPORT_DATAIN));
    CDB_DUMP_STRUCT request;
    request.m_outputs = CDB_DUMP_STRUCT::OUTPUT_TEXT | CDB_DUMP_STRUCT::OUTPUT_MARK | CDB_DUMP_STRUCT::OUTPUT_GRAPH;
    request.m_neighborhood = CDB_DUMP_STRUCT::NEIGHBORHOOD_BOTH;
    std::ostringstream text, graph;
    b->dump_node_and_recurse(&request, text, graph);
    // The start atom comes first, then its fanin neighbour, then its fanout neighbour.
    EXPECT_EQ(begin_lines(text.str()), (std::vector<std::string>{begin_line(b), begin_line(a), begin_line(c)}));
    EXPECT_EQ(request.m_neighborhood, CDB_DUMP_STRUCT::NEIGHBORHOOD_BOTH);
    // The marks are read from terminals, not from the atoms. The input of a has no driver and the
    // output of c drives nothing, yet both must be marked, so marking is not limited to the
    // connections the walk follows.
    for (CDB_ATOM_NODE* atom : {a, b, c}) {
        EXPECT_NE(in(atom, DB_IPORT_DATAIN)->get_flags() & CDB_ATOM_NODE::CHECK_MARK, 0u);
    }
    EXPECT_NE(out(c)->get_flags() & CDB_ATOM_NODE::CHECK_MARK, 0u);
    // Marked atoms are not dumped again.
    std::ostringstream again, again_graph;
    a->dump_node_and_recurse(&request, again, again_graph);
    EXPECT_EQ(again.str(), "");
    // Marks outlast the walk that set them, so they are cleared before the next walk starts.
    h.top()->clear_all_flags();

    // Depth limit 0: the start atom's node statement only.
    request.m_outputs = CDB_DUMP_STRUCT::OUTPUT_GRAPH;
    // m_depth is given together with this option; the first walk above set neither.
    request.m_options = CDB_DUMP_STRUCT::OPTION_LIMIT_DEPTH;
    request.m_depth = 0;
    std::ostringstream none, limited;
    b->dump_node_and_recurse(&request, none, limited);
    EXPECT_EQ(normalize(limited.str()), "\"@1\" [shape=box,label=\"top\\|b\\n@1\"];\n");
    h.top()->clear_all_flags();
    // Depth 1 reaches the neighbours, which get only node statements, and the
    // budget comes back.
    request.m_depth = 1;
    std::ostringstream one;
    b->dump_node_and_recurse(&request, none, one);
    EXPECT_EQ(request.m_depth, 1);
    // The statement for b appears twice because its fanin part and its fanout part each open with
    // it. Then a (@2) and c (@3) follow without edges, as the depth is used up.
    EXPECT_EQ(normalize(one.str()),
              "\"@1\" [shape=box,label=\"top\\|b\\n@1\"];\n\"@2\" -> \"@1\";\n"
              "\"@1\" [shape=box,label=\"top\\|b\\n@1\"];\n\"@1\" -> \"@3\";\n"
              "\"@2\" [shape=box,label=\"top\\|a\\n@2\"];\n\"@3\" [shape=box,label=\"top\\|c\\n@3\"];\n");
    h.top()->clear_all_flags();
    // 7 stands for a value outside the defined neighborhoods, which must raise an internal error.
    request.m_neighborhood = 7;
    std::ostringstream bad;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(b->dump_node_and_recurse(&request, none, bad), "Undefined neighborhood type");
}

TEST(CdbAtomDump, WalkOverLongChainKeepsToItsOwnStack) {
    // One nested call per atom would go 200000 levels deep here, which is the case this length is
    // meant to rule out.
    CHAIN chain(200000);
    CDB_DUMP_STRUCT request;
    request.m_outputs = CDB_DUMP_STRUCT::OUTPUT_GRAPH;
    request.m_neighborhood = CDB_DUMP_STRUCT::NEIGHBORHOOD_FANIN;
    std::ostringstream text, graph;
    // Starts at the last atom, because a fanin walk runs against the direction of the chain.
    chain.atoms.back()->dump_node_and_recurse(&request, text, graph);
    std::size_t statements = 0;
    for (const char ch : graph.str()) statements += ch == '\n';
    // Each statement ends in one newline. There are 200000 node statements and 199999 edges, since
    // the first atom has no driver: 399999 in all.
    EXPECT_EQ(statements, 2u * 200000u - 1u);
}

TEST(CdbAtomDump, NetlistDumpToStreamAndRequestFile) {
    TWO_FF f;
    const std::string all = dumped([&](std::ostream& os) { f.h.top()->dump_netlist(os); });
    EXPECT_EQ(all.rfind("Netlist is:\n", 0), 0u);
    // Two atoms with two rules of 38 dashes each. A dash anywhere else in the dump, such as in an
    // atom name, would upset the count.
    EXPECT_EQ(std::count(all.begin(), all.end(), '-'), 4 * 38);

    CDB_DUMP_STRUCT request;
    // The process id keeps test processes that run at the same time in one directory from writing
    // to the same file.
    request.m_text_file_name = "cdb_atom_dump_test_" + std::to_string(::getpid()) + ".txt";
    request.m_outputs = CDB_DUMP_STRUCT::OUTPUT_TEXT;
    request.m_options = CDB_DUMP_STRUCT::OPTION_NEW_FILE;
    // Opens the file anew on each call, so it returns what is on disk at that moment.
    auto file_text = [&] {
        std::ifstream in_file(request.m_text_file_name);
        std::stringstream content;
        content << in_file.rdbuf();
        return content.str();
    };
    f.h.top()->dump_netlist(&request);
    const std::string once = file_text();
    // The file has its own frame in place of the 12 characters "Netlist is:" and newline. That
    // heading holds no address or id, so removing it after normalization leaves the token numbers
    // as they were.
    EXPECT_EQ(normalize(once), "/* BEGIN DUMP */\n" + all.substr(12) + "/* END DUMP */\n");
    request.m_options = 0;
    f.h.top()->new_dump_netlist(&request);
    // Without the new-file option the second dump is appended. The raw texts can be compared
    // because the same atoms, at the same addresses, are dumped twice.
    EXPECT_EQ(file_text(), once + once);
    request.m_outputs = 0;
    request.m_options = CDB_DUMP_STRUCT::OPTION_NEW_FILE;
    f.h.top()->dump_netlist(&request);  // no text asked: the file is left alone
    EXPECT_EQ(file_text(), once + once);
    std::remove(request.m_text_file_name.c_str());
}

}  // namespace
