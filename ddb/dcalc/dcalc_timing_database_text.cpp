#include "ddb/dcalc/dcalc_timing_database_text.h"

#include <cstdio>
#include <cstring>
#include <fstream>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "platform/dev/dstr.h"

namespace {
struct TEMPERATURE_NAME {
    std::int32_t m_value;
    const char* m_name;
};
constexpr TEMPERATURE_NAME s_temperatures[] = {{-55, "n55"}, {-45, "n45"}, {-40, "n40"}, {0, "0"},
                                               {85, "85"},   {100, "100"}, {110, "110"}, {125, "125"}};
constexpr const char* s_versions[] = {"1",
                                      "VERSION_HS",
                                      "VERSION_LP",
                                      "VERSION_HSSI_LV",
                                      "VERSION_HSSI_MV",
                                      "VERSION_HSSI_HV",
                                      "VERSION_PROTO",
                                      "VERSION_FAMILY_OVERRIDE",
                                      "VERSION_DEFAULT"};
// The last version by number (DCALC_TIMING_DB_VERSION_ENUM).
constexpr std::uint8_t LAST_VERSION = VERSION_DEFAULT;

// The shared collection of no modifiers, entered under the empty name.
DCALC_TIMING_MODIFIER_COLLECTION* empty_collection(DCALC_TIMING_DATABASE& db) {
    DCALC_TIMING_MODIFIER_COLLECTION*& collection = db.m_modifier_collections[""];
    if (collection == nullptr) collection = new DCALC_TIMING_MODIFIER_COLLECTION;
    return collection;
}

std::string joined(const std::vector<std::string>& fields) {
    std::string text;
    for (const std::string& field : fields) text += (text.empty() ? "" : ",") + field;
    return text;
}
}  // namespace

std::int32_t dcalc_to_temperature_enum(const char* name) {
    for (const TEMPERATURE_NAME& t : s_temperatures) {
        if (name != nullptr && std::strcmp(name, t.m_name) == 0) return t.m_value;
    }
    return DCALC_INVALID_TEMPERATURE;
}

const char* dcalc_temperature_debug_string(std::int32_t temperature) {
    for (const TEMPERATURE_NAME& t : s_temperatures) {
        if (t.m_value == temperature) return t.m_name;
    }
    return "DCALC_INVALID_TEMPERATURE";
}

std::uint8_t dcalc_to_dcalc_version_enum(const char* name) {
    for (std::uint8_t v = 0; v <= LAST_VERSION; ++v) {
        if (name != nullptr && std::strcmp(name, s_versions[v]) == 0) return v;
    }
    return LAST_VERSION;
}

const char* dcalc_version_debug_string(std::uint8_t version) {
    return version <= LAST_VERSION ? s_versions[version] : "VERSION_DEFAULT";
}

void dcalc_corner_key_get_strings(const DCALC_TIMING_BLOCK_CORNER_KEY& key, std::vector<std::string>& texts) {
    texts.emplace_back(key.m_device == 0 ? "*" : dstr_get_debug_string(static_cast<DEV_DEVICE_ENUM>(key.m_device)));
    texts.emplace_back(dstr_get_debug_string(static_cast<DEV_SPEED_ENUM>(key.m_speedgrade)));
    texts.emplace_back(dstr_get_debug_string(static_cast<DEV_VOLTAGE_ENUM>(key.m_voltage)));
    texts.emplace_back(dcalc_temperature_debug_string(key.m_temperature));
    texts.emplace_back(key.m_ip_type.cname());
    texts.emplace_back(dcalc_version_debug_string(key.m_version));
    texts.emplace_back(key.m_grade_revision == 0
                           ? "*"
                           : dstr_get_debug_string(static_cast<DEV_GRADE_REVISION_ENUM>(key.m_grade_revision)));
}

