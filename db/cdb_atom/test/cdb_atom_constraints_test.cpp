// Constraint stores and the netlist's duties towards them: target lookups,
// adding and removing targets, the text dump, the checks before an atom is
// removed or destroyed (with the failure file), and a netlist's cleanup of
// its own store.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <optional>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_constraints.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"

namespace {

using namespace cdb_atom_test;
namespace fs = std::filesystem;

// Puts each type name in one symbol namespace of the tests' own. The dump prints the short name
// alone, so "plain" appears there without the namespace.
KSYM constraint_type(const char* name) { return KSYM::use(KSYM::use_namespace("CDB_ATOM_CONSTRAINTS_TEST"), name); }

// The text of a streamed pointer depends on the implementation, so expected dumps are built with
// it at run time instead of being spelled out.
std::string address(const void* pointer) {
    std::ostringstream os;
    os << pointer;
    return os.str();
}

// Each pair is a constraint id and a slot index, read from the depot itself. They are sorted so
// that comparisons do not depend on the order in which the depot yields them.
std::vector<std::pair<std::int32_t, std::int32_t>> pairs_of(const CDB_CONSTRAINTS& store,
                                                            const CDB_CONSTRAINT_TARGET& target) {
    std::vector<std::pair<std::int32_t, std::int32_t>> result;
    for (const auto& pair : store.get_depot().constraints_with_target(target)) result.push_back(pair);
    std::sort(result.begin(), result.end());
    return result;
}

// A store made current for the test; the default store is current again afterwards.
class CdbAtomConstraints : public testing::Test {
  protected:
    // Atom destructors check the current store, so it must be this one for a test to see them
    // object to a constrained atom.
    void SetUp() override { CDB_CONSTRAINTS_MGR::set_current(&store); }
    // Runs before the fixture's members are destroyed, so the manager does not keep a pointer to a
    // dead store.
    void TearDown() override { CDB_CONSTRAINTS_MGR::set_current(nullptr); }

