// Walks across hierarchy boundaries: the shared id map of a hierarchy, the
// boundary equivalences, the source walks, the FLATTEN atom and fanout
// iterators, virtual hiding per style and the boundary check.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"

namespace {

using namespace cdb_atom_test;

using ATOMS = std::vector<const CDB_ATOM_NODE*>;
using SINKS = std::vector<const CDB_ATOM_ITERM*>;

// top [a, B, c]; B's child [p, x, y, q].
//   a.q  -> B."p", c.ena        p.out -> x.d, y.d
//   B."q" -> c.d                x.q   -> q.in
class CdbAtomHier : public ::testing::Test {
  protected:
    // The order of the steps counts. B must be named before add_child() can root the child's
    // namespace at that name, and the order in which atoms are added is the order the walks are
    // expected to yield: a, B, c in top and p, x, y, q in the child.
    void SetUp() override {
        top = h.top();
        a = h.add_ff(top, "a");
        bb = h.add_blackbox(top, "B");
        c = h.add_ff(top, "c");
        bb_p = h.add_bb_input(bb, "p");
        bb_q = h.add_bb_output(bb, "q");
        c_ena = add_input(c, DB_IPORT_ENA);
        // Links the child under B at once, so each test starts with a joined hierarchy.
        child = h.add_child(bb);
        p = h.add_input_port(child, "p");
        x = h.add_ff(child, "x");
        y = h.add_ff(child, "y");
        q = h.add_output_port(child, "q");
        // B's port comes before c.ena in a's fanout list. The expected fanout lists of the tests
        // depend on this order.
        out(a)->insert_fanout(bb_p);
        out(a)->insert_fanout(c_ena);
        port_out(p)->insert_fanout(in(x, DB_IPORT_DATAIN));
        port_out(p)->insert_fanout(in(y, DB_IPORT_DATAIN));
        out(x)->insert_fanout(port_in(q));
        bb_q->insert_fanout(in(c, DB_IPORT_DATAIN));
    }

    // Owns the netlists and, through them, the atoms; the raw pointers below are borrowed and
    // become invalid if a test destroys what they point to.
    HIER_BUILDER h;
    CDB_ATOM_NETLIST* top = nullptr;
    CDB_ATOM_NETLIST* child = nullptr;
    TEST_ATOM* a = nullptr;
    TEST_ATOM* c = nullptr;
    TEST_ATOM* x = nullptr;
    TEST_ATOM* y = nullptr;
    CDB_ATOM_BLACKBOX* bb = nullptr;
    CDB_ATOM_BOUNDARY_PORT* p = nullptr;
    CDB_ATOM_BOUNDARY_PORT* q = nullptr;
    CDB_ATOM_ITERM* bb_p = nullptr;
    CDB_ATOM_OTERM* bb_q = nullptr;
    CDB_ATOM_ITERM* c_ena = nullptr;
};

// top [a, B]; B's child [p, B2]; B2's child [p, z]; a.q -> B."p",
// p.out -> B2."p", p.out -> z.d.
class CdbAtomNestedHier : public ::testing::Test {
  protected:
    // Builds three levels from the top down, each child being linked before the next is made. Both
    // boundary ports are called "p", which is possible because each netlist has a namespace of its
    // own.
    void SetUp() override {
        top = h.top();
        a = h.add_ff(top, "a");
        bb = h.add_blackbox(top, "B");
        CDB_ATOM_ITERM* const bb_p = h.add_bb_input(bb, "p");
        middle = h.add_child(bb);
        CDB_ATOM_BOUNDARY_PORT* const p1 = h.add_input_port(middle, "p");
        bb2 = h.add_blackbox(middle, "B2");
        CDB_ATOM_ITERM* const bb2_p = h.add_bb_input(bb2, "p");
        inner = h.add_child(bb2);
        p2 = h.add_input_port(inner, "p");
        z = h.add_ff(inner, "z");
        out(a)->insert_fanout(bb_p);
        // The middle port drives nothing but the next blackbox, so a walk meets two crossings with
        // no register between them.
        port_out(p1)->insert_fanout(bb2_p);
        port_out(p2)->insert_fanout(in(z, DB_IPORT_DATAIN));
    }

