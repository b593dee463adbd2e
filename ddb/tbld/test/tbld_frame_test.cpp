// Corner keys, the shared table reader, the selector helpers and the instance cache.
#include "ddb/tbld/test/tbld_test_support.h"

#include <boost/algorithm/string/predicate.hpp>

#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/dev/dsym.h"

namespace {

using TbldFrame = TBLD_TEST;

TEST(TbldCornerKey, KeyStringsRoundTrip) {
    const struct {
        TBLD_CORNER_KEY key;
        const char* text;
    } cases[] = {
        {{DEV_SPEED_52, DEV_VOLTAGE_VID2, -40, TBLD_GRADE_REVISION_ALL}, "V52 VID2 -40 ALL"},
        {{DEV_SPEED_47, DEV_VOLTAGE_900MV, 0, DEV_GRADE_REVISION_B}, "M47 900MV 0 B"},
        {{DEV_SPEED_53, DEV_VOLTAGE_VID2, 100, DEV_GRADE_REVISION_A}, "V53 VID2 100 A"},
    };
    // Both directions are checked against a fixed text, since a matching mistake in printing and
    // splitting would cancel out in a plain round trip.
    for (const auto& c : cases) {
        EXPECT_EQ(TBLD_CORNER::get_key_string(c.key), c.text);
        EXPECT_EQ(TBLD_CORNER::split_key_string(c.text), c.key) << c.text;
    }
    // An empty temperature token passes the character test and reads as 0; "+5" as 5.
    EXPECT_EQ(std::get<2>(TBLD_CORNER::split_key_string("V52 VID2  A")), 0);
    EXPECT_EQ(std::get<2>(TBLD_CORNER::split_key_string("V52 VID2 +5 A")), 5);
}

TEST(TbldCornerKey, MalformedKeyStrings) {
    // Blanks are not merged or trimmed: one at either end adds an empty token, which makes five.
    // The last case has a letter "o" inside the temperature.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"V52 VID2 100", "Found unexpected number of key entries! Expected 4, found 3"},
        {" V52 VID2 100 A", "Found unexpected number of key entries! Expected 4, found 5"},
        {"V52 VID2 100 A ", "Found unexpected number of key entries! Expected 4, found 5"},
        {"V52 VID2 1o0 A", "Found unexpected temperature value: 1o0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tbld_internal_error([&] { TBLD_CORNER::split_key_string(c.text); }), c.error);
    }
}

TEST(TbldUtils, RepeatCellsAndElementSelectors) {
    std::vector<std::string> remembered(1), current(1);
    std::vector<std::string> seen;
    for (const char* cell : {"a", "^", "^", "b", "^"}) {
        // The remembered list lives across the calls. "^" is replaced by the last cell that was
        // written out, so a second "^" in a row still gives "a" and not the sign itself.
        TBLD_UTILS::update_regexes(remembered, current, {cell}, 0);
        seen.push_back(current[0]);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a", "a", "b", "b"}));

    const std::vector<DEV_ELEMENT_ENUM>& all = dsym_get_dev_element_enums();
    // Calls append to the output and never clear it, so H_WIRE is expected twice: once from
    // "h_wire" and once from "[hv]_WIRE".
    std::vector<DEV_ELEMENT_ENUM> out;
    TBLD_UTILS::process_entry(out, "h_wire", all);  // whole name, any case
    TBLD_UTILS::process_entry(out, "H_W", all);     // only the beginning: nothing
    TBLD_UTILS::process_entry(out, "[hv]_WIRE", all);
    EXPECT_EQ(out, (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_H_WIRE, DEV_ELEMENT_H_WIRE, DEV_ELEMENT_V_WIRE}));
    // With a cache a repeated selector gives the kinds it gave, and another
    // candidate list is matched afresh.
    TBLD_UTILS::SELECTOR_CACHE cache;
    const std::vector<DEV_ELEMENT_ENUM> wires = {DEV_ELEMENT_V_WIRE};
    std::vector<DEV_ELEMENT_ENUM> cached;
    // The second round repeats the selector on the same list and must append the same two kinds
    // again.
    for (int i = 0; i < 2; ++i) TBLD_UTILS::process_entry(cached, "[hv]_WIRE", all, "", 0, &cache);
    // Only V_WIRE may be added here. An answer remembered by the selector text alone would wrongly
    // bring back H_WIRE, which this list does not offer.
    TBLD_UTILS::process_entry(cached, "[hv]_WIRE", wires, "", 0, &cache);
    EXPECT_EQ(cached, (std::vector<DEV_ELEMENT_ENUM>{DEV_ELEMENT_H_WIRE, DEV_ELEMENT_V_WIRE, DEV_ELEMENT_H_WIRE,
                                                     DEV_ELEMENT_V_WIRE, DEV_ELEMENT_V_WIRE}));
    EXPECT_EQ(tbld_internal_error([&] { TBLD_UTILS::process_entry(out, "", all); }), "Passed in empty regex!");
    // The error is about the candidate, not the selector: an element kind that is not valid raises
    // even under a selector that matches anything.
    EXPECT_EQ(tbld_internal_error([&] { TBLD_UTILS::process_entry(out, ".*", {DEV_ELEMENT_GENERIC}); }),
              "Invalid element 3300");

    std::vector<int> temperatures;
    // Numbers are matched as text and as a whole, so "-40|100" picks two of the three, and "0" in
    // the next call does not pick 100.
    TBLD_UTILS::process_entry(temperatures, "-40|100", {-40, 0, 100});
    TBLD_UTILS::process_entry(temperatures, "0", {100});
    EXPECT_EQ(temperatures, (std::vector<int>{-40, 100}));
}

TEST_F(TbldFrame, ReadsTheSharedTableGrammar) {
    const std::string table = write("t.csv",
                                    " speedgrade , Device,VOLTAGE,temperature,grade revision,NAME,VALUE\n"
                                    "V5[23],SYN_W930,VID2,100|-40,.*,first,1\n"
                                    "# note\n"
                                    "   \n"
                                    "^,syn_w930,^,0,A,second\n"  // short: VALUE repeats "1"
                                    "M47,SYN_B200,900MV,0,.*,other,9\n"
                                    "M47,^,900MV,0,(.*),third,3,beyond,the,header\n"  // "^": SYN_B200
                                    "M47,SYN_W930,900MV,0,(.*),fourth,4\n");
    // The old content must be gone afterwards: the call replaces the list with the columns that
    // follow the key columns.
    std::vector<std::string> header{"stale"};
    const TBLD_UTILS::INPUT_MAP rows = TBLD_UTILS::parse_input_file(DEV_DEVICE_SYN_W930, table, "", header, true);
    EXPECT_EQ(header, (std::vector<std::string>{"NAME", "VALUE"}));
    // A missing key gives an empty list, so a failed expectation shows the rows instead of
    // dereferencing the end iterator.
    auto rows_of = [&rows](TBLD_CORNER_KEY key) {
        std::vector<std::string> out;
        auto it = rows.find(key);
        if (it == rows.end()) return out;
        for (const TBLD_INPUT_ROW& row : it->second)
            out.push_back(row[0] + "=" + row[1] + "@" + std::to_string(row.m_line));
        return out;
    };
    EXPECT_EQ(rows_of(TBLD_HOT), (std::vector<std::string>{"first=1@2"}));
    // The "^" cells take "V5[23]" and "VID2" from the first row, across the note and the blank
    // line.
    EXPECT_EQ(rows_of({DEV_SPEED_53, DEV_VOLTAGE_VID2, 0, DEV_GRADE_REVISION_A}),
              (std::vector<std::string>{"second=1@5"}));
    // "third" is absent because its "^" means SYN_B200, taken from the row above it. Rows for
    // other devices are dropped from the result, but their cells are still remembered.
    EXPECT_EQ(rows_of(TBLD_FAST_A), (std::vector<std::string>{"fourth=4@8"}));
    EXPECT_EQ(rows_of(TBLD_FAST_B), (std::vector<std::string>{"fourth=4@8"}));
    EXPECT_EQ(rows.size(), 6u);  // V52 and V53 at 100 and at 0, M47 under A and B

    // Flag off: a match-all grade cell is the ALL revision; "(.*)" still matches each revision.
    const TBLD_UTILS::INPUT_MAP off = TBLD_UTILS::parse_input_file(DEV_DEVICE_SYN_W930, table, "", header, false);
    EXPECT_TRUE(off.contains({DEV_SPEED_52, DEV_VOLTAGE_VID2, 100, TBLD_GRADE_REVISION_ALL}));
    EXPECT_FALSE(off.contains(TBLD_HOT));
    EXPECT_TRUE(off.contains(TBLD_FAST_B));
}

TEST_F(TbldFrame, TableErrors) {
    const std::string head = "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,NAME\n";
    std::vector<std::string> header;
    // The table is written at once but read only when the closure runs. All calls share one file
    // name, so a closure has to run before the next call to parse. The header is captured by
    // reference and everything else by value.
    auto parse = [&](const std::string& text, DEV_DEVICE_ENUM device = DEV_DEVICE_SYN_W930) {
        const std::string table = write("bad.csv", text);
        return [=, &header] { TBLD_UTILS::parse_input_file(device, table, "", header, true); };
    };
    EXPECT_EQ(tbld_internal_error(
                  [&] { TBLD_UTILS::parse_input_file(DEV_DEVICE_SYN_W930, path("absent.csv"), "", header, true); }),
              "Couldn't open input file " + path("absent.csv") + "!");
    // GRADE REVISION is the column left out.
    EXPECT_EQ(tbld_internal_error(parse("DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,NAME\n")),
              "Couldn't find one of the expected columns!");
    // The header alone is enough to raise this, so the check on the device does not depend on any
    // row.
    EXPECT_EQ(
        tbld_internal_error(parse(head, DEV_DEVICE_SYN_J300)),
        "TBLD scaling system only works on devices that use corners_to_build, and device 'SYN_J300' currently has "
        "none!");
    // An empty selector is an error and does not mean "match everything"; that has to be written
    // as ".*".
    EXPECT_EQ(tbld_internal_error(parse(head + "SYN_W930,,VID2,0,A,x\n")), "Passed in empty regex!");

    // An invalid selector and a line too short for its key columns name the file and the line.
    const std::string bad = tbld_velmora_error(parse(head + "# c\nSYN_W930,V5[,VID2,0,A,x\n"));
    EXPECT_TRUE(boost::algorithm::contains(bad, path("bad.csv") + "\", line 3")) << bad;
    EXPECT_TRUE(boost::algorithm::contains(bad, "V5[")) << bad;
    // Missing cells are filled from the row above only past the key columns. This row stops after
    // three of the five key cells and is refused.
    const std::string shorter = tbld_velmora_error(parse(head + "SYN_W930,V52,VID2\n"));
    EXPECT_TRUE(boost::algorithm::contains(shorter, "line 2")) << shorter;
}

TEST_F(TbldFrame, InstanceCacheFollowsTheDevice) {
    TBLD_SCALING_INTERFACE::s_dynamic_scaling_csv.m_value = tbld_fixture("scaling.csv");
    make_part_current();
    // An invalid device stands for the one of the current part, so a part must be current before
    // this call.
    auto current = TBLD_SCALING_INTERFACE::obtain_instance(DEV_DEVICE_INVALID);
    EXPECT_EQ(current->get_device(), DEV_DEVICE_SYN_W930);
    // The instance is recorded under the device it was resolved to, so asking for that device by
    // name finds the same object.
    EXPECT_EQ(TBLD_SCALING_INTERFACE::obtain_instance(DEV_DEVICE_SYN_W930), current);

    // Another device builds a new instance; the holder of the old one keeps it.
    TBLD_SCALING_INTERFACE::s_dynamic_scaling_csv.m_value.clear();
    auto other = TBLD_SCALING_INTERFACE::obtain_instance(DEV_DEVICE_SYN_B200);
    EXPECT_NE(other, current);
    // The slot and its callers share ownership: when B200 takes the slot, this instance lives on
    // with its data for as long as it is held.
    EXPECT_FALSE(current->element_map().empty());
    // There is a single slot, so going back to the first device builds it again. The old instance
    // is still held here, so its address cannot be reused and the comparison of pointers is
    // meaningful.
    EXPECT_NE(TBLD_SCALING_INTERFACE::obtain_instance(DEV_DEVICE_SYN_W930), current);

    // Switched off: initialized, empty, recorded for its device.
    TBLD_CONSTANTS_INTERFACE::s_use_timing_constants.m_value = false;
    auto constants = TBLD_CONSTANTS_INTERFACE::obtain_instance(DEV_DEVICE_SYN_W930);
    EXPECT_TRUE(constants->is_initialized());
    EXPECT_FALSE(constants->has_constants());
    // The empty instance takes the slot like any other and is not built again on each call.
    EXPECT_EQ(TBLD_CONSTANTS_INTERFACE::obtain_instance(DEV_DEVICE_SYN_W930), constants);
    EXPECT_EQ(TBLD_CORNER_MAPPING::obtain_instance(DEV_FAMILY_WYVERNEL_II),
              TBLD_CORNER_MAPPING::obtain_instance(DEV_FAMILY_WYVERNEL_II));
}

TEST_F(TbldFrame, FailedBuildKeepsTheSlot) {
    // Fills the slot before the bad table is set, so that there is an instance which the failed
    // builds below could lose.
    auto previous = TBLD_CONSTANTS_INTERFACE::obtain_instance(DEV_DEVICE_SYN_B200);

    // A value that does not convert stops the read, naming the file and the line.
    const std::string table = write("c.csv",
                                    "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,TYPE,NAME,VALUE\n"
                                    "SYN_W930,V52,VID2,100,A,FLOAT,X,abc\n");
    TBLD_CONSTANTS_INTERFACE::s_dynamic_constants_csv.m_value = table;
    const std::string error =
        tbld_velmora_error([] { TBLD_CONSTANTS_INTERFACE::obtain_instance(DEV_DEVICE_SYN_W930); });
    EXPECT_TRUE(boost::algorithm::contains(error, table + "\", line 2")) << error;
    // The new object is built before the slot is assigned, so the throw leaves the old pointer in
    // place, and the guard's destructor releases the mutex on the way out.
    EXPECT_EQ(TBLD_CONSTANTS_INTERFACE::obtain_instance(DEV_DEVICE_SYN_B200), previous);

    // A damaged installed archive is the persistence service's error, passed on.
    TBLD_CONSTANTS_INTERFACE::s_dynamic_constants_csv.m_value.clear();
    // With the table setting cleared, the failure can only come from this archive, which is found
    // by a name made from the device's.
    write("ddb_syn_w930_timing_constants.ddb", "not an archive");
    EXPECT_THROW(TBLD_CONSTANTS_INTERFACE::obtain_instance(DEV_DEVICE_SYN_W930), VELMORA_EXCEPTION);
    EXPECT_EQ(TBLD_CONSTANTS_INTERFACE::obtain_instance(DEV_DEVICE_SYN_B200), previous);
}

// A selector of stacked quantifiers matches in polynomial time: a backtracking
// match of "SYN_W" and thirty stars against a name it does not select takes
// about 2^30 steps per name.
TEST_F(TbldFrame, PathologicalSelectorsMatchWithoutBacktracking) {
    const std::string head = "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,NAME\n";
    const std::string stars(30, '*');
    // The two rows differ only in the last letter of the device selector: "93Q" must fail after
    // trying the stars, "930" must match.
    const std::string table = write(
        "stars.csv", head + "SYN_W" + stars + "93Q,V52,VID2,100,.*,none\nSYN_W" + stars + "930,V52,VID2,100,.*,some\n");
    std::vector<std::string> header;
    const TBLD_UTILS::INPUT_MAP rows = TBLD_UTILS::parse_input_file(DEV_DEVICE_SYN_W930, table, "", header, true);
    // Both checks are assertions because the lines after them dereference the found entry and its
    // first row.
    ASSERT_TRUE(rows.contains(TBLD_HOT));
    ASSERT_EQ(rows.find(TBLD_HOT)->second.size(), 1u);
    EXPECT_EQ(rows.find(TBLD_HOT)->second[0][0], "some");
    // A back-reference, which only a backtracking match can take, is an invalid selector of its line.
    const std::string backref = write("backref.csv", head + "(SYN)_\\1,V52,VID2,100,.*,x\n");
    const std::string bad =
        tbld_velmora_error([&] { TBLD_UTILS::parse_input_file(DEV_DEVICE_SYN_W930, backref, "", header, true); });
    EXPECT_TRUE(boost::algorithm::contains(bad, "line 2")) << bad;
}

// Selectors read as tables have always read them: the standard library's
// ECMAScript grammar, case-insensitive, whole-name matches, back-references
// refused. Each case is checked against that library's own reading, a match
// result or the reason it refuses the expression.
TEST(TbldSelector, ReadsAsTheStandardEcmascriptGrammar) {
    const std::string stars(30, '*');
    // A case without names is an expression that is expected to be refused; the others list names
    // that match next to names that do not.
    const struct {
        std::string expression;
        std::vector<std::string> names;
    } cases[] = {
        {"V5.", {"V52", "v53", "V5", "V5\n", "V5\r", "V5\f"}},
        {"syn_w" + stars + "930", {"SYN_W930", "SYN_WWWW930", "SYN_930", "SYN_W93Q"}},
        {"a+?*b|c?+", {"b", "aab", "c", "cc", ""}},
        {"(ab)+*?c", {"c", "ababc", "abc", "abac"}},
        {"x{2}{3}", {"xxxxxx", "xxxx", "xxxxxxxx"}},
        {"(x{2}){0,2}", {"", "xx", "xxxx", "xxx"}},
        {"x{2,}", {"x", "xx", "xxxxx"}},
        {"[a-c.]{1,3}", {"a.", ".", "abcd", "d"}},
        {"[]a]", {"]", "a", "a]"}},
        {"[^]+", {"", "any\nthing"}},
        {"(?:v|m)\\d+$", {"V52", "M47", "V52\n"}},
        {"^.*$", {"", "anything"}},
        {"-?\\d+", {"-40", "100", "+5"}},
        {"v5[", {}},
        {"(v5", {}},
        {"v5)", {}},
        {"*v5", {}},
        {"v|*", {}},
        {"v{", {}},
        {"v{x}", {}},
        {"v{1", {}},
        {"v{2,1}", {}},
        {"[b-a]", {}},
        {"[[:nothing:]]", {}},
        {"(?<n>v)", {}},
        {"(?i)v", {}},
        {"(SYN)_\\1", {}},
        {"v\\", {}},
    };
    for (const auto& c : cases) {
        std::string expected_error;
        std::regex reference;
        try {
            // The flag is a libstdc++ extension that keeps the matching polynomial and makes the
            // library refuse back-references. Without it the thirty stars could run practically
            // forever, and "(SYN)_\\1" would be accepted by the reference.
            reference = std::regex(c.expression,
                                   std::regex::ECMAScript | std::regex::icase | std::regex_constants::__polynomial);
        } catch (const std::regex_error& e) {
            expected_error = e.what();
        }
        std::string error;
        std::optional<TBLD_UTILS::SELECTOR> selector;
        try {
            // The file name and the line are arbitrary values; they only have to turn up in the
            // expected message below.
            selector.emplace(TBLD_UTILS::compile_selector(c.expression, "t.csv", 7));
        } catch (const VELMORA_EXCEPTION& e) {
            error = e.get_error().text();
        }
        if (!expected_error.empty()) {
            // The whole text is compared, with the library's own reason in brackets, so the
            // selector must refuse an expression on the same grounds and not merely refuse it.
            EXPECT_EQ(error,
                      velmora_make_error(TBLD_UTILS::table_errc(), "t.csv", 7,
                                         "invalid regular expression '" + c.expression + "' (" + expected_error + ")")
                          .text())
                << c.expression;
            // A refused expression leaves no selector to match with.
            continue;
        }
        // Ends the test when an expression the library accepts was refused, because the loop below
        // dereferences the selector.
        ASSERT_TRUE(selector) << c.expression << ": " << error;
        for (const std::string& name : c.names) {
            // Both sides match the whole name: "x{2}{3}" takes six letters, not four or eight, and
            // the "." in "V5." does not take a line break.
            EXPECT_EQ(selector->matches(name), std::regex_match(name, reference)) << c.expression << " on " << name;
        }
    }
}

}  // namespace
