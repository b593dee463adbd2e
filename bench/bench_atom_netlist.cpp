// The atom netlist at scale: building a netlist of N atoms (three quarters
// 4-input LUTs, one quarter registers with clock, data, enable and clear; 4
// connections per atom), walking every fanout, and destroying it. Each phase
// runs on the real netlist and, in the same program, on a hand-written lower
// bound: the same records (atoms with their terminal-pointer arrays, input
// terminals with source and neighbour links, outputs heading intrusive
// fanout lists) without notifiers, id map, atom list, guards or traits. The
// ratio of the two rows is the cost of the netlist's bookkeeping.
//
// Counters: bytes_per_atom and bytes_per_terminal are the heap in use after
// building, divided by the atoms and by the terminals (5 per atom).
//
// The last pair shows the slot-count skip of the notifiers: emitting an
// event nobody listens to, with the skip and with the facility's call.
//
// The BM_hier_* rows run on a hierarchical design of the same N leaf atoms:
// the top netlist holds K blackboxes, each child K blackboxes of its own, and
// each grandchild N/K^2 leaves between an input and an output boundary port
// (K = 32 at 1M atoms); the boxes of a level are chained output to input.
// Each row reports ratio_to_flat_local_walk: its time per iteration divided
// by one LOCAL fanout walk of the flat N-atom netlist, measured in the same
// run, so the rows compare across machines.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_atom_design.h"
#include "bench/dd_bench.h"
#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_notifier.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "ktl/ktl_small_vector.h"
#include "platform/dev/cdb_atom_db_view.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"

