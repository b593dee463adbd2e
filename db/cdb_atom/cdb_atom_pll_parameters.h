// The parameter records of PLL atoms.
//
// A PLL atom carries its settings in parameter records, configurable objects
// (CGA_OBJECT, platform/pdb/cga_object.h) whose every member can also be read
// and written by kind and system-wide key:
//
//   CDB_ATOM_PLL_INTERNAL_PARAMETERS      m and n values, charge pump, loop
//       filter, lock settings, a bank of 25 counters with their settings, and
//       which counter drives each output clock. The record keeps which
//       counters are in use: after every change of an output's counter or of
//       a cascade link it marks each counter that drives an output, walking
//       down the cascade (counter c takes its input from c - 1 when its
//       use-cascade-input flag is set), and always counters 20 and 21.
//   CDB_ATOM_PLL_EXTERNAL_PARAMETERS      what the user asked for: per output
//       clock its multiply and divide factors, phase shift, time delay, duty
//       cycle and even-counter settings, the bandwidth (a value or a range),
//       the loop's zero and pole, phase margin and jitter peak, spread, VCO,
//       reference-clock and DPA factors.
//   CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS  the records of PLLs of older device
//   CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS  generations: keyed members only.
//
// Outputs are named by a port type and an index and map to one of 18 clock
// slots (cdb_atom_pll_get_clock_type in the source unit): port type 22
// index 0-9 to slots 0-9, 37 index 0-3 to slots 13-16, 112 and 113 to slots
// 0 and 1. Port type 350, the serial clock output, has two outputs; their
// counters are the two enable counters and the external record keeps their
// multiply, divide and phase settings apart from the clock slots.
//
//     const auto clk = static_cast<DB_OUTPUT_PORT_TYPE>(22);
//     const auto counter = [](int c) { return static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(c); };
//     CDB_ATOM_PLL_INTERNAL_PARAMETERS ip;                 // counters 20, 21 in use
//     ip.set_clk_counter(clk, 2, counter(5));              // clock 2 <- counter 5
//     ip.set_counter_use_casc_in(counter(5), true);        // 5 fed by 4: both in use
//     ip.change_clkout(2, counter(7));                     // clock 2 <- 7, settings of 5 and 7 swapped
//
//     CDB_ATOM_PLL_EXTERNAL_PARAMETERS ep;
//     ep.set_f_bandwidth(1e6);                             // stores the period in ps: 1000000
//     int duty = 0;
//     ep.get_int_vec_data(static_cast<CGA_OBJECT_INT_VEC_DATA_ENUM>(12), 0, &duty);   // 50
//
// Failed checks are internal errors (MSG_INTERNAL_ERROR::report, module
// "CDB_ATOM"); a clock slot, serial-clock index or counter that passes the
// checks but lies outside its vector raises std::out_of_range. The generic
// element accessors do not check element positions.
//
// Each record is persisted by its own serialiser (class ids in
// db_cdb_atom__pdb.def); its keyed tables and per-member accessors live in
// its unit <class in lower case>_members_auto.cpp.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_cga_members.h"
#include "platform/dev/dev_fwd.h"
#include "platform/pdb/cga_object.h"

// The 25 counters of a PLL; INVALID means no counter.
enum CDB_PLL_COUNTER_TYPE_ENUM : int {
    CDB_PLL_COUNTER_TYPE_INVALID = -1,
    CDB_PLL_COUNTER_TYPE_BEGIN = 0,
    CDB_PLL_COUNTER_TYPE_MAX = 25,
    CDB_PLL_COUNTER_TYPE_END = 25,
};
// The mode of one counter (stored as a 32-bit value).
enum CDB_PLL_COUNTER_MODE_ENUM : int {};
// The bandwidth type and VCO frequency control of an external record; their
// meaning is the device database's.
enum CDB_PLL_BANDWIDTH_TYPE_ENUM : int {};
enum CDB_PLL_VCO_FREQUENCY_CONTROL_ENUM : int {};

