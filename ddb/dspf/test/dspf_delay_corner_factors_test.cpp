// The scale-factor and sigma-factor files, the checks of factor id lists,
// merged scale factors and sorted sigma lists of the delay corner manager.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "platform/cfg/cfg.h"
#include "ddb/dspf/test/dspf_bad_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Fixes the module tag to "DSPF", so each check below gives only the statement and the message
// text it expects.
#define DSPF_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "DSPF", text)

// Sixteen value columns "a b c ..." starting at `first`, one apart.
std::string values_from(int first) {
    // Each value is preceded by a space, so the result joins straight onto an id: "ODV X" +
    // values_from(1) is ODV X 1 2 ... 16, which makes eighteen fields with the class and the id.
    std::string text;
    for (int i = 0; i < 16; ++i) text += " " + std::to_string(first + i);
    return text;
}

std::string ones() {
    std::string text;
    for (int i = 0; i < 16; ++i) text += " 1";
    return text;
}

// Takes text rather than a number, so that forms such as "-0", "1.5x", "nan" and "1e99" reach the
// parser exactly as spelled.
std::string all(const std::string& value) {
    std::string text;
    for (int i = 0; i < 16; ++i) text += " " + value;
    return text;
}

// Pairs one temporary directory with one manager. The file names are fixed, so a test can work out
// the path that an error message must contain. The manager lives across calls: factors from an
// earlier file are still recorded when the next one is read, and the duplicate and rollback checks
// rely on that.
struct FACTOR_FILES {
    FIO_TEMP_DIR dir{"dspf_corner_factors"};
    DSPF_DELAY_CORNER_MANAGER manager;

    void scales(const std::string& text) { manager.parse_scale_factors(dir.write("scale.txt", text).c_str()); }
    void sigmas(const std::string& text) { manager.parse_sigma_factors(dir.write("sigma.txt", text).c_str()); }
    // Returns a reference into the manager's own map, so it serves the ids of merged factors, such
    // as "A,B,a", as well as ids read from a file.
    const DSPF_DELAY_SCALE_FACTOR& scale(const std::string& id) {
        const auto it = manager.m_scale_factors.find(id);
        EXPECT_NE(it, manager.m_scale_factors.end()) << id;
        return it->second;
    }
};

