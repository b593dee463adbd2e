// The part and family tables of the synthetic device, the die information and
// the devices the device manager creates.
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dygr/dygr_route_info.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <map>
#include <mutex>
#include <strings.h>

namespace {

struct DEV_PART_ROW {
    DEV_PART_ENUM part;
    const char* name;
    DEV_DEVICE_ENUM device;
    bool installed;
    std::uint64_t traits;  // bit n: part trait n
};
// The row order matters: get_auto_default_part_of and create_typical_device both take the first
// row that fits, so reordering dev_parts.def can change which part they choose.
constexpr DEV_PART_ROW s_parts[] = {
#define DEV_PART(name, value, text, device, installed, traits) {name, text, device, installed, traits},
#include "platform/dev/dev_parts.def"
#undef DEV_PART
};

struct DEV_DEVICE_ROW {
    DEV_DEVICE_ENUM device;
    DEV_FAMILY_ENUM family;
};
constexpr DEV_DEVICE_ROW s_devices[] = {
#define DEV_DEVICE(name, value, text, family) {name, family},
#include "platform/dev/dev_devices.def"
#undef DEV_DEVICE
};

// Family traits: the families that write routing constraints, those that
// back-annotate through the A2C interface, the two VID traits, and the
// families whose reported synchronizers are all protected, and the family
// whose purely redundant fanout edges are not counted.
// The test overrides of family traits.
std::mutex& trait_override_mutex() {
    // Allocated once and not freed, so the mutex stays usable even for code that runs during
    // static destruction.
    static std::mutex* s_mutex = new std::mutex;
    return *s_mutex;
}
std::map<std::pair<int, int>, bool>& trait_overrides() {
    static auto* s_overrides = new std::map<std::pair<int, int>, bool>;
    return *s_overrides;
}

// An override for exactly this family and trait wins over the rules below, whether it says true or
// false. The lock is not recursive, so a caller must not already hold trait_override_mutex.
bool dev_family_has_trait(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait) {
    {
        std::lock_guard<std::mutex> lock(trait_override_mutex());
        auto const it = trait_overrides().find({int(family), int(trait)});
        if (it != trait_overrides().end()) return it->second;
    }
    // SUPPORTED and INSTALLED are written as "all families but these", so the marker values have
    // to be ruled out separately. The other traits name their families and need no such test.
    bool const real = family != DEV_FAMILY_INVALID && family != DEV_FAMILY_GENERIC && family != DEV_FAMILY_MAX;
    switch (trait) {
        case DEV_FAMILY_TRAIT_NOT_LISTED:
            return family == DEV_FAMILY_OSSARY;
        case DEV_FAMILY_TRAIT_SUPPORTED:
            return real && family != DEV_FAMILY_OSSARY;
        case DEV_FAMILY_TRAIT_INSTALLED:
            return real && family != DEV_FAMILY_CORVALE && family != DEV_FAMILY_QUENDAL;
        case DEV_FAMILY_TRAIT_EXCLUDED:
            return family == DEV_FAMILY_MERROWAY;
        case DEV_FAMILY_TRAIT_POWER_FILES:
            return family == DEV_FAMILY_JADEON || family == DEV_FAMILY_BRAMBLERIDGE || family == DEV_FAMILY_HALDRIN ||
                   family == DEV_FAMILY_QUENDAL || family == DEV_FAMILY_RUSKVALE || family == DEV_FAMILY_MERROWAY;
        case DEV_FAMILY_TRAIT_INSTALLABLE:
            return family == DEV_FAMILY_CORVALE;
        case DEV_FAMILY_TRAIT_RCF_SUPPORT:
            return family == DEV_FAMILY_JADEON || family == DEV_FAMILY_BRAMBLERIDGE;
        case DEV_FAMILY_TRAIT_A2C_BACK_ANNOTATION:
            return family == DEV_FAMILY_JADEON;
        case DEV_FAMILY_TRAIT_VID_EQUIVALENT_MKTG_SPEED:
            return family == DEV_FAMILY_WYVERNEL;
        case DEV_FAMILY_TRAIT_MULTIPLE_VID_VOLTAGES:
            return family == DEV_FAMILY_WYVERNEL_II;
        case DEV_FAMILY_TRAIT_FLAGS_ALL_SYNCHRONIZERS:
        case DEV_FAMILY_TRAIT_235:
            return family == DEV_FAMILY_JADEON;
    }
    // Reached by a trait number without a case above: no family carries it unless an override says
    // so.
    return false;
}

// Scans the table and returns a pointer into it, which stays valid for the whole run; null means
// no row has that value, and the callers turn that into their own "none" answer.
const DEV_PART_ROW* dev_find_part(DEV_PART_ENUM part) {
    for (const auto& row : s_parts)
        if (row.part == part) return &row;
    return nullptr;
}

const DEV_PART_ROW* dev_find_part(const std::string& name) {
    for (const auto& row : s_parts)
        if (strcasecmp(row.name, name.c_str()) == 0) return &row;
    return nullptr;
}

// The devices created by the device manager; they live until the process ends.
struct DEV_CREATED {
    // The device is built on a raw pointer to info. Members are destroyed in reverse order, so
    // info has to stay declared before device.
    std::unique_ptr<DEV_BASIC_INFO> info;
    std::unique_ptr<DEV_DEVICE> device;
    std::unique_ptr<DYGR_DIE_INFO> die;  // the die of a device opened with its part information
};
std::mutex& created_mutex() {
    static std::mutex* s_mutex = new std::mutex;
    return *s_mutex;
}
std::deque<DEV_CREATED>& created_devices() {
    static auto* s_devices = new std::deque<DEV_CREATED>;
    return *s_devices;
}

}  // namespace

