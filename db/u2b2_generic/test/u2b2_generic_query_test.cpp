/*
 * Tests the two query classes that answer mapping lookups: QUERY_IMPL_CDFI reads the tables of a
 * SQLite file, and QUERY_IMPL_IOSS walks the maps of an archive database. The fixture writes a
 * mapping file, opens it in m_db and passes m_db to a strict and a skipping query object. A call
 * gives a pointer to the answer, gives null for no answer, or raises an internal error. SQLite
 * answers live in a slot per thread and operation, so a kept pointer shows the latest answer;
 * archive answers point into the database itself.
 */
#include "db/u2b2_generic/u2b2_generic_query_impl.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <barrier>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace U2B2_GENERIC;

constexpr const char* UNIT = "db/u2b2_generic/u2b2_generic_query_impl";

KSYM bcm(const char* name) { return BCM_SYMBOL(name); }
KSYM param(const char* name) { return KSYM::use(KSYM::use_namespace("CGA_PARAM"), name); }
KSYM_PATH path(const char* text) { return UTILS::read_path(text, "/"); }

// VALUE wraps a variant that may be absent: std::in_place builds the content, and the index picks
// the alternative, 1 for a bit vector here and 0 for an enum symbol in symbol().
FULL_BCM_SETTING::VALUE bits(const char* text) {
    KTL_BOOL_VECTOR v;
    v = text;
    return FULL_BCM_SETTING::VALUE(std::in_place, std::in_place_index<1>, std::move(v));
}
FULL_BCM_SETTING::VALUE symbol(const char* text) {
    return FULL_BCM_SETTING::VALUE(std::in_place, std::in_place_index<0>, BCM_SYMBOL(text));
}

// A mapping file of every table the selects read, written with the SQLite C
// API; `unused_rows` false leaves blk_bcm_table empty.
std::string write_mapping_file(const FIO_TEMP_DIR& dir, bool unused_rows = true) {
    // The two forms have separate file names so that both can exist in one folder; creating the
    // tables a second time in the same file would fail.
    const std::string file = dir.at(unused_rows ? "map.db" : "map_no_unused.db");
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The rows are picked for the rules under test. P_MANY has two rows for value 1, none for 3,
    // and rows with an empty or unusable part for 2, 4 and 5. The BLC path DUP appears twice. "dq"
    // opens its entire range at index 0, and "ck" does not.
    std::string script =
        "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);"
        "insert into blc_bcm_alignment_table values ('top', 'X1', 'sub/blk'), ('top', 'X2', 'sub/blk2'),"
        "  ('top', 'DUP', 'a'), ('top', 'DUP', 'b');"
        "create table atom_bcm_table (param_accessor text, param_type text, param_value text, bcm_name text,"
        "  bcm_type text, bcm_value text);"
        "insert into atom_bcm_table values"
        "  ('P_MANY', 'UINT', '1', 'm1', 'bitvec', '01'), ('P_MANY', 'UINT', '1', 'other', 'enum', 'X'),"
        "  ('P_MANY', 'UINT', '2', 'm2', 'bitvec', ''), ('P_MANY', 'UINT', '4', 'm4', 'Enum', 'V'),"
        "  ('P_MANY', 'UINT', '5', '', 'enum', 'V'),"
        "  ('P_VALID', 'UINT', '', 'valid', 'bitvec', ''),"
        "  ('P_VALID_ENUM', 'ENUM', '', 'mode', 'enum', ''),"
        "  ('P_EMPTY', 'UINT', '', '', '', ''),"
        "  ('P_WRONG', 'UINT', '', 'w', 'enum', '');"
        "create table timing_port_map_table (atom_port_accessor text, atom_index text, map_entire_range text,"
        "  bcm_name text, register_map_type text, register_name text, sta_name text, data_clk_port_accessor text,"
        "  data_clk_port_index text, data_clk_register_name text);"
        "insert into timing_port_map_table values"
        "  ('dq', '0', 'true', 'data', '', '', '', '', '', ''), ('dq', '1', 'false', 'd1', '', '', '', '', '', ''),"
        "  ('dq', '2', 'false', '', '', '', '', '', '', ''),"
        "  ('ck', '0', 'false', 'c0', '', '', '', '', '', ''), ('em', '0', 'true', '', '', '', '', '', '', ''),"
        "  ('rg', '0', '', '', '1', 'r/r0', 'sta0', 'dq', '3', 'dr0'), ('rg', '1', '', '', '0', 'r1', 's1', '', '', "
        "''),"
        "  ('rg', '2', '', '', '3', 'r2', 's2', '', '', ''), ('rg', '3', '', '', '3', 'r3', '', '', '', '');"
        "create table blk_bcm_table (bcm_name text, bcm_type text, bcm_value_off text);";
    // This table has no block column, so its three settings are repeated for each BLC path of a
    // top block.
    if (unused_rows)
        script += "insert into blk_bcm_table values ('u1', 'enum', 'OFF'), ('u2', 'bitvec', '00'), ('u3', 'enum', '');";
    EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return file;
}

