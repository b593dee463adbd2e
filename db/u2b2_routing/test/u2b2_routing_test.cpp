// The routing translator's factory, load-time tables, per-thread cursors,
// mapping-database table and the name conversion and instance lookup.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "db/u2b2_routing/u2b2_br_routing.h"
#include "db/u2b2_routing/u2b2_jd_routing.h"
#include "db/u2b2_routing/u2b2_routing.h"
#include "db/u2b2_routing/u2b2_routing_ksym_auto.h"
#include "platform/cfg/cfg.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
namespace HS = U2B2_ROUTING_SYMBOLS::HIPI_SYM;

// The one place that names the symbol namespace shared by bcm(), the raw KSYM::get lookups and the
// finalize calls, so a symbol made in one test step is found again in another.
KSYM bcm_ns() { return BCM::get_namespace_symbol(); }
// Interns the text and wraps it, so equal texts compare equal as symbols. To prove that a name was
// not made as a symbol, use KSYM::get, as ClockDriverMaps does.
BCM bcm(const char* text) { return BCM(KSYM::use(bcm_ns(), text)); }

// A jadeon device with its die current, plus a tiny configuration device:
// root "top" (type top_t) with children "a" -> "b" and "sp_br3_rb" -> "x".
class ROUTING_TEST : public ::testing::Test {
  protected:
    // Order matters here. The mapping database is looked up when a translator is constructed (the
    // tests read its map straight after make(), before any load_translation), so DD_DDB_DATA_DIR
    // must point at the temporary directory before a test calls make().
    void SetUp() override {
        m_device = DMGR_UTILITY::create_device(DEV_PART_SYN_J300_C1, {}, "PART_INFO");
        ASSERT_NE(m_device, nullptr);
        m_route_info = dygr_get_route_info(m_device);
        ASSERT_NE(m_route_info, nullptr);
        ASSERT_EQ(::setenv("DD_DDB_DATA_DIR", m_ddb.path().c_str(), 1), 0);
        // add_node returns the id that later nodes pass as their parent, so a parent is added
        // before its children; -1 marks the root. Attributes belong to the type rather than the
        // node and hold for each node of that type.
        DBCM_DEVICE_BUILDER b;
        const BCM t = bcm("top_t"), c = bcm("cell_t");
        m_top = b.add_node(-1, t, bcm("top"));
        m_a = b.add_node(m_top, c, bcm("a"));
        m_b = b.add_node(m_a, c, bcm("b"));
        m_sp = b.add_node(m_top, c, bcm("sp_br3_rb"));
        m_x = b.add_node(m_sp, c, bcm("x"));
        // Three block types that treat a setting text differently. The first two choose among
        // their legal sel values, while the third has no sel at all and uses clk_en.
        const BCM clkmux = bcm("cc_clkmux51_dec_inv"), mux = bcm("mux_t"), clkin = bcm("d04gna00nd0b0");
        m_clkmux = b.add_node(m_top, clkmux, bcm("ck"));
        m_mux = b.add_node(m_top, mux, bcm("m"));
        m_clkin = b.add_node(m_top, clkin, bcm("g"));
        // The legal values are followed by the default. Input 0 is listed plain, inputs 1 and 2 as
        // inverted, and input 4 in neither form, which is what the internal error in
        // SelValueForMuxSettingTexts rests on.
        b.add_custom_attribute(clkmux, bcm("sel"), {bcm("CLKIN0"), bcm("CLKIN1_INV"), bcm("CLKIN2_INV")},
                               bcm("CLKIN0"));
        b.add_custom_attribute(mux, bcm("sel"), {bcm("MUX1_"), bcm("AMUX2_X")}, bcm("MUX1_"));
        b.add_custom_attribute(clkin, bcm("clk_en"), {bcm("CLKIN"), bcm("CLKOFF")}, bcm("CLKOFF"));
        // The EDIM type needs two settings per connection, sel and flop_mode. FAST_WIRE differs
        // from the default FLOP, so finding it later shows that it was chosen and not defaulted.
        const BCM edim = bcm("ce_rt_edim");
        m_edim = b.add_node(m_a, edim, bcm("e[0]"));
        b.add_custom_attribute(edim, bcm("sel"), {bcm("MUX0")}, bcm("MUX0"));
        b.add_custom_attribute(edim, bcm("flop_mode"), {bcm("FLOP"), bcm("FAST_WIRE")}, bcm("FLOP"));
        m_dbcm = b.build();
    }
    // Constructs without calling load_translation, so the translator has no emulator yet; a test
    // that needs one loads it itself. The translator keeps a pointer to the fixture's device, not
    // a copy. Call write_mapping_db before this, since the constructor reads the database.
    std::unique_ptr<U2B2_JD_ROUTING> make() { return std::make_unique<U2B2_JD_ROUTING>(m_route_info, *m_dbcm); }

