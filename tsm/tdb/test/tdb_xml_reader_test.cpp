// The timing netlist's XML reader: written documents read back equal to the
// original, the golden documents, the readers' rules, the failures it
// reports, and a few hundred damaged documents.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl.h"
#include "tsm/tdb/tdb_jitter_info.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_pll_clock_info.h"
#include "tsm/tdb/tdb_re_hop_delays.h"
#include "tsm/tdb/tdb_xml_reader.h"
#include "tsm/tdb/tdb_xml_writer.h"
#include "tsm/tdb/test/tdb_xml_test_netlist.h"

namespace {

namespace fs = std::filesystem;

// The text dump of a sorted copy in the corner of `model` (the current
// corner for an uninitialised model), followed by the edges' hop overrides
// by edge id (the canonical sort renumbers no hops and takes no overrides).
std::string canonical(const TDB_NETLIST& netlist, const TDB_TIMING_MODEL& model = TDB_TIMING_MODEL()) {
    // The overrides go through an ordered std::map so that the "override" lines come out by
    // ascending edge id, whatever order the netlist's own container iterates in. Two netlists
    // filled in a different order still give the same text.
    std::map<int, int> overrides;
    for (const auto& [edge, hop] : netlist.m_edge_to_re_hop_override) overrides[edge] = hop;
    // Sorting happens on a copy, so the netlist under test keeps its order and its overrides, and
    // a test can go on using edge pointers and ids after the comparison.
    TDB_NETLIST copy(netlist);
    copy.m_edge_to_re_hop_override.clear();
    copy.sort();
    // The corner is looked up in the copy's own manager. A timing model is a value that names the
    // same corner in every netlist, which is why callers pass a model and not a corner pointer.
    TDB_CORNER* corner =
        model.is_initialized() ? copy.get_corner_mgr()->get_internal_corner(model) : copy.get_current_internal_corner();
    std::ostringstream os;
    copy.dump(os, corner, 0);
    for (const auto& [edge, hop] : overrides) os << "override " << edge << " " << hop << "\n";
    return os.str();
}

// The reader keeps its working state in static members, so anything left behind would be visible
// to the next parse in the process. Tests check this after successful reads and after refused
// ones. The static default delay type is not among the members checked here.
bool statics_are_clear() {
    return TDB_XML_CONTENT_HANDLER::get_netlist() == nullptr && TDB_XML_CONTENT_HANDLER::s_re_hop_map.empty() &&
           TDB_XML_CONTENT_HANDLER::s_re_hop_unateness_map.empty();
}

// The posted read errors since the last clear.
std::vector<std::string> read_errors() {
    // Captured messages pile up until msg_capture_clear, so a test that counts errors has to clear
    // before the read it wants to judge. Messages that do not carry the read error's name are
    // passed over.
    std::vector<std::string> texts;
    for (const MSG_CAPTURED_MESSAGE& message : msg_capture_messages())
        if (message.text.find("ETDB_XML_READ") != std::string::npos) texts.push_back(message.text);
    return texts;
}

// A netlist holding only what the document carries:
//
//   ports   clk, din (in), dout (out); node 3 deleted (a gap)
//   reg0    ipins d, clk; opin q; register reg0
//   lut1    ipin a; opin combout; buried comb node lut1~x
//   edges   clk -> reg0.clk -> reg0 (clock), din -> reg0.d -> reg0 (synch),
//           din -> reg0 (asynch), reg0 -> reg0.q -> lut1.a (negative, hop 2),
//           lut1.a -> lut1~x -> lut1.combout -> dout
//   hops    0 (root) -> 1 (negative) -> 2 (negative), 4 (root); slot 3 freed
//   PLL     a record on clk with the clock edge clk -> reg0.clk; jitter on din
//
// Every delay of corner k is its base value times k + 1.
class TdbXmlReader : public TDB_XML_TEST_NETLIST {
  public:
    // Messages captured during an earlier test would otherwise be counted by read_errors in this
    // one.
    TdbXmlReader() { msg_capture_clear(); }

    // Creates the structure only: nodes, edges, hops, the PLL record and the jitter. The delays
    // come from fill_corner, which uses the edge pointers and hop ids set here and so must run
    // afterwards, once for each corner.
    void build() {
        nl.m_device_name = "SYN_J300_C1";
        nl.set_dev_family_enum(DEV_FAMILY_JADEON);
        nl.m_disable_wc_xtalk_in_dat = true;
        add_ports_and_cells();

        e_clk = edge(clk, reg_clk, TDB_EDGE_FANIN_SYNCH, TDB_IC);
        e_din = edge(din, d, TDB_EDGE_FANIN_SYNCH, TDB_IC);
        e_clock = edge(reg_clk, reg, TDB_EDGE_FANIN_CLOCK, TDB_CELL);
        e_synch = edge(d, reg, TDB_EDGE_FANIN_SYNCH, TDB_CELL);
        e_asynch = edge(din, reg, TDB_EDGE_FANIN_ASYNCH, TDB_IC);
        e_q = edge(reg, q, TDB_EDGE_FANIN_SYNCH, TDB_CELL);
        e_hop = edge(q, a, TDB_EDGE_FANIN_SYNCH, TDB_IC, CDB_NEG_UNATE);
        e_x = edge(a, x, TDB_EDGE_FANIN_SYNCH, TDB_CELL);
        e_combout = edge(x, combout, TDB_EDGE_FANIN_SYNCH, TDB_CELL);
        e_out = edge(combout, dout, TDB_EDGE_FANIN_SYNCH, TDB_IC);

        TDB_RE_HOP_MANAGER& hops = *nl.m_re_hop_mgr;
        hop0 = hops.create_re_hop(0x80000010u, CDB_POS_UNATE, -1);
        hop1 = hops.create_re_hop(0x80000011u, CDB_NEG_UNATE, hop0);
        hop2 = hops.create_re_hop(0x80000012u, CDB_NEG_UNATE, hop1);
        // This hop exists only to be deleted further down. It takes slot 3, so the next hop gets
        // id 4 and the forest is written with a hole in its numbering.
        const int freed = hops.create_re_hop(0x80000013u, CDB_POS_UNATE, -1);
        hop4 = hops.create_re_hop(0x80000014u, CDB_NEG_UNATE, -1);
        hops.delete_re_subtree(freed, nl.get_corner_mgr());
        nl.override_re_hop_for_ic_edge(e_hop, hop2);

        TDB_PLL_CLOCK_INFO pll;
        pll.pll_delay = 12;
        pll.pll_atom_id = 7;
        pll.multiply_period_by = 2;
        pll.divide_period_by = 3;
        pll.duty_cycle = BIG_FRACTION(50, 100);
        pll.phase_offset_by = BIG_FRACTION(90.0 / 360.0);
        bool overflow = false;
        pll.offset_base_by = TDB_FRACTIONAL_DELAY(1, 1, 250, overflow);
        pll.min_lock_period = 1000;
        pll.max_lock_period = 2000;
        pll.data_width = 8;
        pll.soft_cdr = true;
        pll.soft_cdr_clk_uncertainty_divide_base_clk_period_by = 4;
        pll.add_in_clk_period(e_clk, 5000, BIG_FREQUENCY::BIG_INVALID_FREQUENCY);
        nl.m_pll_clock_info_mgr->add_pll_clk_info(clk, pll);
        // Two different records on one node, so that the round trip covers a node with a list of
        // jitter entries and not just a single one.
        nl.m_jitter_info_mgr->insert_jitter_for_node(din, TDB_JITTER_INFO("PIN", "HIGH_FREQ_RANDOM", 30, -30));
        nl.m_jitter_info_mgr->insert_jitter_for_node(din, TDB_JITTER_INFO("PLLJ", "LOW_FREQ", 10, 2));
    }

