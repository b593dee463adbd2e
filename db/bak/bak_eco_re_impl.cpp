// Routing-element name remapping: the metadata lookup, the mapping singleton
// and its rewrite of routing-constraint choices (see bak_eco_re_impl.h).
#include "db/bak/bak_eco_re_impl.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/bak/bak_msgs.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_text_file.h"
#include "platform/gen/gen_string.h"
#include "platform/genv/gen_data_path.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/rcio/rcf_drl_rcf_wrapper.h"
#include "platform/rcio/rcf_interface.h"
#include "platform/ver/ver.h"

// Loads a table of renamed routing elements and applies it to routing constraints already in
// memory. BAK_ECO_RE::create turns a version index and part name into a file path through
// BAK_ECO_META_UTIL, then builds the one instance, which takes its device description first and
// parses the mapping file second, because parsing names needs that description. Text names and
// constraint choices are both reduced to RE_ELEMENT_KEY, so a choice can be looked up directly in
// the map filled from the file. The static s_instance_impl is the shared state: create sets it,
// get hands it out and destroy clears it. Failed lookups end in a null instance, whereas malformed
// metadata throws out of create before an instance exists.
#define BAK_ECO_RE_FAIL(text) ::MSG_INTERNAL_ERROR::report((text), "BAK", "db/bak/bak_eco_re_impl", __LINE__)
// The loop wrapper makes the check a single statement, usable in an unbraced if/else. Being a
// macro, it lets __LINE__ give the line of the failed check rather than that of a shared helper.
#define BAK_ECO_RE_CHECK(condition, text) \
    do {                                  \
        if (!(condition)) [[unlikely]] {  \
            BAK_ECO_RE_FAIL(text);        \
        }                                 \
    } while (false)

namespace {

MEM_INITIALIZER s_mem_initializer("BAK");

// The letters that open the four coordinates of an element name, in order.
constexpr char RE_LOCATION_PREFIX[] = "XYZI";

// ---------------------------------------------------------------- metadata JSON
[[noreturn]] void bad_cast() { throw BAK_ECO_JSON_EXCEPTION("Bad cast"); }

// A JSON number as an int: truncated toward zero, and held to the range of
// int (a conversion of an out-of-range value would be undefined).
int json_to_int(const nlohmann::json& value) {
    // JSON booleans, strings and null are not numbers here and raise "Bad cast".
    if (!value.is_number()) bad_cast();
    // The unsigned test has to come first, because the library's is_number_integer is also true
    // for unsigned values. A value above the signed 64-bit range would otherwise be read as
    // negative. For example, 3000000000 is stored unsigned and comes back as INT_MAX.
    if (value.is_number_unsigned()) {
        std::uint64_t const v = value.get<std::uint64_t>();
        return v > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(v);
    }
    if (value.is_number_integer()) {
        std::int64_t const v = value.get<std::int64_t>();
        return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
    }
    double const v = std::trunc(value.get<double>());
    // The range is tested while the value is still a double, so the cast sees only values that
    // fit: -1.9 gives -1, and 1e20 gives INT_MAX.
    return v >= static_cast<double>(INT_MAX)   ? INT_MAX
           : v <= static_cast<double>(INT_MIN) ? INT_MIN
                                               : static_cast<int>(v);
}

// Members of an entry by type; a missing member reads as "", [] or 0.
const nlohmann::json* find_member(const nlohmann::json& entry, const char* key) {
    // The returned pointer refers into the entry itself, so it lasts only as long as the parsed
    // document does and is not changed.
    auto const it = entry.find(key);
    return it == entry.end() ? nullptr : &*it;
}

std::string read_string(const nlohmann::json& entry, const char* key) {
    const nlohmann::json* const value = find_member(entry, key);
    if (value == nullptr) return std::string();
    // A key that is present with the value null is not a missing key: it gets this far and raises
    // "Bad cast".
    if (!value->is_string()) bad_cast();
    return value->get<std::string>();
}

const nlohmann::json& read_array(const nlohmann::json& entry, const char* key) {
    // The result is a reference, so the fallback needs static lifetime; a local empty array would
    // dangle once the function returned.
    static const nlohmann::json s_empty = nlohmann::json::array();
    const nlohmann::json* const value = find_member(entry, key);
    if (value == nullptr) return s_empty;
    if (!value->is_array()) bad_cast();
    return *value;
}

int read_number(const nlohmann::json& entry, const char* key) {
    const nlohmann::json* const value = find_member(entry, key);
    return value == nullptr ? 0 : json_to_int(*value);
}

// The whole file as text; false when it does not open or cannot be read.
bool read_file(const FIO_PATH& path, std::string& text) {
    // The deleter closes the file on both returns and is not run for a null handle.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(FIO_FILE_SYSTEM::fopen(path, "rb"), &std::fclose);
    if (file == nullptr) return false;
    char buffer[8192];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, n);
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart. On false, the text may already hold the part that was read.
    return std::ferror(file.get()) == 0;
}

