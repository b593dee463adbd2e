// The value types of the family timing models.
#include "ddb/fdi/fdi_types.h"

#include <cmath>
#include <string_view>

#include "ddb/fdi/fdi_check.h"
#include "ktl/ktl_regexp.h"
#include "platform/dev/dstr.h"
#include "platform/mem/mem_initializer.h"
#include "platform/zoltra/zoltra_fmt.h"

#define FDI_SOURCE_UNIT "ddb/fdi/fdi_types"

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
}  // namespace

// ---------------------------------------------------------------- FDI_TAPI_DELAY
FDI_TAPI_DELAY FDI_TAPI_DELAY::operator+(const FDI_TAPI_DELAY& o) const {
    return {min_rise + o.min_rise, min_fall + o.min_fall, max_rise + o.max_rise, max_fall + o.max_fall};
}
FDI_TAPI_DELAY FDI_TAPI_DELAY::operator-(const FDI_TAPI_DELAY& o) const {
    return {min_rise - o.min_rise, min_fall - o.min_fall, max_rise - o.max_rise, max_fall - o.max_fall};
}
FDI_TAPI_DELAY FDI_TAPI_DELAY::operator/(const FDI_TAPI_DELAY& o) const {
    return {min_rise / o.min_rise, min_fall / o.min_fall, max_rise / o.max_rise, max_fall / o.max_fall};
}
FDI_TAPI_DELAY FDI_TAPI_DELAY::operator*(float f) const {
    return {min_rise * f, min_fall * f, max_rise * f, max_fall * f};
}
FDI_TAPI_DELAY FDI_TAPI_DELAY::operator/(float f) const {
    return {min_rise / f, min_fall / f, max_rise / f, max_fall / f};
}
FDI_TAPI_DELAY& FDI_TAPI_DELAY::operator+=(const FDI_TAPI_DELAY& o) { return *this = *this + o; }
FDI_TAPI_DELAY& FDI_TAPI_DELAY::operator/=(float f) { return *this = *this / f; }
bool FDI_TAPI_DELAY::operator<(const FDI_TAPI_DELAY& o) const {
    if (max_rise != o.max_rise) return max_rise < o.max_rise;
    if (max_fall != o.max_fall) return max_fall < o.max_fall;
    if (min_rise != o.min_rise) return min_rise < o.min_rise;
    return min_fall < o.min_fall;
}
bool FDI_TAPI_DELAY::is_legal() const {
    return min_rise != FDI_MISSING_DELAY_VALUE && min_fall != FDI_MISSING_DELAY_VALUE &&
           max_rise != FDI_MISSING_DELAY_VALUE && max_fall != FDI_MISSING_DELAY_VALUE;
}
FDI_TAPI_DELAY FDI_TAPI_DELAY::get_absolute_value() const {
    return {std::fabs(min_rise), std::fabs(min_fall), std::fabs(max_rise), std::fabs(max_fall)};
}

// ---------------------------------------------------------------- FDI_DELAY
namespace {
float round_value(float value, float resolution) {
    if (value == 0.0f || value == FDI_MISSING_DELAY_VALUE) return value;
    return std::floor(value / resolution + 0.5f) * resolution;
}
}  // namespace

void FDI_DELAY::round_delay(float resolution) {
    for (float& v : m_delay_values) v = round_value(v, resolution);
}

void FDI_DELAY::adjust_edge_delays_by_ratio(float ratio, EDGE edge) {
    for (int i = edge; i < NUM_VALUES; i += 2) m_delay_values[i] *= ratio;
}

void FDI_DELAY::swap_rise_fall() {
    for (int i = 0; i < NUM_VALUES; i += 2) std::swap(m_delay_values[i], m_delay_values[i + 1]);
}

FDI_DELAY& FDI_DELAY::operator+=(const FDI_DELAY& o) {
    for (int i = 0; i < NUM_VALUES; ++i) m_delay_values[i] += o.m_delay_values[i];
    return *this;
}
FDI_DELAY& FDI_DELAY::operator-=(const FDI_DELAY& o) {
    for (int i = 0; i < NUM_VALUES; ++i) m_delay_values[i] -= o.m_delay_values[i];
    return *this;
}
FDI_DELAY& FDI_DELAY::operator*=(float f) {
    for (float& v : m_delay_values) v *= f;
    return *this;
}
FDI_DELAY& FDI_DELAY::operator/=(float f) {
    // A NaN factor compares unequal to everything, so only a number passes.
    FDI_CHECK(f == f && f != 0.0f, "::gen_compare_floats(value,0.0f) != 0");
    for (float& v : m_delay_values) v /= f;
    return *this;
}

