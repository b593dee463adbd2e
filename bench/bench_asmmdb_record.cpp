// Recorded parse-event streams: N = --size (default 10,000,000) generated
// events (fixed seed: address bits of 1,000-bit blocks, each block opened and
// closed by a context event) recorded by a parse control and replayed into
// the builder type factory.
//
//   BM_asmmdb_replay_bin, BM_asmmdb_replay_ddb   serialize_read of the .bin
//       and the .ddb recording, against BM_asmmdb_builder_from_memory: the
//       same symbol table read from memory and the same symbol events called
//       on the builder directly (the lower bound; targets 1.5x and 3x).
//   BM_asmmdb_record_bin   write_file of the control (both passes), against
//       BM_plain_ofstream_records: the same bytes written value by value with
//       a plain std::ofstream (target 2x). The recording reports
//       bytes_per_event beside plain_bytes_per_event, the plain form's layout
//       (a code byte and its values, without the symbol table).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/asmmdb/asmmdb.h"

namespace {

// Builds one synthetic event stream and times recording it, replaying it and the hand-written
// equivalents of both. The first call to events() generates the names, records them to a .bin and
// a .ddb file through GENERATED and record(), and keeps the resulting symbols and serialized
// table. The benchmarks then share that read-only data, so their rows describe the same events.
// All of this setup happens before the timed loops begin.
constexpr std::size_t DEFAULT_EVENTS = 10000000;
// Must equal the product of the literals 100 and 10 passed to begin_context_rba_bit and written by
// the plain writer, because k % 100 and k / 100 are derived from it.
constexpr std::size_t k_BITS_PER_BLOCK = 1000;

// Event codes of the generated stream.
constexpr std::uint8_t k_BIT_CONTEXT = 10, k_RAM_BIT = 24, k_END_CONTEXT = 20;

struct EVENTS {
    // Names, NUL-terminated in one arena, by offset; per address bit its
    // block, logical and physical name.
    std::string arena;
    // Parallel arrays with one entry per address bit. The *_sym arrays below use the same index i,
    // so entry i of all six describes the same bit.
    std::vector<std::uint32_t> block, logical, physical;
    // The same events as symbols of the recorded table.
    std::vector<ASMMDB_SYMBOL> block_sym, logical_sym, physical_sym;
    std::string table;  // the recorded symbol-table block, binary form
    std::filesystem::path dir, bin, ddb;
    std::size_t events = 0;
    std::uintmax_t bin_bytes = 0;

    // The pointer is valid only until the arena grows, which is why names are kept as offsets.
    const char* text(std::uint32_t offset) const { return arena.data() + offset; }
    ~EVENTS() {
        std::error_code error;
        std::filesystem::remove_all(dir, error);
    }
};

// Appends text with its terminator and returns where it starts. Offsets are 32 bits wide, so the
// arena must stay below 4 GiB; at the default size a physical name takes at most 15 bytes, about
// 150 MB in total.
std::uint32_t put(std::string& arena, const std::string& text) {
    auto const offset = std::uint32_t(arena.size());
    arena += text;
    arena += '\0';
    return offset;
}

// The generated reader: a bit context per block, its address bits, the end.
class GENERATED final : public ASMMDB_IPARSE {
  public:
    // Keeps a reference only, so the EVENTS object must outlive the reader.
    explicit GENERATED(const EVENTS& events) : m_events(events) {}
    // Ignores the stream and string arguments and keeps no state between calls, so repeated passes
    // deliver identical events in the same order.
    bool parse(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* l, std::istream*, std::string*) override {
        const EVENTS& e = m_events;
        for (std::size_t i = 0; i < e.physical.size(); ++i) {
            // Position within the block. For i = 1234, k is 234 and the bit is reported at 34 and
            // 2.
            auto const k = int(i % k_BITS_PER_BLOCK);
            if (k == 0) l->begin_context_rba_bit(ASMMDB_LISTENERS::CRAM, e.text(e.block[i]), 100, 10);
            l->add_rba_ram_bit(ASMMDB_LISTENERS::CRAM, e.text(e.block[i]), e.text(e.logical[i]), e.text(e.physical[i]),
                               k % 100, k / 100, false);
            // The second condition closes a short last block: with 2,500 bits, the final one has k
            // = 499 and would otherwise leave its context open.
            if (k == int(k_BITS_PER_BLOCK) - 1 || i + 1 == e.physical.size()) l->end_context();
        }
        return true;
    }

