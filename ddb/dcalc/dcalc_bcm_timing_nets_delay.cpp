// Effective capacitance of driver pins and the RC delay of net arcs.
//
// A driver cell's tables give its delay and output transition at a lumped
// load; an RC net is no lumped load, since the resistance shields part of it.
// The effective capacitance is the lumped load under which the cell behaves
// as it does driving the net's driving-point pi model (C2 at the driver, R,
// C1 behind it). The net arcs then take their delay and transition from the
// net's Elmore values, or from reduced pole/residue models of the net behind
// the driver's resistance.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_waveform_levels.h"
#include "ddb/dcalc/json_writer_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/irice/irice_ceff.h"
#include "platform/irice/irice_circuit.h"
#include "platform/irice/irice_convolution.h"
#include "platform/irice/irice_misc.h"
#include "platform/kspc/kspc_waveform.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/dcalc/dcalc_check.h"

// Finds the load a driver sees on an RC net and the delay and transition of the arcs behind it.
// get_effective_net_cap works through four entries, min rise, min fall, max rise and max fall
// (index mm * 2 + rf), and calls calculate_effective_capacitance, which tries the engine's solver
// and then a fixed point. Driver values the solver yields are kept beside the capacitances, and
// get_net_mvs_response needs them to solve an arc through the circuit. The other arc methods rely
// on get_elmore_value. Tables and pi models use pF, kOhm and ns, engine waveforms seconds.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_nets"

namespace {

// Read once at program start. With this off, or the next one on, net arcs add no delay and leave
// the transition alone; the driver sees the total pin capacitance in the first case and the net's
// capacitance in the second.
const bool s_enable_net_rc_annotation = cfg_is_on("dcalc_enable_net_rc_annotation", true);
const bool s_use_ctotal_for_rc_annotation = cfg_is_on("dcalc_use_ctotal_for_rc_annotation", false);
CFG_INI_BOOL s_enable_high_accuracy_net_annotation("dcalc_enable_high_accuracy_net_annotation", true);
CFG_INI_BOOL s_debug_high_accuracy_net_annotation("dcalc_debug_high_accuracy_net_annotation", false);
CFG_INI_INT s_irice_order("dcalc_irice_order", 4);
CFG_INI_STRING s_ceff_pin_to_dump("dcalc_ceff_pin_to_dump");
CFG_INI_BOOL s_debug_ccs("dcalc_debug_ccs", false);

// Constants of the fixed-point iteration: the resistance floor is the
// single-precision SHORT_RESISTANCE widened to double.
const double s_short_resistance = static_cast<double>(SHORT_RESISTANCE);
// In kOhm. It serves twice: a pi resistance this small counts as none, and the iteration stops
// once the driver resistance moves by no more than this between steps.
constexpr double s_resistance_threshold = 1e-6;
constexpr double s_ceff_tolerance = 1e-4;

// Numbers the snapshot files of the process, from 0.
std::atomic<int> s_ceff_snapshot_counter{0};

constexpr DCALC_WAVEFORM_TYPE_ENUM ANY_EDGE = static_cast<DCALC_WAVEFORM_TYPE_ENUM>(-1);

bool valid(float value) { return DCALC_TIMING_DATA<float>::is_valid(value); }

const char* min_max_name(DCALC_MIN_MAX_ENUM mm) {
    if (mm == DCALC_MIN) return "MIN";
    if (mm == DCALC_MAX) return "MAX";
    DCALC_FAIL("UNKNOWN DELAY TYPE");
}

// The cell's delay and transition at a load, for the engine's solver.
class DCALC_CEFF_CALLBACK : public IRICE_CEFF_CALLBACK {
  public:
    DCALC_CEFF_CALLBACK(const DCALC_TIMING_DELAY_DATA* delay_data, DCALC_MIN_MAX_ENUM mm, float input_transition)
        : m_delay_data(delay_data), m_mm(mm), m_input_transition(input_transition) {}

    double ldelay(double load, double& derivative) override {
        // With no driver tables the cell adds no delay at any load, so the derivative is 0 too.
        if (m_delay_data == nullptr) {
            derivative = 0.0;
            return 0.0;
        }
        return lookup(DELAY_COMPONENT_DELAY, load, derivative);
    }
    double lrise(double load, double& derivative) override {
        if (m_delay_data == nullptr) {
            derivative = 0.0;
            return m_input_transition;
        }
        const double value = lookup(DELAY_COMPONENT_SLEW, load, derivative);
        // Data without transition tables: the slew follows the input.
        if (!valid(static_cast<float>(value))) {
            // The derivative just computed came from invalid markers and would mislead the solver,
            // so it is replaced by the 0 of a constant slew.
            derivative = 0.0;
            return m_input_transition;
        }
        return value;
    }

