// Speed grades, voltages, timing corners and the timing facts of parts of the
// synthetic device (dev_speed_grades.def, dev_voltages.def,
// dev_timing_models.def, dev_part_timing.def, dev_corners_to_build.def).
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_operating_conditions.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"

#include <algorithm>
#include <strings.h>

namespace {

struct SPEED_ROW {
    DEV_SPEED_ENUM speed;
    const char* name;
};
constexpr SPEED_ROW s_speeds[] = {
#define DEV_SPEED(name, value, text) {name, text},
#include "platform/dev/dev_speed_grades.def"
#undef DEV_SPEED
};

struct VOLTAGE_ROW {
    DEV_VOLTAGE_ENUM voltage;
    const char* name;
    int mv;
};
constexpr VOLTAGE_ROW s_voltages[] = {
#define DEV_VOLTAGE(name, value, text, mv) {name, text, mv},
#include "platform/dev/dev_voltages.def"
#undef DEV_VOLTAGE
};

struct CORNER_ROW {
    DEV_TIMING_MODEL_ENUM corner;
    DEV_VOLTAGE_ENUM voltage;
    int temperature;
};
constexpr CORNER_ROW s_corners[] = {
#define DEV_TIMING_MODEL(name, value, voltage, temperature) {name, voltage, temperature},
#include "platform/dev/dev_timing_models.def"
#undef DEV_TIMING_MODEL
};

struct PART_TIMING_ROW {
    DEV_PART_ENUM part;
    DEV_SPEED_ENUM speed;
    DEV_SPEED_ENUM fast_speed;
    DEV_SPEED_ENUM mktg_speed;
    DEV_GRADE_REVISION_ENUM grade_revision;
    DEV_PACKAGE_ENUM package;
    int pin_count;
    DEV_TEMPERATURE_GRADE_ENUM temperature_grade;
    DEV_VOLTAGE_ENUM default_voltage;
};
constexpr PART_TIMING_ROW s_part_timing[] = {
#define DEV_PART_TIMING(part, speed, fast, mktg, rev, pkg, pins, tgrade, voltage) \
    {part, speed, fast, mktg, rev, pkg, pins, tgrade, voltage},
#include "platform/dev/dev_part_timing.def"
};

struct PART_CORNER_ROW {
    DEV_PART_ENUM part;
    int kind;
    DEV_TIMING_MODEL_ENUM corner;
};
constexpr PART_CORNER_ROW s_part_corners[] = {
#define DEV_PART_CORNER(part, kind, corner) {part, kind, corner},
#include "platform/dev/dev_part_timing.def"
};

struct PART_VOLTAGE_ROW {
    DEV_PART_ENUM part;
    DEV_VOLTAGE_ENUM voltage;
};
constexpr PART_VOLTAGE_ROW s_part_voltages[] = {
#define DEV_PART_VOLTAGE(part, voltage) {part, voltage},
#include "platform/dev/dev_part_timing.def"
};

struct DEVICE_SET_ROW {
    DEV_DEVICE_ENUM device;
    int set;
};
constexpr DEVICE_SET_ROW s_device_sets[] = {
#define DEV_DEVICE_CORNER_SET(device, set) {device, set},
#include "platform/dev/dev_corners_to_build.def"
};

// One value of a corner set's list; `list` 0 speed, 1 voltage, 2 grade revision, 3 temperature.
struct SET_VALUE_ROW {
    int set;
    int list;
    int value;
};
constexpr SET_VALUE_ROW s_set_values[] = {
#define DEV_CORNER_SET_SPEED(set, speed) {set, 0, speed},
#define DEV_CORNER_SET_VOLTAGE(set, voltage) {set, 1, voltage},
#define DEV_CORNER_SET_GRADE_REVISION(set, revision) {set, 2, revision},
#define DEV_CORNER_SET_TEMPERATURE(set, temperature) {set, 3, temperature},
#include "platform/dev/dev_corners_to_build.def"
};

const PART_TIMING_ROW* find_timing(DEV_PART_ENUM part) {
    for (const auto& row : s_part_timing)
        if (row.part == part) return &row;
    return nullptr;
}

const CORNER_ROW* find_corner(DEV_TIMING_MODEL_ENUM corner) {
    if (corner == DEV_TIMING_MODEL_INVALID) return nullptr;
    for (const auto& row : s_corners)
        if (row.corner == corner) return &row;
    return nullptr;
}

std::vector<DEV_TIMING_MODEL_ENUM> part_corners(DEV_PART_ENUM part, int kind) {
    std::vector<DEV_TIMING_MODEL_ENUM> out;
    for (const auto& row : s_part_corners)
        if (row.part == part && row.kind == kind) out.push_back(row.corner);
    return out;
}

template <class T>
std::vector<T> set_values(int set, int list) {
    std::vector<T> out;
    for (const auto& row : s_set_values)
        if (row.set == set && row.list == list) out.push_back(static_cast<T>(row.value));
    return out;
}

}  // namespace

