// Netlists: the atom set, ownership, ids, read-only models, the
// configurable-object accessors and the re-initialisation after reading.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_hierarchy.h"
#include "db/cdb_atom/cdb_atom_netlist_synth_info.h"
#include "db/cdb_atom/test/cdb_atom_event_log.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/gen/gen_dyn_flag.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/kpt/kpt_transformation_manager.h"
#include "platform/msg/msg_debug.h"
#include "platform/pdb/kdb_model.h"

namespace {

using namespace cdb_atom_test;
using ATOMS = std::vector<const CDB_ATOM_NODE*>;

// Copies one traversal style into a vector in iteration order, so a test can compare both identity
// and order in a single EXPECT_EQ. The vector holds plain pointers and takes no part in ownership.
ATOMS atoms_of(const CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE style) {
    ATOMS result;
    for (const CDB_ATOM_NODE* atom : netlist.nodes(style)) result.push_back(atom);
    return result;
}

TEST(CdbAtomNetlist, NewNetlistIsEmptyOwningAndModifiable) {
    CDB_ATOM_NETLIST netlist;
    EXPECT_TRUE(netlist.owns_all_nodes());
    EXPECT_TRUE(netlist.is_modifiable());
    for (CDB_TRAVERSE style : {CDB_TRAVERSE::LOCAL, CDB_TRAVERSE::FLATTEN, CDB_TRAVERSE::RAW}) {
        EXPECT_EQ(netlist.size(style), 0u);
    }
    // Starts at -2, a value different from the expected default, so the next check proves that the
    // getter wrote -1 through the pointer as well as returning it.
    int count = -2;
    EXPECT_EQ(netlist.get_cga_object_int_estimate_hle_comb_count(&count), -1);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(netlist.cga_object_type(), 14);
    EXPECT_TRUE(netlist.sanity_check(1));
}

// With one plain and one virtual atom, RAW must report 2 while LOCAL and FLATTEN report 1, and the
// iteration ranges must agree with the sizes.
TEST(CdbAtomNetlist, CountsFollowVirtualFlags) {
    CDB_ATOM_NETLIST netlist;
    auto* plain = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    auto* virt = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    // The mark is set before the atom is added, so the filtered counts have to leave it out from
    // the moment of insertion.
    virt->set_is_virtual(true);
    netlist.add_node(plain);
    netlist.add_node(virt);
    EXPECT_EQ(netlist.size(CDB_TRAVERSE::RAW), 2u);
    EXPECT_EQ(netlist.size(CDB_TRAVERSE::LOCAL), 1u);
    EXPECT_EQ(netlist.size(CDB_TRAVERSE::FLATTEN), 1u);
    EXPECT_EQ(atoms_of(netlist, CDB_TRAVERSE::LOCAL), (ATOMS{plain}));
    EXPECT_EQ(atoms_of(netlist, CDB_TRAVERSE::RAW), (ATOMS{plain, virt}));
    // Taking out the virtual atom lowers RAW from 2 to 1 but must leave LOCAL at 1. A removal that
    // ignored the mark would drop LOCAL to 0.
    EXPECT_TRUE(netlist.remove_node(*virt));
    EXPECT_EQ(netlist.size(CDB_TRAVERSE::RAW), 1u);
    EXPECT_EQ(netlist.size(CDB_TRAVERSE::LOCAL), 1u);
    EXPECT_TRUE(netlist.sanity_check(1));
    // remove_node detaches an atom without destroying it, so whoever removes it from the owning
    // netlist has to delete it.
    delete virt;
}

// The parent pointer names the one owning netlist of an atom. Non-owning netlists can list the
// same atom beside it, and adding to or removing from them leaves that pointer alone.
TEST(CdbAtomNetlist, OwningAndNonOwningNetlists) {
    CDB_ATOM_NETLIST owner;
    auto* atom = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    owner.add_node(atom);
    EXPECT_EQ(atom->get_parent_netlist(), &owner);
    EXPECT_EQ(owner.get_atom_by_id(atom->get_id()), atom);

    // An atom with a parent goes into a non-owning netlist unchanged...
    CDB_ATOM_NETLIST view;
    // A new netlist starts out owning, so it has to be switched while still empty before it can
    // list an atom that belongs to another netlist.
    view.set_own_all_nodes(false);
    EXPECT_FALSE(view.owns_all_nodes());
    view.add_node(atom);
    EXPECT_EQ(atom->get_parent_netlist(), &owner);
    // Finding an atom by pointer works in a non-owning netlist. Lookup by id does not, because it
    // requires both ownership and the id map, as the next check shows.
    EXPECT_FALSE(view.is_node_iter_end(view.get_node_iter(atom)));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(view.get_atom_by_id(atom->get_id()), "m_own_all_nodes && m_id_atom_map");
    // ...but not into another owning one.
    CDB_ATOM_NETLIST other;
    // The refusal must come before the list is touched: the size of `other` is still 0 afterwards.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(other.add_node(atom), "node->get_parent_netlist() == nullptr");
    EXPECT_EQ(other.size(CDB_TRAVERSE::RAW), 0u);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(other.add_node(nullptr), "node != 0");

    // Removing by identity from an owning netlist that is not the parent.
    EXPECT_FALSE(other.remove_node(*atom));
    // Leaving the view does not free the atom or clear its parent. It still belongs to `owner`, so
    // it must not be deleted here.
    EXPECT_TRUE(view.remove_node(*atom));
    EXPECT_EQ(atom->get_parent_netlist(), &owner);
    // This atom can live on the stack because it joins no netlist. A miss is reported as the end
    // iterator by the lookup and as false by the removal, not as an internal error.
    TEST_ATOM loose(CDB_ATOM_WYVERNEL_FF_ENUM);
    EXPECT_TRUE(view.is_node_iter_end(view.get_node_iter(&loose)));
    EXPECT_FALSE(view.remove_node(loose));
}

TEST(CdbAtomNetlist, NameIdsMustResolveInTheNamespace) {
    // Both namespaces are declared outside the inner block, so they outlive the netlist and the
    // atoms whose name ids refer to them.
    std::unique_ptr<HDB_NAMESPACE> ns(HDB_NAMESPACE::create("rev", "top"));
    std::unique_ptr<HDB_NAMESPACE> elsewhere(HDB_NAMESPACE::create("rev", "other"));
    HDB_INSTANCE_NAME* name =
        HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "u1|reg", 0, 0, ns->get_source_components(), true);
    HDB_INSTANCE_NAME* foreign = HDB_INSTANCE_NAME::create_name(elsewhere->get_action_pt_tree(), "x", 0, 0,
                                                                elsewhere->get_source_components(), true);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(foreign, nullptr);
    {
        CDB_ATOM_NETLIST netlist;
        auto* named = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
        named->set_instance_name(name);  // no netlist yet: taken without checks
        EXPECT_EQ(named->get_instance_name_id(), name->get_name_id());
        // A nonzero name id needs a namespace to resolve in. The refused atom stays without a
        // parent, which is why the same atom can be added further down once the namespace is set.
        CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.add_node(named), "m_namespace != nullptr");
        // The result tells whether this namespace was already in place: false when it is first
        // set, true when the same one is given again. Switching to a different one is an error.
        EXPECT_FALSE(netlist.set_namespace(ns.get()));
        EXPECT_TRUE(netlist.set_namespace(ns.get()));
        CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.set_namespace(elsewhere.get()),
                                       "m_namespace == nullptr || m_namespace == name_space || name_space == nullptr");
        netlist.add_node(named);
        EXPECT_EQ(named->get_parent_netlist(), &netlist);

        // A name of another namespace does not resolve here.
        auto* stray = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
        stray->set_instance_name(foreign);
        CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.add_node(stray),
                                       "get_namespace()->get_instance_name(node->get_instance_name_id())");
        EXPECT_EQ(stray->get_parent_netlist(), nullptr);
        // Passing true as the second argument skips the name check, so the very atom refused above
        // is now accepted although its name still belongs to `elsewhere`.
        netlist.add_node(stray, true);
        EXPECT_EQ(netlist.size(CDB_TRAVERSE::RAW), 2u);
        // Inside a netlist a name must come from its namespace.
        CDB_ATOM_EXPECT_INTERNAL_ERROR(named->set_instance_name(foreign),
                                       "!m_netlist || iname->get_namespace() == m_netlist->get_namespace()");
        // A null name is accepted inside a netlist as well and sets the id back to 0, the value
        // that stands for no name.
        named->set_instance_name(nullptr);
        EXPECT_EQ(named->get_instance_name_id(), 0u);

        // Name id 0 is never checked, with or without a namespace.
        CDB_ATOM_NETLIST no_namespace;
        no_namespace.add_node(new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM));
        EXPECT_EQ(no_namespace.size(CDB_TRAVERSE::RAW), 1u);
    }
}

