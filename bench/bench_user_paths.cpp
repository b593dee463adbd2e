// The user's paths, each timed as the whole process a user waits for, at
// three sizes, each row with its wall time, peak memory per element and
// growth exponents against the size below it (bench/bench_user_paths.h):
//
//   BM_update_mif/R/F        design_db_tool <project> --update_mif on the
//       project katm_make_sample writes from katm_generated_description(R, F)
//       (written afresh before each run, untimed): 1,000/256, 4,000/1,024,
//       16,000/4,096; elements: the RAM atoms.
//   BM_get_panel_dict/N      a python3 child importing report_db_py and
//       taking the text of the generated panel of N members:
//       125,000, 500,000, 2,000,000; beside it
//   BM_json_loads/N          a python3 child reading that text from a file
//       (written once, untimed) and parsing it with json.loads: the peer
//       the module's memory and time are measured against.
//   BM_get_panel_dict_call/N, BM_json_loads_call/N   the call alone inside
//       such a child (the panel already in the store, the text already
//       read): its time and the rise of the child's peak over it.
//   BM_read_ip_info_file/K   read_ip_info_file's work on a generated JSON
//       map of K KiB (db/u2b2_generic/test/u2b2_generic_json_map_gen.h,
//       written once, untimed): the map read into the mapping database and
//       stored as the ".ddb" archive -output_ddb_file writes, in a forked
//       child (its peak from wait4): 12, 50, 200 MB; elements: the map's
//       bytes; beside it
//   BM_read_json/K           the property tree's read_json of the same map
//       alone in such a child, the lower bound: the command's rows also
//       count time_x, cpu_x and peak_x, its wall time, processor time
//       (cpu_s, user and system) and peak over read_json's.
//   BM_rba_read/L            the assembler's functional RBA reader on a
//       generated file of L lines, into the builder type factory, in a forked
//       child (its peak from wait4): 0.5M, 2M, 8M lines.
//   BM_link_design_reg1/R    link_design alone on the asap7 design reg1 of
//       the shared data (asap7_small_ss.lib, whose cells have current tables,
//       and reg1_asap7.v), R = 400 builds in one tclsh8.6 child, each on a
//       fresh builder after its untimed read_lib and read_verilog: the row's
//       time is the median build, with the fastest and slowest as counters.
//   BM_timing_flow/N         the delay-calculation flow in a tclsh8.6 child
//       (read_lib, read_verilog, read_parasitics, link_design, save_model,
//       install_model, a corner, load_corner, create_netlist,
//       annotate_timing) on the block `bench_vfx --write_block` writes, with
//       sky130hd_tt.lib of the shared data: 25,000, 100,000, 400,000
//       instances; each step's time is a counter of the row. Skipped with a
//       message without the shared data folder.
//   BM_create_netlist_blocks/N  create_netlist of N small blocks (the
//       two-cell fixture installed as N models, one corner each) after one
//       load_corner, in a tclsh8.6 child: 2,000 blocks; with --baseline_dir
//       alternated with the baseline's libdelay_calc.so, nine children each,
//       the medians and their ratio in the row.
//   BM_first_load_corner_blocks/N  the first load_corner of the N models of
//       BM_create_netlist_blocks (the archives read from the files into the
//       empty model cache), in a tclsh8.6 child: 2,000 models; with
//       --baseline_dir alternated with the baseline's libraries as there
//       (and its libplatform_core.so.1 when DIR holds one), nine children
//       each, the medians and their ratio in the row.
//   BM_install_models/N      N install_model calls in one tclsh8.6 child,
//       each of the two-cell fixture built as its own model on a manager of
//       its own (all kept alive): 1,000 and 5,000; the counters give the
//       first and the last 500 installs' milliseconds (500 times the median
//       call of each) and their ratio (1: each install costs the same
//       however many came before), and all the calls' seconds; with
//       --baseline_dir the same for the baseline's libraries, alternated.
//
// --size=N (CI) runs every path once at a size of its own made from N (the
// smallest rows would take minutes in the sanitizer build).
// --baseline_dir=DIR also runs the update and the module from another build
// (DIR holds its design_db_tool, libplatform_fam.so, report_db_py.so and
// report_db.py), and the timing flow and link_design with DIR's
// libdelay_calc.so when DIR holds one, as rows named "(baseline)", in the
// same run.
//
//     bench_user_paths [--size=N] [--baseline_dir=DIR] [--benchmark_filter=...]

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <boost/property_tree/json_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include "atm/katm/sample/katm_sample_generator.h"
#include "bench/bench_rba_file.h"
#include "bench/bench_user_paths.h"
#include "bench/dd_bench.h"
#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_rba.h"
#include "db/u2b2_generic/test/u2b2_generic_json_map_gen.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "platform/msg/msg.h"
#include "platform/pdb/pdb_archive.h"

