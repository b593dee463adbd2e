// Name lookups of the netlist: atoms by instance name per style, boundary
// ports by name, the cache's invalidation, the unit-name map, the
// namespace-to-netlist cache and the string hash of the name maps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_debug_capture.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"

namespace {

using namespace cdb_atom_test;

TEST(CdbAtomNameHash, SeventeenTimesTheHashPlusTheSignedCharacter) {
    struct CASE {
        std::string text;
        std::uint64_t hash;
    };
    for (const CASE& k : {CASE{"", 0}, CASE{"a", 97}, CASE{"ab", 17 * 97 + 98}, CASE{"\xff", ~std::uint64_t{0}},  // -1
                          CASE{"a\xff", 17 * 97 - 1}, CASE{std::string("a\0b", 3), 97}}) {  // up to the first NUL
        EXPECT_EQ(STL_CASE_SENSITIVE_HASH_COMPARE()(k.text), k.hash) << k.text;
    }
    // Long keys wrap around in 64 bits.
    std::uint64_t expected = 0;
    const std::string long_key(40, 'z');
    for (const char ch : long_key) expected = 17 * expected + static_cast<std::uint64_t>(ch);
    EXPECT_EQ(STL_CASE_SENSITIVE_HASH_COMPARE()(long_key), expected);
}

// top [a, B, c, ports p, p' (both named "p")]; B's child [x]; B2 in top
// without child.
class CdbAtomNameCache : public ::testing::Test {
  protected:
    void SetUp() override {
        top = h.top();
        a = h.add_ff(top, "a");
        bb = h.add_blackbox(top, "B");
        c = h.add_ff(top, "c");
        child = h.add_child(bb);
        x = h.add_ff(child, "x");
    }

    HIER_BUILDER h;
    CDB_ATOM_NETLIST* top = nullptr;
    CDB_ATOM_NETLIST* child = nullptr;
    TEST_ATOM* a = nullptr;
    TEST_ATOM* c = nullptr;
    TEST_ATOM* x = nullptr;
    CDB_ATOM_BLACKBOX* bb = nullptr;
};

TEST_F(CdbAtomNameCache, AtomsByNamePerStyle) {
    EXPECT_FALSE(top->names_are_cached());
    struct CASE {
        const CDB_ATOM_NETLIST* netlist;
        const CDB_ATOM_NODE* atom;
        const CDB_ATOM_NODE* local;
        const CDB_ATOM_NODE* flatten;
    };
    for (const CASE& k : {CASE{top, a, a, a}, CASE{top, bb, bb, bb}, CASE{top, x, nullptr, x}, CASE{child, x, x, x},
                          CASE{child, a, nullptr, nullptr}}) {
        const HDB_INSTANCE_NAME* const name = k.atom->get_instance_name();
        ASSERT_NE(name, nullptr);
        SCOPED_TRACE(name->get_short_hpath(HDB_HPATH_FORMAT_SHORT));
        EXPECT_EQ(k.netlist->get_atom(name, CDB_TRAVERSE::LOCAL), k.local);
        EXPECT_EQ(k.netlist->get_atom(name, CDB_TRAVERSE::RAW), k.local);
        EXPECT_EQ(k.netlist->get_atom(name, CDB_TRAVERSE::FLATTEN), k.flatten);
    }
    EXPECT_TRUE(top->names_are_cached());
    for (CDB_TRAVERSE style : {CDB_TRAVERSE::LOCAL, CDB_TRAVERSE::FLATTEN, CDB_TRAVERSE::RAW}) {
        EXPECT_EQ(top->get_atom(nullptr, style), nullptr);
        EXPECT_EQ(top->get_atom(HIER_BUILDER::name(top, "nobody"), style), nullptr);
    }
}

TEST_F(CdbAtomNameCache, AVirtualAtomIsFoundOnlyInTheRawStyle) {
    TEST_ATOM* const v = h.add_ff(top, "v", true);
    const HDB_INSTANCE_NAME* const name = v->get_instance_name();
    EXPECT_EQ(top->get_atom(name, CDB_TRAVERSE::LOCAL), nullptr);
    EXPECT_EQ(top->get_atom(name, CDB_TRAVERSE::FLATTEN), nullptr);
    EXPECT_EQ(top->get_atom(name, CDB_TRAVERSE::RAW), v);
}

TEST_F(CdbAtomNameCache, FlattenDescendsThroughEveryBlackboxOnThePath) {
    CDB_ATOM_BLACKBOX* const bb2 = h.add_blackbox(child, "B2");
    TEST_ATOM* const z = h.add_ff(h.add_child(bb2), "z");
    EXPECT_EQ(top->get_atom(z->get_instance_name(), CDB_TRAVERSE::FLATTEN), z);
    EXPECT_EQ(child->get_atom(z->get_instance_name(), CDB_TRAVERSE::FLATTEN), z);
    EXPECT_EQ(top->get_atom(z->get_instance_name(), CDB_TRAVERSE::LOCAL), nullptr);

    // Below a plain atom, or below a blackbox without a child, there is nothing.
    HDB_NAMESPACE* const below_a = HDB_NAMESPACE::create_rooted_at(a->get_instance_name(), "rev");
    CDB_ATOM_BLACKBOX* const hollow = h.add_blackbox(top, "H");
    HDB_NAMESPACE* const below_hollow = HDB_NAMESPACE::create_rooted_at(hollow->get_instance_name(), "rev");
    for (HDB_NAMESPACE* const ns : {below_a, below_hollow}) {
        const HDB_INSTANCE_NAME* const k =
            HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "k", 0, 0, nullptr, false);
        EXPECT_EQ(top->get_atom(k, CDB_TRAVERSE::FLATTEN), nullptr);
    }
    delete below_hollow;
    delete below_a;
}

