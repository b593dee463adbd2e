// The timing netlist's XML writer: the documents of two small netlists against
// their golden files, the sections' rules, and the failures it reports.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "ktl/ktl_zstream.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_xml_writer.h"
#include "tsm/tdb/test/tdb_xml_test_netlist.h"

namespace {

std::string read_compressed(const std::string& path) {
    KTL_ZIFSTREAM in;
    std::string text;
    std::string line;
    if (in.open(path))
        while (in.getline(line)) text += line + "\n";
    return text;
}

// Options that ask for sgate mode.
class SGATE_PARMS : public TDB_XML_WRITER_PARMS {
  public:
    bool is_sgate_mode() const override { return true; }
};

class LCELL_ATOM : public cdb_atom_test::TEST_ATOM {
  public:
    LCELL_ATOM() : TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM) {}
    bool is_lcell_comb() const override { return true; }
};

// A small netlist as the XML reader builds one (records read from text):
//
//   ports   clk (in), din (in), dout (out); node 3 is deleted (a gap)
//   reg0    ipins d, clk; opin q; register reg0
//   lut1    ipin a; opin combout; buried comb node lut1~x
//   edges   clk -> reg0.clk -> reg0 (clock), din -> reg0.d -> reg0 (synch),
//           din -> reg0 (asynch), reg0 -> reg0.q -> lut1.a (negative, hop 2),
//           lut1.a -> lut1~x (non-unate) -> lut1.combout -> dout,
//           lut1.combout -> reg0 (synch, a loop-breaking bypass)
//   hops    0 (root) -> 1 (negative) -> 2 (negative); slot 3 freed
//
// Every delay of corner k (0, 1, ...) is its base value times k + 1.
class TdbXmlWriter : public TDB_XML_TEST_NETLIST {
  public:
    void build() {
        nl.m_name = "top";
        nl.m_device_name = "SYN_J300_C1";
        nl.set_dev_family_enum(DEV_FAMILY_JADEON);
        add_ports_and_cells();

        e_clk = edge(clk, reg_clk, TDB_EDGE_FANIN_ASYNCH, TDB_IC);
        e_din = edge(din, d, TDB_EDGE_FANIN_ASYNCH, TDB_IC);
        e_clock = edge(reg_clk, reg, TDB_EDGE_FANIN_CLOCK, TDB_CELL);
        e_synch = edge(d, reg, TDB_EDGE_FANIN_SYNCH, TDB_CELL);
        e_asynch = edge(din, reg, TDB_EDGE_FANIN_ASYNCH, TDB_IC);
        e_q = edge(reg, q, TDB_EDGE_FANIN_ASYNCH, TDB_CELL);
        e_hop = edge(q, a, TDB_EDGE_FANIN_ASYNCH, TDB_IC, CDB_NEG_UNATE);
        e_non_unate = edge(a, x, TDB_EDGE_FANIN_ASYNCH, TDB_CELL, CDB_NON_UNATE);
        e_x = edge(x, combout, TDB_EDGE_FANIN_ASYNCH, TDB_CELL);
        e_out = edge(combout, dout, TDB_EDGE_FANIN_ASYNCH, TDB_IC);
        e_bypass = edge(combout, reg, TDB_EDGE_FANIN_SYNCH, TDB_IC);
        e_bypass->set_flags(TDB_EDGE_ADDED_TPD_FLAG);

        TDB_RE_HOP_MANAGER& hops = *nl.m_re_hop_mgr;
        hop0 = hops.create_re_hop(0x80000010u, CDB_POS_UNATE, -1);
        hop1 = hops.create_re_hop(0x80000011u, CDB_NEG_UNATE, hop0);
        hop2 = hops.create_re_hop(0x80000012u, CDB_NEG_UNATE, hop1);
        const int freed = hops.create_re_hop(0x80000013u, CDB_POS_UNATE, -1);
        hops.delete_re_subtree(freed, nl.get_corner_mgr());
        nl.override_re_hop_for_ic_edge(e_hop, hop2);
    }

