// The sector benchmarks: a sector of 10,000 CRAM blocks of one
// 1,000-bit block type (100 data by 10 addresses; 10M positions): every
// address bit's get_bit_dpos against the same arithmetic on plain start
// arrays; 10,000 get_bitname_dpos (a linear scan by design) against a plain
// scan of the same records; 10,000 get_dpos_bitname against a uid hash
// lookup plus the arithmetic; the 10,000 adds and the close against filling
// a std::vector of the records; bytes per CRAM block.
//
// Interned hierarchical names of the assembler device model against a flat
// std::unordered_map<std::string, std::uint32_t> of the same full names, in
// one run: interning every name into a fresh table, then finding every name.
// N = --size (default 5,000,000) generated names of depth 4 to 8 over shared
// prefixes, fixed seed. The counter bytes_per_entry reports the table's
// memory per entry (its entries, the room of their texts and the buckets)
// beside the map's.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/dd_bench.h"
#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_model.h"

namespace {

// Times two groups of operations, each beside a plain-container baseline fed the same input. The
// name benchmarks share one generated list, built on first use and never changed after. The sector
// benchmarks share one fixture holding the device model, the block type and the start arrays; its
// fill() installs a new plan on the device, adds the blocks and closes the sector before handing
// it out. Benchmarks fetch this shared input ahead of their timed loop, so building it does not
// count. Results go to DoNotOptimize so that the measured work is not removed.
constexpr std::size_t DEFAULT_SIZE = 5000000;

// Names like "blk12/sub3/cell41/bit7/...": each level picks from a small
// fan-out, so long paths share their prefixes as a device's names do.
const std::vector<std::string>& bench_names() {
    // The list is built by the first caller and kept until the program ends, so the insert and
    // find runs see identical strings in identical order. Later callers just get the reference.
    static const std::vector<std::string> s_names = [] {
        std::size_t const n = dd_bench_size(DEFAULT_SIZE);
        std::mt19937 random(76);
        static const char* const s_words[] = {"blk", "sub", "cell", "lut", "bit", "mux", "cfg", "ram"};
        std::vector<std::string> names;
        names.reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Gives 4 to 8 word levels. The index appended after the loop adds one more segment,
            // so a depth of 4 yields five parts between slashes.
            int const depth = 4 + int(random() % 5);
            std::string name;
            for (int level = 0; level < depth; ++level) {
                if (level) name += '/';
                // The two top levels draw from 16 numbers and the deeper ones from 64. With eight
                // words, the first segment has at most 8 * 16 = 128 forms, so millions of names
                // must share their beginnings while the lower levels spread out.
                unsigned const fan_out = level < 2 ? 16u : 64u;
                // The word shifts with both level and name: for i = 3, level 0 takes index 3
                // ("lut") and level 1 takes index 4 ("bit").
                name += s_words[(level + i) % 8];
                name += std::to_string(random() % fan_out);
            }
            name += '/';
            name += std::to_string(i);  // every name distinct
            names.push_back(std::move(name));
        }
        return names;
    }();
    return s_names;
}

// Counts segments and text as used, not as reserved, but takes the slot array at its full place
// count, so empty places are included. Allocator overhead is not part of the sum.
std::size_t table_bytes(const ASMMDB_SYMBOLS& symbols) {
    const ASMMDB_SEGMENTS& segments = symbols.get_segments();
    return segments.size() * sizeof(ASMMDB_SEGMENT) + symbols.get_place_count() * sizeof(ASMMDB_SYMBOLS::SLOT) +
           segments.text_bytes();
}

