// Every reader of description files and recorded streams on bad input, from
// one table of files: nothing at the path, a folder, a FIFO, /dev/zero, a
// 2 GiB sparse file, an empty file, the file cut in half, a file of another
// format (or with its leading bytes changed), one byte flipped, and random
// bytes. A refused file fails the read with the read error naming the file
// (and the line, in a format with lines); the process then
// reads the pristine file. Readers whose events go into a type factory also
// meet texts that break the device model's checks (a block named twice, a
// bit outside its block): each is refused with the check's text, as the read
// error naming the file. A process of its own checks that the whole table
// stays within 64 MiB more data. Then the recorder's refusals: nothing is
// written where a recording is refused.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/asmmdb_parse_attributes_xml.h"
#include "ddb/asmmdb/asmmdb_parse_block_bits_info.h"
#include "ddb/asmmdb/asmmdb_parse_device_info.h"
#include "ddb/asmmdb/asmmdb_parse_factory.h"
#include "ddb/asmmdb/asmmdb_parse_floorplan.h"
#include "ddb/asmmdb/asmmdb_parse_rba.h"
#include "ddb/asmmdb/asmmdb_parse_sof_description.h"
#include "ddb/asmmdb/test/asmmdb_test_description.h"
#include "ddb/asmmdb/test/asmmdb_test_events.h"
#include "ddb/asmmdb/test/asmmdb_test_read_error.h"
#include "platform/fio/test/fio_bounded_process.h"
#include "platform/fio/test/fio_hostile_files.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"

namespace {

using namespace asmmdb_test;
using BYTES = std::string;

// One block's bits, as the block bits info gives them.
const BYTES k_BLOCK_BITS = R"(block_bits {
  name: "lab"
  sections {
    type: CRAM
    data_width: 4
    add_width: 2
    bits { name: "lab/c0" logical_names: "b0" bit_2d { x: 0 y: 0 } }
  }
}
)";
// A functional RBA's header, up to its first line of bits (line 12).
const BYTES k_FUNCTIONAL_HEAD = R"(# A functional RBA of the block lab.
$VERSIONS
VERSION 1 2
$CRAMSIZE
DATA 4
ADD 2
$CSRSIZE
SEGMENT 0 LENGTH 3
$FUNCTIONAL_HEADER
KIND BLOCK LOGICAL A B POSITION SEGMENT PHYSICAL POLARITY X Y
$FUNCTIONAL_DATA
)";

std::string data(const char* name) { return std::string(ASMMDB_TEST_DATA_DIR) + "/" + name; }

