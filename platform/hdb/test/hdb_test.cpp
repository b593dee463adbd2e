// Tests of the hierarchy database: paths, searches, name ids and tables,
// namespaces rooted below others, synthesized names, assignments and message
// locations.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/hdb/hdb_option.h"
#include "platform/hdb/hut_util.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// The tests build a small design in a fresh namespace, then check that paths, searches, ids and
// parent links agree with one another. The fixture creates names through the namespace's action
// point tree and keeps raw pointers to them, so the namespace must outlive their use. A second
// fixture adds an option store and makes a name manager current, because option lookups by name go
// through that manager. Further tests delete namespaces in both orders and attach source locations
// to messages.
constexpr HDB_HPATH_FORMAT_TYPE FMT = HDB_HPATH_FORMAT_SHORT;

// A design "top" with names top|u1|reg, top|u1|sub|and2 and top|u2.
class HdbDesign : public ::testing::Test {
  protected:
    // Paths are given relative to the base "top", so "u1|reg" becomes top|u1|reg. The level u1 is
    // not created by a call of its own: it arises as the missing parent of reg and is picked up
    // from there.
    void SetUp() override {
        m_ns.reset(HDB_NAMESPACE::create("rev", "top"));
        m_top = m_ns->get_action_pt_tree()->get_base();
        m_reg = make("u1|reg");
        m_and2 = make("u1|sub|and2");
        m_u2 = make("u2");
        m_u1 = m_reg->get_parent_iname(true);
    }

    // Creates or finds a name below the base of `ns`, or of the fixture's namespace when none is
    // given. The final true allows a path of several levels, and the source index 0 leaves the
    // name without a source file.
    HDB_INSTANCE_NAME* make(const char* path, HDB_NAMESPACE* ns = nullptr) {
        HDB_NAMESPACE* in = ns != nullptr ? ns : m_ns.get();
        return HDB_INSTANCE_NAME::create_name(in->get_action_pt_tree(), path, 0, 0, in->get_source_components(), true);
    }

    // Owns the names that the raw pointers below refer to; once it is reset, none of them may be
    // used.
    std::unique_ptr<HDB_NAMESPACE> m_ns;
    HDB_INSTANCE_NAME* m_top = nullptr;
    HDB_INSTANCE_NAME* m_u1 = nullptr;
    HDB_INSTANCE_NAME* m_reg = nullptr;
    HDB_INSTANCE_NAME* m_and2 = nullptr;
    HDB_INSTANCE_NAME* m_u2 = nullptr;
};

TEST_F(HdbDesign, paths_print_levels_separated_by_bars) {
    ASSERT_NE(m_reg, nullptr);
    EXPECT_EQ(m_reg->get_short_hpath(FMT), "top|u1|reg");
    // The string starts out filled to show that this overload replaces the content instead of
    // appending, and returns the same string.
    std::string out = "old content";
    EXPECT_EQ(&m_and2->get_short_hpath(out, FMT), &out);
    EXPECT_EQ(out, "top|u1|sub|and2");
    EXPECT_EQ(m_top->get_short_hpath(FMT), "top");
    EXPECT_EQ(m_ns->get_root()->get_short_hpath(FMT), "");  // the hidden root prints nothing
    EXPECT_STREQ(m_reg->get_unit_name(), "reg");
    EXPECT_STREQ(m_reg->get_unit_name_ksym().cname(), "reg");
    // A format value of 3 must raise an exception; it does not fall back to another format.
    EXPECT_THROW(m_reg->get_short_hpath(static_cast<HDB_HPATH_FORMAT_TYPE>(3)), MSG_INTERNAL_ERROR_EXCEPTION);
    // The report format spells the same levels; the pair adds the unit name.
    EXPECT_EQ(m_reg->get_short_hpath(HDB_HPATH_FORMAT_REPORT), "top|u1|reg");
    std::string path, unit;
    m_reg->get_short_hpath_pair(path, unit, FMT);
    EXPECT_EQ(path, "top|u1|reg");
    EXPECT_EQ(unit, "reg");
    EXPECT_EQ(m_reg->get_synthesized_from(), nullptr);
    EXPECT_STREQ(HDB_INSTANCE_SCHEMA::str_vertical_bar, "|");
}

