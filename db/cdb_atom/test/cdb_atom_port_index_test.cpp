// Port indexes of atom terminals: the place among the non-empty slots.
#include <gtest/gtest.h>

#include <memory>

#include "db/cdb_atom/cdb_atom_tcl.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"

namespace {

using namespace cdb_atom_test;

CDB_ATOM_ITERM* place_input(TEST_ATOM& atom, DB_INPUT_PORT_TYPE type, unsigned position) {
    CDB_ATOM_ITERM* iterm = atom.create_input_term(type);
    iterm->set_usage_as(type);
    atom.set_ordered_input_term(iterm, position);
    return iterm;
}

TEST(CdbAtomPortIndex, EmptySlotsAreNotCounted) {
    TEST_ATOM lut(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 4, 3);
    CDB_ATOM_ITERM* a = place_input(lut, DB_DATA_A, 0);
    CDB_ATOM_ITERM* b = place_input(lut, DB_DATA_B, 2);
    EXPECT_EQ(cdb_atom_get_port_index(a), 0);
    EXPECT_EQ(cdb_atom_get_port_index(b), 1);
    EXPECT_EQ(b->get_port_index(), 2u);  // the raw slot position counts the empty slot

    // The only output, behind two empty slots; inputs and outputs count apart.
    CDB_ATOM_OTERM* o = lut.create_output_term(DB_OPORT_COMBOUT);
    lut.set_unordered_output_term(o, 2);
    EXPECT_EQ(cdb_atom_get_port_index(o), 0);
    EXPECT_EQ(cdb_atom_get_port_index(a), 0);
}

TEST(CdbAtomPortIndex, TerminalsTheAtomDoesNotHoldAreInternalErrors) {
    TEST_ATOM lut(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 2, 1);
    std::unique_ptr<CDB_ATOM_ITERM> loose_in(lut.create_input_term(DB_DATA_A));
    std::unique_ptr<CDB_ATOM_OTERM> loose_out(lut.create_output_term(DB_OPORT_COMBOUT));
    // No terminal placed at all, then another terminal placed.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_port_index(loose_in.get()), "Dangling ITERM");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_port_index(loose_out.get()), "Dangling OTERM");
    place_input(lut, DB_DATA_B, 1);
    CDB_ATOM_OTERM* o = lut.create_output_term(DB_OPORT_COMBOUT);
    lut.set_unordered_output_term(o, 0);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_port_index(loose_in.get()), "Dangling ITERM");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_port_index(loose_out.get()), "Dangling OTERM");

    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_port_index(static_cast<const CDB_ATOM_ITERM*>(nullptr)), "iterm != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_port_index(static_cast<const CDB_ATOM_OTERM*>(nullptr)), "oterm != 0");
    std::unique_ptr<CDB_ATOM_ITERM> atomless(new CDB_ATOM_ITERM(nullptr, DB_DATA_A));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_atom_get_port_index(atomless.get()), "atom != 0");
}

}  // namespace
