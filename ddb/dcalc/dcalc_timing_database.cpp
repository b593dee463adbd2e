// The timing database: corner keys and their texts, corner lookups, the
// collapse by device and grade revision, and the text form (see
// dcalc_timing_database.h).
#include "ddb/dcalc/dcalc_timing_database.h"

#include <boost/regex.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_timing_netlist_names.h"
#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_timing_modifier.h"
#include "platform/gen/gen_number.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dstr.h"
#include "platform/fio/fio_text_file.h"
#include "platform/msg/msg.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "tsm/tdb/tdb_fsa_sys.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_database"

namespace {

using RECORD = DCALC_NETLIST_PARSER::RECORD;
using CORNER = DCALC_TIMING_DATABASE::CORNER;

DCALC_TIMING_BLOCK_CORNER_KEY wildcard_of(DCALC_TIMING_BLOCK_CORNER_KEY key) {
    key.m_device = 0;
    key.m_grade_revision = 0;
    return key;
}

// The key of fields 1 to 7 of a CORNER record, with the block type given.
DCALC_TIMING_BLOCK_CORNER_KEY key_of_fields(const RECORD& fields, KSYM ip_type) {
    DCALC_TIMING_BLOCK_CORNER_KEY key;
    key.m_device = static_cast<std::uint32_t>(dstr_get_dev_device_enum_by_string(fields[0]));
    key.m_speedgrade = static_cast<std::uint32_t>(dstr_get_dev_speed_enum_by_string(fields[1]));
    key.m_voltage = static_cast<std::uint32_t>(dstr_get_dev_voltage_enum_by_string(fields[2]));
    key.m_temperature = DCALC_TIMING_BLOCK_CORNER_KEY::to_temperature_enum(fields[3].c_str());
    key.m_ip_type = ip_type;
    key.m_version = static_cast<std::uint8_t>(DCALC_TIMING_BLOCK_CORNER_KEY::to_dcalc_version_enum(fields[5].c_str()));
    key.m_grade_revision = static_cast<std::uint32_t>(dstr_get_dev_grade_revision_enum_by_string(fields[6]));
    return key;
}

std::string joined(const RECORD& fields, std::size_t count, char separator) {
    std::string text;
    for (std::size_t i = 0; i < count && i < fields.size(); ++i) {
        if (i > 0) text += separator;
        text += fields[i];
    }
    return text;
}

// A field as the loader reads a value: strtod, then single precision.
float value_of(const std::string& field) {
    return static_cast<float>(gen_parse_number<double>(field, gen_number_rules_strtod()).m_value);
}
float ns_of(const std::string& field) { return value_of(field) * 1e9f; }

// Fills the four elements (minimum rise, minimum fall, maximum rise, maximum
// fall) from fields 3 to 6 (maximum rise, minimum rise, maximum fall, minimum
// fall), converted by `read`.
template <class DATA, class READ>
void fill(DATA& data, const RECORD& f, READ read) {
    data[0] = read(f[3]);
    data[1] = read(f[5]);
    data[2] = read(f[2]);
    data[3] = read(f[4]);
}

template <class MODIFIER>
std::unique_ptr<DCALC_TIMING_MODIFIER> delay_modifier(const RECORD& f, bool in_ns) {
    auto modifier = std::make_unique<MODIFIER>(f[1]);
    if (in_ns) {
        fill(modifier->m_data, f, ns_of);
    } else {
        fill(modifier->m_data, f, value_of);
    }
    return modifier;
}

std::unique_ptr<DCALC_TIMING_MODIFIER> scale_modifier(const RECORD& f, std::int32_t scale_type) {
    auto modifier = std::make_unique<DCALC_TIMING_SCALE_MODIFIER>(f[1], scale_type);
    fill(modifier->m_data, f, value_of);
    return modifier;
}

// The modifier of a MODIFIER record (fields: kind, name, max rise, min rise,
// max fall, min fall); null for a kind that is none.
std::unique_ptr<DCALC_TIMING_MODIFIER> make_modifier(const RECORD& f) {
    const std::string& kind = f[0];
    if (kind == "CONSTANT") return delay_modifier<DCALC_TIMING_CONSTANT_MODIFIER>(f, true);
    if (kind == "SCALE") return scale_modifier(f, 0);
    if (kind == "EOL_SCALE") return scale_modifier(f, 1);
    if (kind == "OCV_SCALE") return scale_modifier(f, 2);
    if (kind == "PSIJ_SCALE") return scale_modifier(f, 3);
    if (kind == "OFFSET") return delay_modifier<DCALC_TIMING_OFFSET_MODIFIER>(f, true);
    if (kind == "HOLD_OFFSET" || kind == "SETUP_OFFSET") {
        // A hold offset moves the maximum side, a setup offset (negated) the
        // minimum side; the other side stays 0.
        auto modifier = std::make_unique<DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER>(f[1]);
        modifier->m_data = DCALC_TIMING_DATA<DCALC_DELAY_NS>(0.0f);
        if (kind == "HOLD_OFFSET") {
            modifier->m_data[2] = ns_of(f[2]);
            modifier->m_data[3] = ns_of(f[4]);
        } else {
            modifier->m_data[0] = -ns_of(f[3]);
            modifier->m_data[1] = -ns_of(f[5]);
        }
        return modifier;
    }
    if (kind == "TCO_OFFSET") return delay_modifier<DCALC_TIMING_TCO_OFFSET_MODIFIER>(f, true);
    if (kind == "TCO_SCALE") return delay_modifier<DCALC_TIMING_TCO_SCALE_MODIFIER>(f, false);
    if (kind == "WIRE_SCALE") return delay_modifier<DCALC_TIMING_WIRE_SCALE_MODIFIER>(f, false);
    if (kind == "CELL_SCALE") return delay_modifier<DCALC_TIMING_CELL_SCALE_MODIFIER>(f, false);
    if (kind == "INPUT_TRANSITION") {
        auto modifier = std::make_unique<DCALC_TIMING_INPUT_TRANSISTION_MODIFIER>(f[1]);
        fill(modifier->m_data, f, ns_of);
        return modifier;
    }
    return nullptr;
}

// Whether a modifier kind gives its values in seconds (stored in ns).
bool in_ns(const std::string& kind) {
    return kind == "CONSTANT" || kind == "OFFSET" || kind == "HOLD_OFFSET" || kind == "SETUP_OFFSET" ||
           kind == "TCO_OFFSET" || kind == "INPUT_TRANSITION";
}

// The value fields (0-based) a modifier kind reads: a hold offset only the
// maximum ones, a setup offset only the minimum ones, every other kind all four.
std::vector<std::size_t> value_fields(const std::string& kind) {
    if (kind == "HOLD_OFFSET") return {2, 4};
    if (kind == "SETUP_OFFSET") return {3, 5};
    return {2, 3, 4, 5};
}

// Whether the field is a number as a value is stored: the whole field
// (blanks and a carriage return around it aside) one finite number that
// stays within the bounds of the calculation once scaled (delays in ns;
// see dcalc_bounds.h). "1e-", "0.5x", "nan", "inf" and "1e39" are none:
// strtod alone would read them as something else.
bool is_value(const std::string& field, double scale) {
    const GEN_NUMBER<double> number = gen_parse_number<double>(field, gen_number_rules_strtod());
    if (number.m_used == 0) return false;
    const double value = number.m_value;
    std::size_t end = number.m_used;
    while (end < field.size() && (field[end] == ' ' || field[end] == '\t' || field[end] == '\r')) ++end;
    if (end != field.size()) return false;
    return std::isfinite(value) && dcalc_within_bounds(value * scale);
}

// A scaling rule while the file loads.
struct SCALING {
    std::string m_name;
    std::string m_pattern;
    boost::regex m_regex;
    std::vector<const DCALC_TIMING_MODIFIER*> m_modifiers;
    int m_line = 0;
};

// A record the loader refuses: the line it stands on and the message.
struct RECORD_ERROR {
    int m_line;
    std::string m_text;
};

// One load of a timing-database text. Every record is checked and built
// aside, against what the database holds already; nothing enters the
// database until the whole file has passed (`commit`), so a file refused
// for any record leaves the database as it was.
class TEXT_LOAD {
  public:
    TEXT_LOAD(const DCALC_TIMING_DATABASE& db, const DCALC_NETLIST_PARSER& records) : m_db(db), m_records(records) {}

