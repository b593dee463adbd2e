// SQLite mapping files: the bytes are written to a scratch file, copied into
// memory as the atom database does, and every table the translator reads is
// selected, whole and by its first column, with each row converted. A file
// that is no SQLite database, a damaged one or one that lacks a table must
// end in the mapping database's internal errors (the in-memory copy's, a
// prepare's or a step's), never in a wrong answer or a crash.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "fuzz/fuzz_harness.h"

namespace {

using U2B2_GENERIC::SQL_DATABASE;
using TO = U2B2_GENERIC::UTILS::CONVERT_TO_STRING;
using FROM = U2B2_GENERIC::UTILS::CONVERT_FROM_STRING;

template <std::size_t... I>
auto texts_of(std::index_sequence<I...>) -> std::tuple<decltype((void)I, std::string())...>;
template <std::size_t N>
using TEXTS = decltype(texts_of(std::make_index_sequence<N>()));

template <std::size_t N>
void scan(const SQL_DATABASE& db, const char* table, const std::array<const char*, N>& columns) {
    const std::vector<std::string> names(columns.begin(), columns.end());
    auto all = db.create_singular_table_query<TEXTS<N>, std::tuple<>>(table, names, {}, FROM(), FROM());
    std::size_t rows = 0;
    for (const TEXTS<N>& row : db.execute_query(all, std::tuple<>())) {
        rows += std::get<0>(row).size() < 2 ? 1 : 0;
    }
    auto keyed =
        db.create_singular_table_query<TEXTS<N>, std::tuple<std::string>>(table, names, {names[0]}, TO(), FROM());
    for (const char* key : {"", "LAB", "NONE"}) rows += db.execute_query(keyed, std::tuple<std::string>(key)).size();
    (void)rows;
}

void read_and_check(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path path = FUZZ::scratch_dir() / "mapping_sql.db";
    FUZZ::write_file(path, data, size);
    const SQL_DATABASE db(path.string(), true, 0);
    scan<8>(db, "atom_bcm_table",
            {"atom_type", "param_name", "param_type", "param_value", "param_accessor", "bcm_name", "bcm_type",
             "bcm_value"});
    scan<5>(db, "blk_bcm_table", {"blk_type", "bcm_name", "bcm_type", "bcm_value", "bcm_value_off"});
    scan<8>(db, "path_bcm_table",
            {"blk_type", "src_blk", "src_port", "dst_blk", "dst_port", "bcm_path", "bcm_name", "bcm_value"});
    scan<3>(db, "blc_bcm_alignment_table", {"top_level_bcm", "blc_path", "bcm_path"});
    scan<13>(db, "timing_port_map_table",
             {"atom_type", "atom_port", "atom_port_accessor", "atom_index", "map_entire_range", "bcm_name",
              "register_map", "register_map_type", "register_name", "sta_name", "data_clk_port_accessor",
              "data_clk_port_index", "data_clk_register_name"});
    scan<3>(db, "register_unmap_default_table", {"bcm_path", "bcm_name", "register_name"});
}

// The mapping database's refusals of damaged files.
constexpr std::initializer_list<FUZZ::ACCEPTED_CHECK> MAPPING_DB_ACCEPTED = {
    {"", "db/u2b2_generic/u2b2_generic_sql_database", ""},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    FUZZ::refusable([&] { read_and_check(data, size); }, MAPPING_DB_ACCEPTED);
    return 0;
}
