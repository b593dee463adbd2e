// SRAM index pairs: the invariant's three checks with their fixed report
// lines, the order and equality of pairs and of vectors of pairs.
#include <gtest/gtest.h>

#include <vector>

#include "ddb/dspf/dspf_net_sys.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// The accepted pairs show the three allowed shapes: both above 0, both 0, or both -1. 32767 is the
// largest value of a 16-bit short, so the upper end is covered as well.
TEST(DspfSramIndices, PairsThatKeepTheInvariantConstruct) {
    for (const auto& [a, b] : std::vector<std::pair<short, short>>{{1, 1}, {3, 7}, {32767, 32767}, {0, 0}, {-1, -1}}) {
        const DSPF_SRAM_INDICES pair(a, b);
        EXPECT_EQ(pair.get_sram_index1(), a);
        EXPECT_EQ(pair.get_sram_index2(), b);
    }
}

TEST(DspfSramIndices, EachBrokenInvariantReportsItsCheckAndLine) {
    struct CASE {
        short a, b;
        const char* text;
        int line;
    };
    const CASE cases[] = {
        {5, 0, "m_sram_index2 > 0", 69},
        {5, -1, "m_sram_index2 > 0", 69},
        {0, 2, "m_sram_index2 == 0", 73},
        {0, -1, "m_sram_index2 == 0", 73},
        {-1, 0, "m_sram_index1 == -1 && m_sram_index2 == -1", 76},
        {-1, 4, "m_sram_index1 == -1 && m_sram_index2 == -1", 76},
        {-2, -2, "m_sram_index1 == -1 && m_sram_index2 == -1", 76},
        {-32768, -1, "m_sram_index1 == -1 && m_sram_index2 == -1", 76},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        try {
            const DSPF_SRAM_INDICES pair(c.a, c.b);
            // Reached only if the constructor took the pair; without it a broken pair that
            // constructs would pass unnoticed.
            ADD_FAILURE() << "constructed " << pair.get_sram_index1();
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_EQ(e.get_condition_text(), c.text);
            EXPECT_EQ(e.get_module_tag(), "DSPF");
            EXPECT_EQ(e.get_source_unit(), "h/dspf_net_sys");
            EXPECT_EQ(e.get_line(), c.line);
        }
    }
}

TEST(DspfSramIndices, PairsAndVectorsOrderLexicographically) {
    using P = DSPF_SRAM_INDICES;
    EXPECT_LT(P(-1, -1), P(0, 0));
    EXPECT_LT(P(0, 0), P(1, 1));
    // The second index matters only when the first ones are equal: (1, 9) comes before (2, 1)
    // although 9 is above 1.
    EXPECT_LT(P(1, 9), P(2, 1));
    EXPECT_FALSE(P(2, 1) < P(1, 9));
    EXPECT_LT(P(1, 2), P(1, 3));
    EXPECT_FALSE(P(1, 3) < P(1, 3));
    EXPECT_EQ(P(3, 7), P(3, 7));
    EXPECT_FALSE(P(3, 7) == P(3, 8));
    // A vector that is a proper prefix of another is the smaller one.
    EXPECT_LT(std::vector<P>{P(1, 1)}, (std::vector<P>{P(1, 1), P(0, 0)}));
    EXPECT_EQ(std::vector<P>{}, std::vector<P>{});
    EXPECT_NE(std::vector<P>{P(1, 1)}, (std::vector<P>{P(1, 1), P(0, 0)}));
}

}  // namespace
