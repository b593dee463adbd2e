// The timing-model key and its device services.
#include "tsm/tdb/tdb_timing_model.h"

#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/cut/cut_operating_conditions.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dev_operating_conditions.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/fac/kcu_facade_util.h"
#include "platform/gen/ktl_sizing.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "tsm/tdb/tdb_check.h"

#include <algorithm>
#include <cctype>
#include <climits>

// Builds the keys that select a timing model, each made of family, speed grade, marketing grade,
// model type, voltage and temperature, and lists the keys that a part or design needs. Device data
// supplies corners as enum codes; these are split into voltage and temperature, checked against
// the VID grade rules and turned into keys in millivolts. The hold-only flag is worked out
// whenever a voltage is set and depends on family, type and temperature, so those must be in place
// first. Keys for the default corner and the hold-only test also read the open compilation's chip
// entry. Ordering and hashing use the same six fields, which lets the lists drop repeated keys.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_timing_model"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Read once when the library is loaded.
const bool s_allow_hidden_speedgrades = cfg_is_on("sta_allow_hidden_speedgrades", false);
const bool s_operating_conditions_debug_msg = cfg_is_on("sta_operating_conditions_debug_msg", false);
// Settings objects, refreshed by the settings service.
CFG_INI_BOOL s_use_corners_to_build("sta_use_corners_to_build", true);
CFG_INI_STRING s_override_fast_model("tdb_override_fast_model");
// When this is off, set_hold_only_corner clears the flag whatever the voltage and temperature are.
CFG_INI_BOOL s_use_hold_only_corners("tdb_use_hold_only_corners", true);
// Widens the cold case alone: with it on, a family 28 key at 24 degrees or below is hold-only at
// any voltage and for any model type, as long as tdb_use_hold_only_corners is on too.
CFG_INI_BOOL s_force_cold_hold_only("tdb_force_cold_hold_only", false);

constexpr DEV_FAMILY_ENUM s_hold_only_family = static_cast<DEV_FAMILY_ENUM>(28);
// Families above this number are never asked for the multiple-VID trait; the VID rules below treat
// VIDL as their single VID voltage.
constexpr int s_last_traited_family = 72;

bool family_has(DEV_FAMILY_ENUM family, DEV_FAMILY_TRAIT_ENUM trait) {
    return DEV_FAMILY_MANAGER::test_trait_of(family, trait);
}

// The range test must come first, because it keeps the trait query from running for a family above
// 72.
bool has_multiple_vids(DEV_FAMILY_ENUM family) {
    return family <= s_last_traited_family && family_has(family, DEV_FAMILY_TRAIT_MULTIPLE_VID_VOLTAGES);
}

// An unknown type yields a text here, so a debug string can be made for any key;
// get_descriptive_string fails on it instead.
const char* kind_text(dat_timing_models type) {
    switch (type) {
        case DAT_SLOW_MODEL:
            return "slow";
        case DAT_FAST_MODEL:
            return "fast";
        case DAT_FASTEST_SLOW_MODEL:
            return "fastest_slow";
        case DAT_TYPICAL_MODEL:
            return "typical";
        default:
            return "invalid";
    }
}

bool in(std::initializer_list<int> list, int value) { return std::find(list.begin(), list.end(), value) != list.end(); }

// The noreturn promise carries weight: the cases in get_vid_speed_grades end with this call and
// have no break, so a version that came back would break them.
[[noreturn]] void fail_grade(const char* format, const char* name, int line) {
    ::MSG_INTERNAL_ERROR::report(ZOLTRA::fmt_sprintf(format, name), TDB_MODULE_TAG, TDB_SOURCE_UNIT, line);
}

}  // namespace

// ---------------------------------------------------------------- construction
TDB_TIMING_MODEL::TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models type)
    : m_family(family), m_speed(speed), m_type(type) {}

TDB_TIMING_MODEL::TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models type, int voltage_mv,
                                   int temperature)
    : m_family(family), m_speed(speed), m_type(type), m_voltage(voltage_mv), m_temperature(temperature) {
    // Runs in the body, after the initializers have set family, type and temperature, because the
    // hold-only test reads all three.
    set_hold_only_corner(voltage_mv);
}

TDB_TIMING_MODEL::TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, DEV_SPEED_ENUM mktg_core_speed,
                                   dat_timing_models type, int voltage_mv, int temperature)
    : m_family(family),
      m_speed(speed),
      m_mktg_core_speed(mktg_core_speed),
      m_type(type),
      m_voltage(voltage_mv),
      m_temperature(temperature) {
    set_hold_only_corner(voltage_mv);
}

TDB_TIMING_MODEL::TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models type,
                                   DEV_VOLTAGE_ENUM voltage, int temperature)
    : m_family(family), m_speed(speed), m_type(type), m_temperature(temperature) {
    // The millivolt value and the hold-only flag both come from set_voltage; the temperature is
    // already stored by then.
    set_voltage(voltage);
}

TDB_TIMING_MODEL::TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, DEV_SPEED_ENUM mktg_core_speed,
                                   dat_timing_models type, DEV_VOLTAGE_ENUM voltage, int temperature)
    : m_family(family), m_speed(speed), m_mktg_core_speed(mktg_core_speed), m_type(type), m_temperature(temperature) {
    set_voltage(voltage);
}

// The corner supplies both voltage and temperature, and the marketing grade keeps its default.
TDB_TIMING_MODEL::TDB_TIMING_MODEL(DEV_FAMILY_ENUM family, DEV_SPEED_ENUM speed, dat_timing_models type,
                                   DEV_TIMING_MODEL_ENUM corner)
    : m_family(family), m_speed(speed), m_type(type) {
    set_voltage_and_temperature(corner);
}

