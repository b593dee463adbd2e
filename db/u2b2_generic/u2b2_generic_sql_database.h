// Read-only SQLite mapping files and single-table selects over them.
//
//     SQL_DATABASE db(path, /*in_memory=*/true, 100000);
//     auto q = db.create_singular_table_query<std::tuple<std::string, unsigned>, std::tuple<std::string>>(
//         "blk_bcm_table", {"bcm_name", "bcm_value"}, {"blk_type"}, UTILS::CONVERT_TO_STRING(),
//         UTILS::CONVERT_FROM_STRING());
//     for (const auto& [name, value] : db.execute_query(q, std::tuple<std::string>("LAB"))) ...;
//
// Key values are always bound as parameters, never written into the select
// text. Every column is read as text and converted by FROM; a NULL column
// reads as the empty text.
//
// Header only: the clock and routing translators instantiate these classes
// too, so failures report under the including library's module tag with the
// source unit "db/u2b2_generic/u2b2_generic_sql_database". What the file
// itself makes fail is the read error naming it ("Cannot read <file>: ...",
// see db/u2b2/u2b2_read_error.h): a missing file, a path that is no regular
// file (a FIFO would block the open, a device never end), an open or the
// in-memory copy that fails, a select of a table or column the file lacks,
// and a step that ends on anything but SQLITE_DONE, so a busy, damaged or
// exhausted database never reads as "no rows". Broken arguments of the
// callers stay internal errors.
#pragma once

#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "db/u2b2/u2b2_read_error.h"
#include "db/u2b2_generic/u2b2_generic_check.h"
#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_open.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "platform/zoltra/zoltra_sqlite3_wrapper.h"

namespace U2B2_GENERIC {

inline constexpr const char* SQL_DATABASE_SOURCE_UNIT = "db/u2b2_generic/u2b2_generic_sql_database";

// One prepared select. Movable, not copyable; valid only while the
// SQL_DATABASE that prepared it is alive.
template <typename RESULT, typename KEYS, typename TO, typename FROM>
class SQL_QUERY_WRAPPER {
  public:
    explicit SQL_QUERY_WRAPPER(sqlite3_stmt* stmt) noexcept : m_stmt(stmt) {}
    SQL_QUERY_WRAPPER(SQL_QUERY_WRAPPER&& other) noexcept : m_stmt(std::exchange(other.m_stmt, nullptr)) {}
    SQL_QUERY_WRAPPER& operator=(SQL_QUERY_WRAPPER&& other) noexcept {
        if (this != &other) {
            ::sqlite3_finalize(m_stmt);
            m_stmt = std::exchange(other.m_stmt, nullptr);
        }
        return *this;
    }
    SQL_QUERY_WRAPPER(const SQL_QUERY_WRAPPER&) = delete;
    SQL_QUERY_WRAPPER& operator=(const SQL_QUERY_WRAPPER&) = delete;
    virtual ~SQL_QUERY_WRAPPER() { ::sqlite3_finalize(m_stmt); }

    sqlite3_stmt* m_stmt = nullptr;
};

class SQL_DATABASE {
  public:
    // Opens `path` read-only; with `in_memory` the whole file is copied into
    // an in-memory database in one backup step and the file is closed again.
    SQL_DATABASE(const std::string& path, bool in_memory, int busy_timeout_ms) : m_path(path) {
        m_db = nullptr;
        if (!FIO_FILE_SYSTEM::exists(path)) fail_open(ZOLTRA::fmt_sprintf("Cannot find database: %s", path.c_str()));
        // Only a regular file is opened: SQLite would wait on a FIFO's open.
        std::string why;
        const int fd = fio_open_regular(path.c_str(), &why);
        if (fd < 0) fail_open("Unable to open db: " + why);
        ::close(fd);
        if (!in_memory) {
            const int rc = SQLITE3_ZOLTRA_WRAPPER::sqlite3_open_read_only(path.c_str(), &m_db);
            if (rc != SQLITE_OK) fail_open("Unable to open db");
            ::sqlite3_busy_timeout(m_db, busy_timeout_ms);
            return;
        }
        sqlite3* source = nullptr;
        if (SQLITE3_ZOLTRA_WRAPPER::sqlite3_open_read_only(path.c_str(), &source) != SQLITE_OK) {
            SQLITE3_ZOLTRA_WRAPPER::sqlite3_close_even_busy(source);
            fail_open("Unable to open db");
        }
        ::sqlite3_busy_timeout(source, busy_timeout_ms);
        if (::sqlite3_open(":memory:", &m_db) != SQLITE_OK) {
            SQLITE3_ZOLTRA_WRAPPER::sqlite3_close_even_busy(source);
            fail_open("Unable to open db");
        }
        if (sqlite3_backup* backup = ::sqlite3_backup_init(m_db, "main", source, "main")) {
            ::sqlite3_backup_step(backup, -1);
            ::sqlite3_backup_finish(backup);
        }
        for (sqlite3* db : {m_db, source}) {
            if (::sqlite3_errcode(db) != SQLITE_OK) {
                const std::string text = ZOLTRA::fmt_sprintf("In memory load failed on the memory db [%d]: %s",
                                                             ::sqlite3_extended_errcode(db), ::sqlite3_errmsg(db));
                SQLITE3_ZOLTRA_WRAPPER::sqlite3_close_even_busy(source);
                fail_open(text);
            }
        }
        close_logged(source);
    }
    SQL_DATABASE(const SQL_DATABASE&) = delete;
    SQL_DATABASE& operator=(const SQL_DATABASE&) = delete;
    virtual ~SQL_DATABASE() { close_logged(m_db); }

