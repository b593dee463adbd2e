// The stitched-network node, the network unifier and the network stitcher.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_network_stitcher.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "db/cdb_re/cdb_re_network_unifier.h"
#include "db/cdb_re/test/cdb_re_network_ops_test_util.h"
#include "db/cdb_re/test/cdb_re_stitch_test_util.h"
#include "kgl/kgl_forest.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"

using cdb_re_ops_test::network;
using cdb_re_ops_test::shape;
using cdb_re_stitch_test::in_port;
using cdb_re_stitch_test::NODE;
using cdb_re_stitch_test::out_port;
using cdb_re_stitch_test::text;
using NETWORK = KGL::FOREST<int, int>;
using MAPPING = CDB_RE_NETWORK_STITCHER::ATOM_PORT_MAPPING;

namespace {

// Unit name handed to the internal-error checks for failures raised in the stitcher itself;
// failures in a node constructor are expected under a node unit instead.
constexpr const char* STITCHER_UNIT = "db/cdb_re/cdb_re_network_stitcher";
// One message serves both a repeated leaf and conflicting output ports, so the tests also compare
// the captured debug lines to tell the causes apart.
constexpr const char* FAILED = "Failed to successfully create the stitched network";

// The same conversion is given to the stitcher in stitch(), so a mapping written with gid(3) meets
// the node made from route-graph id 3.
DEV_GLOBAL_ID gid(int route_graph_id) { return dygr_make_gid_from_router_id(route_graph_id); }

// Stitches `networks` with `mapping` (gids from route-graph ids) and answers the shape.
std::string stitch(const std::vector<const NETWORK*>& networks, const MAPPING& mapping = {}) {
    // A new stitcher for each call keeps table cases independent of each other; running one
    // stitcher repeatedly has its own test below.
    CDB_RE_NETWORK_STITCHER stitcher(dygr_make_gid_from_router_id);
    // work() hands over a raw pointer that the caller owns, hence the unique_ptr.
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> stitched(stitcher.work(networks, mapping));
    return shape(*stitched, text);
}

std::string unify(const std::vector<const NETWORK*>& networks) {
    // The temporary owner lives until the end of the full expression, so the forest is still there
    // while shape() builds its string.
    return shape(*cdb_re_create_unified_network(networks));
}

}  // namespace

// ------------------------------------------------------------------ node

TEST(CdbReStitchedNetworkNode, EachConstructorMakesExactlyOneKind) {
    std::unique_ptr<cdb_atom_test::TEST_ATOM> ff(cdb_atom_test::make_ff());
    const NODE invalid;
    const NODE element(gid(20));
    const NODE input(cdb_atom_test::in(ff.get(), DB_IPORT_DATAIN));
    const NODE output(cdb_atom_test::out(ff.get()));

    // The three-value form takes id, port and literal. All ones in port and literal mean "no
    // port", so an element differs from the invalid node by its id alone.
    EXPECT_EQ(invalid, NODE(0xffffffffu, 0xffffffffu, 0xffff));
    EXPECT_EQ(element, NODE(gid(20), 0xffffffffu, 0xffff));
    EXPECT_EQ(input, NODE(ff->get_id(), DB_IPORT_DATAIN, 0));
    // Input and output types share the port field: output types are shifted up by
    // NUM_INPUT_PORT_TYPES, and get_output_port_type() has to take the shift off again.
    EXPECT_EQ(output, NODE(ff->get_id(), DB_OPORT_REGOUT + NODE::NUM_INPUT_PORT_TYPES, 0));
    EXPECT_EQ(output.get_output_port_type(), DB_OPORT_REGOUT);
    EXPECT_EQ(input.get_input_port_type(), DB_IPORT_DATAIN);

    struct KINDS {
        const NODE* node;
        bool element, port, in, out;
    };
    // The invalid node answers no to all four questions, and a port answers yes to exactly one of
    // in and out.
    for (const KINDS& k : {KINDS{&invalid, false, false, false, false}, KINDS{&element, true, false, false, false},
                           KINDS{&input, false, true, true, false}, KINDS{&output, false, true, false, true}}) {
        SCOPED_TRACE(text(*k.node));
        EXPECT_EQ(k.node->is_routing_element(), k.element);
        EXPECT_EQ(k.node->is_atom_port(), k.port);
        EXPECT_EQ(k.node->is_input_atom_port(), k.in);
        EXPECT_EQ(k.node->is_output_atom_port(), k.out);
    }
}

