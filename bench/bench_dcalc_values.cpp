// Delay values of the block timing models:
// - lookup-table evaluation (the hot path of delay propagation) on 2-D 7x7
//   and 1-D 7-entry tables, beside a plain bilinear (linear) interpolation of
//   the same numbers as the lower bound. Evaluations per second; the
//   allocations made inside the timed loop are counted (operator new of this
//   program) and reported, and must be 0;
// - reading JSON delay data of --size entries (default 100,000 7x7 tables)
//   with the delay-data reader, and an independent JSON parser (nlohmann)
//   parsing the same text; bytes per second.
#include <atomic>
#include <memory>
#include <cstdlib>
#include <new>
#include <vector>

#include <nlohmann/json.hpp>

#include <sstream>
#include <string>

#include "bench/dd_bench.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/json_writer_sys.h"
#include "ddb/tbld/json_parser_sys.h"

namespace {

std::atomic<std::size_t> s_allocations{0};

const std::vector<float> s_index1 = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1.0f};
const std::vector<float> s_index2 = {0.001f, 0.002f, 0.005f, 0.01f, 0.02f, 0.05f, 0.1f};

std::vector<float> table_values() {
    std::vector<float> values;
    for (float t : s_index1) {
        for (float c : s_index2) values.push_back(0.02f + 0.3f * t + 2.0f * c + 1.5f * t * c);
    }
    return values;
}

// Query points spread over the table and a little beyond it.
std::vector<std::pair<float, float>> queries() {
    std::vector<std::pair<float, float>> q;
    unsigned x = 12345;
    for (int i = 0; i < 1024; ++i) {
        x = x * 1103515245u + 12345u;
        const float a = static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
        x = x * 1103515245u + 12345u;
        const float b = static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
        q.emplace_back(a * 1.2f, b * 0.12f);
    }
    return q;
}

// The lower bound: a direct search and bilinear interpolation over plain arrays.
unsigned segment(const float* b, unsigned n, float x) {
    unsigned i = 0;
    while (i + 2 < n && x > b[i + 1]) ++i;
    return i;
}
float plain_2d(const float* i1, const float* i2, const float* v, float t, float c) {
    const unsigned i = segment(i1, 7, t), j = segment(i2, 7, c);
    const float f1 = (t - i1[i]) / (i1[i + 1] - i1[i]);
    const float f2 = (c - i2[j]) / (i2[j + 1] - i2[j]);
    const float* base = v + 7 * i + j;
    const float r0 = (base[1] - base[0]) * f2 + base[0];
    const float r1 = (base[8] - base[7]) * f2 + base[7];
    return (r1 - r0) * f1 + r0;
}
float plain_1d(const float* b, const float* v, float x) {
    const unsigned i = segment(b, 7, x);
    const float f = (x - b[i]) / (b[i + 1] - b[i]);
    return (v[i + 1] - v[i]) * f + v[i];
}

template <class EVAL>
void run(benchmark::State& state, EVAL eval) {
    const std::vector<std::pair<float, float>> q = queries();
    const std::size_t before = s_allocations.load();
    for (auto _ : state) {
        for (const auto& [t, c] : q) benchmark::DoNotOptimize(eval(t, c));
    }
    state.counters["allocations"] = static_cast<double>(s_allocations.load() - before);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * q.size()));
}

void BM_nldm_get_2d(benchmark::State& state) {
    DCALC_TIMING_DELAY_LIB_ARRAY table;
    table.set_lib_delay(s_index1, s_index2, table_values());
    run(state, [&](float t, float c) {
        float d;
        table.get(d, t, c, DCALC_MAX, DCALC_RISE, DELAY_COMPONENT_DELAY);
        return d;
    });
}

void BM_plain_bilinear_2d(benchmark::State& state) {
    const std::vector<float> values = table_values();
    run(state, [&](float t, float c) { return plain_2d(s_index1.data(), s_index2.data(), values.data(), t, c); });
}

void BM_nldm_get_1d(benchmark::State& state) {
    DCALC_TIMING_DELAY_LIB_ARRAY table;
    const std::vector<float> values = table_values();
    table.set_lib_delay(s_index1, std::vector<float>(values.begin(), values.begin() + 7), true);
    run(state, [&](float t, float) {
        float d;
        table.get(d, t, 0.0f, DCALC_MAX, DCALC_RISE, DELAY_COMPONENT_DELAY);
        return d;
    });
}

void BM_plain_linear_1d(benchmark::State& state) {
    const std::vector<float> values = table_values();
    run(state, [&](float t, float) { return plain_1d(s_index1.data(), values.data(), t); });
}

// The delay-data text of n entries, each a 7x7 table (written once per run).
const std::string& delay_data_text() {
    static const std::string s_text = [] {
        const std::size_t n = dd_bench_size(100000);
        std::vector<float> values = table_values();
        std::vector<std::unique_ptr<DCALC_TIMING_DELAY_LIB_ARRAY>> tables;
        DCALC_TIMING_DELAY_DATA data;
        for (std::size_t i = 0; i < n; ++i) {
            for (float& v : values) v += 0.001f;
            tables.push_back(std::make_unique<DCALC_TIMING_DELAY_LIB_ARRAY>());
            tables.back()->set_lib_delay(s_index1, s_index2, values);
            data.m_delays.emplace_back(DCALC_USE_FOR_COMP_MIN_MAX{DELAY_COMPONENT_DELAY, true, true},
                                       tables.back().get());
        }
        std::ostringstream out;
        {
            JSON_WRITER writer(out);
            data.dump(writer, DCALC_MAX);
        }
        return out.str();
    }();
    return s_text;
}

void BM_read_delay_data_json(benchmark::State& state) {
    const std::string& text = delay_data_text();
    for (auto _ : state) {
        JSON_PARSER parser(text.data(), text.data() + text.size());
        DCALC_TIMING_DELAY_DATA data;
        data.parse(parser);
        benchmark::DoNotOptimize(data.m_delays.data());
        for (const auto& entry : data.m_delays) delete entry.second;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_nlohmann_parse_same_text(benchmark::State& state) {
    const std::string& text = delay_data_text();
    for (auto _ : state) {
        nlohmann::json json = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(json.size());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_nldm_get_2d);
BENCHMARK(BM_plain_bilinear_2d);
BENCHMARK(BM_nldm_get_1d);
BENCHMARK(BM_plain_linear_1d);
BENCHMARK(BM_read_delay_data_json)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_nlohmann_parse_same_text)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t size) {
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Every form that the replaced deletes may free comes from malloc as well
// (the standard library's temporary buffers use the nothrow form).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    s_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
// The replaced new takes its memory from malloc, so the replaced deletes give
// it back with free: the pair matches, though the compiler sees new and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

DD_BENCH_MAIN();
