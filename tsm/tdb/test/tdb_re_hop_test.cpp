// Interconnect delays from routing hops, block-port nodes of a cell, the
// atom deletor, cell-delay interpolation and the output-node split.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/msg/test/msg_expect_internal_error.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_netlist_atom_deletor.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

namespace {

// A root hop bound to `oterm` (none when null), and a hop under `parent`.
[[maybe_unused]] int add_root_hop(TDB_RE_HOP_MANAGER& hops, const CDB_ATOM_OTERM* oterm,
                                  const TDB_GID_UNATENESS_PAIR& hop) {
    const int id = hops.create_re_hop(hop.m_gid, static_cast<CDB_UNATENESS_ENUM>(hop.m_unateness), TDB_ILLEGAL_ID);
    if (oterm != nullptr) hops.set_oterm_for_re_hop(oterm, id);
    return id;
}
[[maybe_unused]] int add_child_hop(TDB_RE_HOP_MANAGER& hops, int parent, const TDB_GID_UNATENESS_PAIR& hop) {
    return hops.create_re_hop(hop.m_gid, static_cast<CDB_UNATENESS_ENUM>(hop.m_unateness), parent);
}

using tdb_test::TDB_ATOM_FIXTURE;

// A register whose output is observable, or an I/O input buffer.
class KIND_ATOM : public tdb_test::WYS_ATOM {
  public:
    KIND_ATOM(CDB_ATOM_TYPE type, bool observable, bool ibuf)
        : WYS_ATOM(type), m_observable(observable), m_ibuf(ibuf) {}
    bool is_observable(DB_OUTPUT_PORT_TYPE) const override { return m_observable; }
    bool is_io_ibuf() const override { return m_ibuf; }
    bool is_ff() const override { return get_atom_type() == CDB_ATOM_WYVERNEL_FF_ENUM; }

  private:
    bool m_observable;
    bool m_ibuf;
};

// Values are in seconds, both maximum ones before both minimum ones; TdbReHop::delays returns
// picoseconds in the same order.
TDB_RE_HOP_DELAYS::RE_DELAY re_delay(float max_rise, float max_fall, float min_rise, float min_fall) {
    return TDB_RE_HOP_DELAYS::RE_DELAY{max_rise, max_fall, min_rise, min_fall};
}

// Sets up one interconnect edge q -> d, from q_a on ff_a to d_b on ff_b, and the hop tree root ->
// leaf that belongs to it. A third hop, other, is a root with no terminal, so only an override can
// lead to it.
class TdbReHop : public TDB_ATOM_FIXTURE {
  protected:
    TdbReHop() {
        q = tdb.create_node(TDB_NODE_OBJ_COMB, q_a);
        d = tdb.create_node(d_b);
        ic = tdb.create_edge_internal(q, d, TDB_EDGE_FANIN_ASYNCH, -1);
        ic->set_delay_element(TDB_IC);
        TDB_RE_HOP_MANAGER& hops = *tdb.m_re_hop_mgr;
        TDB_GID_UNATENESS_PAIR hop;
        // Negative unate differs from the positive value that tests pass as an argument, so a
        // check can tell which of the two was used.
        hop.m_unateness = CDB_NEG_UNATE;
        root = add_root_hop(hops, q_a, hop);
        leaf = add_child_hop(hops, root, hop);
        hops.set_re_hop_for_iterm(d_b, leaf);
        other = add_root_hop(hops, nullptr, hop);
    }
    TDB_CORNER* corner() { return tdb.get_current_internal_corner(); }
    // get_4_delays hands out rise before fall, each as max then min; the result puts both max
    // values first, to match re_delay.
    std::vector<int> delays(const TDB_EDGE* edge) {
        int max_rise, min_rise, max_fall, min_fall;
        edge->get_4_delays(max_rise, min_rise, max_fall, min_fall, corner());
        return {max_rise, max_fall, min_rise, min_fall};
    }
    // A buried node of `cell` (block port `port` unless -1).
    TDB_NODE* buried(const std::string& name, CDB_ATOM_NODE* atom, std::int64_t port = -1,
                     TDB_NODE_OBJ_TYPE type = TDB_NODE_OBJ_COMB) {
        auto* info = new TDB_MOCK_NODE_INFO;
        info->set_name(name);
        TDB_NODE* node = tdb.create_node(type, info, -1, false, 0);
        tdb.register_node_with_cell(node, tdb.get_or_create_cell(atom));
        node->m_bcm_port = port;
        return node;
    }
    TDB_EDGE* cell_edge(TDB_NODE* src, TDB_NODE* dst) {
        return tdb.create_edge_internal(src, dst, TDB_EDGE_FANIN_ASYNCH, -1);
    }
    static std::vector<std::string> names(const TDB_NETLIST& nl, const std::vector<NODE_PORT_PAIR>& pairs) {
        std::vector<std::string> out;
        for (const auto& [node, port] : pairs) out.push_back(node->get_string_name(&nl) + "/" + std::to_string(port));
        return out;
    }