  private:
    // The table lookup returns no slope, so it is taken as a forward difference over m_step. If
    // the delay is 0.050 ns at 0.010 pF and 0.052 ns at 0.011 pF, the derivative is 0.002 / 0.001
    // = 2 ns per pF.
    double lookup(DCALC_DELAY_COMPONENT_ENUM comp, double load, double& derivative) const {
        const double d0 =
            m_delay_data->get_reduced_data(comp, m_mm, m_input_transition, static_cast<float>(load), ANY_EDGE);
        const double d1 =
            m_delay_data->get_reduced_data(comp, m_mm, m_input_transition, static_cast<float>(load + m_step), ANY_EDGE);
        derivative = (d1 - d0) / m_step;
        return d0;
    }

    const DCALC_TIMING_DELAY_DATA* m_delay_data;
    DCALC_MIN_MAX_ENUM m_mm;
    float m_input_transition;
    double m_step = 0.001;
};

// Writes the inputs of one effective-capacitance computation to
// "ceff<n>.json" in the working directory, n counting from 0 in the process.
// Numbers are written with nine significant digits, so that a replay reads
// back the very floats of the case.
void dump_ceff_snapshot(float c1, float c2, float r, float input_transition, const DCALC_TIMING_DELAY_DATA* delay_data,
                        DCALC_MIN_MAX_ENUM mm, bool supports_high_accuracy) {
    const char* mm_name = min_max_name(mm);
    // The atomic increment keeps concurrent computations in the process from writing to the same
    // file.
    const std::string name = ZOLTRA::fmt_sprintf("ceff%d.json", s_ceff_snapshot_counter.fetch_add(1));
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping ceff snapshot to %s", name.c_str());
    std::ofstream file(name, std::ios::out | std::ios::trunc);
    if (!file) return;
    file.precision(9);
    {
        JSON_WRITER writer(file);
        writer.start_object();
        writer.write_keyword("min_max");
        writer.write_value(mm_name);
        writer.write_keyword("itt");
        writer.write_value(input_transition);
        writer.write_keyword("c1");
        writer.write_value(c1);
        writer.write_keyword("c2");
        writer.write_value(c2);
        writer.write_keyword("r");
        writer.write_value(r);
        writer.write_keyword("supports_high_accuracy_net_annotation");
        writer.write_value(supports_high_accuracy);
        writer.write_keyword("delay_data");
        if (delay_data != nullptr) {
            delay_data->dump(writer, mm);
        } else {
            writer.start_array(JSON_ELEMENT_SINGLE_LINE);
            writer.end_scope();
        }
        writer.end_scope();
    }
    file.flush();
}

// Moves a capacitance together with the driver values found for it, so that the two stay
// consistent. mvs may be null, as it is when no entry has driver values.
void copy_entry(DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& result, DCALC_TIMING_POINT::CEFF_MVS* mvs, int from, int to) {
    result[to] = result[from];
    if (mvs != nullptr) {
        mvs->m_driver_resistance[to] = mvs->m_driver_resistance[from];
        mvs->m_driver_delay[to] = mvs->m_driver_delay[from];
        mvs->m_driver_transition[to] = mvs->m_driver_transition[from];
    }
}

// The response of a one-pole net with Elmore value `elmore_ns` to the
// waveform `w`, in w's direction and scaled to the supply.
KSPC_WAVEFORM one_pole_response(const KSPC_WAVEFORM& w, double elmore_ns, double vcc) {
    KSPC_WAVEFORM normalised(true);
    for (const KSPC_WAVE_POINT& p : w.get_points()) {
        // The response is computed for a rise from 0 to 1, so a falling waveform is turned over
        // first. At a supply of 0.8, a falling point at 0.6 becomes (0.8 - 0.6) / 0.8 = 0.25.
        normalised.add_point(p.time, w.is_rising() ? p.value / vcc : (vcc - p.value) / vcc);
    }
    // The engine's models are sums of k / (s - p): unit gain at DC takes
    // k = -p for the one pole.
    const double pole = -1.0 / (elmore_ns * 1e-9);
    // An Elmore value of 0.02 ns gives a time constant of 2e-11 s, hence a pole of -5e10 and a
    // residue of 5e10. A value of 0 would divide by zero, so propagate_waveforms passes such nets
    // through beforehand.
    const double residue = -pole;
    KSPC_WAVEFORM response;
    IRICE_CONVOLUTION(5e-9, 5e-12, 1000).get_pwl_response(&pole, &residue, 1, normalised, response, 0.001, 0.9);
    response.set_rising(w.is_rising());
    if (w.is_rising()) {
        response *= vcc;
    } else {
        // Undoes the turning over: 0.25 at a supply of 0.8 becomes -0.2 and then 0.6. Scaling has
        // to come before the offset.
        response *= -vcc;
        response += vcc;
    }
    return response;
}

}  // namespace

