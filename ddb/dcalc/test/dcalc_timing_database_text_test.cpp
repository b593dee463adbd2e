/*
 * Loads timing databases from small text files and checks what was stored, what was printed and
 * what was refused. A load reads MATCHER, MODIFIER, CORNER and SCALING records in that order of
 * keywords, whatever their order in the file, then merges corners that differ just in device and
 * grade revision. If any record is bad, the faults are listed on stdout and the load throws a read
 * error without touching the database. The last test resolves the CORNER records of a netlist
 * against a loaded database. Each test calls initialize with a family before it loads.
 */
#include "ddb/dcalc/dcalc_timing_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dcalc/test/dcalc_tool_test_util.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

using dcalc_tool_test::DCALC_TOOL_DIR_FIXTURE;
using dcalc_tool_test::stdout_of;
using STRINGS = std::vector<std::string>;

namespace {
constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_database";

// Every corner as its seven texts, target model and modifier names, sorted.
STRINGS corners(const DCALC_TIMING_DATABASE& db) {
    // The lines are sorted because the expected lists must not depend on the order in which the
    // table is walked.
    STRINGS lines;
    for (const auto& [key, value] : db.m_corners) {
        STRINGS texts;
        key.get_strings(texts);
        std::string line;
        for (const std::string& t : texts) line += t + " ";
        line += "-> " + std::string(value.m_target_model.cname());
        if (value.m_modifiers != nullptr) {
            for (const DCALC_TIMING_MODIFIER* m : value.m_modifiers->m_all_modifiers) line += " " + m->m_name;
        }
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

STRINGS sorted_lines(const std::string& text) {
    STRINGS lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The cast to the wanted class also pins which class a keyword of the file creates.
template <class MODIFIER>
const MODIFIER& modifier(const DCALC_TIMING_DATABASE& db, const std::string& name) {
    const auto it = db.m_modifiers.find(name);
    EXPECT_NE(it, db.m_modifiers.end()) << name;
    const auto* typed = dynamic_cast<const MODIFIER*>(it->second);
    EXPECT_NE(typed, nullptr) << name;
    return *typed;
}

// The four stored elements: minimum rise, minimum fall, maximum rise, maximum fall.
template <class DATA>
std::vector<float> elements(const DATA& data) {
    return {data[0], data[1], data[2], data[3]};
}
}  // namespace

class DcalcTimingDatabaseText : public DCALC_TOOL_DIR_FIXTURE {};

// Scaling rules listed before the modifiers they name, matchers after the
// modifiers that take them: the keywords are read in their own order.
constexpr const char* FULL_FILE =
    "SCALING,labs,lab,hold,setup\n"
    "SCALING,labs,C1,cell\n"  // same name as an applied rule: skipped for that corner
    "SCALING,slow,n40,cell,cell\n"
    "MODIFIER,HOLD_OFFSET,hold,1e-10,5,2e-10,5,clk,clk,data\n"
    "MODIFIER,SETUP_OFFSET,setup,7,1e-10,7,2e-10\n"
    "MODIFIER,SCALE,cell,1.05,1.05,1.05,1.05\n"
    "MODIFIER,OCV_SCALE,ocv,1.1,0.9,1.2,0.8\n"
    "MODIFIER,INPUT_TRANSITION,slew,1e-10,2e-10,3e-10,4e-10\n"
    "MATCHER,EDGE,clk,*|clk,*|q,ignored\n"
    "MATCHER,EDGE,data,*|d,*|q\n"
    "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,lab_fast,not,read\n"
    "CORNER,SYN_J300,C1,1100MV,85,lab,1,B,lab_fast\n"
    "CORNER,SYN_W100,C6,1000MV,n40,lab,1,A,lab_cold\n"
    "CORNER,SYN_W100,C6,1000MV,0,dsp,VERSION_HS,A,dsp_a\n"
    "CORNER,SYN_J300,C6,1000MV,0,dsp,VERSION_HS,A,dsp_b\n";

TEST_F(DcalcTimingDatabaseText, LoadsTheFullFormat) {
    write_file("db.txt", FULL_FILE);
    DCALC_TIMING_DATABASE db;
    db.initialize(DEV_FAMILY_JADEON);
    // A load that succeeds prints nothing.
    EXPECT_EQ(stdout_of([&] { EXPECT_TRUE(db.load_from_txt("db.txt")); }), "");

    // Offsets in ns from seconds, on one side only; scales unchanged.
    const auto& hold = modifier<DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER>(db, "hold");
    // A hold offset reads its first and third number and fills the maximum side; the two 5s in the
    // record are ignored. 1e-10 s is 0.1 ns. The expected values repeat the float multiplication
    // so that they round in the same way as the stored ones.
    EXPECT_EQ(elements(hold.m_data), (std::vector<float>{0.0f, 0.0f, 1e-10f * 1e9f, 2e-10f * 1e9f}));
    // A setup offset is the mirror image: it reads the second and fourth number, negates them and
    // fills the minimum side.
    EXPECT_EQ(elements(modifier<DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER>(db, "setup").m_data),
              (std::vector<float>{-(1e-10f * 1e9f), -(2e-10f * 1e9f), 0.0f, 0.0f}));
    EXPECT_EQ(elements(modifier<DCALC_TIMING_SCALE_MODIFIER>(db, "cell").m_data), std::vector<float>(4, 1.05f));
    const auto& ocv = modifier<DCALC_TIMING_SCALE_MODIFIER>(db, "ocv");
    EXPECT_EQ(ocv.m_scale_type, 2);
    // The file gives maximum rise, minimum rise, maximum fall, minimum fall, but the data keeps
    // both minimum values first. So 1.1, 0.9, 1.2, 0.8 are stored as 0.9, 0.8, 1.1, 1.2.
    EXPECT_EQ(elements(ocv.m_data), (std::vector<float>{0.9f, 0.8f, 1.1f, 1.2f}));
    // The same reordering with a change to ns: 1, 2, 3, 4 in the file become 2, 4, 1, 3.
    EXPECT_EQ(elements(modifier<DCALC_TIMING_INPUT_TRANSISTION_MODIFIER>(db, "slew").m_data),
              (std::vector<float>{2e-10f * 1e9f, 4e-10f * 1e9f, 1e-10f * 1e9f, 3e-10f * 1e9f}));
    // Matcher patterns taken once each, in order.
    EXPECT_EQ(hold.m_src_pin_regexes, (STRINGS{"*|clk", "*|d"}));
    EXPECT_EQ(hold.m_dst_pin_regexes, (STRINGS{"*|q"}));

    // "lab" matches the block type of every lab corner, "n40" only the cold
    // one; the second "labs" rule never applies, "slow" adds its modifier
    // twice. Lab corners that agree collapse; the dsp corners disagree on the
    // target model and keep their keys.
    EXPECT_EQ(corners(db), (STRINGS{"* C1 1100MV 85 lab 1 * -> lab_fast hold setup",
                                    "* C6 1000MV n40 lab 1 * -> lab_cold hold setup cell cell",
                                    "SYN_J300 C6 1000MV 0 dsp VERSION_HS A -> dsp_b",
                                    "SYN_W100 C6 1000MV 0 dsp VERSION_HS A -> dsp_a"}));
    // Corners without rules share the collection of no modifiers.
    const DCALC_TIMING_MODIFIER_COLLECTION* none = db.m_modifier_collections.find("")->second;
    int sharing = 0;
    for (const auto& entry : db.m_corners) sharing += entry.second.m_modifiers == none;
    // These are the two dsp corners: neither "lab" nor "n40" matches them, so no rule gave them a
    // modifier.
    EXPECT_EQ(sharing, 2);
    // The count fits the two block types, lab and dsp; the target models would make four.
    EXPECT_EQ(db.m_all_netlist_types.size(), 2u);

    // The listing: one CORNER line per corner with the modifier names.
    EXPECT_TRUE(db.save_to_txt("saved.txt"));
    EXPECT_EQ(sorted_lines(read_file("saved.txt")),
              (STRINGS{"CORNER,*,C1,1100MV,85,lab,1,*,lab_fast,hold,setup",
                       "CORNER,*,C6,1000MV,n40,lab,1,*,lab_cold,hold,setup,cell,cell",
                       "CORNER,SYN_J300,C6,1000MV,0,dsp,VERSION_HS,A,dsp_b",
                       "CORNER,SYN_W100,C6,1000MV,0,dsp,VERSION_HS,A,dsp_a"}));
}

namespace {
// The refused load: its text, thrown after the stdout listing.
std::string refusal(DCALC_TIMING_DATABASE& db, const char* file, std::string* printed = nullptr) {
    std::string text = "(loaded)";
    const std::string out = stdout_of([&] {
        try {
            db.load_from_txt(file);
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            text = e.what();
        }
    });
    if (printed != nullptr) *printed = out;
    return text;
}
}  // namespace

// The records are chosen so that one fault does not hide the next. A refused modifier still claims
// its name: the first "off" fails on an unknown matcher, yet the second is reported as a
// duplicate, and the last rule complains about "missing" but not about "off". The value 1e30 fits
// a float, but in ns it would be 1e39, beyond the float range of about 3.4e38.
TEST_F(DcalcTimingDatabaseText, EveryRefusedRecordIsListedAndTheFileIsRefusedWhole) {
    write_file("db.txt",
               "MATCHER,EDGE,m\n"
               "MATCHER,PATH,p,a,b\n"
               "MATCHER,EDGE,m,first_src,first_dst\n"
               "MATCHER,EDGE,m,second_src,second_dst\n"
               "MODIFIER,SCALE,short,1,1,1\n"
               "MODIFIER,scale,lower,1,1,1,1\n"
               "MODIFIER,OFFSET,off,1e-9,1e-9,1e-9,1e-9,m,nowhere\n"
               "MODIFIER,SCALE,off,2,2,2,2\n"
               "MODIFIER,CONSTANT,cut,1e-10,1e-10,1e-10,1e-\n"
               "MODIFIER,SCALE,nan,1,nan,1,1\n"
               "MODIFIER,OFFSET,huge,1e30,0,0,0\n"
               "MODIFIER,HOLD_OFFSET,hold,1e-10,unused,2e-10,unused\n"
               "CORNER,SYN_W100,C1\n"
               "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,first\n"
               "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,second\n"
               "CORNER,NO_DEVICE,C1,1100MV,85,lab,1,A,x\n"
               "CORNER,SYN_W100,C1,1100MV,85,lab,1,*,x\n"
               "CORNER,SYN_W100,C9,1100MV,85,lab,1,A,x\n"
               "CORNER,SYN_W100,C1,1234MV,85,lab,1,A,x\n"
               "CORNER,SYN_W100,C1,1100MV,25,lab,1,A,x\n"
               "SCALING,alone\n"
               "SCALING,broken,(lab,off\n"
               "SCALING,all,.,off,missing\n");
    DCALC_TIMING_DATABASE db;
    db.initialize(DEV_FAMILY_JADEON);
    std::string printed;
    // The exception names a single record, the earliest by line, while the printed list has them
    // all.
    EXPECT_EQ(refusal(db, "db.txt", &printed), "Cannot read db.txt at line 1: Invalid file format for type (MATCHER)");
    // Every refused record is listed, keyword by keyword; the unused fields
    // of a hold offset are not read.
    EXPECT_EQ(printed,
              "Invalid file format for type (MATCHER)\n"
              "Unkown Matcher type: PATH\n"
              "Error: Matcher m already exists\n"
              "Invalid file format for type (MODIFIER)\n"
              "Unkown Modfier type: scale\n"
              "Match type nowhere is not defined\n"
              "Error: Modifier off already exists\n"
              "Invalid number 1e- in MODIFIER cut\n"
              "Invalid number nan in MODIFIER nan\n"
              "Invalid number 1e30 in MODIFIER huge\n"
              "Invalid file format for type (CORNER)\n"
              "Error: Corner SYN_W100,C1,1100MV,85,lab,1,A already exists\n"
              "Error: Corner NO_DEVICE,C1,1100MV,85,lab,1,A names no device or grade revision\n"
              "Error: Corner SYN_W100,C1,1100MV,85,lab,1,* names no device or grade revision\n"
              "Error: Corner SYN_W100,C9,1100MV,85,lab,1,A names no speed grade\n"
              "Error: Corner SYN_W100,C1,1234MV,85,lab,1,A names no voltage\n"
              "Error: Corner SYN_W100,C1,1100MV,25,lab,1,A names no temperature of the table\n"
              "Invalid file format for type (SCALING)\n"
              "Invalid regular expression in SCALING broken\n"
              "Modifier missing is not defined\n");
    // Nothing of the file entered the database.
    EXPECT_EQ(db.m_matchers.size(), 0u);
    // The file does hold valid records, such as the modifier "hold" and the corner "first", and
    // they are dropped with the rest.
    EXPECT_EQ(db.m_modifiers.size(), 0u);
    // Not even the shared collection without modifiers may be left behind.
    EXPECT_EQ(db.m_modifier_collections.size(), 0u);
    EXPECT_TRUE(db.m_corners.empty());
    EXPECT_EQ(db.m_all_netlist_types.size(), 0u);
}

TEST_F(DcalcTimingDatabaseText, ARefusedFileChangesNothing) {
    write_file("db.txt",
               "MODIFIER,SCALE,cell,2,2,2,2\nCORNER,SYN_W100,C1,1100MV,85,lab,1,A,first\nSCALING,all,.,cell\n");
    DCALC_TIMING_DATABASE db;
    db.initialize(DEV_FAMILY_JADEON);
    ASSERT_TRUE(db.load_from_txt("db.txt"));
    // Taken after a successful load, so that a refusal is tested against a database that has
    // something to lose.
    const STRINGS before = corners(db);
    // The messages of the first load must not count as those of a refusal.
    msg_capture_clear();
    // The first refused record by line, whatever its keyword; the posted
    // read error says the same.
    write_file("bad.txt",
               "SCALING,r,.,nowhere\n"
               "MODIFIER,SCALE,other,1,1,1,1\n"
               "CORNER,SYN_W100,C6,1000MV,0,dsp,1,A,dsp\n"
               "MATCHER,EDGE,m\n");
    for (const auto& [file, text] : std::vector<std::pair<const char*, std::string>>{
             {"missing.txt", "Cannot read missing.txt: can't open file: missing.txt: No such file or directory"},
             {"bad.txt", "Cannot read bad.txt at line 1: Modifier nowhere is not defined"}}) {
        EXPECT_EQ(refusal(db, file), text);
        // Messages pile up over both rounds, so the last one is compared.
        const auto messages = msg_capture_messages();
        ASSERT_FALSE(messages.empty());
        EXPECT_EQ(messages.back().user_text, text);
        EXPECT_EQ(corners(db), before) << file;
        EXPECT_EQ(db.m_modifiers.size(), 1u) << file;
        EXPECT_EQ(db.m_matchers.size(), 0u) << file;
    }

    // A second file adds its corners; the first file's keep their collection.
    write_file("more.txt", "CORNER,SYN_W100,C6,1000MV,0,dsp,1,A,dsp\n");
    EXPECT_TRUE(db.load_from_txt("more.txt"));
    // The first file's rule "." matches any corner, but it is not applied to corners of a later
    // file, so dsp gets no "cell".
    EXPECT_EQ(corners(db), (STRINGS{"* C1 1100MV 85 lab 1 * -> first cell", "* C6 1000MV 0 dsp 1 * -> dsp"}));
}

// The first two corners disagree on the target model and keep their exact keys; the cold one is
// alone and becomes a wildcard. The records below therefore reach both kinds.
TEST_F(DcalcTimingDatabaseText, NetlistCornersResolveOnceEach) {
    write_file("db.txt",
               "CORNER,SYN_W100,C1,1100MV,85,lab,1,A,lab_a\n"
               "CORNER,SYN_J300,C1,1100MV,85,lab,1,A,lab_b\n"
               "CORNER,SYN_W100,C6,1000MV,n40,lab,1,A,lab_cold\n");
    DCALC_TIMING_DATABASE db;
    db.initialize(DEV_FAMILY_JADEON);
    ASSERT_TRUE(db.load_from_txt("db.txt"));

    DCALC_NETLIST_PARSER records;
    records.push_line("CORNER", {"SYN_J300", "C1", "1100MV", "85", "lab", "1", "A"});
    records.push_line("CORNER", {"SYN_W100", "C6", "1000MV", "n40", "lab", "1", "B"});  // the wildcard serves it
    // Repeats the first record, and the result must not list its corner twice.
    records.push_line("CORNER", {"SYN_J300", "C1", "1100MV", "85", "lab", "1", "A"});
    std::vector<const DCALC_TIMING_DATABASE::CORNER*> found;
    db.load_corner_data(records, found, "netlist.txt");
    ASSERT_EQ(found.size(), 2u);
    // Corners come back in the order in which the records first name them.
    EXPECT_STREQ(found[0]->second.m_target_model.cname(), "lab_b");
    EXPECT_STREQ(found[1]->second.m_target_model.cname(), "lab_cold");
    // The result points at the stored corner, so its key is the wildcard with device 0 and not the
    // SYN_W100 of the record.
    EXPECT_EQ(found[1]->first.m_device, 0u);

    // The records are the user's file: what no corner of the database fits
    // is that file's read error, at the record's line.
    write_file("netlist.txt",
               "CORNER,SYN_J300,C1,1100MV,85,lab,1,A\n"
               "CORNER,SYN_W100,C6,1000MV,85,lab,1,A\n");
    // Parsed from a real file, because the error has to name a line.
    DCALC_NETLIST_PARSER unknown;
    ASSERT_TRUE(unknown.parse_file("netlist.txt"));
    EXPECT_EQ(dcalc_test_read_error([&] { db.load_corner_data(unknown, found, "netlist.txt"); }),
              "Cannot read netlist.txt at line 2: Corner not found: SYN_W100 lab C6 1000MV 85 A 1");
    write_file("short.txt", "CORNER,SYN_W100,C6,1000MV,85,lab,1\n");
    DCALC_NETLIST_PARSER short_record;
    // The parser itself takes a record with six fields; it is load_corner_data that insists on the
    // seventh, the grade revision.
    ASSERT_TRUE(short_record.parse_file("short.txt"));
    EXPECT_EQ(dcalc_test_read_error([&] { db.load_corner_data(short_record, found, "short.txt"); }),
              "Cannot read short.txt at line 1: Invalid file format for type (CORNER)");
    EXPECT_EQ(found.size(), 2u);
}
