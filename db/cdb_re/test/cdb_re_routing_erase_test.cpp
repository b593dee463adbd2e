// Erasing routing, routing registers split into and merged out of the
// routing, compaction and renumbering of the routing store.
#include <gtest/gtest.h>

#include <vector>

#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/test/cdb_re_routing_build_fixture.h"
#include "kgl/kgl_forest.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Top bit of a routing element's id. ORed with an index it gives the value kept in a node's
// payload: appending element 5 stores GID | 5u, which reads as a negative int, while a terminal's
// payload is a non-negative index into the port records.
constexpr std::uint32_t GID = 0x80000000u;

// The store's routing as (payload, depth) in pre-order of one view.
template <typename VIEW>
std::vector<std::pair<int, int>> shape(const CDB_RE_ROUTING& routing) {
    // Entries hold payloads rather than node ids, so two trees compare equal when they have the
    // same content and order, even if a split and merge has renumbered nodes in between.
    std::vector<std::pair<int, int>> out;
    const auto& forest = routing.get_forest();
    for (int root = forest.get_first_root(); root != KGL::INVALID_ID; root = forest.get_next_sibling(root)) {
        // A split register's output node can stand as a root of its own. In the skip view its
        // subtree is reached through the net above it, so listing the root too would report that
        // routing twice.
        if (std::is_same_v<VIEW, CDB_RE_ROUTING_HIPI_SKIP> && routing.is_hipi_node(root)) continue;
        std::vector<std::pair<int, int>> stack{{root, 0}};
        while (!stack.empty()) {
            const auto [id, depth] = stack.back();
            stack.pop_back();
            out.emplace_back(routing.get_payload(id).m_id, depth);
            std::vector<int> children;
            for (int c = routing.get_first_child(id, VIEW()); c != KGL::INVALID_ID;
                 c = routing.get_next_sibling(c, VIEW()))
                children.push_back(c);
            // The stack pops its newest entry first, so children go on in reverse. For children a,
            // b the pushes are b, a; a and its whole subtree then come out before b, which gives
            // pre-order.
            for (auto it = children.rbegin(); it != children.rend(); ++it) stack.emplace_back(*it, depth + 1);
        }
    }
    return out;
}

// A net q_a -> R5 -> R6 -> d_b (ids 0..3) in an attached store, and a
// routing register "hipi" placed on R6.
class CdbReRoutingErase : public CDB_RE_ROUTING_BUILD_FIXTURE {
  protected:
    void SetUp() override {
        CDB_RE_ROUTING_BUILD_FIXTURE::SetUp();
        hipi = cdb_atom_test::make_ff();
        netlist.add_node(hipi);
        hipi->create_atom_info();
        // The location equals the payload of r6 (GID | 6u). This match is what lets
        // split_at_all_routing_registers find the node without being told;
        // split_at_routing_register is handed the node directly.
        hipi->set_location(static_cast<DEV_ELEMENT_ENUM>(0), GID | 6u);
        hipi_d = hipi->get_input_term_by_type(DB_IPORT_DATAIN, 0);
        hipi_q = hipi->get_output_term_by_type(DB_OPORT_REGOUT, 0);
        attach(routing);
        // The net is built from the source down because each call needs the parent's id. In a
        // fresh store this fixes the ids as source 0, r5 1, r6 2 and sink 3, and some tests rely
        // on those numbers.
        source = routing.insert_source(q_a).first;
        r5 = routing.append_child(source, 5);
        r6 = routing.append_child(r5, 6);
        sink = routing.insert_sink(r6, d_b);
    }

    // Returns -1 when the terminal has no source node. The split view is used so that a register's
    // own output terminal can be looked up as well.
    int source_of(const CDB_ATOM_OTERM* oterm) const {
        return routing.get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), CDB_RE_ROUTING_HIPI_SPLIT());
    }
    std::vector<int> sinks_of(const CDB_ATOM_ITERM* iterm) const {
        // The mapping comes back by reference to the store's list. Copying it gives a snapshot
        // that keeps its values across later edits and compares element by element, order
        // included.
        const auto& list = routing.get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), CDB_RE_ROUTING_HIPI_SPLIT());
        return std::vector<int>(list.begin(), list.end());
    }

    CDB_RE_ROUTING routing;
    CDB_ATOM_NODE* hipi = nullptr;
    CDB_ATOM_ITERM* hipi_d = nullptr;
    CDB_ATOM_OTERM* hipi_q = nullptr;
    // Node ids of the fixture's net, at -1 until SetUp has built it.
    int source = -1, r5 = -1, r6 = -1, sink = -1;
};

