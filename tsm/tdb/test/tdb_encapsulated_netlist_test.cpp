// The element text of a timing netlist, its canonical sort, the hop forest
// dump, and the comparisons and files built on them.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/fio/fio_path.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_encapsulated_netlist.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/test/tdb_atom_fixture.h"

namespace {

using RE_DELAY = TDB_RE_HOP_DELAYS::RE_DELAY;

class TdbEncapsulatedNetlist : public ::testing::Test {
  protected:
    static TDB_NODE* node(TDB_NETLIST& nl, const std::string& name, TDB_NODE_OBJ_TYPE type = TDB_NODE_OBJ_COMB) {
        auto* info = new TDB_MOCK_NODE_INFO;
        info->set_name(name);
        return nl.create_node(type, info, -1, false, -1);
    }
    TDB_NODE* node(const std::string& name, TDB_NODE_OBJ_TYPE type = TDB_NODE_OBJ_COMB) { return node(nl, name, type); }
    static TDB_EDGE* edge(TDB_NETLIST& nl, TDB_NODE* src, TDB_NODE* dst,
                          TDB_EDGE_FANIN_TYPE type = TDB_EDGE_FANIN_ASYNCH, int delay = TDB_UNSET_DELAY) {
        TDB_EDGE* e = nl.create_edge_internal(src, dst, type, -1);
        if (delay != TDB_UNSET_DELAY) e->set_4_delays(delay, delay, delay, delay, nl.get_current_internal_corner());
        return e;
    }
    TDB_EDGE* edge(TDB_NODE* src, TDB_NODE* dst, TDB_EDGE_FANIN_TYPE type = TDB_EDGE_FANIN_ASYNCH) {
        return edge(nl, src, dst, type);
    }
    static std::string dump(const TDB_NETLIST& nl, int options, bool with_corner = true) {
        std::ostringstream out;
        nl.dump(out, with_corner ? nl.get_current_internal_corner() : nullptr, options);
        return out.str();
    }
    std::string dump(int options, bool with_corner = true) const { return dump(nl, options, with_corner); }
    TDB_CORNER* corner() { return nl.get_current_internal_corner(); }
    // The "re_hops" element alone.
    std::string hops(bool with_corner, int options = 0) {
        std::ostringstream out;
        nl.m_re_hop_mgr->dump(out, with_corner ? &corner()->m_re_hop_delays : nullptr, options);
        return out.str();
    }

