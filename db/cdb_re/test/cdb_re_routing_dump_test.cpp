// Text dumps of a routing store, compared with golden texts in the fixed
// layout, and the display names of terminals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/test/cdb_re_routing_build_fixture.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/ksym/ksym.h"

namespace {

// oport and iport differ in the symbol namespace alone. A source record takes a symbol from this
// one and a sink record one from iport, and the dumps below label the two kinds of port line
// "oport" and "iport".
KSYM oport(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE), name); }
KSYM iport(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE), name); }

// VIEW is a tag type: a default-made value of it tells debug_dump how to treat routing registers.
// The whole text is returned, so tests can compare blank lines and order as well as content.
template <typename VIEW>
std::string dump(const CDB_RE_ROUTING& r) {
    std::ostringstream os;
    r.debug_dump(os, VIEW());
    return os.str();
}
std::string split_dump(const CDB_RE_ROUTING& r) { return dump<CDB_RE_ROUTING_HIPI_SPLIT>(r); }
std::string skip_dump(const CDB_RE_ROUTING& r) { return dump<CDB_RE_ROUTING_HIPI_SKIP>(r); }

// One net, built from the array notation: source 11, elements 105 and 107,
// sink 22 under 107; element 109 and sink 32 under the source.
void build_net(CDB_RE_ROUTING& r) { r.create_from_array({11, 105, 107, 22, 11, 109, 32}); }

}  // namespace

// With no trees the text is the three counts, one blank line that closes the header, and a tail of
// two blank lines and the counter. The same pieces surround the trees in the larger dumps.
TEST(CdbReRoutingDump, EmptyStore) {
    const CDB_RE_ROUTING r;
    // A change to the header or the tail shows here first, without any tree lines in between. Both
    // views have to agree, since there is no register to hide.
    const std::string expected = "Num Node IDs: 0\nNum Nodes: 0\nNum Roots: 0\n\n\n\n# of modifications made: 0\n";
    EXPECT_EQ(split_dump(r), expected);
    EXPECT_EQ(skip_dump(r), expected);
}

TEST(CdbReRoutingDump, TreeWithoutDevice) {
    CDB_RE_ROUTING r;
    build_net(r);
    // Inserting nodes leaves the counter at zero, so it is set by hand. The value 3 shows that the
    // last line of the dump reads this field and does not count the six nodes built above.
    cdb_re_routing_state(r).m_count = 3;
    // An element's gid is its index with the top bit of 32 set, printed unsigned: 105 gives
    // 2147483648 + 105 = 2147483753. With no device there is no element name, which leaves two
    // spaces after the colon. When the walk comes back to the source for its second child, it
    // writes the source's line again with [repeat] before going down to ID 4.
    const std::string expected =
        "Num Node IDs: 6\n"
        "Num Nodes: 6\n"
        "Num Roots: 1\n"
        "\n"
        "Root #0\n"
        "=======\n"
        "ID 0: Atom Id: 11 - oport DATAOUT[0]\n"
        "ID 1:  [gid = 2147483753]\n"
        "ID 2:  [gid = 2147483755]\n"
        "ID 3: Atom Id: 22 - iport IN[0]\n"
        "ID 0: Atom Id: 11 - oport DATAOUT[0] [repeat]\n"
        "ID 4:  [gid = 2147483757]\n"
        "ID 5: Atom Id: 32 - iport IN[0]\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "# of modifications made: 3\n";
    EXPECT_EQ(split_dump(r), expected);
    EXPECT_EQ(skip_dump(r), expected);
}

TEST(CdbReRoutingDump, FreeSlotsCountAsIdsNotNodes) {
    CDB_RE_ROUTING r;
    build_net(r);
    // Node 4 is element 109, and erasing it takes its sink, node 5, along. That leaves 6 - 2 = 4
    // nodes, while the id count stays at 6 because freed slots still belong to the id range.
    cdb_re_routing_state(r).m_forest.erase(4);
    const std::string text = split_dump(r);
    // Calling rfind with position 0 can match at the very start alone, so this tests a prefix. The
    // message prints the whole dump when it fails.
    EXPECT_EQ(text.rfind("Num Node IDs: 6\nNum Nodes: 4\nNum Roots: 1\n", 0), 0u) << text;
    EXPECT_EQ(text.find("ID 4"), std::string::npos);
    EXPECT_EQ(text.find("ID 5"), std::string::npos);
}