    // Steps through the records as the text format orders them; every
    // refused record is printed on stdout and kept in the errors.
    void check() {
        read_matchers();
        read_modifiers();
        read_corners();
        read_rules();
        apply_rules();
    }
    // The refused record of the lowest line; null when every record passed.
    const RECORD_ERROR* first_error() const {
        const auto first =
            std::min_element(m_errors.begin(), m_errors.end(),
                             [](const RECORD_ERROR& a, const RECORD_ERROR& b) { return a.m_line < b.m_line; });
        return first == m_errors.end() ? nullptr : &*first;
    }
    // Files everything built into the database (which owns it from then on).
    void commit(DCALC_TIMING_DATABASE& db) {
        for (std::unique_ptr<DCALC_TIMING_EDGE_MATCHER>& matcher : m_matchers) {
            const std::string name = matcher->m_name;
            db.m_matchers.insert_impl(name, matcher.release());
        }
        for (std::unique_ptr<DCALC_TIMING_MODIFIER>& modifier : m_modifiers) {
            const std::string name = modifier->m_name;
            db.m_modifiers.insert_impl(name, modifier.release());
        }
        for (const CORNER_ENTRY& corner : m_corners) {
            db.m_corners.insert_impl(corner.first, corner.second);
            db.m_all_netlist_types.insert(corner.first.m_ip_type);
        }
        for (const auto& [key, modifiers] : m_corner_modifiers)
            db.add_modifiers(db.m_corners.find(key)->second, modifiers);
    }

