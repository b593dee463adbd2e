// Renumberings: full and partial permutations, id mappers and the memory report.
#include <gtest/gtest.h>

#include "platform/msg/test/msg_expect_internal_error.h"

#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_memory.h"
#include "tsm/tdb/tdb_permutation.h"

// Checks the three ways of renumbering ids, and then the memory report, by feeding small
// hand-worked inputs and comparing the resulting tables. The two permutations are filled with
// append and then closed with finalize, which is also where duplicates are rejected. The id mapper
// has no closing step and can be read after each added mapping.
TEST(TdbPermutation, FullPermutationMapsBothWays) {
    TDB_FULL_PERMUTATION p(5);
    // The position in the append order becomes the new id: 3 gets 0, 0 gets 1 and 4 gets 2. Ids 1
    // and 2 are never listed and stay at -1.
    for (int old_id : {3, 0, 4}) p.append(old_id);
    p.finalize();
    EXPECT_EQ(p.m_old_to_new, (std::vector<int>{1, -1, -1, 0, 2}));
    EXPECT_EQ(p.get_old_id(2), 4);
    EXPECT_EQ(p.get_new_id(1), TDB_ILLEGAL_ID);
    // The size counts the appended ids, not the 5 given to the constructor.
    EXPECT_EQ(p.size(), 3);

    TDB_FULL_PERMUTATION twice(3);
    twice.append(1);
    twice.append(1);
    // Repeated and out-of-range ids are accepted by append and only reported by finalize, whereas
    // one append too many throws at once.
    EXPECT_THROW(twice.finalize(), MSG_INTERNAL_ERROR_EXCEPTION);
    TDB_FULL_PERMUTATION outside(2);
    outside.append(2);
    EXPECT_THROW(outside.finalize(), MSG_INTERNAL_ERROR_EXCEPTION);
    TDB_FULL_PERMUTATION past(1);
    past.append(0);
    EXPECT_THROW(past.append(0), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(TdbPermutation, PartialPermutationMapsTheListedIdsOntoThemselves) {
    TDB_PARTIAL_PERMUTATION p;
    for (int id : {9, 4, 12, 6}) p.append(id);
    EXPECT_EQ(p.get_largest_id(), 12);
    p.finalize();
    // Listed order 9, 4, 12, 6 takes the ids 4, 6, 9, 12.
    const std::vector<std::pair<int, int>> expected = {{9, 4}, {4, 6}, {12, 9}, {6, 12}, {5, 5}, {0, 0}};
    // Ids that were not listed, such as 5 and 0, map to themselves, so both directions are defined
    // for them too.
    for (auto [old_id, new_id] : expected) {
        EXPECT_EQ(p.get_new_id(old_id), new_id) << old_id;
        EXPECT_EQ(p.get_old_id(new_id), old_id) << new_id;
    }
    EXPECT_EQ(p.get_sorted_ids(), (std::vector<int>{4, 6, 9, 12}));

    TDB_PARTIAL_PERMUTATION twice;
    twice.append(3);
    twice.append(3);
    EXPECT_THROW(twice.finalize(), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(TdbIdMapper, RecordsBothDirectionsInOrder) {
    TDB_ID_MAPPER m;
    m.add_mapping(10, 2);
    m.add_mapping(11, 0);
    // New ids run from 3 to 202, so old id 299 ends at 202 and the reverse table needs 203 slots.
    for (int i = 0; i < 200; ++i) m.add_mapping(100 + i, 3 + i);  // grows the table
    m.add_mapping(10, 1);                                         // mapped again
    EXPECT_EQ(m.get_new_id(10), 1);
    EXPECT_EQ(m.get_new_id(299), 202);
    EXPECT_EQ(m.m_new_to_old.size(), 203u);
    EXPECT_EQ(m.m_new_to_old[0], 11);
    EXPECT_EQ(m.m_new_to_old[1], 10);
    EXPECT_EQ(m.m_new_to_old[2], 10);  // the earlier mapping's slot is left as recorded
    // The mapping list is a log in call order and keeps both entries for old id 10.
    EXPECT_EQ(m.m_mappings.front(), (std::pair<int, int>{10, 2}));
    EXPECT_EQ(m.m_mappings.back(), (std::pair<int, int>{10, 1}));
    EXPECT_EQ(m.find_new_id(5), TDB_ILLEGAL_ID);
    MSG_EXPECT_INTERNAL_ERROR_IN(m.get_new_id(5), "TDB", "it != m_old_to_new.end()", "tsm/tdb/tdb_permutation");

    // Two old ids onto one new id: both map, the later one owns the slot.
    TDB_ID_MAPPER joined;
    joined.add_mapping(3, 4);
    joined.add_mapping(1, 4);
    EXPECT_EQ(joined.find_new_id(3), 4);
    EXPECT_EQ(joined.find_new_id(1), 4);
    // Slots 0 to 3 were never assigned and hold -1.
    EXPECT_EQ(joined.m_new_to_old, (std::vector<int>{-1, -1, -1, -1, 1}));
}

TEST(TdbMemory, ReportKeepsLinesWithEntriesAndPrintsShares) {
    TDB_MEMORY report("TDB_NETLIST");
    report.add_line("Nodes", 3, 300);
    report.add_line("Cells", 0, 999);  // no entries: no line
    report.add_line("Edges", 1, 100);
    ASSERT_EQ(report.m_lines.size(), 2u);
    // The report is printed as debug lines, so the level must be raised before print for them to
    // be captured.
    cfg_set_value("msg_debug_level_TDB", "2");
    msg_debug_capture_clear();
    EXPECT_EQ(report.print(), 400u);
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "TDB") lines.push_back(line.text);
    }
    cfg_clear_value("msg_debug_level_TDB");  // a level of 0 left set would silence later tests' debug lines
    // One total line plus the two kept lines; Nodes has 300 of 400 bytes, hence 75.0%.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Total TDB_NETLIST memory: 400 bytes");
    EXPECT_EQ(lines[1], "Nodes                                  3 entries          300 bytes  75.0%");
    EXPECT_EQ(TDB_MEMORY("empty").print(), 0u);
}