// A move must hand over the parent pointer and the id map entry together. The checks look at both
// sides: found by id in `to`, gone from `from`.
TEST(CdbAtomNetlist, MoveBetweenOwningNetlists) {
    CDB_ATOM_NETLIST from;
    CDB_ATOM_NETLIST to;
    auto* atom = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    from.add_node(atom);
    // Moving an atom to the netlist it is already in reports false and leaves its parent
    // unchanged.
    EXPECT_FALSE(from.move_node(*atom, from, true));
    EXPECT_EQ(atom->get_parent_netlist(), &from);

    // The log is created after the atom was added, so what it records starts with the move itself.
    // The labels given here are the ones that appear in the expected strings.
    EVENT_LOG log;
    log.name(&from, "from");
    log.name(&to, "to");
    log.name(atom, "a");
    // The expected order shows a move as a complete removal followed by a complete addition. An
    // observer therefore sees POST_NODE_REMOVED before PRE_NODE_ADDED.
    EXPECT_TRUE(from.move_node(*atom, to, true));
    EXPECT_EQ(log.take(), (std::vector<std::string>{"PRE_NODE_REMOVED from:a", "POST_NODE_REMOVED from:a",
                                                    "PRE_NODE_ADDED to:a", "POST_NODE_ADDED to:a"}));
    EXPECT_EQ(atom->get_parent_netlist(), &to);
    EXPECT_EQ(to.get_atom_by_id(atom->get_id()), atom);
    EXPECT_EQ(from.get_atom_by_id(atom->get_id()), nullptr);
    EXPECT_FALSE(from.move_node(*atom, to, true));  // not in `from` any more

    CDB_ATOM_NETLIST view;
    view.set_own_all_nodes(false);
    // Source and destination must have the same ownership mode, because a move between an owning
    // netlist and a view would leave the atom's parent undefined.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(to.move_node(*atom, view, true), "m_own_all_nodes == other.m_own_all_nodes");

    // A destination that cannot take the atom leaves it where it was.
    KDB_MODEL model;
    from.set_kdb_model(&model);
    model.set_read_only(true);
    // The destination's read-only model has to be noticed before the atom leaves `to`. Parent and
    // id lookup are checked afterwards to show that a refused move leaves no trace.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(to.move_node(*atom, from, true), "CDB_ATOM_NETLIST model is read-only.");
    EXPECT_EQ(atom->get_parent_netlist(), &to);
    EXPECT_EQ(to.get_atom_by_id(atom->get_id()), atom);
    model.set_read_only(false);
}