void BM_asmmdb_insert(benchmark::State& state) {
    const auto& names = bench_names();
    std::size_t bytes = 0, entries = 0;
    for (auto _ : state) {
        // The table is created inside the timed region, so its construction and its growth from
        // empty are part of the result, as they are for the map below.
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        for (const std::string& name : names) benchmark::DoNotOptimize(symbols->insert(name));
        state.PauseTiming();
        // The cast is unchecked: it relies on db_asmm_create_symbols returning an ASMMDB_SYMBOLS.
        // The interface pointer is kept for the inserts, and the concrete type is needed just for
        // the size figures.
        const auto& table = static_cast<const ASMMDB_SYMBOLS&>(*symbols);
        bytes = table_bytes(table);
        entries = table.get_segments().size();
        // Destroys the table while the clock is stopped. Left to the end of the scope, the
        // destructor would run after ResumeTiming and be counted as insert time.
        symbols.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * names.size()));
    state.counters["entries"] = double(entries);
    // The divisor is the number of segments in the table, not the number of names inserted. Both
    // figures come from the last iteration.
    state.counters["bytes_per_entry"] = double(bytes) / double(entries);
}

void BM_map_insert(benchmark::State& state) {
    const auto& names = bench_names();
    for (auto _ : state) {
        std::unordered_map<std::string, std::uint32_t> map;
        std::uint32_t next = 1;
        // No reserve is made, so rehashing during growth is measured, as is the copy of each
        // string into its node.
        for (const std::string& name : names) benchmark::DoNotOptimize(map.emplace(name, next++));
        state.PauseTiming();
        // Frees the nodes and their strings with the clock stopped, matching the untimed reset of
        // the symbol table.
        map = {};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * names.size()));
}

void BM_asmmdb_find(benchmark::State& state) {
    const auto& names = bench_names();
    std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
    // Filling happens before the loop, so lookups alone are timed. The same list is then searched
    // in insertion order, which makes each lookup a hit; misses are not measured.
    for (const std::string& name : names) symbols->insert(name);
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(symbols->find(name));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * names.size()));
}

void BM_map_find(benchmark::State& state) {
    const auto& names = bench_names();
    std::unordered_map<std::string, std::uint32_t> map;
    std::uint32_t next = 1;
    for (const std::string& name : names) map.emplace(name, next++);
    for (auto _ : state) {
        for (const std::string& name : names) benchmark::DoNotOptimize(map.find(name));
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * names.size()));
}

// ---------------------------------------------------------------- sectors

constexpr int k_BLOCKS = 10000;
// Blocks per row of the grid. 10,000 blocks give 10,000 / 100 = 100 rows, so the sector spans 100
// * 100 = 10,000 data by 10 * 100 = 1,000 addresses.
constexpr int k_COLUMNS = 100;
constexpr std::uint32_t k_DATA = 100, k_ADD = 10;

