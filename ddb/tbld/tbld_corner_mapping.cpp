/*
 * Fills and queries a hash map from (corner, device, block) to the library and SPEF corners that
 * supply a block's timing. Records come from an installed archive, an optional named archive and
 * an optional table. The table names block groups rather than blocks, so m_block_groups has to be
 * filled, from JSON or from an archive, before its rows are expanded. Lookups use m_corner_map
 * with typed keys, while archives carry the string-keyed m_ddb_corner_map. get_key_string and
 * split_key_string convert between the two and must stay inverse to each other. A lookup on an
 * object that has not been initialized fails.
 */
#include "ddb/tbld/tbld_corner_mapping.h"

#include <boost/interprocess/exceptions.hpp>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "ddb/tbld/json_parser_sys.h"
#include "platform/gen/gen_number.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/thr/thr.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/tbld/tbld_check.h"

#define TBLD_SOURCE_UNIT "ddb/tbld/tbld_corner_mapping"

namespace {

// The standard string-to-int reading of a SPEF TEMPERATURE cell.
int convert_temperature(const std::string& cell, const std::string& file, int line) {
    // The parser reports failure through a status, not an exception, so both bad statuses have to
    // be ruled out before m_value is used. They give different messages: one for a cell with no
    // number, the other for a number that does not fit an int.
    const GEN_NUMBER<int> n = gen_parse_number<int>(cell, gen_number_rules_sto());
    if (n.m_status == GEN_NUMBER_STATUS::NO_NUMBER) {
        TBLD_UTILS::throw_table_error(file, line, "SPEF TEMPERATURE '" + cell + "' is not an integer");
    }
    if (n.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE) {
        TBLD_UTILS::throw_table_error(file, line, "SPEF TEMPERATURE '" + cell + "' is out of the integer range");
    }
    return n.m_value;
}

}  // namespace

const std::string TBLD_CORNER_MAPPING::KSPC = "kspc";
const std::string TBLD_CORNER_MAPPING::CCT = "cct";
const std::string TBLD_CORNER_MAPPING::CHAINCT = "chainct";
const std::string TBLD_CORNER_MAPPING::REDCT = "redct";
const std::string TBLD_CORNER_MAPPING::CLKREDCT = "clkredct";
const std::string TBLD_CORNER_MAPPING::DUNMISTCT = "dunmistct";
const std::string TBLD_CORNER_MAPPING::UFICT = "ufict";
const std::string TBLD_CORNER_MAPPING::REDTAX = "redtax";
const std::string TBLD_CORNER_MAPPING::XTALK = "xtalk";

// These settings are read when an object is filled, not when it is queried. Changing one
// afterwards leaves records already in an instance as they are.
CFG_INI_BOOL TBLD_CORNER_MAPPING::s_use_corner_mapping("tbld_use_corner_mapping", true);
CFG_INI_BOOL TBLD_CORNER_MAPPING::s_debug_corner_mapping("tbld_debug_corner_mapping", false);
CFG_INI_BOOL TBLD_CORNER_MAPPING::s_dump_corner_mapping("tbld_dump_corner_mapping", false);
CFG_INI_STRING TBLD_CORNER_MAPPING::s_dynamic_corners_csv("tbld_dynamic_corners_csv");
CFG_INI_STRING TBLD_CORNER_MAPPING::s_dynamic_corners_ddb("tbld_dynamic_corners_ddb");

// There is one slot for the whole process, not one per family. Callers hold a shared_ptr, so an
// instance they already have stays alive even if the slot is later given another one.
std::shared_ptr<TBLD_CORNER_MAPPING> TBLD_CORNER_MAPPING::s_corner_mappings_inst;
THR_MUTEX* TBLD_CORNER_MAPPING::s_init_mutex = thr_mutex_create();

void TBLD_CORNER_MAPPING::CORNER_INFO::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, lib_pvt_corner);
    PDB_XFR_MEMBER(segment, lib_metal_corner);
    PDB_XFR_MEMBER(segment, spef_metal_corner);
    PDB_XFR_MEMBER(segment, spef_temperature);
    segment.end_object();
}

void TBLD_CORNER_MAPPING::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    // m_corner_map is not transferred. An archive holds the string-keyed copy and the block
    // groups, so save_corner_map has to fill m_ddb_corner_map first, and code that reads an
    // archive has to parse the keys back.
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_ddb_corner_map);
    PDB_XFR_MEMBER(segment, m_block_groups);
    segment.end_object();
}

