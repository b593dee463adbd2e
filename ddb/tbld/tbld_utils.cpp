#include "ddb/tbld/tbld_utils.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>

#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "tsm/tdb/tdb_timing_model.h"
#include "ddb/tbld/tbld_check.h"

#define TBLD_SOURCE_UNIT "ddb/tbld/tbld_utils"

CFG_INI_BOOL TBLD_CORNER::s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);

namespace TBLD_UTILS {

const std::string REUSE_CHAR = "^";
const std::string DELIM_CHAR = ",";
const std::string DEV_ID = "DEVICE";
const std::string SPEED_ID = "SPEEDGRADE";
const std::string VOLT_ID = "VOLTAGE";
const std::string TEMP_ID = "TEMPERATURE";
const std::string GRADE_ID = "GRADE REVISION";

const VELMORA_ERRC& table_errc() {
    static const VELMORA_ERRC s_code(0, "Timing-builder table \"%1!s!\", line %2!s!: %3!s!");
    return s_code;
}

void throw_table_error(const std::string& file, int line, const std::string& what) {
    throw VELMORA_EXCEPTION(velmora_make_error(table_errc(), file, line, what));
}

std::string to_upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string to_lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text) { return boost::algorithm::trim_copy(text); }

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, text, [separator](char c) { return c == separator; });
    return pieces;
}

bool is_match_all(const std::string& cell) { return cell == ".*" || cell == "^.*$" || cell == "^.*" || cell == ".*$"; }

std::regex compile_selector(const std::string& expression, const std::string& file, int line) {
    // Selectors come from tables: a backtracking match of one with stacked or
    // nested quantifiers ("W**...*") takes time exponential in their count.
    // The standard library's polynomial mode matches without backtracking
    // (and refuses back-references, which no selector needs).
    std::regex::flag_type flags = std::regex::ECMAScript | std::regex::icase;
#if defined(__GLIBCXX__)
    flags |= std::regex_constants::__polynomial;
#endif
    try {
        return std::regex(expression, flags);
    } catch (const std::regex_error& e) {
        throw_table_error(file, line, "invalid regular expression '" + expression + "' (" + e.what() + ")");
    }
}

const std::regex& SELECTOR_CACHE::get(const std::string& expression, const std::string& file, int line) {
    auto it = m_compiled.find(expression);
    if (it == m_compiled.end()) it = m_compiled.insert_impl(expression, compile_selector(expression, file, line)).first;
    return it->second;
}

const std::vector<DEV_ELEMENT_ENUM>* SELECTOR_CACHE::find_kinds(const std::string& expression,
                                                                const std::vector<DEV_ELEMENT_ENUM>& candidates) const {
    if (m_kind_candidates != &candidates) return nullptr;
    const auto it = m_kinds.find(expression);
    return it != m_kinds.end() ? &it->second : nullptr;
}

void SELECTOR_CACHE::keep_kinds(const std::string& expression, const std::vector<DEV_ELEMENT_ENUM>& candidates,
                                std::vector<DEV_ELEMENT_ENUM> kinds) {
    // The kept kinds are those of one candidate list.
    if (m_kind_candidates != &candidates) m_kinds.clear();
    m_kind_candidates = &candidates;
    m_kinds[expression] = std::move(kinds);
}

void process_entry(std::vector<int>& out, const std::string& expression, const std::vector<int>& candidates,
                   const std::string& file, int line) {
    if (expression.empty()) TBLD_FAIL("Passed in empty regex!");
    const std::regex re = compile_selector(expression, file, line);
    for (int candidate : candidates) {
        if (std::regex_match(std::to_string(candidate), re)) out.push_back(candidate);
    }
}