// The key stores millivolts, not the enum code, so queries that need the code convert it back with
// voltage_mv_to_enum.
void TDB_TIMING_MODEL::set_voltage(DEV_VOLTAGE_ENUM voltage) {
    m_voltage = DEV_OPERATING_CONDITIONS().voltage_enum_to_mv(voltage);
    set_hold_only_corner(m_voltage);
}

void TDB_TIMING_MODEL::set_voltage_and_temperature(DEV_TIMING_MODEL_ENUM corner) {
    DEV_OPERATING_CONDITIONS oc;
    DEV_VOLTAGE_ENUM code = DEV_VOLTAGE_INVALID;
    // The temperature is written straight into the key here, before the hold-only test further
    // down reads it.
    oc.get_vt_from_timing_model_enum(corner, &code, &m_temperature);
    // A corner without a voltage code leaves the key with an unset voltage, and the hold-only flag
    // keeps the value it had.
    if (code == DEV_VOLTAGE_INVALID) {
        m_voltage = s_unset;
        return;
    }
    m_voltage = oc.voltage_enum_to_mv(code);
    set_hold_only_corner(m_voltage);
}

// For types other than fast this is the part's own grade. A fast key tries three sources in order:
// the part's fast-corner grade, the grade named by tdb_override_fast_model, and finally
// DEV_SPEED_47.
DEV_SPEED_ENUM TDB_TIMING_MODEL::get_speed_for_type(DEV_PART_ENUM part, dat_timing_models type) {
    DEV_PART_MANAGER parts;
    if (type != DAT_FAST_MODEL) return parts.get_speed_of(part);
    const DEV_SPEED_ENUM fast = parts.get_fast_corner_speed_of(part);
    if (fast != DEV_SPEED_INVALID) return fast;
    const std::string& name = s_override_fast_model.get();
    // A name that matches no speed grade is passed over without a message, and the default grade
    // below is used.
    if (!name.empty() && dstr_exists_dev_speed_enum_by_string(name)) return dstr_get_dev_speed_enum_by_string(name);
    return DEV_SPEED_47;
}

// Leaves voltage and temperature alone. Call it before set_voltage or set_voltage_and_temperature,
// since their hold-only test depends on the family and type stored here.
void TDB_TIMING_MODEL::set_family_speed_and_type(DEV_PART_ENUM part, dat_timing_models type) {
    DEV_PART_MANAGER parts;
    m_type = type;
    m_family = parts.get_family_of(part);
    m_mktg_core_speed = parts.get_marketing_speed_of(part, false);
    m_speed = get_speed_for_type(part, type);
}

// Hold-only corners exist in family 28 only: at the single VID voltage, or
// cold (at most 24 degrees) at an ITD voltage of a slow key or when forced.
void TDB_TIMING_MODEL::set_hold_only_corner(int voltage_mv) {
    KCU_FACADE* facade = KCU_FACADE_UTIL::get_instance().get_facade();
    CMP_FACADE* compilation = facade != nullptr ? facade->get_cmp_facade() : nullptr;
    // Without an open compilation, or without its database entries below, the method returns early
    // and the flag keeps its earlier value. A key built in that state therefore need not carry the
    // same flag as one built with a design open.
    if (compilation == nullptr) return;
    CMP_CAP_INSTANCE* cap_inst = compilation->get_cap_instance();
    TDB_CHECK(cap_inst, "cap_inst");
    CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cap_inst);
    if (db_entries == nullptr) return;
    CDB_CHIP_DB_ENTRY* chip_entry = db_entries->get_chip_db_entry();
    TDB_CHECK(chip_entry != 0, "chip_entry != 0");
    // The key holds no part, so the ITD lookup below uses the part of the open compilation.
    const DEV_PART_ENUM part = chip_entry->get_part_enum_for_timing();
    const DEV_VOLTAGE_ENUM code = DEV_OPERATING_CONDITIONS().voltage_mv_to_enum(voltage_mv);
    // Take a slow key of family 28 at a voltage with an ITD equivalent: at 24 degrees it is
    // hold-only, at 25 it is not. At VIDL the temperature plays no role. The flag is assigned, not
    // just set, so a later voltage change can clear it.
    m_is_hold_only_corner = s_use_hold_only_corners.get() && m_family == s_hold_only_family &&
                            (code == DEV_VOLTAGE_VIDL ||
                             (m_temperature <= 24 &&
                              ((get_itd_voltage(voltage_mv, part) != DEV_VOLTAGE_INVALID && m_type == DAT_SLOW_MODEL) ||
                               s_force_cold_hold_only.get())));
}

// ---------------------------------------------------------------- queries
DEV_TIMING_MODEL_ENUM TDB_TIMING_MODEL::get_corner() const {
    DEV_OPERATING_CONDITIONS oc;
    const DEV_VOLTAGE_ENUM code = oc.voltage_mv_to_enum(m_voltage);
    if (code == DEV_VOLTAGE_INVALID) return DEV_TIMING_MODEL_INVALID;
    return oc.get_timing_model_enum_from_vt(code, m_temperature);
}

void TDB_TIMING_MODEL::get_voltage_string(std::string& out, const std::string& suffix) const {
    out.clear();
    // An uninitialized key gives an empty string, since the output has already been cleared.
    if (!is_initialized()) return;
    out = dstr_get_debug_string(DEV_OPERATING_CONDITIONS().voltage_mv_to_enum(m_voltage));
    // The cast to unsigned char is required because tolower is undefined for negative char values.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Enum texts starting with v or f are kept in lower case and get no suffix. Anything else is
    // replaced by the number, so 900 mV with suffix "mv" becomes "900mv".
    if (out.empty() || (out[0] != 'v' && out[0] != 'f')) {
        out = std::to_string(m_voltage);
        if (!suffix.empty()) out += suffix;
    }
}

