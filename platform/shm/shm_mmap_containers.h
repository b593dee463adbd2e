// The containers that live inside a mapped file (platform/shm/shm_mapped_file.h).
//
// Each allocates from the segment of the file that holds it, through the
// segment's allocator, so a container and its elements always live in the
// same file and are read in place by every process that maps it. Their byte
// layouts belong to the formats stored through them (little-endian,
// offsets from the start of the container; "offset pointer" is the segment's
// self-relative pointer, 1 meaning null):
//
//   SHM_MMAP_VECTOR<T>, 32 bytes: 0 offset pointer to the segment manager,
//     8 offset pointer to the first element (null until something was
//     allocated), 16 element count, 24 capacity. Elements are contiguous.
//   shm_string_t, 32 bytes: 0 offset pointer to the segment manager; 8 the
//     body. Bit 0 of byte 8 set: short form, length = byte 8 >> 1, characters
//     from byte 9. Clear: long form, 8 length << 1 (64-bit), 16 capacity,
//     24 offset pointer to the characters.
//   SHM_MMAP_HASH<K, V>, 64 bytes: 0 the empty hash and equality objects,
//     8 and 16 offset pointers to the segment manager (the table's two
//     allocators), 24 bucket count, 32 element count, 40 maximum load factor
//     (float), 48 maximum load before the next rehash, 56 offset pointer to
//     the bucket array (null until the first insertion). Nodes and buckets
//     are linked by offset pointers.
//
// The sizes are checked below against the mapping library this system is
// built with (Boost 1.74); the offsets are checked by the service's tests.
//
//     SHM_MMAP_VECTOR<int> table(file.get_segment_manager());
//     table = std::vector<int>{1, 2, 3};          // copies into the segment
//     SHM_MMAP_HASH<shm_string_t, unsigned> names(file.get_segment_manager());
//     names.find(std::string_view("name"));       // allocates nothing
//
// Indexing a vector at or past its count is an internal error; a failed
// allocation throws boost::interprocess::bad_alloc. Allocation takes the
// process-wide lock of the service; reads take none.
#pragma once

#include <boost/container/scoped_allocator.hpp>
#include <boost/container/string.hpp>
#include <boost/container/vector.hpp>
#include <boost/container_hash/hash.hpp>
#include <boost/unordered_map.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/shm/shm_mapped_file.h"

// The module tag and unit of the containers' internal errors: their users
// are the circuit database's records.
#define SHM_MMAP_MODULE_TAG "DSPF"
#define SHM_MMAP_SOURCE_UNIT "platform/shm/shm_mmap_containers"

template <class T>
class SHM_MMAP_VECTOR
    : public boost::container::vector<T, boost::container::scoped_allocator_adaptor<shm_allocator_t<T>>> {
  public:
    using BASE = boost::container::vector<T, boost::container::scoped_allocator_adaptor<shm_allocator_t<T>>>;
    using BASE::BASE;
    using typename BASE::size_type;

    // Bound-checked in every build.
    T& operator[](size_type n) {
        check_index(n);
        return BASE::operator[](n);
    }
    T const& operator[](size_type n) const {
        check_index(n);
        return BASE::operator[](n);
    }

    // The contents become a copy of `heap`, in this vector's segment; the
    // capacity is reused when it suffices.
    SHM_MMAP_VECTOR& operator=(std::vector<T> const& heap) {
        this->assign(heap.begin(), heap.end());
        return *this;
    }
    SHM_MMAP_VECTOR& operator=(SHM_MMAP_VECTOR const& other) {
        BASE::operator=(other);
        return *this;
    }

  private:
    void check_index(size_type n) const {
        if (!(this->size() > n)) [[unlikely]]
            MSG_INTERNAL_ERROR::report("this->m_holder.m_size > n", SHM_MMAP_MODULE_TAG, SHM_MMAP_SOURCE_UNIT,
                                       __LINE__);
    }
};

using shm_string_t = boost::container::basic_string<char, std::char_traits<char>, shm_allocator_t<char>>;

// The hash and equality of a string key given as a character range: the same
// values as boost::hash and std::equal_to of the stored `shm_string_t`, with
// no string built.
struct SHM_STRING_RANGE_HASH {
    std::size_t operator()(std::string_view key) const { return boost::hash_range(key.begin(), key.end()); }
};
struct SHM_STRING_RANGE_EQUAL {
    bool operator()(std::string_view key, shm_string_t const& stored) const {
        return key == std::string_view(stored.data(), stored.size());
    }
};

template <class K, class V>
class SHM_MMAP_HASH
    : public boost::unordered_map<K, V, boost::hash<K>, std::equal_to<K>, shm_allocator_t<std::pair<K const, V>>> {
  public:
    using BASE = boost::unordered_map<K, V, boost::hash<K>, std::equal_to<K>, shm_allocator_t<std::pair<K const, V>>>;
    using BASE::BASE;
    using BASE::find;
    using typename BASE::const_iterator;
    using typename BASE::iterator;

    // A string-keyed map is searched by the characters of the key. Building
    // a temporary `shm_string_t` would allocate in the segment for a key
    // past the short form: in a finished file mapped for reading, whose free
    // space is a small slack, a long key would then throw bad_alloc, and
    // every lookup would take the allocation lock.
    template <class KEY = K, std::enable_if_t<std::is_same_v<KEY, shm_string_t>, int> = 0>
    iterator find(std::string_view key) {
        return BASE::find(key, SHM_STRING_RANGE_HASH(), SHM_STRING_RANGE_EQUAL());
    }
    template <class KEY = K, std::enable_if_t<std::is_same_v<KEY, shm_string_t>, int> = 0>
    const_iterator find(std::string_view key) const {
        return BASE::find(key, SHM_STRING_RANGE_HASH(), SHM_STRING_RANGE_EQUAL());
    }
    // Heap strings and C strings are searched the same way (without these,
    // they would convert to a temporary stored string).
    template <class KEY = K, std::enable_if_t<std::is_same_v<KEY, shm_string_t>, int> = 0>
    iterator find(std::string const& key) {
        return find(std::string_view(key));
    }
    template <class KEY = K, std::enable_if_t<std::is_same_v<KEY, shm_string_t>, int> = 0>
    const_iterator find(std::string const& key) const {
        return find(std::string_view(key));
    }
    template <class KEY = K, std::enable_if_t<std::is_same_v<KEY, shm_string_t>, int> = 0>
    iterator find(char const* key) {
        return find(std::string_view(key));
    }
    template <class KEY = K, std::enable_if_t<std::is_same_v<KEY, shm_string_t>, int> = 0>
    const_iterator find(char const* key) const {
        return find(std::string_view(key));
    }
};

static_assert(sizeof(boost::interprocess::offset_ptr<void>) == 8);
static_assert(sizeof(SHM_MMAP_VECTOR<int>) == 32 && alignof(SHM_MMAP_VECTOR<int>) == 8);
static_assert(sizeof(SHM_MMAP_VECTOR<std::pair<unsigned, unsigned>>) == 32);
static_assert(sizeof(shm_string_t) == 32 && alignof(shm_string_t) == 8);
static_assert(sizeof(SHM_MMAP_HASH<unsigned, unsigned>) == 64 && alignof(SHM_MMAP_HASH<unsigned, unsigned>) == 8);
static_assert(sizeof(SHM_MMAP_HASH<shm_string_t, unsigned>) == 64);
static_assert(sizeof(SHM_MMAP_HASH<unsigned, shm_string_t>) == 64);
