// The annotation driver of a timing netlist: the phases of one run
// (constraint identification, path identification, the useful constraint
// checks, the delay-propagation passes, constraint propagation), the
// breadth-first walk from each start pin, the checks on the arcs made and
// the debug output of a run.
//
// Passes: current-source receiver data (net transition times, pin
// capacitances) that one pass computes feeds the next, so propagation runs
// up to dcalc_ccs_passes times and stops after a pass that recorded none.
// The tables of the last pass stay with the netlist: a later run on it starts
// from them, which the tool's repeated runs rely on.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_memo.h"
#include "ddb/dcalc/dcalc_timing_netlist_points.h"
#include "ddb/dcalc/dcalc_timing_netlist_propagate_util.h"
#include "platform/cfg/cfg.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/fio/fio_file_system.h"
#include "platform/gen/gen_stopwatch.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/msg_read_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/dcalc/dcalc_check.h"

// Turns the netlist's timing graph into a list of arcs and rejects the run when an arc's delays
// are out of bounds or do not match its transitions. annotate_timing clears the points of the last
// run, has annotate_timing_bfs_propagation fill the arcs, then checks, stamps and dumps them. The
// phases share per-pin bit vectors, fan-in counts and cycle records: the searches fill them, and
// forward_bfs_propagation uses the counts up to decide when a pin is ready. m_timing_points
// carries the partial path delays from pin to pin, and what the walk leaves there outlasts it. The
// searches must therefore all finish before the first walk, and the walks before the constraints
// are propagated.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Read whenever the settings change.
CFG_INI_INT s_ccs_passes("dcalc_ccs_passes", 3);
CFG_INI_BOOL s_debug_ccs("dcalc_debug_ccs", false);
// Read once when the library is loaded.
const bool s_disable_merging_first = cfg_is_on("dcalc_disable_timing_point_merging_first", false);
// The first switch governs the merge of the points gathered for constraint arcs, the second the
// merge done on each pin as the walk takes it from its queue.
const bool s_disable_merging_second = cfg_is_on("dcalc_disable_timing_point_merging_second", false);
const bool s_enable_detailed_profiling = cfg_is_on("dcalc_enable_detailed_profiling", false);
const bool s_debug_new_path_algorithm = cfg_is_on("dcalc_debug_new_path_algorithm", false);
const bool s_dump_physical_arcs = cfg_is_on("dcalc_dump_physical_arcs", false);

// The timer of the phase being timed (one for the process).
GEN_STOPWATCH s_phase_timer;

// Restarts the one shared timer, so timed phases cannot nest: a tick() inside a phase would cut
// short the time its tock() reports.
void tick() { s_phase_timer.start(); }

void tock(const std::string& name) {
    // The fraction of a microsecond is cut off: 0.0025 seconds prints as 2500. The flush below
    // makes the line appear before the next phase starts, even if that phase ends the process.
    const long long microseconds = static_cast<long long>(s_phase_timer.elapsed_seconds() * 1e6);
    std::printf("%s took: %lld microseconds\n", name.c_str(), microseconds);
    std::fflush(stdout);
}

// The name a corner's arc dump is filed under: the corner's target model,
// or the per-corner model's own name when the netlist has no corner record.
const char* target_model_name(const DCALC_TIMING_NETLIST_IMPL::CORNER_INFO& corner) {
    // The text belongs to the corner's own data and is only borrowed here, so it must not be kept
    // beyond the life of the corner.
    if (corner.m_corner != nullptr) return corner.m_corner->second.m_target_model.cname();
    return corner.m_per_corner_modules->m_model_name.c_str();
}

// The passes to run: at least one, so that the constraint checks find the
// timing they are computed from.
int ccs_passes() { return std::max(1, s_ccs_passes.get()); }

// The walk asks is_clock_filtered only about edges of these types; an edge of another type is
// never dropped on that ground.
bool is_clock_edge(DCALC_TIMING_TYPE_ENUM type) {
    return type == DCALC_TIMING_TYPE_TCO || type == DCALC_TIMING_TYPE_CLEAR || type == DCALC_TIMING_TYPE_PRESET;
}

