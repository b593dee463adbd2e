// The text dumps of a body and of the delay estimator: echo files by name
// and section in the working folder, the report of one wire, the gid lists
// of a class, and a gid without wire class.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "ddb/fdi/fdi_delay_estimator_interface.h"
#include "ddb/fdi/test/fdi_fake_pti_callback.h"
#include "ddb/fdi/test/fdi_loader_test_util.h"

namespace {

// Dumps a finished sampled body and an estimator built over one, either to echo files in a
// temporary working folder or to string streams, and checks the text. This helper looks for a
// fragment anywhere in a text, so headings and separators are checked without fixing the delay
// figures between them. Where a whole text is short enough to state, such as a gid list or the
// fatal line, the tests compare all of it. The estimator can be built only while an analyser is
// installed, so its test installs the fake one first and removes it last.
bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(FdiDebugDump, BodyEchoFilesByNameAndSection) {
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY sampled;
    sampled.finish();
    const FDI_TIMING_MODEL_BODY& body = *sampled.body;
    FIO_TEMP_WORKING_DIR cwd("fdi_dump");
    body.dump_data_to_debug_file("_x");
    const std::string element = cwd.read("fdi_debug_dump_per_element_x.echo");
    EXPECT_TRUE(has(element, std::string(41, '-') + "\nDEV ELEMENT : ")) << element.substr(0, 400);
    EXPECT_TRUE(has(element, "\t Linear delay is: \n{\n\tHIGH_POWER { MAX {"));
    EXPECT_TRUE(has(element, "Scalaing factor delays:\nType: 0\nIndex 0: "));
    const std::string wc = cwd.read("fdi_debug_dump_per_wireclass_x.echo");
    EXPECT_TRUE(has(wc, "Wire class 0\n" + std::string(41, '-') + "\n\tDescribed as:"));
    EXPECT_TRUE(has(wc, "Switch "));
    EXPECT_TRUE(cwd.exists("fdi_debug_dump_per_wire_fragging_wireclass_x.echo"));
    const std::string sizes = cwd.read("fdi_pdb_file_size_x.echo");
    EXPECT_TRUE(has(sizes, "m_wire_class_info              \t\t"));
    EXPECT_TRUE(has(sizes, "m_positional_fragging_delays_by_wc \t\t"));
    EXPECT_TRUE(has(sizes, "m_cell_delay (all,lab,mlab for each)\t\t"));
    const std::string cells = cwd.read("fdi_debug_dump_cells_x.echo");
    EXPECT_TRUE(has(cells, "CELL DELAY TYPE : 0\n"));
    // The cells file ends with a full separator, 79 equals signs and a newline. A file shorter
    // than 80 characters would make substr throw instead of failing the comparison.
    EXPECT_EQ(cells.substr(cells.size() - 80), std::string(79, '=') + "\n");
    EXPECT_FALSE(cwd.exists("fdi_timing_model_body_gid_to_wireclass_map_x.echo"));
    // An empty suffix names each file by its prefix.
    body.dump_data_to_debug_file("");
    EXPECT_TRUE(cwd.exists("fdi_debug_dump_cells.echo"));
}

TEST(FdiDebugDump, BodyWireReportAndClassLists) {
    FDI_TEST_DEVICE test;
    FDI_SAMPLED_BODY sampled;
    sampled.finish();
    const FDI_TIMING_MODEL_BODY& body = *sampled.body;
    const int n = body.get_max_wire_class_id();
    // Valid class ids run from 0 to n - 1, so n is the first one past the end. Such ids give an
    // empty string and no error.
    for (const int bad : {-1, -5, n}) EXPECT_EQ(body.get_wc_string(bad), "");
    EXPECT_EQ(body.get_wc_string(n - 1), body.m_wire_class_info.back().to_string());

    // The gids of class 0 are those its map entries name, in graph order.
    const std::vector<unsigned> members = body.dump_wireclass_list_of_gid_into_vector(0);
    // The report below takes members.front(), which needs at least one gid.
    ASSERT_FALSE(members.empty());
    for (const unsigned g : members) EXPECT_EQ(body.get_wire_class_for_gid(g), 0);
    std::stringstream list;
    body.dump_wireclass_list_of_gid(list, 0);
    std::string expected;
    // A space follows the last gid too: gids 5 and 9 give "5 9 " and then the newline.
    for (const unsigned g : members) expected += std::to_string(g) + " ";
    EXPECT_EQ(list.str(), expected + "\n");
    std::stringstream none;
    body.dump_wireclass_list_of_gid(none, n);
    EXPECT_EQ(none.str(), "");

    std::stringstream report;
    body.dump_wire_debug_details(report, members.front(), true);
    const std::string r = report.str();
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test.
    EXPECT_EQ(r.rfind("Wire is: ", 0), 0u) << r;
    EXPECT_TRUE(has(r, "\n\nMember of wire class (0)"));
    EXPECT_TRUE(has(r, "\tFan-out details:\n"));

    // A gid without wire class: the one fatal line.
    FDI_TIMING_MODEL_BODY copy;
    // The map has full size with -1 in each entry, so looking up the gid stays in range and the
    // failure comes from the absent class alone.
    copy.m_gid_index_to_wc_map.assign(body.m_gid_index_to_wc_map.size(), -1);
    copy.init_device_ptrs(true);
    std::stringstream fatal;
    copy.dump_wire_debug_details(fatal, members.front(), false);
    EXPECT_EQ(fatal.str(), "Fatal - couldn't determine a wc_id for GID: " + std::to_string(members.front()));
}

TEST(FdiDebugDump, EstimatorEchoFilesAndWireReport) {
    FDI_TEST_DEVICE test;
    FDI_FAKE_PTI_CALLBACK pti(test.route_info());
    // The estimator's construction asks for the installed analyser, so this must come before it.
    pti.set_callback_pointer(&pti);
    FDI_SAMPLED_BODY sampled;
    sampled.finish();
    const auto rde = std::make_unique<FDI_DELAY_ESTIMATOR_INTERFACE>(
        sampled.body.release(), DEV_FAMILY_INVALID, DEV_SPEED_INVALID, DAT_INVALID_MODEL, DEV_TIMING_MODEL_INVALID);
    FIO_TEMP_WORKING_DIR cwd("fdi_rde_dump");
    rde->dump_data_to_debug_file("");
    // The suffix sits between fixed parts of the name, so an empty one still leaves the trailing
    // underscore.
    const std::string classes = cwd.read("wire_classes_rde_.echo");
    EXPECT_EQ(classes.rfind("0:  ", 0), 0u) << classes.substr(0, 200);
    const std::string element = cwd.read("fdi_debug_dump_per_element_rde_fdi.echo");
    EXPECT_TRUE(has(element, "DEV ELEMENT : ")) << element.substr(0, 300);
    EXPECT_TRUE(has(element, "\t Fanout delays: \n"));
    EXPECT_TRUE(has(element, std::string(80, '=') + "\n"));

    // A wire of class 0 and its fanouts, with the delay into each.
    unsigned gid = 0;
    for (const unsigned g : test.route_info().gids(DEV_ELEMENT_H_WIRE))
        if (rde->get_wire_class_for_gid(g) != -1) {
            gid = g;
            break;
        }
    // 0 stands for no wire found; without this check the report would be asked for an arbitrary
    // element.
    ASSERT_NE(gid, 0u);
    std::stringstream report;
    rde->dump_wire_debug_details(report, gid, true);
    const std::string r = report.str();
    EXPECT_EQ(r.rfind("Wire is: ", 0), 0u) << r;
    EXPECT_TRUE(has(r, ") " + rde->wire_class_key_to_string(rde->get_wireclass_key(rde->get_wire_class_for_gid(gid))) +
                           "\n\tFan-out details:\n"));
    EXPECT_TRUE(has(r, "\t\t0: ")) << r;
    EXPECT_TRUE(has(r, " --> "));

    std::stringstream list;
    rde->dump_wireclass_list_of_gid(list, rde->get_wire_class_for_gid(gid));
    EXPECT_TRUE(has(list.str(), test.route_info().get_re_name(gid) + " "));
    std::stringstream none;
    rde->dump_wireclass_list_of_gid(none, -1);
    EXPECT_EQ(none.str(), "");
    // The analyser is a local object, so the process-wide pointer to it is cleared before it goes
    // out of scope.
    pti.set_callback_pointer(nullptr);
}

}  // namespace
