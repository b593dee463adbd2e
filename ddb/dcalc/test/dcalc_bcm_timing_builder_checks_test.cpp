// The library checks of the Liberty builder, one header attribute changed at
// a time from a library that passes them all, and the unused-cell marking.
// DcalcBuilderChecksBypass runs again with timing-check errors bypassed
// (dcalc_bcm_timing_builder_bypass.cmake).
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ddb/dcalc/test/dcalc_bcm_liberty_fixture.h"

namespace {

// Checks how the Liberty builder judges library header attributes, by turning a map of attributes
// into library text, reading it into a fixture and comparing the stop message, the printed text
// and the recorded rule results. Cases start from a copy of one passing header and change the
// attributes under test, so a result can be tied to that change. Whether DD_SETTINGS_FILE is set
// decides which tests run: the header checks and the refused build skip themselves in one of the
// two runs, while the unused-cell test runs in both. The last two tests go past the header, to a
// refused full build and to the marking of cells the netlist does not use.
bool bypass_run() { return std::getenv("DD_SETTINGS_FILE") != nullptr; }

// The header attributes of a library that passes every check.
std::map<std::string, std::string> good_header() {
    // Quotes are part of a value where Liberty text needs them. The numbers sit inside the limits
    // the cases probe: the slew span is (80 - 20) / 1.0 = 60, under 100, and the rise and fall
    // thresholds agree. The condition tt equals the one the build is set for, so changing it to ss
    // is enough to cause a mismatch.
    return {
        {"time_unit", "\"1ns\""},
        {"voltage_unit", "\"1V\""},
        {"current_unit", "\"1mA\""},
        {"pulling_resistance_unit", "\"1kohm\""},
        {"capacitive_load_unit", "(1, pf)"},
        {"default_operating_conditions", "tt"},
        {"nom_process", "1.0"},
        {"nom_voltage", "0.9"},
        {"nom_temperature", "25"},
        {"slew_derate_from_library", "1.0"},
        {"slew_lower_threshold_pct_rise", "20"},
        {"slew_lower_threshold_pct_fall", "20"},
        {"slew_upper_threshold_pct_rise", "80"},
        {"slew_upper_threshold_pct_fall", "80"},
        {"delay_model", "table_lookup"},
        {"input_threshold_pct_rise", "50"},
        {"input_threshold_pct_fall", "50"},
        {"output_threshold_pct_rise", "50"},
        {"output_threshold_pct_fall", "50"},
    };
}

// The text of library lib1 with these attributes (an empty value leaves the
// attribute out; a value in parentheses is a complex attribute).
std::string library_text(const std::map<std::string, std::string>& header) {
    std::string text = "library (lib1) {\n";
    // The map yields names in alphabetical order, so capacitive_load_unit stands before time_unit
    // in the text whatever the order in good_header. The order of failure messages therefore comes
    // from the checks, not from the text.
    for (const auto& [name, value] : header) {
        if (value.empty()) continue;
        // Two attribute forms are written: time_unit becomes `time_unit : "1ns" ;`, while a value
        // starting with a parenthesis gets no colon, as in `capacitive_load_unit (1, pf) ;`.
        text += "  " + name + (value[0] == '(' ? " " + value : " : " + value) + " ;\n";
    }
    // The text ends in exactly a brace and a newline. RefusedBuildLeavesTheModelAsItWas cuts off
    // these two characters to add cells, so a change to this ending must be made there too.
    return text + "}\n";
}

// Runs test_library on the first library group of the builder's tree.
void run_test_library(DCALC_BCM_LIBERTY_FIXTURE& f) {
    for (DCALC_LIBERTY_DFS_ITERATOR keys(f.m_builder->m_liberty_db); !keys.at_end(); keys.advance()) {
        // The iterator can stand at a place without a key, so the null test has to come before the
        // name is read.
        if (keys.current_key() != nullptr && keys.current_key()->get_string() == "library") {
            // The iterator is handed over while it still stands on the library group. The return
            // after it keeps a second library in the tree out of the check.
            f.m_builder->test_library(keys.current_group(), keys);
            return;
        }
    }
    // FAIL returns from the function it stands in, which is why this helper is void. Without it, a
    // text that held no library group would look like one that passes the checks.
    FAIL() << "no library group";
}

TEST(DcalcBuilderChecks, EachCheckStopsOrPassesAsItsTableSays) {
    // Under the bypass a failed check is printed and the run goes on, so the stop messages
    // expected below would not come.
    if (bypass_run()) GTEST_SKIP() << "runs without the bypass";
    struct CASE {
        // Overwrites entries of the good header. An empty value drops the attribute, which is how
        // the "is missing" cases are made.
        std::map<std::string, std::string> changes;
        std::string error;  // "" when every check passes
        std::string rule;   // a rule the case records, with its result
        // Compared only when a rule is given. A rule can be "failed" with an empty error:
        // nom_process 1.0001 records the failure but does not stop the checks.
        std::string result;
    };
    // Several cases sit close to a limit. With thresholds 80 and 20, a derate of 0.5 gives 60 /
    // 0.5 = 120, over 100, and stops; 0.6 gives 100 and passes. Numbers are compared with a
    // tolerance: 1.00001 passes as process 1.0 and 1.0001 does not, lower thresholds 30 and
    // 30.0001 count as equal, and 50.0004 counts as 50. Units are compared as exact text, so "1
    // ps", "1v", "PF" and "1Kohm" are refused for a space or a letter's case.
    const CASE cases[] = {
        {{}, "", "LIB_TIME_UNIT_SPECIFIER_SHOULD_EITHER_BE_NS_OR_PS", "passed"},
        {{{"time_unit", "\"1ps\""}}, "", "LIB_TIME_UNIT_SPECIFIER_SHOULD_EITHER_BE_NS_OR_PS", "passed"},
        {{{"time_unit", ""}},
         "time_unit specifier is missing in the library lib1",
         "LIB_TIME_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY",
         "failed"},
        {{{"time_unit", "\"1 ps\""}},
         "time_unit specifier is not 1ns or 1ps, instead is 1 ps in the library lib1",
         "LIB_TIME_UNIT_SPECIFIER_SHOULD_EITHER_BE_NS_OR_PS",
         "failed"},
        {{{"time_unit", "\"10ps\""}},
         "time_unit specifier is not 1ns or 1ps, instead is 10ps in the library lib1",
         "LIB_TIME_UNIT_SPECIFIER_SHOULD_EITHER_BE_NS_OR_PS",
         "failed"},
        {{{"default_operating_conditions", ""}},
         "default_operating_conditions specifier is missing in the library lib1",
         "",
         ""},
        {{{"default_operating_conditions", "ss"}},
         "top module top default_operating_condition ss in the library lib1 is not equal to the one set for the "
         "build tt; the line allow_inconsistent_operating_conditions:true in a check waiver file given to "
         "load_check_waiver_file before link_design reads libraries of other default operating conditions",
         "LIB_DEFAULT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL",
         "failed"},
        {{{"nom_voltage", ""}}, "nom_voltage specifier is missing in the library lib1", "", ""},
        {{{"nom_temperature", ""}}, "nom_temperature specifier is missing in the library lib1", "", ""},
        {{{"nom_process", "1.00001"}},
         "",
         "LIB_PROCESS_AND_NOM_PROCESS_SPECIFIER_UNDER_OPERATING_CONDITIONS_SHOULD_BE_1.0",
         "passed"},
        {{{"nom_process", "1.0001"}},
         "",
         "LIB_PROCESS_AND_NOM_PROCESS_SPECIFIER_UNDER_OPERATING_CONDITIONS_SHOULD_BE_1.0",
         "failed"},
        {{{"voltage_unit", "\"1mV\""}}, "", "LIB_VOLTAGE_UNIT_SPECIFIER_SHOULD_EITHER_BE_V_OR_MV", "passed"},
        {{{"voltage_unit", "\"1v\""}},
         "voltage_unit specifier is not 1V, instead is 1v in the library lib1",
         "LIB_VOLTAGE_UNIT_SPECIFIER_SHOULD_EITHER_BE_V_OR_MV",
         "failed"},
        {{{"capacitive_load_unit", "(1, ff)"}},
         "",
         "LIB_CAPACITIVE_LOAD_UNIT_SPECIFIER_SHOULD_BE_EITHER_PF_OR_FF",
         "passed"},
        {{{"capacitive_load_unit", ""}},
         "capacitive_load_unit specifier is missing in the library lib1",
         "LIB_CAPACITIVE_LOAD_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY",
         "failed"},
        {{{"capacitive_load_unit", "(1, pf, x)"}},
         "capacitive load unit specifier has more than 2 entries in the library lib1: capacitive_load_unit holds 3 "
         "entries, not a number and a unit; give both, such as capacitive_load_unit (1, ff)",
         "",
         ""},
        {{{"capacitive_load_unit", "(1, PF)"}},
         "capacitive_load_unit is PF instead of pf or ff in the library lib1",
         "LIB_CAPACITIVE_LOAD_UNIT_SPECIFIER_SHOULD_BE_EITHER_PF_OR_FF",
         "failed"},
        {{{"current_unit", "\"1uA\""}},
         "current_unit specifier is not 1mA, instead is 1uA in the library lib1",
         "",
         ""},
        {{{"pulling_resistance_unit", "\"1Kohm\""}},
         "pulling_resistance_unit specifier is not 1ohm or 1kohm, instead is 1Kohm in the library lib1",
         "",
         ""},
        {{{"slew_upper_threshold_pct_fall", ""}},
         "slew_upper_threshold_pct_fall specifier is missing in the library lib1",
         "",
         ""},
        {{{"slew_derate_from_library", "0.0"}},
         "slew_derate_from_library specifier is 0.0 in the library lib1, which is not expected",
         "",
         ""},
        {{{"slew_derate_from_library", "0.5"}},
         "The difference of slew_upper_threshold_pct_rise 80 and slew_lower_threshold_pct_rise 20 divided by "
         "slew_derate_from_library 0.5 is 120.000000, which is bigger than 100 in the library lib1",
         "",
         ""},
        {{{"slew_derate_from_library", "0.6"}}, "", "", ""},
        {{{"slew_lower_threshold_pct_rise", "30"}, {"slew_lower_threshold_pct_fall", "30.0001"}},
         "",
         "LIB_SLEW_LOWER_THRESHOLD_PCT_RISE_SHOULD_EQUAL_TO_SLEW_LOWER_THRESHOLD_PCT_FALL",
         "passed"},
        {{{"slew_lower_threshold_pct_rise", "30"}, {"slew_lower_threshold_pct_fall", "31"}},
         "slew_lower_threshold_pct_rise specifier 30 does not equal slew_lower_threshold_pct_fall specifier 31 in the "
         "library lib1",
         "LIB_SLEW_LOWER_THRESHOLD_PCT_RISE_SHOULD_EQUAL_TO_SLEW_LOWER_THRESHOLD_PCT_FALL",
         "failed"},
        {{{"slew_upper_threshold_pct_rise", "70"}},
         "slew_upper_threshold_pct_rise specifier 70 does not equal slew_upper_threshold_pct_fall specifier 80 in the "
         "library lib1",
         "LIB_SLEW_UPPER_THRESHOLD_PCT_RISE_SHOULD_EQUAL_TO_SLEW_UPPER_THRESHOLD_PCT_FALL",
         "failed"},
        {{{"slew_lower_threshold_pct_rise", "-5"}, {"slew_lower_threshold_pct_fall", "-5"}},
         "slew_lower_threshold_pct_rise specifier -5 is less than 0 in the library lib1",
         "",
         ""},
        {{{"slew_upper_threshold_pct_rise", "110"}, {"slew_upper_threshold_pct_fall", "110"}},
         "slew_upper_threshold_pct_rise specifier 110 is more than 100 in the library lib1",
         "",
         ""},
        {{{"delay_model", "polynomial"}},
         "delay_model is polynomial instead of table_lookup in the library lib1",
         "",
         ""},
        {{{"output_threshold_pct_rise", ""}},
         "output_threshold_pct_rise specifier is missing in the library lib1",
         "",
         ""},
        {{{"input_threshold_pct_fall", "40"}},
         "input_threshold_pct_fall specifier is not 50.0, instead is 40 in the library lib1",
         "",
         ""},
        {{{"output_threshold_pct_fall", "50.0004"}}, "", "", ""},
    };
    for (const CASE& c : cases) {
        std::map<std::string, std::string> header = good_header();
        // Threshold cases change rise and fall together when the range is under test. With -5 on
        // one side alone, the two would also differ, and the equality check could be the one to
        // report.
        for (const auto& [name, value] : c.changes) header[name] = value;
        SCOPED_TRACE(library_text(header));
        // A new fixture per case keeps rule results and library trees of earlier cases out of this
        // one.
        DCALC_BCM_LIBERTY_FIXTURE f;
        f.read_liberty(library_text(header));
        // A failed check is the read error of the library's file.
        const std::string error = dcalc_test_library_stop([&] { run_test_library(f); });
        // The table holds the bare reason; the group path and the bypass note are added here. With
        // no error expected, the helper must return its "<no internal error>" text, so an
        // unexpected stop fails the case as well.
        EXPECT_EQ(error, c.error.empty() ? "<no internal error>"
                                         : c.error + ": in library (lib1)" + DCALC_TIMING_CHECK_BYPASS_NOTE);
        if (!c.rule.empty()) {
            EXPECT_EQ(f.rule(c.rule), c.result) << c.rule;
        }
    }
}

// The waiver's argument decides the outcome. With "true" the library condition ss is accepted and
// the rule passes; with "yes" the comparison still takes place, so ss fails and tt passes. Two
// values, "true,false", stop the check before the rule is recorded, even though tt would match.
TEST(DcalcBuilderChecks, OperatingConditionWaiver) {
    if (bypass_run()) GTEST_SKIP() << "runs without the bypass";
    const std::string rule = "LIB_DEFAULT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL";
    // The same sentence stands in the table of EachCheckStopsOrPassesAsItsTableSays and, split
    // differently, in the bypass test, so a change of wording has to reach them too.
    const std::string mismatch =
        "top module top default_operating_condition ss in the library lib1 is not equal to the one set for the "
        "build tt; the line allow_inconsistent_operating_conditions:true in a check waiver file given to "
        "load_check_waiver_file before link_design reads libraries of other default operating conditions";
    struct CASE {
        std::string waiver;  // "" for none
        std::string library_condition;
        // Holds the complete text to compare, with group path and bypass note where they apply,
        // because the "true,false" case stops with a message that carries neither.
        std::string error;
        // "absent" means that the rule was not recorded at all, which differs from "failed".
        std::string result;
    };
    const CASE cases[] = {
        {"allow_inconsistent_operating_conditions:true", "ss", "<no internal error>", "passed"},
        // Any other argument records the rule passed, then compares: a
        // mismatch still fails it.
        {"allow_inconsistent_operating_conditions:yes", "ss",
         mismatch + ": in library (lib1)" + DCALC_TIMING_CHECK_BYPASS_NOTE, "failed"},
        {"allow_inconsistent_operating_conditions:yes", "tt", "<no internal error>", "passed"},
        {"allow_inconsistent_operating_conditions:true,false", "tt",
         "waiver.size() == 1: the check waiver allow_inconsistent_operating_conditions takes one value, true or "
         "false, not true,false (load_check_waiver_file)",
         "absent"},
        {"", "tt", "<no internal error>", "passed"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.waiver + " " + c.library_condition);
        DCALC_BCM_LIBERTY_FIXTURE f;
        // The waiver has to be in the model before the library checks run, since they consult it
        // when they compare the operating conditions.
        if (!c.waiver.empty()) f.m_modules.add_check_waiver(c.waiver);
        std::map<std::string, std::string> header = good_header();
        header["default_operating_conditions"] = c.library_condition;
        f.read_liberty(library_text(header));
        EXPECT_EQ(dcalc_test_library_stop([&] { run_test_library(f); }), c.error);
        EXPECT_EQ(f.rule(rule), c.result);
    }
}

// With the bypass every failed check is printed and the checks go on; a value
// check after a failed presence check stops in the tree's own lookup, the
// read error of the library's file.
TEST(DcalcBuilderChecksBypass, FailuresArePrintedInTableOrder) {
    if (!bypass_run()) GTEST_SKIP() << "runs with dcalc_bcm_timing_builder_bypass.ini";
    std::map<std::string, std::string> header = good_header();
    header["time_unit"] = "\"10ps\"";
    header["voltage_unit"] = "\"1v\"";
    // One entry instead of two fails twice: first the count is reported, then the lone entry is
    // taken as the unit, giving "capacitive_load_unit is 1 instead of pf or ff".
    header["capacitive_load_unit"] = "(1)";
    header["default_operating_conditions"] = "ss";
    // Dropping delay_model provides the stop at the end: its presence failure is printed, then the
    // lookup of its value finds nothing and ends the run.
    header["delay_model"] = "";
    DCALC_BCM_LIBERTY_FIXTURE f;
    f.read_liberty(library_text(header));
    // Capture has to start before the checks and end before the comparisons, so that it holds the
    // checks' output and nothing else.
    testing::internal::CaptureStdout();
    const std::string error = dcalc_test_library_stop([&] { run_test_library(f); });
    const std::string out = testing::internal::GetCapturedStdout();
    // This stop comes from the lookup and not from a check, so the bypass does not hold it back
    // and the text has no bypass note at its end.
    EXPECT_EQ(error,
              "No matching string value was found for delay_model: the library has no delay_model, whose value the "
              "build needs (bypass_ie_on_timing_checks passes over a failed check, not over a missing attribute): in "
              "library (lib1)");
    // The whole output is compared, so an additional message or a swapped pair fails the test. The
    // time unit comes first here although capacitive_load_unit stands earlier in the library text.
    EXPECT_EQ(out,
              "TIMING CHECK FAILED: time_unit specifier is not 1ns or 1ps, instead is 10ps in the library lib1\n"
              "TIMING CHECK FAILED: top module top default_operating_condition ss in the library lib1 is not equal "
              "to the one set for the build tt; the line allow_inconsistent_operating_conditions:true in a check "
              "waiver file given to load_check_waiver_file before link_design reads libraries of other default "
              "operating conditions\n"
              "TIMING CHECK FAILED: voltage_unit specifier is not 1V, instead is 1v in the library lib1\n"
              "TIMING CHECK FAILED: capacitive load unit specifier has fewer than 2 entries in the library lib1: "
              "capacitive_load_unit holds 1 entry, not a number and a unit; give both, such as capacitive_load_unit "
              "(1, ff)\n"
              "TIMING CHECK FAILED: capacitive_load_unit is 1 instead of pf or ff in the library lib1\n"
              "TIMING CHECK FAILED: delay_model specifier is missing in the library lib1\n");
    // The bypass changes what happens after a failure, not what is recorded: these rules still
    // read "failed".
    for (const char* rule :
         {"LIB_TIME_UNIT_SPECIFIER_SHOULD_EITHER_BE_NS_OR_PS", "LIB_DEFAULT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL",
          "LIB_VOLTAGE_UNIT_SPECIFIER_SHOULD_EITHER_BE_V_OR_MV",
          "LIB_CAPACITIVE_LOAD_UNIT_SPECIFIER_SHOULD_BE_EITHER_PF_OR_FF"})
        EXPECT_EQ(f.rule(rule), "failed") << rule;
    // Presence and value are separate rules. A time_unit of 10ps exists, so the presence rule
    // passes while the value rule above fails.
    EXPECT_EQ(f.rule("LIB_TIME_UNIT_SPECIFIER_SHOULD_EXIST_IN_EACH_LIBRARY"), "passed");
}

// Libraries that other timers read: a current unit in microamperes, and no
// current or pulling-resistance unit at all. With the bypass each fails its
// check, printed, and the checks go on to the end.
TEST(DcalcBuilderChecksBypass, OtherCurrentUnitsAndMissingUnitsAreBypassed) {
    if (!bypass_run()) GTEST_SKIP() << "runs with dcalc_bcm_timing_builder_bypass.ini";
    struct CASE {
        const char* what;
        std::map<std::string, std::string> changes;
        std::string printed;
    };
    // A missing current or resistance unit gives one message and no stop, unlike the missing
    // delay_model in the test above, where a lookup of the value ends the run.
    const CASE cases[] = {
        {"microamperes",
         {{"current_unit", "\"1uA\""}},
         "TIMING CHECK FAILED: current_unit specifier is not 1mA, instead is 1uA in the library lib1\n"},
        {"no current or resistance unit",
         {{"current_unit", ""}, {"pulling_resistance_unit", ""}},
         "TIMING CHECK FAILED: current_unit specifier is missing in the library lib1\n"
         "TIMING CHECK FAILED: pulling_resistance_unit specifier is missing in the library lib1\n"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        std::map<std::string, std::string> header = good_header();
        for (const auto& [name, value] : c.changes) header[name] = value;
        DCALC_BCM_LIBERTY_FIXTURE f;
        f.read_liberty(library_text(header));
        testing::internal::CaptureStdout();
        const std::string error = dcalc_test_library_stop([&] { run_test_library(f); });
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        // The run must also reach its end: the printed text alone would look the same if the
        // checks stopped right after the last message.
        EXPECT_EQ(error, "<no internal error>");
    }
}

// A build over a library that fails a check is refused before any step
// changes the model: the read error names the second library's file, and no
// module and no unused cell of the first, good library is in the model.
TEST(DcalcBuilderChecks, RefusedBuildLeavesTheModelAsItWas) {
    if (bypass_run()) GTEST_SKIP() << "runs without the bypass";
    std::map<std::string, std::string> header = good_header();
    // Includes the closing brace of the library, because it takes the place of the one that
    // library_text wrote.
    const std::string cells = "  cell (A) { }\n  cell (B) { }\n}\n";
    std::string good = library_text(header);
    good.replace(good.size() - 2, 2, cells);
    // The good text is already built, so this change reaches only the second library.
    header["time_unit"] = "";
    std::string bad = library_text(header);
    // Replaces the first "lib1", which is the library's name in the opening line, so the two
    // libraries can be told apart in the error.
    bad.replace(bad.find("lib1"), 4, "lib2");
    DCALC_BCM_LIBERTY_FIXTURE f;
    f.read_liberty(good);
    f.read_liberty(bad);
    // The netlist uses cell A and leaves B unused, so a build that got as far as marking cells
    // would mark B.
    f.read_netlist("{_KEY_=ia}{cell=A}\n{design=top}{u1={ia}}\n");
    testing::internal::CaptureStdout();
    const std::string error = dcalc_test_read_error([&] { f.m_builder->build("top"); });
    // Ends the capture and drops the text; what the build prints before it is refused is not under
    // test.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(error.substr(0, 12), "Cannot read ");
    // "lib1.lib" is the file of the second library, while the library in it is named lib2. The
    // name should not be taken for library lib1, which is the good one.
    EXPECT_NE(error.find("lib1.lib: time_unit specifier is missing in the library lib2: in library (lib2)"),
              std::string::npos)
        << error;
    EXPECT_TRUE(f.m_modules.get_bcm_timing_modules().empty());
    // B is the telling cell: A is used by the netlist and would be unmarked whether or not the
    // marking step had run.
    EXPECT_FALSE(f.m_modules.is_unused_liberty_cell("B"));
}

TEST(DcalcBuilderChecks, UnusedCellsAreTheLibraryCellsNoNetlistGroupNames) {
    // No header attributes are needed, as find_unused_liberty_cells is called directly and the
    // library checks are not run.
    const std::string cells = "library (lib1) {\n  cell (A) { }\n  cell (B) { }\n  cell (C) { }\n}\n";
    {
        DCALC_BCM_LIBERTY_FIXTURE f;
        f.read_liberty(cells);
        // C stands in the netlist only as the value of another attribute.
        f.read_netlist(
            "{_KEY_=ia}{cell=A}\n{_KEY_=ib}{cell=B}{note=C}\n{_KEY_=ia2}{cell=A}\n{design=top}{u1={ia}}{u2={ib}}{u3={"
            "ia2}}"
            "\n");
        f.m_builder->find_unused_liberty_cells();
        // A is named by two netlist groups, ia and ia2, and still counts simply as used.
        EXPECT_FALSE(f.m_modules.is_unused_liberty_cell("A"));
        EXPECT_FALSE(f.m_modules.is_unused_liberty_cell("B"));
        EXPECT_TRUE(f.m_modules.is_unused_liberty_cell("C"));
        // Running again adds nothing and removes nothing.
        f.m_builder->find_unused_liberty_cells();
        EXPECT_TRUE(f.m_modules.is_unused_liberty_cell("C"));
        EXPECT_FALSE(f.m_modules.is_unused_liberty_cell("A"));
    }
    {
        DCALC_BCM_LIBERTY_FIXTURE f;
        f.read_liberty(cells);
        // A netlist with no cell attribute at all marks nothing, although by the rule of the block
        // above A, B and C would each be unused. Code that relies on the marking must not read
        // "not unused" as "named in the netlist".
        f.read_netlist("{design=top}{note=A}\n");
        f.m_builder->find_unused_liberty_cells();
        for (const char* cell : {"A", "B", "C"}) EXPECT_FALSE(f.m_modules.is_unused_liberty_cell(cell)) << cell;
    }
}

}  // namespace
