// The symbol table behind KSYM (see ksym.h for the model).
//
// Layout:
// - KSYM_RECORD per id: text pointer and length, namespace id, namespace
//   flag, finalized flag. Records live in chunks of geometrically growing
//   size (chunk c holds ids [B*(2^c - 1), B*(2^(c+1) - 1)) with B = 1024), so
//   a record is found from an id with one count-leading-zeros and no lock; a
//   chunk is allocated once, zero-filled, and published with release.
// - Ids are handed to each writing thread in blocks of 64, so that writers on
//   several threads share neither a counter nor the cache lines of their
//   records. Ids therefore follow creation order within a thread only, and
//   a thread leaves the unused rest of its block behind when it exits.
// - A name's entry (id, namespace id, length, hash, the text) is written
//   into the writing thread's own arena; arenas never move or free, and a
//   record's text pointer points into its entry, so cname() stays valid
//   until exit.
// - 64 shards chosen by the top bits of the (namespace, name) hash. A shard
//   is an open-addressing table of 64-bit slots, linear probing, kept at
//   most half full. A slot is a pointer to an entry plus low hash bits (see
//   make_slot); 0 is empty. A lookup touches one slot and one entry. Readers
//   load the table pointer and the slots with acquire and never lock.
// - A writer makes the id, entry and record first, then takes the shard lock
//   (a short spin lock), probes again and publishes the slot with release;
//   a writer that lost a race takes back what it made. When a table grows,
//   the new one (made ahead, outside the lock, by one writer) is filled and
//   published whole; the old one is retired but not freed, since a reader may
//   still be probing it: the retired tables of a shard add up to less than
//   its current one.
#include "platform/ksym/ksym.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <ostream>
#include <thread>
#include <vector>

#include "platform/msg/msg_internal_error.h"

