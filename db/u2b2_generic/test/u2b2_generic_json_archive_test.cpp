// The archive a JSON map is stored as, byte for byte: the reader's way
// through the document (how it frees the tree, sizes its tables) must not
// change what is stored. The expected digests are those of the archives the
// reader wrote before it read the tree entry by entry.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "db/u2b2/test/u2b2_archive_sweep.h"
#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "db/u2b2_generic/test/u2b2_generic_json_map_gen.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

using namespace U2B2_GENERIC;

// FNV-1a, 64 bits.
std::uint64_t digest(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    return h;
}

// The ".ddb" archive of the map `json`, as read_ip_info_file writes it.
std::string archive_of(const FIO_TEMP_DIR& dir, const std::string& name, const std::string& json) {
    DATABASE_IMPL_IOSS db;
    db.read_from_json(dir.write(name + ".json", json));
    PDB_ARCHIVE archive;
    archive.open(dir.at(name).c_str());
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DATABASE_IMPL_IOSS>,
                  static_cast<const void*>(&db), 0, 9, static_cast<CLW_COMPRESSION_TYPE>(0));
    archive.close();
    std::ifstream in(dir.at(name + ".ddb"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A map with every kind of row, repeated rows and an object in place of a list.
const char* const k_small_map = R"({"bcm_name": "Pad_Block", "atom_type": "io_obuf", "atom_basic_type": "gpio",
  "parameters": [
    {"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "y", "type": "x", "value": "v"},
     "bcm": {"block": "a/b", "name": "Mode", "value": "On", "type": "enum"}},
    {"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "y", "type": "x", "value": ""},
     "bcm": {"block": "a/c", "name": "Bits", "value": "0101", "type": "bitvec"}},
    {"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "y", "type": "x", "value": 7},
     "bcm": {"block": "a", "name": "Mode", "value": "Off", "type": "enum"}}],
  "ports": {"a": {"top_level_bcm": "Top", "atom": {"location": "L", "direction": "in", "name": "datain", "index": 3},
                  "timing": {"name": "t_in", "block": "p/q"}, "top_level": {"name": "pin"}},
            "b": {"top_level_bcm": "Top", "atom": {"location": "L", "direction": "out", "name": "q", "index": "4"},
                  "timing": {"name": "t_out", "block": "p"}}},
  "unused": [{"top_level_bcm": "Top", "atom_location": "L",
              "bcm": [{"block": "a", "name": "n", "type": "enum", "value": "v"},
                      {"block": "a/b", "name": "m", "type": "bitvec", "value": "1"}]},
             {"top_level_bcm": "Top", "atom_location": "L", "bcm": []}],
  "blocks_to_solve": [{"top_level_bcm": "Top", "blocks": ["a/b", "c"]},
                      {"top_level_bcm": "Other", "blocks": []}]})";

}  // namespace

// The archive's hashed tables follow the symbols' ids, and so every name
// the process interned before: the digests are those of a process that has
// read nothing else. The maps are stored in a fresh run of the test program
// (a death test of the re-executing style), whatever ran before in this one.
TEST(U2b2GenericJsonArchive, StoredArchivesAreThoseOfTheWholeTreeReader) {
    struct CASE {
        const char* name;
        std::uint32_t generated_bytes;  // 0: the small map
        std::uint64_t expected;
    } const cases[] = {
        {"small", 0, 18357986566195432919ull},
        {"generated_64k", 64u << 10, 272400398633297059ull},
        {"generated_2m", 2u << 20, 3372994252826752800ull},
        // The smallest map of the benchmark.
        {"generated_12m", 12u << 20, 3011440528436944153ull},
    };
    const auto store_and_compare = [&] {
        const FIO_TEMP_DIR dir("u2b2_generic_json_archive_test");
        bool all_equal = true;
        for (const CASE& c : cases) {
            const std::string json =
                c.generated_bytes == 0 ? std::string(k_small_map) : u2b2_generic_test_json_map(c.generated_bytes);
            const std::string bytes = archive_of(dir, c.name, json);
            const std::uint64_t got = digest(bytes);
            if (got != c.expected) {
                std::fprintf(stderr, "%s (%zu bytes): digest %llu, expected %llu\n", c.name, bytes.size(),
                             static_cast<unsigned long long>(got), static_cast<unsigned long long>(c.expected));
                all_equal = false;
            }
        }
        return all_equal;
    };
    const std::string saved_style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(store_and_compare() ? 0 : 1), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, saved_style);
}

