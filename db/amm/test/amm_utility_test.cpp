// The atom modification utility: lifecycle, permission protocol, observers,
// debug names, constraint edits, parameter edits, names and output terminals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "db/amm/amm_atom_mod_utility_impl.h"
#include "db/amm/amm_constraints_tools.h"
#include "db/amm/test/amm_test_fixture.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_atom/cdb_lutmask.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_enum_base.h"
#include "platform/cga/cga_interface.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dbs_translator.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "suite/cut/cut_signal.h"

namespace amm_test {
namespace {

// Drives the atom modification utility over small hand-built netlists and checks the netlist, the
// events a recording observer collected, and the text of the internal error raised on misuse or
// refusal. The fixtures build on each other: a manager with one utility, then a constraint store,
// then cells that can be cloned, then cells prepared for merging. Wiring done directly on
// terminals raises no events, so what is recorded comes from the utility. Test mode asks without
// changing and is switched off before a real edit. The helper here turns a thrown internal error
// into its condition text for comparison.
template <typename FN>
std::string internal_error_of(FN&& fn) {
    // Just the internal error type is caught. Any other exception leaves the helper and fails the
    // test in the framework instead of being mistaken for an expected refusal.
    try {
        fn();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        return e.get_condition_text();
    }
    // No test expects this text, so a call that should have raised an error and did not shows up
    // as a readable mismatch.
    return "(none)";
}

// The reason the tests edit for: one that a manager built without the timing
// netlist can answer.
constexpr e_AMM_ATOM_MOD_OPS REASON = e_AMM_ATOM_MOD_OPS(10);

// One observer call as it was heard. The atoms are kept as bare pointers: after a deletion or a
// merge they may be compared with a known address but must not be followed.
struct EVENT {
    CDB_ATOM_NODE* atom;
    CDB_ATOM_NODE* other;
    e_AMM_ALGORITHM_TYPE_ENUM algorithm;
    AMM_ATOM_MOD_ACTION_ENUM action;
    // The port's name as text. Expected values are therefore built with
    // dsym_enum_to_symbol(...).cname() and not from the enum itself.
    std::string port;
};

// Observer that appends each reported change to a vector of the test. The vector is borrowed and
// must outlive the utility the recorder is registered with. The optional counter goes up once per
// destruction, which is how the ownership test tells a deleted callback from one left alone.
class RECORDER : public AMM_UTILITY_CALLBACK {
  public:
    explicit RECORDER(std::vector<EVENT>* events, int* deletions = nullptr)
        : m_events(events), m_deletions(deletions) {}
    ~RECORDER() override {
        // The counter belongs to the test and may be absent, as it is for the fixture's own
        // recorder.
        if (m_deletions != nullptr) ++*m_deletions;
    }
    using AMM_UTILITY_CALLBACK::on_action;
    // Overriding one overload would hide the others of the base class by name, hence the using
    // declaration above. The port symbol is turned into text at once, so an event holds its own
    // copy of the name.
    void on_action(CDB_ATOM_NODE* atom, CDB_ATOM_NODE* other, e_AMM_ALGORITHM_TYPE_ENUM algorithm,
                   AMM_ATOM_MOD_ACTION_ENUM action, PORT_SYMBOL port) override {
        m_events->push_back({atom, other, algorithm, action, port.cname()});
    }

  private:
    std::vector<EVENT>* m_events;
    int* m_deletions;
};

// Common ground of the tests: a manager with an empty flag table, so that edits are allowed until
// protect() forbids them, and one utility with a reason, a result record and a recorder. The
// manager comes first because it makes the utility; TearDown goes the other way round.
class AmmUtility : public AmmFixture {
  protected:
    void SetUp() override {
        m_amm = create_built();
        // The manager's factory is cast to the implementation class, since the tests also reach
        // methods of that class. The unique_ptr takes over the utility, while the manager stays
        // with AMM_ATOM_MOD_MANAGER::destroy().
        m_util.reset(static_cast<AMM_ATOM_MOD_UTILITY_IMPL*>(
            m_amm->create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM(3), DEV_FAMILY_ENUM(1))));
        // Permission is asked for a reason, so one is set before any edit. A null suffix selects
        // the default one for duplicates, "_Duplicate".
        m_util->set_reason(REASON, nullptr);
        // Refusals leave their flags and messages here. Without a record the refusal still raises
        // its error, but no messages are collected or posted.
        m_util->set_result_ptr(&m_result);
        // The second argument hands the recorder over, so the utility deletes it and no test has
        // to.
        m_util->add_callback(new RECORDER(&m_events), true);
    }
    void TearDown() override {
        // The utility goes first: it works over the manager, which AmmFixture::TearDown destroys,
        // and its recorder writes into m_events, a member that would otherwise be destroyed before
        // m_util because it is declared after it.
        m_util.reset();
        // The messages collected in the result record are plain pointers that stay with the
        // record's holder. They are freed here, after the utility that filled the record is gone.
        for (MSG_POST* message : m_result.m_messages) delete message;
        // The parameter store is reached through a free function and is not part of the fixture.
        // It is emptied so that parameters written for the atoms of one test do not stay behind
        // for the next.
        cga_parameter_store().clear();
        AmmFixture::TearDown();
    }
    // Forbids every edit of the atom for the tests' reason.
    void protect(CDB_ATOM_NODE* atom) { m_amm->set_atom_mod_flags_for_atom(atom, AMM_FLAG_USER_DONT_TOUCH); }

    // Borrowed: the manager is destroyed in AmmFixture::TearDown, never through this pointer.
    AMM_ATOM_MOD_MANAGER_IMPL* m_amm = nullptr;
    std::unique_ptr<AMM_ATOM_MOD_UTILITY_IMPL> m_util;
    AMM_MGR_RESULT m_result;
    std::vector<EVENT> m_events;
};

// ---------------------------------------------------------------- lifecycle and modes

TEST_F(AmmUtility, TheManagerMakesAUtilityOverItsNetlist) {
    // Algorithm 3 and family 1 were given in SetUp, and the name and family read back below must
    // match them. A new utility starts in khd mode, outside test mode and without a dump file.
    EXPECT_EQ(m_util->get_netlist(), &netlist);
    EXPECT_TRUE(m_util->is_khd_mode());
    EXPECT_FALSE(m_util->is_test_mode());
    EXPECT_STREQ(m_util->get_algorithm_name(), "Fitter Register Packing");
    EXPECT_EQ(m_util->get_family(), DEV_FAMILY_ENUM(1));
    EXPECT_TRUE(m_util->get_debug_filename().empty());

    // The algorithm type is checked against the number of types in the constructor. Types 1, 3 and
    // 7 are accepted elsewhere in these tests; 10 is out of range.
    EXPECT_EQ(internal_error_of([&] {
                  AMM_ATOM_MOD_UTILITY_IMPL(e_AMM_ALGORITHM_TYPE_ENUM(10), &netlist, m_amm, true, DEV_FAMILY_ENUM(1));
              }),
              "m_algorithm_type < AMM_ALGORITHM_NUM_TYPES");
    EXPECT_EQ(internal_error_of([&] {
                  AMM_ATOM_MOD_UTILITY_IMPL(e_AMM_ALGORITHM_TYPE_ENUM(0), &netlist, nullptr, true, DEV_FAMILY_ENUM(1));
              }),
              "m_amm_mod_manager");
    EXPECT_EQ(internal_error_of([&] { m_util->add_callback(nullptr, false); }), "callback");
}

// The suffix and the reason are set together but reset apart: reset_duplication_suffix restores
// "_Duplicate" and leaves the reason alone. A null suffix does not mean "keep the last one": after
// "_x" the second call with the same reason 39 brings the default back.
TEST_F(AmmUtility, ReasonSuffixAndResultRecord) {
    m_util->set_reason(REASON, "_dup");
    EXPECT_EQ(m_util->get_duplication_suffix(), "_dup");
    EXPECT_EQ(m_util->get_reason(), REASON);
    m_util->reset_duplication_suffix();
    EXPECT_EQ(m_util->get_duplication_suffix(), "_Duplicate");
    EXPECT_EQ(m_util->get_reason(), REASON);
    m_util->set_reason(e_AMM_ATOM_MOD_OPS(39), "_x");
    m_util->set_reason(e_AMM_ATOM_MOD_OPS(39), nullptr);
    EXPECT_EQ(m_util->get_duplication_suffix(), "_Duplicate");
}

// The constructor with the dump on needs a current name manager, then the database entries of the
// namespace, then a chip entry. The test supplies them one at a time, so each failed construction
// names the next piece that is absent, and the last one succeeds.
TEST_F(AmmUtility, DumpFileIsOpenedOnlyWhenAsked) {
    const FIO_TEMP_DIR dir("amm_utility_dump");
    const std::string path = dir.at("amm_utility.dump");
    cfg_set_value("amm_atom_mod_utility_debug_dump", "on");
    cfg_set_value("amm_atom_mod_utility_debug_filename", path.c_str());
    HDB_NAME_MGR name_mgr(ns.get());
    HDB_NAME_MGR::set_current(&name_mgr);
    // The atoms are described for the chip of the current design.
    EXPECT_EQ(internal_error_of([&] {
                  // The name manager is already current at this point, so what stops the
                  // constructor is the lack of database entries for its namespace.
                  AMM_ATOM_MOD_UTILITY_IMPL util(e_AMM_ALGORITHM_TYPE_ENUM(1), &netlist, m_amm, true,
                                                 DEV_FAMILY_ENUM(1));
              }),
              "db_entries");
    CDB_DB_ENTRIES entries;
    CDB_CMP_ENTRY::set_db_entries_of(ns.get(), &entries);
    EXPECT_EQ(internal_error_of([&] {
                  AMM_ATOM_MOD_UTILITY_IMPL util(e_AMM_ALGORITHM_TYPE_ENUM(1), &netlist, m_amm, true,
                                                 DEV_FAMILY_ENUM(1));
              }),
              "chip_entry");
    CDB_CHIP_DB_ENTRY chip("top", "SYN_J300_C1");
    entries.set_chip_db_entry(&chip);
    {
        // The inner block ends the utility before the dump is opened for reading below.
        AMM_ATOM_MOD_UTILITY_IMPL util(e_AMM_ALGORITHM_TYPE_ENUM(1), &netlist, m_amm, true, DEV_FAMILY_ENUM(1));
        EXPECT_EQ(util.get_debug_filename(), path);
    }
    // Both registrations point at objects on this test's stack. They are taken back before those
    // go out of scope, or later tests would find dangling pointers.
    CDB_CMP_ENTRY::set_db_entries_of(ns.get(), nullptr);
    HDB_NAME_MGR::set_current(nullptr);
    // Just the first two lines are looked at: an empty one, then the heading that the constructor
    // writes.
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "AMM_ATOM_MOD_UTILITY_IMPL constructor");
}

// An owned callback is deleted once however often it was registered, and is
// called once per registration; a borrowed one is never deleted.
TEST_F(AmmUtility, OwnedCallbacksAreDeletedOnce) {
    // Three registrations of two objects: the owned one twice and the borrowed one once. The
    // counters separate the number of calls from the number of deletions.
    int owned_deletions = 0;
    int borrowed_deletions = 0;
    std::vector<EVENT> events;
    auto* owned = new RECORDER(&events, &owned_deletions);
    // Lives on the stack and outlasts the block of the utility below. Deleting it through the
    // utility would raise its counter to 1 while the object still had its own destruction to come.
    RECORDER borrowed(&events, &borrowed_deletions);
    ATOM* lut = add(KIND::LUT, "lut");
    {
        AMM_ATOM_MOD_UTILITY_IMPL util(e_AMM_ALGORITHM_TYPE_ENUM(7), &netlist, m_amm, true, DEV_FAMILY_ENUM(1));
        util.add_callback(owned, true);
        util.add_callback(&borrowed, false);
        util.add_callback(owned, true);
        util.invoke_callbacks(lut, nullptr, AMM_ACTION_MODIFY, DB_OPORT_COMBOUT);
        // Without an atom there is nothing to report: the count below is still 3, all from the
        // call before.
        util.invoke_callbacks(static_cast<CDB_ATOM_NODE*>(nullptr), nullptr, AMM_ACTION_MODIFY, DB_OPORT_COMBOUT);
        ASSERT_EQ(events.size(), 3u);
        for (const EVENT& e : events) {
            EXPECT_EQ(e.atom, lut);
            EXPECT_EQ(e.algorithm, e_AMM_ALGORITHM_TYPE_ENUM(7));
            EXPECT_EQ(e.port, dsym_enum_to_symbol(DB_OPORT_COMBOUT).cname());
        }
    }
    // Looked at after the block, when the utility's destructor has run: one deletion for two
    // registrations of the same pointer.
    EXPECT_EQ(owned_deletions, 1);
    EXPECT_EQ(borrowed_deletions, 0);
}

// ---------------------------------------------------------------- permission

TEST_F(AmmUtility, TestModeOnlyAnswers) {
    // In test mode the setter answers whether the edit would be allowed. The free atom gets true
    // and the protected one false, with no internal error, no stored value and no event in either
    // case.
    ATOM* free_atom = add(KIND::LUT, "free");
    ATOM* kept = add(KIND::LUT, "kept");
    protect(kept);
    const auto id = static_cast<CGA_ENUM_DATA_ENUM>(CGA_ENUM_PM_RX_ONE_STAGE_ENABLE);
    m_util->set_test_mode(true);
    EXPECT_TRUE(m_util->set_enum_data(free_atom, id, 1));
    EXPECT_FALSE(m_util->set_enum_data(kept, id, 1));
    // The false answer still fills the result record, so a caller can learn the reason without
    // making an attempt.
    EXPECT_FALSE(m_result.m_flags.none());
    // The read must report that nothing is stored, although the setter answered true for this
    // atom: the answer meant "allowed", not "done".
    KTL_ENUM_BASE value(-1);
    EXPECT_FALSE(cga_current_interface()->get_enum_data(free_atom, id, &value));
    EXPECT_TRUE(m_events.empty());
    // The manager's quiet flag is as it was.
    EXPECT_FALSE(m_amm->is_quiet());
}

// The posted messages that explain why "top|kept" may not change.
std::size_t refusal_messages() {
    // Counted by the quoted node name in the text, so that unrelated messages in the capture do
    // not disturb the number.
    std::size_t count = 0;
    for (const MSG_CAPTURED_MESSAGE& m : msg_capture_messages()) {
        if (m.text.find("node \"top|kept\"") != std::string::npos) ++count;
    }
    return count;
}

