// Tests of the PLL parameter records: keyed member access, the counters in
// use, output assignment and change_clkout, the frequency views, the
// per-output clock settings, the legacy records and the round trips through
// an archive.
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_pll_parameters.h"
#include "ktl/ktl_enum_base.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

namespace fs = std::filesystem;
using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using INTERNAL = CDB_ATOM_PLL_INTERNAL_PARAMETERS;
using EXTERNAL = CDB_ATOM_PLL_EXTERNAL_PARAMETERS;
using OLD_INTERNAL = CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS;
using OLD_EXTERNAL = CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS;

// Raw port codes. The tests use indices 0 to 9 with CLK, 0 to 3 with EXTCLK and 0 alone with each
// enable port. OTHER_PORT is a code that the clock accessors refuse.
constexpr DB_OUTPUT_PORT_TYPE CLK = static_cast<DB_OUTPUT_PORT_TYPE>(22);
constexpr DB_OUTPUT_PORT_TYPE EXTCLK = static_cast<DB_OUTPUT_PORT_TYPE>(37);
constexpr DB_OUTPUT_PORT_TYPE ENABLE0 = static_cast<DB_OUTPUT_PORT_TYPE>(112);
constexpr DB_OUTPUT_PORT_TYPE ENABLE1 = static_cast<DB_OUTPUT_PORT_TYPE>(113);
constexpr DB_OUTPUT_PORT_TYPE SCLKOUT = static_cast<DB_OUTPUT_PORT_TYPE>(350);
constexpr DB_OUTPUT_PORT_TYPE OTHER_PORT = static_cast<DB_OUTPUT_PORT_TYPE>(3);

// The casts let a test pass values outside the enumerators, such as ctr(25) or int_key(-1), to
// reach the range checks. ctr(-1) is the invalid counter, the value of an output that has none.
CDB_PLL_COUNTER_TYPE_ENUM ctr(int c) { return static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(c); }
CGA_OBJECT_INT_DATA_ENUM int_key(int k) { return static_cast<CGA_OBJECT_INT_DATA_ENUM>(k); }
CGA_OBJECT_INT_VEC_DATA_ENUM int_vec_key(int k) { return static_cast<CGA_OBJECT_INT_VEC_DATA_ENUM>(k); }
CGA_OBJECT_ENUM_VEC_DATA_ENUM enum_vec_key(int k) { return static_cast<CGA_OBJECT_ENUM_VEC_DATA_ENUM>(k); }

// Holds copies of the exception's strings, so they can still be compared after the catch block has
// ended.
struct INTERNAL_ERROR {
    std::string text;
    std::string unit;
};
// The internal error `f` raises (a failure when it raises none).
INTERNAL_ERROR internal_error_of(const std::function<void()>& f) {
    // Just the internal error is caught. A std::out_of_range from a vector passes through, so
    // tests that expect one use EXPECT_THROW instead.
    try {
        f();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        // The module tag is checked here for every caller, which leaves the tables to give the
        // text and, where it matters, the unit.
        EXPECT_EQ(e.get_module_tag(), "CDB_ATOM");
        return {e.get_condition_text(), e.get_source_unit()};
    }
    // ADD_FAILURE does not stop the test. The empty strings returned next then fail the caller's
    // own comparison as well.
    ADD_FAILURE() << "no internal error";
    return {};
}

// The counters a record marks as used.
std::set<int> used_counters(const INTERNAL& ip) {
    // Reads the stored flags and computes nothing, so it also shows flags that were set directly
    // and are not backed by an output.
    std::set<int> used;
    for (int c = 0; c < INTERNAL::NUM_COUNTERS; ++c) {
        if (ip.get_counter_is_used(ctr(c))) used.insert(c);
    }
    return used;
}