// Holds one open mapping file and two query objects. m_dir is declared before m_db, so the
// database is destroyed before the folder object. m_query raises errors for missing rows, while
// m_skipping, built with true, gives no answer for them.
class U2b2GenericCdfiQuery : public ::testing::Test {
  protected:
    void SetUp() override {
        m_dir.emplace("u2b2_generic_query");
        m_db.m_name = "lab";
        m_db.m_sql_db = std::make_unique<SQL_DATABASE>(write_mapping_file(*m_dir), true, 100000);
    }
    std::optional<FIO_TEMP_DIR> m_dir;
    DATABASE_IMPL_CDFI m_db;
    QUERY_IMPL_CDFI m_query{false};
    QUERY_IMPL_CDFI m_skipping{true};
};

// The attribute rules: the first row of the value decides; one row without
// the value may still infer it; no row infers all three parts.
TEST_F(U2b2GenericCdfiQuery, AttributesFollowTheRowsOrTheirInference) {
    struct CASE {
        const char* param;
        const char* type;
        const char* value;
        std::optional<FULL_BCM_SETTING> expected;  // none: no answer
    };
    const KSYM_PATH blk = path("sub/blk");
    // The parameter type is matched without regard to case, so "uint" finds the 'UINT' row. The
    // lone P_VALID row has no value and takes 7 under the name "valid". P_NONE has no row, so its
    // setting name is the parameter in lower case. An inferred enum turns the value into a symbol,
    // and an inferred UINT leaves it out.
    const CASE cases[] = {
        {"P_MANY", "UINT", "1", FULL_BCM_SETTING(PATH_AND_NAME(blk, "m1"), bits("01"))},  // first row, as-is
        {"P_MANY", "UINT", "2", std::nullopt},                                            // empty bcm value
        {"P_VALID", "uint", "7", FULL_BCM_SETTING(PATH_AND_NAME(blk, "valid"))},          // valid value, no value
        {"P_VALID_ENUM", "Enum", "FAST", FULL_BCM_SETTING(PATH_AND_NAME(blk, "mode"), symbol("FAST"))},
        {"P_EMPTY", "UINT", "3", std::nullopt},                                   // empty bcm name
        {"P_NONE", "UINT", "7", FULL_BCM_SETTING(PATH_AND_NAME(blk, "p_none"))},  // inferred, no value
        {"P_NONE", "enum", "FAST", FULL_BCM_SETTING(PATH_AND_NAME(blk, "p_none"), symbol("FAST"))},
    };
    for (const CASE& c : cases) {
        std::string value = c.value;
        const FULL_BCM_SETTING* answer =
            m_query.query_attribute(&m_db, bcm("top"), "X1", param(c.param), c.type, value);
        ASSERT_EQ(answer != nullptr, c.expected.has_value()) << c.param << " " << c.value;
        if (answer != nullptr) {
            EXPECT_EQ(*answer, *c.expected) << c.param << " " << c.value;
        }
    }

    struct ERROR_CASE {
        const char* blc;
        const char* param;
        const char* type;
        const char* value;
        std::string text;
    };
    // P_MANY has five rows and none for 3, so the inference from a lone row fails. For 4 the row's
    // own type 'Enum' has to match exactly, unlike the parameter type. For 5 the row matches but
    // names no setting. P_WRONG pairs a UINT with an enum row that has no value. X9 has no
    // alignment row, and DUP has two.
    const ERROR_CASE errors[] = {
        {"X1", "P_MANY", "UINT", "3", "mapping_data.size() == 1"},
        {"X1", "P_MANY", "UINT", "4", "Invalid bcm attribute type 'Enum'"},
        {"X1", "P_MANY", "UINT", "5", "Could not map parameter 'P_MANY' of type 'UINT' with value '5'."},
        {"X1", "P_WRONG", "UINT", "5", "Could not map parameter 'P_WRONG' of type 'UINT' with value '5'."},
        {"X1", "P_NONE", "bool", "1", "Cannot deduce default BCM type mapping for atom parameter type 'BOOL'."},
        {"X9", "P_MANY", "UINT", "1", "No mapping found for blc path 'X9' in top-cell 'top'."},
        {"DUP", "P_MANY", "UINT", "1", "bcm_path_data.size() == 1"},
    };
    for (const ERROR_CASE& err : errors) {
        std::string value = err.value;
        MSG_EXPECT_INTERNAL_ERROR_IN(
            m_query.query_attribute(&m_db, bcm("top"), err.blc, param(err.param), err.type, value), "U2B2_GENERIC",
            err.text, UNIT);
    }

    // skip_missing turns only the missing rows into no answer.
    std::string value = "7";
    // No setting type can be deduced from BOOL, yet no error is raised: with skipping on, the
    // missing rows settle the answer before the type matters.
    EXPECT_EQ(m_skipping.query_attribute(&m_db, bcm("top"), "X1", param("P_NONE"), "BOOL", value), nullptr);
    MSG_EXPECT_INTERNAL_ERROR_IN(m_skipping.query_attribute(&m_db, bcm("top"), "X9", param("P_NONE"), "UINT", value),
                                 "U2B2_GENERIC", "No mapping found for blc path 'X9' in top-cell 'top'.", UNIT);
    DATABASE_IMPL_IOSS other;
    MSG_EXPECT_INTERNAL_ERROR_IN(m_query.query_attribute(&other, bcm("top"), "X1", param("P_MANY"), "UINT", value),
                                 "U2B2_GENERIC", "db_impl", UNIT);
}

