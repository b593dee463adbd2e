// A2C annotations: metadata on atoms and terminals, atom lutmasks, terminal
// mappings, the atom counters that summarise them, and the supported BCM
// command set.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_a2c.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/ksym/ksym.h"
#include "platform/pdb/kdb_model.h"

namespace {

using namespace cdb_atom_test;

// Exercises the A2C annotations that can be put on an atom and its terminals: metadata, lutmasks
// and terminal mappings. The fixture tests share one atom in a netlist, change its annotations
// through the setters and deleters, then read back both the stored values and the atom's two
// counters. Metadata and lutmasks on the atom feed one counter, while terminals with a mapping
// list feed the other. Refused calls are checked by a fragment of the internal error's text. A
// final test without the fixture compares the supported command set with a list written out in
// full.
KSYM bcm(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), name); }
KSYM meta(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_ATOM_METADATA), name); }

class CdbAtomA2c : public testing::Test {
  protected:
    // The fixture keeps a plain pointer and does not delete the atom, so after add_node its
    // lifetime is left to the netlist.
    void SetUp() override {
        ff = make_ff();
        netlist.add_node(ff);
    }

    // Members are destroyed in reverse order of declaration, so this must stay above netlist: the
    // read-only test gives the netlist a pointer to the model, and that pointer has to remain
    // valid while the netlist is torn down.
    KDB_MODEL model;  // outlives the netlist
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* ff = nullptr;
};

// The counter stands for the number of distinct keys present, so overwriting a value must not
// raise it and removing an absent key must not lower it.
TEST_F(CdbAtomA2c, AtomMetadataCountsEachKeyOnce) {
    const KSYM lut_mode = bcm("LUT_MODE");
    EXPECT_TRUE(ff->get_a2c_metadata(lut_mode).is_null());
    EXPECT_TRUE(ff->get_a2c_metadata().empty());

    ff->set_a2c_metadata(lut_mode, bcm("LUT6"));
    // The second write to the same key replaces LUT6 with LUT5, so the count stays at 1.
    ff->set_a2c_metadata(lut_mode, bcm("LUT5"));
    EXPECT_EQ(ff->get_a2c_metadata(lut_mode), bcm("LUT5"));
    EXPECT_EQ(ff->get_num_a2c_constraints(), 1u);

    const KSYM pmux = meta("PMUX");
    ff->set_a2c_metadata(pmux, meta("ON"));
    EXPECT_EQ(ff->get_num_a2c_constraints(), 2u);
    std::vector<std::pair<KSYM, KSYM>> all = ff->get_a2c_metadata();
    // Both lists are sorted before the comparison because the order in which the atom returns its
    // pairs is not part of what is tested.
    std::sort(all.begin(), all.end());
    std::vector<std::pair<KSYM, KSYM>> expected = {{lut_mode, bcm("LUT5")}, {pmux, meta("ON")}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);

    // A null value removes; removing what is absent changes nothing.
    ff->set_a2c_metadata(lut_mode, KSYM());
    EXPECT_TRUE(ff->get_a2c_metadata(lut_mode).is_null());
    EXPECT_EQ(ff->get_num_a2c_constraints(), 1u);
    // The key is already gone here. Both ways of removing it are repeated, since an unsigned
    // counter that was lowered again would no longer match the one key left, PMUX.
    ff->delete_a2c_metadata(lut_mode);
    ff->set_a2c_metadata(lut_mode, KSYM());
    EXPECT_EQ(ff->get_num_a2c_constraints(), 1u);

    // Puts a second key beside PMUX, so the delete without a key has two entries to clear and must
    // take the count from 2 to 0 in one call.
    ff->set_a2c_metadata(lut_mode, bcm("LUT6"));
    ff->delete_a2c_metadata();
    EXPECT_TRUE(ff->get_a2c_metadata().empty());
    EXPECT_EQ(ff->get_num_a2c_constraints(), 0u);
    ff->delete_a2c_metadata();
    EXPECT_EQ(ff->get_num_a2c_constraints(), 0u);
}

