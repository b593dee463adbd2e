// The common helpers of the delay calculation: string helpers, the tolerant
// comparison, printing, the switches' defaults, the debug files when they are
// off, the transceiver-net exception and the name tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

// Unit argument of the expected internal errors below; it must follow the helpers' source if that
// moves.
constexpr const char* COMMON_UNIT = "ddb/dcalc/dcalc_bcm_timing_common";

using STRINGS = std::vector<std::string>;

// The three tokenizers treat empty pieces differently: tokenize drops them, tokenize_w_exclusions
// keeps them, and tokenize_braces returns an empty group as an empty token.
TEST(DcalcCommonStrings, Tokenizers) {
    struct CASE {
        std::string text;
        std::string::size_type start;
        STRINGS tokens;
    };
    // The start index is a position in the text, not a token number: from 2, ",a,,b," is read as
    // ",,b,", which leaves "b". A start beyond the end, such as 99, gives no tokens and no error.
    for (const CASE& c : std::vector<CASE>{{",a,,b,", 0, {"a", "b"}},
                                           {",a,,b,", 2, {"b"}},
                                           {",a,,b,", 99, {}},
                                           {"", 0, {}},
                                           {",,,", 0, {}},
                                           {"one", 0, {"one"}}}) {
        // A preset entry shows that tokenize appends and does not clear the vector first.
        STRINGS tokens = {"kept"};
        tokenize<char>(c.text, tokens, ',', c.start);
        STRINGS expected = {"kept"};
        expected.insert(expected.end(), c.tokens.begin(), c.tokens.end());
        EXPECT_EQ(tokens, expected) << c.text << " from " << c.start;
    }

    struct EXCLUSION_CASE {
        std::string text;
        STRINGS tokens;
    };
    // A comma splits only outside the brackets, at any depth: in "a,((b,c),d),e" both inner commas
    // stay within the second token. The number of tokens is the number of splitting commas plus
    // one, so empty text yields one empty token and ",a," yields three.
    for (const EXCLUSION_CASE& c : std::vector<EXCLUSION_CASE>{{"a,(b,c),d", {"a", "(b,c)", "d"}},
                                                               {"a,,b", {"a", "", "b"}},
                                                               {"", {""}},
                                                               {",a,", {"", "a", ""}},
                                                               {"a,((b,c),d),e", {"a", "((b,c),d)", "e"}},
                                                               // A stray closing bracket: delimiters still split.
                                                               {"a),b", {"a)", "b"}}}) {
        STRINGS tokens;
        tokenize_w_exclusions(c.text, tokens, ',', '(', ')');
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }

    // Each outermost group yields its content without its own braces; nested braces are kept and
    // text outside the groups is dropped. A closing brace with no open group is ignored, so in
    // "{a}}{b}" the extra one does not hide the group "b" after it.
    for (const EXCLUSION_CASE& c : std::vector<EXCLUSION_CASE>{
             {"x{a{b}c}y{d}", {"a{b}c", "d"}}, {"no groups", {}}, {"}x{}", {""}}, {"{a}}{b}", {"a", "b"}}}) {
        STRINGS tokens;
        tokenize_braces(c.text, tokens, '{', '}');
        EXPECT_EQ(tokens, c.tokens) << c.text;
    }
    STRINGS tokens;
    // A group still open at the end is an error. In "x{a{b}" the one closing brace ends the inner
    // group and the outer stays open.
    for (const char* text : {"{a", "x{a{b}"}) {
        MSG_EXPECT_INTERNAL_ERROR_IN(tokenize_braces(text, tokens, '{', '}'), "DCALC",
                                     std::string("Mismatched brackets in string ") + text, COMMON_UNIT);
    }
}

