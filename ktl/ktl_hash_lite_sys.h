// KTL_HASH_LITE<K, V, OPS>: a chained hash map with pooled nodes and prime
// bucket counts, for the many small maps of a netlist (atom clones, edge ids,
// name-id caches).
//
// Model
// -----
// The table is an array of bucket heads; each bucket is a singly linked chain
// of nodes {key, value, next}. A key's bucket is OPS::hash(key) modulo the
// bucket count, which is a prime from the platform's sizing functions
// (platform/gen/ktl_sizing.h). Nodes come from the table's own KTL_MEM_POOL
// (512-byte chunks, doubling after every 4 chunks up to 4096 bytes) and are
// never freed one by one: an erased node waits on the free-node list and is
// reused by the next insertion; everything is released with the table.
//
// Invariants
// - The bucket array and the pool exist from the first insertion on; before
//   that the table holds only its sizes (cheap to construct by the million).
// - size() <= grow_limit() = bucket_count() * 4 / 5 after every insertion:
//   the insertion that passes the limit grows the table to
//   ktl_hash_lite_50_percent_increase_size(bucket_count()) buckets. Growing
//   relinks the nodes into the new buckets; nodes never move, so pointers to
//   keys and values stay valid until the entry is erased.
// - An iterator records the bucket count at its creation and may only be
//   walked while the table still has that bucket count (an insertion that
//   grows the table invalidates every iterator); walking an invalidated
//   iterator is an internal error.
// - Iteration order is bucket by bucket, each chain from its head (the most
//   recently linked node first).
//
// Layout (fixed, 40 bytes): element count (u32), bucket count (u32), grow
// limit (u32), bucket array, free-node list, node pool.
//
// Usage
// -----
//     KTL_HASH_LITE<unsigned, unsigned> src_map;             // 61 buckets, nothing allocated
//     src_map.insert_impl(7u, 3u);                            // {iterator, true}
//     if (auto it = src_map.find(7u); it != src_map.end()) use(it->second);
//     for (auto& [key, value] : src_map) ...;
//     src_map.erase(7u);                                      // node goes to the free-node list
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "ktl/ktl_fwd.h"
#include "ktl/ktl_mem_pool.h"
#include "ktl/ktl_ops.h"
#include "platform/gen/ktl_sizing.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"

// What the chained map and its set form KTL_HASH_SET_LITE
// (ktl/ktl_hash_set_lite_sys.h) share: the node-pool settings, the growth
// limit and the relinking of nodes into a new bucket array.
namespace KTL::DETAIL {

inline constexpr std::uint8_t HASH_LITE_POOL_COUNTDOWN = 4;
inline constexpr std::uint8_t HASH_LITE_POOL_COUNTDOWN_RELOAD = 4;
inline constexpr std::uint32_t HASH_LITE_POOL_LARGEST_CHUNK_SIZE = 4096;
inline constexpr std::uint32_t HASH_LITE_POOL_PARAMETER = 4;
inline constexpr std::uint32_t HASH_LITE_POOL_KEEP_AT_HEAD_THRESHOLD = 7;

// (bucket count * 4) / 5.
inline std::uint32_t hash_lite_grow_limit(std::uint32_t bucket_count) noexcept {
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(bucket_count) * 4u) / 5u);
}

// Moves every node of the old chains (in increasing bucket order, each from
// its head) to the head of its chain in `fresh`; bucket_of(node) names it.
template <typename NODE, typename BUCKET_OF>
void hash_lite_relink(NODE** old, std::uint32_t old_count, NODE** fresh, BUCKET_OF&& bucket_of) {
    for (std::uint32_t i = 0; i < old_count; ++i) {
        NODE* node = old[i];
        while (node != nullptr) {
            NODE* next = node->m_next;
            const std::uint32_t b = bucket_of(node);
            node->m_next = fresh[b];
            fresh[b] = node;
            node = next;
        }
    }
}

}  // namespace KTL::DETAIL

