// The routing-delay tables on a die of --size routing elements (default
// 1,000,000) with a delay record per fanout edge, each beside its baseline in
// the same run:
//
//   BM_trd_lookup_sparse / _node    get_routing_delay_by_dygr_index over every
//                                   edge, through the sparse linker table and
//                                   through the node form
//   BM_vector_of_vectors_lookup     the same records in a plain vector of
//                                   vectors by route-graph id (the baseline)
//   BM_trd_build                    add_rep_net, add_wire and finalize for
//                                   every wire
//   BM_unordered_map_insert         the same records into a std::unordered_map
//                                   (the baseline)
//   BM_trd_save / BM_trd_load       the table's archive with LZMA
//   BM_lzma_compress / _decompress  liblzma alone on the same stream, with
//                                   the archives' multithreaded coders
//
// The counter table_bytes_per_edge gives the finished table's persisted
// bytes (physical-id index, delay vectors, distinct records) per edge,
// beside the 4-byte delay-vector entry of an edge.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/test/udm_scoped_device.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
constexpr std::uint32_t PRESET = 7;  // the writer's level with LZMA

// The delay of fanout `index` of the element in tile slot `slot`: alike in
// every tile, as the extracted delays of a regular die mostly are.
DSPF_DELAY delay_of(std::uint32_t slot, unsigned index) {
    // The modulo and the quarter steps keep the set of distinct records small, so wires repeat
    // records: slot 100 with fanout 2 gives base 3 + 0.5 = 3.5 and the record (3.5, 4.5, 1.75,
    // 2.75), the same as slot 3 with fanout 2. These values are exact in binary floating point, so
    // equal delays compare and hash alike.
    const float base = static_cast<float>(slot % 97) + 0.25f * static_cast<float>(index);
    return DSPF_DELAY(base, base + 1, base / 2, base / 2 + 1);
}

// Holds the die and the wires made from it. An id with m_fanouts[id] > 0 has exactly one wire in
// m_plan, with that many delays; the lookup loops take their index bounds from m_fanouts, so the
// two must stay in step.
struct DIE {
    UDM_SCOPED_DEVICE m_device;
    std::uint32_t m_count;
    std::vector<std::uint32_t> m_fanouts;  // per route-graph id
    std::size_t m_edges = 0;
    DSPF_DELAY_TEST::PLAN m_plan;

    explicit DIE(std::size_t n) : m_device(DYGR_DIE_PARAMS::for_element_count(n)) {
        const DYGR_ROUTE_INFO& ri = m_device.get_route_info();
        // The count is read back from the built die rather than taken from n, and it sizes the
        // per-id arrays here and in the benchmarks.
        m_count = static_cast<std::uint32_t>(ri.get_num_elements());
        m_fanouts.resize(m_count);
        // Elements per tile by integer division; id % slots below then serves as the tile slot.
        // The die needs at least one element per tile, or that modulo would divide by zero.
        const std::uint32_t slots = m_count / static_cast<std::uint32_t>(ri.get_x_extent() * ri.get_y_extent());
        m_plan.m_min_gid = dygr_make_gid_from_router_id(0);
        m_plan.m_max_gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(m_count - 1));
        for (std::uint32_t id = 0; id < m_count; ++id) {
            const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            const auto fanouts =
                static_cast<std::uint32_t>(std::distance(ri.begin_fanout_gids(gid), ri.end_fanout_gids(gid)));
            m_fanouts[id] = fanouts;
            // An element without fanouts gets no wire and no physical id. Its zero stays in
            // m_fanouts, so the lookup loops make no call for it.
            if (fanouts == 0) continue;
            m_edges += fanouts;
            m_plan.m_physical_ids[gid] = id;
            // The decimal id serves as net name, which makes the names unique. Delays are pushed
            // in fanout order, so position i is the index that the lookups ask for.
            DSPF_DELAY_TEST::WIRE wire{gid, std::to_string(id), {}};
            for (unsigned i = 0; i < fanouts; ++i) wire.m_delays.push_back(delay_of(id % slots, i));
            m_plan.m_wires.push_back(std::move(wire));
        }
    }
};

// Built on the first call and then shared by the benchmarks. Callers fetch it before their timing
// loop, so that the construction is not measured.
const DIE& die() {
    static const DIE s_die(dd_bench_size(1000000));
    return s_die;
}

// A finished table over the die (sparse linker table, or the node form).
std::unique_ptr<DSPF_DELAY_INFO> make_table(bool node_form) {
    auto table = std::make_unique<DSPF_DELAY_INFO>();
    DSPF_DELAY_TEST::build(*table, die().m_plan);
    // The conversion works on the linker table, so it has to follow the build that fills it.
    if (node_form) table->m_common->m_trd_gidmap.convert_dspf_linker_table_to_udm_trg();
    return table;
}

