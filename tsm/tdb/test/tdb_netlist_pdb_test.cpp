// The stored form of the timing netlist: round trips member by member,
// re-binding to a renumbered atom netlist, the gate-level checks, and
// damaged, truncated and foreign archives.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "platform/pdb/test/pdb_stream_tokens.h"
#include "platform/msg/msg.h"
#include "platform/pdb/kdb_model.h"
#include "tsm/tdb/tdb_models.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

namespace {

using TDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;
// Writes timing netlists and their stores to persistence streams or archive files, reads them back
// and compares the two sides. Most netlist tests fill the fixture's netlist with build() and send
// it either through an archive with round_trip() or through memory with write_stream() and
// read_stream(). A netlist read back has no terminals until it is bound to an atom netlist again,
// so comparisons of terminals come after that call. Other tests damage the bytes and expect a
// persistence error and no netlist. The last tests transfer small containers, name links and
// per-corner stores directly through segments.
constexpr PDB_XFR_PTR_FUNC NETLIST_XFR = &pdb_xfr_ptr_func<TDB_SEGMENT, TDB_NETLIST>;

// Memory only: neither the terminal links nor the post-processing of the archive path take part.
// The value of `kinds` decides the layout of the stream, so the same value must be given to
// read_stream.
std::vector<std::uint8_t> write_stream(TDB_NETLIST* netlist, bool kinds) {
    return pdb_write_stream(NETLIST_XFR, netlist, kinds, "tdb");
}
std::unique_ptr<TDB_NETLIST> read_stream(const std::vector<std::uint8_t>& bytes, bool kinds) {
    return pdb_read_stream<TDB_NETLIST>(NETLIST_XFR, bytes, kinds, "tdb");
}

// The node pointers below refer to nodes owned by the fixture's netlist and stay null until
// build() has run. Helpers that use them, such as expect_same, therefore need build() first.
class TdbNetlistPdb : public tdb_test::TDB_ATOM_FIXTURE_T<PDB_ARCHIVE_TEST_FIXTURE> {
  protected:
    TdbNetlistPdb() : TDB_ATOM_FIXTURE_T("tdb_netlist_pdb") {}

    // A netlist with pins, a buried node, edges, a freed node id, an empty
    // cell slot and an entry in every map and owned store.
    void build() {
        d = tdb.create_node(d_b);
        q = tdb.create_node(TDB_NODE_OBJ_COMB, q_a);
        // Created between two nodes that stay, so that deleting it further down leaves a hole
        // inside the id range and an entry in the free list, not just a shorter table.
        TDB_NODE* gone = tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_a, iname("top|ff_a"), "gone");
        buried = tdb.create_buried_node(TDB_NODE_OBJ_REG, ff_a, iname("top|ff_a"), "lat");
        bus = tdb.create_node(TDB_NODE_OBJ_COMB, bus_out);
        pin = tdb.create_node(TDB_NODE_OBJ_PIN, port_out);
        tdb.delete_node(gone, true);
        TDB_EDGE* ic = tdb.create_edge_internal(q, d, TDB_EDGE_FANIN_SYNCH, -1);
        ic->set_delay_element(TDB_IC);
        tdb.create_edge_internal(buried, q, TDB_EDGE_FANIN_SYNCH, -1);
        tdb.create_edge_internal(pin, buried, TDB_EDGE_FANIN_CLOCK, -1);
        tdb.m_name = "top";
        tdb.m_device_name = "part";
        tdb.m_timing_model = "slow";
        tdb.m_hold_multicycle_default_one = true;
        // The id is above 2147483647, so its top bit has to survive the transfer for the later
        // lookup by the same number to succeed.
        tdb.register_node_with_re_gid(pin, 0x80000007u);
        // Two entries in this order are relied on elsewhere: expect_same looks for the value 60
        // under key 6, and the damage test turns the last key, 6, into a second 5.
        tdb.m_edge_to_re_hop_override.insert_impl(5, 50);
        tdb.m_edge_to_re_hop_override.insert_impl(6, 60);
        tdb.m_design_snapshot_mgr->insert_snapshot("fit", "3");
        // One value is positive and one negative, so a lost sign shows in the comparison.
        tdb.m_jitter_info_mgr->insert_jitter_for_node(buried, TDB_JITTER_INFO("PLLJ", "LOW_FREQ", 17, -17));
        TDB_PLL_CLOCK_INFO pll;
        // The first period names edge 0, the second uses -1 for no edge and leaves its frequency
        // at the default. Both forms have to come back.
        pll.m_in_clk_period_vec.push_back(TDB_EDGE_CDB_TSM_DELAY_FREQ{0, 1000, BIG_FREQUENCY(1000000)});
        pll.m_in_clk_period_vec.push_back(TDB_EDGE_CDB_TSM_DELAY_FREQ{-1, 2000, BIG_FREQUENCY()});
        tdb.m_pll_clock_info_mgr->add_pll_clk_info(pin, pll);
        tdb.m_convert_latches_log->add(static_cast<unsigned>(buried->m_id), TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
    }

    // Writes through the archive as the netlist manager does, and reads back.
    std::unique_ptr<TDB_NETLIST> round_trip() {
        PDB_ARCHIVE archive;
        archive.open((m_dir / "design").string().c_str());
        // The terminal links are collected before the write because they are what the stream
        // carries in place of terminal pointers. Post-processing after the write drops them again,
        // which the check on the empty list confirms.
        EXPECT_TRUE(tdb.init_tdb_cdb_links());
        pdb_write_ptr(archive, "", ".tdb", NETLIST_XFR, &tdb, 32768, 3, CLW_COMPRESSION_DEFAULT);
        tdb.post_process_after_pdb_write();
        EXPECT_TRUE(tdb.m_pdb_iterm_links.empty());
        TDB_NETLIST* copy = nullptr;
        pdb_read_ptr(archive, "", ".tdb", NETLIST_XFR, copy, nullptr, __FILE__, __LINE__, "TDB");
        // An ASSERT macro cannot be used in a function that returns a value, so a failed read is
        // recorded here and null is handed on. Callers assert on the result before they use it.
        EXPECT_NE(copy, nullptr);
        // Part of reading, not an extra: this step checks cell names in gate-level mode and sets
        // m_structure_changed, which later checks look at.
        if (copy != nullptr) copy->post_process_after_pdb_read();
        return std::unique_ptr<TDB_NETLIST>(copy);
    }