    TDB_NODE* q = nullptr;
    TDB_NODE* d = nullptr;
    TDB_EDGE* ic = nullptr;
    int root = -1;
    int leaf = -1;
    int other = -1;
};

TEST_F(TdbReHop, OverridesComeFirstAndCrprCanBeSwitchedOff) {
    EXPECT_EQ(tdb.get_re_hop_for_ic_edge(ic), leaf);
    tdb.override_re_hop_for_ic_edge(ic, other);
    EXPECT_EQ(tdb.get_re_hop_for_ic_edge(ic), other);
    EXPECT_EQ(tdb.get_re_hop_for_crpr(ic), other);
    // An id of -1 takes the entry out of the map instead of storing -1, so the lookup falls back
    // to the hop of the terminal.
    tdb.override_re_hop_for_ic_edge(ic, -1);
    EXPECT_TRUE(tdb.m_edge_to_re_hop_override.empty());
    EXPECT_EQ(tdb.get_re_hop_for_ic_edge(ic), leaf);
    tdb.m_re_hop_mgr->m_disable_crpr = true;
    EXPECT_EQ(tdb.get_re_hop_for_crpr(ic), -1);
    // An edge into a node without terminal has no hop.
    TDB_EDGE* loose = cell_edge(q, buried("x", ff_b));
    EXPECT_EQ(tdb.get_re_hop_for_ic_edge(loose), -1);
}

TEST_F(TdbReHop, SecondsBecomePicosecondsHalfAwayFromZero) {
    struct CASE {
        float seconds;
        int ps;
    };
    // Halves go away from zero: -1.5 ps becomes -2, while 1.4999 ps is below the half and becomes
    // 1. The value -3.0e38 stands for no delay in seconds; it maps to TDB_UNSET_DELAY and back,
    // outside the scaling.
    for (const CASE& c : {CASE{1.0e-10f, 100}, CASE{-1.5e-12f, -2}, CASE{1.4999e-12f, 1}, CASE{0.0f, 0},
                          CASE{-3.0e38f, TDB_UNSET_DELAY}})
        EXPECT_EQ(tdb_convert_seconds_to_delay(c.seconds), c.ps) << c.seconds;
    EXPECT_EQ(tdb_convert_delay_to_seconds(TDB_UNSET_DELAY), -3.0e38f);
}

// The four delays and the unateness of an interconnect edge from its hop.
TEST_F(TdbReHop, InterconnectDelaysFromTheHopRecord) {
    // The min fall value is left unset to show that it arrives on the edge as unset and isn't
    // scaled. The others are: 1.0e-10 s gives 100 ps and 0.5e-10 s gives 50.
    corner()->m_re_hop_delays.set_re_delay(leaf, re_delay(1.0e-10f, 2.0e-10f, 0.5e-10f, -3.0e38f));
    int hop = -2;
    // An unknown argument lets the hop's unateness decide; a known one wins over it, as the second
    // call shows.
    tdb.set_ic_delay_from_re_hops(ic, d_b, TDB_UNKNOWN_UNATE, hop, corner());
    EXPECT_EQ(hop, leaf);
    EXPECT_EQ(ic->get_unateness(), CDB_NEG_UNATE);  // the hop's
    EXPECT_EQ(delays(ic), (std::vector<int>{100, 200, 50, TDB_UNSET_DELAY}));
    tdb.set_ic_delay_from_re_hops(ic, d_b, CDB_POS_UNATE, hop, corner());
    EXPECT_EQ(ic->get_unateness(), CDB_POS_UNATE);  // the argument's

    // The override leads the other flow; a terminal without hop gives zeros.
    corner()->m_re_hop_delays.set_re_delay(other, re_delay(3.0e-12f, 3.0e-12f, 3.0e-12f, 3.0e-12f));
    tdb.override_re_hop_for_ic_edge(ic, other);
    tdb.set_ic_delay_from_re_hops_xml_flow(ic, CDB_POS_UNATE, hop, corner());
    EXPECT_EQ(hop, other);
    EXPECT_EQ(delays(ic), (std::vector<int>{3, 3, 3, 3}));
    // The override is still in place, yet the hop is -1: this flow looks up the terminal it is
    // given. bus_in has no hop, which is no error and gives four zeros.
    tdb.set_ic_delay_from_re_hops(ic, bus_in, CDB_POS_UNATE, hop, corner());
    EXPECT_EQ(hop, -1);
    EXPECT_EQ(delays(ic), (std::vector<int>{0, 0, 0, 0}));

    // A hop without delays, and an unknown unateness on both sides.
    tdb.m_re_hop_mgr->m_re_hops.get_node(leaf).m_unateness = TDB_UNKNOWN_UNATE;
    // With the delays erased but the hop still bound, the lookup of the terminal succeeds and the
    // missing record is what fails. A terminal without a hop gives zeros; a hop without delays is
    // an error.
    corner()->m_re_hop_delays.erase_re_delay(leaf);
    MSG_EXPECT_INTERNAL_ERROR(tdb.set_ic_delay_from_re_hops(ic, d_b, CDB_POS_UNATE, hop, corner()), "TDB",
                              "has_re_hop(id)");
    // Puts a record back so that the delay check passes and only the unateness, unknown in both
    // hop and argument, can fail.
    corner()->m_re_hop_delays.set_re_delay(leaf, re_delay(0, 0, 0, 0));
    MSG_EXPECT_INTERNAL_ERROR(tdb.set_ic_delay_from_re_hops(ic, d_b, TDB_UNKNOWN_UNATE, hop, corner()), "TDB",
                              "unateness != TDB_UNKNOWN_UNATE");
}

TEST_F(TdbReHop, DeleteAllHopsEmptiesOverridesStoreAndCorners) {
    corner()->m_re_hop_delays.set_re_delay(leaf, re_delay(1, 1, 1, 1));
    tdb.override_re_hop_for_ic_edge(ic, other);
    // Overrides refer to hops by id and corner delays are keyed by it. Left behind, they would
    // attach to whatever hops get the same ids later, so they must go together with the store.
    tdb.delete_all_re_hops();
    EXPECT_TRUE(tdb.m_edge_to_re_hop_override.empty());
    EXPECT_EQ(tdb.m_re_hop_mgr->get_num_hops(), 0);
    EXPECT_FALSE(corner()->m_re_hop_delays.has_re_hop(leaf));
    EXPECT_EQ(tdb.get_re_hop_for_ic_edge(ic), -1);
}

// Forward from a node inside one cell: block-port nodes once per path, no
// search through a node that leaves the cell, and a cycle inside the cell
// ends the search.
TEST_F(TdbReHop, OutputBlockPortNodesOncePerPath) {
    TDB_NODE* start = buried("start", ram);
    TDB_NODE* a = buried("a", ram);
    TDB_NODE* b = buried("b", ram);
    TDB_NODE* p1 = buried("p1", ram, 11);
    TDB_NODE* p2 = buried("p2", ram, 22);
    TDB_NODE* leaving = buried("leaving", ram);
    cell_edge(start, a);
    cell_edge(start, b);
    cell_edge(a, p1);
    cell_edge(b, p1);
    cell_edge(b, a);  // a cycle a -> b -> a through the edges below
    cell_edge(a, b);
    cell_edge(b, leaving);
    cell_edge(leaving, p2);
    // This interconnect edge leads from ram's cell into that of ff_b, which bars the search from
    // passing the node leaving; p2 isn't found although it is a block port of the same cell.
    cell_edge(leaving, d)->set_delay_element(TDB_IC);
    cell_edge(start, buried("elsewhere", ff_b, 33));

    std::vector<NODE_PORT_PAIR> out;
    tdb.get_output_bcm_nodes(p1, out);
    EXPECT_EQ(names(tdb, out), (std::vector<std::string>{"p1/11"}));
    out.clear();
    // A node is barred only while it is on the current path, not for the whole search: that ends
    // the a-b cycle and still reports p1 again on each new path. Callers have to expect repeated
    // pairs.
    tdb.get_output_bcm_nodes(start, out);
    EXPECT_EQ(out.size(), 4u);  // p1 along start-a, start-b, start-a-b, start-b-a
    for (const auto& pair : out) EXPECT_EQ(pair.first, p1);
}

// Backward: the block ports and the nodes fed from outside the region.
TEST_F(TdbReHop, InputCellNodesStopAtTheCellBoundary) {
    TDB_NODE* end = buried("end", ram);
    TDB_NODE* a = buried("a", ram);
    TDB_NODE* b = buried("b", ram);
    TDB_NODE* port = buried("port", ram, 7);
    TDB_NODE* source = buried("source", ram);
    cell_edge(a, end);
    cell_edge(b, a);
    cell_edge(a, b);  // a cycle inside the cell
    cell_edge(port, b);
    // This edge from ff_a's cell is why a is reported with -1 as its port: it is an entry to the
    // region without being a block port.
    cell_edge(q, a);  // from another cell
    std::vector<NODE_PORT_PAIR> out;
    tdb.get_input_cell_nodes(end, out);
    // The search goes on past a, since a also has a driver inside the cell: through b it reaches
    // port. end and b have drivers only inside the cell and aren't reported.
    EXPECT_EQ(names(tdb, out), (std::vector<std::string>{"a/-1", "port/7"}));
    out.clear();
    tdb.get_input_cell_nodes(source, out);
    EXPECT_EQ(names(tdb, out), (std::vector<std::string>{"source/-1"}));
}

// The driving block port of an input terminal: by the heuristic when the
// routing names none, by port-name fragment for an I/O input buffer.
TEST_F(TdbReHop, DrivingBlockPortNodeByHeuristic) {
    CDB_ATOM_NODE* ibuf =
        cdb_atom_test::add_named_atom(netlist, *ns, new KIND_ATOM(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM, false, true), "ib");
    auto* clocked = new KIND_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, false, false);
    CDB_ATOM_ITERM* clk = cdb_atom_test::add_input(clocked, static_cast<DB_INPUT_PORT_TYPE>(7));
    cdb_atom_test::add_named_atom(netlist, *ns, clocked, "reg");
    TDB_NODE* data = buried("ib~p2c_data", ibuf, 1);
    TDB_NODE* clock = buried("ib~clk_out", ibuf, 2);
    const std::vector<NODE_PORT_PAIR> candidates{{data, 1}, {clock, 2}};
    tdb.set_dev_family_enum(static_cast<DEV_FAMILY_ENUM>(3));
    // With no atom given, the buffer is found from the candidates. The register input clk gets the
    // node with clk_out in its name, although the data node is first in the list.
    EXPECT_EQ(tdb.get_driving_bcm_node(clk, candidates, std::nullopt), clock);
    EXPECT_EQ(tdb.get_driving_bcm_node(d_b, candidates, ibuf), data);
    EXPECT_EQ(tdb.get_driving_bcm_node(clk, candidates, ff_a), data);  // no buffer: the first
    const std::vector<NODE_PORT_PAIR> unnamed{{data, 1}};
    tdb.set_dev_family_enum(static_cast<DEV_FAMILY_ENUM>(48));
    // The one candidate has no name that suits clk, and the search ends in an error rather than
    // falling back to the first entry. The text names ib, the candidates' atom, not reg, and lists
    // the port nodes it saw.
    MSG_EXPECT_INTERNAL_ERROR(
        tdb.get_driving_bcm_node(clk, unnamed, std::nullopt), "TDB",
        "Heuristic could not resolve io_ibuf BCM output node for atom: " + ibuf->get_string_hpath() + " (" +
            std::to_string(ibuf->get_id()) + ") (top-level port nodes: ib~p2c_data )");
    MSG_EXPECT_INTERNAL_ERROR(tdb.get_driving_bcm_node(clk, {}, std::nullopt), "TDB", "candidates.size() > 0");
}

