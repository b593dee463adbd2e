// The symbol table: hashing, interning, lookup, names, dumps and the stored form.
#include "ddb/asmmdb/asmmdb_symbols.h"

#include <sys/mman.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <type_traits>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "ddb/asmmdb/asmmdb_transport.h"
#include "platform/mem/mem_huge_pages.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_symbols"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

constexpr std::uint32_t k_HASH_START = 0x811c9dc5u;
constexpr std::uint32_t k_HASH_PRIME = 16777619u;
constexpr const char* k_NULL_TEXT = "<DO NOT USE>";
// The most entries a stored form may ask for before its records arrive.
constexpr std::uint32_t k_MAX_RESERVE = 65536;

ASMMDB_ISYMBOLS* s_symbols = nullptr;

std::uint32_t hash_bytes(std::uint32_t h, std::string_view text) {
    // h = h * P + b for each byte, four bytes a step: the bytes' share of
    // the step does not wait for h, so the serial chain is one multiply and
    // one add per four bytes (the same value modulo 2^32).
    constexpr std::uint32_t k_P2 = k_HASH_PRIME * k_HASH_PRIME;
    constexpr std::uint32_t k_P3 = k_P2 * k_HASH_PRIME;
    constexpr std::uint32_t k_P4 = k_P3 * k_HASH_PRIME;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t n = text.size();
    for (; n >= 4; p += 4, n -= 4) {
        std::uint32_t const bytes = std::uint32_t(p[0]) * k_P3 + std::uint32_t(p[1]) * k_P2 +
                                    std::uint32_t(p[2]) * k_HASH_PRIME + std::uint32_t(p[3]);
        h = h * k_P4 + bytes;
    }
    for (; n > 0; ++p, --n) h = h * k_HASH_PRIME + *p;
    return h;
}

// The places of byte `mark` in text[base, base + 64) (up to the text's end)
// as bits, bit i for base + i; never a byte outside the text is read.
std::uint64_t marks_at(std::string_view text, char mark, std::size_t base) {
    const char* const data = text.data();
    std::size_t const size = text.size();
    std::size_t const end = std::min(size, base + 64);
    std::uint64_t marks = 0;
    std::size_t p = base;
#if defined(__SSE2__)
    __m128i const wanted = _mm_set1_epi8(mark);
    for (; p + 16 <= end; p += 16) {
        __m128i const bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + p));
        marks |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted)))) << (p - base);
    }
    // The rest (only at the text's end): its last sixteen bytes, less those
    // already passed.
    if (p < end && size >= 16) {
        std::size_t const start = size - 16;
        __m128i const bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start));
        unsigned const hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted))) >> (p - start);
        return marks | (std::uint64_t(hits) << (p - base));
    }
#endif
    for (; p < end; ++p)
        if (data[p] == mark) marks |= std::uint64_t(1) << (p - base);
    return marks;
}

