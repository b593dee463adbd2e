// The Liberty database: one store of interned tokens and nested groups that
// the cell-library reader, the parasitics reader and the stored-netlist-text
// reader all fill, and that the block-model builder walks.
//
// Model
// - A token (`DCALC_LIBERTY_TOKEN`) is a text; a text made only of number
//   characters is a float token (one number) or, with a ',' in it, a
//   float-array token (the comma-separated numbers). Text tokens are interned,
//   one object per distinct text, so equal texts give the same pointer;
//   numeric tokens are new objects on every `create_token`. The token
//   collection owns every token it hands out.
// - A group (`DCALC_LIBERTY_LEAF_STRING`) holds attributes (key and value
//   tokens, `DCALC_LIBERTY_KEY_VALUE`, in file order, repeated keys allowed)
//   and child entries (`DCALC_LIBERTY_KEY_CHILD`: the keyword under which the
//   child sits, such as "cell" or "pin", and the child group). Every group
//   carries its own header as an attribute: ‹cell (INV1) {› gives the group
//   the attribute cell = INV1, so an attribute of an enclosing group can be
//   looked up from any group inside it.
// - The string collection owns every group (`m_strings`, in order of
//   creation); `m_roots` lists the top-level groups: one per Liberty file
//   read, whose children are the file's top-level groups.
// - A group's attribute lookup (one entry per distinct attribute name, each a
//   group gathering that name's attributes in order) makes each entry on the
//   first `get_leaf` of its name; entries never move afterwards, so pointers
//   into it stay valid.
// - `DCALC_LIBERTY_DFS_ITERATOR` walks every group in pre-order and answers
//   attribute queries scoped outwards: the current group first, then each
//   enclosing group, last the root group.
// - `DCALC_LIBERTY_DB_MGR` is the token collection followed by the string
//   collection; it also reads and writes the stored tree text, the line form
//   in which an elaborated Verilog netlist reaches the store.
//
// Failures are internal errors (module "DCALC"): a numeric accessor on a text
// token, a missing or conflicting single value, malformed stored text. The
// iterator's value reads (`float_value`, `float_array`) and the bus expansion
// refuse what a Liberty file wrote instead: the read error names the file and
// the group path of the value (the tree keeps no lines) and fails the build
// step that read it, as a reader's failure does (dcalc_read_failed).
// Nothing is locked: a store is filled and queried by one thread at a time.
//
//     DCALC_LIBERTY_DB_MGR mgr;
//     DCALC_LIBERTY_PARSER::parse_lib_file(mgr, "cells.lib", false);
//     for (DCALC_LIBERTY_DFS_ITERATOR it(mgr); !it.at_end(); it.advance()) {
//         if (it.exists("pin") && it.exists("direction"))
//             std::string dir = it["direction"].get_only_leaf().m_value->get_string();
//     }
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <iterator>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <string_view>

#include "ddb/dcalc/dcalc_block_chain.h"
#include "ddb/dcalc/dcalc_liberty_fwd.h"
#include "ktl/ktl_hash.h"
#include "ktl/ktl_hash_lite_sys.h"

// Tokens and groups are referred to by 32-bit references into the store's
// range (see DCALC_STORE_REF), which read as pointers.
using DCALC_LIBERTY_TOKEN_REF = DCALC_STORE_REF<const DCALC_LIBERTY_TOKEN>;
using DCALC_LIBERTY_GROUP_REF = DCALC_STORE_REF<DCALC_LIBERTY_LEAF_STRING>;

// One token: a text, and for the numeric kinds its numbers.
class DCALC_LIBERTY_TOKEN {
  public:
    explicit DCALC_LIBERTY_TOKEN(const char* text);
    // The token of the `length` bytes at `text` whose hash (KTL_CSTR_OPS)
    // the caller has already computed.
    DCALC_LIBERTY_TOKEN(const char* text, std::size_t length, std::uint32_t hash);
    DCALC_LIBERTY_TOKEN(const DCALC_LIBERTY_TOKEN&) = delete;
    DCALC_LIBERTY_TOKEN& operator=(const DCALC_LIBERTY_TOKEN&) = delete;
    virtual ~DCALC_LIBERTY_TOKEN();

    // 0 text, 1 float, 2 float array.
    virtual unsigned get_type() const;
    virtual float get_float_value(int index) const;
    virtual const std::vector<float>& get_float_array() const;
    virtual bool get_float_array(std::vector<float>& out) const;
    // Answers false in every class.
    virtual bool process_token(const DCALC_LIBERTY_TOKEN* other) const;

    const std::string& get_string() const { return m_string; }
    const char* c_str() const { return m_string.c_str(); }
    // The hash of the text (KTL_CSTR_OPS's). A float array's is computed on
    // the first call: a library's tables are read for their numbers and
    // almost never hashed, and the hash, one step a byte, would cost more
    // than reading them.
    std::uint32_t get_hash() const {
        const std::uint32_t hash = m_hash.load(std::memory_order_relaxed);
        return hash != 0 ? hash : hash_of_text();
    }

  protected:
    std::string m_string;
    // 0 until computed (a text whose hash is 0 is hashed on every call);
    // atomic so that threads that ask at once write the same value safely.
    mutable std::atomic<std::uint32_t> m_hash;

  private:
    std::uint32_t hash_of_text() const;
};

class DCALC_LIBERTY_FLOAT_TOKEN : public DCALC_LIBERTY_TOKEN {
  public:
    explicit DCALC_LIBERTY_FLOAT_TOKEN(const char* text);
    // With the text's length and hash already computed.
    DCALC_LIBERTY_FLOAT_TOKEN(const char* text, std::size_t length, std::uint32_t hash);
    // With the value of the text already read too.
    DCALC_LIBERTY_FLOAT_TOKEN(const char* text, std::size_t length, std::uint32_t hash, float value);
    unsigned get_type() const override;
    float get_float_value(int index) const override;
    using DCALC_LIBERTY_TOKEN::get_float_array;
    bool get_float_array(std::vector<float>& out) const override;