    // Delays, spreads and hop delays of one corner.
    void fill_corner(TDB_CORNER* corner, int scale) {
        delays(e_clk, corner, scale, {10, 0, 0, 11}, {8, 0, 0, 9});
        delays(e_din, corner, scale, {20, 0, 0, 21}, {18, 0, 0, 19});
        delays(e_clock, corner, scale, {30, 0, 0, 31}, {28, 0, 0, 29});
        delays(e_synch, corner, scale, {40, 0, 0, 41}, {38, 0, 0, 39});
        delays(e_asynch, corner, scale, {50, 0, 0, 51}, {48, 0, 0, 49});
        delays(e_q, corner, scale, {60, 0, 0, 61}, {58, 0, 0, 59});
        delays(e_hop, corner, scale, {0, 70, 71, 0}, {0, 68, 69, 0});
        delays(e_non_unate, corner, scale, {80, 81, 82, 83}, {76, 77, 78, 79});
        delays(e_x, corner, scale, {90, 0, 0, 91}, {88, 0, 0, 89});
        delays(e_out, corner, scale, {100, 0, 0, 101}, {98, 0, 0, 99});
        delays(e_bypass, corner, scale, {5, 0, 0, 6}, {4, 0, 0, 5});
        // An unset minimum fall shows as the unset delay.
        e_out->set_or_add_delay(TDB_UNSET_DELAY, TDB_MIN, TDB_FF, false, corner);
        e_hop->set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, {0, 0, 7 * scale, 0}, corner);
        e_non_unate->set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_PSIJ, {1 * scale, 0, 0, 0}, corner);
        e_non_unate->set_min_max_spread_for_type(TDB_MIN_MAX_SPREAD_EOL, {3 * scale, 0, 0, 4 * scale}, corner);
        reg->set_micro_delay(TDB_TCH, 50 * scale, corner);
        reg->set_micro_delay(TDB_TCL, 60 * scale, corner);
        reg->set_micro_delay(TDB_TMIN, scale > 1 ? 5 * scale : 0, corner);

        // Stored hop delays are cumulative from the root; 1 differs from 0 in unateness, 2 equals 1.
        TDB_RE_HOP_DELAYS& hd = nl.get_re_hop_delays(corner);
        const auto s = static_cast<float>(scale);
        hd.set_re_delay(hop0, hop_delay(1.5e-10f, 2.5e-10f, 1.0e-10f, 2.0e-10f, s));
        hd.set_re_delay(hop1, hop_delay(4.0e-10f, 3.0e-10f, 3.0e-10f, 2.5e-10f, s));
        hd.set_re_delay(hop2, hop_delay(5.0e-10f, 4.5e-10f, 3.5e-10f, 3.0e-10f, s));
        hd.set_min_max_spread_for_type(hop0, TDB_MIN_MAX_SPREAD_PSIJ, {2e-12f * s, 0.0f});
        hd.set_min_max_spread_for_type(hop1, TDB_MIN_MAX_SPREAD_SEAM_WIRE_TYPE, {3.0f, 0.0f});
        hd.set_min_max_spread_for_type(hop2, TDB_MIN_MAX_SPREAD_REDUNDANCY_REPAIR, {1.0f, 2.0f});
        hd.set_min_max_spread_for_type(hop2, TDB_MIN_MAX_SPREAD_ODV_SECTOR_ID, {5.0f, 0.0f});
    }

    static TDB_TIMING_MODEL slow() { return TDB_TIMING_MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_SLOW_MODEL, 900, 85); }
    static TDB_TIMING_MODEL fast() { return TDB_TIMING_MODEL(DEV_FAMILY_JADEON, DEV_SPEED_1, DAT_FAST_MODEL, 900, 0); }

    // The fixture in one corner (the default one), or in the slow and fast
    // corners with the slow one current.
    void build_single_corner() {
        build();
        fill_corner(nl.get_current_internal_corner(), 1);
    }
    void build_multi_corner() {
        build();
        TDB_CORNER_MANAGER* corners = nl.get_corner_mgr();
        corners->insert_corner(slow(), nl);
        corners->insert_corner(fast(), nl);
        fill_corner(corners->get_internal_corner(slow()), 1);
        fill_corner(corners->get_internal_corner(fast()), 2);
        corners->change_corner(slow());
    }

    std::string write(const TDB_XML_WRITER_PARMS& parms) {
        std::ostringstream os;
        tdb_xml_write(os, &nl, parms);
        return os.str();
    }
    static TDB_XML_WRITER_PARMS multicorner() {
        TDB_XML_WRITER_PARMS parms;
        parms.m_multicorner = true;
        return parms;
    }
    static std::string golden(const char* name) {
        return FIO_TEMP_DIR::read_file(std::filesystem::path(TDB_TEST_DATA_DIR) / name);
    }

    TDB_EDGE *e_clk = nullptr, *e_din = nullptr, *e_clock = nullptr, *e_synch = nullptr, *e_asynch = nullptr;
    TDB_EDGE *e_q = nullptr, *e_hop = nullptr, *e_non_unate = nullptr, *e_x = nullptr, *e_out = nullptr;
    TDB_EDGE* e_bypass = nullptr;
    int hop0 = -1, hop1 = -1, hop2 = -1;
};

