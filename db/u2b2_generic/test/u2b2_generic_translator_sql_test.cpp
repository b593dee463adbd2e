/*
 * Runs the table-driven translator against small SQLite databases written on the spot and checks
 * which attributes end up set on a hand-built chip. A typical test writes rows, reopens the file
 * as a SQL_DATABASE, calls one translator step or the whole walk, and reads the attributes back
 * from the chip instance. The network tests also build a die, a routing tree and a gid cache that
 * agree with one another, and read back debug warnings and graph files. Several pieces are global
 * to the process, namely the cache, the parameter store, the enum debug strings, the settings and
 * the configuration database manager, so tests that set them also have to put them back.
 */
#include "db/u2b2_generic/u2b2_generic_translator_sql.h"

#include <gtest/gtest.h>

#include "platform/msg/msg_read_error.h"
#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_element_desc.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_block_ports.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/msg/msg_debug.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"
#include "platform/astr/astr.h"
#include "platform/cga/cga_interface.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace U2B2_GENERIC;
using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
// Handed to the internal-error checks along with the module and the message, to tie the error to
// this unit.
constexpr const char* UNIT = "db/u2b2_generic/u2b2_generic_translator_sql";

// An atom of the dynamic type whose parameters live in the built-in store.
class HIP_ATOM final : public cdb_atom_test::TEST_ATOM {
  public:
    HIP_ATOM() : TEST_ATOM(CDB_ATOM_HD_ZOLPE3_HIP_ENUM, 0, 0) {}
    // The store finds parameters by the atom's address. Another atom built later at the same
    // address would otherwise inherit these values.
    ~HIP_ATOM() override { cga_parameter_store().erase_atom(this); }
};

// The rows are pasted into the script as they are, so the caller supplies quoted tuples of seven
// columns joined by commas. Call it once per directory: a second "create table" on the same file
// fails.
std::string write_atom_table(const FIO_TEMP_DIR& dir, const std::string& rows) {
    const std::string path = dir.at("atoms.db");
    sqlite3* db = nullptr;
    // EXPECT is used because ASSERT returns without a value, which a function returning a string
    // cannot do.
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string script =
        "create table atom_bcm_table (atom_type text, param_name text, param_type text, param_value text,"
        "  bcm_name text, bcm_type text, bcm_value text);"
        "insert into atom_bcm_table values " +
        rows + ";";
    EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Closed before the path is returned, because the tests open the same file again through
    // SQL_DATABASE or a raw connection.
    sqlite3_close(db);
    return path;
}

// A block "lab" with a custom attribute "mode" and direct attributes "w3"
// (3 bits) and "flag" (1 bit), as one chip instance.
struct LAB {
    LAB() {
        DBCM_DEVICE_BUILDER b;
        id = b.add_node(-1, BCM("lab"), BCM("X1Y1"));
        b.add_custom_attribute(BCM("lab"), BCM("mode"), {BCM("slow"), BCM("fast")}, BCM("slow"));
        b.add_direct_attribute(BCM("lab"), BCM("w3"), 3);
        b.add_direct_attribute(BCM("lab"), BCM("flag"), 1);
        device = b.build();
        chip = std::make_unique<DBCM_CHIP>(device.get());
    }
    // The chip is built on a raw pointer to the device. Members are destroyed in reverse order, so
    // keeping the device declared first lets it outlive the chip.
    std::unique_ptr<DBCM_DEVICE> device;
    std::unique_ptr<DBCM_CHIP> chip;
    std::int32_t id = -1;
};