// ---------------------------------------------------------------- atom deletor
struct HOP_WATCH : TDB_RE_HOP_CALLBACK {
    std::vector<std::string> events;
    void deleted_iterm(const CDB_ATOM_ITERM*) override { events.push_back("iterm"); }
    void deleted_oterm(const CDB_ATOM_OTERM*) override { events.push_back("oterm"); }
};

TEST_F(TdbReHop, DeletorForgetsTheRoutingOfTerminals) {
    auto* watch = new HOP_WATCH;  // the store owns its observers
    tdb.m_re_hop_mgr->m_callbacks.m_callback_1.reset(watch);
    const TDB_TIMING_MODEL fast(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_FAST_MODEL, 900, 0);
    const TDB_TIMING_MODEL slow(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_SLOW_MODEL, 900, 85);
    tdb.get_corner_mgr()->insert_corner(fast, tdb);
    tdb.get_corner_mgr()->insert_corner(slow, tdb);
    // Read before the deletion, because the hop is freed by it. Slews are stored per iterm id, so
    // this is the index to watch.
    const int slew = tdb.m_re_hop_mgr->m_re_hops.get_node(leaf).m_re_xterm_id;
    TDB_CORNER* long_corner = tdb.get_corner_mgr()->get_internal_corner(fast);
    // One corner gets a slew table just long enough for the id and the other an empty one. The
    // deletor has to serve both and mustn't write past the end of the empty table.
    long_corner->m_re_hop_delays.m_re_iterm_slews.assign(static_cast<std::size_t>(slew) + 1, TDB_SLEW{1, 1, 1, 1});
    tdb.get_corner_mgr()->get_internal_corner(slow)->m_re_hop_delays.m_re_iterm_slews.clear();

    TDB_NETLIST_ATOM_DELETOR deletor(&tdb);
    deletor.delete_tdb_routing_for_iterm(bus_in);  // no hop: nothing but the observers
    deletor.delete_tdb_routing_for_iterm(nullptr);
    EXPECT_EQ(long_corner->m_re_hop_delays.m_re_iterm_slews[static_cast<std::size_t>(slew)].max_rise, 1.0f);
    deletor.delete_tdb_routing_for_iterm(d_b);
    // The slew goes back to the unset value: a released iterm id can be handed to another
    // terminal, which mustn't inherit the old numbers.
    EXPECT_EQ(long_corner->m_re_hop_delays.m_re_iterm_slews[static_cast<std::size_t>(slew)].max_rise, -3.0e38f);
    EXPECT_EQ(tdb.m_re_hop_mgr->get_re_hop_for_iterm(d_b), -1);
    EXPECT_TRUE(tdb.m_re_hop_mgr->m_re_hops.is_free(leaf));
    // Three calls gave two notices: bus_in is reported although it has no hop, the null terminal
    // isn't.
    EXPECT_EQ(watch->events, (std::vector<std::string>{"iterm", "iterm"}));

    deletor.delete_tdb_routing_for_atom(12345);  // no cell
    deletor.delete_tdb_routing_for_atom(ff_a->get_id());
    EXPECT_TRUE(tdb.m_re_hop_mgr->m_re_hops.is_free(root));
    EXPECT_TRUE(tdb.m_re_hop_mgr->m_oterm_to_re_hop.empty());
    EXPECT_EQ(watch->events.back(), "oterm");
}

