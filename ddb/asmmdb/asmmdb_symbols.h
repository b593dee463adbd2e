// Interned hierarchical names of the assembler device model.
//
// A name is cut at a delimiter ("/" by default) into segments; the table
// interns each segment once per parent, so every prefix of an interned name
// is itself a symbol and paths share their common prefixes. An entry's
// position in the table is its symbol index; entries are only appended.
//
//     std::unique_ptr<ASMMDB_ISYMBOLS> symbols(db_asmm_create_symbols());
//     ASMMDB_SYMBOL abc = symbols->insert("a/b/c");   // 3: a, a/b, a/b/c
//     symbols->find("a/b");                           // 2
//     symbols->get_name(abc, ".");                    // "a.b.c"
//
// The delimiter is not stored: "x.y" inserted with "." is the symbol of
// "x/y". One process-wide pointer (db_asmm_util_set_symbols) names the table
// the printers use to show a symbol as text; a table clears it when it is
// destroyed while the pointer names it.
#pragma once

#include <cstdint>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "ddb/asmmdb/asmmdb_fwd.h"

// Room of 4 MiB and more comes on 2 MiB boundaries and is marked for huge
// pages: a lookup then walks a table of a gigabyte without a page-table miss
// at nearly every entry it reads.
void* asmmdb_large_allocate(std::size_t bytes);
void asmmdb_large_free(void* room, std::size_t bytes) noexcept;

template <typename T>
struct ASMMDB_LARGE_ALLOCATOR {
    using value_type = T;
    ASMMDB_LARGE_ALLOCATOR() = default;
    template <typename U>
    ASMMDB_LARGE_ALLOCATOR(const ASMMDB_LARGE_ALLOCATOR<U>&)
    noexcept {}
    T* allocate(std::size_t count) {
        if (count > std::size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(asmmdb_large_allocate(count * sizeof(T)));
    }
    void deallocate(T* room, std::size_t count) noexcept { asmmdb_large_free(room, count * sizeof(T)); }
    template <typename U>
    bool operator==(const ASMMDB_LARGE_ALLOCATOR<U>&) const noexcept {
        return true;
    }
    template <typename U>
    bool operator!=(const ASMMDB_LARGE_ALLOCATOR<U>&) const noexcept {
        return false;
    }
};

// The byte-level transport of recorded parse-event streams. Each read returns
// the next value written by the matching write of the same transport kind.
class ASMMDB_ITRANSPORT {
  public:
    virtual ~ASMMDB_ITRANSPORT() = default;
    virtual void write_byte(std::uint8_t value) = 0;
    virtual void write_uint32(std::uint32_t value) = 0;
    virtual void write_sym(ASMMDB_SYMBOL value) = 0;
    virtual void write_str(const std::string& value) = 0;
    virtual std::uint8_t read_byte() = 0;
    virtual std::uint32_t read_uint32() = 0;
    virtual std::int32_t read_int32() = 0;
    virtual ASMMDB_SYMBOL read_sym() = 0;
    virtual std::string read_str() = 0;
    // Reading: refuses (an internal error) a stored count of elements, each
    // of at least `least_bytes` bytes in the plain file form, that the data
    // left cannot hold; called before anything is sized from the count.
    virtual void check_count(std::uint32_t count, std::uint32_t least_bytes) = 0;
    // Whether check_count really refuses what the data left cannot hold (it
    // knows how much is left), so a count it let pass is bounded by the data.
    virtual bool bounds_counts() const { return false; }
};

// The symbol table's interface.
class ASMMDB_ISYMBOLS {
  public:
    virtual ~ASMMDB_ISYMBOLS() = default;
    // Interns every segment of `name` cut at `delimiter`; the last segment's symbol.
    virtual ASMMDB_SYMBOL insert(const std::string& name, const std::string& delimiter) = 0;
    virtual ASMMDB_SYMBOL insert(const std::string& name) = 0;
    // The symbol of `name`, or the null symbol when a segment is missing; never adds.
    virtual ASMMDB_SYMBOL find(const std::string& name, const std::string& delimiter) const = 0;
    virtual ASMMDB_SYMBOL find(const std::string& name) const = 0;
    // The segments' texts from the top down joined by `delimiter` ("/" in the
    // second form); std::out_of_range for an index not in the table.
    virtual std::string get_name(ASMMDB_SYMBOL symbol, const std::string& delimiter) const = 0;
    virtual std::string get_name(ASMMDB_SYMBOL symbol) const = 0;
    // The text dump (see operator<< on ASMMDB_SYMBOLS).
    virtual void write(std::ostream& os) const = 0;
    // Appends the stored form read from / writes it to a transport; both make
    // this table the process-wide table.
    virtual void transport_read(ASMMDB_ITRANSPORT& transport) = 0;
    virtual void transport_write(ASMMDB_ITRANSPORT& transport) = 0;
};

// A segment's text: up to k_INLINE bytes held in place, so comparing a
// segment reads no memory beyond its entry; a longer text lies in the
// table's own room, which never moves while the table lives. A text held in
// place moves with its entry: keep the view only while nothing is added.
struct ASMMDB_SEGMENT_TEXT {
    static constexpr std::size_t k_INLINE = 20;

