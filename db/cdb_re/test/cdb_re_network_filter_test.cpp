// The network filter: which routes are extracted, what the caller keeps, the
// component-network parts, the split line and the debug dumps.
#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/cdb_re/cdb_re_network.h"
#include "db/cdb_re/cdb_re_network_filter.h"
#include "db/cdb_re/cdb_re_stitched_network_dump.h"
#include "db/cdb_re/test/cdb_re_network_ops_test_util.h"
#include "db/cdb_re/test/cdb_re_stitched_network_fixture.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"

using cdb_re_ops_test::network;
using cdb_re_ops_test::shape;
using NETWORK = KGL::FOREST<int, int>;

namespace {

// Port numbers below N_IN are input port types and output port types follow them, so brief()
// subtracts N_IN from an output port. A node with id 101, port N_IN + 10 and bit 0 prints as
// "101o10[0]".
constexpr std::uint32_t N_IN = CDB_RE_STITCHED_NETWORK_NODE::NUM_INPUT_PORT_TYPES;

// Test-network nodes: "<id>o<type>[<bit>]" for output ports, "<id>i<type>[<bit>]" for input ports, "<id>" else.
std::string brief(const CDB_RE_STITCHED_NETWORK_NODE& node) {
    if (!node.is_atom_port()) return std::to_string(node.m_id);
    const bool out = node.is_output_atom_port();
    return std::to_string(node.m_id) + (out ? "o" : "i") + std::to_string(out ? node.m_port - N_IN : node.m_port) +
           "[" + std::to_string(node.m_literal_index) + "]";
}

KTL::DENSE_HASH_SET<int> ids(const std::vector<int>& values) {
    KTL::DENSE_HASH_SET<int> set;
    for (int v : values) set.insert(v);
    return set;
}

}  // namespace

// Routing of five nets, split over three component networks (test values:
// the last digit attaches ports, see cdb_re_stitched_network_dump.h):
//   101 -> 5 -> {202, 303}     port to port, 5 -> {202, 303} in blc
//   111 -> 6 -> 212            port to port
//   121 -> 8 -> 30             driven, ends in a routing element
//   40 -> 252                  undriven, ends at a port (blc)
//   50 -> 60                   routing only (fcd; left out where noted)
class CdbReNetworkFilterByAtom : public testing::Test {
  protected:
    // In these arrays -1 starts a new tree, and repeating a value steps back to its node: {5, 202,
    // 5, 303} gives 5(202 303). The value 5 is a leaf in crf and a root in blc, which is where the
    // two trees are joined in the stitched network.
    void build(bool with_fully_dangling) {
        crf = network({101, 5, -1, 111, 6, 212, -1, 121, 8, 30});
        blc = network({5, 202, 5, 303, -1, 40, 252});
        // An empty fcd keeps the route 50 -> 60 out of the stitched network. Calls that pass
        // skip_dangling = false need this, because a fully dangling route ends them with an
        // internal error.
        fcd = with_fully_dangling ? network({50, 60}) : NETWORK();
        stitched.reset(cdb_re_create_test_stitched_network(std::vector<const NETWORK*>{&crf, &blc, &fcd}));
    }
    std::string results() const { return shape(part[0]) + " | " + shape(part[1]) + " | " + shape(part[2]); }

    NETWORK crf, blc, fcd;
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> stitched;
    // part[0], part[1] and part[2] receive what is extracted from crf, blc and fcd, in that order.
    // They must be empty before each filter call.
    NETWORK part[3];
};