  private:
    using CORNER_ENTRY = std::pair<DCALC_TIMING_BLOCK_CORNER_KEY, DCALC_TIMING_BLOCK_CORNER_VALUE>;

    // A refused record: printed on stdout as the loader always has, kept
    // without its line end.
    void report(int line, std::string text) {
        std::fputs(text.c_str(), stdout);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        m_errors.push_back({line, std::move(text)});
    }
    void report(int line, const char* format, const std::string& field) {
        report(line, ZOLTRA::fmt_sprintf(format, field));
    }

    const DCALC_TIMING_EDGE_MATCHER* find_matcher(const std::string& name) const {
        if (const auto it = m_db.m_matchers.find(name); it != m_db.m_matchers.end()) return it->second;
        const auto it = m_matcher_names.find(name);
        return it == m_matcher_names.end() ? nullptr : it->second;
    }
    const DCALC_TIMING_MODIFIER* find_modifier(const std::string& name) const {
        if (const auto it = m_db.m_modifiers.find(name); it != m_db.m_modifiers.end()) return it->second;
        const auto it = m_modifier_names.find(name);
        return it == m_modifier_names.end() ? nullptr : it->second;
    }

    void read_matchers() {
        const auto records = m_records.get_data("MATCHER");
        const auto lines = m_records.get_lines("MATCHER");
        for (std::size_t r = 0; r < records.size(); ++r) {
            const RECORD& f = records[r];
            if (f.size() < 4) {
                report(lines[r], "Invalid file format for type (MATCHER)\n");
            } else if (f[0] != "EDGE") {
                report(lines[r], "Unkown Matcher type: %s\n", f[0]);
            } else if (find_matcher(f[1]) != nullptr) {
                report(lines[r], "Error: Matcher %s already exists\n", f[1]);
            } else {
                auto matcher = std::make_unique<DCALC_TIMING_EDGE_MATCHER>();
                matcher->m_name = f[1];
                matcher->m_src_pin_regex = f[2];
                matcher->m_dst_pin_regex = f[3];
                m_matcher_names.emplace(f[1], matcher.get());
                m_matchers.push_back(std::move(matcher));
            }
        }
    }