TEST(DspfCornerFactorFiles, EachValueColumnLandsInItsMember) {
    FACTOR_FILES f;
    // The two lines use separate ranges, 1 to 16 and 101 to 116, so a swapped column or a value
    // taken from the other line gives a mismatch.
    f.scales("ODV X" + values_from(1) + "\nDEV_ELEM h_wire E" + values_from(101) + "\n");
    // Column k of the file (1-based among the sixteen) holds the value k.
    struct ROW {
        // A pointer to member lets one table check both factors; the element factor expects 100
        // more than the column number.
        float DSPF_DELAY_SCALE_FACTOR::*member;
        int column;
    };
    // The column order is not uniform. Columns 1 to 8 go max rise, min rise, max fall, min fall
    // for cell and then wire, while columns 9 to 16 go max rise, max fall, min rise, min fall for
    // cap and then transition time. Columns 2 and 3 are therefore min rise and max fall, but
    // columns 10 and 11 are max fall and min rise.
    const ROW rows[] = {
        {&DSPF_DELAY_SCALE_FACTOR::m_max_rise_cell_scale, 1},
        {&DSPF_DELAY_SCALE_FACTOR::m_min_rise_cell_scale, 2},
        {&DSPF_DELAY_SCALE_FACTOR::m_max_fall_cell_scale, 3},
        {&DSPF_DELAY_SCALE_FACTOR::m_min_fall_cell_scale, 4},
        {&DSPF_DELAY_SCALE_FACTOR::m_max_rise_wire_scale, 5},
        {&DSPF_DELAY_SCALE_FACTOR::m_min_rise_wire_scale, 6},
        {&DSPF_DELAY_SCALE_FACTOR::m_max_fall_wire_scale, 7},
        {&DSPF_DELAY_SCALE_FACTOR::m_min_fall_wire_scale, 8},
        {&DSPF_DELAY_SCALE_FACTOR::m_max_rise_cap_scale, 9},
        {&DSPF_DELAY_SCALE_FACTOR::m_max_fall_cap_scale, 10},
        {&DSPF_DELAY_SCALE_FACTOR::m_min_rise_cap_scale, 11},
        {&DSPF_DELAY_SCALE_FACTOR::m_min_fall_cap_scale, 12},
        {&DSPF_DELAY_SCALE_FACTOR::m_max_transition_time_rise_scale, 13},
        {&DSPF_DELAY_SCALE_FACTOR::m_max_transition_time_fall_scale, 14},
        {&DSPF_DELAY_SCALE_FACTOR::m_min_transition_time_rise_scale, 15},
        {&DSPF_DELAY_SCALE_FACTOR::m_min_transition_time_fall_scale, 16},
    };
    for (const ROW& row : rows) {
        EXPECT_EQ(f.scale("X").*row.member, float(row.column)) << "column " << row.column;
        EXPECT_EQ(f.scale("E").*row.member, float(100 + row.column)) << "element column " << row.column;
    }
    // Both kinds of factor share m_scale_factors, but each is listed in just one side map: a
    // DEV_ELEM line records its element and no class, the other lines a class and no element.
    EXPECT_EQ(f.manager.m_scale_factor_id_to_class.find("X")->second, TRD_SCALE_CLASS_ODV);
    EXPECT_FALSE(f.manager.m_scale_factor_id_to_class.contains("E"));
    EXPECT_EQ(f.manager.m_scale_factor_id_to_dev_elem.find("E")->second, DEV_ELEMENT_H_WIRE);
    EXPECT_FALSE(f.manager.m_scale_factor_id_to_dev_elem.contains("X"));
}

TEST(DspfCornerFactorFiles, CommentsBlanksValueFormsAndElementCase) {
    FACTOR_FILES f;
    // The debug level is raised only around the parse, and the capture is cleared first, so the
    // lines examined below come from this one read.
    cfg_set_value("msg_debug_level_DSPF", "2");
    msg_debug_capture_clear();
    // Comment, empty and whitespace-only lines are skipped. The values test the edges of what is
    // accepted: negative zero, infinity, and a number with trailing text, where "1.5x" reads as
    // 1.5. Element names match in either case.
    f.scales("# comment\n\n \t \nPSIJ a" + all("-0") + "\nEOL b" + all("inf") + "\nOTHER c" + all("1.5x") +
             "\nDEV_ELEM H_WIRE up" + ones() + "\nDEV_ELEM h_WiRe low" + ones());  // no last newline
    cfg_set_value("msg_debug_level_DSPF", "0");
    EXPECT_EQ(f.scale("a").m_max_rise_cell_scale, 0.0f);
    // Negative zero compares equal to zero, so only the sign bit shows that it was kept. It also
    // shows that the check for negative values lets -0 through.
    EXPECT_TRUE(std::signbit(f.scale("a").m_max_rise_cell_scale));
    EXPECT_TRUE(std::isinf(f.scale("b").m_min_fall_cap_scale));
    EXPECT_EQ(f.scale("c").m_min_fall_wire_scale, 1.5f);
    EXPECT_EQ(f.manager.m_scale_factor_id_to_dev_elem.find("low")->second, DEV_ELEMENT_H_WIRE);
    EXPECT_EQ(f.manager.m_scale_factor_id_to_dev_elem.find("up")->second, DEV_ELEMENT_H_WIRE);
    // The five are a, b, c, up and low.
    EXPECT_EQ(f.manager.m_scale_factors.size(), 5u);

    // The dump: heading, then one line per factor (wire values first).
    std::vector<std::string> dump;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
        if (line.module_tag == "DSPF") dump.push_back(line.text);
    // Stops the test here if the dump is too short, since the unsigned subtraction in the next
    // check would otherwise wrap round.
    ASSERT_GE(dump.size(), 6u);
    // One heading and five factor lines make six, counted back from the end so that earlier DSPF
    // debug lines do not matter.
    EXPECT_EQ(dump[dump.size() - 6], "Dumping Original Scale Factors:");
    bool found_c = false;
    for (const std::string& text : dump) found_c |= text.find(": c -> 1.500000 1.500000") != std::string::npos;
    EXPECT_TRUE(found_c);

    FACTOR_FILES empty;
    empty.scales("# only comments\n\n");
    empty.sigmas("");
    EXPECT_TRUE(empty.manager.m_scale_factors.empty());
    EXPECT_TRUE(empty.manager.m_sigma_factors.empty());
}

