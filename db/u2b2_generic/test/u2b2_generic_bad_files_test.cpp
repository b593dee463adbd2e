// The mapping files on bad input: the SQLite mapping file (SQL_DATABASE, as
// the atom database opens it) and the JSON map (read_from_json). Each reader
// has one table of hostile paths and damaged files; every row is refused
// with an error naming the file (and the line or the JSON path of the value
// where there is one), and the pristine file then reads. In a process of
// their own, with 20 seconds and 64 MiB more data than the process holds,
// every row is refused again.
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <boost/property_tree/json_parser.hpp>

#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "platform/fio/test/fio_bounded_process.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_read_error.h"

namespace {

using namespace U2B2_GENERIC;
using TO = UTILS::CONVERT_TO_STRING;
using FROM = UTILS::CONVERT_FROM_STRING;

// A file a reader must refuse, and what its error must hold besides the path.
struct BAD_FILE {
    std::string what;
    std::string path;
    std::string expected;  // a part of the error text
};

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The error text of `call`: a read error's or a JSON parse error's; "" when
// it returned.
std::string error_of(const std::function<void()>& call) {
    try {
        call();
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        return e.what();
    } catch (const boost::property_tree::json_parser::json_parser_error& e) {
        return e.what();
    }
    return "";
}

// Runs every row: the error names the file and holds the row's text (the
// time and memory a row may take are bounded by all_refused_within_bounds,
// in a process of its own).
void expect_refused(const std::vector<BAD_FILE>& rows, const std::function<void(const std::string&)>& read) {
    for (const BAD_FILE& row : rows) {
        const std::string error = error_of([&] { read(row.path); });
        EXPECT_NE(error.find(row.path), std::string::npos) << row.what << ": " << error;
        EXPECT_NE(error.find(row.expected), std::string::npos) << row.what << ": " << error;
    }
}

// In a process of its own: with a few seconds and 64 MiB more data than
// the process holds, every row is refused.
bool all_refused_within_bounds(const std::vector<BAD_FILE>& rows, const std::function<void(const std::string&)>& read) {
    if (!fio_bound_this_process(20)) return false;
    for (const BAD_FILE& row : rows) {
        if (error_of([&] { read(row.path); }).empty()) return false;
    }
    return true;
}

std::string random_bytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFFu);
    return bytes;
}

class U2b2GenericBadFiles : public ::testing::Test {
  protected:
    void SetUp() override { m_echo = msg_set_stderr_echo(false); }
    void TearDown() override { msg_set_stderr_echo(m_echo); }

    FIO_TEMP_DIR m_dir{"u2b2_generic_bad_files"};
    bool m_echo = true;
};

// ---------------------------------------------------------------- SQLite

// A mapping file with its block table, written by SQLite itself.
std::string write_mapping_file(const FIO_TEMP_DIR& dir, const std::string& name) {
    const std::string path = dir.at(name);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "create table blk_bcm_table (blk_type text, bcm_name text, bcm_type text, bcm_value text, "
                 "bcm_value_off text);"
                 "insert into blk_bcm_table values ('LAB', 'lab_mode', 'enum', 'ON', 'OFF');"
                 "insert into blk_bcm_table values ('DSP', 'dsp_mode', 'enum', 'ON', 'OFF');",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return path;
}

// The atom database's open, then a select of the block table.
std::vector<std::tuple<std::string>> select_blocks(const std::string& path) {
    SQL_DATABASE db(path, true, 0);
    auto query = db.create_singular_table_query<std::tuple<std::string>, std::tuple<std::string>>(
        "blk_bcm_table", {"bcm_name"}, {"blk_type"}, TO(), FROM());
    return db.execute_query(query, std::tuple<std::string>("LAB"));
}

}  // namespace