// The first call builds both forms, whichever one is asked for, so both tables are in memory
// during either lookup benchmark.
const DSPF_DELAY_INFO& table(bool node_form) {
    static const std::unique_ptr<DSPF_DELAY_INFO> s_sparse = make_table(false);
    static const std::unique_ptr<DSPF_DELAY_INFO> s_node = make_table(true);
    return node_form ? *s_node : *s_sparse;
}

// One item is one fanout edge, so the reported item rates of lookup, build and insert can be
// compared directly.
void set_edge_counters(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * die().m_edges));
}

void run_lookup(benchmark::State& state, bool node_form) {
    const DIE& d = die();
    const DSPF_DELAY_INFO& t = table(node_form);
    for (auto _ : state) {
        // Summing one field of each record and handing the sum to DoNotOptimize keeps the compiler
        // from dropping the lookups. The baseline does the same work in the same id order.
        float sum = 0;
        for (std::uint32_t id = 0; id < d.m_count; ++id) {
            const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            for (std::uint32_t i = 0; i < d.m_fanouts[id]; ++i) {
                sum += t.get_routing_delay_by_dygr_index(gid, static_cast<int>(i), false).get_max_rise();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    set_edge_counters(state);
    // Fixed part of the size: 4 bytes per index entry, 4 per vector for its count, and the
    // distinct records. The entries are added below, so a vector of three delays costs 4 + 3 * 4 =
    // 16 bytes however many wires refer to it.
    const std::size_t bytes = t.m_physid_to_circuit_index.size() * 4 +
                              t.m_unique_dspf_delay_vectors.size() * 4 /* stored count */ +
                              t.m_unique_dspf_delays.size() * sizeof(DSPF_DELAY);
    std::size_t vector_entries = 0;
    for (const std::vector<unsigned>& v : t.m_unique_dspf_delay_vectors) vector_entries += v.size();
    state.counters["table_bytes_per_edge"] = double(bytes + vector_entries * 4) / double(d.m_edges);
    state.counters["vector_entry_bytes_per_edge"] = 4.0;
}

void BM_trd_lookup_sparse(benchmark::State& state) { run_lookup(state, false); }
void BM_trd_lookup_node(benchmark::State& state) { run_lookup(state, true); }

void BM_vector_of_vectors_lookup(benchmark::State& state) {
    const DIE& d = die();
    // Filled once, before the timed loop. Ids without a wire keep an empty inner vector, which is
    // never indexed because their fanout count is zero.
    static const std::vector<std::vector<DSPF_DELAY>> s_plain = [&d] {
        std::vector<std::vector<DSPF_DELAY>> plain(d.m_count);
        for (const DSPF_DELAY_TEST::WIRE& wire : d.m_plan.m_wires) {
            plain[dygr_get_router_id_from_gid(wire.m_gid)] = wire.m_delays;
        }
        return plain;
    }();
    for (auto _ : state) {
        float sum = 0;
        for (std::uint32_t id = 0; id < d.m_count; ++id) {
            for (std::uint32_t i = 0; i < d.m_fanouts[id]; ++i) sum += s_plain[id][i].get_max_rise();
        }
        benchmark::DoNotOptimize(sum);
    }
    set_edge_counters(state);
}

void BM_trd_build(benchmark::State& state) {
    const DIE& d = die();
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<DSPF_DELAY_INFO>();
        // The gid range and the size of the temporary map are set before the first add_rep_net,
        // with one map slot per route-graph id.
        t->m_common->m_min_gid = d.m_plan.m_min_gid;
        t->m_common->m_max_gid = d.m_plan.m_max_gid;
        t->m_temporary_gid_to_circuit.resize(d.m_count);
        std::vector<REP_NET> nets;
        nets.reserve(d.m_plan.m_wires.size());
        // The nets are moved into the table, so each iteration needs new ones; making them while
        // the clock is paused keeps the string copies out of the result.
        for (const DSPF_DELAY_TEST::WIRE& wire : d.m_plan.m_wires) nets.push_back(REP_NET{wire.m_net, {}, {}});
        state.ResumeTiming();
        for (std::size_t w = 0; w < d.m_plan.m_wires.size(); ++w) {
            t->add_rep_net(d.m_plan.m_wires[w].m_gid, std::move(nets[w]));
        }
        // A second pass, because get_repnet_index asks for the index of a net that the first pass
        // has added.
        for (const DSPF_DELAY_TEST::WIRE& wire : d.m_plan.m_wires) {
            t->add_wire(static_cast<int>(t->get_repnet_index(wire.m_gid)), wire.m_delays);
        }
        t->finalize();
        state.PauseTiming();
        // The table is destroyed with the clock stopped, so the figure covers building alone.
        t.reset();
        state.ResumeTiming();
    }
    set_edge_counters(state);
}

// Lets the map use the record's own hash; equality is still the record's operator==.
struct DELAY_HASH {
    std::size_t operator()(const DSPF_DELAY& d) const { return d.hash(); }
};

void BM_unordered_map_insert(benchmark::State& state) {
    const DIE& d = die();
    for (auto _ : state) {
        std::unordered_map<DSPF_DELAY, unsigned, DELAY_HASH> map;
        for (const DSPF_DELAY_TEST::WIRE& wire : d.m_plan.m_wires) {
            // The size is read before the insertion, so distinct records are numbered 0, 1, 2 in
            // order of first appearance. A repeated record keeps its first number and adds
            // nothing.
            for (const DSPF_DELAY& delay : wire.m_delays) map.try_emplace(delay, static_cast<unsigned>(map.size()));
        }
        benchmark::DoNotOptimize(map.size());
        state.PauseTiming();
        map = {};
        state.ResumeTiming();
    }
    set_edge_counters(state);
}

// ---------------------------------------------------------------- archives

struct ARCHIVE {
    // m_dir must stay declared before m_table, whose initializer calls it; members are initialized
    // in declaration order.
    FIO_TEMP_DIR m_dir{"bench_dspf_delays"};
    std::string m_table = m_dir.at("ddb_bench_timing_routing_delays_physrep_delays_slow");
    std::vector<std::uint8_t> m_stream;
    std::vector<std::uint8_t> m_compressed;
    ARCHIVE() {
        // Set before anything is saved, so that the archives written here and by the save
        // benchmark go through LZMA.
        cfg_set_value("disable_lzma_compression", "off");
        const DSPF_DELAY_INFO& t = table(false);
        const_cast<DSPF_DELAY_INFO&>(t).save_trd_common_db(m_dir.at("xtalk_common"), false);
        PDB_SEGMENT writer(false, "bench");
        // The transfer function takes a non-const void* root, hence the cast. The payload is taken
        // after the run and kept both raw and compressed, as input for the two liblzma benchmarks.
        void* root = const_cast<DSPF_DELAY_INFO*>(&t);
        writer.run(&pdb_xfr_ptr_func<SEGMENT, DSPF_DELAY_INFO>, root);
        m_stream = writer.take_payload();
        m_compressed = pdb_lzma_compress_mt(m_stream.data(), m_stream.size(), PRESET);
    }
};

const ARCHIVE& archive() {
    static const ARCHIVE s_archive;
    return s_archive;
}

// Bytes are counted on the uncompressed stream for save, load, compress and decompress alike, so
// their throughputs share one scale.
void set_stream_counters(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * archive().m_stream.size()));
    state.counters["stream_bytes_per_edge"] = double(archive().m_stream.size()) / double(die().m_edges);
}