// ---------------------------------------------------------------- keyed access
TEST(CdbAtomPllParameters, keyed_access_answers_only_the_record_own_keys) {
    INTERNAL ip;
    EXTERNAL ep;
    OLD_INTERNAL oi;
    OLD_EXTERNAL oe;
    EXPECT_EQ(ep.cga_object_type(), 0);
    EXPECT_EQ(ip.cga_object_type(), 1);
    EXPECT_EQ(oi.cga_object_type(), 11);
    EXPECT_EQ(oe.cga_object_type(), 12);

    // Int keys per record, with their initial values; -1 marks "not a member".
    struct ROW {
        int key;
        int internal, external, old_external;
    };
    // INT_MIN marks a key the record has no member for. No initial value in the table equals it,
    // so 0 and 1 stay usable as expected values.
    constexpr int NO = INT_MIN;
    const ROW rows[] = {
        {0, 0, NO, NO},     {8, 0, NO, NO},     {9, NO, 0, NO},         {17, NO, 0, NO}, {18, 1, NO, NO},
        {23, 0, NO, NO},    {24, NO, NO, NO},   {26, NO, NO, 0},        {30, NO, NO, 0}, {31, NO, NO, NO},
        {32, 9999, NO, NO}, {39, 9999, NO, NO}, {40, 99999999, NO, NO}, {41, NO, 1, NO}, {42, NO, 1, NO},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.key);
        const CGA_OBJECT* records[] = {&ip, &ep, &oe};
        const int expected[] = {row.internal, row.external, row.old_external};
        for (int r = 0; r < 3; ++r) {
            // -77 is no member's initial value, so it shows whether the getter wrote. For key 9
            // the internal record answers false and leaves -77, while the external one answers
            // true and stores 0.
            int value = -77;
            EXPECT_EQ(records[r]->get_int_data(int_key(row.key), &value), expected[r] != NO);
            EXPECT_EQ(value, expected[r] != NO ? expected[r] : -77);
        }
        // The legacy internal record has no column because it refuses every key of the table.
        int value = -77;
        EXPECT_FALSE(oi.get_int_data(int_key(row.key), &value));
    }

    // A set through the key reads back through the key and the typed getter.
    EXPECT_TRUE(ip.set_int_data(int_key(2), 12));
    EXPECT_EQ(ip.get_n(), 12);
    EXPECT_TRUE(ep.set_int_data(int_key(13), 8));
    // Key 13 is the VCO multiplier, which the serial clock output returns for its multiply factor.
    EXPECT_EQ(ep.get_clk_multiply_by(SCLKOUT, 0), 8);
    EXPECT_TRUE(ep.set_float_data(static_cast<CGA_OBJECT_FLOAT_DATA_ENUM>(1), 0.5f));
    EXPECT_EQ(ep.get_tau_zero(), 0.5f);
    EXPECT_TRUE(ep.set_string_data(static_cast<CGA_OBJECT_STRING_DATA_ENUM>(1), "down"));
    std::string text;
    EXPECT_TRUE(ep.get_string_data(static_cast<CGA_OBJECT_STRING_DATA_ENUM>(1), &text));
    EXPECT_EQ(text, "down");
    EXPECT_FALSE(ep.get_string_data(static_cast<CGA_OBJECT_STRING_DATA_ENUM>(2), &text));

    // Enumerations through the holder: the enable counters, the bandwidth type.
    KTL_ENUM_BASE holder(42);
    // The holder starts at 42, which neither record returns, so the -1 and the 3 must have been
    // written by the getters.
    EXPECT_TRUE(ip.get_enum_data(static_cast<CGA_OBJECT_ENUM_DATA_ENUM>(1), &holder));
    EXPECT_EQ(holder.get_value(), -1);
    EXPECT_TRUE(ep.get_enum_data(static_cast<CGA_OBJECT_ENUM_DATA_ENUM>(2), &holder));
    EXPECT_EQ(holder.get_value(), 3);
    EXPECT_FALSE(ep.get_enum_data(static_cast<CGA_OBJECT_ENUM_DATA_ENUM>(0), &holder));
    // Element 4 of the output vector is clock output 4, so the typed getter finds the counter 6
    // stored through the key.
    EXPECT_TRUE(ip.set_enum_vec_data(enum_vec_key(1), 4, 6));
    EXPECT_EQ(ip.get_clk_counter(CLK, 4), 6);

    // Kinds a record has no member of answer false at once, whatever the key.
    bool flag = true;
    float f = 0.0f;
    unsigned u = 0;
    // Bool key 1000 is far beyond the range, yet the answer is false and no error: a record
    // without bool members does not get as far as the range check. Float key -3 on the legacy
    // internal record behaves alike.
    EXPECT_FALSE(ip.get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(1000), &flag));
    EXPECT_FALSE(ip.get_float_data(static_cast<CGA_OBJECT_FLOAT_DATA_ENUM>(0), &f));
    EXPECT_FALSE(oi.get_float_data(static_cast<CGA_OBJECT_FLOAT_DATA_ENUM>(-3), &f));
    EXPECT_FALSE(oe.get_float_data(static_cast<CGA_OBJECT_FLOAT_DATA_ENUM>(0), &f));
    EXPECT_FALSE(ep.get_uint_data(static_cast<CGA_OBJECT_UINT_DATA_ENUM>(12), &u));

    // Legacy keys: uint 12 is the internal record's m; 20 belongs to the external one.
    EXPECT_TRUE(oi.set_uint_data(static_cast<CGA_OBJECT_UINT_DATA_ENUM>(12), 5));
    EXPECT_TRUE(oi.get_uint_data(static_cast<CGA_OBJECT_UINT_DATA_ENUM>(12), &u));
    EXPECT_EQ(u, 5u);
    EXPECT_FALSE(oi.get_uint_data(static_cast<CGA_OBJECT_UINT_DATA_ENUM>(20), &u));
    EXPECT_TRUE(oe.get_uint_data(static_cast<CGA_OBJECT_UINT_DATA_ENUM>(27), &u));
    EXPECT_TRUE(oi.set_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(1), true));
    EXPECT_TRUE(oi.get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(1), &flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(oi.get_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(2), &flag));
}

// A key inside the range that the record lacks gives false, but one outside it raises an internal
// error, provided the record has members of that kind. Int key 42, enum vector key 1 and int
// vector key 15 are accepted in other tests, so 43, 2 and 16 are the first keys past the end.
TEST(CdbAtomPllParameters, keys_outside_their_range_are_internal_errors_of_the_members_unit) {
    INTERNAL ip;
    EXTERNAL ep;
    OLD_INTERNAL oi;
    int value = 0;
    int size = 0;
    struct ROW {
        // The call is wrapped so that it runs inside internal_error_of and not while the table is
        // being built.
        std::function<void()> call;
        const char* text;
        // The range check reports the unit of the record's member accessors, which differs per
        // record and is not the unit that the clock functions report.
        const char* unit;
    };
    const ROW rows[] = {
        {[&] { ip.get_int_data(int_key(43), &value); },
         "key >= CGA_OBJECT_INT_DATA_BEGIN && key < CGA_OBJECT_INT_DATA_MAX",
         "h/cdb_atom_pll_internal_parameters_members_auto"},
        {[&] { ip.set_int_data(int_key(-1), 0); }, "key >= CGA_OBJECT_INT_DATA_BEGIN && key < CGA_OBJECT_INT_DATA_MAX",
         "h/cdb_atom_pll_internal_parameters_members_auto"},
        {[&] { ip.size_of_enum_vec(enum_vec_key(2), &size); },
         "key >= CGA_OBJECT_ENUM_VEC_DATA_BEGIN && key < CGA_OBJECT_ENUM_VEC_DATA_MAX",
         "h/cdb_atom_pll_internal_parameters_members_auto"},
        {[&] { ep.init_int_vec(int_vec_key(16), 1); },
         "key >= CGA_OBJECT_INT_VEC_DATA_BEGIN && key < CGA_OBJECT_INT_VEC_DATA_MAX",
         "h/cdb_atom_pll_external_parameters_members_auto"},
        {[&] { ep.set_float_data(static_cast<CGA_OBJECT_FLOAT_DATA_ENUM>(8), 1.0f); },
         "key >= CGA_OBJECT_FLOAT_DATA_BEGIN && key < CGA_OBJECT_FLOAT_DATA_MAX",
         "h/cdb_atom_pll_external_parameters_members_auto"},
        {[&] { oi.set_bool_data(static_cast<CGA_OBJECT_BOOL_DATA_ENUM>(10), true); },
         "key >= CGA_OBJECT_BOOL_DATA_BEGIN && key < CGA_OBJECT_BOOL_DATA_MAX",
         "h/cdb_atom_old_pll_internal_parameters_members_auto"},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.text);
        const INTERNAL_ERROR e = internal_error_of(row.call);
        EXPECT_EQ(e.text, row.text);
        EXPECT_EQ(e.unit, row.unit);
    }
}

