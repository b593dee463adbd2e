// The fingerprints of the delay-based compression: for each circuit, the
// delays of its loads from each driver at 0 and 100 degrees and the pi model
// each driver sees, computed with the RC circuit engine.
#include <tbb/parallel_for.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/parallel_for_each.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/irice/irice_circuit.h"
#include "platform/kspc/kspc_engine.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

// Merges circuits whose delays agree within a tolerance, so that fewer circuits and RC data
// remain. compress_dspf_circuits groups a base's circuits by topology, has
// partition_circuits_by_delay measure them and cut the groups into partitions, then rewrites
// members to use the RC data and node numbers of their partition's representative.
// compress_rc_data runs this on the base, remaps the stored circuit ids, copies the RC data still
// in use, and then starts subcompress_rc_data, a second pass over the result with its own
// tolerance. The second pass reads the renumbered RC data, so the order of these steps matters.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_wire_info"

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");

// The engine numbers nodes from 1; RC-data node k is engine node k + 1.
int engine_node(int node) { return node + 1; }

// The settings the fingerprints read, taken once per compression rather
// than once per circuit: the settings service locks for every read.
struct FANOUT_DELAY_SETTINGS {
    int m_order = 1;
    double m_default_load_cap = 0.0;
    // The change in a logarithm that counts as one full tolerance. It serves as a divisor in
    // fanout_delays, so it has to be nonzero.
    double m_ratio_tolerance = 0.1;

    static FANOUT_DELAY_SETTINGS read() {
        FANOUT_DELAY_SETTINGS settings;
        settings.m_order = dspf_rc_compression_order();
        // The setting is in picofarads and the engine values in farads: the default 0.005 becomes
        // 5e-15.
        settings.m_default_load_cap = 1e-12 * cfg_get_double_value("dspf_rc_compression_default_load_cap_pf", 0.005);
        settings.m_ratio_tolerance = cfg_get_double_value("dspf_rc_ratio_tolerance", 0.1);
        return settings;
    }
};

// The working lists of the fingerprints, kept from circuit to circuit (one
// per thread) so that a circuit reuses their storage.
struct FANOUT_DELAY_SCRATCH {
    std::vector<int> m_load_nodes;
    std::vector<KSPC_RESISTOR> m_resistors;
    // The resistor graph as adjacency lists: node k's neighbours are
    // m_adjacent[m_first[k] .. m_first[k + 1]).
    std::vector<int> m_first;
    std::vector<int> m_adjacent;
    std::vector<char> m_reached;
    std::vector<int> m_stack;
    // Indexed by RC-data node, not by load: the element that carries the load capacitance at that
    // node, or null. The elements belong to the engine of the current driver and temperature, so
    // the pointers are reset for each new engine.
    std::vector<iriceELEMENT*> m_elems;
    std::vector<double> m_lc;
    // m_one receives the fingerprint of one corner and m_all the corners joined. They must stay
    // two lists, because fanout_delays clears its output on entry.
    std::vector<double> m_one;
    std::vector<double> m_all;
};

// The nodes joined to `driver` by resistors (an infinite resistance is an
// open and joins nothing), as flags in scratch.m_reached. Only these go to
// the engine, which refuses a node it cannot reach from the driving node;
// the others follow no signal.
void nodes_reached_from(int driver, std::vector<KSPC_RESISTOR> const& resistors, int n, FANOUT_DELAY_SCRATCH& scratch) {
    std::size_t const nodes = static_cast<std::size_t>(n);
    std::vector<int>& first = scratch.m_first;
    std::vector<int>& adjacent = scratch.m_adjacent;
    // Counts go one slot to the right so that the running sum turns them into start offsets. For 3
    // nodes with resistors 0-1 and 1-2 the counts are 0,1,2,1 and the sums 0,1,3,4: node 1 owns
    // entries 1 and 2.
    first.assign(nodes + 1, 0);
    for (KSPC_RESISTOR const& r : resistors) {
        if (!std::isfinite(r.m_value)) continue;
        ++first[static_cast<std::size_t>(r.m_node_1) + 1];
        ++first[static_cast<std::size_t>(r.m_node_2) + 1];
    }
    for (std::size_t k = 0; k < nodes; ++k) first[k + 1] += first[k];
    adjacent.resize(static_cast<std::size_t>(first[nodes]));
    // Filled from the back of each node's run, so that first[k] ends at its start.
    for (std::size_t k = 0; k < nodes; ++k) first[k] = first[k + 1];
    for (KSPC_RESISTOR const& r : resistors) {
        if (!std::isfinite(r.m_value)) continue;
        adjacent[static_cast<std::size_t>(--first[static_cast<std::size_t>(r.m_node_1)])] = r.m_node_2;
        adjacent[static_cast<std::size_t>(--first[static_cast<std::size_t>(r.m_node_2)])] = r.m_node_1;
    }
    std::vector<char>& reached = scratch.m_reached;
    reached.assign(nodes, 0);
    std::vector<int>& stack = scratch.m_stack;
    stack.assign(1, driver);
    reached[static_cast<std::size_t>(driver)] = 1;
    while (!stack.empty()) {
        int const at = stack.back();
        stack.pop_back();
        for (int e = first[static_cast<std::size_t>(at)]; e < first[static_cast<std::size_t>(at) + 1]; ++e) {
            int const next = adjacent[static_cast<std::size_t>(e)];
            if (reached[static_cast<std::size_t>(next)] != 0) continue;
            // Marked when pushed, not when popped, so a node enters the stack once even where
            // resistors form a loop.
            reached[static_cast<std::size_t>(next)] = 1;
            stack.push_back(next);
        }
    }
}

