// Data modes (names both ways) and the fixed element-kind predicates.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_route_info_manager.h"
#include "ktl/ktl_regexp.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Lets the tables below give element kinds as plain numbers, including values such as 0 and 0xFFFF
// that serve as negative cases.
DEV_ELEMENT_ENUM kind(unsigned value) { return static_cast<DEV_ELEMENT_ENUM>(value); }

TEST(DspfDataMode, NamesAndValuesConvertBothWays) {
    // The position in this list is the numeric value of the mode, so CLOCKS must be mode 1 and
    // REDUNDANCY_PRINT mode 8. The loop below runs to DSPF_DATA_MODE_MAX and indexes the list
    // directly, so a new mode needs its name added here at the matching position.
    const char* const names[] = {"XTALK",    "CLOCKS", "DUNMIST", "REDUNDANCY",      "CHAIN",
                                 "CLKREDCT", "UFICT",  "RED_TAX", "REDUNDANCY_PRINT"};
    for (unsigned value = 0; value < DSPF_DATA_MODE_MAX; ++value) {
        const auto mode = static_cast<DSPF_DATA_MODE>(value);
        EXPECT_EQ(get_data_mode_string(mode), names[value]);
        EXPECT_EQ(get_data_mode_enum_from_string(names[value]), mode);
    }
    // The loop compares by number alone. These two checks tie named enumerators to their texts, so
    // renumbering DUNMIST away from 2 fails here.
    EXPECT_EQ(get_data_mode_string(DSPF_DATA_MODE_DUNMIST), "DUNMIST");
    EXPECT_EQ(get_data_mode_enum_from_string("RED_TAX"), DSPF_DATA_MODE_RED_TAX);
    // Values outside the table are named, not refused.
    EXPECT_EQ(get_data_mode_string(DSPF_DATA_MODE_MAX), "INVALID");
    // 12 lies past the last name, at index 8, so the lookup has to check its range and not just
    // the MAX value itself.
    EXPECT_EQ(get_data_mode_string(static_cast<DSPF_DATA_MODE>(12)), "INVALID");
}

TEST(DspfDataMode, TextsThatNameNoModeAreInternalErrors) {
    // Matching is exact: wrong case and a trailing space are both refused, and so is INVALID,
    // which the reverse lookup returns but which names no mode. The explicit length 7 keeps the
    // embedded NUL and the X after it, so a comparison that stopped at the NUL would wrongly
    // accept XTALK.
    for (const std::string& text :
         std::vector<std::string>{"red_tax", "RED_TAX ", "INVALID", "", "xtalk", std::string("XTALK\0X", 7)}) {
        SCOPED_TRACE(text);
        // The expected text goes through c_str(), which cuts at the first NUL: for the
        // seven-character case the message ends in plain XTALK.
        MSG_EXPECT_INTERNAL_ERROR_IN(get_data_mode_enum_from_string(text), "DSPF",
                                     "Invalid data mode string " + std::string(text.c_str()),
                                     "ddb/dspf/dspf_route_info_manager");
    }
}

TEST(DspfElementKinds, PredicatesHoldForTheirKindsOnly) {
    struct CASE {
        unsigned kind;
        bool ufi, dib, dunmist, core;
    };
    // Several rows sit on either side of a group's edge: 307 is ufi and 308 is not, 2792 is
    // dunmist and 2793 is not, 271 is core and 272 is not. No row sets more than one flag.
    const CASE cases[] = {
        {301, false, true, false, false},   {302, true, false, false, false},   {307, true, false, false, false},
        {308, false, false, false, false},  {2897, false, false, false, false}, {2898, true, false, false, false},
        {2900, false, false, false, false}, {2908, true, false, false, false},  {3145, false, true, false, false},
        {2466, false, false, true, false},  {2470, false, false, true, false},  {2792, false, false, true, false},
        {2793, false, false, false, false}, {271, false, false, false, true},   {294, false, false, false, true},
        {2509, false, false, false, true},  {272, false, false, false, false},  {0, false, false, false, false},
    };
    // is_core_re is a member while the other three predicates are free functions; a
    // default-constructed manager with nothing loaded is enough to call it.
    const DSPF_ROUTE_INFO_MANAGER manager;
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(is_ufi_re(kind(c.kind)), c.ufi);
        EXPECT_EQ(is_dib_re(kind(c.kind)), c.dib);
        EXPECT_EQ(is_dunmist_re(kind(c.kind)), c.dunmist);
        EXPECT_EQ(manager.is_core_re(kind(c.kind)), c.core);
    }
}

