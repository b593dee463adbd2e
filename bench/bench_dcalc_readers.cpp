// The three readers of the delay-calculation store, each beside a lower bound
// on the same bytes in the same run: the raw read of the file in the readers'
// 1 MB blocks plus a split at the reader's separators (one table lookup per
// byte). Liberty, SPEF and Verilog are read as the netlist builder's commands
// read them (read_lib, read_parasitics, read_verilog: the builder operation
// each command runs, on a fresh builder), so that the figures are those a
// user meets. Inputs:
// - Liberty: sky130hd_tt.lib of the shared data (unpacked once into a
//   scratch folder, as the reference reader needs it) and a generated library
//   of --size cells (fixed seed; default 20,000 cells, about 100 MB);
// - SPEF: gcd_sky130hd.spef of the shared data (unpacked the same way) and a
//   generated file of --size RC elements (default 1,000,000);
// - stored tree text: a generated netlist of --size instances (default
//   100,000);
// - Verilog (read_verilog as the command runs it, on a fresh builder that
//   has read the design's library, which is not timed): gcd_sky130hd.v.gz
//   (sky130hd_tt), reg1_asap7.v (asap7_small_ff) and spef/c17.v (a library
//   of its one cell) of the shared data, the generated block of
//   bench_dcalc_block.h (--size instances, default 100,000; sky130hd_tt)
//   and the netlist of the generated SPEF file (the generated library).
//   peak_MB is there the rise over the first read_verilog alone.
// Shared-data inputs are skipped with a message when the folder is absent.
// Counters: bytes per second, the file size, and peak_MB, the rise of the
// peak resident memory over the first read (the store of that read
// included), against the resident size before it.
//
//     bench_dcalc_readers [--size=N] [--write_inputs=DIR]
//
// --write_inputs writes DIR/lib.lib and DIR/spef.spef (the generated inputs at
// the given size), DIR/spef.v (a netlist of CELL_0 instances that the SPEF
// file fits), DIR/block.v (the generated block) and exits, for
// bench/side_by_side_sta.sh. --write_verilog_outputs writes, for every
// Verilog input, DIR/<name>.txt (the front end's netlist text) and
// DIR/<name>.dump (the listing of the store read from it) and exits: two
// builds give the same files when neither half changed what it makes.
// --write_spef_outputs does the same for the SPEF reader: DIR/<name>.dump,
// the listing of the store read from every SPEF input (those of the shared
// data, the generated file and the generated block's).

#include <fcntl.h>
#include <unistd.h>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_dcalc_block.h"
#include "bench/bench_dcalc_build_util.h"
#include "bench/dd_bench.h"
#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_spef_parser.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_tool_verilog_reader.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_zstream.h"
#include "platform/msg/msg_read_error.h"
#include "platform/vfx/test/vfx_test_pins.h"
#include "platform/vfx/vfx_verific_interface.h"