TBLD_CORNER_MAPPING::TBLD_CORNER_MAPPING() = default;

TBLD_CORNER_MAPPING::TBLD_CORNER_MAPPING(DEV_FAMILY_ENUM family) { initialize(family); }

TBLD_CORNER_MAPPING::TBLD_CORNER_MAPPING(DEV_FAMILY_ENUM family, const std::string& csv_path,
                                         const std::string& block_group_path, const std::string& dump_path) {
    // This path reads just the given table and block-group file, with no archives and with
    // grade_revision_flag off. If csv_path is empty, the parse returns before it reads the block
    // groups, and the object counts as initialized but holds no records.
    parse_corner_mapping_file(family, csv_path, block_group_path, dump_path, false);
    m_initialized = true;
}

std::shared_ptr<TBLD_CORNER_MAPPING> TBLD_CORNER_MAPPING::obtain_instance(DEV_FAMILY_ENUM family) {
    // The helper gets the slot, its mutex and the get_family accessor, by which the instance in
    // the slot can be compared with the family asked for. That is why initialize stores m_family.
    return TBLD_UTILS::obtain_slot_instance(s_corner_mappings_inst, s_init_mutex, family,
                                            &TBLD_CORNER_MAPPING::get_family);
}

void TBLD_CORNER_MAPPING::initialize(DEV_FAMILY_ENUM family) {
    m_family = family;
    // With the setting off, the object is still marked initialized but stays empty.
    // get_corner_mappings then fails with its "has none" message instead of the uninitialized one.
    if (s_use_corner_mapping.get()) {
        TBLD_UTILS::FILL_STEPS steps;
        steps.m_suffix = "_tbld_corner_mapping";
        steps.m_what = "corner mappings";
        // The lambdas capture by reference, including the family parameter, so they must run
        // before initialize returns. The installed archive has to come first because
        // load_corner_map assigns m_block_groups as a whole and would discard groups merged in
        // earlier.
        steps.m_load_installed = [&](const std::string& base) { load_corner_map(family, base); };
        steps.m_load_named = [&] {
            append_corners_from_ddb(family, s_dynamic_corners_ddb.get());
            // No block-group file is passed here, so the table's BLOCK names are resolved against
            // groups that came from the archives. The named archive is appended first so that its
            // groups are known to the table and the table's records can replace its own.
            parse_corner_mapping_file(family, s_dynamic_corners_csv.get(), std::string(),
                                      s_dump_corner_mapping.get() ? "tbld_debug_dump.txt" : "", true);
        };
        steps.m_debug = s_debug_corner_mapping.get();
        steps.m_size = [this] {
            // This is an estimate from string lengths and struct sizes. It leaves out the hash
            // tables' own overhead and unused string capacity.
            std::uint64_t bytes = sizeof(*this);
            for (const auto& [key, info] : m_corner_map) {
                bytes += sizeof(KEY) + sizeof(CORNER_INFO) + std::get<2>(key).size() + info.lib_pvt_corner.size() +
                         info.lib_metal_corner.size() + info.spef_metal_corner.size();
            }
            for (const auto& [group, blocks] : m_block_groups) {
                bytes += group.size() + sizeof(blocks);
                for (const std::string& b : blocks) bytes += sizeof(std::string) + b.size();
            }
            return bytes;
        };
        TBLD_UTILS::fill_instance(family, steps);
    }
    m_initialized = true;
}

// ---------------------------------------------------------------- keys and lookups

std::string TBLD_CORNER_MAPPING::get_key_string(const KEY& key) {
    // The result has the form "<corner> : <device> <block>", for example "<corner> : ALL lab" for
    // the device that stands for all of them. It is also the archive key, so a change of layout
    // here needs the same change in split_key_string and makes existing archives unreadable.
    const DEV_DEVICE_ENUM device = std::get<1>(key);
    const char* device_text = device == TBLD_DEVICE_ALL ? "ALL" : dstr_get_debug_string(device);
    return ZOLTRA::fmt_sprintf("%s : %s %s", TBLD_CORNER::get_key_string(std::get<0>(key)), device_text,
                               std::get<2>(key));
}

