// The value types of the family timing models: delays, switches, wire
// classes and paths.
//
// - FDI_DELAY: one routing delay as eight floats in seconds, value
//   4 * power + 2 * point + edge (power 0 high, 1 low; point 0 maximum, 1
//   minimum; edge 0 rise, 1 fall). 1e30 stands for a missing value; a delay
//   whose first value is 1e30 counts as missing. A new delay is all 1e30.
// - FDI_TAPI_DELAY: one sample at one power setting, in the order minimum
//   rise, minimum fall, maximum rise, maximum fall.
// - FDI_CELL_DELAY: sixteen floats and a unateness.
// - FDI_DRIVER_TYPE_WRAPPER and FDI_SWITCH_ID: the key of a switch between
//   two wire classes (source class, destination class, driver).
// - FDI_WIRE_CLASSIFICATION / FDI_WIRE_FRAGGING_CLASSIFICATION: one class of
//   the die's routing wires, as the die-wide classification made it.
// - FDI_PATH: the hops of a routing path, each a gid or an element kind.
//
//     FDI_DELAY d;                                  // missing
//     FDI_TAPI_DELAY s{1e-12f, 2e-12f, 3e-12f, 4e-12f};
//     FDI_PATH path;
//     path << DEV_ELEMENT_H_WIRE << gid;            // a kind hop, then a gid hop
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "ddb/fdi/fdi_fwd.h"
#include "ktl/ktl_bool_vector.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/rcio/rcf_drl_rcf_wrapper.h"
#include "tsm/tdb/tdb_delay_types.h"

// ---------------------------------------------------------------- FDI_TAPI_DELAY
struct FDI_TAPI_DELAY {
    float min_rise = FDI_MISSING_DELAY_VALUE;
    float min_fall = FDI_MISSING_DELAY_VALUE;
    float max_rise = FDI_MISSING_DELAY_VALUE;
    float max_fall = FDI_MISSING_DELAY_VALUE;

    FDI_TAPI_DELAY operator+(const FDI_TAPI_DELAY& o) const;
    FDI_TAPI_DELAY operator-(const FDI_TAPI_DELAY& o) const;
    FDI_TAPI_DELAY operator/(const FDI_TAPI_DELAY& o) const;
    FDI_TAPI_DELAY operator*(float f) const;
    FDI_TAPI_DELAY operator/(float f) const;
    FDI_TAPI_DELAY& operator+=(const FDI_TAPI_DELAY& o);
    FDI_TAPI_DELAY& operator/=(float f);
    // By maximum rise, then maximum fall, minimum rise, minimum fall.
    bool operator<(const FDI_TAPI_DELAY& o) const;
    // None of the four values is 1e30.
    bool is_legal() const;
    FDI_TAPI_DELAY get_absolute_value() const;
};
static_assert(sizeof(FDI_TAPI_DELAY) == 16, "a sample is four floats");

// ---------------------------------------------------------------- FDI_DELAY
class FDI_DELAY {
  public:
    enum EDGE : std::int32_t { RISE = 0, FALL = 1 };
    static constexpr int NUM_VALUES = 8;

    FDI_DELAY() { m_delay_values.fill(FDI_MISSING_DELAY_VALUE); }
    explicit FDI_DELAY(float all) { m_delay_values.fill(all); }

    float& operator[](int i) { return m_delay_values[i]; }
    float operator[](int i) const { return m_delay_values[i]; }
    // The first value is 1e30.
    bool is_missing() const { return m_delay_values[0] == FDI_MISSING_DELAY_VALUE; }

    // Rounds every value other than 0 and 1e30 to a multiple of `resolution`.
    void round_delay(float resolution);
    // Multiplies the four values of `edge` (both powers, both points).
    void adjust_edge_delays_by_ratio(float ratio, EDGE edge);
    // Exchanges the values of each (rise, fall) pair.
    void swap_rise_fall();
    FDI_DELAY& operator+=(const FDI_DELAY& o);
    FDI_DELAY& operator-=(const FDI_DELAY& o);
    FDI_DELAY& operator*=(float f);
    // A factor of 0 (or not a number) is the internal error
    // "::gen_compare_floats(value,0.0f) != 0".
    FDI_DELAY& operator/=(float f);
    friend FDI_DELAY operator+(FDI_DELAY a, const FDI_DELAY& b) { return a += b; }
    friend FDI_DELAY operator-(FDI_DELAY a, const FDI_DELAY& b) { return a -= b; }
    friend FDI_DELAY operator*(FDI_DELAY a, float f) { return a *= f; }
    friend FDI_DELAY operator*(float f, FDI_DELAY a) { return a *= f; }
    bool operator==(const FDI_DELAY& o) const { return m_delay_values == o.m_delay_values; }