// A driven route between ports needs both its driver and its sink among the atoms: {101, 202} cuts
// out 101 -> 5 -> 202, while {202, 303} without 101 gives nothing. The value 5 then shows up in
// two parts, as a leaf of 101(5) and as the root of 5(202), and it stays in the stitched network
// as long as 303 still hangs below it.
TEST_F(CdbReNetworkFilterByAtom, RoutesBetweenSelectedAtomsAreCutOut) {
    struct CASE {
        const char* what;
        std::vector<int> atoms;
        bool skip_dangling;
        std::set<std::uint32_t> excluded;
        std::string parts;
        std::string remaining;  // "" when unchanged
    };
    // The last digit of a value decides its ports: 101 gets an output port as its parent, 202 one
    // input port, 303 three input ports (bits 0 to 2), and 5 none.
    const std::string full_101 = "101o10[0](101(5(202(202i20[0]) 303(303i20[0] 303i20[1] 303i20[2]))))";
    const std::string others = "111o10[0](111(6(212(212i20[0])))) 121o10[0](121(8(30))) 40(252(252i20[0]))";
    // With skip_dangling false, a half-dangling route is taken only if the atom at its one port is
    // selected: 121 for the route ending in 30, 252 for the undriven one. That is why the empty
    // atom list extracts nothing in either mode.
    const std::vector<CASE> cases{
        {"one sink of a branching tree",
         {101, 202},
         true,
         {},
         "101(5) | 5(202) | ",
         "101o10[0](101(5(303(303i20[0] 303i20[1] 303i20[2])))) " + others},
        {"every leaf of a tree: the tree goes", {101, 202, 303}, true, {}, "101(5) | 5(202 303) | ", others},
        {"the sink but not the driver", {202, 303}, true, {}, " |  | ", ""},
        {"no atoms", {}, true, {}, " |  | ", ""},
        {"no atoms, dangling routes allowed", {}, false, {}, " |  | ", ""},
        {"a driven route ending in routing",
         {121},
         false,
         {},
         "121(8(30)) |  | ",
         full_101 + " 111o10[0](111(6(212(212i20[0])))) 40(252(252i20[0]))"},
        {"an excluded routing-element sink", {121}, false, {0x80000000u, 30}, " |  | ", ""},
        {"an undriven route ending at a port",
         {252},
         false,
         {},
         " | 40(252) | ",
         full_101 + " 111o10[0](111(6(212(212i20[0])))) 121o10[0](121(8(30)))"},
        {"dangling routes skipped", {121, 252}, true, {}, " |  | ", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // The filter removes routes from the stitched network, so each case needs a newly built
        // one.
        build(false);
        for (NETWORK& p : part) p = NETWORK();
        const std::string before = shape(*stitched, brief);
        // The expected remainders are written against this starting shape, so a mismatch here ends
        // the test instead of failing every later comparison.
        ASSERT_EQ(before, full_101 + " " + others);
        const CDB_RE_NETWORK_FILTER filter(&crf, &blc, &fcd, nullptr, nullptr, nullptr);
        const KTL::DENSE_HASH_SET<int> atom_ids = ids(c.atoms);
        filter.filter_by_atom(stitched.get(), atom_ids, part[0], part[1], part[2], &c.excluded, c.skip_dangling, "",
                              false);
        EXPECT_EQ(results(), c.parts);
        EXPECT_EQ(shape(*stitched, brief), c.remaining.empty() ? before : c.remaining);
        // Cutting a branch out relinks the nodes around it, and equal printed shapes alone would
        // not prove that all the links still agree.
        EXPECT_TRUE(cdb_re_ops_test::links_are_consistent(*stitched));
        // The component networks are only read.
        EXPECT_EQ(shape(crf), "101(5) 111(6(212)) 121(8(30))");
    }
}

// The first count adds up the trees of the component networks, not the stitched routes: 3 in crf
// (101, 111, 121), 2 in blc (5, 40) and 1 in fcd (50) make 6, although stitching leaves only 5
// trees. The second count is the trees in the parts: 101, 111 and 5.
TEST_F(CdbReNetworkFilterByAtom, TheSplitLineCountsTheComponentAndTheResultTrees) {
    build(true);
    const CDB_RE_NETWORK_FILTER filter(&crf, &blc, &fcd, nullptr, nullptr, nullptr);
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    filter.filter_by_atom(stitched.get(), ids({101, 202, 111, 212}), part[0], part[1], part[2], nullptr, true, "",
                          false);
    EXPECT_EQ(results(), "101(5) 111(6(212)) | 5(202) | ");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"RE Network split: 6 nets => 3 nets (log files: )"});
}