TBLD_CORNER_MAPPING::KEY TBLD_CORNER_MAPPING::split_key_string(const std::string& text) {
    // Exactly one colon is allowed in the whole string, so neither the corner text nor a block
    // name may contain one. The pieces keep the spaces around the colon, which is why both are
    // trimmed before they are split further.
    const std::vector<std::string> parts = TBLD_UTILS::split(text, ':');
    if (parts.size() != 2) {
        TBLD_FAIL_IN("h/tbld_corner_mapping_sys",
                     ZOLTRA::fmt_sprintf("Found unexpected number of key entries! Expected 2, found %lu (key "
                                         "string: %s)",
                                         static_cast<unsigned long>(parts.size()), text));
    }
    const TBLD_CORNER_KEY corner = TBLD_CORNER::split_key_string(TBLD_UTILS::trim(parts[0]));
    // The text after the colon must give exactly two pieces when split at single spaces. " ALL
    // lab" is trimmed and becomes "ALL" and "lab", while a block name with a space in it gives
    // three pieces and fails.
    const std::vector<std::string> tokens = TBLD_UTILS::split(TBLD_UTILS::trim(parts[1]), ' ');
    if (tokens.size() != 2) {
        TBLD_FAIL_IN("h/tbld_corner_mapping_sys",
                     ZOLTRA::fmt_sprintf("Found unexpected number of block entries! Expected 2, found %lu (key "
                                         "string: %s)",
                                         static_cast<unsigned long>(tokens.size()), text));
    }
    const DEV_DEVICE_ENUM device = tokens[0] == "ALL" ? TBLD_DEVICE_ALL : dstr_get_dev_device_enum_by_string(tokens[0]);
    return KEY{corner, device, tokens[1]};
}

const TBLD_CORNER_MAPPING::CORNER_INFO& TBLD_CORNER_MAPPING::get_corner_mappings(const KEY& key) const {
    // The three checks separate an object that was not filled, a family without records and a key
    // that is absent. The match is exact: a record stored under the ALL device is not found by a
    // key that names a specific device. The result refers to the stored record, so the object must
    // outlive its use.
    if (!m_initialized) {
        TBLD_FAIL(
            "Attempted to lookup corners with uninitialized TBLD_CORNER_MAPPING object. Please use the constructor "
            "that takes a family enum and/or call initialize() on the object.");
    }
    if (m_corner_map.empty()) TBLD_FAIL("Attempted to lookup timing corners on family that has none!");
    auto it = m_corner_map.find(key);
    if (it == m_corner_map.end()) {
        TBLD_FAIL("Couldn't find corner mapping for provided Velmora corner key: " + get_key_string(key));
    }
    return it->second;
}

void TBLD_CORNER_MAPPING::update_corner(const KEY& key, const CORNER_INFO& info, bool overwrite) {
    // A key holds one record, and the latest call wins: an existing record is replaced as a whole,
    // not field by field. The replacement does not depend on overwrite, which only selects a trace
    // message.
    auto it = m_corner_map.find(key);
    if (it != m_corner_map.end()) {
        if (overwrite && s_debug_corner_mapping.get()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Looking for entries to overwrite with Key: '%s'",
                            get_key_string(key).c_str());
        }
        it->second = info;
        return;
    }
    m_corner_map.insert_impl(key, info);
}

// ---------------------------------------------------------------- the block-group file and the table

void TBLD_CORNER_MAPPING::read_block_groups(const std::string& path) {
    // The mapping object is declared before the parser because the parser reads from it and it has
    // to live longer. A mapping failure and a zero-length mapping both end in the same error.
    std::unique_ptr<JSON_MMAP_FILE> file;
    try {
        file = std::make_unique<JSON_MMAP_FILE>(path);
    } catch (const boost::interprocess::interprocess_exception&) {
        // A missing or empty file cannot be mapped.
        file.reset();
    }
    if (!file || file->mapped_size() == 0) TBLD_FAIL("Empty block group file (" + path + ") provided!");
    JSON_PARSER parser(*file);
    // The three nested loops share one parser and so one read position. Each level must consume
    // its value completely before the enclosing loop moves on, which is why each array element is
    // read even though it is only copied.
    for (JSON_OBJECT_PARSER top(parser); !top.at_end(); top.next()) {
        const std::string keyword(top.key());
        msg_vdebug_impl(MSG_D_LEVEL_2, "JSON parser top-level keyword: %s", keyword.c_str());
        if (keyword != "block_groups") {
            TBLD_FAIL("Expected main JSON entry to be 'block_groups', but instead found '" + keyword + "'");
        }
        for (JSON_OBJECT_PARSER groups(parser); !groups.at_end(); groups.next()) {
            const std::string written(groups.key());
            msg_vdebug_impl(MSG_D_LEVEL_2, "Loading block group: %s", written.c_str());
            // Group and block names are stored in lower case because the table's names are lowered
            // before lookup. Groups written "LAB" and "lab" therefore share one list, and their
            // blocks are appended in file order.
            const std::string group = TBLD_UTILS::to_lower(written);
            for (JSON_ARRAY_PARSER blocks(parser); !blocks.at_end(); blocks.next()) {
                std::string_view text;
                parser.parse_string<false>(text);
                const std::string block = TBLD_UTILS::to_lower(std::string(text));
                msg_vdebug_impl(MSG_D_LEVEL_2, "\tAdding block: %s", block.c_str());
                m_block_groups[group].push_back(block);
            }
        }
    }
}

