// Tests of configuration tree nodes: atom words and the manager's map, the
// tree from the device model, property tables, type queries and misuse.
#include "db/u2b2/u2b2_config.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "db/u2b2/test/u2b2_test_fixture.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace u2b2_test {
namespace {

using BASIC_TYPE = KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE>;

// A test that never calls mgr() does not ask for a manager itself, and the locations test at the
// end of the file relies on that. mgr() fetches the instance again on every call, so no test holds
// a pointer to it between calls.
class U2B2ConfigTest : public U2B2Test {
  protected:
    U2B2_CFG_DB_MANAGER* mgr() { return U2B2_CFG_DB_MANAGER::get_or_create_instance(); }
};

// ---------------------------------------------------------------- atoms

TEST_F(U2B2ConfigTest, atom_words_and_the_manager_entry) {
    // The adds run before the removes. members lists the expected atoms in ascending order, and
    // words is the number of stored words left in the set, so a word that has become empty but was
    // not erased shows up.
    struct CASE {
        const char* name;
        std::vector<unsigned> added;
        std::vector<unsigned> removed;
        std::vector<unsigned> members;
        std::size_t words;
    };
    // In the fourth row 64 is alone in its word, so removing it drops that word and leaves the
    // words of 63 and 130. In the last row 70 has no word at all, and removing it must not create
    // one.
    const std::vector<CASE> cases = {
        {"last atom of a word erases the word", {3}, {3}, {}, 0},
        {"a word keeps its other atoms", {3, 5}, {3}, {5}, 1},
        {"added twice, one bit", {3, 3}, {}, {3}, 1},
        {"neighbouring words", {63, 64, 130}, {64}, {63, 130}, 2},
        {"removing an absent atom", {3}, {4, 70}, {3}, 1},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // The node is made afresh for each case while the manager stays, so each case also relies
        // on the previous node clearing its entries when it is destroyed. The second case ends
        // with atom 5 still in its node, and the third expects nothing for 5.
        U2B2_CONFIG node(bcm("m"), bcm("t"), nullptr);
        for (unsigned id : c.added) node.add_atom(id);
        for (unsigned id : c.removed) node.remove_atom(id);
        // The members are compared as a vector without sorting, so iteration over the set has to
        // give ascending ids.
        std::vector<unsigned> members(node.get_atoms().begin(), node.get_atoms().end());
        EXPECT_EQ(members, c.members);
        EXPECT_EQ(node.get_atoms().get_store().size(), c.words);
        // The range runs past 130, the largest id in the cases, so a stray bit beside a member or
        // a leftover manager entry is found as well.
        for (unsigned id = 0; id < 192; ++id) {
            const bool member = std::find(c.members.begin(), c.members.end(), id) != c.members.end();
            EXPECT_EQ(node.has_atom(id), member) << id;
            EXPECT_EQ(mgr()->get_config(id), member ? &node : nullptr) << id;
        }
        // The used mark records that an atom was ever added. The first case removes its only atom
        // and still expects the node to be used.
        EXPECT_EQ(node.is_used(), !c.added.empty());
    }
}

// The manager keeps one node for an atom id, while each node keeps its own set. The last add
// therefore decides the manager's entry, and two nodes can hold the same atom at once.
TEST_F(U2B2ConfigTest, add_rewrites_and_remove_clears_the_entry_of_any_node) {
    U2B2_CONFIG a(bcm("m"), bcm("t"), nullptr);
    U2B2_CONFIG b(bcm("m"), bcm("t"), nullptr);
    a.add_atom(7);
    b.add_atom(7);
    EXPECT_EQ(mgr()->get_config(7), &b);
    a.add_atom(7);  // present already: the entry is written again
    EXPECT_EQ(mgr()->get_config(7), &a);
    b.remove_atom(9);  // absent from b: the entry of 9 is cleared all the same
    // The entry is written by hand because no node holds atom 9. When it becomes null, only the
    // remove_atom call on the next line can have done it, although b never had the atom and the
    // entry named a.
    mgr()->set_config(9, &a);
    b.remove_atom(9);
    EXPECT_EQ(mgr()->get_config(9), nullptr);
    // Changing the manager's entry from a to b and back leaves the nodes' own sets alone.
    EXPECT_TRUE(a.has_atom(7) && b.has_atom(7));
}

// A root with children a (with a.x) and b: pre-order root, a, a.x, b.
struct SMALL_TREE {
    // The nodes are made with new and the struct has no destructor, so each test has to delete
    // root itself. That takes the whole subtree with it, and the four pointers must not be used
    // afterwards.
    explicit SMALL_TREE(BCM_SYMBOL (*name)(const std::string&)) {
        root = new U2B2_CONFIG(name("m"), name("t"), nullptr);
        a = new U2B2_CONFIG(name("m"), name("t"), nullptr);
        ax = new U2B2_CONFIG(name("m"), name("t"), nullptr);
        b = new U2B2_CONFIG(name("m"), name("t"), nullptr);
        // The symbols are requested before any child is added, a ahead of b, so the order of the
        // two add_child calls on root is the reverse of the order of their names.
        const BCM_SYMBOL na = name("a");
        const BCM_SYMBOL nx = name("x");
        const BCM_SYMBOL nb = name("b");
        root->add_child(nb, b);  // added out of order: children are kept by name
        root->add_child(na, a);
        a->add_child(nx, ax);
    }
    U2B2_CONFIG* root;
    U2B2_CONFIG* a;
    U2B2_CONFIG* ax;
    U2B2_CONFIG* b;
};

TEST_F(U2B2ConfigTest, descendants_walk_in_pre_order) {
    SMALL_TREE t(&bcm);
    // The walk starts at the node itself, so root receives the atom along with its descendants.
    t.root->add_atom_to_descendants(5);
    for (U2B2_CONFIG* n : {t.root, t.a, t.ax, t.b}) EXPECT_TRUE(n->has_atom(5));
    EXPECT_EQ(mgr()->get_config(5), t.b);  // the last node of the pre-order walk

    t.ax->add_atom(200);
    // The set is given an atom beforehand to show that get_all_atoms adds to it. The result has 1
    // from here, 5 once although four nodes hold it, and 200 from the deepest node.
    U2B2_ATOM_SET all;
    all.insert(1);  // not cleared first
    t.root->get_all_atoms(all);
    EXPECT_EQ(std::vector<unsigned>(all.begin(), all.end()), (std::vector<unsigned>{1, 5, 200}));

    // This reaches a and a.x but neither root nor b. The next line marks b alone, so collecting
    // from root gives exactly -9 and -4.
    t.a->add_blc_re_id_to_descendants(-9);
    t.b->add_blc_re_id(-4);
    std::unordered_set<int> ids;
    t.root->get_all_blc_re_ids(ids);
    EXPECT_EQ(ids, (std::unordered_set<int>{-9, -4}));
    EXPECT_TRUE(t.ax->has_blc_re_id(-9));
    EXPECT_FALSE(t.root->has_blc_re_id(-9));
    // The search climbs through the parents to the node that has none, so a root gives itself.
    EXPECT_EQ(t.ax->get_top_level_parent(), t.root);
    EXPECT_EQ(t.root->get_top_level_parent(), t.root);
    delete t.root;
}

TEST_F(U2B2ConfigTest, destroying_a_root_clears_its_subtree_from_the_manager) {
    SMALL_TREE t(&bcm);
    // This node stands outside the tree. Its entries must survive, which shows that the destructor
    // clears only what belongs to the subtree and not the whole manager.
    U2B2_CONFIG other(bcm("m"), bcm("t"), nullptr);
    t.root->add_atom(1);
    t.ax->add_atom(65);
    t.b->add_atom(2);
    other.add_atom(3);
    // The id goes into the node's own set and into the manager's map by two separate calls. Both
    // are made here, at depths one and two, so the destructor has an entry to clear at each depth.
    for (auto [node, id] : {std::pair{t.a, -10}, std::pair{t.ax, -11}}) {
        node->add_blc_re_id(id);
        mgr()->set_config_for_blc_re_id(id, node);
    }
    mgr()->set_config_for_blc_re_id(-12, &other);
    // The nodes are freed here, so from this point the tests ask the manager only and no longer
    // touch the pointers in t.
    delete t.root;
    for (unsigned id : {1u, 65u, 2u}) EXPECT_EQ(mgr()->get_config(id), nullptr) << id;
    EXPECT_EQ(mgr()->get_config(3), &other);
    EXPECT_FALSE(mgr()->has_blc_re_id(-10));
    EXPECT_FALSE(mgr()->has_blc_re_id(-11));
    EXPECT_EQ(mgr()->get_config_for_blc_re_id(-12), &other);
}

// ---------------------------------------------------------------- tree

TEST_F(U2B2ConfigTest, lookups_by_name_path_and_list) {
    SMALL_TREE t(&bcm);
    EXPECT_EQ(t.root->get_child(bcm("a")), t.a);
    // An empty path of symbols gives the node itself, whereas an empty list of strings given to
    // get_descendant below gives null.
    EXPECT_EQ(t.root->get_child(KSYM_PATH{}), t.root);
    EXPECT_EQ(t.root->get_child(KSYM_PATH{{bcm("a"), bcm("x")}}), t.ax);
    EXPECT_EQ(t.root->get_descendant({}), nullptr);
    // get_descendant takes strings and not symbols, so whatever text bcm puts in front of a name
    // has to be put in front of "a" and "x" here too.
    const std::string prefix = std::string(bcm("").cname());
    EXPECT_EQ(t.root->get_descendant({prefix + "a", prefix + "x"}), t.ax);

    MSG_EXPECT_INTERNAL_ERROR_IN(t.root->get_child(bcm("missing")), "U2B2_CFG", "iter != m_children.end()",
                                 "db/u2b2/u2b2_config");
    // A null element skips the namespace check and is looked up as a name.
    MSG_EXPECT_INTERNAL_ERROR(t.root->get_child(KSYM_PATH{{KSYM::NULL_VALUE}}), "U2B2_CFG", "iter != m_children.end()");
    // The symbol comes from another namespace on purpose. The path lookup has to refuse it by its
    // namespace, with the symbol layer's own error, before it searches the children for it.
    const KSYM port = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE), "DB_IPORT_U2B2_TEST");
    MSG_EXPECT_INTERNAL_ERROR_IN(t.root->get_child(KSYM_PATH{{port}}), nullptr,
                                 "Symbol DB_INPUT_PORT_TYPE::DB_IPORT_U2B2_TEST does not belong to namespace BCM",
                                 "h/ksym_sys");
    auto* again = new U2B2_CONFIG();
    MSG_EXPECT_INTERNAL_ERROR(t.root->add_child(bcm("a"), again), "U2B2_CFG", "! child_exists(name)");
    // The refused add did not take the node over, so it still belongs to the test and would leak
    // without this delete.
    delete again;
    delete t.root;
}

