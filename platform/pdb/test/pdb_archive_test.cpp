// Tests of archive files: round trips plain and compressed, the settings
// that choose the storage, path errors, and damaged files.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/cfg/cfg.h"
#include "platform/gen/gen_constexpr_crc.h"
#include "platform/pdb/cdb_hierarchy_base.h"
#include "platform/pdb/pdb_file.h"
#include "platform/pdb/test/pdb_test_samples.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"

using namespace PDB_SAMPLES;

namespace {
// Every thread the test process starts, counted as it is made: the
// process's own pthread_create comes first in the lookup order, so those of
// std::thread and of liblzma's coders pass here.
std::atomic<long> s_threads_started{0};
}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) noexcept {
    using CREATE = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<CREATE>(::dlsym(RTLD_NEXT, "pthread_create"));
    s_threads_started.fetch_add(1, std::memory_order_relaxed);
    return real(thread, attr, start, arg);
}

namespace PDB_ARCHIVE_TEST {

namespace fs = std::filesystem;

constexpr PDB_XFR_PTR_FUNC SCENE_XFR = &pdb_xfr_ptr_func<SEGMENT, SCENE>;

class PdbArchive : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    PdbArchive() : PDB_ARCHIVE_TEST_FIXTURE("pdb_archive_test") {}
    std::string base(const char* name = "scene") const { return (m_dir / name).string(); }

    // Reads the scene at base(); fails the test on an error.
    std::unique_ptr<SCENE> read_scene() {
        PDB_ARCHIVE archive;
        archive.open(base().c_str());
        SCENE* scene = nullptr;
        pdb_read_ptr(archive, "", ".ddb", SCENE_XFR, scene, nullptr, __FILE__, __LINE__, "PDB_TEST");
        archive.close();
        return std::unique_ptr<SCENE>(scene);
    }
};

// Each storage: its type and level, the setting disable_lzma_compression,
// and how the file holds the stream.
struct STORAGE {
    const char* name;
    CLW_COMPRESSION_TYPE type;
    int level;
    bool disable_lzma;
    PDB_FILE_STORAGE stored_as;
};

TEST_F(PdbArchive, a_scene_comes_back_from_every_storage) {
    const STORAGE storages[] = {
        {"plain", CLW_COMPRESSION_NONE, 9, false, PDB_FILE_PLAIN},
        {"lzma", CLW_COMPRESSION_LZMA, 7, true, PDB_FILE_XZ},  // LZMA whatever the setting
        {"lzma default preset", CLW_COMPRESSION_LZMA, -1, false, PDB_FILE_XZ},
        {"project default", CLW_COMPRESSION_DEFAULT, 3, false, PDB_FILE_XZ},
        {"project default, LZMA disabled", CLW_COMPRESSION_DEFAULT, 3, true, PDB_FILE_PLAIN},
    };
    std::unique_ptr<SCENE> scene(make_scene());
    for (const STORAGE& storage : storages) {
        SCOPED_TRACE(storage.name);
        cfg_set_value("disable_lzma_compression", storage.disable_lzma ? "on" : "off");
        PDB_ARCHIVE archive;
        archive.open(base().c_str());
        pdb_write_ptr(archive, "", ".ddb", SCENE_XFR, scene.get(), 32768, storage.level, storage.type);
        archive.close();
        const std::vector<std::uint8_t> file = file_bytes(base() + ".ddb");
        ASSERT_GE(file.size(), PDB_FILE_HEADER_SIZE);
        EXPECT_EQ(file[10], storage.stored_as);
        EXPECT_EQ(file[11], 1);  // transfer kinds recorded
        std::unique_ptr<SCENE> copy = read_scene();
        ASSERT_NE(copy, nullptr);
        expect_same_scene(*scene, *copy);
    }
    // No temporary file is left beside the archive.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(PdbArchive, the_multithreaded_encoder_of_the_caller) {
    // Preset 4's LZMA2 options with a 256 KiB dictionary, set by hand.
    lzma_options_lzma lzma2{};
    lzma2.dict_size = 262144;
    lzma2.lc = LZMA_LC_DEFAULT;
    lzma2.lp = LZMA_LP_DEFAULT;
    lzma2.pb = LZMA_PB_DEFAULT;
    lzma2.mode = LZMA_MODE_NORMAL;
    lzma2.nice_len = 16;
    lzma2.mf = LZMA_MF_BT4;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &lzma2}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_mt options{};
    options.threads = 2;
    options.check = LZMA_CHECK_CRC32;
    options.filters = filters;
    std::unique_ptr<SCENE> scene(make_scene());
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    pdb_write_ptr_liblzma(archive, "", ".ddb", SCENE_XFR, scene.get(), options);
    EXPECT_EQ(file_bytes(base() + ".ddb")[10], PDB_FILE_XZ);
    std::unique_ptr<SCENE> copy = read_scene();
    expect_same_scene(*scene, *copy);
}