namespace {

namespace fs = std::filesystem;

std::string s_baseline_dir;

const fs::path& scratch() { return dd_bench_scratch("bench_user_paths"); }

std::vector<std::pair<std::string, std::string>> interpreter_environment(
    std::vector<std::pair<std::string, std::string>> more = {}) {
    return dd_interpreter_environment(std::move(more));
}

// ---------------------------------------------------------------- update_mif

void update_mif(benchmark::State& state, std::string const& bin_dir, std::string const& row) {
    auto const rams = std::size_t(state.range(0));
    auto const files = std::size_t(state.range(1));
    fs::path const dir = scratch() / ("mif_" + std::to_string(rams) + "_" + std::to_string(files));
    fs::create_directories(dir);
    std::string const description = (dir / "design.txt").string();
    std::ofstream(description, std::ios::binary) << katm_generated_description(rams, files);
    std::string const project = (dir / "project").string();
    for (auto _ : state) {
        DD_CHILD_RUN const made = dd_run_child({DD_KATM_BIN_DIR "/katm_make_sample", description, project});
        if (!dd_child_succeeded(state, made)) return;
        std::vector<std::pair<std::string, std::string>> environment;
        if (bin_dir != DD_KATM_BIN_DIR) environment.emplace_back("LD_LIBRARY_PATH", bin_dir);
        DD_CHILD_RUN const run =
            dd_run_child({bin_dir + "/design_db_tool", project + "/top", "--update_mif"}, environment);
        if (!dd_child_succeeded(state, run)) return;
        dd_user_path_row(state, row, double(rams), run.m_wall_seconds, run.m_peak_bytes, run.m_cpu_seconds);
    }
}

void BM_update_mif(benchmark::State& state) { update_mif(state, DD_KATM_BIN_DIR, "update_mif"); }
void BM_update_mif_baseline(benchmark::State& state) { update_mif(state, s_baseline_dir, "update_mif (baseline)"); }

// ---------------------------------------------------------------- get_panel_dict

std::string panel_text_file(std::size_t members) {
    fs::path const path = scratch() / ("panel_" + std::to_string(members) + ".json");
    if (!fs::exists(path)) {
        std::string const code = "import report_db_py\nopen(" + std::string("'") + path.string() +
                                 "', 'w', encoding='utf-8').write(report_db_py.get_panel_dict('top', "
                                 "'rdb_generated_" +
                                 std::to_string(members) + "'))\n";
        DD_CHILD_RUN const run =
            dd_run_child({"python3", "-c", code}, interpreter_environment({{"PYTHONPATH", DD_REPORT_DB_PY_DIR}}));
        if (run.m_exit_code != 0) std::fprintf(stderr, "writing the panel failed:\n%s\n", run.m_output.c_str());
    }
    return path.string();
}

void get_panel_dict(benchmark::State& state, std::string const& module_dir, std::string const& row) {
    auto const members = std::size_t(state.range(0));
    std::string const code = "import report_db_py\ntext = report_db_py.get_panel_dict('top', 'rdb_generated_" +
                             std::to_string(members) + "')\nassert len(text) > 0\n";
    for (auto _ : state) {
        DD_CHILD_RUN const run =
            dd_run_child({"python3", "-c", code}, interpreter_environment({{"PYTHONPATH", module_dir}}));
        if (!dd_child_succeeded(state, run)) return;
        dd_user_path_row(state, row, double(members), run.m_wall_seconds, run.m_peak_bytes, run.m_cpu_seconds);
    }
}

void BM_get_panel_dict(benchmark::State& state) { get_panel_dict(state, DD_REPORT_DB_PY_DIR, "get_panel_dict"); }
void BM_get_panel_dict_baseline(benchmark::State& state) {
    get_panel_dict(state, s_baseline_dir, "get_panel_dict (baseline)");
}

// The call alone inside the child: its time and the rise of the child's peak
// resident size over it ("CALL <seconds> <bytes>"), after `setup` (untimed).
constexpr const char* k_call_prologue = R"PY(
import sys, time
def peak():
    with open('/proc/self/status') as f:
        for line in f:
            if line.startswith('VmHWM:'):
                return int(line.split()[1]) * 1024
def measure(call):
    with open('/proc/self/clear_refs', 'w') as f:
        f.write('5')
    base = peak()
    start = time.perf_counter()
    result = call()
    print('CALL', time.perf_counter() - start, peak() - base)
    return result
)PY";

void call_row(benchmark::State& state, std::string const& code, std::string const& module_dir, std::string const& row) {
    auto const members = std::size_t(state.range(0));
    auto environment =
        module_dir.empty() ? interpreter_environment() : interpreter_environment({{"PYTHONPATH", module_dir}});
    for (auto _ : state) {
        DD_CHILD_RUN const run = dd_run_child({"python3", "-c", k_call_prologue + code}, environment);
        if (!dd_child_succeeded(state, run)) return;
        std::istringstream words(run.m_output.substr(std::min(run.m_output.find("CALL "), run.m_output.size())));
        std::string tag;
        double seconds = 0, rise = 0;
        if (!(words >> tag >> seconds >> rise) || tag != "CALL") {
            state.SkipWithError(("no CALL line: " + run.m_output).c_str());
            return;
        }
        dd_user_path_row(state, row, double(members), seconds, rise);
    }
}

std::string panel_name(std::size_t members) { return "'rdb_generated_" + std::to_string(members) + "'"; }

// The query on a panel the store already holds: the module's own cost.
void panel_call(benchmark::State& state, std::string const& module_dir, std::string const& row) {
    std::string const name = panel_name(std::size_t(state.range(0)));
    call_row(state,
             "import report_db_py\nreport_db_py.get_panel_dict('top', " + name +
                 ")\ntext = measure(lambda: report_db_py.get_panel_dict('top', " + name + "))\n",
             module_dir, row);
}