    // "Illegal" for a missing delay, else the four high-power values in
    // picoseconds ("%.1f, %.1f, %.1f, %.1f").
    std::string to_string() const;
    // The eight values in the Tcl form, "%g" in seconds.
    std::string to_tcl_string() const;

    std::array<float, NUM_VALUES> m_delay_values;
    // Stored form (ddb_fdi__pdb.cpp), both directions.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<FDI_DELAY> s_thunk;
};
std::ostream& operator<<(std::ostream& os, const FDI_DELAY& d);

// ---------------------------------------------------------------- FDI_CELL_DELAY
class FDI_CELL_DELAY {
  public:
    enum EDGE : std::int32_t { RR = 0, RF = 1, FR = 2, FF = 3 };
    enum POINT : std::int32_t { MIN = 0, MAX = 1 };
    static constexpr int NUM_VALUES = 16;

    FDI_CELL_DELAY() { m_delay_values.fill(FDI_MISSING_DELAY_VALUE); }
    // Index edge + (0 for point 1, else 4) + (8 unless the power setting is 0 or -1).
    void set_delay(EDGE edge, POINT point, CDB_PWR_TILE_SETTING_ENUM power, float value);
    void round_delay(float resolution);
    // "MAX { %.0f,%.0f,%.0f,%.0f } MIN { %.0f,%.0f,%.0f,%.0f }", values 0..7 in ps.
    std::string to_string() const;
    std::string to_tcl_string() const;
    bool operator==(const FDI_CELL_DELAY& o) const {
        return m_delay_values == o.m_delay_values && m_unateness == o.m_unateness;
    }

    std::array<float, NUM_VALUES> m_delay_values;
    std::uint8_t m_unateness = CDB_NON_UNATE;
    // Stored form (ddb_fdi__pdb.cpp), both directions.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<FDI_CELL_DELAY> s_thunk;
};
std::ostream& operator<<(std::ostream& os, const FDI_CELL_DELAY& d);

// ---------------------------------------------------------------- drivers and switches
struct FDI_DRIVER_TYPE_WRAPPER {
    std::int16_t m_model_id = -1;
    bool m_is_kspc_id = false;

    FDI_DRIVER_TYPE_WRAPPER() = default;
    FDI_DRIVER_TYPE_WRAPPER(std::int16_t model_id, bool is_kspc_id) : m_model_id(model_id), m_is_kspc_id(is_kspc_id) {}
    bool operator<(const FDI_DRIVER_TYPE_WRAPPER& o) const {
        return m_is_kspc_id != o.m_is_kspc_id ? !m_is_kspc_id : m_model_id < o.m_model_id;
    }
    bool operator==(const FDI_DRIVER_TYPE_WRAPPER& o) const = default;
    // "No Model", a switch-model name, "KSPC model ID string not loaded" or a
    // routing-switch name.
    std::string to_string() const;

    // The names of the outside switch models by model id; filled when the
    // die's wires are classified.
    static std::vector<std::string> s_model_to_string_map;
    // The process-wide number of driver model ids; -1 until set.
    static std::int16_t& get_num_drivers_ref();
    // Raises the number to n (not -1, not below the current value) under m_mutex.
    static void set_max_num_drivers(std::int16_t n);
    static std::mutex m_mutex;
    // Stored form (ddb_fdi__pdb.cpp), both directions.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<FDI_DRIVER_TYPE_WRAPPER> s_thunk;
};

struct FDI_SWITCH_ID {
    int m_src_id = -1;
    int m_dst_id = -1;
    FDI_DRIVER_TYPE_WRAPPER m_driver;

    FDI_SWITCH_ID() = default;
    FDI_SWITCH_ID(int src, int dst, FDI_DRIVER_TYPE_WRAPPER driver) : m_src_id(src), m_dst_id(dst), m_driver(driver) {}
    bool operator==(const FDI_SWITCH_ID& o) const = default;
    bool operator<(const FDI_SWITCH_ID& o) const;

    struct OPS {
        // (src << 15) ^ (dst << 5) ^ the sign-extended model id, 32 bits.
        static std::uint32_t hash(const FDI_SWITCH_ID& id) noexcept {
            return (static_cast<std::uint32_t>(id.m_src_id) << 15) ^ (static_cast<std::uint32_t>(id.m_dst_id) << 5) ^
                   static_cast<std::uint32_t>(static_cast<std::int32_t>(id.m_driver.m_model_id));
        }
        static bool equal(const FDI_SWITCH_ID& a, const FDI_SWITCH_ID& b) noexcept { return a == b; }
    };
    // Stored form (ddb_fdi__pdb.cpp), both directions.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<FDI_SWITCH_ID> s_thunk;
};