    // Each brace list holds four delays, the maximum list before the minimum list. The negative
    // edge e_hop fills the two inner slots and the other edges the two outer ones. Every value is
    // different within a corner, so a delay read into the wrong slot or edge shows up in the dump.
    void fill_corner(TDB_CORNER* corner, int scale) {
        delays(e_clk, corner, scale, {10, 0, 0, 11}, {8, 0, 0, 9});
        delays(e_din, corner, scale, {20, 0, 0, 21}, {18, 0, 0, 19});
        delays(e_clock, corner, scale, {30, 0, 0, 31}, {28, 0, 0, 29});
        delays(e_synch, corner, scale, {40, 0, 0, 41}, {38, 0, 0, 39});
        delays(e_asynch, corner, scale, {50, 0, 0, 51}, {48, 0, 0, 49});
        delays(e_q, corner, scale, {60, 0, 0, 61}, {58, 0, 0, 59});
        delays(e_hop, corner, scale, {0, 70, 71, 0}, {0, 68, 69, 0});
        delays(e_x, corner, scale, {80, 0, 0, 81}, {78, 0, 0, 79});
        delays(e_combout, corner, scale, {90, 0, 0, 91}, {88, 0, 0, 89});
        delays(e_out, corner, scale, {100, 0, 0, 101}, {98, 0, 0, 99});
        // Has to follow the delays call for e_out, which fills this slot with 99 times the scale.
        // It leaves one unset slot in an edge that is otherwise complete, so a missing value is
        // carried through the document as well.
        e_out->set_or_add_delay(TDB_UNSET_DELAY, TDB_MIN, TDB_FF, false, corner);
        e_hop->set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, {0, 0, 7 * scale, 0}, corner);
        e_x->set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_EOL, {3 * scale, 0, 0, 4 * scale}, corner);
        reg->set_micro_delay(TDB_TCH, 50 * scale, corner);
        reg->set_micro_delay(TDB_TCL, 60 * scale, corner);
        // Zero in the corner of scale 1 and 10 in the corner of scale 2, so both a zero and a
        // nonzero value of this parameter are written and read.
        reg->set_micro_delay(TDB_TMIN, scale > 1 ? 5 * scale : 0, corner);

        // Picosecond values that survive the document's six decimals.
        TDB_RE_HOP_DELAYS& hd = nl.get_re_hop_delays(corner);
        const auto s = static_cast<float>(scale);
        // A hop's stored delay includes that of its fanin, so the first value grows along the
        // chain: 1.5e-10 at hop0, 4.0e-10 at hop1 and 5.0e-10 at hop2. Hop4 is a root and starts
        // again at 1.0e-10.
        hd.set_re_delay(hop0, hop_delay(1.5e-10f, 2.5e-10f, 1.0e-10f, 2.0e-10f, s));
        hd.set_re_delay(hop1, hop_delay(4.0e-10f, 3.0e-10f, 3.0e-10f, 2.5e-10f, s));
        hd.set_re_delay(hop2, hop_delay(5.0e-10f, 4.5e-10f, 3.5e-10f, 3.0e-10f, s));
        hd.set_re_delay(hop4, hop_delay(1.0e-10f, 1.0e-10f, 0.5e-10f, 0.5e-10f, s));
        hd.set_min_max_spread_for_type(hop0, TDB_MIN_MAX_SPREAD_PSIJ, {2e-12f * s, 0.0f});
        hd.set_min_max_spread_for_type(hop2, TDB_MIN_MAX_SPREAD_EOL, {1e-12f * s, 3e-12f * s});
    }

    // The two models differ in type and in temperature, which makes them separate corners. Both
    // name the family that build gives the netlist.
    static TDB_TIMING_MODEL slow() { return TDB_TIMING_MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_SLOW_MODEL, 900, 85); }
    static TDB_TIMING_MODEL fast() { return TDB_TIMING_MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_FAST_MODEL, 900, 0); }

    void build_single_corner() {
        build();
        fill_corner(nl.get_current_internal_corner(), 1);
    }
    void build_multi_corner() {
        build();
        // The corners must be inserted before get_internal_corner can find them. Scale 1 goes to
        // slow and scale 2 to fast, so swapped corners cannot compare equal. Fast is made current
        // last, and the multi-corner test expects to find it as the current corner after reading.
        TDB_CORNER_MANAGER* corners = nl.get_corner_mgr();
        corners->insert_corner(slow(), nl);
        corners->insert_corner(fast(), nl);
        fill_corner(corners->get_internal_corner(slow()), 1);
        fill_corner(corners->get_internal_corner(fast()), 2);
        corners->change_corner(fast());
    }

    // Reads the file into `into`; the reader's result.
    static TDB_NETLIST* read(TDB_NETLIST& into, const std::string& path) {
        // On success the reader returns the very netlist it was given, on failure null. The
        // netlist stays owned by the caller in both cases.
        TDB_XML_NETLIST_ATTRIBUTES attributes{&into};
        return tdb_xml_parse(attributes, path.c_str(), false);
    }
    // Reads a document text into a fresh netlist held by `read_nl` (of the
    // family its creator would have given it).
    TDB_NETLIST* read_text(const std::string& text) {
        FIO_TEMP_DIR::write_file(dir.at("doc.xml"), text);
        // Each call destroys the netlist of the previous call. Node, edge, corner and manager
        // pointers taken from read_nl must therefore be fetched again after another read_text.
        read_nl = std::make_unique<TDB_NETLIST>();
        read_nl->set_dev_family_enum(DEV_FAMILY_JADEON);
        return read(*read_nl, dir.at("doc.xml"));
    }

    static std::string golden(const char* name) { return FIO_TEMP_DIR::read_file(fs::path(TDB_TEST_DATA_DIR) / name); }

    FIO_TEMP_DIR dir{"tdb_xml_read"};
    std::unique_ptr<TDB_NETLIST> read_nl;
    // These edges belong to the netlist and the pointers are null until build has run. The hop
    // numbers below are ids into the hop manager, with -1 meaning not created yet.
    TDB_EDGE *e_clk = nullptr, *e_din = nullptr, *e_clock = nullptr, *e_synch = nullptr, *e_asynch = nullptr;
    TDB_EDGE *e_q = nullptr, *e_hop = nullptr, *e_x = nullptr, *e_combout = nullptr, *e_out = nullptr;
    int hop0 = -1, hop1 = -1, hop2 = -1, hop4 = -1;
};

