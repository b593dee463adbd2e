// The delay corner manager: its stored form, the process's manager and how
// it is loaded, corner strings and checks, the supported devices and the
// cache of loaded tables; the unit's load-time state (the corner-manager
// mutex and the flag of "dspf_override_cct_corner").
#include "ddb/dspf/dspf_delay_corner_manager.h"

#include <cctype>
#include <iostream>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_read_error.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/thr/thr.h"
#include "platform/zoltra/zoltra_fmt.h"

// Keeps one process-wide delay corner manager, built on first demand from the current family's
// archive and kept until it is destroyed. Getting the manager, setting its device, clearing its
// cache and destroying it all pass through one mutex created at load time. Corner strings are the
// keys of the stored maps: one function composes them and the checks look them up or scan their
// device prefix. The device served is not part of the archive, so loading must set it before any
// corner string is built. Clearing the table cache drops only the strong references, so a table
// still used elsewhere survives.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_delay_corner_manager"

namespace {

// Statics of one source file are constructed from top to bottom, so this object exists before the
// flag and the mutex below it.
MEM_INITIALIZER s_mem_initializer("DSPF");
const bool s_override_cct_corner = cfg_is_on("dspf_override_cct_corner", false);

// Ties the mutex to the lifetime of the unit's statics. Every manager takes this mutex in its
// destructor, so a manager has to be destroyed before these statics are.
struct MUTEX_OWNER {
    THR_MUTEX* const m_mutex = thr_mutex_create();
    ~MUTEX_OWNER() { thr_mutex_destroy(m_mutex); }
};
MUTEX_OWNER s_corner_manager_mutex;

}  // namespace

// Copies the pointer out of the owner, which must therefore be defined above; defined earlier,
// this would copy a null. Static initialisers of other units cannot count on it being set yet.
THR_MUTEX* const dspf_trd_corner_manager_mutex = s_corner_manager_mutex.m_mutex;

bool dspf_override_cct_corner() { return s_override_cct_corner; }

// A constant initialiser, so the pointer is already null before any static constructor runs. It is
// a plain pointer: nothing in this unit deletes the manager at exit.
DSPF_DELAY_CORNER_MANAGER* dspf_trd_corner_manager = nullptr;

namespace {

// The manager lock for one scope (re-entrant for its holder).
struct MANAGER_LOCK {
    MANAGER_LOCK() { thr_mutex_lock(dspf_trd_corner_manager_mutex); }
    ~MANAGER_LOCK() { thr_mutex_unlock(dspf_trd_corner_manager_mutex); }
    // A copied lock would unlock the mutex a second time for a single lock.
    MANAGER_LOCK(const MANAGER_LOCK&) = delete;
    MANAGER_LOCK& operator=(const MANAGER_LOCK&) = delete;
};

}  // namespace

// The pointer is cleared first and the members are torn down after this body, when the lock is
// already released. A request arriving in between finds null instead of a half-destroyed manager.
DSPF_DELAY_CORNER_MANAGER::~DSPF_DELAY_CORNER_MANAGER() {
    MANAGER_LOCK lock;
    dspf_trd_corner_manager = nullptr;
}

// The null test and the load happen under one lock, so two threads asking at once get the same
// manager and the archive is read once. The lock is held during the whole read, and other callers
// wait for it.
DSPF_DELAY_CORNER_MANAGER* DSPF_DELAY_CORNER_MANAGER::get_dspf_delay_corner_manager() {
    MANAGER_LOCK lock;
    if (dspf_trd_corner_manager == nullptr) {
        const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
        // Without a current device, or without its basic info, the value-initialised enum stands
        // for "no device" and is caught below.
        const DEV_DEVICE_ENUM device = current != nullptr && current->get_basic_info() != nullptr
                                           ? current->get_basic_info()->get_device_enum()
                                           : DEV_DEVICE_ENUM{};
        DEV_DEVICE_ENUM base = DEV_PART_MANAGER().get_base_device_of(device);
        // A device without a separate base device serves as its own base.
        if (base == DEV_DEVICE_ENUM{}) base = device;
        if (base == DEV_DEVICE_ENUM{}) DSPF_FAIL("Could not find device enum");
        // Assigned only once loaded: a failed load leaves no manager.
        DSPF_DELAY_CORNER_MANAGER* loaded = load_corner_manager(base);
        dspf_trd_corner_manager = loaded;
    }
    return dspf_trd_corner_manager;
}