// The transitions an arc's delays hold: bit k when the minimum or the
// maximum value of transition k is set.
TAPI_TIMING_EDGE_TRANSITIONS transitions_of(const TAPI_TIMING_EDGE_DELAYS& delays) {
    TAPI_TIMING_EDGE_TRANSITIONS out;
    // Slot k holds the minimum and slot k + 4 the maximum of transition k. With only slot 5 set, k
    // = 1 matches through its maximum and the result is 1 << 1 = 2.
    for (int k = 0; k < 4; ++k) {
        if (delays[static_cast<std::size_t>(k)] != DCALC_TIMING_DATA_INVALID_VALUE ||
            delays[static_cast<std::size_t>(k + 4)] != DCALC_TIMING_DATA_INVALID_VALUE) {
            out.set_bits(static_cast<std::uint8_t>(out.get_bits() | (1u << k)));
        }
    }
    return out;
}

// Up to five fan-out edge ids without allocating.
class EDGE_LIST {
  public:
    // Ids keep their order across the two stores: the first five fill m_inline, and the sixth, at
    // index 5, becomes m_more[0], which operator[] finds as 5 - INLINE. There is no range check,
    // so callers must stay below size().
    void push_back(int id) {
        if (m_size < INLINE) {
            m_inline[m_size] = id;
        } else {
            m_more.push_back(id);
        }
        ++m_size;
    }
    std::size_t size() const { return m_size; }
    int operator[](std::size_t i) const { return i < INLINE ? m_inline[i] : m_more[i - INLINE]; }

  private:
    static constexpr std::size_t INLINE = 5;
    int m_inline[INLINE] = {};
    std::vector<int> m_more;
    std::size_t m_size = 0;
};

}  // namespace

