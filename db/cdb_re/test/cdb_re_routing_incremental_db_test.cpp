#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "platform/fio/test/fio_temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace cdb_re_routing_test;

constexpr const char* MODULE = "CDB_RE";

std::uint32_t gid(std::uint32_t router_index) { return router_index | 0x80000000u; }

std::vector<std::uint32_t> sorted(const KTL::DENSE_HASH_SET<std::uint32_t>& set) {
    std::vector<std::uint32_t> values(set.begin(), set.end());
    std::sort(values.begin(), values.end());
    return values;
}

class CdbReRoutingIncrementalDb : public CDB_RE_ROUTING_FIXTURE {
  protected:
    // src.q -> e1 -> e2 -> a.d
    //              -> e3 -> b.d
    struct NET {
        int s, e1, e2, ka, e3, kb;
    };

    NET build_net() {
        NET n{};
        n.s = add_source(routing, q(src));
        n.e1 = add_element(routing, n.s, 1);
        n.e2 = add_element(routing, n.e1, 2);
        n.ka = add_sink(routing, n.e2, d(a));
        n.e3 = add_element(routing, n.e1, 3);
        n.kb = add_sink(routing, n.e3, d(b));
        return n;
    }

    // Takes every free slot, so that the next nodes get new ids.
    void use_up_free_ids() {
        while (routing.get_forest().free_list_size() > 0) add_virtual(routing, KGL::INVALID_ID);
    }
};

TEST_F(CdbReRoutingIncrementalDb, DiffTable) {
    struct EXPECTED {
        std::vector<int> added;
        std::vector<int> removed;
        std::vector<std::uint32_t> kept;
    };
    struct CASE {
        const char* name;
        std::function<EXPECTED(const NET&)> change;
    };
    const std::vector<CASE> cases = {
        {"unchanged", [](const NET&) { return EXPECTED{}; }},
        {"tree deleted",
         [&](const NET& n) {
             routing.erase(n.s);
             return EXPECTED{{}, {n.s}, {}};
         }},
        {"payload changed in place",
         [&](const NET& n) {
             cdb_re_routing_state(routing).m_forest.get_node(n.e3) = CDB_RE_ROUTING_PAYLOAD::from_router_index(9);
             return EXPECTED{{n.e3}, {n.e3}, {}};
         }},
        {"child replaced by a new node",
         [&](const NET& n) {
             const int e4 = add_element(routing, n.e1, 3);
             add_sink(routing, e4, d(b));
             routing.erase(n.e3);
             // e1 -> element 3 is in both versions.
             return EXPECTED{{e4}, {n.e3}, {gid(3)}};
         }},
        {"new sink under a kept node",
         [&](const NET& n) {
             const int kc = add_sink(routing, n.e2, d(c));
             return EXPECTED{{kc}, {}, {}};
         }},
        {"sink moved to another parent",
         [&](const NET& n) {
             cdb_re_routing_state(routing).m_forest.move_tree_under(n.e2, n.kb);
             return EXPECTED{{n.kb}, {n.kb}, {}};
         }},
        {"root id changed",
         [&](const NET& n) {
             routing.erase(n.s);
             use_up_free_ids();
             const int s = add_source(routing, q(src));
             const int e1 = add_element(routing, s, 1);
             const int e2 = add_element(routing, e1, 2);
             add_sink(routing, e2, d(a));
             const int e5 = add_element(routing, e1, 5);  // new edge e1 -> e5
             const int e3 = add_element(routing, e5, 3);  // e5 -> e3 is new as well
             add_sink(routing, e3, d(b));
             return EXPECTED{{s}, {n.s}, {gid(2)}};
         }},
    };
    for (const CASE& test : cases) {
        SCOPED_TRACE(test.name);
        routing.clear();
        cdb_re_routing_state(routing).m_atom_netlist = &netlist;
        const NET n = build_net();
        CDB_RE_ROUTING_INCREMENTAL_DB diff(&routing);
        diff.mark_oterm_with_changing_routing(q(src));
        const EXPECTED expected = test.change(n);
        diff.perform_diff();
        EXPECT_EQ(diff.get_added_subtree_roots(), expected.added);
        EXPECT_EQ(diff.get_removed_subtree_roots(), expected.removed);
        EXPECT_EQ(sorted(diff.get_kept_edge_sinks()), expected.kept);
        // Removed roots are read in the snapshot, as they were.
        for (const int id : diff.get_removed_subtree_roots()) {
            EXPECT_TRUE(diff.get_pre_diff_routing().contains(id));
        }
    }
}

