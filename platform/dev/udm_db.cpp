#include "platform/dev/udm_db.h"

#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/genv/gen_data_path.h"

std::string UDM_MODULE::get_name(const UDM_NAME_STYLE&) const { return m_name; }

const std::vector<UDM_MODULE>& UDM_DB::iter_modules(bool) const { return m_modules; }

const UDM_DB* udm_get_device_model(DEV_DEVICE_ENUM device) {
    // Cell types "lab", "mlab", "m20k" (trait 1) and two modules that are no cell type.
    static const UDM_DB s_model({UDM_MODULE("lab", 1u << UDM_MODULE_TRAIT_CELL_TYPE), UDM_MODULE("io_ring", 0),
                                 UDM_MODULE("mlab", 1u << UDM_MODULE_TRAIT_CELL_TYPE),
                                 UDM_MODULE("m20k", 1u << UDM_MODULE_TRAIT_CELL_TYPE), UDM_MODULE("clock_tree", 0)});
    DEV_PART_MANAGER parts;
    return parts.test_device_trait_of(device, DEV_DEVICE_TRAIT_UDM) ? &s_model : nullptr;
}

const UDM_DB* DEV_DEVICE::get_udm_db() const {
    return m_info != nullptr ? udm_get_device_model(m_info->get_device_enum()) : nullptr;
}

bool DEV_PART_MANAGER::test_device_trait_of(DEV_DEVICE_ENUM device, int trait) const {
    // The Wyvernel II device is the synthetic database's model-described device.
    if (trait == DEV_DEVICE_TRAIT_64) return device == DEV_DEVICE_SYN_B610;
    return trait == DEV_DEVICE_TRAIT_UDM && device == DEV_DEVICE_SYN_W930;
}

void DEV_FAMILY_MANAGER::get_ddb_fullpath_of(DEV_DEVICE_ENUM, std::string& out) { out = gen_get_ddb_data_fullpath(); }

void DEV_FAMILY_MANAGER::get_ddb_fullpath_of(DEV_FAMILY_ENUM, std::string& out) { out = gen_get_ddb_data_fullpath(); }

void DEV_FAMILY_MANAGER::get_debug_ddb_fullpath_of(DEV_DEVICE_ENUM, std::string& out) {
    out = gen_get_debug_ddb_data_fullpath();
}

void DEV_FAMILY_MANAGER::get_debug_ddb_fullpath_of(DEV_FAMILY_ENUM, std::string& out) {
    out = gen_get_debug_ddb_data_fullpath();
}
