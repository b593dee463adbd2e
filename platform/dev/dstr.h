// Names of device families and devices.
//
//     if (dstr_exists_dev_family_enum_by_string(name))
//         family = dstr_get_dev_family_enum_by_string(name);    // "jadeon" -> DEV_FAMILY_JADEON
//     std::printf("%s\n", dstr_get_debug_string(DEV_FAMILY_JADEON));   // "Jadeon"
//
// Lookups by name ignore ASCII case; a null or unknown name is no family
// (DEV_FAMILY_INVALID). Only real families are found by name: "Invalid",
// "Generic" and "Max" are not family names. Debug strings are static; a value
// that is no enumerator answers "<unknown>".
#pragma once

#include <string>
#include <string_view>

#include "platform/dev/dev_fwd.h"

bool dstr_exists_dev_family_enum_by_string(std::string_view name);
bool dstr_exists_dev_family_enum_by_string(const char* name);
DEV_FAMILY_ENUM dstr_get_dev_family_enum_by_string(std::string_view name);
DEV_FAMILY_ENUM dstr_get_dev_family_enum_by_string(const char* name);

const char* dstr_get_debug_string(DEV_FAMILY_ENUM family);
const char* dstr_get_debug_string(DEV_DEVICE_ENUM device);
// The name of an element kind, its symbol text ("H_WIRE"); kind 0 or a kind
// at or above the generic kind is the internal error "Invalid element %d"
// (unit "h/dsym_dev_element_enum_sys").
const char* dstr_get_debug_string(DEV_ELEMENT_ENUM kind);
// Direction names: "NONE", "EAST", "WEST", "SOUTH", "NORTH"; "<unknown>" else.
const char* dstr_get_debug_string(DEV_DIRECTION_ENUM direction);
// Routing-switch names: "SWITCH_<n>", "INVALID" for a negative value.
std::string dstr_get_debug_string(DEV_ROUTING_SWITCH_ENUM sw);
// Debug names of speed grades ("C1") and voltages ("900MV"); "<unknown>" for
// a value that is no enumerator.
const char* dstr_get_debug_string(DEV_SPEED_ENUM speed);
const char* dstr_get_debug_string(DEV_VOLTAGE_ENUM voltage);

// Speed grades and voltages by debug name (ASCII case ignored). Only real
// ones are found: "INVALID" names none.
bool dstr_exists_dev_speed_enum_by_string(const std::string& name);
DEV_SPEED_ENUM dstr_get_dev_speed_enum_by_string(const std::string& name);
bool dstr_exists_dev_voltage_enum_by_string(const std::string& name);
DEV_VOLTAGE_ENUM dstr_get_dev_voltage_enum_by_string(const std::string& name);
// A timing corner by the text "<voltage>_<temperature>" that names it in
// model names ("900MV_85", "900MV_-40"; the voltage's case ignored);
// DEV_TIMING_MODEL_INVALID for any other text.
DEV_TIMING_MODEL_ENUM dstr_get_dev_timing_model_enum_by_string(const std::string& name);

// Whether `device` is a real device of the catalogue (not DEV_DEVICE_INVALID,
// not a value without a row).
bool dstr_is_valid_dev_device_enum(DEV_DEVICE_ENUM device);
// Whether `part` is a part of the catalogue (not DEV_PART_INVALID, not a
// value without a row).
bool dstr_is_valid_dev_part_enum(DEV_PART_ENUM part);
// The part of a part name (ASCII case ignored); DEV_PART_INVALID for a null
// or unknown name.
DEV_PART_ENUM dstr_get_dev_part_enum_by_string(const std::string& name);

// Grade revisions of parts: "A", "B"; "<unknown>" for a value that is no
// revision. By name (ASCII case ignored): DEV_GRADE_REVISION_INVALID for an
// unknown name.
const char* dstr_get_debug_string(DEV_GRADE_REVISION_ENUM revision);
DEV_GRADE_REVISION_ENUM dstr_get_dev_grade_revision_enum_by_string(const std::string& name);
// The device of a device name (ASCII case ignored); DEV_DEVICE_INVALID for an
// unknown name.
DEV_DEVICE_ENUM dstr_get_dev_device_enum_by_string(const std::string& name);
// Whether those lookups find a device or a grade revision of that name.
bool dstr_exists_dev_device_enum_by_string(const std::string& name);
bool dstr_exists_dev_grade_revision_enum_by_string(const std::string& name);
