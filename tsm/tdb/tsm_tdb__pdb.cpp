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
#include "platform/dygr/dygr_route_info.h"
#include "platform/hdb/hdb_test_guid_database.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_cdb_link.h"
#include "tsm/tdb/tdb_chunked_vector.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_delay_types.h"
#include "tsm/tdb/tdb_design_snapshot_manager.h"
#include "tsm/tdb/tdb_detailed_timing_graph.h"
#include "tsm/tdb/tdb_node.h"
#include "tsm/tdb/tdb_node_info.h"
#include "tsm/tdb/tdb_timing_model.h"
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
using TSM_TDB_PDB_NODE_INFO_HANDLE = TDB_INFO_HANDLE<TDB_NODE_INFO>;
using TSM_TDB_PDB_CELL_INFO_HANDLE = TDB_INFO_HANDLE<TDB_CELL_INFO>;
using TSM_TDB_PDB_RE_DELAY = TDB_RE_HOP_DELAYS::RE_DELAY;
using TSM_TDB_PDB_RE_HOP_FOREST = KGL::FOREST<int, TDB_GID_UNATENESS_PAIR>;
using TSM_TDB_PDB_DETAILED_INTERNAL_GRAPH = TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH;
using TSM_TDB_PDB_DETAILED_GRAPH_PTR = TDB_SHARED_PTR<TAPI_DETAILED_TIMING_GRAPH::INTERNAL_GRAPH>;
using TSM_TDB_PDB_DETAILED_GRAPH_PTR_REF = TSM_TDB_PDB_DETAILED_GRAPH_PTR::PTR_REF;
using TSM_TDB_PDB_RE_HOP_FOREST_NODE_DATA = KGL::FOREST_NODE_DATA<int, TDB_GID_UNATENESS_PAIR>;
using TSM_TDB_PDB_RE_DELAY_PAGED_VECTOR = KTL_PAGED_VECTOR<TDB_RE_HOP_DELAYS::RE_DELAY, 8>;
using TSM_TDB_PDB_RE_DELAY_PAGE = TSM_TDB_PDB_RE_DELAY_PAGED_VECTOR::PAGE;
using TSM_TDB_PDB_DETAILED_ADJACENCY_LIST = TAPI_DETAILED_TIMING_GRAPH::GRAPH;
using TSM_TDB_PDB_DETAILED_LINK_MAP = TSM_TDB_PDB_DETAILED_ADJACENCY_LIST::LINK_MAP;
using TSM_TDB_PDB_DETAILED_STORED_EDGE = TSM_TDB_PDB_DETAILED_ADJACENCY_LIST::EDGE;
using TSM_TDB_PDB_DETAILED_LINKS = TSM_TDB_PDB_DETAILED_ADJACENCY_LIST::LINKS;

#define TSM_TDB_PDB_PRIVATE_CLASS(CLASS, CLASS_ID)                                                                 \
    [[maybe_unused]] const PDB_CLASS_THUNK<CLASS> s_##CLASS##_private_thunk(                                       \
        &s_##CLASS##_private_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), "TDB", TSM_TDB_PDB_UNIT, \
        __LINE__);
#define TSM_TDB_PDB_PRIVATE_ABSTRACT_CLASS(CLASS, CLASS_ID)                                                       \
    [[maybe_unused]] const PDB_ABSTRACT_CLASS_THUNK<CLASS> s_##CLASS##_private_thunk(                             \
        &s_##CLASS##_private_thunk, CLASS_ID, false, true, typeid(CLASS), sizeof(CLASS), "TDB", TSM_TDB_PDB_UNIT, \
        __LINE__);
// A class's own entry CLASS::s_thunk (defined outside the unit's unnamed
// namespace); PARENT is the root of its persistence family.
#define TSM_TDB_PDB_CLASS(ENTRY, CLASS, PARENT, CLASS_ID, VIRTUAL_BASE)                                              \
    }                                                                                                                \
    const ENTRY<CLASS> CLASS::s_thunk(&PARENT::s_thunk, CLASS_ID, false, VIRTUAL_BASE, typeid(CLASS), sizeof(CLASS), \
                                      "TDB", TSM_TDB_PDB_UNIT, __LINE__);                                            \
    namespace {
// The same for one instance of a class template, named by an alias.
#define TSM_TDB_PDB_CLASS_INSTANCE(ALIAS, CLASS_ID)                                                                    \
    }                                                                                                                  \
    template <>                                                                                                        \
    const PDB_CLASS_THUNK<ALIAS> ALIAS::s_thunk(&ALIAS::s_thunk, CLASS_ID, false, false, typeid(ALIAS), sizeof(ALIAS), \
                                                "TDB", TSM_TDB_PDB_UNIT, __LINE__);                                    \
    namespace {
// The same for a nested class, named by an alias.
#define TSM_TDB_PDB_CLASS_INSTANCE_MEMBER(ALIAS, CLASS_ID)                                                             \
    }                                                                                                                  \
    const PDB_CLASS_THUNK<ALIAS> ALIAS::s_thunk(&ALIAS::s_thunk, CLASS_ID, false, false, typeid(ALIAS), sizeof(ALIAS), \
                                                "TDB", TSM_TDB_PDB_UNIT, __LINE__);                                    \
    namespace {
#define TSM_TDB_PDB_TEMPLATE_ENTRY(ALIAS) \
    [[maybe_unused]] const PDB_THUNK_INFO* const s_##ALIAS##_entry = &ALIAS::s_thunk;
#include "tsm/tdb/tsm_tdb__pdb.def"
#undef TSM_TDB_PDB_TEMPLATE_ENTRY
#undef TSM_TDB_PDB_CLASS_INSTANCE_MEMBER
#undef TSM_TDB_PDB_CLASS_INSTANCE
#undef TSM_TDB_PDB_CLASS
#undef TSM_TDB_PDB_PRIVATE_ABSTRACT_CLASS
#undef TSM_TDB_PDB_PRIVATE_CLASS
}  // namespace
