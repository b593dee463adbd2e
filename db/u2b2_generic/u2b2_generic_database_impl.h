// The installed mapping files of a device: JSON maps, their ".ddb" archives
// and the SQLite mapping files, all in the device-level data folder of the
// device's base device (of the device itself when it has none).
//
//     std::string sql = DATABASE_IMPL_CDFI::get_sql_filename(device, KSYM::use(ns, "lab"));
//     // <ddb folder>/u2b2_generic_lab_sql.db
//
// The SQLite name honours the setting u2b2_generic_sql_json_db_custom_path:
// when set, the file is looked for in that folder and must exist there.
#pragma once

#include <string>

#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"

namespace U2B2_GENERIC {

class DATABASE_IMPL_IOSS {
  public:
    // <folder>/<mapping name>_atom2bcm_map.json
    static std::string get_json_filename(DEV_DEVICE_ENUM device, KSYM name);
    // <folder>/<mapping name>_atom2bcm_map, without the ".ddb" extension.
    static std::string get_pdb_filename(DEV_DEVICE_ENUM device, KSYM name);
};

class DATABASE_IMPL_CDFI {
  public:
    // <folder>/u2b2_generic_<mapping name>_sql.db, or the custom folder's
    // file of that name (which must exist).
    static std::string get_sql_filename(DEV_DEVICE_ENUM device, KSYM name);
};

}  // namespace U2B2_GENERIC