    HIER_BUILDER h;
    CDB_ATOM_NETLIST* top = nullptr;
    CDB_ATOM_NETLIST* middle = nullptr;
    CDB_ATOM_NETLIST* inner = nullptr;
    TEST_ATOM* a = nullptr;
    TEST_ATOM* z = nullptr;
    CDB_ATOM_BLACKBOX* bb = nullptr;
    CDB_ATOM_BLACKBOX* bb2 = nullptr;
    CDB_ATOM_BOUNDARY_PORT* p2 = nullptr;
};

// Looks up the atoms in the owner's own list, not those of its children, through the id map of
// another netlist. Passing the same netlist twice checks that its map holds its own atoms.
void expect_all_found(const CDB_ATOM_NETLIST& from, const CDB_ATOM_NETLIST& owner) {
    for (const CDB_ATOM_NODE* atom : owner.get_node_list()) {
        EXPECT_EQ(from.get_atom_by_id(atom->get_id()), atom) << atom->get_id();
    }
}
// An id from an unlinked netlist must give null, not some other atom.
void expect_none_found(const CDB_ATOM_NETLIST& from, const CDB_ATOM_NETLIST& owner) {
    for (const CDB_ATOM_NODE* atom : owner.get_node_list()) {
        EXPECT_EQ(from.get_atom_by_id(atom->get_id()), nullptr) << atom->get_id();
    }
}

// ---------------------------------------------------------------- the shared id map
TEST_F(CdbAtomHier, LinkingJoinsTheIdMapAndUnlinkingSplitsIt) {
    ASSERT_TRUE(top->shares_id_atom_map_with(*child));
    // a, B, c and p, x, y, q make seven entries; either netlist reports the size of the one shared
    // map.
    EXPECT_EQ(top->id_atom_map_size(), 3u + 4u);
    expect_all_found(*top, *child);
    expect_all_found(*child, *top);

    // A null child unlinks but does not delete: the builder still owns the netlist, and it is
    // linked again below.
    bb->set_child_netlist(nullptr);
    EXPECT_FALSE(top->shares_id_atom_map_with(*child));
    EXPECT_EQ(top->id_atom_map_size(), 3u);
    EXPECT_EQ(child->id_atom_map_size(), 4u);
    expect_all_found(*child, *child);
    expect_none_found(*top, *child);
    expect_none_found(*child, *top);

    bb->set_child_netlist(child);
    ASSERT_TRUE(top->shares_id_atom_map_with(*child));
    EXPECT_EQ(top->id_atom_map_size(), 3u + 4u);
    expect_all_found(*top, *child);

    // Atoms added or removed while linked go into and out of the shared map.
    TEST_ATOM* const w = h.add_ff(child, "w");
    EXPECT_EQ(top->get_atom_by_id(w->get_id()), w);
    // Copied now because w may not be read after destroy_node().
    const CDB_ATOM_ID w_id = w->get_id();
    CDB_ATOM_NODE* doomed = w;
    child->destroy_node(doomed);
    EXPECT_EQ(top->get_atom_by_id(w_id), nullptr);
    EXPECT_EQ(top->id_atom_map_size(), 3u + 4u);
}

TEST_F(CdbAtomNestedHier, UnlinkingAMiddleNetlistTakesItsWholeSubtreeAlong) {
    // Two atoms per level: a and B, p and B2, p and z.
    EXPECT_EQ(top->id_atom_map_size(), 6u);
    expect_all_found(*top, *inner);

    // The cut is made above the middle netlist, so its four entries leave together and two stay in
    // top.
    bb->set_child_netlist(nullptr);
    EXPECT_EQ(top->id_atom_map_size(), 2u);
    EXPECT_EQ(middle->id_atom_map_size(), 4u);
    // The link between B2 and the inner netlist was not touched, so these two must go on sharing
    // one map after the split.
    EXPECT_TRUE(middle->shares_id_atom_map_with(*inner));
    expect_all_found(*middle, *inner);
    expect_none_found(*top, *inner);

    bb->set_child_netlist(middle);
    EXPECT_EQ(top->id_atom_map_size(), 6u);
    EXPECT_TRUE(top->shares_id_atom_map_with(*inner));
    expect_all_found(*inner, *top);
    expect_all_found(*top, *inner);
}

TEST_F(CdbAtomNestedHier, DestroyingALinkedMiddleNetlistUnlinksBothLevels) {
    // The middle netlist is a child of B and also holds B2, the parent of the inner netlist. Its
    // destruction must therefore undo a link above it and one below it.
    h.destroy_netlist(middle);
    EXPECT_EQ(bb->get_child_netlist(), nullptr);
    EXPECT_EQ(top->id_atom_map_size(), 2u);
    EXPECT_EQ(inner->get_parent_blackbox(), nullptr);
    // The inner netlist outlives its parent with a map of its own, holding p and z.
    EXPECT_EQ(inner->id_atom_map_size(), 2u);
    expect_all_found(*inner, *inner);
    expect_none_found(*top, *inner);
}

TEST_F(CdbAtomHier, LinkingANetlistOfTheSameHierarchyIsRefused) {
    // The top netlist under a blackbox of its own child: the two share a map.
    CDB_ATOM_BLACKBOX* const loop = h.add_blackbox(child, "L");
    // The guard compares id maps. Since linked netlists share one map, it catches a loop through
    // any number of levels, not just a direct parent.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(loop->set_child_netlist(top), "parent_map.get() != m_id_atom_map.get()");
    EXPECT_EQ(loop->get_child_netlist(), nullptr);
    EXPECT_EQ(top->get_parent_blackbox(), nullptr);
    // The five are the child's four atoms and L. The refused link changed neither the map nor the
    // parent.
    EXPECT_EQ(top->id_atom_map_size(), 3u + 5u);
}

// ---------------------------------------------------------------- equivalences
TEST_F(CdbAtomHier, EquivalencesCrossOneBoundaryEachWay) {
    // Directions swap at a boundary: an input of the blackbox corresponds to the output terminal
    // of the port inside, from which the signal goes on.
    EXPECT_EQ(cdb_hier_get_equivalent_oterm(bb_p), port_out(p));
    EXPECT_EQ(cdb_hier_get_equivalent_iterm(port_out(p)), bb_p);
    EXPECT_EQ(cdb_hier_get_equivalent_iterm(bb_q), port_in(q));
    EXPECT_EQ(cdb_hier_get_equivalent_oterm(port_in(q)), bb_q);
    // Register terminals lie on no boundary and give null, as a null terminal does. The cast gives
    // the list one element type, without which it would not compile.
    for (const CDB_ATOM_ITERM* iterm : {in(x, DB_IPORT_DATAIN), c_ena, static_cast<CDB_ATOM_ITERM*>(nullptr)}) {
        EXPECT_EQ(cdb_hier_get_equivalent_oterm(iterm), nullptr);
    }
    for (const CDB_ATOM_OTERM* oterm : {out(a), out(x), static_cast<CDB_ATOM_OTERM*>(nullptr)}) {
        EXPECT_EQ(cdb_hier_get_equivalent_iterm(oterm), nullptr);
    }
    // Both halves of a boundary count as hierarchical, the port inside as well as the blackbox
    // outside.
    EXPECT_TRUE(cdb_is_hierarchical(p));
    EXPECT_TRUE(cdb_is_hierarchical(bb));
    EXPECT_FALSE(cdb_is_hierarchical(a));
}

TEST_F(CdbAtomHier, MissingLinksGiveNoEquivalent) {
    // Ports of B without a boundary port in the child.
    CDB_ATOM_ITERM* const bb_r = h.add_bb_input(bb, "r");
    CDB_ATOM_OTERM* const bb_s = h.add_bb_output(bb, "s");
    // A port known to the blackbox but lacking a partner inside is an ordinary null result, not an
    // error.
    EXPECT_EQ(cdb_hier_get_equivalent_oterm(bb_r), nullptr);
    EXPECT_EQ(cdb_hier_get_equivalent_iterm(bb_s), nullptr);
    // A boundary port without a blackbox port of its name.
    CDB_ATOM_BOUNDARY_PORT* const t = h.add_input_port(child, "t");
    EXPECT_EQ(cdb_hier_get_equivalent_iterm(port_out(t)), nullptr);

    // Unlinked, neither side finds the other.
    bb->set_child_netlist(nullptr);
    EXPECT_EQ(cdb_hier_get_equivalent_oterm(bb_p), nullptr);
    EXPECT_EQ(cdb_hier_get_equivalent_iterm(port_out(p)), nullptr);
    EXPECT_EQ(cdb_hier_get_equivalent_oterm(port_in(q)), nullptr);
    // With the crossing gone, the FLATTEN source falls back to the last terminal reached, the
    // output of port p.
    EXPECT_EQ(in(x, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::FLATTEN), port_out(p));
    // A port outside any netlist.
    CDB_ATOM_BOUNDARY_PORT* const loose = HIER_BUILDER::make_port(CDB_ATOM_BITS_IS_INPUT, false, true);
    EXPECT_EQ(cdb_hier_get_equivalent_iterm(port_out(loose)), nullptr);
    // The port never joined a netlist, so nothing else would delete it.
    delete loose;
}

TEST_F(CdbAtomHier, ABlackboxTerminalThatIsNoPortDies) {
    // The terminal is attached to B but never registered with set_port_by_name(), so it has no
    // port index. Unlike a port without a partner, this raises an internal error.
    CDB_ATOM_ITERM* const stray = bb->insert_unordered_fanin_term(bb->create_input_term(DB_IPORT_DATAIN));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_hier_get_equivalent_oterm(stray), "it != m_iterm_to_index.end()");
    CDB_ATOM_OTERM* const stray_out = bb->insert_unordered_fanout_term(bb->create_output_term(DB_OPORT_DATAOUT));
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_hier_get_equivalent_iterm(stray_out), "it != m_oterm_to_index.end()");
}

