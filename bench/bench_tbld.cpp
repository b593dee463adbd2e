// Timing-builder data: scaling-list and float-constant lookups by corner key
// on instances filled from N-row tables (--size, default 10000), 1000 * N
// lookups per iteration, against the same lookups in a std::unordered_map
// keyed by the same tuples (peer); and filling an instance from the table
// against reading and splitting its lines (lower bound).
#include <boost/algorithm/string/split.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "bench/dd_bench.h"
#include "ddb/tbld/tbld_constants_interface.h"
#include "ddb/tbld/tbld_scaling_interface.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

using TSI = TBLD_SCALING_INTERFACE;
using TCI = TBLD_CONSTANTS_INTERFACE;

constexpr std::size_t DEFAULT_SIZE = 10000;

// The corners of the synthetic device SYN_W930.
const TBLD_CORNER_KEY s_corners[] = {
    {DEV_SPEED_52, DEV_VOLTAGE_VID2, 100, DEV_GRADE_REVISION_A},
    {DEV_SPEED_53, DEV_VOLTAGE_VID2, 100, DEV_GRADE_REVISION_A},
    {DEV_SPEED_52, DEV_VOLTAGE_VID2, 0, DEV_GRADE_REVISION_A},
    {DEV_SPEED_53, DEV_VOLTAGE_VID2, 0, DEV_GRADE_REVISION_A},
    {DEV_SPEED_47, DEV_VOLTAGE_900MV, 0, DEV_GRADE_REVISION_A},
    {DEV_SPEED_47, DEV_VOLTAGE_900MV, 0, DEV_GRADE_REVISION_B},
};
// Follows the table above, so adding a corner also changes how the rows in tables() are spread.
constexpr std::size_t CORNERS = sizeof(s_corners) / sizeof(s_corners[0]);

// Produces the first five columns of a row, in the order of both headers, and ends with a comma so
// that the caller can go straight on with its own columns.
std::string corner_cells(const TBLD_CORNER_KEY& c) {
    return std::string("SYN_W930,") + dstr_get_debug_string(std::get<0>(c)) + "," +
           dstr_get_debug_string(std::get<1>(c)) + "," + std::to_string(std::get<2>(c)) + "," +
           dstr_get_debug_string(std::get<3>(c)) + ",";
}

// Holds the file paths and, in row order, the keys written to them, so the benchmarks can ask for
// keys that are known to be in the tables.
struct TABLES {
    std::string dir;
    std::string scaling;
    std::string constants;
    std::vector<TSI::ELEMENT_KEY> element_keys;                          // one per row
    std::vector<std::pair<TBLD_CORNER_KEY, std::string>> constant_keys;  // one per row
};

// The two N-row tables, written once per process into a temporary folder.
const TABLES& tables() {
    static const FIO_TEMP_DIR s_dir("bench_tbld");  // outlives the tables
    static const TABLES s_tables = [] {
        TABLES t;
        const std::size_t n = dd_bench_size(DEFAULT_SIZE);
        const std::string dir = t.dir = s_dir.string();
        t.scaling = dir + "/scaling.csv";
        t.constants = dir + "/constants.csv";
        // Both streams are local to the lambda and are closed when it returns, so the files are
        // complete before an instance reads them.
        std::ofstream s(t.scaling), c(t.constants);
        s << "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,ELEMENT,ANNOTATOR TYPE,DELAY PORTION,SCALING TYPE,"
             "NAME,MAX RISE,MAX FALL,MIN RISE,MIN FALL\n";
        c << "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,TYPE,NAME,VALUE\n";
        const std::vector<DEV_ELEMENT_ENUM>& elements = dsym_get_dev_element_enums();
        for (std::size_t i = 0; i < n; ++i) {
            // The corner changes fastest, then the element, then the annotator type. Row 13 gets
            // corner 1 (13 % 6) and element 2 (13 / 6).
            const TBLD_CORNER_KEY& corner = s_corners[i % CORNERS];
            const DEV_ELEMENT_ENUM element = elements[(i / CORNERS) % elements.size()];
            // Yields 1 to 6, so value 0 is not used. After 36 rows per element the combinations
            // repeat, and further rows add entries to keys that already exist.
            const auto annotator = static_cast<TSI::ANNOTATOR_ENUM>(1 + (i / CORNERS / elements.size()) % 6);
            s << corner_cells(corner) << dsym_enum_to_symbol(element).get_symbol().cname() << ","
              << TSI::get_enum_string(annotator) << ",WIRE,MULTIPLICATIVE,R" << i << ",1.05,1.05,0.95,0.95\n";
            // The name contains the row number, so constants stay distinct even where corners
            // repeat. Row 3 holds C3 with the value 3.5.
            c << corner_cells(corner) << "FLOAT,C" << i << "," << (0.5 + static_cast<double>(i)) << "\n";
            t.element_keys.push_back(TSI::ELEMENT_KEY{corner, element, annotator});
            t.constant_keys.emplace_back(corner, "C" + std::to_string(i));
        }
        return t;
    }();
    return s_tables;
}

