// Sector ids, device information's bound growth and the sector plan's grids,
// module map, instance names and uid map.
#include <gtest/gtest.h>

#include <filesystem>

#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "ddb/asmmdb/test/asmmdb_test_model.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using ST = ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE;

// These symbols are bare indices with no symbol table behind them. Tests that use them can compare
// symbols for identity but can't print their text; tests that need names go through
// ASMMDB_TEST_MODEL instead.
constexpr ASMMDB_SYMBOL sym(std::uint32_t index) { return ASMMDB_SYMBOL(index); }

TEST(ASMMDB_SECTOR_ID, DefaultsNamesAndEquality) {
    ASMMDB_TYPE_SECTOR_ID const none;
    EXPECT_EQ(none.get_type(), ST::MAX_TYPE);
    EXPECT_EQ(none.get_x0(), -1);
    EXPECT_EQ(none.get_x1(), -1);
    EXPECT_TRUE(none.get_dunmist_type().is_null());

    // create_sector_id hands back a raw pointer that the caller must delete, hence the unique_ptr.
    // The comparisons below change one part at a time: the dunmist type, the order of the
    // coordinates, then the sector type. An id built without a dunmist type equals one given a
    // null symbol.
    std::unique_ptr<ASMMDB_ITYPE_SECTOR_ID> io(create_sector_id(ST::IO, 2, 3));
    EXPECT_TRUE(ASMMDB_TYPE_SECTOR_ID(ST::IO, 2, 3, ASMMDB_SYMBOL()) == *io);
    EXPECT_FALSE(ASMMDB_TYPE_SECTOR_ID(ST::IO, 2, 3, sym(5)) == *io);
    EXPECT_FALSE(ASMMDB_TYPE_SECTOR_ID(ST::IO, 3, 2) == *io);
    EXPECT_FALSE(ASMMDB_TYPE_SECTOR_ID(ST::HSSI, 2, 3) == *io);

    // The table is indexed by the numeric value of the sector type, so its order must follow the
    // enumeration. The loop runs up to and including MAX_TYPE, which takes the final "unknown"; a
    // type added to the enumeration needs its name inserted at the same place here, or the last
    // index runs past the table.
    const char* const names[] = {"core", "hssi", "io",  "aib", "uib", "esram", "hbm",
                                 "gpio", "pio",  "sdm", "dib", "ica", "hnoc",  "unknown"};
    for (std::uint32_t type = 0; type <= ST::MAX_TYPE; ++type)
        EXPECT_STREQ(ASMMDB_TYPE_SECTOR_ID(ST(type), 0, 0).get_sector_type_name(), names[type]) << type;
    // A value beyond the enumeration must not index the name table; it gets the same name as
    // MAX_TYPE.
    EXPECT_STREQ(ASMMDB_TYPE_SECTOR_ID(ST(99), 0, 0).get_sector_type_name(), "unknown");
}

// Each row adds widths to one name space of a fresh two-set information and
// expects the bound's size, start(s) and width(s).
TEST(ASMMDB_DEVICE_INFO, GrowsBoundsToTheWidestWidth) {
    // The arguments of one add_dbound call. For a chain only width counts, while an array uses
    // both numbers.
    struct ADD {
        std::uint32_t width, add_width;
    };
    // size is the number of directions the bound is expected to have: 1 for a chain, with a single
    // start and width, and 2 for an array, with data and address kept apart.
    struct CASE {
        const char* what;
        IASMMDB::NSPACE_TYPE nspace;
        std::vector<ADD> adds;
        int size;
        std::uint32_t width, add_width;
    };
    // Each direction keeps its own maximum, whichever call it came from. In the CRAM row {10, 4}
    // gives data 10 and address 4; then {6, 9} leaves data at 10 and raises address to 9, so the
    // result 10 by 9 matches neither call.
    const CASE cases[] = {
        {"chain 8 then 12 then 4", IASMMDB::CFF, {{8, 0}, {12, 0}, {4, 0}}, 1, 12, 0},
        {"chain ignores the address width", IASMMDB::IOCSR, {{5, 99}}, 1, 5, 0},
        {"array grows each direction", IASMMDB::CRAM, {{10, 4}, {6, 9}}, 2, 10, 9},
        {"array of one add", IASMMDB::PLMM2, {{3, 7}}, 2, 3, 7},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Two sets are made and only set 1 is written, so a write that lands in the wrong set
        // shows up in the check of set 0 at the end of the loop.
        std::unique_ptr<ASMMDB_TYPE_DEVICE_INFO> info(
            db_asmm_create_type_device_info(sym(1), sym(2), sym(3), sym(4), 2));
        // The same subsections go in with each add. The first row adds three times and still
        // expects {7, 3}, so the lists are not appended to one another.
        for (const ADD& add : c.adds) info->add_dbound(1, c.nspace, add.width, add.add_width, {7, 3});
        const ASMMDB_ITYPE_DBOUNDS& bounds = info->get_dbounds(1);
        EXPECT_EQ(bounds.get_nspaces(), ASMMDB_NSPACES{c.nspace});
        const ASMMDB_ITYPE_DBOUND& bound = bounds.get_dbound(c.nspace);
        // This has to be an ASSERT, because the size decides which accessors may be used below:
        // get_start and get_width for one direction, the data and address pairs for two.
        ASSERT_EQ(bound.get_size(), c.size);
        if (c.size == 1) {
            EXPECT_EQ(bound.get_start(), 0u);
            EXPECT_EQ(bound.get_width(), c.width);
            EXPECT_EQ(bound.get_subsections(), (std::vector<int>{7, 3}));
        } else {
            EXPECT_EQ(bound.get_data_start(), 0u);
            EXPECT_EQ(bound.get_data_width(), c.width);
            EXPECT_EQ(bound.get_add_start(), 0u);
            EXPECT_EQ(bound.get_add_width(), c.add_width);
        }
        EXPECT_TRUE(info->get_dbounds(0).get_nspaces().empty());  // the other set is untouched
    }
}

