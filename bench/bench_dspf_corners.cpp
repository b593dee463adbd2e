// The delay corners, the corner-mapping compiler and the edge count table on
// a die of --size routing elements (default 1,000,000), each beside its
// baseline in the same run:
//
//   BM_corner_scaled_query      DSPF_DELAY_CORNER::get_routing_delay_by_dygr_index
//                               over every edge: the table's record copied
//                               and scaled by the mode's factor and the H_WIRE
//                               factor
//   BM_table_lookup             the table's own lookup of the same edges, as
//                               stored (the baseline)
//   BM_mapping_compile          a generated corner-mapping file of 10,000
//                               lines compiled into its archive
//   BM_mapping_read_and_split   the same file read and its lines split into
//                               fields (the baseline)
//   BM_edge_count_table         the route-info manager's edge count table
//                               over every edge of every wire with fanouts
//   BM_edge_lookup_loop         a plain loop of the same lookups and counts
//                               (the baseline)
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/dspf/dspf_delay_corner.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/test/dspf_delay_test_builder.h"
#include "ddb/dspf/test/dspf_route_info_access.h"
#include "ktl/ktl_tokenizer.h"
#include "platform/dev/test/udm_scoped_device.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

DSPF_DELAY delay_of(std::uint32_t slot, unsigned index) {
    const float base = static_cast<float>(slot % 97) + 0.25f * static_cast<float>(index);
    return DSPF_DELAY(base, base + 1, base / 2, base / 2 + 1);
}

DSPF_DELAY_SCALE_FACTOR all_of(float value) {
    DSPF_DELAY_SCALE_FACTOR factor;
    for (int i = 0; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) factor.values()[i] = value;
    return factor;
}

// The die, a finished XTALK table with a record per fanout edge, a corner
// over it, and a route-info manager that expects every wire with fanouts.
struct DIE {
    UDM_SCOPED_DEVICE m_device;
    std::uint32_t m_count;
    std::vector<std::uint32_t> m_fanouts;  // per route-graph id
    std::vector<unsigned> m_wires;         // gids with fanouts, ascending
    std::size_t m_edges = 0;
    std::shared_ptr<DSPF_DELAY_INFO> m_table = std::make_shared<DSPF_DELAY_INFO>();
    DSPF_DELAY_CORNER m_corner;
    DSPF_ROUTE_INFO_MANAGER m_manager;

    explicit DIE(std::size_t n) : m_device(DYGR_DIE_PARAMS::for_element_count(n)) {
        const DYGR_ROUTE_INFO& ri = m_device.get_route_info();
        m_count = static_cast<std::uint32_t>(ri.get_num_elements());
        m_fanouts.resize(m_count);
        const std::uint32_t slots = m_count / static_cast<std::uint32_t>(ri.get_x_extent() * ri.get_y_extent());
        DSPF_DELAY_TEST::PLAN plan;
        plan.m_min_gid = dygr_make_gid_from_router_id(0);
        plan.m_max_gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(m_count - 1));
        for (std::uint32_t id = 0; id < m_count; ++id) {
            const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
            const auto fanouts =
                static_cast<std::uint32_t>(std::distance(ri.begin_fanout_gids(gid), ri.end_fanout_gids(gid)));
            m_fanouts[id] = fanouts;
            if (fanouts == 0) continue;
            m_edges += fanouts;
            m_wires.push_back(gid);
            plan.m_physical_ids[gid] = id;
            DSPF_DELAY_TEST::WIRE wire{gid, std::to_string(id % slots), {}};
            for (unsigned i = 0; i < fanouts; ++i) wire.m_delays.push_back(delay_of(id % slots, i));
            plan.m_wires.push_back(std::move(wire));
        }
        DSPF_DELAY_TEST::build(*m_table, plan);

        DSPF_DELAY_CORNER::MODE& mode = m_corner.m_modes[DSPF_DATA_MODE_XTALK];
        mode.m_table = m_table;
        mode.m_scale_factor = all_of(1.5f);
        mode.m_scale_factors_by_dev_elem[DEV_ELEMENT_H_WIRE] = all_of(2.0f);
        m_corner.index_scale_factors();  // as the manager's getters do

        DSPF_ACCESS::mode(m_manager) = DSPF_DATA_MODE_XTALK;
        m_manager.load_helpers(true);
        DSPF_ACCESS::expected(m_manager) = m_wires;
    }
};

DIE& die() {
    static DIE s_die(dd_bench_size(1000000));
    return s_die;
}

void set_edge_counters(benchmark::State& state) {
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * die().m_edges));
}

template <class LOOKUP>
float sum_over_edges(const DIE& d, LOOKUP&& lookup) {
    float sum = 0;
    for (std::uint32_t id = 0; id < d.m_count; ++id) {
        const unsigned gid = dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id));
        for (std::uint32_t i = 0; i < d.m_fanouts[id]; ++i) sum += lookup(gid, static_cast<int>(i));
    }
    return sum;
}

void BM_corner_scaled_query(benchmark::State& state) {
    const DIE& d = die();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sum_over_edges(d, [&d](unsigned gid, int i) {
            return d.m_corner.get_routing_delay_by_dygr_index(gid, i, false, DSPF_DATA_MODE_XTALK).get_max_rise();
        }));
    }
    set_edge_counters(state);
}