    // The members of `a` and `b` in their stored sense; cell and atom ids of
    // `b` through `atom_id` (identity when the atoms kept their ids).
    void expect_same(const TDB_NETLIST& a, const TDB_NETLIST& b, const std::function<int(int)>& atom_id) {
        // A failed ASSERT in this helper ends the helper alone, and the calling test goes on. The
        // argument `a` is the netlist that was written and `b` the one read back.
        EXPECT_EQ(a.m_name, b.m_name);
        EXPECT_EQ(a.m_device_name, b.m_device_name);
        EXPECT_EQ(a.m_timing_model, b.m_timing_model);
        EXPECT_EQ(a.m_dev_family_enum, b.m_dev_family_enum);
        EXPECT_EQ(a.m_hold_multicycle_default_one, b.m_hold_multicycle_default_one);
        EXPECT_EQ(a.m_in_sgate_mode, b.m_in_sgate_mode);
        ASSERT_EQ(a.get_node_id_space(), b.get_node_id_space());
        // Freed ids are handed out again, so with equal free lists both netlists give the next
        // created nodes the same ids.
        EXPECT_EQ(a.m_nodes.get_free_list(), b.m_nodes.get_free_list());
        for (int id = 0; id < a.get_node_id_space(); ++id) {
            SCOPED_TRACE("node " + std::to_string(id));
            const TDB_NODE* x = a.get_node(id);
            const TDB_NODE* y = b.get_node(id);
            // Holes must be in the same places: either both sides have a node under this id or
            // neither has.
            ASSERT_EQ(x == nullptr, y == nullptr);
            if (x == nullptr) continue;
            EXPECT_EQ(x->m_flags, y->m_flags);
            // The mapping also receives the cell id of nodes created with cell -1, such as the far
            // node of one test, so a mapping passed here has to accept that value.
            EXPECT_EQ(atom_id(x->m_cell_id), y->m_cell_id);
            EXPECT_EQ(x->m_fanin_edges.m_first_edge, y->m_fanin_edges.m_first_edge);
            EXPECT_EQ(x->m_fanout_edges.m_first_edge, y->m_fanout_edges.m_first_edge);
            // Dereferencing makes typeid report the dynamic class, so a record that came back as
            // its base class is caught.
            EXPECT_EQ(typeid(*x->get_info()), typeid(*y->get_info()));
            EXPECT_EQ(x->get_iname(), y->get_iname());
            // Terminals are compared by address, which holds only while both netlists are bound to
            // the same atom netlist.
            EXPECT_EQ(x->get_info()->get_iterm(), y->get_info()->get_iterm());
            EXPECT_EQ(x->get_info()->get_oterm(), y->get_info()->get_oterm());
            // Each node builds its name with its own netlist, so this also exercises the
            // references by which the copy finds its cells.
            EXPECT_EQ(x->get_string_name(&a), y->get_string_name(&b));
        }
        ASSERT_EQ(a.get_edge_id_space(), b.get_edge_id_space());
        for (int id = 0; id < a.get_edge_id_space(); ++id) {
            const TDB_EDGE* x = a.get_edge(id);
            const TDB_EDGE* y = b.get_edge(id);
            ASSERT_EQ(x == nullptr, y == nullptr);
            if (x == nullptr) continue;
            EXPECT_EQ(x->m_flags, y->m_flags);
            EXPECT_EQ(x->m_src_node, y->m_src_node);
            EXPECT_EQ(x->m_dst_node, y->m_dst_node);
            EXPECT_EQ(x->m_fanin_next_edge, y->m_fanin_next_edge);
        }
        // The walk follows the slots of `a`, because the same cell may sit under another id in `b`
        // and is looked up there through the mapping.
        for (std::size_t i = 0; i < a.m_atom_id_to_cell.size(); ++i) {
            const TDB_NETLIST_CELL* x = a.m_atom_id_to_cell[i];
            if (x == nullptr) continue;
            const TDB_NETLIST_CELL* y = b.get_cell_from_atom_id(atom_id(static_cast<int>(i)));
            ASSERT_NE(y, nullptr);
            EXPECT_EQ(x->get_nodes(), y->get_nodes());
            EXPECT_EQ(x->get_first_output(), y->get_first_output());
            EXPECT_EQ(x->get_first_buried(), y->get_first_buried());
            EXPECT_EQ(x->get_info()->get_iname(), y->get_info()->get_iname());
        }
        // The two lines test both directions of the map, from routing id to node and from node
        // back to routing id. The lookups are not guarded, so the entry made by build() has to be
        // there.
        EXPECT_EQ(b.get_node_for_re_gid(0x80000007u)->m_id, a.get_node_for_re_gid(0x80000007u)->m_id);
        EXPECT_EQ(b.get_re_gid_for_node(b.get_node_for_re_gid(0x80000007u)), 0x80000007u);
        EXPECT_EQ(b.m_edge_to_re_hop_override.size(), 2u);
        EXPECT_EQ(b.m_edge_to_re_hop_override.find(6)->second, 60);
        ASSERT_NE(b.m_design_snapshot_mgr->get_snapshot("fit"), nullptr);
        EXPECT_EQ(*b.m_design_snapshot_mgr->get_snapshot("fit"), "3");
        EXPECT_EQ(b.m_jitter_info_mgr->m_node_to_jitter_map.at(buried->m_id).at(0),
                  TDB_JITTER_INFO("PLLJ", "LOW_FREQ", 17, -17));
        ASSERT_EQ(b.m_pll_clock_info_mgr->m_pll_clk_info_hash.size(), 1u);
        EXPECT_EQ(b.m_pll_clock_info_mgr->m_pll_clk_info_hash[0].first, pin->m_id);
        const TDB_PLL_CLOCK_INFO& pll = b.m_pll_clock_info_mgr->m_pll_clk_info_hash[0].second;
        ASSERT_EQ(pll.m_in_clk_period_vec.size(), 2u);
        EXPECT_EQ(pll.m_in_clk_period_vec.at(0).m_frequency, BIG_FREQUENCY(1000000));
        // The value -1 must come back as it was, not as an edge id.
        EXPECT_EQ(pll.m_in_clk_period_vec.at(1).m_edge_id, -1);
        EXPECT_EQ(b.m_pll_clock_info_mgr->m_edge_id_to_pll_clk_info_index_hash,
                  a.m_pll_clock_info_mgr->m_edge_id_to_pll_clk_info_index_hash);
        EXPECT_EQ(b.m_convert_latches_log->get_operation_for(static_cast<unsigned>(buried->m_id)),
                  TDB_CONVERT_LATCHES_LUT_LATCH_CONVERTED);
        // Corners are stored apart: the manager read back has none and knows its netlist.
        EXPECT_EQ(b.get_corner_mgr()->get_netlist(), &b);
        // The back pointer must name the copy. If it still led to the written netlist, the hop
        // store would work on the wrong object.
        EXPECT_EQ(b.m_re_hop_mgr->m_netlist, &b);
    }