TEST(DspfCornerFactorFiles, SigmaLinesAndClasses) {
    FACTOR_FILES f;
    // The field after the id is the number of sigmas and the last one is the sigma, so X gets 3
    // and 0.05. The middle line has the four fields of a valid line and is skipped only because it
    // starts with #. Infinity is accepted here too.
    f.sigmas("RANDOM X 3 0.05\n#SPATIAL no 1 1\nSPATIAL Y 1 inf\n");
    ASSERT_TRUE(f.manager.m_sigma_factors.contains("X"));
    EXPECT_EQ(f.manager.m_sigma_factors.find("X")->second.get_sigma(), 0.05f);
    EXPECT_EQ(f.manager.m_sigma_factors.find("X")->second.get_num_sigma(), 3.0f);
    EXPECT_EQ(f.manager.m_sigma_factor_id_to_class.find("X")->second, TRD_SIGMA_CLASS_RANDOM);
    EXPECT_EQ(f.manager.m_sigma_factor_id_to_class.find("Y")->second, TRD_SIGMA_CLASS_SPATIAL);
    EXPECT_EQ(f.manager.m_sigma_factors.size(), 2u);
    // The same id in both name spaces.
    f.scales("ODV X" + ones());
    EXPECT_TRUE(f.manager.m_scale_factors.contains("X"));
}

