// Trait archives: writing the trait values of N objects through a
// persistence segment in bulk, and reading them back onto N fresh objects.
// Each object holds three values (a number, a text out of 16 and a flag).
// N = --size (default 100000). Bytes per second count the segment's payload.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/dd_bench.h"
#include "dni/dtrait/dtrait_pdb_archive.h"
#include "platform/dtrait/dtrait_trait_table.h"
#include "platform/pdb/pdb_segment.h"

namespace {

using DTRAIT::TYPE_ENUM;

// Fills N objects with trait values once, then times moving those values through a persistence
// segment in both directions. The filled objects come from source(), which builds them on first
// use and shares them between the two benchmarks. Both write() and read() run the same root
// transfer, trait_steps, which finds its objects through the thread-local t_objects, so that
// pointer must be set before a segment runs. The read benchmark makes one payload with write() and
// loads it again and again onto a second set of objects of the same number.
class ARCHIVED : private DTRAIT::BASIC_ENABLE<ARCHIVED> {
    using ENABLE = DTRAIT::BASIC_ENABLE<ARCHIVED>;

  public:
    void check_is_modifiable_or_die() const {}
    // The base is private, so code outside the class cannot convert to it; trait_steps gets the
    // base through this call.
    ENABLE& enable() { return *this; }
    // E cannot be deduced from v or def, so callers name it, and it must be the E that
    // bench_definition created def with.
    template <TYPE_ENUM E>
    void set(const DTRAIT::DETAIL::DEFINITION& def, typename DTRAIT::TYPE_ENUM_TRAITS<E>::argument_type v) {
        set_trait_value<E>(def, v);
    }
    using ENABLE::bulk_reset_trait_values;
};

template <TYPE_ENUM E>
DTRAIT::DETAIL::DEFINITION bench_definition(const char* name) {
    return DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get()
        .find_or_create_definition_impl<E>(KTL::CTTI::type_id<ARCHIVED>(), DCL_TRAIT_NAME(1, "BENCH_ARCHIVE", name),
                                           DTRAIT::DEFINITION_ATTRIBUTES{})
        .first;
}

std::size_t object_count() { return dd_bench_size(100000); }

// The result does not own the objects: it is valid only while the unique_ptrs in the given vector
// keep them alive.
std::vector<ARCHIVED*> pointers_of(std::vector<std::unique_ptr<ARCHIVED>>& objects) {
    std::vector<ARCHIVED*> result;
    result.reserve(objects.size());
    for (auto& o : objects) result.push_back(o.get());
    return result;
}

std::vector<std::unique_ptr<ARCHIVED>> make_objects(std::size_t n) {
    std::vector<std::unique_ptr<ARCHIVED>> objects;
    objects.reserve(n);
    for (std::size_t i = 0; i < n; ++i) objects.push_back(std::make_unique<ARCHIVED>());
    return objects;
}

// The segment's root transfer: the trait steps of the current objects.
thread_local std::vector<ARCHIVED*>* t_objects = nullptr;
// Reading and writing both go through this loop, so a read must offer as many objects, in the same
// order, as the write did. The root pointer stays unused.
void trait_steps(PDB_BASE_SEGMENT& segment, void*&) {
    for (ARCHIVED* o : *t_objects) DTRAIT::DETAIL::pdb_trait_step(segment, o->enable());
}

std::vector<std::uint8_t> write(std::vector<ARCHIVED*>& objects) {
    PDB_SEGMENT writer(false, "bench");
    // The transfer function has no parameter for the objects, so they are handed over here, before
    // run().
    t_objects = &objects;
    void* root = nullptr;
    writer.run(&trait_steps, root);
    return writer.take_payload();
}

void read(const std::vector<std::uint8_t>& payload, std::vector<ARCHIVED*>& objects) {
    PDB_SEGMENT reader(payload.data(), payload.size(), false, nullptr, "bench");
    t_objects = &objects;
    void* root = nullptr;
    reader.run(&trait_steps, root);
}

struct SOURCE {
    std::vector<std::unique_ptr<ARCHIVED>> objects;
    std::vector<ARCHIVED*> pointers;
};

// The static local runs the lambda once, on the first call. Both benchmarks call this before their
// timing loop, so filling the objects is not measured.
SOURCE& source() {
    static const std::unique_ptr<SOURCE> s_source = [] {
        auto source = std::make_unique<SOURCE>();
        const auto mask = bench_definition<TYPE_ENUM::LONG>("mask");
        const auto mode = bench_definition<TYPE_ENUM::STRING>("mode");
        const auto kept = bench_definition<TYPE_ENUM::BOOL>("kept");
        source->objects = make_objects(object_count());
        std::size_t i = 0;
        for (auto& o : source->objects) {
            // The unsigned product wraps modulo 2^64. The factor is odd, so different i give
            // different numbers: i = 2 gives 0x3C6EF372FE94F82A.
            o->set<TYPE_ENUM::LONG>(mask, i * 0x9E3779B97F4A7C15ull);
            // Texts repeat every 16 objects: i = 17 gets "MODE_1", the same as i = 1.
            o->set<TYPE_ENUM::STRING>(mode, "MODE_" + std::to_string(i % 16));
            o->set<TYPE_ENUM::BOOL>(kept, (i & 1) != 0);
            ++i;
        }
        source->pointers = pointers_of(source->objects);
        return source;
    }();
    return *s_source;
}

void BM_trait_archive_write(benchmark::State& state) {
    SOURCE& s = source();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> payload = write(s.pointers);
        // The objects do not change between iterations, so the last payload's size stands for all
        // of them in the byte rate.
        bytes = payload.size();
        benchmark::DoNotOptimize(payload.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * s.pointers.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_trait_archive_write)->Unit(benchmark::kMillisecond);

void BM_trait_archive_read(benchmark::State& state) {
    SOURCE& s = source();
    const std::vector<std::uint8_t> payload = write(s.pointers);
    // Owns the objects behind fresh_pointers and so has to live until the loop ends.
    auto fresh = make_objects(s.pointers.size());
    std::vector<ARCHIVED*> fresh_pointers = pointers_of(fresh);
    for (auto _ : state) {
        read(payload, fresh_pointers);
        // Values are cleared off the clock, so that each iteration reads onto objects without
        // values, as the first one does.
        state.PauseTiming();
        ARCHIVED::bulk_reset_trait_values(fresh_pointers);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * fresh_pointers.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * payload.size()));
}
BENCHMARK(BM_trait_archive_read)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