    // Writes the device's mapping database with `rows` of path_bcm_table.
    void write_mapping_db(const std::vector<std::vector<std::string>>& rows) {
        // sqlite3_open creates the file when there is none. Each row must hold eight strings in
        // the column order of the table below: the first five form the key, the last three the
        // path, attribute name and value.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(m_ddb.at("u2b2_generic_routing_sql.db").c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "create table path_bcm_table (blk_type text, src_blk text, src_port text, dst_blk "
                               "text, dst_port text, bcm_path text, bcm_name text, bcm_value text)",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "insert into path_bcm_table values (?,?,?,?,?,?,?,?)", -1, &st, nullptr),
                  SQLITE_OK);
        for (const auto& row : rows) {
            // SQLite numbers its parameters from 1, hence i + 1. SQLITE_TRANSIENT makes SQLite
            // take its own copy of the text, so the row need not outlive the call.
            for (int i = 0; i < 8; ++i) sqlite3_bind_text(st, i + 1, row[i].c_str(), -1, SQLITE_TRANSIENT);
            ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
            // A stepped statement must be reset before it can be bound and run again. The old
            // bindings survive the reset, but the next row overwrites all eight.
            sqlite3_reset(st);
        }
        // The statement goes first: sqlite3_close refuses to close a connection that still has an
        // unfinalized statement.
        sqlite3_finalize(st);
        sqlite3_close(db);
    }

    FIO_TEMP_DIR m_ddb{"u2b2_routing_test"};
    const DEV_DEVICE* m_device = nullptr;
    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    std::unique_ptr<DBCM_DEVICE> m_dbcm;
    // Node ids, filled in by SetUp. The starting value -1 is also what a tree lookup returns when
    // there is no such child.
    std::int32_t m_top = -1, m_a = -1, m_b = -1, m_sp = -1, m_x = -1, m_clkmux = -1, m_mux = -1, m_clkin = -1,
                 m_edim = -1;
};

