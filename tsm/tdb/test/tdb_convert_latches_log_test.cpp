// The latch conversion log: queries, merge, both renumberings, the feedback
// edge and loop delay of a logged latch, node deletion, and the stored form
// (round trip, chain order, the collection limit and a truncated archive).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "tsm/tdb/tdb_convert_latches_log.h"
#include "tsm/tdb/tdb_id_mapper.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_permutation.h"

namespace {

using TDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;
using LOG = TDB_CONVERT_LATCHES_LOG;

// Lists the entries in the table's own walking order, bucket by bucket and along each chain.
// Comparing two such lists therefore checks the order as well as the contents.
std::vector<std::pair<unsigned, int>> entries_of(const LOG& log) {
    std::vector<std::pair<unsigned, int>> out;
    log.m_entries.for_each([&](unsigned key, TDB_CONVERT_LATCHES_OPERATION_ENUM op) { out.emplace_back(key, op); });
    return out;
}

std::vector<std::uint8_t> write_log(LOG& log) { return pdb_write_root<TDB_SEGMENT>(&log, true, "log"); }
// Damaged bytes make this throw; the tests wrap it in pdb_error_of to get the message as text.
std::unique_ptr<LOG> read_log(const std::vector<std::uint8_t>& bytes) {
    return pdb_read_root<TDB_SEGMENT, LOG>(bytes, true, "log");
}

}  // namespace

