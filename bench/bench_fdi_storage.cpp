// Finishing and storing a timing-model body sampled over a die of
// N = --size (default 1000000) routing elements: the die's wires classified,
// one sample per wire class and per sampled switch (the sampling routine of
// ddb/fdi/test/fdi_sampled_body.h).
//   - BM_finalize_data: the whole finishing pipeline on a fresh copy of the
//     samples, against BM_plain_pass: one pass over the same samples and
//     tables (element sums, switch deltas, rounding) in the same run;
//   - BM_store_write / BM_store_read: the project-database form written to
//     and read from a file (LZMA preset 3), against liblzma alone on the same
//     stream with the archives' multithreaded coders (BM_lzma_compress /
//     BM_lzma_decompress).
// Counters: stored bytes per wire class and per routing element, and the
// body's class and switch counts.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "ddb/fdi/test/fdi_sampled_body.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"

namespace {

using DDB = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
constexpr PDB_XFR_PTR_FUNC BODY_XFR = &pdb_xfr_ptr_func<DDB, FDI_TIMING_MODEL_BODY>;

struct SETUP {
    std::unique_ptr<DYGR_SCOPED_DEVICE> device;
    std::unique_ptr<FDI_SAMPLED_BODY> sampled;  // sampled, not finished
    std::unique_ptr<FDI_TIMING_MODEL_BODY> finished;
    std::vector<std::uint8_t> stream;
    std::vector<std::uint8_t> compressed;
    FIO_TEMP_DIR dir{"bench_fdi_storage"};
    std::string base;
    std::size_t file_bytes = 0;

    SETUP() {
        device = std::make_unique<DYGR_SCOPED_DEVICE>(DYGR_DIE_PARAMS::for_element_count(dd_bench_size(1000000)));
        FDI_FAMILY_INFO::get_instance(true, false);
        sampled = std::make_unique<FDI_SAMPLED_BODY>();
        sampled->body->set_ddb_is_fully_sampled();
        finished = copy_of_samples();
        finished->finalize_data(false);
        PDB_SEGMENT writer(false, "bench");
        void* root = finished.get();
        writer.run(BODY_XFR, root);
        stream = writer.take_payload();
        compressed = pdb_lzma_compress_mt(stream.data(), stream.size(), 3);
        base = dir.at("body");
        fdi_write_pdb_timing_model_body(base, *finished);
        std::FILE* file = std::fopen((base + ".ddb").c_str(), "rb");
        if (file != nullptr) {
            std::fseek(file, 0, SEEK_END);
            file_bytes = static_cast<std::size_t>(std::ftell(file));
            std::fclose(file);
        }
    }

    static const SETUP& get() {
        static const SETUP s_setup;
        return s_setup;
    }

    // A fresh sampling body holding the samples of `sampled`.
    std::unique_ptr<FDI_TIMING_MODEL_BODY> copy_of_samples() const {
        const FDI_FAKE_DIE_INFO& die = *sampled->die;
        const FDI_TIMING_MODEL_BODY& s = *sampled->body;
        auto b = std::make_unique<FDI_TIMING_MODEL_BODY>(die.m_wire_classifications, die.m_gid_index_to_wc_map,
                                                         die.m_wire_fragging_classifications,
                                                         die.m_gid_index_to_wf_wc_id_map, DAT_SLOW_MODEL);
        b->m_linear_delay_for_wire_class = s.m_linear_delay_for_wire_class;
        b->m_positional_fragging_delays_by_wf_wc = s.m_positional_fragging_delays_by_wf_wc;
        b->m_temporary_switch_info = s.m_temporary_switch_info;
        b->m_fanout_delay = s.m_fanout_delay;
        b->m_cell_delay = s.m_cell_delay;
        b->m_scaling_factor_delays = s.m_scaling_factor_delays;
        b->set_ddb_is_fully_sampled();
        return b;
    }

    void set_counters(benchmark::State& state) const {
        const FDI_TIMING_MODEL_BODY& b = *finished;
        state.counters["wire_classes"] = static_cast<double>(b.m_wire_class_info.size());
        state.counters["switches"] = static_cast<double>(b.m_switch_delay.size());
        state.counters["stored_bytes_per_wire_class"] =
            static_cast<double>(file_bytes) / static_cast<double>(b.m_wire_class_info.size());
        state.counters["stored_bytes_per_element"] =
            static_cast<double>(file_bytes) / static_cast<double>(b.m_gid_index_to_wc_map.size());
        state.counters["stream_bytes_per_element"] =
            static_cast<double>(stream.size()) / static_cast<double>(b.m_gid_index_to_wc_map.size());
    }
};

void BM_finalize_data(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<FDI_TIMING_MODEL_BODY> body = s.copy_of_samples();
        state.ResumeTiming();
        body->finalize_data(false);
        state.PauseTiming();
        body.reset();
        state.ResumeTiming();
    }
    s.set_counters(state);
}