TEST(CdbAtomPllParameters, fixed_vectors_keep_their_length_and_free_ones_take_the_size_asked) {
    INTERNAL ip;
    int size = 0;
    // Int vector 0 has one element per counter, 25, and enum vector 1 one per clock slot, 18.
    // Asking for 5 or 100 elements still returns true but changes neither length.
    EXPECT_TRUE(ip.size_of_int_vec(int_vec_key(0), &size));
    EXPECT_EQ(size, 25);
    EXPECT_TRUE(ip.init_int_vec(int_vec_key(0), 5));
    EXPECT_TRUE(ip.size_of_int_vec(int_vec_key(0), &size));
    EXPECT_EQ(size, 25);
    EXPECT_TRUE(ip.size_of_enum_vec(enum_vec_key(1), &size));
    EXPECT_EQ(size, 18);
    EXPECT_TRUE(ip.init_enum_vec(enum_vec_key(1), 100));
    EXPECT_TRUE(ip.size_of_enum_vec(enum_vec_key(1), &size));
    EXPECT_EQ(size, 18);
    // Int vector key 8 is in range but belongs to the external record, so the answer is false.
    EXPECT_FALSE(ip.size_of_int_vec(int_vec_key(8), &size));

    EXTERNAL ep;
    // Int vector 15 holds the phase shifts of the serial clock output and starts with two
    // elements. Growing it to 4 keeps the initial value in element 0 and the 77 in element 1, and
    // appends zeros.
    ep.set_clk_phase_shift(SCLKOUT, 1, 77);
    EXPECT_TRUE(ep.init_int_vec(int_vec_key(15), 4));
    EXPECT_TRUE(ep.size_of_int_vec(int_vec_key(15), &size));
    EXPECT_EQ(size, 4);
    const int expected[] = {-2147483647, 77, 0, 0};
    for (int i = 0; i < 4; ++i) {
        int value = -1;
        EXPECT_TRUE(ep.get_int_vec_data(int_vec_key(15), i, &value));
        EXPECT_EQ(value, expected[i]) << i;
    }
    // Index 3 became reachable when the vector grew, since the vector's current length is the
    // limit for this output.
    EXPECT_EQ(ep.get_clk_phase_shift(SCLKOUT, 3), 0);
    // Shrinking to one element removes index 1. The getter then fails with the vector's own
    // exception, not with an internal error.
    EXPECT_TRUE(ep.init_int_vec(int_vec_key(15), 1));
    EXPECT_THROW(ep.get_clk_phase_shift(SCLKOUT, 1), std::out_of_range);
    EXPECT_FALSE(ep.init_int_vec(int_vec_key(0), 3));
}

// ---------------------------------------------------------------- counters in use
TEST(CdbAtomPllParameters, a_new_internal_record_uses_counters_20_and_21_only) {
    // Counters 20 and 21 are marked with no output assigned, so every set of used counters
    // expected in these tests contains them.
    INTERNAL ip;
    EXPECT_EQ(used_counters(ip), (std::set<int>{20, 21}));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ip.get_clk_counter(CLK, i), CDB_PLL_COUNTER_TYPE_INVALID) << i;
    for (int c = 0; c < 25; ++c) EXPECT_EQ(ip.get_counter_test_source(ctr(c)), -1) << c;
    EXPECT_EQ(ip.get_vco_post_scale(), 1);

    // The reset touches the integers only: post scale 0 here, 1 after init().
    ip.set_clk_counter(ENABLE0, 0, ctr(3));
    // A vector element and an integer are both changed before the reset, so that the checks can
    // tell what it leaves alone: high stays 9 while m goes from 4 to 0.
    ip.set_counter_high(ctr(3), 9);
    ip.set_m(4);
    ip.reset_to_default();
    EXPECT_EQ(ip.get_vco_post_scale(), 0);
    EXPECT_EQ(ip.get_m(), 0);
    EXPECT_EQ(ip.get_clk_counter(ENABLE0, 0), 3);
    EXPECT_EQ(ip.get_counter_high(ctr(3)), 9);
    // Key 40 still reads 99999999, as in a new record, so the reset does not simply zero every
    // integer.
    int bits = 0;
    ip.get_int_data(int_key(40), &bits);
    EXPECT_EQ(bits, 99999999);
    // init() also restores the vectors: the enable output loses counter 3, that counter's high
    // value returns to 0 and the flags are back to 20 and 21.
    ip.init();
    EXPECT_EQ(ip.get_vco_post_scale(), 1);
    EXPECT_EQ(ip.get_clk_counter(ENABLE0, 0), CDB_PLL_COUNTER_TYPE_INVALID);
    EXPECT_EQ(ip.get_counter_high(ctr(3)), 0);
    EXPECT_EQ(used_counters(ip), (std::set<int>{20, 21}));
}

TEST(CdbAtomPllParameters, outputs_mark_their_counters_and_the_cascade_below_them) {
    struct STEP {
        // The changes pile up on one record, so each expected set depends on all the steps before
        // it. Moving or removing a step alters the sets that follow.
        std::function<void(INTERNAL&)> change;
        std::set<int> used;
    };
    // A cascade input takes counter c from counter c - 1, so marks travel downwards: output 2 on
    // counter 5 marks 5, a link on 5 adds 4, and a link on 4 adds 3. The last step frees output 2,
    // which drops 5, 4 and 3 together with the directly stored flag of 0, while 10 and its source
    // 9 stay.
    const std::vector<STEP> steps = {
        {[](INTERNAL& ip) { ip.set_clk_counter(CLK, 2, ctr(5)); }, {5, 20, 21}},
        {[](INTERNAL& ip) { ip.set_counter_use_casc_in(ctr(5), true); }, {4, 5, 20, 21}},
        {[](INTERNAL& ip) { ip.set_counter_use_casc_in(ctr(4), true); }, {3, 4, 5, 20, 21}},
        // A cascade link on a counter no output reaches marks nothing.
        {[](INTERNAL& ip) { ip.set_counter_use_casc_in(ctr(10), true); }, {3, 4, 5, 20, 21}},
        {[](INTERNAL& ip) { ip.set_clk_counter(EXTCLK, 2, ctr(10)); }, {3, 4, 5, 9, 10, 20, 21}},
        {[](INTERNAL& ip) { ip.set_clk_counter(ENABLE0, 0, ctr(24)); }, {3, 4, 5, 9, 10, 20, 21, 24}},
        {[](INTERNAL& ip) { ip.set_clk_counter(ENABLE1, 0, ctr(12)); }, {3, 4, 5, 9, 10, 12, 20, 21, 24}},
        // The serial clock outputs follow the enable counters: a recomputation only.
        {[](INTERNAL& ip) { ip.set_clk_counter(SCLKOUT, 1, ctr(12)); }, {3, 4, 5, 9, 10, 12, 20, 21, 24}},
        // A flag stored directly lasts until the next recomputation.
        {[](INTERNAL& ip) { ip.set_counter_is_used(ctr(0), true); }, {0, 3, 4, 5, 9, 10, 12, 20, 21, 24}},
        {[](INTERNAL& ip) { ip.set_clk_counter(CLK, 2, CDB_PLL_COUNTER_TYPE_INVALID); }, {9, 10, 12, 20, 21, 24}},
    };
    INTERNAL ip;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        steps[i].change(ip);
        EXPECT_EQ(used_counters(ip), steps[i].used);
    }
    // Port type 37 index 2 is clock slot 15.
    KTL_ENUM_BASE slot;
    // External clock output 2 was given counter 10 in the fifth step and no later step moves it.
    ip.get_enum_vec_data(enum_vec_key(1), 15, &slot);
    EXPECT_EQ(slot.get_value(), 10);

    // The cascade runs down to counter 0: a cascade input there has no source.
    INTERNAL chain;
    // Output 0 must use counter 0 first, so that the recomputation reaches it. The cascade link
    // then asks for counter 0 - 1 = -1, the invalid one, and raises the error.
    chain.set_clk_counter(CLK, 0, ctr(0));
    EXPECT_EQ(internal_error_of([&] { chain.set_counter_use_casc_in(ctr(0), true); }).text,
              "counter != CDB_PLL_COUNTER_TYPE_INVALID");
    INTERNAL top;
    top.set_clk_counter(CLK, 9, ctr(24));
    // Each link set from the top down lengthens the marked chain by one. Links on 24 to 1 reach 23
    // to 0, so all 25 counters end up in use.
    for (int c = 24; c >= 1; --c) top.set_counter_use_casc_in(ctr(c), true);
    EXPECT_EQ(used_counters(top).size(), 25u);
}