// Each bad line is the read error naming the file and the line, with the
// reader's text; nothing of the refused file stays recorded.
TEST(DspfCornerFactorFiles, BadLinesAreReadErrorsNamingFileAndLine) {
    // The flag selects the parser and with it the file name; the line is the number, counted from
    // 1, that the message must give.
    struct CASE {
        bool sigma;
        std::string text;
        int line;
        std::string error;
    };
    // An element line has nineteen fields: DEV_ELEM, the element, the id and sixteen values. Other
    // scale lines have eighteen, without the element.
    const std::string elem19 = "DEV_ELEM H_WIRE e" + ones();
    const CASE cases[] = {
        {false, "ODV x 1 2", 1, "Bad line in scale factor file: ODV x 1 2"},
        {false, " # ODV" + ones(), 1, "Invalid scaling class #"},
        {false, "odv x" + ones(), 1, "Invalid scaling class odv"},
        {false, "DEV_ELEM x" + ones(), 1, "string_parts.size() == 19"},
        {false, "PSIJ H_WIRE x" + ones(), 1, "scale_class == TRD_SCALE_CLASS::TRD_SCALE_CLASS_DEV_ELEM"},
        {false, "DEV_ELEM NO_SUCH_ELEM e" + ones(), 1, "no dev elem for NO_SUCH_ELEM"},
        {false, "DEV_ELEM invalid e" + ones(), 1, "no dev elem for invalid"},
        {false, "ODV x" + all("-1"), 1, "Scaling factors cannot be negative: ODV x" + all("-1")},
        {false, "ODV x" + all("nan"), 1, "Scaling factors cannot be negative: ODV x" + all("nan")},
        {false, "ODV x" + all("-nan"), 1, "Scaling factors cannot be negative: ODV x" + all("-nan")},
        {false, "ODV x" + ones() + "\nEOL x" + ones(), 2,
         "Scaling factor x has already been recorded. Cannot have two scaling factors with the same name"},
        {false, elem19 + "\n" + elem19, 2,
         "Scaling factor e has already been recorded. Cannot have two scaling factors with the same name"},
        {false, "ODV a" + ones() + "\n\nODV b" + ones() + " \nODV c" + all("x"), 4, "stof: \"x\" is not a number"},
        {false, "ODV a" + all("1e99"), 1, "stof: \"1e99\" is out of the float range"},
        {true, "RANDOM x 1", 1, "Bad line in sigma factor file: RANDOM x 1"},
        {true, "random x 1 1", 1, "Invalid sigma class random"},
        {true, "RANDOM x -1 1", 1, "Sigma factors cannot be negative: RANDOM x -1 1"},
        {true, "RANDOM x 1 nan", 1, "Sigma factors cannot be negative: RANDOM x 1 nan"},
        {true, "RANDOM x 1 1\nSPATIAL x 2 2", 2,
         "Sigma factor x has already been recorded. Cannot have two sigma factors with the same name"},
        {true, "RANDOM s 1 1\nRANDOM t 1 1e99\n", 2, "stof: \"1e99\" is out of the float range"},
        {true, "RANDOM s 1 one", 1, "stof: \"one\" is not a number"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        FACTOR_FILES f;
        // What was recorded before the file stays; nothing of the file does.
        f.scales("ODV kept" + ones());
        f.sigmas("RANDOM kept 1 1");
        const std::string path = f.dir.at(c.sigma ? "sigma.txt" : "scale.txt");
        EXPECT_EQ(dcalc_test_read_error([&] { c.sigma ? f.sigmas(c.text) : f.scales(c.text); }),
                  "Cannot read " + path + " at line " + std::to_string(c.line) + ": " + c.error);
        // Only "kept" may remain. In the cases of several lines, valid factors come before the bad
        // line, so a size of 1 shows that those were dropped as well.
        EXPECT_EQ(f.manager.m_scale_factors.size(), 1u);
        EXPECT_EQ(f.manager.m_scale_factor_id_to_class.size(), 1u);
        // The repeated element line has a valid first copy, so this map would hold "e" if the side
        // maps were not rolled back with the factors.
        EXPECT_TRUE(f.manager.m_scale_factor_id_to_dev_elem.empty());
        EXPECT_EQ(f.manager.m_sigma_factors.size(), 1u);
        EXPECT_EQ(f.manager.m_sigma_factor_id_to_class.size(), 1u);
    }
}

// The bad-file table: a hostile or damaged file is a read error naming it,
// within a second and 64 MiB; the pristine file then reads. An empty file
// is a file without factors.
TEST(DspfCornerFactorFiles, BadFilesAreReadErrorsNamingTheFile) {
    FACTOR_FILES f;
    // Each pristine text holds two factors, which is the count that the last check in the loop
    // expects.
    const std::string scale = "# scale factors\nODV a" + ones() + "\nDEV_ELEM H_WIRE e" + values_from(1) + "\n";
    const std::string sigma = "# sigma factors\nRANDOM r 3 0.05\nSPATIAL s 1 0.5\n";
    for (const bool is_sigma : {false, true}) {
        const std::string& pristine = is_sigma ? sigma : scale;
        const DSPF_BAD_FILES files(f.dir.path() / (is_sigma ? "sigma" : "scale"), "factors.txt", pristine);
        // A new manager for each call keeps the count to one file and lets the same pristine ids
        // be read again and again without being duplicates.
        const auto read = [&](const std::string& path) {
            DSPF_DELAY_CORNER_MANAGER manager;
            if (is_sigma) {
                manager.parse_sigma_factors(path.c_str());
            } else {
                manager.parse_scale_factors(path.c_str());
            }
            // One of the two maps is empty here, so the sum serves both kinds of file.
            return manager.m_scale_factors.size() + manager.m_sigma_factors.size();
        };
        for (const DSPF_BAD_FILE& row : files.rows()) {
            SCOPED_TRACE(std::string(is_sigma ? "sigma: " : "scale: ") + row.what);
            // Stays 0 when the read is refused, because the assignment is then not reached.
            std::size_t read_factors = 0;
            const DSPF_BOUNDED_READ r = dspf_bounded_read([&] { read_factors = read(row.path); });
            EXPECT_TRUE(r.within_bounds()) << r.text();
            if (row.what == "empty") {
                EXPECT_FALSE(r.refused) << r.text();
                EXPECT_EQ(read_factors, 0u);
            } else if (!row.regular) {
                // rfind with position 0 tests for a prefix. The rest of the message, after the
                // path and the colon, is left open.
                EXPECT_EQ(r.error.rfind("Failed to open file: " + row.path + ": ", 0), 0u) << r.text();
            } else if (r.refused || row.what != "a flipped byte") {
                // A flipped byte may leave a valid file.
                EXPECT_EQ(r.error.rfind("Cannot read " + row.path + " at line ", 0), 0u) << r.text();
            }
            // Runs after every bad file, so a refused read that left something behind to disturb
            // the next one would show up here.
            EXPECT_EQ(read(f.dir.write(is_sigma ? "pristine_sigma.txt" : "pristine_scale.txt", pristine)), 2u);
        }
    }
}

TEST(DspfCornerFactorFiles, IdListChecks) {
    FACTOR_FILES f;
    f.scales("ODV A" + ones() + "\nEOL B" + ones());
    f.sigmas("RANDOM S 1 1");
    f.manager.assert_valid_scale_factor_list("A,B");
    // An empty sigma list is valid, while an empty scale list is an error: a corner may do without
    // sigmas but not without a scale factor.
    f.manager.assert_valid_sigma_factor_list("");
    f.manager.assert_valid_sigma_factor_list("S");
    DSPF_EXPECT_INTERNAL_ERROR(f.manager.assert_valid_scale_factor_list(""),
                               "Every Velmora corner must use at least 1 scaling factor. Can be 1.0 ");
    // The message names the missing member and then the whole list, even though A was found.
    DSPF_EXPECT_INTERNAL_ERROR(f.manager.assert_valid_scale_factor_list("A,C"),
                               "No scale factor found for C in list: A,C");
    DSPF_EXPECT_INTERNAL_ERROR(f.manager.assert_valid_sigma_factor_list("S,T"),
                               "No sigma factor found for T in list: S,T");
}

TEST(DspfCornerMergedFactors, MergedIdsAreSortedAndValuesAreProducts) {
    FACTOR_FILES f;
    // B is 3 in the first column and 0.5 in the other fifteen. With A at 2 and a at 1 throughout,
    // the product is 2 * 3 * 1 = 6 in the first column and 2 * 0.5 * 1 = 1 elsewhere.
    std::string b = " 3";
    for (int i = 1; i < 16; ++i) b += " 0.5";
    f.scales("ODV A" + all("2") + "\nPSIJ B" + b + "\nODV a" + ones() + "\nDEV_ELEM H_WIRE h1" + all("2") +
             "\nDEV_ELEM H_WIRE h2" + all("3") + "\nDEV_ELEM V_WIRE v1" + all("5"));
    const std::uint32_t read = f.manager.m_scale_factors.size();

    // A list of one id gives that id back and records nothing new.
    EXPECT_EQ(f.manager.create_merged_scale_factor("A"), "A");
    EXPECT_EQ(f.manager.m_scale_factors.size(), read);

    // The element factors h2, v1 and h1 are left out of both the id and the product. The remaining
    // ids sort by character code, capitals first, which gives "A,B,a".
    EXPECT_EQ(f.manager.create_merged_scale_factor("B,a,h2,A,v1,h1"), "A,B,a");
    const DSPF_DELAY_SCALE_FACTOR& merged = f.scale("A,B,a");
    EXPECT_EQ(merged.m_max_rise_cell_scale, 6.0f);
    for (int i = 1; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) EXPECT_EQ(merged.values()[i], 1.0f) << i;
    // A merged factor gets no scaling class, even when its members have one.
    EXPECT_FALSE(f.manager.m_scale_factor_id_to_class.contains("A,B,a"));
    // Another order of the same members leads to the same id, so the recorded factor is reused and
    // the total grows by just one.
    EXPECT_EQ(f.manager.create_merged_scale_factor("a,A,B"), "A,B,a");
    EXPECT_EQ(f.manager.m_scale_factors.size(), read + 1);

    // The counterpart of the merge above: it ignores A and B and groups the rest by element. h1
    // and h2 become one recorded product, 2 * 3 = 6, and v1 stands alone under its own id.
    const auto groups = f.manager.get_dev_elem_scale_factor_list_from_overall("B,h2,A,v1,h1");
    EXPECT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups.find(DEV_ELEMENT_H_WIRE)->second, "h1,h2");
    EXPECT_EQ(groups.find(DEV_ELEMENT_V_WIRE)->second, "v1");
    EXPECT_EQ(f.scale("h1,h2").m_min_fall_cap_scale, 6.0f);
    // Unlike a merged blanket factor, a merged element factor is entered in its side map, under
    // the element its members share.
    EXPECT_EQ(f.manager.m_scale_factor_id_to_dev_elem.find("h1,h2")->second, DEV_ELEMENT_H_WIRE);
    EXPECT_TRUE(f.manager.get_dev_elem_scale_factor_list_from_overall("A,B").empty());

    // An element factor alone has no blanket factor.
    DSPF_EXPECT_INTERNAL_ERROR(f.manager.create_merged_scale_factor("h1"),
                               "No blanket scale factor. This is required, it can be 1.0. Bad scale factor list: h1");
    // The list refused by the blanket merge is valid for this call, so the need for a blanket
    // factor is enforced only by create_merged_scale_factor.
    EXPECT_EQ(f.manager.get_dev_elem_scale_factor_list_from_overall("h1").size(), 1u);

    // A member missing from the factors (not possible from the file).
    f.manager.m_scale_factor_id_to_dev_elem["ghost"] = DEV_ELEMENT_V_WIRE;
    DSPF_EXPECT_INTERNAL_ERROR(f.manager.get_dev_elem_scale_factor_list_from_overall("ghost,v1"),
                               "scale_it != m_scale_factors.end()");
    // The sorted order decides which lookup fails. "ghost" comes before "v1" and fails as the
    // first member; "zz" comes after "v1", so the first member is found and the lookup of a later
    // one fails.
    f.manager.m_scale_factor_id_to_dev_elem["zz"] = DEV_ELEMENT_V_WIRE;
    DSPF_EXPECT_INTERNAL_ERROR(f.manager.get_dev_elem_scale_factor_list_from_overall("zz,v1"),
                               "scale_it_2 != m_scale_factors.end()");
}

