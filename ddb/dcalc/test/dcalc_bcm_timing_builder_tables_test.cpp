// NLDM table groups as delay values: axis order, units, reduction,
// templates, constants, the refusals, and pin-level receiver capacitances.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/test/dcalc_bcm_liberty_fixture.h"
#include "ddb/dcalc/test/dcalc_liberty_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

// Builds delay values from table groups in small Liberty texts and compares them, written out as
// short strings, with numbers worked out by hand. A fixture parses the text, an iterator is walked
// to the wanted group, and build_nldm_table fills a table or a constant owned by the caller and
// returns a pointer to the one it used. Templates come from m_templates, filled by hand under the
// library name lib1; they tell what each axis means and supply missing breakpoints. Later tests
// cover refusals, receiver capacitances stored per pin and mode, and a value rule switched by a
// process setting.
constexpr const char* UNIT = "ddb/dcalc/dcalc_bcm_timing_builder";

// Joins the numbers with commas, each rounded by %g to six significant digits. The expected
// strings rely on this: the float nearest to 0.1 prints as 0.1, and 3.000001 cannot be told from
// 3.
std::string numbers(const float* first, const float* last) {
    std::string out;
    char text[32];
    for (const float* x = first; x != last; ++x) {
        // 32 characters are ample for a float in this format: -1.17549e-38, one of the longest
        // forms, has twelve.
        std::snprintf(text, sizeof text, "%g", static_cast<double>(*x));
        out += (out.empty() ? "" : ",") + std::string(text);
    }
    return out;
}

// "2D i1=.. i2=.. v=..", "1D-1 i=.. v=.." (over index 1), "1D-2 i=.. v=.."
// or "const x".
std::string describe(const DCALC_TIMING_DELAY_TYPE* value) {
    if (const DCALC_TIMING_DELAY_FLOAT* constant = value->cast2float()) {
        // A constant is printed as a range of one number, so it is rounded in the same way as
        // table values.
        const float x = constant->get_value();
        return "const " + numbers(&x, &x + 1);
    }
    const auto* table = dynamic_cast<const DCALC_TIMING_DELAY_LIB_ARRAY*>(value);
    if (table == nullptr) return "other";
    const float* flat = table->get_flat_data().data();
    const float* end = flat + table->get_flat_data().size();
    // The flat data holds index 1, index 2 and the values one after the other, and the two offsets
    // tell where index 2 and the values begin. A table of 2 by 3 has d2 = 2, d = 5 and 11 numbers
    // in all.
    const std::uint32_t d2 = table->get_dimension_2_offset(), d = table->get_data_offset();
    // Index 2 begins at the very front, so there is no index 1 and index 2 is the only axis.
    if (d2 == 0) return "1D-2 i=" + numbers(flat, flat + d) + " v=" + numbers(flat + d, end);
    // Index 2 ends where it begins, so it is empty and index 1 is the only axis.
    if (d2 == d) return "1D-1 i=" + numbers(flat, flat + d) + " v=" + numbers(flat + d, end);
    return "2D i1=" + numbers(flat, flat + d2) + " i2=" + numbers(flat + d2, flat + d) + " v=" + numbers(flat + d, end);
}