namespace {

// Set by an error other than a reader's refusal of its input: a broken
// reader, which fails the whole run.
bool s_unexpected_error = false;

namespace fs = std::filesystem;

const std::string s_data = dd_bench_shared_data();

// The process's scratch folder, removed at exit.
const fs::path& scratch() { return bench_scratch_dir("bench_dcalc_readers"); }

// Unpacks a (possibly gzip) file into the scratch folder; "" when absent.
std::string unpacked(const std::string& path, const char* name) {
    KTL_ZIFSTREAM in;
    if (!fs::exists(path) || !in.open(path)) return "";
    const std::string out_path = (scratch() / name).string();
    std::ofstream out(out_path, std::ios::binary);
    std::vector<char> block(1u << 20);
    while (std::size_t n = in.read(block.data(), block.size()))
        out.write(block.data(), static_cast<std::streamsize>(n));
    return out_path;
}

// ---------------------------------------------------------------- generated inputs

// A Liberty library of `cells` two-input cells, each with two timing arcs of
// four 7x7 tables.
void write_liberty(const std::string& path, std::size_t cells) {
    std::mt19937 rng(20260101u);
    std::uniform_real_distribution<double> value(0.001, 2.0);
    std::ofstream out(path, std::ios::binary);
    out << "library (generated) {\n  delay_model : table_lookup ;\n  time_unit : \"1ns\" ;\n"
           "  capacitive_load_unit (1, pf) ;\n"
           "  lu_table_template (delay_template_7x7) {\n    variable_1 : input_net_transition ;\n"
           "    variable_2 : total_output_net_capacitance ;\n"
           "    index_1 (\"1, 2, 3, 4, 5, 6, 7\") ;\n    index_2 (\"1, 2, 3, 4, 5, 6, 7\") ;\n  }\n";
    char number[32];
    auto table = [&](const char* kind) {
        out << "        " << kind << " (delay_template_7x7) {\n";
        out << "          index_1 (\"0.01, 0.023, 0.0531, 0.1225, 0.2829, 0.6531, 1.508\") ;\n";
        out << "          index_2 (\"0.0005, 0.0013, 0.0033, 0.0084, 0.0214, 0.0545, 0.1389\") ;\n";
        out << "          values (";
        for (int r = 0; r < 7; ++r) {
            out << (r == 0 ? "\"" : " \\\n            \"");
            for (int c = 0; c < 7; ++c) {
                std::snprintf(number, sizeof number, "%.6f", value(rng));
                out << (c == 0 ? "" : ", ") << number;
            }
            out << (r == 6 ? "\"" : "\",");
        }
        out << ") ;\n        }\n";
    };
    for (std::size_t i = 0; i < cells; ++i) {
        out << "  cell (CELL_" << i << ") {\n    area : " << value(rng) << " ;\n"
            << "    pin (A) {\n      direction : input ;\n      capacitance : " << value(rng) / 1000 << " ;\n    }\n"
            << "    pin (B) {\n      direction : input ;\n      capacitance : " << value(rng) / 1000 << " ;\n    }\n"
            << "    pin (Y) {\n      direction : output ;\n      function : \"!(A&B)\" ;\n";
        for (const char* related : {"A", "B"}) {
            out << "      timing () {\n        related_pin : \"" << related << "\" ;\n"
                << "        timing_sense : negative_unate ;\n";
            for (const char* kind : {"cell_rise", "rise_transition", "cell_fall", "fall_transition"}) table(kind);
            out << "      }\n";
        }
        out << "    }\n  }\n";
    }
    out << "}\n";
}

// A SPEF file of about `elements` RC elements: nets of 10 ground
// capacitances, 2 couplings and 9 resistances, names through the name map.
void write_spef(const std::string& path, std::size_t elements) {
    std::mt19937 rng(20260102u);
    std::uniform_real_distribution<double> value(0.0001, 0.05);
    const std::size_t nets = std::max<std::size_t>(1, elements / 21);
    std::ofstream out(path, std::ios::binary);
    out << "*SPEF \"IEEE 1481-1998\"\n*DESIGN \"generated\"\n*DATE \"today\"\n*VENDOR \"bench\"\n"
           "*PROGRAM \"bench_dcalc_readers\"\n*VERSION \"1.0\"\n*DESIGN_FLOW \"PIN_CAP NONE\"\n"
           "*DIVIDER /\n*DELIMITER :\n*BUS_DELIMITER [ ]\n*T_UNIT 1 NS\n*C_UNIT 1 PF\n*R_UNIT 1 OHM\n"
           "*L_UNIT 1 HENRY\n\n*NAME_MAP\n";
    for (std::size_t n = 0; n < nets; ++n) out << "*" << n + 1 << " net_" << n << "\n";
    for (std::size_t n = 0; n < nets; ++n) out << "*" << nets + n + 1 << " u" << n << "\n";
    out << "\n*PORTS\nin I\nout O\n\n";
    char number[32];
    auto v = [&] {
        std::snprintf(number, sizeof number, "%.5f", value(rng));
        return number;
    };
    for (std::size_t n = 0; n < nets; ++n) {
        const std::size_t net = n + 1;
        const std::size_t driver = nets + n + 1;
        const std::size_t load = nets + (n + 1) % nets + 1;
        out << "\n*D_NET *" << net << " " << v() << "\n*CONN\n*I *" << driver << ":Y O *D NAND2\n*I *" << load
            << ":A I *D NAND2\n*CAP\n";
        int id = 1;
        for (int k = 0; k < 10; ++k) out << id++ << " *" << net << ":" << k << " " << v() << "\n";
        for (int k = 0; k < 2; ++k)
            out << id++ << " *" << net << ":" << k << " *" << (n + 1) % nets + 1 << ":" << k << " " << v() << "\n";
        out << "*RES\n";
        for (int k = 0; k < 9; ++k)
            out << id++ << " *" << net << ":" << k << " *" << net << ":" << k + 1 << " " << v() << "\n";
        out << "*END\n";
    }
}

// The netlist of the generated SPEF file, for the reference reader: instance
// u<n> of CELL_0 of the generated library drives net_<n> and loads
// net_<n-1>.
void write_spef_verilog(const std::string& path, std::size_t elements) {
    const std::size_t nets = std::max<std::size_t>(1, elements / 21);
    std::ofstream out(path, std::ios::binary);
    out << "module generated (in, out);\n  input in;\n  output out;\n";
    for (std::size_t n = 0; n < nets; ++n) out << "  wire net_" << n << ";\n";
    for (std::size_t n = 0; n < nets; ++n) {
        const std::size_t previous = (n + nets - 1) % nets;
        out << "  CELL_0 u" << n << " (.A(net_" << previous << "), .B(net_" << previous << "), .Y(net_" << n << "));\n";
    }
    out << "endmodule\n";
}

// Stored tree text of `instances` two-pin instances, one keyed group each,
// under one design group referencing them.
void write_stored_text(const std::string& path, std::size_t instances) {
    std::ofstream out(path, std::ios::binary);
    out << "{_KEY_=NAND2}{cell=NAND2}{pin={pin=A}{direction=input}}{pin={pin=B}{direction=input}}"
           "{pin={pin=Y}{direction=output}}\n";
    for (std::size_t i = 0; i < instances; ++i)
        out << "{_KEY_=u" << i << "}{instance=u" << i << "}{instance_type={NAND2}}{pin={pin=A}{net=n" << i
            << "}}{pin={pin=B}{net=n" << (i + 1) % instances << "}}{pin={pin=Y}{net=n" << (i + 2) % instances << "}}\n";
    out << "{cell=block}";
    for (std::size_t i = 0; i < instances; ++i) out << "{instance={u" << i << "}}";
    out << "\n";
}

struct INPUT {
    std::string path;  // "" when unavailable
    std::size_t bytes = 0;
};

INPUT make_input(std::string path) {
    INPUT input;
    std::error_code ec;
    if (!path.empty() && fs::exists(path, ec)) {
        input.path = std::move(path);
        input.bytes = static_cast<std::size_t>(fs::file_size(input.path));
    }
    return input;
}

const INPUT& sky130_lib() {
    static const INPUT s = make_input(unpacked(s_data + "/liberty/sky130hd_tt.lib.gz", "sky130hd_tt.lib"));
    return s;
}
const INPUT& gcd_spef() {
    static const INPUT s = make_input(unpacked(s_data + "/designs/gcd_sky130hd.spef.gz", "gcd_sky130hd.spef"));
    return s;
}
const INPUT& generated_lib() {
    static const INPUT s = [] {
        const std::string path = (scratch() / "generated.lib").string();
        write_liberty(path, dd_bench_size(20000));
        return make_input(path);
    }();
    return s;
}
const INPUT& generated_spef() {
    static const INPUT s = [] {
        const std::string path = (scratch() / "generated.spef").string();
        write_spef(path, dd_bench_size(1000000));
        return make_input(path);
    }();
    return s;
}
const INPUT& generated_text() {
    static const INPUT s = [] {
        const std::string path = (scratch() / "generated.txt").string();
        write_stored_text(path, dd_bench_size(100000));
        return make_input(path);
    }();
    return s;
}

// ---------------------------------------------------------------- lower bound

// The separators of each reader: Liberty's operators, quotes and blanks;
// SPEF's blanks and line ends; stored text's operators and line ends.
struct SEPARATORS {
    bool table[256] = {};
    explicit SEPARATORS(const char* bytes) {
        for (const char* p = bytes; *p != '\0'; ++p) table[static_cast<unsigned char>(*p)] = true;
    }
};
const SEPARATORS s_liberty_separators(" \t\r\n(){}:;,\"\\");
const SEPARATORS s_spef_separators(" \t\r\n");
const SEPARATORS s_text_separators("{}=\n");

// Reads the file in 1 MB blocks and counts the tokens between separators.
std::size_t lower_bound(const std::string& path, const SEPARATORS& separators) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return 0;
    static std::vector<char> block(1u << 20);
    std::size_t tokens = 0;
    bool in_token = false;
    for (;;) {
        const ssize_t n = ::read(fd, block.data(), block.size());
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            const bool separator = separators.table[static_cast<unsigned char>(block[static_cast<std::size_t>(i)])];
            tokens += !separator && !in_token;
            in_token = !separator;
        }
    }
    ::close(fd);
    return tokens;
}

