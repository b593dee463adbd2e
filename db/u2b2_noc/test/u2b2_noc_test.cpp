// The network-on-chip module: its registrar registers nothing; its
// translator sorts atoms into the NoC configurations by tile.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/place_db/test/place_db_test_fixture.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_noc/u2b2_noc_hv8_config_creator_module.h"
#include "db/u2b2_noc/u2b2_noc_hv8_translator_module.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using BCM_SYMBOL = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

// Drives the registrar, the configuration creator and the translator directly, since no registered
// module leads to them. The tests share process-wide state, the configuration manager and the atom
// cache, so each TearDown drops both and the next test starts with neither. Failing calls are
// matched by module tag and check text. The plain fixture covers whatever can run on null or empty
// input, while the placed one adds a die so that atoms can have stored locations to sort by.
class U2B2NocTest : public ::testing::Test {
  protected:
    void SetUp() override { m_echo = msg_set_stderr_echo(false); }
    void TearDown() override {
        u2b2_set_atom_cache(nullptr);
        U2B2_CFG_DB_MANAGER::destroy_instance();
        msg_set_stderr_echo(m_echo);
    }
    bool m_echo = true;
};

TEST_F(U2B2NocTest, RegistrarRegistersNothing) {
    const U2B2_MODULE_REGISTRAR* noc = nullptr;
    // The registrar is a private static object of the translator's unit, so it can only be reached
    // through the registrar list and recognised by its dynamic type.
    for (U2B2_MODULE_REGISTRAR* r : U2B2_MODULE_REGISTRAR::get_registrars()) {
        if (dynamic_cast<U2B2_NOC_HV8_MODULE_REGISTRAR*>(r) != nullptr) noc = r;
    }
    ASSERT_NE(noc, nullptr);
    for (const int family : {0, 15, 28, 48, 50, 63}) {
        for (const int device : {0, 1, 7}) {
            // The pointer is kept const for the search, but register_module is a non-const member,
            // hence the cast.
            EXPECT_EQ(const_cast<U2B2_MODULE_REGISTRAR*>(noc)->register_module(static_cast<DEV_FAMILY_ENUM>(family),
                                                                               static_cast<DEV_DEVICE_ENUM>(device)),
                      nullptr)
                << family << " " << device;
        }
    }
    EXPECT_TRUE(U2B2_MODULE::get_modules().empty());
    EXPECT_FALSE(KSYM::get(KSYM::use_namespace("U2B"), "UID") == KSYM());

    U2B2_NOC_HV8_CONFIG_CREATOR_MODULE creator(static_cast<DEV_FAMILY_ENUM>(48), static_cast<DEV_DEVICE_ENUM>(0));
    EXPECT_FALSE(creator.run_on_empty_blocks());
    U2B2_CFG_DB store;
    // The null device is acceptable because the device-level overload has an empty body, which
    // also leaves the store empty.
    creator.create_configs(static_cast<const DBCM_DEVICE*>(nullptr), 0, &store);
    EXPECT_TRUE(store.get_configs().empty());
    MSG_EXPECT_INTERNAL_ERROR(creator.create_configs(static_cast<const DBCM_INTENT_INSTANCE*>(nullptr), &store),
                              "U2B2_NOC", "UNIMPLEMENTED");
}

TEST_F(U2B2NocTest, GroupAtomsNeedsTheManagerAndTheCache) {
    U2B2_NOC_HV8_TRANSLATOR_MODULE translator;
    U2B2_ATOM_SET atoms;
    // With neither the manager nor the cache present, the manager's check is the one reported
    // because it runs first. The null device and store are not reached, as the set is empty.
    MSG_EXPECT_INTERNAL_ERROR(translator.group_atoms(&atoms, nullptr, nullptr, nullptr), "U2B2_NOC",
                              "cfg_db_manager != nullptr");
    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    MSG_EXPECT_INTERNAL_ERROR(translator.group_atoms(&atoms, nullptr, nullptr, nullptr), "U2B2_NOC", "atom_cache");
    u2b2_set_atom_cache(std::make_shared<U2B2_ATOM_CACHE>());
    translator.group_atoms(&atoms, nullptr, nullptr, nullptr);  // empty: nothing to do
}