    // Prepares "select <columns> from <table>[ where k1 = ? and ... kn= ?]".
    // The columns must match RESULT and the keys KEYS, in number and order.
    template <typename RESULT, typename KEYS, typename TO, typename FROM>
    SQL_QUERY_WRAPPER<RESULT, KEYS, TO, FROM> create_singular_table_query(const std::string& table,
                                                                          const std::vector<std::string>& columns,
                                                                          const std::vector<std::string>& keys,
                                                                          const TO& /*to*/,
                                                                          const FROM& /*from*/) const {
        if (table.empty() || columns.empty()) fail("Invalid arguments! Can't be empty!");
        if (columns.size() != std::tuple_size_v<RESULT> || keys.size() != std::tuple_size_v<KEYS>) {
            fail("Column and key lists do not match the result and key tuples");
        }
        std::string sql = "select " + join(columns, ", ") + " from " + table;
        if (!keys.empty()) sql += " where " + join(keys, " = ? and ") + "= ?";
        sqlite3_stmt* stmt = nullptr;
        if (::sqlite3_prepare_v2(m_db, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
            ::sqlite3_finalize(stmt);
            read_failed(ZOLTRA::fmt_sprintf("SQLite query error [%d]: %s (%s)", ::sqlite3_extended_errcode(m_db),
                                            ::sqlite3_errmsg(m_db), sql.c_str()));
        }
        return SQL_QUERY_WRAPPER<RESULT, KEYS, TO, FROM>(stmt);
    }

    // Runs the select once with `keys` bound: every matching row, none when
    // nothing matches. A step that fails is the read error naming the file.
    template <typename RESULT, typename KEYS, typename TO, typename FROM>
    std::vector<RESULT> execute_query(SQL_QUERY_WRAPPER<RESULT, KEYS, TO, FROM>& query, const KEYS& keys) const {
        sqlite3_stmt* stmt = query.m_stmt;
        ::sqlite3_reset(stmt);
        if constexpr (std::tuple_size_v<KEYS> != 0) fill_query<0, TO, KEYS>(keys, TO(), stmt);
        std::vector<RESULT> rows;
        int rc = SQLITE_OK;
        while ((rc = ::sqlite3_step(stmt)) == SQLITE_ROW) {
            rows.push_back(
                create_tuple<RESULT, FROM>(FROM(), stmt, std::make_index_sequence<std::tuple_size_v<RESULT>>()));
        }
        if (rc != SQLITE_DONE) {
            const std::string text =
                ZOLTRA::fmt_sprintf("SQLite step error [%d]: %s (%s)", ::sqlite3_extended_errcode(m_db),
                                    ::sqlite3_errmsg(m_db), ::sqlite3_sql(stmt));
            ::sqlite3_reset(stmt);
            read_failed(text);
        }
        return rows;
    }

    // Binds key element I at parameter I + 1, then the following ones.
    template <std::size_t I, typename TO, typename KEY_TUPLE>
    void fill_query(const KEY_TUPLE& keys, const TO& to, sqlite3_stmt* stmt) const {
        const std::string text = to(std::get<I>(keys));
        const int rc = ::sqlite3_bind_text(stmt, static_cast<int>(I) + 1, text.c_str(), -1, SQLITE_TRANSIENT);
        if (rc != SQLITE_OK) {
            fail(ZOLTRA::fmt_sprintf("SQLite bind error [%d]: %s (%s)", ::sqlite3_extended_errcode(m_db),
                                     ::sqlite3_errmsg(m_db), ::sqlite3_sql(stmt)));
        }
        if constexpr (I + 1 < std::tuple_size_v<KEY_TUPLE>) fill_query<I + 1, TO, KEY_TUPLE>(keys, to, stmt);
    }

    // One RESULT from the current row, element I from column I.
    template <typename RESULT, typename FROM, std::size_t... I>
    RESULT create_tuple(const FROM& from, sqlite3_stmt* stmt, std::index_sequence<I...> /*columns*/) const {
        RESULT row;
        (from(column_text(stmt, static_cast<int>(I)), std::get<I>(row)), ...);
        return row;
    }

    sqlite3* m_db = nullptr;
    // The file the database was opened from (named by its read errors).
    std::string m_path;

  private:
    static std::string_view column_text(sqlite3_stmt* stmt, int column) {
        const unsigned char* text = ::sqlite3_column_text(stmt, column);
        if (text == nullptr) return {};
        return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(::sqlite3_column_bytes(stmt, column))};
    }

    static std::string join(const std::vector<std::string>& parts, const char* separator) {
        std::string text;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (i != 0) text += separator;
            text += parts[i];
        }
        return text;
    }

    static void close_logged(sqlite3* db) {
        if (SQLITE3_ZOLTRA_WRAPPER::sqlite3_close_even_busy(db) != SQLITE_OK) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "IO rule SQLite db was not closed properly.");
        }
    }

    [[noreturn]] static void fail(const std::string& text) { U2B2_GENERIC_FAIL_TAGGED(SQL_DATABASE_SOURCE_UNIT, text); }
    [[noreturn]] void read_failed(const std::string& text) const { u2b2_read_failed(m_path, text); }
    // A failed open closes what it opened first, so nothing leaks when the
    // error is caught.
    [[noreturn]] void fail_open(const std::string& text) {
        SQLITE3_ZOLTRA_WRAPPER::sqlite3_close_even_busy(std::exchange(m_db, nullptr));
        read_failed(text);
    }
};

}  // namespace U2B2_GENERIC