// ---------------------------------------------------------------- sources
TEST_F(CdbAtomHier, SourcesPerStyle) {
    CDB_ATOM_ITERM* const x_d = in(x, DB_IPORT_DATAIN);
    CDB_ATOM_ITERM* const c_d = in(c, DB_IPORT_DATAIN);
    struct CASE {
        const CDB_ATOM_ITERM* iterm;
        CDB_ATOM_OTERM* local;
        CDB_ATOM_OTERM* flatten;
    };
    // x.d crosses upwards: p's output stands for B."p", which a drives. c.d crosses downwards:
    // B."q" stands for q's input, which x drives. The other three are driven by a register in
    // their own netlist, so both styles agree.
    for (const CASE& k : {CASE{x_d, port_out(p), out(a)}, CASE{c_d, bb_q, out(x)}, CASE{c_ena, out(a), out(a)},
                          CASE{bb_p, out(a), out(a)}, CASE{port_in(q), out(x), out(x)}}) {
        SCOPED_TRACE(testing::Message() << "atom " << k.iterm->get_my_node()->get_id());
        EXPECT_EQ(k.iterm->get_source(CDB_TRAVERSE::LOCAL), k.local);
        // RAW and LOCAL differ just in what they hide, and no terminal here is virtual.
        EXPECT_EQ(k.iterm->get_source(CDB_TRAVERSE::RAW), k.local);
        EXPECT_EQ(k.iterm->get_source(CDB_TRAVERSE::FLATTEN), k.flatten);
        EXPECT_EQ(k.iterm->get_source_flatten_w_virtual(), k.flatten);
        EXPECT_EQ(cdb_hier_get_source_oterm(k.iterm, false), k.flatten);
        EXPECT_EQ(cdb_hier_get_source_oterm(k.iterm, true), k.flatten);
        EXPECT_EQ(cdb_hier_get_source_oterm_debug(k.iterm, false, false), k.flatten);
    }
    EXPECT_EQ(cdb_hier_get_source_oterm(nullptr, false), nullptr);
    // The value 2 is none of the styles get_source() handles, and it is refused rather than
    // treated as one of them.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(x_d->get_source(static_cast<CDB_TRAVERSE>(2)),
                                   "Unsupported traversal style passed to CDB_ATOM_ITERM::get_source()");
}