TEST_F(PdbArchive, segments_are_named_files_and_roots_are_named) {
    CHAIN chain;
    PDB_ARCHIVE archive;
    archive.open(base("model").c_str());
    pdb_write_ptr(archive, "_corner", ".tdb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, &chain, 0, 9, CLW_COMPRESSION_NONE);
    EXPECT_TRUE(fs::exists(base("model") + "_corner.tdb"));
    EXPECT_EQ(PDB_BASE_SEGMENT::filename(archive, "_corner", ".tdb"), base("model") + "_corner.tdb");
    // The address-of-the-root form of both calls.
    CHAIN* root = &chain;
    pdb_write_ptr(archive, "", ".tdb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, &root, 0, 9, CLW_COMPRESSION_NONE);
    CHAIN* copy = nullptr;
    pdb_read_ptr(archive, "", ".tdb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, &copy);
    std::unique_ptr<CHAIN> holder(copy);
    ASSERT_NE(copy, nullptr);

    PDB_SEGMENT writer(false, "roots");
    void* p = &chain;
    writer.run(&pdb_xfr_ptr_func<SEGMENT, CHAIN>, p);
    EXPECT_EQ(writer.m_root_type_name, "PDB_SAMPLES::CHAIN");
}

TEST_F(PdbArchive, a_project_model_and_a_hierarchy_record_come_back) {
    // A concrete hierarchy record over the base part.
    struct LEVEL final : CDB_HIERARCHY_BASE {
        void serialize(PDB_SEGMENT& segment) override { CDB_HIERARCHY_BASE::operator<<(segment); }
        const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return &level_thunk(); }
        const void* pdb_this_ptr() const override { return this; }
        ~LEVEL() override {
            for (CDB_HIERARCHY_BASE* child : get_children()) delete child;
        }
        static const PDB_CLASS_THUNK<LEVEL>& level_thunk() {
            static const PDB_CLASS_THUNK<LEVEL> s_level(&CDB_HIERARCHY_BASE::s_thunk, 0x1E4E1001u, false, true,
                                                        typeid(LEVEL), sizeof(LEVEL), "PDB_TEST",
                                                        "pdb/test/pdb_archive_test", __LINE__);
            return s_level;
        }
    };
    struct HOLDER : PDB_OBJECT {
        KDB_MODEL* m_model = nullptr;
        CDB_HIERARCHY_BASE* m_top = nullptr;
        ~HOLDER() {
            delete m_model;
            delete m_top;
        }
        void operator<<(SEGMENT& segment) {
            segment.begin_object(thunk(), this);
            segment.set_member("m_model", __LINE__);
            segment.xfr_owned_ptr(m_model, KDB_MODEL::s_thunk);
            segment.set_member("m_top", __LINE__);
            segment.xfr_owned_ptr(m_top, CDB_HIERARCHY_BASE::s_thunk);
            segment.end_object();
        }
        static const PDB_CLASS_THUNK<HOLDER>& thunk() {
            static const PDB_CLASS_THUNK<HOLDER> s_holder(nullptr, 0x401DE001u, false, false, typeid(HOLDER),
                                                          sizeof(HOLDER), "PDB_TEST", "pdb/test/pdb_archive_test",
                                                          __LINE__);
            return s_holder;
        }
    };
    LEVEL::level_thunk();
    HOLDER holder;
    KDB_PATH path;
    path.set_name("atom_netlist");
    holder.m_model = new KDB_MODEL(path, "cdb", "sig");
    holder.m_model->set_read_only(true);
    auto* top = new LEVEL;
    auto* child = new LEVEL;
    top->set_name_id(5);
    child->set_name_id(6);
    child->set_parent(top);
    top->add_child(child);
    top->add_child(nullptr);
    holder.m_top = top;

    PDB_SEGMENT writer(true, "holder");
    void* p = &holder;
    writer.run([](PDB_BASE_SEGMENT& s, void*& r) { s.xfr_ptr(r, HOLDER::thunk()); }, p);
    const std::vector<std::uint8_t> stream = writer.take_payload();
    PDB_SEGMENT reader(stream.data(), stream.size(), true, nullptr, "holder");
    void* q = nullptr;
    reader.run([](PDB_BASE_SEGMENT& s, void*& r) { s.xfr_ptr(r, HOLDER::thunk()); }, q);
    std::unique_ptr<HOLDER> copy(static_cast<HOLDER*>(q));
    ASSERT_NE(copy->m_model, nullptr);
    EXPECT_EQ(copy->m_model->get_name(), "atom_netlist");
    EXPECT_EQ(copy->m_model->get_type(), "cdb");
    EXPECT_EQ(copy->m_model->get_signature(), "sig");
    EXPECT_TRUE(copy->m_model->is_read_only());
    ASSERT_NE(dynamic_cast<LEVEL*>(copy->m_top), nullptr);
    EXPECT_EQ(copy->m_top->get_name_id(), 5u);
    ASSERT_EQ(copy->m_top->get_children().size(), 2u);
    EXPECT_EQ(copy->m_top->get_children()[1], nullptr);
    EXPECT_EQ(copy->m_top->get_children()[0]->get_parent(), copy->m_top);
    EXPECT_EQ(copy->m_top->get_children()[0]->get_name_id(), 6u);
}

TEST_F(PdbArchive, paths_that_name_no_archive) {
    bool invalid = false;
    PDB_ARCHIVE archive;
    // A directory that does not exist: refused when opening.
    std::string text = pdb_error_of([&] { archive.open((m_dir / "none" / "x").string().c_str()); }, &invalid);
    EXPECT_TRUE(invalid) << text;
    EXPECT_NE(text.find("does not exist"), std::string::npos) << text;
    // A missing file: an invalid path from the read itself ("nothing stored").
    archive.open(base("missing").c_str());
    SCENE* scene = reinterpret_cast<SCENE*>(&archive);  // any non-null value: a failed read nulls it
    text = pdb_error_of([&] { pdb_read_ptr(archive, "", ".ddb", SCENE_XFR, scene); }, &invalid);
    EXPECT_TRUE(invalid) << text;
    EXPECT_EQ(scene, nullptr);
    // A directory in the file's place.
    fs::create_directories(base("dir") + ".ddb");
    archive.open(base("dir").c_str());
    text = pdb_error_of([&] { pdb_read_ptr(archive, "", ".ddb", SCENE_XFR, scene); }, &invalid);
    EXPECT_TRUE(invalid) << text;
    // Nor is a directory in the file's place written over: it stays, and no
    // temporary file is left beside it.
    SCENE empty;
    for (const CLW_COMPRESSION_TYPE type : {CLW_COMPRESSION_NONE, CLW_COMPRESSION_LZMA}) {
        text = pdb_error_of([&] { pdb_write_ptr(archive, "", ".ddb", SCENE_XFR, &empty, 0, 9, type); }, &invalid);
        EXPECT_TRUE(invalid) << text;
        EXPECT_TRUE(fs::is_directory(base("dir") + ".ddb"));
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    }
    // An archive opened without a path, or closed, stores nothing.
    archive.open("");
    text = pdb_error_of([&] { pdb_write_ptr(archive, "", ".ddb", SCENE_XFR, &empty, 0, 9, CLW_COMPRESSION_NONE); },
                        &invalid);
    EXPECT_TRUE(invalid) << text;
    archive.open(base().c_str());
    archive.close();
    archive.close();
    text = pdb_error_of([&] { pdb_write_ptr(archive, "", ".ddb", SCENE_XFR, &empty, 0, 9, CLW_COMPRESSION_NONE); },
                        &invalid);
    EXPECT_FALSE(invalid);
    EXPECT_NE(text.find("the archive is not open"), std::string::npos) << text;
    archive.open(base().c_str());
    text = pdb_error_of([&] { pdb_write_ptr(archive, "", ".ddb", SCENE_XFR, &empty, 0, 9, CLW_COMPRESSION_TYPE(3)); });
    EXPECT_NE(text.find("compression type 3 is not supported"), std::string::npos) << text;
}

// A root whose serialiser fails when told to, after its bulk (which a large
// size makes the writer hand over to the file before the failure).
struct FAILING : PDB_OBJECT {
    static inline bool s_fail = false;
    std::vector<std::uint8_t> m_bulk;
    std::int32_t m_value = 1;
    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_bulk);
        PDB_XFR_MEMBER(segment, m_value);
        if (s_fail) pdb_internal_error("refused on purpose");
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<FAILING> s_thunk;
};
const PDB_CLASS_THUNK<FAILING> FAILING::s_thunk(&FAILING::s_thunk, 0xFA11ED01u, false, false, typeid(FAILING),
                                                sizeof(FAILING), "PDB_TEST", "pdb/test/pdb_archive_test", __LINE__);

// A write that fails leaves the archive that was there, compressed or plain,
// also when the plain writer had stored blocks of the stream before.
TEST_F(PdbArchive, a_failed_write_keeps_the_earlier_archive) {
    for (const CLW_COMPRESSION_TYPE type : {CLW_COMPRESSION_LZMA, CLW_COMPRESSION_NONE}) {
        for (const std::size_t bulk : {std::size_t(0), 3 * PDB_STREAM_SINK_BLOCK}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(type)) + ", bulk " + std::to_string(bulk));
            FAILING record;
            PDB_ARCHIVE archive;
            archive.open(base().c_str());
            pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, FAILING>, &record, 0, 9, type);
            const std::vector<std::uint8_t> before = file_bytes(base() + ".ddb");
            record.m_value = 2;
            record.m_bulk.assign(bulk, 0x5A);
            FAILING::s_fail = true;
            const std::string text = pdb_error_of(
                [&] { pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, FAILING>, &record, 0, 9, type); });
            FAILING::s_fail = false;
            EXPECT_NE(text.find("refused on purpose (member \"m_value\""), std::string::npos) << text;
            EXPECT_EQ(file_bytes(base() + ".ddb"), before);
            EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
        }
    }
}