bool dcalc_timing_database_load_from_txt(DCALC_TIMING_DATABASE& db, const char* path) {
    // The record store ends the process on a file it cannot open; a tool
    // command gets the failure instead.
    if (path == nullptr || !std::ifstream(path)) {
        std::printf("can't open file: %s\n", path == nullptr ? "" : path);
        return false;
    }
    DCALC_NETLIST_PARSER records;
    records.parse_file(path);
    bool clean = true;
    for (const char* keyword : {"MATCHER", "MODIFIER", "SCALING"}) {
        if (const std::size_t count = records.get_data(keyword).size(); count != 0) {
            std::printf("Records of type (%s) are not read: %zu\n", keyword, count);
            clean = false;
        }
    }
    for (const DCALC_NETLIST_PARSER::RECORD& fields : records.get_data("CORNER")) {
        if (fields.size() < 8) {
            std::puts("Invalid file format for type (CORNER)");
            clean = false;
            continue;
        }
        DCALC_TIMING_BLOCK_CORNER_KEY key;
        key.m_device = static_cast<std::uint32_t>(dstr_get_dev_device_enum_by_string(fields[0]));
        key.m_speedgrade = static_cast<std::uint32_t>(dstr_get_dev_speed_enum_by_string(fields[1]));
        key.m_voltage = static_cast<std::uint32_t>(dstr_get_dev_voltage_enum_by_string(fields[2]));
        key.m_temperature = dcalc_to_temperature_enum(fields[3].c_str());
        key.m_ip_type = KSYM::use(bcm_namespace(), fields[4]);
        key.m_version = dcalc_to_dcalc_version_enum(fields[5].c_str());
        key.m_grade_revision = static_cast<std::uint32_t>(dstr_get_dev_grade_revision_enum_by_string(fields[6]));
        // Wildcards exist only after the collapse: a corner names a real
        // device and grade revision, once.
        if (key.m_device == 0 || key.m_grade_revision == 0) {
            std::printf("Error: Corner %s needs a device and a grade revision\n", joined(fields).c_str());
            clean = false;
            continue;
        }
        DCALC_TIMING_BLOCK_CORNER_VALUE value;
        value.m_modifiers = empty_collection(db);
        value.m_target_model = KSYM::use(bcm_namespace(), fields[7]);
        if (!db.m_corners.insert_impl(key, value).second) {
            std::printf("Error: Corner %s already exists\n", joined(fields).c_str());
            clean = false;
            continue;
        }
        db.m_all_netlist_types.insert(key.m_ip_type);
    }
    dcalc_timing_database_collapse_corners(db);
    return clean;
}

bool dcalc_timing_database_save_to_txt(const DCALC_TIMING_DATABASE& db, const char* path) {
    DCALC_NETLIST_PARSER records;
    for (const auto& [key, value] : db.m_corners) {
        if (value.m_modifiers == nullptr) continue;
        DCALC_NETLIST_PARSER::RECORD fields;
        dcalc_corner_key_get_strings(key, fields);
        fields.emplace_back(value.m_target_model.cname());
        for (const DCALC_TIMING_MODIFIER* modifier : value.m_modifiers->m_all_modifiers) {
            fields.push_back(modifier->m_name);
        }
        records.push_line("CORNER", std::move(fields));
    }
    records.dump_to_file(path == nullptr ? "" : path);
    return true;
}

void dcalc_timing_database_collapse_corners(DCALC_TIMING_DATABASE& db) {
    const auto wildcard = [](DCALC_TIMING_BLOCK_CORNER_KEY key) {
        key.m_device = 0;
        key.m_grade_revision = 0;
        return key;
    };
    const auto same = [](const DCALC_TIMING_BLOCK_CORNER_VALUE& a, const DCALC_TIMING_BLOCK_CORNER_VALUE& b) {
        return a.m_modifiers == b.m_modifiers && a.m_target_model == b.m_target_model;
    };
    const auto is_conflict = [](const DCALC_TIMING_BLOCK_CORNER_VALUE& v) {
        return v.m_modifiers == nullptr && v.m_target_model == KSYM::NULL_VALUE;
    };
    DCALC_TIMING_DATABASE::CORNER_MAP collapsed;
    for (const auto& [key, value] : db.m_corners) {
        auto [it, inserted] = collapsed.insert_impl(wildcard(key), value);
        if (!inserted && !same(it->second, value)) it->second = DCALC_TIMING_BLOCK_CORNER_VALUE();
    }
    // Corners of a group that disagrees keep their full keys.
    std::vector<std::pair<DCALC_TIMING_BLOCK_CORNER_KEY, DCALC_TIMING_BLOCK_CORNER_VALUE>> full;
    for (const auto& [key, value] : db.m_corners) {
        const auto it = collapsed.find(wildcard(key));
        if (it != collapsed.end() && !is_conflict(it->second)) continue;
        if (it != collapsed.end()) collapsed.erase(it->first);
        full.emplace_back(key, value);
    }
    for (auto& [key, value] : full) collapsed.insert_impl(key, value);
    db.m_corners = std::move(collapsed);
}