// The minimal frame around the sections of a hand-written document.
std::string document(const std::string& sections) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<netlist>\n"
           "<global><device>D</device><family>Jadeon</family>"
           "<default_delay_type>rf_minmax_unate</default_delay_type></global>\n" +
           sections + "</netlist>\n";
}

const std::string s_two_ports =
    "<ports>\n<port id=\"0\" name=\"a\" direction=\"in\"/>\n<port id=\"1\" name=\"b\" direction=\"out\"/>\n</ports>\n";

}  // namespace

// The netlist read into gets no family beforehand, unlike the one in read_text, so the device name
// and the family have to be taken from the document itself.
TEST_F(TdbXmlReader, SingleCornerDocumentReadsBackEqual) {
    build_single_corner();
    tdb_xml_write(&nl, dir.at("single.xml").c_str(), false, TDB_XML_WRITER_PARMS());
    TDB_NETLIST back;
    ASSERT_EQ(read(back, dir.at("single.xml")), &back) << ::testing::PrintToString(read_errors());
    EXPECT_TRUE(statics_are_clear());
    EXPECT_EQ(canonical(back), canonical(nl));
    // The global values despite the indentation between the children.
    EXPECT_EQ(back.m_device_name, "SYN_J300_C1");
    EXPECT_EQ(back.m_dev_family_enum, DEV_FAMILY_JADEON);
    EXPECT_TRUE(back.m_disable_wc_xtalk_in_dat);
    EXPECT_EQ(TDB_XML_CONTENT_HANDLER::s_default_delay_type, 1);
    // The document's hop forest: 2 under 1 under 0, 4 a root; the edge's hop.
    const TDB_RE_HOP_MANAGER::FOREST& forest = back.m_re_hop_mgr->get_forest();
    EXPECT_EQ(forest.num_nodes(), 4);
    EXPECT_EQ(back.get_re_hop_for_ic_edge(back.get_edge(e_hop->m_id)), 2);
    EXPECT_EQ(forest.get_parent(2), 1);
    EXPECT_EQ(forest.get_parent(1), 0);
    // The original hop 4 is hop 3 here. The reader hands out new ids in document order, so the
    // hole left by the deleted hop closes up and the four hops take ids 0 to 3.
    EXPECT_EQ(forest.get_parent(3), -1);
}

TEST_F(TdbXmlReader, MultiCornerDocumentReadsBackEqualInEveryCorner) {
    build_multi_corner();
    TDB_XML_WRITER_PARMS parms;
    // With this switch the writer puts out every loaded corner and not just the current one.
    parms.m_multicorner = true;
    tdb_xml_write(&nl, dir.at("multi.xml").c_str(), false, parms);
    TDB_NETLIST back;
    ASSERT_EQ(read(back, dir.at("multi.xml")), &back) << ::testing::PrintToString(read_errors());
    EXPECT_TRUE(statics_are_clear());
    std::vector<TDB_TIMING_MODEL> models;
    back.get_corner_mgr()->get_loaded_timing_models(models);
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(back.get_corner_mgr()->get_current_corner(), fast());  // the "default" corner
    // Passing the model makes canonical dump that corner in both netlists, whichever one is
    // current. The second corner's delays are twice the first's, so data filed under the wrong
    // corner would fail here.
    for (const TDB_TIMING_MODEL& model : {slow(), fast()}) EXPECT_EQ(canonical(back, model), canonical(nl, model));
}

// The writer's golden documents carry a loop-breaking bypass edge's delays
// without the edge: the reader skips them (with a debug line) and goes on.
TEST_F(TdbXmlReader, GoldenDocumentsReadDespiteBypassDelays) {
    for (const char* name : {"tdb_xml_single_corner.xml", "tdb_xml_multi_corner.xml"}) {
        const std::string text = golden(name);
        ASSERT_FALSE(text.empty()) << name;
        ASSERT_NE(read_text(text), nullptr) << name << ::testing::PrintToString(read_errors());
        EXPECT_TRUE(statics_are_clear());
        // The ten edges have ids 0 to 9. Id 10 is the bypass edge, which has delays in the
        // document but no net element, and reading those delays must not bring an edge into being.
        EXPECT_EQ(read_nl->get_num_edges(), 10) << name;
        EXPECT_EQ(read_nl->get_edge(10), nullptr) << name;
        const TDB_EDGE* synch = read_nl->get_edge(3);
        ASSERT_NE(synch, nullptr);
        EXPECT_EQ(synch->get_delay(TDB_MAX, TDB_RR, read_nl->get_current_internal_corner()), 40);
    }
}

