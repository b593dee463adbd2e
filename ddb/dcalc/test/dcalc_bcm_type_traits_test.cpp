// Block type traits: the name table, the set and its growth, comparison and
// the sorted dumps.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_type_traits.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

TEST(DcalcBcmTypeTraits, NamesBothWays) {
    // The position in this list is the numeric value of the trait, so a new trait has to be
    // entered at its enum position and the loop bound raised with it.
    const char* names[] = {"lab",
                           "convert_pulsed_latches_to_flops",
                           "clock_p2c_block",
                           "add_additional_pin_cap_for_internal_pins",
                           "jd_clock",
                           "allow_missing_physical_pin_mappings",
                           "populate_sparse_edge_spread",
                           "hack_jd_lab_leim_hipi_clks",
                           "allow_slew_assignment_on_internal_pins",
                           "io_48",
                           "br_io",
                           "hssi",
                           "wv_periphery_block_capacitive_load",
                           "reduce_nldm_tables",
                           "wv_enable_slew_propagation",
                           "wv_uses_hacked_lvds_attributes",
                           "uses_external_pulse_propagation",
                           "split_arcs_at_logical_ports",
                           "uib",
                           "esram",
                           "ufi",
                           "allow_missing_liberty_pins",
                           "compress_internal_edges",
                           "master_slave_tbff",
                           "supports_high_accuracy_net_annotation",
                           "ignore_slew_tables",
                           "pushback_leim_hipi_clock_maps"};
    for (int value = 0; value < 27; ++value) {
        const auto trait = static_cast<DCALC_TRAIT_ENUM>(value);
        EXPECT_STREQ(dcalc_trait_name(trait), names[value]);
        EXPECT_EQ(dcalc_get_trait_by_string(names[value]), trait);
    }
    // The valid values are 0 to 26, so 27 is the first that has no name.
    for (int value : {27, 100, 255}) EXPECT_STREQ(dcalc_trait_name(static_cast<DCALC_TRAIT_ENUM>(value)), "INVALID");
    // The lookup wants an exact match: case counts and blanks are not trimmed.
    for (const char* name : {"Lab", " lab", "lab ", "", "INVALID"}) {
        EXPECT_EQ(dcalc_get_trait_by_string(name), DCALC_TRAIT_INVALID) << '[' << name << ']';
    }
}

TEST(DcalcBcmTypeTraits, SetGrowsToTheTraitAndComparesBySetBits) {
    DCALC_BCM_TYPE_TRAITS empty;
    // Asking must not grow the set, so the size is still 0 after every value, the one past the end
    // included.
    for (int value = 0; value <= 27; ++value) EXPECT_FALSE(empty.has_trait(static_cast<DCALC_TRAIT_ENUM>(value)));
    EXPECT_EQ(empty.m_traits.size(), 0u);

    DCALC_BCM_TYPE_TRAITS traits;
    traits.add_trait(DCALC_TRAIT_IO_48);
    // The set grows just far enough for the trait: io_48 has value 9, which needs 10 bits.
    EXPECT_EQ(traits.m_traits.size(), 10u);
    EXPECT_TRUE(traits.has_trait(DCALC_TRAIT_IO_48));
    // This trait has value 24, beyond the 10 stored bits, and reads as not set.
    EXPECT_FALSE(traits.has_trait(DCALC_TRAIT_SUPPORTS_HIGH_ACCURACY_NET_ANNOTATION));
    EXPECT_EQ(traits.m_traits.size(), 10u);
    traits.add_trait(DCALC_TRAIT_LAB);
    EXPECT_EQ(traits.m_traits.size(), 10u);
    // Adding a trait twice leaves it set and does not toggle it.
    traits.add_trait(DCALC_TRAIT_LAB);
    EXPECT_TRUE(traits.has_trait(DCALC_TRAIT_LAB));

    // Only set bits count: zero bits of any length equal the empty set.
    DCALC_BCM_TYPE_TRAITS zeros;
    zeros.m_traits.resize(40, false);
    EXPECT_TRUE(empty == zeros);
    EXPECT_FALSE(empty == traits);

    DCALC_BCM_TYPE_TRAITS same;
    // Sixty-four bits against ten: equality is asked in both directions so that each operand is
    // once the longer one.
    same.m_traits.resize(64, false);
    same.add_trait(DCALC_TRAIT_LAB);
    same.add_trait(DCALC_TRAIT_IO_48);
    EXPECT_TRUE(same == traits);
    EXPECT_TRUE(traits == same);
    // The ufi bit, value 20, lies beyond the end of the shorter set, so the comparison has to look
    // at the tail of the longer one.
    same.add_trait(DCALC_TRAIT_UFI);
    EXPECT_FALSE(same == traits);
    EXPECT_FALSE(traits == same);

    DCALC_BCM_TYPE_TRAITS other;
    other.add_trait(DCALC_TRAIT_LAB);
    other.add_trait(DCALC_TRAIT_BR_IO);
    // Both sets hold two traits, so comparing counts would not tell them apart.
    EXPECT_FALSE(other == traits);
}

