// The project plug-in's engines over a project of --size global assignments
// (default 100,000), each against its lower bound in the same run:
//
// - generate_tcl_file writing the script, against writing the same
//   set-command lines with a plain std::ofstream;
// - the removal by category clearing the assignments of one category,
//   against erasing the same records from a plain std::vector.
#include "bench/dd_bench.h"
#include "platform/acf/acf_manager.h"
#include "sys/mdb/mdb_gtf_engine.h"
#include "sys/mdb/mdb_ras_engine.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A scratch project "top" of `n` global assignments of the "Other" category.
class BENCH_PROJECT {
  public:
    explicit BENCH_PROJECT(std::size_t n) {
        std::string name = (fs::temp_directory_path() / "bench_project_ui_XXXXXX").string();
        if (::mkdtemp(name.data()) == nullptr) std::abort();
        m_dir = name;
        std::ofstream ksf(m_dir / "top.ksf");
        ksf << "FAMILY=Jadeon\n";
        for (std::size_t i = 0; i < n; ++i) ksf << "BENCH_VARIABLE_" << i << "=" << i << "\n";
    }
    ~BENCH_PROJECT() {
        ACF_MANAGER::get_acf_manager()->close_project();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    void open() const {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->close_project();
        if (!acf->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true)) std::abort();
    }
    fs::path const& dir() const { return m_dir; }

  private:
    fs::path m_dir;
};

void BM_generate_tcl_file(benchmark::State& state) {
    std::size_t const n = dd_bench_size(100000);
    BENCH_PROJECT project(n);
    project.open();
    std::string const out = (project.dir() / "top.tcl").string();
    for (auto _ : state) {
        MDB_GTF_ENGINE engine(out, false);
        if (engine.generate_tcl_file() != MDB_GTF_SUCCESS) state.SkipWithError("generation failed");
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_plain_ofstream_lines(benchmark::State& state) {
    std::size_t const n = dd_bench_size(100000);
    BENCH_PROJECT project(n);
    project.open();
    std::vector<ACF_ASSIGNMENT*> all;
    ACF_MANAGER::get_acf_manager()->get_assignment_coll(nullptr, all, true);
    std::vector<std::string> commands;
    for (ACF_ASSIGNMENT const* a : all) {
        std::string command;
        a->get_variable_tcl_set_command(command, nullptr);
        commands.push_back(std::move(command));
    }
    std::string const out = (project.dir() / "plain.tcl").string();
    for (auto _ : state) {
        std::ofstream file(out, std::ios::out | std::ios::trunc);
        for (std::string const& command : commands) file << '\t' << command << '\n';
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_remove_by_category(benchmark::State& state) {
    std::size_t const n = dd_bench_size(100000);
    BENCH_PROJECT project(n);
    MDB_RAS_SELECTION selection;
    selection.fill(ACF_FILE_CATEGORY_NOT_SELECTED);
    selection[ACF_FILE_CATEGORY_OTHER + 1] = ACF_FILE_CATEGORY_OTHER;
    for (auto _ : state) {
        state.PauseTiming();
        project.open();
        state.ResumeTiming();
        MDB_RAS_ENGINE().remove_assignment_one_file_mode(selection, true, true);
    }
    state.SetItemsProcessed(state.iterations() * n);
}

struct BENCH_RECORD {
    std::string name;
    std::string value;
    int category;
};

void BM_plain_vector_erase(benchmark::State& state) {
    std::size_t const n = dd_bench_size(100000);
    std::vector<BENCH_RECORD> base;
    base.push_back({"FAMILY", "Jadeon", 0});
    for (std::size_t i = 0; i < n; ++i)
        base.push_back({"BENCH_VARIABLE_" + std::to_string(i), std::to_string(i), ACF_FILE_CATEGORY_OTHER});
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<BENCH_RECORD> records = base;
        state.ResumeTiming();
        std::erase_if(records, [](BENCH_RECORD const& r) { return r.category == ACF_FILE_CATEGORY_OTHER; });
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

BENCHMARK(BM_generate_tcl_file)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_ofstream_lines)->Unit(benchmark::kMillisecond);
// Each run reopens the project (not timed): a fixed count keeps the untimed part bounded.
BENCHMARK(BM_remove_by_category)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_plain_vector_erase)->Unit(benchmark::kMillisecond)->Iterations(10);

DD_BENCH_MAIN();
