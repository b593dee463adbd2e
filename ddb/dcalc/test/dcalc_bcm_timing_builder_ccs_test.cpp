// Current-source tables of the Liberty builder: hand-computed 50 % times and
// slews of small vector sets, unit scaling, falling tables, the refusals, and
// the current tables of a real open-kit library.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/test/dcalc_bcm_liberty_fixture.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"

namespace {

// The strings go into the library text unchanged: x becomes index_1 (transition), y index_2
// (load), times index_3 and currents the values. Keeping them as text lets a test write lists of
// unequal length or numbers the builder must refuse. Tests turn vectors into a library with
// library_text, read it into a fixture, then call build or test_current_tables and compare the
// waveforms or the error text.
struct VECTOR {
    std::string x, y, reference, times, currents;
};

// The default template name has to equal the key that ccs_templates fills; otherwise the builder
// refuses the vector because of its template.
std::string vector_text(const VECTOR& v, const std::string& tmpl = "ccs_tmpl") {
    return "      vector (" + tmpl + ") {\n        reference_time : " + v.reference + " ;\n        index_1 (\"" + v.x +
           "\") ;\n        index_2 (\"" + v.y + "\") ;\n        index_3 (\"" + v.times + "\") ;\n        values (\"" +
           v.currents + "\") ;\n      }\n";
}

// lib1 with one cell whose output pin has one current group of these vectors.
std::string library_text(const std::string& group, const std::vector<VECTOR>& vectors,
                         const std::string& pin_extra = "") {
    // pin_extra lands inside the pin but ahead of its timing group, which is where the falling
    // test puts its output signal levels. The early rail check searches for the text "timing () {"
    // and its line break, so that spelling must stay.
    std::string text =
        "library (lib1) {\n  cell (INV) {\n    pin (Z) {\n" + pin_extra + "     timing () {\n    " + group + " () {\n";
    for (const VECTOR& v : vectors) text += vector_text(v);
    // Five closing braces: current group, timing, pin, cell and library.
    return text + "    }\n    }\n    }\n  }\n}\n";
}

// Describes the template as if it had been read from the library. The order of the variables
// matters: the builder expects transition, load and time in this order, and a test passes another
// list to provoke the refusal.
DCALC_LUT_TEMPLATE_INFO ccs_templates(const std::vector<std::string>& variables = {
                                          "input_net_transition", "total_output_net_capacitance", "time"}) {
    DCALC_LUT_TEMPLATE_INFO info;
    std::vector<DCALC_LUT_TEMPLATE> indices;
    // The index lists stay empty because each vector brings its own index_1, index_2 and index_3.
    for (const std::string& v : variables) indices.push_back({v, {}});
    // Both keys must match the generated text: the library name first, then the template name.
    info["lib1"]["ccs_tmpl"] = indices;
    return info;
}

// Factors of 1 fit a library in ns, pF and mA, where the units cancel to volts: 1 mA for 1 ns is 1
// pC, which moves 1 pF by 1 V.
struct SCALERS {
    float transition = 1.0f, time = 1.0f, capacitance = 1.0f, current = 1.0f;
};

// Builds the first current group of the builder's tree into `table`.
void build(DCALC_BCM_LIBERTY_FIXTURE& f, DCALC_TIMING_DELAY_WAVEFORM_ARRAY& table, DCALC_WAVEFORM_TYPE_ENUM rf,
           const DCALC_LUT_TEMPLATE_INFO& info = ccs_templates(), const SCALERS& s = {}) {
    // The builder takes its context (library, cell, pin, timing) from the iterator, so the walk
    // stops on the group's own key and hands over the iterator itself.
    for (DCALC_LIBERTY_DFS_ITERATOR keys(f.m_builder->m_liberty_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_TOKEN* key = keys.current_key();
        // The prefix accepts rise and fall alike. It would also match an output_current_template
        // group, which the generated libraries do not contain.
        if (key != nullptr && key->get_string().starts_with("output_current_")) {
            // The label "arc" is what the builder's error texts start with, so the expected errors
            // of the tests below depend on it.
            EXPECT_EQ(f.m_builder->build_current_table(keys, info, s.transition, s.time, s.capacitance, s.current,
                                                       &table, rf, "arc"),
                      &table);
            return;
        }
    }
    // Reaching the end of the tree means the text had no current group. Without this failure a
    // test would go on with an empty table.
    FAIL() << "no current group";
}

// Entries are stored by transition first, with the load running fastest. In a 2 by 2 table, k = 1
// is the first transition with the second load and k = 3 the second transition with the second
// load.
const KSPC_NLDM_TABLE::TABLE_ENTRY& entry(const DCALC_TIMING_DELAY_WAVEFORM_ARRAY& table, std::size_t k) {
    return *table.get_table().get_2d_table().at(k);
}

TEST(DcalcBuilderCcs, RisingTableHoldsEachVectorsVoltageWaveform) {
    DCALC_BCM_LIBERTY_FIXTURE f;
    f.m_per_corner->m_vcc = 1.0f;  // the swing: no output signal levels
    // Each vector's charge brings its load to 1 V. Constant currents give
    // ramps (50 % time half the ramp, slew the ramp); the falling current of
    // (0.1, 1.0) gives 0 V, 0.75 V, 1 V at 0, 0.5, 1 ns.
    f.read_liberty(library_text("output_current_rise", {
                                                           {"0.1", "0.5", "0.1", "0.1, 2.1", "0.25, 0.25"},
                                                           {"0.1", "1.0", "0", "0, 0.5, 1", "2, 1, 0"},
                                                           {"0.2", "0.5", "0", "0, 1", "0.5, 0.5"},
                                                           {"0.2", "1.0", "0", "0, 4", "0.25, 0.25"},
                                                       }));
    // Filled by build below; its 2 by 2 grid comes from the distinct index_1 and index_2 values of
    // the four vectors.
    DCALC_TIMING_DELAY_WAVEFORM_ARRAY table;
    build(f, table, DCALC_RISE);
    EXPECT_EQ(table.get_table().get_index_1(), (std::vector<float>{0.1f, 0.2f}));
    EXPECT_EQ(table.get_table().get_index_2(), (std::vector<float>{0.5f, 1.0f}));
    ASSERT_EQ(table.get_table().get_2d_table().size(), 4u);
    struct EXPECTED {
        double t50_ns, slew_ns, end_ns;
    };
    // Second row: the ramp to 0.75 V in 0.5 ns crosses 0.5 V at 0.333 ns and 0.2 V at 0.133 ns,
    // and the next ramp crosses 0.8 V at 0.6 ns. The slew is the 20 % to 80 % time stretched to
    // the full swing: (0.6 - 0.133) / 0.6 = 0.778 ns. The first 0.6 is a time, the second the
    // fraction of the swing.
    const EXPECTED expected[] = {
        {1.0, 2.0, 2.0},  // shifted by its reference time 0.1
        {0.5 / 0.75 * 0.5, (0.6 - 0.2 / 0.75 * 0.5) / 0.6, 1.0},
        {0.5, 1.0, 1.0},
        {2.0, 4.0, 4.0},
    };
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const KSPC_NLDM_TABLE::TABLE_ENTRY& e = entry(table, k);
        EXPECT_EQ(e.m_kind, 32);
        // The table holds seconds while the expectations are in ns, hence the factor 1e-9. The
        // tolerance of 1e-15 s is a millionth of a nanosecond.
        EXPECT_NEAR(e.m_time_50, expected[k].t50_ns * 1e-9, 1e-15);
        EXPECT_NEAR(e.m_slew, expected[k].slew_ns * 1e-9, 1e-15);
        const std::vector<KSPC_WAVE_POINT>& points = e.m_waveform.get_points();
        // Times count from the vector's reference time. The first vector starts at 0.1 ns with
        // reference 0.1, so its first point must be at 0 and its last at 2.0 instead of 2.1.
        EXPECT_NEAR(points.front().time, 0.0, 1e-15);
        EXPECT_NEAR(points.back().time, expected[k].end_ns * 1e-9, 1e-15);
        EXPECT_NEAR(points.front().value, 0.0, 1e-6);
        EXPECT_NEAR(points.back().value, 1.0, 1e-6);
    }
    // Trapezoid rule on the first interval: (2 + 1) / 2 mA for 0.5 ns on 1 pF gives 0.75 V.
    EXPECT_NEAR(entry(table, 1).m_waveform.get_points()[1].value, 0.75, 1e-6);
    // The table interpolates at its breakpoints to the entries themselves.
    KSPC_WAVEFORM w;
    // This point is the last breakpoint of both axes, so no neighbour may contribute; the
    // comparison is exact, without a tolerance.
    table.interpolate_waveform(w, 0.2f, 1.0f);
    EXPECT_EQ(w, entry(table, 3).m_waveform);
}

TEST(DcalcBuilderCcs, ScalersAndFallingTables) {
    {
        // A library in ps, fF and uA: 100 ps, 500 fF, 500 uA for 1000 ps.
        DCALC_BCM_LIBERTY_FIXTURE f;
        f.m_per_corner->m_vcc = 1.0f;
        f.read_liberty(library_text("output_current_rise", {{"100", "500", "100", "100, 1100", "500, 500"}}));
        DCALC_TIMING_DELAY_WAVEFORM_ARRAY table;
        // The factors are transition, time, capacitance and current. The load becomes 0.5 pF and
        // the current 0.5 mA for 1 ns, which again gives 1 V. The transition factor of 2 differs
        // from the neutral 1 so that leaving it out would show.
        build(f, table, DCALC_RISE, ccs_templates(), {2.0f, 1e-3f, 1e-3f, 1e-3f});
        // Both factors apply to the transition axis: 100 x 2 x 0.001 = 0.2.
        EXPECT_FLOAT_EQ(table.get_table().get_index_1().at(0), 0.2f);  // transition and time scalers
        EXPECT_FLOAT_EQ(table.get_table().get_index_2().at(0), 0.5f);
        const KSPC_NLDM_TABLE::TABLE_ENTRY& e = entry(table, 0);
        EXPECT_NEAR(e.m_waveform.get_points().back().value, 1.0, 1e-5);
        EXPECT_NEAR(e.m_time_50, 0.5e-9, 1e-15);
        EXPECT_NEAR(e.m_slew, 1e-9, 1e-15);
    }
    {
        // Falling: the swing comes from the signal levels (1.2 V - 0.2 V), not
        // from the supply; the voltage change 0 .. -1 V is stored as 1 V .. 0 V.
        DCALC_BCM_LIBERTY_FIXTURE f;
        // Set apart from the 1.0 V of the signal levels on purpose for the check: with a 0.9 V
        // swing the 50 % point would fall at 0.45 ns, not at 0.5 ns.
        f.m_per_corner->m_vcc = 0.9f;
        f.read_liberty(library_text("output_current_fall", {{"0.1", "0.5", "0", "0, 0.4, 1", "-0.5, -0.5, -0.5"}},
                                    "      output_signal_level_high : 1.2 ;\n      output_signal_level_low : 0.2 ;\n"));
        DCALC_TIMING_DELAY_WAVEFORM_ARRAY table;
        build(f, table, DCALC_FALL);
        const KSPC_NLDM_TABLE::TABLE_ENTRY& e = entry(table, 0);
        EXPECT_EQ(e.m_kind, 24);
        EXPECT_NEAR(e.m_waveform.get_points().front().value, 1.0, 1e-6);
        // After 0.4 ns, -0.5 mA on 0.5 pF has moved the output by -0.4 V, stored as 1 - 0.4 = 0.6
        // V.
        EXPECT_NEAR(e.m_waveform.get_points()[1].value, 0.6, 1e-6);
        EXPECT_NEAR(e.m_waveform.get_points().back().value, 0.0, 1e-6);
        EXPECT_NEAR(e.m_time_50, 0.5e-9, 1e-15);
        EXPECT_NEAR(e.m_slew, 1e-9, 1e-15);
    }
}

// A structural fault of a table is an internal error naming the arc or the
// vector; a waveform short of a rail is the read error of the library's file.
TEST(DcalcBuilderCcs, RefusalsNameTheArcOrTheVector) {
    // Ends in the middle of the group's name so that a case can append rise or fall.
    const char* in_group = ": in library (lib1) / cell (INV) / pin (Z) / timing / output_current_";
    const std::string rise = std::string(in_group) + "rise";
    const std::string not_current =
        "arc: the vector's template ccs_tmpl is no output_current_template of input_net_transition, "
        "total_output_net_capacitance and time";
    // These four vectors form a full grid of two transitions by two loads, and each integrates to
    // 1 V (b: 1 mA for 1 ns on 1 pF). Dropping, repeating or reordering them therefore produces a
    // grid fault and no rail error.
    const VECTOR a{"0.1", "0.5", "0", "0, 1", "0.5, 0.5"};
    const VECTOR b{"0.1", "1.0", "0", "0, 1", "1, 1"};
    const VECTOR c{"0.2", "0.5", "0", "0, 1", "0.5, 0.5"};
    const VECTOR d{"0.2", "1.0", "0", "0, 1", "1, 1"};
    // The defaults describe a valid rising build with a 1 V supply, so a row spells out just what
    // it changes.
    struct CASE {
        const char* name;
        std::vector<VECTOR> vectors;
        std::string error;
        DCALC_WAVEFORM_TYPE_ENUM rf = DCALC_RISE;
        DCALC_LUT_TEMPLATE_INFO templates = ccs_templates();
        float vcc = 1.0f;
    };
    // The rail errors print the start and end voltage reached, then the wanted pair in brackets.
    // 0.425 mA for 1 ns on 0.5 pF ends at 0.85 V, below the 90 % needed. A falling table starts
    // from 1 V, so the +1 V of vector a takes it to 2 where 0 is wanted.
    const CASE cases[] = {
        {"a combination missing", {a, b, c}, "arc: 3 vectors do not fill the grid of 2 transitions by 2 loads" + rise},
        {"a combination twice",
         {a, b, c, a},
         "arc INDEX1: 0.1 INDEX2: 0.5: a second vector of this transition and load" + rise},
        {"loads listed descending",
         {b, a, d, c},
         "arc: the vectors' loads (index_2) are not finite numbers listed from the smallest up" + rise},
        {"transitions listed descending",
         {c, d, a, b},
         "arc: the vectors' transitions (index_1) are not finite numbers listed from the smallest up" + rise},
        {"zero load",
         {{"0.1", "0", "0", "0, 1", "1, 1"}},
         "arc INDEX1: 0.1 INDEX2: 0: Expected non-zero capacitance" + rise},
        {"rising short of the rail",
         {{"0.1", "0.5", "0", "0, 1", "0.425, 0.425"}},
         "arc INDEX1: 0.1 INDEX2: 0.5: Integrated current waveform does not reach voltage rails 0 0.85 (0 1)" +
             std::string(in_group) + "rise"},
        {"falling current on a rising table",
         {{"0.1", "0.5", "0", "0, 1", "-0.5, -0.5"}},
         "arc INDEX1: 0.1 INDEX2: 0.5: Integrated current waveform does not reach voltage rails 0 -1 (0 1)" +
             std::string(in_group) + "rise"},
        {"rising current on a falling table",
         {a},
         "arc INDEX1: 0.1 INDEX2: 0.5: Integrated current waveform does not reach voltage rails 1 2 (1 0)" +
             std::string(in_group) + "fall",
         DCALC_FALL},
        {"times and currents of different lengths",
         {{"0.1", "0.5", "0", "0, 1", "1, 1, 1"}},
         "arc INDEX1: 0.1 INDEX2: 0.5: a vector of 2 times (index_3) and 3 values" + rise},
        {"template not indexed by time",
         {a},
         not_current + rise,
         DCALC_RISE,
         ccs_templates({"input_net_transition", "total_output_net_capacitance", "input_net_transition"})},
        {"template of another library", {a}, not_current + rise, DCALC_RISE, DCALC_LUT_TEMPLATE_INFO()},
        {"supply unset",
         {a},
         "arc: no supply voltage (nom_voltage)" + rise,
         DCALC_RISE,
         ccs_templates(),
         DCALC_TIMING_DATA_INVALID_VALUE},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        DCALC_BCM_LIBERTY_FIXTURE f;
        f.m_per_corner->m_vcc = c.vcc;
        // The group name follows rf, since the error's path ends with the name of the group that
        // was read.
        f.read_liberty(library_text(c.rf == DCALC_RISE ? "output_current_rise" : "output_current_fall", c.vectors));
        DCALC_TIMING_DELAY_WAVEFORM_ARRAY table;
        // The helper returns the text of the error that stopped the call, and the whole text is
        // compared, path included.
        EXPECT_EQ(dcalc_test_library_stop([&] { build(f, table, c.rf, c.templates); }), c.error);
    }
    // A child that is no vector, a vector without its reference time, one
    // without its load (named without the indices it lacks), and a table
    // built twice.
    for (const auto& [group, error] :
         {std::pair{std::string("      table (ccs_tmpl) {\n      }\n"),
                    "arc: a group of the current table is no vector of a template"},
          std::pair{std::string("      vector (ccs_tmpl) {\n        index_1 (\"0.1\") ;\n        index_2 (\"0.5\") ;\n"
                                "        index_3 (\"0, 1\") ;\n        values (\"0.5, 0.5\") ;\n      }\n"),
                    "arc INDEX1: 0.1 INDEX2: 0.5: a vector without a number for reference_time"},
          std::pair{std::string("      vector (ccs_tmpl) {\n        reference_time : 0 ;\n        index_1 (\"0.1\") ;\n"
                                "        index_3 (\"0, 1\") ;\n        values (\"0.5, 0.5\") ;\n      }\n"),
                    "arc: a vector without a number for index_2"}}) {
        DCALC_BCM_LIBERTY_FIXTURE f;
        f.m_per_corner->m_vcc = 1.0f;
        // Here the current group sits directly in the cell, so the expected path has no pin and no
        // timing part.
        f.read_liberty("library (lib1) {\n  cell (INV) {\n    output_current_rise () {\n" + group + "    }\n  }\n}\n");
        DCALC_TIMING_DELAY_WAVEFORM_ARRAY table;
        EXPECT_EQ(dcalc_test_library_stop([&] { build(f, table, DCALC_RISE); }),
                  error + std::string(": in library (lib1) / cell (INV) / output_current_rise"))
            << group;
    }
    DCALC_BCM_LIBERTY_FIXTURE f;
    f.m_per_corner->m_vcc = 1.0f;
    f.read_liberty(library_text("output_current_rise", {a}));
    DCALC_TIMING_DELAY_WAVEFORM_ARRAY table;
    build(f, table, DCALC_RISE);
    // A table can be filled once. The second build meets the entries of the first and stops on the
    // condition named in the message, so callers need a fresh table for each group.
    EXPECT_EQ(dcalc_test_internal_error([&] { build(f, table, DCALC_RISE); }), "m_2d_table.empty()");
}

// The check the build runs before it changes the model: the rail check on
// the vectors of the current groups the edge step will build, in the
// library's units, with the supply handed in.
TEST(DcalcBuilderCcs, EarlyRailCheckCoversTheTablesTheBuildMakes) {
    const VECTOR full{"0.1", "0.5", "0", "0, 1", "0.5, 0.5"};  // 1 V on 0.5 pF: reaches the rail
    const VECTOR shorter{"0.1", "0.5", "0", "0, 1", "0.425, 0.425"};
    // The check reads its scale factors from the library, unlike build above, which is given them.
    // With ns and pF here, a current unit of 1mA gives volts directly.
    const std::string units = "  time_unit : \"1ns\" ;\n  capacitive_load_unit (1,pf) ;\n";
    const std::string in_group = ": in library (lib1) / cell (INV) / pin (Z) / timing (A) / output_current_rise";
    // An empty netlist string means that no netlist is read; the cell is then checked all the
    // same. The default error is the helper's text for a call that was not stopped.
    struct CASE {
        const char* name;
        VECTOR vector;
        std::string current_unit = "1mA";
        std::string timing = "";
        std::string netlist = "";
        std::string error = "<no internal error>";
    };
    // The same short vector is refused or passed over depending on its surroundings: it is skipped
    // if the netlist instantiates just BUF, or if the arc's timing type is clear. With 1uA the
    // full vector shrinks a thousandfold, 0.5 uA for 1 ns on 0.5 pF being 0.001 V.
    const CASE cases[] = {
        {"a waveform that reaches the rail", full},
        {"one short of the rail", shorter, "1mA", "", "",
         "PIN: Z RELATED_PIN: A INDEX1: 0.1 INDEX2: 0.5: Integrated current waveform does not reach voltage rails 0 "
         "0.85 (0 1)" +
             in_group},
        {"milliamperes read as microamperes", full, "1uA", "", "",
         "PIN: Z RELATED_PIN: A INDEX1: 0.1 INDEX2: 0.5: Integrated current waveform does not reach voltage rails 0 "
         "0.001 (0 1)" +
             in_group},
        {"in a cell the netlist does not use", shorter, "1mA", "", "{_KEY_=ia}{cell=BUF}\n{design=top}{u1={ia}}\n"},
        {"in the netlist's cell", shorter, "1mA", "", "{_KEY_=ia}{cell=INV}\n{design=top}{u1={ia}}\n",
         "PIN: Z RELATED_PIN: A INDEX1: 0.1 INDEX2: 0.5: Integrated current waveform does not reach voltage rails 0 "
         "0.85 (0 1)" +
             in_group},
        {"on an arc the model has no edge for", shorter, "1mA", "timing_type : clear ;"},
        // Vectors the build cannot integrate fail here too, with its reason.
        {"a vector of no load",
         {"0.1", "0", "0", "0, 1", "0.5, 0.5"},
         "1mA",
         "",
         "",
         "PIN: Z RELATED_PIN: A INDEX1: 0.1 INDEX2: 0: Expected non-zero capacitance" + in_group},
        {"a value removed",
         {"0.1", "0.5", "0", "0, 1", "0.5"},
         "1mA",
         "",
         "",
         "PIN: Z RELATED_PIN: A INDEX1: 0.1 INDEX2: 0.5: a vector of 2 times (index_3) and 1 values" + in_group},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = library_text("output_current_rise", {c.vector});
        // Inserted after the first line break, directly inside the library group, where the unit
        // attributes belong.
        text.insert(text.find('\n') + 1, units + "  current_unit : \"" + c.current_unit + "\" ;\n");
        // The 12 is the length of the searched text including its line break, so the insertion
        // lands inside the timing group. The related pin supplies the "RELATED_PIN: A" and "timing
        // (A)" of the expected errors.
        text.insert(text.find("timing () {\n") + 12, "      related_pin : A ;\n      " + c.timing + "\n");
        DCALC_BCM_LIBERTY_FIXTURE f;
        f.read_liberty(text);
        if (!c.netlist.empty()) f.read_netlist(c.netlist);
        // Declared inside the loop so that each case starts without a set of used cells from the
        // one before.
        std::optional<std::unordered_set<std::string_view>> used;
        EXPECT_EQ(dcalc_test_library_stop([&] { f.m_builder->test_current_tables(1.0f, used); }), c.error);
        // Holds for the accepted and the refused cases alike: the check leaves no arc data behind.
        EXPECT_EQ(f.m_per_corner->m_per_corner_timing_arcs.size(), 0u);
    }
}

// The current groups of the open-kit library (ps, fF, mA; 0.77 V). One
// vector of AND2x2 stops short of the rail check, the read error of the file:
// its current ends where the output has risen by 89 % of the swing.
TEST(DcalcBuilderCcs, OpenKitCurrentGroups) {
    const std::string shared = dcalc_test_shared_data();
    if (const std::string why = dcalc_test_missing_data({"liberty/asap7_small_ff.lib.gz"}); !why.empty())
        GTEST_SKIP() << why;
    DCALC_BCM_LIBERTY_FIXTURE f;
    f.m_per_corner->m_vcc = 0.77f;
    DCALC_LIBERTY_PARSER parser;
    ASSERT_TRUE(
        parser.parse_lib_file(f.m_builder->m_liberty_db, (shared + "/liberty/asap7_small_ff.lib.gz").c_str(), false));
    // Filled during the same walk that builds the tables, so a template has to be reached before
    // the current groups that refer to it.
    DCALC_LUT_TEMPLATE_INFO info;
    int built = 0;
    std::vector<std::string> refused;
    for (DCALC_LIBERTY_DFS_ITERATOR keys(f.m_builder->m_liberty_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_TOKEN* key = keys.current_key();
        // Some positions of the walk have no key and must be skipped before the name is read.
        if (key == nullptr) continue;
        if (key->get_string() == "output_current_template") {
            std::vector<DCALC_LUT_TEMPLATE>& indices =
                info[keys["library"].get_only_leaf().m_value->get_string()]
                    [keys["output_current_template"].get_only_leaf().m_value->get_string()];
            // The three names are pushed in the order of their numbers, because the builder checks
            // the template's variables by position.
            for (const char* v : {"variable_1", "variable_2", "variable_3"})
                indices.push_back({keys[v].get_only_leaf().m_value->get_string(), {}});
        } else if (key->get_string() == "output_current_rise" || key->get_string() == "output_current_fall") {
            DCALC_TIMING_DELAY_WAVEFORM_ARRAY table;
            const bool rise = key->get_string() == "output_current_rise";
            // Used as the label of the arc, which is why the refused error below starts with the
            // cell's name.
            const std::string cell = keys["cell"].get_only_leaf().m_value->get_string();
            const std::string error = dcalc_test_library_stop([&] {
                // Transitions are left in the library's ps by their own factor of 1 and come to ns
                // through the time factor; loads go from fF to pF and currents stay in mA.
                f.m_builder->build_current_table(keys, info, 1.0f, 1e-3f, 1e-3f, 1.0f, &table,
                                                 rise ? DCALC_RISE : DCALC_FALL, cell);
            });
            if (error != "<no internal error>") {
                refused.push_back(error);
                // A refused group is recorded and the walk goes on, so one bad vector does not
                // hide the state of the other groups.
                continue;
            }
            const KSPC_NLDM_TABLE& t = table.get_table();
            EXPECT_EQ(t.get_index_1().size(), 7u);
            EXPECT_EQ(t.get_index_2().size(), 7u);
            // Seven transitions by seven loads, one waveform each.
            ASSERT_EQ(t.get_2d_table().size(), 49u);
            for (const KSPC_NLDM_TABLE::ENTRY_HANDLE& e : t.get_2d_table()) {
                EXPECT_GT(e->m_slew, 0.0f);
                // The absolute value allows a 50 % point on either side of the reference time.
                EXPECT_LT(std::fabs(e->m_time_50), 1e-9f);  // tens of ps from the reference time
            }
            ++built;
        }
    }
    // With the refused one this makes eight current groups, or 8 x 49 = 392 vectors.
    EXPECT_EQ(built, 7);
    // 0.685867 V of 0.77 V is 89.1 %, while 90 % would be 0.693 V. A single vector is enough to
    // refuse its whole group.
    EXPECT_EQ(refused, (std::vector<std::string>{
                           "AND2x2_ASAP7_75t_R INDEX1: 320 INDEX2: 92.16: Integrated current waveform does not reach "
                           "voltage rails 0 0.685867 (0 0.77): in library (asap7_small_ff) / cell (AND2x2_ASAP7_75t_R) "
                           "/ pin (Y) / timing (B) / output_current_rise"}));
}

}  // namespace