TEST(CdbAtomNetlist, DestroyAndFlaggedRemoval) {
    CDB_ATOM_NETLIST netlist;
    std::vector<TEST_ATOM*> atoms;
    for (int i = 0; i < 4; ++i) {
        atoms.push_back(new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM));
        netlist.add_node(atoms.back());
    }
    // destroy_node takes the pointer by reference and sets it to null, so it needs a
    // CDB_ATOM_NODE* variable. The entry atoms[0] is not updated and dangles after the call, so
    // the rest of the test starts at atoms[1].
    CDB_ATOM_NODE* victim = atoms[0];
    // The id has to be saved now, since the atom can no longer be asked for it once it is
    // destroyed.
    const CDB_ATOM_ID victim_id = victim->get_id();
    EXPECT_TRUE(netlist.destroy_node(victim));
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(netlist.get_atom_by_id(victim_id), nullptr);
    CDB_ATOM_NODE* none = nullptr;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.destroy_node(none), "atom != nullptr");
    CDB_ATOM_NETLIST other;
    // atoms[1] still has `netlist` as its parent, so `other` must refuse to destroy it. The atom
    // survives and is used again below.
    CDB_ATOM_NODE* foreign = atoms[1];
    CDB_ATOM_EXPECT_INTERNAL_ERROR(other.destroy_node(foreign), "this == parent_netlist");

    // Nothing marked: only the names-cached flag changes.
    netlist.remove_flagged_nodes();
    EXPECT_EQ(netlist.size(CDB_TRAVERSE::RAW), 3u);
    // The extra bit 0x1 is there to show that removal clears just its own mark: the flags go from
    // REMOVAL_MARK | 0x1 to 0x1. The marked atoms sit on both sides of atoms[2], which must
    // survive.
    atoms[1]->set_flags(CDB_ATOM_NODE::REMOVAL_MARK | 0x1);
    atoms[3]->set_flags(CDB_ATOM_NODE::REMOVAL_MARK);
    netlist.remove_flagged_nodes();
    EXPECT_EQ(atoms_of(netlist, CDB_TRAVERSE::RAW), (ATOMS{atoms[2]}));
    // Flagged removal detaches the atoms but does not destroy them. They can still be read here
    // and have to be deleted by the test afterwards.
    for (TEST_ATOM* removed : {atoms[1], atoms[3]}) {
        EXPECT_EQ(removed->get_parent_netlist(), nullptr);
        EXPECT_EQ(removed->get_flags() & CDB_ATOM_NODE::REMOVAL_MARK, 0u);
        EXPECT_EQ(netlist.get_atom_by_id(removed->get_id()), nullptr);
    }
    EXPECT_EQ(atoms[1]->get_flags(), 0x1u);
    EXPECT_TRUE(netlist.sanity_check(1));
    delete atoms[1];
    delete atoms[3];

    // Through an atom iterator.
    netlist.destroy_node(netlist.nodes(CDB_TRAVERSE::RAW).begin());
    EXPECT_EQ(netlist.size(CDB_TRAVERSE::RAW), 0u);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.destroy_node(netlist.nodes(CDB_TRAVERSE::RAW).begin()),
                                   "pos.m_current.it != m_node_list.end()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.remove_node_by_iterator(netlist.end_raw()), "pos != m_node_list.end()");
}

// Ownership passes to the target in one step, while the source keeps listing the same atoms in the
// same order and turns into a non-owning view.
TEST(CdbAtomNetlist, AssimilateMakesTheTargetOwnTheSourcesAtoms) {
    CDB_ATOM_NETLIST source;
    auto* a = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    auto* b = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    source.add_node(a);
    source.add_node(b);
    CDB_ATOM_NETLIST target;
    EVENT_LOG log;
    log.name(&target, "target");
    // The exact event list expected next holds one replace pair for the whole netlist and no added
    // or removed event for a or b, so observers that follow single atoms must also handle the
    // replace events.
    target.assimilate(&source);
    EXPECT_EQ(log.take(), (std::vector<std::string>{"PRE_NETLIST_REPLACED target", "POST_NETLIST_REPLACED target"}));
    EXPECT_TRUE(target.owns_all_nodes());
    EXPECT_FALSE(source.owns_all_nodes());
    EXPECT_EQ(a->get_parent_netlist(), &target);
    EXPECT_EQ(target.get_atom_by_id(b->get_id()), b);
    EXPECT_EQ(atoms_of(source, CDB_TRAVERSE::RAW), (ATOMS{a, b}));
    EXPECT_EQ(target.size(CDB_TRAVERSE::RAW), 2u);
    // An owning target must be empty.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(target.assimilate(&source), "m_node_list.empty()");
}

