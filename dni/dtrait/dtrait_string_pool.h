// DTRAIT::STRING_POOL<ID, SIZE, TERMINATED>: numbers the distinct texts that a
// trait archive writer meets, 0, 1, 2, ... in order of first use.
//
// Model
// -----
// - intern(text) answers {id, new}: the id of a text with the same characters
//   (length and bytes; NUL bytes inside a text count like any other), or the
//   next id when the text is new. The writer stores the id for every value and
//   the text itself only when the answer is new.
// - The pool keeps its own copy of every text, followed by a NUL byte, in an
//   entry {characters, length, hash}. Entries sit in pages of 65536: the entry
//   of id i is slot i & 0xFFFF of page i >> 16; a page is created with its
//   first id, the table of 65536 page pointers with the pool.
// - The ids are found by content through an open-addressing id set: 512 slots
//   at construction, a power of two, at most three quarters full (it doubles
//   before an insertion would pass that). The set hashes and compares an id
//   through its entry; the id equal to the current number of ids names the
//   probe, the text being looked up.
// - Ids are never removed; everything is freed with the pool.
//
// One pool belongs to one writer and is used by one thread.
//
// Usage
// -----
//     DTRAIT::STRING_POOL<unsigned int, unsigned int, true> pool;
//     auto [id, fresh] = pool.intern("BCM::LUT6");      // {0, true}
//     auto again = pool.intern("BCM::LUT6");            // {0, false}
//     std::string_view text = pool.text(id);
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/msg/msg_internal_error.h"

namespace DTRAIT {

template <typename ID, typename SIZE, bool TERMINATED>
class STRING_POOL {
    static_assert(std::is_same_v<ID, unsigned int> && std::is_same_v<SIZE, unsigned int> && TERMINATED,
                  "the trait archives use STRING_POOL<unsigned int, unsigned int, true>");

  public:
    static constexpr std::uint32_t PAGE_BITS = 16;
    static constexpr std::uint32_t PAGE_SIZE = std::uint32_t{1} << PAGE_BITS;
    static constexpr std::uint32_t PAGE_COUNT = 65536;
    static constexpr std::uint32_t INITIAL_CAPACITY = 512;

    STRING_POOL()
        : m_pages(static_cast<ENTRY**>(std::calloc(PAGE_COUNT, sizeof(ENTRY*)))),
          m_slots(new ID[INITIAL_CAPACITY]),
          m_capacity(INITIAL_CAPACITY),
          m_states(new std::uint8_t[state_bytes(INITIAL_CAPACITY)]()) {
        if (m_pages == nullptr) throw std::bad_alloc();
    }
    STRING_POOL(const STRING_POOL&) = delete;
    STRING_POOL& operator=(const STRING_POOL&) = delete;

    ~STRING_POOL() {
        const std::uint32_t full_pages = m_size >> PAGE_BITS;
        for (std::uint32_t p = 0; p < full_pages; ++p) free_page(p, PAGE_SIZE);
        if ((m_size & (PAGE_SIZE - 1)) != 0) free_page(full_pages, m_size & (PAGE_SIZE - 1));
        std::free(m_pages);
    }

    // The id of `text` and whether it was new.
    std::pair<ID, bool> intern(std::string_view text) {
        if (text.size() > std::numeric_limits<std::uint32_t>::max()) {
            MSG_INTERNAL_ERROR::report("n <= 4294967295", "CDB_ATOM", "dni/dtrait/dtrait_string_pool", __LINE__);
        }
        const auto n = static_cast<std::uint32_t>(text.size());
        m_probe = ENTRY{const_cast<char*>(text.data()), n, hash_of(text)};
        const auto [id, inserted] = insert_probe();
        if (inserted) {
            char* copy = new char[std::size_t{n} + 1];
            if (n != 0) std::memcpy(copy, text.data(), n);
            copy[n] = '\0';
            ENTRY*& page = m_pages[id >> PAGE_BITS];
            if (page == nullptr) page = new ENTRY[PAGE_SIZE];
            page[id & (PAGE_SIZE - 1)] = ENTRY{copy, n, m_probe.hash};
        }
        const ENTRY& stored = entry(id);
        if (!(stored.chars[n] == '\0')) {
            MSG_INTERNAL_ERROR::report("s[n] == '\\0'", "CDB_ATOM", "h/ktl_string_view_sys", 72);
        }
        return {id, inserted};
    }

    // The text of an id answered by intern (NUL-terminated at its length).
    std::string_view text(ID id) const {
        const ENTRY& e = entry(id);
        return {e.chars, e.length};
    }