// The members of a map in any order, and with members the reader does not
// use or that come twice (the first counts), store the same archive: the
// rows are taken in the same order whatever the document's order. Each map
// is read in a child forked before any of them is read, so that every one
// interns its symbols into the same table (the archive's hashed tables
// follow the symbols' ids, and so the order they were interned in).
TEST(U2b2GenericJsonArchive, MemberOrderDoesNotChangeTheArchive) {
    const FIO_TEMP_DIR dir("u2b2_generic_json_order");
    const std::string bcm_name = R"("bcm_name": "Pad_Block")";
    const std::string atom_type = R"("atom_type": "io_obuf")";
    const std::string basic_type = R"("atom_basic_type": "io_pad")";
    const std::string parameters = R"("parameters": [
    {"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "y", "type": "x", "value": "v"},
     "bcm": {"block": "a/b", "name": "Mode", "value": "On", "type": "enum"}},
    {"top_level_bcm": "Top_2", "atom": {"location": "X3Y2", "name": "z", "type": "x", "value": ""},
     "bcm": {"block": "a/c", "name": "Bits", "value": "0101", "type": "bitvec"}},
    {"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "w", "type": "u", "value": 7},
     "bcm": {"block": "d", "name": "Mode_2", "value": "Off", "type": "enum"}}])";
    const std::string ports = R"("ports": {
    "a": {"top_level_bcm": "Top_3", "atom": {"location": "L", "direction": "in", "name": "datain", "index": 3},
          "timing": {"name": "t_in", "block": "p/q"}, "top_level": {"name": "pin"}},
    "b": {"top_level_bcm": "Top", "atom": {"location": "L2", "direction": "out", "name": "q", "index": "4"},
          "timing": {"name": "t_out", "block": "p/r"}}})";
    const std::string unused = R"("unused": [{"top_level_bcm": "Top_4", "atom_location": "L",
    "bcm": [{"block": "e", "name": "n", "type": "enum", "value": "v2"},
            {"block": "e/f", "name": "m", "type": "bitvec", "value": "1"}]}])";
    const std::string blocks = R"("blocks_to_solve": [{"top_level_bcm": "Top_5", "blocks": ["g/h", "i"]}])";
    const std::string extra = R"("comment": [{"top_level_bcm": "Never", "blocks": ["never/read"]}])";
    const std::string second_parameters = R"("parameters": [
    {"top_level_bcm": "Never", "atom": {"location": "N", "name": "n", "type": "n", "value": "n"},
     "bcm": {"block": "never", "name": "Never", "value": "Never", "type": "enum"}}])";
    const auto map = [](const std::vector<std::string>& members) {
        std::string text = "{";
        for (const std::string& member : members) text += (text.size() > 1 ? ",\n" : "\n") + member;
        return text + "\n}\n";
    };
    std::vector<std::string> maps = {
        map({bcm_name, atom_type, basic_type, parameters, ports, unused, blocks}),
        map({parameters, ports, unused, blocks, bcm_name, atom_type, basic_type}),
        map({blocks, unused, ports, basic_type, parameters, atom_type, bcm_name}),
        map({bcm_name, parameters, atom_type, ports, extra, basic_type, unused, blocks}),
        map({extra, bcm_name, atom_type, basic_type, parameters, R"("bcm_name": "Never")", ports, unused, blocks,
             second_parameters}),
    };
    // A generated map with its members in reverse order.
    const std::string generated = u2b2_generic_test_json_map(2u << 20);
    std::vector<std::string> generated_members;
    std::size_t from = 2;  // past "{\n"
    for (const char* key : {"\"parameters\"", "\"ports\"", "\"unused\"", "\"blocks_to_solve\""}) {
        const std::size_t at = generated.find(std::string("  ") + key, from);
        ASSERT_NE(at, std::string::npos) << key;
        generated_members.push_back(generated.substr(from, at - from - 2));  // without ",\n"
        from = at;
    }
    generated_members.push_back(generated.substr(from, generated.rfind('}') - from - 1));
    maps.push_back(generated);
    maps.push_back(map({generated_members.rbegin(), generated_members.rend()}));
    std::vector<std::uint64_t> archives;  // their digests
    for (std::size_t i = 0; i < maps.size(); ++i) {
        const std::string name = "map_" + std::to_string(i);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int code = 1;
            try {
                archive_of(dir, name, maps[i]);
                code = 0;
            } catch (...) {
            }
            std::fflush(nullptr);
            _exit(code);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << name;
        std::ifstream in(dir.at(name + ".ddb"), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty()) << name;
        archives.push_back(digest(bytes));
    }
    for (std::size_t i = 1; i + 2 < archives.size(); ++i) EXPECT_EQ(archives[i], archives[0]) << "map " << i;
    EXPECT_EQ(archives.back(), archives[archives.size() - 2]) << "the generated map";
}

// One 8-byte 0xFF over every offset of a stored mapping database: each read
// answers or is a persistence error, within 64 MiB.
TEST(U2b2GenericJsonArchive, DamageSweepIsRefusedOrRead) {
    const FIO_TEMP_DIR dir("u2b2_generic_json_sweep");
    DATABASE_IMPL_IOSS db;
    db.read_from_json(dir.write("small.json", k_small_map));
    using SEG = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
    const std::vector<std::uint8_t> stream = pdb_write_root<SEG>(&db, false, "ddb");
    const U2B2_SWEEP sweep = u2b2_sweep_ff8(stream, [](const std::vector<std::uint8_t>& bytes) {
        pdb_read_root<SEG, DATABASE_IMPL_IOSS>(bytes, false, "ddb");
    });
    EXPECT_EQ(sweep.reads, stream.size());
    EXPECT_GT(sweep.refused, 0u);
    EXPECT_TRUE(sweep.findings.empty()) << sweep.findings.size() << " findings, first: " << sweep.findings.front();
}
