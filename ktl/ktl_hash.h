// KTL_HASH<K, V, OPS>: the older separately chained hash map of the container
// library. Its string-keyed instance KTL_HASH<char const*, int, KTL_CSTR_OPS>
// is the lookup table of the generated Tcl argument tables (an argument name,
// or a unique prefix of one, to the argument's value); other code keys it by
// integers (KTL_OPS<unsigned, void>) or by types with their own policy.
//
// Model
// -----
// The map is a bucket count (61 for a new map, never 0), an entry count and
// an owned array of chain heads. Each entry is a separately allocated node
// {key, value, next, previous}; the head of a chain has no previous node. A
// key lives in bucket OPS::hash(key) % bucket_count().
//
// - Keys are stored exactly as passed in. For KTL_CSTR_OPS that is the
//   pointer, not a copy of the text: the caller keeps the characters alive
//   and unchanged for as long as the entry exists (string literals, or
//   storage owned next to the map).
// - Nodes never move. Growing relinks the existing nodes into a new bucket
//   array, so a reference to a value stays valid for the life of its entry.
// - Growth: resize(n) makes room for n entries. With m = (n / 4) * 5, a map
//   of at least m buckets stays as it is; otherwise it gets
//   ktl_hash_50_percent_increase_size(m) buckets. operator[] calls resize
//   after each insertion, so chains hold about 0.8 entries at most before the
//   map grows. The map never shrinks; erase unlinks and frees one node.
// - Iteration (for_each) visits the buckets in increasing order and each
//   chain from its head. A copy has the same bucket count and the same
//   chains in the same order.
// - A new node goes in front of its chain; growing takes the old chains in
//   bucket order, each from head to end, and puts every node in front of its
//   new chain.
// - The collision count says how many insertions found their chain already
//   occupied since the bucket array was last reallocated (0 for a new map;
//   growing resets it).
//
// Policies (OPS) have two static functions, as for the other hash containers:
//     static std::uint32_t hash(K const&);  static bool equal(K const&, K const&);
// KTL_CSTR_OPS hashes a C string with h = h ^ ((h << 5) + (h >> 2) + c) over
// its bytes taken as signed chars (so a byte above 127 adds a negative
// number), and compares texts byte for byte.
//
// Usage
// -----
//     KTL_HASH<char const*, int, KTL_CSTR_OPS> names;     // 61 buckets
//     names.resize(0);                                    // no growth below 4 entries
//     names["help"] = 2;                                  // inserts; key pointer kept
//     auto pos = names.find("help");
//     if (pos.m_node != nullptr) use(pos.m_node->m_value);
//
// Not thread-safe: one thread at a time. Tables that are filled once inside a
// thread-safe first-use initialisation may be read by many threads afterwards.
#pragma once

#include <cstdint>
#include <utility>

#include "ktl/ktl_ops.h"
#include "platform/gen/gen_string.h"
#include "platform/gen/ktl_sizing.h"

// The container library's growth step for KTL_HASH: a prime about one and a
// half times the asked bucket count (never 0).
inline unsigned ktl_hash_50_percent_increase_size(unsigned count) noexcept {
    return ktl_hash_lite_50_percent_increase_size(count);
}

// Hash and equality of C-string keys (see the overview). A null key hashes
// like the empty text but equals only another null key.
struct KTL_CSTR_OPS {
    static std::uint32_t hash(char const* key) noexcept {
        std::uint32_t h = 0;
        if (key == nullptr) return h;
        for (char const* p = key; *p != '\0'; ++p) {
            std::uint32_t const c = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*p)));
            h ^= (h << 5) + (h >> 2) + c;
        }
        return h;
    }
    static bool equal(char const* a, char const* b) noexcept { return gen_strcmp(a, b) == 0; }
};

template <typename K, typename V, typename OPS = KTL_OPS<K, void>>
class KTL_HASH {
  public:
    static constexpr std::uint32_t INITIAL_BUCKET_COUNT = 61;

    struct NODE {
        K m_key;
        V m_value;
        NODE* m_next;
        NODE* m_prev;
    };

    // Where find() looked: the map, the key's bucket, the bucket count at the
    // time of the call, and the node holding the key (null when absent).
    struct POSITION {
        KTL_HASH const* m_map;
        std::uint32_t m_bucket;
        std::uint32_t m_bucket_count;
        NODE* m_node;
    };

    KTL_HASH()
        : m_bucket_count(INITIAL_BUCKET_COUNT),
          m_size(0),
          m_collision_count(0),
          m_buckets(new NODE*[INITIAL_BUCKET_COUNT]()) {}
    ~KTL_HASH() {
        free_nodes();
        delete[] m_buckets;
    }
    KTL_HASH(KTL_HASH const& other)
        : m_bucket_count(other.m_bucket_count),
          m_size(0),
          m_collision_count(other.m_collision_count),
          m_buckets(new NODE*[other.m_bucket_count]()) {
        try {
            copy_chains(other);
        } catch (...) {
            free_nodes();
            delete[] m_buckets;
            throw;
        }
    }
    KTL_HASH& operator=(KTL_HASH const& other) {
        if (this != &other) {
            KTL_HASH copy(other);
            swap(copy);
        }
        return *this;
    }
    void swap(KTL_HASH& other) noexcept {
        std::swap(m_bucket_count, other.m_bucket_count);
        std::swap(m_size, other.m_size);
        std::swap(m_collision_count, other.m_collision_count);
        std::swap(m_buckets, other.m_buckets);
    }