// Terminals hold metadata under the same kind of key as atoms, but it does not enter the atom's
// constraint count.
TEST_F(CdbAtomA2c, TerminalMetadataLeavesTheAtomCounters) {
    CDB_ATOM_OTERM* q = out(ff);
    CDB_ATOM_ITERM* d = in(ff, DB_IPORT_DATAIN);
    const KSYM key = meta("WIRELUT_PORTS");
    q->set_a2c_metadata(key, meta("A"));
    d->set_a2c_metadata(key, meta("B"));
    EXPECT_EQ(q->get_a2c_metadata(key), meta("A"));
    EXPECT_EQ(d->get_a2c_metadata(key), meta("B"));
    EXPECT_TRUE(ff->get_a2c_metadata(key).is_null());  // each object keeps its own
    EXPECT_EQ(d->get_a2c_metadata(), (std::vector<std::pair<KSYM, KSYM>>{{key, meta("B")}}));
    EXPECT_EQ(ff->get_num_a2c_constraints(), 0u);

    // One terminal is emptied by writing a null value and the other by deleting everything, so
    // both removal routes are covered for terminals.
    q->set_a2c_metadata(key, KSYM());
    d->delete_a2c_metadata();
    EXPECT_TRUE(q->get_a2c_metadata().empty());
    EXPECT_TRUE(d->get_a2c_metadata().empty());
    EXPECT_EQ(ff->get_num_a2c_constraints(), 0u);
}

// Metadata keys are limited to the supported commands, and the check applies to reads and deletes
// as well as writes. An unknown key is therefore an error rather than a lookup that finds nothing.
TEST_F(CdbAtomA2c, MetadataKeysOutsideTheCommandsAreRefused) {
    CDB_ATOM_OTERM* q = out(ff);
    CDB_ATOM_ITERM* d = in(ff, DB_IPORT_DATAIN);
    // LUT_MODE in the wrong namespace is not a supported command either.
    for (const KSYM key : {bcm("NOT_A_COMMAND"), meta("LUT_MODE"), KSYM()}) {
        CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_a2c_metadata(key, bcm("X")), "opt");
        CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->get_a2c_metadata(key), "opt");
        CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->delete_a2c_metadata(key), "opt");
        CDB_ATOM_EXPECT_INTERNAL_ERROR(q->set_a2c_metadata(key, bcm("X")), "opt");
        CDB_ATOM_EXPECT_INTERNAL_ERROR(d->get_a2c_metadata(key), "opt");
        CDB_ATOM_EXPECT_INTERNAL_ERROR(d->delete_a2c_metadata(key), "opt");
    }
    // A refused write must fail before it reaches the counter, otherwise the count would drift
    // from the stored entries.
    EXPECT_EQ(ff->get_num_a2c_constraints(), 0u);
}

// Unlike metadata keys, lutmask keys may be arbitrary names, and only the null key is refused.
TEST_F(CdbAtomA2c, LutmasksTakeAnyKeyAndCountOnce) {
    const KSYM fresh = bcm("a2c_test_lutmask_fresh");
    unsigned long long mask = 0x1234;
    EXPECT_FALSE(ff->get_a2c_lutmask(fresh, mask));
    // A failed lookup returns false and leaves the caller's variable as it was, so the 0x1234 put
    // there beforehand survives.
    EXPECT_EQ(mask, 0x1234u);

    const KSYM key = bcm("a2c_test_lutmask_f0");
    // Set followed by delete has to bring the count back to 0 and make the key unreadable, even
    // though the same key is used again just below.
    ff->set_a2c_lutmask(key, 0x8888);
    ff->delete_a2c_lutmask(key);
    EXPECT_EQ(ff->get_num_a2c_constraints(), 0u);
    EXPECT_FALSE(ff->get_a2c_lutmask(key, mask));
    // Both values use the upper 32 bits, so a mask cut to 32 bits on its way in or out would show
    // up. The second write replaces the first and the count is 1.
    ff->set_a2c_lutmask(key, 0xFFFF0000FFFF0000ull);
    ff->set_a2c_lutmask(key, 0x00FF00FF00FF00FFull);
    EXPECT_EQ(ff->get_num_a2c_constraints(), 1u);
    ASSERT_TRUE(ff->get_a2c_lutmask(key, mask));
    EXPECT_EQ(mask, 0x00FF00FF00FF00FFull);

    // Lutmasks and metadata share the counter.
    ff->set_a2c_metadata(bcm("LUT_MODE"), bcm("LUT6"));
    const KSYM other = bcm("a2c_test_lutmask_f1");
    ff->set_a2c_lutmask(other, 1);
    // Three entries make up the count: the lutmask under key, the LUT_MODE metadata and the
    // lutmask under other.
    EXPECT_EQ(ff->get_num_a2c_constraints(), 3u);

    // The synchronisation keeps every cached key readable.
    CDB_ATOM_NETLIST::sync_a2c_definitions_from_dtrait();
    std::vector<std::pair<KSYM, unsigned long long>> all = ff->get_a2c_lutmask();
    std::sort(all.begin(), all.end());
    std::vector<std::pair<KSYM, unsigned long long>> expected = {{key, 0x00FF00FF00FF00FFull}, {other, 1}};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);

    // Deleting all lutmasks must subtract just their own two entries from the shared counter, 3 -
    // 2 = 1.
    ff->delete_a2c_lutmask();
    EXPECT_TRUE(ff->get_a2c_lutmask().empty());
    EXPECT_EQ(ff->get_num_a2c_constraints(), 1u);  // the metadata stays
    ff->delete_a2c_lutmask();
    EXPECT_EQ(ff->get_num_a2c_constraints(), 1u);

    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_a2c_lutmask(KSYM(), 1), "key");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->get_a2c_lutmask(KSYM(), mask), "key");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->delete_a2c_lutmask(KSYM()), "key");
}

