// Debug dumps and connectivity queries of the timing netlist: dot graphs,
// connectivity reports and paths, fan-in and fan-out lists, the model
// description and the nets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"
#include "ddb/dcalc/test/dcalc_wired_model.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_netlist";

// std::getline drops the newline and gives no extra entry for the one that ends the text, but it
// keeps blank lines: "a\n\n" becomes {"a", ""}. The line counts and indices checked below rely on
// this.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// These four lines must open a dot file in this order. With a closing brace added they are also
// the whole expected file of a dump without edges.
const std::vector<std::string> DOT_HEADER = {"digraph bcm {", "center = true", "size=\"7.5,10\"", "fontsize=30"};

// The edge lines of a dot file, sorted; checks the header and the end.
std::vector<std::string> dot_edges(const std::string& file) {
    std::vector<std::string> lines = lines_of(FIO_TEMP_DIR::read_file(file));
    EXPECT_GE(lines.size(), 5u);
    // EXPECT_GE records a failure but does not stop, so this return keeps begin() + 4 and end() -
    // 1 from crossing in a short file. Five lines is the smallest valid file, four of header and
    // the brace, and gives an empty edge list.
    if (lines.size() < 5) return {};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), DOT_HEADER);
    EXPECT_EQ(lines.back(), "}");
    std::vector<std::string> edges(lines.begin() + 4, lines.end() - 1);
    // Sorting frees the expected lists from the order in which edges are written. Duplicates stay,
    // so an edge written twice still fails the comparison.
    std::sort(edges.begin(), edges.end());
    return edges;
}

// u1 in mode m_slow: its edge a -> z has no data there and is disabled.
void configure_u1_slow(DCALC_NETLIST_FIXTURE& f, DCALC_TIMING_NETLIST_IMPL& netlist) {
    // A failed ASSERT_TRUE returns from this helper only. The calling test goes on with the
    // failure recorded and the instance not fully configured.
    ASSERT_TRUE(netlist.set_bcm_attribute(dcalc_bcm_sym("speed"), dcalc_bcm_sym("slow"), f.inst("top/u1")));
    ASSERT_TRUE(netlist.set_bcm_attribute(dcalc_bcm_sym("ctl"), std::uint64_t{2}, f.inst("top/u1")));
}

}  // namespace

TEST(DcalcNetlistDumps, DotFilesHoldTheEnabledFanout) {
    DCALC_NETLIST_FIXTURE f;
    FIO_TEMP_DIR dir;
    auto netlist = f.make_netlist();
    netlist->dump_dot_file(dir.at("top.dot").c_str());
    // Wires are gray. The edge a -> z is blue and b -> z, in the next dump, is red;
    // DescriptionListsInstancesModesAndEdges lists them as POS and NEG. The edge from u1/b is
    // absent here although it is enabled, as the dump started at that pin shows.
    EXPECT_EQ(dot_edges(dir.at("top.dot")), (std::vector<std::string>{
                                                "\"top/in\" -> \"top/u1/a\" [color=gray];",
                                                "\"top/u1/a\" -> \"top/u1/z\" [color=blue];",
                                                "\"top/u1/z\" -> \"top/out\" [color=gray];",
                                            }));
    netlist->dump_pin_fanout_dot_file(f.pin("top/u1/b"), dir.at("b.dot").c_str());
    EXPECT_EQ(dot_edges(dir.at("b.dot")), (std::vector<std::string>{
                                              "\"top/u1/b\" -> \"top/u1/z\" [color=red];",
                                              "\"top/u1/z\" -> \"top/out\" [color=gray];",
                                          }));

    auto slow = f.make_netlist();
    configure_u1_slow(f, *slow);
    slow->dump_dot_file(dir.at("slow.dot").c_str());
    // Disabling a -> z also takes top/u1/z -> top/out out of the dump: that wire is not itself
    // disabled, but the walk no longer gets to z.
    EXPECT_EQ(dot_edges(dir.at("slow.dot")), (std::vector<std::string>{"\"top/in\" -> \"top/u1/a\" [color=gray];"}));
    // The buffer's edge has no data in any mode: nothing but the frame.
    slow->dump_inst_dot_file(f.inst("top/b1"), dir.at("b1.dot").c_str());
    std::vector<std::string> frame = DOT_HEADER;
    frame.push_back("}");
    EXPECT_EQ(lines_of(FIO_TEMP_DIR::read_file(dir.at("b1.dot"))), frame);
    // A file that cannot be opened is the write failure naming it and why.
    try {
        // The next line runs only if nothing is thrown. An exception of another type is not caught
        // here and fails the test through gtest.
        slow->dump_dot_file(dir.at("no/such/folder.dot").c_str());
        ADD_FAILURE() << "the dot file was written into a missing folder";
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.what(), "Cannot write " + dir.at("no/such/folder.dot") + ": No such file or directory");
    }
}

