// KGL::FOREST<int, int> at routing-network scale: N nodes (default 10^7,
// --size=N) in nets of about 48 nodes.
//   - build: from the flat net array (-1 ends a net; a value seen before in
//     the net returns the walk to its node), beside a plain
//     vector-of-parents built from the same array, the lower bound of any
//     linked tree store (payload + parent, 8 bytes per node);
//   - copy, extraction of the paths to every other leaf, recursive sort of
//     all trees, merge of tree pairs, and text export to a counting sink.
// Each build reports bytes_per_node (bytes of the records / nodes) and
// allocated_per_node (with the vectors' spare capacity).
#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <streambuf>
#include <vector>

#include "bench/dd_bench.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_dense_hash.h"

namespace {

using FOREST = KGL::FOREST<int, int>;
constexpr int NET_SIZE = 48;

// A deterministic pseudo-random sequence.
struct LCG {
    std::uint64_t m_state = 0x9e3779b97f4a7c15ull;
    std::uint32_t next() {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::uint32_t>(m_state >> 33);
    }
};

// The net array of about n nodes: each net a random tree (a node's parent is
// one of the few nodes made before it, so trees are deep and branch now and
// then), written as the walk of its pre-order with a repeat before each branch.
const std::vector<int>& net_array() {
    static std::vector<int> array;
    static std::size_t made_for = 0;
    const std::size_t n = dd_bench_size(10000000);
    if (made_for == n) return array;
    made_for = n;
    array.clear();
    LCG rng;
    int value = 0;
    std::vector<int> parent;
    std::vector<std::vector<int>> children;
    for (std::size_t made = 0; made < n;) {
        const int size = static_cast<int>(std::min<std::size_t>(NET_SIZE, n - made));
        parent.assign(static_cast<std::size_t>(size), -1);
        children.assign(static_cast<std::size_t>(size), {});
        for (int i = 1; i < size; ++i) {
            const int back = static_cast<int>(rng.next() % 4u) == 0 ? static_cast<int>(rng.next() % 4u) + 1 : 1;
            const int p = i - back < 0 ? 0 : i - back;
            parent[static_cast<std::size_t>(i)] = p;
            children[static_cast<std::size_t>(p)].push_back(i);
        }
        // Pre-order walk, repeating the parent when it is not the last value written.
        const int base = value;
        std::vector<int> stack{0};
        int last = -1;
        while (!stack.empty()) {
            const int x = stack.back();
            stack.pop_back();
            if (x != 0 && parent[static_cast<std::size_t>(x)] != last)
                array.push_back(base + parent[static_cast<std::size_t>(x)]);
            array.push_back(base + x);
            last = x;
            const auto& c = children[static_cast<std::size_t>(x)];
            for (auto it = c.rbegin(); it != c.rend(); ++it) stack.push_back(*it);
        }
        array.push_back(-1);
        value += size;
        made += static_cast<std::size_t>(size);
    }
    return array;
}

// The builder of the net array: a cursor and a table of the current net's values.
FOREST build_forest(const std::vector<int>& array) {
    FOREST f;
    KTL::DENSE_HASH<int, int> table;
    int cursor = KGL::INVALID_ID;
    for (int v : array) {
        if (v == -1) {
            table.clear();
            cursor = KGL::INVALID_ID;
            continue;
        }
        auto [it, inserted] = table.insert_impl(v, 0);
        if (inserted) it->second = cursor == KGL::INVALID_ID ? f.insert_root(v) : f.append_child(cursor, v);
        cursor = it->second;
    }
    return f;
}

struct PARENT_VECTOR {
    std::vector<int> m_payload;
    std::vector<int> m_parent;
};

PARENT_VECTOR build_parent_vector(const std::vector<int>& array) {
    PARENT_VECTOR out;
    KTL::DENSE_HASH<int, int> table;
    int cursor = -1;
    for (int v : array) {
        if (v == -1) {
            table.clear();
            cursor = -1;
            continue;
        }
        auto [it, inserted] = table.insert_impl(v, 0);
        if (inserted) {
            it->second = static_cast<int>(out.m_payload.size());
            out.m_payload.push_back(v);
            out.m_parent.push_back(cursor);
        }
        cursor = it->second;
    }
    return out;
}

const FOREST& shared_forest() {
    static FOREST f;
    static std::size_t made_for = 0;
    if (made_for != net_array().size()) {
        f = build_forest(net_array());
        made_for = net_array().size();
    }
    return f;
}

void BM_build_forest_from_array(benchmark::State& state) {
    const std::vector<int>& array = net_array();
    std::size_t nodes = 0;
    std::size_t bytes = 0;
    std::size_t allocated = 0;
    for (auto _ : state) {
        FOREST f = build_forest(array);
        nodes = static_cast<std::size_t>(f.num_nodes());
        bytes = f.get_node_data().size() * sizeof(FOREST::node_data_type);
        allocated = f.get_node_data().capacity() * sizeof(FOREST::node_data_type);
        benchmark::DoNotOptimize(f.get_first_root());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * nodes));
    state.counters["bytes_per_node"] = static_cast<double>(bytes) / static_cast<double>(nodes);
    state.counters["allocated_per_node"] = static_cast<double>(allocated) / static_cast<double>(nodes);
}
BENCHMARK(BM_build_forest_from_array)->Unit(benchmark::kMillisecond);