// Whether `a` and `b`, both `size` bytes, are equal: short texts (the most
// segments are) by a few overlapping word loads instead of a library call.
inline bool same_bytes(const char* a, const char* b, std::size_t size) {
    auto word = [](const char* p, auto value) {
        std::memcpy(&value, p, sizeof(value));
        return value;
    };
    if (size >= 8) {
        if (size > 16) return std::memcmp(a, b, size) == 0;
        return ((word(a, std::uint64_t()) ^ word(b, std::uint64_t())) |
                (word(a + size - 8, std::uint64_t()) ^ word(b + size - 8, std::uint64_t()))) == 0;
    }
    if (size >= 4)
        return ((word(a, std::uint32_t()) ^ word(b, std::uint32_t())) |
                (word(a + size - 4, std::uint32_t()) ^ word(b + size - 4, std::uint32_t()))) == 0;
    for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

const std::string ASMMDB_SYMBOLS::k_DEFAULT_DELIMITER = "/";

// ---------------------------------------------------------------- large room

namespace {

constexpr std::size_t k_HUGE_PAGE = std::size_t(2) << 20;
constexpr std::size_t k_LARGE_ROOM = 2 * k_HUGE_PAGE;

}  // namespace

void* asmmdb_large_allocate(std::size_t bytes) { return mem_allocate_large(bytes, k_LARGE_ROOM); }

void asmmdb_large_free(void* room, std::size_t bytes) noexcept { mem_free_large(room, bytes, k_LARGE_ROOM); }

// ---------------------------------------------------------------- segments

static_assert(std::is_trivially_copyable_v<ASMMDB_SEGMENT>, "entries move as bytes");

namespace {

constexpr std::size_t k_FIRST_TEXT_BLOCK = 4096;
// Heap room for the entries starts on a cache line, so no entry straddles two.
constexpr std::align_val_t k_ENTRY_ALIGNMENT{64};
// Blocks of this size and more come in huge pages (asmmdb_large_allocate).
constexpr std::size_t k_LAST_TEXT_BLOCK = k_LARGE_ROOM;

}  // namespace

ASMMDB_SEGMENTS::~ASMMDB_SEGMENTS() {
    release(m_entries, m_capacity * sizeof(ASMMDB_SEGMENT), m_mapped);
    for (const TEXT_BLOCK& block : m_text_blocks) asmmdb_large_free(block.m_room, block.m_size);
}

void ASMMDB_SEGMENTS::release(void* room, std::size_t bytes, bool mapped) noexcept {
    if (mapped)
        (void)munmap(room, bytes);
    else
        ::operator delete(room, k_ENTRY_ALIGNMENT);
}

const ASMMDB_SEGMENT& ASMMDB_SEGMENTS::at(ASMMDB_SYMBOL symbol) const {
    if (symbol.get_index() >= m_size) throw std::out_of_range("ASMMDB_SEGMENTS::at");
    return m_entries[symbol.get_index()];
}

void ASMMDB_SEGMENTS::reserve(std::size_t count) {
    if (count > m_capacity) grow_to(count);
}

void ASMMDB_SEGMENTS::grow_to(std::size_t capacity) {
    if (capacity > std::size_t(-1) / sizeof(ASMMDB_SEGMENT) - k_HUGE_PAGE) throw std::bad_array_new_length();
    std::size_t bytes = capacity * sizeof(ASMMDB_SEGMENT);
    std::size_t const old_bytes = m_capacity * sizeof(ASMMDB_SEGMENT);
    if (bytes < k_LARGE_ROOM) {
        void* const room = ::operator new(bytes, k_ENTRY_ALIGNMENT);
        if (m_size != 0) std::memcpy(room, m_entries, m_size * sizeof(ASMMDB_SEGMENT));
        release(m_entries, old_bytes, m_mapped);
        m_entries = static_cast<ASMMDB_SEGMENT*>(room);
        m_capacity = capacity;
        m_mapped = false;
        return;
    }
    // Large room is mapped on huge-page boundaries and marked for huge pages
    // (a table walked at random needs them). A mapped table grows by moving
    // its pages into the new room: its entries are neither copied nor do
    // they take fresh pages a second time.
    bytes = (bytes + k_HUGE_PAGE - 1) / k_HUGE_PAGE * k_HUGE_PAGE;
    void* const room = mem_map_huge_pages(bytes, true);
    if (room == nullptr) throw std::bad_alloc();
    bool moved = false;
    if (m_mapped && old_bytes != 0)
        moved = mremap(m_entries, old_bytes, old_bytes, MREMAP_MAYMOVE | MREMAP_FIXED, room) != MAP_FAILED;
    if (!moved) {
        if (m_size != 0) std::memcpy(room, m_entries, m_size * sizeof(ASMMDB_SEGMENT));
        release(m_entries, old_bytes, m_mapped);
    }
    m_entries = static_cast<ASMMDB_SEGMENT*>(room);
    m_capacity = bytes / sizeof(ASMMDB_SEGMENT);
    m_mapped = true;
}

const char* ASMMDB_SEGMENTS::keep(std::string_view text) {
    if (text.size() > m_text_left) {
        // Blocks grow with the room already held, up to a bound; a longer text gets a block of its own.
        std::size_t const size =
            std::max(text.size(), std::min(k_LAST_TEXT_BLOCK, std::max(k_FIRST_TEXT_BLOCK, m_text_bytes)));
        m_text_blocks.reserve(m_text_blocks.size() + 1);
        m_text_next = static_cast<char*>(asmmdb_large_allocate(size));
        m_text_blocks.push_back(TEXT_BLOCK{m_text_next, size});
        m_text_left = size;
        m_text_bytes += size;
    }
    char* const copy = m_text_next;
    std::memcpy(copy, text.data(), text.size());
    m_text_next += text.size();
    m_text_left -= text.size();
    return copy;
}

void ASMMDB_SEGMENTS::push_back(std::string_view text, std::uint32_t hash, ASMMDB_SYMBOL parent) {
    ASMMDB_CHECK(text.size() <= 0xFFFFFFFFu, "segment.size() <= 0xFFFFFFFF");
    if (m_size == m_capacity) grow_to(m_capacity < 64 ? 64 : 2 * m_capacity);
    // The entry is filled where it lies: one built aside from pieces and then
    // copied would be read back whole before its pieces' stores land, which stalls.
    ASMMDB_SEGMENT& entry = *new (&m_entries[m_size]) ASMMDB_SEGMENT;
    entry.m_name.m_size = static_cast<std::uint32_t>(text.size());
    if (text.size() <= ASMMDB_SEGMENT_TEXT::k_INLINE) {
        if (!text.empty()) std::memcpy(entry.m_name.m_bytes, text.data(), text.size());
    } else {
        const char* const room = keep(text);
        std::memcpy(entry.m_name.m_bytes, &room, sizeof(room));
    }
    entry.m_hash = hash;
    entry.m_parent = parent;
    ++m_size;
}

std::string ASMMDB_SEGMENTS::get_full_name(ASMMDB_SYMBOL symbol, std::string_view delimiter) const {
    // Gather the path bottom up (iteratively: a path may be deep), then join it top down.
    std::vector<std::uint32_t> path;
    std::size_t length = 0;
    for (std::uint32_t index = at(symbol).m_parent.get_index(), child = symbol.get_index();;) {
        path.push_back(child);
        length += m_entries[child].m_name.size() + delimiter.size();
        if (index == 0) break;
        child = index;
        index = m_entries[index].m_parent.get_index();
    }
    std::string name;
    name.reserve(length);
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        if (it != path.rbegin()) name.append(delimiter);
        name.append(m_entries[*it].m_name);
    }
    return name;
}

