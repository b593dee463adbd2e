// TDB_TIMING_MODEL: the key that names one timing corner.
//
// A key is the device family, the speed grade the delays were characterised
// for (the core speed grade), the part's marketing speed grade, the model
// kind (slow, fast, fastest-slow, typical), the supply voltage in millivolts
// and the temperature in degrees Celsius, plus two flags (power corner,
// hold-only corner). Equality, hash and order use the six numbers only; the
// flags ride along. Corners (tdb_corner.h) and the corner manager are keyed
// by it; file names and debug output print it (get_debug_string).
//
//     TDB_TIMING_MODEL slow(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_SLOW_MODEL, 900, 85);
//     slow.is_initialized();                         // true
//     slow.get_debug_string();                       // "C1_slow_900mv_85c"
//     TDB_TIMING_MODEL fast;
//     fast.set_family_speed_and_type(part, DAT_FAST_MODEL);
//     fast.set_voltage_and_temperature(DEV_TIMING_MODEL_900MV_0C);
//
// The static services list the keys valid for a device part (by kind, at
// temperatures, within a temperature range, across compatible parts),
// validate a key against a part and apply the VID (voltage identification)
// and hold-only rules. All device knowledge comes from the device database
// (platform/dev); this unit fixes which questions are asked and what is done
// with the answers. Keys are plain values.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "tsm/tdb/tdb_fwd.h"

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

class CMP_FACADE;

// Timing-model kinds.
enum dat_timing_models : std::int32_t {
    DAT_INVALID_MODEL = -1,
    DAT_SLOW_MODEL = 0,
    DAT_FAST_MODEL = 1,
    DAT_FASTEST_SLOW_MODEL = 2,
    DAT_TYPICAL_MODEL = 3,
};

class TDB_TIMING_MODEL : public PDB_OBJECT {
  public:
    static constexpr int s_unset = 2147483647;