BYTES bytes_of(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return BYTES(std::istreambuf_iterator<char>(in), {});
}
void write_bytes(const std::string& path, const BYTES& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A text the reader reads but whose events break the model's checks.
struct MODEL_REFUSAL {
    const char* what;
    BYTES bytes;
    std::size_t line;  // 0: a reader that knows no line of its events
    std::string reason;
};

// One reader: its pristine fixture, how it reads a path, and the file a path
// stands for (a stored archive adds its extension).
struct READER {
    const char* name;
    BYTES pristine;
    std::function<void(const std::string& path)> read;
    std::string extension;  // the file the reader opens is path + extension
    // What this format makes of an empty file, of the leading bytes changed
    // and of a cut text: true when the Part reads it as a valid (if empty)
    // input rather than refusing it.
    bool accepts_empty;
    bool accepts_damage;
    // Texts whose events the device model refuses (a reader whose events go
    // into a type factory): each is refused with the check's text, at its
    // line where the reader knows it.
    std::vector<MODEL_REFUSAL> model_refusals;
};

// What a row does to the reader.
enum class OUTCOME { REFUSED, ACCEPTED, EITHER };

struct ROW {
    std::string what;
    std::string path;  // given to the reader
    OUTCOME outcome;
};

// Whether a control's lines on the standard error are captured (a death
// test's child leaves them to its parent's capture).
bool s_capture_stderr = true;

// A text reader run as the default control runs it: one file source, into
// `listener` (a recorder when none).
void run_control(const char* source, const std::string& path, ASMMDB_IPARSE* reader,
                 ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener = nullptr) {
    const std::unique_ptr<ASMMDB_IPARSE> owned(reader);
    ASMMDB_PARSE_CONTROL control;
    ASMMDB_TEST_RECORDER<const char*> recorder;
    control.set_parse_listener(listener != nullptr ? listener : &recorder);
    control.add_file_source(source, path, reader);
    if (!s_capture_stderr) {
        control.execute();
        return;
    }
    ::testing::internal::CaptureStderr();
    try {
        control.execute();
    } catch (...) {
        ::testing::internal::GetCapturedStderr();
        throw;
    }
    ::testing::internal::GetCapturedStderr();
}

// The same into a fresh type factory: the device model checks the events.
void run_into_model(const char* source, const std::string& path, ASMMDB_IPARSE* reader) {
    const std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    try {
        run_control(source, path, reader, factory->get_parse_listener_cstr());
    } catch (...) {
        db_asmm_util_set_symbols(nullptr);
        throw;
    }
    db_asmm_util_set_symbols(nullptr);
}

// A stored configuration device read and listed as the full factory's
// DBCM reader does.
void read_dbcm(const std::string& path) {
    std::unique_ptr<ASMMDB_IPARSE> reader(ASMMDB_PARSE_FACTORY().create_parser_dbcm(path));
    ASMMDB_TEST_RECORDER<const char*> recorder;
    reader->parse(&recorder, nullptr, nullptr);
}

void replay(const std::string& path, bool archive) {
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    factory->serialize_read(
        path.c_str(), archive ? ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_DDB : ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN);
    db_asmm_util_set_symbols(nullptr);
}

class AsmmdbBadFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        m_dir = m_temp.path().string();
        // The recorded streams of the test description, in both forms.
        record(m_dir + "/recorded.bin", false);
        record(m_dir + "/recorded", true);
    }
    void TearDown() override {
        db_asmm_util_set_symbols(nullptr);
        msg_set_stderr_echo(m_echo);
    }

    void record(const std::string& path, bool archive) const {
        ASMMDB_TEST_PARSER parser(true, std::string(), k_DESCRIPTION_BODY);
        ASMMDB_PARSE_CONTROL control;
        control.add_source("description", &parser);
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(archive ? asmmdb_create_serialize_pdb_factory()
                                                                   : asmmdb_create_serialize_factory());
        std::unique_ptr<ASMMDB_ISERIALIZE> writer(factory->create_writer(control, *symbols, nullptr));
        if (archive)
            factory->write_pdb(writer.get(), path.c_str());
        else
            factory->write_file(writer.get(), path.c_str());
    }

    std::vector<READER> readers() const {
        static const ASMMDB_PARSE_STANDALONE_FACTORY::OPTION_PREDICATE s_option;
        return {
            {"fullchip block rba",
             bytes_of(data("fullchip.rba")),
             [](const std::string& p) {
                 run_control("fullchip block rba", p, ASMMDB_PARSE_RBA_FACTORY().create_parser_rba_fullchip());
             },
             "",
             true,
             true,
             {}},
            {"functional rba",
             bytes_of(data("functional.rba")),
             [](const std::string& p) {
                 run_control("functional rba", p, ASMMDB_PARSE_RBA_FACTORY().create_parser_rba_functional());
             },
             "",
             true,
             true,
             {}},
            {"fullchip attributes_xml",
             bytes_of(data("attributes.xml")),
             [](const std::string& p) {
                 run_control("fullchip attributes_xml", p,
                             ASMMDB_PARSE_ATTRIBUTES_XML_FACTORY().create_parser_attributes_xml("icd1", s_option));
             },
             "",
             false,
             false,
             {}},
            {"lsm memory map",
             bytes_of(data("newer_floorplan.txt")),
             [](const std::string& p) {
                 run_control("lsm memory map", p,
                             ASMMDB_PARSE_FLOORPLAN_FACTORY().create_parser_flat_floorplan("icd1"));
             },
             "",
             true,
             false,
             {}},
            {"block bits info",
             bytes_of(data("newer_block_bits.txt")),
             [](const std::string& p) {
                 run_control("block bits info", p,
                             ASMMDB_PARSE_BLOCK_BITS_INFO_FACTORY().create_parser_block_bits_info());
             },
             "",
             true,
             false,
             {}},
            {"devprog.json",
             bytes_of(data("devprog.json")),
             [](const std::string& p) {
                 run_control("devprog.json", p,
                             ASMMDB_PARSE_DEVICE_INFO_FACTORY().create_parser_device_info("fam", "dev", "icd1", "1.0"));
             },
             "",
             false,
             false,
             {}},
            {"sof_description",
             bytes_of(data("newer_sof_description.json")),
             [](const std::string& p) {
                 run_control("sof_description", p,
                             ASMMDB_PARSE_SOF_DESCRIPTION_FACTORY().create_parser_sof_description("fam", "dev", "icd1",
                                                                                                  "1.0", "", false));
             },
             "",
             false,
             false,
             {}},
            {"block bits info into the model",
             bytes_of(data("newer_block_bits.txt")),
             [](const std::string& p) {
                 run_into_model("block bits info", p,
                                ASMMDB_PARSE_BLOCK_BITS_INFO_FACTORY().create_parser_block_bits_info());
             },
             "",
             true,
             false,
             {{"a block named twice", k_BLOCK_BITS + k_BLOCK_BITS, 0, "m_size == 0"}}},
            {"functional rba into the model",
             bytes_of(data("functional.rba")),
             [](const std::string& p) {
                 run_into_model("functional rba", p, ASMMDB_PARSE_RBA_FACTORY().create_parser_rba_functional());
             },
             "",
             false,
             true,
             {{"a bit before its block's first segment", k_FUNCTIONAL_HEAD + "CFF lab b0 - - 0 -1 lab/f0 PLAIN x y\n",
               0, "csrsegment >= 0"}}},
            {"stored configuration device",
             bytes_of(data("dbcm_device.dbcm")),
             [](const std::string& p) { read_dbcm(p); },
             "",
             false,
             false,
             {}},
            {"recorded stream",
             bytes_of(m_dir + "/recorded.bin"),
             [](const std::string& p) { replay(p, false); },
             "",
             false,
             false,
             {}},
            {"recorded archive",
             bytes_of(m_dir + "/recorded.ddb"),
             [](const std::string& p) { replay(p, true); },
             ".ddb",
             false,
             false,
             {}},
        };
    }

    // The table of one reader: its files are written into a folder of its own.
    std::vector<ROW> rows(const READER& reader, const std::string& dir) const {
        std::filesystem::create_directories(dir);
        const auto file = [&](const std::string& name, const BYTES& bytes) {
            write_bytes(dir + "/" + name + reader.extension, bytes);
            return dir + "/" + name;
        };
        std::vector<ROW> table;
        table.push_back({"nothing at the path", dir + "/missing", OUTCOME::REFUSED});
        // The hostile paths carry the reader's extension, so a stored archive
        // meets them too.
        const std::string base = dir + "/hostile";
        std::filesystem::create_directories(base + reader.extension);
        table.push_back({"a folder", base, OUTCOME::REFUSED});
        const std::string fifo = dir + "/fifo";
        if (::mkfifo((fifo + reader.extension).c_str(), 0600) == 0) table.push_back({"a FIFO", fifo, OUTCOME::REFUSED});
        if (reader.extension.empty()) table.push_back({"/dev/zero", "/dev/zero", OUTCOME::REFUSED});
        const std::string sparse = dir + "/sparse";
        { std::ofstream(sparse + reader.extension, std::ios::binary); }
        if (::truncate((sparse + reader.extension).c_str(), FIO_HOSTILE_FILES::k_sparse_bytes) == 0)
            table.push_back({"a 2 GiB sparse file", sparse, OUTCOME::REFUSED});
        table.push_back(
            {"an empty file", file("empty", ""), reader.accepts_empty ? OUTCOME::ACCEPTED : OUTCOME::REFUSED});
        const BYTES& good = reader.pristine;
        table.push_back({"cut in half", file("cut", good.substr(0, good.size() / 2)),
                         reader.accepts_damage ? OUTCOME::EITHER : OUTCOME::REFUSED});
        BYTES foreign = good;
        for (std::size_t i = 0; i < 8 && i < foreign.size(); ++i) foreign[i] = char(0xFF);
        table.push_back({"the leading 8 bytes changed", file("foreign", foreign),
                         reader.accepts_damage ? OUTCOME::EITHER : OUTCOME::REFUSED});
        BYTES flipped = good;
        flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0xFF);
        table.push_back({"one byte flipped", file("flipped", flipped), OUTCOME::EITHER});
        std::mt19937 random(7);
        BYTES noise(4096, '\0');
        for (char& c : noise) c = char(random());
        table.push_back({"random bytes", file("random", noise), OUTCOME::EITHER});
        return table;
    }

    // Runs one row: the outcome it had (a refusal must be a read error naming
    // the file, and be `expected` when given). The time and memory a row may
    // take are bounded in a process of its own (every_row_within).
    void expect_row(const READER& reader, const ROW& row, const std::string& expected = std::string()) {
        SCOPED_TRACE(std::string(reader.name) + ": " + row.what);
        std::string error;
        bool refused = false;
        try {
            reader.read(row.path);
        } catch (const MSG_READ_ERROR_EXCEPTION& e) {
            refused = true;
            error = e.what();
        }
        if (row.outcome == OUTCOME::REFUSED) {
            EXPECT_TRUE(refused);
        }
        if (row.outcome == OUTCOME::ACCEPTED) {
            EXPECT_FALSE(refused) << error;
        }
        if (refused) {
            EXPECT_EQ(error.rfind("Cannot read " + row.path + reader.extension, 0), 0u) << error;
        }
        if (!expected.empty()) {
            EXPECT_EQ(error, expected);
        }
    }

    // Every row of every reader (only the rows `only` names, when given) with
    // `extra_bytes` more data than the process holds and 20 seconds for all;
    // 0 when all ended.
    int every_row_within(std::size_t extra_bytes, const std::string& only = std::string()) const {
        s_capture_stderr = false;
        const std::vector<READER> all = readers();
        std::vector<std::vector<ROW>> tables;
        for (const READER& reader : all) tables.push_back(rows(reader, m_dir + "/limited/" + reader.name));
        if (!fio_bound_this_process(20, extra_bytes)) return 2;
        for (std::size_t i = 0; i < all.size(); ++i) {
            for (const ROW& row : tables[i]) {
                if (!only.empty() && row.what != only) continue;
                try {
                    all[i].read(row.path);
                } catch (const MSG_READ_ERROR_EXCEPTION&) {
                }
            }
        }
        return 0;
    }

    bool m_echo = true;
    FIO_TEMP_DIR m_temp{"asmmdb_bad_files"};
    std::string m_dir;
};