// Writes the fingerprint of one circuit in one corner. For each driver, at 0 and then 100 degrees,
// it appends `order` numbers per load that has a node, then four numbers for the pi model. One
// driver, two such loads and order 1 give 2 * (2 * 1 + 4) = 12 numbers. Position k must mean the
// same thing in each circuit of a group, since the clustering compares position by position. A
// circuit without drivers yields an empty list.
void fanout_delays(std::vector<double>& out, DSPF_CIRCUIT const& circuit, DSPF_RC_DATA const& rc_data,
                   DSPF_WIRE_INFO const& db, std::vector<double> const& load_caps,
                   std::vector<double> const& extra_caps, double tolerance, FANOUT_DELAY_SETTINGS const& settings,
                   FANOUT_DELAY_SCRATCH& scratch) {
    out.clear();
    int const num_drivers = static_cast<int>(circuit.get_num_drivers());
    if (num_drivers <= 0) return;
    int const order = settings.m_order;
    double const default_load_cap = settings.m_default_load_cap;
    // Turns a difference of logarithms into the time units of the delays. With a tolerance of
    // 5e-13 s and a ratio tolerance of 0.1 the scale is 5e-12, so a log difference of 0.1, about
    // 10 percent in the value, weighs exactly one tolerance.
    double const scale = tolerance / settings.m_ratio_tolerance;
    int const n = rc_data.m_number_of_nodes;
    int const num_loads =
        static_cast<int>(circuit.get_num_dygr_matched_loads() + circuit.get_num_non_dygr_matched_loads());
    // Empty load_caps select the default capacitance at the load nodes. Otherwise both lists need
    // one entry per load, in load order.
    bool const loaded = !load_caps.empty();
    DSPF_CHECK(!loaded || (load_caps.size() == static_cast<std::size_t>(num_loads) &&
                           extra_caps.size() == static_cast<std::size_t>(num_loads)),
               "load_caps.size() == num_loads && extra_caps.size() == num_loads");
    float const* capacitors = rc_data.capacitors();
    auto check_node = [n](int node) { DSPF_CHECK(node >= 0 && node < n, "node < elems.size()"); };

    std::vector<int>& load_nodes = scratch.m_load_nodes;
    load_nodes.resize(static_cast<std::size_t>(num_loads));
    for (int i = 0; i < num_loads; ++i) {
        load_nodes[static_cast<std::size_t>(i)] = circuit.get_load_circuit_node_and_switch_model(i).first;
        // -1 stands for a load without a node. Other values index arrays of size n below and must
        // be in range.
        if (load_nodes[static_cast<std::size_t>(i)] != -1) check_node(load_nodes[static_cast<std::size_t>(i)]);
    }

    std::vector<KSPC_RESISTOR>& resistors = scratch.m_resistors;
    std::vector<char> const& reached = scratch.m_reached;
    std::vector<iriceELEMENT*>& elems = scratch.m_elems;
    std::vector<double>& lc = scratch.m_lc;
    for (int d = 0; d < num_drivers; ++d) {
        int const driver = circuit.get_driver_circuit_node_and_switch_model(d).first;
        check_node(driver);
        for (int temperature : {0, 100}) {
            db.get_resistors(rc_data, temperature, resistors);
            for (KSPC_RESISTOR const& r : resistors) {
                check_node(r.m_node_1);
                check_node(r.m_node_2);
            }
            nodes_reached_from(driver, resistors, n, scratch);
            // A new engine for each driver and temperature, because the driving node, the resistor
            // values and the set of reached nodes belong to that one combination.
            std::unique_ptr<IRICE_CIRCUIT> engine(IRICE_CIRCUIT::create_circuit());
            engine->set_driving_node(engine_node(driver));
            for (KSPC_RESISTOR const& r : resistors) {
                if (reached[static_cast<std::size_t>(r.m_node_1)] == 0) continue;
                engine->add_resistor(engine_node(r.m_node_1), engine_node(r.m_node_2), r.m_value);
            }
            for (int k = 1; k < n; ++k) {
                if (reached[static_cast<std::size_t>(k)] != 0) engine->add_capacitor(engine_node(k), capacitors[k]);
            }
            elems.assign(static_cast<std::size_t>(n), nullptr);
            lc.assign(static_cast<std::size_t>(n), 0.0);
            for (int i = 0; i < num_loads; ++i) {
                int const node = load_nodes[static_cast<std::size_t>(i)];
                // A load the driver cannot reach is measured as no delay.
                if (node == -1 || reached[static_cast<std::size_t>(node)] == 0) continue;
                iriceELEMENT*& elem = elems[static_cast<std::size_t>(node)];
                // Loads at one node share one element. It is created with value 0 because elements
                // are added before finish(), while the real capacitances are set afterwards.
                if (elem == nullptr) elem = engine->add_capacitor(engine_node(node), 0.0);
                engine->observe(elem);
                if (loaded) {
                    // Loads at one node add up here. The default in the other branch is assigned,
                    // so two loads at a node still count as one default capacitance.
                    lc[static_cast<std::size_t>(node)] += load_caps[static_cast<std::size_t>(i)];
                } else {
                    lc[static_cast<std::size_t>(node)] = default_load_cap;
                }
            }
            if (engine->finish() != IRICE_OK) DSPF_FAIL(engine->get_failure_text().c_str());
            // The base state of the network: every load node carries its ordinary capacitance. The
            // measurements below start from this state and return to it.
            for (int k = 0; k < n; ++k) {
                if (elems[static_cast<std::size_t>(k)] != nullptr)
                    elems[static_cast<std::size_t>(k)]->set_value(lc[static_cast<std::size_t>(k)]);
            }
            for (int i = 0; i < num_loads; ++i) {
                int const node = load_nodes[static_cast<std::size_t>(i)];
                // A load without a node adds no numbers at all, whereas an unreached one adds
                // `order` zeros. Whether a load has a node therefore affects the length of the
                // fingerprint, and partition_delays insists on equal lengths.
                if (node == -1) continue;
                iriceELEMENT* elem = elems[static_cast<std::size_t>(node)];
                int count = 0;
                if (elem != nullptr) {
                    // Only the load being measured gets its extra capacitance on top of the node's
                    // sum; the other nodes keep their ordinary values.
                    if (loaded)
                        elem->set_value(extra_caps[static_cast<std::size_t>(i)] + lc[static_cast<std::size_t>(node)]);
                    double poles[IRICE_MAX_ORDER] = {};
                    double residues[IRICE_MAX_ORDER] = {};
                    // Goes in as the number of terms wanted and is read back as the number found.
                    // The order is at most IRICE_MAX_ORDER by dspf_rc_compression_order, so the
                    // two arrays are long enough.
                    count = order;
                    engine->get_poles_and_residues(elem, count, poles, residues);
                    count = std::clamp(count, 0, order);
                    // Term k's share of the node's Elmore delay: r / p^2.
                    for (int k = 0; k < count; ++k) out.push_back(residues[k] / (poles[k] * poles[k]));
                    // Without this reset the extra capacitance would leak into the next load's
                    // measurement and into the pi model.
                    if (loaded) elem->set_value(lc[static_cast<std::size_t>(node)]);
                }
                // Missing terms become zeros, so that later entries keep their positions when the
                // engine finds fewer poles than asked for.
                for (int k = count; k < order; ++k) out.push_back(0.0);
            }
            double c1 = 0.0, c2 = 0.0, r = 0.0;
            engine->get_pi_model(c1, c2, r);
            // The two products are times and compare directly with the tolerance. They alone could
            // not tell a large resistance with a small capacitance from the reverse, so c1 and r
            // also enter as scaled logarithms.
            out.push_back(r * c1);
            out.push_back(r * c2);
            // The floors, here and for r, keep the logarithm finite at zero and make values below
            // them count as equal. By the scale above, c1 values of 10 and 11 fF differ by ln(1.1)
            // * 5e-12, about 4.8e-13, just inside a tolerance of 5e-13.
            out.push_back(std::log(std::max(c1, 1e-15)) * scale);
            out.push_back(std::log(std::max(r, 0.1)) * scale);
        }
    }
}

}  // namespace