TEST(CdbAtomPllParameters, output_assignment_failures) {
    INTERNAL ip;
    // With enable1 on counter 6 the serial output 1 accepts 6 and refuses 7. Enable0 has no
    // counter, so even 6 differs for serial output 0.
    ip.set_clk_counter(ENABLE1, 0, ctr(6));
    struct ROW {
        // The texts differ by direction: a getter given a bad counter names itself in the message,
        // while a setter reports the failed range condition.
        std::function<void()> call;
        const char* text;
    };
    const ROW rows[] = {
        {[&] { ip.set_clk_counter(SCLKOUT, 1, ctr(7)); }, "trying to set sclkout1 counter different from enable1"},
        {[&] { ip.set_clk_counter(SCLKOUT, 0, ctr(6)); }, "trying to set sclkout0 counter different from enable0"},
        {[&] { ip.set_clk_counter(SCLKOUT, 2, ctr(6)); }, "Unsupported index for sclkout"},
        {[&] { ip.get_clk_counter(SCLKOUT, 2); }, "Unsupported index for sclkout"},
        {[&] { ip.set_clk_counter(OTHER_PORT, 0, ctr(1)); }, "Cannot get clk counter from an unknown clock port"},
        {[&] { ip.get_clk_counter(OTHER_PORT, 0); }, "Cannot get clk counter from an unknown clock port"},
        {[&] { ip.set_clk_counter(CLK, 10, ctr(1)); }, "index < 10"},
        {[&] { ip.get_clk_counter(EXTCLK, 4); }, "index < 4"},
        {[&] { ip.get_counter_high(ctr(25)); }, "illegal COUNTER_TYPE for get_counter_high()"},
        {[&] { ip.get_counter_use_casc_in(ctr(-1)); }, "illegal COUNTER_TYPE for get_counter_use_casc_in()"},
        {[&] { ip.set_counter_high(ctr(25), 1); },
         "type >= CDB_PLL_COUNTER_TYPE_BEGIN && type < CDB_PLL_COUNTER_TYPE_MAX"},
        {[&] { ip.set_counter_use_casc_in(ctr(-2), true); },
         "type >= CDB_PLL_COUNTER_TYPE_BEGIN && type < CDB_PLL_COUNTER_TYPE_MAX"},
        // A counter that is not one of the 25, assigned to an output, fails the recomputation.
        {[&] { ip.set_clk_counter(CLK, 0, ctr(30)); },
         "type >= CDB_PLL_COUNTER_TYPE_BEGIN && type < CDB_PLL_COUNTER_TYPE_MAX"},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.text);
        const INTERNAL_ERROR e = internal_error_of(row.call);
        EXPECT_EQ(e.text, row.text);
        EXPECT_EQ(e.unit, "db/cdb_atom/cdb_atom_pll_parameters");
    }
    // A negative clock index passes the upper-bound check and the vector refuses it.
    EXPECT_THROW(ip.set_clk_counter(CLK, -1, ctr(1)), std::out_of_range);
}

