// The device manager: which device the running program works on.
//
// A program that has opened a project makes its device current; code that
// depends on the device (the part of a location, the atom types a part
// supports) asks for it. There is at most one current device per process,
// and none at start.
//
//     DEV_BASIC_INFO info(DEV_DEVICE_SYN_J300, part);
//     DEV_DEVICE device(&info);
//     DMGR_UTILITY::set_current_device(&device);
//     const DEV_DEVICE* d = DMGR_UTILITY::get_current_device();
//     DEV_PART_ENUM p = d->get_basic_info()->get_part_enum();
//     DMGR_UTILITY::set_current_device(nullptr);
//
// The manager does not own the device: the code that makes a device current
// clears it again before the device goes away. DEV_PART_MANAGER is the
// device database's part catalogue; it holds nothing of its own here and is
// made where a caller needs the parts open for a while.
#pragma once

#include "platform/dev/dev_fwd.h"

class UDM_DB;
class DEV_PAD_INFO;
class DEV_PKG_INFO;

#include <string>
#include <vector>

// Boolean data of a device's basic information, by number (get_bool_data).
// 151: the device's family keeps no implicit LEIM map of routing entries.
enum DEV_BASIC_INFO_BOOL_DATA_ENUM : std::int32_t {
    DEV_BASIC_INFO_BOOL_NO_IMPLICIT_LEIM_MAP = 151,
};

// Integer data of a device's basic information, by number (get_int_data).
// 32: the number of z slots of one logic element.
// Traits of devices (the suite's numbers).
// 44: the device is described by a unified device model (DEV_DEVICE::get_udm_db).
enum DEV_DEVICE_TRAIT_ENUM : std::int32_t {
    DEV_DEVICE_TRAIT_USES_TIMING_ROUTING_DELAYS = 24,  // timing reads routing-delay tables (the Wyvernel II device)
    DEV_DEVICE_TRAIT_ROUTING_DELAY_AUTOFILL = 25,      // a missing routing delay is an internal error (no device)
    DEV_DEVICE_TRAIT_NO_PIN_TABLE = 41,                // the package has no pin table (the Brambleridge device 2)
    DEV_DEVICE_TRAIT_UDM = 44,
    DEV_DEVICE_TRAIT_USES_DETAILED_REDTAX_WITH_DSPF_ROUTING_MODELS =
        49,                    // redundancy-tax data (the Wyvernel II device)
    DEV_DEVICE_TRAIT_64 = 64,  // a Brambleridge device whose VIO buffers carry no parasitic data (device 610)
};

enum DEV_BASIC_INFO_INT_DATA_ENUM : std::int32_t {
    DEV_BASIC_INFO_INT_SLOTS_PER_LOGIC_ELEMENT = 32,
};

class DEV_BASIC_INFO;
// The family a device was built for inside the suite: the family of its
// basic information unless a test set another.
class DEV_BASIC_INFO_INTERNAL_FAMILY_VIEW {
  public:
    explicit DEV_BASIC_INFO_INTERNAL_FAMILY_VIEW(const DEV_BASIC_INFO* info) : m_info(info) {}
    DEV_FAMILY_ENUM get_internal_family_enum() const;

  private:
    const DEV_BASIC_INFO* m_info;
};

// Location kinds of a device's basic information (get_location_by_enum).
enum DEV_LOCATION_ENUM : std::int32_t {
    DEV_LOCATION_X = 13,
    DEV_LOCATION_Y = 14,
};

// The description of one location axis of a device: its integer datum 1 is
// the number of positions along the axis (the die's width for x, its height
// for y); every other datum answers 0.
class DEV_LOCATION_DESC {
  public:
    DEV_LOCATION_DESC() = default;
    explicit DEV_LOCATION_DESC(int size) : m_size(size) {}
    int get_int_data(int item) const { return item == 1 ? m_size : 0; }

  private:
    int m_size = 0;
};