void BM_trd_save(benchmark::State& state) {
    const ARCHIVE& a = archive();
    for (auto _ : state) DSPF_DELAY_INFO::save_dspf_delays(&table(false), a.m_table.c_str());
    set_stream_counters(state);
}

void BM_lzma_compress(benchmark::State& state) {
    const ARCHIVE& a = archive();
    for (auto _ : state) benchmark::DoNotOptimize(pdb_lzma_compress_mt(a.m_stream.data(), a.m_stream.size(), PRESET));
    set_stream_counters(state);
}

void BM_trd_load(benchmark::State& state) {
    const ARCHIVE& a = archive();
    // Writes the archive itself, so this benchmark also works when a filter leaves BM_trd_save
    // out.
    DSPF_DELAY_INFO::save_dspf_delays(&table(false), a.m_table.c_str());
    // The common part stays loaded, as the tables of a mode's corners share it.
    const std::shared_ptr<DSPF_DELAY_INFO> first = DSPF_DELAY_INFO::load_dspf_delays(a.m_table.c_str());
    for (auto _ : state) {
        std::shared_ptr<DSPF_DELAY_INFO> loaded = DSPF_DELAY_INFO::load_dspf_delays(a.m_table.c_str());
        state.PauseTiming();
        // Releasing the loaded table is not timed. The clock must run again before the iteration
        // ends.
        loaded.reset();
        state.ResumeTiming();
    }
    set_stream_counters(state);
}

void BM_lzma_decompress(benchmark::State& state) {
    const ARCHIVE& a = archive();
    for (auto _ : state) {
        // The decoder is given the unpacked size, which is known here from the raw stream.
        benchmark::DoNotOptimize(
            pdb_lzma_decompress_mt(a.m_compressed.data(), a.m_compressed.size(), a.m_stream.size()));
    }
    set_stream_counters(state);
}

}  // namespace

BENCHMARK(BM_trd_lookup_sparse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_trd_lookup_node)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vector_of_vectors_lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_trd_build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unordered_map_insert)->Unit(benchmark::kMillisecond);
// Wall time is used for the four archive and liblzma benchmarks because multithreaded coders work
// on other threads, whose CPU time the default main-thread measurement would miss.
BENCHMARK(BM_trd_save)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_trd_load)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();

DD_BENCH_MAIN();
