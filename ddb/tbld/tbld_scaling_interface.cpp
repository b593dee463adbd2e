/*
 * Collects delay scaling records for one device and returns them by corner, element or cell type,
 * and annotator. Each key owns a list of slots, one per delay portion, and a slot is a pair with
 * multiplicative records first and additive records second. Filling goes from the installed
 * archive to a named archive to a table, so that later sources can add to or overwrite earlier
 * ones. Archives are keyed by strings that the get_key_string overloads write and the split
 * functions parse. Lookups need an initialized object and return empty lists, not errors, for keys
 * without records.
 */
#include "ddb/tbld/tbld_scaling_interface.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "platform/gen/gen_number.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/dev/udm_db.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/thr/thr.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/tbld/tbld_check.h"

#define TBLD_SOURCE_UNIT "ddb/tbld/tbld_scaling_interface"

namespace {

using TSI = TBLD_SCALING_INTERFACE;

// Both arrays are indexed by enum value, so their order must follow the enums. The annotator names
// are also part of archive keys and are compared exactly when a key is parsed, so renaming one
// makes existing keys unreadable. Table expressions are matched against these names too.
const char* const s_annotator_names[] = {"BCM", "RCT", "TRD", "CCT", "REDTAX", "XTALK", "DUNMISTCT"};
const char* const s_apply_to_names[] = {"CELL", "WIRE",     "TSU",          "TH",          "TCO",
                                        "ALL",  "MOLECULE", "MOLECULE_TSU", "MOLECULE_TH", "MOLECULE_TCO"};

// The values first .. end-1 of an enumeration whose names `expression`
// matches, in value order; with `required`, no match is an internal error.
template <class E, class NAMES>
std::vector<E> match_enum(TBLD_UTILS::SELECTOR_CACHE& cache, const std::string& expression, std::uint32_t first,
                          std::uint32_t end, bool required, NAMES names, const std::string& file, int line) {
    const TBLD_UTILS::SELECTOR& re = cache.get(expression, file, line);
    std::vector<E> out;
    // The range excludes end, which keeps names() from being called with a value it would reject.
    // An expression that accepts RCT and TRD gives the annotator values 1 and 2, in that order.
    for (std::uint32_t v = first; v < end; ++v) {
        if (re.matches(names(static_cast<E>(v)))) out.push_back(static_cast<E>(v));
    }
    if (required && out.empty()) {
        TBLD_FAIL(
            ZOLTRA::fmt_sprintf("Didn't find any regex matches in int range of expected type for '%s'", expression));
    }
    return out;
}

// The last header position of `name`; -1 when absent.
// The standard string-to-float conversion of a table cell; a cell without a
// number or out of the float range names its file and line.
float convert_float(const std::string& cell, const std::string& file, int line) {
    const GEN_NUMBER<float> n = gen_parse_number<float>(cell, gen_number_rules_sto());
    if (n.m_status == GEN_NUMBER_STATUS::NO_NUMBER) {
        TBLD_UTILS::throw_table_error(file, line, "value '" + cell + "' is not a number");
    }
    if (n.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE) {
        TBLD_UTILS::throw_table_error(file, line, "value '" + cell + "' is out of the float range");
    }
    return n.m_value;
}

bool is_neutral(const TSI::SCALING& r) {
    // The neutral value depends on the type: adding 0 or multiplying by 1 changes nothing. All
    // four values must be neutral, so a multiplicative record of 1, 1, 1, 0.98 is kept.
    const float v = r.type == TSI::ADDITIVE ? 0.0f : 1.0f;
    return r.max_rise_scale == v && r.max_fall_scale == v && r.min_rise_scale == v && r.min_fall_scale == v;
}

template <class MAP>
void normalize(MAP& map) {
    for (auto& entry : map) {
        for (TSI::SLOT& slot : entry.second) {
            for (TSI::SCALING_LIST* list : {&slot.first, &slot.second}) {
                // std::unique removes only neighbours that are equal, so the sort has to come
                // first. It relies on operator< and operator== comparing the same fields. Three
                // records that differ only in a maximum rise of 1.1, 0.9 and 1.1 become 0.9 and
                // 1.1. Lists therefore end up in value order, not in table order.
                std::sort(list->begin(), list->end());
                list->erase(std::unique(list->begin(), list->end()), list->end());
                list->shrink_to_fit();
            }
        }
    }
}

}  // namespace

// The value 0 is reserved for NONE, which is why split_key_string treats an element of 0 as
// unknown. ALL must be the largest element value in use, because get_key_string rejects anything
// above it.
const DEV_ELEMENT_ENUM TBLD_SCALING_INTERFACE::s_dev_element_none = static_cast<DEV_ELEMENT_ENUM>(0);
const DEV_ELEMENT_ENUM TBLD_SCALING_INTERFACE::s_dev_element_all = dsym_get_generic_dev_element_enum();

