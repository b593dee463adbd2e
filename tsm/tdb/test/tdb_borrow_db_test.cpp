// The time-borrowing database: clock ids, merge, renumbering, memory report
// and debug dump.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_borrow_db.h"

namespace {

using ARRIVALS = TDB_BORROW_DB::ARRIVALS;

// The values of (node, clock), or {-1, -1, -1, -1} when there is no entry.
ARRIVALS arrivals(const TDB_BORROW_DB& db, int node, int clock) {
    ARRIVALS values{-1, -1, -1, -1};
    db.get_arrivals(node, clock, values);
    return values;
}

TDB_ID_MAPPER mapper(std::initializer_list<std::pair<int, int>> pairs) {
    TDB_ID_MAPPER m;
    for (const auto& [old_id, new_id] : pairs) m.add_mapping(old_id, new_id);
    return m;
}

}  // namespace

TEST(TdbBorrowDb, ClocksAreNumberedInOrderOfAdditionAndNeverTwice) {
    TDB_BORROW_DB db;
    EXPECT_EQ(db.add_clock({"clk", 1000, 0, 500}), 0);
    EXPECT_EQ(db.add_clock({"clk", 2000, 0, 500}), 1);  // same name, another period
    EXPECT_EQ(db.add_clock({"clk2", 1000, 0, 500}), 2);
    EXPECT_EQ(db.find_clock({"clk", 2000, 0, 500}), 1);
    EXPECT_EQ(db.find_clock({"clk", 1000, 0, 501}), -1);
    MSG_EXPECT_INTERNAL_ERROR_IN(db.add_clock({"clk", 1000, 0, 500}), "TDB", "pair.second", "tsm/tdb/tdb_borrow_db");
    EXPECT_EQ(db.m_clocks.size(), 3u);
}

TEST(TdbBorrowDb, MergeMatchesClocksByKeyAndKeepsTheLargerValues) {
    TDB_BORROW_DB db;
    const int a = db.add_clock({"a", 1000, 0, 500});
    const int b = db.add_clock({"b", 800, 0, 400});
    db.set_arrivals(10, a, {5, 5, 5, 5});

    // The other database numbers the same clocks the other way round and
    // has one clock of its own that no entry uses.
    TDB_BORROW_DB other;
    const int other_b = other.add_clock({"b", 800, 0, 400});
    const int other_a = other.add_clock({"a", 1000, 0, 500});
    other.add_clock({"c", 500, 0, 250});
    other.set_arrivals(1, other_a, {7, 3, -2, 5});  // onto node 10's entry
    other.set_arrivals(2, other_b, {4, -4, 0, 9});  // a new entry of node 20
    other.set_arrivals(3, other_a, {1, 1, 1, 1});   // node 3 is not carried over
    other.m_entries[1][7] = {100, 100, 100, 100};   // a clock id the other table does not hold
    const TDB_ID_MAPPER nodes = mapper({{1, 10}, {2, 20}});

    db.merge(other, nodes);
    EXPECT_EQ(db.m_clocks.size(), 3u);
    EXPECT_EQ(db.find_clock({"c", 500, 0, 250}), 2);
    EXPECT_EQ(arrivals(db, 10, a), (ARRIVALS{7, 5, 5, 5}));
    EXPECT_EQ(arrivals(db, 20, b), (ARRIVALS{4, 0, 0, 9}));  // against a fresh entry of zeros
    EXPECT_EQ(db.m_entries.size(), 2u);
    // The unknown clock lands nowhere, not on clock 0.
    EXPECT_EQ(db.m_entries.find(10)->second.size(), 1u);

    // Merging the same again changes nothing; merging an empty one neither.
    db.merge(other, nodes);
    db.merge(TDB_BORROW_DB(), nodes);
    EXPECT_EQ(db.m_clocks.size(), 3u);
    EXPECT_EQ(arrivals(db, 10, a), (ARRIVALS{7, 5, 5, 5}));
    EXPECT_EQ(arrivals(db, 20, b), (ARRIVALS{4, 0, 0, 9}));
    EXPECT_EQ(db.m_entries.size(), 2u);
}

TEST(TdbBorrowDb, ReorderMovesNodeEntriesAndLeavesClocks) {
    TDB_BORROW_DB db;
    db.reorder(TDB_FULL_PERMUTATION(0));  // empty: nothing to do
    const int clk = db.add_clock({"clk", 1000, 0, 500});
    db.set_arrivals(0, clk, {1, 1, 1, 1});
    db.set_arrivals(2, clk, {3, 3, 3, 3});

    TDB_FULL_PERMUTATION full(3);
    for (int old_id : {2, 1, 0}) full.append(old_id);
    full.finalize();
    db.reorder(full);
    EXPECT_EQ(arrivals(db, 0, clk), (ARRIVALS{3, 3, 3, 3}));
    EXPECT_EQ(arrivals(db, 2, clk), (ARRIVALS{1, 1, 1, 1}));

    // Node 5 moves onto node 9, which holds entries and does not move.
    db.set_arrivals(5, clk, {5, 5, 5, 5});
    db.set_arrivals(9, clk, {9, 9, 9, 9});
    TDB_PARTIAL_PERMUTATION partial;
    partial.append(9);
    partial.append(5);
    partial.finalize();  // 9 -> 5, 5 -> 9
    TDB_BORROW_DB moved = db;
    db.reorder(partial);
    EXPECT_EQ(arrivals(db, 9, clk), (ARRIVALS{5, 5, 5, 5}));
    EXPECT_EQ(arrivals(db, 5, clk), (ARRIVALS{9, 9, 9, 9}));
    moved.erase_node(9);
    moved.reorder(partial);
    EXPECT_EQ(arrivals(moved, 9, clk), (ARRIVALS{5, 5, 5, 5}));
    EXPECT_EQ(moved.m_entries.find(5), moved.m_entries.end());
    EXPECT_EQ(db.m_clocks.size(), 1u);
}

TEST(TdbBorrowDb, MemoryLineAndDebugDump) {
    cfg_set_value("msg_debug_level_TDB", "2");
    msg_debug_capture_clear();
    TDB_BORROW_DB db;
    TDB_MEMORY empty;
    db.get_memory_usage(empty);
    EXPECT_TRUE(empty.m_lines.empty());
    db.debug_dump();

    const int clk = db.add_clock({"clk", 1000, 0, 500});
    db.set_arrivals(4, clk, {1, 2, 3, 4});
    TDB_MEMORY report;
    db.get_memory_usage(report);
    ASSERT_EQ(report.m_lines.size(), 1u);
    EXPECT_EQ(report.m_lines[0].m_name, "Corner borrow db");
    EXPECT_EQ(report.m_lines[0].m_entries, 2u);
    db.debug_dump();

    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) lines.push_back(line.text);
    cfg_clear_value("msg_debug_level_TDB");
    const std::vector<std::string> expected = {
        "TDB_BORROW_DB: Start",
        "TDB_BORROW_DB: End",
        "TDB_BORROW_DB: Start",
        "TDB_BORROW_DB: Clock 0 is clk, period 1000, rise 0, fall 500",
        "TDB_BORROW_DB: Node 4 clock 0 - arrival time rise + clock regular 1, arrival time rise + clock inverted "
        "2,arrival time fall + clock regular 3, arrival time fall + clock inverted 4",
        "TDB_BORROW_DB: End",
    };
    EXPECT_EQ(lines, expected);
}