// ---------------------------------------------------------------- effective capacitance
bool DCALC_TIMING_NET::calculate_effective_capacitance(DCALC_CAPACITANCE_PF c1, DCALC_CAPACITANCE_PF c2,
                                                       DCALC_RESISTANCE_KOHM r, DCALC_CAPACITANCE_PF total_capacitance,
                                                       DCALC_TRANSITION_TIME_NS input_transition,
                                                       const DCALC_TIMING_DELAY_DATA* delay_data, DCALC_MIN_MAX_ENUM mm,
                                                       DCALC_CAPACITANCE_PF& ceff,
                                                       DCALC_RESISTANCE_KOHM& driver_resistance, DCALC_DELAY_NS& delay,
                                                       DCALC_TRANSITION_TIME_NS& transition, bool high_accuracy) {
    (void)total_capacitance;
    if (is_debug_dump_level_enabled(DEBUG_DUMP_LEVEL_DETAILED)) {
        if (std::FILE* file = get_dcalc_debug_file_exclusive()) {
            std::fprintf(file, "pi model: c1 %e c2 %e r %e itt %e\n", static_cast<double>(c1), static_cast<double>(c2),
                         static_cast<double>(r), static_cast<double>(input_transition));
        }
        release_dcalc_debug_file();
    }
    // True does not promise a usable load, only that the iteration did not run out of steps: ceff
    // may be the invalid marker, as here, or -1, and get_effective_net_cap sorts out both. The
    // driver outputs are left as the caller set them.
    if (!valid(input_transition)) {
        ceff = DCALC_TIMING_DATA_INVALID_VALUE;
        return true;
    }
    driver_resistance = DCALC_TIMING_DATA_INVALID_VALUE;
    delay = DCALC_TIMING_DATA_INVALID_VALUE;
    transition = DCALC_TIMING_DATA_INVALID_VALUE;

    // Both the setting and the net's own flag must allow the solver; otherwise the fixed point
    // below does all the work. Only the solver fills the driver resistance, delay and transition.
    if (s_enable_high_accuracy_net_annotation.get() && high_accuracy) {
        DCALC_CEFF_CALLBACK callback(delay_data, mm, input_transition);
        double d_delay = 0.0, d_transition = 0.0, d_ceff = 0.0, d_rd = 0.0;
        const int status = IRICE_CEFF::get_effective_capacitance(KSPC_PI_MODEL{c1, c2, r}, callback, 0.001, d_delay,
                                                                 d_transition, d_ceff, d_rd);
        switch (status) {
            case IRICE_OK:
                // A load or driver resistance that is no positive number is
                // no result of the solver: the tables of a library or the
                // parasitics far from their units give such, and the fixed
                // point below takes over.
                if (!(d_ceff > 0 && static_cast<float>(d_rd) > 0.0f && std::isfinite(d_ceff) &&
                      std::isfinite(static_cast<float>(d_rd)) && std::isfinite(d_delay) &&
                      std::isfinite(d_transition))) {
                    break;
                }
                delay = static_cast<float>(d_delay);
                transition = static_cast<float>(d_transition);
                driver_resistance = static_cast<float>(d_rd);
                // Tested after narrowing, because a positive double can become 0 as a float: 1e-50
                // passes the check above and ends up here as 0.
                if (static_cast<float>(d_ceff) != 0.0f) {
                    ceff = static_cast<float>(d_ceff);
                    return true;
                }
                // A zero load is no result: the fixed point below sets no
                // driver values either.
                driver_resistance = delay = transition = DCALC_TIMING_DATA_INVALID_VALUE;
                break;
            case IRICE_NO_RESULT:
                break;
            case IRICE_LU_FAILURE:
            case IRICE_MAX_ITERATIONS_REACHED:
                msg_vdebug_impl(MSG_D_LEVEL_2,
                                "Warning: High accuracy ceff solver failed with error code %s. Enable "
                                "dcalc_debug_high_accuracy_net_annotation=on to dump a ceff .json file for "
                                "debugging with dcalc_net_tool.",
                                irice_status_name(status));
                if (s_debug_high_accuracy_net_annotation.get()) {
                    dump_ceff_snapshot(c1, c2, r, input_transition, delay_data, mm, true);
                }
                break;
            default:
                DCALC_FAIL("Unknown code");
        }
    }

    // Fixed point of the driver resistance.
    const double C1 = c1, C2 = c2, R = r;
    const double ctot = C1 + C2;
    double result = ctot;
    // With practically no resistance nothing shields C1, and the result stays the full C1 + C2.
    if (!(R <= s_short_resistance || std::fabs(R) <= s_resistance_threshold)) {
        constexpr double ln2 = 0.6931471805599453;
        // The search starts from the full load. A net of 0.0001 pF or less never enters the loop,
        // since its distance from the initial 0 is already within the tolerance, and it keeps C1 +
        // C2.
        double value = ctot;
        double previous = 0.0;
        double previous_rd = R;
        int iterations = 0;
        bool stopped = false;
        while (std::fabs(value - previous) > s_ceff_tolerance && iterations < s_max_ceff_iterations) {
            ++iterations;
            float slew = input_transition;
            if (delay_data != nullptr) {
                slew = delay_data->get_reduced_data(DELAY_COMPONENT_SLEW, mm, input_transition,
                                                    static_cast<float>(value), ANY_EDGE);
                // Data without transition tables gives the invalid marker,
                // which is no negative slew: the slew follows the input.
                if (!valid(slew)) slew = input_transition;
            }
            if (slew < 0.0f) {
                // The sign is a signal to get_effective_net_cap, which takes the other edge's
                // value or, failing that, the lumped load.
                result = -1.0;
                stopped = true;
                break;
            }
            // A time in ns divided by a load in pF gives kOhm, so no unit factor is needed. A slew
            // of 0.1 ns at 0.05 pF gives about 0.944 kOhm.
            const double rd = 0.4720890004575315 * slew / value;
            // Values within the bounds keep rd a number; a library or net
            // that still gives none (an infinite or undefined transition)
            // fails the command that asked, naming the numbers.
            if (!(rd >= 0.0)) {
                throw MSG_READ_ERROR_EXCEPTION(ZOLTRA::fmt_sprintf(
                    "Rd >= 0.0: the driver resistance %g of the effective capacitance is no number (transition %g ns "
                    "at a load of %g pF; the net's pi model C1 %g pF, C2 %g pF, R %g kOhm)",
                    rd, static_cast<double>(slew), value, C1, C2, R));
            }
            // Moves between two limits: a driver with no resistance sees C2 alone, while a large
            // rd brings the exponential near one half and the load near C1 + C2. For C1 0.03, C2
            // 0.02, R 1 and rd 0.944, the exponent is about -0.424 and the next load about 0.0407
            // pF.
            const double next = rd <= s_short_resistance
                                    ? C2
                                    : C2 + 2.0 * C1 * (1.0 - std::exp(-ln2 * rd * ctot / (rd * C2 + (R + rd) * C1)));
            previous = value;
            // A steady driver resistance means the next load would repeat, so that load is taken
            // without another table lookup.
            if (std::fabs(rd - previous_rd) <= s_resistance_threshold) {
                result = next;
                stopped = true;
                break;
            }
            value = next;
            previous_rd = rd;
        }
        if (!stopped) result = value;
        // The steps ran out before the load settled.
        if (!stopped && std::fabs(value - previous) > s_ceff_tolerance) {
            // The unsettled load is still handed out; the caller can quote it in its note before
            // replacing it.
            ceff = static_cast<float>(result);
            return false;
        }
    }
    ceff = static_cast<float>(result);
    return true;
}