TEST(CdbAtomNetlist, OwnershipSwitch) {
    CDB_ATOM_NETLIST netlist;
    auto* a = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    netlist.add_node(a);
    // Giving up ownership clears the parent of the listed atom but keeps it in the list.
    netlist.set_own_all_nodes(false);
    EXPECT_EQ(a->get_parent_netlist(), nullptr);
    EXPECT_TRUE(netlist.sanity_check(1));
    // Taking ownership back sets the parent again and makes lookup by id work again. It also
    // leaves the atom with an owner when the test ends.
    netlist.set_own_all_nodes(true);
    EXPECT_EQ(a->get_parent_netlist(), &netlist);
    EXPECT_EQ(netlist.get_atom_by_id(a->get_id()), a);

    // Adopting an atom that already has a parent is refused before anything changes.
    CDB_ATOM_NETLIST view;
    view.set_own_all_nodes(false);
    view.add_node(a);
    // Here the atom's parent is `netlist`. The refusal must leave both sides as they were: the
    // view still non-owning and the parent unchanged.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(view.set_own_all_nodes(true), "!node->get_parent_netlist()");
    EXPECT_FALSE(view.owns_all_nodes());
    EXPECT_EQ(a->get_parent_netlist(), &netlist);
}

TEST(CdbAtomNetlist, ReadOnlyModelRefusesAtomSetChanges) {
    // Declared before the netlist, so the model is destroyed after the netlist that points to it.
    KDB_MODEL model;
    CDB_ATOM_NETLIST netlist;
    auto* a = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    netlist.add_node(a);
    netlist.set_kdb_model(&model);
    netlist.set_kdb_model(&model);  // the same model again
    KDB_MODEL other_model;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.set_kdb_model(&other_model),
                                   "m_kdb_model == NULL || m_kdb_model == kdb_model");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.set_kdb_model(nullptr), "kdb_model != NULL");
    model.set_read_only(true);
    // The lock is seen through the netlist and also through the atom, which has no model set on it
    // directly and is reached as a member of this netlist.
    EXPECT_FALSE(netlist.is_modifiable());
    EXPECT_FALSE(a->is_modifiable());

    // It can live on the stack because the add is expected to be refused, so no netlist takes it
    // over.
    TEST_ATOM loose(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_NETLIST target;
    CDB_ATOM_NODE* victim = a;
    // The calls are stored as lambdas so that one loop can demand the same error from each. They
    // capture by reference and run while the locals are still alive.
    const std::vector<std::function<void()>> changes = {
        [&] { netlist.add_node(&loose); },
        [&] { netlist.remove_node(*a); },
        [&] { netlist.remove_node_by_iterator(netlist.begin_raw()); },
        [&] { netlist.move_node(*a, target, true); },
        [&] { netlist.destroy_node(victim); },
        [&] { netlist.remove_flagged_nodes(); },
        [&] { netlist.assimilate(&target); },
        [&] { netlist.set_all_flags(0x1); },
        [&] { netlist.clear_all_flags(0x30); },
        [&] { netlist.clear_all_flags(); },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        // The index identifies the failing entry, since the ten calls share one expectation and
        // one source line.
        SCOPED_TRACE(i);
        CDB_ATOM_EXPECT_INTERNAL_ERROR(changes[i](), "CDB_ATOM_NETLIST model is read-only.");
    }
    // The visited marks of checks and dumps may still be cleared.
    a->set_flags(0x10);
    // The mask 0x30 was refused above although it includes 0x10, so containing a permitted bit is
    // not enough. These two masks pass while the model is still read-only.
    netlist.clear_all_flags(0x10);
    netlist.clear_all_flags(0xF0000000u);
    EXPECT_EQ(a->get_flags(), 0u);
    // After ten refused changes the atom must still be listed, with its parent unchanged.
    EXPECT_EQ(netlist.size(CDB_TRAVERSE::RAW), 1u);
    EXPECT_EQ(a->get_parent_netlist(), &netlist);
    // The model is unlocked again before the netlist goes out of scope with its atom still inside.
    model.set_read_only(false);
}

TEST(CdbAtomNetlist, FlagsOverAllAtoms) {
    CDB_ATOM_NETLIST netlist;
    auto* a = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    auto* b = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    netlist.add_node(a);
    netlist.add_node(b);
    // 0x5 is bits 0x4 and 0x1, so clearing 0x1 must leave 0x4 on both atoms. The call without an
    // argument then drops what remains.
    netlist.set_all_flags(0x5);
    netlist.clear_all_flags(0x1);
    EXPECT_EQ(a->get_flags(), 0x4u);
    EXPECT_EQ(b->get_flags(), 0x4u);
    netlist.clear_all_flags();
    EXPECT_EQ(b->get_flags(), 0u);
}

