// Families and parts of the synthetic device database: names, the family of a
// part, installation, and the traits of families and parts.
//
//     DEV_FAMILY_ENUM f = DEV_FAMILY_MANAGER::get_family_enum_by_string("jadeon");   // DEV_FAMILY_JADEON
//     DEV_FAMILY_MANAGER::test_trait_of(f, DEV_FAMILY_TRAIT_RCF_SUPPORT);           // true
//     DEV_PART_MANAGER parts;                                                       // dmgr_utility.h
//     if (parts.exists_part_enum_by_string("syn_j300_c1")) {
//         DEV_PART_ENUM p = parts.get_part_enum_by_string("SYN_J300_C1");
//         parts.get_family_of(p);                                                   // DEV_FAMILY_JADEON
//     }
//
// The tables are fixed: dev_families.def, dev_devices.def and dev_parts.def,
// and the family traits below. Everything here is a pure lookup and
// thread-safe.
#pragma once

#include "platform/dev/dev_fwd.h"

#include <string>
#include <vector>

// Traits of families (the suite's numbers).
enum DEV_FAMILY_TRAIT_ENUM : int {
    DEV_FAMILY_TRAIT_RCF_SUPPORT = 38,           // routing-constraints files can be written
    DEV_FAMILY_TRAIT_A2C_BACK_ANNOTATION = 194,  // back-annotation of a fitted design goes through the A2C interface
    DEV_FAMILY_TRAIT_VID_EQUIVALENT_MKTG_SPEED =
        224,                                         // VID speed grades map to an equivalent marketing grade (Wyvernel)
    DEV_FAMILY_TRAIT_MULTIPLE_VID_VOLTAGES = 232,    // several VID voltages (Wyvernel II)
    DEV_FAMILY_TRAIT_FLAGS_ALL_SYNCHRONIZERS = 136,  // every synchronizer timing analysis reports is protected
    DEV_FAMILY_TRAIT_235 = 235,                      // purely redundant fanout edges do not count as fanouts (Jadeon)
    // Device support of the families (the project dialogs read them).
    DEV_FAMILY_TRAIT_NOT_LISTED = 4,     // not listed among the families of IP generation (Ossary)
    DEV_FAMILY_TRAIT_SUPPORTED = 5,      // supported by this software version (all but Ossary)
    DEV_FAMILY_TRAIT_INSTALLED = 9,      // device support installed (all but Corvale and Quendal)
    DEV_FAMILY_TRAIT_EXCLUDED = 62,      // never offered nor counted as installed (Merroway)
    DEV_FAMILY_TRAIT_POWER_FILES = 70,   // power-estimator files can be exported
    DEV_FAMILY_TRAIT_INSTALLABLE = 212,  // device support can be installed (Corvale)
};

// Traits of parts (the suite's numbers).
enum DEV_PART_TRAIT_ENUM : int {
    DEV_PART_TRAIT_NOT_FOR_COMPILATION = 16,              // the part may not be targeted by a compilation
    DEV_PART_TRAIT_SLOW_CLOSURE_AT_DEFAULT_VOLTAGE = 32,  // slow timing-closure corners only at the default voltage
    DEV_PART_TRAIT_35 = 35,   // parts of the W93 family that take no transceiver fixes on import
    DEV_PART_TRAIT_VID = 43,  // VID parts (their supply voltage is set per part)
};

class DEV_FAMILY_MANAGER {
  public:
    // The family of that name (ASCII case ignored); DEV_FAMILY_INVALID when none.
    static DEV_FAMILY_ENUM get_family_enum_by_string(const std::string& name);
    // Whether a family carries that name (ASCII case ignored).
    static bool exists_family_enum_by_string(const std::string& name);
    // The base family of a family: the family a derived family belongs to
    // (Wyvernel II belongs to Wyvernel); a family of its own answers itself.
    static DEV_FAMILY_ENUM get_base_family_enum(DEV_FAMILY_ENUM family);
    static bool test_trait_of(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait);