// One cell per table group, named after the case; `cell_rise` unless the
// case names another group.
const char* const TABLES = R"(
  cell (plain) { pin (Y) { timing () {
    cell_rise (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2, 4"); values ("1, 2, 3", "4, 5, 7"); } } } }
  cell (transposed) { pin (Y) { timing () {
    cell_rise (t_2d_load_first) { index_1 ("1, 2, 4"); index_2 ("0.1, 0.2"); values ("1, 4", "2, 5", "3, 7"); } } } }
  cell (setup) { pin (Y) { timing () {
    rise_constraint (t_setup) { index_1 ("0.1, 0.3"); index_2 ("0.2, 0.4"); values ("1, 2", "3, 5"); } } } }
  cell (slew) { pin (Y) { timing () {
    rise_transition (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2, 4"); values ("1, 2, 3", "4, 5, 7"); } } } }
  cell (rows) { pin (Y) { timing () {
    cell_rise (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2, 4"); values ("1, 2, 3", "1, 2, 3.000001"); } } } }
  cell (columns) { pin (Y) { timing () {
    cell_rise (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2, 4"); values ("1, 1, 1", "2, 2, 2"); } } } }
  cell (flat) { pin (Y) { timing () {
    cell_rise (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2, 4"); values ("3, 3, 3", "3, 3, 3"); } } } }
  cell (one_row) { pin (Y) { timing () {
    cell_rise (t_2d) { index_1 ("0.1"); index_2 ("1, 2, 4"); values ("1, 2, 3"); } } } }
  cell (one_column) { pin (Y) { timing () {
    cell_rise (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1"); values ("1", "2"); } } } }
  cell (from_template) { pin (Y) { timing () {
    cell_rise (t_2d) { values ("1, 2, 3", "4, 5, 7"); } } } }
  cell (from_template_1d) { pin (Y) { timing () {
    cell_rise (t_load) { values ("1, 2"); } } } }
  cell (itrans) { pin (Y) { timing () {
    cell_rise (f_itrans) { index_1 ("0.1, 0.2"); values ("1, 2"); } } } }
  cell (ocap) { pin (Y) { timing () {
    cell_rise (f_ocap) { index_1 ("1, 2"); values ("1, 2"); } } } }
  cell (related) { pin (Y) { timing () {
    rise_constraint (t_related) { index_1 ("0.1, 0.2"); values ("1, 2"); } } } }
  cell (scalar) { pin (Y) { timing () {
    cell_rise (t_2d) { values ("0.5"); } } } }
  cell (shifted) { pin (Y) { timing () {
    cell_rise (t_2d) { shifts ("1.0, 1.5"); } } } }
  cell (cap_2d) { pin (Y) { timing () {
    receiver_capacitance2_fall (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2, 4"); values ("1, 2, 3", "4, 5, 7"); } } } }
  cell (cap_scalar) { pin (Y) { timing () {
    receiver_capacitance1_rise (t_2d) { values ("0.5"); } } } }
)";

// What the arc step hands over besides the scalers.
struct FLAGS {
    // The arc type decides which axis a one-dimensional related-pin table gets, and whether a
    // group without a table is accepted outside a library.
    DCALC_TIMING_TYPE_ENUM timing_type = DCALC_TIMING_TYPE_COMBINATIONAL;
    // The values are transitions themselves and take the transition scaler on top of the time
    // scaler.
    bool transition = false;
    // Turns the sign of the values; the axes keep theirs.
    bool negate = false;
    // Gives index 2 of a two-dimensional table the units of a transition in place of those of a
    // capacitance. The one-dimensional related case with this flag set still comes out in
    // capacitance units.
    bool second_index_is_transition = false;
};
class DcalcBuilderTables : public MSG_TEST_SCOPE {
  protected:
    void SetUp() override {
        MSG_TEST_SCOPE::SetUp();
        // The library name has to be lib1, the key under which add_template files its entries,
        // because the builder looks templates up by library and table type.
        m_fixture.read_liberty(dcalc_test_library("lib1", TABLES));
        // Only templates with breakpoints can serve a table that has no index of its own: t_2d
        // offers 2 by 3 places for the six values of from_template. Those with empty lists just
        // name the variable of each axis, and their tables bring the indices along.
        add_template("t_2d", {{"input_net_transition", {0.1f, 0.2f}}, {"total_output_net_capacitance", {1, 2, 4}}});
        add_template("t_2d_load_first", {{"total_output_net_capacitance", {}}, {"input_net_transition", {}}});
        add_template("t_setup", {{"related_pin_transition", {}}, {"constrained_pin_transition", {}}});
        add_template("t_load", {{"total_output_net_capacitance", {1, 2}}});
        add_template("t_related", {{"related_pin_transition", {}}});
    }
    void add_template(const char* name, std::vector<DCALC_LUT_TEMPLATE> variables) {
        m_templates["lib1"][name] = std::move(variables);
    }

    // The value built for the first `group` of `cell`, as `describe` gives it.
    std::string build(const char* cell, const char* group, FLAGS flags = {}, float transition_scaler = 2,
                      float time_scaler = 10, float capacitance_scaler = 100) {
        const DCALC_LIBERTY_DFS_ITERATOR keys = m_fixture.walk_to(cell, group);
        // Both targets are local and the pointer returned refers to one of them, so the value has
        // to be turned into text before the function ends.
        DCALC_TIMING_DELAY_LIB_ARRAY table;
        DCALC_TIMING_DELAY_FLOAT constant;
        const DCALC_TIMING_DELAY_TYPE* value = m_fixture.m_builder->build_nldm_table(
            keys.current_group(), keys, m_templates, transition_scaler, time_scaler, capacitance_scaler, &table,
            &constant, flags.timing_type, flags.transition, flags.negate, flags.second_index_is_transition);
        // Which of the two was used depends on the group, but the result must be one of the
        // caller's own objects.
        EXPECT_TRUE(value == &table || value == &constant);
        return describe(value);
    }

    DCALC_BCM_LIBERTY_FIXTURE m_fixture;
    DCALC_LUT_TEMPLATE_INFO m_templates;
};

// Scalers: transition 2, time 10, capacitance 100.
TEST_F(DcalcBuilderTables, TablesInModelOrderScaledAndReduced) {
    // Traced for the setup case: the constrained index 0.2, 0.4 becomes axis 1 and, times 2 and
    // 10, gives 4, 8. The related index 0.1, 0.3 becomes axis 2 and gives 2, 6. The rows 1, 2 and
    // 3, 5 turn into 1, 3 and 2, 5, which times 10 and negated are -10, -30, -20, -50.
    const FLAGS setup{DCALC_TIMING_TYPE_SETUP_HOLD, false, true, true};
    struct CASE {
        const char* cell;
        const char* group;
        FLAGS flags;
        const char* expected;
    };
    // A transition axis takes the transition and the time scaler together, 0.1 * 2 * 10 = 2. Loads
    // are multiplied by 100 and delays by 10. Since the three scalers differ, a mixed-up one shows
    // in the string.
    const char* const full = "2D i1=2,4 i2=100,200,400 v=10,20,30,40,50,70";
    // The flat table could be reduced over either axis, and the result keeps index 2, so equal
    // rows win over equal columns. The types f_itrans and f_ocap have no entry in m_templates and
    // are taken all the same. A lone value is scaled like a table: 0.5 * 10 = 5 as a delay, and
    // 0.5 * 2 * 10 = 10, then negated, as a transition.
    for (const CASE& c : {
             CASE{"plain", "cell_rise", {}, full},
             // Load first in the library: transposed before anything else.
             CASE{"transposed", "cell_rise", {}, full},
             // Related pin first: transposed; the related transition on axis 2
             // takes the time units; negated for a setup arc.
             CASE{"setup", "rise_constraint", setup, "2D i1=4,8 i2=2,6 v=-10,-30,-20,-50"},
             CASE{"slew",
                  "rise_transition",
                  {DCALC_TIMING_TYPE_COMBINATIONAL, true},
                  "2D i1=2,4 i2=100,200,400 "
                  "v=20,40,60,80,100,140"},
             // Equal rows (within the tolerance): one dimension over index 2.
             CASE{"rows", "cell_rise", {}, "1D-2 i=100,200,400 v=10,20,30"},
             CASE{"columns", "cell_rise", {}, "1D-1 i=2,4 v=10,20"},
             CASE{"flat", "cell_rise", {}, "1D-2 i=100,200,400 v=30,30,30"},
             CASE{"one_row", "cell_rise", {}, "1D-2 i=100,200,400 v=10,20,30"},
             CASE{"one_column", "cell_rise", {}, "1D-1 i=2,4 v=10,20"},
             // Values only: the indices come from the template.
             CASE{"from_template", "cell_rise", {}, full},
             CASE{"from_template_1d", "cell_rise", {}, "1D-2 i=100,200 v=10,20"},
             CASE{"itrans", "cell_rise", {}, "1D-1 i=2,4 v=10,20"},
             CASE{"ocap", "cell_rise", {}, "1D-2 i=100,200 v=10,20"},
             // A one-dimensional related-pin table: axis 1 for pulse widths,
             // else axis 2 in capacitance units.
             CASE{"related", "rise_constraint", {DCALC_TIMING_TYPE_MIN_PULSE_WIDTH}, "1D-1 i=2,4 v=10,20"},
             CASE{"related", "rise_constraint", setup, "1D-2 i=10,20 v=-10,-20"},
             CASE{"scalar", "cell_rise", {}, "const 5"},
             CASE{"scalar", "cell_rise", {DCALC_TIMING_TYPE_COMBINATIONAL, true, true}, "const -10"},
             CASE{"shifted", "cell_rise", {}, "const 0.5"},
         }) {
        SCOPED_TRACE(std::string(c.cell) + " " + c.group);
        EXPECT_EQ(build(c.cell, c.group, c.flags), c.expected);
    }
}

// Receiver capacitances take the capacitance unit on their values: 1ps with
// pF and 1ns with fF give capacitances a time scaler would get wrong.
TEST_F(DcalcBuilderTables, ReceiverCapacitancesTakeTheCapacitanceUnit) {
    // Time scaler 0.001, capacitance scaler 1: the transition axis shrinks, 0.1 * 0.001 = 0.0001,
    // while the values stay 1 to 7. Under the time scaler they would have become 0.001 to 0.007.
    EXPECT_EQ(build("cap_2d", "receiver_capacitance2_fall", {}, 1, 0.001f, 1),
              "2D i1=0.0001,0.0002 i2=1,2,4 v=1,2,3,4,5,7");
    // The two scalers change places: the transition axis stays as written, and the loads and the
    // values shrink together, 4 to 0.004.
    EXPECT_EQ(build("cap_2d", "receiver_capacitance2_fall", {}, 1, 1, 0.001f),
              "2D i1=0.1,0.2 i2=0.001,0.002,0.004 v=0.001,0.002,0.003,0.004,0.005,0.007");
    // A lone value follows the same rule as a table: it stays 0.5 under a time scaler of 0.001 and
    // becomes 0.0005 under a capacitance scaler of 0.001.
    EXPECT_EQ(build("cap_scalar", "receiver_capacitance1_rise", {}, 1, 0.001f, 1), "const 0.5");
    EXPECT_EQ(build("cap_scalar", "receiver_capacitance1_rise", {}, 1, 1, 0.001f), "const 0.0005");
}

TEST_F(DcalcBuilderTables, RefusedTables) {
    // The tables to be refused live in a fixture of their own, while the templates are still those
    // of m_templates. The lookup works because this library is named lib1 too.
    DCALC_BCM_LIBERTY_FIXTURE fixture;
    fixture.read_liberty(dcalc_test_library("lib1", R"(
      cell (single) { pin (Y) { timing () { cell_rise (t_2d) { index_1 ("0.1"); index_2 ("1"); values ("1"); } } } }
      cell (three_d) { pin (Y) { timing () {
        cell_rise (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2"); index_3 ("1, 2"); values ("1, 2, 3, 4", "5, 6, 7, 8"); } } } }
      cell (unknown_2d) { pin (Y) { timing () { cell_rise (t_none) { index_1 ("0.1, 0.2"); index_2 ("1, 2"); values ("1, 2", "3, 4"); } } } }
      cell (unknown_1d) { pin (Y) { timing () { cell_rise (t_none) { index_1 ("0.1, 0.2"); values ("1, 2"); } } } }
      cell (unknown_values) { pin (Y) { timing () { cell_rise (t_none) { values ("1, 2"); } } } }
      cell (wrong_size_2d) { pin (Y) { timing () { cell_rise (t_load) { index_1 ("0.1, 0.2"); index_2 ("1, 2"); values ("1, 2", "3, 4"); } } } }
      cell (wrong_size_1d) { pin (Y) { timing () { cell_rise (t_2d) { index_1 ("0.1, 0.2"); values ("1, 2"); } } } }
      cell (odd_pair) { pin (Y) { timing () { cell_rise (t_odd) { index_1 ("0.1, 0.2"); index_2 ("1, 2"); values ("1, 2", "3, 4"); } } } }
      cell (odd_1d) { pin (Y) { timing () { cell_rise (t_odd_1d) { index_1 ("0.1, 0.2"); values ("1, 2"); } } } }
      cell (empty_axis) { pin (Y) { timing () { cell_rise (t_empty) { values ("1, 2"); } } } }
      cell (bumpy) { pin (Y) { timing () { cell_rise (t_2d) { index_1 ("0.1, 0.3, 0.2"); index_2 ("1, 2"); values ("1, 2", "3, 4", "5, 6"); } } } }
      cell (bumpy_2) { pin (Y) { timing () { cell_rise (t_2d) { index_1 ("0.1, 0.2"); index_2 ("2, 1"); values ("1, 2", "3, 4"); } } } }
      cell (bumpy_1d) { pin (Y) { timing () { cell_rise (f_itrans) { index_1 ("0.1, 0.3, 0.2"); values ("1, 2, 3"); } } } }
      cell (empty) { pin (Y) { timing () { cell_rise (t_2d) { } } } }
      cell (text_values) { pin (Y) { timing () { cell_rise (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2"); values ("1, x"); } } } }
    )"));
    // Outside any library: no library to find templates in, and no table.
    fixture.read_liberty(
        R"(cell (loose) { pin (Y) { timing () { cell_rise (t_2d) { index_1 ("1, 2"); index_2 ("1, 2"); values ("1, 2", "3, 4"); } } } }
                            cell (net) { pin (Y) { timing () { cell_rise (t_2d) { } } } })");
    // Templates that exist and still make no table: the same variable on both axes, a variable the
    // builder does not take as an axis, and a load axis without breakpoints. The last one matters
    // because its table has no index of its own to use instead.
    m_templates["lib1"]["t_odd"] = {{"input_net_transition", {}}, {"input_net_transition", {}}};
    m_templates["lib1"]["t_odd_1d"] = {{"voltage", {}}};
    m_templates["lib1"]["t_empty"] = {{"input_net_transition", {0.1f, 0.2f}}, {"total_output_net_capacitance", {}}};

    // Gives the whole group as text, which the messages about breakpoints out of order quote in
    // full.
    auto text_of = [&](const char* cell) {
        std::string text;
        fixture.walk_to(cell, "cell_rise").current_group()->get_string(text);
        return text;
    };
    // What the file wrote (a table that does not fill its grid, a template
    // the library lacks or whose variables make no table, a text for numbers)
    // is the read error naming the file and the group path; so is every
    // other table the build cannot take, whose reason begins with the
    // builder's own condition.
    const std::string file = fixture.m_dir.at("lib0.lib");
    // These cases lie in the first library the fixture read, lib0.lib, and their message is known
    // to the last character, so it is compared as a whole.
    struct READ_CASE {
        const char* cell;
        const char* table;      // the template the table names
        const char* attribute;  // the attribute at fault (null: the table group)
        std::string reason;
    };
    // three_d is refused by its count, in which index_3 has no part: 2 * 2 = 4 places face 8
    // values. In text_values the two entries would not fill the grid of four either, but the
    // conversion of x fails first and gives the reason.
    for (const READ_CASE& c : {
             READ_CASE{"three_d", "t_2d", "values",
                       "index1.size() * index2.size() == values.size(): a table of 2 by 2 breakpoints holds 8 values"},
             READ_CASE{"unknown_2d", "t_none", nullptr, "unknown 2D table: library: lib1, delay table type: t_none"},
             READ_CASE{"unknown_1d", "t_none", nullptr, "unknown 1D table: library: lib1, delay table type t_none"},
             READ_CASE{"unknown_values", "t_none", nullptr, "unknown table: library: lib1, delay table type: t_none"},
             READ_CASE{"odd_pair", "t_odd", nullptr,
                       "unrecognized variable combination: library: lib1, v1: input_net_transition, v2: "
                       "input_net_transition, delay table type: t_odd"},
             READ_CASE{"odd_1d", "t_odd_1d", nullptr,
                       "unrecognized variable: library: lib1, v1: voltage, delay table type: t_odd_1d"},
             READ_CASE{"text_values", "t_2d", "values", "Error trying to convert string 1, x to a float array"},
         }) {
        // The message ends with the group path from the library down to the table, each group with
        // its type and, if it has one, its name; timing has none. An attribute at fault is named
        // in front of the path with "of", otherwise the path follows "in".
        const std::string error =
            "Cannot read " + file + ": " + c.reason +
            (c.attribute != nullptr ? std::string(": ") + c.attribute + " of " : std::string(": in ")) +
            "library (lib1) / cell (" + c.cell + ") / pin (Y) / timing / cell_rise (" + c.table + ")";
        const char* const cell = c.cell;
        SCOPED_TRACE(cell);
        const DCALC_LIBERTY_DFS_ITERATOR keys = fixture.walk_to(cell, "cell_rise");
        DCALC_TIMING_DELAY_LIB_ARRAY table;
        DCALC_TIMING_DELAY_FLOAT constant;
        EXPECT_EQ(dcalc_test_read_error([&] {
                      fixture.m_builder->build_nldm_table(keys.current_group(), keys, m_templates, 1, 1, 1, &table,
                                                          &constant, DCALC_TIMING_TYPE_COMBINATIONAL, false, false,
                                                          false);
                  }),
                  error);
    }
    // For these cases only the reason is given, without the place that may follow it, so they are
    // checked by the beginning of the message and by a part of it.
    struct CASE {
        const char* cell;
        std::string error;
    };
    // single has axes of one breakpoint and one value, which is refused, whereas a lone value
    // without axes makes a constant. wrong_size_2d gives two axes to t_load with its one variable,
    // and wrong_size_1d gives one axis to t_2d with its two. The bumpy cases fall from 0.3 to 0.2
    // or from 2 to 1. loose has a full table but no library around it, and net has neither a table
    // nor the arc type that would excuse that.
    for (const CASE& c : {
             CASE{"single", "values.size() != 1"},
             CASE{"wrong_size_2d", "lut_template_info[library][delay_table_type].size() == 2"},
             CASE{"wrong_size_1d", "lut_template_info[library][delay_table_type].size() == 1"},
             CASE{"empty_axis", "!index1.empty() && !index2.empty()"},
             CASE{"bumpy", "index1 is not monotonic in the following LUT keys:\n" + text_of("bumpy") + "\n"},
             CASE{"bumpy_2", "index2 is not monotonic in the following LUT keys:\n" + text_of("bumpy_2") + "\n"},
             CASE{"bumpy_1d", "index1 is not monotonic in the following keys:\n" + text_of("bumpy_1d") + "\n"},
             CASE{"loose", "keys.exists(\"library\")"},
             CASE{"net", "timing_type == DCALC_TIMING_TYPE_NET_RC"},
         }) {
        SCOPED_TRACE(c.cell);
        const DCALC_LIBERTY_DFS_ITERATOR keys = fixture.walk_to(c.cell, "cell_rise");
        DCALC_TIMING_DELAY_LIB_ARRAY table;
        DCALC_TIMING_DELAY_FLOAT constant;
        const std::string error = dcalc_test_read_error([&] {
            fixture.m_builder->build_nldm_table(keys.current_group(), keys, m_templates, 1, 1, 1, &table, &constant,
                                                DCALC_TIMING_TYPE_COMBINATIONAL, false, false, false);
        });
        // With 0 as its start, rfind compares the beginning of the text only, so the result is 0
        // exactly when the message starts with these words.
        EXPECT_EQ(error.rfind("Cannot read ", 0), 0u) << error;
        EXPECT_NE(error.find(": " + c.error), std::string::npos) << error;
    }

    // A NET_RC arc outside a library may have no table; inside one it may not.
    const DCALC_LIBERTY_DFS_ITERATOR net = fixture.walk_to("net", "cell_rise");
    DCALC_TIMING_DELAY_LIB_ARRAY table;
    // Starts at 7 so that the 0 expected below must have been written by the builder.
    DCALC_TIMING_DELAY_FLOAT constant(7);
    EXPECT_EQ(describe(fixture.m_builder->build_nldm_table(net.current_group(), net, m_templates, 1, 1, 1, &table,
                                                           &constant, DCALC_TIMING_TYPE_NET_RC, false, false, false)),
              "const 0");
    const DCALC_LIBERTY_DFS_ITERATOR empty = fixture.walk_to("empty", "cell_rise");
    // The full text of the group goes to standard output, while the read error carries only its
    // path. The output is captured around this one call so that both can be compared.
    testing::internal::CaptureStdout();
    EXPECT_EQ(dcalc_test_read_error([&] {
                  fixture.m_builder->build_nldm_table(empty.current_group(), empty, m_templates, 1, 1, 1, &table,
                                                      &constant, DCALC_TIMING_TYPE_NET_RC, false, false, false);
              }),
              "Cannot read " + file +
                  ": Expecting lookup table in Liberty data: in library (lib1) / cell "
                  "(empty) / pin (Y) / timing / cell_rise (t_2d)");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ERROR] Expecting lookup table in Liberty data: " + text_of("empty") + "\n");
    // Read from the builder that was given three_d, the table here with an index_3. The rule must
    // have an entry in the status map, since the result of find is used directly.
    EXPECT_FALSE(fixture.m_builder->get_di_rule_status().find("LIB_NLDM_3D_TABLES_NOT_ALLOWED")->second);
}

TEST_F(DcalcBuilderTables, DecreasingValuesPassWhileTheValueRuleIsOff) {
    // The setting holds for the whole process and not for one test, so this test can only step
    // aside when it is on. DcalcBuilderStrictTables covers that side.
    if (enable_check_on_table_monotonicity()) GTEST_SKIP() << "the value rule is on in this process";
    DCALC_BCM_LIBERTY_FIXTURE fixture;
    fixture.read_liberty(dcalc_test_library("lib1", R"(
      cell (down) { pin (Y) { timing () {
        cell_rise (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2"); values ("4, 3", "2, 1"); } } } })"));
    const DCALC_LIBERTY_DFS_ITERATOR keys = fixture.walk_to("down", "cell_rise");
    DCALC_TIMING_DELAY_LIB_ARRAY table;
    DCALC_TIMING_DELAY_FLOAT constant;
    // The values 4, 3 and 2, 1 fall along both axes, and the table is taken as it stands, neither
    // refused nor put in order.
    EXPECT_EQ(
        describe(fixture.m_builder->build_nldm_table(keys.current_group(), keys, m_templates, 1, 1, 1, &table,
                                                     &constant, DCALC_TIMING_TYPE_COMBINATIONAL, false, false, false)),
        "2D i1=0.1,0.2 i2=1,2 v=4,3,2,1");
}

// ---------------------------------------------------------------- pin receiver capacitances

TEST_F(DcalcBuilderTables, PinReceiverCapacitancesAreStoredPerMode) {
    DCALC_BCM_LIBERTY_FIXTURE fixture;
    // Cell R has one receiver_capacitance group without a mode and one for mode m1. SPARE and
    // NODIR are the cells for which nothing may be stored, the first because it is declared unused
    // and the second because its pin has no direction.
    fixture.read_liberty(dcalc_test_library("lib1", R"(
      cell (R) { pin (A) { direction : input; capacitance : 0.001;
        receiver_capacitance () {
          receiver_capacitance1_rise (t_load) { values ("2, 3"); }
          receiver_capacitance1_fall (t_load) { values ("4, 5"); }
        }
        receiver_capacitance () {
          mode (modes, "m1");
          receiver_capacitance2_rise (t_load) { values ("6, 7"); }
        }
      } }
      cell (SPARE) { pin (A) { direction : input;
        receiver_capacitance () { receiver_capacitance1_rise (t_load) { values ("2, 3"); } } } }
      cell (NODIR) { pin (Q) {
        receiver_capacitance () { receiver_capacitance1_rise (t_load) { values ("2, 3"); } } } })",
                                            "tt", "1ns", "ff"));
    // Has to come before build_modules, which then makes no module for this cell; the check near
    // the end relies on that.
    fixture.m_modules.add_unused_liberty_cell("SPARE");
    DCALC_TIMING_NETLIST_LIB_DB& builder = *fixture.m_builder;
    // Modules come first and their pins second. The capacitances are stored under the pin names
    // known after these two steps, and a pin without a name there stops the call, as the last
    // check shows.
    ASSERT_TRUE(builder.build_modules());
    ASSERT_TRUE(builder.build_pins());

    // Walk every receiver-capacitance table group outside a timing group,
    // with the units 1ns and fF.
    for (DCALC_LIBERTY_DFS_ITERATOR keys(builder.m_liberty_db); !keys.at_end(); keys.advance()) {
        const DCALC_LIBERTY_TOKEN* key = keys.current_key();
        // The prefix also fits the enclosing receiver_capacitance group, which is no table and is
        // left out by its exact name. NODIR is left out because its call stops, and is tried
        // separately at the end. SPARE is not left out: the call itself has to pass over it. The
        // cell is looked up last, when the key is already known to be a table.
        if (key == nullptr || key->get_string().rfind("receiver_capacitance", 0) != 0 ||
            key->get_string() == "receiver_capacitance" ||
            keys["cell"].get_only_leaf().m_value->get_string() == "NODIR")
            continue;
        // The capacitance scaler 0.001 applies to the load axis and to the values alike.
        builder.initialize_pin_receiver_cap(keys.current_group(), keys, m_templates, 1, 1, 0.001f);
    }

    const DCALC_TIMING_BLOCK_INFO* cell = fixture.m_modules.get_module_info("R");
    // A group that names no mode is filed under a mode called after its cell, here
    // R_dcalc_all_modes.
    const int all_modes = cell->get_timing_arcs().get_mode_id("R_dcalc_all_modes");
    const int m1 = cell->get_timing_arcs().get_mode_id("m1");
    // Both modes must be known before their ids are used to look up the slots below.
    ASSERT_GE(all_modes, 0);
    ASSERT_GE(m1, 0);
    const DCALC_PER_CORNER_TIMING_ARCS& arcs =
        fixture.m_per_corner->m_per_corner_timing_arcs.find(cell->get_id().get_int_data())->second;
    const int pin = fixture.m_modules.get_str_id("A");
    // The first group's two tables share the slot of the catch-all mode.
    ASSERT_EQ(arcs.m_pin_ccs_map.m_elem_to_mode_list.at(pin).size(), 2u);
    // Slots are counted by pin and mode and not by table: one pin with two modes gives two slots,
    // although three tables were stored.
    EXPECT_EQ(arcs.m_pin_ccs_map.m_index_size, 2u);
    const int all_slot = arcs.m_pin_ccs_map.get_index(DCALC_TIMING_PIN_ID(pin), all_modes);
    const int m1_slot = arcs.m_pin_ccs_map.get_index(DCALC_TIMING_PIN_ID(pin), m1);

    // Writes out every entry of one slot and edge: its comp, a blank if it serves both min and max
    // or a question mark if not, then the table. Each entry ends with a semicolon, so a surplus
    // one would show in the comparison.
    auto stored = [&](int slot, DCALC_WAVEFORM_TYPE_ENUM wave) {
        std::string out;
        for (const auto& [use, value] : arcs.m_pin_ccs_data.m_data_vec.at(slot).get(wave).m_delays)
            out +=
                std::to_string(use.comp) + (use.use_for_min && use.use_for_max ? " " : " ? ") + describe(value) + ";";
        return out;
    };
    // comp is 2 for the receiver_capacitance1 tables and 3 for the receiver_capacitance2 table.
    // The axis comes from the breakpoints 1, 2 of t_load and is scaled like the values: 1 * 0.001
    // = 0.001 and 2 * 0.001 = 0.002.
    EXPECT_EQ(stored(all_slot, DCALC_RISE), "2 1D-2 i=0.001,0.002 v=0.002,0.003;");
    EXPECT_EQ(stored(all_slot, DCALC_FALL), "2 1D-2 i=0.001,0.002 v=0.004,0.005;");
    EXPECT_EQ(stored(m1_slot, DCALC_RISE), "3 1D-2 i=0.001,0.002 v=0.006,0.007;");
    // The unused cell stored nothing (its module does not even exist).
    EXPECT_FALSE(fixture.m_modules.has_module("SPARE"));

    // A pin that build_pins passed over (no direction) has no name to store under.
    const DCALC_LIBERTY_DFS_ITERATOR nodir = fixture.walk_to("NODIR", "receiver_capacitance1_rise");
    // This is raised as an internal error of the builder unit and not as a read error of the
    // library, and it names the pin and the cell.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        builder.initialize_pin_receiver_cap(nodir.current_group(), nodir, m_templates, 1, 1, 0.001f), "DCALC",
        "Pin Q of cell NODIR has no id", UNIT);
}

// ---------------------------------------------------------------- value rule

// Runs with dcalc_enable_check_on_table_monotonicity on
// (dcalc_bcm_builder_strict.ini).
class DcalcBuilderStrictTables : public DcalcBuilderTables {
  protected:
    void SetUp() override {
        DcalcBuilderTables::SetUp();
        // A skip in SetUp keeps the test body from running, so under the ordinary settings the
        // tests of this class are reported as skipped and not as failed.
        if (!enable_check_on_table_monotonicity()) GTEST_SKIP() << "runs with the strict settings";
    }
};

TEST_F(DcalcBuilderStrictTables, DecreasingDelayAndTransitionTablesStop) {
    DCALC_BCM_LIBERTY_FIXTURE fixture;
    // down_rows falls from 1 to 0.5 along index_1 only, and down_columns from 1 to 0.9 along
    // index_2 only, so each direction is tried alone. down_1d falls from 2 to 1 on its single
    // axis.
    fixture.read_liberty(dcalc_test_library("lib1", R"(
      cell (down_rows) { pin (Y) { timing () {
        cell_fall (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2"); values ("1, 2", "0.5, 3"); } } } }
      cell (down_columns) { pin (Y) { timing () {
        rise_transition (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2"); values ("1, 0.9", "2, 3"); } } } }
      cell (down_1d) { pin (Y) { timing () { cell_rise (f_ocap) { index_1 ("1, 2"); values ("2, 1"); } } } }
      cell (setup) { pin (Y) { timing () {
        rise_constraint (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2"); values ("4, 3", "2, 1"); } } } }
      cell (level) { pin (Y) { timing () {
        cell_rise (t_2d) { index_1 ("0.1, 0.2"); index_2 ("1, 2"); values ("1, 1", "1, 1.000001"); } } } })"));
    // Hides the build of the base class in order to use the library of this test and scalers of 1.
    // The arc type and the flags are the same in every call, so only the kind of table group can
    // decide whether the value rule applies.
    auto build = [&](const char* cell, const char* group) {
        const DCALC_LIBERTY_DFS_ITERATOR keys = fixture.walk_to(cell, group);
        DCALC_TIMING_DELAY_LIB_ARRAY table;
        DCALC_TIMING_DELAY_FLOAT constant;
        return describe(fixture.m_builder->build_nldm_table(keys.current_group(), keys, m_templates, 1, 1, 1, &table,
                                                            &constant, DCALC_TIMING_TYPE_SETUP_HOLD, false, false,
                                                            false));
    };
    auto text_of = [&](const char* cell, const char* group) {
        std::string text;
        fixture.walk_to(cell, group).current_group()->get_string(text);
        return text;
    };
    // The read error of the library, its reason first.
    EXPECT_EQ(
        dcalc_test_library_stop([&] {
            // The text is quoted from the same group that is built, and it has to stand at the
            // very beginning of the error, right after the reason.
            build("down_rows", "cell_fall");
        }).rfind("values are not monotonic in the following LUT keys:\n" + text_of("down_rows", "cell_fall") + "\n", 0),
        0u);
    // The read error of the library, its reason first.
    EXPECT_EQ(dcalc_test_library_stop([&] { build("down_columns", "rise_transition"); })
                  .rfind("values are not monotonic in the following LUT keys:\n" +
                             text_of("down_columns", "rise_transition") + "\n",
                         0),
              0u);
    // The read error of the library, its reason first.
    EXPECT_EQ(dcalc_test_library_stop([&] {
                  // The message for one dimension has wording of its own: "values is" and "keys"
                  // where the one for two dimensions has "values are" and "LUT keys".
                  build("down_1d", "cell_rise");
              }).rfind("values is not monotonic in the following keys:\n" + text_of("down_1d", "cell_rise") + "\n", 0),
              0u);
    // Constraint tables are not subject to the value rule; equal neighbours
    // (within the tolerance) pass.
    EXPECT_EQ(build("setup", "rise_constraint"), "2D i1=0.1,0.2 i2=1,2 v=4,3,2,1");
    // The rows 1, 1 and 1, 1.000001 also count as equal for the reduction, so only the second axis
    // is left.
    EXPECT_EQ(build("level", "cell_rise"), "1D-2 i=1,2 v=1,1");
}

}  // namespace