TEST(ASMMDB_DEVICE_INFO, SectorFormGrowsTheFirstSetAndStartsMoveToZero) {
    ASMMDB_TYPE_DEVICE_INFO info(sym(1), sym(2), sym(3), sym(4), 1);
    EXPECT_EQ(info.get_name(), sym(1));
    EXPECT_EQ(info.get_family(), sym(2));
    EXPECT_EQ(info.get_icd_device(), sym(3));
    EXPECT_EQ(info.get_icd_version(), sym(4));
    // This overload names a sector by type and coordinates instead of a set index. The position
    // (5, 6) does not choose a set: the width ends up in set 0, the only one this information has.
    info.add_dbound(ST::HBM, 5, 6, IASMMDB::MCU, 8, 0);
    EXPECT_EQ(info.get_dbounds(0).get_dbound(IASMMDB::MCU).get_width(), 8u);
    EXPECT_TRUE(info.get_dbounds(0).get_dbound(IASMMDB::MCU).get_subsections().empty());

    // A bound set elsewhere at a non-zero start keeps its end when it moves to 0.
    ASMMDB_TYPE_DEVICE_INFO moved(sym(1), sym(2), sym(3), sym(4), 1);
    // get_dbounds gives out the bounds as const through their interface, so the test casts down to
    // the concrete class and then drops the const. That is well defined because `moved` itself is
    // not a const object.
    auto& bounds = const_cast<ASMMDB_TYPE_DBOUNDS&>(static_cast<const ASMMDB_TYPE_DBOUNDS&>(moved.get_dbounds(0)));
    // The reference is read again after add_dbound, so the test also relies on the bound being
    // changed in place and not replaced by another object.
    ASMMDB_TYPE_DBOUND& cff = bounds.get_settable_dbound(IASMMDB::CFF);
    cff.m_size = 1;
    cff.m_start = 6;
    cff.m_width = 4;
    // The bound covers 6 up to, but not including, 6 + 4 = 10. Moving its start to 0 while keeping
    // that end needs a width of 10, which is more than the 9 asked for, so 10 stays. Keeping the
    // old width of 4 or taking just the 9 would cut off its last positions.
    moved.add_dbound(0, IASMMDB::CFF, 9, 0, {});
    EXPECT_EQ(cff.m_start, 0u);
    EXPECT_EQ(cff.m_width, 10u);

    // A default-made information has no sets at all, so even index 0 is out of range, and the
    // sector form of add_dbound meets the same check. Bad set indices give std::out_of_range, not
    // an internal error.
    ASMMDB_TYPE_DEVICE_INFO empty;
    EXPECT_TRUE(empty.get_name().is_null());
    EXPECT_THROW(empty.get_dbounds(0), std::out_of_range);
    EXPECT_THROW(empty.add_dbound(ST::CORE, 0, 0, IASMMDB::CFF, 1, 0), std::out_of_range);
    EXPECT_THROW(info.get_dbounds(-1), std::out_of_range);
    EXPECT_THROW(info.add_dbound(1, IASMMDB::CFF, 1, 0, {}), std::out_of_range);
}

TEST(ASMMDB_SECTOR_PLAN, RegistersModulesByPositionAndDunmistType) {
    ASMMDB_SYMBOL const core = sym(10), hssi = sym(11), stranger = sym(12), d1 = sym(20), d2 = sym(21);
    // The position of a module in this list is its index in the plan: core is 0 and hssi is 1.
    // `stranger` is left out on purpose, to be used as an unknown module later on.
    std::unique_ptr<ASMMDB_TYPE_SECTOR_PLAN> plan(db_asmm_create_type_sector_plan({core, hssi}));
    EXPECT_EQ(plan->get_index(hssi), 1);
    EXPECT_EQ(plan->get_index(stranger), -1);
    // Coordinates count from 0, so this grid accepts x0 of 0 and 1 and x1 of 0 to 2. A sector type
    // that was never sized reports (0, 0) and is absent from the sector set.
    plan->set_bounds(ST::CORE, 2, 3);
    EXPECT_EQ(plan->get_bounds(ST::CORE), std::make_pair(2, 3));
    EXPECT_EQ(plan->get_bounds(ST::IO), std::make_pair(0, 0));
    EXPECT_EQ(plan->get_sector_set(), std::set<ST>{ST::CORE});

    // One dunmist type at a position: asked with it or with none.
    plan->set_sector_id_module_map(ST::CORE, 0, 0, hssi, d1);
    EXPECT_EQ(plan->get_index(ST::CORE, 0, 0, ASMMDB_SYMBOL()), 1);
    EXPECT_EQ(plan->get_index(ST::CORE, 0, 0, d1), 1);
    EXPECT_EQ(plan->get_index(ST::CORE, 0, 0, d2), -1);
    // Two: only the one asked for; a repeated registration keeps the first module.
    plan->set_sector_id_module_map(ST::CORE, 0, 0, core, d2);
    plan->set_sector_id_module_map(ST::CORE, 0, 0, core, d1);
    // A null dunmist type is answered only while the position has a single registration. With
    // several there is no one answer, so the result is -1, although each type can still be asked
    // for by name.
    EXPECT_EQ(plan->get_index(ST::CORE, 0, 0, ASMMDB_SYMBOL()), -1);
    EXPECT_EQ(plan->get_index(ST::CORE, 0, 0, d1), 1);
    EXPECT_EQ(plan->get_index(ST::CORE, 0, 0, d2), 0);
    // The list records each registration in order, so d1 appears twice, although looking up d1
    // still gives hssi, the module registered first.
    EXPECT_EQ(plan->get_dunmist_types(ST::CORE, 0, 0), (std::vector<ASMMDB_SYMBOL>{d1, d2, d1}));
    // A position inside the grid with nothing registered gives -1; only a position outside the
    // grid throws.
    EXPECT_EQ(plan->get_index(ST::CORE, 1, 2, ASMMDB_SYMBOL()), -1);

    // A module the plan does not know gets its sector id but changes no grid.
    plan->set_sector_id_module_map(ST::CORE, 1, 2, stranger, ASMMDB_SYMBOL());
    EXPECT_TRUE(plan->get_dunmist_types(ST::CORE, 1, 2).empty());
    // ASSERT guards the dereference on the next line, since get_sector_ids returns null for a
    // module that has no registration.
    ASSERT_NE(plan->get_sector_ids(stranger), nullptr);
    EXPECT_TRUE(*plan->get_sector_ids(stranger)->front() == ASMMDB_TYPE_SECTOR_ID(ST::CORE, 1, 2));
    // Both registrations of core count here, including the one with d1 that did not change what
    // the lookup returns.
    EXPECT_EQ(plan->get_sector_ids(core)->size(), 2u);
    EXPECT_EQ(plan->get_sector_ids(sym(99)), nullptr);

    // Checked grid accesses.
    const std::function<void()> outside[] = {
        [&] { plan->get_index(ST::CORE, 2, 0, ASMMDB_SYMBOL()); },
        [&] { plan->get_index(ST::CORE, 0, -1, ASMMDB_SYMBOL()); },
        [&] { plan->get_index(ST::IO, 0, 0, ASMMDB_SYMBOL()); },
        [&] { plan->get_dunmist_types(ST::MAX_TYPE, 0, 0); },
        [&] { plan->set_sector_id_module_map(ST::CORE, 0, 3, core, d1); },
        [&] { plan->set_sector_instances(ST::HNOC, 0, 0, core, d1); },
        [&] { plan->get_bounds(ST::MAX_TYPE); },
        [&] { plan->set_bounds(ST::MAX_TYPE, 1, 1); },
    };
    // With CORE sized 2 by 3 the calls step over the edge of x0, go below zero in x1, use sector
    // types that have no grid, and use MAX_TYPE, which is not a real sector type. The lambdas
    // delay the calls so that one loop can check them all.
    for (const auto& run : outside) EXPECT_THROW(run(), std::out_of_range);
    // This holds only if the position is checked before the sector id is appended to the module's
    // list. The other order would leave a sector id for the refused position (0, 3).
    EXPECT_EQ(plan->get_sector_ids(core)->size(), 2u);  // a refused registration adds nothing

    // set_bounds replaces the grids.
    plan->set_bounds(ST::CORE, 1, 1);
    EXPECT_TRUE(plan->get_dunmist_types(ST::CORE, 0, 0).empty());
}