// The rows of the atom's type and value are applied in order (a later row
// overwrites); Boolean rows need "TRUE"; other types and values set nothing.
TEST(U2b2GenericTranslatorSql, AtomRowsSetTheirAttributesInOrder) {
    FIO_TEMP_DIR dir("u2b2_generic_translator_sql");
    // Against the values set below, the two BW_HIGH rows, the int row and the 'TRUE' row match.
    // BW_LOW is another value and 'True' differs in case, so neither may set anything. The 'TRUE'
    // row names an attribute that the block does not have and must pass without effect. The last
    // row belongs to another atom type.
    const std::string path =
        write_atom_table(dir,
                         "('HD_ZOLPE3_HIP', 'PM_RX_EQ_BW_SEL', 'enum', 'BW_HIGH', 'mode', 'enum', 'fast'),"
                         "('HD_ZOLPE3_HIP', 'PM_RX_EQ_BW_SEL', 'enum', 'BW_HIGH', 'mode', 'enum', 'slow'),"
                         "('HD_ZOLPE3_HIP', 'PM_RX_EQ_BW_SEL', 'enum', 'BW_LOW', 'w3', 'bitvec', '111'),"
                         "('HD_ZOLPE3_HIP', 'PM_RX_P1202', 'int', '-3', 'w3', 'bitvec', '101'),"
                         "('HD_ZOLPE3_HIP', 'PM_RX_P1201', 'bool', 'True', 'flag', 'bitvec', '1'),"
                         "('HD_ZOLPE3_HIP', 'PM_RX_P1201', 'bool', 'TRUE', 'no_such_attr', 'bitvec', '1'),"
                         "('WYVERNEL_FF', 'PM_RX_P1203', 'uint', '1', 'flag', 'bitvec', '1')");
    SQL_DATABASE db(path, true, 0);
    // Both queries are prepared once and passed to every translate_atom call below, so a call must
    // leave them ready for the next one, even after the internal error.
    auto params = U2B2_GENERIC_TRANSLATOR_SQL::create_param_query(db);
    auto settings = U2B2_GENERIC_TRANSLATOR_SQL::create_setting_query(db);

    HIP_ATOM atom;
    CGA_PARAMETER_STORE& store = cga_parameter_store();
    store.set_enum_data(&atom, CGA_ENUM_PM_RX_EQ_BW_SEL, KTL_ENUM_BASE(1));
    store.set_int_data(&atom, CGA_INT_PM_RX_P1202, -3);
    store.set_bool_data(&atom, CGA_BOOL_PM_RX_P1201, true);
    // Table rows hold enum values as text, while the store holds the number 1. This entry supplies
    // the text "BW_HIGH" for that number; without it the enum rows could not match.
    astr_set_enum_data_debug_string(CGA_ENUM_PM_RX_EQ_BW_SEL, 1, "BW_HIGH");
    // These are the strings that get compared with param_value: the enum's text, the signed
    // decimal "-3", and "TRUE" in capitals for a Boolean.
    EXPECT_EQ(U2B2_GENERIC_TRANSLATOR_SQL::get_atom_setting_str(&atom, "PM_RX_EQ_BW_SEL", "enum"), "BW_HIGH");
    EXPECT_EQ(U2B2_GENERIC_TRANSLATOR_SQL::get_atom_setting_str(&atom, "PM_RX_P1202", "int"), "-3");
    EXPECT_EQ(U2B2_GENERIC_TRANSLATOR_SQL::get_atom_setting_str(&atom, "PM_RX_P1201", "bool"), "TRUE");

    LAB lab;
    DBCM_INSTANCE instance = lab.chip->get_instance(lab.id);
    U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(&atom, instance, db, settings, params);
    // "slow" is also the attribute's default, but an attribute that was never set reads as null,
    // so this does show that the second row was written.
    EXPECT_EQ(instance.get_symbol(BCM("mode")), BCM("slow"));        // the second row wins
    EXPECT_EQ(instance.get_bitvec(BCM("w3")).to_string(), "101");    // bits 0 and 2
    EXPECT_FALSE(instance.direct_attr_exists_and_set(BCM("flag")));  // "True" is no "TRUE"

    // A type without rows asks for nothing; a kind outside the three is the internal error.
    cdb_atom_test::TEST_ATOM ff(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0);
    // A second block, so that nothing set by the first atom can show up in the checks below.
    LAB other;
    DBCM_INSTANCE untouched = other.chip->get_instance(other.id);
    MSG_EXPECT_INTERNAL_ERROR_IN(U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(&ff, untouched, db, settings, params),
                                 "U2B2_GENERIC", "Type uint not currently supported", UNIT);
    cdb_atom_test::TEST_ATOM lcell(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 0, 0);
    U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(&lcell, untouched, db, settings, params);
    // Covers both calls on this instance: the refused uint row and the type without rows leave the
    // flag unset.
    EXPECT_FALSE(untouched.direct_attr_exists_and_set(BCM("flag")));
    // The debug strings are shared by the whole process and would otherwise still be there for
    // later tests.
    astr_clear_enum_data_debug_strings();
}

// A damaged table is the step error of the query, not an atom without rows.
TEST(U2b2GenericTranslatorSql, DamagedTableIsTheStepError) {
    FIO_TEMP_DIR dir("u2b2_generic_translator_sql");
    const std::string path =
        write_atom_table(dir, "('HD_ZOLPE3_HIP', 'PM_RX_P1202', 'int', '0', 'w3', 'bitvec', '101')");
    // The page size is read from the file itself, because it gives the byte offset of the page to
    // damage.
    int page_size = 0;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, "pragma page_size", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        page_size = sqlite3_column_int(stmt, 0);
        // A statement that is still open would make sqlite3_close refuse to close the connection.
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
    }
    {
        // Page 2 is the table's root: an invalid page type damages it.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // Pages are numbered from 1, so page 2 starts at byte page_size: with pages of 4096 bytes,
        // at offset 4096. The file is opened for both reading and writing so that the rest of it
        // is kept.
        file.seekp(page_size);
        const std::string junk(16, '\xFF');
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    // Page 1 with the schema is untouched, so opening the file and preparing the queries still
    // work. The damage shows when a query first steps into the table.
    SQL_DATABASE db(path, true, 0);
    auto params = U2B2_GENERIC_TRANSLATOR_SQL::create_param_query(db);
    auto settings = U2B2_GENERIC_TRANSLATOR_SQL::create_setting_query(db);
    HIP_ATOM atom;
    LAB lab;
    DBCM_INSTANCE instance = lab.chip->get_instance(lab.id);
    try {
        U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(&atom, instance, db, settings, params);
        // Reaching this line means that the error was swallowed and the atom was treated as one
        // without settings.
        ADD_FAILURE() << "a damaged table read as no rows";
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        // rfind with position 0 tests for a prefix, so the text that SQLite adds after "step
        // error" is left open.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot read " + path + ": SQLite step error", 0), 0u) << e.what();
    }
}