// Only the terminals the atom no longer has lose their trees.
TEST_F(TdbReHop, DeletorForgetsTheTreesOfMissingTerminals) {
    // Ram's cell knows two output terminals; the atom has only bus_out.
    TDB_NODE* kept = tdb.create_node(TDB_NODE_OBJ_COMB, bus_out);
    // Places q_a, an output of ff_a, in ram's cell. The atom ram has no such terminal, so the tree
    // of q_a, which is the fixture's root, is the one to go.
    TDB_NODE* gone = tdb.create_node(TDB_NODE_OBJ_COMB, new STA_OPIN_NODE_INFO(q_a), -1, false, 0);
    tdb.register_node_with_cell(gone, tdb.get_cell_from_tdb_node(kept));
    TDB_GID_UNATENESS_PAIR hop;
    const int kept_root = add_root_hop(*tdb.m_re_hop_mgr, bus_out, hop);
    TDB_NETLIST_ATOM_DELETOR(&tdb).delete_tdb_routing_for_missing_xterms(ram);
    EXPECT_TRUE(tdb.m_re_hop_mgr->m_re_hops.is_free(root));
    EXPECT_FALSE(tdb.m_re_hop_mgr->m_re_hops.is_free(kept_root));
}

// ---------------------------------------------------------------- cell delays
class TdbCellDelays : public TdbReHop {
  protected:
    TdbCellDelays() {
        tdb.get_corner_mgr()->insert_corner(fast_model, tdb);
        tdb.get_corner_mgr()->insert_corner(slow_model, tdb);
        fast = tdb.get_corner_mgr()->get_internal_corner(fast_model);
        slow = tdb.get_corner_mgr()->get_internal_corner(slow_model);
    }
    const TDB_TIMING_MODEL fast_model{DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_FAST_MODEL, 900, 0};
    const TDB_TIMING_MODEL slow_model{DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_SLOW_MODEL, 900, 85};
    TDB_CORNER* fast = nullptr;
    TDB_CORNER* slow = nullptr;
};

