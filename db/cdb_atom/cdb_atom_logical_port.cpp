// Logical ports: the address-free keys of atom terminals.
#include "db/cdb_atom/cdb_atom_logical_port.h"

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"

// Fills a key once, in the constructor, from the terminal's state at that moment; later changes to
// the terminal or its atom do not reach the key.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_logical_port"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

CDB_ATOM_LOGICAL_PORT::CDB_ATOM_LOGICAL_PORT(const CDB_ATOM_ITERM* iterm) {
    if (iterm == nullptr) return;
    const CDB_ATOM_NODE* const atom = iterm->get_my_node();
    // A terminal outside any atom keeps the invalid atom id but still gets its port and literal
    // index, so such a key differs from the default value.
    if (atom != nullptr) m_atom_id = atom->get_id();
    m_port = dsym_enum_to_symbol(iterm->get_any_usage_as()).get_symbol();
    m_literal_index = iterm->get_literal_index();
}

CDB_ATOM_LOGICAL_PORT::CDB_ATOM_LOGICAL_PORT(const CDB_ATOM_OTERM* oterm) {
    if (oterm == nullptr) return;
    const CDB_ATOM_NODE* const atom = oterm->get_my_node();
    if (atom != nullptr) m_atom_id = atom->get_id();
    m_port = dsym_enum_to_symbol(oterm->get_any_usage_as()).get_symbol();
    m_literal_index = oterm->get_literal_index();
}
