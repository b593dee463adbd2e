// Merging partition stores back into the design's (chip) store.
//
// The design: top netlist with registers a, b, e and a blackbox B (input
// "p", output "q"); B's child netlist with an input port p, an output port
// q, registers c and d, and a routing register hipi placed on element R5.
//
//   a.q -> B.p = p -> c.d          c.q -> q = B.q -> b.d          c.q -> d.d
//
// Its chip routing, and the two partition stores a merge takes:
//
//   chip   a.q{R1{R2{c.d}}}  c.q{R3{R4{b.d} R5{d.d}}}
//   top    a.q{R1{R2{B.p}}}  B.q{R3{R4{b.d}}}          (R2, R3: owned wires)
//   child  p{R2{c.d}}  c.q{R3{R5{d.d}} q}              (R2: a boundary stub)
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_hier_fixture.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/cdb_re/cdb_re_routing_tcl.h"
#include "db/cdb_re/test/cdb_re_routing_partition_fixture.h"
#include "db/cdb_re/test/cdb_re_routing_test_util.h"
#include "kgl/kgl_forest.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/test/msg_test_scope.h"

namespace {

using cdb_atom_test::HIER_BUILDER;
using cdb_atom_test::out;
using cdb_atom_test::port_in;
using cdb_atom_test::port_out;
using SKIP = CDB_RE_ROUTING_HIPI_SKIP;
using SPLIT = CDB_RE_ROUTING_HIPI_SPLIT;

// Gids in these tests are the top bit plus the router index, so R2 is 0x80000002. Merge map keys
// and the arguments of a translation are gids, while append_child takes the bare index.
constexpr std::uint32_t GID = 0x80000000u;
// Both ids report the same kind of conflict. 20546 goes with the text that names three element
// locations; 20547 goes with the general text, expected when there is no device to name them or
// when there are not two driving elements to name.
constexpr unsigned BAD_RE_INPUT_ID = 20546;
constexpr unsigned BAD_RE_INPUT_NO_LOC_ID = 20547;

CDB_ATOM_ITERM* d_of(CDB_ATOM_NODE* ff) { return ff->get_input_term_by_type(DB_IPORT_DATAIN, 0); }

// The network as (payload, parent payload or -1) in pre-order.
std::vector<std::pair<int, int>> edges(const KGL::FOREST<int, int>& network) {
    std::vector<std::pair<int, int>> result;
    // Node ids are left out of the result, so two networks built in a different order of insertion
    // still compare equal if their payloads, links and pre-order agree. R1 driving R2 gives {1,
    // -1}, {2, 1}.
    for (const int id : network.pre_order_ids()) {
        const int parent = network.get_parent(id);
        result.emplace_back(network.get_node(id), parent == KGL::INVALID_ID ? -1 : network.get_node(parent));
    }
    return result;
}

// SetUp builds the netlists and ties the three stores to them while they are still empty. A test
// then fills the partition stores by hand, merges them into chip and compares the text that
// describe() makes of the result. The names map links the two halves: a terminal has to be entered
// there while the design is built, or it prints as "?".
class CdbReRoutingPartitionMerge : public MSG_TEST_SCOPE {
  protected:
    void SetUp() override {
        MSG_TEST_SCOPE::SetUp();
        top = h.top();
        a = named(HIER_BUILDER::add_ff(top, "a"), "a");
        b = named(HIER_BUILDER::add_ff(top, "b"), "b");
        e = named(HIER_BUILDER::add_ff(top, "e"), "e");
        bb = HIER_BUILDER::add_blackbox(top, "B");
        bb_p = HIER_BUILDER::add_bb_input(bb, "p");
        bb_q = HIER_BUILDER::add_bb_output(bb, "q");
        names[bb_p] = "B.p";
        names[bb_q] = "B.q";
        child = h.add_child(bb);
        port_p = HIER_BUILDER::add_input_port(child, "p");
        port_q = HIER_BUILDER::add_output_port(child, "q");
        // Inside the child netlist an input port is a driver and an output port is a sink, so p is
        // known by its output terminal and q by its input terminal. These are the terminals that
        // build_child_partition uses as source and sink.
        names[port_out(port_p)] = "p";
        names[port_in(port_q)] = "q";
        c = named(HIER_BUILDER::add_ff(child, "c"), "c");
        d = named(HIER_BUILDER::add_ff(child, "d"), "d");
        hipi = named(HIER_BUILDER::add_ff(child, "hipi"), "hipi");
        // Element R5 is the one below R3 in the child partition. Once a merge brings it into the
        // chip, the register becomes visible in the SPLIT view, with hipi.d under R3 and hipi.q
        // driving R5.
        hipi->set_location(static_cast<DEV_ELEMENT_ENUM>(0), GID | 5u);

        // The nets follow the drawing at the top. e and hipi get no fanout here: e serves as a
        // spare driver or sink in single tests, and hipi matters through its location alone.
        out(a)->insert_fanout(bb_p);
        port_out(port_p)->insert_fanout(d_of(c));
        out(c)->insert_fanout(port_in(port_q));
        out(c)->insert_fanout(d_of(d));
        bb_q->insert_fanout(d_of(b));

        // merge_partition demands a netlist on the target and on the partition, and raises an
        // internal error without one. The chip and the top partition share the top netlist; the
        // child partition has the netlist inside B.
        cdb_re_routing_state(chip).m_atom_netlist = top;
        cdb_re_routing_state(part_top).m_atom_netlist = top;
        cdb_re_routing_state(part_child).m_atom_netlist = child;
        cdb_re_clear_routing_for_tcl_modifications();
    }