TEST(DcalcNetlistDumps, FanoutEdgesOfAChainDeeperThanTheCallStack) {
    // A walk that used one call frame per pin would need 200000 nested frames here.
    constexpr int PINS = 200000;
    std::vector<WIRED_MODEL::PIN> pins;
    for (int i = 0; i < PINS; ++i) pins.push_back({"p" + std::to_string(i), DCALC_PIN_TYPE_INOUT, false});
    WIRED_MODEL chain(pins);
    for (int i = 0; i + 1 < PINS; ++i) chain.wire("p" + std::to_string(i), "p" + std::to_string(i + 1));
    // The interface is given the address of chain.model. The chain is declared before the netlist
    // and so is destroyed after it; keep that order.
    DCALC_TIMING_NETLIST_IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&chain.model)};
    KTL_HASH_SET_LITE<int> edges;
    netlist.get_pin_fanout_edges(&chain.pin("p0"), edges);
    // A chain of n pins has n - 1 wires, so 199999 edges are expected. The result is a set, so an
    // edge met twice would count once.
    EXPECT_EQ(edges.size(), static_cast<std::uint32_t>(PINS - 1));
}

// The path search along a chain of a million wires: one path, down the
// whole chain, and none to a pin the chain never reaches.
TEST(DcalcNetlistDumps, PathSearchAlongAMillionPinChain) {
    constexpr int PINS = 1000000;
    std::vector<WIRED_MODEL::PIN> pins;
    for (int i = 0; i < PINS; ++i) pins.push_back({"p" + std::to_string(i), DCALC_PIN_TYPE_INOUT, false});
    // This pin gets no wire, which makes it the unreachable target of the second search.
    pins.push_back({"aside", DCALC_PIN_TYPE_INOUT, false});
    WIRED_MODEL chain(pins);
    for (int i = 0; i + 1 < PINS; ++i) chain.wire("p" + std::to_string(i), "p" + std::to_string(i + 1));
    DCALC_TIMING_NETLIST_IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&chain.model)};
    FIO_TEMP_DIR dir;
    const std::string file = dir.at("paths.txt");
    netlist.find_connectivity(DCALC_PORT_ID(chain.id("p0")), DCALC_PORT_ID(chain.id("p999999")), file.c_str());
    std::ifstream in(file);
    std::string line, last_pin;
    int lines = 0;
    for (; std::getline(in, line); ++lines) {
        if (lines == 1) {
            EXPECT_EQ(line, "VALID: top/p0 - PATH_START");
        } else if (lines == PINS) {
            last_pin = line;
        }
    }
    EXPECT_EQ(lines, PINS + 3);  // a header line, one per pin, the closing line and a blank one
    EXPECT_EQ(last_pin, "VALID: top/p999999 - NET_RC (INSTANCE_ID: -1, EDGE_ID: -1)");

    // The same file name is used again, so the empty result also shows that a search without a
    // path leaves nothing of the earlier report behind.
    netlist.find_connectivity(DCALC_PORT_ID(chain.id("p0")), DCALC_PORT_ID(chain.id("aside")), file.c_str());
    EXPECT_EQ(FIO_TEMP_DIR::read_file(file), "");
}

