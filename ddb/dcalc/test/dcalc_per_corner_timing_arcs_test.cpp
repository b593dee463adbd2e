// Per-corner timing arcs: value sharing and ownership, pin capacitances, the
// content hash (a corner short of slots included), and the single-corner and
// multicorner completeness checks with the design-intent dashboard.
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/dev/udm_report.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Unit name expected with errors raised by the completeness checks. The refusal of an invalid
// component is reported from the edge data unit instead, so that test spells its unit out.
constexpr const char* UNIT = "ddb/dcalc/dcalc_per_corner_timing_modules";
const float X = DCALC_TIMING_DATA_INVALID_VALUE;
using ARCS = DCALC_PER_CORNER_TIMING_ARCS;

// Pairs the pin with a default subinstance id, the form add_edge is given here for both ends of an
// edge.
DCALC_TIMING_EDGE_PIN_ID own(DCALC_TIMING_PIN_ID p) {
    return DCALC_TIMING_EDGE_PIN_ID(DCALC_TIMING_SUBINSTANCE_ID(), p);
}

// A cell with a combinational edge a -> y (edge 0) and a setup/hold edge
// b -> y (edge 1), and one mode.
struct CELL {
    // Declaration order matters: members initialize top to bottom, so cell needs modules to exist
    // and arcs is a reference taken through cell.
    DCALC_TIMING_MODULES modules{"lab", "rel", DEV_FAMILY_ENUM{}, "key"};
    DCALC_TIMING_BLOCK_INFO* cell = modules.create_module("cell");
    DCALC_TIMING_ARCS& arcs = cell->get_timing_arcs();
    DCALC_TIMING_EDGE_ID comb = -1, check = -1;

    // The flag goes to both edges. It decides whether a delay table on a single transition is
    // accepted by the single-corner check.
    explicit CELL(bool half_unate = false) {
        const DCALC_TIMING_PIN_ID a(cell->create_str_id("a")), b(cell->create_str_id("b")), y(cell->create_str_id("y"));
        cell->create_pin(a, DCALC_PIN_TYPE_INPUT, true);
        cell->create_pin(b, DCALC_PIN_TYPE_INPUT, true);
        cell->create_pin(y, DCALC_PIN_TYPE_OUTPUT, true);
        comb = cell->add_edge(own(a), own(y), CDB_POS_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, half_unate);
        check = cell->add_edge(own(b), own(y), CDB_POS_UNATE, DCALC_TIMING_TYPE_SETUP_HOLD, half_unate);
        // Registers the mode that index 0 in slot() refers to; its name also appears in the
        // multicorner error texts.
        arcs.register_attribute_settings("normal", {});
    }
    // Not a plain lookup: it registers the edge under mode 0 and so changes the module. The
    // content hash goes from 0 to a nonzero value after the first call, even though the corner's
    // own arcs were not touched.
    int slot(DCALC_TIMING_EDGE_ID edge) { return arcs.get_edge_data_map().register_index(edge, 0); }
};

// The base sets the content: table(1) holds the values 1 and 2 at points 0.1 and 0.2, table(5)
// holds 5 and 6. Two calls with the same base give separate objects that compare equal.
DCALC_TIMING_DELAY_LIB_ARRAY table(float base) {
    DCALC_TIMING_DELAY_LIB_ARRAY t;
    t.set_lib_delay({0.1f, 0.2f}, {base, base + 1}, true);
    return t;
}

DCALC_USE_FOR_COMP_MIN_MAX tag(DCALC_DELAY_COMPONENT_ENUM comp, bool min = true, bool max = true) {
    return {comp, min, max};
}

