// Timing-model keys: identity, order and hash, the printed forms, the keys a
// part offers, the VID and hold-only rules, and the default key of a design.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dev_operating_conditions.h"
#include "platform/fac/kcu_facade_util.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "tsm/tdb/tdb_timing_model.h"

namespace {

using MODEL = TDB_TIMING_MODEL;

TEST(TdbTimingModel, IdentityOrderAndHashUseTheSixNumbersOnly) {
    // The constructor is given no marketing grade here, and with no facade installed it leaves
    // both corner flags false, so setting them on b makes the copy differ in nothing else.
    MODEL a(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_SLOW_MODEL, 900, 85);
    MODEL b = a;
    b.m_is_power_corner = true;
    b.m_is_hold_only_corner = true;
    EXPECT_EQ(a, b);
    // Neither key sorting before the other is how an ordered container detects a duplicate, so
    // this must agree with operator== and with the hash. Otherwise the same key could be found in
    // one container and missed in another.
    EXPECT_FALSE(a < b || b < a);
    EXPECT_EQ(TDB_TIMING_MODEL_OPS::hash(a), TDB_TIMING_MODEL_OPS::hash(b));
    MODEL invalid_kind = a;
    invalid_kind.m_type = DAT_INVALID_MODEL;
    EXPECT_TRUE(invalid_kind < a);  // signed: -1 before 0
    MODEL cold = a;
    cold.m_temperature = -40;
    EXPECT_TRUE(cold < a);
    EXPECT_NE(TDB_TIMING_MODEL_OPS::hash(cold), TDB_TIMING_MODEL_OPS::hash(a));
    // The hash folds the six numbers in order with the hash_combine step.
    std::uint32_t seed = 0;
    // Each step mixes the shifted old seed into the sum, so the result depends on the order of the
    // numbers as well as their values. The first step, for 48, gives 0x9e3779b9 + 48 = 0x9e3779e9.
    // The arithmetic is unsigned 32-bit and wraps on overflow; a wider seed type would give
    // another value.
    for (std::uint32_t v : {48u, 1u, 0u, 0u, 900u, 85u}) seed ^= v + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    EXPECT_EQ(TDB_TIMING_MODEL_OPS::hash(a), seed);
}

TEST(TdbTimingModel, PrintedForms) {
    EXPECT_FALSE(MODEL().is_initialized());
    EXPECT_EQ(MODEL().get_debug_string(), "invalid_timing_model");
    MODEL slow(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_SLOW_MODEL, 900, 85);
    EXPECT_EQ(slow.get_debug_string(), "C1_slow_900mv_85c");
    EXPECT_EQ(slow.get_descriptive_string(), "Slow 900mV 85C Model");
    // The voltage argument may be a named voltage instead of a plain millivolt count. Such a key
    // prints the name with no "mv" after it.
    MODEL vid(DEV_FAMILY_WYVERNEL_II, DEV_SPEED_52, DAT_FAST_MODEL, DEV_VOLTAGE_VID2, 0);
    EXPECT_EQ(vid.get_debug_string(), "V52_fast_vid2_0c");  // a V name prints by name
    MODEL marketed(DEV_FAMILY_JADEON, DEV_SPEED_47, DEV_SPEED_6, DAT_FAST_MODEL, 900, -40);
    EXPECT_EQ(marketed.get_debug_string(), "M47_fast_900mv_-40c");
    // The marketing grade stays 6 while the speed changes from 47 to 1. The label takes the 6,
    // giving C6 and not C1, whereas with speed 47 the marketing grade had no effect on the text.
    marketed.m_speed = DEV_SPEED_1;
    EXPECT_EQ(marketed.get_debug_string(), "C6_fast_900mv_-40c");
    MODEL power = slow;
    // The flag replaces the whole text, although speed, voltage and temperature are still set. The
    // printed form therefore can't tell two power corner keys apart.
    power.m_is_power_corner = true;
    EXPECT_EQ(power.get_debug_string(), "is_power_corner");
    MODEL odd = slow;
    // The value 9 is forced in by a cast. A kind without a descriptive name must raise an internal
    // error and not print as some neighbouring kind.
    odd.m_type = static_cast<dat_timing_models>(9);
    EXPECT_THROW(odd.get_descriptive_string(), MSG_INTERNAL_ERROR_EXCEPTION);
    std::string v;
    MODEL().get_voltage_string(v, "mv");
    EXPECT_EQ(v, "");
}

TEST(TdbTimingModel, VoltageFromText) {
    struct CASE {
        const char* text;
        bool ok;
        int mv;
    };
    // The numeric cases sit on both sides of INT_MAX, and the twenty-digit one is too large even
    // for 64 bits, so a parser that wraps would be caught. Names are accepted as well: "vidl"
    // yields 871. A unit suffix may be upper case, as in "850MV", but any other trailing letter,
    // as in "9x", rejects the whole text.
    for (const CASE& c : {CASE{"900", true, 900}, CASE{"2147483647", true, INT_MAX}, CASE{"2147483648", false, -1},
                          CASE{"99999999999999999999", false, -1}, CASE{"", false, -1}, CASE{"vidl", true, 871},
                          CASE{"-900", false, -1}, CASE{"9x", false, -1}, CASE{"850MV", true, 850}}) {
        // This is reset for each case to a value that no accepted text yields, so a failed parse
        // that wrote to the output would show.
        int mv = -1;
        EXPECT_EQ(MODEL::get_voltage_in_mv_from_string(c.text, &mv), c.ok) << c.text;
        EXPECT_EQ(mv, c.mv) << c.text;  // unchanged on failure
    }
}

TEST(TdbTimingModel, FastKeysOfPartsWithoutAFastGradeGet47OrTheOverride) {
    MODEL fast;
    // One object is reused through all the steps below, so each call has to overwrite the speed
    // left by the call before, for example 16 going back to 47.
    fast.set_family_speed_and_type(DEV_PART_SYN_B200_C1, DAT_FAST_MODEL);
    EXPECT_EQ(fast.m_speed, DEV_SPEED_47);
    EXPECT_EQ(fast.m_family, DEV_FAMILY_BRAMBLERIDGE);
    cfg_set_value("tdb_override_fast_model", "C16");
    // The new setting is followed by a refresh before the next key is made. Every change in this
    // test, including the final clear, keeps that pairing.
    cfg_refresh_all();
    fast.set_family_speed_and_type(DEV_PART_SYN_B200_C1, DAT_FAST_MODEL);
    EXPECT_EQ(fast.m_speed, DEV_SPEED_16);
    // An override that names no known grade is ignored and the speed falls back to 47; it is not
    // an error.
    cfg_set_value("tdb_override_fast_model", "NO_SUCH_GRADE");
    cfg_refresh_all();
    fast.set_family_speed_and_type(DEV_PART_SYN_B200_C1, DAT_FAST_MODEL);
    EXPECT_EQ(fast.m_speed, DEV_SPEED_47);
    // Settings outlive a test within the process, so an override left behind would change the fast
    // keys that later tests expect.
    cfg_clear_value("tdb_override_fast_model");
    cfg_refresh_all();
    fast.set_family_speed_and_type(DEV_PART_SYN_J300_C1, DAT_FAST_MODEL);
    EXPECT_EQ(fast.m_speed, DEV_SPEED_47);
    // A slow key takes the part's own grade, here 6 for the C2 part. The 47 rule applies to the
    // fast kind.
    fast.set_family_speed_and_type(DEV_PART_SYN_J300_C2, DAT_SLOW_MODEL);
    EXPECT_EQ(fast.m_speed, DEV_SPEED_6);
}

TEST(TdbTimingModel, KeysOfAPartSlowFirstSkippingCornersWithoutVoltage) {
    // Without a kind argument the list covers the slow keys and then the fast ones. The order is
    // part of the contract, because the names are compared as a sequence.
    const std::vector<MODEL> keys = MODEL::get_list_of_timing_models(DEV_PART_SYN_J300_C1);
    std::vector<std::string> names;
    for (const MODEL& k : keys) names.push_back(k.get_debug_string());
    EXPECT_EQ(names, (std::vector<std::string>{"C1_slow_900mv_85c", "C1_slow_900mv_0c", "C1_slow_1000mv_85c",
                                               "M47_fast_900mv_0c"}));
    for (const MODEL& k : keys) EXPECT_TRUE(k.is_valid_for_part(DEV_PART_SYN_J300_C1)) << k.get_debug_string();
    EXPECT_FALSE(keys[0].is_valid_for_part(DEV_PART_SYN_B200_C1));
    // An invalid part, or a kind the part doesn't offer, raises an internal error. Callers don't
    // get an empty list to check for.
    EXPECT_THROW(MODEL::get_list_of_timing_models(DEV_PART_INVALID, DAT_SLOW_MODEL), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(MODEL::get_list_of_timing_models(DEV_PART_SYN_J300_C1, DAT_TYPICAL_MODEL),
                 MSG_INTERNAL_ERROR_EXCEPTION);
    // A VID part lists its VID grades.
    const std::vector<MODEL> vid = MODEL::get_list_of_timing_models(DEV_PART_SYN_W930_C1, DAT_SLOW_MODEL);
    // This is an ASSERT because the next lines index the vector; a wrong size has to end the test
    // before that.
    ASSERT_EQ(vid.size(), 3u);
    EXPECT_EQ(vid[0].get_debug_string(), "V52_slow_vid2_100c");
    EXPECT_TRUE(vid[0].is_valid_for_part(DEV_PART_SYN_W930_C1));
}

TEST(TdbTimingModel, CornersAtTemperaturesAndWithinARange) {
    auto names = [](const std::vector<MODEL>& keys) {
        std::vector<std::string> out;
        for (const MODEL& k : keys) out.push_back(k.get_debug_string());
        return out;
    };
    // The temperatures are passed as 0 and 100 but the keys come back with 100 first, so the
    // result doesn't follow the argument order.
    EXPECT_EQ(
        names(MODEL::get_list_of_timing_models_corners_at_temperatures(DEV_PART_SYN_B200_C1, DAT_SLOW_MODEL, 0, 100)),
        (std::vector<std::string>{"C1_slow_900mv_100c", "C1_slow_900mv_0c"}));  // at the default voltage
    // Asking for the same temperature twice yields one key, not a duplicate pair.
    EXPECT_EQ(
        names(MODEL::get_list_of_timing_models_corners_at_temperatures(DEV_PART_SYN_B200_C1, DAT_FAST_MODEL, 0, 0)),
        (std::vector<std::string>{"M47_fast_900mv_0c"}));
    EXPECT_THROW(MODEL::get_list_of_timing_models_corners_at_temperatures(DEV_PART_SYN_B200_C1, DAT_SLOW_MODEL, 5, 0),
                 MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_EQ(names(MODEL::get_list_of_timing_models_corners_within_range(DEV_PART_SYN_B200_C1, DAT_SLOW_MODEL, 900,
                                                                          -40, 125, false)),
              (std::vector<std::string>{"C1_slow_900mv_100c", "C1_slow_900mv_0c"}));
    // The voltage has to match exactly: 901 doesn't pick up the 900 mV corners. Finding nothing
    // gives an empty list here, while the lookup by temperatures above throws.
    EXPECT_TRUE(MODEL::get_list_of_timing_models_corners_within_range(DEV_PART_SYN_B200_C1, DAT_SLOW_MODEL, 901, -40,
                                                                      125, false)
                    .empty());
    // The 0 degree fast key returned earlier also lies within -40 to 125, yet with the last
    // argument true only the -40 key comes back.
    EXPECT_EQ(names(MODEL::get_list_of_timing_models_corners_within_range(DEV_PART_SYN_B200_C1, DAT_FAST_MODEL, 900,
                                                                          -40, 125, true)),
              (std::vector<std::string>{"M47_fast_900mv_-40c"}));
}

TEST(TdbTimingModel, VidRules) {
    // The vector starts with an unrelated grade, so finding it empty afterwards proves that the
    // call clears old contents and doesn't append to them.
    std::vector<DEV_SPEED_ENUM> out{DEV_SPEED_1};
    MODEL::get_vid_speed_grades(DEV_SPEED_47, DEV_VOLTAGE_VIDL, out, DEV_FAMILY_WYVERNEL);
    EXPECT_TRUE(out.empty());
    MODEL::get_vid_speed_grades(DEV_SPEED_6, DEV_VOLTAGE_VIDL, out, DEV_FAMILY_WYVERNEL);
    EXPECT_EQ(out, (std::vector<DEV_SPEED_ENUM>{DEV_SPEED_6}));
    // Which grades and VID voltages go together depends on the family. VID1 is refused here for
    // grade 6, but the second Wyvernel family below accepts it for grade 55.
    EXPECT_THROW(MODEL::get_vid_speed_grades(DEV_SPEED_6, DEV_VOLTAGE_VID1, out, DEV_FAMILY_WYVERNEL),
                 MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(MODEL::get_vid_speed_grades(DEV_SPEED_52, DEV_VOLTAGE_VIDL, out, DEV_FAMILY_WYVERNEL),
                 MSG_INTERNAL_ERROR_EXCEPTION);
    MODEL::get_vid_speed_grades(DEV_SPEED_55, DEV_VOLTAGE_VID1, out, DEV_FAMILY_WYVERNEL_II);
    EXPECT_EQ(out, (std::vector<DEV_SPEED_ENUM>{DEV_SPEED_55}));
    MODEL::get_vid_speed_grades(DEV_SPEED_6, DEV_VOLTAGE_VID2, out, DEV_FAMILY_WYVERNEL_II);
    EXPECT_EQ(out, (std::vector<DEV_SPEED_ENUM>{DEV_SPEED_6}));
    // This holds only when hidden speed grades are off. With them loaded, the same call returns
    // grade 12, as the last test in the file expects.
    EXPECT_THROW(MODEL::get_vid_speed_grades(DEV_SPEED_12, DEV_VOLTAGE_VID2, out, DEV_FAMILY_WYVERNEL_II),
                 MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(MODEL::get_vid_speed_grades(DEV_SPEED_52, DEV_VOLTAGE_VID2H, out, DEV_FAMILY_WYVERNEL_II),
                 MSG_INTERNAL_ERROR_EXCEPTION);
    // A voltage counts as VID only relative to a family: VID3 qualifies for one Wyvernel family
    // and not for the other.
    EXPECT_TRUE(MODEL::is_vid_voltage(DEV_FAMILY_WYVERNEL_II, DEV_VOLTAGE_VID3));
    EXPECT_FALSE(MODEL::is_vid_voltage(DEV_FAMILY_WYVERNEL, DEV_VOLTAGE_VID3));
    EXPECT_TRUE(MODEL::is_vid_voltage(DEV_FAMILY_GENERIC, DEV_VOLTAGE_VIDL));
    EXPECT_EQ(MODEL::get_vid_voltage(DEV_SPEED_6, DEV_PART_SYN_W100_C1), DEV_VOLTAGE_VIDL);
    EXPECT_EQ(MODEL::get_vid_voltage(DEV_SPEED_52, DEV_PART_SYN_W930_C1), DEV_VOLTAGE_VID2);
    EXPECT_EQ(MODEL::get_vid_voltage(DEV_SPEED_54, DEV_PART_SYN_W930_C1), DEV_VOLTAGE_INVALID);  // VID3 unsupported
    // Grade 16 maps to 12 and grade 60 maps to itself. A grade with no marketing equivalent, such
    // as 1, throws and is not passed through.
    EXPECT_EQ(MODEL::get_equivalent_mktg_speed_enum(DEV_SPEED_16), DEV_SPEED_12);
    EXPECT_EQ(MODEL::get_equivalent_mktg_speed_enum(DEV_SPEED_60), DEV_SPEED_60);
    EXPECT_THROW(MODEL::get_equivalent_mktg_speed_enum(DEV_SPEED_1), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_EQ(MODEL::get_itd_voltage(820, DEV_PART_SYN_B200_C1), DEV_VOLTAGE_ITD_820);
    EXPECT_EQ(MODEL::get_itd_voltage(821, DEV_PART_SYN_B200_C1), DEV_VOLTAGE_ITD_820);  // VID2: its first partner
    EXPECT_EQ(MODEL::get_itd_voltage(821, DEV_PART_SYN_J300_C1), DEV_VOLTAGE_INVALID);  // ... which J300 lacks
    // A voltage with no ITD partner gives the invalid value and no exception, so callers have to
    // check the result.
    EXPECT_EQ(MODEL::get_itd_voltage(900, DEV_PART_SYN_B200_C1), DEV_VOLTAGE_INVALID);
}

TEST(TdbTimingModel, CornersToBuildAndAllKeysOfAPart) {
    std::vector<MODEL::CORNER_TO_BUILD> corners;
    MODEL::get_corners_to_build(DEV_DEVICE_SYN_W930, corners);
    ASSERT_EQ(corners.size(), 6u);  // 2 x 1 x 1 x 2, then 1 x 1 x 2 x 1
    // Temperature varies fastest. Index 1 is still grade 52 at its second temperature, and indices
    // 2 and 3 belong to the next grade. The second group starts at 4 and varies only the grade
    // revision, so index 5 is its revision B entry.
    EXPECT_EQ(corners[1], MODEL::CORNER_TO_BUILD(DEV_SPEED_52, DEV_VOLTAGE_VID2, DEV_GRADE_REVISION_A, 0));
    EXPECT_EQ(corners[5], MODEL::CORNER_TO_BUILD(DEV_SPEED_47, DEV_VOLTAGE_900MV, DEV_GRADE_REVISION_B, 0));
    // Without hidden speed grades only the part itself is considered.
    std::vector<DEV_PART_ENUM> parts;
    std::vector<MODEL> keys;
    // The parts and keys outputs run in parallel: entry i of one names the part that entry i of
    // the other came from. That is why the part is expected four times.
    MODEL::get_list_of_all_timing_models(DEV_PART_SYN_J300_C1, parts, keys, DEV_PART_INVALID);
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(parts, std::vector<DEV_PART_ENUM>(4, DEV_PART_SYN_J300_C1));
}

// The hold-only rule asks the running compilation for its part.
TEST(TdbTimingModel, HoldOnlyCornersAndTheDefaultKeyOfADesign) {
    CMP_FACADE facade("", "top", "top");
    KCU_FACADE kcu;
    kcu.set_cmp_facade(&facade);
    CDB_DB_ENTRIES entries;
    CDB_CHIP_DB_ENTRY chip("top", "SYN_B200_C1");
    chip.set_part_enum(DEV_PART_SYN_B200_C1);
    const auto brambleridge = DEV_FAMILY_BRAMBLERIDGE;

    // No facade, then no database entries: the flag stays as it was.
    EXPECT_FALSE(MODEL(brambleridge, DEV_SPEED_1, DAT_SLOW_MODEL, 871, 85).m_is_hold_only_corner);
    // The singleton now points at objects on this test's stack. It has to be set back to null at
    // the end, or key construction in a later test would follow a dangling pointer.
    KCU_FACADE_UTIL::get_instance().set_facade(&kcu);
    EXPECT_FALSE(MODEL(brambleridge, DEV_SPEED_1, DAT_SLOW_MODEL, 871, 85).m_is_hold_only_corner);
    // While there are no database entries, the last argument decides between an error (false) and
    // an uninitialized key (true). It does not excuse missing operating conditions: once the chip
    // entry exists, the call further down throws even with true.
    EXPECT_THROW(MODEL::create_default_timing_model(&facade, DAT_SLOW_MODEL, false), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_FALSE(MODEL::create_default_timing_model(&facade, DAT_SLOW_MODEL, true).is_initialized());
    facade.get_cap_instance()->set_db_entries(&entries);
    // The constructor itself throws here. Once database entries exist, deriving the hold-only flag
    // requires the chip entry, so building a plain key can fail.
    EXPECT_THROW(MODEL(brambleridge, DEV_SPEED_1, DAT_SLOW_MODEL, 871, 85),
                 MSG_INTERNAL_ERROR_EXCEPTION);  // no chip entry
    entries.set_chip_db_entry(&chip);

    struct CASE {
        dat_timing_models type;
        int mv;
        int temperature;
        bool hold_only;
    };
    for (const CASE& c : {CASE{DAT_SLOW_MODEL, 871, 85, true},   // the single VID voltage
                          CASE{DAT_SLOW_MODEL, 820, 0, true},    // cold at an ITD voltage, slow
                          CASE{DAT_FAST_MODEL, 820, 0, false},   // ... but not fast
                          CASE{DAT_SLOW_MODEL, 820, 25, false},  // ... nor warm
                          CASE{DAT_SLOW_MODEL, 900, 0, false}})  // no ITD voltage
        EXPECT_EQ(MODEL(brambleridge, DEV_SPEED_1, c.type, c.mv, c.temperature).m_is_hold_only_corner, c.hold_only)
            << c.mv << " " << c.temperature;
    // The same speed, voltage and temperature are hold-only for Brambleridge, so the rule depends
    // on the key's family and not on the numbers alone.
    EXPECT_FALSE(MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_SLOW_MODEL, 871, 85).m_is_hold_only_corner);

    // The default key: operating conditions from the chip entry, else the assignments.
    EXPECT_THROW(MODEL::create_default_timing_model(&facade, DAT_SLOW_MODEL, true), MSG_INTERNAL_ERROR_EXCEPTION);
    facade.set_assigned_operating_conditions({900, 100, 0});
    const MODEL from_assignments = MODEL::create_default_timing_model(&facade, DAT_SLOW_MODEL, false);
    EXPECT_EQ(from_assignments.get_debug_string(), "C1_slow_900mv_100c");
    // The assignments still say 100 degrees, so the 0c in the next result shows that the chip
    // entry takes precedence once it holds operating conditions.
    chip.set_operating_conditions(900, 0, 0);
    EXPECT_EQ(MODEL::create_default_timing_model(&facade, DAT_FAST_MODEL, false).get_debug_string(),
              "M47_fast_900mv_0c");
    const MODEL power = MODEL::create_power_corner_timing_model(&facade);
    EXPECT_TRUE(power.m_is_power_corner);
    EXPECT_EQ(power.get_debug_string(), "is_power_corner");
    // The conditions must meet an existing corner. At 55 degrees the call throws and does not
    // settle for the nearest one at 0 or 100.
    chip.set_operating_conditions(900, 55, 0);  // no corner there
    EXPECT_THROW(MODEL::create_default_timing_model(&facade, DAT_SLOW_MODEL, false), MSG_INTERNAL_ERROR_EXCEPTION);
    KCU_FACADE_UTIL::get_instance().set_facade(nullptr);
}

}  // namespace

namespace {

// The key is stored as a member within another object's record, so this holder supplies the
// enclosing object and its class thunk for the round trip.
struct MODEL_HOLDER : PDB_OBJECT {
    TDB_TIMING_MODEL m_model;
    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        m_model << segment;
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<MODEL_HOLDER> s_thunk;
};
// The definition stands outside the class because sizeof needs the complete type, which isn't
// available inside the class body.
const PDB_CLASS_THUNK<MODEL_HOLDER> MODEL_HOLDER::s_thunk(&MODEL_HOLDER::s_thunk, 0x7d8e1f03u, false, false,
                                                          typeid(MODEL_HOLDER), sizeof(MODEL_HOLDER), "TDB_TEST",
                                                          "tsm/tdb/test/tdb_timing_model_test", __LINE__);

TEST(TdbTimingModel, StoredFormReadsBackEveryMember) {
    using XFR = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;
    MODEL_HOLDER out;
    // The speed and marketing grade differ so that swapping them would show, and the negative
    // voltage and temperature would expose a stored form that loses the sign.
    out.m_model = MODEL(DEV_FAMILY_WYVERNEL_II, DEV_SPEED_52, DEV_SPEED_53, DAT_FAST_MODEL, -5, -40);
    out.m_model.m_is_hold_only_corner = true;
    const std::unique_ptr<MODEL_HOLDER> in = pdb_round_trip<XFR>(&out, true, "tdb_model");
    EXPECT_EQ(in->m_model, out.m_model);
    EXPECT_EQ(in->m_model.m_mktg_core_speed, DEV_SPEED_53);
    // Equality ignores both flags, so the comparison above would pass even if they were lost. They
    // are checked one by one, with opposite values so that an exchange is noticed.
    EXPECT_TRUE(in->m_model.m_is_hold_only_corner);
    EXPECT_FALSE(in->m_model.m_is_power_corner);
}

}  // namespace

// With hidden speed grades (read at load: a process of its own) the keys of
// a part come from the device's corners to build, or else from its
// compatible parts.
namespace {

bool hidden_speedgrades_process() {
    const char* file = std::getenv("DD_SETTINGS_FILE");
    // The null check must come first, since building a std::string from a null pointer is
    // undefined. Matching a substring lets the settings file sit in any directory.
    return file != nullptr && std::string(file).find("tdb_hidden_speedgrades") != std::string::npos;
}

TEST(TdbTimingModelHidden, AllKeysFromCornersToBuildOrCompatibleParts) {
    if (!hidden_speedgrades_process()) GTEST_SKIP() << "runs with tdb_hidden_speedgrades.ini";
    std::vector<DEV_PART_ENUM> parts;
    std::vector<MODEL> keys;
    // The device has six corners to build, and dropping the one with revision B leaves five keys:
    // two temperatures for each of grades 52 and 53, then the fast corner.
    MODEL::get_list_of_all_timing_models(DEV_PART_SYN_W930_C1, parts, keys, DEV_PART_INVALID);
    std::vector<std::string> names;
    std::vector<DEV_SPEED_ENUM> speeds;
    for (const MODEL& k : keys) names.push_back(k.get_debug_string()), speeds.push_back(k.m_speed);
    // Grade revision B is not the part's; the part's marketing grade names the VID keys.
    EXPECT_EQ(speeds,
              (std::vector<DEV_SPEED_ENUM>{DEV_SPEED_52, DEV_SPEED_52, DEV_SPEED_53, DEV_SPEED_53, DEV_SPEED_47}));
    // The keys of grade 53 print as V52 too, so names alone can't tell the two grades apart. That
    // is why the speeds are compared separately.
    EXPECT_EQ(names, (std::vector<std::string>{"V52_slow_vid2_100c", "V52_slow_vid2_0c", "V52_slow_vid2_100c",
                                               "V52_slow_vid2_0c", "M47_fast_900mv_0c"}));
    EXPECT_EQ(parts, std::vector<DEV_PART_ENUM>(5, DEV_PART_SYN_W930_C1));

    // Switching this off selects the other source, the compatible parts. The six keys are then the
    // four of the C1 part followed by two from C2.
    cfg_set_value("sta_use_corners_to_build", "off");
    cfg_refresh_all();
    parts.clear();
    keys.clear();
    MODEL::get_list_of_all_timing_models(DEV_PART_SYN_J300_C1, parts, keys, DEV_PART_INVALID);
    EXPECT_EQ(keys.size(), 6u);
    EXPECT_EQ(parts, (std::vector<DEV_PART_ENUM>{DEV_PART_SYN_J300_C1, DEV_PART_SYN_J300_C1, DEV_PART_SYN_J300_C1,
                                                 DEV_PART_SYN_J300_C1, DEV_PART_SYN_J300_C2, DEV_PART_SYN_J300_C2}));
    cfg_clear_value("sta_use_corners_to_build");
    cfg_refresh_all();

    std::vector<DEV_SPEED_ENUM> out;
    MODEL::get_vid_speed_grades(DEV_SPEED_12, DEV_VOLTAGE_VID2, out, DEV_FAMILY_WYVERNEL_II);
    EXPECT_EQ(out, (std::vector<DEV_SPEED_ENUM>{DEV_SPEED_12}));
}

}  // namespace
