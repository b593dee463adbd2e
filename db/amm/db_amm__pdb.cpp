// Registration of the atom modification library's persistence entries:
// each persisted class's static entry, built from the table db_amm__pdb.def
// while the library is loaded, in the table's order, after the library's
// memory-service initializer. Each entry is removed again among the static
// destructors at exit, in reverse order.
#include <typeinfo>

// The classes of the table's rows.
#include "db/amm/amm_atom_mod_db.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

#define AMM_PDB_UNIT "db/amm/db_amm__pdb"

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("AMM");
}  // namespace

#define AMM_PDB_CLASS(CLASS, PARENT, CLASS_ID)                                                           \
    const PDB_CLASS_THUNK<CLASS> CLASS::s_thunk(&PARENT::s_thunk, CLASS_ID, false, false, typeid(CLASS), \
                                                sizeof(CLASS), "AMM", AMM_PDB_UNIT, __LINE__);
// Private entries (internal linkage) of records the atom netlist defines.
#define AMM_PDB_PRIVATE_CLASS(CLASS, CLASS_ID)                                                                 \
    [[maybe_unused]] static const PDB_CLASS_THUNK<CLASS> s_##CLASS##_private_thunk(                            \
        &s_##CLASS##_private_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), "AMM", AMM_PDB_UNIT, \
        __LINE__);
#include "db/amm/db_amm__pdb.def"
#undef AMM_PDB_PRIVATE_CLASS
#undef AMM_PDB_CLASS
