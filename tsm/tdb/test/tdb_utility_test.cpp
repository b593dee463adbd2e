// Legal-delay arithmetic, path sums and reports, the depth-first trace and
// the dedicated reference-clock check.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_utility.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

namespace {

using DU = TDB_DELAY_UTILITY;
using RFD = TDB_DELAY_UTILITY::RISE_FALL_DELAY;
constexpr int UNSET = TDB_UNSET_DELAY;
constexpr int BIG = 2147483647;

TEST(TdbDelayUtility, LegalArithmetic) {
    struct CASE {
        const char* what;
        int got;
        int expected;
    };
    const CASE cases[] = {
        {"add illegal second", DU::add_if_legal(5, BIG), UNSET},
        {"add unset first", DU::add_if_legal(UNSET, 3), UNSET},
        {"add negative", DU::add_if_legal(-4, 3), -1},
        {"add beyond the int range", DU::add_if_legal(2000000000, 2000000000), UNSET},
        {"min absent first", DU::time_min_legal_delay(UNSET, 7), 7},
        {"min absent second", DU::time_min_legal_delay(7, UNSET), 7},
        {"min with the big value", DU::time_min_legal_delay(BIG, 7), 7},
        {"min both absent", DU::time_min_legal_delay(UNSET, UNSET), UNSET},
        {"max absent first", DU::time_max_legal_delay(UNSET, 7), 7},
        {"max with the big value", DU::time_max_legal_delay(BIG, 7), BIG},
        {"max negative", DU::time_max_legal_delay(-3, -9), -3},
    };
    for (const CASE& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;
    EXPECT_FALSE(DU::is_legal_time(UNSET));
    EXPECT_FALSE(DU::is_legal_time(BIG));
    EXPECT_TRUE(DU::is_legal_time(-5));
    EXPECT_FALSE(DU::is_partly_legal_rise_fall_delay(RFD::ILLEGAL_VALUE));
    EXPECT_TRUE(DU::is_partly_legal_rise_fall_delay(RFD::INITIAL_VALUE));
    // Only the fields the unateness gives meaning to count.
    EXPECT_FALSE(DU::is_partly_legal_rise_fall_delay(RFD{UNSET, 4, 4, UNSET, 0}));
    EXPECT_FALSE(DU::is_partly_legal_rise_fall_delay(RFD{4, UNSET, UNSET, 4, 1}));
    EXPECT_TRUE(DU::is_partly_legal_rise_fall_delay(RFD{UNSET, UNSET, 4, UNSET, 3}));
}

class TdbUtility : public ::testing::Test {
  protected:
    TDB_NODE* node(const std::string& name, TDB_NODE_OBJ_TYPE type = TDB_NODE_OBJ_COMB) {
        auto* info = new TDB_MOCK_NODE_INFO;
        info->set_name(name);
        return nl.create_node(type, info, -1, false, -1);
    }
    TDB_EDGE* edge(TDB_NODE* src, TDB_NODE* dst, TDB_EDGE_FANIN_TYPE type = TDB_EDGE_FANIN_ASYNCH) {
        return nl.create_edge_internal(src, dst, type, -1);
    }
    // An edge of the unateness with the four maximum and the four minimum
    // delays (RR, RF, FR, FF; unset where the unateness has no record).
    TDB_EDGE* delay_edge(CDB_UNATENESS_ENUM u, std::array<int, 4> max, std::array<int, 4> min) {
        TDB_EDGE* e =
            edge(node("s" + std::to_string(nl.get_num_nodes())), node("d" + std::to_string(nl.get_num_nodes())));
        e->set_unateness(&nl, u);
        TDB_EDGE_DELAYS_PS all;
        for (std::size_t i = 0; i < 4; ++i) {
            all[i] = min[i];
            all[4 + i] = max[i];
        }
        e->set_or_add_all_delays(all, false, corner());
        return e;
    }
    TDB_CORNER* corner() { return nl.get_current_internal_corner(); }
    std::vector<const TDB_NODE*> trace(const TDB_NODE* src, const TDB_NODE* dst, TDB_UTILITY::TRACE_DIRECTION dir,
                                       unsigned max_depth, bool skip_cut = true, bool clocks = false,
                                       bool* found = nullptr) {
        TDB_UTILITY util;
        util.m_max_depth = max_depth;
        std::vector<const TDB_EDGE*> path;
        const bool ok =
            util.trace_helper_src_to_dst_dfs(&nl, path, src, TDB_UTILITY::THROUGH_CONDITION_NONE(),
                                             TDB_UTILITY::STOP_CONDITION_REACH_NODE{dst}, dir, skip_cut, clocks, 0);
        if (found != nullptr) *found = ok;
        EXPECT_EQ(ok, !path.empty());
        std::vector<const TDB_NODE*> nodes;
        for (const TDB_EDGE* e : path) nodes.push_back(e->get_src_node(&nl));
        return nodes;
    }

    TDB_NETLIST nl;
};

// The accumulation by unateness, maximum and minimum at once.
TEST_F(TdbUtility, RiseFallSumsFollowUnateness) {
    const TDB_EDGE* pos = delay_edge(CDB_POS_UNATE, {100, UNSET, UNSET, 120}, {90, UNSET, UNSET, 110});
    const TDB_EDGE* neg = delay_edge(CDB_NEG_UNATE, {UNSET, 20, 10, UNSET}, {UNSET, 2, 1, UNSET});
    RFD max = RFD::INITIAL_VALUE, min = RFD::INITIAL_VALUE;
    DU::sum_rr_fr_rf_ff_delays({pos}, corner(), max, min);
    EXPECT_EQ(max.m_rr, 100);
    EXPECT_EQ(max.m_ff, 120);
    EXPECT_EQ(max.m_unateness, 0);
    EXPECT_EQ(min.m_rr, 90);
    DU::sum_rr_fr_rf_ff_delays({neg, nullptr}, corner(), max, min);
    EXPECT_EQ(max.m_fr, 130);
    EXPECT_EQ(max.m_rf, 120);
    EXPECT_EQ(max.m_unateness, 1);
    EXPECT_EQ(min.m_fr, 111);
    EXPECT_EQ(min.m_rf, 92);
    // Two inversions are positive again: rr from rf + FR, ff from fr + RF.
    DU::sum_rr_fr_rf_ff_delays({neg}, corner(), max, min);
    EXPECT_EQ(max.m_rr, 130);
    EXPECT_EQ(max.m_ff, 150);
    EXPECT_EQ(max.m_unateness, 0);

    // A non-unate step on a non-unate path: the better candidate per field,
    // the other candidate when one is absent.
    const TDB_EDGE* non = delay_edge(CDB_NON_UNATE, {1, 2, 3, 4}, {1, 2, 3, 4});
    const RFD acc{5, UNSET, 50, 60, 2};
    const RFD hi = DU::add_rr_fr_rf_ff_delay(acc, non, corner(), TDB_MAX);
    const RFD lo = DU::add_rr_fr_rf_ff_delay(acc, non, corner(), TDB_MIN);
    EXPECT_EQ(hi.m_rr, 6);  // rf + FR absent, rr + RR
    EXPECT_EQ(lo.m_rr, 6);
    EXPECT_EQ(hi.m_rf, 7);   // rf + FF absent, rr + RF
    EXPECT_EQ(hi.m_fr, 63);  // max(fr + RR, ff + FR)
    EXPECT_EQ(lo.m_fr, 51);
    EXPECT_EQ(hi.m_ff, 64);  // max(fr + RF, ff + FF)
    EXPECT_EQ(lo.m_ff, 52);
    EXPECT_EQ(hi.m_unateness, 2);
    // A positive step on a positive path with an unset delay leaves that field unset.
    const TDB_EDGE* half = delay_edge(CDB_POS_UNATE, {UNSET, UNSET, UNSET, 3}, {UNSET, UNSET, UNSET, 3});
    const RFD partial = DU::add_rr_fr_rf_ff_delay(RFD::INITIAL_VALUE, half, corner(), TDB_MAX);
    EXPECT_EQ(partial.m_rr, UNSET);
    EXPECT_EQ(partial.m_ff, 3);
}

// Float path sums: eight zeros for an empty path; the spreads of every edge
// added in; unset slots stay unset; the report's delay text.
TEST_F(TdbUtility, PathSumsAndReport) {
    TDB_UTILITY util;
    TDB_EDGE_MIN_MAX_SPREAD spread{1, 2, 3, 4};
    const TAPI_TIMING_EDGE_DELAYS empty = util.sum_delays_on_path({}, corner(), &spread);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(empty[i], 0.0f);
    EXPECT_EQ(spread.m_rr_spread, 1);

    TDB_EDGE* a = delay_edge(CDB_POS_UNATE, {100, UNSET, UNSET, 200}, {50, UNSET, UNSET, 60});
    TDB_EDGE* b = delay_edge(CDB_NEG_UNATE, {UNSET, 10, 20, UNSET}, {UNSET, 1, 2, UNSET});
    a->set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_EOL, TDB_EDGE_MIN_MAX_SPREAD{5, 0, 0, 0}, corner());
    b->set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, TDB_EDGE_MIN_MAX_SPREAD{7, 0, 0, 1}, corner());
    const TAPI_TIMING_EDGE_DELAYS sum = util.sum_delays_on_path({a, b}, corner(), &spread);
    using D = TAPI_TIMING_EDGE_DELAYS;
    // After a: RR = FR = 100, FF = RF = 200; b inverts: rises end from falls.
    EXPECT_FLOAT_EQ(sum[D::MAX_RR], 220e-12f);
    EXPECT_FLOAT_EQ(sum[D::MAX_RF], 110e-12f);
    EXPECT_FLOAT_EQ(sum[D::MIN_RR], 62e-12f);
    EXPECT_EQ(spread.m_rr_spread, 13);
    EXPECT_EQ(spread.m_ff_spread, 5);