TEST_F(CdbAtomHier, AnUndrivenCrossingEndsTheWalkAtTheCrossing) {
    // Cuts a off from B."p" and leaves the connection from p to x.d in place, so the walk has a
    // first step but no second.
    bb_p->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    CDB_ATOM_ITERM* const x_d = in(x, DB_IPORT_DATAIN);
    // The answer is the last output terminal found, not null. A caller cannot take a non-null
    // result as proof that a register drives the input.
    EXPECT_EQ(x_d->get_source(CDB_TRAVERSE::FLATTEN), port_out(p));
    EXPECT_EQ(x_d->get_source_flatten_w_virtual(), port_out(p));
    EXPECT_EQ(cdb_hier_get_source_oterm(x_d, false), port_out(p));

    // The same for the downward crossing: B."q" is still found, but q's input has no driver.
    port_in(q)->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    CDB_ATOM_ITERM* const c_d = in(c, DB_IPORT_DATAIN);
    EXPECT_EQ(c_d->get_source(CDB_TRAVERSE::FLATTEN), bb_q);
    EXPECT_EQ(cdb_hier_get_source_oterm(c_d, false), bb_q);
}

TEST_F(CdbAtomHier, VirtualTerminalsPerStyle) {
    // A virtual input of c driven by a.
    CDB_ATOM_ITERM* const clk = c->create_input_term(DB_IPORT_CLK);
    clk->set_usage_as(DB_IPORT_CLK);
    clk->set_is_virtual(true);
    c->set_input_term_by_type(clk, DB_IPORT_CLK, 0);
    // Connected last, so clk stands at the end of a's fanout list in the walks that show it.
    out(a)->insert_fanout(clk);

    // The starting terminal itself is virtual, so these styles report no source although a drives
    // it.
    EXPECT_EQ(clk->get_source(CDB_TRAVERSE::LOCAL), nullptr);
    EXPECT_EQ(clk->get_source(CDB_TRAVERSE::FLATTEN), nullptr);
    EXPECT_EQ(clk->get_source(CDB_TRAVERSE::RAW), out(a));
    EXPECT_EQ(clk->get_source_flatten_w_virtual(), out(a));
    EXPECT_EQ(cdb_hier_get_source_oterm(clk, false), nullptr);
    EXPECT_EQ(cdb_hier_get_source_oterm(clk, true), out(a));

    CDB_ATOM_ITERM* const x_d = in(x, DB_IPORT_DATAIN);
    CDB_ATOM_ITERM* const y_d = in(y, DB_IPORT_DATAIN);
    EXPECT_EQ(walk_fanout(out(a), CDB_TRAVERSE::LOCAL), (SINKS{bb_p, c_ena}));
    EXPECT_EQ(walk_fanout(out(a), CDB_TRAVERSE::RAW), (SINKS{bb_p, c_ena, clk}));
    // B."p" is replaced in its place by what it leads to, so x.d and y.d come before c.ena.
    EXPECT_EQ(walk_fanout(out(a), CDB_TRAVERSE::FLATTEN), (SINKS{x_d, y_d, c_ena}));
    SINKS with_virtual;
    // Crosses boundaries like FLATTEN but keeps virtual terminals, so the result is the FLATTEN
    // list with clk added.
    for (const CDB_ATOM_ITERM* sink : static_cast<const CDB_ATOM_OTERM*>(out(a))->fanout_flatten_w_virtual()) {
        with_virtual.push_back(sink);
    }
    EXPECT_EQ(with_virtual, (SINKS{x_d, y_d, c_ena, clk}));
}

TEST_F(CdbAtomHier, SourcesStoppingAtTheBoundaryPort) {
    // A bidirectional port "r": B's input and output of that name, and the
    // child's bidirectional boundary port r. B.r drives c.clk.
    CDB_ATOM_ITERM* const bb_r_in = bb->create_input_term(DB_IPORT_DATAIN);
    CDB_ATOM_OTERM* const bb_r_out = bb->create_output_term(DB_OPORT_DATAOUT);
    // Both terminals are registered in one call, under one name; the builder's add_bb_input() and
    // add_bb_output() each register a single side.
    bb->set_port_by_name("r", bb_r_in, bb_r_out);
    CDB_ATOM_BOUNDARY_PORT* const r = h.add_bidir_port(child, "r");
    CDB_ATOM_ITERM* const clk = add_input(c, DB_IPORT_CLK);
    bb_r_out->insert_fanout(clk);
    out(a)->insert_fanout(bb_r_in);

    struct CASE {
        const CDB_ATOM_ITERM* iterm;
        CDB_ATOM_OTERM* expected;
    };
    // In the second case the walk from clk reaches B's output "r", goes to the port r inside and
    // stops at that port's own output, without looking for what drives r.
    for (const CASE& k : {CASE{in(y, DB_IPORT_DATAIN), port_out(p)},  // a plain source
                          CASE{clk, port_out(r)},                     // a blackbox output: the port inside
                          CASE{port_in(r), out(a)},                   // a port driven from outside
                          CASE{in(a, DB_IPORT_DATAIN), nullptr},      // undriven, no port
                          CASE{nullptr, nullptr}}) {
        EXPECT_EQ(cdb_hier_get_source_oterm_including_bp(k.iterm, false), k.expected);
        EXPECT_EQ(cdb_hier_get_source_oterm_including_bp(k.iterm, true), k.expected);
    }
    // An output port has no output terminal to stop at.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_hier_get_source_oterm_including_bp(in(c, DB_IPORT_DATAIN), false), "oterm");
}