    void read_modifiers() {
        const auto records = m_records.get_data("MODIFIER");
        const auto lines = m_records.get_lines("MODIFIER");
        for (std::size_t r = 0; r < records.size(); ++r) {
            const RECORD& f = records[r];
            const int line = lines[r];
            if (f.size() < 6) {
                report(line, "Invalid file format for type (MODIFIER)\n");
                continue;
            }
            std::unique_ptr<DCALC_TIMING_MODIFIER> modifier = make_modifier(f);
            if (modifier == nullptr) {
                report(line, "Unkown Modfier type: %s\n", f[0]);
                continue;
            }
            const double scale = in_ns(f[0]) ? 1e9 : 1.0;
            const std::vector<std::size_t> used = value_fields(f[0]);
            const auto bad =
                std::find_if(used.begin(), used.end(), [&](std::size_t i) { return !is_value(f[i], scale); });
            if (bad != used.end()) {
                report(line, "Invalid number " + fio_text_excerpt(f[*bad], 80) + " in MODIFIER " + f[1] + "\n");
                continue;
            }
            for (std::size_t i = 6; i < f.size(); ++i) {
                if (f[i].empty()) continue;
                const DCALC_TIMING_EDGE_MATCHER* matcher = find_matcher(f[i]);
                if (matcher == nullptr) {
                    report(line, "Match type %s is not defined\n", f[i]);
                    continue;
                }
                modifier->union_ports(matcher);
            }
            if (find_modifier(f[1]) != nullptr) {
                report(line, "Error: Modifier %s already exists\n", f[1]);
                continue;
            }
            m_modifier_names.emplace(f[1], modifier.get());
            m_modifiers.push_back(std::move(modifier));
        }
    }

    void read_corners() {
        const auto records = m_records.get_data("CORNER");
        const auto lines = m_records.get_lines("CORNER");
        for (std::size_t r = 0; r < records.size(); ++r) {
            const RECORD& f = records[r];
            if (f.size() < 8) {
                report(lines[r], "Invalid file format for type (CORNER)\n");
                continue;
            }
            const DCALC_TIMING_BLOCK_CORNER_KEY key = key_of_fields(f, KSYM::use(bcm_namespace(), f[4]));
            // A corner is entered once and names a device and a grade
            // revision, or "*" for both: the wildcard corner of every device
            // and grade revision that save_to_txt writes for a collapsed
            // database.
            const bool wildcard = f[0] == "*" && f[6] == "*";
            if (!wildcard && (key.m_device == 0 || key.m_grade_revision == 0)) {
                report(lines[r], "Error: Corner %s names no device or grade revision\n", joined(f, 7, ','));
                continue;
            }
            if (const char* unknown = key.unknown_condition()) {
                report(lines[r], ZOLTRA::fmt_sprintf("Error: Corner %s names no %s\n", joined(f, 7, ','), unknown));
                continue;
            }
            if (m_db.m_corners.find(key) != m_db.m_corners.end() || !m_corner_keys.insert(key).second) {
                report(lines[r], "Error: Corner %s already exists\n", joined(f, 7, ','));
                continue;
            }
            DCALC_TIMING_BLOCK_CORNER_VALUE value;
            value.m_target_model = KSYM::use(bcm_namespace(), f[7]);
            m_corners.emplace_back(key, value);
        }
    }

    void read_rules() {
        const auto records = m_records.get_data("SCALING");
        const auto lines = m_records.get_lines("SCALING");
        for (std::size_t r = 0; r < records.size(); ++r) {
            const RECORD& f = records[r];
            if (f.size() < 2) {
                report(lines[r], "Invalid file format for type (SCALING)\n");
                continue;
            }
            SCALING rule;
            rule.m_name = f[0];
            rule.m_pattern = f[1];
            rule.m_line = lines[r];
            try {
                rule.m_regex.assign(rule.m_pattern, boost::regex::perl);
            } catch (const std::exception&) {
                report(lines[r], "Invalid regular expression in SCALING %s\n", rule.m_name);
                continue;
            }
            for (std::size_t i = 2; i < f.size(); ++i) {
                const DCALC_TIMING_MODIFIER* modifier = find_modifier(f[i]);
                if (modifier == nullptr) {
                    report(lines[r], "Modifier %s is not defined\n", f[i]);
                    continue;
                }
                rule.m_modifiers.push_back(modifier);
            }
            m_rules.push_back(std::move(rule));
        }
    }