    TDB_EDGE* none = delay_edge(CDB_POS_UNATE, {UNSET, UNSET, UNSET, UNSET}, {UNSET, UNSET, UNSET, UNSET});
    const TAPI_TIMING_EDGE_DELAYS unset = TDB_UTILITY::get_delay_given_edge(none, corner());
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(unset[i], DTM_ILLEGAL_FLOAT_DELAY);
    std::string text;
    unset.dump(text);
    EXPECT_EQ(text, "no valid delays");
    const TAPI_TIMING_EDGE_DELAYS through = util.sum_delays_on_path({a, none}, corner(), nullptr);
    EXPECT_EQ(through[D::MAX_RR], DTM_ILLEGAL_FLOAT_DELAY);
    util.dump_delays_on_path({a, none}, corner());  // debug lines only
}

// A register walks one fan-in group; no group ends the call; cut edges are
// skipped on request; the first path in list order (newest edge first) wins;
// the path runs from the stop node to src.
TEST_F(TdbUtility, TraceRulesAndOrder) {
    TDB_NODE* clk = node("clk");
    TDB_NODE* d = node("d");
    TDB_NODE* mid = node("mid");
    TDB_NODE* reg = node("reg", TDB_NODE_OBJ_REG);
    edge(clk, reg, TDB_EDGE_FANIN_CLOCK);
    edge(clk, mid);
    bool found = true;
    EXPECT_TRUE(trace(reg, clk, TDB_UTILITY::TRACE_FANIN, 10, true, false, &found).empty());
    EXPECT_FALSE(found);
    EXPECT_EQ(trace(reg, clk, TDB_UTILITY::TRACE_FANIN, 10, true, true), (std::vector<const TDB_NODE*>{clk}));

    edge(mid, reg, TDB_EDGE_FANIN_SYNCH);
    EXPECT_EQ(trace(reg, clk, TDB_UTILITY::TRACE_FANIN, 10), (std::vector<const TDB_NODE*>{clk, mid}));
    EXPECT_TRUE(trace(reg, clk, TDB_UTILITY::TRACE_FANIN, 1).empty());  // two edges away

    // A newer edge into mid from d, which clk also feeds: the newer route is found first.
    TDB_EDGE* cut = edge(d, mid);
    edge(clk, d);
    EXPECT_EQ(trace(reg, clk, TDB_UTILITY::TRACE_FANIN, 10), (std::vector<const TDB_NODE*>{clk, d, mid}));
    cut->set_flags(TDB_EDGE_CUT_FLAG);
    EXPECT_EQ(trace(reg, clk, TDB_UTILITY::TRACE_FANIN, 10), (std::vector<const TDB_NODE*>{clk, mid}));
    EXPECT_EQ(trace(reg, clk, TDB_UTILITY::TRACE_FANIN, 10, false), (std::vector<const TDB_NODE*>{clk, d, mid}));
    // Fan-out: with the signal, appended from the far end back.
    EXPECT_EQ(trace(clk, reg, TDB_UTILITY::TRACE_FANOUT, 10), (std::vector<const TDB_NODE*>{mid, clk}));
    EXPECT_EQ(trace(clk, reg, TDB_UTILITY::TRACE_FANOUT, 10, false), (std::vector<const TDB_NODE*>{mid, d, clk}));

    TDB_UTILITY util;
    std::vector<const TDB_EDGE*> path;
    EXPECT_THROW(util.trace_helper_src_to_dst_dfs(&nl, path, nullptr, TDB_UTILITY::THROUGH_CONDITION_NONE(),
                                                  TDB_UTILITY::STOP_CONDITION_REACH_NODE{clk}, TDB_UTILITY::TRACE_FANIN,
                                                  true, false, 0),
                 std::exception);
    EXPECT_THROW(util.trace_helper_src_to_dst_dfs(&nl, path, reg, TDB_UTILITY::THROUGH_CONDITION_NONE(),
                                                  TDB_UTILITY::STOP_CONDITION_REACH_NODE{clk},
                                                  static_cast<TDB_UTILITY::TRACE_DIRECTION>(2), true, false, 0),
                 std::exception);
}