    CDB_CONSTRAINTS store;
};

// ---------------------------------------------------------------- the store
TEST_F(CdbAtomConstraints, TargetsJoinAndLeaveSlotsKeepingBothIndexes) {
    TEST_ATOM ff(CDB_ATOM_WYVERNEL_FF_ENUM);
    const CDB_CONSTRAINT_TARGET target(static_cast<const CDB_ATOM_NODE*>(&ff));
    CDB_ATOM_CONSTRAINT_TOOLS tools(store);

    // In no constraint: nothing found, nothing removed, nothing duplicated.
    EXPECT_TRUE(store.get_depot().constraints_with_target(target).empty());
    EXPECT_TRUE(store.constraints_with_target(target).empty());
    EXPECT_FALSE(tools.delete_target_from_all_constraints(target));
    TEST_ATOM other(CDB_ATOM_WYVERNEL_FF_ENUM);
    EXPECT_FALSE(tools.duplicate_target_for_all_constraints(target, static_cast<const CDB_ATOM_NODE*>(&other)));
    EXPECT_EQ(store.get_depot().get_target_count(), 0u);

    // Two slots of one constraint, and one of another; a second add is a no-op.
    CDB_CONSTRAINT c0 = store.create_constraint(constraint_type("group"), {"a", "b"});
    CDB_CONSTRAINT c1 = store.create_constraint(constraint_type("group"), {"x"});
    c0.add_target(0, target);
    c0.add_target(1, target);
    c0.add_target(1, target);
    c1.add_target(0, target);
    using PAIRS = std::vector<std::pair<std::int32_t, std::int32_t>>;
    EXPECT_EQ(pairs_of(store, target), (PAIRS{{c0.get_id(), 0}, {c0.get_id(), 1}, {c1.get_id(), 0}}));
    // Slot 1 was given the target twice and still holds it once.
    EXPECT_EQ(c0.get_targets(1).size(), 1u);
    int handles = 0;
    // The store's lookup yields handles where the depot's yields ids. Each handle must lead back
    // to a slot that holds the target: c0 slots 0 and 1 and c1 slot 0 make three.
    for (const auto& [handle, slot] : store.constraints_with_target(target)) {
        EXPECT_TRUE(handle.get_targets(slot).count(target) == 1);
        ++handles;
    }
    EXPECT_EQ(handles, 3);

    // The clone gets the same memberships; the source keeps its own.
    EXPECT_TRUE(tools.duplicate_target_for_all_constraints(target, static_cast<const CDB_ATOM_NODE*>(&other)));
    const CDB_CONSTRAINT_TARGET clone_target(static_cast<const CDB_ATOM_NODE*>(&other));
    EXPECT_EQ(pairs_of(store, clone_target), pairs_of(store, target));

    // Deleting leaves every slot and drops the map entry.
    EXPECT_TRUE(tools.delete_target_from_all_constraints(target));
    EXPECT_TRUE(pairs_of(store, target).empty());
    // The lookup from target to slots must lose its key as well, not keep one with an empty list,
    // or the target count would not return to 0 at the end.
    EXPECT_FALSE(store.get_depot().has_target(target));
    EXPECT_EQ(c0.get_targets(0).size(), 1u);  // the clone
    EXPECT_EQ(c0.get_targets(0).count(target), 0u);
    EXPECT_FALSE(tools.delete_target_from_all_constraints(target));
    // The clone has to leave the store before `other` goes out of scope, because destroying an
    // atom that is still constrained stops the process.
    EXPECT_TRUE(tools.delete_target_from_all_constraints(clone_target));
    EXPECT_EQ(store.get_depot().get_target_count(), 0u);
}

TEST_F(CdbAtomConstraints, BadTargetsIdsAndSlotsAreRefused) {
    // One slot, so 0 is the sole valid index; 1 and 3 below are out of range.
    CDB_CONSTRAINT c = store.create_constraint(constraint_type("group"), {"a"});
    auto& depot = store.get_depot();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(
        depot.add_target(c.get_id(), 0, CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_ITERM*>(nullptr))),
        "nullptr detected!");
    TEST_ATOM ff(CDB_ATOM_WYVERNEL_FF_ENUM);
    const CDB_CONSTRAINT_TARGET target(static_cast<const CDB_ATOM_NODE*>(&ff));
    try {
        // The store holds a single constraint, so the next id is unknown. The exception is caught
        // by hand because its text is compared too.
        depot.add_target(c.get_id() + 1, 0, target);
        ADD_FAILURE() << "no exception for an unknown id";
    } catch (const std::out_of_range& e) {
        // This is the text libstdc++ gives for std::map::at, so the check is tied to that standard
        // library.
        EXPECT_STREQ(e.what(), "map::at");
    }
    EXPECT_THROW(depot.add_target(c.get_id(), 1, target), std::out_of_range);
    // Neither refused add, with the unknown id or with the bad slot, may leave the target behind
    // in the lookup.
    EXPECT_FALSE(depot.has_target(target));
    // Removing a target from a slot that does not hold it finds the depot inconsistent.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(depot.remove_target(c.get_id(), 0, target), "itr!=targets.end()");
    // The target is in no slot at all, yet a bad index gives out_of_range and not the internal
    // error above: the slot is looked up before its contents.
    EXPECT_THROW(depot.remove_target(c.get_id(), 3, target), std::out_of_range);
}