std::string TDB_TIMING_MODEL::get_debug_string() const {
    if (!is_initialized()) return "invalid_timing_model";
    // Tested before the other fields, so power-corner keys share this one text whatever their
    // voltage or temperature.
    if (m_is_power_corner) return "is_power_corner";
    std::string speed;
    // The marketing grade is shown when the key has one, except for DEV_SPEED_47, which appears
    // under its own name.
    if (m_speed == DEV_SPEED_INVALID) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Invalid DEV_SPEED_ENUM");
        speed = "INVALID_SPEED";
    } else if (m_mktg_core_speed != DEV_SPEED_INVALID && m_speed != DEV_SPEED_47) {
        speed = dstr_get_debug_string(m_mktg_core_speed);
    } else {
        speed = dstr_get_debug_string(m_speed);
    }
    std::string voltage;
    get_voltage_string(voltage, "mv");
    // A slow key at 900 mV and 85 degrees whose voltage prints as a number ends in
    // "_slow_900mv_85c", after the speed text.
    return ZOLTRA::fmt_sprintf("%s_%s_%s_%dc", speed, kind_text(m_type), voltage, m_temperature);
}

std::string TDB_TIMING_MODEL::get_descriptive_string() const {
    const char* kind = nullptr;
    switch (m_type) {
        case DAT_SLOW_MODEL:
            kind = "Slow";
            break;
        case DAT_FAST_MODEL:
            kind = "Fast";
            break;
        case DAT_FASTEST_SLOW_MODEL:
            kind = "Fastest-slow";
            break;
        case DAT_TYPICAL_MODEL:
            kind = "Typical";
            break;
        default:
            TDB_FAIL("Unknown DAT_TIMING_MODEL");
    }
    std::string voltage;
    get_voltage_string(voltage, "mV");
    return ZOLTRA::fmt_sprintf("%s %s %dC Model", kind, voltage, m_temperature);
}

// Compares field by field, with family first and temperature last. The power-corner and hold-only
// flags take no part, so in an ordered container two keys differing just in a flag count as the
// same key.
bool TDB_TIMING_MODEL::operator<(const TDB_TIMING_MODEL& o) const {
    return std::tie(m_family, m_speed, m_mktg_core_speed, m_type, m_voltage, m_temperature) <
           std::tie(o.m_family, o.m_speed, o.m_mktg_core_speed, o.m_type, o.m_voltage, o.m_temperature);
}

// Transfers both flags as well, although ordering and hashing ignore them.
void TDB_TIMING_MODEL::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_family);
    PDB_XFR_MEMBER(segment, m_speed);
    PDB_XFR_MEMBER(segment, m_mktg_core_speed);
    PDB_XFR_MEMBER(segment, m_type);
    PDB_XFR_MEMBER(segment, m_voltage);
    PDB_XFR_MEMBER(segment, m_temperature);
    PDB_XFR_MEMBER(segment, m_is_power_corner);
    PDB_XFR_MEMBER(segment, m_is_hold_only_corner);
    segment.end_object();
}

// Mixes the same six fields that operator< compares. Leaving out the flags means that keys which
// differ just there land on the same hash. Each step depends on the seed so far, so the order of
// the fields affects the result.
std::uint32_t TDB_TIMING_MODEL_OPS::hash(const TDB_TIMING_MODEL& m) {
    std::uint32_t seed = 0;
    for (std::int32_t v : {static_cast<std::int32_t>(m.m_family), static_cast<std::int32_t>(m.m_speed),
                           static_cast<std::int32_t>(m.m_mktg_core_speed), static_cast<std::int32_t>(m.m_type),
                           m.m_voltage, m.m_temperature})
        seed ^= static_cast<std::uint32_t>(v) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    return seed;
}

// Checks from cheap to specific: family, model type, speed grade, then whether the part has the
// corner. Fastest-slow and typical keys are rejected for every part.
bool TDB_TIMING_MODEL::is_valid_for_part(DEV_PART_ENUM part) const {
    DEV_PART_MANAGER parts;
    if (m_family != parts.get_family_of(part)) return false;
    if (m_type != DAT_SLOW_MODEL && m_type != DAT_FAST_MODEL) return false;
    const DEV_SPEED_ENUM s = get_speed_for_type(part, m_type);
    if (m_speed != s) {
        if (m_family != DEV_FAMILY_WYVERNEL && m_family != DEV_FAMILY_WYVERNEL_II) return false;
        const DEV_VOLTAGE_ENUM code = DEV_OPERATING_CONDITIONS().voltage_mv_to_enum(m_voltage);
        if (!is_vid_voltage(m_family, code)) return false;
        std::vector<DEV_SPEED_ENUM> grades;
        get_vid_speed_grades(s, code, grades, m_family);
        if (std::find(grades.begin(), grades.end(), m_speed) == grades.end()) return false;
    }
    const DEV_TIMING_MODEL_ENUM corner = get_corner();
    if (corner == DEV_TIMING_MODEL_INVALID) return false;
    DEV_OPERATING_CONDITIONS oc;
    // The corner must belong to the part's set for the key's own type; being in the other type's
    // set does not count.
    return m_type == DAT_FAST_MODEL ? oc.test_fast_timing_corner_of(part, corner)
                                    : oc.test_slow_timing_corner_of(part, corner);
}