// The depth limit on a chain and on a loop.
TEST_F(TdbUtility, TraceDepthLimitAndLoops) {
    std::vector<TDB_NODE*> chain{node("n0")};
    for (int i = 1; i <= 11; ++i) {
        chain.push_back(node("n" + std::to_string(i)));
        edge(chain[i - 1], chain[i]);
    }
    EXPECT_EQ(trace(chain[10], chain[0], TDB_UTILITY::TRACE_FANIN, 10).size(), 10u);
    EXPECT_TRUE(trace(chain[11], chain[0], TDB_UTILITY::TRACE_FANIN, 10).empty());
    TDB_NODE* a = node("a");
    TDB_NODE* b = node("b");
    edge(a, b);
    edge(b, a);
    EXPECT_TRUE(trace(a, chain[0], TDB_UTILITY::TRACE_FANIN, 40).empty());
}

// Remembering failed nodes by depth changes no result: every pair of nodes
// of a reconvergent graph with back edges gives the path of a plain search.
// A depth limit past what a call stack holds: the path down a chain of a
// million nodes, in both directions.
TEST_F(TdbUtility, TraceAlongAMillionNodeChain) {
    constexpr int NODES = 1000000;
    std::vector<TDB_NODE*> chain{node("n0")};
    for (int i = 1; i < NODES; ++i) {
        chain.push_back(node("n" + std::to_string(i)));
        edge(chain[chain.size() - 2], chain.back());
    }
    const std::vector<const TDB_NODE*> down = trace(chain[0], chain.back(), TDB_UTILITY::TRACE_FANOUT, 2 * NODES);
    ASSERT_EQ(down.size(), static_cast<std::size_t>(NODES - 1));
    EXPECT_EQ(down.front(), chain[NODES - 2]);  // the edge into the stop node first
    EXPECT_EQ(down.back(), chain[0]);
    EXPECT_EQ(trace(chain.back(), chain[0], TDB_UTILITY::TRACE_FANIN, 2 * NODES).size(),
              static_cast<std::size_t>(NODES - 1));
    EXPECT_TRUE(trace(chain[0], chain.back(), TDB_UTILITY::TRACE_FANOUT, NODES - 2).empty());
}