// Outside test mode a refusal first posts what the result record collected and then raises an
// internal error made of the setter's text and the atom's id. The capture is emptied beforehand so
// that the count covers this one refusal.
TEST_F(AmmUtility, RefusalPostsTheMessagesThenStops) {
    ATOM* kept = add(KIND::LUT, "kept");
    protect(kept);
    msg_capture_clear();
    const std::string text =
        internal_error_of([&] { m_util->set_enum_data(kept, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, 1); });
    EXPECT_EQ(text, "can't set enum data (atom: " + std::to_string(kept->get_id()) + ")");
    ASSERT_FALSE(m_result.m_messages.empty());
    // Equal counts mean that each collected message was posted once and names the protected atom.
    EXPECT_EQ(refusal_messages(), m_result.m_messages.size());
    EXPECT_TRUE(m_events.empty());

    // Without a result record nothing is collected, so nothing is posted.
    m_util->set_result_ptr(nullptr);
    msg_capture_clear();
    // A refusal without text and atom falls back to a general sentence, and the id reads -1 in
    // place of a null atom's.
    EXPECT_EQ(internal_error_of([&] { m_util->should_return(false, nullptr, nullptr); }),
              "Could not modify netlist (atom: -1)");
    EXPECT_EQ(refusal_messages(), 0u);
    // The answer means "the caller shall return now". With permission given it is false and the
    // edit goes on.
    EXPECT_FALSE(m_util->should_return(true, "x", kept));
}

// ---------------------------------------------------------------- debug names

TEST_F(AmmUtility, PadStringCutsAndPads) {
    // The text is cut to width - 1 characters, filled up to that length and then closed with one
    // more pad, so the result ends in at least one pad. "abcdefgh" at width 5 becomes "abcd" and
    // then "abcd "; "abc" at width 6 becomes "abc--" and then "abc---".
    struct CASE {
        std::string text;
        const char* pad;
        int width;
        std::string expected;
    };
    const CASE cases[] = {
        {"abc", "-", 6, "abc---"},
        {"abcdefgh", " ", 5, "abcd "},
        {"", " ", 1, " "},
        {"abcd", "-", 5, "abcd-"},
    };
    for (const CASE& c : cases) {
        std::string text = c.text;
        AMM_ATOM_MOD_UTILITY_IMPL::pad_string(text, c.pad, c.width);
        EXPECT_EQ(text, c.expected) << c.text << " " << c.width;
    }
    // Filling appends the whole pad text each time. With "--" the one-character text grows to 3
    // and then 5 characters and steps over the 4 the check asks for. A pad of one character cannot
    // miss it.
    std::string overshoot = "a";
    EXPECT_EQ(internal_error_of([&] { AMM_ATOM_MOD_UTILITY_IMPL::pad_string(overshoot, "--", 5); }),
              "obuff.length() == pad_length - 1");
}

// A driver with two inputs gives two lines: the first starts with the driver's name, the second
// with blanks. The expected lines are put together from the same name and padding helpers the dump
// is made with.
TEST_F(AmmUtility, FanoutDumpListsEveryInput) {
    ATOM* src = add(KIND::LUT, "src");
    ATOM* a = add(KIND::FF, "a", {DB_IPORT_DATAIN});
    ATOM* b = add(KIND::FF, "b", {DB_IPORT_DATAIN});
    connect(src, a, DB_IPORT_DATAIN);
    connect(src, b, DB_IPORT_DATAIN);
    EXPECT_EQ(AMM_ATOM_MOD_UTILITY_IMPL::get_oterm_debug_name(out(src)),
              "ATM# " + std::to_string(src->get_id()) + " OUTPUT");

    // Sets the debug level for this message group so that the dump's lines reach the capture,
    // which is emptied right after.
    cfg_set_value("msg_debug_level_AMM", "2");
    msg_debug_capture_clear();
    AMM_ATOM_MOD_UTILITY_IMPL::debug_dump_oterm_fanout(out(src), 0);
    AMM_ATOM_MOD_UTILITY_IMPL::debug_dump_oterm_fanout(out(a), 1);  // no fanout: nothing
    const std::vector<MSG_DEBUG_LINE> lines = msg_debug_capture_lines();
    ASSERT_EQ(lines.size(), 2u);
    std::string head = AMM_ATOM_MOD_UTILITY_IMPL::get_oterm_debug_name(out(src));
    // The names are padded to 25 columns: the driver's with dashes, which draw the line to its
    // first input, and the inputs' with blanks.
    AMM_ATOM_MOD_UTILITY_IMPL::pad_string(head, "-", 25);
    std::string first = AMM_ATOM_MOD_UTILITY_IMPL::get_iterm_debug_name(in(a, DB_IPORT_DATAIN));
    AMM_ATOM_MOD_UTILITY_IMPL::pad_string(first, " ", 25);
    std::string second = AMM_ATOM_MOD_UTILITY_IMPL::get_iterm_debug_name(in(b, DB_IPORT_DATAIN));
    AMM_ATOM_MOD_UTILITY_IMPL::pad_string(second, " ", 25);
    EXPECT_EQ(lines[0].text, head + first);
    // 23 blanks and "|-" make up the same 25 columns, so the second input stands exactly under the
    // first.
    EXPECT_EQ(lines[1].text, std::string(23, ' ') + "|-" + second);
    EXPECT_EQ(first.rfind("ATM# " + std::to_string(a->get_id()) + " ", 0), 0u);
}

// ---------------------------------------------------------------- constraints

class AmmConstraints : public AmmUtility {
  protected:
    // The store is registered twice, for the netlist and as the current one, so that code finds
    // the same constraints whichever way it looks them up.
    void SetUp() override {
        AmmUtility::SetUp();
        CDB_CONSTRAINTS_MGR::set_netlist_store(&netlist, &store);
        CDB_CONSTRAINTS_MGR::set_current(&store);
    }
    void TearDown() override {
        // Both registrations are withdrawn while the store still exists, and before the base class
        // takes the utility and the manager down.
        CDB_CONSTRAINTS_MGR::set_current(nullptr);
        CDB_CONSTRAINTS_MGR::set_netlist_store(&netlist, nullptr);
        AmmUtility::TearDown();
    }
    // Makes a constraint with one target slot, "targets", which has index 0, and fills it. The
    // element type of the list picks the kind of target, so callers cast their atom to const
    // CDB_ATOM_NODE* or their terminal to its const type where the plain pointer would deduce
    // another one.
    template <typename T>
    CDB_CONSTRAINT constrain(std::initializer_list<const T*> targets) {
        CDB_CONSTRAINT c = store.create_constraint(KSYM(), {"targets"});
        for (const T* t : targets) c.add_target(0, CDB_CONSTRAINT_TARGET(t));
        return c;
    }
    // The number of constraints that hold this target, read from the depot's index by target and
    // not from the constraints themselves. The swap test uses both views, since an edit has to
    // keep them in step.
    std::size_t count_of(const CDB_CONSTRAINT_TARGET& t) const {
        const auto range = store.get_depot().constraints_with_target(t);
        return static_cast<std::size_t>(std::distance(range.begin(), range.end()));
    }
    static CDB_CONSTRAINT_TARGET target(const CDB_ATOM_ITERM* i) { return CDB_CONSTRAINT_TARGET(i); }

    CDB_CONSTRAINTS store;
};

// Three starting positions for one swap: a constraint on a alone, one on b alone, and one on both.
// The first two change over. The third must keep both targets, since replacing a by b and stopping
// there would leave a set of one.
TEST_F(AmmConstraints, SwapExchangesConstraintsOfTwoInputs) {
    ATOM* x = add(KIND::FF, "x", {DB_IPORT_DATAIN, DB_IPORT_CLK});
    ATOM* y = add(KIND::FF, "y", {DB_IPORT_DATAIN, DB_IPORT_CLK});
    const CDB_ATOM_ITERM* a = in(x, DB_IPORT_DATAIN);
    const CDB_ATOM_ITERM* b = in(y, DB_IPORT_DATAIN);
    CDB_CONSTRAINT only_a = constrain({a});
    CDB_CONSTRAINT only_b = constrain({b});
    CDB_CONSTRAINT both = constrain({a, b});
    AMM_CONSTRAINTS_TOOLS tools(store);
    tools.swap_targets_for_all_constraints(in(x, DB_IPORT_DATAIN), in(y, DB_IPORT_DATAIN));
    EXPECT_EQ(only_a.get_targets(0).count(target(b)), 1u);
    EXPECT_EQ(only_a.get_targets(0).count(target(a)), 0u);
    EXPECT_EQ(only_b.get_targets(0).count(target(a)), 1u);
    EXPECT_EQ(only_b.get_targets(0).count(target(b)), 0u);
    EXPECT_EQ(both.get_targets(0).size(), 2u);

    // A terminal without constraints takes over all three of the other.
    const CDB_ATOM_ITERM* c = in(x, DB_IPORT_CLK);
    const CDB_ATOM_ITERM* d = in(y, DB_IPORT_CLK);
    // Three separate constraints on the same terminal, so a walk that stopped after its first move
    // would leave a count other than 3 and 0.
    constrain({d});
    constrain({d});
    constrain({d});
    tools.swap_targets_for_all_constraints(in(x, DB_IPORT_CLK), in(y, DB_IPORT_CLK));
    EXPECT_EQ(count_of(target(c)), 3u);
    EXPECT_EQ(count_of(target(d)), 0u);
    // The index must forget d altogether, not keep an empty entry for it.
    EXPECT_FALSE(store.get_depot().has_target(target(d)));
    EXPECT_EQ(internal_error_of([&] { tools.swap_targets_for_all_constraints(nullptr, in(x, DB_IPORT_CLK)); }),
              "nullptr detected!");
}

// One constraint names the atom, its input and its output, and all three must go in a single call.
// The first call, for an atom in no constraint, also answers true and leaves the three targets in
// place.
TEST_F(AmmConstraints, AtomLeavesEveryConstraintWithItsTerminals) {
    ATOM* x = add(KIND::FF, "x", {DB_IPORT_DATAIN});
    ATOM* other = add(KIND::FF, "other", {DB_IPORT_DATAIN});
    CDB_CONSTRAINT c = store.create_constraint(KSYM(), {"targets"});
    c.add_target(0, CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(x)));
    c.add_target(0, target(in(x, DB_IPORT_DATAIN)));
    c.add_target(0, CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_OTERM*>(out(x))));
    AMM_CONSTRAINTS_TOOLS tools(store);
    EXPECT_TRUE(tools.delete_node_and_ports_from_all_constraints(other));
    EXPECT_EQ(c.get_targets(0).size(), 3u);
    EXPECT_TRUE(tools.delete_node_and_ports_from_all_constraints(x));
    EXPECT_TRUE(c.get_targets(0).empty());
    // The depot's own count drops to zero as well, so no index entry is left for a terminal that
    // may be freed next.
    EXPECT_EQ(store.get_depot().get_target_count(), 0u);
    EXPECT_EQ(internal_error_of([&] { tools.delete_node_and_ports_from_all_constraints(nullptr); }), "node");
}

// The reference atom is compared with each atom of the list, and an empty list agrees with
// anything. The atom may stand in the list itself. One constraint on y's data input is enough to
// turn {x, y} to false while {x} stays true.
TEST_F(AmmConstraints, AtomsCompareConstraintByConstraint) {
    ATOM* x = add(KIND::FF, "x", {DB_IPORT_DATAIN});
    ATOM* y = add(KIND::FF, "y", {DB_IPORT_DATAIN});
    ATOM* z = add(KIND::FF, "z", {DB_IPORT_CLK});
    AMM_CONSTRAINTS_TOOLS tools(store);
    // A pointer to the base type, and lists with their element type spelled out, so that the
    // arguments fit the intended overload.
    const CDB_ATOM_NODE* node = x;
    EXPECT_TRUE(tools.nodes_and_ports_have_same_constraints(node, std::vector<CDB_ATOM_NODE*>{}));
    EXPECT_TRUE(tools.nodes_and_ports_have_same_constraints(node, std::vector<CDB_ATOM_NODE*>{x, y}));
    constrain({in(y, DB_IPORT_DATAIN)});
    EXPECT_TRUE(tools.nodes_and_ports_have_same_constraints(node, std::vector<CDB_ATOM_NODE*>{x}));
    EXPECT_FALSE(tools.nodes_and_ports_have_same_constraints(node, std::vector<CDB_ATOM_NODE*>{x, y}));
    // z's input has no counterpart on x and is not compared.
    constrain({in(z, DB_IPORT_CLK)});
    EXPECT_TRUE(tools.nodes_and_ports_have_same_constraints(node, std::vector<CDB_ATOM_NODE*>{z}));
    // Unlike z's clock input, the atom itself always has a counterpart in x. A constraint on it
    // therefore counts.
    constrain({static_cast<const CDB_ATOM_NODE*>(z)});
    EXPECT_FALSE(tools.nodes_and_ports_have_same_constraints(node, std::vector<CDB_ATOM_NODE*>{z}));
}

// ---------------------------------------------------------------- parameters

TEST_F(AmmUtility, SettersWriteAndReportTheChange) {
    // A write through the utility has three visible results: the stored value, one event, and a
    // debug line when debugging is on.
    ATOM* lut = add(KIND::LUT, "lut");
    EXPECT_TRUE(m_util->set_enum_data(lut, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, 2));
    KTL_ENUM_BASE value;
    ASSERT_TRUE(cga_current_interface()->get_enum_data(lut, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, &value));
    EXPECT_EQ(value.get_value(), 2);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].action, AMM_ACTION_MODIFY);
    EXPECT_EQ(m_events[0].atom, lut);
    EXPECT_EQ(m_events[0].other, nullptr);
    EXPECT_EQ(m_events[0].port, dsym_enum_to_symbol(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()).cname());
    EXPECT_EQ(internal_error_of([&] { m_util->set_uint_data(nullptr, CGA_UINT_DATA_ENUM(0), 1); }), "n");

    // The debug line tells the old and the new value.
    cfg_set_value("amm_atom_mod_utility_debug", "on");
    cfg_set_value("msg_debug_level_AMM", "2");
    // A second utility, made after the debug settings were switched on. It has no recorder, so
    // what it writes adds nothing to m_events.
    AMM_ATOM_MOD_UTILITY_IMPL debug_util(e_AMM_ALGORITHM_TYPE_ENUM(1), &netlist, m_amm, true, DEV_FAMILY_ENUM(1));
    debug_util.set_reason(REASON, nullptr);
    msg_debug_capture_clear();
    EXPECT_TRUE(debug_util.set_enum_data(lut, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, 5));
    const std::vector<MSG_DEBUG_LINE> lines = msg_debug_capture_lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].text.find("AMM: change allowed enum "), std::string::npos);
    // The old value, 2, is the one m_util stored above: both utilities work on the same parameter
    // store.
    EXPECT_NE(lines[0].text.find(" to value 5 (was 2) (name: top|lut)"), std::string::npos);
}

