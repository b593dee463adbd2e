// The delay table's checks and reports: the comparison of two tables, build
// statistics, sparseness, the valid gids, the output slew of an edge, the
// per-edge, per-circuit and verbose dumps and the common-part dump.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dspf/test/dspf_report_fixture.h"

namespace {

using DspfDelayReport = DSPF_REPORT_TEST;

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// If call leaves by an exception, the capture is still running and the caller has to end it before
// stdout can be captured again.
template <class CALL>
std::string stdout_of(CALL&& call) {
    ::testing::internal::CaptureStdout();
    call();
    return ::testing::internal::GetCapturedStdout();
}

TEST_F(DspfDelayReport, ComparisonStopsAtTheFirstHeaderDifference) {
    const std::string file = m_dir.at("compare.txt");
    // The changes are lambdas without captures, so they convert to plain function pointers and
    // each row can state its change beside the line it must cause.
    const struct {
        const char* what;
        void (*change)(DSPF_DELAY_INFO&);
        const char* line;
    } cases[] = {
        {"final", [](DSPF_DELAY_INFO& t) { t.m_final = false; }, "final different between revisions. lhs: 1 rhs: 0\n"},
        {"device before corner",
         [](DSPF_DELAY_INFO& t) {
             // Two fields differ at once and one line is expected, which fixes both the order of
             // the checks and the stop at the first difference.
             t.m_device = "SYN_W930";
             t.m_corner = "fast";
         },
         "device different between revisions. lhs: SYN_W100 rhs: SYN_W930\n"},
        {"corner", [](DSPF_DELAY_INFO& t) { t.m_corner = "fast"; },
         "corner different between revisions. lhs: slow rhs: fast\n"},
        {"release", [](DSPF_DELAY_INFO& t) { t.m_release = "2"; },
         "release different between revisions. lhs:  rhs: 2\n"},
        {"xtalk", [](DSPF_DELAY_INFO& t) { t.m_has_xtalk_data = true; },
         "has_xtalk_data different between revisions. lhs: 0 rhs: 1\n"},
        {"nothing", [](DSPF_DELAY_INFO&) {}, ""},
    };
    for (const auto& c : cases) {
        // A fresh table for each case, so that the changes do not pile up.
        DSPF_DELAY_INFO rhs;
        build(rhs);
        c.change(rhs);
        // The same file is named each time and its whole content is compared, so a comparison has
        // to replace what the previous one wrote. The last case must leave it empty.
        m_table.compare_against_other_delay_info(rhs, file);
        EXPECT_EQ(read_file(file), c.line) << c.what;
    }
}

TEST_F(DspfDelayReport, ComparisonListsDifferingDelaysOfRealFanouts) {
    const std::string file = m_dir.at("compare.txt");
    // gid 0 index 0 differs; index 1 is a purely redundant fanout, never compared.
    m_plan.m_wires[0].m_delays = {DSPF_DELAY(9, 9, 9, 9), A};
    // The fixture's table was built before the plan changed, so it still has A where this one has
    // 9, 9, 9, 9.
    DSPF_DELAY_INFO rhs;
    build(rhs);
    m_table.compare_against_other_delay_info(rhs, file);
    // The line gives the gid and its element, the fanout index, and the fanout's gid and element.
    // The left table's delay follows, then the right one's.
    EXPECT_EQ(read_file(file), std::to_string(G(0)) + "(H_WIRE:X0Y0Z0I0),0(" + std::to_string(G(4)) +
                                   ")(LCELL:X0Y0Z0I0)\n\t " + A.str() + "\n\t " + DSPF_DELAY(9, 9, 9, 9).str() + "\n");

    // Another mode with equal headers goes on to the expected gids.
    m_plan.m_mode = DSPF_DATA_MODE_CLOCKS;
    // Without its physical id gid 6 is no longer expected in this table, so the two lists of
    // expected gids differ.
    m_plan.m_physical_ids.erase(G(6));
    DSPF_DELAY_INFO other_mode;
    build(other_mode);
    DSPF_EXPECT_INTERNAL_ERROR(m_table.compare_against_other_delay_info(other_mode, file),
                               "expected_gids == rhs.m_common->get_vector_of_expected_dspf_gids()");
}

TEST_F(DspfDelayReport, NamedFilesThatCannotBeOpenedEndTheProcess) {
    // A folder exists but cannot be opened as an output file.
    const std::string folder = m_dir.path();
    // The statement runs in a child process, so ending it with code 1 leaves the test and its
    // table intact.
    EXPECT_EXIT(m_table.compare_against_other_delay_info(m_table, folder), ::testing::ExitedWithCode(1),
                "Unable to open file: " + folder);
    EXPECT_EXIT(m_table.dump_all_delay_data_to_file_verbose(folder + "/none/v.txt"), ::testing::ExitedWithCode(1),
                "Unable to open file: " + folder + "/none/v.txt");
    // A FIFO is no file to write a dump into: refused at once, not waited on.
    const std::string fifo = m_dir.at("fifo");
    // The FIFO has to exist: otherwise the dump could create an ordinary file under that name and
    // would not be refused.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EXIT(m_table.dump_all_delay_data_to_file_verbose(fifo), ::testing::ExitedWithCode(1),
                "Unable to open file: " + fifo);
}

