// The database file and the cache: create, close (shrunk, plus the slack),
// open copy-on-write and counted, the refusals at open, the derived paths.
#include "ddb/dspf/dspf_wire_info.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"

namespace {

namespace fs = std::filesystem;
using DSPF_MDB_TEST::M;

// Gives the condition text of the internal error that the action throws, or an empty string when
// it returns normally, so comparing with an expected text also fails if nothing was thrown.
// Exceptions of other types pass through to the test framework.
std::string internal_error_of(std::function<void()> const& action) {
    try {
        action();
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        return e.get_condition_text();
    }
    return "";
}

// Same pattern for read errors, but compares the full what() text. The two helpers stay apart
// because a test also pins which kind of error is raised.
std::string read_error_of(std::function<void()> const& action) {
    try {
        action();
    } catch (MSG_READ_ERROR_EXCEPTION const& e) {
        return e.what();
    }
    return "";
}

class DspfWireInfoTest : public ::testing::Test {
  protected:
    // Only joins names and creates nothing. Tests mostly pass the name without ".mdb", which the
    // database code adds itself: path("db") ends up as the file db.mdb.
    std::string path(std::string const& name) const { return m_dir.path().string() + "/" + name; }
    FIO_TEMP_DIR m_dir{"dspf_wire_info"};
};

TEST_F(DspfWireInfoTest, CloseShrinksToTheSegmentAndAddsTheSlack) {
    DSPF_MDB_TEST::write_db(path("db"));
    std::uint64_t const file_size = fs::file_size(path("db.mdb"));
    EXPECT_LT(file_size, 1u << 20);
    // The root is handed back through the reference and lies inside the mapping that the returned
    // pointer owns, so it may be used only while that pointer lives.
    DSPF_WIRE_INFO* root = nullptr;
    std::unique_ptr<shm_mapped_file_t> file = DSPF_WIRE_INFO::open_database(path("db"), root);
    ASSERT_NE(root, nullptr);
    // The segment ends where the file ends (after the library's 8-byte word)
    // and its end is a free block of the slack.
    EXPECT_EQ(file->get_segment_manager()->get_size() + 8, file_size);
    // Free memory is checked to within 64 bytes on either side of the slack rather than for
    // equality.
    EXPECT_GE(file->get_free_memory(), DSPF_MDB_SLACK_BYTES - 64);
    EXPECT_LE(file->get_free_memory(), DSPF_MDB_SLACK_BYTES + 64);
    EXPECT_EQ(root->m_unique_dspf_circuits.size(), 2u);

    // Shrinking and the slack are a fixed point: without the slack a
    // second build would differ.
    std::uint64_t const shrunk = file_size - DSPF_MDB_SLACK_BYTES;
    // What remains without the slack must still hold at least the root object, which is itself
    // constructed inside the segment.
    EXPECT_GT(shrunk, sizeof(DSPF_WIRE_INFO));
    // Expects mode 0644: the owner reads and writes, group and others only read. The mask drops
    // any bits outside the permission set.
    EXPECT_EQ((fs::status(path("db.mdb")).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
}

TEST_F(DspfWireInfoTest, FileNamesAndReplacingAnExistingFile) {
    { std::ofstream(path("x.mdb")) << "not a database"; }
    DSPF_MDB_TEST::write_db(path("x"));  // replaces it
    // Writing appends the suffix even to a name that already has it, hence y.mdb.mdb. Opening, in
    // the loop below, takes the name with or without the suffix.
    DSPF_MDB_TEST::write_db(path("y.mdb"));
    EXPECT_TRUE(fs::exists(path("y.mdb.mdb")));
    for (std::string const& p : {path("x"), path("x.mdb")}) {
        DSPF_WIRE_INFO* root = nullptr;
        std::unique_ptr<shm_mapped_file_t> const file = DSPF_WIRE_INFO::open_database(p, root);
        ASSERT_NE(file, nullptr) << p;
        // Reading M back proves that the plain text written first is gone and the new database
        // took its place.
        EXPECT_EQ(root->m_gidmap.min_gid(), M);
    }
    // The inner block ends the mapping of 65536 bytes before the file is opened again. This
    // pointer dangles from then on, so a second root variable is used below.
    DSPF_WIRE_INFO* empty = nullptr;
    { auto file = DSPF_WIRE_INFO::create_database(path("empty"), empty, {}, 1 << 16); }
    DSPF_WIRE_INFO* root = nullptr;
    auto file = DSPF_WIRE_INFO::open_database(path("empty"), root);
    EXPECT_EQ(root->m_gidmap.min_gid(), DEV_ILLEGAL_GLOBAL_ID);  // not initialised
    // Lookups on a map that was never initialised must answer "not found" and an empty list,
    // although there is no gid range to check against.
    EXPECT_FALSE(root->get_dspf_circuit_index(M).valid());
    std::vector<std::uint32_t> gids;
    root->get_vector_of_all_re_gids_in_dspf(gids);
    EXPECT_TRUE(gids.empty());
}

TEST_F(DspfWireInfoTest, CacheCountsOpensAndUnmapsAtTheLastClose) {
    DSPF_MDB_TEST::write_db(path("db"));
    std::string const p = path("db");
    cfg_set_value("dspf_show_open_close", "on");
    cfg_set_value("msg_debug_level_DSPF", "2");
    cfg_refresh_all();
    // Cleared after the settings are in force and right before the two opens, so the captured
    // lines are exactly theirs.
    msg_debug_capture_clear();
    DSPF_WIRE_INFO* first = global_db_cache->get_db(p.c_str());
    DSPF_WIRE_INFO* second = global_db_cache->get_db(p.c_str());
    // The settings are process-wide. They are taken back before the later opens in this test and
    // before other tests run.
    cfg_clear_value("dspf_show_open_close");
    cfg_clear_value("msg_debug_level_DSPF");
    cfg_refresh_all();
    std::vector<std::string> lines;
    for (MSG_DEBUG_LINE const& line : msg_debug_capture_lines()) lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Opening DSPF database " + p + " open_count=1",
                                               "Opening DSPF database " + p + " open_count=2"}));
    // The second open maps nothing new: it returns the same root and only raises the count.
    EXPECT_EQ(first, second);
    EXPECT_EQ(global_db_cache->get_open_count(p), 2);
    // The same file under another spelling is another entry.
    DSPF_WIRE_INFO* other = global_db_cache->get_db((p + ".mdb").c_str());
    EXPECT_NE(other, first);
    // Closing goes by root pointer, not by path. Closing the other spelling leaves the count for p
    // at 2, and closing first brings it to 1. As first and second are equal, each close simply
    // gives back one open.
    global_db_cache->close_db(other);
    global_db_cache->close_db(first);
    EXPECT_EQ(global_db_cache->get_open_count(p), 1);
    global_db_cache->close_db(second);
    // The last close must drop the entry from both maps, by path and by root. One left behind
    // would lead a later lookup to an unmapped database.
    EXPECT_EQ(global_db_cache->m_db_info_by_path.count(p), 0u);
    EXPECT_EQ(global_db_cache->m_path_by_db.count(first), 0u);
    // The pointer serves only as a lookup key here; its memory is already unmapped.
    EXPECT_THROW(global_db_cache->close_db(first), std::out_of_range);
    EXPECT_EQ(global_db_cache->get_compressed_db(p.c_str()), nullptr);  // opens nothing
}

