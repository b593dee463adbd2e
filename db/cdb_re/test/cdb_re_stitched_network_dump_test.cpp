// Stitched network labels, dumps and test networks.
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/cdb_re/cdb_re_stitched_network_dump.h"
#include "db/cdb_re/test/cdb_re_network_ops_test_util.h"
#include "db/cdb_re/test/cdb_re_stitched_network_fixture.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

constexpr std::uint32_t N_IN = CDB_RE_STITCHED_NETWORK_NODE::NUM_INPUT_PORT_TYPES;
constexpr std::uint32_t N_OUT = CDB_RE_STITCHED_NETWORK_NODE::NUM_OUTPUT_PORT_TYPES;

// The label of each node as a dump writes it: every node becomes a root of
// its own, and the labels are taken from the "ID k: " lines.
std::vector<std::string> labels(const std::vector<CDB_RE_STITCHED_NETWORK_NODE>& nodes,
                                const CDB_ATOM_NETLIST* netlist) {
    CDB_RE_STITCHED_NETWORK network;
    for (const CDB_RE_STITCHED_NETWORK_NODE& node : nodes) network.insert_root(node);
    std::ostringstream os;
    cdb_re_dump_stitched_network(network, os, netlist);
    std::istringstream in(os.str());
    std::vector<std::string> result;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("ID ", 0) == 0) result.push_back(line.substr(line.find(": ") + 2));
    }
    return result;
}

// "Atom <id> oport|iport <port>[<literal>]" for the ports, "<gid>" for routing elements.
std::string brief(const CDB_RE_STITCHED_NETWORK_NODE& node) {
    if (node.is_routing_element()) return std::to_string(node.m_id);
    return std::to_string(node.m_id) + (node.is_output_atom_port() ? "o" : "i") +
           std::to_string(node.is_output_atom_port() ? node.m_port - N_IN : node.m_port) + "[" +
           std::to_string(node.m_literal_index) + "]";
}

}  // namespace

using CdbReStitchedNetworkDump = CDB_RE_STITCHED_NETLIST_FIXTURE;

