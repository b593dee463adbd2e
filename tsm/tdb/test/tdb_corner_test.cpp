// Corners and the corner manager: insertion over the default corner,
// switching, replacing, erasing, sorting, the current-corner rule, and the
// corner's own whole-store operations.
#include <gtest/gtest.h>

#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_netlist.h"

namespace {

// The family is fixed, so two keys made here differ only in speed grade, model type, voltage or
// temperature.
TDB_TIMING_MODEL key(dat_timing_models type, int mv, int temperature, DEV_SPEED_ENUM speed = DEV_SPEED_1) {
    return TDB_TIMING_MODEL(DEV_FAMILY_JADEON, speed, type, mv, temperature);
}

// Keeps the corners in the order they were announced. Null entries are recorded too, because a
// null is how observers learn that no current corner is left.
struct CORNER_RECORDER : TDB_CALLBACK_INTERFACE {
    std::vector<TDB_CORNER*> seen;
    void tdb_callback_corner_change(TDB_CORNER* c) override { seen.push_back(c); }
};

class TdbCornerManager : public ::testing::Test {
  protected:
    // The observer is attached before the test body runs, so the corners a test inserts for its
    // setup are recorded as well. Tests that check an exact list therefore clear `seen` just
    // before the step they examine.
    void SetUp() override { nl.attach_or_detach_observer(TDB_CALLBACK_CORNER_CHANGE, &rec, true); }
    TDB_CORNER_MANAGER& mgr() { return *nl.get_corner_mgr(); }