// ---------------------------------------------------------------- voltages and VID rules
bool TDB_TIMING_MODEL::get_voltage_in_mv_from_string(const std::string& text, int* mv) {
    // Needed because all_of is true for an empty range, which would turn an empty text into 0 mV.
    if (text.empty()) return false;
    // A sign, a point or a unit makes the text fail this test, so "-5" is looked up as an enum
    // name and not parsed as a number.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        long long value = 0;
        // The limit is tested after each digit, so the wide accumulator cannot overflow however
        // long the text is. For "2147483648" the value is 214748364 after nine digits, and the
        // tenth takes it past INT_MAX.
        for (char c : text) {
            value = value * 10 + (c - '0');
            if (value > INT_MAX) return false;  // past the signed 32-bit range: no wrapped value
        }
        *mv = static_cast<int>(value);
        return true;
    }
    if (!dstr_exists_dev_voltage_enum_by_string(text)) return false;
    *mv = DEV_OPERATING_CONDITIONS().voltage_enum_to_mv(dstr_get_dev_voltage_enum_by_string(text));
    return true;
}

bool TDB_TIMING_MODEL::is_vid_voltage(DEV_FAMILY_ENUM family, DEV_VOLTAGE_ENUM voltage) {
    if (family > s_last_traited_family) return voltage == DEV_VOLTAGE_VIDL;
    // Both ends are included: code 50 is a VID voltage for such a family, code 51 is not.
    if (family_has(family, DEV_FAMILY_TRAIT_MULTIPLE_VID_VOLTAGES)) return voltage >= 46 && voltage <= 50;
    return voltage == DEV_VOLTAGE_VIDL;
}

// Picks a candidate code from the speed grade and the two family traits, then returns it only if
// the part supports that voltage. Grade 12 in a multiple-VID family gives code 46 with the
// equivalent-marketing-speed trait and 48 without it.
DEV_VOLTAGE_ENUM TDB_TIMING_MODEL::get_vid_voltage(DEV_SPEED_ENUM speed, DEV_PART_ENUM part) {
    const DEV_FAMILY_ENUM family = DEV_PART_MANAGER().get_family_of(part);
    const bool t224 = family_has(family, DEV_FAMILY_TRAIT_VID_EQUIVALENT_MKTG_SPEED);
    // Zero stands for no candidate, so a grade that matches no branch ends as DEV_VOLTAGE_INVALID.
    int candidate = 0;
    if (has_multiple_vids(family)) {
        if (in({1, 55, 62, 66}, speed))
            candidate = t224 ? 0 : 50;
        else if (in({6, 52, 53, 59, 60, 63, 64}, speed))
            candidate = 46;
        else if (speed == 12)
            candidate = t224 ? 46 : 48;
        else if (speed == 16)
            candidate = t224 ? 49 : 0;
        else if (in({54, 61, 65}, speed))
            candidate = t224 ? 49 : 48;
    } else if (in({1, 6, 12, 55, 62, 66}, speed)) {
        candidate = DEV_VOLTAGE_VIDL;
    }
    const auto code = static_cast<DEV_VOLTAGE_ENUM>(candidate);
    if (candidate == 0 || !DEV_OPERATING_CONDITIONS().test_voltage_of(part, code)) return DEV_VOLTAGE_INVALID;
    return code;
}

DEV_VOLTAGE_ENUM TDB_TIMING_MODEL::get_itd_voltage(int voltage_mv, DEV_PART_ENUM part) {
    DEV_OPERATING_CONDITIONS oc;
    const DEV_VOLTAGE_ENUM c = oc.voltage_mv_to_enum(voltage_mv);
    // These codes are returned as they are, without asking whether the part supports them; the
    // part matters just for the pairs below.
    if (in({48, 49, 51, 56, 57, 59, 62, 63}, c)) return c;
    int first = 0, second = 0;
    switch (c) {
        case 46:
            first = 51, second = 59;
            break;
        case 47:
            first = 48, second = 49;
            break;
        case 50:
            first = 56, second = 57;
            break;
        case 52:
            first = 62, second = 63;
            break;
        default:
            return DEV_VOLTAGE_INVALID;
    }
    // The first code that the part supports wins. For code 46, a part without 51 but with 59 gets
    // 59, and a part with neither gets DEV_VOLTAGE_INVALID.
    for (int code : {first, second})
        if (oc.test_voltage_of(part, static_cast<DEV_VOLTAGE_ENUM>(code))) return static_cast<DEV_VOLTAGE_ENUM>(code);
    return DEV_VOLTAGE_INVALID;
}

// Maps three grades one step along (16 to 12, 12 to 6, 6 to 1) and returns the listed others
// unchanged. A grade in neither group reaches TDB_FAIL, so callers must pass a grade covered here.
DEV_SPEED_ENUM TDB_TIMING_MODEL::get_equivalent_mktg_speed_enum(DEV_SPEED_ENUM speed) {
    switch (speed) {
        case 6:
            return DEV_SPEED_1;
        case 12:
            return DEV_SPEED_6;
        case 16:
            return DEV_SPEED_12;
        default:
            break;
    }
    if (in({47, 52, 53, 54, 55, 59, 60, 61, 62, 63, 64, 65, 66}, speed)) return speed;
    TDB_FAIL("marketing_speed != DEV_SPEED_INVALID");
}