    // The real families (in value order) of base family `base_family` (any
    // with 0) that carry every trait of `traits`; with `installed_only`
    // only installed ones, with `skip_excluded` none that is excluded.
    // `out` is replaced.
    static void filter_family_list(DEV_FAMILY_ENUM base_family, std::vector<DEV_FAMILY_TRAIT_ENUM> const& traits,
                                   bool installed_only, bool skip_excluded, std::vector<DEV_FAMILY_ENUM>& out);
    // The part a project of the family targets when its device is automatic:
    // the first installed part of the family that may be compiled for;
    // DEV_PART_INVALID when it has none.
    static DEV_PART_ENUM get_auto_default_part_of(DEV_FAMILY_ENUM family);
    // Whether the family's support ended with an older software version
    // (written into `version`; Wyvernel II).
    static bool get_end_support_sw_version_of(DEV_FAMILY_ENUM family, std::string& version);

    // Test API: makes `family` carry `trait` or not until the override is
    // cleared (clear_trait_overrides_for_test); other families keep theirs.
    static void set_trait_for_test(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait, bool on);
    static void clear_trait_overrides_for_test();

    // The corners the timing builder characterises (dev_corners_to_build.def):
    // the lists of one corner set (DEV_PART_MANAGER::get_device_corners_to_build
    // names a device's sets); empty for an unknown set.
    std::vector<DEV_SPEED_ENUM> get_speeds_of_corners_to_build(int corner_set) const;
    std::vector<DEV_VOLTAGE_ENUM> get_voltages_of_corners_to_build(int corner_set) const;
    std::vector<DEV_GRADE_REVISION_ENUM> get_grade_revisions_of_corners_to_build(int corner_set) const;
    std::vector<int> get_temperatures_of_corners_to_build(int corner_set) const;

    // The folder of the computed databases (".ddb" archives) installed for a
    // device or a family, written into `out` (replacing its content): the
    // installation's computed-database folder (gen_get_ddb_data_fullpath),
    // the same for every device and family of the synthetic database.
    static void get_ddb_fullpath_of(DEV_DEVICE_ENUM device, std::string& out);
    static void get_ddb_fullpath_of(DEV_FAMILY_ENUM family, std::string& out);
    // The folder of the debug side data of those databases, written into
    // `out` the same way: the installation's debug-database folder
    // (gen_get_debug_ddb_data_fullpath), the same for every device and family.
    static void get_debug_ddb_fullpath_of(DEV_DEVICE_ENUM device, std::string& out);
    static void get_debug_ddb_fullpath_of(DEV_FAMILY_ENUM family, std::string& out);
};

// Whether the value is a real family (not 0, the generic family or the end).
bool dstr_is_valid_dev_family_enum(DEV_FAMILY_ENUM family);
// Whether a part carries that name (ASCII case ignored).
bool dstr_exists_dev_part_enum_by_string(const std::string& name);

// The name a user reads for a family ("Jadeon"); "" for a value that is no real family.
std::string dstr_get_user_string(DEV_FAMILY_ENUM family);
// The name a user reads for a device: its device name ("SYN_J601"); "" for a
// value that is no real device.
std::string dstr_get_user_string(DEV_DEVICE_ENUM device);
// The name a user reads for a part: its part name; "" for a value that is no part.
std::string dstr_get_user_string(DEV_PART_ENUM part);
// The name a user reads for a speed grade: its debug name without a leading
// '-'; "" for a value that is no speed grade.
std::string dstr_get_user_string(DEV_SPEED_ENUM speed);
// The name of a part ("SYN_J300_C1"); "" for a value that is no part.
std::string dstr_get_part_string(DEV_PART_ENUM part);
// The family of a device; DEV_FAMILY_INVALID for a value that is no device.
DEV_FAMILY_ENUM dev_get_family_of_device(DEV_DEVICE_ENUM device);
