// The mapping databases in both stored forms.
//
// An input that starts with the SQLite file header is a SQLite mapping file:
// the bytes are written to a scratch file, copied into memory as the atom
// database does, every table the translators read is selected, whole and by
// its first column, and every query of the SQLite form runs on keys the file
// itself holds, as do the SQL-table translator's selects of the atom table.
// A file that is no SQLite database, a damaged one or one that
// lacks a table must end in the mapping database's read errors naming the
// file (the open's, the in-memory copy's, a prepare's or a step's) or in the
// queries' named refusals of contradicting tables, never in a wrong answer
// or a crash.
//
// Any other input is a ".ddb" archive of the archive form: it is read as the
// atom database reads it, compared with itself, asked every query of the
// archive form on its own keys, and destroyed. The custom mutator
// (fuzz/fuzz_pdb_file_mutator.h) mutates the stream inside an archive most
// of the time and packs it again with sizes and CRCs that agree; SQLite
// files are mutated raw.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "db/u2b2_generic/u2b2_generic_query_impl.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "db/u2b2_generic/u2b2_generic_translator_sql.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_pdb_file_mutator.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_file.h"

namespace {

using namespace U2B2_GENERIC;
using TO = UTILS::CONVERT_TO_STRING;
using FROM = UTILS::CONVERT_FROM_STRING;

constexpr char SQLITE_MAGIC[] = "SQLite format 3";  // 16 bytes with its NUL

bool is_sqlite(const std::uint8_t* data, std::size_t size) {
    return size >= sizeof(SQLITE_MAGIC) && std::memcmp(data, SQLITE_MAGIC, sizeof(SQLITE_MAGIC)) == 0;
}

template <std::size_t... I>
auto texts_of(std::index_sequence<I...>) -> std::tuple<decltype((void)I, std::string())...>;
template <std::size_t N>
using TEXTS = decltype(texts_of(std::make_index_sequence<N>()));

template <std::size_t N>
std::vector<TEXTS<N>> scan(const SQL_DATABASE& db, const char* table, const std::array<const char*, N>& columns,
                           std::size_t* all_rows = nullptr) {
    const std::vector<std::string> names(columns.begin(), columns.end());
    auto all = db.create_singular_table_query<TEXTS<N>, std::tuple<>>(table, names, {}, FROM(), FROM());
    std::vector<TEXTS<N>> rows = db.execute_query(all, std::tuple<>());
    auto keyed =
        db.create_singular_table_query<TEXTS<N>, std::tuple<std::string>>(table, names, {names[0]}, TO(), FROM());
    std::size_t matched = 0;
    for (const char* key : {"", "LAB", "NONE"}) matched += db.execute_query(keyed, std::tuple<std::string>(key)).size();
    (void)matched;
    if (all_rows != nullptr) *all_rows = rows.size();
    if (rows.size() > 4) rows.resize(4);  // the keys the queries below try
    return rows;
}

// The queries' refusals of tables that contradict themselves or lack a
// required mapping (the SQLite file's own failures are read errors).
constexpr std::initializer_list<FUZZ::ACCEPTED_CHECK> MAPPING_DB_ACCEPTED = {
    {"U2B2_GENERIC", "db/u2b2_generic/u2b2_generic_query_impl", ""},
    {"KTL", "ktl/ktl_bool_vector", "Invalid character seen in KTL_BOOL_VECTOR::operator ="},
};

// Every query of the SQLite form on keys of the file, each refusal on its own.
void query_sql(const DATABASE_IMPL_CDFI& db, const std::vector<TEXTS<3>>& blc, const std::vector<TEXTS<3>>& params,
               const std::vector<TEXTS<2>>& ports) {
    const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> no_top("");
    for (const bool skip : {false, true}) {
        QUERY_IMPL_CDFI query(skip);
        FUZZ::refusable([&] { query.query_blocks(&db, no_top); }, MAPPING_DB_ACCEPTED);
        for (const TEXTS<3>& row : blc) {
            // (Structured bindings are not captured by the lambdas under clang 14.)
            const KSYM top = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(std::get<0>(row));
            const std::string& blc_path = std::get<1>(row);
            FUZZ::refusable([&] { query.query_blocks(&db, top); }, MAPPING_DB_ACCEPTED);
            FUZZ::refusable([&] { query.query_unused_settings(&db, top); }, MAPPING_DB_ACCEPTED);
            for (const TEXTS<3>& p : params) {
                std::string v = std::get<2>(p);
                const std::string& type = std::get<1>(p);
                const KSYM param = KSYM::use(KSYM::use_namespace("CGA_PARAM"), std::get<0>(p));
                FUZZ::refusable([&] { query.query_attribute(&db, top, blc_path, param, type, v); },
                                MAPPING_DB_ACCEPTED);
            }
            for (const TEXTS<2>& p : ports) {
                const KSYM port = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(std::get<0>(p));
                unsigned bit = 0;
                FROM()(std::get<1>(p), bit);
                for (const unsigned i : {bit, bit + 1}) {
                    const auto b = static_cast<std::uint16_t>(i);
                    FUZZ::refusable([&] { query.query_port(&db, top, blc_path, port, b, U2B2_PORT_MAP_TYPE_TIMING); },
                                    MAPPING_DB_ACCEPTED);
                    FUZZ::refusable([&] { query.query_register(&db, top, blc_path, port, b); }, MAPPING_DB_ACCEPTED);
                }
            }
        }
    }
}

// The SQL-table translator's selects of the atom and path tables, on the
// keys of the files' first rows.
void query_translator_sql(const SQL_DATABASE& sql, const std::vector<TEXTS<8>>& atoms,
                          const std::vector<TEXTS<8>>& hops) {
    FUZZ::refusable(
        [&] {
            auto paths = U2B2_GENERIC_TRANSLATOR_SQL::create_path_query(sql);
            for (const TEXTS<8>& row : hops) {
                sql.execute_query(paths, std::tuple<std::string, std::string, std::string, std::string, std::string>(
                                             std::get<0>(row), std::get<1>(row), std::get<2>(row), std::get<3>(row),
                                             std::get<4>(row)));
            }
        },
        MAPPING_DB_ACCEPTED);
    FUZZ::refusable(
        [&] {
            auto params = U2B2_GENERIC_TRANSLATOR_SQL::create_param_query(sql);
            auto settings = U2B2_GENERIC_TRANSLATOR_SQL::create_setting_query(sql);
            for (const TEXTS<8>& row : atoms) {
                const auto kinds = sql.execute_query(params, std::tuple<std::string>(std::get<0>(row)));
                sql.execute_query(settings,
                                  std::tuple<std::string, std::string, std::string, std::string>(
                                      std::get<0>(row), std::get<1>(row), std::get<2>(row), std::get<3>(row)));
                for (const auto& kind : kinds) {
                    sql.execute_query(settings, std::tuple<std::string, std::string, std::string, std::string>(
                                                    std::get<0>(row), std::get<0>(kind), std::get<1>(kind), ""));
                }
            }
        },
        MAPPING_DB_ACCEPTED);
}

void read_sql(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = FUZZ::scratch_dir() / "mapping_sql.db";
    FUZZ::write_file(path, data, size);
    DATABASE_IMPL_CDFI db;
    db.m_name = "fuzz";
    db.m_sql_db = std::make_unique<SQL_DATABASE>(path.string(), true, 0);
    const SQL_DATABASE& sql = *db.m_sql_db;
    const auto params = scan<3>(sql, "atom_bcm_table", {"param_accessor", "param_type", "param_value"});
    const auto atoms = scan<8>(sql, "atom_bcm_table",
                               {"atom_type", "param_name", "param_type", "param_value", "param_accessor", "bcm_name",
                                "bcm_type", "bcm_value"});
    scan<5>(sql, "blk_bcm_table", {"blk_type", "bcm_name", "bcm_type", "bcm_value", "bcm_value_off"});
    std::size_t hop_rows = 0;
    const auto hops = scan<8>(
        sql, "path_bcm_table",
        {"blk_type", "src_blk", "src_port", "dst_blk", "dst_port", "bcm_path", "bcm_name", "bcm_value"}, &hop_rows);
    // The routing translator's select of the same table, paths and names
    // converted as it reads them: one row per row, one path element per piece.
    using ROUTING_ROW = std::tuple<std::string, std::string, std::string, std::string, std::string, KSYM_PATH,
                                   KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>>;
    auto routing = sql.create_singular_table_query<ROUTING_ROW, std::tuple<>>(
        "path_bcm_table",
        {"blk_type", "src_blk", "src_port", "dst_blk", "dst_port", "bcm_path", "bcm_name", "bcm_value"}, {}, TO(),
        FROM());
    const auto routing_rows = sql.execute_query(routing, std::tuple<>());
    if (routing_rows.size() != hop_rows) FUZZ::fault("the routing select read another number of rows");
    // The scan keeps the first rows only (the keys the queries below try).
    for (std::size_t i = 0; i != hops.size(); ++i) {
        const std::string& text = std::get<5>(hops[i]);
        const std::size_t pieces = static_cast<std::size_t>(std::count(text.begin(), text.end(), '/')) + 1;
        if (std::get<5>(routing_rows[i]).m_elements.size() != pieces) {
            FUZZ::fault("a routing path has another number of elements than its text");
        }
    }
    const auto blc = scan<3>(sql, "blc_bcm_alignment_table", {"top_level_bcm", "blc_path", "bcm_path"});
    scan<13>(sql, "timing_port_map_table",
             {"atom_type", "atom_port", "atom_port_accessor", "atom_index", "map_entire_range", "bcm_name",
              "register_map", "register_map_type", "register_name", "sta_name", "data_clk_port_accessor",
              "data_clk_port_index", "data_clk_register_name"});
    const auto ports = scan<2>(sql, "timing_port_map_table", {"atom_port_accessor", "atom_index"});
    scan<3>(sql, "register_unmap_default_table", {"bcm_path", "bcm_name", "register_name"});
    query_sql(db, blc, params, ports);
    query_translator_sql(sql, atoms, hops);
}

// Every query of the archive form on the database's own keys (a bounded number).
void walk(const DATABASE_IMPL_IOSS& db) {
    const DATABASE& self = db;
    if (!(self == db)) FUZZ::fault("a database read back unequal to itself");
    QUERY_IMPL_IOSS query(false);
    std::size_t budget = 256;
    for (const auto& [top, locations] : db.m_attributes) {
        for (const auto& [blc, params] : locations) {
            for (const auto& [param, values] : params) {
                for (const auto& [value, setting] : values) {
                    if (budget-- == 0) return;
                    std::string v = value;
                    if (query.query_attribute(&db, top, blc, param, "", v) != &setting) {
                        FUZZ::fault("an attribute stored in the archive is not answered");
                    }
                    if (setting.value.has_value() && setting.value->index() == 1) {
                        (void)std::get<1>(*setting.value).to_string();
                    }
                }
            }
        }
    }
    for (const auto& [top, locations] : db.m_ports) {
        for (const auto& [blc, ports] : locations) {
            for (const auto& [port, indexes] : ports) {
                for (const auto& [index, kinds] : indexes) {
                    for (const auto& [kind, item] : kinds) {
                        if (budget-- == 0) return;
                        if (query.query_port(&db, top, blc, port, index, kind) != &item) {
                            FUZZ::fault("a port stored in the archive is not answered");
                        }
                    }
                }
            }
        }
    }
    for (const auto& [top, blocks] : db.m_blocks) {
        if (query.query_blocks(&db, top) != &blocks) FUZZ::fault("stored blocks are not answered");
    }
    for (const auto& [top, unused] : db.m_unused_attributes) {
        if (query.query_unused_settings(&db, top) != &unused) FUZZ::fault("stored unused settings are not answered");
    }
}

void read_archive(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<DATABASE_IMPL_IOSS> db;
    if (!FUZZ::refusable([&] {
            std::vector<std::uint8_t> file(data, data + size);
            const std::unique_ptr<PDB_FILE_STREAM> stream = pdb_file_open(std::move(file), "fuzz.ddb");
            PDB_SEGMENT segment(*stream, stream->transfer_kinds(), nullptr, "fuzz.ddb");
            void* root = nullptr;
            segment.run(&pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DATABASE_IMPL_IOSS>, root);
            db.reset(static_cast<DATABASE_IMPL_IOSS*>(root));
        })) {
        return;
    }
    if (db != nullptr) walk(*db);
}

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    if (is_sqlite(data, size)) return LLVMFuzzerMutate(data, size, max_size);
    return FUZZ::mutate_pdb_file(data, size, max_size, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    if (is_sqlite(data, size)) {
        FUZZ::refusable([&] { read_sql(data, size); }, MAPPING_DB_ACCEPTED);
    } else {
        read_archive(data, size);
    }
    return 0;
}