    std::size_t size() const { return m_size; }
    const char* data() const {
        if (m_size <= k_INLINE) return m_bytes;
        const char* room;
        std::memcpy(&room, m_bytes, sizeof(room));
        return room;
    }
    operator std::string_view() const { return std::string_view(data(), m_size); }

    std::uint32_t m_size = 0;
    char m_bytes[k_INLINE] = {};  // the text, or the address of a longer one
};

// One entry: a segment's text under its parent. Entries are 32 bytes on
// 32-byte boundaries, so reading one touches a single cache line.
struct alignas(32) ASMMDB_SEGMENT {
    ASMMDB_SEGMENT_TEXT m_name;
    std::uint32_t m_hash = 0;  // the running hash of the whole path up to this segment
    ASMMDB_SYMBOL m_parent;    // null for a top-level segment
};
static_assert(sizeof(ASMMDB_SEGMENT) == 32, "an entry is half a cache line");

// The entries in symbol order and the room of their texts. Entries are
// plain values, so a growing table moves them as bytes (a large one by
// remapping its pages) rather than copying entry by entry.
class ASMMDB_SEGMENTS {
  public:
    ASMMDB_SEGMENTS() = default;
    ~ASMMDB_SEGMENTS();
    ASMMDB_SEGMENTS(const ASMMDB_SEGMENTS&) = delete;
    ASMMDB_SEGMENTS& operator=(const ASMMDB_SEGMENTS&) = delete;

    std::size_t size() const { return m_size; }
    // Checked access: std::out_of_range for an index not in the table.
    const ASMMDB_SEGMENT& at(ASMMDB_SYMBOL symbol) const;
    const ASMMDB_SEGMENT& operator[](std::uint32_t index) const { return m_entries[index]; }
    ASMMDB_SEGMENT& operator[](std::uint32_t index) { return m_entries[index]; }
    void reserve(std::size_t count);
    // Appends an entry with a copy of `text`.
    void push_back(std::string_view text, std::uint32_t hash, ASMMDB_SYMBOL parent);
    // The room held for the entries' texts.
    std::size_t text_bytes() const { return m_text_bytes; }

    // The path of `symbol`, its segments joined by `delimiter`.
    std::string get_full_name(ASMMDB_SYMBOL symbol, std::string_view delimiter) const;
    // Writes the path of `symbol` joined by "/".
    void write(std::ostream& os, ASMMDB_SYMBOL symbol) const;

  private:
    void grow_to(std::size_t capacity);
    static void release(void* room, std::size_t bytes, bool mapped) noexcept;
    // A long text's copy in the table's room.
    const char* keep(std::string_view text);