// Each entry goes through the same stages: effective capacitance, replacement by the lumped load
// if it cannot be a load of the net, then repair of negative or invalid entries from the other
// edge. mvs is allocated only when the solver gave driver values. pi_models, when given, are used
// in place of the template's.
void DCALC_TIMING_NET::get_effective_net_cap(DCALC_PORT_ID src_pin,
                                             const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>& input_transitions,
                                             const DCALC_TIMING_EDGE_DATA* driver_edge_data,
                                             CDB_UNATENESS_ENUM unateness, const DCALC_TIMING_DATA<PI_MODEL>* pi_models,
                                             DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& result,
                                             TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS>& mvs,
                                             bool use_total_capacitance, const DCALC_TIMING_MODULES* modules,
                                             std::string* lumped_note) const {
    DCALC_CHECK(m_template != nullptr, "m_template");
    if (!s_enable_net_rc_annotation || m_template->m_pi_model_params.empty()) {
        get_total_pin_cap(result);
        return;
    }
    if (s_use_ctotal_for_rc_annotation || use_total_capacitance) {
        get_net_cap(result);
        return;
    }
    const int timing_node_id = get_timing_node_id(src_pin.get_id_in_str_db());
    const bool high_accuracy = m_net_details && m_net_details->m_supports_high_accuracy_net_annotation;
    // Each entry's lumped load (its pi model's C1 + C2), which replaces an
    // effective capacitance that is no load of the net; the first such
    // replacement is noted for the caller.
    float lumped[4];
    // The note is built before the entry is overwritten, as it quotes the rejected value. It is
    // written only if still empty, so the caller learns of the first replacement, not the last.
    const auto take_lumped = [&](int k, const char* why) {
        if (lumped_note != nullptr && lumped_note->empty()) {
            static const char* const ENTRY[] = {"min rise", "min fall", "max rise", "max fall"};
            *lumped_note = ZOLTRA::fmt_sprintf(
                "the effective capacitance %g pF (%s) %s; the net's total capacitance "
                "%g pF is taken",
                static_cast<double>(result[k]), ENTRY[k], why, static_cast<double>(lumped[k]));
        }
        result[k] = lumped[k];
    };
    for (int m = 0; m < 2; ++m) {
        for (int w = 0; w < 2; ++w) {
            const int k = m * 2 + w;
            // Through an inverting arc a rising output comes from a falling input: for w = 0 the
            // transition is read from entry m * 2 + 1. Any other unateness uses the same edge.
            const int itt_edge = unateness == CDB_NEG_UNATE ? 1 - w : w;
            const float itt = input_transitions[m * 2 + itt_edge];
            const DCALC_TIMING_DELAY_DATA* delay_data =
                driver_edge_data != nullptr ? &driver_edge_data->get(DCALC_WAVEFORM_TYPE_ENUM(w)) : nullptr;
            DCALC_CHECK(
                pi_models != nullptr ||
                    (timing_node_id >= 0 && timing_node_id < static_cast<int>(m_template->m_pi_model_params.size())),
                "is_treated_as_driver(src_timing_node_id)");
            const PI_MODEL& pi =
                pi_models != nullptr ? (*pi_models)[k] : m_template->m_pi_model_params[timing_node_id][k];
            lumped[k] = pi.C1 + pi.C2;
            // A shorted net needs no iteration: the driver sees the whole load. No driver values
            // are recorded for the entry.
            if (pi.R <= SHORT_RESISTANCE) {
                result[k] = lumped[k];
                continue;
            }
            const std::string& pin_to_dump = s_ceff_pin_to_dump.get();
            if (!pin_to_dump.empty() && modules != nullptr && pin_to_dump == modules->get_pin_inst_str(src_pin)) {
                dump_ceff_snapshot(pi.C1, pi.C2, pi.R, itt, delay_data, DCALC_MIN_MAX_ENUM(m), high_accuracy);
            }
            float rd = DCALC_TIMING_DATA_INVALID_VALUE;
            float delay = DCALC_TIMING_DATA_INVALID_VALUE;
            float transition = DCALC_TIMING_DATA_INVALID_VALUE;
            float total = DCALC_TIMING_DATA_INVALID_VALUE;
            const bool settled =
                calculate_effective_capacitance(pi.C1, pi.C2, pi.R, total, itt, delay_data, DCALC_MIN_MAX_ENUM(m),
                                                result[k], rd, delay, transition, high_accuracy);
            // The load a driver sees lies between 0 and the whole net's; the
            // tables of a library or parasitics far from their units can
            // carry the iteration out of that range (the relative margin
            // takes the rounding of a solver's result).
            if (!settled) {
                take_lumped(k, ZOLTRA::fmt_sprintf("did not settle in %d steps", s_max_ceff_iterations).c_str());
            } else if (valid(result[k]) && !std::isfinite(result[k])) {
                take_lumped(k, "is no number");
            } else if (valid(result[k]) && result[k] > lumped[k] * (1.0f + 1e-5f)) {
                // For a total of 0.05 pF the limit is 0.0500005 pF; a result within that margin is
                // kept as it is.
                take_lumped(k, "is above the net's total capacitance");
            }
            if (valid(rd) && valid(delay) && valid(transition)) {
                if (!mvs) mvs.reset(new DCALC_TIMING_POINT::CEFF_MVS());
                mvs->m_driver_resistance[k] = rd;
                mvs->m_driver_delay[k] = delay;
                mvs->m_driver_transition[k] = transition;
            }
        }
        // A negative entry (the tables gave a negative slew) takes the other
        // edge's value; the invalid marker is no negative value.
        const int rise = m * 2, fall = m * 2 + 1;
        // If both edges are negative, the copies just pass a negative value back and forth, and
        // the last loop of the method catches it.
        if (valid(result[rise]) && result[rise] < 0.0f) copy_entry(result, mvs.get(), fall, rise);
        if (valid(result[fall]) && result[fall] < 0.0f) copy_entry(result, mvs.get(), rise, fall);
    }
    bool any_valid = false;
    for (int k = 0; k < 4; ++k) any_valid = any_valid || valid(result[k]);
    if (!any_valid) {
        get_net_cap(result);
        return;
    }
    for (int k = 0; k < 4; ++k) {
        // k ^ 1 is the other edge of the same min/max pair: 0 and 1 swap, as do 2 and 3. A pair
        // that is invalid at both edges remains invalid, since min never borrows from max.
        if (!valid(result[k])) copy_entry(result, mvs.get(), k ^ 1, k);
    }
    // Both edges' tables gave a negative slew: the lumped load.
    for (int k = 0; k < 4; ++k) {
        if (valid(result[k]) && result[k] < 0.0f)
            take_lumped(k, "is below 0 (the driver's tables give a negative transition at both edges)");
    }
}

