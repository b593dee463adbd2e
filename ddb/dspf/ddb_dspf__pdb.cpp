// Registration of the parasitics library's persistence entries: each
// persisted class's static entry s_thunk (or a private entry of this
// library for the records of other services), built from the table
// ddb_dspf__pdb.def while the library is loaded, in the table's order, after
// the library's memory-service initializer. The class-template entries
// (rows 27 to 29) are template statics: their guards construct each once per
// process. Each entry is removed again among the static destructors at exit,
// in reverse order.
#include <cstdint>
#include <typeinfo>

// The classes of the table's rows.
#include "ddb/dspf/dspf_delay.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_delay_scale_factor.h"
#include "ddb/dspf/dspf_linker_table.h"
#include "ddb/dspf/dspf_pin_to_pin_data.h"
#include "ddb/dspf/dspf_port_name_translator.h"
#include "ddb/dspf/dspf_re_reduced_graph.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/dspf_route_info_parameters.h"
#include "ddb/dspf/dspf_sigma_factor.h"
#include "kgl/kgl_null_data.h"
#include "ktl/ktl_sparse_vector_pdb.h"
#include "platform/dygr/dygr_place_records.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_path.h"
#include "platform/kspc/kspc_values_pdb.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_thunk.h"

#define DSPF_PDB_UNIT "ddb/dspf/ddb_dspf__pdb"
// The unit the template entries name: their definitions stand in the
// template's header form, not in a row of the table.
#define DSPF_PDB_TEMPLATE_UNIT "h/ddb_dspf__pdb"

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("DSPF");
}  // namespace

// The class-template instances of rows 27 to 29.
using DSPF_PDB_PHYSICAL_ID = DSPF::ID_WRAPPER<DSPF_PHYSICAL_ID_TAG, unsigned int>;
using DSPF_PDB_SPARSE_VECTOR = KTL_SPARSE_VECTOR<unsigned int, 8u>;
using DSPF_PDB_SPARSE_VECTOR_PAGE = KTL_SPARSE_VECTOR<unsigned int, 8u>::PAGE;

// The class id of each template instance, set by its row before the instance's entry is built.
template <class C>
constexpr std::uint32_t dspf_pdb_template_class_id = 0;

template <class TAG, class VALUE>
const PDB_CLASS_THUNK<DSPF::ID_WRAPPER<TAG, VALUE>> DSPF::ID_WRAPPER<TAG, VALUE>::s_thunk(
    &DSPF::ID_WRAPPER<TAG, VALUE>::s_thunk, dspf_pdb_template_class_id<DSPF::ID_WRAPPER<TAG, VALUE>>, false, false,
    typeid(DSPF::ID_WRAPPER<TAG, VALUE>), sizeof(DSPF::ID_WRAPPER<TAG, VALUE>), "DSPF", DSPF_PDB_TEMPLATE_UNIT,
    __LINE__);
template <class T, unsigned BITS>
const PDB_CLASS_THUNK<KTL_SPARSE_VECTOR<T, BITS>> KTL_SPARSE_VECTOR<T, BITS>::s_thunk(
    &KTL_SPARSE_VECTOR<T, BITS>::s_thunk, dspf_pdb_template_class_id<KTL_SPARSE_VECTOR<T, BITS>>, false, false,
    typeid(KTL_SPARSE_VECTOR<T, BITS>), sizeof(KTL_SPARSE_VECTOR<T, BITS>), "DSPF", DSPF_PDB_TEMPLATE_UNIT, __LINE__);
template <class T, unsigned BITS>
const PDB_CLASS_THUNK<typename KTL_SPARSE_VECTOR<T, BITS>::PAGE> KTL_SPARSE_VECTOR<T, BITS>::PAGE::s_thunk(
    &KTL_SPARSE_VECTOR<T, BITS>::PAGE::s_thunk, dspf_pdb_template_class_id<typename KTL_SPARSE_VECTOR<T, BITS>::PAGE>,
    false, false, typeid(typename KTL_SPARSE_VECTOR<T, BITS>::PAGE), sizeof(typename KTL_SPARSE_VECTOR<T, BITS>::PAGE),
    "DSPF", DSPF_PDB_TEMPLATE_UNIT, __LINE__);

#define DSPF_PDB_CLASS(ENTRY, CLASS, CLASS_ID, VIRTUAL_BASE)                                                        \
    const ENTRY<CLASS> CLASS::s_thunk(&CLASS::s_thunk, CLASS_ID, false, VIRTUAL_BASE, typeid(CLASS), sizeof(CLASS), \
                                      "DSPF", DSPF_PDB_UNIT, __LINE__);
#define DSPF_PDB_PRIVATE_CLASS(NAME, ENTRY, CLASS, CLASS_ID, VIRTUAL_BASE)                                           \
    [[maybe_unused]] static const ENTRY<CLASS> s_##NAME##_thunk(&s_##NAME##_thunk, CLASS_ID, false, VIRTUAL_BASE,    \
                                                                typeid(CLASS), sizeof(CLASS), "DSPF", DSPF_PDB_UNIT, \
                                                                __LINE__);
#define DSPF_PDB_DYGR_CLASS(CLASS, CLASS_ID)                                                                         \
    static const PDB_CLASS_THUNK<CLASS> s_##CLASS##_thunk(&s_##CLASS##_thunk, CLASS_ID, false, false, typeid(CLASS), \
                                                          sizeof(CLASS), "DSPF", DSPF_PDB_UNIT, __LINE__);           \
    [[maybe_unused]] static const bool s_##CLASS##_named = (dygr_pdb_set_entry<CLASS>(s_##CLASS##_thunk), true);
#define DSPF_PDB_KSPC_CLASS(CLASS, CLASS_ID)                                                                         \
    static const PDB_CLASS_THUNK<CLASS> s_##CLASS##_thunk(&s_##CLASS##_thunk, CLASS_ID, false, false, typeid(CLASS), \
                                                          sizeof(CLASS), "DSPF", DSPF_PDB_UNIT, __LINE__);           \
    [[maybe_unused]] static const bool s_##CLASS##_named = (kspc_pdb_set_entry<CLASS>(s_##CLASS##_thunk), true);
#define DSPF_PDB_TEMPLATE_CLASS(CLASS, CLASS_ID)                          \
    template <>                                                           \
    constexpr std::uint32_t dspf_pdb_template_class_id<CLASS> = CLASS_ID; \
    template const PDB_CLASS_THUNK<CLASS> CLASS::s_thunk;
#include "ddb/dspf/ddb_dspf__pdb.def"
#undef DSPF_PDB_TEMPLATE_CLASS
#undef DSPF_PDB_KSPC_CLASS
#undef DSPF_PDB_DYGR_CLASS
#undef DSPF_PDB_PRIVATE_CLASS
#undef DSPF_PDB_CLASS
