// The JTAG logic analyser's mode texts.
#include "db/cdb_atom/cdb_jtag_ela_helper.h"

#include "platform/mem/mem_initializer.h"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

const char* CDB_JTAG_ELA_HELPER::get_jtag_ela_string(CDB_JTAG_ELA_MODE_ENUM mode) {
    return ktl_get_translator<CDB_JTAG_ELA_MODE_ENUM>().get_string(mode);
}

CDB_JTAG_ELA_MODE_ENUM CDB_JTAG_ELA_HELPER::get_jtag_enum_from_string(const char* text) {
    const KTL_ENUM_TRANSLATOR<CDB_JTAG_ELA_MODE_ENUM>& translator = ktl_get_translator<CDB_JTAG_ELA_MODE_ENUM>();
    if (!translator.is_valid_string(text)) return static_cast<CDB_JTAG_ELA_MODE_ENUM>(0);
    return translator.get_enum(text);
}