// ---------------------------------------------------------------- Elmore values
float DCALC_TIMING_NET_MANAGER::get_elmore_value(std::int32_t net_id, DCALC_PORT_ID src_pin, DCALC_PORT_ID dst_pin,
                                                 DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM rf,
                                                 const DCALC_TIMING_NETLIST_IMPL* netlist, int corner,
                                                 int iccs_cap) const {
    DCALC_CHECK(is_valid_net_id(net_id), "is_valid_net_id(net_id)");
    const DCALC_TIMING_NET& net = m_nets[net_id];
    const int k = mm * 2 + rf;
    const int src = net.get_timing_node_id(src_pin.get_id_in_str_db());
    const int dst = net.get_timing_node_id(dst_pin.get_id_in_str_db());
    // A net with moded pins takes its values from the netlist's cache for this driver, net and
    // corner instead of the template, with one set per index iccs_cap, so a netlist is required.
    if (net.m_net_details && net.m_net_details->m_is_moded_net && !use_build_time_pi_models_only()) {
        DCALC_CHECK(netlist != nullptr, "netlist");
        const DCALC_TIMING_NETLIST_IMPL::PI_MODELS_CACHE& values =
            netlist->get_or_create_elmore_pi_models_cache(src_pin, net_id, corner);
        DCALC_CHECK(!values.empty(), "!values.empty()");
        // An index the cache does not hold is a normal question, not an error: propagate_waveforms
        // asks for index 1 and takes the invalid marker to mean that one value covers the whole
        // edge.
        if (iccs_cap < 0 || iccs_cap >= static_cast<int>(values.size())) return DCALC_TIMING_DATA_INVALID_VALUE;
        DCALC_CHECK(!values[iccs_cap].m_elmore_values.empty(), "!values[iccs_cap].m_elmore_values.empty()");
        DCALC_CHECK(!values[iccs_cap].m_pi_model_params.empty(), "!values[iccs_cap].m_pi_model_params.empty()");
        return values[iccs_cap].m_elmore_values.get(src, dst)[k];
    }
    // The template holds a single set of values, index 0. A net without pi models then counts as
    // an ideal wire with no delay.
    if (iccs_cap != 0) return DCALC_TIMING_DATA_INVALID_VALUE;
    if (net.m_template == nullptr || net.m_template->m_pi_model_params.empty()) return 0.0f;
    DCALC_CHECK(net.is_driver(src) && net.is_receiver(dst),
                "is_treated_as_driver(src_timing_node_id) && is_treated_as_receiver(dst_timing_node_id)");
    return net.m_template->m_elmore_values.get(src, dst)[k];
}

