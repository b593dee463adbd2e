// Model files by path: the binary form (round trip, format versions, the
// element-name table, the build key, damaged and truncated files, counts the
// file cannot hold) and the project-database form chosen by the ".ddb" name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <boost/archive/binary_oarchive.hpp>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dcalc/test/dcalc_read_error_test_util.h"
#include "ddb/dspf/test/dspf_bad_files.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "ddb/fdi/test/fdi_loader_test_util.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/ver/ver.h"

#define FDI_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "FDI_DATA", text)

namespace {

using MODEL = std::unique_ptr<FDI_TIMING_MODEL>;

MODEL load(const std::string& path, std::string* build = nullptr) {
    return MODEL(FDI_TIMING_MODEL::load_timing_model_from_file(path.c_str(), build));
}

// The size of the serialization library's archive header.
std::size_t header_size() {
    std::ostringstream os;
    { boost::archive::binary_oarchive ar(os); }
    return os.str().size();
}

struct BINARY_SETUP {
    FDI_TEST_DEVICE test;
    FIO_TEMP_DIR dir{"fdi_binary"};
    FDI_SAMPLED_BODY sampled;
    std::string path = dir.at("model.data");
    std::string bytes;
    BINARY_SETUP() {
        sampled.finish();
        sampled.body->write_to_file(path);
        bytes = dir.read("model.data");
    }
    // The offset of the format version, and of the build text's length.
    std::size_t version_at() const { return header_size(); }
    std::string rewrite(const std::string& b, const std::string& name = "patched.data") const {
        return dir.write(name, b);
    }
};

TEST(FdiBinaryModel, RoundTripGivesAnEqualBody) {
    BINARY_SETUP s;
    std::string build = "unchanged";
    const MODEL read = load(s.path, &build);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(build, ver_get_full_version(true));
    EXPECT_TRUE(read->operator==(*s.sampled.body));
    EXPECT_STREQ(read->get_fdi_ddb_key(), FDI_TIMING_MODEL_BODY::get_build_key());
    const auto* body = dynamic_cast<const FDI_TIMING_MODEL_BODY*>(read.get());
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->m_gid_index_to_wc_map, s.sampled.body->m_gid_index_to_wc_map);
    EXPECT_EQ(body->m_gid_index_to_wf_wc_id_map, s.sampled.body->m_gid_index_to_wf_wc_id_map);

    // A body without wire classes names kind 1 only, and its empty gid map
    // reads back empty.
    FDI_TIMING_MODEL_BODY empty;
    empty.write_to_file(s.dir.at("empty.data"));
    const MODEL read_empty = load(s.dir.at("empty.data"));
    ASSERT_NE(read_empty, nullptr);
    EXPECT_TRUE(dynamic_cast<const FDI_TIMING_MODEL_BODY&>(*read_empty).m_gid_index_to_wc_map.empty());
}

// Version 1 carries no build text; version 4 is refused unless the setting
// asks to read it anyway.
TEST(FdiBinaryModel, FormatVersions) {
    BINARY_SETUP s;
    const std::size_t at = s.version_at();
    std::uint32_t version = 0;
    std::memcpy(&version, s.bytes.data() + at, 4);
    ASSERT_EQ(version, 3u);

    std::string v4 = s.bytes;
    v4[at] = 4;
    const std::string v4_path = s.rewrite(v4, "v4.data");
    EXPECT_EQ(load(v4_path), nullptr);
    {
        FDI_SETTING all("fdi_load_all_serialized_versions", "on");
        EXPECT_NE(load(v4_path), nullptr);
    }

    std::uint64_t length = 0;
    std::memcpy(&length, s.bytes.data() + at + 4, 8);
    ASSERT_EQ(length, ver_get_full_version(true).size());
    std::string v1 = s.bytes.substr(0, at) + std::string("\x01\0\0\0", 4) + s.bytes.substr(at + 4 + 8 + length);
    std::string build = "unchanged";
    const MODEL read = load(s.rewrite(v1, "v1.data"), &build);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(build, "unchanged");
    EXPECT_TRUE(read->operator==(*s.sampled.body));
}