TEST(DcalcPerCornerTimingArcsTest, EqualValuesAreHeldOnceAndOwned) {
    ARCS arcs;
    // t1 and t1_again differ in address but not in content, so the sharing expected below has to
    // go by value and not by pointer.
    const DCALC_TIMING_DELAY_LIB_ARRAY t1 = table(1), t1_again = table(1), t2 = table(5);
    // Four stores follow, three of them with the content of table(1), spread over two slots, two
    // transitions and two stores. That leaves two distinct values to hold.
    arcs.set_templated_delay_data(arcs.m_edge_data, 0, &t1, DCALC_RISE, tag(DELAY_COMPONENT_DELAY));
    arcs.set_templated_delay_data(arcs.m_edge_data, 2, &t1_again, DCALC_FALL, tag(DELAY_COMPONENT_DELAY));
    arcs.set_templated_delay_data(arcs.m_pin_ccs_data, 0, &t1, DCALC_RISE, tag(DELAY_COMPONENT_RECEIVER_CAP1));
    arcs.set_templated_delay_data(arcs.m_edge_data, 2, &t2, DCALC_FALL, tag(DELAY_COMPONENT_SLEW));
    EXPECT_EQ(arcs.m_templated_delays.size(), 2u);
    // Writing slot 2 when just slot 0 existed also creates slot 1, so the index vector has no gap.
    EXPECT_EQ(arcs.m_edge_data.m_index_vec, (std::vector<std::int32_t>{0, 1, 2}));
    const DCALC_TIMING_DELAY_TYPE* shared = arcs.m_edge_data.m_data_vec[0].get(DCALC_RISE).m_delays[0].second;
    EXPECT_NE(shared, &t1);  // a copy the arcs own
    EXPECT_EQ(arcs.m_edge_data.m_data_vec[2].get(DCALC_FALL).m_delays[0].second, shared);
    EXPECT_EQ(arcs.m_pin_ccs_data.m_data_vec[0].get(DCALC_RISE).m_delays[0].second, shared);
    // A value not seen before: had the refused call kept it, the count would rise from 2 to 3.
    const DCALC_TIMING_DELAY_LIB_ARRAY t9 = table(9);
    MSG_EXPECT_INTERNAL_ERROR_IN(
        arcs.set_templated_delay_data(arcs.m_edge_data, 0, &t9, DCALC_RISE, tag(DELAY_COMPONENT_INVALID)), "DCALC",
        "comp_min_max.comp != DELAY_COMPONENT_INVALID", "ddb/dcalc/dcalc_timing_edge_data");
    EXPECT_EQ(arcs.m_templated_delays.size(), 2u);  // the refused value was not kept
    // Destroying the arcs deletes the shared value once (the sanitizers watch).
}

TEST(DcalcPerCornerTimingArcsTest, PinCapacitances) {
    ARCS arcs;
    DCALC_TIMING_DATA<float> one_set;
    one_set[2] = 0.5f;
    arcs.m_pin_capacitances[1] = one_set;
    // Pin 2 has an entry with nothing set and pin 3 has no entry; both must read as four zeros.
    // Pin 1 has one set value, so its data comes back unchanged, invalid markers included.
    arcs.m_pin_capacitances[2] = DCALC_TIMING_DATA<float>();
    const DCALC_TIMING_DATA<float> a = arcs.get_intrinsic_pin_cap(DCALC_TIMING_PIN_ID(1));
    EXPECT_EQ(a[2], 0.5f);
    EXPECT_EQ(a[0], X);  // unset values kept
    for (int pin : {2, 3}) {
        const DCALC_TIMING_DATA<float> zero = arcs.get_intrinsic_pin_cap(DCALC_TIMING_PIN_ID(pin));
        for (int i = 0; i < 4; ++i) EXPECT_EQ(zero[i], 0.0f);
    }
    // Setting index 3 on an empty vector grows it to four elements, and the skipped ones hold the
    // invalid value, not zero.
    arcs.set_moded_cap(3, DCALC_TIMING_DATA<float>(0.25f));
    ASSERT_EQ(arcs.m_moded_cap_data.size(), 4u);
    EXPECT_EQ(arcs.m_moded_cap_data[2][0], X);
    EXPECT_EQ(arcs.m_moded_cap_data[3][3], 0.25f);
}

TEST(DcalcPerCornerTimingArcsTest, ContentHash) {
    {
        DCALC_TIMING_MODULES modules("lab", "rel", DEV_FAMILY_ENUM{}, "key");
        ARCS arcs;
        EXPECT_EQ(arcs.hash_timing_arcs(*modules.create_module("empty")), 0u);
    }
    CELL c;
    ARCS arcs;
    EXPECT_EQ(arcs.hash_timing_arcs(*c.cell), 0u);  // edges without moded data
    // Registering the slot is enough to make the hash nonzero, because the walk follows the
    // module's slots and not the corner's.
    const int s0 = c.slot(c.comb);
    // The literal pins the exact hash, so a change to how it is computed shows up here.
    EXPECT_EQ(arcs.hash_timing_arcs(*c.cell), 0x16BCC3997u);  // a slot this corner lacks: no values
    // The index and data vectors are filled by hand and must stay equally long.
    arcs.m_edge_data.m_index_vec = {0};
    arcs.m_edge_data.m_data_vec.resize(1);
    EXPECT_EQ(arcs.hash_timing_arcs(*c.cell), 0x16BCC3997u);  // the same slot held without values

    // A corner one slot short hashes the missing slot as empty data.
    const DCALC_TIMING_DELAY_FLOAT v(2.0f);
    arcs.set_templated_delay_data(arcs.m_edge_data, s0, &v, DCALC_RISE, tag(DELAY_COMPONENT_DELAY));
    // The module now has two slots while arcs still holds one, which makes this the short corner.
    const int s1 = c.slot(c.check);
    const std::uint64_t short_hash = arcs.hash_timing_arcs(*c.cell);
    ARCS full;
    // The entry is tagged max only, whereas the one in arcs is tagged min and max. Equal hashes
    // therefore also show that the tags are left out.
    full.set_templated_delay_data(full.m_edge_data, s0, &v, DCALC_RISE, tag(DELAY_COMPONENT_DELAY, false, true));
    full.m_edge_data.m_index_vec.push_back(s1);
    full.m_edge_data.m_data_vec.resize(2);
    EXPECT_EQ(full.hash_timing_arcs(*c.cell), short_hash);  // tags do not enter the hash
    // Guards against a hash that ignores values, which would make the equality above hold
    // trivially.
    EXPECT_NE(short_hash, 0x16BCC3997u);
}

