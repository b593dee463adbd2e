// The corner-mapping file: its line forms, the buildable-corner filter, the
// duplicate stops, the archive written after the whole file, the debug dump.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/test/dspf_bad_files.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

#define DSPF_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "DSPF", text)

const char* const FAMILY = "Wyvernel II";  // its one device, SYN_W930, reads routing delays

std::string all(const std::string& value) {
    std::string text;
    for (int i = 0; i < 16; ++i) text += " " + value;
    return text;
}

// A manager holding the factors "one" (1.0), "two" (2.0), the H_WIRE factors
// h1 (3.0) and h2 (5.0), and the sigma factors s1 and s2.
struct MAPPING {
    FIO_TEMP_DIR dir{"dspf_corner_mapping"};
    DSPF_DELAY_CORNER_MANAGER manager;
    MAPPING() {
        manager.parse_scale_factors(dir.write("scale.txt", "ODV one" + all("1") + "\nEOL two" + all("2") +
                                                               "\nDEV_ELEM H_WIRE h1" + all("3") +
                                                               "\nDEV_ELEM h_wire h2" + all("5") + "\n")
                                        .c_str());
        manager.parse_sigma_factors(dir.write("sigma.txt", "RANDOM s1 3 0.05\nSPATIAL s2 1 0.5\n").c_str());
    }
    std::string archive() const { return dir.at("ddb_wyvernel ii_trd_corner_mapping"); }
    void compile(const std::string& text) {
        manager.parse_velmora_corner_to_ice_corner_mappings_to_ddb(dir.write("map.txt", text).c_str(),
                                                                   archive().c_str(), FAMILY);
    }
    const std::string* vuz(const std::string& corner, const std::string& mode) const {
        const auto it = manager.m_velmora_corner_to_ice_corners.find(corner);
        if (it == manager.m_velmora_corner_to_ice_corners.end()) return nullptr;
        const auto m = it->second.find(mode);
        return m == it->second.end() ? nullptr : &m->second;
    }
};

std::unique_ptr<DSPF_DELAY_CORNER_MANAGER> read_back(const std::string& path) {
    PDB_ARCHIVE archive;
    archive.open(path.c_str());
    DSPF_DELAY_CORNER_MANAGER* result = nullptr;
    pdb_read_ptr(archive, "", ".ddb",
                 &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DSPF_DELAY_CORNER_MANAGER>, result, nullptr,
                 __FILE__, __LINE__, "DSPF");
    archive.close();
    return std::unique_ptr<DSPF_DELAY_CORNER_MANAGER>(result);
}