TEST_F(CdbReRoutingIncrementalDb, MarkedPorts) {
    const NET n = build_net();
    CDB_RE_ROUTING_INCREMENTAL_DB diff(&routing);
    diff.mark_oterm_with_changing_routing(q(src));
    diff.mark_oterm_with_changing_routing(q(src));  // copied once
    diff.mark_oterm_with_changing_routing(q(a));    // no routing, gains some
    diff.mark_oterm_with_changing_routing(q(b));    // no routing, stays so
    EXPECT_EQ(diff.get_marked_oterms().size(), 3u);
    EXPECT_EQ(diff.get_marked_oterms().find(CDB_ATOM_LOGICAL_PORT(q(src)))->second, n.s);
    EXPECT_EQ(diff.get_marked_oterms().find(CDB_ATOM_LOGICAL_PORT(q(a)))->second, KGL::INVALID_ID);

    const int sa = add_source(routing, q(a));
    add_sink(routing, add_element(routing, sa, 7), d(c));
    diff.perform_diff();
    EXPECT_EQ(diff.get_pre_diff_routing().get_forest().num_nodes(), 6);
    EXPECT_EQ(diff.get_added_subtree_roots(), std::vector<int>{sa});
    EXPECT_TRUE(diff.get_removed_subtree_roots().empty());

    // The same snapshot compared again after a further change.
    diff.clear_diff();
    routing.erase(n.e2);
    diff.perform_diff();
    EXPECT_EQ(diff.get_added_subtree_roots(), std::vector<int>{sa});
    EXPECT_EQ(diff.get_removed_subtree_roots(), std::vector<int>{n.e2});

    // The snapshot file is the snapshot's dump.
    std::ostringstream expected;
    diff.debug_dump_pre_diff(expected, &netlist);
    const FIO_TEMP_DIR dir("incremental_pre_diff");
    const std::string path = dir.at("pre_diff.rt");
    diff.debug_dump_pre_diff(path, &netlist);
    EXPECT_EQ(FIO_TEMP_DIR::read_file(path), expected.str());
    EXPECT_FALSE(expected.str().empty());

    diff.reset();
    EXPECT_EQ(diff.get_marked_oterms().size(), 0u);
    diff.perform_diff();  // nothing marked: nothing to report
    EXPECT_TRUE(diff.get_added_subtree_roots().empty());
    EXPECT_TRUE(diff.get_pre_diff_routing().get_forest().empty());
}

