// The stitched network modifier on a small placed and routed design:
// removals in the stitched network and their commit to the component networks.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "db/cdb_re/cdb_re_network.h"
#include "db/cdb_re/cdb_re_network_filter.h"
#include "db/cdb_re/cdb_re_network_util.h"
#include "db/cdb_re/cdb_re_stitched_network.h"
#include "db/cdb_re/cdb_re_stitched_network_modifier.h"
#include "db/cdb_re/test/cdb_re_network_ops_test_util.h"
#include "kgl/kgl_forest.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/gen/gen_profile_bins.h"

using cdb_atom_test::TEST_ATOM;
using cdb_re_ops_test::network;
using cdb_re_ops_test::shape;
using MODIFIER = CDB_RE_STITCHED_NETWORK_MODIFIER;
using NETWORK = KGL::FOREST<int, int>;

// Logic cell A (location 0) drives the data inputs of B (1) and C (2):
//   crf  oa -> w1 -> {w2, w3, w4}      oa: A's output pin, w4 a stub
//   fcd  w2 -> pb, w3 -> pc            pb, pc: the data pins of B and C
//   blc  w5 -> w6, w7                  routing without a driver
// stitched: Ao(oa(w1(w2(pb(Bi)) w3(pc(Ci)) w4))) w5(w6) w7
class CdbReStitchedNetworkModifier : public testing::Test {
  protected:
    // Places the cells, connects A's output to both inputs in the netlist, and routes the same
    // connections by hand. The pin elements come from the cell locations, so location and routing
    // must agree for the stitcher to attach the atoms.
    void SetUp() override {
        const DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
        a = add_lcell(0, "A");
        b = add_lcell(1, "B");
        c = add_lcell(2, "C");
        ib = cdb_atom_test::add_input(b, DB_DATA_A);
        ic = cdb_atom_test::add_input(c, DB_DATA_A);
        ib->insert_fanin(cdb_atom_test::out(a));
        ic->insert_fanin(cdb_atom_test::out(a));
        const int oa = element(ri->get_oport_gid(0, DB_OPORT_COMBOUT, 0), "oa");
        const int pb = element(ri->get_iport_gid(1, DB_DATA_A, 0), "pb");
        const int pc = element(ri->get_iport_gid(2, DB_DATA_A, 0), "pc");
        // Entry 0 stays unused so that the index matches the name.
        int w[8];
        // The wires take the router ids 24 (w1) to 30 (w7). Their rising order decides the sibling
        // order after a merge.
        for (int k = 1; k <= 7; ++k) w[k] = element(dygr_make_gid_from_router_id(23 + k), "w" + std::to_string(k));
        // Consecutive values are parent and child, a repeated value goes back to that node to
        // start another branch, and -1 starts a new tree. Here w1 is repeated to give it three
        // children.
        crf = network({oa, w[1], w[2], w[1], w[3], w[1], w[4]});
        blc = network({w[5], w[6], -1, w[7]});
        // w2 and w3 are leaves in crf and roots here. These shared values are where the stitched
        // network joins the two.
        fcd = network({w[2], pb, -1, w[3], pc});
    }

    // The modifier gets the addresses of the fixture's networks. Removals change its own stitched
    // network, and the component networks change at a commit, so a test can make several modifiers
    // from the same design as long as it does not commit between them.
    std::unique_ptr<MODIFIER> make() {
        return std::make_unique<MODIFIER>(&netlist, &crf, &blc, &fcd, device.get_die().get_route_info(), nullptr);
    }
    // Writes atom ports as cell name plus i or o, and routing elements by name. Bit 31 is masked
    // off because the names are keyed by router id; an unknown id makes at() throw instead of
    // passing unnoticed.
    std::string stitched(const MODIFIER& m) const {
        return shape(m.get_stitched_network(), [this](const CDB_RE_STITCHED_NETWORK_NODE& n) {
            if (n.is_routing_element()) return m_names.at(static_cast<int>(n.m_id & 0x7fffffffu));
            return m_atoms.at(n.m_id) + (n.is_input_atom_port() ? "i" : "o");
        });
    }
    std::string text(const NETWORK& net) const {
        return shape(net, [this](int uid) { return m_names.at(uid); });
    }
    // The recorded gids by name, sorted.
    std::string removed(const MODIFIER& m) const {
        std::vector<std::string> names;
        for (unsigned gid : m.get_removed_gids()) names.push_back(m_names.at(static_cast<int>(gid & 0x7fffffffu)));
        // Sorting makes the expected text independent of the order in which the gids are held.
        std::sort(names.begin(), names.end());
        std::string out;
        for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
        return out;
    }
    // The reverse lookup of m_names. An unknown name fails the test but does not stop it, and the
    // caller goes on with 0.
    unsigned gid(const std::string& name) const {
        for (const auto& [uid, n] : m_names) {
            if (n == name) return dygr_make_gid_from_router_id(uid);
        }
        ADD_FAILURE() << name;
        return 0;
    }