// ---------------------------------------------------------------- keyed member lists
// X(accessor name, member, key) per scalar kind, X(..., length) per vector kind.
#define CDB_ATOM_PLL_INTERNAL_PARAMETERS_INT_MEMBERS(X)               \
    X(m, m_m, 0)                                                      \
    X(m_initial, m_m_initial, 1)                                      \
    X(n, m_n, 2)                                                      \
    X(m2, m_m2, 3)                                                    \
    X(n2, m_n2, 4)                                                    \
    X(ss, m_ss, 5)                                                    \
    X(charge_pump_current, m_charge_pump_current, 6)                  \
    X(loop_filter_r, m_loop_filter_r, 7)                              \
    X(loop_filter_c, m_loop_filter_c, 8)                              \
    X(vco_post_scale, m_vco_post_scale, 18)                           \
    X(dpa_divider, m_dpa_divider, 19)                                 \
    X(lock_high, m_lock_high, 20)                                     \
    X(lock_low, m_lock_low, 21)                                       \
    X(lock_window_ui, m_lock_window_ui, 22)                           \
    X(lock_c, m_lock_c, 23)                                           \
    X(loop_filter_c_bits, m_loop_filter_c_bits, 32)                   \
    X(loop_filter_r_bits, m_loop_filter_r_bits, 33)                   \
    X(charge_pump_current_bits, m_charge_pump_current_bits, 34)       \
    X(pd_loop_filter_r_bits, m_pd_loop_filter_r_bits, 35)             \
    X(pd_charge_pump_current_bits, m_pd_charge_pump_current_bits, 36) \
    X(charge_pump_mode_bits, m_charge_pump_mode_bits, 37)             \
    X(volt_reg_output_bits, m_volt_reg_output_bits, 38)               \
    X(volt_reg_control_bits, m_volt_reg_control_bits, 39)             \
    X(vco_tuning_bits, m_vco_tuning_bits, 40)
#define CDB_ATOM_PLL_INTERNAL_PARAMETERS_ENUM_MEMBERS(X) \
    X(enable0_counter, m_enable0_counter, 0)             \
    X(enable1_counter, m_enable1_counter, 1)
#define CDB_ATOM_PLL_INTERNAL_PARAMETERS_INT_VEC_MEMBERS(X) \
    X(counter_high, m_counter_high, 0, 25)                  \
    X(counter_low, m_counter_low, 1, 25)                    \
    X(counter_initial, m_counter_initial, 2, 25)            \
    X(counter_ph, m_counter_ph, 3, 25)                      \
    X(counter_use_casc_in, m_counter_use_casc_in, 4, 25)    \
    X(counter_test_source, m_counter_test_source, 5, 25)    \
    X(counter_is_used, m_counter_is_used, 6, 25)            \
    X(counter_time_delay, m_counter_time_delay, 7, 25)
#define CDB_ATOM_PLL_INTERNAL_PARAMETERS_ENUM_VEC_MEMBERS(X) \
    X(counter_mode, m_counter_mode, 0, 25)                   \
    X(clk_counter, m_clk_counter, 1, 18)

#define CDB_ATOM_PLL_EXTERNAL_PARAMETERS_INT_MEMBERS(X) \
    X(bandwidth, m_bandwidth, 9)                        \
    X(bandwidth_range_low, m_bandwidth_range_low, 10)   \
    X(bandwidth_range_high, m_bandwidth_range_high, 11) \
    X(spread_period, m_spread_period, 12)               \
    X(vco_multiply_by, m_vco_multiply_by, 13)           \
    X(vco_divide_by, m_vco_divide_by, 14)               \
    X(vco_phase_shift_step, m_vco_phase_shift_step, 15) \
    X(dpa_multiply_by, m_dpa_multiply_by, 16)           \
    X(dpa_divide_by, m_dpa_divide_by, 17)               \
    X(refclk_multiply_by, m_refclk_multiply_by, 41)     \
    X(refclk_divide_by, m_refclk_divide_by, 42)
#define CDB_ATOM_PLL_EXTERNAL_PARAMETERS_FLOAT_MEMBERS(X)    \
    X(tau_pole, m_tau_pole, 0)                               \
    X(tau_zero, m_tau_zero, 1)                               \
    X(phase_margin, m_phase_margin, 2)                       \
    X(phase_margin_range_low, m_phase_margin_range_low, 3)   \
    X(phase_margin_range_high, m_phase_margin_range_high, 4) \
    X(jitter_peak, m_jitter_peak, 5)                         \
    X(jitter_peak_range_low, m_jitter_peak_range_low, 6)     \
    X(jitter_peak_range_high, m_jitter_peak_range_high, 7)
#define CDB_ATOM_PLL_EXTERNAL_PARAMETERS_ENUM_MEMBERS(X) \
    X(bandwidth_type, m_bandwidth_type, 2)               \
    X(vco_frequency_control, m_vco_frequency_control, 3)
