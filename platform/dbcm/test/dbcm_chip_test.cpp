// Tests of the configuration model: the device's tree and intents, chip
// settings through instance handles, the hierarchy dump and the scripted
// constraint solver.
#include "platform/dbcm/dbcm_chip.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/cut/cut_dev_dygr_dbcm_util.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

// The prefix keeps these names apart from the ones the builder makes itself, such as "n9" and
// "X2Y2", which the tests spell without it. The expected dumps below have to repeat it.
BCM sym(const std::string& name) { return BCM("dbcm_chip_test_" + name); }

// A lab with two cells; cells have a custom "mode" (a, b; default a) and a
// 4-bit direct "mask".
struct DEVICE {
    // Both cells have the type "cell", so one definition of each attribute serves the two of them,
    // while the lab's type gets none.
    DEVICE() {
        DBCM_DEVICE_BUILDER b;
        lab = b.add_node(-1, sym("lab"), sym("LAB"));
        cell0 = b.add_node(lab, sym("cell"), sym("C0"));
        cell1 = b.add_node(lab, sym("cell"), sym("C1"));
        b.add_custom_attribute(sym("cell"), sym("mode"), {sym("a"), sym("b")}, sym("a"));
        b.add_direct_attribute(sym("cell"), sym("mask"), 4);
        // Only the second cell is placed, so lookups have one location that answers (77) and
        // others that do not.
        b.place_instance(cell1, 77);
        device = b.build();
    }
    // The tests pass the raw pointer on to chips, so a DEVICE is declared ahead of the chips that
    // use it and is destroyed after them.
    std::unique_ptr<DBCM_DEVICE> device;
    int lab = -1, cell0 = -1, cell1 = -1;
};

