// Edge delays and unateness of a module's arc asked by names.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_timing_netlist_test_model.h"

namespace {

constexpr float X = DCALC_TIMING_DATA_INVALID_VALUE;

// The corner tables at their first breakpoints (transition 0.01, load
// 0.002): slot s gives 0.001 + 0.5 s for a rising output, 0.25 more for a
// falling one; slot 1 has no minimum (its tables serve the maximum only).
constexpr float TRANSITION = 0.01f;
constexpr float LOAD = 0.002f;

struct QUERY_FIXTURE : DCALC_NETLIST_FIXTURE {
    QUERY_FIXTURE() : netlist(make_netlist()) {}

    // Adds an edge of the cell with data of mode `mode` in the next slot.
    void add_cell_edge(const char* from, const char* to, CDB_UNATENESS_ENUM unateness, DCALC_TIMING_TYPE_ENUM type,
                       int mode) {
        DCALC_TIMING_BLOCK_INFO* module = cell();
        const DCALC_TIMING_PIN_ID a(module->get_str_id(from)), z(module->get_str_id(to));
        const DCALC_TIMING_EDGE_ID edge = module->add_edge({{}, a}, {{}, z}, unateness, type, false);
        DCALC_TIMING_ARCS& arcs = module->get_timing_arcs();
        arcs.get_edge_data_map().register_index(edge, mode);
        arcs.get_edge_data_map().setup_mode_to_data_index_mapping(arcs.get_mode_count());
    }

    std::vector<float> delays(const char* mode, const char* from, const char* to,
                              DCALC_TIMING_TYPE_ENUM type = DCALC_TIMING_TYPE_COMBINATIONAL,
                              std::vector<float> start = {}) {
        std::string error;
        EXPECT_TRUE(netlist->get_edge_delays("cell", mode, from, to, TRANSITION, LOAD, type, start, error)) << error;
        EXPECT_EQ(error, "");
        return start;
    }

    std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> netlist;
};

// Equal slot by slot: the marker exactly, values to float rounding.
::testing::AssertionResult same_delays(const std::vector<float>& actual, const std::vector<float>& expected) {
    bool same = actual.size() == expected.size();
    for (std::size_t i = 0; same && i < actual.size(); ++i) {
        same = expected[i] == X ? actual[i] == X : std::abs(actual[i] - expected[i]) < 1e-6f;
    }
    if (same) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    for (const float v : actual) failure << v << " ";
    return failure;
}

}  // namespace

TEST(DcalcNetlistQueries, DelaysFillTheSlotsOfTheArcsThatExist) {
    QUERY_FIXTURE f;
    // a -> z is positive unate (slot 0 in m_fast): RR and FF only.
    EXPECT_TRUE(
        same_delays(f.delays("m_fast", "a", "z"), std::vector<float>{0.001f, X, X, 0.251f, 0.001f, X, X, 0.251f}));
    // b -> z is negative unate (slot 1 in m_slow): the rising output is FR,
    // the falling RF; the slot has no minimum tables.
    EXPECT_TRUE(same_delays(f.delays("m_slow", "b", "z"), std::vector<float>{X, X, X, X, X, 0.751f, 0.501f, X}));
    // An arc without data in the mode, an unknown pin and another type leave
    // the given values alone; the vector is cut or grown to eight.
    EXPECT_TRUE(same_delays(f.delays("m_slow", "a", "z", DCALC_TIMING_TYPE_COMBINATIONAL, {1, 2, 3}),
                            std::vector<float>{1, 2, 3, X, X, X, X, X}));
    EXPECT_EQ(f.delays("m_fast", "nosuch", "z", DCALC_TIMING_TYPE_COMBINATIONAL, std::vector<float>(10, 7.0f)),
              std::vector<float>(8, 7.0f));
    EXPECT_EQ(f.delays("m_fast", "a", "z", DCALC_TIMING_TYPE_TCO), std::vector<float>(8, X));
}