TEST(ASMMDB_SECTOR_PLAN, InstanceNamesAndUids) {
    ASMMDB_SYMBOL const core = sym(10), inst_a = sym(30), inst_b = sym(31), uid = sym(40), other_uid = sym(41);
    ASMMDB_SYMBOL const lab = sym(50), dsp = sym(51), d1 = sym(20);
    ASMMDB_TYPE_SECTOR_PLAN plan({core});
    plan.set_bounds(ST::CORE, 3, 3);
    plan.set_ninstances(-5);  // hints only
    // Neither a negative nor a very large hint may change what follows: instances are still added
    // and found as usual.
    plan.set_block_ninstances(1 << 30);

    plan.set_sector_instances(ST::CORE, 1, 2, inst_a, d1);
    plan.set_sector_instances(ST::CORE, 1, 2, inst_b, d1);  // the position keeps inst_a
    plan.set_sector_instances(ST::CORE, 2, 2, inst_a, ASMMDB_SYMBOL());
    // The two directions settle duplicates differently. From position to name the first
    // registration wins, from name to position the last one does. So (1, 2) with d1 gives inst_a,
    // while inst_a itself leads back to (2, 2).
    EXPECT_EQ(plan.get_sector_instance_name(ST::CORE, 1, 2, d1), inst_a);
    // Unlike get_index, a null dunmist type does not stand for the only type registered at the
    // position; the name has to be asked for with d1.
    EXPECT_TRUE(plan.get_sector_instance_name(ST::CORE, 1, 2, ASMMDB_SYMBOL()).is_null());
    EXPECT_TRUE(plan.get_sector_id_from_instance(inst_a) == ASMMDB_TYPE_SECTOR_ID(ST::CORE, 2, 2));  // the last wins
    // inst_b can be traced to (1, 2) even though that position goes on answering with inst_a.
    EXPECT_TRUE(plan.get_sector_id_from_instance(inst_b) == ASMMDB_TYPE_SECTOR_ID(ST::CORE, 1, 2, d1));
    // An instance name that was never registered gives core (0, 0) and no error, so a caller can't
    // tell it from an instance really placed there.
    EXPECT_TRUE(plan.get_sector_id_from_instance(sym(77)) == ASMMDB_TYPE_SECTOR_ID(ST::CORE, 0, 0));

    // The uid's entries: the first of the kind with both coordinates non-zero, else the first.
    plan.set_uidmap(uid, IASMMDB::CRAM, 4, lab, ST::CORE, 0, 2, ASMMDB_SYMBOL());
    plan.set_uidmap(uid, IASMMDB::CRAM, 5, dsp, ST::CORE, 1, 1, d1);
    plan.set_uidmap(uid, IASMMDB::CFF, 6, lab, ST::CORE, 2, 1, ASMMDB_SYMBOL());
    // The coordinates passed in do not have to match an entry. Of the three CORE entries, (0, 2)
    // is passed over because x0 is 0, and (1, 1) is the first with both coordinates non-zero, so
    // its block dsp is the answer.
    EXPECT_EQ(plan.get_block_id(uid, ST::CORE, 0, 0), dsp);
    EXPECT_TRUE(plan.get_sector_id(uid, ST::CORE, 0, 0) == ASMMDB_TYPE_SECTOR_ID(ST::CORE, 1, 1, d1));
    // No entry is of type IO, so the answer falls back to the first entry of the uid whatever its
    // type: lab at CORE (0, 2).
    EXPECT_EQ(plan.get_block_id(uid, ST::IO, 1, 1), lab);
    EXPECT_TRUE(plan.get_sector_id(uid, ST::IO, 1, 1) == ASMMDB_TYPE_SECTOR_ID(ST::CORE, 0, 2));
    // The indices of all name spaces come back in one list, in the order of registration.
    EXPECT_EQ(plan.get_block_index(uid), (std::vector<std::int32_t>{4, 5, 6}));
    EXPECT_EQ(plan.get_block_id(other_uid, ST::CORE, 0, 0), other_uid);  // unknown: the uid itself
    EXPECT_TRUE(plan.get_sector_id(other_uid, ST::CORE, 0, 0) == ASMMDB_TYPE_SECTOR_PLAN::k_core_0_0);
    EXPECT_TRUE(plan.get_block_index(other_uid).empty());

    // get_uid matches sector id, block name and index, not the name space.
    EXPECT_EQ(plan.get_uid(ASMMDB_TYPE_SECTOR_ID(ST::CORE, 2, 1), lab, 6), uid);
    // Index 4 was registered with lab at (0, 2), not at (2, 1). All parts of the query must match
    // within a single entry.
    EXPECT_TRUE(plan.get_uid(ASMMDB_TYPE_SECTOR_ID(ST::CORE, 2, 1), lab, 4).is_null());
    EXPECT_TRUE(plan.get_uid(ASMMDB_TYPE_SECTOR_ID(ST::CORE, 1, 1), dsp, 5).is_null());  // dunmist type differs
}

TEST(ASMMDB_DEVICE, FactoryMakesOneDevicePerDeviceName) {
    ASMMDB_TEST_MODEL model;
    ASMMDB_TYPE_FACTORY& factory = model.m_factory;
    EXPECT_EQ(factory.get_device_types()->get_nindex(), 0);
    ASMMDB_ITYPE_DEVICE* const first = model.add_device("dev1", "wyvernel", "icd_a");
    // The factory has no family given to it directly here; it reports that of its device
    // information.
    EXPECT_EQ(factory.get_family(), model.sym("wyvernel"));
    // Two ICD names of one device name give one device, which keeps the first
    // information; the second one is the factory's to delete.
    EXPECT_EQ(model.add_device("dev1", "wyvernel", "icd_b", 3), first);
    // Asking again with an ICD name already used returns the existing device and makes no second
    // one.
    EXPECT_EQ(factory.add_device(model.sym("icd_a")), first);
    ASMMDB_ITYPE_DEVICE* const second = model.add_device("dev2", "wyvernel", "icd_c");
    const ASMMDB_ITYPE_DEVICES& devices = *factory.get_device_types();
    EXPECT_EQ(devices.get_nindex(), 2);
    EXPECT_EQ(devices.get(1), second);
    // Devices are found by device name only. An ICD name such as "icd_c" gives -1 or a null
    // pointer, whereas a bad position throws.
    EXPECT_EQ(devices.get_index(model.sym("dev2")), 1);
    EXPECT_EQ(devices.get_by_name(model.sym("dev1")), first);
    EXPECT_EQ(devices.get_index(model.sym("icd_c")), -1);
    EXPECT_EQ(devices.get_by_name(model.sym("icd_c")), nullptr);
    EXPECT_THROW(devices.get(-1), std::out_of_range);
    EXPECT_THROW(devices.get(2), std::out_of_range);

    EXPECT_EQ(first->get_name(), model.sym("dev1"));
    EXPECT_EQ(first->get_type_factory(), model.m_owner.get());
    EXPECT_EQ(first->get_info()->get_icd_device(), model.sym("icd_a"));
    EXPECT_THROW(first->get_info()->get_dbounds(1), std::out_of_range);  // icd_b's three sets are not the device's
    // A device starts without a plan, so callers have to allow for null until set_settable_plan
    // has been called.
    EXPECT_EQ(first->get_plan(), nullptr);

    // A new plan replaces the old one.
    auto& settable = static_cast<ASMMDB_ITYPE_DEVICE_SETTABLE&>(*first);
    settable.set_settable_plan(db_asmm_create_type_sector_plan({model.sym("m0")}));
    settable.set_settable_plan(db_asmm_create_type_sector_plan({model.sym("m1"), model.sym("m2")}));
    // The first plan had one module and the second has two, so the count tells which of them the
    // device now holds.
    EXPECT_EQ(first->get_plan()->get_modules().size(), 2u);
    EXPECT_EQ(settable.get_settable_plan(), first->get_plan());

    ASMMDB_TYPE_DEVICE empty;
    EXPECT_EQ(empty.get_info(), nullptr);
    EXPECT_EQ(empty.get_type_factory(), nullptr);
    EXPECT_EQ(empty.get_plan(), nullptr);
}