TEST_F(U2B2ConfigTest, children_take_the_bridge_and_netlist_pointers_reach_the_subtree) {
    // Only the address of the bridge matters here. It is declared before root so that it outlives
    // the nodes that point to it.
    struct BRIDGE : U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE {
        U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* get_atom_netlist() const override { return nullptr; }
    } bridge;
    U2B2_CONFIG root(bcm("m"), bcm("t"), nullptr);
    root.set_netlist_bridge(&bridge);
    auto* child = new U2B2_CONFIG();
    auto* grandchild = new U2B2_CONFIG();
    // The grandchild is attached while child has no bridge yet. When child then joins root, the
    // bridge has to travel down through the whole added subtree and not just to the child.
    child->add_child(bcm("g"), grandchild);
    root.add_child(bcm("c"), child);
    EXPECT_EQ(grandchild->get_parent(), child);
    EXPECT_EQ(grandchild->get_netlist_bridge(), &bridge);
    EXPECT_EQ(child->get_netlist_abstraction(), nullptr);  // not handed down by add_child
    // The cast only produces a distinct pointer that is not null. The test compares the address
    // and calls nothing through it.
    auto* abstraction = reinterpret_cast<U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION*>(&bridge);
    // Unlike add_child, this setter hands the pointer down to nodes that are already in the tree.
    root.set_netlist_abstraction(abstraction);
    EXPECT_EQ(grandchild->get_netlist_abstraction(), abstraction);
}

