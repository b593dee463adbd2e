// The archive benchmarks the persistence programs share: one object tree per
// run and its stream, saved and loaded through an archive (LZMA or plain)
// beside liblzma alone compressing and decompressing the same bytes, so the
// ratio is read in one run.
//
//     struct MY_TREE {
//         using ROOT = GRAPH;
//         static constexpr PDB_XFR_PTR_FUNC XFR = &pdb_xfr_ptr_func<SEGMENT, GRAPH>;
//         static constexpr const char* EXTENSION = ".cdb";
//         static constexpr const char* ITEM = "object";        // counters per item
//         static constexpr const char* NAME = "bench_pdb";     // archive name prefix
//         static std::unique_ptr<GRAPH> make(std::size_t n);
//     };
//     void BM_save(benchmark::State& s) { DD_PDB_ARCHIVE_BENCH<MY_TREE>::run_save(s, CLW_COMPRESSION_LZMA); }
//
// The tree has dd_bench_size(200000) items; LZMA runs at preset 3, the
// preset of the project-database models. The archives compress with
// liblzma's multithreaded coders: run_lzma_compress(state, true) and
// run_lzma_decompress(state, true) are liblzma alone with the same coders
// and threads, the like-for-like baseline; without `true`, one thread. The counters give the stream's and
// the stored bytes per item.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/pdb_segment.h"

template <class TREE>
class DD_PDB_ARCHIVE_BENCH {
  public:
    using ROOT = typename TREE::ROOT;
    static constexpr int PRESET = 3;

    static const DD_PDB_ARCHIVE_BENCH& get() {
        static const DD_PDB_ARCHIVE_BENCH s_bench;
        return s_bench;
    }

    std::size_t m_n;
    std::unique_ptr<ROOT> m_root;
    std::vector<std::uint8_t> m_stream;
    std::vector<std::uint8_t> m_compressed;     // by pdb_lzma_compress
    std::vector<std::uint8_t> m_compressed_mt;  // by pdb_lzma_compress_mt
    std::string m_file;                         // the archive's data file

    void set_counters(benchmark::State& state, std::size_t stored) const {
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * m_n));
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * m_stream.size()));
        state.counters[std::string("stream_bytes_per_") + TREE::ITEM] = double(m_stream.size()) / double(m_n);
        state.counters[std::string("stored_bytes_per_") + TREE::ITEM] = double(stored) / double(m_n);
    }

    void save(CLW_COMPRESSION_TYPE type) const {
        PDB_ARCHIVE archive;
        archive.open(m_base.c_str());
        pdb_write_ptr(archive, "", TREE::EXTENSION, TREE::XFR, m_root.get(), 32768, PRESET, type);
        archive.close();
    }

    ROOT* load() const {
        PDB_ARCHIVE archive;
        archive.open(m_base.c_str());
        ROOT* root = nullptr;
        pdb_read_ptr(archive, "", TREE::EXTENSION, TREE::XFR, root);
        archive.close();
        return root;
    }

    static void run_save(benchmark::State& state, CLW_COMPRESSION_TYPE type) {
        const DD_PDB_ARCHIVE_BENCH& b = get();
        for (auto _ : state) b.save(type);
        b.set_counters(state, file_size(b.m_file));
        std::remove(b.m_file.c_str());
    }

    static void run_load(benchmark::State& state, CLW_COMPRESSION_TYPE type) {
        const DD_PDB_ARCHIVE_BENCH& b = get();
        b.save(type);
        for (auto _ : state) {
            ROOT* root = b.load();
            state.PauseTiming();
            delete root;
            state.ResumeTiming();
        }
        b.set_counters(state, file_size(b.m_file));
        std::remove(b.m_file.c_str());
    }

    // liblzma alone: `threaded` false is one thread and one xz block, true
    // the archives' own multithreaded coders (the like-for-like baseline).
    static void run_lzma_compress(benchmark::State& state, bool threaded = false) {
        const DD_PDB_ARCHIVE_BENCH& b = get();
        std::size_t size = 0;
        for (auto _ : state) {
            const std::vector<std::uint8_t> out =
                threaded ? pdb_lzma_compress_mt(b.m_stream.data(), b.m_stream.size(), PRESET)
                         : pdb_lzma_compress(b.m_stream.data(), b.m_stream.size(), PRESET);
            size = out.size();
            benchmark::DoNotOptimize(out.data());
        }
        b.set_counters(state, size);
    }

    static void run_lzma_decompress(benchmark::State& state, bool threaded = false) {
        const DD_PDB_ARCHIVE_BENCH& b = get();
        const std::vector<std::uint8_t>& in = threaded ? b.m_compressed_mt : b.m_compressed;
        for (auto _ : state) {
            const std::vector<std::uint8_t> out = threaded
                                                      ? pdb_lzma_decompress_mt(in.data(), in.size(), b.m_stream.size())
                                                      : pdb_lzma_decompress(in.data(), in.size(), b.m_stream.size());
            benchmark::DoNotOptimize(out.data());
        }
        b.set_counters(state, in.size());
    }

  private:
    DD_PDB_ARCHIVE_BENCH() : m_n(dd_bench_size(200000)), m_root(TREE::make(m_n)) {
        PDB_SEGMENT writer(false, "bench");
        void* root = m_root.get();
        writer.run(TREE::XFR, root);
        m_stream = writer.take_payload();
        m_compressed = pdb_lzma_compress(m_stream.data(), m_stream.size(), PRESET);
        m_compressed_mt = pdb_lzma_compress_mt(m_stream.data(), m_stream.size(), PRESET);
        m_base = m_dir.at(TREE::NAME);
        m_file = m_base + TREE::EXTENSION;
    }

    static std::size_t file_size(const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) return 0;
        std::fseek(file, 0, SEEK_END);
        const long size = std::ftell(file);
        std::fclose(file);
        return size < 0 ? 0 : static_cast<std::size_t>(size);
    }

    FIO_TEMP_DIR m_dir{"bench_pdb_archive"};
    std::string m_base;
};