void process_entry(std::vector<DEV_ELEMENT_ENUM>& out, const std::string& expression,
                   const std::vector<DEV_ELEMENT_ENUM>& candidates, const std::string& file, int line,
                   SELECTOR_CACHE* cache) {
    if (expression.empty()) TBLD_FAIL("Passed in empty regex!");
    if (cache != nullptr) {
        if (const std::vector<DEV_ELEMENT_ENUM>* kept = cache->find_kinds(expression, candidates)) {
            out.insert(out.end(), kept->begin(), kept->end());
            return;
        }
    }
    std::regex own;
    if (cache == nullptr) own = compile_selector(expression, file, line);
    const std::regex& re = cache != nullptr ? cache->get(expression, file, line) : own;
    std::vector<DEV_ELEMENT_ENUM> matched;
    for (DEV_ELEMENT_ENUM candidate : candidates) {
        if (candidate == 0 || candidate >= dsym_get_generic_dev_element_enum()) {
            TBLD_FAIL(ZOLTRA::fmt_sprintf("Invalid element %d", static_cast<int>(candidate)));
        }
        if (std::regex_match(dsym_enum_to_symbol(candidate).get_symbol().cname(), re)) matched.push_back(candidate);
    }
    out.insert(out.end(), matched.begin(), matched.end());
    if (cache != nullptr) cache->keep_kinds(expression, candidates, std::move(matched));
}

namespace {

// Matches `expression` (whole, case-insensitive) against the names of `values`.
template <class E>
std::vector<E> match_names(const std::regex& re, const std::vector<E>& values) {
    std::vector<E> out;
    for (E value : values) {
        if (std::regex_match(dstr_get_debug_string(value), re)) out.push_back(value);
    }
    return out;
}

}  // namespace