TEST(DspfCornerMapping, LineFormsFilterAndRecordedTables) {
    MAPPING m;
    cfg_set_value("msg_debug_level_DSPF", "2");
    msg_debug_capture_clear();
    m.compile(
        "# a comment\n"
        "\n"
        "SYN_W930 XTALK vuz_tblp one\n"                              // 4 fields
        "XTALK M47 900MV 0 A,B vuz_a two,one,h2,h1\n"                // 7: family-wide
        "CLOCKS M47 900MV 0 A vuz_b one s2,s1\n"                     // 8: family-wide with sigmas
        "SYN_W930 CLOCKS M47 900MV 0 B vuz_c one\n"                  // 8: device list
        "SYN_W930 XTALK V52 VID2 100 A vuz_d one s1\n"               // 9
        "XTALK M47 900MV 00 A vuz_x one\n"                           // never built: skipped
        "SYN_W930 XTALK M47 900MV +0 B vuz_x one\n"                  // never built: skipped
        "SYN_W930 XTALK V52 VID2 100 B vuz_x two,one,two s1,s2\n");  // grade never built: skipped
    cfg_set_value("msg_debug_level_DSPF", "0");

    const std::string a = "SYN_W930 M47 900MV 0 A", b = "SYN_W930 M47 900MV 0 B", d = "SYN_W930 V52 VID2 100 A";
    struct ROW {
        std::string corner, mode, vuz, scale_id, sigma_id;
    };
    const ROW rows[] = {
        {"SYN_W930", "XTALK", "vuz_tblp", "one", ""},
        {a, "XTALK", "vuz_a", "one,two", ""},
        {b, "XTALK", "vuz_a", "one,two", ""},
        {a, "CLOCKS", "vuz_b", "one", "s1,s2"},
        {b, "CLOCKS", "vuz_c", "one", ""},
        {d, "XTALK", "vuz_d", "one", "s1"},
    };
    EXPECT_EQ(m.manager.m_velmora_corner_to_ice_corners.size(), 4u);
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.corner + " / " + row.mode);
        ASSERT_NE(m.vuz(row.corner, row.mode), nullptr);
        EXPECT_EQ(*m.vuz(row.corner, row.mode), row.vuz);
        EXPECT_EQ(m.manager.m_velmora_corner_to_scale_factor_ids.find(row.corner)->second.find(row.mode)->second,
                  row.scale_id);
        EXPECT_EQ(m.manager.m_velmora_corner_to_sigma_factor_ids.find(row.corner)->second.find(row.mode)->second,
                  row.sigma_id);
    }
    EXPECT_EQ(m.manager.m_velmora_corner_to_ice_corners.find(a)->second.size(), 2u);
    // Merged values and element groups of the family-wide line.
    EXPECT_EQ(m.manager.m_velmora_corner_to_scale_factors.find(a)->second.find("XTALK")->second.m_min_fall_cap_scale,
              2.0f);
    const auto& elements =
        m.manager.m_velmora_corner_to_scale_factor_ids_by_dev_elem.find(b)->second.find("XTALK")->second;
    EXPECT_EQ(elements.find(DEV_ELEMENT_H_WIRE)->second, "h1,h2");
    EXPECT_EQ(m.manager.m_velmora_corner_to_scale_factors_by_dev_elem.find(b)
                  ->second.find("XTALK")
                  ->second.find(DEV_ELEMENT_H_WIRE)
                  ->second.m_max_rise_cell_scale,
              15.0f);
    // A line without sigmas records the zero factor under the empty id; the
    // sorted list of a line with two gets no factor of its own.
    ASSERT_TRUE(m.manager.m_sigma_factors.contains(""));
    EXPECT_EQ(m.manager.m_sigma_factors.find("")->second.get_sigma(), 0.0f);
    EXPECT_EQ(m.manager.m_sigma_factors.find("")->second.get_num_sigma(), 0.0f);
    EXPECT_EQ(m.manager.m_velmora_corner_to_sigma_factors.find(d)->second.find("XTALK")->second.get_sigma(), 0.05f);
    // A skipped line still ran its common steps.
    EXPECT_TRUE(m.manager.m_scale_factors.contains("one,two,two"));

    // The archive holds the manager as compiled, factors included.
    const std::unique_ptr<DSPF_DELAY_CORNER_MANAGER> back = read_back(m.archive());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_velmora_corner_to_ice_corners.size(), 4u);
    EXPECT_EQ(back->m_scale_factors.size(), m.manager.m_scale_factors.size());
    EXPECT_TRUE(back->m_sigma_factors.contains(""));
    EXPECT_FALSE(back->m_device_enum_set);

    // The debug dump after the archive: its four headings and entry forms.
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
        if (line.module_tag == "DSPF") lines.push_back(line.text);
    const auto has = [&](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has("Dumping Velmora corner to VUZ corner mapping:"));
    EXPECT_TRUE(has("\tCorner: " + a + ",CLOCKS -> vuz_b"));
    EXPECT_TRUE(has("\tScale : " + a + ",XTALK -> one,two"));
    EXPECT_TRUE(has("\tScale : " + a + ",XTALK,H_WIRE -> h1,h2"));
    EXPECT_TRUE(has("\tSigma : " + a + ",CLOCKS -> s1,s2"));
    EXPECT_TRUE(has("Found sigma (sorted): " + a + " CLOCKS s1,s2"));
}