// A device of one root block R whose child A has children A0 and A1; the
// offsets of each case are the nodes' own values.
TEST_F(U2B2ConfigTest, hier_config_from_the_device_tree) {
    // An offset of -1 stands for undefined. The three lists are given separately so that parent
    // and child can differ in length and in which entries are defined.
    struct CASE {
        const char* name;
        std::vector<int> root_offsets;
        std::vector<int> a_offsets;
        std::vector<int> a1_offsets;
    };
    // The checks in the loop are the same for every row: undefined entries, an empty root list or
    // children with longer lists must not change which nodes are made, nor their ids and types.
    const std::vector<CASE> cases = {
        {"all defined", {10, 20}, {11, 22}, {12, 25}},
        {"undefined in the parent", {-1, 20}, {11, 22}, {12, -1}},
        {"undefined in the child", {10, 20}, {-1, 22}, {-1, -1}},
        {"longer child lists", {10}, {11, 22, 33}, {12, 23, 34, 45}},
        {"no offsets at the root", {}, {11, -1}, {-1, 5}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const BCM_SYMBOL lab = bcm("lab");
        const BCM_SYMBOL cell = bcm("cell");
        DBCM_DEVICE_BUILDER builder;
        builder.add_node(-1, bcm("other"), bcm("O"));  // the root is not node 0
        const int r = builder.add_node(-1, lab, bcm("R"), c.root_offsets, c.root_offsets);
        const int a = builder.add_node(r, cell, bcm("A"), c.a_offsets, c.a_offsets);
        const int a0 = builder.add_node(a, cell, bcm("A0"), c.a_offsets);
        const int a1 = builder.add_node(a, lab, bcm("A1"), c.a1_offsets, c.a1_offsets);
        std::unique_ptr<DBCM_DEVICE> device = builder.build();

        // This node stands for R itself, so R's children become its direct children. The device is
        // declared first and therefore outlives the nodes made from it.
        U2B2_CONFIG root(bcm("m"), lab, device.get());
        root.create_hier_config(device->get_tree()->get_branch(r));
        EXPECT_EQ(root.get_instance_id(), r);
        ASSERT_TRUE(root.child_exists(bcm("A")));
        U2B2_CONFIG* na = root.get_child(bcm("A"));
        EXPECT_EQ(na->get_instance_id(), a);
        ASSERT_EQ(na->get_children().size(), 2u);  // the offsets reached the tree as its own
        EXPECT_EQ(na->get_child(bcm("A0"))->get_instance_id(), a0);
        EXPECT_EQ(na->get_child(bcm("A1"))->get_instance_id(), a1);
        EXPECT_EQ(na->get_child(bcm("A1"))->get_module_type(), bcm("m"));  // children take both types
        EXPECT_EQ(na->get_child(bcm("A1"))->get_type(), lab);

        // The device calls A0 a cell and A1 a lab, but both nodes took lab from the root. The node
        // type therefore finds two children here, while the device's type below finds only A1.
        std::vector<U2B2_CONFIG*> by_type;
        na->get_children_by_type(lab, by_type);  // the node types: all "lab"
        EXPECT_EQ(by_type.size(), 2u);
        std::vector<U2B2_CONFIG*> by_instance;
        na->get_children_by_instance_type(lab, by_instance);  // the device's types
        EXPECT_EQ(by_instance, std::vector<U2B2_CONFIG*>{na->get_child(bcm("A1"))});
    }
    // A branch without a tree (a leaf) only sets the instance id.
    U2B2_CONFIG leaf;
    DBCM_BRANCH branch;
    branch.m_node = 42;
    leaf.create_hier_config(branch);
    EXPECT_EQ(leaf.get_instance_id(), 42);
    EXPECT_TRUE(leaf.get_children().empty());
}

// ---------------------------------------------------------------- property tables

TEST_F(U2B2ConfigTest, property_tables_per_atom_and_port) {
    const KSYM port_sym = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE), "DB_IPORT_U2B2_DATAA");
    U2B2_LOGICAL_PORT plain;
    plain.m_atom_id = 4;
    plain.m_port_id = port_sym;
    plain.m_port_offset = 2;
    U2B2_LOGICAL_PORT reg = plain;
    reg.m_is_register = true;
    U2B2_LOGICAL_PORT unreg = plain;
    unreg.m_is_unregister = true;
    // The two flags are left out of the hash, so ports that differ only in them share a bucket and
    // equality alone tells them apart.
    EXPECT_EQ(U2B2_LOGICAL_PORT_OPS::hash(plain), U2B2_LOGICAL_PORT_OPS::hash(reg));
    EXPECT_EQ(U2B2_LOGICAL_PORT_OPS::hash(plain), U2B2_LOGICAL_PORT_OPS::hash(unreg));
    // The arithmetic is unsigned and meant to wrap. With atom 4 the inner sum is 16838901; times
    // 257 that is 4327597557, which becomes 32630261 in 32 bits before the symbol id is added.
    EXPECT_EQ(U2B2_LOGICAL_PORT_OPS::hash(plain), 257u * (257u * (4u + 0x100F0F1u) + port_sym.get_id()) + 2u);
    EXPECT_FALSE(plain == reg);
    // The register flag weighs more than the unregister flag, which gives the order plain, unreg,
    // reg.
    EXPECT_TRUE(plain < reg && plain < unreg && unreg < reg);

    SMALL_TREE t(&bcm);
    U2B2_CONFIG& node = *t.root;
    // The node's own table is there from the start and is separate from the tables kept per atom
    // and per port.
    KSYM_PROPERTY_TABLE* own = node.get_properties();
    ASSERT_NE(own, nullptr);
    // On a node that is not const, asking for a table creates it the first time and returns the
    // same one afterwards. Four calls with three different keys therefore leave three entries.
    KSYM_PROPERTY_TABLE* p = node.properties(plain);
    KSYM_PROPERTY_TABLE* r = node.properties(reg);
    KSYM_PROPERTY_TABLE* u = node.properties(unreg);
    EXPECT_TRUE(p != r && r != u && p != u);  // one bucket, three tables
    EXPECT_EQ(node.properties(reg), r);
    EXPECT_EQ(node.get_port_properties().size(), 3u);
    // The port tables above all name atom 4, but they do not count as a table of the atom itself.
    EXPECT_FALSE(node.has_properties(4u));
    KSYM_PROPERTY_TABLE* a = node.properties(4u);
    EXPECT_EQ(node.properties(4u), a);
    EXPECT_TRUE(node.has_properties(4u));
    // This gives a node two levels down a table, so that the reset of the root can be seen to
    // reach it.
    t.ax->properties(9u);

    // Through a const node a missing table is an internal error and is not created.
    const U2B2_CONFIG& cnode = node;
    EXPECT_EQ(cnode.properties(4u), a);
    MSG_EXPECT_INTERNAL_ERROR_IN(cnode.properties(5u), "U2B2_CFG", "Could not get property table for atom 5",
                                 "db/u2b2/u2b2_config");
    U2B2_LOGICAL_PORT other = plain;
    other.m_port_offset = 3;
    MSG_EXPECT_INTERNAL_ERROR(cnode.properties(other), "U2B2_CFG",
                              "Could not get property table for (4,DB_IPORT_U2B2_DATAA,3)");

    // Many atoms grow the table past its first bucket count.
    for (unsigned id = 100; id < 400; ++id) node.properties(id);
    // With atom 4 the table now holds 301 entries. The first bucket count is 61, the value it goes
    // back to after the reset.
    EXPECT_GT(node.get_atom_properties().bucket_count(), 61u);
    EXPECT_TRUE(node.has_properties(399u));

    node.add_atom(4);
    node.reset();  // the subtree's tables go; the tree and the own table stay
    EXPECT_FALSE(node.has_properties(4u));
    EXPECT_FALSE(node.has_properties(plain));
    EXPECT_FALSE(t.ax->has_properties(9u));
    EXPECT_EQ(node.get_atom_properties().bucket_count(), 61u);
    EXPECT_EQ(node.get_properties(), own);
    EXPECT_EQ(node.get_children().size(), 2u);
    // reset also takes back the used mark, which removing the atoms one by one does not do.
    EXPECT_FALSE(node.is_used());
    EXPECT_FALSE(node.has_atom(4));
    EXPECT_EQ(mgr()->get_config(4), &node);  // reset leaves the manager's maps
    delete t.root;
}