// Dynamic flags live in the outputs' synthesis data, created on the way.
TEST(CdbAtomNetlist, DynamicFlagsOverAllOutputs) {
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* const a = make_ff();
    TEST_ATOM* const b = make_ff();
    netlist.add_node(a);
    netlist.add_node(b);
    // Confirms the starting point: without it, the later non-null check would not show that
    // setting a flag is what creates the data.
    ASSERT_EQ(out(a)->get_synth_data(), nullptr);
    GEN_DYN_FLAG_MANAGER manager(nullptr);
    const GEN_DYN_FLAG visited = manager.get_flag("dfs_visited");
    const GEN_DYN_FLAG sink = manager.get_flag("dfs_sink");
    netlist.set_all_node_flags(visited);
    netlist.set_all_node_flags(sink);
    // Both flags are set and one is cleared. Comparing the whole mask with the sink flag then
    // shows that neither clearing nor the second set disturbed the other bit.
    netlist.clear_all_node_flags(visited);
    for (TEST_ATOM* const atom : {a, b}) {
        ASSERT_NE(out(atom)->get_synth_data(), nullptr);
        EXPECT_EQ(out(atom)->get_synth_data()->m_dyn_flags, sink.get_mask());
    }
}

TEST(CdbAtomNetlist, TransformationManagerIsCreatedOnce) {
    CDB_ATOM_NETLIST netlist;
    EXPECT_EQ(netlist.get_transformation_manager(), nullptr);
    netlist.init_transformation_manager();
    KPT::TRANSFORMATION_MANAGER* const manager = netlist.get_transformation_manager();
    EXPECT_NE(manager, nullptr);
    // The second call must keep the existing manager, so pointers obtained earlier stay valid.
    netlist.init_transformation_manager();
    EXPECT_EQ(netlist.get_transformation_manager(), manager);
}

TEST(CdbAtomNetlist, RegionsByType) {
    CDB_ATOM_NETLIST netlist;
    const auto type1 = static_cast<CDB_ATOM_REGION_TYPE>(1);
    const auto type2 = static_cast<CDB_ATOM_REGION_TYPE>(2);
    for (unsigned i = 0; i < 4; ++i) {
        CDB_ATOM_REGION region;
        region.name_id = i;
        // Types alternate, so name ids 0 and 2 get type1 while 1 and 3 get type2. The name id then
        // tells which regions came back and in what order.
        region.type = i % 2 == 0 ? type1 : type2;
        netlist.add_compiler_placed_region(region);
    }
    const auto ones = netlist.get_compiler_placed_regions(type1);
    ASSERT_EQ(ones.size(), 2u);
    EXPECT_EQ(ones[0].name_id, 0u);
    EXPECT_EQ(ones[1].name_id, 2u);
    // Clearing one type must leave the other alone: the two type2 regions are still there
    // afterwards.
    netlist.clear_compiler_placed_regions(type1);
    EXPECT_TRUE(netlist.get_compiler_placed_regions(type1).empty());
    EXPECT_EQ(netlist.get_compiler_placed_regions(type2).size(), 2u);
}

// Each handler records the RAW size at the moment it is called, which turns the timing of the
// events into numbers: 0 before the atom is in the list, 1 after.
TEST(CdbAtomNetlist, ObserversSeeTheNetlistBeforeAndAfterEachChange) {
    CDB_ATOM_NETLIST netlist;
    auto* atom = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    std::vector<std::uint64_t> sizes;
    auto& n = CDB_ATOM_NETLIST::get_notifier();
    // The notifier is reached through the class and serves netlists in general. The scoped
    // connection disconnects on leaving the test, so these lambdas are not called after the locals
    // they capture are gone.
    boost::signals2::scoped_connection pre = n.get_signal<CDB_ATOM_NETLIST_OBS::PRE_NODE_ADDED>().connect(
        [&](const CDB_ATOM_NETLIST& nl, const CDB_ATOM_NODE&) { sizes.push_back(nl.size(CDB_TRAVERSE::RAW)); });
    boost::signals2::scoped_connection post = n.get_signal<CDB_ATOM_NETLIST_OBS::POST_NODE_ADDED>().connect(
        [&](const CDB_ATOM_NETLIST& nl, const CDB_ATOM_NODE&) { sizes.push_back(nl.size(CDB_TRAVERSE::RAW)); });
    netlist.add_node(atom);
    EXPECT_EQ(sizes, (std::vector<std::uint64_t>{0, 1}));

    // A new netlist is complete when announced; a dying one still lists its atoms.
    std::vector<std::string> seen;
    boost::signals2::scoped_connection created = n.get_signal<CDB_ATOM_NETLIST_OBS::NETLIST_CREATED>().connect(
        [&](const CDB_ATOM_NETLIST& nl) { seen.push_back("created owning=" + std::to_string(nl.owns_all_nodes())); });
    boost::signals2::scoped_connection deleted =
        n.get_signal<CDB_ATOM_NETLIST_OBS::NETLIST_DELETED>().connect([&](const CDB_ATOM_NETLIST& nl) {
            seen.push_back("deleted size=" + std::to_string(nl.size(CDB_TRAVERSE::RAW)));
        });
    {
        // `netlist` existed before these two handlers were connected, so the creation seen is that
        // of `scratch`. Its atom is left in on purpose, to give the deleted event a size of 1 to
        // report.
        CDB_ATOM_NETLIST scratch;
        scratch.add_node(new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"created owning=1", "deleted size=1"}));
}