    TDB_NETLIST nl;
};

std::string head(const TDB_NETLIST& nl, int nodes, int edges) {
    const std::string corner = nl.get_current_internal_corner()->get_timing_model().get_debug_string();
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<netlist num_nodes=\"" + std::to_string(nodes) +
           "\" num_edges=\"" + std::to_string(edges) + "\">\n  <name></name>\n  <corner>" + corner +
           "</corner>\n  <corners>\n    <corner>" + corner + "</corner>\n  </corners>\n";
}

TEST_F(TdbEncapsulatedNetlist, EmptyNetlist) {
    EXPECT_EQ(dump(0), head(nl, 0, 0) + "  <nodes>\n  </nodes>\n  <re_hops>\n  </re_hops>\n</netlist>\n");
}

// Nodes in id order by kind, fan-in edges in list order (a register's runs
// asynchronous, clock, synchronous), names or ids for the ends, fan-out
// edges only with ids, micro delays of registers.
TEST_F(TdbEncapsulatedNetlist, NodesAndEdgesWithAndWithoutIds) {
    TDB_NODE* clk = node("clk");
    TDB_NODE* d = node("d");
    TDB_NODE* r = node("r", TDB_NODE_OBJ_REG);
    edge(d, r, TDB_EDGE_FANIN_SYNCH);
    edge(clk, r, TDB_EDGE_FANIN_CLOCK);
    edge(d, r, TDB_EDGE_FANIN_ASYNCH);
    r->set_all_micro_delays(12, 13, corner());

    EXPECT_EQ(dump(0), head(nl, 3, 3) +
                           "  <nodes>\n"
                           "    <port name=\"clk\">\n"
                           "    </port>\n"
                           "    <port name=\"d\">\n"
                           "    </port>\n"
                           "    <port name=\"r\" tch=\"12\" tcl=\"13\" tmin=\"0\">\n"
                           "      <fanin type=\"asynch\" delay=\"C(POS: 0, 0), Cmin(0, 0)\" src=\"d\"/>\n"
                           "      <fanin type=\"clock\" delay=\"C(POS: 0, 0), Cmin(0, 0)\" src=\"clk\"/>\n"
                           "      <fanin type=\"synch\" delay=\"C(POS: 0, 0), Cmin(0, 0)\" src=\"d\"/>\n"
                           "    </port>\n"
                           "  </nodes>\n"
                           "  <re_hops>\n  </re_hops>\n</netlist>\n");

    const std::string with_ids = dump(TDB_DUMP_WITH_IDS, false);
    EXPECT_NE(with_ids.find("<port id=\"C1\" name=\"d\" atom_id=\"A4294967295\">\n"
                            "      <fanout id=\"E2\" type=\"asynch\" delay=\"C(POS)\" dst=\"R2\"/>\n"
                            "      <fanout id=\"E0\" type=\"synch\" delay=\"C(POS)\" dst=\"R2\"/>\n"),
              std::string::npos)
        << with_ids;
    EXPECT_NE(with_ids.find("<fanin id=\"E1\" type=\"clock\" delay=\"C(POS)\" src=\"C0\"/>"), std::string::npos);
    EXPECT_EQ(dump(0).find("fanout"), std::string::npos);
    EXPECT_EQ(dump(0).find(" id="), std::string::npos);
    // Without a corner: no corner element, no micro delays, delays without values.
    const std::string bare = dump(0, false);
    EXPECT_EQ(bare.find("<corner>", bare.find("</name>") + 7), bare.find("<corners>") + 14);
    EXPECT_EQ(bare.find("tch="), std::string::npos);
}

// Named bits first, then the component marks, then whatever is neither
// named nor left out, once in decimal.
TEST_F(TdbEncapsulatedNetlist, FlagTexts) {
    struct CASE {
        unsigned flags;
        const char* node_text;  // null: no attribute
        const char* edge_text;
    };
    const CASE cases[] = {
        {0x20000u | TDB_SCC_FLAG, "no_drc,scc", "scc,131072"},
        {0x40000000u, "1073741824", "1073741824"},
        {TDB_EDGE_CUT_FLAG | TDB_EDGE_CUT_BY_STA_FLAG, "pll_out", nullptr},
        {TDB_EDGE_CUT_FLAG | 0x8u | 0x2000u, "8", "cut,tdq,track_slack_ratio"},
        {0x1000u | 0x400000u | 0x7u, "on_clock_path", "cut,added_tpd,level_sensitive,4194304"},
        {TDB_SCC_ENTRY_FLAG | TDB_SCC_EXIT_FLAG | 0x800000u, "scc_entry,scc_exit,8388608",
         "scc_entry,scc_exit,8388608"},
        {0x120u | 0x1000u | 0x1c000u | 0x180000u, "sta_created,on_clock_path,288", "256"},
    };
    for (const CASE& c : cases) {
        TDB_NETLIST local;
        TDB_NODE* a = node(local, "a");
        TDB_NODE* b = node(local, "b");
        a->m_flags = c.flags;
        TDB_EDGE* e = edge(local, a, b);
        e->m_flags = (e->m_flags & (TDB_EDGE_FANIN_TYPE_MASK | TDB_EDGE_UNATENESS_MASK)) | c.flags;
        const std::string text = dump(local, 0, false);
        const std::string node_attr = std::string("name=\"a\" flags=\"") + c.node_text + "\">";
        EXPECT_NE(text.find(node_attr), std::string::npos) << std::hex << c.flags << "\n" << text;
        const std::size_t fanin = text.find("<fanin");
        const std::string edge_line = text.substr(fanin, text.find('\n', fanin) - fanin);
        if (c.edge_text == nullptr) {
            EXPECT_EQ(edge_line.find("flags="), std::string::npos) << edge_line;
        } else {
            EXPECT_NE(edge_line.find(std::string("flags=\"") + c.edge_text + "\""), std::string::npos)
                << std::hex << c.flags << " " << edge_line;
        }
    }
}

// Hop shares against the parent: equal unateness subtracts field by field,
// different unateness crosses rise and fall; rounding half away from zero,
// three decimals with the float option, NON without delays.
TEST_F(TdbEncapsulatedNetlist, HopForestDump) {
    TDB_RE_HOP_MANAGER& mgr = *nl.m_re_hop_mgr;
    const int root = mgr.create_re_hop(10u, CDB_POS_UNATE, TDB_ILLEGAL_ID);
    const int pos = mgr.create_re_hop(11u, CDB_POS_UNATE, root);
    const int neg = mgr.create_re_hop(12u, CDB_NEG_UNATE, pos);
    const int unset = mgr.create_re_hop(13u, CDB_POS_UNATE, root);
    (void)unset;
    TDB_RE_HOP_DELAYS& d = corner()->m_re_hop_delays;
    d.set_re_delay(root, RE_DELAY{1e-12f, 2e-12f, 0.0f, 0.0f});
    d.set_re_delay(pos, RE_DELAY{2.5e-12f, 4e-12f, -1.5e-12f, 1.5e-12f});
    d.set_re_delay(neg, RE_DELAY{10e-12f, 22.25e-12f, 6.25e-12f, 8.25e-12f});

    EXPECT_EQ(hops(true),
              "<re_hops>\n"
              "  <re_hop unateness=\"POS\" max_rise=\"2\" max_fall=\"2\" min_rise=\"-2\" min_fall=\"2\" "
              "gid=\"11\"/>\n"
              "  <re_hop unateness=\"NEG\" max_rise=\"6\" max_fall=\"20\" min_rise=\"5\" "
              "min_fall=\"10\" gid=\"12\" parent=\"11\"/>\n"
              "  <re_hop unateness=\"NON\" gid=\"13\"/>\n"
              "</re_hops>\n");
    const std::string floats = hops(true, TDB_DUMP_FLOAT_DELAYS | TDB_DUMP_WITH_IDS);
    EXPECT_NE(floats.find("max_rise=\"1.500\" max_fall=\"2.000\" min_rise=\"-1.500\" min_fall=\"1.500\" gid=\"11\" "
                          "id=\"H1\" gid_id=\"G11\""),
              std::string::npos)
        << floats;
    EXPECT_EQ(hops(false),
              "<re_hops>\n  <re_hop unateness=\"NON\" gid=\"11\"/>\n"
              "  <re_hop unateness=\"NON\" gid=\"12\" parent=\"11\"/>\n"
              "  <re_hop unateness=\"NON\" gid=\"13\"/>\n</re_hops>\n");

    // A hop with delays under a parent without them is an internal error.
    d.erase_re_delay(root);
    EXPECT_THROW(hops(true), std::exception);
}

// The settings: sparse spreads add the nine pairs of a hop (none for a
// pair of zeros, integers from type 5 on), excluded corners drop the name
// and the corner elements, the forcing settings turn on ids and floats.
TEST_F(TdbEncapsulatedNetlist, DumpSettings) {
    const int root = nl.m_re_hop_mgr->create_re_hop(1u, CDB_POS_UNATE, TDB_ILLEGAL_ID);
    const int hop = nl.m_re_hop_mgr->create_re_hop(2u, CDB_POS_UNATE, root);
    TDB_RE_HOP_DELAYS& d = corner()->m_re_hop_delays;
    d.set_re_delay(root, RE_DELAY{0.0f, 0.0f, 0.0f, 0.0f});
    d.set_re_delay(hop, RE_DELAY{1e-12f, 1e-12f, 1e-12f, 1e-12f});
    d.set_min_max_spread_for_type(hop, TDB_MIN_MAX_SPREAD_EOL, TDB_RE_MIN_MAX_SPREAD{2e-12f, 0.0f});
    d.set_min_max_spread_for_type(hop, static_cast<TDB_MIN_MAX_SPREAD_TYPE>(7), TDB_RE_MIN_MAX_SPREAD{0.0f, 3.0f});
    for (const char* name : {"tdb_dump_sparse_delay_spreads", "tdb_dump_exclude_corners",
                             "tdb_netlist_dump_include_ids", "tdb_dump_delays_as_floats"})
        cfg_set_value(name, "on");
    cfg_refresh_all();
    const std::string text = dump(0);
    for (const char* name : {"tdb_dump_sparse_delay_spreads", "tdb_dump_exclude_corners",
                             "tdb_netlist_dump_include_ids", "tdb_dump_delays_as_floats"})
        cfg_clear_value(name);
    cfg_refresh_all();
    EXPECT_NE(text.find("max_rise=\"1.000\" max_fall=\"1.000\" min_rise=\"1.000\" min_fall=\"1.000\" "
                        "eol_rise_spread=\"2.000\" eol_fall_spread=\"0.000\" sector_id_is_set=\"0\" "
                        "sector_id=\"3\" gid=\"2\" id=\"H1\""),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("psij"), std::string::npos);
    EXPECT_EQ(text.find("<name>"), std::string::npos);
    EXPECT_EQ(text.find("corner"), std::string::npos);
    EXPECT_EQ(dump(0).find("spread"), std::string::npos);
}

// With a current device, hops are named by its routing graph; its route
// and placement data are loaded once, with a debug line each.
TEST_F(TdbEncapsulatedNetlist, HopNamesFromTheCurrentDevice) {
    DYGR_SCOPED_DEVICE scoped;
    const DYGR_ROUTE_INFO* ri = scoped.get_die().get_route_info();
    const DEV_GLOBAL_ID out = ri->get_gid(DEV_ELEMENT_LCELL, 2, 3, 0, 20);
    const DEV_GLOBAL_ID wire = ri->get_gid(DEV_ELEMENT_V_WIRE, 2, 3, 0, 5);
    const int root = nl.m_re_hop_mgr->create_re_hop(out, CDB_POS_UNATE, TDB_ILLEGAL_ID);
    const int hop = nl.m_re_hop_mgr->create_re_hop(wire, CDB_POS_UNATE, root);
    cfg_set_value("msg_debug_level_TDB", "2");
    msg_debug_capture_clear();
    const std::string first = hops(false);
    const std::string second = hops(false);
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines())
        if (line.module_tag == "TDB") lines.push_back(line.text);
    cfg_clear_value("msg_debug_level_TDB");
    EXPECT_EQ(first,
              "<re_hops>\n  <re_hop unateness=\"NON\" gid=\"" + ri->get_element_name(wire) + "\"/>\n</re_hops>\n");
    EXPECT_EQ(second, first);
    EXPECT_EQ(lines, (std::vector<std::string>{"Loading DYGR route info", "Loading DYGR place info"}));
    const TDB_CONVERT_RE_HOP names(nl.m_re_hop_mgr);
    EXPECT_EQ(names.get_re_name(root), ri->get_element_name(out));
    EXPECT_EQ(names.get_re_name(hop + 1), "DEM_RE");  // no such record
}