#define CDB_ATOM_PLL_EXTERNAL_PARAMETERS_STRING_MEMBERS(X) \
    X(up_spread, m_up_spread, 0)                           \
    X(down_spread, m_down_spread, 1)
#define CDB_ATOM_PLL_EXTERNAL_PARAMETERS_INT_VEC_MEMBERS(X)             \
    X(clk_multiply_by, m_clk_multiply_by, 8, 18)                        \
    X(clk_divide_by, m_clk_divide_by, 9, 18)                            \
    X(clk_phase_shift, m_clk_phase_shift, 10, 18)                       \
    X(clk_time_delay, m_clk_time_delay, 11, 18)                         \
    X(clk_duty_cycle, m_clk_duty_cycle, 12, 18)                         \
    X(clk_use_even_counter_mode, m_clk_use_even_counter_mode, 13, 18)   \
    X(clk_use_even_counter_value, m_clk_use_even_counter_value, 14, 18) \
    X(sclkout_phase_shift, m_sclkout_phase_shift, 15, CDB_ATOM_CGA_FREE_LENGTH)

#define CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS_UINT_MEMBERS(X) \
    X(m, m, 12)                                              \
    X(n, n, 13)                                              \
    X(k, k, 14)                                              \
    X(v, v, 15)                                              \
    X(m0, m0, 16)                                            \
    X(ph, ph, 17)                                            \
    X(p, p, 18)                                              \
    X(q, q, 19)
#define CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS_BOOL_MEMBERS(X) \
    X(use_extfbk, use_extfbk, 0)                             \
    X(extclk_uses_p, extclk_uses_p, 1)

#define CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS_UINT_MEMBERS(X)    \
    X(clk0_multiply_period_by, clk0_multiply_period_by, 20)     \
    X(clk1_multiply_period_by, clk1_multiply_period_by, 21)     \
    X(clk2_multiply_period_by, clk2_multiply_period_by, 22)     \
    X(clk0_divide_period_by, clk0_divide_period_by, 23)         \
    X(clk1_divide_period_by, clk1_divide_period_by, 24)         \
    X(clk2_divide_period_by, clk2_divide_period_by, 25)         \
    X(extclk_multiply_period_by, extclk_multiply_period_by, 26) \
    X(extclk_divide_period_by, extclk_divide_period_by, 27)
#define CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS_INT_MEMBERS(X) \
    X(phase_shift, phase_shift, 26)                         \
    X(clk0_time_delay, clk0_time_delay, 27)                 \
    X(clk1_time_delay, clk1_time_delay, 28)                 \
    X(clk2_time_delay, clk2_time_delay, 29)                 \
    X(extclk_time_delay, extclk_time_delay, 30)

// ---------------------------------------------------------------- internal parameters
class CDB_ATOM_PLL_INTERNAL_PARAMETERS : public CGA_OBJECT {
  public:
    static constexpr int NUM_COUNTERS = 25;
    static constexpr int NUM_CLOCK_SLOTS = 18;

