// report_db_py in an embedded interpreter: the JSON text of a generated
// panel of --size members (default 500,000) through get_panel_dict, against
// nlohmann's dump() of the same value alone (the lower bound) and against
// Python's json.dumps of the same data (sorted keys, compact, raw UTF-8) in
// the same interpreter; the generator's own cost of making the value is
// timed beside them. IntVector(list) of --size ints against list(list).
#include "bench/dd_bench.h"
#include "platform/rdb/rdb_report_gen_json.h"

#include <Python.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The embedded interpreter is never finalised (and does not free all of its
// own memory when it is): the leak checker of the sanitizer build is told
// not to report the interpreter's allocations. Read only by that build.
extern "C" const char* __lsan_default_suppressions() { return "leak:libpython3\n"; }

namespace {

PyObject* s_globals = nullptr;

// Runs `code` in the benchmark's namespace; ends the program when it fails.
void run(const std::string& code) {
    PyObject* result = PyRun_String(code.c_str(), Py_file_input, s_globals, s_globals);
    if (result == nullptr) {
        PyErr_Print();
        std::exit(1);
    }
    Py_DECREF(result);
}

std::size_t panel_size() { return dd_bench_size(500000); }

std::string panel_name() { return "rdb_generated_" + std::to_string(panel_size()); }

void setup_python() {
    static bool s_done = false;
    if (s_done) return;
    s_done = true;
    Py_Initialize();
    s_globals = PyDict_New();
    PyDict_SetItemString(s_globals, "__builtins__", PyEval_GetBuiltins());
    run("import sys, json\nsys.path.insert(0, '" DD_REPORT_DB_PY_DIR "')\nimport report_db_py, report_db\n");
    run("panel_name = '" + panel_name() + "'\n");
    run("panel = json.loads(report_db_py.get_panel_dict('top', panel_name))\n");
    run("ints = list(range(" + std::to_string(panel_size()) + "))\n");
}

void BM_get_panel_dict(benchmark::State& state) {
    setup_python();
    for (auto _ : state) run("text = report_db_py.get_panel_dict('top', panel_name)\n");
    state.SetItemsProcessed(state.iterations() * static_cast<long>(panel_size()));
}

void BM_generate_panel_value(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(rdb_generated_panel(panel_size()));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(panel_size()));
}

void BM_nlohmann_dump(benchmark::State& state) {
    const nlohmann::json value = rdb_generated_panel(panel_size());
    for (auto _ : state) benchmark::DoNotOptimize(value.dump());
    state.SetItemsProcessed(state.iterations() * static_cast<long>(panel_size()));
}

void BM_python_json_dumps(benchmark::State& state) {
    setup_python();
    for (auto _ : state) run("text = json.dumps(panel, sort_keys=True, separators=(',', ':'), ensure_ascii=False)\n");
    state.SetItemsProcessed(state.iterations() * static_cast<long>(panel_size()));
}

void BM_int_vector_from_list(benchmark::State& state) {
    setup_python();
    for (auto _ : state) run("v = report_db.IntVector(ints)\n");
    state.SetItemsProcessed(state.iterations() * static_cast<long>(panel_size()));
}

void BM_list_from_list(benchmark::State& state) {
    setup_python();
    for (auto _ : state) run("v = list(ints)\n");
    state.SetItemsProcessed(state.iterations() * static_cast<long>(panel_size()));
}

}  // namespace

BENCHMARK(BM_get_panel_dict)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_generate_panel_value)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_nlohmann_dump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_python_json_dumps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_int_vector_from_list)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_list_from_list)->Unit(benchmark::kMillisecond);
DD_BENCH_MAIN();