void ASMMDB_SEGMENTS::write(std::ostream& os, ASMMDB_SYMBOL symbol) const {
    os << get_full_name(symbol, ASMMDB_SYMBOLS::k_DEFAULT_DELIMITER);
}

// ---------------------------------------------------------------- the table

ASMMDB_SYMBOLS::ASMMDB_SYMBOLS() : m_buckets(places_for(16), SLOT{0, 0}) {
    m_symbols.push_back(k_NULL_TEXT, k_HASH_START, ASMMDB_SYMBOL());
}

ASMMDB_SYMBOLS::~ASMMDB_SYMBOLS() {
    // The printers read the process-wide table: never leave it naming this one.
    if (s_symbols == this) s_symbols = nullptr;
}

inline std::size_t ASMMDB_SYMBOLS::first_candidate(std::size_t place, std::uint32_t hash) const {
    for (;;) {
        const SLOT& slot = m_buckets[place];
        if (slot.m_index == 0 || slot.m_hash == hash) return place;
        place = next_place(place);
    }
}

inline std::uint32_t ASMMDB_SYMBOLS::probe(std::size_t& place, ASMMDB_SYMBOL parent, std::string_view segment,
                                           std::uint32_t hash) const {
    // The run of places from the hash's home up to a free one holds every
    // entry of that hash (places are never freed); the null entry is in none.
    for (;;) {
        const SLOT& slot = m_buckets[place];
        if (slot.m_index == 0) return 0;
        if (slot.m_hash == hash) {
            const ASMMDB_SEGMENT& entry = m_symbols[slot.m_index];
            if (entry.m_parent == parent && entry.m_name.size() == segment.size() &&
                same_bytes(entry.m_name.data(), segment.data(), segment.size()))
                return slot.m_index;
        }
        place = next_place(place);
    }
}

void ASMMDB_SYMBOLS::grow() {
    m_bucket_mask = 2 * m_bucket_mask + 1;
    rehash(places_for(std::size_t(m_bucket_mask) + 1));
}

