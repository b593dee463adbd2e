// The behaviour and the stored forms of the PLL parameter records: the clock
// slots of the outputs, the counters in use, the frequency views and the
// per-output clock settings. The keyed tables are in the records'
// _members_auto units.
#include "db/cdb_atom/cdb_atom_pll_parameters.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

// Keeps the settings of a PLL in two records, an internal one organised by counter and an external
// one organised by output, with two smaller legacy records beside them. An output port type and
// index are turned into one slot number, which picks the entry in the clock-slot vectors of both
// records. In the internal record, the used flags are derived state: changing an output's counter
// or a cascade input clears them and walks again from the outputs through the cascades. The
// external record stores periods and time constants and converts to and from frequencies in its
// accessors. Each record has one transfer operator that serves both reading and writing, and its
// virtual serialize forwards to that operator.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_pll_parameters"

namespace {

using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

// The output port types a PLL record knows (values of the device database).
constexpr int PORT_CLK = 22;
constexpr int PORT_EXTCLK = 37;
constexpr int PORT_ENABLE0 = 112;
constexpr int PORT_ENABLE1 = 113;
constexpr int PORT_SCLKOUT = 350;

// COUNTERS sizes the per-counter tables and CLOCK_SLOTS sizes m_clk_counter. The code below needs
// COUNTERS to be at least 22, because counters 20 and 21 are marked by number, and CLOCK_SLOTS to
// be at least 17, because the highest slot the mapping gives is 13 + 3 = 16.
constexpr std::size_t COUNTERS = CDB_ATOM_PLL_INTERNAL_PARAMETERS::NUM_COUNTERS;
constexpr std::size_t CLOCK_SLOTS = CDB_ATOM_PLL_INTERNAL_PARAMETERS::NUM_CLOCK_SLOTS;

// The clock slot of an output. Only the upper bound of the index is checked:
// a negative index gives a negative slot, which the bounds-checked vector
// access rejects.
int cdb_atom_pll_get_clock_type(DB_OUTPUT_PORT_TYPE port_type, int index) {
    // Slots 0 to 9 belong to clk and slots 13 to 16 to extclk, so extclk 2 gives 13 + 2 = 15, and
    // no port type here maps to slots 10 to 12. Slots are shared between kinds: clk 1, sclkout 1
    // and enable1 all give slot 1. Callers that must keep sclkout or the enables apart handle them
    // before calling this.
    switch (static_cast<int>(port_type)) {
        case PORT_CLK:
        case PORT_SCLKOUT:
            CDB_ATOM_CHECK(index < 10, "index < 10");
            return index;
        case PORT_EXTCLK:
            CDB_ATOM_CHECK(index < 4, "index < 4");
            return 13 + index;
        case PORT_ENABLE0:
            CDB_ATOM_CHECK(index == 0, "index == 0");
            return 0;
        case PORT_ENABLE1:
            CDB_ATOM_CHECK(index == 0, "index == 0");
            return 1;
        // Nothing is returned after the failure, so this relies on CDB_ATOM_FAIL not coming back.
        default:
            CDB_ATOM_FAIL("Cannot get output clock parameter for a non-output clock.");
    }
}

// The counter whose cascade output feeds `counter`; INVALID for counter 0.
CDB_PLL_COUNTER_TYPE_ENUM cdb_atom_get_previous_casc_counter(CDB_PLL_COUNTER_TYPE_ENUM counter) {
    CDB_ATOM_CHECK(counter != CDB_PLL_COUNTER_TYPE_INVALID, "counter != CDB_PLL_COUNTER_TYPE_INVALID");
    CDB_ATOM_CHECK(counter >= CDB_PLL_COUNTER_TYPE_BEGIN, "counter >= CDB_PLL_COUNTER_TYPE_BEGIN");
    CDB_ATOM_CHECK(counter < CDB_PLL_COUNTER_TYPE_END, "counter < CDB_PLL_COUNTER_TYPE_END");
    // The cascade runs downwards by number: counter 4 is fed by counter 3, and the first counter
    // has nothing below it.
    if (counter == CDB_PLL_COUNTER_TYPE_BEGIN) return CDB_PLL_COUNTER_TYPE_INVALID;
    return static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(counter - 1);
}

// Marks the counters driving the first `count` outputs of a port type, and
// the counters down each one's cascade, as used.
void cdb_atom_set_port_counters_used(CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip, DB_OUTPUT_PORT_TYPE port_type,
                                     unsigned short count) {
    CDB_ATOM_CHECK(ip != nullptr, "ip != 0");
    // Each output starts its own walk. If output 0 uses counter 3, and 3 has its cascade input on
    // while 2 does not, then 3 and 2 are marked and the walk stops. An output without a counter
    // contributes nothing, because the while loop is never entered. Chains may overlap, since
    // marking a counter twice changes nothing.
    for (int index = 0; index < static_cast<int>(count); ++index) {
        CDB_PLL_COUNTER_TYPE_ENUM counter = ip->get_clk_counter(port_type, index);
        while (counter != CDB_PLL_COUNTER_TYPE_INVALID) {
            ip->set_counter_is_used(counter, true);
            if (!ip->get_counter_use_casc_in(counter)) break;
            counter = cdb_atom_get_previous_casc_counter(counter);
            // A cascade input on counter 0 of a used chain.
            CDB_ATOM_CHECK(counter != CDB_PLL_COUNTER_TYPE_INVALID, "counter != CDB_PLL_COUNTER_TYPE_INVALID");
        }
    }
}

// Rebuilds every used flag from scratch instead of adjusting single ones, because one counter may
// serve several outputs or cascades, and dropping one user does not show whether another remains.
// The counter tables and clock slots must already be filled when this runs, since the walk reads
// m_clk_counter, the two enable counters and the cascade flags.
void cdb_atom_pll_update_counters_used(CDB_ATOM_PLL_INTERNAL_PARAMETERS* ip) {
    for (int c = CDB_PLL_COUNTER_TYPE_BEGIN; c < CDB_PLL_COUNTER_TYPE_MAX; ++c) {
        ip->set_counter_is_used(static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(c), false);
    }
    // The counts match the index limits of each port type: 10 for clk and 4 for extclk, as in
    // cdb_atom_pll_get_clock_type, and 2 for sclkout, as in get_clk_counter. A larger count would
    // fail the index check during the walk.
    cdb_atom_set_port_counters_used(ip, static_cast<DB_OUTPUT_PORT_TYPE>(PORT_CLK), 10);
    cdb_atom_set_port_counters_used(ip, static_cast<DB_OUTPUT_PORT_TYPE>(PORT_EXTCLK), 4);
    cdb_atom_set_port_counters_used(ip, static_cast<DB_OUTPUT_PORT_TYPE>(PORT_ENABLE0), 1);
    cdb_atom_set_port_counters_used(ip, static_cast<DB_OUTPUT_PORT_TYPE>(PORT_ENABLE1), 1);
    // The serial outputs resolve to the enable counters, so this walk reaches the same counters as
    // the two before it.
    cdb_atom_set_port_counters_used(ip, static_cast<DB_OUTPUT_PORT_TYPE>(PORT_SCLKOUT), 2);
    // Counters 20 and 21 count as used whatever the outputs select. These two calls have to come
    // after the clearing loop, which would otherwise reset them.
    ip->set_counter_is_used(static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(20), true);
    ip->set_counter_is_used(static_cast<CDB_PLL_COUNTER_TYPE_ENUM>(21), true);
}

// The cast folds both bounds into one comparison: a negative value such as -1 becomes 4294967295
// and fails the test just as a value of MAX or more does.
bool counter_in_range(CDB_PLL_COUNTER_TYPE_ENUM type) {
    return static_cast<unsigned>(type) < static_cast<unsigned>(CDB_PLL_COUNTER_TYPE_MAX);
}

// A vector of enumerations: the integer collection form with the
// enumeration transfer per element.
template <class E>
void xfr_enum_vector(CDB_SEGMENT& segment, std::vector<E>& values) {
    // When reading, the vector is resized to the stored count, whatever its length was before, and
    // the zero fill is then overwritten element by element. A record that has been read may
    // therefore have a different table length from a fresh one, which is why the accessors index
    // with at().
    cdb_atom_pdb_detail::xfr_sequence(
        segment, values, [&values](std::uint32_t size) { values.resize(size, static_cast<E>(0)); },
        [&segment](E& value) { segment.xfr_enum32(&value); });
}

// A period in units of 10^-12 per unit of frequency: 0 for a frequency that
// is not given (0, negative or NaN); one too small for an int saturates.
int frequency_to_period(double f) {
    // Written as a negated comparison so that NaN, for which every ordered comparison is false,
    // also ends here.
    if (!(f > 0.0)) return 0;
    // For f = 1e6 the period is 1000000. For f = 100 it would be 1e10, which exceeds INT_MAX, so
    // INT_MAX is returned. The cast drops the fraction: f = 3e6 gives 333333, which converts back
    // to about 3000003, so a round trip is not exact. A frequency above 1e12 gives a period below
    // 1 and is stored as 0, the same as one that is not given.
    const double period = 1e12 / f;
    if (!(period < static_cast<double>(INT_MAX))) return INT_MAX;
    return static_cast<int>(period);
}
// Period 0 stands for a frequency that is not given and maps back to 0, which also avoids the
// division by zero. A negative period is not filtered and gives a negative frequency.
double period_to_frequency(int period) { return period == 0 ? 0.0 : 1e12 / static_cast<double>(period); }

// A reciprocal narrowed to float; one beyond float's range is infinite (the
// conversion itself would be undefined there).
float reciprocal_to_float(double f) {
    // Zero maps to zero in both directions, so "not given" survives the round trip. For f = 1e-40
    // the reciprocal 1e40 is beyond FLT_MAX and becomes infinity, which float_to_frequency turns
    // back into 0. Unlike frequency_to_period, negative input keeps its sign.
    if (f == 0.0) return 0.0f;
    const double r = 1.0 / f;
    if (r > static_cast<double>(FLT_MAX)) return HUGE_VALF;
    if (r < -static_cast<double>(FLT_MAX)) return -HUGE_VALF;
    return static_cast<float>(r);
}
// The division is done in float and only then widened, so the result has float precision although
// it is returned as a double.
double float_to_frequency(float tau) { return tau == 0.0f ? 0.0 : static_cast<double>(1.0f / tau); }

}  // namespace