// ---------------------------------------------------------------- net arcs
void DCALC_TIMING_DELAY_NET_RC::get_net_delay_and_transition(DCALC_DELAY_NS& delay,
                                                             DCALC_TRANSITION_TIME_NS& transition,
                                                             DCALC_TRANSITION_TIME_NS input_transition,
                                                             DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM rf) const {
    delay = 0.0f;
    transition = input_transition;
    if (m_src_pin == m_dst_pin || !s_enable_net_rc_annotation || s_use_ctotal_for_rc_annotation) return;
    const float e = m_net_manager->get_elmore_value(m_net_id, m_src_pin, m_dst_pin, mm, rf, m_netlist, m_corner, 0);
    // The wire's own spread joins the input transition as a root of squares, so the result is
    // never shorter than the input. An Elmore value of 0.01 ns gives a spread of 0.01386 ns; with
    // an input transition of 0.02 ns the output has about 0.0243 ns.
    const float spread = e * 1.3862944f;
    // The squares of large values leave the float range, their root need not.
    const float squares = spread * spread + input_transition * input_transition;
    transition =
        std::isfinite(squares)
            ? std::sqrt(squares)
            : static_cast<float>(std::hypot(static_cast<double>(spread), static_cast<double>(input_transition)));
    const bool model_transition = m_netlist != nullptr && m_netlist->model_transition_time_effect_on_net_delay();
    if (!model_transition) {
        delay = e * 0.6931472f;
        return;
    }
    // The ramp delay depends on the input transition, so an invalid one fails here.
    DCALC_CHECK(valid(input_transition), "itt.is_valid()");
    delay = static_cast<float>(IRICE_MISC::get_ramp_delay(e, input_transition));
}

