// Register verification records: entering verification mode, recording,
// adopting another netlist's records and the dump.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_debug_capture.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"
#include "platform/pdb/kdb_model.h"

namespace {

using namespace cdb_atom_test;

// The netlist's messages contain its address, so the expected lines have to print it in the same
// form, here that of %p.
std::string address_of(const void* p) {
    char text[64];
    std::snprintf(text, sizeof text, "%p", p);
    return text;
}

// Parentheses are needed: with braces the initializer-list constructor would be chosen and give
// two characters, the one with code 43 and '-', instead of 43 dashes.
const std::string s_sep(43, '-');

// Level 2 output of CDB_ATOM is switched on for each test, because the records are checked through
// the debug lines that a dump prints.
class CdbAtomVerification : public ::testing::Test {
  protected:
    void SetUp() override {
        cfg_set_value("msg_debug_level_CDB_ATOM", "2");
        msg_debug_capture_clear();
    }
    void TearDown() override { cfg_clear_value("msg_debug_level_CDB_ATOM"); }

    // The lines of a dump of `netlist`.
    static std::vector<std::string> dump(CDB_ATOM_NETLIST& netlist) {
        // Clearing first leaves just this dump in the result, without the line that
        // initialize_verification_info prints, so callers can compare the whole list or count its
        // lines.
        msg_debug_capture_clear();
        netlist.dump_verification_info();
        return debug_lines();
    }
};

TEST_F(CdbAtomVerification, RecordingNeedsVerificationMode) {
    KDB_MODEL model;  // outlives the netlists that use it
    KDB_MODEL fresh_model;
    CDB_ATOM_NETLIST netlist;
    EXPECT_FALSE(netlist.in_verification_mode());
    // Outside verification mode the four record vectors do not exist, and each record function
    // fails on its own one.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.record_register_inversion(1), "m_inverted_register_vec != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.record_stuck_at_register(1, "1"), "m_stuck_at_register_vec != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.record_register_merge(1, 2), "m_merged_register_vec != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.record_register_duplication(1, 2), "m_duplicated_register_vec != 0");

    netlist.initialize_verification_info();
    EXPECT_TRUE(netlist.in_verification_mode());
    bool flag = false;
    netlist.get_cga_object_bool_in_verification_mode(&flag);
    EXPECT_TRUE(flag);
    // The full 64-bit address is printed.
    EXPECT_EQ(debug_lines(),
              std::vector<std::string>{"Initializing verification info for atom netlist " + address_of(&netlist)});

    // Read-only: recording is refused, entering again does nothing.
    netlist.set_kdb_model(&model);
    // Set only after the netlist has entered the mode, so that the refusals below come from the
    // read-only model and not from a missing vector.
    model.set_read_only(true);
    netlist.initialize_verification_info();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.record_register_merge(1, 2), "CDB_ATOM_NETLIST model is read-only.");
    CDB_ATOM_NETLIST other;
    other.initialize_verification_info();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.adopt_verification_info(&other), "CDB_ATOM_NETLIST model is read-only.");
    model.set_read_only(false);

    CDB_ATOM_NETLIST fresh;
    fresh.set_kdb_model(&fresh_model);
    // Here the model is read-only before the first entry. The call that did nothing for the
    // netlist already in the mode now has work to do and raises, and the mode stays off.
    fresh_model.set_read_only(true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(fresh.initialize_verification_info(), "CDB_ATOM_NETLIST model is read-only.");
    EXPECT_FALSE(fresh.in_verification_mode());
    fresh_model.set_read_only(false);
}