TEST(DspfCornerMergedFactors, SortedSigmaListsCreateNothing) {
    DSPF_DELAY_CORNER_MANAGER manager;
    // The manager holds no sigma factors, so the call neither needs the ids to be recorded nor
    // records the sorted list. Capitals sort first, hence "B,a,c" for each order.
    for (const char* list : {"c,a,B", "a,B,c", "B,c,a"}) EXPECT_EQ(manager.create_sorted_sigma_factor(list), "B,a,c");
    EXPECT_EQ(manager.create_sorted_sigma_factor("only"), "only");
    EXPECT_EQ(manager.create_sorted_sigma_factor(""), "");
    EXPECT_TRUE(manager.m_sigma_factors.empty());
}

TEST(DspfCornerManager, IsInteger) {
    // One leading sign is allowed, and the whole text must then be digits, with at least one. A
    // leading space, a unit as in "25C" or a lone sign is refused.
    for (const char* yes : {"25", "+25", "-40", "0"}) EXPECT_TRUE(DSPF_DELAY_CORNER_MANAGER::is_integer(yes)) << yes;
    for (const char* no : {"", " 25", "25C", "2.5", "-", "x1"})
        EXPECT_FALSE(DSPF_DELAY_CORNER_MANAGER::is_integer(no)) << no;
}

}  // namespace