// The sections' rules that the round trips do not reach.
TEST_F(TdbXmlReader, SectionRules) {
    // The elements are deliberately out of order and partly repeated: the output comes ahead of
    // the inputs, and id 4 is given twice with different names and flags. The expectations below
    // show how the reader sorts and merges them.
    const std::string cells =
        "<cells><cell id=\"2\" name=\"c\">\n"
        "<opin id=\"3\" name=\"o\" net_name=\"c\"/>\n"
        "<ipin id=\"4\" name=\"i\"/>\n"
        "<ipin id=\"4\" name=\"lost\" flags=\"1\"/>\n"
        "<latch id=\"5\" name=\"l\" flags=\"32768\"/>\n"
        "<port id=\"6\" name=\"p\" direction=\"BIDIR\" flags=\"7\"/>\n"
        "</cell></cells>\n";
    // The type is written "Clock" with a capital and all 32 flag bits are set, so the test can
    // tell which bits the reader takes over from the attribute and which it works out itself.
    const std::string nets =
        "<nets><net id=\"0\" src=\"0\" dst=\"5\" type=\"Clock\" flags=\"4294967295\"/>\n"
        "<net id=\"1\" src=\"4\" dst=\"5\" type=\"reset\"/></nets>\n";
    const std::string delays =
        "<delays><rf_minmax_unate net=\"0\" type=\"IC\"><neg><max><rf>5</rf></max><min><rf>3</rf></min>"
        "<spreads><psij><ff>9</ff></psij></spreads></neg></rf_minmax_unate>\n"
        "<micro_parameters node=\"5\"><tch>1</tch><tcl>2</tcl><tmax>3</tmax></micro_parameters></delays>\n";
    // Holds the same jitter record twice, a jitter record for node 99, which does not exist, and a
    // PLL record with hardly any attributes. None of these may cause the document to be refused.
    const std::string extra =
        "<jitter_info><jitter node_id=\"0\" jitter_name=\"PIN\" jitter_type=\"LOW_FREQ\" jitter_max=\"1\" "
        "jitter_min=\"0\"/>\n<jitter node_id=\"0\" jitter_name=\"PIN\" jitter_type=\"LOW_FREQ\" jitter_max=\"1\" "
        "jitter_min=\"0\"/>\n<jitter node_id=\"99\" jitter_name=\"PIN\"/></jitter_info>\n"
        "<pll_clock_info><pll node_id=\"0\" soft_cdr=\"2\"/></pll_clock_info>\n";
    ASSERT_NE(read_text(document(s_two_ports + cells + nets + delays + extra)), nullptr)
        << ::testing::PrintToString(read_errors());
    TDB_NETLIST& back = *read_nl;
    TDB_CORNER* corner = back.get_current_internal_corner();
    const TDB_NETLIST_CELL* c = back.get_cell_from_cell_id(2);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->get_nodes(), (std::vector<int>{4, 4, 3, 5, 6}));  // inputs ahead of outputs ahead of buried
    // An index into the node list above, not a node id: two input entries, both for node 4, come
    // first, so the first output stands at position 2. The repeated element adds a second entry
    // for the same node.
    EXPECT_EQ(c->get_first_output(), 2);
    EXPECT_EQ(back.get_node(4)->m_flags, TDB_IPIN_FLAG | TDB_INPUT_FLAG);  // the second element's flags too
    EXPECT_EQ(back.get_node(3)->m_flags, 0u);
    // Only the two flags that tell a register from a latch are compared. The other bits of this
    // node are left open here.
    EXPECT_EQ(back.get_node(5)->m_flags & (TDB_REG_FLAG | TDB_LATCH_FLAG), static_cast<unsigned>(TDB_LATCH_FLAG));
    // A direction in capitals is accepted, and a bidirectional port carries both the input and the
    // output flag. An unknown word such as "inout" is refused, as the bad-input cases show.
    EXPECT_EQ(back.get_node(6)->m_flags, TDB_PIN_FLAG | TDB_INPUT_FLAG | TDB_OUTPUT_FLAG);
    const TDB_EDGE* clock = back.get_edge(0);
    EXPECT_EQ(clock->get_fanin_type(), TDB_EDGE_FANIN_CLOCK);
    EXPECT_EQ(clock->m_flags & 0x19C000u, 0x4000u);  // clock type, negative; the cell bit cleared by "IC"
    // This mask is the exact complement of 0x19C000 in the line above, so the two checks cover all
    // 32 bits. Outside the bits the reader derives from the type, the unateness and the delay
    // element, every one from flags="4294967295" is kept.
    EXPECT_EQ(clock->m_flags & 0xFFE63FFFu, 0xFFE63FFFu);
    // The net's type "reset" is no known fan-in type. It is not refused but read as synchronous,
    // unlike an unknown port direction.
    EXPECT_EQ(back.get_edge(1)->get_fanin_type(), TDB_EDGE_FANIN_SYNCH);
    EXPECT_EQ(clock->get_delay(TDB_MAX, TDB_RF, corner), 5);
    EXPECT_EQ(clock->get_delay(TDB_MIN, TDB_RF, corner), 3);
    EXPECT_EQ(clock->get_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, corner).m_ff_spread, 9);
    EXPECT_EQ(back.get_node(5)->get_micro_delay(TDB_TMIN, corner), 3);
    // The second record is identical to the first and is dropped, so one remains for node 0.
    EXPECT_EQ(back.m_jitter_info_mgr->m_node_to_jitter_map[0].size(), 1u);
    ASSERT_EQ(back.m_pll_clock_info_mgr->m_pll_clk_info_hash.size(), 1u);
    const TDB_PLL_CLOCK_INFO& pll = back.m_pll_clock_info_mgr->m_pll_clk_info_hash[0].second;
    // A value of "2" counts as false, so the attribute is not read as true for any nonzero number.
    EXPECT_FALSE(pll.soft_cdr);
    EXPECT_DOUBLE_EQ(pll.phase_offset_by.get_value(), 3.0 / 360.0);
}