TEST(CdbReRoutingDump, ElementNamesFromTheCurrentDevice) {
    // The device has to be alive while split_dump runs: the store holds bare element numbers, and
    // the names are looked up when the text is written. Without it, the two element lines would
    // have an empty name and no uid.
    DYGR_SCOPED_DEVICE device;
    CDB_RE_ROUTING r;
    const int net = r.insert_virtual_source();
    // Index 0 is a valid element and must not be taken for "none": its gid is the top bit by
    // itself, 2147483648, and its uid prints as 0. Index 25 gives 2147483673.
    r.append_child(net, 0);
    r.append_child(net, 25);
    const std::string expected =
        "Num Node IDs: 3\n"
        "Num Nodes: 3\n"
        "Num Roots: 1\n"
        "\n"
        "Root #0\n"
        "=======\n"
        "ID 0: virtual\n"
        "ID 1: LCELL:X0Y0Z0I0 [gid = 2147483648] [uid = 0]\n"
        "ID 0: virtual [repeat]\n"
        "ID 2: H_WIRE:X0Y0Z0I1::E1_T1 [gid = 2147483673] [uid = 25]\n"
        "\n"
        "\n"
        "\n"
        "\n"
        "# of modifications made: 0\n";
    EXPECT_EQ(split_dump(r), expected);
}