INPUT_MAP parse_input_file(DEV_DEVICE_ENUM device, const std::string& path, const std::string& /*dump_file*/,
                           std::vector<std::string>& header, bool grade_revision_flag) {
    const char* const device_name = dstr_get_debug_string(device);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Parsing input file %s for %s...", path.c_str(), device_name);
    std::ifstream in(path);
    if (!in.is_open()) TBLD_FAIL("Couldn't open input file " + path + "!");

    std::string line;
    std::getline(in, line);
    std::vector<std::string> names = split(to_upper(line), ',');
    for (std::string& name : names) name = trim(name);
    int dev_col = -1, speed_col = -1, volt_col = -1, temp_col = -1, grade_col = -1;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        if (names[i] == DEV_ID) dev_col = i;
        if (names[i] == SPEED_ID) speed_col = i;
        if (names[i] == VOLT_ID) volt_col = i;
        if (names[i] == TEMP_ID) temp_col = i;
        if (names[i] == GRADE_ID) grade_col = i;
    }
    if (dev_col < 0 || speed_col < 0 || volt_col < 0 || temp_col < 0 || grade_col < 0) {
        TBLD_FAIL("Couldn't find one of the expected columns!");
    }
    const std::size_t key_end =
        static_cast<std::size_t>(std::max({dev_col, speed_col, volt_col, temp_col, grade_col})) + 1;
    header.assign(names.begin() + static_cast<std::ptrdiff_t>(key_end), names.end());
    INPUT_MAP result;

    DEV_PART_MANAGER parts;
    const std::vector<int> corner_sets = parts.get_device_corners_to_build(device);
    if (corner_sets.empty()) {
        TBLD_FAIL(
            ZOLTRA::fmt_sprintf("TBLD scaling system only works on devices that use corners_to_build, and device "
                                "'%s' currently has none!",
                                device_name));
    }
    struct CORNER_SET {
        std::vector<DEV_SPEED_ENUM> speeds;
        std::vector<DEV_VOLTAGE_ENUM> voltages;
        std::vector<DEV_GRADE_REVISION_ENUM> revisions;
        std::vector<int> temperatures;
    };
    std::vector<CORNER_SET> sets;
    const DEV_FAMILY_MANAGER family_manager;
    for (int set : corner_sets) {
        sets.push_back({family_manager.get_speeds_of_corners_to_build(set),
                        family_manager.get_voltages_of_corners_to_build(set),
                        family_manager.get_grade_revisions_of_corners_to_build(set),
                        family_manager.get_temperatures_of_corners_to_build(set)});
    }

    std::vector<std::string> remembered(names.size()), current(names.size());
    const std::size_t key_columns[] = {static_cast<std::size_t>(dev_col), static_cast<std::size_t>(volt_col),
                                       static_cast<std::size_t>(temp_col), static_cast<std::size_t>(speed_col),
                                       static_cast<std::size_t>(grade_col)};
    SELECTOR_CACHE selectors;
    int line_number = 1;
    while (std::getline(in, line)) {
        ++line_number;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells = split(line, ',');
        if (cells.size() < key_end) {
            throw_table_error(
                path, line_number,
                ZOLTRA::fmt_sprintf("the line has %zu cells, but its key columns need %zu", cells.size(), key_end));
        }
        // Cells beyond the header's width belong to no column.
        if (cells.size() > names.size()) cells.resize(names.size());
        for (std::string& cell : cells) cell = trim(cell);
        for (std::size_t column : key_columns) update_regexes(remembered, current, cells, column);
        for (std::size_t column = key_end; column < cells.size(); ++column) {
            update_regexes(remembered, current, cells, column);
        }

        const std::string& device_cell = current[static_cast<std::size_t>(dev_col)];
        if (device_cell.empty()) continue;
        if (!std::regex_match(device_name, selectors.get(device_cell, path, line_number))) continue;

        TBLD_INPUT_ROW row;
        row.assign(current.begin() + static_cast<std::ptrdiff_t>(key_end), current.end());
        row.m_line = line_number;

        const std::string& speed_cell = current[static_cast<std::size_t>(speed_col)];
        const std::string& volt_cell = current[static_cast<std::size_t>(volt_col)];
        const std::string& temp_cell = current[static_cast<std::size_t>(temp_col)];
        const std::string& grade_cell = current[static_cast<std::size_t>(grade_col)];
        if (speed_cell.empty() || volt_cell.empty() || temp_cell.empty() || grade_cell.empty()) {
            TBLD_FAIL("Passed in empty regex!");
        }
        const std::regex& speed_re = selectors.get(speed_cell, path, line_number);
        const std::regex& volt_re = selectors.get(volt_cell, path, line_number);
        const std::regex& grade_re = selectors.get(grade_cell, path, line_number);
        const std::regex& temp_re = selectors.get(temp_cell, path, line_number);
        for (const CORNER_SET& set : sets) {
            const std::vector<DEV_SPEED_ENUM> speeds = match_names(speed_re, set.speeds);
            std::vector<DEV_GRADE_REVISION_ENUM> revisions;
            if (!grade_revision_flag && is_match_all(grade_cell)) {
                revisions.push_back(TBLD_GRADE_REVISION_ALL);
            } else {
                revisions = match_names(grade_re, set.revisions);
            }
            const std::vector<DEV_VOLTAGE_ENUM> voltages = match_names(volt_re, set.voltages);
            std::vector<int> temperatures;
            for (int t : set.temperatures) {
                if (std::regex_match(std::to_string(t), temp_re)) temperatures.push_back(t);
            }
            for (DEV_SPEED_ENUM speed : speeds) {
                for (DEV_VOLTAGE_ENUM voltage : voltages) {
                    for (int temperature : temperatures) {
                        for (DEV_GRADE_REVISION_ENUM revision : revisions) {
                            result[TBLD_CORNER_KEY{speed, voltage, temperature, revision}].push_back(row);
                        }
                    }
                }
            }
        }
    }
    return result;
}

PART_FILTER::PART_FILTER(DEV_FAMILY_ENUM family) : m_family(family), m_part(DEV_PART_INVALID) {
    if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device()) {
        const DEV_BASIC_INFO* info = device->get_basic_info();
        if (info == nullptr) TBLD_FAIL("Basic info not initialized even though DEV_DEVICE exists!");
        m_part = info->get_part_enum();
    }
    if (m_part == DEV_PART_INVALID || m_part == DEV_PART_GENERIC) {
        m_grade_revision = TBLD_GRADE_REVISION_ALL;
    } else {
        m_grade_revision = DEV_PART_MANAGER().get_grade_revision_of(m_part);
    }
}