// ================================================================ annotate_timing
bool DCALC_TIMING_NETLIST_IMPL::annotate_timing(std::vector<DCALC_TIMING_ARC>& arcs, bool detailed) {
    // The caller's list is emptied before the early return, so a netlist without registered pins
    // yields false and no stale arcs.
    arcs.clear();
    if (m_registered_pins.empty()) return false;
    m_parallel_driver_counts.clear();
    m_timing_points.clear();
    // The points must be cleared before this block: the pool may go only when each point it
    // allocated is back on its free list. A point still held elsewhere fails the check here
    // instead of outliving its storage.
    if (m_timing_point_pool) {
        const std::size_t free_list_size = m_timing_point_pool->free_count();
        const std::size_t m_num_allocated = m_timing_point_pool->allocated_count();
        DCALC_CHECK(free_list_size == m_num_allocated, "free_list_size == m_num_allocated");
        m_timing_point_pool.reset();
    }
    // The pool is made for a fixed number of corners, hence a new one for each run. The Elmore
    // models are dropped as well, while the transition time and capacitance tables of the corners
    // are left alone.
    if (!m_corners.empty()) m_timing_point_pool = std::make_unique<DCALC_TIMING_POINT::POOL>(ncorners());
    for (CORNER_INFO& corner : m_corners) corner.m_elmore_pi_models_cache.clear();
    // With a lazy callback the configuration is verified at the end of the run instead, after the
    // arcs have been checked and dumped.
    if (!m_lazy_config_callback) verify_configuration();

    annotate_timing_bfs_propagation(arcs, detailed);

    for (const DCALC_TIMING_ARC& arc : arcs) {
        for (const DCALC_TIMING_ARC::CORNER_INFO& corner : arc.corners) {
            // No delay that is no number, or beyond the bounds, reaches a
            // result.
            for (const float delay : corner.delays.m_delays) {
                // Two marker values stand for a delay that is not set, and both are exempt from
                // the bounds test.
                if (delay != DCALC_TIMING_DATA_INVALID_VALUE && delay != DTM_ILLEGAL_FLOAT_DELAY &&
                    !dcalc_within_bounds(delay)) {
                    non_finite_arc("timing", arc.src_pin, arc.dst_pin, "delay", delay);
                }
            }
            // An arc whose transitions lack their delays: the last arc of
            // its path gave none (a cell without delay tables, which a check
            // waiver let into the model), and the command fails.
            if ((arc.transitions.get_bits() & 0xF) != transitions_of(corner.delays).get_bits()) {
                msg_read_failed(ZOLTRA::fmt_sprintf(
                    "arc.transitions == corner.delays.get_transitions(): the timing arc from %s to %s of block %s "
                    "has no delay for some of its transitions, since an arc of its path gives none (a cell of the "
                    "library without delay tables, which a check waiver of load_check_waiver_file let into the "
                    "model, gives such arcs)",
                    get_pin_inst_str(arc.src_pin).c_str(), get_pin_inst_str(arc.dst_pin).c_str(),
                    get_ip_type().cname()));
            }
        }
    }
    // The corners of an arc and m_corners are walked by one index, which is why their sizes must
    // agree. The identifiers are written before the period checks are skipped, so those graphs
    // carry them too.
    if (detailed) {
        for (DCALC_TIMING_ARC& arc : arcs) {
            DCALC_CHECK(m_corners.size() == arc.corners.size(), "m_corners.size() == arc.corners.size()");
            for (std::size_t c = 0; c < arc.corners.size(); ++c) {
                DCALC_TIMING_ARC::CORNER_INFO& corner = arc.corners[c];
                if (!corner.detailed_graph.m_graph) continue;
                auto& graph = corner.detailed_graph.make_writable();
                graph.m_instance_uid = m_uid;
                graph.m_corner_uid = m_corners[c].m_per_corner_modules->m_model_name;
                // The graph of a minimum period or pulse width check starts
                // with the delay-less "HACKS" marker arc, which the graph's own
                // delay propagation cannot cross: its delays cannot be
                // recomputed from it, so it is not compared.
                if (dcalc_propagate::period_type(arc.timing_type)) continue;
                corner.detailed_graph.verify_delays(
                    std::cout, corner.delays, "dcalc_final:", get_timing_type_string(arc.timing_type), 1e-14f, false);
            }
        }
    }
    // One file is written for each corner, holding that corner's view of all the arcs. A file that
    // cannot be opened is passed over, since a debug dump must not fail the run.
    if (s_dump_physical_arcs) {
        for (std::size_t c = 0; c < m_corners.size(); ++c) {
            const std::string name = ZOLTRA::fmt_sprintf("dcalc_phys_graph_%s_netlist_%s.arcs",
                                                         target_model_name(m_corners[c]), m_uid.c_str());
            std::FILE* out = FIO_FILE_SYSTEM::fopen(name.c_str(), "wb");
            if (out == nullptr) continue;
            for (const DCALC_TIMING_ARC& arc : arcs) dump_timing_arc(out, arc, static_cast<int>(c), detailed);
            std::fclose(out);
        }
    }
    // Only the input transition times of the first corner are written, one pin number and value to
    // a line.
    if (s_debug_new_path_algorithm && !m_corners.empty()) {
        const std::string name = "dcalc_" + m_uid + ".trans";
        if (std::FILE* out = FIO_FILE_SYSTEM::fopen(name.c_str(), "wb")) {
            for (const auto& [pin, value] : m_corners[0].m_input_transition_times) {
                std::fprintf(out, "%d %s\n", pin.get_int_data(), value.to_string().c_str());
            }
            std::fclose(out);
        }
    }
    if (m_lazy_config_callback) verify_configuration();
    return !arcs.empty();
}