void BM_get_panel_dict_call(benchmark::State& state) { panel_call(state, DD_REPORT_DB_PY_DIR, "get_panel_dict call"); }
void BM_get_panel_dict_call_baseline(benchmark::State& state) {
    panel_call(state, s_baseline_dir, "get_panel_dict call (baseline)");
}

void BM_json_loads_call(benchmark::State& state) {
    std::string const file = panel_text_file(std::size_t(state.range(0)));
    call_row(state,
             "import json\nwith open('" + file +
                 "', encoding='utf-8') as f:\n    text = f.read()\nvalue = measure(lambda: json.loads(text))\n",
             "", "json.loads call");
}

void BM_json_loads(benchmark::State& state) {
    auto const members = std::size_t(state.range(0));
    std::string const file = panel_text_file(members);
    std::string const code = "import json\nwith open('" + file +
                             "', encoding='utf-8') as f:\n    text = f.read()\nvalue = json.loads(text)\n"
                             "assert len(value['rows']) == " +
                             std::to_string(members) + "\n";
    for (auto _ : state) {
        DD_CHILD_RUN const run = dd_run_child({"python3", "-c", code}, interpreter_environment());
        if (!dd_child_succeeded(state, run)) return;
        dd_user_path_row(state, "json_loads", double(members), run.m_wall_seconds, run.m_peak_bytes, run.m_cpu_seconds);
    }
}

// ---------------------------------------------------------------- forked children

// `work` in a forked child that then ends (nothing is freed at its end): its
// wall time, peak resident size and processor time; its exit code is 1 when
// `work` threw (no output is collected).
DD_CHILD_RUN run_forked(std::function<void()> const& work) {
    DD_CHILD_RUN run;
    auto const start = std::chrono::steady_clock::now();
    pid_t const pid = ::fork();
    if (pid == 0) {
        int code = 0;
        try {
            work();
        } catch (...) {
            code = 1;
        }
        std::fflush(nullptr);
        _exit(code);
    }
    if (pid > 0) dd_wait_child(pid, start, run);
    return run;
}

// ---------------------------------------------------------------- read_ip_info_file

struct MAP_FILE {
    std::string path;
    std::size_t bytes = 0;
};

// The generated map of about `kib` KiB, written once.
MAP_FILE const& map_file(std::size_t kib) {
    static std::map<std::size_t, MAP_FILE> s_files;
    MAP_FILE& file = s_files[kib];
    if (file.path.empty()) {
        std::string const text = u2b2_generic_test_json_map(kib << 10);
        file.path = (scratch() / ("map_" + std::to_string(kib) + ".json")).string();
        std::ofstream(file.path, std::ios::binary) << text;
        file.bytes = text.size();
    }
    return file;
}

// read_json's row of each size, for the command's ratios.
std::map<std::size_t, DD_CHILD_RUN>& read_json_rows() {
    static std::map<std::size_t, DD_CHILD_RUN> s_rows;
    return s_rows;
}

void BM_read_json(benchmark::State& state) {
    auto const kib = std::size_t(state.range(0));
    MAP_FILE const& file = map_file(kib);
    for (auto _ : state) {
        DD_CHILD_RUN const run = run_forked([&] {
            boost::property_tree::ptree tree;
            boost::property_tree::read_json(file.path, tree);
            benchmark::DoNotOptimize(tree.size());
        });
        if (run.m_exit_code != 0) {
            state.SkipWithError("the reading child failed");
            return;
        }
        read_json_rows()[kib] = run;
        dd_user_path_row(state, "read_json", double(file.bytes), run.m_wall_seconds, run.m_peak_bytes,
                         run.m_cpu_seconds);
    }
}

void BM_read_ip_info_file(benchmark::State& state) {
    auto const kib = std::size_t(state.range(0));
    MAP_FILE const& file = map_file(kib);
    std::string const output = (scratch() / ("map_" + std::to_string(kib) + "_atom2bcm_map")).string();
    for (auto _ : state) {
        DD_CHILD_RUN const run = run_forked([&] {
            msg_set_stderr_echo(false);
            U2B2_GENERIC::DATABASE_IMPL_IOSS db;
            db.read_from_json(file.path);
            // Stored as read_ip_info_file -output_ddb_file stores it.
            PDB_ARCHIVE archive;
            archive.open(output.c_str());
            pdb_write_ptr(archive, "", ".ddb",
                          &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, U2B2_GENERIC::DATABASE_IMPL_IOSS>,
                          static_cast<const void*>(&db), 0, 9, static_cast<CLW_COMPRESSION_TYPE>(0));
            archive.close();
        });
        if (run.m_exit_code != 0) {
            state.SkipWithError("the reading child failed");
            return;
        }
        dd_user_path_row(state, "read_ip_info_file", double(file.bytes), run.m_wall_seconds, run.m_peak_bytes,
                         run.m_cpu_seconds);
        auto const baseline = read_json_rows().find(kib);
        if (baseline != read_json_rows().end() && baseline->second.m_wall_seconds > 0 &&
            baseline->second.m_peak_bytes > 0) {
            state.counters["time_x"] = run.m_wall_seconds / baseline->second.m_wall_seconds;
            state.counters["peak_x"] = run.m_peak_bytes / baseline->second.m_peak_bytes;
            double const cpu_x =
                baseline->second.m_cpu_seconds > 0 ? run.m_cpu_seconds / baseline->second.m_cpu_seconds : 0;
            state.counters["cpu_x"] = cpu_x;
            std::printf("    over read_json: time %.2fx cpu %.2fx peak %.2fx\n",
                        run.m_wall_seconds / baseline->second.m_wall_seconds, cpu_x,
                        run.m_peak_bytes / baseline->second.m_peak_bytes);
        }
    }
    std::error_code error;
    fs::remove(output + ".ddb", error);
}