TEST_F(TdbUtility, RememberedFailuresKeepEveryPath) {
    std::vector<TDB_NODE*> nodes;
    for (int i = 0; i < 14; ++i) nodes.push_back(node("v" + std::to_string(i)));
    for (int i = 0; i + 2 < 14; ++i) {
        edge(nodes[i], nodes[i + 1]);
        edge(nodes[i], nodes[i + 2]);
        if (i % 4 == 3) edge(nodes[i + 2], nodes[i - 2]);  // loops
    }
    // The same search without memory.
    std::function<bool(const TDB_NODE*, const TDB_NODE*, unsigned, unsigned, std::vector<const TDB_NODE*>&)> plain =
        [&](const TDB_NODE* src, const TDB_NODE* stop, unsigned depth, unsigned limit,
            std::vector<const TDB_NODE*>& out) {
            for (TDB_EDGE_ITER it = src->begin_all_fanin(&nl); !it.at_end(); ++it) {
                const TDB_NODE* next = (*it)->get_src_node(&nl);
                if (next == stop || (depth + 1 < limit && plain(next, stop, depth + 1, limit, out))) {
                    out.push_back(next);
                    return true;
                }
            }
            return false;
        };
    for (unsigned limit : {3u, 6u, 12u})
        for (const TDB_NODE* src : nodes)
            for (const TDB_NODE* stop : nodes) {
                std::vector<const TDB_NODE*> expected;
                plain(src, stop, 0, limit, expected);
                EXPECT_EQ(trace(src, stop, TDB_UTILITY::TRACE_FANIN, limit), expected)
                    << src->m_id << " -> " << stop->m_id << " limit " << limit;
            }
}