TEST_F(TdbCellDelays, InterpolationBlendsCellEdgesSpreadsAndMicroDelays) {
    TDB_NODE* in = buried("in", ff_b);
    TDB_EDGE* inside = cell_edge(in, d);
    TDB_EDGE* unset = cell_edge(buried("other", ff_b), d);
    struct CASE {
        float fraction;
        int expected;
    };
    // Fraction 0 gives the first corner's value and 1 the second's; in between, 100 + 0.25 * (300
    // - 100) = 150.
    for (const CASE& c : {CASE{0.0f, 100}, CASE{1.0f, 300}, CASE{0.25f, 150}}) {
        SCOPED_TRACE(c.fraction);
        // The blend is written into slow, so each round has to set its starting values again.
        inside->set_or_add_delay(100, TDB_MAX, TDB_RR, false, fast);
        inside->set_or_add_delay(300, TDB_MAX, TDB_RR, false, slow);
        // A delay unset in one corner has nothing to blend with; the result is unset, even though
        // slow had 40.
        unset->set_or_add_delay(TDB_UNSET_DELAY, TDB_MAX, TDB_RR, false, fast);
        unset->set_or_add_delay(40, TDB_MAX, TDB_RR, false, slow);
        ic->set_or_add_delay(100, TDB_MAX, TDB_RR, false, fast);
        ic->set_or_add_delay(300, TDB_MAX, TDB_RR, false, slow);
        fast->m_edge_spread_hash[0][inside->m_id] = TDB_EDGE_MIN_MAX_SPREAD{100, 100, 100, 100};
        slow->m_edge_spread_hash[0][inside->m_id] = TDB_EDGE_MIN_MAX_SPREAD{300, 300, 300, TDB_UNSET_DELAY};
        fast->m_edge_spread_hash[1][inside->m_id] = TDB_EDGE_MIN_MAX_SPREAD{1, 1, 1, 1};  // only in the first
        slow->m_edge_spread_hash[1].erase(inside->m_id);
        d->set_micro_delay(TDB_TCH, 100, fast);
        d->set_micro_delay(TDB_TCH, 300, slow);

        tdb.interpolate_delays_in_cell(static_cast<int>(ff_b->get_id()), fast, slow, c.fraction);
        EXPECT_EQ(inside->get_delay(TDB_MAX, TDB_RR, slow), c.expected);
        EXPECT_EQ(unset->get_delay(TDB_MAX, TDB_RR, slow), TDB_UNSET_DELAY);
        EXPECT_EQ(ic->get_delay(TDB_MAX, TDB_RR, slow), 300);  // interconnect: untouched
        EXPECT_EQ(slow->m_edge_spread_hash[0][inside->m_id].m_rr_spread, c.expected);
        EXPECT_EQ(slow->m_edge_spread_hash[0][inside->m_id].m_ff_spread, TDB_UNSET_DELAY);
        // The spread known only in fast isn't carried over to slow. Asking with contains() matters
        // here, as operator[] would add the entry.
        EXPECT_FALSE(slow->m_edge_spread_hash[1].contains(inside->m_id));
        EXPECT_EQ(d->get_micro_delay(TDB_TCH, slow), c.expected);
    }
    tdb.interpolate_delays_in_cell(999, fast, slow, 0.5f);  // no cell: nothing
}