TEST(ASMMDB_DEVICE, FactoryRefusesDevicesItCannotMake) {
    ASMMDB_TEST_MODEL model;
    model.add_device("dev1", "wyvernel", "icd_a");
    // The information must be known to the factory under its ICD name before a device can be made
    // from it.
    MSG_EXPECT_INTERNAL_ERROR_IN(model.m_factory.add_device(model.sym("icd_unknown")), "ASMMDB",
                                 "it != m_icd_device_name_to_device_info.end()", "ddb/asmmdb/asmmdb_type_factory");
    // A factory serves one family. It is "wyvernel" since dev1 was added, so information of
    // another family is refused.
    MSG_EXPECT_INTERNAL_ERROR_IN(model.add_device("dev2", "other_family", "icd_b"), "ASMMDB",
                                 "m_family == info->get_family()", "ddb/asmmdb/asmmdb_type_factory");
    // The flag is set by hand to reach the state in which a factory takes no more devices. Even
    // icd_a, accepted before, is now refused. This step has to come last, as the check would also
    // stop the earlier calls.
    model.m_factory.m_initialized = true;
    MSG_EXPECT_INTERNAL_ERROR_IN(model.m_factory.add_device(model.sym("icd_a")), "ASMMDB", "!m_initialized",
                                 "ddb/asmmdb/asmmdb_type_factory");
}