// Block 0 of the die carries ports "in[0]" (an input, top-level) and
// "out[1]" (an output, top-level when asked) joined by a graph-1 edge; the
// routing runs source -> in[0] -> out[1]; every port is in the cache.
class U2b2GenericNetworkCheck : public ::testing::Test {
  protected:
    // Builds everything from the device up: the gids can be asked for once the device exists, the
    // tree nodes need the gids, and the cache needs both. Call it first in each test, since the
    // helpers below use the device and the configuration set here.
    void make(bool out_is_top_level) {
        auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
        t->m_block_kind = DEV_ELEMENT_LCELL;
        // The last field of a port marks it as top-level. Turning it off for the output makes that
        // output a dead end, which is how the tests get a network that fails.
        t->m_ports = {{"in[0]", BLC_PORT_TYPE_IN, DEV_ELEMENT_FF, 0, true},
                      {"out[1]", BLC_PORT_TYPE_OUT, DEV_ELEMENT_FF, 1, out_is_top_level}};
        // The edge refers to the ports by position in the list above: 0 is "in[0]" and 1 is
        // "out[1]".
        t->m_edges = {{0, 1}};
        DYGR_DIE_PARAMS params;
        params.m_block_instances = {{t, 0}};
        m_device = std::make_unique<DYGR_SCOPED_DEVICE>(params);
        const DYGR_ROUTE_INFO* ri = route_info();
        m_in = ri->get_block_icd_port_gid(0, BLC_PORT_TYPE_IN, "in[0]");
        m_out = ri->get_block_icd_port_gid(0, BLC_PORT_TYPE_OUT, "out[1]");
        m_routing = std::make_unique<CDB_RE_ROUTING>();
        const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
        // The tree takes the bare index, so bit 31 is masked off: 0x80000005 becomes 5. The cache
        // below is filled with the full gid.
        const int in = m_routing->append_child(m_routing->insert_source(1, port, 0), m_in & 0x7FFFFFFFu);
        const int out = m_routing->append_child(in, m_out & 0x7FFFFFFFu);
        auto cache = std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>();
        cache->add(m_in, in);
        cache->add(m_out, out);
        u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(cache);
        m_config.set_routing(m_routing.get());
        // The check reports through debug messages of this module, and the tests read them back
        // from the capture, so the module's debug level is set before any check runs.
        cfg_set_value("msg_debug_level_U2B2_GENERIC", "2");
        // Drops lines captured earlier, which would otherwise be counted by warnings().
        msg_debug_capture_clear();
    }
    // Runs before the members are destroyed, so the global cache is withdrawn while the routing it
    // points into still exists.
    void TearDown() override {
        u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(nullptr);
        cfg_clear_value("msg_debug_level_U2B2_GENERIC");
    }
    const DYGR_ROUTE_INFO* route_info() const { return m_device->get_die().get_route_info(); }
    void check() {
        U2B2_GENERIC_TRANSLATOR_SQL::check_re_network(&m_config, 0, m_device->get_die().get_place_info(), route_info());
    }
    // Returns the texts in the order in which they were captured. Other lines of the module, such
    // as the notice about a configuration without a UID, are left out by the prefix test.
    static std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "U2B2_GENERIC" && line.text.rfind("Warning", 0) == 0) out.push_back(line.text);
        }
        return out;
    }
    // The name is relative to the temporary working directory. A file that does not exist reads as
    // an empty string, so comparing with a graph also proves that the file was written.
    static std::string read(const std::string& name) {
        std::ifstream in(name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The UID becomes part of the graph's file name: "lab0" leads to re_network_check_lab0.log.
    void set_uid(const char* value) {
        m_config.get_properties()->set_symbol_value(KSYM::use(KSYM::use_namespace("U2B"), "UID"),
                                                    KSYM::use(KSYM::use_namespace("U2B"), value));
    }

    // Declared first, so it is set up before the other members and removed after them. The graph
    // files are written to the current directory and therefore land here.
    FIO_TEMP_WORKING_DIR m_cwd{"u2b2_generic_network_check"};
    std::unique_ptr<DYGR_SCOPED_DEVICE> m_device;
    std::unique_ptr<CDB_RE_ROUTING> m_routing;
    // Holds a raw pointer to m_routing, so it stays declared after it and is destroyed before it.
    U2B2_CONFIG m_config;
    DEV_GLOBAL_ID m_in = DEV_ILLEGAL_GLOBAL_ID;
    DEV_GLOBAL_ID m_out = DEV_ILLEGAL_GLOBAL_ID;
};

// Every port with a fanin and a fanout or an accepted end passes and writes
// nothing; a network without cached ports is not checked.
TEST_F(U2b2GenericNetworkCheck, AcceptedEndsPassSilently) {
    make(true);
    set_uid("lab0");
    check();
    EXPECT_TRUE(warnings().empty());
    // The check opens its file when there is a graph to write, so a network that passes must leave
    // no file, not even an empty one.
    EXPECT_FALSE(std::ifstream("re_network_check_lab0.log").good());
    // An empty cache stands for a network without ports to check. The configuration loses its
    // routing at the same time, so the call below would run into the null if it went on to the
    // routing.
    u2b2_set_blc_re_gid_to_cdb_re_routing_id_cache(std::make_shared<U2B2_RE_TO_TREE_ID_CACHE>());
    m_config.set_routing(nullptr);  // not even asked for
    check();
    MSG_EXPECT_INTERNAL_ERROR_IN(
        U2B2_GENERIC_TRANSLATOR_SQL::check_re_network(nullptr, 0, m_device->get_die().get_place_info(), route_info()),
        "U2B2_GENERIC", "config", UNIT);
}

// An output that is no top-level port and has no fanout fails the check:
// the warning names it as it is, the graph file (appended by a second run)
// with '_' for ':', '[' and ']'.
TEST_F(U2b2GenericNetworkCheck, DeadEndsWarnAndAppendTheGraph) {
    make(false);
    set_uid("lab0");
    check();
    const std::string out_name = route_info()->get_re_name(m_out);
    // The expected graph label differs from the name by its replaced colons. A name without one
    // would let the comparison pass without testing the replacement.
    ASSERT_NE(out_name.find(':'), std::string::npos);
    // The order matters: the warning for the port comes first, then the summary with the file
    // name. The port appears as "out[1]" here, with its brackets.
    EXPECT_EQ(warnings(), (std::vector<std::string>{
                              "Warning: " + out_name +
                                  ":out[1] has no fanouts in the RE network, but is neither a top-level output nor "
                                  "an atom input",
                              "Warning: RE NETWORK check failed.  See re_network_check_lab0.log for details"}));
    // Rebuilds the label independently of the translator. The colons of the element name are
    // replaced here, and the port is passed in already converted, "in[0]" as "in_0_".
    const auto graph_label = [&](DEV_GLOBAL_ID gid, const char* port) {
        std::string name = route_info()->get_re_name(gid);
        for (char& c : name) c = c == ':' ? '_' : c;
        return name + "_" + port;
    };
    const std::string in = graph_label(m_in, "in_0_");
    const std::string out = graph_label(m_out, "out_1_");
    // Nodes come first, in the order in which the ports are routed, then the edges. Names and
    // edges are compared literally, so a change in spacing or order fails the test.
    const std::string graph = "digraph FAIL {\n" + in + ";\n" + out + ";\n" + in + " -> " + out + ";\n}\n";
    EXPECT_EQ(read("re_network_check_lab0.log"), graph);
    check();
    // The second run must add a complete graph after the first one and leave the first as it was.
    EXPECT_EQ(read("re_network_check_lab0.log"), graph + graph);
}

// With the dump setting on (read once per process: this test runs in its
// own, see u2b2_generic_verbose.cmake) a network that passes is written too,
// as graph PASS, and nothing is warned.
TEST_F(U2b2GenericNetworkCheck, DumpSettingWritesAPassingNetwork) {
    // Skips unless the process was started with the setting. Turning it on here could come too
    // late, since the value is read once and may already have been read.
    if (!cfg_is_on("u2b2_generic_dump_re_network_check", false)) {
        GTEST_SKIP() << "runs with u2b2_generic_dump_network.ini";
    }
    make(true);
    set_uid("lab0");
    check();
    EXPECT_TRUE(warnings().empty());
    const auto graph_label = [&](DEV_GLOBAL_ID gid, const char* port) {
        std::string name = route_info()->get_re_name(gid);
        for (char& c : name) c = c == ':' ? '_' : c;
        return name + "_" + port;
    };
    const std::string in = graph_label(m_in, "in_0_");
    const std::string out = graph_label(m_out, "out_1_");
    // The nodes and the edge are the same as for a failed network; the word after "digraph" tells
    // the two outcomes apart.
    EXPECT_EQ(read("re_network_check_lab0.log"),
              "digraph PASS {\n" + in + ";\n" + out + ";\n" + in + " -> " + out + ";\n}\n");
}

// Without a UID the warnings still go out, but no graph is written.
TEST_F(U2b2GenericNetworkCheck, WithoutUidNoGraphIsWritten) {
    make(false);
    check();
    const std::vector<std::string> lines = warnings();
    // One warning for the port and no summary, because the summary points to a file that is not
    // written here.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("has no fanouts"), std::string::npos);
    bool said = false;
    // The notice does not start with "Warning", so it has to be looked for in the whole capture.
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        said = said || line.text == "The configuration has no UID value: the RE network graph is not written";
    }
    EXPECT_TRUE(said);
    // This is the name that an empty UID would produce.
    EXPECT_FALSE(std::ifstream("re_network_check_.log").good());
}