  private:
    const EVENTS& m_events;
};

// The pdb flag selects both the factory and the write call, and the two must agree. The writer is
// declared last, so it is destroyed before the factory, control and reader it was built from.
void record(const EVENTS& e, const std::string& path, bool pdb, ASMMDB_ISYMBOLS& symbols) {
    GENERATED reader(e);
    ASMMDB_PARSE_CONTROL control;
    control.add_source("generated", &reader);
    std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(pdb ? asmmdb_create_serialize_pdb_factory()
                                                           : asmmdb_create_serialize_factory());
    std::unique_ptr<ASMMDB_ISERIALIZE> writer(factory->create_writer(control, symbols, nullptr));
    if (pdb)
        factory->write_pdb(writer.get(), path.c_str());
    else
        factory->write_file(writer.get(), path.c_str());
}

const EVENTS& events() {
    // A function-local static is built once, on the first call, and reused however often the
    // library reruns a benchmark with other iteration counts.
    static const EVENTS s_events = [] {
        std::size_t const bits = dd_bench_size(DEFAULT_EVENTS);
        // The standard fixes the output of mt19937 for a given seed, and plain % avoids
        // library-dependent distributions. Each bit draws its word first and its logical name
        // second; swapping the draws changes the data.
        std::mt19937 random(79);
        static const char* const s_words[] = {"lab", "alm", "lut", "mux", "ff", "cfg", "ram", "io"};
        EVENTS e;
        e.arena.reserve(bits * 32);
        std::vector<std::uint32_t> logical_names;
        for (int i = 0; i < 256; ++i) logical_names.push_back(put(e.arena, "cfg_" + std::to_string(i)));
        std::uint32_t block = 0;
        for (std::size_t i = 0; i < bits; ++i) {
            if (i % k_BITS_PER_BLOCK == 0) block = put(e.arena, "blk" + std::to_string(i / k_BITS_PER_BLOCK));
            // Copies the block name up to its terminator, so the later put may reallocate the
            // arena without harm.
            std::string physical = e.arena.data() + block;
            physical += '/';
            physical += s_words[random() % 8];
            physical += std::to_string(i % k_BITS_PER_BLOCK);
            e.block.push_back(block);
            e.logical.push_back(logical_names[random() % 256]);
            e.physical.push_back(put(e.arena, physical));
        }
        std::size_t const blocks = (bits + k_BITS_PER_BLOCK - 1) / k_BITS_PER_BLOCK;
        // Each block adds an opening and a closing event, and the parse itself a begin and an end.
        // For 2,500 bits there are 3 blocks, giving 2,500 + 6 + 2 = 2,508 events.
        e.events = bits + 2 * blocks + 2;
        // The process id keeps concurrent runs out of each other's directory.
        e.dir = std::filesystem::temp_directory_path() / ("bench_asmmdb_record_" + std::to_string(::getpid()));
        std::filesystem::create_directories(e.dir);
        e.bin = e.dir / "events.bin";
        e.ddb = e.dir / "events";
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        record(e, e.bin.string(), false, *symbols);
        // A second table leaves the first exactly as the .bin recording filled it, which the
        // lookups and the serialized copy below depend on.
        std::unique_ptr<ASMMDB_ISYMBOLS> again(db_asmm_create_symbols());
        record(e, e.ddb.string(), true, *again);
        e.bin_bytes = std::filesystem::file_size(e.bin);
        for (std::size_t i = 0; i < bits; ++i) {
            e.block_sym.push_back(symbols->find(e.text(e.block[i])));
            e.logical_sym.push_back(symbols->find(e.text(e.logical[i])));
            e.physical_sym.push_back(symbols->find(e.text(e.physical[i])));
        }
        std::ostringstream table;
        ASMMDB_BINARY_TRANSPORT transport(nullptr, &table);
        symbols->transport_write(transport);
        // Must come before str(), so that nothing the transport still holds is missing from the
        // copy.
        transport.flush();
        e.table = table.str();
        db_asmm_util_set_symbols(nullptr);
        return e;
    }();
    return s_events;
}

void replay(benchmark::State& state, bool pdb) {
    const EVENTS& e = events();
    for (auto _ : state) {
        std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
        // The temporary strings behind c_str() live until the end of this full expression, so the
        // path is valid for the whole call.
        factory->serialize_read(
            pdb ? e.ddb.string().c_str() : e.bin.string().c_str(),
            pdb ? ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB : ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN);
        // Tearing down the built types is kept out of the measured time; creating the factory is
        // included.
        state.PauseTiming();
        factory.reset();
        db_asmm_util_set_symbols(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * e.events));
}

void BM_asmmdb_replay_bin(benchmark::State& state) { replay(state, false); }
void BM_asmmdb_replay_ddb(benchmark::State& state) { replay(state, true); }

void BM_asmmdb_builder_from_memory(benchmark::State& state) {
    const EVENTS& e = events();
    for (auto _ : state) {
        std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
        std::istringstream table(e.table);
        ASMMDB_BINARY_TRANSPORT transport(&table, nullptr, "memory");
        // The table has to be loaded before any event, because the precomputed symbols refer to
        // its entries.
        factory->get_symbols()->transport_read(transport);
        ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>& l = *factory->get_parse_listener_sym();
        // GENERATED does not issue the begin and end of the parse, but here the builder is driven
        // directly, so both are called explicitly.
        l.begin_parse();
        for (std::size_t i = 0; i < e.physical_sym.size(); ++i) {
            auto const k = int(i % k_BITS_PER_BLOCK);
            if (k == 0) l.begin_context_rba_bit(ASMMDB_LISTENERS::CRAM, e.block_sym[i], 100, 10);
            l.add_rba_ram_bit(ASMMDB_LISTENERS::CRAM, e.block_sym[i], e.logical_sym[i], e.physical_sym[i], k % 100,
                              k / 100, false);
            if (k == int(k_BITS_PER_BLOCK) - 1 || i + 1 == e.physical_sym.size()) l.end_context();
        }
        l.end_parse();
        state.PauseTiming();
        factory.reset();
        db_asmm_util_set_symbols(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * e.events));
}

void BM_asmmdb_record_bin(benchmark::State& state) {
    const EVENTS& e = events();
    // A separate file name, so the recording that the replay rows read is not overwritten.
    std::string const path = (e.dir / "timed.bin").string();
    for (auto _ : state) {
        // Each iteration starts from an empty table, so filling it with names is part of the
        // measured cost.
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        record(e, path, false, *symbols);
        state.PauseTiming();
        symbols.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * e.events));
    state.counters["bytes_per_event"] = double(e.bin_bytes) / double(e.events);
    // The records alone: a code byte and its values, as the plain layout has them.
    state.counters["plain_bytes_per_event"] = double(e.bin_bytes - e.table.size()) / double(e.events);
}

