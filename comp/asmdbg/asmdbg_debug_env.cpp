// The debug environment.
#include "comp/asmdbg/asmdbg_debug_env.h"

#include "comp/asmdbg/asmdbg_sys.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/khd/cdb_chip_db_entry.h"

namespace {
// Makes the single debug environment on first use and builds the chip path for the open project.
constexpr const char* s_unit = "comp/asmdbg/asmdbg_debug_env";
ASMDBG_UNIT_REGISTRATION const s_registration("ASMDBG");
}  // namespace

ASMDBG_DEBUG_ENV* ASMDBG_DEBUG_ENV::get_instance() {
    static ASMDBG_DEBUG_ENV* s_instance = nullptr;
    if (s_instance == nullptr) s_instance = new ASMDBG_DEBUG_ENV();
    return s_instance;
}

void ASMDBG_DEBUG_ENV::establish_chip_path(CMP_FACADE const* facade, CDB_CHIP_DB_ENTRY const* chip_entry) {
    // A null entry and an entry without a chip both give null here, so one check covers both.
    HDB_CHIP const* const chip = chip_entry != nullptr ? chip_entry->get_chip() : nullptr;
    ASMDBG_CHECK(chip != nullptr, "hdb_chip != NULL", s_unit);
    ASMDBG_CHECK(facade != nullptr, "facade != NULL", s_unit);
    m_chip_path = facade->get_project_path();
    // The fit-dump flow reads the chip's name back from this base.
    m_chip_path.base(chip->get_name());
}