    // The modifiers of every corner without a collection (the corners held
    // before this load keep the collection they have): the rules in file
    // order whose expression is found in its scaling key, each name once.
    void apply_rules() {
        for (const CORNER& entry : m_db.m_corners) {
            if (entry.second.m_modifiers == nullptr) apply_rules(entry.first);
        }
        for (const CORNER_ENTRY& corner : m_corners) apply_rules(corner.first);
    }
    void apply_rules(const DCALC_TIMING_BLOCK_CORNER_KEY& key) {
        const std::string scaling_key = key.get_scaling_key();
        std::vector<const DCALC_TIMING_MODIFIER*> modifiers;
        std::set<std::string> applied;
        for (SCALING& rule : m_rules) {
            if (applied.count(rule.m_name) != 0 || rule.m_regex.empty()) continue;
            bool found = false;
            try {
                found = boost::regex_search(scaling_key, rule.m_regex);
            } catch (const std::exception&) {
                // An expression too costly to search is refused like one
                // that does not compile.
                report(rule.m_line, "Invalid regular expression in SCALING %s\n", rule.m_name);
                rule.m_regex = boost::regex();
            }
            if (!found) continue;
            modifiers.insert(modifiers.end(), rule.m_modifiers.begin(), rule.m_modifiers.end());
            applied.insert(rule.m_name);
        }
        m_corner_modifiers.emplace_back(key, std::move(modifiers));
    }

    const DCALC_TIMING_DATABASE& m_db;
    const DCALC_NETLIST_PARSER& m_records;
    std::vector<std::unique_ptr<DCALC_TIMING_EDGE_MATCHER>> m_matchers;
    std::map<std::string, const DCALC_TIMING_EDGE_MATCHER*> m_matcher_names;
    std::vector<std::unique_ptr<DCALC_TIMING_MODIFIER>> m_modifiers;
    std::map<std::string, const DCALC_TIMING_MODIFIER*> m_modifier_names;
    std::vector<CORNER_ENTRY> m_corners;
    KTL_HASH_SET_LITE<DCALC_TIMING_BLOCK_CORNER_KEY, DCALC_TIMING_BLOCK_CORNER_KEY> m_corner_keys;
    std::vector<SCALING> m_rules;
    std::vector<std::pair<DCALC_TIMING_BLOCK_CORNER_KEY, std::vector<const DCALC_TIMING_MODIFIER*>>> m_corner_modifiers;
    std::vector<RECORD_ERROR> m_errors;
};

}  // namespace

DCALC_TIMING_BLOCK_CORNER_KEY DCALC_TIMING_BLOCK_CORNER_KEY::of_model(const DCALC_TIMING_MODEL& model, KSYM ip_type,
                                                                      int version) {
    DCALC_TIMING_BLOCK_CORNER_KEY key;
    key.m_device = model.m_device;
    key.m_speedgrade = model.m_speedgrade;
    key.m_voltage = model.m_voltage;
    key.m_temperature = model.m_temperature;
    key.m_ip_type = ip_type;
    key.m_version = static_cast<std::uint8_t>(version);
    key.m_grade_revision = model.m_grade_revision;
    return key;
}

DCALC_TIMING_MODEL DCALC_TIMING_BLOCK_CORNER_KEY::get_model() const {
    DCALC_TIMING_MODEL model;
    model.m_device = m_device;
    model.m_speedgrade = m_speedgrade;
    model.m_voltage = m_voltage;
    model.m_temperature = m_temperature;
    model.m_grade_revision = m_grade_revision;
    return model;
}

