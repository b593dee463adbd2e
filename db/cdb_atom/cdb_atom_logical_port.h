// CDB_ATOM_LOGICAL_PORT: an address-free key of one atom terminal.
//
// A logical port names a terminal by the id of its atom, the symbol of the
// port type it is used as and its literal index, so it stays valid when the
// terminal's memory does not (after saving and reading back, in another
// process) and can key per-port data kept outside the netlist:
//
//     CDB_ATOM_LOGICAL_PORT key(iterm);    // {atom id, port symbol, literal index}
//     key.get_atom_id();                   // iterm->get_my_node()->get_id()
//
// A logical port of a null terminal is the default value: the invalid atom
// id, the null symbol and literal index 0xFFFF. The value is copied as a
// plain record; users supply hashing and comparison.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_object.h"

class CDB_ATOM_LOGICAL_PORT : public PDB_OBJECT {
  public:
    // The default value (no terminal).
    CDB_ATOM_LOGICAL_PORT() = default;
    // The key of an input terminal: its atom's id, the symbol of its usage
    // and its literal index; a null terminal gives the default value.
    explicit CDB_ATOM_LOGICAL_PORT(const CDB_ATOM_ITERM* iterm);
    // The key of an output terminal (the symbol of its port type).
    explicit CDB_ATOM_LOGICAL_PORT(const CDB_ATOM_OTERM* oterm);

    CDB_ATOM_ID get_atom_id() const { return m_atom_id; }
    KSYM get_port() const { return m_port; }
    std::uint16_t get_literal_index() const { return m_literal_index; }

    // The stored form: atom id, port symbol, literal index (cdb_atom_pdb.cpp).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_LOGICAL_PORT> s_thunk;

  private:
    CDB_ATOM_ID m_atom_id = CDB_ATOM_INVALID_ID;
    KSYM m_port = KSYM::NULL_VALUE;
    std::uint16_t m_literal_index = 0xFFFF;
};