namespace {

constexpr const char* KSYM_MODULE = "KSYM";
constexpr const char* KSYM_UNIT = "platform/ksym/ksym";
constexpr const char* KSYM_SYS_UNIT = "h/ksym_sys";

const char* const s_predefined_names[KSYM_NAMESPACE_COUNT] = {
    "",                      // 0: the null symbol
    "BCM",                   // 1
    "KSYM_RESERVED_2",       // 2
    "KSYM_RESERVED_3",       // 3
    "ATOM_METADATA",         // 4
    "U2B",                   // 5
    "KSYM_RESERVED_6",       // 6
    "CGA_PARAM",             // 7
    "DB_INPUT_PORT_TYPE",    // 8
    "DB_OUTPUT_PORT_TYPE",   // 9
    "CDB_ATOM_TYPE",         // 10
    "CDB_ATOM_BASIC_TYPE",   // 11
    "DEV_LOCATION_ELEMENT",  // 12
    "FF_IMPLEMENTATION",     // 13
    "REGISTER",              // 14
};

struct KSYM_RECORD {
    const char* m_name;  // null while the id is not a symbol
    std::uint32_t m_length;
    std::uint32_t m_ns_id;  // 0 for namespace symbols
    std::atomic<bool> m_finalized;
    bool m_is_namespace;
};

// ---------------------------------------------------------------- id -> record
constexpr unsigned CHUNK_BASE_BITS = 10;
constexpr std::uint64_t CHUNK_BASE = std::uint64_t{1} << CHUNK_BASE_BITS;
constexpr unsigned CHUNK_COUNT = 33 - CHUNK_BASE_BITS;  // enough for every 32-bit id

struct CHUNK_POS {
    unsigned m_chunk;
    std::uint64_t m_offset;
};

inline CHUNK_POS chunk_pos(std::uint32_t id) {
    std::uint64_t x = std::uint64_t{id} + CHUNK_BASE;
    unsigned top = 63u - static_cast<unsigned>(__builtin_clzll(x));
    unsigned chunk = top - CHUNK_BASE_BITS;
    return {chunk, x - (std::uint64_t{1} << top)};
}

inline std::uint64_t chunk_size(unsigned chunk) { return CHUNK_BASE << chunk; }

// ---------------------------------------------------------------- hashing
inline std::uint64_t mix64(std::uint64_t h) {
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

inline std::uint64_t hash_name(std::uint32_t ns_id, std::string_view name) {
    std::uint64_t h = std::hash<std::string_view>{}(name);
    return mix64(h ^ (std::uint64_t{ns_id} * 0x9e3779b97f4a7c15ULL));
}

constexpr unsigned SHARD_BITS = 6;
constexpr unsigned SHARD_COUNT = 1u << SHARD_BITS;
constexpr std::uint32_t INITIAL_SLOTS = 64;

// A name entry, in the arena of the thread that made it: the probe compares
// it in place, so a lookup touches one slot and one entry. The record's
// m_name points at m_text.
struct NAME_ENTRY {
    std::uint32_t m_id;
    std::uint32_t m_ns_id;
    std::uint32_t m_length;
    std::uint32_t m_hash32;  // low 32 bits of the hash: the slot index when a table grows
    char m_text[1];          // m_length characters and a NUL
};

// A slot is an entry pointer (8-aligned, below 2^48 on every Linux target)
// that carries the low SLOT_HASH_BITS bits of the hash in its free bits: 16
// on top, 3 at the bottom; 0 is empty. The slot index of a name is its low
// hash bits, so a table of up to 2^SLOT_HASH_BITS slots grows without reading
// the entries (larger ones read m_hash32), and the stored bits reject the
// other names of a probe run without touching their entries.
constexpr unsigned SLOT_TAG_SHIFT = 48;
constexpr unsigned SLOT_HASH_BITS = 19;
constexpr std::uint64_t SLOT_POINTER_MASK = ((std::uint64_t{1} << SLOT_TAG_SHIFT) - 1) & ~std::uint64_t{7};
constexpr std::uint32_t SLOT_HASH_MASK = (1u << SLOT_HASH_BITS) - 1;

inline std::uint32_t slot_index_hash(std::uint64_t hash) { return static_cast<std::uint32_t>(hash); }
inline std::uint32_t slot_hash_bits(std::uint64_t hash) { return static_cast<std::uint32_t>(hash) & SLOT_HASH_MASK; }

inline std::uint64_t make_slot(std::uintptr_t entry, std::uint32_t hash_bits) {
    return entry | (std::uint64_t{hash_bits >> 3} << SLOT_TAG_SHIFT) | (hash_bits & 7u);
}
inline std::uint32_t slot_stored_bits(std::uint64_t slot) {
    return static_cast<std::uint32_t>(((slot >> SLOT_TAG_SHIFT) << 3) | (slot & 7u));
}

struct SLOT_TABLE {
    std::uint32_t m_mask;
    std::unique_ptr<std::atomic<std::uint64_t>[]> m_slots;

    explicit SLOT_TABLE(std::uint32_t size) : m_mask(size - 1), m_slots(new std::atomic<std::uint64_t>[size]) {
        for (std::uint32_t i = 0; i < size; ++i) m_slots[i].store(0, std::memory_order_relaxed);
    }
};

inline std::size_t entry_size(std::size_t length) {
    return (offsetof(NAME_ENTRY, m_text) + length + 1 + 7) & ~std::size_t{7};
}

// Arena of name entries, one per thread: blocks that are never moved or
// freed while they hold an entry (a thread's last block stays, part used,
// when the thread exits; a block or long-name allocation left holding no
// entry is freed, so a writer that lost its last race leaks nothing).
class NAME_ARENA {
  public:
    NAME_ARENA() = default;
    NAME_ARENA(const NAME_ARENA&) = delete;
    NAME_ARENA& operator=(const NAME_ARENA&) = delete;
    ~NAME_ARENA() {
        if (m_block != nullptr && m_cursor == m_block) ::operator delete(m_block);
    }

    NAME_ENTRY* make(std::uint32_t id, std::uint32_t ns_id, std::string_view name, std::uint64_t hash) {
        std::size_t need = entry_size(name.size());
        char* mem;
        m_last_separate = nullptr;
        if (need > m_left) {
            std::size_t block = m_next_block;
            if (m_next_block < (std::size_t{1} << 20)) m_next_block *= 2;
            if (need > block / 4) {
                // A long name gets a block of its own; the current block stays in use.
                mem = static_cast<char*>(::operator new(need));
                m_last_separate = mem;
                return fill(mem, id, ns_id, name, hash);
            }
            // The current block holds entries (an empty one would have room), so it stays.
            m_block = static_cast<char*>(::operator new(block));
            m_cursor = m_block;
            m_left = block;
        }
        mem = m_cursor;
        m_cursor += need;
        m_left -= need;
        return fill(mem, id, ns_id, name, hash);
    }

    // Takes back `e` when it is the last entry made (the common case of a
    // writer that lost a race or met a finalized namespace).
    void undo(NAME_ENTRY* e) {
        if (reinterpret_cast<char*>(e) == m_last_separate) {
            ::operator delete(m_last_separate);
            m_last_separate = nullptr;
            return;
        }
        std::size_t need = entry_size(e->m_length);
        if (reinterpret_cast<char*>(e) + need == m_cursor) {
            m_cursor -= need;
            m_left += need;
        }
    }

  private:
    static NAME_ENTRY* fill(char* mem, std::uint32_t id, std::uint32_t ns_id, std::string_view name,
                            std::uint64_t hash) {
        auto* e = reinterpret_cast<NAME_ENTRY*>(mem);
        e->m_id = id;
        e->m_ns_id = ns_id;
        e->m_length = static_cast<std::uint32_t>(name.size());
        e->m_hash32 = slot_index_hash(hash);
        std::memcpy(e->m_text, name.data(), name.size());
        e->m_text[name.size()] = '\0';
        return e;
    }

    char* m_block = nullptr;  // start of the current block
    char* m_cursor = nullptr;
    std::size_t m_left = 0;
    std::size_t m_next_block = 4096;
    char* m_last_separate = nullptr;  // the last entry made, when it has an allocation of its own
};

// The writers' lock of a shard. Critical sections are a few hundred
// nanoseconds, so a waiter spins (pausing) before it yields its time slice;
// parking waiters in the kernel, as std::mutex does, costs more than the
// section itself once several threads intern at once.
inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

class SHARD_LOCK {
  public:
    void lock() noexcept {
        for (;;) {
            if (!m_locked.exchange(true, std::memory_order_acquire)) return;
            for (int spin = 0; m_locked.load(std::memory_order_relaxed); ++spin) {
                if (spin < 256) {
                    cpu_relax();
                } else {
                    std::this_thread::yield();
                }
            }
        }
    }
    void unlock() noexcept { m_locked.store(false, std::memory_order_release); }

  private:
    std::atomic<bool> m_locked{false};
};

struct alignas(64) SHARD {
    std::atomic<SLOT_TABLE*> m_table{nullptr};
    SHARD_LOCK m_mutex;                          // serialises writers of this shard
    std::atomic<std::uint32_t> m_count{0};       // written under m_mutex; read without it to foresee growth
    std::atomic<SLOT_TABLE*> m_spare{nullptr};   // the next, twice as large table, made ahead of the grow
    std::atomic<bool> m_preparing_spare{false};  // a writer is making m_spare
    std::vector<SLOT_TABLE*> m_retired;          // guarded by m_mutex; never freed (readers may hold them)
};

enum class ADD_RESULT { FOUND, ADDED, FINALIZED };

class KSYM_TABLE {
  public:
    KSYM_TABLE() {
        for (auto& shard : m_shards) shard.m_table.store(new SLOT_TABLE(INITIAL_SLOTS), std::memory_order_relaxed);
        for (auto& chunk : m_chunks) chunk.store(nullptr, std::memory_order_relaxed);
        // The predefined namespaces take ids 1 .. KSYM_NAMESPACE_COUNT-1, in order.
        for (std::uint32_t k = 1; k < KSYM_NAMESPACE_COUNT; ++k) {
            std::uint32_t id = 0;
            add(0, s_predefined_names[k], hash_name(0, s_predefined_names[k]), true, id, nullptr, k);
        }
        m_next_id.store(KSYM_NAMESPACE_COUNT, std::memory_order_relaxed);
    }

    // The record of `id`, or null when `id` is not a symbol.
    const KSYM_RECORD* find_record(std::uint32_t id) const {
        if (id == 0) return nullptr;
        CHUNK_POS pos = chunk_pos(id);
        const KSYM_RECORD* chunk = m_chunks[pos.m_chunk].load(std::memory_order_acquire);
        if (chunk == nullptr) return nullptr;
        const KSYM_RECORD* rec = &chunk[pos.m_offset];
        return rec->m_name != nullptr ? rec : nullptr;
    }

    KSYM_RECORD* find_record_mutable(std::uint32_t id) { return const_cast<KSYM_RECORD*>(find_record(id)); }

    // Lock-free lookup: the id of (ns_id, name), or 0.
    std::uint32_t lookup(std::uint32_t ns_id, std::string_view name, std::uint64_t hash) const {
        const SHARD& shard = m_shards[hash >> (64 - SHARD_BITS)];
        return probe(shard.m_table.load(std::memory_order_acquire), ns_id, name, hash);
    }

    // lookup() of `count` names of one namespace into `ids`, in groups whose
    // slots, then entries, are asked for before any is read, so that the
    // memory reads of different names overlap instead of following each other.
    void lookup_all(std::uint32_t ns_id, const std::string_view* names, std::size_t count, std::uint32_t* ids) const {
        constexpr std::size_t GROUP = 16;
        std::uint64_t hashes[GROUP];
        const SLOT_TABLE* tables[GROUP];
        for (std::size_t first = 0; first < count; first += GROUP) {
            const std::size_t n = std::min(GROUP, count - first);
            for (std::size_t i = 0; i < n; ++i) {
                hashes[i] = hash_name(ns_id, names[first + i]);
                tables[i] = m_shards[hashes[i] >> (64 - SHARD_BITS)].m_table.load(std::memory_order_acquire);
                __builtin_prefetch(&tables[i]->m_slots[slot_index_hash(hashes[i]) & tables[i]->m_mask]);
            }
            for (std::size_t i = 0; i < n; ++i) {
                const std::uint64_t slot =
                    tables[i]->m_slots[slot_index_hash(hashes[i]) & tables[i]->m_mask].load(std::memory_order_acquire);
                if (slot != 0 && slot_stored_bits(slot) == slot_hash_bits(hashes[i]))
                    __builtin_prefetch(entry_of(slot));
            }
            for (std::size_t i = 0; i < n; ++i) ids[first + i] = probe(tables[i], ns_id, names[first + i], hashes[i]);
        }
    }

    // Find or add (ns_id, name). `finalized_ns` is the namespace record to check
    // before adding (null for the root namespace). `fixed_id` (the predefined
    // namespaces only) is the id to give; 0 takes the next id of the calling
    // thread's block.
    //
    // The new symbol's id, entry and record are made before the shard lock is
    // taken, from the calling thread's own id block and arena (so page faults
    // and cache misses on fresh memory stay outside the lock); under the lock
    // the name is probed again, and a writer that lost the race takes back
    // what it made.
    ADD_RESULT add(std::uint32_t ns_id, std::string_view name, std::uint64_t hash, bool is_namespace,
                   std::uint32_t& out_id, const KSYM_RECORD* finalized_ns = nullptr, std::uint32_t fixed_id = 0) {
        static thread_local NAME_ARENA t_arena;

        const std::uint32_t id = fixed_id != 0 ? fixed_id : allocate_id();
        NAME_ENTRY* entry = t_arena.make(id, ns_id, name, hash);
        const auto bits = reinterpret_cast<std::uintptr_t>(entry);
        if ((bits & ~SLOT_POINTER_MASK) != 0) std::abort();  // a user-space pointer above 2^48, or unaligned
        KSYM_RECORD* rec = record_slot(id);
        rec->m_length = static_cast<std::uint32_t>(name.size());
        rec->m_ns_id = ns_id;
        rec->m_is_namespace = is_namespace;
        rec->m_finalized.store(false, std::memory_order_relaxed);
        rec->m_name = entry->m_text;

        ADD_RESULT result = ADD_RESULT::ADDED;
        SHARD& shard = m_shards[hash >> (64 - SHARD_BITS)];
        // A table about to grow: one writer allocates and faults in the bigger
        // one before locking, so that the grow under the lock only moves slots.
        if (const SLOT_TABLE* now = shard.m_table.load(std::memory_order_acquire);
            nears_growth(shard.m_count.load(std::memory_order_relaxed), now->m_mask) &&
            shard.m_spare.load(std::memory_order_relaxed) == nullptr &&
            !shard.m_preparing_spare.exchange(true, std::memory_order_acquire)) {
            SLOT_TABLE* stale =
                shard.m_spare.exchange(new SLOT_TABLE((now->m_mask + 1) * 2), std::memory_order_acq_rel);
            shard.m_preparing_spare.store(false, std::memory_order_release);
            delete stale;
        }
        {
            std::lock_guard<SHARD_LOCK> lock(shard.m_mutex);
            SLOT_TABLE* table = shard.m_table.load(std::memory_order_relaxed);
            if (std::uint32_t found = probe(table, ns_id, name, hash)) {
                out_id = found;
                result = ADD_RESULT::FOUND;
            } else if (finalized_ns != nullptr && finalized_ns->m_finalized.load(std::memory_order_acquire)) {
                result = ADD_RESULT::FINALIZED;
            } else {
                const std::uint32_t count = shard.m_count.load(std::memory_order_relaxed);
                if (needs_growth(count, table->m_mask)) {
                    SLOT_TABLE* spare = shard.m_spare.exchange(nullptr, std::memory_order_acq_rel);
                    if (spare == nullptr || spare->m_mask != table->m_mask * 2 + 1) {
                        delete spare;  // made for an older size
                        spare = new SLOT_TABLE((table->m_mask + 1) * 2);
                    }
                    table = grow(shard, table, spare);
                }
                // Publishes the entry and the record written above.
                insert_slot(*table, make_slot(bits, slot_hash_bits(hash)), entry->m_hash32);
                shard.m_count.store(count + 1, std::memory_order_relaxed);
                out_id = id;
            }
        }
        if (result != ADD_RESULT::ADDED) {
            // Nobody can know the id: take back the record, the entry and the id.
            rec->m_name = nullptr;
            t_arena.undo(entry);
            if (fixed_id == 0) release_id(id);
        }
        return result;
    }

  private:
    // Ids are handed to each thread in blocks, so that writers on several
    // threads neither share the counter's cache line nor write neighbouring
    // records. Ids of a block its thread never uses stay unused.
    static constexpr std::uint32_t ID_BLOCK_SIZE = 64;
    struct ID_BLOCK {
        std::uint64_t m_next = 0;
        std::uint64_t m_end = 0;
    };

    std::uint32_t allocate_id() {
        ID_BLOCK& t_block = id_block();
        if (t_block.m_next == t_block.m_end) {
            std::uint64_t first = m_next_id.fetch_add(ID_BLOCK_SIZE, std::memory_order_relaxed);
            if (first + ID_BLOCK_SIZE > (std::uint64_t{1} << 32)) std::abort();  // 2^32 symbols: no ids left
            t_block.m_next = first;
            t_block.m_end = first + ID_BLOCK_SIZE;
        }
        return static_cast<std::uint32_t>(t_block.m_next++);
    }

    // Gives `id` back when it is the last one the calling thread took.
    static void release_id(std::uint32_t id) {
        ID_BLOCK& b = id_block();
        if (b.m_next == std::uint64_t{id} + 1) --b.m_next;
    }

    static ID_BLOCK& id_block() {
        static thread_local ID_BLOCK t_block;
        return t_block;
    }

    static const NAME_ENTRY* entry_of(std::uint64_t slot) {
        return reinterpret_cast<const NAME_ENTRY*>(static_cast<std::uintptr_t>(slot & SLOT_POINTER_MASK));
    }

    static void insert_slot(SLOT_TABLE& table, std::uint64_t slot, std::uint32_t index_hash) {
        std::uint32_t i = index_hash & table.m_mask;
        while (table.m_slots[i].load(std::memory_order_relaxed) != 0) i = (i + 1) & table.m_mask;
        table.m_slots[i].store(slot, std::memory_order_release);
    }

    std::uint32_t probe(const SLOT_TABLE* table, std::uint32_t ns_id, std::string_view name, std::uint64_t hash) const {
        const std::uint32_t tag = slot_hash_bits(hash);
        std::uint32_t i = slot_index_hash(hash) & table->m_mask;
        for (;;) {
            std::uint64_t slot = table->m_slots[i].load(std::memory_order_acquire);
            if (slot == 0) return 0;
            if (slot_stored_bits(slot) == tag) {
                const NAME_ENTRY* e = entry_of(slot);
                if (e->m_ns_id == ns_id && e->m_length == name.size() &&
                    (name.empty() || std::memcmp(e->m_text, name.data(), name.size()) == 0)) {
                    return e->m_id;
                }
            }
            i = (i + 1) & table->m_mask;
        }
    }

    // Whether adding one more name would fill the table past one half.
    static bool needs_growth(std::uint32_t count, std::uint32_t mask) {
        return (std::uint64_t{count} + 1) * 2 > std::uint64_t{mask} + 1;
    }
    // Whether the table is three quarters of the way to its grow: time to make the next one.
    static bool nears_growth(std::uint32_t count, std::uint32_t mask) {
        return (std::uint64_t{count} + 1) * 8 > (std::uint64_t{mask} + 1) * 3;
    }

    // Moves the slots of `old` into the empty, twice as large `table` and publishes it.
    SLOT_TABLE* grow(SHARD& shard, SLOT_TABLE* old, SLOT_TABLE* table) {
        for (std::uint32_t j = 0; j <= old->m_mask; ++j) {
            std::uint64_t slot = old->m_slots[j].load(std::memory_order_relaxed);
            if (slot == 0) continue;
            insert_slot(*table, slot,
                        table->m_mask <= SLOT_HASH_MASK ? slot_stored_bits(slot) : entry_of(slot)->m_hash32);
        }
        shard.m_table.store(table, std::memory_order_release);
        shard.m_retired.push_back(old);
        return table;
    }

    KSYM_RECORD* record_slot(std::uint32_t id) {
        CHUNK_POS pos = chunk_pos(id);
        KSYM_RECORD* chunk = m_chunks[pos.m_chunk].load(std::memory_order_acquire);
        if (chunk == nullptr) {
            auto* fresh = new KSYM_RECORD[chunk_size(pos.m_chunk)]();
            if (m_chunks[pos.m_chunk].compare_exchange_strong(chunk, fresh, std::memory_order_acq_rel,
                                                              std::memory_order_acquire)) {
                chunk = fresh;
            } else {
                delete[] fresh;  // another shard's writer published it first
            }
        }
        return &chunk[pos.m_offset];
    }

    SHARD m_shards[SHARD_COUNT];
    std::atomic<KSYM_RECORD*> m_chunks[CHUNK_COUNT];
    std::atomic<std::uint64_t> m_next_id{1};
};

// Never destroyed: static destructors of other libraries may still use symbols.
KSYM_TABLE& table() {
    static KSYM_TABLE* s_table = new KSYM_TABLE();
    return *s_table;
}

[[noreturn]] void report(const std::string& text, const char* unit, int line) {
    MSG_INTERNAL_ERROR::report(text.c_str(), KSYM_MODULE, unit, line);
}

const KSYM_RECORD& record_of(KSYM sym, int line) {
    const KSYM_RECORD* rec = table().find_record(sym.get_id());
    if (rec == nullptr) report("Symbol id " + std::to_string(sym.get_id()) + " is not a symbol", KSYM_UNIT, line);
    return *rec;
}

// The record of namespace symbol `ns`; anything else is an internal error.
const KSYM_RECORD& namespace_record(KSYM ns, const char* operation, int line) {
    const KSYM_RECORD* rec = table().find_record(ns.get_id());
    if (rec == nullptr || !rec->m_is_namespace) {
        std::string what =
            rec == nullptr ? "id " + std::to_string(ns.get_id()) : "symbol " + std::string(rec->m_name, rec->m_length);
        report(std::string(operation) + ": " + what + " is not a symbol namespace", KSYM_UNIT, line);
    }
    return *rec;
}

std::string full_name_of(const KSYM_RECORD& rec) {
    std::string out;
    if (!rec.m_is_namespace) {
        const KSYM_RECORD* ns = table().find_record(rec.m_ns_id);
        if (ns != nullptr) {
            out.append(ns->m_name, ns->m_length);
            out += "::";
        }
    }
    out.append(rec.m_name, rec.m_length);
    return out;
}

}  // namespace

const char* KSYM::cname() const {
    if (is_null()) return "";
    return record_of(*this, __LINE__).m_name;
}

std::string KSYM::get_full_name() const {
    if (is_null()) return std::string();
    return full_name_of(record_of(*this, __LINE__));
}

KSYM KSYM::get_namespace() const {
    if (is_null()) return KSYM();
    return KSYM(record_of(*this, __LINE__).m_ns_id);
}

bool KSYM::is_namespace() const {
    if (is_null()) return false;
    return record_of(*this, __LINE__).m_is_namespace;
}

KSYM KSYM::use(KSYM ns, std::string_view name) {
    KSYM_TABLE& t = table();
    const KSYM_RECORD& ns_rec = namespace_record(ns, "KSYM::use", __LINE__);
    const std::uint64_t hash = hash_name(ns.get_id(), name);
    std::uint32_t id = t.lookup(ns.get_id(), name, hash);
    if (id != 0) return KSYM(id);
    if (t.add(ns.get_id(), name, hash, false, id, &ns_rec) == ADD_RESULT::FINALIZED) {
        report("Cannot add symbol " + std::string(name) + " to finalized symbol namespace " +
                   std::string(ns_rec.m_name, ns_rec.m_length),
               KSYM_UNIT, __LINE__);
    }
    return KSYM(id);
}

KSYM KSYM::get(KSYM ns, std::string_view name) {
    namespace_record(ns, "KSYM::get", __LINE__);
    return KSYM(table().lookup(ns.get_id(), name, hash_name(ns.get_id(), name)));
}

void KSYM::get_all(KSYM ns, const std::string_view* names, std::size_t count, KSYM* symbols) {
    namespace_record(ns, "KSYM::get_all", __LINE__);
    constexpr std::size_t BATCH = 64;
    std::uint32_t ids[BATCH];
    for (std::size_t first = 0; first < count; first += BATCH) {
        const std::size_t n = std::min(BATCH, count - first);
        table().lookup_all(ns.get_id(), names + first, n, ids);
        for (std::size_t i = 0; i < n; ++i) symbols[first + i] = KSYM::from_id(ids[i]);
    }
}

KSYM KSYM::use_namespace(std::string_view name) {
    KSYM_TABLE& t = table();
    const std::uint64_t hash = hash_name(0, name);
    std::uint32_t id = t.lookup(0, name, hash);
    if (id == 0) t.add(0, name, hash, true, id);
    return KSYM(id);
}

void KSYM::finalize_namespace(KSYM ns, bool finalize) {
    namespace_record(ns, "KSYM::finalize_namespace", __LINE__);
    table().find_record_mutable(ns.get_id())->m_finalized.store(finalize, std::memory_order_release);
}

bool KSYM::namespace_is_finalized(KSYM ns) {
    return namespace_record(ns, "KSYM::namespace_is_finalized", __LINE__).m_finalized.load(std::memory_order_acquire);
}

std::ostream& operator<<(std::ostream& os, KSYM sym) { return os << sym.cname(); }

const char* ksym_get_debug_string(KSYM_NAMESPACE_ENUM ns) {
    auto k = static_cast<std::uint32_t>(ns);
    if (k == 0 || k >= KSYM_NAMESPACE_COUNT) {
        report("Invalid symbol namespace " + std::to_string(k), KSYM_UNIT, __LINE__);
    }
    return s_predefined_names[k];
}

void ksym_check_namespace(KSYM sym, KSYM_NAMESPACE_ENUM ns) {
    if (sym.is_null()) return;
    const KSYM_RECORD& rec = record_of(sym, __LINE__);
    if (!rec.m_is_namespace && rec.m_ns_id == static_cast<std::uint32_t>(ns)) return;
    // "Symbol %s does not belong to namespace %s": the symbol's full name, the namespace's name.
    char text[1024];
    std::snprintf(text, sizeof text, "Symbol %s does not belong to namespace %s", full_name_of(rec).c_str(),
                  ksym_get_debug_string(ns));
    MSG_INTERNAL_ERROR::report(text, KSYM_MODULE, KSYM_SYS_UNIT, __LINE__);
}