// A file that cannot grow (a file-size limit below the archive) fails the
// write midway, while the writer's threads store blocks: the failure is
// reported, the earlier archive stays and no temporary file is left.
TEST_F(PdbArchive, a_write_that_fails_midway_keeps_the_earlier_archive) {
    FAILING record;
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, FAILING>, &record, 0, 9, CLW_COMPRESSION_NONE);
    const std::vector<std::uint8_t> before = file_bytes(base() + ".ddb");
    record.m_bulk.assign(16 * PDB_STREAM_SINK_BLOCK, 0x5A);
    struct rlimit limit {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &limit), 0);
    const rlim_t cap = 4 * PDB_STREAM_SINK_BLOCK;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < cap) GTEST_SKIP() << "file sizes are limited already";
    void (*const handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lowered = limit;
    lowered.rlim_cur = cap;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lowered), 0);
    const std::string text = pdb_error_of([&] {
        pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, FAILING>, &record, 0, 9, CLW_COMPRESSION_NONE);
    });
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, handler);
    EXPECT_NE(text.find(std::strerror(EFBIG)), std::string::npos) << text;
    EXPECT_EQ(file_bytes(base() + ".ddb"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

// A plain archive is written while its stream is made, block by block: the
// file is the one pdb_file_pack_plain makes of the whole stream, for a
// stream of one short block and of several blocks, and it reads back.
TEST_F(PdbArchive, a_long_plain_stream_is_written_while_it_is_made) {
    for (const std::size_t length : {std::size_t(10), std::size_t(600000)}) {
        SCOPED_TRACE(length);
        std::unique_ptr<CHAIN> chain(CHAIN::make(length));
        PDB_ARCHIVE archive;
        archive.open(base().c_str());
        pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, chain.get(), 0, 9, CLW_COMPRESSION_NONE);
        const std::vector<std::uint8_t> file = file_bytes(base() + ".ddb");
        ASSERT_GT(file.size(), PDB_FILE_HEADER_SIZE);
        PDB_SEGMENT writer(file[11] == 1, "chain");
        void* root = chain.get();
        writer.run(&pdb_xfr_ptr_func<SEGMENT, CHAIN>, root);
        const std::vector<std::uint8_t> stream = writer.take_payload();
        if (length > 10) {
            ASSERT_GT(stream.size(), 2 * PDB_STREAM_SINK_BLOCK);
        }
        EXPECT_EQ(file, pdb_file_pack_plain(stream, file[11] == 1));
        CHAIN* copy = nullptr;
        pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, copy);
        ASSERT_NE(copy, nullptr);
        const std::unique_ptr<CHAIN> holder(copy);
        EXPECT_EQ(copy->m_length, length);
        EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
    }
}