TEST_F(U2b2GenericCdfiQuery, PortsAndRegistersFollowTheRowsOfTheirIndex) {
    struct CASE {
        QUERY_IMPL_CDFI* query;
        const char* port;
        unsigned index;
        const char* expected;  // null: no answer
    };
    // "dq" has no row for index 5, but its row for index 0 has map_entire_range set, so the name
    // "data" gets the index and becomes "data[5]". The skipping query does not fall back to index
    // 0 and gives no answer.
    const CASE cases[] = {
        {&m_query, "dq", 0, "data[0]"},   // map_entire_range
        {&m_query, "dq", 1, "d1"},        // as-is
        {&m_query, "dq", 2, nullptr},     // empty bcm name
        {&m_query, "dq", 5, "data[5]"},   // the zero-index rule
        {&m_query, "em", 3, nullptr},     // zero-index rule, empty name
        {&m_skipping, "dq", 5, nullptr},  // per-index skip
        {&m_skipping, "zz", 0, nullptr},
    };
    for (const CASE& c : cases) {
        const PATH_AND_NAME* answer =
            c.query->query_port(&m_db, bcm("top"), "X1", bcm(c.port), c.index, U2B2_PORT_MAP_TYPE_TIMING);
        ASSERT_EQ(answer != nullptr, c.expected != nullptr) << c.port << c.index;
        if (answer != nullptr) {
            EXPECT_EQ(*answer, PATH_AND_NAME(path("sub/blk"), c.expected)) << c.port << c.index;
        }
    }
    // "ck" has a row at index 0 as well, but its map_entire_range is false, so nothing can be
    // derived for index 5.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        m_query.query_port(&m_db, bcm("top"), "X1", bcm("ck"), 5, U2B2_PORT_MAP_TYPE_TIMING), "U2B2_GENERIC",
        "Cannot map port 'ck' because the index '5' has no mapping and db_map_entire_range is false.", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(m_query.query_port(&m_db, bcm("top"), "X1", bcm("zz"), 0, U2B2_PORT_MAP_TYPE_TIMING),
                                 "U2B2_GENERIC", "Could not find mapping for port 'zz' with index '0'.", UNIT);
    // Checked before any select: the unknown BLC path is not reached.
    MSG_EXPECT_INTERNAL_ERROR_IN(
        m_query.query_port(&m_db, bcm("top"), "X9", bcm("dq"), 0, U2B2_PORT_MAP_TYPE_TOP_LEVEL), "U2B2_GENERIC",
        "type == U2B2_PORT_MAP_TYPE_TIMING", UNIT);

    // The type '1' and the clock index '3' are texts in the table and come back as numbers; both
    // register names are placed below "sub/blk", the block path of X1.
    const REGISTER_INFO* reg = m_query.query_register(&m_db, bcm("top"), "X1", bcm("rg"), 0);
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(reg->register_map_type, 1u);
    EXPECT_EQ(reg->register_name, PATH_AND_NAME(path("sub/blk"), "r/r0"));
    EXPECT_EQ(reg->sta_name, "sta0");
    EXPECT_EQ(reg->data_clk_port_accessor, "dq");
    EXPECT_EQ(reg->data_clk_port_index, 3u);
    EXPECT_EQ(reg->data_clk_register_name, PATH_AND_NAME(path("sub/blk"), "dr0"));
    // Type 0 marks a register that is not to be mapped, and "rg" 9 and "zz" have no row. "rg" 3
    // has the invalid type 3 but also an empty STA name, which settles it as no answer, while "rg"
    // 2 has a name and raises the error below.
    for (const auto& [port, index] : {std::pair("rg", 1), std::pair("rg", 3), std::pair("rg", 9), std::pair("zz", 0)}) {
        EXPECT_EQ(m_query.query_register(&m_db, bcm("top"), "X1", bcm(port), index), nullptr) << port << index;
    }
    MSG_EXPECT_INTERNAL_ERROR_IN(m_query.query_register(&m_db, bcm("top"), "X1", bcm("rg"), 2), "U2B2_GENERIC",
                                 "Cannot map port 'rg' because the index '2' has an invalid register_map_type: '3'.",
                                 UNIT);
}

