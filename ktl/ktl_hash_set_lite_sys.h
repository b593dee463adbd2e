// The template KTL_HASH_SET_LITE<K, OPS> and its node and iterator types.
// Include ktl/ktl_hash_set_lite.h, which describes the model; this unit
// holds the code, compiled into every library that uses the set. Its one
// check reports from unit "h/ktl_hash_set_lite_sys" under the module tag of
// that library (DD_MODULE_TAG, "KTL" where none is defined).
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "ktl/ktl_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_mem_pool.h"
#include "ktl/ktl_ops.h"
#include "platform/gen/ktl_sizing.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_stl.h"

#ifdef DD_MODULE_TAG
#define KTL_HASH_SET_LITE_MODULE_TAG DD_MODULE_TAG
#else
#define KTL_HASH_SET_LITE_MODULE_TAG "KTL"
#endif

// One key of the set: the key, then the link to the next node of its chain
// (or of the free-node list). The key is constructed and destroyed in place;
// the node's storage lives until the pool goes.
template <typename K>
struct KTL_HASH_SET_LITE_NODE {
    union {
        K m_key;
    };
    KTL_HASH_SET_LITE_NODE* m_next;

    KTL_HASH_SET_LITE_NODE() noexcept : m_next(nullptr) {}
    ~KTL_HASH_SET_LITE_NODE() {}
};

// A position: the set, the node (null at the end), the bucket index and the
// bucket count seen when the position was made.
template <typename K, typename OPS>
class KTL_HASH_SET_LITE_CONST_ITERATOR {
  public:
    using SET = KTL_HASH_SET_LITE<K, OPS>;
    using NODE = KTL_HASH_SET_LITE_NODE<K>;
    using iterator_category = std::forward_iterator_tag;
    using value_type = K;
    using difference_type = std::ptrdiff_t;
    using reference = const K&;
    using pointer = const K*;

    KTL_HASH_SET_LITE_CONST_ITERATOR() noexcept = default;
    KTL_HASH_SET_LITE_CONST_ITERATOR(const SET* set, NODE* node, std::uint32_t bucket, std::uint32_t bucket_cnt)
    noexcept : m_set(set), m_node(node), m_bucket(bucket), m_bucket_cnt(bucket_cnt) {}

    const K& operator*() const noexcept { return m_node->m_key; }
    const K* operator->() const noexcept { return &m_node->m_key; }

    // Next node of the chain, else the head of the next non-empty chain; the
    // set must still have the bucket count the position was made with.
    KTL_HASH_SET_LITE_CONST_ITERATOR& operator++();
    KTL_HASH_SET_LITE_CONST_ITERATOR operator++(int) {
        KTL_HASH_SET_LITE_CONST_ITERATOR old = *this;
        ++*this;
        return old;
    }
    // Positions are equal when they stand at the same node (all ends are equal).
    bool operator==(const KTL_HASH_SET_LITE_CONST_ITERATOR& other) const noexcept { return m_node == other.m_node; }

    NODE* node() const noexcept { return m_node; }
    std::uint32_t bucket() const noexcept { return m_bucket; }
    std::uint32_t recorded_bucket_count() const noexcept { return m_bucket_cnt; }

  private:
    const SET* m_set = nullptr;
    NODE* m_node = nullptr;
    std::uint32_t m_bucket = 0;
    std::uint32_t m_bucket_cnt = 0;
};

template <typename K, typename OPS>
class KTL_HASH_SET_LITE {
  public:
    using key_type = K;
    using value_type = K;
    using size_type = std::uint32_t;
    using NODE = KTL_HASH_SET_LITE_NODE<K>;
    using const_iterator = KTL_HASH_SET_LITE_CONST_ITERATOR<K, OPS>;
    using iterator = const_iterator;
    static_assert(alignof(NODE) <= 8, "pool blocks are 8-byte aligned");

    // The node pool starts with 256-byte chunks (the map form's start with 512).
    static constexpr std::uint32_t POOL_FIRST_CHUNK_SIZE = 256;

    // No storage; ktl_hash_lite_get_next_prime(60) buckets.
    KTL_HASH_SET_LITE() noexcept { set_bucket_count(ktl_hash_lite_get_next_prime(60)); }

    // No storage; sized for n keys: the prime for (5 * max(n, 24) + 3) / 4 buckets.
    explicit KTL_HASH_SET_LITE(std::uint32_t n) noexcept {
        const std::uint64_t wanted = (5u * static_cast<std::uint64_t>(n < 24 ? 24 : n) + 3u) / 4u;
        set_bucket_count(
            ktl_hash_lite_get_next_prime(wanted > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(wanted)));
    }