// ---------------------------------------------------------------- atom types

// Atoms of given basic types; nodes are made per call and owned by the pointer.
class TEST_ABSTRACTION : public U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION, public U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE {
  public:
    // Each node counts itself in on construction and out on destruction, so a live count of zero
    // proves that every node handed out was released.
    struct NODE : U2B2_NETLIST::NODE {
        NODE(BASIC_TYPE type, int* live) : m_type(type), m_live(live) { ++*m_live; }
        ~NODE() override { --*m_live; }
        BASIC_TYPE get_basic_type() const override { return m_type; }
        BASIC_TYPE m_type;
        int* m_live;
    };
    // Each call makes a new node and marks the pointer as its owner. An id that is not in m_types
    // throws from at().
    U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> get_node(unsigned atom_id) const override {
        return {new NODE(m_types.at(atom_id), &m_live), true};
    }
    // The class is both the bridge and the netlist behind it, so it returns itself. The cast is
    // needed because the method is const but its result is not.
    U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* get_atom_netlist() const override {
        return m_has_netlist ? const_cast<TEST_ABSTRACTION*>(this) : nullptr;
    }
    std::map<unsigned, BASIC_TYPE> m_types;
    bool m_has_netlist = true;
    // It is mutable because get_node is const and still has to pass the counter to the nodes it
    // makes.
    mutable int m_live = 0;
};

