// The timing-model body's queries on a die of N = --size (default 1000000)
// routing elements, classified by the die-wide classification, with a
// linear delay per class and a switch record per (source class, destination
// class, driver) the die uses: 100,000 router-like gid paths of 2 to 8 hops,
// each hop a fanout of the one before.
//   - get_delay per path, against summing the hops' linear delays from a
//     plain vector in the same run;
//   - get_gid_to_gid_delta for every edge of the paths, against reading the
//     same switch records from a plain std::unordered_map.
// The counter bytes_per_element is the memory of the two gid maps per
// routing element, query_table_bytes_per_element that of the routing-graph
// tables the gid queries make on first use (made before the timing here).
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/fdi/fdi_timing_model_body.h"

namespace {

// 100,000 paths at the default size, fewer on a small die.
std::size_t num_paths() { return std::min<std::size_t>(100000, dd_bench_size(1000000) / 10 + 1); }

struct SETUP {
    std::unique_ptr<DYGR_SCOPED_DEVICE> device;
    std::unique_ptr<FDI_TIMING_MODEL_BODY> body;
    std::vector<std::vector<unsigned>> paths;
    std::vector<FDI_PATH> fdi_paths;
    // Every edge of the paths, in path order, as the baseline's keys are.
    std::vector<std::pair<unsigned, unsigned>> edges;
    std::vector<FDI_DELAY> linear;  // the plain copy, by gid index
    std::unordered_map<std::uint64_t, FDI_DELAY> switches;
    std::size_t num_elements = 0;

    static std::uint64_t key(int src, int dst, std::int16_t driver) {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(src)) << 40) ^
               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(dst)) << 16) ^ static_cast<std::uint16_t>(driver);
    }

    SETUP() {
        device = std::make_unique<DYGR_SCOPED_DEVICE>(DYGR_DIE_PARAMS::for_element_count(dd_bench_size(1000000)));
        FDI_FAMILY_INFO::get_instance(true, false);
        const FDI_FAKE_DIE_INFO die(false, false, false, false);
        body = std::make_unique<FDI_TIMING_MODEL_BODY>(die.m_wire_classifications, die.m_gid_index_to_wc_map,
                                                       die.m_wire_fragging_classifications,
                                                       die.m_gid_index_to_wf_wc_id_map, DAT_SLOW_MODEL);
        const DYGR_ROUTE_INFO& ri = *device->get_die().get_route_info();
        num_elements = ri.get_num_elements();
        const auto& classes = body->m_wire_class_info;
        for (std::size_t c = 0; c < classes.size(); ++c) {
            const float d = 1e-12f * static_cast<float>(c + 1);
            for (int power = 0; power < 2; ++power)
                body->set_linear_delay(static_cast<int>(c), static_cast<CDB_PWR_TILE_SETTING_ENUM>(power),
                                       FDI_TAPI_DELAY{d, d, d, d});
            for (int pos = 0; pos <= classes[c].length; ++pos) {
                const float r = classes[c].length == 0 ? 1.0f : 0.5f + 0.5f * pos / classes[c].length;
                body->set_positional_delay_per_wf_wc(static_cast<int>(c), pos, FDI_TAPI_DELAY{0, 0, r, r},
                                                     DEV_DIRECTION_NONE);
            }
        }
        const FDI_FAMILY_INFO& family = *body->m_fdi_family_info;
        for (std::size_t id = 0; id < num_elements; ++id) {
            const DEV_GLOBAL_ID gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(gid);
            for (unsigned i = 0; i < re->get_fanout_size(); ++i) {
                const DEV_GLOBAL_ID to = re->get_fanout_incl_purely_redundant_edges(i);
                const FDI_DRIVER_TYPE_WRAPPER driver =
                    family.get_load_driver_type(gid, static_cast<int>(i), nullptr, false);
                const int src = body->get_wire_class_for_gid(gid);
                const int dst = body->get_wire_class_for_gid(to);
                const FDI_DELAY d(2e-12f);
                body->m_switch_delay[FDI_SWITCH_ID(src, dst, driver)] = d;
                switches[key(src, dst, driver.m_model_id)] = d;
            }
            linear.push_back(body->m_linear_delay_for_wire_class[body->get_wire_class_for_gid(gid)]);
        }
        body->set_ddb_is_fully_sampled();

        std::mt19937 random(62);
        std::uniform_int_distribution<std::size_t> start(0, num_elements - 1);
        std::uniform_int_distribution<int> hops(2, 8);
        while (paths.size() < num_paths()) {
            std::vector<unsigned> path{dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(start(random)))};
            const int want = hops(random);
            while (static_cast<int>(path.size()) < want) {
                const DYGR_ROUTE_ELEMENT* re = ri.get_route_element(path.back());
                if (re->get_fanout_size() == 0) break;
                path.push_back(re->get_fanout_incl_purely_redundant_edges(
                    static_cast<unsigned>(random() % re->get_fanout_size())));
            }
            if (static_cast<int>(path.size()) < 2) continue;
            FDI_PATH fdi_path;
            for (unsigned gid : path) fdi_path << gid;
            fdi_paths.push_back(fdi_path);
            for (std::size_t i = 1; i < path.size(); ++i) edges.emplace_back(path[i - 1], path[i]);
            paths.push_back(std::move(path));
        }
        // The first gid query makes the body's routing-graph tables.
        benchmark::DoNotOptimize(body->get_gid_to_gid_delta(paths[0][0], paths[0][1], 0xFFFFFFFFu, 0xFFFFFFFFu, true));
    }
};