// Blocks keep row order and duplicates; unused settings are one vector per
// BLC path, a repeated path replacing the earlier one.
TEST_F(U2b2GenericCdfiQuery, BlocksAndUnusedSettingsOfATopBlock) {
    const std::vector<KSYM_PATH>* blocks = m_query.query_blocks(&m_db, bcm("top"));
    ASSERT_NE(blocks, nullptr);
    EXPECT_EQ(*blocks, (std::vector<KSYM_PATH>{path("sub/blk"), path("sub/blk2"), path("a"), path("b")}));
    EXPECT_EQ(m_query.query_blocks(&m_db, bcm("other")), nullptr);

    const UNUSED_SETTINGS* unused = m_query.query_unused_settings(&m_db, bcm("top"));
    ASSERT_NE(unused, nullptr);
    // There are four alignment rows but three BLC paths, since DUP appears twice; its later row,
    // "b", gives the path of the settings expected below.
    ASSERT_EQ(unused->size(), 3u);
    // The row type chooses the alternative: 'enum' gives a symbol and 'bitvec' gives bits. The
    // empty off value of "u3" gives a setting without a value.
    const std::vector<FULL_BCM_SETTING> expected = {
        FULL_BCM_SETTING(PATH_AND_NAME(path("b"), "u1"), symbol("OFF")),
        FULL_BCM_SETTING(PATH_AND_NAME(path("b"), "u2"), bits("00")),
        FULL_BCM_SETTING(PATH_AND_NAME(path("b"), "u3")),
    };
    EXPECT_EQ(unused->at("DUP"), expected);
    EXPECT_EQ(unused->at("X2").front().attribute, PATH_AND_NAME(path("sub/blk2"), "u1"));
    EXPECT_EQ(m_query.query_unused_settings(&m_db, bcm("other")), nullptr);

    // An empty settings table answers nothing and leaves the slot alone.
    const UNUSED_SETTINGS* before = m_query.query_unused_settings(&m_db, bcm("top"));
    DATABASE_IMPL_CDFI empty;
    empty.m_sql_db = std::make_unique<SQL_DATABASE>(write_mapping_file(*m_dir, false), true, 0);
    EXPECT_EQ(m_query.query_unused_settings(&empty, bcm("top")), nullptr);
    // The slot still holds the three paths read from m_db, although the last call asked another
    // database and found no settings there.
    EXPECT_EQ(before->size(), 3u);
}