TEST_F(HdbDesign, names_made_below_a_given_parent) {
    HDB_INSTANCE_NAME* made = HDB_INSTANCE_NAME::create_name_below(m_u1, "new|leaf", 0, 0, nullptr, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->get_short_hpath(FMT), "top|u1|new|leaf");
    EXPECT_EQ(HDB_INSTANCE_NAME::create_name_below(m_u1, "new|leaf", 0, 0, nullptr, false), made);
    // The last argument differs in meaning from that of create_name: here true refuses a path that
    // already exists, while false returns the existing name. Several levels are accepted with
    // false too, as "new|leaf" shows.
    EXPECT_EQ(HDB_INSTANCE_NAME::create_name_below(m_u1, "new|leaf", 0, 0, nullptr, true), nullptr);
    EXPECT_EQ(HDB_INSTANCE_NAME::create_name_below(m_u1, "reg", 0, 0, nullptr, false), m_reg);
    EXPECT_EQ(HDB_INSTANCE_NAME::create_name_below(m_u1, "a||b", 0, 0, nullptr, false), nullptr);
    EXPECT_EQ(HDB_INSTANCE_NAME::create_name_below(nullptr, "a", 0, 0, nullptr, false), nullptr);
}

TEST_F(HdbDesign, hierarchy_paths_are_relative_to_the_origin) {
    EXPECT_EQ(m_and2->get_hierarchy_path(m_top, false, FMT), "u1|sub|and2");
    EXPECT_EQ(m_and2->get_hierarchy_path(m_u1, false, FMT), "sub|and2");
    // The origin itself is left out of the path, so a name relative to itself gives an empty
    // string. With the second argument false, a name outside the origin gives the same result, so
    // an empty path alone does not tell the two apart.
    EXPECT_EQ(m_and2->get_hierarchy_path(m_and2, false, FMT), "");
    EXPECT_EQ(m_and2->get_hierarchy_path(m_ns->get_root(), false, FMT), "top|u1|sub|and2");
    EXPECT_EQ(m_and2->get_hierarchy_path(nullptr, false, FMT), "top|u1|sub|and2");
    // Not below the origin.
    EXPECT_EQ(m_and2->get_hierarchy_path(m_u2, false, FMT), "");
    // With the second argument true, a name that is not below the origin falls back to its full
    // path.
    EXPECT_EQ(m_and2->get_hierarchy_path(m_u2, true, FMT), "top|u1|sub|and2");
}

TEST_F(HdbDesign, find_in_descendants_inverts_paths) {
    for (HDB_INSTANCE_NAME* name : {m_top, m_u1, m_reg, m_and2, m_u2}) {
        // The full path starts with "top", so the search must start one level higher, at the
        // design root. The relative path starts below m_top; for m_top itself it is empty, and an
        // empty path must find the starting name.
        EXPECT_EQ(
            m_ns->get_design_root(false)->find_in_descendants(name->get_short_hpath(FMT), false, HDB_SCOPE_HIERARCHY),
            name);
        EXPECT_EQ(m_top->find_in_descendants(name->get_hierarchy_path(m_top, false, FMT), false, HDB_SCOPE_HIERARCHY),
                  name);
    }
    EXPECT_EQ(m_u1->find_in_descendants("sub|and2", false, HDB_SCOPE_HIERARCHY), m_and2);
    EXPECT_EQ(m_u1->find_in_descendants("|sub||and2", false, HDB_SCOPE_HIERARCHY), m_and2);  // empty levels skipped
    // The second argument makes the comparison ignore case; the next check repeats the search
    // without it and finds nothing.
    EXPECT_EQ(m_u1->find_in_descendants("SUB|And2", true, HDB_SCOPE_HIERARCHY), m_and2);
    EXPECT_EQ(m_u1->find_in_descendants("SUB|And2", false, HDB_SCOPE_HIERARCHY), nullptr);
    EXPECT_EQ(m_u1->find_in_descendants("sub|nope", false, HDB_SCOPE_HIERARCHY), nullptr);
    EXPECT_EQ(m_u1->find_in_descendants("u1|reg", false, HDB_SCOPE_HIERARCHY), nullptr);  // "below", not "from"
    EXPECT_EQ(m_u2->find_in_descendants("never_interned_level_xyz", false, HDB_SCOPE_HIERARCHY), nullptr);
    // The cast gives the null pointer its const char* type. A null path finds nothing, unlike the
    // empty path, which finds the starting name.
    EXPECT_EQ(m_u1->find_in_descendants(static_cast<const char*>(nullptr), false, HDB_SCOPE_HIERARCHY), nullptr);
    EXPECT_EQ(m_u1->find_in_descendants("", false, HDB_SCOPE_HIERARCHY), m_u1);
}