// ---------------------------------------------------------------- names
const char* dstr_get_debug_string(DEV_SPEED_ENUM speed) {
    for (const auto& row : s_speeds)
        if (row.speed == speed) return row.name;
    return "<unknown>";
}

const char* dstr_get_debug_string(DEV_VOLTAGE_ENUM voltage) {
    for (const auto& row : s_voltages)
        if (row.voltage == voltage) return row.name;
    return "<unknown>";
}

DEV_SPEED_ENUM dstr_get_dev_speed_enum_by_string(const std::string& name) {
    for (const auto& row : s_speeds)
        if (row.speed != DEV_SPEED_INVALID && strcasecmp(row.name, name.c_str()) == 0) return row.speed;
    return DEV_SPEED_INVALID;
}

bool dstr_exists_dev_speed_enum_by_string(const std::string& name) {
    return dstr_get_dev_speed_enum_by_string(name) != DEV_SPEED_INVALID;
}

DEV_VOLTAGE_ENUM dstr_get_dev_voltage_enum_by_string(const std::string& name) {
    for (const auto& row : s_voltages)
        if (row.voltage != DEV_VOLTAGE_INVALID && strcasecmp(row.name, name.c_str()) == 0) return row.voltage;
    return DEV_VOLTAGE_INVALID;
}

bool dstr_exists_dev_voltage_enum_by_string(const std::string& name) {
    return dstr_get_dev_voltage_enum_by_string(name) != DEV_VOLTAGE_INVALID;
}

DEV_TIMING_MODEL_ENUM dstr_get_dev_timing_model_enum_by_string(const std::string& name) {
    const std::size_t cut = name.find('_');
    if (cut == std::string::npos) return DEV_TIMING_MODEL_INVALID;
    const DEV_VOLTAGE_ENUM voltage = dstr_get_dev_voltage_enum_by_string(name.substr(0, cut));
    if (voltage == DEV_VOLTAGE_INVALID) return DEV_TIMING_MODEL_INVALID;
    for (const auto& row : s_corners)
        if (row.corner != DEV_TIMING_MODEL_INVALID && row.voltage == voltage &&
            name.compare(cut + 1, std::string::npos, std::to_string(row.temperature)) == 0)
            return row.corner;
    return DEV_TIMING_MODEL_INVALID;
}

std::string dstr_get_user_string(DEV_PART_ENUM part) { return dstr_get_part_string(part); }

std::string dstr_get_user_string(DEV_SPEED_ENUM speed) {
    for (const auto& row : s_speeds)
        if (row.speed == speed && speed != DEV_SPEED_INVALID) return row.name[0] == '-' ? row.name + 1 : row.name;
    return "";
}

// ---------------------------------------------------------------- operating conditions
DEV_VOLTAGE_ENUM DEV_OPERATING_CONDITIONS::voltage_mv_to_enum(int mv) const {
    for (const auto& row : s_voltages)
        if (row.voltage != DEV_VOLTAGE_INVALID && row.mv == mv) return row.voltage;
    return DEV_VOLTAGE_INVALID;
}

