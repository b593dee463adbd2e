/*
 * Fills, looks up and archives the timing constants of a device. Lookups read three maps keyed by
 * corner key, one per value type; three parallel maps keyed by text serve only to carry constants
 * to and from an archive. initialize() merges the installed archive, then the configured archive,
 * then the configured table, and sets the flag that every checked lookup requires. Table rows and
 * the configured archive store through update_constant, which decides between adding, replacing
 * and failing, while the installed archive is merged directly.
 */
#include "ddb/tbld/tbld_constants_interface.h"

#include <memory>
#include <stdexcept>

#include "platform/gen/gen_number.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dstr.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/thr/thr.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/tbld/tbld_check.h"

// The TBLD_FAIL macro expands to this name, so the definition has to precede the first check in
// the unit.
#define TBLD_SOURCE_UNIT "ddb/tbld/tbld_constants_interface"

namespace {

using TCI = TBLD_CONSTANTS_INTERFACE;

}  // namespace

// Turns the member's identifier into its value: RCT_METAL becomes the string "RCT_METAL". The
// spelling must therefore equal the upper-cased NAME cell of the table, because lookups compare
// names exactly.
#define TBLD_CONSTANT_NAME(NAME) const std::string TBLD_CONSTANTS_INTERFACE::NAME = #NAME;
TBLD_CONSTANT_NAME(RCT_METAL)
TBLD_CONSTANT_NAME(POWER_RCT_METAL)
TBLD_CONSTANT_NAME(CCT_METAL)
TBLD_CONSTANT_NAME(CLOCK_RANDOM_NUM_SIGMA_SETUP)
TBLD_CONSTANT_NAME(CLOCK_RANDOM_NUM_SIGMA_HOLD)
TBLD_CONSTANT_NAME(CLOCK_RANDOM_SIGMA)
TBLD_CONSTANT_NAME(CLOCK_SPATIAL_NUM_SIGMA_SETUP)
TBLD_CONSTANT_NAME(CLOCK_SPATIAL_NUM_SIGMA_HOLD)
TBLD_CONSTANT_NAME(CLOCK_SPATIAL_SIGMA)
TBLD_CONSTANT_NAME(APPLY_RCT_SCALING_TO_REDTAX)
TBLD_CONSTANT_NAME(CLOCK_SKEW_PENALTY_SETUP)
TBLD_CONSTANT_NAME(CLOCK_SKEW_THRESHOLD_SETUP)
TBLD_CONSTANT_NAME(CLOCK_SKEW_PENALTY_HOLD)
TBLD_CONSTANT_NAME(CLOCK_SKEW_THRESHOLD_HOLD)
#undef TBLD_CONSTANT_NAME

CFG_INI_BOOL TBLD_CONSTANTS_INTERFACE::s_use_timing_constants("tbld_use_timing_constants", true);
CFG_INI_BOOL TBLD_CONSTANTS_INTERFACE::s_debug_dynamic_constants("tbld_debug_dynamic_constants", false);
// Affects only the table read by initialize(). With no table configured, parsing returns early and
// no dump is written.
CFG_INI_BOOL TBLD_CONSTANTS_INTERFACE::s_dump_dynamic_constants("tbld_dump_dynamic_constants", false);
// When empty, parse_constants_file logs a message and returns without touching the maps.
CFG_INI_STRING TBLD_CONSTANTS_INTERFACE::s_dynamic_constants_csv("tbld_dynamic_constants_csv");
CFG_INI_STRING TBLD_CONSTANTS_INTERFACE::s_dynamic_constants_ddb("tbld_dynamic_constants_ddb");

std::shared_ptr<TBLD_CONSTANTS_INTERFACE> TBLD_CONSTANTS_INTERFACE::s_constants_inst;
// Goes with s_constants_inst to obtain_slot_instance, the one place here that uses either. It is
// created during static initialization, so obtain_instance must not be called before this unit's
// statics exist.
THR_MUTEX* TBLD_CONSTANTS_INTERFACE::s_init_mutex = thr_mutex_create();

// Leaves the object uninitialized: lookups fail until initialize() runs. Calling
// load_constants_map alone does not set the flag.
TBLD_CONSTANTS_INTERFACE::TBLD_CONSTANTS_INTERFACE() = default;

TBLD_CONSTANTS_INTERFACE::TBLD_CONSTANTS_INTERFACE(DEV_DEVICE_ENUM device) { initialize(device); }

