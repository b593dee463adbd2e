/*
 * Runs the SQL mapping database against real SQLite files built in a temporary folder. The usual
 * path is that write_mapping_file creates the file, SQL_DATABASE opens it,
 * create_singular_table_query prepares a select for one table, and execute_query binds a key tuple
 * and returns the rows as a vector of tuples. The row and key tuple types run parallel to the
 * column and key name lists. Failures are compared by their text, so the expected strings pin the
 * path, the SQLite code and the statement. The last test leaves SQL mostly aside and checks how
 * file names are chosen from process-wide settings, which it undoes at its end.
 */
#include "db/u2b2_generic/u2b2_generic_sql_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_fwd.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using U2B2_GENERIC::SQL_DATABASE;
using TO = U2B2_GENERIC::UTILS::CONVERT_TO_STRING;
using FROM = U2B2_GENERIC::UTILS::CONVERT_FROM_STRING;
using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;

constexpr const char* UNIT = "db/u2b2_generic/u2b2_generic_sql_database";

// A mapping file written with the SQLite C API: a block table of three rows
// (one with a NULL value) and an alignment table with two key columns.
std::string write_mapping_file(const FIO_TEMP_DIR& dir, const std::string& name) {
    const std::string path = dir.at(name);
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The cells are chosen for the converters: 'x7' is not a number, 'TRUE' and '1' are near
    // misses of 'true', and one value is NULL. The order counts too: lab_mode comes before lab_en
    // in the expected rows, and blk_bcm_table is created first, which gives it page 2, the page a
    // later test damages.
    const char* script =
        "create table blk_bcm_table (blk_type text, bcm_name text, bcm_type text, bcm_value text, bcm_value_off text);"
        "insert into blk_bcm_table values ('LAB', 'lab_mode', 'uint', '12', 'true');"
        "insert into blk_bcm_table values ('LAB', 'lab_en', 'bool', 'x7', 'TRUE');"
        "insert into blk_bcm_table values ('DSP', 'dsp_mode', 'uint', NULL, '1');"
        "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);"
        "insert into blc_bcm_alignment_table values ('top', 'a/b', 'x//y');"
        "insert into blc_bcm_alignment_table values ('top', 'NONE', 'z');";
    // sqlite3_exec runs the statements one after the other and stops at the first error, so this
    // one result covers the whole script.
    EXPECT_EQ(sqlite3_exec(db, script, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return path;
}

using BLK_ROW = std::tuple<std::string, unsigned, bool>;
using BLK_KEY = std::tuple<std::string>;

// Covers no key, one key and two keys. Were the last key below pasted into the text instead of
// bound, the condition would end in "blc_path= '' or '1'='1'" and return both rows instead of
// none.
TEST(U2b2GenericSqlDatabase, SelectTextsNameTheirKeysAsBoundParameters) {
    FIO_TEMP_DIR dir("u2b2_generic_sql");
    SQL_DATABASE db(write_mapping_file(dir, "map.db"), true, 100000);
    // An empty key tuple goes with an empty key list and leaves out the where clause. There is
    // then no key to convert, so the key converter's place can hold FROM() as well.
    auto none = db.create_singular_table_query<std::tuple<std::string, std::string, std::string>, std::tuple<>>(
        "blc_bcm_alignment_table", {"top_level_bcm", "blc_path", "bcm_path"}, {}, FROM(), FROM());
    auto one = db.create_singular_table_query<BLK_ROW, BLK_KEY>(
        "blk_bcm_table", {"bcm_name", "bcm_value", "bcm_value_off"}, {"blk_type"}, TO(), FROM());
    // Keys and columns need not be strings: here a symbol and a string are turned into text for
    // binding, and the column is read back as a path.
    auto two = db.create_singular_table_query<std::tuple<KSYM_PATH>, std::tuple<KSYM, std::string>>(
        "blc_bcm_alignment_table", {"bcm_path"}, {"top_level_bcm", "blc_path"}, TO(), FROM());
    // sqlite3_sql gives the statement as it was prepared, with each ? still in place, so the text
    // shows that no key value was written into it.
    EXPECT_STREQ(sqlite3_sql(none.m_stmt), "select top_level_bcm, blc_path, bcm_path from blc_bcm_alignment_table");
    EXPECT_STREQ(sqlite3_sql(one.m_stmt),
                 "select bcm_name, bcm_value, bcm_value_off from blk_bcm_table where blk_type= ?");
    // The spacing is part of the expected text: a key followed by another is written "name = ? and
    // ", the last one "name= ?".
    EXPECT_STREQ(sqlite3_sql(two.m_stmt),
                 "select bcm_path from blc_bcm_alignment_table where top_level_bcm = ? and blc_path= ?");

    EXPECT_EQ(db.execute_query(none, std::tuple<>()).size(), 2u);
    const KSYM top = KSYM::use(BCM::get_namespace_symbol(), "top");
    const auto paths = db.execute_query(two, std::tuple<KSYM, std::string>(top, "a/b"));
    ASSERT_EQ(paths.size(), 1u);
    // The expected path comes from read_path on the stored text, so the test needs no view of its
    // own on what the empty part in "x//y" becomes.
    EXPECT_EQ(std::get<0>(paths[0]), U2B2_GENERIC::UTILS::read_path("x//y", "/"));
    // A key that holds SQL text is only a value that matches nothing.
    EXPECT_TRUE(db.execute_query(two, std::tuple<KSYM, std::string>(top, "' or '1'='1")).empty());
}

// Rebinding returns only the second key's rows; "true" alone is true, a
// non-number is 0 and a NULL column reads as the empty text.
TEST(U2b2GenericSqlDatabase, RowsConvertPerColumnAndFollowTheLatestKeys) {
    FIO_TEMP_DIR dir("u2b2_generic_sql");
    SQL_DATABASE db(write_mapping_file(dir, "map.db"), true, 100000);
    auto query = db.create_singular_table_query<BLK_ROW, BLK_KEY>(
        "blk_bcm_table", {"bcm_name", "bcm_value", "bcm_value_off"}, {"blk_type"}, TO(), FROM());
    // The row ('lab_mode', '12', 'true') becomes 12 and true, while ('lab_en', 'x7', 'TRUE')
    // becomes 0 and false. The vector comparison also fixes the row order, which is the order of
    // insertion.
    EXPECT_EQ(db.execute_query(query, BLK_KEY("LAB")),
              (std::vector<BLK_ROW>{{"lab_mode", 12u, true}, {"lab_en", 0u, false}}));
    // The same prepared statement runs again, so rows or bindings left over from "LAB" would show
    // up here. The NULL value gives 0 and '1' gives false.
    EXPECT_EQ(db.execute_query(query, BLK_KEY("DSP")), (std::vector<BLK_ROW>{{"dsp_mode", 0u, false}}));
    // A key without rows is an ordinary empty answer, not an error.
    EXPECT_TRUE(db.execute_query(query, BLK_KEY("NOPE")).empty());

    auto texts = db.create_singular_table_query<std::tuple<std::string>, BLK_KEY>("blk_bcm_table", {"bcm_value"},
                                                                                  {"blk_type"}, TO(), FROM());
    // Read as a string, the NULL column can be told from bad digits: it is the empty text, whereas
    // the unsigned column above gives 0 for both.
    EXPECT_EQ(db.execute_query(texts, BLK_KEY("DSP")), (std::vector<std::tuple<std::string>>{{""}}));
}

// The in-memory form is a copy: the file can go once the database is open.
TEST(U2b2GenericSqlDatabase, InMemoryCopyOutlivesItsFile) {
    FIO_TEMP_DIR dir("u2b2_generic_sql");
    const std::string path = write_mapping_file(dir, "map.db");
    SQL_DATABASE db(path, true, 100000);
    std::filesystem::remove(path);
    // Prepared only after the removal, so both the table definition and the rows have to come from
    // the copy.
    auto query = db.create_singular_table_query<std::tuple<std::string>, BLK_KEY>("blk_bcm_table", {"bcm_name"},
                                                                                  {"blk_type"}, TO(), FROM());
    EXPECT_EQ(db.execute_query(query, BLK_KEY("DSP")), (std::vector<std::tuple<std::string>>{{"dsp_mode"}}));
}

// What the file makes fail (a missing file, one that does not open or copy,
// a select of a column it lacks) is the read error naming the file; broken
// arguments of a caller stay internal errors under the including library's
// tag and the header's unit.
TEST(U2b2GenericSqlDatabase, FileFailuresAreReadErrorsAndBadArgumentsInternalErrors) {
    FIO_TEMP_DIR dir("u2b2_generic_sql");
    const std::string good = write_mapping_file(dir, "map.db");
    // This file exists and is regular, so it passes the checks on the path and fails only when
    // SQLite looks for its header.
    const std::string text = dir.write("text.db", std::string(8192, 'x'));
    const std::string missing = dir.at("missing.db");
    // Turns the outcome into a string so that a call that throws nothing fails with a readable
    // difference. Exceptions of other types are not caught and fail the test by themselves.
    const auto read_error = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            return std::string(e.what());
        }
        return std::string("no read error");
    };
    EXPECT_EQ(read_error([&] { SQL_DATABASE(missing, true, 0); }),
              "Cannot read " + missing + ": Cannot find database: " + missing);
    // A directory is turned down before SQLite reports anything, hence a message without an SQLite
    // code.
    EXPECT_EQ(read_error([&] { SQL_DATABASE(dir.string(), false, 0); }),
              "Cannot read " + dir.string() + ": Unable to open db: it is a directory, not a regular file");
    // Code 26 is SQLITE_NOTADB.
    EXPECT_EQ(read_error([&] { SQL_DATABASE(text, true, 0); }),
              "Cannot read " + text + ": In memory load failed on the memory db [26]: file is not a database");

    SQL_DATABASE db(good, true, 0);
    using ROW = std::tuple<std::string>;
    // The extra parentheses keep the commas of the template arguments and brace lists from
    // splitting the call into several macro arguments.
    MSG_EXPECT_INTERNAL_ERROR_IN((db.create_singular_table_query<ROW, BLK_KEY>("", {"a"}, {"k"}, TO(), FROM())),
                                 DD_MODULE_TAG, "Invalid arguments! Can't be empty!", UNIT);
    // The unknown column shows up while the query is created, since that is when the statement is
    // prepared; execute_query is not needed to find it.
    EXPECT_EQ(read_error([&] {
                  db.create_singular_table_query<ROW, BLK_KEY>("blk_bcm_table", {"nope"}, {"blk_type"}, TO(), FROM());
              }),
              "Cannot read " + good +
                  ": SQLite query error [1]: no such column: nope (select nope from blk_bcm_table where blk_type= ?)");
}

