// Registration of the atom netlist library's persistence entries: each
// persisted class's static entry s_thunk, built from the table
// db_cdb_atom__pdb.def while the library is loaded, in the table's order
// (parents before their children), after the library's memory-service
// initializer. The entries of the template instances and containers are
// template statics, built once under their one-time guards.
#include <cstdint>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_hierarchy.h"
#include "db/cdb_atom/cdb_atom_latch_info.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_mast_report.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_netlist_synth_info.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "db/cdb_atom/cdb_atom_pll_parameters.h"
#include "db/cdb_atom/cdb_atom_pterm_literal_usage.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_atom/cdb_ram_slice_info.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/cga_object.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/sgate/cdb_sgate_registers.h"

#define CDB_ATOM_PDB_UNIT "db/cdb_atom/db_cdb_atom__pdb"

namespace {
// Before the first entry.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

using CDB_ATOM_BITS = CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>;
using CDB_ATOM_PDB_REGISTER_IDS = std::vector<std::uint32_t>;
using CDB_ATOM_PDB_REGISTER_VALUES = std::vector<std::pair<std::uint32_t, std::string>>;
using CDB_ATOM_PDB_REGISTER_PAIRS = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using CDB_ATOM_PDB_HIGH_SPEED_REGISTERS = CDB_ATOM_NETLIST_SYNTH_INFO::HIGH_SPEED_REGISTER_MAP;

#define CDB_ATOM_PDB_CLASS(ENTRY, CLASS, PARENT, CLASS_ID, POLYMORPHIC)                                             \
    const ENTRY<CLASS> CLASS::s_thunk(&PARENT::s_thunk, CLASS_ID, false, POLYMORPHIC, typeid(CLASS), sizeof(CLASS), \
                                      "CDB_ATOM", CDB_ATOM_PDB_UNIT, __LINE__);
#define CDB_ATOM_PDB_TEMPLATE_CLASS(CLASS, CLASS_ID)                                                                   \
    template <>                                                                                                        \
    const PDB_CLASS_THUNK<CLASS> CLASS::s_thunk(&CLASS::s_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), \
                                                "CDB_ATOM", CDB_ATOM_PDB_UNIT, __LINE__);
// Private entries (internal linkage) of records another library defines.
#define CDB_ATOM_PDB_PRIVATE_CLASS(CLASS, CLASS_ID)                                                   \
    [[maybe_unused]] static const PDB_CLASS_THUNK<CLASS> s_##CLASS##_private_thunk(                   \
        &s_##CLASS##_private_thunk, CLASS_ID, false, false, typeid(CLASS), sizeof(CLASS), "CDB_ATOM", \
        CDB_ATOM_PDB_UNIT, __LINE__);
// The container entries are the service's template statics; naming them here
// makes the library build them.
#define CDB_ATOM_PDB_CONTAINER(CONTAINER)                                       \
    [[maybe_unused]] static const PDB_THUNK_INFO* const s_##CONTAINER##_thunk = \
        &PDB_STL_CLASS_THUNK<CONTAINER, PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>>::s_thunk;
#include "db/cdb_atom/db_cdb_atom__pdb.def"
#undef CDB_ATOM_PDB_CONTAINER
#undef CDB_ATOM_PDB_PRIVATE_CLASS
#undef CDB_ATOM_PDB_TEMPLATE_CLASS
#undef CDB_ATOM_PDB_CLASS