TEST_F(CdbReRoutingErase, ErasingSinksAndSourcesUpdatesTheTerminalMaps) {
    // Gives d_b two sink nodes, one below r6 and one below r5, so that the first erase has to
    // shorten the terminal's list and the second has to empty it.
    const int second = routing.insert_sink(r5, d_b);
    const std::size_t records = cdb_re_routing_state(routing).m_atom_ports.port_info.size();
    routing.erase(sink);
    EXPECT_EQ(sinks_of(d_b), std::vector<int>{second});
    routing.erase(second);
    EXPECT_TRUE(sinks_of(d_b).empty());
    // Losing the last sink removes the map entry itself. The mapping getter gives an empty list in
    // either case, so the raw map has to be checked to see the difference.
    EXPECT_EQ(cdb_re_routing_state(routing).m_iterm_map.find(d_b), cdb_re_routing_state(routing).m_iterm_map.end());
    // The source still has r5 and r6 below it. Erasing it takes the whole subtree, which is why
    // the forest is empty afterwards.
    routing.erase(source);
    EXPECT_EQ(source_of(q_a), -1);
    EXPECT_TRUE(routing.get_forest().empty());
    EXPECT_EQ(routing.get_atom_ports().port_info.size(), records);  // records stay
    EXPECT_EQ(routing.get_atom_ports().ports.size(), records);
}