void ASMMDB_SYMBOLS::reserve_places(std::size_t entries) {
    // As append_at grows them: at least as many buckets as entries.
    std::size_t buckets = std::size_t(m_bucket_mask) + 1;
    while (entries > buckets && buckets < (std::size_t(1) << 32)) buckets *= 2;
    if (buckets == std::size_t(m_bucket_mask) + 1) return;
    m_bucket_mask = static_cast<std::uint32_t>(buckets - 1);
    rehash(places_for(buckets));
}

void ASMMDB_SYMBOLS::rehash(std::size_t places) {
    // With the place taken from the top bits of the mixed hash, an entry
    // whose home was p has its new home at p times the growth or just after:
    // moving the places in order writes the new array nearly front to back.
    // Any order of the moves gives a sound index (a (parent, text) pair
    // occurs once).
    std::vector<SLOT, ASMMDB_LARGE_ALLOCATOR<SLOT>> buckets(places, SLOT{0, 0});
    for (const SLOT& slot : m_buckets) {
        if (slot.m_index == 0) continue;
        std::size_t place = home_in(slot.m_hash, places);
        while (buckets[place].m_index != 0) place = place + 1 == places ? 0 : place + 1;
        buckets[place] = slot;
    }
    m_buckets.swap(buckets);
    m_place_count = places;
}

std::uint32_t ASMMDB_SYMBOLS::append(ASMMDB_SYMBOL parent, std::string_view segment, std::uint32_t hash) {
    std::size_t place = home(hash);
    while (m_buckets[place].m_index != 0) place = next_place(place);
    return append_at(place, parent, segment, hash);
}

std::uint32_t ASMMDB_SYMBOLS::append_at(std::size_t place, ASMMDB_SYMBOL parent, std::string_view segment,
                                        std::uint32_t hash) {
    // A table with as many entries as buckets doubles them first, so at most
    // four fifths of the places are taken and the runs stay short; the
    // places of 2^32 buckets always keep some free for the at most 2^32 - 1
    // entries.
    if (m_symbols.size() > m_bucket_mask && m_bucket_mask != 0xFFFFFFFFu) {
        grow();
        place = home(hash);
        while (m_buckets[place].m_index != 0) place = next_place(place);
    }
    std::size_t const symbol_index = m_symbols.size();
    ASMMDB_CHECK(symbol_index <= 0xFFFFFFFFu, "symbol_index <= 0xFFFFFFFF");
    m_symbols.push_back(segment, hash, parent);
    m_buckets[place] = SLOT{hash, static_cast<std::uint32_t>(symbol_index)};
    return static_cast<std::uint32_t>(symbol_index);
}

// Since an entry's hash is the hash of its path's texts alone, every
// segment's hash follows from the name without the table, so the places (and
// then the entries) of a whole window of segments are requested from memory
// together instead of one dependent miss after another.
class ASMMDB_SYMBOLS::CUTTER {
  public:
    CUTTER(std::string_view name, std::string_view delimiter) : m_text(name), m_delimiter(delimiter) {}

    bool at_end() const { return m_done; }

    // Cuts the next window (an empty delimiter makes the whole name one
    // segment); the number of segments cut, at least one before the end.
    std::size_t next(CUT (&cuts)[k_CUT_WINDOW]) {
        std::size_t count = 0;
        while (!m_done && count < k_CUT_WINDOW) {
            std::size_t const cut = next_cut();
            std::string_view const segment =
                m_text.substr(m_position, cut == std::string_view::npos ? std::string_view::npos : cut - m_position);
            m_hash = hash_bytes(m_hash, segment);
            // Member by member: a whole CUT built aside and copied in would be
            // stored as two halves and read back as one, which stalls.
            CUT& slot = cuts[count++];
            slot.m_data = segment.data();
            slot.m_size = segment.size();
            slot.m_hash = m_hash;
            if (cut == std::string_view::npos)
                m_done = true;
            else
                m_position = cut + m_delimiter.size();
        }
        return count;
    }

