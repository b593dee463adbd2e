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
//     C API preparing per call too;
//   - BM_mapping_db_query_attribute: QUERY_IMPL_CDFI::query_attribute on N
//     atom parameters (its two selects prepared per query) against the same
//     two selects done with the C API alone, prepared per call
//     (ratio_to_c_api) and on statements prepared once (ratio_to_cached);
//   - BM_mapping_db_query_ioss: N QUERY_IMPL_IOSS::query_attribute lookups
//     against the same chain of finds on the database's own maps.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "bench/dd_bench.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "db/u2b2_generic/u2b2_generic_query_impl.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "platform/fio/test/fio_temp_dir.h"

namespace {

using CLOCK = std::chrono::steady_clock;
using U2B2_GENERIC::SQL_DATABASE;
using TO = U2B2_GENERIC::UTILS::CONVERT_TO_STRING;
using FROM = U2B2_GENERIC::UTILS::CONVERT_FROM_STRING;
using ROW = std::tuple<std::string, unsigned, bool>;
using KEY = std::tuple<std::string>;

// Used both to spread rows over types when the files are built and as the modulus of the lookups,
// so each key searched for exists.
constexpr unsigned KEYS = 1000;
// The column order must match ROW and the column indices read in raw_select.
const char* const SELECT = "select bcm_name, bcm_value, bcm_value_off from blk_bcm_table where blk_type= ?";

double seconds(CLOCK::duration d) { return std::chrono::duration<double>(d).count(); }

// A mapping file of about `megabytes` MB: rows spread over KEYS block types,
// indexed by type as the installed files are.
const std::string& mapping_file(std::size_t megabytes) {
    // Both statics are set up on the first call and last until the program exits; the directory
    // comes first because the path's initializer uses it. The size is read only on that first
    // call, so a later call with another size gets the same file.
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
        // Estimates 110 bytes per row, so a target of 100 MB gives 953250 rows. The size is
        // therefore approximate, and the copy benchmark reports the real one from the file.
        const std::size_t rows = megabytes * 1024 * 1024 / 110;
        for (std::size_t i = 0; i < rows; ++i) {
            // Rows 0, 1000, 2000 and so on share the type BLK0, so the rows of one type are
            // scattered through the table instead of lying together.
            const std::string type = "BLK" + std::to_string(i % KEYS);
            const std::string name = padding + std::to_string(i);
            const std::string value = std::to_string(i);
            // SQLITE_TRANSIENT makes SQLite take its own copy of the text, and -1 makes it read up
            // to the terminator.
            sqlite3_bind_text(insert, 1, type.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, value.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before new values can be bound to
            // it; without this, the binds of the next row would be refused.
            sqlite3_reset(insert);
        }
        // sqlite3_close refuses to close a connection that still has unfinalized statements, so
        // this must come first.
        sqlite3_finalize(insert);
        // Creating the index after the load builds it once over the finished table instead of
        // updating it on every insert.
        sqlite3_exec(db, "commit; create index blk_type_index on blk_bcm_table (blk_type)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    return s_path;
}

// A small file for the selects: ten rows per key.
const std::string& select_file() {
    // Static for the same reason as in mapping_file: the file is built once and shared by both
    // select benchmarks.
    static const FIO_TEMP_DIR s_dir("bench_mapping_db_select");
    static const std::string s_path = [] {
        const std::string path = s_dir.at("map.db");
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        std::string script =
            "create table blk_bcm_table (blk_type text, bcm_name text, bcm_type text, bcm_value text, "
            "bcm_value_off text); begin;";
        // Makes 10000 rows; row 1003, for example, is ('BLK3', 'name1003', 'uint', '1003',
        // 'true'). The whole script runs in a single sqlite3_exec, with the inserts inside one
        // transaction.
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
    // Clearing keeps the vector's capacity, so after the first calls the row storage is reused
    // rather than allocated again.
    rows.clear();
    // Resetting on entry lets the same function serve a statement left finished by the previous
    // call and one just prepared, for which the reset does nothing.
    sqlite3_reset(stmt);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        // The columns are stored as text, so the number is parsed here. The pointer stays valid
        // only until the next step or reset, which is why the row is copied out at once. No column
        // may be NULL; the file builder writes all of them.
        const char* value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                          static_cast<unsigned>(std::strtoul(value, nullptr, 10)),
                          std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2))) == "true");
    }
    return rows.size();
}