// ---------------------------------------------------------------- internal parameters
CDB_ATOM_PLL_INTERNAL_PARAMETERS::CDB_ATOM_PLL_INTERNAL_PARAMETERS() { init(); }
CDB_ATOM_PLL_INTERNAL_PARAMETERS::~CDB_ATOM_PLL_INTERNAL_PARAMETERS() = default;

// Brings every table to its full length, which the bounds-checked accessors depend on. It can be
// called again on a used record, because assign replaces the old contents. The final update has to
// stay last: it writes m_counter_is_used and reads m_clk_counter and the cascade flags, so it
// needs them sized.
void CDB_ATOM_PLL_INTERNAL_PARAMETERS::init() {
    // The declared defaults, except the post-scale divider, which a new
    // record starts at 1; then the enumerations and the counter tables.
    CDB_ATOM_PLL_INTERNAL_PARAMETERS::reset_to_default();
    // Has to follow reset_to_default, which sets this member to 0.
    m_vco_post_scale = 1;
    m_enable0_counter = CDB_PLL_COUNTER_TYPE_INVALID;
    m_enable1_counter = CDB_PLL_COUNTER_TYPE_INVALID;
    m_counter_high.assign(COUNTERS, 0);
    m_counter_low.assign(COUNTERS, 0);
    m_counter_initial.assign(COUNTERS, 0);
    m_counter_ph.assign(COUNTERS, 0);
    m_counter_use_casc_in.assign(COUNTERS, 0);
    m_counter_test_source.assign(COUNTERS, -1);
    m_counter_is_used.assign(COUNTERS, 0);
    m_counter_time_delay.assign(COUNTERS, 0);
    m_counter_mode.assign(COUNTERS, static_cast<CDB_PLL_COUNTER_MODE_ENUM>(0));
    // No output has a counter yet, so the update below leaves only counters 20 and 21 marked as
    // used.
    m_clk_counter.assign(CLOCK_SLOTS, CDB_PLL_COUNTER_TYPE_INVALID);
    cdb_atom_pll_update_counters_used(this);
}