// The wire table counts an expected wire without delays as found only when
// it has no fanout (gid 6, not gid 2); the edge table follows.
TEST_F(DspfDelayReport, BuildStatisticsOfTheModesExpectedWires) {
    m_manager.raw_save_dspf_route_info_manager(get_dspf_route_info_manager_path(DSPF_DATA_MODE_XTALK).c_str());
    m_table.set_release("r1");
    const std::string out = stdout_of([&] { m_table.dump_build_stats(); });
    // Compares everything up to the first table border. If no border were printed, find would give
    // npos and the whole output would be compared, which fails.
    EXPECT_EQ(out.substr(0, out.find(";-")), "Corner: slow\nMode: XTALK\nDevice: SYN_W100\nRelease: r1\n");
    EXPECT_NE(out.find("; H_WIRE      ;             3 ;             3 ;             0 ;           100 ;\n"),
              std::string::npos);
    // None of the one expected wire is found, so one is missing and the rate is 0 percent. In the
    // row above, 3 of 3 are found, which leaves 0 missing and gives 100.
    EXPECT_NE(out.find("; V_WIRE      ;             0 ;             1 ;             1 ;             0 ;\n"),
              std::string::npos);
    EXPECT_NE(out.find("; DSPF edge count statistics"), std::string::npos);

    m_table.m_common->m_mode_valid = false;
    DSPF_EXPECT_INTERNAL_ERROR(m_table.dump_build_stats(), "m_mode_valid");
    // Put back so that the next refusal comes from the route info and not from the mode again.
    m_table.m_common->m_mode_valid = true;
    m_table.m_dygr_route_info = nullptr;
    // The error leaves stdout_of before it can end its capture, so the capture is ended by hand
    // afterwards.
    DSPF_EXPECT_INTERNAL_ERROR(stdout_of([&] { m_table.dump_build_stats(); }), "m_dygr_route_info");
    ::testing::internal::GetCapturedStdout();
}

TEST_F(DspfDelayReport, SparsenessAndValidGids) {
    // Gid 2 is left out although it has a wire, because its delays are all missing.
    EXPECT_EQ(m_table.get_all_valid_gids(), (std::vector<unsigned>{G(0), G(1), G(3)}));

    m_plan.m_max_gid = G(7);  // 8 gids, 2 with delays
    // Gid 1's wire goes, which leaves gids 0 and 3 with delays. The other 6 of the 8 entries are
    // unused, and 6 / 8 is the 75 percent below.
    m_plan.m_wires.erase(m_plan.m_wires.begin() + 1);
    DSPF_DELAY_INFO eight;
    build(eight);
    EXPECT_EQ(stdout_of([&] { eight.print_delay_vector_sparseness(); }),
              "  Number of GIDs pointing to valid delays: 2\n  Number of GIDs not pointing to valid delays: 6\n"
              "  GID offset vector waste: 75%\n");

    // A table without gids has no total to divide by; its waste is reported as 100 percent.
    DSPF_DELAY_INFO empty;
    EXPECT_TRUE(empty.get_all_valid_gids().empty());
    EXPECT_EQ(stdout_of([&] { empty.print_delay_vector_sparseness(); }),
              "  Number of GIDs pointing to valid delays: 0\n  Number of GIDs not pointing to valid delays: 0\n"
              "  GID offset vector waste: 100%\n");
}