TEST_F(HdbDesign, name_ids_index_the_name_table_and_the_manager) {
    const std::vector<HDB_INSTANCE_NAME*>& table = m_ns->get_names();
    for (HDB_INSTANCE_NAME* name : {m_top, m_u1, m_reg, m_and2, m_u2}) {
        const unsigned id = name->get_name_id();
        // Id 0 stands for "no name", so real names start above it and both lookups of 0 give null.
        ASSERT_NE(id, 0u);
        ASSERT_LT(id, table.size());
        EXPECT_EQ(table[id], name);
        EXPECT_EQ(m_ns->get_instance_name(id), name);
        EXPECT_EQ(HDB_NAME_MGR::get_iname(id), name);
        EXPECT_EQ(name->get_namespace(), m_ns.get());
    }
    EXPECT_EQ(m_ns->get_instance_name(0), nullptr);
    // The table size is the first index past the end, so this checks the upper bound of the
    // lookup.
    EXPECT_EQ(m_ns->get_instance_name(static_cast<unsigned>(table.size())), nullptr);
    EXPECT_EQ(HDB_NAME_MGR::get_iname(0), nullptr);

    // Another namespace's names are null entries here; ids keep growing.
    const HDB_NAME_MGR mgr;
    const unsigned next = mgr.get_next_iname_id();
    std::unique_ptr<HDB_NAMESPACE> other(HDB_NAMESPACE::create("rev", "other"));
    HDB_INSTANCE_NAME* foreign = make("x", other.get());
    // At least, not equal: the base name "other" takes an id as well, before "x" is made.
    EXPECT_GE(foreign->get_name_id(), next);
    EXPECT_EQ(mgr.get_iname_id(foreign), foreign->get_name_id());
    EXPECT_EQ(mgr.get_iname_id(nullptr), 0u);
    // Ids are shared by all namespaces, but a namespace's own lookup answers only for its own
    // names. The manager's static lookup finds names of either namespace.
    EXPECT_EQ(m_ns->get_instance_name(foreign->get_name_id()), nullptr);
    // The id is saved first because the name object goes away with its namespace on the next line.
    const unsigned foreign_id = foreign->get_name_id();
    other.reset();
    EXPECT_EQ(HDB_NAME_MGR::get_iname(foreign_id), nullptr);  // deleted names are gone, ids not reused
    EXPECT_GT(mgr.get_next_iname_id(), foreign_id);
}

TEST_F(HdbDesign, create_name_finds_existing_names_and_refuses_bad_ones) {
    HDB_ACTION_PT_TREE* tree = m_ns->get_action_pt_tree();
    // The size is taken before the repeated calls to show that finding an existing name adds no
    // table entry.
    const std::size_t count = m_ns->get_names().size();
    EXPECT_EQ(make("u1|reg"), m_reg);
    EXPECT_EQ(HDB_INSTANCE_NAME::create_name(tree, "u2", 0, 0, nullptr, false), m_u2);
    EXPECT_EQ(m_ns->get_names().size(), count);
    // Creation refuses an empty path and an empty level in the middle, at the front or at the end.
    // Searching is more lenient: find_in_descendants skips empty levels.
    for (const char* bad : {"", "a||b", "|a", "a|"}) {
        EXPECT_EQ(HDB_INSTANCE_NAME::create_name(tree, bad, 0, 0, nullptr, true), nullptr) << bad;
    }
    EXPECT_EQ(HDB_INSTANCE_NAME::create_name(tree, "a|b", 0, 0, nullptr, false), nullptr);  // one unit name only
    EXPECT_EQ(HDB_INSTANCE_NAME::create_name(tree, nullptr, 0, 0, nullptr, false), nullptr);
    EXPECT_EQ(HDB_INSTANCE_NAME::create_name(nullptr, "a", 0, 0, nullptr, false), nullptr);

    HDB_INSTANCE_NAME* user =
        HDB_INSTANCE_NAME::create_name(tree, "user_reg", HDB_INSTANCE_NAME_FLAG_USER_ENTERED, 0, nullptr, false);
    EXPECT_EQ(user->get_flags(), static_cast<unsigned>(HDB_INSTANCE_NAME_FLAG_USER_ENTERED));
}