  private:
    float m_value;
};

class DCALC_LIBERTY_FLOAT_ARRAY_TOKEN : public DCALC_LIBERTY_TOKEN {
  public:
    // `values` are the numbers of `text` (see `parse_values`).
    DCALC_LIBERTY_FLOAT_ARRAY_TOKEN(const char* text, std::vector<float> values);
    // With the text's length and hash already computed.
    DCALC_LIBERTY_FLOAT_ARRAY_TOKEN(const char* text, std::size_t length, std::uint32_t hash,
                                    std::vector<float> values);
    // With the text's length; the hash is left to the first `get_hash`.
    DCALC_LIBERTY_FLOAT_ARRAY_TOKEN(const char* text, std::size_t length, std::vector<float> values);
    // The comma-separated numbers of `text`: the list ends at the end of the
    // text, after a trailing ',' or at a number that no ',' follows. False
    // when a place that must hold a number does not (‹1,,2›).
    static bool parse_values(const char* text, std::vector<float>& values);
    unsigned get_type() const override;
    float get_float_value(int index) const override;
    const std::vector<float>& get_float_array() const override;
    bool get_float_array(std::vector<float>& out) const override;

  private:
    std::vector<float> m_values;
};

// The interned text tokens, by text: open addressing with linear probing over
// a power-of-two array of (hash, token) slots kept at most three quarters
// full (a large parasitics file interns hundreds of thousands of names). A slot
// keeps the hash of its token's text, so a probe compares texts only when the
// hashes agree and growing moves slots without reading any text again (a
// chained table keyed by the text re-hashes every key when it grows). The
// table hashes with `text_hash`, not with the token's own hash, whose few
// mixing steps give many equal values for names that differ in a digit or
// two. Does not own the tokens.
class DCALC_LIBERTY_TOKEN_TABLE {
  public:
    // FNV-1a (64 bits) of the `length` bytes at `text`.
    static std::uint64_t text_hash(const char* text, std::size_t length) {
        return text_hash(TEXT_HASH_START, text, length);
    }
    // The `text_hash` of a text made of a first part, whose `text_hash` is
    // `first`, and then the `length` bytes at `text` (the hash of the empty
    // text is TEXT_HASH_START).
    static constexpr std::uint64_t TEXT_HASH_START = 0xcbf29ce484222325u;
    static std::uint64_t text_hash(std::uint64_t first, const char* text, std::size_t length) {
        std::uint64_t h = first;
        for (std::size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 0x100000001b3u;
        return h;
    }

    bool empty() const { return m_size == 0; }
    std::size_t size() const { return m_size; }
    // The token of the `length` bytes at `text`, whose `text_hash` is
    // `hash`, or null.
    const DCALC_LIBERTY_TOKEN* find(const char* text, std::size_t length, std::uint64_t hash) const;
    // Adds a token whose text, of `text_hash` `hash`, is not in the table yet.
    void insert(const DCALC_LIBERTY_TOKEN* token, std::uint64_t hash);
    // Makes room for `tokens` tokens in all at once, so that filling the
    // table to that size moves no slot.
    void reserve(std::size_t tokens);
    // As `find`, then, when the text is absent, `make()` gives its token and
    // the table takes it: one probe where `find` and `insert` take two.
    template <class MAKE>
    const DCALC_LIBERTY_TOKEN* find_or_insert(const char* text, std::size_t length, std::uint64_t hash, MAKE&& make);
    // Asks the processor for the first slot a probe of `hash` reads, so that
    // a lookup issued a little later does not wait for memory.
    void prefetch(std::uint64_t hash) const {
        if (!m_slots.empty()) __builtin_prefetch(&m_slots[home(tag(hash))]);
    }

  private:
    // A slot is 8 bytes: the token's reference and the top 32 bits of its
    // hash after a multiplicative mix (a bijection of the hash), which give
    // the slot's home as well.
    struct SLOT {
        std::uint32_t m_tag = 0;
        DCALC_LIBERTY_TOKEN_REF m_token;
    };
    static std::uint32_t tag(std::uint64_t hash) {
        return static_cast<std::uint32_t>((hash * 0x9E3779B97F4A7C15u) >> 32);
    }
    // The first slot of a probe: the top bits of the tag (the table is not
    // empty, so it has at most 2^32 slots and more than one).
    std::size_t home(std::uint32_t tag) const { return static_cast<std::size_t>(tag >> (m_shift - 32)); }
    // Whether one more token would fill more than three quarters of the slots.
    bool full_after_insert() const { return 4 * (m_size + 1) > 3 * m_slots.size(); }
    void grow();
    // Moves every slot into a table of `slots` (a power of two) slots.
    void rehash(std::size_t slot_count);

    DCALC_BLOCK_ARRAY<SLOT> m_slots;
    std::size_t m_size = 0;
    unsigned m_shift = 64;
};

template <class MAKE>
const DCALC_LIBERTY_TOKEN* DCALC_LIBERTY_TOKEN_TABLE::find_or_insert(const char* text, std::size_t length,
                                                                     std::uint64_t hash, MAKE&& make) {
    std::size_t i = 0;
    const std::uint32_t t = tag(hash);
    if (!m_slots.empty()) {
        const std::size_t mask = m_slots.size() - 1;
        for (i = home(t); m_slots[i].m_token.raw() != 0; i = (i + 1) & mask) {
            if (m_slots[i].m_tag != t) continue;
            const std::string& s = m_slots[i].m_token->get_string();
            if (s.size() == length && std::memcmp(s.data(), text, length) == 0) return m_slots[i].m_token;
        }
    }
    const DCALC_LIBERTY_TOKEN* token = make();
    if (full_after_insert()) {
        insert(token, hash);  // grows first, then probes the grown table
        return token;
    }
    m_slots[i] = {t, token};
    ++m_size;
    return token;
}

// The text tokens met lately in one read of stored tree text.
class DCALC_LIBERTY_RECENT_TOKENS;

// Makes and owns every token. Text tokens are interned by text.
class DCALC_LIBERTY_TOKEN_COLLECTION {
  public:
    DCALC_LIBERTY_TOKEN_COLLECTION();
    DCALC_LIBERTY_TOKEN_COLLECTION(const DCALC_LIBERTY_TOKEN_COLLECTION&) = delete;
    DCALC_LIBERTY_TOKEN_COLLECTION& operator=(const DCALC_LIBERTY_TOKEN_COLLECTION&) = delete;
    ~DCALC_LIBERTY_TOKEN_COLLECTION();

