// The circuit database's reader on bad files, through the wrapper as every
// reader opens a database: one table of files that are no database (hostile
// paths, a missing, empty, cut, foreign or damaged file), each refused within
// 64 MiB with the read error naming the file (a read that hung would end at
// the test's timeout), the process then
// reading the pristine database; and one 8-byte 0xFF written over every
// offset of the fixture database, each result refused with the read error or
// read whole.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "ddb/dspf/test/dspf_bad_files.h"
#include "ddb/dspf/test/dspf_mdb_test_support.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_read_error.h"

namespace {

namespace fs = std::filesystem;
using BYTES = std::string;

BYTES read_bytes(std::string const& path) {
    std::ifstream in(path, std::ios::binary);
    return BYTES(std::istreambuf_iterator<char>(in), {});
}
void write_bytes(std::string const& path, BYTES const& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The process's peak resident size in bytes.
std::uint64_t peak_rss() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return std::uint64_t(usage.ru_maxrss) * 1024;
}

// The read error of opening `path` through a wrapper, writing its reports
// and walking it ("" when it reads whole).
std::string read_error_of_wrapper(std::string const& path) {
    try {
        DSPF_WRAPPER const wrapper(path.c_str());
        DSPF_MDB_TEST::report(wrapper);
        (void)DSPF_MDB_TEST::walk(wrapper);
    } catch (MSG_READ_ERROR_EXCEPTION const& e) {
        return e.what();
    }
    return "";
}

class DspfMdbBadFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        DSPF_MDB_TEST::DB_PLAN plan;
        plan.m_compressed = true;
        DSPF_MDB_TEST::write_db(m_pristine, plan);
        m_bytes = read_bytes(m_pristine + ".mdb");
    }
    // The pristine database still reads whole.
    void expect_pristine_reads() const {
        DSPF_WRAPPER const wrapper(m_pristine.c_str());
        EXPECT_EQ(wrapper.get_dspf_net(DSPF_MDB_TEST::M).get_num_drivers(), 1u);
        EXPECT_GT(DSPF_MDB_TEST::walk(wrapper), 0u);
    }
    // The file offset of `at`, a byte of the pristine database's mapping.
    std::size_t offset_in_pristine(void const* at, void const* base) const {
        return static_cast<std::size_t>(static_cast<char const*>(at) - static_cast<char const*>(base));
    }
    // The path (without ".mdb") of `bytes` written as database `name`.
    std::string database(std::string const& name, BYTES const& bytes) const {
        std::string const path = m_dir.path().string() + "/" + name;
        write_bytes(path + ".mdb", bytes);
        return path;
    }

    FIO_TEMP_DIR m_dir{"dspf_mdb_bad_files"};
    std::string m_pristine = m_dir.path().string() + "/ddb_dev_dspf_routing_models_slow";
    BYTES m_bytes;
};

