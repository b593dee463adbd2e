// Recognising latches from LUT functions (cofactors, set/reset/enable
// roles and their indices through the nested analysis) and folding an
// enable edge's delays into those of a clock edge.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_lutmask.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_convert_latches.h"
#include "tsm/tdb/tdb_latch_recognition.h"

namespace {

// The mask of an n-input function given per input combination (input k = bit k).
CDB_LUTMASK mask_of(unsigned n, const std::function<bool(unsigned)>& fn) {
    std::uint64_t value = 0;
    for (unsigned j = 0; j < (1u << n); ++j) {
        if (fn(j)) value |= std::uint64_t{1} << j;
    }
    return CDB_LUTMASK(n, value);
}
bool bit(unsigned j, unsigned k) { return ((j >> k) & 1u) != 0; }

}  // namespace

TEST(TdbLatchRecognition, LutMaskCofactorsDropOneInput) {
    const CDB_LUTMASK and2(2, 0x8);
    EXPECT_EQ(and2.make_independent_of(0), CDB_LUTMASK::imask(1, 0));  // a = 1: b
    EXPECT_TRUE(and2.make_independent_of_bar(1).is_gnd());
    EXPECT_FALSE(and2.is_independent_of(1));
    EXPECT_TRUE(and2.is_independent_of(4));  // no such input
    const CDB_LUTMASK mux = mask_of(3, [](unsigned j) { return bit(j, 1) ? bit(j, 2) : bit(j, 0); });
    // Removing input 1 moves input 2 down to 1.
    EXPECT_EQ(mux.make_independent_of(1), CDB_LUTMASK::imask(2, 1));
    EXPECT_EQ(mux.make_independent_of_bar(1), CDB_LUTMASK::imask(2, 0));
    EXPECT_TRUE(CDB_LUTMASK(0, 1).is_vcc());
    EXPECT_TRUE(CDB_LUTMASK(6, ~std::uint64_t{0}).is_vcc());
    EXPECT_TRUE(mask_of(4, [](unsigned) { return true; }).is_vcc());
    EXPECT_EQ(CDB_LUTMASK::imask(6, 5).get_value(), 0xFFFFFFFF00000000ull);
}

TEST(TdbLatchRecognition, CofactorAnalysisFindsTheRolesAndTheirIndices) {
    struct ROLE {
        bool used;
        unsigned index;
        bool high;
    };
    struct CASE {
        const char* what;
        CDB_LUTMASK mask;
        unsigned fb;
        bool latch;
        ROLE s, r, e;
    };
    const ROLE none{false, 0, false};
    const std::vector<CASE> cases = {
        // E ? D : F, E input 0, D input 1, F input 2.
        {"enable high",
         mask_of(3, [](unsigned j) { return bit(j, 0) ? bit(j, 1) : bit(j, 2); }),
         2,
         true,
         none,
         none,
         {true, 0, true}},
        // E ? F : D: the latch is transparent while E is low.
        {"enable low",
         mask_of(3, [](unsigned j) { return bit(j, 0) ? bit(j, 2) : bit(j, 1); }),
         2,
         true,
         none,
         none,
         {true, 0, false}},
        // S | F: a set alone (refused later, not by the analysis).
        {"set only",
         mask_of(2, [](unsigned j) { return bit(j, 0) || bit(j, 1); }),
         1,
         true,
         {true, 0, true},
         none,
         none},
        // (S | F) & !R with R input 0, S input 1, F input 2: the set is found
        // at index 0 of the reduced mask and stored as index 1.
        {"reset then set",
         mask_of(3, [](unsigned j) { return (bit(j, 1) || bit(j, 2)) && !bit(j, 0); }),
         2,
         true,
         {true, 1, true},
         {true, 0, true},
         none},
        // Active-low set before the enable: !S | (E ? D : F), S 0, E 1, D 2, F 3.
        {"set low then enable",
         mask_of(4, [](unsigned j) { return !bit(j, 0) || (bit(j, 1) ? bit(j, 2) : bit(j, 3)); }),
         3,
         true,
         {true, 0, false},
         none,
         {true, 1, true}},
        // a ^ F holds no state.
        {"xor", mask_of(2, [](unsigned j) { return bit(j, 0) != bit(j, 1); }), 1, false, none, none, none},
        // S | (a ^ F): the set found first is dropped when the rest fails.
        {"failed rest",
         mask_of(3, [](unsigned j) { return bit(j, 0) || (bit(j, 1) != bit(j, 2)); }),
         2,
         false,
         {false, 0, true},
         none,
         none},
        {"no inputs", CDB_LUTMASK(0, 1), 0, false, none, none, none},
    };
    for (const CASE& c : cases) {
        TDB_LATCH_INPUT_INFO s(TDB_LATCH_INPUT_INFO::SET), r(TDB_LATCH_INPUT_INFO::RESET),
            e(TDB_LATCH_INPUT_INFO::ENABLE);
        EXPECT_EQ(tdb_check_lutmask_for_latch(c.mask, c.fb, &s, &r, &e), c.latch) << c.what;
        const std::pair<const TDB_LATCH_INPUT_INFO*, const ROLE*> pairs[] = {{&s, &c.s}, {&r, &c.r}, {&e, &c.e}};
        for (const auto& [info, role] : pairs) {
            EXPECT_EQ(info->m_is_used, role->used) << c.what << " " << info->m_type;
            if (role->used || role->high) {
                EXPECT_EQ(info->m_index, role->index) << c.what << " " << info->m_type;
                EXPECT_EQ(info->m_mask_high, role->high) << c.what << " " << info->m_type;
            }
        }
    }
    TDB_LATCH_INPUT_INFO s(TDB_LATCH_INPUT_INFO::SET), r(TDB_LATCH_INPUT_INFO::RESET), e(TDB_LATCH_INPUT_INFO::SET);
    MSG_EXPECT_INTERNAL_ERROR(tdb_check_lutmask_for_latch(CDB_LUTMASK(1, 2), 0, &s, &r, &e), "TDB",
                              "e_info->m_type == TDB_LATCH_INPUT_INFO::ENABLE");
}

TEST(TdbLatchRecognition, EnableDelaysBecomeClockDelaysOfEitherTransition) {
    using D = TDB_EDGE_DELAYS_PS;
    constexpr int U = D::s_unset;
    struct CASE {
        const char* what;
        D in;
        D out;
    };
    // Slots: min rr rf fr ff, max rr rf fr ff.
    const std::vector<CASE> cases = {
        {"positive", {{10, U, U, 12, 40, U, U, 45}}, {{10, 10, 12, 12, 40, 40, 45, 45}}},
        {"negative", {{U, 11, 13, U, U, 41, 43, U}}, {{11, 11, 13, 13, 41, 41, 43, 43}}},
        {"non-unate", {{10, 8, 15, 12, 40, 42, 46, 45}}, {{8, 8, 12, 12, 42, 42, 46, 46}}},
    };
    for (const CASE& c : cases) {
        D d = c.in;
        tdb_adjust_delays_for_latch_clock_edge(d);
        EXPECT_EQ(d, c.out) << c.what;
    }
    D none;
    MSG_EXPECT_INTERNAL_ERROR(tdb_adjust_delays_for_latch_clock_edge(none), "TDB", "left_legal || right_legal");
    D half{{10, U, U, U, 40, U, U, 45}};  // minimum ff missing
    MSG_EXPECT_INTERNAL_ERROR(tdb_adjust_delays_for_latch_clock_edge(half), "TDB",
                              "(left_legal == left_should_be_legal) && (right_legal == right_should_be_legal)");
}