// Two atoms in one netlist use the same lutmask key, which must not make one atom's value visible
// through the other.
TEST_F(CdbAtomA2c, LutmasksOfOneAtomDoNotShowOnAnother) {
    TEST_ATOM* other = make_ff();
    netlist.add_node(other);
    const KSYM key = bcm("a2c_test_lutmask_private");
    ff->set_a2c_lutmask(key, 7);
    unsigned long long mask = 0;
    EXPECT_FALSE(other->get_a2c_lutmask(key, mask));
    // Deleting everything on the atom that has no lutmask must neither lower its own count below
    // zero nor remove the 7 stored on ff, which is read again afterwards.
    other->delete_a2c_lutmask();
    EXPECT_EQ(other->get_num_a2c_constraints(), 0u);
    ASSERT_TRUE(ff->get_a2c_lutmask(key, mask));
    EXPECT_EQ(mask, 7u);
}

// The port counter counts terminals whose mapping list is not empty, not the entries in those
// lists. The flag of set_a2c_mapping chooses between appending (false) and replacing the list
// (true).
TEST_F(CdbAtomA2c, MappingsCountTerminalsWithAList) {
    CDB_ATOM_ITERM* d = in(ff, DB_IPORT_DATAIN);
    CDB_ATOM_OTERM* q = out(ff);
    const KSYM p = bcm("a2c_test_port_p");
    const KSYM r = bcm("a2c_test_port_q");
    // Copies the returned vector into a std::vector so that it can be compared with a literal
    // list.
    auto list = [](const KTL_TINY_VECTOR<KSYM>& v) { return std::vector<KSYM>(v.begin(), v.end()); };

    d->set_a2c_mapping(p, false);
    // Appending does not filter duplicates: the list becomes {p, p}, yet the counter stays at 1
    // because it is still one terminal.
    d->set_a2c_mapping(p, false);
    EXPECT_EQ(list(d->get_a2c_mapping()), (std::vector<KSYM>{p, p}));
    EXPECT_EQ(ff->get_num_a2c_port_constraints(), 1u);
    d->set_a2c_mapping(r, true);
    EXPECT_EQ(list(d->get_a2c_mapping()), (std::vector<KSYM>{r}));
    EXPECT_EQ(ff->get_num_a2c_port_constraints(), 1u);

    q->set_a2c_mapping(r, true);  // replacing an empty list still counts it
    EXPECT_EQ(ff->get_num_a2c_port_constraints(), 2u);

    d->delete_a2c_mapping();
    EXPECT_TRUE(d->get_a2c_mapping().empty());
    EXPECT_EQ(ff->get_num_a2c_port_constraints(), 1u);
    // The list is already empty, so this delete must leave the 1 contributed by q alone.
    d->delete_a2c_mapping();
    EXPECT_EQ(ff->get_num_a2c_port_constraints(), 1u);
    q->delete_a2c_mapping();
    EXPECT_EQ(ff->get_num_a2c_port_constraints(), 0u);

    // A null port is refused in both modes. Neither call may add an entry or count the terminal.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(d->set_a2c_mapping(KSYM(), false), "port");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(q->set_a2c_mapping(KSYM(), true), "port");
    EXPECT_EQ(ff->get_num_a2c_port_constraints(), 0u);
}

