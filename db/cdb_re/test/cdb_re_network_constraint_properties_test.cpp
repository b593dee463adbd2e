// Hard-lock constraint properties: which values of one net are hard-locked.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_network_constraint_properties.h"
#include "kgl/kgl_forest.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Two nets: (1 -> 2 -> {3, 4}) with ids 0..3, and (1 -> 5) with ids 4, 5.
std::unique_ptr<CDB_RE_NETWORK> two_nets() {
    return std::unique_ptr<CDB_RE_NETWORK>(cdb_re_create_network_from_array({1, 2, 3, 2, 4, -1, 1, 5}));
}

TEST(CdbReNetConstraintHardLocks, locked_nodes_lock_their_route_to_the_root) {
    struct CASE {
        std::set<int> locked;
        int root;
        std::set<int> hard;
    };
    const std::vector<CASE> cases = {
        {{3}, 0, {1, 2, 3}},        // a locked leaf locks its whole route
        {{2}, 0, {1, 2}},           // a locked inner node: not its descendants
        {{3, 4}, 0, {1, 2, 3, 4}},  // a shared route is added once
        {{1}, 0, {1}},              // a locked root
        {{5}, 0, {}},               // values of other trees add nothing
        {{5}, 4, {1, 5}},
        {{}, 0, {}},
        {{42}, 0, {}},
    };
    const auto network = two_nets();
    for (const CASE& c : cases) {
        CDB_RE_NETWORK_NODE_SET set{c.locked};
        const CDB_RE_NET_CONSTRAINT_HARD_LOCKS locks(network.get(), set, c.root);
        EXPECT_EQ(locks.get_hard_values(), c.hard) << "root " << c.root;
    }

    CDB_RE_NETWORK_NODE_SET set{{3, 4}};
    const CDB_RE_NET_CONSTRAINT_HARD_LOCKS locks(network.get(), set, 0);
    std::set<int> ids;
    locks.collect_all_hard_nodes(0, ids);
    EXPECT_EQ(ids, (std::set<int>{2, 3}));
}

TEST(CdbReNetConstraintHardLocks, the_root_must_be_a_root) {
    const auto network = two_nets();
    network->erase(5);
    CDB_RE_NETWORK_NODE_SET set{{3}};
    for (int bad_root : {1, 3, 5, 6, -1, 1000}) {
        try {
            CDB_RE_NET_CONSTRAINT_HARD_LOCKS locks(network.get(), set, bad_root);
            ADD_FAILURE() << "no internal error for root " << bad_root;
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_EQ(e.get_condition_text(), "m_network->is_root(root_id)");
            EXPECT_EQ(e.get_module_tag(), "CDB_RE");
            EXPECT_EQ(e.get_source_unit(), "db/cdb_re/cdb_re_network_constraint_properties");
        }
    }
}

// A route as deep as a long chain of wires is walked without recursion.
TEST(CdbReNetConstraintHardLocks, deep_routes) {
    constexpr int depth = 200000;
    std::vector<std::int32_t> chain(depth);
    for (int i = 0; i < depth; ++i) chain[i] = i;
    const std::unique_ptr<CDB_RE_NETWORK> network(cdb_re_create_network_from_array(chain));
    CDB_RE_NETWORK_NODE_SET set{{depth - 1, depth / 2}};
    const CDB_RE_NET_CONSTRAINT_HARD_LOCKS locks(network.get(), set, 0);
    EXPECT_EQ(locks.get_hard_values().size(), static_cast<std::size_t>(depth));
}

}  // namespace