// ---------------------------------------------------------------- RBA reader

void BM_rba_read(benchmark::State& state) {
    auto const lines = std::size_t(state.range(0));
    fs::path const file = scratch() / ("functional_" + std::to_string(lines) + ".rba");
    bench_write_rba(file, lines);
    for (auto _ : state) {
        DD_CHILD_RUN const run = run_forked([&] {
            ASMMDB_PARSE_RBA_FACTORY rba;
            std::unique_ptr<ASMMDB_IPARSE> reader(rba.create_parser_rba_functional());
            std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
            ASMMDB_PARSE_CONTROL control;
            control.add_file_source("functional rba", file.string(), reader.get());
            control.set_parse_listener(factory->get_parse_listener_cstr());
            control.execute();
        });
        if (run.m_exit_code != 0) {
            state.SkipWithError("the reading child failed");
            return;
        }
        dd_user_path_row(state, "rba_read", double(lines), run.m_wall_seconds, run.m_peak_bytes, run.m_cpu_seconds);
    }
    std::error_code error;
    fs::remove(file, error);
}

// ---------------------------------------------------------------- timing flow

// What a script of a timing flow begins with, before its own arguments:
// the data folders in the child's folder and the packages (the first two
// arguments of every script), with no replay log.
constexpr const char* k_flow_preamble = R"TCL(
file mkdir ddb ddb_debug
set env(DD_DDB_DATA_DIR) [file normalize ddb]
set env(DD_DEBUG_DDB_DATA_DIR) [file normalize ddb_debug]
load [lindex $argv 0] Atcl
load [lindex $argv 1] Dcalc
dcalc_tool -set_replay_log ""
)TCL";

// The README's delay-calculation flow on the generated block, one line
// "STEP <name> <seconds>" per step.
constexpr const char* k_flow_script = R"TCL(
lassign $argv platform_tcl delay_calc lib verilog spef
proc step {name script} {
    set t0 [clock microseconds]
    uplevel 1 $script
    puts "STEP $name [expr {([clock microseconds] - $t0) / 1e6}]"
    flush stdout
}
set builder [dcalc_tool -create_timing_manager Jadeon]
dcalc_tool $builder-create_netlist_builder block block_common block
dcalc_tool -set_top_module block
dcalc_tool -set_operating_condition tt_025C_1v80
step read_lib { dcalc_tool -read_lib $lib }
step read_verilog { dcalc_tool -read_verilog $verilog }
step read_parasitics { dcalc_tool -read_parasitics $spef }
step link_design { dcalc_tool -link_design block }
step save_model { dcalc_tool $builder-save_model block }
step install_model { dcalc_tool $builder-install_model block }
step corner {
    set f [open corners.txt w]
    puts $f "SYN_J300 C6 1000MV 85 block default A block"
    close $f
    dcalc_tool $builder-create_timing_db
    dcalc_tool -create_corner corners.txt
    dcalc_tool $builder-install_timing_db
}
set mgr [dcalc_tool -create_timing_manager Jadeon]
step load_corner { dcalc_tool $mgr-load_corner SYN_J300 C6 1000MV 85 A }
step create_netlist {
    set netlist [dcalc_tool $mgr-create_netlist block]
    dcalc_tool $netlist-register_all_pins
}
step annotate_timing { set arcs [dcalc_tool $netlist-annotate_timing] }
puts "ARCS [llength [dcalc_tool $arcs-get_arcs]]"
)TCL";

// `delay_calc`: the delay-calculation library the flow loads; `label`: the
// row's name in its output.
void timing_flow(benchmark::State& state, std::string const& delay_calc, std::string const& label) {
    auto const instances = std::size_t(state.range(0));
    std::string const lib = dd_bench_shared_data() + "/liberty/sky130hd_tt.lib.gz";
    if (!fs::exists(lib)) {
        state.SkipWithError(("no shared data: " + lib + " is absent").c_str());
        return;
    }
    fs::path const dir = scratch() / ("flow_" + std::to_string(instances));
    fs::create_directories(dir);
    DD_CHILD_RUN const written =
        dd_run_child({DD_BENCH_VFX, "--size=" + std::to_string(instances), "--write_block=" + dir.string()});
    if (!dd_child_succeeded(state, written)) return;
    std::ofstream(dir / "flow.tcl", std::ios::binary) << k_flow_preamble << k_flow_script;
    for (auto _ : state) {
        fs::path const work = dir / "work";
        std::error_code error;
        fs::remove_all(work, error);
        fs::create_directories(work);
        DD_CHILD_RUN const run = dd_run_child({"tclsh8.6", (dir / "flow.tcl").string(), DD_PLATFORM_TCL_LIB, delay_calc,
                                               lib, (dir / "block.v").string(), (dir / "block.spef").string()},
                                              interpreter_environment(), work.string());
        if (!dd_child_succeeded(state, run)) return;
        std::istringstream lines(run.m_output);
        std::string printed;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string tag, name;
            double seconds = 0;
            if (words >> tag >> name >> seconds && tag == "STEP") {
                state.counters[name + "_s"] = seconds;
                char part[96];
                std::snprintf(part, sizeof part, " %s %.2f", name.c_str(), seconds);
                printed += part;
            }
        }
        dd_user_path_row(state, label, double(instances), run.m_wall_seconds, run.m_peak_bytes);
        std::printf("    steps (s):%s\n", printed.c_str());
    }
}