    void TearDown() override {
        // A merge that succeeds records its target store for the Tcl package, and that store is a
        // member of this fixture or a local of the test. Dropping the record here keeps the
        // pointer from outliving the store.
        cdb_re_clear_routing_for_tcl_modifications();
        MSG_TEST_SCOPE::TearDown();
    }

    // Enters both terminals of a register, since it can appear in a tree as a source and as a
    // sink. The register is handed back so that the call can wrap its creation.
    CDB_ATOM_NODE* named(CDB_ATOM_NODE* ff, const std::string& name) {
        names[out(ff)] = name + ".q";
        names[d_of(ff)] = name + ".d";
        return ff;
    }

    static int src(CDB_RE_ROUTING& s, const CDB_ATOM_OTERM* oterm) { return s.insert_source(oterm).first; }

    // The partition stores of the header.
    void build_top_partition() {
        // The nested calls read from the inside out: a.q is inserted, R1 is hung below it, R2
        // below R1, and the id that comes back is R2's, ready to take the sink.
        const int r2 = part_top.append_child(part_top.append_child(src(part_top, out(a)), 1), 2);
        part_top.insert_sink(r2, bb_p);
        const int r4 = part_top.append_child(part_top.append_child(src(part_top, bb_q), 3), 4);
        part_top.insert_sink(r4, d_of(b));
    }
    void build_child_partition() {
        part_child.insert_sink(part_child.append_child(src(part_child, port_out(port_p)), 2), d_of(c));
        // The id of c.q is kept because the source has two branches: the wire through R3 and R5 to
        // d.d, and the port q directly below it.
        const int cq = src(part_child, out(c));
        part_child.insert_sink(part_child.append_child(part_child.append_child(cq, 3), 5), d_of(d));
        part_child.insert_sink(cq, port_in(port_q));
    }

    // The store's trees in a view: "name{children}", elements "R<index>", virtual nodes "v".
    template <typename VIEW>
    std::string describe(const CDB_RE_ROUTING& s) const {
        std::string text;
        // Roots and children are printed in the order the store holds them, so the text depends on
        // the order of merging too: R3 may read "R3{R4 R5}" or "R3{R5 R4}". Where that order must
        // not count, a test compares the canonical network instead.
        for (const int root : s.root_ids<VIEW>()) {
            if (!text.empty()) text += ' ';
            text += describe_node<VIEW>(s, root);
        }
        return text;
    }
    template <typename VIEW>
    std::string describe_node(const CDB_RE_ROUTING& s, int id) const {
        const CDB_RE_ROUTING_NODE node = s.get_node(id);
        std::string text;
        if (node.is_routing_element()) {
            text = "R" + std::to_string(node.get_router_index());
        } else if (node.is_virtual()) {
            text = "v";
        } else {
            // A node that is neither an element nor virtual carries an index into the store's
            // terminal table. The terminal found there is the key into names.
            const auto it =
                names.find(cdb_re_routing_state(s).m_atom_ports.ports[static_cast<std::size_t>(node.get_id())]);
            text = it != names.end() ? it->second : "?";
        }
        std::string children;
        // The view decides what counts as a child, so one store gives two texts. With hipi cut in,
        // SKIP shows c.q{R3{R5{d.d}}}, while SPLIT ends that branch at hipi.d and starts another
        // tree at hipi.q.
        for (int ch = s.get_first_child(id, VIEW()); ch != KGL::INVALID_ID; ch = s.get_next_sibling(ch, VIEW())) {
            children += (children.empty() ? "" : " ") + describe_node<VIEW>(s, ch);
        }
        return children.empty() ? text : text + "{" + children + "}";
    }