void BM_build_parent_vector_lower_bound(benchmark::State& state) {
    const std::vector<int>& array = net_array();
    std::size_t nodes = 0;
    std::size_t bytes = 0;
    std::size_t allocated = 0;
    for (auto _ : state) {
        PARENT_VECTOR p = build_parent_vector(array);
        nodes = p.m_payload.size();
        bytes = (p.m_payload.size() + p.m_parent.size()) * sizeof(int);
        allocated = (p.m_payload.capacity() + p.m_parent.capacity()) * sizeof(int);
        benchmark::DoNotOptimize(p.m_parent.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * nodes));
    state.counters["bytes_per_node"] = static_cast<double>(bytes) / static_cast<double>(nodes);
    state.counters["allocated_per_node"] = static_cast<double>(allocated) / static_cast<double>(nodes);
}
BENCHMARK(BM_build_parent_vector_lower_bound)->Unit(benchmark::kMillisecond);

void BM_copy(benchmark::State& state) {
    const FOREST& f = shared_forest();
    for (auto _ : state) {
        FOREST copy(f);
        benchmark::DoNotOptimize(copy.get_first_root());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::size_t>(f.num_nodes())));
}
BENCHMARK(BM_copy)->Unit(benchmark::kMillisecond);

void BM_extract_half_of_the_leaves(benchmark::State& state) {
    const FOREST& f = shared_forest();
    std::size_t kept = 0;
    for (auto _ : state) {
        FOREST part;
        KGL::extract_partial_forest_from_leaf_nodes(part, f, [](int, int payload) { return (payload & 1) == 0; });
        kept = static_cast<std::size_t>(part.num_nodes());
        benchmark::DoNotOptimize(part.get_first_root());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::size_t>(f.num_nodes())));
    state.counters["kept_nodes"] = static_cast<double>(kept);
}
BENCHMARK(BM_extract_half_of_the_leaves)->Unit(benchmark::kMillisecond);

// Payloads are reversed first so that every list needs reordering.
void BM_sort_recursive(benchmark::State& state) {
    FOREST base = shared_forest();
    for (int& p : base.nodes()) p = -p;
    for (auto _ : state) {
        state.PauseTiming();
        FOREST f(base);
        state.ResumeTiming();
        f.sort(f.root_ids_begin(), f.root_ids_end(), std::less<int>(), true);
        benchmark::DoNotOptimize(f.get_first_root());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::size_t>(base.num_nodes())));
}
BENCHMARK(BM_sort_recursive)->Unit(benchmark::kMillisecond);

// Every second tree merged into the tree before it: the payloads of the pair
// are made to overlap (both count from 0 within their net), so merging
// unifies whole paths and moves the rest.
void BM_merge_tree_pairs(benchmark::State& state) {
    FOREST base = shared_forest();
    for (int r = base.get_first_root(); r != KGL::INVALID_ID; r = base.get_next_sibling(r)) {
        const int offset = base.get_node(r);
        for (int id : base.pre_order_ids(r)) base.get_node(id) -= offset;
    }
    base.sort(base.root_ids_begin(), base.root_ids_end(), std::less<int>(), true);
    std::vector<int> roots;
    for (int r : base.root_ids()) roots.push_back(r);
    for (auto _ : state) {
        state.PauseTiming();
        FOREST f(base);
        state.ResumeTiming();
        for (std::size_t i = 0; i + 1 < roots.size(); i += 2) {
            const int a = roots[i];
            const int b = roots[i + 1];
            if (f.is_leaf(a) || f.is_leaf(b)) continue;
            f.merge(f.child_ids_begin(a), f.child_ids_end(a), f.child_ids_begin(b), f.child_ids_end(b));
        }
        benchmark::DoNotOptimize(f.num_nodes());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::size_t>(base.num_nodes())));
}
BENCHMARK(BM_merge_tree_pairs)->Unit(benchmark::kMillisecond);

// A sink that only counts what it is given.
class COUNTING_BUF : public std::streambuf {
  public:
    std::size_t m_count = 0;

  protected:
    std::streamsize xsputn(const char*, std::streamsize n) override {
        m_count += static_cast<std::size_t>(n);
        return n;
    }
    int_type overflow(int_type c) override {
        ++m_count;
        return c;
    }
};

void BM_export(benchmark::State& state) {
    const FOREST& f = shared_forest();
    std::size_t bytes = 0;
    for (auto _ : state) {
        COUNTING_BUF buf;
        std::ostream os(&buf);
        KGL::export_forest(os, f);
        bytes = buf.m_count;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::size_t>(f.num_nodes())));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_export)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