bool PART_FILTER::apply(TBLD_CORNER_KEY& key) const {
    DEV_GRADE_REVISION_ENUM& revision = std::get<3>(key);
    if (revision != m_grade_revision && revision != TBLD_GRADE_REVISION_ALL &&
        m_grade_revision != TBLD_GRADE_REVISION_ALL) {
        return false;
    }
    const DEV_SPEED_ENUM speed = std::get<0>(key);
    const TDB_TIMING_MODEL model(m_family, speed, speed == DEV_SPEED_47 ? DAT_FAST_MODEL : DAT_SLOW_MODEL,
                                 std::get<1>(key), std::get<2>(key));
    if (!TBLD_CORNER::s_allow_hidden_speedgrades.get() && m_part != DEV_PART_INVALID && m_part != DEV_PART_GENERIC &&
        !model.is_valid_for_part(m_part)) {
        return false;
    }
    if (m_grade_revision != TBLD_GRADE_REVISION_ALL) revision = m_grade_revision;
    return true;
}

DEV_DEVICE_ENUM current_base_device() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr || device->get_basic_info() == nullptr) return DEV_DEVICE_INVALID;
    const DEV_DEVICE_ENUM d = device->get_basic_info()->get_device_enum();
    const DEV_DEVICE_ENUM base = DEV_PART_MANAGER().get_base_device_of(d);
    return base != DEV_DEVICE_INVALID ? base : d;
}

std::string installed_archive_base(const std::string& folder, const std::string& name, const char* suffix) {
    return folder + "/ddb_" + to_lower(name) + suffix;
}

namespace {
void fill_from(const std::string& name, const std::string& folder, const FILL_STEPS& steps) {
    const std::string base = installed_archive_base(folder, name, steps.m_suffix);
    if (std::filesystem::exists(base + ".ddb")) steps.m_load_installed(base);
    steps.m_load_named();
    if (steps.m_debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Approximate size for %s on %s: %llu bytes", steps.m_what,
                        to_lower(name).c_str(), static_cast<unsigned long long>(steps.m_size()));
    }
}
}  // namespace

void fill_instance(DEV_DEVICE_ENUM device, const FILL_STEPS& steps) {
    std::string folder;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(device, folder);
    fill_from(dstr_get_debug_string(device), folder, steps);
}

void fill_instance(DEV_FAMILY_ENUM family, const FILL_STEPS& steps) {
    std::string folder;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(family, folder);
    fill_from(dstr_get_debug_string(family), folder, steps);
}

int find_column(const std::vector<std::string>& header, const char* name) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(header.size()); ++i) {
        if (header[i] == name) found = i;
    }
    return found;
}

bool names_archive(const std::string& path, bool debug) {
    if (!path.empty()) return true;
    if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "No scaling DDB name provided. Skipping loading.");
    return false;
}

void write_sorted_lines(std::ostream& out, std::vector<std::string>& lines) {
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) out << line << std::endl;
}

}  // namespace TBLD_UTILS

std::string TBLD_CORNER::get_key_string(const TBLD_CORNER_KEY& key) {
    const DEV_GRADE_REVISION_ENUM revision = std::get<3>(key);
    const char* grade = revision == TBLD_GRADE_REVISION_ALL ? "ALL" : dstr_get_debug_string(revision);
    return ZOLTRA::fmt_sprintf("%s %s %d %s", dstr_get_debug_string(std::get<0>(key)),
                               dstr_get_debug_string(std::get<1>(key)), std::get<2>(key), grade);
}

TBLD_CORNER_KEY TBLD_CORNER::split_key_string(const std::string& text) {
    const std::vector<std::string> tokens = TBLD_UTILS::split(text, ' ');
    if (tokens.size() != 4) {
        TBLD_FAIL_IN("h/tbld_corner_sys",
                     ZOLTRA::fmt_sprintf("Found unexpected number of key entries! Expected 4, found %lu",
                                         static_cast<unsigned long>(tokens.size())));
    }
    if (tokens[2].find_first_not_of("+-0123456789") != std::string::npos) {
        TBLD_FAIL_IN("h/tbld_corner_sys", "Found unexpected temperature value: " + tokens[2]);
    }
    const DEV_GRADE_REVISION_ENUM revision =
        tokens[3] == "ALL" ? TBLD_GRADE_REVISION_ALL : dstr_get_dev_grade_revision_enum_by_string(tokens[3]);
    return TBLD_CORNER_KEY{dstr_get_dev_speed_enum_by_string(tokens[0]), dstr_get_dev_voltage_enum_by_string(tokens[1]),
                           static_cast<int>(std::strtol(tokens[2].c_str(), nullptr, 10)), revision};
}