// Locations are read through a die's placement information.
class U2B2NocPlacedTest : public place_db_test::PlaceDbTest {
  protected:
    void SetUp() override {
        set_up(DYGR_DIE_PARAMS(), 10);
        m_echo = msg_set_stderr_echo(false);
    }
    void TearDown() override {
        u2b2_set_atom_cache(nullptr);
        U2B2_CFG_DB_MANAGER::destroy_instance();
        msg_set_stderr_echo(m_echo);
        // The base fixture is torn down last, so the manager is destroyed before the die its
        // locations are read through.
        PlaceDbTest::TearDown();
    }
    bool m_echo = true;
};

// Atoms go to the configuration named after the instance at their tile; an
// atom without a location is looked up at (0, 0, 0).
TEST_F(U2B2NocPlacedTest, GroupAtomsSortsByTile) {
    DBCM_DEVICE_BUILDER builder;
    // The symbols given here matter: group_atoms finds a configuration by its instance's symbol,
    // so they must equal the names used in add_config below.
    const int noc0 = builder.add_node(-1, BCM_SYMBOL("noc_type"), BCM_SYMBOL("noc_test.n0"));
    const int noc1 = builder.add_node(-1, BCM_SYMBOL("noc_type"), BCM_SYMBOL("noc_test.n1"));
    builder.place_instance_at(noc0, 0, 0, 0);
    builder.place_instance_at(noc1, 4, 2, 0);
    const std::unique_ptr<DBCM_DEVICE> device = builder.build();
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    // The z of 3 differs from the instance's 0 on purpose of the lookup: group_atoms asks for (4,
    // 2, 0), finds noc1 and so picks c1.
    mgr->set_location(5, U2B2_COORD(4, 2, 3, 0));
    mgr->set_location(9, U2B2_COORD(7, 7, 0, 0));
    U2B2_CFG_DB* store = mgr->get_or_create(0);
    auto* c0 = new U2B2_CONFIG(BCM_SYMBOL("m"), BCM_SYMBOL("t"), device.get());
    auto* c1 = new U2B2_CONFIG(BCM_SYMBOL("m"), BCM_SYMBOL("t"), device.get());
    store->add_config(BCM_SYMBOL("noc_test.n0"), c0, false);
    store->add_config(BCM_SYMBOL("noc_test.n1"), c1, false);
    u2b2_set_atom_cache(std::make_shared<U2B2_ATOM_CACHE>());

    U2B2_NOC_HV8_TRANSLATOR_MODULE translator;
    U2B2_ATOM_SET atoms;
    atoms.insert(5);
    atoms.insert(2);
    translator.group_atoms(&atoms, nullptr, device.get(), store);
    EXPECT_TRUE(c1->has_atom(5));
    EXPECT_TRUE(c0->has_atom(2));
    // Adding an atom to a configuration also shows in the manager, which can then name the atom's
    // owner.
    EXPECT_EQ(mgr->get_config(5), c1);

    U2B2_ATOM_SET stray;
    // Atom 9 lies at (7, 7), where no instance was placed, so the tile lookup gives INVALID.
    stray.insert(9);
    MSG_EXPECT_INTERNAL_ERROR(translator.group_atoms(&stray, nullptr, device.get(), store), "U2B2_NOC",
                              "instance_id != DBCM_TREE::INVALID");

    DBCM_CHIP chip(device.get());
    // group_atoms does not store the instance id in the configuration, so it is set here before
    // translate uses it to fetch the instance.
    c1->set_instance_id(noc1);
    translator.translate(c1, &chip);
}

}  // namespace