    ASMMDB_SEGMENT* m_entries = nullptr;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    bool m_mapped = false;  // m_entries is a mapping of its own, not heap room
    struct TEXT_BLOCK {
        char* m_room;
        std::size_t m_size;
    };
    std::vector<TEXT_BLOCK> m_text_blocks;
    char* m_text_next = nullptr;
    std::size_t m_text_left = 0;
    std::size_t m_text_bytes = 0;
};

class ASMMDB_SYMBOLS final : public ASMMDB_ISYMBOLS {
  public:
    static const std::string k_DEFAULT_DELIMITER;

    ASMMDB_SYMBOLS();
    ~ASMMDB_SYMBOLS() override;
    ASMMDB_SYMBOLS(const ASMMDB_SYMBOLS&) = delete;
    ASMMDB_SYMBOLS& operator=(const ASMMDB_SYMBOLS&) = delete;

    ASMMDB_SYMBOL insert(const std::string& name, const std::string& delimiter) override;
    ASMMDB_SYMBOL insert(const std::string& name) override;
    ASMMDB_SYMBOL find(const std::string& name, const std::string& delimiter) const override;
    ASMMDB_SYMBOL find(const std::string& name) const override;
    std::string get_name(ASMMDB_SYMBOL symbol, const std::string& delimiter) const override;
    std::string get_name(ASMMDB_SYMBOL symbol) const override;
    void write(std::ostream& os) const override;
    void transport_read(ASMMDB_ITRANSPORT& transport) override;
    void transport_write(ASMMDB_ITRANSPORT& transport) override;

    // Interns `name` cut at "/", as insert(name) does, from the caller's bytes.
    ASMMDB_SYMBOL insert_view(std::string_view name) { return insert_text(name, k_DEFAULT_DELIMITER); }
    // Interns one segment under `parent`, an entry of this table: the symbol
    // insert gives the parent's path joined with `segment` by "/". A caller
    // that knows a name's parent interns only its last segment this way.
    ASMMDB_SYMBOL insert_segment(ASMMDB_SYMBOL parent, std::string_view segment);
    // Requests from memory the place where insert_segment(parent, segment)
    // starts its lookup, so a caller that knows its next names early has it
    // at hand by then; only a request, the table is left as it is.
    void prefetch_segment(ASMMDB_SYMBOL parent, std::string_view segment) const;

    // Interns `count` names cut at "/" in order, as that many insert calls
    // would, each name's symbol to `symbols`. The memory the later names
    // will read is requested while the earlier ones are interned, so the
    // misses of a large table overlap instead of following one another.
    void insert_all(const std::string_view* names, std::size_t count, std::uint32_t* symbols);

    // One place of the open-addressed index of the entries: an entry's hash
    // and its index, 0 for a free place. A lookup reads the places of a
    // segment's hash and only where the hash matches reads the entry.
    struct SLOT {
        std::uint32_t m_hash;
        std::uint32_t m_index;
    };

    const ASMMDB_SEGMENTS& get_segments() const { return m_symbols; }
    // The number of buckets minus one (a power of two minus one, 15 in a new
    // table): before an entry is added to a table of as many entries as
    // buckets, the buckets double (the 17th entry makes it 31, the 33rd 63).
    // The index is open-addressed over a quarter more places than buckets,
    // so at most four fifths of its places are taken.
    std::uint32_t get_bucket_mask() const { return m_bucket_mask; }
    // The number of places of the index.
    std::size_t get_place_count() const { return m_place_count; }