TEST_F(ROUTING_TEST, FactoryGivesTheFamilysTranslatorAndNamesAnUnsupportedFamily) {
    // The namespace's finalized state is the same after the call as before.
    for (const bool finalized : {false, true}) {
        KSYM::finalize_namespace(bcm_ns(), finalized);
        std::unique_ptr<U2B2_IROUTING> t = U2B2_IROUTING::create_routing(*m_route_info, *m_dbcm);
        // The cast gives null both for an empty result and for a translator of another class, so
        // one check covers both.
        EXPECT_NE(dynamic_cast<U2B2_JD_ROUTING*>(t.get()), nullptr);
        EXPECT_EQ(KSYM::namespace_is_finalized(bcm_ns()), finalized);
    }
    // The loop's last round left the namespace finalized; it is put back before more symbols are
    // needed.
    KSYM::finalize_namespace(bcm_ns(), false);
    // Creating a device also makes it the current one. The route info passed below is still the
    // jadeon one, yet the error names Wyvernel: the factory picks the family from the current
    // device and not from its arguments.
    ASSERT_NE(DMGR_UTILITY::create_typical_device(DEV_FAMILY_WYVERNEL), nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(U2B2_IROUTING::create_routing(*m_route_info, *m_dbcm), "U2B2_ROUTING",
                                 "Family Wyvernel does not have U2B2 Routing support.", "db/u2b2_routing/u2b2_routing");
    // Brambleridge gets its own translator, with a JD translator inside.
    ASSERT_NE(DMGR_UTILITY::create_typical_device(DEV_FAMILY_BRAMBLERIDGE), nullptr);
    std::unique_ptr<U2B2_IROUTING> br = U2B2_IROUTING::create_routing(*m_route_info, *m_dbcm);
    const auto* br_routing = dynamic_cast<U2B2_BR_ROUTING*>(br.get());
    ASSERT_NE(br_routing, nullptr);
    EXPECT_EQ(br_routing->get_jd_routing().get_dbcm_device(), m_dbcm.get());
    // The family checks moved the current device, so the fixture's own is made current again.
    DMGR_UTILITY::set_current_device(m_device);
}

TEST_F(ROUTING_TEST, LoadTimeSymbolsMapsAndSettings) {
    EXPECT_EQ(HS::PMUX.get_namespace(), KSYM::from_id(4));
    EXPECT_EQ(std::string(HS::xsecmux.cname()), "xsecmux");
    EXPECT_EQ(HS::xsecmux.get_namespace(), bcm_ns());
    const auto& rowclk = U2B2_JD_ROUTING_STATICS::rowclk_to_inverted_rowclk_map();
    EXPECT_EQ(rowclk.size(), 16u);
    // Both forms of a clock name are keys and lead to the inverted form, so a caller can look up a
    // name without first asking which form it has.
    EXPECT_EQ(rowclk.at(HS::ROWCLK3), BCM(HS::ROWCLK3_INV));
    EXPECT_EQ(rowclk.at(HS::ROWCLK3_INV), BCM(HS::ROWCLK3_INV));
    const auto& pmux = U2B2_JD_ROUTING_STATICS::p_mux_child_bcm_name_to_family_name();
    std::vector<BCM> inmux, pg;
    // A name may have several counterparts, so the whole equal range is read. The order is part of
    // the check: the name itself comes first, then the xi form that another family uses for the
    // same child.
    for (auto [it, end] = pmux.equal_range(HS::x_inmux); it != end; ++it) inmux.push_back(it->second);
    for (auto [it, end] = pmux.equal_range(HS::pg); it != end; ++it) pg.push_back(it->second);
    EXPECT_EQ(inmux, (std::vector<BCM>{HS::x_inmux, HS::xi0}));
    EXPECT_EQ(pg, (std::vector<BCM>{HS::pg, HS::xi1}));
    namespace S = U2B2_JD_ROUTING_STATICS;
    for (const bool on :
         {S::use_leim_top_level_clk_port(), S::pti_use_liberty_for_routing(), S::use_long_pulse_width_for_pmux(),
          S::use_medium_pulse_width_for_pmux(), S::use_short_pulse_width_for_pmux(),
          S::use_long_pulse_width_for_lab_pmux(), S::use_medium_pulse_width_for_lab_pmux(),
          S::use_short_pulse_width_for_lab_pmux(), S::use_no_pulse_for_lab_pmux(), S::disallow_pw0_for_vid_parts()}) {
        EXPECT_FALSE(on);
    }
    auto t = make();
    EXPECT_FALSE(t->debug_on());
    EXPECT_FALSE(t->debug_disable_unused_routing_muxes_on());
    EXPECT_FALSE(t->hipi_pulse_width_debug_on());
    EXPECT_EQ(std::string(t->att_cram_margin.cname()), "att_cram_margin");
}

TEST_F(ROUTING_TEST, ClockDriverMaps) {
    auto t = make();
    const auto& drv = t->get_clkdrv_to_mux_map();
    EXPECT_EQ(drv.size(), 128u);
    // The driver's name and its multiplexer's differ in the part after _dot_: clk_32t with sb_bi
    // becomes clkmux_5to1t with sbmux_sp, while the sp_br93_rb index stays.
    EXPECT_EQ(drv.at(bcm("gen_clk_32_bi_t5to1_sp_br93_rb_dot_clk_32t_dolsgn_sb_bi_dolsgn_0")),
              bcm("gen_clk_32_bi_t5to1_sp_br93_rb_dot_clkmux_5to1t_dolsgn_sbmux_sp_dolsgn_0"));
    // KSYM::get looks a name up without making it. The null result shows that building the map did
    // not even create these two r5to1 names, which a failed lookup in the map alone would not
    // show.
    EXPECT_EQ(KSYM::get(bcm_ns(), "gen_clk_32_bi_r5to1_sp_br94_rb_dot_clk_32r_dolsgn_sb_bi_dolsgn_0"), KSYM());
    EXPECT_EQ(KSYM::get(bcm_ns(), "gen_clk_32_bi_r5to1_sp_br96_rb_dot_clk_32r_dolsgn_sb_bi_dolsgn_0"), KSYM());
    const auto& set = t->get_mux_to_clkdrv_setting_map();
    EXPECT_EQ(set.size(), 13u);
    // The tristate part of the multiplexer setting is kept as the driver's setting and the clock
    // input is dropped. A plain inverted input is no key, so a lookup has to allow for no entry.
    EXPECT_EQ(set.at(bcm("CLKIN4_INV_TRI_STATE_DRV")), bcm("TRI_STATE_DRV"));
    EXPECT_EQ(set.count(bcm("CLKIN0_INV")), 0u);
}

TEST_F(ROUTING_TEST, ThreadCursorsNeedAnEmulatorAndAreRenewedByLoad) {
    auto t = make();
    // The cursors are created on the translator's emulator, which does not exist before
    // load_translation; asking too early is an internal error and not a null result.
    MSG_EXPECT_INTERNAL_ERROR_IN(t->create_routing_thread_local_data(), "U2B2_ROUTING", "m_emulator != nullptr",
                                 "db/u2b2_routing/u2b2_jd_routing");
    t->load_translation();
    ASSERT_NE(t->get_emulator(), nullptr);
    U2B2_ROUTING_THREAD_LOCAL_DATA* mine = t->create_routing_thread_local_data();
    // Within one thread the call is idempotent: it hands back the cursors made the first time.
    EXPECT_EQ(t->create_routing_thread_local_data(), mine);
    EXPECT_NE(mine->get_node_api(), nullptr);
    // New cursors stand on no edge and hold no configuration until they are moved.
    EXPECT_FALSE(mine->get_edge_api()->valid());
    EXPECT_TRUE(mine->get_config_data()->empty());
    U2B2_ROUTING_THREAD_LOCAL_DATA* other = nullptr;
    // join() ends the thread and makes its write to `other` visible here. Afterwards the pointer
    // is compared but not followed.
    std::thread([&] { other = t->create_routing_thread_local_data(); }).join();
    EXPECT_NE(other, mine);
    // Loading again discards the cursors of the previous load, so `mine` must not be followed from
    // here on. The checks go by the emulator and not by the address, because an allocator may hand
    // a freed address out again.
    t->load_translation();
    U2B2_ROUTING_THREAD_LOCAL_DATA* renewed = t->create_routing_thread_local_data();
    EXPECT_EQ(renewed->get_emulator(), t->get_emulator());
    // A fresh object: it is on the current emulator and the old cursors are gone.
    EXPECT_NE(renewed->get_emulator(), nullptr);
}

TEST_F(ROUTING_TEST, NoMappingDatabaseGivesAnEmptyMapAndADebugLine) {
    // The line is written while the translator is constructed, so the level must be raised and the
    // capture emptied before make().
    cfg_set_value("msg_debug_level_U2B2_ROUTING", "2");
    msg_debug_capture_clear();
    auto t = make();
    EXPECT_TRUE(t->get_edge_to_bcm_map().empty());
    bool seen = false;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        seen |= line.module_tag == "U2B2_ROUTING" &&
                line.text.find("No routing mapping database at " + m_ddb.at("u2b2_generic_routing_sql.db")) !=
                    std::string::npos;
    }
    EXPECT_TRUE(seen);
    // Settings are process-wide and outlive the fixture, so the level is put back for later tests.
    cfg_set_value("msg_debug_level_U2B2_ROUTING", "0");
}