// Resets the scalar settings only. The enable counters, the per-counter tables and the clock slots
// keep their contents, and m_vco_post_scale ends at 0 rather than the 1 that init gives it. Only
// init brings back the state of a new record.
void CDB_ATOM_PLL_INTERNAL_PARAMETERS::reset_to_default() {
    m_m = 0;
    m_m_initial = 0;
    m_n = 0;
    m_m2 = 0;
    m_n2 = 0;
    m_ss = 0;
    m_charge_pump_current = 0;
    m_loop_filter_r = 0;
    m_loop_filter_c = 0;
    m_vco_post_scale = 0;
    m_dpa_divider = 0;
    m_lock_high = 0;
    m_lock_low = 0;
    m_lock_window_ui = 0;
    m_lock_c = 0;
    m_loop_filter_c_bits = 9999;
    m_loop_filter_r_bits = 9999;
    m_charge_pump_current_bits = 9999;
    m_pd_loop_filter_r_bits = 9999;
    m_pd_charge_pump_current_bits = 9999;
    m_charge_pump_mode_bits = 9999;
    m_volt_reg_output_bits = 9999;
    m_volt_reg_control_bits = 9999;
    m_vco_tuning_bits = 99999999;
}

// Per-counter getters name themselves in their check; the setters share one text.
#define CDB_ATOM_PLL_COUNTER_GETTER(TYPE, name, member, convert)                        \
    TYPE CDB_ATOM_PLL_INTERNAL_PARAMETERS::name(CDB_PLL_COUNTER_TYPE_ENUM type) const { \
        CDB_ATOM_CHECK(counter_in_range(type), "illegal COUNTER_TYPE for " #name "()"); \
        return convert(member.at(static_cast<std::size_t>(type)));                      \
    }
// The range check comes before the cast to size_t. The at() behind it still matters when a table
// is shorter than the enumeration, for example after its length was taken from stored data.
#define CDB_ATOM_PLL_COUNTER_SETTER(TYPE, name, member, convert)                                 \
    void CDB_ATOM_PLL_INTERNAL_PARAMETERS::name(CDB_PLL_COUNTER_TYPE_ENUM type, TYPE value) {    \
        CDB_ATOM_CHECK(counter_in_range(type),                                                   \
                       "type >= CDB_PLL_COUNTER_TYPE_BEGIN && type < CDB_PLL_COUNTER_TYPE_MAX"); \
        member.at(static_cast<std::size_t>(type)) = convert(value);                              \
    }
#define CDB_ATOM_PLL_AS_IS(x) (x)
// The flag tables hold 0 or 1 instead of bool; these two conversions translate on the way out and
// on the way in, so that callers see only bool.
#define CDB_ATOM_PLL_AS_BOOL(x) ((x) != 0)
#define CDB_ATOM_PLL_AS_FLAG(x) ((x) ? 1 : 0)

// set_counter_use_casc_in is left out of this list because it must also refresh the used flags.
// set_counter_is_used must stay a plain setter: the refresh calls it, so refreshing from inside it
// would recurse without end. A used flag set by hand lasts only until the next refresh.
CDB_ATOM_PLL_COUNTER_GETTER(int, get_counter_high, m_counter_high, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_GETTER(int, get_counter_low, m_counter_low, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_GETTER(int, get_counter_initial, m_counter_initial, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_GETTER(int, get_counter_ph, m_counter_ph, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_GETTER(int, get_counter_time_delay, m_counter_time_delay, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_GETTER(int, get_counter_test_source, m_counter_test_source, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_GETTER(CDB_PLL_COUNTER_MODE_ENUM, get_counter_mode, m_counter_mode, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_GETTER(bool, get_counter_use_casc_in, m_counter_use_casc_in, CDB_ATOM_PLL_AS_BOOL)
CDB_ATOM_PLL_COUNTER_GETTER(bool, get_counter_is_used, m_counter_is_used, CDB_ATOM_PLL_AS_BOOL)
CDB_ATOM_PLL_COUNTER_SETTER(int, set_counter_high, m_counter_high, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_SETTER(int, set_counter_low, m_counter_low, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_SETTER(int, set_counter_initial, m_counter_initial, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_SETTER(int, set_counter_ph, m_counter_ph, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_SETTER(int, set_counter_time_delay, m_counter_time_delay, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_SETTER(int, set_counter_test_source, m_counter_test_source, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_SETTER(CDB_PLL_COUNTER_MODE_ENUM, set_counter_mode, m_counter_mode, CDB_ATOM_PLL_AS_IS)
CDB_ATOM_PLL_COUNTER_SETTER(bool, set_counter_is_used, m_counter_is_used, CDB_ATOM_PLL_AS_FLAG)

void CDB_ATOM_PLL_INTERNAL_PARAMETERS::set_counter_use_casc_in(CDB_PLL_COUNTER_TYPE_ENUM type, bool value) {
    CDB_ATOM_CHECK(counter_in_range(type), "type >= CDB_PLL_COUNTER_TYPE_BEGIN && type < CDB_PLL_COUNTER_TYPE_MAX");
    m_counter_use_casc_in.at(static_cast<std::size_t>(type)) = value ? 1 : 0;
    // Switching a cascade input lengthens or cuts the chain behind an output, so the flags of
    // lower counters can change as well. With counter 3 driving an output, turning its input on
    // also marks counter 2.
    cdb_atom_pll_update_counters_used(this);
}

// The enables have members of their own and ignore the index. The serial outputs have no counter
// of their own and report that of the enable with the same number. Only clk and extclk are looked
// up in the slot table. The result may be CDB_PLL_COUNTER_TYPE_INVALID for an output that has no
// counter.
CDB_PLL_COUNTER_TYPE_ENUM CDB_ATOM_PLL_INTERNAL_PARAMETERS::get_clk_counter(DB_OUTPUT_PORT_TYPE port_type,
                                                                            int index) const {
    switch (static_cast<int>(port_type)) {
        case PORT_ENABLE0:
            return m_enable0_counter;
        case PORT_ENABLE1:
            return m_enable1_counter;
        case PORT_SCLKOUT:
            if (index == 0) return m_enable0_counter;
            if (index == 1) return m_enable1_counter;
            // There is no break after this, so it relies on CDB_ATOM_FAIL not returning; otherwise
            // control would run on into the clk lookup.
            CDB_ATOM_FAIL("Unsupported index for sclkout");
        case PORT_CLK:
        case PORT_EXTCLK:
            return m_clk_counter.at(static_cast<std::size_t>(cdb_atom_pll_get_clock_type(port_type, index)));
        default:
            CDB_ATOM_FAIL("Cannot get clk counter from an unknown clock port");
    }
}

void CDB_ATOM_PLL_INTERNAL_PARAMETERS::set_clk_counter(DB_OUTPUT_PORT_TYPE port_type, int index,
                                                       CDB_PLL_COUNTER_TYPE_ENUM counter) {
    // Setting an sclkout counter stores nothing and only confirms that it agrees with the enable.
    // To move a serial output, set the matching enable first: with enable0 on counter 1, setting
    // sclkout 0 to counter 2 fails until enable0 has been set to 2.
    switch (static_cast<int>(port_type)) {
        case PORT_ENABLE0:
            m_enable0_counter = counter;
            break;
        case PORT_ENABLE1:
            m_enable1_counter = counter;
            break;
        case PORT_SCLKOUT:
            // The serial clock outputs follow the enable counters.
            if (index == 0) {
                CDB_ATOM_CHECK(counter == m_enable0_counter, "trying to set sclkout0 counter different from enable0");
            } else if (index == 1) {
                CDB_ATOM_CHECK(counter == m_enable1_counter, "trying to set sclkout1 counter different from enable1");
            } else {
                CDB_ATOM_FAIL("Unsupported index for sclkout");
            }
            break;
        case PORT_CLK:
        case PORT_EXTCLK:
            m_clk_counter.at(static_cast<std::size_t>(cdb_atom_pll_get_clock_type(port_type, index))) = counter;
            break;
        default:
            CDB_ATOM_FAIL("Cannot get clk counter from an unknown clock port");
    }
    // Runs for each accepted port type, so the used flags are current whenever the call returns.
    cdb_atom_pll_update_counters_used(this);
}

// Moves a clk output to another counter without changing what the outputs do. Say clk 0 uses
// counter 2 and clk 3 uses counter 5. After change_clkout(0, 5), clk 0 points to 5 and clk 3 to 2,
// and the settings of 2 and 5 have been exchanged, so each output still finds its former settings.
void CDB_ATOM_PLL_INTERNAL_PARAMETERS::change_clkout(int clock_index, CDB_PLL_COUNTER_TYPE_ENUM new_counter) {
    CDB_ATOM_CHECK(new_counter != CDB_PLL_COUNTER_TYPE_INVALID, "Changing PLL clkout to an invalid counter type");
    // Keeps the call to the clk slots, where index and slot number are equal. A negative index
    // passes this test, but after the cast it is a huge number that at() rejects.
    CDB_ATOM_CHECK(clock_index < 10, "index < 10");
    const std::size_t slot = static_cast<std::size_t>(clock_index);
    const CDB_PLL_COUNTER_TYPE_ENUM old_counter = m_clk_counter.at(slot);

    // The vector's size serves as the "not found" value. The search covers all slots, so the
    // present holder may also be an extclk output, and it stops at the lowest slot that matches.
    std::size_t holder = m_clk_counter.size();
    for (std::size_t j = 0; j < m_clk_counter.size(); ++j) {
        if (m_clk_counter[j] == new_counter) {
            holder = j;
            break;
        }
    }
    if (holder < m_clk_counter.size()) {
        // The holder takes over the old counter. If this output had none, the holder ends up
        // without a counter and the new one simply changes hands.
        m_clk_counter[holder] = old_counter;
        m_clk_counter[slot] = new_counter;
    } else if (old_counter != CDB_PLL_COUNTER_TYPE_INVALID) {
        m_clk_counter[slot] = new_counter;
    }

    // CDB_PLL_COUNTER_TYPE_INVALID is not an index into the tables, so there is nothing to
    // exchange when the output had no counter before. When new and old are the same counter, each
    // swap leaves its value as it was.
    if (old_counter != CDB_PLL_COUNTER_TYPE_INVALID) {
        // The outputs keep their behaviour: the counters' settings move with them.
        const std::size_t a = static_cast<std::size_t>(old_counter);
        const std::size_t b = static_cast<std::size_t>(new_counter);
        std::swap(m_counter_high.at(a), m_counter_high.at(b));
        std::swap(m_counter_low.at(a), m_counter_low.at(b));
        std::swap(m_counter_initial.at(a), m_counter_initial.at(b));
        std::swap(m_counter_ph.at(a), m_counter_ph.at(b));
        std::swap(m_counter_mode.at(a), m_counter_mode.at(b));
        std::swap(m_counter_time_delay.at(a), m_counter_time_delay.at(b));
        // Swapped directly in the table rather than through set_counter_use_casc_in, whose refresh
        // would walk the cascades while the tables are only half exchanged.
        std::swap(m_counter_use_casc_in.at(a), m_counter_use_casc_in.at(b));
        std::swap(m_counter_test_source.at(a), m_counter_test_source.at(b));
    }
    // m_counter_is_used is missing from the swaps because it is recomputed here from the new
    // assignment.
    cdb_atom_pll_update_counters_used(this);
}

// Both directions run through this one sequence, so the order of the transfers is the order of the
// stored form. Moving, adding or dropping a line changes how existing data is read. The base class
// part comes first, and begin_object and end_object must stay paired around everything.
void CDB_ATOM_PLL_INTERNAL_PARAMETERS::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CGA_OBJECT", __LINE__);
    CGA_OBJECT::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_m);
    PDB_XFR_MEMBER(segment, m_m_initial);
    PDB_XFR_MEMBER(segment, m_n);
    PDB_XFR_MEMBER(segment, m_m2);
    PDB_XFR_MEMBER(segment, m_n2);
    PDB_XFR_MEMBER(segment, m_ss);
    PDB_XFR_MEMBER(segment, m_charge_pump_current);
    PDB_XFR_MEMBER(segment, m_loop_filter_r);
    PDB_XFR_MEMBER(segment, m_loop_filter_c);
    PDB_XFR_MEMBER(segment, m_vco_post_scale);
    PDB_XFR_MEMBER(segment, m_dpa_divider);
    PDB_XFR_MEMBER(segment, m_lock_high);
    PDB_XFR_MEMBER(segment, m_lock_low);
    PDB_XFR_MEMBER(segment, m_lock_window_ui);
    PDB_XFR_MEMBER(segment, m_lock_c);
    PDB_XFR_MEMBER(segment, m_loop_filter_c_bits);
    PDB_XFR_MEMBER(segment, m_loop_filter_r_bits);
    PDB_XFR_MEMBER(segment, m_charge_pump_current_bits);
    PDB_XFR_MEMBER(segment, m_pd_loop_filter_r_bits);
    PDB_XFR_MEMBER(segment, m_pd_charge_pump_current_bits);
    PDB_XFR_MEMBER(segment, m_charge_pump_mode_bits);
    PDB_XFR_MEMBER(segment, m_volt_reg_output_bits);
    PDB_XFR_MEMBER(segment, m_volt_reg_control_bits);
    PDB_XFR_MEMBER(segment, m_vco_tuning_bits);
    PDB_XFR_MEMBER(segment, m_enable0_counter);
    PDB_XFR_MEMBER(segment, m_enable1_counter);
    PDB_XFR_MEMBER(segment, m_counter_high);
    PDB_XFR_MEMBER(segment, m_counter_low);
    PDB_XFR_MEMBER(segment, m_counter_initial);
    PDB_XFR_MEMBER(segment, m_counter_ph);
    PDB_XFR_MEMBER(segment, m_counter_use_casc_in);
    PDB_XFR_MEMBER(segment, m_counter_test_source);
    // The used flags are stored although they can be derived, and nothing here recomputes them
    // after reading; they hold the stored values until a setter triggers a refresh.
    PDB_XFR_MEMBER(segment, m_counter_is_used);
    PDB_XFR_MEMBER(segment, m_counter_time_delay);
    // The enumeration vectors skip PDB_XFR_MEMBER and call xfr_enum_vector directly, so the member
    // has to be named by hand beforehand for the diagnostics.
    segment.set_member("m_counter_mode", __LINE__);
    xfr_enum_vector(segment, m_counter_mode);
    segment.set_member("m_clk_counter", __LINE__);
    xfr_enum_vector(segment, m_clk_counter);
    segment.end_object();
}

void CDB_ATOM_PLL_INTERNAL_PARAMETERS::serialize(PDB_SEGMENT& segment) { *this << segment; }
// Returns the same s_thunk that operator<< passes to begin_object, so both identify the record by
// one class entry.
const PDB_VIRTUAL_THUNK_INFO* CDB_ATOM_PLL_INTERNAL_PARAMETERS::pdb_thunk_info() const { return &s_thunk; }

// ---------------------------------------------------------------- external parameters
CDB_ATOM_PLL_EXTERNAL_PARAMETERS::CDB_ATOM_PLL_EXTERNAL_PARAMETERS() { init(); }
CDB_ATOM_PLL_EXTERNAL_PARAMETERS::~CDB_ATOM_PLL_EXTERNAL_PARAMETERS() = default;

// Zero means "not given" for the periods, time constants, margins and peaks, which the
// is_..._specified tests rely on. The reference clock ratio starts at 1/1 and each duty cycle at
// 50. The clock tables get their full length here because the accessors index them without growing
// them, while the two spread lists start empty.
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::init() {
    m_bandwidth = 0;
    m_bandwidth_range_low = 0;
    m_bandwidth_range_high = 0;
    m_spread_period = 0;
    m_vco_multiply_by = 0;
    m_vco_divide_by = 0;
    m_vco_phase_shift_step = 0;
    m_dpa_multiply_by = 0;
    m_dpa_divide_by = 0;
    m_refclk_multiply_by = 1;
    m_refclk_divide_by = 1;
    m_tau_pole = 0.0f;
    m_tau_zero = 0.0f;
    m_phase_margin = 0.0f;
    m_phase_margin_range_low = 0.0f;
    m_phase_margin_range_high = 0.0f;
    m_jitter_peak = 0.0f;
    m_jitter_peak_range_low = 0.0f;
    m_jitter_peak_range_high = 0.0f;
    m_bandwidth_type = static_cast<CDB_PLL_BANDWIDTH_TYPE_ENUM>(3);
    m_vco_frequency_control = static_cast<CDB_PLL_VCO_FREQUENCY_CONTROL_ENUM>(0);
    m_up_spread.clear();
    m_down_spread.clear();
    m_clk_multiply_by.assign(NUM_CLOCK_SLOTS, 0);
    m_clk_divide_by.assign(NUM_CLOCK_SLOTS, 0);
    m_clk_phase_shift.assign(NUM_CLOCK_SLOTS, 0);
    m_clk_time_delay.assign(NUM_CLOCK_SLOTS, 0);
    m_clk_duty_cycle.assign(NUM_CLOCK_SLOTS, 50);
    m_clk_use_even_counter_mode.assign(NUM_CLOCK_SLOTS, 0);
    m_clk_use_even_counter_value.assign(NUM_CLOCK_SLOTS, 0);
    // Indexed directly by the sclkout number, 0 or 1, not by clock slot, hence two entries instead
    // of NUM_CLOCK_SLOTS.
    m_sclkout_phase_shift.assign(2, -2147483647);
}

double CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_f_bandwidth() const { return period_to_frequency(m_bandwidth); }
double CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_f_bandwidth_range_low() const {
    // Low and high are exchanged on purpose, because a lower frequency has a longer period. A
    // range of 1e6 to 2e6 is stored as m_bandwidth_range_high = 1000000 and m_bandwidth_range_low
    // = 500000, so the stored pair is in order as periods. The getters and setters must cross over
    // in the same way.
    return period_to_frequency(m_bandwidth_range_high);
}
double CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_f_bandwidth_range_high() const {
    return period_to_frequency(m_bandwidth_range_low);
}
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_f_bandwidth(double f) { m_bandwidth = frequency_to_period(f); }
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_f_bandwidth_range_low(double f) {
    m_bandwidth_range_high = frequency_to_period(f);
}
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_f_bandwidth_range_high(double f) {
    m_bandwidth_range_low = frequency_to_period(f);
}
double CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_f_zero() const { return float_to_frequency(m_tau_zero); }
double CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_f_pole() const { return float_to_frequency(m_tau_pole); }
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_f_zero(double f) { m_tau_zero = reciprocal_to_float(f); }
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_f_pole(double f) { m_tau_pole = reciprocal_to_float(f); }

bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::is_bandwidth_range_specified() const {
    // Both ends must be present; a range with one end at 0 counts as not specified. Since both
    // must be positive, the exchange of low and high between periods and frequencies does not
    // affect the answer.
    return m_bandwidth_range_low > 0 && m_bandwidth_range_high > 0;
}
bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::is_only_bandwidth_range_specified() const {
    // True when a range is given without a single target value. If both are present, this is false
    // while is_bandwidth_range_specified stays true.
    return is_bandwidth_range_specified() && m_bandwidth <= 0;
}
bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::is_phase_margin_specified() const { return m_phase_margin > 0.0f; }
bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::is_phase_margin_range_specified() const {
    return m_phase_margin_range_low > 0.0f && m_phase_margin_range_high > 0.0f;
}
bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::is_jitter_peak_specified() const { return m_jitter_peak > 0.0f; }
bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::is_jitter_peak_range_specified() const {
    return m_jitter_peak_range_low > 0.0f && m_jitter_peak_range_high > 0.0f;
}

// The element of a clock-slot vector for an output, bounds-checked.
#define CDB_ATOM_PLL_SLOT(member) member.at(static_cast<std::size_t>(cdb_atom_pll_get_clock_type(port_type, index)))

// The serial outputs have no ratio of their own: they report the VCO ratio, whatever the index.
// CDB_ATOM_PLL_SLOT uses the parameter names port_type and index of the enclosing method, so the
// accessors built on it must keep those names.
int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_multiply_by(DB_OUTPUT_PORT_TYPE port_type, int index) const {
    if (port_type == PORT_SCLKOUT) return m_vco_multiply_by;
    return CDB_ATOM_PLL_SLOT(m_clk_multiply_by);
}
int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_divide_by(DB_OUTPUT_PORT_TYPE port_type, int index) const {
    if (port_type == PORT_SCLKOUT) return m_vco_divide_by;
    return CDB_ATOM_PLL_SLOT(m_clk_divide_by);
}
int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_phase_shift(DB_OUTPUT_PORT_TYPE port_type, int index) const {
    // The index skips the slot mapping here, so at() is the only bounds check; a negative index
    // becomes a huge one and is rejected too.
    if (port_type == PORT_SCLKOUT) return m_sclkout_phase_shift.at(static_cast<std::size_t>(index));
    return CDB_ATOM_PLL_SLOT(m_clk_phase_shift);
}
int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_time_delay(DB_OUTPUT_PORT_TYPE port_type, int index) const {
    return CDB_ATOM_PLL_SLOT(m_clk_time_delay);
}
int CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_duty_cycle(DB_OUTPUT_PORT_TYPE port_type, int index) const {
    // Fixed values answer for the serial outputs here and in the two even-counter getters. The
    // matching setters accept only these same values, so a caller can copy all settings of an
    // output without treating sclkout specially.
    if (port_type == PORT_SCLKOUT) return 50;
    return CDB_ATOM_PLL_SLOT(m_clk_duty_cycle);
}
bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_use_even_counter_mode(DB_OUTPUT_PORT_TYPE port_type, int index) const {
    if (port_type == PORT_SCLKOUT) return false;
    return CDB_ATOM_PLL_SLOT(m_clk_use_even_counter_mode) != 0;
}
bool CDB_ATOM_PLL_EXTERNAL_PARAMETERS::get_clk_use_even_counter_value(DB_OUTPUT_PORT_TYPE port_type, int index) const {
    if (port_type == PORT_SCLKOUT) return false;
    return CDB_ATOM_PLL_SLOT(m_clk_use_even_counter_value) != 0;
}

void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_clk_multiply_by(DB_OUTPUT_PORT_TYPE port_type, int index, int value) {
    // Writes the shared VCO multiplier, so setting it for one serial output changes it for the
    // other as well. The divider below behaves the same way.
    if (port_type == PORT_SCLKOUT) {
        m_vco_multiply_by = value;
        return;
    }
    CDB_ATOM_PLL_SLOT(m_clk_multiply_by) = value;
}
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_clk_divide_by(DB_OUTPUT_PORT_TYPE port_type, int index, int value) {
    if (port_type == PORT_SCLKOUT) {
        m_vco_divide_by = value;
        return;
    }
    CDB_ATOM_PLL_SLOT(m_clk_divide_by) = value;
}
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_clk_phase_shift(DB_OUTPUT_PORT_TYPE port_type, int index, int value) {
    if (port_type == PORT_SCLKOUT) {
        m_sclkout_phase_shift.at(static_cast<std::size_t>(index)) = value;
        return;
    }
    CDB_ATOM_PLL_SLOT(m_clk_phase_shift) = value;
}
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_clk_time_delay(DB_OUTPUT_PORT_TYPE port_type, int index, int value) {
    CDB_ATOM_PLL_SLOT(m_clk_time_delay) = value;
}
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_clk_duty_cycle(DB_OUTPUT_PORT_TYPE port_type, int index, int value) {
    if (port_type == PORT_SCLKOUT) {
        // Nothing is stored for sclkout; the call only confirms the one value the getter reports.
        CDB_ATOM_CHECK(value == 50, "SCLK can only have 50% duty cycle");
        return;
    }
    CDB_ATOM_PLL_SLOT(m_clk_duty_cycle) = value;
}
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_clk_use_even_counter_mode(DB_OUTPUT_PORT_TYPE port_type, int index,
                                                                     bool value) {
    if (port_type == PORT_SCLKOUT) {
        CDB_ATOM_CHECK(!value, "SCLK can only have false use_even_counter_mode");
        return;
    }
    CDB_ATOM_PLL_SLOT(m_clk_use_even_counter_mode) = value ? 1 : 0;
}
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::set_clk_use_even_counter_value(DB_OUTPUT_PORT_TYPE port_type, int index,
                                                                      bool value) {
    if (port_type == PORT_SCLKOUT) {
        CDB_ATOM_CHECK(!value, "SCLK can only have false use_even_counter_value");
        return;
    }
    CDB_ATOM_PLL_SLOT(m_clk_use_even_counter_value) = value ? 1 : 0;
}
#undef CDB_ATOM_PLL_SLOT

// Periods and time constants are stored as they are held, not as frequencies, so the rounding of
// the conversions does not build up over repeated saving and loading. As in the internal record,
// the order of the lines is the stored order for both directions.
void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CGA_OBJECT", __LINE__);
    CGA_OBJECT::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_bandwidth);
    PDB_XFR_MEMBER(segment, m_bandwidth_range_low);
    PDB_XFR_MEMBER(segment, m_bandwidth_range_high);
    PDB_XFR_MEMBER(segment, m_spread_period);
    PDB_XFR_MEMBER(segment, m_vco_multiply_by);
    PDB_XFR_MEMBER(segment, m_vco_divide_by);
    PDB_XFR_MEMBER(segment, m_vco_phase_shift_step);
    PDB_XFR_MEMBER(segment, m_dpa_multiply_by);
    PDB_XFR_MEMBER(segment, m_dpa_divide_by);
    PDB_XFR_MEMBER(segment, m_refclk_multiply_by);
    PDB_XFR_MEMBER(segment, m_refclk_divide_by);
    PDB_XFR_MEMBER(segment, m_tau_pole);
    PDB_XFR_MEMBER(segment, m_tau_zero);
    PDB_XFR_MEMBER(segment, m_phase_margin);
    PDB_XFR_MEMBER(segment, m_phase_margin_range_low);
    PDB_XFR_MEMBER(segment, m_phase_margin_range_high);
    PDB_XFR_MEMBER(segment, m_jitter_peak);
    PDB_XFR_MEMBER(segment, m_jitter_peak_range_low);
    PDB_XFR_MEMBER(segment, m_jitter_peak_range_high);
    PDB_XFR_MEMBER(segment, m_bandwidth_type);
    PDB_XFR_MEMBER(segment, m_vco_frequency_control);
    PDB_XFR_MEMBER(segment, m_up_spread);
    PDB_XFR_MEMBER(segment, m_down_spread);
    PDB_XFR_MEMBER(segment, m_clk_multiply_by);
    PDB_XFR_MEMBER(segment, m_clk_divide_by);
    PDB_XFR_MEMBER(segment, m_clk_phase_shift);
    PDB_XFR_MEMBER(segment, m_clk_time_delay);
    PDB_XFR_MEMBER(segment, m_clk_duty_cycle);
    PDB_XFR_MEMBER(segment, m_clk_use_even_counter_mode);
    PDB_XFR_MEMBER(segment, m_clk_use_even_counter_value);
    // Goes last, as its own short list after the vectors that are indexed by clock slot.
    PDB_XFR_MEMBER(segment, m_sclkout_phase_shift);
    segment.end_object();
}

void CDB_ATOM_PLL_EXTERNAL_PARAMETERS::serialize(PDB_SEGMENT& segment) { *this << segment; }
const PDB_VIRTUAL_THUNK_INFO* CDB_ATOM_PLL_EXTERNAL_PARAMETERS::pdb_thunk_info() const { return &s_thunk; }

// ---------------------------------------------------------------- legacy records
CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS::~CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS() = default;

void CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS::reset_to_default() {
    m = n = k = v = m0 = ph = p = q = 0;
    use_extfbk = false;
    extclk_uses_p = false;
}

// Same scheme as the newer records: the class entry, the base part, then the members in a fixed
// order.
void CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CGA_OBJECT", __LINE__);
    CGA_OBJECT::operator<<(segment);
    PDB_XFR_MEMBER(segment, m);
    PDB_XFR_MEMBER(segment, n);
    PDB_XFR_MEMBER(segment, k);
    PDB_XFR_MEMBER(segment, v);
    PDB_XFR_MEMBER(segment, m0);
    PDB_XFR_MEMBER(segment, ph);
    PDB_XFR_MEMBER(segment, p);
    PDB_XFR_MEMBER(segment, q);
    segment.set_member("use_extfbk", __LINE__);
    // The flags go by value: the transfer takes the current value and returns the one to keep. The
    // assignment is what brings the stored flag into the record when reading.
    use_extfbk = segment.xfr_bool_value(use_extfbk);
    segment.set_member("extclk_uses_p", __LINE__);
    extclk_uses_p = segment.xfr_bool_value(extclk_uses_p);
    segment.end_object();
}

void CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS::serialize(PDB_SEGMENT& segment) { *this << segment; }
const PDB_VIRTUAL_THUNK_INFO* CDB_ATOM_OLD_PLL_INTERNAL_PARAMETERS::pdb_thunk_info() const { return &s_thunk; }

CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS::~CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS() = default;

void CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS::reset_to_default() {
    clk0_multiply_period_by = clk1_multiply_period_by = clk2_multiply_period_by = 0;
    clk0_divide_period_by = clk1_divide_period_by = clk2_divide_period_by = 0;
    extclk_multiply_period_by = extclk_divide_period_by = 0;
}

// The order is by kind, not by output: all multipliers of clk0 to clk2, then their dividers, then
// the extclk pair and the delays. It has to stay so for stored records to remain readable.
void CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CGA_OBJECT", __LINE__);
    CGA_OBJECT::operator<<(segment);
    PDB_XFR_MEMBER(segment, clk0_multiply_period_by);
    PDB_XFR_MEMBER(segment, clk1_multiply_period_by);
    PDB_XFR_MEMBER(segment, clk2_multiply_period_by);
    PDB_XFR_MEMBER(segment, clk0_divide_period_by);
    PDB_XFR_MEMBER(segment, clk1_divide_period_by);
    PDB_XFR_MEMBER(segment, clk2_divide_period_by);
    PDB_XFR_MEMBER(segment, extclk_multiply_period_by);
    PDB_XFR_MEMBER(segment, extclk_divide_period_by);
    PDB_XFR_MEMBER(segment, phase_shift);
    PDB_XFR_MEMBER(segment, clk0_time_delay);
    PDB_XFR_MEMBER(segment, clk1_time_delay);
    PDB_XFR_MEMBER(segment, clk2_time_delay);
    PDB_XFR_MEMBER(segment, extclk_time_delay);
    segment.end_object();
}

void CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS::serialize(PDB_SEGMENT& segment) { *this << segment; }
const PDB_VIRTUAL_THUNK_INFO* CDB_ATOM_OLD_PLL_EXTERNAL_PARAMETERS::pdb_thunk_info() const { return &s_thunk; }