TEST_F(CdbAtomHier, DebugSourceWalkTracesEachCrossing) {
    cfg_set_value("msg_debug_level_CDB_ATOM", "2");
    msg_debug_capture_clear();
    // Reads the capture afresh on each call and keeps the lines of one module, so messages from
    // elsewhere cannot upset the comparisons.
    const auto lines = [] {
        std::vector<std::string> texts;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "CDB_ATOM") texts.push_back(line.text);
        }
        return texts;
    };
    const std::string bb_id = std::to_string(bb->get_id());
    const std::string x_id = std::to_string(x->get_id());

    EXPECT_EQ(cdb_hier_get_source_oterm_debug(in(x, DB_IPORT_DATAIN), true, false), out(a));
    // One line for the start, one for the single crossing at B."p" and one for the end at a, whose
    // output has no equivalent.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Starting on iterm (atom " + x_id + ",DB_IPORT_DATAIN)",
                                                 "     New oterm is (atom " + bb_id + ",DB_IPORT_DATAIN)",
                                                 "     NULL iterm - no match found for the oterm"}));
    msg_debug_capture_clear();
    EXPECT_EQ(cdb_hier_get_source_oterm_debug(nullptr, true, false), nullptr);
    // With tracing off a null terminal is silent, so the two calls together leave one line.
    EXPECT_EQ(cdb_hier_get_source_oterm_debug(nullptr, false, false), nullptr);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Huh? Original ITERM was null"}));

    // A blackbox output without a boundary port behind it: the walk ends on
    // the blackbox, prints its trace although not asked to, and dies.
    CDB_ATOM_OTERM* const bb_s = h.add_bb_output(bb, "s");
    CDB_ATOM_ITERM* const clk = add_input(c, DB_IPORT_CLK);
    bb_s->insert_fanout(clk);
    // The plain walks accept a blackbox output as the end of the walk; the debug walk below does
    // not.
    EXPECT_EQ(clk->get_source(CDB_TRAVERSE::FLATTEN), bb_s);
    EXPECT_EQ(cdb_hier_get_source_oterm(clk, false), bb_s);
    msg_debug_capture_clear();
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_hier_get_source_oterm_debug(clk, false, false),
                                   "node->get_atom_type() != CDB_ATOM_BLACKBOX_ENUM");
    const std::string c_id = std::to_string(c->get_id());
    // There is no line for a new output terminal, because B."s" had no partner to cross to.
    EXPECT_EQ(lines(), (std::vector<std::string>{"Starting on iterm (atom " + c_id + ",DB_IPORT_CLK)",
                                                 "     NULL iterm - no match found for the oterm"}));
    // Takes the debug level back so that it does not stay set for tests that run later in the
    // process.
    cfg_clear_value("msg_debug_level_CDB_ATOM");
}

TEST_F(CdbAtomNestedHier, FlattenCrossesBothBoundariesInOneQuery) {
    CDB_ATOM_ITERM* const z_d = in(z, DB_IPORT_DATAIN);
    EXPECT_EQ(z_d->get_source(CDB_TRAVERSE::LOCAL), port_out(p2));
    EXPECT_EQ(z_d->get_source(CDB_TRAVERSE::FLATTEN), out(a));
    EXPECT_EQ(z_d->get_source_flatten_w_virtual(), out(a));
    EXPECT_EQ(cdb_hier_get_source_oterm(z_d, false), out(a));
    // From a the walk passes B."p", p, B2."p" and the inner p before it finds z.d. None of these
    // intermediate terminals is yielded.
    EXPECT_EQ(walk_fanout(out(a), CDB_TRAVERSE::FLATTEN), (SINKS{z_d}));
    EXPECT_EQ(out(a)->get_first_fanout(CDB_TRAVERSE::FLATTEN), z_d);
    // From z.d the step has to climb back through both boundaries and find every list on the way
    // used up.
    EXPECT_EQ(z_d->get_next_fanout(CDB_TRAVERSE::FLATTEN), nullptr);
    EXPECT_EQ(walk_atoms(*top, CDB_TRAVERSE::FLATTEN), (ATOMS{a, z}));
    EXPECT_EQ(top->size(CDB_TRAVERSE::FLATTEN), 2u);
    // There is no result to compare; a violation would raise an internal error, so returning is
    // the check.
    cdb_hier_assert_fanout_respects_boundary_port_boundaries(top);
}