TEST_F(AsmmdbBadFiles, EveryReaderRefusesEveryBadFileNamingItAndThenReadsThePristineOne) {
    for (const READER& reader : readers()) {
        const std::string dir = m_dir + "/" + std::to_string(std::hash<std::string>()(reader.name));
        for (const ROW& row : rows(reader, dir)) expect_row(reader, row);
        for (const MODEL_REFUSAL& m : reader.model_refusals) {
            const std::string path = dir + "/" + m.what;
            write_bytes(path + reader.extension, m.bytes);
            const std::string at = m.line == 0 ? std::string() : " at line " + std::to_string(m.line);
            expect_row(reader, {m.what, path, OUTCOME::REFUSED},
                       "Cannot read " + path + reader.extension + at + ": " + m.reason);
        }
        const std::string pristine = dir + "/pristine";
        write_bytes(pristine + reader.extension, reader.pristine);
        EXPECT_NO_THROW(reader.read(pristine)) << reader.name;
    }
}

// In a process of its own: the whole table with 64 MiB more data than the
// process holds (not under the sanitizer, whose reservations count as data).
TEST_F(AsmmdbBadFiles, TheWholeTableStaysWithin64MiB) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own reservations count as data";
#else
    EXPECT_EXIT(std::_Exit(every_row_within(std::size_t(64) << 20)), ::testing::ExitedWithCode(0), "");