// Checks that a grade may run at a VID voltage and returns it as the single entry of the list. A
// combination that is not allowed ends in an internal error, not an empty list, so test the
// voltage with is_vid_voltage first.
void TDB_TIMING_MODEL::get_vid_speed_grades(DEV_SPEED_ENUM speed, DEV_VOLTAGE_ENUM voltage,
                                            std::vector<DEV_SPEED_ENUM>& out, DEV_FAMILY_ENUM family) {
    out.clear();
    // The one case that returns an empty list: callers looping over the grades then create no key
    // for this speed at a VID voltage.
    if (speed == DEV_SPEED_47) return;
    const char* speed_name = dstr_get_debug_string(speed);
    const auto accept = [&]() { out.push_back(speed); };
    const bool t232 = family <= s_last_traited_family && family_has(family, DEV_FAMILY_TRAIT_MULTIPLE_VID_VOLTAGES);
    const bool t224 = family_has(family, DEV_FAMILY_TRAIT_VID_EQUIVALENT_MKTG_SPEED);
    // Families with a single VID voltage are settled in this block and never reach the switch.
    if (family > s_last_traited_family || !t232) {
        if (voltage != DEV_VOLTAGE_VIDL)
            fail_grade("Current family only uses a single VID speedgrade. Expected it to be VIDL, but got %s!",
                       dstr_get_debug_string(voltage), __LINE__);
        if (!in({1, 6, 12, 16, 55, 62, 66}, speed))
            fail_grade("Part with speed grade %s is being used in VIDL mode.", speed_name, __LINE__);
        return accept();
    }
    if (!t224 && voltage == DEV_VOLTAGE_VID1) {
        if (!in({1, 55, 62, 66}, speed))
            fail_grade("Part with speed grade %s is being used in VID1 mode.", speed_name, __LINE__);
        return accept();
    }
    // The accepted grade shifts with the equivalent-marketing-speed trait: code 46 takes 12 with
    // it and 6 without, code 48 takes 16 or 12. Allowing hidden speed grades lets any grade
    // through in these cases, while the VIDL and VID1 checks above stay strict.
    switch (voltage) {
        case 46:
            if (in({52, 53, 59, 60, 63, 64}, speed) || speed == (t224 ? 12 : 6) || s_allow_hidden_speedgrades)
                return accept();
            fail_grade("Part with speed grade %s is being used in VID2 mode.", speed_name, __LINE__);
        case 48:
            if (in({52, 54, 59, 61, 63, 65}, speed) || speed == (t224 ? 16 : 12) || s_allow_hidden_speedgrades)
                return accept();
            fail_grade("Part with speed grade %s is being used in VID3 mode.", speed_name, __LINE__);
        case 49:
            if (in({54, 61, 65}, speed) || (t224 && speed == 16) || s_allow_hidden_speedgrades) return accept();
            fail_grade("Part with speed grade %s is being used in VID3 mode.", speed_name, __LINE__);
        default:
            TDB_FAIL("Attempted to get VID physical speed grades for a non-VID voltage.");
    }
}

// ---------------------------------------------------------------- default keys of a design
TDB_TIMING_MODEL TDB_TIMING_MODEL::create_default_timing_model(CMP_FACADE* facade, dat_timing_models type,
                                                               bool return_uninitialized_timing_model_on_error) {
    // Declared ahead of the macro, whose early return hands back this still unset key.
    TDB_TIMING_MODEL model;
// Each missing link between the facade and the chip entry is handled by the flag: return the unset
// key or fail. The macro uses the local names `model` and
// `return_uninitialized_timing_model_on_error`, so it works in this function only.
#define TDB_MODEL_REQUIRE(ptr)                                           \
    if ((ptr) == nullptr) {                                              \
        if (return_uninitialized_timing_model_on_error) return model;    \
        TDB_FAIL("return_uninitialized_timing_model_on_error || " #ptr); \
    }
    TDB_MODEL_REQUIRE(facade);
    CMP_CAP_INSTANCE* cap_inst = facade->get_cap_instance();
    TDB_MODEL_REQUIRE(cap_inst);
    CDB_DB_ENTRIES* db_entries = CDB_CMP_ENTRY::get_db_entries(cap_inst);
    TDB_MODEL_REQUIRE(db_entries);
    CDB_CHIP_DB_ENTRY* chip_entry = db_entries->get_chip_db_entry();
    TDB_MODEL_REQUIRE(chip_entry);
#undef TDB_MODEL_REQUIRE
    CUT_OPERATING_CONDITIONS oc(facade);
    // The chip entry is the first source and the ACF the fallback. If both fail, the call ends in
    // TDB_FAIL even when the caller asked for an uninitialized key on error.
    if (!oc.read_operating_conditions_from_chip_entry()) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "WARNING: No operating conditions found in CHIP_ENTRY. Attempting to load from ACF");
        if (!oc.read_and_verify_operating_conditions_from_acf(false))
            TDB_FAIL(
                "TDB_DELAY_ANNOTATOR constructor had to read operating conditions from ACF because they were not "
                "loaded into chip_entry, and while doing this, found that they were invalid. Please make whatever "
                "executable is calling TAPI to read operating conditions beforehand and gracefully exit if they are "
                "found to be invalid, BEFORE calling TAPI. Thank you for your cooperation.");
    }
    const DEV_PART_ENUM part = chip_entry->get_part_enum_for_timing();
    const DEV_TIMING_MODEL_ENUM default_vt_corner = DMGR_UTILITY::get_timing_corner_for_operating_conditions(
        part, type, oc.get_voltage_mv(), oc.get_temperature(), oc.get_temperature_grade());
    TDB_CHECK(default_vt_corner != DEV_TIMING_MODEL_INVALID, "default_vt_corner != DEV_TIMING_MODEL_INVALID");
    // Family and type go in before the voltage, because the hold-only test inside the next call
    // reads them.
    model.set_family_speed_and_type(part, type);
    model.set_voltage_and_temperature(default_vt_corner);
    return model;
}