// ================================================================ the phases
void DCALC_TIMING_NETLIST_IMPL::annotate_timing_bfs_propagation(std::vector<DCALC_TIMING_ARC>& arcs, bool detailed) {
    if (s_enable_detailed_profiling) {
        std::printf("RUNNING NEW PATH ALGORITHM FOR NETLIST: %s %s\n", m_uid.c_str(), get_ip_type().cname());
    }
    DCALC_DETAILED_TIMING_PARMS parms;
    parms.m_detailed = detailed;
    const int num_pin_instances = m_timing_modules->get_num_pin_instances();
    // Both vectors are indexed by the integer id of a pin, so each id used below must be smaller
    // than the number of pin instances.
    KTL_BOOL_VECTOR visited_pins(static_cast<std::uint32_t>(num_pin_instances), false);
    KTL_BOOL_VECTOR pin_is_on_useful_path(static_cast<std::uint32_t>(num_pin_instances), false);
    KTL_HASH_SET_LITE<int> constraint_edges;
    PIN_MAP<DCALC_TIMING_CYCLE_ID> cycle_pins;
    std::vector<DCALC_PORT_ID> bfs_start_pins;
    std::vector<DCALC_TIMING_CYCLE_INFO> cycle_infos;
    PIN_SET constraint_nodes;
    PIN_MAP<unsigned int> num_parents_left;
    POINTS_MAP constraint_points;

    // 1. Constraint identification.
    if (s_enable_detailed_profiling) tick();
    DCALC_CHECK(!m_registered_pins.empty(), "!m_registered_pins.empty()");
    for (const auto& [port_id, direction] : m_registered_pins) {
        if (!direction.is_input()) continue;
        DCALC_CHECK(port_id.get_int_data() < num_pin_instances, "port_id.get_int_data() < num_pin_instances");
        // The visited bits are shared by all inputs, so logic reached from one input is not walked
        // again from the next.
        if (!visited_pins.test(static_cast<std::uint32_t>(port_id.get_int_data()))) {
            identify_constraint_recursive(get_pin_instance(port_id), visited_pins, constraint_edges);
        }
    }
    // The path search reuses these bits and takes a set bit as a pin already done, so they must be
    // cleared first. The range names its last index, 7 for 8 pins; the test for zero keeps 0 - 1
    // from wrapping around.
    visited_pins.assign(0, visited_pins.size() == 0 ? 0 : visited_pins.size() - 1, false);
    if (s_enable_detailed_profiling) tock("CONSTRAINT IDENTIFICATION");

    // 2. Path identification.
    if (s_enable_detailed_profiling) tick();
    // One set of search state serves all the roots, here and in the next phase: the numbering runs
    // on, and a pin settled from an earlier root is not searched again. The path is the stack of
    // the strongly connected component search, which must be empty again whenever a root is
    // finished.
    std::vector<DCALC_PORT_ID> current_path;
    int next_index = 0;
    auto records = std::make_unique<TARJAN_PIN_INFOS>();
    const auto search = [&](DCALC_PORT_ID pin) {
        identify_strongly_connected_recursive(pin, current_path, visited_pins, pin_is_on_useful_path, next_index,
                                              *records, bfs_start_pins, cycle_pins, cycle_infos, num_parents_left);
    };
    for (const auto& [port_id, direction] : m_registered_pins) {
        if (!direction.is_output() || visited_pins.test(static_cast<std::uint32_t>(port_id.get_int_data()))) continue;
        search(port_id);
        DCALC_CHECK(current_path.empty(), "current_path.empty()");
    }
    if (s_enable_detailed_profiling) tock("PATH IDENTIFICATION");

    // 3. The constraint checks whose both pins lie on useful paths.
    if (s_enable_detailed_profiling) tick();
    const DCALC_TIMING_MODULES::FULL_GRAPH& graph = m_timing_modules->get_full_graph();
    // The edges that stay go into a second set because constraint_edges is being iterated.
    KTL_HASH_SET_LITE<int> kept_edges;
    for (const int e : constraint_edges) {
        const auto& edge = graph.get_edges()[static_cast<std::size_t>(e)];
        const DCALC_PORT_ID clock(edge.m_source);
        const DCALC_PORT_ID data(edge.m_target);
        for (const DCALC_PORT_ID p : {clock, data}) {
            // A pin that only feeds a check may lead to no output, so the search above may not
            // have reached it. It is searched now, since its useful-path bit means nothing before
            // that. This can still add start pins, cycles and fan-in counts, so it has to come
            // before the propagation.
            if (visited_pins.test(static_cast<std::uint32_t>(p.get_int_data()))) continue;
            search(p);
            DCALC_CHECK(current_path.size() == 0, "current_path.size() == 0");
        }
        if (pin_is_on_useful_path.test(static_cast<std::uint32_t>(clock.get_int_data())) &&
            pin_is_on_useful_path.test(static_cast<std::uint32_t>(data.get_int_data()))) {
            constraint_nodes.insert(clock);
            constraint_nodes.insert(data);
            kept_edges.insert(e);
        }
    }
    constraint_edges = std::move(kept_edges);
    // The search state is not needed any more and is freed before the propagation. Swapping with
    // an empty vector gives back the storage, which clear() would keep.
    records.reset();
    std::vector<DCALC_PORT_ID>().swap(current_path);
    if (s_enable_detailed_profiling) tock("IDENTIFY CONSTRAINED");

    // 4. Delay propagation, in passes, each with an empty memo.
    if (s_enable_detailed_profiling) tick();
    m_propagation_memo = std::make_unique<DCALC_PROPAGATION_MEMO>();
    // Dropped however the passes end: nothing outside them may use it.
    struct DROP_MEMO {
        // A reference, so that the destructor empties the member itself, also when a pass throws.
        // After a normal end the member is already null and the second reset does nothing.
        std::unique_ptr<DCALC_PROPAGATION_MEMO>& m_memo;
        ~DROP_MEMO() { m_memo.reset(); }
    } drop_memo{m_propagation_memo};
    for (int pass = 0; pass < ccs_passes(); ++pass) {
        m_propagation_memo->clear();
        // The walk uses up the fan-in counts and the cycle records, so each pass needs them as the
        // search left them. A pin with two fan-ins ends a pass at 0; without the copy the next
        // pass would take it to -1 and fail its check.
        const PIN_MAP<unsigned int> saved_parents = num_parents_left;
        const std::vector<DCALC_TIMING_CYCLE_INFO> saved_cycles = cycle_infos;
        // Results of the earlier pass are thrown away, so only the arcs and points of the last
        // pass remain.
        arcs.clear();
        m_timing_points.clear();
        std::vector<DCALC_PORT_ID> serial_bfs_queue;
        std::vector<DCALC_PORT_ID> serial_bfs_next_queue;
        for (const DCALC_PORT_ID start : bfs_start_pins) {
            forward_bfs_propagation(start, pin_is_on_useful_path, num_parents_left, &serial_bfs_queue,
                                    &serial_bfs_next_queue, arcs, cycle_pins, cycle_infos, constraint_nodes, parms);
        }
        // A walk returns only with both queues empty, so the start pins can share them. A pin left
        // over would be timed as part of another start's walk.
        DCALC_CHECK(serial_bfs_queue.empty(), "serial_bfs_queue.empty()");
        DCALC_CHECK(serial_bfs_next_queue.empty(), "serial_bfs_next_queue.empty()");
        bool changed = false;
        for (CORNER_INFO& corner : m_corners) {
            // A corner that recorded nothing keeps the tables it read in this pass. For the others
            // the old tables are emptied first and then swapped, so the new data becomes the input
            // of the next pass and recording starts from empty tables.
            if (corner.m_net_transition_times.empty() && corner.m_pin_caps.empty()) continue;
            corner.m_prev_pass_transition_times = PIN_MAP<TRANSITION_DATA>();
            corner.m_prev_pass_pin_caps = PIN_MAP<CAPACITANCE_DATA>();
            corner.m_elmore_pi_models_cache.clear();
            corner.m_net_transition_times.swap(corner.m_prev_pass_transition_times);
            corner.m_pin_caps.swap(corner.m_prev_pass_pin_caps);
            // Set as soon as a corner recorded any data; the values are not compared with those of
            // the pass before. With a limit of 3 and data recorded in passes 0 and 1 only, pass 2
            // runs and then ends the loop.
            changed = true;
        }
        if (!changed) break;
        num_parents_left = saved_parents;
        cycle_infos = saved_cycles;
        if (s_debug_ccs) msg_vdebug_impl(MSG_D_LEVEL_2, "Completed CCS annotation pass %d", pass);
    }
    m_propagation_memo.reset();
    if (s_enable_detailed_profiling) tock("DELAY PROPAGATION");

    // 5. Constraint propagation.
    if (s_enable_detailed_profiling) tick();
    // This runs once, after the last pass, because it needs the final timing and not that of a
    // pass whose receiver data was still being refined.
    for (const int e : constraint_edges) {
        const auto& edge = graph.get_edges()[static_cast<std::size_t>(e)];
        propagate_constraint(e, get_pin_instance(DCALC_PORT_ID(edge.m_source)),
                             get_pin_instance(DCALC_PORT_ID(edge.m_target)), constraint_nodes, constraint_points,
                             parms);
    }
    for (auto& [pin, points] : constraint_points) {
        // Merging comes before the arcs are made, so points that merge do not each give an arc of
        // their own.
        if (!s_disable_merging_first) dcalc_merge_timing_points(points);
        const DCALC_TIMING_PIN_HANDLE* handle = get_pin_instance(pin);
        for (const DCALC_TIMING_POINT& pt : points) {
            // The pair is the point's source pin followed by the constrained pin. A pair listed in
            // m_clock_data_pairs gets no arc here.
            if (m_clock_data_pairs.exists({pt.m_src_pin.get_int_data(), pin.get_int_data()})) continue;
            create_logical_timing_arc(handle, pt, static_cast<DCALC_TIMING_TYPE_ENUM>(pt.m_path_timing_type), arcs,
                                      parms);
        }
    }
    constraint_points.clear();
    if (s_enable_detailed_profiling) tock("CONSTRAINT PROPAGATION");

    if (s_debug_new_path_algorithm) {
        const std::string name = "dcalc_new_flow_" + m_uid + ".dot";
        if (std::FILE* out = FIO_FILE_SYSTEM::fopen(name.c_str(), "wb")) {
            dump_propagation_to_file(out);
            std::fclose(out);
        }
    }
}