TEST(CdbReStitchedNetworkNode, RefusesTheIllegalGidAndTerminalsWithoutUsage) {
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(NODE{DEV_ILLEGAL_GLOBAL_ID}, "gid != DEV_ILLEGAL_GLOBAL_ID",
                                        "h/cdb_re_network_sys");

    std::unique_ptr<cdb_atom_test::TEST_ATOM> ff(cdb_atom_test::make_ff(false));
    CDB_ATOM_ITERM* unused = cdb_atom_test::add_input(ff.get(), DB_IPORT_DATAIN);
    unused->clear_usage_as(DB_IPORT_DATAIN);
    // Confirms the premise: with its usage cleared the input reports the maximum enum value, which
    // is what the constructor has to refuse.
    ASSERT_EQ(unused->get_any_usage_as(), DB_MAX_INPUT_PORT_TYPE);
    // The casts select the terminal constructor. The null case further down needs its cast,
    // because a bare nullptr would fit the input and the output terminal alike.
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(NODE{static_cast<const CDB_ATOM_ITERM*>(unused)},
                                        "iterm->get_any_usage_as() != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()",
                                        "db/cdb_re/cdb_re_network");

    CDB_ATOM_OTERM* no_type = ff->create_output_term(DB_MAX_OUTPUT_PORT_TYPE);
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(NODE{static_cast<const CDB_ATOM_OTERM*>(no_type)},
                                        "oterm->get_any_usage_as() != dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>()",
                                        "db/cdb_re/cdb_re_network");
    // This terminal was created but not set on the atom by type, so the test releases it itself.
    delete no_type;

    // A null terminal names no port either.
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(NODE{static_cast<const CDB_ATOM_ITERM*>(nullptr)},
                                        "iterm && iterm->get_my_node()", "db/cdb_re/cdb_re_network");
}

// The order goes by id, then port, then literal: a clock input with literal 3 still precedes a
// data input with literal 0. An element sorts behind the ports of an equal id because its port
// field is all ones.
TEST(CdbReStitchedNetworkNode, OrdersInputsBeforeOutputsAndHashesElementsByGid) {
    // Input before output of one atom, same literal; then by literal; a
    // routing element whose gid equals the atom id after all its ports.
    const std::vector<NODE> ascending{in_port(5, DB_IPORT_CLK, 3),
                                      in_port(5, DB_IPORT_DATAIN, 0),
                                      in_port(5, DB_IPORT_DATAIN, 1),
                                      out_port(5, DB_OPORT_COMBOUT, 0),
                                      NODE(5u),
                                      in_port(6, DB_IPORT_ACLR, 0)};
    // Neighbours are compared both ways, so two nodes that wrongly count as equivalent fail as
    // surely as two in the wrong order.
    for (std::size_t i = 0; i + 1 < ascending.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(std::less<NODE>()(ascending[i], ascending[i + 1]));
        EXPECT_FALSE(std::less<NODE>()(ascending[i + 1], ascending[i]));
    }

    // An element hashes to its plain id; the invalid node takes the same path with an id of all
    // ones.
    EXPECT_EQ(KTL_OPS<NODE>::hash(NODE(5u)), 5u);
    EXPECT_EQ(KTL_OPS<NODE>::hash(NODE()), 0xffffffffu);
    // Port: id ^ (port + 0x9E3779B9 + (id << 6) + (id >> 2) + (literal << 16)), wrapping.
    const std::uint32_t id = 0x80000001u;
    const NODE port(id, 9u, 2);
    // With this id the left shift drops the top bit: id << 6 is 0x40, id >> 2 is 0x20000000 and
    // the literal adds 0x20000. The sum is 0xBE397A02, and the xor with id gives 0x3E397A03.
    // Unsigned arithmetic keeps any wrap well defined.
    const std::uint32_t expected = id ^ (9u + 0x9E3779B9u + (id << 6) + (id >> 2) + (2u << 16));
    EXPECT_EQ(KTL_OPS<NODE>::hash(port), expected);
    // Standard containers and KTL ones must agree on the hash, so both entry points are checked.
    EXPECT_EQ(std::hash<NODE>()(port), expected);
}