// The single-corner document of the fixture, onto a stream and into plain
// and compressed files.
TEST_F(TdbXmlWriter, SingleCornerDocumentMatchesGoldenFile) {
    build_single_corner();
    const std::string expected = golden("tdb_xml_single_corner.xml");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(write(TDB_XML_WRITER_PARMS()), expected);

    FIO_TEMP_DIR dir("tdb_xml");
    tdb_xml_write(&nl, dir.at("plain.xml").c_str(), false, TDB_XML_WRITER_PARMS());
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir.at("plain.xml")), expected);
    tdb_xml_write(&nl, dir.at("packed.xml.gz").c_str(), true, TDB_XML_WRITER_PARMS());
    EXPECT_NE(FIO_TEMP_DIR::read_file(dir.at("packed.xml.gz")), expected);  // gzip bytes
    EXPECT_EQ(read_compressed(dir.at("packed.xml.gz")), expected);
}

// Every loaded corner; the corner guard is off again afterwards and the
// current corner is unchanged.
TEST_F(TdbXmlWriter, MultiCornerDocumentMatchesGoldenFile) {
    build_multi_corner();
    FIO_TEMP_DIR dir("tdb_xml");
    tdb_xml_write(&nl, dir.at("multi.xml").c_str(), false, multicorner());
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir.at("multi.xml")), golden("tdb_xml_multi_corner.xml"));
    EXPECT_FALSE(nl.get_corner_mgr()->enable_ie_on_current_corner());
    EXPECT_EQ(nl.get_current_internal_corner(), nl.get_corner_mgr()->get_internal_corner(slow()));

    // With the current corner not among the loaded ones, no corner is the default.
    nl.get_corner_mgr()->change_corner(fast());
    const std::string fast_default = write(multicorner());
    EXPECT_EQ(fast_default.find("name=\"C1_slow_900mv_85c\" speed_grade=\"1\" mktg_core_speed=\"0\" type=\"0\" "
                                "voltage=\"900\" temperature=\"85\">"),
              fast_default.find("name=\"C1_slow_900mv_85c\""));
    EXPECT_NE(fast_default.find("temperature=\"0\" default=\"True\">"), std::string::npos);
}

TEST_F(TdbXmlWriter, EmptyNetlistHasEverySectionEmpty) {
    const std::string frame_start =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<netlist>\n"
        "  <global>\n"
        "    <name></name>\n"
        "    <device></device>\n"
        "    <family>Invalid</family>\n"
        "    <default_delay_type>rf_minmax_unate</default_delay_type>\n"
        "    <is_dat_wc_xtalk_disabled>1</is_dat_wc_xtalk_disabled>\n"
        "  </global>\n"
        "  <ports>\n  </ports>\n"
        "  <cells>\n  </cells>\n";
    const std::string frame_end =
        "  <nets>\n  </nets>\n"
        "  <delays>\n  </delays>\n"
        "  <pll_clock_info>\n  </pll_clock_info>\n"
        "  <jitter_info>\n  </jitter_info>\n"
        "</netlist>\n";
    nl.m_disable_wc_xtalk_in_dat = true;
    EXPECT_EQ(write(TDB_XML_WRITER_PARMS()), frame_start + "  <re_hops>\n  </re_hops>\n" + frame_end);
    EXPECT_EQ(write(multicorner()), frame_start + "  <re_hops>\n    <multicorner/>\n  </re_hops>\n" +
                                        "  <nets>\n  </nets>\n"
                                        "  <delays>\n"
                                        "    <corner name=\"invalid_timing_model\" speed_grade=\"0\" "
                                        "mktg_core_speed=\"0\" type=\"-1\" voltage=\"2147483647\" "
                                        "temperature=\"2147483647\" default=\"True\">\n"
                                        "    </corner>\n"
                                        "  </delays>\n"
                                        "  <pll_clock_info>\n  </pll_clock_info>\n"
                                        "  <jitter_info>\n  </jitter_info>\n"
                                        "</netlist>\n");

    // Without a hop store there is no "re_hops" at all, and no "re_hop_delay" in a corner.
    TDB_RE_HOP_MANAGER* hops = std::exchange(nl.m_re_hop_mgr, nullptr);
    EXPECT_EQ(write(TDB_XML_WRITER_PARMS()), frame_start + frame_end);
    nl.m_re_hop_mgr = hops;
}

