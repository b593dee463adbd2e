#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/shm/shm_mapped_file.h"
#include "platform/shm/shm_mmap_containers.h"

namespace {

namespace bip = boost::interprocess;
namespace fs = std::filesystem;

// Raw reads of a container's bytes, as another reader of the file sees them.
std::uint64_t word_at(void const* object, std::size_t offset) {
    std::uint64_t word = 0;
    std::memcpy(&word, static_cast<char const*>(object) + offset, sizeof word);
    return word;
}
// The target of the offset pointer stored at `offset`, or null for the value 1.
void const* target_at(void const* object, std::size_t offset) {
    std::int64_t const distance = static_cast<std::int64_t>(word_at(object, offset));
    if (distance == 1) return nullptr;
    return static_cast<char const*>(object) + offset + distance;
}

class ShmTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device rd;
        m_dir = fs::temp_directory_path() / ("shm_test_" + std::to_string(::getpid()) + "_" + std::to_string(rd()));
        fs::create_directories(m_dir);
        m_path = (m_dir / "segment.mdb").string();
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    shm_mapped_file_t create(std::size_t size = 1 << 20) {
        return shm_mapped_file_t(bip::create_only, m_path.c_str(), size, nullptr, shm_file_permissions());
    }
    fs::path m_dir;
    std::string m_path;
};

// Locking any instance locks the one process-wide recursive mutex; no
// instance holds state of its own.
TEST_F(ShmTest, EveryMutexIsTheOneProcessWideRecursiveLock) {
    shm_global_mutex a;
    shm_global_mutex b;
    a.lock();
    b.lock();  // recursive: the same thread may lock again through another instance
    std::atomic<bool> other_got_it{true};
    std::thread([&] {
        shm_global_mutex c;
        other_got_it = c.try_lock();
        if (other_got_it) c.unlock();
        other_got_it = other_got_it || c.timed_lock(boost::posix_time::microsec_clock::universal_time() +
                                                    boost::posix_time::milliseconds(20));
    }).join();
    EXPECT_FALSE(other_got_it);
    b.unlock();
    a.unlock();
    std::thread([&] {
        shm_global_mutex c;
        other_got_it = c.try_lock();
        if (other_got_it) c.unlock();
    }).join();
    EXPECT_TRUE(other_got_it);
}

// Threads allocating in two files at once are serialised on the one lock and
// leave both segments consistent.
TEST_F(ShmTest, ConcurrentAllocationInTwoFiles) {
    shm_mapped_file_t first = create();
    std::string const second_path = (m_dir / "second.mdb").string();
    shm_mapped_file_t second(bip::create_only, second_path.c_str(), 1 << 20, nullptr, shm_file_permissions());
    std::size_t const free_before = first.get_free_memory();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            shm_mapped_file_t& file = (t % 2 == 0) ? first : second;
            for (int i = 0; i < 200; ++i) {
                void* p = file.allocate(16 + 8 * (i % 5));
                file.deallocate(p);
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_TRUE(first.check_sanity());
    EXPECT_TRUE(second.check_sanity());
    EXPECT_EQ(first.get_free_memory(), free_before);
}

// The vector's four words, never allocated and after assignments from heap
// vectors; a heap vector that fits the capacity allocates nothing.
TEST_F(ShmTest, VectorLayoutAndAssignmentFromAHeapVector) {
    shm_mapped_file_t file = create();
    auto* vector = file.construct<SHM_MMAP_VECTOR<int>>(bip::anonymous_instance)(file.get_segment_manager());
    EXPECT_EQ(target_at(vector, 0), file.get_segment_manager());
    EXPECT_EQ(word_at(vector, 8), 1u);  // null element pointer
    EXPECT_EQ(word_at(vector, 16), 0u);
    EXPECT_EQ(word_at(vector, 24), 0u);

    *vector = std::vector<int>{1, 2, 3, 4, 5};
    EXPECT_EQ(target_at(vector, 8), vector->data());
    EXPECT_EQ(word_at(vector, 16), 5u);
    EXPECT_EQ(word_at(vector, 24), vector->capacity());
    EXPECT_TRUE(file.belongs_to_segment(vector->data()));

    int const* const data = vector->data();
    std::size_t const free_before = file.get_free_memory();
    *vector = std::vector<int>{7, 8};
    EXPECT_EQ(vector->data(), data);
    EXPECT_EQ(file.get_free_memory(), free_before);
    EXPECT_EQ(std::vector<int>(vector->begin(), vector->end()), (std::vector<int>{7, 8}));
    EXPECT_EQ((*vector)[1], 8);

    *vector = std::vector<int>(1000, 9);  // past the capacity: a new block
    EXPECT_EQ(vector->size(), 1000u);
    EXPECT_EQ((*vector)[999], 9);
}

TEST_F(ShmTest, VectorIndexPastTheCountIsAnInternalError) {
    shm_mapped_file_t file = create();
    SHM_MMAP_VECTOR<unsigned> vector(file.get_segment_manager());
    for (std::size_t n : {0u, 1u}) {
        try {
            (void)vector[n];
            ADD_FAILURE() << "index " << n << " of " << vector.size();
        } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
            EXPECT_EQ(e.get_condition_text(), "this->m_holder.m_size > n");
            EXPECT_EQ(e.get_module_tag(), "DSPF");
        }
        vector.push_back(3u);
    }
    SHM_MMAP_VECTOR<unsigned> const& read = vector;
    EXPECT_EQ(read[1], 3u);
    EXPECT_THROW((void)read[2], MSG_INTERNAL_ERROR_EXCEPTION);
}

