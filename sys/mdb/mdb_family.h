// The plug-in's knowledge of device families: how a family name becomes a
// family of the device database, when a family counts as installed, as no
// longer supported or as past its end of support, and when a device counts
// as installed; and the two entries built on them.
//
// - mdb_dyn_validate_family_and_device_settings checks the open project's
//   family (383) and device (707) against the installed device support;
//   where they do not fit it asks, offers MDB_SELECT_FAMILY_DLG, writes a
//   repaired device and then family under the revision's write lock and,
//   on the user's word, removes the family-specific assignments. 1 when the
//   settings are usable (possibly after repair) or there is nothing to
//   check; 0 without a project, without a family to offer, or cancelled.
// - mdb_dyn_check_if_device_installed: 1 when any family can be targeted,
//   else NO_FAMILIES_AVAILABLE and 0.
//
//     DEV_FAMILY_ENUM family;
//     if (mdb_family_is_installed("Jadeon", &family)) ...
#pragma once

#include "platform/dev/dev_fwd.h"
#include "sys/mdb/mdb_dyn.h"

#include <string>
#include <vector>

class QWidget;

extern "C" {
MDB_EXPORT int mdb_dyn_validate_family_and_device_settings(QWidget* parent);
MDB_EXPORT int mdb_dyn_check_if_device_installed();
}

// The anchors of the two links the messages and the dialog show.
extern const char* const MDB_DEVICE_SUPPORT_LIST_URL;
extern const char* const MDB_DOWNLOAD_CENTER_URL;

// Variables and values read and written.
inline constexpr int MDB_VARIABLE_FAMILY = 383;
inline constexpr int MDB_VARIABLE_DEVICE = 707;
inline constexpr int MDB_FAMILY_WITH_NOT_INSTALLED_TEXT = 73;

// True when `family_text` (replaced by the current project's family
// assignment with `use_current_project` when a project is open) names a
// family; the family goes through `family`.
bool mdb_get_family_enum(std::string family_text, DEV_FAMILY_ENUM* family, bool use_current_project);
bool mdb_family_no_longer_supported(std::string const& family_text, bool post_message);
// Posts FAMILY_END_OF_SUPPORT when true.
bool mdb_family_end_of_support(std::string const& family_text);
bool mdb_device_is_installed(std::string const& device_text, DEV_PART_ENUM* part);
bool mdb_family_is_installed(std::string const& family_text, DEV_FAMILY_ENUM* family);
void mdb_get_family_list(std::vector<DEV_FAMILY_ENUM>* families);