// ---------------------------------------------------------------- benchmarks

// A fresh netlist builder over block models of its own, as the netlist
// manager's create_netlist_builder makes one.
struct BUILDER {
    explicit BUILDER(const std::string& top)
        : m_modules(std::make_unique<DCALC_TIMING_MODULES>("block", "bench", DEV_FAMILY_ENUM{}, top)),
          m_pcm(std::make_unique<DCALC_PER_CORNER_TIMING_MODULES>()) {
        m_pcm->m_timing_modules = m_modules.get();
        m_builder = std::make_unique<DCALC_TIMING_NETLIST_LIB_DB>(m_pcm.get(), DEV_FAMILY_ENUM{}, false);
        m_builder->m_top_module = top;
        m_builder->m_op_cond = "tt";
    }
    std::unique_ptr<DCALC_TIMING_MODULES> m_modules;
    std::unique_ptr<DCALC_PER_CORNER_TIMING_MODULES> m_pcm;
    std::unique_ptr<DCALC_TIMING_NETLIST_LIB_DB> m_builder;
};

// Skips a benchmark whose input is absent; true when it can run.
bool input_present(benchmark::State& state, bool present) {
    if (!present) state.SkipWithError("input not found (shared data absent?)");
    return present;
}

// Starts measuring the peak resident memory of a read: the memory it starts
// from, with what the heap holds free handed back first.
double start_peak() {
    ::malloc_trim(0);
    const double base = dd_bench_status_mb("VmRSS:");
    dd_bench_reset_peak();
    return base;
}