// Builds from a table alone: no archive is read, tbld_use_timing_constants is not consulted, and
// the grade revision flag is passed as false where initialize() passes true.
TBLD_CONSTANTS_INTERFACE::TBLD_CONSTANTS_INTERFACE(DEV_DEVICE_ENUM device, const std::string& csv_path,
                                                   const std::string& dump_path) {
    parse_constants_file(device, csv_path, dump_path, false);
    m_initialized = true;
}

std::shared_ptr<TBLD_CONSTANTS_INTERFACE> TBLD_CONSTANTS_INTERFACE::obtain_instance(DEV_DEVICE_ENUM device) {
    // Resolved before the slot is consulted, because instances record the resolved device and
    // get_device is what the slot helper is given to identify them.
    if (device == DEV_DEVICE_INVALID) device = TBLD_UTILS::current_base_device();
    return TBLD_UTILS::obtain_slot_instance(s_constants_inst, s_init_mutex, device,
                                            &TBLD_CONSTANTS_INTERFACE::get_device);
}

// Adds to the maps without clearing them, so it expects a fresh object. On a second call the
// configured archive would meet its own constants again and fail as duplicates.
void TBLD_CONSTANTS_INTERFACE::initialize(DEV_DEVICE_ENUM device) {
    if (device == DEV_DEVICE_INVALID) device = TBLD_UTILS::current_base_device();
    m_device = device;
    // With the setting off the object still becomes initialized but stays empty:
    // get_bool_constant_with_default returns its default, while the other lookups fail for want of
    // constants.
    if (s_use_timing_constants.get()) {
        TBLD_UTILS::FILL_STEPS steps;
        steps.m_suffix = "_timing_constants";
        steps.m_what = "constants";
        // The callbacks capture locals by reference, which holds because they are used by
        // fill_instance below, before this function returns.
        steps.m_load_installed = [&](const std::string& base) { load_constants_map(device, base); };
        // The archive must come before the table. A row marked to overwrite can replace an archive
        // constant, whereas an archive constant arriving second would fail on any name the table
        // had already stored.
        steps.m_load_named = [&] {
            append_constants_from_ddb(device, s_dynamic_constants_ddb.get());
            parse_constants_file(device, s_dynamic_constants_csv.get(),
                                 s_dump_dynamic_constants.get() ? "tbld_debug_dump.txt" : "", true);
        };
        steps.m_debug = s_debug_dynamic_constants.get();
        steps.m_size = [this] { return get_memory_usage(); };
        TBLD_UTILS::fill_instance(device, steps);
    }
    // Set last, so an exception during filling leaves the object refusing lookups.
    m_initialized = true;
}

// ---------------------------------------------------------------- lookups

void TBLD_CONSTANTS_INTERFACE::check_lookup(bool apply_text, bool need_constants) const {
    // apply_text changes only the wording: string lookups report "lookup", float and boolean ones
    // report "apply".
    if (!m_initialized) {
        TBLD_FAIL(std::string("Attempted to ") + (apply_text ? "apply" : "lookup") +
                  " constants with uninitialized TBLD_CONSTANTS_INTERFACE object. Please use the constructor that "
                  "takes a base device enum and/or call initialize() on the object.");
    }
    // Skipped only for get_bool_constant_with_default, which has an answer even on a device
    // without constants.
    if (need_constants && !has_constants()) TBLD_FAIL("Attempted to lookup timing constants on device that has none!");
}

bool TBLD_CONSTANTS_INTERFACE::has_constants() const {
    // One filled map is enough. A float lookup on a device holding only strings passes this test
    // and fails later with the message about its corner key.
    return !m_string_map.empty() || !m_float_map.empty() || !m_bool_map.empty();
}

void TBLD_CONSTANTS_INTERFACE::get_string_constant_if_exists(const std::string& name, const TBLD_CORNER_KEY& key,
                                                             std::string& out) const {
    check_lookup(false, true);
    // Cleared before the search, so a missing corner or name yields an empty string and not the
    // caller's old text. For the same reason name must not refer to the same string as out.
    out.clear();
    auto it = m_string_map.find(key);
    if (it == m_string_map.end()) return;
    auto found = it->second.find(name);
    if (found != it->second.end()) out = found->second;
}

