// Which family's installed timing models a timing database reads, and where
// the installed model archives are.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dstr.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_database";

MEM_INITIALIZER s_mem_initializer("DCALC");

constexpr DEV_FAMILY_ENUM FAMILY_WYVERNEL = static_cast<DEV_FAMILY_ENUM>(15);
constexpr DEV_FAMILY_ENUM FAMILY_BRAMBLERIDGE = static_cast<DEV_FAMILY_ENUM>(28);
constexpr DEV_FAMILY_ENUM FAMILY_JADEON = static_cast<DEV_FAMILY_ENUM>(48);
constexpr DEV_FAMILY_ENUM FAMILY_WYVERNEL_II = static_cast<DEV_FAMILY_ENUM>(50);

bool data_folder_exists(DEV_FAMILY_ENUM family) {
    std::string folder;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(family, folder);
    std::error_code error;
    return std::filesystem::is_directory(folder, error);
}

}  // namespace

DEV_FAMILY_ENUM DCALC_TIMING_DATABASE::get_overridden_family_enum(DEV_FAMILY_ENUM family,
                                                                  DCALC_TIMING_DB_VERSION_ENUM version,
                                                                  const std::string& override_text) {
    if (version == VERSION_FAMILY_OVERRIDE && s_dcalc_use_jd_models_for_br && family == FAMILY_BRAMBLERIDGE) {
        MSG_HACK_WARNING("DCALC", UNIT, "the delay-calculation team", 0, "Use Jadeon models for Bramble Ridge");
        return FAMILY_JADEON;
    }
    if (family == FAMILY_WYVERNEL_II && !data_folder_exists(family)) return FAMILY_WYVERNEL;
    if (!override_text.empty()) {
        const DEV_FAMILY_ENUM named = DEV_FAMILY_MANAGER::get_family_enum_by_string(override_text);
        if (named != DEV_FAMILY_INVALID) return named;
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "Warning: Unrecognized family override '%s', expected an existing family with name in format "
                        "such as %s. Ignoring override.",
                        override_text.c_str(), dstr_get_user_string(FAMILY_JADEON).c_str());
    }
    return family;
}

bool DCALC_TIMING_DATABASE::get_default_timing_model_installed_file(DEV_FAMILY_ENUM family,
                                                                    const std::string& model_name, std::string& path,
                                                                    bool no_override,
                                                                    DCALC_TIMING_DB_VERSION_ENUM version) {
    const DEV_FAMILY_ENUM used =
        no_override || family == DEV_FAMILY_INVALID
            ? family
            : get_overridden_family_enum(family, version, s_dcalc_override_timing_model_family);
    if (used == DEV_FAMILY_INVALID) {
        MSG_INTERNAL_ERROR::report("family_enum != DEV_FAMILY_INVALID", "DCALC", UNIT, __LINE__);
    }
    std::string file = "ddb_" + std::string(dstr_get_debug_string(used)) + "_" + model_name + "_model";
    std::transform(file.begin(), file.end(), file.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(used, path);
    path += "/" + file;
    return true;
}