TEST(DcalcCommonStrings, ReplaceTrimJoinAndNumbers) {
    std::string text = "a.b.c";
    // One call replaces the first occurrence alone, so the second dot stays; the return value
    // tells whether anything was found.
    EXPECT_TRUE(replace_sub_string(text, ".", "::"));
    EXPECT_EQ(text, "a::b.c");
    EXPECT_FALSE(replace_sub_string(text, "x", "y"));
    EXPECT_EQ(text, "a::b.c");

    // Trimming takes spaces from both ends but not tabs: "\ta " loses its last character and keeps
    // the leading tab. Text of spaces alone becomes empty.
    for (const auto& [before, after] : std::vector<std::pair<std::string, std::string>>{
             {"  a b  ", "a b"}, {"\ta ", "\ta"}, {"   ", ""}, {"", ""}, {"x", "x"}}) {
        std::string trimmed = before;
        trim(trimmed);
        EXPECT_EQ(trimmed, after) << '[' << before << ']';
    }

    // The delimiter follows every element, the last one included, so a joined list ends in a comma
    // while an empty list gives empty text.
    EXPECT_EQ(to_string(STRINGS{"a", "b"}, ','), "a,b,");
    EXPECT_EQ(to_string(STRINGS{}, ','), "");
    EXPECT_EQ(stringify(-42), "-42");
    // Floating-point values are written in scientific form with four decimals, so digits beyond
    // that are lost in the text.
    EXPECT_EQ(stringify(0.5), "5.0000e-01");
}

TEST(DcalcCommonCompare, ToleranceScalesWithTheExponent) {
    struct CASE {
        double x1, x2, relative_error;
        int expected;
    };
    // The tolerance is a power of two near the value times the relative error. For 1024 it is
    // 0.02048, so a difference of 0.01 counts as equal; near 1.0 it is about 0.00002, and the same
    // difference does not. Negative values use their magnitude. Two zeros with a relative error of
    // 0 must also be equal, so a zero difference has to pass a zero tolerance.
    for (const CASE& c : std::vector<CASE>{{1.0, 1.000001, 1e-5, 0},
                                           {1.0, 1.1, 1e-5, -1},
                                           {1.1, 1.0, 1e-5, 1},
                                           {0.0, 0.0, 1e-5, 0},
                                           {0.0, 0.0, 0.0, 0},
                                           {1024.0, 1024.01, 1e-5, 0},  // tolerance 2^11 * 1e-5
                                           {1.0, 1.01, 1e-5, -1},
                                           {-1024.0, -1024.01, 1e-5, 0},
                                           {-3.0, 3.0, 1e-5, -1}}) {
        EXPECT_EQ(gen_compare_with_specified_relative_error(c.x1, c.x2, c.relative_error), c.expected)
            << c.x1 << " vs " << c.x2;
    }
}

TEST(DcalcCommonPrint, WritesFilesStreamsAndStandardOutput) {
    // Must come first: the relative file names below resolve inside this temporary folder.
    FIO_TEMP_WORKING_DIR dir;
    // The old content is longer than the new, so a print that overwrote without truncating would
    // leave a tail behind and fail the comparison.
    FIO_TEMP_DIR::write_file("lines.txt", "old content that is longer\n");
    EXPECT_TRUE(print(STRINGS{"a", "b c"}, "lines.txt"));
    EXPECT_EQ(FIO_TEMP_DIR::read_file("lines.txt"), "a\nb c\n");
    EXPECT_TRUE(file_exists("lines.txt"));
    EXPECT_FALSE(file_exists("missing.txt"));
    // A file that can't be opened is reported by the return value; the missing folder is not
    // created.
    EXPECT_FALSE(print(STRINGS{"a"}, "no_such_folder/lines.txt"));

    std::FILE* stream = std::fopen("stream.txt", "wb");
    ASSERT_NE(stream, nullptr);
    // The stream form leaves the stream open for its caller. The fclose below flushes it, which
    // has to happen before the file is read back.
    EXPECT_TRUE(print(STRINGS{"x", "y"}, stream));
    std::fclose(stream);
    EXPECT_EQ(FIO_TEMP_DIR::read_file("stream.txt"), "x\ny\n");

    testing::internal::CaptureStdout();
    // The casts choose between the file-name and the stream overload, as a bare nullptr fits both.
    // Either null means standard output, where each line gets a leading tab that files do not get.
    EXPECT_TRUE(print(STRINGS{"p", "q"}, static_cast<const char*>(nullptr)));
    EXPECT_TRUE(print(STRINGS{"r"}, static_cast<std::FILE*>(nullptr)));
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\tp\n\tq\n\tr\n");
}