TEST_F(DspfDelayReport, OutputSlewOfAnEdge) {
    // gid 0 -> 4: positive transition times; gid 3 -> 4: autofilled;
    // gid 2 -> 5: no delays; gid 1 -> 4: crosstalk data.
    m_plan.m_wires[0].m_delays[0] = DSPF_DELAY(1, 1, 1, 1, 1, 1, 1, 1, 2, 3, 0, 0, 0, 0, 0, 0, CDB_POS_UNATE, false);
    // Adds crosstalk data to gid 1's delay, and that alone must make the edge answer that it has
    // no output slew.
    m_plan.m_wires[1].m_delays[0].add_xtalk_impact(1, 1, 1, 1, 1, 1, 1, 1);
    const std::string common = DSPF_DELAY_INFO_NOCORNER::get_trd_path(DEV_DEVICE_SYN_W100, "xtalk_common");
    m_plan.m_common_db_filename = common.substr(common.rfind('/') + 1);
    DSPF_DELAY_INFO table;
    build(table);
    // The view below is given nothing but the mode, so both archives have to be in the data folder
    // before it is made.
    table.save_trd_common_db(common, false);
    DSPF_DELAY_INFO::save_dspf_delays(&table,
                                      DSPF_DELAY_INFO_NOCORNER::get_trd_path(DEV_DEVICE_SYN_W100, "slow").c_str());
    {
        // The inner scope lets go of the loaded tables. A common part still held would be shared
        // with the second view, which would then miss the partial-slew arcs saved in between.
        const DSPF_DELAY_INFO_NOCORNER view(DSPF_DATA_MODE_XTALK);
        EXPECT_TRUE(view.has_dspf_delay_output_slew(G(0), G(4)));
        EXPECT_FALSE(view.has_dspf_delay_output_slew(G(3), G(4)));
        EXPECT_FALSE(view.has_dspf_delay_output_slew(G(2), G(5)));
        EXPECT_FALSE(view.has_dspf_delay_output_slew(G(1), G(4)));
    }
    // A partial-slew arc has none, whatever its delay.
    DSPF_GID_PAIR_SET partial;
    // The edge that had an output slew above, so the new answer can come from the arc set alone.
    partial.insert({G(0), G(4)});
    table.m_common->set_partial_slew_arcs(partial);
    // Just the common part is written again; the corner's table on disk is unchanged.
    table.save_trd_common_db(common, false);
    const DSPF_DELAY_INFO_NOCORNER view(DSPF_DATA_MODE_XTALK);
    EXPECT_FALSE(view.has_dspf_delay_output_slew(G(0), G(4)));
}

TEST_F(DspfDelayReport, PerEdgeAndPerCircuitDumps) {
    const std::string header =
        "final: 1\ndevice: SYN_W100\ncorner: slow\nrelease: \nxtalk: 0\n"
        "gid,fanout_index: delay_str\n";
    // Built from four missing values, as gid 2's line expects, while the redundant fanout's line
    // expects the record made from a single one.
    const DSPF_DELAY missing(DSPF_MISSING_DELAY, DSPF_MISSING_DELAY, DSPF_MISSING_DELAY, DSPF_MISSING_DELAY);
    const auto gid = [](unsigned i) { return std::to_string(G(i)); };
    std::ostringstream edges;
    // False asks for one line per edge, true for the unique vectors of the circuits.
    m_table.dump_all_delay_data_to_file(edges, false);
    // The purely redundant fanout is listed; the manager's invalid arc is marked.
    EXPECT_EQ(edges.str(), header + gid(0) + ",0(" + gid(4) + "): " + A.str() + "\n" + gid(0) + ",1(" + gid(5) +
                               "): " + DSPF_DELAY(DSPF_MISSING_DELAY).str() + "\n" + gid(1) + ",0(invalid) (" + gid(4) +
                               "): " + A.str() + "\n" + gid(2) + ",0(" + gid(5) + "): " + missing.str() + "\n" +
                               gid(3) + ",0(" + gid(4) + "): " + autofilled_b().str() + "\n");

    // Gid 1 shares gid 0's net: its vector is listed once, under gid 0.
    m_plan.m_wires[1].m_net = "a";
    // A third delay makes gid 0's vector differ from gid 3's, so gid 3 is listed in full and not
    // as a duplicate.
    m_plan.m_wires[0].m_delays.push_back(autofilled_b());
    DSPF_DELAY_INFO shared;
    build(shared);
    std::ostringstream circuits;
    shared.dump_all_delay_data_to_file(circuits, true);
    // Gid 2 does not appear: its delays are all missing, so it has no vector of its own to list.
    // The per-edge dump above does show it.
    EXPECT_EQ(circuits.str(), header + gid(0) + " [0] " + A.str() + "\n" + gid(0) + " [1] " +
                                  DSPF_DELAY(DSPF_MISSING_DELAY).str() + "\n" + gid(0) + " [2] " +
                                  autofilled_b().str() + "\n" + gid(1) + " duplicate of " + gid(0) + "\n" + gid(3) +
                                  " [0] " + autofilled_b().str() + "\n");
}