// The shared fixture of the sector benchmarks. The constructor builds what stays fixed (block
// type, device, bounds, block names and starts), while fill() makes the part that changes. The raw
// pointers refer to objects reached through model and do not own them, so they are valid just as
// long as model keeps those objects. uids, data_starts and add_starts are parallel arrays indexed
// by block number.
struct SECTOR_BENCH {
    SECTOR_BENCH() {
        ASMMDB_TYPE_BLOCK& blk = model.block("blk");
        blk.m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, k_DATA, k_ADD);
        // Addresses run in the outer loop, so bit number k sits at data k % 100 and address k /
        // 100: "b234" is at data 34, address 2. query_positions relies on this layout.
        for (std::uint32_t a = 0; a < k_ADD; ++a)
            for (std::uint32_t d = 0; d < k_DATA; ++d)
                model.add_abit(blk, "b" + std::to_string(a * k_DATA + d), IASMMDB::CRAM,
                               ASMMDB_TYPE_BPOS{2, std::int32_t(d), std::int32_t(a)}, {});
        ASMMDB_TEST_MODEL::close(blk);
        model.add_device("dev", "wyvernel", "icd");
        info = model.m_factory.m_icd_device_name_to_device_info.at(model.sym("icd"));
        // Comes to 10,000 by 1,000. The address extent must agree with k_ADD_WIDTH in plain_dpos,
        // or the plain positions would no longer match those of the model.
        info->add_dbound(0, IASMMDB::CRAM, k_DATA * k_COLUMNS, k_ADD * (k_BLOCKS / k_COLUMNS), {});
        device = static_cast<ASMMDB_ITYPE_DEVICE_SETTABLE*>(model.m_factory.m_devices.m_devices[0].get());
        type = model.sym("blk");
        // Lays the blocks out row by row without gaps or overlap. Block 1234 is in column 34 and
        // row 12, so it starts at data 3400 and address 120.
        for (int i = 0; i < k_BLOCKS; ++i) {
            uids.push_back(model.sym("u" + std::to_string(i)));
            data_starts.push_back(std::uint32_t(i % k_COLUMNS) * k_DATA);
            add_starts.push_back(std::uint32_t(i / k_COLUMNS) * k_ADD);
        }
        abits = &model.m_factory.get_block_types()->get_by_name(type)->get_abits_type();
        // Fetches the concrete table once for the bit position benchmark. A different class stops
        // the program here instead of leaving a null pointer to be dereferenced later.
        model_abits = dynamic_cast<const ASMMDB_TYPE_ABITS*>(abits);
        if (model_abits == nullptr) std::abort();
    }
    // A fresh plan with every block added, and the sector closed.
    ASMMDB_TYPE_SECTOR& fill() {
        // Installs a new plan in place of whatever plan the device held. The returned sector
        // belongs to this plan, so a caller should use the reference from the latest fill() and
        // drop older ones.
        device->set_settable_plan(db_asmm_create_type_sector_plan({model.sym("core")}));
        ASMMDB_TYPE_SECTOR& sector = device->get_settable_plan()->get_settable_sector_types().get_settable(0);
        for (int i = 0; i < k_BLOCKS; ++i)
            sector.get_settable_pblocks().add_cram(uids[std::size_t(i)], type,
                                                   std::int32_t(data_starts[std::size_t(i)]),
                                                   std::int32_t(add_starts[std::size_t(i)]), 0);
        // Closing comes after the last add and before any query; the add benchmark counts it as
        // part of the fill.
        sector.close();
        return sector;
    }

    ASMMDB_TEST_MODEL model;
    ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info = nullptr;
    ASMMDB_ITYPE_DEVICE_SETTABLE* device = nullptr;
    ASMMDB_SYMBOL type;
    const ASMMDB_ITYPE_ABITS* abits = nullptr;
    const ASMMDB_TYPE_ABITS* model_abits = nullptr;
    std::vector<ASMMDB_SYMBOL> uids;
    std::vector<std::uint32_t> data_starts, add_starts;
};

SECTOR_BENCH& sector_bench() {
    // Built on the first call and then shared, so the model is set up once for the whole run.
    static SECTOR_BENCH s_bench;
    return s_bench;
}

// The plain arithmetic of a CRAM position (address-fastest order).
inline std::uint64_t plain_dpos(std::uint32_t data, std::uint32_t add) {
    constexpr std::uint32_t k_ADD_WIDTH = k_ADD * (k_BLOCKS / k_COLUMNS);
    // The offset goes above the low five bits, which hold the memory kind, so the kind value must
    // stay below 32. Data 3400 and address 120 give offset 3,400,120. The product is computed in
    // 32 bits, which is enough here: the highest offset is 9999 * 1000 + 999 = 9,999,999.
    return (std::uint64_t(data * k_ADD_WIDTH + add) << 5) | IASMMDB::CRAM;
}