    CDB_ATOM_PLL_INTERNAL_PARAMETERS();
    ~CDB_ATOM_PLL_INTERNAL_PARAMETERS() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_PLL_INTERNAL_PARAMETERS> s_thunk;

    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_CDB_ATOM_PLL_INTERNAL_PARAMETERS; }
    // The integer members to their reset values; enumerations and vectors stay.
    void reset_to_default() override;
    // Every member to its initial value, then the counters in use recomputed.
    void init();

    // ---- scalar settings
    int get_m() const { return m_m; }
    void set_m(int value) { m_m = value; }
    int get_m_initial() const { return m_m_initial; }
    void set_m_initial(int value) { m_m_initial = value; }
    int get_n() const { return m_n; }
    void set_n(int value) { m_n = value; }
    int get_m2() const { return m_m2; }
    void set_m2(int value) { m_m2 = value; }
    int get_n2() const { return m_n2; }
    void set_n2(int value) { m_n2 = value; }
    int get_ss() const { return m_ss; }
    void set_ss(int value) { m_ss = value; }
    int get_charge_pump_current() const { return m_charge_pump_current; }
    void set_charge_pump_current(int value) { m_charge_pump_current = value; }
    int get_loop_filter_r() const { return m_loop_filter_r; }
    void set_loop_filter_r(int value) { m_loop_filter_r = value; }
    int get_loop_filter_c() const { return m_loop_filter_c; }
    void set_loop_filter_c(int value) { m_loop_filter_c = value; }
    int get_vco_post_scale() const { return m_vco_post_scale; }
    void set_vco_post_scale(int value) { m_vco_post_scale = value; }
    int get_dpa_divider() const { return m_dpa_divider; }
    void set_dpa_divider(int value) { m_dpa_divider = value; }
    int get_lock_high() const { return m_lock_high; }
    void set_lock_high(int value) { m_lock_high = value; }
    int get_lock_low() const { return m_lock_low; }
    void set_lock_low(int value) { m_lock_low = value; }
    int get_lock_window_ui() const { return m_lock_window_ui; }
    void set_lock_window_ui(int value) { m_lock_window_ui = value; }

    // ---- per counter (a counter outside 0-24 is an internal error)
    int get_counter_high(CDB_PLL_COUNTER_TYPE_ENUM type) const;
    int get_counter_low(CDB_PLL_COUNTER_TYPE_ENUM type) const;
    int get_counter_initial(CDB_PLL_COUNTER_TYPE_ENUM type) const;
    int get_counter_ph(CDB_PLL_COUNTER_TYPE_ENUM type) const;
    int get_counter_time_delay(CDB_PLL_COUNTER_TYPE_ENUM type) const;
    int get_counter_test_source(CDB_PLL_COUNTER_TYPE_ENUM type) const;
    CDB_PLL_COUNTER_MODE_ENUM get_counter_mode(CDB_PLL_COUNTER_TYPE_ENUM type) const;
    bool get_counter_use_casc_in(CDB_PLL_COUNTER_TYPE_ENUM type) const;
    bool get_counter_is_used(CDB_PLL_COUNTER_TYPE_ENUM type) const;
    void set_counter_high(CDB_PLL_COUNTER_TYPE_ENUM type, int value);
    void set_counter_low(CDB_PLL_COUNTER_TYPE_ENUM type, int value);
    void set_counter_initial(CDB_PLL_COUNTER_TYPE_ENUM type, int value);
    void set_counter_ph(CDB_PLL_COUNTER_TYPE_ENUM type, int value);
    void set_counter_time_delay(CDB_PLL_COUNTER_TYPE_ENUM type, int value);
    void set_counter_test_source(CDB_PLL_COUNTER_TYPE_ENUM type, int value);
    void set_counter_mode(CDB_PLL_COUNTER_TYPE_ENUM type, CDB_PLL_COUNTER_MODE_ENUM mode);
    // Stored as it is until the next recomputation of the counters in use.
    void set_counter_is_used(CDB_PLL_COUNTER_TYPE_ENUM type, bool value);
    // Recomputes the counters in use.
    void set_counter_use_casc_in(CDB_PLL_COUNTER_TYPE_ENUM type, bool value);

    // ---- output assignment
    // The counter driving an output, CDB_PLL_COUNTER_TYPE_INVALID when none.
    CDB_PLL_COUNTER_TYPE_ENUM get_clk_counter(DB_OUTPUT_PORT_TYPE port_type, int index) const;
    // Assigns a counter to an output (the serial clock outputs only accept
    // their enable counter) and recomputes the counters in use.
    void set_clk_counter(DB_OUTPUT_PORT_TYPE port_type, int index, CDB_PLL_COUNTER_TYPE_ENUM counter);
    // Moves clock output `clock_index` (port type 22) to `new_counter`: an
    // output that held it takes the old counter, the two counters' settings
    // are exchanged (not their in-use flags), then the counters in use are
    // recomputed.
    void change_clkout(int clock_index, CDB_PLL_COUNTER_TYPE_ENUM new_counter);

    // ---- keyed access (tables and accessors in the _members_auto unit)
    CDB_ATOM_CGA_DECLARE_INT(CDB_ATOM_PLL_INTERNAL_PARAMETERS, CDB_ATOM_PLL_INTERNAL_PARAMETERS_INT_MEMBERS)
    CDB_ATOM_CGA_DECLARE_ENUM(CDB_ATOM_PLL_INTERNAL_PARAMETERS, CDB_ATOM_PLL_INTERNAL_PARAMETERS_ENUM_MEMBERS)
    CDB_ATOM_CGA_DECLARE_INT_VEC(CDB_ATOM_PLL_INTERNAL_PARAMETERS, CDB_ATOM_PLL_INTERNAL_PARAMETERS_INT_VEC_MEMBERS)
    CDB_ATOM_CGA_DECLARE_ENUM_VEC(CDB_ATOM_PLL_INTERNAL_PARAMETERS, CDB_ATOM_PLL_INTERNAL_PARAMETERS_ENUM_VEC_MEMBERS)

  private:
    int m_m;
    int m_m_initial;
    int m_n;
    int m_m2;
    int m_n2;
    int m_ss;
    int m_charge_pump_current;
    int m_loop_filter_r;
    int m_loop_filter_c;
    int m_vco_post_scale;
    int m_dpa_divider;
    int m_lock_high;
    int m_lock_low;
    int m_lock_window_ui;
    int m_lock_c;
    int m_loop_filter_c_bits;
    int m_loop_filter_r_bits;
    int m_charge_pump_current_bits;
    int m_pd_loop_filter_r_bits;
    int m_pd_charge_pump_current_bits;
    int m_charge_pump_mode_bits;
    int m_volt_reg_output_bits;
    int m_volt_reg_control_bits;
    int m_vco_tuning_bits;
    CDB_PLL_COUNTER_TYPE_ENUM m_enable0_counter;
    CDB_PLL_COUNTER_TYPE_ENUM m_enable1_counter;
    std::vector<int> m_counter_high;
    std::vector<int> m_counter_low;
    std::vector<int> m_counter_initial;
    std::vector<int> m_counter_ph;
    std::vector<int> m_counter_use_casc_in;
    std::vector<int> m_counter_test_source;
    std::vector<int> m_counter_is_used;
    std::vector<int> m_counter_time_delay;
    std::vector<CDB_PLL_COUNTER_MODE_ENUM> m_counter_mode;
    std::vector<CDB_PLL_COUNTER_TYPE_ENUM> m_clk_counter;
};