TEST(DbcmChip, device_intents_and_locations) {
    DEVICE d;
    const DBCM_INTENT_INSTANCE* cell = d.device->get_intent_instance(d.cell1);
    // An ASSERT rather than an EXPECT, because the lines below dereference the pointer and must
    // not run when it is null.
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->get_type(), sym("cell"));
    EXPECT_EQ(cell->get_name(), sym("C1"));
    const DBCM_ATTRIBUTE_DEFINITION* mode = cell->get_attribute_definition(sym("mode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_TRUE(mode->is_custom());
    EXPECT_EQ(mode->m_legal_values, (std::vector<BCM>{sym("a"), sym("b")}));
    EXPECT_EQ(mode->m_default, sym("a"));
    EXPECT_EQ(cell->get_attribute_definition(sym("mask"))->get_width(), 4u);
    EXPECT_EQ(cell->get_attribute_definition(sym("none")), nullptr);
    // The lab was given no attributes, yet its instance still has an intent, one with an empty set
    // of definitions.
    EXPECT_TRUE(d.device->get_intent_instance(d.lab)->get_intent()->get_attribute_definitions().empty());
    // The device has three nodes, so 99 is out of range and answers null instead of failing.
    EXPECT_EQ(d.device->get_intent_instance(99), nullptr);
    EXPECT_EQ(d.device->get_instance_id_at(77), d.cell1);
    EXPECT_EQ(d.device->get_instance_id_at(78), DBCM_TREE::INVALID);
    EXPECT_EQ(d.device->get_intent_instance_at(77), cell);
    // The instance id fills the upper 32 bits and the symbol's id the lower ones: instance 3 and a
    // symbol with id 5 would give 3 * 4294967296 + 5 = 12884901893.
    EXPECT_EQ(DBCM_DEVICE::get_setting_handle(3, sym("mode")),
              (std::int64_t{3} << 32) | static_cast<std::int64_t>(sym("mode").get_id()));
}

// An instance name's (x, y, z): its first place in (x, y, z) order.
TEST(DbcmChip, instance_locations_by_name) {
    DBCM_DEVICE_BUILDER b;
    const std::int32_t tap = b.add_node(-1, sym("tap"), sym("T0"));
    b.add_node(-1, sym("tap"), sym("T1"));
    b.place_instance_at(tap, 3, 2, 9);
    // Placed second but first in order: x decides before y, and 1 is less than 3 even though 5 is
    // greater than 2. A lookup that returned the first place added would give (3, 2, 9).
    b.place_instance_at(tap, 1, 5, 0);
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    std::int32_t x = -1, y = -1, z = -1;
    EXPECT_TRUE(device->get_instance_location(sym("T0").get_symbol(), &x, &y, &z));
    EXPECT_EQ(std::vector<std::int32_t>({x, y, z}), std::vector<std::int32_t>({1, 5, 0}));
    EXPECT_FALSE(device->get_instance_location(sym("T1").get_symbol(), &x, &y, &z)) << "never placed";
    // x still holds the 1 of the earlier successful call, which shows that the failed lookup wrote
    // nothing.
    EXPECT_EQ(x, 1) << "outputs untouched";
    // The place that the lookup by name passes over still leads back to its instance.
    EXPECT_EQ(device->get_instance_id_at(3, 2, 9), tap);
}

TEST(DbcmChip, settings_through_handles) {
    DEVICE d;
    DBCM_CHIP chip(d.device.get());
    DBCM_INSTANCE lab = chip.get_instance(d.lab);
    ASSERT_TRUE(lab.is_valid());
    EXPECT_TRUE(lab.has_child_instance(sym("C1")));
    EXPECT_FALSE(lab.get_parent_instance().is_valid());  // a root
    DBCM_INSTANCE c0 = chip.get_instance(d.cell0);
    ASSERT_TRUE(c0.is_valid());
    EXPECT_EQ(c0.get_parent_instance().get_id(), d.lab);
    EXPECT_FALSE(chip.get_instance(99).is_valid());

    // Four bits with only bit 0 set; the dump at the end prints them as 0001, so bit 0 is the
    // rightmost digit.
    KTL_BOOL_VECTOR four(4, false);
    four.set(0);
    // One attempt to write a setting. `custom` picks the call: set_symbol uses `value`, set_bitvec
    // uses `width`, and the other field is ignored.
    struct CASE {
        const char* name;
        bool custom;
        BCM attr;
        BCM value;
        std::uint32_t width;
        bool accepted;
    };
    // The cases pair each kind of write with an attribute that takes it, with one of the other
    // kind, and with a wrong value or width, such as 3 bits for the 4-bit mask.
    const std::vector<CASE> cases = {
        {"legal value", true, sym("mode"), sym("b"), 0, true},
        {"illegal value", true, sym("mode"), sym("c"), 0, false},
        {"symbol on a direct attribute", true, sym("mask"), sym("a"), 0, false},
        {"unknown attribute", true, sym("none"), sym("a"), 0, false},
        {"bits of the width", false, sym("mask"), BCM(), 4, true},
        {"bits of another width", false, sym("mask"), BCM(), 3, false},
        {"bits on a custom attribute", false, sym("mode"), BCM(), 4, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A new chip for each case, so that a setting accepted in one case cannot make the queries
        // of the next one true.
        DBCM_CHIP fresh(d.device.get());
        DBCM_INSTANCE cell = fresh.get_instance(d.cell0);
        const bool done =
            c.custom ? cell.set_symbol(c.attr, c.value) : cell.set_bitvec(c.attr, KTL_BOOL_VECTOR(c.width));
        EXPECT_EQ(done, c.accepted);
        // An accepted write shows up under its own kind of query only, and a refused one under
        // neither.
        EXPECT_EQ(cell.custom_attr_exists_and_set(c.attr), c.accepted && c.custom);
        EXPECT_EQ(cell.direct_attr_exists_and_set(c.attr), c.accepted && !c.custom);
    }

    // Every copy writes the chip's one model; a later setting wins.
    DBCM_INSTANCE copy = lab.get_child_instance(sym("C0"));
    // `copy` was reached by name through the lab and `c0` by id. They stand for one instance, so
    // the write of b through c0 below replaces this a.
    ASSERT_TRUE(copy.set_symbol(sym("mode"), sym("a")));
    ASSERT_TRUE(c0.set_symbol(sym("mode"), sym("b")));
    ASSERT_TRUE(c0.set_bitvec(sym("mask"), four));
    EXPECT_EQ(copy.get_symbol(sym("mode")), sym("b"));
    // A value the caller has checked is written as it is; an invalid handle writes nothing.
    EXPECT_TRUE(copy.set_accepted_symbol(sym("mode"), sym("a")));
    // Read through the other handle, so the checked-value write is seen to reach the shared model
    // as well.
    EXPECT_EQ(c0.get_symbol(sym("mode")), sym("a"));
    EXPECT_FALSE(DBCM_INSTANCE().set_accepted_symbol(sym("mode"), sym("a")));
    // Back to b after the write of a above, because the expected dump shows b.
    ASSERT_TRUE(c0.set_symbol(sym("mode"), sym("b")));
    // Cells of one type share definitions but not settings: writing C0 leaves C1 unset.
    EXPECT_FALSE(chip.get_instance(d.cell1).custom_attr_exists_and_set(sym("mode")));

    std::ostringstream dump;
    chip.write_heir_debug_file(dump, d.lab);
    const std::string p = "dbcm_chip_test_";
    // Each level is indented by two spaces and settings stand one level below their instance. C1
    // holds no settings, so only its own line is printed, without the default of "mode".
    EXPECT_EQ(dump.str(), p + "LAB " + p + "lab [" + std::to_string(d.lab) + "]\n" +               //
                              "  " + p + "C0 " + p + "cell [" + std::to_string(d.cell0) + "]\n" +  //
                              "    " + p + "mode = " + p + "b\n" +                                 //
                              "    " + p + "mask = 0001\n" +                                       //
                              "  " + p + "C1 " + p + "cell [" + std::to_string(d.cell1) + "]\n");
}

// A handle's branch is its node's, with the absolute offsets the tree gives,
// however the handle was reached; an invalid handle's is the empty branch.
TEST(DbcmChip, handle_branches_are_the_trees) {
    // The two nodes get different offsets, so a branch that took its parent's values or added the
    // two up would show: the sum for the cell would be {10, 2}, not {6, 3}.
    DBCM_DEVICE_BUILDER b;
    const std::int32_t lab = b.add_node(-1, sym("lab"), sym("LAB"), {4, -1}, {2});
    const std::int32_t cell = b.add_node(lab, sym("cell"), sym("C0"), {6, 3}, {-1});
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    DBCM_CHIP chip(device.get());
    // The same node reached by id and by name from its parent; both handles must give equal
    // branches.
    for (const DBCM_INSTANCE& handle :
         {chip.get_instance(cell), chip.get_instance(lab).get_child_instance(sym("C0"))}) {
        const DBCM_BRANCH branch = handle.get_branch();
        EXPECT_EQ(branch.m_node, cell);
        EXPECT_EQ(branch.m_tree, nullptr) << "a leaf";
        EXPECT_EQ(branch.m_index_offsets, (std::vector<std::int32_t>{6, 3}));
        EXPECT_EQ(branch.m_sub_offsets, (std::vector<std::int32_t>{-1}));
    }
    const DBCM_BRANCH root = chip.get_instance(lab).get_branch();
    // The root has a child, so its branch carries the device's tree, where the leaf above had
    // null.
    EXPECT_EQ(root.m_tree, device->get_tree());
    EXPECT_EQ(root.m_index_offsets, (std::vector<std::int32_t>{4, -1}));
    // Three ways to an invalid handle: a default-made one, an id outside the device and a child
    // name that does not exist.
    for (const DBCM_INSTANCE& invalid :
         {DBCM_INSTANCE(), chip.get_instance(99), chip.get_instance(lab).get_child_instance(sym("none"))}) {
        EXPECT_EQ(invalid.get_branch().m_node, -1);
        EXPECT_TRUE(invalid.get_branch().m_index_offsets.empty());
    }
}

// An instance holding more settings than its first block keeps each one:
// written out of symbol order, kept when missing-only, overwritten, and
// removed from the middle.
TEST(DbcmChip, many_settings_of_one_instance) {
    DBCM_DEVICE_BUILDER b;
    const std::int32_t node = b.add_node(-1, sym("wide"), sym("W"));
    std::vector<BCM> attributes;
    // Seven attributes are defined but only five get written, which leaves attr2 and attr4 to show
    // that unwritten ones stay unset.
    for (int i = 0; i < 7; ++i) {
        attributes.push_back(sym("attr" + std::to_string(i)));
        b.add_custom_attribute(sym("wide"), attributes.back(), {sym("x"), sym("y")}, sym("x"));
    }
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    DBCM_CHIP chip(device.get());
    DBCM_INSTANCE w = chip.get_instance(node);
    // The order 5, 1, 6, 0, 3 makes later writes land before, between and after settings already
    // held.
    for (const int i : {5, 1, 6, 0, 3}) EXPECT_TRUE(w.set_symbol_if_valid_and_missing(attributes[i], sym("x")));
    EXPECT_FALSE(w.set_symbol_if_valid_and_missing(attributes[3], sym("y")));  // holds x already
    EXPECT_TRUE(w.set_symbol(attributes[1], sym("y")));
    // Removing attr3 takes it from between attr1 and attr5. A second removal reports false, as
    // does one of attr2, which was not set at this point.
    EXPECT_TRUE(w.unset_symbol(attributes[3]));
    EXPECT_FALSE(w.unset_symbol(attributes[3]));
    EXPECT_FALSE(w.unset_symbol(attributes[2]));
    // By index: 0, 5 and 6 keep their first value, 1 was overwritten with y, 3 was removed, and 2
    // and 4 were not written.
    const char* expected[] = {"x", "y", "", "", "", "x", "x"};
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const KSYM want = *expected[i] == '\0' ? KSYM() : KSYM(sym(expected[i]));
        EXPECT_EQ(w.get_symbol(attributes[i]), want);
        EXPECT_EQ(w.custom_attr_exists_and_set(attributes[i]), !want.is_null());
    }
    std::ostringstream dump;
    chip.write_heir_debug_file(dump, node);
    const std::string p = "dbcm_chip_test_";
    // The settings come out as attr0, attr1, attr5, attr6, not in the order in which they were
    // written.
    EXPECT_EQ(dump.str(), p + "W " + p + "wide [" + std::to_string(node) + "]\n" +  //
                              "  " + p + "attr0 = " + p + "x\n" +                   //
                              "  " + p + "attr1 = " + p + "y\n" +                   //
                              "  " + p + "attr5 = " + p + "x\n" +                   //
                              "  " + p + "attr6 = " + p + "x\n");
    w.reset_all();
    EXPECT_FALSE(w.custom_attr_exists_and_set(attributes[0]));
    // Written again after the reset, from the first block.
    EXPECT_TRUE(w.set_symbol_if_valid_and_missing(attributes[2], sym("y")));
    EXPECT_EQ(w.get_symbol(attributes[2]), KSYM(sym("y")));
    // attr5 held x before the reset. It must still be null after a new setting is written, or old
    // contents would have come back with the reused storage.
    EXPECT_TRUE(w.get_symbol(attributes[5]).is_null());
}

// Many threads write one chip at the same time, each to an instance of its own; the test does not
// cover two threads writing the same instance.
TEST(DbcmChip, parallel_writes_to_distinct_instances) {
    DBCM_DEVICE_BUILDER b;
    const int root = b.add_uniform_tree(sym("blk"), sym("ROOT"), 10, 2);
    b.add_custom_attribute(sym("blk"), sym("mode"), {sym("a"), sym("b")}, sym("a"));
    std::unique_ptr<DBCM_DEVICE> device = b.build();
    DBCM_CHIP chip(device.get());
    const int n = device->get_num_instances();
    // Ten children per node over two levels: 1 + 10 + 100 = 111.
    ASSERT_EQ(n, 111);
    EXPECT_TRUE(chip.get_instance(root).has_child_instance(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("n9")));
    tbb::parallel_for(0, n, [&](int id) {
        // Each task makes its own handle from its id, so no handle is shared between threads.
        DBCM_INSTANCE instance = chip.get_instance(id);
        instance.set_symbol(sym("mode"), sym(id % 2 == 0 ? "a" : "b"));
    });
    // Checked after parallel_for has returned, when all the writes are finished. Neighbouring ids
    // hold different values, so a write that landed one instance off would be noticed.
    for (int id = 0; id < n; ++id)
        EXPECT_EQ(chip.get_instance(id).get_symbol(sym("mode")), sym(id % 2 == 0 ? "a" : "b"));
}

// A generated device of a 5 x 3 die: three block columns per row, each
// placement block at the root the configuration-port utility names for it.
TEST(DbcmChip, die_top_level_blocks_where_the_die_puts_them) {
    DYGR_DIE_PARAMS params;
    params.m_x_extent = 5;
    params.m_y_extent = 3;
    params.m_place_hierarchy = true;  // tile blocks too
    params.m_composite_blocks = {{DEV_ELEMENT_RAM_BLOCK, 3, 2, 5, 2, 1, 1}};
    DYGR_DIE_INFO die(params);
    DBCM_DEVICE_BUILDER b;
    // Three columns in each of three rows make 9 roots, and each gets two children one level down,
    // hence the 27 instances expected below.
    ASSERT_EQ(b.add_die_top_level_blocks(die, sym("blk"), 2, 1), 9);
    std::unique_ptr<DBCM_DEVICE> device = b.build();
    EXPECT_EQ(device->get_num_instances(), 9 * 3);
    // Roots are numbered row by row, so id 7 is the second column of row 2: 2 * 3 + 1.
    EXPECT_EQ(device->get_tree()->get_symbol(7), BCM("X2Y2"));
    // The children follow the nine roots, two for each: 9 and 10 belong to root 0, and the last
    // one, 26, to root (26 - 9) / 2 = 8.
    EXPECT_EQ(device->get_tree()->get_parent(9), 0);
    EXPECT_EQ(device->get_tree()->get_parent(26), 8);
    // Built from the die alone, without the device, so the loop below compares two separate
    // mappings from block to instance.
    const CUT_DEV_DYGR_DBCM_UTIL util(&die);
    const DYGR_PLACE_INFO* place = die.get_place_info();
    for (DEV_GLOBAL_ID gid = 0; gid < place->get_num_all_blocks(); ++gid) {
        EXPECT_EQ(device->get_instance_id_at(gid), static_cast<std::int32_t>(util.get_top_level_dbcm_instance_id(gid)))
            << gid;
    }
    int x = 0, y = 0, z = 0;
    // Only the success of the lookup matters here; the coordinates are not compared.
    ASSERT_TRUE(place->get_block_location(place->get_num_all_blocks() - 1, &x, &y, &z));  // the RAM's sub-block
    EXPECT_EQ(device->get_intent_instance_at(place->get_num_all_blocks() - 1)->get_name(), BCM("X2Y2"));
    // Block ids start at 0, so the block count is the first id past the end.
    EXPECT_EQ(device->get_instance_id_at(place->get_num_all_blocks()), DBCM_TREE::INVALID);

    DBCM_DEVICE_BUILDER used;
    // One node is enough to break the precondition that a die's blocks are the first in the
    // builder.
    used.add_node(-1, sym("blk"), sym("other"));
    // The two failures below are expected, so echoing to stderr is turned off around them. The
    // earlier state is kept and put back at the end, because the switch is not local to this test.
    const bool echo = msg_set_stderr_echo(false);
    MSG_EXPECT_INTERNAL_ERROR(used.add_die_top_level_blocks(die, sym("blk"), 1, 1), "DBCM",
                              "top-level blocks are the first nodes");
    // The second failure comes from the die instead: the builder is new, but the die has no
    // placement information to take blocks from.
    DYGR_DIE_PARAMS no_place;
    no_place.m_has_place_info = false;
    DYGR_DIE_INFO bare(no_place);
    MSG_EXPECT_INTERNAL_ERROR(DBCM_DEVICE_BUILDER().add_die_top_level_blocks(bare, sym("blk"), 1, 1), "DBCM",
                              "die has placement information");
    msg_set_stderr_echo(echo);
}

// Covers the solver's reply before anything is scripted, after a scripted failure and after a
// return to success, with no settings made on the chip at all.
TEST(DbcmChip, scripted_solver) {
    DEVICE d;
    // Without a device there is no solver; the factory answers null.
    EXPECT_EQ(constra_create_s3_solver(nullptr), nullptr);
    std::unique_ptr<DBCM_CONSTRA_SOLVER> solver = constra_create_s3_solver(d.device.get());
    DBCM_CHIP chip(d.device.get());
    std::string error;
    EXPECT_TRUE(solver->solve(chip.get_instance(d.cell0), error, false));
    // Called on the class and not on `solver`, yet the existing solver follows it at its next
    // solve().
    DBCM_CONSTRA_SOLVER::script_failure("mode conflicts with mask");
    EXPECT_FALSE(solver->solve(chip.get_instance(d.cell0), error, false));
    // The scripted text arrives unchanged in the caller's string.
    EXPECT_EQ(error, "mode conflicts with mask");
    // Ends the scripted failure, so it is not left in force for a solver used later in the same
    // process.
    DBCM_CONSTRA_SOLVER::script_success();
    EXPECT_TRUE(solver->solve(chip.get_instance(d.cell0), error, false));
}

}  // namespace