TEST_F(DspfMdbBadFiles, EveryBadFileIsRefusedNamingItAndThePristineOneStillReads) {
    struct ROW {
        std::string what;
        std::string path;    // without ".mdb"
        std::string reason;  // the refusal's reason, "" for any
    };
    std::vector<ROW> rows;
    std::string const dir = m_dir.path().string();
    FIO_HOSTILE_FILES const hostile(m_dir.path() / "hostile");
    for (FIO_HOSTILE_FILE const& f : hostile.all()) {
        // Under a database's name, so that the open reaches the file itself.
        std::string const link = dir + "/hostile_" + std::to_string(rows.size());
        fs::create_symlink(f.path, link + ".mdb");
        rows.push_back({f.what, link, f.open_refusal.empty() ? "" : f.open_refusal});
    }
    rows.push_back({"a missing file", dir + "/missing", "No such file or directory"});
    rows.push_back({"an empty file", database("empty", ""), "shorter than a database header"});
    rows.push_back(
        {"a cut file", database("cut", m_bytes.substr(0, m_bytes.size() / 2)), "file shorter than its segment"});
    BYTES unfinished = m_bytes;
    unfinished[0] = 0;
    rows.push_back({"a wrong first word", database("unfinished", unfinished), "not a finished database"});

    // Bytes at known places of the pristine file: the schema's value, the
    // circuit list's element pointer, and records the reports follow: the
    // first circuit's template offset and RC-data index, the internal
    // buffer's circuit id.
    std::size_t schema_at = 0;
    std::size_t circuits_at = 0;
    std::size_t template_at = 0;
    std::size_t rc_index_at = 0;
    std::size_t buffer_circuit_at = 0;
    {
        shm_mapped_file_t file(boost::interprocess::open_read_only, (m_pristine + ".mdb").c_str());
        void const* const base = file.get_address();
        schema_at = offset_in_pristine(file.find<std::uint32_t>("SCHEMA").first, base);
        DSPF_WIRE_INFO const* root = file.find<DSPF_WIRE_INFO>("WIREINFO").first;
        circuits_at = offset_in_pristine(root, base) + 8 + 5;  // the pointer's sixth byte
        DSPF_CIRCUIT const& first = root->m_unique_dspf_circuits[0];
        template_at = offset_in_pristine(&first.m_template, base);
        rc_index_at = offset_in_pristine(&first.m_rc_data_index, base);
        buffer_circuit_at = offset_in_pristine(root->m_internal_gid_to_dspf_circuit_index_vector.data(), base);
    }
    // A stored word of the pristine file changed to `value`.
    auto const with_word = [&](std::string const& name, std::size_t at, auto value) {
        BYTES bytes = m_bytes;
        std::memcpy(&bytes[at], &value, sizeof value);
        return database(name, bytes);
    };
    BYTES version = m_bytes;
    std::uint32_t const old_schema = DSPF_MDB_SCHEMA - 1;
    std::memcpy(&version[schema_at], &old_schema, sizeof old_schema);
    std::string const version_path = database("version", version);
    rows.push_back({"a wrong version", version_path, ""});
    BYTES flipped = m_bytes;
    flipped[circuits_at] = static_cast<char>(flipped[circuits_at] ^ 0x40);
    rows.push_back({"a flipped byte", database("flipped", flipped), "the circuit list lies outside the file"});
    // Records the reports follow (before any walk): the template offset of a
    // circuit moved by 8 bytes, an RC-data index and the internal buffer's
    // circuit id past their tables.
    std::int64_t template_offset = 0;
    std::memcpy(&template_offset, &m_bytes[template_at], sizeof template_offset);
    rows.push_back({"a moved template offset", with_word("moved_template", template_at, template_offset + 8),
                    "a circuit's template is none of its templates"});
    rows.push_back({"an RC-data index past the RC data", with_word("rc_index", rc_index_at, std::uint32_t(5)),
                    "a circuit's RC-data index is past the RC data"});
    rows.push_back({"a buffer's circuit past the circuits", with_word("buffer", buffer_circuit_at, std::uint32_t(7)),
                    "a circuit id is past the circuit list"});
    std::mt19937 random(107);
    BYTES noise(m_bytes.size(), '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::memcpy(noise.data(), "\x02\0\0\0", 4);  // marked finished, so that the bytes are read
    rows.push_back({"random bytes", database("noise", noise), ""});

    for (ROW const& row : rows) {
        SCOPED_TRACE(row.what);
        std::string const file = row.path + ".mdb";
        std::uint64_t const peak_before = peak_rss();
        std::string const error = read_error_of_wrapper(row.path);
        EXPECT_LE(peak_rss() - peak_before, std::uint64_t(64) << 20);
        if (row.path == version_path) {
            EXPECT_EQ(error, "Bad schema number for mdb file: " + file);
        } else {
            std::string const prefix = "Could not load database: " + file + " (";
            EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
            if (!row.reason.empty()) {
                EXPECT_EQ(error, prefix + row.reason + ")");
            }
        }
        EXPECT_EQ(global_db_cache->get_open_count(row.path), 0);
        expect_pristine_reads();
    }
}

// One 8-byte 0xFF over every offset of the fixture database (the last ones
// cut at the end): each result is refused with the read error or reads
// whole, and no read raises the peak memory by more than 64 MiB.
TEST_F(DspfMdbBadFiles, EightBytesOfOnesAtEveryOffset) {
    std::string const path = m_dir.path().string() + "/ddb_dev_dspf_routing_models_swept";
    std::size_t refused = 0;
    for (std::size_t at = 0; at < m_bytes.size(); ++at) {
        BYTES damaged = m_bytes;
        std::size_t const end = std::min(at + 8, damaged.size());
        for (std::size_t k = at; k < end; ++k) damaged[k] = '\xff';
        write_bytes(path + ".mdb", damaged);
        // Each read's own rise of the peak (the peak is reset before it):
        // memory the sanitizer keeps back from earlier reads does not count.
        std::string error;
        DSPF_BOUNDED_READ const bounded = dspf_bounded_read([&] { error = read_error_of_wrapper(path); });
        // The refused file is the swept one, or the common database a
        // damaged count made it ask for.
        if (!error.empty()) {
            ++refused;
            EXPECT_NE(error.find(m_dir.path().string() + "/ddb_dev_dspf_routing_models_"), std::string::npos)
                << at << ": " << error;
        }
        ASSERT_LE(bounded.peak_rise_kb, DSPF_BOUNDED_READ::k_max_peak_rise_kb) << at;
        ASSERT_EQ(global_db_cache->get_open_count(path), 0) << at;
    }
    EXPECT_GT(refused, 0u);
    expect_pristine_reads();
}

}  // namespace