// The switches as the library loads them without a settings file (the other
// values are tested in their own process: dcalc_load_settings_test.cpp).
TEST(DcalcCommonSwitches, Defaults) {
    EXPECT_TRUE(is_parasitic_report_enabled());
    EXPECT_TRUE(enable_SPEF_timing_checks());
    for (bool flag : {is_detailed_parasitic_report_enabled(), is_detailed_timing_arcs_enabled(),
                      print_build_time_warnings(), enable_strict_timing_checks(), use_build_time_pi_models_only(),
                      enable_check_on_table_monotonicity(), enable_primetime_mode(), bypass_ie_on_timing_checks(),
                      is_profiling_enabled(), track_extrapolations(), track_negative_delays()}) {
        EXPECT_FALSE(flag);
    }
    // The level test is a threshold, not an equality with a chosen mode: at the default level the
    // OFF level passes and the FILE level does not.
    EXPECT_TRUE(is_debug_dump_level_enabled(DEBUG_DUMP_LEVEL_OFF));
    EXPECT_FALSE(is_debug_dump_level_enabled(DEBUG_DUMP_LEVEL_FILE));
    EXPECT_EQ(bcm_namespace(), KSYM::use_namespace("BCM"));
}

using DcalcCommonSettingObject = MSG_TEST_SCOPE;

// Only the setting object follows later changes of its setting.
TEST_F(DcalcCommonSettingObject, DetailedTimingArcsFollowTheSetting) {
    set("dcalc_enable_detailed_timing_flow", "on");
    set("dcalc_enable_primetime_mode", "on");
    // Setting a value is not enough; the refresh carries it to the setting object. The primetime
    // switch was set in the same way but keeps the value read at load, so it stays off after the
    // refresh.
    cfg_refresh_all();
    EXPECT_TRUE(is_detailed_timing_arcs_enabled());
    EXPECT_FALSE(enable_primetime_mode());
    // Clearing returns the setting to its default, off, and again needs a refresh before the
    // switch shows it.
    cfg_clear_value("dcalc_enable_detailed_timing_flow");
    cfg_refresh_all();
    EXPECT_FALSE(is_detailed_timing_arcs_enabled());
}

TEST(DcalcCommonSwitches, DebugFunctionsStayOnOnceEnabled) {
    // Read before enabling and checked below, so the test passes only if nothing earlier in the
    // same process has turned the debug functions on.
    const bool before = are_debug_functions_enabled();
    enable_debug_functions();
    EXPECT_TRUE(are_debug_functions_enabled());
    EXPECT_FALSE(before);
}