TEST(DcalcNetlistQueries, ClockedArcsSwapTheFallingOutputIntoTheRisingClockSlots) {
    QUERY_FIXTURE f;
    f.add_cell_edge("a", "z", CDB_POS_UNATE, DCALC_TIMING_TYPE_TCO, 0);  // slot 2: 1.001 rise, 1.251 fall
    f.add_cell_edge("b", "z", CDB_NEG_UNATE, DCALC_TIMING_TYPE_TCO, 0);  // slot 3: 1.501 rise, 1.751 fall
    // Positive FALL (FF) goes to RF, negative FALL (RF) to FF.
    EXPECT_TRUE(same_delays(f.delays("m_fast", "a", "z", DCALC_TIMING_TYPE_TCO),
                            std::vector<float>{1.001f, 1.251f, X, X, 1.001f, 1.251f, X, X}));
    EXPECT_TRUE(same_delays(f.delays("m_fast", "b", "z", DCALC_TIMING_TYPE_TCO),
                            std::vector<float>{X, X, 1.501f, 1.751f, X, X, 1.501f, 1.751f}));
}

TEST(DcalcNetlistQueries, UnatenessFromTheArcsThatExist) {
    QUERY_FIXTURE f;
    f.add_cell_edge("a", "z", CDB_NEG_UNATE, DCALC_TIMING_TYPE_COMBINATIONAL, 0);
    const struct {
        const char *from, *to, *mode;
        CDB_UNATENESS_ENUM expected;
    } cases[] = {
        {"a", "z", "m_fast", CDB_NON_UNATE},  // both arcs
        {"a", "z", "m_slow", CDB_NON_UNATE},  // the mode takes no part in the lookup
        {"b", "z", "m_fast", CDB_NEG_UNATE},
        {"z", "a", "m_fast", CDB_INDEPENDENT_UNATE},
        {"nosuch", "z", "m_fast", CDB_INDEPENDENT_UNATE},
    };
    for (const auto& c : cases) {
        CDB_UNATENESS_ENUM unateness = CDB_POS_UNATE;
        std::string error;
        EXPECT_TRUE(f.netlist->get_edge_unateness("cell", c.mode, c.from, c.to, DCALC_TIMING_TYPE_COMBINATIONAL,
                                                  unateness, error));
        EXPECT_EQ(unateness, c.expected) << c.from << " -> " << c.to;
    }
}

TEST(DcalcNetlistQueries, UnknownModuleModeOrCornerFail) {
    QUERY_FIXTURE f;
    std::vector<float> delays;
    CDB_UNATENESS_ENUM unateness = CDB_POS_UNATE;
    std::string error;
    EXPECT_FALSE(f.netlist->get_edge_delays("nosuch", "m_fast", "a", "z", TRANSITION, LOAD,
                                            DCALC_TIMING_TYPE_COMBINATIONAL, delays, error));
    EXPECT_EQ(error, "module nosuch does not exists in netlist");
    EXPECT_TRUE(delays.empty()) << "the module is checked before the vector is sized";

    error.clear();
    EXPECT_FALSE(f.netlist->get_edge_delays("cell", "m_none", "a", "z", TRANSITION, LOAD,
                                            DCALC_TIMING_TYPE_COMBINATIONAL, delays, error));
    EXPECT_EQ(error, "block cell does not have a mode m_none");
    EXPECT_EQ(delays, std::vector<float>(8, X));

    error.clear();
    EXPECT_FALSE(
        f.netlist->get_edge_unateness("cell", "m_none", "a", "z", DCALC_TIMING_TYPE_COMBINATIONAL, unateness, error));
    EXPECT_EQ(error, "block cell does not have a mode m_none");
    error.clear();
    EXPECT_FALSE(
        f.netlist->get_edge_unateness("nosuch", "m_fast", "a", "z", DCALC_TIMING_TYPE_COMBINATIONAL, unateness, error));
    EXPECT_EQ(error, "module nosuch does not exists in netlist");

    // Without a corner there is no edge data: the module counts as missing.
    DCALC_TIMING_NETLIST_IMPL cornerless{DCALC_TIMING_MODULES_INTERFACE(f.model.get())};
    error.clear();
    EXPECT_FALSE(cornerless.get_edge_delays("cell", "m_fast", "a", "z", TRANSITION, LOAD,
                                            DCALC_TIMING_TYPE_COMBINATIONAL, delays, error));
    EXPECT_EQ(error, "module cell does not exists in netlist");
}