  private:
    // The next delimiter at or after m_position, or npos. A one-byte
    // delimiter comes from a mask of its places in the next 64 bytes of the
    // name, made once for those bytes instead of a scan for every segment;
    // the cuts take its bits in order, so no bit left lies before m_position.
    std::size_t next_cut() {
        if (m_delimiter.size() != 1)
            return m_delimiter.empty() ? std::string_view::npos : m_text.find(m_delimiter, m_position);
        while (m_marks == 0) {
            if (m_scanned >= m_text.size()) return std::string_view::npos;
            m_marks_base = m_scanned;
            m_marks = marks_at(m_text, m_delimiter[0], m_scanned);
            m_scanned = std::min(m_text.size(), m_scanned + 64);
        }
        std::size_t const cut = m_marks_base + std::size_t(__builtin_ctzll(m_marks));
        m_marks &= m_marks - 1;
        return cut;
    }

    std::string_view m_text;
    std::string_view m_delimiter;
    std::size_t m_position = 0;
    std::uint64_t m_marks = 0;  // the delimiters not yet cut at, from m_marks_base
    std::size_t m_marks_base = 0;
    std::size_t m_scanned = 0;  // the end of the bytes the marks came from
    std::uint32_t m_hash = k_HASH_START;
    bool m_done = false;
};

namespace {

inline void prefetch(const void* address) { __builtin_prefetch(address); }

}  // namespace