// Takes the default slow key and raises the flag. Since neither ordering nor hashing looks at the
// flag, this key sorts and hashes like the plain default key. Missing design data fails here, as
// no uninitialized key is requested.
TDB_TIMING_MODEL TDB_TIMING_MODEL::create_power_corner_timing_model(CMP_FACADE* facade) {
    TDB_TIMING_MODEL model = create_default_timing_model(facade, DAT_SLOW_MODEL, false);
    model.m_is_power_corner = true;
    return model;
}

// ---------------------------------------------------------------- keys of a part
std::vector<TDB_TIMING_MODEL> TDB_TIMING_MODEL::get_list_of_timing_models(DEV_PART_ENUM part, dat_timing_models type) {
    TDB_CHECK(part > DEV_PART_INVALID && part < DEV_PART_GENERIC, "part > DEV_PART_INVALID && part < DEV_PART_GENERIC");
    if (type != DAT_SLOW_MODEL && type != DAT_FAST_MODEL) TDB_FAIL("Unknown DAT_TIMING_MODEL");
    DEV_PART_MANAGER parts;
    DEV_OPERATING_CONDITIONS oc;
    const DEV_FAMILY_ENUM f = parts.get_family_of(part);
    const DEV_SPEED_ENUM m = parts.get_marketing_speed_of(part, false);
    const DEV_SPEED_ENUM s = get_speed_for_type(part, type);
    const bool t224 = family_has(f, DEV_FAMILY_TRAIT_VID_EQUIVALENT_MKTG_SPEED);
    std::vector<TDB_TIMING_MODEL> out;
    const auto corners =
        type == DAT_SLOW_MODEL ? oc.get_slow_timing_corner_list(part) : oc.get_fast_timing_corner_list(part);
    for (DEV_TIMING_MODEL_ENUM corner : corners) {
        DEV_VOLTAGE_ENUM code = DEV_VOLTAGE_INVALID;
        int temperature = s_unset;
        oc.get_vt_from_timing_model_enum(corner, &code, &temperature);
        // A corner without a voltage code cannot form a key and is skipped.
        if (code == DEV_VOLTAGE_INVALID) continue;
        const int v = oc.voltage_enum_to_mv(code);
        if (is_vid_voltage(f, code)) {
            std::vector<DEV_SPEED_ENUM> grades;
            get_vid_speed_grades(s, code, grades, f);
            // With the equivalent-marketing-speed trait, the marketing grade follows the physical
            // one: grade 12 gets marketing grade 6. Without it, the part's own marketing grade is
            // used. A fast key with DEV_SPEED_47 gets no grades, so its VID corners add nothing.
            for (DEV_SPEED_ENUM g : grades)
                out.emplace_back(f, g, t224 ? get_equivalent_mktg_speed_enum(g) : m, type, v, temperature);
        } else {
            out.emplace_back(f, s, m, type, v, temperature);
        }
    }
    return out;
}

// Slow keys come before fast ones, an order that get_list_of_all_timing_models passes on to its
// callers.
std::vector<TDB_TIMING_MODEL> TDB_TIMING_MODEL::get_list_of_timing_models(DEV_PART_ENUM part) {
    std::vector<TDB_TIMING_MODEL> out = get_list_of_timing_models(part, DAT_SLOW_MODEL);
    std::vector<TDB_TIMING_MODEL> fast = get_list_of_timing_models(part, DAT_FAST_MODEL);
    out.insert(out.end(), fast.begin(), fast.end());
    return out;
}

namespace {

// Returns the timing-closure corners, or the part's full corner list when there are none. The full
// list is not limited by temperature, so both callers filter the result again. Any type other than
// fast takes the slow path.
std::vector<DEV_TIMING_MODEL_ENUM> closure_corners(DEV_PART_ENUM part, dat_timing_models type, int min, int max) {
    DEV_OPERATING_CONDITIONS oc;
    std::vector<DEV_TIMING_MODEL_ENUM> corners;
    if (type == DAT_FAST_MODEL) {
        corners = oc.get_timing_closure_corner_list(part, max, min, false, false);
        if (corners.empty()) corners = oc.get_fast_timing_corner_list(part);
    } else {
        const bool trait32 = DEV_PART_MANAGER().test_part_trait_of(part, 32);
        corners = oc.get_timing_closure_corner_list(part, max, min, trait32, true);
        if (corners.empty()) corners = oc.get_slow_timing_corner_list(part);
    }
    return corners;
}

TDB_TIMING_MODEL model_of(DEV_PART_ENUM part, dat_timing_models type, DEV_TIMING_MODEL_ENUM corner) {
    TDB_TIMING_MODEL model;
    // Must precede the voltage call, which derives the hold-only flag from the family and type set
    // here.
    model.set_family_speed_and_type(part, type);
    model.set_voltage_and_temperature(corner);
    return model;
}

}  // namespace

