// Pin capacitances of the Liberty builder: the stored intrinsic capacitance
// per attribute form, the checks between the forms, repeated definitions,
// and the moded capacitances of capacitance_info groups.
// DcalcBuilderPinCapsBypass runs again with timing-check errors bypassed and
// build-time warnings printed (dcalc_bcm_timing_builder_bypass.cmake).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ddb/dcalc/test/dcalc_bcm_liberty_fixture.h"

namespace {

// Only the presence of the variable counts, not its value. The DcalcBuilderPinCaps tests skip when
// it is set and the DcalcBuilderPinCapsBypass test skips when it is not, so covering both takes
// two runs of the binary.
bool bypass_run() { return std::getenv("DD_SETTINGS_FILE") != nullptr; }

// Cell INV with input pin A and the given attribute lines in the pin, in a
// library of capacitance unit `unit`.
std::string library_text(const std::string& pin_body, const std::string& unit = "1, pf") {
    // The body goes in unchanged, so the caller supplies its own indentation, semicolons and line
    // ends. `unit` is the whole argument list of capacitive_load_unit, such as "1, ff". The pin is
    // fixed as input pin A of INV, so tests of another pin write out their own library.
    return "library (lib1) {\n  capacitive_load_unit (" + unit +
           ") ;\n  cell (INV) {\n    pin (A) {\n      direction : input ;\n" + pin_body + "    }\n  }\n}\n";
}

// A fixture whose model has module INV with pin A and the modes m1 and m2.
struct PIN_CAP_FIXTURE : DCALC_BCM_LIBERTY_FIXTURE {
    // The model is filled before any library is read or built, because build_pin_caps looks up the
    // pins and modes of the library text in it. Only m1 and m2 are registered, which leaves m3
    // free as the unknown mode of the failure cases.
    PIN_CAP_FIXTURE() {
        m_builder->add_module("INV", true);
        m_builder->add_pin("INV", "A", "input", true, false);
        DCALC_TIMING_ARCS& arcs = m_builder->get_module("INV")->get_timing_arcs();
        arcs.register_attribute_settings("m1", {});
        arcs.register_attribute_settings("m2", {});
    }
    // The arcs of INV in the corner under test, found through the module's integer id. Both
    // stored() and moded() read their results here after build().
    DCALC_PER_CORNER_TIMING_ARCS& arcs() {
        return m_per_corner->m_per_corner_timing_arcs[m_builder->get_module("INV")->get_id().get_int_data()];
    }
    int pin_id() const { return m_modules.get_str_id("A"); }
    // The four values come in the order min rise, min fall, max rise, max fall. A pin without an
    // entry gives an empty vector, which keeps "nothing stored" apart from four stored zeros.
    std::vector<float> stored() {
        const auto it = arcs().m_pin_capacitances.find(pin_id());
        if (it == arcs().m_pin_capacitances.end()) return {};
        return {it->second[0], it->second[1], it->second[2], it->second[3]};
    }
    // The moded capacitance of A in a mode, or nothing.
    std::vector<float> moded(const char* mode) {
        const int mode_id = m_builder->get_module("INV")->get_timing_arcs().get_mode_id(mode);
        // The map takes the pin and the mode together and gives an index into m_moded_cap_data. A
        // negative index means that this pin has no capacitance for this mode, so the data must
        // not be read with it.
        const int slot = arcs().m_moded_cap_map.get_index(DCALC_TIMING_PIN_ID(pin_id()), mode_id);
        if (slot < 0) return {};
        const DCALC_TIMING_DATA<float>& c = arcs().m_moded_cap_data.at(static_cast<std::size_t>(slot));
        return {c[0], c[1], c[2], c[3]};
    }
    // build_pin_caps; its internal error or its read error, or "".
    std::string build() {
        // Two helpers are nested: the inner one turns a read error into text, the outer one does
        // the same for an internal error. The read text leaves the lambda through `read`, since
        // the outer helper returns only its own result. If an internal error cuts the inner call
        // short, `read` stays empty, so the internal error has to be tested first.
        std::string read;
        const std::string error = dcalc_test_internal_error(
            [&] { read = dcalc_test_read_error([&] { EXPECT_TRUE(m_builder->build_pin_caps()); }); });
        if (error != "<no internal error>") return error;
        return read == "<no read error>" ? "" : read;
    }
};

// ASSERT_EQ leaves only this helper, not the calling test, and needs a function that returns void.
// It also keeps the loop from indexing past a shorter `expected`, for example when {} is expected
// but four values were stored.
void expect_caps(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << i;
}

// A pin with no capacitance attribute takes the library's default for its
// direction, in the library's unit; an internal pin, a library without that
// default and a default of 0 store nothing; a capacitance of the pin's own
// wins over the default.
TEST(DcalcBuilderPinCaps, PinsWithoutCapacitanceTakeTheDefaultOfTheirDirection) {
    if (bypass_run()) GTEST_SKIP() << "runs without the bypass";
    // Three different values, so that a default taken from the wrong direction shows in the
    // result.
    const std::string all = "default_input_pin_cap : 1 ; default_output_pin_cap : 2 ; default_inout_pin_cap : 3 ;";
    struct CASE {
        const char* direction;
        std::string defaults;
        std::string pin_body;
        std::vector<float> stored;
    };
    // The unit is 1 ff and the stored values are in pF, so a default of 1 becomes 0.001. The row
    // with a default of 0 expects no entry at all, not four zeros. In the last row the pin's own 5
    // gives 0.005 although the input default of 1 is present.
    const CASE cases[] = {
        {"input", all, "", {0.001f, 0.001f, 0.001f, 0.001f}},
        {"output", all, "", {0.002f, 0.002f, 0.002f, 0.002f}},
        {"inout", all, "", {0.003f, 0.003f, 0.003f, 0.003f}},
        {"internal", all, "", {}},
        {"input", "default_output_pin_cap : 2 ;", "", {}},
        {"input", "default_input_pin_cap : 0 ;", "", {}},
        {"input", all, "capacitance : 5 ;", {0.005f, 0.005f, 0.005f, 0.005f}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.direction) + " " + c.defaults + " " + c.pin_body);
        // The plain fixture is used because the pin's direction changes per case and has to agree
        // between the model and the library text. A new one per case keeps entries of an earlier
        // case out of the result.
        DCALC_BCM_LIBERTY_FIXTURE f;
        f.m_builder->add_module("C", true);
        f.m_builder->add_pin("C", "P", c.direction, true, false);
        f.read_liberty("library (lib1) {\n  capacitive_load_unit (1, ff) ;\n  " + c.defaults +
                       "\n  cell (C) {\n    pin (P) { direction : " + c.direction + " ; " + c.pin_body +
                       " }\n  }\n}\n");
        EXPECT_TRUE(f.m_builder->build_pin_caps());
        const DCALC_PER_CORNER_TIMING_ARCS& arcs =
            f.m_per_corner->m_per_corner_timing_arcs[f.m_builder->get_module("C")->get_id().get_int_data()];
        const auto it = arcs.m_pin_capacitances.find(f.m_modules.get_str_id("P"));
        std::vector<float> stored;
        if (it != arcs.m_pin_capacitances.end()) stored = {it->second[0], it->second[1], it->second[2], it->second[3]};
        expect_caps(stored, c.stored);
    }
}

