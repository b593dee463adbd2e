// The port-name translator on a gzip parasitic file of --size RC lines
// (default 2,000,000, about 100 MB unpacked) over 10,000 load ports of a
// matching translation file:
//
//   BM_rename_circuit_ports / BM_gzip_copy     the renaming vs reading and writing the same
//                                              lines through gzip unchanged (target: at most 1.5x);
//                                              BM_gzip_copy_at_renamer_level copies at the
//                                              renamer's own gzip level
//   BM_table_lookup / BM_unordered_map_find    the table-mode load lookup per name vs
//                                              std::unordered_map::find on the same keys (at most 2x)
//   BM_pre_processed_lookup / BM_unordered_map_find_rewritten
//                                              the lookup of rewritten names vs find on them (at most 2x)
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/dspf/dspf_port_name_translator.h"
#include "ktl/ktl_zstream.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

constexpr std::size_t PORTS = 10000;

struct BENCH {
    DYGR_SCOPED_DEVICE m_device;
    std::filesystem::path m_dir;
    std::filesystem::path m_previous = std::filesystem::current_path();
    std::string m_map;
    std::string m_list;
    std::vector<std::string> m_ports;      // design names
    std::vector<std::string> m_rewritten;  // their rewritten names
    DSPF_PORT_NAME_TRANSLATOR m_table;
    std::unique_ptr<DSPF_PORT_NAME_TRANSLATOR> m_pre;

    BENCH() {
        m_dir = std::filesystem::temp_directory_path() / ("dd_bench_pnt_" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_dir);
        std::filesystem::current_path(m_dir);  // the renamer writes its wire-model files here
        const DYGR_ROUTE_INFO& ri = *m_device.get_die().get_route_info();
        const std::size_t elements = ri.get_num_elements();
        std::string map;
        for (std::size_t i = 0; i < PORTS; ++i) {
            const std::string element =
                ri.get_element_name(dygr_make_gid_from_router_id(DYGR_ROUTE_GRAPH_ID(i % elements)));
            m_ports.push_back(std::string(1, 'x').append(std::to_string(i)).append(":a"));
            map += m_ports.back() + " - " + element + " swa x\n";
        }
        map += "p h32v27mx_d " + ri.get_element_name(dygr_make_gid_from_router_id(DYGR_ROUTE_GRAPH_ID(0))) + " sw1 x\n";
        m_map = (m_dir / "map.txt").string();
        KTL_ZOFSTREAM out;
        out.open(m_map, false);
        out << map;
        out.close();
        const std::size_t lines = dd_bench_size(2000000);
        out.open((m_dir / "n.dspf.gz").string(), true);
        std::string line;
        for (std::size_t i = 0; i < lines; ++i) {
            line.assign(1, i % 2 == 0 ? 'R' : 'C');
            line.append(std::to_string(i)).append(" ").append(m_ports[i % PORTS]).append(" n");
            line.append(std::to_string(i)).append(" 0.000123456789\n");
            out << line;
        }
        out.close();
        m_list = (m_dir / "list.txt").string();
        out.open(m_list, false);
        out << "n.dspf.gz\n";
        out.close();
        m_table.read_port_name_translation_file(m_map.c_str());
        bool driver = false;
        bool internal = false;
        for (const std::string& port : m_ports) {
            std::string name = "load," + port;
            for (const auto& [element, model] :
                 m_table.remap_icd_names_to_velmora_names(port.c_str(), driver, internal))
                name += "," + element + "," + model;
            m_rewritten.push_back(name);
        }
        m_pre = std::make_unique<DSPF_PORT_NAME_TRANSLATOR>();
    }
    ~BENCH() {
        std::error_code ec;
        std::filesystem::current_path(m_previous, ec);
        std::filesystem::remove_all(m_dir, ec);
    }
};

BENCH& bench() {
    static BENCH s_bench;
    return s_bench;
}

void BM_rename_circuit_ports(benchmark::State& state) {
    BENCH& b = bench();
    for (auto _ : state) {
        DSPF_PORT_NAME_TRANSLATOR t;
        t.rename_circuit_ports_to_velmora_names(b.m_map.c_str(), nullptr, b.m_list.c_str());
    }
}
BENCHMARK(BM_rename_circuit_ports)->Unit(benchmark::kMillisecond);

void gzip_copy(benchmark::State& state, int level) {
    BENCH& b = bench();
    for (auto _ : state) {
        KTL_ZIFSTREAM in;
        KTL_ZOFSTREAM out;
        in.open((b.m_dir / "n.dspf.gz").string());
        out.open((b.m_dir / "copy.gz").string(), true, level);
        std::string line;
        while (in.getline(line)) {
            line += '\n';
            out << line;
        }
        out.close();
    }
}

// The file layer's own level.
void BM_gzip_copy(benchmark::State& state) { gzip_copy(state, 6); }
BENCHMARK(BM_gzip_copy)->Unit(benchmark::kMillisecond);

// At the level the renamer writes with: the lines it writes are about twice
// as long as those it reads, so this copy shows what compressing them costs.
void BM_gzip_copy_at_renamer_level(benchmark::State& state) {
    gzip_copy(state, DSPF_PORT_NAME_TRANSLATOR::RENAMED_FILE_GZIP_LEVEL);
}
BENCHMARK(BM_gzip_copy_at_renamer_level)->Unit(benchmark::kMillisecond);

template <class LOOKUP>
void lookups(benchmark::State& state, const std::vector<std::string>& names, LOOKUP&& lookup) {
    for (auto _ : state) {
        for (const std::string& name : names) lookup(name);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * names.size()));
}

void BM_table_lookup(benchmark::State& state) {
    BENCH& b = bench();
    DSPF_PORT_NAME_TRANSLATOR::MAPPING_LIST out;
    lookups(state, b.m_ports, [&](const std::string& name) {
        b.m_table.return_load_port_mapping(name, out);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_table_lookup);

void BM_pre_processed_lookup(benchmark::State& state) {
    BENCH& b = bench();
    DSPF_PORT_NAME_TRANSLATOR::MAPPING_LIST out;
    lookups(state, b.m_rewritten, [&](const std::string& name) {
        b.m_pre->return_load_port_mapping(name, out);
        benchmark::DoNotOptimize(out.data());
    });
}
BENCHMARK(BM_pre_processed_lookup);

void find_in_map(benchmark::State& state, const std::vector<std::string>& names) {
    std::unordered_map<std::string, DSPF_PORT_NAME_TRANSLATOR::MAPPING_LIST> map;
    for (const std::string& name : names) map[name].emplace_back(1, 1);
    DSPF_PORT_NAME_TRANSLATOR::MAPPING_LIST out;
    lookups(state, names, [&](const std::string& name) {
        const auto it = map.find(name);
        out = it->second;
        benchmark::DoNotOptimize(out.data());
    });
}

void BM_unordered_map_find(benchmark::State& state) { find_in_map(state, bench().m_ports); }
BENCHMARK(BM_unordered_map_find);

void BM_unordered_map_find_rewritten(benchmark::State& state) { find_in_map(state, bench().m_rewritten); }
BENCHMARK(BM_unordered_map_find_rewritten);

}  // namespace

DD_BENCH_MAIN();