// ================================================================ the breadth-first walk
void DCALC_TIMING_NETLIST_IMPL::forward_bfs_propagation(
    DCALC_PORT_ID start, const KTL_BOOL_VECTOR& pin_is_on_useful_path, PIN_MAP<unsigned int>& num_parents_left,
    std::vector<DCALC_PORT_ID>* serial_bfs_queue, std::vector<DCALC_PORT_ID>* serial_bfs_next_queue,
    std::vector<DCALC_TIMING_ARC>& arcs, const PIN_MAP<DCALC_TIMING_CYCLE_ID>& cycle_pins,
    std::vector<DCALC_TIMING_CYCLE_INFO>& cycle_infos, const PIN_SET& constraint_nodes,
    DCALC_DETAILED_TIMING_PARMS& parms) {
    // Times what can be reached from one start pin. A pin is queued only when its last counted
    // fan-in has delivered its points, so its timing is complete when it is taken out. The counts
    // live across start pins: a pin fed from two starts is passed on during the walk of the
    // second.
    const auto cycle_of = [&](DCALC_PORT_ID pin) {
        const auto it = cycle_pins.find(pin);
        return it == cycle_pins.end() ? DCALC_TIMING_CYCLE_ILLEGAL_ID : it->second;
    };
    if (const DCALC_TIMING_CYCLE_ID c = cycle_of(start); c != DCALC_TIMING_CYCLE_ILLEGAL_ID) {
        // A start pin inside a cycle is skipped when it already has points, when the cycle still
        // waits for fan-ins from outside, or when the cycle has been timed. Otherwise one cycle
        // with several start pins would be timed more than once.
        const auto have = m_timing_points.find(start);
        const DCALC_TIMING_CYCLE_INFO& info = cycle_infos[static_cast<std::size_t>(c)];
        if ((have != m_timing_points.end() && !have->second.empty()) || info.get_num_fanins_remaining() != 0 ||
            info.m_timed) {
            return;
        }
    }
    initialize_timing(get_pin_instance(start), m_timing_points, parms, nullptr);
    // The start goes into the next queue, so the first turn of the loop finds the current one
    // empty and swaps them.
    serial_bfs_next_queue->push_back(start);
    std::vector<DCALC_PORT_ID>* level = serial_bfs_queue;
    std::vector<DCALC_PORT_ID>* next_level = serial_bfs_next_queue;
    for (;;) {
        if (level->empty()) {
            std::swap(level, next_level);
            if (level->empty()) return;
        }
        // Pins of a level are taken last in, first out. The order does not matter, since the
        // fan-in counts and not the queue position make a pin ready.
        const DCALC_PORT_ID in_pin_inst_id = level->back();
        level->pop_back();
        const DCALC_TIMING_CYCLE_ID cur_cycle = cycle_of(in_pin_inst_id);
        if (!s_disable_merging_second) {
            if (auto it = m_timing_points.find(in_pin_inst_id); it != m_timing_points.end()) {
                dcalc_merge_timing_points(it->second);
            }
        }
        // The first pin taken from an untimed cycle has the whole cycle timed at once, with the
        // next queue at hand for the pins to go on with. A pin of a timed cycle falls through and
        // is handled like any other.
        if (cur_cycle != DCALC_TIMING_CYCLE_ILLEGAL_ID && !cycle_infos[static_cast<std::size_t>(cur_cycle)].m_timed) {
            const DCALC_TIMING_CYCLE_INFO* in_cycle_info_ptr = &cycle_infos[static_cast<std::size_t>(cur_cycle)];
            DCALC_CHECK(in_cycle_info_ptr != NULL && in_cycle_info_ptr->get_num_fanins_remaining() == 0,
                        "in_cycle_info_ptr != NULL && in_cycle_info_ptr->get_num_fanins_remaining() == 0");
            time_cycle(start, in_pin_inst_id, cur_cycle, *next_level, arcs, cycle_pins, cycle_infos, constraint_nodes,
                       parms);
            continue;
        }
        DCALC_CHECK(pin_is_on_useful_path.test(in_pin_inst_id.get_int_data()),
                    "pin_is_on_useful_path.test(in_pin_inst_id.get_int_data())");
        const DCALC_TIMING_PIN_HANDLE* cur = get_pin_instance(in_pin_inst_id);
        // In this walk the flag stops no edge: it decides whether the pin gives up its points
        // after its fan-out is done. Constraint pins keep theirs for the constraint propagation,
        // and signal drivers do when the source net delay is skipped.
        bool propagate_net = true;
        if (constraint_nodes.exists(in_pin_inst_id)) {
            propagate_net = false;
        } else if (m_skip_source_net_delay) {
            propagate_net = !cur->is_signal_driver(m_timing_modules);
        }

        // The edges are gathered first because the loop below must know which of them is the last.
        // The fan-in counts must follow the same filters: a pin counted for an edge dropped here
        // would never reach zero and never be queued.
        EDGE_LIST kept;
        if (can_traverse_fanin_pin(in_pin_inst_id)) {
            for (DCALC_MODED_EDGE_ITERATOR it(*cur, this, false); !it.at_end(); ++it) {
                const DCALC_TIMING_TYPE_ENUM type = it.get_edge_info().m_timing_type;
                const DCALC_PORT_ID dst = it.get_pin_id();
                if (!is_propagating_edge(type)) continue;
                if (!pin_is_on_useful_path.test(static_cast<std::uint32_t>(dst.get_int_data()))) continue;
                if (!can_traverse_fanout_pin(dst)) continue;
                if (is_clock_edge(type) && is_clock_filtered(type, in_pin_inst_id, dst)) continue;
                kept.push_back(it.get_edge_id());
            }
        }
        const DCALC_TIMING_MODULES::FULL_GRAPH& graph = m_timing_modules->get_full_graph();
        for (std::size_t i = 0; i < kept.size(); ++i) {
            const int edge_id = kept[i];
            const bool last = i + 1 == kept.size();
            const DCALC_PORT_ID out_pin_inst_id(graph.get_edges()[static_cast<std::size_t>(edge_id)].m_target);
            const DCALC_TIMING_CYCLE_ID dst_cycle = cycle_of(out_pin_inst_id);
            if (dst_cycle != DCALC_TIMING_CYCLE_ILLEGAL_ID) {
                // Edges inside the cycle were covered when it was timed. They use up no count, so
                // the cycle's number of fan-ins may include only edges that enter from outside.
                if (dst_cycle == cur_cycle) continue;
                DCALC_TIMING_CYCLE_INFO& info = cycle_infos[static_cast<std::size_t>(dst_cycle)];
                const int num_parents = info.m_num_fanins_remaining;
                DCALC_CHECK(num_parents > 0, "num_parents > 0");
                --info.m_num_fanins_remaining;
                propagate_timing(edge_id, m_timing_points, parms, last && propagate_net, nullptr);
                // The cycle waits as a whole: with three edges entering it, the first two only
                // leave their points, and the third queues the pin it ends on, which then stands
                // for the cycle.
                if (info.m_num_fanins_remaining == 0) next_level->push_back(out_pin_inst_id);
                continue;
            }
            const auto parents = num_parents_left.find(out_pin_inst_id);
            if (parents == num_parents_left.end()) {
                MSG_INTERNAL_ERROR::report("num_parents_left.exists(out_pin_inst_id)", "DCALC", DCALC_SOURCE_UNIT,
                                           __LINE__);
            }
            // Computed in a signed type, so that one arrival too many gives -1 and fails the check
            // instead of wrapping to a huge count.
            const long long num_parents = static_cast<long long>(parents->second) - 1;
            DCALC_CHECK(num_parents >= 0, "num_parents >= 0");
            parents->second = static_cast<unsigned int>(num_parents);
            // The flag is true only for the last edge of a pin whose points are erased below, when
            // no later edge needs them.
            propagate_timing(edge_id, m_timing_points, parms, last && propagate_net, nullptr);
            if (num_parents == 0) {
                // The last fan-in has just been propagated, so the port holds all its points and
                // its arcs can be made. This cannot wait until the port is taken from the queue
                // and its points are erased.
                if (is_logical_port(out_pin_inst_id)) {
                    create_timing_arcs_at_logical(get_pin_instance(out_pin_inst_id), arcs, m_timing_points, parms);
                }
                next_level->push_back(out_pin_inst_id);
            }
        }
        if (propagate_net) m_timing_points.erase(in_pin_inst_id);
    }
}

