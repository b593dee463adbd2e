/*
 * Checks the two ways a DCALC_TIMING_MODULES model uses its check waivers: as patterns searched
 * for in a check's key, and as plain name:argument texts that yield argument lists. The cases
 * build a fresh WAIVED_MODEL, call the model inside a stdout capture, then compare the result and
 * the printed lines. What is printed depends on the settings loaded by the process, so the first
 * two tests compare exact text in a process without a settings file, while the last one needs such
 * a file and is skipped otherwise.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_modules.h"

namespace {

// The settings file can turn on extra "checking:" lines, so exact output is compared under this
// condition; the returned values are checked in both kinds of process.
bool in_default_process() { return std::getenv("DD_SETTINGS_FILE") == nullptr; }

// One model per case, with the case's waiver texts.
struct WAIVED_MODEL {
    explicit WAIVED_MODEL(const std::vector<std::string>& waivers) {
        for (const std::string& w : waivers) model.add_check_waiver(w);
    }
    DCALC_TIMING_MODULES model{"lab", "rel", DEV_FAMILY_ENUM{}, "key"};
};

// The three forms of key, searched as Perl-syntax regular expressions (a
// partial match suffices, anchors restrict it); "Waived check on: <key>" is
// printed on a match whatever the settings.
TEST(DcalcCheckWaivers, WaiveCheckSearchesEveryWaiverInTheKey) {
    struct CASE {
        std::vector<std::string> waivers;
        int form;  // 0: name only, 1: two-text form, 2: counted form (cell, pin)
        const char* name;
        bool waived;
        const char* key;
    };
    // The rows show which key is searched. In form 1 the key is
    // "test_transitions:cell_rise,cell_fall", so "^test_transitions$" fails: the name is followed
    // by a colon, not by the end. In form 2 the waiver ending in "datab" fails because the key
    // ends in "dataa".
    const CASE cases[] = {
        {{}, 0, "test_self_feeding_edge", false, ""},
        {{"test_transitions"}, 1, "test_transitions", true, "test_transitions:cell_rise,cell_fall"},
        {{"^test_transitions$"}, 1, "test_transitions", false, ""},
        {{"pin_capacitance"}, 2, "test_pin_capacitance", true, "test_pin_capacitance:lut:dataa"},
        {{"test_pin_capacitance:lut:datab"}, 2, "test_pin_capacitance", false, ""},
        {{"Test_self"}, 0, "test_self_feeding_edge", false, ""},  // case-sensitive
        {{"zzz", "self_feeding"}, 0, "test_self_feeding_edge", true, "test_self_feeding_edge"},
        // A text that is no valid regular expression never matches and throws
        // nothing; the valid texts after it in the set are still tried.
        {{"(unclosed", "[bad", "test_self"}, 0, "test_self_feeding_edge", true, "test_self_feeding_edge"},
        {{"(unclosed", "*"}, 1, "test_transitions", false, ""},
    };
    for (const CASE& c : cases) {
        WAIVED_MODEL m(c.waivers);
        testing::internal::CaptureStdout();
        bool waived = false;
        EXPECT_NO_THROW({
            if (c.form == 0) waived = m.model.waive_check(c.name);
            if (c.form == 1) waived = m.model.waive_check(c.name, "cell_rise,cell_fall");
            if (c.form == 2) waived = m.model.waive_check(c.name, 2, "lut", "dataa");
        });
        const std::string out = testing::internal::GetCapturedStdout();
        // The first row has no waivers, so the failure message must not index the empty vector.
        EXPECT_EQ(waived, c.waived) << c.name << " " << (c.waivers.empty() ? "" : c.waivers[0]);
        if (in_default_process()) {
            EXPECT_EQ(out, c.waived ? "Waived check on: " + std::string(c.key) + "\n" : "");
        }
    }

    // The counted form with no further argument is the name alone.
    WAIVED_MODEL m({"^test_pin_capacitance$"});
    // Captured to keep the line out of the test log; its text varies with the settings and is not
    // compared.
    testing::internal::CaptureStdout();
    // The pattern is anchored at both ends, so this passes only if a count of 0 adds nothing to
    // the name, not even a colon.
    EXPECT_TRUE(m.model.waive_check("test_pin_capacitance", 0));
    testing::internal::GetCapturedStdout();
}

TEST(DcalcCheckWaivers, WaiverArgumentsAreReadAsPlainText) {
    struct CASE {
        std::vector<std::string> waivers;
        std::vector<std::string> args;
    };
    // Arguments are the text between the first and second colon, split at commas. "...:25:30"
    // gives "25", and "...::7" gives nothing because that field is empty. In "a,,b," the inner
    // empty argument is kept and the one after the last comma is dropped.
    const CASE cases[] = {
        {{"allow_inconsistent_temperatures:25", "allow_inconsistent_temperatures:85,100"}, {"25", "85", "100"}},
        {{"allow_inconsistent_temperatures"}, {}},
        {{"allow_inconsistent_temperatures:25:30"}, {"25"}},
        {{"allow_inconsistent_temperatures:"}, {}},
        {{"allow_inconsistent_temperatures::7"}, {}},
        {{"allow_inconsistent_temperatures:a,,b,"}, {"a", "", "b"}},
        {{"allow_inconsistent.*:1", "xallow_inconsistent_temperatures:2"}, {}},                  // names match exactly
        {{"allow_inconsistent_temperatures:(1", "allow_inconsistent_temperatures:(1"}, {"(1"}},  // held once
    };
    for (const CASE& c : cases) {
        WAIVED_MODEL m(c.waivers);
        // The preset entry shows that results are appended to the caller's vector and do not
        // replace it.
        std::vector<std::string> args = {"kept"};
        testing::internal::CaptureStdout();
        m.model.get_waiver_args("allow_inconsistent_temperatures", args);
        const std::string out = testing::internal::GetCapturedStdout();
        std::vector<std::string> expected = {"kept"};
        expected.insert(expected.end(), c.args.begin(), c.args.end());
        EXPECT_EQ(args, expected) << c.waivers[0];
        if (in_default_process()) {
            EXPECT_EQ(out, "");
        }
    }
}

// The printing switch is read once at load: this process runs with
// dcalc_enable_waiver_check_printing and dcalc_print_build_time_warnings on
// (dcalc_modules_settings.cmake).
TEST(DcalcModulesSettings, WaiverCheckingAndBuildWarningsPrint) {
    if (in_default_process()) GTEST_SKIP() << "runs with dcalc_modules_settings.ini";
    WAIVED_MODEL none({});
    testing::internal::CaptureStdout();
    // With no waivers set, the whole key is still printed before the negative answer.
    EXPECT_FALSE(none.model.waive_check("test_transitions", "rise_transition,fall_transition"));
    std::vector<std::string> args;
    none.model.get_waiver_args("waived_nets_with_no_back_annotation", args);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "checking: test_transitions:rise_transition,fall_transition\n"
              "getting waiver args for: waived_nets_with_no_back_annotation\n");

    WAIVED_MODEL some({"transitions"});
    testing::internal::CaptureStdout();
    EXPECT_TRUE(some.model.waive_check("test_transitions"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "checking: test_transitions\nWaived check on: test_transitions\n");

    DCALC_TIMING_BLOCK_INFO* m = some.model.create_module("m");
    const DCALC_TIMING_PIN_ID a(m->create_str_id("a"));
    m->create_pin(a, DCALC_PIN_TYPE_INPUT, true);
    // The first definition wins. The output definition prints the warning and leaves the pin an
    // input, so the third call agrees with the stored type and prints nothing more.
    testing::internal::CaptureStdout();
    m->create_pin(a, DCALC_PIN_TYPE_OUTPUT, true);
    m->create_pin(a, DCALC_PIN_TYPE_INPUT, true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[WARNING] Pin a on block m has conflicting definitions (input vs output)\n");
    EXPECT_EQ(m->get_pin_info(DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), a))->m_pin_type,
              DCALC_PIN_TYPE_INPUT);
}

}  // namespace
