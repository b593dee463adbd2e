// Network operations of the routing library on N nets:
//   - BM_merge_networks: merging a network whose nets half repeat the held
//     ones (shared level by level), a quarter contradict them (held trees
//     removed) and a quarter are new, into a copy of the held network;
//   - BM_filter_by_atom: cutting the routes between every other atom out of
//     a stitched test network and out of its component network (the copy of
//     the stitched network that each run consumes is part of the figure).
// A merged net is a trunk of 6 elements with 4 branches of 3; a filtered net
// a trunk of 6 with 4 sinks. --size=N sets N (default 20000).
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/dd_bench.h"
#include "db/cdb_re/cdb_re_network.h"
#include "db/cdb_re/cdb_re_network_filter.h"
#include "db/cdb_re/cdb_re_network_util.h"
#include "db/cdb_re/cdb_re_stitched_network_dump.h"
#include "kgl/kgl_forest.h"

namespace {

constexpr int TRUNK = 6;
constexpr int BRANCHES = 4;
constexpr int BRANCH = 3;
constexpr int VALUES_PER_NET = 100;

// One net in the array encoding: values base + 0 .. base + 29; `tag` shifts
// the branch values so that a net with another tag shares only the trunk.
void append_net(std::vector<int>& array, int base, int tag) {
    for (int t = 0; t < TRUNK; ++t) array.push_back(base + t);
    for (int b = 0; b < BRANCHES; ++b) {
        array.push_back(base + TRUNK - 1);
        for (int k = 0; k < BRANCH; ++k) array.push_back(base + TRUNK + tag * 40 + b * BRANCH + k);
    }
    array.push_back(-1);
}

void BM_merge_networks(benchmark::State& state) {
    const int nets = static_cast<int>(dd_bench_size(20000));
    std::vector<int> held_array;
    std::vector<int> incoming_array;
    for (int n = 0; n < nets; ++n) {
        append_net(held_array, n * VALUES_PER_NET, 0);
        switch (n % 4) {
            case 0:
            case 1:
                append_net(incoming_array, n * VALUES_PER_NET, n % 4);  // same trunk, same or other branches
                break;
            case 2: {
                // The held trunk's second element as a root: a contradiction.
                std::vector<int> net;
                append_net(net, n * VALUES_PER_NET, 0);
                incoming_array.insert(incoming_array.end(), net.begin() + 1, net.end());
                break;
            }
            default:
                append_net(incoming_array, (nets + n) * VALUES_PER_NET, 0);  // new
        }
    }
    const std::unique_ptr<CDB_RE_NETWORK> held(cdb_re_create_network_from_array(held_array));
    const std::unique_ptr<CDB_RE_NETWORK> incoming(cdb_re_create_network_from_array(incoming_array));
    for (auto _ : state) {
        CDB_RE_NETWORK target(*held);
        const std::unique_ptr<CDB_RE_NETWORK_MERGER> merger(CDB_RE_NETWORK_MERGER::get());
        merger->set_re_network(&target);
        merger->merge(*incoming);
        benchmark::DoNotOptimize(target.num_nodes());
    }
    state.SetItemsProcessed(state.iterations() * incoming->num_nodes());
}
BENCHMARK(BM_merge_networks)->Unit(benchmark::kMillisecond);

void BM_filter_by_atom(benchmark::State& state) {
    const int nets = static_cast<int>(dd_bench_size(20000));
    // Driver values end in 1 and sink values in 2 (test-network digits); the
    // value modulo 1000 is the atom: 50 driver and 50 sink atoms, of which
    // every other one is selected.
    std::vector<int> array;
    for (int n = 0; n < nets; ++n) {
        array.push_back(n * 1000 + (n % 50) * 10 + 1);                                // driver: atom (n % 50) * 10 + 1
        for (int t = 1; t < TRUNK; ++t) array.push_back((nets + n) * 1000 + t * 10);  // routing only
        const int branch_point = array.back();
        for (int b = 0; b < BRANCHES; ++b) {
            array.push_back(branch_point);
            array.push_back((2 * nets + n) * 1000 + ((n + b) % 50) * 10 + 2);  // sink: atom ((n + b) % 50) * 10 + 2
        }
        array.push_back(-1);
    }
    const std::unique_ptr<CDB_RE_NETWORK> network(cdb_re_create_network_from_array(array));
    const std::unique_ptr<CDB_RE_STITCHED_NETWORK> stitched(
        cdb_re_create_test_stitched_network(std::vector<const KGL::FOREST<int, int>*>{network.get()}));
    KTL::DENSE_HASH_SET<int> atoms;
    for (int a = 0; a < 500; a += 20) {
        atoms.insert(a + 1);
        atoms.insert(a + 2);
    }
    const CDB_RE_NETWORK empty;
    const CDB_RE_NETWORK_FILTER filter(network.get(), &empty, &empty, nullptr, nullptr, nullptr);
    for (auto _ : state) {
        CDB_RE_STITCHED_NETWORK work(*stitched);
        CDB_RE_NETWORK parts[3];
        filter.filter_by_atom(&work, atoms, parts[0], parts[1], parts[2], nullptr, true, "", false);
        benchmark::DoNotOptimize(parts[0].num_nodes());
    }
    state.SetItemsProcessed(state.iterations() * stitched->num_nodes());
}
BENCHMARK(BM_filter_by_atom)->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