void TBLD_CONSTANTS_INTERFACE::get_string_constant(const std::string& name, const TBLD_CORNER_KEY& key,
                                                   std::string& out) const {
    get_string_constant_if_exists(name, key, out);
    // Absence is recognized by the empty result, so a constant stored with an empty value also
    // ends in the failure below. Callers that accept an empty value use
    // get_string_constant_if_exists.
    if (!out.empty()) return;
    // Searches again only to choose the message: either the corner has no strings at all, or the
    // name is missing and the corner's entries are listed.
    auto it = m_string_map.find(key);
    if (it == m_string_map.end()) {
        TBLD_FAIL(ZOLTRA::fmt_sprintf("No string constants found for key %s!", TBLD_CORNER::get_key_string(key)));
    }
    std::string text = "No string constant found for key  " + TBLD_CORNER::get_key_string(key) + " with name " + name +
                       "! Valid entries are:\n\t";
    for (const auto& [n, v] : it->second) text += n + " : " + v + "\n\t";
    TBLD_FAIL(text);
}

float TBLD_CONSTANTS_INTERFACE::get_float_constant(const std::string& name, const TBLD_CORNER_KEY& key) const {
    check_lookup(true, true);
    auto it = m_float_map.find(key);
    if (it == m_float_map.end()) {
        // Relies on the failure not returning, since the iterator is dereferenced right after.
        TBLD_FAIL(ZOLTRA::fmt_sprintf("No float constants found for key %s!", TBLD_CORNER::get_key_string(key)));
    }
    auto found = it->second.find(name);
    if (found == it->second.end()) {
        std::string text = "No float constant found for key " + TBLD_CORNER::get_key_string(key) + " with name " +
                           name + "! Valid entries are:\n";
        for (const auto& [n, v] : it->second) text += ZOLTRA::fmt_sprintf("%s : %f\n", n, static_cast<double>(v));
        TBLD_FAIL(text);
    }
    return found->second;
}

bool TBLD_CONSTANTS_INTERFACE::get_bool_constant(const std::string& name, const TBLD_CORNER_KEY& key) const {
    check_lookup(true, true);
    auto it = m_bool_map.find(key);
    if (it != m_bool_map.end()) {
        auto found = it->second.find(name);
        if (found != it->second.end()) return found->second;
    }
    // Covers both a missing corner and a missing name. The function has no return after this line,
    // so the failure must not come back.
    TBLD_FAIL(ZOLTRA::fmt_sprintf("No boolean constant found for key %s with name %s!",
                                  TBLD_CORNER::get_key_string(key), name));
}

bool TBLD_CONSTANTS_INTERFACE::get_bool_constant_with_default(const std::string& name, const TBLD_CORNER_KEY& key,
                                                              bool default_value) const {
    // An uninitialized object still fails here; the default stands in only for a missing corner or
    // name.
    check_lookup(true, false);
    auto it = m_bool_map.find(key);
    if (it == m_bool_map.end()) return default_value;
    auto found = it->second.find(name);
    return found != it->second.end() ? found->second : default_value;
}

// An estimate from string lengths, not allocated capacity, and without the archive maps. One
// corner holding the float RCT_METAL gives 144 + 56 + 9 + 4 = 213 bytes. A name stored under two
// corners counts twice.
std::uint64_t TBLD_CONSTANTS_INTERFACE::get_memory_usage() const {
    std::uint64_t bytes = 144;
    for (const auto& [key, names] : m_string_map) {
        bytes += 56;
        for (const auto& [n, v] : names) bytes += n.size() + v.size();
    }
    for (const auto& [key, names] : m_float_map) {
        bytes += 56;
        for (const auto& entry : names) bytes += entry.first.size() + 4;
    }
    for (const auto& [key, names] : m_bool_map) {
        bytes += 56;
        for (const auto& entry : names) bytes += entry.first.size() + 1;
    }
    return bytes;
}

// ---------------------------------------------------------------- storing and the table

