// The hop store: dense term ids and their moves, refused bindings, clearing,
// the debug dump, and the stored form with its links (read back, damaged,
// and with links whose atoms are gone).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/fio_path.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

namespace {

using TDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;
constexpr CDB_UNATENESS_ENUM NON_UNATE = static_cast<CDB_UNATENESS_ENUM>(2);

// Writes the store as it stands. Terms reach the bytes only as links, so a test that needs its
// bindings back calls init_tdb_cdb_links first. read_store uses the same segment type, flag and
// root name.
std::vector<std::uint8_t> write_store(TDB_RE_HOP_MANAGER& store) {
    return pdb_write_root<TDB_SEGMENT>(&store, true, "hops");
}
std::unique_ptr<TDB_RE_HOP_MANAGER> read_store(const std::vector<std::uint8_t>& bytes) {
    return pdb_read_root<TDB_SEGMENT, TDB_RE_HOP_MANAGER>(bytes, true, "hops");
}
class TdbReHopStore : public tdb_test::TDB_ATOM_FIXTURE {
  protected:
    TdbReHopStore() {
        for (unsigned short i = 0; i < 4; ++i)
            in[i] = cdb_atom_test::add_bus_input(ram2, static_cast<unsigned short>(i + 1));
    }
    int hop(int parent, unsigned gid = 0x80000001u) { return store.create_re_hop(gid, NON_UNATE, parent); }

