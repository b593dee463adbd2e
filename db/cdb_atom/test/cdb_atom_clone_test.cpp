// Cloning and copying atoms: what a clone takes from its master (members,
// terminals per clone type, gates, traits, constraints), named copies in a
// netlist, the naming mode, deletion and the current clone map.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_clone.h"
#include "db/cdb_atom/cdb_atom_constraints.h"
#include "db/cdb_atom/test/cdb_atom_event_log.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/dtrait/dtrait_trait_table.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"

namespace {

using namespace cdb_atom_test;

// A test atom whose clone_node clones as the device atom classes do.
class CLONING_ATOM : public TEST_ATOM {
  public:
    using TEST_ATOM::TEST_ATOM;
    void clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE clone_type) override {
        std::unique_ptr<CLONING_ATOM> clone = new_clone();
        initialize_clone(segment, clone.get(), clone_type);
        clone_atom_info(clone.get());
        *result = clone.release();
    }

  protected:
    // What a clone starts as: a new atom of the same type.
    virtual std::unique_ptr<CLONING_ATOM> new_clone() const { return std::make_unique<CLONING_ATOM>(get_atom_type()); }
};

// A register like make_ff: q in slot 0, d in slot 1 (slot 0, the clock, stays empty).
CLONING_ATOM* make_cloning_ff() {
    auto* ff = new CLONING_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    ff->set_output_term_by_type(ff->create_output_term(DB_OPORT_REGOUT), DB_OPORT_REGOUT, 0);
    add_input(ff, DB_IPORT_DATAIN);
    return ff;
}

KSYM constraint_type() { return KSYM::use(KSYM::use_namespace("CDB_ATOM_CLONE_TEST"), "group"); }

// A netlist named "top" with a source register and a master register:
//   src.q -> master.d, master.ena tied to ground, master in atom-info mode.
// A store made current for the test (the default store again afterwards).
class CdbAtomClone : public testing::Test {
  protected:
    void SetUp() override {
        CDB_CONSTRAINTS_MGR::set_current(&store);
        netlist.set_namespace(ns.get());
        src = make_cloning_ff();
        master = make_cloning_ff();
        netlist.add_node(src);
        netlist.add_node(master);
        master->create_atom_info();
        out(src)->insert_fanout(in(master, DB_IPORT_DATAIN));
        CDB_ATOM_ITERM* ena = add_input(master, DB_IPORT_ENA);
        ena->set_gnd();
    }
    void TearDown() override {
        // Constraints of the test go with its store.
        CDB_CONSTRAINTS_MGR::set_current(nullptr);
        for (CDB_ATOM_NODE* atom : free_atoms) delete atom;
    }
    HDB_INSTANCE_NAME* name(const char* path) const {
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), path, 0, 0, ns->get_source_components(), true);
    }
    // A clone outside any netlist, deleted at the end of the test.
    CLONING_ATOM* clone_of(CDB_ATOM_NODE* atom, CDB_NET_NODE::CLONE_TYPE type) {
        CDB_ATOM_NODE* clone = nullptr;
        atom->clone_node(nullptr, &clone, type);
        free_atoms.push_back(clone);
        return static_cast<CLONING_ATOM*>(clone);
    }

    CDB_CONSTRAINTS store;
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    CLONING_ATOM* src = nullptr;
    CLONING_ATOM* master = nullptr;
    std::vector<CDB_ATOM_NODE*> free_atoms;
};

