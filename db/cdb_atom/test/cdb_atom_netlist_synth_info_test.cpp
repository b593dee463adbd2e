// The synthesis information of a netlist: maximum-fanout constraints and
// register permissions from assignments, attributes and sweep levels, the
// dynamic flags and their clearer, ownership of the high-speed-register map,
// and the stored form of the information and of an atom netlist whose atoms
// hold synthesis gates.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_mast_report.h"
#include "db/cdb_atom/cdb_atom_netlist_synth_info.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hdb_option.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/sgate/cdb_sgate_registers.h"

using namespace cdb_atom_test;

namespace {

using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using INFO = CDB_ATOM_NETLIST_SYNTH_INFO;

// Stores an object as the root of a stream and returns the bytes. It passes the same segment type,
// flag and label as read_stream, so the two form a round trip.
template <class T>
std::vector<std::uint8_t> write_stream(T* root) {
    return pdb_write_root<CDB_SEGMENT>(root, true, "synth");
}
template <class T>
T* read_stream(const std::vector<std::uint8_t>& bytes) {
    // release() hands the new object to the caller, who has to delete it; the tests wrap it in a
    // unique_ptr at once.
    return pdb_read_root<CDB_SEGMENT, T>(bytes, true, "synth").release();
}

// A netlist in namespace "top" and a current project whose assignments the
// tests fill; registers are atom-info flip-flops named "top|<name>" with
// their q output named "top|<name>~q".
class CdbAtomSynthInfo : public testing::Test {
  protected:
    // The manager is made current because the rules read assignments through the current project,
    // not through the netlist. The information is created last and stays with the netlist; info
    // only borrows it.
    void SetUp() override {
        netlist.set_namespace(ns.get());
        HDB_NAME_MGR::set_current(&mgr);
        netlist.prepare_synthesis_info(false, -1, 0);
        info = netlist.get_synthesis_info();
    }
    void TearDown() override {
        // The current manager is global but mgr is a member, so the pointer is reset before mgr is
        // destroyed. The setting is global as well and is cleared here in case a test stopped
        // before doing so itself.
        HDB_NAME_MGR::set_current(nullptr);
        cfg_clear_value("synth_ignore_preserve");
    }

    HDB_INSTANCE_NAME* make(const std::string& name) const {
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), name.c_str(), 0, 0xFFFFFFFFu,
                                              ns->get_source_components(), true);
    }
    // The atom is named after it joins the netlist. With name_q false the q output stays unnamed,
    // for the tests in which the library has to name it.
    TEST_ATOM* add_ff(const std::string& name, bool name_q = true) {
        TEST_ATOM* ff = make_ff();
        ff->create_atom_info();
        netlist.add_node(ff);
        ff->set_instance_name(make(name));
        if (name_q) out(ff)->set_instance_name(make(name + "~q"));
        return ff;
    }
    // Sets a boolean or integer assignment on the register's output name.
    void assign(TEST_ATOM* ff, int variable, const std::string& value) {
        // Assignments are found by name, so they hang on the output's name and not on the atom. A
        // register whose output is unnamed has nothing to attach them to.
        options.set_name_option(out(ff)->get_instance_name(), ACF_VARIABLE_TYPE_ENUM(variable), value);
    }

    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    HDB_OPTION_INTERFACE options;
    // Declared after ns and options because it is built from pointers to both, and destroyed
    // before them.
    HDB_NAME_MGR mgr{ns.get(), &options};
    INFO* info = nullptr;
};

