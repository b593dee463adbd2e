// Netlist-wide algorithms at scale: the netlist cookie, the connection graph
// and id renumbering on a netlist of N atoms (three quarters 4-input LUTs,
// one quarter registers with clock, data, enable and clear; 4 connections
// per atom; N = 1M by default).
//
// Each row reports ratio_to_plain_walk: its time per iteration divided by
// one plain LOCAL fanout walk of the same netlist (every atom, every output,
// every member of its fanout list), measured in the same run, so the rows
// compare across machines.
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dd_bench.h"
#include "db/cdb_atom/cdb_atom_connection_graph.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_netlist_cookie.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "platform/dev/cdb_atom_db_view.h"

namespace {

constexpr std::size_t DEFAULT_ATOMS = 1000000;
constexpr unsigned INPUTS_PER_ATOM = 4;

// ---------------------------------------------------------------- the netlist
class BENCH_ATOM : public CDB_ATOM_NODE {
  public:
    explicit BENCH_ATOM(CDB_ATOM_TYPE type) : CDB_ATOM_NODE(INPUTS_PER_ATOM, 1), m_type(type) {}
    void clone_node(MEM_SEGMENT*, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE) override {
        *result = new BENCH_ATOM(m_type);
    }
    bool is_active_high(DB_INPUT_PORT_TYPE) const override { return true; }
    bool has_tie_off_vcc(DB_INPUT_PORT_TYPE) const override { return true; }
    bool has_tie_off_gnd(DB_INPUT_PORT_TYPE) const override { return true; }
    bool has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool floats_high(DB_INPUT_PORT_TYPE) const override { return false; }
    bool float_has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool is_observable(DB_OUTPUT_PORT_TYPE) const override { return false; }
    CDB_ATOM_TYPE get_atom_type() const override { return m_type; }
    CDB_ATOM_BASIC_TYPE get_basic_type() const override { return CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(m_type); }
    CDB_ATOM_OTERM* get_preferred_oterm() override { return get_output_term(0); }
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override { visitor->default_visit(this); }
    const ATOM_BITS& get_legal_bits() const override {
        static const ATOM_BITS bits;
        return bits;
    }

  private:
    CDB_ATOM_TYPE m_type;
};

constexpr DB_INPUT_PORT_TYPE LUT_INPUTS[INPUTS_PER_ATOM] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D};
constexpr DB_INPUT_PORT_TYPE FF_INPUTS[INPUTS_PER_ATOM] = {DB_IPORT_CLK, DB_IPORT_DATAIN, DB_IPORT_ENA,
                                                           DB_IPORT_ACLR};

bool is_register(std::size_t i) { return i % 4 == 3; }

// The source of input `k` of atom `i`: a register's clock is atom 0 (one
// high-fanout net), every other input a pseudo-random earlier atom.
std::size_t source_of(std::size_t i, unsigned k, std::uint64_t& rng) {
    if (is_register(i) && k == 0) return 0;
    rng = rng * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>((rng >> 33) % i);
}

std::unique_ptr<CDB_ATOM_NETLIST> build_netlist(std::size_t n) {
    auto netlist = std::make_unique<CDB_ATOM_NETLIST>();
    std::vector<CDB_ATOM_OTERM*> outputs(n);
    std::uint64_t rng = 1;
    for (std::size_t i = 0; i < n; ++i) {
        const bool reg = is_register(i);
        auto* atom = new BENCH_ATOM(reg ? CDB_ATOM_WYVERNEL_FF_ENUM : CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
        netlist->add_node(atom);
        CDB_ATOM_OTERM* oterm = atom->create_output_term(reg ? DB_OPORT_REGOUT : DB_OPORT_COMBOUT);
        atom->set_unordered_output_term(oterm, 0);
        outputs[i] = oterm;
        const DB_INPUT_PORT_TYPE* types = reg ? FF_INPUTS : LUT_INPUTS;
        for (unsigned k = 0; k < INPUTS_PER_ATOM; ++k) {
            CDB_ATOM_ITERM* iterm = atom->create_input_term(types[k]);
            iterm->set_usage_as(types[k]);
            atom->set_ordered_input_term(iterm, k);
            if (i == 0) {
                iterm->set_vcc();
            } else {
                outputs[source_of(i, k, rng)]->insert_fanout(iterm);
            }
        }
    }
    return netlist;
}

std::size_t walk_netlist(const CDB_ATOM_NETLIST& netlist) {
    std::size_t fanouts = 0;
    for (const CDB_ATOM_NODE* atom : netlist.nodes(CDB_TRAVERSE::LOCAL)) {
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            for (const CDB_ATOM_ITERM* sink : oterm->fanout(CDB_TRAVERSE::LOCAL)) {
                benchmark::DoNotOptimize(sink);
                ++fanouts;
            }
        }
    }
    return fanouts;
}