namespace {

// A manager for SYN_J300 whose mapping holds the given corner keys.
struct MAPPED_MANAGER {
    explicit MAPPED_MANAGER(std::initializer_list<const char*> corners) {
        // Uses up the one permitted call of set_device_enum, so a test that sets the device again
        // gets the error.
        manager.set_device_enum(DEV_DEVICE_SYN_J300);
        // The checks that use this mapping look at the corner keys; the mode and its value only
        // give each key an entry.
        for (const char* corner : corners) manager.m_velmora_corner_to_ice_corners[corner]["XTALK"] = "vuz";
    }
    DSPF_DELAY_CORNER_MANAGER manager;
};

TEST(DspfCornerManager, CornerStringsAndChecks) {
    MAPPED_MANAGER m({"SYN_J300", "SYN_J300 C6 900MV -40 A", "SYN_J601 C1 1100MV 25 B"});
    // The device comes from the manager and the other four fields from the arguments. The result
    // has to match the keys of the mapping character for character, because check_corner depends
    // on it.
    EXPECT_EQ(m.manager.get_velmora_corner_string_from_enums(DEV_SPEED_6, DEV_VOLTAGE_900MV, -40, DEV_GRADE_REVISION_A),
              "SYN_J300 C6 900MV -40 A");
    EXPECT_TRUE(m.manager.check_corner(DEV_SPEED_6, DEV_VOLTAGE_900MV, -40, DEV_GRADE_REVISION_A));
    // Differs from the corner above only in the sign of the temperature.
    EXPECT_FALSE(m.manager.check_corner(DEV_SPEED_6, DEV_VOLTAGE_900MV, 40, DEV_GRADE_REVISION_A));
    // The string form is not limited to the manager's own device.
    EXPECT_TRUE(m.manager.check_corner("SYN_J601 C1 1100MV 25 B"));
    EXPECT_TRUE(m.manager.check_tblp_corner());
    EXPECT_TRUE(m.manager.is_current_device_supported());

    // SYN_J300 appears in two keys, once bare and once with a full corner, and is listed once.
    const KTL_HASH_SET_LITE<DEV_DEVICE_ENUM> devices = m.manager.get_list_of_supported_devices();
    EXPECT_EQ(devices.size(), 2u);
    EXPECT_TRUE(devices.contains(DEV_DEVICE_SYN_J300));
    EXPECT_TRUE(devices.contains(DEV_DEVICE_SYN_J601));

    // Only the bare default-corner key: the tblp corner, but no full corner.
    MAPPED_MANAGER bare({"SYN_J300", "SYN_J3000 C6 900MV -40 A"});
    // SYN_J3000 starts with the same letters as SYN_J300 but is another device, so its full corner
    // must not make SYN_J300 supported.
    EXPECT_TRUE(bare.manager.check_tblp_corner());
    EXPECT_FALSE(bare.manager.is_current_device_supported());
    MAPPED_MANAGER none({});
    EXPECT_FALSE(none.manager.check_tblp_corner());
    EXPECT_TRUE(none.manager.get_list_of_supported_devices().empty());
}

TEST(DspfCornerManager, DeviceIsSetOnceAndCornerFieldsAreValidated) {
    MAPPED_MANAGER m({});
    DSPF_EXPECT_INTERNAL_ERROR(m.manager.set_device_enum(DEV_DEVICE_SYN_J601),
                               "Device enum cannot be set more than once for TRD corner manager");
    // The refused call leaves the first device in place.
    EXPECT_EQ(m.manager.get_device_enum(), DEV_DEVICE_SYN_J300);

    // The device name is accepted in lower case, and a negative temperature is valid.
    m.manager.assert_valid_velmora_corner("syn_j300", "C6", "900MV", "-40", "A");
    struct CASE {
        const char* fields[5];
        const char* error;
    };
    // Each of the first five rows spoils one field. The last spoils all five and still expects the
    // device error, which shows that the device is checked first.
    const CASE cases[] = {
        {{"NOPE", "C6", "900MV", "25", "A"}, "Invalid device in corner mapping file NOPE"},
        {{"SYN_J300", "C99", "900MV", "25", "A"}, "Invalid speedgrade in corner mapping file C99"},
        {{"SYN_J300", "C6", "901MV", "25", "A"}, "Invalid voltage in corner mapping file 901MV"},
        {{"SYN_J300", "C6", "900MV", "25C", "A"}, "Invalid temperature in corner mapping file 25C"},
        {{"SYN_J300", "C6", "900MV", "25", "Z"}, "Invalid grade revision in corner mapping file Z"},
        {{"NOPE", "C99", "901MV", "x", "Z"}, "Invalid device in corner mapping file NOPE"},
    };
    for (const CASE& c : cases) {
        DSPF_EXPECT_INTERNAL_ERROR(
            m.manager.assert_valid_velmora_corner(c.fields[0], c.fields[1], c.fields[2], c.fields[3], c.fields[4]),
            c.error);
    }
}

TEST(DspfCornerManager, ClearingAndPrintingTheCache) {
    // The two physrep keys are the entries that the keep flag protects; the vuz entries are
    // cleared in both passes.
    const char* const keys[] = {"physrep_delays_tblp", "physrep_delays_red_tax", "vuz_a", "vuz_b"};
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        DSPF_DELAY_CORNER_MANAGER manager;
        // An owner outside the cache. It shares only the table of vuz_b, so that table outlives
        // the clearing while the one of vuz_a does not.
        std::shared_ptr<DSPF_DELAY_INFO> held;
        for (const char* key : keys) {
            auto table = std::make_shared<DSPF_DELAY_INFO>();
            // An entry pairs an owning pointer with a weak one to the same table. The local
            // pointer goes away at the end of each step, which leaves the cache as sole owner,
            // except for vuz_b.
            manager.m_loaded_corners[key] = {table, table};
            if (std::string(key) == "vuz_b") held = table;
        }
        manager.clear_loaded_corners_internal(keep);
        // Clearing drops the owning pointers but keeps all four entries, so their weak pointers
        // can still be asked about.
        EXPECT_EQ(manager.m_loaded_corners.size(), 4u);
        for (const char* key : {"physrep_delays_tblp", "physrep_delays_red_tax"})
            EXPECT_EQ(manager.m_loaded_corners.find(key)->second.first != nullptr, keep) << key;
        EXPECT_EQ(manager.m_loaded_corners.find("vuz_a")->second.first, nullptr);
        EXPECT_TRUE(manager.m_loaded_corners.find("vuz_a")->second.second.expired());
        // The weak pointer still reaches the table because "held" keeps it alive, although the
        // cache no longer owns it.
        EXPECT_EQ(manager.m_loaded_corners.find("vuz_b")->second.second.lock(), held);

        testing::internal::CaptureStdout();
        manager.print_loaded_corners();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out.rfind("Printing loaded corners\n", 0), 0u) << out;
        // After clearing, the owning pointer is null, which prints as 0 instances at address 0.
        // The weak count then tells the two vuz entries apart: 0 for vuz_a, whose table is gone,
        // and 1 for vuz_b, owned by "held".
        EXPECT_NE(out.find("Corner vuz_a is loaded with 0 instances at address 0. Weak count is 0\n"),
                  std::string::npos)
            << out;
        EXPECT_NE(out.find("Corner vuz_b is loaded with 0 instances at address 0. Weak count is 1\n"),
                  std::string::npos)
            << out;
        // A kept table has the cache as its one owner and prints 1; a cleared one prints 0. The
        // address is left out of the comparison because it differs from run to run.
        EXPECT_NE(out.find(std::string("Corner physrep_delays_tblp is loaded with ") + (keep ? "1" : "0")),
                  std::string::npos)
            << out;
    }
    // No process manager: nothing to do.
    DSPF_DELAY_CORNER_MANAGER::clear_loaded_corners(true);
}

}  // namespace