// The same samples and tables in one plain pass: node-weighted sums per
// element kind, the switch deltas against the classes' linear delays, and
// every value of the class, kind, switch, fanout and cell tables rounded. (A fully sampled body keeps its gid maps untouched, so
// neither side reads them.)
void BM_plain_pass(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    const FDI_TIMING_MODEL_BODY& b = *s.sampled->body;
    const float r = 1e-12f;
    const auto round = [r](FDI_DELAY& d) {
        for (float& v : d.m_delay_values)
            if (v != 0.0f && v != 1e30f) v = std::floor(v / r + 0.5f) * r;
    };
    for (auto _ : state) {
        std::vector<FDI_DELAY> per_kind(b.m_linear_delay_for_element.size(), FDI_DELAY(0.0f));
        for (std::size_t c = 0; c < b.m_wire_class_info.size(); ++c)
            per_kind[b.m_wire_class_info[c].wire_type] +=
                b.m_linear_delay_for_wire_class[c] * static_cast<float>(b.m_wire_class_info[c].num_nodes);
        for (FDI_DELAY& d : per_kind) round(d);
        std::vector<FDI_DELAY> deltas;
        deltas.reserve(b.m_temporary_switch_info.size());
        b.m_temporary_switch_info.for_each([&](const FDI_SWITCH_ID&, const auto& record) {
            FDI_DELAY d = record.measured_delay;
            d -= b.m_linear_delay_for_wire_class[record.src_wcid];
            d -= b.m_linear_delay_for_wire_class[record.dst_wcid];
            round(d);
            deltas.push_back(d);
        });
        std::vector<FDI_DELAY> linear = b.m_linear_delay_for_wire_class;
        for (FDI_DELAY& d : linear) round(d);
        std::vector<FDI_DELAY> fanouts;
        for (const auto& entry : b.m_fanout_delay) fanouts.push_back(entry.second);
        for (FDI_DELAY& d : fanouts) round(d);
        std::vector<FDI_CELL_DELAY> cells = b.m_cell_delay;
        for (FDI_CELL_DELAY& c : cells)
            for (float& v : c.m_delay_values)
                if (v != 0.0f && v != 1e30f) v = std::floor(v / r + 0.5f) * r;
        benchmark::DoNotOptimize(fanouts.data());
        benchmark::DoNotOptimize(cells.data());
        benchmark::DoNotOptimize(deltas.data());
        benchmark::DoNotOptimize(linear.data());
    }
    s.set_counters(state);
}

void BM_store_write(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) fdi_write_pdb_timing_model_body(s.base, *s.finished);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.stream.size()));
    s.set_counters(state);
}

void BM_lzma_compress(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) {
        const std::vector<std::uint8_t> out = pdb_lzma_compress_mt(s.stream.data(), s.stream.size(), 3);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.stream.size()));
    s.set_counters(state);
}

// The stored form alone: the root transfer from the file, as the loader
// starts (the after-load steps are not part of the form).
void BM_store_read(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) {
        PDB_ARCHIVE archive;
        archive.open(s.base.c_str());
        FDI_TIMING_MODEL_BODY* body = nullptr;
        pdb_read_ptr(archive, "", ".ddb", BODY_XFR, body);
        archive.close();
        state.PauseTiming();
        delete body;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.stream.size()));
    s.set_counters(state);
}

void BM_lzma_decompress(benchmark::State& state) {
    const SETUP& s = SETUP::get();
    for (auto _ : state) {
        const std::vector<std::uint8_t> out =
            pdb_lzma_decompress_mt(s.compressed.data(), s.compressed.size(), s.stream.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * s.stream.size()));
    s.set_counters(state);
}

}  // namespace

BENCHMARK(BM_finalize_data)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_plain_pass)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_store_write)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_compress)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_store_read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_lzma_decompress)->Unit(benchmark::kMillisecond)->UseRealTime();

DD_BENCH_MAIN();