    TDB_NODE* d = nullptr;
    TDB_NODE* q = nullptr;
    TDB_NODE* buried = nullptr;
    TDB_NODE* bus = nullptr;
    TDB_NODE* pin = nullptr;
};

// The hop store goes with the netlist: its trees read back and its terms
// are bound again when the netlist's terminals are.
TEST_F(TdbNetlistPdb, HopTreesReadBackWithTheirTermsBoundAgain) {
    build();
    TDB_RE_HOP_MANAGER& hops = *tdb.m_re_hop_mgr;
    const int root = hops.create_re_hop(5, CDB_NON_UNATE, TDB_ILLEGAL_ID);
    hops.set_oterm_for_re_hop(q_a, root);
    // The inner call runs before the outer one, so the middle hop gets id 1 and the leaf id 2,
    // after the root with id 0. The later check reads hop 1 by that number and expects 0x80000003.
    const int leaf = hops.create_re_hop(6, CDB_NON_UNATE, hops.create_re_hop(0x80000003u, CDB_NON_UNATE, root));
    hops.set_re_hop_for_iterm(d_b, leaf);
    hops.m_re_delays_are_sparse = true;
    std::unique_ptr<TDB_NETLIST> copy = round_trip();
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(tdb.m_re_hop_mgr->m_pdb_iterm_links.empty());  // dropped after the write
    CDB_RE_ROUTING routing;
    // One call on the netlist binds its own terminals and those of the hop store. The hop ids are
    // compared with the ones from before the write, so ids must not shift on reading.
    copy->update_cell_ids_and_initialize_iterm_oterm_pointers(&netlist, routing);
    const TDB_RE_HOP_MANAGER& back = *copy->m_re_hop_mgr;
    EXPECT_EQ(back.m_netlist, copy.get());
    EXPECT_EQ(back.get_re_hop_for_oterm(q_a), root);
    EXPECT_EQ(back.get_re_hop_for_iterm(d_b), leaf);
    EXPECT_EQ(back.get_iterm_for_re_hop(leaf), d_b);
    EXPECT_EQ(back.get_forest().get_node(1).m_gid, 0x80000003u);
    EXPECT_TRUE(back.m_re_delays_are_sparse);
}

TEST_F(TdbNetlistPdb, ReadBackAndBoundToTheSameAtoms) {
    build();
    // A node far out leaves the page between without records.
    tdb.create_node(TDB_NODE_OBJ_COMB, new STA_BURIED_NODE_INFO("far"), -1, true, 600);
    // The page has to be absent before the write, or finding it absent in the copy would say
    // nothing about how gaps are stored.
    ASSERT_FALSE(tdb.m_nodes.page_exists_at_index(300));
    std::unique_ptr<TDB_NETLIST> copy = round_trip();
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->m_nodes.page_exists_at_index(300));
    EXPECT_TRUE(copy->m_nodes.page_exists_at_index(600));
    // This flag is set by the post-processing inside round_trip.
    EXPECT_TRUE(copy->m_structure_changed);
    EXPECT_EQ(copy->m_atom_id_to_cell.size(), tdb.m_atom_id_to_cell.size());  // empty slots kept
    EXPECT_EQ(copy->m_pdb_iterm_links.size(), 1u);                            // d's terminal
    // Before re-binding records have no terminals and cells no atoms.
    EXPECT_EQ(copy->get_node(d->m_id)->get_info()->get_iterm(), nullptr);
    CDB_RE_ROUTING routing;
    // Binding consumes the stored links, so they may be cleared only afterwards. Cleared first,
    // the copy would have no record of which terminal belongs to which node.
    copy->update_cell_ids_and_initialize_iterm_oterm_pointers(&netlist, routing);
    copy->clear_tdb_cdb_links();
    // The copy was bound to the very atoms it was written from, so ids map to themselves.
    expect_same(tdb, *copy, [](int id) { return id; });
    EXPECT_EQ(copy->get_tdb_node_from_iterm(d_b)->m_id, d->m_id);
    EXPECT_EQ(copy->get_tdb_node_from_oterm(bus_out)->m_id, bus->m_id);
}

TEST_F(TdbNetlistPdb, ReboundToARenumberedAtomNetlist) {
    build();
    std::unique_ptr<TDB_NETLIST> copy = round_trip();
    ASSERT_NE(copy, nullptr);
    // The same design made again: the same names, new atoms with new ids, in another order.
    CDB_ATOM_NETLIST again;
    again.set_namespace(ns.get());
    const auto add = [&](CDB_ATOM_NODE* atom, const char* name) {
        return cdb_atom_test::add_named_atom(again, *ns, atom, name);
    };
    // The order of creation decides the new ids. It is chosen so that ff_a gets another id than
    // before, which an assertion below makes sure of.
    CDB_ATOM_NODE* port2 = add(new tdb_test::WYS_ATOM(CDB_ATOM_BOUNDARY_PORT_ENUM, true), "p");
    CDB_ATOM_NODE* ram_2 = add(new tdb_test::WYS_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM), "ram");
    CDB_ATOM_NODE* ff_b2 = add(tdb_test::make_ff(), "ff_b");
    CDB_ATOM_NODE* ff_a2 = add(tdb_test::make_ff(), "ff_a");
    CDB_ATOM_OTERM* port_out2 = port2->create_output_term(DB_OPORT_DATAOUT);
    port2->set_output_term_by_type(port_out2, DB_OPORT_DATAOUT, 0);
    // The index 3 must agree with the stored bus node, whose name is expected to end in [3] after
    // binding.
    CDB_ATOM_OTERM* bus_out2 = cdb_atom_test::add_bus_output(ram_2, 3);
    // A link to an atom that is gone (ram2 is not made again) is skipped.
    TDB_CDB_LINK_TO_ITERM gone;
    gone.atom_guid.set_iname(iname("top|ram2"));
    // The index lies far outside the node range, so the link has to be skipped because its atom is
    // not found, before the index is used to reach a node.
    gone.tdb_index = 999;
    copy->m_pdb_iterm_links.push_back(gone);
    CDB_RE_ROUTING routing;
    copy->update_cell_ids_and_initialize_iterm_oterm_pointers(&again, routing);
    copy->clear_tdb_cdb_links();

    // Maps the old atom ids to the new ones by matching names, for example from ff_a to ff_a2.
    const std::map<int, int> new_ids = {
        {static_cast<int>(ff_a->get_id()), static_cast<int>(ff_a2->get_id())},
        {static_cast<int>(ff_b->get_id()), static_cast<int>(ff_b2->get_id())},
        {static_cast<int>(ram->get_id()), static_cast<int>(ram_2->get_id())},
        {static_cast<int>(port->get_id()), static_cast<int>(port2->get_id())},
    };
    // If the id had stayed the same, the checks below would pass even when no cell was moved.
    ASSERT_NE(new_ids.at(static_cast<int>(ff_a->get_id())), static_cast<int>(ff_a->get_id()));
    const TDB_NETLIST_CELL* cell = copy->get_cell_from_atom_id(static_cast<int>(ff_a2->get_id()));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->get_cell_id(), static_cast<int>(ff_a2->get_id()));
    EXPECT_EQ(cell->get_info()->get_atom(), ff_a2);
    // The cell has left its old slot. The new atoms must not reuse the old id of ff_a, because the
    // cell of such an atom would then be found here.
    EXPECT_EQ(copy->get_cell_from_atom_id(static_cast<int>(ff_a->get_id())), nullptr);
    EXPECT_EQ(copy->get_node(buried->m_id)->m_cell_id, static_cast<int>(ff_a2->get_id()));
    // The terminal is a new object, so the link can have found it only by atom name, port type and
    // index, not by address.
    EXPECT_EQ(copy->get_tdb_node_from_iterm(ff_b2->get_input_term_by_type(DB_IPORT_DATAIN, 0))->m_id, d->m_id);
    EXPECT_EQ(copy->get_tdb_node_from_oterm(bus_out2)->m_id, bus->m_id);
    EXPECT_EQ(copy->get_tdb_node_from_oterm(port_out2)->m_id, pin->m_id);
    EXPECT_EQ(copy->get_node(bus->m_id)->get_string_name(copy.get()), "top|ram|portadataout[3]");
}

