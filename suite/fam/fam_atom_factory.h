// The atom factory of the synthetic device family: a new atom of an atom
// type, or of a basic kind for a family.
//
//     CDB_ATOM_NODE* lut = CDB_ATOM_FACTORY::create_node(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, true);
//     CDB_ATOM_NODE* reg = CDB_ATOM_FACTORY::create_node(DEV_FAMILY_JADEON, CDB_ATOM_BASIC_FF_ENUM, false, true);
//
// The atoms are FAM_ATOM objects (a RAM block type is a FAM_RAM_ATOM): they
// have the ordered slots of their type's port table and no terminal yet, and
// belong to no netlist. A family's atom for a basic kind is the atom type of
// that kind named after the family ("JADEON_..."), else the first atom type
// of that kind. Hierarchy atoms (blackboxes, boundary ports) are not made
// here, nor is an atom of a kind no type has: both are internal errors.
//
// Tests hand the factory to the atom netlist's test factory:
//     factory.set_create_atom_fn([](std::int16_t t) { return CDB_ATOM_FACTORY::create_node(CDB_ATOM_TYPE(t), true); });
#pragma once

#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "platform/pdb/pdb_thunk.h"
#include "db/cdb_atom/cdb_lutmask.h"
#include "platform/dev/dev_fwd.h"

// A synthetic atom of one atom type.
class FAM_ATOM : public CDB_ATOM_NODE {
  public:
    explicit FAM_ATOM(CDB_ATOM_TYPE type);
    // An atom to read the stored form into.
    FAM_ATOM();

    CDB_ATOM_NODE_USING_PORT_QUERIES_BY_SYMBOL

    void clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE clone_type) override;
    bool is_active_high(DB_INPUT_PORT_TYPE type) const override;
    bool has_tie_off_vcc(DB_INPUT_PORT_TYPE type) const override;
    bool has_tie_off_gnd(DB_INPUT_PORT_TYPE type) const override;
    bool has_programmable_invert(DB_INPUT_PORT_TYPE type) const override;
    bool floats_high(DB_INPUT_PORT_TYPE type) const override;
    bool float_has_programmable_invert(DB_INPUT_PORT_TYPE type) const override;
    bool is_observable(DB_OUTPUT_PORT_TYPE type) const override;
    CDB_ATOM_TYPE get_atom_type() const override { return m_type; }
    CDB_ATOM_BASIC_TYPE get_basic_type() const override;
    CDB_ATOM_OTERM* get_preferred_oterm() override;
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override;
    const ATOM_BITS& get_legal_bits() const override;
    // The primitive of the atom type.
    CDB_WYSIWYG_TYPE get_wysiwyg_type() const override;
    bool is_lcell_comb() const override;
    bool is_ff() const override;
    // The I/O buffers (basic kinds IO_IBUF and IO_OBUF) stand for device pins.
    bool is_pin() const override;
    // A register's outputs are registered, no other atom's.
    bool is_oterm_registered(const CDB_ATOM_OTERM*) const override { return is_ff(); }
    // A logic cell keeps its table.
    CDB_LUTMASK get_lutmask() const override { return m_lutmask; }
    void set_sum_lutmask(const CDB_LUTMASK& mask, bool) override { m_lutmask = mask; }

    // ---- the stored form: the atom part, then the atom type (the table of a
    // logic cell is not stored). A stored type that is no synthetic atom type
    // is a corrupt archive.
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override;
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<FAM_ATOM> s_thunk;

  private:
    CDB_ATOM_TYPE m_type;
    CDB_LUTMASK m_lutmask;
};

class CDB_ATOM_FACTORY {
  public:
    // A new atom of `type`. `atom_info` (also below) puts it into atom-info
    // mode, in which it carries its own names and parameters.
    static CDB_ATOM_NODE* create_node(CDB_ATOM_TYPE type, bool atom_info);
    // A new atom of `family` and basic kind `basic`; `unused` is not read.
    static CDB_ATOM_NODE* create_node(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic, bool unused, bool atom_info);
    // The atom type create_node(family, basic, ...) makes.
    static CDB_ATOM_TYPE atom_type_for(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic);
};
