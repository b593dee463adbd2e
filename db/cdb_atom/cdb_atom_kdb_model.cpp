// The atom netlist's database model (cdb_atom_kdb_model.h).
#include "db/cdb_atom/cdb_atom_kdb_model.h"

#include "platform/mem/mem_initializer.h"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

CDB_ATOM_KDB_MODEL::~CDB_ATOM_KDB_MODEL() {
    delete m_object;
    m_object = nullptr;
}