// The counters of a reader's benchmark: bytes read, the file's size and the
// first read's peak.
void set_read_counters(benchmark::State& state, std::size_t bytes, double peak_mb) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["file_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["peak_MB"] = peak_mb;
}

// Runs the builder operation of a command (read_lib's load_liberty,
// read_parasitics' load_spef) on a fresh builder per iteration; making and
// freeing the builder are not timed (the reference reader keeps what it
// read). peak_MB as run_reader's, over the command alone.
template <class COMMAND>
void run_command(benchmark::State& state, const INPUT& input, COMMAND&& command) {
    if (!input_present(state, !input.path.empty())) return;
    static std::map<std::string, double> s_peaks;
    for (auto _ : state) {
        state.PauseTiming();
        auto builder = std::make_unique<BUILDER>("block");
        const bool first = s_peaks.count(input.path) == 0;
        const double base = first ? start_peak() : 0;
        state.ResumeTiming();
        bool read = false;
        {
            BENCH_QUIET_STDOUT quiet;
            read = command(*builder->m_builder, input.path.c_str());
        }
        state.PauseTiming();
        if (!read) {
            state.SkipWithError("the reader refused the file");
            return;
        }
        if (first) s_peaks[input.path] = dd_bench_status_mb("VmHWM:") - base;
        builder.reset();
        state.ResumeTiming();
    }
    set_read_counters(state, input.bytes, s_peaks[input.path]);
}

bool read_lib(DCALC_TIMING_NETLIST_LIB_DB& builder, const char* path) { return builder.load_liberty(path); }
bool read_parasitics(DCALC_TIMING_NETLIST_LIB_DB& builder, const char* path) { return builder.load_spef(path); }

// Runs `read` on a fresh store per iteration; the store's teardown is not
// timed (the reference reader keeps what it read).
template <class READ>
void run_reader(benchmark::State& state, const INPUT& input, READ&& read) {
    if (!input_present(state, !input.path.empty())) return;
    // The peak of the first read of this input in the process: later runs
    // of the benchmark reuse the heap the first one left behind.
    static std::map<std::string, double> s_peaks;
    const bool first = s_peaks.count(input.path) == 0;
    const double base = first ? start_peak() : 0;
    for (auto _ : state) {
        auto mgr = std::make_unique<DCALC_LIBERTY_DB_MGR>();
        if (!read(*mgr, input.path)) {
            state.SkipWithError("the reader refused the file");
            return;
        }
        benchmark::DoNotOptimize(mgr->m_strings.size());
        if (first && s_peaks.count(input.path) == 0) s_peaks[input.path] = dd_bench_status_mb("VmHWM:") - base;
        state.PauseTiming();
        mgr.reset();
        state.ResumeTiming();
    }
    set_read_counters(state, input.bytes, s_peaks[input.path]);
}