template <typename K, typename V, typename OPS>
class KTL_HASH_LITE {
  public:
    using key_type = K;
    using mapped_type = V;
    using value_type = std::pair<const K, V>;
    using size_type = std::uint32_t;

    // The parameters of every table's node pool.
    static constexpr std::uint8_t POOL_COUNTDOWN = KTL::DETAIL::HASH_LITE_POOL_COUNTDOWN;
    static constexpr std::uint8_t POOL_COUNTDOWN_RELOAD = KTL::DETAIL::HASH_LITE_POOL_COUNTDOWN_RELOAD;
    static constexpr std::uint32_t POOL_FIRST_CHUNK_SIZE = 512;
    static constexpr std::uint32_t POOL_LARGEST_CHUNK_SIZE = KTL::DETAIL::HASH_LITE_POOL_LARGEST_CHUNK_SIZE;
    static constexpr std::uint32_t POOL_PARAMETER = KTL::DETAIL::HASH_LITE_POOL_PARAMETER;
    static constexpr std::uint32_t POOL_KEEP_AT_HEAD_THRESHOLD = KTL::DETAIL::HASH_LITE_POOL_KEEP_AT_HEAD_THRESHOLD;

    // A node: key, then value, then the chain link. The entry is constructed
    // and destroyed in place; the node's storage lives until the pool goes.
    struct NODE {
        union {
            value_type m_entry;
        };
        NODE* m_next;

        NODE() noexcept : m_next(nullptr) {}
        ~NODE() {}
    };
    static_assert(alignof(NODE) <= 8, "pool blocks are 8-byte aligned");

  private:
    template <bool IS_CONST>
    class ITERATOR_T {
        using TABLE = std::conditional_t<IS_CONST, const KTL_HASH_LITE, KTL_HASH_LITE>;

      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = KTL_HASH_LITE::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<IS_CONST, const value_type&, value_type&>;
        using pointer = std::conditional_t<IS_CONST, const value_type*, value_type*>;

        ITERATOR_T() noexcept = default;
        ITERATOR_T(TABLE* hash, NODE* node, std::uint32_t bucket, std::uint32_t bucket_cnt)
        noexcept : m_hash(hash), m_node(node), m_bucket(bucket), m_bucket_cnt(bucket_cnt) {}
        // A mutable iterator converts to a const one.
        template <bool OTHER_CONST, typename = std::enable_if_t<IS_CONST && !OTHER_CONST>>
        ITERATOR_T(const ITERATOR_T<OTHER_CONST>& other)
        noexcept  // NOLINT(google-explicit-constructor)
            : m_hash(other.m_hash), m_node(other.m_node), m_bucket(other.m_bucket), m_bucket_cnt(other.m_bucket_cnt) {}

        reference operator*() const noexcept { return m_node->m_entry; }
        pointer operator->() const noexcept { return &m_node->m_entry; }

        // Next node of the chain, else the head of the next non-empty bucket.
        // An end iterator stays at the end.
        ITERATOR_T& operator++() {
            if (!((m_hash != 0) && (m_bucket_cnt == m_hash->bucket_count()))) [[unlikely]] {
                MSG_INTERNAL_ERROR::report("(m_hash != 0) && (m_bucket_cnt == m_hash->bucket_count())", "CDB_ATOM",
                                           "h/ktl_hash_lite_sys", __LINE__);
            }
            if (m_node == nullptr) return *this;
            m_node = m_node->m_next;
            while (m_node == nullptr && ++m_bucket < m_bucket_cnt) m_node = m_hash->m_buckets[m_bucket];
            return *this;
        }
        ITERATOR_T operator++(int) {
            ITERATOR_T old = *this;
            ++*this;
            return old;
        }

        // Iterators are equal when they stand at the same node (all end iterators are equal).
        template <bool OTHER_CONST>
        bool operator==(const ITERATOR_T<OTHER_CONST>& other) const noexcept {
            return m_node == other.m_node;
        }