// These settings are read while an object is being filled or dumped for debugging. Turning one off
// later does not remove records from an instance that already exists.
CFG_INI_BOOL TBLD_SCALING_INTERFACE::s_use_dynamic_scaling("tbld_use_dynamic_scaling", true);
CFG_INI_BOOL TBLD_SCALING_INTERFACE::s_disable_prebuilt_scalings("tbld_disable_prebuilt_scalings", false);
CFG_INI_BOOL TBLD_SCALING_INTERFACE::s_debug_dynamic_scaling("tbld_debug_dynamic_scaling", false);
CFG_INI_BOOL TBLD_SCALING_INTERFACE::s_dump_dynamic_scaling("tbld_dump_dynamic_scaling", false);
CFG_INI_STRING TBLD_SCALING_INTERFACE::s_dynamic_scaling_csv("tbld_dynamic_scaling_csv");
CFG_INI_STRING TBLD_SCALING_INTERFACE::s_dynamic_scaling_ddb("tbld_dynamic_scaling_ddb");

// One slot serves the whole process, whichever device is asked for. A caller's shared_ptr keeps
// its instance alive independently of what the slot holds.
std::shared_ptr<TBLD_SCALING_INTERFACE> TBLD_SCALING_INTERFACE::s_scaling_inst;
THR_MUTEX* TBLD_SCALING_INTERFACE::s_init_mutex = thr_mutex_create();

const char* PTI_BLOCK_SCALE_FACTORS::get_type_str(PTI_DELAY_SCALE_FACTOR_TYPE type) {
    static const char* const names[] = {"PSIJ", "EOL", "ODV", "NONE"};
    // PTI_NONE is the last valid index of the name array, so the test is "greater than" here and
    // not "greater or equal" as for the enums that have a count.
    if (type > PTI_NONE) {
        TBLD_FAIL(ZOLTRA::fmt_sprintf("Unexpected PTI_DELAY_SCALE_FACTOR_TYPE passed into string translator (val: %d)!",
                                      static_cast<int>(type)));
    }
    return names[type];
}

// ---------------------------------------------------------------- the record

std::string TBLD_SCALING_INTERFACE::SCALING::to_string() const {
    // Values are printed with four significant digits, so records that differ only beyond that
    // look the same in a dump: 1.23456 is shown as 1.235.
    return ZOLTRA::fmt_sprintf("%s - %s (Max Rise:%.4g, Max Fall:%.4g, Min Rise:%.4g, Min Fall:%.4g, Sparse Type: %s)",
                               name, get_enum_string(type), static_cast<double>(max_rise_scale),
                               static_cast<double>(max_fall_scale), static_cast<double>(min_rise_scale),
                               static_cast<double>(min_fall_scale), PTI_BLOCK_SCALE_FACTORS::get_type_str(sparse_type));
}

bool TBLD_SCALING_INTERFACE::SCALING::operator==(const SCALING& o) const {
    // These fields have to be the same as those in operator<, since normalize sorts with one and
    // removes duplicates with the other. A field added to the record belongs in both, and in the
    // archive transfer if it is to be saved.
    return max_rise_scale == o.max_rise_scale && max_fall_scale == o.max_fall_scale &&
           min_rise_scale == o.min_rise_scale && min_fall_scale == o.min_fall_scale && type == o.type &&
           sparse_type == o.sparse_type && name == o.name && overwrite == o.overwrite;
}

bool TBLD_SCALING_INTERFACE::SCALING::operator<(const SCALING& o) const {
    // The order is lexicographic, with the maximum rise value first and the name near the end. It
    // serves to bring equal records together and says nothing about precedence between records.
    return std::tie(max_rise_scale, max_fall_scale, min_rise_scale, min_fall_scale, type, sparse_type, name,
                    overwrite) < std::tie(o.max_rise_scale, o.max_fall_scale, o.min_rise_scale, o.min_fall_scale,
                                          o.type, o.sparse_type, o.name, o.overwrite);
}

void TBLD_SCALING_INTERFACE::SCALING::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, max_rise_scale);
    PDB_XFR_MEMBER(segment, max_fall_scale);
    PDB_XFR_MEMBER(segment, min_rise_scale);
    PDB_XFR_MEMBER(segment, min_fall_scale);
    PDB_XFR_MEMBER(segment, type);
    PDB_XFR_MEMBER(segment, sparse_type);
    PDB_XFR_MEMBER(segment, name);
    PDB_XFR_MEMBER(segment, overwrite);
    segment.end_object();
}

void TBLD_SCALING_INTERFACE::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    // Only the string-keyed maps are transferred. The typed maps used by lookups are left out, so
    // they must be converted before a save and rebuilt after a read.
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_ddb_scale_map);
    PDB_XFR_MEMBER(segment, m_ddb_molecule_scale_map);
    segment.end_object();
}

// ---------------------------------------------------------------- names and keys

const char* TBLD_SCALING_INTERFACE::get_enum_string(ANNOTATOR_ENUM value) {
    if (value >= ANNOTATOR_COUNT) {
        TBLD_FAIL(ZOLTRA::fmt_sprintf("Unexpected ANNOTATOR_ENUM passed into string translator (val: %d)!",
                                      static_cast<int>(value)));
    }
    return s_annotator_names[value];
}

const char* TBLD_SCALING_INTERFACE::get_enum_string(APPLY_TO_ENUM value) {
    if (value >= APPLY_TO_COUNT) {
        TBLD_FAIL(ZOLTRA::fmt_sprintf("Unexpected APPLY_TO_ENUM passed into string translator (val: %d)!",
                                      static_cast<int>(value)));
    }
    return s_apply_to_names[value];
}

