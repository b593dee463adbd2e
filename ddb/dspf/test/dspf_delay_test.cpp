// The routing delay record: construction, hash, text, identity scaling,
// crosstalk accessors and writers, spreads, unateness texts; the scale and
// sigma factors and their class texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_delay.h"
#include "ddb/dspf/dspf_delay_corner.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_delay_scale_factor.h"
#include "ddb/dspf/dspf_sigma_factor.h"
#include "ddb/dspf/dspf_xtalk_api.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Each expected message below is raised under the module name DSPF, which is passed apart from the
// text.
#define DSPF_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "DSPF", text)

// Gives the raw bits of the record's floats, because float comparison cannot show that values are
// untouched: a NaN differs from itself and -0.0 equals 0.0. The copy relies on values() being
// FLOAT_COUNT contiguous 4-byte floats.
std::vector<std::uint32_t> bits_of(const DSPF_DELAY& d) {
    std::vector<std::uint32_t> bits(DSPF_DELAY::FLOAT_COUNT);
    std::memcpy(bits.data(), d.values(), bits.size() * 4);
    return bits;
}

// Fills the sixteen floats with consecutive numbers so that each getter has its own answer. They
// come in groups of four: cell, wire, transition time, cap; each group runs max rise, max fall,
// min rise, min fall. full(1) thus has cell 1 to 4, wire 5 to 8, transition 9 to 12 and cap 13 to
// 16.
DSPF_DELAY full(float first, CDB_UNATENESS_ENUM unate = CDB_NEG_UNATE, bool autofilled = false) {
    return DSPF_DELAY(first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6, first + 7, first + 8,
                      first + 9, first + 10, first + 11, first + 12, first + 13, first + 14, first + 15, unate,
                      autofilled);
}

TEST(DspfDelay, constructors_hash_and_text) {
    const DSPF_DELAY missing(DSPF_MISSING_DELAY);
    const DSPF_DELAY missing4(DSPF_MISSING_DELAY, DSPF_MISSING_DELAY, DSPF_MISSING_DELAY, DSPF_MISSING_DELAY);
    struct CASE {
        const char* name;
        DSPF_DELAY delay;
        bool autofilled;
        const char* text;
    };
    // The one-float and four-float forms set only the wire group, the fifth to eighth numbers of
    // the text, and leave the rest 0. After the floats come the unateness and the autofilled flag,
    // which is 1 for the default record and 0 once values are given, unless the caller asks for
    // it.
    const CASE cases[] = {
        {"default", DSPF_DELAY(), true, "0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_0_POS_1_0"},
        {"one float", missing, false, "0_0_0_0_-3e+38_-3e+38_-3e+38_-3e+38_0_0_0_0_0_0_0_0_POS_0_0"},
        {"four floats", DSPF_DELAY(1, 2, 3, 4), false, "0_0_0_0_1_2_3_4_0_0_0_0_0_0_0_0_POS_0_0"},
        {"sixteen floats", full(1, CDB_NEG_UNATE, true), true, "1_2_3_4_5_6_7_8_9_10_11_12_13_14_15_16_NEG_1_0"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.delay.is_autofilled(), c.autofilled);
        EXPECT_FALSE(c.delay.has_xtalk_data());
        EXPECT_EQ(c.delay.str(), c.text);
    }
    // Pins the hash to a fixed number, so a change to the hashing or to the default contents fails
    // here.
    EXPECT_EQ(DSPF_DELAY().hash(), 0xBB0E8F4Du);
    EXPECT_EQ(missing, missing4);
    EXPECT_EQ(missing.hash(), missing4.hash());
    // The cell part is 0 here, so adding it to the missing wire part still gives exactly the
    // missing value and callers can compare against it.
    EXPECT_EQ(missing.get_max_rise(), DSPF_MISSING_DELAY);
    const DSPF_DELAY d = full(1);
    // A total delay is cell plus wire: 1 + 5 for max rise and 4 + 8 for min fall.
    EXPECT_EQ(d.get_max_rise(), 1 + 5);
    EXPECT_EQ(d.get_min_fall(), 4 + 8);
    EXPECT_EQ(d.get_unateness(), CDB_NEG_UNATE);
}

