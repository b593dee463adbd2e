// Benchmarks of the configuration database, each beside its lower bound:
// - set_location of every atom (8 layers) against plain vector writes of the
//   same coordinates, with the bytes per atom of the tables and layer sets
//   (the plain form: a 16-byte location and an 8-byte configuration pointer);
// - add_atom into configurations of 64 atoms against plain writes of the
//   atom's configuration pointer and bit word;
// - add_config and get_config of distinct names from all cores against the
//   concurrent hash map alone;
// - create_hier_config over a generated tree against a plain walk of the
//   same tree's branches.
#include <benchmark/benchmark.h>
#include <tbb/concurrent_hash_map.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/dbcm/dbcm_device.h"

namespace {

constexpr int s_layers = 8;

// Maps an atom id to a repeatable coordinate. The first two arguments sweep a 64 x 64 grid, the
// third cycles through 0 to 2, and the fourth, the layer, advances every 4096 ids and wraps after
// 8 layers. Id 4097 gives (1, 0, 2, 1). Runs of 4096 consecutive ids therefore share a layer,
// which keeps the 64-bit words of the layer sets densely filled.
U2B2_COORD coord_of(unsigned id) {
    return U2B2_COORD(static_cast<int>(id % 64), static_cast<int>((id / 64) % 64), static_cast<int>(id % 3),
                      static_cast<int>((id / 4096) % s_layers));
}

void BM_set_location(benchmark::State& state) {
    const auto n = static_cast<unsigned>(dd_bench_size(1000000));
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    for (auto _ : state) {
        state.PauseTiming();  // every atom is located afresh
        mgr->reset_design_data();
        // Sizing the tables belongs to the paused part, so the time covers the set_location calls
        // alone.
        mgr->set_atom_netlist_size(n);
        state.ResumeTiming();
        for (unsigned id = 0; id < n; ++id) mgr->set_location(id, coord_of(id));
        benchmark::ClobberMemory();
    }
    // Each iteration resets the manager at its start, not its end, so the sets of the last
    // iteration are still there to be counted. This must stay ahead of destroy_instance.
    std::size_t words = 0;
    for (int layer = 0; layer < mgr->get_num_layers(); ++layer) {
        if (const U2B2_ATOM_SET* set = mgr->get_atoms_on_layer(layer)) words += set->get_store().size();
    }
    // A std::map node of a 64-bit word: key and word plus three links and a
    // colour (48 bytes); the manager's located bits, one per atom.
    const double bytes = static_cast<double>(n) * (sizeof(U2B2_COORD) + sizeof(U2B2_CONFIG*) + 1.0 / 8) + words * 48.0;
    // With a 16-byte coordinate, an 8-byte pointer and full 64-atom words this comes to 24 + 0.125
    // + 48 / 64 = 24.875 bytes.
    state.counters["bytes_per_atom"] = bytes / n;
    state.counters["plain_bytes_per_atom"] = 24;
    state.SetItemsProcessed(state.iterations() * n);
    U2B2_CFG_DB_MANAGER::destroy_instance();
}

// The lower bound calls the same coord_of in its loop, so the cost of computing coordinates is in
// both timings and the difference is that of storing them.
void BM_set_location_plain_vector(benchmark::State& state) {
    const auto n = static_cast<unsigned>(dd_bench_size(1000000));
    std::vector<U2B2_COORD> locations(n);
    for (auto _ : state) {
        for (unsigned id = 0; id < n; ++id) locations[id] = coord_of(id);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_add_atom(benchmark::State& state) {
    const auto n = static_cast<unsigned>(dd_bench_size(1000000));
    U2B2_CFG_DB_MANAGER* mgr = U2B2_CFG_DB_MANAGER::get_or_create_instance();
    mgr->set_atom_netlist_size(n);
    std::vector<std::unique_ptr<U2B2_CONFIG>> configs;
    // Rounds up so that a last, partly filled group still has a configuration: 100 atoms need (100
    // + 63) / 64 = 2, and ids 64 to 99 go to configs[1].
    for (unsigned c = 0; c < (n + 63) / 64; ++c) configs.push_back(std::make_unique<U2B2_CONFIG>());
    for (auto _ : state) {
        for (unsigned id = 0; id < n; ++id) configs[id / 64]->add_atom(id);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    // The configurations are freed while the manager they were filled under still exists.
    configs.clear();
    U2B2_CFG_DB_MANAGER::destroy_instance();
}

void BM_add_atom_plain_vector(benchmark::State& state) {
    const auto n = static_cast<unsigned>(dd_bench_size(1000000));
    std::vector<U2B2_CONFIG*> id_to_config(n);
    std::vector<std::uint64_t> words((n + 63) / 64);
    std::vector<std::unique_ptr<U2B2_CONFIG>> configs;
    for (unsigned c = 0; c < words.size(); ++c) configs.push_back(std::make_unique<U2B2_CONFIG>());
    for (auto _ : state) {
        for (unsigned id = 0; id < n; ++id) {
            // Id 70 sets bit 6 of word 1. The one must be 64 bits wide, because the shift goes up
            // to 63.
            words[id / 64] |= std::uint64_t{1} << (id % 64);
            id_to_config[id] = configs[id / 64].get();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
    configs.clear();
    U2B2_CFG_DB_MANAGER::destroy_instance();
}

// Names of the add/get benchmarks, made once.
const std::vector<KSYM>& config_names() {
    // A function-local static is initialised by one thread while the others wait, so all benchmark
    // threads can call this at once. Both callers do so before their timed loop, which keeps the
    // making of the symbols out of the figures.
    static const std::vector<KSYM> s_names = [] {
        std::vector<KSYM> names(dd_bench_size(100000));
        for (std::size_t i = 0; i < names.size(); ++i)
            names[i] = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("bench_cfg_" + std::to_string(i));
        return names;
    }();
    return s_names;
}

// Each thread re-binds its slice of the names (replace) and looks each up.
void BM_add_get_config(benchmark::State& state) {
    // Static because every benchmark thread runs this function and all must work on one database.
    static U2B2_CFG_DB s_db;
    const std::vector<KSYM>& names = config_names();
    // Multiplying before dividing makes the slices adjoin without gap or overlap, as one thread's
    // end is the next one's begin. With 100000 names and 3 threads they start at 0, 33333 and
    // 66666. No name is shared between threads, so they contend for the map's structure and not
    // for its entries.
    const std::size_t begin = names.size() * state.thread_index() / state.threads();
    const std::size_t end = names.size() * (state.thread_index() + 1) / state.threads();
    for (auto _ : state) {
        for (std::size_t i = begin; i < end; ++i) {
            // A null configuration is bound, so no U2B2_CONFIG is built and the time is that of
            // the database's own work.
            s_db.add_config(names[i], nullptr, true);
            benchmark::DoNotOptimize(s_db.get_config(names[i]));
        }
    }
    // Each thread reports only its own slice; the benchmark library adds the threads' counts
    // together.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(end - begin));
}

void BM_add_get_config_hash_map_alone(benchmark::State& state) {
    static U2B2_CFG_DB::CONFIG_MAP s_map;
    const std::vector<KSYM>& names = config_names();
    const std::size_t begin = names.size() * state.thread_index() / state.threads();
    const std::size_t end = names.size() * (state.thread_index() + 1) / state.threads();
    for (auto _ : state) {
        for (std::size_t i = begin; i < end; ++i) {
            // Erasing first makes the insert below create a new entry each time, the counterpart
            // of replacing a binding.
            s_map.erase(names[i]);
            {
                // The accessor holds a write lock on the entry until this block ends. Without the
                // block, the find below would wait for a lock its own thread holds.
                U2B2_CFG_DB::CONFIG_MAP::accessor entry;
                s_map.insert(entry, names[i]);
                entry->second = nullptr;
            }
            U2B2_CFG_DB::CONFIG_MAP::const_accessor found;
            s_map.find(found, names[i]);
            // The entry can be read without testing the result of find, since no other thread
            // erases names of this slice.
            benchmark::DoNotOptimize(found->second);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(end - begin));
}

// A generated tree of about 100,000 instances: fanout 10, five levels.
const DBCM_DEVICE& bench_device(std::int32_t* root) {
    // Written by the initialiser of s_device, so it may be copied to the caller only after that
    // static has been set up.
    static std::int32_t s_root = -1;
    static const std::unique_ptr<DBCM_DEVICE> s_device = [] {
        DBCM_DEVICE_BUILDER builder;
        const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> type("bench_cfg_block");
        // The tree has just two shapes: a size below 100000 gives two levels instead of five, and
        // larger sizes do not enlarge it.
        s_root = builder.add_uniform_tree(type, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>("bench_cfg_root"), 10,
                                          dd_bench_size(100000) >= 100000 ? 5 : 2);
        return builder.build();
    }();
    *root = s_root;
    return *s_device;
}

void BM_create_hier_config(benchmark::State& state) {
    std::int32_t root = -1;
    const DBCM_DEVICE& device = bench_device(&root);
    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    for (auto _ : state) {
        auto config = std::make_unique<U2B2_CONFIG>(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(),
                                                    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(), &device);
        config->create_hier_config(device.get_tree()->get_branch(root));
        benchmark::DoNotOptimize(config.get());
        state.PauseTiming();
        // Tearing the configuration down is kept out of the time, while constructing it is
        // included.
        config.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * device.get_tree()->size());
    U2B2_CFG_DB_MANAGER::destroy_instance();
}

// The same branches visited with the offsets made absolute, nothing built.
void BM_create_hier_config_plain_walk(benchmark::State& state) {
    std::int32_t root = -1;
    const DBCM_DEVICE& device = bench_device(&root);
    for (auto _ : state) {
        std::int64_t sum = 0;
        std::vector<DBCM_BRANCH> stack{device.get_tree()->get_branch(root)};
        std::vector<DBCM_BRANCH> children;
        while (!stack.empty()) {
            // Moved out before the pop because the push_back calls below may reallocate the stack
            // while the parent is still being read.
            DBCM_BRANCH b = std::move(stack.back());
            stack.pop_back();
            sum += b.m_node;
            if (b.m_tree == nullptr) continue;
            children.clear();
            b.m_tree->get_child_branches(b, children);
            for (DBCM_BRANCH& child : children) {
                // The parent's node is already absolute when it leaves the stack, so one addition
                // per level suffices: a child at 3 under a parent at 40 becomes 43.
                child.m_node += b.m_node;
                // An offset of -1 on either side leaves the child's value as it is: parent 5 and
                // child 2 give 7, parent -1 and child 2 stay 2. Positions beyond the shorter list
                // are not touched.
                for (std::size_t i = 0; i < child.m_index_offsets.size() && i < b.m_index_offsets.size(); ++i)
                    if (child.m_index_offsets[i] != -1 && b.m_index_offsets[i] != -1)
                        child.m_index_offsets[i] += b.m_index_offsets[i];
                for (std::size_t i = 0; i < child.m_sub_offsets.size() && i < b.m_sub_offsets.size(); ++i)
                    if (child.m_sub_offsets[i] != -1 && b.m_sub_offsets[i] != -1)
                        child.m_sub_offsets[i] += b.m_sub_offsets[i];
                stack.push_back(std::move(child));
            }
        }
        // Using the sum keeps the compiler from discarding the walk.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * device.get_tree()->size());
}

}  // namespace

BENCHMARK(BM_set_location)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_set_location_plain_vector)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_add_atom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_add_atom_plain_vector)->Unit(benchmark::kMillisecond);
// Only this pair is set up for several threads. BM_set_location, BM_add_atom and
// BM_create_hier_config create and destroy the one manager in their bodies, so parallel threads
// would destroy it under each other.
BENCHMARK(BM_add_get_config)->Apply(dd_bench_all_cores);
BENCHMARK(BM_add_get_config_hash_map_alone)->Apply(dd_bench_all_cores);
BENCHMARK(BM_create_hier_config)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_create_hier_config_plain_walk)->Unit(benchmark::kMillisecond);

DD_BENCH_MAIN();