namespace {

using namespace bench_atom;

std::size_t heap_in_use() { return mallinfo2().uordblks; }

// ---------------------------------------------------------------- the lower bound
struct LB_ATOM;
struct LB_OTERM;
struct LB_ITERM {
    LB_ATOM* m_node;
    LB_OTERM* m_source = nullptr;
    LB_ITERM* m_prev = nullptr;
    LB_ITERM* m_next = nullptr;
    std::uint32_t m_flags = 0;
    std::uint32_t m_port;
    bool m_connected = false;
};
struct LB_OTERM {
    LB_ATOM* m_node;
    LB_ITERM* m_first = nullptr;
    LB_ITERM* m_last = nullptr;
    std::uint32_t m_flags = 0;
    std::uint32_t m_port;
    std::int32_t m_count = 0;
    void insert(LB_ITERM* iterm) {
        if (m_first == nullptr) {
            m_first = iterm;
        } else {
            iterm->m_prev = m_last;
            m_last->m_next = iterm;
        }
        m_last = iterm;
        iterm->m_source = this;
        iterm->m_connected = true;
        ++m_count;
    }
    ~LB_OTERM() {
        for (LB_ITERM* i = m_first; i != nullptr;) {
            LB_ITERM* next = i->m_next;
            i->m_source = nullptr;
            i->m_prev = nullptr;
            i->m_next = nullptr;
            i->m_connected = false;
            i = next;
        }
    }
};
struct LB_ATOM {
    explicit LB_ATOM(std::uint32_t id) : m_id(id) {}
    LB_ATOM(const LB_ATOM&) = delete;
    LB_ATOM& operator=(const LB_ATOM&) = delete;
    std::uint32_t m_id;
    std::uint32_t m_flags = 0;
    KTL_SMALL_VECTOR<LB_ITERM*> m_fanin;
    KTL_SMALL_VECTOR<LB_OTERM*> m_fanout;
    ~LB_ATOM() {
        for (LB_ITERM* i : m_fanin) {
            if (i->m_source != nullptr) {
                LB_OTERM* s = i->m_source;
                if (i->m_prev != nullptr) i->m_prev->m_next = i->m_next;
                if (i->m_next != nullptr) i->m_next->m_prev = i->m_prev;
                if (s->m_first == i) s->m_first = i->m_next;
                if (s->m_last == i) s->m_last = i->m_prev;
                --s->m_count;
            }
            delete i;
        }
        for (LB_OTERM* o : m_fanout) delete o;
    }
};
using LB_NETLIST = std::vector<LB_ATOM*>;

LB_NETLIST build_lower_bound(std::size_t n) {
    LB_NETLIST atoms(n);
    std::uint64_t rng = 1;
    for (std::size_t i = 0; i < n; ++i) {
        auto* atom = new LB_ATOM(static_cast<std::uint32_t>(i));
        atoms[i] = atom;
        atom->m_fanin.resize(INPUTS_PER_ATOM, nullptr);
        atom->m_fanout.push_back(new LB_OTERM{atom, nullptr, nullptr, 0, is_register(i) ? 10u : 9u});
        const DB_INPUT_PORT_TYPE* types = is_register(i) ? FF_INPUTS : LUT_INPUTS;
        for (unsigned k = 0; k < INPUTS_PER_ATOM; ++k) {
            auto* iterm = new LB_ITERM{atom, nullptr, nullptr, nullptr, 0, static_cast<std::uint32_t>(types[k])};
            atom->m_fanin[k] = iterm;
            if (i == 0) {
                iterm->m_connected = true;
            } else {
                atoms[source_of(i, k, rng)]->m_fanout[0]->insert(iterm);
            }
        }
    }
    return atoms;
}

std::size_t walk_lower_bound(const LB_NETLIST& atoms) {
    std::size_t fanouts = 0;
    for (const LB_ATOM* atom : atoms) {
        for (const LB_OTERM* oterm : atom->m_fanout) {
            for (const LB_ITERM* sink = oterm->m_first; sink != nullptr; sink = sink->m_next) {
                benchmark::DoNotOptimize(sink);
                ++fanouts;
            }
        }
    }
    return fanouts;
}

void destroy_lower_bound(LB_NETLIST& atoms) {
    for (LB_ATOM* atom : atoms) delete atom;
    atoms.clear();
}

template <typename ATOM, typename ITERM, typename OTERM>
void set_memory_counters(benchmark::State& state, std::size_t n, std::size_t bytes) {
    state.counters["sizeof_atom"] = sizeof(ATOM);
    state.counters["sizeof_iterm"] = sizeof(ITERM);
    state.counters["sizeof_oterm"] = sizeof(OTERM);
    state.counters["bytes_per_atom"] = static_cast<double>(bytes) / static_cast<double>(n);
    state.counters["bytes_per_terminal"] = static_cast<double>(bytes) / static_cast<double>(n * (INPUTS_PER_ATOM + 1));
}

// ---------------------------------------------------------------- the hierarchical design
// One LOCAL fanout walk of the flat netlist of `n` atoms: the best of a few
// runs, measured once per size and program run.
double flat_local_walk_seconds(std::size_t n) {
    static std::size_t s_size = 0;
    static double s_seconds = 0.0;
    if (s_size != n) {
        s_seconds = best_walk_seconds(*build_netlist(n));
        s_size = n;
    }
    return s_seconds;
}

void set_ratio_counter(benchmark::State& state, double seconds, std::size_t n) {
    const double per_iteration = seconds / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["ratio_to_flat_local_walk"] = per_iteration / flat_local_walk_seconds(n);
}

struct HIER_DESIGN {
    HDB_NAMESPACE* name_space = nullptr;
    // Children first, so that tearing down unlinks from the top: the top
    // netlist is destroyed first (its blackboxes unlink their children), then
    // the levels below.
    std::vector<std::unique_ptr<CDB_ATOM_NETLIST>> netlists;
    std::vector<CDB_ATOM_NETLIST*> leaf_netlists;
    CDB_ATOM_NETLIST* top = nullptr;
    std::size_t leaves = 0;