TEST_F(TdbNetlistPdb, ACellWhoseAtomIsGoneStopsTheRebinding) {
    build();
    std::unique_ptr<TDB_NETLIST> copy = round_trip();
    ASSERT_NE(copy, nullptr);
    CDB_ATOM_NETLIST without_ff_b;
    without_ff_b.set_namespace(ns.get());
    // Just ff_a is made again, so the atoms ram and p are absent too. The expected text names
    // ff_b, which means that its cell has to be the first one met without an atom.
    cdb_atom_test::add_named_atom(without_ff_b, *ns, tdb_test::make_ff(), "ff_a");
    CDB_RE_ROUTING routing;
    MSG_EXPECT_INTERNAL_ERROR(copy->update_cell_ids_and_initialize_iterm_oterm_pointers(&without_ff_b, routing), "TDB",
                              "Atom top|ff_b exists in TDB_NETLIST but not CDB_ATOM_NETLIST");
}

TEST_F(TdbNetlistPdb, EveryRecordClassReadsBackAsItself) {
    HDB_INSTANCE_NAME* name = iname("top|ff_a");
    // Gives the record a name, adds it as a node without a cell and returns the node id, by which
    // original and copy are matched later. The netlist owns the record from then on.
    const auto add = [&](STA_NODE_INFO* info) {
        info->set_iname(name);
        return tdb.create_node(TDB_NODE_OBJ_COMB, info, -1, false, 0)->m_id;
    };
    auto* mock = new TDB_MOCK_NODE_INFO;
    // Name and type are set to values that differ from those expected in the copy, so that the
    // checks at the end show that neither is stored.
    mock->set_name("mock");
    mock->set_sta_type(TDB_PORT_TYPE);
    auto* syn_in = new TDB_SYN_SIMPLE_IPIN_INFO;
    syn_in->set_pin_suffix("D");
    syn_in->set_input_port_type(DB_IPORT_DATAIN);
    // A terminal is set here on purpose: it must be null after the read, since the stream holds no
    // terminal pointers and no links were collected.
    syn_in->set_iterm(d_b);
    auto* syn_out = new TDB_SYN_SIMPLE_OPIN_INFO;
    syn_out->set_pin_suffix("Q");
    syn_out->set_output_port_type(DB_OPORT_REGOUT);
    auto* syn_port = new TDB_SYN_SIMPLE_PORT_INFO;
    syn_port->set_input_port_type(DB_IPORT_DATAIN);
    syn_port->set_output_port_type(DB_OPORT_DATAOUT);
    // Initializers in braces run from left to right, so the order of the list is the order of
    // creation and ids[0] is the mock record.
    const int ids[] = {
        add(mock),
        add(syn_in),
        add(syn_out),
        add(syn_port),
        add(new TDB_SYN_SIMPLE_BURIED_INFO),
        add(new TDB_ASCII_BURIED_INFO(&tdb, "top|ff_b")),
        add(new TDB_ASCII_IPIN_INFO("In")),
        add(new TDB_ASCII_OPIN_INFO(&tdb, "Out", "top|ff_b")),
        add(new STA_BURIED_NODE_INFO("b")),
    };
    auto* syn_cell = new TDB_STA_SYN_SIMPLE_CELL_INFO;
    syn_cell->m_wys_type = CDB_WYSIWYG_WYVERNEL_FF_ENUM;
    syn_cell->m_sgate_type = 2;
    syn_cell->m_is_potential_clock = true;
    syn_cell->set_iname(name);
    // The cell number 3 is chosen by the test and belongs to no atom. The copy is never bound, so
    // no atom is needed.
    tdb.insert_cell(new TDB_NETLIST_CELL(3, syn_cell));
    std::string text_name = "top|ram";
    auto* text_cell = new TDB_NETLIST_CELL(&tdb, text_name);
    // This constructor takes no id, and the table is ordered by cell id, so the id must be set
    // before the cell is inserted.
    text_cell->set_cell_id(5);
    tdb.insert_cell(text_cell);

    const std::unique_ptr<TDB_NETLIST> copy = read_stream(write_stream(&tdb, true), true);
    ASSERT_NE(copy, nullptr);
    for (const int id : ids) {
        const TDB_NODE_INFO* x = tdb.get_node(id)->get_info();
        const STA_NODE_INFO* y = copy->get_node(id)->get_info()->cast_to_sta_info();
        SCOPED_TRACE(typeid(*x).name());
        ASSERT_NE(y, nullptr);
        EXPECT_EQ(typeid(*x), typeid(*y));
        EXPECT_EQ(y->get_iterm(), nullptr);  // terminals come back only by relinking
        // The mock record is left out here because its name and type do not come back; it has its
        // own checks after the loop.
        if (dynamic_cast<const TDB_MOCK_NODE_INFO*>(x) == nullptr) {
            EXPECT_EQ(y->get_iname(), x->get_iname());
            EXPECT_EQ(y->get_sta_type(), x->cast_to_sta_info()->get_sta_type());
            EXPECT_EQ(y->get_input_port_type(), x->cast_to_sta_info()->get_input_port_type());
            EXPECT_EQ(y->get_output_port_type(), x->cast_to_sta_info()->get_output_port_type());
            std::string a, b;
            x->cast_to_sta_info()->get_buried_suffix(a);
            y->get_buried_suffix(b);
            EXPECT_EQ(a, b);
            // A pin suffix is compared for input and output pins only. Both strings are
            // overwritten, so the buried suffixes from above do not matter.
            if (y->get_sta_type() == TDB_IPIN_TYPE || y->get_sta_type() == TDB_OPIN_TYPE) {
                x->cast_to_sta_info()->get_pin_suffix(a);
                y->get_pin_suffix(b);
                EXPECT_EQ(a, b);
            }
        }
    }
    // The name and type of a mock record are not stored.
    const auto* mock_back = dynamic_cast<const TDB_MOCK_NODE_INFO*>(copy->get_node(ids[0])->get_info());
    ASSERT_NE(mock_back, nullptr);
    EXPECT_EQ(mock_back->m_name, "");
    EXPECT_EQ(mock_back->get_sta_type(), TDB_BURIED_TYPE);

    const auto* syn_back = dynamic_cast<TDB_STA_SYN_SIMPLE_CELL_INFO*>(copy->get_cell_from_atom_id(3)->get_info());
    ASSERT_NE(syn_back, nullptr);
    EXPECT_EQ(syn_back->get_wys_type(), CDB_WYSIWYG_WYVERNEL_FF_ENUM);
    EXPECT_EQ(syn_back->get_sgate_type(), 2u);
    EXPECT_TRUE(syn_back->is_potential_clock());
    EXPECT_EQ(syn_back->get_iname(), name);
    // The test sets no atom type. The record read back still has to give a real one and not the
    // end value of the enumeration.
    EXPECT_NE(syn_back->get_atom_type(), dsym_get_max_cdb_atom_basic_type());
    TDB_CELL_INFO* text_back = copy->get_cell_from_atom_id(5)->get_info();
    ASSERT_NE(text_back->cast_to_ascii_cell_info(), nullptr);
    EXPECT_EQ(text_back->get_full_string_name(), "top|ram");
}

