// The JD translator over a routed design: full and incremental traversal,
// single edges, the unused-mux power-down, the clock-driver grounding and the
// pulse-generator validation.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <tbb/global_control.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2_routing/u2b2_jd_routing.h"
#include "db/u2b2_routing/u2b2_routing_ksym_auto.h"
#include "platform/cfg/cfg.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dygr/dygr_kdl.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
using RECORDS = std::vector<U2B2_JD_ROUTING::BCM_ATTRIBUTE>;
namespace HS = U2B2_ROUTING_SYMBOLS::HIPI_SYM;

// Makes a scoped symbol straight from the text. Taking a std::string lets names be pieced together
// from coordinates and indices.
BCM bcm(const std::string& text) { return BCM(text); }
// Turns a position in the route graph into a global id. Tests that list their own elements use the
// position in that list.
DEV_GLOBAL_ID gid_of(std::size_t id) { return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(id)); }

// The whole chip as text: every top-level block's dump.
std::string chip_text(const DBCM_CHIP& chip) {
    std::ostringstream out;
    // Starts at the top-level blocks, so the root itself does not appear. Excluded blocks are
    // listed too, which lets a test show that they were left alone.
    for (const std::int32_t block : chip.get_device()->get_top_level_block_ids())
        chip.write_heir_debug_file(out, block);
    return out.str();
}

// Keeps the lines of this module in the order they were written. The capture is not emptied here,
// so a caller clears it just before the step it wants to observe.
std::vector<std::string> captured_debug_lines() {
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "U2B2_ROUTING") lines.push_back(line.text);
    }
    return lines;
}

// ---------------------------------------------------------------- traversal fixture
//
// The jadeon synthetic die with its generated routing-mux blocks, plus three
// hand-made blocks in tile (0, 0)'s top-level block: "g" (a clock-input
// block), "e" (an EDIM wire) and "fb" (the mapping database's target).
class TRAVERSE_TEST : public ::testing::Test {
  protected:
    // The configuration device is not built here: each test calls build_device itself, and one
    // writes a mapping database first. find_path needs the route info and so comes last; if it
    // finds no path, its fatal failure keeps the test body from running.
    void SetUp() override {
        m_device = DMGR_UTILITY::create_device(DEV_PART_SYN_J300_C1, {}, "PART_INFO");
        ASSERT_NE(m_device, nullptr);
        m_ri = dygr_get_route_info(m_device);
        ASSERT_NE(m_ri, nullptr);
        ASSERT_EQ(::setenv("DD_DDB_DATA_DIR", m_ddb.path().c_str(), 1), 0);
        find_path();
    }

    // Whether the generated multiplexer of a wire has two stages.
    bool two_stage(DEV_GLOBAL_ID wire) const { return m_ri->get_route_element(wire)->get_index() % 8 == 2; }

    // pin -> w1 (one stage) -> w2 (two stages) -> wires (one stage), an input pin and a clock mux.
    void find_path() {
        // Zero stands for "not found yet" in m_w2, so the scan ends as soon as the inner loop has
        // stored a complete path.
        for (std::size_t id = 0; id < m_ri->get_num_elements() && m_w2 == 0; ++id) {
            const DEV_GLOBAL_ID w1 = gid_of(id);
            if (m_ri->get_role(w1) != DYGR_ROLE_WIRE || two_stage(w1)) continue;
            std::vector<DEV_GLOBAL_ID> pins;
            for (auto it = m_ri->begin_fanin_gids(w1); it != m_ri->end_fanin_gids(w1); ++it) {
                if (m_ri->get_role(*it) == DYGR_ROLE_LCELL_OUTPUT) pins.push_back(*it);
            }
            // Two logic-cell outputs must drive w1: the second one replaces the first in the
            // incremental driver change.
            if (pins.size() < 2) continue;
            const DEV_GLOBAL_ID pin = pins[0];
            // Written for each candidate w1, before it is known whether the candidate works out.
            // The scan stops at the first success, so the value left here belongs to the final
            // m_w1.
            m_pin2 = pins[1];
            for (auto it = m_ri->begin_fanout_gids(w1); it != m_ri->end_fanout_gids(w1); ++it) {
                const DEV_GLOBAL_ID w2 = *it;
                if (m_ri->get_role(w2) != DYGR_ROLE_WIRE || !two_stage(w2)) continue;
                std::vector<DEV_GLOBAL_ID> wires;
                DEV_GLOBAL_ID in = 0, ck = 0;
                for (auto o = m_ri->begin_fanout_gids(w2); o != m_ri->end_fanout_gids(w2); ++o) {
                    const DYGR_ELEMENT_ROLE role = m_ri->get_role(*o);
                    // w1 is left out because it already drives w2; taking it again would put the
                    // same element in the tree twice. Two-stage wires are left out so that the sel
                    // of a target can be read directly on its multiplexer.
                    if (role == DYGR_ROLE_WIRE && !two_stage(*o) && *o != w1) wires.push_back(*o);
                    if (role == DYGR_ROLE_LCELL_INPUT) in = *o;
                    if (role == DYGR_ROLE_CLOCK_MUX) ck = *o;
                }
                // The store needs five target wires plus one sink of each untranslated kind, an
                // input pin and a clock multiplexer; a w2 without them is passed over.
                if (wires.size() < 5 || in == 0 || ck == 0) continue;
                // The members are set together, once everything has been found, so a half-fitting
                // candidate leaves no mixture behind.
                m_pin = pin, m_w1 = w1, m_w2 = w2, m_in = in, m_ck = ck, m_wires = wires;
                break;
            }
        }
        ASSERT_NE(m_w2, 0u);
    }

    void build_device() {
        DBCM_DEVICE_BUILDER b;
        // The generated blocks go in before the hand-made ones: the fixed tile id below relies on
        // the first generated block getting id 1, right after the root.
        b.add_generated_routing_mux_blocks(*m_ri);
        const std::int32_t tile = 1;  // "X0Y0", the first top-level block
        const BCM clkin("d04gna00nd0b0"), edim("ce_rt_edim"), plain("plain_mux");
        // Types with their legal values and defaults. "plain_mux" accepts MUX0 and MUX1 alone, so
        // a text such as "bogus" finds no value there and the translator has to look elsewhere.
        b.add_custom_attribute(clkin, bcm("clk_en"), {bcm("CLKIN"), bcm("CLKOFF")}, bcm("CLKOFF"));
        b.add_custom_attribute(edim, bcm("sel"), {bcm("MUX0")}, bcm("MUX0"));
        b.add_custom_attribute(edim, bcm("flop_mode"), {bcm("FLOP"), bcm("FAST_WIRE")}, bcm("FLOP"));
        b.add_custom_attribute(plain, bcm("sel"), {bcm("MUX0"), bcm("MUX1")}, bcm("MUX0"));
        m_g = b.add_node(tile, clkin, bcm("g"));
        m_e = b.add_node(tile, edim, bcm("e"));
        m_fb = b.add_node(tile, plain, bcm("fb"));
        m_dbcm = b.build();
    }

    // The constructor reads the mapping database and load_translation brings in the emulator that
    // traversal needs. Call build_device first, and write_mapping_db as well if the test wants
    // rows.
    std::unique_ptr<U2B2_JD_ROUTING> make() {
        auto t = std::make_unique<U2B2_JD_ROUTING>(m_ri, *m_dbcm);
        t->load_translation();
        return t;
    }