// A kind stored at another value than this build gives it: the error block,
// no model.
TEST(FdiBinaryModel, ElementNameTableOutOfOrder) {
    BINARY_SETUP s;
    std::string b = s.bytes;
    const std::size_t at = b.find("H_WIRE");
    ASSERT_NE(at, std::string::npos);
    b.replace(at, 6, "V_WIRE");
    testing::internal::CaptureStdout();
    const MODEL read = load(s.rewrite(b));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(read, nullptr);
    EXPECT_NE(out.find("******** ERROR LOADING BOOST SERIALIZED FDI Datafile ********\n"
                       "ENUM V_WIRE at index 5 maps to V_WIRE in current build.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Please see wiki: README.md#family-timing-model-files\nReturning no FDI timing model\n" +
                       std::string(62, '*') + "\n"),
              std::string::npos)
        << out;
}

TEST(FdiBinaryModel, BuildKeyMismatch) {
    BINARY_SETUP s;
    std::string b = s.bytes;
    const std::string key = FDI_TIMING_MODEL_BODY::get_build_key();
    const std::size_t at = b.find(key);
    ASSERT_NE(at, std::string::npos);
    b[at] = b[at] == '0' ? '1' : '0';
    const std::string patched = s.rewrite(b);
    EXPECT_NE(load(patched), nullptr);  // fdi_ddb_bypass_key_check is on by default
    FDI_SETTING strict("fdi_ddb_bypass_key_check", "off");
    MSG_EXPECT_INTERNAL_ERROR_IN(
        load(patched), "FDI_DATA",
        "FDI DDB file key does not match the key from this build. There is a chance the database is incompatible "
        "with this build - halting for safety.\nCode key: " +
            key + "\nDDB  key: " + b.substr(at, 40),
        "ddb/fdi/fdi_timing_model");
}

// The errors posted since the last clear.
std::vector<std::string> posted_errors() {
    std::vector<std::string> errors;
    for (const MSG_CAPTURED_MESSAGE& m : msg_capture_messages()) {
        if (m.kind == MSG_KIND_ERROR) errors.push_back(m.user_text);
    }
    return errors;
}

// Missing, foreign, truncated or lying files: the read error naming the file
// before the body; no model, with the same error posted, after it. Nothing
// is sized from a count the file cannot hold.
TEST(FdiBinaryModel, UnusableFiles) {
    BINARY_SETUP s;
    const auto error_of = [](const std::string& path) { return dcalc_test_read_error([&] { load(path); }); };
    const auto cannot = [](const std::string& path, const std::string& why) {
        return "Cannot read " + path + ": " + why;
    };
    const std::string short_read = "it ends early or holds a value it cannot hold (input stream error)";
    EXPECT_EQ(error_of(s.dir.at("missing.data")),
              cannot(s.dir.at("missing.data"), "cannot open it: No such file or directory"));
    std::filesystem::create_directory(s.dir.at("folder.data"));
    EXPECT_EQ(error_of(s.dir.at("folder.data")),
              cannot(s.dir.at("folder.data"), "cannot open it: it is a directory, not a regular file"));
    ASSERT_EQ(::mkfifo(s.dir.at("fifo.data").c_str(), 0600), 0);
    EXPECT_EQ(error_of(s.dir.at("fifo.data")),
              cannot(s.dir.at("fifo.data"), "cannot open it: it is not a regular file"));
    const std::string foreign = s.rewrite("not an archive at all");
    EXPECT_EQ(error_of(foreign), cannot(foreign, "it is no model file (input stream error)"));
    const std::string empty = s.rewrite("", "empty.data");
    EXPECT_EQ(error_of(empty), cannot(empty, "it is no model file (input stream error)"));
    const std::string cut = s.rewrite(s.bytes.substr(0, s.version_at() + 20));
    EXPECT_EQ(error_of(cut), cannot(cut, short_read));

    // Cut in the body: no model, and the read error is posted.
    msg_capture_clear();
    const std::string cut_body = s.rewrite(s.bytes.substr(0, s.bytes.size() - 7));
    EXPECT_EQ(load(cut_body), nullptr);
    EXPECT_EQ(posted_errors(),
              std::vector<std::string>{cannot(cut_body, "its model body does not read: input stream error")});
    // So are bytes after the body.
    msg_capture_clear();
    const std::string longer = s.rewrite(s.bytes + "xyz");
    EXPECT_EQ(load(longer), nullptr);
    EXPECT_EQ(posted_errors(),
              std::vector<std::string>{cannot(longer, "its model body does not read: 3 bytes follow the model body")});

    // The count of the element-name table, after the build text and the
    // table's class information (tracking and version).
    const std::size_t count_at = s.version_at() + 4 + 8 + ver_get_full_version(true).size() + 5;
    std::uint64_t count = 0;
    std::memcpy(&count, s.bytes.data() + count_at, 8);
    ASSERT_GT(count, 1u);
    ASSERT_LT(count, 100000u);
    std::string lying = s.bytes;
    const std::uint64_t huge = 0x0000FFFFFFFFFFFFull;
    std::memcpy(lying.data() + count_at, &huge, 8);
    const std::string lying_path = s.rewrite(lying);
    EXPECT_EQ(error_of(lying_path), cannot(lying_path, short_read));
    // A string length that runs past the end is refused the same way.
    std::string long_text = s.bytes;
    std::memcpy(long_text.data() + s.version_at() + 4, &huge, 8);
    const std::string long_path = s.rewrite(long_text);
    EXPECT_EQ(error_of(long_path), cannot(long_path, short_read));
    // The file itself still reads.
    EXPECT_NE(load(s.path), nullptr);
}

