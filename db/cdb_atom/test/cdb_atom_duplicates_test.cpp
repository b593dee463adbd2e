// Duplicate output terminals from the created-from records, in both naming
// modes, and the hierarchy visit they use.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_duplicates.h"
#include "db/cdb_atom/cdb_atom_utils.h"
#include "db/cdb_atom/test/cdb_atom_debug_capture.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "platform/cfg/cfg.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/msg/msg_debug.h"

// Writes created-from records directly, as reading a netlist from storage
// does (the recording operation refuses records that close a circle).
struct CDB_ATOM_NETLIST_TEST_ACCESS {
    static void record(CDB_ATOM_NETLIST& netlist, const std::string& dup, const std::string& source) {
        netlist.m_created_from_map[dup] = source;
    }
};

namespace {

using namespace cdb_atom_test;
using PAIRS = CDB_ATOM_DUPLICATE_OTERM_PAIRS;

bool contains(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& line : lines) {
        if (line == text) return true;
    }
    return false;
}

// A top netlist in namespace "top" made the cap namespace of a current name
// manager; registers whose q output carries the register's name.
class CdbAtomDuplicates : public ::testing::Test {
  protected:
    void SetUp() override {
        mgr = std::make_unique<HDB_NAME_MGR>(h.top()->get_namespace());
        HDB_NAME_MGR::set_current(mgr.get());
        cfg_set_value("msg_debug_level_CDB_ATOM", "2");
        msg_debug_capture_clear();
    }
    void TearDown() override {
        HDB_NAME_MGR::set_current(nullptr);
        hdb_set_simple_name_mode(false);
        cfg_clear_value("msg_debug_level_CDB_ATOM");
    }

    static TEST_ATOM* reg(CDB_ATOM_NETLIST* netlist, const char* unit) {
        TEST_ATOM* const ff = HIER_BUILDER::add_ff(netlist, unit);
        out(ff)->set_instance_name(ff->get_instance_name());
        return ff;
    }
    CDB_ATOM_NETLIST& top() { return *h.top(); }
    void record(const std::string& dup, const std::string& source) {
        CDB_ATOM_NETLIST_TEST_ACCESS::record(top(), dup, source);
    }
    PAIRS build(bool follow_chains) {
        PAIRS dups;
        top().build_list_of_duplicate_oterms(&dups, follow_chains);
        return dups;
    }

    HIER_BUILDER h;
    std::unique_ptr<HDB_NAME_MGR> mgr;
};

TEST_F(CdbAtomDuplicates, ChainsResolveToTheirFirstSourceOrToTheRecordsOwn) {
    TEST_ATOM* const a = reg(&top(), "a");
    TEST_ATOM* const b = reg(&top(), "b");
    TEST_ATOM* const c = reg(&top(), "c");
    TEST_ATOM* const d = reg(&top(), "d");
    // a from b from c; d from a name the design does not hold, which was
    // made from c.
    record("top|a", "top|b");
    record("top|b", "top|c");
    record("top|d", "top|gone");
    record("top|gone", "top|c");

    // Last found first.
    EXPECT_EQ(build(true), (PAIRS{{out(d), out(c)}, {out(b), out(c)}, {out(a), out(c)}}));
    EXPECT_EQ(build(false), (PAIRS{{out(d), nullptr}, {out(b), out(c)}, {out(a), out(b)}}));
}

TEST_F(CdbAtomDuplicates, CircularRecordsEndTheWalk) {
    TEST_ATOM* const a = reg(&top(), "a");
    TEST_ATOM* const b = reg(&top(), "b");
    TEST_ATOM* const c = reg(&top(), "c");
    TEST_ATOM* const x = reg(&top(), "x");
    TEST_ATOM* const y = reg(&top(), "y");
    record("top|a", "top|b");  // a -> b -> c -> a
    record("top|b", "top|c");
    record("top|c", "top|a");
    record("top|x", "top|y");  // x <-> y
    record("top|y", "top|x");

    for (bool simple_names : {false, true}) {
        SCOPED_TRACE(simple_names ? "instance names" : "name ids");
        hdb_set_simple_name_mode(simple_names);
        const PAIRS dups = build(true);
        // Every duplicate is listed once, paired with a terminal of its
        // circle other than itself.
        ASSERT_EQ(dups.size(), 5u);
        for (const auto& [dup, source] : dups) {
            ASSERT_NE(source, nullptr);
            EXPECT_NE(dup, source);
            const bool small_circle = dup == out(x) || dup == out(y);
            EXPECT_EQ(small_circle, source == out(x) || source == out(y));
        }
        // Without chains each pairs with its own record.
        PAIRS direct = build(false);
        EXPECT_EQ(direct.size(), 5u);
        for (const auto& pair : {std::pair{out(a), out(b)}, std::pair{out(c), out(a)}, std::pair{out(y), out(x)}}) {
            EXPECT_NE(std::find(direct.begin(), direct.end(), pair), direct.end());
        }
    }
}

