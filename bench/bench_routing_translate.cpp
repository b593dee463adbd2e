// The JD routing translator over a synthetic jadeon die.
//
//   BM_traverse/threads:N          full traverse of a routing store of --size CRF edges (default
//                                  1,000,000; every wire of the die routed once, breadth first
//                                  from the logic-cell outputs) into a fresh chip
//   BM_emulator_lookups/threads:N  the baseline: one plain parallel pass over the same pairs
//                                  doing only the emulator lookups (emulator ids, edge cursor,
//                                  the multiplexer's configuration)
//   BM_power_down/threads:N        disable_unused_routing_muxes over the generated routing-mux
//                                  tree of a die sized to --size instances, into a fresh chip
//   BM_tree_walk/threads:N         the baseline: a plain parallel walk of that tree, one task per
//                                  top-level block, reading each instance's intent and sel
//
// N is 1 and all cores; chips are made outside the timed part. Items are
// edges (traverse) or instances (power-down).
#include <tbb/blocked_range.h>
#include <tbb/enumerable_thread_specific.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_for_each.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "bench/dd_bench.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2_routing/u2b2_jd_routing.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dygr/dygr_kdl.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

constexpr std::size_t DEFAULT_EDGES = 1000000;
// Generated routing-mux instances per tile of the default die.
constexpr std::size_t INSTANCES_PER_TILE = 25;
constexpr std::size_t WIRES_PER_TILE = 16;

// A jadeon die of about `tiles` tiles, its routing-mux device and a translator.
struct CONTEXT {
    explicit CONTEXT(std::size_t tiles)
        : m_device(for_tiles(tiles), DEV_DEVICE_SYN_J300), m_ri(m_device.get_die().get_route_info()) {
        DBCM_DEVICE_BUILDER b;
        b.add_generated_routing_mux_blocks(*m_ri);
        m_dbcm = b.build();
        m_translator = std::make_unique<U2B2_JD_ROUTING>(m_ri, *m_dbcm);
        m_translator->load_translation();
    }
    static DYGR_DIE_PARAMS for_tiles(std::size_t tiles) {
        DYGR_DIE_PARAMS p;
        int side = 1;
        while (static_cast<std::size_t>(side) * static_cast<std::size_t>(side) < tiles) ++side;
        p.m_x_extent = side;
        p.m_y_extent = side;
        return p;
    }

    DYGR_SCOPED_DEVICE m_device;
    const DYGR_ROUTE_INFO* m_ri;
    std::unique_ptr<DBCM_DEVICE> m_dbcm;
    std::unique_ptr<U2B2_JD_ROUTING> m_translator;
};

// The traversal's die, store and pairs.
struct TRAVERSE_CONTEXT : CONTEXT {
    explicit TRAVERSE_CONTEXT(std::size_t edges) : CONTEXT((edges + WIRES_PER_TILE - 1) / WIRES_PER_TILE) {
        m_routing.attach_atom_netlist(&m_netlist, CDB_TRAVERSE::LOCAL);
        std::vector<char> used(m_ri->get_num_elements(), 0);
        std::deque<std::pair<int, DEV_GLOBAL_ID>> queue;
        for (std::size_t id = 0; id < m_ri->get_num_elements(); ++id) {
            const DEV_GLOBAL_ID gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            if (m_ri->get_role(gid) == DYGR_ROLE_LCELL_OUTPUT)
                queue.emplace_back(m_routing.append_child(-1, static_cast<int>(gid)), gid);
        }
        while (!queue.empty() && m_pairs.size() < edges) {
            const auto [node, gid] = queue.front();
            queue.pop_front();
            for (auto it = m_ri->begin_fanout_gids(gid); it != m_ri->end_fanout_gids(gid); ++it) {
                const DEV_GLOBAL_ID f = *it;
                const auto id = static_cast<std::size_t>(dygr_get_router_id_from_gid(f));
                if (used[id] || m_ri->get_role(f) != DYGR_ROLE_WIRE || m_pairs.size() == edges) continue;
                used[id] = 1;
                queue.emplace_back(m_routing.append_child(node, static_cast<int>(f)), f);
                m_pairs.emplace_back(gid, f);
            }
        }
    }
    CDB_ATOM_NETLIST m_netlist;
    CDB_RE_ROUTING m_routing;
    std::vector<std::pair<DEV_GLOBAL_ID, DEV_GLOBAL_ID>> m_pairs;
};

std::unique_ptr<TRAVERSE_CONTEXT> g_traverse;
std::unique_ptr<CONTEXT> g_power_down;