const char* TBLD_SCALING_INTERFACE::get_enum_string(TYPE_ENUM value) {
    if (value > MULTIPLICATIVE) {
        TBLD_FAIL(ZOLTRA::fmt_sprintf("Unexpected TYPE_ENUM passed into string translator (val: %d)!",
                                      static_cast<int>(value)));
    }
    return value == ADDITIVE ? "ADDITIVE" : "MULTIPLICATIVE";
}

std::string TBLD_SCALING_INTERFACE::get_key_string(const ELEMENT_KEY& key) {
    const DEV_ELEMENT_ENUM element = std::get<1>(key);
    std::string element_text;
    // The two special values are handled first because they are spelled with fixed words that
    // split_key_string recognizes. The range check follows the test for ALL, since ALL itself is
    // the upper bound. Anything else is written by its symbol name.
    if (element == s_dev_element_none) {
        element_text = "NONE";
    } else if (element == s_dev_element_all) {
        element_text = "ALL";
    } else if (element > s_dev_element_all) {
        TBLD_FAIL(ZOLTRA::fmt_sprintf(
            "Supplied DEV_ELEMENT_ENUM (%d) is neither a valid enum nor the one used to indicate 'ALL'",
            static_cast<int>(element)));
    } else {
        element_text = dsym_enum_to_symbol(element).get_symbol().cname();
    }
    return ZOLTRA::fmt_sprintf("%s : %s %s", TBLD_CORNER::get_key_string(std::get<0>(key)), element_text,
                               get_enum_string(std::get<2>(key)));
}

std::string TBLD_SCALING_INTERFACE::get_key_string(const MOLECULE_KEY& key) {
    // The layout is the same as for element keys, with the cell type name in place of the element.
    // Both kinds can thus be taken apart by split_scaling_key.
    return ZOLTRA::fmt_sprintf("%s : %s %s", TBLD_CORNER::get_key_string(std::get<0>(key)),
                               std::get<1>(key).get_symbol().cname(), get_enum_string(std::get<2>(key)));
}

namespace {

// The corner, the first token and the annotator of a scaling key string.
std::tuple<TBLD_CORNER_KEY, std::string, TSI::ANNOTATOR_ENUM> split_scaling_key(const std::string& text) {
    // The expected form is "<corner> : <token> <annotator>", with exactly one colon. A third piece
    // after the annotator is accepted and ignored. For "<corner> : ALL BCM" the result is the
    // corner, "ALL" and the first annotator.
    std::vector<std::string> parts = TBLD_UTILS::split(text, ':');
    if (parts.size() != 2) {
        TBLD_FAIL(ZOLTRA::fmt_sprintf("Found unexpected number of key entries! Expected 2, found %lu",
                                      static_cast<unsigned long>(parts.size())));
    }
    const TBLD_CORNER_KEY corner = TBLD_CORNER::split_key_string(TBLD_UTILS::trim(parts[0]));
    const std::vector<std::string> tokens = TBLD_UTILS::split(TBLD_UTILS::trim(parts[1]), ' ');
    if (tokens.size() != 2 && tokens.size() != 3) {
        TBLD_FAIL(ZOLTRA::fmt_sprintf("Found unexpected number of key entries! Expected 2 or 3, found %lu",
                                      static_cast<unsigned long>(tokens.size())));
    }
    // The annotator is compared exactly, including case, with the names get_enum_string writes.
    // The function has no return after the loop, so an unknown name has to end in the failure
    // below it.
    for (std::uint32_t a = 0; a < TSI::ANNOTATOR_COUNT; ++a) {
        if (tokens[1] == s_annotator_names[a]) return {corner, tokens[0], static_cast<TSI::ANNOTATOR_ENUM>(a)};
    }
    TBLD_FAIL(
        ZOLTRA::fmt_sprintf("Unexpected ANNOTATOR_ENUM string passed into string translator (val: %s)!", tokens[1]));
}

}  // namespace

std::optional<TBLD_SCALING_INTERFACE::ELEMENT_KEY> TBLD_SCALING_INTERFACE::split_key_string(const std::string& text) {
    auto [corner, token, annotator] = split_scaling_key(text);
    // ALL and NONE are recognized exactly as written, before the symbol lookup, which uses the
    // upper-case form of the token. An unknown element gives an empty optional so that the caller
    // can skip the entry, whereas a malformed key or an unknown annotator fails.
    if (token == "ALL") return ELEMENT_KEY{corner, s_dev_element_all, annotator};
    if (token == "NONE") return ELEMENT_KEY{corner, s_dev_element_none, annotator};
    const KSYM ns = KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>::get_namespace_symbol();
    const KSYM sym = KSYM::get(ns, TBLD_UTILS::to_upper(token));
    if (sym.is_null()) return std::nullopt;
    const boost::optional<DEV_ELEMENT_ENUM> element = dsym_symbol_to_enum<DEV_ELEMENT_ENUM>(sym);
    if (!element || *element == 0) return std::nullopt;
    return ELEMENT_KEY{corner, *element, annotator};
}

TBLD_SCALING_INTERFACE::MOLECULE_KEY TBLD_SCALING_INTERFACE::split_molecule_key_string(const std::string& text) {
    auto [corner, token, annotator] = split_scaling_key(text);
    // The token is turned into a cell type without checking it against the device, so this
    // function has no empty result as split_key_string does.
    return MOLECULE_KEY{corner, CELL_TYPE(token), annotator};
}

// ---------------------------------------------------------------- construction