    // The token of a non-empty text (internal errors "string != NULL" and
    // "string[0] != 0" otherwise).
    const DCALC_LIBERTY_TOKEN* create_token(const char* text);
    // As `create_token`, but a text that makes no token gives null and the
    // internal error's text in `error` (for readers that report it with the
    // file and line first).
    const DCALC_LIBERTY_TOKEN* create_token(const char* text, std::string& error);
    // As `create_token(text, error)`, for the `length` bytes at `text`, which
    // hold no NUL byte and need none after them. With `shared_arrays`, a
    // float-array text already in that table gives the token made for it
    // then, and a float-array token made now joins the table, so that equal
    // number lists share one token. The table is the caller's, filled only
    // through this call (its keys are a hash of the collection's own).
    const DCALC_LIBERTY_TOKEN* create_token(const char* text, std::size_t length, std::string& error,
                                            DCALC_LIBERTY_TOKEN_TABLE* shared_arrays = nullptr);
    // Whether `create_token` makes a numeric token of `text` (a float or a
    // float array: only blanks, digits, '.', 'e', 'E', '+', '-' and ',').
    bool is_number_text(const char* text) const {
        for (; *text != '\0'; ++text)
            if (!m_number_chars[static_cast<unsigned char>(*text)]) return false;
        return true;
    }
    // As above, for the `length` bytes at `text` (not terminated).
    bool is_number_text(const char* text, std::size_t length) const {
        for (std::size_t i = 0; i < length; ++i)
            if (!m_number_chars[static_cast<unsigned char>(text[i])]) return false;
        return true;
    }
    // The token of the `length` bytes at `text`, known to be a non-empty text
    // that `is_number_text` refuses, whose `text_hash` is `table_hash`: as
    // `create_token` gives.
    const DCALC_LIBERTY_TOKEN* create_text_token(const char* text, std::size_t length, std::uint64_t table_hash);
    // Prefetches the interned-token slot of a text of `text_hash` `table_hash`.
    void prefetch_text_token(std::uint64_t table_hash) const { m_token_hash.prefetch(table_hash); }
    // The interned text token of `text`, or null; never creates one.
    const DCALC_LIBERTY_TOKEN* find_token(const char* text) const;
    // How many float and float-array tokens the collection made (a reader
    // tells a new number token from one it shares by the count).
    std::size_t number_token_count() const { return m_number_tokens.size(); }
    // The token of '{', '}' or '=' (null for every other byte).
    const DCALC_LIBERTY_TOKEN* get_op_token(unsigned char c) const { return m_op_tokens[c]; }

    // Splits one line of stored tree text into tokens (the runs between the
    // operator bytes '{', '}' and '=', and those operators); true.
    bool parse_string(const char* line, std::vector<const DCALC_LIBERTY_TOKEN*>& tokens);
    // As `parse_string`, but a run that makes no token gives false and the
    // internal error's text in `error`.
    bool tokenise(const char* line, std::vector<const DCALC_LIBERTY_TOKEN*>& tokens, std::string& error);

  protected:
    // As `tokenise`, over the `length` bytes at `line`, which hold no NUL;
    // `recent`, when given, keeps the text tokens of short runs for the
    // next lines of the same read, and may read up to 16 bytes past the
    // end of the line.
    bool split_line(const char* line, std::size_t length, std::vector<const DCALC_LIBERTY_TOKEN*>& tokens,
                    std::string& error, DCALC_LIBERTY_RECENT_TOKENS* recent);

    bool m_number_chars[256];
    DCALC_LIBERTY_TOKEN_TABLE m_token_hash;
    std::vector<DCALC_LIBERTY_TOKEN*> m_number_tokens;
    // The text tokens whose text has memory of its own, the only ones whose
    // life must be ended when the collection goes (a read makes hundreds of
    // thousands of short names; ending each would visit them all in the
    // table's random order).
    std::vector<DCALC_LIBERTY_TOKEN*> m_long_text_tokens;
    DCALC_LIBERTY_TOKEN* m_op_tokens[256];

  private:
    // Text and numeric tokens are placed one after another in a block chain
    // that lives as long as the collection, not in one heap object each (a
    // read makes millions): the collection ends each token's life in place
    // and the chain frees the blocks.
    template <class T, class... ARGS>
    T* make_token(ARGS&&... args) {
        static_assert(alignof(T) <= TOKEN_ALIGN, "a token must fit the block's alignment");
        return new (allocate_token(sizeof(T))) T(std::forward<ARGS>(args)...);
    }
    void* allocate_token(std::size_t bytes);

    // Tokens sit at multiples of their own alignment (a pointer's), not of
    // std::max_align_t's: a float token then takes 56 bytes, not 64.
    static constexpr std::size_t TOKEN_ALIGN = alignof(void*);
    DCALC_BLOCK_CHAIN m_token_room{64 * 1024};

    friend class DCALC_LIBERTY_DFS_ITERATOR;
};

// One attribute of a group: 8 bytes.
struct DCALC_LIBERTY_KEY_VALUE {
    DCALC_LIBERTY_TOKEN_REF m_key;
    DCALC_LIBERTY_TOKEN_REF m_value;
};
static_assert(sizeof(DCALC_LIBERTY_KEY_VALUE) == 8);

// One child entry of a group: the child group under its keyword, or, in
// stored text before references are resolved, the name of the group to link.
struct DCALC_LIBERTY_KEY_CHILD {
    DCALC_LIBERTY_TOKEN_REF m_key;
    DCALC_LIBERTY_GROUP_REF m_value;
    DCALC_LIBERTY_TOKEN_REF m_reference;
    bool m_to_remove = false;

