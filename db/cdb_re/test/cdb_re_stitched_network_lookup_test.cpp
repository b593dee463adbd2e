// Dangling roots and branches of stitched networks, and the terminal lookup.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/cdb_re/cdb_re_stitched_network_lookup.h"
#include "db/cdb_re/test/cdb_re_network_ops_test_util.h"
#include "db/cdb_re/test/cdb_re_stitched_network_fixture.h"

namespace {

// Port numbers of a stitched node put the input types first and the output types after them, so an
// output port is written N_IN + type. N_IN + N_OUT is therefore the first number past the last
// output type.
constexpr std::uint32_t N_IN = CDB_RE_STITCHED_NETWORK_NODE::NUM_INPUT_PORT_TYPES;
constexpr std::uint32_t N_OUT = CDB_RE_STITCHED_NETWORK_NODE::NUM_OUTPUT_PORT_TYPES;

// The trailing space matters: the node label follows directly, so the expected texts can be built
// by plain concatenation.
const std::string HEAD = "Warning in CDB_RE_STITCHED_NETWORK: Found dangling branch ending at the following node. ";
// The gid is the route-graph id with bit 31 set: 2147483648 + 24 = 2147483672.
const std::string WIRE_24 = "H_WIRE:X0Y0Z0I0::E1_T0 [gid = 2147483672] [uid = 24]";
const std::string WIRE_26 = "H_WIRE:X0Y0Z0I2::W1_T0 [gid = 2147483674] [uid = 26]";
const std::string WIRE_27 = "H_WIRE:X0Y0Z0I3::W1_T1 [gid = 2147483675] [uid = 27]";

}  // namespace

// Adds to the netlist fixture a stitched network built by hand, so a test can make it agree with
// the netlist or contradict it in one chosen place.
class CdbReStitchedNetworkChecks : public CDB_RE_STITCHED_NETLIST_FIXTURE {
  protected:
    // out1 -> 24 -> {ff_a.d, extra...}; out0 -> 25 -> {ff_b.d}.
    int add_out1_tree() {
        const int root = network.insert_root(node(out1));
        const int wire = network.append_child(root, re(24));
        network.append_child(wire, node(d(ff_a)));
        // The wire is returned, not the root, so that a test can hang further sinks or stubs
        // beside ff_a's input. In an empty network the three nodes get ids 0, 1 and 2.
        return wire;
    }
    void add_out0_tree() {
        const int root = network.insert_root(node(out0));
        network.append_child(network.append_child(root, re(25)), node(d(ff_b)));
    }
    std::string port_label(const CDB_ATOM_ITERM* iterm) const {
        // The path is fixed to ram2, so this fits in0 and in1 alone. The number is the terminal's
        // port index, not the literal index that node labels show, and the closing separator
        // follows the last entry of a list too.
        return "top|ram2 DB_IPORT_PORTADATAIN[" + std::to_string(iterm->get_port_index()) + "] --- ";
    }

    CDB_RE_STITCHED_NETWORK network;
    // A marker value: a check that finds nothing, or that stops early, must leave the caller's
    // string as it was.
    std::string result = "keep";
};

TEST_F(CdbReStitchedNetworkChecks, WellFormedNetworksHaveNoDanglingRootsOrBranches) {
    const int wire = add_out1_tree();
    // With in1 added, the tree reaches both sinks that out1 drives in the netlist.
    network.append_child(wire, node(in1));
    add_out0_tree();
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    EXPECT_FALSE(cdb_re_find_dangling_roots(network, &netlist, &result));
    EXPECT_FALSE(cdb_re_find_dangling_branches(network, false, &netlist, &result));
    // Without a netlist, and in the mode that reports every branch, the answer must be the same.
    EXPECT_FALSE(cdb_re_find_dangling_branches(network, true, nullptr, &result));
    EXPECT_EQ(result, "keep");
    EXPECT_TRUE(capture.lines().empty());
}