TEST_F(CdbAtomNameCache, BoundaryPortsByName) {
    CDB_ATOM_BOUNDARY_PORT* const p = h.add_input_port(child, "p");
    CDB_ATOM_BOUNDARY_PORT* const q = h.add_output_port(child, "q");
    EXPECT_EQ(child->get_boundary_port("p"), p);
    EXPECT_EQ(child->get_boundary_port("q"), q);
    EXPECT_EQ(child->get_boundary_port("x"), nullptr);  // an atom, but no port
    EXPECT_EQ(child->get_boundary_port("P"), nullptr);  // exact bytes
    EXPECT_EQ(top->get_boundary_port("p"), nullptr);

    // Two ports of one unit name: the later one in list order.
    auto* const again = new CDB_ATOM_BOUNDARY_PORT(p->get_instance_name());
    again->create_atom_info();
    child->add_node(again);
    EXPECT_EQ(child->get_boundary_port("p"), again);
    // An unnamed port is never found by name.
    child->add_node(HIER_BUILDER::make_port(CDB_ATOM_BITS_IS_INPUT, false, true));
    EXPECT_EQ(child->get_boundary_port(""), nullptr);
}

TEST_F(CdbAtomNameCache, TheCacheFollowsChangesOfTheAtomSetAndOfNames) {
    const HDB_INSTANCE_NAME* const a_name = a->get_instance_name();
    // Two atoms carrying the same name object: the later one in list order.
    TEST_ATOM* const twin = make_ff();
    twin->set_instance_name(a->get_instance_name());
    twin->create_atom_info();
    top->add_node(twin);
    EXPECT_EQ(top->get_atom(a_name, CDB_TRAVERSE::LOCAL), twin);
    EXPECT_TRUE(top->names_are_cached());

    cfg_set_value("msg_debug_level_CDB_ATOM", "2");
    msg_debug_capture_clear();
    CDB_ATOM_NODE* doomed = twin;
    top->destroy_node(doomed);
    EXPECT_FALSE(top->names_are_cached());
    EXPECT_EQ(top->get_atom(a_name, CDB_TRAVERSE::LOCAL), a);

    // An added atom drops the caches (announced when they were current).
    TEST_ATOM* const d = h.add_ff(top, "d");
    EXPECT_FALSE(top->names_are_cached());
    const std::vector<std::string> lines = debug_lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Invalidating netlist name maps"), 1);
    EXPECT_EQ(top->get_atom(d->get_instance_name(), CDB_TRAVERSE::LOCAL), d);
    cfg_clear_value("msg_debug_level_CDB_ATOM");

    // Renaming: the new name finds the atom, the old one nothing.
    HDB_INSTANCE_NAME* const renamed = HIER_BUILDER::name(top, "renamed");
    c->set_instance_name(renamed);
    EXPECT_FALSE(top->names_are_cached());
    EXPECT_EQ(top->get_atom(renamed, CDB_TRAVERSE::LOCAL), c);
    EXPECT_EQ(top->get_atom(HIER_BUILDER::name(top, "c"), CDB_TRAVERSE::LOCAL), nullptr);

    // An unnamed atom is never found.
    top->add_node(make_ff());
    EXPECT_EQ(top->get_atom(nullptr, CDB_TRAVERSE::RAW), nullptr);
    EXPECT_EQ(top->get_atom(a_name, CDB_TRAVERSE::RAW), a);
}