// Splitting at R6 and merging back, with the two register nodes close
// together and 40000 ids apart (the pairing then lives in m_hipi_id_map).
TEST_F(CdbReRoutingErase, SplitAndMergeAtNearAndFarDistances) {
    // The first pass leaves the register's two nodes with neighbouring ids. The second pushes them
    // apart, so both ways of storing the pair go through the same checks.
    for (const int filler : {0, 40000}) {
        SCOPED_TRACE(filler);
        CDB_RE_ROUTING store;
        attach(store);
        const int src = store.insert_source(q_a).first;
        const int a = store.append_child(src, 5);
        const int b = store.append_child(a, 6);
        store.insert_sink(b, d_b);
        if (filler != 0) {
            // The net holds ids 0 to 3, so the spare root gets 4 and the fillers 5 to 40004.
            // Freeing 4 leaves one low id for the output node, while the input node must go past
            // the fillers to 40005, a distance of 40001.
            const int spare = store.append_child(-1, 99);
            for (int i = 0; i < filler; ++i) store.append_child(-1, 100);
            store.erase(spare);  // the register's output node takes this low id
        }
        // Taken after the fillers are in place, so the filler roots are part of both sides of the
        // later comparisons.
        const auto before = shape<CDB_RE_ROUTING_HIPI_SPLIT>(store);

        store.split_at_routing_register(hipi, b);
        const int q = store.get_oterm_mapping(hipi_q, CDB_ATOM_LOGICAL_PORT(hipi_q), CDB_RE_ROUTING_HIPI_SPLIT());
        const auto& inputs =
            store.get_iterm_mappings(hipi_d, CDB_ATOM_LOGICAL_PORT(hipi_d), CDB_RE_ROUTING_HIPI_SPLIT());
        ASSERT_NE(q, -1);
        ASSERT_EQ(inputs.size(), 1u);
        // The id is copied out of the referenced list because it is used again after the merge,
        // when the terminal no longer has a mapping.
        const int s = inputs[0];
        // The cut turns a -> b into a -> s and q -> b: the register's input node s ends the
        // upstream part, and its output node q becomes the parent of everything from b down.
        EXPECT_EQ(store.get_forest().get_parent(b), q);
        EXPECT_EQ(store.get_forest().get_last_child(a), s);
        EXPECT_TRUE(store.is_hipi_node(q) && store.is_hipi_node(s));
        EXPECT_EQ(store.get_corresponding_hipi_id(q), s);
        EXPECT_EQ(store.get_corresponding_hipi_id(s), q);
        EXPECT_EQ(store.get_num_hipi_registers(), 1u);
        EXPECT_EQ(store.get_num_hipi_sinks(), 1u);
        const auto& q_info =
            cdb_re_routing_state(store).m_atom_ports.port_info[static_cast<std::size_t>(store.get_payload(q).m_id)];
        if (filler == 0) {
            // A near pair is stored as a signed id distance in the port record of the output node,
            // and the side map stays empty.
            EXPECT_EQ(q_info.m_hipi_offset, s - q);
            EXPECT_EQ(cdb_re_routing_state(store).m_hipi_id_map.size(), 0u);
        } else {
            // A distance of 40001 doesn't fit a signed 16-bit value, so the offset holds the
            // lowest such value as a marker and the pair goes to the side map, which has two
            // entries for the one pair.
            EXPECT_EQ(q_info.m_hipi_offset, -32768);
            EXPECT_EQ(cdb_re_routing_state(store).m_hipi_id_map.size(), 2u);
        }
        // The skip view still reads the net as it was.
        EXPECT_EQ(shape<CDB_RE_ROUTING_HIPI_SKIP>(store), before);

        // A second split at the same node changes nothing.
        store.split_at_routing_register(hipi, b);
        // After the first split b already sits below the register's output node. Cutting again
        // would add a second input node for the same place, so the count must stay at one.
        EXPECT_EQ(store.get_num_hipi_sinks(), 1u);

        // Merging is addressed by the register's terminals, not by node ids. It hangs b back under
        // a and removes both register nodes, so the split view matches the shape taken before the
        // cut.
        store.merge_at_routing_register(hipi_d, hipi_q);
        EXPECT_EQ(shape<CDB_RE_ROUTING_HIPI_SPLIT>(store), before);
        EXPECT_EQ(store.get_num_hipi_registers(), 0u);
        EXPECT_EQ(store.get_num_hipi_sinks(), 0u);
        EXPECT_EQ(cdb_re_routing_state(store).m_hipi_id_map.size(), 0u);
        // Both ids were read before the merge and now name erased nodes. The query must still
        // answer for them, and with false.
        EXPECT_FALSE(store.is_hipi_node(q) || store.is_hipi_node(s));
        EXPECT_EQ(store.get_oterm_mapping(hipi_q, CDB_ATOM_LOGICAL_PORT(hipi_q), CDB_RE_ROUTING_HIPI_SPLIT()), -1);
        EXPECT_EQ(cdb_re_routing_state(store).m_iterm_map.find(hipi_d), cdb_re_routing_state(store).m_iterm_map.end());
    }
}

TEST_F(CdbReRoutingErase, SplitRefusesUnplacedRegistersAndRoots) {
    // This location value counts as not placed, so the split stops before it looks at the node.
    hipi->set_location(static_cast<DEV_ELEMENT_ENUM>(0), 0xFFFFFFFFu);
    MSG_EXPECT_INTERNAL_ERROR(routing.split_at_routing_register(hipi, r6), "CDB_RE", "Hyper-register must be placed");
    // The placement is restored first; otherwise the next call would stop at the placement check
    // and never reach the one for a parent.
    hipi->set_location(static_cast<DEV_ELEMENT_ENUM>(0), GID | 6u);
    // The register's input node takes the cut node's place under its parent. A source is a root
    // and has no parent to hold it.
    MSG_EXPECT_INTERNAL_ERROR(routing.split_at_routing_register(hipi, source), "CDB_RE", "parent != KGL::INVALID_ID");
    // Nothing to merge: the register has no nodes.
    routing.merge_at_routing_register(hipi_d, hipi_q);
    // Source, r5, r6 and sink: the two refused splits and the merge without nodes left the tree as
    // SetUp built it.
    EXPECT_EQ(routing.get_forest().num_nodes(), 4);
}

