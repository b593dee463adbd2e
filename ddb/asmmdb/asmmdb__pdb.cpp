// Registration of the assembler device model's persistence entries, built
// from asmmdb__pdb.def while the library is loaded (after its memory-service
// initializer) and removed among the static destructors at exit.
#include <typeinfo>

#include "ddb/asmmdb/asmmdb_serialize_pdb.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_PDB_UNIT "ddb/asmmdb/asmmdb__pdb"

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("ASMMDB");
}  // namespace

// The root is the hook's polymorphic header and nothing else.
static_assert(sizeof(ASMMDB_ROOT) == 8, "the stored root is 8 bytes");

#define ASMMDB_PDB_CLASS(CLASS, CLASS_ID)                                                                              \
    const PDB_CLASS_THUNK<CLASS> CLASS::s_thunk(&CLASS::s_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), \
                                                "ASMMDB", ASMMDB_PDB_UNIT, __LINE__);
#include "ddb/asmmdb/asmmdb__pdb.def"
#undef ASMMDB_PDB_CLASS