    HIER_DESIGN() = default;
    HIER_DESIGN(const HIER_DESIGN&) = delete;
    HIER_DESIGN& operator=(const HIER_DESIGN&) = delete;
    ~HIER_DESIGN() {
        for (auto it = netlists.rbegin(); it != netlists.rend(); ++it) it->reset();
        delete name_space;
    }
};

HDB_INSTANCE_NAME* bench_name(HIER_DESIGN& design, const std::string& path) {
    return HDB_INSTANCE_NAME::create_name(design.name_space->get_action_pt_tree(), path.c_str(), 0, 0,
                                          design.name_space->get_source_components(), true);
}

// The input port "in" (its output drives the netlist's logic) and the output
// port "out" (its input is driven by the logic).
CDB_ATOM_OTERM* add_input_port(HIER_DESIGN& design, CDB_ATOM_NETLIST& netlist, const std::string& path) {
    auto* port = new CDB_ATOM_BOUNDARY_PORT(bench_name(design, path + "|in"));
    port->create_atom_info();
    port->set_bit(CDB_ATOM_BITS_IS_INPUT);
    CDB_ATOM_OTERM* oterm = port->create_output_term(CDB_ATOM_BOUNDARY_PORT::OUTPUT_TYPE);
    port->set_output_term_by_type(oterm, CDB_ATOM_BOUNDARY_PORT::OUTPUT_TYPE, 0);
    netlist.add_node(port);
    return oterm;
}

CDB_ATOM_ITERM* add_output_port(HIER_DESIGN& design, CDB_ATOM_NETLIST& netlist, const std::string& path) {
    auto* port = new CDB_ATOM_BOUNDARY_PORT(bench_name(design, path + "|out"));
    port->create_atom_info();
    port->set_bit(CDB_ATOM_BITS_IS_OUTPUT);
    CDB_ATOM_ITERM* iterm = port->create_input_term(CDB_ATOM_BOUNDARY_PORT::INPUT_TYPE);
    iterm->set_usage_as(CDB_ATOM_BOUNDARY_PORT::INPUT_TYPE);
    port->set_input_term_by_type(iterm, CDB_ATOM_BOUNDARY_PORT::INPUT_TYPE, 0);
    netlist.add_node(port);
    return iterm;
}

// A blackbox with ports "in" and "out" in `parent`, linked to `child`;
// `driver` drives its input. Returns its output.
CDB_ATOM_OTERM* add_box(CDB_ATOM_NETLIST& parent, CDB_ATOM_NETLIST& child, CDB_ATOM_OTERM* driver) {
    auto* box = new CDB_ATOM_BLACKBOX();
    box->create_atom_info();
    CDB_ATOM_ITERM* in = box->create_input_term(DB_IPORT_DATAIN);
    CDB_ATOM_OTERM* out = box->create_output_term(DB_OPORT_REGOUT);
    box->set_port_by_name("in", in, nullptr);
    box->set_port_by_name("out", nullptr, out);
    parent.add_node(box);
    box->set_child_netlist(&child);
    driver->insert_fanout(in);
    return out;
}

// The leaves of one grandchild: like the flat netlist, but every source is
// an earlier leaf or the input port.
void add_leaves(CDB_ATOM_NETLIST& netlist, std::size_t count, CDB_ATOM_OTERM* in, CDB_ATOM_ITERM* out,
                std::uint64_t& rng) {
    std::vector<CDB_ATOM_OTERM*> outputs;
    outputs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        BENCH_ATOM* const atom = add_bench_atom(netlist, i, true);
        for (unsigned k = 0; k < INPUTS_PER_ATOM; ++k) {
            (i == 0 ? in : outputs[source_of(i, k, rng)])->insert_fanout(atom->get_input_term(k));
        }
        outputs.push_back(atom->get_output_term(0));
    }
    outputs.back()->insert_fanout(out);
}

std::unique_ptr<HIER_DESIGN> build_hier_design(std::size_t n) {
    auto design = std::make_unique<HIER_DESIGN>();
    design->name_space = HDB_NAMESPACE::create("bench", "top");
    const std::size_t k =
        std::clamp<std::size_t>(static_cast<std::size_t>(std::cbrt(static_cast<double>(n)) / 3.0), 2, 32);
    const std::size_t per_leaf_netlist = std::max<std::size_t>(2, n / (k * k));
    std::uint64_t rng = 1;

    auto top = std::make_unique<CDB_ATOM_NETLIST>();
    top->set_namespace(design->name_space);
    CDB_ATOM_OTERM* signal = add_input_port(*design, *top, "top");
    std::vector<std::unique_ptr<CDB_ATOM_NETLIST>> middles;
    std::vector<std::unique_ptr<CDB_ATOM_NETLIST>> leaves;
    for (std::size_t m = 0; m < k; ++m) {
        const std::string mpath = "m" + std::to_string(m);
        auto middle = std::make_unique<CDB_ATOM_NETLIST>();
        middle->set_namespace(design->name_space);
        CDB_ATOM_OTERM* inner = add_input_port(*design, *middle, mpath);
        for (std::size_t g = 0; g < k; ++g) {
            const std::string gpath = mpath + "|g" + std::to_string(g);
            auto leaf = std::make_unique<CDB_ATOM_NETLIST>();
            leaf->set_namespace(design->name_space);
            CDB_ATOM_OTERM* in = add_input_port(*design, *leaf, gpath);
            CDB_ATOM_ITERM* out = add_output_port(*design, *leaf, gpath);
            add_leaves(*leaf, per_leaf_netlist, in, out, rng);
            design->leaves += per_leaf_netlist;
            inner = add_box(*middle, *leaf, inner);
            design->leaf_netlists.push_back(leaf.get());
            leaves.push_back(std::move(leaf));
        }
        inner->insert_fanout(add_output_port(*design, *middle, mpath));
        signal = add_box(*top, *middle, signal);
        middles.push_back(std::move(middle));
    }
    signal->insert_fanout(add_output_port(*design, *top, "top"));

    for (auto& leaf : leaves) design->netlists.push_back(std::move(leaf));
    for (auto& middle : middles) design->netlists.push_back(std::move(middle));
    design->top = top.get();
    design->netlists.push_back(std::move(top));
    return design;
}

