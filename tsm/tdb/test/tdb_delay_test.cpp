// Edge delays by unateness and transition, the unateness changes that move
// slots, spreads, register micro delays and the delay-change notifications.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_utility.h"

namespace {

// Marks an absent or unset delay. It is distinct from 0, which is an ordinary delay value that
// entries can hold.
constexpr int U = TDB_UNSET_DELAY;
using D8 = std::array<int, 8>;  // min RR, RF, FR, FF, max RR, RF, FR, FF

// Copies the values out, so a recorded change keeps the delays as they were during the callback,
// even after the corner's slots are written again.
D8 as_array(const TDB_EDGE_DELAYS_PS& d) {
    D8 out;
    for (std::size_t i = 0; i < 8; ++i) out[i] = d[i];
    return out;
}

// Stores the delays handed over as `old`, that is, the values before the change, together with the
// corner they belong to. The edge is ignored because each test watches a single one.
struct DELAY_RECORDER : TDB_CALLBACK_INTERFACE {
    std::vector<std::pair<TDB_CORNER*, D8>> changes;
    void tdb_callback_record_edge_delay_change(TDB_EDGE*, TDB_CORNER* c, const TDB_EDGE_DELAYS_PS& old) override {
        changes.emplace_back(c, as_array(old));
    }
};

class TdbDelay : public ::testing::Test {
  protected:
    // The edge is created first and given its unateness afterwards, since creation takes no such
    // argument. The setting decides which of the eight arcs exist, so it has to come before any
    // delay is written.
    TDB_EDGE* make_edge(CDB_UNATENESS_ENUM u) {
        TDB_NODE* a = nl.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, false, -1);
        TDB_NODE* b = nl.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, false, -1);
        TDB_EDGE* e = nl.create_edge_internal(a, b, TDB_EDGE_FANIN_SYNCH, -1);
        e->set_unateness(&nl, u);
        return e;
    }
    // Sets every present entry to `value` (the absent ones stay unset).
    void fill(TDB_EDGE* e, int value) {
        TDB_EDGE_DELAYS_PS all;
        for (std::size_t i = 0; i < 8; ++i) all[i] = value;
        e->set_or_add_all_delays(all, false, corner());
    }
    TDB_CORNER* corner() { return nl.get_current_internal_corner(); }

    TDB_NETLIST nl;
};