// A refused line is the read error naming the file and the line, its own
// text kept; nothing of the file stays recorded and no archive is written.
TEST(DspfCornerMapping, BadLinesAreReadErrorsNamingFileAndLine) {
    struct CASE {
        std::string text;
        int line;
        std::string error;
    };
    const std::string a = "SYN_W930 M47 900MV 0 A";
    const CASE cases[] = {
        {"XTALK one two three four\n", 1, "Bad line in corner mapping: XTALK one two three four"},
        {"  # XTALK vuz\n", 1, "Bad line in corner mapping:   # XTALK vuz"},
        {"a b c d e f g h i j\n", 1, "Bad line in corner mapping: a b c d e f g h i j"},
        {"SYN_J300 XTALK vuz one\n", 1,
         "Device 'SYN_J300' in corner mapping does not correspond to a valid base device for family 'Wyvernel II'!"},
        {"SYN_W930 XTALK M47 901MV 0 A vuz one\n", 1, "Invalid voltage in corner mapping file 901MV"},
        {"SYN_W930 XTALK M48 900MV 0 A vuz one\n", 1, "Invalid speedgrade in corner mapping file M48"},
        {"SYN_W930 XTALK M47 900MV x A vuz one\n", 1, "Invalid temperature in corner mapping file x"},
        {"SYN_W930 XTALK M47 900MV 0 Q vuz one\n", 1, "Invalid grade revision in corner mapping file Q"},
        {"SYN_W930 XTALK M47 900MV 0 A vuz three\n", 1, "No scale factor found for three in list: three"},
        {"SYN_W930 XTALK vuz ,\n", 1, "Every Velmora corner must use at least 1 scaling factor. Can be 1.0 ,"},
        {"SYN_W930 XTALK M47 900MV 0 A vuz one s3\n", 1, "No sigma factor found for s3 in list: s3"},
        {"SYN_W930 XTALK vuz h1\n", 1,
         "No blanket scale factor. This is required, it can be 1.0. Bad scale factor list: h1"},
        {"SYN_W930 XTAL vuz one\n", 1, "Invalid data mode string XTAL"},
        {"# first\nXTALK M47 900MV 0 A vuz one\nSYN_W930 XTALK M47 900MV 0 A vuz2 two\n", 3,
         "We have already recorded the data mode XTALK for velmora corner " + a +
             " at line SYN_W930 XTALK M47 900MV 0 A vuz2 two"},
        {"XTALK M47 900MV 0 A,A vuz one\n", 1,
         "We have already recorded the data mode XTALK for velmora corner " + a +
             " at line XTALK M47 900MV 0 A,A vuz one"},
        {"SYN_W930,SYN_W930 XTALK vuz one\n", 1,
         "We have already recorded the data mode XTALK for velmora corner SYN_W930 at line SYN_W930,SYN_W930 XTALK vuz "
         "one"},
        // A list met before is checked as the first time.
        {"# first\nXTALK M47 900MV 0 A vuz one s1\nCLOCKS M47 900MV 0 A vuz one s1,s3\n", 3,
         "No sigma factor found for s3 in list: s1,s3"},
        // A factor id that spells a merged id names a factor of another element.
        {"SYN_W930 XTALK vuz one,h1,h2\n", 1, "dev_elem == m_scale_factor_id_to_dev_elem[scale_id]"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        MAPPING m;
        // "h1,h2": a factor of another element under the merged id of h1 and h2.
        m.manager.add_scale_factor("h1,h2", DSPF_DELAY_SCALE_FACTOR(), TRD_SCALE_CLASS_DEV_ELEM,
                                   static_cast<DEV_ELEMENT_ENUM>(DEV_ELEMENT_H_WIRE + 1));
        const std::size_t factors = m.manager.m_scale_factors.size();
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(dcalc_test_read_error([&] { m.compile(c.text); }),
                  "Cannot read " + m.dir.at("map.txt") + " at line " + std::to_string(c.line) + ": " + c.error);
        // One line on standard error names the file and the line as well.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Error in " + m.dir.at("map.txt") + " at line " + std::to_string(c.line) + "\n"),
                  std::string::npos)
            << err;
        EXPECT_FALSE(std::filesystem::exists(m.archive()));
        EXPECT_TRUE(m.manager.m_velmora_corner_to_ice_corners.empty());
        EXPECT_TRUE(m.manager.m_velmora_corner_to_scale_factors_by_dev_elem.empty());
        EXPECT_EQ(m.manager.m_scale_factors.size(), factors);
    }

    // A corner already in another per-corner table.
    MAPPING m;
    m.manager.m_velmora_corner_to_sigma_factors[a]["CLOCKS"] = DSPF_SIGMA_FACTOR();
    EXPECT_EQ(dcalc_test_read_error([&] { m.compile("XTALK M47 900MV 0 A vuz one\n"); }),
              "Cannot read " + m.dir.at("map.txt") +
                  " at line 1: We have already recorded the Velmora corner at line: XTALK M47 900MV 0 A vuz one");
}