void BM_mapping_db_copy(benchmark::State& state) {
    // The default 1000000 gives 100 MB and 50000 gives 5 MB. Sizes below 10000 divide to 0 and are
    // raised to 1 MB.
    const std::size_t megabytes = std::max<std::size_t>(1, dd_bench_size(1000000) / 10000);
    const std::string& path = mapping_file(megabytes);
    double ours = 0, raw = 0;
    for (auto _ : state) {
        // The inner braces destroy the database before t1 is taken, so closing it is charged to
        // this side, just as the two sqlite3_close calls are charged to the other.
        const CLOCK::time_point t0 = CLOCK::now();
        { const SQL_DATABASE db(path, true, 0); }
        const CLOCK::time_point t1 = CLOCK::now();
        sqlite3* source = nullptr;
        sqlite3* memory = nullptr;
        sqlite3_open_v2(path.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(":memory:", &memory);
        sqlite3_backup* backup = sqlite3_backup_init(memory, "main", source, "main");
        // A page count of -1 copies all remaining pages in one step.
        sqlite3_backup_step(backup, -1);
        // The backup must be finished before either connection closes, since it still refers to
        // both.
        sqlite3_backup_finish(backup);
        sqlite3_close(source);
        sqlite3_close(memory);
        const CLOCK::time_point t2 = CLOCK::now();
        // Times are summed over the iterations and divided once at the end, so the ratio is that
        // of the totals, not a mean of ratios. A value above 1 means the wrapper took longer.
        ours += seconds(t1 - t0);
        raw += seconds(t2 - t1);
    }
    state.counters["megabytes"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
    state.counters["ratio_to_backup"] = ours / raw;
}

void BM_mapping_db_select_cached(benchmark::State& state) {
    const std::size_t n = dd_bench_size(1000000);
    // The C API statement below is prepared on this object's own connection, so both sides read
    // the same data.
    const SQL_DATABASE db(select_file(), true, 0);
    // Prepared once, outside the timing. The column list follows ROW's member order and the key
    // list follows KEY's.
    auto query = db.create_singular_table_query<ROW, KEY>("blk_bcm_table", {"bcm_name", "bcm_value", "bcm_value_off"},
                                                          {"blk_type"}, TO(), FROM());
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db.m_db, SELECT, -1, &stmt, nullptr);
    // Key texts are formatted beforehand so that building them isn't timed.
    std::vector<std::string> keys;
    for (unsigned i = 0; i < KEYS; ++i) keys.push_back("BLK" + std::to_string(i));
    double ours = 0, raw = 0;
    std::vector<ROW> rows;
    for (auto _ : state) {
        std::size_t found = 0;
        const CLOCK::time_point t0 = CLOCK::now();
        // Each key matches ten rows, so n = 1000000 lookups add 10000000 to found. Constructing
        // KEY copies the key string, and that copy is part of the wrapper's measured cost.
        for (std::size_t i = 0; i < n; ++i) found += db.execute_query(query, KEY(keys[i % KEYS])).size();
        const CLOCK::time_point t1 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) found += raw_select(stmt, keys[i % KEYS], rows);
        const CLOCK::time_point t2 = CLOCK::now();
        benchmark::DoNotOptimize(found);
        ours += seconds(t1 - t0);
        raw += seconds(t2 - t1);
    }
    // Must happen before db goes out of scope, because the statement belongs to its connection.
    sqlite3_finalize(stmt);
    state.counters["ratio_to_c_api"] = ours / raw;
    // Counts the n lookups of one side, while the iteration time the library reports spans both
    // loops. The comparison between them is in the ratio counter.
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
            // The query lives for a single pass of the loop, so its teardown is timed too,
            // matching the sqlite3_finalize in the loop below.
            auto query = db.create_singular_table_query<ROW, KEY>(
                "blk_bcm_table", {"bcm_name", "bcm_value", "bcm_value_off"}, {"blk_type"}, TO(), FROM());
            found += db.execute_query(query, KEY(keys[i % KEYS])).size();
        }
        const CLOCK::time_point t1 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) {
            // Prepare, run and finalize all stay inside the timed loop. Finalizing on each pass
            // also keeps statements from piling up on the connection.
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

// The parameter file of the queries: PARAMS parameters of four enumerated
// values each, at BLC paths of one top block, both tables indexed by key.
constexpr unsigned PARAMS = 1000;
// Divides PARAMS evenly, so a given parameter is always looked up with the same block path:
// parameter 234 goes with path 34.
constexpr unsigned BLC_PATHS = 100;

const std::string& query_file() {
    static const FIO_TEMP_DIR s_dir("bench_mapping_db_query");
    static const std::string s_path = [] {
        const std::string path = s_dir.at("map.db");
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        std::string script =
            "create table blc_bcm_alignment_table (top_level_bcm text, blc_path text, bcm_path text);"
            "create table atom_bcm_table (param_accessor text, param_type text, param_value text, bcm_name text, "
            "bcm_type text, bcm_value text); begin;";
        for (unsigned b = 0; b < BLC_PATHS; ++b) {
            // Block path X7 under 'top' maps to 'sub/blk7', so a path lookup yields exactly one
            // row.
            script += "insert into blc_bcm_alignment_table values ('top', 'X" + std::to_string(b) + "', 'sub/blk" +
                      std::to_string(b) + "');";
        }
        for (unsigned p = 0; p < PARAMS; ++p) {
            for (unsigned v = 0; v < 4; ++v) {
                // Parameter 5 with value 2 becomes ('P5', 'ENUM', 'V2', 'mode5', 'enum', 'S2').
                // With four values each, the table holds 4000 rows, four per accessor.
                script += "insert into atom_bcm_table values ('P" + std::to_string(p) + "', 'ENUM', 'V" +
                          std::to_string(v) + "', 'mode" + std::to_string(p) + "', 'enum', 'S" + std::to_string(v) +
                          "');";
            }
        }
        // The first index covers both equality terms of BCM_PATH_SELECT, the second the single
        // term of PARAM_SELECT, so neither select has to scan its table.
        script +=
            "commit; create index blc_index on blc_bcm_alignment_table (top_level_bcm, blc_path);"
            "create index param_index on atom_bcm_table (param_accessor);";
        sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return path;
    }();
    return s_path;
}

const char* const BCM_PATH_SELECT =
    "select bcm_path from blc_bcm_alignment_table where top_level_bcm = ? and blc_path= ?";
// Filters by accessor alone, so it returns the rows of all four values; picking the wanted value
// is left to the caller.
const char* const PARAM_SELECT =
    "select param_type, param_value, bcm_name, bcm_type, bcm_value from atom_bcm_table where param_accessor= ?";

// The two selects of one attribute query on given statements: the block
// path's text and every parameter row's five texts.
std::size_t raw_attribute_selects(sqlite3_stmt* path_stmt, sqlite3_stmt* param_stmt, const std::string& blc,
                                  const std::string& param, std::vector<std::string>& texts) {
    // One vector collects the results of both selects. With query_file's data a call returns 21
    // texts: one block path plus four rows of five columns.
    texts.clear();
    sqlite3_reset(path_stmt);
    sqlite3_bind_text(path_stmt, 1, "top", -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(path_stmt, 2, blc.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(path_stmt) == SQLITE_ROW) {
        texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(path_stmt, 0)));
    }
    sqlite3_reset(param_stmt);
    sqlite3_bind_text(param_stmt, 1, param.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(param_stmt) == SQLITE_ROW) {
        // The bound must equal the number of columns in PARAM_SELECT.
        for (int c = 0; c < 5; ++c)
            texts.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(param_stmt, c)));
    }
    return texts.size();
}

