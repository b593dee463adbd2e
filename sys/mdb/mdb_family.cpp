// Device families and the validation of a project's family and device
// (see mdb_family.h).
#include "sys/mdb/mdb_family.h"

#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/proj_project.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_select_family_dlg.h"

#include <strings.h>

// Checks that a project's family and device can be used, and repairs the settings with the user's
// help when they cannot. The validation reads both settings, tests the family first, and then
// either checks the device against it or has a new family chosen. It only collects the new values
// and a purge flag; the write happens in one place at the end, under the revision's write lock.
// The public queries below serve that validation and can be called on their own.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_family"

const char* const MDB_DEVICE_SUPPORT_LIST_URL =
    "<a href=\"https://support.kelvo.example/device-support-list\">Device Support List</a>";
const char* const MDB_DOWNLOAD_CENTER_URL = "<a href=\"https://support.kelvo.example/download\">Download Center</a>";

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

// This user string is both written as the device setting and compared with it, so the two uses
// agree.
std::string mdb_auto_device() { return acf_enum_type_to_user_string(ACF_ENUM_AUTO_DEVICE); }

// Compares without regard to case, so a differently capitalised setting still counts as automatic.
bool mdb_is_auto_device(std::string const& device) {
    return strcasecmp(device.c_str(), mdb_auto_device().c_str()) == 0;
}

// The family's automatic default part's name, or the automatic device value.
std::string mdb_default_device_of(DEV_FAMILY_ENUM family) {
    DEV_PART_ENUM const part = DEV_FAMILY_MANAGER::get_auto_default_part_of(family);
    return part == DEV_PART_INVALID ? mdb_auto_device() : dstr_get_user_string(part);
}

// Anything but Yes counts as a refusal.
bool mdb_answered_yes(MSG_POST* question) { return msg_post(question, nullptr) == MSG_ANSWER_YES; }

// Writes the new device, then the new family, and purges, under the
// revision's write lock; nothing without an open project or the lock.
void mdb_apply(std::string const& new_family, std::string const& new_device, bool purge) {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    if (!acf->is_project_open() || !acf->write_lock(false)) return;
    ACF_MGR_INPUT_PARAMETERS input;
    if (!new_device.empty()) {
        // The same parameter object serves both assignments, so it is cleared before each one.
        input.reset();
        input.set_variable_type(ACF_VARIABLE_TYPE_ENUM(MDB_VARIABLE_DEVICE));
        input.set_value_string(new_device);
        acf->set_assignment(input);
    }
    if (!new_family.empty()) {
        input.reset();
        input.set_variable_type(ACF_VARIABLE_TYPE_ENUM(MDB_VARIABLE_FAMILY));
        input.set_value_string(new_family);
        acf->set_assignment(input);
    }
    // Runs after the new family is assigned, so that the purge works with the new setting, and
    // before the store, so that its effect is saved too.
    if (purge) acf->purge_invalid_assignments_on_family_change();
    {
        AFCQ_WAIT_CURSOR wait;
        acf->store(true, false);
    }
    acf->write_unlock(true);
}