TEST(CdbAtomNetlist, TeardownRemovesTraitValuesInBulkInsideAProfilingBin) {
    // The messages compared below are level 2, so the module's debug level is raised first and the
    // capture is then emptied of earlier lines.
    cfg_set_value("msg_debug_level_CDB_ATOM", "2");
    msg_debug_capture_clear();
    // The bin may already hold calls from netlists destroyed earlier in the process, so the test
    // compares against this starting count instead of a fixed number.
    const std::uint64_t calls_before =
        GEN_PROFILE_BINS::find("CDB_ATOM", "CDB_ATOM_NETLIST::bulk_destroy_trait_values").m_calls;
    {
        // The inner block makes the netlist die before the captured lines and the bin are read, as
        // teardown is what fills them.
        CDB_ATOM_NETLIST netlist;
        netlist.add_node(make_ff(true));
        netlist.add_node(make_ff(false));
    }
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        // Keeps just this module's level 2 lines, so output from elsewhere cannot upset the exact
        // comparison.
        if (line.module_tag == "CDB_ATOM" && line.level == MSG_D_LEVEL_2) lines.push_back(line.text);
    }
    // The two atoms have one input and two output terminals between them. The order matters too:
    // atoms, inputs, outputs, then the total of destroyed values, which is 0 here.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Perform bulk traits destruction of 2 atoms", "Perform bulk traits destruction of 1 iterms",
                         "Perform bulk traits destruction of 2 oterms", "Destroyed 0 trait values"}));
    EXPECT_EQ(GEN_PROFILE_BINS::find("CDB_ATOM", "CDB_ATOM_NETLIST::bulk_destroy_trait_values").m_calls,
              calls_before + 1);
    // The setting lives outside the test, so it is cleared to keep the raised level from reaching
    // later tests.
    cfg_clear_value("msg_debug_level_CDB_ATOM");
}

TEST(CdbAtomNetlist, SynthesisInfoStatusIsResetByAtomSetChanges) {
    CDB_ATOM_NETLIST netlist;
    auto* info = new CDB_ATOM_NETLIST_SYNTH_INFO(&netlist, false, 0, 0);
    netlist.set_synthesis_info(info);
    // A nonzero status is stored so that the reset to 0 becomes visible.
    info->set_atom_set_status(3);
    auto* atom = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    netlist.add_node(atom);
    EXPECT_EQ(info->get_atom_set_status(), 0);
    // Set again because the add has already brought it to 0. Without this, the check after the
    // removal would pass even if removal reset nothing.
    info->set_atom_set_status(3);
    netlist.remove_node(*atom);
    EXPECT_EQ(info->get_atom_set_status(), 0);
    delete atom;
}