void BM_asmmdb_get_bit_dpos(benchmark::State& state) {
    SECTOR_BENCH& b = sector_bench();
    ASMMDB_TYPE_SECTOR& sector = b.fill();
    const ASMMDB_TYPE_PBLOCKS& pblocks = sector.get_settable_pblocks();
    // The bit records come from the type's own table, and a CRAM block's
    // get_bit_dpos is called through its final class, as the model's masks
    // do; other kinds would be called through the interface.
    const ASMMDB_TYPE_ABITS& abits = *b.model_abits;
    int const nabits = abits.get_nindex();
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int i = 0; i < k_BLOCKS; ++i) {
            const ASMMDB_ITYPE_PBLOCK& pblock = *pblocks.get(i);
            // The cast is paid once per block and spread over its 1,000 bits. Inside the branch
            // the calls go to the known class.
            if (const auto* const cram = dynamic_cast<const ASMMDB_TYPE_PBLOCK_CRAM*>(&pblock))
                for (int k = 0; k < nabits; ++k) sum += cram->get_bit_dpos(sector, abits.get(k), k).m_value;
            else
                for (int k = 0; k < nabits; ++k) sum += pblock.get_bit_dpos(sector, abits.get(k), k).m_value;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Items are bit positions: 10,000 blocks * 1,000 bits = 10 million per iteration, the same
    // count as in the plain run.
    state.SetItemsProcessed(std::int64_t(state.iterations()) * k_BLOCKS * std::int64_t(k_DATA * k_ADD));
}

void BM_plain_bit_dpos(benchmark::State& state) {
    SECTOR_BENCH& b = sector_bench();
    // The bit coordinates are copied to flat arrays before timing, so the loop below measures
    // array reads and arithmetic without going through the model's interface.
    std::vector<std::int32_t> bit_data, bit_add;
    for (int k = 0; k < b.abits->get_nindex(); ++k) {
        bit_data.push_back(b.abits->get(k).get_bpos().m_a);
        bit_add.push_back(b.abits->get(k).get_bpos().m_b);
    }
    for (auto _ : state) {
        std::uint64_t sum = 0;
        for (int i = 0; i < k_BLOCKS; ++i)
            for (std::size_t k = 0; k < bit_data.size(); ++k)
                sum += plain_dpos(b.data_starts[std::size_t(i)] + std::uint32_t(bit_data[k]),
                                  b.add_starts[std::size_t(i)] + std::uint32_t(bit_add[k]));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * k_BLOCKS * std::int64_t(k_DATA * k_ADD));
}

// 10,000 positions spread over the sector: block i's bit (i mod 1,000).
std::vector<ASMMDB_TYPE_DPOS> query_positions(const SECTOR_BENCH& b) {
    std::vector<ASMMDB_TYPE_DPOS> positions;
    for (int i = 0; i < k_BLOCKS; ++i) {
        // Block 1234 gets bit 234, at data 34 and address 2 inside the block. Added to its starts
        // 3400 and 120, this gives data 3434, address 122 and offset 3,434,122.
        std::uint32_t const k = std::uint32_t(i) % (k_DATA * k_ADD);
        positions.push_back(ASMMDB_TYPE_DPOS{
            plain_dpos(b.data_starts[std::size_t(i)] + k % k_DATA, b.add_starts[std::size_t(i)] + k / k_DATA)});
    }
    return positions;
}

void BM_asmmdb_get_bitname_dpos(benchmark::State& state) {
    SECTOR_BENCH& b = sector_bench();
    ASMMDB_TYPE_SECTOR& sector = b.fill();
    // Worked out before the loop, so building the queries is not timed. The plain scan uses the
    // same function and so answers the same questions in the same order.
    std::vector<ASMMDB_TYPE_DPOS> const positions = query_positions(b);
    for (auto _ : state)
        for (ASMMDB_TYPE_DPOS pos : positions) benchmark::DoNotOptimize(sector.get_bitname_dpos(pos));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * k_BLOCKS);
}