// The three names of "global" come from the design and are escaped.
TEST_F(TdbXmlWriter, GlobalNamesAreEscaped) {
    nl.m_name = "a&b<c>";
    nl.m_device_name = "dev\"1\"";
    const std::string text = write(TDB_XML_WRITER_PARMS());
    EXPECT_NE(text.find("<name>a&amp;b&lt;c&gt;</name>"), std::string::npos);
    EXPECT_NE(text.find("<device>dev\"1\"</device>"), std::string::npos);
}

// sgate mode: pins with a direction move from their cells to the top-level
// ports. The file form takes its options as the base type: never sgate mode.
TEST_F(TdbXmlWriter, SgateModeOnlyThroughTheStreamForm) {
    build_single_corner();
    d->set_flags(TDB_INPUT_FLAG);
    TDB_NODE* pad = buried(nl.get_cell_from_cell_id(1), TDB_NODE_OBJ_PIN, "lut1~pad");
    pad->set_flags(TDB_OUTPUT_FLAG);
    const std::string port_line = "<port id=\"" + std::to_string(pad->m_id) + "\" name=\"lut1~pad\" direction=\"out\"";
    const std::string ipin_line = "<ipin id=\"" + std::to_string(d->m_id) + "\"";

    const std::string plain = write(TDB_XML_WRITER_PARMS());
    const std::string sgate = write(SGATE_PARMS());
    EXPECT_NE(plain.find(ipin_line), std::string::npos);
    EXPECT_EQ(sgate.find(ipin_line), std::string::npos);
    const std::string top_level_port = "    " + port_line + "/>\n";
    EXPECT_EQ(plain.find(top_level_port), std::string::npos);
    EXPECT_NE(sgate.find(top_level_port), std::string::npos);
    EXPECT_NE(sgate.find("      " + port_line + " flags="), std::string::npos);  // still the cell's buried port

    FIO_TEMP_DIR dir("tdb_xml");
    tdb_xml_write(&nl, dir.at("sgate.xml").c_str(), false, SGATE_PARMS());
    EXPECT_EQ(FIO_TEMP_DIR::read_file(dir.at("sgate.xml")), plain);
}

// Cells with atoms: the atom's kind and its location's coordinates.
TEST_F(TdbXmlWriter, CellAtomTypeAndCoordinates) {
    DYGR_SCOPED_DEVICE device;
    const DYGR_ROUTE_INFO* routing = device.get_die().get_route_info();
    const DEV_GLOBAL_ID wire_gid = routing->get_oport_gid(5, DB_OPORT_COMBOUT, 0);
    const DYGR_ROUTE_ELEMENT* wire = routing->get_route_element(wire_gid);
    const DYGR_PLACE_BLOCK* block = device.get_die().get_place_info()->get_block(5);
    ASSERT_NE(wire, nullptr);
    ASSERT_NE(block, nullptr);

    struct CASE {
        CDB_ATOM_NODE* atom;
        unsigned location;
        std::string expected;
    };
    cdb_atom_test::TEST_ATOM ff(CDB_ATOM_WYVERNEL_FF_ENUM);
    cdb_atom_test::TEST_ATOM ram(CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM);
    LCELL_ATOM lut;
    const auto at = [](int x, int y) { return " x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\""; };
    const CASE cases[] = {
        {&ff, ~0u, "atom_type=\"FF\"" + at(-1, -1)},
        {&lut, 5u, "atom_type=\"LUT\"" + at(block->get_x(), block->get_y())},
        {&ram, wire_gid,
         std::string("atom_type=\"") + DBS_TRANSLATOR().get_debug_string_name(ram.get_basic_type()) + "\"" +
             at(wire->get_x(), wire->get_y())},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.expected);
        c.atom->set_location(c.location == ~0u ? DEV_ELEMENT_ENUM(0) : DEV_ELEMENT_ENUM(1), c.location);
        TDB_NETLIST_CELL cell(7, new TDB_STA_CELL_INFO(c.atom));
        std::ostringstream one;  // a cell without nodes needs no writer context
        tdb_xml_write_cell(one, &cell, TDB_XML_WRITER_PARMS());
        EXPECT_NE(one.str().find(c.expected), std::string::npos) << one.str();
    }
}