// Every internal error of these classes, with its text and reporting unit.
TEST(ASMMDB_DEVICE, InternalErrors) {
    // The cases below share `info` and `plan` and run in order. The CRAM bound is there for the
    // HIPI case to copy, and it is the only name space that may remain defined at the end.
    ASMMDB_TYPE_DEVICE_INFO info(sym(1), sym(2), sym(3), sym(4), 1);
    info.add_dbound(0, IASMMDB::CRAM, 10, 4, {});
    ASMMDB_TYPE_SECTOR_PLAN plan({sym(10)});
    // text is the failed condition or message, unit is the source unit the error must be reported
    // from, and run delays the call until the loop is ready to catch it.
    struct CASE {
        const char* text;
        const char* unit;
        std::function<void()> run;
    };
    // An array space needs both widths: MMR with width 3 and address width 0 fails the same check
    // as CFF with width 0. For grids the product is limited as well as each count: 256 by 256 is
    // 65536, one more than is allowed.
    const CASE cases[] = {
        {"nw != 0", "ddb/asmmdb/asmmdb_type_factory", [&] { info.add_dbound(0, IASMMDB::CFF, 0, 0, {}); }},
        {"nw != 0", "ddb/asmmdb/asmmdb_type_factory", [&] { info.add_dbound(0, IASMMDB::MMR, 3, 0, {}); }},
        {"size == m_size", "ddb/asmmdb/asmmdb_type_factory",
         [&] {
             auto& bounds =
                 const_cast<ASMMDB_TYPE_DBOUNDS&>(static_cast<const ASMMDB_TYPE_DBOUNDS&>(info.get_dbounds(0)));
             // The copied CRAM bound has two directions; setting its size to 1 makes it disagree
             // with what add_dbound expects for HIPI, an array space. Normal calls don't produce
             // such a bound, so it is built by hand.
             bounds.get_settable_dbound(IASMMDB::HIPI) = bounds.get_settable_dbound(IASMMDB::CRAM);
             bounds.get_settable_dbound(IASMMDB::HIPI).m_size = 1;
             info.add_dbound(0, IASMMDB::HIPI, 3, 3, {});
         }},
        {"Should not reach here", "h/asmmdb_sys", [&] { info.add_dbound(0, IASMMDB::BEADBUS2, 3, 0, {}); }},
        {"Should not reach here", "h/asmmdb_sys", [&] { info.add_dbound(0, IASMMDB::NSPACE_TYPE(40), 3, 0, {}); }},
        {"count >= 0 && count < 65536", "ddb/asmmdb/asmmdb_type_device",
         [] { delete db_asmm_create_type_device_info(sym(1), sym(2), sym(3), sym(4), -1); }},
        {"count >= 0 && count < 65536", "ddb/asmmdb/asmmdb_type_device",
         [] { delete db_asmm_create_type_device_info(sym(1), sym(2), sym(3), sym(4), 65536); }},
        {"count >= 0 && count < 65536", "ddb/asmmdb/asmmdb_type_device", [&] { plan.set_bounds(ST::CORE, -1, 1); }},
        {"count >= 0 && count < 65536", "ddb/asmmdb/asmmdb_type_device", [&] { plan.set_bounds(ST::CORE, 1, 65536); }},
        {"count >= 0 && count < 65536", "ddb/asmmdb/asmmdb_type_device", [&] { plan.set_bounds(ST::CORE, 256, 256); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        MSG_EXPECT_INTERNAL_ERROR_IN(c.run(), "ASMMDB", c.text, c.unit);
    }
    // A refused grid leaves the plan as it was; the largest grid allowed is made.
    EXPECT_EQ(plan.get_bounds(ST::CORE), std::make_pair(0, 0));
    // 255 * 257 = 65535, the largest product below the limit, though one of the counts is above
    // 256. It is the product that is limited, not each side on its own at some smaller value.
    plan.set_bounds(ST::CORE, 255, 257);
    EXPECT_EQ(plan.get_bounds(ST::CORE), std::make_pair(255, 257));
    // HIPI is not listed although the test wrote to its bound directly, because
    // get_settable_dbound does not by itself mark a name space as defined.
    EXPECT_EQ(info.get_dbounds(0).get_nspaces(), ASMMDB_NSPACES{IASMMDB::CRAM});  // refusals define nothing
}

}  // namespace

namespace {

// The registry is process-wide: each test starts and ends with it empty.
struct REGISTRY_FIXTURE : ::testing::Test {
    ASMMDB_ITYPE_FACTORY_REGISTRY& registry = *asmmdb_get_type_factory_registry();
    // The order matters: set_unit_test is refused while a factory is registered, so the registry
    // is emptied first. Releasing does not clear the unit test flag, which is why it is reset
    // separately.
    void SetUp() override {
        registry.release_registered_devices();
        registry.set_unit_test(false);
    }
    // GoogleTest calls this even when the test body stopped at a failed ASSERT, so a failing test
    // doesn't pass its factories or flags on to the next one.
    void TearDown() override {
        registry.release_registered_devices();
        registry.set_unit_test(false);
    }
    // A factory with devices of these names (ICD names "icd_<name>").
    static ASMMDB_ITYPE_FACTORY* factory_of(const std::vector<std::string>& names) {
        // The model is only needed to build the factory. Releasing m_owner before the delete keeps
        // the factory alive; without it the caller would receive a pointer to a destroyed object.
        // The caller then becomes responsible for the factory, normally by registering it.
        auto* model = new ASMMDB_TEST_MODEL;
        for (const std::string& name : names) model->add_device(name, "wyvernel", "icd_" + name);
        ASMMDB_ITYPE_FACTORY* factory = model->m_owner.release();
        delete model;
        return factory;
    }
};

TEST_F(REGISTRY_FIXTURE, RegistersFactoriesByDeviceName) {
    ASMMDB_ITYPE_FACTORY* const factory = factory_of({"d2", "d1"});
    registry.register_type_factory(factory);
    // The names come back sorted, not in the order d2, d1 in which the devices were made.
    EXPECT_EQ(registry.get_registered_devices(), (std::vector<std::string>{"d1", "d2"}));
    EXPECT_EQ(registry.get_registered_type_factory("d1"), factory);
    EXPECT_EQ(registry.get_registered_type_factory("d2"), factory);
    // An object-registered device is confirmed only by an empty file name.
    registry.register_type_factory_file("d1", "", ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN);
    // The double space in the expected text is the empty file name of a device that was registered
    // as an object.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        registry.register_type_factory_file("d1", "d1.bin", ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN), "ASMMDB",
        "Attempt to reregister factory for d1 from  to d1.bin", "ddb/asmmdb/asmmdb_type_factory");
    // A file is registered once per device; another file name is refused.
    registry.register_type_factory_file("d3", "d3.ddb", ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB);
    registry.register_type_factory_file("d3", "d3.ddb", ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB);
    MSG_EXPECT_INTERNAL_ERROR(
        registry.register_type_factory_file("d3", "other.ddb", ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB), "ASMMDB",
        "Attempt to reregister factory for d3 from d3.ddb to other.ddb");
    // d3 is listed although its file has not been read; registering a file only records its name,
    // and the read waits until the factory is asked for.
    EXPECT_EQ(registry.get_registered_devices(), (std::vector<std::string>{"d1", "d2", "d3"}));
    // A file that is not there fails the load; a failed read leaves no
    // factory for the next call to take as loaded.
    const std::string d3 = (std::filesystem::current_path() / "d3.ddb").string();
    // The message holds the full path, built from the working directory, so the test depends on no
    // d3.ddb being there. The second round must fail just like the first.
    for (int call = 0; call < 2; ++call)
        ASMMDB_EXPECT_READ_ERROR(
            registry.get_registered_type_factory("d3"),
            "Cannot read " + d3 + ": Illegal Usage: Expected to read file: " + d3 + ", but it doesn't exist");

    MSG_EXPECT_INTERNAL_ERROR(registry.get_registered_type_factory("d4"), "ASMMDB", "No device named d4 is registered");
    // One name already taken is enough to refuse the factory, even though its other device, d5, is
    // new.
    MSG_EXPECT_INTERNAL_ERROR(registry.register_type_factory(factory_of({"d5", "d1"})), "ASMMDB",
                              "Device name d1 already registered");

    registry.release_registered_devices();
    EXPECT_TRUE(registry.get_registered_devices().empty());
    MSG_EXPECT_INTERNAL_ERROR(registry.get_registered_type_factory("d1"), "ASMMDB", "No device named d1 is registered");
}

TEST_F(REGISTRY_FIXTURE, RecordsParts) {
    using POF = ASMMDB_ITYPE_FACTORY_REGISTRY::POF_STATUS;
    registry.register_part_name("wyvernel", "d1", "p_b", POF::ENABLED);
    registry.register_part_name("wyvernel", "d1", "p_a", POF::INTERNAL);
    registry.register_part_name("other", "d2", "p_c", POF::DISABLED);
    registry.register_part_name("other", "d2", "p_a", POF::DISABLED);  // the first record stays
    // A part belongs to the device of its first record. p_a was recorded for d1 before d2, so d2
    // lists only p_c. The parts of a device come back sorted.
    EXPECT_EQ(registry.get_registered_parts("d1"), (std::vector<std::string>{"p_a", "p_b"}));
    EXPECT_EQ(registry.get_registered_parts("d2"), (std::vector<std::string>{"p_c"}));
    // Device names are matched with their case.
    EXPECT_TRUE(registry.get_registered_parts("D1").empty());
    EXPECT_EQ(registry.get_registered_pof_status("p_a"), POF::INTERNAL);
    EXPECT_EQ(registry.get_registered_pof_status("p_x"), POF::UNKNOWN);
    EXPECT_STREQ(registry.get_registered_family_name("p_c"), "other");
    EXPECT_EQ(registry.get_registered_family_name("p_x"), nullptr);

    ::testing::internal::CaptureStdout();
    // Only the lookup of an unknown part prints, so p_b must leave the captured output empty. The
    // second lookup of p_x checks that the message is repeated each time and not shown just once.
    EXPECT_STREQ(registry.get_registered_device_name("p_b"), "d1");
    EXPECT_EQ(registry.get_registered_device_name("p_x"), nullptr);
    EXPECT_EQ(registry.get_registered_device_name("p_x"), nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "CANNOT FIND PART p_x\nCANNOT FIND PART p_x\n");
}

TEST_F(REGISTRY_FIXTURE, FlagsAreSetBeforeAnyFactory) {
    registry.set_device_layout(true, true);
    registry.set_unit_test(true);
    EXPECT_TRUE(registry.is_badd_major());
    EXPECT_TRUE(registry.has_spare_rows());
    registry.register_type_factory(factory_of({"d1"}));
    // The setters are refused as long as a factory is registered, because of when they are called
    // and not because of the value. The refused call changes nothing: the unit test flag is still
    // true after the release below.
    MSG_EXPECT_INTERNAL_ERROR(registry.set_unit_test(false), "ASMMDB",
                              "Must set unit test BEFORE creating any type factories");
    MSG_EXPECT_INTERNAL_ERROR(registry.set_device_layout(false, false), "ASMMDB",
                              "Must set device layout BEFORE creating any type factories");
    // Releasing puts both layout flags back to false but leaves the unit test flag alone. Code
    // that needs a clean registry therefore has to reset that flag itself.
    registry.release_registered_devices();
    EXPECT_FALSE(registry.is_badd_major());
    EXPECT_FALSE(registry.has_spare_rows());
    EXPECT_TRUE(registry.is_unit_test());
    registry.set_unit_test(false);
    EXPECT_FALSE(registry.is_unit_test());
}

}  // namespace