TEST_F(CdbReRoutingErase, SplitAtAllRoutingRegistersFindsPlacedRegisters) {
    routing.split_at_all_routing_registers();
    EXPECT_EQ(routing.get_num_hipi_registers(), 1u);
    // The call was given neither register nor node. It found r6 through the location set in SetUp.
    EXPECT_EQ(routing.get_forest().get_parent(r6), source_of(hipi_q));
    // Already split: nothing more.
    routing.split_at_all_routing_registers();
    EXPECT_EQ(routing.get_num_hipi_sinks(), 1u);
}

// A register placed on wire w1 whose fanout terminal is reached twice, once
// below w1 and once below another hyper-register location w2: it is cut in
// at both; with a single routing node of the fanout only at w1.
TEST_F(CdbReRoutingErase, SplitAtAllRoutingRegistersCutsInAtOtherLocationsOfTheSameFanout) {
    // The wires below come from the device's route info, so the device has to exist before that is
    // fetched and must outlive the loop.
    DYGR_SCOPED_DEVICE device;
    const DYGR_ROUTE_INFO* ri = CDB_RE_ROUTING::get_dygr_route_info();
    const std::uint32_t out_pin = ri->get_oport_gid(0, DB_OPORT_COMBOUT, 0);
    std::vector<std::uint32_t> wires;
    // Takes the first two wires driven by one output pin, so both can hang below the same source
    // as siblings. The size test in the loop condition stops the walk early.
    for (auto it = ri->begin_fanout_gids(out_pin); it != ri->end_fanout_gids(out_pin) && wires.size() < 2; ++it) {
        wires.push_back(*it);
    }
    ASSERT_EQ(wires.size(), 2u);
    CDB_ATOM_NODE* load = cdb_atom_test::make_ff();
    netlist.add_node(load);
    load->create_atom_info();
    CDB_ATOM_ITERM* load_d = load->get_input_term_by_type(DB_IPORT_DATAIN, 0);
    // The link from the register's output to the load in the netlist is what ties the two load
    // sinks to this register. The register itself is placed on the first wire alone.
    hipi_q->insert_fanout(load_d);
    hipi->set_location(static_cast<DEV_ELEMENT_ENUM>(0), wires[0]);

    for (const bool two_branches : {true, false}) {
        SCOPED_TRACE(two_branches);
        CDB_RE_ROUTING store;
        attach(store);
        const int src = store.insert_source(q_a).first;
        const int w1 = store.append_child(src, static_cast<int>(wires[0]));
        store.insert_sink(w1, load_d);
        int w2 = -1;
        if (two_branches) {
            // The second branch repeats the same load terminal, which gives load_d two sink nodes
            // under sibling wires.
            w2 = store.append_child(src, static_cast<int>(wires[1]));
            store.insert_sink(w2, load_d);
        }
        store.split_at_all_routing_registers();
        const int q = store.get_oterm_mapping(hipi_q, CDB_ATOM_LOGICAL_PORT(hipi_q), CDB_RE_ROUTING_HIPI_SPLIT());
        ASSERT_NE(q, -1);
        EXPECT_EQ(store.get_num_hipi_registers(), 1u);
        // Registers and sinks are counted apart: one output node serves both cuts, but each cut
        // needs an input node of its own. Two branches therefore give one register and two sinks.
        EXPECT_EQ(store.get_num_hipi_sinks(), two_branches ? 2u : 1u);
        EXPECT_EQ(store.get_forest().get_first_child(q), w1);
        // With two branches the output node has children w1, w2 in that order. With one branch its
        // first and last child are the same node.
        EXPECT_EQ(store.get_forest().get_last_child(q), two_branches ? w2 : w1);
    }
}