// Appends one waveform to out for each one in the input and leaves what out already holds. Each
// result is shifted by the time its input crosses half the supply, so that crossing becomes time 0
// and the result's own crossing gives the arc's delay.
void DCALC_TIMING_DELAY_NET_RC::propagate_waveforms(std::vector<KSPC_WAVEFORM>& out,
                                                    const std::vector<KSPC_WAVEFORM>& in, DCALC_MIN_MAX_ENUM mm,
                                                    float vcc) const {
    const auto pass_through = [&] {
        for (const KSPC_WAVEFORM& w : in) {
            KSPC_WAVEFORM copy = w;
            copy.shift_time(-dcalc_waveform_time_50(w, vcc));
            out.push_back(std::move(copy));
        }
    };
    if (m_src_pin == m_dst_pin || !s_enable_net_rc_annotation || s_use_ctotal_for_rc_annotation || in.empty()) {
        pass_through();
        return;
    }
    // The first waveform decides the edge whose Elmore value is used, so all waveforms of one call
    // must run in the same direction.
    const DCALC_WAVEFORM_TYPE_ENUM rf = in.front().is_rising() ? DCALC_RISE : DCALC_FALL;
    const float e1 = m_net_manager->get_elmore_value(m_net_id, m_src_pin, m_dst_pin, mm, rf, m_netlist, m_corner, 0);
    // A decaying pole needs a positive time constant, and a net without delay leaves the
    // waveform's shape alone.
    if (e1 <= 0.0f) {
        pass_through();
        return;
    }
    DCALC_CHECK(valid(vcc), "vcc != DTM_ILLEGAL_FLOAT_DELAY");
    // Index 1 gives a value only on a moded net whose cache holds a second set; otherwise the
    // marker comes back and one pole covers the whole edge.
    const float e2 = m_net_manager->get_elmore_value(m_net_id, m_src_pin, m_dst_pin, mm, rf, m_netlist, m_corner, 1);
    for (const KSPC_WAVEFORM& w : in) {
        const double half = 0.5 * vcc;
        const double t50 = dcalc_waveform_time_50(w, vcc);
        KSPC_WAVEFORM response = one_pole_response(w, e1, vcc);
        if (valid(e2) && e2 != e1) {
            if (s_debug_ccs.get()) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "ccs (%s,%s) waveform propagation c1_elmore=%g c2_elmore=%g",
                                min_max_name(mm), rf == DCALC_RISE ? "rising" : "falling", static_cast<double>(e1),
                                static_cast<double>(e2));
            }
            // The first receiver capacitance holds up to the half-supply
            // point, the second after it.
            response = KSPC_WAVEFORM(w.is_rising());
            // On the second pass the response so far is cut off at half supply and the new part
            // loses everything before that level, so the splice joins the two at the same voltage.
            // On the first pass the response is empty and takes the whole part.
            for (int i = 0; i < 2; ++i) {
                KSPC_WAVEFORM part = one_pole_response(w, i == 0 ? e1 : e2, vcc);
                if (i == 1) {
                    response.clip_final_value(half);
                    part.clip_initial_value(half);
                }
                response.splice(part);
            }
        }
        // Shifted by the input's crossing and not the response's own, which would erase the delay.
        response.shift_time(-t50);
        out.push_back(std::move(response));
    }
}