namespace {

// A one-sector device whose module has a CRAM bound of data width 10 and
// address width 4, a CFF chain of 40 and an IOCSR chain of subsections 10
// and 20, closed so that these are the sector's SOF bounds.
struct SECTOR_MODEL {
    // `open` leaves the sector open, for blocks to be added before close.
    explicit SECTOR_MODEL(bool badd_major, bool open = false) {
        // The layout can only be set while no factory is registered, and it has to be set before
        // the plan is made, since the sector keeps the order that was in force when it was
        // created.
        ASMMDB_ITYPE_FACTORY_REGISTRY& registry = *asmmdb_get_type_factory_registry();
        registry.release_registered_devices();
        registry.set_device_layout(badd_major, false);
        model.add_device("dev", "wyvernel", "icd");
        ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info = model.m_factory.m_icd_device_name_to_device_info.at(model.sym("icd"));
        // The bounds must be added before the sector is closed, as closing is what makes them its
        // SOF bounds. The CRAM widths give 10 * 4 = 40 positions, and the IOCSR width of 30 is the
        // sum of its subsections.
        info->add_dbound(0, IASMMDB::CRAM, 10, 4, {});
        info->add_dbound(0, IASMMDB::CFF, 40, 0, {});
        info->add_dbound(0, IASMMDB::IOCSR, 30, 0, {10, 20});
        device = static_cast<ASMMDB_ITYPE_DEVICE_SETTABLE*>(model.m_factory.m_devices.m_devices[0].get());
        device->set_settable_plan(db_asmm_create_type_sector_plan({model.sym("core")}));
        // The sector already has its layout, so the process-wide flags can go back to their
        // defaults here and do not leak into other tests.
        registry.release_registered_devices();  // back to the default layout
        if (!open) sector().close();
    }
    // The plan has one module, so index 0 is its only sector type.
    ASMMDB_TYPE_SECTOR& sector() { return device->get_settable_plan()->get_settable_sector_types().get_settable(0); }