// The basic facts of a device: its device and its part.
class DEV_BASIC_INFO {
  public:
    DEV_BASIC_INFO(DEV_DEVICE_ENUM device, DEV_PART_ENUM part) : m_device(device), m_part(part) {}
    // DEV_DEVICE_INVALID (0) means no device.
    DEV_DEVICE_ENUM get_device_enum() const { return m_device; }
    DEV_PART_ENUM get_part_enum() const { return m_part; }
    // The family of the device; DEV_FAMILY_INVALID for no device.
    DEV_FAMILY_ENUM get_family_enum() const;
    // The description of element kind `kind` (dev_element_desc.h); null for
    // a value that is no real kind. By name: the kind's symbol text ("H_WIRE").
    const DEV_ELEMENT_DESC* get_element_by_enum(DEV_ELEMENT_ENUM kind) const;
    const DEV_ELEMENT_DESC* get_element_by_string(const std::string& name) const;
    // Boolean datum `key`: true, with *value set, when the device's family
    // defines it; false, *value untouched, otherwise (no device, an unknown
    // datum). The synthetic families define datum 151 only: true for the
    // Jadeon family, false for the others.
    bool get_bool_data(DEV_BASIC_INFO_BOOL_DATA_ENUM key, bool* value) const;
    // Integer datum `key`, with the same rules. The synthetic families define
    // datum 32 (slots per logic element): 2, unless a test set another value.
    bool get_int_data(DEV_BASIC_INFO_INT_DATA_ENUM key, int* value) const;
    // Test API: datum 32 answers `value` from now on.
    void set_slots_per_logic_element(int value) { m_slots_per_logic_element = value; }
    DEV_BASIC_INFO_INTERNAL_FAMILY_VIEW get_family_view() const { return DEV_BASIC_INFO_INTERNAL_FAMILY_VIEW(this); }
    // The description of location kind `kind` (DEV_LOCATION_X, DEV_LOCATION_Y);
    // null for another kind, and for both until the die's size is known
    // (set_location_sizes; a scoped synthetic die sets it).
    const DEV_LOCATION_DESC* get_location_by_enum(std::int32_t kind) const {
        if (!m_has_locations) return nullptr;
        if (kind == DEV_LOCATION_X) return &m_x_location;
        if (kind == DEV_LOCATION_Y) return &m_y_location;
        return nullptr;
    }
    void set_location_sizes(int width, int height) {
        m_x_location = DEV_LOCATION_DESC(width);
        m_y_location = DEV_LOCATION_DESC(height);
        m_has_locations = true;
    }
    // Test API: the internal family answers `family` from now on.
    void set_internal_family_for_test(DEV_FAMILY_ENUM family) {
        m_internal_family = family;
        m_has_internal_family = true;
    }
    // Test API: the device is sold as `part` from now on.
    void set_part_for_test(DEV_PART_ENUM part) { m_part = part; }

  private:
    friend class DEV_BASIC_INFO_INTERNAL_FAMILY_VIEW;
    DEV_FAMILY_ENUM m_internal_family = DEV_FAMILY_INVALID;
    bool m_has_internal_family = false;
    DEV_DEVICE_ENUM m_device;
    DEV_PART_ENUM m_part;
    int m_slots_per_logic_element = 2;
    DEV_LOCATION_DESC m_x_location;
    DEV_LOCATION_DESC m_y_location;
    bool m_has_locations = false;
};