TEST_F(TdbNetlistPdb, EmptyNetlistsAndAbsentStores) {
    std::unique_ptr<TDB_NETLIST> copy = round_trip();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_node_id_space(), 0);
    EXPECT_TRUE(copy->m_atom_id_to_cell.empty());
    EXPECT_EQ(copy->m_re_gid_to_tdb_node_hash.size(), 0u);
    EXPECT_TRUE(copy->get_corner_mgr()->get_corners().empty());

    // A store the netlist does not hold reads back absent.
    delete std::exchange(tdb.m_jitter_info_mgr, nullptr);
    copy = read_stream(write_stream(&tdb, true), true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_jitter_info_mgr, nullptr);
    EXPECT_NE(copy->m_convert_latches_log, nullptr);
}

TEST_F(TdbNetlistPdb, GateLevelNetlistsNeedNamedCells) {
    tdb.m_in_sgate_mode = true;
    // The cast selects the constructor that takes an instance name, here a null one. The result is
    // a cell with id 7 and no name.
    tdb.insert_cell(new TDB_NETLIST_CELL(7, new TDB_STA_CELL_INFO(static_cast<HDB_INSTANCE_NAME*>(nullptr))));
    // Writing the stream does not itself refuse the nameless cell. The check sits in the
    // post-processing, so the bytes can be used for the reading side below.
    const std::vector<std::uint8_t> stream = write_stream(&tdb, true);
    // Adds an empty link, so that the list can be seen to become empty although the check ends in
    // an error.
    tdb.m_pdb_iterm_links.resize(1);
    MSG_EXPECT_INTERNAL_ERROR(tdb.post_process_after_pdb_write(), "TDB",
                              "TDB_NETLIST_CELL id 7 has no iname on PDB write");
    EXPECT_TRUE(tdb.m_pdb_iterm_links.empty());  // the links went first
    std::unique_ptr<TDB_NETLIST> copy = read_stream(stream, true);
    ASSERT_NE(copy, nullptr);
    // Cleared so that the last check on this flag shows that post-processing sets it.
    copy->m_structure_changed = false;
    MSG_EXPECT_INTERNAL_ERROR(copy->post_process_after_pdb_read(), "TDB",
                              "TDB_NETLIST_CELL id 7 has no iname on PDB read");
    // Outside gate-level mode neither check runs.
    copy->m_in_sgate_mode = false;
    copy->post_process_after_pdb_read();
    EXPECT_TRUE(copy->m_structure_changed);
    tdb.m_in_sgate_mode = false;
    tdb.post_process_after_pdb_write();
}

TEST_F(TdbNetlistPdb, DamagedStreamsEndTheReadWithoutANetlist) {
    build();
    const std::vector<std::uint8_t> kinds_stream = write_stream(&tdb, true);
    const std::vector<std::uint8_t> plain_stream = write_stream(&tdb, false);
    // The tokens come from the stream with transfer kinds, yet each one also holds its offset in
    // the plain stream, so one table of damages serves both forms.
    const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(kinds_stream);
    // A row names a record class, a transfer kind and a position among the values of that kind;
    // negative positions count from the end. In the override map -1 is the value 60 and -2 the key
    // 6. With 10 integers per edge, position 15 is the sixth integer of edge 1, and setting it to
    // 1 makes that edge its own successor.
    const PDB_STREAM_DAMAGE rows[] = {
        // The override map holds 5 and 6 in that order: its last key made the first.
        {"repeated map key", "TDB_NETLIST", 0, PDB_XFR_INT32, -2, false, pdb_set(5)},
        {"cell table count huge", "TDB_NETLIST", 0, PDB_XFR_ENUM32, 5, true, pdb_set(0x3fffffff)},
        // The page of edges: 10 integers and a float per edge.
        {"edge source of another node", "TDB_EDGE", 0, PDB_XFR_INT32, 2, false, pdb_plus(1)},
        {"fan-in chain into itself", "TDB_EDGE", 0, PDB_XFR_INT32, 15, false, pdb_set(1)},
        {"cell in a slot of another id", "TDB_NETLIST_CELL", 0, PDB_XFR_INT32, 0, false, pdb_plus(1)},
        {"cell blocks past its list", "TDB_NETLIST_CELL", 0, PDB_XFR_INT32, -1, false, pdb_plus(9)},
    };
    for (const PDB_STREAM_DAMAGE& row : rows) {
        pdb_check_damaged_streams(kinds_stream, plain_stream, tokens, row,
                                  [&](const std::vector<std::uint8_t>& stream, bool kinds) {
                                      std::unique_ptr<TDB_NETLIST> copy;
                                      // The assignment takes place only if the read returns. After
                                      // an error the pointer is still null, which is what the next
                                      // two checks expect together.
                                      const std::string text = pdb_error_of([&] { copy = read_stream(stream, kinds); });
                                      EXPECT_FALSE(text.empty());
                                      EXPECT_EQ(copy, nullptr);
                                  });
    }

    // Every single damaged byte either reads or fails as a persistence error.
    for (std::size_t at = 0; at < plain_stream.size(); ++at) {
        std::vector<std::uint8_t> stream = plain_stream;
        // The mask is not zero, so the byte changes whatever it was: 0x00 becomes 0x5a and 0x5a
        // becomes 0x00.
        stream[at] ^= 0x5a;
        SCOPED_TRACE(at);
        // Both outcomes are accepted, because some bytes, such as letters of a name, can change
        // without breaking the structure. A netlist that does read is destroyed at once, so its
        // destructor is tested on altered contents too. Each byte costs a whole read, so a larger
        // build() makes this loop noticeably slower.
        pdb_error_if_any([&] { read_stream(stream, false); });
    }
}