std::vector<TDB_TIMING_MODEL> TDB_TIMING_MODEL::get_list_of_timing_models_corners_at_temperatures(
    DEV_PART_ENUM part, dat_timing_models type, int min_temperature_in_degrees_c, int max_temperature_in_degrees_c) {
    TDB_CHECK(type != DAT_INVALID_MODEL, "type != DAT_INVALID_MODEL");
    TDB_CHECK(min_temperature_in_degrees_c <= max_temperature_in_degrees_c,
              "min_temperature_in_degrees_c <= max_temperature_in_degrees_c");
    DEV_OPERATING_CONDITIONS oc;
    std::vector<TDB_TIMING_MODEL> out;
    KTL_HASH_SET_LITE<TDB_TIMING_MODEL, TDB_TIMING_MODEL_OPS> seen;
    for (DEV_TIMING_MODEL_ENUM corner :
         closure_corners(part, type, min_temperature_in_degrees_c, max_temperature_in_degrees_c)) {
        DEV_VOLTAGE_ENUM code = DEV_VOLTAGE_INVALID;
        int temperature = s_unset;
        oc.get_vt_from_timing_model_enum(corner, &code, &temperature);
        // Keeps the two end temperatures, not the range between them: with -40 and 100, a corner
        // at 85 is dropped.
        if (temperature != max_temperature_in_degrees_c && temperature != min_temperature_in_degrees_c) continue;
        TDB_TIMING_MODEL model = model_of(part, type, corner);
        // The first occurrence decides the position in the list; later equal keys are dropped.
        if (seen.insert(model).second) out.push_back(model);
    }
    return out;
}

// Finds the lowest and highest corner temperatures inside the range, then builds keys for the
// requested voltage at these two. For corners at 0, 25 and 85 within 0 to 100, the result is the
// 85-degree key followed by the 0-degree key.
std::vector<TDB_TIMING_MODEL> TDB_TIMING_MODEL::get_list_of_timing_models_corners_within_range(
    DEV_PART_ENUM part, dat_timing_models type, int voltage_mv, int min_temperature_in_degrees_c,
    int max_temperature_in_degrees_c, bool flag) {
    TDB_CHECK(type != DAT_INVALID_MODEL, "type != DAT_INVALID_MODEL");
    TDB_CHECK(min_temperature_in_degrees_c <= max_temperature_in_degrees_c,
              "min_temperature_in_degrees_c <= max_temperature_in_degrees_c");
    std::vector<TDB_TIMING_MODEL> out;
    DEV_OPERATING_CONDITIONS oc;
    const DEV_VOLTAGE_ENUM c = oc.voltage_mv_to_enum(voltage_mv);
    if (c == DEV_VOLTAGE_INVALID) return out;
    const bool supported = oc.test_voltage_of(part, c);
    bool found = false;
    int lowest = 0, highest = 0;
    for (DEV_TIMING_MODEL_ENUM corner :
         closure_corners(part, type, min_temperature_in_degrees_c, max_temperature_in_degrees_c)) {
        DEV_VOLTAGE_ENUM code = DEV_VOLTAGE_INVALID;
        int t = s_unset;
        oc.get_vt_from_timing_model_enum(corner, &code, &t);
        // If the part does not support the voltage, corners of its other voltages supply the
        // temperatures instead, and these are still paired with the requested voltage below.
        if (supported && code != c) continue;
        if (t < min_temperature_in_degrees_c || t > max_temperature_in_degrees_c) continue;
        // The first match has to set both limits. Comparing with the initial 0 alone would leave
        // the lowest at 0 for corners at 25 and 85.
        if (!found || t < lowest) lowest = t;
        if (!found || t > highest) highest = t;
        found = true;
    }
    if (!found) return out;
    const DEV_TIMING_MODEL_ENUM cold = oc.get_timing_model_enum_from_vt(c, lowest);
    const DEV_TIMING_MODEL_ENUM hot = oc.get_timing_model_enum_from_vt(c, highest);
    // A single temperature gives equal corners and thus one key, the cold one. With the flag set,
    // a fast request also leaves out the hot key.
    if (hot != DEV_TIMING_MODEL_INVALID && hot != cold && !(flag && type == DAT_FAST_MODEL))
        out.push_back(model_of(part, type, hot));
    if (cold != DEV_TIMING_MODEL_INVALID) out.push_back(model_of(part, type, cold));
    return out;
}

// Appends the full cross product of each set without clearing the output. Two speeds, three
// voltages, one revision and two temperatures give 12 entries, with the temperature changing
// fastest.
void TDB_TIMING_MODEL::get_corners_to_build(DEV_DEVICE_ENUM device, std::vector<CORNER_TO_BUILD>& out) {
    DEV_PART_MANAGER parts;
    DEV_FAMILY_MANAGER families;
    for (int set : parts.get_device_corners_to_build(device)) {
        const auto speeds = families.get_speeds_of_corners_to_build(set);
        const auto voltages = families.get_voltages_of_corners_to_build(set);
        const auto revisions = families.get_grade_revisions_of_corners_to_build(set);
        const auto temperatures = families.get_temperatures_of_corners_to_build(set);
        for (DEV_SPEED_ENUM s : speeds)
            for (DEV_VOLTAGE_ENUM v : voltages)
                for (DEV_GRADE_REVISION_ENUM g : revisions)
                    for (int t : temperatures) out.emplace_back(s, v, g, t);
    }
}