TEST_F(CdbAtomDuplicates, NothingToResolveLeavesTheCallersVector) {
    TEST_ATOM* const a = reg(&top(), "a");
    const PAIRS sentinel{{out(a), nullptr}};
    PAIRS dups = sentinel;
    top().build_list_of_duplicate_oterms(&dups, true);  // no records
    EXPECT_EQ(dups, sentinel);

    // A record whose two paths name the same name is dropped.
    record("top|a", "top||a");
    top().build_list_of_duplicate_oterms(&dups, true);
    EXPECT_EQ(dups, sentinel);
    EXPECT_TRUE(contains(debug_lines(), "No entries in CFM resolve to names in the design!"));

    // In simple-name mode the vector is cleared first.
    hdb_set_simple_name_mode(true);
    HIER_BUILDER plain;  // a netlist without records
    plain.top()->build_list_of_duplicate_oterms(&dups, true);
    EXPECT_TRUE(dups.empty());
    EXPECT_TRUE(contains(debug_lines(), "Calling KHD version of build_list_of_duplicate_oterms"));
}

TEST_F(CdbAtomDuplicates, TheFirstTerminalOfANameIsTheSource) {
    TEST_ATOM* const a = reg(&top(), "a");
    TEST_ATOM* const b1 = reg(&top(), "b");
    TEST_ATOM* const b2 = HIER_BUILDER::add_ff(&top(), "b2");
    out(b2)->set_instance_name(b1->get_instance_name());
    record("top|a", "top|b");
    EXPECT_EQ(build(true), (PAIRS{{out(a), out(b1)}}));
}

TEST_F(CdbAtomDuplicates, Failures) {
    reg(&top(), "a");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(top().build_list_of_duplicate_oterms(nullptr, true), "dups");
    record("top|a", "top|b");
    HDB_NAME_MGR::set_current(nullptr);
    PAIRS dups;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(top().build_list_of_duplicate_oterms(&dups, true), "hdb_mgr");
    HDB_NAME_MGR no_cap;
    HDB_NAME_MGR::set_current(&no_cap);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(top().build_list_of_duplicate_oterms(&dups, true), "cap");
    HDB_NAME_MGR::set_current(mgr.get());

    // By instance name every record must resolve.
    hdb_set_simple_name_mode(true);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(top().build_list_of_duplicate_oterms(&dups, true), "orig_iname != nullptr");
    record("top|a", "top|a");
    record("top|gone", "top|a");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(top().build_list_of_duplicate_oterms(&dups, true), "dup_iname != nullptr");
}

// top [a, B1, B2, c]; B1's child [x]; B2's child [y, z].
TEST_F(CdbAtomDuplicates, SimpleNamesSearchEveryNetlistBelow) {
    TEST_ATOM* const a = reg(&top(), "a");
    CDB_ATOM_BLACKBOX* const b1 = h.add_blackbox(&top(), "B1");
    CDB_ATOM_BLACKBOX* const b2 = h.add_blackbox(&top(), "B2");
    TEST_ATOM* const c = reg(&top(), "c");
    CDB_ATOM_NETLIST* const child1 = h.add_child(b1);
    CDB_ATOM_NETLIST* const child2 = h.add_child(b2);
    TEST_ATOM* const x = reg(child1, "x");
    TEST_ATOM* const y = reg(child2, "y");
    TEST_ATOM* const z = reg(child2, "z");

    std::vector<const CDB_ATOM_NODE*> visited;
    CDB_ATOM_UTILS::for_each_atom(top(), [&](CDB_ATOM_NODE& atom) { visited.push_back(&atom); });
    EXPECT_EQ(visited, (std::vector<const CDB_ATOM_NODE*>{a, b1, b2, c, y, z, x}));

    // Top's records reach into the children; a child's records are relative
    // to its own root.
    record("top|c", "top|B1|x");
    CDB_ATOM_NETLIST_TEST_ACCESS::record(*child2, "z", "y");
    hdb_set_simple_name_mode(true);
    // Netlists in the order of their root paths: "" (top), "top|B1", "top|B2".
    EXPECT_EQ(build(true), (PAIRS{{out(c), out(x)}, {out(z), out(y)}}));
}

}  // namespace