// Returns 0 when there is no current project, no family to offer or the user cancels, and 1
// otherwise. A 1 does not mean that nothing changed: the settings may have been replaced on the
// way.
int mdb_validate(QWidget* parent) {
    PROJ_PROJECT* const project = PROJ_PROJECT::get_current();
    if (project == nullptr) return 0;
    std::string const family_text = project->get_value(ACF_VARIABLE_TYPE_ENUM(MDB_VARIABLE_FAMILY));
    std::string const device_text = project->get_value(ACF_VARIABLE_TYPE_ENUM(MDB_VARIABLE_DEVICE));
    // With no family set there is nothing to check, and the device is not looked at.
    if (family_text.empty()) return 1;

    std::string new_family;
    std::string new_device;
    bool purge = false;
    int result = 0;
    DEV_FAMILY_ENUM family = DEV_FAMILY_ENUM(0);
    DEV_PART_MANAGER const parts;

    bool good_family = false;
    // The order matters: the first test fills family, which the device checks need, and the
    // end-of-support test posts a message, so it runs last and only for a family that passed the
    // others.
    if (mdb_family_is_installed(family_text, &family) && !mdb_family_no_longer_supported(family_text, false))
        good_family = !mdb_family_end_of_support(family_text);

    if (good_family) {
        // The family stays, so new_family remains empty and only the device can be rewritten. For
        // example, a device of another family with the answer No gives the default device, no
        // purge and result 1.
        result = 1;
        bool replace = false;
        DEV_PART_ENUM part = DEV_PART_INVALID;
        // An empty device is filled in without a question, and the automatic value is kept. The
        // later branches rely on part, which is set only once mdb_device_is_installed has
        // succeeded.
        if (device_text.empty()) {
            replace = true;
        } else if (mdb_is_auto_device(device_text)) {
            replace = false;
        } else if (!mdb_device_is_installed(device_text, &part)) {
            purge = mdb_answered_yes(MSG_MDB::YN::DEVICE_NOT_AVAILABLE(device_text));
            replace = true;
        } else if (parts.get_family_of(part) != family) {
            purge = mdb_answered_yes(MSG_MDB::YN::DEVICE_NOT_IN_FAMILY(device_text, family_text));
            replace = true;
        } else if (parts.test_part_trait_of(part, DEV_PART_TRAIT_NOT_FOR_COMPILATION)) {
            purge = mdb_answered_yes(MSG_MDB::YN::DEVICE_NOT_AVAILABLE(device_text));
            replace = true;
        }
        // Whatever the answer, the device is replaced; the answer decides the purge.
        if (replace) new_device = mdb_default_device_of(family);
    } else {
        std::vector<DEV_FAMILY_ENUM> families;
        mdb_get_family_list(&families);
        if (families.empty()) {
            msg_post(MSG_MDB::O::NO_FAMILIES_AVAILABLE(MDB_DOWNLOAD_CENTER_URL), nullptr);
            result = 0;
        } else if (families.size() == 1) {
            new_family = dstr_get_user_string(families.front());
            new_device = mdb_default_device_of(families.front());
            // Yes takes the replacement and purges, No takes it without a purge, and Cancel
            // changes nothing.
            int const answer = msg_post(MSG_MDB::YNC::FAMILY_NOT_AVAILABLE(family_text, new_family), nullptr);
            if (answer == MSG_ANSWER_YES) {
                purge = true;
                result = 1;
            } else if (answer == MSG_ANSWER_CANCEL) {
                // The write at the end is triggered by non-empty strings, so a cancelled
                // replacement has to be emptied again.
                new_family.clear();
                new_device.clear();
                result = 0;
            } else {
                result = 1;
            }
        } else {
            // With several candidates the user chooses the family. Both new values are still empty
            // here, so leaving the dialog without accepting writes nothing.
            MDB_SELECT_FAMILY_DLG dlg(families, QString::fromLatin1(family_text.c_str()), parent);
            dlg.update_dialog_message_text(family_text);
            if (dlg.exec() != QDialog::Accepted) {
                purge = false;
                result = 0;
            } else {
                purge = dlg.is_purge_checked();
                new_family = dlg.get_selected_family();
                // An empty device becomes automatic. A device that is already automatic, or that
                // belongs to the chosen family, is not rewritten.
                if (device_text.empty()) {
                    new_device = mdb_auto_device();
                } else if (!mdb_is_auto_device(device_text) && parts.exists_part_enum_by_string(device_text)) {
                    DEV_PART_ENUM const part = parts.get_part_enum_by_string(device_text);
                    DEV_FAMILY_ENUM const chosen = dstr_get_dev_family_enum_by_string(new_family);
                    if (parts.get_family_of(part) != chosen &&
                        !parts.test_part_trait_of(part, DEV_PART_TRAIT_NOT_FOR_COMPILATION))
                        new_device = mdb_auto_device();
                }
                result = 1;
            }
        }
    }
    // With no purge and no new value mdb_apply is not called, so a valid project is neither locked
    // nor stored.
    if (purge) {
        mdb_apply(new_family, new_device, true);
    } else if (!new_family.empty() || !new_device.empty()) {
        mdb_apply(new_family, new_device, false);
    }
    return result;
}

}  // namespace