TEST(DcalcBuilderPinCaps, StoredCapacitanceAndChecksPerAttributeForm) {
    if (bypass_run()) GTEST_SKIP() << "runs without the bypass";
    struct CASE {
        std::string body;
        std::string error;
        std::vector<float> stored;  // min rise, min fall, max rise, max fall; {} for none
        // Only a row that tests unit scaling has to name a unit; the others are in pF, the unit of
        // the stored values.
        std::string unit = "1, pf";
    };
    // When rise and fall values are given, they are what is stored, and a plain capacitance beside
    // them is only checked. Its range spans both edges: rise (0.001, 0.004) and fall (0.002,
    // 0.003) give (0.001, 0.004), so 0.0045 fails, being above 1.01 * 0.004 = 0.00404. A range
    // with equal ends is accepted: in the row with rise (0.002, 0.002) the error comes from the
    // fall range (0.003, 0.002).
    const CASE cases[] = {
        {"capacitance : 0.002 ;", "", {0.002f, 0.002f, 0.002f, 0.002f}},
        {"capacitance : 2 ;", "", {0.002f, 0.002f, 0.002f, 0.002f}, "1, ff"},
        {"rise_capacitance : 0.002 ; fall_capacitance : 0.003 ; capacitance : 0.0025 ;",
         "",
         {0.002f, 0.003f, 0.002f, 0.003f}},
        // Within the threshold of 1 %: the limit is 1.01 * 0.003.
        {"rise_capacitance : 0.002 ; fall_capacitance : 0.003 ; capacitance : 0.00302 ;",
         "",
         {0.002f, 0.003f, 0.002f, 0.003f}},
        {"rise_capacitance : 0.002 ; fall_capacitance : 0.003 ; capacitance : 0.0031 ;",
         "capacitance 0.003100 is not within capacitance_range (0.002000,0.003000) in the pin A in the cell INV",
         {}},
        {"rise_capacitance : 0.002 ; capacitance : 0.002 ;",
         "rise_capacitance or fall_capacitance specifier is missing in the pin A in the cell INV",
         {}},
        {"rise_capacitance_range (0.001, 0.004) ; fall_capacitance_range (0.002, 0.003) ;",
         "",
         {0.001f, 0.002f, 0.004f, 0.003f}},
        {"rise_capacitance_range (0.001, 0.004) ; fall_capacitance_range (0.002, 0.003) ; rise_capacitance : 0.005 ; "
         "fall_capacitance : 0.0025 ;",
         "rise_capacitance 0.005000 is not within rise_capacitance_range (0.001000,0.004000) in the pin A in the cell "
         "INV",
         {}},
        {"rise_capacitance_range (0.001, 0.004) ; fall_capacitance_range (0.002, 0.003) ; capacitance : 0.0045 ;",
         "capacitance 0.004500 is not within capacitance_range (0.001000,0.004000) in the pin A in the cell INV",
         {}},
        {"rise_capacitance_range (0.004, 0.001) ; fall_capacitance_range (0.002, 0.003) ;",
         "rise_capacitance_range first entry 0.004000 is not smaller than rise_capacitance_range second entry 0.001000 "
         "in the pin A in the cell INV",
         {}},
        {"rise_capacitance_range (0.002, 0.002) ; fall_capacitance_range (0.003, 0.002) ;",
         "fall_capacitance_range first entry 0.003000 is not smaller than fall_capacitance_range second entry 0.002000 "
         "in the pin A in the cell INV",
         {}},
        {"rise_capacitance_range (0.002, 0.002) ;",
         "rise_capacitance_range or fall_capacitance_range specifier is missing in the pin A in the cell INV",
         {}},
        // No capacitance and no range: the pin takes its rise and fall values;
        // one of them alone is the same missing specifier.
        {"rise_capacitance : 0.002 ; fall_capacitance : 0.003 ;", "", {0.002f, 0.003f, 0.002f, 0.003f}},
        {"fall_capacitance : 0.003 ;",
         "rise_capacitance or fall_capacitance specifier is missing in the pin A in the cell INV",
         {}},
        // A value that holds no such number is the read error of the file (%F)
        // with the group path of the value.
        {"capacitance : small ;",
         "Cannot read %F: Error trying to convert string small to a float: capacitance of library (lib1) / "
         "cell (INV) / pin (A)",
         {}},
        {"rise_capacitance_range (0.001) ; fall_capacitance_range (0.002, 0.003) ;",
         "Cannot read %F: Error trying to convert string 0.001 to a float: rise_capacitance_range of "
         "library (lib1) / cell (INV) / pin (A)",
         {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.body);
        PIN_CAP_FIXTURE f;
        f.read_liberty(library_text("      " + c.body + "\n", c.unit));
        // A failed check is the read error of the file too, at the pin.
        std::string error = c.error;
        // Rows with a bare check message get the file prefix, the group path and the bypass note
        // here; rows that already start with "Cannot read " are complete. This must come before
        // the %F replacement, because the added prefix holds a %F itself.
        if (!error.empty() && error.rfind("Cannot read ", 0) != 0)
            error = "Cannot read %F: " + error + ": in library (lib1) / cell (INV) / pin (A)" +
                    DCALC_TIMING_CHECK_BYPASS_NOTE;
        // The library's path is known only once the case's fixture exists, so the table carries %F
        // in its place.
        if (const std::size_t at = error.find("%F"); at != std::string::npos)
            error.replace(at, 2, f.m_dir.at("lib0.lib"));
        EXPECT_EQ(f.build(), error);
        // The stored values are compared for passing rows only; the {} of a failing row is a
        // filler.
        if (c.error.empty()) expect_caps(f.stored(), c.stored);
    }
    // The rules of one failing and one passing case.
    PIN_CAP_FIXTURE f;
    // The ranges are ordered or equal and both edges are given, so the first two rules pass. The
    // plain 0.0031 lies above 1.01 * 0.003 = 0.00303, so only the range rule fails. Each rule thus
    // keeps its own result even when the build ends in an error.
    f.read_liberty(
        library_text("rise_capacitance_range (0.002, 0.002) ; fall_capacitance_range (0.002, 0.003) ; "
                     "rise_capacitance : 0.002 ; fall_capacitance : 0.0025 ; capacitance : 0.0031 ;\n"));
    EXPECT_NE(f.build(), "");
    EXPECT_EQ(f.rule("LIB_MAX_CAP_VALUE_SHOULD_BE_HIGHER_THAN_MIN_CAP"), "passed");
    EXPECT_EQ(f.rule("LIB_RISE_AND_FALL_CAP_SHOULD_EXIST_TOGETHER"), "passed");
    EXPECT_EQ(f.rule("LIB_CAP_VALUE_SHOULD_BE_WITHIN_CAP_RANGES"), "failed");
}

TEST(DcalcBuilderPinCaps, RepeatedDefinitionsWidenAndUnknownPinsStop) {
    if (bypass_run()) GTEST_SKIP() << "runs without the bypass";
    {
        PIN_CAP_FIXTURE f;
        // Two libraries define the same pin, and each edge keeps the lowest minimum and the
        // highest maximum. Rise gives min(0.002, 0.0025) = 0.002 and max(0.003, 0.004) = 0.004;
        // fall gives min(0.002, 0.001) = 0.001 and max(0.003, 0.0028) = 0.003. Neither definition
        // alone has all four results.
        f.read_liberty(
            library_text("rise_capacitance_range (0.002, 0.003) ; fall_capacitance_range (0.002, 0.003) ;\n"));
        f.read_liberty(
            library_text("rise_capacitance_range (0.0025, 0.004) ; fall_capacitance_range (0.001, 0.0028) ;\n"));
        EXPECT_EQ(f.build(), "");
        expect_caps(f.stored(), {0.002f, 0.001f, 0.004f, 0.003f});
    }
    {
        PIN_CAP_FIXTURE f;
        // The model knows only pin A of INV, so pin B has no counterpart. The expected text has no
        // "Cannot read" prefix, unlike the errors of the attribute checks.
        f.read_liberty(
            "library (lib1) {\n  capacitive_load_unit (1, pf) ;\n  cell (INV) {\n    pin (B) {\n      direction : "
            "input ;\n"
            "      capacitance : 0.002 ;\n    }\n  }\n}\n");
        EXPECT_EQ(f.build(),
                  "Pin B not found in common model file (when attempting to set pin cap for INV/B). Check existence of "
                  "this pin in all of the operating conditions\n");
    }
    {
        // A cell marked unused is skipped, its unknown pin included.
        PIN_CAP_FIXTURE f;
        // The library text is the same as in the block above, so the mark alone turns the error
        // into a clean build. It has to be set before build().
        f.m_modules.add_unused_liberty_cell("INV");
        f.read_liberty(
            "library (lib1) {\n  capacitive_load_unit (1, pf) ;\n  cell (INV) {\n    pin (B) {\n      direction : "
            "input ;\n"
            "      capacitance : 0.002 ;\n    }\n  }\n}\n");
        EXPECT_EQ(f.build(), "");
    }
}

// A pin of range (0.002, 0.003) both ways with one capacitance_info group.
std::string moded_pin(const std::string& modes, const std::string& info_body) {
    // The pin's own range of 0.002 to 0.003 is the bound that the moded values are held against.
    // `modes` becomes the quoted name of the group and may list several modes separated by blanks.
    return library_text(
        "      rise_capacitance_range (0.002, 0.003) ; fall_capacitance_range (0.002, 0.003) ;\n"
        "      capacitance_info (\"" +
        modes + "\") {\n" + info_body + "      }\n");
}

// Only the rise range varies. The fall range of 0.0021 to 0.0029 lies inside the pin's 0.002 to
// 0.003, so a widening or a failure can come from the rise values alone. The default high end
// equals the pin's own maximum.
std::string moded_ranges(const char* rise_low, const char* rise_high = "0.003") {
    return std::string("        moded_rise_capacitance_range_low : ") + rise_low +
           " ;\n        moded_rise_capacitance_range_high : " + rise_high +
           " ;\n        moded_fall_capacitance_range_low : 0.0021 ;\n"
           "        moded_fall_capacitance_range_high : 0.0029 ;\n";
}

TEST(DcalcBuilderPinCaps, ModedCapacitancesPerMode) {
    if (bypass_run()) GTEST_SKIP() << "runs without the bypass";
    // Blanks around and between the names name no empty mode.
    for (const std::string modes : {"m1 m2", " m1  m2 "}) {
        SCOPED_TRACE("[" + modes + "]");
        PIN_CAP_FIXTURE f;
        f.read_liberty(moded_pin(modes, moded_ranges("0.00199")));
        EXPECT_EQ(f.build(), "");
        // 0.00199 is below the pin's minimum of 0.002 but above 0.99 * 0.002 = 0.00198, so it is
        // within the tolerance. The mode keeps 0.00199 as written, while the pin's stored minimum
        // stays at 0.002.
        for (const char* mode : {"m1", "m2"}) expect_caps(f.moded(mode), {0.00199f, 0.0021f, 0.003f, 0.0029f});
        expect_caps(f.stored(), {0.002f, 0.002f, 0.003f, 0.003f});
        EXPECT_EQ(f.rule("LIB_MODED_CAP_VALUES_SHOULD_BE_BOUNDED_BY_NON_MODED_CAP_VALUES"), "passed");
    }
    {
        // 0.0019 is not above 0.99 * 0.002: the pin's minimum rise widens.
        PIN_CAP_FIXTURE f;
        f.read_liberty(moded_pin("m1", moded_ranges("0.0019")));
        EXPECT_EQ(f.build(), "");
        expect_caps(f.moded("m1"), {0.0019f, 0.0021f, 0.003f, 0.0029f});
        // A mode that the group does not name gets no entry, even though the module has it.
        EXPECT_TRUE(f.moded("m2").empty());
        expect_caps(f.stored(), {0.0019f, 0.002f, 0.003f, 0.003f});
        // The rule counts as failed although build() returned no error: values outside the bound
        // widen the pin instead of stopping the build.
        EXPECT_EQ(f.rule("LIB_MODED_CAP_VALUES_SHOULD_BE_BOUNDED_BY_NON_MODED_CAP_VALUES"), "failed");
    }
    {
        // Single moded values: a range of one value each.
        PIN_CAP_FIXTURE f;
        f.read_liberty(moded_pin("m2",
                                 "        moded_rise_capacitance : 0.0022 ;\n"
                                 "        moded_fall_capacitance : 0.0024 ;\n"));
        EXPECT_EQ(f.build(), "");
        expect_caps(f.moded("m2"), {0.0022f, 0.0024f, 0.0022f, 0.0024f});
    }
    {
        // Plain names in the group: nothing is stored for the modes.
        PIN_CAP_FIXTURE f;
        f.read_liberty(moded_pin("m1", "        rise_capacitance : 0.0022 ;\n        fall_capacitance : 0.0024 ;\n"));
        EXPECT_EQ(f.build(), "");
        EXPECT_TRUE(f.moded("m1").empty());
        // The plain values do not reach the pin either; it keeps the ranges given outside the
        // group.
        expect_caps(f.stored(), {0.002f, 0.002f, 0.003f, 0.003f});
    }
    struct CASE {
        std::string modes, body, error;
    };
    // One unknown mode fails the build even beside the valid m1. A moded range needs all four of
    // its ends, and single values need both edges. When ranges and single values are both present,
    // the single ones are checked against the moded range: 0.0035 is above 1.01 * 0.003 = 0.00303.
    // That message uses the names without the moded_ prefix. An attribute such as `note` is an
    // error, unlike the plain capacitance names, which are passed over.
    const CASE failures[] = {
        {"m1 m3", moded_ranges("0.0021"), "Mode m3 does not exist"},
        {"m1", "        moded_rise_capacitance_range_low : 0.0021 ;\n",
         "moded_rise_capacitance_range_low or moded_rise_capacitance_range_high or moded_fall_capacitance_range_low "
         "or moded_fall_capacitance_range_high specifier is missing in the pin A in the cell INV"},
        {"m1", moded_ranges("0.0029", "0.0021"),
         "moded_rise_capacitance_range_low 0.002900 is not smaller than moded_rise_capacitance_range_high 0.002100 in "
         "the pin A in the cell INV"},
        {"m1",
         moded_ranges("0.0021") + "        moded_rise_capacitance : 0.0035 ;\n"
                                  "        moded_fall_capacitance : 0.0025 ;\n",
         "rise_capacitance 0.003500 is not within rise_capacitance_range (0.002100,0.003000) in the pin A in the cell "
         "INV"},
        {"m1", moded_ranges("0.0021") + "        moded_fall_capacitance : 0.0025 ;\n",
         "moded_rise_capacitance or moded_fall_capacitance specifier is missing in the pin A in the cell INV"},
        {"m1", "        note : 1 ;\n",
         "Unrecognized construct {capacitance_info=m1}{note=1} under capacitance info for pin A in block: INV"},
    };
    for (const CASE& c : failures) {
        SCOPED_TRACE(c.body);
        PIN_CAP_FIXTURE f;
        f.read_liberty(moded_pin(c.modes, c.body));
        // The read error of the file, at the pin's group or its value.
        const std::string error = f.build();
        // A prefix match, because the location that follows differs between a group and a value.
        // The ": " at the end of the pattern makes sure that the whole message was compared and
        // not just its beginning.
        EXPECT_EQ(error.rfind("Cannot read " + f.m_dir.at("lib0.lib") + ": " + c.error + ": ", 0), 0u) << error;
    }
}

TEST(DcalcBuilderPinCapsBypass, FailedChecksPrintAndKeepTheRanges) {
    if (!bypass_run()) GTEST_SKIP() << "runs with dcalc_bcm_timing_builder_bypass.ini";
    {
        PIN_CAP_FIXTURE f;
        f.read_liberty(
            library_text("      rise_capacitance_range (0.001, 0.004) ; fall_capacitance_range (0.002, "
                         "0.003) ;\n      rise_capacitance : 0.005 ; fall_capacitance : 0.0025 ;\n"));
        // Capturing starts after the library is read, so only the output of the build is compared.
        // The result of build() is kept and checked after the capture has ended, since a failure
        // reported by gtest in between would land in the captured text.
        testing::internal::CaptureStdout();
        const std::string error = f.build();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "TIMING CHECK FAILED: rise_capacitance 0.005000 is not within rise_capacitance_range "
                  "(0.001000,0.004000) in the pin A in the cell INV\n");
        EXPECT_EQ(error, "");
        // The rise value of 0.005 that failed its check does not widen the pin: the maximum rise
        // stays at the 0.004 of the range. The bypass drops the error, but the rule below is still
        // recorded as failed.
        expect_caps(f.stored(), {0.001f, 0.002f, 0.004f, 0.003f});
        EXPECT_EQ(f.rule("LIB_CAP_VALUE_SHOULD_BE_WITHIN_CAP_RANGES"), "failed");
    }
    {
        PIN_CAP_FIXTURE f;
        // The same input as the widening case of the normal run, where 0.0019 is below 0.00198.
        // The warning shows the pin's range as it was before widening, with a minimum of 0.002.
        f.read_liberty(moded_pin("m1", moded_ranges("0.0019")));
        testing::internal::CaptureStdout();
        EXPECT_EQ(f.build(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[WARNING] Moded rise cap values (min: 1.900000e-03 , max: 3.000000e-03) are outside the non-moded "
                  "cap range (min: 2.000000e-03 , max: 3.000000e-03) by more than 1% for pin A in cell INV \n");
    }
    {
        PIN_CAP_FIXTURE f;
        // In the normal run this input is passed over without an error; here the printed warning
        // is what tells the user that the values were dropped.
        f.read_liberty(moded_pin("m1", "        rise_capacitance : 0.0022 ;\n        fall_capacitance : 0.0024 ;\n"));
        testing::internal::CaptureStdout();
        EXPECT_EQ(f.build(), "");
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "[WARNING] Moded capacitance found for pin: A missing \"moded_\" prefix, in block: INV. Capacitor "
                  "not added.\n");
    }
}

}  // namespace