// ---------------------------------------------------------------- atom walks
TEST_F(CdbAtomHier, AtomWalksPerStyle) {
    // B gives way to the contents of its child at B's own position, between a and c, and the
    // child's ports p and q are left out.
    EXPECT_EQ(walk_atoms(*top, CDB_TRAVERSE::FLATTEN), (ATOMS{a, x, y, c}));
    EXPECT_EQ(top->size(CDB_TRAVERSE::FLATTEN), 4u);
    EXPECT_EQ(walk_atoms(*top, CDB_TRAVERSE::LOCAL), (ATOMS{a, bb, c}));
    EXPECT_EQ(walk_atoms(*top, CDB_TRAVERSE::RAW), (ATOMS{a, bb, c}));
    // The boundary ports of the netlist a walk starts in stay visible.
    EXPECT_EQ(walk_atoms(*child, CDB_TRAVERSE::FLATTEN), (ATOMS{p, x, y, q}));

    // Virtual atoms are hidden but in the raw style.
    TEST_ATOM* const v = h.add_ff(child, "v", true);
    EXPECT_EQ(walk_atoms(*top, CDB_TRAVERSE::FLATTEN), (ATOMS{a, x, y, c}));
    EXPECT_EQ(walk_atoms(*child, CDB_TRAVERSE::LOCAL), (ATOMS{p, x, y, q}));
    EXPECT_EQ(walk_atoms(*child, CDB_TRAVERSE::RAW), (ATOMS{p, x, y, q, v}));

    // A blackbox whose child is missing is yielded itself.
    bb->set_child_netlist(nullptr);
    // With nothing to descend into, B stands for itself, so that the walk does not silently lose
    // it.
    EXPECT_EQ(walk_atoms(*top, CDB_TRAVERSE::FLATTEN), (ATOMS{a, bb, c}));
}

TEST(CdbAtomHierWalks, BlackboxesWithoutVisibleContentAreYielded) {
    HIER_BUILDER h;
    CDB_ATOM_NETLIST* const top = h.top();
    // Virtual atoms stand first and last in top, so the walk must skip hidden atoms at its
    // beginning and before its end.
    TEST_ATOM* const v0 = h.add_ff(top, "v0", true);
    CDB_ATOM_BLACKBOX* const hollow = h.add_blackbox(top, "H");  // child of virtual atoms only
    CDB_ATOM_BLACKBOX* const empty = h.add_blackbox(top, "E");   // empty child
    CDB_ATOM_BLACKBOX* const full = h.add_blackbox(top, "F");    // child [v2, w]
    TEST_ATOM* const v1 = h.add_ff(h.add_child(hollow), "v1", true);
    h.add_child(empty);
    CDB_ATOM_NETLIST* const full_child = h.add_child(full);
    TEST_ATOM* const v2 = h.add_ff(full_child, "v2", true);
    TEST_ATOM* const w = h.add_ff(full_child, "w");
    TEST_ATOM* const v3 = h.add_ff(top, "v3", true);

    // H and E have nothing visible inside and are yielded themselves. F has w, so w takes its
    // place. A child of virtual atoms thus counts the same as an empty one.
    EXPECT_EQ(walk_atoms(*top, CDB_TRAVERSE::FLATTEN), (ATOMS{hollow, empty, w}));
    // LOCAL stays in top, so F appears here whatever it contains.
    EXPECT_EQ(walk_atoms(*top, CDB_TRAVERSE::LOCAL), (ATOMS{hollow, empty, full}));
    EXPECT_EQ(walk_atoms(*top, CDB_TRAVERSE::RAW), (ATOMS{v0, hollow, empty, full, v3}));
    EXPECT_EQ(walk_atoms(*full_child, CDB_TRAVERSE::RAW), (ATOMS{v2, w}));
    // Together with the raw walk below, this shows that H's child looks empty but is not.
    EXPECT_TRUE(walk_atoms(*hollow->get_child_netlist(), CDB_TRAVERSE::LOCAL).empty());
    EXPECT_EQ(walk_atoms(*hollow->get_child_netlist(), CDB_TRAVERSE::RAW), (ATOMS{v1}));
}

TEST_F(CdbAtomHier, RemovingAtomsThroughAFlattenIterator) {
    // An iterator standing in the child cannot remove from the top netlist.
    auto it = top->nodes(CDB_TRAVERSE::FLATTEN).begin();
    // One step from a goes into B's child and past the port p to x.
    ++it;
    // An assertion that ends the test, because x is later destroyed through this iterator.
    ASSERT_EQ(*it, x);
    // Removal must be asked of the netlist in whose list the iterator stands, not of the one where
    // the walk began.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(top->remove_node_by_iterator(it), "pos.m_current.netlist == this");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(top->destroy_node(it), "pos.m_current.netlist == this");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(top->destroy_node(top->nodes(CDB_TRAVERSE::FLATTEN).end()),
                                   "pos.m_current.it != m_node_list.end()");

    // Frees q's input before its driver x is destroyed. x.d is still connected to p at that point,
    // and y stays connected as well.
    out(x)->delete_fanout(port_in(q), CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    // The iterator that top refused is accepted by the child, since it stands in the child's list.
    child->destroy_node(it);
    EXPECT_EQ(walk_atoms(*top, CDB_TRAVERSE::FLATTEN), (ATOMS{a, y, c}));
    // The child has p, y and q left, and the shared map has lost x.
    EXPECT_EQ(top->id_atom_map_size(), 3u + 3u);
}