void BM_table_lookup(benchmark::State& state) {
    const DIE& d = die();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sum_over_edges(d, [&d](unsigned gid, int i) {
            return d.m_table->get_routing_delay_by_dygr_index(gid, i, false).get_max_rise();
        }));
    }
    set_edge_counters(state);
}

// ---------------------------------------------------------------- the corner-mapping file

constexpr int MAPPING_LINES = 10000;

std::string sixteen(const char* value) {
    std::string text;
    for (int i = 0; i < 16; ++i) text += std::string(" ") + value;
    return text;
}

// The factor files and a mapping of 10,000 lines in the four forms; most
// name corners the family never builds (temperatures of their own), as a
// family-wide file does for the devices that lack them.
struct MAPPING {
    FIO_TEMP_DIR m_dir{"bench_dspf_corners"};
    std::string m_scale =
        m_dir.write("scale.txt", "ODV one" + sixteen("1.01") + "\nEOL two" + sixteen("0.98") + "\nDEV_ELEM H_WIRE h1" +
                                     sixteen("1.2") + "\nDEV_ELEM V_WIRE v1" + sixteen("1.1") + "\n");
    std::string m_sigma = m_dir.write("sigma.txt", "RANDOM s1 3 0.05\nSPATIAL s2 1 0.5\n");
    std::string m_mapping;
    std::string m_archive = m_dir.at("ddb_wyvernel ii_trd_corner_mapping");

    MAPPING() {
        std::ostringstream text;
        text << "# generated\nSYN_W930 XTALK vuz_tblp one,h1\n";
        const char* const modes[] = {"XTALK", "CLOCKS", "REDUNDANCY", "CHAIN"};
        for (int i = 1; i < MAPPING_LINES; ++i) {
            const char* mode = modes[i % 4];
            const int temperature = 1000 + i / 4;
            switch (i % 3) {
                case 0:
                    text << mode << " V52 VID2 " << temperature << " A vuz_" << i << " one,two,h1\n";
                    break;
                case 1:
                    text << "SYN_W930 " << mode << " M47 900MV " << temperature << " A vuz_" << i << " two,v1 s1,s2\n";
                    break;
                default:
                    text << mode << " M47 900MV " << temperature << " B vuz_" << i << " one s2\n";
                    break;
            }
        }
        m_mapping = m_dir.write("mapping.txt", text.str());
    }
};

const MAPPING& mapping() {
    static const MAPPING s_mapping;
    return s_mapping;
}

void BM_mapping_compile(benchmark::State& state) {
    const MAPPING& m = mapping();
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<DSPF_DELAY_CORNER_MANAGER>();
        manager->parse_scale_factors(m.m_scale.c_str());
        manager->parse_sigma_factors(m.m_sigma.c_str());
        state.ResumeTiming();
        manager->parse_velmora_corner_to_ice_corner_mappings_to_ddb(m.m_mapping.c_str(), m.m_archive.c_str(),
                                                                    "Wyvernel II");
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * MAPPING_LINES);
}

void BM_mapping_read_and_split(benchmark::State& state) {
    const MAPPING& m = mapping();
    const KTL_TOKENIZER tokenizer(" \t\n", false, "", "", "", false);
    for (auto _ : state) {
        std::ifstream in(m.m_mapping);
        std::size_t fields = 0;
        std::vector<std::string> parts;
        for (std::string line; std::getline(in, line);) {
            parts.clear();
            tokenizer.tokenize(line, parts);
            fields += parts.size();
        }
        benchmark::DoNotOptimize(fields);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * MAPPING_LINES);
}

// ---------------------------------------------------------------- the edge count table

// Standard output goes nowhere while the table prints.
struct QUIET_STDOUT {
    std::ostringstream m_sink;
    std::streambuf* m_saved = std::cout.rdbuf(m_sink.rdbuf());
    ~QUIET_STDOUT() { std::cout.rdbuf(m_saved); }
};

void BM_edge_count_table(benchmark::State& state) {
    DIE& d = die();
    for (auto _ : state) {
        DSPF_ROUTE_INFO_MANAGER::INVALID_ARCS missing;
        const QUIET_STDOUT quiet;
        d.m_manager.print_dspf_edge_count_stats(d.m_wires, missing, d.m_table.get(), false);
        benchmark::DoNotOptimize(missing.size());
    }
    set_edge_counters(state);
}

void BM_edge_lookup_loop(benchmark::State& state) {
    const DIE& d = die();
    std::vector<unsigned> fanouts;
    for (auto _ : state) {
        long long in = 0;
        long long autofilled = 0;
        for (const unsigned gid : d.m_wires) {
            d.m_manager.get_fanouts_incl_purely_redundant_edges(gid, fanouts);
            for (std::size_t i = 0; i < fanouts.size(); ++i) {
                if (!d.m_manager.is_fanout_of_expected_dspf_gid_valid(gid, fanouts[i])) continue;
                const DSPF_DELAY& delay = d.m_table->get_routing_delay_by_dygr_index(gid, static_cast<int>(i), false);
                if (delay.get_max_rise() == DSPF_MISSING_DELAY) continue;
                ++in;
                if (delay.is_autofilled()) ++autofilled;
            }
        }
        benchmark::DoNotOptimize(in + autofilled);
    }
    set_edge_counters(state);
}

}  // namespace

BENCHMARK(BM_corner_scaled_query)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_table_lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mapping_compile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_mapping_read_and_split)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_edge_count_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_edge_lookup_loop)->Unit(benchmark::kMillisecond);

DD_BENCH_MAIN();