// Short strings keep their characters inside the 32 bytes, longer ones in
// the segment.
TEST_F(ShmTest, StringShortAndLongForms) {
    shm_mapped_file_t file = create();
    for (std::size_t length : {0u, 1u, 22u, 23u, 100u}) {
        std::string const text(length, 'q');
        auto* string = file.construct<shm_string_t>(bip::anonymous_instance)(text.c_str(), file.get_segment_manager());
        ASSERT_EQ(std::string(string->c_str()), text);
        EXPECT_EQ(target_at(string, 0), file.get_segment_manager());
        unsigned char const first = static_cast<unsigned char const*>(static_cast<void const*>(string))[8];
        bool const is_short = (first & 1u) != 0;
        EXPECT_EQ(is_short, length <= 22) << length;
        if (is_short) {
            EXPECT_EQ(first >> 1, length);
            EXPECT_EQ(std::memcmp(static_cast<char const*>(static_cast<void const*>(string)) + 9, text.data(), length),
                      0);
        } else {
            EXPECT_EQ(word_at(string, 8) >> 1, length);
            EXPECT_EQ(word_at(string, 16), string->capacity() + 1);
            EXPECT_EQ(target_at(string, 24), string->data());
            EXPECT_TRUE(file.belongs_to_segment(string->data()));
        }
    }
}

// The map's eight fields, empty and filled; an unsigned key lies in bucket
// key modulo bucket count.
TEST_F(ShmTest, HashLayout) {
    shm_mapped_file_t file = create();
    using MAP = SHM_MMAP_HASH<unsigned, unsigned>;
    auto* map = file.construct<MAP>(bip::anonymous_instance)(file.get_segment_manager());
    EXPECT_EQ(target_at(map, 8), file.get_segment_manager());
    EXPECT_EQ(target_at(map, 16), file.get_segment_manager());
    EXPECT_EQ(word_at(map, 24), map->bucket_count());
    EXPECT_EQ(word_at(map, 32), 0u);
    float load = 0;
    std::memcpy(&load, static_cast<char const*>(static_cast<void const*>(map)) + 40, sizeof load);
    EXPECT_EQ(load, 1.0f);
    EXPECT_EQ(word_at(map, 48), 0u);
    EXPECT_EQ(target_at(map, 56), nullptr);

    for (unsigned key = 0; key < 40; ++key) (*map)[key * 7] = key;
    EXPECT_EQ(word_at(map, 24), map->bucket_count());
    EXPECT_EQ(word_at(map, 32), 40u);
    EXPECT_NE(target_at(map, 56), nullptr);
    EXPECT_TRUE(file.belongs_to_segment(target_at(map, 56)));
    for (unsigned key = 0; key < 40; ++key) EXPECT_EQ(map->bucket(key * 7), key * 7 % map->bucket_count());
    EXPECT_EQ(map->find(21)->second, 3u);
}