    ASMMDB_TEST_MODEL model;
    // Points into the factory that `model` holds, so it is valid only as long as this object.
    ASMMDB_ITYPE_DEVICE_SETTABLE* device = nullptr;
};

std::string text(ASMMDB_TYPE_DPOS pos) {
    std::ostringstream os;
    os << pos;
    return os.str();
}

TEST(ASMMDB_SECTOR, DataPositions) {
    // The second model sets the layout to false after the first was built with true. The two
    // ASSERTs below show that each sector keeps its own order.
    SECTOR_MODEL badd(true), plain(false);
    ASMMDB_TYPE_SECTOR& b = badd.sector();
    ASMMDB_TYPE_SECTOR& p = plain.sector();
    ASSERT_TRUE(b.is_badd_major());
    ASSERT_FALSE(p.is_badd_major());
    EXPECT_EQ(b.get_device(), badd.device);
    EXPECT_EQ(b.get_module(), badd.model.sym("core"));
    EXPECT_EQ(p.get_sof_bounds().get_nspaces(), (ASMMDB_NSPACES{IASMMDB::CRAM, IASMMDB::CFF, IASMMDB::IOCSR}));
    EXPECT_EQ(p.get_bounds().get_dbound(IASMMDB::IOCSR).get_subsections(), (std::vector<int>{10, 20}));
    EXPECT_TRUE(p.get_json().empty());

    // The value packs the name space below the offset: 5 * 32 + 3 = 163, with 3 being the number
    // of CFF.
    EXPECT_EQ(p.get_dpos_1D(IASMMDB::CFF, 5).m_value, 163u);
    struct CASE {
        ASMMDB_TYPE_SECTOR* sector;
        std::uint32_t data, add;
        std::uint32_t offset;
    };
    // With the address major, the offset is address * 10 + data, so data 3 and address 2 give 23.
    // Otherwise it is data * 4 + address, which gives 14. The last position, (9, 3), is 39 in both
    // orders, and the first is 0.
    const CASE cases[] = {{&b, 3, 2, 23}, {&p, 3, 2, 14}, {&b, 9, 3, 39}, {&p, 9, 3, 39}, {&b, 0, 0, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(text(c.sector->get_dpos_2D(IASMMDB::CRAM, c.data, c.add)), "CRAM:" + std::to_string(c.offset));
        // Starting from 99, a value no case expects, makes an output that was not written show up
        // as a failure.
        std::uint32_t data = 99, add = 99;
        c.sector->convert_offset_to_2d(IASMMDB::CRAM, c.offset, data, add);
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(add, c.add);
    }
    // An offset in the other order is re-linearised; in the sector's own order it is kept.
    EXPECT_EQ(p.get_dpos_2D_offset(IASMMDB::CRAM, true, 23).get_offset(), 14u);
    EXPECT_EQ(b.get_dpos_2D_offset(IASMMDB::CRAM, true, 23).get_offset(), 23u);
    // 14 splits into data 3 and address 2 when divided by the address width of 4, and is put
    // together again as 2 * 10 + 3 = 23.
    EXPECT_EQ(b.get_dpos_2D_offset(IASMMDB::CRAM, false, 14).get_offset(), 23u);
    // An offset already in the sector's own order is passed through without being split, so 1000
    // is accepted although the space has only 40 positions.
    EXPECT_EQ(p.get_dpos_2D_offset(IASMMDB::CRAM, false, 1000).get_offset(), 1000u);

    // Inside a placed array bound: data 2 to 4, address 1 to 2.
    ASMMDB_TYPE_BBOUND_2D const box(2, 1, 3, 2);
    EXPECT_TRUE(p.is_dpos_within_bound_2d(box, p.get_dpos_2D(IASMMDB::CRAM, 2, 1)));
    EXPECT_TRUE(p.is_dpos_within_bound_2d(box, p.get_dpos_2D(IASMMDB::CRAM, 4, 2)));
    // The box starts at data 2, address 1 and is 3 by 2, so both ends checked above are inside.
    // Here data 5 is one past the end, and below it is address 3.
    EXPECT_FALSE(p.is_dpos_within_bound_2d(box, p.get_dpos_2D(IASMMDB::CRAM, 5, 2)));
    EXPECT_FALSE(p.is_dpos_within_bound_2d(box, p.get_dpos_2D(IASMMDB::CRAM, 2, 3)));
    // CFF has one direction only, so trying to split this position into data and address would
    // raise an internal error. The name space has to be ruled out first.
    EXPECT_FALSE(b.is_dpos_within_bound_2d(box, ASMMDB_TYPE_DPOS::make(IASMMDB::CFF, 0xFFFFFFFFu)));  // no conversion

    // Chains: segments [0, 9] and [20, 29]; a segment ending in -1 ends the search.
    ASMMDB_TYPE_BBOUND_1D chain;
    // The lists are widths and last offsets, the last one included. The starts follow from them: 9
    // - 10 + 1 = 0 and 29 - 10 + 1 = 20.
    chain.set_bounds({10, 10}, {9, 29});
    ASMMDB_TYPE_BBOUND_1D open_chain;
    open_chain.set_bounds({10, 10, 10}, {0, 30, 60}, {9, -1, 69});
    for (std::uint32_t offset : {0u, 9u, 20u, 29u})
        EXPECT_TRUE(p.is_dpos_within_bound_1d(chain, p.get_dpos_1D(IASMMDB::CFF, offset))) << offset;
    for (std::uint32_t offset : {10u, 15u, 30u})
        EXPECT_FALSE(p.is_dpos_within_bound_1d(chain, p.get_dpos_1D(IASMMDB::CFF, offset))) << offset;
    // 65 lies in the third segment, 60 to 69, but the segment before it ends in -1 and the search
    // stops there.
    EXPECT_FALSE(p.is_dpos_within_bound_1d(open_chain, p.get_dpos_1D(IASMMDB::CFF, 65)));
    // A chained space only asks its subsections: 0 to 30 inside.
    for (std::uint32_t offset : {0u, 10u, 30u})
        EXPECT_TRUE(p.is_dpos_within_bound_1d(chain, p.get_dpos_1D(IASMMDB::IOCSR, offset))) << offset;
    // The offsets 10 and 30 accepted above lie in no segment of `chain`, which shows that its
    // segments are not used for IOCSR. 31 is past 10 + 20 and is refused.
    EXPECT_FALSE(p.is_dpos_within_bound_1d(chain, p.get_dpos_1D(IASMMDB::IOCSR, 31)));

    // The sector list answers its first sector for any name.
    const ASMMDB_TYPE_SECTORS& sectors = plain.device->get_plan()->get_sector_types();
    EXPECT_EQ(sectors.get_nindex(), 1);
    EXPECT_EQ(sectors.get_by_name(ASMMDB_SYMBOL(12345)), &sectors.get(0));
    EXPECT_EQ(sectors.get_index(ASMMDB_SYMBOL(12345)), 0);
    EXPECT_EQ(&plain.device->get_plan()->get(0), &sectors.get(0));
    EXPECT_THROW(sectors.get(1), std::out_of_range);
}

// A CRAM block's bits land where the sector's own arithmetic puts them, in
// either order, called through the block's final class as through the
// interface; a bit its place takes past either width is refused by both.
TEST(ASMMDB_SECTOR, CramBitsInEitherOrder) {
    for (bool badd_major : {true, false}) {
        SCOPED_TRACE(badd_major);
        // The sector stays open so that the block and its three placements can be added before
        // close.
        SECTOR_MODEL m(badd_major, true);
        ASMMDB_TYPE_BLOCK& blk = m.model.block("blk");
        blk.m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, 4, 2);
        // The block gets one bit for each place of its 4 by 2 bound. In the bit position the first
        // number is the count of coordinates, followed by data and address.
        for (std::int32_t a = 0; a < 2; ++a)
            for (std::int32_t d = 0; d < 4; ++d)
                m.model.add_abit(blk, "b" + std::to_string(a * 4 + d), IASMMDB::CRAM, ASMMDB_TYPE_BPOS{2, d, a}, {});
        ASMMDB_TEST_MODEL::close(blk);
        ASMMDB_TYPE_SECTOR& sector = m.sector();
        ASMMDB_TYPE_PBLOCKS& t = sector.get_settable_pblocks();
        t.add_cram(m.model.sym("inside"), m.model.sym("blk"), 6, 2, 0);   // data 6 to 9, address 2 to 3
        t.add_cram(m.model.sym("data"), m.model.sym("blk"), 7, 2, 0);     // data 10 for d = 3
        t.add_cram(m.model.sym("address"), m.model.sym("blk"), 6, 3, 0);  // address 4 for a = 1
        // Positions can be worked out only after this, because an open sector has no SOF bounds
        // yet.
        sector.close();
        const ASMMDB_TYPE_ABITS& abits = blk.m_abits;
        for (int k = 0; k < abits.get_nindex(); ++k) {
            const ASMMDB_TYPE_ABIT& abit = abits.get(k);
            // The coordinates are read back from the bit itself, so the check does not depend on
            // the order in which the list holds the bits.
            std::int32_t const d = abit.m_bpos.m_a, a = abit.m_bpos.m_b;
            // Calling through the final class lets the compiler bind the call directly, while the
            // interface goes through virtual dispatch. Both must give the same position.
            const auto& inside = static_cast<const ASMMDB_TYPE_PBLOCK_CRAM&>(*t.get(0));
            std::uint64_t const expected =
                sector.get_dpos_2D(IASMMDB::CRAM, std::uint32_t(6 + d), std::uint32_t(2 + a)).m_value;
            EXPECT_EQ(inside.get_bit_dpos(sector, abit, k).m_value, expected) << k;
            EXPECT_EQ(t.get(0)->get_bit_dpos(sector, abit, k).m_value, expected) << k;
            for (int i : {1, 2}) {
                const ASMMDB_ITYPE_PBLOCK& pblock = *t.get(i);
                const auto& cram = static_cast<const ASMMDB_TYPE_PBLOCK_CRAM&>(pblock);
                // Each placement crosses just one width. In the first, 7 + 3 = 10 reaches the data
                // width of 10; in the second, 3 + 1 = 4 reaches the address width of 4. The other
                // bits of both blocks are still placed.
                bool const refused = i == 1 ? d == 3 : a == 1;
                const char* const text = i == 1 ? "((int)data) < data_width" : "((int)add) < add_width";
                if (!refused) {
                    EXPECT_EQ(cram.get_bit_dpos(sector, abit, k).m_value, pblock.get_bit_dpos(sector, abit, k).m_value);
                    continue;
                }
                MSG_EXPECT_INTERNAL_ERROR_IN(cram.get_bit_dpos(sector, abit, k), "ASMMDB", text,
                                             "ddb/asmmdb/asmmdb_type_device");
                MSG_EXPECT_INTERNAL_ERROR_IN(pblock.get_bit_dpos(sector, abit, k), "ASMMDB", text,
                                             "ddb/asmmdb/asmmdb_type_device");
            }
        }
    }
}

// A CRAM block's bit that the sector's widths do not place is refused with
// the general path's text, in the same order of checks, whether the block is
// called through its final class or through the interface: a bit of another
// space, a bit of one coordinate, a space the closed sector does not bound,
// and any bit before the sector is closed.
TEST(ASMMDB_SECTOR, CramBitRefusals) {
    SECTOR_MODEL m(false, true);
    ASMMDB_TYPE_BLOCK& blk = m.model.block("blk");
    blk.m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, 4, 2);
    // Only "c" can be placed. "h" is in an array space for which the sector has no bound, "one"
    // has a single coordinate, and "f" is in a chain space that a CRAM block can't hold.
    m.model.add_abit(blk, "c", IASMMDB::CRAM, ASMMDB_TYPE_BPOS{2, 1, 1}, {});
    m.model.add_abit(blk, "h", IASMMDB::HIPI, ASMMDB_TYPE_BPOS{2, 0, 0}, {});
    m.model.add_abit(blk, "one", IASMMDB::CRAM, ASMMDB_TYPE_BPOS{1, 0, 0}, {});
    m.model.add_abit(blk, "f", IASMMDB::CFF, ASMMDB_TYPE_BPOS{2, 0, 0}, {});
    ASMMDB_TEST_MODEL::close(blk);
    ASMMDB_TYPE_SECTOR& sector = m.sector();
    ASMMDB_TYPE_PBLOCKS& t = sector.get_settable_pblocks();
    t.add_cram(m.model.sym("u"), m.model.sym("blk"), 2, 1, 0);
    const auto& cram = static_cast<const ASMMDB_TYPE_PBLOCK_CRAM&>(*t.get(0));
    const ASMMDB_ITYPE_PBLOCK& pblock = cram;
    const ASMMDB_TYPE_ABITS& abits = blk.m_abits;
    // Bits are looked up by name so that the cases don't depend on their order in the list.
    auto abit = [&](const char* name) -> const ASMMDB_TYPE_ABIT& {
        return abits.get(abits.get_index(m.model.sym(name)));
    };
    struct CASE {
        const char* bit;
        bool closed;
        const char* text;
        const char* unit;
    };
    // "f" also shows the order of the checks. The CFF bound has one direction, so it would fail
    // get_size() == 2 too, but the name space is tested first and its message is the one reported.
    // "c" fails only because the sector is still open.
    const CASE cases[] = {
        {"c", false, "get_size() == 2", "ddb/asmmdb/asmmdb_type_factory"},
        {"h", true, "get_size() == 2", "ddb/asmmdb/asmmdb_type_factory"},
        {"one", true, "m_size == 2", "h/asmmdb_sys"},
        {"f", true, "Illegal cram nspace = 3\n", "ddb/asmmdb/asmmdb_type_device"},
    };
    // The open cases have to run first. The sector is closed at the start of the second round, and
    // each case is skipped in the round that does not match its state.
    for (bool closed : {false, true}) {
        if (closed) sector.close();
        for (const CASE& c : cases) {
            if (c.closed != closed) continue;
            SCOPED_TRACE(c.bit);
            MSG_EXPECT_INTERNAL_ERROR_IN(cram.get_bit_dpos(sector, abit(c.bit), 0), "ASMMDB", c.text, c.unit);
            MSG_EXPECT_INTERNAL_ERROR_IN(pblock.get_bit_dpos(sector, abit(c.bit), 0), "ASMMDB", c.text, c.unit);
        }
    }
    // Once closed, the CRAM bit is placed: (3, 2) of the 10 by 4 sector.
    EXPECT_EQ(cram.get_bit_dpos(sector, abit("c"), 0).m_value,
              ASMMDB_TYPE_DPOS::make(IASMMDB::CRAM, 3 * 4 + 2).m_value);
}