// A logical port written and read back keeps its five fields and no
// terminal; a cut stream is refused.
TEST_F(U2B2ConfigTest, logical_port_stored_form) {
    using SEG = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;
    // The values are chosen to show lost width: 70000 does not fit in 16 bits and would come back
    // as 4464, and 0xFFFE is close to the top of the 16-bit range.
    U2B2_LOGICAL_PORT port;
    port.m_atom_id = 70000;
    port.m_port_id = KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE), "DB_OPORT_U2B2_COMBOUT");
    port.m_port_offset = 0xFFFE;
    port.m_is_unregister = true;
    std::vector<std::uint8_t> bytes = pdb_write_value<SEG>(port, true, "u2b2");
    U2B2_LOGICAL_PORT read;
    read.m_oterm = reinterpret_cast<const CDB_ATOM_OTERM*>(&port);  // a stale terminal goes
    pdb_read_value<SEG>(read, bytes, true, "u2b2");
    EXPECT_TRUE(read == port);
    EXPECT_FALSE(read.m_is_register);
    EXPECT_EQ(read.m_oterm, nullptr);
    // Two bytes are cut from the end, so the stream runs out before the port is complete and the
    // reader has to report an error.
    bytes.resize(bytes.size() - 2);
    EXPECT_FALSE(pdb_error_of([&] { pdb_read_value<SEG>(read, bytes, true, "u2b2"); }).empty());
}