// Model files whose sizes and CRCs agree but whose stream names one cell in
// two slots of the cell table. The model handler refuses each as a damaged
// archive, and the netlist it was reading frees every cell once.
TEST_F(TdbNetlistPdb, ACellInTwoSlotsIsRefusedAndFreedOnce) {
    build();
    KDB_PDB_MODEL_HANDLER<TDB_NETLIST, CLW_COMPRESSION_DEFAULT> handler("tdb", "tdb");
    KDB_PATH path;
    path.set_name("timing_netlist");
    const std::string file = (m_dir / "timing_netlist.tdb").string();
    // Reads the file through the handler and expects no model and exactly one message that speaks
    // of a corrupt archive. The capture buffer is emptied first, and the message text is returned
    // for closer checks.
    const auto refusal = [&] {
        msg_capture_clear();
        const std::unique_ptr<KDB_MODEL> model(handler.read_model_from_file(path, KDB_FILE(file)));
        EXPECT_EQ(model, nullptr);
        const std::vector<MSG_CAPTURED_MESSAGE> posted = msg_capture_messages();
        EXPECT_EQ(posted.size(), 1u);
        // The size check above does not stop the test, so an empty list is handled here before the
        // first element is read.
        const std::string text = posted.empty() ? std::string() : posted[0].text;
        EXPECT_NE(text.find("corrupt"), std::string::npos) << text;
        return text;
    };

    // Written so: the writer stores the cell once and the later slot as a
    // reference to it, so the stream is whole and only the table is wrong.
    std::vector<TDB_NETLIST_CELL*>& cells = tdb.m_atom_id_to_cell;
    // Collects the occupied slots in ascending order, so used[0] is the earlier slot and used[1]
    // the later one that will repeat its cell.
    std::vector<std::size_t> used;
    for (std::size_t slot = 0; slot < cells.size(); ++slot)
        if (cells[slot] != nullptr) used.push_back(slot);
    ASSERT_GE(used.size(), 2u);
    // The table holds the only pointer to this cell that the test can restore, so it is kept here
    // while the slot points to the other cell.
    TDB_NETLIST_CELL* const own = cells[used[1]];
    cells[used[1]] = cells[used[0]];
    KDB_PDB_MODEL<TDB_NETLIST> model(path, "tdb", &tdb);
    // The result is stored and asserted only after the table is repaired. An assertion that failed
    // here would leave the test at once, with one cell in two slots and another in none.
    const bool written = handler.write_model_to_file(&model, KDB_FILE(file), false);
    // The netlist is a member of the fixture, so the model must let go of it before the model is
    // destroyed.
    model.m_object = nullptr;
    cells[used[1]] = own;
    ASSERT_TRUE(written);
    const std::string text = refusal();
    EXPECT_NE(text.find("cell slot " + std::to_string(used[1]) + " holds the cell of slot " + std::to_string(used[0])),
              std::string::npos)
        << text;

    // A valid stream whose reference of a later slot is made one to the cell
    // of an earlier slot: what follows it in the stream no longer reads.
    const std::vector<std::uint8_t> kinds_stream = write_stream(&tdb, true);
    const std::vector<PDB_STREAM_TOKEN> tokens = pdb_stream_tokens(kinds_stream);
    // Objects are numbered in the order of their records, the netlist first.
    const auto class_of = [&](std::uint32_t number) {
        for (const PDB_STREAM_TOKEN& t : tokens)
            if (t.record == number) return t.record_class;
        return std::string();
    };
    std::vector<const PDB_STREAM_TOKEN*> cell_slots;
    for (const PDB_STREAM_TOKEN& t : tokens) {
        // Keeps only references made by the netlist's own record. A reference of 0 stands for an
        // empty slot and is passed over in the condition below.
        if (t.record != 1 || t.kind != PDB_XFR_REF) continue;
        const std::uint32_t number = pdb_peek<std::uint32_t>(kinds_stream, t.kinds_at);
        // The address stays valid because the token list is constant and does not grow any more.
        if (number != 0 && class_of(number).find("TDB_NETLIST_CELL") != std::string::npos) cell_slots.push_back(&t);
    }
    ASSERT_GE(cell_slots.size(), 2u);
    const std::uint32_t first_cell = pdb_peek<std::uint32_t>(kinds_stream, cell_slots[0]->kinds_at);
    for (const bool kinds : {true, false}) {
        SCOPED_TRACE(kinds ? "with transfer kinds" : "without transfer kinds");
        std::vector<std::uint8_t> stream = kinds ? kinds_stream : write_stream(&tdb, false);
        // The same object number is written in both forms, but at different offsets, since the
        // form with kinds has extra bytes before the values.
        pdb_poke<std::uint32_t>(stream, kinds ? cell_slots[1]->kinds_at : cell_slots[1]->plain_at, first_cell);
        // Packing again gives the file sizes and checksums that fit the altered stream, so the
        // refusal has to come from the contents and not from the file checks.
        set_file_bytes(file, pdb_file_pack_plain(stream, kinds));
        refusal();
    }
}