TEST_F(CdbReRoutingErase, ErasingAroundARegisterTakesItOut) {
    // Erasing the subtree that holds the register input node erases the
    // register's downstream routing as well.
    routing.split_at_routing_register(hipi, r6);
    // After the split r5 holds just the register's input node; r6 and the sink hang below the
    // output node, outside the subtree of r5. The erase has to follow the pair across, or they
    // would stay behind without a driver. What remains is the source.
    routing.erase(r5);
    EXPECT_EQ(routing.get_num_hipi_registers(), 0u);
    EXPECT_EQ(routing.get_num_hipi_sinks(), 0u);
    EXPECT_EQ(source_of(hipi_q), -1);
    EXPECT_TRUE(sinks_of(d_b).empty());
    EXPECT_TRUE(sinks_of(hipi_d).empty());
    EXPECT_EQ(routing.get_forest().num_nodes(), 1);

    // Erasing the last child of a register output node removes the register.
    CDB_RE_ROUTING store;
    attach(store);
    const int src = store.insert_source(q_a).first;
    const int a = store.append_child(src, 5);
    const int b = store.append_child(a, 6);
    store.insert_sink(b, d_b);
    store.split_at_routing_register(hipi, b);
    // b is the sole child of the output node, so this leaves the register driving nothing. Both
    // its nodes go, including the input node under a, and the net ends at element 5.
    store.erase(b);
    EXPECT_EQ(store.get_num_hipi_registers(), 0u);
    EXPECT_EQ(store.get_oterm_mapping(hipi_q, CDB_ATOM_LOGICAL_PORT(hipi_q), CDB_RE_ROUTING_HIPI_SPLIT()), -1);
    EXPECT_EQ(shape<CDB_RE_ROUTING_HIPI_SPLIT>(store),
              (std::vector<std::pair<int, int>>{{store.get_payload(src).m_id, 0}, {static_cast<int>(GID | 5u), 1}}));
}

// One register cut in at two nodes under different parents: merging puts
// both downstream subtrees under the first input node's parent, and erasing
// the second branch (which holds the other input node) keeps the sinks that
// the merge moved out of it, with their map entries.
TEST_F(CdbReRoutingErase, RegisterSplitAtTwoNodesUnderDifferentParents) {
    // A second branch, source -> r7 -> r8 -> d_b. The two cuts that follow put one input node
    // under r5 and one under r7, with r6 and r8 as children of a single output node.
    const int r7 = routing.append_child(source, 7);
    const int r8 = routing.append_child(r7, 8);
    const int second = routing.insert_sink(r8, d_b);
    routing.split_at_routing_register(hipi, r6);
    routing.split_at_routing_register(hipi, r8);
    const int q = source_of(hipi_q);
    EXPECT_EQ(routing.get_num_hipi_registers(), 1u);
    EXPECT_EQ(routing.get_num_hipi_sinks(), 2u);
    EXPECT_EQ(routing.get_forest().get_first_child(q), r6);
    EXPECT_EQ(routing.get_forest().get_last_child(q), r8);

    // The merge comes before the removal: r6 and r8 both move under r5, the parent of the first
    // input node. When r7 then goes, nothing of the net is left below it. The six survivors are
    // source, r5, r6, sink, r8 and second.
    routing.erase(r7);
    EXPECT_EQ(routing.get_num_hipi_registers(), 0u);
    EXPECT_EQ(routing.get_num_hipi_sinks(), 0u);
    EXPECT_EQ(routing.get_forest().get_parent(r6), r5);
    EXPECT_EQ(routing.get_forest().get_parent(r8), r5);
    EXPECT_EQ(sinks_of(d_b), (std::vector<int>{sink, second}));
    EXPECT_TRUE(routing.get_forest().is_free(r7));
    EXPECT_EQ(routing.get_forest().num_nodes(), 6);
}

TEST_F(CdbReRoutingErase, CompressRefusesSplitRegisters) {
    routing.split_at_routing_register(hipi, r6);
    // Compaction renumbers nodes, while a near pair is kept as the distance between two ids. Both
    // counters therefore have to be zero before it starts.
    MSG_EXPECT_INTERNAL_ERROR(routing.compress(nullptr), "CDB_RE",
                              "m_num_hipi_registers == 0 && m_num_hipi_sinks == 0");
    routing.merge_at_routing_register(hipi_d, hipi_q);
    std::vector<int> moved;
    routing.compress(&moved);
    // The merge freed the two register ids, which lay above the net's ids 0 to 3. Compaction drops
    // them from the end, so the source keeps 0 and r6 is still a valid id below.
    EXPECT_EQ(routing.get_forest().free_list_size(), 0);
    EXPECT_EQ(source_of(q_a), 0);
    // The terminal maps follow the moved nodes.
    ASSERT_EQ(sinks_of(d_b).size(), 1u);
    EXPECT_EQ(routing.get_parent(sinks_of(d_b)[0], CDB_RE_ROUTING_HIPI_SPLIT()), r6);
}