// Annotations are written while the atom is still modifiable, then each kind of change is tried
// with the model read-only. The counters at the end show that the refused calls had no partial
// effect.
TEST_F(CdbAtomA2c, ReadOnlyObjectsRefuseChangesAndKeepTheirCounts) {
    const KSYM lut_mode = bcm("LUT_MODE");
    const KSYM key = bcm("a2c_test_lutmask_ro");
    ff->set_a2c_metadata(lut_mode, bcm("LUT6"));
    in(ff, DB_IPORT_DATAIN)->set_a2c_mapping(bcm("a2c_test_port_p"), false);

    // The atom learns about write access through its netlist's model, so the model must be
    // attached before its read-only flag can have any effect here.
    netlist.set_kdb_model(&model);
    model.set_read_only(true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_a2c_metadata(lut_mode, bcm("LUT5")), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->delete_a2c_metadata(), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->set_a2c_lutmask(key, 1), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(ff->delete_a2c_lutmask(), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(out(ff)->set_a2c_metadata(lut_mode, bcm("LUT5")), "CDB Atom is read-only.");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(in(ff, DB_IPORT_DATAIN)->delete_a2c_mapping(), "CDB Atom is read-only.");
    // Reading needs no write access.
    EXPECT_EQ(ff->get_a2c_metadata(lut_mode), bcm("LUT6"));
    model.set_read_only(false);

    EXPECT_EQ(ff->get_num_a2c_constraints(), 1u);
    EXPECT_EQ(ff->get_num_a2c_port_constraints(), 1u);
}

// Checks the command set in both directions: the assertion must accept each listed key, and the
// sorted lists must be equal, which also exposes an extra or repeated command.
TEST(CdbAtomA2cCommands, EveryListedCommandIsSupportedAndNothingElse) {
    const std::vector<std::pair<KSYM_NAMESPACE_ENUM, std::vector<const char*>>> listed = {
        {KSYM_NAMESPACE_BCM,
         {"USE_WIRELUT", "ALLOW_LEIM_SHARING", "LAB_INTERNAL_CLOCK_ROUTING", "FF_CLOCK_PULSE_WIDTH", "LUT_MODE",
          "DEDICATED_DATA_IN", "DEDICATED_SDATA", "DEDICATED_DATA_A", "DEDICATED_DATA_B", "DEDICATED_DATA_C",
          "DEDICATED_DATA_D", "DEDICATED_DATA_E", "DEDICATED_DATA_F", "DEDICATED_DATA_G", "DEDICATED_DATA_H"}},
        {KSYM_NAMESPACE_ATOM_METADATA,
         {"LOCATION_LOCK",
          "LUTMASK",
          "REFCLK0",
          "REFCLK1",
          "REFCLK2",
          "REFCLK3",
          "PLL_CASCADE_IN",
          "CORE_REFCLK",
          "LVDSCLK0",
          "LVDSCLK1",
          "LOADEN0",
          "LOADEN1",
          "EXTCLK_OUTPUT0",
          "EXTCLK_OUTPUT1",
          "COUNTER0",
          "COUNTER1",
          "COUNTER2",
          "COUNTER3",
          "COUNTER4",
          "COUNTER5",
          "COUNTER6",
          "COUNTER7",
          "COUNTER8",
          "WIRELUT_LOCATION",
          "EXCLUSIVE_ALE_GROUP",
          "SCLK_REGIONS",
          "RETIMER_NO_TOUCH",
          "REGISTER_PACKED",
          "SECTOR_LEVEL_CLK_GATE_GROUP",
          "SECTOR_LEVEL_CLK_GATE",
          "P2C_HIPI",
          "PMUX",
          "RR_CLOUD",
          "EMIF",
          "EMIF_HIPI",
          "FF_QFB",
          "SPaR_NO_TOUCH",
          "WIRELUT_PORTS"}},
    };
    std::vector<KSYM> expected;
    for (const auto& [ns, names] : listed) {
        for (const char* name : names) {
            const KSYM key = KSYM::use(KSYM::from_id(ns), name);
            assert_is_supported_a2c_bcm_command(key);
            expected.push_back(key);
        }
    }
    // 15 names in the BCM namespace plus 38 in ATOM_METADATA give 53. A command added to or
    // dropped from the library needs the list and this number changed together.
    ASSERT_EQ(expected.size(), 53u);
    const gsl::span<const KSYM> commands = get_a2c_supported_bcm_commands();
    // The span gives read-only access to the library's keys, so they are copied before sorting.
    std::vector<KSYM> actual(commands.begin(), commands.end());
    std::sort(actual.begin(), actual.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(actual, expected);

    CDB_ATOM_EXPECT_INTERNAL_ERROR(assert_is_supported_a2c_bcm_command(KSYM()), "key");
    // Names are case-sensitive: the list has SPaR_NO_TOUCH, so the all-capitals spelling is
    // rejected.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(assert_is_supported_a2c_bcm_command(meta("SPAR_NO_TOUCH")),
                                   "Atom BCM key (ATOM_METADATA::SPAR_NO_TOUCH) not supported");
    // PMUX is supported in ATOM_METADATA, but the namespace is part of the key, so the same name
    // under BCM is rejected.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(assert_is_supported_a2c_bcm_command(bcm("PMUX")),
                                   "Atom BCM key (BCM::PMUX) not supported");
}

}  // namespace