// ---------------------------------------------------------------- fanout walks
TEST_F(CdbAtomHier, FanoutWalksIntoTheChildAndBackOut) {
    CDB_ATOM_ITERM* const x_d = in(x, DB_IPORT_DATAIN);
    CDB_ATOM_ITERM* const y_d = in(y, DB_IPORT_DATAIN);
    CDB_ATOM_ITERM* const c_d = in(c, DB_IPORT_DATAIN);
    // A crossing whose far side drives nothing is passed over.
    CDB_ATOM_ITERM* const bb_e = h.add_bb_input(bb, "e");
    h.add_input_port(child, "e");
    // Added last, so B."e" ends the LOCAL list. The port e inside drives nothing, so the FLATTEN
    // list ends with c.ena.
    out(a)->insert_fanout(bb_e);

    struct CASE {
        const CDB_ATOM_OTERM* oterm;
        SINKS local;
        SINKS flatten;
    };
    // In the last two rows the walk starts from the far side of a boundary. It follows that
    // terminal's own fanout and does not cross back, so both styles agree.
    for (const CASE& k : {CASE{out(a), {bb_p, c_ena, bb_e}, {x_d, y_d, c_ena}},  // down into the child
                          CASE{out(x), {port_in(q)}, {c_d}},                     // up out of it
                          CASE{port_out(p), {x_d, y_d}, {x_d, y_d}}, CASE{bb_q, {c_d}, {c_d}}}) {
        SCOPED_TRACE(testing::Message() << "atom " << k.oterm->get_my_node()->get_id());
        EXPECT_EQ(walk_fanout(k.oterm, CDB_TRAVERSE::LOCAL), k.local);
        EXPECT_EQ(walk_fanout(k.oterm, CDB_TRAVERSE::RAW), k.local);
        EXPECT_EQ(walk_fanout(k.oterm, CDB_TRAVERSE::FLATTEN), k.flatten);
    }
    // The step-by-step walk agrees.
    SINKS stepped;
    // The step is asked of the sink, not of a. After y.d, which lies in the child, it must find
    // its way back to a's list in top to reach c.ena.
    for (CDB_ATOM_ITERM* i = out(a)->get_first_fanout(CDB_TRAVERSE::FLATTEN); i != nullptr;
         i = i->get_next_fanout(CDB_TRAVERSE::FLATTEN)) {
        stepped.push_back(i);
    }
    EXPECT_EQ(stepped, (SINKS{x_d, y_d, c_ena}));
    EXPECT_EQ(out(x)->get_first_fanout(CDB_TRAVERSE::FLATTEN), c_d);
}

TEST(CdbAtomHierWalks, AVirtualOutputHasFanoutOnlyInTheRawStyleOrWithVirtualTerminals) {
    TEST_ATOM* const s = make_ff(false);
    TEST_ATOM* const t = make_ff();
    out(s)->insert_fanout(in(t, DB_IPORT_DATAIN));
    // The output is hidden, not its sink, so the styles below are tested on the driver's side.
    out(s)->set_is_virtual(true);
    EXPECT_TRUE(walk_fanout(out(s), CDB_TRAVERSE::LOCAL).empty());
    EXPECT_TRUE(walk_fanout(out(s), CDB_TRAVERSE::FLATTEN).empty());
    EXPECT_EQ(walk_fanout(out(s), CDB_TRAVERSE::RAW), (SINKS{in(t, DB_IPORT_DATAIN)}));
    // The walk that keeps virtual terminals still walks the list.
    SINKS with_virtual;
    for (const CDB_ATOM_ITERM* sink : static_cast<const CDB_ATOM_OTERM*>(out(s))->fanout_flatten_w_virtual()) {
        with_virtual.push_back(sink);
    }
    EXPECT_EQ(with_virtual, (SINKS{in(t, DB_IPORT_DATAIN)}));
    // Neither atom was added to a netlist, so the test has to delete both.
    delete t;
    delete s;
}

// ---------------------------------------------------------------- boundary check
TEST_F(CdbAtomHier, ConnectionsThatLeaveTheirNetlistFailTheBoundaryCheck) {
    // The hierarchy as built passes, so the failures below come from what the test adds.
    cdb_hier_assert_fanout_respects_boundary_port_boundaries(top);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_hier_assert_fanout_respects_boundary_port_boundaries(nullptr),
                                   "netlist != nullptr");

    // a drives an atom inside the child directly (connected before the atom
    // joined the child, which the connection guard cannot see).
    TEST_ATOM* const w = make_ff();
    out(a)->insert_fanout(in(w, DB_IPORT_DATAIN));
    h.add_named(child, w, "w");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_hier_assert_fanout_respects_boundary_port_boundaries(top),
                                   "iterm->get_my_node()->get_parent_netlist() == curr_netlist");
    // Takes the stray connection away, so the check on the view can fail on the atom's parent and
    // not on this sink.
    in(w, DB_IPORT_DATAIN)->disconnect(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);

    // A list of atoms that live in another netlist.
    CDB_ATOM_NETLIST view;
    // The view merely lists a, whose parent netlist stays top. This mismatch is what the check
    // reports.
    view.set_own_all_nodes(false);
    view.add_node(a);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_hier_assert_fanout_respects_boundary_port_boundaries(&view),
                                   "node->get_parent_netlist() == curr_netlist");
}