// The error does not depend on the selection, since the atom set is empty. Both the stitched
// network and the parts must be untouched afterwards, so the check has to come before the first
// extraction.
TEST_F(CdbReNetworkFilterByAtom, AFullyDanglingRouteStopsTheCallBeforeAnyChange) {
    build(true);
    const std::string before = shape(*stitched, brief);
    const CDB_RE_NETWORK_FILTER filter(&crf, &blc, &fcd, nullptr, nullptr, nullptr);
    CDB_RE_OPS_EXPECT_INTERNAL_ERROR(
        filter.filter_by_atom(stitched.get(), ids({}), part[0], part[1], part[2], nullptr, false, "", false),
        "Dangling route found with root <unknown> (GID 50) and leaf <unknown> (GID 60)");
    EXPECT_EQ(shape(*stitched, brief), before);
    EXPECT_EQ(results(), " |  | ");
}

TEST_F(CdbReNetworkFilterByAtom, BadArgumentsAreInternalErrors) {
    build(true);
    // The route from 101 to 202 runs through blc, so its piece 5(202) would have to go into this
    // part, which already holds a tree.
    part[1] = network({1});
    const CDB_RE_NETWORK_FILTER filter(&crf, &blc, &fcd, nullptr, nullptr, nullptr);
    CDB_RE_OPS_EXPECT_INTERNAL_ERROR(
        filter.filter_by_atom(stitched.get(), ids({101, 202}), part[0], part[1], part[2], nullptr, true, "", false),
        "to_forest.empty()");
    // Constructing a filter with a null component network is accepted; the error is raised only by
    // the filter call, which is why the constructor stands outside the macro.
    const CDB_RE_NETWORK_FILTER missing(&crf, nullptr, &fcd, nullptr, nullptr, nullptr);
    CDB_RE_OPS_EXPECT_INTERNAL_ERROR(
        missing.filter_by_atom(stitched.get(), ids({101}), part[0], part[1], part[2], nullptr, true, "", false), "re");

    // A mapping without the leaf's root.
    CDB_RE_LEAF_TO_ROOT_MAPPING mapping(static_cast<std::size_t>(stitched->num_node_ids()), nullptr);
    const KTL::DENSE_HASH_SET<int> atom_ids = ids({101});
    // The predicate holds the addresses of the set and the mapping, so both must outlive it. The
    // mapping has an entry for every node id, so the lookup stays in range and it is the null root
    // that raises the error.
    const CDB_RE_STITCHED_NETWORK_ATOM_PREDICATE predicate{&atom_ids, &mapping, true, nullptr, nullptr};
    const int leaf = *stitched->leaf_ids_begin();
    CDB_RE_OPS_EXPECT_INTERNAL_ERROR(predicate(leaf, stitched->get_node(leaf)), "root");
}

TEST(CdbReNetworkFilterMapping, LeavesAndRootsPointAtTheirRootsValue) {
    // 10(20 30) ids 0..2, 40 id 3, 50(60(70)) ids 4..6, then a free record 7.
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> net(
        cdb_re_create_stitched_network_from_array({10, 20, 10, 30, -1, 40, -1, 50, 60, 70}));
    // Inserting and erasing a root leaves id 7 allocated but free, so the mapping must still have
    // an entry for it, a null one.
    net->erase(net->insert_root(CDB_RE_STITCHED_NETWORK_NODE(0x80000001u)));
    const NETWORK none;
    const CDB_RE_NETWORK_FILTER filter(&none, &none, &none, nullptr, nullptr, nullptr);
    CDB_RE_LEAF_TO_ROOT_MAPPING mapping;
    filter.create_leaf_to_root_mapping(net.get(), mapping);
    const auto* n0 = &net->get_node(0);
    const auto* n3 = &net->get_node(3);
    const auto* n4 = &net->get_node(4);
    // The mapping is indexed by node id and compares addresses of values inside the network.
    // Leaves 1 and 2 point at root 0, the single node 3 is its own root, and leaf 6 points at root
    // 4. The inner node 5 is neither leaf nor root and stays null, like the free record 7.
    EXPECT_EQ(mapping, (CDB_RE_LEAF_TO_ROOT_MAPPING{n0, n0, n0, n3, n4, nullptr, n4, nullptr}));
}