void BM_timing_flow(benchmark::State& state) { timing_flow(state, DD_DELAY_CALC_LIB, "timing_flow"); }
void BM_timing_flow_baseline(benchmark::State& state) {
    timing_flow(state, s_baseline_dir + "/libdelay_calc.so", "timing_flow (baseline)");
}

// ---------------------------------------------------------------- link_design with current tables

// link_design alone, R times in one tclsh8.6 child, on the asap7 design reg1
// (its library has current tables): each time a fresh builder reads the
// library and the netlist, untimed, and the build is timed; one line
// "LINK <microseconds>..." at the end.
constexpr const char* k_link_script = R"TCL(
lassign $argv platform_tcl delay_calc lib verilog runs
load $platform_tcl Atcl
load $delay_calc Dcalc
dcalc_tool -set_replay_log ""
set times {}
for {set i 0} {$i < $runs} {incr i} {
    set builder [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $builder-create_netlist_builder top top_common top
    dcalc_tool -set_top_module top
    dcalc_tool -set_operating_condition PVT_0P63V_100C
    dcalc_tool -read_lib $lib
    dcalc_tool -read_verilog $verilog
    set t0 [clock microseconds]
    dcalc_tool -link_design top
    lappend times [expr {[clock microseconds] - $t0}]
}
puts "LINK $times"
)TCL";

// The row's time is the median build; counters: link_ms (the median),
// link_min_ms, link_max_ms.
void link_design_reg1(benchmark::State& state, std::string const& delay_calc, std::string const& label) {
    auto const runs = std::size_t(state.range(0));
    std::string const lib = dd_bench_shared_data() + "/liberty/asap7_small_ss.lib.gz";
    std::string const verilog = dd_bench_shared_data() + "/designs/reg1_asap7.v";
    if (!fs::exists(lib) || !fs::exists(verilog)) {
        state.SkipWithError(("no shared data: " + lib + " or " + verilog + " is absent").c_str());
        return;
    }
    fs::path const dir = scratch() / "link_reg1";
    fs::create_directories(dir);
    std::ofstream(dir / "link.tcl", std::ios::binary) << k_link_script;
    for (auto _ : state) {
        DD_CHILD_RUN const run = dd_run_child({"tclsh8.6", (dir / "link.tcl").string(), DD_PLATFORM_TCL_LIB, delay_calc,
                                               lib, verilog, std::to_string(runs)},
                                              interpreter_environment(), dir.string());
        if (!dd_child_succeeded(state, run)) return;
        std::vector<double> times;
        const std::size_t at = run.m_output.rfind("LINK ");
        if (at != std::string::npos) {
            std::istringstream words(run.m_output.substr(at + 5));
            for (double us = 0; words >> us;) times.push_back(us / 1000.0);
        }
        if (times.size() != runs) {
            state.SkipWithError("the child did not report every build");
            return;
        }
        std::sort(times.begin(), times.end());
        const double median = times[times.size() / 2];
        state.SetIterationTime(median / 1000.0);
        state.counters["link_ms"] = median;
        state.counters["link_min_ms"] = times.front();
        state.counters["link_max_ms"] = times.back();
        std::printf("    %s: link_design median %.3f ms, min %.3f ms over %zu builds\n", label.c_str(), median,
                    times.front(), runs);
    }
}

void BM_link_design_reg1(benchmark::State& state) { link_design_reg1(state, DD_DELAY_CALC_LIB, "link_design_reg1"); }
void BM_link_design_reg1_baseline(benchmark::State& state) {
    link_design_reg1(state, s_baseline_dir + "/libdelay_calc.so", "link_design_reg1 (baseline)");
}

// ---------------------------------------------------------------- netlists of many blocks

// A proc of the scripts that install the two-cell fixture as model m<i>
// (common model c<i>, block b<i>) on a manager of its own: it builds the
// model and returns the manager.
constexpr const char* k_two_cell_proc = R"TCL(
proc build_two_cell {fixtures i} {
    set m [dcalc_tool -create_timing_manager Jadeon]
    set b [dcalc_tool $m-create_netlist_builder m$i c$i b$i]
    dcalc_tool $b-set_top_module top
    dcalc_tool $b-set_operating_condition tt
    dcalc_tool $b-read_lib $fixtures/dcalc_tool_two_cell.lib
    dcalc_tool $b-read_verilog $fixtures/dcalc_tool_two_cell.v
    dcalc_tool $b-read_parasitics $fixtures/dcalc_tool_two_cell.spef
    dcalc_tool $b-link_design top
    return $m
}
)TCL";

// Installs `n` small models (the two-cell fixture built as m0, m1, ...,
// each block b<i> of its own) and a timing database of one corner per block.
constexpr const char* k_blocks_setup_script = R"TCL(
lassign $argv platform_tcl delay_calc fixtures n
set f [open corners.txt w]
for {set i 0} {$i < $n} {incr i} {
    set m [build_two_cell $fixtures $i]
    dcalc_tool $m-install_model m$i
    puts $f "SYN_J300 C6 1000MV 85 b$i default A m$i"
}
close $f
set m [dcalc_tool -create_timing_manager Jadeon]
dcalc_tool $m-create_timing_db
dcalc_tool -create_corner corners.txt
dcalc_tool $m-install_timing_db
)TCL";