TBLD_SCALING_INTERFACE::TBLD_SCALING_INTERFACE() = default;

TBLD_SCALING_INTERFACE::TBLD_SCALING_INTERFACE(DEV_DEVICE_ENUM device) { initialize(device); }

TBLD_SCALING_INTERFACE::TBLD_SCALING_INTERFACE(DEV_DEVICE_ENUM device, const std::string& csv_path,
                                               const std::string& dump_path) {
    // This path reads one table and no archives, with grade_revision_flag off. An empty path gives
    // an object that is initialized but has no scalings.
    parse_scaling_file(device, csv_path, dump_path, false);
    m_initialized = true;
}

std::shared_ptr<TBLD_SCALING_INTERFACE> TBLD_SCALING_INTERFACE::obtain_instance(DEV_DEVICE_ENUM device) {
    // The invalid value means the current base device and is resolved before the slot is
    // consulted. initialize stores the resolved device, so comparing the slot's instance with the
    // unresolved value would not find it.
    if (device == DEV_DEVICE_INVALID) device = TBLD_UTILS::current_base_device();
    return TBLD_UTILS::obtain_slot_instance(s_scaling_inst, s_init_mutex, device, &TBLD_SCALING_INTERFACE::get_device);
}

void TBLD_SCALING_INTERFACE::initialize(DEV_DEVICE_ENUM device) {
    if (device == DEV_DEVICE_INVALID) device = TBLD_UTILS::current_base_device();
    m_device = device;
    // With dynamic scaling off, the object is marked initialized and left empty. Lookups then
    // return empty lists, so callers need no separate test of the setting.
    if (!s_use_dynamic_scaling.get()) {
        m_initialized = true;
        return;
    }
    std::string name = dstr_get_debug_string(device);
    if (!s_disable_prebuilt_scalings.get()) {
        std::string folder;
        DEV_FAMILY_MANAGER::get_ddb_fullpath_of(device, folder);
        const std::string base = TBLD_UTILS::installed_archive_base(folder, name, "_timing_scalings");
        name = TBLD_UTILS::to_lower(name);
        // A device without an installed archive is a normal case, so the file is tested for first.
        // The test adds the extension, while load_scaling_map receives the base path without it.
        if (std::filesystem::exists(base + ".ddb")) load_scaling_map(device, base);
    }
    // The named archive is merged before the table is parsed, so an OVERWRITE row of the table can
    // replace a record of either archive. In the opposite order that row would have nothing to
    // replace.
    append_scalings_from_ddb(device, s_dynamic_scaling_ddb.get());
    parse_scaling_file(device, s_dynamic_scaling_csv.get(), s_dump_dynamic_scaling.get() ? "tbld_debug_dump.txt" : "",
                       true);
    if (s_debug_dynamic_scaling.get()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Approximate size for scalings on %s: %llu bytes", name.c_str(),
                        static_cast<unsigned long long>(approximate_size()));
    }
    m_initialized = true;
}

std::uint64_t TBLD_SCALING_INTERFACE::approximate_size() const {
    // The estimate uses capacity rather than size, so memory that is reserved but unused counts
    // too. normalize shrinks the lists and so lowers the result. The overhead of the hash tables
    // is not included.
    std::uint64_t bytes = sizeof(*this);
    auto add = [&bytes](const auto& map, std::uint64_t key_bytes) {
        for (const auto& entry : map) {
            bytes += key_bytes + sizeof(SLOT_LIST) + entry.second.capacity() * sizeof(SLOT);
            for (const SLOT& slot : entry.second) {
                for (const SCALING_LIST* list : {&slot.first, &slot.second}) {
                    bytes += list->capacity() * sizeof(SCALING);
                    for (const SCALING& r : *list) bytes += r.name.capacity();
                }
            }
        }
    };
    add(m_scale_map, sizeof(ELEMENT_KEY));
    add(m_molecule_scale_map, sizeof(MOLECULE_KEY));
    return bytes;
}

// ---------------------------------------------------------------- lookups

void TBLD_SCALING_INTERFACE::check_initialized() const {
    // Both get_scalings overloads call this first, and get_scaling_list goes through them. An
    // object that was not filled is thus reported instead of looking like a device without
    // scalings.
    if (!m_initialized) {
        TBLD_FAIL(
            "Attempted to apply scalings with uninitialized TBLD_SCALING_INTERFACE object. Please use the "
            "constructor that takes a base device enum and/or call initialize() on the object.");
    }
}

const TBLD_SCALING_INTERFACE::SLOT_LIST& TBLD_SCALING_INTERFACE::get_scalings(const ELEMENT_KEY& key) const {
    check_initialized();
    // A missing key gives the shared empty list, since having no scaling is an ordinary answer.
    // The match is exact, with no fallback from an element to ALL. The returned reference belongs
    // to this object and must not outlive it.
    auto it = m_scale_map.find(key);
    return it != m_scale_map.end() ? it->second : m_empty_slots;
}

const TBLD_SCALING_INTERFACE::SLOT_LIST& TBLD_SCALING_INTERFACE::get_scalings(const MOLECULE_KEY& key) const {
    check_initialized();
    auto it = m_molecule_scale_map.find(key);
    return it != m_molecule_scale_map.end() ? it->second : m_empty_slots;
}