TEST_F(CdbAtomClone, TheCloneTakesTheAtomsMembersButNotItsIdentity) {
    master->set_instance_name(name("u1|reg"));
    master->set_location(DEV_ELEMENT_LCELL, 17);
    master->set_flags(0x30);
    master->set_bit(CDB_ATOM_BITS_SHARED_ARITH);
    master->set_powers_up(true);
    master->set_slow_slew_rate(true);
    master->set_is_signal_probe_sink(true);
    master->set_tmp_name(true);

    CLONING_ATOM* clone = clone_of(master, CDB_NET_NODE::CLONE_TYPE_UNCONNECTED_INPUTS);
    EXPECT_NE(clone->get_id(), master->get_id());
    EXPECT_EQ(clone->get_parent_netlist(), nullptr);
    EXPECT_EQ(clone->get_instance_name_id(), master->get_instance_name_id());
    EXPECT_EQ(clone->get_location_element(), DEV_ELEMENT_LCELL);
    EXPECT_EQ(clone->get_location_index(), 17u);
    EXPECT_EQ(clone->get_flags(), 0x30u);
    EXPECT_TRUE(clone->test_bit(CDB_ATOM_BITS_SHARED_ARITH));
    EXPECT_TRUE(clone->powers_up());
    EXPECT_TRUE(clone->is_slow_slew_rate());
    EXPECT_TRUE(clone->is_signal_probe_sink());
    EXPECT_FALSE(clone->has_tmp_name());
    EXPECT_EQ(clone->get_ordered_input_count(), master->get_ordered_input_count());
    EXPECT_TRUE(clone->is_atom_info());  // through clone_atom_info
}