TEST_F(CdbAtomConstraints, DumpWritesEachConstraintAsTwoLines) {
    std::ostringstream empty;
    store.dump(empty, CDB_CONSTRAINTS_DETAIL::SIMPLE_TARGET_PRINTER(), CDB_CONSTRAINTS_DETAIL::SIMPLE_VALUE_PRINTER());
    EXPECT_EQ(empty.str(), "");

    TEST_ATOM* ff = make_ff();
    const CDB_ATOM_NODE* atom = ff;
    const CDB_ATOM_ITERM* d = in(ff, DB_IPORT_DATAIN);
    // Has no slots, text, number or values, and still takes two lines in the dump: "### " and
    // "plain ".
    store.create_constraint(constraint_type("plain"), {});
    CDB_CONSTRAINT full = store.create_constraint(constraint_type("full"), {"to", "from"});
    full.set_text("why");
    full.set_number(-7);
    full.set_value("s", CDB_CONSTRAINT_VALUE(std::string("text")));
    full.set_value("i", CDB_CONSTRAINT_VALUE(std::int32_t{42}));
    full.set_value("f", CDB_CONSTRAINT_VALUE(1.5f));
    full.set_value("b", CDB_CONSTRAINT_VALUE(true));
    // A key set to none stays in the constraint and is dumped as "{ -- }".
    full.set_value("none", boost::none);
    // Kind orders the targets of a slot before address does: the atom (3)
    // comes before its input terminal (4).
    full.add_target(0, CDB_CONSTRAINT_TARGET(d));
    full.add_target(0, CDB_CONSTRAINT_TARGET(atom));

    std::ostringstream os;
    store.dump(os, CDB_CONSTRAINTS_DETAIL::SIMPLE_TARGET_PRINTER(), CDB_CONSTRAINTS_DETAIL::SIMPLE_VALUE_PRINTER());
    // Values come out sorted by key (b, f, i, none, s) although they were set in another order,
    // while slots keep their creation order, "to" before "from". An empty slot still prints its
    // braces, and true prints as 1.
    EXPECT_EQ(os.str(),
              "### \n"
              "plain \n"
              "###  why: -7\n"
              "full  [b] {  1 }  [f] {  1.5 }  [i] {  42 }  [none] { -- }  [s] {  text }  [to] { " +
                  address(atom) + " " + address(d) + "  } [from] {  }\n");

    // A stream in a failed state gets no values.
    std::ostringstream bad;
    bad.setstate(std::ios::failbit);
    CDB_CONSTRAINTS_DETAIL::SIMPLE_VALUE_PRINTER()(bad, boost::optional<CDB_CONSTRAINT_VALUE>(std::int32_t{1}));
    EXPECT_EQ(bad.str(), "");

    // Both targets must be out before `ff` is deleted, since its destructor checks the current
    // store for the atom and its terminals.
    CDB_ATOM_CONSTRAINT_TOOLS(store).delete_target_from_all_constraints(CDB_CONSTRAINT_TARGET(atom));
    CDB_ATOM_CONSTRAINT_TOOLS(store).delete_target_from_all_constraints(CDB_CONSTRAINT_TARGET(d));
    delete ff;
}

// ---------------------------------------------------------------- the manager
TEST(CdbAtomConstraintsMgr, NetlistsUseTheirBoundStoreOrTheCurrentOne) {
    // No fixture here, so no store has been made current and get() has to supply the default one.
    CDB_CONSTRAINTS* const fallback = CDB_CONSTRAINTS_MGR::get();
    ASSERT_NE(fallback, nullptr);
    CDB_ATOM_NETLIST netlist;
    EXPECT_EQ(CDB_CONSTRAINTS_MGR::get(&netlist), fallback);
    CDB_CONSTRAINTS own;
    CDB_CONSTRAINTS_MGR::set_netlist_store(&netlist, &own);
    EXPECT_EQ(CDB_CONSTRAINTS_MGR::get(&netlist), &own);
    // Binding a store to a netlist changes the answer for that netlist, not the current store.
    EXPECT_EQ(CDB_CONSTRAINTS_MGR::get(), fallback);
    CDB_CONSTRAINTS current;
    CDB_CONSTRAINTS_MGR::set_current(&current);
    EXPECT_EQ(CDB_CONSTRAINTS_MGR::get(), &current);
    EXPECT_EQ(CDB_CONSTRAINTS_MGR::get(nullptr), &current);
    // `own` and `current` are locals, so the manager must let go of both before they are
    // destroyed. A null store ends the override in either call.
    CDB_CONSTRAINTS_MGR::set_current(nullptr);
    CDB_CONSTRAINTS_MGR::set_netlist_store(&netlist, nullptr);
    EXPECT_EQ(CDB_CONSTRAINTS_MGR::get(&netlist), fallback);
}

// ---------------------------------------------------------------- removal checks
// A named register in a named netlist, with d and q.
class CdbAtomConstrainedAtoms : public CdbAtomConstraints {
  protected:
    void SetUp() override {
        CdbAtomConstraints::SetUp();
        netlist.set_namespace(ns.get());
        ff = make_ff();
        ff->create_atom_info();
        netlist.add_node(ff);
        ff->set_instance_name(HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "u1|reg", 0, 0,
                                                             ns->get_source_components(), true));
        constraint = store.create_constraint(constraint_type("keep"), {"objects"});
    }
    // Runs while the store is still current. Deleting a target that is in no constraint just
    // returns false, so all three can be tried wherever the test stopped.
    void TearDown() override {
        CDB_ATOM_CONSTRAINT_TOOLS tools(store);
        for (const CDB_CONSTRAINT_TARGET& target : targets()) tools.delete_target_from_all_constraints(target);
        CdbAtomConstraints::TearDown();
    }
    // The order atom, d input, q output matches the message list of the removal test, which pairs
    // the two by index.
    std::vector<CDB_CONSTRAINT_TARGET> targets() const {
        return {CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(ff)),
                CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_ITERM*>(in(ff, DB_IPORT_DATAIN))),
                CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_OTERM*>(out(ff)))};
    }

    // Declared before the netlist so that it is destroyed after it. Its "top" is the first part of
    // the path in the messages, as in top|u1|reg.
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* ff = nullptr;
    // Refers to no store until SetUp assigns a real handle.
    CDB_CONSTRAINT constraint{nullptr, 0};
};

