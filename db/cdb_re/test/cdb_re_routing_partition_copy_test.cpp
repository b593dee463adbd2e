// The path-copying steps of partition extraction, on a design store (the
// source) and an empty partition store (the result) bound to one netlist.
#include <gtest/gtest.h>

#include <vector>

#include "db/cdb_atom/cdb_atom_iterators.h"
#include "db/cdb_re/cdb_re_routing_partition_sys.h"
#include "db/cdb_re/test/cdb_re_routing_build_fixture.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using cdb_re_routing_test::gid_payload;

constexpr DB_INPUT_PORT_TYPE REG_INPUT = CDB_RE_HIPI_INPUT_PORT_TYPE;
using SKIP = CDB_RE_ROUTING_HIPI_SKIP;

class CdbReRoutingPartitionCopy : public CDB_RE_ROUTING_BUILD_FIXTURE {
  protected:
    void SetUp() override {
        CDB_RE_ROUTING_BUILD_FIXTURE::SetUp();
        l_unit_test_mode = true;
        attach(source);
        attach(result);
    }

    // A routing register at `location` whose input of port type 20 is driven by `driver`.
    CDB_ATOM_NODE* add_register(unsigned location, CDB_ATOM_OTERM* driver) {
        CDB_ATOM_NODE* reg = cdb_atom_test::make_ff(false);
        netlist.add_node(reg);
        reg->create_atom_info();
        reg->set_location(static_cast<DEV_ELEMENT_ENUM>(0), location);
        CDB_ATOM_ITERM* input = cdb_atom_test::add_input(reg, REG_INPUT);
        if (driver != nullptr) driver->insert_fanout(input);
        return reg;
    }

    CDB_RE_ROUTING_PARTITION_COPY make_context() {
        return CDB_RE_ROUTING_PARTITION_COPY(source, result, &netlist, &owned, nullptr, nullptr, nullptr);
    }

    // The result's trees as payload lists in pre-order, one list per root.
    std::vector<std::vector<int>> trees() const {
        std::vector<std::vector<int>> out;
        for (int root : result.root_ids<SKIP>()) {
            std::vector<int> ids;
            for (auto it = result.begin_pre_order_ids(root, SKIP()); it != result.end_pre_order_ids(root, SKIP()); ++it)
                ids.push_back(result.get_payload(*it).m_id);
            out.push_back(ids);
        }
        return out;
    }

    CDB_RE_ROUTING source;
    CDB_RE_ROUTING result;
    KTL_HASH_SET_LITE<unsigned int> owned;
};

TEST_F(CdbReRoutingPartitionCopy, HipiLocationBoundsInUnitTestMode) {
    auto ctx = make_context();
    const std::pair<unsigned, bool> cases[] = {{1000, false}, {1001, true}, {2000, true}, {2001, false}};
    for (auto [location, expected] : cases) EXPECT_EQ(ctx.is_hipi_location(location), expected) << location;
}

TEST_F(CdbReRoutingPartitionCopy, SinksBelowCommonElementShareItsCopy) {
    const int root = source.insert_source(q_a).first;
    const int r5 = source.append_child(root, 5);
    const int r6 = source.append_child(r5, 6);
    const int s1 = source.insert_sink(r6, d_b);
    const int r7 = source.append_child(r5, 7);
    const int s2 = source.insert_sink(r7, bus_in);
    auto ctx = make_context();
    ctx.copy_path(q_a, d_b, s1);
    ctx.copy_path(q_a, bus_in, s2);
    const auto got = trees();
    ASSERT_EQ(got.size(), 1u);
    const std::vector<int> gids{got[0][1], got[0][2], got[0][4]};
    EXPECT_EQ(gids, (std::vector<int>{gid_payload(5), gid_payload(6), gid_payload(7)}));
    EXPECT_EQ(got[0].size(), 6u);  // root, R5, R6, sink, R7, sink: R5 copied once
}