#endif
}

// A file that claims 2 GiB gets no room of its size before its bytes show a
// text: every reader refuses the sparse file with 16 MiB more data than the
// process holds.
TEST_F(AsmmdbBadFiles, ASparseFileGetsNoRoomOfItsSize) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's own reservations count as data";
#else
    EXPECT_EXIT(std::_Exit(every_row_within(std::size_t(16) << 20, "a 2 GiB sparse file")),
                ::testing::ExitedWithCode(0), "");
#endif
}

// One 8-byte run of 0xFF over every offset of each stored form (a stored
// configuration device, a recorded stream, a recorded archive), all in this
// process: each damaged file is read or refused with the read error naming
// it, and no read raises the peak memory by more than 64 MiB. The sanitizer
// build runs it too.
TEST_F(AsmmdbBadFiles, EightFFBytesAtEveryOffsetOfEachStoredForm) {
    struct FORM {
        const char* name;
        BYTES pristine;
        std::string extension;
        std::function<void(const std::string& path)> read;
    };
    const auto replay_into_recorder = [](const std::string& path, bool archive) {
        ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> sink;
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(archive ? asmmdb_create_serialize_pdb_factory()
                                                                   : asmmdb_create_serialize_factory());
        std::unique_ptr<ASMMDB_ISERIALIZE> reader(factory->create_reader(sink, *symbols));
        if (archive)
            factory->read_pdb(reader.get(), path.c_str());
        else
            factory->read_file(reader.get(), path.c_str());
    };
    const FORM forms[] = {
        {"stored configuration device", bytes_of(data("dbcm_device.dbcm")), "",
         [](const std::string& p) { read_dbcm(p); }},
        {"recorded stream", bytes_of(m_dir + "/recorded.bin"), "",
         [&](const std::string& p) { replay_into_recorder(p, false); }},
        {"recorded archive", bytes_of(m_dir + "/recorded.ddb"), ".ddb",
         [&](const std::string& p) { replay_into_recorder(p, true); }},
    };
    const auto peak_kb = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return long(usage.ru_maxrss);
    };
    const std::string path = m_dir + "/swept";
    for (const FORM& form : forms) {
        SCOPED_TRACE(form.name);
        ASSERT_GE(form.pristine.size(), 8u);
        std::size_t refused = 0;
        for (std::size_t offset = 0; offset + 8 <= form.pristine.size(); ++offset) {
            BYTES damaged = form.pristine;
            for (std::size_t i = 0; i < 8; ++i) damaged[offset + i] = char(0xFF);
            write_bytes(path + form.extension, damaged);
            const long before = peak_kb();
            try {
                form.read(path);
            } catch (const MSG_READ_ERROR_EXCEPTION& e) {
                ++refused;
                EXPECT_EQ(std::string(e.what()).rfind("Cannot read " + path + form.extension, 0), 0u)
                    << offset << ": " << e.what();
            }
            EXPECT_LT(peak_kb() - before, 64L << 10) << offset;
        }
        EXPECT_GT(refused, 0u);
        write_bytes(path + form.extension, form.pristine);
        EXPECT_NO_THROW(form.read(path));
    }
}