// An output that moves to another counter takes its settings along, so the two counters exchange
// settings, and an output already on the new counter gets the old one. With output 3 on counter 2
// and output 5 on 7, the change puts 3 on 7, whose high is now 102, and 5 on 2, whose high is now
// 107. An output without a counter has no settings to bring: it takes counter 7 over from output 5
// without an exchange, and stays unassigned when no output holds 7.
TEST(CdbAtomPllParameters, change_clkout_moves_an_output_and_swaps_the_counter_settings) {
    // Counter c carries the settings 100 + c (high), 200 + c (low), ...
    const auto fill = [](INTERNAL& ip, int c) {
        // Each setting has its own hundred and each counter its own offset, so a setting that was
        // skipped or copied to the wrong place shows up: counter 7 has high 107 and low 207.
        ip.set_counter_high(ctr(c), 100 + c);
        ip.set_counter_low(ctr(c), 200 + c);
        ip.set_counter_initial(ctr(c), 300 + c);
        ip.set_counter_ph(ctr(c), 400 + c);
        ip.set_counter_mode(ctr(c), static_cast<CDB_PLL_COUNTER_MODE_ENUM>(500 + c));
        ip.set_counter_time_delay(ctr(c), 600 + c);
        ip.set_counter_test_source(ctr(c), 700 + c);
    };
    const auto settings = [](const INTERNAL& ip, int c) {
        // The mode and the cascade flag convert to int, so all eight settings of a counter compare
        // as one vector.
        return std::vector<int>{ip.get_counter_high(ctr(c)),        ip.get_counter_low(ctr(c)),
                                ip.get_counter_initial(ctr(c)),     ip.get_counter_ph(ctr(c)),
                                ip.get_counter_mode(ctr(c)),        ip.get_counter_time_delay(ctr(c)),
                                ip.get_counter_use_casc_in(ctr(c)), ip.get_counter_test_source(ctr(c))};
    };
    struct ROW {
        const char* name;
        int out3_before, out5_before;  // counters of clock outputs 3 and 5 (-1: none)
        int out3_after, out5_after;
        // False means that both counters must keep exactly the settings they had before the call.
        bool swapped;  // settings of counters 2 and 7 exchanged
    };
    const ROW rows[] = {
        {"output 5 holds the new counter", 2, 7, 7, 2, true},
        {"no output holds the new counter", 2, -1, 7, -1, true},
        {"output 3 had no counter, output 5 holds it", -1, 7, 7, -1, false},
        {"output 3 had no counter, none holds it", -1, -1, -1, -1, false},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.name);
        INTERNAL ip;
        fill(ip, 2);
        fill(ip, 7);
        // The cascade flag is set on counter 2 alone, so its move to counter 7 proves that it is
        // exchanged with the other settings.
        ip.set_counter_use_casc_in(ctr(2), true);
        // Assigning ctr(-1) leaves the output without a counter and raises no error.
        ip.set_clk_counter(CLK, 3, ctr(row.out3_before));
        ip.set_clk_counter(CLK, 5, ctr(row.out5_before));
        // Taken before the change, because the call overwrites both counters.
        const std::vector<int> s2 = settings(ip, 2), s7 = settings(ip, 7);

        ip.change_clkout(3, ctr(7));
        EXPECT_EQ(ip.get_clk_counter(CLK, 3), row.out3_after);
        EXPECT_EQ(ip.get_clk_counter(CLK, 5), row.out5_after);
        EXPECT_EQ(settings(ip, 2), row.swapped ? s7 : s2);
        EXPECT_EQ(settings(ip, 7), row.swapped ? s2 : s7);
        // The in-use flags are recomputed from the new assignment.
        std::set<int> used{20, 21};
        // Follows the cascade one level down, which is enough with a single flag set. In the first
        // row the flag has moved to counter 7, so 6 is in use too and the set is {2, 6, 7, 20,
        // 21}.
        for (const int c : {row.out3_after, row.out5_after}) {
            if (c < 0) continue;
            used.insert(c);
            if (ip.get_counter_use_casc_in(ctr(c))) used.insert(c - 1);
        }
        EXPECT_EQ(used_counters(ip), used);
    }

    INTERNAL ip;
    // An index of 10 or more and an invalid counter are internal errors. A negative index gets
    // past the bound check and is refused by the vector.
    EXPECT_EQ(internal_error_of([&] { ip.change_clkout(10, ctr(7)); }).text, "index < 10");
    EXPECT_EQ(internal_error_of([&] { ip.change_clkout(3, CDB_PLL_COUNTER_TYPE_INVALID); }).text,
              "Changing PLL clkout to an invalid counter type");
    EXPECT_THROW(ip.change_clkout(-1, ctr(7)), std::out_of_range);
}

// ---------------------------------------------------------------- external parameters
TEST(CdbAtomPllParameters, bandwidth_frequencies_convert_and_saturate) {
    struct ROW {
        // A frequency is stored as the truncated period 1e12 / f: 3e6 gives 333333.33 and is kept
        // as 333333. Zero, negative and NaN inputs give 0.
        double f;
        // The largest period that fits is INT_MAX, 2147483647. At 500.0 the period 2000000000
        // still fits, while 465.0 would need about 2150537634 and saturates. For the two tiny
        // inputs the quotient overflows to infinity and saturates too.
        int stored;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ROW rows[] = {
        {1e6, 1000000},
        {3e6, 333333},
        {0.0, 0},
        {-5.0, 0},
        {nan, 0},
        {-inf, 0},
        {inf, 0},
        {1e12, 1},
        {1e13, 0},  // a period below 1 truncates to 0
        {500.0, 2000000000},
        {465.0, INT_MAX},  // the period does not fit: saturates
        {1e-300, INT_MAX},
        {std::numeric_limits<double>::denorm_min(), INT_MAX},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.f);
        EXTERNAL ep;
        // All three setters share the conversion, and both ends get the same frequency here, so
        // this loop does not show which end is stored where.
        ep.set_f_bandwidth(row.f);
        ep.set_f_bandwidth_range_low(row.f);
        ep.set_f_bandwidth_range_high(row.f);
        EXPECT_EQ(ep.get_bandwidth(), row.stored);
        EXPECT_EQ(ep.get_bandwidth_range_high(), row.stored);
        EXPECT_EQ(ep.get_bandwidth_range_low(), row.stored);
    }

    EXTERNAL ep;
    // A stored period of 0 reads back as frequency 0.0 and is not divided by.
    EXPECT_EQ(ep.get_f_bandwidth(), 0.0);
    ep.set_f_bandwidth(3e6);
    EXPECT_EQ(ep.get_f_bandwidth(), 1e12 / 333333);
    // Truncation shortens the period, so the frequency read back can lie above the one set, here
    // by about 3. Code that compares the two must allow for this.
    EXPECT_GT(ep.get_f_bandwidth(), 3e6);
    // The low end of the frequency range is the high end of the stored range.
    ep.set_f_bandwidth_range_low(2e6);
    // Period and frequency run in opposite directions: 2e6 becomes the longer period 500000 and
    // 4e6 the shorter 250000. Swapping the two ends would store a range whose low exceeds its
    // high.
    EXPECT_EQ(ep.get_bandwidth_range_high(), 500000);
    EXPECT_EQ(ep.get_bandwidth_range_low(), 0);
    EXPECT_EQ(ep.get_f_bandwidth_range_low(), 2e6);
    EXPECT_EQ(ep.get_f_bandwidth_range_high(), 0.0);
    ep.set_f_bandwidth_range_high(4e6);
    EXPECT_EQ(ep.get_bandwidth_range_low(), 250000);
    EXPECT_EQ(ep.get_f_bandwidth_range_high(), 4e6);
}