// One load_corner of the installed corners, then create_netlist of every
// block, timed: "STEP create_netlist <seconds>".
constexpr const char* k_blocks_script = R"TCL(
lassign $argv platform_tcl delay_calc n
set env(DD_DDB_DATA_DIR) [file normalize ddb]
set env(DD_DEBUG_DDB_DATA_DIR) [file normalize ddb_debug]
load $platform_tcl Atcl
load $delay_calc Dcalc
dcalc_tool -set_replay_log ""
set mgr [dcalc_tool -create_timing_manager Jadeon]
dcalc_tool $mgr-load_corner SYN_J300 C6 1000MV 85 A
set t0 [clock microseconds]
for {set i 0} {$i < $n} {incr i} { dcalc_tool $mgr-create_netlist b$i }
puts "STEP create_netlist [expr {([clock microseconds] - $t0) / 1e6}]"
)TCL";

// The value of "STEP <name> <seconds>" in a child's output; -1 without it.
double step_seconds(std::string const& output, std::string const& step) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string tag, name;
        double seconds = 0;
        if (words >> tag >> name >> seconds && tag == "STEP" && name == step) return seconds;
    }
    return -1;
}

double median_of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Installs the `blocks` models and their corners in `dir` (the setup of the
// blocks rows, untimed); false, with the row failed, when the child failed.
bool install_blocks(benchmark::State& state, fs::path const& dir, std::size_t blocks) {
    std::ofstream(dir / "setup.tcl", std::ios::binary) << k_flow_preamble << k_two_cell_proc << k_blocks_setup_script;
    DD_CHILD_RUN const setup = dd_run_child({"tclsh8.6", (dir / "setup.tcl").string(), DD_PLATFORM_TCL_LIB,
                                             DD_DELAY_CALC_LIB, DD_DCALC_FIXTURE_DIR, std::to_string(blocks)},
                                            interpreter_environment(), dir.string());
    return dd_child_succeeded(state, setup);
}

// One row of a step timed in children of this build's libraries and, when
// `compare`, of the baseline's (`child(old)` runs one), nine of each
// alternated so that the machine's load weighs on both alike: the medians
// (new_ms, baseline_ms) and their ratio; the row's time is the new median.
void alternated_row(benchmark::State& state, bool compare, std::function<DD_CHILD_RUN(bool)> const& child,
                    std::string const& step, std::string const& path, std::string const& what, std::size_t n) {
    std::vector<double> mine, theirs;
    double peak = 0;
    for (int round = 0; round < (compare ? 9 : 1); ++round) {
        for (bool const old : {false, true}) {
            if (old && !compare) continue;
            DD_CHILD_RUN const run = child(old);
            if (!dd_child_succeeded(state, run)) return;
            double const seconds = step_seconds(run.m_output, step);
            if (seconds < 0) {
                state.SkipWithError(("the " + step + " child printed no time").c_str());
                return;
            }
            (old ? theirs : mine).push_back(seconds);
            if (!old) peak = run.m_peak_bytes;
        }
    }
    dd_user_path_row(state, path, double(n), median_of(mine), peak);
    state.counters["new_ms"] = median_of(mine) * 1e3;
    if (compare) {
        state.counters["baseline_ms"] = median_of(theirs) * 1e3;
        state.counters["ratio"] = median_of(mine) / median_of(theirs);
        std::printf("    %s (ms): new %.1f, baseline %.1f, ratio %.3f\n", what.c_str(), median_of(mine) * 1e3,
                    median_of(theirs) * 1e3, median_of(mine) / median_of(theirs));
    }
}

// BM_create_netlist_blocks/N: create_netlist of N small blocks after one
// load_corner (the setup untimed, once). With --baseline_dir holding a
// libdelay_calc.so, nine children of each library alternate, and the row
// gives the median of each (new_ms, baseline_ms) and their ratio, so that the
// machine's load weighs on both alike; the row's time is the new median.
void BM_create_netlist_blocks(benchmark::State& state) {
    auto const blocks = std::size_t(state.range(0));
    fs::path const dir = scratch() / ("blocks_" + std::to_string(blocks));
    fs::create_directories(dir);
    std::ofstream(dir / "blocks.tcl", std::ios::binary) << k_blocks_script;
    if (!install_blocks(state, dir, blocks)) return;
    std::string const baseline = s_baseline_dir + "/libdelay_calc.so";
    bool const compare = !s_baseline_dir.empty() && fs::exists(baseline);
    auto const child = [&](bool old) {
        return dd_run_child({"tclsh8.6", (dir / "blocks.tcl").string(), DD_PLATFORM_TCL_LIB,
                             old ? baseline : DD_DELAY_CALC_LIB, std::to_string(blocks)},
                            interpreter_environment(), dir.string());
    };
    for (auto _ : state) {
        alternated_row(state, compare, child, "create_netlist", "create_netlist_blocks",
                       "create_netlist of " + std::to_string(blocks) + " blocks", blocks);
    }
}

// ---------------------------------------------------------------- first load_corner, installs

// The baseline's side of a child comparing libraries: DIR's libplatform_tcl.so
// when it holds one (else this build's), its libdelay_calc.so, and DIR first
// on the library path, so that its libplatform_core.so.1, when it holds one,
// is the process's.
struct BASELINE_LIBS {
    std::string platform_tcl, delay_calc;
    std::vector<std::pair<std::string, std::string>> environment;
};
BASELINE_LIBS baseline_libs() {
    BASELINE_LIBS libs;
    std::string const tcl = s_baseline_dir + "/libplatform_tcl.so";
    libs.platform_tcl = fs::exists(tcl) ? tcl : std::string(DD_PLATFORM_TCL_LIB);
    libs.delay_calc = s_baseline_dir + "/libdelay_calc.so";
    libs.environment = interpreter_environment({{"LD_LIBRARY_PATH", s_baseline_dir}});
    return libs;
}
bool compare_with_baseline() { return !s_baseline_dir.empty() && fs::exists(s_baseline_dir + "/libdelay_calc.so"); }

// The first load_corner of the installed corners, timed: "STEP load_corner <seconds>".
constexpr const char* k_first_load_script = R"TCL(
set mgr [dcalc_tool -create_timing_manager Jadeon]
set t0 [clock microseconds]
dcalc_tool $mgr-load_corner SYN_J300 C6 1000MV 85 A
puts "STEP load_corner [expr {([clock microseconds] - $t0) / 1e6}]"
)TCL";