const TBLD_SCALING_INTERFACE::SCALING_LIST& TBLD_SCALING_INTERFACE::get_scaling_list(const ELEMENT_KEY& key,
                                                                                     std::uint32_t slot,
                                                                                     TYPE_ENUM type) const {
    const SLOT_LIST& slots = get_scalings(key);
    // A missing key arrives here as a list of size 0, so this one test covers both an unknown key
    // and a slot beyond the end.
    if (slot >= slots.size()) return m_empty_list;
    return type == MULTIPLICATIVE ? slots[slot].first : slots[slot].second;
}

const TBLD_SCALING_INTERFACE::SCALING_LIST& TBLD_SCALING_INTERFACE::get_scaling_list(const MOLECULE_KEY& key,
                                                                                     std::uint32_t slot,
                                                                                     TYPE_ENUM type) const {
    // For molecule keys the slot counts from the MOLECULE portion, not from the first portion.
    // MOLECULE_TSU is therefore slot 1, although its enum value is 7.
    const SLOT_LIST& slots = get_scalings(key);
    if (slot >= slots.size()) return m_empty_list;
    return type == MULTIPLICATIVE ? slots[slot].first : slots[slot].second;
}

// ---------------------------------------------------------------- storing

bool TBLD_SCALING_INTERFACE::try_overwrite(SCALING_LIST& list, const SCALING& record) {
    // Records are identified by name alone within the list that was passed in, and the search
    // stops at the first match. The caller has already chosen the list by slot and type, so a
    // record does not replace one of the other type with the same name.
    for (SCALING& old : list) {
        if (old.name != record.name) continue;
        if (s_debug_dynamic_scaling.get()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Found entry to overwrite. OLD SCALING: '%s', NEW SCALING: '%s'",
                            old.to_string().c_str(), record.to_string().c_str());
        }
        old = record;
        return true;
    }
    return false;
}

template <class MAP, class KEY>
void TBLD_SCALING_INTERFACE::update_scaling(MAP& map, const KEY& key, std::uint32_t slot, std::uint32_t slot_count,
                                            const SCALING& record) {
    // The check protects the indexing below, which assumes that each stored list has slot_count
    // entries. Lists created here have that size, and merge_archive inserts a ready list only if
    // its size matches.
    if (slot >= slot_count) TBLD_FAIL("index < vec_size");
    auto it = map.find(key);
    if (it != map.end() && record.overwrite) {
        if (s_debug_dynamic_scaling.get()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Looking for molecule scaling entries to overwrite with KEY: '%s'",
                            get_key_string(key).c_str());
        }
        SCALING_LIST& target = record.type == MULTIPLICATIVE ? it->second[slot].first : it->second[slot].second;
        // An overwriting record replaces the one with its name, or is appended if there is none.
        // With A at 1.1 in the list, an overwriting A at 1.2 leaves one record, and an overwriting
        // B leaves two. For a key not yet in the map, the flag makes no difference and the record
        // is simply stored.
        if (!try_overwrite(target, record)) target.push_back(record);
        return;
    }
    // All slots of a new key are created at once, most of them possibly empty, so that a later
    // record for another portion can be stored without resizing.
    if (it == map.end()) it = map.insert_impl(key, SLOT_LIST(slot_count)).first;
    SLOT& target = it->second[slot];
    (record.type == MULTIPLICATIVE ? target.first : target.second).push_back(record);
}

// The template is defined in this source file, so other translation units can link only against
// the instantiations listed here. A new map type needs another entry if it is used from elsewhere.
template void TBLD_SCALING_INTERFACE::update_scaling(ELEMENT_MAP&, const ELEMENT_KEY&, std::uint32_t, std::uint32_t,
                                                     const SCALING&);
template void TBLD_SCALING_INTERFACE::update_scaling(MOLECULE_MAP&, const MOLECULE_KEY&, std::uint32_t, std::uint32_t,
                                                     const SCALING&);

// ---------------------------------------------------------------- the table