// ---------------------------------------------------------------- external parameters
class CDB_ATOM_PLL_EXTERNAL_PARAMETERS : public CGA_OBJECT {
  public:
    static constexpr int NUM_CLOCK_SLOTS = 18;

    CDB_ATOM_PLL_EXTERNAL_PARAMETERS();
    ~CDB_ATOM_PLL_EXTERNAL_PARAMETERS() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_PLL_EXTERNAL_PARAMETERS> s_thunk;

    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_CDB_ATOM_PLL_EXTERNAL_PARAMETERS; }
    // Nothing has a declared default here.
    void reset_to_default() override {}
    // Every member to its initial value.
    void init();

    // ---- scalar settings
    int get_bandwidth() const { return m_bandwidth; }
    void set_bandwidth(int value) { m_bandwidth = value; }
    int get_bandwidth_range_low() const { return m_bandwidth_range_low; }
    void set_bandwidth_range_low(int value) { m_bandwidth_range_low = value; }
    int get_bandwidth_range_high() const { return m_bandwidth_range_high; }
    void set_bandwidth_range_high(int value) { m_bandwidth_range_high = value; }
    int get_spread_period() const { return m_spread_period; }
    void set_spread_period(int value) { m_spread_period = value; }
    int get_vco_multiply_by() const { return m_vco_multiply_by; }
    void set_vco_multiply_by(int value) { m_vco_multiply_by = value; }
    int get_vco_divide_by() const { return m_vco_divide_by; }
    void set_vco_divide_by(int value) { m_vco_divide_by = value; }
    int get_vco_phase_shift_step() const { return m_vco_phase_shift_step; }
    void set_vco_phase_shift_step(int value) { m_vco_phase_shift_step = value; }
    int get_dpa_multiply_by() const { return m_dpa_multiply_by; }
    void set_dpa_multiply_by(int value) { m_dpa_multiply_by = value; }
    int get_dpa_divide_by() const { return m_dpa_divide_by; }
    void set_dpa_divide_by(int value) { m_dpa_divide_by = value; }
    float get_tau_pole() const { return m_tau_pole; }
    void set_tau_pole(float value) { m_tau_pole = value; }
    float get_tau_zero() const { return m_tau_zero; }
    void set_tau_zero(float value) { m_tau_zero = value; }
    float get_phase_margin() const { return m_phase_margin; }
    void set_phase_margin(float value) { m_phase_margin = value; }
    float get_phase_margin_range_low() const { return m_phase_margin_range_low; }
    void set_phase_margin_range_low(float value) { m_phase_margin_range_low = value; }
    float get_phase_margin_range_high() const { return m_phase_margin_range_high; }
    void set_phase_margin_range_high(float value) { m_phase_margin_range_high = value; }
    float get_jitter_peak() const { return m_jitter_peak; }
    void set_jitter_peak(float value) { m_jitter_peak = value; }
    float get_jitter_peak_range_low() const { return m_jitter_peak_range_low; }
    void set_jitter_peak_range_low(float value) { m_jitter_peak_range_low = value; }
    float get_jitter_peak_range_high() const { return m_jitter_peak_range_high; }
    void set_jitter_peak_range_high(float value) { m_jitter_peak_range_high = value; }
    CDB_PLL_BANDWIDTH_TYPE_ENUM get_bandwidth_type() const { return m_bandwidth_type; }
    void set_bandwidth_type(CDB_PLL_BANDWIDTH_TYPE_ENUM value) { m_bandwidth_type = value; }
    CDB_PLL_VCO_FREQUENCY_CONTROL_ENUM get_vco_frequency_control() const { return m_vco_frequency_control; }
    void set_vco_frequency_control(CDB_PLL_VCO_FREQUENCY_CONTROL_ENUM value) { m_vco_frequency_control = value; }
    const std::string& get_up_spread() const { return m_up_spread; }
    void set_up_spread(const std::string& value) { m_up_spread = value; }
    const std::string& get_down_spread() const { return m_down_spread; }
    void set_down_spread(const std::string& value) { m_down_spread = value; }

    // ---- frequency views
    // The bandwidth members hold 10^12 divided by the frequency (a period in
    // picoseconds for a frequency in hertz), truncated; the low end of the
    // frequency range is the high end of the stored range and the reverse.
    // 0 stands for "not given".
    // A positive frequency whose period does not fit in an int (below about
    // 465.66) stores INT_MAX; 0, a negative frequency and a NaN store 0.
    double get_f_bandwidth() const;
    double get_f_bandwidth_range_low() const;
    double get_f_bandwidth_range_high() const;
    void set_f_bandwidth(double f);
    void set_f_bandwidth_range_low(double f);
    void set_f_bandwidth_range_high(double f);
    // The time constants hold the frequency's reciprocal.
    double get_f_zero() const;
    double get_f_pole() const;
    void set_f_zero(double f);
    void set_f_pole(double f);

    // ---- what was given (a value counts only when above 0)
    bool is_bandwidth_range_specified() const;
    bool is_only_bandwidth_range_specified() const;
    bool is_phase_margin_specified() const;
    bool is_phase_margin_range_specified() const;
    bool is_jitter_peak_specified() const;
    bool is_jitter_peak_range_specified() const;

    // ---- per output clock
    int get_clk_multiply_by(DB_OUTPUT_PORT_TYPE port_type, int index) const;
    int get_clk_divide_by(DB_OUTPUT_PORT_TYPE port_type, int index) const;
    int get_clk_phase_shift(DB_OUTPUT_PORT_TYPE port_type, int index) const;
    int get_clk_time_delay(DB_OUTPUT_PORT_TYPE port_type, int index) const;
    int get_clk_duty_cycle(DB_OUTPUT_PORT_TYPE port_type, int index) const;
    bool get_clk_use_even_counter_mode(DB_OUTPUT_PORT_TYPE port_type, int index) const;
    bool get_clk_use_even_counter_value(DB_OUTPUT_PORT_TYPE port_type, int index) const;
    void set_clk_multiply_by(DB_OUTPUT_PORT_TYPE port_type, int index, int value);
    void set_clk_divide_by(DB_OUTPUT_PORT_TYPE port_type, int index, int value);
    void set_clk_phase_shift(DB_OUTPUT_PORT_TYPE port_type, int index, int value);
    void set_clk_time_delay(DB_OUTPUT_PORT_TYPE port_type, int index, int value);
    void set_clk_duty_cycle(DB_OUTPUT_PORT_TYPE port_type, int index, int value);
    void set_clk_use_even_counter_mode(DB_OUTPUT_PORT_TYPE port_type, int index, bool value);
    void set_clk_use_even_counter_value(DB_OUTPUT_PORT_TYPE port_type, int index, bool value);

    // ---- keyed access (tables and accessors in the _members_auto unit)
    CDB_ATOM_CGA_DECLARE_INT(CDB_ATOM_PLL_EXTERNAL_PARAMETERS, CDB_ATOM_PLL_EXTERNAL_PARAMETERS_INT_MEMBERS)
    CDB_ATOM_CGA_DECLARE_FLOAT(CDB_ATOM_PLL_EXTERNAL_PARAMETERS, CDB_ATOM_PLL_EXTERNAL_PARAMETERS_FLOAT_MEMBERS)
    CDB_ATOM_CGA_DECLARE_ENUM(CDB_ATOM_PLL_EXTERNAL_PARAMETERS, CDB_ATOM_PLL_EXTERNAL_PARAMETERS_ENUM_MEMBERS)
    CDB_ATOM_CGA_DECLARE_STRING(CDB_ATOM_PLL_EXTERNAL_PARAMETERS, CDB_ATOM_PLL_EXTERNAL_PARAMETERS_STRING_MEMBERS)
    CDB_ATOM_CGA_DECLARE_INT_VEC(CDB_ATOM_PLL_EXTERNAL_PARAMETERS, CDB_ATOM_PLL_EXTERNAL_PARAMETERS_INT_VEC_MEMBERS)

  private:
    int m_bandwidth;
    int m_bandwidth_range_low;
    int m_bandwidth_range_high;
    int m_spread_period;
    int m_vco_multiply_by;
    int m_vco_divide_by;
    int m_vco_phase_shift_step;
    int m_dpa_multiply_by;
    int m_dpa_divide_by;
    int m_refclk_multiply_by;
    int m_refclk_divide_by;
    float m_tau_pole;
    float m_tau_zero;
    float m_phase_margin;
    float m_phase_margin_range_low;
    float m_phase_margin_range_high;
    float m_jitter_peak;
    float m_jitter_peak_range_low;
    float m_jitter_peak_range_high;
    CDB_PLL_BANDWIDTH_TYPE_ENUM m_bandwidth_type;
    CDB_PLL_VCO_FREQUENCY_CONTROL_ENUM m_vco_frequency_control;
    std::string m_up_spread;
    std::string m_down_spread;
    std::vector<int> m_clk_multiply_by;
    std::vector<int> m_clk_divide_by;
    std::vector<int> m_clk_phase_shift;
    std::vector<int> m_clk_time_delay;
    std::vector<int> m_clk_duty_cycle;
    std::vector<int> m_clk_use_even_counter_mode;
    std::vector<int> m_clk_use_even_counter_value;
    std::vector<int> m_sclkout_phase_shift;
};