// Hop delay attributes and the hop forest: fanin ids that name no hop, children
// in document order, the single spreads.
TEST_F(TdbXmlReader, HopsLinkInDocumentOrder) {
    // The ids are neither dense nor ascending, so an id from the document cannot pass for a hop
    // number by accident. Both 4294967295 and the unknown id 42 as fanin leave the hop a root.
    const std::string hops =
        "<re_hops>\n<re_hop id=\"9\" gid=\"1\" max_rise=\"150\" fanin_id=\"4294967295\"/>\n"
        "<re_hop id=\"5\" gid=\"2\" fanin_id=\"9\" odv_sector_id=\"4\"/>\n"
        "<re_hop id=\"3\" gid=\"3\" fanin_id=\"9\" sector_wire_type=\"2\"/>\n"
        "<re_hop id=\"7\" gid=\"4\" fanin_id=\"42\"/>\n</re_hops>\n";
    ASSERT_NE(read_text(document(hops)), nullptr) << ::testing::PrintToString(read_errors());
    const TDB_RE_HOP_MANAGER& re_hops = *read_nl->m_re_hop_mgr;
    const TDB_RE_HOP_MANAGER::FOREST& forest = re_hops.get_forest();
    // Created in document order: 9 -> 0, 5 -> 1, 3 -> 2, 7 -> 3.
    EXPECT_EQ(forest.get_first_child(0), 2);
    EXPECT_EQ(forest.get_next_sibling(2), 1);
    EXPECT_TRUE(forest.is_root(3));  // its fanin names no hop
    const TDB_RE_HOP_DELAYS& delays = read_nl->get_re_hop_delays(nullptr);
    // The document gives picoseconds and the netlist stores seconds, so 150 becomes 150e-12.
    EXPECT_FLOAT_EQ(delays.m_re_delays.find(0)->m_max_rise_delay, 150.0f * 1e-12f);
    // Each of these spreads has a single attribute that fills one half of the pair. The 4 of
    // odv_sector_id lands in the fall half beside a rise of 1, and the 2 of sector_wire_type lands
    // in the rise half beside a fall of -1.
    const TDB_RE_MIN_MAX_SPREAD odv = delays.get_min_max_spread_for_type(re_hops, 1, TDB_MIN_MAX_SPREAD_ODV_SECTOR_ID);
    EXPECT_EQ(odv.m_rise_spread, 1.0f);
    EXPECT_EQ(odv.m_fall_spread, 4.0f);
    const TDB_RE_MIN_MAX_SPREAD sector =
        delays.get_min_max_spread_for_type(re_hops, 2, TDB_MIN_MAX_SPREAD_SECTOR_WIRE_TYPE);
    EXPECT_EQ(sector.m_rise_spread, 2.0f);
    EXPECT_EQ(sector.m_fall_spread, -1.0f);
}

// Bad input of every kind is refused the same way: a null result, one posted
// error naming the file (and the line where there is one), the netlist as it
// was before the read and nothing left for the next parse.
TEST_F(TdbXmlReader, BadInputIsARefusalNamingFileAndLine) {
    struct CASE {
        std::string what;
        std::string text;  // written to doc.xml unless `path` names the file
        int line;          // 0: no line to check
        std::string path;
    };
    const std::string hop_cycle =
        "<re_hops>\n<re_hop id=\"1\" gid=\"1\" fanin_id=\"2\"/>\n<re_hop id=\"2\" gid=\"2\" fanin_id=\"3\"/>\n"
        "<re_hop id=\"3\" gid=\"3\" fanin_id=\"1\"/>\n</re_hops>\n";
    // Left open on purpose, so each case can put its own content inside. The user of this text
    // must add the closing tag.
    const std::string corner =
        "<corner name=\"c\" speed_grade=\"1\" mktg_core_speed=\"0\" type=\"0\" voltage=\"900\" temperature=\"0\">\n";
    const std::string cell = "<cells><cell id=\"0\" name=\"r\">\n<ipin id=\"2\" name=\"d\"/>\n</cell></cells>\n";
    std::string long_text = document("");
    // Puts 2 MiB of text into the device element. The loop below then breaks it into pieces of
    // 1000 bytes, because a single long line would run into the separate limit on line length and
    // the case would no longer test the limit on element text.
    long_text.insert(long_text.find("</device>"), std::string(2 << 20, 'x'));
    for (std::size_t at = long_text.find("xxx"); at + 1000 < long_text.size(); at += 1000) long_text[at] = '\n';
    // Each corner holds a record per edge id: nine corners of 65536 are
    // more than a small document can hold, eight are not.
    std::string many_corners = "<nets><net id=\"65535\" src=\"0\" dst=\"1\"/></nets>\n<delays>\n";
    for (int k = 0; k < 9; ++k)
        many_corners +=
            "<corner name=\"c\" speed_grade=\"1\" mktg_core_speed=\"0\" type=\"0\" voltage=\"900\" "
            "temperature=\"" +
            std::to_string(k) + "\"></corner>\n";
    many_corners += "</delays>\n";
    std::string unknown_family = document("<delays>\n" + corner + "</corner></delays>\n");
    unknown_family.replace(unknown_family.find("Jadeon"), 6, "Nowhere");

    std::vector<CASE> cases = {
        {"broken markup", document("<ports>\n<port id=\"0\" name=\"a\" direction=\"in\">\n</ports>\n"), 6, ""},
        {"cut short", document(s_two_ports).substr(0, 150), 0, ""},
        {"port id negative", document("<ports>\n<port id=\"-1\" name=\"a\" direction=\"in\"/>\n</ports>\n"), 5, ""},
        {"port id huge", document("<ports>\n<port id=\"300000000\" name=\"a\" direction=\"in\"/>\n</ports>\n"), 5, ""},
        {"cell id huge", document("<cells>\n<cell id=\"300000000\" name=\"c\"/>\n</cells>\n"), 5, ""},
        {"cell id below -1", document("<cells>\n<cell id=\"-2\" name=\"c\"/>\n</cells>\n"), 5, ""},
        {"cell without id", document("<cells>\n<cell name=\"c\"/>\n</cells>\n"), 5, ""},
        {"cell name with an empty level", document("<cells>\n<cell id=\"0\" name=\"|c\"/>\n</cells>\n"), 5, ""},
        {"port name with an empty level",
         document("<ports>\n<port id=\"0\" name=\"a||b\" direction=\"in\"/>\n</ports>\n"), 5, ""},
        {"cell id twice", document("<cells>\n<cell id=\"1\" name=\"c\"/>\n<cell id=\"1\" name=\"d\"/>\n</cells>\n"), 6,
         ""},
        {"net id huge", document(s_two_ports + "<nets><net id=\"300000000\" src=\"0\" dst=\"1\"/></nets>\n"), 8, ""},
        {"net id negative", document(s_two_ports + "<nets><net id=\"-2\" src=\"0\" dst=\"1\"/></nets>\n"), 8, ""},
        {"net id twice",
         document(s_two_ports +
                  "<nets><net id=\"0\" src=\"0\" dst=\"1\"/>\n<net id=\"0\" src=\"1\" dst=\"0\"/></nets>\n"),
         9, ""},
        {"net source missing", document(s_two_ports + "<nets><net id=\"0\" src=\"7\" dst=\"1\"/></nets>\n"), 8, ""},
        {"net destination missing", document(s_two_ports + "<nets><net id=\"0\" src=\"0\" dst=\"7\"/></nets>\n"), 8,
         ""},
        {"net hop missing",
         document(s_two_ports + "<nets><net id=\"0\" src=\"0\" dst=\"1\" re_hop_id=\"4294967295\"/></nets>\n"), 8, ""},
        {"direction unknown", document("<ports><port id=\"0\" name=\"a\" direction=\"inout\"/></ports>\n"), 4, ""},
        {"hop cycle", document(hop_cycle), 8, ""},
        {"hop unateness unknown", document("<re_hops><re_hop id=\"1\" unateness=\"unk\"/></re_hops>\n"), 4, ""},
        {"hop spread half given", document("<re_hops><re_hop id=\"1\" psij_rise_spread=\"1\"/></re_hops>\n"), 4, ""},
        {"hop delays of no hop",
         document("<re_hops><multicorner/></re_hops>\n<delays>\n" + corner +
                  "<re_hop_delay id=\"4294967295\" max_rise=\"1\"/>\n</corner></delays>\n"),
         7, ""},
        {"corner attribute not a number",
         document("<delays>\n<corner name=\"c\" speed_grade=\"x\" mktg_core_speed=\"0\" type=\"0\" voltage=\"900\" "
                  "temperature=\"0\">\n</corner></delays>\n"),
         5, ""},
        {"corner attribute absent", document("<delays>\n<corner name=\"c\">\n</corner></delays>\n"), 5, ""},
        {"corner of an unknown family", unknown_family, 5, ""},
        {"more corners than the document can hold", document(s_two_ports + many_corners), 18, ""},
        {"micro parameters of no register", document(s_two_ports + "<delays><micro_parameters node=\"0\"/></delays>\n"),
         8, ""},
        {"constraint type unknown",
         document(cell + "<register_constraints><register_constraint type=\"tpd\" node=\"2\" clk_node=\"2\"/>"
                         "</register_constraints>\n"),
         7, ""},
        {"constraint node missing",
         document(cell + "<register_constraints><register_constraint type=\"tco_max_rise\" node=\"9\" clk_node=\"2\"/>"
                         "</register_constraints>\n"),
         7, ""},
        {"element text past 1 MiB", long_text, 0, ""},
        {"a missing file", "", 0, dir.at("missing.xml")},
    };
    const FIO_HOSTILE_FILES hostile(dir.at("hostile"));
    for (const FIO_HOSTILE_FILE& file : hostile.all())
        cases.push_back({file.what, "", file.what == "a line past 1 MiB" ? 1 : 0, file.path});
    cases.push_back({"a line past 1 MiB after a valid start", "", 4,
                     hostile.with_line_past_limit("long.xml",
                                                  "<?xml version=\"1.0\"?>\n<netlist>\n<ports>\n<port "
                                                  "id=\"0\" name=\"")});

    // The yardstick for an untouched netlist. It gets the same family as the netlists read into,
    // or the comparison could differ for a reason that has nothing to do with the read.
    TDB_NETLIST fresh;
    fresh.set_dev_family_enum(DEV_FAMILY_JADEON);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Needed for each case, since the count of exactly one error below would otherwise include
        // the errors of the cases before.
        msg_capture_clear();
        const std::string path = c.path.empty() ? dir.at("doc.xml") : c.path;
        if (c.path.empty()) {
            EXPECT_EQ(read_text(c.text), nullptr);
        } else {
            read_nl = std::make_unique<TDB_NETLIST>();
            read_nl->set_dev_family_enum(DEV_FAMILY_JADEON);
            EXPECT_EQ(read(*read_nl, path), nullptr);
        }
        EXPECT_TRUE(statics_are_clear());
        const std::vector<std::string> errors = read_errors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(path), std::string::npos) << errors[0];
        if (c.line != 0) {
            EXPECT_NE(errors[0].find("at line " + std::to_string(c.line) + " "), std::string::npos) << errors[0];
        }
        // Nothing of the document is left in the netlist.
        EXPECT_EQ(canonical(*read_nl), canonical(fresh));
        // The dump above is taken from a sorted copy. These checks look at the netlist itself, for
        // the cell map, the hop forest and the single corner a new netlist starts with.
        EXPECT_TRUE(read_nl->m_atom_id_to_cell.empty());
        EXPECT_EQ(read_nl->m_re_hop_mgr->get_forest().num_node_ids(), 0);
        EXPECT_EQ(read_nl->get_corner_mgr()->get_corners().size(), 1u);
    }
    // A good document reads afterwards.
    EXPECT_NE(read_text(document(s_two_ports)), nullptr);
}