int dspf_rc_compression_order() {
    // At least one term is needed to have a delay to compare, and the upper limit is the size of
    // the pole and residue arrays in fanout_delays.
    return std::clamp(cfg_get_int_value("dspf_rc_compression_order", 1), 1, IRICE_MAX_ORDER);
}

// The entry for a single circuit: it reads the settings and builds the working lists on each call.
// partition_circuits_by_delay goes to fanout_delays directly to share both among many circuits.
void get_fanout_delays_for_circuit(std::vector<double>& out, DSPF_CIRCUIT const& circuit, DSPF_RC_DATA const& rc_data,
                                   DSPF_WIRE_INFO const& db, std::vector<double> const& load_caps,
                                   std::vector<double> const& extra_caps, double tolerance) {
    FANOUT_DELAY_SCRATCH scratch;
    fanout_delays(out, circuit, rc_data, db, load_caps, extra_caps, tolerance, FANOUT_DELAY_SETTINGS::read(), scratch);
}

// ---------------------------------------------------------------- clustering

namespace {

// Grows the box lo..hi just enough to contain v. hi has to be as long as lo, since the loop is
// bounded by v and lo alone.
void widen(std::vector<double>& lo, std::vector<double>& hi, std::vector<double> const& v) {
    for (std::size_t k = 0; k < v.size() && k < lo.size(); ++k) {
        lo[k] = std::min(lo[k], v[k]);
        hi[k] = std::max(hi[k], v[k]);
    }
}

// The longest edge of the box, which is the largest difference between two of its records in a
// single position. Empty lists give 0, so records without delays count as equal.
double spread(std::vector<double> const& lo, std::vector<double> const& hi) {
    double s = 0.0;
    for (std::size_t k = 0; k < lo.size(); ++k) s = std::max(s, hi[k] - lo[k]);
    return s;
}

}  // namespace

// Reorders the records in place so that similar ones end up side by side, by halving ranges until
// a range has one record or no width. It reports no boundaries; the sweep in cluster_delays cuts
// the resulting order by tolerance.
void partition_delays(std::vector<CIRCUIT_DELAYS>::iterator first, std::vector<CIRCUIT_DELAYS>::iterator last) {
    // The halves are disjoint, so an explicit stack of ranges visits them as
    // the recursion would (first half first); a skewed group that splits one
    // record at a time costs no call depth.
    using IT = std::vector<CIRCUIT_DELAYS>::iterator;
    std::vector<std::pair<IT, IT>> ranges{{first, last}};
    while (!ranges.empty()) {
        auto const [f0, l0] = ranges.back();
        ranges.pop_back();
        if (f0 == l0) continue;
        std::vector<double> lo = f0->delays, hi = f0->delays;
        for (IT s = f0; s != l0; ++s) {
            // The box is compared position by position, so records of different length could not
            // be ranked against each other.
            DSPF_CHECK(s->delays.size() == f0->delays.size(), "delays.delays.size() == s->delays.size()");
            widen(lo, hi, s->delays);
        }
        if (lo.empty()) continue;
        std::size_t widest = 0;
        for (std::size_t k = 1; k < lo.size(); ++k) {
            // The strict comparison keeps the lowest position among equally wide ones, which makes
            // the order reproducible.
            if (hi[k] - lo[k] > hi[widest] - lo[widest]) widest = k;
        }
        // Written as a negated `>` so that a width that is not a number ends the splitting too, as
        // a width of zero does.
        if (l0 - f0 < 2 || !(hi[widest] - lo[widest] > 0.0)) continue;
        // The middle of the value range, not the median. The values 1, 9, 2, 8 give a pivot of 5
        // and are reordered to 1, 2, 9, 8 with mid at the 9.
        double const pivot = (lo[widest] + hi[widest]) * 0.5;
        IT f = f0, l = l0, mid = f0;
        // Throughout the loop the records before f are below the pivot, and those from l on are
        // not. When the two meet, that point is the boundary.
        for (;;) {
            while (f != l && f->delays[widest] < pivot) ++f;
            if (f == l) {
                mid = f;
                break;
            }
            --l;
            while (l != f && l->delays[widest] >= pivot) --l;
            // The record at f has already failed the test against the pivot, so it opens the upper
            // half.
            if (l == f) {
                mid = f;
                break;
            }
            std::iter_swap(f, l);
            ++f;
        }
        // With two neighbouring floating-point values the middle can round to the lower one, and
        // then nothing lies below it. Pushing the unsplit range again would loop forever.
        if (mid == f0 || mid == l0) continue;
        // The upper half goes on the stack first so that the lower one is taken next.
        ranges.emplace_back(mid, l0);
        ranges.emplace_back(f0, mid);
    }
}