// An answer lives in the thread's slot: the next answer of the operation in
// the thread replaces it, a call without answer leaves it, and another
// thread's answers never reach it.
TEST_F(U2b2GenericCdfiQuery, AnswersLiveInThePerThreadSlot) {
    std::string one = "1";
    std::string seven = "7";
    // Both calls return the address of the thread's attribute slot, so the second one changes what
    // first shows from "m1" to "p_none". A caller that needs an answer beyond the next query has
    // to copy it.
    const FULL_BCM_SETTING* first = m_query.query_attribute(&m_db, bcm("top"), "X1", param("P_MANY"), "UINT", one);
    EXPECT_EQ(m_query.query_attribute(&m_db, bcm("top"), "X1", param("P_NONE"), "UINT", seven), first);
    EXPECT_EQ(first->attribute.name, BCM_SYMBOL("p_none"));
    // The row for value 2 has an empty bcm value, so the call gives no answer and the slot keeps
    // "p_none".
    std::string two = "2";
    EXPECT_EQ(m_query.query_attribute(&m_db, bcm("top"), "X1", param("P_MANY"), "UINT", two), nullptr);
    EXPECT_EQ(first->attribute.name, BCM_SYMBOL("p_none"));

    // The count has to equal the number of workers, or they would wait without end.
    std::barrier sync(2);
    const auto worker = [&](const char* name, std::string value, BCM_SYMBOL expected, bool* ok) {
        // The name is checked after both threads have asked. If they shared a slot, it would hold
        // one of the two names and the other worker would fail.
        const FULL_BCM_SETTING* mine = m_query.query_attribute(&m_db, bcm("top"), "X1", param(name), "UINT", value);
        sync.arrive_and_wait();  // both answered
        sync.arrive_and_wait();  // both looked again below
        *ok = mine != nullptr && mine->attribute.name == expected;
    };
    bool ok_a = false, ok_b = false;
    std::thread a(worker, "P_MANY", "1", BCM_SYMBOL("m1"), &ok_a);
    std::thread b(worker, "P_VALID", "3", BCM_SYMBOL("valid"), &ok_b);
    a.join();
    b.join();
    EXPECT_TRUE(ok_a);
    EXPECT_TRUE(ok_b);
    EXPECT_EQ(first->attribute.name, BCM_SYMBOL("p_none"));
}

// The archive form walks its maps and answers into the database.
TEST(U2b2GenericIossQuery, LookupsWalkTheMapsKeyByKey) {
    DATABASE_IMPL_IOSS db;
    const KSYM top = bcm("top");
    // The parameter P gets both settings, one with a value and one without, so that an exact hit
    // can be told from the fallback entry.
    const FULL_BCM_SETTING fast(PATH_AND_NAME(KSYM_PATH(), "mode"), symbol("FAST"));
    const FULL_BCM_SETTING bare(PATH_AND_NAME(KSYM_PATH(), "mode"));
    db.m_attributes[top]["X1"][param("P")]["FAST"] = fast;
    db.m_attributes[top]["X1"][param("P")][""] = bare;
    db.m_attributes[top]["X1"][param("Q")]["ON"] = fast;
    db.m_ports[top]["X1"][bcm("dq")][3][U2B2_PORT_MAP_TYPE_TOP_LEVEL] = PATH_AND_NAME(KSYM_PATH(), "pad");
    // Indexing creates an empty entry, which lets the test tell "found but empty" from "not
    // found".
    db.m_blocks[top];
    db.m_unused_attributes[top]["X1"].push_back(bare);
    QUERY_IMPL_IOSS query(false);

    struct CASE {
        const char* blc;
        const char* param;
        const char* value;
        const FULL_BCM_SETTING* expected;
    };
    // The expected answers are addresses of entries in db, so the comparison shows that the query
    // hands out the entry itself and no copy. Such an answer is valid as long as the entry is in
    // the database.
    const CASE cases[] = {
        {"X1", "P", "FAST", &db.m_attributes[top]["X1"][param("P")]["FAST"]},
        {"X1", "P", "SLOW", &db.m_attributes[top]["X1"][param("P")][""]},  // the empty value
        {"X1", "Q", "OFF", nullptr},                                       // no empty value
        {"X1", "R", "ON", nullptr},
        {"X2", "P", "FAST", nullptr},
    };
    for (const CASE& c : cases) {
        std::string value = c.value;
        EXPECT_EQ(query.query_attribute(&db, top, c.blc, param(c.param), "ENUM", value), c.expected) << c.value;
    }
    std::string value = "FAST";
    EXPECT_EQ(query.query_attribute(&db, bcm("other"), "X1", param("P"), "ENUM", value), nullptr);

    EXPECT_EQ(query.query_port(&db, top, "X1", bcm("dq"), 3, U2B2_PORT_MAP_TYPE_TOP_LEVEL),
              &db.m_ports[top]["X1"][bcm("dq")][3][U2B2_PORT_MAP_TYPE_TOP_LEVEL]);
    // The type and the index are keys like the others: the top-level entry at index 3 answers
    // neither a timing query nor index 4.
    EXPECT_EQ(query.query_port(&db, top, "X1", bcm("dq"), 3, U2B2_PORT_MAP_TYPE_TIMING), nullptr);
    EXPECT_EQ(query.query_port(&db, top, "X1", bcm("dq"), 4, U2B2_PORT_MAP_TYPE_TOP_LEVEL), nullptr);
    EXPECT_EQ(query.query_register(&db, top, "X1", bcm("dq"), 3), nullptr);
    EXPECT_EQ(query.query_blocks(&db, top), &db.m_blocks[top]);  // found, also when empty
    EXPECT_EQ(query.query_blocks(&db, bcm("other")), nullptr);
    EXPECT_EQ(query.query_unused_settings(&db, top), &db.m_unused_attributes[top]);
    EXPECT_EQ(query.query_unused_settings(&db, bcm("other")), nullptr);

    DATABASE_IMPL_CDFI cdfi;
    // The archive query refuses a database of the SQLite form, and a null pointer ends in the same
    // error.
    MSG_EXPECT_INTERNAL_ERROR_IN(query.query_blocks(&cdfi, top), "U2B2_GENERIC", "db_impl", UNIT);
    MSG_EXPECT_INTERNAL_ERROR_IN(query.query_blocks(nullptr, top), "U2B2_GENERIC", "db_impl", UNIT);
}