DEV_FAMILY_ENUM DEV_FAMILY_MANAGER::get_family_enum_by_string(const std::string& name) {
    return dstr_get_dev_family_enum_by_string(std::string_view(name));
}

bool DEV_FAMILY_MANAGER::exists_family_enum_by_string(const std::string& name) {
    return get_family_enum_by_string(name) != DEV_FAMILY_INVALID;
}

// Wyvernel II is the one derived family. filter_family_list and create_typical_device both rely on
// this mapping.
DEV_FAMILY_ENUM DEV_FAMILY_MANAGER::get_base_family_enum(DEV_FAMILY_ENUM family) {
    return family == DEV_FAMILY_WYVERNEL_II ? DEV_FAMILY_WYVERNEL : family;
}

bool DEV_FAMILY_MANAGER::test_trait_of(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait) {
    return dev_family_has_trait(family, trait);
}

void DEV_FAMILY_MANAGER::filter_family_list(DEV_FAMILY_ENUM base_family,
                                            std::vector<DEV_FAMILY_TRAIT_ENUM> const& traits, bool installed_only,
                                            bool skip_excluded, std::vector<DEV_FAMILY_ENUM>& out) {
    out.clear();
    static constexpr DEV_FAMILY_ENUM s_families[] = {
#define DEV_FAMILY(name, value, text) name,
#include "platform/dev/dev_families.def"
#undef DEV_FAMILY
    };
    for (DEV_FAMILY_ENUM const family : s_families) {
        if (!dstr_is_valid_dev_family_enum(family)) continue;
        // With Wyvernel as the base, both Wyvernel and Wyvernel II pass. With Wyvernel II as the
        // base nothing passes, since its own base is Wyvernel.
        if (base_family != DEV_FAMILY_INVALID && get_base_family_enum(family) != base_family) continue;
        if (installed_only && !dev_family_has_trait(family, DEV_FAMILY_TRAIT_INSTALLED)) continue;
        if (skip_excluded && dev_family_has_trait(family, DEV_FAMILY_TRAIT_EXCLUDED)) continue;
        // An empty trait list leaves this true, so the family is then chosen by the tests above
        // alone.
        bool every = true;
        for (DEV_FAMILY_TRAIT_ENUM const trait : traits) every = every && dev_family_has_trait(family, trait);
        if (every) out.push_back(family);
    }
}