TEST(CdbReRoutingDump, SeparatorGrowsWithTheTreeNumber) {
    CDB_RE_ROUTING r;
    // Trees are numbered from 0, so 101 roots are the fewest that reach a three-digit number.
    for (int i = 0; i < 101; ++i) r.insert_virtual_source();
    const std::string text = split_dump(r);
    // The underline is as long as the title: "Root #9" has 7 characters, "Root #10" has 8 and
    // "Root #100" has 9. The pairs 9/10 and 99/100 sit on either side of a change in length. The
    // newlines around each underline matter, because without them a shorter row of signs would
    // also be found inside a longer one. The last text also checks the two blank lines that close
    // a tree.
    for (const char* expected : {"\nRoot #0\n=======\n", "\nRoot #9\n=======\n", "\nRoot #10\n========\n",
                                 "\nRoot #99\n========\n", "\nRoot #100\n=========\nID 100: virtual\n\n\n"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
}

TEST(CdbReRoutingDump, BakStorePrintsNames) {
    CDB_RE_ROUTING r;
    // The two bak calls take a plain name in place of a port, and the dump prints it unchanged,
    // with its bars, tilde and space. The element between them is stored like any other, so 12
    // prints as gid 2147483660.
    const int net = r.insert_net_for_bak("top|a~q");
    const int w = r.append_child(net, 12);
    r.append_child_for_bak(w, "top|b d");
    const std::string text = split_dump(r);
    EXPECT_NE(text.find("ID 0: top|a~q\nID 1:  [gid = 2147483660]\nID 2: top|b d\n"), std::string::npos) << text;
}

// A store may name ports it keeps no record of (a store filled in memory and
// stored so, or one read back from such a file): those nodes are written by
// their number; the names of a bak store cover only the ports it named.
TEST(CdbReRoutingDump, PortsWithoutRecordsAreWrittenByNumber) {
    CDB_RE_ROUTING r;
    // Going to the forest directly skips the step in which insert_source and insert_sink append a
    // port record. Payloads 7 and 9 have the top bit clear, so they count as port numbers, but no
    // record stands behind them.
    const int net = cdb_re_routing_state(r).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD(7));
    cdb_re_routing_state(r).m_forest.append_child(net, CDB_RE_ROUTING_PAYLOAD(9));
    EXPECT_NE(split_dump(r).find("ID 0: Atom port 7 (no port record)\nID 1: Atom port 9 (no port record)\n"),
              std::string::npos)
        << split_dump(r);

    CDB_RE_ROUTING bak;
    const int bak_net = bak.insert_net_for_bak("top|a~q");
    // This store has named one port, so number 5 lies beyond its names and has to fall back to the
    // numbered form, while the root above it still prints its name.
    cdb_re_routing_state(bak).m_forest.append_child(bak_net, CDB_RE_ROUTING_PAYLOAD(5));
    EXPECT_NE(split_dump(bak).find("ID 0: top|a~q\nID 1: Atom port 5 (no port record)\n"), std::string::npos)
        << split_dump(bak);
}

// A routing register split by hand: source 0 -> element 1 -> register input
// node 5; the register's output root 2 -> element 3 -> sink 4.
TEST(CdbReRoutingDump, SkipViewHidesTheRegisterPortNodes) {
    CDB_RE_ROUTING r;
    // The order of the inserts fixes two numberings that the lines below rely on. Nodes get ids 0
    // to 5 in turn. Ports alone get records: 0 for the source, 1 for the register output, 2 for
    // the sink and 3 for the register input.
    const int src = r.insert_source(1, oport("DATAOUT"), 0);
    const int a = r.append_child(src, 10);
    const int reg_out = r.insert_source(50, oport("REGOUT"), 0);
    const int b = r.append_child(reg_out, 20);
    r.insert_sink(b, 2, iport("IN"), 0);
    const int reg_in = r.insert_sink(a, 50, iport("DATAIN"), 0);
    // The bitmap is indexed by node id, so it needs 6 bits for ids 0 to 5, and it has to have that
    // size before bits 2 and 5 are set.
    cdb_re_routing_state(r).m_is_hipi_node.resize(6);
    cdb_re_routing_state(r).m_is_hipi_node.set(static_cast<std::uint32_t>(reg_out));
    cdb_re_routing_state(r).m_is_hipi_node.set(static_cast<std::uint32_t>(reg_in));
    // An offset leads from one half of the register to the other when added to the node's own id.
    // The output, node 2, gets 5 - 2 = 3, and the input, node 5, gets 2 - 5 = -3, so the two must
    // stay equal in size and opposite in sign.
    cdb_re_routing_state(r).m_atom_ports.port_info[1].m_hipi_offset = static_cast<std::int16_t>(reg_in - reg_out);
    cdb_re_routing_state(r).m_atom_ports.port_info[3].m_hipi_offset = static_cast<std::int16_t>(reg_out - reg_in);
    cdb_re_routing_state(r).m_num_hipi_registers = 1;
    cdb_re_routing_state(r).m_num_hipi_sinks = 1;

    // The two register port nodes drop out, so 6 nodes become 4 and 2 roots become 1, while the id
    // count still covers all slots. Node 3 now follows node 1 in the same tree and carries the
    // register's atom id, as the hidden nodes have no line to show it on.
    EXPECT_EQ(skip_dump(r),
              "Num Node IDs: 6\n"
              "Num Nodes: 4\n"
              "Num Roots: 1\n"
              "\n"
              "Root #0\n"
              "=======\n"
              "ID 0: Atom Id: 1 - oport DATAOUT[0]\n"
              "ID 1:  [gid = 2147483658]\n"
              "ID 3:  [gid = 2147483668] - Routing Register Atom Id: 50\n"
              "ID 4: Atom Id: 2 - iport IN[0]\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "# of modifications made: 0\n");
    // The same store in the split view shows the register's halves as ordinary ports. Node 5 ends
    // the first tree and node 2 starts the second, and no line mentions a routing register.
    EXPECT_EQ(split_dump(r),
              "Num Node IDs: 6\n"
              "Num Nodes: 6\n"
              "Num Roots: 2\n"
              "\n"
              "Root #0\n"
              "=======\n"
              "ID 0: Atom Id: 1 - oport DATAOUT[0]\n"
              "ID 1:  [gid = 2147483658]\n"
              "ID 5: Atom Id: 50 - iport DATAIN[0]\n"
              "\n"
              "\n"
              "Root #1\n"
              "=======\n"
              "ID 2: Atom Id: 50 - oport REGOUT[0]\n"
              "ID 3:  [gid = 2147483668]\n"
              "ID 4: Atom Id: 2 - iport IN[0]\n"
              "\n"
              "\n"
              "\n"
              "\n"
              "# of modifications made: 0\n");
}

using CdbReRoutingDumpTest = CDB_RE_ROUTING_BUILD_FIXTURE;

TEST_F(CdbReRoutingDumpTest, AttachedStoreWithMappings) {
    CDB_RE_ROUTING r;
    attach(r);
    // Node ids run 0 to 2 for the flip-flop net, 3 and 4 for the bus net and 5 for the record
    // added last. Records skip element 1, so d_b's sink is node 2 but record 1, which matters for
    // the edit at the end of the test.
    const int src = r.insert_source(q_a).first;
    r.insert_sink(r.append_child(src, 40), d_b);
    const int bus = r.insert_source(bus_out).first;
    r.insert_sink(bus, bus_in);
    // A record whose atom is gone from the netlist.
    r.insert_source(999, oport("REGOUT"), 0);
    const std::string A = std::to_string(ff_a->get_id()), B = std::to_string(ff_b->get_id());
    const std::string RAM = std::to_string(ram->get_id()), RAM2 = std::to_string(ram2->get_id());
    const std::string trees = std::string(
                                  "Num Node IDs: 6\n"
                                  "Num Nodes: 6\n"
                                  "Num Roots: 3\n"
                                  "\n"
                                  "Root #0\n"
                                  "=======\n"
                                  "ID 0: Atom Id: ") +
                              A +
                              " - oport DB_OPORT_REGOUT[0] - iname: top|ff_a\n"
                              "ID 1:  [gid = 2147483688]\n"
                              "ID 2: Atom Id: " +
                              B +
                              " - iport DB_IPORT_DATAIN[0] - iname: top|ff_b\n"
                              "\n"
                              "\n"
                              "Root #1\n"
                              "=======\n"
                              "ID 3: Atom Id: " +
                              RAM +
                              " - oport DB_OPORT_PORTADATAOUT[3] - iname: top|ram\n"
                              "ID 4: Atom Id: " +
                              RAM2 +
                              " - iport DB_IPORT_PORTADATAIN[3] - iname: top|ram2\n"
                              "\n"
                              "\n"
                              "Root #2\n"
                              "=======\n"
                              "ID 5: Atom Id: 999 - oport REGOUT[0] (removed from atom netlist)\n"
                              "\n"
                              "\n";
    // Each line gives atom id, direction and port type, then the ids of the nodes found for it in
    // braces. ff_a's input and ff_b's output have no node here, so they are listed with empty
    // braces. Atom 999 gets no line, though its node is in the third tree.
    const std::string mappings =
        "\n"
        "\n"
        "MAPPINGS\n" +
        A + ":INPUT:DB_IPORT_DATAIN {}\n" + A + ":OUTPUT:DB_OPORT_REGOUT {0}\n" + B + ":INPUT:DB_IPORT_DATAIN {2}\n" +
        B + ":OUTPUT:DB_OPORT_REGOUT {}\n" + RAM + ":OUTPUT:DB_OPORT_PORTADATAOUT {3}\n" + RAM2 +
        ":INPUT:DB_IPORT_PORTADATAIN {4}\n";
    const std::string tail = "\n\n# of modifications made: 0\n";
    EXPECT_EQ(split_dump(r), trees + mappings + tail);
    EXPECT_EQ(skip_dump(r), trees + mappings + tail);

    // A mapping whose first node's record no longer matches its terminal prints empty.
    cdb_re_routing_state(r).m_atom_ports.port_info[1].m_literal_index = 1;
    EXPECT_NE(split_dump(r).find("\n" + B + ":INPUT:DB_IPORT_DATAIN {}\n"), std::string::npos);
}

// Without the setting the dump goes from the trees to the tail. The setting
// is read once per process, so the dump is made in a process of its own,
// before anything else dumps there.
TEST_F(CdbReRoutingDumpTest, MappingsSettingOff) {
    CDB_RE_ROUTING r;
    attach(r);
    r.insert_sink(r.insert_source(q_a).first, d_b);
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    // In the threadsafe style the child process starts again and runs this test from its
    // beginning. The setting is then read there for the first time, whatever dumps this process
    // has made before.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto without_mappings = [&] {
        cfg_set_value("cdb_re_routing_dump_mappings", "off");
        const std::string text = split_dump(r);
        // Five newlines follow the last name: one ends its line, two close the tree and two open
        // the tail. A mappings section would come between the last two pairs.
        const std::string end = "top|ff_b\n\n\n\n\n# of modifications made: 0\n";
        // The size test has to come before the subtraction, which would wrap around for a text
        // shorter than the expected end.
        const bool ok = text.find("MAPPINGS") == std::string::npos && text.size() > end.size() &&
                        text.compare(text.size() - end.size(), end.size(), end) == 0;
        // The verdict travels as the exit code, because a failed expectation inside the child
        // would not reach the parent's result. Leaving through _Exit also skips static destructors
        // and exit handlers.
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(without_mappings(), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, saved_style);
}

TEST_F(CdbReRoutingDumpTest, TerminalNames) {
    const bool saved = l_unit_test_mode;
    // The flag is global and selects between two forms of a name, so both halves of the test set
    // it themselves and the old value is put back at the end. With the flag off, a name is the
    // atom's path, a bar and the port type, and the bus terminals add their bit, here [3].
    l_unit_test_mode = false;
    EXPECT_EQ(print_oterm_name(q_a), "top|ff_a|DB_OPORT_REGOUT");
    EXPECT_EQ(print_iterm_name(d_b), "top|ff_b|DB_IPORT_DATAIN");
    EXPECT_EQ(print_oterm_name(bus_out), "top|ram|DB_OPORT_PORTADATAOUT[3]");
    EXPECT_EQ(print_iterm_name(bus_in), "top|ram2|DB_IPORT_PORTADATAIN[3]");
    l_unit_test_mode = true;
    // With the flag on, the two functions differ in what they are compared with: an output
    // terminal gives its own path, while an input terminal gives the path of its atom.
    EXPECT_EQ(print_oterm_name(bus_out), bus_out->get_string_hpath());
    EXPECT_EQ(print_iterm_name(bus_in), ram2->get_string_hpath());
    l_unit_test_mode = saved;
}

TEST(CdbReRoutingDump, DumpToAFile) {
    CDB_RE_ROUTING r;
    build_net(r);
    const FIO_TEMP_DIR dir("cdb_re_dump");
    const std::string path = dir.at("net.rt");
    {
        // The old text is longer than the new dump, so a writer that did not cut the file first
        // would leave some of it behind. The inner block closes the stream, which puts the old
        // text on disk before the dump starts.
        std::ofstream old(path);
        old << "an older dump that is longer than the new one\n" << std::string(4096, 'x');
    }
    r.debug_dump<CDB_RE_ROUTING_HIPI_SKIP>(path);
    EXPECT_EQ(FIO_TEMP_DIR::read_file(path), skip_dump(r));
    // A path that cannot be opened gets nothing, and nothing is reported.
    r.debug_dump<CDB_RE_ROUTING_HIPI_SKIP>(dir.at("no/such/dir.rt"));
}

// ff_a as a routing register split by hand into the net of ram's bus
// output: bus source 0 -> element 1 -> register input node 5 (ff_a's d);
// the register's output root 2 (ff_a's q) -> element 3 -> sink 4 (ff_b's d).
TEST_F(CdbReRoutingDumpTest, RegisterLineAndMappingsFollowTheView) {
    CDB_RE_ROUTING r;
    attach(r);
    const int src = r.insert_source(bus_out).first;
    const int e = r.append_child(src, 10);
    const int reg_out = r.insert_source(q_a).first;
    r.insert_sink(r.append_child(reg_out, 20), d_b);
    const int reg_in = r.insert_sink(e, ff_a->get_input_term_by_type(DB_IPORT_DATAIN, 0));
    // The pairing takes the ids of both halves, so it has to come after both inserts. Here they
    // are 2 for the output and 5 for the input.
    cdb_re_routing_test::pair_hipi_nodes(r, reg_out, reg_in);

    const std::string A = std::to_string(ff_a->get_id()), B = std::to_string(ff_b->get_id());
    const std::string skip = skip_dump(r);
    // Node 3 comes right after node 1, because the halves between them, 5 and 2, are hidden. As
    // the store is attached, the register's label also gets the atom's name.
    EXPECT_NE(skip.find("\nID 1:  [gid = 2147483658]\n"
                        "ID 3:  [gid = 2147483668] - Routing Register Atom Id: " +
                        A +
                        " - iname: top|ff_a\n"
                        "ID 4: Atom Id: " +
                        B + " - iport DB_IPORT_DATAIN[0] - iname: top|ff_b\n\n\n"),
              std::string::npos)
        << skip;
    // The view reaches the mappings too. Nodes 5 and 2 exist for ff_a's terminals, yet both braces
    // are empty here, while ff_b's sink keeps its node 4.
    EXPECT_NE(skip.find("\nMAPPINGS\n" + A + ":INPUT:DB_IPORT_DATAIN {}\n" + A + ":OUTPUT:DB_OPORT_REGOUT {}\n" + B +
                        ":INPUT:DB_IPORT_DATAIN {4}\n"),
              std::string::npos)
        << skip;
    const std::string split = split_dump(r);
    EXPECT_EQ(split.find("Routing Register"), std::string::npos);
    EXPECT_NE(split.find("\nMAPPINGS\n" + A + ":INPUT:DB_IPORT_DATAIN {5}\n" + A + ":OUTPUT:DB_OPORT_REGOUT {2}\n"),
              std::string::npos)
        << split;

    // A register atom that left the netlist.
    cdb_re_routing_state(r).m_atom_ports.port_info[static_cast<std::size_t>(r.get_payload(reg_out).m_id)].m_atom_id =
        999;
    EXPECT_NE(skip_dump(r).find("- Routing Register Atom Id: 999 (removed from atom netlist)\n"), std::string::npos);
}

TEST(CdbReRoutingDump, CompactCopies) {
    std::ostringstream empty;
    // The compact copies keep no modification counter line, so the text stops after the blank line
    // that closes the header.
    CDB_RE_ROUTING_READ_ONLY().debug_dump(empty, nullptr);
    EXPECT_EQ(empty.str(), "Num Node IDs: 0\nNum Nodes: 0\nNum Roots: 0\n\n");

    CDB_RE_ROUTING r;
    build_net(r);
    const std::string head =
        "Num Node IDs: 6\n"
        "Num Nodes: 6\n"
        "Num Roots: 1\n"
        "\n"
        "Root #0\n"
        "=======\n";
    // The read-only copy names nodes {chain,position}: the source's chain
    // ends at its two children, each of which starts a chain of its own.
    std::ostringstream read_only;
    // The second number is the position in the whole copy, not within the chain: chain 2 begins at
    // 4, after positions 0 to 3. A chain goes on while a node has a single child, so 105, 107 and
    // sink 22 share chain 1.
    CDB_RE_ROUTING_READ_ONLY(r).debug_dump(read_only, nullptr);
    EXPECT_EQ(read_only.str(), head +
                                   "ID {0,0}: Atom Id: 11 - oport DATAOUT[0]\n"
                                   "ID {1,1}:  [gid = 2147483753]\n"
                                   "ID {1,2}:  [gid = 2147483755]\n"
                                   "ID {1,3}: Atom Id: 22 - iport IN[0]\n"
                                   "ID {0,0}: Atom Id: 11 - oport DATAOUT[0] [repeat]\n"
                                   "ID {2,4}:  [gid = 2147483757]\n"
                                   "ID {2,5}: Atom Id: 32 - iport IN[0]\n"
                                   "\n"
                                   "\n");
    // The sparse copy names them by their store ids.
    CDB_RE_SPARSE_ROUTING sparse;
    sparse.insert_tree(r, 0);
    std::ostringstream sparse_text;
    sparse.debug_dump(sparse_text, nullptr);
    const std::string store_text = split_dump(r);
    // Five newlines stand before the store's tail, and the search matches the last four. The cut
    // therefore keeps the newline that ends the last node's line, and the two added here are the
    // blank lines that close the tree.
    EXPECT_EQ(sparse_text.str(), store_text.substr(0, store_text.find("\n\n\n\n# of modifications")) + "\n\n");
}

TEST_F(CdbReRoutingDumpTest, CompactCopyNamesAtomsFromTheNetlist) {
    CDB_RE_ROUTING r;
    attach(r);
    r.insert_sink(r.insert_source(q_a).first, d_b);
    const CDB_RE_ROUTING_READ_ONLY copy(r);
    std::ostringstream named;
    // The netlist is handed over for this one call, and the names come from it. The source has one
    // child, so both nodes lie in chain 0 and the sink is {0,1}.
    copy.debug_dump(named, &netlist);
    EXPECT_NE(named.str().find(" - oport DB_OPORT_REGOUT[0] - iname: top|ff_a\nID {0,1}: Atom Id: " +
                               std::to_string(ff_b->get_id()) + " - iport DB_IPORT_DATAIN[0] - iname: top|ff_b\n"),
              std::string::npos)
        << named.str();
    // A null netlist ends each atom port's description after the port.
    std::ostringstream plain;
    copy.debug_dump(plain, nullptr);
    EXPECT_EQ(plain.str().find("iname"), std::string::npos);
}