// A plain archive of over 16 MB is read and checked in pieces on a few
// threads: it reads back, and a bit flipped in any piece, or a cut, is
// refused as before.
TEST_F(PdbArchive, a_large_plain_archive_is_read_and_checked_in_pieces) {
    std::unique_ptr<CHAIN> chain(CHAIN::make(1500000));
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, chain.get(), 0, 9, CLW_COMPRESSION_NONE);
    const std::vector<std::uint8_t> good = file_bytes(base() + ".ddb");
    const std::size_t n = good.size();
    ASSERT_GT(n, std::size_t(16) << 20);
    CHAIN* copy = nullptr;
    pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, copy);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::unique_ptr<CHAIN>(copy)->m_length, chain->m_length);
    expect_files_refused(archive, ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, chain.get(), base() + ".ddb",
                         damaged_copies(good, {n - 1, n / 2}, {36, n / 3, n / 2 + 1, n - 1}));
}

// The header's CRC-32 is the standard one (check value of "123456789"),
// continued over pieces of any size.
TEST(PdbFile, the_crc_is_the_standard_crc32_in_pieces) {
    const std::string text = "123456789";
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    EXPECT_EQ(pdb_file_crc32(0, bytes, text.size()), 0xCBF43926u);
    EXPECT_EQ(pdb_file_crc32(pdb_file_crc32(0, bytes, 4), bytes + 4, 5), 0xCBF43926u);
    EXPECT_EQ(pdb_file_crc32(0, bytes, 0), 0u);
}