TEST(CdbAtomPllParameters, time_constants_and_what_counts_as_given) {
    EXTERNAL ep;
    ep.set_f_zero(4.0);
    // The setter stores the reciprocal, 1 / 4.0 = 0.25. Quarters and eighths are exact in binary,
    // so exact comparison works here.
    EXPECT_EQ(ep.get_tau_zero(), 0.25f);
    EXPECT_EQ(ep.get_f_zero(), 4.0);
    ep.set_f_zero(0.0);
    // Zero maps to zero in both directions, so an unset frequency does not become an infinite time
    // constant.
    EXPECT_EQ(ep.get_tau_zero(), 0.0f);
    EXPECT_EQ(ep.get_f_zero(), 0.0);
    ep.set_f_pole(-8.0);
    EXPECT_EQ(ep.get_tau_pole(), -0.125f);
    EXPECT_EQ(ep.get_f_pole(), -8.0);
    // A reciprocal beyond float's range is infinite, not undefined.
    ep.set_f_pole(1e-300);
    EXPECT_TRUE(std::isinf(ep.get_tau_pole()));
    // The infinite time constant reads back as 1 / infinity = 0, so the small frequency itself is
    // lost.
    EXPECT_EQ(ep.get_f_pole(), 0.0);

    // A range counts as given once both ends are set. The range counts as the sole specification
    // while the bandwidth itself is still 0.
    EXPECT_FALSE(ep.is_bandwidth_range_specified());
    ep.set_bandwidth_range_low(5);
    EXPECT_FALSE(ep.is_bandwidth_range_specified());
    ep.set_bandwidth_range_high(7);
    EXPECT_TRUE(ep.is_bandwidth_range_specified());
    EXPECT_TRUE(ep.is_only_bandwidth_range_specified());
    ep.set_bandwidth(1);
    EXPECT_FALSE(ep.is_only_bandwidth_range_specified());

    struct ROW {
        // A value counts as given when it is greater than 0. NaN fails that comparison and so
        // counts as not given.
        float value;
        bool given;
    };
    const ROW rows[] = {{0.0f, false}, {-1.0f, false}, {std::nanf(""), false}, {0.5f, true}};
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.value);
        EXTERNAL e;
        e.set_phase_margin(row.value);
        e.set_jitter_peak(row.value);
        EXPECT_EQ(e.is_phase_margin_specified(), row.given);
        EXPECT_EQ(e.is_jitter_peak_specified(), row.given);
        // One end of each range is set first, the low one for the phase margin and the high one
        // for the jitter peak, so that both half-set cases are shown to be not given.
        e.set_phase_margin_range_low(row.value);
        e.set_jitter_peak_range_high(row.value);
        EXPECT_FALSE(e.is_phase_margin_range_specified());
        EXPECT_FALSE(e.is_jitter_peak_range_specified());
        e.set_phase_margin_range_high(row.value);
        e.set_jitter_peak_range_low(row.value);
        EXPECT_EQ(e.is_phase_margin_range_specified(), row.given);
        EXPECT_EQ(e.is_jitter_peak_range_specified(), row.given);
    }
}

TEST(CdbAtomPllParameters, per_output_clock_settings_and_the_serial_clock_output) {
    EXTERNAL ep;
    for (int i = 0; i < 10; ++i) EXPECT_EQ(ep.get_clk_duty_cycle(CLK, i), 50) << i;
    // The two serial phase shifts start at INT_MIN + 1, unlike the shift of an ordinary clock
    // output, which reads 0 further down.
    EXPECT_EQ(ep.get_clk_phase_shift(SCLKOUT, 0), -2147483647);
    EXPECT_EQ(ep.get_clk_phase_shift(SCLKOUT, 1), -2147483647);
    EXPECT_EQ(ep.get_bandwidth_type(), 3);

    // Outputs reach their clock slots; the generic accessors see the same element.
    const auto slot_of = [&ep](int key, int slot) {
        // Stays 0 if the key is refused. Every value expected through this helper is non-zero, so
        // a refused read cannot pass.
        int value = 0;
        ep.get_int_vec_data(int_vec_key(key), slot, &value);
        return value;
    };
    ep.set_clk_multiply_by(EXTCLK, 3, 5);
    // External clock outputs start at slot 13, so index 3 lands in slot 13 + 3 = 16.
    EXPECT_EQ(slot_of(8, 16), 5);
    ep.set_clk_divide_by(ENABLE1, 0, 6);
    // In this record the enable outputs share the slots of the first clock outputs: enable1 uses
    // slot 1 and enable0 slot 0. Writing one therefore changes what the other reads.
    EXPECT_EQ(slot_of(9, 1), 6);
    ep.set_clk_use_even_counter_mode(CLK, 9, true);
    // The even-counter flags are kept in an int vector, so true reads back as 1 through the key.
    EXPECT_EQ(slot_of(13, 9), 1);
    EXPECT_TRUE(ep.get_clk_use_even_counter_mode(CLK, 9));
    ep.set_clk_use_even_counter_value(ENABLE0, 0, true);
    EXPECT_TRUE(ep.get_clk_use_even_counter_value(CLK, 0));
    ep.set_clk_duty_cycle(EXTCLK, 0, 40);
    EXPECT_EQ(ep.get_clk_duty_cycle(EXTCLK, 0), 40);
    ep.set_clk_phase_shift(CLK, 4, -90);
    EXPECT_EQ(slot_of(10, 4), -90);

    // The serial clock output: VCO factors, its own phase shifts, fixed duty cycle.
    ep.set_clk_multiply_by(SCLKOUT, 1, 8);
    // The index is ignored for the serial multiply and divide factors: one written with index 1 is
    // read with index 0, and index 7 is accepted for the divider.
    EXPECT_EQ(ep.get_vco_multiply_by(), 8);
    EXPECT_EQ(ep.get_clk_multiply_by(SCLKOUT, 0), 8);
    ep.set_clk_divide_by(SCLKOUT, 7, 3);
    EXPECT_EQ(ep.get_vco_divide_by(), 3);
    ep.set_clk_phase_shift(SCLKOUT, 1, 45);
    EXPECT_EQ(ep.get_clk_phase_shift(SCLKOUT, 1), 45);
    // The serial phase shifts have a vector of their own, so clock output 1 is not touched. The
    // time delay does share the clock slot, which is why the 100 set next is read back through
    // CLK.
    EXPECT_EQ(ep.get_clk_phase_shift(CLK, 1), 0);
    ep.set_clk_time_delay(SCLKOUT, 1, 100);
    EXPECT_EQ(ep.get_clk_time_delay(CLK, 1), 100);
    // These three settings are fixed for the serial output. Setting the fixed value is accepted
    // and any other value is an internal error.
    ep.set_clk_duty_cycle(SCLKOUT, 0, 50);
    ep.set_clk_use_even_counter_mode(SCLKOUT, 0, false);
    ep.set_clk_use_even_counter_value(SCLKOUT, 0, false);
    EXPECT_EQ(ep.get_clk_duty_cycle(SCLKOUT, 0), 50);
    EXPECT_EQ(ep.get_clk_duty_cycle(CLK, 0), 50);
    // Slot 0 holds true for this flag, set through enable0 above, and slot 9 holds true for the
    // mode flag. The serial output still answers false, so the getters do not look at the slots.
    EXPECT_FALSE(ep.get_clk_use_even_counter_value(SCLKOUT, 0));
    EXPECT_FALSE(ep.get_clk_use_even_counter_mode(SCLKOUT, 9));

    struct ROW {
        std::function<void()> call;
        const char* text;
    };
    // The bound depends on the port: 4 for EXTCLK, 10 for the serial time delay because it uses
    // the clock slots, and index 0 alone for an enable output.
    const ROW rows[] = {
        {[&] { ep.set_clk_duty_cycle(SCLKOUT, 0, 40); }, "SCLK can only have 50% duty cycle"},
        {[&] { ep.set_clk_use_even_counter_mode(SCLKOUT, 0, true); }, "SCLK can only have false use_even_counter_mode"},
        {[&] { ep.set_clk_use_even_counter_value(SCLKOUT, 1, true); },
         "SCLK can only have false use_even_counter_value"},
        {[&] { ep.set_clk_multiply_by(EXTCLK, 4, 5); }, "index < 4"},
        {[&] { ep.get_clk_time_delay(SCLKOUT, 10); }, "index < 10"},
        {[&] { ep.get_clk_divide_by(ENABLE0, 1); }, "index == 0"},
        {[&] { ep.set_clk_multiply_by(OTHER_PORT, 0, 1); },
         "Cannot get output clock parameter for a non-output clock."},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.text);
        const INTERNAL_ERROR e = internal_error_of(row.call);
        EXPECT_EQ(e.text, row.text);
        EXPECT_EQ(e.unit, "db/cdb_atom/cdb_atom_pll_parameters");
    }
    EXPECT_EQ(ep.get_clk_duty_cycle(EXTCLK, 0), 40);
    // The serial phase shift vector still has its two initial elements, so index 2 fails in the
    // vector. The setter does not grow it.
    EXPECT_THROW(ep.set_clk_phase_shift(SCLKOUT, 2, 10), std::out_of_range);
    EXPECT_THROW(ep.get_clk_multiply_by(CLK, -1), std::out_of_range);
}