    std::uint32_t hash() const;
    bool equal(const DCALC_LIBERTY_KEY_CHILD& other) const;
};
static_assert(sizeof(DCALC_LIBERTY_KEY_CHILD) == 16);

// The attributes or the children of a group: a growable array with the
// common members of std::vector, over room of its own or room lent by the
// group collection. A read makes up to millions of groups, each with a few
// attributes: the collection places a finished group's entries in blocks of
// its own, exactly sized, so that a group costs no heap object and no unused
// room of its own. Lent room is never freed by the array; an array that
// grows beyond it first moves its entries to room of its own. Entries are
// plain references, so they are moved as bytes. All room lies in the
// store's range: the array is 8 bytes.
template <class T>
class DCALC_LIBERTY_ARRAY {
    static_assert(std::is_trivially_copyable_v<T>, "entries are moved as bytes");
    static_assert(alignof(T) <= 8, "own room holds its entries 8 bytes after its start");

  public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T*;
    using const_iterator = const T*;
    using reference = T&;
    using const_reference = const T&;

    // The most entries an array holds.
    static constexpr std::size_t MAX_SIZE = 0x7fffffffu;

    DCALC_LIBERTY_ARRAY() = default;
    DCALC_LIBERTY_ARRAY(std::initializer_list<T> entries) { assign(entries.begin(), entries.end()); }
    // Copies hold room of their own, exactly sized.
    DCALC_LIBERTY_ARRAY(const DCALC_LIBERTY_ARRAY& other) { assign(other.begin(), other.end()); }
    DCALC_LIBERTY_ARRAY(DCALC_LIBERTY_ARRAY&& other) noexcept : m_data(other.m_data), m_word(other.m_word) {
        other.m_data = nullptr;
        other.m_word = 0;
    }
    DCALC_LIBERTY_ARRAY& operator=(const DCALC_LIBERTY_ARRAY& other) {
        if (this != &other) assign(other.begin(), other.end());
        return *this;
    }
    DCALC_LIBERTY_ARRAY& operator=(DCALC_LIBERTY_ARRAY&& other) noexcept {
        if (this != &other) {
            release();
            m_data = other.m_data;
            m_word = other.m_word;
            other.m_data = nullptr;
            other.m_word = 0;
        }
        return *this;
    }
    ~DCALC_LIBERTY_ARRAY() { release(); }

    // Shows the `count` entries at `room` (lent: never freed here), dropping
    // what the array held.
    void lend(T* room, std::size_t count) {
        release();
        if (count > MAX_SIZE) throw std::length_error("DCALC_LIBERTY_ARRAY");
        m_data = room;
        m_word = static_cast<std::uint32_t>(count);
    }

    std::size_t size() const { return m_word & MAX_SIZE; }
    bool empty() const { return size() == 0; }
    T* data() { return m_data.get(); }
    const T* data() const { return m_data.get(); }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }
    T& operator[](std::size_t i) { return data()[i]; }
    const T& operator[](std::size_t i) const { return data()[i]; }
    T& at(std::size_t i) {
        if (i >= size()) throw std::out_of_range("DCALC_LIBERTY_ARRAY::at");
        return data()[i];
    }
    const T& at(std::size_t i) const { return const_cast<DCALC_LIBERTY_ARRAY*>(this)->at(i); }
    T& front() { return data()[0]; }
    const T& front() const { return data()[0]; }
    T& back() { return data()[size() - 1]; }
    const T& back() const { return data()[size() - 1]; }

    void reserve(std::size_t count) {
        if (count > capacity()) move_to_own_room(count);
    }
    void push_back(const T& entry) {
        const T copy = entry;  // `entry` may sit in the room that moves
        const std::size_t n = size();
        if (n >= capacity()) move_to_own_room(grown(n + 1));  // lent room: capacity 0
        data()[n] = copy;
        set_size(n + 1);
    }
    template <class... ARGS>
    T& emplace_back(ARGS&&... args) {
        push_back(T{std::forward<ARGS>(args)...});
        return back();
    }
    // Keeps room of its own for the next entries; forgets lent room.
    void clear() {
        if (!own()) m_data = nullptr;
        set_size(0);
    }
    template <class IT>
    void assign(IT first, IT last) {
        const std::size_t count = static_cast<std::size_t>(std::distance(first, last));
        if (count > capacity()) {
            // New room first: the entries assigned may sit in the old one.
            T* room = own_room(count);
            std::copy(first, last, room);
            release();
            m_data = room;
            m_word = OWN;
        } else {
            std::copy(first, last, data());
        }
        set_size(count);
    }
    template <class IT>
    T* insert(const T* position, IT first, IT last) {
        const std::size_t at = static_cast<std::size_t>(position - data());
        const std::size_t count = static_cast<std::size_t>(std::distance(first, last));
        const std::size_t n = size();
        if (count == 0) return data() + at;
        if (n + count > capacity()) {
            // Copies first: the entries inserted may sit in the room that moves.
            std::vector<T> added(first, last);
            move_to_own_room(grown(n + count));
            std::memmove(static_cast<void*>(data() + at + count), data() + at, (n - at) * sizeof(T));
            std::copy(added.begin(), added.end(), data() + at);
        } else {
            std::memmove(static_cast<void*>(data() + at + count), data() + at, (n - at) * sizeof(T));
            std::copy(first, last, data() + at);
        }
        set_size(n + count);
        return data() + at;
    }
    T* insert(const T* position, const T& entry) { return insert(position, &entry, &entry + 1); }
    T* erase(const T* first, const T* last) {
        const std::size_t at = static_cast<std::size_t>(first - data());
        const std::size_t count = static_cast<std::size_t>(last - first);
        const std::size_t n = size();
        std::memmove(static_cast<void*>(data() + at), data() + at + count, (n - at - count) * sizeof(T));
        set_size(n - count);
        return data() + at;
    }
    T* erase(const T* position) { return erase(position, position + 1); }