    // Uninitialised: family, speed grades 0, kind -1, voltage and temperature unset.
    TDB_TIMING_MODEL() = default;
    TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models type);
    // These four apply the hold-only rule with the voltage.
    TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models type, int voltage_mv,
                     int temperature);
    TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, DEV_SPEED_ENUM mktg_core_speed,
                     dat_timing_models type, int voltage_mv, int temperature);
    TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models type, DEV_VOLTAGE_ENUM voltage,
                     int temperature);
    TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, DEV_SPEED_ENUM mktg_core_speed,
                     dat_timing_models type, DEV_VOLTAGE_ENUM voltage, int temperature);
    TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models type,
                     DEV_TIMING_MODEL_ENUM corner);

    // ------------------------------------------------------------ setters
    void set_voltage(DEV_VOLTAGE_ENUM voltage);
    // Voltage and temperature of a device corner; a corner without voltage
    // leaves the voltage unset (and the hold-only flag as it was).
    void set_voltage_and_temperature(DEV_TIMING_MODEL_ENUM corner);
    // Kind, family and marketing grade of the part, and the part's speed grade for the kind.
    void set_family_speed_and_type(DEV_PART_ENUM part, dat_timing_models type);
    // Recomputes the hold-only flag for a voltage (see the unit for the rule).
    void set_hold_only_corner(int voltage_mv);

    // ------------------------------------------------------------ queries
    bool is_initialized() const {
        return m_speed != 0 && m_family != 0 && m_type != DAT_INVALID_MODEL && m_voltage != s_unset &&
               m_temperature != s_unset;
    }
    DEV_TIMING_MODEL_ENUM get_corner() const;
    // Empty for an uninitialised key; the lower-case voltage name when it
    // starts with 'v' or 'f'; otherwise the millivolts and `suffix`.
    void get_voltage_string(std::string& out, const std::string& suffix) const;
    std::string get_debug_string() const;
    std::string get_descriptive_string() const;
    bool is_valid_for_part(DEV_PART_ENUM part) const;

    bool operator==(const TDB_TIMING_MODEL& other) const {
        return m_family == other.m_family && m_speed == other.m_speed && m_mktg_core_speed == other.m_mktg_core_speed &&
               m_type == other.m_type && m_voltage == other.m_voltage && m_temperature == other.m_temperature;
    }
    bool operator!=(const TDB_TIMING_MODEL& other) const { return !(*this == other); }
    // Lexicographic over the six numbers, each signed.
    bool operator<(const TDB_TIMING_MODEL& other) const;

    // Stored form (both directions): the eight members in order.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_TIMING_MODEL> s_thunk;

    // ------------------------------------------------------------ static services
    // Digits only: the signed 32-bit number they spell; else a voltage name of
    // the device database. False, output unchanged, for an empty text, a
    // number outside the signed 32-bit range or an unknown name.
    static bool get_voltage_in_mv_from_string(const std::string& text, int* mv);
    static bool is_vid_voltage(DEV_FAMILY_ENUM family, DEV_VOLTAGE_ENUM voltage);
    static DEV_VOLTAGE_ENUM get_vid_voltage(DEV_SPEED_ENUM speed, DEV_PART_ENUM part);
    static DEV_VOLTAGE_ENUM get_itd_voltage(int voltage_mv, DEV_PART_ENUM part);
    static void get_vid_speed_grades(DEV_SPEED_ENUM speed, DEV_VOLTAGE_ENUM voltage, std::vector<DEV_SPEED_ENUM>& out,
                                     DEV_FAMILY_ENUM family);
    static DEV_SPEED_ENUM get_equivalent_mktg_speed_enum(DEV_SPEED_ENUM speed);
    // The part's speed grade for a kind (fast: the fast-corner grade, else
    // the grade `tdb_override_fast_model` names, else 47).
    static DEV_SPEED_ENUM get_speed_for_type(DEV_PART_ENUM part, dat_timing_models type);

    static TDB_TIMING_MODEL create_default_timing_model(CMP_FACADE* facade, dat_timing_models type,
                                                        bool return_uninitialized_timing_model_on_error);
    static TDB_TIMING_MODEL create_power_corner_timing_model(CMP_FACADE* facade);

    static std::vector<TDB_TIMING_MODEL> get_list_of_timing_models(DEV_PART_ENUM part, dat_timing_models type);
    static std::vector<TDB_TIMING_MODEL> get_list_of_timing_models(DEV_PART_ENUM part);
    static std::vector<TDB_TIMING_MODEL> get_list_of_timing_models_corners_at_temperatures(
        DEV_PART_ENUM part, dat_timing_models type, int min_temperature_in_degrees_c, int max_temperature_in_degrees_c);
    static std::vector<TDB_TIMING_MODEL> get_list_of_timing_models_corners_within_range(
        DEV_PART_ENUM part, dat_timing_models type, int voltage_mv, int min_temperature_in_degrees_c,
        int max_temperature_in_degrees_c, bool flag);
    using CORNER_TO_BUILD = std::tuple<DEV_SPEED_ENUM, DEV_VOLTAGE_ENUM, DEV_GRADE_REVISION_ENUM, int>;
    static void get_corners_to_build(DEV_DEVICE_ENUM device, std::vector<CORNER_TO_BUILD>& out);
    static void get_list_of_all_timing_models(DEV_PART_ENUM part, std::vector<DEV_PART_ENUM>& parts,
                                              std::vector<TDB_TIMING_MODEL>& models, DEV_PART_ENUM preferred_part);

    // Members in stored order.
    DEV_FAMILY_ENUM m_family = DEV_FAMILY_INVALID;
    DEV_SPEED_ENUM m_speed = DEV_SPEED_INVALID;
    DEV_SPEED_ENUM m_mktg_core_speed = DEV_SPEED_INVALID;
    dat_timing_models m_type = DAT_INVALID_MODEL;
    std::int32_t m_voltage = s_unset;
    std::int32_t m_temperature = s_unset;
    bool m_is_power_corner = false;
    bool m_is_hold_only_corner = false;
};

// Hash and equality of keys for the hash containers (ktl/ktl_ops.h).
struct TDB_TIMING_MODEL_OPS {
    static std::uint32_t hash(const TDB_TIMING_MODEL& model);
    static bool equal(const TDB_TIMING_MODEL& a, const TDB_TIMING_MODEL& b) { return a == b; }
};