// ---------------------------------------------------------------- configurable-object accessors
TEST(CdbAtomNetlistAccessors, KeyedAccess) {
    CDB_ATOM_NETLIST netlist;
    bool flag = false;
    // Key 0 is in range but not served by the netlist, so the call returns false and leaves `flag`
    // as it was.
    EXPECT_FALSE(netlist.get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(0), &flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(netlist.get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(6), &flag));
    EXPECT_TRUE(flag);
    // The upper bound is exclusive. 10 is the first bool key refused, while 9 is accepted further
    // down; likewise 4 fails and 3 works for hdbid keys, and 29 fails and 28 works for uint keys.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(10), &flag),
                                   "key >= CGA_OBJECT_BOOL_DATA_BEGIN && key < CGA_OBJECT_BOOL_DATA_MAX");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.set_int_data(static_cast<CGA_OBJECT_INT_DATA_ENUM>(-1), 0),
                                   "key >= CGA_OBJECT_INT_DATA_BEGIN && key < CGA_OBJECT_INT_DATA_MAX");
    // The null target does not matter here, because the expected error is the one about the key.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.get_hdbid_data(static_cast<CGA_OBJECT_HDBID_DATA_ENUM>(4), nullptr),
                                   "key >= CGA_OBJECT_HDBID_DATA_BEGIN && key < CGA_OBJECT_HDBID_DATA_MAX");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(netlist.set_uint_data(static_cast<CGA_OBJECT_UINT_DATA_ENUM>(29), 0),
                                   "key >= CGA_OBJECT_UINT_DATA_BEGIN && key < CGA_OBJECT_UINT_DATA_MAX");

    // Each served key reaches its member, in both directions.
    EXPECT_TRUE(netlist.set_int_data(static_cast<CGA_OBJECT_INT_DATA_ENUM>(31), 7));
    int value = 0;
    EXPECT_EQ(netlist.get_cga_object_int_estimate_hle_comb_count(&value), 7);
    EXPECT_TRUE(netlist.set_uint_data(static_cast<CGA_OBJECT_UINT_DATA_ENUM>(28), 9));
    unsigned u = 0;
    EXPECT_TRUE(netlist.get_uint_data(static_cast<CGA_OBJECT_UINT_DATA_ENUM>(28), &u));
    EXPECT_EQ(u, 9u);
    EXPECT_TRUE(netlist.set_hdbid_data(static_cast<CGA_OBJECT_HDBID_DATA_ENUM>(3), 5));
    EXPECT_EQ(netlist.get_instance_name_id(), 5u);
    EXPECT_FALSE(netlist.set_hdbid_data(static_cast<CGA_OBJECT_HDBID_DATA_ENUM>(2), 5));
    // Pairs each key with the named getter that must see the value written under it. Key 6 is left
    // out because it was read separately above.
    const struct {
        int key;
        bool (CDB_ATOM_NETLIST::*getter)(bool*) const;
    } bools[] = {{5, &CDB_ATOM_NETLIST::get_cga_object_bool_uses_latch_info},
                 {7, &CDB_ATOM_NETLIST::get_cga_object_bool_modified_by_ace},
                 {8, &CDB_ATOM_NETLIST::get_cga_object_bool_eco_skip_vpr},
                 {9, &CDB_ATOM_NETLIST::get_cga_object_bool_in_verification_mode}};
    for (const auto& b : bools) {
        SCOPED_TRACE(b.key);
        EXPECT_TRUE(netlist.set_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(b.key), true));
        bool got = false;
        // The outer parentheses are needed because a call binds tighter than the pointer-to-member
        // operator. `got` starts as false, so both the return value and the written value are
        // tested.
        EXPECT_TRUE((netlist.*b.getter)(&got));
        EXPECT_TRUE(got);
    }

    // Brings back the defaults after the writes above: the count goes from 7 to -1, the position
    // from 9 to 0, the name id from 5 to 0. Ownership reads false afterwards, although a new
    // netlist starts out owning.
    netlist.reset_to_default();
    EXPECT_EQ(netlist.get_cga_object_int_estimate_hle_comb_count(&value), -1);
    EXPECT_EQ(netlist.get_cga_object_uint_last_saved_ace_position(&u), 0u);
    EXPECT_FALSE(netlist.get_cga_object_bool_own_all_nodes(&flag));
    EXPECT_FALSE(netlist.get_cga_object_bool_eco_skip_vpr(&flag));
    EXPECT_EQ(netlist.get_instance_name_id(), 0u);
    // The netlist is still whole: it can be destroyed (checked on exit of scope).
}

TEST(CdbAtomNetlistAccessors, ClearingOwnershipOfANetlistWithAtomsIsCaughtAtTeardown) {
    // The check fires when the netlist is destroyed at the end of the inner block, so the whole
    // block runs as a death test, apart from the main test process. This setter changes the flag
    // alone, unlike set_own_all_nodes, and leaves the id map in place. The pattern is a regular
    // expression, hence the escaped parentheses.
    EXPECT_DEATH(
        {
            CDB_ATOM_NETLIST netlist;
            netlist.add_node(new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM));
            netlist.set_cga_object_bool_own_all_nodes(false);
        },
        "m_own_all_nodes == \\(m_id_atom_map.get\\(\\) != nullptr\\)");
}

TEST(CdbAtomNetlistAccessors, HierarchyRecordChecksKeys) {
    CDB_ATOM_HIERARCHY record;
    EXPECT_EQ(record.cga_object_type(), 10);
    unsigned value = 0;
    // Key 4 is the first one past the hdbid range, the same limit that the netlist enforces.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(record.get_hdbid_data(static_cast<CGA_OBJECT_HDBID_DATA_ENUM>(4), &value),
                                   "key >= CGA_OBJECT_HDBID_DATA_BEGIN && key < CGA_OBJECT_HDBID_DATA_MAX");
    // Keys in range go to the base, which serves the name id at key 0.
    EXPECT_FALSE(record.get_hdbid_data(static_cast<CGA_OBJECT_HDBID_DATA_ENUM>(2), &value));
    // The record serves its name id under key 0, whereas the netlist reaches its instance name id
    // under key 3, so hdbid keys are not interchangeable between the two classes.
    EXPECT_TRUE(record.set_hdbid_data(static_cast<CGA_OBJECT_HDBID_DATA_ENUM>(0), 12));
    EXPECT_TRUE(record.get_hdbid_data(static_cast<CGA_OBJECT_HDBID_DATA_ENUM>(0), &value));
    EXPECT_EQ(value, 12u);
    CGA_OBJECT* ptr = nullptr;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(record.get_objptr_data(static_cast<CGA_OBJECT_OBJPTR_DATA_ENUM>(3), &ptr),
                                   "key >= CGA_OBJECT_OBJPTR_DATA_BEGIN && key < CGA_OBJECT_OBJPTR_DATA_MAX");
    int size = 0;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(record.size_of_objptr_vec(static_cast<CGA_OBJECT_OBJPTR_VEC_DATA_ENUM>(1), &size),
                                   "key >= CGA_OBJECT_OBJPTR_VEC_DATA_BEGIN && key < CGA_OBJECT_OBJPTR_VEC_DATA_MAX");
    bool flag = false;
    // Bool key 6 is served by the netlist but not by this record. It is in range, so the answer is
    // false and not an internal error.
    EXPECT_FALSE(record.get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(6), &flag));
}