// The source's parameters are written straight into the store, without asking the manager and
// without events. The copy then has to carry an enum, a bit vector and a number over to an atom of
// the same type.
TEST_F(AmmUtility, ParameterCopyTakesWhatTheSourceHas) {
    ATOM* src = add(KIND::LUT, "src");
    ATOM* dst = add(KIND::LUT, "dst");
    ATOM* reg = add(KIND::FF, "reg");
    CGA_INTERFACE* cga = cga_current_interface();
    // The set bit is the last of five. A copy that lost the length or shifted the bits would fail
    // the size check or the test of bit 4.
    KTL_BOOL_VECTOR bits(5);
    bits.set(4);
    const std::vector<std::pair<CGA_DETAIL::DATA_KIND, int>> ids = [] {
        std::vector<std::pair<CGA_DETAIL::DATA_KIND, int>> found;
        for (const CGA_DETAIL::ANY_ROW& row : CGA_DETAIL::s_rows) found.emplace_back(row.m_kind, row.m_value);
        return found;
    }();
    // The first row of each wanted kind in the parameter table is taken, apart from the unsigned
    // row with id 3. The asserts below stop the test if the table has no such row, since -1 is not
    // a valid id.
    int bitvec = -1, uint_id = -1;
    for (const auto& [kind, id] : ids) {
        if (kind == CGA_DETAIL::DATA_KIND::BITVEC && bitvec < 0) bitvec = id;
        if (kind == CGA_DETAIL::DATA_KIND::UINT && uint_id < 0 && id != 3) uint_id = id;
    }
    ASSERT_GE(bitvec, 0);
    ASSERT_GE(uint_id, 0);
    ASSERT_TRUE(cga->set_enum_data(src, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, KTL_ENUM_BASE(3)));
    ASSERT_TRUE(cga->set_bitvec_data(src, CGA_BITVEC_DATA_ENUM(bitvec), bits));
    ASSERT_TRUE(cga->set_uint_data(src, CGA_UINT_DATA_ENUM(uint_id), 77));

    m_util->clone_cga_properties(src, dst);
    KTL_ENUM_BASE e;
    KTL_BOOL_VECTOR b;
    unsigned u = 0;
    EXPECT_TRUE(cga->get_enum_data(dst, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, &e));
    EXPECT_EQ(e.get_value(), 3);
    EXPECT_TRUE(cga->get_bitvec_data(dst, CGA_BITVEC_DATA_ENUM(bitvec), &b));
    ASSERT_EQ(b.size(), 5u);
    EXPECT_TRUE(b.test(4));
    EXPECT_FALSE(b.test(0));
    EXPECT_TRUE(cga->get_uint_data(dst, CGA_UINT_DATA_ENUM(uint_id), &u));
    EXPECT_EQ(u, 77u);
    // A parameter copy tells the observers nothing, unlike the setters.
    EXPECT_TRUE(m_events.empty());

    // A LUT's parameters do not go to a register. The types are compared before anything is
    // written, as the read that follows shows.
    EXPECT_EQ(internal_error_of([&] { m_util->clone_cga_properties(src, reg); }), "src_atom_type == dst_atom_type");
    EXPECT_FALSE(cga->get_enum_data(reg, CGA_ENUM_PM_RX_ONE_STAGE_ENABLE, &e));
    EXPECT_EQ(internal_error_of([&] { m_util->clone_cga_properties(src, nullptr); }), "src_atom && dst_atom");
}

// The int, bool, flag, string and name-id setters: each writes its kind,
// reports the change, only asks in test mode, names its kind and values in
// the debug line and stops with its own text on a refusal.
TEST_F(AmmUtility, FurtherKindsAreSetThroughTheStore) {
    // Each kind goes through the same steps: asked in test mode, written once by a debugging
    // utility, written again by the recorded one, refused on the protected atom. The table holds
    // what differs between the kinds: the call, the reader and the texts.
    ATOM* lut = add(KIND::LUT, "lut");
    ATOM* kept = add(KIND::LUT, "kept");
    protect(kept);
    CGA_INTERFACE* cga = cga_current_interface();
    KTL_BOOL_VECTOR flags(3);
    flags.set(0);
    struct CASE {
        const char* kind;
        std::function<bool(AMM_ATOM_MOD_UTILITY*, CDB_ATOM_NODE*)> set;
        std::function<std::string(CDB_ATOM_NODE*)> stored;  // "(none)" when absent
        const char* debug;
        const char* refusal;
    };
    // A missing parameter is told apart from a stored zero or an empty text, which the readers
    // below would otherwise print alike.
    const auto text_or_none = [](bool has, const std::string& text) { return has ? text : std::string("(none)"); };
    const std::vector<CASE> cases = {
        {"int", [](AMM_ATOM_MOD_UTILITY* u, CDB_ATOM_NODE* a) { return u->set_int_data(a, CGA_INT_PM_RX_P1202, -7); },
         [&](CDB_ATOM_NODE* a) {
             int v = 0;
             const bool has = cga->get_int_data(a, CGA_INT_PM_RX_P1202, &v);
             return text_or_none(has, std::to_string(v));
         },
         "change allowed int PM_RX_P1202 on post-synth node ", "can't set int data"},
        {"bool",
         [](AMM_ATOM_MOD_UTILITY* u, CDB_ATOM_NODE* a) { return u->set_bool_data(a, CGA_BOOL_PM_RX_P1201, true); },
         [&](CDB_ATOM_NODE* a) {
             bool v = false;
             const bool has = cga->get_bool_data(a, CGA_BOOL_PM_RX_P1201, &v);
             return text_or_none(has, v ? "1" : "0");
         },
         "change allowed bool PM_RX_P1201 on post-synth node ", "can't set bool data"},
        {"flag",
         [&](AMM_ATOM_MOD_UTILITY* u, CDB_ATOM_NODE* a) { return u->set_flag_data(a, CGA_FLAG_PM_RX_P1204, flags); },
         [&](CDB_ATOM_NODE* a) {
             KTL_BOOL_VECTOR v;
             const bool has = cga->get_flag_data(a, CGA_FLAG_PM_RX_P1204, &v);
             std::string bits;
             // Counts down from the highest bit without letting the unsigned index pass below
             // zero: for three bits i takes 2, 1, 0. With bit 0 set this prints "001", the form in
             // which the debug line shows it too.
             for (std::uint32_t i = v.size(); i-- > 0;) bits += v.test(i) ? '1' : '0';
             return text_or_none(has, bits);
         },
         "change allowed int PM_RX_P1204 on post-synth node ", "can't set bitvec data"},
        {"string",
         [](AMM_ATOM_MOD_UTILITY* u, CDB_ATOM_NODE* a) {
             return u->set_string_data(a, CGA_STRING_PM_RX_P1203, "fast");
         },
         [&](CDB_ATOM_NODE* a) {
             std::string v;
             const bool has = cga->get_string_data(a, CGA_STRING_PM_RX_P1203, &v);
             return text_or_none(has, v);
         },
         "change allowed int PM_RX_P1203 on post-synth node ", "can't set string data"},
        {"hdbid",
         [](AMM_ATOM_MOD_UTILITY* u, CDB_ATOM_NODE* a) { return u->set_hdbid_data(a, CGA_HDBID_PM_RX_P1205, 42); },
         [&](CDB_ATOM_NODE* a) {
             unsigned v = 0;
             const bool has = cga->get_hdbid_data(a, CGA_HDBID_PM_RX_P1205, &v);
             return text_or_none(has, std::to_string(v));
         },
         "change allowed int PM_RX_P1205 on post-synth node ", "can't set hdbid data"},
    };
    // Serves for both the stored value and the "to value" part of the debug line; the entries run
    // in the order of the cases. The list after it holds what the debug line prints as the old
    // value while nothing is stored: zero for int, bool and hdbid, empty for flag and string.
    const std::vector<std::string> expected = {"-7", "1", "001", "fast", "42"};
    const std::vector<std::string> was = {"0", "0", "", "", "0"};

    cfg_set_value("amm_atom_mod_utility_debug", "on");
    cfg_set_value("msg_debug_level_AMM", "2");
    // Has neither a recorder nor a result record. Its write comes first in each round, so the
    // debug line still sees the parameter as unset.
    AMM_ATOM_MOD_UTILITY_IMPL debug_util(e_AMM_ALGORITHM_TYPE_ENUM(1), &netlist, m_amm, true, DEV_FAMILY_ENUM(1));
    debug_util.set_reason(REASON, nullptr);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const CASE& c = cases[i];
        SCOPED_TRACE(c.kind);
        // The previous round left one event behind; without this the check for silence in test
        // mode would fail.
        m_events.clear();
        m_util->set_test_mode(true);
        EXPECT_TRUE(c.set(m_util.get(), lut));
        EXPECT_FALSE(c.set(m_util.get(), kept));
        m_util->set_test_mode(false);
        EXPECT_EQ(c.stored(lut), "(none)");
        EXPECT_TRUE(m_events.empty());

        msg_debug_capture_clear();
        EXPECT_TRUE(c.set(&debug_util, lut));
        EXPECT_EQ(c.stored(lut), expected[i]);
        const std::vector<MSG_DEBUG_LINE> lines = msg_debug_capture_lines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].text.find(c.debug + std::to_string(lut->get_id()) + " to value " + expected[i] + " (was " +
                                     was[i] + ") (name: top|lut)"),
                  std::string::npos)
            << lines[0].text;

        // Writes the value that is already there. The change is reported all the same: an event
        // means that a write took place, not that the value differs.
        EXPECT_TRUE(c.set(m_util.get(), lut));
        ASSERT_EQ(m_events.size(), 1u);
        EXPECT_EQ(m_events[0].action, AMM_ACTION_MODIFY);
        EXPECT_EQ(internal_error_of([&] { c.set(m_util.get(), kept); }),
                  std::string(c.refusal) + " (atom: " + std::to_string(kept->get_id()) + ")");
        EXPECT_EQ(c.stored(kept), "(none)");
    }

    // The copy takes every kind along.
    ATOM* copy = add(KIND::LUT, "copy");
    // After the loop lut holds one value of each of the five kinds, so a single copy covers them
    // all.
    m_util->clone_cga_properties(lut, copy);
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].stored(copy), expected[i]) << cases[i].kind;
}

// ---------------------------------------------------------------- names

class AmmNames : public AmmUtility {
  protected:
    // Makes a name directly below the design's root. Flag value 1 marks it as entered by the user,
    // which the uniqueness test relies on.
    HDB_INSTANCE_NAME* name(const char* text, unsigned flags = 0) {
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), text, flags, 0, ns->get_source_components(),
                                              true);
    }
    static std::string unit(const HDB_INSTANCE_NAME* n) { return n != nullptr ? n->get_unit_name() : "(null)"; }
};

// The pattern is base, "~", extension, and "_1", "_2" and so on while the result is taken.
// Starting from "x~_Duplicate_1" gives "x~_Duplicate_2" and not a name with the extension twice,
// because the extension and its number are stripped first.
TEST_F(AmmNames, SynthesizedNamesAreUnique) {
    HDB_INSTANCE_NAME* x = name("x");
    HDB_INSTANCE_NAME* first = m_util->create_unique_synthesized_name(x, "_Duplicate", false);
    EXPECT_EQ(unit(first), "x~_Duplicate");
    HDB_INSTANCE_NAME* second = m_util->create_unique_synthesized_name(x, "_Duplicate", false);
    EXPECT_EQ(unit(second), "x~_Duplicate_1");
    // A name made with the same extension is extended from its base again.
    HDB_INSTANCE_NAME* third = m_util->create_unique_synthesized_name(second, "_Duplicate", false);
    EXPECT_EQ(unit(third), "x~_Duplicate_2");
    // The new name sits beside the original, below the same parent.
    EXPECT_EQ(third->get_parent_iname(false), x->get_parent_iname(false));

    // A user-entered candidate is taken over, its user-entered bit cleared.
    HDB_INSTANCE_NAME* y = name("y");
    HDB_INSTANCE_NAME* user = name("y~_Duplicate", 1);
    EXPECT_TRUE(m_util->is_user_entered_name(user));
    // The very same object comes back. Its user-entered bit is now clear, so the next request
    // finds an ordinary taken name and moves on to "y~_Duplicate_1".
    EXPECT_EQ(m_util->create_unique_synthesized_name(y, "_Duplicate", true), user);
    EXPECT_FALSE(m_util->is_user_entered_name(user));
    EXPECT_EQ(unit(m_util->create_unique_synthesized_name(y, "_Duplicate", true)), "y~_Duplicate_1");

    EXPECT_EQ(internal_error_of([&] { m_util->create_unique_synthesized_name(x, nullptr, false); }), "ext");
    EXPECT_EQ(internal_error_of([&] {
                  m_util->create_unique_synthesized_name(static_cast<HDB_INSTANCE_NAME*>(nullptr), "e", false);
              }),
              "iname");
}

// The client's extension is matched literally: characters that mean
// something in a regular expression neither throw nor mis-match.
TEST_F(AmmNames, ExtensionWithPatternCharactersMatchesLiterally) {
    const char* const extensions[] = {"[d]", "(dup", "+dup", "_d.p", "x{2}", "^$\\"};
    for (std::size_t i = 0; i < std::size(extensions); ++i) {
        const char* ext = extensions[i];
        // A fresh base for each extension, so each round starts without a number and its second
        // request must end in "_1".
        HDB_INSTANCE_NAME* base = name(("n" + std::to_string(i)).c_str());
        const std::string base_unit = base->get_unit_name();
        HDB_INSTANCE_NAME* made = nullptr;
        EXPECT_NO_THROW(made = m_util->create_unique_synthesized_name(base, ext, false)) << ext;
        ASSERT_EQ(unit(made), base_unit + "~" + ext);
        HDB_INSTANCE_NAME* again = nullptr;
        // Asks for an extension of the name just made. To answer "_1" the method has to recognize
        // the extension at its end, where an unescaped "(dup" would be an incomplete pattern and
        // "[d]" would match a plain "d".
        EXPECT_NO_THROW(again = m_util->create_unique_synthesized_name(made, ext, false)) << ext;
        EXPECT_EQ(unit(again), base_unit + "~" + ext + "_1") << ext;
    }
    // An empty extension names the base itself: the name is not derived
    // from itself again.
    HDB_INSTANCE_NAME* plain = name("plain");
    EXPECT_NE(m_util->create_unique_synthesized_name(plain, "", false), nullptr);
    // "_d.p" must not be taken for "_dXp".
    HDB_INSTANCE_NAME* lookalike = name("m~_dXp");
    // The base "m" exists, so a match that took the dot for any character would have a name to
    // fall back to. The literal one leaves "m~_dXp" whole and appends to it.
    name("m");
    EXPECT_EQ(unit(m_util->create_unique_synthesized_name(lookalike, "_d.p", false)), "m~_dXp~_d.p");
}

// Two unrelated names are not derived from each other, and null is refused on either side with the
// name of the argument. Whether an atom may be duplicated depends on its input of port type 2:
// free while that is unconnected, not allowed once it is driven, allowed again under the one
// reason made for it.
TEST_F(AmmNames, DerivedNamesAndDuplicationLegality) {
    HDB_INSTANCE_NAME* x = name("x");
    HDB_INSTANCE_NAME* u = name("u");
    EXPECT_FALSE(m_util->is_derived_iname(u, x));
    EXPECT_EQ(internal_error_of([&] { m_util->is_derived_iname(nullptr, x); }), "orig_iname");
    EXPECT_EQ(internal_error_of([&] { m_util->is_derived_iname(x, nullptr); }), "new_iname");

    ATOM* lut = add(KIND::LUT, "lut", {static_cast<DB_INPUT_PORT_TYPE>(2)});
    ATOM* src = add(KIND::LUT, "src");
    EXPECT_TRUE(m_util->is_legal_to_duplicate(lut));
    out(src)->insert_fanout(lut->get_input_term_by_type(static_cast<DB_INPUT_PORT_TYPE>(2), 0));
    EXPECT_FALSE(m_util->is_legal_to_duplicate(lut));
    m_util->set_reason(AMM_UTILITY_DUPLICATE_WITH_PORT_2_REASON, nullptr);
    EXPECT_TRUE(m_util->is_legal_to_duplicate(lut));
    // A null atom is answered with true, not with an error.
    EXPECT_TRUE(m_util->is_legal_to_duplicate(nullptr));
}