void BM_mapping_db_query_attribute(benchmark::State& state) {
    using namespace U2B2_GENERIC;
    const std::size_t n = dd_bench_size(1000000);
    DATABASE_IMPL_CDFI db;
    db.m_name = "bench";
    // Attached directly to the database object, which owns it through the unique_ptr. The third
    // argument and flag match the other benchmarks' use of this class.
    db.m_sql_db = std::make_unique<SQL_DATABASE>(query_file(), true, 0);
    QUERY_IMPL_CDFI query(false);
    // The same name as the top_level_bcm text written by query_file; a different one would match
    // no block path.
    const KSYM top = BCM_SYMBOL("top");
    std::vector<std::string> blcs, param_texts, values;
    std::vector<KSYM> params;
    for (unsigned b = 0; b < BLC_PATHS; ++b) blcs.push_back("X" + std::to_string(b));
    for (unsigned p = 0; p < PARAMS; ++p) {
        param_texts.push_back("P" + std::to_string(p));
        // Parameters are kept in two parallel forms with equal indices: symbols for
        // query_attribute and plain text for the C API binds.
        params.push_back(KSYM::use(KSYM::use_namespace("CGA_PARAM"), param_texts.back()));
    }
    for (unsigned v = 0; v < 4; ++v) values.push_back("V" + std::to_string(v));
    // Borrowed from the database, which keeps ownership. Statements prepared on it must be
    // finalized before db is destroyed.
    sqlite3* raw = db.m_sql_db->m_db;
    sqlite3_stmt* cached_path = nullptr;
    sqlite3_stmt* cached_param = nullptr;
    sqlite3_prepare_v2(raw, BCM_PATH_SELECT, -1, &cached_path, nullptr);
    sqlite3_prepare_v2(raw, PARAM_SELECT, -1, &cached_param, nullptr);
    double ours = 0, per_call = 0, cached = 0;
    std::vector<std::string> texts;
    for (auto _ : state) {
        std::size_t found = 0;
        const CLOCK::time_point t0 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) {
            // The three moduli walk the inputs together: i = 1234 asks for V2 at X34 on P234. The
            // combinations repeat every 1000 lookups.
            std::string value = values[i % 4];
            // Adds 1 for a non-null result, whereas the raw loops add the number of texts. The
            // total only keeps the work observable and isn't a check that the sides agree.
            found += query.query_attribute(&db, top, blcs[i % BLC_PATHS], params[i % PARAMS], "ENUM", value) != nullptr;
        }
        const CLOCK::time_point t1 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) {
            sqlite3_stmt* path_stmt = nullptr;
            sqlite3_stmt* param_stmt = nullptr;
            sqlite3_prepare_v2(raw, BCM_PATH_SELECT, -1, &path_stmt, nullptr);
            sqlite3_prepare_v2(raw, PARAM_SELECT, -1, &param_stmt, nullptr);
            found += raw_attribute_selects(path_stmt, param_stmt, blcs[i % BLC_PATHS], param_texts[i % PARAMS], texts);
            sqlite3_finalize(path_stmt);
            sqlite3_finalize(param_stmt);
        }
        const CLOCK::time_point t2 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) {
            // The same work as the previous loop without prepare and finalize, so the difference
            // between the two times is the cost of preparing.
            found +=
                raw_attribute_selects(cached_path, cached_param, blcs[i % BLC_PATHS], param_texts[i % PARAMS], texts);
        }
        const CLOCK::time_point t3 = CLOCK::now();
        benchmark::DoNotOptimize(found);
        ours += seconds(t1 - t0);
        per_call += seconds(t2 - t1);
        cached += seconds(t3 - t2);
    }
    sqlite3_finalize(cached_path);
    sqlite3_finalize(cached_param);
    // Both ratios share one numerator, measured once per iteration; only the baseline differs.
    state.counters["ratio_to_c_api"] = ours / per_call;
    state.counters["ratio_to_cached"] = ours / cached;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