TEST(DcalcPerCornerTimingArcsTest, SingleCornerCompleteness) {
    const DCALC_TIMING_DELAY_FLOAT v(1.0f);
    // Default-constructed flags leave the checks on; the five false values below switch off the
    // ones these rows exercise.
    const ARCS::EDGE_DATA_WAIVERS all;
    ARCS::EDGE_DATA_WAIVERS none;
    none = {false, false, false, false, false};
    struct ROW {
        bool check_edge;                  // fill the setup/hold edge instead of the combinational one
        // Excuses a delay entry missing on one transition, as the third row shows. It does not
        // excuse a setup/hold edge whose delay entries are tagged min but not max, as the sixth
        // row shows.
        bool half_unate;                  //
        DCALC_USE_FOR_COMP_MIN_MAX rise;  // one entry on RISE
        bool fall_too;                    // the same entry on FALL
        // A prefix: the edge's printed name is appended before comparing.
        const char* error;                // null: passes
    } rows[] = {
        {false, false, tag(DELAY_COMPONENT_DELAY), false,
         "Edge does not have delay tables for both transitions: MODULE: cell EDGE: "},
        {false, false, tag(DELAY_COMPONENT_SLEW), false,
         "Edge does not have slew tables for both transitions: MODULE: cell EDGE: "},
        {false, true, tag(DELAY_COMPONENT_DELAY), false, nullptr},
        {false, false, tag(DELAY_COMPONENT_DELAY), true, nullptr},
        {true, false, tag(DELAY_COMPONENT_DELAY, true, false), true,
         "Complementary timing types do not exist together: MODULE: cell EDGE: "},
        {true, true, tag(DELAY_COMPONENT_DELAY, true, false), true,
         "Complementary timing types do not exist together: MODULE: cell EDGE: "},
        {true, false, tag(DELAY_COMPONENT_SLEW), false,
         "Edge does not have slew tables for both transitions: MODULE: cell EDGE: "},
        {true, false, tag(DELAY_COMPONENT_SLEW), true, nullptr},  // no delay entries: min/max not needed
    };
    for (const ROW& row : rows) {
        // A fresh cell and fresh arcs per row keep slots and tables from carrying over.
        CELL c(row.half_unate);
        ARCS arcs;
        const DCALC_TIMING_EDGE_ID edge = row.check_edge ? c.check : c.comb;
        const int slot = c.slot(edge);
        arcs.set_templated_delay_data(arcs.m_edge_data, slot, &v, DCALC_RISE, row.rise);
        if (row.fall_too) arcs.set_templated_delay_data(arcs.m_edge_data, slot, &v, DCALC_FALL, row.rise);
        // With the checks off, even the incomplete rows must go through without an error.
        arcs.verify_edge_data_completeness("cell", *c.cell, c.arcs, none);
        if (row.error == nullptr) {
            arcs.verify_edge_data_completeness("cell", *c.cell, c.arcs, all);
            continue;
        }
        const std::string text =
            row.error + c.cell->get_edge_manager().get_edge_str(c.cell->get_string_database(), edge);
        MSG_EXPECT_INTERNAL_ERROR_IN(arcs.verify_edge_data_completeness("cell", *c.cell, c.arcs, all), "DCALC", text,
                                     UNIT);
    }
    // Transition tables on both transitions and no delay table at all, also
    // on an arc that may lack one transition.
    for (const bool half_unate : {false, true}) {
        // Slew tables alone pass on the setup/hold edge in the last row above, but fail on a
        // combinational edge, with an extra text at the end of the message.
        CELL c(half_unate);
        ARCS arcs;
        const int slot = c.slot(c.comb);
        for (const DCALC_WAVEFORM_TYPE_ENUM w : {DCALC_RISE, DCALC_FALL})
            arcs.set_templated_delay_data(arcs.m_edge_data, slot, &v, w, tag(DELAY_COMPONENT_SLEW));
        arcs.verify_edge_data_completeness("cell", *c.cell, c.arcs, none);
        MSG_EXPECT_INTERNAL_ERROR_IN(
            arcs.verify_edge_data_completeness("cell", *c.cell, c.arcs, all), "DCALC",
            "Edge does not have delay tables for both transitions: MODULE: cell EDGE: " +
                c.cell->get_edge_manager().get_edge_str(c.cell->get_string_database(), c.comb) +
                ": it has transition tables and no delay table",
            UNIT);
    }
}