// The family, and so the archive, comes from the current device when there is one; the argument
// decides the family only when there is none. Takes no lock itself: get_dspf_delay_corner_manager
// calls it while holding the manager lock.
DSPF_DELAY_CORNER_MANAGER* DSPF_DELAY_CORNER_MANAGER::load_corner_manager(DEV_DEVICE_ENUM device) {
    const DEV_DEVICE* current = DMGR_UTILITY::get_current_device();
    const DEV_FAMILY_ENUM family = current != nullptr && current->get_basic_info() != nullptr
                                       ? current->get_basic_info()->get_family_enum()
                                       : dev_get_family_of_device(device);
    std::string path;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(family, path);
    std::string family_name = dstr_get_debug_string(family);
    // Lower-cases the family for the file name: a family with the debug name "ABC" reads "<ddb
    // path>/ddb_abc_trd_corner_mapping". The cast to unsigned char is needed because tolower is
    // undefined for negative char values.
    for (char& c : family_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    path += "/ddb_" + family_name + "_trd_corner_mapping";

    DSPF_DELAY_CORNER_MANAGER* result = dspf_read_archive<DSPF_DELAY_CORNER_MANAGER>(path.c_str()).release();
    // Sets the fields directly, since the archive does not carry them. From here on
    // set_device_enum refuses this manager.
    result->m_device_enum = device;
    result->m_device_enum_set = true;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Device, user=%s, debug=%s", dstr_get_user_string(device).c_str(),
                    dstr_get_debug_string(device));
    return result;
}

void DSPF_DELAY_CORNER_MANAGER::set_device_enum(DEV_DEVICE_ENUM device) {
    MANAGER_LOCK lock;
    // A separate flag records the setting, so even a stored zero enum counts as set.
    if (m_device_enum_set) DSPF_FAIL("Device enum cannot be set more than once for TRD corner manager");
    m_device_enum = device;
    m_device_enum_set = true;
}

// The fields and single spaces must match the keys that the mapping parser builds, or no lookup
// succeeds. For device "D1", speed "S2", voltage "V1", 85 and grade "G0" the key is "D1 S2 V1 85
// G0".
std::string DSPF_DELAY_CORNER_MANAGER::get_velmora_corner_string_from_enums(
    DEV_SPEED_ENUM speed, DEV_VOLTAGE_ENUM voltage, int temperature, DEV_GRADE_REVISION_ENUM grade_revision) const {
    return ZOLTRA::fmt_sprintf("%s %s %s %d %s", dstr_get_debug_string(m_device_enum), dstr_get_debug_string(speed),
                               dstr_get_debug_string(voltage), temperature, dstr_get_debug_string(grade_revision));
}

bool DSPF_DELAY_CORNER_MANAGER::check_corner(const std::string& corner) const {
    return m_velmora_corner_to_ice_corners.contains(corner);
}

bool DSPF_DELAY_CORNER_MANAGER::check_corner(DEV_SPEED_ENUM speed, DEV_VOLTAGE_ENUM voltage, int temperature,
                                             DEV_GRADE_REVISION_ENUM grade_revision) const {
    return check_corner(get_velmora_corner_string_from_enums(speed, voltage, temperature, grade_revision));
}

// Looks for the bare device key, which the mapping parser records from four-column lines.
bool DSPF_DELAY_CORNER_MANAGER::check_tblp_corner() const { return check_corner(dstr_get_debug_string(m_device_enum)); }

bool DSPF_DELAY_CORNER_MANAGER::is_current_device_supported() const {
    // The trailing space ends the device name: "D1 " matches "D1 S2 V1 85 G0" but neither "D10 S2
    // V1 85 G0" nor the bare key "D1".
    const std::string prefix = std::string(dstr_get_debug_string(m_device_enum)) + " ";
    for (const auto& entry : m_velmora_corner_to_ice_corners) {
        if (entry.first.compare(0, prefix.size(), prefix) == 0) return true;
    }
    return false;
}

KTL_HASH_SET_LITE<DEV_DEVICE_ENUM> DSPF_DELAY_CORNER_MANAGER::get_list_of_supported_devices() const {
    KTL_HASH_SET_LITE<DEV_DEVICE_ENUM> devices;
    for (const auto& entry : m_velmora_corner_to_ice_corners) {
        // A bare device key has no space, so find gives npos and substr returns the whole key.
        devices.insert(dstr_get_dev_device_enum_by_string(entry.first.substr(0, entry.first.find(' '))));
    }
    return devices;
}