    std::uint32_t bucket_count() const noexcept { return m_bucket_count; }
    std::uint32_t size() const noexcept { return m_size; }
    bool empty() const noexcept { return m_size == 0; }
    // Insertions into an occupied chain since the last reallocation.
    std::uint32_t collision_count() const noexcept { return m_collision_count; }

    // The value stored under `key`, inserting the key with a zero value when absent.
    V& operator[](K const& key) {
        std::uint32_t const bucket = static_cast<std::uint32_t>(OPS::hash(key)) % m_bucket_count;
        NODE* const head = m_buckets[bucket];
        for (NODE* n = head; n != nullptr; n = n->m_next) {
            if (OPS::equal(n->m_key, key)) return n->m_value;
        }
        NODE* const node = new NODE{key, V{}, head, nullptr};
        if (head != nullptr) {
            head->m_prev = node;
            ++m_collision_count;
        }
        m_buckets[bucket] = node;
        ++m_size;
        resize(m_size);
        return node->m_value;
    }

    POSITION find(K const& key) const {
        std::uint32_t const h = static_cast<std::uint32_t>(OPS::hash(key));
        return POSITION{this, h % m_bucket_count, m_bucket_count, hash_search(h, key)};
    }

    // The first node of the chain of `hash` whose key equals `key`, or null.
    // `hash` must be OPS::hash of the same key.
    NODE* hash_search(std::uint32_t hash, K const& key) const {
        for (NODE* n = m_buckets[hash % m_bucket_count]; n != nullptr; n = n->m_next) {
            if (OPS::equal(n->m_key, key)) return n;
        }
        return nullptr;
    }

    // Makes room for `entries` entries (growth rule in the overview).
    void resize(std::uint32_t entries) {
        // 64-bit so that counts near 2^32 do not wrap; the sizing function saturates.
        std::uint64_t const wanted = std::uint64_t(entries / 4) * 5;
        if (std::uint64_t(m_bucket_count) >= wanted) return;
        std::uint32_t const request = wanted > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(wanted);
        std::uint32_t count = ktl_hash_50_percent_increase_size(request);
        if (count == 0) count = 1;  // the map relies on a non-zero count
        NODE** const buckets = new NODE*[count]();
        for (std::uint32_t b = 0; b < m_bucket_count; ++b) {
            NODE* n = m_buckets[b];
            while (n != nullptr) {
                NODE* const next = n->m_next;
                std::uint32_t const nb = static_cast<std::uint32_t>(OPS::hash(n->m_key)) % count;
                n->m_prev = nullptr;
                n->m_next = buckets[nb];
                if (buckets[nb] != nullptr) buckets[nb]->m_prev = n;
                buckets[nb] = n;
                n = next;
            }
        }
        delete[] m_buckets;
        m_buckets = buckets;
        m_bucket_count = count;
        m_collision_count = 0;
    }

    // Unlinks and frees the node of `key`; false when the key is absent.
    bool erase(K const& key) {
        std::uint32_t const bucket = static_cast<std::uint32_t>(OPS::hash(key)) % m_bucket_count;
        for (NODE* n = m_buckets[bucket]; n != nullptr; n = n->m_next) {
            if (!OPS::equal(n->m_key, key)) continue;
            if (n->m_prev != nullptr) {
                n->m_prev->m_next = n->m_next;
            } else {
                m_buckets[bucket] = n->m_next;
            }
            if (n->m_next != nullptr) n->m_next->m_prev = n->m_prev;
            delete n;
            --m_size;
            return true;
        }
        return false;
    }

    // Calls fn(key, value) for every entry in iteration order (buckets in
    // increasing order, each chain from its head). fn must not insert or erase.
    template <typename FN>
    void for_each(FN&& fn) const {
        for (std::uint32_t b = 0; b < m_bucket_count; ++b) {
            for (NODE const* n = m_buckets[b]; n != nullptr; n = n->m_next) fn(n->m_key, n->m_value);
        }
    }

    // Frees every node; the bucket count stays.
    void clear() {
        free_nodes();
        m_size = 0;
    }

    // The head of one chain (for inspection; null for an empty chain).
    NODE const* bucket_head(std::uint32_t bucket) const { return m_buckets[bucket]; }

  private:
    // Fills this empty map (same bucket count) with copies of other's chains.
    void copy_chains(KTL_HASH const& other) {
        for (std::uint32_t b = 0; b < m_bucket_count; ++b) {
            NODE* tail = nullptr;
            for (NODE const* n = other.m_buckets[b]; n != nullptr; n = n->m_next) {
                NODE* const copy = new NODE{n->m_key, n->m_value, nullptr, tail};
                if (tail != nullptr) {
                    tail->m_next = copy;
                } else {
                    m_buckets[b] = copy;
                }
                tail = copy;
                ++m_size;
            }
        }
    }

    void free_nodes() {
        for (std::uint32_t b = 0; b < m_bucket_count; ++b) {
            NODE* n = m_buckets[b];
            while (n != nullptr) {
                NODE* const next = n->m_next;
                delete n;
                n = next;
            }
            m_buckets[b] = nullptr;
        }
    }

    std::uint32_t m_bucket_count;
    std::uint32_t m_size;
    std::uint32_t m_collision_count;
    NODE** m_buckets;
};