// ---------------------------------------------------------------- the traversal limit
// These run in the process of cdb_atom_local_traversal.cmake, where
// cdb_limit_to_local_traversal and cdb_enable_atom_netlist_sanity_check are on.
bool in_local_traversal_process() {
    const char* const file = std::getenv("DD_SETTINGS_FILE");
    return file != nullptr && std::string(file).find("cdb_atom_local_traversal.ini") != std::string::npos;
}

TEST(CdbAtomLocalTraversal, EveryQueryWithATerminalIsRefused) {
    // In an ordinary run the limit is not set and the refusals below would not happen, so the test
    // is skipped instead of failing.
    if (!in_local_traversal_process()) GTEST_SKIP() << "needs the settings file of cdb_atom_local_traversal.cmake";
    // Null is answered before the limit is looked at, so it does not raise the error.
    EXPECT_EQ(cdb_hier_get_equivalent_oterm(nullptr), nullptr);
    EXPECT_EQ(cdb_hier_get_equivalent_iterm(nullptr), nullptr);
    CDB_ATOM_BLACKBOX bb;
    CDB_ATOM_ITERM* const bb_p = HIER_BUILDER::add_bb_input(&bb, "p");
    CDB_ATOM_OTERM* const bb_q = HIER_BUILDER::add_bb_output(&bb, "q");
    // B has no child and would give null otherwise; the limit is checked before any crossing is
    // tried.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_hier_get_equivalent_oterm(bb_p), "!limit_to_local_traversal()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_hier_get_equivalent_iterm(bb_q), "!limit_to_local_traversal()");
    // Also for terminals that cross nothing, and so for every FLATTEN walk.
    TEST_ATOM* const s = make_ff(false);
    TEST_ATOM* const t = make_ff();
    out(s)->insert_fanout(in(t, DB_IPORT_DATAIN));
    // s and t are connected directly, but the FLATTEN walk has to ask for an equivalent to learn
    // that there is no crossing, and the question itself is refused.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(in(t, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::FLATTEN),
                                   "!limit_to_local_traversal()");
    // The LOCAL style never asks for an equivalent, so it still works under the limit.
    EXPECT_EQ(in(t, DB_IPORT_DATAIN)->get_source(CDB_TRAVERSE::LOCAL), out(s));
    EXPECT_EQ(walk_fanout(out(s), CDB_TRAVERSE::LOCAL), (SINKS{in(t, DB_IPORT_DATAIN)}));
    delete t;
    delete s;
}

// Every link and unlink runs the sanity check before and after, which here
// checks that each atom of each netlist is in its id map at its position and,
// for a map held by one netlist, that the map has no other entry.
TEST(CdbAtomHierSanity, LinkingAndUnlinkingKeepEveryIdMapConsistent) {
    if (!in_local_traversal_process()) GTEST_SKIP() << "needs the settings file of cdb_atom_local_traversal.cmake";
    HIER_BUILDER h;
    CDB_ATOM_NETLIST* const top = h.top();
    h.add_ff(top, "a");
    CDB_ATOM_BLACKBOX* const bb = h.add_blackbox(top, "B");
    // Created unlinked: the namespace already hangs below B's name, but the netlist keeps its own
    // id map until the test links it.
    CDB_ATOM_NETLIST* const middle = h.add_child(bb, false);
    h.add_ff(middle, "m");
    CDB_ATOM_BLACKBOX* const bb2 = h.add_blackbox(middle, "B2");
    CDB_ATOM_NETLIST* const inner = h.add_child(bb2, false);
    TEST_ATOM* const z = h.add_ff(inner, "z");

    // Builds the hierarchy from the bottom up, so the second link has to bring a map shared by two
    // netlists into top's.
    bb2->set_child_netlist(inner);  // a subtree of two netlists, not yet under top
    bb->set_child_netlist(middle);
    // a and B, m and B2, and z.
    EXPECT_EQ(top->id_atom_map_size(), 5u);
    EXPECT_EQ(top->get_atom_by_id(z->get_id()), z);
    // Leaves a and B in top, while m, B2 and z move out in a single map that the next unlink
    // splits again.
    bb->set_child_netlist(nullptr);
    EXPECT_EQ(top->id_atom_map_size(), 2u);
    EXPECT_EQ(middle->id_atom_map_size(), 3u);
    bb2->set_child_netlist(nullptr);
    EXPECT_EQ(middle->id_atom_map_size(), 2u);
    EXPECT_EQ(inner->id_atom_map_size(), 1u);
    // The same links in the opposite order. The inner netlist's entry must now reach top's map
    // through the middle netlist, and the total must again be five.
    bb->set_child_netlist(middle);
    bb2->set_child_netlist(inner);  // a grandchild linked into a linked child
    EXPECT_EQ(top->id_atom_map_size(), 5u);
    // A last check called directly, after the ones made by the links themselves.
    EXPECT_TRUE(top->sanity_check(1));
}

}  // namespace