    // The instance of the multiplexer the generated configuration of an edge
    // into `wire` names, and the setting text's value there.
    DBCM_INSTANCE mux_of(DBCM_CHIP& chip, DEV_GLOBAL_ID wire) const {
        // Rebuilds the generated node names from the wire's position: the block X<x>Y<y>, then
        // sb_dolsgn_<kind>, then wire_br<index>_rb_dot_mux. The last two are the converted forms
        // of names with $, brackets and a dot, because the tree stores converted names.
        const DYGR_ROUTE_ELEMENT* re = m_ri->get_route_element(wire);
        std::string kind = dstr_get_debug_string(m_ri->get_dev_element_from_gid(wire));
        // The kind is lower case in the tree. The lambda takes an unsigned char because
        // std::tolower is undefined for negative values.
        std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char c) { return std::tolower(c); });
        const DBCM_TREE& tree = *m_dbcm->get_tree();
        std::int32_t node =
            tree.get_child(0, bcm("X" + std::to_string(re->get_x()) + "Y" + std::to_string(re->get_y())));
        node = tree.get_child(node, bcm("sb_dolsgn_" + kind));
        node = tree.get_child(node, bcm("wire_br" + std::to_string(re->get_index()) + "_rb_dot_mux"));
        return chip.get_instance(node);
    }
    // The place of the driver among the fan-ins of the target, counted from 0; this is the number
    // in the expected sel value. The driver must be one of the fan-ins, since finding it is what
    // ends the loop.
    std::uint32_t position(DEV_GLOBAL_ID driver, DEV_GLOBAL_ID fanout) const {
        std::uint32_t p = 0;
        for (auto it = m_ri->begin_fanin_gids(fanout); *it != driver; ++it) ++p;
        return p;
    }
    // Reads as an empty text while sel is unset, so a test can compare with "" to show that
    // nothing was written.
    static std::string sel_of(const DBCM_INSTANCE& instance) { return instance.get_symbol(bcm("sel")).cname(); }
    // The generated values end in an underscore, so position 3 is "MUX3_". The hand-made blocks
    // use values without it.
    static std::string mux_value(std::uint32_t p) { return "MUX" + std::to_string(p) + "_"; }

    // The store: source -> pin -> w1 -> w2 -> (wires[0..4], in, ck).
    void build_store(CDB_RE_ROUTING& routing) {
        m_netlist = std::make_unique<CDB_ATOM_NETLIST>();
        m_src = cdb_atom_test::make_ff();
        m_netlist->add_node(m_src);
        // The netlist is attached before insert_source, which starts the routing tree at an output
        // term of one of its atoms.
        routing.attach_atom_netlist(m_netlist.get(), CDB_TRAVERSE::LOCAL);
        const int root = routing.insert_source(m_src->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
        const int pin = routing.append_child(root, static_cast<int>(m_pin));
        const int w1 = routing.append_child(pin, static_cast<int>(m_w1));
        // Kept so that the incremental test can erase the subtree below w2 later.
        m_w2_node = routing.append_child(w1, static_cast<int>(m_w2));
        // Five targets are routed even when the search found more; the tests address them as
        // m_wires[0] to m_wires[4].
        for (int i = 0; i < 5; ++i)
            m_wire_nodes.push_back(routing.append_child(m_w2_node, static_cast<int>(m_wires[i])));
        routing.append_child(m_w2_node, static_cast<int>(m_in));
        routing.append_child(m_w2_node, static_cast<int>(m_ck));
    }

    void write_mapping_db(const std::vector<std::string>& row) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_ddb.at("u2b2_generic_routing_sql.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "create table path_bcm_table (blk_type text, src_blk text, src_port text, dst_blk "
                               "text, dst_port text, bcm_path text, bcm_name text, bcm_value text)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        std::string insert = "insert into path_bcm_table values (";
        // A comma goes in front of each value but the first, so a row starting with a and b begins
        // 'a','b'. The row must have as many values as the table has columns, eight.
        for (std::size_t i = 0; i < row.size(); ++i) insert += (i ? ",'" : "'") + row[i] + "'";
        ASSERT_EQ(sqlite3_exec(db, (insert + ")").c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    FIO_TEMP_DIR m_ddb{"u2b2_routing_translate_test"};
    const DEV_DEVICE* m_device = nullptr;
    const DYGR_ROUTE_INFO* m_ri = nullptr;
    std::unique_ptr<DBCM_DEVICE> m_dbcm;
    std::int32_t m_g = -1, m_e = -1, m_fb = -1;
    // Zero until find_path has stored a path. m_pin2 is the other driver of m_w1 and is not part
    // of the store that build_store makes.
    DEV_GLOBAL_ID m_pin = 0, m_pin2 = 0, m_w1 = 0, m_w2 = 0, m_in = 0, m_ck = 0;
    std::vector<DEV_GLOBAL_ID> m_wires;
    std::unique_ptr<CDB_ATOM_NETLIST> m_netlist;
    CDB_ATOM_NODE* m_src = nullptr;
    int m_w2_node = -1;
    std::vector<int> m_wire_nodes;
};

TEST_F(TRAVERSE_TEST, FullRunSetsEveryCrfMuxAndOnlyThose) {
    // Edge w2 -> wires[2..4]: configurations of the hand-made blocks; the
    // last one's text is no value there and falls back to the mapping
    // database, whose path names a missing child below "fb".
    const DYGR_ROUTE_ELEMENT* w2 = m_ri->get_route_element(m_w2);
    const DYGR_ROUTE_ELEMENT* w4 = m_ri->get_route_element(m_wires[4]);
    const std::string tile_of = "x" + std::to_string(w2->get_x()) + "y" + std::to_string(w2->get_y());
    std::string w2_kind = dstr_get_debug_string(m_ri->get_dev_element_from_gid(m_w2));
    std::string w4_kind = dstr_get_debug_string(m_ri->get_dev_element_from_gid(m_wires[4]));
    for (std::string* k : {&w2_kind, &w4_kind})
        std::transform(k->begin(), k->end(), k->begin(), [](unsigned char c) { return std::tolower(c); });
    // The key names the edge from w2 to wires[4] by text: the block type, then for each end its
    // tile, kind and index plus the port "o". For a wire at x 3, y 0 with index 5 an end reads
    // x3y0/<kind>_5. The row must exist before make(), because the constructor loads it.
    write_mapping_db({"rt_tile_block", tile_of + "/" + w2_kind + "_" + std::to_string(w2->get_index()), "o",
                      "x" + std::to_string(w4->get_x()) + "y" + std::to_string(w4->get_y()) + "/" + w4_kind + "_" +
                          std::to_string(w4->get_index()),
                      "o", "fb/zz", "sel", "MUX1"});
    build_device();
    auto t = make();
    ASSERT_EQ(t->get_edge_to_bcm_map().size(), 1u);
    // The translator uses this same emulator for the device, so configurations put into its model
    // here take effect in traverse although the translator is already loaded.
    auto emulator = DYGR_KDL::EMULATOR::obtain(m_device, false);
    const KSYM x0y0 = bcm("X0Y0");
    // A configuration holds the top-level block, the RTL path below it and the setting text. The
    // clock-input block ignores the text, so "whatever" still gives CLKIN.
    emulator->get_model().set_mux_config(m_w2, m_wires[2], {x0y0, "g", "whatever"});
    emulator->get_model().set_mux_config(m_w2, m_wires[3], {x0y0, "e", "mux0"});
    // "bogus" is not legal for "fb", so the database row decides. Its path "fb/zz" has no node
    // "zz", and the setting lands on "fb", the deepest part that exists.
    emulator->get_model().set_mux_config(m_w2, m_wires[4], {x0y0, "fb", "bogus"});
    // An edge whose configuration is empty gets nothing.
    emulator->get_model().set_mux_config(m_w2, m_wires[1], {});

    CDB_RE_ROUTING routing;
    build_store(routing);
    DBCM_CHIP chip(m_dbcm.get());
    // A null difference database asks for the full run over the whole store.
    t->traverse(chip, routing, nullptr);

    EXPECT_EQ(sel_of(mux_of(chip, m_w1)), mux_value(position(m_pin, m_w1)));
    // w2's multiplexer has two stages, set from its sub-configurations.
    const DBCM_INSTANCE w2_mux = mux_of(chip, m_w2);
    // The position is split over two stages of two-input choices: the quotient goes to the first,
    // the remainder to the second. Position 5 would give MUX2_ in st_br0_rb and MUX1_ in
    // st_br1_rb.
    const std::uint32_t p2 = position(m_w1, m_w2);
    EXPECT_EQ(sel_of(w2_mux.get_child_instance(bcm("st_br0_rb"))), mux_value(p2 / 2));
    EXPECT_EQ(sel_of(w2_mux.get_child_instance(bcm("st_br1_rb"))), mux_value(p2 % 2));
    // This edge kept its generated configuration, so it shows the ordinary one-stage case beside
    // the overridden ones.
    EXPECT_EQ(sel_of(mux_of(chip, m_wires[0])), mux_value(position(m_w2, m_wires[0])));
    // The configuration of this edge was emptied, so the multiplexer stays unset although the edge
    // is routed.
    EXPECT_EQ(sel_of(mux_of(chip, m_wires[1])), "");
    EXPECT_EQ(std::string(chip.get_instance(m_g).get_symbol(bcm("clk_en")).cname()), "CLKIN");
    EXPECT_EQ(sel_of(chip.get_instance(m_e)), "MUX0");
    EXPECT_EQ(std::string(chip.get_instance(m_e).get_symbol(bcm("flop_mode")).cname()), "FAST_WIRE");
    EXPECT_EQ(sel_of(chip.get_instance(m_fb)), "MUX1");
    // The edges into the input pin (fcd) and the clock mux (blc) are not translated.
    const DYGR_ROUTE_ELEMENT* ck = m_ri->get_route_element(m_ck);
    // The clock multiplexer's node lies directly in its tile's block, not below a switch-box node,
    // so the path is built here and not with mux_of.
    const std::int32_t block =
        m_dbcm->get_tree()->get_child(0, bcm("X" + std::to_string(ck->get_x()) + "Y" + std::to_string(ck->get_y())));
    EXPECT_EQ(sel_of(chip.get_instance(block).get_child_instance(bcm("ck_dolsgn_" + std::to_string(ck->get_index())))),
              "");
}

TEST_F(TRAVERSE_TEST, IncrementalRunResetsRemovalsFirstAndSkipsUnchangedEdges) {
    build_device();
    auto t = make();
    CDB_RE_ROUTING routing;
    build_store(routing);
    DBCM_CHIP chip(m_dbcm.get());
    // The full run supplies the settings that the incremental run must either keep or reset.
    t->traverse(chip, routing, nullptr);
    // A mark on the kept edge w1 -> w2 shows that it is neither reset nor set again.
    DBCM_INSTANCE stage = mux_of(chip, m_w2).get_child_instance(bcm("st_br0_rb"));
    ASSERT_TRUE(stage.set_symbol(bcm("sel"), bcm("MUX9_")));

    CDB_RE_ROUTING_INCREMENTAL_DB diff(&routing);
    // Asking for results before perform_diff is an internal error, so an incremental run cannot
    // silently treat an uncompared database as "no changes".
    MSG_EXPECT_INTERNAL_ERROR(t->traverse(chip, routing, &diff), "CDB_RE",
                              "Must perform diff before accessing results");
    // The term is marked before its tree is edited, and perform_diff follows the last edit, so the
    // comparison covers exactly the changes in between.
    diff.mark_oterm_with_changing_routing(m_src->get_output_term_by_type(DB_OPORT_REGOUT, 0));
    // w2 is replaced by a new node of the same element that drives wires[1] and wires[4] only.
    // (New nodes first, so that they get ids of their own.)
    const int w1_node = routing.get_parent(m_w2_node, CDB_RE_ROUTING_HIPI_SKIP());
    // The same element gets a second node under the same parent. The comparison goes by the
    // elements at both ends, so the edge from w1 to w2 counts as kept although the node is new.
    const int w2_again = routing.append_child(w1_node, static_cast<int>(m_w2));
    routing.append_child(w2_again, static_cast<int>(m_wires[1]));
    routing.append_child(w2_again, static_cast<int>(m_wires[4]));
    // Erasing the old w2 takes the nodes below it along: the edges to wires[0], [2] and [3] are
    // gone, and so are those to the input pin and the clock multiplexer.
    routing.erase(m_w2_node);
    // wires[4]'s edge is kept as well: a changed value stays.
    ASSERT_TRUE(mux_of(chip, m_wires[4]).set_symbol(bcm("sel"), bcm("MUX31_")));
    diff.perform_diff();
    // The list holds sinks that got a new node but kept their driver. w1 is not in it, as its node
    // was not replaced.
    ASSERT_EQ(diff.get_kept_edge_sinks().size(), 3u);  // w2, wires[1], wires[4]

    cfg_set_value("msg_debug_level_U2B2_ROUTING", "2");
    msg_debug_capture_clear();
    t->traverse(chip, routing, &diff);
    const std::vector<std::string> lines = captured_debug_lines();
    cfg_set_value("msg_debug_level_U2B2_ROUTING", "0");
    // Nothing is added, because the edges to wires[1] and wires[4] existed before. Five edges have
    // gone, but the two into the input pin and the clock multiplexer are not translated and so are
    // not counted, which leaves three.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Running U2B2 Routing in incremental mode\n",
                                        "Number of src/dst pairs added 0\n", "Number of src/dst pairs removed 3\n"}));
    // A reset or a rewrite of the kept edge would have replaced the mark. The same holds for the
    // value put on wires[4].
    EXPECT_EQ(sel_of(stage), "MUX9_");
    EXPECT_EQ(sel_of(mux_of(chip, m_wires[4])), "MUX31_");
    // Still the value from the full run; the edge was kept, so there was no reason to touch it.
    EXPECT_EQ(sel_of(mux_of(chip, m_wires[1])), mux_value(position(m_w2, m_wires[1])));
    // The removed edges are unset, then their multiplexers powered down.
    for (const int i : {0, 2, 3}) {
        SCOPED_TRACE(i);
        const DBCM_INSTANCE mux = mux_of(chip, m_wires[static_cast<std::size_t>(i)]);
        // The sel is not merely empty but MUX_DIS. disable_unused_routing_muxes is not called
        // here, so the incremental run itself powers down what it has reset.
        EXPECT_EQ(sel_of(mux), "MUX_DIS");
        EXPECT_EQ(std::string(mux.get_symbol(bcm("powerdown_mode")).cname()), "TRUE");
    }
}

// w1's driver changes from one logic-cell output to another: the old edge is
// reset (and its mux powered down) before the new one is set.
TEST_F(TRAVERSE_TEST, IncrementalRunWritesTheNewDriverAfterTheRemovedOne) {
    // A small store of its own, source to pin to w1, keeps the counts at one edge added and one
    // removed.
    build_device();
    auto t = make();
    CDB_RE_ROUTING routing;
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_NODE* src = cdb_atom_test::make_ff();
    netlist.add_node(src);
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    const int root = routing.insert_source(src->get_output_term_by_type(DB_OPORT_REGOUT, 0)).first;
    const int pin = routing.append_child(root, static_cast<int>(m_pin));
    routing.append_child(pin, static_cast<int>(m_w1));
    DBCM_CHIP chip(m_dbcm.get());
    t->traverse(chip, routing, nullptr);
    // Confirms the old driver's value first, so that the later check shows a change.
    ASSERT_EQ(sel_of(mux_of(chip, m_w1)), mux_value(position(m_pin, m_w1)));

    CDB_RE_ROUTING_INCREMENTAL_DB diff(&routing);
    diff.mark_oterm_with_changing_routing(src->get_output_term_by_type(DB_OPORT_REGOUT, 0));
    // The new branch is added before the old one is erased, so for a moment w1 hangs below both
    // pins. The comparison runs afterwards and sees one driver before and one after.
    routing.append_child(routing.append_child(root, static_cast<int>(m_pin2)), static_cast<int>(m_w1));
    routing.erase(pin);
    diff.perform_diff();
    cfg_set_value("msg_debug_level_U2B2_ROUTING", "2");
    msg_debug_capture_clear();
    t->traverse(chip, routing, &diff);
    const std::vector<std::string> lines = captured_debug_lines();
    cfg_set_value("msg_debug_level_U2B2_ROUTING", "0");
    EXPECT_EQ(lines,
              (std::vector<std::string>{"Running U2B2 Routing in incremental mode\n",
                                        "Number of src/dst pairs added 1\n", "Number of src/dst pairs removed 1\n"}));
    // If both pins had the same position, the final check would pass even if nothing had been
    // rewritten.
    ASSERT_NE(position(m_pin, m_w1), position(m_pin2, m_w1));
    // Old and new edge share one multiplexer. Resetting after setting would leave MUX_DIS here, so
    // the value depends on removals being handled first.
    EXPECT_EQ(sel_of(mux_of(chip, m_w1)), mux_value(position(m_pin2, m_w1)));
}

TEST_F(TRAVERSE_TEST, SingleEdgesAndPortMaps) {
    build_device();
    auto t = make();
    DBCM_CHIP chip(m_dbcm.get());
    // A single edge needs neither a routing store nor a traversal; the setting matches what the
    // full run writes for the same edge.
    t->enable_routing_mux(chip, m_pin, m_w1);
    EXPECT_EQ(sel_of(mux_of(chip, m_w1)), mux_value(position(m_pin, m_w1)));
    const std::string before = chip_text(chip);
    // The ends are swapped and the graph has no edge that way. The call is ignored rather than
    // reported, and the whole chip's text is compared to show it.
    t->enable_routing_mux(chip, m_w1, m_pin);  // no such edge
    EXPECT_EQ(chip_text(chip), before);

    auto emulator = DYGR_KDL::EMULATOR::obtain(m_device, false);
    auto nodes = emulator->get_node_api();
    auto edge = emulator->get_edge_api(m_w1, m_w2);
    // The output comes first in the pair, then the input. Mapping both back through the node
    // cursor must give the ports that the edge cursor reports for the multiplexer.
    const auto [out1, in1] = t->find_input_output_portmaps_for_mux(*edge, *nodes, false);
    EXPECT_EQ(nodes->get_unmapped_port(out1), edge->get_mux_output());
    EXPECT_EQ(nodes->get_unmapped_port(in1), edge->get_mux_input());
    // Takes the cursor off any edge. Both port maps then come back with all bits set, the value
    // that stands for no port.
    edge->update_edge(DYGR_KDL::EM_GID_NONE, DYGR_KDL::EM_GID_NONE);
    const auto [out2, in2] = t->find_input_output_portmaps_for_mux(*edge, *nodes, false);
    EXPECT_EQ(out2.m_word1, ~0ull);
    EXPECT_EQ(out2.m_word2, ~0ull);
    EXPECT_EQ(in2.m_word1, ~0ull);
    EXPECT_EQ(in2.m_word2, ~0ull);
}

// The chip after a full run and the power-down is the same at one thread
// and at all cores.
TEST_F(TRAVERSE_TEST, ChipStateIsTheSameAtOneThreadAndAtAllCores) {
    // The routing store is built once and shared by both rounds, so a difference between the two
    // texts can come only from the translation.
    build_device();
    CDB_RE_ROUTING routing;
    CDB_ATOM_NETLIST netlist;
    routing.attach_atom_netlist(&netlist, CDB_TRAVERSE::LOCAL);
    // Random wire trees from logic-cell outputs.
    std::mt19937 random(7);
    std::vector<DEV_GLOBAL_ID> pins;
    for (std::size_t id = 0; id < m_ri->get_num_elements(); ++id)
        if (m_ri->get_role(gid_of(id)) == DYGR_ROLE_LCELL_OUTPUT) pins.push_back(gid_of(id));
    std::set<DEV_GLOBAL_ID> used;  // each element is routed once, as in a legal routing
    for (const DEV_GLOBAL_ID pin : pins) {
        // Each pin starts a tree of its own; -1 as the parent makes it a root without a source
        // term.
        std::vector<std::pair<int, DEV_GLOBAL_ID>> frontier{{routing.append_child(-1, static_cast<int>(pin)), pin}};
        // At most twelve nodes per pin are expanded, each with at most two children. Taking from
        // the back of the list makes the tree grow in depth first.
        for (int step = 0; step < 12 && !frontier.empty(); ++step) {
            const auto [node, gid] = frontier.back();
            frontier.pop_back();
            std::vector<DEV_GLOBAL_ID> fanouts(m_ri->begin_fanout_gids(gid), m_ri->end_fanout_gids(gid));
            std::shuffle(fanouts.begin(), fanouts.end(), random);
            int taken = 0;
            for (const DEV_GLOBAL_ID f : fanouts) {
                // The order of the two tests matters: once two fan-outs are taken, insert is no
                // longer called, so the others stay free for later nodes and trees. An element
                // already used elsewhere is passed over without counting.
                if (taken == 2 || !used.insert(f).second) continue;
                ++taken;
                frontier.emplace_back(routing.append_child(node, static_cast<int>(f)), f);
            }
        }
    }
    std::string texts[2];
    // The number doubles as the index of the text: 1 is the limited round, and 0 stands for no
    // limit.
    for (const int threads : {1, 0}) {
        // The limit holds as long as this object lives, so it is declared outside the if and ends
        // with the round.
        std::unique_ptr<tbb::global_control> limit;
        if (threads == 1)
            limit = std::make_unique<tbb::global_control>(tbb::global_control::max_allowed_parallelism, 1);
        // Translator and chip are new in each round, so nothing from the first can make the second
        // agree.
        auto t = make();
        DBCM_CHIP chip(m_dbcm.get());
        t->traverse(chip, routing, nullptr);
        t->disable_unused_routing_muxes(chip);
        texts[threads] = chip_text(chip);
    }
    EXPECT_EQ(texts[0], texts[1]);
    // Two untouched chips would also be equal; the disabled multiplexers show that the power-down
    // wrote something.
    EXPECT_NE(texts[0].find("MUX_DIS"), std::string::npos);
}

// ---------------------------------------------------------------- power-down
//
// A hand-built device: node 0 "chip" with top-level blocks; block "b" holds
// one instance of each rule's block type.
class POWER_DOWN_TEST : public ::testing::Test {
  protected:
    // No mapping database directory is set up here; these tests work on block types and not on
    // routed edges.
    void SetUp() override {
        m_device = DMGR_UTILITY::create_device(DEV_PART_SYN_J300_C1, {}, "PART_INFO");
        ASSERT_NE(m_device, nullptr);
        m_ri = dygr_get_route_info(m_device);
    }
    // Call it after m_dbcm has been built, since the device is dereferenced at once.
    std::unique_ptr<U2B2_JD_ROUTING> make() {
        auto t = std::make_unique<U2B2_JD_ROUTING>(m_ri, *m_dbcm);
        t->load_translation();
        return t;
    }
    // Ids are handed out from 0 in the order of the calls; they are the numbers in brackets in the
    // expected texts.
    std::int32_t node(std::int32_t parent, const char* type, const char* name) {
        return m_b.add_node(parent, bcm(type), bcm(name));
    }
    // Registers an attribute for a whole type, so it may come before or after the nodes of that
    // type, as long as it precedes build(). The last argument is the default value.
    void attr(const char* type, const char* name, std::vector<const char*> values, const char* def) {
        std::vector<BCM> legal;
        for (const char* v : values) legal.push_back(bcm(v));
        m_b.add_custom_attribute(bcm(type), bcm(name), legal, bcm(def));
    }
    // A mux type with sel, powerdown_mode and powermode_dc.
    void mux_type(const char* type) {
        // The defaults describe a running multiplexer: MUX0, not powered down, POWERUP. An unused
        // one has to move all three, so each value seen after the walk tells which way it went.
        attr(type, "sel", {"MUX_DIS", "MUX0", "MUX1"}, "MUX0");
        attr(type, "powerdown_mode", {"TRUE", "FALSE"}, "FALSE");
        attr(type, "powermode_dc", {"POWERDOWN", "POWERUP"}, "POWERUP");
    }

    const DEV_DEVICE* m_device = nullptr;
    const DYGR_ROUTE_INFO* m_ri = nullptr;
    // build() leaves the builder empty: ChipOfAnotherDeviceWithTheSameTree runs its recipe twice
    // on it and the ids start from 0 again.
    DBCM_DEVICE_BUILDER m_b;
    std::unique_ptr<DBCM_DEVICE> m_dbcm;
};

TEST_F(POWER_DOWN_TEST, RulesByBlockType) {
    // The message about powermode_dc looked up below needs this setting as well as the raised
    // debug level. It is switched on before the translator is made.
    cfg_set_value("u2b2_jd_routing_debug_disable_unused_routing_muxes", "on");
    const std::int32_t chip_root = node(-1, "chip_t", "chip");
    const std::int32_t b = node(chip_root, "box", "b");
    mux_type("mux");
    // Containers use POWERDOWN and POWERUP for the same attribute name that multiplexers fill with
    // TRUE and FALSE, so the values have to be read per type.
    attr("box", "powerdown_mode", {"POWERDOWN", "POWERUP"}, "POWERUP");
    attr("box", "att_burnin", {"OFF", "ON"}, "OFF");
    // A container with one used mux and one unused: up; the unused one down.
    const std::int32_t used_box = node(b, "box", "used_box");
    const std::int32_t used = node(used_box, "mux", "used");
    node(used_box, "mux", "unused");
    // A container whose child has no power state: no power mode, defaults still.
    const std::int32_t idle_box = node(b, "box", "idle_box");
    // The leaf has no power attribute, so the container has nothing to derive its own from. Its
    // att_burnin still gets the default, while powerdown_mode stays unset.
    node(idle_box, "plain", "leaf");
    // The per-type values.
    for (const auto& [type, value] :
         std::vector<std::pair<const char*, const char*>>{{"rt_mux_hio_2to1_frzbuff", "COREOUT"},
                                                          {"d04gmx22nd0c0", "CLK2"},
                                                          {"ce_rt_io_clkmux", "VCC"},
                                                          {"cw_cc_clktapmux21", "CLKIN2"},
                                                          {"trans_mux", "TRANS_"},
                                                          {"other_mux", "OTHER"}})
        attr(type, "sel", {value, "DEF"}, "DEF");
    attr("ce_rt_vio_rpi", "rpi_sel", {"RPI_OFF", "RPI_ON"}, "RPI_OFF");
    attr("ce_rt_hipi_latch_iso_dim", "a_hipi_init", {"INIT_0"}, "INIT_0");
    // FAST_WIRE is written although SLOW_WIRE is the default, whereas a_hipi_init and rpi_sel
    // simply end at their defaults.
    attr("ce_rt_hipi_latch_iso_dim", "wire_mode", {"FAST_WIRE", "SLOW_WIRE"}, "SLOW_WIRE");
    // The default is TRUE and the walk writes FALSE: this type stays powered although no sel on it
    // says that it is in use.
    attr("cw_rt_hio_ss_asic", "powerdown_mode", {"TRUE", "FALSE"}, "TRUE");
    attr("dc_only", "sel", {"MUX_DIS"}, "MUX_DIS");
    // LOW and HIGH are neither POWERUP nor POWERDOWN, so the walk falls back to the default HIGH
    // and says so in a debug line.
    attr("dc_only", "powermode_dc", {"LOW", "HIGH"}, "HIGH");
    for (const char* type :
         {"rt_mux_hio_2to1_frzbuff", "d04gmx22nd0c0", "ce_rt_io_clkmux", "cw_cc_clktapmux21", "trans_mux", "other_mux",
          "ce_rt_vio_rpi", "ce_rt_hipi_latch_iso_dim", "cw_rt_hio_ss_asic", "dc_only"})
        node(b, type, type);
    // an_cc_rowclkmux down and up.
    attr("an_cc_rowclkmux", "sel", {"MUX_DIS", "MUX0"}, "MUX0");
    attr("an_cc_rowclkmux", "powerdown_mode", {"TRUE", "FALSE"}, "FALSE");
    attr("an_cc_rowclkmux", "dcm_nfrzdrv", {"DCM_NFRZDRV_LOW", "DCM_NFRZDRV_HIGH"}, "DCM_NFRZDRV_HIGH");
    attr("an_cc_rowclk_stage1", "powerdown_mode", {"TRUE", "FALSE"}, "FALSE");
    // Its sel stays unset, so it counts as unused: MUX_DIS, powered down, dcm_nfrzdrv low. The
    // stage below has no sel of its own and follows its parent.
    const std::int32_t row_down = node(b, "an_cc_rowclkmux", "row_down");
    node(row_down, "an_cc_rowclk_stage1", "s1");
    // The counterpart, which gets a sel further down. Its stage must then come out as not powered
    // down.
    const std::int32_t row_up = node(b, "an_cc_rowclkmux", "row_up");
    node(row_up, "an_cc_rowclk_stage1", "s1");
    // A switch-box clock driver beside its clock mux, unused and used.
    const char* drv = "gen_clk_32_bi_r5to1_sp_br0_rb_dot_clk_32r_dolsgn_sb_bi_dolsgn_0";
    // The driver's name and this one belong together through the translator's
    // driver-to-multiplexer map. The multiplexer is found as a sibling in the same block, so both
    // sides can reuse the same two names.
    const char* mux = "gen_clk_32_bi_r5to1_sp_br0_rb_dot_clkmux_5to1r_dolsgn_sbmux_sp_dolsgn_0";
    // The driver takes its state from the multiplexer beside it: with CLKIN2_INV selected there it
    // becomes EN_DRV_2 and stays up, and with nothing selected it becomes TRI_STATE_DRV and is
    // powered down.
    attr("cc_clkswdrv_bi_vcc", "csr_ctrl_cc_clkswdrv_bi_vcc", {"TRI_STATE_DRV", "EN_DRV_2"}, "TRI_STATE_DRV");
    attr("cc_clkswdrv_bi_vcc", "powerdown_mode", {"TRUE", "FALSE"}, "FALSE");
    attr("clkmux", "sel", {"CLKIN2_INV", "CLKIN0"}, "CLKIN0");
    for (const char* side : {"sb_unused", "sb_used"}) {
        const std::int32_t sb = node(b, "sbox", side);
        node(sb, "cc_clkswdrv_bi_vcc", drv);
        node(sb, "clkmux", mux);
    }
    // An excluded block is not touched.
    node(node(chip_root, "box", "excluded"), "mux", "m");
    m_b.exclude_top_level_block(bcm("excluded"));
    m_dbcm = m_b.build();
    auto t = make();
    DBCM_CHIP chip(m_dbcm.get());
    const DBCM_TREE& tree = *m_dbcm->get_tree();
    // The presets decide what counts as used, so they have to be in place before the walk. They
    // stand for settings that a traversal would have written.
    ASSERT_TRUE(chip.get_instance(used).set_symbol(bcm("sel"), bcm("MUX1")));
    ASSERT_TRUE(chip.get_instance(row_up).set_symbol(bcm("sel"), bcm("MUX0")));
    // The ids inside the loop were not kept, so the multiplexer is found by name again.
    const std::int32_t used_mux = tree.get_child(tree.get_child(b, bcm("sb_used")), bcm(mux));
    ASSERT_TRUE(chip.get_instance(used_mux).set_symbol(bcm("sel"), bcm("CLKIN2_INV")));

    cfg_set_value("msg_debug_level_U2B2_ROUTING", "2");
    msg_debug_capture_clear();
    t->disable_unused_routing_muxes(chip);
    const std::vector<std::string> lines = captured_debug_lines();
    cfg_set_value("msg_debug_level_U2B2_ROUTING", "0");
    cfg_set_value("u2b2_jd_routing_debug_disable_unused_routing_muxes", "off");
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Setting instance b/dc_only intent dc_only attribute powermode_dc to default value because "
                        "couldn't find POWERUP or POWERDOWN settings on attribute.\n"),
              lines.end());
    // Two spaces of indent mark one level, and the attributes of a node are sorted by name.
    // "other_mux" ends at its default because its type has no rule, unlike the types listed before
    // it. An unset attribute has no line, which is why idle_box shows no powerdown_mode and the
    // multiplexer under "excluded" shows nothing at all.
    const std::string expected = std::string() +
                                 "b box [1]\n"
                                 "  att_burnin = OFF\n"
                                 "  powerdown_mode = POWERUP\n"
                                 "  used_box box [2]\n"
                                 "    att_burnin = OFF\n"
                                 "    powerdown_mode = POWERUP\n"
                                 "    used mux [3]\n"
                                 "      powerdown_mode = FALSE\n"
                                 "      powermode_dc = POWERUP\n"
                                 "      sel = MUX1\n"
                                 "    unused mux [4]\n"
                                 "      powerdown_mode = TRUE\n"
                                 "      powermode_dc = POWERDOWN\n"
                                 "      sel = MUX_DIS\n"
                                 "  idle_box box [5]\n"
                                 "    att_burnin = OFF\n"
                                 "    leaf plain [6]\n"
                                 "  rt_mux_hio_2to1_frzbuff rt_mux_hio_2to1_frzbuff [7]\n"
                                 "    sel = COREOUT\n"
                                 "  d04gmx22nd0c0 d04gmx22nd0c0 [8]\n"
                                 "    sel = CLK2\n"
                                 "  ce_rt_io_clkmux ce_rt_io_clkmux [9]\n"
                                 "    sel = VCC\n"
                                 "  cw_cc_clktapmux21 cw_cc_clktapmux21 [10]\n"
                                 "    sel = CLKIN2\n"
                                 "  trans_mux trans_mux [11]\n"
                                 "    sel = TRANS_\n"
                                 "  other_mux other_mux [12]\n"
                                 "    sel = DEF\n"
                                 "  ce_rt_vio_rpi ce_rt_vio_rpi [13]\n"
                                 "    rpi_sel = RPI_OFF\n"
                                 "  ce_rt_hipi_latch_iso_dim ce_rt_hipi_latch_iso_dim [14]\n"
                                 "    a_hipi_init = INIT_0\n"
                                 "    wire_mode = FAST_WIRE\n"
                                 "  cw_rt_hio_ss_asic cw_rt_hio_ss_asic [15]\n"
                                 "    powerdown_mode = FALSE\n"
                                 "  dc_only dc_only [16]\n"
                                 "    powermode_dc = HIGH\n"
                                 "    sel = MUX_DIS\n"
                                 "  row_down an_cc_rowclkmux [17]\n"
                                 "    dcm_nfrzdrv = DCM_NFRZDRV_LOW\n"
                                 "    powerdown_mode = TRUE\n"
                                 "    sel = MUX_DIS\n"
                                 "    s1 an_cc_rowclk_stage1 [18]\n"
                                 "      powerdown_mode = TRUE\n"
                                 "  row_up an_cc_rowclkmux [19]\n"
                                 "    dcm_nfrzdrv = DCM_NFRZDRV_HIGH\n"
                                 "    powerdown_mode = FALSE\n"
                                 "    sel = MUX0\n"
                                 "    s1 an_cc_rowclk_stage1 [20]\n"
                                 "      powerdown_mode = FALSE\n"
                                 "  sb_unused sbox [21]\n"
                                 "    " +
                                 drv +
                                 " cc_clkswdrv_bi_vcc [22]\n"
                                 "      csr_ctrl_cc_clkswdrv_bi_vcc = TRI_STATE_DRV\n"
                                 "      powerdown_mode = TRUE\n"
                                 "    " +
                                 mux +
                                 " clkmux [23]\n"
                                 "      sel = CLKIN0\n"
                                 "  sb_used sbox [24]\n"
                                 "    " +
                                 drv +
                                 " cc_clkswdrv_bi_vcc [25]\n"
                                 "      csr_ctrl_cc_clkswdrv_bi_vcc = EN_DRV_2\n"
                                 "      powerdown_mode = FALSE\n"
                                 "    " +
                                 mux +
                                 " clkmux [26]\n"
                                 "      sel = CLKIN2_INV\n"
                                 "excluded box [27]\n"
                                 "  m mux [28]\n";
    EXPECT_EQ(chip_text(chip), expected);
}

