// Family and device names from the device tables.
#include "platform/dev/dstr.h"

#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_name_rows.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg_internal_error.h"

#include <strings.h>

namespace {

struct DSTR_FAMILY_ROW {
    DEV_FAMILY_ENUM value;
    const char* name;
};
constexpr DSTR_FAMILY_ROW s_family_rows[] = {
#define DEV_FAMILY(name, value, text) {name, text},
#include "platform/dev/dev_families.def"
#undef DEV_FAMILY
};

struct DSTR_DEVICE_ROW {
    DEV_DEVICE_ENUM value;
    const char* name;
};
constexpr DSTR_DEVICE_ROW s_device_rows[] = {
#define DEV_DEVICE(name, value, text, family) {name, text},
#include "platform/dev/dev_devices.def"
#undef DEV_DEVICE
};

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (fold(a[i]) != fold(b[i])) return false;
    }
    return true;
}

bool is_real_family(DEV_FAMILY_ENUM family) {
    return family != DEV_FAMILY_INVALID && family != DEV_FAMILY_GENERIC && family != DEV_FAMILY_MAX;
}

}  // namespace

bool dstr_is_valid_dev_family_enum(DEV_FAMILY_ENUM family) {
    if (!is_real_family(family)) return false;
    for (const DSTR_FAMILY_ROW& row : s_family_rows)
        if (row.value == family) return true;
    return false;
}

DEV_FAMILY_ENUM dstr_get_dev_family_enum_by_string(std::string_view name) {
    for (const DSTR_FAMILY_ROW& row : s_family_rows) {
        if (is_real_family(row.value) && same_ignoring_case(name, row.name)) return row.value;
    }
    return DEV_FAMILY_INVALID;
}

DEV_FAMILY_ENUM dstr_get_dev_family_enum_by_string(const char* name) {
    return name != nullptr ? dstr_get_dev_family_enum_by_string(std::string_view(name)) : DEV_FAMILY_INVALID;
}

bool dstr_exists_dev_family_enum_by_string(std::string_view name) {
    return dstr_get_dev_family_enum_by_string(name) != DEV_FAMILY_INVALID;
}

bool dstr_exists_dev_family_enum_by_string(const char* name) {
    return dstr_get_dev_family_enum_by_string(name) != DEV_FAMILY_INVALID;
}

const char* dstr_get_debug_string(DEV_FAMILY_ENUM family) {
    for (const DSTR_FAMILY_ROW& row : s_family_rows) {
        if (row.value == family) return row.name;
    }
    return "<unknown>";
}

const char* dstr_get_debug_string(DEV_DEVICE_ENUM device) {
    for (const DSTR_DEVICE_ROW& row : s_device_rows) {
        if (row.value == device) return row.name;
    }
    return "<unknown>";
}

bool dstr_is_valid_dev_device_enum(DEV_DEVICE_ENUM device) {
    if (device == DEV_DEVICE_INVALID) return false;
    for (const DSTR_DEVICE_ROW& row : s_device_rows) {
        if (row.value == device) return true;
    }
    return false;
}

DEV_PART_ENUM dstr_get_dev_part_enum_by_string(const std::string& name) {
    return DEV_PART_MANAGER().get_part_enum_by_string(name);
}

namespace {
struct DSTR_GRADE_REVISION_ROW {
    DEV_GRADE_REVISION_ENUM value;
    const char* name;
};
constexpr DSTR_GRADE_REVISION_ROW s_grade_revision_rows[] = {
    {DEV_GRADE_REVISION_A, "A"},
    {DEV_GRADE_REVISION_B, "B"},
};
}  // namespace

const char* dstr_get_debug_string(DEV_GRADE_REVISION_ENUM revision) {
    for (const DSTR_GRADE_REVISION_ROW& row : s_grade_revision_rows) {
        if (row.value == revision) return row.name;
    }
    return "<unknown>";
}

DEV_GRADE_REVISION_ENUM dstr_get_dev_grade_revision_enum_by_string(const std::string& name) {
    for (const DSTR_GRADE_REVISION_ROW& row : s_grade_revision_rows) {
        if (strcasecmp(row.name, name.c_str()) == 0) return row.value;
    }
    return DEV_GRADE_REVISION_INVALID;
}

DEV_DEVICE_ENUM dstr_get_dev_device_enum_by_string(const std::string& name) {
    for (const DSTR_DEVICE_ROW& row : s_device_rows) {
        if (row.value != DEV_DEVICE_INVALID && strcasecmp(row.name, name.c_str()) == 0) return row.value;
    }
    return DEV_DEVICE_INVALID;
}

bool dstr_exists_dev_device_enum_by_string(const std::string& name) {
    return dstr_get_dev_device_enum_by_string(name) != DEV_DEVICE_INVALID;
}

bool dstr_exists_dev_grade_revision_enum_by_string(const std::string& name) {
    return dstr_get_dev_grade_revision_enum_by_string(name) != DEV_GRADE_REVISION_INVALID;
}

// ---------------------------------------------------------------- element kinds, directions, switches
const char* dstr_get_debug_string(DEV_ELEMENT_ENUM kind) {
    static constexpr DEV_NAME_ROW s_rows[] = {
#define DEV_ELEMENT(name, value, text) {value, text},
#include "platform/dev/dev_elements.def"
#undef DEV_ELEMENT
    };
    if (kind == DEV_ELEMENT_INVALID || kind >= DEV_ELEMENT_GENERIC)
        MSG_INTERNAL_ERROR::report("Invalid element " + std::to_string(static_cast<int>(kind)), "DEV",
                                   "h/dsym_dev_element_enum_sys", __LINE__);
    // The table is dense: row i is kind i.
    return s_rows[kind].text;
}

const char* dstr_get_debug_string(DEV_DIRECTION_ENUM direction) {
    static constexpr const char* s_names[] = {"NONE", "EAST", "WEST", "SOUTH", "NORTH"};
    return direction >= 0 && direction <= DEV_DIRECTION_NORTH ? s_names[direction] : "<unknown>";
}

std::string dstr_get_debug_string(DEV_ROUTING_SWITCH_ENUM sw) {
    return sw < 0 ? std::string("INVALID") : "SWITCH_" + std::to_string(static_cast<int>(sw));
}