void TBLD_SCALING_INTERFACE::parse_scaling_file(DEV_DEVICE_ENUM device, const std::string& csv_path,
                                                const std::string& dump_path, bool grade_revision_flag) {
    if (csv_path.empty()) {
        if (s_debug_dynamic_scaling.get()) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "No scaling file name provided. Skipping parsing.");
        }
        return;
    }
    std::vector<std::string> header;
    const TBLD_UTILS::INPUT_MAP rows =
        TBLD_UTILS::parse_input_file(device, csv_path, dump_path, header, grade_revision_flag);
    if (rows.empty()) return;

    // The device information in use: the current device's, else one made for the device.
    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    // own_info is a local object because info may point to it until the end of the function. It is
    // used when there is no current device, so that a table can also be read without one.
    const DEV_BASIC_INFO own_info(device, DEV_PART_INVALID);
    const DEV_BASIC_INFO* info = current != nullptr ? current->get_basic_info() : &own_info;
    if (info == nullptr) TBLD_FAIL("basic_info");
    const std::vector<DEV_ELEMENT_ENUM>& element_candidates = dsym_get_dev_element_enums();

    const int element_col = TBLD_UTILS::find_column(header, "ELEMENT");
    const int annotator_col = TBLD_UTILS::find_column(header, "ANNOTATOR TYPE");
    const int portion_col = TBLD_UTILS::find_column(header, "DELAY PORTION");
    const int type_col = TBLD_UTILS::find_column(header, "SCALING TYPE");
    const int sparse_col = TBLD_UTILS::find_column(header, "SPARSE TYPE");
    const int name_col = TBLD_UTILS::find_column(header, "NAME");
    // Only the first of the four value columns is looked up by name. The other three are taken
    // from the positions right after it, in the order maximum fall, minimum rise, minimum fall, so
    // the table must keep them together.
    const int rise_col = TBLD_UTILS::find_column(header, "MAX RISE");
    const int overwrite_col = TBLD_UTILS::find_column(header, "OVERWRITE");
    // SPARSE TYPE and OVERWRITE are optional and are left out of this check. Their columns are
    // tested again at each use.
    if (header.empty() || element_col < 0 || annotator_col < 0 || portion_col < 0 || type_col < 0 || name_col < 0 ||
        rise_col < 0) {
        TBLD_FAIL("Couldn't find one of the expected columns!");
    }

    TBLD_UTILS::SELECTOR_CACHE selectors;
    // Collecting the cell type names needs a walk over the device model, so it is done at the
    // first molecule row and reused afterwards. Tables without such rows do not need a model at
    // all.
    bool cell_types_collected = false;
    std::vector<std::string> cell_type_names;
    for (const auto& [corner, corner_rows] : rows) {
        for (const TBLD_INPUT_ROW& row : corner_rows) {
            const int line = row.m_line;
            // The row must reach the last of the four value columns. If MAX RISE is at index 7,
            // the values are at 7 to 10 and the row needs at least 11 cells.
            if (static_cast<int>(row.size()) < rise_col + 4) {
                TBLD_FAIL(ZOLTRA::fmt_sprintf("Invalid row length! Expected %d, but got %lu!", rise_col + 4,
                                              static_cast<unsigned long>(row.size())));
            }
            const std::string& portion_cell = row[static_cast<std::size_t>(portion_col)];
            if (portion_cell.empty()) TBLD_FAIL("Passed in empty regex!");
            const std::vector<APPLY_TO_ENUM> portions = match_enum<APPLY_TO_ENUM>(
                selectors, portion_cell, 0, APPLY_TO_COUNT, true, [](APPLY_TO_ENUM v) { return get_enum_string(v); },
                csv_path, line);
            // A row describes one delay portion, since the portion selects a single slot. An
            // expression that matches both TSU and TH is refused and has to be written as two
            // rows.
            if (portions.size() > 1) {
                TBLD_FAIL(
                    ZOLTRA::fmt_sprintf("Expected to only match with 1 apply to type, but regex '%s' matched %lu.",
                                        portion_cell, static_cast<unsigned long>(portions.size())));
            }
            const APPLY_TO_ENUM portion = portions.front();
            // This depends on the enum order: the portions from MOLECULE onwards are those keyed
            // by cell type, and the ones before it are keyed by element.
            const bool molecule = portion >= MOLECULE;

            const std::string& element_cell = row[static_cast<std::size_t>(element_col)];
            std::vector<DEV_ELEMENT_ENUM> elements;
            std::vector<CELL_TYPE> cell_types;
            if (molecule) {
                if (!cell_types_collected) {
                    const UDM_DB* udm = udm_get_device_model(info->get_device_enum());
                    if (!DEV_PART_MANAGER().test_device_trait_of(info->get_device_enum(), DEV_DEVICE_TRAIT_UDM) ||
                        udm == nullptr) {
                        TBLD_FAIL("Cell type specific derates are only available on UDM devices!");
                    }
                    for (const UDM_MODULE& module : udm->iter_modules(false)) {
                        if (module.has_trait(UDM_MODULE_TRAIT_CELL_TYPE)) {
                            cell_type_names.push_back(module.get_name(UDM_NAME_STYLE{}));
                        }
                    }
                    cell_types_collected = true;
                }
                if (element_cell.empty()) TBLD_FAIL("Passed in empty regex!");
                const TBLD_UTILS::SELECTOR& re = selectors.get(element_cell, csv_path, line);
                // No match is not an error here. cell_types then stays empty, and the row passes
                // the remaining checks without storing anything.
                for (const std::string& name : cell_type_names) {
                    if (re.matches(name)) cell_types.emplace_back(name);
                }
            } else if (TBLD_UTILS::is_match_all(element_cell)) {
                // A match-all cell is stored once under the ALL element instead of being expanded
                // to each element. Since get_scalings matches exactly, such a record is found only
                // by a key that holds s_dev_element_all.
                elements.push_back(s_dev_element_all);
            } else if (element_cell == "NONE") {
                elements.push_back(s_dev_element_none);
            } else {
                TBLD_UTILS::process_entry(elements, element_cell, element_candidates, csv_path, line, &selectors);
            }

            const std::string& annotator_cell = row[static_cast<std::size_t>(annotator_col)];
            if (annotator_cell.empty()) TBLD_FAIL("Passed in empty regex!");
            const std::vector<ANNOTATOR_ENUM> annotators = match_enum<ANNOTATOR_ENUM>(
                selectors, annotator_cell, 0, ANNOTATOR_COUNT, true,
                [](ANNOTATOR_ENUM v) { return get_enum_string(v); }, csv_path, line);
            const std::string& type_cell = row[static_cast<std::size_t>(type_col)];
            if (type_cell.empty()) TBLD_FAIL("Passed in empty regex!");
            const std::vector<TYPE_ENUM> types = match_enum<TYPE_ENUM>(
                selectors, type_cell, 0, 2, true, [](TYPE_ENUM v) { return get_enum_string(v); }, csv_path, line);
            std::vector<PTI_DELAY_SCALE_FACTOR_TYPE> sparse;
            if (sparse_col >= 0 && !row[static_cast<std::size_t>(sparse_col)].empty()) {
                const std::string& sparse_cell = row[static_cast<std::size_t>(sparse_col)];
                // The range stops before PTI_NONE, and finding no match is allowed. An empty cell,
                // a missing column or a cell that matches none of the three names all leave the
                // record's default sparse type in place.
                sparse = match_enum<PTI_DELAY_SCALE_FACTOR_TYPE>(
                    selectors, sparse_cell, 0, PTI_NONE, false,
                    [](PTI_DELAY_SCALE_FACTOR_TYPE v) { return PTI_BLOCK_SCALE_FACTORS::get_type_str(v); }, csv_path,
                    line);
                if (sparse.size() > 1) {
                    TBLD_FAIL(ZOLTRA::fmt_sprintf(
                        "Expected to only match with 1 sparse scale factor type, but regex '%s' matched %lu.",
                        sparse_cell, static_cast<unsigned long>(sparse.size())));
                }
            }
            if (types.size() > 1) {
                TBLD_FAIL(ZOLTRA::fmt_sprintf("Expected to only match with 1 scaling type, but regex '%s' matched %lu.",
                                              type_cell, static_cast<unsigned long>(types.size())));
            }

            SCALING record;
            // Names are stored in upper case so that an overwriting row finds its record whatever
            // case the table uses. try_overwrite itself compares names exactly.
            record.name = TBLD_UTILS::to_upper(row[static_cast<std::size_t>(name_col)]);
            record.type = types.front();
            if (!sparse.empty()) record.sparse_type = sparse.front();
            const std::size_t r = static_cast<std::size_t>(rise_col);
            float values[4];
            for (std::size_t i = 0; i < 4; ++i) values[i] = convert_float(row[r + i], csv_path, line);
            if (record.type == ADDITIVE) {
                // Additive cells are scaled by 1e-12 before they are stored, so a cell of 5
                // becomes 5e-12. Multiplicative factors are stored as written. The conversion does
                // not affect the neutral test below, since 0 stays 0.
                for (float& v : values) v *= 1e-12f;
            }
            record.max_rise_scale = values[0];
            record.max_fall_scale = values[1];
            record.min_rise_scale = values[2];
            record.min_fall_scale = values[3];
            record.overwrite =
                overwrite_col >= 0 && TBLD_UTILS::to_upper(row[static_cast<std::size_t>(overwrite_col)]) == "YES";

            // A neutral record would change nothing and is dropped to keep the lists short. With
            // OVERWRITE it is kept, because it can cancel an earlier record: a row named X with
            // four factors of 1 replaces an X of 1.05. The skip comes before the portion checks,
            // so a neutral row is not tested by them.
            if (is_neutral(record) && !record.overwrite) continue;
            if ((portion == TSU || portion == TH || portion == MOLECULE_TSU || portion == MOLECULE_TH) &&
                record.type == MULTIPLICATIVE) {
                TBLD_FAIL("Tsu/Th offsets can only be additive at the current time, but received type: MULTIPLICATIVE");
            }
            if (portion == TSU || portion == TH || portion == TCO || portion == MOLECULE_TSU ||
                portion == MOLECULE_TH || portion == MOLECULE_TCO) {
                // The offset portions accept a single annotator, BCM. An expression that matches
                // BCM together with others is refused as a whole, not narrowed to BCM.
                if (annotators.size() != 1 || annotators.front() != BCM) {
                    TBLD_FAIL(
                        ZOLTRA::fmt_sprintf("Tsu/Th/Tco offsets can only be applied to the BCM annotator, but "
                                            "instead received: %s",
                                            get_enum_string(annotators.front())));
                }
            }
            for (ANNOTATOR_ENUM annotator : annotators) {
                if (molecule) {
                    // The test stands outside the cell type loop, so an unsupported annotator is
                    // reported even when the row matched no cell type.
                    if (annotator == TRD || annotator == CCT) {
                        TBLD_FAIL("Molecule scalings are currently not supported for TRD and CCT delays");
                    }
                    for (const CELL_TYPE& cell_type : cell_types) {
                        // The portion is turned into a slot by subtracting the first molecule
                        // portion. MOLECULE_TH has value 8 and MOLECULE has value 6, so the record
                        // goes to slot 2. One row stores a record for each pair of annotator and
                        // cell type.
                        update_scaling(m_molecule_scale_map, MOLECULE_KEY{corner, cell_type, annotator},
                                       portion - MOLECULE, s_molecule_slots, record);
                    }
                } else {
                    for (DEV_ELEMENT_ENUM element : elements) {
                        // For elements the portion value is the slot itself, so TCO goes to slot
                        // 4. update_scaling checks it against s_element_slots.
                        update_scaling(m_scale_map, ELEMENT_KEY{corner, element, annotator}, portion, s_element_slots,
                                       record);
                    }
                }
            }
        }
    }
    if (m_scale_map.empty() && m_molecule_scale_map.empty()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No scalings found for %s", dstr_get_debug_string(device));
    }
    // The whole maps are normalized, including records merged from archives before the table. This
    // has to wait until the last row is stored, because sorting changes the order in which
    // try_overwrite would find names.
    normalize(m_scale_map);
    normalize(m_molecule_scale_map);
    if (!dump_path.empty()) {
        TBLD_UTILS::write_dump_file(dump_path, [this](std::ostream& out) { dump_scalings(out); });
    }
}

