// The archive a JSON map is stored as, byte for byte: the reader's way
// through the document (how it frees the tree, sizes its tables) must not
// change what is stored. The expected digests are those of the archives the
// reader wrote before it read the tree entry by entry.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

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

TEST(U2b2GenericJsonArchive, StoredArchivesAreThoseOfTheWholeTreeReader) {
    const FIO_TEMP_DIR dir("u2b2_generic_json_archive_test");
    struct CASE {
        const char* name;
        std::string json;
        std::uint64_t expected;
    } const cases[] = {
        {"small", k_small_map, 18357986566195432919ull},
        {"generated_64k", u2b2_generic_test_json_map(64u << 10), 272400398633297059ull},
        {"generated_2m", u2b2_generic_test_json_map(2u << 20), 3372994252826752800ull},
        // The smallest map of the benchmark.
        {"generated_12m", u2b2_generic_test_json_map(12u << 20), 3011440528436944153ull},
    };
    for (const CASE& c : cases) {
        const std::string bytes = archive_of(dir, c.name, c.json);
        ASSERT_FALSE(bytes.empty()) << c.name;
        EXPECT_EQ(digest(bytes), c.expected) << c.name << " (" << bytes.size() << " bytes)";
    }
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