TEST(DcalcNetlistDumps, ConnectivityReportStopsAtTheMaximumLevelAndAtPinsOnThePath) {
    DCALC_NETLIST_FIXTURE f;
    FIO_TEMP_DIR dir;
    auto netlist = f.make_netlist();
    const std::string file = dir.at("report.txt");
    testing::internal::CaptureStdout();
    // With a maximum of 1 even the direct neighbours are at the limit, so the marker takes the
    // place of their LEVEL lines on both sides.
    netlist->print_all_fanouts_and_fanins(f.pin("top/u1/a"), file.c_str(), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "See " + file + "\n");
    EXPECT_EQ(FIO_TEMP_DIR::read_file(file),
              "Source Pins:\nREACHED MAXIMUM LEVEL OF 1, THIS PIN HAS DEEP CONNECTIVITY\n"
              "\nDestination Pins:\nREACHED MAXIMUM LEVEL OF 1, THIS PIN HAS DEEP CONNECTIVITY\n\n\n");

    // d <-> e: the loop ends where the walk meets a pin of its path.
    WIRED_MODEL loop({{"d", DCALC_PIN_TYPE_INOUT, false}, {"e", DCALC_PIN_TYPE_INOUT, false}});
    loop.wire("d", "e");
    loop.wire("e", "d");
    DCALC_TIMING_NETLIST_IMPL wired{DCALC_TIMING_MODULES_INTERFACE(&loop.model)};
    testing::internal::CaptureStdout();
    // The maximum of 5 is not what ends this walk: from d it reaches e at level 1, and the next
    // pin would be d again, which is already on the path.
    wired.print_all_fanouts_and_fanins(DCALC_PORT_ID(loop.id("d")), file.c_str(), 5);
    // The text is not needed, but the call is: it ends the capture, and gtest allows only one
    // stdout capture at a time.
    testing::internal::GetCapturedStdout();
    const std::vector<std::string> lines = lines_of(FIO_TEMP_DIR::read_file(file));
    // The seven lines are a heading, one LEVEL line and a blank line for the sources, then a
    // heading, one LEVEL line and two blank lines for the destinations. It is an ASSERT because
    // the indexing below needs them all.
    ASSERT_EQ(lines.size(), 7u) << FIO_TEMP_DIR::read_file(file);
    EXPECT_EQ(lines[0], "Source Pins:");
    // rfind with position 0 can match only at the start, so this is a prefix test. The rest of the
    // line is compared in ConnectivityReportOfABranchingNet.
    EXPECT_EQ(lines[1].rfind("LEVEL: 1 - top/e - NET_RC", 0), 0u) << lines[1];
    EXPECT_EQ(lines[3], "Destination Pins:");
    EXPECT_EQ(lines[4].rfind("LEVEL: 1 - top/e - NET_RC", 0), 0u) << lines[4];

    // A file that cannot be written is the write failure naming it and why.
    const std::string unwritable = dir.at("no/such/folder.txt");
    const std::string failure = "Cannot write " + unwritable + ": No such file or directory";
    try {
        netlist->print_all_fanouts_and_fanins(f.pin("top/u1/a"), unwritable.c_str(), 3);
        ADD_FAILURE() << "print_all_fanouts_and_fanins wrote " << unwritable;
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.what(), failure);
    }
    try {
        netlist->find_connectivity(f.pin("top/u1/a"), f.pin("top/out"), unwritable.c_str());
        ADD_FAILURE() << "find_connectivity wrote " << unwritable;
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.what(), failure);
    }
}