// The hop's rows set their attributes along their paths below the
// instance: an empty path is the instance itself, a missing child stops at
// the deepest instance reached; ports of the reference block have empty
// block columns; an element that is no block port is the internal error.
TEST_F(U2b2GenericNetworkCheck, PathRowsSetAttributesBelowTheInstance) {
    make(true);
    // The blk_type column holds this string of the element's description, so the rows are built
    // from it and not from a fixed text.
    const std::string lcell = DMGR_UTILITY::get_current_device()
                                  ->get_basic_info()
                                  ->get_element_by_enum(DEV_ELEMENT_LCELL)
                                  ->get_string_data(static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(1));
    const std::string path = m_cwd.at("paths.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // Four cases and a trap: a row for the block itself, one for its child "cell", one whose path
    // goes on to a child that does not exist, and one for the hop from in[0] to itself. The last
    // row describes the hop backwards. It must not match, or it would overwrite 'mode' with
    // 'slow'.
    const std::string rows = "('" + lcell +
                             "', '', 'in[0]', '', 'out[1]', '', 'mode', 'fast'),"
                             "('" +
                             lcell +
                             "', '', 'in[0]', '', 'out[1]', 'cell', 'cmode', 'off'),"
                             "('" +
                             lcell +
                             "', '', 'in[0]', '', 'out[1]', 'cell/nowhere', 'cm2', 'b'),"
                             "('" +
                             lcell +
                             "', '', 'in[0]', '', 'in[0]', '', 'mode2', 'y'),"
                             "('" +
                             lcell + "', '', 'out[1]', '', 'in[0]', '', 'mode', 'slow')";
    const std::string script =
        "create table path_bcm_table (blk_type text, src_blk text, src_port text, dst_blk text, dst_port text,"
        "  bcm_path text, bcm_name text, bcm_value text);"
        "insert into path_bcm_table values " +
        rows + ";";
    ASSERT_EQ(sqlite3_exec(raw, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    SQL_DATABASE db(path, true, 0);
    const auto query = U2B2_GENERIC_TRANSLATOR_SQL::create_path_query(db);

    // "cell" is the sole child of "lab". The path 'cell/nowhere' therefore gets as far as "cell"
    // and no further.
    DBCM_DEVICE_BUILDER b;
    const std::int32_t root = b.add_node(-1, BCM("lab"), BCM("X0Y0"));
    const std::int32_t cell = b.add_node(root, BCM("cell"), BCM("cell"));
    b.add_custom_attribute(BCM("lab"), BCM("mode"), {BCM("slow"), BCM("fast")}, BCM("slow"));
    b.add_custom_attribute(BCM("lab"), BCM("mode2"), {BCM("x"), BCM("y")}, BCM("x"));
    b.add_custom_attribute(BCM("cell"), BCM("cmode"), {BCM("on"), BCM("off")}, BCM("on"));
    b.add_custom_attribute(BCM("cell"), BCM("cm2"), {BCM("a"), BCM("b")}, BCM("a"));
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    DBCM_CHIP chip(device.get());
    const DYGR_PLACE_INFO* place = m_device->get_die().get_place_info();
    // Looks up the hop in[0] -> out[1], which three of the five rows describe.
    U2B2_GENERIC_TRANSLATOR_SQL::check_path(chip.get_instance(root), DEV_ELEMENT_LCELL, m_in, m_out, place,
                                            route_info(), db, query);
    EXPECT_EQ(chip.get_instance(root).get_symbol(BCM("mode")), BCM("fast"));
    EXPECT_EQ(chip.get_instance(cell).get_symbol(BCM("cmode")), BCM("off"));
    // This value comes from the row with 'cell/nowhere': the attribute is set on the last instance
    // that could be reached.
    EXPECT_EQ(chip.get_instance(cell).get_symbol(BCM("cm2")), BCM("b"));
    // The row for in[0] -> in[0] must not apply to this hop. An attribute that nobody set reads as
    // null and not as its default "x".
    EXPECT_TRUE(chip.get_instance(root).get_symbol(BCM("mode2")).is_null());
    // A port paired with itself is looked up like any other hop and now picks up the row left out
    // before.
    U2B2_GENERIC_TRANSLATOR_SQL::check_path(chip.get_instance(root), DEV_ELEMENT_LCELL, m_in, m_in, place, route_info(),
                                            db, query);
    EXPECT_EQ(chip.get_instance(root).get_symbol(BCM("mode2")), BCM("y"));

    // A plain wire belongs to no block, so no block can be found for the source of this hop.
    const DEV_GLOBAL_ID wire = route_info()->get_gid(DEV_ELEMENT_H_WIRE, 0, 0, 0, 0);
    MSG_EXPECT_INTERNAL_ERROR_IN(U2B2_GENERIC_TRANSLATOR_SQL::check_path(chip.get_instance(root), DEV_ELEMENT_LCELL,
                                                                         wire, m_out, place, route_info(), db, query),
                                 "U2B2_GENERIC", "Could not find blc associated with re", UNIT);
}

// The walk from the block's top-level input: the hop from the start item to
// itself and the hop to the output get their path settings, the block its
// block settings once, the atom at the block its atom settings.
TEST_F(U2b2GenericNetworkCheck, WalkSetsPathBlockAndAtomSettings) {
    make(true);
    const std::string lcell = DMGR_UTILITY::get_current_device()
                                  ->get_basic_info()
                                  ->get_element_by_enum(DEV_ELEMENT_LCELL)
                                  ->get_string_data(static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(1));
    const std::string path = m_cwd.at("walk.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // One database holds the tables for all kinds of settings. The alignment table stays empty
    // because this walk does not leave block 0. The two block rows differ in their value: 'b' is
    // legal for its attribute, 'not_legal' is not.
    const std::string script =
        "create table path_bcm_table (blk_type text, src_blk text, src_port text, dst_blk text, dst_port text,"
        "  bcm_path text, bcm_name text, bcm_value text);"
        "insert into path_bcm_table values ('" +
        lcell +
        "', '', 'in[0]', '', 'in[0]', '', 'same', 'q'),"
        "  ('" +
        lcell +
        "', '', 'in[0]', '', 'out[1]', '', 'hop', 'y');"
        "create table atom_bcm_table (atom_type text, param_name text, param_type text, param_value text,"
        "  bcm_name text, bcm_type text, bcm_value text);"
        "insert into atom_bcm_table values ('WYVERNEL_FF', 'PM_RX_P1202', 'int', '0', 'atom_w', 'bitvec', '101');"
        "create table blk_bcm_table (blk_type text, bcm_name text, bcm_type text, bcm_value text);"
        "insert into blk_bcm_table values ('" +
        lcell +
        "', 'blk_mode', 'enum', 'b'),"
        "  ('" +
        lcell +
        "', 'blk_mode2', 'enum', 'not_legal');"
        "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);";
    ASSERT_EQ(sqlite3_exec(raw, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    SQL_DATABASE db(path, true, 0);

    DBCM_DEVICE_BUILDER b;
    // The names show where a value came from: "same" and "hop" from the path rows, "blk_mode" and
    // "blk_mode2" from the block rows, "atom_w" from the atom row.
    const std::int32_t root = b.add_node(-1, BCM("lab"), BCM("X0Y0"));
    b.add_custom_attribute(BCM("lab"), BCM("same"), {BCM("p"), BCM("q")}, BCM("p"));
    b.add_custom_attribute(BCM("lab"), BCM("hop"), {BCM("x"), BCM("y")}, BCM("x"));
    b.add_custom_attribute(BCM("lab"), BCM("blk_mode"), {BCM("a"), BCM("b")}, BCM("a"));
    b.add_custom_attribute(BCM("lab"), BCM("blk_mode2"), {BCM("a"), BCM("b")}, BCM("a"));
    b.add_direct_attribute(BCM("lab"), BCM("atom_w"), 3);
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    DBCM_CHIP chip(device.get());

    // The manager exists for the whole life of the netlist and its abstraction: it is created
    // before them and destroyed after the inner scope has ended.
    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    {
        CDB_ATOM_NETLIST atoms;
        auto* atom = new cdb_atom_test::TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0);
        atoms.add_node(atom, true);
        // Puts the atom at block 0, the block that the walk starts in. This is how the walk comes
        // to apply the atom's rows to this instance.
        atom->set_location(DEV_ELEMENT_ENUM{}, 0);  // block 0
        U2B2_NETLIST::CDB_NETLIST_ABSTRACTION abstraction(&atoms);
        // The configuration keeps a pointer to an object on this scope's stack, which is why it is
        // reset to null before the scope ends.
        m_config.set_netlist_abstraction(&abstraction);
        m_config.add_atom(atom->get_id());
        DBCM_INSTANCE instance = chip.get_instance(root);
        // The walk starts from ids in the routing tree, not from gids, so the input port is
        // translated through the cache.
        const int start = u2b2_get_blc_re_gid_to_cdb_re_routing_id_cache()->get_cdb_re_routing_id(m_in);
        // The same start item is given twice, and the results below must be the same as for a
        // single one.
        U2B2_GENERIC_TRANSLATOR_SQL::translate(&m_config, {start, start}, instance, 0,
                                               m_device->get_die().get_place_info(), route_info(), db);
        // Taken out while the netlist is still attached, since the fixture's configuration lives
        // on after this scope.
        m_config.remove_atom(atom->get_id());
        m_config.set_netlist_abstraction(nullptr);
    }
    U2B2_CFG_DB_MANAGER::destroy_instance();
    const DBCM_INSTANCE lab = chip.get_instance(root);
    // Set by the row in[0] -> in[0], so the start item is handled as a hop of its own before the
    // walk moves on.
    EXPECT_EQ(lab.get_symbol(BCM("same")), BCM("q"));
    EXPECT_EQ(lab.get_symbol(BCM("hop")), BCM("y"));
    EXPECT_EQ(lab.get_symbol(BCM("blk_mode")), BCM("b"));
    EXPECT_TRUE(lab.get_symbol(BCM("blk_mode2")).is_null());  // a value the attribute does not take
    EXPECT_EQ(lab.get_bitvec(BCM("atom_w")).to_string(), "101");
    // The value 'not_legal' leaves its attribute unset and is passed over without a warning.
    EXPECT_TRUE(warnings().empty());
}

// The name a block kind goes by in the tables (string datum 1, else 0).
std::string table_kind_name(DEV_ELEMENT_ENUM kind) {
    const DEV_ELEMENT_DESC* desc = DMGR_UTILITY::get_current_device()->get_basic_info()->get_element_by_enum(kind);
    const auto one = static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(1);
    // Not every kind is assumed to have string 1, so it is tested first and string 0 takes its
    // place when it is not valid.
    return desc->get_string_data(desc->is_valid_string_enum(one) ? one
                                                                 : static_cast<DEV_ELEMENT_DESC_STRING_DATA_ENUM>(0));
}

// A walk through nested blocks: the tile block P of tile (0, 0) holds logic
// cell C. The routing runs P's top-level input in[0] -> C's input in[1] ->
// C's output out[1] -> P's top-level output out[0] (the hops between the
// blocks are graph-1 edges of the listed die). Entering C makes C's
// instance ("cell") and kind current: its block settings and the hop inside
// it are C's; leaving it through out[1] returns to P's, whose hop from
// "<c>" out[1] to out[0] is looked up with C's relative path.
TEST(U2b2GenericTranslatorSqlWalk, WalkClimbsIntoAndOutOfNestedBlocks) {
    FIO_TEMP_WORKING_DIR cwd("u2b2_generic_nested_walk");
    auto outer = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    outer->m_block_kind = DYGR_ELEMENT_LOGIC_GROUP;
    // The four ports use the listed elements 0 to 3: P has 0 and 1, C has 2 and 3. The edges
    // between the blocks further down refer to these numbers.
    outer->m_ports = {{"in[0]", BLC_PORT_TYPE_IN, DEV_ELEMENT_LCELL, 0, true},
                      {"out[0]", BLC_PORT_TYPE_OUT, DEV_ELEMENT_LCELL, 1, true}};
    auto inner = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    inner->m_block_kind = DEV_ELEMENT_LCELL;
    inner->m_ports = {{"in[1]", BLC_PORT_TYPE_IN, DEV_ELEMENT_LCELL, 2, false},
                      {"out[1]", BLC_PORT_TYPE_OUT, DEV_ELEMENT_LCELL, 3, false}};
    // The hop inside C belongs to its template. P gets no such edge, because its input reaches its
    // output through C.
    inner->m_edges = {{0, 1}};
    DYGR_DIE_PARAMS params;
    params.m_x_extent = 1;
    params.m_y_extent = 1;
    // Without the hierarchy the blocks would have no parents, and there would be nothing to climb.
    params.m_place_hierarchy = true;
    for (int i = 0; i < 4; ++i) params.m_test_elements.push_back({DEV_ELEMENT_LCELL, 0, 0, i});
    // 0 -> 2 leads from P's input into C, and 3 -> 1 leads from C's output back to P's output.
    params.m_test_edges = {{0, 2, false, DYGR_GRAPH_TYPE_BLC}, {3, 1, false, DYGR_GRAPH_TYPE_BLC}};
    const DEV_GLOBAL_ID cell_block = 0;                         // logic cell 0 of the tile
    const DEV_GLOBAL_ID tile_block = params.m_lcells_per_tile;  // the tile block, after the cells
    params.m_block_instances = {{outer, tile_block}, {inner, cell_block}};
    DYGR_SCOPED_DEVICE dygr(params);
    const DYGR_ROUTE_INFO* ri = dygr.get_die().get_route_info();
    const DYGR_PLACE_INFO* place = dygr.get_die().get_place_info();
    // Checked first, since the rest of the test means nothing unless C really lies inside P.
    ASSERT_EQ(place->get_hierarchy_info()->get_parent_block(cell_block), tile_block);

    const DEV_GLOBAL_ID p_in = ri->get_block_icd_port_gid(tile_block, BLC_PORT_TYPE_IN, "in[0]");
    const DEV_GLOBAL_ID p_out = ri->get_block_icd_port_gid(tile_block, BLC_PORT_TYPE_OUT, "out[0]");
    const DEV_GLOBAL_ID c_in = ri->get_block_icd_port_gid(cell_block, BLC_PORT_TYPE_IN, "in[1]");
    const DEV_GLOBAL_ID c_out = ri->get_block_icd_port_gid(cell_block, BLC_PORT_TYPE_OUT, "out[1]");
    CDB_RE_ROUTING routing;
    const KSYM port = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>("DB_OPORT_DATAOUT");
    // One straight chain of four nodes. The id of the first one is kept as the start of the walk.
    const int start = routing.append_child(routing.insert_source(1, port, 0), p_in & 0x7FFFFFFFu);
    const int n_c_in = routing.append_child(start, c_in & 0x7FFFFFFFu);
    const int n_c_out = routing.append_child(n_c_in, c_out & 0x7FFFFFFFu);
    routing.append_child(n_c_out, p_out & 0x7FFFFFFFu);

    // C's relative path goes into the tables in lower case, so the instance name is lowered before
    // the rows are written.
    std::string c_name = place->get_subblock_info(cell_block)->get_instance_name();
    for (char& ch : c_name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::string outer_kind = table_kind_name(DYGR_ELEMENT_LOGIC_GROUP);
    const std::string inner_kind = table_kind_name(DEV_ELEMENT_LCELL);
    const std::string path = cwd.at("nested.db");
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    // Every row sets its attribute to 'y' with an empty path, that is, on the instance that is
    // current at the hop. The attribute's name alone then tells which row was used.
    const auto row = [](const std::string& kind, const std::string& src_blk, const char* src,
                        const std::string& dst_blk, const char* dst, const char* name) {
        return "('" + kind + "', '" + src_blk + "', '" + src + "', '" + dst_blk + "', '" + dst + "', '', '" + name +
               "', 'y')";
    };
    // Entering and leaving are looked up under P's kind, with C's name on the side where the port
    // is C's. The two "wrong" rows describe real hops under the wrong kind: the hop inside C as if
    // it were P's, and the way out as if it were C's. They would match if the walk changed its
    // current block too early or too late. The alignment row maps C's path to the instance "cell"
    // below "lab".
    const std::string script =
        "create table path_bcm_table (blk_type text, src_blk text, src_port text, dst_blk text, dst_port text,"
        "  bcm_path text, bcm_name text, bcm_value text);"
        "insert into path_bcm_table values " +
        row(outer_kind, "", "in[0]", c_name, "in[1]", "enter") + ", " +
        row(inner_kind, "", "in[1]", "", "out[1]", "inner") + ", " +
        row(outer_kind, c_name, "out[1]", "", "out[0]", "leave") + ", " +
        row(outer_kind, "", "in[1]", "", "out[1]", "wrong") + ", " +
        row(inner_kind, c_name, "out[1]", "", "out[0]", "wrong") +
        ";"
        "create table atom_bcm_table (atom_type text, param_name text, param_type text, param_value text,"
        "  bcm_name text, bcm_type text, bcm_value text);"
        "create table blk_bcm_table (blk_type text, bcm_name text, bcm_type text, bcm_value text);"
        "insert into blk_bcm_table values ('" +
        outer_kind + "', 'outer_mode', 'enum', 'y'), ('" + inner_kind +
        "', 'inner_mode', 'enum', 'y');"
        "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);"
        "insert into blc_bcm_alignment_table values ('lab', '" +
        c_name + "', 'cell');";
    ASSERT_EQ(sqlite3_exec(raw, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(raw);
    sqlite3_close(raw);
    SQL_DATABASE db(path, true, 0);

    DBCM_DEVICE_BUILDER b;
    const std::int32_t root = b.add_node(-1, BCM("lab"), BCM("X0Y0"));
    const std::int32_t cell = b.add_node(root, BCM("cell"), BCM("cell"));
    // "wrong" is declared on both blocks, so that a row matched by mistake sets something that the
    // checks can see.
    for (const char* name : {"enter", "leave", "outer_mode", "wrong"}) {
        b.add_custom_attribute(BCM("lab"), BCM(name), {BCM("n"), BCM("y")}, BCM("n"));
    }
    for (const char* name : {"inner", "inner_mode", "wrong"}) {
        b.add_custom_attribute(BCM("cell"), BCM(name), {BCM("n"), BCM("y")}, BCM("n"));
    }
    const std::unique_ptr<DBCM_DEVICE> device = b.build();
    DBCM_CHIP chip(device.get());

    U2B2_CFG_DB_MANAGER::get_or_create_instance();
    // The netlist stays empty: this test is about path and block settings, and the walk must get
    // by without any atoms.
    CDB_ATOM_NETLIST atoms;
    U2B2_NETLIST::CDB_NETLIST_ABSTRACTION abstraction(&atoms);
    U2B2_CONFIG config;
    config.set_netlist_abstraction(&abstraction);
    // No cache is published in this test. The walk gets its routing from here and its start as a
    // tree id.
    config.set_routing(&routing);
    DBCM_INSTANCE instance = chip.get_instance(root);
    // The instance and the block passed in must belong together: "lab" stands for the tile block
    // P, and from there the walk finds C's instance by itself.
    U2B2_GENERIC_TRANSLATOR_SQL::translate(&config, {start}, instance, tile_block, place, ri, db);
    // Detached before the manager is destroyed and before the locals go out of scope.
    config.set_netlist_abstraction(nullptr);
    U2B2_CFG_DB_MANAGER::destroy_instance();

    const DBCM_INSTANCE lab = chip.get_instance(root);
    const DBCM_INSTANCE c = chip.get_instance(cell);
    EXPECT_EQ(lab.get_symbol(BCM("outer_mode")), BCM("y"));
    EXPECT_EQ(lab.get_symbol(BCM("enter")), BCM("y"));
    // Neither value can come from P's rows, so both show that C's kind and C's instance were
    // current while the walk was inside it.
    EXPECT_EQ(c.get_symbol(BCM("inner_mode")), BCM("y"));
    EXPECT_EQ(c.get_symbol(BCM("inner")), BCM("y"));
    // Shows the way back: after out[1] the current instance is "lab" again, and the row is found
    // by C's relative path as its source.
    EXPECT_EQ(lab.get_symbol(BCM("leave")), BCM("y"));
    // Null means never set. A value "n" would not pass either, since it would mean that something
    // had been written.
    EXPECT_TRUE(lab.get_symbol(BCM("wrong")).is_null());
    EXPECT_TRUE(c.get_symbol(BCM("wrong")).is_null());
    EXPECT_TRUE(c.get_symbol(BCM("outer_mode")).is_null());
}

}  // namespace