// Equality is float equality: a NaN is unequal to itself; a zero of the
// other sign is equal but hashes apart (an extra stored copy, never a wrong delay).
TEST(DspfDelay, equality_and_hash_follow_float_comparison_and_bits) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const DSPF_DELAY with_nan(1.0f, nan, 1.0f, 1.0f);
    EXPECT_NE(with_nan, with_nan);
    const DSPF_DELAY zero(1.0f, 0.0f, 1.0f, 1.0f);
    const DSPF_DELAY minus_zero(1.0f, -0.0f, 1.0f, 1.0f);
    EXPECT_EQ(zero, minus_zero);
    // The hash works on bits, and the two zeros differ in the sign bit. Equal records may
    // therefore have different hashes.
    EXPECT_NE(zero.hash(), minus_zero.hash());
    // The unateness and the autofilled flag take part in equality along with the floats.
    EXPECT_NE(full(1, CDB_POS_UNATE), full(1, CDB_NEG_UNATE));
    EXPECT_NE(full(1, CDB_POS_UNATE, false), full(1, CDB_POS_UNATE, true));
}

TEST(DspfDelay, crosstalk_accessors_and_writers) {
    DSPF_DELAY d = full(1);
    EXPECT_EQ(d.get_max_transition_time_rise(), 9);
    EXPECT_EQ(d.get_min_fall_cap(), 16);
    // Without crosstalk data both reading and resetting it are errors; add_xtalk_impact must come
    // first.
    DSPF_EXPECT_INTERNAL_ERROR(d.get_max_rise_xtalk_impact(), "This delay does not have xtalk information");
    DSPF_EXPECT_INTERNAL_ERROR(d.reset_max_rise_xtalk(1, 2), "Can only reset xtalk impact if xtalk impact is set");

    // The first four arguments are the impacts and the last four the coupling caps, each in the
    // order max rise, max fall, min rise, min fall.
    d.add_xtalk_impact(1, 2, 3, 4, 5, 6, 7, 8);
    EXPECT_TRUE(d.has_xtalk_data());
    EXPECT_EQ(d.get_max_rise_xtalk_impact(), 1);
    EXPECT_EQ(d.get_max_fall_xtalk_impact(), 2);
    EXPECT_EQ(d.get_min_fall_xtalk_impact(), 4);
    EXPECT_EQ(d.get_max_rise_coupling_cap(), 5);
    EXPECT_EQ(d.get_min_fall_coupling_cap(), 8);
    // Crosstalk data takes the place of the transition times and caps, so from here on their
    // getters raise an error and the old values cannot be recovered from the record.
    DSPF_EXPECT_INTERNAL_ERROR(d.get_max_rise_cap(),
                               "No cap information for this delay. Cap data has been overwritten by xtalk data.");
    DSPF_EXPECT_INTERNAL_ERROR(d.get_max_transition_time_rise(),
                               "No transition time information for this delay. Transition time data has been "
                               "overwritten by xtalk data.");
    DSPF_EXPECT_INTERNAL_ERROR(d.add_xtalk_impact(0, 0, 0, 0, 0, 0, 0, 0),
                               "Attempting to set xtalk impact for a delay that already has it.");
    // The refused second call must leave the first values in place and not overwrite them with
    // zeros.
    EXPECT_EQ(d.get_max_rise_xtalk_impact(), 1);

    // A reset replaces the impact and coupling cap of one corner. Different numbers for the two
    // corners reveal a write to the wrong slot.
    d.reset_min_rise_xtalk(30, 70);
    d.reset_max_fall_xtalk(20, 60);
    EXPECT_EQ(d.get_min_rise_xtalk_impact(), 30);
    EXPECT_EQ(d.get_min_rise_coupling_cap(), 70);
    EXPECT_EQ(d.get_max_fall_xtalk_impact(), 20);
    EXPECT_EQ(d.get_max_fall_coupling_cap(), 60);
}