// ---------------------------------------------------------------- reference clocks
class IO_ATOM : public tdb_test::WYS_ATOM {
  public:
    IO_ATOM(bool ibuf, bool refclk) : WYS_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM), m_ibuf(ibuf), m_refclk(refclk) {}
    bool is_io_ibuf() const override { return m_ibuf; }
    bool is_refclk_input() const override { return m_refclk; }

  private:
    bool m_ibuf;
    bool m_refclk;
};

class TdbRefclk : public tdb_test::TDB_ATOM_FIXTURE {
  protected:
    // An atom of the kind whose output drives a new flip-flop's data input,
    // which stands for the PLL's reference-clock input.
    CDB_ATOM_ITERM* pll_input(bool ibuf, bool refclk, const char* name) {
        auto* driver = new IO_ATOM(ibuf, refclk);
        CDB_ATOM_OTERM* q = driver->create_output_term(DB_OPORT_REGOUT);
        driver->set_output_term_by_type(q, DB_OPORT_REGOUT, 0);
        cdb_atom_test::add_named_atom(netlist, *ns, driver, name);
        CDB_ATOM_NODE* pll =
            cdb_atom_test::add_named_atom(netlist, *ns, tdb_test::make_ff(), (std::string(name) + "_pll").c_str());
        CDB_ATOM_ITERM* in = pll->get_input_term_by_type(DB_IPORT_DATAIN, 0);
        q->insert_fanout(in);
        return in;
    }
    // Timing nodes of the driver's output and the input, joined by an edge.
    void link(CDB_ATOM_ITERM* in, bool cell_edge) {
        CDB_ATOM_OTERM* src = in->get_source(CDB_TRAVERSE::RAW);
        TDB_NODE* from = tdb.create_node(TDB_NODE_OBJ_COMB, src);
        TDB_NODE* to = tdb.create_node(in);
        TDB_EDGE* e = tdb.create_edge_internal(from, to, TDB_EDGE_FANIN_ASYNCH, -1);
        e->set_delay_element(cell_edge ? TDB_CELL : TDB_IC);
    }
};

TEST_F(TdbRefclk, DedicatedConnections) {
    CDB_ATOM_ITERM* through_cells = pll_input(true, false, "ib1");
    link(through_cells, true);
    EXPECT_TRUE(TDB_UTILITY::check_dedicated_pll_refclk(&tdb, through_cells));

    CDB_ATOM_ITERM* routed = pll_input(true, false, "ib2");
    link(routed, false);
    EXPECT_FALSE(TDB_UTILITY::check_dedicated_pll_refclk(&tdb, routed));

    // A driver that is neither a buffer nor a reference-clock input, at an
    // input of no PLL type; an undriven input.
    CDB_ATOM_ITERM* plain = pll_input(false, false, "ff");
    EXPECT_FALSE(TDB_UTILITY::check_dedicated_pll_refclk(&tdb, plain));
    CDB_ATOM_NODE* lone = cdb_atom_test::add_named_atom(netlist, *ns, tdb_test::make_ff(), "lone");
    EXPECT_FALSE(TDB_UTILITY::check_dedicated_pll_refclk(&tdb, lone->get_input_term_by_type(DB_IPORT_DATAIN, 0)));
    // A reference-clock input atom without its 766 input.
    EXPECT_FALSE(TDB_UTILITY::check_dedicated_pll_refclk(&tdb, pll_input(false, true, "rc")));
    EXPECT_THROW(TDB_UTILITY::check_dedicated_pll_refclk(&tdb, nullptr), std::exception);
}

}  // namespace
