// The atom netlist's database model (cdb_atom_kdb_model.h).
#include "db/cdb_atom/cdb_atom_kdb_model.h"

CDB_ATOM_KDB_MODEL::~CDB_ATOM_KDB_MODEL() {
    delete m_object;
    m_object = nullptr;
}