// Tests the fields in key order and reports only the first bad one. Each field is checked on its
// own; whether the family builds the combination is for the parser to decide. Returning text lets
// the parser raise it as a read error with a line number, while assert_valid_velmora_corner raises
// an internal error.
std::string DSPF_DELAY_CORNER_MANAGER::velmora_corner_problem(const std::string& device, const std::string& speed,
                                                              const std::string& voltage,
                                                              const std::string& temperature,
                                                              const std::string& grade_revision) const {
    if (!dstr_exists_dev_device_enum_by_string(device))
        return ZOLTRA::fmt_sprintf("Invalid device in corner mapping file %s", device.c_str());
    if (!dstr_exists_dev_speed_enum_by_string(speed))
        return ZOLTRA::fmt_sprintf("Invalid speedgrade in corner mapping file %s", speed.c_str());
    if (!dstr_exists_dev_voltage_enum_by_string(voltage))
        return ZOLTRA::fmt_sprintf("Invalid voltage in corner mapping file %s", voltage.c_str());
    if (!is_integer(temperature))
        return ZOLTRA::fmt_sprintf("Invalid temperature in corner mapping file %s", temperature.c_str());
    if (!dstr_exists_dev_grade_revision_enum_by_string(grade_revision))
        return ZOLTRA::fmt_sprintf("Invalid grade revision in corner mapping file %s", grade_revision.c_str());
    return std::string();
}

void DSPF_DELAY_CORNER_MANAGER::assert_valid_velmora_corner(const std::string& device, const std::string& speed,
                                                            const std::string& voltage, const std::string& temperature,
                                                            const std::string& grade_revision) const {
    const std::string problem = velmora_corner_problem(device, speed, voltage, temperature, grade_revision);
    if (!problem.empty()) DSPF_FAIL(problem);
}

void DSPF_DELAY_CORNER_MANAGER::clear_loaded_corners(bool keep_default_tables) {
    MANAGER_LOCK lock;
    // With no manager there is no cache, and none is loaded just to be cleared.
    if (dspf_trd_corner_manager != nullptr) dspf_trd_corner_manager->clear_loaded_corners_internal(keep_default_tables);
}

// Takes no lock, so the caller must hold the manager lock, as clear_loaded_corners does.
void DSPF_DELAY_CORNER_MANAGER::clear_loaded_corners_internal(bool keep_default_tables) {
    for (auto& [corner, table] : m_loaded_corners) {
        if (keep_default_tables && (corner == "physrep_delays_tblp" || corner == "physrep_delays_red_tax")) continue;
        // Frees the table if the cache was its last owner. Otherwise the weak reference beside it
        // can still reach the table while others hold it.
        table.first.reset();
    }
}

void DSPF_DELAY_CORNER_MANAGER::print_loaded_corners() const {
    std::cout << "Printing loaded corners" << std::endl;
    for (const auto& [corner, table] : m_loaded_corners) {
        // Both counts are numbers of shared owners, since use_count of a weak pointer reports
        // those too. A cached table held by two others prints 3 and 3; after a clear it prints 0
        // with a null address, and 2.
        std::cout << "Corner " << corner << " is loaded with " << table.first.use_count() << " instances at address "
                  << static_cast<const void*>(table.first.get()) << ". Weak count is " << table.second.use_count()
                  << std::endl;
    }
}

// Transfers the members in this fixed order, so changing the list changes the archive's form. The
// device, its flag and the table cache are left out, and load_corner_manager fills in the first
// two after reading.
void DSPF_DELAY_CORNER_MANAGER::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_ice_corners);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_scale_factor_ids);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_scale_factor_ids_by_dev_elem);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_sigma_factor_ids);
    PDB_XFR_MEMBER(segment, m_scale_factors);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_scale_factors);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_scale_factors_by_dev_elem);
    PDB_XFR_MEMBER(segment, m_sigma_factors);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_sigma_factors);
    PDB_XFR_MEMBER(segment, m_scale_factor_id_to_class);
    PDB_XFR_MEMBER(segment, m_scale_factor_id_to_dev_elem);
    PDB_XFR_MEMBER(segment, m_sigma_factor_id_to_class);
    segment.end_object();
}