// ---------------------------------------------------------------- output terminals

TEST_F(AmmUtility, UnorderedTerminalsAreNamedAfterTheirPort) {
    // The terminal has port DATAOUT and index 3, a place beyond the one output add() gives the
    // atom. Its name is built from the atom's unit name, "~", the port's text and the index.
    ATOM* atom = add(KIND::LUT, "multi");
    CDB_ATOM_OTERM* made = nullptr;
    ASSERT_TRUE(m_util->create_oterm(&made, atom, DB_OPORT_DATAOUT, 3, nullptr));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(atom->get_output_term_by_type(DB_OPORT_DATAOUT, 3), made);
    EXPECT_EQ(made->get_literal_index(), 3);
    const std::string expected = "multi~" + atom->get_output_port_string(DB_OPORT_DATAOUT) + "3";
    ASSERT_NE(made->get_instance_name(), nullptr);
    EXPECT_EQ(std::string(made->get_instance_name()->get_unit_name()), expected);
    ASSERT_EQ(m_events.size(), 1u);
    EXPECT_EQ(m_events[0].action, AMM_ACTION_MODIFY);
    EXPECT_EQ(m_events[0].port, dsym_enum_to_symbol(DB_OPORT_DATAOUT).cname());

    // The same port and index again replaces the terminal.
    CDB_ATOM_OTERM* replacement = nullptr;
    // The overload with a suffix: the name is atom, "~" and suffix, without port or index. The
    // pointer in made refers to the replaced terminal from here on and must not be followed.
    ASSERT_TRUE(m_util->create_oterm(&replacement, atom, "_x", DB_OPORT_DATAOUT, 3));
    EXPECT_EQ(atom->get_output_term_by_type(DB_OPORT_DATAOUT, 3), replacement);
    EXPECT_EQ(std::string(replacement->get_instance_name()->get_unit_name()), "multi~_x");

    m_util->set_test_mode(true);
    // Test mode makes no terminal, so there is nothing to hand out. Asking for one is misuse,
    // while the same call with a null pointer merely answers and leaves index 4 empty.
    EXPECT_EQ(internal_error_of([&] { m_util->create_oterm(&made, atom, DB_OPORT_DATAOUT, 4, nullptr); }),
              "This function cannot be called in test mode with the following parameters: oterm_ptr");
    EXPECT_TRUE(m_util->create_oterm(nullptr, atom, DB_OPORT_DATAOUT, 4, nullptr));
    EXPECT_EQ(atom->get_output_term_by_type(DB_OPORT_DATAOUT, 4), nullptr);
}

TEST_F(AmmUtility, OrderedTerminalsTakeIndexZeroOnly) {
    // A register of the device tables: its output port is an ordered one.
    class REGISTER final : public cdb_atom_test::TEST_ATOM {
      public:
        // Built without the BARE kind the other atoms use, so that the port is looked up in the
        // device tables and counts as ordered, which the assert below confirms.
        REGISTER() : TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM) {}
        bool is_oterm_registered(const CDB_ATOM_OTERM*) const override { return true; }
    };
    auto* ff = new REGISTER();
    ff->create_atom_info();
    netlist.add_node(ff);
    ff->set_instance_name(
        HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "ff", 0, 0, ns->get_source_components(), true));
    ASSERT_TRUE(m_util->is_ordered(ff, DB_OPORT_REGOUT));
    CDB_ATOM_OTERM* q = nullptr;
    ASSERT_TRUE(m_util->create_oterm(&q, ff, DB_OPORT_REGOUT, 0, nullptr));
    EXPECT_EQ(ff->get_output_term_by_type(DB_OPORT_REGOUT, 0), q);
    EXPECT_EQ(q->get_instance_name(), ff->get_instance_name());  // the preferred terminal takes the atom's name
    // An ordered port has a single fixed place. Any index above 0 is an internal error, whereas an
    // unordered port takes index 3 in the test before.
    EXPECT_EQ(internal_error_of([&] { m_util->create_oterm(nullptr, ff, DB_OPORT_REGOUT, 1, nullptr); }), "index == 0");

    // Deleting: the preferred terminal only when allowed; the slot is emptied.
    m_util->set_test_mode(true);
    // The second argument is the permission to delete the preferred terminal. Without it test mode
    // answers false and a real call stops with an error; with it the terminal goes.
    EXPECT_FALSE(
        m_util->delete_oterm(ff->get_output_term_by_type(DB_OPORT_REGOUT, 0), false, AMM_CONSTRAINT_STRATEGY_REMOVE));
    m_util->set_test_mode(false);
    EXPECT_EQ(internal_error_of([&] {
                  m_util->delete_oterm(ff->get_output_term_by_type(DB_OPORT_REGOUT, 0), false,
                                       AMM_CONSTRAINT_STRATEGY_REMOVE);
              }),
              "Can't delete preferred oterm (atom: " + std::to_string(ff->get_id()) + ")");
    EXPECT_TRUE(
        m_util->delete_oterm(ff->get_output_term_by_type(DB_OPORT_REGOUT, 0), true, AMM_CONSTRAINT_STRATEGY_REMOVE));
    EXPECT_EQ(ff->get_output_term_by_type(DB_OPORT_REGOUT, 0), nullptr);
}

// The permission for preferred terminals is given here, so the fanout is what stops the deletion.
// Afterwards the sink is still connected to the same terminal.
TEST_F(AmmUtility, DeletingATerminalWithFanoutIsRefused) {
    ATOM* src = add(KIND::LUT, "src");
    ATOM* sink = add(KIND::FF, "sink", {DB_IPORT_DATAIN});
    connect(src, sink, DB_IPORT_DATAIN);
    EXPECT_EQ(internal_error_of([&] { m_util->delete_oterm(out(src), true, AMM_CONSTRAINT_STRATEGY_REMOVE); }),
              "Oterm still has fanout (atom: " + std::to_string(src->get_id()) + ")");
    EXPECT_EQ(out(src)->get_first_fanout(CDB_TRAVERSE::RAW), in(sink, DB_IPORT_DATAIN));
}

// An atom outside any netlist has no constraint store: removing its terminal
// with the constraint-removing strategy leaves the stores alone.
TEST_F(AmmConstraints, TerminalOfAnAtomWithoutNetlistIsDeleted) {
    // This atom and its constraint belong to the fixture's store. They are the control: deleting a
    // terminal of the atom without a netlist must leave the constraint at one target.
    ATOM* held = add(KIND::LUT, "held");
    CDB_CONSTRAINT c = constrain({static_cast<const CDB_ATOM_NODE*>(held)});
    // Made without terminals and never added to the netlist, so nothing but this test owns it. It
    // is deleted by hand below, once its terminal is gone.
    auto* loose = new ATOM(KIND::LUT, 0, 0);
    loose->create_atom_info();
    CDB_ATOM_OTERM* extra = loose->create_output_term(DB_OPORT_DATAOUT);
    extra->set_literal_index(1);
    // An atom outside a netlist has no namespace of its own to be named in, so the terminal's name
    // is made in the global one.
    HDB_NAMESPACE* global = hdb_get_global_namespace();
    extra->set_instance_name(HDB_INSTANCE_NAME::create_name(global->get_action_pt_tree(), "amm_loose", 0, 0,
                                                            global->get_source_components(), true));
    loose->insert_unordered_fanout_term(extra);
    ASSERT_EQ(loose->get_parent_netlist(), nullptr);
    EXPECT_TRUE(m_util->delete_oterm(extra, true, AMM_CONSTRAINT_STRATEGY_REMOVE));
    EXPECT_EQ(loose->get_output_term_by_type(DB_OPORT_DATAOUT, 1), nullptr);
    EXPECT_EQ(c.get_targets(0).size(), 1u);
    delete loose;

    // Inside a netlist the terminal leaves its constraints first.
    CDB_ATOM_OTERM* made = nullptr;
    ASSERT_TRUE(m_util->create_oterm(&made, held, DB_OPORT_DATAOUT, 2, nullptr));
    // The constraint now holds two targets, the atom and the new terminal. Deleting the terminal
    // must bring it back to one, or a freed terminal would stay in the store.
    c.add_target(0, CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_OTERM*>(made)));
    EXPECT_TRUE(m_util->delete_oterm(made, true, AMM_CONSTRAINT_STRATEGY_REMOVE));
    EXPECT_EQ(c.get_targets(0).size(), 1u);
    EXPECT_EQ(held->get_output_term_by_type(DB_OPORT_DATAOUT, 2), nullptr);
}

}  // namespace
}  // namespace amm_test