// A register node with its atom's output terminal splits into the register
// and a new output node that takes the terminal, the block port and the
// fan-out; an observable terminal stays, the node only moves to the end.
TEST_F(TdbCellDelays, OutputNodeSplitOfARegister) {
    auto* reg_info = new STA_OPIN_NODE_INFO(q_a);
    TDB_NODE* reg = tdb.create_node(TDB_NODE_OBJ_REG, reg_info, -1, false, 0);
    // The fixture's q stands for q_a as well. Once it is gone, reg is the terminal's only node and
    // the output count below can be 1.
    tdb.delete_node(q, true);
    TDB_NETLIST_CELL* cell = tdb.get_cell_from_atom_id(static_cast<int>(ff_a->get_id()));
    tdb.register_node_with_cell(reg, cell);
    reg->m_bcm_port = 5;
    for (const char* name : {"x", "y", "z"}) cell_edge(reg, buried(name, ff_b));
    cell_edge(buried("in", ff_a), reg);

    // The register keeps its fan-in, and one new cell edge joins it to the output node: in -> reg
    // -> out -> x, y, z. Fan-out, block port 5 and the terminal move to out, and the lookup by
    // terminal follows.
    tdb.create_output_nodes_to_remove_node_delays(reg);
    ASSERT_EQ(reg->fanout_edges_size(&tdb), 1);
    TDB_EDGE* joint = *reg->begin_fanout(&tdb);
    TDB_NODE* out = joint->get_dst_node(&tdb);
    EXPECT_EQ(joint->get_delay_element(), TDB_CELL);
    EXPECT_EQ(joint->get_fanin_type(), TDB_EDGE_FANIN_ASYNCH);
    EXPECT_EQ(out->fanout_edges_size(&tdb), 3);
    EXPECT_EQ(out->m_bcm_port, 5);
    EXPECT_EQ(out->get_info()->get_oterm(), q_a);
    EXPECT_EQ(reg->get_info()->get_oterm(), nullptr);
    EXPECT_EQ(reg->fanin_edges_size(&tdb), 1);
    EXPECT_EQ(tdb.get_tdb_node_from_oterm(q_a), out);
    // The cell keeps its output nodes ahead of the buried ones. reg lost its terminal, so it goes
    // to the end and only out is counted as an output.
    EXPECT_EQ(cell->get_nodes().back(), reg->m_id);  // buried now
    EXPECT_EQ(cell->get_output_count(), 1);

    // Nothing for a node that is no register or has no terminal.
    const int nodes = tdb.get_num_nodes();
    // After the split neither node qualifies, so a repeated call adds nothing: out isn't a
    // register and reg has no terminal. Null is accepted too.
    tdb.create_output_nodes_to_remove_node_delays(out);
    tdb.create_output_nodes_to_remove_node_delays(reg);
    tdb.create_output_nodes_to_remove_node_delays(nullptr);
    EXPECT_EQ(tdb.get_num_nodes(), nodes);
}