template <class V>
void TBLD_CONSTANTS_INTERFACE::update_constant(CORNER_MAP<V>& map, const TBLD_CORNER_KEY& key, const std::string& name,
                                               const V& value, bool debug, bool overwrite) {
    auto it = map.find(key);
    // A new corner cannot hold a conflicting name, so overwrite is not looked at.
    if (it == map.end()) {
        map[key][name] = value;
        return;
    }
    // Overwriting also adds: asking to replace a name the corner lacks simply stores it.
    if (overwrite) {
        if (debug) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Looking for entries to overwrite with Key: '%s', and name: '%s'",
                            TBLD_CORNER::get_key_string(key).c_str(), name.c_str());
        }
        it->second[name] = value;
        return;
    }
    // A repeated name is fatal even when the new value equals the stored one.
    if (it->second.contains(name)) {
        TBLD_FAIL(ZOLTRA::fmt_sprintf("Tried to overwrite entry with name '%s' in map (Key: '%s')", name,
                                      TBLD_CORNER::get_key_string(key)));
    }
    it->second.insert_impl(name, value);
}

// The template body lives in this unit, so other units can link only against the types
// instantiated here. A further value type needs its own line.
template void TBLD_CONSTANTS_INTERFACE::update_constant(CORNER_MAP<std::string>&, const TBLD_CORNER_KEY&,
                                                        const std::string&, const std::string&, bool, bool);
template void TBLD_CONSTANTS_INTERFACE::update_constant(CORNER_MAP<float>&, const TBLD_CORNER_KEY&, const std::string&,
                                                        const float&, bool, bool);
template void TBLD_CONSTANTS_INTERFACE::update_constant(CORNER_MAP<bool>&, const TBLD_CORNER_KEY&, const std::string&,
                                                        const bool&, bool, bool);

void TBLD_CONSTANTS_INTERFACE::update_constant(const TBLD_CORNER_KEY& key, TYPE_ENUM type, const std::string& name,
                                               const std::string& value, bool overwrite, const std::string& file,
                                               int line) {
    const bool debug = s_debug_dynamic_constants.get();
    // There is no default branch: a type outside the enumeration stores nothing.
    switch (type) {
        case STRING:
            update_constant(m_string_map, key, name, value, debug, overwrite);
            break;
        case FLOAT: {
            // The value is stored only after both status tests pass, so text that is not a number
            // or does not fit a float never reaches the map. Both errors name the file and row.
            const GEN_NUMBER<float> f = gen_parse_number<float>(value, gen_number_rules_sto());
            if (f.m_status == GEN_NUMBER_STATUS::NO_NUMBER) {
                TBLD_UTILS::throw_table_error(file, line,
                                              "FLOAT value '" + value + "' of " + name + " is not a number");
            }
            if (f.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE) {
                TBLD_UTILS::throw_table_error(file, line,
                                              "FLOAT value '" + value + "' of " + name + " is out of the float range");
            }
            update_constant(m_float_map, key, name, f.m_value, debug, overwrite);
            break;
        }
        case BOOL: {
            // Case does not matter, so "True" is accepted, but "1" and "YES" are not. The message
            // quotes the value as it was written.
            const std::string upper = TBLD_UTILS::to_upper(value);
            if (upper != "TRUE" && upper != "FALSE") {
                TBLD_FAIL(ZOLTRA::fmt_sprintf("Invalid boolean constant %s found for key %s with name %s!", value,
                                              TBLD_CORNER::get_key_string(key), name));
            }
            update_constant(m_bool_map, key, name, upper == "TRUE", debug, overwrite);
            break;
        }
    }
}