    // Members are built in this order and destroyed in reverse, so the device exists before the
    // netlists and stores below it and goes after them.
    DYGR_SCOPED_DEVICE device;
    HIER_BUILDER h;
    std::map<const void*, std::string> names;
    CDB_ATOM_NETLIST* top = nullptr;
    CDB_ATOM_NETLIST* child = nullptr;
    CDB_ATOM_NODE *a = nullptr, *b = nullptr, *e = nullptr, *c = nullptr, *d = nullptr, *hipi = nullptr;
    CDB_ATOM_BLACKBOX* bb = nullptr;
    CDB_ATOM_ITERM* bb_p = nullptr;
    CDB_ATOM_OTERM* bb_q = nullptr;
    CDB_ATOM_BOUNDARY_PORT* port_p = nullptr;
    CDB_ATOM_BOUNDARY_PORT* port_q = nullptr;
    CDB_RE_ROUTING chip;
    CDB_RE_ROUTING part_top;
    CDB_RE_ROUTING part_child;
};

TEST_F(CdbReRoutingPartitionMerge, TopPartitionIntoEmptyChipFollowsBoundaries) {
    build_top_partition();
    ASSERT_TRUE(chip.merge_partition(part_top, {}));
    // The blackbox input is no sink of the chip; the blackbox output's net
    // starts at its real driver inside B.
    EXPECT_EQ(describe<SKIP>(chip), "a.q{R1{R2}} c.q{R3{R4{b.d}}}");
    // The map holds elements only: R1 to R4 make four entries, and the terminals make none. Its
    // values are node ids of the chip store, which is why the payload found through one must give
    // back the key.
    EXPECT_EQ(cdb_re_routing_state(chip).m_merge_partition_gid_map.size(), 4u);
    for (std::uint32_t re : {1u, 2u, 3u, 4u}) {
        const auto it = cdb_re_routing_state(chip).m_merge_partition_gid_map.find(GID | re);
        ASSERT_NE(it, cdb_re_routing_state(chip).m_merge_partition_gid_map.end()) << re;
        EXPECT_EQ(chip.get_payload(it->second).get_gid(), GID | re);
    }
    EXPECT_TRUE(msg_capture_messages().empty());
    EXPECT_EQ(cdb_re_get_routing_for_tcl_modifications(), &chip);
}

TEST_F(CdbReRoutingPartitionMerge, PartitionsJoinAtSharedElementsAndBoundaries) {
    build_top_partition();
    build_child_partition();
    // An empty translation and the identity join the same elements.
    const std::function<unsigned int(unsigned int)> translations[] = {{}, [](unsigned int gid) { return gid; }};
    for (const auto& translate : translations) {
        CDB_RE_ROUTING merged;
        cdb_re_routing_state(merged).m_atom_netlist = top;
        ASSERT_TRUE(merged.merge_partition(part_top, translate));
        ASSERT_TRUE(merged.merge_partition(part_child, translate));
        // c.d joins the chip's R2 (the child's stub is not copied); R3, used
        // by both partitions, is one chip node holding both branches.
        EXPECT_EQ(describe<SKIP>(merged), "a.q{R1{R2{c.d}}} c.q{R3{R4{b.d} R5{d.d}}}");
        // The ten nodes are a.q, R1, R2, c.d, c.q, R3, R4, b.d, R5 and d.d. What the cut at hipi
        // adds is subtracted first. A second R2 or R3, or a node left for B.p, B.q, p or q, would
        // raise the count.
        EXPECT_EQ(merged.get_forest().num_nodes() - merged.get_num_hipi_sinks() - merged.get_num_hipi_registers(), 10u);
    }
}

TEST_F(CdbReRoutingPartitionMerge, StubSinkWithoutChipElementIsDropped) {
    build_top_partition();
    build_child_partition();
    // With the child first, p resolves to a.q, which becomes a root, but the chip has no R2 yet.
    // The stub is not copied, so c.d has nothing to hang on.
    ASSERT_TRUE(chip.merge_partition(part_child, {}));
    EXPECT_EQ(describe<SKIP>(chip), "a.q c.q{R3{R5{d.d}}}");
    // The top partition then brings R1 and R2, but the dropped sink stays
    // out; the routing-element trees match the other merge order.
    ASSERT_TRUE(chip.merge_partition(part_top, {}));
    EXPECT_EQ(describe<SKIP>(chip), "a.q{R1{R2}} c.q{R3{R5{d.d} R4{b.d}}}");
    // The canonical network holds router indices without the terminals, hence R1 and R3 as roots.
    // It also puts R4 before R5, although the store holds R5 first after this merge order.
    const std::vector<std::pair<int, int>> expected{{1, -1}, {2, 1}, {3, -1}, {4, 3}, {5, 3}};
    EXPECT_EQ(edges(chip.get_canonical_unified_network()), expected);
}

TEST_F(CdbReRoutingPartitionMerge, ChipWireWithoutDriverHangsUnderPartitionDriver) {
    struct CASE {
        bool through_element;
        const char* expected;
    };
    for (const CASE& t : {CASE{true, "a.q{R6{R7{R8{b.d}}}}"}, CASE{false, "a.q{R7{R8{b.d}}}"}}) {
        CDB_RE_ROUTING target;
        cdb_re_routing_state(target).m_atom_netlist = top;
        // A parent of -1 makes R7 a root, so the chip starts as R7{R8{b.d}} with no source above
        // it.
        target.insert_sink(target.append_child(target.append_child(-1, 7), 8), d_of(b));
        CDB_RE_ROUTING partition;
        cdb_re_routing_state(partition).m_atom_netlist = top;
        const int root = src(partition, out(a));
        // The partition supplies the missing driver, either a.q{R6{R7}} or a.q{R7}. R7 is already
        // in the chip, so the existing node moves below its new parent and takes R8 and b.d along.
        partition.append_child(t.through_element ? partition.append_child(root, 6) : root, 7);
        ASSERT_TRUE(target.merge_partition(partition, {}));
        EXPECT_EQ(describe<SKIP>(target), t.expected);
    }
}

TEST_F(CdbReRoutingPartitionMerge, TranslationKeysPartitionElements) {
    // The partition's R9 stands for the chip's R2 when translated.
    const std::function<unsigned int(unsigned int)> to_chip = [](unsigned int gid) {
        return gid == (GID | 9u) ? GID | 2u : gid;
    };
    // With the translation, R9 is looked up as 0x80000002, meets the chip's R2 and adds nothing.
    // With the empty one it is an element of its own and becomes a second child of R1.
    const std::pair<std::function<unsigned int(unsigned int)>, const char*> cases[] = {{to_chip, "a.q{R1{R2}}"},
                                                                                       {{}, "a.q{R1{R2 R9}}"}};
    for (const auto& [translate, expected] : cases) {
        CDB_RE_ROUTING target;
        cdb_re_routing_state(target).m_atom_netlist = top;
        target.append_child(target.append_child(src(target, out(a)), 1), 2);
        CDB_RE_ROUTING partition;
        cdb_re_routing_state(partition).m_atom_netlist = top;
        partition.append_child(partition.append_child(src(partition, out(a)), 1), 9);
        ASSERT_TRUE(target.merge_partition(partition, translate));
        EXPECT_EQ(describe<SKIP>(target), expected);
    }
}

TEST_F(CdbReRoutingPartitionMerge, TranslatedParentsAreFoundUnderTheirKey) {
    // The partition's R9 (translated to R2) drives R5: R5 joins the chip's R2.
    const std::function<unsigned int(unsigned int)> to_chip = [](unsigned int gid) {
        return gid == (GID | 9u) ? GID | 2u : gid;
    };
    CDB_RE_ROUTING target;
    cdb_re_routing_state(target).m_atom_netlist = top;
    target.append_child(target.append_child(src(target, out(a)), 1), 2);
    CDB_RE_ROUTING partition;
    cdb_re_routing_state(partition).m_atom_netlist = top;
    // R9 gets no node in the target, as it is the same element as R2 there. When R5 is placed, its
    // parent must therefore be looked up by the translated gid; the plain gid of R9 would find
    // nothing.
    partition.append_child(partition.append_child(partition.append_child(src(partition, out(a)), 1), 9), 5);
    ASSERT_TRUE(target.merge_partition(partition, to_chip));
    EXPECT_EQ(describe<SKIP>(target), "a.q{R1{R2{R5}}}");
}

TEST_F(CdbReRoutingPartitionMerge, VirtualNodesAreRecreatedInTheChip) {
    // One virtual node is a root and the other sits in the middle of a.q's net. The node from
    // insert_virtual_sink is no leaf here: R7 and e.d hang below it, and must still do so after
    // the merge.
    const int v = part_top.insert_virtual_source();
    part_top.insert_sink(part_top.append_child(v, 6), d_of(b));
    const int r1 = part_top.append_child(src(part_top, out(a)), 1);
    const int inner = part_top.insert_virtual_sink(r1);
    part_top.insert_sink(part_top.append_child(inner, 7), d_of(e));
    ASSERT_TRUE(chip.merge_partition(part_top, {}));
    EXPECT_EQ(describe<SKIP>(chip), "v{R6{b.d}} a.q{R1{v{R7{e.d}}}}");
}

// The top partition starts the element map afresh from the chip's routing;
// a child partition merged into a filled map leaves it as it is.
TEST_F(CdbReRoutingPartitionMerge, ElementMapDebugLines) {
    build_top_partition();
    build_child_partition();
    cfg_set_value("msg_debug_level_CDB_RE", "2");
    // Capture is emptied first, so the lines returned belong to this one merge. An ASSERT_TRUE
    // that fails inside the lambda handed in leaves that lambda alone, so the test still reaches
    // the line that clears the debug level.
    const auto lines_of = [](const std::function<void()>& merge) {
        msg_debug_capture_clear();
        merge();
        std::vector<std::string> lines;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "CDB_RE" && (line.text.rfind("Clearing", 0) == 0 || line.text.rfind("Init", 0) == 0))
                lines.push_back(line.text);
        }
        return lines;
    };
    EXPECT_EQ(lines_of([&] { ASSERT_TRUE(chip.merge_partition(part_top, {})); }),
              (std::vector<std::string>{"Clearing gid_map for top_partition (size was 0 gids)",
                                        "Initialize m_merge_partition_gid_map for existing routing added 0 gids..."}));
    EXPECT_TRUE(lines_of([&] { ASSERT_TRUE(chip.merge_partition(part_child, {})); }).empty());
    // The five gids are R1 to R4 from the top partition and R5 from the child. The map is emptied
    // and then filled again from the chip's own routing, so both lines give the same number.
    EXPECT_EQ(lines_of([&] { ASSERT_TRUE(chip.merge_partition(part_top, {})); }),
              (std::vector<std::string>{"Clearing gid_map for top_partition (size was 5 gids)",
                                        "Initialize m_merge_partition_gid_map for existing routing added 5 gids..."}));
    cfg_clear_value("msg_debug_level_CDB_RE");
}

