// Registration of the timing netlist library's persistence entries, built
// from the table tsm_tdb__pdb.def while the library is loaded, in the
// table's order, after the library's memory-service initializer. Each entry
// is removed again among the static destructors at exit, in reverse order.
#include <cstdint>
#include <typeinfo>

// The classes of the table's rows (extend the list with your row's header).
#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "kgl/kgl_null_data.h"
#include "tsm/tdb/tdb_chunked_vector.h"
#include "tsm/tdb/tdb_storage_pdb.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_thunk.h"

#define TSM_TDB_PDB_UNIT "tsm/tdb/tsm_tdb__pdb"

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("TDB");

// Names of classes a macro argument cannot spell.
using KGL_NULL_DATA = KGL::NULL_DATA;
using KGL_NULL_COORD = KGL::NULL_COORD;
using TSM_TDB_PDB_INT_FREE_LIST = TDB_FREE_LIST<int>;

#define TSM_TDB_PDB_PRIVATE_CLASS(CLASS, CLASS_ID)                                                            \
    [[maybe_unused]] const PDB_CLASS_THUNK<CLASS> s_##CLASS##_private_thunk(                                 \
        &s_##CLASS##_private_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), "TDB",             \
        TSM_TDB_PDB_UNIT, __LINE__);
#define TSM_TDB_PDB_TEMPLATE_ENTRY(ALIAS) \
    [[maybe_unused]] const PDB_THUNK_INFO* const s_##ALIAS##_entry = &ALIAS::s_thunk;
#include "tsm/tdb/tsm_tdb__pdb.def"
#undef TSM_TDB_PDB_TEMPLATE_ENTRY
#undef TSM_TDB_PDB_PRIVATE_CLASS
}  // namespace