void TBLD_CONSTANTS_INTERFACE::parse_constants_file(DEV_DEVICE_ENUM device, const std::string& csv_path,
                                                    const std::string& dump_path, bool grade_revision_flag) {
    if (csv_path.empty()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No constants file name provided. Skipping parsing.");
        return;
    }
    std::vector<std::string> header;
    const TBLD_UTILS::INPUT_MAP rows =
        TBLD_UTILS::parse_input_file(device, csv_path, dump_path, header, grade_revision_flag);
    // Returns before the column check and the dump, so a table that yields no rows neither fails
    // nor writes a file.
    if (rows.empty()) return;
    const int type_col = TBLD_UTILS::find_column(header, "TYPE");
    const int name_col = TBLD_UTILS::find_column(header, "NAME");
    const int value_col = TBLD_UTILS::find_column(header, "VALUE");
    // The one optional column; without it no row may replace a constant.
    const int overwrite_col = TBLD_UTILS::find_column(header, "OVERWRITE");
    if (header.empty() || type_col < 0 || name_col < 0 || value_col < 0) {
        TBLD_FAIL("Couldn't find one of the expected columns!");
    }
    // The order must follow TYPE_ENUM, because the index of a matching name is cast to the
    // enumeration below.
    static const char* const type_names[] = {"STRING", "FLOAT", "BOOL"};
    for (const auto& [key, corner_rows] : rows) {
        for (const TBLD_INPUT_ROW& row : corner_rows) {
            // With VALUE at index 3, a row of 3 cells fails and one of 4 passes.
            if (static_cast<int>(row.size()) <= value_col) {
                TBLD_FAIL(ZOLTRA::fmt_sprintf("Invalid row length! Expected %d, but got %lu!", value_col,
                                              static_cast<unsigned long>(row.size())));
            }
            const std::string& type_cell = row[static_cast<std::size_t>(type_col)];
            if (type_cell.empty()) TBLD_FAIL("Passed in empty regex!");
            // The type cell is a selector, not a plain word, and has to match exactly one type
            // name. A cell matching only "FLOAT" gives index 1, FLOAT; one matching both STRING
            // and BOOL is rejected.
            const TBLD_UTILS::SELECTOR re = TBLD_UTILS::compile_selector(type_cell, csv_path, row.m_line);
            std::vector<TYPE_ENUM> types;
            for (std::uint32_t t = 0; t < 3; ++t) {
                if (re.matches(type_names[t])) types.push_back(static_cast<TYPE_ENUM>(t));
            }
            if (types.empty()) {
                TBLD_FAIL(ZOLTRA::fmt_sprintf("Didn't find any regex matches in int range of expected type for '%s'",
                                              type_cell));
            }
            if (types.size() > 1) {
                TBLD_FAIL(ZOLTRA::fmt_sprintf("Expected to only match with 1 scaling type, but regex '%s' matched %lu.",
                                              type_cell, static_cast<unsigned long>(types.size())));
            }
            // A row too short to reach this column counts as not overwriting. Any casing of "yes"
            // is accepted.
            const bool overwrite = overwrite_col >= 0 && static_cast<int>(row.size()) > overwrite_col &&
                                   TBLD_UTILS::to_upper(row[static_cast<std::size_t>(overwrite_col)]) == "YES";
            // The name is upper-cased to agree with the name constants, while the value keeps its
            // case for STRING. If two rows give one corner the same name and type, the later one
            // needs OVERWRITE.
            update_constant(key, types.front(), TBLD_UTILS::to_upper(row[static_cast<std::size_t>(name_col)]),
                            row[static_cast<std::size_t>(value_col)], overwrite, csv_path, row.m_line);
        }
    }
    if (!has_constants()) msg_vdebug_impl(MSG_D_LEVEL_2, "No constants found for %s", dstr_get_debug_string(device));
    // Dumps the whole object, so constants merged earlier from archives appear beside those of the
    // table.
    if (!dump_path.empty()) {
        TBLD_UTILS::write_dump_file(dump_path, [this](std::ostream& out) { dump_constants(out); });
    }
}

// ---------------------------------------------------------------- dump and archives

void TBLD_CONSTANTS_INTERFACE::dump_constants(std::ostream& out) const {
    // Lines of all three types are collected first so that they can be sorted together, which
    // keeps the output independent of hash map order.
    std::vector<std::string> lines;
    for (const auto& [key, names] : m_string_map) {
        for (const auto& [n, v] : names) lines.push_back(TBLD_CORNER::get_key_string(key) + " : " + n + " = " + v);
    }
    for (const auto& [key, names] : m_float_map) {
        // "%f" prints six decimals, so a value such as 0.0000001 appears as 0.000000.
        for (const auto& [n, v] : names) {
            lines.push_back(
                ZOLTRA::fmt_sprintf("%s : %s = %f", TBLD_CORNER::get_key_string(key), n, static_cast<double>(v)));
        }
    }
    // Booleans appear as 1 or 0, which a table's VALUE cell would not accept.
    for (const auto& [key, names] : m_bool_map) {
        for (const auto& [n, v] : names) {
            lines.push_back(TBLD_CORNER::get_key_string(key) + " : " + n + " = " + (v ? "1" : "0"));
        }
    }
    TBLD_UTILS::write_sorted_lines(out, lines);
}

// Transfers the text-keyed maps only. The lookup maps, the device and the initialized flag stay
// out, so an object read from an archive serves as a source for merging and not for lookups.
void TBLD_CONSTANTS_INTERFACE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_ddb_string_map);
    PDB_XFR_MEMBER(segment, m_ddb_float_map);
    PDB_XFR_MEMBER(segment, m_ddb_bool_map);
    segment.end_object();
}