// ---------------------------------------------------------------- element kinds
bool is_usable_kind(DEV_ELEMENT_ENUM kind) {
    // Name parsing, choice reading and name printing share this test, so a kind refused in one is
    // refused in all three.
    return kind != 0 && kind != dsym_get_generic_dev_element_enum() && kind != dsym_get_max_dev_element_enum();
}

}  // namespace

// ==================================================================== BAK_ECO_META_UTIL
const std::string BAK_ECO_META_UTIL::BAK_DIR = "bak";
const std::string BAK_ECO_META_UTIL::META_FILE = "metadata.json";

BAK_ECO_META_UTIL::BUILD_BOUND BAK_ECO_META_UTIL::get_build_number_bound(const nlohmann::json& build) {
    if (!build.is_array()) bad_cast();
    // The size is tested before the elements, so [100, "x", 5] yields no bound and no type error,
    // while [100, "x"] raises "Bad cast". A missing "build" member arrives as an empty array and
    // also yields no bound.
    if (build.size() != 2) return std::nullopt;
    return std::make_pair(json_to_int(build[0]), json_to_int(build[1]));
}

FIO_PATH BAK_ECO_META_UTIL::get_mapping_path(int version_index, DEV_PART_ENUM part) {
    FIO_PATH const dir(gen_get_unshipped_data_fullpath(), BAK_DIR);
    FIO_PATH const meta(dir.text(), META_FILE);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Reading file: %s", meta.fullpath().c_str());
    std::string text;
    if (!read_file(meta, text)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Failed to read file: %s", meta.fullpath().c_str());
        return FIO_PATH();
    }

    // The device is settled before the JSON is parsed, so a part without a valid device returns
    // the empty path even when the metadata is malformed.
    DEV_PART_MANAGER const part_manager;
    DEV_DEVICE_ENUM const device = part_manager.get_device_of(part);
    DEV_DEVICE_ENUM const base_device = part_manager.get_base_device_of(device);
    if (!dstr_is_valid_dev_device_enum(device)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Invalid device enum %d", static_cast<int>(device));
        return FIO_PATH();
    }
    // The base device's name is preferred where there is a valid one, so metadata entries for a
    // derived device have to carry the name of its base.
    std::string device_name = dstr_get_debug_string(dstr_is_valid_dev_device_enum(base_device) ? base_device : device);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Device debug string: %s", device_name.c_str());
    gen_ascii_tolower(device_name);

    // The version index is split into a release offset and a build number, which are matched
    // separately against each entry.
    int const offset = ver_get_version_offset_from_version_index(version_index);
    int const build = ver_get_build_number_from_version_index(version_index);

    nlohmann::json entries;
    try {
        entries = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // The library's parse error is converted so that callers have a single exception type for
        // syntax errors and wrong value types alike.
        throw BAK_ECO_JSON_EXCEPTION(e.what());
    }
    if (!entries.is_array()) bad_cast();

    for (const nlohmann::json& entry : entries) {
        if (!entry.is_object()) bad_cast();
        // These members are read before the entry is matched, so a wrong type in them raises "Bad
        // cast" even for an entry of another release. The members read after the match are checked
        // only in the entry that is chosen, and entries behind it are not looked at.
        std::string const version = read_string(entry, "version");
        const nlohmann::json& build_array = read_array(entry, "build");
        std::string const entry_device = read_string(entry, "device");
        int const entry_offset = ver_get_version_offset(version);
        BUILD_BOUND const bound = get_build_number_bound(build_array);

        if (entry_offset != offset) continue;
        // With the bound (100, 203), builds 100 and 203 fit while 99 and 204 are passed over. The
        // setting is consulted only for entries that have a bound.
        if (bound && !cfg_is_on("bak_eco_re_skip_build_number_check", false) &&
            (build < bound->first || build > bound->second)) {
            continue;
        }
        // Lowercasing changes the string in place, so it works on a copy and the debug line below
        // still shows the device as the file spells it.
        std::string entry_device_lower = entry_device;
        if (gen_ascii_tolower(entry_device_lower) != device_name) continue;

        std::string const description = read_string(entry, "description");
        int const fogbugz = read_number(entry, "fogbugz");
        std::string const filename = read_string(entry, "filename");
        msg_vdebug_impl(MSG_D_LEVEL_3, "Description: %s", description.c_str());
        msg_vdebug_impl(MSG_D_LEVEL_3, "Fogbugz: %d", fogbugz);
        msg_vdebug_impl(MSG_D_LEVEL_3, "Filename: %s", filename.c_str());
        msg_vdebug_impl(MSG_D_LEVEL_3, "Version: %s", version.c_str());
        msg_vdebug_impl(MSG_D_LEVEL_3, "Device: %s", entry_device.c_str());
        return FIO_PATH(dir.text(), filename);
    }
    return FIO_PATH();
}