// ---------------------------------------------------------------- legacy records
class CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS : public CGA_OBJECT {
  public:
    CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS() = default;
    ~CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS> s_thunk;

    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS; }
    // Every member to 0 and false.
    void reset_to_default() override;

    // Keyed access (tables and accessors in the _members_auto unit).
    CDB_ATOM_CGA_DECLARE_BOOL(CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS, CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS_BOOL_MEMBERS)
    CDB_ATOM_CGA_DECLARE_UINT(CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS, CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS_UINT_MEMBERS)

  private:
    unsigned m = 0;
    unsigned n = 0;
    unsigned k = 0;
    unsigned v = 0;
    unsigned m0 = 0;
    unsigned ph = 0;
    unsigned p = 0;
    unsigned q = 0;
    bool use_extfbk = false;
    bool extclk_uses_p = false;
};

class CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS : public CGA_OBJECT {
  public:
    CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS() = default;
    ~CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS> s_thunk;

    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS; }
    // The period factors to 0; the phase shift and time delays stay.
    void reset_to_default() override;

    // Keyed access (tables and accessors in the _members_auto unit).
    CDB_ATOM_CGA_DECLARE_INT(CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS, CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS_INT_MEMBERS)
    CDB_ATOM_CGA_DECLARE_UINT(CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS, CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS_UINT_MEMBERS)

  private:
    unsigned clk0_multiply_period_by = 0;
    unsigned clk1_multiply_period_by = 0;
    unsigned clk2_multiply_period_by = 0;
    unsigned clk0_divide_period_by = 0;
    unsigned clk1_divide_period_by = 0;
    unsigned clk2_divide_period_by = 0;
    unsigned extclk_multiply_period_by = 0;
    unsigned extclk_divide_period_by = 0;
    int phase_shift = 0;
    int clk0_time_delay = 0;
    int clk1_time_delay = 0;
    int clk2_time_delay = 0;
    int extclk_time_delay = 0;
};