// An observable output stays on the register, which becomes a buried node
// with a terminal; deleting the atom's routing still reaches its tree.
TEST_F(TdbCellDelays, ObservableOutputStaysAndItsTreeIsStillDeleted) {
    auto* ff = new KIND_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, true, false);
    CDB_ATOM_OTERM* out = ff->create_output_term(DB_OPORT_REGOUT);
    ff->set_output_term_by_type(out, DB_OPORT_REGOUT, 0);
    cdb_atom_test::add_named_atom(netlist, *ns, ff, "obs");
    TDB_NODE* reg = tdb.create_node(TDB_NODE_OBJ_REG, out);
    TDB_NODE* in = buried("in", ff);
    TDB_NETLIST_CELL* cell = tdb.get_cell_from_tdb_node(reg);
    ASSERT_EQ(cell->get_nodes().front(), reg->m_id);

    // No new node is made. reg moves from the front to the end and the output count drops to 0,
    // although it still has its terminal.
    tdb.create_output_nodes_to_remove_node_delays(reg);
    EXPECT_EQ(cell->get_nodes(), (std::vector<int>{in->m_id, reg->m_id}));
    EXPECT_EQ(cell->get_output_count(), 0);
    EXPECT_EQ(reg->get_info()->get_oterm(), out);

    TDB_GID_UNATENESS_PAIR hop;
    const int tree = add_root_hop(*tdb.m_re_hop_mgr, out, hop);
    // The output count is 0 now, so a walk over the counted output nodes alone would miss reg and
    // leave the tree behind.
    TDB_NETLIST_ATOM_DELETOR(&tdb).delete_tdb_routing_for_atom(ff->get_id());
    EXPECT_TRUE(tdb.m_re_hop_mgr->m_re_hops.is_free(tree));
}

}  // namespace