std::size_t flatten_atoms(const CDB_ATOM_NETLIST& top) {
    std::size_t atoms = 0;
    for (const CDB_ATOM_NODE* atom : top.nodes(CDB_TRAVERSE::FLATTEN)) {
        benchmark::DoNotOptimize(atom);
        ++atoms;
    }
    return atoms;
}

std::size_t flatten_fanouts(const CDB_ATOM_NETLIST& top) { return walk_netlist(top, CDB_TRAVERSE::FLATTEN); }

std::size_t flatten_sources(const CDB_ATOM_NETLIST& top) {
    std::size_t sources = 0;
    for (const CDB_ATOM_NODE* atom : top.nodes(CDB_TRAVERSE::FLATTEN)) {
        for (const CDB_ATOM_ITERM* iterm : atom->citerms()) {
            const CDB_ATOM_OTERM* source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
            benchmark::DoNotOptimize(source);
            sources += source != nullptr ? 1 : 0;
        }
    }
    return sources;
}

template <typename WALK>
void run_hier_walk(benchmark::State& state, WALK walk, const char* counter) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    const std::unique_ptr<HIER_DESIGN> design = build_hier_design(n);
    flat_local_walk_seconds(n);
    std::size_t items = 0;
    double seconds = 0.0;
    for (auto _ : state) {
        const CLOCK::time_point start = CLOCK::now();
        items = walk(*design->top);
        seconds += seconds_since(start);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * items));
    state.counters[counter] = static_cast<double>(items);
    state.counters["leaf_atoms"] = static_cast<double>(design->leaves);
    set_ratio_counter(state, seconds, n);
}

void BM_hier_flatten_atoms(benchmark::State& state) { run_hier_walk(state, flatten_atoms, "atoms"); }
void BM_hier_flatten_fanouts(benchmark::State& state) { run_hier_walk(state, flatten_fanouts, "fanouts"); }
void BM_hier_flatten_sources(benchmark::State& state) { run_hier_walk(state, flatten_sources, "sources"); }

// check_netlist of every netlist of the hierarchy.
void BM_hier_check_netlist(benchmark::State& state) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    const std::unique_ptr<HIER_DESIGN> design = build_hier_design(n);
    flat_local_walk_seconds(n);
    double seconds = 0.0;
    for (auto _ : state) {
        const CLOCK::time_point start = CLOCK::now();
        for (const std::unique_ptr<CDB_ATOM_NETLIST>& netlist : design->netlists) {
            std::ostringstream findings;
            if (!netlist->check_netlist(findings)) {
                std::fprintf(stderr, "check_netlist failed on the benchmark design:\n%s", findings.str().c_str());
                std::abort();
            }
        }
        seconds += seconds_since(start);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * design->leaves));
    state.counters["netlists"] = static_cast<double>(design->netlists.size());
    set_ratio_counter(state, seconds, n);
}

// Every leaf netlist's atom set changes (one atom added and removed again),
// then each rebuilds its name caches.
void BM_hier_cache_names_after_change(benchmark::State& state) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    const std::unique_ptr<HIER_DESIGN> design = build_hier_design(n);
    flat_local_walk_seconds(n);
    double seconds = 0.0;
    for (auto _ : state) {
        const CLOCK::time_point start = CLOCK::now();
        for (CDB_ATOM_NETLIST* leaf : design->leaf_netlists) {
            cdb_atom_test::TEST_ATOM extra(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, INPUTS_PER_ATOM, 1,
                                           cdb_atom_test::TEST_ATOM_KIND::BARE);
            leaf->add_node(&extra);
            leaf->remove_node(extra);
            leaf->cache_names();
            benchmark::DoNotOptimize(leaf->get_boundary_port("in"));
        }
        seconds += seconds_since(start);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * design->leaves));
    set_ratio_counter(state, seconds, n);
}