TEST_F(CdbReRoutingPartitionCopy, TreeKeyedByRoutingRootOrBySourceTerminal) {
    // A routing-element root: one result tree whatever terminal is given.
    const int r9 = source.append_child(-1, 9);
    const int r10 = source.append_child(r9, 10);
    const int r11 = source.append_child(r9, 11);
    // An output-port root: one result tree per terminal given.
    const int root = source.insert_source(q_a).first;
    const int r5 = source.append_child(root, 5);
    auto ctx = make_context();
    ctx.copy_path(q_a, nullptr, r10);
    ctx.copy_path(bus_out, nullptr, r11);
    EXPECT_EQ(ctx.find_result_tree(bus_out, r10), ctx.find_result_tree(q_a, r11));
    ctx.copy_path(q_a, nullptr, r5);
    ctx.copy_path(bus_out, nullptr, r5);
    const auto got = trees();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (std::vector<int>{gid_payload(9), gid_payload(10), gid_payload(11)}));
    EXPECT_EQ(got[1].size(), 2u);
    EXPECT_EQ(got[2].size(), 2u);
    EXPECT_NE(ctx.find_result_tree(q_a, r5), ctx.find_result_tree(bus_out, r5));
    MSG_EXPECT_INTERNAL_ERROR(ctx.copy_path(q_a, nullptr, r9), "CDB_RE", "branch_id != KGL::INVALID_ID");
}

TEST_F(CdbReRoutingPartitionCopy, ResolveDriverAndExpandSinkThroughRegisters) {
    // q_a -> reg1 -> reg2; neither register has a node in the store.
    CDB_ATOM_NODE* reg1 = add_register(1500, q_a);
    CDB_ATOM_NODE* reg2 = add_register(1600, cdb_atom_test::out(reg1));
    CDB_ATOM_ITERM* load = cdb_atom_test::add_bus_input(ram2, 4);
    cdb_atom_test::out(reg2)->insert_fanout(load);
    auto ctx = make_context();
    EXPECT_EQ(ctx.resolve_driver(cdb_atom_test::out(reg2)), q_a);
    EXPECT_EQ(ctx.resolve_driver(q_a), q_a);  // no location
    CDB_ATOM_NODE* lone = add_register(1700, nullptr);
    EXPECT_EQ(ctx.resolve_driver(cdb_atom_test::out(lone)), nullptr);

    EXPECT_EQ(ctx.expand_sink(cdb_atom_test::in(reg1, REG_INPUT)), (std::vector<CDB_ATOM_ITERM*>{load}));
    // A loop of registers ends; an input of type 20 on an atom without a location is listed unchanged.
    CDB_ATOM_NODE* loop = add_register(1800, cdb_atom_test::out(lone));
    cdb_atom_test::out(loop)->insert_fanout(cdb_atom_test::in(lone, REG_INPUT));
    EXPECT_TRUE(ctx.expand_sink(cdb_atom_test::in(lone, REG_INPUT)).empty());
    CDB_ATOM_NODE* unplaced = cdb_atom_test::make_ff(false);
    netlist.add_node(unplaced);
    CDB_ATOM_ITERM* plain = cdb_atom_test::add_input(unplaced, REG_INPUT);
    EXPECT_EQ(ctx.expand_sink(plain), (std::vector<CDB_ATOM_ITERM*>{plain}));
    MSG_EXPECT_INTERNAL_ERROR(ctx.resolve_driver(nullptr), "CDB_RE", "oterm");
}

TEST_F(CdbReRoutingPartitionCopy, OwnedPathCutsAtFirstUnownedWire) {
    // q_a -> R5 -> R6 -> R7 -> d_b; only R6 is owned: the copy is R6, R7, sink under the root.
    const int root = source.insert_source(q_a).first;
    const int r5 = source.append_child(root, 5);
    const int r6 = source.append_child(r5, 6);
    const int r7 = source.append_child(r6, 7);
    const int s = source.insert_sink(r7, d_b);
    owned.insert(static_cast<unsigned>(gid_payload(6)));
    auto ctx = make_context();
    ctx.copy_owned_path(q_a, d_b, s);
    const auto got = trees();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 4u);
    EXPECT_EQ(got[0][1], gid_payload(6));
    EXPECT_EQ(got[0][2], gid_payload(7));
}

}  // namespace