// With the debug level at 0 and no tracking, no file is made, and the
// release gives the lock back (a second take would otherwise block).
TEST(DcalcCommonDebugFiles, OffMakesNoFile) {
    FIO_TEMP_WORKING_DIR dir;
    for (int i = 0; i < 2; ++i) {
        // A null file does not mean that no lock is held: the release must follow each call even
        // when there is nothing to write. The second round would hang if the first had kept the
        // lock.
        EXPECT_EQ(get_dcalc_debug_file_exclusive(), nullptr);
        release_dcalc_debug_file();
        EXPECT_EQ(get_dcalc_extrapolations_file_exclusive(), nullptr);
        release_dcalc_extrapolations_file();
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

using DcalcCommonSpef = MSG_TEST_SCOPE;

TEST_F(DcalcCommonSpef, TransceiverNetsAreAllowedWithTheBannerOnce) {
    set("msg_debug_level_DCALC", "2");
    struct CASE {
        const char* net;
        bool allowed;
    };
    // The name is matched at its start and by case: "x/hssi_tile/" and "HSSI_TILE/x" are refused.
    // For the tile the slash is part of the prefix, so "hssi_tile" alone is refused, while
    // "maib_ss_lib_a" and "hssi_mid_cap" need no slash.
    for (const CASE& c : std::vector<CASE>{{"core/x", false},
                                           {"hssi_tile/x", true},
                                           {"hssi_tile", false},
                                           {"HSSI_TILE/x", false},
                                           {"maib_ss_lib_a", true},
                                           {"hssi_mid_cap", true},
                                           {"hssi_filler_1lab/n", true},
                                           {"hssi_filler_dl", true},
                                           {"x/hssi_tile/", false},
                                           {"", false}}) {
        EXPECT_EQ(allow_spef_inconsistencies(c.net), c.allowed) << c.net;
    }
    std::string banner;
    int banners = 0;
    // Other modules may write debug lines too, so lines are filtered by tag. The texts are joined
    // because the searches below concern the banner as a whole, whichever line holds each part.
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag != "DCALC") continue;
        banner += line.text;
        if (line.text.find("****** HACK WARNING ******") != std::string::npos) ++banners;
    }
    // Five of the nets above are allowed, yet the heading may appear once.
    EXPECT_EQ(banners, 1) << banner;
    EXPECT_NE(banner.find("ddb/dcalc/dcalc_bcm_timing_common"), std::string::npos) << banner;
    EXPECT_NE(banner.find("193030"), std::string::npos) << banner;
    EXPECT_NE(banner.find("Description: Allowing for inconsistencies in HSSI SPEF data."), std::string::npos) << banner;
}

