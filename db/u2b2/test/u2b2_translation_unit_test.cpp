// The translation unit: validity, the atoms and BLC ids it views, and the
// unit of unplaced atoms.
#include "db/u2b2/u2b2_translation_unit.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "db/u2b2/test/u2b2_test_fixture.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using u2b2_test::U2B2Test;

// Exercises a translation unit in its two forms: one over a configuration, which answers from that
// configuration alone, and one over no configuration, which answers from a manager's atom set for
// a layer. Units are built directly from a configuration, a layer and a manager, then read through
// their queries and iterators. mgr() makes the process-wide manager on first use and the fixture
// destroys it after the test, so atoms located in one test are gone in the next.
class U2B2TranslationUnitTest : public U2B2Test {
  protected:
    static U2B2_CFG_DB_MANAGER* mgr() { return U2B2_CFG_DB_MANAGER::get_or_create_instance(); }
};

TEST_F(U2B2TranslationUnitTest, ValidUnits) {
    U2B2_CONFIG config(bcm("m"), bcm("t"), nullptr);
    const U2B2_CFG_DB_MANAGER* m = mgr();
    struct CASE {
        U2B2_CONFIG* config;
        int layer;
        const U2B2_CFG_DB_MANAGER* manager;
        bool valid;
    };
    // A configuration makes the unit valid whatever the layer, even -3, and without a manager.
    // Without one it takes a manager and a layer of at least 1. Layer 4 passes although the new
    // manager has a single layer, so validity does not depend on the layer count.
    const CASE cases[] = {
        {&config, 0, nullptr, true}, {&config, -3, m, true},  {nullptr, 1, m, true},        {nullptr, 4, m, true},
        {nullptr, 0, m, false},      {nullptr, -1, m, false}, {nullptr, 1, nullptr, false},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(U2B2_TRANSLATION_UNIT(c.config, c.layer, c.manager).is_valid(), c.valid)
            << (c.config != nullptr) << " " << c.layer << " " << (c.manager != nullptr);
    }
}

// A configuration's unit views its own atoms in ascending order and its own
// ids, none of its children's; its type is its intent instance's.
TEST_F(U2B2TranslationUnitTest, ConfigurationUnitsViewTheirOwnAtomsAndIds) {
    DBCM_DEVICE_BUILDER builder;
    builder.add_node(-1, bcm("root_type"), bcm("r0"));
    // The second node has a type of its own, so get_type can answer lab_type only by way of the
    // instance id set below.
    const int lab = builder.add_node(-1, bcm("lab_type"), bcm("r1"));
    const std::unique_ptr<DBCM_DEVICE> device = builder.build();
    auto* parent = new U2B2_CONFIG(bcm("m"), bcm("t"), device.get());
    auto* child = new U2B2_CONFIG(bcm("m"), bcm("t"), device.get());
    std::unique_ptr<U2B2_CONFIG> owner(parent);
    parent->add_child(bcm("c"), child);
    parent->set_instance_id(lab);
    // Out of order and on both sides of the 63/64 word boundary, so the ascending result cannot
    // come from insertion order. All are below 256, the size of a new manager's atom table, which
    // set_config requires.
    for (unsigned id : {130u, 5u, 64u, 63u}) parent->add_atom(id);
    child->add_atom(7);
    parent->add_blc_re_id(-9);
    child->add_blc_re_id(-11);

    const U2B2_TRANSLATION_UNIT unit(parent, 0, nullptr);
    EXPECT_EQ(std::vector<unsigned>(unit.begin_atoms(), unit.end_atoms()), (std::vector<unsigned>{5, 63, 64, 130}));
    EXPECT_TRUE(unit.has_atoms());
    EXPECT_TRUE(unit.has_atom(64));
    EXPECT_FALSE(unit.has_atom(7));
    EXPECT_TRUE(unit.has_blc_re_ids());
    EXPECT_TRUE(unit.has_blc_re_id(-9));
    EXPECT_FALSE(unit.has_blc_re_id(-11));
    EXPECT_EQ(std::vector<int>(unit.begin_blc_re_ids(), unit.end_blc_re_ids()), std::vector<int>{-9});
    EXPECT_EQ(unit.get_instance_id(), lab);
    EXPECT_EQ(unit.get_type(), bcm("lab_type"));
    EXPECT_EQ(unit.get_config(), parent);

    U2B2_CONFIG empty(bcm("m"), bcm("t"), nullptr);
    const U2B2_TRANSLATION_UNIT none(&empty, 0, nullptr);
    EXPECT_FALSE(none.has_atoms());
    EXPECT_TRUE(none.begin_atoms() == none.end_atoms());
    EXPECT_FALSE(none.has_blc_re_ids());
    EXPECT_EQ(none.get_instance_id(), -1);
}

// A unit of unplaced atoms views its layer's set; it has no BLC ids, and
// asking for their iterators is an internal error.
TEST_F(U2B2TranslationUnitTest, UnplacedAtomUnitsViewTheirLayer) {
    U2B2_CFG_DB_MANAGER* m = mgr();
    // Atom 9 goes in before 3 to show that iteration sorts. Atom 4 on layer 3 makes the layer
    // table four entries long while layer 2 keeps a null set.
    m->set_location(9, U2B2_COORD(1, 1, 0, 1));
    m->set_location(3, U2B2_COORD(1, 2, 0, 1));
    m->set_location(4, U2B2_COORD(1, 2, 0, 3));
    ASSERT_GE(m->get_num_layers(), 4);

    const U2B2_TRANSLATION_UNIT layer1(nullptr, 1, m);
    EXPECT_EQ(std::vector<unsigned>(layer1.begin_atoms(), layer1.end_atoms()), (std::vector<unsigned>{3, 9}));
    EXPECT_TRUE(layer1.has_atoms());
    EXPECT_TRUE(layer1.has_atom(9));
    EXPECT_FALSE(layer1.has_atom(4));
    EXPECT_EQ(layer1.get_instance_id(), -1);

    // Layer 2 has no set: nothing in it, and no instance.
    const U2B2_TRANSLATION_UNIT layer2(nullptr, 2, m);
    EXPECT_FALSE(layer2.has_atoms());
    EXPECT_FALSE(layer2.has_atom(4));
    EXPECT_TRUE(layer2.begin_atoms() == layer2.end_atoms());
    EXPECT_EQ(layer2.get_instance_id(), -1);

    // The has_ queries simply answer false here; only the iterators fail, so callers must ask
    // first.
    EXPECT_FALSE(layer1.has_blc_re_ids());
    EXPECT_FALSE(layer1.has_blc_re_id(-9));
    MSG_EXPECT_INTERNAL_ERROR(
        layer1.begin_blc_re_ids(), "U2B2_CFG",
        "This translation unit represents unplaced atoms only. Call has_blc_re_ids before calling begin_blc_re_ids.");
    MSG_EXPECT_INTERNAL_ERROR(
        layer1.end_blc_re_ids(), "U2B2_CFG",
        "This translation unit represents unplaced atoms only. Call has_blc_re_ids before calling end_blc_re_ids.");
}

}  // namespace