// ---------------------------------------------------------------- maximum fanout
TEST_F(CdbAtomSynthInfo, MaxFanoutComesFromTheAssignmentsOnce) {
    // Settings for one register and the expected result: whether a constraint exists, and the
    // value written, with -1 for no limit.
    struct CASE {
        const char* limit;     // variable 526, or null
        const char* no_limit;  // variable 551, or null
        bool tmp_name;
        bool expected;
        int value;
    };
    const CASE
        cases
            [] =
                {
                    {nullptr, nullptr, false, false, -1}, {"20", nullptr, false, true, 20},
                    {"20", "on", false, false, -1},       {"20", "off", false, true, 20},
                    {"20", nullptr, true, false, -1},  // a temporary name ignores the assignments
                };
    int n = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(n);
        // Each case needs a register of its own, since the first query fixes the answer for that
        // register.
        TEST_ATOM* ff = add_ff("reg" + std::to_string(n++));
        if (c.limit != nullptr) assign(ff, 526, c.limit);
        if (c.no_limit != nullptr) assign(ff, 551, c.no_limit);
        if (c.tmp_name) out(ff)->set_tmp_name(true);
        EXPECT_FALSE(info->max_fanout_flag_set(ff));
        // Starts at 0 so that the expected -1 proves the value is written even when the function
        // returns false.
        int value = 0;
        EXPECT_EQ(info->has_max_fanout_constraint(ff, &value), c.expected);
        EXPECT_EQ(value, c.value);
        EXPECT_TRUE(info->max_fanout_flag_set(ff));
        // Read once: a later assignment changes nothing.
        assign(ff, 526, "7");
        options.remove_name_option(out(ff)->get_instance_name(), ACF_VARIABLE_TYPE_ENUM(551));
        value = 0;
        EXPECT_EQ(info->has_max_fanout_constraint(ff, &value), c.expected);
        EXPECT_EQ(value, c.value);
    }
}

// A register's limit is kept under the atom's name id. Reading it from the assignments needs a
// named output, so an unnamed one first receives the atom's name.
TEST_F(CdbAtomSynthInfo, MaxFanoutOutputGetsTheAtomNameAndTheConstraintNeverChanges) {
    TEST_ATOM* ff = add_ff("reg", false);
    assign(ff, 526, "3");  // on no name: not found
    EXPECT_EQ(out(ff)->get_instance_name(), nullptr);
    info->set_max_fanout(ff);
    EXPECT_EQ(out(ff)->get_instance_name(), ff->get_instance_name());
    // A register without a limit still gets an entry, with -1, which records that its assignments
    // have been read.
    EXPECT_EQ(info->get_max_fanout_map().at(ff->get_instance_name_id()), -1);

    TEST_ATOM* other = add_ff("other");
    info->add_max_fanout_constraint(other, 5);
    // Repeating the same value is accepted; a different one, 6 after 5, is an internal error and
    // not an update.
    info->add_max_fanout_constraint(other, 5);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(info->add_max_fanout_constraint(other, 6), "(*iter).second == max_fanout");

    // Only registers.
    auto* lut = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
    netlist.add_node(lut);
    int value = 0;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(info->has_max_fanout_constraint(lut, &value), "cdb_atom_is_a_register(atom)");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(info->max_fanout_flag_set(nullptr), "atom != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_is_a_register(nullptr), "node != NULL");
    // A register without its register output.
    auto* bare = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    netlist.add_node(bare);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(info->set_max_fanout(bare), "atom_oterm != 0");
}

// ---------------------------------------------------------------- permissions
TEST_F(CdbAtomSynthInfo, RegisterPermissionsFollowTheAssignmentRules) {
    // Default settings: preserved registers are not merged, synchronizer
    // registers are not protected, no-prune is honoured.
    struct CASE {
        // Pairs of assignment variable and value, set on the register's output name.
        std::vector<std::pair<int, const char*>> assignments;
        bool ignore_preserve;
        bool preserve, merge, prune, not_gate_push;
    };
    // A register without assignments is not preserved and permits everything else. Against that,
    // 447 preserves and blocks merging, while 557 preserves and blocks pruning but not merging.
    // Variable 415 works in the opposite sense to 579, 214 and 215: it blocks merging when "off",
    // they do when "on".
    const CASE cases[] = {
        {{}, false, false, true, true, true},
        {{{447, "on"}}, false, true, false, true, true},
        {{{447, "on"}}, true, false, true, true, true},
        {{{447, "off"}}, false, false, true, true, true},
        {{{557, "on"}}, false, true, true, false, true},
        {{{557, "off"}}, false, false, true, true, true},
        {{{579, "on"}}, false, false, false, true, true},
        {{{415, "off"}}, false, false, false, true, true},
        {{{415, "on"}}, false, false, true, true, true},
        {{{214, "on"}}, false, false, false, true, true},
        {{{215, "on"}}, false, false, false, true, true},
        {{{410, "off"}}, false, false, true, true, false},
        {{{410, "on"}}, false, false, true, true, true},
        // Without synchronizer protection the synchronizer value changes nothing.
        {{{1094, "293"}}, false, false, true, true, true},
        {{{1094, "294"}}, false, false, true, true, true},
    };
    int n = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(n);
        TEST_ATOM* ff = add_ff("perm" + std::to_string(n++));
        for (const auto& [variable, value] : c.assignments) assign(ff, variable, value);
        // Has to be set before the first query through info, which keeps the flags it derived.
        if (c.ignore_preserve) cfg_set_value("synth_ignore_preserve", "on");
        EXPECT_EQ(cdb_atom_get_preserve_assignment(ff), c.preserve);
        EXPECT_EQ(cdb_atom_get_merge_allowed_assignment(ff), c.merge);
        EXPECT_EQ(cdb_atom_get_prune_allowed_assignment(ff), c.prune);
        EXPECT_EQ(cdb_atom_get_not_gate_push_allowed_assignment(ff), c.not_gate_push);
        // The functions above evaluate the assignments directly; info must arrive at the same four
        // answers.
        EXPECT_EQ(info->preserve(ff), c.preserve);
        EXPECT_EQ(info->merge_allowed(ff), c.merge);
        EXPECT_EQ(info->prune_allowed(ff), c.prune);
        EXPECT_EQ(info->not_gate_push_allowed(ff), c.not_gate_push);
        // Otherwise the later cases that expect a preserved register would run with the setting
        // still on.
        cfg_clear_value("synth_ignore_preserve");
    }
}