TEST_F(CdbAtomConstrainedAtoms, RemovingAConstrainedAtomOrTerminalStopsWithItsPath) {
    CDB_ATOM_CONSTRAINT_TOOLS tools(store);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(tools.assert_node_and_ports_not_in_any_constraint(nullptr), "node");
    tools.assert_node_and_ports_not_in_any_constraint(ff);  // unconstrained: returns

    const std::string id = std::to_string(ff->get_id());
    const std::vector<std::string> messages = {
        "Atom [id:" + id + " path:top|u1|reg] deleted with unhandled constraints.",
        "Atom iterm [id:" + id + " path:top|u1|reg port:DB_IPORT_DATAIN] deleted with unhandled constraints.",
        "Atom oterm [id:" + id + " path:top|u1|reg port:DB_OPORT_REGOUT] deleted with unhandled constraints.",
    };
    const std::vector<CDB_CONSTRAINT_TARGET> all = targets();
    // One object is constrained per round and released at the end of it, so each message can be
    // traced to a single target.
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(messages[i]);
        constraint.add_target(0, all[i]);
        CDB_ATOM_EXPECT_INTERNAL_ERROR(tools.assert_node_and_ports_not_in_any_constraint(ff), messages[i]);
        // A variable of its own is passed, so the check below can show that a refused call leaves
        // the caller's pointer alone, and `ff` stays usable either way.
        CDB_ATOM_NODE* atom = ff;
        CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.destroy_node(atom), messages[i]);
        EXPECT_EQ(atom, ff);  // refused before anything changed
        EXPECT_EQ(ff->get_parent_netlist(), &netlist);
        EXPECT_EQ(netlist.get_atom_by_id(ff->get_id()), ff);
        // The second way to remove an atom, marking it and then sweeping, must refuse with the
        // same message. The mark is cleared so that the next round starts clean.
        ff->set_flags(CDB_ATOM_NODE::REMOVAL_MARK);
        CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.remove_flagged_nodes(), messages[i]);
        ff->clear_flags(CDB_ATOM_NODE::REMOVAL_MARK);
        tools.delete_target_from_all_constraints(all[i]);
    }

    // An atom without a name still names itself by id.
    constraint.add_target(0, all[0]);
    // Without a name the path is empty, but its label stays in the message.
    ff->set_instance_name(nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(tools.assert_node_and_ports_not_in_any_constraint(ff),
                                   "Atom [id:" + id + " path:] deleted with unhandled constraints.");
}

TEST_F(CdbAtomConstrainedAtoms, DestroyingANetlistEmptiesItsOwnStoreOnly) {
    // On the heap so that the test can destroy it midway and then look at `own`.
    auto* nl = new CDB_ATOM_NETLIST();
    CDB_CONSTRAINTS own;
    CDB_CONSTRAINTS_MGR::set_netlist_store(nl, &own);
    TEST_ATOM* a = make_ff();
    TEST_ATOM* b = make_ff();
    nl->add_node(a);
    nl->add_node(b);
    out(a)->insert_fanout(in(b, DB_IPORT_DATAIN));
    CDB_CONSTRAINT c = own.create_constraint(constraint_type("own"), {"x", "y"});
    c.add_target(0, CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(a)));
    c.add_target(0, CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_OTERM*>(out(a))));
    c.add_target(1, CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_ITERM*>(in(b, DB_IPORT_DATAIN))));
    c.add_target(1, CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(b)));
    // An object of another netlist in the same store stays.
    c.add_target(1, CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(ff)));

    delete nl;  // the destructors check the current store, which is not `own`
    CDB_CONSTRAINTS_MGR::set_netlist_store(nl, nullptr);
    // Five targets were added and four belonged to the deleted netlist: a, its q, b and its d.
    // That leaves `ff`, which sits in the fixture's netlist.
    EXPECT_EQ(own.get_depot().get_target_count(), 1u);
    EXPECT_TRUE(c.get_targets(0).empty());
    EXPECT_EQ(c.get_targets(1).size(), 1u);
    EXPECT_TRUE(own.get_depot().has_target(CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(ff))));
    // TearDown clears `store` but not `own`, so the last target is taken out here.
    CDB_ATOM_CONSTRAINT_TOOLS(own).delete_target_from_all_constraints(
        CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(ff)));
}

