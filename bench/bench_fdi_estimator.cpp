// The routing delay estimator over a finished sampled body and the test
// analyser of ddb/fdi/test, on a die of N = --size (default 1000000) routing
// elements with the native template graph active:
//   - construction on one thread and on all cores (a TBB arena of that many
//     threads), against one plain parallel pass over the same nodes that
//     only asks the analyser for each node's wire class (the lower bound);
//   - get_delay on 100,000 router-like gid paths of 2 to 8 hops, against the
//     body's get_delay on the same paths.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include "bench/dd_bench.h"
#include "ddb/fdi/fdi_delay_estimator_interface.h"
#include "ddb/fdi/test/fdi_fake_pti_callback.h"
#include "ddb/fdi/test/fdi_sampled_body.h"

namespace {

std::size_t num_paths() { return std::min<std::size_t>(100000, dd_bench_size(1000000) / 10 + 1); }

struct SETUP {
    std::unique_ptr<DYGR_SCOPED_DEVICE> device;
    std::unique_ptr<FDI_FAKE_PTI_CALLBACK> pti;
    std::unique_ptr<FDI_DELAY_ESTIMATOR_INTERFACE> rde;
    std::unique_ptr<FDI_TIMING_MODEL_BODY> body;  // a second finished body, for the baseline
    std::vector<FDI_PATH> paths;

    SETUP() {
        device = std::make_unique<DYGR_SCOPED_DEVICE>(DYGR_DIE_PARAMS::for_element_count(dd_bench_size(1000000)));
        FDI_FAMILY_INFO::get_instance(true, false);
        pti = std::make_unique<FDI_FAKE_PTI_CALLBACK>(route_info());
        pti->set_callback_pointer(pti.get());
        DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().set_active_kind_for_test(2);
        rde = make_estimator();
        body = finished_body();
        const DYGR_ROUTE_INFO& ri = route_info();
        std::mt19937 random(64);
        std::uniform_int_distribution<std::size_t> start(0, ri.get_num_elements() - 1);
        std::uniform_int_distribution<int> hops(2, 8);
        while (paths.size() < num_paths()) {
            unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(start(random)));
            if (pti->class_of(gid) < 0) continue;
            FDI_PATH path;
            path << gid;
            for (int h = hops(random); h > 1; --h) {
                const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gid);
                unsigned next = 0xFFFFFFFFu;
                for (unsigned i = 0; i < re->get_fanout_size() && next == 0xFFFFFFFFu; ++i) {
                    const unsigned to = re->get_fanout_incl_purely_redundant_edges((i + gid) % re->get_fanout_size());
                    if (pti->class_of(to) >= 0) next = to;
                }
                if (next == 0xFFFFFFFFu) break;
                path << next;
                gid = next;
            }
            paths.push_back(path);
        }
    }
    const DYGR_ROUTE_INFO& route_info() const { return *device->get_die().get_route_info(); }
    static std::unique_ptr<FDI_TIMING_MODEL_BODY> finished_body() {
        FDI_SAMPLED_BODY sampled;
        sampled.finish();
        return std::move(sampled.body);
    }
    static std::unique_ptr<FDI_DELAY_ESTIMATOR_INTERFACE> make_estimator() {
        return std::make_unique<FDI_DELAY_ESTIMATOR_INTERFACE>(finished_body().release(), DEV_FAMILY_ENUM(0),
                                                               DEV_SPEED_ENUM(0), static_cast<dat_timing_models>(-1),
                                                               DEV_TIMING_MODEL_ENUM(0));
    }
};

SETUP& setup() {
    static SETUP s;
    return s;
}

// Argument 0 is all the cores this process may run on (a `taskset` mask
// counts), not all the machine's.
int threads_of(const benchmark::State& state) {
    if (state.range(0) != 0) return static_cast<int>(state.range(0));
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void BM_construct(benchmark::State& state) {
    setup();
    tbb::task_arena arena(threads_of(state));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<FDI_TIMING_MODEL_BODY> body = SETUP::finished_body();
        state.ResumeTiming();
        std::unique_ptr<FDI_DELAY_ESTIMATOR_INTERFACE> rde;
        arena.execute([&] {
            rde = std::make_unique<FDI_DELAY_ESTIMATOR_INTERFACE>(body.release(), DEV_FAMILY_ENUM(0), DEV_SPEED_ENUM(0),
                                                                  static_cast<dat_timing_models>(-1),
                                                                  DEV_TIMING_MODEL_ENUM(0));
            benchmark::DoNotOptimize(rde->get_max_wire_class_id());
        });
        // Only the construction is timed: the estimator and the body it
        // owns are released outside.
        state.PauseTiming();
        rde.reset();
        state.ResumeTiming();
    }
    state.counters["threads"] = threads_of(state);
}
BENCHMARK(BM_construct)->Arg(1)->Arg(0)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The lower bound: one parallel pass asking the analyser for every node's
// wire class. The analyser is reached as the construction reaches it, through
// the installed interface: called on the fake's own type, the compiler would
// inline the fake's table read into the loop, which no analyser outside the
// system allows.
void BM_construct_lower_bound(benchmark::State& state) {
    SETUP& s = setup();
    tbb::task_arena arena(threads_of(state));
    const std::size_t n = s.route_info().get_num_elements();
    FDI_PTI_CALLBACK_INTERFACE* const pti = FDI_PTI_CALLBACK_INTERFACE::get_installed();
    for (auto _ : state) {
        std::atomic<long> sum{0};
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<std::size_t>(0, n), [&](const tbb::blocked_range<std::size_t>& r) {
                long local = 0;
                for (std::size_t id = r.begin(); id != r.end(); ++id)
                    local += pti->pti_wire_class(
                        nullptr, dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id)), 0xFFFFFFFFu);
                sum += local;
            });
        });
        benchmark::DoNotOptimize(sum.load());
    }
}
BENCHMARK(BM_construct_lower_bound)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_estimator_get_delay(benchmark::State& state) {
    SETUP& s = setup();
    for (auto _ : state)
        for (const FDI_PATH& p : s.paths) benchmark::DoNotOptimize(s.rde->get_delay(p));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.paths.size()));
}
BENCHMARK(BM_estimator_get_delay)->Unit(benchmark::kMillisecond);

void BM_body_get_delay(benchmark::State& state) {
    SETUP& s = setup();
    for (auto _ : state)
        for (const FDI_PATH& p : s.paths) benchmark::DoNotOptimize(s.body->get_delay(p));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.paths.size()));
}
BENCHMARK(BM_body_get_delay)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