  private:
    // The top bit of `m_word`: the room is the array's own, and its
    // capacity is the 32-bit word 8 bytes before the entries (the array
    // itself is 8 bytes).
    static constexpr std::uint32_t OWN = 0x80000000u;
    bool own() const { return (m_word & OWN) != 0; }
    std::size_t capacity() const {
        if (!own()) return 0;
        std::uint32_t capacity = 0;
        std::memcpy(&capacity, room_start(), sizeof capacity);
        return capacity;
    }
    // The start of own room, 8 bytes before the entries (by address: the
    // entries are the array as far as the compiler knows).
    void* room_start() const { return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(data()) - 8); }
    void set_size(std::size_t count) { m_word = (m_word & OWN) | static_cast<std::uint32_t>(count); }
    // New room for `capacity` entries, its capacity written before them.
    static T* own_room(std::size_t capacity) {
        if (capacity > MAX_SIZE) throw std::length_error("DCALC_LIBERTY_ARRAY");
        auto* room = static_cast<unsigned char*>(dcalc_store_allocate(8 + capacity * sizeof(T)));
        const auto word = static_cast<std::uint32_t>(capacity);
        std::memcpy(room, &word, sizeof word);
        return reinterpret_cast<T*>(room + 8);
    }
    // The room for at least `needed` entries: twice the entries held, at
    // least four.
    std::size_t grown(std::size_t needed) const {
        return std::max<std::size_t>(needed, std::max<std::size_t>(4, 2 * size()));
    }
    void move_to_own_room(std::size_t capacity) {
        T* room = own_room(capacity);
        const std::size_t n = size();
        if (n != 0) std::memcpy(static_cast<void*>(room), data(), n * sizeof(T));
        release();
        m_data = room;
        m_word = OWN | static_cast<std::uint32_t>(n);
    }
    void release() {
        if (own()) {
            dcalc_store_free(room_start(), 8 + capacity() * sizeof(T));
            m_word &= ~OWN;
        }
    }

    DCALC_STORE_REF<T> m_data;
    std::uint32_t m_word = 0;  // the size, and OWN
};

// One object of its own in the store's range, held by a 32-bit reference
// (a std::unique_ptr of 4 bytes).
template <class T>
class DCALC_STORE_BOX {
  public:
    DCALC_STORE_BOX() = default;
    DCALC_STORE_BOX(const DCALC_STORE_BOX&) = delete;
    DCALC_STORE_BOX& operator=(const DCALC_STORE_BOX&) = delete;
    DCALC_STORE_BOX(DCALC_STORE_BOX&& other) noexcept : m_object(other.m_object) { other.m_object = nullptr; }
    DCALC_STORE_BOX& operator=(DCALC_STORE_BOX&& other) noexcept {
        if (this != &other) {
            reset();
            m_object = other.m_object;
            other.m_object = nullptr;
        }
        return *this;
    }
    ~DCALC_STORE_BOX() { reset(); }

    // A new object made of `args`, in place of the one held.
    template <class... ARGS>
    T& emplace(ARGS&&... args) {
        void* room = dcalc_store_allocate(sizeof(T));
        T* object = nullptr;
        try {
            object = new (room) T(std::forward<ARGS>(args)...);
        } catch (...) {
            dcalc_store_free(room, sizeof(T));
            throw;
        }
        reset();
        m_object = object;
        return *object;
    }
    void reset() {
        if (T* object = m_object.get()) {
            m_object = nullptr;
            object->~T();
            dcalc_store_free(object, sizeof(T));
        }
    }
    T* get() const { return m_object.get(); }
    explicit operator bool() const { return m_object.raw() != 0; }
    T& operator*() const { return *get(); }
    T* operator->() const { return get(); }
    friend bool operator==(const DCALC_STORE_BOX& box, std::nullptr_t) { return !box; }

  private:
    DCALC_STORE_REF<T> m_object;
};

// A list of (name, T) entries that never move once handed out. Each entry
// is its own node on a chain, so that a list holds only the entries asked
// for: appending never moves an entry, and `m_room` counts the entries that
// `operator[]` may still add for names it does not hold (the room reserved
// beforehand). Names are not owned, except those that `operator[]` adds,
// which the entry keeps a copy of.
template <class T>
class LIBERTY_STRING_LOOKUP_TEMPLATE {
  public:
    LIBERTY_STRING_LOOKUP_TEMPLATE() = default;
    // A copy holds copies of the entries, in order, and no room.
    LIBERTY_STRING_LOOKUP_TEMPLATE(const LIBERTY_STRING_LOOKUP_TEMPLATE& other);
    LIBERTY_STRING_LOOKUP_TEMPLATE& operator=(const LIBERTY_STRING_LOOKUP_TEMPLATE&) = delete;
    ~LIBERTY_STRING_LOOKUP_TEMPLATE();

    // The entry of `name` (byte-wise), else a new (name, T()) taking one
    // place of `m_room`, else the internal error
    // "m_vec.capacity() > m_vec.size()".
    T& operator[](const char* name);
    // The entry of `name`, or null.
    const T* find(const char* name) const;
    T* find(const char* name);
    // Appends (name, T()) for a name known to be absent, without taking
    // room; `name` must outlive the list.
    T& append(const char* name);
    std::size_t size() const { return m_size; }

    std::size_t m_room = 0;

  private:
    struct ENTRY {
        ENTRY* m_next = nullptr;
        const char* m_name = nullptr;
        std::string m_own_name;  // the copy, for names added by operator[]
        T m_value;
    };
    ENTRY& append_entry(const char* name);
    ENTRY& append_entry(const std::string& name);

    ENTRY* m_first = nullptr;
    ENTRY* m_last = nullptr;
    std::size_t m_size = 0;
};