TEST(CdbReStitchedNetworkNode, ArrayBuilderStoresValuesAsTheyAre) {
    // In the array a value goes below the one before it, a value already in the tree moves back to
    // that node, and -1 ends the tree. Here the second 5 returns to the root so that 8 becomes its
    // child, while the 5 after -1 starts a separate root that is not merged.
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(cdb_re_create_stitched_network_from_array({5, 6, 7, 5, 8, -1, 5, 9}));
    EXPECT_EQ(shape(*net, text), "5(6(7) 8) 5(9)");
    EXPECT_EQ(net->get_node(0), NODE(5u, 0xffffffffu, 0xffff));  // no top bit added
    // Separators alone produce an empty network, not a null result or an empty-valued root.
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> empty(cdb_re_create_stitched_network_from_array({-1, -1}));
    EXPECT_TRUE(empty->empty());
    // The illegal global id is stored too: it is a value of the array, not a gid.
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> all_ones(cdb_re_create_stitched_network_from_array({-2}));
    EXPECT_EQ(all_ones->get_node(0).m_id, 0xfffffffeu);
}

// ------------------------------------------------------------------ unifier

TEST(CdbReNetworkUnifier, CopiesJoinsAndMergesTrees) {
    struct CASE {
        const char* name;
        std::vector<std::vector<int>> networks;
        std::string expected;
    };
    // Third case traced: the inputs are 5(9(7) 6(8)) and 5(6(4) 2). Merging sorts the children to
    // 2, 6, 9 and joins the two 6s, whose own children become 4 and 8. Sorting belongs to merging
    // only: the fifth case keeps 7, 3, 8 in their given order.
    const std::vector<CASE> cases{
        {"no networks", {}, ""},
        {"distinct roots and leaves stay as they are", {{1, 2, 3, 2, 4, -1, 10, 11}}, "1(2(3 4)) 10(11)"},
        {"equal roots: sorted union, equal children joined", {{5, 9, 7, 5, 6, 8}, {5, 6, 4, 5, 2}}, "5(2 6(4 8) 9(7))"},
        {"a root equal to a leaf replaces it", {{1, 2, 3}, {3, 4, 5, 4, 6}}, "1(2(3(4(5 6))))"},
        {"in the leaf's own place among its siblings", {{1, 7, 1, 3, 1, 8}, {3, 4}}, "1(7 3(4) 8)"},
        {"a one-node tree takes a leaf's place", {{1, 2}, {2}}, "1(2)"},
        {"two one-node trees of one value are roots, not leaves", {{4}, {4}}, "4"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<NETWORK> forests;
        // All forests are stored before their addresses are taken below; growing the vector
        // afterwards could move them and leave the pointers dangling.
        for (const auto& values : c.networks) forests.push_back(network(values));
        std::vector<const NETWORK*> list;
        for (const NETWORK& f : forests) list.push_back(&f);
        EXPECT_EQ(unify(list), c.expected);
    }
}

TEST(CdbReNetworkUnifier, JoinFreesTheLeafAndDropsARoot) {
    const NETWORK a = network({1, 2, 3});
    const NETWORK b = network({3, 4});
    std::unique_ptr<NETWORK> unified = cdb_re_create_unified_network({&a, &b});
    // The copies of a take nodes 0 to 2 and those of b nodes 3 and 4. The join moves node 3 below
    // node 1 and frees node 2, leaving one root and four of the five nodes.
    EXPECT_EQ(unified->num_roots(), 1);
    EXPECT_EQ(unified->num_nodes(), 4);
    EXPECT_EQ(unified->free_list_size(), 1);
    EXPECT_TRUE(unified->is_free(2));  // the copied leaf 3 of a
    EXPECT_EQ(unified->get_parent(3), 1);
}

TEST(CdbReNetworkUnifier, RepeatedLeavesLeaveThePlainCopies) {
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    const NETWORK a = network({1, 7, -1, 2, 7, -1, 3, 7});
    const NETWORK b = network({1, 9, -1, 7, 8});
    // Duplicate roots 1 are not merged and the root 7 is not joined.
    EXPECT_EQ(unify({&a, &b}), "1(7) 2(7) 3(7) 1(9) 7(8)");
    // The value 7 ends three trees and is reported twice, once for each leaf after the first.
    const std::string line = "Multiple leaf nodes have the same DEV_GLOBAL_ID (" + std::to_string(gid(7)) + ")";
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{line, line}));
}

