// Full paths of the device database's installed data files.
//
//     FIO_PATH path;
//     DEV_PATH::build_device_level_file_path(family, device, "u2b2_generic_lab_sql.db", path, false);
//     open(path.fullpath());
//
// The synthetic device database keeps every device's and family's files in
// one folder, the installation's computed-database folder
// (gen_get_ddb_data_fullpath; tests point DD_DDB_DATA_DIR elsewhere).
#pragma once

#include <string>

#include "platform/dev/dev_fwd.h"
#include "platform/fio/fio_path.h"
#include "platform/genv/gen_data_path.h"

class DEV_PATH {
  public:
    // Fills `path` with the device-level location of `file_name` for
    // `device` of `family`. `shared` asks for the family-wide copy of a file;
    // the synthetic database has one folder, so both answers are the same.
    static void build_device_level_file_path(DEV_FAMILY_ENUM /*family*/, DEV_DEVICE_ENUM /*device*/,
                                             const std::string& file_name, FIO_PATH& path, bool /*shared*/) {
        path = FIO_PATH(gen_get_ddb_data_fullpath(), file_name);
    }
};