TEST_F(U2B2ConfigTest, atom_of_type) {
    const BASIC_TYPE ff("U2B2_TEST_FF");
    const BASIC_TYPE lut("U2B2_TEST_LUT");
    TEST_ABSTRACTION netlist;
    netlist.m_types = {{1, lut}, {2, ff}, {3, lut}, {70, ff}};
    // The lookup returns an unsigned id, so its value for nothing found is -1 converted to
    // unsigned, with all bits set.
    const unsigned none = static_cast<unsigned>(-1);
    struct CASE {
        const char* name;
        std::vector<unsigned> atoms;
        BASIC_TYPE type;
        unsigned expected;  // all ones: none
        const char* error;  // null: no error
    };
    // In the last row atoms 1 and 3 are both of the type. The first sets the result to 1, and the
    // second then fails the check that no result was set yet.
    const std::vector<CASE> cases = {
        {"no atoms", {}, ff, none, nullptr},
        {"one of the type", {1, 2}, ff, 2, nullptr},
        {"none of the type", {1, 3}, ff, none, nullptr},
        {"a second of the type", {1, 2, 3}, lut, none, "return_id == -1"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        U2B2_CONFIG node(bcm("m"), bcm("t"), nullptr);
        node.set_netlist_bridge(&netlist);
        for (unsigned id : c.atoms) node.add_atom(id);
        if (c.error != nullptr) {
            MSG_EXPECT_INTERNAL_ERROR(node.get_atom_of_type(c.type), "U2B2_CFG", c.error);
        } else {
            EXPECT_EQ(node.get_atom_of_type(c.type), c.expected);
        }
        // Asking whether the type occurs is no error when it occurs twice, so the failing row
        // expects true here.
        EXPECT_EQ(node.has_atom_of_type(c.type), c.expected != none || c.error != nullptr);
        // This holds after the error case as well, so the node in hand is released when the
        // internal error leaves the search.
        EXPECT_EQ(netlist.m_live, 0);  // every node released
    }
    // This node has no atoms, so the errors show that the bridge and the netlist are checked
    // before any atom is looked at.
    U2B2_CONFIG node(bcm("m"), bcm("t"), nullptr);
    MSG_EXPECT_INTERNAL_ERROR(node.get_atom_of_type(ff), "U2B2_CFG", "bridge != NULL");
    MSG_EXPECT_INTERNAL_ERROR(node.has_atom_of_type(ff), "U2B2_CFG", "bridge != NULL");
    netlist.m_has_netlist = false;
    node.set_netlist_bridge(&netlist);
    MSG_EXPECT_INTERNAL_ERROR(node.get_atom_of_type(ff), "U2B2_CFG", "atom_netlist != NULL");
}

TEST_F(U2B2ConfigTest, auto_ptr_deletes_only_what_it_owns) {
    int live = 0;
    const BASIC_TYPE ff("U2B2_TEST_FF");
    // This node lives on the stack and accounts for one of the live count. A borrowed pointer that
    // deleted it would be destroying something that was never made with new.
    TEST_ABSTRACTION::NODE lent(ff, &live);
    {
        U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> owned(new TEST_ABSTRACTION::NODE(ff, &live), true);
        U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> borrowed(&lent, false);
        // Moving hands over the pointer and the duty to delete it. The count stays at two, the
        // lent node and the owned one, because no node is copied.
        U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> moved(std::move(owned));
        EXPECT_EQ(owned.get(), nullptr);
        EXPECT_EQ(live, 2);
    }
    EXPECT_EQ(live, 1);
}

// ---------------------------------------------------------------- locations

TEST_F(U2B2ConfigTest, locations_need_a_manager_and_a_valid_location) {
    // No manager has been made at this point. The location 0, 0, 0, 0 is valid, so only the
    // missing manager can cause the error.
    U2B2_CONFIG node;
    MSG_EXPECT_INTERNAL_ERROR_IN(node.set_location(1, U2B2_COORD(0, 0, 0, 0)), "U2B2_CFG", "mgr != NULL",
                                 "db/u2b2/u2b2_config");
    MSG_EXPECT_INTERNAL_ERROR(node.get_location(1, false), "U2B2_CFG", "mgr != NULL");
    // The manager has to exist before the next call, or that call would stop at the check above
    // and never reach the test of the location, which a single -1 makes invalid.
    mgr();
    MSG_EXPECT_INTERNAL_ERROR_IN(node.set_location(1, U2B2_COORD(1, 2, 3, -1)), "U2B2_CFG", "!location.is_invalid()",
                                 "db/u2b2/u2b2_config");
}

}  // namespace
}  // namespace u2b2_test