// ---------------------------------------------------------------- input connections
namespace amm_test {
namespace {

// A description must hold all that is needed to restore an input. Two kinds are tried: a driven,
// inverted data input, and a clock input tied high that has no driver at all.
TEST_F(AmmUtility, DescribedConnectionsAreRebuiltUnchanged) {
    ATOM* src = add(KIND::LUT, "src");
    ATOM* reg = add(KIND::FF, "reg", {DB_IPORT_DATAIN, DB_IPORT_CLK});
    connect(src, reg, DB_IPORT_DATAIN);
    // Set directly on the terminals, so neither change asks for permission or raises an event.
    in(reg, DB_IPORT_DATAIN)->set_invert();
    in(reg, DB_IPORT_CLK)->set_vcc();

    for (DB_INPUT_PORT_TYPE port : {DB_IPORT_DATAIN, DB_IPORT_CLK}) {
        CDB_ATOM_ITERM* iterm = in(reg, port);
        AMM_CONNECTION before;
        m_util->describe_iterm(iterm, before);
        AMM_CONNECTION taken;
        // Disconnecting can return the description of what it took away, which serves as the
        // argument of the reconnection below.
        ASSERT_TRUE(m_util->disconnect_iterm(iterm, &taken));
        EXPECT_FALSE(iterm->is_connected(true));
        EXPECT_EQ(taken.oterm, before.oterm);
        CDB_ATOM_ITERM* back = nullptr;
        ASSERT_TRUE(m_util->connect_iterm(taken, &back));
        // The terminal itself stays on the atom while disconnected and is used again, so pointers
        // to it stay valid over the round trip.
        EXPECT_EQ(back, iterm);
        AMM_CONNECTION after;
        m_util->describe_iterm(back, after);
        EXPECT_EQ(after.oterm, before.oterm);
        EXPECT_EQ(after.is_inverted, before.is_inverted);
        EXPECT_EQ(after.is_vcc, before.is_vcc);
        EXPECT_EQ(after.is_gnd, before.is_gnd);
        EXPECT_EQ(after.delay_setting, before.delay_setting);
    }
    EXPECT_EQ(in(reg, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(src));
    EXPECT_TRUE(in(reg, DB_IPORT_DATAIN)->is_inverted());
    AMM_CONNECTION clk;
    m_util->describe_iterm(in(reg, DB_IPORT_CLK), clk);
    EXPECT_TRUE(clk.is_vcc);

    // A connected input takes no second connection.
    AMM_CONNECTION again;
    // The description fits this very input, so the refusal is due to the existing connection and
    // not to a mismatch.
    m_util->describe_iterm(in(reg, DB_IPORT_DATAIN), again);
    EXPECT_EQ(internal_error_of([&] { m_util->connect_iterm(again, nullptr); }), "!cdb_is_connected(iterm, true)");
}

TEST_F(AmmUtility, ConnectingCreatesTheMissingSourceTerminal) {
    // Built by hand with no outputs, since add() would give it one. The connection below therefore
    // has to make output DATAOUT, index 2, before it can attach the register.
    auto* src = new ATOM(KIND::LUT, 0, 0);
    src->create_atom_info();
    netlist.add_node(src);
    src->set_instance_name(
        HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "wide", 0, 0, ns->get_source_components(), true));
    ATOM* reg = add(KIND::FF, "reg", {DB_IPORT_DATAIN});
    ASSERT_EQ(src->get_output_term_by_type(DB_OPORT_DATAOUT, 2), nullptr);
    ASSERT_TRUE(m_util->connect_ports(src, DB_OPORT_DATAOUT, 2, reg, DB_IPORT_DATAIN, 0));
    CDB_ATOM_OTERM* made = src->get_output_term_by_type(DB_OPORT_DATAOUT, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(in(reg, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), made);
    // The terminal's creation, then the destination, then the source.
    ASSERT_EQ(m_events.size(), 3u);
    // The connection is reported from both ends, in this order, each with the atom concerned. The
    // event before them belongs to the new source terminal.
    EXPECT_EQ(m_events[1].atom, reg);
    EXPECT_EQ(m_events[2].atom, src);
    EXPECT_EQ(m_events[2].port, dsym_enum_to_symbol(DB_OPORT_DATAOUT).cname());
}

// The register is protected, yet disconnecting its open ENA input answers true without an event:
// nothing would change, so nobody is asked. As soon as a connected input is involved, the
// protection counts.
TEST_F(AmmUtility, DisconnectingAsksOnlyForConnectedInputs) {
    ATOM* src = add(KIND::LUT, "src");
    ATOM* reg = add(KIND::FF, "reg", {DB_IPORT_DATAIN, DB_IPORT_CLK, DB_IPORT_ENA});
    connect(src, reg, DB_IPORT_DATAIN);
    connect(src, reg, DB_IPORT_CLK);
    protect(reg);
    EXPECT_TRUE(m_util->disconnect_iterm(in(reg, DB_IPORT_ENA), nullptr));
    EXPECT_TRUE(m_events.empty());

    m_util->set_test_mode(true);
    EXPECT_FALSE(m_util->disconnect_all_iterms(reg));
    EXPECT_TRUE(in(reg, DB_IPORT_DATAIN)->is_connected(true));
    EXPECT_TRUE(in(reg, DB_IPORT_CLK)->is_connected(true));
    m_util->set_test_mode(false);
    // The refusal comes before any change: the clock input, checked next, is still connected.
    EXPECT_EQ(internal_error_of([&] { m_util->disconnect_all_iterms(reg); }),
              "Can't modify destination - use change_iterm_source (atom: " + std::to_string(reg->get_id()) + ")");
    EXPECT_TRUE(in(reg, DB_IPORT_CLK)->is_connected(true));
}

// One input is tied high, the other driven. After the swap the first reads src and the second is
// tied high, so a constant moves just like a driver does.
TEST_F(AmmUtility, SwapTradesASourceForAConstant) {
    ATOM* src = add(KIND::LUT, "src");
    ATOM* a = add(KIND::FF, "a", {DB_IPORT_DATAIN});
    ATOM* b = add(KIND::FF, "b", {DB_IPORT_DATAIN});
    in(a, DB_IPORT_DATAIN)->set_vcc();
    connect(src, b, DB_IPORT_DATAIN);
    ASSERT_TRUE(m_util->swap_iterms(in(a, DB_IPORT_DATAIN), in(b, DB_IPORT_DATAIN)));
    EXPECT_EQ(in(a, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(src));
    AMM_CONNECTION tie;
    m_util->describe_iterm(in(b, DB_IPORT_DATAIN), tie);
    EXPECT_TRUE(tie.is_vcc);
}

TEST_F(AmmConstraints, MoveTakesTheConstraintsAlong) {
    ATOM* src = add(KIND::LUT, "src");
    ATOM* a = add(KIND::FF, "a", {DB_IPORT_DATAIN});
    ATOM* b = add(KIND::FF, "b", {DB_IPORT_DATAIN});
    connect(src, a, DB_IPORT_DATAIN);
    // The constraint names the input of a. After the move it must name b's input and no longer
    // a's, as the constraint belongs to the connection and not to the place.
    CDB_CONSTRAINT c = constrain({static_cast<const CDB_ATOM_ITERM*>(in(a, DB_IPORT_DATAIN))});
    ASSERT_TRUE(m_util->move_iterm(a, DB_IPORT_DATAIN, 0, b, DB_IPORT_DATAIN, 0));
    EXPECT_FALSE(in(a, DB_IPORT_DATAIN)->is_connected(true));
    EXPECT_EQ(in(b, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(src));
    EXPECT_EQ(c.get_targets(0).count(target(in(b, DB_IPORT_DATAIN))), 1u);
    EXPECT_EQ(c.get_targets(0).count(target(in(a, DB_IPORT_DATAIN))), 0u);
    // Nothing to move: done.
    EXPECT_TRUE(m_util->move_iterm(a, DB_IPORT_DATAIN, 0, b, DB_IPORT_DATAIN, 0));
}

TEST_F(AmmUtility, ConnectionsStayInsideOnePartition) {
    // A second netlist in a namespace of its own stands for another partition. The namespace is
    // declared first, so the netlist that refers to it is destroyed before it.
    std::unique_ptr<HDB_NAMESPACE> other_ns{HDB_NAMESPACE::create("rev", "part")};
    CDB_ATOM_NETLIST other;
    other.set_namespace(other_ns.get());
    ATOM* src = add(KIND::LUT, "src");
    // add() would put the atom into the fixture's netlist and name it there, so the same steps are
    // done by hand for the other one.
    auto* far = new ATOM(KIND::FF, 1, 1);
    far->m_inputs = {DB_IPORT_DATAIN};
    far->create_atom_info();
    other.add_node(far);
    far->set_instance_name(HDB_INSTANCE_NAME::create_name(other_ns->get_action_pt_tree(), "far", 0, 0,
                                                          other_ns->get_source_components(), true));
    const std::string text =
        internal_error_of([&] { m_util->connect_ports(src, DB_OPORT_COMBOUT, far, DB_IPORT_DATAIN); });
    // The search is anchored at position 0, which makes it a prefix test. What follows "in
    // partitions" is left open.
    EXPECT_EQ(text.rfind("Illegal cross-partition route between\n   top|src\n   and\n   part|far\n   in partitions", 0),
              0u)
        << text;
}

}  // namespace
}  // namespace amm_test

// ---------------------------------------------------------------- deletion, source changes, duplication
namespace amm_test {
namespace {

// A cell that clones itself whole (terminals, usages, kind), as duplication
// needs; its outputs beyond the first sit in the unordered list.
class CELL final : public cdb_atom_test::TEST_ATOM {
  public:
    // Unlike ATOM, this cell keeps its input list private and takes it in the constructor, because
    // clone_node has to build an equal one from it. It has one ordered output.
    CELL(KIND kind, std::vector<DB_INPUT_PORT_TYPE> inputs)
        : TEST_ATOM(kind == KIND::FF ? CDB_ATOM_WYVERNEL_FF_ENUM : CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM,
                    static_cast<unsigned>(inputs.size()), 1, cdb_atom_test::TEST_ATOM_KIND::BARE),
          m_kind(kind),
          m_inputs(std::move(inputs)) {}
    bool is_lcell_comb() const override { return m_kind == KIND::LUT; }
    bool is_ff() const override { return m_kind == KIND::FF; }
    bool is_oterm_registered(const CDB_ATOM_OTERM*) const override { return m_kind == KIND::FF; }
    unsigned short get_input_port_number(DB_INPUT_PORT_TYPE type) const override {
        for (unsigned i = 0; i < m_inputs.size(); ++i) {
            if (m_inputs[i] == type) return static_cast<unsigned short>(i);
        }
        // The largest 16-bit value says that the cell has no such port.
        return 65535;
    }
    bool implements(DB_OUTPUT_PORT_TYPE) const override { return true; }
    // Just DATAOUT counts as observable. The duplication test uses this: a copy of an extra REGOUT
    // is dropped, one of DATAOUT is kept.
    bool is_observable(DB_OUTPUT_PORT_TYPE type) const override { return type == DB_OPORT_DATAOUT; }
    CDB_ATOM_OTERM* get_preferred_oterm() override { return get_output_term(0); }
    CDB_WYSIWYG_TYPE get_wysiwyg_type() const override {
        return DBS_TRANSLATOR().get_wysiwyg_type_by_atom_type(get_atom_type());
    }
    using TEST_ATOM::get_input_port_number;
    using TEST_ATOM::implements;
    // Creates an equal cell, gives it its atom information and then lets the base class copy the
    // rest into it. The LUT mask is not set here; m_mask is written through set_sum_lutmask alone,
    // so whoever clones has to bring the mask over by that call.
    void clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE type) override {
        auto* clone = new CELL(m_kind, m_inputs);
        clone_atom_info(clone);
        initialize_clone(segment, clone, type);
        *result = clone;
    }
    CDB_LUTMASK get_lutmask() const override { return m_mask; }
    void set_sum_lutmask(const CDB_LUTMASK& mask, bool) override { m_mask = mask; }

  private:
    KIND m_kind;
    std::vector<DB_INPUT_PORT_TYPE> m_inputs;
    CDB_LUTMASK m_mask;
};

// Adds cells that can be cloned and short ways to wire them. It builds on the constraint fixture
// because deleting, moving and duplicating also have to settle constraints.
class AmmEdits : public AmmConstraints {
  protected:
    // The steps of AmmFixture::add() for a CELL. The single output sits in slot 0, which the cell
    // answers as its preferred terminal, and carries the atom's own name.
    CELL* cell(KIND kind, const char* name, std::vector<DB_INPUT_PORT_TYPE> inputs = {}) {
        auto* atom = new CELL(kind, inputs);
        atom->create_atom_info();
        netlist.add_node(atom);
        HDB_INSTANCE_NAME* iname = this->name(name);
        atom->set_instance_name(iname);
        CDB_ATOM_OTERM* out = atom->create_output_term(kind == KIND::FF ? DB_OPORT_REGOUT : DB_OPORT_COMBOUT);
        atom->set_unordered_output_term(out, 0);
        out->set_instance_name(iname);
        for (unsigned k = 0; k < inputs.size(); ++k) {
            CDB_ATOM_ITERM* in = atom->create_input_term(inputs[k]);
            in->set_usage_as(inputs[k]);
            atom->set_ordered_input_term(in, k);
        }
        return atom;
    }
    HDB_INSTANCE_NAME* name(const char* text) {
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), text, 0, 0, ns->get_source_components(), true);
    }
    // A second output of the cell, in the unordered list, named "<cell>|<suffix>".
    CDB_ATOM_OTERM* extra_output(CELL* atom, DB_OUTPUT_PORT_TYPE port, unsigned short index) {
        CDB_ATOM_OTERM* made = nullptr;
        EXPECT_TRUE(m_util->create_oterm(&made, atom, port, index, nullptr));
        // Making the terminal goes through the utility and is reported. The list is emptied so
        // that a test sees just its own edits, which also drops anything recorded before.
        m_events.clear();
        return made;
    }
    static CDB_ATOM_ITERM* input(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
        return atom->get_input_term_by_type(port, 0);
    }
    // Connects behind the utility's back: no permission is asked and no event raised.
    static void wire(CDB_ATOM_OTERM* from, CDB_ATOM_NODE* to, DB_INPUT_PORT_TYPE port) {
        from->insert_fanout(input(to, port));
    }
    std::size_t atom_count() const {
        std::size_t n = 0;
        // The raw walk may meet empty places, which are not counted, so the number is right after
        // deletions too.
        for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::RAW)) n += atom != nullptr ? 1 : 0;
        return n;
    }
    static std::string unit(const HDB_INSTANCE_NAME* n) { return n != nullptr ? n->get_unit_name() : "(null)"; }
};

// An atom that is only driven can go: its input is disconnected first and the driver is left
// without fanout. One that still drives something is refused, even with the strategy that removes
// constraints.
TEST_F(AmmEdits, DeletingAnAtomDisconnectsItFirst) {
    CELL* src = cell(KIND::LUT, "src");
    CELL* reg = cell(KIND::FF, "reg", {DB_IPORT_DATAIN});
    wire(out(src), reg, DB_IPORT_DATAIN);
    const std::size_t before = atom_count();
    ASSERT_TRUE(m_util->delete_atom(reg, false, AMM_CONSTRAINT_STRATEGY_EXPECT_NONE));
    EXPECT_EQ(atom_count(), before - 1);
    EXPECT_FALSE(out(src)->has_fanout(CDB_TRAVERSE::RAW));
    ASSERT_FALSE(m_events.empty());
    // The last event is the deletion, with no second atom. The disconnection may have been
    // reported before it, hence back() and not a fixed position.
    EXPECT_EQ(m_events.back().action, AMM_ACTION_DELETE);
    EXPECT_EQ(m_events.back().other, nullptr);

    // An atom that still drives something is not deleted, and no observer
    // hears of a deletion.
    CELL* sink = cell(KIND::FF, "sink", {DB_IPORT_DATAIN});
    wire(out(src), sink, DB_IPORT_DATAIN);
    m_events.clear();
    EXPECT_EQ(internal_error_of([&] { m_util->delete_atom(src, false, AMM_CONSTRAINT_STRATEGY_REMOVE); }),
              "!curr_oterm->has_fanout(CDB_TRAVERSE::LOCAL_W_VIRTUAL)");
    for (const EVENT& e : m_events) EXPECT_NE(e.action, AMM_ACTION_DELETE);
    m_util->set_test_mode(true);
    // Deleting is not among the edits that can merely be asked for: test mode makes it an error.
    EXPECT_EQ(internal_error_of([&] { m_util->delete_atom(sink, false, AMM_CONSTRAINT_STRATEGY_REMOVE); }),
              "This function cannot be called in test mode");
}

// The same atom is deleted twice with different strategies. EXPECT_NONE finds the constraint on
// the output and stops with a message that names the terminal by id, path and port. The atom and
// the constraint are still there, so REMOVE can then clear both.
TEST_F(AmmEdits, DeletionSettlesConstraintsByStrategy) {
    CELL* a = cell(KIND::LUT, "a");
    CDB_CONSTRAINT c = constrain({static_cast<const CDB_ATOM_OTERM*>(out(a))});
    const std::string expected = "Atom oterm [id:" + std::to_string(a->get_id()) + " path:" + a->get_hpath() +
                                 " port:" + out(a)->get_any_usage_as_symbol().cname() +
                                 "] deleted with unhandled constraints.";
    EXPECT_EQ(internal_error_of([&] { m_util->delete_atom(a, false, AMM_CONSTRAINT_STRATEGY_EXPECT_NONE); }), expected);
    ASSERT_EQ(m_events.size(), 1u);  // told before the check
    EXPECT_EQ(c.get_targets(0).size(), 1u);
    EXPECT_TRUE(m_util->delete_atom(a, false, AMM_CONSTRAINT_STRATEGY_REMOVE));
    EXPECT_TRUE(c.get_targets(0).empty());
}

TEST_F(AmmEdits, DeferredDeletionSweepsEachNetlistOnce) {
    std::vector<CELL*> atoms{cell(KIND::LUT, "d1"), cell(KIND::LUT, "d2"), cell(KIND::LUT, "d3")};
    const std::size_t before = atom_count();
    // The second argument defers the deletion: the atom is put on the utility's list and stays a
    // member of the netlist until delete_flagged_atoms runs.
    for (CELL* atom : atoms) ASSERT_TRUE(m_util->delete_atom(atom, true, AMM_CONSTRAINT_STRATEGY_REMOVE));
    EXPECT_EQ(m_util->get_flagged_atoms().size(), 3u);
    EXPECT_EQ(atom_count(), before);  // still members until the sweep
    m_util->delete_flagged_atoms();
    EXPECT_TRUE(m_util->get_flagged_atoms().empty());
    EXPECT_EQ(atom_count(), before - 3);
    // With an empty list the sweep does nothing; the count after the next deletion confirms it.
    m_util->delete_flagged_atoms();

    // An atom outside any netlist has no constraint store: it is freed.
    auto* loose = new CELL(KIND::LUT, {});
    EXPECT_TRUE(m_util->delete_atom(loose, false, AMM_CONSTRAINT_STRATEGY_REMOVE));
    EXPECT_EQ(atom_count(), before - 3);
}

// Ends up with three inputs: A in an ordered slot and unconnected, B unordered and tied high, C
// unordered and unconnected. Just C may be deleted.
TEST_F(AmmEdits, DisconnectedUnorderedInputsAreDeleted) {
    CELL* a = cell(KIND::LUT, "a", {DB_DATA_A});
    AMM_CONNECTION cnct;
    // A constant needs no driver: the source terminal stays unset and the flag says what the input
    // is tied to. The cell was made without a B input, so the connection creates one.
    cnct.is_vcc = true;
    cnct.dst_atom = a;
    cnct.iport_type = DB_DATA_B;
    ASSERT_TRUE(m_util->connect_iterm(cnct, nullptr));  // an unordered input, tied
    CDB_ATOM_ITERM* loose = a->create_input_term(DB_DATA_C);
    loose->set_usage_as(DB_DATA_C);
    a->insert_unordered_fanin_term(loose);
    ASSERT_EQ(a->get_input_count(), 3u);
    EXPECT_TRUE(m_util->delete_disconnected_iterms({}, DB_DATA_C, AMM_CONSTRAINT_STRATEGY_REMOVE));
    // The enum's maximum stands for any input port. The call before it names port C but an empty
    // list of atoms, so it has nothing to go through and still answers true.
    EXPECT_TRUE(m_util->delete_disconnected_iterms({a}, dsym_get_max_enum<DB_INPUT_PORT_TYPE>(),
                                                   AMM_CONSTRAINT_STRATEGY_REMOVE));
    EXPECT_EQ(a->get_input_term_by_type(DB_DATA_C, 0), nullptr);
    EXPECT_NE(a->get_input_term_by_type(DB_DATA_B, 0), nullptr);  // tied: kept
    EXPECT_NE(input(a, DB_DATA_A), nullptr);                      // ordered: kept
}