// ---------------------------------------------------------------- after reading from storage
// A netlist as it is after reading: atoms with stored ids above the
// process's next id.
class CdbAtomNetlistRead : public ::testing::Test {
  protected:
    void SetUp() override {
        // The highest id is neither first nor last. A scan that simply took the last atom would
        // raise the counter to 301 and later collide with 500.
        for (CDB_ATOM_ID id : {200u, 500u, 300u}) {
            auto* atom = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
            // The id is set before the atom is added, so the netlist files it in its id map under
            // the stored id.
            atom->set_id_internal(id, false);
            netlist.add_node(atom);
        }
        // forbid_id_manipulation takes its state from this setting, so the value must be in place
        // before the call. With "off" the call lifts the ban, without which reset_next_id would
        // leave the counter alone.
        cfg_set_value("forbid_atom_id_manipulation", "off");
        CDB_ATOM_NODE::forbid_id_manipulation();
        // Done after the atoms are made, because creating atoms advances the counter. 100 is below
        // the three stored ids.
        CDB_ATOM_NODE::reset_next_id(100);
        ASSERT_EQ(CDB_ATOM_NODE::get_next_id(), 100u);
    }
    // The counter and the ban are static and shared by the whole process. The ban is lifted
    // through the setting first and the setting cleared last, so a test that turned it on does not
    // affect those that follow.
    void TearDown() override {
        cfg_set_value("forbid_atom_id_manipulation", "off");
        CDB_ATOM_NODE::forbid_id_manipulation();
        cfg_clear_value("forbid_atom_id_manipulation");
    }
    CDB_ATOM_NETLIST netlist;
};

TEST_F(CdbAtomNetlistRead, NextIdIsRaisedAboveStoredIds) {
    netlist.init_transient_members_after_deserialization();
    // The highest stored id is 500, so the counter moves from 100 to 501.
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), 501u);
}

TEST_F(CdbAtomNetlistRead, NextIdIsRaisedEvenWhileIdChangesAreForbidden) {
    cfg_set_value("forbid_atom_id_manipulation", "on");
    // The setting alone changes nothing until this call applies it. The assertion below confirms
    // that the ban holds before the netlist is initialised.
    CDB_ATOM_NODE::forbid_id_manipulation();
    ASSERT_TRUE(CDB_ATOM_NODE::is_id_manipulation_forbidden());
    netlist.init_transient_members_after_deserialization();
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), 501u);
    // The next new atom does not collide with a stored one.
    auto* fresh = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    EXPECT_EQ(fresh->get_id(), 501u);
    // Adding the atom shows that 501 is free in the id map and that the entry for 500 still leads
    // to the stored atom.
    netlist.add_node(fresh);
    EXPECT_EQ(netlist.get_atom_by_id(501), fresh);
    ASSERT_NE(netlist.get_atom_by_id(500), nullptr);
    EXPECT_NE(netlist.get_atom_by_id(500), fresh);
    // reset_next_id itself still keeps the counter while forbidden.
    CDB_ATOM_NODE::reset_next_id(1000);
    // Creating `fresh` used up 501, so the counter stands at 502. The request for 1000 was ignored
    // because the ban is still on.
    EXPECT_EQ(CDB_ATOM_NODE::get_next_id(), 502u);
}

TEST_F(CdbAtomNetlistRead, VirtualMarksComeFromTheAtomDefinitions) {
    auto* macro = new TEST_ATOM(CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM);
    // A terminal made on the port symbol takes the definition's virtual mark;
    // one made from a port type starts without a port and keeps its mark
    // when the type is set afterwards.
    CDB_ATOM_ITERM* ena = macro->create_input_term(dsym_enum_to_symbol(DB_IPORT_ENA));
    // `ena` is placed at its port's number while `late` goes in unordered, so the later pass has
    // to deal with both kinds of input terminal.
    macro->set_ordered_input_term(ena, macro->get_input_port_number(DB_IPORT_ENA));
    CDB_ATOM_ITERM* late = macro->insert_unordered_fanin_term(macro->create_input_term(DB_IPORT_ENA));
    CDB_ATOM_ITERM* clk = add_input(macro, DB_IPORT_CLK);
    // These are the marks before the pass. `ena` and `late` refer to the same port type and still
    // differ, which is the gap the pass must close.
    EXPECT_TRUE(ena->is_virtual());
    EXPECT_FALSE(late->is_virtual());
    EXPECT_FALSE(clk->is_virtual());
    netlist.add_node(macro);
    ena->set_is_virtual(false);  // as read back: the marks are not stored
    // Recomputes the marks from the atom definition for the atoms in the netlist, which is why the
    // macro had to be added first. `ena` regains its mark, `late` gets it for the first time, and
    // `clk` stays unmarked, so the pass does not simply mark whatever it meets.
    netlist.init_virtual_after_deserialization();
    EXPECT_TRUE(ena->is_virtual());
    EXPECT_TRUE(late->is_virtual());
    EXPECT_FALSE(clk->is_virtual());
}

}  // namespace