// A bit vector's count near 2^32 asks for as many words as it says (in 64
// bits: 0xFFFFFFFF bits are 2^27 words, not 0): the bytes left cannot hold
// them, and nothing is sized from it.
TEST(FdiBinaryModel, ABitCountNear2To32IsRefusedBeforeSizing) {
    BINARY_SETUP s;
    FDI_TIMING_MODEL_BODY& body = *s.sampled.body;
    ASSERT_FALSE(body.m_wire_class_info.empty());
    // A setting vector of 77 bits whose three words are easy to find.
    KTL_BOOL_VECTOR bits(77);
    for (std::uint32_t i = 0; i < 77; i += 3) bits.set(i);
    body.m_wire_class_info.front().special_settings = bits;
    const std::string path = s.dir.at("bits.data");
    body.write_to_file(path);
    const std::string bytes = s.dir.read("bits.data");
    std::string pattern("\x4d\0\0\0", 4);
    pattern.append(reinterpret_cast<const char*>(bits.words()), 12);
    const std::size_t at = bytes.find(pattern);
    ASSERT_NE(at, std::string::npos);
    ASSERT_NE(load(path), nullptr);
    for (const std::uint32_t n : {0xFFFFFFFFu, 0xFFFFFFE1u, 0x80000000u}) {
        SCOPED_TRACE(n);
        std::string damaged = bytes;
        std::memcpy(damaged.data() + at, &n, 4);
        msg_capture_clear();
        MODEL model;
        const DSPF_BOUNDED_READ r = dspf_bounded_read([&] { model = load(s.rewrite(damaged)); });
        EXPECT_EQ(model, nullptr);
        EXPECT_TRUE(r.within_bounds()) << r.text();
        EXPECT_EQ(posted_errors().size(), 1u);
    }
}

// The bad-file table: each row is the read error naming the file, or no
// model with that error posted (a damaged body), within a second and
// 64 MiB; the pristine file then reads.
TEST(FdiBinaryModel, BadFilesAreReadErrorsNamingTheFile) {
    BINARY_SETUP s;
    const DSPF_BAD_FILES files(s.dir.path() / "bad", "model.data", s.bytes, s.version_at() + 4);
    for (const DSPF_BAD_FILE& row : files.rows()) {
        SCOPED_TRACE(row.what);
        msg_capture_clear();
        MODEL model;
        const DSPF_BOUNDED_READ r = dspf_bounded_read([&] { model = load(row.path); });
        EXPECT_TRUE(r.within_bounds()) << r.text();
        const std::string prefix = "Cannot read " + row.path + ": ";
        if (r.refused) {
            EXPECT_EQ(r.error.rfind(prefix, 0), 0u) << r.text();
        } else if (model == nullptr) {
            const std::vector<std::string> errors = posted_errors();
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
        } else {
            // A flipped byte in a stored value is a model of another value.
            EXPECT_EQ(row.what, "a flipped byte");
        }
        EXPECT_NE(load(s.path), nullptr);
    }
}