TEST(CdbReNetworkUnifier, TreeEndingInItsOwnRootValueIsNotHungIntoItself) {
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    // 5 -> 6 -> 5: the leaf carries the root's value.
    NETWORK looped;
    // Built by hand, since in array notation the second 5 would mean going back to the root
    // instead of adding a leaf.
    looped.append_child(looped.append_child(looped.insert_root(5), 6), 5);
    const NETWORK other = network({1, 2});
    EXPECT_EQ(unify({&looped, &other}), "5(6(5)) 1(2)");

    // Two trees that continue each other: the first join makes 2(1(2)), the
    // second would hang that tree into its own leaf.
    const NETWORK a = network({1, 2});
    const NETWORK b = network({2, 1});
    std::unique_ptr<NETWORK> unified = cdb_re_create_unified_network({&a, &b});
    EXPECT_EQ(shape(*unified), "2(1(2))");
    // Four nodes were copied and one leaf was freed by the first join. The refused second join
    // frees nothing; carrying it out would have made the tree its own descendant.
    EXPECT_EQ(unified->num_nodes(), 3);

    const std::string skipped_5 = "Tree rooted at DEV_GLOBAL_ID (" + std::to_string(gid(5)) +
                                  ") ends in a leaf of the same DEV_GLOBAL_ID; not joined into itself";
    const std::string skipped_2 = "Tree rooted at DEV_GLOBAL_ID (" + std::to_string(gid(2)) +
                                  ") ends in a leaf of the same DEV_GLOBAL_ID; not joined into itself";
    // One capture spans both unify runs, so the lines come in the order of the runs, one for each
    // refused join.
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{skipped_5, skipped_2}));
}

// ------------------------------------------------------------------ stitcher

TEST(CdbReNetworkStitcher, JoinsComponentNetworksIntoOneTreePerNet) {
    const NETWORK crf = network({1, 2, 3, -1, 10, 11});
    const NETWORK blc = network({3, 4, 3, 5, -1, 10, 12});
    const NETWORK fcd = network({5, -1, 20});
    // blc's 3 hangs where crf's leaf 3 was, the one-node 5 becomes the leaf 5,
    // the two trees of 10 merge; 20 stays a lone root.
    EXPECT_EQ(stitch({&crf, &blc, &fcd}), "1(2(3(4 5))) 10(11 12) 20");
    // No networks is valid input: the result is an empty network, not null, as stitch()
    // dereferences it.
    EXPECT_EQ(stitch({}), "");
    // A missing network contributes nothing.
    EXPECT_EQ(stitch({&crf, nullptr, &fcd}), "1(2(3)) 10(11) 5 20");
}

TEST(CdbReNetworkStitcher, RepeatedLeafStopsTheBuildAfterNamingIt) {
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    const NETWORK a = network({1, 7});
    const NETWORK b = network({2, 7});
    // The unifier answers repeated leaves with plain copies, but the stitcher treats them as
    // fatal, because a tree with root 7 would have no unique place to hang.
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(stitch({&a, &b}), FAILED, STITCHER_UNIT);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"Multiple leaf nodes have the same DEV_GLOBAL_ID (" +
                                                         std::to_string(gid(7)) + ")"}));
}

