// The translation core's Tcl interface stand-in (see u2b2_tcl_interface.h).
#include "platform/u2b2/u2b2_tcl_interface.h"

#include <algorithm>
#include <memory>
#include <set>

#include "platform/dev/dmgr_utility.h"
#include "platform/u2b2/u2b2_module.h"

namespace {

// Loading empties both m_loaded and m_disabled, and disabling accepts loaded types only, so
// m_disabled stays a subset of m_loaded. A load leaves m_write_count as it is.
struct U2B2_TCL_STATE {
    std::unique_ptr<U2B2_TCL_INTERFACE> m_instance;
    std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> m_loaded;
    std::set<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> m_disabled;
    int m_write_count = 0;
};
U2B2_TCL_STATE& u2b2_tcl_state() {
    static U2B2_TCL_STATE s_state;
    return s_state;
}

}  // namespace

void U2B2_TCL_INTERFACE::create_instance(CDB_CHIP_DB_ENTRY* chip) {
    // The constructor is private, which std::make_unique could not reach, hence the plain new. The
    // new instance exists before reset deletes the old one; a pointer taken from get_instance
    // earlier is invalid afterwards.
    u2b2_tcl_state().m_instance.reset(new U2B2_TCL_INTERFACE(chip));
}

void U2B2_TCL_INTERFACE::destroy_instance() { u2b2_tcl_state().m_instance.reset(); }

U2B2_TCL_INTERFACE* U2B2_TCL_INTERFACE::get_instance() { return u2b2_tcl_state().m_instance.get(); }

U2B2_TCL_INTERFACE::~U2B2_TCL_INTERFACE() = default;

CDB_CHIP_DB_ENTRY* U2B2_TCL_INTERFACE::get_chip_entry() const { return m_chip; }

void u2b2_load_modules() {
    U2B2_TCL_STATE& state = u2b2_tcl_state();
    // Cleared ahead of the device check, so a load without a device or its basic info leaves empty
    // lists rather than those of the device before.
    state.m_loaded.clear();
    state.m_disabled.clear();
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr || device->get_basic_info() == nullptr) return;
    const DEV_FAMILY_ENUM family = device->get_basic_info()->get_family_enum();
    const DEV_DEVICE_ENUM device_enum = device->get_basic_info()->get_device_enum();
    // A registrar may enrol or leave while another creates its module: walk a copy.
    const std::vector<U2B2_MODULE_REGISTRAR*> registrars = U2B2_MODULE_REGISTRAR::get_registrars();
    for (U2B2_MODULE_REGISTRAR* registrar : registrars) {
        U2B2_MODULE* module = registrar->register_module(family, device_enum);
        if (module == nullptr) continue;
        const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type(module->get_bcm_type());
        // Two modules of the same block type give one entry, at the place of the first: types A,
        // B, A are listed as A, B.
        if (std::find(state.m_loaded.begin(), state.m_loaded.end(), type) == state.m_loaded.end()) {
            state.m_loaded.push_back(type);
        }
    }
}

std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> u2b2_list_modules() { return u2b2_tcl_state().m_loaded; }

bool u2b2_disable_module(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_type) {
    U2B2_TCL_STATE& state = u2b2_tcl_state();
    if (bcm_type.is_null()) return false;
    if (std::find(state.m_loaded.begin(), state.m_loaded.end(), bcm_type) == state.m_loaded.end()) return false;
    // Inserting a type twice changes nothing in a set, so disabling a module again still returns
    // true.
    state.m_disabled.insert(bcm_type);
    return true;
}

bool u2b2_is_module_disabled(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_type) {
    return u2b2_tcl_state().m_disabled.count(bcm_type) != 0;
}

void u2b2_cdb_write_dbs() { ++u2b2_tcl_state().m_write_count; }

int u2b2_get_cdb_write_count() { return u2b2_tcl_state().m_write_count; }

void u2b2_clear_cdb_write_count() { u2b2_tcl_state().m_write_count = 0; }