        NODE* node() const noexcept { return m_node; }
        std::uint32_t bucket() const noexcept { return m_bucket; }
        std::uint32_t recorded_bucket_count() const noexcept { return m_bucket_cnt; }

      private:
        friend class KTL_HASH_LITE;
        template <bool>
        friend class ITERATOR_T;

        TABLE* m_hash = nullptr;
        NODE* m_node = nullptr;
        std::uint32_t m_bucket = 0;
        std::uint32_t m_bucket_cnt = 0;
    };

  public:
    using iterator = ITERATOR_T<false>;
    using const_iterator = ITERATOR_T<true>;

    // An empty table of ktl_hash_lite_get_next_prime(60) buckets; nothing is allocated.
    KTL_HASH_LITE() : KTL_HASH_LITE(SIZES_TAG{}, default_bucket_count()) {}

    // An empty table sized for `num_entries` entries: the prime not below
    // (5 * num_entries + 3) / 4 buckets.
    explicit KTL_HASH_LITE(std::uint32_t num_entries)
        : KTL_HASH_LITE(SIZES_TAG{}, ktl_hash_lite_get_next_prime(buckets_for_entries(num_entries))) {}

    KTL_HASH_LITE(const KTL_HASH_LITE& other) : KTL_HASH_LITE(SIZES_TAG{}, other.m_bucket_count) {
        for (const value_type& entry : other) insert_impl(entry.first, entry.second);
    }

    // The moved-from table keeps its bucket count and is empty, with nothing allocated.
    KTL_HASH_LITE(KTL_HASH_LITE&& other)
    noexcept
        : m_num_elements(std::exchange(other.m_num_elements, 0)),
          m_bucket_count(other.m_bucket_count),
          m_grow_limit(other.m_grow_limit),
          m_buckets(std::exchange(other.m_buckets, nullptr)),
          m_free_nodes(std::exchange(other.m_free_nodes, nullptr)),
          m_pool(std::exchange(other.m_pool, nullptr)) {}

    KTL_HASH_LITE& operator=(const KTL_HASH_LITE& other) {
        if (this != &other) {
            KTL_HASH_LITE copy(other);
            swap(copy);
        }
        return *this;
    }
    KTL_HASH_LITE& operator=(KTL_HASH_LITE&& other) noexcept {
        if (this != &other) {
            KTL_HASH_LITE moved(std::move(other));
            swap(moved);
        }
        return *this;
    }

    ~KTL_HASH_LITE() {
        if (m_pool != nullptr) {
            m_free_nodes = nullptr;
            if (m_num_elements != 0) {
                m_num_elements = 0;
                destroy_entries();
            }
            delete m_pool;
            m_pool = nullptr;
        }
        delete[] m_buckets;
    }

    void swap(KTL_HASH_LITE& other) noexcept {
        std::swap(m_num_elements, other.m_num_elements);
        std::swap(m_bucket_count, other.m_bucket_count);
        std::swap(m_grow_limit, other.m_grow_limit);
        std::swap(m_buckets, other.m_buckets);
        std::swap(m_free_nodes, other.m_free_nodes);
        std::swap(m_pool, other.m_pool);
    }

    std::uint32_t size() const noexcept { return m_num_elements; }
    bool empty() const noexcept { return m_num_elements == 0; }
    std::uint32_t bucket_count() const noexcept { return m_bucket_count; }
    std::uint32_t grow_limit() const noexcept { return m_grow_limit; }
    // The node pool (null until the first insertion); exposed for inspection.
    const KTL_MEM_POOL* node_pool() const noexcept { return m_pool; }

    iterator begin() noexcept { return first_iterator<iterator>(this); }
    const_iterator begin() const noexcept { return first_iterator<const_iterator>(this); }
    const_iterator cbegin() const noexcept { return begin(); }
    iterator end() noexcept { return iterator(this, nullptr, m_bucket_count, m_bucket_count); }
    const_iterator end() const noexcept { return const_iterator(this, nullptr, m_bucket_count, m_bucket_count); }
    const_iterator cend() const noexcept { return end(); }