// ---------------------------------------------------------------- corner keys

void DCALC_TIMING_BLOCK_CORNER_KEY::get_strings(std::vector<std::string>& texts) const {
    texts.emplace_back(m_device == 0 ? "*" : dstr_get_debug_string(static_cast<DEV_DEVICE_ENUM>(m_device)));
    texts.emplace_back(dstr_get_debug_string(static_cast<DEV_SPEED_ENUM>(m_speedgrade)));
    texts.emplace_back(dstr_get_debug_string(static_cast<DEV_VOLTAGE_ENUM>(m_voltage)));
    texts.emplace_back(get_debug_string(m_temperature));
    texts.emplace_back(m_ip_type.cname());
    texts.emplace_back(get_debug_string(static_cast<DCALC_TIMING_DB_VERSION_ENUM>(m_version)));
    texts.emplace_back(
        m_grade_revision == 0 ? "*" : dstr_get_debug_string(static_cast<DEV_GRADE_REVISION_ENUM>(m_grade_revision)));
}

std::string DCALC_TIMING_BLOCK_CORNER_KEY::get_scaling_key() const {
    std::vector<std::string> t;
    get_strings(t);
    return t[0] + " " + t[4] + " " + t[1] + " " + t[2] + " " + t[3] + " " + t[6] + " " + t[5];
}

void DCALC_TIMING_BLOCK_CORNER_KEY::save_corner_data(DCALC_NETLIST_PARSER& records) const {
    std::vector<std::string> texts;
    get_strings(texts);
    records.push_line("CORNER", std::move(texts));
}

const char* DCALC_TIMING_BLOCK_CORNER_KEY::unknown_condition() const {
    if (m_speedgrade == static_cast<std::uint32_t>(DEV_SPEED_INVALID)) return "speed grade";
    if (m_voltage == static_cast<std::uint32_t>(DEV_VOLTAGE_INVALID)) return "voltage";
    if (m_temperature == DCALC_INVALID_TEMPERATURE) return "temperature of the table";
    return nullptr;
}

std::int32_t DCALC_TIMING_BLOCK_CORNER_KEY::to_temperature_enum(const char* name) {
    return dcalc_temperature_names().lookup_enum(name);
}

const char* DCALC_TIMING_BLOCK_CORNER_KEY::get_debug_string(std::int32_t temperature) {
    return dcalc_temperature_names().lookup_string(temperature);
}

DCALC_TIMING_DB_VERSION_ENUM DCALC_TIMING_BLOCK_CORNER_KEY::to_dcalc_version_enum(const char* name) {
    return dcalc_version_names().lookup_enum(name);
}

const char* DCALC_TIMING_BLOCK_CORNER_KEY::get_debug_string(DCALC_TIMING_DB_VERSION_ENUM version) {
    return dcalc_version_names().lookup_string(version);
}

// ---------------------------------------------------------------- lookups

const CORNER* DCALC_TIMING_DATABASE::get_corner(const DCALC_TIMING_BLOCK_CORNER_KEY& key) const {
    if (m_corners.size() == 0) return nullptr;
    if (const auto it = m_corners.find(key); it != m_corners.end()) return &*it;
    if (const auto it = m_corners.find(wildcard_of(key)); it != m_corners.end()) return &*it;
    return nullptr;
}

void DCALC_TIMING_DATABASE::get_corners(const std::vector<DCALC_TIMING_MODEL>& models,
                                        std::vector<const CORNER*>& corners, const std::vector<KSYM>& ip_types,
                                        DCALC_TIMING_DB_VERSION_ENUM version) const {
    corners.clear();
    const int first = version == VERSION_ANY ? VERSION_1 : version;
    const int last = version == VERSION_ANY ? VERSION_DEFAULT : version;
    for (const DCALC_TIMING_MODEL& model : models) {
        for (const KSYM ip_type : ip_types) {
            for (int v = first; v <= last; ++v) {
                const CORNER* corner = get_corner(DCALC_TIMING_BLOCK_CORNER_KEY::of_model(
                    model, ip_type, static_cast<DCALC_TIMING_DB_VERSION_ENUM>(v)));
                if (corner != nullptr) corners.push_back(corner);
            }
        }
    }
}