// The walk reads each intent's definitions once per device: a chip of
// another device with the same tree (intents the translator has not seen),
// and the translator moved to that device, give the device's own result.
TEST_F(POWER_DOWN_TEST, ChipOfAnotherDeviceWithTheSameTree) {
    // Builds the same tree each time but as a separate device: chip 0, b 1, inner 2, used 3,
    // unused 4. The walk therefore cannot tell the two apart by structure.
    const auto recipe = [&] {
        const std::int32_t root = node(-1, "chip_t", "chip");
        mux_type("mux");
        attr("box", "powerdown_mode", {"POWERDOWN", "POWERUP"}, "POWERUP");
        attr("box", "att_burnin", {"OFF", "ON"}, "OFF");
        const std::int32_t box = node(node(root, "box", "b"), "box", "inner");
        node(box, "mux", "used");
        node(box, "mux", "unused");
        return m_b.build();
    };
    m_dbcm = recipe();
    const std::unique_ptr<DBCM_DEVICE> other = recipe();
    // Walks a fresh chip of the second device, whichever device the given translator was made for.
    const auto walked = [&](U2B2_JD_ROUTING& t) {
        DBCM_CHIP chip(other.get());
        // Node 3 is "used"; its sibling, node 4, stays unset and has to be powered down.
        chip.get_instance(3).set_symbol(bcm("sel"), bcm("MUX1"));
        t.disable_unused_routing_muxes(chip);
        return chip_text(chip);
    };
    // A translator made for the second device supplies the reference result.
    U2B2_JD_ROUTING own(m_ri, *other);
    own.load_translation();
    const std::string expected = walked(own);
    // Makes sure that the reference contains a powered-down multiplexer, since two results without
    // one would agree for the wrong reason.
    EXPECT_NE(expected.find("unused mux [4]\n      powerdown_mode = TRUE\n      powermode_dc = POWERDOWN\n"),
              std::string::npos);
    const auto t = make();
    // This translator was made for the first device, so the definitions it gathered for that one
    // must not be applied to the chip of the second.
    EXPECT_EQ(walked(*t), expected);
    // After the move the second device is the translator's own, and what it remembered from the
    // first must no longer count.
    t->set_dbcm_device(*other);
    EXPECT_EQ(walked(*t), expected);
}