// Cutting a file anywhere, or flipping any bit of it, is refused with a
// message before anything is read (and nothing leaks).
TEST_F(PdbArchive, truncated_and_flipped_files_are_refused) {
    std::unique_ptr<SCENE> scene(make_scene());
    for (const CLW_COMPRESSION_TYPE type : {CLW_COMPRESSION_NONE, CLW_COMPRESSION_LZMA}) {
        SCOPED_TRACE(type == CLW_COMPRESSION_NONE ? "plain" : "lzma");
        PDB_ARCHIVE archive;
        archive.open(base().c_str());
        pdb_write_ptr(archive, "", ".ddb", SCENE_XFR, scene.get(), 0, 3, type);
        const std::vector<std::uint8_t> good = file_bytes(base() + ".ddb");
        const std::size_t n = good.size();
        std::vector<std::vector<std::uint8_t>> damaged;
        for (const std::size_t keep :
             {std::size_t(0), std::size_t(1), std::size_t(35), std::size_t(36), std::size_t(37), n / 2, n - 2, n - 1}) {
            damaged.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(keep));
        }
        damaged.push_back(good);
        damaged.back().push_back(0);  // one byte too many
        for (const std::size_t at :
             {std::size_t(0), std::size_t(9), std::size_t(10), std::size_t(11), std::size_t(15), std::size_t(29),
              std::size_t(33), std::size_t(36), std::size_t(40), n / 3, n / 2, n - 5, n - 1}) {
            for (const int bit : {0, 7}) {
                damaged.push_back(good);
                damaged.back()[at] ^= static_cast<std::uint8_t>(1u << bit);
            }
        }
        for (std::size_t i = 0; i < damaged.size(); ++i) {
            set_file_bytes(base() + ".ddb", damaged[i]);
            SCENE* copy = reinterpret_cast<SCENE*>(&archive);  // a failed read nulls it
            bool invalid = true;
            const std::string text =
                pdb_error_of([&] { pdb_read_ptr(archive, "", ".ddb", SCENE_XFR, copy); }, &invalid);
            EXPECT_FALSE(invalid) << "case " << i << ": " << text;
            EXPECT_NE(text.find("is corrupt"), std::string::npos) << "case " << i << ": " << text;
            EXPECT_EQ(copy, nullptr) << "case " << i;
        }
        set_file_bytes(base() + ".ddb", good);
        EXPECT_NE(read_scene(), nullptr);
    }
}

// A file of some GB that is no archive, or whose size its header does not
// give, is refused from its header: nothing of it is read into memory.
TEST_F(PdbArchive, a_large_file_is_refused_from_its_header) {
    std::unique_ptr<SCENE> scene(make_scene());
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    pdb_write_ptr(archive, "", ".ddb", SCENE_XFR, scene.get(), 0, 3, CLW_COMPRESSION_NONE);
    const std::vector<std::uint8_t> good = file_bytes(base() + ".ddb");
    const off_t large = off_t(2) << 30;
    struct CASE {
        const char* what;
        std::vector<std::uint8_t> start;  // the file's first bytes; the rest are holes up to 2 GiB
        const char* reason;
    };
    const std::vector<CASE> cases{
        {"a sparse file", {}, "it is no persistence archive"},
        {"an archive followed by holes", good, "bytes follow its stored data"},
    };
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        set_file_bytes(base() + ".ddb", c.start);
        ASSERT_EQ(::truncate((base() + ".ddb").c_str(), large), 0);
        SCENE* copy = reinterpret_cast<SCENE*>(&archive);  // a failed read nulls it
        const std::string text = pdb_error_of([&] { pdb_read_ptr(archive, "", ".ddb", SCENE_XFR, copy); });
        EXPECT_NE(text.find(c.reason), std::string::npos) << text;
        EXPECT_EQ(copy, nullptr);
    }
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";
    fs::remove(base() + ".ddb");
}

// Recomputes the header's checksums after a change, as a crafted file would.
void reseal(std::vector<std::uint8_t>& file) {
    const auto crc = [](const std::uint8_t* p, std::size_t n) {
        return GEN::CONSTEXPR::crc32(reinterpret_cast<const char*>(p), n);
    };
    const std::uint64_t stored_size = file.size() - PDB_FILE_HEADER_SIZE;
    const std::uint32_t stored = crc(file.data() + PDB_FILE_HEADER_SIZE, stored_size);
    std::memcpy(file.data() + 20, &stored_size, 8);
    std::memcpy(file.data() + 28, &stored, 4);
    const std::uint32_t header = crc(file.data(), 32);
    std::memcpy(file.data() + 32, &header, 4);
}