// A chain of a million hops links, sums and is checked for cycles without a
// call frame per hop; the same chain closed into a ring is refused.
TEST_F(TdbXmlReader, MillionHopChainInTheDefaultStack) {
    constexpr int n = 1000000;
    const auto chain = [&](bool ring) {
        std::string text = "<?xml version=\"1.0\"?>\n<netlist>\n<re_hops>\n";
        text.reserve(std::size_t(48) * n);
        for (int i = 0; i < n; ++i) {
            // The first hop decides the shape. With -1 it is a root. In the ring it names hop
            // 999999, which the reader has not seen yet at that point, and the chain has no root
            // at all.
            const int fanin = i == 0 ? (ring ? n - 1 : -1) : i - 1;
            text += "<re_hop id=\"" + std::to_string(i) + "\" fanin_id=\"" + std::to_string(fanin) +
                    "\" max_rise=\"1\"/>\n";
        }
        return text + "</re_hops>\n</netlist>\n";
    };
    ASSERT_NE(read_text(chain(false)), nullptr) << ::testing::PrintToString(read_errors());
    const TDB_RE_HOP_MANAGER::FOREST& forest = read_nl->m_re_hop_mgr->get_forest();
    EXPECT_EQ(forest.num_nodes(), n);
    // The document's ids are already 0, 1, 2 and so on in document order, so here they are the
    // same as the numbers the reader hands out.
    EXPECT_EQ(forest.get_parent(n - 1), n - 2);
    EXPECT_TRUE(forest.is_root(0));
    // Each hop adds 1 ps to its fanin's sum, in single precision.
    float sum = 0.0f;
    // Adds up in the same order and precision as the chain does. A million rounded additions drift
    // away from the plain product of n and 1e-12f, so the product would not serve as the expected
    // value.
    for (int i = 0; i < n; ++i) sum += 1e-12f;
    EXPECT_FLOAT_EQ(read_nl->get_re_hop_delays(nullptr).m_re_delays.find(n - 1)->m_max_rise_delay, sum);

    msg_capture_clear();
    EXPECT_EQ(read_text(chain(true)), nullptr);
    ASSERT_EQ(read_errors().size(), 1u);
    EXPECT_NE(read_errors()[0].find("is its own fanin"), std::string::npos) << read_errors()[0];
    EXPECT_TRUE(statics_are_clear());
}

