// The structural-Verilog front end: reading, elaborating and rendering the
// gcd design of the shared data (skipped when the data is absent) and the
// generated block (--size instances, default 100,000), beside a raw
// tokenisation of the same bytes as the lower bound. Counters: bytes per
// second of Verilog text, the size of the netlist text and the rise of the
// peak resident memory over the first call and over all calls.
//
//     bench_vfx [--size=N] [--write_block=DIR]
//
// --write_block writes DIR/block.v and DIR/block.spef and exits, for the
// side-by-side comparison script (bench/side_by_side_sta.sh).

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_dcalc_block.h"
#include "bench/dd_bench.h"
#include "ktl/ktl_zstream.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/vfx/test/vfx_test_pins.h"
#include "platform/vfx/vfx_verific_interface.h"

namespace {

namespace fs = std::filesystem;

const std::string s_data = dd_bench_shared_data();

std::string read_all(const std::string& path) {
    KTL_ZIFSTREAM in;
    std::string text, line;
    if (!in.open(path)) return text;
    while (in.getline(line)) (text += line) += '\n';
    return text;
}

// Counts identifiers, numbers and symbols, skipping blanks and comments: the
// least any reader of the text has to do.
std::size_t tokenise(const std::string& text) {
    std::size_t tokens = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c <= ' ') {
            ++p;
        } else if (c == '/' && p + 1 < end && p[1] == '/') {
            while (p < end && *p != '\n') ++p;
        } else if (std::isalnum(c) || c == '_' || c == '\\' || c == '$') {
            ++tokens;
            if (c == '\\') {
                while (p<end&& static_cast<unsigned char>(*p)> ' ') ++p;
            } else {
                while (p < end &&
                       (std::isalnum(static_cast<unsigned char>(*p)) || *p == '_' || *p == '$' || *p == '\''))
                    ++p;
            }
        } else {
            ++tokens;
            ++p;
        }
    }
    return tokens;
}

struct DESIGN {
    std::string file;  // empty when unavailable
    std::string top;
    std::vector<std::string> waived;
    liberty_cell_pin_hash pins;
    std::string text;  // the Verilog, unpacked
};

const DESIGN& gcd() {
    static const DESIGN design = [] {
        DESIGN d;
        const std::string verilog = s_data + "/designs/gcd_sky130hd.v.gz", lib = s_data + "/liberty/sky130hd_tt.lib.gz";
        if (!fs::exists(verilog) || !fs::exists(lib) || !vfx_test::read_liberty_pins(lib, d.pins)) return d;
        d.file = verilog;
        d.top = "gcd";
        d.waived = {"sky130_fd_sc_hd__tapvpwrvgnd_1"};
        d.text = read_all(verilog);
        return d;
    }();
    return design;
}

liberty_cell_pin_hash block_pins() {
    liberty_cell_pin_hash pins;
    for (const BENCH_DCALC_CELL& cell : bench_dcalc_block_cells()) {
        auto& table = pins[cell.name];
        for (const char* in : cell.inputs) table[in] = {"input", {-1, -1}};
        if (cell.clock != nullptr) table[cell.clock] = {"input", {-1, -1}};
        table[cell.output] = {"output", {-1, -1}};
    }
    return pins;
}

const DESIGN& block() {
    static const FIO_TEMP_DIR s_dir("bench_vfx_block");  // outlives the design
    static const DESIGN design = [] {
        DESIGN d;
        const std::size_t n = dd_bench_size(100000);
        d.text = bench_dcalc_block_make(n).verilog;
        d.file = s_dir.at("block.v");
        std::ofstream(d.file, std::ios::binary) << d.text;
        d.top = "block";
        d.pins = block_pins();
        return d;
    }();
    return design;
}

void run_front_end(benchmark::State& state, const DESIGN& d) {
    if (d.file.empty()) {
        state.SkipWithError("shared data not found");
        return;
    }
    const std::vector<const char*> files = {d.file.c_str()};
    std::size_t out = 0;
    dd_bench_reset_peak();
    const double base = dd_bench_status_mb("VmRSS:");
    double first_peak = -1;
    for (auto _ : state) {
        std::string text;
        VFX_VERIFIC_INTERFACE::parse_verilog(files, d.top.c_str(), text, d.pins, false, false, d.waived);
        out = text.size();
        benchmark::DoNotOptimize(text.data());
        if (first_peak < 0) first_peak = dd_bench_status_mb("VmHWM:") - base;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.text.size()));
    state.counters["text_MB"] = static_cast<double>(out) / 1e6;
    // The rise of the peak resident memory over the first call (what one
    // read in a fresh process holds at most: input text, tables and the
    // netlist text it returns) and over all calls (the allocator keeps some
    // freed memory between calls).
    state.counters["peak_rise_MB"] = first_peak;
    state.counters["peak_rise_all_MB"] = dd_bench_status_mb("VmHWM:") - base;
}

void run_tokenise(benchmark::State& state, const DESIGN& d) {
    if (d.file.empty()) {
        state.SkipWithError("shared data not found");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(tokenise(d.text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * d.text.size()));
}

void BM_vfx_gcd(benchmark::State& state) { run_front_end(state, gcd()); }
void BM_vfx_gcd_tokenise(benchmark::State& state) { run_tokenise(state, gcd()); }
void BM_vfx_block(benchmark::State& state) { run_front_end(state, block()); }
void BM_vfx_block_tokenise(benchmark::State& state) { run_tokenise(state, block()); }

BENCHMARK(BM_vfx_gcd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_vfx_gcd_tokenise)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_vfx_block)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_vfx_block_tokenise)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    const std::string dir = dd_bench_detail::take_text_option(&argc, argv, "--write_block=");
    if (!dd_bench_detail::take_size_option(&argc, argv)) return 1;
    if (!dir.empty()) {
        const BENCH_DCALC_BLOCK b = bench_dcalc_block_make(dd_bench_size(100000));
        std::ofstream(dir + "/block.v", std::ios::binary) << b.verilog;
        std::ofstream(dir + "/block.spef", std::ios::binary) << b.spef;
        std::printf("wrote %s/block.v and %s/block.spef (%zu instances, %zu nets)\n", dir.c_str(), dir.c_str(),
                    b.instances, b.nets);
        return 0;
    }
    ::benchmark::Initialize(&argc, argv);
    if (::benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ::benchmark::AddCustomContext("dd_size", std::to_string(dd_bench_size(100000)));
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