// Compressed files whose own checks pass but whose content is damaged fail
// while being read, with the reader's objects released.
TEST_F(PdbArchive, resealed_compressed_files_fail_while_read) {
    std::unique_ptr<CHAIN> chain(CHAIN::make(20000));
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, chain.get(), 0, 0, CLW_COMPRESSION_LZMA);
    const std::vector<std::uint8_t> good = file_bytes(base() + ".ddb");
    std::uint64_t declared = 0;
    std::memcpy(&declared, good.data() + 12, 8);
    struct CASE {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
        const char* message;  // null: whichever check meets the damage first
    };
    const auto declare = [](std::vector<std::uint8_t>& f, std::uint64_t size) { std::memcpy(f.data() + 12, &size, 8); };
    const CASE cases[] = {
        {"compressed data damaged early", [](auto& f) { f[PDB_FILE_HEADER_SIZE + 100] ^= 0x10; }, nullptr},
        {"compressed data damaged late", [](auto& f) { f[f.size() - 40] ^= 0x01; }, nullptr},
        {"compressed data cut", [](auto& f) { f.resize(f.size() - 30); }, "its compressed data is truncated"},
        {"a stream size too large", [&](auto& f) { declare(f, declared + 1); }, "bytes instead of the"},
        {"a stream size too small", [&](auto& f) { declare(f, declared - 1); }, "decompresses to more than the"},
        {"an impossible stream size", [&](auto& f) { declare(f, std::uint64_t(1) << 50); }, "stored bytes can hold"},
        {"bytes after the compressed data", [](auto& f) { f.push_back(0); }, "1 bytes follow its compressed data"},
    };
    for (const CASE& c : cases) {
        std::vector<std::uint8_t> file = good;
        c.change(file);
        reseal(file);
        set_file_bytes(base() + ".ddb", file);
        // Decompressed on the reader's thread and on a thread of its own,
        // the file fails alike (where the decoder is bound to meet the
        // damage before the reader).
        std::string texts[2];
        for (const std::size_t limit : {std::size_t(-1), std::size_t(0)}) {
            const std::size_t before = pdb_file_set_inline_decode_limit(limit);
            CHAIN* copy = chain.get();
            std::string& text = texts[limit == 0 ? 1 : 0];
            text = pdb_error_of([&] { pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, copy); });
            pdb_file_set_inline_decode_limit(before);
            const char* expected = c.message != nullptr ? c.message : "is corrupt";
            EXPECT_NE(text.find(expected), std::string::npos) << c.what << ": " << text;
            EXPECT_EQ(copy, nullptr) << c.what;
        }
        if (c.message != nullptr) {
            EXPECT_EQ(texts[0], texts[1]) << c.what;
        }
    }
}

// A stream of `size` bytes that compresses, though not trivially.
std::vector<std::uint8_t> stream_of(std::size_t size) {
    std::vector<std::uint8_t> stream(size);
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < size; ++i) {
        x = x * 1103515245u + 12345u;
        stream[i] = static_cast<std::uint8_t>(i % 97 < 60 ? i % 7 : x >> 24);
    }
    return stream;
}

// Streams of every size read back equal whether they are decompressed on
// the reader's thread or on a thread of their own; a stream below the
// inline limit starts no thread, and with `pdb_lzma_threads` 1 a stream on
// its own thread starts that one alone.
TEST(PdbFile, small_streams_are_decompressed_on_the_readers_thread) {
    lzma_mt small_blocks = pdb_file_xz_mt_options(0);
    small_blocks.block_size = 64 << 10;
    small_blocks.threads = 2;
    constexpr std::size_t LIMIT = PDB_FILE_INLINE_DECODE_LIMIT;
    struct CASE {
        const char* what;
        std::size_t size;
        bool blocks;  // in blocks of 64 KiB, else one block
    };
    const CASE cases[] = {
        {"empty", 0, false},
        {"one block", 3000, false},
        {"a byte below the limit", LIMIT - 1, false},
        {"a byte below the limit, in blocks", LIMIT - 1, true},
        {"at the limit", LIMIT, false},
        {"above the limit, in blocks", 3 * LIMIT + 17, true},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::uint8_t> stream = stream_of(c.size);
        const std::vector<std::uint8_t> file =
            c.blocks ? pdb_file_pack_xz_mt(stream, true, small_blocks) : pdb_file_pack_xz(stream, true, 0);
        // The read on the reader's thread, on a thread of its own (with one
        // decoder thread and with four), and as the limit has it.
        struct WAY {
            const char* what;
            std::size_t limit;
            const char* threads;
        };
        const WAY ways[] = {
            {"inline", std::size_t(-1), "4"},
            {"own thread, 1 decoder thread", 0, "1"},
            {"own thread, 4 decoder threads", 0, "4"},
            {"the limit's way", LIMIT, "4"},
        };
        for (const WAY& way : ways) {
            SCOPED_TRACE(way.what);
            cfg_set_value("pdb_lzma_threads", way.threads);
            const std::size_t before = pdb_file_set_inline_decode_limit(way.limit);
            const long started = s_threads_started.load();
            const std::unique_ptr<PDB_FILE_STREAM> read =
                pdb_file_unpack(std::vector<std::uint8_t>(file), "sized");  // finished: every thread started
            const long threads = s_threads_started.load() - started;
            pdb_file_set_inline_decode_limit(before);
            cfg_clear_value("pdb_lzma_threads");
            ASSERT_EQ(read->size(), stream.size());
            EXPECT_TRUE(std::equal(stream.begin(), stream.end(), read->data()));
            if (c.size < way.limit) {
                EXPECT_EQ(threads, 0);
            } else if (std::string(way.threads) == "1") {
                EXPECT_EQ(threads, 1);
            } else if (c.blocks) {
                EXPECT_GT(threads, 1);  // liblzma's own threads are counted too
            }
        }
    }
}