// ---------------------------------------------------------------- legacy records
TEST(CdbAtomPllParameters, legacy_records_reset_their_declared_defaults_only) {
    // The reset clears the unsigned factors, 3 and 2 becoming 0, but leaves the signed phase shift
    // at 90 and the delay at -4. Callers who want those cleared must set them themselves.
    OLD_EXTERNAL oe;
    oe.set_cga_object_int_phase_shift(90);
    oe.set_cga_object_int_extclk_time_delay(-4);
    oe.set_cga_object_uint_clk0_multiply_period_by(3);
    oe.set_cga_object_uint_extclk_divide_period_by(2);
    oe.reset_to_default();
    int value = 0;
    unsigned u = 1;
    EXPECT_TRUE(oe.get_int_data(int_key(26), &value));
    EXPECT_EQ(value, 90);
    EXPECT_EQ(oe.get_cga_object_int_extclk_time_delay(&value), -4);
    EXPECT_EQ(oe.get_cga_object_uint_clk0_multiply_period_by(&u), 0u);
    EXPECT_EQ(oe.get_cga_object_uint_extclk_divide_period_by(&u), 0u);

    OLD_INTERNAL oi;
    oi.set_cga_object_uint_m0(7);
    oi.set_cga_object_uint_q(8);
    oi.set_cga_object_bool_use_extfbk(true);
    // In the internal record both the unsigned members and the flag go back to their defaults, 0
    // and false.
    oi.reset_to_default();
    bool flag = true;
    EXPECT_EQ(oi.get_cga_object_uint_m0(&u), 0u);
    EXPECT_EQ(oi.get_cga_object_uint_q(&u), 0u);
    EXPECT_FALSE(oi.get_cga_object_bool_use_extfbk(&flag));
}

// ---------------------------------------------------------------- persistence
class CdbAtomPllParametersPdb : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbAtomPllParametersPdb() : PDB_ARCHIVE_TEST_FIXTURE("cdb_atom_pll_parameters_test") {}

    // The stream of a record, with transfer kinds.
    template <class T>
    static std::vector<std::uint8_t> stream_of(T* record) {
        // Comparing whole streams also covers the members that a test does not check one by one.
        return pdb_write_root<CDB_SEGMENT>(record, true, "pll");
    }
    // The record read back from an archive that stores it.
    template <class T>
    std::unique_ptr<T> round_trip(T* record) {
        // The same open archive is written and then read, so the copy comes from the stored data
        // and shares nothing with the argument.
        PDB_ARCHIVE archive;
        archive.open((m_dir / "pll").string().c_str());
        pdb_write_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<CDB_SEGMENT, T>, &record, 32768, 3,
                      CLW_COMPRESSION_DEFAULT);
        // Starts null and is filled by the reader, which creates the object. The unique_ptr
        // returned below takes ownership of it.
        T* copy = nullptr;
        pdb_read_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<CDB_SEGMENT, T>, copy, nullptr, __FILE__, __LINE__,
                     "CDB_ATOM");
        archive.close();
        // This check does not stop the function, so a null copy can be returned. Callers must
        // assert before they dereference it.
        EXPECT_NE(copy, nullptr);
        return std::unique_ptr<T>(copy);
    }
};

TEST_F(CdbAtomPllParametersPdb, each_record_is_registered_under_cga_object_with_its_class_id) {
    struct ROW {
        const PDB_THUNK_INFO& entry;
        // The ids are written out as literals so that a changed class id fails here.
        std::uint32_t class_id;
        std::uint64_t size;
    };
    const ROW rows[] = {
        {OLD_INTERNAL::s_thunk, 0x1EF701EDu, sizeof(OLD_INTERNAL)},
        {OLD_EXTERNAL::s_thunk, 0x3F2DB9A9u, sizeof(OLD_EXTERNAL)},
        {INTERNAL::s_thunk, 0x16E390ADu, sizeof(INTERNAL)},
        {EXTERNAL::s_thunk, 0x2E70056Cu, sizeof(EXTERNAL)},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.entry.get_type_name());
        // Compares addresses: the parent must be the base class's one static entry, not merely an
        // equal one.
        EXPECT_EQ(row.entry.get_parent(), &CGA_OBJECT::s_thunk);
        EXPECT_EQ(row.entry.get_class_id(), row.class_id);
        EXPECT_TRUE(row.entry.is_polymorphic());
        EXPECT_EQ(row.entry.get_size(), row.size);
        EXPECT_STREQ(row.entry.get_module(), "CDB_ATOM");
    }
    // Reached through the base, a record is stored as its own class.
    EXTERNAL ep;
    // The lookup starts from a base pointer and must find the entry of the object's real class.
    EXPECT_EQ(CGA_OBJECT::s_thunk.virtual_thunk(static_cast<CGA_OBJECT*>(&ep)), &EXTERNAL::s_thunk);
}