// Solves the arc on the net's circuit, driven by a ramp through the driver resistance recorded for
// this entry. Delay is measured from the driver element to the fanout element, so the cell's own
// delay does not enter. The entry of mvs must have been filled, or the resistance check fails.
void DCALC_TIMING_DELAY_NET_RC::get_net_mvs_response(DCALC_DELAY_NS& delay, DCALC_TRANSITION_TIME_NS& transition,
                                                     const DCALC_TIMING_POINT::CEFF_MVS& mvs,
                                                     const DCALC_PIN_CAPS& pin_caps, DCALC_MIN_MAX_ENUM mm,
                                                     DCALC_WAVEFORM_TYPE_ENUM rf) const {
    DCALC_CHECK(m_net_manager->is_valid_net_id(m_net_id), "is_valid_net_id(net_id)");
    const int k = mm * 2 + rf;
    const float rd = mvs.m_driver_resistance[k];
    if (!(rd > 0.0f)) DCALC_FAIL(ZOLTRA::fmt_sprintf("Invalid Rd: %g", static_cast<double>(rd)));

    std::unique_ptr<IRICE_CIRCUIT> circuit(IRICE_CIRCUIT::create_circuit());
    iriceELEMENT* driver_element = nullptr;
    iriceELEMENT* fanout_element = nullptr;
    m_net_manager->m_nets[m_net_id].build_circuit_with_rd(*circuit, driver_element, fanout_element, rd, pin_caps, mm,
                                                          rf, m_src_pin.get_id_in_str_db(),
                                                          m_dst_pin.get_id_in_str_db());
    // The ramp has a final value of 1.0, which is why the measurements below use a supply of 1.0.
    // Its transition is converted from ns to seconds.
    KSPC_WAVEFORM ramp;
    // A negative driver transition (a table's own values) ramps as a step.
    ramp.set_linear_waveform(1.0, std::max(0.0, static_cast<double>(mvs.m_driver_transition[k]) * 1e-9), true);

    // The order is a setting of the settings file: one the engine does not
    // reduce to fails the command that annotates.
    const int order = s_irice_order.get();
    // The arrays in response hold IRICE_MAX_ORDER entries, so a larger order must be refused
    // before they are filled.
    if (order < 1 || order > IRICE_MAX_ORDER) {
        msg_read_failed(
            ZOLTRA::fmt_sprintf("s_irice_order <= IRICE_MAX_ORDER: the setting dcalc_irice_order is %d, "
                                "but the RC engine reduces a net to an order from 1 to %d",
                                order, IRICE_MAX_ORDER));
    }
    const IRICE_CONVOLUTION convolution(5e-9, 5e-12, 1000);
    const auto response = [&](const iriceELEMENT* element) {
        double poles[IRICE_MAX_ORDER] = {};
        double residues[IRICE_MAX_ORDER] = {};
        int used = order;
        circuit->get_poles_and_residues(element, used, poles, residues);
        KSPC_WAVEFORM result;
        convolution.get_pwl_response(poles, residues, used, ramp, result, 0.001, 0.9);
        return result;
    };
    const KSPC_WAVEFORM fanout = response(fanout_element);
    const KSPC_WAVEFORM driver = response(driver_element);

    double d = (dcalc_waveform_time_50(fanout, 1.0) - dcalc_waveform_time_50(driver, 1.0)) * 1e9;
    // In ns, that is 0.1 ps. A fanout slightly ahead of the driver is tolerated: -0.00005 ns is
    // taken as 0, while -0.0002 ns fails.
    constexpr double tolerance = 1e-4;
    DCALC_CHECK(d >= -tolerance, "delay >= -tolerance");
    if (d < 0.0) d = 0.0;
    delay = static_cast<float>(d);

    const double low = KSPC_WAVEFORM::s_default_low_limit;
    const double high = KSPC_WAVEFORM::s_default_high_limit;
    float t_low = 0.0f, t_high = 0.0f;
    dcalc_waveform_slew_times(fanout, 1.0, low, high, t_low, t_high);
    // Stretches the time between the two limits to the full swing. If the limits were 0.2 and 0.8
    // and the crossings 3e-11 s apart, the transition would be 3e-11 / 0.6 * 1e9 = 0.05 ns.
    transition = static_cast<float>((static_cast<double>(t_high) - t_low) / (high - low) * 1e9);
}