// Sinks by terminal over the named netlist; the route information is there,
// so component-network values are compared as gids.
class CdbReNetworkFilterByConnection : public CDB_RE_STITCHED_NETLIST_FIXTURE {
  protected:
    // The base SetUp must run first, as the terminals used below come from the netlist it
    // prepares. The result is out1 -> 24 -> {25 -> ff_a, 26 -> in1}, out0 -> 27 -> 28 -> ff_b, 29
    // alone, and 31 -> in0 without a driver.
    void SetUp() override {
        CDB_RE_STITCHED_NETLIST_FIXTURE::SetUp();
        crf = network({24, 25, 24, 26});
        blc = network({27, 28});
        fcd = network({29, -1, 31});
        const int r1 = stitched.insert_root(node(out1));
        const int w24 = stitched.append_child(r1, re(24));
        stitched.append_child(stitched.append_child(w24, re(25)), node(d(ff_a)));
        stitched.append_child(stitched.append_child(w24, re(26)), node(in1));
        const int r0 = stitched.insert_root(node(out0));
        stitched.append_child(stitched.append_child(stitched.append_child(r0, re(27)), re(28)), node(d(ff_b)));
        stitched.insert_root(re(29));                                    // fully dangling
        stitched.append_child(stitched.insert_root(re(31)), node(in0));  // half dangling
    }
    // The parts are not cleared here, so a test that calls run() twice must reset them in between.
    void run(const CDB_RE_NETWORK_FILTER& filter, std::initializer_list<const CDB_ATOM_ITERM*> sinks,
             bool skip_dangling, const std::string& log_base = "", bool compress = false) {
        KTL::DENSE_HASH_SET<const CDB_ATOM_ITERM*> set;
        for (const CDB_ATOM_ITERM* s : sinks) set.insert(s);
        filter.filter_by_connection(&stitched, set, part[0], part[1], part[2], skip_dangling, log_base, compress);
    }
    std::string results() const { return shape(part[0]) + " | " + shape(part[1]) + " | " + shape(part[2]); }
    // The filter is given pointers to the fixture's networks and to the kept set, so a set passed
    // in must live as long as the filter. Null means no root gid is held back.
    CDB_RE_NETWORK_FILTER make_filter(const KTL_HASH_SET_LITE<unsigned int>* kept = nullptr) const {
        return CDB_RE_NETWORK_FILTER(&crf, &blc, &fcd, &netlist, device.get_die().get_route_info(), kept);
    }
    std::string remaining() const {
        return shape(stitched, [](const CDB_RE_STITCHED_NETWORK_NODE& n) {
            return n.is_routing_element() ? std::to_string(n.m_id & 0x7fffffffu)
                                          : std::string(n.is_input_atom_port() ? "I" : "O");
        });
    }

    NETWORK crf, blc, fcd;
    CDB_RE_STITCHED_NETWORK stitched;
    NETWORK part[3];
};

TEST_F(CdbReNetworkFilterByConnection, SelectedSinksAndHalfDanglingRoutesAreExtracted) {
    run(make_filter(), {d(ff_a)}, true);
    EXPECT_EQ(results(), "24(25) |  | ");
    EXPECT_EQ(remaining(), "O(24(26(I))) O(27(28(I))) 29 31(I)");

    // Without skipping, every half-dangling route goes, also with no sinks;
    // the fully dangling one stays.
    for (NETWORK& p : part) p = NETWORK();
    // The earlier run already took 25 and its port. This one takes 31 -> in0, whose part is the
    // single node 31 because ports are not in the component networks. Unlike filter_by_atom, the
    // fully dangling 29 raises no error here.
    run(make_filter(), {}, false);
    EXPECT_EQ(results(), " |  | 31");
    EXPECT_EQ(remaining(), "O(24(26(I))) O(27(28(I))) 29");
}