// A stream below the inline limit is compressed on the caller's thread,
// starting no thread, into the very bytes liblzma's multithreaded encoder
// makes of it on its threads (the encoder's run with the limit at 0): with
// the archives' options, with the model archives' (a filter chain of LZMA2
// at preset 4 with a 256 KiB dictionary, liblzma's block size, two threads),
// in blocks smaller than the stream, and with another check; whole and, by
// the packer, handed over in pieces.
TEST(PdbFile, small_streams_are_compressed_on_the_callers_thread_into_the_encoders_bytes) {
    lzma_options_lzma lzma2{};
    ASSERT_FALSE(lzma_lzma_preset(&lzma2, 4));
    lzma2.dict_size = 256 << 10;
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA2, &lzma2}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_mt models{};
    models.threads = 2;
    models.preset = 4;
    models.filters = filters;
    models.check = LZMA_CHECK_CRC32;
    lzma_mt small_blocks = pdb_file_xz_mt_options(6);
    small_blocks.block_size = 40000;
    lzma_mt crc64 = pdb_file_xz_mt_options(1);
    crc64.check = LZMA_CHECK_CRC64;
    struct OPTIONS {
        const char* what;
        lzma_mt options;
    };
    const OPTIONS option_sets[] = {{"the archives'", pdb_file_xz_mt_options(0)},
                                   {"the model archives'", models},
                                   {"blocks of 40000 bytes", small_blocks},
                                   {"a CRC-64 check", crc64}};
    constexpr std::size_t LIMIT = PDB_FILE_INLINE_DECODE_LIMIT;
    for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(3000), std::size_t(40000),
                                   std::size_t(100001), LIMIT - 1, LIMIT}) {
        const std::vector<std::uint8_t> stream = stream_of(size);
        for (const OPTIONS& set : option_sets) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + set.what + " options");
            const std::size_t before = pdb_file_set_inline_decode_limit(0);
            const long threaded_start = s_threads_started.load();
            const std::vector<std::uint8_t> threaded = pdb_file_pack_xz_mt(stream, true, set.options);
            const long threaded_threads = s_threads_started.load() - threaded_start;
            pdb_file_set_inline_decode_limit(before);
            const long started = s_threads_started.load();
            const std::vector<std::uint8_t> file = pdb_file_pack_xz_mt(stream, true, set.options);
            const long threads = s_threads_started.load() - started;
            EXPECT_EQ(file, threaded);
            if (size < LIMIT) {
                EXPECT_EQ(threads, 0);
            }
            if (size > 0) {
                EXPECT_GT(threaded_threads, 0);  // the encoder's threads are counted
            }
            const std::unique_ptr<PDB_FILE_STREAM> read = pdb_file_unpack(std::vector<std::uint8_t>(file), "small");
            ASSERT_EQ(read->size(), stream.size());
            EXPECT_TRUE(std::equal(stream.begin(), stream.end(), read->data()));
        }
        // The packer, given the stream in pieces, makes the archives' file.
        const long started = s_threads_started.load();
        PDB_FILE_XZ_PACKER packer(3);
        for (std::size_t at = 0; at < size; at += 7000) {
            const auto from = stream.begin() + static_cast<std::ptrdiff_t>(at);
            packer.take(std::vector<std::uint8_t>(
                from, from + static_cast<std::ptrdiff_t>(std::min<std::size_t>(7000, size - at))));
        }
        const std::vector<std::uint8_t> packed = packer.finish(false);
        const long threads = s_threads_started.load() - started;
        const std::size_t before = pdb_file_set_inline_decode_limit(0);
        EXPECT_EQ(packed, pdb_file_pack_xz_mt(stream, false, pdb_file_xz_mt_options(3))) << size << " bytes packed";
        pdb_file_set_inline_decode_limit(before);
        if (size < LIMIT) {
            EXPECT_EQ(threads, 0) << size << " bytes packed";
        } else {
            EXPECT_GT(threads, 0) << size << " bytes packed";
        }
    }
}

