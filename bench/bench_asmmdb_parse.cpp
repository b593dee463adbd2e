// The readers' road into the model: N = --size (default 10,000,000) scripted
// text events, address bits of generated names (fixed seed) in blocks of
// 1,000, through the name-to-symbol adapter into the type builder, against
// interning the same names in the same order into a symbol table alone (the
// lower bound of the road). The builder's run reports bytes_per_abit, the
// built model's memory per address bit (its record, served-bit list, index
// slot and its share of the symbol table), beside record_bytes_per_abit, an
// ASMMDB_TYPE_ABIT record with the same share of the table.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/asmmdb/asmmdb.h"

namespace {

constexpr std::size_t DEFAULT_EVENTS = 10000000;
constexpr std::size_t k_BITS_PER_BLOCK = 1000;

// The event texts, NUL-terminated in one arena: per event its physical bit,
// its logical bit and its block, by offset.
struct SCRIPT {
    std::string arena;
    std::vector<std::uint32_t> physical, logical, block;
    std::size_t nblocks = 0;

    const char* text(std::uint32_t offset) const { return arena.data() + offset; }
};

std::uint32_t put(std::string& arena, const std::string& text) {
    auto const offset = std::uint32_t(arena.size());
    arena += text;
    arena += '\0';
    return offset;
}

const SCRIPT& script() {
    static const SCRIPT s_script = [] {
        std::size_t const n = dd_bench_size(DEFAULT_EVENTS);
        std::mt19937 random(78);
        static const char* const s_words[] = {"lab", "alm", "lut", "mux", "ff", "cfg", "ram", "io"};
        SCRIPT s;
        s.arena.reserve(n * 32);
        s.physical.reserve(n);
        s.logical.reserve(n);
        s.block.reserve(n);
        std::vector<std::uint32_t> logical_names;
        for (int i = 0; i < 256; ++i) logical_names.push_back(put(s.arena, "cfg_" + std::to_string(i)));
        std::uint32_t block = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i % k_BITS_PER_BLOCK == 0) {
                block = put(s.arena, "blk" + std::to_string(i / k_BITS_PER_BLOCK));
                ++s.nblocks;
            }
            std::string physical = s.arena.data() + block;
            physical += '/';
            physical += s_words[random() % 8];
            physical += std::to_string(random() % 16);
            physical += "/bit";
            physical += std::to_string(i % k_BITS_PER_BLOCK);
            s.physical.push_back(put(s.arena, physical));
            s.logical.push_back(logical_names[random() % logical_names.size()]);
            s.block.push_back(block);
        }
        return s;
    }();
    return s_script;
}

std::size_t table_bytes(const ASMMDB_ISYMBOLS& symbols) {
    const auto& table = static_cast<const ASMMDB_SYMBOLS&>(symbols);
    const ASMMDB_SEGMENTS& segments = table.get_segments();
    return segments.size() * sizeof(ASMMDB_SEGMENT) + table.get_place_count() * 4 + segments.text_bytes();
}

// The open-addressing index of a collection of `n` names: slots of a key, a
// value and the status bits (see ktl/ktl_dense_hash.h for the growth).
double index_bytes(std::size_t n) {
    std::size_t slots = 2;
    while (slots * 3 < n * 4) slots *= 2;
    return double(slots) * 8.25;
}

void BM_asmmdb_parse_events_into_builder(benchmark::State& state) {
    const SCRIPT& s = script();
    double bytes_per_abit = 0, record_bytes_per_abit = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ASMMDB_ITYPE_FACTORY> owner(new ASMMDB_TYPE_FACTORY);
        auto& factory = static_cast<ASMMDB_TYPE_FACTORY&>(*owner);
        auto builder = std::make_unique<ASMMDB_TYPE_BUILDER>(factory);
        ASMMDB_LISTENERS::ASMMDB_PARSE_CSTR_TO_SYM adapter(*factory.get_symbols(), builder.get());
        state.ResumeTiming();

        for (std::size_t i = 0; i < s.physical.size(); ++i) {
            if (i % k_BITS_PER_BLOCK == 0)
                adapter.begin_context_rba_bit(ASMMDB_LISTENERS::CRAM, s.text(s.block[i]), 100, 10);
            auto const k = int(i % k_BITS_PER_BLOCK);
            adapter.add_rba_ram_bit(ASMMDB_LISTENERS::CRAM, s.text(s.block[i]), s.text(s.logical[i]),
                                    s.text(s.physical[i]), k % 100, k / 100, false);
            if (i % k_BITS_PER_BLOCK == k_BITS_PER_BLOCK - 1 || i + 1 == s.physical.size()) adapter.end_context();
        }

        state.PauseTiming();
        std::size_t nabits = 0;
        double model = 0;
        const ASMMDB_ITYPE_BLOCKS& blocks = *factory.get_block_types();
        for (int b = 0; b < blocks.get_nindex(); ++b) {
            const auto& abits = static_cast<const ASMMDB_TYPE_ABITS&>(blocks.get(b)->get_abits_type());
            auto const n = std::size_t(abits.get_nindex());
            nabits += n;
            model += index_bytes(n);
            for (int i = 0; i < abits.get_nindex(); ++i)
                model += double(sizeof(ASMMDB_TYPE_ABIT) + abits.get(i).m_more.capacity() * sizeof(ASMMDB_SYMBOL));
        }
        double const table = double(table_bytes(*factory.get_symbols()));
        bytes_per_abit = (model + table) / double(nabits);
        record_bytes_per_abit = (double(nabits * sizeof(ASMMDB_TYPE_ABIT)) + table) / double(nabits);
        builder.reset();
        owner.reset();
        db_asmm_util_set_symbols(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * s.physical.size()));
    state.counters["bytes_per_abit"] = bytes_per_abit;
    state.counters["record_bytes_per_abit"] = record_bytes_per_abit;
}

void BM_symbols_intern_event_names(benchmark::State& state) {
    const SCRIPT& s = script();
    for (auto _ : state) {
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        for (std::size_t i = 0; i < s.physical.size(); ++i) {
            if (i % k_BITS_PER_BLOCK == 0) benchmark::DoNotOptimize(symbols->insert(std::string(s.text(s.block[i]))));
            benchmark::DoNotOptimize(symbols->insert(std::string(s.text(s.physical[i]))));
            benchmark::DoNotOptimize(symbols->insert(std::string(s.text(s.logical[i]))));
            benchmark::DoNotOptimize(symbols->insert(std::string(s.text(s.block[i]))));
        }
        state.PauseTiming();
        symbols.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * s.physical.size()));
}

}  // namespace

BENCHMARK(BM_asmmdb_parse_events_into_builder)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_symbols_intern_event_names)->Unit(benchmark::kMillisecond)->Iterations(1);