// The reasons each answer and miss writes, with the verbose setting on
// (read once at load: a process of its own, see u2b2_generic_verbose.cmake).
TEST_F(U2b2GenericCdfiQuery, VerboseReasonsNameTheirKeys) {
    if (std::getenv("DD_SETTINGS_FILE") == nullptr) GTEST_SKIP() << "runs with u2b2_generic_verbose.ini";
    // The loop keeps the last line of this module, which is the reason of the latest query, since
    // the captured lines are not cleared in between.
    const auto last_line = []() -> std::string {
        std::string text;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "U2B2_GENERIC") text = line.text;
        }
        return text;
    };
    std::string one = "1", two = "2";
    m_query.query_attribute(&m_db, bcm("top"), "X1", param("P_MANY"), "UINT", one);
    EXPECT_EQ(last_line(),
              "SQL DB parameter query -- atom:'lab' top_block:'top' blc_path:'X1' atom_param:'P_MANY' "
              "atom_param_type:'UINT' atom_param_value:'1' -- using DB as-is");
    m_query.query_attribute(&m_db, bcm("top"), "X1", param("P_MANY"), "UINT", two);
    EXPECT_EQ(last_line(),
              "SQL DB parameter query -- atom:'lab' top_block:'top' blc_path:'X1' atom_param:'P_MANY' "
              "atom_param_type:'UINT' atom_param_value:'2' -- skipping due to empty bcm value");
    // Index 5 has no row of its own, so the reason has to name the zero-index rule.
    m_query.query_port(&m_db, bcm("top"), "X1", bcm("dq"), 5, U2B2_PORT_MAP_TYPE_TIMING);
    EXPECT_EQ(last_line(),
              "SQL DB port query -- atom:'lab' top_block:'top' blc_path:'X1' atom_port:'dq' index:'5' -- inferring "
              "because map_entire_range (based on zero index)");
    m_query.query_register(&m_db, bcm("top"), "X1", bcm("rg"), 1);
    EXPECT_EQ(last_line(),
              "SQL DB register query -- atom:'lab' top_block:'top' blc_path:'X1' atom_port:'rg' index:'1' -- skip "
              "register mapping because marked dont-map");
    m_query.query_unused_settings(&m_db, bcm("other"));
    EXPECT_EQ(last_line(), "SQL DB top-cell query -- atom:'lab' top_block:'other' -- unused query is empty");

    DATABASE_IMPL_IOSS db;
    db.m_attributes[bcm("top")]["X1"][param("P")][""] = FULL_BCM_SETTING(PATH_AND_NAME(KSYM_PATH(), "m"));
    QUERY_IMPL_IOSS ioss(false);
    std::string slow = "SLOW";
    ioss.query_attribute(&db, bcm("top"), "X1", param("P"), "ENUM", slow);
    EXPECT_EQ(last_line(), "JSON PDB -- Found atom_param:'P' by using empty atom_param_value");
    // m_ports is empty, so the walk already fails at the outermost key, the top block, and the
    // reason names 'top' rather than the BLC path or the port.
    ioss.query_port(&db, bcm("top"), "X1", bcm("dq"), 0, U2B2_PORT_MAP_TYPE_TIMING);
    EXPECT_EQ(last_line(), "JSON PDB -- Failed to find key 'top' in map");
}

}  // namespace