void DCALC_TIMING_DATABASE::get_corners(const std::vector<DCALC_TIMING_MODEL>& models,
                                        std::vector<const CORNER*>& corners, KSYM ip_type,
                                        DCALC_TIMING_DB_VERSION_ENUM version) const {
    get_corners(models, corners, std::vector<KSYM>{ip_type}, version);
}

DCALC_TIMING_DB_VERSION_ENUM DCALC_TIMING_DATABASE::get_default_version(const DCALC_TIMING_MODEL& model,
                                                                        KSYM ip_type) const {
    for (int v = VERSION_DEFAULT; v >= VERSION_1; --v) {
        const auto version = static_cast<DCALC_TIMING_DB_VERSION_ENUM>(v);
        if (get_corner(DCALC_TIMING_BLOCK_CORNER_KEY::of_model(model, ip_type, version)) != nullptr) return version;
    }
    return VERSION_ANY;
}

const CORNER* DCALC_TIMING_DATABASE::get_any_corner(KSYM ip_type) const {
    for (const CORNER& entry : m_corners) {
        if (entry.first.m_ip_type != ip_type) continue;
        const DCALC_TIMING_BLOCK_CORNER_KEY& key = entry.first;
        const DCALC_TIMING_MODEL model{key.m_device, key.m_speedgrade, key.m_voltage, key.m_temperature,
                                       key.m_grade_revision};
        const DCALC_TIMING_DB_VERSION_ENUM version = get_default_version(model, ip_type);
        if (key.m_version == static_cast<std::uint8_t>(version)) return &entry;
        // A corner of a version no lookup asks for (a stored key's) has no
        // default-version corner beside it: it is the corner of its type.
        const CORNER* corner = get_corner(DCALC_TIMING_BLOCK_CORNER_KEY::of_model(model, ip_type, version));
        return corner != nullptr ? corner : &entry;
    }
    return nullptr;
}

void DCALC_TIMING_DATABASE::collapse_corner_map_by_device_and_grade() {
    const auto same = [](const DCALC_TIMING_BLOCK_CORNER_VALUE& a, const DCALC_TIMING_BLOCK_CORNER_VALUE& b) {
        return a.m_modifiers == b.m_modifiers && a.m_target_model == b.m_target_model;
    };
    const auto is_conflict = [](const DCALC_TIMING_BLOCK_CORNER_VALUE& v) {
        return v.m_modifiers == nullptr && v.m_target_model == KSYM();
    };
    CORNER_MAP collapsed;
    for (const CORNER& entry : m_corners) {
        auto [it, inserted] = collapsed.insert_impl(wildcard_of(entry.first), entry.second);
        if (!inserted && !same(it->second, entry.second)) it->second = DCALC_TIMING_BLOCK_CORNER_VALUE();
    }
    // Corners of a group that disagrees keep their full keys; they are put
    // in after the walk, which must not see the table grow.
    std::vector<const CORNER*> full;
    for (const CORNER& entry : m_corners) {
        const auto it = collapsed.find(wildcard_of(entry.first));
        if (it != collapsed.end() && !is_conflict(it->second)) continue;
        if (it != collapsed.end()) collapsed.erase(it->first);
        full.push_back(&entry);
    }
    for (const CORNER* entry : full) collapsed.insert_impl(entry->first, entry->second);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Collapsed corners by device and grade: %d -> %d",
                    static_cast<int>(m_corners.size()), static_cast<int>(collapsed.size()));
    m_corners = std::move(collapsed);
}

// ---------------------------------------------------------------- families and installed files

DEV_FAMILY_ENUM DCALC_TIMING_DATABASE::get_family_enum(const char* name) {
    if (name == nullptr || !dstr_exists_dev_family_enum_by_string(name)) return DEV_FAMILY_INVALID;
    return DEV_FAMILY_MANAGER::get_family_enum_by_string(name);
}