// Each terminal keeps its slot; the clone type decides the inputs.
TEST_F(CdbAtomClone, CloneTypesDecideTheInputsAndOutputsAreAlwaysRebuilt) {
    CDB_ATOM_ITERM* d = in(master, DB_IPORT_DATAIN);
    d->set_invert();
    out(master)->set_invert();
    CDB_ATOM_ITERM* ena = in(master, DB_IPORT_ENA);
    ASSERT_EQ(master->get_input_term(0), nullptr);

    struct CASE {
        CDB_NET_NODE::CLONE_TYPE type;
        bool inputs_cloned;
        bool joins_source;
    };
    const CASE cases[] = {{CDB_NET_NODE::CLONE_TYPE_NONE, false, false},
                          {CDB_NET_NODE::CLONE_TYPE_CONNECT_INPUTS, true, true},
                          {CDB_NET_NODE::CLONE_TYPE_UNCONNECTED_INPUTS, true, false},
                          {static_cast<CDB_NET_NODE::CLONE_TYPE>(7), false, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        // The clone starts with terminals of its own.
        auto* clone = new CLONING_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
        free_atoms.push_back(clone);
        CDB_ATOM_ITERM* own_clk = add_input(clone, DB_IPORT_CLK);
        CDB_ATOM_OTERM* own_q = clone->create_output_term(DB_OPORT_REGOUT);
        clone->set_output_term_by_type(own_q, DB_OPORT_REGOUT, 0);
        const std::vector<const CDB_ATOM_ITERM*> src_fanout = fanout_list(out(src));

        master->initialize_clone(nullptr, clone, c.type);

        // Outputs: a new terminal with the master's settings, driving nothing.
        ASSERT_EQ(clone->get_output_count(), master->get_output_count());
        CDB_ATOM_OTERM* q = out(clone);
        ASSERT_NE(q, nullptr);
        EXPECT_NE(q, out(master));
        EXPECT_EQ(q->get_my_node(), clone);
        EXPECT_EQ(q->get_port_symbol(), out(master)->get_port_symbol());
        EXPECT_TRUE(q->is_inverted());
        EXPECT_EQ(q->get_first_fanout_raw(), nullptr);
        ASSERT_NE(q->get_synth_data(), nullptr);  // zeroed, as the master has none
        EXPECT_EQ(q->get_child_output(), nullptr);

        if (!c.inputs_cloned) {
            EXPECT_EQ(clone->get_input_term(0), own_clk);
            EXPECT_EQ(std::distance(clone->iterms().begin(), clone->iterms().end()), 1);
            EXPECT_EQ(fanout_list(out(src)), src_fanout);
            continue;
        }
        ASSERT_EQ(clone->get_input_count(), master->get_input_count());
        for (unsigned i = 0; i < master->get_input_count(); ++i) {
            const CDB_ATOM_ITERM* m = master->get_input_term(i);
            const CDB_ATOM_ITERM* k = clone->get_input_term(i);
            // Empty slots (the clock among them) stay empty.
            ASSERT_EQ(k == nullptr, m == nullptr) << i;
            if (m == nullptr) continue;
            EXPECT_EQ(k->get_my_node(), clone);
            EXPECT_EQ(k->get_port_symbol(), m->get_port_symbol());
            EXPECT_EQ(k->get_any_usage_as(), m->get_any_usage_as());
            EXPECT_EQ(k->get_literal_index(), m->get_literal_index());
            EXPECT_EQ(k->is_inverted(), m->is_inverted());
            EXPECT_EQ(k->get_port_index(), i);
        }
        const CDB_ATOM_ITERM* d2 = in(clone, DB_IPORT_DATAIN);
        const CDB_ATOM_ITERM* ena2 = in(clone, DB_IPORT_ENA);
        // The tie-off stays a tie-off in both types.
        EXPECT_TRUE(ena2->is_connected(true));
        EXPECT_EQ(ena2->get_source_raw(), nullptr);
        EXPECT_EQ(ena2->is_logical_gnd(), ena->is_logical_gnd());
        EXPECT_EQ(in(master, DB_IPORT_DATAIN), d);
        if (c.joins_source) {
            EXPECT_EQ(d2->get_source_raw(), out(src));
            std::vector<const CDB_ATOM_ITERM*> grown = src_fanout;
            grown.push_back(d2);
            EXPECT_EQ(fanout_list(out(src)), grown);
            expect_fanout_list_intact(out(src));
            // Leave src with its own sink only.
            in(clone, DB_IPORT_DATAIN)->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
        } else {
            // No source, and not turned into a constant either.
            EXPECT_EQ(d2->get_source_raw(), nullptr);
            EXPECT_FALSE(d2->is_connected(true));
            EXPECT_EQ(fanout_list(out(src)), src_fanout);
        }
    }
}

TEST_F(CdbAtomClone, TerminalEventsOfTheRebuildAreFiredInSlotOrder) {
    auto* clone = new CLONING_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    free_atoms.push_back(clone);
    CDB_ATOM_ITERM* old_clk = add_input(clone, DB_IPORT_CLK);
    CDB_ATOM_OTERM* old_q = clone->create_output_term(DB_OPORT_REGOUT);
    clone->set_output_term_by_type(old_q, DB_OPORT_REGOUT, 0);
    EVENT_LOG log;
    log.name(clone, "clone");
    log.name(old_clk, "old_clk");
    log.name(old_q, "old_q");
    log.name(out(src), "src.q");

    master->initialize_clone(nullptr, clone, CDB_NET_NODE::CLONE_TYPE_CONNECT_INPUTS);
    // New terminals may reuse the storage of the removed ones, so only the
    // removals are told apart by name.
    std::vector<std::string> events = log.take();
    ASSERT_EQ(events.size(), 12u);
    EXPECT_EQ(events[0], "PRE_ITERM_REMOVED clone:old_clk");
    EXPECT_EQ(events[1], "POST_ITERM_REMOVED clone:old_clk");
    EXPECT_EQ(events[8], "PRE_OTERM_REMOVED clone:old_q");
    EXPECT_EQ(events[9], "POST_OTERM_REMOVED clone:old_q");
    for (std::string& line : events) line = line.substr(0, line.find(' '));
    EXPECT_EQ(events, (std::vector<std::string>{"PRE_ITERM_REMOVED", "POST_ITERM_REMOVED", "PRE_ITERM_ADDED",
                                                "POST_ITERM_ADDED",                         // d
                                                "PRE_FANOUT_ADDED", "POST_FANOUT_ADDED",    // d joins src.q
                                                "PRE_ITERM_ADDED", "POST_ITERM_ADDED",      // ena
                                                "PRE_OTERM_REMOVED", "POST_OTERM_REMOVED",  //
                                                "PRE_OTERM_ADDED", "POST_OTERM_ADDED"}));
    in(clone, DB_IPORT_DATAIN)->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    log.take();

    // Onto itself: nothing at all.
    CDB_ATOM_ITERM* const d = in(master, DB_IPORT_DATAIN);
    master->initialize_clone(nullptr, master, CDB_NET_NODE::CLONE_TYPE_CONNECT_INPUTS);
    EXPECT_TRUE(log.take().empty());
    EXPECT_EQ(in(master, DB_IPORT_DATAIN), d);
    EXPECT_EQ(d->get_source_raw(), out(src));
}

// A clone joins every constraint its master is a target of, in the master's place.
TEST_F(CdbAtomClone, ClonesJoinEveryConstraintOfTheirMaster) {
    CDB_CONSTRAINT c1 = store.create_constraint(constraint_type(), {"atoms", "inputs"});
    CDB_CONSTRAINT c2 = store.create_constraint(constraint_type(), {"inputs", "outputs"});
    const CDB_ATOM_NODE* const atom = master;
    const CDB_ATOM_ITERM* const d = in(master, DB_IPORT_DATAIN);
    const CDB_ATOM_OTERM* const q = out(master);
    c1.add_target(0, CDB_CONSTRAINT_TARGET(atom));
    c1.add_target(1, CDB_CONSTRAINT_TARGET(d));
    c2.add_target(0, CDB_CONSTRAINT_TARGET(d));
    c2.add_target(1, CDB_CONSTRAINT_TARGET(q));
    // ena is in no constraint.

    CLONING_ATOM* first = clone_of(master, CDB_NET_NODE::CLONE_TYPE_UNCONNECTED_INPUTS);
    CLONING_ATOM* second = clone_of(master, CDB_NET_NODE::CLONE_TYPE_UNCONNECTED_INPUTS);
    for (CLONING_ATOM* clone : {first, second}) {
        const CDB_ATOM_ITERM* const d2 = in(clone, DB_IPORT_DATAIN);
        EXPECT_EQ(c1.get_targets(0).count(CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(clone))), 1u);
        EXPECT_EQ(c1.get_targets(1).count(CDB_CONSTRAINT_TARGET(d2)), 1u);
        EXPECT_EQ(c2.get_targets(0).count(CDB_CONSTRAINT_TARGET(d2)), 1u);
        EXPECT_EQ(c2.get_targets(1).count(CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_OTERM*>(out(clone)))), 1u);
        EXPECT_FALSE(store.get_depot().has_target(
            CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_ITERM*>(in(clone, DB_IPORT_ENA)))));
    }
    // The master keeps its memberships: three objects in four slots each time.
    EXPECT_EQ(c1.get_targets(0).size(), 3u);
    EXPECT_EQ(c1.get_targets(1).size(), 3u);
    EXPECT_EQ(c2.get_targets(0).size(), 3u);
    EXPECT_EQ(c2.get_targets(1).size(), 3u);
    EXPECT_EQ(store.get_depot().get_target_count(), 9u);

    // A clone of a clone is in them too.
    CLONING_ATOM* third = clone_of(second, CDB_NET_NODE::CLONE_TYPE_NONE);
    EXPECT_EQ(c1.get_targets(0).count(CDB_CONSTRAINT_TARGET(static_cast<const CDB_ATOM_NODE*>(third))), 1u);
}