// Internal errors end the write; the writer context and the corner guard
// are left clean for the next write.
TEST_F(TdbXmlWriter, InternalErrorsLeaveTheWriterClean) {
    struct CASE {
        const char* condition;
        void (*spoil)(TdbXmlWriter&);
        void (*mend)(TdbXmlWriter&);
    };
    const CASE cases[] = {
        {"node->test_flags(::TDB_OUTPUT_FLAG)", [](TdbXmlWriter& t) { t.clk->clear_flags(TDB_INPUT_FLAG); },
         [](TdbXmlWriter& t) { t.clk->set_flags(TDB_INPUT_FLAG); }},
        {"Unknown unateness", [](TdbXmlWriter& t) { t.e_q->set_flags(TDB_EDGE_UNATENESS_MASK); },
         [](TdbXmlWriter& t) { t.e_q->clear_flags(TDB_EDGE_UNATENESS_MASK); }},
        {"has_re_hop(id)",
         [](TdbXmlWriter& t) {
             t.nl.get_re_hop_delays(t.nl.get_corner_mgr()->get_internal_corner(fast())).erase_re_delay(t.hop1);
         },
         [](TdbXmlWriter& t) {
             t.nl.get_re_hop_delays(t.nl.get_corner_mgr()->get_internal_corner(fast()))
                 .set_re_delay(t.hop1, hop_delay(4.0e-10f, 3.0e-10f, 3.0e-10f, 2.5e-10f, 2.0f));
         }},
        {"Referenced current corner with enable_ie_on_current_corner()=true",
         [](TdbXmlWriter& t) { t.nl.get_corner_mgr()->set_ie_on_current_corner(true); },
         [](TdbXmlWriter& t) { t.nl.get_corner_mgr()->set_ie_on_current_corner(false); }},
    };
    build_multi_corner();
    const std::string expected = write(multicorner());
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.condition);
        c.spoil(*this);
        FIO_TEMP_DIR dir("tdb_xml");
        try {
            tdb_xml_write(&nl, dir.at("broken.xml").c_str(), false, multicorner());
            ADD_FAILURE() << "no internal error";
        } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
            EXPECT_NE(std::string(e.what()).find(c.condition), std::string::npos) << e.what();
        }
        c.mend(*this);
        EXPECT_FALSE(nl.get_corner_mgr()->enable_ie_on_current_corner());
        EXPECT_EQ(write(multicorner()), expected);
    }
}

// A file that cannot be opened or written is a posted error, not a silent success.
TEST_F(TdbXmlWriter, FailedFileWritesArePosted) {
    build_single_corner();
    struct CASE {
        std::string path;
        bool compress;
        const char* reason;
    };
    const CASE cases[] = {
        {"/nonexistent-dir/x.xml", false, "the file cannot be opened"},
        {"/dev/full", false, "writing to the file failed"},
        {"/dev/full", true, "writing to the file failed"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.path);
        msg_capture_clear();
        tdb_xml_write(&nl, c.path.c_str(), c.compress, TDB_XML_WRITER_PARMS());
        const auto messages = msg_capture_messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].kind, MSG_KIND_ERROR);
        EXPECT_NE(messages[0].text.find("Can't write the timing netlist XML file " + c.path + " -- " + c.reason),
                  std::string::npos)
            << messages[0].text;
    }

    // Nothing happens for a null netlist or path.
    msg_capture_clear();
    FIO_TEMP_DIR dir("tdb_xml");
    tdb_xml_write(nullptr, dir.at("none.xml").c_str(), false, TDB_XML_WRITER_PARMS());
    tdb_xml_write(&nl, nullptr, false, TDB_XML_WRITER_PARMS());
    EXPECT_FALSE(std::filesystem::exists(dir.at("none.xml")));
    EXPECT_TRUE(msg_capture_messages().empty());
}

}  // namespace