// An opened device; its basic information may be missing.
// The die information of a device: parts of the die's data (numbered by the
// suite) are loaded on demand. Loading records the part; the synthetic device
// has data for the parts 1 to 8, others fail to load.
class DEV_DIE_INFO {
  public:
    // Loads part `part_number` of the die data (`name`: a named subset, "" for all).
    bool load(int part_number, const char* name);
    // The same by the device database's data kind (kinds 4 and 2 among them).
    bool load_data(int kind, const char* path) { return load(kind, path); }
    bool is_loaded(int part_number) const;
    // The part numbers in the order they were first loaded.
    const std::vector<int>& get_load_order() const { return m_loaded; }
    // The die's routing-graph information (platform/dygr/dygr_route_info.h);
    // null when the device has no routing graph. Not owned: whoever installs
    // a die clears it again before the die goes away.
    virtual const DYGR_DIE_INFO* get_dygr_die_info() const { return m_dygr_die_info; }
    void set_dygr_die_info(const DYGR_DIE_INFO* die) { m_dygr_die_info = die; }
    // The location text of routing element `gid`: the routing graph's name
    // of the element, or "RE_<gid>" on a die without a routing graph.
    std::string get_location_string(DEV_GLOBAL_ID gid) const;
    virtual ~DEV_DIE_INFO() = default;

  private:
    std::vector<int> m_loaded;
    const DYGR_DIE_INFO* m_dygr_die_info = nullptr;
};

class DEV_DEVICE {
  public:
    explicit DEV_DEVICE(const DEV_BASIC_INFO* info) : m_info(info) {}
    const DEV_BASIC_INFO* get_basic_info() const { return m_info; }
    // The unified device model of the device (platform/dev/udm_db.h); null
    // for a device built without one (every device but those carrying
    // device trait 44) or without basic information.
    const UDM_DB* get_udm_db() const;
    // The die information; never null.
    DEV_DIE_INFO* get_die_info() const { return &m_die_info; }
    // The pad and package information (platform/dev/dev_pad_info.h); null
    // without basic information.
    const DEV_PAD_INFO* get_pad_info() const;
    const DEV_PKG_INFO* get_pkg_info() const;

  private:
    const DEV_BASIC_INFO* m_info;
    mutable DEV_DIE_INFO m_die_info;
};

class DMGR_UTILITY {
  public:
    // The current device; null when none is current.
    static const DEV_DEVICE* get_current_device();
    // Makes `device` current (null: none). Not owned.
    static void set_current_device(const DEV_DEVICE* device);
    // Create a device, make it current and keep it until the process ends:
    // the device of `part`, or the typical (first) part of `family`. Null when
    // the part or family has no device.
    static const DEV_DEVICE* create_device(DEV_PART_ENUM part);
    // The same with the device data to open: `info` "PART_INFO" opens the
    // part's information with its die, a synthetic die of default parameters
    // (DYGR_DIE_PARAMS) whose routing graph is made the active one and is
    // reached through the die information (dygr_get_route_info); any other
    // value opens the basic information only. `parts` names further parts to
    // open with the device; the synthetic catalogue has nothing more to open
    // for them.
    static const DEV_DEVICE* create_device(DEV_PART_ENUM part, const std::vector<DEV_PART_ENUM>& parts,
                                           const std::string& info);
    static const DEV_DEVICE* create_typical_device(DEV_FAMILY_ENUM family);

    // The timing corner of `part` for model kind `kind` (0 slow, 1 fast) at
    // the operating conditions (voltage in millivolts, temperature in degrees
    // Celsius, and a third value the synthetic device ignores): the corner of
    // that voltage and temperature when it is among the part's corners of
    // that kind; DEV_TIMING_MODEL_INVALID otherwise.
    static DEV_TIMING_MODEL_ENUM get_timing_corner_for_operating_conditions(DEV_PART_ENUM part, int kind,
                                                                            int voltage_mv, int temperature, int third);
    // The speed grade of the current device's part for timing-model kind
    // `kind` (0 slow, 1 fast); DEV_SPEED_INVALID without a current part.
    static DEV_SPEED_ENUM get_speed_enum_for_model(int kind);
    // The corner loaded for timing-model kind `kind` (0 slow, 1 fast, ...):
    // the first valid slow (kind 0, 2, 3) or fast corner of the current
    // part; DEV_TIMING_MODEL_INVALID without one.
    static DEV_TIMING_MODEL_ENUM get_loaded_timing_model_enum(int kind);
    // "<speed grade>_<voltage>_<temperature>" of the current part at
    // `corner` ("C1_900MV_85"; `kind` and `hidden` do not change it here);
    // "" without a current part.
    static std::string get_speed_grade_timing_model_string(int kind, DEV_TIMING_MODEL_ENUM corner, bool hidden);
    // The grade revision of the current part for model kind `kind`;
    // DEV_GRADE_REVISION_INVALID without a current part.
    static DEV_GRADE_REVISION_ENUM get_grade_revision_enum_for_model(int kind);
};