// Holding back a root gid affects only the parts: the route from 31 still leaves the stitched
// network, but part[2] stays empty. The set holds gids, so the router id 31 is converted first.
TEST_F(CdbReNetworkFilterByConnection, KeptRootGidsAreNotExtractedFromTheComponentNetworks) {
    KTL_HASH_SET_LITE<unsigned int> kept;
    kept.insert(dygr_make_gid_from_router_id(31));
    run(make_filter(&kept), {d(ff_b)}, false);
    EXPECT_EQ(results(), " | 27(28) | ");
    EXPECT_EQ(remaining(), "O(24(25(I) 26(I))) 29");
}

// Sinks that are not in the network are no error. The 4 nets are still counted from the component
// trees 24, 27, 29 and 31.
TEST_F(CdbReNetworkFilterByConnection, AStitchedNetworkWithoutRootsGivesNothing) {
    stitched = CDB_RE_STITCHED_NETWORK();
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    run(make_filter(), {d(ff_a), in1}, false, "base");
    EXPECT_EQ(results(), " |  | ");
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"RE Network split: 4 nets => 0 nets (log files: base)"});
}

TEST_F(CdbReNetworkFilterByConnection, DumpsNeedALogBaseAndTheDebugSetting) {
    const FIO_TEMP_DIR dir("cdb_re_filter_test");
    const std::string base = dir.at("filter");
    const char* stages[] = {".filter.stitched-before", ".filter.stitched-extracted", ".filter.stitched-remaining"};
    // The setting is off: no file.
    run(make_filter(), {d(ff_a)}, true, base);
    for (const char* stage : stages) EXPECT_FALSE(std::ifstream(base + stage).good()) << stage;

    cfg_set_value("khd_debug", "on");
    for (NETWORK& p : part) p = NETWORK();
    // The first run has already removed the ff_a branch, so the reference dump for the "before"
    // stage must be taken here, directly ahead of the second run.
    std::ostringstream remaining_before;
    cdb_re_dump_stitched_network(stitched, remaining_before, &netlist);
    run(make_filter(), {in1}, true, base, /*compress=*/true);
    std::ostringstream remaining_after;
    cdb_re_dump_stitched_network(stitched, remaining_after, &netlist);
    // The setting is global, so it is cleared before the checks below, where a failing ASSERT
    // would leave the test early and keep it switched on for later tests.
    cfg_clear_value("khd_debug");

    // With compression the dumps exist only under the names ending in ".gz"; the plain names must
    // stay unused.
    for (const char* stage : stages) EXPECT_FALSE(std::ifstream(base + stage).good()) << stage;
    const std::string packed = FIO_TEMP_DIR::read_file(base + ".filter.stitched-before.gz");
    // A gzip file has at least a 10-byte header and an 8-byte trailer. The check also makes sure
    // that the three bytes compared next exist.
    ASSERT_GE(packed.size(), 18u);
    EXPECT_EQ(packed.substr(0, 3), std::string("\x1f\x8b\x08", 3));
    // Any gzip reader unpacks the dumps.
    if (std::system("gzip --version >/dev/null 2>&1") == 0) {
        // Only these two stages have a reference dump to compare with. The extracted stage is just
        // checked for content at the end, which also works where no gzip tool is installed.
        for (const auto& [stage, expected] :
             {std::pair<const char*, std::string>{".filter.stitched-before", remaining_before.str()},
              {".filter.stitched-remaining", remaining_after.str()}}) {
            const std::string unpacked = base + stage + ".txt";
            ASSERT_EQ(std::system(("gzip -dc '" + base + stage + ".gz' > '" + unpacked + "'").c_str()), 0) << stage;
            EXPECT_EQ(FIO_TEMP_DIR::read_file(unpacked), expected) << stage;
        }
    }
    EXPECT_NE(FIO_TEMP_DIR::read_file(base + ".filter.stitched-extracted.gz").size(), 0u);
}
