// The atom factory: atoms by type and by family and kind, and the test
// factory of the atom netlist building designs with it.
#include "suite/fam/fam_atom_factory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_test_factory.h"
#include "platform/dev/cdb_atom_db_view.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Checks that atoms come out with the right type, whether they are asked for by type or by family
// and kind, and that the same factory can supply CDB_ATOM_TEST_FACTORY. Atoms made directly have
// no parent netlist and are held by a unique_ptr here, while one made through the test factory
// ends up in that factory's netlist.
TEST(FamAtomFactory, MakesAtomsByTypeAndByKind) {
    std::unique_ptr<CDB_ATOM_NODE> lut(CDB_ATOM_FACTORY::create_node(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, true));
    EXPECT_EQ(lut->get_atom_type(), CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
    EXPECT_TRUE(lut->is_lcell_comb());
    EXPECT_FALSE(lut->is_ff());
    EXPECT_EQ(lut->get_ordered_input_count(),
              CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM).get_num_ordered_iports());
    EXPECT_EQ(lut->get_parent_netlist(), nullptr);

    struct CASE {
        DEV_FAMILY_ENUM family;
        CDB_ATOM_BASIC_TYPE basic;
        CDB_ATOM_TYPE expected;
    };
    // The combinational cell differs between the two families, but a register asked for under
    // DEV_FAMILY_JADEON still has the WYVERNEL type, so the expected type cannot be derived from
    // the family alone.
    const CASE cases[] = {
        {DEV_FAMILY_JADEON, CDB_ATOM_BASIC_LCELL_COMB_ENUM, CDB_ATOM_JADEON_LCELL_COMB_ENUM},
        {DEV_FAMILY_WYVERNEL, CDB_ATOM_BASIC_LCELL_COMB_ENUM, CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM},
        {DEV_FAMILY_JADEON, CDB_ATOM_BASIC_FF_ENUM, CDB_ATOM_WYVERNEL_FF_ENUM},  // the only register type
    };
    for (const CASE& c : cases) {
        std::unique_ptr<CDB_ATOM_NODE> atom(CDB_ATOM_FACTORY::create_node(c.family, c.basic, false, true));
        EXPECT_EQ(atom->get_atom_type(), c.expected) << c.family;
    }
    std::unique_ptr<CDB_ATOM_NODE> ram(CDB_ATOM_FACTORY::create_node(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM, true));
    EXPECT_TRUE(ram->is_ram());

    // A blackbox is refused with an internal error, not with a null result.
    EXPECT_THROW(CDB_ATOM_FACTORY::create_node(CDB_ATOM_BLACKBOX_ENUM, true), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(FamAtomFactory, FeedsTheTestFactory) {
    CDB_ATOM_TEST_FACTORY factory;
    // The test factory passes the type as a 16-bit integer, hence the cast back to the enum.
    factory.set_create_atom_fn(
        [](std::int16_t type) { return CDB_ATOM_FACTORY::create_node(static_cast<CDB_ATOM_TYPE>(type), true); });
    CDB_ATOM_NODE* reg = factory.add_new_atom(CDB_ATOM_WYVERNEL_FF_ENUM, "reg");
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->get_parent_netlist(), factory.get_netlist());
    ASSERT_NE(reg->get_instance_name(), nullptr);
    EXPECT_EQ(std::string(reg->get_instance_name()->get_unit_name()), "reg");
}

}  // namespace