TEST_F(TdbNetlistPdb, TruncatedAndForeignArchives) {
    build();
    PDB_ARCHIVE archive;
    const std::string base = (m_dir / "design").string();
    archive.open(base.c_str());
    pdb_write_ptr(archive, "", ".tdb", NETLIST_XFR, &tdb, 32768, 3, CLW_COMPRESSION_DEFAULT);
    const std::vector<std::uint8_t> bytes = file_bytes(base + ".tdb");
    // Cuts the file in the middle, one byte before its end and after 8 bytes. Each round starts
    // from the full bytes kept in memory, not from the file shortened in the round before.
    for (const std::size_t keep : {bytes.size() / 2, bytes.size() - 1, std::size_t(8)}) {
        SCOPED_TRACE(keep);
        set_file_bytes(base + ".tdb", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + keep));
        TDB_NETLIST* copy = nullptr;
        const std::string text = pdb_error_of([&] { pdb_read_ptr(archive, "", ".tdb", NETLIST_XFR, copy); });
        EXPECT_NE(text.find("corrupt"), std::string::npos) << text;
        EXPECT_EQ(copy, nullptr);
    }
    // An archive of another root class.
    TDB_DESIGN_SNAPSHOT_MANAGER snapshots;
    // This archive is whole and differs only in the class of its root object, so the read has to
    // compare that class before it treats the object as a netlist.
    pdb_write_ptr(archive, "", ".tdb", &pdb_xfr_ptr_func<TDB_SEGMENT, TDB_DESIGN_SNAPSHOT_MANAGER>, &snapshots, 32768,
                  3, CLW_COMPRESSION_DEFAULT);
    TDB_NETLIST* copy = nullptr;
    const std::string text = pdb_error_of([&] { pdb_read_ptr(archive, "", ".tdb", NETLIST_XFR, copy); });
    EXPECT_NE(text.find("corrupt"), std::string::npos) << text;
    EXPECT_EQ(copy, nullptr);
}

// Sets of ints: ascending, appended at the end, a repeated value refused.
// (A reading segment hands its root transfer no object: the set to fill is
// the test's.)
std::set<int>* s_set = nullptr;
// Transfer functions are passed as plain function pointers and cannot capture anything, so the set
// is reached through the static pointer. It must be set before a segment runs this function.
void xfr_set(PDB_BASE_SEGMENT& segment, void*&) { *s_set << segment.as<TDB_SEGMENT>(); }
// Writes by hand the layout that the set transfer reads: the count, then the values inside a
// group. The count says 3, but the values 1, 4 and 4 make a set of only two.
void write_repeated(PDB_BASE_SEGMENT& segment, void*&) {
    std::uint32_t count = 3;
    segment.xfr_enum32(&count);
    segment.begin_group();
    for (int value : {1, 4, 4}) segment.xfr_int32(&value);
    segment.end_group();
}

TEST(TdbIntSetPdb, RepeatedValuesEndTheRead) {
    std::set<int> values = {3, -2, 9};
    s_set = &values;
    PDB_SEGMENT writer(true, "set");
    void* none = nullptr;
    writer.run(&xfr_set, none);
    std::vector<std::uint8_t> bytes = writer.take_payload();
    // Starts with a foreign value, so the comparison also shows that reading empties the set
    // first.
    std::set<int> back = {100};
    s_set = &back;
    PDB_SEGMENT reader(bytes.data(), bytes.size(), true, nullptr, "set");
    reader.run(&xfr_set, none);
    EXPECT_EQ(back, values);

    PDB_SEGMENT repeated(true, "set");
    repeated.run(&write_repeated, none);
    bytes = repeated.take_payload();
    PDB_SEGMENT bad(bytes.data(), bytes.size(), true, nullptr, "set");
    const std::string text = pdb_error_of([&] { bad.run(&xfr_set, none); });
    // After the read the set holds 1 and 4, so its size 2 differs from the stored count 3 and the
    // named condition fails.
    EXPECT_NE(text.find("size == (UINT)_set.size()"), std::string::npos) << text;
    // The pointer would otherwise go on naming a local set of this test after it has ended.
    s_set = nullptr;
}

// Multimaps of ints keep every entry, equal keys included; a count the
// stream cannot hold ends the read.
std::unordered_multimap<int, int>* s_multimap = nullptr;
void xfr_multimap(PDB_BASE_SEGMENT& segment, void*&) { *s_multimap << segment.as<TDB_SEGMENT>(); }
// Writes nothing after the count, so the reader must notice that the stream cannot hold so many
// entries, rather than reserve room for them.
void write_huge_count(PDB_BASE_SEGMENT& segment, void*&) {
    std::uint32_t count = 0x3ffffffe;
    segment.xfr_enum32(&count);
}

TEST(TdbIntMultimapPdb, EqualKeysReadBackAndImpossibleCountsEndTheRead) {
    std::unordered_multimap<int, int> values = {{3, 1}, {3, 2}, {-7, 0}};
    s_multimap = &values;
    PDB_SEGMENT writer(true, "multimap");
    void* none = nullptr;
    writer.run(&xfr_multimap, none);
    std::vector<std::uint8_t> bytes = writer.take_payload();
    std::unordered_multimap<int, int> back = {{100, 100}};
    s_multimap = &back;
    PDB_SEGMENT reader(bytes.data(), bytes.size(), true, nullptr, "multimap");
    reader.run(&xfr_multimap, none);
    // The iteration order of an unordered multimap is not fixed and may differ after a read.
    // Sorted pairs make the comparison independent of it and still count equal entries such as the
    // two under key 3.
    const auto sorted = [](const std::unordered_multimap<int, int>& m) {
        std::multiset<std::pair<int, int>> out(m.begin(), m.end());
        return out;
    };
    EXPECT_EQ(sorted(back), sorted(values));

    PDB_SEGMENT huge(true, "multimap");
    huge.run(&write_huge_count, none);
    bytes = huge.take_payload();
    PDB_SEGMENT bad(bytes.data(), bytes.size(), true, nullptr, "multimap");
    EXPECT_NE(pdb_error_of([&] { bad.run(&xfr_multimap, none); }), "");
    s_multimap = nullptr;
}