std::size_t ASMMDB_SYMBOLS::resolve(const CUT* cuts, std::size_t count, std::uint32_t& parent,
                                    std::size_t& free_place) const {
    // Two rounds over the window, each issuing its misses together: the
    // places of the segments' hashes, then the entries those places name.
    // The walk then compares each segment with entries already at hand.
    std::size_t places[k_CUT_WINDOW];
    for (std::size_t i = 0; i < count; ++i) {
        places[i] = home(cuts[i].m_hash);
        prefetch(&m_buckets[places[i]]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        places[i] = first_candidate(places[i], cuts[i].m_hash);
        std::uint32_t const index = m_buckets[places[i]].m_index;
        if (index != 0) prefetch(&m_symbols[index]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t const index = probe(places[i], ASMMDB_SYMBOL(parent), cuts[i].text(), cuts[i].m_hash);
        if (index == 0) {
            free_place = places[i];
            return i;
        }
        parent = index;
    }
    return count;
}

ASMMDB_SYMBOL ASMMDB_SYMBOLS::insert(const std::string& name, const std::string& delimiter) {
    return insert_text(name, delimiter);
}

ASMMDB_SYMBOL ASMMDB_SYMBOLS::insert_text(std::string_view name, std::string_view delimiter) {
    CUTTER cutter(name, delimiter);
    CUT cuts[k_CUT_WINDOW];
    std::uint32_t parent = 0;
    while (!cutter.at_end()) {
        std::size_t count = cutter.next(cuts);
        std::size_t free_place = 0;
        std::size_t found = resolve(cuts, count, parent, free_place);
        if (found == count) continue;
        // The first missing segment goes to the place its lookup ended at.
        parent = append_at(free_place, ASMMDB_SYMBOL(parent), cuts[found].text(), cuts[found].m_hash);
        ++found;
        // A new entry has no children yet: the rest of the name is all new.
        for (;;) {
            for (; found < count; ++found)
                parent = append(ASMMDB_SYMBOL(parent), cuts[found].text(), cuts[found].m_hash);
            if (cutter.at_end()) break;
            found = 0;
            count = cutter.next(cuts);
        }
    }
    return ASMMDB_SYMBOL(parent);
}

ASMMDB_SYMBOL ASMMDB_SYMBOLS::insert(const std::string& name) { return insert(name, k_DEFAULT_DELIMITER); }

ASMMDB_SYMBOL ASMMDB_SYMBOLS::insert_segment(ASMMDB_SYMBOL parent, std::string_view segment) {
    // An entry's hash runs on from its parent's (the null entry holds the start).
    const ASMMDB_SEGMENT& above = m_symbols.at(parent);
    std::uint32_t const hash = hash_bytes(above.m_hash, segment);
    std::size_t place = home(hash);
    std::uint32_t const index = probe(place, parent, segment, hash);
    if (index != 0) return ASMMDB_SYMBOL(index);
    return ASMMDB_SYMBOL(append_at(place, parent, segment, hash));
}

void ASMMDB_SYMBOLS::prefetch_segment(ASMMDB_SYMBOL parent, std::string_view segment) const {
    if (parent.get_index() >= m_symbols.size()) return;
    prefetch(&m_buckets[home(hash_bytes(m_symbols[parent.get_index()].m_hash, segment))]);
}

void ASMMDB_SYMBOLS::insert_all(const std::string_view* names, std::size_t count, std::uint32_t* symbols) {
    // A pipeline over the names, k_LEAD names between its stages: the places
    // of a name's first segments are requested, then (once they have
    // arrived) the entries they name, and at last the name is interned as
    // insert does it, from memory that is mostly at hand by then. The stages
    // only request memory: a table that changes in between (a name
    // interned, the places grown) costs a miss, never a wrong symbol.
    constexpr std::size_t k_LEAD = 8;
    constexpr std::size_t k_AHEAD_SEGMENTS = 4;
    constexpr std::size_t k_RING = 2 * k_LEAD;
    struct AHEAD {
        std::uint32_t m_hashes[k_AHEAD_SEGMENTS];
        std::size_t m_count;
    };
    AHEAD ring[k_RING];
    std::string_view const delimiter(k_DEFAULT_DELIMITER);
    for (std::size_t step = 0; step < count + 2 * k_LEAD; ++step) {
        if (step < count) {
            AHEAD& ahead = ring[step % k_RING];
            CUTTER cutter(names[step], delimiter);
            CUT cuts[k_CUT_WINDOW];
            ahead.m_count = std::min(cutter.next(cuts), k_AHEAD_SEGMENTS);
            for (std::size_t i = 0; i < ahead.m_count; ++i) {
                ahead.m_hashes[i] = cuts[i].m_hash;
                prefetch(&m_buckets[home(cuts[i].m_hash)]);
            }
        }
        if (step >= k_LEAD && step - k_LEAD < count) {
            const AHEAD& ahead = ring[(step - k_LEAD) % k_RING];
            for (std::size_t i = 0; i < ahead.m_count; ++i) {
                std::uint32_t const hash = ahead.m_hashes[i];
                std::uint32_t const index = m_buckets[first_candidate(home(hash), hash)].m_index;
                if (index != 0) prefetch(&m_symbols[index]);
            }
        }
        if (step >= 2 * k_LEAD) {
            std::size_t const index = step - 2 * k_LEAD;
            symbols[index] = insert_text(names[index], delimiter).get_index();
        }
    }
}

ASMMDB_SYMBOL ASMMDB_SYMBOLS::find(const std::string& name, const std::string& delimiter) const {
    // The whole name's hash is its last segment's entry's hash, so the run of
    // places of that hash holds the answer: take the entry of that hash whose
    // path, walked up through its parents, has exactly the name's segments.
    // The segments a name added when it was interned were appended together,
    // so the walk mostly reads the entries next to the first one it reads,
    // while a segment-by-segment walk reads a place at random per segment.
    CUTTER cutter(name, delimiter);
    CUT window[k_CUT_WINDOW];
    std::vector<CUT> deep;  // the segments before the last window of a deep name
    std::size_t count = 0;
    for (;;) {
        count = cutter.next(window);
        if (cutter.at_end()) break;
        deep.insert(deep.end(), window, window + count);
    }
    std::uint32_t const hash = window[count - 1].m_hash;
    // The walk's one dependent miss after the last segment's entry is the
    // first ancestor the name shares with names interned before it, which
    // lies anywhere in the table. Every segment's hash is known, so the
    // places of the ancestors' hashes are requested with the name's own, and
    // then the entries they name: the walk finds them at hand. Requests only:
    // an ancestor that is missing or elsewhere in its run costs nothing wrong.
    // A table of fewer places stays in the caches, where the requests would
    // only add work.
    std::size_t const ancestors = deep.size() + count - 1;
    if (ancestors > 0 && m_place_count >= k_PREFETCH_PLACES) {
        auto const hash_at = [&](std::size_t k) {
            return k < deep.size() ? deep[k].m_hash : window[k - deep.size()].m_hash;
        };
        prefetch(&m_buckets[home(hash)]);
        for (std::size_t k = 0; k < ancestors; ++k) prefetch(&m_buckets[home(hash_at(k))]);
        for (std::size_t k = 0; k < ancestors; ++k) {
            std::uint32_t const ancestor = hash_at(k);
            std::uint32_t const index = m_buckets[first_candidate(home(ancestor), ancestor)].m_index;
            if (index != 0) prefetch(&m_symbols[index]);
        }
    }
    for (std::size_t place = home(hash);; place = next_place(place)) {
        const SLOT& slot = m_buckets[place];
        if (slot.m_index == 0) return ASMMDB_SYMBOL();
        if (slot.m_hash == hash && has_path(slot.m_index, window, count, deep)) return ASMMDB_SYMBOL(slot.m_index);
    }
}

bool ASMMDB_SYMBOLS::has_path(std::uint32_t index, const CUT* window, std::size_t count,
                              const std::vector<CUT>& deep) const {
    // From the last segment up: the window's, then those of `deep`. Each
    // entry's parent is followed; the top segment has no parent and every
    // other one has one.
    auto const matches = [this, &index](const CUT& cut, bool top) {
        const ASMMDB_SEGMENT& entry = m_symbols[index];
        if (entry.m_hash != cut.m_hash || entry.m_name.size() != cut.m_size ||
            !same_bytes(entry.m_name.data(), cut.m_data, cut.m_size))
            return false;
        index = entry.m_parent.get_index();
        return (index == 0) == top;
    };
    bool const deep_empty = deep.empty();
    for (std::size_t k = count; k-- > 0;)
        if (!matches(window[k], deep_empty && k == 0)) return false;
    for (std::size_t k = deep.size(); k-- > 0;)
        if (!matches(deep[k], k == 0)) return false;
    return true;
}

ASMMDB_SYMBOL ASMMDB_SYMBOLS::find(const std::string& name) const { return find(name, k_DEFAULT_DELIMITER); }

std::string ASMMDB_SYMBOLS::get_name(ASMMDB_SYMBOL symbol, const std::string& delimiter) const {
    return m_symbols.get_full_name(symbol, delimiter);
}

std::string ASMMDB_SYMBOLS::get_name(ASMMDB_SYMBOL symbol) const { return get_name(symbol, k_DEFAULT_DELIMITER); }

void ASMMDB_SYMBOLS::write(std::ostream& os) const {
    os << "{\n"
       << "m_symbols.size() = " << m_symbols.size() << "\n"
       << m_symbols << "}\n";
}

void ASMMDB_SYMBOLS::transport_write(ASMMDB_ITRANSPORT& transport) {
    transport.write_uint32(static_cast<std::uint32_t>(m_symbols.size()));
    // The plain file form takes the texts where they are, without calls through the interface.
    if (auto* const binary = dynamic_cast<ASMMDB_BINARY_TRANSPORT*>(&transport)) {
        for (std::uint32_t index = 1; index < m_symbols.size(); ++index) {
            binary->write_sym(m_symbols[index].m_parent);
            binary->write_text(m_symbols[index].m_name);
        }
        db_asmm_util_set_symbols(this);
        return;
    }
    for (std::uint32_t index = 1; index < m_symbols.size(); ++index) {
        transport.write_sym(m_symbols[index].m_parent);
        transport.write_str(std::string(m_symbols[index].m_name));
    }
    db_asmm_util_set_symbols(this);
}

void ASMMDB_SYMBOLS::transport_read(ASMMDB_ITRANSPORT& transport) {
    // A plain file's transport is read without a virtual call per value.
    if (auto* const binary = dynamic_cast<ASMMDB_BINARY_TRANSPORT*>(&transport))
        read_records(*binary);
    else
        read_records(transport);
    db_asmm_util_set_symbols(this);
}

template <typename TRANSPORT>
void ASMMDB_SYMBOLS::read_records(TRANSPORT& transport) {
    std::uint32_t const count = transport.read_uint32();
    // A stored entry is at least its parent and its length.
    if (count > 1) transport.check_count(count - 1, 8);
    // The count comes from a file: room for all of it is made at once only
    // when the transport refused a count its data cannot hold; otherwise a
    // bounded room, and the records that really arrive grow the table.
    std::size_t const reserved = transport.bounds_counts() ? count : std::min(count, k_MAX_RESERVE);
    m_symbols.reserve(m_symbols.size() + reserved);
    reserve_places(m_symbols.size() + reserved);
    // Records are read a batch ahead of their checks, so the places their
    // checks read are requested together instead of one miss after another.
    // The checks and appends still run record by record in stream order,
    // with the same refusals, and a transport that fails in the middle of a
    // batch first has the records read before it appended.
    struct PENDING {
        ASMMDB_SYMBOL m_parent;
        std::string m_text;
        std::uint32_t m_hash = 0;
    };
    constexpr std::size_t k_BATCH = 64;
    PENDING pending[k_BATCH];
    auto add = [this, &pending](std::size_t ready) {
        for (std::size_t i = 0; i < ready; ++i) {
            const PENDING& record = pending[i];
            ASMMDB_REFUSE_UNLESS(record.m_parent.get_index() < m_symbols.size(), "Illegal Usage");
            std::size_t place = home(record.m_hash);
            ASMMDB_REFUSE_UNLESS(probe(place, record.m_parent, record.m_text, record.m_hash) == 0, "Illegal Usage");
            append_at(place, record.m_parent, record.m_text, record.m_hash);
        }
    };
    for (std::uint32_t record = 1; record < count;) {
        std::size_t const base = m_symbols.size();
        std::size_t ready = 0;
        bool forward = false;  // the next record names a parent not yet read
        try {
            for (; ready < k_BATCH && record + ready < count; ++ready) {
                PENDING& next = pending[ready];
                next.m_parent = transport.read_sym();
                std::size_t const parent = next.m_parent.get_index();
                if (parent >= base + ready) {
                    forward = true;
                    break;
                }
                // The plain file's reader fills the pending record's text in place.
                if constexpr (std::is_same_v<TRANSPORT, ASMMDB_BINARY_TRANSPORT>)
                    transport.read_str_into(next.m_text);
                else
                    next.m_text = transport.read_str();
                std::uint32_t const start =
                    parent < base ? m_symbols[std::uint32_t(parent)].m_hash : pending[parent - base].m_hash;
                next.m_hash = hash_bytes(start, next.m_text);
                prefetch(&m_buckets[home(next.m_hash)]);
            }
        } catch (...) {
            add(ready);
            throw;
        }
        add(ready);
        ASMMDB_REFUSE_UNLESS(!forward, "Illegal Usage");
        record += static_cast<std::uint32_t>(ready);
    }
}

// ---------------------------------------------------------------- free functions

ASMMDB_ISYMBOLS* db_asmm_create_symbols() {
    auto* symbols = new ASMMDB_SYMBOLS;
    // The null entry sits at index 0 and in no place of the index, so its text is found as the null symbol.
    ASMMDB_SYMBOL const sym = symbols->find(k_NULL_TEXT);
    ASMMDB_CHECK(sym.is_null(), "sym.is_null()");
    return symbols;
}

void db_asmm_util_set_symbols(ASMMDB_ISYMBOLS* symbols) { s_symbols = symbols; }

ASMMDB_ISYMBOLS* db_asmm_util_get_symbols() { return s_symbols; }

std::ostream& operator<<(std::ostream& os, ASMMDB_SYMBOL symbol) {
    if (s_symbols != nullptr) return os << s_symbols->get_name(symbol, ASMMDB_SYMBOLS::k_DEFAULT_DELIMITER);
    return os << "ASMMDB_SYMBOL(" << static_cast<std::int32_t>(symbol.get_index()) << ")";
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_SEGMENTS& segments) {
    os << "{\n";
    for (std::uint32_t index = 0; index < segments.size(); ++index) {
        const ASMMDB_SEGMENT& entry = segments[index];
        os << index << ": " << std::string_view(entry.m_name) << " "
           << static_cast<std::int32_t>(entry.m_parent.get_index()) << " ";
        segments.write(os, ASMMDB_SYMBOL(index));
        os << "\n";
    }
    return os << "}\n";
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_SYMBOLS& symbols) {
    symbols.write(os);
    return os;
}