class DEV_PART_MANAGER {
  public:
    DEV_PART_MANAGER() = default;
    DEV_PART_MANAGER(const DEV_PART_MANAGER&) = delete;
    DEV_PART_MANAGER& operator=(const DEV_PART_MANAGER&) = delete;

    // Part names (dev_parts.def; ASCII case ignored). An unknown name is DEV_PART_INVALID.
    bool exists_part_enum_by_string(const std::string& name) const;
    DEV_PART_ENUM get_part_enum_by_string(const std::string& name) const;
    // The family and device of a part; invalid for a value that is no part.
    DEV_FAMILY_ENUM get_family_of(DEV_PART_ENUM part) const;
    DEV_DEVICE_ENUM get_device_of(DEV_PART_ENUM part) const;
    // The base device of a device: the device whose die it shares. Every
    // device of the synthetic catalogue is its own base; invalid for a value
    // that is no device.
    DEV_DEVICE_ENUM get_base_device_of(DEV_DEVICE_ENUM device) const;
    // Whether the data of `part` of `device` (`name`: a package subset, "" for any) is installed.
    bool device_is_installed(DEV_DEVICE_ENUM device, DEV_PART_ENUM part, const std::string& name) const;
    // Whether the part carries part trait `trait` (DEV_PART_TRAIT_ENUM values).
    bool test_part_trait_of(DEV_PART_ENUM part, int trait) const;
    // Whether the device carries device trait `trait` (DEV_DEVICE_TRAIT_ENUM values).
    bool test_device_trait_of(DEV_DEVICE_ENUM device, int trait) const;

    // Timing facts of a part (dev_part_timing.def); 0 (invalid) for a value
    // that is no part or a part without timing data.
    DEV_SPEED_ENUM get_speed_of(DEV_PART_ENUM part) const;
    // The speed grade of the part's fast corners; 0 when the part names none.
    DEV_SPEED_ENUM get_fast_corner_speed_of(DEV_PART_ENUM part) const;
    // `hidden`: answer a hidden marketing grade too (the synthetic parts have none).
    DEV_SPEED_ENUM get_marketing_speed_of(DEV_PART_ENUM part, bool hidden) const;
    DEV_GRADE_REVISION_ENUM get_grade_revision_of(DEV_PART_ENUM part) const;
    DEV_PACKAGE_ENUM get_pkg_of(DEV_PART_ENUM part) const;
    int get_pin_count_of(DEV_PART_ENUM part) const;
    DEV_TEMPERATURE_GRADE_ENUM get_temperature_grade_of(DEV_PART_ENUM part) const;
    // The corner sets (dev_corners_to_build.def) of a device, in order.
    std::vector<int> get_device_corners_to_build(DEV_DEVICE_ENUM device) const;
    // The parts of the family whose user name is `family_name` (ASCII case
    // ignored) in table order, filtered by package name, pin count and speed
    // grade name ("ANY" accepts every value); parts not installed are listed
    // only with `include_uninstalled`, parts not for compilation (part trait
    // 16) only with `include_not_for_compilation`.
    std::vector<DEV_PART_ENUM> filter_part_list(const std::string& family_name, const std::string& package,
                                                const std::string& pin_count, const std::string& speed,
                                                bool include_uninstalled, bool include_not_for_compilation) const;
};