TRAVERSE_CONTEXT& traverse_context() {
    g_power_down.reset();
    if (!g_traverse) g_traverse = std::make_unique<TRAVERSE_CONTEXT>(dd_bench_size(DEFAULT_EDGES));
    return *g_traverse;
}
CONTEXT& power_down_context() {
    g_traverse.reset();
    if (!g_power_down) {
        g_power_down =
            std::make_unique<CONTEXT>((dd_bench_size(DEFAULT_EDGES) + INSTANCES_PER_TILE - 1) / INSTANCES_PER_TILE);
    }
    return *g_power_down;
}

void BM_traverse(benchmark::State& state) {
    TRAVERSE_CONTEXT& c = traverse_context();
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto chip = std::make_unique<DBCM_CHIP>(c.m_dbcm.get());
        state.ResumeTiming();
        c.m_translator->traverse(*chip, c.m_routing, nullptr);
        state.PauseTiming();
        chip.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.m_pairs.size()));
    state.counters["edges"] = static_cast<double>(c.m_pairs.size());
}

void BM_emulator_lookups(benchmark::State& state) {
    TRAVERSE_CONTEXT& c = traverse_context();
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    auto emulator = DYGR_KDL::EMULATOR::obtain(c.m_device.get_device(), false);
    struct CURSOR {
        std::unique_ptr<DYGR_KDL::EDGE_API> m_edge;
        DYGR_KDL::CONFIG_DATA m_config;
    };
    tbb::enumerable_thread_specific<CURSOR> cursors([&] {
        return CURSOR{emulator->get_edge_api(DEV_ILLEGAL_GLOBAL_ID, DEV_ILLEGAL_GLOBAL_ID), {}};
    });
    for (auto _ : state) {
        std::size_t configured = 0;
        tbb::enumerable_thread_specific<std::size_t> counts(0);
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, c.m_pairs.size(), 1),
                          [&](const tbb::blocked_range<std::size_t>& range) {
                              CURSOR& cursor = cursors.local();
                              std::size_t& count = counts.local();
                              for (std::size_t i = range.begin(); i != range.end(); ++i) {
                                  const auto [src, dst] = c.m_pairs[i];
                                  cursor.m_edge->update_edge(emulator->get_emulator_gid(src, true),
                                                             emulator->get_emulator_gid(dst, true));
                                  if (!cursor.m_edge->valid()) continue;
                                  cursor.m_edge->get_mux_config(cursor.m_config);
                                  count += cursor.m_config.m_rtl_path.size();
                              }
                          });
        for (const std::size_t n : counts) configured += n;
        benchmark::DoNotOptimize(configured);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.m_pairs.size()));
}

void BM_power_down(benchmark::State& state) {
    CONTEXT& c = power_down_context();
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto chip = std::make_unique<DBCM_CHIP>(c.m_dbcm.get());
        state.ResumeTiming();
        c.m_translator->disable_unused_routing_muxes(*chip);
        state.PauseTiming();
        chip.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * c.m_dbcm->get_num_instances());
    state.counters["instances"] = c.m_dbcm->get_num_instances();
}

void BM_tree_walk(benchmark::State& state) {
    CONTEXT& c = power_down_context();
    const tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                      static_cast<std::size_t>(state.range(0)));
    DBCM_CHIP chip(c.m_dbcm.get());
    const DBCM_TREE& tree = *c.m_dbcm->get_tree();
    const KSYM sel = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("sel");
    const std::vector<std::int32_t>& blocks = c.m_dbcm->get_top_level_block_ids();
    for (auto _ : state) {
        tbb::enumerable_thread_specific<std::size_t> counts(0);
        tbb::parallel_for_each(blocks.begin(), blocks.end(), [&](std::int32_t block) {
            std::size_t& count = counts.local();
            std::vector<std::int32_t> stack{block};
            while (!stack.empty()) {
                const std::int32_t id = stack.back();
                stack.pop_back();
                const DBCM_INSTANCE instance = chip.get_instance(id);
                if (instance.get_intent()->get_attribute_definition(sel) != nullptr)
                    count += instance.get_symbol(sel).get_id();
                ++count;
                const std::vector<std::int32_t>& children = tree.get_child_ids(id);
                stack.insert(stack.end(), children.rbegin(), children.rend());
            }
        });
        std::size_t total = 0;
        for (const std::size_t n : counts) total += n;
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * c.m_dbcm->get_num_instances());
}

void thread_counts(benchmark::internal::Benchmark* b) {
    b->Arg(1);
    const unsigned cores = std::thread::hardware_concurrency();
    if (cores > 1) b->Arg(static_cast<int>(cores));
    b->ArgName("threads")->UseRealTime()->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_traverse)->Apply(thread_counts);
BENCHMARK(BM_emulator_lookups)->Apply(thread_counts);
BENCHMARK(BM_power_down)->Apply(thread_counts);
BENCHMARK(BM_tree_walk)->Apply(thread_counts);

}  // namespace

DD_BENCH_MAIN();
