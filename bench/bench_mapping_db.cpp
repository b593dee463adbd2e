// The SQLite mapping files: what the in-memory copy and the keyed selects
// cost against the SQLite C API alone.
//
// N = --size (default 1000000) lookups; the copied file holds N / 10000 MB
// of rows (100 MB at the default size). Each benchmark times its loop
// against the C API doing the same work in the same iteration and reports
// the ratio:
//   - BM_mapping_db_copy: SQL_DATABASE's in-memory copy of the file against
//     opening both connections and one sqlite3_backup_step alone;
//   - BM_mapping_db_select_cached: N keyed selects through one prepared
//     wrapper (reset, bind, step, convert) against one prepared statement
//     of the C API;
//   - BM_mapping_db_select_prepared_per_call: N keyed selects, each
//     preparing its select first (as the mapping queries do), against the
//     C API preparing per call too.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bench/dd_bench.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

using CLOCK = std::chrono::steady_clock;
using U2B2_GENERIC::SQL_DATABASE;
using TO = U2B2_GENERIC::UTILS::CONVERT_TO_STRING;
using FROM = U2B2_GENERIC::UTILS::CONVERT_FROM_STRING;
using ROW = std::tuple<std::string, unsigned, bool>;
using KEY = std::tuple<std::string>;

constexpr unsigned KEYS = 1000;
const char* const SELECT = "select bcm_name, bcm_value, bcm_value_off from blk_bcm_table where blk_type= ?";

double seconds(CLOCK::duration d) { return std::chrono::duration<double>(d).count(); }

// A mapping file of about `megabytes` MB: rows spread over KEYS block types,
// indexed by type as the installed files are.
const std::string& mapping_file(std::size_t megabytes) {
    static const FIO_TEMP_DIR s_dir("bench_mapping_db");
    static const std::string s_path = [&] {
        const std::string path = s_dir.at("map.db");
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "pragma journal_mode=off; pragma synchronous=off; create table blk_bcm_table (blk_type text, "
                     "bcm_name text, bcm_type text, bcm_value text, bcm_value_off text); begin",
                     nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "insert into blk_bcm_table values (?, ?, 'uint', ?, 'true')", -1, &insert, nullptr);
        const std::string padding(80, 'p');
        const std::size_t rows = megabytes * 1024 * 1024 / 110;
        for (std::size_t i = 0; i < rows; ++i) {
            const std::string type = "BLK" + std::to_string(i % KEYS);
            const std::string name = padding + std::to_string(i);
            const std::string value = std::to_string(i);
            sqlite3_bind_text(insert, 1, type.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, value.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "commit; create index blk_type_index on blk_bcm_table (blk_type)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    return s_path;
}

// A small file for the selects: ten rows per key.
const std::string& select_file() {
    static const FIO_TEMP_DIR s_dir("bench_mapping_db_select");
    static const std::string s_path = [] {
        const std::string path = s_dir.at("map.db");
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        std::string script =
            "create table blk_bcm_table (blk_type text, bcm_name text, bcm_type text, bcm_value text, "
            "bcm_value_off text); begin;";
        for (unsigned i = 0; i < KEYS * 10; ++i) {
            script += "insert into blk_bcm_table values ('BLK" + std::to_string(i % KEYS) + "', 'name" +
                      std::to_string(i) + "', 'uint', '" + std::to_string(i) + "', 'true');";
        }
        script += "commit; create index blk_type_index on blk_bcm_table (blk_type);";
        sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    return s_path;
}

// The C API's keyed select on a prepared statement: the rows as the wrapper builds them.
std::size_t raw_select(sqlite3_stmt* stmt, const std::string& key, std::vector<ROW>& rows) {
    rows.clear();
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        const char* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                          static_cast<unsigned>(std::strtoul(value, nullptr, 10)),
                          std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))) == "true");
    }
    return rows.size();
}

void BM_mapping_db_copy(benchmark::State& state) {
    const std::size_t megabytes = std::max<std::size_t>(1, dd_bench_size(1000000) / 10000);
    const std::string& path = mapping_file(megabytes);
    double ours = 0, raw = 0;
    for (auto _ : state) {
        const CLOCK::time_point t0 = CLOCK::now();
        { const SQL_DATABASE db(path, true, 0); }
        const CLOCK::time_point t1 = CLOCK::now();
        sqlite3* source = nullptr;
        sqlite3* memory = nullptr;
        sqlite3_open_v2(path.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(":memory:", &memory);
        sqlite3_backup* backup = sqlite3_backup_init(memory, "main", source, "main");
        sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        sqlite3_close(source);
        sqlite3_close(memory);
        const CLOCK::time_point t2 = CLOCK::now();
        ours += seconds(t1 - t0);
        raw += seconds(t2 - t1);
    }
    state.counters["megabytes"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    state.counters["ratio_to_backup"] = ours / raw;
}

void BM_mapping_db_select_cached(benchmark::State& state) {
    const std::size_t n = dd_bench_size(1000000);
    const SQL_DATABASE db(select_file(), true, 0);
    auto query = db.create_singular_table_query<ROW, KEY>("blk_bcm_table", {"bcm_name", "bcm_value", "bcm_value_off"},
                                                          {"blk_type"}, TO(), FROM());
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.m_db, SELECT, -1, &stmt, nullptr);
    std::vector<std::string> keys;
    for (unsigned i = 0; i < KEYS; ++i) keys.push_back("BLK" + std::to_string(i));
    double ours = 0, raw = 0;
    std::vector<ROW> rows;
    for (auto _ : state) {
        std::size_t found = 0;
        const CLOCK::time_point t0 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) found += db.execute_query(query, KEY(keys[i % KEYS])).size();
        const CLOCK::time_point t1 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) found += raw_select(stmt, keys[i % KEYS], rows);
        const CLOCK::time_point t2 = CLOCK::now();
        benchmark::DoNotOptimize(found);
        ours += seconds(t1 - t0);
        raw += seconds(t2 - t1);
    }
    sqlite3_finalize(stmt);
    state.counters["ratio_to_c_api"] = ours / raw;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void BM_mapping_db_select_prepared_per_call(benchmark::State& state) {
    const std::size_t n = dd_bench_size(1000000);
    const SQL_DATABASE db(select_file(), true, 0);
    std::vector<std::string> keys;
    for (unsigned i = 0; i < KEYS; ++i) keys.push_back("BLK" + std::to_string(i));
    double ours = 0, raw = 0;
    std::vector<ROW> rows;
    for (auto _ : state) {
        std::size_t found = 0;
        const CLOCK::time_point t0 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) {
            auto query = db.create_singular_table_query<ROW, KEY>(
                "blk_bcm_table", {"bcm_name", "bcm_value", "bcm_value_off"}, {"blk_type"}, TO(), FROM());
            found += db.execute_query(query, KEY(keys[i % KEYS])).size();
        }
        const CLOCK::time_point t1 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) {
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(db.m_db, SELECT, -1, &stmt, nullptr);
            found += raw_select(stmt, keys[i % KEYS], rows);
            sqlite3_finalize(stmt);
        }
        const CLOCK::time_point t2 = CLOCK::now();
        benchmark::DoNotOptimize(found);
        ours += seconds(t1 - t0);
        raw += seconds(t2 - t1);
    }
    state.counters["ratio_to_c_api"] = ours / raw;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

}  // namespace

BENCHMARK(BM_mapping_db_copy)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_mapping_db_select_cached)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_mapping_db_select_prepared_per_call)->Unit(benchmark::kMillisecond)->Iterations(1);

DD_BENCH_MAIN();