// An output port goes above the root of the tree that holds its element, not above the element
// itself. Trees that thereby get equal port roots are merged into one.
TEST(CdbReNetworkStitcher, OutputPortsGoAboveTheirTrees) {
    const NETWORK a = network({1, 2, 3, -1, 10, 11, -1, 20});
    // Mapped to an element anywhere in the tree: the port becomes its root.
    EXPECT_EQ(stitch({&a}, {{out_port(7), gid(3)}}), "O7.9[0](1(2(3))) 10(11) 20");
    // The same port mapped into two trees ends as one root over both, and
    // repeating a pair changes nothing.
    EXPECT_EQ(stitch({&a}, {{out_port(7), gid(2)}, {out_port(7), gid(11)}, {out_port(7), gid(1)}}),
              "O7.9[0](1(2(3)) 10(11)) 20");
    // An element in no network is ignored.
    EXPECT_EQ(stitch({&a}, {{out_port(7), gid(99)}}), "1(2(3)) 10(11) 20");
}

TEST(CdbReNetworkStitcher, TwoOutputPortsInOneTreeStopTheBuild) {
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    const NETWORK a = network({1, 2, 3});
    // The conflict is per tree, not per element: the ports name elements 1 and 3, but both would
    // have to be the root of the same tree.
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(
        stitch({&a}, {{out_port(7), gid(1)}, {out_port(8, DB_OPORT_REGOUT, 2), gid(3)}}), FAILED, STITCHER_UNIT);
    // Pairs are handled in list order, so the message names the later port with its GID first and
    // then the port already in place.
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"Conflicting output port mapping between 'Atom 8, Port: DB_OPORT_REGOUT[2]' "
                                        "(mapped to GID = " +
                                        std::to_string(gid(3)) + ") and 'Atom 7, Port: DB_OPORT_COMBOUT[0]'"}));
}

TEST(CdbReNetworkStitcher, InputPortsHangBelowTheEndsOfTheRouting) {
    // The forest is 1(2(3(4 5))) and 10(11(12)), which offers both a branch and a plain chain.
    const NETWORK a = network({1, 2, 3, 4, 3, 5, -1, 10, 11, 12});
    struct CASE {
        const char* name;
        MAPPING mapping;
        std::string expected;
    };
    // From the mapped element the stitcher follows single children down. Reaching a leaf, as in
    // 10, 11, 12, it hangs the port there; meeting a branch, as in 1, 2, 3, it stays at the mapped
    // element. A port already below 12 does not move the chain's end, so the second one becomes
    // its sibling. Unlike an output port, an input port keeps its first place when listed again.
    const std::vector<CASE> cases{
        {"on a single-child chain: below the chain's leaf",
         {{in_port(7), gid(10)}},
         "1(2(3(4 5))) 10(11(12(I7.20[0])))"},
        {"at a branch: after the element's children", {{in_port(7), gid(3)}}, "1(2(3(4 5 I7.20[0]))) 10(11(12))"},
        {"above a branch: directly below the element", {{in_port(7), gid(1)}}, "1(2(3(4 5)) I7.20[0]) 10(11(12))"},
        {"listed twice: attached once, by the first pair",
         {{in_port(7), gid(4)}, {in_port(7), gid(5)}, {in_port(7), gid(4)}},
         "1(2(3(4(I7.20[0]) 5))) 10(11(12))"},
        {"a second port on one leaf",
         {{in_port(7), gid(12)}, {in_port(8, DB_IPORT_CLK), gid(11)}},
         "1(2(3(4 5))) 10(11(12(I7.20[0] I8.7[0])))"},
        {"an element in no network", {{in_port(7), gid(99)}}, "1(2(3(4 5))) 10(11(12))"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stitch({&a}, c.mapping), c.expected);
    }
}

TEST(CdbReNetworkStitcher, OneElementNetTakesItsInputPort) {
    // A net routed on one element: a lone root, never in the leaf map, is
    // its own chain leaf; its input ports hang below it, also after its
    // output port has been put above it.
    const NETWORK a = network({30, -1, 1, 2});
    // The second input port joins the first below 30 instead of hanging below that port.
    EXPECT_EQ(stitch({&a}, {{out_port(6), gid(30)}, {in_port(7), gid(30)}, {in_port(8), gid(30)}}),
              "O6.9[0](30(I7.20[0] I8.20[0])) 1(2)");
    // The port then is a leaf that others continue from as usual.
    EXPECT_EQ(stitch({&a}, {{in_port(7), gid(30)}, {in_port(8), gid(2)}}), "30(I7.20[0]) 1(2(I8.20[0]))");
}

