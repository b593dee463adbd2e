// Opening the project and the design database for an action of
// design_db_tool, and the check of the project's device and family against
// the compiled design.
#include "atm/katm/katm_check.h"
#include "atm/katm/katm_framework.h"
#include "atm/katm/katm_msgs.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/hdb/hdb_option.h"
#include "suite/khd/khd.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"

#include <strings.h>

#include <filesystem>
#include <memory>

// Opens the project and design database for a run that demotes assignments, updates memory files
// or works in Tcl mode; other runs return at once. The order is fixed: open the project, take the
// database lock if an update will write, load the latest snapshot, then fill the facade and chip
// entry from it. Next it reads device and family from the settings under a read lock and compares
// them with the compiled design. A false answer ends the set-up. The facade, the chip entry and
// the framework's m_design and m_database_lock carry the results onward.
#define KATM_SOURCE_UNIT "atm/katm/katm_open"

// The netlist layer's set-up for a family (the atom netlist's type catalogue
// is per family; nothing needs preparing in this build).
static void cga_init_for(DEV_FAMILY_ENUM) {}

namespace {

MEM_INITIALIZER s_mem_initializer("KATM");

// Takes over the message: it must come from new and may not be used after the call.
template <class MSG>
void katm_post(MSG* msg) {
    msg->post();
    delete msg;
}

// The result may be null when the namespace holds no such option, so callers test it before
// reading a value.
const HDB_DERIVED_OPTION<std::string>* katm_family_option(CMP_REVISION_NAMESPACE* ns) {
    return HDB_DERIVED_OPTION<std::string>::get_single_option(ns->get_option_interface(), ACF_VARIABLE_FAMILY, true);
}

// The revision is a parameter because the two callers differ: the first open uses the facade's
// revision name, the later one the name of the loaded namespace.
bool katm_open_project(ACF_REVISION_MANAGER* acf_mgr, CMP_FACADE* facade, std::string const& revision) {
    return acf_mgr->open_project(facade->get_project_full_path(), facade->get_project_name(), revision, false, true,
                                 true, true, true, true);
}

}  // namespace