// One group: attributes and children in file order, with a lookup by
// attribute name built on the first query.
class DCALC_LIBERTY_LEAF_STRING {
  public:
    DCALC_LIBERTY_LEAF_STRING() = default;
    // A group holding copies of the entries, in room of its own.
    DCALC_LIBERTY_LEAF_STRING(std::span<const DCALC_LIBERTY_KEY_VALUE> key_values,
                              std::span<const DCALC_LIBERTY_KEY_CHILD> children);
    DCALC_LIBERTY_LEAF_STRING(const DCALC_LIBERTY_LEAF_STRING& other);
    DCALC_LIBERTY_LEAF_STRING(DCALC_LIBERTY_LEAF_STRING&& other) noexcept = default;
    DCALC_LIBERTY_LEAF_STRING& operator=(const DCALC_LIBERTY_LEAF_STRING& other);
    DCALC_LIBERTY_LEAF_STRING& operator=(DCALC_LIBERTY_LEAF_STRING&& other) noexcept = default;
    ~DCALC_LIBERTY_LEAF_STRING();

    // Whether the group has an attribute of that name.
    bool leaf_exists(const char* name) const;
    // The lookup entry of `name`: a group holding the attributes of that name
    // in order. An absent name gets an empty entry while reserved room is
    // left (only when some name repeats), else it is an internal error; ask
    // `leaf_exists` first.
    const DCALC_LIBERTY_LEAF_STRING* get_leaf(const char* name) const;
    // On an entry from `get_leaf`: its single value (several equal or text
    // values give the first; differing numbers are an internal error).
    DCALC_LIBERTY_KEY_VALUE get_only_leaf() const;
    // As `get_only_leaf`, but a failure gives false and the internal error's
    // text in `error` (for callers that report it with the value's place).
    bool find_only_leaf(DCALC_LIBERTY_KEY_VALUE& out, std::string& error) const;
    // The single value of this group's own attribute `name`, as
    // `get_leaf(name)->get_only_leaf()` gives it, without making a lookup
    // entry (a walk that reads a few values of each of millions of groups).
    const DCALC_LIBERTY_KEY_VALUE& get_only_value(const char* name) const;
    // As `get_only_value`, but a failure (no such attribute, differing
    // numbers) gives null and its text in `error`.
    const DCALC_LIBERTY_KEY_VALUE* find_only_value(const char* name, std::string& error) const;
    float get_float_value(int index) const;
    bool get_float_array(std::vector<float>& out) const;
    // Appends "{key=value}" for every attribute in order.
    void get_string(std::string& out) const;

    // Makes the entry of every attribute name in a lookup just made empty.
    void create_leaf_lookup() const;

    DCALC_LIBERTY_ARRAY<DCALC_LIBERTY_KEY_VALUE> m_key_values;
    DCALC_LIBERTY_ARRAY<DCALC_LIBERTY_KEY_CHILD> m_children;
    // Null until the first `get_leaf` (a pointer, not an inline lookup: most
    // groups are never asked for an entry), then holding the entries of the
    // names asked for: `leaf_exists` reads the attributes themselves.
    mutable DCALC_STORE_BOX<LIBERTY_STRING_LOOKUP_TEMPLATE<DCALC_LIBERTY_LEAF_STRING>> m_lookup;
    bool m_bus_scanned = false;
    bool m_pin_names_scanned = false;
    bool m_related_pin_names_scanned = false;

  private:
    LIBERTY_STRING_LOOKUP_TEMPLATE<DCALC_LIBERTY_LEAF_STRING>& lookup() const;
    // The number of distinct attribute names.
    std::size_t distinct_names() const;
};

static_assert(sizeof(DCALC_LIBERTY_LEAF_STRING) == 24);

// Structural hash and equality of groups, for KTL_HASH_SET_LITE.
struct DCALC_LIBERTY_LEAF_STRING_OPS {
    static std::uint32_t hash(const DCALC_LIBERTY_LEAF_STRING* a);
    static bool equal(const DCALC_LIBERTY_LEAF_STRING* a, const DCALC_LIBERTY_LEAF_STRING* b);
};

// The groups of a collection in order of creation. They live in blocks of
// BLOCK slots that never move, taken from a block chain, not in one heap
// object each (a read makes up to millions of groups): the i-th group made
// sits in slot i, so the blocks are the list (no table of pointers to the
// groups beside them), and dropping the last groups leaves their slots free
// for the next ones.
class DCALC_LIBERTY_GROUP_LIST {
  public:
    DCALC_LIBERTY_GROUP_LIST() = default;
    DCALC_LIBERTY_GROUP_LIST(const DCALC_LIBERTY_GROUP_LIST&) = delete;
    DCALC_LIBERTY_GROUP_LIST& operator=(const DCALC_LIBERTY_GROUP_LIST&) = delete;
    ~DCALC_LIBERTY_GROUP_LIST() { truncate(0); }

    class const_iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = DCALC_LIBERTY_LEAF_STRING*;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = DCALC_LIBERTY_LEAF_STRING*;