void BM_mapping_db_query_ioss(benchmark::State& state) {
    using namespace U2B2_GENERIC;
    const std::size_t n = dd_bench_size(1000000);
    DATABASE_IMPL_IOSS db;
    std::vector<KSYM> tops, params;
    std::vector<std::string> blcs, values;
    for (unsigned t = 0; t < 4; ++t) tops.push_back(BCM_SYMBOL("top" + std::to_string(t)));
    for (unsigned b = 0; b < BLC_PATHS; ++b) blcs.push_back("X" + std::to_string(b));
    // Uses a tenth of PARAMS, 100 parameters, to bound the filled map: 4 tops x 100 paths x 100
    // parameters x 4 values is 160000 settings.
    for (unsigned p = 0; p < PARAMS / 10; ++p)
        params.push_back(KSYM::use(KSYM::use_namespace("CGA_PARAM"), "P" + std::to_string(p)));
    for (unsigned v = 0; v < 4; ++v) values.push_back("V" + std::to_string(v));
    for (const KSYM top : tops) {
        for (const std::string& blc : blcs) {
            for (const KSYM param : params) {
                for (const std::string& value : values) {
                    // Each subscript creates its level on first use, so the nested maps need no
                    // separate setup.
                    db.m_attributes[top][blc][param][value] = FULL_BCM_SETTING(
                        PATH_AND_NAME(KSYM_PATH(), "mode"), FULL_BCM_SETTING::VALUE(BCM_SYMBOL(value)));
                }
            }
        }
    }
    QUERY_IMPL_IOSS query(false);
    double ours = 0, raw = 0;
    for (auto _ : state) {
        std::size_t found = 0;
        const CLOCK::time_point t0 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) {
            std::string value = values[i % 4];
            // Dividing by 4 moves to the next block path only after all four tops have been used,
            // so all 400 pairs of top and path occur. With i % BLC_PATHS, each path would meet a
            // single top. Lookup 405 uses top1, X1, P5 and V1.
            found += query.query_attribute(&db, tops[i % 4], blcs[(i / 4) % BLC_PATHS], params[i % params.size()],
                                           "ENUM", value) != nullptr;
        }
        const CLOCK::time_point t1 = CLOCK::now();
        for (std::size_t i = 0; i < n; ++i) {
            // Copies the string as the first loop does, so that cost appears on both sides of the
            // ratio.
            std::string value = values[i % 4];
            // Uses find at each level because a subscript would insert missing entries and change
            // the map being measured. The checks against end() guard the next dereference; with
            // the keys filled above, every level is found.
            const auto top = db.m_attributes.find(tops[i % 4]);
            if (top == db.m_attributes.end()) continue;
            const auto blc = top->second.find(blcs[(i / 4) % BLC_PATHS]);
            if (blc == top->second.end()) continue;
            const auto param = blc->second.find(params[i % params.size()]);
            if (param == blc->second.end()) continue;
            found += param->second.find(value) != param->second.end();
        }
        const CLOCK::time_point t2 = CLOCK::now();
        benchmark::DoNotOptimize(found);
        ours += seconds(t1 - t0);
        raw += seconds(t2 - t1);
    }
    state.counters["ratio_to_maps"] = ours / raw;
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n));
}

}  // namespace

// The iteration count is fixed so the library doesn't choose its own; one iteration already copies
// the whole file on both sides.
BENCHMARK(BM_mapping_db_copy)->Unit(benchmark::kMillisecond)->Iterations(3);
// One iteration is enough to average over, since it runs N selects on each side.
BENCHMARK(BM_mapping_db_select_cached)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_mapping_db_select_prepared_per_call)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_mapping_db_query_attribute)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_mapping_db_query_ioss)->Unit(benchmark::kMillisecond)->Iterations(3);

DD_BENCH_MAIN();
