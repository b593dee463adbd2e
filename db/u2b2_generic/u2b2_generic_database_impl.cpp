#include "db/u2b2_generic/u2b2_generic_database_impl.h"

#include <string>

#include "db/u2b2_generic/u2b2_generic_check.h"
#include "db/u2b2_generic/u2b2_generic_utils.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_path.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_path.h"
#include "platform/msg/msg_vdebug_impl.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_database_impl"

namespace U2B2_GENERIC {
namespace {

std::string device_level_path(DEV_DEVICE_ENUM device, const std::string& file_name) {
    const DEV_DEVICE_ENUM used = UTILS::get_base_device_or_self(device);
    FIO_PATH path;
    DEV_PATH::build_device_level_file_path(dev_get_family_of_device(used), used, file_name, path, false);
    return path.fullpath();
}

}  // namespace

std::string DATABASE_IMPL_IOSS::get_json_filename(DEV_DEVICE_ENUM device, KSYM name) {
    return device_level_path(device, std::string(name.cname()) + "_atom2bcm_map.json");
}

std::string DATABASE_IMPL_IOSS::get_pdb_filename(DEV_DEVICE_ENUM device, KSYM name) {
    return device_level_path(device, std::string(name.cname()) + "_atom2bcm_map");
}

std::string DATABASE_IMPL_CDFI::get_sql_filename(DEV_DEVICE_ENUM device, KSYM name) {
    const std::string file_name = "u2b2_generic_" + std::string(name.cname()) + "_sql.db";
    const std::string device_path = device_level_path(device, file_name);
    const std::string custom = cfg_get_value("u2b2_generic_sql_json_db_custom_path");
    if (custom.empty()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Using U2B JSON SQL DB: %s", device_path.c_str());
        return device_path;
    }
    const std::string full_custom_path = custom + "/" + file_name;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Using U2B JSON SQL DB: %s", full_custom_path.c_str());
    U2B2_GENERIC_CHECK(FIO_FILE_SYSTEM::exists(full_custom_path), "FIO_FILE_SYSTEM::exists(full_custom_path)");
    return full_custom_path;
}

}  // namespace U2B2_GENERIC