// The family is compared as given, without going through get_base_family_enum, so a derived family
// finds only parts whose device row names that family itself.
DEV_PART_ENUM DEV_FAMILY_MANAGER::get_auto_default_part_of(DEV_FAMILY_ENUM family) {
    for (const auto& row : s_parts)
        if (dev_get_family_of_device(row.device) == family && row.installed &&
            (row.traits & (std::uint64_t{1} << DEV_PART_TRAIT_NOT_FOR_COMPILATION)) == 0)
            return row.part;
    return DEV_PART_INVALID;
}

// The version text is left untouched when the answer is false.
bool DEV_FAMILY_MANAGER::get_end_support_sw_version_of(DEV_FAMILY_ENUM family, std::string& version) {
    if (family != DEV_FAMILY_WYVERNEL_II) return false;
    version = "19.4";
    return true;
}

// Setting the same pair again replaces the earlier value. The override applies to the whole
// process, so a test that leaves it set affects whatever runs after it.
void DEV_FAMILY_MANAGER::set_trait_for_test(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait, bool on) {
    std::lock_guard<std::mutex> lock(trait_override_mutex());
    trait_overrides()[{int(family), int(trait)}] = on;
}

void DEV_FAMILY_MANAGER::clear_trait_overrides_for_test() {
    std::lock_guard<std::mutex> lock(trait_override_mutex());
    trait_overrides().clear();
}

bool dstr_exists_dev_part_enum_by_string(const std::string& name) { return dev_find_part(name) != nullptr; }

std::string dstr_get_user_string(DEV_FAMILY_ENUM family) {
    if (family == DEV_FAMILY_INVALID || family == DEV_FAMILY_GENERIC || family == DEV_FAMILY_MAX) return std::string();
    const char* name = dstr_get_debug_string(family);
    // Numbers that are no family are recognised by the "<unknown>" text of dstr_get_debug_string,
    // so this comparison has to follow any change to that text.
    return std::string(name) == "<unknown>" ? std::string() : std::string(name);
}

std::string dstr_get_user_string(DEV_DEVICE_ENUM device) {
    return dstr_is_valid_dev_device_enum(device) ? std::string(dstr_get_debug_string(device)) : std::string();
}

std::string dstr_get_part_string(DEV_PART_ENUM part) {
    const DEV_PART_ROW* row = dev_find_part(part);
    return row != nullptr ? row->name : "";
}

DEV_FAMILY_ENUM dev_get_family_of_device(DEV_DEVICE_ENUM device) {
    for (const auto& row : s_devices)
        if (row.device == device) return row.family;
    return DEV_FAMILY_INVALID;
}

bool DEV_PART_MANAGER::exists_part_enum_by_string(const std::string& name) const {
    return dev_find_part(name) != nullptr;
}

DEV_PART_ENUM DEV_PART_MANAGER::get_part_enum_by_string(const std::string& name) const {
    const DEV_PART_ROW* row = dev_find_part(name);
    return row != nullptr ? row->part : DEV_PART_INVALID;
}

DEV_FAMILY_ENUM DEV_PART_MANAGER::get_family_of(DEV_PART_ENUM part) const {
    const DEV_PART_ROW* row = dev_find_part(part);
    return row != nullptr ? dev_get_family_of_device(row->device) : DEV_FAMILY_INVALID;
}

DEV_DEVICE_ENUM DEV_PART_MANAGER::get_device_of(DEV_PART_ENUM part) const {
    const DEV_PART_ROW* row = dev_find_part(part);
    return row != nullptr ? row->device : DEV_DEVICE_INVALID;
}

// Each valid device is its own base device.
DEV_DEVICE_ENUM DEV_PART_MANAGER::get_base_device_of(DEV_DEVICE_ENUM device) const {
    return dstr_is_valid_dev_device_enum(device) ? device : DEV_DEVICE_INVALID;
}

// The part has to belong to the given device as well as be installed; an installed part of another
// device gives false. The text argument has no influence.
bool DEV_PART_MANAGER::device_is_installed(DEV_DEVICE_ENUM device, DEV_PART_ENUM part, const std::string&) const {
    const DEV_PART_ROW* row = dev_find_part(part);
    return row != nullptr && row->device == device && row->installed;
}

