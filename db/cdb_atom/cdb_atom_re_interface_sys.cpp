// The routing-element hook (cdb_atom_re_interface.h).
#include "db/cdb_atom/cdb_atom_re_interface.h"

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "platform/mem/mem_initializer.h"

// Keeps the one process-wide pointer to the installed routing interface and forwards an atom
// input's equivalent-terminal query through it.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_re_interface_sys"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

namespace {

// Null by constant initialisation, which precedes every dynamic initialiser, so an interface
// installed during load is not overwritten.
CDB_ATOM_RE_INTERFACE* s_re_interface = nullptr;

}  // namespace

CDB_ATOM_RE_INTERFACE::~CDB_ATOM_RE_INTERFACE() = default;

void cdb_atom_set_re_interface(CDB_ATOM_RE_INTERFACE* re_interface) { s_re_interface = re_interface; }

CDB_ATOM_RE_INTERFACE* cdb_atom_get_re_interface() { return s_re_interface; }

const CDB_RE_OBJECT* CDB_ATOM_ITERM::get_equivalent_re_iterm() const {
    const CDB_ATOM_RE_INTERFACE* re_interface = cdb_atom_get_re_interface();
    // Unlike callers that test the hook themselves, this query requires an installed interface.
    CDB_ATOM_CHECK(re_interface != nullptr, "interface != 0");
    return re_interface->get_equivalent_re_iterm(this);
}