    TDB_RE_HOP_MANAGER store;
    CDB_ATOM_ITERM* in[4] = {};
};

TEST_F(TdbReHopStore, TermIdsAreDenseReusedLastInFirstOutAndMoveWithTheirTerm) {
    const int root = hop(TDB_ILLEGAL_ID, 5);
    store.set_oterm_for_re_hop(q_a, root);
    const int under_root = hop(root);  // a root with its oterm id still takes children
    EXPECT_EQ(store.get_forest().get_parent(under_root), root);
    int leaves[3];
    for (int i = 0; i < 3; ++i) {
        leaves[i] = hop(under_root);
        store.set_re_hop_for_iterm(in[i], leaves[i]);
        // Ids follow the order of binding: in[0], in[1] and in[2] get 0, 1 and 2.
        EXPECT_EQ(store.get_forest().get_node(leaves[i]).m_re_xterm_id, i);
    }
    store.erase_iterm_re_hop(in[1]);
    EXPECT_EQ(store.get_re_hop_for_iterm(in[1]), TDB_ILLEGAL_ID);
    // The released slot is nulled, not removed, because the ids of later terms are positions in
    // this table: in[2] must still be found at 2.
    EXPECT_EQ(store.m_re_iterm_id_to_iterm[1], nullptr);
    const int again = hop(under_root);
    store.set_re_hop_for_iterm(in[3], again);
    // The released id 1 is handed out again before the table grows. With 0, 1 and 2 all in use,
    // the next binding then gets 3.
    EXPECT_EQ(store.get_forest().get_node(again).m_re_xterm_id, 1);
    const int fresh = hop(under_root);
    store.set_re_hop_for_iterm(in[1], fresh);
    EXPECT_EQ(store.get_forest().get_node(fresh).m_re_xterm_id, 3);

    // Binding a bound oterm elsewhere moves its id; the old hop stays.
    const int other_root = hop(TDB_ILLEGAL_ID, 6);
    store.set_oterm_for_re_hop(q_a, other_root);
    EXPECT_EQ(store.get_forest().get_node(other_root).m_re_xterm_id, 0);
    EXPECT_EQ(store.get_forest().get_node(root).m_re_xterm_id, TDB_ILLEGAL_ID);
    EXPECT_EQ(store.m_re_oterm_id_free_list.size(), 1);
    EXPECT_TRUE(store.is_live_hop(root));
    EXPECT_EQ(store.get_re_hop_for_oterm(q_a), other_root);
    EXPECT_EQ(store.get_oterm_for_re_hop(other_root), q_a);
    EXPECT_EQ(store.get_oterm_for_re_hop(root), nullptr);
    // This hop holds id 0 as well, but as the iterm id of in[0]. Both kinds share m_re_xterm_id,
    // so the lookup must not take it for oterm id 0, which is q_a's.
    EXPECT_EQ(store.get_oterm_for_re_hop(leaves[0]), nullptr);

    TDB_RE_HOP_MANAGER empty;
    EXPECT_EQ(empty.get_re_hop_for_iterm(d_b), TDB_ILLEGAL_ID);
    EXPECT_EQ(store.get_re_hop_for_iterm(d_b), TDB_ILLEGAL_ID);
}

// A term may move to another hop, but a hop that already has a term takes no second one: the
// second binding ends in an internal error instead of replacing the first.
TEST_F(TdbReHopStore, RefusesChildrenOfItermHopsAndSecondBindings) {
    const int root = hop(TDB_ILLEGAL_ID, 5);
    store.set_oterm_for_re_hop(q_a, root);
    const int leaf = hop(root, 7);
    store.set_re_hop_for_iterm(d_b, leaf);
    // After d_b is bound the leaf's term id is 0, no longer the TDB_ILLEGAL_ID that the check on
    // the parent demands. The check runs when a child is created, so a hop that already has
    // children can still be bound later.
    MSG_EXPECT_INTERNAL_ERROR(hop(leaf), "TDB", "m_re_hops.get_node(fanin_hop).m_re_xterm_id == TDB_ILLEGAL_ID");
    // The message names the refused terminal first and the present one second, each with its port
    // and atom. ID 0 is the first iterm id handed out, to d_b, and 7 is the GID given to the leaf.
    MSG_EXPECT_INTERNAL_ERROR(
        store.set_re_hop_for_iterm(in[0], leaf), "TDB",
        "Found an existing iterm id when trying to set re_hop for iterm " +
            ram2->get_input_port_string(in[0]->get_port_type()) + " on atom top|ram2 (existing iterm " +
            ff_b->get_input_port_string(d_b->get_port_type()) + " on atom top|ff_b). Existing term ID=0 and GID=7.");
    MSG_EXPECT_INTERNAL_ERROR(store.set_oterm_for_re_hop(bus_out, root), "TDB",
                              "Found an existing oterm id when trying to set re_hop for oterm " +
                                  ram->get_output_port_string(bus_out->get_any_usage_as()) +
                                  " on atom top|ram (existing oterm " +
                                  ff_a->get_output_port_string(q_a->get_any_usage_as()) +
                                  " on atom top|ff_a). Existing term ID=0 and GID=5.");
}

// Counts its own destruction through a pointer, since the observer is gone when the test looks.
// The counter must outlive the observer: the fixture's store is destroyed after the locals of the
// test body, so it has to drop its observers before the body ends.
struct COUNTING_OBSERVER : TDB_RE_HOP_CALLBACK {
    explicit COUNTING_OBSERVER(int* destroyed) : m_destroyed(destroyed) {}
    ~COUNTING_OBSERVER() override { ++*m_destroyed; }
    int* m_destroyed;
};

TEST_F(TdbReHopStore, ClearEmptiesHopsTermsAndObserversButKeepsTheRunFlags) {
    const int root = hop(TDB_ILLEGAL_ID, 5);
    store.set_oterm_for_re_hop(q_a, root);
    store.set_re_hop_for_iterm(d_b, hop(root));
    // All five flags start true, so the checks below can tell the three that clear() keeps from
    // the two it resets, m_disable_crpr and m_fdi_model_requested.
    store.m_is_pre_route = store.m_has_dem_res = store.m_re_delays_are_sparse = true;
    store.m_disable_crpr = store.m_fdi_model_requested = true;
    int destroyed = 0;
    store.m_callbacks.m_callback_1 = std::make_unique<COUNTING_OBSERVER>(&destroyed);
    store.m_callbacks.m_callback_2 = std::make_unique<COUNTING_OBSERVER>(&destroyed);
    TDB_MEMORY before;
    store.get_memory_usage(before);
    store.clear();
    EXPECT_EQ(destroyed, 2);
    EXPECT_FALSE(store.m_callbacks.any());
    EXPECT_EQ(store.get_num_hops(), 0);
    EXPECT_EQ(store.m_re_iterm_id_free_list.size(), 0);
    EXPECT_TRUE(store.m_iterm_to_re_hop.empty());
    EXPECT_EQ(store.m_iterm_to_re_hop.node_pool(), nullptr);  // back to the unallocated state
    EXPECT_TRUE(store.m_is_pre_route && store.m_has_dem_res && store.m_re_delays_are_sparse);
    EXPECT_FALSE(store.m_disable_crpr || store.m_fdi_model_requested);
    TDB_MEMORY after;
    store.get_memory_usage(after);
    EXPECT_EQ(after.m_lines.size(), 0u);
    EXPECT_EQ(before.m_lines.size(), 3u);
}

TEST_F(TdbReHopStore, DumpListsCountsThenEveryTreeRepeatingAParentBeforeItsLaterChildren) {
    const FIO_TEMP_DIR dir("tdb_re_hops");
    const std::string path = (dir / "hops.txt").string();
    store.dump_all_re_hops(FIO_PATH(path));
    EXPECT_EQ(FIO_TEMP_DIR::read_file(path), "Num Node IDs: 0\nNum Nodes: 0\nNum Roots: 0\n\n");

    const int root = hop(TDB_ILLEGAL_ID, 5);
    const int a = hop(root, 0x80000001u);
    hop(a, 0x80000002u);
    const int b = store.create_re_hop(0x80000003u, static_cast<CDB_UNATENESS_ENUM>(1), root);
    hop(b, 0x80000004u);
    for (int i = 0; i < 10; ++i) hop(TDB_ILLEGAL_ID, 100u + static_cast<unsigned>(i));
    store.m_re_hops.erase(hop(TDB_ILLEGAL_ID));  // a free id counts in the ids only
    store.dump_all_re_hops(FIO_PATH(path));
    const std::string text = FIO_TEMP_DIR::read_file(path);
    // Sixteen ids were handed out, 0 to 15, and 15 is free, hence 15 nodes. After the branch 1, 2
    // the dump returns to hop 0 and prints it again marked [repeat], so that 3 reads as a child of
    // 0 and not of 2. GID 0x80000001 appears in decimal as 2147483649.
    EXPECT_EQ(text.substr(0, text.find("Root #1\n")),
              "Num Node IDs: 16\nNum Nodes: 15\nNum Roots: 11\n\n"
              "Root #0\n=======\n"
              "ID 0: 5,2\nID 1: 2147483649,2\nID 2: 2147483650,2\n"
              "ID 0: 5,2 [repeat]\nID 3: 2147483651,1\nID 4: 2147483652,2\n\n\n");
    // The underline is as long as the title: seven signs for "Root #0", eight for "Root #10". The
    // eleventh root is hop 14 with GID 109.
    EXPECT_NE(text.find("Root #10\n========\nID 14: 109,2\n\n\n"), std::string::npos);
    MSG_EXPECT_INTERNAL_ERROR(store.dump_all_re_hops(FIO_PATH((dir / "no" / "such" / "dir").string())), "TDB",
                              "ofs.is_open()");
    std::filesystem::remove_all(dir);
}

TEST_F(TdbReHopStore, StoredFormReadsBackAndLinksRebindTheTerms) {
    const int root = hop(TDB_ILLEGAL_ID, 5);
    store.set_oterm_for_re_hop(q_a, root);
    const int wire = hop(root);
    const int leaf = hop(wire, 6);
    store.set_re_hop_for_iterm(d_b, leaf);
    // This unnamed hop gets id 3 and in[0] gets iterm id 1. Erasing the binding leaves both free,
    // so the stored form has to carry free entries too.
    store.set_re_hop_for_iterm(in[0], hop(wire, 7));
    store.erase_iterm_re_hop(in[0]);  // a free hop and a released iterm id
    store.m_re_hops.get_node(leaf).m_use_fdi_model = true;
    store.m_has_dem_res = store.m_re_delays_are_sparse = true;
    store.m_cdb_re_routing_counter = 9;
    // Terminal pointers mean nothing in a stored form, so the links are filled just before the
    // write and cleared after it.
    store.init_tdb_cdb_links();
    const std::unique_ptr<TDB_RE_HOP_MANAGER> back = read_store(write_store(store));
    store.clear_tdb_cdb_links();

    ASSERT_EQ(back->get_num_hops(), store.get_num_hops());
    for (int id = 0; id < store.get_num_hops(); ++id) {
        const auto& x = store.get_forest().get_node_data()[static_cast<std::size_t>(id)];
        const auto& y = back->get_forest().get_node_data()[static_cast<std::size_t>(id)];
        EXPECT_EQ(std::tie(x.node.m_gid, x.node.m_re_xterm_id, x.node.m_unateness, x.node.m_is_dem_re,
                           x.node.m_use_fdi_model, x.parent, x.first_child, x.next_sibling, x.prev_sibling),
                  std::tie(y.node.m_gid, y.node.m_re_xterm_id, y.node.m_unateness, y.node.m_is_dem_re,
                           y.node.m_use_fdi_model, y.parent, y.first_child, y.next_sibling, y.prev_sibling))
            << id;
    }
    EXPECT_EQ(back->m_re_iterm_id_free_list.get_free_list(), std::vector<int>{1});
    EXPECT_TRUE(back->m_has_dem_res && back->m_re_delays_are_sparse);
    EXPECT_EQ(back->m_cdb_re_routing_counter, 9u);

    // ff_b is gone from the netlist read into: its link binds no term but
    // still enters the hop, and the next write names no null term.
    TDB_RE_HOP_MANAGER::ATOM_MAP atoms;
    atoms[ff_a->get_instance_name()] = ff_a;
    CDB_RE_ROUTING routing;  // counter 0: differs from the stored 9, a debug line only
    // The level is raised so that the counter warning is produced, and the capture is emptied so
    // that earlier lines don't count. The setting is cleared again once the lines are copied, so
    // it doesn't reach later tests.
    cfg_set_value("msg_debug_level_TDB", "2");
    msg_debug_capture_clear();
    back->post_process_after_pdb_read(atoms, routing);
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
        if (line.module_tag == "TDB" && line.level == MSG_D_LEVEL_2) lines.push_back(line.text);
    cfg_clear_value("msg_debug_level_TDB");
    EXPECT_EQ(lines, std::vector<std::string>{"Warning: CDB_RE_ROUTING modification counter differs from TDB: 0 9"});
    EXPECT_EQ(back->get_re_hop_for_oterm(q_a), root);
    EXPECT_EQ(back->get_oterm_for_re_hop(root), q_a);
    EXPECT_EQ(back->get_re_hop_for_iterm(d_b), TDB_ILLEGAL_ID);
    // The link of the missing ff_b leaves its hop entered under a null iterm, so d_b has none and
    // a lookup of null finds the leaf.
    EXPECT_EQ(back->get_re_hop_for_iterm(nullptr), leaf);
    back->clear_tdb_cdb_links();
    // Rebuilding the links skips the null entry: of the two bindings in the maps only q_a's
    // becomes a link.
    back->init_tdb_cdb_links();
    EXPECT_TRUE(back->m_pdb_iterm_links.empty());
    EXPECT_EQ(back->m_pdb_oterm_links.size(), 1u);
}

TEST_F(TdbReHopStore, DamagedStoredFormEndsTheRead) {
    const int root = hop(TDB_ILLEGAL_ID, 5);
    store.set_oterm_for_re_hop(q_a, root);
    store.set_re_hop_for_iterm(d_b, hop(root));
    store.init_tdb_cdb_links();
    const std::vector<std::uint8_t> good = write_store(store);
    // The cuts at a third and at half lose whole stretches, the last only two bytes, so a reader
    // that ignored a short tail would be caught. pdb_error_of gives an empty string when the read
    // ends without an error.
    for (std::size_t cut : {good.size() / 3, good.size() / 2, good.size() - 2}) {
        const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_NE(pdb_error_of([&] { read_store(truncated); }), "") << cut;
    }
    // Term ids and links that would index past the tables after the read.
    const std::vector<std::function<void(TDB_RE_HOP_MANAGER&)>> damages = {
        [](TDB_RE_HOP_MANAGER& s) { s.m_re_hops.get_node(1).m_re_xterm_id = 5; },
        [](TDB_RE_HOP_MANAGER& s) { s.m_pdb_iterm_links[0].tdb_index = 40; },
        [](TDB_RE_HOP_MANAGER& s) { s.m_pdb_oterm_links[0].tdb_index = -3; },
    };
    for (std::size_t i = 0; i < damages.size(); ++i) {
        // Each damage goes into its own copy, so one error can't hide another and the store stays
        // as built. The write takes the bad value as it is; the read is what must refuse it.
        TDB_RE_HOP_MANAGER copy(store);
        damages[i](copy);
        const std::vector<std::uint8_t> bytes = write_store(copy);
        EXPECT_NE(pdb_error_of([&] { read_store(bytes); }), "") << i;
    }
}

// A hop bound to an iterm may have children (an unplaced or hyper-register
// sink bound to a routing-element hop): removing its tree releases that
// binding too, not only those of the leaves.
TEST_F(TdbReHopStore, RemovingATreeReleasesTheBindingsOfInnerHops) {
    const int root = hop(TDB_ILLEGAL_ID, 5);
    store.set_oterm_for_re_hop(q_a, root);
    const int inner = hop(root);
    const int leaf = hop(inner);
    store.set_re_hop_for_iterm(in[0], leaf);
    // The leaf is made first and inner is bound afterwards, because a hop with an iterm id takes
    // no new children. in[0] gets id 0 and d_b id 1.
    store.set_re_hop_for_iterm(d_b, inner);
    store.delete_re_tree(q_a, nullptr);
    EXPECT_EQ(store.get_re_hop_for_iterm(d_b), TDB_ILLEGAL_ID);
    EXPECT_EQ(store.get_re_hop_for_iterm(in[0]), TDB_ILLEGAL_ID);
    EXPECT_EQ(store.get_re_hop_for_oterm(q_a), TDB_ILLEGAL_ID);
    // Both slots stay in the table as null and both ids go to the free list, so the next two
    // iterms can reuse them.
    EXPECT_EQ(store.m_re_iterm_id_to_iterm, (std::vector<const CDB_ATOM_ITERM*>{nullptr, nullptr}));
    EXPECT_EQ(store.m_re_iterm_id_free_list.get_free_list().size(), 2u);
    EXPECT_EQ(store.get_forest().num_nodes(), 0);
}

}  // namespace