void BM_first_load_corner_blocks(benchmark::State& state) {
    auto const blocks = std::size_t(state.range(0));
    fs::path const dir = scratch() / ("first_load_" + std::to_string(blocks));
    fs::create_directories(dir);
    std::ofstream(dir / "load.tcl", std::ios::binary) << k_flow_preamble << k_first_load_script;
    if (!install_blocks(state, dir, blocks)) return;
    bool const compare = compare_with_baseline();
    BASELINE_LIBS const old_libs = compare ? baseline_libs() : BASELINE_LIBS{};
    auto const child = [&](bool old) {
        return dd_run_child({"tclsh8.6", (dir / "load.tcl").string(), old ? old_libs.platform_tcl : DD_PLATFORM_TCL_LIB,
                             old ? old_libs.delay_calc : DD_DELAY_CALC_LIB},
                            old ? old_libs.environment : interpreter_environment(), dir.string());
    };
    for (auto _ : state) {
        alternated_row(state, compare, child, "load_corner", "first_load_corner_blocks",
                       "first load_corner of " + std::to_string(blocks) + " models", blocks);
    }
}

// N installs of the two-cell fixture, each model on a manager of its own,
// every object kept; after each 500 installs "STEP installs_<i> <seconds>",
// 500 times the median install_model call of those 500 (a burst of load on
// the machine moves a median little), and "STEP installs <the seconds of all
// the calls>".
constexpr const char* k_installs_script = R"TCL(
lassign $argv platform_tcl delay_calc fixtures n
set all 0
set run {}
for {set i 1} {$i <= $n} {incr i} {
    set m [build_two_cell $fixtures $i]
    set t0 [clock microseconds]
    dcalc_tool $m-install_model m$i
    set took [expr {[clock microseconds] - $t0}]
    lappend run $took
    incr all $took
    if {$i % 500 == 0 || $i == $n} {
        set median [lindex [lsort -integer $run] [expr {[llength $run] / 2}]]
        puts "STEP installs_$i [expr {$median * 500 / 1e6}]"
        set run {}
    }
}
puts "STEP installs [expr {$all / 1e6}]"
)TCL";

// The seconds of the first and the last 500 installs and of all of them in
// an installs child's output; false when one is missing.
bool install_times(std::string const& output, std::size_t n, double& first, double& last, double& all) {
    first = step_seconds(output, "installs_" + std::to_string(std::min<std::size_t>(500, n)));
    last = step_seconds(output, "installs_" + std::to_string(n));
    all = step_seconds(output, "installs");
    return first >= 0 && last >= 0 && all >= 0;
}

void BM_install_models(benchmark::State& state) {
    auto const n = std::size_t(state.range(0));
    fs::path const dir = scratch() / ("installs_" + std::to_string(n));
    fs::create_directories(dir);
    std::ofstream(dir / "installs.tcl", std::ios::binary) << k_flow_preamble << k_two_cell_proc << k_installs_script;
    bool const compare = compare_with_baseline();
    BASELINE_LIBS const old_libs = compare ? baseline_libs() : BASELINE_LIBS{};
    for (auto _ : state) {
        struct SIDE {
            std::vector<double> first, last, all;
        } sides[2];
        double peak = 0;
        for (int round = 0; round < (compare ? (n <= 1000 ? 3 : 1) : 1); ++round) {
            for (bool const old : {false, true}) {
                if (old && !compare) continue;
                std::error_code error;
                fs::remove_all(dir / "ddb", error);
                fs::remove_all(dir / "ddb_debug", error);
                DD_CHILD_RUN const run = dd_run_child(
                    {"tclsh8.6", (dir / "installs.tcl").string(), old ? old_libs.platform_tcl : DD_PLATFORM_TCL_LIB,
                     old ? old_libs.delay_calc : DD_DELAY_CALC_LIB, DD_DCALC_FIXTURE_DIR, std::to_string(n)},
                    old ? old_libs.environment : interpreter_environment(), dir.string());
                if (!dd_child_succeeded(state, run)) return;
                double first = 0, last = 0, all = 0;
                if (!install_times(run.m_output, n, first, last, all)) {
                    state.SkipWithError("the installs child printed no times");
                    return;
                }
                SIDE& side = sides[old ? 1 : 0];
                side.first.push_back(first);
                side.last.push_back(last);
                side.all.push_back(all);
                if (!old) peak = run.m_peak_bytes;
            }
        }
        dd_user_path_row(state, "install_models", double(n), median_of(sides[0].all), peak);
        const char* names[2] = {"", "baseline_"};
        for (int old = 0; old < (compare ? 2 : 1); ++old) {
            const SIDE& side = sides[old];
            const std::string name = names[old];
            state.counters[name + "first500_ms"] = median_of(side.first) * 1e3;
            state.counters[name + "last500_ms"] = median_of(side.last) * 1e3;
            state.counters[name + "last_over_first"] = median_of(side.last) / median_of(side.first);
            state.counters[name + "all_s"] = median_of(side.all);
            std::printf("    %zu installs%s: all %.3f s, first 500 %.1f ms, last 500 %.1f ms, last/first %.3f\n", n,
                        old ? " (baseline)" : "", median_of(side.all), median_of(side.first) * 1e3,
                        median_of(side.last) * 1e3, median_of(side.last) / median_of(side.first));
        }
        if (compare) state.counters["ratio"] = median_of(sides[0].all) / median_of(sides[1].all);
    }
}

