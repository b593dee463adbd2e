#include "ddb/dcalc/dcalc_timing_database_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/dev/dev_fwd.h"

using dcalc_tool_test::DCALC_TOOL_DIR_FIXTURE;
using dcalc_tool_test::stdout_of;
using STRINGS = std::vector<std::string>;

namespace {
// Every corner as its seven texts and target model, sorted.
STRINGS corners(const DCALC_TIMING_DATABASE& db) {
    STRINGS lines;
    for (const auto& [key, value] : db.m_corners) {
        STRINGS texts;
        dcalc_corner_key_get_strings(key, texts);
        std::string line;
        for (const std::string& t : texts) line += t + " ";
        lines.push_back(line + "-> " + value.m_target_model.cname());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}
}  // namespace

TEST(DcalcTimingDatabaseText, NameTables) {
    EXPECT_EQ(dcalc_to_temperature_enum("85"), 85);
    EXPECT_EQ(dcalc_to_temperature_enum("n40"), -40);
    EXPECT_EQ(dcalc_to_temperature_enum("25"), DCALC_INVALID_TEMPERATURE);
    EXPECT_EQ(dcalc_to_temperature_enum(nullptr), DCALC_INVALID_TEMPERATURE);
    EXPECT_STREQ(dcalc_temperature_debug_string(-40), "n40");
    EXPECT_STREQ(dcalc_temperature_debug_string(25), "DCALC_INVALID_TEMPERATURE");
    EXPECT_EQ(dcalc_to_dcalc_version_enum("1"), 0);
    EXPECT_EQ(dcalc_to_dcalc_version_enum("VERSION_HSSI_HV"), 5);
    EXPECT_EQ(dcalc_to_dcalc_version_enum("version_hs"), 8);
    EXPECT_STREQ(dcalc_version_debug_string(0), "1");
    EXPECT_STREQ(dcalc_version_debug_string(9), "VERSION_DEFAULT");

    DCALC_TIMING_BLOCK_CORNER_KEY key;
    key.m_speedgrade = DEV_SPEED_1;
    key.m_voltage = DEV_VOLTAGE_1100MV;
    key.m_temperature = 100;
    key.m_ip_type = KSYM::use(bcm_namespace(), "lab");
    key.m_version = 1;
    STRINGS texts;
    dcalc_corner_key_get_strings(key, texts);
    EXPECT_EQ(texts, (STRINGS{"*", "C1", "1100MV", "100", "lab", "VERSION_HS", "*"}));
    key.m_device = DEV_DEVICE_SYN_W100;
    key.m_grade_revision = DEV_GRADE_REVISION_B;
    texts.clear();
    dcalc_corner_key_get_strings(key, texts);
    EXPECT_EQ(texts.front(), "SYN_W100");
    EXPECT_EQ(texts.back(), "B");
}

class DcalcTimingDatabaseTextFile : public DCALC_TOOL_DIR_FIXTURE {};

TEST_F(DcalcTimingDatabaseTextFile, CornersLoadAndCollapse) {
    write_file("db.txt",
               "# corners of two block types\n"
               "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,lab_fast,ignored_modifier\n"
               "CORNER,SYN_J300,C1,1100MV,85,lab,1,B,lab_fast\n"
               "CORNER,SYN_W100,C1,1100MV,n40,lab,1,A,lab_cold\n"
               "CORNER,SYN_W100,C6,1100MV,0,dsp,VERSION_HS,A,dsp_a\n"
               "CORNER,SYN_J300,C6,1100MV,0,dsp,VERSION_HS,A,dsp_b\n");
    DCALC_TIMING_DATABASE db;
    EXPECT_TRUE(dcalc_timing_database_load_from_txt(db, "db.txt"));
    // Agreeing corners become one wildcard corner (a lone one too); the dsp
    // corners disagree on the target model and keep their full keys.
    EXPECT_EQ(corners(db), (STRINGS{"* C1 1100MV 85 lab 1 * -> lab_fast", "* C1 1100MV n40 lab 1 * -> lab_cold",
                                    "SYN_J300 C6 1100MV 0 dsp VERSION_HS A -> dsp_b",
                                    "SYN_W100 C6 1100MV 0 dsp VERSION_HS A -> dsp_a"}));
    EXPECT_EQ(db.m_all_netlist_types.size(), 2u);
    ASSERT_EQ(db.m_modifier_collections.size(), 1u);
    for (const auto& entry : db.m_corners) EXPECT_EQ(entry.second.m_modifiers, db.m_modifier_collections[""]);

    // Saved as a corner listing: the wildcards as "*".
    EXPECT_TRUE(dcalc_timing_database_save_to_txt(db, "saved.txt"));
    STRINGS saved;
    {
        std::istringstream in(read_file("saved.txt"));
        for (std::string line; std::getline(in, line);) saved.push_back(line);
    }
    std::sort(saved.begin(), saved.end());
    EXPECT_EQ(saved, (STRINGS{"CORNER,*,C1,1100MV,85,lab,1,*,lab_fast", "CORNER,*,C1,1100MV,n40,lab,1,*,lab_cold",
                              "CORNER,SYN_J300,C6,1100MV,0,dsp,VERSION_HS,A,dsp_b",
                              "CORNER,SYN_W100,C6,1100MV,0,dsp,VERSION_HS,A,dsp_a"}));
}

TEST_F(DcalcTimingDatabaseTextFile, ReportedRecords) {
    write_file("db.txt",
               "CORNER,SYN_W100,C1,1100MV,85,lab,1,A\n"
               "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,first\n"
               "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,second\n"
               "CORNER,NO_DEVICE,C1,1100MV,85,lab,1,A,x\n"
               "CORNER,SYN_W100,C1,1100MV,85,lab,1,*,x\n"
               "MODIFIER,SCALE,m,1,1,1,1\nSCALING,all,.*,m\n");
    DCALC_TIMING_DATABASE db;
    const std::string printed = stdout_of([&] { EXPECT_FALSE(dcalc_timing_database_load_from_txt(db, "db.txt")); });
    EXPECT_EQ(printed,
              "Records of type (MODIFIER) are not read: 1\n"
              "Records of type (SCALING) are not read: 1\n"
              "Invalid file format for type (CORNER)\n"
              "Error: Corner SYN_W100,C1,1100MV,85,lab,1,A,second already exists\n"
              "Error: Corner NO_DEVICE,C1,1100MV,85,lab,1,A,x needs a device and a grade revision\n"
              "Error: Corner SYN_W100,C1,1100MV,85,lab,1,*,x needs a device and a grade revision\n");
    // What was accepted stays.
    EXPECT_EQ(corners(db), (STRINGS{"* C1 1100MV 85 lab 1 * -> first"}));

    DCALC_TIMING_DATABASE none;
    EXPECT_EQ(stdout_of([&] { EXPECT_FALSE(dcalc_timing_database_load_from_txt(none, "missing.txt")); }),
              "can't open file: missing.txt\n");
}