// A merge copies only the selected hops: with the tree 0 -> {1 -> 3, 2 -> 4}
// and {0, 1, 3} selected, hops 2 and 4 stay behind and the iterm bound to 4
// stays unbound. The hop mapper's pairs come in the order the copy leaves its
// stack; the merged store takes the other's five flags and drops its
// observers, even when nothing is copied.
TEST_F(TdbReHopStore, MergeCopiesTheSelectedHopsAndTakesTheFlags) {
    TDB_RE_HOP_MANAGER src;
    const int h0 = src.create_re_hop(10, NON_UNATE, TDB_ILLEGAL_ID);
    const int h1 = src.create_re_hop(11, NON_UNATE, h0);
    const int h2 = src.create_re_hop(12, NON_UNATE, h0);
    const int h3 = src.create_re_hop(13, NON_UNATE, h1);
    const int h4 = src.create_re_hop(14, NON_UNATE, h2);
    src.set_oterm_for_re_hop(q_a, h0);
    src.set_re_hop_for_iterm(in[0], h3);
    src.set_re_hop_for_iterm(in[1], h4);
    src.m_disable_crpr = src.m_is_pre_route = src.m_has_dem_res = true;
    src.m_fdi_model_requested = src.m_re_delays_are_sparse = true;

    // With id 0 taken in the target, the copies can't all keep their source ids and the mapper has
    // something to translate: 0, 1 and 3 become 1, 2 and 3.
    const int decoy = hop(TDB_ILLEGAL_ID);  // this store's own tree keeps id 0
    int destroyed = 0;
    store.m_callbacks.m_callback_1 = std::make_unique<COUNTING_OBSERVER>(&destroyed);

    KTL_INT_SET_T<int, std::map<int, unsigned long long>> selected;
    for (int id : {h0, h1, h3}) selected.insert(id);
    TDB_ID_MAPPER hops, iterms, oterms;
    store.merge(src, selected, hops, iterms, oterms);

    const std::vector<std::pair<int, int>> copied{{h0, 1}, {h1, 2}, {h3, 3}};
    EXPECT_EQ(hops.m_mappings, copied);
    EXPECT_EQ(store.get_num_hops(), 4);
    EXPECT_EQ(store.m_re_hops.get_node(2).m_gid, 11u);
    EXPECT_EQ(store.m_re_hops.get_parent(3), 2);
    EXPECT_EQ(store.m_re_hops.get_first_child(1), 2);
    EXPECT_EQ(store.m_re_hops.get_next_sibling(2), TDB_RE_HOP_MANAGER::FOREST::invalid_id);  // no copy of 2
    EXPECT_EQ(store.get_re_hop_for_oterm(q_a), 1);
    EXPECT_EQ(store.get_re_hop_for_iterm(in[0]), 3);
    EXPECT_EQ(store.get_re_hop_for_iterm(in[1]), TDB_ILLEGAL_ID);
    EXPECT_EQ(oterms.m_mappings.size(), 1u);
    EXPECT_EQ(iterms.m_mappings.size(), 1u);
    EXPECT_TRUE(store.m_disable_crpr && store.m_is_pre_route && store.m_has_dem_res);
    EXPECT_TRUE(store.m_fdi_model_requested && store.m_re_delays_are_sparse);
    EXPECT_EQ(destroyed, 1);
    EXPECT_FALSE(store.m_callbacks.any());
    EXPECT_EQ(store.m_re_hops.get_node(decoy).m_gid, 0x80000001u);

    // Depth first, the last child copied leaves the stack first; a child
    // without its root brings nothing.
    TDB_RE_HOP_MANAGER other;
    const int r = other.create_re_hop(1, NON_UNATE, TDB_ILLEGAL_ID);
    const int a = other.create_re_hop(2, NON_UNATE, r);
    const int b = other.create_re_hop(3, NON_UNATE, r);
    // The inner call runs first, so GID 5 gets id 3 and lone gets 4. The root of lone isn't put
    // into the selection.
    const int lone = other.create_re_hop(4, NON_UNATE, other.create_re_hop(5, NON_UNATE, TDB_ILLEGAL_ID));
    KTL_INT_SET_T<int, std::map<int, unsigned long long>> all;
    for (int id : {r, a, b, lone}) all.insert(id);
    TDB_RE_HOP_MANAGER fresh;
    TDB_ID_MAPPER order, no_iterms, no_oterms;
    fresh.m_callbacks.m_callback_2 = std::make_unique<COUNTING_OBSERVER>(&destroyed);
    fresh.merge(other, all, order, no_iterms, no_oterms);
    // r is copied to 0 and its children to 1 and 2; b, pushed last, comes off the stack first, so
    // its pair precedes a's. Ids follow the copying, pairs follow the stack. lone is selected but
    // never reached, hence three hops.
    const std::vector<std::pair<int, int>> stack_order{{r, 0}, {b, 2}, {a, 1}};
    EXPECT_EQ(order.m_mappings, stack_order);
    EXPECT_EQ(fresh.get_num_hops(), 3);
    EXPECT_EQ(destroyed, 2);
}