// With the power-down setting off nothing is written, not even the
// grounding. The setting is read once per process: a child process of its own.
TEST_F(POWER_DOWN_TEST, SwitchedOffWritesNothing) {
    const std::int32_t root = node(-1, "chip_t", "chip");
    mux_type("mux");
    node(node(root, "box", "b"), "mux", "m");
    m_dbcm = m_b.build();
    // The "threadsafe" style starts the test program anew for the child, which then reads the
    // setting for the first time. A plain fork would inherit a value that an earlier test may
    // already have caused to be read.
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the block and reports through its exit code: 0 if the chip's text shows the
    // two nodes without one attribute line. The setting changed in there does not reach the parent
    // process.
    EXPECT_EXIT(
        {
            cfg_set_value("u2b2_jd_routing_enable_disable_unused_routing_muxes", "off");
            auto t = make();
            DBCM_CHIP chip(m_dbcm.get());
            t->disable_unused_routing_muxes(chip);
            std::exit(chip_text(chip) == "b box [1]\n  m mux [2]\n" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The style is a global flag, so it is put back for later tests.
    GTEST_FLAG_SET(death_test_style, saved_style);
}

// ---------------------------------------------------------------- grounding
//
// A listed die of switch-box elements (kind 315), seam drivers (316) and one
// wire; each case's element g has its own top-level block with a clock
// driver and its clock mux.
TEST(GROUNDING_TEST, UnusedSwitchBoxDriversAreGrounded) {
    constexpr auto SB = static_cast<DEV_ELEMENT_ENUM>(315);
    constexpr auto SEAM = static_cast<DEV_ELEMENT_ENUM>(316);
    DYGR_DIE_PARAMS params;
    struct CASE {
        const char* name;
        // The first entry is the switch-box element that drives g; a second entry adds the
        // condition that the case is about.
        std::vector<DEV_ELEMENT_ENUM> fanins;  // fanins of g; a seam's own fanin is a seam with an an_cc_clkdrv_bi
        const char* seam_sel;                  // that an_cc_clkdrv_bi's sel
        const char* preset_drv;                // the driver's control preset
        const char* preset_mux;                // the clock mux's sel preset
        bool grounded;
    };
    // An element is grounded when one switch-box element drives it, its other fan-ins are at most
    // seams that are themselves fed by a disabled seam, and neither the driver's control nor the
    // clock multiplexer's sel has been set. Each case below either meets this or breaks one part
    // of it.
    const std::vector<CASE> cases = {
        {"only its driver", {SB}, nullptr, nullptr, nullptr, true},
        {"another kind of fanin", {SB, DEV_ELEMENT_H_WIRE}, nullptr, nullptr, nullptr, false},
        {"two switch-box fanins", {SB, SB}, nullptr, nullptr, nullptr, false},
        {"seam fed by a disabled seam", {SB, SEAM}, "MUX_DIS", nullptr, nullptr, true},
        {"seam fed by a live seam", {SB, SEAM}, "MUX0", nullptr, nullptr, false},
        {"driver control set", {SB}, nullptr, "TRI_STATE_DRV", nullptr, false},
        {"clock mux set", {SB}, nullptr, nullptr, "CLKIN1", false},
    };
    struct PLACED {
        std::uint32_t g;
        std::vector<std::uint32_t> fanins;
        // All ones when the case has no seam; the configuration step below tests for this value.
        std::uint32_t seam_feed = ~0u;
    };
    std::vector<PLACED> placed;
    // Appends an element and returns its place in the list. The size is read before the element
    // goes in, so the element's own index equals the returned number: the first call stores index
    // 0 and returns 0.
    const auto add = [&](DEV_ELEMENT_ENUM kind, int x) {
        params.m_test_elements.push_back({kind, x, 0, static_cast<int>(params.m_test_elements.size())});
        return static_cast<std::uint32_t>(params.m_test_elements.size() - 1);
    };
    for (std::size_t c = 0; c < cases.size(); ++c) {
        PLACED p;
        p.g = add(SB, static_cast<int>(c));
        // Fan-ins are added in the order of the case, so in the seam cases p.fanins[1] is the
        // seam; the configuration step relies on that.
        for (const DEV_ELEMENT_ENUM kind : cases[c].fanins) {
            const std::uint32_t f = add(kind, static_cast<int>(c));
            params.m_test_edges.push_back({f, p.g});
            p.fanins.push_back(f);
            if (kind == SEAM) {
                // The seam gets a seam of its own as driver. Whether that one is disabled decides
                // if the first can carry a clock.
                p.seam_feed = add(SEAM, static_cast<int>(c));
                params.m_test_edges.push_back({p.seam_feed, f});
            }
        }
        placed.push_back(p);
    }
    // The elements and edges must be complete here, because the device is built from the lists.
    DYGR_SCOPED_DEVICE device(params, DEV_DEVICE_SYN_J300);
    const DYGR_ROUTE_INFO* ri = device.get_die().get_route_info();
    const std::string drv = "gen_clk_32_bi_r5to1_sp_br0_rb_dot_clk_32r_dolsgn_sb_bi_dolsgn_0";
    const std::string mux = "gen_clk_32_bi_r5to1_sp_br0_rb_dot_clkmux_5to1r_dolsgn_sbmux_sp_dolsgn_0";
    DBCM_DEVICE_BUILDER b;
    b.add_custom_attribute(bcm("cc_clkswdrv_bi_vcc"), bcm("csr_ctrl_cc_clkswdrv_bi_vcc"),
                           {bcm("TRI_STATE_DRV"), bcm("EN_DRV_0")}, bcm("TRI_STATE_DRV"));
    // Both defaults differ from the grounded values: the driver would be tristated and the
    // multiplexer on CLKIN1. The final checks thus show written values.
    b.add_custom_attribute(bcm("clkmux"), bcm("sel"), {bcm("CLKIN0"), bcm("CLKIN1")}, bcm("CLKIN1"));
    b.add_custom_attribute(bcm("an_cc_clkdrv_bi"), bcm("sel"), {bcm("MUX_DIS"), bcm("MUX0")}, bcm("MUX0"));
    const std::int32_t root = b.add_node(-1, bcm("chip_t"), bcm("chip"));
    std::vector<std::int32_t> drivers, muxes, seams;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        // One block per case, "c0" upwards, keeps the cases apart while the driver and multiplexer
        // names inside stay the same.
        const std::int32_t block = b.add_node(root, bcm("sbox"), bcm("c" + std::to_string(c)));
        drivers.push_back(b.add_node(block, bcm("cc_clkswdrv_bi_vcc"), bcm(drv)));
        muxes.push_back(b.add_node(block, bcm("clkmux"), bcm(mux)));
        seams.push_back(b.add_node(block, bcm("an_cc_clkdrv_bi"), bcm("seam")));
    }
    std::unique_ptr<DBCM_DEVICE> dbcm = b.build();
    auto t = std::make_unique<U2B2_JD_ROUTING>(ri, *dbcm);
    t->load_translation();
    auto emulator = DYGR_KDL::EMULATOR::obtain(device.get_device(), false);
    DBCM_CHIP chip(dbcm.get());
    for (std::size_t c = 0; c < cases.size(); ++c) {
        const KSYM block = bcm("c" + std::to_string(c));
        const PLACED& p = placed[c];
        for (const std::uint32_t f : p.fanins) {
            // The path is in RTL form. Converted, sp[0] gives sp_br0_rb, .clk_32r gives
            // _dot_clk_32r and each $ gives _dolsgn_, which is exactly the name in `drv`.
            emulator->get_model().set_mux_config(gid_of(f), gid_of(p.g),
                                                 {block, "gen_clk_32_bi_r5to1_sp[0].clk_32r$sb_bi$0", ""});
        }
        if (p.seam_feed != ~0u) {
            // The edge from the feeding seam into the seam points at the block's "seam" node,
            // whose sel tells whether that seam is disabled.
            emulator->get_model().set_mux_config(gid_of(p.seam_feed), gid_of(p.fanins[1]), {block, "seam", ""});
            ASSERT_TRUE(chip.get_instance(seams[c]).set_symbol(bcm("sel"), bcm(cases[c].seam_sel)));
        }
        // Even TRI_STATE_DRV, the attribute's default, counts as set once it has been written, and
        // then the driver is left as it is.
        if (cases[c].preset_drv != nullptr) {
            ASSERT_TRUE(
                chip.get_instance(drivers[c]).set_symbol(bcm("csr_ctrl_cc_clkswdrv_bi_vcc"), bcm(cases[c].preset_drv)));
        }
        if (cases[c].preset_mux != nullptr) {
            ASSERT_TRUE(chip.get_instance(muxes[c]).set_symbol(bcm("sel"), bcm(cases[c].preset_mux)));
        }
    }
    t->ground_unused_clock_routing(chip);
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(cases[c].name);
        const std::string drv_value =
            chip.get_instance(drivers[c]).get_symbol(bcm("csr_ctrl_cc_clkswdrv_bi_vcc")).cname();
        const std::string mux_value = chip.get_instance(muxes[c]).get_symbol(bcm("sel")).cname();
        if (cases[c].grounded) {
            // Grounding takes both settings together: the driver is enabled on its input 0 and the
            // multiplexer in front of it selects clock input 0.
            EXPECT_EQ(drv_value, "EN_DRV_0");
            EXPECT_EQ(mux_value, "CLKIN0");
        } else {
            // Where nothing is grounded, a preset must survive unchanged and an unset attribute
            // must stay unset.
            EXPECT_EQ(drv_value, cases[c].preset_drv != nullptr ? cases[c].preset_drv : "");
            EXPECT_EQ(mux_value, cases[c].preset_mux != nullptr ? cases[c].preset_mux : "");
        }
    }
}

// Switch-box elements whose tristate drivers resolve to one clock driver,
// eight to each of 256 drivers, spread over the die so that the tasks of one
// driver run on several threads: the tasks that ground a driver check and
// write it one at a time (under ThreadSanitizer, unserialised checks and
// writes of one driver are a race).
TEST(GROUNDING_TEST, ElementsSharingOneDriverGroundItInTurn) {
    constexpr auto SB = static_cast<DEV_ELEMENT_ENUM>(315);
    constexpr int COUNT = 2048;
    constexpr int DRIVERS = 256;
    DYGR_DIE_PARAMS params;
    // The die has to be wide enough for one column per pair of elements.
    params.m_x_extent = COUNT;
    for (int x = 0; x < COUNT; ++x) {
        params.m_test_elements.push_back({SB, x, 0, 0});
        params.m_test_elements.push_back({SB, x, 0, 1});
        // Column x holds element 2x and its driver 2x + 1, so column 3 gives the edge from 7 to 6.
        // With one switch-box fan-in each, all even elements qualify for grounding.
        params.m_test_edges.push_back({static_cast<std::uint32_t>(2 * x + 1), static_cast<std::uint32_t>(2 * x)});
    }
    DYGR_SCOPED_DEVICE device(params, DEV_DEVICE_SYN_J300);
    const std::string drv = "gen_clk_32_bi_r5to1_sp_br0_rb_dot_clk_32r_dolsgn_sb_bi_dolsgn_0";
    const std::string mux = "gen_clk_32_bi_r5to1_sp_br0_rb_dot_clkmux_5to1r_dolsgn_sbmux_sp_dolsgn_0";
    DBCM_DEVICE_BUILDER b;
    b.add_custom_attribute(bcm("cc_clkswdrv_bi_vcc"), bcm("csr_ctrl_cc_clkswdrv_bi_vcc"),
                           {bcm("TRI_STATE_DRV"), bcm("EN_DRV_0")}, bcm("TRI_STATE_DRV"));
    b.add_custom_attribute(bcm("clkmux"), bcm("sel"), {bcm("CLKIN0"), bcm("CLKIN1")}, bcm("CLKIN1"));
    const std::int32_t root = b.add_node(-1, bcm("chip_t"), bcm("chip"));
    std::vector<std::int32_t> drivers, muxes;
    for (int d = 0; d < DRIVERS; ++d) {
        const std::int32_t block = b.add_node(root, bcm("sbox"), bcm("c" + std::to_string(d)));
        drivers.push_back(b.add_node(block, bcm("cc_clkswdrv_bi_vcc"), bcm(drv)));
        muxes.push_back(b.add_node(block, bcm("clkmux"), bcm(mux)));
    }
    std::unique_ptr<DBCM_DEVICE> dbcm = b.build();
    U2B2_JD_ROUTING t(device.get_die().get_route_info(), *dbcm);
    t.load_translation();
    auto emulator = DYGR_KDL::EMULATOR::obtain(device.get_device(), false);
    for (std::size_t e = 0; e < params.m_test_edges.size(); ++e) {
        const DYGR_TEST_EDGE& edge = params.m_test_edges[e];
        // The remainder spreads the edges in turns: edges 0, 256, 512 and so on up to 1792 share
        // driver "c0". That gives 2048 / 256 = 8 elements per driver, far apart on the die.
        emulator->get_model().set_mux_config(
            gid_of(edge.m_from), gid_of(edge.m_to),
            {bcm("c" + std::to_string(e % DRIVERS)), "gen_clk_32_bi_r5to1_sp[0].clk_32r$sb_bi$0", ""});
    }
    DBCM_CHIP chip(dbcm.get());
    t.ground_unused_clock_routing(chip);
    // Eight tasks may reach each driver, yet the result must be the same as for one: the first
    // grounds it, and the later ones find the control already set.
    for (int d = 0; d < DRIVERS; ++d) {
        SCOPED_TRACE(d);
        EXPECT_STREQ(chip.get_instance(drivers[d]).get_symbol(bcm("csr_ctrl_cc_clkswdrv_bi_vcc")).cname(), "EN_DRV_0");
        EXPECT_STREQ(chip.get_instance(muxes[d]).get_symbol(bcm("sel")).cname(), "CLKIN0");
    }
}

// ---------------------------------------------------------------- validation
//
// Top-level blocks of pulse generators (rt_p_mux_pulse_gen, each below its
// pulse mux): "none" has none, "same" two at PW2, "some" one at PW2 and one
// unset, "unset" two unset, "mixed" PW1 and PW2 (excluded unless asked).
class VALIDATE_TEST : public ::testing::Test {
  protected:
    // Also records the ids of the pulse generators per block in m_pgs. It appends to those lists,
    // so m_pgs must be cleared before another build, or the old ids would stay in front.
    std::unique_ptr<DBCM_DEVICE> build(bool exclude_mixed) {
        DBCM_DEVICE_BUILDER b;
        const BCM pg("rt_p_mux_pulse_gen");
        b.add_custom_attribute(pg, bcm("sel"), {bcm("PW0"), bcm("PW1"), bcm("PW2")}, bcm("PW0"));
        b.add_custom_attribute(pg, bcm("powerdown_mode"), {bcm("TRUE"), bcm("FALSE")}, bcm("FALSE"));
        const std::int32_t root = b.add_node(-1, bcm("chip_t"), bcm("chip"));
        for (const auto& [block, count] : std::vector<std::pair<const char*, int>>{
                 {"none", 0}, {"same", 2}, {"some", 2}, {"unset", 2}, {"mixed", 2}}) {
            const std::int32_t id = b.add_node(root, bcm("lab"), bcm(block));
            for (int i = 0; i < count; ++i) {
                const std::int32_t pmux = b.add_node(id, bcm("rt_p_mux_rpi"), bcm("pmux" + std::to_string(i)));
                m_pgs[block].push_back(b.add_node(pmux, pg, bcm("pg")));
            }
        }
        if (exclude_mixed) b.exclude_top_level_block(bcm("mixed"));
        // The emulator knows this block under another name than the device does; the port path in
        // the mismatch check uses "tile_m".
        b.set_emulator_block_name(bcm("mixed"), "tile_m");
        return b.build();
    }
    // Uses the ids recorded by the latest build. The block "unset" and the second generator of
    // "some" are left out on purpose of the two completion rules: one has no sibling value to
    // copy, the other has.
    void preset(DBCM_CHIP& chip) {
        const BCM pw1("PW1"), pw2("PW2"), sel_attr("sel");
        ASSERT_TRUE(chip.get_instance(m_pgs["same"][0]).set_symbol(sel_attr, pw2));
        ASSERT_TRUE(chip.get_instance(m_pgs["same"][1]).set_symbol(sel_attr, pw2));
        ASSERT_TRUE(chip.get_instance(m_pgs["some"][0]).set_symbol(sel_attr, pw2));
        ASSERT_TRUE(chip.get_instance(m_pgs["mixed"][0]).set_symbol(sel_attr, pw1));
        ASSERT_TRUE(chip.get_instance(m_pgs["mixed"][1]).set_symbol(sel_attr, pw2));
    }
    std::string sel(DBCM_CHIP& chip, const char* block, std::size_t i) {
        return chip.get_instance(m_pgs[block][i]).get_symbol(bcm("sel")).cname();
    }
    std::map<std::string, std::vector<std::int32_t>> m_pgs;
};

TEST_F(VALIDATE_TEST, MissingSettingsAreCompletedAndMismatchesReported) {
    for (const DEV_PART_ENUM part : {DEV_PART_SYN_J300_C1, DEV_PART_SYN_J300_C2}) {
        SCOPED_TRACE(part);
        const DEV_DEVICE* device = DMGR_UTILITY::create_device(part, {}, "PART_INFO");
        ASSERT_NE(device, nullptr);
        const bool vid = part == DEV_PART_SYN_J300_C2;  // part trait 43
        // The two parts differ in whether PW0 may be used, and that decides what happens to a
        // block in which nothing is set.
        EXPECT_EQ(U2B2_JD_ROUTING::current_part_can_use_pw0(), vid);
        m_pgs.clear();
        // "mixed" is excluded here, so its PW1 and PW2 raise no error and the completion rules can
        // be checked alone.
        std::unique_ptr<DBCM_DEVICE> dbcm = build(true);
        U2B2_JD_ROUTING t(dygr_get_route_info(device), *dbcm);
        t.load_translation();
        DBCM_CHIP chip(dbcm.get());
        preset(chip);
        t.validate_routing_settings(chip);
        EXPECT_EQ(sel(chip, "same", 0), "PW2");
        EXPECT_EQ(sel(chip, "same", 1), "PW2");
        // The unset generator takes over PW2 from its sibling, since one block must have one pulse
        // width.
        EXPECT_EQ(sel(chip, "some", 1), "PW2");
        // The completed one was powered down first.
        EXPECT_EQ(std::string(chip.get_instance(m_pgs["some"][1]).get_symbol(bcm("powerdown_mode")).cname()), "TRUE");
        // With no value in the block to copy, a part that may use PW0 leaves both unset; the other
        // part gets PW1 written, as it must not stay at the default PW0.
        EXPECT_EQ(sel(chip, "unset", 0), vid ? "" : "PW1");
        EXPECT_EQ(sel(chip, "unset", 1), vid ? "" : "PW1");
    }
    m_pgs.clear();
    // Now "mixed" is included, and its two different widths must stop the validation.
    std::unique_ptr<DBCM_DEVICE> dbcm = build(false);
    U2B2_JD_ROUTING t(dygr_get_route_info(DMGR_UTILITY::get_current_device()), *dbcm);
    t.load_translation();
    DBCM_CHIP chip(dbcm.get());
    preset(chip);
    // The first pulse mux's clock-pulse port is a port of the emulator, named
    // with the block's emulator name; the second one's is not.
    const DEV_GLOBAL_ID pmux_gid = gid_of(30);
    auto emulator = DYGR_KDL::EMULATOR::obtain(DMGR_UTILITY::get_current_device(), false);
    // The row is read, changed in one field and written back, so the element's other data stay as
    // they were.
    DYGR_KDL::ELEMENT_ROW row = emulator->get_model().get_element(pmux_gid);
    // The path is made of the block's emulator name, the pulse mux and its port. The pulse
    // generator's parent leads to this port, and the port to the element id in the message.
    row.m_port_path = "tile_m/pmux0:clk_pulse";
    emulator->get_model().set_element(pmux_gid, row);
    const std::string location = dygr_get_route_info(DMGR_UTILITY::get_current_device())->get_element_name(pmux_gid);
    // With an empty location the message for the first generator would look like the unresolved
    // second one, and the check would say less.
    ASSERT_FALSE(location.empty());
    // Both generators are listed with their path, element and value. pmux1 has no port in the
    // emulator, so its id is the all-ones 4294967295 and its location is empty.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        t.validate_routing_settings(chip), "U2B2_ROUTING",
        "Due to a hardware restriction, all HiPI PG in the same top-level routing BCM must have the same pulse "
        "width setting.\n"
        "Top level block instance /mixed [type: lab] contains PGs with mismatached settings.\n"
        "\tPG instance name: /mixed/pmux0/pg [associated PMUX gid: " +
            std::to_string(pmux_gid) + "] [associated PMUX location string: " + location +
            "]\n\t\thas 'sel' attribute set to: BCM::PW1\n"
            "\tPG instance name: /mixed/pmux1/pg [associated PMUX gid: 4294967295] [associated PMUX location string: "
            "]\n\t\thas 'sel' attribute set to: BCM::PW2\n"
            "An algorithm must have incorrectly set the PW on two or more HiPI atoms placed in the same top-level "
            "block "
            "to different settings.",
        "db/u2b2_routing/u2b2_jd_routing");
}