// Whichever comes first, deriving the flags from assignments or copying them in, fixes them for
// that register; the later one is ignored without an error.
TEST_F(CdbAtomSynthInfo, PermissionsAreDerivedOrCopiedOnce) {
    TEST_ATOM* derived = add_ff("derived");
    assign(derived, 447, "on");
    info->set_dff_flags_from_assignments(derived);
    // The four values are preserve, merge, prune and NOT-gate push. Each is the opposite of what
    // was derived, so a copy that took effect would show in any of them.
    info->copy_dff_assignment_flags(derived, false, true, false, false);
    EXPECT_TRUE(info->preserve(derived));
    EXPECT_FALSE(info->merge_allowed(derived));
    EXPECT_TRUE(info->prune_allowed(derived));
    // Later assignments change nothing either.
    assign(derived, 410, "off");
    EXPECT_TRUE(info->not_gate_push_allowed(derived));

    TEST_ATOM* copied = add_ff("copied");
    assign(copied, 447, "on");
    // No flags exist for this register yet, so the copy is taken and the "on" for 447 is never
    // consulted: preserve stays false.
    info->copy_dff_assignment_flags(copied, false, true, false, false);
    EXPECT_FALSE(info->preserve(copied));
    EXPECT_TRUE(info->merge_allowed(copied));
    EXPECT_FALSE(info->prune_allowed(copied));
    EXPECT_FALSE(info->not_gate_push_allowed(copied));

    // The rules need a name; the register output is named after the atom first.
    TEST_ATOM* unnamed_q = add_ff("unnamed_q", false);
    // Asking for a permission is enough to name the output; no explicit call is needed beforehand.
    EXPECT_FALSE(info->preserve(unnamed_q));
    EXPECT_EQ(out(unnamed_q)->get_instance_name(), unnamed_q->get_instance_name());
    TEST_ATOM* nameless = make_ff();
    nameless->create_atom_info();
    netlist.add_node(nameless);
    // Neither the atom nor its output has a name here, so there is nothing to look assignments up
    // by.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_preserve_assignment(nameless), "iname");
}

// The same rules with every permission setting away from its default
// (their own process: atom_netlist_test_synth_info_settings): synchronizer
// registers are protected, preserved registers may merge, no-prune is ignored.
class CdbAtomSynthInfoSettings : public CdbAtomSynthInfo {
  protected:
    void SetUp() override {
        // Runs only in the process started with the changed settings. "off" for a setting that
        // begins with "dont" means that synchronizer registers are protected. The skip leaves
        // SetUp early and the test body does not run, so info being null does no harm.
        if (cfg_get_value("cdb_atom_dont_protect_sync_regs") != "off") GTEST_SKIP() << "needs its settings file";
        CdbAtomSynthInfo::SetUp();
    }
};