bool DEV_PART_MANAGER::test_part_trait_of(DEV_PART_ENUM part, int trait) const {
    const DEV_PART_ROW* row = dev_find_part(part);
    // The range test has to come before the shift, because shifting a 64-bit value by a negative
    // count or by 64 and more is undefined. Trait 43 tests bit 43, which is why the mask is built
    // from a 64-bit one.
    return row != nullptr && trait >= 0 && trait < 64 && (row->traits & (std::uint64_t{1} << trait)) != 0;
}

// Accepts part numbers 1 to 8 and records each once, so loading a number again succeeds without a
// second entry. The text argument is not used.
bool DEV_DIE_INFO::load(int part_number, const char*) {
    if (part_number < 1 || part_number > 8) return false;
    if (!is_loaded(part_number)) m_loaded.push_back(part_number);
    return true;
}

bool DEV_DIE_INFO::is_loaded(int part_number) const {
    return std::find(m_loaded.begin(), m_loaded.end(), part_number) != m_loaded.end();
}

const DEV_DEVICE* DMGR_UTILITY::create_device(DEV_PART_ENUM part) { return create_device(part, {}, ""); }

// Each call makes a new device, even for a part that was opened before, and the list of created
// devices keeps ownership: callers must not delete the result. An unknown part gives null and
// leaves the current device as it was.
const DEV_DEVICE* DMGR_UTILITY::create_device(DEV_PART_ENUM part, const std::vector<DEV_PART_ENUM>& /*parts*/,
                                              const std::string& info) {
    const DEV_PART_ROW* row = dev_find_part(part);
    if (row == nullptr) return nullptr;
    // Held to the end of the function, so the order of the list and the choice of the current
    // device agree when several threads create devices.
    std::lock_guard<std::mutex> lock(created_mutex());
    DEV_CREATED created;
    created.info = std::make_unique<DEV_BASIC_INFO>(row->device, row->part);
    created.device = std::make_unique<DEV_DEVICE>(created.info.get());
    if (info == "PART_INFO") {
        // The part's information includes its die: the synthetic grid of
        // default parameters, whose routing graph becomes the active one.
        created.die = std::make_unique<DYGR_DIE_INFO>();
        created.device->get_die_info()->set_dygr_die_info(created.die.get());
        const DYGR_DIE_PARAMS params;  // the die's size answers the location descriptions
        created.info->set_location_sizes(params.m_x_extent, params.m_y_extent);
    }
    const DEV_DEVICE* device = created.device.get();
    // Moving the entry hands over the unique_ptrs but not the objects they own, so the raw
    // pointers taken above stay valid. The device becomes current only once the list owns it.
    created_devices().push_back(std::move(created));
    set_current_device(device);
    return device;
}

bool dstr_is_valid_dev_part_enum(DEV_PART_ENUM part) { return dev_find_part(part) != nullptr; }

// Maps the family to its base first, so Wyvernel II gets the first installed part of Wyvernel.
// Unlike get_auto_default_part_of it does not look at DEV_PART_TRAIT_NOT_FOR_COMPILATION. On
// success the new device also becomes the current one.
const DEV_DEVICE* DMGR_UTILITY::create_typical_device(DEV_FAMILY_ENUM family) {
    for (const auto& row : s_parts)
        if (dev_get_family_of_device(row.device) == DEV_FAMILY_MANAGER::get_base_family_enum(family) && row.installed)
            return create_device(row.part);
    return nullptr;
}

DEV_FAMILY_ENUM DEV_BASIC_INFO::get_family_enum() const { return dev_get_family_of_device(m_device); }

// An internal family set on the info takes precedence over the family of its device; a view
// without an info answers DEV_FAMILY_INVALID.
DEV_FAMILY_ENUM DEV_BASIC_INFO_INTERNAL_FAMILY_VIEW::get_internal_family_enum() const {
    if (m_info == nullptr) return DEV_FAMILY_INVALID;
    return m_info->m_has_internal_family ? m_info->m_internal_family : m_info->get_family_enum();
}