// The debug mode is read once per process: the numbered dumps are checked
// in a child process of their own.
TEST_F(CdbReRoutingPartitionMerge, DebugModeDumpsChildParentAndResultNumbered) {
    build_top_partition();
    build_child_partition();
    cdb_re_routing_test::expect_in_debug_child([this] {
        const auto text = [](const CDB_RE_ROUTING& routing) {
            std::ostringstream out;
            routing.debug_dump(out, SKIP());
            return out.str();
        };
        using cdb_re_routing_test::dump_file_holds;
        // The chip is dumped before and after each merge, because the parent file must show the
        // store as it was before that merge. The result of merge 0 is then also the parent of
        // merge 1.
        const std::string empty_chip = text(chip);
        if (!chip.merge_partition(part_top, {})) return 3;
        const std::string after_top = text(chip);
        if (!chip.merge_partition(part_child, {})) return 4;
        // The plain & evaluates every operand, so a mismatch in the first file does not stop the
        // other five from being checked.
        const bool all = dump_file_holds("merge_partition.0.child.rt", text(part_top)) &
                         dump_file_holds("merge_partition.0.parent.rt", empty_chip) &
                         dump_file_holds("merge_partition.0.result.rt", after_top) &
                         dump_file_holds("merge_partition.1.child.rt", text(part_child)) &
                         dump_file_holds("merge_partition.1.parent.rt", after_top) &
                         dump_file_holds("merge_partition.1.result.rt", text(chip));
        return all ? 0 : 1;
    });
}