TEST_F(DspfWireInfoTest, CompressedLookupPrefersAnOpenCommonDatabase) {
    DSPF_MDB_TEST::DB_PLAN compressed;
    compressed.m_compressed = true;
    DSPF_MDB_TEST::write_db(path("d_common"), compressed);
    DSPF_MDB_TEST::write_db(path("d_slow"), compressed);
    DSPF_MDB_TEST::write_db(path("e_slow"));
    std::string const slow = path("d_slow");
    DSPF_WIRE_INFO* corner = global_db_cache->get_db(slow.c_str());
    // Only the corner database is open so far, so the lookup falls back to that database's own
    // compressed circuits.
    DSPF_COMPRESSED_CIRCUITS* own = global_db_cache->get_compressed_db(slow.c_str());
    ASSERT_NE(own, nullptr);
    // Derives d_common from d_slow and opens it. From here on the same lookup, with the same path,
    // answers from the common database.
    DSPF_WIRE_INFO* common = global_db_cache->get_common_db(slow.c_str());
    DSPF_COMPRESSED_CIRCUITS* shared = global_db_cache->get_compressed_db(slow.c_str());
    EXPECT_NE(shared, own);
    // Still 1 after the compressed lookup: such a lookup takes no count of its own, so its result
    // is valid only while the database is held open by someone else.
    EXPECT_EQ(global_db_cache->get_open_count(path("d_common")), 1);
    DSPF_WIRE_INFO* without = global_db_cache->get_db(path("e_slow").c_str());
    EXPECT_EQ(global_db_cache->get_compressed_db(path("e_slow").c_str()), nullptr);
    // One close for each of the three opens. The compressed pointers need none.
    for (DSPF_WIRE_INFO* db : {corner, common, without}) global_db_cache->close_db(db);
}