// ---------------------------------------------------------------- the yardstick
using CLOCK = std::chrono::steady_clock;

double seconds_since(CLOCK::time_point start) {
    return std::chrono::duration<double>(CLOCK::now() - start).count();
}

// One plain LOCAL fanout walk of `netlist`: the best of a few runs.
double plain_walk_seconds(const CDB_ATOM_NETLIST& netlist) {
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const CLOCK::time_point start = CLOCK::now();
        benchmark::DoNotOptimize(walk_netlist(netlist));
        best = std::min(best, seconds_since(start));
    }
    return std::max(best, 1e-9);
}

// Times `step` on a netlist of the benchmark size and reports
// ratio_to_plain_walk.
template <typename STEP>
void run_on_netlist(benchmark::State& state, STEP step) {
    const std::size_t n = dd_bench_size(DEFAULT_ATOMS);
    const std::unique_ptr<CDB_ATOM_NETLIST> netlist = build_netlist(n);
    // Ids 0 .. n - 1, as a design read on its own has them (each row builds
    // its netlist after the ones before took their ids).
    netlist->reindex_ids(0, [](unsigned, unsigned) {});
    const double walk = plain_walk_seconds(*netlist);
    double seconds = 0.0;
    for (auto _ : state) {
        const CLOCK::time_point start = CLOCK::now();
        step(*netlist);
        seconds += seconds_since(start);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    const double per_iteration = seconds / static_cast<double>(std::max<std::int64_t>(1, state.iterations()));
    state.counters["ratio_to_plain_walk"] = per_iteration / walk;
    state.counters["atoms"] = static_cast<double>(n);
}

// ---------------------------------------------------------------- benchmarks
void BM_plain_walk(benchmark::State& state) {
    run_on_netlist(state, [](CDB_ATOM_NETLIST& netlist) { benchmark::DoNotOptimize(walk_netlist(netlist)); });
}

void BM_netlist_cookie(benchmark::State& state) {
    run_on_netlist(state, [](CDB_ATOM_NETLIST& netlist) {
        benchmark::DoNotOptimize(cdb_get_atom_netlist_cookie(&netlist, CDB_TRAVERSE::LOCAL));
    });
}

void BM_connection_graph(benchmark::State& state) {
    run_on_netlist(state, [](CDB_ATOM_NETLIST& netlist) {
        const CDB_ATOM_CONNECTION_GRAPH graph = cdb_atom_make_connection_graph(&netlist, CDB_TRAVERSE::LOCAL);
        benchmark::DoNotOptimize(graph.get_num_edges());
    });
}

// Renumbers every atom, alternating between the id ranges 0 .. n - 1 and
// n .. 2n - 1, so each run moves every atom to a new id.
void BM_reindex_ids(benchmark::State& state) {
    run_on_netlist(state, [](CDB_ATOM_NETLIST& netlist) {
        const auto n = static_cast<CDB_ATOM_ID>(netlist.size(CDB_TRAVERSE::RAW));
        const CDB_ATOM_ID start = netlist.get_node_list().front()->get_id() == 0 ? n : 0;
        std::uint64_t calls = 0;
        netlist.reindex_ids(start, [&calls](unsigned, unsigned) { ++calls; });
        benchmark::DoNotOptimize(calls);
    });
}

BENCHMARK(BM_plain_walk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_netlist_cookie)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_connection_graph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_reindex_ids)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