TEST_F(CdbReStitchedNetworkChecks, EveryDanglingRootIsPostedTheFirstOneStored) {
    add_out0_tree();
    // This tree has a sink but starts at a wire instead of an output port, which is what makes its
    // root dangling. The out0 tree above starts at an output port and must not be reported.
    network.append_child(network.insert_root(re(24)), node(d(ff_a)));
    network.insert_root(node(in0));  // an input port at the top is dangling too
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    EXPECT_TRUE(cdb_re_find_dangling_roots(network, &netlist, &result));
    // The stored text names the first dangling root alone, without the leaf it feeds. That detail
    // goes to the posted lines.
    EXPECT_EQ(result, "Found dangling root: " + WIRE_24);
    // The heading is posted once, then one message per dangling root. The in0 root has no
    // children, so it is listed as its own feeding leaf.
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"Warning: Malformed CDB_RE_STITCHED_NETWORK!",
                                        "Found dangling root: " + WIRE_24 +
                                            "\n    Feeding leaf node: Atom: top|ff_a - iport DB_IPORT_DATAIN[0]",
                                        "Found dangling root: Atom: top|ram2 - iport DB_IPORT_PORTADATAIN[0]"
                                        "\n    Feeding leaf node: Atom: top|ram2 - iport DB_IPORT_PORTADATAIN[0]"}));
}

TEST_F(CdbReStitchedNetworkChecks, DanglingBranchesStopAtTheFirstOrReportAll) {
    // Wire 24 now has two leaves, ff_a's input and wire 26. The routing element at a leaf is the
    // loose end.
    network.append_child(add_out1_tree(), re(26));
    const int root0 = network.insert_root(node(out0));
    network.append_child(network.append_child(root0, re(25)), re(27));
    {
        CDB_RE_OPS_DEBUG_CAPTURE capture;
        // With false the search ends at wire 26 and stores its text, so wire 27 in the second tree
        // is not posted. Without a netlist the text has no root or missing-atom part.
        EXPECT_TRUE(cdb_re_find_dangling_branches(network, false, nullptr, &result));
        EXPECT_EQ(result, HEAD + WIRE_26);
        EXPECT_EQ(capture.lines(), (std::vector<std::string>{HEAD + WIRE_26, "\n"}));
    }
    result = "keep";
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    // With true both loose ends are posted, but the caller's string is not written.
    EXPECT_TRUE(cdb_re_find_dangling_branches(network, true, nullptr, &result));
    EXPECT_EQ(result, "keep");
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{HEAD + WIRE_26, "\n", HEAD + WIRE_27, "\n"}));
}

TEST_F(CdbReStitchedNetworkChecks, BranchesAreComparedWithTheFanoutOfTheDriversOwnBit) {
    // The driver is bit 1 of a bus output; bit 0 drives other sinks.
    const int wire = add_out1_tree();
    // The id is kept because the stub is erased further down.
    const int stub = network.append_child(wire, re(26));
    const std::string root = " Root node: Atom: top|ram - oport DB_OPORT_PORTADATAOUT[1]";
    // In the netlist out1 drives ff_a's input and in1, while the tree reaches just the first, so
    // in1 is the one missing sink. ff_b's input belongs to bit 0 and must not be listed.
    EXPECT_TRUE(cdb_re_find_dangling_branches(network, false, &netlist, &result));
    EXPECT_EQ(result, HEAD + WIRE_26 + root + " *** Missing atoms: " + port_label(in1));

    // Every sink reached: the text ends with the marker.
    network.append_child(wire, node(in1));
    // The stub is still a loose end when no sink is missing, so the call still answers true.
    EXPECT_TRUE(cdb_re_find_dangling_branches(network, false, &netlist, &result));
    EXPECT_EQ(result, HEAD + WIRE_26 + root + " *** Missing atoms: ");

    // A test of one's own: here the register sink counts as the loose end and
    // is left out of the comparison.
    network.erase(stub);
    const CDB_RE_STITCHED_NETWORK_NODE ff_a_d = node(d(ff_a));
    auto is_ff_a = [&](const CDB_RE_STITCHED_NETWORK_NODE& n) { return n == ff_a_d; };
    // ff_a's input is in the tree, yet it is listed as missing because the caller's test claims it
    // as the loose end.
    EXPECT_TRUE(cdb_re_find_dangling_branches(network, is_ff_a, false, &netlist, &result));
    EXPECT_EQ(result, HEAD + "Atom: top|ff_a - iport DB_IPORT_DATAIN[0]" + root +
                          " *** Missing atoms: top|ff_a DB_IPORT_DATAIN[" + std::to_string(d(ff_a)->get_port_index()) +
                          "] --- ");
    // An empty test function is not replaced by a default; calling it throws.
    EXPECT_THROW(cdb_re_find_dangling_branches(network, nullptr, false, &netlist, &result), std::bad_function_call);
}