TEST_F(HdbDesign, synthesized_names_are_siblings_that_know_their_origin) {
    // The returned index is what ties a name to its file: it is passed on as the fourth argument
    // of create_name. The true marks the file as encrypted, which the name then reports.
    const unsigned encrypted = m_ns->get_source_components()->add_source_file("/ip/secret.v", true);
    HDB_INSTANCE_NAME* ip = HDB_INSTANCE_NAME::create_name(m_ns->get_action_pt_tree(), "ip_reg", 0, encrypted,
                                                           m_ns->get_source_components(), false);
    EXPECT_TRUE(ip->is_from_encrypted_file());
    EXPECT_FALSE(m_reg->is_from_encrypted_file());

    bool created = false;
    // The new name is a sibling of its source: the suffix is joined to the unit name with "~", so
    // reg and "copy" give reg~copy below the same parent u1. `created` tells a new name from one
    // that was found.
    HDB_INSTANCE_NAME* copy = HDB_INSTANCE_NAME::create_synthesized_name(m_reg, "copy", true, true, &created);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(created);
    EXPECT_EQ(copy->get_short_hpath(FMT), "top|u1|reg~copy");
    EXPECT_EQ(copy->get_original_iname(), m_reg);
    EXPECT_EQ(m_reg->get_original_iname(), m_reg);
    EXPECT_EQ(m_ns->get_instance_name(copy->get_name_id()), copy);

    // The third argument asks for a fresh name. As reg~copy is taken, a number is added, giving
    // reg~copy_1. With false, the next call returns the existing reg~copy and sets `created` to
    // false.
    HDB_INSTANCE_NAME* second = HDB_INSTANCE_NAME::create_synthesized_name(m_reg, "copy", true, true);
    EXPECT_EQ(second->get_short_hpath(FMT), "top|u1|reg~copy_1");
    EXPECT_EQ(HDB_INSTANCE_NAME::create_synthesized_name(m_reg, "copy", false, true, &created), copy);
    EXPECT_FALSE(created);
    // A copy of a copy goes back to the first name.
    HDB_INSTANCE_NAME* copy_of_copy = HDB_INSTANCE_NAME::create_synthesized_name(copy, "copy", true, true);
    // The suffix is added to the unit name of the copy, giving reg~copy~copy, while the origin
    // skips the copy in between and leads straight to reg.
    EXPECT_EQ(copy_of_copy->get_short_hpath(FMT), "top|u1|reg~copy~copy");
    EXPECT_EQ(copy_of_copy->get_original_iname(), m_reg);
    // The source goes with the name only when asked.
    EXPECT_TRUE(HDB_INSTANCE_NAME::create_synthesized_name(ip, "dup", true, true)->is_from_encrypted_file());
    EXPECT_FALSE(HDB_INSTANCE_NAME::create_synthesized_name(ip, "dup", true, false)->is_from_encrypted_file());

    EXPECT_EQ(HDB_INSTANCE_NAME::create_synthesized_name(nullptr, "copy", true, true), nullptr);
    EXPECT_EQ(HDB_INSTANCE_NAME::create_synthesized_name(m_reg, nullptr, true, true), nullptr);
    // The hidden root cannot be copied, and a suffix with a bar is refused because it would split
    // the unit name into two levels.
    EXPECT_EQ(HDB_INSTANCE_NAME::create_synthesized_name(m_ns->get_root(), "copy", true, true), nullptr);
    EXPECT_EQ(HDB_INSTANCE_NAME::create_synthesized_name(m_reg, "a|b", true, true), nullptr);
}