TEST_F(DspfWireInfoTest, BadSchemaIsRefused) {
    namespace bip = boost::interprocess;
    struct CASE {
        char const* name;
        bool has_schema;
        std::uint32_t schema;
    } const cases[] = {{"wrong", true, 4099}, {"missing", false, 0}};
    for (CASE const& c : cases) {
        std::string const file_name = path(c.name) + ".mdb";
        {
            // Built by hand instead of through create_database, so that the schema number can be
            // wrong or absent. The enclosing block unmaps the file before it is opened for the
            // check.
            shm_mapped_file_t file(bip::create_only, file_name.c_str(), 1 << 16, nullptr, shm_file_permissions());
            if (c.has_schema) file.construct<std::uint32_t>("SCHEMA")(c.schema);
            // The root is present in both cases, which leaves the schema as the sole ground for
            // refusal. Wrong and missing numbers give the same message.
            file.construct<DSPF_WIRE_INFO>("WIREINFO")(file.get_allocator<char>());
        }
        DSPF_WIRE_INFO* root = nullptr;
        EXPECT_EQ(read_error_of([&] { DSPF_WIRE_INFO::open_database(path(c.name), root); }),
                  "Bad schema number for mdb file: " + file_name)
            << c.name;
    }
    std::string const no_root = path("no_root") + ".mdb";
    {
        shm_mapped_file_t file(bip::create_only, no_root.c_str(), 1 << 16, nullptr, shm_file_permissions());
        // The reverse case: a matching schema number but no root object, reported with a different
        // message.
        file.construct<std::uint32_t>("SCHEMA")(DSPF_MDB_SCHEMA);
    }
    DSPF_WIRE_INFO* root = nullptr;
    EXPECT_EQ(read_error_of([&] { DSPF_WIRE_INFO::open_database(no_root, root); }),
              "Could not load database: " + no_root + " (it has no object \"WIREINFO\")");
}

