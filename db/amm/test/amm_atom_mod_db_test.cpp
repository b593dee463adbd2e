// The stored forms of the manager's per-terminal records.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "db/amm/amm_atom_mod_db.h"
#include "db/amm/test/amm_test_fixture.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace amm_test {
namespace {

using AMM_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_AMM_SEG_BASE>;

// Writes `db` (recording transfer kinds) and reads it back into a new record.
AMM_ATOM_MOD_DB* round_trip(AMM_ATOM_MOD_DB& db) { return pdb_round_trip<AMM_SEGMENT>(&db, true, "amm").release(); }

TEST(AmmAtomModDb, RecordsKeepEveryMemberThroughAWriteAndARead) {
    const AMM_ITERM_INFO fresh;
    EXPECT_EQ(fresh.m_slack, 2147483647);
    EXPECT_EQ(fresh.m_hold_slack, 2147483647);
    EXPECT_EQ(fresh.m_slack_ratio, 1.0);
    EXPECT_EQ(fresh.m_vpr_min_delay_budget, -1.0f);
    EXPECT_EQ(fresh.m_vpr_max_delay_budget, -1.0f);

    // Both maps empty: two collections of count 0.
    AMM_ATOM_MOD_DB empty;
    AMM_ATOM_MOD_DB* empty_copy = round_trip(empty);
    ASSERT_NE(empty_copy, nullptr);
    EXPECT_TRUE(empty_copy->m_oterm_info.empty());
    EXPECT_TRUE(empty_copy->m_iterm_info.empty());
    delete empty_copy;

    // Many flag words (the read sizes the map once) and two input records,
    // one shared by two keys: it reads back as one record.
    AMM_ATOM_MOD_DB db;
    for (std::uint64_t id = 0; id < 1000; ++id)
        db.m_oterm_info[(id % 3) << 48 | id] = AMM_FLAGS(id * 0x9e3779b97f4aull);
    AMM_ITERM_INFO first, second;
    first.m_slack = -5;
    first.m_hold_slack = 17;
    first.m_slack_ratio = 0.25;
    first.m_vpr_min_delay_budget = 1.5f;
    first.m_vpr_max_delay_budget = 2.5f;
    db.m_iterm_info[1] = &first;
    db.m_iterm_info[2ull << 48 | 1] = &first;
    db.m_iterm_info[3] = &second;

    AMM_ATOM_MOD_DB* copy = round_trip(db);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->m_oterm_info.size(), db.m_oterm_info.size());
    for (const auto& [key, flags] : db.m_oterm_info) {
        const auto it = copy->m_oterm_info.find(key);
        ASSERT_NE(it, copy->m_oterm_info.end());
        EXPECT_EQ(it->second, flags);
    }
    ASSERT_EQ(copy->m_iterm_info.size(), 3u);
    AMM_ITERM_INFO* read_first = copy->m_iterm_info.find(1)->second;
    EXPECT_EQ(copy->m_iterm_info.find(2ull << 48 | 1)->second, read_first);
    EXPECT_EQ(read_first->m_slack, -5);
    EXPECT_EQ(read_first->m_hold_slack, 17);
    EXPECT_EQ(read_first->m_slack_ratio, 0.25);
    EXPECT_EQ(read_first->m_vpr_min_delay_budget, 1.5f);
    EXPECT_EQ(read_first->m_vpr_max_delay_budget, 2.5f);
    AMM_ITERM_INFO* read_second = copy->m_iterm_info.find(3)->second;
    EXPECT_EQ(read_second->m_slack, 2147483647);
    EXPECT_EQ(read_second->m_vpr_max_delay_budget, -1.0f);
    // The map does not own its records: they are deleted apart from it.
    delete copy;
    delete read_first;
    delete read_second;
}

// Terminals of one atom with the same literal index but different port types
// have different keys.
TEST_F(AmmFixture, OutputTerminalKeysTellPortTypesApart) {
    auto* atom = new ATOM(KIND::LUT, 0, 2);
    atom->create_atom_info();
    netlist.add_node(atom);
    CDB_ATOM_OTERM* comb = atom->create_output_term(DB_OPORT_COMBOUT);
    CDB_ATOM_OTERM* reg = atom->create_output_term(DB_OPORT_REGOUT);
    atom->set_unordered_output_term(comb, 0);
    atom->set_unordered_output_term(reg, 1);
    ASSERT_EQ(comb->get_literal_index(), reg->get_literal_index());
    const std::uint64_t comb_key = AMM_ATOM_MOD_MANAGER_IMPL::oterm_key(comb);
    const std::uint64_t reg_key = AMM_ATOM_MOD_MANAGER_IMPL::oterm_key(reg);
    EXPECT_NE(comb_key, reg_key);
    EXPECT_EQ(comb_key & 0xffffffffull, atom->get_id());
    EXPECT_EQ(comb_key >> 48, static_cast<std::uint64_t>(comb->get_any_usage_as()));
}

}  // namespace
}  // namespace amm_test