TEST_F(U2b2GenericBadFiles, SqliteMappingFiles) {
    const std::string good = write_mapping_file(m_dir, "map.db");
    const std::string bytes = read_bytes(good);
    ASSERT_GT(bytes.size(), 1024u);
    const FIO_HOSTILE_FILES hostile(m_dir.at("hostile"));
    std::vector<BAD_FILE> rows;
    for (const FIO_HOSTILE_FILE& f : hostile.all()) {
        rows.push_back({f.what, f.path, f.open_refusal.empty() ? "" : "Unable to open db: " + f.open_refusal});
    }
    rows.push_back({"a missing file", m_dir.at("missing.db"), "Cannot find database"});
    // An empty file is an empty database: its table is missing.
    rows.push_back({"an empty file", m_dir.write("empty.db", ""), "no such table: blk_bcm_table"});
    rows.push_back({"a cut file", m_dir.write("cut.db", bytes.substr(0, bytes.size() / 2)), "Cannot read"});
    std::string magic = bytes;
    magic[0] = 'X';
    rows.push_back({"a wrong magic", m_dir.write("magic.db", magic), "file is not a database"});
    // Page 2 is the block table's root: an invalid page type damages it.
    std::string flipped = bytes;
    const std::size_t page =
        static_cast<std::size_t>(static_cast<unsigned char>(bytes[16])) << 8 | static_cast<unsigned char>(bytes[17]);
    flipped[page] = static_cast<char>(0xFF);
    rows.push_back({"a flipped byte", m_dir.write("flipped.db", flipped), "malformed"});
    rows.push_back({"random bytes", m_dir.write("random.db", random_bytes(8192, 7)), "file is not a database"});
    for (BAD_FILE& row : rows) row.expected = row.expected.empty() ? "Cannot read " + row.path : row.expected;

    const auto read = [](const std::string& path) { select_blocks(path); };
    msg_capture_clear();
    expect_refused(rows, read);
    // Each refusal is posted once, as the error it throws.
    EXPECT_EQ(msg_capture_messages().size(), rows.size());
    EXPECT_EQ(select_blocks(good), (std::vector<std::tuple<std::string>>{{"lab_mode"}}));
    EXPECT_EXIT(std::exit(all_refused_within_bounds(rows, read) ? 0 : 1), testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------- JSON

namespace {

const char* const k_map = R"({"bcm_name": "Pad_Block", "atom_type": "io_obuf", "atom_basic_type": "io_pad",
  "parameters": [
    {"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "y", "type": "x", "value": "v"},
     "bcm": {"block": "a/b", "name": "Mode", "value": "On", "type": "enum"}},
    {"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "y", "type": "x", "value": "w"},
     "bcm": {"block": "a/b", "name": "Bits", "value": "0110", "type": "bitvec"}}],
  "ports": [{"top_level_bcm": "Top", "atom": {"location": "L", "direction": "in", "name": "datain", "index": 3},
             "timing": {"name": "t_in", "block": "p/q"}}],
  "unused": [{"top_level_bcm": "Top", "atom_location": "L",
              "bcm": [{"block": "a", "name": "n", "type": "enum", "value": "v"},
                      {"block": "a", "name": "m", "type": "bitvec", "value": "01"}]}],
  "blocks_to_solve": [{"top_level_bcm": "Top", "blocks": ["a/b"]}]}
)";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST_F(U2b2GenericBadFiles, JsonMaps) {
    const std::string good = m_dir.write("good.json", k_map);
    const std::string text = k_map;
    const FIO_HOSTILE_FILES hostile(m_dir.at("hostile"));
    // A folder and a missing file do not open: the reader returns (the
    // command refuses them first). A FIFO is read as a file is; the command
    // refuses it too.
    std::vector<BAD_FILE> rows = {
        {"/dev/zero", "/dev/zero", "(1): expected value"},
        {"a 2 GiB sparse file", m_dir.at("hostile/sparse"), "(1): expected value"},
        {"a line past 1 MiB", m_dir.at("hostile/long_line"), "(1): expected value"},
        {"an empty file", m_dir.write("empty.json", ""), "(1): expected value"},
        {"a cut file", m_dir.write("cut.json", text.substr(0, text.size() / 2)), "(7): unterminated string"},
        {"no map at all", m_dir.write("foreign.json", "[1, 2, 3]\n"), ": bcm_name: No such node (bcm_name)"},
        {"a flipped byte",
         m_dir.write("flipped.json", replaced(text, "\"atom\": {\"location\"", "\"atom\" {\"location\"")),
         "(3): expected ':'"},
        {"random bytes", m_dir.write("random.json", random_bytes(4096, 11)), "expected value"},
        {"nested too deep", m_dir.write("deep.json", "\n\n" + std::string(100000, '[')),
         "(3): nesting deeper than 64 levels"},
        {"a bit vector with a 2", m_dir.write("bits.json", replaced(text, "\"0110\"", "\"0120\"")),
         ": parameters[1].bcm.value: Invalid character seen in bit vector '0120' (only 0 and 1)"},
        {"an unused bit vector with a letter", m_dir.write("unused_bits.json", replaced(text, "\"01\"", "\"0x\"")),
         ": unused[0].bcm[1].value: Invalid character seen in bit vector '0x' (only 0 and 1)"},
        {"an index past 16 bits", m_dir.write("index.json", replaced(text, "\"index\": 3", "\"index\": 70000")),
         ": ports[0].atom.index: '70000' is not an unsigned 16-bit number"},
        {"an index object", m_dir.write("index_object.json", replaced(text, "\"index\": 3", "\"index\": {}")),
         ": ports[0].atom.index: '' is not an unsigned 16-bit number"},
        {"a missing member", m_dir.write("member.json", replaced(text, "\"name\": \"t_in\", ", "")),
         ": ports[0].timing.name: No such node (name)"},
        {"an unknown type", m_dir.write("type.json", replaced(text, "\"type\": \"enum\"}}", "\"type\": \"word\"}}")),
         ": parameters[0].bcm.type: Invalid bcm attribute type 'word'"},
        {"an unknown direction",
         m_dir.write("direction.json", replaced(text, "\"direction\": \"in\"", "\"direction\": \"IN\"")),
         ": ports[0].atom.direction: Invalid port direction 'IN'"},
    };
    const auto read = [](const std::string& path) {
        DATABASE_IMPL_IOSS db;
        db.read_from_json(path);
    };
    expect_refused(rows, read);
    for (const BAD_FILE& row : rows) {
        if (row.expected.find(": ") == 0) {
            EXPECT_EQ(error_of([&] { read(row.path); }), "Cannot read " + row.path + row.expected) << row.what;
        }
    }
    DATABASE_IMPL_IOSS db;
    db.read_from_json(good);
    EXPECT_EQ(db.m_attributes.size(), 1u);
    EXPECT_EQ(db.m_ports.size(), 1u);
    EXPECT_EQ(db.m_unused_attributes.at(BCM_SYMBOL("Top")).at("L").size(), 2u);
    EXPECT_EXIT(std::exit(all_refused_within_bounds(rows, read) ? 0 : 1), testing::ExitedWithCode(0), "");
}