// ==================================================================== BAK_ECO_RE
BAK_ECO_RE_IMPL* BAK_ECO_RE::s_instance_impl = nullptr;

BAK_ECO_RE::~BAK_ECO_RE() = default;

BAK_ECO_RE* BAK_ECO_RE::create(int version_index, const std::string& part_name) {
    // Checked before any other work, so an existing instance is not overwritten and leaked.
    BAK_ECO_RE_CHECK(s_instance_impl == nullptr, "Singleton instance exists! Cannot create a new instance.");
    DEV_PART_ENUM const part = dstr_get_dev_part_enum_by_string(part_name);
    if (!(part > DEV_PART_INVALID && part < DEV_PART_GENERIC)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Invalid device part name");
        return nullptr;
    }
    FIO_PATH const path = BAK_ECO_META_UTIL::get_mapping_path(version_index, part);
    // An empty path from the lookup is tested here too, so "no entry fits" and "the named file is
    // absent" share this exit.
    if (!FIO_FILE_SYSTEM::exists(path)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "File not found: %s", path.fullpath().c_str());
        return nullptr;
    }
    s_instance_impl = new BAK_ECO_RE_IMPL;
    // The order matters: parsing names from the file requires m_basic_info, which the first call
    // sets. If either step fails, destroy also resets the static pointer, so a later create passes
    // its singleton check.
    if (!s_instance_impl->initialize_ddb_info(part) || !s_instance_impl->create_mapping_from_file(path)) {
        destroy();
        return nullptr;
    }
    return s_instance_impl;
}

BAK_ECO_RE* BAK_ECO_RE::get() { return s_instance_impl; }

void BAK_ECO_RE::destroy() {
    // The static pointer is cleared before the deletion, so get returns null while the destructor
    // runs. Without an instance this deletes null, which does nothing.
    BAK_ECO_RE_IMPL* const instance = s_instance_impl;
    s_instance_impl = nullptr;
    delete instance;
}

// ==================================================================== BAK_ECO_RE_IMPL
BAK_ECO_RE_IMPL::~BAK_ECO_RE_IMPL() {
    msg_vdebug_impl(MSG_D_LEVEL_2, "BAK_ECO_RE_IMPL DESTRUCTOR");
    m_mapping.clear();
}

bool BAK_ECO_RE_IMPL::initialize_ddb_info(DEV_PART_ENUM part) {
    if (!(part > DEV_PART_INVALID && part < DEV_PART_GENERIC)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Invalid device part name; can't load DDB");
        return false;
    }
    // A device that is already current is used as it is; the part decides the device only when
    // there is none.
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr) {
        DMGR_UTILITY::create_device(part);
        device = DMGR_UTILITY::get_current_device();
    }
    // The description is borrowed from the device and not deleted by this class, so the device has
    // to outlive the use of the mapping.
    m_basic_info = device != nullptr ? device->get_basic_info() : nullptr;
    return m_basic_info != nullptr;
}

bool BAK_ECO_RE_IMPL::create_mapping_from_file(const FIO_PATH& path) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Reading mapping file: %s", path.fullpath().c_str());
    // What is not a regular file (a folder, a FIFO) does not open; a file
    // that cannot be read to its end (a line past 1 MiB) maps nothing.
    FIO_TEXT_FILE in(path);
    // Pairs are collected first and entered into the map only after the whole file has been read,
    // so a read error halfway leaves no partial mapping. They are owned strings because the line
    // is only a view.
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string_view line;
    while (in.is_open() && in.read_line(line)) {
        // The split is at the first space. In "H_WIRE:X1Y2Z0I7 H_WIRE:X1Y2Z0I9" it is at position
        // 15, so the old name is characters 0 to 14 and the new name starts at 16. An empty line
        // has no space and is skipped like other bad lines.
        std::string_view::size_type const space = line.find(' ');
        if (space == std::string_view::npos) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Invalid routing element read in: %s", std::string(line).c_str());
            continue;
        }
        pairs.emplace_back(line.substr(0, space), line.substr(space + 1));
    }
    if (!in.ok()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Failed to read mapping file: %s", path.fullpath().c_str());
        return false;
    }
    for (const auto& [old_name, new_name] : pairs) add_re_element(old_name, new_name);
    return true;
}