    // Declared before the netlist and the networks, so it is constructed first and destroyed last.
    DYGR_SCOPED_DEVICE device;
    CDB_ATOM_NETLIST netlist;
    TEST_ATOM* a = nullptr;
    TEST_ATOM* b = nullptr;
    TEST_ATOM* c = nullptr;
    CDB_ATOM_ITERM* ib = nullptr;
    CDB_ATOM_ITERM* ic = nullptr;
    NETWORK crf, blc, fcd;

  private:
    TEST_ATOM* add_lcell(unsigned location, const char* name) {
        auto* lcell = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
        lcell->set_output_term_by_type(lcell->create_output_term(DB_OPORT_COMBOUT), DB_OPORT_COMBOUT, 0);
        // The location ties the cell to its pins: SetUp asks for the pin gids of locations 0, 1
        // and 2.
        lcell->set_location(DEV_ELEMENT_LCELL, location);
        netlist.add_node(lcell);
        m_atoms[lcell->get_id()] = name;
        return lcell;
    }
    int element(DEV_GLOBAL_ID gid, const std::string& name) {
        const int uid = dygr_get_router_id_from_gid(gid);
        // The insertion fails if two elements share a router id, which would show that a wire id
        // from 24 to 30 collides with a pin.
        EXPECT_TRUE(m_names.emplace(uid, name).second) << name;
        return uid;
    }
    std::map<int, std::string> m_names;
    // Keyed by atom id, which is what a stitched port node carries in m_id.
    std::map<std::uint32_t, std::string> m_atoms;
};

TEST_F(CdbReStitchedNetworkModifier, TheStitchedNetworkCoversTheDesign) {
    const auto m = make();
    // The five component trees become three: fcd's two trees hang under w2 and w3, and A's output
    // port sits on top of oa.
    EXPECT_EQ(stitched(*m), "Ao(oa(w1(w2(pb(Bi)) w3(pc(Ci)) w4))) w5(w6) w7");
    EXPECT_EQ(removed(*m), "");
}

TEST_F(CdbReStitchedNetworkModifier, ASinkLeafTakesItsChainUpToTheBranchingPoint) {
    struct CASE {
        const char* what;
        MODIFIER::KEEP_GID_FN keep;
        std::string stitched;
    };
    const std::vector<CASE> cases{
        // The default test prunes the stub w4 (unrecorded); w1 still branches.
        {"default test", MODIFIER::keep_no_gid, "Ao(oa(w1(w3(pc(Ci))))) w5(w6) w7"},
        {"no test", MODIFIER::KEEP_GID_FN(), "Ao(oa(w1(w3(pc(Ci)) w4))) w5(w6) w7"},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.what);
        const auto m = make();
        // The walk goes up from Bi over pb and w2 and stops at w1, which still has w3 below it. Bi
        // is an atom port without a gid, so two elements are recorded.
        m->remove_connectivity_for_iterm(ib, k.keep);
        EXPECT_EQ(stitched(*m), k.stitched);
        EXPECT_EQ(removed(*m), "pb w2");
        EXPECT_TRUE(cdb_re_ops_test::links_are_consistent(m->get_stitched_network()));
        // The node is gone: a second removal is ignored.
        m->remove_connectivity_for_iterm(ib, k.keep);
        EXPECT_EQ(removed(*m), "pb w2");
    }
}