int DEV_OPERATING_CONDITIONS::voltage_enum_to_mv(DEV_VOLTAGE_ENUM voltage) const {
    for (const auto& row : s_voltages)
        if (row.voltage == voltage) return row.mv;
    return 0;
}

void DEV_OPERATING_CONDITIONS::get_vt_from_timing_model_enum(DEV_TIMING_MODEL_ENUM corner, DEV_VOLTAGE_ENUM* voltage,
                                                             int* temperature) const {
    const CORNER_ROW* row = find_corner(corner);
    if (row == nullptr) return;
    if (voltage != nullptr) *voltage = row->voltage;
    if (temperature != nullptr) *temperature = row->temperature;
}

DEV_TIMING_MODEL_ENUM DEV_OPERATING_CONDITIONS::get_timing_model_enum_from_vt(DEV_VOLTAGE_ENUM voltage,
                                                                              int temperature) const {
    if (voltage == DEV_VOLTAGE_INVALID) return DEV_TIMING_MODEL_INVALID;
    for (const auto& row : s_corners)
        if (row.voltage == voltage && row.temperature == temperature) return row.corner;
    return DEV_TIMING_MODEL_INVALID;
}

bool DEV_OPERATING_CONDITIONS::test_voltage_of(DEV_PART_ENUM part, DEV_VOLTAGE_ENUM voltage) const {
    if (voltage == DEV_VOLTAGE_INVALID) return false;
    for (const auto& row : s_part_voltages)
        if (row.part == part && row.voltage == voltage) return true;
    for (const auto& row : s_part_corners) {
        const CORNER_ROW* corner = row.part == part ? find_corner(row.corner) : nullptr;
        if (corner != nullptr && corner->voltage == voltage) return true;
    }
    return false;
}

std::vector<DEV_TIMING_MODEL_ENUM> DEV_OPERATING_CONDITIONS::get_slow_timing_corner_list(DEV_PART_ENUM part) const {
    return part_corners(part, 0);
}

std::vector<DEV_TIMING_MODEL_ENUM> DEV_OPERATING_CONDITIONS::get_fast_timing_corner_list(DEV_PART_ENUM part) const {
    return part_corners(part, 1);
}

std::vector<DEV_TIMING_MODEL_ENUM> DEV_OPERATING_CONDITIONS::get_timing_closure_corner_list(
    DEV_PART_ENUM part, int max_temperature, int min_temperature, bool at_default_voltage, bool slow) const {
    std::vector<DEV_TIMING_MODEL_ENUM> out;
    const DEV_VOLTAGE_ENUM default_voltage = get_default_voltage(part);
    for (DEV_TIMING_MODEL_ENUM c : part_corners(part, slow ? 0 : 1)) {
        const CORNER_ROW* row = find_corner(c);
        if (row == nullptr) continue;
        if (row->temperature != max_temperature && row->temperature != min_temperature) continue;
        if (at_default_voltage && row->voltage != default_voltage) continue;
        out.push_back(c);
    }
    return out;
}

bool DEV_OPERATING_CONDITIONS::test_slow_timing_corner_of(DEV_PART_ENUM part, DEV_TIMING_MODEL_ENUM corner) const {
    const auto list = part_corners(part, 0);
    return corner != DEV_TIMING_MODEL_INVALID && std::find(list.begin(), list.end(), corner) != list.end();
}

bool DEV_OPERATING_CONDITIONS::test_fast_timing_corner_of(DEV_PART_ENUM part, DEV_TIMING_MODEL_ENUM corner) const {
    const auto list = part_corners(part, 1);
    return corner != DEV_TIMING_MODEL_INVALID && std::find(list.begin(), list.end(), corner) != list.end();
}

DEV_VOLTAGE_ENUM DEV_OPERATING_CONDITIONS::get_default_voltage(DEV_PART_ENUM part) const {
    const PART_TIMING_ROW* row = find_timing(part);
    return row != nullptr ? row->default_voltage : DEV_VOLTAGE_INVALID;
}