TEST(DspfElementKinds, TileKindsWithout3vioDependOnTheFamilyForFourKinds) {
    struct CASE {
        unsigned kind;
        DEV_FAMILY_ENUM family;
        bool expected;
    };
    // 2793 and 2795 change their answer with the family: 2793 is false for JADEON and true for
    // BRAMBLERIDGE. 2466, 2470 and 2792, the dunmist kinds of the previous test, are false in the
    // families tried here.
    const CASE cases[] = {
        {2793, DEV_FAMILY_JADEON, false},       {2793, DEV_FAMILY_BRAMBLERIDGE, true}, {2792, DEV_FAMILY_JADEON, false},
        {2795, DEV_FAMILY_JADEON, false},       {2795, DEV_FAMILY_WYVERNEL, true},     {2796, DEV_FAMILY_JADEON, true},
        {2465, DEV_FAMILY_JADEON, true},        {2465, DEV_FAMILY_BRAMBLERIDGE, true}, {2466, DEV_FAMILY_JADEON, false},
        {2466, DEV_FAMILY_BRAMBLERIDGE, false}, {2470, DEV_FAMILY_INVALID, false},     {2471, DEV_FAMILY_INVALID, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " in family " + std::to_string(c.family));
        EXPECT_EQ(is_tile_re_with_no_3vio(kind(c.kind), c.family), c.expected);
    }
}

// The refused values include close neighbours of accepted ones: 320 below 321, 3004 between 3003
// and 3005, and 3300 above 3299. A check widened to a range would therefore fail.
TEST(DspfElementKinds, PossibleVioctArcsAreTheNumericKindsAndTheNamedOnes) {
    for (unsigned k : {321u, 2883u, 3003u, 3005u, 3006u, 3010u, 3295u, 3299u})
        EXPECT_TRUE(is_possible_vioct_arc(kind(k))) << k;
    // 3004 is no numeric kind, and no name of the device database's kinds maps to it.
    for (unsigned k : {0u, 1u, 320u, 3004u, 3300u, 0xFFFFu}) EXPECT_FALSE(is_possible_vioct_arc(kind(k))) << k;
}

TEST(DspfModuleState, TheClockDividerPatternsCompileAndPairUp) {
    // These must be ASSERTs, since the loop below indexes both lists up to 2 and a shorter list
    // has to end the test first.
    ASSERT_EQ(dspf_src_dcm_regex().size(), 3u);
    ASSERT_EQ(dspf_dst_dcm_regex().size(), 3u);
    const struct {
        const char* src;
        const char* dst;
    } ports[] = {{"x|hssi_clkout_dolsgn_dcm_dolsgn_2", "top:s07__hssi_clkout"},
                 {"rmux32to1b_dolsgn_dcm_dolsgn_0:clkout", "hssi_clkout_dolsgn_dcm_dolsgn_3"},
                 {"a:m1_22_333__hssi_dcm_x", "hssi_clkout_dolsgn_dcm_dolsgn_0"}};
    // Row i is tried only against source and destination pattern i, so reordering either list
    // means reordering the rows too.
    for (std::size_t i = 0; i < 3; ++i) {
        KTL_REGEXP& src = dspf_src_dcm_regex()[i];
        KTL_REGEXP& dst = dspf_dst_dcm_regex()[i];
        EXPECT_TRUE(src.is_valid() && dst.is_valid()) << i;
        EXPECT_NE(src.search(ports[i].src, 0, std::strlen(ports[i].src)), KTL_REGEXP::not_found()) << i;
        EXPECT_NE(dst.search(ports[i].dst, 0, std::strlen(ports[i].dst)), KTL_REGEXP::not_found()) << i;
    }
    // Pair 0's index runs 0 to 3 only.
    EXPECT_EQ(dspf_src_dcm_regex()[0].search("hssi_clkout_dolsgn_dcm_dolsgn_7", 0, 31), KTL_REGEXP::not_found());
    EXPECT_EQ(INVALID_GID_STRING, "INVALID_GID");
}

}  // namespace