// Both sinks move from the side output to the target terminal in one call. The side output is left
// empty and is deleted, so its pointer must not be used afterwards.
TEST_F(AmmEdits, AdoptionMovesTheFanoutAndDropsTheEmptyTerminal) {
    CELL* old_src = cell(KIND::LUT, "old");
    CELL* new_src = cell(KIND::LUT, "new");
    CDB_ATOM_OTERM* side = extra_output(old_src, DB_OPORT_DATAOUT, 1);
    CELL* s1 = cell(KIND::FF, "s1", {DB_IPORT_DATAIN});
    CELL* s2 = cell(KIND::FF, "s2", {DB_IPORT_DATAIN});
    wire(side, s1, DB_IPORT_DATAIN);
    wire(side, s2, DB_IPORT_DATAIN);
    CDB_ATOM_OTERM* target = extra_output(new_src, DB_OPORT_DATAOUT, 1);
    ASSERT_TRUE(m_util->adopt_fanout(side, target, nullptr));
    EXPECT_EQ(input(s1, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), target);
    EXPECT_EQ(input(s2, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), target);
    EXPECT_EQ(old_src->get_output_term_by_type(DB_OPORT_DATAOUT, 1), nullptr);  // deleted

    // A preferred terminal stays although it drives nothing any more.
    CELL* s3 = cell(KIND::FF, "s3", {DB_IPORT_DATAIN});
    wire(out(old_src), s3, DB_IPORT_DATAIN);
    // Starts as true, so the false below shows that the method wrote its answer.
    bool deleted = true;
    ASSERT_TRUE(m_util->change_iterm_source(input(s3, DB_IPORT_DATAIN), out(new_src), &deleted));
    EXPECT_FALSE(deleted);
    EXPECT_NE(out(old_src), nullptr);
    EXPECT_EQ(input(s3, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(new_src));

    // Adoption is bound to khd mode; outside it the call is an internal error before anything
    // moves.
    m_util->set_khd_mode(false);
    EXPECT_EQ(internal_error_of([&] { m_util->adopt_fanout(out(new_src), out(old_src), nullptr); }), "m_is_khd");
}

// The inputs are given a new source atom, not a terminal. Each one looks there for the port and
// index it read before: a finds COMBOUT 0 in place, while b needs DATAOUT 2, which is created.
TEST_F(AmmEdits, ChangingToAnotherAtomKeepsPortAndIndex) {
    CELL* old_src = cell(KIND::LUT, "old");
    CELL* new_src = cell(KIND::LUT, "new");
    CDB_ATOM_OTERM* side = extra_output(old_src, DB_OPORT_DATAOUT, 2);
    CELL* a = cell(KIND::FF, "a", {DB_IPORT_DATAIN});
    CELL* b = cell(KIND::FF, "b", {DB_IPORT_DATAIN});
    wire(out(old_src), a, DB_IPORT_DATAIN);
    wire(side, b, DB_IPORT_DATAIN);
    ASSERT_EQ(new_src->get_output_term_by_type(DB_OPORT_DATAOUT, 2), nullptr);
    ASSERT_TRUE(m_util->change_iterms_source({input(a, DB_IPORT_DATAIN), input(b, DB_IPORT_DATAIN)}, new_src));
    EXPECT_EQ(input(a, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(new_src));
    CDB_ATOM_OTERM* made = new_src->get_output_term_by_type(DB_OPORT_DATAOUT, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(input(b, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), made);
    // Migration: the inputs of one atom driven by one port.
    ASSERT_TRUE(m_util->migrate_fanout(new_src, DB_OPORT_COMBOUT, old_src, a));
    EXPECT_EQ(input(a, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(old_src));
}

TEST_F(AmmEdits, DuplicateTakesTheInputsButNoFanout) {
    CELL* x = cell(KIND::LUT, "x");
    CELL* y = cell(KIND::LUT, "y");
    CELL* lut = cell(KIND::LUT, "lut", {DB_DATA_A, DB_DATA_B});
    wire(out(x), lut, DB_DATA_A);
    wire(out(y), lut, DB_DATA_B);
    // An inverted input and the mask 0x6, true when exactly one of the two inputs is high, give
    // the duplicate something beyond plain wiring to take over.
    input(lut, DB_DATA_B)->set_invert();
    lut->set_sum_lutmask(CDB_LUTMASK(2, 0x6), false);
    // Three readers that must all stay with the original; the duplicate starts out driving
    // nothing.
    for (const char* s : {"s1", "s2", "s3"}) wire(out(lut), cell(KIND::FF, s, {DB_IPORT_DATAIN}), DB_IPORT_DATAIN);
    m_events.clear();

    CDB_ATOM_NODE* dup = nullptr;
    ASSERT_TRUE(m_util->duplicate_atom(lut, &dup, nullptr));
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->get_parent_netlist(), &netlist);
    EXPECT_EQ(input(dup, DB_DATA_A)->get_source(CDB_TRAVERSE::RAW), out(x));
    EXPECT_EQ(input(dup, DB_DATA_B)->get_source(CDB_TRAVERSE::RAW), out(y));
    EXPECT_TRUE(input(dup, DB_DATA_B)->is_inverted());
    EXPECT_FALSE(out(dup)->has_fanout(CDB_TRAVERSE::RAW));
    EXPECT_EQ(out(lut)->get_number_of_local_fanouts(true), 3);
    EXPECT_EQ(dup->get_lutmask().get_value(), 0x6u);  // the table travels with the cell
    EXPECT_EQ(unit(dup->get_instance_name()), "lut~_Duplicate");
    EXPECT_EQ(out(dup)->get_instance_name(), dup->get_instance_name());
    std::vector<EVENT> duplicated;
    // Copying terminals and inputs may be reported too, so the duplication is picked out by its
    // action. It names the new atom first and the original second.
    for (const EVENT& e : m_events) {
        if (e.action == AMM_ACTION_DUPLICATE) duplicated.push_back(e);
    }
    ASSERT_EQ(duplicated.size(), 1u);
    EXPECT_EQ(duplicated[0].atom, dup);
    EXPECT_EQ(duplicated[0].other, lut);
    // The created-from map pairs the duplicate's output with the original's.
    std::vector<std::pair<CDB_ATOM_OTERM*, CDB_ATOM_OTERM*>> pairs;
    // The list of duplicates is built with a current name manager, which is set just for this call
    // because it lives on the stack.
    HDB_NAME_MGR name_mgr(ns.get());
    HDB_NAME_MGR::set_current(&name_mgr);
    netlist.build_list_of_duplicate_oterms(&pairs, true);
    HDB_NAME_MGR::set_current(nullptr);
    ASSERT_EQ(pairs.size(), 1u);
    EXPECT_EQ(pairs[0].first, out(dup));
    EXPECT_EQ(pairs[0].second, out(lut));

    // A handed-in name names the duplicate and its preferred terminal; the
    // client's suffix names the next one.
    HDB_INSTANCE_NAME* chosen = name("chosen");
    CDB_ATOM_NODE* named = nullptr;
    ASSERT_TRUE(m_util->duplicate_atom(lut, &named, chosen));
    EXPECT_EQ(named->get_instance_name(), chosen);
    EXPECT_EQ(out(named)->get_instance_name(), chosen);
    m_util->set_reason(REASON, "_dup");
    CDB_ATOM_NODE* third = nullptr;
    ASSERT_TRUE(m_util->duplicate_atom(lut, &third, nullptr));
    // The suffix given with the reason replaces "_Duplicate" when no name is handed in.
    EXPECT_EQ(unit(third->get_instance_name()), "lut~_dup");
}

// With the dump on, each duplication leaves the clone before its terminals
// are settled and then the original and the finished duplicate, described
// atom by atom, in "amm_utility.dump" of the working folder.
TEST_F(AmmEdits, DumpRecordsEachDuplication) {
    CELL* src = cell(KIND::LUT, "src");
    CELL* lut = cell(KIND::LUT, "lut", {DB_DATA_A});
    wire(out(src), lut, DB_DATA_A);
    // Without a configured file name the dump goes to the working folder. The test moves into a
    // temporary one, held in an optional so that it can be left again before the checks.
    std::optional<FIO_TEMP_WORKING_DIR> folder(std::in_place, "amm_dup_dump");
    cfg_set_value("amm_atom_mod_utility_debug_dump", "on");
    HDB_NAME_MGR name_mgr(ns.get());
    HDB_NAME_MGR::set_current(&name_mgr);
    CDB_DB_ENTRIES entries;
    CDB_CHIP_DB_ENTRY chip("top", "SYN_J300_C1");
    entries.set_chip_db_entry(&chip);
    CDB_CMP_ENTRY::set_db_entries_of(ns.get(), &entries);
    CDB_ATOM_NODE* dup = nullptr;
    {
        AMM_ATOM_MOD_UTILITY_IMPL util(e_AMM_ALGORITHM_TYPE_ENUM(1), &netlist, m_amm, true, DEV_FAMILY_ENUM(1));
        util.set_reason(REASON, nullptr);
        EXPECT_TRUE(util.duplicate_atom(lut, &dup, nullptr));
        // Test mode needs the null pointer in place of the duplicate. The expected lines hold one
        // duplication, so a dump of this second call would show as extra lines.
        util.set_test_mode(true);  // only asks: nothing is written
        EXPECT_TRUE(util.duplicate_atom(lut, nullptr, nullptr));
    }
    CDB_CMP_ENTRY::set_db_entries_of(ns.get(), nullptr);
    HDB_NAME_MGR::set_current(nullptr);
    std::vector<std::string> lines;
    {
        std::ifstream in(*folder / "amm_utility.dump");
        for (std::string line; std::getline(in, line);) lines.push_back(line);
    }
    // Leaves the temporary folder as soon as the file has been read, ahead of any assert that
    // could end the test.
    folder.reset();

    ASSERT_NE(dup, nullptr);
    // An atom's line holds its id, its type number and its path, divided by tabs. The terminal's
    // line after it is indented and holds port number, index and fanout count.
    const auto atom_line = [](const CDB_ATOM_NODE* atom) {
        return std::to_string(atom->get_id()) + "\t" + std::to_string(static_cast<int>(atom->get_atom_type())) + "\t" +
               atom->get_string_hpath();
    };
    const auto oterm_line = [](const CDB_ATOM_OTERM* oterm, int fanouts) {
        return "\toterm " + std::to_string(static_cast<int>(oterm->get_any_usage_as())) + "[" +
               std::to_string(oterm->get_literal_index()) + "]\t" + std::to_string(fanouts);
    };
    // The fourth line takes its path from the dump itself, since the clone does not yet have its
    // final name there; its id and type are still checked. Access through at() throws if the file
    // is too short, so a missing dump cannot be read out of range.
    const std::vector<std::string> expected = {
        "",
        "AMM_ATOM_MOD_UTILITY_IMPL constructor",
        "DUP Atom before deleting oterms :",
        std::to_string(dup->get_id()) + "\t" + std::to_string(static_cast<int>(dup->get_atom_type())) + "\t" +
            lines.at(3).substr(lines.at(3).rfind('\t') + 1),  // named only later
        oterm_line(out(dup), 0),
        "====================Begin Duplication===============:",
        "ORIGINAL ATOM",
        atom_line(lut),
        oterm_line(out(lut), 0),
        "DUPLICATE ATOM:",
        atom_line(dup),
        oterm_line(out(dup), 0),
        "====================End Duplication ===============:",
    };
    EXPECT_EQ(lines, expected);
}

// The chain is src, lut, reg, and reg drives sink and other. The group {reg, lut} is given against
// the direction of the signal, so the inner connection cannot depend on the drivers being copied
// first.
TEST_F(AmmEdits, DuplicatesOfAGroupDriveEachOther) {
    CELL* src = cell(KIND::LUT, "src");
    CELL* lut = cell(KIND::LUT, "lut", {DB_DATA_A});
    CELL* reg = cell(KIND::FF, "reg", {DB_IPORT_DATAIN});
    CELL* sink = cell(KIND::FF, "sink", {DB_IPORT_DATAIN});
    CELL* other = cell(KIND::FF, "other", {DB_IPORT_DATAIN});
    wire(out(src), lut, DB_DATA_A);
    wire(out(lut), reg, DB_IPORT_DATAIN);
    wire(out(reg), sink, DB_IPORT_DATAIN);
    wire(out(reg), other, DB_IPORT_DATAIN);
    std::vector<CDB_ATOM_NODE*> dups;
    ASSERT_TRUE(m_util->duplicate_atoms({reg, lut}, dups, {input(sink, DB_IPORT_DATAIN)}, nullptr));
    ASSERT_EQ(dups.size(), 2u);
    // Duplicates come back in the order of the request. Inside the group the copy of reg reads the
    // copy of lut; the copy of lut still reads the original src, which is not part of the group.
    EXPECT_EQ(input(dups[0], DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(dups[1]));
    EXPECT_EQ(input(dups[1], DB_DATA_A)->get_source(CDB_TRAVERSE::RAW), out(src));
    // The listed fanout moves to the duplicate and the unlisted one stays with the original.
    EXPECT_EQ(input(sink, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(dups[0]));
    EXPECT_EQ(input(other, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(reg));

    // The fanout-atom form: only the originals that drive the fanout atoms.
    std::vector<CDB_ATOM_NODE*> none;
    // src drives lut and its copy but not sink, so there is nothing to duplicate: success with an
    // empty list. In the next call reg drives other and src does not, so one copy is made.
    EXPECT_TRUE(m_util->duplicate_atoms({src}, none, std::vector<CDB_ATOM_NODE*>{sink}, true));
    EXPECT_TRUE(none.empty());
    std::vector<CDB_ATOM_NODE*> some;
    EXPECT_TRUE(m_util->duplicate_atoms({src, reg}, some, std::vector<CDB_ATOM_NODE*>{other}, true));
    ASSERT_EQ(some.size(), 1u);
    EXPECT_EQ(input(other, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), out(some[0]));

    // Fanout of an atom that is not duplicated is misuse.
    std::vector<CDB_ATOM_NODE*> more;
    // Input A of lut is driven by src, which is not in the list {lut}, so no duplicate exists that
    // could take it over.
    EXPECT_EQ(internal_error_of([&] { m_util->duplicate_atoms({lut}, more, {input(lut, DB_DATA_A)}, nullptr); }),
              "orig_it != atom_idx_map.end()");
}

// One protected atom is enough to refuse the whole list. In test mode the answer is false and no
// duplicate is returned, not even of the free atom.
TEST_F(AmmEdits, DuplicationAsksPermissionForTheWholeList) {
    CELL* a = cell(KIND::LUT, "a");
    CELL* b = cell(KIND::LUT, "b");
    protect(b);
    const std::size_t before = atom_count();
    m_util->set_test_mode(true);
    std::vector<CDB_ATOM_NODE*> dups;
    EXPECT_FALSE(m_util->duplicate_atoms({a, b}, dups, std::vector<CDB_ATOM_ITERM*>{}, nullptr));
    EXPECT_TRUE(dups.empty());
    CDB_ATOM_NODE* dup = nullptr;
    EXPECT_EQ(internal_error_of([&] { m_util->duplicate_atom(a, &dup, nullptr); }),
              "This function cannot be called in test mode with the following parameters: dup_atom_ptr");
    EXPECT_TRUE(m_util->duplicate_atom(a, nullptr, nullptr));
    EXPECT_EQ(atom_count(), before);
    m_util->set_test_mode(false);
    // The id in the text is that of the first atom in the list, a, although the protection sits on
    // b.
    EXPECT_EQ(internal_error_of([&] {
                  m_util->duplicate_atoms({a, b}, dups, std::vector<CDB_ATOM_ITERM*>{}, nullptr);
              }),
              "Cannot duplicate: atom is don't-touch (atom: " + std::to_string(a->get_id()) + ")");
}

// A duplicate starts with copies of both extra outputs. The REGOUT one is not observable for this
// cell and is dropped; the DATAOUT one stays and gets a name of its own instead of sharing the
// original's.
TEST_F(AmmEdits, UnobservableOutputsAreDroppedWithTheirConstraints) {
    CELL* a = cell(KIND::LUT, "a");
    CDB_ATOM_OTERM* hidden = extra_output(a, DB_OPORT_REGOUT, 1);
    CDB_ATOM_OTERM* seen = extra_output(a, DB_OPORT_DATAOUT, 1);
    CDB_CONSTRAINT c = constrain({static_cast<const CDB_ATOM_OTERM*>(hidden)});
    CDB_ATOM_NODE* dup = nullptr;
    ASSERT_TRUE(m_util->duplicate_atom(a, &dup, nullptr));
    EXPECT_EQ(dup->get_output_term_by_type(DB_OPORT_REGOUT, 1), nullptr);
    CDB_ATOM_OTERM* kept = dup->get_output_term_by_type(DB_OPORT_DATAOUT, 1);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept->get_instance_name(), seen->get_instance_name());
    // The copy's terminal must not linger in the constraint after it was dropped, and the
    // original's must still be there.
    EXPECT_EQ(c.get_targets(0).size(), 1u);  // only the original's terminal
    EXPECT_EQ(c.get_targets(0).count(CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_OTERM*>(hidden))), 1u);
}

// Cloning a terminal with its fanout may delete the old terminal; the
// observers still hear of the old atom and the old terminal's port.
TEST_F(AmmEdits, CloneOtermReportsTheOldTerminalAfterItsDeletion) {
    CELL* a = cell(KIND::LUT, "a");
    CELL* b = cell(KIND::LUT, "b");
    CDB_ATOM_OTERM* old_oterm = extra_output(a, DB_OPORT_DATAOUT, 1);
    CELL* sink = cell(KIND::FF, "sink", {DB_IPORT_DATAIN});
    wire(old_oterm, sink, DB_IPORT_DATAIN);
    CDB_ATOM_OTERM* made = nullptr;
    // The last argument makes the new terminal take over the fanout. The old terminal is then
    // empty, not preferred, and gets deleted, so old_oterm is not followed after this line.
    ASSERT_TRUE(m_util->clone_oterm(&made, old_oterm, b, DB_OPORT_DATAOUT, 3, true));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(b->get_output_term_by_type(DB_OPORT_DATAOUT, 3), made);
    EXPECT_EQ(input(sink, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), made);
    EXPECT_EQ(a->get_output_term_by_type(DB_OPORT_DATAOUT, 1), nullptr);  // adopted away and deleted
    ASSERT_GE(m_events.size(), 2u);
    // The last two events are the new terminal's atom and then the old one's. The port in the last
    // is the old terminal's, which must have been noted before the deletion.
    EXPECT_EQ(m_events[m_events.size() - 2].atom, b);
    EXPECT_EQ(m_events.back().atom, a);
    EXPECT_EQ(m_events.back().port, dsym_enum_to_symbol(DB_OPORT_DATAOUT).cname());

    // A terminal with fanout at the place is not replaced.
    EXPECT_EQ(internal_error_of([&] { m_util->clone_oterm(nullptr, out(a), b, DB_OPORT_DATAOUT, 3, false); }),
              "Can't clone oterm (atom: " + std::to_string(b->get_id()) + ")");
}

// A clone onto the old terminal's own place answers that terminal unchanged
// (it used to delete the terminal and then read it).
TEST_F(AmmEdits, CloneOtermOntoItsOwnPlaceKeepsTheTerminal) {
    CELL* a = cell(KIND::LUT, "a");
    CDB_ATOM_OTERM* old_oterm = extra_output(a, DB_OPORT_DATAOUT, 2);
    const HDB_INSTANCE_NAME* name = old_oterm->get_instance_name();
    m_events.clear();
    CDB_ATOM_OTERM* made = nullptr;
    // Source and destination are the same port and index of the same atom. Nothing is edited, so
    // nothing is reported either.
    ASSERT_TRUE(m_util->clone_oterm(&made, old_oterm, a, DB_OPORT_DATAOUT, 2, false));
    EXPECT_EQ(made, old_oterm);
    EXPECT_EQ(a->get_output_term_by_type(DB_OPORT_DATAOUT, 2), old_oterm);
    EXPECT_EQ(old_oterm->get_instance_name(), name);
    EXPECT_TRUE(m_events.empty());
}

}  // namespace
}  // namespace amm_test

// ---------------------------------------------------------------- creation, ground cell, LUT masks
namespace amm_test {
namespace {

using AmmCreate = AmmEdits;

// The new atom comes complete: member of the netlist, named, with its output made and named, and
// the creation is the last event, so an observer already finds the finished atom.
TEST_F(AmmCreate, NewAtomsAreNamedConnectedAndReported) {
    HDB_INSTANCE_NAME* made_name = name("made");
    CDB_ATOM_NODE* atom = m_util->create_atom(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, DB_OPORT_COMBOUT, made_name, &netlist);
    ASSERT_NE(atom, nullptr);
    EXPECT_EQ(atom->get_parent_netlist(), &netlist);
    EXPECT_EQ(atom->get_instance_name(), made_name);
    CDB_ATOM_OTERM* combout = atom->get_output_term_by_type(DB_OPORT_COMBOUT, 0);
    ASSERT_NE(combout, nullptr);
    EXPECT_EQ(combout->get_instance_name(), made_name);  // the preferred terminal takes the atom's name
    ASSERT_FALSE(m_events.empty());
    EXPECT_EQ(m_events.back().action, AMM_ACTION_CREATE);
    EXPECT_EQ(m_events.back().atom, atom);
    EXPECT_EQ(m_events.back().port, dsym_enum_to_symbol(DB_OPORT_COMBOUT).cname());

    // Named after a base atom; outside khd mode only the name is made.
    CDB_ATOM_NODE* beside = m_util->create_atom(CDB_ATOM_BASIC_FF_ENUM, DB_OPORT_REGOUT, atom, "_reg");
    ASSERT_NE(beside, nullptr);
    EXPECT_EQ(unit(beside->get_instance_name()), "made~_reg");
    EXPECT_TRUE(beside->is_ff());
    m_util->set_khd_mode(false);
    // Outside khd mode this form answers null and leaves the netlist as it is, but the name
    // "made~_other" does get made and can be found.
    const std::size_t before = atom_count();
    EXPECT_EQ(m_util->create_atom(CDB_ATOM_BASIC_FF_ENUM, DB_OPORT_REGOUT, atom, "_other"), nullptr);
    EXPECT_EQ(atom_count(), before);
    EXPECT_NE(HDB_INSTANCE_NAME::find_synthesized_name(made_name, "_other", false), nullptr);
    EXPECT_EQ(
        internal_error_of([&] { m_util->create_atom(CDB_ATOM_BASIC_FF_ENUM, DB_OPORT_REGOUT, name("x"), &netlist); }),
        "m_is_khd");
    // The form for the utility's own netlist needs no khd mode, but an edit.
    CDB_ATOM_NODE* own = m_util->create_atom(CDB_ATOM_BASIC_FF_ENUM, DB_OPORT_REGOUT, name("own"), nullptr, 0);
    EXPECT_EQ(own->get_parent_netlist(), &netlist);
    m_util->set_test_mode(true);
    EXPECT_EQ(internal_error_of([&] {
                  m_util->create_atom(CDB_ATOM_BASIC_FF_ENUM, dsym_enum_to_symbol(DB_OPORT_REGOUT), name("t"), 0);
              }),
              "This function cannot be called in test mode");
}

// The first request makes the ground cell and the second returns the same terminal, so the inputs
// routed to ground share one driver. Its mask is 0, which makes the output low for any input.
TEST_F(AmmCreate, GroundCellIsMadeOncePerNetlist) {
    CELL* reg = cell(KIND::FF, "reg", {DB_IPORT_DATAIN});
    EXPECT_FALSE(m_util->is_gnd_lcell(reg));
    CDB_ATOM_OTERM* gnd = m_util->get_gnd_oterm(reg);
    ASSERT_NE(gnd, nullptr);
    EXPECT_EQ(m_util->get_gnd_oterm(reg), gnd);
    EXPECT_TRUE(m_util->is_gnd_lcell(gnd->get_my_node()));
    EXPECT_FALSE(m_util->is_gnd_lcell(reg));
    EXPECT_EQ(unit(gnd->get_my_node()->get_instance_name()), "~VELMORA_CREATED_GND");
    EXPECT_EQ(gnd->get_my_node()->get_lutmask().get_value(), 0u);
    // Connects the input to that same shared terminal, without the caller having to fetch it.
    ASSERT_TRUE(m_util->route_from_ground(input(reg, DB_IPORT_DATAIN)));
    EXPECT_EQ(input(reg, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), gnd);
    EXPECT_EQ(internal_error_of([&] { m_util->set_external_amm_ground_creator(nullptr); }), "gnd_creator != NULL");
}

TEST_F(AmmCreate, LutMasksAreRepeatedOverTheFamilysInputs) {
    CDB_ATOM_NODE* lut = m_util->create_atom(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, DB_OPORT_COMBOUT, name("l"), &netlist);
    // Mask 0x8 over two inputs is 1000 in binary, true when both are high. The family's LUT has
    // six inputs and 64 table entries, so the four bits are repeated 16 times and the result no
    // longer depends on the other four.
    ASSERT_TRUE(m_util->set_logical_lutmask(lut, 0x8, 2));
    EXPECT_EQ(lut->get_lutmask().get_value(), 0x8888888888888888ull);
    EXPECT_NE(lut->get_input_term_by_type(DB_DATA_A, 0), nullptr);
    EXPECT_NE(lut->get_input_term_by_type(DB_DATA_B, 0), nullptr);
    EXPECT_EQ(lut->get_input_term_by_type(DB_DATA_C, 0), nullptr);

    // Only the inputs the table depends on get a terminal.
    CDB_ATOM_NODE* follower =
        m_util->create_atom(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, DB_OPORT_COMBOUT, name("f"), &netlist);
    // In 0xAAAA the odd entries are set, so the output follows input A whatever the others do.
    // Four inputs are declared, but A alone gets a terminal. The 16 bits are repeated four times
    // to fill 64.
    ASSERT_TRUE(m_util->set_physical_lutmask(follower, 0xAAAA, 4, true));
    EXPECT_EQ(follower->get_lutmask().get_value(), 0xAAAAAAAAAAAAAAAAull);
    EXPECT_NE(follower->get_input_term_by_type(DB_DATA_A, 0), nullptr);
    EXPECT_EQ(follower->get_input_term_by_type(DB_DATA_B, 0), nullptr);
    // Seven inputs are more than the six this family's table has room for.
    EXPECT_EQ(internal_error_of([&] { m_util->set_physical_lutmask(follower, 0, 7, false); }),
              "num_inputs <= max_inputs_for_family");
    CELL* reg = cell(KIND::FF, "reg");
    EXPECT_EQ(internal_error_of([&] { m_util->set_logical_lutmask(reg, 0, 2); }), "atom->is_lcell_comb()");
}

}  // namespace
}  // namespace amm_test

// ---------------------------------------------------------------- the signal of an input
namespace amm_test {
namespace {

// Two signals are equal when driver, inversion and tie all agree. Two unconnected inputs are
// equal, but an input that exists without a connection is not equal to one that does not exist at
// all. The merge checks below meet the same cases.
TEST_F(AmmEdits, SignalsCompareDriverPolarityAndPresence) {
    CELL* src = cell(KIND::LUT, "src");
    CELL* a = cell(KIND::LUT, "a", {DB_DATA_A, DB_DATA_B});
    CELL* b = cell(KIND::LUT, "b", {DB_DATA_A, DB_DATA_B});
    wire(out(src), a, DB_DATA_A);
    wire(out(src), b, DB_DATA_A);
    EXPECT_TRUE(CUT_SIGNAL(input(a, DB_DATA_A)).is_equal_to(CUT_SIGNAL(input(b, DB_DATA_A))));
    EXPECT_TRUE(CUT_SIGNAL(input(a, DB_DATA_B)).is_equal_to(CUT_SIGNAL(input(b, DB_DATA_B))));  // both unconnected
    EXPECT_FALSE(CUT_SIGNAL(input(a, DB_DATA_A)).is_equal_to(CUT_SIGNAL(input(b, DB_DATA_B))));
    EXPECT_FALSE(CUT_SIGNAL(input(a, DB_DATA_B)).is_equal_to(CUT_SIGNAL(nullptr)));  // present against missing
    EXPECT_FALSE(CUT_SIGNAL(nullptr).is_present());
    EXPECT_EQ(CUT_SIGNAL(input(a, DB_DATA_A)).get_driver(), out(src));
    input(b, DB_DATA_A)->set_invert();
    EXPECT_FALSE(CUT_SIGNAL(input(a, DB_DATA_A)).is_equal_to(CUT_SIGNAL(input(b, DB_DATA_A))));
    // Neither input has a driver now, so the constants alone decide: high against low differs,
    // high against high is equal.
    input(a, DB_DATA_B)->set_vcc();
    input(b, DB_DATA_B)->set_gnd();
    EXPECT_FALSE(CUT_SIGNAL(input(a, DB_DATA_B)).is_equal_to(CUT_SIGNAL(input(b, DB_DATA_B))));
    input(b, DB_DATA_B)->set_vcc();
    EXPECT_TRUE(CUT_SIGNAL(input(a, DB_DATA_B)).is_equal_to(CUT_SIGNAL(input(b, DB_DATA_B))));
}

}  // namespace
}  // namespace amm_test

// ---------------------------------------------------------------- bundles and buffers
namespace amm_test {
namespace {

TEST_F(AmmCreate, BundlesCoverEveryIndexOfThePort) {
    CDB_ATOM_NODE* src = m_util->create_atom(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, DB_OPORT_COMBOUT, name("s"), &netlist);
    CDB_ATOM_NODE* dst = m_util->create_atom(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, DB_OPORT_COMBOUT, name("d"), &netlist);
    // Source and destination ports are read as pairs by position. The same output may appear more
    // than once, so both inputs end up on one terminal.
    const DB_OUTPUT_PORT_TYPE oports[] = {DB_OPORT_COMBOUT, DB_OPORT_COMBOUT};
    const DB_INPUT_PORT_TYPE iports[] = {DB_DATA_A, DB_DATA_B};
    m_util->connect_iport_bundle(src, dst, 2, oports, iports);
    CDB_ATOM_OTERM* combout = src->get_output_term_by_type(DB_OPORT_COMBOUT, 0);
    EXPECT_EQ(dst->get_input_term_by_type(DB_DATA_A, 0)->get_source(CDB_TRAVERSE::RAW), combout);
    EXPECT_EQ(dst->get_input_term_by_type(DB_DATA_B, 0)->get_source(CDB_TRAVERSE::RAW), combout);
    // The count of 1 takes just the first entry of the array: A is disconnected and B stays.
    m_util->disconnect_iport_bundle(dst, 1, iports);
    EXPECT_FALSE(dst->get_input_term_by_type(DB_DATA_A, 0)->is_connected(true));
    EXPECT_TRUE(dst->get_input_term_by_type(DB_DATA_B, 0)->is_connected(true));

    // Only a buffer may be spliced in.
    EXPECT_EQ(internal_error_of([&] {
                  m_util->violate_kic_replace_source_with_buffer_and_probably_crash(
                      dst->get_input_term_by_type(DB_DATA_B, 0), combout);
              }),
              "Boundary port violation detected");
    // The refusal leaves the input on its old source.
    EXPECT_EQ(dst->get_input_term_by_type(DB_DATA_B, 0)->get_source(CDB_TRAVERSE::RAW), combout);
}

}  // namespace
}  // namespace amm_test

// ---------------------------------------------------------------- merging
namespace amm_test {
namespace {

// Fixture for merging, where atoms of one type reading the same sources become one. Its cells read
// a common driver on input A and each drive a register of their own, so fanout counts show who
// took over what.
class AmmMerge : public AmmEdits {
  protected:
    // A cell reading `driver` on data input A and driving a register of its own.
    CELL* parallel_cell(const char* name, CELL* driver) {
        CELL* c = cell(KIND::LUT, name, {DB_DATA_A});
        wire(out(driver), c, DB_DATA_A);
        // The register is named after the cell with "_sink" added, so the names stay distinct as
        // long as the cells' names do.
        wire(out(c), cell(KIND::FF, (std::string(name) + "_sink").c_str(), {DB_IPORT_DATAIN}), DB_IPORT_DATAIN);
        return c;
    }
    // Compares addresses and never follows the pointer, so it can be asked about an atom that was
    // deleted. Ask before creating further atoms, as a new one may receive a freed address.
    bool alive(const CDB_ATOM_NODE* atom) const {
        for (const CDB_ATOM_NODE* a : netlist.nodes(CDB_TRAVERSE::RAW)) {
            if (a == atom) return true;
        }
        return false;
    }
    std::vector<EVENT> merge_events() const {
        std::vector<EVENT> merged;
        for (const EVENT& e : m_events) {
            if (e.action == AMM_ACTION_MERGE_DELETE) merged.push_back(e);
        }
        return merged;
    }
};

// The shorter name wins first and the lower one then: "q0xx" drops out by length, and "q0x" comes
// before "q1x". The list is in another order, so the survivor cannot be there by position.
TEST_F(AmmMerge, ShortestLowestNameSurvivesAndTakesTheFanout) {
    CELL* drv = cell(KIND::LUT, "drv");
    CELL* q1 = parallel_cell("q1x", drv);
    CELL* qq = parallel_cell("q0xx", drv);
    CELL* q0 = parallel_cell("q0x", drv);
    const std::vector<CDB_ATOM_NODE*> atoms{q1, qq, q0};
    m_events.clear();

    // Test mode only answers: nothing changes and the out pointer is left alone.
    m_util->set_test_mode(true);
    // Starts with an atom that takes no part in the merge, so an answer written in test mode would
    // be noticed.
    CDB_ATOM_NODE* merged = drv;
    EXPECT_TRUE(m_util->merge_atoms(atoms, nullptr, &merged));
    EXPECT_EQ(merged, drv);
    EXPECT_TRUE(alive(q1) && alive(qq) && alive(q0));
    EXPECT_TRUE(m_events.empty());
    m_util->set_test_mode(false);

    ASSERT_TRUE(m_util->merge_atoms(atoms, nullptr, &merged));
    EXPECT_EQ(merged, q0);
    EXPECT_FALSE(alive(q1));
    EXPECT_FALSE(alive(qq));
    // Its own register and those of the two merged cells.
    EXPECT_EQ(out(q0)->get_number_of_local_fanouts(true), 3);
    EXPECT_EQ(out(drv)->get_number_of_local_fanouts(true), 1);  // only the survivor reads it
    const std::vector<EVENT> deleted = merge_events();
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_EQ(deleted[0].atom, q1);  // in list order
    EXPECT_EQ(deleted[1].atom, qq);
    EXPECT_EQ(deleted[0].other, q0);
    EXPECT_EQ(deleted[1].other, q0);

    // The pair form keeps the named survivor, whatever its name ranks.
    CELL* longer = parallel_cell("a_much_longer_name", drv);
    // The first argument disappears and the second stays. The count below is 3 taken over and 1 of
    // its own.
    ASSERT_TRUE(m_util->merge_atoms(q0, longer));
    EXPECT_FALSE(alive(q0));
    EXPECT_TRUE(alive(longer));
    EXPECT_EQ(out(longer)->get_number_of_local_fanouts(true), 4);
}

// Each pair breaks one rule. It is tried through three entries: merge_atoms_if_legal answers
// false, merge_atoms answers false in test mode, and merge_atoms outside it raises an error with
// the reason. The atoms and their connections must survive all three.
TEST_F(AmmMerge, IllegalMergesAreRefusedByEntryPoint) {
    CELL* drv = cell(KIND::LUT, "drv");
    CELL* other_drv = cell(KIND::LUT, "other_drv");
    // The pair is made by a function, so that each case builds its cells when its turn comes and
    // not before.
    struct CASE {
        const char* what;
        std::function<std::pair<CELL*, CELL*>()> make;
        const char* reason;
    };
    const std::vector<CASE> cases = {
        {"different source", [&] { return std::make_pair(parallel_cell("s1", drv), parallel_cell("s2", other_drv)); },
         "Cannot merge atoms - incompatible sources"},
        {"inverted input",
         [&] {
             CELL* b = parallel_cell("i2", drv);
             input(b, DB_DATA_A)->set_invert();
             return std::make_pair(parallel_cell("i1", drv), b);
         },
         "Cannot merge atoms - incompatible sources"},
        {"port only one implements",
         [&] {
             // Input B exists on this cell, unconnected, and is absent on the other: present
             // against missing is a difference even without a driver.
             CELL* b = cell(KIND::LUT, "w2", {DB_DATA_A, DB_DATA_B});
             wire(out(drv), b, DB_DATA_A);
             return std::make_pair(parallel_cell("w1", drv), b);
         },
         "Cannot merge atoms - incompatible sources"},
        {"parameter",
         [&] {
             CELL* a = parallel_cell("p1", drv);
             CELL* b = parallel_cell("p2", drv);
             cga_current_interface()->set_enum_data(a, CGA_ENUM_PM_RX_EQ_BW_SEL, KTL_ENUM_BASE(1));
             cga_current_interface()->set_enum_data(b, CGA_ENUM_PM_RX_EQ_BW_SEL, KTL_ENUM_BASE(2));
             return std::make_pair(a, b);
         },
         "Cannot merge atoms - incompatible parameters"},
        {"string parameter",
         [&] {
             // Just one of the two has the parameter. That counts as a difference as well, not
             // merely two unequal values.
             CELL* a = parallel_cell("t1", drv);
             cga_current_interface()->set_string_data(a, CGA_STRING_PM_RX_P1203, "fast");
             return std::make_pair(a, parallel_cell("t2", drv));
         },
         "Cannot merge atoms - incompatible parameters"},
        {"constraint",
         [&] {
             CELL* a = parallel_cell("c1", drv);
             constrain({static_cast<const CDB_ATOM_NODE*>(a)});
             return std::make_pair(a, parallel_cell("c2", drv));
         },
         "Cannot merge atoms - incompatible constraints"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const auto [src, dst] = c.make();
        // Taken after the pair was built, because each new cell adds a reader to the driver.
        const int fanouts = out(drv)->get_number_of_local_fanouts(true);
        EXPECT_FALSE(m_util->merge_atoms_if_legal(src, dst));
        // merge_atoms_if_legal asks first and edits second. It must leave the utility in the mode
        // it found.
        EXPECT_FALSE(m_util->is_test_mode());
        m_util->set_test_mode(true);
        EXPECT_FALSE(m_util->merge_atoms(src, dst));
        m_util->set_test_mode(false);
        // The error names the atom that was to survive, the second argument.
        EXPECT_EQ(internal_error_of([&] { m_util->merge_atoms(src, dst); }),
                  std::string(c.reason) + " (atom: " + std::to_string(dst->get_id()) + ")");
        EXPECT_TRUE(alive(src) && alive(dst));
        EXPECT_EQ(out(drv)->get_number_of_local_fanouts(true), fanouts);
        EXPECT_TRUE(merge_events().empty());
    }

    // A legal pair merges through merge_atoms_if_legal; name ids and unsigned
    // parameters do not take part in the comparison.
    CELL* a = parallel_cell("ok1", drv);
    CELL* b = parallel_cell("ok2", drv);
    cga_current_interface()->set_hdbid_data(a, CGA_HDBID_PM_RX_P1205, 1);
    cga_current_interface()->set_uint_data(b, CGA_UINT_PM_SD_SD_OUTPUT_OFF, 9);
    EXPECT_TRUE(m_util->merge_atoms_if_legal(a, b));
    EXPECT_FALSE(alive(a));
    // The survivor drives its own register and the one taken over.
    EXPECT_EQ(out(b)->get_number_of_local_fanouts(true), 2);
}

// The partition and parameter questions of the legality check, asked alone.
TEST_F(AmmMerge, PartitionAndParameterChecksAnswerAlone) {
    // Two further questions are asked without merging: whether the atoms share a partition, and
    // whether their parameters agree. The second accepts a list or a pair, and a list of one atom
    // agrees with itself.
    CELL* drv = cell(KIND::LUT, "drv");
    CELL* a = parallel_cell("a", drv);
    CELL* b = parallel_cell("b", drv);
    EXPECT_TRUE(m_util->atoms_are_kic_compatible_for_merge({a, b}));
    EXPECT_TRUE(m_util->atoms_have_equivalent_cga_params({a, b}));
    EXPECT_TRUE(m_util->atoms_have_equivalent_cga_params(a, b));
    EXPECT_TRUE(m_util->atoms_have_equivalent_cga_params(std::vector<CDB_ATOM_NODE*>{a}));  // fewer than two
    cga_current_interface()->set_enum_data(a, CGA_ENUM_PM_RX_EQ_BW_SEL, KTL_ENUM_BASE(1));
    cga_current_interface()->set_enum_data(b, CGA_ENUM_PM_RX_EQ_BW_SEL, KTL_ENUM_BASE(2));
    EXPECT_FALSE(m_util->atoms_have_equivalent_cga_params({a, b}));
    EXPECT_FALSE(m_util->atoms_have_equivalent_cga_params(a, b));
    EXPECT_EQ(internal_error_of([&] { m_util->atoms_have_equivalent_cga_params(nullptr, b); }), "atom1");
    EXPECT_EQ(internal_error_of([&] { m_util->atoms_have_equivalent_cga_params(a, nullptr); }), "atom2");

    // An atom of another netlist fails the partition question although nothing else about it is
    // compared.
    CDB_ATOM_NETLIST other;
    auto* outsider = new CELL(KIND::LUT, {});
    other.add_node(outsider);
    EXPECT_FALSE(m_util->atoms_are_kic_compatible_for_merge({a, outsider}));
}

// The argument checks are tried in both modes. They raise internal errors even in test mode, where
// a merge that is merely illegal would answer false: wrong arguments are misuse, not a refusal.
TEST_F(AmmMerge, MisuseIsAnInternalError) {
    CELL* drv = cell(KIND::LUT, "drv");
    CELL* a = parallel_cell("a", drv);
    CELL* b = parallel_cell("b", drv);
    CELL* outsider = parallel_cell("outsider", drv);
    CELL* reg = cell(KIND::FF, "reg", {DB_IPORT_DATAIN});
    // Same type and port as a, but read from another driver, so the two are not in parallel.
    CELL* elsewhere = parallel_cell("elsewhere", cell(KIND::LUT, "drv2"));
    // The input and output merges check atoms they are not told to trust.
    EXPECT_EQ(internal_error_of([&] { m_util->merge_fanins(nullptr, a, false); }), "src_atom != 0 && dst_atom != 0");
    // With the last argument false these partial merges check the pair themselves: null first,
    // then type, then equal sources.
    EXPECT_EQ(internal_error_of([&] { m_util->merge_fanouts(a, reg, false); }), "src_atom_type == dst_atom_type");
    EXPECT_EQ(internal_error_of([&] { m_util->merge_fanins(a, elsewhere, false); }),
              "atoms_are_connected_in_parallel(src_atom, dst_atom)");
    m_util->set_test_mode(true);
    EXPECT_EQ(internal_error_of([&] {
                  m_util->merge_atoms({a, b}, outsider, nullptr);
              }),
              "AMM_ATOM_MOD_UTILITY_IMPL::merge_parallel_atoms -> Must include dst_atom in orig_atom_vec");
    EXPECT_EQ(internal_error_of([&] { m_util->merge_atoms({a}, nullptr, nullptr); }), "orig_atom_vec.size() > 1");
    EXPECT_EQ(internal_error_of([&] {
                  m_util->merge_atoms({a, reg}, a, nullptr);
              }),
              "AMM_ATOM_MOD_UTILITY_IMPL::merge_parallel_atoms called with different atom types");
    EXPECT_EQ(internal_error_of([&] { m_util->merge_atoms(nullptr, b); }), "src_atom");
    EXPECT_EQ(internal_error_of([&] { m_util->merge_atoms_if_legal(a, nullptr); }), "dst_atom");
    // A legal pair in test mode reaches the merge, which cannot run in it.
    EXPECT_EQ(internal_error_of([&] { m_util->merge_atoms_if_legal(a, b); }),
              "This function cannot be called in test mode");
    // The error must not leave the utility in another mode than the one the caller had set.
    EXPECT_TRUE(m_util->is_test_mode());
    EXPECT_TRUE(alive(a) && alive(b));
}

// Cell a has a second output that b lacks, with two readers. The merge has to create the same port
// and index on b and move both readers there before a can be deleted, as an atom with fanout is
// refused.
TEST_F(AmmMerge, SurvivorGainsTheOutputsItLacks) {
    CELL* drv = cell(KIND::LUT, "drv");
    CELL* a = parallel_cell("a", drv);
    CELL* b = parallel_cell("b", drv);
    CDB_ATOM_OTERM* side = extra_output(a, DB_OPORT_DATAOUT, 1);
    CELL* s1 = cell(KIND::FF, "side1", {DB_IPORT_DATAIN});
    CELL* s2 = cell(KIND::FF, "side2", {DB_IPORT_DATAIN});
    wire(side, s1, DB_IPORT_DATAIN);
    wire(side, s2, DB_IPORT_DATAIN);
    ASSERT_EQ(b->get_output_term_by_type(DB_OPORT_DATAOUT, 1), nullptr);

    ASSERT_TRUE(m_util->merge_atoms(a, b));
    CDB_ATOM_OTERM* made = b->get_output_term_by_type(DB_OPORT_DATAOUT, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(input(s1, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), made);
    EXPECT_EQ(input(s2, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::RAW), made);
    // The created terminal must have a name, and that name contains "tmp"; the rest of it is left
    // open.
    ASSERT_NE(made->get_instance_name(), nullptr);
    EXPECT_NE(std::string(made->get_instance_name()->get_unit_name()).find("tmp"), std::string::npos);
    EXPECT_FALSE(alive(a));
}

}  // namespace
}  // namespace amm_test