TEST(DspfDelay, scaling_and_spreads) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // NaN and -0.0 are the values whose change a float comparison would misjudge, hence the check
    // on bits after scaling by the default factor.
    DSPF_DELAY d(1.5f, nan, -0.0f, 3.0f);
    const std::vector<std::uint32_t> before = bits_of(d);
    d.scale_delays_by_scale_factor(DSPF_DELAY_SCALE_FACTOR());
    EXPECT_EQ(bits_of(d), before);

    DSPF_DELAY scaled = full(1);
    DSPF_DELAY_SCALE_FACTOR factor;
    // Slot 3 scales the min fall cell delay, so 4 becomes 8 while slots left at 1 change nothing.
    for (int i = 0; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) factor.values()[i] = (i == 3) ? 2.0f : 1.0f;
    // The named member is the same storage as slot 0 of values(), so it must be set after the loop
    // or it would be overwritten with 1.
    factor.m_max_rise_cell_scale = 3.0f;
    scaled.scale_delays_by_scale_factor(factor);
    EXPECT_EQ(scaled.get_max_rise_cell(), 3.0f);
    EXPECT_EQ(scaled.get_min_fall_cell(), 8.0f);
    EXPECT_EQ(scaled.get_max_fall_cell(), 2.0f);

    const DSPF_DELAY spread_source(10, 20, 30, 40, 100, 200, 50, 80, 0, 0, 0, 0, 0, 0, 0, 0, CDB_POS_UNATE, false);
    // With no factors there is nothing to sum, and a factor of 1 gives max - max and min - min;
    // both cases yield zero.
    EXPECT_EQ(spread_source.convert_to_re_spread({}), std::make_pair(0.0f, 0.0f));
    EXPECT_EQ(spread_source.convert_to_re_spread({DSPF_DELAY_SCALE_FACTOR()}), std::make_pair(0.0f, 0.0f));
    DSPF_DELAY_SCALE_FACTOR two;
    for (int i = 0; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) two.values()[i] = 2.0f;
    // Each part: (max - max / 2) - (min - min / 2); wire rise (100 - 50) / 2, cell rise (10 - 30) / 2.
    const auto wire = spread_source.convert_to_re_spread_wire({two});
    // A spread may be negative: the cell delays have min above max, so rise is (10 - 30) / 2 and
    // fall (20 - 40) / 2, both -10.
    const auto cell = spread_source.convert_to_re_spread_cell({two});
    // Contributions add up over the factors and over cell and wire. One factor gives 25 - 10 = 15
    // for rise and 60 - 10 = 50 for fall; two equal factors double that.
    const auto both = spread_source.convert_to_re_spread({two, two});
    // Results are scaled by 1e-12 relative to the record's numbers.
    EXPECT_FLOAT_EQ(wire.first, 25.0f * 1e-12f);
    EXPECT_FLOAT_EQ(wire.second, 60.0f * 1e-12f);
    EXPECT_FLOAT_EQ(cell.first, -10.0f * 1e-12f);
    EXPECT_FLOAT_EQ(cell.second, -10.0f * 1e-12f);
    EXPECT_FLOAT_EQ(both.first, 2 * 15.0f * 1e-12f);
    EXPECT_FLOAT_EQ(both.second, 2 * 50.0f * 1e-12f);
}

TEST(DspfDelay, unateness_and_class_texts) {
    EXPECT_STREQ(get_string_from_cdb_unateness(CDB_POS_UNATE), "POS");
    EXPECT_STREQ(get_string_from_cdb_unateness(CDB_NEG_UNATE), "NEG");
    // Only the positive and negative values have a text; asking for the non-unate one is an error,
    // not an empty string.
    DSPF_EXPECT_INTERNAL_ERROR(get_string_from_cdb_unateness(CDB_NON_UNATE),
                               "Can only get string from pos or neg unate enums");
    EXPECT_EQ(get_cdb_unateness_from_string("neg"), CDB_NEG_UNATE);
    EXPECT_EQ(get_cdb_unateness_from_string("Pos"), CDB_POS_UNATE);
    // Parsing ignores case by converting to upper case, as the message shows, but does not trim,
    // so a trailing space is refused.
    DSPF_EXPECT_INTERNAL_ERROR(get_cdb_unateness_from_string("pos "), "Bad unateness: POS ");

    const std::pair<const char*, TRD_SCALE_CLASS> scale[] = {{"PSIJ", TRD_SCALE_CLASS_PSIJ},
                                                             {"EOL", TRD_SCALE_CLASS_EOL},
                                                             {"ODV", TRD_SCALE_CLASS_ODV},
                                                             {"DEV_ELEM", TRD_SCALE_CLASS_DEV_ELEM},
                                                             {"OTHER", TRD_SCALE_CLASS_OTHER}};
    for (const auto& [text, value] : scale) EXPECT_EQ(get_scale_class_from_string(text), value) << text;
    // Unlike the unateness texts, the class texts must match in case exactly.
    DSPF_EXPECT_INTERNAL_ERROR(get_scale_class_from_string("eol"), "Invalid scaling class eol");
    EXPECT_EQ(get_sigma_class_from_string("RANDOM"), TRD_SIGMA_CLASS_RANDOM);
    EXPECT_EQ(get_sigma_class_from_string("SPATIAL"), TRD_SIGMA_CLASS_SPATIAL);
    DSPF_EXPECT_INTERNAL_ERROR(get_sigma_class_from_string("Spatial"), "Invalid sigma class Spatial");
}