void TBLD_CORNER_MAPPING::parse_corner_mapping_file(DEV_FAMILY_ENUM family, const std::string& csv_path,
                                                    const std::string& block_group_path, const std::string& dump_path,
                                                    bool grade_revision_flag) {
    // An empty path is a normal case, since the table is optional. The return comes before the
    // block-group file is read and before a dump is written.
    if (csv_path.empty()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No corner mapping file name provided. Skipping parsing.");
        return;
    }
    if (!block_group_path.empty()) read_block_groups(block_group_path);

    const char* const family_name = dstr_get_debug_string(family);
    const DEV_PART_MANAGER parts;
    std::vector<DEV_DEVICE_ENUM> devices;
    for (DEV_PART_ENUM part : parts.filter_part_list(family_name, "ANY", "ANY", "ANY", true, true)) {
        const DEV_DEVICE_ENUM device = parts.get_device_of(part);
        const DEV_DEVICE_ENUM base = parts.get_base_device_of(device);
        // A device that has a base device is represented by it, and the search keeps each result
        // once. Two devices with the same base B therefore give one entry B, and the table is
        // parsed for B a single time.
        const DEV_DEVICE_ENUM use = base != DEV_DEVICE_INVALID ? base : device;
        if (std::find(devices.begin(), devices.end(), use) == devices.end()) devices.push_back(use);
    }
    for (DEV_DEVICE_ENUM device : devices) {
        std::vector<std::string> header;
        const TBLD_UTILS::INPUT_MAP rows =
            TBLD_UTILS::parse_input_file(device, csv_path, dump_path, header, grade_revision_flag);
        // A device with no rows is skipped before the column check, so a missing column is
        // reported only when some device has rows to read. OVERWRITE is left out of that check
        // because it is optional; without it, rows count as not overwriting.
        if (rows.empty()) continue;
        const int block_col = TBLD_UTILS::find_column(header, "BLOCK");
        const int pvt_col = TBLD_UTILS::find_column(header, "LIB PVT");
        const int lib_metal_col = TBLD_UTILS::find_column(header, "LIB METAL");
        const int spef_metal_col = TBLD_UTILS::find_column(header, "SPEF METAL");
        const int temp_col = TBLD_UTILS::find_column(header, "SPEF TEMPERATURE");
        const int overwrite_col = TBLD_UTILS::find_column(header, "OVERWRITE");
        if (block_col < 0 || pvt_col < 0 || lib_metal_col < 0 || spef_metal_col < 0 || temp_col < 0) {
            TBLD_FAIL("Couldn't find one of the expected columns!");
        }
        for (const auto& [corner, corner_rows] : rows) {
            for (const TBLD_INPUT_ROW& row : corner_rows) {
                auto cell = [&row](int column) -> const std::string& { return row[static_cast<std::size_t>(column)]; };
                const bool overwrite = overwrite_col >= 0 && TBLD_UTILS::to_upper(cell(overwrite_col)) == "YES";
                const std::string& block_cell = cell(block_col);
                std::vector<std::string> names = TBLD_UTILS::split(block_cell, '|');
                if (names.size() == 1 && names[0].empty()) {
                    TBLD_FAIL(
                        ZOLTRA::fmt_sprintf("Found mapping that produced an empty block name. Resulting key: (%s). "
                                            "Block list: (%s).",
                                            names[0], block_cell));
                }
                // A lone "!a" is expanded to the names of the other groups. With groups mct, cct
                // and lab, the cell "!mct" gives cct and lab. The excluded name is trimmed and
                // lowered first because the stored names are in lower case.
                if (names.size() == 1 && names[0][0] == '!') {
                    const std::string excluded = TBLD_UTILS::to_lower(TBLD_UTILS::trim(names[0].substr(1)));
                    names.clear();
                    for (const auto& entry : m_block_groups) {
                        if (entry.first != excluded) names.push_back(entry.first);
                    }
                }
                // Each name is copied so that it can be normalized in place. By now a valid lone
                // negation has been expanded, so a name that still begins with '!' comes from a
                // mixed list such as "!mct|!cct" and is refused.
                for (std::string name : names) {
                    name = TBLD_UTILS::to_lower(TBLD_UTILS::trim(name));
                    if (name.empty()) {
                        TBLD_FAIL(
                            ZOLTRA::fmt_sprintf("Found mapping that produced an empty block name. Resulting key: "
                                                "(%s). Block list: (%s).",
                                                name, block_cell));
                    }
                    if (name[0] == '!') {
                        TBLD_FAIL(
                            ZOLTRA::fmt_sprintf("Found negated mapping for block %s (regex: %s)! This can only be "
                                                "done with a single block group (e.g. !mct is okay, but not "
                                                "!mct|!cct)",
                                                name, block_cell));
                    }
                    msg_vdebug_impl(MSG_D_LEVEL_2, "Looking at block: %s", name.c_str());
                    auto group = m_block_groups.find(name);
                    // An unknown group is an error, not an empty match. The known groups are
                    // traced before the failure so that a misspelled name can be compared with
                    // them.
                    if (group == m_block_groups.end()) {
                        msg_vdebug_impl(MSG_D_LEVEL_2,
                                        "Block group name %s from regex %s matched no known block groups. Maybe "
                                        "something is missing from the block_groups.json?",
                                        name.c_str(), block_cell.c_str());
                        msg_vdebug_impl(MSG_D_LEVEL_2, "Valid block groups:");
                        for (const auto& [g, blocks] : m_block_groups) {
                            std::string list;
                            for (const std::string& b : blocks) list += b + ",";
                            msg_vdebug_impl(MSG_D_LEVEL_2, "\t'%s' : [%s]", g.c_str(), list.c_str());
                        }
                        TBLD_FAIL("Couldn't match mapping to known blocks!");
                    }
                    // One row gives a record for each block of each named group, all with the same
                    // values. If a holds x and y, and b holds z, the cell "a|b" stores three
                    // records.
                    for (const std::string& block : group->second) {
                        msg_vdebug_impl(MSG_D_LEVEL_2, "Adding mapping for %s", block.c_str());
                        msg_vdebug_impl(MSG_D_LEVEL_2, "\tHopefully temperature is an int: %s", cell(temp_col).c_str());
                        CORNER_INFO info;
                        info.lib_pvt_corner = cell(pvt_col);
                        info.lib_metal_corner = cell(lib_metal_col);
                        info.spef_metal_corner = cell(spef_metal_col);
                        // The temperature is converted inside the block loop, so a bad cell is
                        // reported only if the row reaches at least one block.
                        info.spef_temperature = convert_temperature(cell(temp_col), csv_path, row.m_line);
                        update_corner(KEY{corner, device, block}, info, overwrite);
                    }
                }
            }
        }
    }
    // The test covers the whole map, including records that came from archives before this table
    // was read.
    if (m_corner_map.empty()) msg_vdebug_impl(MSG_D_LEVEL_2, "No corner mappings found for %s", family_name);
    if (!dump_path.empty()) {
        TBLD_UTILS::write_dump_file(dump_path, [this](std::ostream& out) { dump_corners(out); });
    }
}