// A partition namespace rooted at top|u1.
TEST_F(HdbDesign, namespaces_rooted_below_another) {
    // The new namespace has no base of its own: its root is m_u1, a name that still belongs to
    // m_ns. Names made in it therefore print the full path from "top", yet belong to the
    // partition.
    std::unique_ptr<HDB_NAMESPACE> part(HDB_NAMESPACE::create_rooted_at(m_u1, "rev"));
    ASSERT_NE(part, nullptr);
    HDB_INSTANCE_NAME* x = make("blk|x", part.get());
    ASSERT_NE(x, nullptr);
    HDB_INSTANCE_NAME* blk = x->get_parent_iname(true);
    EXPECT_EQ(x->get_short_hpath(FMT), "top|u1|blk|x");
    EXPECT_EQ(x->get_namespace(), part.get());
    EXPECT_EQ(part->get_root(), m_u1);
    EXPECT_EQ(part->get_rooted_at(), m_u1);
    EXPECT_EQ(part->get_parent_namespace(), m_ns.get());
    EXPECT_EQ(part->get_design_root(false), m_ns->get_root());
    EXPECT_EQ(blk->get_parent_iname(true), m_u1);
    // The argument decides whether the walk may leave the namespace: true continues from blk to
    // u1, false stops at blk.
    EXPECT_EQ(blk->get_parent_iname(false), nullptr);  // the namespace's border
    EXPECT_EQ(x->get_hierarchy_path(part->get_root(), false, FMT), "blk|x");
    EXPECT_EQ(part->get_root()->find_in_descendants("blk|x", false, HDB_SCOPE_HIERARCHY), x);
    EXPECT_EQ(m_ns->get_design_root(false)->find_in_descendants("top|u1|blk|x", false, HDB_SCOPE_HIERARCHY), x);
    // Namespace scope does not descend into names of another namespace, so the path found just
    // above under hierarchy scope is missed here. The next check shows that the namespace's own
    // names are still found.
    EXPECT_EQ(m_top->find_in_descendants("u1|blk|x", false, HDB_SCOPE_NAMESPACE), nullptr);
    EXPECT_EQ(m_top->find_in_descendants("u1|reg", false, HDB_SCOPE_NAMESPACE), m_reg);
    // A name of the parent namespace cannot be made inside the partition's names.
    EXPECT_EQ(make("u1|blk|y"), nullptr);
    // Being reachable through the tree does not put x in the parent's table; a name is listed only
    // by the namespace it belongs to.
    EXPECT_EQ(m_ns->get_instance_name(x->get_name_id()), nullptr);
    EXPECT_EQ(part->get_instance_name(x->get_name_id()), x);

    // Deleting the partition takes its names out of the parent tree.
    part.reset();
    // The check goes through m_u1, since blk and x were deleted with the partition. The second
    // search shows that u1 keeps its own children.
    EXPECT_EQ(m_u1->find_child("blk"), nullptr);
    EXPECT_EQ(m_u1->find_in_descendants("reg", false, HDB_SCOPE_HIERARCHY), m_reg);
    EXPECT_EQ(HDB_NAMESPACE::create_rooted_at(nullptr, "rev"), nullptr);
}

