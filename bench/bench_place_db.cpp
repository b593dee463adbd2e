// The placement database: what following the atom netlist costs.
//
// N = --size (default 1000000) placed atoms of the synthetic atom design, on
// the logic cells of a synthetic die (20 per tile) with room for twice as
// many. Each benchmark times the same loop with the notification handler
// connected and disconnected in every iteration, and reports the ratio
// connected / disconnected:
//   - BM_place_db_update: a forced rebuild of the index from the root netlist
//     (the handler sees no event; the ratio shows that being connected costs
//     a rebuild nothing);
//   - BM_place_db_moves: 10 * N set_location moves (each atom in turn to the
//     logic cell N ids away and back), each of which the connected handler
//     turns into an index move.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_atom_design.h"
#include "bench/dd_bench.h"
#include "db/place_db/place_db.h"
#include "db/place_db/place_db_ntf_handler.h"
#include "platform/cmp/cmp_facade.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "suite/khd/khd.h"
#include "platform/msg/msg.h"

namespace {

using CLOCK = std::chrono::steady_clock;
constexpr int CELLS_PER_TILE = 20;

// The design database's folder, removed at exit (the design itself is kept
// to the end of the process).
const std::filesystem::path& database_dir() {
    static const FIO_TEMP_DIR s_dir("bench_place_db");
    return s_dir.path();
}

struct BENCH_DESIGN {
    std::size_t n = 0;
    std::unique_ptr<DYGR_SCOPED_DEVICE> device;
    std::filesystem::path dir = database_dir();
    std::unique_ptr<CMP_FACADE> facade;
    std::vector<CDB_ATOM_NODE*> atoms;

    BENCH_DESIGN() {
        msg_set_stderr_echo(false);
        n = dd_bench_size(1000000);
        DYGR_DIE_PARAMS params;
        params.m_lcells_per_tile = CELLS_PER_TILE;
        const double tiles = std::ceil(2.0 * static_cast<double>(n) / CELLS_PER_TILE);
        params.m_x_extent = static_cast<int>(std::ceil(std::sqrt(tiles)));
        params.m_y_extent = params.m_x_extent;
        device = std::make_unique<DYGR_SCOPED_DEVICE>(params);

        std::unique_ptr<CDB_ATOM_NETLIST> netlist = bench_atom::build_netlist(n);
        for (CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::LOCAL)) {
            atom->set_location(DEV_ELEMENT_LCELL, static_cast<unsigned>(atoms.size()));
            atoms.push_back(atom);
        }
        facade = std::make_unique<CMP_FACADE>(dir.string(), "top", "top");
        KHD_ROOT::get().bind_facade(facade.get());
        KHD_ROOT::get()
            .get_design("")
            ->get_partition("|")
            ->get_state(KHD_PARTITION::s_unspecified)
            ->set_atom_netlist(std::move(netlist));
    }
};

BENCH_DESIGN& design() {
    static BENCH_DESIGN* s_design = new BENCH_DESIGN();  // kept until exit
    return *s_design;
}

// Connects or disconnects the database's handler.
void set_connected(bool connected) {
    PLACE_DB::get();
    std::unique_ptr<PLACE_DB_NTFQ_HANDLER>& handler = g_place_db_ntf_handler_tracker->m_handler;
    if (connected && handler == nullptr) handler = std::make_unique<PLACE_DB_NTFQ_HANDLER>();
    if (!connected) handler.reset();
}

template <typename LOOP>
double timed(bool connected, LOOP&& loop) {
    set_connected(connected);
    const CLOCK::time_point start = CLOCK::now();
    loop();
    return std::chrono::duration<double>(CLOCK::now() - start).count();
}

void BM_place_db_update(benchmark::State& state) {
    BENCH_DESIGN& d = design();
    double connected = 0.0;
    double disconnected = 0.0;
    for (auto _ : state) {
        const double c = timed(true, [] { PLACE_DB::get()->update(true); });
        disconnected += timed(false, [] { PLACE_DB::get()->update(true); });
        connected += c;
        state.SetIterationTime(c);
    }
    set_connected(true);
    state.counters["ratio"] = connected / disconnected;
    state.counters["ns_per_atom"] = 1e9 * connected / static_cast<double>(state.iterations() * d.n);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * d.n));
}
BENCHMARK(BM_place_db_update)->UseManualTime()->Unit(benchmark::kMillisecond);

// 10 * N moves: an even number per atom, so that every atom ends where it began.
void move_loop(BENCH_DESIGN& d) {
    const std::size_t moves = 10 * d.n;
    const unsigned n = static_cast<unsigned>(d.n);
    for (std::size_t m = 0; m < moves; ++m) {
        CDB_ATOM_NODE* atom = d.atoms[m % d.n];
        const unsigned gid = atom->get_location_index();
        atom->set_location(DEV_ELEMENT_LCELL, gid < n ? gid + n : gid - n);
    }
}

void BM_place_db_moves(benchmark::State& state) {
    BENCH_DESIGN& d = design();
    double connected = 0.0;
    double disconnected = 0.0;
    for (auto _ : state) {
        const double c = timed(true, [&d] { move_loop(d); });
        disconnected += timed(false, [&d] { move_loop(d); });
        connected += c;
        state.SetIterationTime(c);
    }
    set_connected(true);
    benchmark::DoNotOptimize(PLACE_DB::get()->get_atom(0));
    state.counters["ratio"] = connected / disconnected;
    state.counters["ns_per_move"] = 1e9 * connected / static_cast<double>(state.iterations() * 10 * d.n);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10 * d.n));
}
BENCHMARK(BM_place_db_moves)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