TEST_F(ROUTING_TEST, MappingDatabaseRowsLaterKeyWinsAndPathsKeepEmptyElements) {
    write_mapping_db({
        {"blk", "s", "p", "d", "q", "x/y", "sel", "A"},
        {"blk", "s", "p", "d", "q", "m/n", "sel", "B"},  // same key: this row wins
        {"blk", "s2", "p", "d", "q", "x//y", "sel", "C"},
        {"blk", "s3", "p", "d", "q", "/x", "sel", "D"},
    });
    auto t = make();
    const auto& map = t->get_edge_to_bcm_map();
    // Four rows give three entries, because the first two agree in all five key columns and the
    // later one replaces path, name and value together.
    ASSERT_EQ(map.size(), 3u);
    const auto& [path, name, value] = map.at({"blk", "s", "p", "d", "q"});
    EXPECT_EQ(path.m_elements, (std::vector<KSYM>{bcm("m"), bcm("n")}));
    EXPECT_EQ(name, bcm("sel"));
    EXPECT_EQ(value, bcm("B"));
    // Splitting keeps empty elements: "x//y" has three parts and "/x" has two, the first one
    // empty. The path lookup in DescendantLookupByPathAndByNames differs, as it skips them.
    EXPECT_EQ(std::get<0>(map.at({"blk", "s2", "p", "d", "q"})).m_elements,
              (std::vector<KSYM>{bcm("x"), bcm(""), bcm("y")}));
    EXPECT_EQ(std::get<0>(map.at({"blk", "s3", "p", "d", "q"})).m_elements, (std::vector<KSYM>{bcm(""), bcm("x")}));
}