    // The iterator at the key's node, or the end iterator (null node) of the key's bucket.
    const_iterator find_impl(const K& key) const {
        const std::uint32_t b = bucket_of(key);
        return const_iterator(this, find_in_bucket(b, key), b, m_bucket_count);
    }
    iterator find(const K& key) {
        const std::uint32_t b = bucket_of(key);
        return iterator(this, find_in_bucket(b, key), b, m_bucket_count);
    }
    const_iterator find(const K& key) const { return find_impl(key); }
    bool contains(const K& key) const { return find_in_bucket(bucket_of(key), key) != nullptr; }

    // Hints for a later find of `key`, so that the finds of several keys
    // overlap their memory reads instead of waiting for each other: the
    // first asks for the key's bucket head, the second (once that is in)
    // for the head's node. Neither changes anything nor waits for memory
    // beyond the bucket head.
    void prefetch_bucket(const K& key) const noexcept(noexcept(OPS::hash(key))) {
        if (m_buckets != nullptr) __builtin_prefetch(&m_buckets[bucket_of(key)]);
    }
    void prefetch_first_node(const K& key) const noexcept(noexcept(OPS::hash(key))) {
        if (m_buckets == nullptr) return;
        if (const NODE* node = m_buckets[bucket_of(key)]) __builtin_prefetch(node);
    }

    // The entry of a key given in another type that the policy hashes and
    // compares with K (a std::string_view for std::string keys); nothing is
    // built or allocated. Returns end() when absent.
    template <typename Q>
    requires requires(const Q& q, const K& k) {
        OPS::hash(q);
        OPS::equal(k, q);
    }
    const_iterator find_as(const Q& key) const {
        if (m_buckets == nullptr) return end();
        const std::uint32_t b = static_cast<std::uint32_t>(OPS::hash(key) % m_bucket_count);
        for (NODE* node = m_buckets[b]; node != nullptr; node = node->m_next) {
            if (OPS::equal(node->m_entry.first, key)) return const_iterator(this, node, b, m_bucket_count);
        }
        return end();
    }
    std::uint32_t count(const K& key) const { return contains(key) ? 1u : 0u; }

    // Inserts (key, value) unless the key is present. Returns the key's iterator
    // and whether it was inserted; an existing entry is left unchanged.
    std::pair<iterator, bool> insert_impl(K key, V value) {
        if (m_buckets == nullptr) allocate_table();
        std::uint32_t b = bucket_of(key);
        if (NODE* found = find_in_bucket(b, key)) return {iterator(this, found, b, m_bucket_count), false};

        NODE* node = take_node();
        try {
            std::construct_at(&node->m_entry, std::move(key), std::move(value));
        } catch (...) {
            node->m_next = m_free_nodes;
            m_free_nodes = node;
            throw;
        }
        node->m_next = m_buckets[b];
        m_buckets[b] = node;
        ++m_num_elements;
        if (m_num_elements > m_grow_limit) {
            resize_hash(0);
            b = bucket_of(node->m_entry.first);
        }
        return {iterator(this, node, b, m_bucket_count), true};
    }
    std::pair<iterator, bool> insert(const value_type& entry) { return insert_impl(entry.first, entry.second); }
    std::pair<iterator, bool> insert(value_type&& entry) { return insert_impl(entry.first, std::move(entry.second)); }

    // The value of `key`, inserting a value-initialised one when absent.
    V& operator[](const K& key) {
        if (m_buckets != nullptr) {
            if (NODE* found = find_in_bucket(bucket_of(key), key)) return found->m_entry.second;
        }
        return insert_impl(key, V()).first->second;
    }

    // Erases the key's entry; its node goes to the free-node list. Returns 1 when erased.
    std::uint32_t erase(const K& key) {
        if (m_buckets == nullptr) return 0;
        const std::uint32_t b = bucket_of(key);
        NODE** link = &m_buckets[b];
        while (*link != nullptr && !OPS::equal((*link)->m_entry.first, key)) link = &(*link)->m_next;
        if (*link == nullptr) return 0;
        unlink_and_free(link);
        return 1;
    }