DEV_TIMING_MODEL_ENUM DMGR_UTILITY::get_timing_corner_for_operating_conditions(DEV_PART_ENUM part, int kind,
                                                                               int voltage_mv, int temperature, int) {
    DEV_OPERATING_CONDITIONS oc;
    const DEV_TIMING_MODEL_ENUM corner =
        oc.get_timing_model_enum_from_vt(oc.voltage_mv_to_enum(voltage_mv), temperature);
    const bool listed =
        kind == 1 ? oc.test_fast_timing_corner_of(part, corner) : oc.test_slow_timing_corner_of(part, corner);
    return listed ? corner : DEV_TIMING_MODEL_INVALID;
}

// ---------------------------------------------------------------- parts
DEV_SPEED_ENUM DEV_PART_MANAGER::get_speed_of(DEV_PART_ENUM part) const {
    const PART_TIMING_ROW* row = find_timing(part);
    return row != nullptr ? row->speed : DEV_SPEED_INVALID;
}

DEV_SPEED_ENUM DEV_PART_MANAGER::get_fast_corner_speed_of(DEV_PART_ENUM part) const {
    const PART_TIMING_ROW* row = find_timing(part);
    return row != nullptr ? row->fast_speed : DEV_SPEED_INVALID;
}

DEV_SPEED_ENUM DEV_PART_MANAGER::get_marketing_speed_of(DEV_PART_ENUM part, bool) const {
    const PART_TIMING_ROW* row = find_timing(part);
    return row != nullptr ? row->mktg_speed : DEV_SPEED_INVALID;
}

DEV_GRADE_REVISION_ENUM DEV_PART_MANAGER::get_grade_revision_of(DEV_PART_ENUM part) const {
    const PART_TIMING_ROW* row = find_timing(part);
    return row != nullptr ? row->grade_revision : DEV_GRADE_REVISION_INVALID;
}

DEV_PACKAGE_ENUM DEV_PART_MANAGER::get_pkg_of(DEV_PART_ENUM part) const {
    const PART_TIMING_ROW* row = find_timing(part);
    return row != nullptr ? row->package : DEV_PACKAGE_INVALID;
}

int DEV_PART_MANAGER::get_pin_count_of(DEV_PART_ENUM part) const {
    const PART_TIMING_ROW* row = find_timing(part);
    return row != nullptr ? row->pin_count : 0;
}

DEV_TEMPERATURE_GRADE_ENUM DEV_PART_MANAGER::get_temperature_grade_of(DEV_PART_ENUM part) const {
    const PART_TIMING_ROW* row = find_timing(part);
    return row != nullptr ? row->temperature_grade : DEV_TEMPERATURE_GRADE_INVALID;
}

std::vector<int> DEV_PART_MANAGER::get_device_corners_to_build(DEV_DEVICE_ENUM device) const {
    std::vector<int> out;
    for (const auto& row : s_device_sets)
        if (row.device == device) out.push_back(row.set);
    return out;
}

std::vector<DEV_PART_ENUM> DEV_PART_MANAGER::filter_part_list(const std::string& family_name,
                                                              const std::string& package, const std::string& pin_count,
                                                              const std::string& speed, bool include_uninstalled,
                                                              bool include_not_for_compilation) const {
    static const char* const s_package_names[] = {"", "F256", "F484", "F1152"};
    std::vector<DEV_PART_ENUM> out;
    const DEV_FAMILY_ENUM family = DEV_FAMILY_MANAGER::get_family_enum_by_string(family_name);
    if (family == DEV_FAMILY_INVALID) return out;
    const auto any = [](const std::string& s) { return strcasecmp(s.c_str(), "ANY") == 0; };
    for (int value = 1; value < DEV_PART_GENERIC; ++value) {
        const auto part = static_cast<DEV_PART_ENUM>(value);
        if (get_family_of(part) != family) continue;
        if (!include_uninstalled && !device_is_installed(get_device_of(part), part, "")) continue;
        if (!include_not_for_compilation && test_part_trait_of(part, DEV_PART_TRAIT_NOT_FOR_COMPILATION)) continue;
        const DEV_PACKAGE_ENUM pkg = get_pkg_of(part);
        if (!any(package) && (pkg <= DEV_PACKAGE_INVALID || pkg > DEV_PACKAGE_F1152 ||
                              strcasecmp(s_package_names[pkg], package.c_str()) != 0))
            continue;
        if (!any(pin_count) && std::to_string(get_pin_count_of(part)) != pin_count) continue;
        if (!any(speed) && strcasecmp(dstr_get_debug_string(get_speed_of(part)), speed.c_str()) != 0) continue;
        out.push_back(part);
    }
    return out;
}