// Appends to two parallel lists: parts_out receives the part for each key added to models, so both
// must grow together. With hidden speed grades off, just the given part is examined. With them on,
// the keys come from the device's corners to build or, failing that, from the compatible parts of
// the family.
void TDB_TIMING_MODEL::get_list_of_all_timing_models(DEV_PART_ENUM part, std::vector<DEV_PART_ENUM>& parts_out,
                                                     std::vector<TDB_TIMING_MODEL>& models,
                                                     DEV_PART_ENUM preferred_part) {
    DEV_PART_MANAGER parts;
    DEV_OPERATING_CONDITIONS oc;
    std::vector<DEV_PART_ENUM> highest_compatible_parts_vec{part};
    const DEV_FAMILY_ENUM family = parts.get_family_of(part);
    std::vector<CORNER_TO_BUILD> corners_to_build;
    bool corners_path = false;
    if (s_allow_hidden_speedgrades) {
        if (s_use_corners_to_build.get()) get_corners_to_build(parts.get_device_of(part), corners_to_build);
        if (s_use_corners_to_build.get() && !corners_to_build.empty()) {
            TDB_CHECK(highest_compatible_parts_vec.size() == 1, "highest_compatible_parts_vec.size() == 1");
            // Emptying the list makes the part loop below add nothing, so the corner loop at the
            // end supplies the keys on this path.
            highest_compatible_parts_vec.clear();
            corners_path = true;
        } else {
            // A device without a base counts as its own base, so it can be compared with devices
            // derived from it.
            const auto base_of = [&](DEV_PART_ENUM p) {
                const DEV_DEVICE_ENUM d = parts.get_device_of(p);
                const DEV_DEVICE_ENUM b = parts.get_base_device_of(d);
                return b != DEV_DEVICE_INVALID ? b : d;
            };
            std::vector<DEV_PART_ENUM> package_differs, pins_differ, conditions_differ;
            for (DEV_PART_ENUM p :
                 parts.filter_part_list(dstr_get_user_string(family), "ANY", "ANY", "ANY", false, true)) {
                // The given part already leads the list.
                if (p == part) continue;
                if (parts.test_part_trait_of(p, DEV_PART_TRAIT_NOT_FOR_COMPILATION)) continue;
                if (parts.get_speed_of(p) == DEV_SPEED_47) continue;
                if (parts.get_grade_revision_of(p) != parts.get_grade_revision_of(part)) continue;
                if (base_of(p) != base_of(part)) continue;
                const bool same_pkg = parts.get_pkg_of(p) == parts.get_pkg_of(part);
                const bool same_pins = parts.get_pin_count_of(p) == parts.get_pin_count_of(part);
                const bool same_conditions = oc.get_default_voltage(p) == oc.get_default_voltage(part) &&
                                             parts.get_temperature_grade_of(p) == parts.get_temperature_grade_of(part);
                // The preferred part joins the closest matches even if its package or pins differ,
                // but it must still pass the filters above. Among the rest, a package difference
                // outranks a pin difference, which outranks different conditions.
                if (p == preferred_part || (same_pkg && same_pins && same_conditions))
                    highest_compatible_parts_vec.push_back(p);
                else if (!same_pkg)
                    package_differs.push_back(p);
                else if (!same_pins)
                    pins_differ.push_back(p);
                else
                    conditions_differ.push_back(p);
            }
            // Closest parts come first. The order matters because an equal key found on several
            // parts is credited to the first one.
            for (const auto* list : {&conditions_differ, &pins_differ, &package_differs})
                highest_compatible_parts_vec.insert(highest_compatible_parts_vec.end(), list->begin(), list->end());
        }
    }
    KTL_HASH_SET_LITE<TDB_TIMING_MODEL, TDB_TIMING_MODEL_OPS> seen;
    for (DEV_PART_ENUM candidate : highest_compatible_parts_vec) {
        if (s_operating_conditions_debug_msg)
            msg_vdebug_impl(MSG_D_LEVEL_2, "\nLooking for part %s", dstr_get_user_string(candidate).c_str());
        for (const TDB_TIMING_MODEL& tapi_timing_model : get_list_of_timing_models(candidate)) {
            // A consistency check between building and validating: a generated key that its own
            // part rejects stops the run.
            if (!tapi_timing_model.is_valid_for_part(candidate)) TDB_FAIL("tapi_timing_model.is_valid_for_part(part)");
            if (s_operating_conditions_debug_msg)
                msg_vdebug_impl(MSG_D_LEVEL_2, "Available_op_cond is %s", tapi_timing_model.get_debug_string().c_str());
            if (seen.insert(tapi_timing_model).second) {
                models.push_back(tapi_timing_model);
                parts_out.push_back(candidate);
            }
        }
    }
    if (!corners_path) return;
    const DEV_GRADE_REVISION_ENUM g = parts.get_grade_revision_of(part);
    const DEV_SPEED_ENUM m = parts.get_marketing_speed_of(part, false);
    const bool t224 = family_has(family, DEV_FAMILY_TRAIT_VID_EQUIVALENT_MKTG_SPEED);
    for (const auto& [speed, code, revision, temperature] : corners_to_build) {
        // Corners for another grade revision than the part's are left out.
        if (revision != g) continue;
        // VID corners become slow keys, one for each accepted grade. A corner with DEV_SPEED_47
        // gets no grades and therefore no key at such a voltage.
        if (is_vid_voltage(family, code)) {
            std::vector<DEV_SPEED_ENUM> grades;
            get_vid_speed_grades(speed, code, grades, family);
            for (DEV_SPEED_ENUM s : grades) {
                models.emplace_back(family, s, t224 ? get_equivalent_mktg_speed_enum(s) : m, DAT_SLOW_MODEL, code,
                                    temperature);
                parts_out.push_back(part);
            }
        } else if (speed == DEV_SPEED_47) {
            // At other voltages DEV_SPEED_47 marks a fast key and any other speed a slow one.
            // Unlike the part loop, this path does not filter out repeated keys.
            models.emplace_back(family, DEV_SPEED_47, m, DAT_FAST_MODEL, code, temperature);
            parts_out.push_back(part);
        } else {
            models.emplace_back(family, speed, m, DAT_SLOW_MODEL, code, temperature);
            parts_out.push_back(part);
        }
    }
}