    // Erases the entry at `pos` (which must be a valid iterator of this table)
    // and returns the iterator that follows it. The end iterator erases nothing.
    iterator erase(const_iterator pos) {
        if (!((pos.m_hash == this) && (pos.m_bucket_cnt == m_bucket_count))) [[unlikely]] {
            MSG_INTERNAL_ERROR::report("(pos.m_hash == this) && (pos.m_bucket_cnt == bucket_count())", "CDB_ATOM",
                                       "h/ktl_hash_lite_sys", __LINE__);
        }
        if (pos.m_node == nullptr) return end();
        iterator next(this, pos.m_node, pos.m_bucket, pos.m_bucket_cnt);
        ++next;
        const std::uint32_t b = bucket_of(pos.m_node->m_entry.first);
        NODE** link = &m_buckets[b];
        while (*link != nullptr && *link != pos.m_node) link = &(*link)->m_next;
        if (*link != nullptr) unlink_and_free(link);
        return next;
    }

    // Erases every entry; the nodes go to the free-node list, the buckets stay.
    void clear() noexcept {
        if (m_buckets == nullptr) return;
        for (std::uint32_t b = 0; b < m_bucket_count; ++b) {
            NODE* node = m_buckets[b];
            while (node != nullptr) {
                NODE* next = node->m_next;
                std::destroy_at(&node->m_entry);
                node->m_next = m_free_nodes;
                m_free_nodes = node;
                node = next;
            }
            m_buckets[b] = nullptr;
        }
        m_num_elements = 0;
    }

    // Erases every entry, keeping or dropping the storage. With
    // `recycle_nodes` the nodes go to the free-node list and the pool stays;
    // otherwise the free list is emptied and the pool released. With
    // `keep_buckets` the bucket array stays, every bucket empty and the count
    // unchanged; otherwise it is released and the table returns to the
    // default bucket count and growth limit. Afterwards a bucket array and a
    // node pool exist together or not at all.
    void clear(bool keep_buckets, bool recycle_nodes) {
        if (m_pool != nullptr) {
            if (recycle_nodes) {
                clear();
            } else {
                m_free_nodes = nullptr;
                if (m_buckets != nullptr) destroy_entries();
                delete m_pool;
                m_pool = nullptr;
            }
        }
        m_num_elements = 0;
        if (keep_buckets) {
            if (m_buckets != nullptr) {
                std::fill_n(m_buckets, m_bucket_count, nullptr);
                create_node_pool();
            }
            return;
        }
        delete[] m_buckets;
        m_buckets = nullptr;
        set_bucket_count(default_bucket_count());
        if (m_pool != nullptr) m_buckets = new NODE*[m_bucket_count]();
    }

    // Stored form, both directions: the entry count, then every entry (key,
    // then value) in bucket order. Reading replaces the content: the count
    // is checked against the collection limit and the bytes left before the
    // table is sized for it, a key stored twice ends the read, and each value
    // is read in place into the entry made for its key.
    template <PDB_SEGMENT_VIEW SEG>
    __attribute__((visibility("hidden"))) void operator<<(SEG& segment);
    // The same form with each value transferred by `xfr_value(V&)` instead of
    // its element form (a value kept in a form of its owner's); one stored
    // value takes at least `least_value_bytes` bytes.
    template <PDB_SEGMENT_VIEW SEG, typename XFR_VALUE>
    __attribute__((visibility("hidden"))) void xfr_entries(SEG& segment, XFR_VALUE&& xfr_value,
                                                           std::size_t least_value_bytes = 1);