TEST_F(CdbReRoutingPartitionMerge, CounterIsTheLargerOfBoth) {
    // A row holds the chip's count, the partition's count and the expected count. Having 9 on
    // either side rules out a merge that just keeps the chip's value or just takes the
    // partition's, and a sum would give 16.
    const std::uint32_t cases[][3] = {{7, 9, 9}, {9, 7, 9}};
    for (const auto& t : cases) {
        CDB_RE_ROUTING target;
        cdb_re_routing_state(target).m_atom_netlist = top;
        cdb_re_routing_state(target).m_count = t[0];
        CDB_RE_ROUTING partition;
        cdb_re_routing_state(partition).m_atom_netlist = top;
        cdb_re_routing_state(partition).m_count = t[1];
        partition.insert_sink(partition.append_child(src(partition, out(a)), 1), d_of(b));
        ASSERT_TRUE(target.merge_partition(partition, {}));
        EXPECT_EQ(target.get_count(), t[2]);
    }
}

TEST_F(CdbReRoutingPartitionMerge, PartitionRoutingRegistersAreCutIntoTheTopStore) {
    build_top_partition();
    build_child_partition();
    ASSERT_TRUE(chip.merge_partition(part_top, {}));
    ASSERT_TRUE(chip.merge_partition(part_child, {}));
    // R5, where hipi sits, arrives with the child partition. The branch from R3 now ends at
    // hipi.d, and R5 with d.d moves to a new tree under hipi.q; the SKIP text below still reads as
    // one net.
    EXPECT_EQ(describe<SPLIT>(chip), "a.q{R1{R2{c.d}}} c.q{R3{R4{b.d} hipi.d}} hipi.q{R5{d.d}}");
    EXPECT_EQ(describe<SKIP>(chip), "a.q{R1{R2{c.d}}} c.q{R3{R4{b.d} R5{d.d}}}");
    EXPECT_EQ(chip.get_num_hipi_registers(), 1u);
    EXPECT_EQ(chip.get_num_hipi_sinks(), 1u);
}