TEST_F(CdbAtomClone, TraitValuesFollowTheClone) {
    auto& table = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get();
    const auto definition = table
                                .find_or_create_definition_impl<DTRAIT::TYPE_ENUM::STRING>(
                                    KTL::CTTI::type_id<CDB_ATOM_NODE>(), DCL_TRAIT_NAME(1, "clone_test", "note"),
                                    DTRAIT::DEFINITION_ATTRIBUTES{})
                                .first;
    // The atom's trait part (a private base) reached the way the trait users do.
    const auto traits = [](CDB_ATOM_NODE* atom) { return (DTRAIT::BASIC_ENABLE<CDB_ATOM_NODE>*)(atom); };
    traits(master)->set_trait_value<DTRAIT::TYPE_ENUM::STRING>(definition, "kept");

    CLONING_ATOM* clone = clone_of(master, CDB_NET_NODE::CLONE_TYPE_NONE);
    EXPECT_TRUE(clone->has_trait_flag());
    EXPECT_EQ(traits(clone)->get_trait_value<DTRAIT::TYPE_ENUM::STRING>(definition), std::string("kept"));
    EXPECT_EQ(traits(master)->get_trait_value<DTRAIT::TYPE_ENUM::STRING>(definition), std::string("kept"));
    // A master without values still marks its clone (the copy was made).
    CLONING_ATOM* plain = clone_of(src, CDB_NET_NODE::CLONE_TYPE_NONE);
    EXPECT_TRUE(plain->has_trait_flag());
    EXPECT_FALSE(traits(plain)->get_trait_value<DTRAIT::TYPE_ENUM::STRING>(definition).has_value());
}