// The wires of PathSearchPassesOverPinsOnThePath seen from d: the report
// walks fan-in and fan-out to the maximum level, passing over pins of the
// current path only.
TEST(DcalcNetlistDumps, ConnectivityReportOfABranchingNet) {
    WIRED_MODEL wired({{"a", DCALC_PIN_TYPE_INOUT, false},
                       {"b", DCALC_PIN_TYPE_INOUT, false},
                       {"c", DCALC_PIN_TYPE_INOUT, false},
                       {"d", DCALC_PIN_TYPE_INOUT, false},
                       {"e", DCALC_PIN_TYPE_INOUT, false}});
    // The first element names std::pair so that the element type of the list can be deduced; bare
    // braces alone would not give one. The order of the wires matters, as the expected report
    // lists neighbours in this order.
    for (const auto& [from, to] :
         {std::pair{"a", "b"}, {"a", "c"}, {"c", "b"}, {"b", "d"}, {"c", "d"}, {"d", "a"}, {"d", "e"}}) {
        wired.wire(from, to);
    }
    DCALC_TIMING_NETLIST_IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&wired.model)};
    FIO_TEMP_DIR dir;
    const std::string file = dir.at("report.txt");
    testing::internal::CaptureStdout();
    netlist.print_all_fanouts_and_fanins(DCALC_PORT_ID(wired.id("d")), file.c_str(), 3);
    testing::internal::GetCapturedStdout();
    // Builds one expected line, indented by one space less than its level: at(2, "c") is " LEVEL:
    // 2 - top/c - NET_RC (top level) (output loaded)".
    const auto at = [](int level, const char* pin) {
        return std::string(static_cast<std::size_t>(level - 1), ' ') + "LEVEL: " + std::to_string(level) + " - top/" +
               pin + " - NET_RC (top level) (output loaded)\n";
    };
    const std::string deep = "  REACHED MAXIMUM LEVEL OF 3, THIS PIN HAS DEEP CONNECTIVITY\n";
    // Fan-in of d: b comes from a, whose only source d is on the path, and from c, whose source a
    // would be at level 3 and gives the marker. Then c comes from a, which again leads only to d.
    // Fan-out: d -> a -> b stops at d; d -> a -> c gives the marker for b, which was listed in a
    // sibling branch but is not on this path, and passes over d; e has no fan-out.
    EXPECT_EQ(FIO_TEMP_DIR::read_file(file), "Source Pins:\n" + at(1, "b") + at(2, "a") + at(2, "c") + deep +
                                                 at(1, "c") + at(2, "a") + "\nDestination Pins:\n" + at(1, "a") +
                                                 at(2, "b") + at(2, "c") + deep + at(1, "e") + "\n\n");
}

// A report as deep as a chain of thousands of wires, on a thread whose
// small stack a call frame per level would overflow.
TEST(DcalcNetlistDumps, ConnectivityReportAsDeepAsALongChain) {
    constexpr int PINS = 3000;
    std::vector<WIRED_MODEL::PIN> pins;
    for (int i = 0; i < PINS; ++i) pins.push_back({"p" + std::to_string(i), DCALC_PIN_TYPE_INOUT, false});
    WIRED_MODEL chain(pins);
    for (int i = 0; i + 1 < PINS; ++i) chain.wire("p" + std::to_string(i), "p" + std::to_string(i + 1));
    DCALC_TIMING_NETLIST_IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&chain.model)};
    FIO_TEMP_DIR dir;
    const std::string file = dir.at("report.txt");
    testing::internal::CaptureStdout();
    // The limit of PINS - 1 = 2999 equals the level of the last pin, so the walk goes down the
    // whole chain and meets the limit exactly at p2999.
    dcalc_run_on_small_stack(
        [&] { netlist.print_all_fanouts_and_fanins(DCALC_PORT_ID(chain.id("p0")), file.c_str(), PINS - 1); });
    testing::internal::GetCapturedStdout();
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // A line at level n starts with n - 1 spaces, about 4.5 million in the whole file, so the
        // indentation is dropped while reading. A blank line has no such character, and
        // substr(npos) would throw, hence the separate case.
        const std::size_t text = line.find_first_not_of(' ');
        lines.push_back(text == std::string::npos ? "" : line.substr(text));
    }
    // p0 has no fan-in: "Source Pins:", a blank line, "Destination Pins:",
    // then one line per pin of the chain after p0 (the last at the maximum
    // level), and two blank lines.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(3 + PINS - 1 + 2));
    EXPECT_EQ(lines[3].rfind("LEVEL: 1 - top/p1 - NET_RC", 0), 0u) << lines[3];
    // The pin at level n stands at index n + 2, so index 3000 is level 2998. The marker at index
    // 3001 stands in for p2999.
    EXPECT_EQ(lines[PINS].rfind("LEVEL: 2998 - top/p2998 - NET_RC", 0), 0u) << lines[PINS];
    EXPECT_EQ(lines[PINS + 1], "REACHED MAXIMUM LEVEL OF 2999, THIS PIN HAS DEEP CONNECTIVITY");
}

