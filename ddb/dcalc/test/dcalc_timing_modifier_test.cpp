// Timing modifiers: the three formulas with unset positions, the kinds and
// scale factors of the family, the wrong-quadruple errors, and the filing of
// the collection.
#include "ddb/dcalc/dcalc_timing_modifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Builds modifiers of each kind, gives them known quadruples and compares what they compute,
// report and how they are filed. The first two tests are table driven: a row pairs a modifier with
// its expected outcome, and one loop runs the same checks on every row. The third fills one
// collection step by step, so its checks depend on the order of the calls before them. The
// expected internal errors are looked up under UNIT, which names the timing database unit, not the
// modifier header.
constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_database";
const float X = DCALC_TIMING_DATA_INVALID_VALUE;

TEST(DcalcTimingModifierTest, FormulasTreatUnsetPositionsOneByOne) {
    // The unset positions differ on purpose: the first is unset only in the modifier, the third
    // only in the target, the second and fourth in neither. An expected quadruple thus shows which
    // side's gap matters.
    const DCALC_TIMING_DATA<float> target = dcalc_quad(1, 2, X, 4);
    const DCALC_TIMING_DATA<float> mine = dcalc_quad(X, 10, 10, 10);
    struct ROW {
        std::unique_ptr<DCALC_TIMING_MODIFIER> modifier;
        DCALC_TIMING_DATA<float> expected;
    };
    std::vector<ROW> rows;
    // Takes ownership of the raw pointer; the row's unique_ptr frees it when the test ends.
    auto add = [&](auto* modifier, DCALC_TIMING_DATA<float> expected) {
        modifier->m_data = mine;
        rows.push_back({std::unique_ptr<DCALC_TIMING_MODIFIER>(modifier), expected});
    };
    // An offset needs both sides set: 2 + 10 = 12 and 4 + 10 = 14, while a gap on either side
    // leaves the result unset.
    add(new DCALC_TIMING_OFFSET_MODIFIER("o"), dcalc_quad(X, 12, X, 14));
    add(new DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER("s"), dcalc_quad(X, 12, X, 14));
    add(new DCALC_TIMING_TCO_OFFSET_MODIFIER("t"), dcalc_quad(X, 12, X, 14));
    // Scaling has the same rule for gaps: 2 * 10 = 20 and 4 * 10 = 40.
    add(new DCALC_TIMING_SCALE_MODIFIER("sc", 0), dcalc_quad(X, 20, X, 40));
    add(new DCALC_TIMING_TCO_SCALE_MODIFIER("ts"), dcalc_quad(X, 20, X, 40));
    add(new DCALC_TIMING_WIRE_SCALE_MODIFIER("w"), dcalc_quad(X, 20, X, 40));
    add(new DCALC_TIMING_CELL_SCALE_MODIFIER("c"), dcalc_quad(X, 20, X, 40));
    add(new DCALC_TIMING_CONSTANT_MODIFIER("k"), mine);  // replace, unset included
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.modifier->description());
        // modify() changes its argument in place, so each row starts from a fresh copy of the
        // target.
        DCALC_TIMING_DATA<float> delays = target;
        row.modifier->modify(delays);
        dcalc_expect_quad(delays, row.expected);
        DCALC_TIMING_DATA<float> transitions = target;
        MSG_EXPECT_INTERNAL_ERROR_IN(row.modifier->modify_transitions(transitions), "DCALC",
                                     "Undefined transition time modifier", UNIT);
    }
    // The mirror image of the rows above: this kind accepts transitions and refuses delays. It
    // replaces like the constant modifier, so the first position goes from 1 to unset and the
    // third from unset to 10.
    DCALC_TIMING_INPUT_TRANSISTION_MODIFIER input("in");
    input.m_data = mine;
    DCALC_TIMING_DATA<float> transitions = target;
    input.modify_transitions(transitions);
    dcalc_expect_quad(transitions, mine);
    MSG_EXPECT_INTERNAL_ERROR_IN(input.modify(transitions), "DCALC", "Undefined delay modifier", UNIT);
}