// A conflict posts the user error, returns false, keeps what was merged and
// leaves the routing Tcl package nothing to edit.
TEST_F(CdbReRoutingPartitionMerge, ConflictPostsErrorAndClearsTclRecord) {
    const DYGR_ROUTE_INFO* const route_info = device.get_die().get_route_info();
    ASSERT_FALSE(route_info->get_element_name(GID | 2u).empty());
    // The contested element comes first, then its driver in the chip (R1), then its driver in the
    // partition (R3).
    const std::string located =
        "The routing element at location \"" + route_info->get_element_name(GID | 2u) +
        "\" is being sourced by routing elements at locations \"" + route_info->get_element_name(GID | 1u) +
        "\" and \"" + route_info->get_element_name(GID | 3u) +
        "\". This can be caused by importing two or more preserved partitions with overlapping routing or global "
        "signals.";
    const std::string unlocated =
        "The design contains inconsistent routing graphs. This can be caused by importing two or more preserved "
        "partitions with overlapping routing or global signals.";
    struct CASE {
        const char* what;
        bool other_driver;  // else: R2 under another element
        bool with_device;
        unsigned id;
        std::string text;
        const char* kept;
    };
    // In the first two rows the partition is a.q{R3{R2}}: R3 is added below a.q before R2 is found
    // to have the parent R1 already, so R3 stays. In the last row e.q drives R2 directly, so one
    // side has no element to name and the general text is expected even with a device.
    const CASE cases[] = {
        {"element parents differ", false, true, BAD_RE_INPUT_ID, located, "a.q{R1{R2} R3}"},
        {"no device to name them", false, false, BAD_RE_INPUT_NO_LOC_ID, unlocated, "a.q{R1{R2} R3}"},
        {"sources differ", true, true, BAD_RE_INPUT_NO_LOC_ID, unlocated, "a.q{R1{R2}}"},
    };
    for (const CASE& t : cases) {
        SCOPED_TRACE(t.what);
        msg_capture_clear();
        CDB_RE_ROUTING target;
        cdb_re_routing_state(target).m_atom_netlist = top;
        target.append_child(target.append_child(src(target, out(a)), 1), 2);
        CDB_RE_ROUTING partition;
        cdb_re_routing_state(partition).m_atom_netlist = top;
        if (t.other_driver) {
            partition.append_child(src(partition, out(e)), 2);
        } else {
            partition.append_child(partition.append_child(src(partition, out(a)), 3), 2);
        }
        // The record is set before the merge, so that finding it null afterwards proves that the
        // failed merge cleared it.
        cdb_re_set_routing_for_tcl_modifications(target);
        if (!t.with_device) DMGR_UTILITY::set_current_device(nullptr);
        const bool merged = target.merge_partition(partition, {});
        // The device is put back before the first check, since a failing ASSERT_EQ would otherwise
        // leave the test with no current device.
        DMGR_UTILITY::set_current_device(device.get_device());
        EXPECT_FALSE(merged);
        const auto captured = msg_capture_messages();
        ASSERT_EQ(captured.size(), 1u);
        EXPECT_EQ(captured[0].kind, MSG_KIND_ERROR);
        EXPECT_EQ(captured[0].id, t.id);
        EXPECT_EQ(captured[0].user_text, t.text);
        EXPECT_EQ(cdb_re_get_routing_for_tcl_modifications(), nullptr);
        // This compares the beginning of the text only, so a root that the merge added after a.q
        // before it stopped does not matter.
        EXPECT_EQ(describe<SKIP>(target).rfind(t.kept, 0), 0u) << describe<SKIP>(target);
    }
}