void BAK_ECO_RE_IMPL::add_re_element(const std::string& old_name, const std::string& new_name) {
    std::optional<RE_ELEMENT_KEY> const old_key = get_re_element(old_name);
    std::optional<RE_ELEMENT_KEY> const new_key = get_re_element(new_name);
    if (!old_key || !new_key) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Skip invalid map item: Key: %s - Value: %s", old_name.c_str(),
                        new_name.c_str());
        return;
    }
    // Assignment overwrites, and pairs arrive in file order, so the last line for an old name
    // wins. A pair that changes kind, x, y or z is accepted here and is caught only when apply_eco
    // uses it.
    m_mapping[*old_key] = *new_key;
}

std::optional<RE_ELEMENT_KEY> BAK_ECO_RE_IMPL::get_re_element(const std::string& name) const {
    // initialize_ddb_info must have succeeded before any name is parsed, since the kind is looked
    // up in the device description.
    BAK_ECO_RE_CHECK(m_basic_info != nullptr, "m_basic_info");
    std::string::size_type const colon = name.find(':');
    if (colon == std::string::npos) return std::nullopt;
    const DEV_ELEMENT_DESC* const desc = m_basic_info->get_element_by_string(name.substr(0, colon));
    if (desc == nullptr || !is_usable_kind(desc->get_element_enum())) return std::nullopt;

    // Each coordinate runs from its letter to the next letter (the index to
    // the end); the letters are looked for in order, each after the one before.
    std::string const location = name.substr(colon + 1);
    std::string::size_type starts[4];
    std::string::size_type from = 0;
    for (int i = 0; i < 4; ++i) {
        // For "X1Y2Z0I7" the starts are 0, 2, 4 and 6, which gives the pieces "1", "2", "0" and
        // "7" below. The search is case-sensitive, and a missing or misplaced letter rejects the
        // name.
        starts[i] = location.find(RE_LOCATION_PREFIX[i], from);
        if (starts[i] == std::string::npos) return std::nullopt;
        from = starts[i] + 1;
    }
    short coordinates[4];
    for (int i = 0; i < 4; ++i) {
        std::string::size_type const begin = starts[i] + 1;
        std::string::size_type const end = i < 3 ? starts[i + 1] : location.size();
        int const value = gen_atoi(location.substr(begin, end - begin).c_str());
        // A coordinate beyond 16 bits names no element; taking its low bits
        // would map a different one.
        if (value < SHRT_MIN || value > SHRT_MAX) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Routing element coordinate out of range: %s", name.c_str());
            return std::nullopt;
        }
        coordinates[i] = static_cast<short>(value);
    }
    return RE_ELEMENT_KEY{desc->get_element_enum(), coordinates[0], coordinates[1], coordinates[2], coordinates[3]};
}

std::optional<RE_ELEMENT_KEY> BAK_ECO_RE_IMPL::get_re_element(
    const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice) const {
    // Parameters 0 to 3 are read as x, y, z and index, the same order update_re_location_params
    // writes, so keys from choices compare equal to keys from the file.
    DEV_ELEMENT_ENUM const kind = choice.get_element_type(0);
    if (!is_usable_kind(kind)) return std::nullopt;
    return RE_ELEMENT_KEY{kind, choice.get_location_param(0), choice.get_location_param(1),
                          choice.get_location_param(2), choice.get_location_param(3)};
}

std::string BAK_ECO_RE_IMPL::get_string(const RE_ELEMENT_KEY& key) const {
    if (m_basic_info == nullptr || !is_usable_kind(key.m_kind)) return std::string();
    const DEV_ELEMENT_DESC* const desc = m_basic_info->get_element_by_enum(key.m_kind);
    if (desc == nullptr) return std::string();
    // Builds the form that the name parser reads: location 1, 2, 0 with index 7 ends in
    // ":X1Y2Z0I7".
    return desc->get_string_data(DEV_ELEMENT_DESC_STRING_NAME) + ":X" + std::to_string(key.m_x) + "Y" +
           std::to_string(key.m_y) + "Z" + std::to_string(key.m_z) + "I" + std::to_string(key.m_index);
}

bool BAK_ECO_RE_IMPL::re_element_mapping_exists(const RE_ELEMENT_KEY& key) const {
    return m_mapping.find(key) != m_mapping.end();
}

