// Registration of the routing-element library's persistence entries: each
// persisted class's static entry s_thunk, built from the table
// db_cdb_re__pdb.def while the library is loaded, in the table's order, after
// the library's memory-service initializer. Each entry is removed again among
// the static destructors at exit, in reverse order.
//
// The entries of class-template instances are template statics: their
// definitions below are instantiated for the table's rows, and the
// initialisation guard of each instance makes the process register it once,
// whichever libraries store the same instance.
#include <cstdint>
#include <typeinfo>

// The classes of the table's rows (extend the list with your row's header).
#include "db/cdb_atom/cdb_atom_netlist_core.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_re/cdb_re_loc_sys.h"
#include "db/cdb_re/cdb_re_netlist.h"
#include "db/cdb_re/cdb_re_object_pdb.h"
#include "db/cdb_re/cdb_re_presslack.h"
#include "db/cdb_re/cdb_re_routing_model.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/cdb_re_sys.h"
#include "kgl/kgl_forest.h"
#include "kgl/kgl_null_data.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/dygr/dygr_route_info.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

#define CDB_RE_PDB_UNIT "db/cdb_re/db_cdb_re__pdb"

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("CDB_RE");
}  // namespace

// Names of the template instances of the table (a macro argument cannot hold
// a comma).
using CDB_RE_PDB_INT_FOREST = KGL::FOREST<int, int>;
using CDB_RE_PDB_INT_FOREST_NODE_DATA = KGL::FOREST_NODE_DATA<int, int>;
using CDB_RE_PDB_ROUTING_FOREST = KGL::FOREST<int, CDB_RE_ROUTING_PAYLOAD>;
using CDB_RE_PDB_ROUTING_FOREST_NODE_DATA = KGL::FOREST_NODE_DATA<int, CDB_RE_ROUTING_PAYLOAD>;

// The class id of each template instance, set by its row before the instance's entry is built.
template <class C>
constexpr std::uint32_t cdb_re_pdb_template_class_id = 0;

template <typename ID, typename T>
const PDB_CLASS_THUNK<KGL::FOREST<ID, T>> KGL::FOREST<ID, T>::s_thunk(&KGL::FOREST<ID, T>::s_thunk,
                                                                      cdb_re_pdb_template_class_id<KGL::FOREST<ID, T>>,
                                                                      false, false, typeid(KGL::FOREST<ID, T>),
                                                                      sizeof(KGL::FOREST<ID, T>), "CDB_RE",
                                                                      CDB_RE_PDB_UNIT, __LINE__);
template <typename ID, typename T>
const PDB_CLASS_THUNK<KGL::FOREST_NODE_DATA<ID, T>> KGL::FOREST_NODE_DATA<ID, T>::s_thunk(
    &KGL::FOREST_NODE_DATA<ID, T>::s_thunk, cdb_re_pdb_template_class_id<KGL::FOREST_NODE_DATA<ID, T>>, false, false,
    typeid(KGL::FOREST_NODE_DATA<ID, T>), sizeof(KGL::FOREST_NODE_DATA<ID, T>), "CDB_RE", CDB_RE_PDB_UNIT, __LINE__);

#define CDB_RE_PDB_CLASS(ENTRY, CLASS, PARENT, CLASS_ID, VIRTUAL_BASE)                                               \
    const ENTRY<CLASS> CLASS::s_thunk(&PARENT::s_thunk, CLASS_ID, false, VIRTUAL_BASE, typeid(CLASS), sizeof(CLASS), \
                                      "CDB_RE", CDB_RE_PDB_UNIT, __LINE__);
// Private entries (internal linkage) of records the atom netlist defines.
#define CDB_RE_PDB_PRIVATE_CLASS(CLASS, CLASS_ID)                                                                    \
    [[maybe_unused]] static const PDB_CLASS_THUNK<CLASS> s_##CLASS##_private_thunk(                                  \
        &s_##CLASS##_private_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), "CDB_RE", CDB_RE_PDB_UNIT, \
        __LINE__);
#define CDB_RE_PDB_TEMPLATE_CLASS(CLASS, CLASS_ID)                          \
    template <>                                                             \
    constexpr std::uint32_t cdb_re_pdb_template_class_id<CLASS> = CLASS_ID; \
    template const PDB_CLASS_THUNK<CLASS> CLASS::s_thunk;
// Collection entries are the service's template statics; naming them here
// makes the library build them.
#define CDB_RE_PDB_COLLECTION(THUNK) \
    [[maybe_unused]] static const PDB_THUNK_INFO* const s_##THUNK##_entry = &THUNK::s_thunk;
#include "db/cdb_re/db_cdb_re__pdb.def"
#undef CDB_RE_PDB_COLLECTION
#undef CDB_RE_PDB_TEMPLATE_CLASS
#undef CDB_RE_PDB_PRIVATE_CLASS
#undef CDB_RE_PDB_CLASS