// One write of one arc: what every unateness keeps in its slots afterwards,
// and whether observers hear of it.
TEST_F(TdbDelay, SetAndAddByUnatenessAndTransition) {
    // Each row fills all eight entries with `init`, makes one write of `value` to the arc named by
    // `mm` and `e`, and lists the eight entries expected afterwards in the order of D8.
    struct ROW {
        CDB_UNATENESS_ENUM u;
        bool add;
        TDB_MAXMIN mm;
        TDB_DELAY_EDGE e;
        int init;
        int value;
        D8 after;
    };
    // Adding 1000 gives 2147484000, which is 353 above INT_MAX. Wrapped to 32 bits that is INT_MIN
    // + 352, the value expected in the overflow row.
    const int big = INT_MAX - 647;  // 2147483000
    // When writing, RISE and FALL select by the source's transition. A max RISE of 4 therefore
    // lands in RR on a positive unate edge, in RF on a negative unate one, and in both RR and RF
    // on a non-unate one. UNDEF writes every arc the edge has. Writing an arc the edge lacks
    // changes nothing.
    const ROW rows[] = {
        // positive unate: slots RR and FF only
        {CDB_POS_UNATE, false, TDB_MAX, TDB_RR, 10, 4, {10, U, U, 10, 4, U, U, 10}},
        {CDB_POS_UNATE, false, TDB_MAX, TDB_RF, 10, 7, {10, U, U, 10, 10, U, U, 10}},
        {CDB_POS_UNATE, false, TDB_MAX, TDB_RISE, 10, 4, {10, U, U, 10, 4, U, U, 10}},
        {CDB_POS_UNATE, false, TDB_MIN, TDB_FALL, 10, 4, {10, U, U, 4, 10, U, U, 10}},
        {CDB_POS_UNATE, false, TDB_MAX, TDB_UNDEF, 10, 4, {10, U, U, 10, 4, U, U, 4}},
        // negative unate: slots RF and FR only
        {CDB_NEG_UNATE, false, TDB_MAX, TDB_FR, 10, 4, {U, 10, 10, U, U, 10, 4, U}},
        {CDB_NEG_UNATE, false, TDB_MAX, TDB_RR, 10, 4, {U, 10, 10, U, U, 10, 10, U}},
        {CDB_NEG_UNATE, false, TDB_MAX, TDB_RISE, 10, 4, {U, 10, 10, U, U, 4, 10, U}},
        {CDB_NEG_UNATE, false, TDB_MIN, TDB_FALL, 10, 4, {U, 10, 4, U, U, 10, 10, U}},
        // non-unate: both slots; RISE and FALL name the source's transition
        {CDB_NON_UNATE, false, TDB_MAX, TDB_RISE, 10, 4, {10, 10, 10, 10, 4, 4, 10, 10}},
        {CDB_NON_UNATE, false, TDB_MAX, TDB_FALL, 10, 4, {10, 10, 10, 10, 10, 10, 4, 4}},
        {CDB_NON_UNATE, false, TDB_MIN, TDB_UNDEF, 10, 4, {4, 4, 4, 4, 10, 10, 10, 10}},
        {CDB_NON_UNATE, false, TDB_MIN, TDB_RF, 10, 4, {10, 4, 10, 10, 10, 10, 10, 10}},
        {CDB_NON_UNATE, false, TDB_MAX, TDB_RR, 10, U, {10, 10, 10, 10, U, 10, 10, 10}},
        // add: unset on either side leaves the entry; 32-bit two's complement
        {CDB_NON_UNATE, true, TDB_MAX, TDB_RR, 10, 5, {10, 10, 10, 10, 15, 10, 10, 10}},
        {CDB_NON_UNATE, true, TDB_MAX, TDB_RR, U, 5, {U, U, U, U, U, U, U, U}},
        {CDB_NON_UNATE, true, TDB_MAX, TDB_RR, 10, U, {10, 10, 10, 10, 10, 10, 10, 10}},
        {CDB_POS_UNATE, true, TDB_MIN, TDB_FF, 0, 5, {0, U, U, 5, 0, U, U, 0}},
        {CDB_POS_UNATE, true, TDB_MAX, TDB_RR, big, 1000, {big, U, U, big, INT_MIN + 352, U, U, big}},
        {CDB_NEG_UNATE, true, TDB_MAX, TDB_UNDEF, -7, 3, {U, -7, -7, U, U, -4, -4, U}},
    };
    int row_number = 0;
    for (const ROW& r : rows) {
        // Each row gets its own netlist, so no delay, corner or observer carries over from the row
        // before.
        TDB_NETLIST local;
        TDB_NODE* a = local.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, false, -1);
        TDB_EDGE* e = local.create_edge_internal(a, a, TDB_EDGE_FANIN_SYNCH, -1);
        e->set_unateness(&local, r.u);
        TDB_CORNER* c = local.get_current_internal_corner();
        TDB_EDGE_DELAYS_PS all;
        for (std::size_t i = 0; i < 8; ++i) all[i] = r.init;
        e->set_or_add_all_delays(all, false, c);
        // Read back instead of being built from `init`, because arcs the edge does not have come
        // back unset. The observer is attached only after the fill, so the fill is not counted as
        // a change.
        const D8 before = as_array(e->get_all_delays(c));
        DELAY_RECORDER rec;
        local.attach_or_detach_observer(TDB_CALLBACK_EDGE_DELAY_CHANGE, &rec, true);
        e->set_or_add_delay(r.value, r.mm, r.e, r.add, c);
        const D8 after = as_array(e->get_all_delays(c));
        EXPECT_EQ(after, r.after) << "row " << row_number;
        // The expected count follows from the values. A write to an absent arc, or an add with an
        // unset operand, must stay silent, while a write that changes several arcs at once is
        // still one notification.
        const size_t expected_changes = after != before ? 1 : 0;
        ASSERT_EQ(rec.changes.size(), expected_changes) << "row " << row_number;
        if (expected_changes == 1) {
            // The observer must be given the delays from before the write. The new ones can be
            // read from the edge.
            EXPECT_EQ(rec.changes[0].second, before) << "row " << row_number;
        }
        ++row_number;
    }
}