void run_lower_bound(benchmark::State& state, const INPUT& input, const SEPARATORS& separators) {
    if (!input_present(state, !input.path.empty())) return;
    for (auto _ : state) benchmark::DoNotOptimize(lower_bound(input.path, separators));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.bytes));
    state.counters["file_MB"] = static_cast<double>(input.bytes) / 1e6;
}

bool read_spef(DCALC_LIBERTY_DB_MGR& mgr, const std::string& path) {
    std::string op_cond = "tt";
    std::string delay_type = "max";
    KTL_HASH_LITE<std::string, float> factors;
    DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, op_cond, delay_type);
    parser.m_decoupling_factors = &factors;
    return parser.parse_file(mgr);
}

// Runs `read` with standard output sent to /dev/null: the stored-text
// reader's line count goes there; keep it out of the table.
template <class READ>
bool quietly(READ&& read) {
    std::fflush(stdout);
    const int saved = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    const bool ok = read();
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    ::close(null);
    return ok;
}

bool read_stored_text(DCALC_LIBERTY_DB_MGR& mgr, const std::string& path) {
    return quietly([&] { return mgr.parse_file(path.c_str()); });
}

// ---------------------------------------------------------------- Verilog

struct VERILOG {
    INPUT input;  // the Verilog file
    std::string top;
    std::vector<std::string> waived;
    const liberty_cell_pin_hash* pins = nullptr;  // for --write_verilog_outputs
    std::string liberty;                          // the library read_lib reads first
};

const liberty_cell_pin_hash& sky130_pins() {
    static const liberty_cell_pin_hash s = [] {
        liberty_cell_pin_hash pins;
        vfx_test::read_liberty_pins(s_data + "/liberty/sky130hd_tt.lib.gz", pins);
        return pins;
    }();
    return s;
}

VERILOG make_verilog(const std::string& path, const char* top, const liberty_cell_pin_hash& pins, std::string liberty,
                     std::vector<std::string> waived = {}) {
    return {make_input(path), top, std::move(waived), &pins, std::move(liberty)};
}

// The one cell of c17.v, as a library of its own.
std::string c17_liberty() {
    const std::string path = (scratch() / "c17.lib").string();
    std::ofstream(path, std::ios::binary) << "library (c17_cells) {\n  delay_model : table_lookup ;\n"
                                             "  time_unit : \"1ns\" ;\n  capacitive_load_unit (1, pf) ;\n"
                                             "  cell (NAND2_X1) {\n"
                                             "    pin (A1) { direction : input ; capacitance : 0.001 ; }\n"
                                             "    pin (A2) { direction : input ; capacitance : 0.001 ; }\n"
                                             "    pin (ZN) { direction : output ; function : \"!(A1&A2)\" ; }\n"
                                             "  }\n}\n";
    return path;
}

const VERILOG& gcd_verilog() {
    // The tap cells have no pins to connect: the flow waives them.
    static const VERILOG s = make_verilog(s_data + "/designs/gcd_sky130hd.v.gz", "gcd", sky130_pins(),
                                          sky130_lib().path, {"sky130_fd_sc_hd__tapvpwrvgnd_1"});
    return s;
}
const VERILOG& reg1_verilog() {
    static const liberty_cell_pin_hash pins = [] {
        liberty_cell_pin_hash p;
        vfx_test::read_liberty_pins(s_data + "/liberty/asap7_small_ff.lib.gz", p);
        return p;
    }();
    static const VERILOG s =
        make_verilog(s_data + "/designs/reg1_asap7.v", "top", pins, s_data + "/liberty/asap7_small_ff.lib.gz");
    return s;
}
const VERILOG& c17_verilog() {
    static const liberty_cell_pin_hash pins = [] {
        liberty_cell_pin_hash p;
        vfx_test::add_cell(p, "NAND2_X1", {"A1:input", "A2:input", "ZN:output"});
        return p;
    }();
    static const VERILOG s = make_verilog(s_data + "/spef/c17.v", "c17", pins, c17_liberty());
    return s;
}
void write_block_verilog(const std::string& path) {
    std::ofstream(path, std::ios::binary) << bench_dcalc_block_make(dd_bench_size(100000)).verilog;
}
const VERILOG& block_verilog() {
    static const VERILOG s = [] {
        const std::string path = (scratch() / "block.v").string();
        write_block_verilog(path);
        return make_verilog(path, "block", sky130_pins(), sky130_lib().path);
    }();
    return s;
}
const VERILOG& generated_verilog() {
    static const liberty_cell_pin_hash pins = [] {
        liberty_cell_pin_hash p;
        vfx_test::add_cell(p, "CELL_0", {"A:input", "B:input", "Y:output"});
        return p;
    }();
    static const VERILOG s = [] {
        const std::string path = (scratch() / "spef.v").string();
        write_spef_verilog(path, dd_bench_size(1000000));
        return make_verilog(path, "generated", pins, generated_lib().path);
    }();
    return s;
}