    KTL_HASH_SET_LITE(const KTL_HASH_SET_LITE& other) {
        m_bucket_count = other.m_bucket_count;
        m_grow_threshold = other.m_grow_threshold;
        if (other.m_num_elements != 0) fill_from(other);
    }

    KTL_HASH_SET_LITE& operator=(const KTL_HASH_SET_LITE& other) {
        if (this == &other) return *this;
        clear(false, false);
        if (other.m_num_elements == 0) return *this;
        m_bucket_count = other.m_bucket_count;
        m_grow_threshold = other.m_grow_threshold;
        fill_from(other);
        return *this;
    }

    // The moved-from set is a default-constructed one.
    KTL_HASH_SET_LITE(KTL_HASH_SET_LITE&& other)
    noexcept
        : m_num_elements(std::exchange(other.m_num_elements, 0)),
          m_bucket_count(other.m_bucket_count),
          m_grow_threshold(other.m_grow_threshold),
          m_buckets(std::exchange(other.m_buckets, nullptr)),
          m_free_nodes(std::exchange(other.m_free_nodes, nullptr)),
          m_pool(std::exchange(other.m_pool, nullptr)) {
        other.set_bucket_count(ktl_hash_lite_get_next_prime(60));
    }
    KTL_HASH_SET_LITE& operator=(KTL_HASH_SET_LITE&& other) noexcept {
        if (this != &other) {
            KTL_HASH_SET_LITE moved(std::move(other));
            swap(moved);
        }
        return *this;
    }

    ~KTL_HASH_SET_LITE() { release_all(); }

    void swap(KTL_HASH_SET_LITE& other) noexcept {
        std::swap(m_num_elements, other.m_num_elements);
        std::swap(m_bucket_count, other.m_bucket_count);
        std::swap(m_grow_threshold, other.m_grow_threshold);
        std::swap(m_buckets, other.m_buckets);
        std::swap(m_free_nodes, other.m_free_nodes);
        std::swap(m_pool, other.m_pool);
    }

    std::uint32_t size() const noexcept { return m_num_elements; }
    bool empty() const noexcept { return m_num_elements == 0; }
    std::uint32_t bucket_count() const noexcept { return m_bucket_count; }
    std::uint32_t grow_threshold() const noexcept { return m_grow_threshold; }
    bool has_storage() const noexcept { return m_buckets != nullptr; }
    const KTL_MEM_POOL* node_pool() const noexcept { return m_pool; }

    const_iterator begin() const noexcept {
        if (m_buckets != nullptr && m_num_elements != 0) {
            for (std::uint32_t b = 0; b < m_bucket_count; ++b) {
                if (m_buckets[b] != nullptr) return const_iterator(this, m_buckets[b], b, m_bucket_count);
            }
        }
        return end();
    }
    const_iterator end() const noexcept { return const_iterator(this, nullptr, m_bucket_count, m_bucket_count); }

    // The node holding an equal key, or the end position.
    const_iterator find(const K& key) const {
        if (m_num_elements == 0) return end();
        const std::uint32_t b = bucket_of(key);
        for (NODE* node = m_buckets[b]; node != nullptr; node = node->m_next) {
            if (OPS::equal(node->m_key, key)) return const_iterator(this, node, b, m_bucket_count);
        }
        return end();
    }
    bool exists(const K& key) const { return find(key).node() != nullptr; }
    bool contains(const K& key) const { return exists(key); }

    // Removes the key when present, its node going to the free-node list for
    // the next insertion; whether the key was there. Iterators to other keys
    // stay valid.
    bool erase(const K& key) {
        if (m_num_elements == 0) return false;
        NODE** link = &m_buckets[bucket_of(key)];
        for (NODE* node = *link; node != nullptr; link = &node->m_next, node = node->m_next) {
            if (!OPS::equal(node->m_key, key)) continue;
            *link = node->m_next;
            std::destroy_at(&node->m_key);
            node->m_next = m_free_nodes;
            m_free_nodes = node;
            --m_num_elements;
            return true;
        }
        return false;
    }

    // Inserts the key unless an equal key is present; (position, inserted).
    std::pair<const_iterator, bool> insert_impl(const K& key);
    std::pair<const_iterator, bool> insert(const K& key) { return insert_impl(key); }

    // Re-buckets into n buckets, or grows by the platform's 50-percent step when n is 0.
    void resize_set(std::uint32_t n);

    // Empties the set. keep_nodes: the nodes wait on the free-node list for
    // reuse (else the pool goes); keep_buckets: the bucket array stays (else
    // it goes and the set returns to the default bucket count).
    void clear(bool keep_buckets, bool keep_nodes);