TEST(DcalcCommonNames, PinTypes) {
    struct CASE {
        const char* name;
        DCALC_PIN_TYPE_ENUM type;
    };
    // Two spellings of "internal" share the wire type, so the mapping from name to type can't be
    // inverted. Case is not folded in general: "Input" is an error below.
    for (const CASE& c : std::vector<CASE>{{"input", DCALC_PIN_TYPE_INPUT},
                                           {"output", DCALC_PIN_TYPE_OUTPUT},
                                           {"inout", DCALC_PIN_TYPE_INOUT},
                                           {"wire", DCALC_PIN_TYPE_WIRE},
                                           {"internal", DCALC_PIN_TYPE_WIRE},
                                           {"INTERNAL", DCALC_PIN_TYPE_WIRE}}) {
        EXPECT_EQ(get_pin_type(c.name), c.type) << c.name;
    }
    EXPECT_STREQ(get_pin_type_str(DCALC_PIN_TYPE_INOUT), "inout");
    // The two directions fail differently. A number outside the enumeration gives the text
    // "illegal_pin", while the ILLEGAL enumerator itself raises an internal error, and
    // "illegal_pin" is not accepted back as a name.
    EXPECT_STREQ(get_pin_type_str(static_cast<DCALC_PIN_TYPE_ENUM>(9)), "illegal_pin");
    MSG_EXPECT_INTERNAL_ERROR_IN(get_pin_type("Input"), "DCALC", "UNDEFINED PIN MAPPING FOUND, PIN STRING: Input",
                                 COMMON_UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(get_pin_type("illegal_pin"), "DCALC",
                                 "UNDEFINED PIN MAPPING FOUND, PIN STRING: illegal_pin", COMMON_UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(get_pin_type(nullptr), "DCALC", "PIN TYPE IS NOT DEFINED", COMMON_UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(get_pin_type_str(DCALC_PIN_TYPE_ILLEGAL), "DCALC", "PIN_TYPE IS NOT DEFINED",
                                 COMMON_UNIT);
}

TEST(DcalcCommonNames, TimingWaveformPortCarrySkipAndUnatenessTypes) {
    // The position in this array is the enumerator's value, so inserting or reordering timing
    // types in the enumeration requires the same change here.
    const char* timing_names[] = {"COMBINATIONAL",    "NET_RC",         "TCO",    "TRANSPARENT_TDQ", "SETUP_HOLD",
                                  "RECOVERY_REMOVAL", "CLEAR",          "PRESET", "MINIMUM_PERIOD",  "MIN_PULSE_WIDTH",
                                  "HIGH_PULSE_WIDTH", "LOW_PULSE_WIDTH"};
    for (int value = 0; value < 12; ++value) {
        const auto type = static_cast<DCALC_TIMING_TYPE_ENUM>(value);
        EXPECT_STREQ(get_timing_type_string(type), timing_names[value]);
        // TRANSPARENT_TDQ (3), HIGH_PULSE_WIDTH (10) and LOW_PULSE_WIDTH (11) can be printed but
        // not read: the parser rejects them like any unknown name.
        const bool accepted = value != 3 && value != 10 && value != 11;
        if (accepted) {
            EXPECT_EQ(get_timing_type_from_string(timing_names[value]), type);
        } else {
            MSG_EXPECT_INTERNAL_ERROR_IN(get_timing_type_from_string(timing_names[value]), "DCALC",
                                         std::string("UNKNOWN TIMING TYPE: ") + timing_names[value], COMMON_UNIT);
        }
    }
    // One past the last type: printing gives "INVALID" without an error, unlike the waveform and
    // special-port printers below, which raise one.
    EXPECT_STREQ(get_timing_type_string(static_cast<DCALC_TIMING_TYPE_ENUM>(12)), "INVALID");
    MSG_EXPECT_INTERNAL_ERROR_IN(get_timing_type_from_string("tco"), "DCALC", "UNKNOWN TIMING TYPE: tco", COMMON_UNIT);

    EXPECT_STREQ(get_waveform_string(DCALC_RISE), "RISE");
    EXPECT_STREQ(get_waveform_string(DCALC_FALL), "FALL");
    MSG_EXPECT_INTERNAL_ERROR_IN(get_waveform_string(static_cast<DCALC_WAVEFORM_TYPE_ENUM>(2)), "DCALC",
                                 "UNKNOWN WAVEFORM TYPE", COMMON_UNIT);

    // Indexed by enumerator value as above, but here all five names convert in both directions.
    const char* port_names[] = {"PRESERVE", "DONT_TOUCH", "RETIMER", "PULSE_PORT", "CARRY_SKIP"};
    for (int value = 0; value < 5; ++value) {
        const auto type = static_cast<DCALC_SPECIAL_PORT_TYPE_ENUM>(value);
        EXPECT_STREQ(get_special_port_type_string(type), port_names[value]);
        EXPECT_EQ(get_special_port_type_from_string(port_names[value]), type);
    }
    MSG_EXPECT_INTERNAL_ERROR_IN(get_special_port_type_string(static_cast<DCALC_SPECIAL_PORT_TYPE_ENUM>(5)), "DCALC",
                                 "INVALID SPECIAL PORT TYPE", COMMON_UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(get_special_port_type_from_string("preserve"), "DCALC", "INVALID SPECIAL PORT TYPE",
                                 COMMON_UNIT);

    EXPECT_EQ(get_carry_skip_type_from_string("BOT_CIN"), DCALC_CARRY_SKIP_BOT_CIN);
    EXPECT_EQ(get_carry_skip_type_from_string("CIN_BUFF"), DCALC_CARRY_SKIP_CIN_BUFF);
    EXPECT_EQ(get_carry_skip_type_from_string("TOP_POUT"), DCALC_CARRY_SKIP_TOP_POUT);
    // An unknown carry-skip name raises no error; it comes back as 0xff, a value callers must test
    // for themselves. Case matters here too.
    EXPECT_EQ(static_cast<int>(get_carry_skip_type_from_string("top_pout")), 0xff);

    EXPECT_EQ(get_unateness_enum_from_input("POS_UNATE"), DCALC_POS_UNATE);
    EXPECT_EQ(get_unateness_enum_from_input("NEG_UNATE"), DCALC_NEG_UNATE);
    EXPECT_EQ(get_unateness_enum_from_input("NON_UNATE"), DCALC_NON_UNATE);
    // The error text lists the accepted names, so adding an unateness type changes this
    // expectation.
    MSG_EXPECT_INTERNAL_ERROR_IN(get_unateness_enum_from_input("positive"), "DCALC",
                                 "unknown unateness string: positive, choices are: POS_UNATE, NEG_UNATE, NON_UNATE",
                                 COMMON_UNIT);
}

}  // namespace