TEST_F(CdbReStitchedNetworkModifier, TheLastSinkOfANetTakesTheWholeTree) {
    const auto m = make();
    m->remove_connectivity_for_iterm(ib);
    // The first call has already pruned w4, so nothing branches any more and the walk runs from Ci
    // up to the driver.
    m->remove_connectivity_for_iterm(ic);
    EXPECT_EQ(stitched(*m), "w5(w6) w7");
    // w4 is absent although it has left the stitched network, because pruned stubs are not
    // recorded.
    EXPECT_EQ(removed(*m), "oa pb pc w1 w2 w3");
}

TEST_F(CdbReStitchedNetworkModifier, AKeptGidStopsTheWalkAndStaysInTheComponentNetworks) {
    const auto m = make();
    m->remove_connectivity_for_iterm(ib);
    const unsigned w1 = gid("w1");
    // The kept w1 ends the walk after pc and w3. It still leaves the stitched network, but as it
    // is not recorded, a commit will not erase it.
    m->remove_connectivity_for_iterm(ic, [w1](unsigned g) { return g == w1; });
    EXPECT_EQ(stitched(*m), "Ao(oa) w5(w6) w7");
    EXPECT_EQ(removed(*m), "pb pc w2 w3");
    m->commit();
    // w2 and w3 were recorded and go. w1 was kept and w4 was pruned unrecorded, so both survive
    // the commit.
    EXPECT_EQ(text(crf), "oa(w1(w4))");
    EXPECT_EQ(text(fcd), "");
    EXPECT_EQ(text(blc), "w5(w6) w7");
}

TEST_F(CdbReStitchedNetworkModifier, ADriverTakesItsRoutingExceptTheRoutesToKeptSinks) {
    // A real terminal of C that has no node in the stitched network, so keeping it protects no
    // route.
    CDB_ATOM_ITERM* unrouted = cdb_atom_test::add_input(c, DB_DATA_B);
    const std::vector<CDB_ATOM_ITERM*> keep_c{ic};
    const std::vector<CDB_ATOM_ITERM*> keep_unrouted{unrouted};
    const std::vector<CDB_ATOM_ITERM*> none;
    struct CASE {
        const char* what;
        const std::vector<CDB_ATOM_ITERM*>* keep;
        std::string stitched;
        std::string removed;
    };
    // From the driver side the stub w4 is recorded, unlike in the removal of a sink. With ic kept,
    // the path from Ao through oa, w1, w3 and pc to Ci stays and the branches beside it go.
    const std::vector<CASE> cases{
        {"no keep list", nullptr, "w5(w6) w7", "oa pb pc w1 w2 w3 w4"},
        {"an empty keep list", &none, "w5(w6) w7", "oa pb pc w1 w2 w3 w4"},
        {"a kept sink without routing", &keep_unrouted, "w5(w6) w7", "oa pb pc w1 w2 w3 w4"},
        {"one kept sink", &keep_c, "Ao(oa(w1(w3(pc(Ci))))) w5(w6) w7", "pb w2 w4"},
    };
    for (const CASE& k : cases) {
        SCOPED_TRACE(k.what);
        const auto m = make();
        m->remove_connectivity_for_oterm(cdb_atom_test::out(a), k.keep);
        EXPECT_EQ(stitched(*m), k.stitched);
        EXPECT_EQ(removed(*m), k.removed);
        // Ignored: the node is gone, or the terminal never had one.
        m->remove_connectivity_for_oterm(cdb_atom_test::out(a), nullptr);
        m->remove_connectivity_for_oterm(cdb_atom_test::out(b), nullptr);
        EXPECT_EQ(removed(*m), k.stitched == "w5(w6) w7" ? k.removed : "oa pb pc w1 w2 w3 w4");
    }
}

TEST_F(CdbReStitchedNetworkModifier, AnAtomLosesTheRoutingOfAllItsTerminals) {
    const auto sink = make();
    // B's output has no routing, so the result equals that of removing ib alone.
    sink->remove_connectivity_for_atom(b);
    EXPECT_EQ(stitched(*sink), "Ao(oa(w1(w3(pc(Ci))))) w5(w6) w7");
    EXPECT_EQ(removed(*sink), "pb w2");
    // A second modifier starts from the full design again, since the first one was not committed.
    const auto driver = make();
    driver->remove_connectivity_for_atom(a);
    EXPECT_EQ(stitched(*driver), "w5(w6) w7");
}