// ---------------------------------------------------------------- dump and archives

void TBLD_SCALING_INTERFACE::dump_scalings(std::ostream& out) const {
    std::vector<std::string> lines;
    auto add = [&lines](const std::string& key, const SLOT_LIST& slots, std::uint32_t first_portion) {
        for (std::uint32_t s = 0; s < slots.size(); ++s) {
            const std::string prefix =
                key + " " + get_enum_string(static_cast<APPLY_TO_ENUM>(first_portion + s)) + " -> ";
            for (const SCALING& r : slots[s].first) lines.push_back(prefix + r.to_string());
            for (const SCALING& r : slots[s].second) lines.push_back(prefix + r.to_string());
        }
    };
    for (const auto& [key, slots] : m_scale_map) add(get_key_string(key), slots, CELL);
    for (const auto& [key, slots] : m_molecule_scale_map) add(get_key_string(key), slots, MOLECULE);
    // Sorting the lines makes the dump independent of the hash maps' iteration order, so the
    // output of two runs can be compared.
    TBLD_UTILS::write_sorted_lines(out, lines);
}

void TBLD_SCALING_INTERFACE::save_scaling_map(const std::string& path) {
    if (path.empty()) TBLD_FAIL("PDB filename not specified");
    // The typed keys are turned into strings because the archive holds only string-keyed maps. The
    // slot lists are copied unchanged, so the position of a slot is part of what is saved, and so
    // is the overwrite flag of each record.
    for (const auto& [key, slots] : m_scale_map) m_ddb_scale_map[get_key_string(key)] = slots;
    for (const auto& [key, slots] : m_molecule_scale_map) m_ddb_molecule_scale_map[get_key_string(key)] = slots;
    TBLD_UTILS::write_ddb(*this, path);
}