// ---------------------------------------------------------------- destruction checks
// Runs in a scratch working directory, where the failure file is written.
class CdbAtomConstraintsFailureFile : public CdbAtomConstraints {
  protected:
    void SetUp() override {
        CdbAtomConstraints::SetUp();
        m_dir.emplace("cdb_atom_constraints_test");
    }
    void TearDown() override {
        m_dir.reset();
        CdbAtomConstraints::TearDown();
    }
    std::string failure_file() const { return m_dir->read("_cdb_constraints.failure"); }

    // Optional so that the directory begins in SetUp and ends in TearDown instead of living as
    // long as the fixture.
    std::optional<FIO_TEMP_WORKING_DIR> m_dir;
};

TEST_F(CdbAtomConstraintsFailureFile, DestroyingAConstrainedObjectWritesTheStoreThenStops) {
    struct CASE {
        int target;  // 0 atom, 1 its d input, 2 its q output
        const char* message;
    };
    // EXPECT_DEATH matches these as regular expressions, hence the escaped brackets and the digits
    // for an id. These atoms have no name or netlist, and their messages have no path part.
    const CASE cases[] = {
        {0, "Atom \\[id:[0-9]+\\] deleted with unhandled constraints\\."},
        {1, "Atom iterm \\[id:[0-9]+ port:DB_IPORT_DATAIN\\] deleted with unhandled constraints\\."},
        {2, "Atom oterm \\[id:[0-9]+ port:DB_OPORT_REGOUT\\] deleted with unhandled constraints\\."},
    };
    for (const CASE& test_case : cases) {
        SCOPED_TRACE(test_case.message);
        fs::remove(*m_dir / "_cdb_constraints.failure");
        {
            // An older file is replaced.
            std::ofstream old(*m_dir / "_cdb_constraints.failure");
            old << "stale\n";
        }
        // Each case adds a constraint that stays in the store with an empty slot, so the third
        // case dumps three of them.
        CDB_CONSTRAINT c = store.create_constraint(constraint_type("hold"), {"objects"});
        c.set_text("why");
        c.set_number(7);
        c.set_value("reason", CDB_CONSTRAINT_VALUE(std::string("kept")));
        TEST_ATOM* ff = make_ff();
        const CDB_CONSTRAINT_TARGET targets[] = {
            CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(ff)),
            CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_ITERM*>(in(ff, DB_IPORT_DATAIN))),
            CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_OTERM*>(out(ff)))};
        c.add_target(0, targets[test_case.target]);
        // The delete runs in the child. In this process `ff` and the store are untouched, which is
        // why both can be used below.
        EXPECT_DEATH(delete ff, test_case.message);

        // The dying process (a fork of this one) wrote the whole store, the
        // earlier cases' constraints too.
        std::ostringstream expected;
        // The fork shares the parent's addresses, so a dump made here must equal the child's file
        // byte for byte.
        store.dump(expected, CDB_CONSTRAINTS_DETAIL::SIMPLE_TARGET_PRINTER(),
                   CDB_CONSTRAINTS_DETAIL::SIMPLE_VALUE_PRINTER());
        EXPECT_EQ(failure_file(), expected.str());
        // Comparing two dumps would not notice a dump that lacks the constraint, so its text is
        // also checked directly, down to the target's address.
        EXPECT_NE(
            expected.str().find("###  why: 7\nhold  [reason] {  kept }  [objects] { " +
                                address(CDB_CONSTRAINTS_DETAIL::target_address(targets[test_case.target])) + "  }\n"),
            std::string::npos);

        // The same delete must now succeed in this process, so the target leaves the store first.
        CDB_ATOM_CONSTRAINT_TOOLS(store).delete_target_from_all_constraints(targets[test_case.target]);
        delete ff;  // unconstrained now
    }
}

}  // namespace