TEST_F(CdbAtomSynthInfoSettings, SynchronizersAreProtectedAndNoPruneIsIgnored) {
    struct CASE {
        int variable;
        const char* value;
        bool preserve, merge, prune;
    };
    // The first two rows preserve the register and block merging, where the default settings let
    // the same values change nothing. With 447 "on" the register is preserved yet may merge, and
    // with 557 "on" it is neither preserved nor kept from pruning.
    const CASE cases[] = {
        {1094, "293", true, false, true}, {1094, "294", true, false, true}, {1094, "5", false, true, true},
        {447, "on", true, true, true},    {557, "on", false, true, true},
    };
    int n = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(n);
        TEST_ATOM* ff = add_ff("set" + std::to_string(n++));
        assign(ff, c.variable, c.value);
        EXPECT_EQ(info->preserve(ff), c.preserve);
        EXPECT_EQ(info->merge_allowed(ff), c.merge);
        EXPECT_EQ(info->prune_allowed(ff), c.prune);
    }
}

// ---------------------------------------------------------------- attributes
TEST_F(CdbAtomSynthInfo, AttributesAndSweepLevels) {
    TEST_ATOM* ff = add_ff("reg");
    // Looking up does not create an entry. The yes-or-no queries treat a missing entry as false,
    // whereas get_sweep_level() requires one.
    EXPECT_EQ(info->get_attributes(ff), nullptr);
    EXPECT_FALSE(info->dont_touch(ff));
    EXPECT_FALSE(info->sweep_level_checked(ff));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(info->get_sweep_level(ff), "attr != 0");

    info->set_dont_touch(ff, true);
    info->set_from_user(ff, true);
    info->set_has_power_up_setting(ff, true);
    info->set_converted_wysiwyg(ff, true);
    info->set_compatibility_checked(ff, true);
    EXPECT_TRUE(info->dont_touch(ff) && info->from_user(ff) && info->has_power_up_setting(ff) &&
                info->converted_wysiwyg(ff) && info->compatibility_checked(ff));
    info->set_from_user(ff, false);
    EXPECT_FALSE(info->from_user(ff));
    // The entry exists by now, so the level can be read; it is 0 until one is set.
    EXPECT_EQ(info->get_sweep_level(ff), 0u);
    // The order goes down as well as up, so bits left over from a higher level would show: after
    // 2, setting 1 must read back as 1.
    for (unsigned level : {2u, 1u, 0u, 2u}) {
        info->set_sweep_level(ff, level);
        EXPECT_EQ(info->get_sweep_level(ff), level);
        EXPECT_TRUE(info->sweep_level_checked(ff));
    }
    CDB_ATOM_EXPECT_INTERNAL_ERROR(info->set_sweep_level(ff, 3), "Unexpected sweep level");
    // The rejected 3 leaves the previous level in place.
    EXPECT_EQ(info->get_sweep_level(ff), 2u);

    // Name id 0 is no valid key, so both the creating and the plain lookup stop with an internal
    // error.
    TEST_ATOM* nameless = make_ff();
    netlist.add_node(nameless);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(info->get_or_create_attributes(nameless), "name_id != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(info->get_attributes(nameless), "name_id != 0");
}

// ---------------------------------------------------------------- dynamic flags
TEST_F(CdbAtomSynthInfo, DfsFlagsAreHeldOnceAndClearedOnEveryNetlistBelow) {
    EXPECT_EQ(info->get_flag_manager()->get_name(info->get_dfs_visited()), "dfs_visited");
    EXPECT_EQ(info->get_flag_manager()->get_name(info->get_dfs_sink()), "dfs_sink");
    EXPECT_EQ(info->get_flag_manager()->get_name(info->get_dfs_queued()), "dfs_in_queue");
    // A repeated call takes no further flags: the three named above remain the only ones held.
    info->create_dfs_flags();
    EXPECT_EQ(info->get_flag_manager()->num_held(), 3u);

    // top: ff, blackbox -> child: ff
    TEST_ATOM* top_ff = add_ff("top_ff");
    auto* bb = new CDB_ATOM_BLACKBOX();
    netlist.add_node(bb);
    CDB_ATOM_NETLIST child;
    TEST_ATOM* child_ff = make_ff();
    child.add_node(child_ff);
    bb->set_child_netlist(&child);
    const GEN_DYN_FLAG visited = info->get_dfs_visited();
    const GEN_DYN_FLAG sink = info->get_dfs_sink();
    // Every bit is set by hand, so that a cleared one stands out and one cleared by mistake does
    // too.
    for (TEST_ATOM* ff : {top_ff, child_ff}) out(ff)->create_synth_data()->m_dyn_flags = 0xFFFFFFFFu;
    info->get_flag_clearer()->clear(visited);
    for (TEST_ATOM* ff : {top_ff, child_ff}) {
        // Only the bit of the cleared flag may go: with a mask of 0x1 the word would be
        // 0xFFFFFFFE.
        EXPECT_EQ(out(ff)->get_synth_data()->m_dyn_flags, ~visited.get_mask());
    }
    // A fresh flag starts clear everywhere.
    const GEN_DYN_FLAG fresh = info->get_flag_manager()->get_flag("fresh");
    EXPECT_FALSE(fresh.is_set_in(out(child_ff)->get_synth_data()->m_dyn_flags));
    EXPECT_TRUE(sink.is_set_in(out(child_ff)->get_synth_data()->m_dyn_flags));
    CDB_ATOM_NETLIST_FLAG_CLEARER(nullptr).clear(sink);  // nothing to clear
    // child is local and ends before the fixture's netlist, so the blackbox must let go of it.
    bb->set_child_netlist(nullptr);
}

// ---------------------------------------------------------------- ownership
TEST_F(CdbAtomSynthInfo, APartitionLeavesACallersMapAloneButOwnsTheMapItRead) {
    // On the stack on purpose: an information that tried to delete it would break the test.
    INFO::HIGH_SPEED_REGISTER_MAP callers;
    callers[7].m_is_high_speed_source = 1;
    {
        // The inner block ends both informations before the map is checked again, so their
        // destructors have run by then.
        INFO partition(nullptr, true, 4, 0);
        partition.set_high_speed_registers(&callers);
        EXPECT_FALSE(partition.owns_high_speed_registers());

        // Reading cannot borrow the caller's map; it builds a new one. So the result owns its map
        // although it is a partition like the one written.
        std::unique_ptr<INFO> read(read_stream<INFO>(write_stream(&partition)));
        ASSERT_NE(read->get_high_speed_registers(), nullptr);
        EXPECT_NE(read->get_high_speed_registers(), &callers);
        EXPECT_TRUE(read->is_partition());
        // The read's own map is freed with it (the sanitizer run sees a leak otherwise).
        EXPECT_TRUE(read->owns_high_speed_registers());
    }
    EXPECT_EQ(callers.at(7).m_is_high_speed_source, 1u);  // still the caller's

    // A non-partition owns what it is given and frees a replaced map.
    INFO own(nullptr, false, -1, 0);
    // These maps come from new because a non-partition deletes what it is given; a map on the
    // stack must not be passed here.
    own.set_high_speed_registers(new INFO::HIGH_SPEED_REGISTER_MAP);
    own.set_high_speed_registers(new INFO::HIGH_SPEED_REGISTER_MAP);
    EXPECT_TRUE(own.owns_high_speed_registers());
}

// ---------------------------------------------------------------- stored form
TEST_F(CdbAtomSynthInfo, TheInformationComesBackWithoutFlagsOrSweepLevels) {
    TEST_ATOM* a = add_ff("a");
    TEST_ATOM* b = add_ff("b");
    info->add_max_fanout_constraint(a, 12);
    // An entry of -1, meaning no limit, has to be stored like any other.
    info->add_max_fanout_constraint(b, -1);
    // Enough attribute entries to grow the hash past its first bucket count.
    for (int i = 0; i < 80; ++i) info->set_from_user(add_ff("n" + std::to_string(i)), i % 2 == 0);
    // Points into the table, so it is fetched after the loop has grown it and used before the next
    // entry is added.
    CDB_ATOM_ATTRIBUTES* attr = info->get_or_create_attributes(a);
    attr->m_converted_wysiwyg = attr->m_has_power_up_setting = attr->m_assignments_checked = 1;
    attr->m_preserve = attr->m_not_gate_push_allowed = attr->m_merge_allowed = attr->m_prune_allowed = 1;
    attr->m_compatibility_checked = attr->m_from_user = attr->m_dont_touch = 1;
    // Set so that the reading side can show that sweep levels are dropped.
    info->set_sweep_level(a, 2);
    info->set_dont_touch(b, true);
    auto* compat = new CDB_SGATE_COMPATIBLE_REGISTERS;
    compat->set_info(a->get_instance_name_id(), 3, 1);
    info->set_compatible_registers(compat);
    // Two keys with different bits, so that mixed-up keys or swapped flags would be noticed.
    auto* hs = new INFO::HIGH_SPEED_REGISTER_MAP;
    (*hs)[1].m_is_high_speed_destination = 1;
    (*hs)[9].m_is_high_speed_source = 1;
    info->set_high_speed_registers(hs);
    auto* table = new CDB_ATOM_MAST_REPORT;
    table->m_name = "Registers Removed";
    // Rows of two, zero and one cells: each row's length has to survive, the empty row included.
    table->m_rows = {{"a", "stuck"}, {}, {"b"}};
    info->set_mast_report_table(table);

    std::unique_ptr<INFO> read(read_stream<INFO>(write_stream(info)));
    EXPECT_EQ(read->get_max_fanout_map(), info->get_max_fanout_map());
    // Equal sizes, together with finding each original key in the copy, mean that the two tables
    // have the same keys.
    ASSERT_EQ(read->get_attributes_hash().size(), info->get_attributes_hash().size());
    for (const auto& [key, value] : info->get_attributes_hash()) {
        SCOPED_TRACE(key);
        const auto found = read->get_attributes_hash().find(key);
        ASSERT_NE(found, read->get_attributes_hash().end());
        CDB_ATOM_ATTRIBUTES expected = value;
        // The three sweep-level fields are the only difference allowed, so they are zeroed in a
        // copy of the original entry before the comparison.
        expected.m_sweep_level_checked = expected.m_sweep_level_1 = expected.m_sweep_level_2 = 0;
        std::uint16_t got_bits = 0, expected_bits = 0;
        // Copies the bit fields out as one 16-bit word, which compares them all at once without
        // naming each.
        std::memcpy(&got_bits, &found->second, 2);
        std::memcpy(&expected_bits, &expected, 2);
        EXPECT_EQ(got_bits, expected_bits);
    }
    EXPECT_FALSE(read->sweep_level_checked(a));
    // The copy has no netlist, yet it can be asked about the original atoms because entries are
    // found by name id.
    EXPECT_TRUE(read->dont_touch(b));
    ASSERT_NE(read->get_compatible_registers(), nullptr);
    const CDB_SGATE_COMPATIBLE_REGISTERS_INFO* ci =
        read->get_compatible_registers()->find_info(a->get_instance_name_id());
    ASSERT_NE(ci, nullptr);
    EXPECT_EQ(ci->set_id, 3);
    EXPECT_EQ(ci->chain_id, 1);
    ASSERT_NE(read->get_high_speed_registers(), nullptr);
    ASSERT_EQ(read->get_high_speed_registers()->size(), 2u);
    EXPECT_EQ(read->get_high_speed_registers()->at(1).m_is_high_speed_destination, 1u);
    EXPECT_EQ(read->get_high_speed_registers()->at(1).m_is_high_speed_source, 0u);
    EXPECT_EQ(read->get_high_speed_registers()->at(9).m_is_high_speed_source, 1u);
    ASSERT_NE(read->get_mast_report_table(), nullptr);
    EXPECT_EQ(read->get_mast_report_table()->m_name, "Registers Removed");
    EXPECT_EQ(read->get_mast_report_table()->m_rows, table->m_rows);
    EXPECT_FALSE(read->is_partition());
    EXPECT_EQ(read->get_partition_id(), -1);
    // The flag manager and the clearer are not part of the stored form, and the flags that depend
    // on them come back as zero.
    EXPECT_EQ(read->get_flag_manager(), nullptr);
    EXPECT_EQ(read->get_flag_clearer(), nullptr);
    EXPECT_TRUE(read->get_dfs_visited().test_if_zero());
    // Without a flag manager there are no flags to create.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(read->create_dfs_flags(), "m_flag_mgr != 0");

    // Empty records and partition values come back as they are.
    INFO empty(nullptr, true, 5, 9);
    std::unique_ptr<INFO> empty_read(read_stream<INFO>(write_stream(&empty)));
    EXPECT_TRUE(empty_read->get_max_fanout_map().empty());
    EXPECT_TRUE(empty_read->get_attributes_hash().empty());
    // Absent parts stay null after reading and do not turn into empty objects.
    EXPECT_EQ(empty_read->get_compatible_registers(), nullptr);
    EXPECT_EQ(empty_read->get_high_speed_registers(), nullptr);
    EXPECT_EQ(empty_read->get_mast_report_table(), nullptr);
    EXPECT_TRUE(empty_read->is_partition());
    EXPECT_EQ(empty_read->get_partition_id(), 5);
    EXPECT_EQ(empty_read->get_debug_counter_start_at(), 9);
}

// The ids are compared with literals because a round trip within one build would not notice a
// changed id: writer and reader would change together.
TEST(CdbAtomSynthInfoPdb, EntriesCarryTheirClassIds) {
    EXPECT_EQ(CDB_ATOM_NETLIST_SYNTH_INFO::s_thunk.get_class_id(), 0x467B1387u);
    EXPECT_EQ(CDB_ATOM_ATTRIBUTES::s_thunk.get_class_id(), 0x8775CB91u);
    EXPECT_EQ(CDB_ATOM_MAST_REPORT::s_thunk.get_class_id(), 0x1CE76E51u);
    EXPECT_EQ(CDB_SGATE_HIGH_SPEED_REGISTER::s_thunk.get_class_id(), 0x7D60AFC8u);
    EXPECT_EQ(CDB_SGATE_COMPATIBLE_REGISTERS_INFO::s_thunk.get_class_id(), 0xE8771F8Fu);
    // The entry is its own parent, so a walk up the parents has to stop when an entry repeats.
    EXPECT_EQ(CDB_ATOM_NETLIST_SYNTH_INFO::s_thunk.get_parent(), &CDB_ATOM_NETLIST_SYNTH_INFO::s_thunk);
    // The gate-level records this library stores have a private entry here
    // beside the gate-level library's own, with the same class id.
    for (const PDB_THUNK_INFO* thunk :
         {static_cast<const PDB_THUNK_INFO*>(&CDB_SGATE_HIGH_SPEED_REGISTER::s_thunk),
          static_cast<const PDB_THUNK_INFO*>(&CDB_SGATE_COMPATIBLE_REGISTERS_INFO::s_thunk)}) {
        const std::vector<const PDB_THUNK_INFO*> entries = pdb_find_thunks(thunk->get_type_name());
        // Checked before the two entries are indexed, as a shorter result would be read past its
        // end.
        ASSERT_EQ(entries.size(), 2u);
        EXPECT_EQ(entries[0]->get_class_id(), entries[1]->get_class_id());
    }
    // The entry's object reads as an information without netlist.
    void* storage = CDB_ATOM_NETLIST_SYNTH_INFO::s_thunk.allocate(nullptr);
    CDB_ATOM_NETLIST_SYNTH_INFO::s_thunk.construct(storage);
    auto* made = static_cast<CDB_ATOM_NETLIST_SYNTH_INFO*>(storage);
    EXPECT_EQ(made->get_netlist(), nullptr);
    EXPECT_FALSE(made->is_partition());
    EXPECT_EQ(made->get_partition_id(), -1);
    EXPECT_EQ(made->get_debug_counter_start_at(), 0);
    EXPECT_TRUE(CDB_ATOM_NETLIST_SYNTH_INFO::s_thunk.release(made));
}

}  // namespace