using DcalcBcmTypeTraitsDumps = MSG_TEST_SCOPE;

TEST_F(DcalcBcmTypeTraitsDumps, NamesAreSortedByteWise) {
    set("msg_debug_level_DCALC", "2");
    struct CASE {
        std::vector<DCALC_TRAIT_ENUM> traits;
        std::vector<std::string> names;
    };
    // The expected order is that of the names and not of the enum: uib is 18 and ufi 20, yet ufi
    // comes first. The last case comes out in exactly the reverse of its enum order 0, 5, 21. An
    // empty set prints nothing.
    for (const CASE& c : std::vector<CASE>{
             {{}, {}},
             {{DCALC_TRAIT_HSSI, DCALC_TRAIT_BR_IO}, {"br_io", "hssi"}},
             {{DCALC_TRAIT_UIB, DCALC_TRAIT_UFI}, {"ufi", "uib"}},
             {{DCALC_TRAIT_LAB, DCALC_TRAIT_ALLOW_MISSING_LIBERTY_PINS,
               DCALC_TRAIT_ALLOW_MISSING_PHYSICAL_PIN_MAPPINGS},
              {"allow_missing_liberty_pins", "allow_missing_physical_pin_mappings", "lab"}},
         }) {
        DCALC_BCM_TYPE_TRAITS set_of;
        for (DCALC_TRAIT_ENUM trait : c.traits) set_of.add_trait(trait);
        std::string expected;
        for (const std::string& name : c.names) expected += name + "\n";
        testing::internal::CaptureStdout();
        set_of.dump_traits();
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);

        // The capture holds on to earlier lines, so it is emptied before each dump.
        msg_debug_capture_clear();
        set_of.debug_dump_traits();
        std::vector<std::string> lines;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            // Lines of other modules may be captured too and are left out. The debug lines carry
            // no line end, unlike the text on stdout.
            if (line.module_tag == "DCALC") lines.push_back(line.text);
        }
        EXPECT_EQ(lines, c.names);
    }
}

}  // namespace

// A completed stored model lists its traits when dcalc_debug_dump_traits is on.
TEST(DcalcModulesSettings, CompletedModelsDumpTheirTraits) {
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with dcalc_modules_settings.ini";
    // The echo flag and the debug level outlive this test, so the old flag is kept and both are
    // put back before the check.
    const bool echo = msg_set_stderr_echo(false);
    cfg_set_value("msg_debug_level_DCALC", "2");
    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    model.get_bcm_traits().add_trait(DCALC_TRAIT_LAB);
    model.get_bcm_traits().add_trait(DCALC_TRAIT_BR_IO);
    msg_debug_capture_clear();
    // This call completes the model and sets off the dump, so the traits must be added and the
    // capture cleared before it.
    model.initialize_transient_members();
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "DCALC") lines.push_back(line.text);
    }
    cfg_clear_value("msg_debug_level_DCALC");
    msg_set_stderr_echo(echo);
    // The first "lab" is the name of the model, the last one the trait. The traits come out sorted
    // although lab was added first.
    EXPECT_EQ(lines, (std::vector<std::string>{"BCM traits for lab:", "br_io", "lab"}));
}