bool DCALC_TIMING_DATABASE::get_default_timing_debug_model_installed_file(DEV_FAMILY_ENUM family,
                                                                          const char* model_name, std::string& path,
                                                                          bool no_override,
                                                                          DCALC_TIMING_DB_VERSION_ENUM version) {
    if (family == DEV_FAMILY_INVALID) DCALC_FAIL("family_enum != DEV_FAMILY_INVALID");
    const DEV_FAMILY_ENUM serving =
        no_override ? family : get_overridden_family_enum(family, version, s_dcalc_override_timing_model_family);
    if (serving == DEV_FAMILY_INVALID) DCALC_FAIL("family_enum != DEV_FAMILY_INVALID");
    DEV_FAMILY_MANAGER::get_debug_ddb_fullpath_of(serving, path);
    // As for the installed file: the folder comes without a trailing separator.
    if (!path.empty() && path.back() != '/') path += '/';
    std::string name = std::string("ddb_") + dstr_get_debug_string(serving) + "_" + model_name + "_model";
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    path += name + "_debug";
    return true;
}

bool DCALC_TIMING_DATABASE::get_debug_timing_model_file_name_from_model_file_name(std::string file_name,
                                                                                  std::string& result) {
    result = std::move(file_name) + "_debug";
    return true;
}

// ---------------------------------------------------------------- text form

bool DCALC_TIMING_DATABASE::load_from_txt(const char* path) {
    const std::string file = path == nullptr ? std::string() : std::string(path);
    DCALC_NETLIST_PARSER records;
    records.parse_file(file);  // a file it cannot read is its read error, thrown
    TEXT_LOAD load(*this, records);
    load.check();
    if (const RECORD_ERROR* error = load.first_error()) dcalc_read_failed(file, error->m_line, error->m_text);
    load.commit(*this);
    collapse_corner_map_by_device_and_grade();
    return true;
}

bool DCALC_TIMING_DATABASE::save_to_txt(const char* path, std::string* failure) const {
    DCALC_NETLIST_PARSER records;
    // Every corner: one without modifiers (as create_corner makes them) has
    // nothing after its target model.
    for (const CORNER& entry : m_corners) {
        RECORD fields;
        entry.first.get_strings(fields);
        fields.emplace_back(entry.second.m_target_model.cname());
        if (entry.second.m_modifiers != nullptr) {
            for (const DCALC_TIMING_MODIFIER* modifier : entry.second.m_modifiers->m_all_modifiers) {
                fields.push_back(modifier->m_name);
            }
        }
        records.push_line("CORNER", std::move(fields));
    }
    return records.dump_to_file(path == nullptr ? "" : path, failure);
}

void DCALC_TIMING_DATABASE::load_corner_data(const DCALC_NETLIST_PARSER& records, std::vector<const CORNER*>& corners,
                                             const std::string& file) const {
    KTL_HASH_SET_LITE<DCALC_TIMING_BLOCK_CORNER_KEY, DCALC_TIMING_BLOCK_CORNER_KEY> resolved;
    const auto data = records.get_data("CORNER");
    const auto lines = records.get_lines("CORNER");
    std::vector<const CORNER*> found;  // handed out only when every record resolves
    for (std::size_t i = 0; i < data.size(); ++i) {
        const RECORD& f = data[i];
        const int line = i < lines.size() ? lines[i] : 0;
        if (f.size() < 7) dcalc_read_failed(file, line, "Invalid file format for type (CORNER)");
        const DCALC_TIMING_BLOCK_CORNER_KEY key = key_of_fields(f, KSYM::get(bcm_namespace(), f[4]));
        if (resolved.exists(key)) continue;
        const CORNER* corner = get_corner(key);
        if (corner == nullptr)
            dcalc_read_failed(file, line, ZOLTRA::fmt_sprintf("Corner not found: %s", key.get_scaling_key()));
        resolved.insert(key);
        found.push_back(corner);
    }
    corners.insert(corners.end(), found.begin(), found.end());
}