TEST_F(CdbAtomClone, GateBackedAtomsCloneTheirGates) {
    // A gate-backed register: a register gate between d and q.
    CLONING_ATOM* gated = make_cloning_ff();
    netlist.add_node(gated);
    auto* gate = new CDB_SGATE_NODE(CDB_SGATE_TYPE_REGISTER, 1, 1);
    gate->set_containing_atom(gated);
    gate->get_input(0)->set_parent_input(in(gated, DB_IPORT_DATAIN));
    out(gated)->set_child_output(gate->get_output(0));

    CLONING_ATOM* clone = clone_of(gated, CDB_NET_NODE::CLONE_TYPE_UNCONNECTED_INPUTS);
    EXPECT_FALSE(clone->is_atom_info());
    ASSERT_EQ(clone->get_gate_list().size(), 1u);
    CDB_SGATE_NODE* copy = clone->get_gate_list().front();
    EXPECT_NE(copy, gate);
    EXPECT_EQ(copy->get_containing_atom(), clone);
    EXPECT_EQ(copy->get_input(0)->get_parent_input(), in(clone, DB_IPORT_DATAIN));
    EXPECT_EQ(out(clone)->get_child_output(), copy->get_output(0));
    EXPECT_EQ(out(gated)->get_child_output(), gate->get_output(0));
    EXPECT_EQ(gate->get_clone(), nullptr);  // the copier's link is cleared

    // An atom-info atom must not hold gates.
    auto* stray = new CDB_SGATE_NODE(CDB_SGATE_TYPE_REGISTER, 1, 1);
    stray->set_containing_atom(master);
    CDB_ATOM_NODE* none = nullptr;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(master->clone_node(nullptr, &none, CDB_NET_NODE::CLONE_TYPE_NONE),
                                   "this->get_gate_list().empty()");
    master->delete_and_remove_all_sgates();
}

TEST_F(CdbAtomClone, CloneAtomInfoSwitchesOnlyFromAnAtomInfoMaster) {
    auto fresh = [this](CDB_ATOM_TYPE type) {
        auto* atom = new CLONING_ATOM(type);
        free_atoms.push_back(atom);
        return atom;
    };
    CLONING_ATOM* clone = fresh(CDB_ATOM_WYVERNEL_FF_ENUM);
    src->clone_atom_info(clone);  // src is gate-backed: nothing
    EXPECT_FALSE(clone->is_atom_info());
    master->clone_atom_info(clone);
    EXPECT_TRUE(clone->is_atom_info());
    CDB_ATOM_EXPECT_INTERNAL_ERROR(master->clone_atom_info(clone), "clone->m_atom_info == 0");
    master->clone_atom_info(master);  // itself: nothing
    for (CDB_ATOM_NODE* bad : {static_cast<CDB_ATOM_NODE*>(nullptr),
                               static_cast<CDB_ATOM_NODE*>(fresh(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM))}) {
        CDB_ATOM_EXPECT_INTERNAL_ERROR(master->clone_atom_info(bad),
                                       "(clone != 0) && (this->get_atom_type() == clone->get_atom_type())");
    }
}

