// The route-info manager's diagnostics: the missing-wire list, the wire and
// edge count tables with their stop, the dump and the expected-edge files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dspf/test/dspf_report_fixture.h"

namespace {

using DspfRouteInfoStats = DSPF_REPORT_TEST;

// A file that cannot be opened reads as an empty string, so a missing file shows up only in the
// caller's comparison.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What `call` writes to standard output.
template <class CALL>
std::string stdout_of(CALL&& call) {
    ::testing::internal::CaptureStdout();
    // If the call throws, the capture is not ended here and stays open. The caller must then end
    // it with GetCapturedStdout before anything else starts a capture.
    call();
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(DspfRouteInfoStats, MissingWiresByNameInGidOrder) {
    // The found gids are passed out of order on purpose: the output follows the order of the
    // expected gids and leaves out the two that were found.
    EXPECT_EQ(stdout_of([&] {
                  m_manager.print_missing_wires({G(3), G(0)});
              }),
              "H_WIRE:X0Y0Z0I1\nV_WIRE:X0Y0Z0I0\nH_WIRE:X0Y0Z0I2\n");
    // Printing also records the found wires in the manager, so the two gids passed above can be
    // read back afterwards.
    EXPECT_EQ(m_manager.get_found_dspf_wires().size(), 2u);
    // A found gid that is not expected stops before anything is written.
    std::string out;
    DSPF_EXPECT_INTERNAL_ERROR(out = stdout_of([&] {
                                   m_manager.print_missing_wires({G(0), G(4)});
                               }),
                               "2147483652 is not expected");
    // The error left stdout_of before it could end its capture. This call ends it, which later
    // captures need, and shows that no name was printed before the refusal, not even for the valid
    // part of the list.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Table lines of a wire-type column 11 wide: "; <type> ;", then each cell
// right-justified in 14 and followed by " ;".
std::string row(const std::string& type, const std::vector<std::string>& cells) {
    // The type must not be longer than 11 characters, or the unsigned subtraction would wrap to a
    // huge length. A row is 15 characters for this column plus 16 per cell: 79 for four cells, 111
    // for six, 159 for nine.
    std::string line = "; " + type + std::string(11 - type.size(), ' ') + " ;";
    // The min keeps the padding at zero for a cell longer than 14 characters; such a cell makes
    // the line longer instead of being cut.
    for (const std::string& cell : cells)
        line += std::string(14 - std::min<std::size_t>(cell.size(), 14), ' ') + cell + " ;";
    return line + "\n";
}
// The width counts the text column without the closing " ;", so 77 gives a line of 79 characters.
// The text must not be longer than the width.
std::string title(const std::string& text, std::size_t width) {
    return text + std::string(width - text.size(), ' ') + " ;\n";
}

TEST_F(DspfRouteInfoStats, WireTableWithoutExpectedGidsIs79Wide) {
    // Without expected gids the table has no type rows, only the total.
    DSPF_ACCESS::expected(m_manager).clear();
    const std::string border = ";-" + std::string(75, '-') + "-;\n";
    const std::string out = stdout_of([&] { m_manager.print_dspf_wire_count_stats({}, true); });
    // With nothing expected the share is printed as 100, not as a division by zero. The stop is
    // asked for here, but nothing is missing, so the call returns.
    EXPECT_EQ(out, border + title("; DSPF wire count statistics", 77) + border +
                       row("Wire Type", {"# in DSPF", "# expected", "# missing", "% in DSPF"}) + border +
                       row("Total", {"0", "0", "0", "100"}) + border);
    // The border is 2 + 75 + 2 = 79 characters; the 80th is the line break.
    EXPECT_EQ(border.size(), 80u);
    EXPECT_EQ(out.find('\n'), 79u);
}

// Kind 280 is left out of the wire table; an expected wire found is counted
// in its type's row.
TEST_F(DspfRouteInfoStats, WireTableRowsPerTypeAndTotal) {
    // Three gids are passed but the total says 2 in DSPF, because the one of kind 280 counts
    // neither as found nor as expected. H_WIRE has 2 of 3, printed with six significant digits as
    // 66.6667, and the total is 2 of 4, or 50.
    const std::string out = stdout_of([&] { m_manager.print_dspf_wire_count_stats({G(0), G(3), G(6)}, false); });
    const std::string border = ";-" + std::string(75, '-') + "-;\n";
    EXPECT_EQ(out, border + title("; DSPF wire count statistics", 77) + border +
                       row("Wire Type", {"# in DSPF", "# expected", "# missing", "% in DSPF"}) +
                       row("H_WIRE", {"2", "3", "1", "66.6667"}) + row("V_WIRE", {"0", "1", "1", "0"}) + border +
                       row("Total", {"2", "4", "2", "50"}) + border);
}

TEST_F(DspfRouteInfoStats, TablesEndTheProcessOnMissingWiresWhenAsked) {
    // Every expected wire found (kind 280's too): no stop.
    const std::string all = stdout_of([&] { m_manager.print_dspf_wire_count_stats({G(0), G(1), G(2), G(6)}, true); });
    EXPECT_EQ(all.find("does not match"), std::string::npos);

    // The exit check runs the call in a child process, whose output the parent cannot capture in
    // memory; a file lets the parent read it afterwards.
    const std::string captured = m_dir.at("stdout.txt");
    // The exit code tells the outcomes apart: 3 if the file cannot be opened, 0 if the call
    // returns, 1 for the expected stop. The file is opened with "w", so the second use does not
    // see the text of the first.
    const auto stops = [&](auto call) {
        EXPECT_EXIT(
            {
                // Standard output into a file: what the stop writes must be in it.
                if (std::freopen(captured.c_str(), "w", stdout) == nullptr) std::_Exit(3);
                call();
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(1), "");
        const std::string text = read_file(captured);
        EXPECT_NE(text.find("Total"), std::string::npos);
        // Everything after the last table line must be exactly this message, so the table is
        // complete before the process ends and nothing follows the message.
        EXPECT_EQ(text.substr(text.rfind(";\n") + 2),
                  "The number of wires in DSPF does not match the number of wires expected.\n");
    };
    stops([&] { m_manager.print_dspf_wire_count_stats({G(0)}, true); });
    // The edge table ends the process with the same sentence as the wire table, also speaking of
    // wires.
    stops([&] {
        DSPF_ROUTE_INFO_MANAGER::INVALID_ARCS missing;
        m_manager.print_dspf_edge_count_stats({}, missing, &m_table, true);
    });
}

TEST_F(DspfRouteInfoStats, EdgeTableCountsValidEdgesAndHandsBackTheMissingOnes) {
    DSPF_ROUTE_INFO_MANAGER::INVALID_ARCS missing;
    missing[G(0)] = {G(9)};  // kept, and appended to
    // Kind 280 has a row here, unlike in the wire table. "% autofilled" is relative to "# in
    // DSPF", not to "# expected": in the total, 1 autofilled of 2 valid edges gives 50. V_WIRE has
    // no valid edge and prints 0 there.
    const std::string out = stdout_of([&] { m_manager.print_dspf_edge_count_stats({G(0)}, missing, &m_table, false); });
    const std::string border = ";-" + std::string(107, '-') + "-;\n";
    EXPECT_EQ(
        out,
        border + title("; DSPF edge count statistics", 109) + border +
            row("Wire Type", {"# in DSPF", "# expected", "# missing", "% in DSPF", "# autofilled", "% autofilled"}) +
            row("H_WIRE", {"1", "2", "1", "50", "0", "0"}) + row("RE_280", {"1", "1", "0", "100", "1", "100"}) +
            row("V_WIRE", {"0", "1", "1", "0", "0", "0"}) + border + row("Total", {"2", "4", "2", "50", "1", "50"}) +
            border);
    // Copying into an ordered map makes the comparison independent of the iteration order of
    // INVALID_ARCS. G(0) keeps its earlier G(9) and gets G(5) after it; G(2) is a new entry.
    std::map<unsigned, std::vector<unsigned>> handed_back(missing.begin(), missing.end());
    EXPECT_EQ(handed_back, (std::map<unsigned, std::vector<unsigned>>{{G(0), {G(9), G(5)}}, {G(2), {G(5)}}}));
}

// With crosstalk data three more columns; "# missing xtalk" overflows its
// field and its separator drops the blank. A type without valid edges
// prints 100 for "% in DSPF" and 0 for "% with xtalk".
TEST_F(DspfRouteInfoStats, EdgeTableWithCrosstalkColumns) {
    DSPF_ACCESS::expected(m_manager) = {G(0), G(1)};
    m_plan.m_has_xtalk_data = true;
    // Crosstalk is added to a single delay, so that one edge has it and another does not. The plan
    // is changed before the table is built from it.
    m_plan.m_wires[0].m_delays[0].add_xtalk_impact(1, 1, 1, 1, 2, 2, 2, 2);
    DSPF_DELAY_INFO table;
    build(table);
    // Both edges of G(0) are made invalid, which leaves the H_WIRE row without a valid edge.
    DSPF_ACCESS::invalid_arcs(m_manager)[G(0)] = {G(4), G(5)};
    DSPF_ROUTE_INFO_MANAGER::INVALID_ARCS missing;
    std::istringstream none(stdout_of([&] { m_manager.print_dspf_edge_count_stats({}, missing, &table, false); }));
    std::vector<std::string> lines;
    for (std::string line; std::getline(none, line);) lines.push_back(line);
    // Eight lines are border, title, border, headings, one type row, border, total and border.
    // Index 3 is therefore the headings, 4 the H_WIRE row and 6 the total.
    ASSERT_EQ(lines.size(), 8u);
    for (const std::string& line : lines) EXPECT_EQ(line.size(), 11u + 148u) << line;
    // A cell takes 16 characters, so the last 48 are the three crosstalk columns. The 15
    // characters of "# missing xtalk" use up the blank before the semicolon, which keeps the
    // columns aligned.
    EXPECT_EQ(lines[3].substr(lines[3].size() - 48), "  # with xtalk ;# missing xtalk;  % with xtalk ;");
    // Builds the expected cells with row and cuts off the type column: the search starts at 1 to
    // skip the leading semicolon and find the one that closes the column. The length of 16 per
    // cell leaves out the line break.
    const auto cells = [](const std::vector<std::string>& values) {
        const std::string line = row("", values);
        return line.substr(line.find(';', 1) + 1, 16 * values.size());
    };
    // The last 96 characters are six cells, from "% in DSPF" to "% with xtalk".
    EXPECT_EQ(lines[4].substr(lines[4].size() - 96), cells({"100", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(lines[6].substr(lines[6].size() - 48), cells({"0", "0", "0"}));

    // With both edges valid again, one of the two has crosstalk: 1 with, 1 missing, 50 percent.
    DSPF_ACCESS::invalid_arcs(m_manager).erase(G(0));
    std::istringstream some(stdout_of([&] { m_manager.print_dspf_edge_count_stats({}, missing, &table, false); }));
    lines.clear();
    for (std::string line; std::getline(some, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[4].substr(lines[4].size() - 48), cells({"1", "1", "50"}));
}

TEST_F(DspfRouteInfoStats, DumpOfTheManager) {
    DSPF_ROUTE_INFO_MANAGER m;
    DSPF_ACCESS::mode(m) = DSPF_DATA_MODE_CLOCKS;
    DSPF_ACCESS::device(m) = DEV_DEVICE_SYN_W100;
    DSPF_ACCESS::family(m) = DEV_FAMILY_WYVERNEL;
    // Thirteen gids are one more than fit on a line of twelve, so the dump has to wrap.
    for (unsigned i = 1; i <= 13; ++i) DSPF_ACCESS::expected(m).push_back(i);
    KTL_BOOL_VECTOR& kinds = DSPF_ACCESS::kinds_included(m);
    // The vector starts empty and must be given its size before bits can be set.
    kinds.resize(300);
    for (const DEV_ELEMENT_ENUM kind :
         {DEV_ELEMENT_V_WIRE, DEV_ELEMENT_H_WIRE, DEV_ELEMENT_LCELL, DEV_ELEMENT_FF, DEV_ELEMENT_RE_280})
        kinds.set(kind);
    // The targets of an arc are dumped in stored order, 9 before 3. The two sets filled below come
    // out sorted, the numbers by value with -3 first, and the kinds above are listed by name, four
    // to a line.
    DSPF_ACCESS::invalid_arcs(m)[7] = {9, 3};
    DSPF_ACCESS::p2c_top(m) = {12, -3, 0};
    DSPF_ACCESS::tied_off(m) = {"b", "a"};
    std::ostringstream out;
    m.dump_route_info_db(out);
    EXPECT_EQ(out.str(),
              "ROUTE_INFO_MANAGER\nfamily: Wyvernel\ndevice: SYN_W100\nmode: CLOCKS\n"
              "expected_gids:\n  1 2 3 4 5 6 7 8 9 10 11 12\n  13\n"
              "dev_elems_included:\n  FF H_WIRE LCELL RE_280\n  V_WIRE\n"
              "invalid_arcs:\n  7 : 9 3\n"
              "p2c_top_ufi_x_re_indicies:\n  -3 0 12\n"
              "tied_off_br_sdm_outputs:\n  a b\n");

    // Empty sections differ: expected_gids and invalid_arcs keep their headings, while the last
    // two sections disappear with their headings.
    DSPF_ACCESS::invalid_arcs(m).clear();
    DSPF_ACCESS::p2c_top(m).clear();
    DSPF_ACCESS::tied_off(m).clear();
    DSPF_ACCESS::expected(m).clear();
    out.str("");
    m.dump_route_info_db(out);
    EXPECT_EQ(out.str().substr(out.str().find("expected_gids")),
              "expected_gids:\ndev_elems_included:\n  FF H_WIRE LCELL RE_280\n  V_WIRE\ninvalid_arcs:\n");

    // The dump requires that no found wires are recorded, that the expected gids are sorted and
    // that the kinds are not empty. Each violation is undone before the next one is set up, so
    // that each call can fail only on the condition it names.
    DSPF_ACCESS::found(m).insert(1);
    DSPF_EXPECT_INTERNAL_ERROR(m.dump_route_info_db(out), "m_found_dspf_wires.empty()");
    DSPF_ACCESS::found(m).clear();
    DSPF_ACCESS::expected(m) = {2, 1};
    DSPF_EXPECT_INTERNAL_ERROR(m.dump_route_info_db(out), "boost::is_sorted(m_expected_dspf_gids)");
    DSPF_ACCESS::expected(m).clear();
    kinds = KTL_BOOL_VECTOR();
    DSPF_EXPECT_INTERNAL_ERROR(m.dump_route_info_db(out), "!m_dev_elems_included.empty()");
}

TEST_F(DspfRouteInfoStats, ExpectedEdgeFiles) {
    const std::string prefix = m_dir.at("edges");
    // The argument is a prefix, not a file name: one call writes both the edge list and the list
    // of element kinds.
    m_manager.print_expected_dspf_edges_to_file(prefix);
    std::istringstream edges(read_file(prefix + ".txt"));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(edges, line);) {
        ASSERT_EQ(line.back(), ' ') << line;
        // Splitting at blanks gives six fields per edge. The checks below use field 0 for the
        // source port, 2 and 3 for the kinds of source and target, and 4 and 5 for their names.
        std::istringstream fields(line);
        rows.emplace_back(std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>());
    }
    // Valid edges only: 0->4, 0->5 (purely redundant), 2->5, 3->4.
    ASSERT_EQ(rows.size(), 4u);
    for (const auto& row : rows) ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(rows[0][2] + " " + rows[0][3] + " " + rows[0][4] + " " + rows[0][5],
              "H_WIRE LCELL H_WIRE:X0Y0Z0I0 LCELL:X0Y0Z0I0");
    EXPECT_EQ(rows[1][5], "LCELL:X0Y0Z0I1");
    EXPECT_EQ(rows[0][0], rows[1][0]);  // one source port
    EXPECT_EQ(rows[2][2] + " " + rows[3][2], "V_WIRE RE_280");

    const std::string kinds = read_file(prefix + "_dev_elems.txt");
    EXPECT_EQ(kinds.substr(0, kinds.find("\n\n")), "POSSIBLE FANIN");
    EXPECT_NE(kinds.find("\nEXPECTED FANOUT\n"), std::string::npos);
    // Below a source kind, its fanout kinds are indented by a tab.
    EXPECT_NE(kinds.find("RE_280\n\tLCELL\n"), std::string::npos);
}

// In a process of its own with "dspf_disable_fail_on_missing_wires" and
// "dspf_empty_expected_gids_for_testing" on: the tables only report, and the
// wire table empties the expected gids first (the edge table keeps them).
TEST(DspfLoadSettings, TablesOnlyReportWhenTheStopIsDisabled) {
    // The settings hold for the whole process and cannot be switched on here, so an ordinary run
    // skips this test.
    if (!dspf_disable_fail_on_missing_wires()) GTEST_SKIP() << "run without the settings file";
    // The test belongs to another suite and cannot use TEST_F, so it creates the fixture itself.
    // TestBody must be defined to make the type concrete, and the using-declarations make the
    // inherited members accessible. The framework does not call SetUp on this object, so the
    // constructor must have prepared the members used.
    struct DIE : DSPF_REPORT_TEST {
        void TestBody() override {}
        using DSPF_REPORT_TEST::m_manager;
        using DSPF_REPORT_TEST::m_table;
    } die;
    DSPF_ROUTE_INFO_MANAGER::INVALID_ARCS missing;
    // The edge table has to come first: it needs the expected gids for its total of 2 out of 4,
    // and the wire table below empties them for good.
    const std::string edges =
        stdout_of([&] { die.m_manager.print_dspf_edge_count_stats({}, missing, &die.m_table, true); });
    EXPECT_NE(edges.find("; Total       ;             2 ;             4 ;"), std::string::npos) << edges;
    EXPECT_EQ(edges.find("does not match"), std::string::npos);

    const std::string wires = stdout_of([&] { die.m_manager.print_dspf_wire_count_stats({}, true); });
    // Zero expected wires give the row 0, 0, 0 and 100, as for an empty list of expected gids.
    EXPECT_NE(wires.find("; Total       ;             0 ;             0 ;             0 ;           100 ;"),
              std::string::npos)
        << wires;
    EXPECT_TRUE(DSPF_ACCESS::expected(die.m_manager).empty());
}

}  // namespace
