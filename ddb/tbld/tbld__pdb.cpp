// Registration of the timing-builder data library's persistence entries,
// while the library is loaded, after its memory-service initializer, in this
// order: KSYM_PATH (this library's own entry, same class id as everywhere),
// the scaling record, the three data classes and the corner record.
#include <typeinfo>

#include "ddb/tbld/tbld_constants_interface.h"
#include "ddb/tbld/tbld_corner_mapping.h"
#include "ddb/tbld/tbld_scaling_interface.h"
#include "platform/ksym/ksym_path.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_thunk.h"

// Passed together with __LINE__ to every thunk below, so each registration carries the unit and
// source line it was made from. Moving an entry changes the line it reports.
#define TBLD_PDB_UNIT "ddb/tbld/tbld__pdb"

namespace {
// Statics of one translation unit are constructed from top to bottom, which is the only thing that
// puts this initializer ahead of the thunks. Keep it first, and keep the thunks in this unit, or
// that order is lost.
MEM_INITIALIZER s_mem_initializer("TBLD");
// Nothing refers to this object after its construction, hence the attribute; it exists for what
// its constructor does. The unnamed namespace gives it internal linkage, so it cannot clash with a
// KSYM_PATH entry defined in another unit.
[[maybe_unused]] const PDB_CLASS_THUNK<KSYM_PATH> s_ksym_path_thunk(&s_ksym_path_thunk, KSYM_PATH::s_class_id, false,
                                                                    false, typeid(KSYM_PATH), sizeof(KSYM_PATH), "TBLD",
                                                                    TBLD_PDB_UNIT, __LINE__);
}  // namespace

// Each entry names its class in the address, the typeid and the sizeof, next to a class id
// literal. When adding an entry by copying one, change all of them together.
const PDB_CLASS_THUNK<TBLD_SCALING_INTERFACE::SCALING> TBLD_SCALING_INTERFACE::SCALING::s_thunk(
    &TBLD_SCALING_INTERFACE::SCALING::s_thunk, 0x81e98b0eu, false, false, typeid(TBLD_SCALING_INTERFACE::SCALING),
    sizeof(TBLD_SCALING_INTERFACE::SCALING), "TBLD", TBLD_PDB_UNIT, __LINE__);
const PDB_CLASS_THUNK<TBLD_SCALING_INTERFACE> TBLD_SCALING_INTERFACE::s_thunk(&TBLD_SCALING_INTERFACE::s_thunk,
                                                                              0xd0a17501u, false, false,
                                                                              typeid(TBLD_SCALING_INTERFACE),
                                                                              sizeof(TBLD_SCALING_INTERFACE), "TBLD",
                                                                              TBLD_PDB_UNIT, __LINE__);
// TBLD_CONSTANTS_INTERFACE::operator<< hands this object to begin_object. The size covers the
// whole class, including the members that operator does not transfer.
const PDB_CLASS_THUNK<TBLD_CONSTANTS_INTERFACE> TBLD_CONSTANTS_INTERFACE::s_thunk(&TBLD_CONSTANTS_INTERFACE::s_thunk,
                                                                                  0xec2e3adau, false, false,
                                                                                  typeid(TBLD_CONSTANTS_INTERFACE),
                                                                                  sizeof(TBLD_CONSTANTS_INTERFACE),
                                                                                  "TBLD", TBLD_PDB_UNIT, __LINE__);
// The nested record is constructed before the class that contains it, as with the scaling pair
// above.
const PDB_CLASS_THUNK<TBLD_CORNER_MAPPING::CORNER_INFO> TBLD_CORNER_MAPPING::CORNER_INFO::s_thunk(
    &TBLD_CORNER_MAPPING::CORNER_INFO::s_thunk, 0x647a511eu, false, false, typeid(TBLD_CORNER_MAPPING::CORNER_INFO),
    sizeof(TBLD_CORNER_MAPPING::CORNER_INFO), "TBLD", TBLD_PDB_UNIT, __LINE__);
const PDB_CLASS_THUNK<TBLD_CORNER_MAPPING> TBLD_CORNER_MAPPING::s_thunk(&TBLD_CORNER_MAPPING::s_thunk, 0x65fb95b6u,
                                                                        false, false, typeid(TBLD_CORNER_MAPPING),
                                                                        sizeof(TBLD_CORNER_MAPPING), "TBLD",
                                                                        TBLD_PDB_UNIT, __LINE__);