    TDB_NETLIST nl;
    CORNER_RECORDER rec;
};

TEST_F(TdbCornerManager, FirstModelReplacesTheDefaultCornerAndAPresentModelIsOnlySwitchedTo) {
    const TDB_TIMING_MODEL slow = key(DAT_SLOW_MODEL, 900, 85);
    const TDB_TIMING_MODEL fast = key(DAT_FAST_MODEL, 900, 0);
    mgr().insert_corner(slow, nl);
    // A new netlist already holds a default corner. The first real model takes its place, so the
    // count is 1 and not 2.
    ASSERT_EQ(mgr().get_corners().size(), 1u);
    EXPECT_EQ(mgr().get_current_corner(), slow);
    EXPECT_EQ(nl.get_timing_model(), slow.get_debug_string());
    mgr().insert_corner(fast, nl);
    // At this point `fast` is current because it was inserted last. That gives the next insert of
    // `slow` a real switch to announce.
    TDB_CORNER* slow_corner = mgr().get_internal_corner(slow);
    rec.seen.clear();
    mgr().insert_corner(slow, nl);  // present: made current, nothing created
    EXPECT_EQ(mgr().get_corners().size(), 2u);
    EXPECT_EQ(rec.seen, (std::vector<TDB_CORNER*>{slow_corner}));
    mgr().change_corner(slow_corner);  // already current: no notification
    EXPECT_EQ(rec.seen.size(), 1u);
    // The flags take no part in a key.
    TDB_TIMING_MODEL power = slow;
    // Only the flag differs from `slow`, so the lookup must still find the corner stored under
    // `slow`.
    power.m_is_power_corner = true;
    EXPECT_TRUE(mgr().has_corner(power));
    // A default-constructed model is refused as a key, and looking up an absent key is an internal
    // error rather than a null result.
    EXPECT_THROW(mgr().insert_corner(TDB_TIMING_MODEL(), nl), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(mgr().get_internal_corner(key(DAT_SLOW_MODEL, 1000, 85)), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(TdbCornerManager, NewCornersAreSizedToTheNetlistWithoutDerate) {
    TDB_NODE* a = nl.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, false, -1);
    // The edges are made before the corner, so the new corner has to size its arrays from the
    // netlist when it is inserted. Being non-unate, the three edges need three entries in the
    // second array as well as in the first.
    for (int i = 0; i < 3; ++i)
        nl.create_edge_internal(a, a, TDB_EDGE_FANIN_SYNCH, -1)->set_unateness(&nl, CDB_NON_UNATE);
    mgr().insert_corner(key(DAT_SLOW_MODEL, 900, 85), nl);
    TDB_CORNER* c = nl.get_current_internal_corner();
    EXPECT_EQ(c->m_edge_delays.size(), 3u);
    EXPECT_EQ(c->m_edge_non_unate_delays.size(), 3u);
    EXPECT_EQ(c->m_re_hop_delays.m_global_high_frequency_derate, -1.0f);
    EXPECT_EQ(c->m_netlist, &nl);
}

TEST_F(TdbCornerManager, ReplacingWithTheOwnedCornerKeepsItAndAnotherPairsCornerIsRefused) {
    const TDB_TIMING_MODEL slow = key(DAT_SLOW_MODEL, 900, 85);
    const TDB_TIMING_MODEL fast = key(DAT_FAST_MODEL, 900, 0);
    mgr().insert_corner(slow, nl);
    mgr().insert_corner(fast, nl);
    TDB_CORNER* slow_corner = mgr().get_internal_corner(slow);
    // The netlist has no edges, so these two entries are surplus on purpose. The replace must
    // bring the array from 2 entries to 0, which shows that the resize also happens for a corner
    // that is already in place.
    slow_corner->m_edge_delays.resize(2);
    slow_corner->m_edge_delays[0].m_delays = {1, 2, 3, 4};
    rec.seen.clear();
    mgr().replace_corner(slow, slow_corner);
    // Still alive and in place, resized to the (edgeless) netlist, current, announced.
    EXPECT_EQ(mgr().get_internal_corner(slow), slow_corner);
    EXPECT_TRUE(slow_corner->m_edge_delays.empty());
    EXPECT_EQ(mgr().get_current_corner_ptr(), slow_corner);
    EXPECT_EQ(rec.seen, (std::vector<TDB_CORNER*>{slow_corner}));
    // `slow_corner` is already owned under `slow`. Accepting it under `fast` would leave one
    // pointer in two pairs, so the call is refused and the entry for `fast` stays as it was.
    EXPECT_THROW(mgr().replace_corner(fast, slow_corner), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_EQ(mgr().get_internal_corner(fast)->m_timing_model, fast);

    // A new corner for a present key replaces the old one; for a new key it is appended.
    auto* fresh = new TDB_CORNER(fast);
    // The manager takes ownership of the corner it is given, so the test does not delete `fresh`
    // or `third`. The call also ties the corner to the manager's netlist.
    mgr().replace_corner(fast, fresh);
    EXPECT_EQ(mgr().get_internal_corner(fast), fresh);
    EXPECT_EQ(fresh->m_netlist, &nl);
    auto* third = new TDB_CORNER(key(DAT_SLOW_MODEL, 1000, 85));
    mgr().replace_corner(third->m_timing_model, third);
    EXPECT_EQ(mgr().get_corners().size(), 3u);
}

TEST_F(TdbCornerManager, ReplacingTheDefaultCornerDropsIt) {
    auto* c = new TDB_CORNER(key(DAT_SLOW_MODEL, 900, 85));
    // The key is new, which would normally append a second corner. With only the default corner
    // present the new one displaces it, so one corner remains.
    mgr().replace_corner(c->m_timing_model, c);
    ASSERT_EQ(mgr().get_corners().size(), 1u);
    EXPECT_EQ(mgr().get_current_corner_ptr(), c);
}

TEST_F(TdbCornerManager, ErasingTheCurrentCornerFallsBackToTheFirst) {
    const TDB_TIMING_MODEL a = key(DAT_SLOW_MODEL, 900, 85);
    const TDB_TIMING_MODEL b = key(DAT_FAST_MODEL, 900, 0);
    mgr().insert_corner(a, nl);
    mgr().insert_corner(b, nl);
    // `b` was inserted last and is current, so erasing it forces a new choice: the first remaining
    // corner, `a`.
    mgr().erase_corner(b);
    EXPECT_EQ(mgr().get_current_corner(), a);
    mgr().erase_corner(b);  // absent: nothing
    rec.seen.clear();
    mgr().erase_corner(a);
    // Erasing the last corner leaves nothing to switch to. Observers get a single null, and asking
    // for the current key is an internal error from then on.
    EXPECT_EQ(rec.seen, (std::vector<TDB_CORNER*>{nullptr}));
    EXPECT_THROW(mgr().get_current_corner(), MSG_INTERNAL_ERROR_EXCEPTION);
    // An emptied manager accepts inserts again. This one is recorded too, so the check after
    // `clear` looks only at the last entry.
    mgr().insert_corner(a, nl);
    mgr().clear();
    EXPECT_TRUE(mgr().get_corners().empty());
    EXPECT_EQ(rec.seen.back(), nullptr);
}

TEST_F(TdbCornerManager, SortingOrdersBySignedKeyFieldsAndKeepsTheCurrentCorner) {
    const std::vector<TDB_TIMING_MODEL> keys = {key(DAT_SLOW_MODEL, 900, 85), key(DAT_FAST_MODEL, 900, -40),
                                                key(DAT_SLOW_MODEL, 900, -40), key(DAT_SLOW_MODEL, 850, 100),
                                                key(DAT_SLOW_MODEL, 900, 0, DEV_SPEED_6)};
    for (const auto& k : keys) mgr().insert_corner(k, nl);
    // The last inserted corner, `keys[4]`, is current. Sorting moves the pairs, so the current
    // corner must be tracked by identity and not by its position.
    TDB_CORNER* current = mgr().get_current_corner_ptr();
    mgr().sort_corners_by_timing_model();
    std::vector<TDB_TIMING_MODEL> order;
    for (const auto& pair : mgr().get_corners()) order.push_back(pair.first);
    // 850 mV at 100 degrees precedes 900 mV at -40, so voltage outranks temperature. The fast
    // model at -40 follows the slow one at 85, so type outranks temperature. Speed grade 6 comes
    // last even with a slow model. At equal voltage -40 sorts before 85, which an unsigned
    // comparison would reverse.
    EXPECT_EQ(order, (std::vector<TDB_TIMING_MODEL>{keys[3], keys[2], keys[0], keys[1], keys[4]}));
    EXPECT_EQ(mgr().get_current_corner_ptr(), current);
}

TEST_F(TdbCornerManager, CurrentCornerCheckRefusesTheImplicitCorner) {
    mgr().insert_corner(key(DAT_SLOW_MODEL, 900, 85), nl);
    TDB_CORNER* c = mgr().get_current_corner_ptr();
    // A null corner argument normally means the current corner. While this flag is set that
    // shorthand is refused, and callers must name a corner explicitly, as the call with `c` does.
    mgr().set_ie_on_current_corner(true);
    EXPECT_THROW(mgr().get_current_edge_delays(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(nl.get_current_internal_corner(), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_EQ(&mgr().get_current_edge_delays(c), &c->m_edge_delays);
    mgr().set_ie_on_current_corner(false);
    EXPECT_EQ(&mgr().get_current_edge_delays(nullptr), &c->m_edge_delays);
}

TEST_F(TdbCornerManager, CopiesAreDeepAndFollowTheCurrentCorner) {
    mgr().insert_corner(key(DAT_SLOW_MODEL, 900, 85), nl);
    mgr().insert_corner(key(DAT_FAST_MODEL, 900, 0), nl);
    // One entry in the current corner's array is enough to show that the copy carries the contents
    // and not just the keys.
    mgr().get_current_corner_ptr()->m_edge_delays.resize(1);
    TDB_CORNER_MANAGER copy(mgr());
    ASSERT_EQ(copy.get_corners().size(), 2u);
    EXPECT_NE(copy.get_current_corner_ptr(), mgr().get_current_corner_ptr());
    // The second corner is current in the source. The copy must point at its own second corner,
    // since the source's pointer would refer to an object the copy does not own. The copy is
    // attached to no netlist.
    EXPECT_EQ(copy.get_current_corner_ptr(), copy.get_corners()[1].second);
    EXPECT_EQ(copy.get_current_corner_ptr()->m_edge_delays.size(), 1u);
    EXPECT_EQ(copy.get_netlist(), nullptr);
}

TEST(TdbCorner, CrosstalkCopyReserveAndResize) {
    TDB_CORNER c;
    TDB_CORNER_MANAGER mgr;
    EXPECT_EQ(mgr.get_pre_xtalk_edge_delays(&c), nullptr);
    c.restore_pre_xtalk_delays();  // no copy: nothing
    c.m_edge_delays.resize(10);
    c.m_edge_delays[3].m_delays = {1, 2, 3, 4};
    c.save_pre_xtalk_delays();
    EXPECT_NE(mgr.get_pre_xtalk_edge_delays(&c), nullptr);
    // Only one saved copy can exist at a time. A second save would overwrite the original delays
    // with changed ones, so it is refused until a restore has used up the first.
    EXPECT_THROW(c.save_pre_xtalk_delays(), MSG_INTERNAL_ERROR_EXCEPTION);
    c.m_edge_delays[3].m_delays = {9, 9, 9, 9};
    c.restore_pre_xtalk_delays();
    EXPECT_EQ(c.m_edge_delays[3].m_delays, (std::array<int, 4>{1, 2, 3, 4}));
    EXPECT_FALSE(c.xtalk_backup_exists());

    TDB_CORNER grow;
    grow.m_edge_delays.resize(10);
    grow.incr_reserve(0.5);
    // Growing 10 entries by a fraction of 0.5 asks for room for 15. The capacity may be larger,
    // hence the lower bound.
    EXPECT_GE(grow.m_edge_delays.capacity(), 15u);
    TDB_CORNER empty;
    empty.incr_reserve(0.5);
    // Half of nothing is nothing, so an empty corner allocates no memory.
    EXPECT_EQ(empty.m_edge_delays.capacity(), 0u);

    TDB_NETLIST nl;
    TDB_NODE* a = nl.create_node(TDB_NODE_OBJ_COMB, nullptr, 0, false, -1);
    nl.create_edge_internal(a, a, TDB_EDGE_FANIN_SYNCH, -1);
    grow.resize_arrays(nl);
    // Resizing follows the netlist downwards too: 10 entries become 1, for the single edge.
    EXPECT_EQ(grow.m_edge_delays.size(), 1u);
}

}  // namespace