// Stored elements that the die does not have, or that name one element
// twice, are refused: no model, whether the reader meets them on one thread
// or several.
TEST(FdiBinaryModel, StoredElementsMustNameEachElementOnce) {
    BINARY_SETUP s;
    // The last elements of class 0 in gid order (far across the die): the
    // file holds their (x, y, z, index) quadruples one after another.
    const FDI_TIMING_MODEL_BODY& body = *s.sampled.body;
    std::vector<std::string> quads;
    for (std::size_t i = body.m_gid_index_to_wc_map.size(); i-- > 0 && quads.size() < 3;) {
        if (body.m_gid_index_to_wc_map[i] != 0) continue;
        const DYGR_ROUTE_ELEMENT* re =
            body.m_route_info->get_route_element(dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(i)));
        const std::uint16_t v[4] = {static_cast<std::uint16_t>(re->get_x()), static_cast<std::uint16_t>(re->get_y()),
                                    static_cast<std::uint16_t>(re->get_z()),
                                    static_cast<std::uint16_t>(re->get_index())};
        quads.emplace_back(reinterpret_cast<const char*>(v), sizeof v);
    }
    ASSERT_EQ(quads.size(), 3u);
    // The first occurrence is in the wire-class map's lists.
    const std::size_t at = s.bytes.find(quads[2] + quads[1]);
    ASSERT_NE(at, std::string::npos);
    std::string twice = s.bytes;
    twice.replace(at + 8, 8, quads[2]);
    EXPECT_EQ(load(s.rewrite(twice)), nullptr);
    std::string outside = s.bytes;
    const std::uint16_t x = 0x7FFF;
    std::memcpy(outside.data() + at + 8, &x, sizeof x);
    EXPECT_EQ(load(s.rewrite(outside)), nullptr);
    // The file itself still reads.
    EXPECT_NE(load(s.path), nullptr);
}

// The ".ddb" name rule and the project-database form read by path.
TEST(FdiBinaryModel, DdbNamesReadTheProjectDatabaseForm) {
    BINARY_SETUP s;
    fdi_write_pdb_timing_model_body(s.dir.at("a"), *s.sampled.body);
    const MODEL read = load(s.dir.at("a.ddb"));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->operator==(*s.sampled.body));
    EXPECT_EQ(load(s.dir.at("none.ddb")), nullptr);

    // Five characters ending in ".ddb" are the project-database form; the
    // four alone, or the upper-case extension, the binary form.
    FIO_TEMP_WORKING_DIR cwd("fdi_names");
    fdi_write_pdb_timing_model_body("x", *s.sampled.body);
    EXPECT_NE(load("x.ddb"), nullptr);
    EXPECT_EQ(dcalc_test_read_error([] { load(".ddb"); }),
              "Cannot read .ddb: cannot open it: No such file or directory");
    std::filesystem::rename("x.ddb", "x.DDB");
    EXPECT_EQ(dcalc_test_read_error([] { load("x.DDB"); }),
              "Cannot read x.DDB: it is no model file (input stream error)");

    // A fully sampled body whose gid map misses routing elements is refused.
    FDI_SAMPLED_BODY short_map;
    short_map.finish();
    short_map.body->m_gid_index_to_wc_map.resize(short_map.body->m_gid_index_to_wc_map.size() - 1);
    fdi_write_pdb_timing_model_body(s.dir.at("short"), *short_map.body);
    EXPECT_EQ(load(s.dir.at("short.ddb")), nullptr);
}

}  // namespace