// ---------------------------------------------------------------- dump and archives

void TBLD_CORNER_MAPPING::dump_corners(std::ostream& out) const {
    // The lines are collected and then sorted, so the output does not depend on the iteration
    // order of the hash map and two dumps can be compared line by line.
    std::vector<std::string> lines;
    for (const auto& [key, info] : m_corner_map) {
        lines.push_back(get_key_string(key) +
                        ZOLTRA::fmt_sprintf(" - (PVT=%s, Lib Metal=%s, SPEF Metal=%s, SPEF Temperature=%d)",
                                            info.lib_pvt_corner, info.lib_metal_corner, info.spef_metal_corner,
                                            info.spef_temperature));
    }
    TBLD_UTILS::write_sorted_lines(out, lines);
}

void TBLD_CORNER_MAPPING::save_corner_map(const std::string& path) {
    if (path.empty()) TBLD_FAIL("PDB filename not specified");
    for (const auto& [key, info] : m_corner_map) m_ddb_corner_map[get_key_string(key)] = info;
    // m_ddb_corner_map is needed only while the archive is written. The destructor empties it on
    // leaving the function, also when write_ddb throws, so a later save does not carry over keys
    // from this one.
    struct CLEAR {
        DDB_MAP& m_map;
        ~CLEAR() { m_map = DDB_MAP(); }
    } clear{m_ddb_corner_map};
    TBLD_UTILS::write_ddb(*this, path);
}