// A template, so the same functor hashes both the element keys and the plain corner keys of the
// two peer maps.
struct TUPLE_HASH {
    template <class T>
    std::size_t operator()(const T& value) const {
        return TBLD_KEY_OPS::hash(value);
    }
};

// The default of 10,000 rows gives 10,000,000 lookups per iteration, so each row's key is asked
// for 1000 times.
std::size_t lookups() { return 1000 * dd_bench_size(DEFAULT_SIZE); }

void BM_scaling_lookup(benchmark::State& state) {
    const TABLES& t = tables();
    // Filled before the loop, so reading the table is not part of the lookup time.
    const TSI instance(DEV_DEVICE_SYN_W930, t.scaling, "");
    const std::size_t n = lookups();
    for (auto _ : state) {
        std::size_t found = 0;
        for (std::size_t i = 0; i < n; ++i) {
            found +=
                instance.get_scaling_list(t.element_keys[i % t.element_keys.size()], TSI::WIRE, TSI::MULTIPLICATIVE)
                    .size();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_scaling_lookup_peer(benchmark::State& state) {
    const TABLES& t = tables();
    std::unordered_map<TSI::ELEMENT_KEY, TSI::SLOT_LIST, TUPLE_HASH> map;
    for (const TSI::ELEMENT_KEY& key : t.element_keys) {
        TSI::SLOT_LIST& slots = map[key];
        // A key met for the first time has no slots yet and gets the full set. A repeated key
        // keeps its slots and just gains another entry in the WIRE slot.
        if (slots.empty()) slots.resize(TSI::s_element_slots);
        slots[TSI::WIRE].first.emplace_back();
    }
    const std::size_t n = lookups();
    for (auto _ : state) {
        std::size_t found = 0;
        for (std::size_t i = 0; i < n; ++i) {
            auto it = map.find(t.element_keys[i % t.element_keys.size()]);
            if (it != map.end()) found += it->second[TSI::WIRE].first.size();
        }
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_float_constant_lookup(benchmark::State& state) {
    const TABLES& t = tables();
    const TCI instance(DEV_DEVICE_SYN_W930, t.constants, "");
    const std::size_t n = lookups();
    for (auto _ : state) {
        float sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Binds by reference, so no key or string is copied inside the timed loop.
            const auto& [corner, name] = t.constant_keys[i % t.constant_keys.size()];
            sum += instance.get_float_constant(name, corner);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_float_constant_lookup_peer(benchmark::State& state) {
    const TABLES& t = tables();
    // Two levels, corner first and name second, so a lookup costs two hash searches.
    std::unordered_map<TBLD_CORNER_KEY, std::unordered_map<std::string, float>, TUPLE_HASH> map;
    for (std::size_t i = 0; i < t.constant_keys.size(); ++i) {
        // The same value that tables() writes for row i, computed here without reading the file.
        map[t.constant_keys[i].first][t.constant_keys[i].second] = 0.5f + static_cast<float>(i);
    }
    const std::size_t n = lookups();
    for (auto _ : state) {
        float sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const auto& [corner, name] = t.constant_keys[i % t.constant_keys.size()];
            // Neither find is checked against end(), which holds because the queried pairs are the
            // very ones inserted above. A key from elsewhere would make this undefined.
            sum += map.find(corner)->second.find(name)->second;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
}

void BM_fill_scaling_from_table(benchmark::State& state) {
    const TABLES& t = tables();
    for (auto _ : state) {
        // Construction is the work being timed. The instance lives inside the loop body, so its
        // destruction is timed too.
        TSI instance(DEV_DEVICE_SYN_W930, t.scaling, "");
        benchmark::DoNotOptimize(instance.element_map().size());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.element_keys.size()));
}

void BM_fill_lower_bound_read_and_split(benchmark::State& state) {
    const TABLES& t = tables();
    for (auto _ : state) {
        // Opened anew in each iteration, so like the fill it starts from the file and not from
        // lines already in memory.
        std::ifstream in(t.scaling);
        std::string line;
        // Declared outside the line loop so that its storage can be reused from one line to the
        // next.
        std::vector<std::string> cells;
        std::size_t total = 0;
        while (std::getline(in, line)) {
            boost::algorithm::split(cells, line, [](char c) { return c == ','; });
            // Counts the header's cells as well: N rows of 14 cells give 14 * (N + 1). The item
            // count below covers the N data rows only, as in the fill benchmark.
            total += cells.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * t.element_keys.size()));
}

BENCHMARK(BM_scaling_lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scaling_lookup_peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_float_constant_lookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_float_constant_lookup_peer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fill_scaling_from_table)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fill_lower_bound_read_and_split)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