// A damaged mapping file is the read error naming it, not the end of the process.
TEST_F(ROUTING_TEST, DamagedMappingDatabaseIsAReadError) {
    const std::string path = m_ddb.at("u2b2_generic_routing_sql.db");
    {
        // The inner scope closes the stream, so the text is in the file before make() opens it.
        std::ofstream out(path);
        // The text lacks the header that a SQLite file starts with. Opening such a file succeeds,
        // since SQLite reads the header later, so the error arises when the table is queried.
        out << "not a database at all";
    }
    try {
        make();
        // Reached when the constructor returns normally, which would mean the damage went
        // unnoticed.
        ADD_FAILURE() << "a damaged mapping file was read";
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    }
}

TEST_F(ROUTING_TEST, NameConversion) {
    auto t = make();
    std::string name = "sp[3].clk$0";
    t->replace_special_characters_in_name(&name);
    // Each special character has its own replacement: [ gives _br, ] gives _rb, . gives _dot_ and
    // $ gives _dolsgn_. So "sp[3]" becomes "sp_br3_rb", and ".clk$0" becomes "_dot_clk_dolsgn_0".
    EXPECT_EQ(name, "sp_br3_rb_dot_clk_dolsgn_0");
    std::string plain = "abc";
    const char* before = plain.data();
    t->replace_special_characters_in_name(&plain);
    EXPECT_EQ(plain, "abc");
    EXPECT_EQ(plain.data(), before);  // no new string for a name without the four characters
    MSG_EXPECT_INTERNAL_ERROR_IN(t->replace_special_characters_in_name(nullptr), "U2B2_ROUTING", "name != nullptr",
                                 nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(u2b2_jd_routing_string_replace_all(&plain, 'a', nullptr), "U2B2_ROUTING",
                                 "dst_str != nullptr && str != nullptr", nullptr);
    std::string rtl = "sp[3]";
    // The name is converted in place and then looked up among the direct children of the given
    // node, so the caller's string is changed as well; "sp[3]" finds the node stored as
    // "sp_br3_rb".
    EXPECT_EQ(t->get_and_convert_name_to_dbcm_tree_child(&rtl, *m_dbcm->get_tree(), m_top), m_sp);
    EXPECT_EQ(rtl, "sp_br3_rb");
    std::string missing = "nope[1]";
    EXPECT_EQ(t->get_and_convert_name_to_dbcm_tree_child(&missing, *m_dbcm->get_tree(), m_top), -1);
}

TEST_F(ROUTING_TEST, DescendantLookupByPathAndByNames) {
    auto t = make();
    DBCM_CHIP chip(m_dbcm.get());
    const DBCM_INSTANCE top = chip.get_instance(m_top);
    struct CASE {
        const char* path;
        std::int32_t expected;  // -1: the invalid instance
    };
    // Empty elements are skipped, so "/a//b/" equals "a/b" and an empty path yields the starting
    // instance. Each element is converted before the lookup. One unknown element makes the whole
    // result invalid; the deepest match, such as "a/b" for "a/b/zz", is not returned.
    for (const CASE& c : {CASE{"a/b", m_b}, CASE{"/a//b/", m_b}, CASE{"", m_top}, CASE{"sp[3]/x", m_x},
                          CASE{"a/zz", -1}, CASE{"a/b/zz", -1}}) {
        SCOPED_TRACE(c.path);
        const DBCM_INSTANCE found = t->find_dbcm_descendant_instance(top, std::string(c.path));
        EXPECT_EQ(found.is_valid(), c.expected != -1);
        if (c.expected != -1) {
            EXPECT_EQ(found.get_id(), c.expected);
        }
    }
    EXPECT_EQ(t->find_dbcm_descendant_instance(top, std::vector<std::string>{"sp[3]", "x"}).get_id(), m_x);
    // "x" exists below "sp_br3_rb" but not below "a"; each name is looked up under the one before
    // it, not anywhere in the tree.
    EXPECT_FALSE(t->find_dbcm_descendant_instance(top, std::vector<std::string>{"a", "x"}).is_valid());
    // "b" is a grandchild of the top, and the child lookup goes one level down.
    EXPECT_FALSE(t->find_dbcm_child_instance(top, "b").is_valid());
}

TEST_F(ROUTING_TEST, SelValueForMuxSettingTexts) {
    auto t = make();
    DBCM_CHIP chip(m_dbcm.get());
    struct CASE {
        std::int32_t node;
        const char* text;
        const char* expected;  // "" for the null symbol
    };
    // A text is matched against the legal values of the instance's type: "clkin2" finds CLKIN2_INV
    // because the plain form is not legal there, and "mux[2]" finds AMUX2_X, which contains MUX2_.
    // The clock-input block gives CLKIN for any text, and a block without these attributes gives
    // the null symbol.
    for (const CASE& c :
         {CASE{m_clkmux, "clkin0", "CLKIN0"}, CASE{m_clkmux, "clkin2", "CLKIN2_INV"},
          CASE{m_clkmux, "CLKIN1_INV", "CLKIN1_INV"}, CASE{m_mux, "mux[1]", "MUX1_"}, CASE{m_mux, "mux[2]", "AMUX2_X"},
          CASE{m_mux, "zz", ""}, CASE{m_clkin, "any", "CLKIN"}, CASE{m_a, "any", ""}}) {
        SCOPED_TRACE(c.text);
        const BCM value = t->get_bcm_attribute_value(c.text, chip.get_instance(c.node));
        EXPECT_EQ(value.is_null() ? std::string() : std::string(value.get_symbol().cname()), c.expected);
    }
    // Neither form of input 4 is legal for this type. For a clock text that is an internal error,
    // whereas the unknown text "zz" above merely gives a null value.
    MSG_EXPECT_INTERNAL_ERROR_IN(t->get_bcm_attribute_value("clkin4", chip.get_instance(m_clkmux)), "U2B2_ROUTING",
                                 "Invalid BCM setting CLKIN4_INV for cc_clkmux51_dec_inv", nullptr);
}

TEST_F(ROUTING_TEST, ValidAttributePaths) {
    for (const bool debug : {false, true}) {
        cfg_set_value("u2b2_routing_debug", debug ? "on" : "off");
        auto t = make();
        struct CASE {
            const char* attribute;
            const char* expected;
            bool legal;
        };
        // The result is the longest part of the path that exists, in converted form. After the
        // first unknown element the walk stops, so "/a/zz/b" gives "/a/" even though "b" exists
        // below "a". A trailing slash is kept.
        for (const CASE& c :
             {CASE{"/", "/", true}, CASE{"/a/b", "/a/b", true}, CASE{"/sp[3]/x", "/sp_br3_rb/x", true},
              CASE{"/a/", "/a/", true}, CASE{"/a/b/zz", "/a/b/", false}, CASE{"/a/zz/b", "/a/", false}}) {
            SCOPED_TRACE(c.attribute);
            std::string result;
            testing::internal::CaptureStdout();
            t->get_valid_attribute(c.attribute, result);
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(result, c.expected);
            // The warning needs both the debug setting and an illegal path, and quotes the path as
            // given, before conversion.
            EXPECT_EQ(out, debug && !c.legal
                               ? "WARNING: RTL Path " + std::string(c.attribute) + " is not legal in DBCM\n"
                               : std::string());
        }
        std::string result;
        MSG_EXPECT_INTERNAL_ERROR_IN(t->get_valid_attribute("a/b", result), "U2B2_ROUTING",
                                     "!(attribute.empty()) && attribute[0] == '/'", nullptr);
    }
    cfg_set_value("u2b2_routing_debug", "off");
}

TEST_F(ROUTING_TEST, MuxRecordsAreResolvedChosenAndWritten) {
    auto t = make();
    DBCM_CHIP chip(m_dbcm.get());
    // The configuration names the top-level block and the RTL path below it.
    DYGR_KDL::CONFIG_DATA config;
    config.m_top_block = bcm("top");
    EXPECT_FALSE(t->resolve_instance_path(config, chip).is_valid());  // "top" is the root, not a child of it
    config.m_top_block = bcm("a");
    config.m_rtl_path = "e[0]";
    EXPECT_EQ(t->resolve_instance_path(config, chip).get_id(), m_edim);
    // The RTL path is still set; without a top-level block it is not searched for.
    config.m_top_block = KSYM();
    EXPECT_FALSE(t->resolve_instance_path(config, chip).is_valid());

    std::vector<U2B2_JD_ROUTING::BCM_ATTRIBUTE> records;
    // Each successful call appends to the list: one record for the clock-input block, whatever its
    // text, and two for the EDIM wire. The call on "a" returns false and adds nothing, which makes
    // three.
    EXPECT_TRUE(t->get_final_bcm_attributes_for_mux(chip, chip.get_instance(m_clkin), "whatever", records));
    EXPECT_TRUE(t->get_final_bcm_attributes_for_mux(chip, chip.get_instance(m_edim), "mux0", records));
    EXPECT_FALSE(t->get_final_bcm_attributes_for_mux(chip, chip.get_instance(m_a), "mux0", records));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].m_attribute, bcm("clk_en"));
    EXPECT_EQ(records[0].m_value, bcm("CLKIN"));
    EXPECT_EQ(records[1].m_attribute, bcm("sel"));
    EXPECT_EQ(records[2].m_attribute, bcm("flop_mode"));
    EXPECT_EQ(records[2].m_value, BCM(HS::FAST_WIRE));
    // No source element was passed in, so the record carries the all-ones id.
    EXPECT_EQ(records[1].m_src_gid, ~0u);
    // Choosing the records and writing them are separate steps; the chip changes here.
    t->write_bcm_attributes(records);
    std::ostringstream written;
    chip.write_heir_debug_file(written, m_top);
    EXPECT_NE(written.str().find("clk_en = CLKIN"), std::string::npos) << written.str();
    EXPECT_NE(written.str().find("flop_mode = FAST_WIRE"), std::string::npos) << written.str();
    // The path starts at the top-level block, so the root's name is not part of it.
    EXPECT_EQ(t->get_instance_path(chip.get_instance(m_edim)), "a/e[0]");
    // A null value removes the setting.
    for (auto& r : records) r.m_value = BCM();
    t->write_bcm_attributes(records);
    EXPECT_TRUE(chip.get_instance(m_edim).get_symbol(bcm("flop_mode")).is_null());
    EXPECT_TRUE(chip.get_instance(m_clkin).get_symbol(bcm("clk_en")).is_null());
}

}  // namespace