void TBLD_CORNER_MAPPING::load_corner_map(DEV_FAMILY_ENUM family, const std::string& path) {
    const std::unique_ptr<TBLD_CORNER_MAPPING> read =
        TBLD_UTILS::read_root<TBLD_CORNER_MAPPING>(path, TBLD_SOURCE_UNIT, __LINE__);
    const TBLD_UTILS::PART_FILTER filter(family);
    // TBLD_DEVICE_ALL here means that no current device is known. In that case entries of all
    // devices are kept with the device they were saved under.
    DEV_DEVICE_ENUM current = TBLD_DEVICE_ALL;
    if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device()) {
        if (device->get_basic_info() != nullptr) current = device->get_basic_info()->get_device_enum();
    }
    for (const auto& [text, info] : read->m_ddb_corner_map) {
        KEY key = split_key_string(text);
        DEV_DEVICE_ENUM& device = std::get<1>(key);
        // Entries of the current device and of the ALL device apply to the current device.
        if (current != TBLD_DEVICE_ALL && device != current && device != TBLD_DEVICE_ALL) continue;
        if (!filter.apply(std::get<0>(key))) continue;
        // The device is rewritten before the duplicate check, so the check sees the final key. If
        // an archive has both an ALL entry and a current-device entry for the same corner and
        // block, the two become one key and the load fails.
        if (current != TBLD_DEVICE_ALL) device = current;
        if (m_corner_map.contains(key)) {
            const DEV_GRADE_REVISION_ENUM grade = filter.grade_revision();
            TBLD_FAIL(ZOLTRA::fmt_sprintf("Found duplicate mapping for key %s (current grade rev: %s)", text,
                                          grade == TBLD_GRADE_REVISION_ALL ? "GENERIC" : dstr_get_debug_string(grade)));
        }
        m_corner_map.insert_impl(key, info);
    }
    // This is an assignment, not a merge, so groups already in the object are lost.
    // append_corners_from_ddb is the one that merges.
    m_block_groups = read->m_block_groups;
}

void TBLD_CORNER_MAPPING::append_corners_from_ddb(DEV_FAMILY_ENUM, const std::string& path) {
    if (!TBLD_UTILS::names_archive(path, s_debug_corner_mapping.get())) return;
    const std::unique_ptr<TBLD_CORNER_MAPPING> read =
        TBLD_UTILS::read_root<TBLD_CORNER_MAPPING>(path, TBLD_SOURCE_UNIT, __LINE__);
    // Keys are stored as the archive spells them, without the device and part filtering of
    // load_corner_map. A key that is already present takes the record of this archive.
    for (const auto& [text, info] : read->m_ddb_corner_map) update_corner(split_key_string(text), info, false);
    for (const auto& [group, blocks] : read->m_block_groups) {
        std::vector<std::string>& target = m_block_groups[group];
        for (const std::string& block : blocks) {
            // A block is added to a group at most once here, so appending the same archive again
            // leaves the groups unchanged. With {x, y} present and {y, z} appended, the group
            // becomes {x, y, z}.
            if (std::find(target.begin(), target.end(), block) != target.end()) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "Skipping block '%s' as it already exists in group '%s'", block.c_str(),
                                group.c_str());
            } else {
                msg_vdebug_impl(MSG_D_LEVEL_2, "Adding block '%s' to group '%s'", block.c_str(), group.c_str());
                target.push_back(block);
            }
        }
    }
}
