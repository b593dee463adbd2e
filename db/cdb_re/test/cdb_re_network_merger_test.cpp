// The network merger: conflict resolution against the value index and the
// level-by-level merge.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/cdb_re/cdb_re_network_util.h"
#include "db/cdb_re/test/cdb_re_network_ops_test_util.h"
#include "kgl/kgl_forest.h"

using cdb_re_ops_test::network;
using cdb_re_ops_test::shape;
using NETWORK = KGL::FOREST<int, int>;

namespace {

std::unique_ptr<CDB_RE_NETWORK_MERGER> merger_for(NETWORK& held) {
    std::unique_ptr<CDB_RE_NETWORK_MERGER> merger(CDB_RE_NETWORK_MERGER::get());
    merger->set_re_network(&held);
    return merger;
}

}  // namespace

TEST(CdbReNetworkMerger, NewMergerHoldsNothing) {
    std::unique_ptr<CDB_RE_NETWORK_MERGER> merger(CDB_RE_NETWORK_MERGER::get());
    EXPECT_EQ(merger->get_re_network(), nullptr);
    EXPECT_TRUE(merger->get_conflicts().empty());
    CDB_RE_OPS_EXPECT_INTERNAL_ERROR(merger->set_re_network(nullptr), "re_network");
    // A merge needs a held network.
    CDB_RE_OPS_EXPECT_INTERNAL_ERROR(merger->merge(network({1})), "m_re_network");
}

TEST(CdbReNetworkMerger, EmptyOrIdenticalIncomingChangesNothing) {
    const std::vector<int> held_values{1, 2, 3, 1, 4, -1, 7, 8};
    for (const std::vector<int>& incoming : {std::vector<int>{}, held_values}) {
        SCOPED_TRACE(incoming.size());
        NETWORK held = network(held_values);
        auto merger = merger_for(held);
        EXPECT_EQ(merger->get_re_network(), &held);
        EXPECT_TRUE(merger->merge(network(incoming)));
        EXPECT_EQ(shape(held), "1(2(3) 4) 7(8)");
        EXPECT_EQ(held.num_node_ids(), 6);
        EXPECT_TRUE(merger->get_conflicts().empty());
    }
}

TEST(CdbReNetworkMerger, EqualRootsShareNodesAndSortedListsStaySorted) {
    NETWORK held = network({2, 4, -1, 6});
    auto merger = merger_for(held);
    // 1 and 3 go before the first held sibling (the first root, the first
    // child), 5 and 7 after the last.
    EXPECT_TRUE(merger->merge(network({1, -1, 2, 3, 2, 5, -1, 7, 8})));
    EXPECT_EQ(shape(held), "1 2(3 4 5) 6 7(8)");
    EXPECT_TRUE(merger->get_conflicts().empty());
    EXPECT_TRUE(cdb_re_ops_test::links_are_consistent(held));
}

TEST(CdbReNetworkMerger, ContradictingPlacesRemoveTheHeldTree) {
    struct CASE {
        const char* what;
        std::vector<int> held;
        std::vector<int> incoming;
        std::string result;
        std::vector<int> conflicts;
    };
    const std::vector<CASE> cases{
        {"root in the incoming network, below a root in the held one",
         {1, 2, 3, -1, 10, 11},
         {2, 4},
         "2(4) 10(11)",
         {2}},
        {"below a root in the incoming network, a root in the held one", {2, 3, -1, 10}, {1, 2}, "1(2) 10", {2}},
        {"same depth under parents of other values", {1, 2, 3}, {5, 2, 3}, "5(2(3))", {2}},
        {"a longer path in the held network", {1, 2, 3}, {2, 3}, "2(3)", {2}},
        // 7 is held twice; the index names the node under 1 (the lower id),
        // so the incoming 7 under 2 removes tree 1 although tree 2 agrees.
        {"a value held twice is indexed under its lowest id", {1, 7, -1, 2, 7}, {2, 7}, "2(7)", {7}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        NETWORK held = network(c.held);
        auto merger = merger_for(held);
        EXPECT_TRUE(merger->merge(network(c.incoming)));
        EXPECT_EQ(shape(held), c.result);
        EXPECT_EQ(merger->get_conflicts(), c.conflicts);
        EXPECT_TRUE(cdb_re_ops_test::links_are_consistent(held));
    }
}

TEST(CdbReNetworkMerger, OneConflictPerTreeNamedByTheFirstIncomingIdAndPosted) {
    NETWORK held = network({1, 2, 1, 3});
    // Incoming 8(3) 9(2), numbered 8 = 0, 9 = 1, 2 = 2, 3 = 3: both 2 and 3
    // contradict tree 1; 2 has the lower incoming id.
    NETWORK incoming;
    const int n8 = incoming.insert_root(8);
    const int n9 = incoming.insert_root(9);
    incoming.append_child(n9, 2);
    incoming.append_child(n8, 3);
    auto merger = merger_for(held);
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    EXPECT_TRUE(merger->merge(incoming));
    EXPECT_EQ(merger->get_conflicts(), std::vector<int>{2});
    EXPECT_EQ(shape(held), "8(3) 9(2)");
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{
                  "CDB_RE_NETWORK_UTIL: Found conflicting GID in RE network -> GID = 2 (Id = 1)!",
                  "CDB_RE_NETWORK_UTIL: -> Remove nodes from original tree rooted at GID = 1 (Id = 0)"}));
}

TEST(CdbReNetworkMerger, IdsFreedByARemovedTreeAreReusedMostRecentFirst) {
    NETWORK held = network({1, 2, 3, -1, 9});  // ids 1 = 0, 2 = 1, 3 = 2, 9 = 3
    auto merger = merger_for(held);
    EXPECT_TRUE(merger->merge(network({2, 5, 6})));
    EXPECT_EQ(shape(held), "2(5(6)) 9");
    // The tree went children first, its root (id 0) last; the copies take 0, 1, 2.
    EXPECT_EQ(held.num_node_ids(), 4);
    EXPECT_EQ(held.get_first_root(), 0);
    EXPECT_EQ(held.get_node(0), 2);
    EXPECT_EQ(held.get_node(1), 5);
    EXPECT_EQ(held.get_node(2), 6);
    EXPECT_EQ(held.free_list_size(), 0);
}

TEST(CdbReNetworkMerger, TheIndexIsThatOfTheLastSetAndConflictsAccumulate) {
    NETWORK held = network({1, 2});
    auto merger = merger_for(held);
    merger->merge(network({2}));
    EXPECT_EQ(merger->get_conflicts(), std::vector<int>{2});
    merger->merge(network({3, 4}));
    // 4 was added by a merge and is not indexed: no conflict, two nodes 4.
    merger->merge(network({5, 4}));
    EXPECT_EQ(shape(held), "2 3(4) 5(4)");
    EXPECT_EQ(merger->get_conflicts(), std::vector<int>{2});

    // A new index sees both nodes 4 (under 3, the lower id); the earlier
    // conflict is kept.
    merger->set_re_network(&held);
    EXPECT_EQ(merger->get_conflicts(), std::vector<int>{2});
    merger->merge(network({6, 4}));
    EXPECT_EQ(shape(held), "2 5(4) 6(4)");
    EXPECT_EQ(merger->get_conflicts(), (std::vector<int>{2, 4}));
}