TEST(CdbReRoutingCompress, FillsHolesFromTheTop) {
    // Root 0 with nine children 1..9; slots 3 and then 7 erased.
    CDB_RE_ROUTING routing;
    const int root = routing.append_child(-1, 100);
    for (int i = 1; i <= 9; ++i) routing.append_child(root, 100 + i);
    // Child i carries payload 100 + i, so after the moves a payload tells which node originally
    // held it.
    routing.erase(3);
    routing.erase(7);
    std::vector<int> moved;
    routing.compress(&moved);
    // The vector is indexed by old id and holds the new one, with -1 for a node that stayed or was
    // erased. Its size is the id count before compaction, 10. Node 9 fills slot 7 and node 8 fills
    // slot 3.
    std::vector<int> expected(10, -1);
    expected[9] = 7;
    expected[8] = 3;
    EXPECT_EQ(moved, expected);
    const auto& forest = routing.get_forest();
    EXPECT_EQ(forest.num_node_ids(), 8);
    EXPECT_EQ(forest.free_list_size(), 0);
    std::vector<int> ids, payloads;
    for (int c = forest.get_first_child(root); c != -1; c = forest.get_next_sibling(c)) {
        ids.push_back(c);
        payloads.push_back(static_cast<int>(routing.get_payload(c).get_router_index()));
    }
    // Sibling order survives although the ids no longer ascend: old children 8 and 9 are still
    // last, now as 3 and 7, and their payloads 108 and 109 came with them.
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 4, 5, 6, 3, 7}));
    EXPECT_EQ(payloads, (std::vector<int>{101, 102, 104, 105, 106, 108, 109}));
    EXPECT_EQ(forest.get_parent(7), root);

    // An empty store stays empty; a null vector still compacts.
    CDB_RE_ROUTING empty;
    // Filled beforehand to show that the call clears old content from the vector and doesn't just
    // append to it.
    std::vector<int> none{1, 2};
    empty.compress(&none);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(empty.get_forest().num_node_ids(), 0);
    CDB_RE_ROUTING holes;
    const int r = holes.append_child(-1, 1);
    holes.append_child(r, 2);
    holes.append_child(r, 3);
    // Leaves ids 0 and 2 in use. Compaction moves 2 into slot 1, so the root's first child becomes
    // 1 and two ids remain.
    holes.erase(1);
    holes.compress(nullptr);
    EXPECT_EQ(holes.get_forest().num_node_ids(), 2);
    EXPECT_EQ(holes.get_forest().get_first_child(r), 1);
}

TEST(CdbReRoutingCompress, ReindexChecksTheMapping) {
    CDB_RE_ROUTING routing;
    const int root = routing.append_child(-1, 1);
    routing.append_child(root, 2);
    routing.append_child(root, 3);
    // The mapping needs one entry for each of the three nodes. It is applied to the forest
    // directly, which bypasses the terminal maps; this store has no terminals to keep in step.
    MSG_EXPECT_INTERNAL_ERROR(cdb_re_routing_state(routing).m_forest.reindex({2, 1}), nullptr,
                              "Mapping vector is not sized correctly");
    MSG_EXPECT_INTERNAL_ERROR(cdb_re_routing_state(routing).m_forest.reindex({2, 2, 0}), nullptr,
                              "Duplicate entries found in mapping vector");
    // Entry i is the new id of node i: the root goes from 0 to 2, child 1 to 0 and child 2 to 1.
    // The checks below find links and payloads under the new numbers, also after the two rejected
    // calls.
    cdb_re_routing_state(routing).m_forest.reindex({2, 0, 1});
    EXPECT_EQ(routing.get_forest().get_first_root(), 2);
    EXPECT_EQ(routing.get_payload(2).get_router_index(), 1u);
    EXPECT_EQ(routing.get_forest().get_first_child(2), 0);
    EXPECT_EQ(routing.get_payload(0).get_router_index(), 2u);
}

}  // namespace