TEST(DcalcNetlistDumps, PathSearchReportsEverySimplePath) {
    DCALC_NETLIST_FIXTURE f;
    // A second wire beside top/in -> top/u1/a: two paths.
    f.model->get_full_graph().add_edge(f.pin_id("top/in"), f.pin_id("top/u1/a"), DCALC_TIMING_EDGE_RELATIVE_HANDLE{});
    FIO_TEMP_DIR dir;
    auto netlist = f.make_netlist();
    const std::string file = dir.at("paths.txt");
    netlist->find_connectivity(f.pin("top/in"), f.pin("top/out"), file.c_str());
    // The instance number comes from the fixture, so it is looked up and not written as a
    // constant. Wires belong to no instance and print -1 for both numbers.
    const std::string u1 = std::to_string(f.inst("top/u1").get_int_data());
    const std::string path =
        "PHYSICAL PATH FOUND:\n"
        "VALID: top/in - PATH_START\n"
        "VALID: top/u1/a - NET_RC (INSTANCE_ID: -1, EDGE_ID: -1)\n"
        "VALID: top/u1/z - COMBINATIONAL (INSTANCE_ID: " +
        u1 +
        ", EDGE_ID: 0)\n"
        "VALID: top/out - NET_RC (INSTANCE_ID: -1, EDGE_ID: -1)\n"
        "PHYSICAL PATH IS VALID IN CURRENT CONFIGURATION\n\n";
    // The parallel wires join the same two pins and the report prints no number for a wire, so the
    // two paths read exactly alike. One copy would mean that parallel edges had been merged.
    EXPECT_EQ(FIO_TEMP_DIR::read_file(file), path + path);

    // When start and target are the same pin, the path is that pin alone, with a PATH_START line
    // and no step.
    netlist->find_connectivity(f.pin("top/u1/z"), f.pin("top/u1/z"), file.c_str());
    EXPECT_EQ(FIO_TEMP_DIR::read_file(file),
              "PHYSICAL PATH FOUND:\nVALID: top/u1/z - PATH_START\nPHYSICAL PATH IS VALID IN CURRENT "
              "CONFIGURATION\n\n");

    auto slow = f.make_netlist();
    configure_u1_slow(f, *slow);
    // A path broken by a disabled edge is left out altogether; it is not reported as an invalid
    // one.
    slow->find_connectivity(f.pin("top/in"), f.pin("top/out"), file.c_str());
    EXPECT_EQ(FIO_TEMP_DIR::read_file(file), "") << "the disabled edge is not followed";
}