std::string FDI_DELAY::to_string() const {
    if (is_missing()) return "Illegal";
    return ZOLTRA::fmt_sprintf("%.1f, %.1f, %.1f, %.1f", m_delay_values[0] * 1e12, m_delay_values[1] * 1e12,
                               m_delay_values[2] * 1e12, m_delay_values[3] * 1e12);
}

std::string FDI_DELAY::to_tcl_string() const {
    const auto& v = m_delay_values;
    return ZOLTRA::fmt_sprintf(
        "\n{\n\tHIGH_POWER { MAX { %g %g } MIN { %g %g } } \n\t LOW_POWER { MAX { %g %g } MIN { %g %g } } \n}", v[0],
        v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

std::ostream& operator<<(std::ostream& os, const FDI_DELAY& d) { return os << d.to_tcl_string(); }

// ---------------------------------------------------------------- FDI_CELL_DELAY
void FDI_CELL_DELAY::set_delay(EDGE edge, POINT point, CDB_PWR_TILE_SETTING_ENUM power, float value) {
    const int p = static_cast<int>(power);
    const int index = static_cast<int>(edge) + (point == MAX ? 0 : 4) + (p != 0 && p != -1 ? 8 : 0);
    FDI_CHECK(index >= 0 && index < NUM_VALUES, "index < FDI_CELL_DELAY::NUM_VALUES");
    m_delay_values[index] = value;
}

void FDI_CELL_DELAY::round_delay(float resolution) {
    for (float& v : m_delay_values) v = round_value(v, resolution);
}

std::string FDI_CELL_DELAY::to_string() const {
    const auto& v = m_delay_values;
    return ZOLTRA::fmt_sprintf("MAX { %.0f,%.0f,%.0f,%.0f } MIN { %.0f,%.0f,%.0f,%.0f }", v[0] * 1e12, v[1] * 1e12,
                               v[2] * 1e12, v[3] * 1e12, v[4] * 1e12, v[5] * 1e12, v[6] * 1e12, v[7] * 1e12);
}

std::string FDI_CELL_DELAY::to_tcl_string() const {
    const auto& v = m_delay_values;
    return ZOLTRA::fmt_sprintf(
        "\n{\n\tHIGH_POWER { MAX { %g %g %g %g } MIN { %g %g %g %g } } \n\t LOW_POWER { MAX { %g %g %g %g } MIN { "
        "%g %g %g %g } } \n}",
        v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]);
}

std::ostream& operator<<(std::ostream& os, const FDI_CELL_DELAY& d) { return os << d.to_tcl_string(); }

// ---------------------------------------------------------------- drivers and switches
std::vector<std::string> FDI_DRIVER_TYPE_WRAPPER::s_model_to_string_map;
std::mutex FDI_DRIVER_TYPE_WRAPPER::m_mutex;

std::string FDI_DRIVER_TYPE_WRAPPER::to_string() const {
    if (m_model_id < 0) return "No Model";
    if (m_is_kspc_id) {
        if (s_model_to_string_map.empty() || static_cast<std::size_t>(m_model_id) >= s_model_to_string_map.size())
            return "KSPC model ID string not loaded";
        return s_model_to_string_map[m_model_id];
    }
    return dstr_get_debug_string(static_cast<DEV_ROUTING_SWITCH_ENUM>(m_model_id));
}

std::int16_t& FDI_DRIVER_TYPE_WRAPPER::get_num_drivers_ref() {
    static std::int16_t s_num_drivers = -1;
    return s_num_drivers;
}

void FDI_DRIVER_TYPE_WRAPPER::set_max_num_drivers(std::int16_t n) {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::int16_t& current = get_num_drivers_ref();
    if (n == -1 || n < current)
        FDI_FAIL(ZOLTRA::fmt_sprintf("Called set_max_num_drivers with %d, current value %d", n, current));
    current = n;
}

bool FDI_SWITCH_ID::operator<(const FDI_SWITCH_ID& o) const {
    if (m_src_id != o.m_src_id) return m_src_id < o.m_src_id;
    if (m_dst_id != o.m_dst_id) return m_dst_id < o.m_dst_id;
    return m_driver < o.m_driver;
}

// ---------------------------------------------------------------- wire classes
int FDI_WIRE_CLASSIFICATION::get_direction_index(DEV_DIRECTION_ENUM direction) const {
    if (direction == DEV_DIRECTION_NONE) return 0;
    for (std::size_t i = 0; i < directions.size(); ++i) {
        if (directions[i] == direction) return static_cast<int>(i);
    }
    FDI_FAIL(ZOLTRA::fmt_sprintf("Failed to find direction %s in wireclass:\n%s\n", dstr_get_debug_string(direction),
                                 to_string().c_str()));
}

namespace {
std::string list_text(const std::vector<int>& values) {
    std::string out;
    for (int v : values) out += std::to_string(v) + ",";
    return out;
}
}  // namespace

std::string FDI_WIRE_CLASSIFICATION::to_string() const {
    std::string s = ZOLTRA::fmt_sprintf(
        "%s (num: %d) [ driver: %s (/%d), rc: %g, length: %d preferred(%s), index :%d, x_loc: %d, y_loc: %d, "
        "dev_element: %s, delay_adjustment_factor: %g, special_column_wire: %d",
        dstr_get_debug_string(wire_type), num_nodes, drivers.empty() ? "None" : drivers.front().to_string().c_str(),
        static_cast<int>(drivers.size()), rc, length, is_preferred_length ? "Y" : "N", index, x_loc, y_loc,
        top_level_place_blk_type == DEV_ELEMENT_INVALID ? "Invalid" : dstr_get_debug_string(top_level_place_blk_type),
        delay_adjustment_factor, special_column_wire);
    bool any_setting = false;
    std::string settings;
    for (std::uint32_t i = special_settings.size(); i-- > 0;) {
        any_setting = any_setting || special_settings.test(i);
        settings += special_settings.test(i) ? '1' : '0';
    }
    if (any_setting) {
        s = ZOLTRA::fmt_sprintf("%s, special_settings: %s", s.c_str(), settings.c_str());
        if (special_settings.size() > 4 && special_settings.test(4))
            s = ZOLTRA::fmt_sprintf("%s, BCM Data: %s %s %s", s.c_str(), bcm_block_type.cname(),
                                    bcm_setting_name.cname(), bcm_setting_value.cname());
    }
    if (!gaps_between_tap_points.empty())
        s = ZOLTRA::fmt_sprintf("%s, gaps: %s", s.c_str(), list_text(gaps_between_tap_points).c_str());
    if (!wire_fragging_classes_list.empty())
        s = ZOLTRA::fmt_sprintf("%s, wire_fragging_classes: %s", s.c_str(),
                                list_text(wire_fragging_classes_list).c_str());
    if (!directions.empty()) {
        std::string names;
        for (DEV_DIRECTION_ENUM d : directions) names += std::string(dstr_get_debug_string(d)) + ",";
        s = ZOLTRA::fmt_sprintf("%s, directions: %s", s.c_str(), names.c_str());
    }
    return ZOLTRA::fmt_sprintf("%s]", s.c_str());
}

std::string FDI_WIRE_FRAGGING_CLASSIFICATION::to_string() const {
    const std::string s = ZOLTRA::fmt_sprintf("%s (num: %d) [ base_wcid: %d, length: %d",
                                              dstr_get_debug_string(wire_type), num_nodes, base_wcid, length);
    if (gaps_between_tap_points.empty()) return s + "]";
    return ZOLTRA::fmt_sprintf("%s, gaps: %s]", s.c_str(), list_text(gaps_between_tap_points).c_str());
}

// ---------------------------------------------------------------- paths
FDI_PATH& FDI_PATH::operator=(const FDI_PATH& o) {
    if (this != &o) {
        FDI_PATH_DATA* copy = new FDI_PATH_DATA(*o.m_data);
        delete m_data;
        m_data = copy;
    }
    return *this;
}

FDI_PATH::~FDI_PATH() noexcept(false) {
    FDI_CHECK(m_data != nullptr, "m_data");
    delete m_data;
}

void FDI_PATH::append(DEV_ELEMENT_ENUM kind) {
    FDI_PATH_ELEMENT_DETAILS hop;
    hop.m_element = kind;
    m_data->m_wires.push_back(hop);
}

void FDI_PATH::append(std::uint32_t gid) {
    FDI_PATH_ELEMENT_DETAILS hop;
    hop.m_gid = gid;
    m_data->m_wires.push_back(hop);
}

// ---------------------------------------------------------------- speed-grade texts
bool fdi_speed_grade_has_hssi_speed_grade(const std::string& speed_grade) {
    static const KTL_REGEXP s_pattern("^\\d+_h\\d+$", KTL_REGEXP_OPTIONS{.m_ecmascript = true});
    return s_pattern.full_match(speed_grade);
}

bool fdi_remove_hssi_speed_grade_from_string(std::string* speed_grade) {
    static const KTL_REGEXP s_pattern("^-\\d+(_h\\d+)_.+$", KTL_REGEXP_OPTIONS{.m_ecmascript = true});
    std::string_view groups[2];
    if (speed_grade == nullptr || !s_pattern.full_match(*speed_grade, groups)) return false;
    speed_grade->erase(static_cast<std::size_t>(groups[1].data() - speed_grade->data()), groups[1].size());
    return true;
}
