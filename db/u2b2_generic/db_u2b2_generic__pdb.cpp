// Registration of the configuration translator's persistence entries, built
// from the table db_u2b2_generic__pdb.def while the library is loaded, in the
// table's order, after the library's memory-service initializer. Each entry
// is removed again among the static destructors at exit, in reverse order.
#include <cstdint>
#include <typeinfo>

// The classes of the table's rows (extend the list with your row's header).
#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "kgl/kgl_basic_coord.h"
#include "kgl/kgl_null_data.h"
#include "platform/dygr/dygr_place_records.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_path.h"
#include "platform/u2b2/u2b2_port_map_db.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_thunk.h"

#define U2B2_GENERIC_PDB_UNIT "db/u2b2_generic/db_u2b2_generic__pdb"

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("U2B2_GENERIC");

// Names of classes a macro argument cannot spell.
using KGL_NULL_DATA = KGL::NULL_DATA;
using KGL_NULL_COORD = KGL::NULL_COORD;
using KGL_BASIC_COORD_4_INT = KGL::BASIC_COORD<4, int>;
using PATH_AND_NAME = U2B2_GENERIC::PATH_AND_NAME;
using FULL_BCM_SETTING = U2B2_GENERIC::FULL_BCM_SETTING;
using DATABASE = U2B2_GENERIC::DATABASE;
using DATABASE_IMPL_IOSS = U2B2_GENERIC::DATABASE_IMPL_IOSS;
using DATABASE_IMPL_CDFI = U2B2_GENERIC::DATABASE_IMPL_CDFI;

#define U2B2_GENERIC_PDB_PRIVATE_CLASS(CLASS, CLASS_ID)                                                   \
    [[maybe_unused]] const PDB_CLASS_THUNK<CLASS> s_##CLASS##_private_thunk(                              \
        &s_##CLASS##_private_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), "U2B2_GENERIC", \
        U2B2_GENERIC_PDB_UNIT, __LINE__);
#define U2B2_GENERIC_PDB_PRIVATE_ABSTRACT_CLASS(CLASS, CLASS_ID)                                         \
    [[maybe_unused]] const PDB_ABSTRACT_CLASS_THUNK<CLASS> s_##CLASS##_private_thunk(                    \
        &s_##CLASS##_private_thunk, CLASS_ID, false, true, typeid(CLASS), sizeof(CLASS), "U2B2_GENERIC", \
        U2B2_GENERIC_PDB_UNIT, __LINE__);
// A class's own entry (defined outside the unit's unnamed namespace).
#define U2B2_GENERIC_PDB_CLASS(ENTRY, CLASS, PARENT, CLASS_ID, VIRTUAL_BASE)                                         \
    }                                                                                                                \
    const ENTRY<CLASS> CLASS::s_thunk(&PARENT::s_thunk, CLASS_ID, false, VIRTUAL_BASE, typeid(CLASS), sizeof(CLASS), \
                                      "U2B2_GENERIC", U2B2_GENERIC_PDB_UNIT, __LINE__);                              \
    namespace {
#include "db/u2b2_generic/db_u2b2_generic__pdb.def"
#undef U2B2_GENERIC_PDB_CLASS
#undef U2B2_GENERIC_PDB_PRIVATE_ABSTRACT_CLASS
#undef U2B2_GENERIC_PDB_PRIVATE_CLASS

// The routing graph's placement records find this library's entries.
[[maybe_unused]] const bool s_dygr_entries_named = dygr_pdb_set_place_record_entries(
    s_DYGR_PLACE_BLOCK_PDB_private_thunk, s_DYGR_RECTANGLE_private_thunk, s_DYGR_BACK_BIAS_REGION_INFO_private_thunk);
}  // namespace