        const_iterator() = default;
        const_iterator(const DCALC_LIBERTY_GROUP_LIST* list, std::size_t index) : m_list(list), m_index(index) {}
        DCALC_LIBERTY_LEAF_STRING* operator*() const { return (*m_list)[m_index]; }
        const_iterator& operator++() {
            ++m_index;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++m_index;
            return before;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

      private:
        const DCALC_LIBERTY_GROUP_LIST* m_list = nullptr;
        std::size_t m_index = 0;
    };

    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    DCALC_LIBERTY_LEAF_STRING* operator[](std::size_t i) const {
        return std::launder(reinterpret_cast<DCALC_LIBERTY_LEAF_STRING*>(m_blocks[i / BLOCK][i % BLOCK].m_bytes));
    }
    DCALC_LIBERTY_LEAF_STRING* back() const { return (*this)[m_size - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }

    // A new empty group in the next slot.
    DCALC_LIBERTY_LEAF_STRING* emplace_back() {
        if (m_size / BLOCK == m_blocks.size()) {
            m_blocks.reserve(m_blocks.size() + 1);
            m_blocks.push_back(static_cast<SLOT*>(m_room.allocate(BLOCK * sizeof(SLOT), alignof(SLOT))));
        }
        DCALC_LIBERTY_LEAF_STRING* group =
            new (m_blocks[m_size / BLOCK][m_size % BLOCK].m_bytes) DCALC_LIBERTY_LEAF_STRING();
        ++m_size;
        return group;
    }
    // Ends the life of every group from the `count`-th on.
    void truncate(std::size_t count) {
        for (; m_size > count; --m_size) back()->~DCALC_LIBERTY_LEAF_STRING();
    }

  private:
    static constexpr std::size_t BLOCK = 1024;
    struct SLOT {
        alignas(DCALC_LIBERTY_LEAF_STRING) unsigned char m_bytes[sizeof(DCALC_LIBERTY_LEAF_STRING)];
    };
    DCALC_BLOCK_CHAIN m_room{2 * BLOCK * sizeof(SLOT)};
    std::vector<SLOT*> m_blocks;
    std::size_t m_size = 0;
};

// Makes and owns every group.
class DCALC_LIBERTY_STRING_COLLECTION {
  public:
    DCALC_LIBERTY_STRING_COLLECTION() = default;
    DCALC_LIBERTY_STRING_COLLECTION(const DCALC_LIBERTY_STRING_COLLECTION&) = delete;
    DCALC_LIBERTY_STRING_COLLECTION& operator=(const DCALC_LIBERTY_STRING_COLLECTION&) = delete;
    ~DCALC_LIBERTY_STRING_COLLECTION();

    // A new group holding copies of the entries, which sit in room of the
    // collection (see DCALC_LIBERTY_ARRAY).
    DCALC_LIBERTY_LEAF_STRING* create_string(std::span<const DCALC_LIBERTY_KEY_VALUE> key_values,
                                             std::span<const DCALC_LIBERTY_KEY_CHILD> children);
    DCALC_LIBERTY_LEAF_STRING* create_string(const std::vector<DCALC_LIBERTY_KEY_VALUE>& key_values,
                                             const std::vector<DCALC_LIBERTY_KEY_CHILD>& children) {
        return create_string(std::span<const DCALC_LIBERTY_KEY_VALUE>(key_values),
                             std::span<const DCALC_LIBERTY_KEY_CHILD>(children));
    }

    // Stored tree text: builds the group of one tokenised line starting at
    // `start` (nested groups first); `position` is left where it stopped.
    DCALC_LIBERTY_LEAF_STRING* parse_string(const std::vector<const DCALC_LIBERTY_TOKEN*>& tokens, int& position,
                                            int start);
    // Reports a parse error of a tokenised line; does not return.
    [[noreturn]] void parse_ie(const std::vector<const DCALC_LIBERTY_TOKEN*>& tokens, int index,
                               std::string message) const;
    // Files the groups keyed "_KEY_" by name, links every reference to its
    // group and makes the unkeyed groups roots; true.
    bool resolve_hierarchies();

    // Undoes a failed read: deletes the groups made after the first
    // `strings` and keeps the first `roots` roots.
    void truncate_strings(std::size_t strings, std::size_t roots);

    DCALC_LIBERTY_GROUP_LIST m_strings;
    std::vector<DCALC_LIBERTY_LEAF_STRING*> m_roots;

  protected:
    // Ends a read of stored text: posts the read error with the source and
    // line being read, then the internal error of `reason`.
    [[noreturn]] void read_failure(const std::string& reason) const;

    const char* m_read_source = nullptr;  // while stored text is read
    int m_read_line = 0;                  // 1-based

  private:
    // Room for `count` entries, lent to the arrays of groups made here. It
    // is taken from a block chain that lives as long as the collection (room
    // of groups dropped by a truncation stays taken until then).
    template <class T>
    T* lend_room(std::size_t count) {
        static_assert(alignof(T) <= alignof(std::max_align_t), "room is aligned as std::max_align_t");
        return static_cast<T*>(allocate_room(count * sizeof(T), alignof(T)));
    }
    void* allocate_room(std::size_t bytes, std::size_t align);

    DCALC_BLOCK_CHAIN m_room{64 * 1024};
};

// The store: tokens, then groups (groups go first when it is destroyed).
class DCALC_LIBERTY_DB_MGR : public DCALC_LIBERTY_TOKEN_COLLECTION, public DCALC_LIBERTY_STRING_COLLECTION {
  public:
    DCALC_LIBERTY_DB_MGR() = default;

    // Reads stored tree text and resolves its references; true (malformed
    // text is an internal error). A manager takes stored text once.
    bool parse_verilog_output(std::istream& in);
    bool load_parsed_verilog(std::string& text);
    // Reads stored tree text from a file; false (with "Could not open file:
    // %s\n") when it cannot be opened.
    bool parse_file(const char* file_name);
    // Writes the indented listing of every group; false when the file cannot
    // be written whole, with the system's reason in `failure` when given.
    bool dump_to_file(const char* file_name, std::string* failure = nullptr) const;

    // Bus bit-blasting and spaced token names. The roots marked true in
    // `unchanged_roots` are known to hold nothing either would change (a
    // caller that scanned them when they were read) and are not walked.
    bool populate_spaced_token_name(const char* attribute_name, const std::vector<bool>& unchanged_roots = {});
    bool bit_blast_and_expand_buses(const std::vector<bool>& unchanged_roots = {});
    // The walks behind them, from one root: the parents of the groups to
    // split, and the buses with bus-level timing groups.
    bool populate_spaced_token_name_helper(const char* name, DCALC_LIBERTY_LEAF_STRING* root,
                                           std::vector<DCALC_LIBERTY_LEAF_STRING*>& parents);
    bool find_bit_blasting_and_timing_bus_leafs(DCALC_LIBERTY_LEAF_STRING* root,
                                                std::vector<DCALC_LIBERTY_LEAF_STRING*>& blast_parents,
                                                std::vector<DCALC_LIBERTY_LEAF_STRING*>& timing_buses);