    // Re-buckets the table into `count` buckets, or into
    // ktl_hash_lite_50_percent_increase_size(bucket_count()) when `count` is 0.
    // Nodes are relinked, not copied: every node of an old chain is pushed at
    // the head of its new bucket, old buckets taken in index order.
    void resize_hash(std::uint32_t count) {
        std::uint32_t new_count = count != 0 ? count : ktl_hash_lite_50_percent_increase_size(m_bucket_count);
        if (new_count == 0) new_count = 1;  // a bucket count of 0 would divide by zero
        if (m_buckets == nullptr) {
            set_bucket_count(new_count);
            return;
        }
        NODE** fresh = new NODE*[new_count]();
        NODE** old = m_buckets;
        const std::uint32_t old_count = m_bucket_count;
        set_bucket_count(new_count);
        KTL::DETAIL::hash_lite_relink(old, old_count, fresh,
                                      [this](const NODE* node) { return bucket_of(node->m_entry.first); });
        m_buckets = fresh;
        delete[] old;
    }

    // Creates the table's node pool (done by the first insertion).
    void create_node_pool() {
        if (m_pool == nullptr) {
            m_pool = new KTL_MEM_POOL(POOL_COUNTDOWN, POOL_COUNTDOWN_RELOAD, POOL_FIRST_CHUNK_SIZE,
                                      POOL_LARGEST_CHUNK_SIZE, POOL_PARAMETER, POOL_KEEP_AT_HEAD_THRESHOLD);
        }
    }

    // (bucket count * 4) / 5.
    static std::uint32_t grow_limit_for(std::uint32_t bucket_count) noexcept {
        return KTL::DETAIL::hash_lite_grow_limit(bucket_count);
    }

  private:
    struct SIZES_TAG {};
    // ktl_hash_lite_get_next_prime(60), found once: tables are made by the
    // hundred thousand (one per configuration node and key kind).
    static std::uint32_t default_bucket_count() noexcept {
        static const std::uint32_t s_count = ktl_hash_lite_get_next_prime(60);
        return s_count;
    }
    KTL_HASH_LITE(SIZES_TAG, std::uint32_t bucket_count) noexcept {
        set_bucket_count(bucket_count == 0 ? 1 : bucket_count);
    }

    static std::uint32_t buckets_for_entries(std::uint32_t n) noexcept {
        const std::uint64_t b = (static_cast<std::uint64_t>(n) * 5u + 3u) / 4u;
        return b > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(b);
    }

    void set_bucket_count(std::uint32_t count) noexcept {
        m_bucket_count = count;
        m_grow_limit = grow_limit_for(count);
    }

    std::uint32_t bucket_of(const K& key) const noexcept(noexcept(OPS::hash(key))) {
        return static_cast<std::uint32_t>(OPS::hash(key) % m_bucket_count);
    }

    NODE* find_in_bucket(std::uint32_t b, const K& key) const {
        if (m_buckets == nullptr) return nullptr;
        for (NODE* node = m_buckets[b]; node != nullptr; node = node->m_next) {
            if (OPS::equal(node->m_entry.first, key)) return node;
        }
        return nullptr;
    }

    template <typename IT, typename TABLE>
    static IT first_iterator(TABLE* table) noexcept {
        if (table->m_buckets != nullptr && table->m_num_elements != 0) {
            for (std::uint32_t b = 0; b < table->m_bucket_count; ++b) {
                if (table->m_buckets[b] != nullptr) return IT(table, table->m_buckets[b], b, table->m_bucket_count);
            }
        }
        return IT(table, nullptr, table->m_bucket_count, table->m_bucket_count);
    }

    void allocate_table() {
        NODE** buckets = new NODE*[m_bucket_count]();
        try {
            create_node_pool();
        } catch (...) {
            delete[] buckets;
            throw;
        }
        m_buckets = buckets;
    }

    NODE* take_node() {
        if (NODE* node = m_free_nodes) {
            m_free_nodes = node->m_next;
            return node;
        }
        return ::new (m_pool->allocate(static_cast<std::uint32_t>(sizeof(NODE)))) NODE();
    }

    void unlink_and_free(NODE** link) noexcept {
        NODE* node = *link;
        *link = node->m_next;
        std::destroy_at(&node->m_entry);
        node->m_next = m_free_nodes;
        m_free_nodes = node;
        --m_num_elements;
    }