// Legacy delay forms: the global "rf_unate" type, "rf_unate" elements, the
// micro parameters folded into edges and the register constraints.
TEST_F(TdbXmlReader, LegacyDelayForms) {
    // The edges form one path: port 0 to input 2 (edge 0), on to register 3 (edge 1), to output 4
    // (edge 2) and to port 1 (edge 3). The micro parameters of node 3 therefore change edge 1 on
    // its input side and edge 2 on its output side.
    const std::string cell =
        "<cells><cell id=\"0\" name=\"r\">\n<ipin id=\"2\" name=\"d\"/>\n<reg id=\"3\" name=\"r\"/>\n"
        "<opin id=\"4\" name=\"q\" net_name=\"r\"/>\n</cell></cells>\n"
        "<nets><net id=\"0\" src=\"0\" dst=\"2\"/>\n<net id=\"1\" src=\"2\" dst=\"3\" type=\"synch\"/>\n"
        "<net id=\"2\" src=\"3\" dst=\"4\"/>\n<net id=\"3\" src=\"4\" dst=\"1\"/></nets>\n";
    // Replaces the frame of document(), which declares "rf_minmax_unate". The capitals show that
    // the type's name is matched without regard to case.
    const std::string global_unate =
        "<?xml version=\"1.0\"?>\n<netlist><global><default_delay_type>RF_UNATE</default_delay_type></global>\n";
    const std::string text = global_unate + s_two_ports + cell +
                             "<delays><rf_unate net=\"0\" type=\"ic\"><pos><rr>7</rr><min><ff>4</ff></min></pos>"
                             "</rf_unate>\n<rf_minmax_unate net=\"1\"><pos><max><rr>50</rr><ff>60</ff></max>"
                             "<min><rr>50</rr></min></pos></rf_minmax_unate>\n"
                             "<micro_parameters node=\"3\"><tco>100</tco><th>30</th><tsu>5</tsu></micro_parameters>"
                             "</delays>\n<register_constraints><register_constraint type=\"tco_max_rise\" node=\"4\" "
                             "clk_node=\"2\" value=\"9\"/></register_constraints></netlist>\n";
    ASSERT_NE(read_text(text), nullptr) << ::testing::PrintToString(read_errors());
    TDB_CORNER* corner = read_nl->get_current_internal_corner();
    const TDB_EDGE* in = read_nl->get_edge(0);
    EXPECT_EQ(in->get_delay(TDB_MAX, TDB_RR, corner), 7);  // both, under the global "rf_unate"
    EXPECT_EQ(in->get_delay(TDB_MIN, TDB_RR, corner), 7);
    EXPECT_EQ(in->get_delay(TDB_MAX, TDB_FF, corner), 4);
    // Under "rf_unate" the "min" value reaches the maximum too (50 + 50 in
    // add mode); "tsu" 5 adds to the maximum delays; "th" 30 (H = 0) turns
    // minimum 100 into 70.
    const TDB_EDGE* synch = read_nl->get_edge(1);
    EXPECT_EQ(synch->get_delay(TDB_MAX, TDB_RR, corner), 105);
    EXPECT_EQ(synch->get_delay(TDB_MIN, TDB_RR, corner), 70);
    // "tco" 100 on the register's fanout edge (unset or zero delays become
    // 100); the constraint from clock node 2 adds 9 to the maximum rise of
    // the edge into node 4 from 2's fanout destination, the register.
    const TDB_EDGE* out = read_nl->get_edge(2);
    EXPECT_EQ(out->get_delay(TDB_MIN, TDB_RR, corner), 100);
    EXPECT_EQ(out->get_delay(TDB_MAX, TDB_RR, corner), 109);
    // The default delay type is a static member and this document set it to the legacy form. It is
    // put back to 1, the value that the single-corner test finds after reading a written document,
    // so that other tests are not affected.
    TDB_XML_CONTENT_HANDLER::s_default_delay_type = 1;
}

// Damaged copies of the golden documents, made deterministically: every
// read gives a netlist or a posted failure with a null result, never an
// internal error; none crashes or leaves reader state behind.
TEST_F(TdbXmlReader, DamagedDocumentsReadAsANetlistOrACleanFailure) {
    const std::string originals[] = {golden("tdb_xml_single_corner.xml"), golden("tdb_xml_multi_corner.xml")};
    // Values at the edges of the integer types: one past the largest int, one below the smallest,
    // the largest unsigned 32-bit number, and small ones that can stand for "none" or for the
    // first id.
    const char* const numbers[] = {"2147483648", "-2147483649", "4294967295", "-1", "-2", "0", "65536"};
    // A fixed start value makes every run damage the documents in the same way, so a failing round
    // can be repeated. One more or one fewer call of next changes all the rounds after it.
    std::uint32_t seed = 20261227;
    auto next = [&seed](std::size_t bound) {
        seed = seed * 1664525u + 1013904223u;
        // Drops the low eight bits, which repeat after short periods in a generator of this type,
        // and reduces the rest to 0 up to bound - 1. A bound of zero gives 0 and avoids a division
        // by zero.
        return bound == 0 ? std::size_t{0} : static_cast<std::size_t>(seed >> 8) % bound;
    };
    int netlists = 0, failures = 0;
    for (int round = 0; round < 400; ++round) {
        const std::size_t which = next(2);
        std::string bytes = originals[which];
        ASSERT_FALSE(bytes.empty());
        std::vector<std::size_t> lines{0};
        std::vector<std::pair<std::size_t, std::size_t>> numbers_at;
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Records where each line begins. A line break at the very end of the document opens
            // no further line, so no empty line can be picked.
            if (bytes[i] == '\n' && i + 1 < bytes.size()) lines.push_back(i + 1);
            // Collects digits that directly follow a quotation mark, which are mostly attribute
            // values. Values starting with a minus sign and numbers in element text are not
            // collected. Of a value such as "1.0" only the leading 1 is taken.
            if (bytes[i] == '"' && i + 1 < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[i + 1])))) {
                std::size_t end = i + 1;
                while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
                numbers_at.emplace_back(i + 1, end);
            }
        }
        // Returns the position after the line break, so that dropping or repeating a line takes
        // its break along. A last line without one ends with the document.
        const auto line_end = [&bytes](std::size_t begin) {
            const std::size_t end = bytes.find('\n', begin);
            return end == std::string::npos ? bytes.size() : end + 1;
        };
        const int kind = static_cast<int>(next(5));
        switch (kind) {
            case 0:  // cut short
                // The new length is at most one less than the old, so something is always lost,
                // and it may be zero, which gives an empty document.
                bytes.resize(next(bytes.size()));
                break;
            case 1:  // a byte changed
                // The mask lies between 1 and 255 and is never 0, so the chosen byte really
                // changes.
                bytes[next(bytes.size())] ^= static_cast<char>(1 + next(255));
                break;
            case 2: {  // an element (line) dropped
                const std::size_t b = lines[next(lines.size())];
                bytes.erase(b, line_end(b) - b);
                break;
            }
            case 3: {  // an element (line) repeated
                const std::size_t b = lines[next(lines.size())];
                bytes.insert(line_end(b), bytes.substr(b, line_end(b) - b));
                break;
            }
            default: {  // a number replaced by a boundary one
                const auto [b, e] = numbers_at[next(numbers_at.size())];
                // The replacement may be longer or shorter than the number, so the positions
                // collected above are no longer valid afterwards. Each round makes only one change
                // and collects them anew.
                bytes.replace(b, e - b, numbers[next(std::size(numbers))]);
                break;
            }
        }
        SCOPED_TRACE("round " + std::to_string(round) + ", kind " + std::to_string(kind));
        msg_capture_clear();
        // An internal error would mean that damaged input reached a check meant for programming
        // mistakes. It is caught here so that it is reported with the round and kind and the
        // remaining rounds still run.
        try {
            if (read_text(bytes) != nullptr) {
                ++netlists;
            } else {
                ++failures;
                EXPECT_EQ(read_errors().size(), 1u);
            }
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            ADD_FAILURE() << "internal error on a damaged document: " << e.what();
        }
        EXPECT_TRUE(statics_are_clear());
        read_nl.reset();
    }
    // Both outcomes must occur at least once. A reader that refused everything, or one that
    // accepted everything, would otherwise get through all the rounds unnoticed.
    EXPECT_GT(netlists, 0);
    EXPECT_GT(failures, 0);
}