TEST_F(CdbReStitchedNetworkModifier, DanglingRoutingGoesDrivenTreesStay) {
    const auto m = make();
    // Dangling here means a tree whose root is not an atom port: w5 with w6, and w7. The stub w4
    // lies under a driver and stays.
    m->remove_dangling_routing();
    EXPECT_EQ(stitched(*m), "Ao(oa(w1(w2(pb(Bi)) w3(pc(Ci)) w4)))");
    EXPECT_EQ(removed(*m), "w5 w6 w7");
    m->commit();
    EXPECT_EQ(text(blc), "");
    EXPECT_EQ(text(crf), "oa(w1(w2 w3 w4))");
}

TEST_F(CdbReStitchedNetworkModifier, CommitErasesTheRecordedGidsFromEachNetwork) {
    const char* bin = "CDB_RE_STITCHED_NETWORK_MODIFIER::commit";
    // The count belongs to the process and other tests commit too, so the test compares with the
    // value at its start.
    const std::uint64_t calls = GEN_PROFILE_BINS::find("CDB_RE", bin).m_calls;
    const auto m = make();
    {
        // Nothing recorded: no network is visited.
        CDB_RE_OPS_DEBUG_CAPTURE capture;
        m->commit();
        EXPECT_TRUE(capture.lines().empty());
    }
    m->remove_connectivity_for_iterm(ib);
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    m->commit();
    // w4 has gone from the stitched network but was not recorded, so it stays here.
    EXPECT_EQ(text(crf), "oa(w1(w3 w4))");
    EXPECT_EQ(text(blc), "w5(w6) w7");
    EXPECT_EQ(text(fcd), "w3(pc)");
    // fcd: pb went with w2.
    const std::vector<std::string> first{"Removed 1 nodes from RE network (1)", "Removed 0 nodes from RE network (0)",
                                         "Removed 1 nodes from RE network (2)"};
    // The first number counts the erasures made, the one in parentheses the recorded gids found.
    // In fcd both w2 and pb are found, but erasing w2 takes its child pb along, which gives 1 and
    // 2.
    EXPECT_EQ(capture.lines(), first);
    msg_debug_capture_clear();
    m->commit();
    // The record outlives a commit, so all three networks are searched again and nothing is found.
    // With an empty record no line was posted at all.
    EXPECT_EQ(capture.lines(), std::vector<std::string>(3, "Removed 0 nodes from RE network (0)"));
    // Three commits were made, and the one with nothing recorded counts as well.
    EXPECT_EQ(GEN_PROFILE_BINS::find("CDB_RE", bin).m_calls, calls + 3);
    EXPECT_EQ(removed(*m), "pb w2");
}

TEST_F(CdbReStitchedNetworkModifier, VerbosePostsEveryRecordedAndErasedGid) {
    cfg_set_value("cdb_re_stitched_network_modifier_debug_verbose", "on");
    const auto m = make();
    // The setting is cleared before any removal and the messages still come, so it is read when
    // the modifier is constructed.
    cfg_clear_value("cdb_re_stitched_network_modifier_debug_verbose");
    CDB_RE_OPS_DEBUG_CAPTURE capture;
    m->remove_connectivity_for_iterm(ib);
    m->commit_to_network(&fcd);
    const std::string pb = std::to_string(gid("pb"));
    const std::string w2 = std::to_string(gid("w2"));
    // The removal posts from the sink upwards, pb before w2. The commit finds the parent w2 first,
    // and pb is posted too although it goes with w2.
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"iterm side: removing " + pb, "iterm side: removing " + w2,
                                        "cdb_re_modifier is erasing " + w2, "cdb_re_modifier is erasing " + pb,
                                        "Removed 1 nodes from RE network (2)"}));
    // The flag is the process's: the next construction turns it off again.
    make();
    msg_debug_capture_clear();
    // m was made with the setting on but posts just the summary now, because the later
    // construction changed the shared flag. Its record is still there, so w2 is erased from crf.
    m->commit_to_network(&crf);
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"Removed 1 nodes from RE network (1)"});
}

