// Registration of the parasitics library's persistence entries: each
// persisted class's static entry s_thunk, built from the table
// ddb_dspf__pdb.def while the library is loaded, in the table's order, after
// the library's memory-service initializer. Each entry is removed again among
// the static destructors at exit, in reverse order.
#include <typeinfo>

// The classes of the table's rows (extend the list with your row's header).
#include "ddb/dspf/dspf_port_name_translator.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/dspf_route_info_parameters.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_thunk.h"

#define DSPF_PDB_UNIT "ddb/dspf/ddb_dspf__pdb"

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("DSPF");
}  // namespace

#define DSPF_PDB_CLASS(ENTRY, CLASS, CLASS_ID, VIRTUAL_BASE)                                                        \
    const ENTRY<CLASS> CLASS::s_thunk(&CLASS::s_thunk, CLASS_ID, false, VIRTUAL_BASE, typeid(CLASS), sizeof(CLASS), \
                                      "DSPF", DSPF_PDB_UNIT, __LINE__);
#include "ddb/dspf/ddb_dspf__pdb.def"
#undef DSPF_PDB_CLASS