TEST_F(CdbReStitchedNetworkChecks, AnOutputPortPastTheLastTypeSkipsTheComparison) {
    const int root = network.insert_root(CDB_RE_STITCHED_NETWORK_NODE(ram->get_id(), N_IN + N_OUT, 0));
    network.append_child(network.append_child(root, re(24)), re(26));
    // The root still counts as an output port, but its type has no name and no terminal to look
    // up. The report ends after the atom's path, with no missing-atom part.
    EXPECT_TRUE(cdb_re_find_dangling_branches(network, false, &netlist, &result));
    EXPECT_EQ(result, HEAD + WIRE_26 + " Root node: Atom: top|ram");
}

TEST_F(CdbReStitchedNetworkChecks, TreesThatContradictTheNetlistAreInternalErrors) {
    struct CASE {
        CDB_RE_STITCHED_NETWORK_NODE root;
        CDB_RE_STITCHED_NETWORK_NODE sink;
        const char* error;
    };
    const std::uint32_t ram_id = ram->get_id();
    // Each error text is the condition that fails. For instance, literal 5 of PORTADATAOUT has no
    // terminal because the fixture creates bits 0 and 1, and the last tree puts ff_a's input under
    // out0 although out1 drives it.
    const std::vector<CASE> cases{
        {re(30), node(d(ff_a)), "root.is_output_atom_port()"},
        {CDB_RE_STITCHED_NETWORK_NODE(ram2->get_id() + 100, N_IN + DB_OPORT_REGOUT, 0), node(d(ff_a)), "atom"},
        {CDB_RE_STITCHED_NETWORK_NODE(ram_id, N_IN + DB_OPORT_PORTADATAOUT, 5), node(d(ff_a)), "oterm"},
        {node(out1), CDB_RE_STITCHED_NETWORK_NODE(ff_a->get_id(), DB_IPORT_CLK, 0), "iterm"},
        {node(out1), CDB_RE_STITCHED_NETWORK_NODE(ram2->get_id() + 100, DB_IPORT_CLK, 0), "atom"},
        {node(out1), node(out0), "iterm"},  // an output port at a leaf
        {node(out0), node(d(ff_a)), "iterm_list.exists(iterm)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.error);
        CDB_RE_STITCHED_NETWORK net;
        const int wire = net.append_child(net.insert_root(c.root), re(24));
        net.append_child(wire, c.sink);
        // The loose end is needed: the tree is compared with the netlist when a dangling branch is
        // being reported.
        net.append_child(wire, re(26));
        CDB_RE_OPS_DEBUG_CAPTURE capture;
        CDB_RE_OPS_EXPECT_INTERNAL_ERROR(cdb_re_find_dangling_branches(net, false, &netlist, &result), c.error);
        // The string stays untouched in all cases, even in the one where a report was already
        // posted.
        EXPECT_EQ(result, "keep");
        if (std::string(c.error) == "iterm_list.exists(iterm)") {
            // The report is posted before the check stops the call.
            EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                           HEAD + WIRE_26 +
                                               " Root node: Atom: top|ram - oport DB_OPORT_PORTADATAOUT[0]"
                                               " Can't find this iterm in CDB_ATOM_NETLIST: Atom: top|ff_a - iport "
                                               "DB_IPORT_DATAIN[0]",
                                           "\n"}));
        }
    }
}

TEST_F(CdbReStitchedNetworkChecks, TheLookupIndexesTerminalsWithNodesUnderTheirLowestId) {
    add_out1_tree();                                                   // ids 0, 1, 2
    network.append_child(network.insert_root(re(25)), node(d(ff_a)));  // 3, 4: ff_a.d a second time
    network.append_child(network.insert_root(re(28)), re(29));         // 5, 6: routing only
    network.erase(network.insert_root(node(in0)));                     // 7, freed: not indexed
    network.insert_root(node(in1));                                    // takes 7 back
    // Id 7 belonged to in0 and now belongs to in1, so a stale entry would show up as in0 still
    // being found.
    const CDB_RE_STITCHED_NETWORK_LOOKUP lookup(&netlist, &network);
    EXPECT_EQ(lookup.get_node_id(out1), 0);
    // ff_a's input has nodes 2 and 4; the lower id wins.
    EXPECT_EQ(lookup.get_node_id(d(ff_a)), 2);
    EXPECT_EQ(lookup.get_node_id(in1), 7);
    EXPECT_EQ(lookup.get_node_id(out0), KGL::INVALID_ID);
    EXPECT_EQ(lookup.get_node_id(d(ff_b)), KGL::INVALID_ID);
    EXPECT_EQ(lookup.get_node_id(in0), KGL::INVALID_ID);
}