// A string-keyed map is searched by characters: the range's hash is the
// stored string's, and a lookup of any length allocates nothing, so it still
// answers in a segment with no free space left.
TEST_F(ShmTest, StringKeyedFindAllocatesNothing) {
    shm_mapped_file_t file = create(64 * 1024);
    using MAP = SHM_MMAP_HASH<shm_string_t, unsigned>;
    auto* map = file.construct<MAP>("NAMES")(file.get_segment_manager());
    std::vector<std::string> const names = {"", "a", std::string(22, 'b'), std::string(23, 'c'),
                                            std::string(300, 'd') + "/tail"};
    for (unsigned i = 0; i < names.size(); ++i) {
        shm_string_t key(names[i].c_str(), file.get_segment_manager());
        EXPECT_EQ(SHM_STRING_RANGE_HASH()(names[i]), boost::hash<shm_string_t>()(key)) << names[i];
        map->emplace(std::move(key), i);
    }
    // Use up the segment.
    std::vector<void*> blocks;
    for (std::size_t size = 4096; size >= 8; size /= 2) {
        while (void* p = file.allocate(size, std::nothrow)) blocks.push_back(p);
    }
    std::size_t const free_before = file.get_free_memory();
    EXPECT_THROW(shm_string_t(std::string(300, 'd').c_str(), file.get_segment_manager()), bip::bad_alloc);

    MAP const& read = *map;
    // By character range, heap string and C string.
    for (unsigned i = 0; i < names.size(); ++i) {
        for (auto found : {read.find(std::string_view(names[i])), read.find(names[i]), read.find(names[i].c_str())}) {
            ASSERT_NE(found, read.end()) << names[i];
            EXPECT_EQ(found->second, i);
        }
    }
    for (std::string const& absent : {std::string(300, 'd'), std::string(22, 'b') + "x", std::string("A")}) {
        EXPECT_EQ(map->find(absent), map->end()) << absent;
        EXPECT_EQ(map->find(absent.c_str()), map->end()) << absent;
    }
    EXPECT_EQ(file.get_free_memory(), free_before);
    for (void* p : blocks) file.deallocate(p);
}

// Offset pointers make the file position-independent: a second mapping of
// the file, copy-on-write at another address, reads the same containers, and
// its writes reach neither the file nor the first mapping.
TEST_F(ShmTest, CopyOnWriteMappingReadsInPlace) {
    {
        shm_mapped_file_t file = create();
        auto* vector = file.construct<SHM_MMAP_VECTOR<int>>("VECTOR")(file.get_segment_manager());
        *vector = std::vector<int>{4, 5, 6};
        auto* names = file.construct<SHM_MMAP_HASH<shm_string_t, unsigned>>("NAMES")(file.get_segment_manager());
        names->emplace(shm_string_t(std::string(40, 'n').c_str(), file.get_segment_manager()), 17u);
    }
    shm_mapped_file_t first(bip::open_copy_on_write, m_path.c_str());
    shm_mapped_file_t second(bip::open_copy_on_write, m_path.c_str());
    ASSERT_NE(first.get_address(), second.get_address());
    for (shm_mapped_file_t* file : {&first, &second}) {
        auto* vector = file->find<SHM_MMAP_VECTOR<int>>("VECTOR").first;
        ASSERT_NE(vector, nullptr);
        EXPECT_EQ(std::vector<int>(vector->begin(), vector->end()), (std::vector<int>{4, 5, 6}));
        auto* names = file->find<SHM_MMAP_HASH<shm_string_t, unsigned>>("NAMES").first;
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(names->find(std::string_view(std::string(40, 'n')))->second, 17u);
    }
    (*second.find<SHM_MMAP_VECTOR<int>>("VECTOR").first)[0] = 99;
    EXPECT_EQ((*first.find<SHM_MMAP_VECTOR<int>>("VECTOR").first)[0], 4);
    shm_mapped_file_t third(bip::open_read_only, m_path.c_str());
    EXPECT_EQ((*third.find<SHM_MMAP_VECTOR<int>>("VECTOR").first)[0], 4);
}

}  // namespace