    void create_node_pool() {
        if (m_pool == nullptr) {
            m_pool = new KTL_MEM_POOL(
                KTL::DETAIL::HASH_LITE_POOL_COUNTDOWN, KTL::DETAIL::HASH_LITE_POOL_COUNTDOWN_RELOAD,
                POOL_FIRST_CHUNK_SIZE, KTL::DETAIL::HASH_LITE_POOL_LARGEST_CHUNK_SIZE,
                KTL::DETAIL::HASH_LITE_POOL_PARAMETER, KTL::DETAIL::HASH_LITE_POOL_KEEP_AT_HEAD_THRESHOLD);
        }
    }

    // A node from the free-node list, else from the pool (which must exist),
    // holding a copy of the key and the given link.
    NODE* create_node(const K& key, NODE* next) {
        NODE* node = m_free_nodes;
        if (node != nullptr) {
            m_free_nodes = node->m_next;
        } else {
            node = ::new (m_pool->allocate(static_cast<std::uint32_t>(sizeof(NODE)))) NODE();
        }
        try {
            std::construct_at(&node->m_key, key);
        } catch (...) {
            node->m_next = m_free_nodes;
            m_free_nodes = node;
            throw;
        }
        node->m_next = next;
        return node;
    }

    // Stored form, both directions: the count, then every key in iteration
    // order. Reading replaces the set's content.
    template <PDB_SEGMENT_VIEW SEG>
    __attribute__((visibility("hidden"))) void operator<<(SEG& segment);

  private:
    friend class KTL_HASH_SET_LITE_CONST_ITERATOR<K, OPS>;

    void set_bucket_count(std::uint32_t count) noexcept {
        m_bucket_count = count == 0 ? 1 : count;  // a bucket count of 0 would divide by zero
        m_grow_threshold = KTL::DETAIL::hash_lite_grow_limit(m_bucket_count);
    }
    std::uint32_t bucket_of(const K& key) const noexcept(noexcept(OPS::hash(key))) {
        return static_cast<std::uint32_t>(OPS::hash(key) % m_bucket_count);
    }

    // The bucket array and the pool, created together.
    void allocate_storage() {
        NODE** buckets = new NODE*[m_bucket_count]();
        try {
            create_node_pool();
        } catch (...) {
            delete[] buckets;
            throw;
        }
        m_buckets = buckets;
    }

    void rebucket(std::uint32_t new_count) {
        NODE** fresh = new NODE*[new_count]();
        NODE** old = m_buckets;
        const std::uint32_t old_count = m_bucket_count;
        set_bucket_count(new_count);
        KTL::DETAIL::hash_lite_relink(old, old_count, fresh,
                                      [this](const NODE* node) { return bucket_of(node->m_key); });
        m_buckets = fresh;
        delete[] old;
    }

    // Copies every key of `other` (which holds no duplicates) to the head of
    // its chain, in other's iteration order; sizes are set by the caller.
    void fill_from(const KTL_HASH_SET_LITE& other) {
        allocate_storage();
        for (std::uint32_t b = 0; b < other.m_bucket_count; ++b) {
            for (const NODE* node = other.m_buckets[b]; node != nullptr; node = node->m_next) {
                const std::uint32_t mine = bucket_of(node->m_key);
                m_buckets[mine] = create_node(node->m_key, m_buckets[mine]);
                ++m_num_elements;
            }
        }
    }

    void destroy_keys() noexcept {
        if constexpr (!std::is_trivially_destructible_v<K>) {
            for (std::uint32_t b = 0; b < m_bucket_count; ++b) {
                for (NODE* node = m_buckets[b]; node != nullptr; node = node->m_next) std::destroy_at(&node->m_key);
            }
        }
    }

    // Keys, pool and array go; the sizes stay.
    void release_all() noexcept {
        if (m_pool != nullptr) {
            m_free_nodes = nullptr;
            if (m_buckets != nullptr) destroy_keys();
            delete m_pool;
            m_pool = nullptr;
        }
        m_num_elements = 0;
        delete[] m_buckets;
        m_buckets = nullptr;
    }

    std::uint32_t m_num_elements = 0;
    std::uint32_t m_bucket_count = 0;
    std::uint32_t m_grow_threshold = 0;
    NODE** m_buckets = nullptr;
    NODE* m_free_nodes = nullptr;
    KTL_MEM_POOL* m_pool = nullptr;
};

// ------------------------------------------------------------ definitions

template <typename K, typename OPS>
KTL_HASH_SET_LITE_CONST_ITERATOR<K, OPS>& KTL_HASH_SET_LITE_CONST_ITERATOR<K, OPS>::operator++() {
    if (!((m_set != 0) && (m_bucket_cnt == m_set->bucket_count()))) [[unlikely]] {
        MSG_INTERNAL_ERROR::report("(m_set != 0) && (m_bucket_cnt == m_set->bucket_count())",
                                   KTL_HASH_SET_LITE_MODULE_TAG, "h/ktl_hash_set_lite_sys", __LINE__);
    }
    if (m_node == nullptr) return *this;
    m_node = m_node->m_next;
    while (m_node == nullptr && ++m_bucket < m_bucket_cnt) m_node = m_set->m_buckets[m_bucket];
    return *this;
}