// A step that ends on anything but "done" is an internal error, never an
// empty answer: a busy file and a damaged table page.
TEST(U2b2GenericSqlDatabase, StepErrorsAreNotEmptyAnswers) {
    FIO_TEMP_DIR dir("u2b2_generic_sql");
    const std::string path = write_mapping_file(dir, "map.db");
    {
        // Opened without the in-memory copy, because only a database that still reads the file can
        // meet another connection's lock.
        SQL_DATABASE db(path, false, 0);
        // Prepared before the lock is taken: preparing reads the table definitions from the file,
        // so under the lock it would fail here and not in the step.
        auto query = db.create_singular_table_query<std::tuple<std::string>, BLK_KEY>("blk_bcm_table", {"bcm_name"},
                                                                                      {"blk_type"}, TO(), FROM());
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, "begin exclusive", nullptr, nullptr, nullptr), SQLITE_OK);
        try {
            db.execute_query(query, BLK_KEY("LAB"));
            ADD_FAILURE() << "a locked file read as an answer";
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            // Code 5 is SQLITE_BUSY, raised by the step, and the message ends with the statement
            // that was running.
            EXPECT_EQ(std::string(e.what()),
                      "Cannot read " + path +
                          ": SQLite step error [5]: database is locked (select bcm_name from blk_bcm_table where "
                          "blk_type= ?)");
        }
        sqlite3_exec(writer, "rollback", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        // The query that failed is run again once the lock is gone, so a failed step must leave
        // the statement usable. Both LAB rows come back.
        EXPECT_EQ(db.execute_query(query, BLK_KEY("LAB")).size(), 2u);
    }
    // Page 2 is the block table's root: an invalid page type damages it.
    int page_size = 0;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        // The page size is asked from the file, not assumed, as it decides where page 2 begins.
        sqlite3_prepare_v2(raw, "pragma page_size", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        page_size = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
    }
    {
        // Opening for both in and out keeps the contents; out alone would empty the file.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        // Pages count from 1, so page 2 starts one page size into the file: with 4096-byte pages
        // the junk covers bytes 4096 to 4111. The first of them is the page type.
        file.seekp(page_size);
        const std::string junk(16, '\xFF');
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    // Loading and preparing still succeed, since the copy moves pages without interpreting them
    // and the table definitions sit on page 1. The damage is met only when the step reads the
    // table.
    SQL_DATABASE db(path, true, 0);
    auto query = db.create_singular_table_query<std::tuple<std::string>, BLK_KEY>("blk_bcm_table", {"bcm_name"},
                                                                                  {"blk_type"}, TO(), FROM());
    try {
        db.execute_query(query, BLK_KEY("LAB"));
        ADD_FAILURE() << "a damaged page read as an answer";
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        const std::string expected =
            "Cannot read " + path + ": SQLite step error [11]: database disk image is malformed";
        // rfind with position 0 finds the text only at the very start, so this is a prefix test;
        // whatever follows the SQLite message is left open.
        EXPECT_EQ(std::string(e.what()).rfind(expected, 0), 0u) << e.what();
    }
}