// read_verilog as the command runs it (dcalc_tool_read_verilog: bit
// blasting, the pin table, the front end and the stored-text reader) on a
// fresh builder that has read the library (read_lib, not timed, as the
// reference reader's read_liberty is not) and, where the design waives
// modules, the waiver file. peak_MB is the rise of the peak resident memory
// over the first read_verilog alone.
void run_verilog(benchmark::State& state, const VERILOG& v) {
    if (!input_present(state, !v.input.path.empty() && !v.liberty.empty() && fs::exists(v.liberty))) return;
    std::string waivers;
    if (!v.waived.empty()) {
        waivers = (scratch() / (v.top + "_waivers.txt")).string();
        std::ofstream out(waivers, std::ios::binary);
        for (const std::string& module : v.waived) out << "waived_missing_modules:" << module << "\n";
    }
    static std::map<std::string, double> s_peaks;
    const std::vector<std::string> arguments = {v.input.path};
    for (auto _ : state) {
        state.PauseTiming();
        auto made = std::make_unique<BUILDER>(v.top);
        DCALC_TIMING_NETLIST_LIB_DB* builder = made->m_builder.get();
        bool read = false;
        {
            BENCH_QUIET_STDOUT quiet;
            if (!waivers.empty()) builder->create_check_waiver(waivers.c_str());
            read = builder->load_liberty(v.liberty.c_str());
        }
        if (!read) {
            state.SkipWithError("the library was refused");
            return;
        }
        const bool first = s_peaks.count(v.input.path) == 0;
        const double base = first ? start_peak() : 0;
        state.ResumeTiming();
        try {
            BENCH_QUIET_STDOUT quiet;
            dcalc_tool_read_verilog(*builder, arguments, false);
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            state.SkipWithError(e.what());
            return;
        } catch (const std::exception& e) {
            s_unexpected_error = true;
            state.SkipWithError((std::string("not a read error: ") + e.what()).c_str());
            return;
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(builder->m_netlist_db.m_strings.size());
        if (first) s_peaks[v.input.path] = dd_bench_status_mb("VmHWM:") - base;
        made.reset();
        state.ResumeTiming();
    }
    set_read_counters(state, v.input.bytes, s_peaks[v.input.path]);
}

void BM_liberty_sky130(benchmark::State& s) { run_command(s, sky130_lib(), read_lib); }
void BM_liberty_sky130_lower_bound(benchmark::State& s) { run_lower_bound(s, sky130_lib(), s_liberty_separators); }
void BM_liberty_generated(benchmark::State& s) { run_command(s, generated_lib(), read_lib); }
void BM_liberty_generated_lower_bound(benchmark::State& s) {
    run_lower_bound(s, generated_lib(), s_liberty_separators);
}
void BM_spef_gcd(benchmark::State& s) { run_command(s, gcd_spef(), read_parasitics); }
void BM_spef_gcd_lower_bound(benchmark::State& s) { run_lower_bound(s, gcd_spef(), s_spef_separators); }
void BM_spef_generated(benchmark::State& s) { run_command(s, generated_spef(), read_parasitics); }
void BM_spef_generated_lower_bound(benchmark::State& s) { run_lower_bound(s, generated_spef(), s_spef_separators); }
void BM_stored_text_generated(benchmark::State& s) { run_reader(s, generated_text(), read_stored_text); }
void BM_stored_text_generated_lower_bound(benchmark::State& s) {
    run_lower_bound(s, generated_text(), s_text_separators);
}

// See --write_verilog_outputs; false when an input is refused.
bool write_verilog_outputs(const std::string& dir) {
    const std::pair<const char*, const VERILOG*> inputs[] = {{"gcd", &gcd_verilog()},
                                                             {"reg1", &reg1_verilog()},
                                                             {"c17", &c17_verilog()},
                                                             {"block", &block_verilog()},
                                                             {"generated", &generated_verilog()}};
    for (const auto& [name, v] : inputs) {
        if (v->input.path.empty()) continue;
        const std::vector<const char*> files = {v->input.path.c_str()};
        std::string text;
        VFX_VERIFIC_INTERFACE::parse_verilog(files, v->top.c_str(), text, *v->pins, false, false, v->waived);
        std::ofstream(dir + "/" + name + ".txt", std::ios::binary) << text;
        DCALC_LIBERTY_DB_MGR mgr;
        if (!quietly([&] { return mgr.load_parsed_verilog(text); })) return false;
        if (!mgr.dump_to_file((dir + "/" + name + ".dump").c_str())) return false;
    }
    return true;
}

// See --write_spef_outputs; false when an input is refused.
bool write_spef_outputs(const std::string& dir) {
    const std::string block = (scratch() / "block.spef").string();
    std::ofstream(block, std::ios::binary) << bench_dcalc_block_make(dd_bench_size(100000)).spef;
    const std::pair<const char*, std::string> inputs[] = {{"gcd", gcd_spef().path},
                                                          {"reg1", s_data + "/designs/reg1_asap7.spef"},
                                                          {"reg1_ss", s_data + "/designs/reg1_asap7_ss.spef"},
                                                          {"c17", s_data + "/spef/c17.spef"},
                                                          {"generated", generated_spef().path},
                                                          {"block", block}};
    for (const auto& [name, path] : inputs) {
        if (path.empty() || !fs::exists(path)) continue;
        DCALC_LIBERTY_DB_MGR mgr;
        if (!read_spef(mgr, path)) return false;
        if (!mgr.dump_to_file((dir + "/" + name + ".dump").c_str())) return false;
    }
    return true;
}

void BM_verilog_gcd(benchmark::State& s) { run_verilog(s, gcd_verilog()); }
void BM_verilog_reg1(benchmark::State& s) { run_verilog(s, reg1_verilog()); }
void BM_verilog_c17(benchmark::State& s) { run_verilog(s, c17_verilog()); }
void BM_verilog_block(benchmark::State& s) { run_verilog(s, block_verilog()); }
void BM_verilog_generated(benchmark::State& s) { run_verilog(s, generated_verilog()); }

BENCHMARK(BM_liberty_sky130)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_liberty_sky130_lower_bound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_liberty_generated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_liberty_generated_lower_bound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spef_gcd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spef_gcd_lower_bound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spef_generated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_spef_generated_lower_bound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stored_text_generated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_stored_text_generated_lower_bound)->Unit(benchmark::kMillisecond);
// Every iteration first reads the library, untimed (up to half a second for
// the generated one): a short minimum keeps the program's run short.
BENCHMARK(BM_verilog_gcd)->Unit(benchmark::kMillisecond)->MinTime(0.05);
BENCHMARK(BM_verilog_reg1)->Unit(benchmark::kMillisecond)->MinTime(0.05);
BENCHMARK(BM_verilog_c17)->Unit(benchmark::kMillisecond)->MinTime(0.05);
BENCHMARK(BM_verilog_block)->Unit(benchmark::kMillisecond)->MinTime(0.05);
BENCHMARK(BM_verilog_generated)->Unit(benchmark::kMillisecond)->MinTime(0.05);

}  // namespace

int main(int argc, char** argv) {
    if (!dd_bench_detail::take_size_option(&argc, argv)) return 1;
    const std::string dir = dd_bench_detail::take_text_option(&argc, argv, "--write_inputs=");
    if (!dir.empty()) {
        write_liberty(dir + "/lib.lib", dd_bench_size(20000));
        write_spef(dir + "/spef.spef", dd_bench_size(1000000));
        write_spef_verilog(dir + "/spef.v", dd_bench_size(1000000));
        write_block_verilog(dir + "/block.v");
        return 0;
    }
    const std::string outputs = dd_bench_detail::take_text_option(&argc, argv, "--write_verilog_outputs=");
    if (!outputs.empty()) return write_verilog_outputs(outputs) ? 0 : 1;
    const std::string spef_outputs = dd_bench_detail::take_text_option(&argc, argv, "--write_spef_outputs=");
    if (!spef_outputs.empty()) return write_spef_outputs(spef_outputs) ? 0 : 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (s_unexpected_error) {
        std::fprintf(stderr, "bench_dcalc_readers: a reader failed with an error other than a read error\n");
        return 1;
    }
    return 0;
}