TEST_F(TdbEncapsulatedNetlist, HopDumpToFile) {
    const int root = nl.m_re_hop_mgr->create_re_hop(1u, CDB_POS_UNATE, TDB_ILLEGAL_ID);
    nl.m_re_hop_mgr->create_re_hop(2u, CDB_NEG_UNATE, root);
    const FIO_TEMP_DIR dir("tdb_hop_dump_test");
    FIO_PATH path(dir.at("hops.xml"));
    nl.m_re_hop_mgr->dump(&path, nullptr, 0);
    EXPECT_EQ(dir.read("hops.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + hops(false));
    FIO_PATH missing((dir / "no_such_dir" / "hops.xml").string());
    nl.m_re_hop_mgr->dump(&missing, nullptr, 0);  // only a debug line
    EXPECT_FALSE(std::filesystem::exists(dir / "no_such_dir"));
}

// Built in two orders, two netlists sort to the same ids, lists and text;
// equal names keep their order; sorting again changes nothing.
TEST_F(TdbEncapsulatedNetlist, CanonicalSortMakesBuildOrderIrrelevant) {
    auto build = [](TDB_NETLIST& n, const std::vector<std::string>& order) {
        for (const std::string& name : order) node(n, name);
        auto named = [&](const char* name) { return n.find_node(name, 0); };
        edge(n, named("b"), named("c"), TDB_EDGE_FANIN_ASYNCH, 30);
        edge(n, named("a"), named("c"), TDB_EDGE_FANIN_ASYNCH, 20);
        edge(n, named("a"), named("b"), TDB_EDGE_FANIN_ASYNCH, 10);
    };
    TDB_NETLIST one, two;
    build(one, {"c", "b", "a"});
    build(two, {"b", "a", "c"});
    EXPECT_NE(dump(one, TDB_DUMP_WITH_IDS), dump(two, TDB_DUMP_WITH_IDS));
    one.sort();
    two.sort();
    EXPECT_EQ(dump(one, TDB_DUMP_WITH_IDS), dump(two, TDB_DUMP_WITH_IDS));
    EXPECT_EQ(one.get_node(0)->get_string_name(&one), "a");
    EXPECT_EQ(one.get_node(2)->get_string_name(&one), "c");
    const std::string once = dump(one, TDB_DUMP_WITH_IDS);
    one.sort();
    EXPECT_EQ(dump(one, TDB_DUMP_WITH_IDS), once);

    // Equal names: old relative order survives; a deleted id gets no new id.
    TDB_NETLIST dup;
    TDB_NODE* x1 = node(dup, "x");
    node(dup, "gone");
    TDB_NODE* x2 = node(dup, "x");
    x1->set_flags(TDB_NO_DRC_FLAG);
    x2->set_flags(TDB_BPORT_FLAG);
    dup.delete_node(dup.find_node("gone", 0), true);
    dup.sort();
    EXPECT_TRUE(dup.get_node(0)->test_flags(TDB_NO_DRC_FLAG));
    EXPECT_TRUE(dup.get_node(1)->test_flags(TDB_BPORT_FLAG));
    EXPECT_EQ(dup.get_node(2), nullptr);
}

// Roots with children go by their first child's name, leaf roots by their
// own; hop ids (and the delays under them) do not move.
TEST_F(TdbEncapsulatedNetlist, SortOrdersHopSiblingsByName) {
    TDB_RE_HOP_MANAGER& mgr = *nl.m_re_hop_mgr;
    const int r1 = mgr.create_re_hop(50u, CDB_POS_UNATE, TDB_ILLEGAL_ID);
    const int c1 = mgr.create_re_hop(9u, CDB_POS_UNATE, r1);
    mgr.create_re_hop(7u, CDB_POS_UNATE, r1);
    const int r2 = mgr.create_re_hop(3u, CDB_POS_UNATE, TDB_ILLEGAL_ID);
    const int dem = mgr.create_re_hop(TDB_INVALID_GID, CDB_POS_UNATE, TDB_ILLEGAL_ID);
    nl.sort();
    const auto& forest = mgr.m_re_hops;
    std::vector<int> roots(forest.root_ids_begin(), forest.root_ids_end());
    // Keys: r2 "3", r1 "9" (first child before the sort), dem "DEM_RE".
    EXPECT_EQ(roots, (std::vector<int>{r2, r1, dem}));
    std::vector<int> children(forest.child_ids_begin(r1), forest.child_ids_end(r1));
    EXPECT_EQ(children, (std::vector<int>{c1 + 1, c1}));
    EXPECT_EQ(forest.get_node(c1).m_gid, 9u);
}

// dump_netlist writes the text into a file, a sorted copy under option bit
// 1, without touching the netlist itself.
TEST_F(TdbEncapsulatedNetlist, DumpNetlistFileAndSortedCopy) {
    node("z");
    node("a");
    const FIO_TEMP_DIR dir("tdb_dump_netlist_test");
    auto read = [&](const char* name, int options) {
        FIO_PATH path(dir.at(name));
        nl.dump_netlist(&path, corner(), options);
        return dir.read(name);
    };
    const std::string plain = read("plain.txt", TDB_DUMP_WITH_IDS);
    const std::string sorted = read("sorted.txt", 1 | TDB_DUMP_WITH_IDS);
    EXPECT_EQ(plain, dump(TDB_DUMP_WITH_IDS));
    EXPECT_NE(sorted.find("id=\"C0\" name=\"a\""), std::string::npos) << sorted;
    EXPECT_NE(plain.find("id=\"C0\" name=\"z\""), std::string::npos);
    EXPECT_EQ(nl.get_node(0)->get_string_name(&nl), "z");
}

// Equality by text: a copy is equal, a changed delay is not; two merges of
// the same netlists in opposite orders are equal once sorted.
TEST_F(TdbEncapsulatedNetlist, EqualityOnCopiesAndMerges) {
    // Merges take cells (atom ids, distinct across the sources) with their nodes.
    auto cell_node = [](TDB_NETLIST& n, const std::string& name, int cell_id) {
        TDB_NODE* created = node(n, name);
        auto* cell = new TDB_NETLIST_CELL(cell_id);
        n.insert_cell(cell);
        n.register_node_with_cell(created, cell);
        return created;
    };
    TDB_NETLIST left, right;
    edge(left, cell_node(left, "a", 0), cell_node(left, "b", 1), TDB_EDGE_FANIN_ASYNCH, 5);
    edge(right, cell_node(right, "c", 2), cell_node(right, "d", 3), TDB_EDGE_FANIN_ASYNCH, 7);
    TDB_NETLIST copy(left);
    EXPECT_TRUE(copy == left);
    copy.get_edge(0)->set_4_delays(6, 6, 6, 6, copy.get_current_internal_corner());
    EXPECT_FALSE(copy == left);

    TDB_NETLIST lr, rl;
    lr.merge(left);
    lr.merge(right);
    rl.merge(right);
    rl.merge(left);
    EXPECT_FALSE(lr == rl);
    lr.sort();
    rl.sort();
    EXPECT_TRUE(lr == rl);
}

// Node kinds from the cells of atoms (pins by their range, the rest by
// flags), and the routing hop of an interconnect edge with the terminals of
// its tree.
class TdbEncapsulatedAtoms : public tdb_test::TDB_ATOM_FIXTURE {};

TEST_F(TdbEncapsulatedAtoms, KindsAndHopsFromAtoms) {
    TDB_NODE* q = tdb.create_node(TDB_NODE_OBJ_COMB, q_a);
    TDB_NODE* d = tdb.create_node(d_b);
    HDB_INSTANCE_NAME* name = ff_b->get_instance_name();
    tdb.create_buried_node(TDB_NODE_OBJ_REG, ff_b, name, "reg");
    tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_b, name, "latch")->set_flags(TDB_LATCH_FLAG);
    tdb.create_buried_node(TDB_NODE_OBJ_COMB, ff_b, name, "comb");
    tdb.create_edge_internal(q, d, TDB_EDGE_FANIN_ASYNCH, -1)->set_delay_element(TDB_IC);
    TDB_RE_HOP_MANAGER& hops = *tdb.m_re_hop_mgr;
    const int root = hops.create_re_hop(5u, CDB_POS_UNATE, TDB_ILLEGAL_ID);
    hops.set_oterm_for_re_hop(q_a, root);
    const int leaf = hops.create_re_hop(6u, CDB_POS_UNATE, root);
    hops.set_re_hop_for_iterm(d_b, leaf);

    std::ostringstream out;
    tdb.dump(out, nullptr, 0);
    const std::string text = out.str();
    const std::size_t opin = text.find("<opin name=\"" + q->get_string_name(&tdb) + "\">");
    const std::size_t ipin = text.find("<ipin name=\"" + d->get_string_name(&tdb) + "\">");
    EXPECT_NE(opin, std::string::npos) << text;
    EXPECT_NE(ipin, std::string::npos) << text;
    EXPECT_NE(text.find("<reg name=", ipin), std::string::npos);
    EXPECT_NE(text.find("<latch name=", ipin), std::string::npos);
    EXPECT_NE(text.find("<buried name=", ipin), std::string::npos);
    EXPECT_NE(text.find("<fanin delay=\"I(POS)\" src=\"" + q->get_string_name(&tdb) + "\" re_hop=\"6\"/>"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("<re_hop unateness=\"NON\" gid=\"6\" oterm=\"" + STA_OPIN_NODE_INFO::get_oterm_name(q_a) +
                        "\" iterm=\"" + STA_IPIN_NODE_INFO::get_iterm_name(d_b) + "\"/>"),
              std::string::npos)
        << text;
}

}  // namespace