// The bad-file table: a hostile or damaged file is a read error naming it
// (and the line), within a second and 64 MiB, and writes no archive; the
// pristine file then compiles. An empty file is a file without corners.
TEST(DspfCornerMapping, BadFilesAreReadErrorsNamingTheFile) {
    MAPPING m;
    const std::string pristine = "# corners\nSYN_W930 XTALK vuz_tblp one\nXTALK M47 900MV 0 A vuz_a two,one,h1 s1\n";
    const DSPF_BAD_FILES files(m.dir.path() / "bad", "map.txt", pristine);
    for (const DSPF_BAD_FILE& row : files.rows()) {
        SCOPED_TRACE(row.what);
        std::filesystem::remove(m.archive());
        const DSPF_BOUNDED_READ r = dspf_bounded_read([&] {
            MAPPING fresh;
            fresh.manager.parse_velmora_corner_to_ice_corner_mappings_to_ddb(row.path.c_str(), m.archive().c_str(),
                                                                             FAMILY);
        });
        EXPECT_TRUE(r.within_bounds()) << r.text();
        if (row.what == "empty") {
            EXPECT_FALSE(r.refused) << r.text();
        } else if (!row.regular) {
            EXPECT_EQ(r.error.rfind("Failed to open file: " + row.path + ": ", 0), 0u) << r.text();
            EXPECT_FALSE(std::filesystem::exists(m.archive()));
        } else if (r.refused || row.what != "a flipped byte") {
            // A flipped byte may leave a valid file.
            EXPECT_EQ(r.error.rfind("Cannot read " + row.path + " at line ", 0), 0u) << r.text();
            EXPECT_FALSE(std::filesystem::exists(m.archive()));
        }
        MAPPING good;
        good.compile(pristine);
        EXPECT_NE(good.vuz("SYN_W930 M47 900MV 0 A", "XTALK"), nullptr);
    }
}

// The caller's faults stay internal errors: a missing output path (only
// after the whole file) and an unknown family.
TEST(DspfCornerMapping, CallerFaultsAreInternalErrors) {
    const std::string a = "SYN_W930 M47 900MV 0 A";
    MAPPING late;
    const std::string map = late.dir.write("map.txt", "XTALK M47 900MV 0 A vuz one\n");
    DSPF_EXPECT_INTERNAL_ERROR(
        late.manager.parse_velmora_corner_to_ice_corner_mappings_to_ddb(map.c_str(), nullptr, FAMILY),
        "PDB filename not specified");
    EXPECT_NE(late.vuz(a, "XTALK"), nullptr);
    DSPF_EXPECT_INTERNAL_ERROR(
        late.manager.parse_velmora_corner_to_ice_corner_mappings_to_ddb(map.c_str(), late.archive().c_str(), "nope"),
        "Filered part list is empty");
}

TEST(DspfCornerMapping, CommentsOnlyWriteTheManagerAsPassedIn) {
    MAPPING m;
    m.compile("# nothing\n\n\t\n");
    const std::unique_ptr<DSPF_DELAY_CORNER_MANAGER> back = read_back(m.archive());
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->m_velmora_corner_to_ice_corners.empty());
    EXPECT_EQ(back->m_scale_factors.size(), 4u);
    EXPECT_EQ(back->m_sigma_factors.size(), 2u);
}

TEST(DspfCornerMapping, DumpOfAnEmptyManagerAndABadElement) {
    DSPF_DELAY_CORNER_MANAGER manager;
    cfg_set_value("msg_debug_level_DSPF", "2");
    msg_debug_capture_clear();
    manager.dump_corner_mapping_debug();
    manager.m_velmora_corner_to_scale_factor_ids_by_dev_elem["c"]["XTALK"][static_cast<DEV_ELEMENT_ENUM>(0)] = "x";
    DSPF_EXPECT_INTERNAL_ERROR(manager.dump_corner_mapping_debug(), "Invalid element 0");
    cfg_set_value("msg_debug_level_DSPF", "0");
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
        if (line.module_tag == "DSPF") lines.push_back(line.text);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Dumping Velmora corner to VUZ corner mapping:");
    EXPECT_EQ(lines[1], "Dumping Velmora corner to scale factors mapping:");
    EXPECT_EQ(lines[2], "Dumping Velmora corner to dev elem scale factors mapping:");
    EXPECT_EQ(lines[3], "Dumping Velmora corner to sigma factors mapping:");
}

}  // namespace