SETUP& setup() {
    static SETUP s_setup;
    return s_setup;
}

void BM_fdi_get_delay(benchmark::State& state) {
    SETUP& s = setup();
    const FDI_TIMING_MODEL& model = *s.body;
    for (auto _ : state) {
        float sum = 0;
        for (const FDI_PATH& path : s.fdi_paths) sum += model.get_delay(path)[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.fdi_paths.size()));
    state.counters["bytes_per_element"] =
        static_cast<double>(
            (s.body->m_gid_index_to_wc_map.capacity() + s.body->m_gid_index_to_wf_wc_id_map.capacity()) * sizeof(int)) /
        static_cast<double>(s.num_elements);
    state.counters["query_table_bytes_per_element"] =
        static_cast<double>(s.body->get_query_table_bytes()) / static_cast<double>(s.num_elements);
}
BENCHMARK(BM_fdi_get_delay)->Unit(benchmark::kMillisecond);

void BM_fdi_get_delay_baseline_plain_sum(benchmark::State& state) {
    SETUP& s = setup();
    for (auto _ : state) {
        float sum = 0;
        for (const auto& path : s.paths) {
            FDI_DELAY d(0.0f);
            for (unsigned gid : path) d += s.linear[gid & 0x7FFFFFFFu];
            sum += d[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.paths.size()));
}
BENCHMARK(BM_fdi_get_delay_baseline_plain_sum)->Unit(benchmark::kMillisecond);

void BM_fdi_gid_to_gid_delta(benchmark::State& state) {
    SETUP& s = setup();
    const FDI_TIMING_MODEL& model = *s.body;
    for (auto _ : state) {
        float sum = 0;
        for (const auto& [from, to] : s.edges)
            sum += model.get_gid_to_gid_delta(from, to, 0xFFFFFFFFu, 0xFFFFFFFFu, true)[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * s.edges.size()));
}
BENCHMARK(BM_fdi_gid_to_gid_delta)->Unit(benchmark::kMillisecond);

void BM_fdi_gid_to_gid_delta_baseline_unordered_map(benchmark::State& state) {
    SETUP& s = setup();
    const FDI_FAMILY_INFO& family = *s.body->m_fdi_family_info;
    const DYGR_ROUTE_INFO& ri = *s.device->get_die().get_route_info();
    // The same records, keyed by the classes of the edge and its driver.
    std::vector<std::uint64_t> keys;
    for (const auto& [from, to] : s.edges) {
        const int index = ri.get_route_element(from)->find_fanout_edge(to);
        keys.push_back(SETUP::key(s.body->get_wire_class_for_gid(from), s.body->get_wire_class_for_gid(to),
                                  family.get_load_driver_type(from, index, nullptr, false).m_model_id));
    }
    for (auto _ : state) {
        float sum = 0;
        for (std::uint64_t k : keys) sum += s.switches.find(k)->second[0];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_fdi_gid_to_gid_delta_baseline_unordered_map)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
