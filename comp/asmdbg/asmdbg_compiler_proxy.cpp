// The compiler proxy of the debug command.
#include "comp/asmdbg/asmdbg_compiler_proxy.h"

#include "comp/asmdbg/asmdbg_sys.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/khd/cdb_chip_db_entry.h"

namespace {
// Serves the debug command from one object, made on first use, that caches borrowed pointers. The
// die information is read from the device, so asking for it fetches the device first when that has
// not been done. The chip is handed in through set_chip and must be there before the project name
// is asked for.
constexpr const char* s_unit = "comp/asmdbg/asmdbg_compiler_proxy";
ASMDBG_UNIT_REGISTRATION const s_registration("ASMDBG");
ASMDBG_COMPILER_PROXY* s_instance = nullptr;
}  // namespace

ASMDBG_COMPILER_PROXY* ASMDBG_COMPILER_PROXY::get_instance() {
    if (s_instance == nullptr) s_instance = new ASMDBG_COMPILER_PROXY();
    return s_instance;
}

ASMDBG_COMPILER_PROXY::~ASMDBG_COMPILER_PROXY() {
    ASMDBG_CHECK(s_instance != nullptr, "s_instance != NULL", s_unit);
    // Lets a later get_instance make a new proxy instead of returning the destroyed one.
    s_instance = nullptr;
}

const DEV_DEVICE* ASMDBG_COMPILER_PROXY::get_device() {
    // A null result is not kept as an answer: the next call asks again.
    if (m_device == nullptr) m_device = DMGR_UTILITY::get_current_device();
    return m_device;
}

DEV_DIE_INFO* ASMDBG_COMPILER_PROXY::get_die_info() {
    if (m_die_info == nullptr) {
        if (m_device == nullptr) get_device();
        ASMDBG_CHECK(m_device != nullptr, "m_device != NULL", s_unit);
        m_die_info = m_device->get_die_info();
    }
    return m_die_info;
}

std::string ASMDBG_COMPILER_PROXY::get_project_name() const {
    ASMDBG_CHECK(m_chip != nullptr, "m_chip != NULL", s_unit);
    ASMDBG_CHECK(m_chip->get_chip() != nullptr, "hdb_chip != NULL", s_unit);
    return m_chip->get_chip()->get_name();
}

bool ASMDBG_COMPILER_PROXY::bcm_data_available() const {
    HDB_NAME_MGR const* const mgr = hdb_get_current_name_mgr();
    ASMDBG_CHECK(mgr != nullptr, "hdb_mgr", s_unit);
    // Only a revision namespace carries the compile status, so a namespace of another type fails
    // the check below.
    auto const* const ns = dynamic_cast<CMP_REVISION_NAMESPACE const*>(mgr->get_cap_namespace());
    ASMDBG_CHECK(ns != nullptr, "cap_inst != NULL", s_unit);
    return ns->test_compile_status(CMP_COMPILE_STATUS_FIT);
}