// Files the mapping library must not see: it would fault on a page past a
// truncated end, or wait for ever on a file whose first word is 0 or 1.
TEST_F(DspfWireInfoTest, FilesThatAreNoFinishedDatabaseAreRefusedBeforeMapping) {
    DSPF_MDB_TEST::write_db(path("good"));
    std::string bytes;
    {
        std::ifstream in(path("good.mdb"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Returns the path so that files can be written while the case table is being filled. The
    // temporary stream is closed at the end of its statement, before anyone opens the file.
    auto write = [&](std::string const& name, std::string const& content) {
        std::ofstream(path(name), std::ios::binary) << content;
        return path(name);
    };
    std::string word0 = bytes, word1 = bytes, foreign(4096, '\x5a');
    word0[0] = 0;
    word1[0] = 1;
    // The length is given explicitly because the literal contains zero bytes. The first word
    // becomes 2 in little-endian order, and the rest stays filler.
    std::memcpy(foreign.data(), "\x02\0\0\0", 4);  // marked built, but not our layout
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", write("empty.mdb", "")},
        {"shorter than the header", write("short.mdb", bytes.substr(0, 40))},
        {"truncated", write("truncated.mdb", bytes.substr(0, bytes.size() / 2))},
        {"first word 0", write("word0.mdb", word0)},
        {"first word 1", write("word1.mdb", word1)},
        {"missing", path("missing.mdb")},
    };
    FIO_HOSTILE_FILES hostile(m_dir.path() / "hostile");
    // The link number is the current table size, which grows with each entry: six cases precede
    // the loop, so the links are hostile_6.mdb, hostile_7.mdb and so on, without clashes.
    for (FIO_HOSTILE_FILE const& f : hostile.all()) {
        // Under a database's name, so that the open reaches the file itself.
        std::string const link = path("hostile_" + std::to_string(cases.size()) + ".mdb");
        fs::create_symlink(f.path, link);
        cases.emplace_back(f.what, link);
    }
    for (auto const& [name, file] : cases) {
        DSPF_WIRE_INFO* root = nullptr;
        std::string const error = read_error_of([&] { DSPF_WIRE_INFO::open_database(file, root); });
        // rfind from position 0 tests for a prefix, so the reason in parentheses is left open. An
        // open that wrongly succeeds yields an empty string and fails here.
        EXPECT_EQ(error.rfind("Could not load database: " + file + " (", 0), 0u) << name << ": " << error;
    }
    // A foreign layout marked as built is refused by its check.
    DSPF_WIRE_INFO* root = nullptr;
    std::string const foreign_file = write("foreign.mdb", foreign);
    EXPECT_EQ(read_error_of([&] {
                  DSPF_WIRE_INFO::open_database(foreign_file, root);
              }).rfind("Could not load database: " + foreign_file + " (", 0),
              0u);
}

TEST_F(DspfWireInfoTest, CommonPaths) {
    struct CASE {
        char const* from;
        char const* expected;
    } const corner_cases[] = {
        {"dir/ddb_dev_dspf_routing_models_100c.mdb", "dir/ddb_dev_dspf_routing_models_common.mdb"},
        {"dir/x_y", "dir/x_common"},
        {"a_b/c_d_e", "a_b/c_d_common"},  // the file name's last underscore
    };
    // For "dir/x_y" the part after the last underscore, "y", is replaced by "common". A ".mdb"
    // suffix is set aside first and put back afterwards.
    for (CASE const& c : corner_cases) EXPECT_EQ(DSPF_WIRE_INFO::common_path_from_corner_path(c.from), c.expected);
    // A file name without a corner (a folder's underscore does not count).
    for (char const* refused : {"nounderscore", "a_b/c", "a_b/c.mdb"})
        EXPECT_EQ(read_error_of([&] { DSPF_WIRE_INFO::common_path_from_corner_path(refused); }),
                  std::string("Could not load database: ") + refused +
                      " (its file name has no \"_<corner>\" to find the common database by)");

    // The tail "_timing_routing_delays_slow" is exchanged for "_dspf_routing_models_common", while
    // the folder and "ddb_abc" are kept.
    EXPECT_EQ(DSPF_WIRE_INFO::common_path_from_trd_path("/d/ddb_abc_timing_routing_delays_slow"),
              "/d/ddb_abc_dspf_routing_models_common");
    // Each name breaks one part of the pattern: no "ddb_" prefix, an empty corner, no
    // "timing_routing_delays", and no folder in front.
    for (char const* refused : {"/d/abc_timing_routing_delays_slow", "/d/ddb_abc_timing_routing_delays_",
                                "/d/ddb_abc_slow", "ddb_a_timing_routing_delays_s"})
        EXPECT_EQ(internal_error_of([&] { DSPF_WIRE_INFO::common_path_from_trd_path(refused); }),
                  std::string(refused) + ": cannot generate common dspf pathname");
}

}  // namespace