void BM_plain_ofstream_records(benchmark::State& state) {
    const EVENTS& e = events();
    std::string const path = (e.dir / "plain.bin").string();
    for (auto _ : state) {
        // Declared inside the loop, so the final flush and close by its destructor are timed too.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        // Writes the low byte first whatever the host's byte order: 100 becomes 64 00 00 00 in
        // hex.
        auto u32 = [&](std::uint32_t v) {
            const char bytes[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
            out.write(bytes, 4);
        };
        out.write(e.table.data(), std::streamsize(e.table.size()));
        out.put(1);
        for (std::size_t i = 0; i < e.physical_sym.size(); ++i) {
            auto const k = std::uint32_t(i % k_BITS_PER_BLOCK);
            if (k == 0) {
                out.put(char(k_BIT_CONTEXT));
                out.put(0);
                u32(e.block_sym[i].get_index());
                u32(100);
                u32(10);
            }
            // An address bit takes 23 bytes: code, one byte, five 32-bit values, one byte. With 14
            // for the opening and 1 for the end, a full block is 23,015 bytes.
            out.put(char(k_RAM_BIT));
            out.put(0);
            u32(e.block_sym[i].get_index());
            u32(e.logical_sym[i].get_index());
            u32(e.physical_sym[i].get_index());
            u32(k % 100);
            u32(k / 100);
            out.put(0);
            if (k == k_BITS_PER_BLOCK - 1 || i + 1 == e.physical_sym.size()) out.put(char(k_END_CONTEXT));
        }
        out.put(2);
        out.put(0);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * e.events));
}

}  // namespace

BENCHMARK(BM_asmmdb_replay_bin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmmdb_replay_ddb)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmmdb_builder_from_memory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmmdb_record_bin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_ofstream_records)->Unit(benchmark::kMillisecond);