// Wires a -> b, a -> c, c -> b, b -> d, c -> d, d -> a and d -> e: three
// paths from a to e, in edge-list order; d -> a leads back onto the path.
TEST(DcalcNetlistDumps, PathSearchPassesOverPinsOnThePath) {
    WIRED_MODEL wired({{"a", DCALC_PIN_TYPE_INOUT, false},
                       {"b", DCALC_PIN_TYPE_INOUT, false},
                       {"c", DCALC_PIN_TYPE_INOUT, false},
                       {"d", DCALC_PIN_TYPE_INOUT, false},
                       {"e", DCALC_PIN_TYPE_INOUT, false}});
    for (const auto& [from, to] :
         {std::pair{"a", "b"}, {"a", "c"}, {"c", "b"}, {"b", "d"}, {"c", "d"}, {"d", "a"}, {"d", "e"}}) {
        wired.wire(from, to);
    }
    DCALC_TIMING_NETLIST_IMPL netlist{DCALC_TIMING_MODULES_INTERFACE(&wired.model)};
    FIO_TEMP_DIR dir;
    const std::string file = dir.at("paths.txt");
    netlist.find_connectivity(DCALC_PORT_ID(wired.id("a")), DCALC_PORT_ID(wired.id("e")), file.c_str());
    // Takes the pins after the start; a is fixed as the start line, and every step is a wire.
    const auto path = [](std::initializer_list<const char*> pins) {
        std::string text = "PHYSICAL PATH FOUND:\nVALID: top/a - PATH_START\n";
        for (const char* pin : pins) {
            text += std::string("VALID: top/") + pin + " - NET_RC (INSTANCE_ID: -1, EDGE_ID: -1)\n";
        }
        return text + "PHYSICAL PATH IS VALID IN CURRENT CONFIGURATION\n\n";
    };
    // Depth first in wire order: a, b, d passes over d -> a and ends at e. The search then backs
    // up to a and goes through c, first by b and then straight to d. Pins b and d are used again
    // because they have left the path; marking pins as visited for good would find only the first
    // path.
    EXPECT_EQ(FIO_TEMP_DIR::read_file(file),
              path({"b", "d", "e"}) + path({"c", "b", "d", "e"}) + path({"c", "d", "e"}));
}

TEST(DcalcNetlistDumps, FanoutListsSeeEveryEdgeArcListsOnlyEnabledOnes) {
    DCALC_NETLIST_FIXTURE f;
    auto netlist = f.make_netlist();
    configure_u1_slow(f, *netlist);
    // The entry already in the vector shows that get_fanout appends and does not clear, which is
    // why the vector is cleared before get_fanin.
    std::vector<std::string> names{"kept"};
    netlist->get_fanout(f.pin("top/u1/a"), names);
    // z is listed although the slow mode disables a -> z; get_fanout_arcs below leaves that same
    // edge out.
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "top/u1/z"}));
    names.clear();
    netlist->get_fanin(f.pin("top/u1/z"), names);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"top/u1/a", "top/u1/b"}));

    std::vector<int> arcs;
    netlist->get_fanout_arcs(f.pin("top/u1/a"), arcs);
    EXPECT_EQ(arcs, std::vector<int>{});
    netlist->get_fanin_arcs(f.pin("top/u1/z"), arcs);
    // Only b -> z is enabled into z in this mode. The ASSERT guards arcs[0] on the next line.
    ASSERT_EQ(arcs.size(), 1u);
    // Arc numbers are indices into the edge list of the full graph, so the source pin can be
    // looked up there.
    EXPECT_EQ(f.model->get_full_graph().get_edges()[static_cast<std::size_t>(arcs[0])].m_source, f.pin_id("top/u1/b"));
}

