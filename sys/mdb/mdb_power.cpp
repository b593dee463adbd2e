// Power-estimator files (see mdb_power.h).
#include "sys/mdb/mdb_power.h"

#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/fio/fio_file_types.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/proj_project.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_family.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"

// Works out the file name for one of two power files and starts the shell flow that writes it. The
// two exported entry points differ only in the thermal flag and run the same routine under
// mdb_guard. That routine settles the family, checks that it supports the files, picks the base
// name, asks the name helper for the file name and hands it to the flow. The name helper reads the
// revision's assignment under a read lock.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_power"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

bool mdb_has_text_extension(DEV_FAMILY_ENUM family) {
    int const value = int(family);
    return value == 11 || value == 58 || value == 67 || value == 71;
}

}  // namespace

std::string mdb_impl_get_power_estimator_filename(DEV_FAMILY_ENUM family, std::string const& base_name, bool thermal) {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    bool took = false;
    // The lock is taken only if none is held, and `took` records that, so a lock the caller
    // already holds is not released here. If no lock can be had, the assignment is not read and
    // the name is derived below.
    bool locked = acf->is_read_locked();
    if (!locked) locked = took = acf->read_lock(true);
    std::string assigned;
    if (locked) {
        assigned = acf_get_value(
            ACF_VARIABLE_TYPE_ENUM(thermal ? MDB_VARIABLE_POWER_THERMAL_FILE : MDB_VARIABLE_EARLY_POWER_FILE), acf, "",
            nullptr, nullptr, nullptr);
        if (took) acf->read_unlock();
    }
    if (!assigned.empty()) return assigned;
    // Base name "top" gives "top_early_pwr" for the early file and "top" for the thermal one, each
    // followed by the extension.
    std::string name = base_name;
    if (!thermal) {
        if (!name.empty()) name += "_";
        name += "early_pwr";
    }
    // The family test comes first, so for those families both kinds of file get the text
    // extension.
    FIO_EXTENSION_TYPE const extension = mdb_has_text_extension(family) ? FIO_EXTENSION_TYPE_TEXT
                                         : thermal                      ? FIO_EXTENSION_TYPE_POWER_THERMAL
                                                                        : FIO_EXTENSION_TYPE_EARLY_POWER_ESTIMATE;
    return name + fio_get_extension_string(extension);
}

void mdb_impl_generate_power_estimator_file(std::string const& family_text, std::string base_name, bool thermal) {
    DEV_FAMILY_ENUM family = DEV_FAMILY_ENUM(0);
    mdb_get_family_enum(family_text, &family, true);
    // Family 0 is ruled out before the trait is looked up. Either failure posts the warning for
    // the requested kind and starts no flow.
    if (int(family) == 0 || !DEV_FAMILY_MANAGER::test_trait_of(family, DEV_FAMILY_TRAIT_POWER_FILES)) {
        msg_post(thermal ? static_cast<MSG_POST*>(MSG_MDB::O::WARN_DEVICE_NOT_SUPPORT_GENERATE_THALM_FILE())
                         : static_cast<MSG_POST*>(MSG_MDB::O::WARN_DEVICE_NOT_SUPPORT_GENERATE_PE_FILE()),
                 nullptr);
        return;
    }
    // With a project open, its top-level entity name replaces the caller's base_name; the argument
    // counts only without one.
    if (PROJ_PROJECT const* const project = mdb_get_current_project()) base_name = project->get_top_level_entity_name();
    std::string const file_name = mdb_impl_get_power_estimator_filename(family, base_name, thermal);
    KUI_APP* const app = kui_get_app();
    MDB_CHECK(app != nullptr, "no app");
    app->start_flow(thermal ? MDB_FLOW_POWER_THERMAL : MDB_FLOW_EARLY_POWER_ESTIMATE,
                    QString::fromLocal8Bit(file_name.c_str()), true, false, true);
}

void mdb_dyn_generate_power_estimator_file_vorq() {
    mdb_guard([] { mdb_impl_generate_power_estimator_file(std::string(), std::string(), false); });
}

void mdb_dyn_generate_power_estimator_file_thalm() {
    mdb_guard([] { mdb_impl_generate_power_estimator_file(std::string(), std::string(), true); });
}