// The text is taken by value because the current project's family may replace it; without a
// current project the passed text is used. The output is written only on success and may be null
// when just the existence matters.
bool mdb_get_family_enum(std::string family_text, DEV_FAMILY_ENUM* family, bool use_current_project) {
    if (use_current_project) {
        if (PROJ_PROJECT const* const project = mdb_get_current_project())
            family_text = project->get_value(ACF_VARIABLE_TYPE_ENUM(MDB_VARIABLE_FAMILY));
    }
    if (!dstr_exists_dev_family_enum_by_string(family_text)) return false;
    if (family != nullptr) *family = dstr_get_dev_family_enum_by_string(family_text);
    return true;
}

bool mdb_family_no_longer_supported(std::string const& family_text, bool post_message) {
    DEV_FAMILY_ENUM family = DEV_FAMILY_ENUM(0);
    // An unknown name gives false here, so false alone does not mean that the family is supported;
    // mdb_validate tests for installation first.
    if (!mdb_get_family_enum(family_text, &family, false)) return false;
    bool const no_longer = !DEV_FAMILY_MANAGER::test_trait_of(family, DEV_FAMILY_TRAIT_SUPPORTED);
    if (no_longer && post_message) msg_post(MSG_MDB::O::FAMILY_NO_LONGER_SUPPORTED(family_text), nullptr);
    return no_longer;
}

bool mdb_family_end_of_support(std::string const& family_text) {
    DEV_FAMILY_ENUM family = DEV_FAMILY_ENUM(0);
    if (!mdb_get_family_enum(family_text, &family, false)) return false;
    std::string version;
    // Having an end-of-support version is what counts; the version itself is not put into the
    // message. An unknown family also gives false, without a message.
    if (!DEV_FAMILY_MANAGER::get_end_support_sw_version_of(family, version)) return false;
    msg_post(MSG_MDB::O::FAMILY_END_OF_SUPPORT(dstr_get_user_string(family), MDB_DEVICE_SUPPORT_LIST_URL), nullptr);
    return true;
}

// The name must be known, its part must map to a valid device, and that device must be installed.
// The part is stored only when all three hold, so a caller's initial value survives a failure.
bool mdb_device_is_installed(std::string const& device_text, DEV_PART_ENUM* part) {
    if (!dstr_exists_dev_part_enum_by_string(device_text)) return false;
    DEV_PART_MANAGER const parts;
    DEV_PART_ENUM const found = dstr_get_dev_part_enum_by_string(device_text);
    DEV_DEVICE_ENUM const device = parts.get_device_of(found);
    if (!dstr_is_valid_dev_device_enum(device)) return false;
    if (!parts.device_is_installed(device, found, std::string())) return false;
    if (part != nullptr) *part = found;
    return true;
}

// Being installed is not enough: a family with the excluded trait is refused as well. The output
// is written only on success.
bool mdb_family_is_installed(std::string const& family_text, DEV_FAMILY_ENUM* family) {
    DEV_FAMILY_ENUM found = DEV_FAMILY_ENUM(0);
    if (!mdb_get_family_enum(family_text, &found, false)) return false;
    if (DEV_FAMILY_MANAGER::test_trait_of(found, DEV_FAMILY_TRAIT_EXCLUDED)) return false;
    if (!DEV_FAMILY_MANAGER::test_trait_of(found, DEV_FAMILY_TRAIT_INSTALLED)) return false;
    if (family != nullptr) *family = found;
    return true;
}

void mdb_get_family_list(std::vector<DEV_FAMILY_ENUM>* families) {
    MDB_CHECK(families != nullptr, "families != NULL");
    DEV_FAMILY_MANAGER::filter_family_list(DEV_FAMILY_ENUM(0), {DEV_FAMILY_TRAIT_SUPPORTED}, true, true, *families);
}

int mdb_dyn_validate_family_and_device_settings(QWidget* parent) {
    // Starts at 0, so a validation that does not complete is not reported as a success.
    int result = 0;
    mdb_guard([&] { result = mdb_validate(parent); });
    return result;
}

// Looks at families, not at the project's device: it returns 1 as soon as one family is listed,
// and otherwise posts the message and returns 0.
int mdb_dyn_check_if_device_installed() {
    int result = 0;
    mdb_guard([&] {
        std::vector<DEV_FAMILY_ENUM> families;
        mdb_get_family_list(&families);
        if (!families.empty()) {
            result = 1;
            return;
        }
        msg_post(MSG_MDB::O::NO_FAMILIES_AVAILABLE(MDB_DOWNLOAD_CENTER_URL), nullptr);
    });
    return result;
}