TEST(DcalcNetlistDumps, DescriptionListsInstancesModesAndEdges) {
    DCALC_NETLIST_FIXTURE f;
    FIO_TEMP_DIR dir;
    auto netlist = f.make_netlist();
    configure_u1_slow(f, *netlist);
    netlist->dump_description(dir.at("description.txt").c_str());
    // The dump is read back through the netlist parser, so the test checks records and fields and
    // not spacing or layout.
    DCALC_NETLIST_PARSER read;
    ASSERT_TRUE(read.parse_file(dir.at("description.txt")));
    using RECORDS = std::vector<DCALC_NETLIST_PARSER::RECORD>;
    // Copies the records of one keyword and sorts them, so the order in which they are written
    // does not matter. Expected lists must be in sorted order too.
    const auto records = [&read](const char* keyword) {
        const auto data = read.get_data(keyword);
        RECORDS all(data.begin(), data.end());
        std::sort(all.begin(), all.end());
        return all;
    };
    const std::string u1 = std::to_string(f.inst("top/u1").get_int_data());
    const std::string u2 = std::to_string(f.inst("top/u2").get_int_data());
    const std::string b1 = std::to_string(f.inst("top/b1").get_int_data());
    const std::string top = std::to_string(f.inst("top").get_int_data());
    RECORDS instances{{u1, "top/u1", "MODE", "m_slow"},
                      {u2, "top/u2", "MODE", "NOT_APPLICABLE"},
                      {b1, "top/b1", "MODE", "NOT_APPLICABLE"},
                      {top, "top", "MODE", "NOT_APPLICABLE"}};
    // The first field is a number held as text and known only at run time, so the order cannot be
    // written out by hand. Text order puts "10" before "9", which does no harm as both sides are
    // sorted alike.
    std::sort(instances.begin(), instances.end());
    EXPECT_EQ(records("INSTANCE"), instances);
    // The helper also sets ctl on u1, but only speed is expected among the attributes.
    EXPECT_EQ(records("ATTRIBUTES"), (RECORDS{{"top/u1", "speed", "slow"}}));
    // These rows are already in sorted order, by the first field and then the pin names; a new row
    // must go in its sorted place. The data and mode columns are independent: b1 has no data yet
    // is valid, while u1/a has data but is invalid in m_slow.
    RECORDS edges{
        {"0", "top/b1/i", "top/b1/o", "COMBINATIONAL", "POS", "NO_TIMING_DATA", "VALID_IN_MODE"},
        {"0", "top/u1/a", "top/u1/z", "COMBINATIONAL", "POS", "HAS_TIMING_DATA", "INVALID_IN_MODE"},
        {"0", "top/u2/a", "top/u2/z", "COMBINATIONAL", "POS", "HAS_TIMING_DATA", "VALID_IN_MODE"},
        {"1", "top/u1/b", "top/u1/z", "COMBINATIONAL", "NEG", "HAS_TIMING_DATA", "VALID_IN_MODE"},
        {"1", "top/u2/b", "top/u2/z", "COMBINATIONAL", "NEG", "HAS_TIMING_DATA", "VALID_IN_MODE"},
    };
    EXPECT_EQ(records("EDGE"), edges);
    // For these two keywords only the presence of records is checked, not their contents.
    EXPECT_FALSE(read.get_data("MODULE").empty());
    EXPECT_FALSE(read.get_data("PIN_INSTANCE").empty());
}

TEST(DcalcNetlistDumps, NetsOfTheFirstCorner) {
    DCALC_NETLIST_FIXTURE f;
    f.corner_models[0]->m_net_manager.m_nets.clear();  // the fixture's nets name pins of no model
    FIO_TEMP_DIR dir;
    // The netlist is a temporary that is gone at the end of this statement, so the file is looked
    // for after its destruction. It must exist even with no nets in the first corner.
    f.make_netlist()->dump_nets(dir.at("nets.txt").c_str());
    EXPECT_TRUE(std::filesystem::exists(dir.at("nets.txt")));
    // This netlist is built from the model alone, with no corner models. dump_nets must then
    // return without throwing and without creating a file.
    DCALC_TIMING_NETLIST_IMPL cornerless{DCALC_TIMING_MODULES_INTERFACE(f.model.get())};
    cornerless.dump_nets(dir.at("none.txt").c_str());
    EXPECT_FALSE(std::filesystem::exists(dir.at("none.txt")));
}