TEST(DcalcTimingModifierTest, KindsAndScaleFactors) {
    // Plain functions, not pointers to members: the bounds sanitizer of g++ misreads calls through
    // pointers to virtual members as indexing the array they come from.
    using PREDICATE = bool (*)(const DCALC_TIMING_MODIFIER&);
    // The order matters: a row's kind is an index into this array, and the loop below runs over
    // exactly these nine entries.
    const PREDICATE predicates[] = {
        [](const DCALC_TIMING_MODIFIER& m) { return m.input_transition_modifier(); },
        [](const DCALC_TIMING_MODIFIER& m) { return m.setup_hold_time_modifier(); },
        [](const DCALC_TIMING_MODIFIER& m) { return m.tco_offset_modifier(); },
        [](const DCALC_TIMING_MODIFIER& m) { return m.tco_scale_modifier(); },
        [](const DCALC_TIMING_MODIFIER& m) { return m.wire_scale_modifier(); },
        [](const DCALC_TIMING_MODIFIER& m) { return m.cell_scale_modifier(); },
        [](const DCALC_TIMING_MODIFIER& m) { return m.eol_modifier(); },
        [](const DCALC_TIMING_MODIFIER& m) { return m.ocv_modifier(); },
        [](const DCALC_TIMING_MODIFIER& m) { return m.psij_modifier(); },
    };
    const DCALC_TIMING_DATA<float> data = dcalc_quad(1.1f, 1.2f, 1.3f, 1.4f);
    // The factors come out with the pairs swapped: the third and fourth arguments of dcalc_quad
    // first, then the first and second. Four distinct values make any other order fail.
    const std::array<float, 4> own = {1.3f, 1.4f, 1.1f, 1.2f};
    const std::array<float, 4> ones = {1, 1, 1, 1};
    struct ROW {
        std::shared_ptr<DCALC_TIMING_MODIFIER> modifier;
        int kind;  // the one true predicate, -1 for none
        // False means ones are expected even though m_data is set. That includes the TCO scale
        // modifier, which does multiply in modify().
        bool own_factor;
    };
    auto with_data = [&](auto* m) {
        m->m_data = data;
        return std::shared_ptr<DCALC_TIMING_MODIFIER>(m);
    };
    // The second argument of the scale modifier selects its predicate: 1 is eol, 2 ocv, 3 psij,
    // and 0 none of them.
    const ROW rows[] = {
        {with_data(new DCALC_TIMING_INPUT_TRANSISTION_MODIFIER("a")), 0, false},
        {with_data(new DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER("b")), 1, false},
        {with_data(new DCALC_TIMING_TCO_OFFSET_MODIFIER("c")), 2, false},
        {with_data(new DCALC_TIMING_TCO_SCALE_MODIFIER("d")), 3, false},
        {with_data(new DCALC_TIMING_WIRE_SCALE_MODIFIER("e")), 4, true},
        {with_data(new DCALC_TIMING_CELL_SCALE_MODIFIER("f")), 5, true},
        {with_data(new DCALC_TIMING_SCALE_MODIFIER("g", 1)), 6, true},
        {with_data(new DCALC_TIMING_SCALE_MODIFIER("h", 2)), 7, true},
        {with_data(new DCALC_TIMING_SCALE_MODIFIER("i", 3)), 8, true},
        {with_data(new DCALC_TIMING_SCALE_MODIFIER("j", 0)), -1, true},
        {with_data(new DCALC_TIMING_OFFSET_MODIFIER("k")), -1, false},
        {with_data(new DCALC_TIMING_CONSTANT_MODIFIER("l")), -1, false},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.modifier->description());
        // Checks the false answers as well as the true one; with kind -1 no index matches, so all
        // nine must be false.
        for (int p = 0; p < 9; ++p) EXPECT_EQ(predicates[p](*row.modifier), p == row.kind) << p;
        EXPECT_EQ(row.modifier->get_scale_factor(), row.own_factor ? own : ones);
    }
}

TEST(DcalcTimingModifierTest, CollectionFilesByKindAndFindsTheSingleScaleModifiers) {
    DCALC_TIMING_MODIFIER_COLLECTION collection;
    auto* input = new DCALC_TIMING_INPUT_TRANSISTION_MODIFIER("in");
    auto* hold = new DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER("hold");
    auto* tco = new DCALC_TIMING_TCO_OFFSET_MODIFIER("tco");
    auto* tco_scale = new DCALC_TIMING_TCO_SCALE_MODIFIER("tco_scale");
    auto* wire = new DCALC_TIMING_WIRE_SCALE_MODIFIER("wire");
    auto* cell = new DCALC_TIMING_CELL_SCALE_MODIFIER("cell");
    auto* eol = new DCALC_TIMING_SCALE_MODIFIER("eol", 1);
    auto* offset = new DCALC_TIMING_OFFSET_MODIFIER("offset");
    // The list type is spelled out because the pointers have different types, from which no common
    // element type would be deduced.
    for (DCALC_TIMING_MODIFIER* m :
         std::initializer_list<DCALC_TIMING_MODIFIER*>{input, hold, tco, tco_scale, wire, cell, eol, offset})
        collection.add_modifier(m);
    using LIST = std::vector<DCALC_TIMING_MODIFIER*>;
    EXPECT_EQ(collection.m_all_modifiers.size(), 8u);
    EXPECT_EQ(collection.m_transition_time_modifiers, LIST{input});
    EXPECT_EQ(collection.m_setup_hold_offset_modifiers, LIST{hold});
    EXPECT_EQ(collection.m_tco_offset_modifiers, LIST{tco});
    EXPECT_EQ(collection.m_tco_scale_modifiers, LIST{tco_scale});
    EXPECT_EQ(collection.m_wire_scale_modifiers, LIST{wire});
    EXPECT_EQ(collection.m_cell_scale_modifiers, LIST{cell});
    // Scale modifiers of the eol kind and plain offsets share this list, in the order they were
    // added. The extra parentheses keep the macro from splitting its argument at the comma.
    EXPECT_EQ(collection.m_edge_modifiers, (LIST{eol, offset}));
    EXPECT_EQ(collection.get_eol_modifier(), eol);
    // A kind that was never added gives null, not an error.
    EXPECT_EQ(collection.get_ocv_modifier(), nullptr);
    // Adding a second eol modifier is accepted; the duplicate is reported only when the single one
    // is asked for.
    collection.add_modifier(new DCALC_TIMING_SCALE_MODIFIER("eol2", 1));
    MSG_EXPECT_INTERNAL_ERROR_IN(collection.get_eol_modifier(), "DCALC", "mod == NULL", UNIT);
    // The local pointers above dangle from here on, so only the emptied lists are checked.
    collection.delete_modifiers();  // LeakSanitizer sees every modifier freed
    EXPECT_TRUE(collection.m_all_modifiers.empty());
    EXPECT_TRUE(collection.m_edge_modifiers.empty());
    EXPECT_TRUE(collection.m_transition_time_modifiers.empty());
}

}  // namespace