namespace {

std::vector<std::string> s_evaluated;

// Stands in for the real timing command: it joins the command name and its arguments with single
// blanks, notes the line in s_evaluated and reports success, so no dump file is written.
int record_command(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const objv[]) {
    std::string text;
    for (int i = 0; i < objc; ++i) text += std::string(i == 0 ? "" : " ") + Tcl_GetString(objv[i]);
    s_evaluated.push_back(text);
    return TCL_OK;
}

// Switches settings on for one test.
class SETTINGS_SCOPE {
  public:
    explicit SETTINGS_SCOPE(std::vector<std::string> names) : m_names(std::move(names)) {
        for (const std::string& name : m_names) cfg_set_value(name.c_str(), "on");
    }
    // Runs on every way out of the test, including the early return of a failed ASSERT, so the
    // settings cannot leak into other tests. The values are cleared, not returned to what they
    // were before.
    ~SETTINGS_SCOPE() {
        for (const std::string& name : m_names) cfg_clear_value(name.c_str());
    }

  private:
    std::vector<std::string> m_names;
};

}  // namespace

// The debug corners: a single-corner document gets four corners with scaled
// copies of its data, each dumped through the suite's timing command; a
// multi-corner document keeps its own corners.
TEST_F(TdbXmlReader, DebugCornersAreAddedAndDumped) {
    const SETTINGS_SCOPE settings({"tdb_xml_parser_add_extra_corners", "tdb_xml_parser_dump_extra_corners"});
    // Remembered before the test's own interpreter is created, so that it can be made current
    // again at the end.
    Tcl_Interp* previous = atcl_get_interpreter();
    Tcl_Interp* interp = atcl_create_interpreter();
    // Must be registered before the read, because the reader issues the dump commands while it is
    // parsing.
    Tcl_CreateObjCommand(interp, "write_timing_netlist", &record_command, nullptr, nullptr);
    s_evaluated.clear();

    ASSERT_NE(read_text(golden("tdb_xml_single_corner.xml")), nullptr) << ::testing::PrintToString(read_errors());
    const auto model = [](dat_timing_models type, int temperature) {
        return TDB_TIMING_MODEL(DEV_FAMILY_JADEON, static_cast<DEV_SPEED_ENUM>(52), type, 900, temperature);
    };
    const TDB_TIMING_MODEL models[] = {model(DAT_SLOW_MODEL, 0), model(DAT_SLOW_MODEL, 100), model(DAT_FAST_MODEL, 0),
                                       model(DAT_FAST_MODEL, 100)};
    TDB_CORNER_MANAGER* corners = read_nl->get_corner_mgr();
    ASSERT_EQ(corners->get_corners().size(), 4u);
    // The first of the added corners is the current one afterwards. The order of `models` also
    // matters for the loop below, which pairs each corner with the expected delay at the same
    // index.
    EXPECT_EQ(corners->get_current_corner(), models[0]);
    const TDB_EDGE* synch = read_nl->get_edge(3);
    const int expected[] = {40, 48, 20, 28};  // 40 scaled by 1, 1.2, 0.5 and 0.7
    std::vector<std::string> commands;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(synch->get_delay(TDB_MAX, TDB_RR, corners->get_internal_corner(models[i])), expected[i]) << i;
        commands.push_back("write_timing_netlist -force -xml TIMING_NETLIST_" + models[i].get_debug_string() + ".xml");
    }
    // The dumps follow the order in which the corner manager lists its loaded models, not the
    // order of `models` above, so the expected list is built from the manager.
    std::vector<TDB_TIMING_MODEL> loaded;
    corners->get_loaded_timing_models(loaded);
    std::vector<std::string> in_order;
    for (const TDB_TIMING_MODEL& m : loaded)
        in_order.push_back("write_timing_netlist -force -xml TIMING_NETLIST_" + m.get_debug_string() + ".xml");
    EXPECT_EQ(s_evaluated, in_order);
    // Also rules out that the comparison above succeeded with two empty lists.
    EXPECT_EQ(s_evaluated.size(), 4u);

    s_evaluated.clear();
    ASSERT_NE(read_text(golden("tdb_xml_multi_corner.xml")), nullptr);
    // A new netlist starts with one corner, so a count of two means that it gave way to the
    // document's own corners and that none of the four debug corners was added.
    EXPECT_EQ(read_nl->get_corner_mgr()->get_corners().size(), 2u);
    EXPECT_FALSE(read_nl->get_corner_mgr()->has_corner(models[0]));
    // The dump setting works independently of the added corners: the document's own two are dumped
    // as well.
    EXPECT_EQ(s_evaluated.size(), 2u);

    // The earlier interpreter is made current before the test's own is deleted, so that the
    // current one is never a deleted one.
    atcl_set_interpreter(previous);
    Tcl_DeleteInterp(interp);
}