// A recording that cannot be written, or whose description cannot be read,
// leaves nothing at its path; a recording already there stays as it was.
TEST_F(AsmmdbBadFiles, ARefusedRecordingWritesNothing) {
    const std::string out = m_dir + "/out";
    std::filesystem::create_directories(out);
    const std::string kept = out + "/kept.bin";
    write_bytes(kept, "an older recording");
    const std::string fifo = out + "/fifo.bin";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string missing_rba = out + "/missing.rba";
    struct CASE {
        const char* what;
        std::string path;
        bool readable_description;
        std::string error;
    };
    const CASE cases[] = {
        {"into a missing folder", out + "/none/x.bin", true,
         "Cannot write " + out + "/none/x.bin: No such file or directory"},
        {"onto a folder", out, true, "Cannot write " + out + ": it is a directory, not a regular file"},
        {"onto a FIFO", fifo, true, "Cannot write " + fifo + ": it is not a regular file"},
        {"a description that cannot be read", kept, false,
         "Cannot read " + missing_rba + ": cannot open " + missing_rba + ": No such file or directory"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<ASMMDB_IPARSE> rba(ASMMDB_PARSE_RBA_FACTORY().create_parser_rba_fullchip());
        ASMMDB_PARSE_CONTROL control;
        control.add_file_source("fullchip block rba", c.readable_description ? data("fullchip.rba") : missing_rba,
                                rba.get());
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(asmmdb_create_serialize_factory());
        std::unique_ptr<ASMMDB_ISERIALIZE> writer(factory->create_writer(control, *symbols, nullptr));
        ::testing::internal::CaptureStderr();
        ASMMDB_EXPECT_READ_ERROR(factory->write_file(writer.get(), c.path.c_str()), c.error);
        ::testing::internal::GetCapturedStderr();
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(out)) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"fifo.bin", "kept.bin"}));
    EXPECT_EQ(bytes_of(kept), "an older recording");
    // A read-only folder, where the process cannot get round it.
    if (::geteuid() != 0) {
        const std::string locked = m_dir + "/locked";
        std::filesystem::create_directories(locked);
        ::chmod(locked.c_str(), 0500);
        ASMMDB_TEST_PARSER parser;
        ASMMDB_PARSE_CONTROL control;
        control.add_source("empty", &parser);
        std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
        std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(asmmdb_create_serialize_factory());
        std::unique_ptr<ASMMDB_ISERIALIZE> writer(factory->create_writer(control, *symbols, nullptr));
        ::testing::internal::CaptureStderr();
        ASMMDB_EXPECT_READ_ERROR(factory->write_file(writer.get(), (locked + "/x.bin").c_str()),
                                 "Cannot write " + locked + "/x.bin: Permission denied");
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(std::filesystem::is_empty(locked));
        ::chmod(locked.c_str(), 0700);
    }
}

}  // namespace