// An element is never hung below its own subtree: that would close a loop.
TEST_F(CdbReRoutingPartitionMerge, DriverLoopIsAConflict) {
    // Chip: R7 (no driver yet) drives R6; the partition has R6 drive R7.
    chip.append_child(chip.append_child(-1, 7), 6);
    // R7 is a root in the chip, so it would normally be hung below the partition's driver. That
    // driver is R6, which already lies below R7, so the move is refused and the chip keeps R7{R6}.
    part_top.append_child(part_top.append_child(-1, 6), 7);
    EXPECT_FALSE(chip.merge_partition(part_top, {}));
    const auto captured = msg_capture_messages();
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].id, BAD_RE_INPUT_NO_LOC_ID);
    EXPECT_EQ(describe<SKIP>(chip), "R7{R6}");
}

TEST_F(CdbReRoutingPartitionMerge, MisuseIsAnInternalError) {
    CDB_RE_ROUTING detached;
    MSG_EXPECT_INTERNAL_ERROR(chip.merge_partition(detached, {}), "CDB_RE", "other.m_atom_netlist");
    MSG_EXPECT_INTERNAL_ERROR(detached.merge_partition(chip, {}), "CDB_RE", "m_atom_netlist");
    // A partition whose netlist is not below the chip's.
    CDB_RE_ROUTING inner;
    cdb_re_routing_state(inner).m_atom_netlist = child;
    // The roles are reversed here: the target is tied to the netlist inside B, and the partition
    // to the top netlist above it.
    MSG_EXPECT_INTERNAL_ERROR(inner.merge_partition(part_top, {}), "CDB_RE", "bbox");
}

// ---------------------------------------------------------------- round trip

using CdbReRoutingPartitionRoundTrip = CDB_RE_ROUTING_PARTITION_FIXTURE;

// Every partition of the design is extracted and merged back into an empty
// chip store; the canonical unified networks of the result and of the
// original chip store compare equal.
TEST_F(CdbReRoutingPartitionRoundTrip, ExtractedPartitionsMergeBackToTheChipNetworks) {
    // chip and top are those of the partition fixture named above, not of the hand-built design.
    // The vector owns the extracted stores and keeps them alive through the merges.
    const std::vector<std::unique_ptr<CDB_RE_ROUTING>> stores = extract_all();
    CDB_RE_ROUTING merged;
    merged.attach_atom_netlist(top, CDB_TRAVERSE::FLATTEN);
    for (const auto& store : stores) ASSERT_TRUE(merged.merge_partition(*store, {}));
    // Node ids and the order of children may differ after the round trip, so the networks are
    // compared in canonical form, as payloads with parent payloads.
    EXPECT_EQ(edges(merged.get_canonical_unified_network()), edges(chip.get_canonical_unified_network()));
    // The routing register of p2 is cut in again, as in the chip store.
    EXPECT_EQ(chip.get_num_hipi_registers(), 1u);
    EXPECT_EQ(merged.get_num_hipi_registers(), 1u);
    EXPECT_EQ(merged.get_num_hipi_sinks(), 1u);
}

}  // namespace
