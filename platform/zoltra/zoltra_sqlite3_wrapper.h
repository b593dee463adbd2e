// The suite's SQLite helpers: a read-only open and a close that succeeds
// while statements are still prepared on the connection.
//
//     sqlite3* db = nullptr;
//     if (SQLITE3_ZOLTRA_WRAPPER::sqlite3_open_read_only(path.c_str(), &db) != SQLITE_OK) ...;
//     ...
//     SQLITE3_ZOLTRA_WRAPPER::sqlite3_close_even_busy(db);
//
// Inline, so that only the libraries that include it link SQLite.
#pragma once

#include <sqlite3.h>

namespace SQLITE3_ZOLTRA_WRAPPER {

// Opens `path` read-only into *db and returns the SQLite result code. On a
// failed open *db may still hold a handle (SQLite hands one out for its error
// message); the caller closes it as any other.
inline int sqlite3_open_read_only(const char* path, sqlite3** db) {
    return ::sqlite3_open_v2(path, db, SQLITE_OPEN_READONLY, nullptr);
}

// Finalizes every statement still prepared on `db`, then closes it. A null
// handle is a no-op.
inline int sqlite3_close_even_busy(sqlite3* db) {
    if (db == nullptr) return SQLITE_OK;
    while (sqlite3_stmt* stmt = ::sqlite3_next_stmt(db, nullptr)) ::sqlite3_finalize(stmt);
    return ::sqlite3_close_v2(db);
}

}  // namespace SQLITE3_ZOLTRA_WRAPPER