    std::uint32_t size() const { return m_size; }
    std::uint32_t capacity() const { return m_capacity; }

  private:
    struct ENTRY {
        char* chars = nullptr;
        std::uint32_t length = 0;
        std::uint32_t hash = 0;
    };

    static constexpr std::uint32_t HASH_MULTIPLIER = 37;

    static std::size_t state_bytes(std::uint32_t capacity) { return (std::size_t{capacity} * 2 + 7) / 8; }
    static std::uint32_t hash_of(std::string_view text) {
        return static_cast<std::uint32_t>(std::hash<std::string_view>{}(text));
    }

    const ENTRY& entry(ID id) const { return id == m_size ? m_probe : m_pages[id >> PAGE_BITS][id & (PAGE_SIZE - 1)]; }
    bool equal(ID a, ID b) const {
        const ENTRY& x = entry(a);
        const ENTRY& y = entry(b);
        return x.length == y.length && x.hash == y.hash && std::memcmp(x.chars, y.chars, x.length) == 0;
    }

    static bool occupied(const std::uint8_t* states, std::uint32_t slot) {
        return (states[slot >> 2] >> ((slot & 3) * 2) & 1u) != 0;
    }
    static void set_occupied(std::uint8_t* states, std::uint32_t slot) {
        states[slot >> 2] = static_cast<std::uint8_t>(states[slot >> 2] | (1u << ((slot & 3) * 2)));
    }
    static bool deleted(const std::uint8_t* states, std::uint32_t slot) {
        return (states[slot >> 2] >> ((slot & 3) * 2) & 2u) != 0;
    }

    // Inserts the probe id unless an equal id is present: {the id found or inserted, inserted}.
    std::pair<ID, bool> insert_probe() {
        const std::uint64_t need = (std::uint64_t{m_size} * 4 + 6) / 3;
        if (m_capacity < need || m_capacity <= std::uint64_t{8} * m_deleted) rebuild(need);
        const ID probe = m_size;
        const std::uint32_t mask = m_capacity - 1;
        std::uint32_t slot = (entry(probe).hash * HASH_MULTIPLIER) & mask;
        for (std::uint32_t i = 1;; ++i) {
            if (occupied(m_states.get(), slot)) {
                if (equal(m_slots[slot], probe)) return {m_slots[slot], false};
            } else if (!deleted(m_states.get(), slot)) {
                set_occupied(m_states.get(), slot);
                m_slots[slot] = probe;
                ++m_size;
                return {probe, true};
            }
            slot = (slot + i) & mask;
        }
    }

    // A new slot array of the smallest power of two not below `need`, with
    // every stored id re-inserted in slot order.
    void rebuild(std::uint64_t need) {
        if (need > (std::uint64_t{1} << 31)) {
            MSG_INTERNAL_ERROR::report("need <= 2147483648", "CDB_ATOM", "dni/dtrait/dtrait_string_pool", __LINE__);
        }
        std::uint32_t capacity = 1;
        while (capacity < need) capacity <<= 1;
        std::unique_ptr<ID[]> slot_list(new ID[capacity]);
        std::unique_ptr<std::uint8_t[]> states(new std::uint8_t[state_bytes(capacity)]());
        const std::uint32_t mask = capacity - 1;
        for (std::uint32_t old = 0; old < m_capacity; ++old) {
            if (!occupied(m_states.get(), old)) continue;
            const ID id = m_slots[old];
            std::uint32_t slot = (entry(id).hash * HASH_MULTIPLIER) & mask;
            for (std::uint32_t i = 1; occupied(states.get(), slot); ++i) slot = (slot + i) & mask;
            set_occupied(states.get(), slot);
            slot_list[slot] = id;
        }
        m_slots = std::move(slot_list);
        m_states = std::move(states);
        m_capacity = capacity;
        m_deleted = 0;
    }

    void free_page(std::uint32_t page, std::uint32_t count) {
        ENTRY* entries = m_pages[page];
        for (std::uint32_t i = 0; i < count; ++i) delete[] entries[i].chars;
        delete[] entries;
    }

    ENTRY m_probe;
    ENTRY** m_pages;
    std::unique_ptr<ID[]> m_slots;
    std::uint32_t m_size = 0;
    std::uint32_t m_capacity;
    std::unique_ptr<std::uint8_t[]> m_states;
    std::uint32_t m_deleted = 0;
};

extern template class STRING_POOL<unsigned int, unsigned int, true>;

}  // namespace DTRAIT