// True means the caller may go on, which includes the case where nothing had to be opened. False
// covers a failed open, lock or load as well as a device or family that does not fit the compiled
// design.
bool KATM_FRAMEWORK::initialize_databases_pro() {
    // A Tcl-mode run with a project opens it too, for the script's commands.
    if (m_demotion_type.empty() && !m_update_mif && !is_tcl_mode()) return true;

    CMP_FACADE* facade = get_facade();
    KATM_CHECK(facade != nullptr, "facade != NULL");
    ACF_REVISION_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
    KATM_CHECK(acf_mgr != nullptr, "acf_mgr");
    // Remembers who opened the project, since only an open made by this call is marked on the
    // manager further down.
    bool opened_here = false;
    if (!acf_mgr->is_project_open()) {
        // A project (or revision, -c) that cannot be opened ends the run here: its
        // error has been posted, and nothing after it may act on another design.
        if (!katm_open_project(acf_mgr, facade, facade->get_revision_name())) return false;
        opened_here = true;
    }
    // The update writes the database: it takes its turn before it loads. (A
    // Tcl-mode run does not run the update; its scripts' commands lock for
    // themselves.)
    if (m_update_mif && !is_tcl_mode()) {
        // The lock lives in a member, so it is still held after this function returns, when the
        // update does its writing. An existing lock object is reused.
        if (!m_database_lock) m_database_lock = std::make_unique<KHD_DATABASE_LOCK>();
        std::string const db_dir = (std::filesystem::path(facade->get_project_full_path()) / "db").string();
        // Waits no longer than the default timeout. On failure nothing has been loaded yet, so
        // returning here leaves the design untouched.
        if (!m_database_lock->acquire(db_dir, get_project(), KHD_DATABASE_LOCK::default_timeout_seconds()))
            return false;
    }
    MSG_HACK_WARNING(KATM_MODULE_TAG, KATM_SOURCE_UNIT, "katm", 0,
                     "design_db_tool should open_project() once an for all.");

    KHD_ROOT& root = KHD_ROOT::get();
    m_design = root.get_design("");
    KATM_CHECK(m_design != nullptr, "m_design != NULL");
    bool const loaded = KHD_DATABASE_UTILS::load_design(
        m_design->get_database(), KHD_DATABASE_UTILS::get_latest_snapshot(), 0, KHD_LOAD_SETTING());
    // The namespace comes from the loaded view, so it can be handed to the facade only after a
    // successful load.
    if (loaded) facade->set_revision_namespace(m_design->get_current_view()->get_revision_namespace(), false);
    // Runs before the test of the load result, so the mark is set even when the load failed. A
    // project found already open keeps its mark as it was.
    if (opened_here) acf_mgr->set_project_opened_by_caller(true);
    CMP_REVISION_NAMESPACE* ns = facade->get_current_revision_namespace();
    if (!loaded) return false;

    CDB_CHIP_DB_ENTRY* view_chip = m_design->get_current_view()->get_chip_entry();
    KATM_CHECK(view_chip != nullptr, "chip_entry");
    DEV_PART_MANAGER const parts;
    // This first pass tolerates a missing namespace or family option and just skips the set-up;
    // the checks further down insist on both.
    if (ns != nullptr) {
        if (const HDB_DERIVED_OPTION<std::string>* family_opt = katm_family_option(ns); family_opt != nullptr) {
            DEV_FAMILY_ENUM const family = DEV_FAMILY_MANAGER::get_family_enum_by_string(family_opt->get_value());
            facade->set_device_family(family);
            view_chip->set_base_family_enum(DEV_FAMILY_MANAGER::get_base_family_enum(family));
            view_chip->set_user_family_enum(family);
            std::string const& device_name = view_chip->get_device_name();
            // The facade and the chip entry must name the same part. A device name the part tables
            // do not know gives both the generic part instead of leaving an older one behind.
            if (parts.exists_part_enum_by_string(device_name)) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "Reseting Facade's part_enum to %s", device_name.c_str());
                DEV_PART_ENUM const part = parts.get_part_enum_by_string(device_name);
                facade->set_part(part);
                view_chip->set_part_enum(part);
            } else {
                facade->set_part(DEV_PART_GENERIC);
                view_chip->set_part_enum(DEV_PART_GENERIC);
            }
        }
    }
    cga_init_for(view_chip->get_user_family_enum());

    CDB_CHIP_DB_ENTRY* chip_entry = kcu_get_chip_entry(facade);
    KATM_CHECK(chip_entry != nullptr, "chip_entry != NULL");
    KATM_CHECK(chip_entry->get_chip() != nullptr, "chip_entry->get_chip() != NULL");
    KATM_CHECK(chip_entry->get_chip()->get_device() != DEV_DEVICE_INVALID,
               "chip_entry->get_chip()->get_device() != NULL");
    CMP_REVISION_NAMESPACE* cap_inst = facade->get_current_revision_namespace();
    KATM_CHECK(cap_inst != nullptr, "cap_inst != NULL");
    std::string const db_device_name = chip_entry->get_device_name();
    DEV_FAMILY_ENUM db_family = chip_entry->get_user_family_enum();

    const HDB_DERIVED_OPTION<std::string>* family_opt = katm_family_option(cap_inst);
    KATM_CHECK(family_opt != nullptr, "family_opt != 0");
    std::string settings_family_name = family_opt->get_value();
    // The database's own device is the starting value, so if the settings give no device, the
    // comparison below sees two equal names.
    std::string settings_device_name = db_device_name;

    // This path serves only the debug text; the values themselves are read through the assignment
    // manager.
    FIO_PATH settings_path(facade->get_project_path());
    settings_path.base(cap_inst->get_name());
    settings_path.extension(khd_get_first_extension(HDB_SOURCE_FILE_TYPE_SETTINGS), "");
    msg_vdebug_impl(MSG_D_LEVEL_2, "About to read %s :", settings_path.fullpath().c_str());

    acf_mgr = ACF_MANAGER::get_acf_manager();
    KATM_CHECK(acf_mgr != nullptr, "acf_mgr != NULL");
    // The result is not needed, because the next line asks again whether the project is open. If
    // it is not, the database's values stand.
    if (!acf_mgr->is_project_open()) katm_open_project(acf_mgr, facade, cap_inst->get_name());
    if (acf_mgr->is_project_open() && acf_mgr->read_lock(true)) {
        ACF_MGR_INPUT_PARAMETERS input;
        input.set_variable_type(ACF_VARIABLE_DEVICE);
        // The text is copied into a string while the lock is held, so nothing points into the
        // manager after the unlock. A null keeps the starting value.
        if (const char* device = acf_mgr->get_value(input); device != nullptr) settings_device_name = device;
        input.set_variable_type(ACF_VARIABLE_FAMILY);
        if (const char* family = acf_mgr->get_value(input); family != nullptr) settings_family_name = family;
        acf_mgr->read_unlock();
    }

    bool const supported = kcu_check_family_support(settings_family_name);
    DEV_FAMILY_ENUM settings_family =
        supported ? dstr_get_dev_family_enum_by_string(std::string_view(settings_family_name)) : DEV_FAMILY_INVALID;

    bool const db_device_known = parts.exists_part_enum_by_string(db_device_name);
    bool const settings_device_known = parts.exists_part_enum_by_string(settings_device_name);
    // A known part decides the family on either side and overrides the family text, so both sides
    // are compared by the same measure.
    if (db_device_known) db_family = parts.get_family_of(parts.get_part_enum_by_string(db_device_name));
    if (settings_device_known) {
        settings_family = parts.get_family_of(parts.get_part_enum_by_string(settings_device_name));
    } else if (!supported) {
        // With neither a known device nor a supported family there is nothing to compare the
        // design with.
        return false;
    }

    if (settings_device_known) {
        DEV_PART_ENUM const part = parts.get_part_enum_by_string(settings_device_name);
        if (!parts.device_is_installed(parts.get_device_of(part), part, "") ||
            parts.test_part_trait_of(part, DEV_PART_TRAIT_NOT_FOR_COMPILATION)) {
            katm_post(MSG_KATM::E::PART_NOT_VALID(settings_device_name));
            return false;
        }
    } else if (strcasecmp(settings_device_name.c_str(), "AUTO") != 0) {
        // AUTO, in any letter case, is the one unknown name let through. The family then comes
        // from the family setting alone, and the check for a different part does not apply.
        katm_post(MSG_KATM::E::PART_NOT_VALID(settings_device_name));
        return false;
    }

    // A device setting that names another part of the compiled family cannot be
    // carried out on this database: say so instead of ending silently. A part of
    // another family is told by the family check below (rerun synthesis for it).
    if (db_device_known && settings_device_known && db_family == settings_family &&
        parts.get_part_enum_by_string(db_device_name) != parts.get_part_enum_by_string(settings_device_name)) {
        katm_post(MSG_KATM::E::PART_NOT_VALID(settings_device_name));
        return false;
    }

    // Example: the design was compiled for a part of family A. Device AUTO with family setting A
    // passes; with family setting B it stops here, and the message names B, the family synthesis
    // has to be run with.
    if (db_family != settings_family) {
        katm_post(MSG_KATM::E::RUN_KSYN_WITH_FAMILY(dstr_get_user_string(settings_family)));
        return false;
    }

    facade->set_device_family(settings_family);
    chip_entry->set_base_family_enum(DEV_FAMILY_MANAGER::get_base_family_enum(settings_family));
    chip_entry->set_user_family_enum(settings_family);
    // Still false when a known device carried the checks although the family text itself is
    // unsupported.
    return supported;
}