// Instance-name references find their name again by its path when the
// hierarchy was made anew (another process), and none without it.
TEST(TdbNameGuidPdb, NamesAreFoundAgainByTheirPath) {
    // Each call builds a new hierarchy with the same names, so two results have equal paths but
    // different name objects.
    const auto make = [] {
        HDB_NAMESPACE* ns = HDB_NAMESPACE::create("rev", "top");
        HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), "u|r", 0, 0, nullptr, true);
        return std::unique_ptr<HDB_NAMESPACE>(ns);
    };
    const auto find = [](const HDB_NAMESPACE& ns) {
        return ns.get_design_root(false)->find_in_descendants("top|u|r", false, HDB_SCOPE_HIERARCHY);
    };
    std::unique_ptr<HDB_NAMESPACE> first = make();
    TDB_CDB_LINK_TO_ITERM link;
    link.atom_guid.set_iname(find(*first));
    link.tdb_index = 4;
    PDB_SEGMENT writer(true, "link");
    void* p = &link;
    writer.run(&pdb_xfr_ptr_func<TDB_SEGMENT, TDB_CDB_LINK_TO_ITERM>, p);
    const std::vector<std::uint8_t> bytes = writer.take_payload();
    // Reads the same bytes anew on each call, so the outcome depends only on which hierarchy and
    // name manager exist at that moment. The caller owns the link returned.
    const auto read = [&bytes] {
        PDB_SEGMENT reader(bytes.data(), bytes.size(), true, nullptr, "link");
        void* q = nullptr;
        reader.run(&pdb_xfr_ptr_func<TDB_SEGMENT, TDB_CDB_LINK_TO_ITERM>, q);
        return std::unique_ptr<TDB_CDB_LINK_TO_ITERM>(static_cast<TDB_CDB_LINK_TO_ITERM*>(q));
    };
    EXPECT_EQ(read()->atom_guid.get_iname(), find(*first));  // the same process
    // From here on the name stored in `link` no longer exists. The bytes were taken before, and
    // `link` is not used again.
    first.reset();
    std::unique_ptr<HDB_NAMESPACE> second = make();
    EXPECT_EQ(read()->atom_guid.get_iname(), nullptr);  // no name manager to look in
    HDB_NAME_MGR mgr(second.get());
    // Makes the second hierarchy the one in which paths are looked up. The same bytes that gave no
    // name a moment ago now lead to its name object.
    HDB_NAME_MGR::set_current(&mgr);
    const std::unique_ptr<TDB_CDB_LINK_TO_ITERM> back = read();
    EXPECT_EQ(back->atom_guid.get_iname(), find(*second));
    EXPECT_EQ(back->tdb_index, 4);
    // The port type was never set on the link, so it comes back as the end value of the
    // enumeration, which marks it as unset.
    EXPECT_EQ(back->input_port_type, dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
    // The manager is a local object, so it must stop being the current one before it is destroyed.
    HDB_NAME_MGR::set_current(nullptr);
}

// The per-corner stores, written and read alone (corners are stored as
// models of their own).
template <class T>
std::unique_ptr<T> store_round_trip(T& store) {
    PDB_SEGMENT writer(true, "store");
    // The transfer takes its object through a reference to a void pointer, so a variable is needed
    // here. For reading it starts as null and afterwards holds the new object, which the caller
    // owns.
    void* p = &store;
    writer.run(&pdb_xfr_ptr_func<TDB_SEGMENT, T>, p);
    const std::vector<std::uint8_t> bytes = writer.take_payload();
    PDB_SEGMENT reader(bytes.data(), bytes.size(), true, nullptr, "store");
    void* q = nullptr;
    reader.run(&pdb_xfr_ptr_func<TDB_SEGMENT, T>, q);
    return std::unique_ptr<T>(static_cast<T*>(q));
}

TEST(TdbCornerStoresPdb, HopDelaysBorrowEntriesAndDetailedGraphsReadBack) {
    TDB_RE_HOP_DELAYS hops;
    // Creates the second page alone. Index 300 lies in it, while page 0 is left out so that the
    // gap can be checked after the read.
    hops.m_re_delays.create_page(1);
    hops.m_re_delays[300].m_max_rise_delay = 1.5e-10f;
    hops.m_re_iterm_slews.resize(2);
    hops.m_re_iterm_slews[1].min_fall = 2.0e-11f;
    hops.m_global_high_frequency_derate = 0.25f;
    const std::unique_ptr<TDB_RE_HOP_DELAYS> hops_back = store_round_trip(hops);
    ASSERT_NE(hops_back, nullptr);
    EXPECT_FALSE(hops_back->m_re_delays.page_exists_at_index(0));  // a missing page stays missing
    ASSERT_TRUE(hops_back->m_re_delays.page_exists_at_index(300));
    EXPECT_EQ(hops_back->m_re_delays[300].m_max_rise_delay, 1.5e-10f);
    // Index 301 was never assigned, so this is the initial value of an entry, stored along with
    // the rest of its page.
    EXPECT_EQ(hops_back->m_re_delays[301].m_max_rise_delay, -3.0e38f);
    ASSERT_EQ(hops_back->m_re_iterm_slews.size(), 2u);
    EXPECT_EQ(hops_back->m_re_iterm_slews[1].min_fall, 2.0e-11f);
    EXPECT_TRUE(hops_back->m_re_oterm_slews.empty());
    EXPECT_EQ(hops_back->m_global_high_frequency_derate, 0.25f);

    TDB_BORROW_DB borrow;
    borrow.add_clock({"clk0", 800, 0, 400});
    // The clock added first has index 0, so this one gets 1. The arrivals of node 4 are stored
    // under that index, and the lookups below use 1 as well.
    borrow.set_arrivals(4, borrow.add_clock({"clk", 1000, 0, 500}), {1, 2, 3, 4});
    borrow.m_entries[9];  // a node entry without clock entries
    const std::unique_ptr<TDB_BORROW_DB> borrow_back = store_round_trip(borrow);
    ASSERT_NE(borrow_back, nullptr);
    EXPECT_EQ(borrow_back->m_entries.size(), 2u);
    EXPECT_TRUE(borrow_back->m_entries.find(9)->second.empty());
    TDB_BORROW_DB::ARRIVALS values{};
    EXPECT_TRUE(borrow_back->get_arrivals(4, 1, values));
    EXPECT_EQ(values, (TDB_BORROW_DB::ARRIVALS{1, 2, 3, 4}));
    EXPECT_EQ(borrow_back->find_clock({"clk", 1000, 0, 500}), 1);
    EXPECT_EQ(borrow_back->find_clock({"clk0", 800, 0, 400}), 0);

    TDB_DETAILED_TIMING_MANAGER detailed;
    // A default graph is enough, since the checks look only at the number of entries and at key 3.
    detailed.m_detailed_graphs.insert_impl(3, TAPI_DETAILED_TIMING_GRAPH());
    const std::unique_ptr<TDB_DETAILED_TIMING_MANAGER> detailed_back = store_round_trip(detailed);
    ASSERT_NE(detailed_back, nullptr);
    EXPECT_EQ(detailed_back->m_detailed_graphs.size(), 1u);
    EXPECT_NE(detailed_back->m_detailed_graphs.find(3), detailed_back->m_detailed_graphs.end());
}

}  // namespace