void TBLD_SCALING_INTERFACE::load_scaling_map(DEV_DEVICE_ENUM device, const std::string& path) {
    // Loading and appending share merge_archive. The flag set here lets complete slot lists be
    // taken over in one step, which suits an archive read into maps that are still empty.
    merge_archive(device, path, true);
}

void TBLD_SCALING_INTERFACE::append_scalings_from_ddb(DEV_DEVICE_ENUM device, const std::string& path) {
    // No named archive is the usual case and simply leaves the maps as they are. When there is
    // one, its records are merged one by one with what is already loaded.
    if (!TBLD_UTILS::names_archive(path, s_debug_dynamic_scaling.get())) return;
    merge_archive(device, path, false);
}

void TBLD_SCALING_INTERFACE::merge_archive(DEV_DEVICE_ENUM device, const std::string& path, bool load) {
    const std::unique_ptr<TBLD_SCALING_INTERFACE> read =
        TBLD_UTILS::read_root<TBLD_SCALING_INTERFACE>(path, TBLD_SOURCE_UNIT, __LINE__);
    const TBLD_UTILS::PART_FILTER filter(dev_get_family_of_device(device));

    auto merge = [this, load](auto& map, const auto& key, const SLOT_LIST& slots, std::uint32_t slot_count) {
        // The shortcut needs a list of exactly slot_count entries, because update_scaling later
        // indexes it without looking at its size. It also needs a key that is not yet present. In
        // the remaining cases records are added one at a time.
        if (load && slots.size() == slot_count && !map.contains(key)) {
            map.insert_impl(key, slots);
            return;
        }
        // An archived list with fewer slots than expected fills just the first ones. Extra slots
        // do no harm while they are empty, but a record in one makes update_scaling fail. Records
        // saved with the overwrite flag replace records of the same name here too.
        for (std::uint32_t s = 0; s < slots.size(); ++s) {
            for (const SCALING& r : slots[s].first) update_scaling(map, key, s, slot_count, r);
            for (const SCALING& r : slots[s].second) update_scaling(map, key, s, slot_count, r);
        }
    };
    for (const auto& [text, slots] : read->m_ddb_scale_map) {
        std::optional<ELEMENT_KEY> key = split_key_string(text);
        if (!key) {
            // An element the device database no longer knows: the entry applies to nothing.
            msg_vdebug_impl(MSG_D_LEVEL_2, "Skipping scaling entry with unknown element (key string: %s)",
                            text.c_str());
            continue;
        }
        // The filter works on the corner inside this local key, so it has to run before the key is
        // used to merge. An entry it refuses is left out without a message.
        if (!filter.apply(std::get<0>(*key))) continue;
        merge(m_scale_map, *key, slots, s_element_slots);
    }
    // Molecule entries follow the same path but have no skip for unknown names, since
    // split_molecule_key_string builds a cell type from any token.
    for (const auto& [text, slots] : read->m_ddb_molecule_scale_map) {
        MOLECULE_KEY key = split_molecule_key_string(text);
        if (!filter.apply(std::get<0>(key))) continue;
        merge(m_molecule_scale_map, key, slots, s_molecule_slots);
    }
}