// A pair of element kinds (driver, fanout) as a table key: hashed as
// first * 7 + second.
struct FDI_ELEMENT_PAIR {
    DEV_ELEMENT_ENUM first;
    DEV_ELEMENT_ENUM second;
    bool operator==(const FDI_ELEMENT_PAIR& o) const = default;
    struct OPS {
        static std::uint32_t hash(const FDI_ELEMENT_PAIR& p) noexcept {
            return static_cast<std::uint32_t>(p.first) * 7u + static_cast<std::uint32_t>(p.second);
        }
        static bool equal(const FDI_ELEMENT_PAIR& a, const FDI_ELEMENT_PAIR& b) noexcept { return a == b; }
    };
    // Stored as the routing graph's pair of element kinds (one group).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
};

// ---------------------------------------------------------------- wire classes
struct FDI_WIRE_CLASSIFICATION {
    int id = -1;
    int num_nodes = 0;
    DEV_ELEMENT_ENUM wire_type = DEV_ELEMENT_INVALID;
    int length = 0;
    float rc = 0.0f;
    std::vector<FDI_DRIVER_TYPE_WRAPPER> drivers;
    int index = -1;
    int x_loc = -1;
    int y_loc = -1;
    int special_column_wire = 0;
    DEV_ELEMENT_ENUM top_level_place_blk_type = DEV_ELEMENT_INVALID;
    bool is_preferred_length = false;
    std::vector<int> gaps_between_tap_points;
    std::vector<int> wire_fragging_classes_list;
    float delay_adjustment_factor = 1.0f;
    std::vector<DEV_DIRECTION_ENUM> directions;
    KTL_BOOL_VECTOR special_settings;
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_block_type;
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_setting_name;
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> bcm_setting_value;
    // Stored form (ddb_fdi__pdb.cpp), both directions.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<FDI_WIRE_CLASSIFICATION> s_thunk;

    // 0 for direction 0; else the direction's position in `directions`;
    // another direction is an internal error.
    int get_direction_index(DEV_DIRECTION_ENUM direction) const;
    std::string to_string() const;
};

struct FDI_WIRE_FRAGGING_CLASSIFICATION {
    int id = -1;
    int num_nodes = 0;
    DEV_ELEMENT_ENUM wire_type = DEV_ELEMENT_INVALID;
    int length = 0;
    std::vector<int> gaps_between_tap_points;
    int base_wcid = -1;
    KTL_BOOL_VECTOR special_settings;
    // Stored form (ddb_fdi__pdb.cpp), both directions.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<FDI_WIRE_FRAGGING_CLASSIFICATION> s_thunk;

    std::string to_string() const;
};

struct POSITION_FRAGGING_RATIOS {
    float rise = INVALID_POSITIONAL_FRACTION;
    float fall = INVALID_POSITIONAL_FRACTION;
    bool operator==(const POSITION_FRAGGING_RATIOS& o) const = default;
    // Stored form (ddb_fdi__pdb.cpp), both directions.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<POSITION_FRAGGING_RATIOS> s_thunk;
};

struct FDI_WIRE_DESCRIPTION {
    DEV_ELEMENT_ENUM wire_type = DEV_ELEMENT_INVALID;
    std::int16_t driver_type = -1;
    int length = -1;
    int tap_position = -1;
};

// ---------------------------------------------------------------- paths
struct FDI_PATH_ELEMENT_DETAILS {
    DEV_ELEMENT_ENUM m_element = DEV_ELEMENT_INVALID;
    std::uint32_t m_gid = 0xFFFFFFFFu;
    // Exactly one of the kind and the gid is given.
    bool is_valid() const { return (m_element != DEV_ELEMENT_INVALID) != (m_gid != 0xFFFFFFFFu); }
    bool is_gid() const { return m_gid != 0xFFFFFFFFu; }
};

struct FDI_PATH_DATA {
    std::vector<FDI_PATH_ELEMENT_DETAILS> m_wires;
};

class FDI_PATH {
  public:
    FDI_PATH() : m_data(new FDI_PATH_DATA) {}
    FDI_PATH(const FDI_PATH& o) : m_data(new FDI_PATH_DATA(*o.m_data)) {}
    FDI_PATH& operator=(const FDI_PATH& o);
    // A path whose data is gone is the internal error "m_data".
    ~FDI_PATH() noexcept(false);

    void append(DEV_ELEMENT_ENUM kind);
    void append(std::uint32_t gid);
    FDI_PATH& operator<<(DEV_ELEMENT_ENUM kind) {
        append(kind);
        return *this;
    }
    FDI_PATH& operator<<(std::uint32_t gid) {
        append(gid);
        return *this;
    }
    std::size_t size() const { return m_data->m_wires.size(); }

    FDI_PATH_DATA* m_data;
};

// ---------------------------------------------------------------- speed-grade texts
// The whole text is digits, "_h", digits.
bool fdi_speed_grade_has_hssi_speed_grade(const std::string& speed_grade);
// Removes the "_h<digits>" part of a text of the form "-<digits>_h<digits>_<rest>".
bool fdi_remove_hssi_speed_grade_from_string(std::string* speed_grade);