template <typename K, typename OPS>
std::pair<typename KTL_HASH_SET_LITE<K, OPS>::const_iterator, bool> KTL_HASH_SET_LITE<K, OPS>::insert_impl(
    const K& key) {
    if (m_buckets == nullptr) allocate_storage();
    std::uint32_t b = bucket_of(key);
    for (NODE* node = m_buckets[b]; node != nullptr; node = node->m_next) {
        if (OPS::equal(node->m_key, key)) return {const_iterator(this, node, b, m_bucket_count), false};
    }
    NODE* node = create_node(key, m_buckets[b]);
    m_buckets[b] = node;
    ++m_num_elements;
    if (m_num_elements > m_grow_threshold) {
        rebucket(ktl_hash_lite_50_percent_increase_size(m_bucket_count));
        b = bucket_of(node->m_key);
    }
    return {const_iterator(this, node, b, m_bucket_count), true};
}

template <typename K, typename OPS>
void KTL_HASH_SET_LITE<K, OPS>::resize_set(std::uint32_t n) {
    std::uint32_t new_count = n != 0 ? n : ktl_hash_lite_50_percent_increase_size(m_bucket_count);
    if (new_count == 0) new_count = 1;
    if (m_buckets == nullptr) {
        set_bucket_count(new_count);
        return;
    }
    rebucket(new_count);
}

template <typename K, typename OPS>
void KTL_HASH_SET_LITE<K, OPS>::clear(bool keep_buckets, bool keep_nodes) {
    if (m_pool != nullptr) {
        if (keep_nodes) {
            if (m_buckets != nullptr) {
                for (std::uint32_t b = 0; b < m_bucket_count; ++b) {
                    NODE* node = m_buckets[b];
                    while (node != nullptr) {
                        NODE* next = node->m_next;
                        std::destroy_at(&node->m_key);
                        node->m_next = m_free_nodes;
                        m_free_nodes = node;
                        node = next;
                    }
                    m_buckets[b] = nullptr;
                }
            }
        } else {
            if (m_buckets != nullptr) destroy_keys();
            m_free_nodes = nullptr;
            delete m_pool;
            m_pool = nullptr;
        }
    }
    m_num_elements = 0;
    if (keep_buckets) {
        // The array and the pool exist together: a set that never had an
        // array keeps none.
        if (m_buckets != nullptr) {
            for (std::uint32_t b = 0; b < m_bucket_count; ++b) m_buckets[b] = nullptr;
            create_node_pool();
        }
        return;
    }
    delete[] m_buckets;
    m_buckets = nullptr;
    set_bucket_count(ktl_hash_lite_get_next_prime(60));
    if (m_pool != nullptr) m_buckets = new NODE*[m_bucket_count]();
}

template <typename K, typename OPS>
template <PDB_SEGMENT_VIEW SEG>
void KTL_HASH_SET_LITE<K, OPS>::operator<<(SEG& segment) {
    if (segment.is_reading()) clear(false, false);
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, m_num_elements, 1);
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    segment.set_member("Val", __LINE__);
    if (segment.is_writing()) {
        int index = 0;
        for (const_iterator it = begin(); it != end(); ++it) {
            segment.m_element_index = index++;
            segment.set_member("val", __LINE__);
            K key = *it;
            pdb_stl_detail::xfr_element(segment, key);
        }
    } else {
        if (m_grow_threshold < size) {
            const std::uint64_t wanted = (5u * static_cast<std::uint64_t>(size) + 3u) / 4u;
            resize_set(
                ktl_hash_lite_get_next_prime(wanted > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(wanted)));
        }
        for (std::uint32_t i = 0; i < size; ++i) {
            segment.m_element_index = static_cast<int>(i);
            segment.set_member("val", __LINE__);
            K key{};
            pdb_stl_detail::xfr_element(segment, key);
            insert_impl(key);
        }
        // A key stored twice means the archive does not hold the set it claims.
        if (!(size == m_num_elements)) [[unlikely]] {
            MSG_INTERNAL_ERROR::report("size == (UINT)_hash_set.size()", KTL_HASH_SET_LITE_MODULE_TAG,
                                       "h/ktl_hash_set_lite_sys", __LINE__);
        }
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

static_assert(sizeof(KTL_HASH_SET_LITE<unsigned>) == 40, "KTL_HASH_SET_LITE layout is fixed");