// ---------------------------------------------------------------- corners to build
std::vector<DEV_SPEED_ENUM> DEV_FAMILY_MANAGER::get_speeds_of_corners_to_build(int corner_set) const {
    return set_values<DEV_SPEED_ENUM>(corner_set, 0);
}

std::vector<DEV_VOLTAGE_ENUM> DEV_FAMILY_MANAGER::get_voltages_of_corners_to_build(int corner_set) const {
    return set_values<DEV_VOLTAGE_ENUM>(corner_set, 1);
}

std::vector<DEV_GRADE_REVISION_ENUM> DEV_FAMILY_MANAGER::get_grade_revisions_of_corners_to_build(int corner_set) const {
    return set_values<DEV_GRADE_REVISION_ENUM>(corner_set, 2);
}

std::vector<int> DEV_FAMILY_MANAGER::get_temperatures_of_corners_to_build(int corner_set) const {
    return set_values<int>(corner_set, 3);
}

// ---------------------------------------------------------------- the current part's timing models
namespace {
DEV_PART_ENUM current_part() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    return device != nullptr && device->get_basic_info() != nullptr ? device->get_basic_info()->get_part_enum()
                                                                    : DEV_PART_INVALID;
}
}  // namespace

DEV_SPEED_ENUM DMGR_UTILITY::get_speed_enum_for_model(int kind) {
    const DEV_PART_ENUM part = current_part();
    if (part == DEV_PART_INVALID) return DEV_SPEED_INVALID;
    DEV_PART_MANAGER parts;
    const DEV_SPEED_ENUM fast = kind == 1 ? parts.get_fast_corner_speed_of(part) : DEV_SPEED_INVALID;
    return fast != DEV_SPEED_INVALID ? fast : parts.get_speed_of(part);
}

DEV_TIMING_MODEL_ENUM DMGR_UTILITY::get_loaded_timing_model_enum(int kind) {
    const DEV_PART_ENUM part = current_part();
    if (part == DEV_PART_INVALID) return DEV_TIMING_MODEL_INVALID;
    DEV_OPERATING_CONDITIONS oc;
    for (const DEV_TIMING_MODEL_ENUM corner :
         kind == 1 ? oc.get_fast_timing_corner_list(part) : oc.get_slow_timing_corner_list(part))
        if (corner != DEV_TIMING_MODEL_INVALID) return corner;
    return DEV_TIMING_MODEL_INVALID;
}

std::string DMGR_UTILITY::get_speed_grade_timing_model_string(int kind, DEV_TIMING_MODEL_ENUM corner, bool) {
    const DEV_PART_ENUM part = current_part();
    if (part == DEV_PART_INVALID) return "";
    DEV_PART_MANAGER parts;
    const DEV_SPEED_ENUM speed = kind == 1 ? parts.get_fast_corner_speed_of(part) : parts.get_speed_of(part);
    DEV_OPERATING_CONDITIONS oc;
    DEV_VOLTAGE_ENUM voltage = DEV_VOLTAGE_INVALID;
    int temperature = 0;
    oc.get_vt_from_timing_model_enum(corner, &voltage, &temperature);
    return std::string(dstr_get_debug_string(speed)) + "_" + dstr_get_debug_string(voltage) + "_" +
           std::to_string(temperature);
}

DEV_GRADE_REVISION_ENUM DMGR_UTILITY::get_grade_revision_enum_for_model(int) {
    const DEV_PART_ENUM part = current_part();
    return part == DEV_PART_INVALID ? DEV_GRADE_REVISION_INVALID : DEV_PART_MANAGER().get_grade_revision_of(part);
}