// ---------------------------------------------------------------- copies
TEST_F(CdbAtomClone, CopyNodeAddsANamedConnectedCopyToTheNetlist) {
    HDB_INSTANCE_NAME* reg = name("u1|reg");
    master->set_instance_name(reg);
    out(master)->set_instance_name(reg);
    // A second output, in slot 2 (slot 1 stays empty), with a name of its own.
    CDB_ATOM_OTERM* extra = master->create_output_term(DB_OPORT_COMBOUT);
    master->set_unordered_output_term(extra, 2);
    extra->set_instance_name(name("u1|reg_comb"));
    const CDB_ATOM_ID expected_id = CDB_ATOM_NODE::get_next_id();

    CDB_ATOM_NODE* copy = master->copy_node(nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_id(), expected_id);
    EXPECT_EQ(copy->get_parent_netlist(), &netlist);
    EXPECT_EQ(netlist.get_atom_by_id(expected_id), copy);
    EXPECT_EQ(copy->get_hpath(), "top|u1|reg~copy");
    EXPECT_EQ(out(copy)->get_instance_name(), copy->get_instance_name());
    EXPECT_EQ(copy->get_output_term(1), nullptr);
    ASSERT_NE(copy->get_output_term(2), nullptr);
    EXPECT_EQ(copy->get_output_term(2)->get_string_hpath(), "top|u1|reg_comb~copy");
    // Inputs are connected to the same sources.
    EXPECT_EQ(in(copy, DB_IPORT_DATAIN)->get_source_raw(), out(src));
    expect_fanout_list_intact(out(src));
    EXPECT_EQ(master->get_hpath(), "top|u1|reg");

    CDB_ATOM_EXPECT_INTERNAL_ERROR(src->copy_node(nullptr),
                                   "CDB_ATOM_NODE::copy() can only be used on non-SGate based Atoms.");
    CLONING_ATOM* loose = make_cloning_ff();
    free_atoms.push_back(loose);
    loose->create_atom_info();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(loose->copy_node(nullptr), "parent_netlist != NULL");
}

// An atom class whose clones start as atoms read back from storage do:
// without an id of their own.
class READ_BACK_CLONING_ATOM : public CLONING_ATOM {
  public:
    READ_BACK_CLONING_ATOM() : CLONING_ATOM(TEST_ATOM_KIND::BARE, CDB_ATOM_WYVERNEL_FF_ENUM) {}

  protected:
    std::unique_ptr<CLONING_ATOM> new_clone() const override { return std::make_unique<READ_BACK_CLONING_ATOM>(); }
};

// The copy takes the next id; no later atom may get it again.
TEST_F(CdbAtomClone, CopiesOfClassesWithoutFreshIdsKeepIdsUnique) {
    auto* stored = new READ_BACK_CLONING_ATOM();
    stored->reset_id();
    netlist.add_node(stored);
    stored->create_atom_info();
    stored->set_instance_name(name("stored"));
    const CDB_ATOM_ID expected_id = CDB_ATOM_NODE::get_next_id();
    CDB_ATOM_NODE* copy = stored->copy_node(nullptr);
    EXPECT_EQ(copy->get_id(), expected_id);
    EXPECT_EQ(copy->get_hpath(), "top|stored~copy");
    auto* later = new CLONING_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    free_atoms.push_back(later);
    EXPECT_NE(later->get_id(), copy->get_id());
}

TEST_F(CdbAtomClone, DeleteNodeAndTheCurrentCloneMap) {
    CDB_ATOM_EXPECT_INTERNAL_ERROR(CDB_ATOM_NODE::delete_node(nullptr), "atom != 0");
    CDB_ATOM_NODE::delete_node(make_cloning_ff());

    EXPECT_EQ(CDB_ATOM_NODE::get_current_clone(master), nullptr);  // no map
    CDB_ATOM_CLONE_MAP clones;
    cdb_atom_set_current_clone_map(&clones);
    EXPECT_EQ(CDB_ATOM_NODE::get_current_clone(master), nullptr);  // empty map
    clones.insert_impl(src, master);
    EXPECT_EQ(CDB_ATOM_NODE::get_current_clone(master), nullptr);  // not in the map
    EXPECT_EQ(CDB_ATOM_NODE::get_current_clone(src), master);
    cdb_atom_set_current_clone_map(nullptr);
    EXPECT_EQ(CDB_ATOM_NODE::get_current_clone(src), nullptr);
}

}  // namespace