  private:
    ASMMDB_SYMBOL insert_text(std::string_view name, std::string_view delimiter);
    // The place where the run of places of `hash` starts.
    std::size_t home(std::uint32_t hash) const { return home_in(hash, m_place_count); }
    // The home of `hash` among `places` places: the top bits of the mixed
    // hash scaled to the count (any count, not only a power of two).
    static std::size_t home_in(std::uint32_t hash, std::size_t places) {
        const std::uint64_t mixed = std::uint64_t(hash) * 0x9E3779B97F4A7C15ull;
        return std::size_t((unsigned __int128)mixed * places >> 64);
    }
    // The place after `place`, round the end.
    std::size_t next_place(std::size_t place) const { return place + 1 == m_place_count ? 0 : place + 1; }
    // The places of an index of `buckets` buckets.
    static std::size_t places_for(std::size_t buckets) { return buckets + buckets / 4; }
    // The entry of (parent, segment) whose hash is `hash`, probing from
    // `place` on (a place of the run of `hash`), or 0; when the entry is
    // missing `place` is left at the free place ending the run.
    std::uint32_t probe(std::size_t& place, ASMMDB_SYMBOL parent, std::string_view segment, std::uint32_t hash) const;
    // The first place at or after `place` that is free or holds `hash`.
    std::size_t first_candidate(std::size_t place, std::uint32_t hash) const;

    // One segment of a name in place, with the running hash after its bytes.
    // No member initializers: a window of them is filled before any is read,
    // and a lookup does not clear it first.
    struct CUT {
        std::string_view text() const { return std::string_view(m_data, m_size); }
        const char* m_data;
        std::size_t m_size;
        std::uint32_t m_hash;
    };
    // Cuts a name into windows of at most k_CUT_WINDOW segments.
    class CUTTER;
    static constexpr std::size_t k_CUT_WINDOW = 16;
    // From this many places (8 MiB of them) on, find requests the places and
    // entries of a name's ancestors before its walk.
    static constexpr std::uint32_t k_PREFETCH_PLACES = std::uint32_t(1) << 20;
    // Looks up `count` consecutive segments of a name under `parent`, which
    // follows each match; the number matched before the first missing one,
    // whose free place is left in `free_place`.
    std::size_t resolve(const CUT* cuts, std::size_t count, std::uint32_t& parent, std::size_t& free_place) const;
    // Whether the path ending at entry `index` has exactly the cut segments:
    // those of `deep`, then the `count` of `window`.
    bool has_path(std::uint32_t index, const CUT* window, std::size_t count, const std::vector<CUT>& deep) const;
    // Appends (parent, segment) with its hash, growing the places first when full.
    std::uint32_t append(ASMMDB_SYMBOL parent, std::string_view segment, std::uint32_t hash);
    // The same, given the free place where the run of `hash` ends.
    std::uint32_t append_at(std::size_t place, ASMMDB_SYMBOL parent, std::string_view segment, std::uint32_t hash);
    void grow();
    // The records of the stored form (transport_read without its ending).
    template <typename TRANSPORT>
    void read_records(TRANSPORT& transport);
    // Makes the places enough for `entries` entries without growing on the way.
    void reserve_places(std::size_t entries);
    // Moves the entries' places to an index of `places` places (a power of two).
    void rehash(std::size_t places);

    ASMMDB_SEGMENTS m_symbols;
    std::vector<SLOT, ASMMDB_LARGE_ALLOCATOR<SLOT>> m_buckets;
    std::size_t m_place_count = 20;
    std::uint32_t m_bucket_mask = 15;
};

// A new table holding only the null entry; the caller owns it.
ASMMDB_ISYMBOLS* db_asmm_create_symbols();
// The process-wide table the printers use (not owned); the last setter wins.
void db_asmm_util_set_symbols(ASMMDB_ISYMBOLS* symbols);
ASMMDB_ISYMBOLS* db_asmm_util_get_symbols();

// The symbol's path through the process-wide table, or "ASMMDB_SYMBOL(<index>)"
// without one.
std::ostream& operator<<(std::ostream& os, ASMMDB_SYMBOL symbol);
// "{\n", one line "<index>: <text> <parent> <path>" per entry, "}\n".
std::ostream& operator<<(std::ostream& os, const ASMMDB_SEGMENTS& segments);
// "{\n", "m_symbols.size() = <count>\n", the entries' dump, "}\n".
std::ostream& operator<<(std::ostream& os, const ASMMDB_SYMBOLS& symbols);