// Returns the position of the record closest to the mean of its partition by squared distance.
// Delays of 1, 2 and 6 have a mean of 3 and distances 4, 1 and 9, so the second wins. Ties go to
// the earlier record, and `first` is also the answer if no distance compares as smaller. The
// position is valid in circuit_indices as well, because cluster_delays keeps both lists in the
// same order.
int find_repr(std::vector<CIRCUIT_DELAYS> const& records, int first, int count) {
    if (count <= 0) return first;
    std::vector<double> mean(records[static_cast<std::size_t>(first)].delays.size(), 0.0);
    for (int i = first; i < first + count; ++i) {
        auto const& v = records[static_cast<std::size_t>(i)].delays;
        for (std::size_t k = 0; k < mean.size() && k < v.size(); ++k) mean[k] += v[k];
    }
    for (double& m : mean) m /= static_cast<double>(count);
    double best = std::numeric_limits<double>::max();
    int result = first;
    for (int i = first; i < first + count; ++i) {
        auto const& v = records[static_cast<std::size_t>(i)].delays;
        double d = 0.0;
        for (std::size_t k = 0; k < mean.size() && k < v.size(); ++k) d += (mean[k] - v[k]) * (mean[k] - v[k]);
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

// Averages the input capacitance of each load position over the group: `a` for driver mode 1, `b`
// for mode 2. One shared average keeps differing switch models from showing up as delay
// differences between members. The caller passes `a` on as the ordinary load and `b` as the extra
// of the load being measured.
void DSPF_WIRE_INFO::get_load_caps_for_group(std::vector<double>& a, std::vector<double>& b,
                                             std::vector<unsigned> const& circuit_indices, DSPF_WIRE_INFO const& base,
                                             KSPC_ENGINE const& engine) {
    a.clear();
    b.clear();
    if (circuit_indices.empty()) return;
    DSPF_CIRCUIT const& first = base.m_unique_dspf_circuits[circuit_indices.front()];
    // Taken from the first circuit and used for the rest, which relies on the group being of one
    // topology. With no loads both lists stay empty.
    std::size_t const loads = first.get_num_dygr_matched_loads() + first.get_num_non_dygr_matched_loads();
    if (loads == 0) return;
    a.assign(loads, 0.0);
    b.assign(loads, 0.0);
    for (unsigned const c : circuit_indices) {
        DSPF_CIRCUIT const& circuit = base.m_unique_dspf_circuits[c];
        for (std::size_t i = 0; i < loads; ++i) {
            DSPF_NODE_AND_MODEL const word = circuit.get_load_circuit_node_and_switch_model(static_cast<int>(i));
            if (word.first < 0) continue;
            for (KSPC_DRIVER_MODE const mode : {KSPC_DRIVER_MODE_1, KSPC_DRIVER_MODE_2}) {
                KSPC_RC_LOAD rise;
                KSPC_RC_LOAD fall;
                engine.get_input_loading_for_kspc_driver(word.second, mode, rise, fall);
                // The fingerprint models a load as a pure capacitance, so a series resistance
                // would be lost without notice.
                DSPF_CHECK(rise.r == 0 && fall.r == 0, "crise.r == 0 && cfall.r == 0");
                (mode == KSPC_DRIVER_MODE_1 ? a : b)[i] += rise.c + fall.c;
            }
        }
    }
    // Two values, rise and fall, are summed per circuit. Two circuits with 2 + 4 and 6 + 8 fF give
    // 20 / 4 = 5 fF. A circuit whose load has no node still counts in the divisor and so pulls the
    // average down.
    double const divisor = 2.0 * static_cast<double>(circuit_indices.size());
    for (std::size_t i = 0; i < loads; ++i) {
        a[i] /= divisor;
        b[i] /= divisor;
    }
}

// Measures the circuits of one group and splits them into partitions. On return circuit_indices
// has been reordered so that each partition is a contiguous run of it, and the partitions refer to
// positions in that list, not to circuit ids. A null engine means default load capacitances.
void DSPF_WIRE_INFO::partition_circuits_by_delay(std::vector<PARTITION>& partitions,
                                                 std::vector<unsigned>& circuit_indices, DSPF_WIRE_INFO const& base,
                                                 std::vector<DSPF_WIRE_INFO const*> const& corners, double tolerance_ps,
                                                 KSPC_ENGINE const* engine) const {
    DSPF_CHECK(!circuit_indices.empty(), "!circuit_indices.empty()");
    // Picoseconds to seconds, the unit of the delays. The same value goes into the fingerprints as
    // the scale of the logarithms and into the clustering as the limit.
    double const t = tolerance_ps * 1e-12;
    std::vector<double> load_caps;
    std::vector<double> extra_caps;
    if (engine != nullptr) get_load_caps_for_group(load_caps, extra_caps, circuit_indices, base, *engine);
    std::size_t const n = circuit_indices.size();
    std::vector<CIRCUIT_DELAYS> records(n);
    FANOUT_DELAY_SETTINGS const settings = FANOUT_DELAY_SETTINGS::read();
    tbb::enumerable_thread_specific<FANOUT_DELAY_SCRATCH> scratches;
    // Writes nothing shared but records[i], which was allocated beforehand, and uses the thread's
    // own working lists. The parallel and the serial loop therefore fill the same records in the
    // same order.
    auto fill = [&](std::size_t i) {
        unsigned const c = circuit_indices[i];
        DSPF_CIRCUIT const& circuit = base.m_unique_dspf_circuits[c];
        FANOUT_DELAY_SCRATCH& scratch = scratches.local();
        std::vector<double>& all = scratch.m_all;
        all.clear();
        for (DSPF_WIRE_INFO const* corner : corners) {
            fanout_delays(scratch.m_one, circuit, corner->m_rc_data_vector.at(circuit.m_rc_data_index), *corner,
                          load_caps, extra_caps, t, settings, scratch);
            // The corners are laid end to end, so one limit on each position makes the members of
            // a partition agree in every corner, not just on average.
            all.insert(all.end(), scratch.m_one.begin(), scratch.m_one.end());
        }
        // The record is written once, at the end.
        records[i].circuit_index = c;
        records[i].delays.assign(all.begin(), all.end());
    };
    if (cfg_is_on("dspf_rc_compression_parallel", false)) {
        tbb::parallel_for(std::size_t{0}, n, fill, tbb::auto_partitioner());
    } else {
        for (std::size_t i = 0; i < n; ++i) fill(i);
    }
    // Without drivers the fingerprints are empty and there is nothing to order. cluster_delays
    // then sees a spread of 0 and puts the whole group into one partition.
    if (!records.front().delays.empty()) partition_delays(records.begin(), records.end());
    cluster_delays(records, circuit_indices, partitions, t, cfg_is_on("dspf_rc_compression_slow_clustering", false));
}

// Cuts the records into partitions in which no position spreads by more than t, and rewrites
// circuit_indices in the final order of the records. The records carry their circuit index
// themselves, so overwriting the list loses nothing. The greedy way compares each seed with all
// later records, which is quadratic at worst; the other way is a single sweep.
void DSPF_WIRE_INFO::cluster_delays(std::vector<CIRCUIT_DELAYS>& records, std::vector<unsigned>& circuit_indices,
                                    std::vector<PARTITION>& partitions, double t, bool greedy) {
    std::size_t const n = records.size();
    DSPF_CHECK(n > 0 && circuit_indices.size() == n, "!circuit_indices.empty()");
    if (greedy) {
        // The records before s are already placed, s..e is the partition being built, and those
        // from e on are still free. With t = 0.5 and delays 0, 0.6, 0.4 the seed 0 skips 0.6 and
        // takes 0.4, leaving the order 0, 0.4, 0.6 and partitions of two and one.
        std::size_t s = 0;
        while (s < n) {
            std::vector<double> lo = records[s].delays, hi = records[s].delays;
            circuit_indices[s] = records[s].circuit_index;
            std::size_t e = s + 1;
            for (std::size_t j = s + 1; j < n; ++j) {
                // Tried on a copy, because a record may widen several positions before one of them
                // breaks the limit. The real box must not keep that partial growth.
                std::vector<double> lo2 = lo, hi2 = hi;
                auto const& v = records[j].delays;
                bool fits = true;
                for (std::size_t k = 0; k < v.size() && k < lo2.size(); ++k) {
                    lo2[k] = std::min(lo2[k], v[k]);
                    hi2[k] = std::max(hi2[k], v[k]);
                    if (hi2[k] - lo2[k] > t) {
                        fits = false;
                        break;
                    }
                }
                if (!fits) continue;
                circuit_indices[e] = records[j].circuit_index;
                // The record pushed out to j did not fit this box. It stays among the free ones
                // and is looked at again for a later seed.
                if (j != e) std::swap(records[j], records[e]);
                ++e;
                lo = std::move(lo2);
                hi = std::move(hi2);
            }
            int const start = static_cast<int>(s), count = static_cast<int>(e - s);
            partitions.push_back(PARTITION{start, count, find_repr(records, start, count)});
            s = e;
        }
        return;
    }

    // Relies on partition_delays having placed similar records next to each other, since it closes
    // a partition at the first record that does not fit. Delays 0, 0.3, 0.6, 1.2 with t = 0.5 give
    // runs of 2, 1 and 1.
    circuit_indices[0] = records[0].circuit_index;
    std::vector<double> lo = records[0].delays, hi = records[0].delays;
    int start = 0, count = 1;
    for (std::size_t k = 1; k < n; ++k) {
        circuit_indices[k] = records[k].circuit_index;
        widen(lo, hi, records[k].delays);
        if (spread(lo, hi) > t) {
            partitions.push_back(PARTITION{start, count, find_repr(records, start, count)});
            start += count;
            // The box has already been widened by record k, which belongs to the next partition,
            // so it is started afresh from that record.
            lo = hi = records[k].delays;
            count = 1;
        } else {
            ++count;
        }
    }
    DSPF_CHECK(static_cast<std::size_t>(start + count) == n, "last_idx + count == all_delays.size()");
    // The last run is still open when the loop ends. It holds at least one record, so no empty
    // partition is added.
    partitions.push_back(PARTITION{start, count, find_repr(records, start, count)});
}

// ---------------------------------------------------------------- compression

namespace {

// Lets a table keyed by circuit pointers compare the circuits' topology instead of their
// addresses. The hash is cut to 32 bits, and equal() settles collisions.
struct DSPF_CIRCUIT_TOPOLOGY_OPS {
    static std::uint32_t hash(DSPF_CIRCUIT const* c) { return static_cast<std::uint32_t>(c->hash_topology()); }
    static bool equal(DSPF_CIRCUIT const* a, DSPF_CIRCUIT const* b) { return DSPF_CIRCUIT::equal_topology(a, b); }
};

}  // namespace

// Works in three steps: group the base circuits by topology, partition the groups by delay, then
// merge the members into `out`. On return old_to_new has a valid new id for each base circuit. The
// caller owns `templates`, so a later pass can find templates stored by an earlier one.
void DSPF_WIRE_INFO::compress_dspf_circuits(DSPF_WIRE_INFO const& base,
                                            std::vector<DSPF_WIRE_INFO const*> const& corners,
                                            SHM_MMAP_VECTOR<DSPF_CIRCUIT>& out,
                                            std::vector<DSPF_CIRCUIT_ID>& old_to_new, TEMPLATE_MAP& templates,
                                            double tolerance_ps, char const* internal_gid_prefix) {
    std::size_t const num_base = base.m_unique_dspf_circuits.size();
    old_to_new.resize(num_base, DSPF_CIRCUIT_ID());

    KTL_HASH_LITE<DSPF_CIRCUIT const*, unsigned, DSPF_CIRCUIT_TOPOLOGY_OPS> topologies;
    std::vector<UNIQUE_TOPOLOGY_INFO> groups;
    // Circuits of one template are of one topology: the group of a
    // template's first circuit is the group of all its circuits, found
    // without hashing their terminals again.
    KTL_HASH_LITE<DSPF_CIRCUIT_TEMPLATE const*, unsigned> group_of_template;
    for (std::size_t i = 0; i < num_base; ++i) {
        DSPF_CIRCUIT const* c = &base.m_unique_dspf_circuits[i];
        DSPF_CIRCUIT_TEMPLATE const* t = c->m_template.get();
        auto known = group_of_template.find(t);
        if (known == group_of_template.end()) {
            // The value offered is the index the next group would get. If an equal topology is
            // already stored, `at` points to that entry and the index of the existing group is
            // used.
            auto const [at, added] = topologies.insert_impl(c, static_cast<unsigned>(groups.size()));
            if (added) groups.emplace_back();
            known = group_of_template.insert_impl(t, at->second).first;
        }
        groups[known->second].circuit_indices.push_back(static_cast<unsigned>(i));
    }

    // With loading on, loads take the switch models' input capacitances
    // from the circuit-model engine of the current device (one engine for
    // the call, read only by every group).
    std::unique_ptr<KSPC_ENGINE> engine;
    // If the setting is off or no device is loaded, the engine stays null and the fingerprints use
    // the default load capacitance.
    if (cfg_is_on("dspf_rc_compression_enable_loading", false) && DMGR_UTILITY::get_current_device() != nullptr) {
        engine = std::make_unique<KSPC_ENGINE>();
        engine->alloc_and_load_data(DMGR_UTILITY::get_speed_enum_for_model(0),
                                    DMGR_UTILITY::get_loaded_timing_model_enum(0), 0);
    }
    // Changes only the group it is given, so groups can be handled in parallel. The merge below
    // updates shared maps and runs serially.
    auto partition = [&](UNIQUE_TOPOLOGY_INFO& g) {
        partition_circuits_by_delay(g.partitions, g.circuit_indices, base, corners, tolerance_ps, engine.get());
    };
    if (cfg_is_on("dspf_rc_compression_parallel", false)) {
        tbb::parallel_for_each(groups.begin(), groups.end(), partition);
    } else {
        for (UNIQUE_TOPOLOGY_INFO& g : groups) partition(g);
    }

    // Shared by all groups, so that equal keys from different partitions can still meet in one new
    // circuit.
    CIRCUIT_MAP circuits;
    // The template key of a member, its storage reused from member to member.
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY tkey;
    // The keys of the member before and what they were stored as: members
    // of one partition are mostly alike, and an equal key finds the same
    // entry (the maps only grow during the merge).
    DSPF_CIRCUIT_TEMPLATE::TEMPORARY last_tkey;
    DSPF_CIRCUIT_TEMPLATE const* last_template = nullptr;
    DSPF_CIRCUIT::TEMPORARY last_ckey;
    DSPF_CIRCUIT_ID last_circuit;
    // The templates last_tkey was made of (the member's and its
    // representative's): a member of the same two has the same template key.
    DSPF_CIRCUIT_TEMPLATE const* last_member_template = nullptr;
    DSPF_CIRCUIT_TEMPLATE const* last_rep_template = nullptr;
    std::size_t remaining = num_base;
    // Repeats because a circuit that drives an internal buffer needs the new id of the buffer's
    // circuit first. If A waits for B and B for C, and they are visited in that order, C is done
    // in the first pass, B in the second and A in the third.
    while (remaining != 0) {
        std::size_t const prev = remaining;
        for (UNIQUE_TOPOLOGY_INFO const& g : groups) {
            for (PARTITION const& part : g.partitions) {
                DSPF_CIRCUIT const& rep =
                    base.m_unique_dspf_circuits[g.circuit_indices.at(static_cast<std::size_t>(part.representative))];
                DSPF_CIRCUIT_TEMPLATE const& rep_template = rep.get_template();
                for (int p = part.start; p < part.start + part.count; ++p) {
                    unsigned const m = g.circuit_indices.at(static_cast<std::size_t>(p));
                    // The members come in the partitions' order, not the
                    // base's: the read of a later one is started early.
                    constexpr int AHEAD = 8;
                    if (p + AHEAD < part.start + part.count)
                        __builtin_prefetch(
                            &base.m_unique_dspf_circuits[g.circuit_indices[static_cast<std::size_t>(p + AHEAD)]]);
                    if (old_to_new[m].valid()) continue;
                    DSPF_CIRCUIT const& member = base.m_unique_dspf_circuits[m];
                    DSPF_CIRCUIT_TEMPLATE const& member_template = member.get_template();
                    DSPF_CIRCUIT_ID dep, dep_new;
                    if (member_template.m_num_internal_loads != 0) {
                        DSPF_CHECK(member.get_num_non_dygr_matched_loads() >= 1,
                                   "base_circuit.get_num_non_dygr_matched_loads() >= 1");
                        // In a circuit with an internal load, entry 0 of the non-dygr list is the
                        // buffer's gid.
                        unsigned const buffer = member.get_non_dygr_matched_load_gid(0);
                        dep = base.m_internal_gid_to_dspf_circuit_index_vector[buffer];
                        // A buffer without a circuit (a damaged database) has
                        // nothing to wait for.
                        if (!dep.valid()) {
                            DSPF_FAIL(ZOLTRA::fmt_sprintf("Circuit %u drives internal buffer %u, which has no circuit.",
                                                          m, buffer)
                                          .c_str());
                        }
                        dep_new = old_to_new.at(dep.value());
                        // Left for a later pass; `remaining` is not reduced.
                        if (!dep_new.valid()) continue;
                    }
                    // A member without a buffer whose keys would equal the
                    // last member's gets the last member's circuit: the keys
                    // are compared without being made (most members of a
                    // partition share their template and representative).
                    if (!dep.valid() && last_circuit.valid() && &member_template == last_member_template &&
                        &rep_template == last_rep_template && rep.m_rc_data_index == last_ckey.m_rc_data_index &&
                        member.m_sram_indices_index == last_ckey.m_sram_indices_index &&
                        std::equal(member.m_non_dygr_matched_load_gids.begin(),
                                   member.m_non_dygr_matched_load_gids.end(),
                                   last_ckey.m_non_dygr_matched_load_gids.begin(),
                                   last_ckey.m_non_dygr_matched_load_gids.end())) {
                        old_to_new[m] = last_circuit;
                        --remaining;
                        continue;
                    }
                    tkey.m_num_dygr_matched_loads = member_template.m_num_dygr_matched_loads;
                    tkey.m_num_internal_loads = member_template.m_num_internal_loads;
                    tkey.m_total_num_physical_loads = member_template.m_total_num_physical_loads;
                    auto const& words = member_template.m_circuit_node_and_kspc_switch_model_ids;
                    tkey.m_circuit_node_and_kspc_switch_model_ids.clear();
                    tkey.m_circuit_node_and_kspc_switch_model_ids.reserve(words.size());
                    for (std::size_t k = 0; k < words.size(); ++k) {
                        // The node comes from the representative, whose RC data the new circuit
                        // will use, and the switch model stays the member's own. A member word (7,
                        // 3) and a representative word (4, 9) give (4, 3). One topology lets
                        // position k stand for the same terminal in both.
                        tkey.m_circuit_node_and_kspc_switch_model_ids.emplace_back(
                            rep_template.m_circuit_node_and_kspc_switch_model_ids[k].first, words[k].second);
                    }
                    if (last_template == nullptr || tkey != last_tkey) {
                        last_template = insert_unique_circuit_template(templates, tkey);
                        last_tkey = tkey;
                    }
                    last_member_template = &member_template;
                    last_rep_template = &rep_template;
                    DSPF_CIRCUIT::TEMPORARY ckey;
                    ckey.m_template = last_template;
                    // The RC data comes from the representative alone; SRAM indices and load gids
                    // stay the member's. Members that differ in those get separate circuits that
                    // share the RC data.
                    ckey.m_rc_data_index = rep.m_rc_data_index;
                    ckey.m_sram_indices_index = member.m_sram_indices_index;
                    for (std::uint32_t gid : member.m_non_dygr_matched_load_gids)
                        ckey.m_non_dygr_matched_load_gids.push_back(gid);
                    if (dep.valid()) {
                        std::string const name =
                            ZOLTRA::fmt_sprintf("%s%d", internal_gid_prefix, static_cast<int>(dep_new.value()));
                        // Named after the new id of the buffer's circuit, for example
                        // "compress12". Two buffers whose circuits were merged thus get the same
                        // name, and the circuits driving them can merge in turn. That is why
                        // dep_new has to be known here.
                        ckey.m_non_dygr_matched_load_gids[0] = insert_unique_internal_gid(name, dep);
                    }
                    if (!last_circuit.valid() || ckey != last_ckey) {
                        last_circuit = insert_unique_circuit(circuits, ckey, out);
                        last_ckey = ckey;
                    }
                    old_to_new[m] = last_circuit;
                    --remaining;
                }
            }
        }
        // A pass that places nothing would repeat forever, as it would if circuits waited for each
        // other in a ring.
        DSPF_CHECK(remaining < prev, "nremaining < prev_nremaining");
    }
}

// ---------------------------------------------------------------- RC data

void DSPF_WIRE_INFO::compress_rc_data(DSPF_WIRE_INFO const& base,
                                      std::vector<DSPF_WIRE_INFO const*> const& source_corners,
                                      std::vector<DSPF_WIRE_INFO*> const& target_corners,
                                      DSPF_COMPRESSED_CIRCUITS& out) {
    DSPF_CHECK(!source_corners.empty() && source_corners.size() == target_corners.size(),
               "source_corners.size() == target_corners.size()");
    if (this != &base) m_gidmap = base.m_gidmap;
    std::vector<DSPF_CIRCUIT_ID> old_to_new;
    TEMPLATE_MAP templates;
    compress_dspf_circuits(base, source_corners, m_unique_dspf_circuits, old_to_new, templates,
                           cfg_get_double_value("dspf_rc_compression_tolerance_ps", 0.5), "compress");
    m_gidmap.setup_old_to_new_circuit_lookup_table(old_to_new);
    // The entries still hold circuit ids in base numbering and are translated through the finished
    // table. Gids without a circuit keep their invalid entry.
    for (std::size_t i = 0; i < m_internal_gid_to_dspf_circuit_index_vector.size(); ++i) {
        DSPF_CIRCUIT_ID& id = m_internal_gid_to_dspf_circuit_index_vector[i];
        if (!id.valid()) continue;
        DSPF_CHECK(id.value() < old_to_new.size() && old_to_new[id.value()].valid(),
                   "old_to_new_unique_circuit_index[idx.value()].valid()");
        id = old_to_new[id.value()];
    }
    if (this != &base) {
        // Each inner list is made with this segment's allocator: a copied
        // list would keep base's and live in the other file.
        m_unique_sram_indices.clear();
        for (auto const& list : base.m_unique_sram_indices) {
            SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> copy(get_allocator());
            copy.assign(list.begin(), list.end());
            m_unique_sram_indices.push_back(std::move(copy));
        }
        m_base_sram_index = base.m_base_sram_index;
    }

    // RC data in the order the compressed circuits first use them; every
    // target gets the same numbering.
    std::vector<unsigned> renumbered(source_corners.front()->m_rc_data_vector.size(), DSPF_CIRCUIT_ID::INVALID_VALUE);
    for (std::size_t c = 0; c < m_unique_dspf_circuits.size(); ++c) {
        DSPF_CIRCUIT& circuit = m_unique_dspf_circuits[c];
        unsigned const old = circuit.m_rc_data_index;
        DSPF_CHECK(old < renumbered.size(), "this->m_holder.m_size > n");
        if (renumbered[old] == DSPF_CIRCUIT_ID::INVALID_VALUE) {
            // The index is read from the first target before anything is appended, so the targets
            // must be equally long at the start for it to hold in all of them.
            renumbered[old] = static_cast<unsigned>(target_corners.front()->m_rc_data_vector.size());
            for (std::size_t i = 0; i < source_corners.size(); ++i) {
                // Goes through a temporary copy so that the new entry is built with the target's
                // own allocator.
                DSPF_TRANSIENT_RC_DATA heap;
                source_corners[i]->m_rc_data_vector[old].get_transient_data(heap);
                target_corners[i]->m_rc_data_vector.emplace_back(target_corners[i]->get_allocator(), heap);
            }
        }
        circuit.m_rc_data_index = renumbered[old];
    }
    for (std::size_t i = 0; i < source_corners.size(); ++i) {
        if (target_corners[i] != source_corners[i])
            target_corners[i]->m_resistor_temperature_coefficients =
                source_corners[i]->m_resistor_temperature_coefficients;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Compressed %d -> %d DSPF_CIRCUITs",
                    static_cast<int>(base.m_unique_dspf_circuits.size()),
                    static_cast<int>(m_unique_dspf_circuits.size()));
    msg_vdebug_impl(MSG_D_LEVEL_2, "Compressed %d -> %d DSPF_CIRCUIT_TEMPLATEs",
                    static_cast<int>(base.m_dspf_circuit_templates.size()),
                    static_cast<int>(m_dspf_circuit_templates.size()));
    msg_vdebug_impl(MSG_D_LEVEL_2, "Compressed %d -> %d DSPF_RC_DATAs",
                    static_cast<int>(source_corners.front()->m_rc_data_vector.size()),
                    static_cast<int>(target_corners.front()->m_rc_data_vector.size()));
    // Has to come after the renumbering: it looks up RC data in the targets through the circuits'
    // new indices.
    subcompress_rc_data(target_corners, out, templates);
}

// Compresses the already compressed circuits once more, by default with a tolerance of 5 ps
// instead of 0.5. The result goes to `out` with a mapping from this object's circuits to the new
// ones. RC data is neither copied nor renumbered, so the circuits in `out` index the corners'
// existing vectors.
void DSPF_WIRE_INFO::subcompress_rc_data(std::vector<DSPF_WIRE_INFO*> const& corners, DSPF_COMPRESSED_CIRCUITS& out,
                                         TEMPLATE_MAP& templates) {
    DSPF_CHECK(!corners.empty(), "!corners.empty()");
    std::vector<DSPF_WIRE_INFO const*> const readers(corners.begin(), corners.end());
    std::vector<DSPF_CIRCUIT_ID> old_to_new;
    compress_dspf_circuits(*this, readers, out.m_compressed_dspf_circuits, old_to_new, templates,
                           cfg_get_double_value("dspf_rc_sub_compression_tolerance_ps", 5.0), "subcompress");
    out.m_circuit_mapping = old_to_new;
    // The two sets serve only the counts in the messages below. Several circuits can share RC data
    // or a template, so distinct ones are counted.
    std::set<unsigned> rc_used;
    std::set<void const*> templates_used;
    for (DSPF_CIRCUIT const& c : out.m_compressed_dspf_circuits) {
        rc_used.insert(c.m_rc_data_index);
        templates_used.insert(c.m_template.get());
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Subcompressed %d -> %d DSPF_CIRCUITs",
                    static_cast<int>(m_unique_dspf_circuits.size()),
                    static_cast<int>(out.m_compressed_dspf_circuits.size()));
    msg_vdebug_impl(MSG_D_LEVEL_2, "Subcompressed %d -> %d DSPF_CIRCUIT_TEMPLATEs",
                    static_cast<int>(m_dspf_circuit_templates.size()), static_cast<int>(templates_used.size()));
    msg_vdebug_impl(MSG_D_LEVEL_2, "Subcompressed %d -> %d DSPF_RC_DATAs",
                    static_cast<int>(corners.front()->m_rc_data_vector.size()), static_cast<int>(rc_used.size()));
}