TEST_F(CdbAtomNameCache, UnitNameMapKeepsTheFirstAtomOfAName) {
    TEST_ATOM* const twin = make_ff();
    twin->set_instance_name(a->get_instance_name());
    twin->create_atom_info();
    top->add_node(twin);
    top->add_node(make_ff());  // unnamed: not entered
    CDB_ATOM_NETLIST::ATOM_NAME_MAP names{{"stale", nullptr}};
    top->build_atom_name_map(&names);
    EXPECT_EQ(names, (CDB_ATOM_NETLIST::ATOM_NAME_MAP{{"a", a}, {"B", bb}, {"c", c}}));
    EXPECT_FALSE(top->names_are_cached());  // the netlist's own caches are left alone
    CDB_ATOM_EXPECT_INTERNAL_ERROR(top->build_atom_name_map(nullptr), "names");
}

TEST_F(CdbAtomNameCache, NameLookupsNeedANamespace) {
    CDB_ATOM_NETLIST bare;
    EXPECT_EQ(bare.get_atom(nullptr, CDB_TRAVERSE::LOCAL), nullptr);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(bare.get_atom(a->get_instance_name(), CDB_TRAVERSE::LOCAL),
                                   "m_namespace != nullptr");
}

TEST_F(CdbAtomNameCache, NamespacesOfTheHierarchyMapToTheirNetlists) {
    CDB_ATOM_BLACKBOX* const bb2 = h.add_blackbox(child, "B2");
    CDB_ATOM_NETLIST* const inner = h.add_child(bb2);
    top->cache_namespace_to_atom_netlist_map();
    const std::map<std::string, CDB_ATOM_NETLIST*> expected{{"", top}, {"top|B", child}, {"top|B|B2", inner}};
    EXPECT_EQ(top->get_namespace_to_atom_netlist_map(), expected);

    // Built once: a netlist linked later is not seen.
    h.add_child(h.add_blackbox(top, "late"));
    top->cache_namespace_to_atom_netlist_map();
    EXPECT_EQ(top->get_namespace_to_atom_netlist_map(), expected);
    EXPECT_TRUE(child->get_namespace_to_atom_netlist_map().empty());
}

TEST_F(CdbAtomNameCache, ANetlistWithoutNamespaceStopsTheNamespaceCache) {
    CDB_ATOM_BLACKBOX* const bb2 = h.add_blackbox(child, "B2");
    CDB_ATOM_NETLIST bare;
    bb2->set_child_netlist(&bare);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(top->cache_namespace_to_atom_netlist_map(), "m_namespace != nullptr");
    // Nothing half built is kept: the next call builds again.
    EXPECT_TRUE(top->get_namespace_to_atom_netlist_map().empty());
    bb2->set_child_netlist(nullptr);
    top->cache_namespace_to_atom_netlist_map();
    EXPECT_EQ(top->get_namespace_to_atom_netlist_map().size(), 2u);
}

TEST_F(CdbAtomNameCache, ConcurrentLookupsBuildTheCacheOnce) {
    CDB_ATOM_BOUNDARY_PORT* const p = h.add_input_port(child, "p");
    cfg_set_value("msg_debug_level_CDB_ATOM", "2");
    msg_debug_capture_clear();
    std::vector<const CDB_ATOM_NODE*> found(8, nullptr);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < found.size(); ++i) {
        threads.emplace_back([&, i] { found[i] = child->get_boundary_port("p"); });
    }
    for (std::thread& t : threads) t.join();
    for (const CDB_ATOM_NODE* atom : found) EXPECT_EQ(atom, p);
    // The workaround banner comes at most once in the whole process.
    top->cache_names();
    const std::vector<std::string> lines = debug_lines();
    EXPECT_LE(std::count(lines.begin(), lines.end(), "****** HACK WARNING ******"), 1);
    cfg_clear_value("msg_debug_level_CDB_ATOM");
}

}  // namespace