TEST_F(TdbDelay, ReadsTakeTheWorstArcIntoTheDestinationTransition) {
    TDB_EDGE* e = make_edge(CDB_NON_UNATE);
    TDB_EDGE_DELAYS_PS d;  // all unset
    // FF is left unset for max, and only RR is set for min, so that the cases below meet arcs with
    // both, one or neither delay present.
    d[TDB_EDGE_DELAYS_PS::MAX_RR] = 3;
    d[TDB_EDGE_DELAYS_PS::MAX_RF] = 9;
    d[TDB_EDGE_DELAYS_PS::MAX_FR] = 4;
    d[TDB_EDGE_DELAYS_PS::MIN_RR] = 2;
    e->set_or_add_all_delays(d, false, corner());
    struct CASE {
        TDB_MAXMIN mm;
        TDB_DELAY_EDGE e;
        int expected;
    };
    // When reading, RISE and FALL name the destination's transition, unlike when writing. Max RISE
    // compares RR 3 with FR 4 and gives 4. Max FALL has RF 9 and an unset FF, so the unset one is
    // skipped and 9 is returned. Min FALL has neither arc and stays unset. A single named arc such
    // as FF is returned as stored.
    for (const CASE& c :
         {CASE{TDB_MAX, TDB_RISE, 4}, CASE{TDB_MAX, TDB_FALL, 9}, CASE{TDB_MAX, TDB_UNDEF, 9},
          CASE{TDB_MIN, TDB_RISE, 2}, CASE{TDB_MIN, TDB_FALL, U}, CASE{TDB_MAX, TDB_FF, U}, CASE{TDB_MAX, TDB_FR, 4}})
        EXPECT_EQ(e->get_delay(c.mm, c.e, corner()), c.expected) << c.mm << " " << c.e;
    // A value outside the transition enumeration is an internal error for reads and writes alike.
    EXPECT_THROW(e->get_delay(TDB_MAX, static_cast<TDB_DELAY_EDGE>(7), corner()), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(e->set_or_add_delay(1, TDB_MAX, static_cast<TDB_DELAY_EDGE>(7), false, corner()),
                 MSG_INTERNAL_ERROR_EXCEPTION);

    TDB_EDGE* pos = make_edge(CDB_POS_UNATE);
    pos->set_or_add_delay(5, TDB_MAX, TDB_RR, false, corner());
    // Only RR leads to a rising destination on a positive unate edge, so RISE gives its 5. RF does
    // not exist there and reads as unset, not as 0.
    EXPECT_EQ(pos->get_delay(TDB_MAX, TDB_RISE, corner()), 5);
    EXPECT_EQ(pos->get_delay(TDB_MAX, TDB_RF, corner()), U);
}

TEST_F(TdbDelay, FourDelaysKeepArgumentOrderAndClearNotifiesOnlyARealChange) {
    TDB_EDGE* e = make_edge(CDB_NON_UNATE);
    DELAY_RECORDER rec;
    nl.attach_or_detach_observer(TDB_CALLBACK_EDGE_DELAY_CHANGE, &rec, true);
    // The arguments run max rise, min rise, max fall, min fall, and `get_4_delays` returns them in
    // the same order.
    e->set_4_delays(10, 8, 12, 9, corner());
    int max_rise, min_rise, max_fall, min_fall;
    e->get_4_delays(max_rise, min_rise, max_fall, min_fall, corner());
    EXPECT_EQ((std::array<int, 4>{max_rise, min_rise, max_fall, min_fall}), (std::array<int, 4>{10, 8, 12, 9}));
    // Storage uses another order than the arguments: max rise, max fall, min rise, min fall. The
    // call (10, 8, 12, 9) is therefore stored as {10, 12, 8, 9}. A non-unate edge gets the same
    // four values in both of its slots.
    EXPECT_EQ(corner()->m_edge_delays[e->m_id].m_delays, (std::array<int, 4>{10, 12, 8, 9}));
    EXPECT_EQ(corner()->m_edge_non_unate_delays[e->m_non_unate_delay_id].m_delays, (std::array<int, 4>{10, 12, 8, 9}));
    // Filling both slots is one change to observers, not one for each slot.
    EXPECT_EQ(rec.changes.size(), 1u);
    e->clear_delay(corner());
    // The first clear turns the delays into zeros and notifies. The second finds zeros already
    // there and stays silent, which makes two notifications in all. Clearing writes 0 and not the
    // unset mark.
    e->clear_delay(corner());
    EXPECT_EQ(rec.changes.size(), 2u);
    EXPECT_EQ(as_array(e->get_all_delays(corner())), (D8{0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(TdbDelay, UnatenessChangesMoveSlotsOnlyWhereTheArcsMove) {
    TDB_EDGE* e = make_edge(CDB_NEG_UNATE);
    e->set_or_add_delay(7, TDB_MAX, TDB_FR, false, corner());
    e->set_or_add_delay(9, TDB_MAX, TDB_RF, false, corner());
    e->set_unateness(&nl, CDB_NON_UNATE);
    // FR and RF must survive the switch to non-unate, although they are kept elsewhere from then
    // on. The arcs that come into existence, RR and FF, start at 0.
    EXPECT_EQ(e->get_delay(TDB_MAX, TDB_FR, corner()), 7);
    EXPECT_EQ(e->get_delay(TDB_MAX, TDB_RF, corner()), 9);
    EXPECT_EQ(e->get_delay(TDB_MAX, TDB_RR, corner()), 0);
    EXPECT_EQ(e->get_delay(TDB_MAX, TDB_FF, corner()), 0);
    // Going back to negative unate moves FR and RF back to the first slot and resets the second
    // one to its default. The edge keeps the id of its second slot, so a later switch to non-unate
    // has one at hand.
    const int nu = e->m_non_unate_delay_id;
    e->set_unateness(&nl, CDB_NEG_UNATE);
    EXPECT_EQ(e->get_delay(TDB_MAX, TDB_FR, corner()), 7);
    EXPECT_EQ(corner()->m_edge_non_unate_delays[nu], TDB_EDGE_DELAY{});
    EXPECT_EQ(e->m_non_unate_delay_id, nu);

    // An independent-unate edge (as read from storage) keeps FR and RF in
    // its second slot: becoming non-unate must not lose them.
    TDB_EDGE* ind = make_edge(CDB_NON_UNATE);
    ind->set_or_add_delay(11, TDB_MAX, TDB_FR, false, corner());
    ind->set_or_add_delay(12, TDB_MAX, TDB_RR, false, corner());
    // The bits are written directly because `set_unateness` refuses this kind, as the end of the
    // test checks. The delays were stored while the edge was non-unate, so they already lie where
    // a non-unate edge expects them, and moving them again would lose FR.
    ind->m_flags = (ind->m_flags & ~TDB_EDGE_UNATENESS_MASK) | (3u << TDB_EDGE_UNATENESS_SHIFT);
    ind->set_unateness(&nl, CDB_NON_UNATE);
    EXPECT_EQ(ind->get_delay(TDB_MAX, TDB_FR, corner()), 11);
    EXPECT_EQ(ind->get_delay(TDB_MAX, TDB_RR, corner()), 12);
    // From positive unate the new second slot starts at zeros.
    TDB_EDGE* pos = make_edge(CDB_POS_UNATE);
    pos->set_or_add_delay(5, TDB_MAX, TDB_RR, false, corner());
    pos->set_unateness(&nl, CDB_NON_UNATE);
    EXPECT_EQ(pos->get_delay(TDB_MAX, TDB_RR, corner()), 5);
    EXPECT_EQ(pos->get_delay(TDB_MAX, TDB_FR, corner()), 0);

    EXPECT_THROW(e->set_unateness(&nl, CDB_INDEPENDENT_UNATE), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(TdbDelay, UnatenessChangeNotifiesEveryCornerOnceAndTheSameValueNothing) {
    // The first insert replaces the default corner and the second adds one, so the netlist has two
    // corners and a change of unateness has to be announced twice.
    nl.get_corner_mgr()->insert_corner(TDB_TIMING_MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_SLOW_MODEL, 900, 85), nl);
    nl.get_corner_mgr()->insert_corner(TDB_TIMING_MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_FAST_MODEL, 900, 0), nl);
    TDB_EDGE* e = make_edge(CDB_POS_UNATE);
    DELAY_RECORDER rec;
    nl.attach_or_detach_observer(TDB_CALLBACK_EDGE_DELAY_CHANGE, &rec, true);
    // Setting the value the edge already has must return before any corner is touched.
    e->set_unateness(&nl, CDB_POS_UNATE);
    EXPECT_TRUE(rec.changes.empty());
    e->set_unateness(&nl, CDB_NEG_UNATE);
    // One notification for each corner, in the order in which the manager holds them.
    ASSERT_EQ(rec.changes.size(), 2u);
    EXPECT_EQ(rec.changes[0].first, nl.get_corner_mgr()->get_corners()[0].second);
    EXPECT_EQ(rec.changes[1].first, nl.get_corner_mgr()->get_corners()[1].second);
}

TEST_F(TdbDelay, MinMaxCheckWhenAsked) {
    cfg_set_value("tdb_verify_delay_min_max", "1");
    // A changed setting takes effect only at the refresh. The same holds for clearing it at the
    // end of the test.
    cfg_refresh_all();
    TDB_EDGE* e = make_edge(CDB_POS_UNATE);
    e->set_or_add_delay(10, TDB_MAX, TDB_RR, false, corner());
    // Min RR 20 would exceed max RR 10, so the write is refused. The check is strict: a min equal
    // to its max is accepted below.
    EXPECT_THROW(e->set_or_add_delay(20, TDB_MIN, TDB_RR, false, corner()), MSG_INTERNAL_ERROR_EXCEPTION);
    e->set_or_add_delay(10, TDB_MIN, TDB_FF, false, corner());  // max FF 0 passes
    e->set_or_add_delay(10, TDB_MIN, TDB_RR, false, corner());  // equal passes
    // The setting would outlive this test and affect later ones, so it is cleared here. The same
    // write of 20 that failed before then goes through, which shows that the check runs only on
    // request.
    cfg_clear_value("tdb_verify_delay_min_max");
    cfg_refresh_all();
    e->set_or_add_delay(20, TDB_MIN, TDB_RR, false, corner());
    EXPECT_EQ(e->get_delay(TDB_MIN, TDB_RR, corner()), 20);
}

// The delay traces name the edge by its delay text, the text the Graphviz
// labels show; reading the delays for that text is not traced again.
TEST_F(TdbDelay, TracesNameTheEdgeByItsDelayText) {
    TDB_EDGE* e = make_edge(CDB_NEG_UNATE);
    e->set_4_delays(5, 3, 6, 4, corner());
    // The text gives the max pair first and then the min pair, each as rise and fall. The
    // arguments (5, 3, 6, 4) therefore appear as 5, 6 and 3, 4.
    EXPECT_EQ(e->get_string_name(corner()), "C(NEG: 5, 6), Cmin(3, 4)");
    cfg_set_value("tdb_debug_delays_get", "on");
    cfg_set_value("tdb_debug_delays_set", "on");
    cfg_set_value("msg_debug_level_TDB", "2");
    cfg_refresh_all();
    // Drops lines captured earlier, so that exactly one line for each of the two calls below is
    // expected. A third line would mean that reading the delays for the text had been traced as
    // well.
    msg_debug_capture_clear();
    e->get_all_delays(corner());
    e->set_or_add_delay(7, TDB_MAX, TDB_RF, false, corner());
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) lines.push_back(line.text);
    // The settings are cleared before the assertions. A failed ASSERT leaves the function at once
    // and would otherwise leave tracing on for later tests.
    cfg_clear_value("tdb_debug_delays_get");
    cfg_clear_value("tdb_debug_delays_set");
    cfg_clear_value("msg_debug_level_TDB");
    cfg_refresh_all();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "get_all_delays() : C(NEG: 5, 6), Cmin(3, 4)");
    EXPECT_EQ(lines[1].rfind("set_delay(7, ", 0), 0u) << lines[1];
    // The fall value has gone from 6 to 7, so the set trace is built after the new delay is
    // stored.
    EXPECT_NE(lines[1].find(": C(NEG: 5, 7), Cmin(3, 4)"), std::string::npos) << lines[1];
}

TEST_F(TdbDelay, SpreadsStoredAndComputedFromTheDerate) {
    TDB_EDGE* e = make_edge(CDB_POS_UNATE);
    e->set_or_add_delay(100, TDB_MAX, TDB_RR, false, corner());
    const TDB_EDGE_MIN_MAX_SPREAD stored{1, 2, 3, 4};
    e->set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, stored, corner());
    // While the derate is unset, the stored spread is returned as it is.
    EXPECT_EQ(e->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, corner()), stored);  // derate unset
    corner()->m_re_hop_delays.m_global_high_frequency_derate = 1.25f;
    const TDB_EDGE_MIN_MAX_SPREAD computed = e->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, corner());
    // The result agrees with 100 - 100 / 1.25 = 20, where a plain quarter of the delay would be
    // 25. The computed spread hides the stored one, whose RR value is 1. RF does not exist on this
    // edge and stays unset.
    EXPECT_EQ(computed.m_rr_spread, 20);
    EXPECT_EQ(computed.m_rf_spread, U);
    corner()->m_re_hop_delays.m_global_high_frequency_derate = 1.0f;
    // A derate of exactly 1 still counts as set: the result is a default spread and not the stored
    // one.
    EXPECT_EQ(e->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, corner()), TDB_EDGE_MIN_MAX_SPREAD{});
    EXPECT_EQ(e->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_EOL, corner()), TDB_EDGE_MIN_MAX_SPREAD{});
    EXPECT_THROW(e->get_min_max_spread_for_type(static_cast<TDB_MIN_MAX_SPREAD_TYPE>(9), corner()),
                 MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(e->set_min_max_spread_for_type(static_cast<TDB_MIN_MAX_SPREAD_TYPE>(-1), stored, corner()),
                 MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(TdbDelay, MicroDelaysAndTheirKindCheck) {
    TDB_NODE* n = nl.create_node(TDB_NODE_OBJ_REG, nullptr, 0, false, -1);
    EXPECT_EQ(n->get_micro_delay(TDB_TMIN, corner()), 0);
    // Creating the node may already have raised the flag. It is lowered here so that only the
    // micro delay write can raise it again.
    nl.m_delay_changed = false;
    n->set_micro_delay(TDB_TMIN, 30, corner());
    EXPECT_TRUE(nl.m_delay_changed);
    EXPECT_EQ(n->get_all_micro_delays(corner()).m_micro_delays, (std::array<int, 5>{0, 0, 30, 0, 0}));
    n->set_all_micro_delays(4, 5, corner());
    // The two-argument call writes the first two entries and leaves the 30 set earlier at TMIN in
    // place.
    EXPECT_EQ(n->get_all_micro_delays(corner()).m_micro_delays, (std::array<int, 5>{4, 5, 30, 0, 0}));
    n->reset_micro_delays(corner());
    EXPECT_EQ(n->get_all_micro_delays(corner()).m_micro_delays, (std::array<int, 5>{0, 0, 0, 0, 0}));
    // Resetting removes the stored entry instead of filling it with zeros. Reads of a register
    // without an entry give 0.
    EXPECT_TRUE(corner()->m_reg_delays.empty());
    // One value below and one above the five valid kinds. The size check after the loop shows that
    // a refused call, the write included, leaves no entry behind.
    for (int kind : {-1, 5}) {
        EXPECT_THROW(n->get_micro_delay(static_cast<TDB_REGISTER_MICRO_DELAY>(kind), corner()),
                     MSG_INTERNAL_ERROR_EXCEPTION);
        EXPECT_THROW(n->set_micro_delay(static_cast<TDB_REGISTER_MICRO_DELAY>(kind), 1, corner()),
                     MSG_INTERNAL_ERROR_EXCEPTION);
    }
    EXPECT_TRUE(corner()->m_reg_delays.empty());
}

TEST_F(TdbDelay, DelayText) {
    std::string text;
    // Picoseconds are shown as nanoseconds with three decimals, so 1234 becomes 1.234. For -5 the
    // sign must be kept although the whole part is zero.
    tdb_convert_delay_to_string(&text, 1234);
    EXPECT_EQ(text, "1.234 ns");
    tdb_convert_delay_to_string(&text, -5);
    EXPECT_EQ(text, "-0.005 ns");
}

}  // namespace

// An edge's delays in seconds: set ones scaled by 1e-12, unset ones the
// detailed-timing mark.
TEST_F(TdbDelay, DelaysGivenEdgeAreSecondsWithUnsetMarked) {
    TDB_EDGE* e = make_edge(CDB_NON_UNATE);
    TDB_EDGE_DELAYS_PS all;
    // Entry 5 is max RF. The others get 250 times their position counted from one, so entry 7 is
    // 2000 ps. The edge is non-unate so that all eight arcs exist and only entry 5 is unset.
    for (std::size_t i = 0; i < 8; ++i) all[i] = i == 5 ? TDB_UNSET_DELAY : 250 * static_cast<int>(i + 1);
    e->set_or_add_all_delays(all, false, corner());
    const TAPI_TIMING_EDGE_DELAYS seconds = TDB_UTILITY::get_delay_given_edge(e, corner());
    const TDB_EDGE_DELAYS_PS stored = e->get_all_delays(corner());
    for (std::size_t i = 0; i < 8; ++i) {
        if (stored[i] == TDB_UNSET_DELAY)
            EXPECT_EQ(seconds[i], DTM_ILLEGAL_FLOAT_DELAY) << i;
        else
            EXPECT_EQ(seconds[i], static_cast<float>(stored[i]) * 1e-12f) << i;
    }
    // Names the unset entry outright. The loop takes its expectations from the stored delays and
    // would not notice if this one had been filled in.
    EXPECT_EQ(seconds[5], DTM_ILLEGAL_FLOAT_DELAY);
    EXPECT_FLOAT_EQ(seconds[7], 2000e-12f);
}