TEST_F(HdbDesign, deleting_the_parent_namespace_cuts_off_the_ones_below) {
    std::unique_ptr<HDB_NAMESPACE> part(HDB_NAMESPACE::create_rooted_at(m_u2, "rev"));
    HDB_INSTANCE_NAME* x = make("x", part.get());
    // The opposite order of deletion: the upper namespace goes first. The name x survives because
    // `part` owns it, but its links upward are cleared, so its path shrinks from top|u2|x to x.
    m_ns.reset();
    EXPECT_EQ(x->get_parent_iname(true), nullptr);
    EXPECT_EQ(x->get_short_hpath(FMT), "x");
    EXPECT_EQ(part->get_root(), nullptr);
    EXPECT_EQ(part->get_parent_namespace(), nullptr);
    EXPECT_EQ(part->get_design_root(false), nullptr);
    // The argument states whether a design root is required: true raises an exception when there
    // is none, false returns null.
    EXPECT_THROW(part->get_design_root(true), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_EQ(make("y", part.get()), nullptr);  // no base to make names below
}

TEST(HdbNamespace, global_namespace_and_modes) {
    HDB_NAMESPACE* global = hdb_get_global_namespace();
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(hdb_get_global_namespace(), global);
    EXPECT_EQ(global->get_namespace(), global);
    HDB_INSTANCE_NAME* a = HDB_INSTANCE_NAME::create_name(global->get_action_pt_tree(), "lone|a", 0, 0, nullptr, true);
    // The global namespace has no named base level, so the path begins with the first level given.
    EXPECT_EQ(a->get_short_hpath(FMT), "lone|a");
    EXPECT_EQ(global->get_instance_name(a->get_name_id()), a);

    EXPECT_FALSE(hdb_is_simple_name_mode());
    hdb_set_simple_name_mode(true);
    EXPECT_TRUE(hdb_is_simple_name_mode());
    // The mode is held outside any fixture and would carry over into other tests, so it is put
    // back to the value that the first check expects.
    hdb_set_simple_name_mode(false);
}

TEST_F(HdbDesign, chips_answer_short_names_and_devices) {
    EXPECT_EQ(m_ns->get_chip(), nullptr);
    HDB_CHIP chip("chip0", DEV_DEVICE_SYN_J300);
    // The chip is a local variable, so the namespace only borrows the pointer; set_chip does not
    // pass on ownership.
    m_ns->set_chip(&chip);
    ASSERT_EQ(m_ns->get_chip(), &chip);
    std::string out = "untouched";
    EXPECT_EQ(m_ns->get_chip()->get_short_name_db()->get_short_name(m_and2, out), "and2");
    // A null name leaves the output string as it was, so the result is still "and2" from the call
    // before.
    EXPECT_EQ(chip.get_short_name_db()->get_short_name(nullptr, out), "and2");
    EXPECT_EQ(chip.get_device(), DEV_DEVICE_SYN_J300);
}

// ---------------------------------------------------------------- assignments

class HdbAssignments : public HdbDesign {
  protected:
    // The base fixture must run first, because the manager is built over its namespace. Lookups by
    // name find the options through the current manager, so it has to be set before a test body
    // starts.
    void SetUp() override {
        HdbDesign::SetUp();
        m_mgr = std::make_unique<HDB_NAME_MGR>(m_ns.get(), &m_options);
        HDB_NAME_MGR::set_current(m_mgr.get());
    }
    // Runs before the fixture's members are destroyed, so the current manager is unset while m_mgr
    // is still alive, or already null if the test reset it.
    void TearDown() override { HDB_NAME_MGR::set_current(nullptr); }

    // Declared before m_mgr, which holds its address: members are destroyed in reverse order, so
    // the manager goes first.
    HDB_OPTION_INTERFACE m_options;
    std::unique_ptr<HDB_NAME_MGR> m_mgr;
};

using TEXT_OPTION = HDB_DERIVED_OPTION<std::string>;
using INT_OPTION = HDB_DERIVED_OPTION<int>;

TEST_F(HdbAssignments, project_options_family_and_seed) {
    ASSERT_EQ(hdb_get_current_name_mgr(), m_mgr.get());
    HDB_OPTION_INTERFACE* options = hdb_get_current_name_mgr()->get_option_interface();
    EXPECT_EQ(TEXT_OPTION::get_single_option(options, ACF_VARIABLE_FAMILY, true), nullptr);

    m_options.set_option(ACF_VARIABLE_FAMILY, "Jadeon");
    m_options.set_option(ACF_VARIABLE_SYNTHESIS_SEED, 12);
    const TEXT_OPTION* family = TEXT_OPTION::get_single_option(options, ACF_VARIABLE_FAMILY, true);
    ASSERT_NE(family, nullptr);
    EXPECT_EQ(family->get_value(), "Jadeon");
    EXPECT_EQ(INT_OPTION::get_single_option(options, ACF_VARIABLE_FAMILY, true), nullptr);  // no integer
    const INT_OPTION* seed = INT_OPTION::get_single_option(options, ACF_VARIABLE_SYNTHESIS_SEED, true);
    ASSERT_NE(seed, nullptr);
    EXPECT_EQ(seed->get_value(), 12);
    // A value set as an integer can also be read as text, so 12 reads back as "12".
    EXPECT_EQ(TEXT_OPTION::get_single_option(options, ACF_VARIABLE_SYNTHESIS_SEED, true)->get_value(), "12");

    // Setting again replaces the value behind the same option.
    m_options.set_option(ACF_VARIABLE_FAMILY, "Wyvernel");
    EXPECT_EQ(family->get_value(), "Wyvernel");
    // The whole text must be an integer: a leading sign is accepted, but "7x" fails on its last
    // character and the empty text has no digits. 99999999999 has digits only, yet exceeds the
    // largest 32-bit int, 2147483647, and is refused instead of being cut down.
    const struct {
        const char* text;
        bool is_integer;
        int value;
    } seeds[] = {{"-3", true, -3}, {"+7", true, 7}, {"7x", false, 0}, {"", false, 0}, {"99999999999", false, 0}};
    for (const auto& s : seeds) {
        m_options.set_option(ACF_VARIABLE_SYNTHESIS_SEED, s.text);
        const INT_OPTION* o = INT_OPTION::get_single_option(options, ACF_VARIABLE_SYNTHESIS_SEED, true);
        EXPECT_EQ(o != nullptr, s.is_integer) << s.text;
        // EXPECT_EQ lets the test go on after a failure, so the pointer still has to be checked
        // before it is used.
        if (o != nullptr) {
            EXPECT_EQ(o->get_value(), s.value);
        }
    }
    EXPECT_TRUE(m_options.remove_option(ACF_VARIABLE_FAMILY));
    EXPECT_FALSE(m_options.remove_option(ACF_VARIABLE_FAMILY));
    EXPECT_EQ(TEXT_OPTION::get_single_option(options, ACF_VARIABLE_FAMILY, true), nullptr);
    // The cast picks the overload that takes an option interface; there is another for instance
    // names, and a bare nullptr fits both.
    EXPECT_EQ(
        TEXT_OPTION::get_single_option(static_cast<const HDB_OPTION_INTERFACE*>(nullptr), ACF_VARIABLE_FAMILY, true),
        nullptr);
}

TEST_F(HdbAssignments, name_options_exact_and_inherited) {
    m_options.set_name_option(m_u1, ACF_VARIABLE_CREATED_FROM, "top|old_u1");
    // The value is one text, returned as it was set; its comma and parentheses are not
    // interpreted.
    m_options.set_name_option(m_reg, ACF_VARIABLE_CREATED_FROM, "q(top|old_reg), top|old2");
    m_options.set_option(ACF_VARIABLE_CREATED_FROM, "project");

    EXPECT_EQ(TEXT_OPTION::get_single_option(m_reg, ACF_VARIABLE_CREATED_FROM, true)->get_value(),
              "q(top|old_reg), top|old2");
    EXPECT_EQ(TEXT_OPTION::get_single_option(m_and2, ACF_VARIABLE_CREATED_FROM, true), nullptr);
    // With false, the lookup climbs the ancestors: and2 and sub have no value, so the one on u1 is
    // used. For u2 neither it nor top has one, and the search ends at the project-wide value. With
    // true, only the name itself counts, and the project value is not used either.
    EXPECT_EQ(TEXT_OPTION::get_single_option(m_and2, ACF_VARIABLE_CREATED_FROM, false)->get_value(), "top|old_u1");
    EXPECT_EQ(TEXT_OPTION::get_single_option(m_u2, ACF_VARIABLE_CREATED_FROM, false)->get_value(), "project");
    EXPECT_EQ(TEXT_OPTION::get_single_option(static_cast<const HDB_INSTANCE_NAME*>(nullptr), ACF_VARIABLE_CREATED_FROM,
                                             false),
              nullptr);
    EXPECT_TRUE(m_options.remove_name_option(m_reg, ACF_VARIABLE_CREATED_FROM));
    EXPECT_EQ(TEXT_OPTION::get_single_option(m_reg, ACF_VARIABLE_CREATED_FROM, true), nullptr);

    // Without a current manager (or without its interface) nothing is assigned.
    m_mgr->set_option_interface(nullptr);
    EXPECT_EQ(TEXT_OPTION::get_single_option(m_u1, ACF_VARIABLE_CREATED_FROM, true), nullptr);
    // Destroying the manager that is current also unsets it, so the getter returns null and not a
    // stale pointer.
    m_mgr.reset();
    EXPECT_EQ(hdb_get_current_name_mgr(), nullptr);
}

TEST_F(HdbAssignments, location_options_carry_their_chip) {
    HDB_CHIP chip("chip0", DEV_DEVICE_SYN_W100);
    m_options.set_location_option(m_reg, "LCELL_X1_Y2_N0", &chip);
    const HDB_LOCATION_OPTION* loc = HDB_LOCATION_OPTION::get_option(m_reg, true);
    ASSERT_NE(loc, nullptr);
    EXPECT_EQ(loc->get_value(), "LCELL_X1_Y2_N0");
    EXPECT_EQ(loc->get_chip(), &chip);
    EXPECT_EQ(HDB_LOCATION_OPTION::get_option(m_and2, true), nullptr);
    m_options.set_location_option(m_u1, "REGION_A", nullptr);
    // Location options inherit in the same way: and2 has none, so the one set on u1 applies,
    // together with its null chip.
    EXPECT_EQ(HDB_LOCATION_OPTION::get_option(m_and2, false)->get_value(), "REGION_A");
    EXPECT_EQ(HDB_LOCATION_OPTION::get_option(m_and2, false)->get_chip(), nullptr);
    EXPECT_EQ(HDB_LOCATION_OPTION::get_option(nullptr, false), nullptr);
}

TEST_F(HdbDesign, message_locations_of_a_name_and_its_ancestors) {
    HDB_SOURCE_COMPONENTS* sources = m_ns->get_source_components();
    const unsigned top_file = sources->add_source_file("/src/top.v", false);
    const unsigned leaf_file = sources->add_source_file("/src/leaf.v", false);
    EXPECT_EQ(sources->get_source_file(99), nullptr);
    // "mid" is made first so that it carries its own file. Making "mid|leaf" then finds it as the
    // parent, and leaf_file goes to the leaf alone.
    HDB_INSTANCE_NAME* mid =
        HDB_INSTANCE_NAME::create_name(m_ns->get_action_pt_tree(), "mid", 0, top_file, sources, false);
    HDB_ACTION_PT_TREE* tree = m_ns->get_action_pt_tree();
    HDB_INSTANCE_NAME* leaf = HDB_INSTANCE_NAME::create_name(tree, "mid|leaf", 0, leaf_file, sources, true);
    ASSERT_EQ(leaf->get_parent_iname(true), mid);

    MSG_W msg;
    EXPECT_TRUE(HUT_UTIL::add_iname_and_ancestors_location_to_msg(&msg, leaf));
    // The walk passes leaf, mid and top, but top has no source file, so two entries remain, the
    // leaf's first.
    const std::vector<HUT_MSG_LOCATION> expected = {{"/src/leaf.v", "top|mid|leaf"}, {"/src/top.v", "top|mid"}};
    EXPECT_EQ(HUT_UTIL::get_msg_locations(&msg), expected);
    // Names without sources add nothing.
    MSG_W other;
    EXPECT_FALSE(HUT_UTIL::add_iname_and_ancestors_location_to_msg(&other, m_and2));
    EXPECT_TRUE(HUT_UTIL::get_msg_locations(&other).empty());
    EXPECT_FALSE(HUT_UTIL::add_iname_and_ancestors_location_to_msg(nullptr, leaf));
    EXPECT_FALSE(HUT_UTIL::add_iname_and_ancestors_location_to_msg(&other, nullptr));
    // The table is keyed by address, so the entry is removed while `msg` still exists. `other`
    // needs no clearing, since nothing was added for it.
    HUT_UTIL::clear_msg_locations(&msg);
    EXPECT_TRUE(HUT_UTIL::get_msg_locations(&msg).empty());
}

}  // namespace