    // Runs the key and value destructors of every node, bucket by bucket.
    void destroy_entries() noexcept {
        if constexpr (!std::is_trivially_destructible_v<value_type>) {
            for (std::uint32_t b = 0; b < m_bucket_count; ++b) {
                for (NODE* node = m_buckets[b]; node != nullptr; node = node->m_next) std::destroy_at(&node->m_entry);
            }
        }
    }

    std::uint32_t m_num_elements = 0;
    std::uint32_t m_bucket_count = 0;
    std::uint32_t m_grow_limit = 0;
    NODE** m_buckets = nullptr;
    NODE* m_free_nodes = nullptr;
    KTL_MEM_POOL* m_pool = nullptr;
};

namespace KTL::DETAIL {
// The fewest bytes one stored key or value takes: its own width for a
// number, the length for a text, the record's begin for anything else.
template <typename T>
constexpr std::size_t hash_lite_least_stored_bytes() {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        return sizeof(T);
    else if constexpr (std::is_same_v<T, std::string>)
        return 4;
    else
        return 1;
}
}  // namespace KTL::DETAIL

template <typename K, typename V, typename OPS>
template <PDB_SEGMENT_VIEW SEG>
void KTL_HASH_LITE<K, V, OPS>::operator<<(SEG& segment) {
    xfr_entries(
        segment, [&segment](V& value) { pdb_stl_detail::xfr_element(segment, value); },
        KTL::DETAIL::hash_lite_least_stored_bytes<V>());
}

template <typename K, typename V, typename OPS>
template <PDB_SEGMENT_VIEW SEG, typename XFR_VALUE>
void KTL_HASH_LITE<K, V, OPS>::xfr_entries(SEG& segment, XFR_VALUE&& xfr_value, std::size_t least_value_bytes) {
    const std::size_t least_entry_bytes = KTL::DETAIL::hash_lite_least_stored_bytes<K>() + least_value_bytes;
    if (segment.is_reading()) {
        // Reading starts from the initial table: no nodes, no buckets, the
        // first bucket count, so that the stored count alone sizes it.
        KTL_HASH_LITE fresh;
        swap(fresh);
    }
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, m_num_elements, least_entry_bytes);
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    if (segment.is_writing()) {
        int index = 0;
        for (iterator it = begin(); it != end(); ++it) {
            segment.m_element_index = index++;
            segment.set_member("const_cast<Key&>((*itr).first)", __LINE__);
            K key = it->first;
            pdb_stl_detail::xfr_element(segment, key);
            segment.set_member("(*itr).second", __LINE__);
            xfr_value(it->second);
        }
    } else {
        if (m_grow_limit < size) resize_hash(ktl_hash_lite_get_next_prime(buckets_for_entries(size)));
        for (std::uint32_t i = 0; i < size; ++i) {
            segment.m_element_index = static_cast<int>(i);
            K key{};
            segment.set_member("pair1.first", __LINE__);
            pdb_stl_detail::xfr_element(segment, key);
            // A key stored twice: the archive does not hold the map it claims.
            // Refused before its value is read, so that no object is read that
            // the map would not hold (and nothing would free).
            if (find_impl(key) != cend()) pdb_internal_error("%s", "size == (UINT)_hash_map.size()");
            // Read in place: nodes never move, so the entry stays where it is made.
            V& value = insert_impl(std::move(key), V{}).first->second;
            segment.set_member("(*itr).second", __LINE__);
            xfr_value(value);
        }
        if (size != m_num_elements) pdb_internal_error("%s", "size == (UINT)_hash_map.size()");
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

static_assert(sizeof(KTL_HASH_LITE<unsigned, unsigned>) == 40, "KTL_HASH_LITE layout is fixed");
static_assert(sizeof(KTL_HASH_LITE<unsigned, unsigned>::const_iterator) == 24, "iterator: table, node, bucket, count");