TEST(ASMMDB_SECTOR, DevicePrinter) {
    SECTOR_MODEL plain(false);
    // The printer finds the text of symbols through this process-wide table. It is set back to
    // null before the model is destroyed, so no pointer to a dead table stays behind.
    db_asmm_util_set_symbols(plain.model.m_factory.get_symbols());
    // "nothing" names no block of the model; the printer shows the name as given and does not need
    // the block itself.
    plain.sector().get_settable_pblocks().add_cff(plain.model.sym("u"), plain.model.sym("nothing"), {3});
    std::ostringstream os;
    os << *plain.device;
    db_asmm_util_set_symbols(nullptr);
    // With one CFF block, its offset 3 is both minimum and maximum. Kinds with no block show the
    // largest and smallest int, the values from which a running minimum and maximum start, with
    // null symbols printed as <DO NOT USE>. The IOCSR bound prints only its width, without the
    // subsections.
    EXPECT_EQ(os.str(),
              "Name = dev\n"
              "sector type: core\n"
              "PBLOCKS:\n"
              "n_cram = 0\nn_cff  = 1\nn_iocsr  = 0\nn_beadbus  = 0\n"
              "min_cff = 3 ( uid = u type = nothing)\n"
              "max_cff = 3 ( uid = u type = nothing)\n"
              "min_iocsr = 2147483647 ( uid = <DO NOT USE> type = <DO NOT USE>)\n"
              "max_iocsr = -2147483648 ( uid = <DO NOT USE> type = <DO NOT USE>)\n"
              "min_beadbus = 2147483647 ( uid = <DO NOT USE> type = <DO NOT USE>)\n"
              "max_beadbus = -2147483648 ( uid = <DO NOT USE> type = <DO NOT USE>)\n"
              "min_cram_bdata = 2147483647 ( uid = <DO NOT USE> type = <DO NOT USE>)\n"
              "max_cram_bdata = -2147483648 ( uid = <DO NOT USE> type = <DO NOT USE>)\n"
              "min_cram_badd = 2147483647 ( uid = <DO NOT USE> type = <DO NOT USE>)\n"
              "max_cram_badd = -2147483648 ( uid = <DO NOT USE> type = <DO NOT USE>)\n"
              "\n"
              "Device Bounds:\n"
              "DBOUNDS{\nCRAM : [10, 4]\nCFF : [40]\nIOCSR : [30]\n}\n\n"
              "Sof Bounds:\n"
              "DBOUNDS{\nCRAM : [10, 4]\nCFF : [40]\nIOCSR : [30]\n}\n\n");
}

TEST(ASMMDB_SECTOR, RefusedPositions) {
    SECTOR_MODEL plain(false);
    ASMMDB_TYPE_SECTOR& p = plain.sector();
    struct CASE {
        const char* text;
        const char* unit;
        std::function<void()> run;
    };
    // The plain cases sit exactly one past a width: data 10 of 10 and address 4 of 4. Offset 40 in
    // the address-major order splits into address 40 / 10 = 4 and data 0, so it is the address
    // that is refused. CFF has one direction and ERAM no bound, so both fail the size check.
    const CASE cases[] = {
        {"((int)data) < data_width", "ddb/asmmdb/asmmdb_type_device", [&] { p.get_dpos_2D(IASMMDB::CRAM, 10, 0); }},
        // A position negative as an int must not wrap onto another bit's place.
        {"((int)data) < data_width", "ddb/asmmdb/asmmdb_type_device",
         [&] { p.get_dpos_2D(IASMMDB::CRAM, 0xFFFFFFFFu, 1); }},
        {"((int)add) < add_width", "ddb/asmmdb/asmmdb_type_device", [&] { p.get_dpos_2D(IASMMDB::CRAM, 0, 4); }},
        {"((int)add) < add_width", "ddb/asmmdb/asmmdb_type_device",
         [&] { p.get_dpos_2D(IASMMDB::CRAM, 1, 0x80000000u); }},
        {"((int)add) < add_width", "ddb/asmmdb/asmmdb_type_device",
         [&] { p.get_dpos_2D_offset(IASMMDB::CRAM, true, 40); }},
        {"get_size() == 2", "ddb/asmmdb/asmmdb_type_factory", [&] { p.get_dpos_2D(IASMMDB::CFF, 0, 0); }},
        {"get_size() == 2", "ddb/asmmdb/asmmdb_type_factory",
         [&] {
             // Left without values on purpose: the call is refused before it gives a result, and
             // neither is read.
             std::uint32_t d, a;
             p.convert_offset_to_2d(IASMMDB::ERAM, 0, d, a);
         }},
        {"m_device != NULL", "ddb/asmmdb/asmmdb_type_device", [] { ASMMDB_TYPE_SECTOR().close(); }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        MSG_EXPECT_INTERNAL_ERROR_IN(c.run(), "ASMMDB", c.text, c.unit);
    }
    // A name space number that is not valid for the bounds gives std::out_of_range, unlike the
    // cases above, which raise internal errors.
    EXPECT_THROW(p.get_dpos_2D(IASMMDB::NSPACE_TYPE(14), 0, 0), std::out_of_range);
}

}  // namespace