void BM_plain_bitname_scan(benchmark::State& state) {
    SECTOR_BENCH& b = sector_bench();
    std::vector<ASMMDB_TYPE_DPOS> const positions = query_positions(b);
    std::vector<ASMMDB_SYMBOL> names;
    std::vector<std::int32_t> bit_data, bit_add;
    for (int k = 0; k < b.abits->get_nindex(); ++k) {
        names.push_back(b.abits->get(k).get_name());
        bit_data.push_back(b.abits->get(k).get_bpos().m_a);
        bit_add.push_back(b.abits->get(k).get_bpos().m_b);
    }
    constexpr std::uint32_t k_ADD_WIDTH = k_ADD * (k_BLOCKS / k_COLUMNS);
    for (auto _ : state) {
        for (ASMMDB_TYPE_DPOS pos : positions) {
            // Reverses the arithmetic of plain_dpos: offset 3,434,122 splits into data 3434 and
            // address 122.
            std::uint32_t const offset = pos.get_offset(), data = offset / k_ADD_WIDTH, add = offset % k_ADD_WIDTH;
            ASMMDB_SYMBOL found;
            for (int i = 0; i < k_BLOCKS; ++i) {
                std::uint32_t const ds = b.data_starts[std::size_t(i)], as = b.add_starts[std::size_t(i)];
                // The ranges are half open, so a position on the border of two blocks belongs to
                // one of them. Query i lies in block i, so the scan passes over i blocks before it
                // reaches the match.
                if (data < ds || data >= ds + k_DATA || add < as || add >= as + k_ADD) continue;
                for (std::size_t k = 0; k < names.size(); ++k)
                    if (plain_dpos(ds + std::uint32_t(bit_data[k]), as + std::uint32_t(bit_add[k])) == pos.m_value) {
                        found = names[k];
                        break;
                    }
                // Blocks do not overlap, so once the containing block has been searched no later
                // one can match, and the scan ends whether or not a bit was found.
                break;
            }
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * k_BLOCKS);
}

void BM_asmmdb_get_dpos_bitname(benchmark::State& state) {
    SECTOR_BENCH& b = sector_bench();
    ASMMDB_TYPE_SECTOR& sector = b.fill();
    std::vector<ASMMDB_SYMBOL> bits;
    // Query i asks for bit i modulo the number of bits, so the names repeat after 1,000 blocks
    // while the uids differ each time.
    for (int i = 0; i < k_BLOCKS; ++i) bits.push_back(b.abits->get(i % b.abits->get_nindex()).get_name());
    for (auto _ : state)
        for (int i = 0; i < k_BLOCKS; ++i)
            benchmark::DoNotOptimize(sector.get_dpos_bitname(b.uids[std::size_t(i)], bits[std::size_t(i)]));
    state.SetItemsProcessed(std::int64_t(state.iterations()) * k_BLOCKS);
}

void BM_plain_uid_hash_dpos(benchmark::State& state) {
    SECTOR_BENCH& b = sector_bench();
    std::unordered_map<std::uint32_t, int> by_uid;
    // Symbols are keyed by their integer index, so the lookup hashes a number and not text. The
    // uids have distinct names, so no block is lost to a duplicate key.
    for (int i = 0; i < k_BLOCKS; ++i) by_uid.emplace(b.uids[std::size_t(i)].get_index(), i);
    std::unordered_map<std::uint32_t, int> by_bit;
    for (int k = 0; k < b.abits->get_nindex(); ++k) by_bit.emplace(b.abits->get(k).get_name().get_index(), k);
    std::vector<std::uint32_t> bits;
    for (int i = 0; i < k_BLOCKS; ++i) bits.push_back(b.abits->get(i % b.abits->get_nindex()).get_name().get_index());
    for (auto _ : state) {
        for (int i = 0; i < k_BLOCKS; ++i) {
            // The result is dereferenced without a check against end(). That holds because the
            // keys asked for are the same uids and bit names the two maps were filled from; a new
            // query source would need the check.
            int const block = by_uid.find(b.uids[std::size_t(i)].get_index())->second;
            const ASMMDB_TYPE_BPOS& pos = b.abits->get(by_bit.find(bits[std::size_t(i)])->second).get_bpos();
            benchmark::DoNotOptimize(plain_dpos(b.data_starts[std::size_t(block)] + std::uint32_t(pos.m_a),
                                                b.add_starts[std::size_t(block)] + std::uint32_t(pos.m_b)));
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * k_BLOCKS);
}

void BM_asmmdb_add_cram_close(benchmark::State& state) {
    SECTOR_BENCH& b = sector_bench();
    double block_bytes = 0;
    for (auto _ : state) {
        // The timed part covers creating the plan, adding the blocks and closing the sector.
        ASMMDB_TYPE_SECTOR& sector = b.fill();
        benchmark::DoNotOptimize(&sector);
        state.PauseTiming();
        // The block record, the table's pointer, its kind mark and its copy
        // of the CRAM and HIPI places, and the name map's share: its 8-byte
        // (uid, index) slots.
        std::size_t const slots = sector.get_settable_pblocks().get_name_slots();
        // The map's slots are shared out over the blocks: 16,384 slots, for example, would add
        // 16,384 * 8 / 10,000 = 13.1 bytes to each.
        block_bytes = double(sizeof(ASMMDB_TYPE_PBLOCK_CRAM) + sizeof(void*) + 1 + 2 * sizeof(ASMMDB_PBLOCK_PLACE)) +
                      double(slots) * 8 / k_BLOCKS;
        // Drops the plan with the clock stopped, so the next iteration does not replace a full one
        // while being timed. The sector must not be used past this point, which is why its slot
        // count is read first.
        b.device->set_settable_plan(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * k_BLOCKS);
    state.counters["bytes_per_cram_block"] = block_bytes;
    state.counters["record_bytes"] = double(sizeof(ASMMDB_TYPE_PBLOCK_CRAM));
}

void BM_plain_vector_fill(benchmark::State& state) {
    SECTOR_BENCH& b = sector_bench();
    // Fourteen 32-bit words and a flag: 57 bytes, padded to 60 with the usual 4-byte alignment, or
    // about 600,000 bytes for the whole vector.
    struct RECORD {
        std::uint32_t uid, type;
        std::uint32_t cram[6], hipi[6];
        bool spare;
    };
    auto fill = [&b] {
        std::vector<RECORD> records;
        // Reserving up front gives one allocation and no moves of records during the fill. The
        // vector is destroyed when the lambda returns, so its release is timed too.
        records.reserve(std::size_t(k_BLOCKS));
        for (int i = 0; i < k_BLOCKS; ++i)
            records.push_back(RECORD{b.uids[std::size_t(i)].get_index(),
                                     b.type.get_index(),
                                     {b.data_starts[std::size_t(i)], b.add_starts[std::size_t(i)], k_DATA, k_ADD, 0, 0},
                                     {b.data_starts[std::size_t(i)], b.add_starts[std::size_t(i)], 0, 0, 0, 0},
                                     false});
        benchmark::DoNotOptimize(records.data());
    };
    // One fill first, as a program that has run a while has: the allocator
    // then serves the records' block from its heap in every timed fill, not
    // from fresh pages in some runs and the heap in others.
    fill();
    for (auto _ : state) fill();
    state.SetItemsProcessed(std::int64_t(state.iterations()) * k_BLOCKS);
}

}  // namespace

// The library runs benchmarks in registration order by default, so the sector runs finish before
// the large name list is generated.
BENCHMARK(BM_asmmdb_get_bit_dpos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_bit_dpos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmmdb_get_bitname_dpos)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plain_bitname_scan)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_asmmdb_get_dpos_bitname)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_plain_uid_hash_dpos)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_asmmdb_add_cram_close)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_plain_vector_fill)->Unit(benchmark::kMicrosecond);
// A single pass already handles the full name list, so the iteration count is fixed at one and the
// library does not repeat it to reach its minimum time.
BENCHMARK(BM_asmmdb_insert)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_map_insert)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_asmmdb_find)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_map_find)->Unit(benchmark::kMillisecond)->Iterations(1);
DD_BENCH_MAIN();