// Checks the three yes/no queries against each operation, and that a second add for the same id
// replaces the first.
TEST(TdbConvertLatchesLog, QueriesFollowTheLastRecordedOperation) {
    LOG log;
    // Covers the lowest id, an ordinary one and the highest unsigned value, which is also what -1
    // becomes as a key.
    for (unsigned id : {0u, 7u, 0xffffffffu}) {
        EXPECT_EQ(log.get_operation_for(id), TDB_CONVERT_LATCHES_NO_OPERATION);
        EXPECT_FALSE(log.is_lut_latch(id) || log.is_true_latch(id) || log.is_max_borrow_supported(id));
    }
    EXPECT_TRUE(log.m_entries.empty());  // queries never insert

    struct CASE {
        TDB_CONVERT_LATCHES_OPERATION_ENUM op;
        bool lut, hard, borrow;
    };
    const CASE cases[] = {
        {TDB_CONVERT_LATCHES_LUT_LATCH_ALREADY_CONVERTED, true, false, true},
        {TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED, true, false, true},
        {TDB_CONVERT_LATCHES_TRUE_LATCH_ALREADY_CONVERTED, false, true, true},
        {TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED, false, true, true},
        {TDB_CONVERT_LATCHES_DFFEA_LATCH, false, false, false},
        {TDB_CONVERT_LATCHES_UNSUPPORTED_LATCH, false, false, false},
    };
    // Uses id 3 throughout, so each round also shows that the previous operation has been
    // overwritten. Borrowing is expected for the LUT and true latch operations, whether converted
    // now or already before.
    for (const CASE& c : cases) {
        log.add(3, c.op);
        EXPECT_EQ(log.get_operation_for(3), c.op);
        EXPECT_EQ(log.is_lut_latch(3), c.lut) << c.op;
        EXPECT_EQ(log.is_true_latch(3), c.hard) << c.op;
        EXPECT_EQ(log.is_max_borrow_supported(3), c.borrow) << c.op;
    }
    log.add(7, TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    log.add(7, TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
    EXPECT_EQ(log.get_operation_for(7), TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
    EXPECT_TRUE(log.is_true_latch(7));
    EXPECT_FALSE(log.is_lut_latch(7));
    // Eight calls of add on two ids leave two entries.
    EXPECT_EQ(log.m_entries.size(), 2u);
}

// The merge is driven by the mapper's pairs: each pair looks up its old id in the other log and,
// if there is an entry, stores it here under the new id.
TEST(TdbConvertLatchesLog, MergeTakesTheMappedEntriesLaterPairsWinning) {
    LOG mine;
    mine.add(10, TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
    mine.add(20, TDB_CONVERT_LATCHES_UNSUPPORTED_LATCH);
    LOG other;
    other.add(3, TDB_CONVERT_LATCHES_LUT_LATCH_ALREADY_CONVERTED);
    other.add(4, TDB_CONVERT_LATCHES_DFFEA_LATCH);
    other.add(5, TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);  // named by no pair

    TDB_ID_MAPPER unrelated;
    // The other log has no entry for 8, so id 30 must not appear, not even with an empty
    // operation.
    unrelated.m_mappings = {{8, 30}};
    mine.merge(other, unrelated);
    EXPECT_EQ(entries_of(mine).size(), 2u);

    TDB_ID_MAPPER mapper;
    // In order: 3 overwrites 10, 9 has no entry and leaves 20 alone, 3 is stored a second time at
    // 40, and 4 then replaces it there. One old id may thus go to several new ones, and the order
    // of the pairs matters.
    mapper.m_mappings = {{3, 10}, {9, 20}, {3, 40}, {4, 40}};
    mine.merge(other, mapper);
    EXPECT_EQ(mine.get_operation_for(10), TDB_CONVERT_LATCHES_LUT_LATCH_ALREADY_CONVERTED);  // overwritten
    EXPECT_EQ(mine.get_operation_for(20), TDB_CONVERT_LATCHES_UNSUPPORTED_LATCH);            // 9 has no entry
    EXPECT_EQ(mine.get_operation_for(40), TDB_CONVERT_LATCHES_DFFEA_LATCH);                  // the later pair
    EXPECT_EQ(mine.get_operation_for(5), TDB_CONVERT_LATCHES_NO_OPERATION);
    EXPECT_EQ(mine.m_entries.size(), 3u);
}

// Runs both kinds of renumbering, on an empty log first and then on filled ones. An entry has to
// follow its node, or a latch would take on the operation of another node.
TEST(TdbConvertLatchesLog, RenumberingMovesEntriesWithTheirNodes) {
    LOG empty;
    TDB_FULL_PERMUTATION identity(4);
    for (int i = 0; i < 4; ++i) identity.append(i);
    identity.finalize();
    empty.reorder(identity);
    TDB_PARTIAL_PERMUTATION swap;
    swap.append(1);
    swap.append(0);
    swap.finalize();
    empty.reorder(swap);
    EXPECT_TRUE(empty.m_entries.empty());

    LOG log;
    log.add(0, TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    log.add(2, TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
    log.add(3, TDB_CONVERT_LATCHES_UNSUPPORTED_LATCH);
    // Kept as a list, so the identity renumbering must preserve the walking order too.
    const auto before = entries_of(log);
    log.reorder(identity);
    EXPECT_EQ(entries_of(log), before);

    // 2 -> 0, 0 -> 1; 1 and 3 are dropped: the entry of 3 goes with its node.
    TDB_FULL_PERMUTATION full(4);
    // The position in the list is the new id: 2 is appended first and becomes 0, then 0 becomes 1.
    full.append(2);
    full.append(0);
    full.finalize();
    log.reorder(full);
    EXPECT_EQ(log.get_operation_for(0), TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
    EXPECT_EQ(log.get_operation_for(1), TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    // This key is -1 as an unsigned number. The check makes sure that the entry of the dropped
    // node 3 was not filed under it.
    EXPECT_EQ(log.get_operation_for(0xffffffffu), TDB_CONVERT_LATCHES_NO_OPERATION);
    EXPECT_EQ(log.m_entries.size(), 2u);

    // Partial: 5 moves to 0 and 0 to 5 (taken out before either is put
    // back); 1 is listed but keeps its id, 9 is not listed.
    LOG part;
    part.add(5, TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    part.add(9, TDB_CONVERT_LATCHES_UNSUPPORTED_LATCH);
    part.add(0, TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
    part.add(1, TDB_CONVERT_LATCHES_DFFEA_LATCH);
    TDB_PARTIAL_PERMUTATION moves;
    // The new ids are the listed ids in ascending order, handed out in the order of listing: 5
    // gets 0, 1 gets 1 and 0 gets 5. Ids that are not listed keep their place.
    for (int id : {5, 1, 0}) moves.append(id);  // new ids: 0, 1, 5 in listed order
    moves.finalize();
    ASSERT_EQ(moves.get_new_id(5), 0);
    part.reorder(moves);
    EXPECT_EQ(part.get_operation_for(0), TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    EXPECT_EQ(part.get_operation_for(1), TDB_CONVERT_LATCHES_DFFEA_LATCH);
    EXPECT_EQ(part.get_operation_for(5), TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
    EXPECT_EQ(part.get_operation_for(9), TDB_CONVERT_LATCHES_UNSUPPORTED_LATCH);
}

// Builds a latch with three fan-in edges of which just one is both cut and asynchronous, so that a
// search testing only one of the two properties could pick the wrong edge.
TEST(TdbConvertLatchesLog, MicroparametersFindTheCutAsynchFeedbackEdge) {
    TDB_NETLIST netlist;
    TDB_CORNER* corner = netlist.get_current_internal_corner();
    TDB_NODE* latch = netlist.create_node(TDB_NODE_OBJ_COMB, nullptr, -1, false, -1);
    latch->set_flags(TDB_LATCH_FLAG);
    TDB_NODE* src = netlist.create_node(TDB_NODE_OBJ_COMB, nullptr, -1, false, -1);
    TDB_NODE* buried = netlist.create_node(TDB_NODE_OBJ_COMB, nullptr, -1, false, -1);
    TDB_EDGE* data = netlist.create_edge_internal(src, latch, TDB_EDGE_FANIN_ASYNCH, -1);  // not cut
    TDB_EDGE* feedback = netlist.create_edge_internal(buried, latch, TDB_EDGE_FANIN_ASYNCH, -1);
    feedback->set_flags(TDB_EDGE_CUT_FLAG);
    // Cut like the feedback edge but synchronous, so it must be passed over.
    netlist.create_edge_internal(src, latch, TDB_EDGE_FANIN_SYNCH, -1)->set_flags(TDB_EDGE_CUT_FLAG);
    feedback->set_4_delays(300, 10, 250, 5, corner);
    // The data edge gets much larger delays, so picking it by mistake would show up in the loop
    // delay.
    data->set_4_delays(900, 1, 900, 1, corner);

    // The netlist's own log is used rather than a separate one, because deleting a node has to
    // clear the entry in it.
    LOG& log = *netlist.m_convert_latches_log;
    // Without an entry the latch does not support borrowing, and the query is refused before any
    // edge matters.
    MSG_EXPECT_INTERNAL_ERROR_IN(log.get_latch_microparameters(&netlist, latch), "TDB",
                                 "is_max_borrow_supported(node->get_debug_id())", "tsm/tdb/tdb_convert_latches");
    log.add(static_cast<unsigned>(latch->m_id), TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
    const LOG::TDB_LATCH_MICROPARAMETERS params = log.get_latch_microparameters(&netlist, latch);
    EXPECT_EQ(params.m_feedback_edge, feedback);
    // The feedback edge holds 300, 10, 250 and 5; the loop delay is the largest of them.
    EXPECT_EQ(params.get_loop_delay(corner), 300);

    // With this entry src passes the borrowing check, but it has no fan-in edge at all, so the
    // refusal now comes from the missing feedback edge.
    log.add(static_cast<unsigned>(src->m_id), TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    MSG_EXPECT_INTERNAL_ERROR(log.get_latch_microparameters(&netlist, src), "TDB", "return_value.m_feedback_edge");

    // A deleted node's entry goes with it, so the reused id starts clean.
    netlist.delete_node(src, false);
    EXPECT_EQ(log.get_operation_for(static_cast<unsigned>(src->m_id)), TDB_CONVERT_LATCHES_NO_OPERATION);
    EXPECT_TRUE(log.is_true_latch(static_cast<unsigned>(latch->m_id)));
}

// Writes and reads back a small and a large log, then damages the stored bytes in two ways to see
// that reading fails with an error instead of returning a log.
TEST(TdbConvertLatchesLog, StoredFormRoundTripsAndRefusesDamage) {
    LOG log;
    // 5 and 66 share bucket 5 of the 61 buckets; 66 heads the chain.
    log.add(5, TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    log.add(66, TDB_CONVERT_LATCHES_TRUE_LATCH_CONVERTED);
    log.add(0, TDB_CONVERT_LATCHES_UNSUPPORTED_LATCH);
    // Bucket 0 comes first, then bucket 5 with the newer key 66 ahead of 5, since 66 % 61 is 5.
    // The second numbers are the operations' enumeration values.
    EXPECT_EQ(entries_of(log), (std::vector<std::pair<unsigned, int>>{{0, 6}, {66, 4}, {5, 2}}));
    std::vector<std::uint8_t> bytes = write_log(log);
    std::unique_ptr<LOG> back = read_log(bytes);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->m_entries.size(), 3u);
    // Compares by key and not by position, so it does not depend on the chain order after reading.
    for (const auto& [key, op] : entries_of(log)) EXPECT_EQ(back->get_operation_for(key), op);

    // Many entries: reading grows the table once for the stored count.
    LOG big;
    // The keys run from 0 to 6993 in steps of 7, and the operations cycle through the values 1 to
    // 6.
    for (unsigned i = 0; i < 1000; ++i) big.add(i * 7, static_cast<TDB_CONVERT_LATCHES_OPERATION_ENUM>(1 + i % 6));
    std::unique_ptr<LOG> big_back = read_log(write_log(big));
    EXPECT_EQ(entries_of(*big_back).size(), 1000u);
    for (unsigned i = 0; i < 1000; i += 97) EXPECT_EQ(big_back->get_operation_for(i * 7), big.get_operation_for(i * 7));

    // The count is the first 32-bit enumeration transfer after the object
    // opens: patch it. 0x3ffffffe passes the limit (and then cannot fit the
    // bytes left); 0x3fffffff is refused by the limit.
    std::size_t count_at = 0;
    // Looks for the transfer tag followed by the value 3, the number of entries. The bound i + 4
    // keeps the four bytes after the tag inside the buffer.
    for (std::size_t i = 0; i + 4 < bytes.size(); ++i) {
        std::uint32_t v = 0;
        std::memcpy(&v, &bytes[i + 1], 4);
        if (bytes[i] == PDB_XFR_ENUM32 && v == 3) {
            count_at = i + 1;
            break;
        }
    }
    // Zero can stand for "not found" because a match sets the position to at least 1.
    ASSERT_NE(count_at, 0u);
    for (std::uint32_t count : {0x3ffffffeu, 0x3fffffffu}) {
        // Each round patches a fresh copy, so the first count does not linger in the second.
        std::vector<std::uint8_t> damaged = bytes;
        std::memcpy(&damaged[count_at], &count, 4);
        const std::string error = pdb_error_of([&] { read_log(damaged); });
        EXPECT_FALSE(error.empty()) << count;
        // Both counts must fail, but only 0x3fffffff may do so with the limit's message. This
        // fixes the limit exactly between the two neighbouring values.
        EXPECT_EQ(error.find("size < PDB_MAX_COLLECTION_SIZE") != std::string::npos, count == 0x3fffffffu) << error;
    }
    // Keeps the first half of the bytes, so the archive ends before the log is complete.
    std::vector<std::uint8_t> truncated(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2));
    EXPECT_FALSE(pdb_error_of([&] { read_log(truncated); }).empty());
}