// ================================================================ debug output
void DCALC_TIMING_NETLIST_IMPL::dump_propagation_to_file(std::FILE* out) const {
    // Shows only the points still held after the walk, which erased those of most pins as it
    // passed them. Each line runs from the pin where a point's path starts to the pin that holds
    // it, not from one pin to the next.
    std::fprintf(out, "digraph G {\n");
    for (const auto& [pin, points] : m_timing_points) {
        const std::string dst_name = get_pin_inst_str(pin);
        for (const DCALC_TIMING_POINT& pt : points) {
            // The label shows the first corner only, and its two values are empty for a point
            // without corners.
            const std::string transition =
                pt.m_corners.size() > 0 ? pt.m_corners[0].m_out_transition.to_string() : std::string();
            const std::string delay =
                pt.m_corners.size() > 0 ? dcalc_timing_point_delay_text(pt.m_corners[0].m_delay) : std::string();
            std::fprintf(out,
                         "\"%d : %s\" -> \"%d : %s\"[color=black, arrowsize = 0.5, penwidth=0.5, "
                         "label=\"itans:%s,delay:%s\"];\n",
                         pt.m_src_pin.get_int_data(), get_pin_inst_str(pt.m_src_pin).c_str(), pin.get_int_data(),
                         dst_name.c_str(), transition.c_str(), delay.c_str());
        }
    }
    std::fprintf(out, "}\n");
}