TEST(DcalcPerCornerTimingArcsTest, MulticornerCompletenessAgainstTheCommonModel) {
    const char* rule = "LIB_ARC_IN_DIFFERENT_OPERATING_CONDITIONS_SHOULD_BE_IDENTICAL";
    // The dashboard is shared state, so the test clears it at both ends.
    UDM_DI_DASHBOARD& dashboard = UDM_REPORT::get_di_dashboard();
    dashboard.clear();
    // Without registration the rule would read as -1, like UNKNOWN_RULE below.
    dashboard.register_rule(rule);
    const DCALC_TIMING_DELAY_FLOAT v(1.0f), cap(0.1f);
    CELL c;
    const int s0 = c.slot(c.comb), s1 = c.slot(c.check);
    // The common model marks RISE as present for slots 0 and 1. Its FALL vector has one false
    // element, so slot 1 lies past its end and must count as having no FALL.
    c.arcs.get_edge_data_transition(DCALC_RISE).resize(2, true);
    c.arcs.get_edge_data_transition(DCALC_FALL).resize(1, false);
    const std::string edge1 = c.cell->get_edge_manager().get_edge_str(c.cell->get_string_database(), c.check);
    KTL_HASH_LITE<std::string, bool> results;

    ARCS arcs;
    arcs.set_templated_delay_data(arcs.m_edge_data, s0, &v, DCALC_RISE, tag(DELAY_COMPONENT_DELAY));
    // The module has two slots and the corner one, hence "2 1". This error comes before any rule
    // result is recorded.
    MSG_EXPECT_INTERNAL_ERROR_IN(arcs.verify_multicorner_completeness("cell", *c.cell, c.arcs, results), "DCALC",
                                 "Multicorner check failed for MODULE cell - edge data size mismatch 2 1", UNIT);
    EXPECT_EQ(results.size(), 0u);

    // The sizes now agree, so the check gets as far as the slot itself. A receiver capacitance
    // does not count as edge data, so slot 1 is still reported missing.
    arcs.set_templated_delay_data(arcs.m_edge_data, s1, &cap, DCALC_RISE, tag(DELAY_COMPONENT_RECEIVER_CAP1));
    MSG_EXPECT_INTERNAL_ERROR_IN(
        arcs.verify_multicorner_completeness("cell", *c.cell, c.arcs, results), "DCALC",
        "Multicorner check failed - edge data missing in corner: MODULE: cell EDGE: " + edge1 + " MODE: normal", UNIT);
    EXPECT_FALSE(results[rule]);
    // Status 1 is a recorded failure; the end of the test shows 0 for a pass.
    EXPECT_EQ(dashboard.get_rule_status(rule), 1);

    ARCS other;
    other.set_templated_delay_data(other.m_edge_data, s0, &v, DCALC_RISE, tag(DELAY_COMPONENT_DELAY));
    other.set_templated_delay_data(other.m_edge_data, s1, &v, DCALC_RISE, tag(DELAY_COMPONENT_DELAY));
    // A separate map, so that a size of 0 proves a passing check records nothing.
    KTL_HASH_LITE<std::string, bool> clean;
    other.verify_multicorner_completeness("cell", *c.cell, c.arcs, clean);
    EXPECT_EQ(clean.size(), 0u);
    // RISE still matches the common model; the added FALL slew is a transition the model lacks,
    // and that alone triggers the error.
    other.set_templated_delay_data(other.m_edge_data, s1, &v, DCALC_FALL, tag(DELAY_COMPONENT_SLEW));
    MSG_EXPECT_INTERNAL_ERROR_IN(other.verify_multicorner_completeness("cell", *c.cell, c.arcs, clean), "DCALC",
                                 "Multicorner check failed - edge data has different transition from common model: "
                                 "MODULE: cell EDGE: " +
                                     edge1 + " MODE: normal TRANSITION: FALL",
                                 UNIT);

    // Results the dashboard does not know, and passes under only-failures, change nothing.
    KTL_HASH_LITE<std::string, bool> mixed;
    mixed["UNKNOWN_RULE"] = false;
    mixed[rule] = true;
    // With true, the pass for the known rule is held back, so its earlier failure stays at 1.
    send_di_check_results(mixed, true);
    EXPECT_EQ(dashboard.get_rule_status(rule), 1);
    EXPECT_EQ(dashboard.get_rule_status("UNKNOWN_RULE"), -1);
    // With false the pass is sent too and replaces the failure, taking the status from 1 to 0.
    send_di_check_results(mixed, false);
    EXPECT_EQ(dashboard.get_rule_status(rule), 0);
    dashboard.clear();
}

}  // namespace
