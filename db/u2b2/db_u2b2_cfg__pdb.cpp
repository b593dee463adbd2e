// Registration of the configuration database's persistence entries, built
// from the table db_u2b2_cfg__pdb.def while the library is loaded, in the
// table's order, after the library's memory-service initializer. Each entry
// is removed again among the static destructors at exit, in reverse order.
#include <cstddef>
#include <cstdint>
#include <typeinfo>

// The classes of the table's rows.
#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "kgl/kgl_basic_coord.h"
#include "kgl/kgl_null_data.h"
#include "platform/dygr/dygr_place_records.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_path.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_thunk.h"

#define U2B2_CFG_PDB_UNIT "db/u2b2/db_u2b2_cfg__pdb"

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("U2B2_CFG");

// Names of classes a macro argument cannot spell.
using KGL_NULL_DATA = KGL::NULL_DATA;
using KGL_NULL_COORD = KGL::NULL_COORD;
using KGL_BASIC_COORD_4_INT = KGL::BASIC_COORD<4, int>;
}  // namespace

// The class id of each template instance, set by its row before the
// instance's entry is built.
template <class C>
constexpr std::uint32_t u2b2_cfg_pdb_template_class_id = 0;

// The entry of every coordinate instance this library stores.
template <std::size_t N, typename T>
const PDB_CLASS_THUNK<KGL::BASIC_COORD<N, T>> KGL::BASIC_COORD<N, T>::s_thunk(
    &KGL::BASIC_COORD<N, T>::s_thunk, u2b2_cfg_pdb_template_class_id<KGL::BASIC_COORD<N, T>>, false, false,
    typeid(KGL::BASIC_COORD<N, T>), sizeof(KGL::BASIC_COORD<N, T>), "U2B2_CFG", U2B2_CFG_PDB_UNIT, __LINE__);

namespace {
#define U2B2_CFG_PDB_PRIVATE_CLASS(CLASS, CLASS_ID)                                                   \
    [[maybe_unused]] const PDB_CLASS_THUNK<CLASS> s_##CLASS##_private_thunk(                          \
        &s_##CLASS##_private_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), "U2B2_CFG", \
        U2B2_CFG_PDB_UNIT, __LINE__);
#define U2B2_CFG_PDB_PRIVATE_ABSTRACT_CLASS(CLASS, CLASS_ID)                                         \
    [[maybe_unused]] const PDB_ABSTRACT_CLASS_THUNK<CLASS> s_##CLASS##_private_thunk(                \
        &s_##CLASS##_private_thunk, CLASS_ID, false, true, typeid(CLASS), sizeof(CLASS), "U2B2_CFG", \
        U2B2_CFG_PDB_UNIT, __LINE__);
// A class's own entry (defined outside the unit's unnamed namespace).
#define U2B2_CFG_PDB_CLASS(CLASS, CLASS_ID)                                                                            \
    }                                                                                                                  \
    const PDB_CLASS_THUNK<CLASS> CLASS::s_thunk(&CLASS::s_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), \
                                                "U2B2_CFG", U2B2_CFG_PDB_UNIT, __LINE__);                              \
    namespace {
#define U2B2_CFG_PDB_TEMPLATE_CLASS(CLASS, CLASS_ID)                          \
    }                                                                         \
    template <>                                                               \
    constexpr std::uint32_t u2b2_cfg_pdb_template_class_id<CLASS> = CLASS_ID; \
    template const PDB_CLASS_THUNK<CLASS> CLASS::s_thunk;                     \
    namespace {
#include "db/u2b2/db_u2b2_cfg__pdb.def"
#undef U2B2_CFG_PDB_TEMPLATE_CLASS
#undef U2B2_CFG_PDB_CLASS
#undef U2B2_CFG_PDB_PRIVATE_ABSTRACT_CLASS
#undef U2B2_CFG_PDB_PRIVATE_CLASS

// The routing graph's placement records find this library's entries.
[[maybe_unused]] const bool s_dygr_entries_named = dygr_pdb_set_place_record_entries(
    s_DYGR_PLACE_BLOCK_PDB_private_thunk, s_DYGR_RECTANGLE_private_thunk, s_DYGR_BACK_BIAS_REGION_INFO_private_thunk);
}  // namespace