// ---------------------------------------------------------------- sizes

void register_rows() {
    bool const ci = dd_bench_detail::g_size != 0;
    auto const n = static_cast<std::int64_t>(dd_bench_size(1));
    auto each = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
    };
    using SIZES = std::vector<std::vector<std::int64_t>>;
    auto add = [&](const char* name, void (*fn)(benchmark::State&), SIZES const& sizes, SIZES const& tiny) {
        benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, fn);
        for (auto const& args : ci ? tiny : sizes) b->Args(args);
        each(b);
    };
    SIZES const mif{{1000, 256}, {4000, 1024}, {16000, 4096}};
    SIZES const mif_tiny{{n, std::max<std::int64_t>(1, n / 4)}};
    add("BM_update_mif", BM_update_mif, mif, mif_tiny);
    if (!s_baseline_dir.empty()) add("BM_update_mif_baseline", BM_update_mif_baseline, mif, mif_tiny);
    SIZES const panel{{125000}, {500000}, {2000000}};
    SIZES const panel_tiny{{n}};
    add("BM_get_panel_dict", BM_get_panel_dict, panel, panel_tiny);
    if (!s_baseline_dir.empty()) add("BM_get_panel_dict_baseline", BM_get_panel_dict_baseline, panel, panel_tiny);
    add("BM_json_loads", BM_json_loads, panel, panel_tiny);
    add("BM_get_panel_dict_call", BM_get_panel_dict_call, panel, panel_tiny);
    if (!s_baseline_dir.empty())
        add("BM_get_panel_dict_call_baseline", BM_get_panel_dict_call_baseline, panel, panel_tiny);
    add("BM_json_loads_call", BM_json_loads_call, panel, panel_tiny);
    // The maps in KiB: 12, 50 and 200 MB; with --size=N one of N KiB. The
    // command runs right after read_json at each size, so that a busy
    // machine weighs on both alike.
    for (auto const& kib : ci ? SIZES{{n}} : SIZES{{12 << 10}, {50 << 10}, {200 << 10}}) {
        add("BM_read_json", BM_read_json, {kib}, {kib});
        add("BM_read_ip_info_file", BM_read_ip_info_file, {kib}, {kib});
    }
    add("BM_rba_read", BM_rba_read, {{500000}, {2000000}, {8000000}}, {{n}});
    add("BM_timing_flow", BM_timing_flow, {{25000}, {100000}, {400000}}, {{n}});
    add("BM_create_netlist_blocks", BM_create_netlist_blocks, {{2000}}, {{std::max<std::int64_t>(1, n / 1000)}});
    add("BM_first_load_corner_blocks", BM_first_load_corner_blocks, {{2000}}, {{std::max<std::int64_t>(1, n / 1000)}});
    add("BM_install_models", BM_install_models, {{1000}, {5000}}, {{std::max<std::int64_t>(1, n / 1000)}});
    if (!s_baseline_dir.empty() && fs::exists(s_baseline_dir + "/libdelay_calc.so"))
        add("BM_timing_flow_baseline", BM_timing_flow_baseline, {{25000}, {100000}, {400000}}, {{n}});
    // The builds in one child: 400, with --size=N as many as N (at least 3).
    SIZES const builds{{400}};
    SIZES const builds_tiny{{std::max<std::int64_t>(3, std::min<std::int64_t>(n, 400))}};
    add("BM_link_design_reg1", BM_link_design_reg1, builds, builds_tiny);
    if (!s_baseline_dir.empty() && fs::exists(s_baseline_dir + "/libdelay_calc.so"))
        add("BM_link_design_reg1_baseline", BM_link_design_reg1_baseline, builds, builds_tiny);
}

}  // namespace

int main(int argc, char** argv) {
    s_baseline_dir = dd_bench_detail::take_text_option(&argc, argv, "--baseline_dir=");
    if (!dd_bench_detail::take_size_option(&argc, argv)) return 1;
    register_rows();
    return dd_bench_detail::run_benchmarks(&argc, argv);
}