TEST(VALIDATE_FAMILY_TEST, PulseMuxChildUnderTheFamilysName) {
    DBCM_DEVICE_BUILDER b;
    const std::int32_t root = b.add_node(-1, bcm("chip_t"), bcm("chip"));
    // This pulse mux has its generator under the xi1 name alone, the other one under both names,
    // which tells a translated lookup from a plain one.
    const std::int32_t only_xi1 = b.add_node(root, bcm("pmux"), bcm("a"));
    const std::int32_t a_xi1 = b.add_node(only_xi1, bcm("pgt"), HS::xi1);
    const std::int32_t both = b.add_node(root, bcm("pmux"), bcm("b"));
    b.add_node(both, bcm("pgt"), HS::pg);
    const std::int32_t b_xi1 = b.add_node(both, bcm("pgt"), HS::xi1);
    std::unique_ptr<DBCM_DEVICE> dbcm = b.build();
    DBCM_CHIP chip(dbcm.get());
    // Asking for pg finds xi1, because the name is translated through
    // p_mux_child_bcm_name_to_family_name, where pg leads to pg and xi1.
    EXPECT_EQ(U2B2_JD_ROUTING::get_child_instance_for_current_family(chip.get_instance(only_xi1), HS::pg).get_id(),
              a_xi1);
    // Here a child named pg exists, yet xi1 is returned: the current family's name decides, not
    // the name asked for.
    EXPECT_EQ(U2B2_JD_ROUTING::get_child_instance_for_current_family(chip.get_instance(both), HS::pg).get_id(), b_xi1);
    EXPECT_FALSE(
        U2B2_JD_ROUTING::get_child_instance_for_current_family(chip.get_instance(both), HS::xsecmux).is_valid());
}

}  // namespace