// A stream of several megabytes is read while it is decompressed: the reader
// catches up with the decompression and waits for runs of bytes, and reads
// everything; damage near the end wakes the waiting reader with the error.
TEST_F(PdbArchive, a_long_compressed_stream_is_read_while_it_arrives) {
    constexpr std::size_t LENGTH = 600000;
    std::unique_ptr<CHAIN> chain(CHAIN::make(LENGTH));
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, chain.get(), 0, 0, CLW_COMPRESSION_LZMA);
    std::vector<std::uint8_t> file = file_bytes(base() + ".ddb");
    std::uint64_t declared = 0;
    std::memcpy(&declared, file.data() + 12, 8);
    ASSERT_GT(declared, std::uint64_t(4) << 20);
    // Compressed while it was written, block by block, the file is the one
    // that compressing the whole stream makes, with one thread or several.
    {
        PDB_SEGMENT writer(file[11] == 1, "chain");
        void* root = chain.get();
        writer.run(&pdb_xfr_ptr_func<SEGMENT, CHAIN>, root);
        const std::vector<std::uint8_t> stream = writer.take_payload();
        // liblzma alone with the archives' coders (the benchmarks' baseline)
        // makes the stored bytes and reads them back whole.
        const std::vector<std::uint8_t> stored(file.begin() + PDB_FILE_HEADER_SIZE, file.end());
        for (const char* threads : {"1", "3"}) {
            cfg_set_value("pdb_lzma_threads", threads);
            EXPECT_EQ(pdb_file_pack_xz_mt(stream, file[11] == 1, pdb_file_xz_mt_options(0)), file) << threads;
            EXPECT_EQ(pdb_lzma_compress_mt(stream.data(), stream.size(), 0), stored) << threads;
            EXPECT_EQ(pdb_lzma_decompress_mt(stored.data(), stored.size(), stream.size()), stream) << threads;
        }
        cfg_clear_value("pdb_lzma_threads");
    }

    CHAIN* copy = nullptr;
    pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, copy);
    ASSERT_NE(copy, nullptr);
    std::unique_ptr<CHAIN> holder(copy);
    EXPECT_EQ(copy->m_length, LENGTH);
    std::size_t count = 0;
    bool in_order = true;
    for (const NODE* node = copy->m_head; node != nullptr; node = node->m_next) {
        in_order = in_order && node->m_value == static_cast<std::int32_t>(count);
        ++count;
    }
    EXPECT_EQ(count, LENGTH);
    EXPECT_TRUE(in_order);

    file[file.size() - 200] ^= 0x01;
    reseal(file);
    set_file_bytes(base() + ".ddb", file);
    CHAIN* damaged = chain.get();
    const std::string text =
        pdb_error_of([&] { pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, damaged); });
    EXPECT_NE(text.find("is corrupt"), std::string::npos) << text;
    EXPECT_EQ(damaged, nullptr);
}

// The stored bytes of a compressed archive are one standard xz stream, which
// the xz tool tests and decompresses to the archive's stream; archives of
// many blocks (decompressed on several threads) and of a single block (as
// the single-threaded encoder wrote them) read back alike.
TEST_F(PdbArchive, compressed_archives_are_one_xz_stream_read_in_blocks_or_whole) {
    constexpr std::size_t LENGTH = 400000;
    std::unique_ptr<CHAIN> chain(CHAIN::make(LENGTH));
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, chain.get(), 0, 3, CLW_COMPRESSION_LZMA);
    const std::vector<std::uint8_t> file = file_bytes(base() + ".ddb");
    const bool kinds = file[11] == 1;
    PDB_SEGMENT writer(kinds, "chain");
    void* root = chain.get();
    writer.run(&pdb_xfr_ptr_func<SEGMENT, CHAIN>, root);
    const std::vector<std::uint8_t> stream = writer.take_payload();

    const std::string xz = base() + ".xz";
    set_file_bytes(xz, std::vector<std::uint8_t>(file.begin() + PDB_FILE_HEADER_SIZE, file.end()));
    EXPECT_EQ(std::system(("xz -t " + xz).c_str()), 0);
    EXPECT_EQ(std::system(("xz -dc " + xz + " > " + base() + ".out").c_str()), 0);
    EXPECT_EQ(file_bytes(base() + ".out"), stream);

    lzma_mt small_blocks = pdb_file_xz_mt_options(3);
    small_blocks.block_size = 256 << 10;
    small_blocks.threads = 4;
    struct STORED {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    const STORED files[] = {
        {"blocks of 256 KiB", pdb_file_pack_xz_mt(stream, kinds, small_blocks)},
        {"a single block", pdb_file_pack_xz(stream, kinds, 3)},
    };
    for (const STORED& stored : files) {
        SCOPED_TRACE(stored.name);
        for (const char* threads : {"1", "4"}) {
            cfg_set_value("pdb_lzma_threads", threads);
            set_file_bytes(base() + ".ddb", stored.file);
            CHAIN* copy = nullptr;
            pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<SEGMENT, CHAIN>, copy);
            ASSERT_NE(copy, nullptr);
            std::unique_ptr<CHAIN> holder(copy);
            EXPECT_EQ(copy->m_length, LENGTH);
        }
    }
    cfg_clear_value("pdb_lzma_threads");
}

// Damage that keeps every check of the file (a valid checksum over changed
// content) is still refused by the reader, never half read.
TEST_F(PdbArchive, consistent_files_with_inconsistent_content_are_refused) {
    std::unique_ptr<CHAIN> chain(CHAIN::make(3));
    PDB_SEGMENT writer(true, "chain");
    void* p = chain.get();
    writer.run(&pdb_xfr_ptr_func<SEGMENT, CHAIN>, p);
    const std::vector<std::uint8_t> stream = writer.take_payload();
    for (std::size_t keep = 0; keep < stream.size(); ++keep) {
        const std::vector<std::uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(keep));
        const std::unique_ptr<PDB_FILE_STREAM> content = pdb_file_unpack(pdb_file_pack_plain(cut, true), "chain");
        const std::vector<std::uint8_t> read(content->data(), content->data() + content->size());
        const std::string text = pdb_error_of([&] { delete read_stream<CHAIN>(read, true); });
        EXPECT_NE(text.find("is corrupt"), std::string::npos) << keep << ": " << text;
    }
}

}  // namespace PDB_ARCHIVE_TEST