    // The file a root group was read from (the Liberty reader records it);
    // "" for a root of stored text or one not recorded.
    void set_root_file(const DCALC_LIBERTY_LEAF_STRING* root, const std::string& file);
    const char* root_file(const DCALC_LIBERTY_LEAF_STRING* root) const;

  private:
    // Reads stored tree text from `in` or, when `in` is null, the `size`
    // bytes at `text` where they lie.
    bool read_stored_text(std::istream* in, const char* text, std::size_t size, const char* source,
                          const DCALC_CUSTOM_BUFFER* buffer = nullptr);
    // Adds `groups` groups of the expansions to `counter` (the groups made,
    // or those planned), for `group` under `parent` of `root`; past
    // DCALC_LIBERTY_MAX_EXPANDED_GROUPS in all, the read error of the root's file.
    void count_expanded_groups(std::size_t& counter, std::size_t groups, const DCALC_LIBERTY_LEAF_STRING* root,
                               const DCALC_LIBERTY_LEAF_STRING* parent, const DCALC_LIBERTY_LEAF_STRING* group) const;

    std::vector<std::pair<const DCALC_LIBERTY_LEAF_STRING*, std::string>> m_root_files;
    std::size_t m_expanded_groups = 0;
};

// Bus bit ranges in pin names, ‹D[7:0]›: a word of letters, digits and '_'
// just before "[", then two decimal bounds. A range spans at most
// DCALC_LIBERTY_MAX_BUS_BITS bits, as a Verilog bus does: the expansion makes
// one group per bit, so a wider one is refused before anything is made.
constexpr std::int64_t DCALC_LIBERTY_MAX_BUS_BITS = std::int64_t(1) << 20;
// The most groups the spaced-name splits and the bus expansion of one
// manager make in all: split groups share their sub-groups, so a list of n
// names over a timing group whose related pin spans w bits makes n * w
// groups, more than the file's size can bound.
constexpr std::size_t DCALC_LIBERTY_MAX_EXPANDED_GROUPS = std::size_t(1) << 22;
struct DCALC_LIBERTY_BIT_RANGE {
    std::string_view m_text;  // the whole range, word to "]"
    std::string_view m_word;
    std::int64_t m_first = 0;  // both bounds, each saturated at INT64_MAX
    std::int64_t m_last = 0;
};
// The first range of `text` at or after `from` (as the regular expression
// "(\w+)\[(\d+):(\d+)\]" finds it, in one linear pass); false without one.
// `next` is where a search for the next one starts.
bool dcalc_liberty_find_bit_range(std::string_view text, std::size_t from, DCALC_LIBERTY_BIT_RANGE& range,
                                  std::size_t& next);
// Whether both bounds fit a 32-bit signed integer; a range that does not is
// left as written by the expansion.
bool dcalc_liberty_bit_range_fits(const DCALC_LIBERTY_BIT_RANGE& range);
// Why a range whose bounds fit is refused (it spans more than
// DCALC_LIBERTY_MAX_BUS_BITS bits); "" when it is not.
std::string dcalc_liberty_bit_range_error(const DCALC_LIBERTY_BIT_RANGE& range);
// The error of the first range of `text` that is refused, or "".
std::string dcalc_liberty_bus_ranges_error(std::string_view text);

// `text` (a refusal that quotes values of a library), with a note that
// "GS" stands for an empty value when it quotes that word: the reader
// holds an attribute or group given nothing, or "", as its value or name
// as "GS".
std::string dcalc_liberty_note_empty_value(std::string text);

// A depth-first, pre-order position in the tree of a manager.
class DCALC_LIBERTY_DFS_ITERATOR {
  public:
    explicit DCALC_LIBERTY_DFS_ITERATOR(const DCALC_LIBERTY_DB_MGR& mgr);

    bool at_end() const { return m_root >= m_mgr->m_roots.size(); }
    // The group the walk stands on; not at the end.
    const DCALC_LIBERTY_LEAF_STRING* current_group() const;
    // The keyword of the current group (null on a root group).
    const DCALC_LIBERTY_TOKEN* current_key() const;
    // The number of groups enclosing the current one (0 on a root).
    std::size_t depth() const { return m_stack.size(); }
    void advance();

    // Whether the current group or an enclosing one has the attribute.
    bool exists(const char* name) const;
    // The lookup entry of the innermost group that has the attribute, else
    // the root group's `get_leaf`.
    const DCALC_LIBERTY_LEAF_STRING& operator[](const char* name) const;

    // The single value of the attribute in scope (as `get_only_leaf` of
    // `operator[]`, whose internal error an absent one stays); values that
    // conflict are the read error naming the file and the group path.
    const DCALC_LIBERTY_TOKEN* value(const char* name) const;
    // The numbers of the attribute in scope: number `index` of its single
    // value, or all of them. A value that holds no such number (a text, an
    // index past the list) is the read error naming the file and the group
    // path of the value, with the token's own conversion text.
    float float_value(const char* name, int index) const;
    std::vector<float> float_array(const char* name) const;

    // The Liberty file of the root walked ("" when none is recorded).
    const char* file() const;
    // The groups from the file's top-level group down to the current one
    // (only down to the innermost one holding attribute `name`, when given
    // and in scope): "library (l) / cell (INV1) / pin (Y) / timing (A)". A
    // group shows its name; a timing group its related pin.
    std::string group_path(const char* name = nullptr) const;
    // Posts the read error of a value of attribute `name` (may be null) in
    // scope: the file, line 0 and `reason` followed by the group path; throws
    // MSG_READ_ERROR_EXCEPTION (dcalc_read_failed).
    [[noreturn]] void value_failed(const std::string& reason, const char* name = nullptr) const;

  private:
    std::vector<std::pair<const DCALC_LIBERTY_LEAF_STRING*, std::size_t>> m_stack;
    std::size_t m_root = 0;
    const DCALC_LIBERTY_DB_MGR* m_mgr;
    const DCALC_LIBERTY_TOKEN* m_gs_token;
};