TEST(CdbReNetworkStitcher, RefusesBadMappingsAndGids) {
    const NETWORK a = network({1, 2});
    // A mapping key must be an atom port; the valid pair in front does not save the run from the
    // routing element behind it.
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(stitch({&a}, {{in_port(7), gid(2)}, {NODE(gid(1)), gid(2)}}),
                                        "Invalid atom port mapping", STITCHER_UNIT);
    // The illegal gid is an error, whereas a legal gid that is in no network is just ignored.
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(stitch({&a}, {{in_port(7), DEV_ILLEGAL_GLOBAL_ID}}),
                                        "gid != DEV_ILLEGAL_GLOBAL_ID", "h/cdb_re_network_sys");

    // Here the bad gid comes from the conversion function, not the mapping, and meets the same
    // check in the node constructor.
    CDB_RE_NETWORK_STITCHER illegal([](int) { return DEV_ILLEGAL_GLOBAL_ID; });
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(std::unique_ptr<CDB_RE_STITCHED_NETWORK>(illegal.work({&a}, {})),
                                        "gid != DEV_ILLEGAL_GLOBAL_ID", "h/cdb_re_network_sys");

    // A gid function that re-enters its own stitcher finds a network under construction.
    CDB_RE_NETWORK_STITCHER* self = nullptr;
    // self is captured by reference because the stitcher does not exist yet when the lambda is
    // written; it has to be set before work() runs. The inner call passes no networks, so it
    // brings no elements to convert and stops at the check for a network in progress.
    CDB_RE_NETWORK_STITCHER reentrant([&self](int value) {
        std::unique_ptr<CDB_RE_STITCHED_NETWORK>(self->work({}, {}));
        return gid(value);
    });
    self = &reentrant;
    CDB_RE_STITCH_EXPECT_INTERNAL_ERROR(std::unique_ptr<CDB_RE_STITCHED_NETWORK>(reentrant.work({&a}, {})),
                                        "m_stitched_network == nullptr", STITCHER_UNIT);
}

TEST(CdbReNetworkStitcher, RunsAgainFromAClearStateAndPostsPairsWhenAsked) {
    const NETWORK a = network({1, 2, 3});
    const NETWORK b = network({3, 4});
    CDB_RE_NETWORK_STITCHER stitcher(dygr_make_gid_from_router_id);
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> first(stitcher.work({&a, &b}, {{in_port(7), gid(4)}}));
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> second(stitcher.work({&b}, {{out_port(7), gid(4)}}));
    // Both shapes are read after the second run: the first result must survive it, and the second
    // must show neither elements 1 and 2 nor the earlier input port.
    EXPECT_EQ(shape(*first, text), "1(2(3(4(I7.20[0]))))");
    EXPECT_EQ(shape(*second, text), "O7.9[0](3(4))");

    CDB_RE_OPS_DEBUG_CAPTURE capture;
    // The stitcher was constructed before the setting went on, so the setting has to take effect
    // at run time, not at construction.
    cfg_set_value("cdb_re_stitched_network_debug", "on");
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> third(
        stitcher.work({&a}, {{out_port(7, DB_OPORT_REGOUT, 1), gid(1)}, {in_port(9, DB_IPORT_CLK, 2), gid(3)}}));
    // Cleared before the checks, so that a failure cannot leave the setting on for later tests.
    cfg_clear_value("cdb_re_stitched_network_debug");
    // The lines show the plain port type and the literal: REGOUT appears as 10, without the shift
    // used inside a node. Elements 1 and 3 are nodes 0 and 2 of the chain.
    EXPECT_EQ(
        capture.lines(),
        (std::vector<std::string>{"Processing OPORT on atom 7 (10, 1) -> GID " + std::to_string(gid(1)) + " (node 0)",
                                  "Processing IPORT on atom 9 (7, 2) -> GID " + std::to_string(gid(3)) + " (node 2)"}));
}