TEST_F(CdbReStitchedNetworkModifier, ALeafRemovalNeedsALeaf) {
    const auto m = make();
    const int root = m->get_stitched_network().get_first_root();
    CDB_RE_OPS_EXPECT_INTERNAL_ERROR(m->remove_connectivity_for_leaf(root), "m_stitched_network->is_leaf(re_id)");
    CDB_RE_OPS_EXPECT_INTERNAL_ERROR(m->remove_connectivity_for_leaf(-1), "m_stitched_network->is_leaf(re_id)");
    // One past the last id. Like -1 it fails the leaf check instead of being used as an index.
    CDB_RE_OPS_EXPECT_INTERNAL_ERROR(m->remove_connectivity_for_leaf(m->get_stitched_network().num_node_ids()),
                                     "m_stitched_network->is_leaf(re_id)");
    // The check comes before any change, so a refused call records nothing.
    EXPECT_EQ(removed(*m), "");
}

// Routes are filtered out, removed and committed, merged back (and merged
// with a contradiction), and the nets counted on the way.
TEST_F(CdbReStitchedNetworkModifier, RoutesAreFilteredRemovedCommittedMergedAndCounted) {
    const DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
    // One tree in crf and two each in blc and fcd.
    EXPECT_EQ(get_num_roots(&crf) + get_num_roots(&blc) + get_num_roots(&fcd), 5);

    // The route to B, cut out of a stitched network of the design.
    std::unique_ptr<CDB_RE_STITCHED_NETWORK> stitched(
        cdb_re_create_stitched_network({&crf, &blc, &fcd}, &netlist, nullptr));
    const CDB_RE_NETWORK_FILTER filter(&crf, &blc, &fcd, &netlist, ri, nullptr);
    // One output network per component network, in the order crf, blc, fcd.
    NETWORK part[3];
    KTL::DENSE_HASH_SET<const CDB_ATOM_ITERM*> sinks;
    sinks.insert(ib);
    {
        CDB_RE_OPS_DEBUG_CAPTURE capture;
        filter.filter_by_connection(stitched.get(), sinks, part[0], part[1], part[2], true, "", false);
        // The five trees of the design give two: oa's in the crf part and w2's in the fcd part.
        // The blc part stays empty.
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"RE Network split: 5 nets => 2 nets (log files: )"});
    }
    // w3 and w4 are left out of the crf part because they do not lead to B.
    EXPECT_EQ(text(part[0]) + " | " + text(part[1]) + " | " + text(part[2]), "oa(w1(w2)) |  | w2(pb)");

    // The same route removed from the design's networks.
    const auto m = make();
    m->remove_connectivity_for_iterm(ib);
    m->commit();
    EXPECT_EQ(text(crf), "oa(w1(w3 w4))");
    EXPECT_EQ(text(fcd), "w3(pc)");

    // Merged back: the chains agree, so the route returns in value order.
    std::unique_ptr<CDB_RE_NETWORK_MERGER> merger(CDB_RE_NETWORK_MERGER::get());
    // The merger works on the network set last, so this call has to come before each change of
    // target.
    merger->set_re_network(&crf);
    merger->merge(part[0]);
    // Both networks hold oa over w1, so just w2 is new. Its id 25 places it before w3 (26) and w4
    // (27).
    EXPECT_EQ(text(crf), "oa(w1(w2 w3 w4))");
    EXPECT_TRUE(merger->get_conflicts().empty());
    // An incoming net that starts at w1 contradicts the held net under oa.
    merger->set_re_network(&fcd);
    merger->merge(part[2]);
    merger->set_re_network(&crf);
    const int w1 = static_cast<int>(gid("w1") & 0x7fffffffu);
    const int w5 = static_cast<int>(gid("w5") & 0x7fffffffu);
    // In crf w1 has the parent oa, while here it is a root, so the two networks disagree about
    // what drives it.
    NETWORK contradiction = network({w1, w5});
    merger->merge(contradiction);
    EXPECT_EQ(merger->get_conflicts(), std::vector<int>{w1});
    // The incoming net wins: the held tree goes as a whole, including oa and the branches w2, w3
    // and w4, and not just the part below w1.
    EXPECT_EQ(text(crf), "w1(w5)");
    EXPECT_EQ(text(fcd), "w2(pb) w3(pc)");
    // The total is 5 again: crf has one tree, now a different one, and fcd got its second tree
    // back through the merge.
    EXPECT_EQ(get_num_roots(&crf) + get_num_roots(&blc) + get_num_roots(&fcd), 5);
}