// src.q -> e1 -> e40 (register) -> e5 -> a.d, split at e5: the register's
// output root holds e5 and b.d, its input node hangs under e40.
TEST_F(CdbReRoutingIncrementalDb, RoutingRegisters) {
    const int s = add_source(routing, q(src));
    const int e1 = add_element(routing, s, 1);
    const int e40 = add_element(routing, e1, HIPI_RE);
    const int out = add_source(routing, q(hipi));
    const int e5 = add_element(routing, out, 5);
    add_sink(routing, e5, d(a));
    add_sink(routing, out, d(b));
    const int in = add_sink(routing, e40, d(hipi));
    pair_hipi_nodes(routing, out, in);

    CDB_RE_ROUTING_INCREMENTAL_DB diff(&routing);
    EXPECT_EQ(diff.mark_hipi_register_to_be_unplaced(hipi), 1u);
    using EDGE = CDB_RE_ROUTING_INCREMENTAL_DB::hipi_edge_type;
    EXPECT_EQ(diff.get_unplaced_routing_hipi_edges(), (std::vector<EDGE>{{gid(HIPI_RE), gid(5)}}));
    // Not on a routing element, or on one without routing: no edges.
    EXPECT_EQ(diff.mark_hipi_register_to_be_unplaced(a), 0u);
    c->set_location(c->get_location_element(), gid(41));
    EXPECT_EQ(diff.mark_hipi_register_to_be_unplaced(c), 0u);
    EXPECT_EQ(diff.mark_hipi_register_to_be_unplaced(hipi), 1u);
    MSG_EXPECT_INTERNAL_ERROR(diff.unmark_hipi_registers_to_be_unplaced(3), MODULE,
                              "num_hipi <= m_unplaced_routing_hipi_edges.size()");
    diff.unmark_hipi_registers_to_be_unplaced(1);
    EXPECT_EQ(diff.get_unplaced_routing_hipi_edges().size(), 1u);

    // The register's output is no source of its own with the registers hidden.
    diff.mark_oterm_with_changing_routing(q(hipi));
    // The snapshot sees through the register: an unchanged net yields nothing.
    diff.mark_oterm_with_changing_routing(q(src));
    EXPECT_EQ(diff.get_marked_oterms().find(CDB_ATOM_LOGICAL_PORT(q(src)))->second, s);
    diff.perform_diff();
    EXPECT_TRUE(diff.get_added_subtree_roots().empty());
    EXPECT_TRUE(diff.get_removed_subtree_roots().empty());
    EXPECT_TRUE(diff.get_pre_diff_routing().contains(e5));
    EXPECT_EQ(diff.get_pre_diff_routing().get_parent(e5), e40);
    // The edges stay across the diff until reset.
    EXPECT_EQ(diff.get_unplaced_routing_hipi_edges().size(), 1u);
    diff.reset();
    EXPECT_TRUE(diff.get_unplaced_routing_hipi_edges().empty());
}

TEST_F(CdbReRoutingIncrementalDb, StateErrors) {
    build_net();
    CDB_RE_ROUTING_INCREMENTAL_DB diff(&routing);
    diff.mark_oterm_with_changing_routing(q(src));
    MSG_EXPECT_INTERNAL_ERROR(diff.get_added_subtree_roots(), MODULE, "Must perform diff before accessing results");
    MSG_EXPECT_INTERNAL_ERROR(diff.get_removed_subtree_roots(), MODULE, "Must perform diff before accessing results");
    MSG_EXPECT_INTERNAL_ERROR(diff.get_kept_edge_sinks(), MODULE, "Must perform diff before accessing results");
    MSG_EXPECT_INTERNAL_ERROR(diff.get_pre_diff_routing(), MODULE, "Must perform diff before accessing results");
    MSG_EXPECT_INTERNAL_ERROR(diff.clear_diff(), MODULE, "Must have called perform_diff() previously");
    diff.perform_diff();
    MSG_EXPECT_INTERNAL_ERROR(diff.perform_diff(), MODULE,
                              "Cannot diff more than once without calling reset() or clear_diff()");
    MSG_EXPECT_INTERNAL_ERROR(diff.mark_oterm_with_changing_routing(q(a)), MODULE, "Diff already performed");
    diff.reset();
    MSG_EXPECT_INTERNAL_ERROR(diff.get_added_subtree_roots(), MODULE, "Must perform diff before accessing results");

    CDB_RE_ROUTING_INCREMENTAL_DB without(nullptr);
    MSG_EXPECT_INTERNAL_ERROR(without.mark_oterm_with_changing_routing(q(src)), MODULE, "m_routing");
    MSG_EXPECT_INTERNAL_ERROR(without.mark_hipi_register_to_be_unplaced(hipi), MODULE, "m_routing");
    MSG_EXPECT_INTERNAL_ERROR(without.perform_diff(), MODULE, "m_routing");
}

}  // namespace