// The mapping files live in the device-level folder; the SQLite file may
// come from a custom folder instead, where it must exist. A missing device
// file is found only when it is opened.
TEST(U2b2GenericSqlDatabase, MappingFileNamesFollowTheDeviceFolderOrTheCustomFolder) {
    using U2B2_GENERIC::DATABASE_IMPL_CDFI;
    using U2B2_GENERIC::DATABASE_IMPL_IOSS;
    FIO_TEMP_DIR ddb("u2b2_generic_ddb"), custom("u2b2_generic_custom");
    setenv("DD_DDB_DATA_DIR", ddb.string().c_str(), 1);
    const KSYM lab = KSYM::use(BCM::get_namespace_symbol(), "lab");
    // The symbol's text is the start of each name: "lab" gives lab_atom2bcm_map.json, and the
    // archive name goes without an extension.
    EXPECT_EQ(DATABASE_IMPL_IOSS::get_json_filename(DEV_DEVICE_SYN_J300, lab), ddb.at("lab_atom2bcm_map.json"));
    EXPECT_EQ(DATABASE_IMPL_IOSS::get_pdb_filename(DEV_DEVICE_SYN_J300, lab), ddb.at("lab_atom2bcm_map"));
    const std::string device_file = DATABASE_IMPL_CDFI::get_sql_filename(DEV_DEVICE_SYN_J300, lab);
    EXPECT_EQ(device_file, ddb.at("u2b2_generic_lab_sql.db"));
    EXPECT_THROW(SQL_DATABASE(device_file, true, 0), MSG_READ_ERROR_EXCEPTION);

    // From here on the custom folder is asked first. It is still empty, so the lookup itself
    // fails, unlike the device folder's, which returned a name for a file that did not exist.
    cfg_set_value("u2b2_generic_sql_json_db_custom_path", custom.string());
    MSG_EXPECT_INTERNAL_ERROR_IN(DATABASE_IMPL_CDFI::get_sql_filename(DEV_DEVICE_SYN_J300, lab), "U2B2_GENERIC",
                                 "FIO_FILE_SYSTEM::exists(full_custom_path)",
                                 "db/u2b2_generic/u2b2_generic_database_impl");
    const std::string written = write_mapping_file(custom, "u2b2_generic_lab_sql.db");
    EXPECT_EQ(DATABASE_IMPL_CDFI::get_sql_filename(DEV_DEVICE_SYN_J300, lab), written);
    // Both settings belong to the process, so they are taken back lest later tests look in folders
    // that are gone.
    cfg_clear_value("u2b2_generic_sql_json_db_custom_path");
    unsetenv("DD_DDB_DATA_DIR");
}

}  // namespace