void TBLD_CONSTANTS_INTERFACE::save_constants_map(const std::string& path) {
    if (path.empty()) TBLD_FAIL("PDB filename not specified");
    // Corner keys become text here; merge_constants turns them back with split_key_string.
    for (const auto& [key, names] : m_string_map) m_ddb_string_map[TBLD_CORNER::get_key_string(key)] = names;
    for (const auto& [key, names] : m_float_map) m_ddb_float_map[TBLD_CORNER::get_key_string(key)] = names;
    for (const auto& [key, names] : m_bool_map) m_ddb_bool_map[TBLD_CORNER::get_key_string(key)] = names;
    // Empties the archive maps when the function is left, also when write_ddb throws. Otherwise
    // the copies would stay in memory and be written again by a later save.
    struct CLEAR {
        TBLD_CONSTANTS_INTERFACE* m_self;
        ~CLEAR() {
            m_self->m_ddb_string_map = DDB_MAP<std::string>();
            m_self->m_ddb_float_map = DDB_MAP<float>();
            m_self->m_ddb_bool_map = DDB_MAP<bool>();
        }
    } clear{this};
    TBLD_UTILS::write_ddb(*this, path);
}

namespace {

// Adds the archive's constants of one type: load keeps present values, append
// stores through the override rules without overwriting.
template <class V>
void merge_constants(TCI::CORNER_MAP<V>& target, const TCI::DDB_MAP<V>& source, const TBLD_UTILS::PART_FILTER& filter,
                     bool load, bool debug) {
    for (const auto& [text, names] : source) {
        TBLD_CORNER_KEY key = TBLD_CORNER::split_key_string(text);
        // Entries the filter rejects for this device's family are skipped before either merge mode
        // sees them.
        if (!filter.apply(key)) continue;
        if (load) {
            auto it = target.find(key);
            // A corner not yet present takes the archive's names in one step; a present one is
            // merged name by name.
            if (it == target.end()) {
                target.insert_impl(key, names);
                continue;
            }
            for (const auto& [n, v] : names) it->second.insert_impl(n, v);
        } else {
            // With overwrite false, a name already stored under the corner is a fatal error, not a
            // silent skip.
            for (const auto& [n, v] : names) TCI::update_constant(target, key, n, v, debug, false);
        }
    }
}

}  // namespace

// Expects a real device, since only initialize() and obtain_instance replace DEV_DEVICE_INVALID.
// The object read is temporary and is released on return, after its entries have been merged.
void TBLD_CONSTANTS_INTERFACE::load_constants_map(DEV_DEVICE_ENUM device, const std::string& path) {
    const std::unique_ptr<TBLD_CONSTANTS_INTERFACE> read =
        TBLD_UTILS::read_root<TBLD_CONSTANTS_INTERFACE>(path, TBLD_SOURCE_UNIT, __LINE__);
    const TBLD_UTILS::PART_FILTER filter(dev_get_family_of_device(device));
    merge_constants(m_string_map, read->m_ddb_string_map, filter, true, false);
    merge_constants(m_float_map, read->m_ddb_float_map, filter, true, false);
    merge_constants(m_bool_map, read->m_ddb_bool_map, filter, true, false);
}

void TBLD_CONSTANTS_INTERFACE::append_constants_from_ddb(DEV_DEVICE_ENUM device, const std::string& path) {
    // Unlike the load above, this step is optional: if names_archive declines the path, nothing is
    // read and the maps stay as they are.
    if (!TBLD_UTILS::names_archive(path, s_debug_dynamic_constants.get())) return;
    const std::unique_ptr<TBLD_CONSTANTS_INTERFACE> read =
        TBLD_UTILS::read_root<TBLD_CONSTANTS_INTERFACE>(path, TBLD_SOURCE_UNIT, __LINE__);
    const TBLD_UTILS::PART_FILTER filter(dev_get_family_of_device(device));
    const bool debug = s_debug_dynamic_constants.get();
    merge_constants(m_string_map, read->m_ddb_string_map, filter, false, debug);
    merge_constants(m_float_map, read->m_ddb_float_map, filter, false, debug);
    merge_constants(m_bool_map, read->m_ddb_bool_map, filter, false, debug);
}