const RE_ELEMENT_KEY& BAK_ECO_RE_IMPL::get_re_element_mapping(const RE_ELEMENT_KEY& elem) const {
    BAK_ECO_RE_CHECK(re_element_mapping_exists(elem), "re_element_mapping_exists(elem)");
    // The reference points into the map and stays valid until that entry is removed or the
    // instance is destroyed. The check above keeps find from returning end here.
    return m_mapping.find(elem)->second;
}

void BAK_ECO_RE_IMPL::update_re_location_params(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice,
                                                const RE_ELEMENT_KEY& key) const {
    // The kind is not written back, which is one reason apply_eco insists that old and new kinds
    // agree.
    choice.set_location_param(0, key.m_x);
    choice.set_location_param(1, key.m_y);
    choice.set_location_param(2, key.m_z);
    choice.set_location_param(3, key.m_index);
}

void BAK_ECO_RE_IMPL::apply_eco(RCF_INTERFACE_WRAPPER& rcf) {
    const RCF_DRL_LIBRARY& library = rcf_drl_library();
    if (library.factory == nullptr) BAK_ECO_RE_FAIL(library.error);
    // The factory's wrapper is only proof that the library works; it is freed
    // on every way out, internal errors included.
    std::unique_ptr<RCF_DRL_RCF_WRAPPER, RCF_DRL_RCF_WRAPPER_DELETE_FN> const wrapper(library.factory(),
                                                                                      library.destroy);
    BAK_ECO_RE_CHECK(wrapper != nullptr, "rcf");
    for (std::size_t i = 0; i < rcf.get_nets_size(); ++i) {
        RCF_INTERFACE_ROUTE_CONSTRAINT_NET* const net = rcf.get_net(i);
        // A null net is an internal error, not an entry to skip; nets before it have already been
        // rewritten by then.
        BAK_ECO_RE_CHECK(net != nullptr, "net");
        apply_eco(*net);
    }
}

void BAK_ECO_RE_IMPL::apply_eco(RCF_INTERFACE_ROUTE_CONSTRAINT_NET& net) {
    for (std::size_t i = 0; i < net.get_steps_size(); ++i) {
        RCF_INTERFACE_ROUTE_CONSTRAINT_STEP* const step = net.get_step(i);
        // Skipped before the choice count is checked, so these steps may hold any number of
        // choices.
        if (step->is_step_type(RCF_STEP_TYPE_ANY_ROUTING) || step->is_step_type(RCF_STEP_TYPE_DESTINATION)) continue;
        BAK_ECO_RE_CHECK(step->get_choices_size() == 1, "step->get_choices_size() == 1");
        RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* const choice = step->get_choice(0);

        std::optional<RE_ELEMENT_KEY> const elem = get_re_element(*choice);
        // Rewrites made to earlier steps of this net stay in place, and the caller goes on with
        // the next net.
        if (!elem) return;
        if (!re_element_mapping_exists(*elem)) continue;
        // The table is consulted once per choice and results are not followed further. With 7 -> 9
        // and 9 -> 11 in the file, index 7 becomes 9 in one pass, but a second pass over the same
        // constraints would turn it into 11, so apply this once per file read.
        RE_ELEMENT_KEY const new_elem = get_re_element_mapping(*elem);

        // The message is posted before the checks below, so a mapping they reject has already been
        // named to the user.
        std::unique_ptr<MSG_I> const msg(MSG_BAK::I::BAK_ECO_RE_CHANGED(get_string(*elem), get_string(new_elem)));
        msg->post();

        // These checks run before the choice is touched. Once they hold, only the index can
        // differ, although all four parameters are written.
        BAK_ECO_RE_CHECK(new_elem.m_kind == elem->m_kind, "Source and target routing element is different!");
        BAK_ECO_RE_CHECK(new_elem.m_x == elem->m_x, "Source and target X location for routing element is different!");
        BAK_ECO_RE_CHECK(new_elem.m_y == elem->m_y, "Source and target Y location for routing element is different!");
        BAK_ECO_RE_CHECK(new_elem.m_z == elem->m_z, "Source and target Z location for routing element is different!");
        update_re_location_params(*choice, new_elem);
    }
}

void BAK_ECO_RE_IMPL::print_mapping() const {
    // The map sorts by kind, then location, then index, so renumberings at one location come out
    // on neighbouring lines.
    for (const auto& [old_elem, new_elem] : m_mapping) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s -> %s", get_string(old_elem).c_str(), get_string(new_elem).c_str());
    }
}