TEST_F(DspfDelayReport, VerboseDumpWithTheIndexArrays) {
    const std::string file = m_dir.at("verbose.txt");
    m_table.dump_all_delay_data_to_file_verbose(file);
    const std::string text = read_file(file);
    std::ostringstream edges;
    m_table.dump_all_delay_data_to_file(edges, false);
    // The header is whatever the per-edge dump prints before its first gid. The verbose dump must
    // start with the same text and then go on to the common part.
    ASSERT_EQ(text.substr(0, text.find("m_common")), edges.str().substr(0, edges.str().find(std::to_string(G(0)))));
    EXPECT_NE(text.find("\nm_commonmode: 0\n" + edges.str().substr(edges.str().find(std::to_string(G(0))))),
              std::string::npos);
    // The dump runs the entries of all the vectors together without marking where one ends, so the
    // expected text does the same.
    std::string vectors;
    for (const auto& vector : m_table.m_unique_dspf_delay_vectors)
        for (const unsigned entry : vector) vectors += std::to_string(entry) + " ";
    std::string delays;
    for (const DSPF_DELAY& delay : m_table.m_unique_dspf_delays) delays += delay.str() + "\n";
    const auto index = [&](unsigned i) { return std::to_string(m_table.get_circuit_index(G(i))) + " "; };
    // One entry for each of the seven gids from the base on. Gid 2 has 0, the index of the empty
    // vector, because its delays are missing; gids 4 to 6 have 0 as well.
    EXPECT_EQ(text.substr(text.find("m_delay_vector_unique_index_base_offset")),
              "m_delay_vector_unique_index_base_offset\n" + std::to_string(G(0)) + "\nm_delay_vector_unique_index\n" +
                  index(0) + index(1) + "0 " + index(3) + "0 0 0 m_unique_dspf_delay_vectors\n" + vectors +
                  "m_unique_dspf_delays\n" + delays);
}

TEST_F(DspfDelayReport, CommonPartDump) {
    DSPF_DELAY_INFO_COMMON& common = *m_table.m_common;
    // Removes the fixture's own arcs, so that the dump shows just those set here.
    common.m_invalid_arcs.clear();
    // The fanouts come out as "3 9", sorted and without the repeat, and gid 2 is printed before
    // gid 7 although it is added later.
    common.m_invalid_arcs[7] = {9, 3, 9};
    // A gid without fanouts still gets its line.
    common.m_invalid_arcs[2] = {};
    common.m_dev_elems_included = KTL_BOOL_VECTOR();
    common.m_dev_elems_included.resize(10);
    // Set in the opposite order to the one expected: the dump lists the elements by number.
    common.m_dev_elems_included.set(DEV_ELEMENT_V_WIRE);
    common.m_dev_elems_included.set(DEV_ELEMENT_H_WIRE);
    std::ostringstream out;
    common.dump_delay_common_data_to_file(out);
    std::string gid_map;
    for (const auto& [gid, physid] : m_plan.m_physical_ids)
        gid_map += "\t" + std::to_string(gid) + ": " + std::to_string(physid) + "\n";
    EXPECT_EQ(out.str(), "m_mode: 0\nm_mode_valid: 1\nm_min_gid: " + std::to_string(G(0)) + "\nm_max_gid: " +
                             std::to_string(G(6)) + "\nm_linker_signature: signature\ngid_map:\n" + gid_map +
                             "m_invalid_arcs:\n\t2:\n\t7: 3 9\nm_dev_elems_included:\n\tH_WIRE\n\tV_WIRE\n\n");

    DSPF_GID_PAIR_SET partial;
    partial.insert({G(0), G(4)});
    common.set_partial_slew_arcs(partial);
    // With both limits at the largest unsigned value, a loop that counts up to and including the
    // maximum would wrap to 0 and not end. The gid map has to come out empty instead.
    common.m_min_gid = common.m_max_gid = 0xFFFFFFFFu;
    // Empties the stream, so that the second dump is checked alone.
    out.str("");
    common.dump_delay_common_data_to_file(out);
    EXPECT_NE(out.str().find("gid_map:\nm_invalid_arcs:\n"), std::string::npos);
    // The section appears once a set of partial-slew arcs exists; the first dump had none and
    // ended after the elements.
    EXPECT_EQ(out.str().substr(out.str().find("m_partial_slew_arcs")),
              "m_partial_slew_arcs:\n\t" + std::to_string(G(0)) + " => " + std::to_string(G(4)) + "\n\n");

    // Bit 0 names no valid element, and the dump refuses it instead of printing a made-up name.
    common.m_dev_elems_included.set(0);
    DSPF_EXPECT_INTERNAL_ERROR(common.dump_delay_common_data_to_file(out), "Invalid element 0");
}

}  // namespace
