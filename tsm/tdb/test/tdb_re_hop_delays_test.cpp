// Hop delays of one corner: own delays from partial sums, spreads and the
// derate, slews, dense and sparse population, subtree deletion, the merge of
// another corner's store and the stored form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_memory.h"

namespace {

// Marks a delay or slew as not set; a record whose maximum rise holds this value counts as absent,
// whatever its other three fields say.
constexpr float UNSET = DTM_ILLEGAL_FLOAT_DELAY;
using XFR = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;
// Location expected for checks that fire in the delay store's header; the spread type checks
// report another unit and use their own string.
const char* const HDR = "h/tdb_re_hop_delays_sys";

// Arguments after the unateness run maximum rise, maximum fall, minimum rise, minimum fall, the
// order that the braced delay records in these tests use too.
TDB_RE_HOP hop(std::uint8_t unateness, float rr, float rf, float fr, float ff) {
    return TDB_RE_HOP{unateness, rr, rf, fr, ff};
}

// root 0 ─ 1 ─ 2 (negative) ─ 3 ; 1 ─ 4 ; second root 5 ─ 6. Hop 1 and 4
// carry iterm ids 0 and 1, roots 0 and 5 oterm ids 0 and 1.
struct HOPS {
    // Hops are created in id order, so the literal ids in the tests hold only while the seven
    // create calls keep their sequence.
    TDB_RE_HOP_MANAGER mgr;
    HOPS() {
        create(CDB_POS_UNATE, TDB_ILLEGAL_ID);  // 0
        create(CDB_POS_UNATE, 0);               // 1
        create(CDB_NEG_UNATE, 1);               // 2
        create(CDB_NEG_UNATE, 2);               // 3
        create(CDB_POS_UNATE, 1);               // 4
        create(CDB_POS_UNATE, TDB_ILLEGAL_ID);  // 5
        create(CDB_POS_UNATE, 5);               // 6
        // The free lists hand out 0 first and then 1, so the order of these calls decides which
        // slew entry belongs to which hop.
        term(1, mgr.m_re_iterm_id_free_list.take());
        term(4, mgr.m_re_iterm_id_free_list.take());
        term(0, mgr.m_re_oterm_id_free_list.take());
        term(5, mgr.m_re_oterm_id_free_list.take());
    }
    // The count is read before the new hop exists, which gives hop 0 the gid 100, hop 1 the gid
    // 101 and so on.
    void create(CDB_UNATENESS_ENUM u, int parent) { mgr.create_re_hop(100u + mgr.get_num_hops(), u, parent); }
    // Writes the term id straight into the node, so no netlist atoms are needed. The same field
    // means an oterm id on a root and an iterm id on a hop below one.
    void term(int id, int term_id) { mgr.m_re_hops.get_node(id).m_re_xterm_id = term_id; }
};

TEST(TdbReHopDelays, OwnDelaysComeFromPartialSums) {
    HOPS h;
    TDB_RE_HOP_DELAYS d;
    // set_partial_sum insists on an existing record, so resize has to run first to give every live
    // hop a zeroed one.
    d.resize(h.mgr);
    // Own delays summed along 0 → 1 → 2 → 3 give the partial sums; hop 2
    // inverts (its node's unateness differs from its parent's), hop 3 does not.
    const TDB_RE_HOP own[] = {hop(0, 1, 2, 3, 4), hop(0, 10, 20, 30, 40), hop(1, 100, 200, 300, 400),
                              hop(0, 1000, 2000, 3000, 4000)};
    TDB_RE_HOP sum = own[0];
    d.set_partial_sum(0, sum);
    // Maximum rise and fall run 1/2 at hop 0 and 11/22 at hop 1. Hop 2 crosses them: 22 + 100 =
    // 122 and 11 + 200 = 211. Hop 3 adds straight on: 1122 and 2211.
    for (int id = 1; id <= 3; ++id) {
        sum.sum_with_unateness(own[id]);
        d.set_partial_sum(id, sum);
    }
    EXPECT_EQ(d.get_partial_sum(h.mgr, 3).m_max_rise_delay, 1000 + 100 + 20 + 2);  // rise follows the fall above 2
    // Each own delay comes back as the hop's sum less the matching edge of its parent's sum, for
    // example 122 - 22 = 100 for the rise of hop 2. Small whole numbers are exact in a float, so
    // plain equality is enough.
    for (int id = 0; id <= 3; ++id) {
        const TDB_RE_HOP back = d.get_re_hop(h.mgr, id);
        EXPECT_EQ(back.m_max_rise_delay, own[id].m_max_rise_delay) << id;
        EXPECT_EQ(back.m_max_fall_delay, own[id].m_max_fall_delay) << id;
        EXPECT_EQ(back.m_min_rise_delay, own[id].m_min_rise_delay) << id;
        EXPECT_EQ(back.m_min_fall_delay, own[id].m_min_fall_delay) << id;
    }
    // A root returns its node's own unateness, while a hop with a parent returns a 0 or 1 flag
    // telling whether the edges cross.
    EXPECT_EQ(d.get_re_hop(h.mgr, 0).m_unateness, CDB_POS_UNATE);
    EXPECT_EQ(d.get_re_hop(h.mgr, 1).m_unateness, 0);
    EXPECT_EQ(d.get_re_hop(h.mgr, 2).m_unateness, 1);  // differs from its parent: crossed
    EXPECT_EQ(d.get_re_hop(h.mgr, 3).m_unateness, 0);  // same as its parent

    // A record counts as absent when its maximum rise is unset.
    d.set_re_delay(4, TDB_RE_HOP_DELAYS::RE_DELAY{UNSET, 1, 1, 1});
    EXPECT_FALSE(d.has_re_hop(4));
    MSG_EXPECT_INTERNAL_ERROR_IN(d.get_re_hop(h.mgr, 4), "TDB", "has_re_hop(id)", HDR);
    MSG_EXPECT_INTERNAL_ERROR_IN(d.set_partial_sum(4, sum), "TDB", "has_re_hop(id)", HDR);
    // Hop 2 keeps its own record here, yet its own delay can't be derived once the parent's sum is
    // gone, so the check names the parent.
    d.erase_re_delay(1);
    MSG_EXPECT_INTERNAL_ERROR_IN(d.get_re_hop(h.mgr, 2), "TDB", "has_re_hop(parent_id)", HDR);
    // An id far past the last page is simply absent; asking about it raises no error.
    EXPECT_FALSE(d.has_re_hop(100000));
}

TEST(TdbReHopDelays, SpreadsAndTheDerate) {
    HOPS h;
    TDB_RE_HOP_DELAYS d;
    d.resize(h.mgr);
    // Hop 1 has an own maximum rise of 2e-10 - 1e-10 = 1e-10 and an own maximum fall of 4e-10 -
    // 2e-10 = 2e-10. The derate cases below build on these two.
    d.set_partial_sum(0, hop(0, 1e-10f, 2e-10f, 0, 0));
    d.set_partial_sum(1, hop(0, 2e-10f, 4e-10f, 0, 0));
    d.set_min_max_spread_for_type(1, TDB_MIN_MAX_SPREAD_PSIJ, {5.0f, 6.0f});
    d.set_min_max_spread_for_type(1, TDB_MIN_MAX_SPREAD_REDUNDANCY_REPAIR, {7.0f, 8.0f});

    struct CASE {
        float derate;
        float rise, fall;
    };
    // At -1, the value a new store starts with, the stored spread is returned. Derates of 1 and
    // below it, here 0.5, give zero. Above 1 the spread is the own delay minus that delay divided
    // by the derate.
    const CASE cases[] = {{-1.0f, 5.0f, 6.0f},
                          {1.0f, 0.0f, 0.0f},
                          {0.5f, 0.0f, 0.0f},
                          {1.012f, 1e-10f - 1e-10f / 1.012f, 2e-10f - 2e-10f / 1.012f}};
    for (const CASE& c : cases) {
        d.set_global_high_frequency_derate(c.derate);
        const TDB_RE_MIN_MAX_SPREAD s = d.get_min_max_spread_for_type(h.mgr, 1, TDB_MIN_MAX_SPREAD_PSIJ);
        EXPECT_FLOAT_EQ(s.m_rise_spread, c.rise) << c.derate;
        EXPECT_FLOAT_EQ(s.m_fall_spread, c.fall) << c.derate;
    }
    // The loop leaves the derate at 1.012, so this is 1e-10 * 0.012 / 1.012, about 1.1858e-12.
    EXPECT_NEAR(d.get_min_max_spread_for_type(h.mgr, 1, TDB_MIN_MAX_SPREAD_PSIJ).m_rise_spread, 1.1858e-12f, 1e-16f);
    // The derate is still active, but this type returns its stored value: only the PSIJ spread is
    // replaced here.
    EXPECT_EQ(d.get_min_max_spread_for_type(h.mgr, 1, TDB_MIN_MAX_SPREAD_REDUNDANCY_REPAIR).m_fall_spread, 8.0f);
    // Nothing was stored for hop 2 under this type, and a missing spread reads as zero instead of
    // failing.
    EXPECT_EQ(d.get_min_max_spread_for_type(h.mgr, 2, TDB_MIN_MAX_SPREAD_EOL).m_rise_spread, 0.0f);
    const auto bad = static_cast<TDB_MIN_MAX_SPREAD_TYPE>(9);
    const char* unit = "tsm/tdb/tdb_re_hop_delays";
    MSG_EXPECT_INTERNAL_ERROR_IN(d.get_min_max_spread_for_type(h.mgr, 1, bad), "TDB", "type < TDB_MIN_MAX_SPREAD_MAX",
                                 unit);
    MSG_EXPECT_INTERNAL_ERROR_IN(d.set_min_max_spread_for_type(1, bad, {}), "TDB", "type < TDB_MIN_MAX_SPREAD_MAX",
                                 unit);
}

TEST(TdbReHopDelays, SlewTablesFollowTermIds) {
    HOPS h;
    TDB_RE_HOP_DELAYS d;
    d.resize(h.mgr);
    // The fixture took two ids from each free list, and resize sizes both slew tables to match.
    ASSERT_EQ(d.m_re_iterm_slews.size(), 2u);
    ASSERT_EQ(d.m_re_oterm_slews.size(), 2u);
    d.set_re_iterm_slew(1, {1, 2, 3, 4});
    EXPECT_EQ(d.get_re_iterm_slew(1).min_fall, 4.0f);
    // Reading past the end yields an unset slew, whereas writing there is an error, since only
    // resize or merge makes room.
    EXPECT_EQ(d.get_re_iterm_slew(7).max_rise, UNSET);
    d.reset_re_iterm_slew(7);  // beyond the table: nothing
    EXPECT_EQ(d.m_re_iterm_slews.size(), 2u);
    // Id 2 equals the table size, the first value that fails the upper bound.
    MSG_EXPECT_INTERNAL_ERROR_IN(d.set_re_oterm_slew(2, {}), "TDB", "(id >= 0) && (size_t)id < m_re_oterm_slews.size()",
                                 HDR);
    MSG_EXPECT_INTERNAL_ERROR_IN(d.set_re_iterm_slew(-1, {}), "TDB",
                                 "(id >= 0) && (size_t)id < m_re_iterm_slews.size()", HDR);
    // Reads and resets tolerate ids that are too large but not negative ones.
    MSG_EXPECT_INTERNAL_ERROR_IN(d.get_re_oterm_slew(-1), "TDB", "id >= 0", HDR);
    MSG_EXPECT_INTERNAL_ERROR_IN(d.reset_re_iterm_slew(-1), "TDB", "id >= 0", HDR);
}

TEST(TdbReHopDelays, DenseAndSparsePopulation) {
    // Dense: every live hop gets zeros, set records stay, free hops get none,
    // and the page table follows the forest.
    for (const int n : {0, 1, 257}) {
        TDB_RE_HOP_MANAGER mgr;
        for (int i = 0; i < n; ++i) mgr.create_re_hop(1u, CDB_POS_UNATE, TDB_ILLEGAL_ID);
        TDB_RE_HOP_DELAYS d;
        // Id 5000 falls on page 5000 / 256 = 19, beyond any forest in this loop, so resize has to
        // drop that page again.
        d.set_re_delay(5000, TDB_RE_HOP_DELAYS::RE_DELAY{1, 1, 1, 1});
        // Set before resize to show that the zero fill skips records that already have a value.
        if (n > 0) d.set_re_delay(0, TDB_RE_HOP_DELAYS::RE_DELAY{7, 7, 7, 7});
        d.resize(mgr);
        // With 256 records to a page, 0 hops need no page, 1 hop needs one and 257 hops need (257
        // - 1) / 256 + 1 = 2.
        EXPECT_EQ(d.m_re_delays.num_page_entries(), static_cast<std::size_t>(n == 0 ? 0 : (n - 1) / 256 + 1)) << n;
        EXPECT_EQ(d.m_re_delays.num_pages(), d.m_re_delays.num_page_entries()) << n;
        if (n > 0) {
            EXPECT_EQ(d.m_re_delays[0].m_max_rise_delay, 7.0f);
        }
        if (n == 257) {
            // Hop 256 is the first record on the second page, so the fill has to cross the page
            // boundary.
            EXPECT_EQ(d.m_re_delays[256].m_min_fall_delay, 0.0f);
        }
    }
    {
        HOPS h;
        TDB_RE_HOP_DELAYS d;
        // A free hop (erased, not reused) gets no zeros.
        h.mgr.m_re_hops.erase(6);
        d.resize(h.mgr);
        EXPECT_FALSE(d.has_re_hop(6));
        EXPECT_TRUE(d.has_re_hop(5));
    }

    // Sparse: resize leaves the pages, sizes the slews; a new subtree gets
    // delays only under a parent that has one.
    HOPS h;
    // The flag sits on the hop manager, so resize learns from the forest it is given whether to
    // fill records.
    h.mgr.m_re_delays_are_sparse = true;
    TDB_RE_HOP_DELAYS d;
    d.resize(h.mgr);
    EXPECT_EQ(d.m_re_delays.num_page_entries(), 0u);
    EXPECT_EQ(d.m_re_iterm_slews.size(), 2u);
    // Root 0 has no parent with a record, so the whole subtree is skipped and not even a page is
    // created.
    d.populate_re_subtree(h.mgr, 0);
    EXPECT_FALSE(d.has_re_hop(0));
    EXPECT_EQ(d.m_re_delays.num_page_entries(), 0u);
    // Populating a single hop doesn't look at its parent, which is how a sparse store gets its
    // first record.
    d.populate_re_hop(1);
    d.set_partial_sum(1, hop(0, 3, 3, 3, 3));
    d.populate_re_hop(1);  // a set record keeps its value
    EXPECT_EQ(d.get_partial_sum(h.mgr, 1).m_max_rise_delay, 3.0f);
    // Parent 1 now has a record, so 2 and 3 are filled; hop 4 is a sibling of 2 and lies outside
    // this subtree.
    d.populate_re_subtree(h.mgr, 2);
    EXPECT_TRUE(d.has_re_hop(2));
    EXPECT_TRUE(d.has_re_hop(3));
    EXPECT_FALSE(d.has_re_hop(4));
    // New records start at zero and don't inherit the parent's sum of 3, so real sums still have
    // to be set afterwards.
    EXPECT_EQ(d.get_partial_sum(h.mgr, 3).m_min_fall_delay, 0.0f);
}

TEST(TdbReHopDelays, DeletedSubtreeForgetsItsHopsOnly) {
    HOPS h;
    TDB_RE_HOP_DELAYS d;
    d.resize(h.mgr);
    for (int id = 0; id < 7; ++id) {
        d.set_partial_sum(id, hop(0, 1, 1, 1, 1));
        d.set_min_max_spread_for_type(id, TDB_MIN_MAX_SPREAD_EOL, {1, 1});
        TAPI_DETAILED_TIMING_GRAPH graph;
        // make_writable gives the handle an actual graph, without which kept and forgotten hops
        // would look alike below.
        graph.make_writable();
        d.set_re_hop_detailed_graph(id, graph);
    }
    for (int t = 0; t < 2; ++t) {
        d.set_re_iterm_slew(t, {1, 1, 1, 1});
        d.set_re_oterm_slew(t, {1, 1, 1, 1});
    }
    // Only the corner's data goes. The hops stay in the forest, which the walk needs to find the
    // descendants, so this has to run before the nodes themselves are erased.
    d.delete_re_subtree(h.mgr, 1);  // 1, 2, 3, 4 (iterms 0 and 1)
    for (int id = 1; id <= 4; ++id) {
        EXPECT_FALSE(d.has_re_hop(id)) << id;
        EXPECT_EQ(d.get_min_max_spread_for_type(h.mgr, id, TDB_MIN_MAX_SPREAD_EOL).m_rise_spread, 0.0f);
        EXPECT_FALSE(d.get_re_hop_detailed_graph(id).m_graph);
    }
    EXPECT_EQ(d.get_re_iterm_slew(0).max_rise, UNSET);
    EXPECT_EQ(d.get_re_iterm_slew(1).max_rise, UNSET);
    // Oterm 0 belongs to root 0, which is above the deleted subtree, so its slew survives.
    EXPECT_EQ(d.get_re_oterm_slew(0).max_rise, 1.0f);
    // The page stays because hops 0, 5 and 6 still have records on it.
    EXPECT_EQ(d.m_re_delays.num_pages(), 1u);
    for (int id : {0, 5, 6}) {
        EXPECT_TRUE(d.has_re_hop(id));
        EXPECT_TRUE(d.get_re_hop_detailed_graph(id).m_graph);
    }
    d.delete_re_subtree(h.mgr, 5);  // a root: its oterm slew goes
    EXPECT_EQ(d.get_re_oterm_slew(1).max_rise, UNSET);
    EXPECT_TRUE(d.has_re_hop(0));

    // Hops 2 and 3 carry no term and were deleted without error above, but -5 is taken as a real
    // id and fails in the slew reset.
    h.term(0, -5);
    MSG_EXPECT_INTERNAL_ERROR_IN(d.delete_re_subtree(h.mgr, 0), "TDB", "id >= 0", HDR);

    TDB_MEMORY report;
    TDB_RE_HOP_DELAYS().get_memory_usage(report);
    EXPECT_TRUE(report.m_lines.empty());
    // The empty store added nothing to the report, so all three lines come from this one.
    d.get_memory_usage(report);
    EXPECT_EQ(report.m_lines.size(), 3u);

    // clear drops records, slews and graphs but keeps the derate, which is a setting and not
    // per-hop data.
    d.set_global_high_frequency_derate(1.5f);
    d.clear();
    EXPECT_EQ(d.m_global_high_frequency_derate, 1.5f);
    EXPECT_TRUE(d.m_re_iterm_slews.empty());
    EXPECT_EQ(d.m_re_delays.num_page_entries(), 0u);
    EXPECT_EQ(d.m_re_hop_to_detailed_graph.size(), 0u);
}

// Builds an old id to new id table; merge takes three of them, for hops, iterms and oterms in that
// order.
TDB_ID_MAPPER mapper(std::vector<std::pair<int, int>> pairs) {
    TDB_ID_MAPPER m;
    for (const auto& [old_id, new_id] : pairs) m.add_mapping(old_id, new_id);
    return m;
}

TEST(TdbReHopDelays, MergeCopiesUnderNewIds) {
    TDB_RE_HOP_DELAYS mine;
    mine.set_global_high_frequency_derate(1.25f);
    // The nines stand out from every value in the other store, so each check below shows whether
    // an entry was overwritten or kept.
    mine.set_re_delay(10, {9, 9, 9, 9});
    mine.set_re_delay(11, {9, 9, 9, 9});
    mine.m_re_iterm_slews.assign(5, TDB_SLEW{9, 9, 9, 9});
    mine.set_min_max_spread_for_type(12, TDB_MIN_MAX_SPREAD_EOL, {9, 9});

    TDB_RE_HOP_DELAYS theirs;
    theirs.set_re_delay(0, {1, 2, 3, 4});
    theirs.set_re_delay(1, {});  // page exists, record unset
    theirs.m_re_iterm_slews = {TDB_SLEW{1, 1, 1, 1}};
    theirs.m_re_oterm_slews = {TDB_SLEW{2, 2, 2, 2}};
    TAPI_DETAILED_TIMING_GRAPH graph;
    graph.make_writable().m_instance_uid = "u";
    theirs.set_re_hop_detailed_graph(0, graph);
    theirs.set_min_max_spread_for_type(0, TDB_MIN_MAX_SPREAD_EOL, {5, 6});

    // Empty mappers change nothing.
    mine.merge(theirs, {}, {}, {});
    EXPECT_EQ(mine.m_re_iterm_slews.size(), 5u);
    EXPECT_TRUE(mine.m_re_oterm_slews.empty());

    // Hop 600 of the other store lies on a page it never created (a sparse
    // store): it reads as unset, and no page is made for new id 900.
    mine.merge(theirs, mapper({{0, 10}, {1, 11}, {600, 900}, {1, 12}}),
               mapper({{0, 2}, {3, 1}}),  // old id 3 lies beyond the other table
               mapper({{0, 3}}));
    EXPECT_EQ(mine.m_re_delays[10].m_min_fall_delay, 4.0f);
    EXPECT_FALSE(mine.has_re_hop(11));  // an unset record overwrites a set one
    EXPECT_FALSE(mine.m_re_delays.page_exists_at_index(900));
    EXPECT_EQ(mine.m_re_iterm_slews.size(), 5u);  // longer than the range: kept
    EXPECT_EQ(mine.m_re_iterm_slews[2].max_rise, 1.0f);
    // The out-of-range source entry reads as unset and still replaces the 9 that was here.
    EXPECT_EQ(mine.m_re_iterm_slews[1].max_rise, UNSET);
    // No mapping targets entry 0, so it is left alone.
    EXPECT_EQ(mine.m_re_iterm_slews[0].max_rise, 9.0f);
    // The highest new id is 3, hence four entries; those without a source are unset.
    ASSERT_EQ(mine.m_re_oterm_slews.size(), 4u);  // grown to the range
    EXPECT_EQ(mine.m_re_oterm_slews[3].max_rise, 2.0f);
    EXPECT_EQ(mine.m_re_oterm_slews[0].max_rise, UNSET);
    // Both stores end up referring to the same graph object; merge doesn't clone it.
    EXPECT_EQ(mine.get_re_hop_detailed_graph(10).m_graph.get_ref(), graph.m_graph.get_ref());
    EXPECT_EQ(mine.m_min_max_spreads[TDB_MIN_MAX_SPREAD_EOL].find(10)->second.m_fall_spread, 6.0f);
    // Hop 12 is mapped from hop 1, which has no spread in the other store, so the existing one
    // remains. Spreads differ in this from delay records, where unset overwrites set.
    EXPECT_EQ(mine.m_min_max_spreads[TDB_MIN_MAX_SPREAD_EOL].find(12)->second.m_fall_spread, 9.0f);
    // The derate takes no part in a merge, in either direction.
    EXPECT_EQ(mine.m_global_high_frequency_derate, 1.25f);
    EXPECT_EQ(theirs.m_global_high_frequency_derate, -1.0f);
}

// Writing and reading pass the same transfer type, flag and name, and a change to one has to be
// made in the other.
std::vector<std::uint8_t> write(TDB_RE_HOP_DELAYS& store) {
    return pdb_write_root<XFR>(&store, true, "tdb_re_hop_delays");
}
std::unique_ptr<TDB_RE_HOP_DELAYS> read(const std::vector<std::uint8_t>& bytes) {
    return pdb_read_root<XFR, TDB_RE_HOP_DELAYS>(bytes, true, "tdb_re_hop_delays");
}

TEST(TdbReHopDelays, StoredFormReadsBackAndDamageIsAnError) {
    TDB_RE_HOP_DELAYS d;
    // Id 300 is on page 1, so page 0 never exists and has to be still missing after reading.
    d.set_re_delay(300, {1, 2, 3, 4});
    d.m_re_oterm_slews = {TDB_SLEW{5, 6, 7, 8}};
    TAPI_DETAILED_TIMING_GRAPH graph;
    graph.make_writable().m_end = 3;
    d.set_re_hop_detailed_graph(300, graph);
    // Two hops share one graph on purpose: after reading they must again refer to a single object,
    // not to two equal copies.
    d.set_re_hop_detailed_graph(301, graph);
    d.set_min_max_spread_for_type(300, TDB_MIN_MAX_SPREAD_REDUNDANCY_REPAIR, {0.5f, 0.25f});
    d.set_global_high_frequency_derate(1.012f);
    const std::vector<std::uint8_t> bytes = write(d);
    const std::unique_ptr<TDB_RE_HOP_DELAYS> back = read(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->m_re_delays.page_exists_at_index(0));
    EXPECT_EQ(back->m_re_delays[300].m_min_fall_delay, 4.0f);
    EXPECT_EQ(back->m_re_oterm_slews.at(0).min_fall, 8.0f);
    const TAPI_DETAILED_TIMING_GRAPH g = back->get_re_hop_detailed_graph(300);
    EXPECT_EQ(g.get_end(), 3);
    EXPECT_EQ(g.m_graph.get_ref(), back->get_re_hop_detailed_graph(301).m_graph.get_ref());
    // The literal index pins the slot of the redundancy repair spread, so renumbering that
    // enumerator makes this check fail.
    EXPECT_EQ(back->m_min_max_spreads[8].find(300)->second.m_fall_spread, 0.25f);
    EXPECT_EQ(back->m_global_high_frequency_derate, 1.012f);
    // The cuts fall near the start, in the middle and three bytes before the end, and each
    // shortened store has to produce an error.
    for (std::size_t cut : {std::size_t(10), bytes.size() / 2, bytes.size() - 3}) {
        SCOPED_TRACE(cut);
        pdb_error_of([&] { read(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(cut))); });
    }
}

}  // namespace