TEST_F(CdbReStitchedNetworkDump, LabelsNameAtomsByPathAndElementsByTheRoutingGraph) {
    const std::uint32_t ff_id = ff_a->get_id();
    struct CASE {
        const CDB_ATOM_NETLIST* netlist;
        CDB_RE_STITCHED_NETWORK_NODE node;
        std::string text;
    };
    const std::vector<CASE> cases{
        {&netlist, node(d(ff_a)), "Atom: top|ff_a - iport DB_IPORT_DATAIN[0]"},
        {&netlist, node(out1), "Atom: top|ram - oport DB_OPORT_PORTADATAOUT[1]"},
        // Ports of atoms the table does not hold, and any port without a netlist.
        {&netlist, CDB_RE_STITCHED_NETWORK_NODE(0xFFFFFFF0u, DB_IPORT_CLK, 0),
         "Atom Id: 4294967280 - iport DB_IPORT_CLK[0]"},
        {&netlist, CDB_RE_STITCHED_NETWORK_NODE(ram2->get_id() + 100, DB_IPORT_CLK, 2),
         "Atom Id: " + std::to_string(ram2->get_id() + 100) + " - iport DB_IPORT_CLK[2]"},
        {nullptr, node(d(ff_a)), "Atom Id: " + std::to_string(ff_id) + " - iport DB_IPORT_DATAIN[0]"},
        // The output port type past the last one: the atom part alone.
        {&netlist, CDB_RE_STITCHED_NETWORK_NODE(ff_id, N_IN + N_OUT, 0), "Atom: top|ff_a"},
        {&netlist, CDB_RE_STITCHED_NETWORK_NODE(), ""},
        // A pin has no second name, a wire has one; the uid is the gid without bit 31.
        {&netlist, re(0), "LCELL:X0Y0Z0I0 [gid = 2147483648] [uid = 0]"},
        {&netlist, re(24), "H_WIRE:X0Y0Z0I0::E1_T0 [gid = 2147483672] [uid = 24]"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(labels({c.node}, c.netlist), std::vector<std::string>{c.text});
    }
}

TEST_F(CdbReStitchedNetworkDump, DumpsWriteTheForestTextWithLabels) {
    CDB_RE_STITCHED_NETWORK network;
    const int root = network.insert_root(node(out1));
    const int wire = network.append_child(root, re(24));
    network.append_child(wire, node(d(ff_a)));
    network.append_child(root, node(in1));
    const std::string expected =
        "Num Node IDs: 4\n"
        "Num Nodes: 4\n"
        "Num Roots: 1\n"
        "\n"
        "Root #0\n"
        "=======\n"
        "ID 0: Atom: top|ram - oport DB_OPORT_PORTADATAOUT[1]\n"
        "ID 1: H_WIRE:X0Y0Z0I0::E1_T0 [gid = 2147483672] [uid = 24]\n"
        "ID 2: Atom: top|ff_a - iport DB_IPORT_DATAIN[0]\n"
        "ID 0: Atom: top|ram - oport DB_OPORT_PORTADATAOUT[1] [repeat]\n"
        "ID 3: Atom: top|ram2 - iport DB_IPORT_PORTADATAIN[1]\n"
        "\n"
        "\n";
    std::ostringstream os;
    cdb_re_dump_stitched_network(network, os, &netlist);
    EXPECT_EQ(os.str(), expected);

    const FIO_TEMP_DIR dir("cdb_re_stitched_network_dump_test");
    const std::string file_name = dir.at("dump.out");
    {
        std::ofstream old(file_name);
        old << "former content that is longer than the dump ............................................";
        old << std::string(400, 'x');
    }
    cdb_re_dump_stitched_network(network, file_name, &netlist);
    EXPECT_EQ(FIO_TEMP_DIR::read_file(file_name), expected);
    // A file that cannot be opened gets nothing and is not reported.
    cdb_re_dump_stitched_network(network, dir.at("no_such_dir/x.out"), &netlist);
}

TEST(CdbReStitchedNetworkDumpNoDevice, DumpsNeedACurrentDevice) {
    ASSERT_EQ(DMGR_UTILITY::get_current_device(), nullptr);
    CDB_RE_STITCHED_NETWORK network;
    std::ostringstream os;
    CDB_RE_OPS_EXPECT_INTERNAL_ERROR(cdb_re_dump_stitched_network(network, os, nullptr), "device != nullptr");
}

TEST(CdbReTestStitchedNetwork, DigitsAttachAtomPortsWhereTheStitcherDoes) {
    // 101 drives 5, which branches to 202 and 303.
    const std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(
        cdb_re_create_test_stitched_network(std::vector<int>{101, 5, 202, 5, 303}));
    EXPECT_EQ(cdb_re_ops_test::shape(*net, brief),
              "101o10[0](101(5(202(202i20[0]) 303(303i20[0] 303i20[1] 303i20[2]))))");

    // Two component networks joined at 40; a 0 digit attaches nothing.
    const std::unique_ptr<CDB_RE_STITCHED_NETWORK> joined(
        cdb_re_create_test_stitched_network(std::vector<std::vector<int>>{{11, 40}, {40, 52}, {60}}));
    EXPECT_EQ(cdb_re_ops_test::shape(*joined, brief), "11o10[0](11(40(52(52i20[0])))) 60");
}

TEST(CdbReTestStitchedNetwork, DigitsOutOfPlaceAreInternalErrors) {
    for (const std::vector<int>& array : {std::vector<int>{102, 5, 202}, std::vector<int>{101, 5, 201},
                                          std::vector<int>{101, 5, 204}, std::vector<int>{11}}) {
        SCOPED_TRACE(array.front());
        CDB_RE_OPS_EXPECT_INTERNAL_ERROR(cdb_re_create_test_stitched_network(array), "Unexpected classification");
    }
}