TEST_F(CdbAtomPllParametersPdb, internal_parameters_come_back_from_an_archive) {
    INTERNAL ip;
    ip.set_m(11);
    ip.set_vco_post_scale(-3);
    ip.set_int_data(int_key(40), 12345);
    ip.set_clk_counter(ENABLE0, 0, ctr(8));
    ip.set_clk_counter(CLK, 9, ctr(24));
    // Counter 24 now draws on 23, which is why 23 is expected in the copy although no output names
    // it.
    ip.set_counter_use_casc_in(ctr(24), true);
    ip.set_counter_mode(ctr(4), static_cast<CDB_PLL_COUNTER_MODE_ENUM>(-6));
    ip.set_counter_test_source(ctr(0), INT_MIN);
    // Must follow the last output or cascade change, since each of those recomputes the flags and
    // would drop counter 2.
    ip.set_counter_is_used(ctr(2), true);  // stored as it is, not recomputed on reading
    // The output vector has a fixed length, so a request for 0 elements discards nothing and
    // output 9 still reads 24 in the copy.
    ip.init_enum_vec(enum_vec_key(1), 0);

    const std::unique_ptr<INTERNAL> copy = round_trip(&ip);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(stream_of(copy.get()), stream_of(&ip));
    EXPECT_EQ(copy->get_m(), 11);
    EXPECT_EQ(copy->get_vco_post_scale(), -3);
    // The serial output 0 has no counter of its own in the record and answers with that of
    // enable0.
    EXPECT_EQ(copy->get_clk_counter(SCLKOUT, 0), 8);
    EXPECT_EQ(copy->get_clk_counter(CLK, 9), 24);
    EXPECT_EQ(copy->get_counter_mode(ctr(4)), -6);
    EXPECT_EQ(copy->get_counter_test_source(ctr(0)), INT_MIN);
    EXPECT_EQ(used_counters(*copy), (std::set<int>{2, 8, 20, 21, 23, 24}));

    // A default record too: the reader's constructed values are all overwritten.
    INTERNAL fresh;
    // A constructed record has post scale 1 and a reset one 0, so the 0 in the copy must have come
    // from the archive.
    fresh.reset_to_default();
    const std::unique_ptr<INTERNAL> fresh_copy = round_trip(&fresh);
    ASSERT_NE(fresh_copy, nullptr);
    EXPECT_EQ(fresh_copy->get_vco_post_scale(), 0);
    EXPECT_EQ(stream_of(fresh_copy.get()), stream_of(&fresh));
}

TEST_F(CdbAtomPllParametersPdb, external_and_legacy_parameters_come_back_from_an_archive) {
    EXTERNAL ep;
    // The direct setter stores the number as given, without the clamping to 0 that the frequency
    // setter applies to negative input.
    ep.set_bandwidth(-1);
    ep.set_int_data(int_key(42), 9);
    ep.set_tau_pole(std::numeric_limits<float>::infinity());
    ep.set_jitter_peak_range_high(1.5f);
    ep.set_vco_frequency_control(static_cast<CDB_PLL_VCO_FREQUENCY_CONTROL_ENUM>(2));
    // The explicit length 6 keeps the zero byte and the x after it. The text must therefore be
    // stored by length and not up to its first zero.
    ep.set_up_spread(std::string("0.5%\0x", 6));
    ep.set_clk_duty_cycle(CLK, 9, 33);
    // Index 4 exists only after this resize, and the reader has to restore five elements where a
    // new record has two.
    ep.init_int_vec(int_vec_key(15), 5);
    ep.set_clk_phase_shift(SCLKOUT, 4, 17);
    const std::unique_ptr<EXTERNAL> copy = round_trip(&ep);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(stream_of(copy.get()), stream_of(&ep));
    EXPECT_EQ(copy->get_bandwidth(), -1);
    EXPECT_EQ(copy->get_up_spread(), std::string("0.5%\0x", 6));
    EXPECT_EQ(copy->get_down_spread(), "");
    EXPECT_EQ(copy->get_clk_duty_cycle(CLK, 9), 33);
    EXPECT_EQ(copy->get_clk_phase_shift(SCLKOUT, 4), 17);
    EXPECT_TRUE(std::isinf(copy->get_tau_pole()));

    OLD_INTERNAL oi;
    // The largest unsigned value would show a narrowing or a sign change on the way through the
    // archive.
    oi.set_cga_object_uint_m(0xFFFFFFFFu);
    oi.set_cga_object_uint_q(3);
    oi.set_cga_object_bool_extclk_uses_p(true);
    const std::unique_ptr<OLD_INTERNAL> oi_copy = round_trip(&oi);
    ASSERT_NE(oi_copy, nullptr);
    EXPECT_EQ(stream_of(oi_copy.get()), stream_of(&oi));
    unsigned u = 0;
    bool flag = false;
    EXPECT_EQ(oi_copy->get_cga_object_uint_m(&u), 0xFFFFFFFFu);
    EXPECT_TRUE(oi_copy->get_cga_object_bool_extclk_uses_p(&flag));
    // This flag was never set, so it must stay false next to the one that was, which would show
    // flags stored in the wrong order.
    EXPECT_FALSE(oi_copy->get_cga_object_bool_use_extfbk(&flag));

    OLD_EXTERNAL oe;
    // The most negative int and an unsigned factor check that both kinds of legacy member survive.
    oe.set_cga_object_int_clk2_time_delay(INT_MIN);
    oe.set_cga_object_uint_extclk_multiply_period_by(6);
    const std::unique_ptr<OLD_EXTERNAL> oe_copy = round_trip(&oe);
    ASSERT_NE(oe_copy, nullptr);
    EXPECT_EQ(stream_of(oe_copy.get()), stream_of(&oe));
    int value = 0;
    EXPECT_EQ(oe_copy->get_cga_object_int_clk2_time_delay(&value), INT_MIN);
    EXPECT_EQ(oe_copy->get_cga_object_uint_extclk_multiply_period_by(&u), 6u);
}

}  // namespace