// ---------------------------------------------------------------- benchmarks
void BM_build_netlist(benchmark::State& state) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use();
        std::unique_ptr<CDB_ATOM_NETLIST> netlist = build_netlist(n);
        state.PauseTiming();
        bytes = heap_in_use() - before;
        netlist.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    set_memory_counters<BENCH_ATOM, CDB_ATOM_ITERM, CDB_ATOM_OTERM>(state, n, bytes);
}

void BM_build_lower_bound(benchmark::State& state) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t before = heap_in_use();
        LB_NETLIST atoms = build_lower_bound(n);
        state.PauseTiming();
        bytes = heap_in_use() - before;
        destroy_lower_bound(atoms);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    set_memory_counters<LB_ATOM, LB_ITERM, LB_OTERM>(state, n, bytes);
}

void BM_walk_netlist(benchmark::State& state) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    const std::unique_ptr<CDB_ATOM_NETLIST> netlist = build_netlist(n);
    std::size_t fanouts = 0;
    for (auto _ : state) fanouts = walk_netlist(*netlist);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fanouts));
    state.counters["fanouts"] = static_cast<double>(fanouts);
}

void BM_walk_lower_bound(benchmark::State& state) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    LB_NETLIST atoms = build_lower_bound(n);
    std::size_t fanouts = 0;
    for (auto _ : state) fanouts = walk_lower_bound(atoms);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * fanouts));
    state.counters["fanouts"] = static_cast<double>(fanouts);
    destroy_lower_bound(atoms);
}

void BM_destroy_netlist(benchmark::State& state) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CDB_ATOM_NETLIST> netlist = build_netlist(n);
        state.ResumeTiming();
        netlist.reset();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_destroy_lower_bound(benchmark::State& state) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    for (auto _ : state) {
        state.PauseTiming();
        LB_NETLIST atoms = build_lower_bound(n);
        state.ResumeTiming();
        destroy_lower_bound(atoms);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

// Emission of an event nobody listens to.
void BM_emit_without_slots_skipped(benchmark::State& state) {
    DCL_SIGNAL<void(const CDB_ATOM_NODE&, const CDB_ATOM_ITERM&)> signal;
    cdb_atom_test::TEST_ATOM atom(CDB_ATOM_WYVERNEL_FF_ENUM, INPUTS_PER_ATOM, 1, cdb_atom_test::TEST_ATOM_KIND::BARE);
    std::unique_ptr<CDB_ATOM_ITERM> iterm(atom.create_input_term(DB_IPORT_DATAIN));
    for (auto _ : state) {
        signal(atom, *iterm);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

// An atom event through the emitters' path (the gate's suppression byte and
// slot count, inline) while nobody listens.
void BM_atom_emit_without_slots(benchmark::State& state) {
    cdb_atom_test::TEST_ATOM atom(CDB_ATOM_WYVERNEL_FF_ENUM, INPUTS_PER_ATOM, 1, cdb_atom_test::TEST_ATOM_KIND::BARE);
    std::unique_ptr<CDB_ATOM_ITERM> iterm(atom.create_input_term(DB_IPORT_DATAIN));
    for (auto _ : state) {
        cdb_atom_emit<CDB_ATOM_OBS::POST_ITERM_ADDED>(atom, *iterm);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_emit_without_slots_facility(benchmark::State& state) {
    DCL_SIGNAL<void(const CDB_ATOM_NODE&, const CDB_ATOM_ITERM&)> signal;
    cdb_atom_test::TEST_ATOM atom(CDB_ATOM_WYVERNEL_FF_ENUM, INPUTS_PER_ATOM, 1, cdb_atom_test::TEST_ATOM_KIND::BARE);
    std::unique_ptr<CDB_ATOM_ITERM> iterm(atom.create_input_term(DB_IPORT_DATAIN));
    for (auto _ : state) {
        signal.emit_unconditionally(atom, *iterm);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_build_netlist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_build_lower_bound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_walk_netlist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_walk_lower_bound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_destroy_netlist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_destroy_lower_bound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hier_flatten_atoms)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hier_flatten_fanouts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hier_flatten_sources)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hier_check_netlist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_hier_cache_names_after_change)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_emit_without_slots_skipped);
BENCHMARK(BM_atom_emit_without_slots);
BENCHMARK(BM_emit_without_slots_facility);

}  // namespace

DD_BENCH_MAIN();