TEST_F(CdbAtomVerification, AdoptingAppendsTheOthersRecords) {
    CDB_ATOM_NETLIST mine;
    CDB_ATOM_NETLIST other;
    // Both netlists must be in the mode. The three calls fail with neither in it, with only the
    // receiver in it, and with a null argument, which is reported through the same condition.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(mine.adopt_verification_info(&other),
                                   "m_in_verification_mode && other_netlist->in_verification_mode()");
    mine.initialize_verification_info();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(mine.adopt_verification_info(&other),
                                   "m_in_verification_mode && other_netlist->in_verification_mode()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(mine.adopt_verification_info(nullptr),
                                   "m_in_verification_mode && other_netlist->in_verification_mode()");
    other.initialize_verification_info();

    // Name ids are process-wide and other tests leave names behind (in the
    // global namespace): the records use ids far above any name made, so
    // the dump shows them as ids whatever ran before.
    const auto id = [](unsigned k) { return 0x7FFFFF00u + k; };
    // For example, id(1) is 0x7FFFFF01, which the dump shows as "ID 2147483393".
    const auto text = [&](unsigned k) { return "ID " + std::to_string(id(k)); };
    mine.record_register_merge(id(1), id(2));
    mine.record_register_merge(id(1), id(2));  // kept twice
    mine.record_stuck_at_register(id(3), "0");
    other.record_register_merge(id(5), id(6));
    other.record_register_inversion(id(7));
    other.record_stuck_at_register(id(8), "1");
    other.record_register_duplication(id(9), id(10));
    // Adopted records go behind the receiver's own, kind by kind: merges 1-2, 1-2 and then 5-6
    // make three, stuck-at registers 3 and then 8 make two. The dump prints its sections in a
    // fixed order, whatever order the records were made in.
    mine.adopt_verification_info(&other);

    const std::vector<std::string> lines = dump(mine);
    const std::vector<std::string> expected = {
        "Dumping verification info for atom netlist " + address_of(&mine) + "...",
        s_sep,
        "   Inverted registers (1)",
        s_sep,
        "   Inverted " + text(7),
        s_sep,
        "   Stuck-at registers (2)",
        s_sep,
        "   Register " + text(3) + " stuck-at 0",
        "   Register " + text(8) + " stuck-at 1",
        s_sep,
        "   Merged registers (3)",
        s_sep,
        "   Merged " + text(1) + " with survivor " + text(2),
        "   Merged " + text(1) + " with survivor " + text(2),
        "   Merged " + text(5) + " with survivor " + text(6),
        s_sep,
        "   Duplicated registers (1)",
        s_sep,
        "   Duplicated " + text(9) + " into " + text(10),
        s_sep};
    EXPECT_EQ(lines, expected);
    // The other netlist keeps its records: header, four sections of three
    // lines and one record each.
    EXPECT_EQ(dump(other).size(), 2u + 4u * 3u + 4u);

    // Adopting its own records doubles them once.
    other.adopt_verification_info(&other);
    // Now 22 lines instead of 18, as each of the four records appears twice. The append has to
    // stop at the records present at its start, since source and target are the same netlist.
    EXPECT_EQ(dump(other).size(), 2u + 4u * 3u + 8u);
}

TEST_F(CdbAtomVerification, TheDumpNamesRegistersByTheirInstanceNames) {
    HIER_BUILDER h;
    CDB_ATOM_NETLIST& netlist = *h.top();
    const HDB_INSTANCE_NAME* const reg = HIER_BUILDER::name(&netlist, "reg");
    const HDB_INSTANCE_NAME* const dup = HIER_BUILDER::name(&netlist, "reg_dup");
    netlist.initialize_verification_info();
    // Records hold name ids. The dump prints the hierarchical name where an id has one and
    // otherwise falls back to "ID" and the decimal value: 0x7FFFFFF0 is 2147483632.
    netlist.record_register_duplication(reg->get_name_id(), dup->get_name_id());
    netlist.record_register_inversion(0x7FFFFFF0u);  // no such name
    const std::vector<std::string> lines = dump(netlist);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   Duplicated top|reg into top|reg_dup"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "   Inverted ID 2147483632"), lines.end());
}

TEST_F(CdbAtomVerification, AnEmptyOrMissingRecordDumpsCountsOfZero) {
    CDB_ATOM_NETLIST outside;  // not in verification mode: nothing to read, no failure
    CDB_ATOM_NETLIST empty;
    empty.initialize_verification_info();
    for (CDB_ATOM_NETLIST* netlist : {&outside, &empty}) {
        // A section without records keeps its heading, the separator after it and the one that
        // ends the section, so two separators meet and the dump has 2 + 4 * 3 = 14 lines.
        const std::vector<std::string> expected = {
            "Dumping verification info for atom netlist " + address_of(netlist) + "...",
            s_sep,
            "   Inverted registers (0)",
            s_sep,
            s_sep,
            "   Stuck-at registers (0)",
            s_sep,
            s_sep,
            "   Merged registers (0)",
            s_sep,
            s_sep,
            "   Duplicated registers (0)",
            s_sep,
            s_sep};
        EXPECT_EQ(dump(*netlist), expected);
    }
}

}  // namespace