TEST(DspfDelay, factor_records) {
    DSPF_DELAY_SCALE_FACTOR a(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    // Merging multiplies slot by slot, so 1 stays 1 and 16 becomes 256. Passing the record itself
    // also checks that no slot is read after it has been changed.
    a.merge_two_scale_factors(a);
    EXPECT_EQ(a.m_max_rise_cell_scale, 1);
    EXPECT_EQ(a.m_min_fall_cap_scale, 256);
    // All ones make a default factor the identity for both scaling and merging.
    EXPECT_EQ(DSPF_DELAY_SCALE_FACTOR().str(), "1_1_1_1_1_1_1_1_1_1_1_1_1_1_1_1");
    const DSPF_SIGMA_FACTOR s(0.5f, 3.0f);
    EXPECT_EQ(s.get_sigma(), 0.5f);
    EXPECT_EQ(s.get_num_sigma(), 3.0f);
    EXPECT_EQ(DSPF_SIGMA_FACTOR().get_sigma(), 0.0f);
}

}  // namespace

namespace {

// The routing-delay units' settings: defaults without a settings entry; the
// setting objects follow a refresh, the unit flags read at load do not.
TEST(DspfDelaySettings, defaults_refreshes_and_load_time_flags) {
    // These defaults must be checked before the test sets any value further down.
    EXPECT_FALSE(dspf_override_cct_corner());
    EXPECT_FALSE(dspf_delays_return_unscaled_delays.m_value);
    EXPECT_FALSE(dspf_delays_verbose_debug.m_value);
    EXPECT_FALSE(dspf_delays_use_simple_redtax.m_value);
    EXPECT_EQ(dspf_xtalk_advanced_timing_mode().m_value, 0);
    EXPECT_EQ(dspf_xtalk_advanced_timing_scaling_factor().m_value, 0.8);
    // The weight is 1.0 although the scaling factor is 0.8, because mode 0 does not apply that
    // factor.
    EXPECT_EQ(dspf_xtalk_aggressor_weight(), 1.0);
    EXPECT_FALSE(dspf_xtalk_debug_all());
    EXPECT_TRUE(dspf_xtalk_clip_coupling_cap());
    EXPECT_TRUE(dspf_xtalk_use_trd_xtalk_data());
    EXPECT_FALSE(dspf_xtalk_traces("H_WIRE:X0Y0Z0I0"));

    struct CASE {
        const char* mode;
        double weight;
    };
    // Only mode 1 applies the scaling factor of 0.8; modes 2 and 0 both give a weight of 1.0.
    // Going from 1 to 2 also shows that the weight drops back after a refresh.
    for (const CASE c : {CASE{"1", 0.8}, CASE{"2", 1.0}, CASE{"0", 1.0}}) {
        cfg_set_value("pti_advanced_timing_mode", c.mode);
        cfg_refresh_all();
        EXPECT_EQ(dspf_xtalk_aggressor_weight(), c.weight) << c.mode;
    }
    cfg_set_value("pti_debug_xtalk_for_re", "H_WIRE:X0Y0Z0I0");
    cfg_set_value("pti_clip_coupling_cap", "off");
    cfg_set_value("pti_debug_xtalk", "on");
    cfg_refresh_all();
    // Tracing follows the refreshed setting and compares the whole name: the entry ending in I0
    // does not match I1.
    EXPECT_TRUE(dspf_xtalk_traces("H_WIRE:X0Y0Z0I0"));
    EXPECT_FALSE(dspf_xtalk_traces("H_WIRE:X0Y0Z0I1"));
    // These two are flags read at load, so they keep their defaults although the settings now say
    // off and on.
    EXPECT_TRUE(dspf_xtalk_clip_coupling_cap());
    EXPECT_FALSE(dspf_xtalk_debug_all());
    for (const char* name :
         {"pti_advanced_timing_mode", "pti_debug_xtalk_for_re", "pti_clip_coupling_cap", "pti_debug_xtalk"}) {
        // The settings are shared by the whole process. Clearing them and refreshing once more
        // returns the setting objects to their defaults for tests that run later.
        cfg_clear_value(name);
    }
    cfg_refresh_all();
}

}  // namespace
