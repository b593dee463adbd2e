// The Liberty database's own text forms: reading stored tree text (from a
// stream, a string or a file) with its references, and the indented listing.
//
// Stored tree text holds one group per line:
//     {_KEY_=top}{u1={inv}}        a group named "top" whose child u1 is the group named "inv"
//     {_KEY_=inv}{cell=INV1}       a group named "inv" with one attribute
//     {design={top}}               an unnamed group: a root
// Only '{', '}' and '=' are special; every other run of bytes is a token as
// it stands (blanks included). '#' starts a comment to the end of the line.
//
// Bounds: a run of bytes between special bytes is at most 1 MiB, a line at
// most 1 GiB (a module's line of references to its instances and edges can
// be long); a longer one, a NUL byte, a line that opens more groups than it
// closes (a text cut short), a file that is not a regular one and malformed
// text are refused with the read error naming the source and the
// line (dcalc_read_failed), and the store keeps nothing of the read.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <memory>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ddb/dcalc/dcalc_custom_buffer.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_liberty_db";

// Read once at load: sort the stored-text lines before reading them.
const bool s_sort_verilog = cfg_is_on("dcalc_sort_verilog", false);

// The source named in read errors of text that comes from no file.
constexpr const char* STORED_TEXT = "stored text";

// The longest run of bytes between two special bytes, and the longest line.
constexpr std::size_t LONGEST_RUN = std::size_t{1} << 20;
constexpr std::size_t LONGEST_LINE = std::size_t{1} << 30;

bool is_special(char c) { return c == '{' || c == '}' || c == '='; }

// Whether the `length` bytes at `line` hold a run of more than LONGEST_RUN
// bytes without a special byte.
bool has_long_run(const char* line, std::size_t length) {
    std::size_t run = 0;
    for (const char* p = line; p != line + length; ++p) {
        run = is_special(*p) ? 0 : run + 1;
        if (run > LONGEST_RUN) return true;
    }
    return false;
}

char first_byte(const DCALC_LIBERTY_TOKEN* token) { return token->c_str()[0]; }

// The lines of the `size` bytes at `text` that are not keyed by a number:
// all but those that start "{_KEY_=" and a run of the bytes of numbers
// ("{_KEY_=e12}").
std::size_t named_lines(const char* text, std::size_t size) {
    constexpr std::string_view key = "{_KEY_=";
    auto number_byte = [](char c) { return (c >= '0' && c <= '9') || c == 'e' || c == 'E' || c == '.' || c == '-'; };
    const char* const end = text + size;
    std::size_t lines = 0;
    for (const char* p = text; p < end;) {
        const char* line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (line_end == nullptr) line_end = end;
        const char* q = p + key.size();
        bool numbered =
            static_cast<std::size_t>(line_end - p) > key.size() && std::memcmp(p, key.data(), key.size()) == 0;
        for (; numbered && q < line_end && *q != '}'; ++q) numbered = number_byte(*q);
        lines += numbered && q < line_end ? 0 : 1;
        p = line_end + 1;
    }
    return lines;
}

}  // namespace

// ---------------------------------------------------------------- tokenising and groups

// The text tokens of short runs met lately in one read, by the run's bytes
// themselves: a direct-mapped table whose slot holds the bytes of a run of
// at most 16 (zero-padded: a run holds no NUL, so the padding tells the
// length) and its token. A netlist's lines repeat a few keywords and the
// names of the lines just before, which the table answers without hashing
// the text or probing the store's table of all names. Only text tokens are
// kept: a numeric run is a new token per mention.
class DCALC_LIBERTY_RECENT_TOKENS {
  public:
    static constexpr std::size_t LONGEST = 16;

    // The two words of the `length` (1 to LONGEST) bytes at `text`, of
    // which LONGEST may be read.
    static void key(const char* text, std::size_t length, std::uint64_t& low, std::uint64_t& high) {
        std::memcpy(&low, text, 8);
        std::memcpy(&high, text + 8, 8);
        if constexpr (std::endian::native == std::endian::little) {
            if (length < 8) {
                low &= (std::uint64_t{1} << (8 * length)) - 1;
                high = 0;
            } else if (length < 16) {
                high &= (std::uint64_t{1} << (8 * (length - 8))) - 1;
            }
        } else {
            unsigned char bytes[LONGEST] = {};
            std::memcpy(bytes, text, length);
            std::memcpy(&low, bytes, 8);
            std::memcpy(&high, bytes + 8, 8);
        }
    }

    const DCALC_LIBERTY_TOKEN* find(std::uint64_t low, std::uint64_t high) const {
        const SLOT& slot = m_slots[home(low, high)];
        return slot.m_low == low && slot.m_high == high ? slot.m_token : nullptr;
    }
    void keep(std::uint64_t low, std::uint64_t high, const DCALC_LIBERTY_TOKEN* token) {
        m_slots[home(low, high)] = {low, high, token};
    }

  private:
    static constexpr unsigned BITS = 11;
    struct SLOT {
        std::uint64_t m_low = 0;
        std::uint64_t m_high = 0;
        const DCALC_LIBERTY_TOKEN* m_token = nullptr;
    };
    static std::size_t home(std::uint64_t low, std::uint64_t high) {
        return static_cast<std::size_t>(((low ^ (high * 0xC2B2AE3D27D4EB4Fu)) * 0x9E3779B97F4A7C15u) >> (64 - BITS));
    }

    SLOT m_slots[std::size_t{1} << BITS];
};

namespace {

// The first of the bytes '\n', '#' and NUL in [p, end), or `end`: what ends
// a line of stored text (or, for NUL, the read).
const char* find_line_end(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i line_end = _mm_set1_epi8('\n');
    const __m128i comment = _mm_set1_epi8('#');
    const __m128i nul = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, line_end), _mm_cmpeq_epi8(bytes, comment)),
                                          _mm_cmpeq_epi8(bytes, nul));
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; p != end; ++p)
        if (*p == '\n' || *p == '#' || *p == '\0') return p;
    return end;
}

// The positions of the operator bytes '{', '}' and '=' among the 16 bytes
// at `p`, one bit each.
#if defined(__SSE2__)
unsigned operator_mask(const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('{')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('}'))),
                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('=')));
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

}  // namespace

// Splits `length` NUL-free bytes into tokens (see `parse_string`). The
// operator bytes are found 16 at a time. A run of a text token kept in
// `recent` takes that token at once; the other runs are handled in batches:
// the runs of a batch are hashed first, each hash asking the processor for
// the table slot its lookup will read, and only then looked up, so that the
// lookups (of a table far larger than the caches when a netlist has many
// names) find their slots arriving rather than each waiting in turn. Every
// run becomes the token that `create_token` gives for it, in line order, so
// a failing run leaves the tokens before it, as the first failure of
// `create_token` does.
bool DCALC_LIBERTY_TOKEN_COLLECTION::split_line(const char* line, std::size_t length,
                                                std::vector<const DCALC_LIBERTY_TOKEN*>& tokens, std::string& error,
                                                DCALC_LIBERTY_RECENT_TOKENS* recent) {
    struct RUN {
        std::size_t m_index;  // of its place in `tokens`
        const char* m_text;
        std::size_t m_length;
        std::uint64_t m_hash;
        std::uint64_t m_low, m_high;  // its key in `recent`, when short enough
    };
    constexpr std::size_t BATCH = 64;
    RUN runs[BATCH];
    std::size_t count = 0;
    auto flush = [&]() {
        for (std::size_t k = 0; k < count; ++k) {
            const RUN& r = runs[k];
            bool numeric = true;
            for (std::size_t j = 0; j < r.m_length && numeric; ++j)
                numeric = m_number_chars[static_cast<unsigned char>(r.m_text[j])];
            const DCALC_LIBERTY_TOKEN* token = nullptr;
            if (numeric) {
                token = create_token(r.m_text, r.m_length, error);
                if (token == nullptr) {
                    tokens.resize(r.m_index);
                    return false;
                }
            } else {
                token = create_text_token(r.m_text, r.m_length, r.m_hash);
                if (recent != nullptr && r.m_length <= DCALC_LIBERTY_RECENT_TOKENS::LONGEST)
                    recent->keep(r.m_low, r.m_high, token);
            }
            tokens[r.m_index] = token;
        }
        count = 0;
        return true;
    };
    const char* const end = line + length;
    const char* run = line;  // the start of the run being read
    // The run before the operator at `at`, then the operator (inlined at
    // both of its calls: it runs once for every operator byte).
    auto take = [&](const char* at) __attribute__((always_inline)) {
        if (at != run) {
            const auto run_length = static_cast<std::size_t>(at - run);
            std::uint64_t low = 0;
            std::uint64_t high = 0;
            if (recent != nullptr && run_length <= DCALC_LIBERTY_RECENT_TOKENS::LONGEST) {
                DCALC_LIBERTY_RECENT_TOKENS::key(run, run_length, low, high);
                if (const DCALC_LIBERTY_TOKEN* token = recent->find(low, high)) {
                    tokens.push_back(token);
                    tokens.push_back(m_op_tokens[static_cast<unsigned char>(*at)]);
                    run = at + 1;
                    return true;
                }
            }
            const std::uint64_t hash = DCALC_LIBERTY_TOKEN_TABLE::text_hash(run, run_length);
            m_token_hash.prefetch(hash);
            runs[count++] = {tokens.size(), run, run_length, hash, low, high};
            tokens.push_back(nullptr);
        }
        tokens.push_back(m_op_tokens[static_cast<unsigned char>(*at)]);
        run = at + 1;
        return count < BATCH || flush();
    };
    const char* p = line;
#if defined(__SSE2__)
    // The operator bytes are the bytes that have an operator token.
    for (; end - p >= 16; p += 16)
        for (unsigned mask = operator_mask(p); mask != 0; mask &= mask - 1)
            if (!take(p + __builtin_ctz(mask))) return false;
#endif
    for (; p != end; ++p)
        if (m_op_tokens[static_cast<unsigned char>(*p)] != nullptr && !take(p)) return false;
    return flush();
}

bool DCALC_LIBERTY_TOKEN_COLLECTION::parse_string(const char* line, std::vector<const DCALC_LIBERTY_TOKEN*>& tokens) {
    std::string error;
    if (!tokenise(line, tokens, error)) MSG_INTERNAL_ERROR::report(error, "DCALC", UNIT, __LINE__);
    return true;
}

bool DCALC_LIBERTY_TOKEN_COLLECTION::tokenise(const char* line, std::vector<const DCALC_LIBERTY_TOKEN*>& tokens,
                                              std::string& error) {
    return split_line(line, std::strlen(line), tokens, error, nullptr);
}

void DCALC_LIBERTY_STRING_COLLECTION::read_failure(const std::string& reason) const {
    if (m_read_source != nullptr) dcalc_read_failed(m_read_source, m_read_line, reason);
    MSG_INTERNAL_ERROR::report(reason, "DCALC", UNIT, __LINE__);
}

void DCALC_LIBERTY_STRING_COLLECTION::parse_ie(const std::vector<const DCALC_LIBERTY_TOKEN*>& tokens, int index,
                                               std::string message) const {
    const char* at = index >= 0 && static_cast<std::size_t>(index) < tokens.size() ? tokens[index]->c_str() : "";
    std::printf("Parsing error at token %s (index %d) while trying to parse the following line\n", at, index);
    for (const DCALC_LIBERTY_TOKEN* token : tokens) std::printf("%s ", token->c_str());
    std::printf("\n%s\n", message.c_str());
    std::fflush(stdout);
    if (m_read_source != nullptr) dcalc_read_failed(m_read_source, m_read_line, message);
    MSG_INTERNAL_ERROR::report("Encountered parsing Error\n", "DCALC", UNIT, __LINE__);
}

namespace {

// A group still open on a line: the key under which it sits in its parent,
// and its entries so far. The frames are kept from line to line (depth by
// depth) by the reader, so that their entry lists keep their room.
struct GROUP_FRAME {
    const DCALC_LIBERTY_TOKEN* m_key = nullptr;
    std::vector<DCALC_LIBERTY_KEY_VALUE> m_key_values;
    std::vector<DCALC_LIBERTY_KEY_CHILD> m_children;
};

void open_frame(std::vector<GROUP_FRAME>& frames, std::size_t depth, const DCALC_LIBERTY_TOKEN* key) {
    if (depth == frames.size()) frames.emplace_back();
    GROUP_FRAME& frame = frames[depth];
    frame.m_key = key;
    frame.m_key_values.clear();
    frame.m_children.clear();
}

// Where a walk over the tokens of a line stands between two stretches of it:
// depth of the innermost open group, whose frames hold the entries so far.
struct GROUP_WALK {
    std::size_t m_depth = 0;
    bool m_started = false;
};

// Builds the group of a tokenised line, from the token at `i` (see
// DCALC_LIBERTY_STRING_COLLECTION::parse_string); `is_op(token, c)` tells
// whether a token is the operator `c`. The groups open on the line,
// innermost last, are frames on the heap rather than calls on the stack, so
// that no depth of nesting can overflow it; a nested group is made when it
// ends, before the group that holds it. With `last` false the tokens are a
// stretch of the line only: the walk stops where the next step could depend on
// tokens not given yet (null; `i` is the first token not used, `walk` where
// it stands) and goes on when called with the tokens that follow; with
// `last` it runs to the line's group, and `i` ends at the token after it.
template <class IS_OP>
DCALC_LIBERTY_LEAF_STRING* walk_groups(DCALC_LIBERTY_STRING_COLLECTION& store,
                                       const std::vector<const DCALC_LIBERTY_TOKEN*>& tokens, int& i,
                                       std::vector<GROUP_FRAME>& frames, GROUP_WALK& walk, bool last, IS_OP&& is_op) {
    const int n = static_cast<int>(tokens.size());
    // A position beyond the end of the line is neither '{' nor '}'.
    auto is = [&](int j, char c) { return j < n && is_op(tokens[j], c); };
    if (!walk.m_started) {
        open_frame(frames, 0, nullptr);
        walk = {0, true};
    }
    std::size_t& depth = walk.m_depth;
    for (;;) {
        // A step reads or passes at most seven tokens from `i`.
        if (!last && i + 7 > n) return nullptr;
        if (!(i + 4 < n) || is(i, '}')) {
            GROUP_FRAME& frame = frames[depth];
            DCALC_LIBERTY_LEAF_STRING* group = store.create_string(frame.m_key_values, frame.m_children);
            if (depth == 0) {
                walk.m_started = false;
                return group;
            }
            const DCALC_LIBERTY_TOKEN* key = frame.m_key;
            --depth;
            frames[depth].m_children.push_back({key, group, nullptr, false});
            i = i + 1;
            continue;
        }
        if (!is(i, '{')) store.parse_ie(tokens, i, "Expecting '{' operator");
        if (!is(i + 2, '=')) store.parse_ie(tokens, i + 2, "Expecting '=' operator");
        const DCALC_LIBERTY_TOKEN* key = tokens[i + 1];
        if (!is(i + 3, '{')) {
            if (!is(i + 4, '}')) store.parse_ie(tokens, i + 4, "Expecting '}' operator");
            frames[depth].m_key_values.push_back({key, tokens[i + 3]});
            i += 5;
        } else if (is(i + 5, '}')) {
            frames[depth].m_children.push_back({key, nullptr, tokens[i + 4], false});
            i += 7;
        } else {
            open_frame(frames, ++depth, key);
            i += 3;
        }
    }
}

template <class IS_OP>
DCALC_LIBERTY_LEAF_STRING* build_groups(DCALC_LIBERTY_STRING_COLLECTION& store,
                                        const std::vector<const DCALC_LIBERTY_TOKEN*>& tokens, int& position, int start,
                                        std::vector<GROUP_FRAME>& frames, IS_OP&& is_op) {
    GROUP_WALK walk;
    position = start;
    return walk_groups(store, tokens, position, frames, walk, true, is_op);
}

// A line longer than this is read in stretches of about this many bytes (see
// reserve_children).
constexpr std::size_t LONG_LINE = 64 * 1024;

// Makes room in the outermost frame for the entries of the `length` bytes
// at `line`, from the count of their '{' (an entry takes at least two): room
// made at once is room touched only as far as it is used, where growing by
// doubling would touch (and copy) each smaller list before it. A whole
// netlist's line of references makes a list of megabytes; its tokens, a few
// times larger still, are made and used a stretch of the line at a time.
void reserve_children(const char* line, std::size_t length, std::vector<GROUP_FRAME>& frames) {
    const auto opens = static_cast<std::size_t>(std::count(line, line + length, '{'));
    if (frames.empty()) frames.emplace_back();
    frames[0].m_children.reserve(opens / 2);
}

}  // namespace

DCALC_LIBERTY_LEAF_STRING* DCALC_LIBERTY_STRING_COLLECTION::parse_string(
    const std::vector<const DCALC_LIBERTY_TOKEN*>& tokens, int& position, int start) {
    std::vector<GROUP_FRAME> frames;
    return build_groups(*this, tokens, position, start, frames,
                        [](const DCALC_LIBERTY_TOKEN* token, char c) { return first_byte(token) == c; });
}

namespace {

// The keyed groups by the texts of their names, with a later group of a
// name replacing an earlier one: open addressing with linear probing over a
// power-of-two array at most three quarters full, each slot keeping the text hash
// (DCALC_LIBERTY_TOKEN_TABLE's) of its name, so that texts are compared only
// when the hashes agree. A numeric name is a new token per mention, so the
// token alone cannot be the key.
class NAME_TABLE {
  public:
    explicit NAME_TABLE(std::size_t names) {
        std::size_t slots = 16;
        while (3 * slots < 4 * names) slots *= 2;
        m_slots.resize(slots);
        for (std::size_t n = slots; n > 1; n >>= 1) --m_shift;
    }

    static std::uint64_t hash(const DCALC_LIBERTY_TOKEN* name) {
        const std::string& text = name->get_string();
        return DCALC_LIBERTY_TOKEN_TABLE::text_hash(text.data(), text.size());
    }
    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&m_slots[home(hash)]); }

    void assign(const DCALC_LIBERTY_TOKEN* name, std::uint64_t hash, DCALC_LIBERTY_LEAF_STRING* group) {
        SLOT& slot = probe(name, hash);
        slot = {hash, name, group};
    }
    DCALC_LIBERTY_LEAF_STRING* find(const DCALC_LIBERTY_TOKEN* name, std::uint64_t hash) {
        return probe(name, hash).m_group;
    }

  private:
    struct SLOT {
        std::uint64_t m_hash = 0;
        const DCALC_LIBERTY_TOKEN* m_name = nullptr;
        DCALC_LIBERTY_LEAF_STRING* m_group = nullptr;
    };
    std::size_t home(std::uint64_t hash) const {
        return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15u) >> m_shift);
    }
    // The slot of the name, or the empty slot where it would go.
    SLOT& probe(const DCALC_LIBERTY_TOKEN* name, std::uint64_t hash) {
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = home(hash);; i = (i + 1) & mask) {
            SLOT& slot = m_slots[i];
            if (slot.m_name == nullptr) return slot;
            if (slot.m_hash == hash && (slot.m_name == name || slot.m_name->get_string() == name->get_string()))
                return slot;
        }
    }

    std::vector<SLOT> m_slots;
    unsigned m_shift = 64;
};

// Where each group of a list stands in it, by its address: the groups made
// one after another sit side by side in the store's blocks of slots, so the
// list is cut into runs of adjacent groups, which are sorted by address and
// searched (far less time and memory than a hash of every group).
class GROUP_INDEX {
  public:
    static constexpr std::size_t NONE = static_cast<std::size_t>(-1);

    explicit GROUP_INDEX(const DCALC_LIBERTY_GROUP_LIST& groups) {
        for (std::size_t i = 0; i < groups.size(); ++i) {
            const auto at = reinterpret_cast<std::uintptr_t>(groups[i]);
            if (!m_runs.empty() && m_runs.back().m_first + m_runs.back().m_count * GROUP == at)
                ++m_runs.back().m_count;
            else
                m_runs.push_back({at, 1, i});
        }
        std::sort(m_runs.begin(), m_runs.end(), [](const RUN& a, const RUN& b) { return a.m_first < b.m_first; });
    }

    // The position of `group` in the list, or NONE.
    std::size_t find(const DCALC_LIBERTY_LEAF_STRING* group) {
        const auto at = reinterpret_cast<std::uintptr_t>(group);
        if (m_last < m_runs.size() && holds(m_runs[m_last], at)) return index(m_runs[m_last], at);
        auto it = std::upper_bound(m_runs.begin(), m_runs.end(), at,
                                   [](std::uintptr_t a, const RUN& run) { return a < run.m_first; });
        if (it == m_runs.begin()) return NONE;
        --it;
        if (!holds(*it, at)) return NONE;
        m_last = static_cast<std::size_t>(it - m_runs.begin());
        return index(*it, at);
    }

  private:
    static constexpr std::size_t GROUP = sizeof(DCALC_LIBERTY_LEAF_STRING);
    struct RUN {
        std::uintptr_t m_first;  // the address of its first group
        std::size_t m_count;
        std::size_t m_index;  // of its first group in the list
    };
    static bool holds(const RUN& run, std::uintptr_t at) {
        return at >= run.m_first && at - run.m_first < run.m_count * GROUP && (at - run.m_first) % GROUP == 0;
    }
    static std::size_t index(const RUN& run, std::uintptr_t at) { return run.m_index + (at - run.m_first) / GROUP; }

    std::vector<RUN> m_runs;
    std::size_t m_last = 0;
};

bool is_key_name(const DCALC_LIBERTY_TOKEN* key) {
    const std::string& text = key->get_string();
    return text.size() == 5 && std::memcmp(text.data(), "_KEY_", 5) == 0;
}

}  // namespace

bool DCALC_LIBERTY_STRING_COLLECTION::resolve_hierarchies() {
    // The keyed groups, in order, and the roots.
    std::vector<std::pair<const DCALC_LIBERTY_TOKEN*, DCALC_LIBERTY_LEAF_STRING*>> keyed;
    // Room for every group at once: touched only as far as it is used (a
    // list grown by doubling touches and copies each smaller list first).
    keyed.reserve(m_strings.size());
    m_roots.reserve(m_roots.size() + m_strings.size());
    const DCALC_LIBERTY_TOKEN* key_token = nullptr;  // the last key found to be "_KEY_"
    for (DCALC_LIBERTY_LEAF_STRING* group : m_strings) {
        const DCALC_LIBERTY_TOKEN* name = nullptr;
        for (const DCALC_LIBERTY_KEY_VALUE& kv : group->m_key_values) {
            if (kv.m_key != key_token) {
                if (!is_key_name(kv.m_key)) continue;
                key_token = kv.m_key;
            }
            if (name != nullptr) {
                std::string text;
                group->get_string(text);
                read_failure("Duplicate Key Definitions in string " + text);
            }
            name = kv.m_value;
        }
        if (name == nullptr)
            m_roots.push_back(group);
        else
            keyed.emplace_back(name, group);
    }

    // Filing and lookups hash a few names ahead, asking for each one's slot
    // before it is needed (and for the name's token further ahead still);
    // the hashes wait in a ring of twice that many.
    constexpr std::size_t AHEAD = 8;
    constexpr std::size_t RING = 2 * AHEAD;
    NAME_TABLE references(keyed.size());
    {
        std::uint64_t hashes[RING];
        for (std::size_t i = 0; i < keyed.size() + AHEAD; ++i) {
            if (i + AHEAD < keyed.size()) __builtin_prefetch(keyed[i + AHEAD].first);
            if (i < keyed.size()) {
                hashes[i % RING] = NAME_TABLE::hash(keyed[i].first);
                references.prefetch(hashes[i % RING]);
            }
            if (i >= AHEAD) {
                const std::size_t k = i - AHEAD;
                references.assign(keyed[k].first, hashes[k % RING], keyed[k].second);
            }
        }
    }

    // Linking also looks for an entry that leads to a group made no earlier
    // than its own: without one, every entry leads to an earlier group, so
    // no walk can come back to where it was and there is no cycle to look
    // for.
    GROUP_INDEX index(m_strings);
    bool forward = false;
    for (std::size_t at = 0; at < m_strings.size(); ++at) {
        auto& children = m_strings[at]->m_children;
        const std::size_t count = children.size();
        if (count == 0) continue;
        std::uint64_t hashes[RING];
        for (std::size_t i = 0; i < count + AHEAD; ++i) {
            if (i + AHEAD < count && children[i + AHEAD].m_reference != nullptr)
                __builtin_prefetch(children[i + AHEAD].m_reference);
            if (i < count && children[i].m_reference != nullptr) {
                hashes[i % RING] = NAME_TABLE::hash(children[i].m_reference);
                references.prefetch(hashes[i % RING]);
            }
            if (i < AHEAD) continue;
            DCALC_LIBERTY_KEY_CHILD& child = children[i - AHEAD];
            if (child.m_reference != nullptr) {
                DCALC_LIBERTY_LEAF_STRING* found = references.find(child.m_reference, hashes[(i - AHEAD) % RING]);
                if (found == nullptr) read_failure("iter != references.end()");
                // The reference stays set: a group is linked once, and a second
                // read into the same manager finds its links made. That is
                // the caller's fault, not the text's: a broken invariant.
                if (child.m_value != nullptr) MSG_INTERNAL_ERROR::report("m_value == NULL", "DCALC", UNIT, __LINE__);
                child.m_value = found;
            }
            if (child.m_value != nullptr && !forward) {
                const std::size_t to = index.find(child.m_value);
                forward = to == GROUP_INDEX::NONE || to >= at;
            }
        }
    }
    if (!forward) return true;

    // A reference that leads back to its own group would make every walk of
    // the tree endless: refuse it here, where the names are known.
    enum : unsigned char { UNSEEN, OPEN, DONE };
    std::vector<unsigned char> state(m_strings.size(), UNSEEN);
    std::unordered_map<const DCALC_LIBERTY_LEAF_STRING*, unsigned char> outside;  // children not in m_strings
    auto state_of = [&](const DCALC_LIBERTY_LEAF_STRING* group) -> unsigned char& {
        const std::size_t at = index.find(group);
        return at != GROUP_INDEX::NONE ? state[at] : outside[group];
    };
    struct STEP {
        const DCALC_LIBERTY_LEAF_STRING* m_group;
        std::size_t m_next;
        unsigned char* m_state;
    };
    std::vector<STEP> path;
    for (std::size_t start = 0; start < m_strings.size(); ++start) {
        if (state[start] != UNSEEN) continue;
        state[start] = OPEN;
        path.push_back({m_strings[start], 0, &state[start]});
        while (!path.empty()) {
            STEP& step = path.back();
            if (step.m_next == step.m_group->m_children.size()) {
                *step.m_state = DONE;
                path.pop_back();
                continue;
            }
            const DCALC_LIBERTY_KEY_CHILD& child = step.m_group->m_children[step.m_next++];
            if (child.m_value == nullptr) continue;
            unsigned char& seen = state_of(child.m_value);
            if (seen == OPEN)
                read_failure("Cyclic reference to " +
                             (child.m_reference != nullptr ? child.m_reference : child.m_key)->get_string());
            if (seen == UNSEEN) {
                seen = OPEN;
                path.push_back({child.m_value, 0, &seen});
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------- reading

bool DCALC_LIBERTY_DB_MGR::read_stored_text(std::istream* in, const char* text, std::size_t size, const char* source,
                                            const DCALC_CUSTOM_BUFFER* buffer) {
    const std::size_t strings_before = m_strings.size();
    const std::size_t roots_before = m_roots.size();
    m_read_source = source;
    try {
        // The text window, and the kept lines, have room for the LONGEST
        // bytes past their end that the table of recent tokens may read.
        constexpr std::size_t SLACK = DCALC_LIBERTY_RECENT_TOKENS::LONGEST;
        // Kept from line to line, so that their room is reused.
        std::vector<const DCALC_LIBERTY_TOKEN*> tokens;
        std::vector<GROUP_FRAME> frames;
        std::string error;
        auto recent = std::make_unique<DCALC_LIBERTY_RECENT_TOKENS>();
        std::vector<std::pair<std::string, int>> kept;  // sorted reading: line and its number
        std::string tail;                               // a line copied to have the slack after it
        // A line's tokens come from `tokenise` alone, so an operator is its
        // operator token.
        auto is_op = [this](const DCALC_LIBERTY_TOKEN* token, char c) {
            return token == m_op_tokens[static_cast<unsigned char>(c)];
        };
        auto handle = [&](const char* line, std::size_t length, int number) {
            m_read_line = number;
            if (length > LONGEST_RUN && has_long_run(line, length))
                read_failure("a run of more than " + std::to_string(LONGEST_RUN) + " bytes without '{', '}' or '='");
            tokens.clear();
            // A line that opens more groups than it closes was cut: its last
            // entries would read as empty groups.
            std::ptrdiff_t open = 0;
            auto count_open = [&](std::size_t from, std::size_t to) {
                for (std::size_t k = from; k < to; ++k)
                    open += is_op(tokens[k], '{') ? 1 : is_op(tokens[k], '}') ? -1 : 0;
            };
            if (length <= LONG_LINE) {
                if (!split_line(line, length, tokens, error, recent.get())) read_failure(error);
                int position = 0;
                build_groups(*this, tokens, position, 0, frames, is_op);
                count_open(0, tokens.size());
            } else {
                // Stretches of about LONG_LINE bytes, each ending at an operator
                // byte, so that no run is cut: the tokens of a stretch are
                // walked and let go before the next stretch is split. Once the
                // line's group is made, the rest is still split (for its
                // faults and its count of groups) but not walked.
                reserve_children(line, length, frames);
                GROUP_WALK walk;
                int at = 0;
                bool made = false;
                const char* const end = line + length;
                for (const char* stretch = line; stretch != end;) {
                    const char* cut =
                        stretch + std::min<std::size_t>(LONG_LINE, static_cast<std::size_t>(end - stretch));
                    while (cut != end && !is_special(cut[-1])) ++cut;
                    if (!split_line(stretch, static_cast<std::size_t>(cut - stretch), tokens, error, recent.get()))
                        read_failure(error);
                    stretch = cut;
                    if (!made) made = walk_groups(*this, tokens, at, frames, walk, stretch == end, is_op) != nullptr;
                    const std::size_t used = made ? tokens.size() : static_cast<std::size_t>(at);
                    count_open(0, used);
                    tokens.erase(tokens.begin(), tokens.begin() + static_cast<std::ptrdiff_t>(used));
                    at = 0;
                }
                if (!made) walk_groups(*this, tokens, at, frames, walk, true, is_op);
                count_open(0, tokens.size());
            }
            if (open > 0) read_failure("the line ends inside a group: it is cut short");
        };
        // `room` bytes may be read after the line.
        auto take = [&](const char* line, std::size_t length, int number, std::size_t room) {
            if (s_sort_verilog) {
                kept.emplace_back(std::string(line, length) + std::string(SLACK, '\0'), number);
            } else if (room < SLACK) {
                tail.assign(line, length);
                tail.append(SLACK, '\0');
                handle(tail.data(), length, number);
            } else {
                handle(line, length, number);
            }
        };

        int lines = 0;
        bool after_line_end = true;  // the text is empty so far, or the last byte read was '\n'
        bool skipping = false;       // inside a comment
        std::size_t begin = 0;       // the first byte not consumed
        std::size_t searched = 0;    // bytes from `begin` known to hold no line end
        // Handles the complete lines of the `filled` bytes at `data` from
        // `begin`, which `room` bytes past `filled` may be read after.
        auto consume = [&](const char* data, std::size_t filled, std::size_t room) {
            after_line_end = data[filled - 1] == '\n';
            while (begin < filled) {
                if (skipping) {
                    const void* next = std::memchr(data + begin, '\n', filled - begin);
                    if (next == nullptr) {
                        begin = filled;
                        break;
                    }
                    begin = static_cast<std::size_t>(static_cast<const char*>(next) - data) + 1;
                    skipping = false;
                    continue;
                }
                const char* const at = find_line_end(data + begin + searched, data + filled);
                if (at == data + filled) {
                    searched = filled - begin;
                    break;
                }
                if (*at == '\0') {
                    m_read_line = lines + 1;
                    read_failure("NUL byte in " + std::string(source) + " at line " + std::to_string(lines + 1));
                }
                ++lines;
                const auto length = static_cast<std::size_t>(at - (data + begin));
                if (length >= LONGEST_LINE) {
                    m_read_line = lines;
                    read_failure("line longer than " + std::to_string(LONGEST_LINE) + " bytes");
                }
                if (length != 0) take(data + begin, length, lines, static_cast<std::size_t>(data + filled - at) + room);
                skipping = *at == '#';
                begin = static_cast<std::size_t>(at - data) + 1;
                searched = 0;
            }
        };
        auto last_line = [&](const char* data, std::size_t filled, std::size_t room) {
            if (begin < filled) {
                ++lines;
                if (filled - begin >= LONGEST_LINE) {
                    m_read_line = lines;
                    read_failure("line longer than " + std::to_string(LONGEST_LINE) + " bytes");
                }
                take(data + begin, filled - begin, lines, room);
            } else if (after_line_end) {
                ++lines;
            }
        };

        if (in == nullptr) {
            // In place: every line is read where it lies but those whose
            // ends are too near the end of the text for the slack, which
            // are copied.
            // Room for the names, sized once from the text: a line keyed
            // by a name brings at most about two new names (its key and,
            // for an instance, the instance's own; an edge's names are met
            // before it), and a group keyed by a number, as every edge is,
            // none, so the table of names rarely grows while it is read.
            if (size != 0) {
                m_token_hash.reserve(m_token_hash.size() + 2 * named_lines(text, size) + 1);
                consume(text, size, 0);
            }
            last_line(text, size, 0);
        } else {
            // The text is read in large blocks into a window, whose complete
            // lines are handled where they lie; the part of a line that a
            // block cuts off moves to the window's start before the next
            // block (the window doubles when one line fills it).
            std::streambuf* const sb = in->rdbuf();
            std::size_t capacity = std::size_t{1} << 20;
            auto window = std::make_unique<char[]>(capacity + SLACK);
            std::size_t filled = 0;  // the end of the bytes read
            for (;;) {
                if (begin > 0) {
                    std::memmove(window.get(), window.get() + begin, filled - begin);
                    filled -= begin;
                    begin = 0;
                }
                if (filled == capacity) {
                    if (filled >= LONGEST_LINE) {
                        m_read_line = lines + 1;
                        read_failure("line longer than " + std::to_string(LONGEST_LINE) + " bytes");
                    }
                    auto wider = std::make_unique<char[]>(2 * capacity + SLACK);
                    std::memcpy(wider.get(), window.get(), filled);
                    window = std::move(wider);
                    capacity *= 2;
                }
                const std::streamsize got =
                    sb == nullptr ? 0
                                  : sb->sgetn(window.get() + filled, static_cast<std::streamsize>(capacity - filled));
                if (got <= 0) break;
                filled += static_cast<std::size_t>(got);
                consume(window.get(), filled, SLACK + capacity - filled);
            }
            if (buffer != nullptr && buffer->failed()) {
                m_read_line = lines + 1;
                read_failure(std::string("can't read file: ") + source);
            }
            last_line(window.get(), filled, SLACK + capacity - filled);
        }
        if (s_sort_verilog) {
            std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            for (const auto& [line, number] : kept) handle(line.data(), line.size() - SLACK, number);
        }
        std::printf("Processed %d lines of data\n", lines);
        std::fflush(stdout);
        m_read_line = lines;
        // The lists of the longest line (a module's references to all its
        // groups) go before the tables of the linking are made.
        std::vector<const DCALC_LIBERTY_TOKEN*>().swap(tokens);
        std::vector<GROUP_FRAME>().swap(frames);
        std::string().swap(tail);
        recent.reset();
        resolve_hierarchies();
    } catch (...) {
        truncate_strings(strings_before, roots_before);
        m_read_source = nullptr;
        throw;
    }
    m_read_source = nullptr;
    return true;
}

bool DCALC_LIBERTY_DB_MGR::parse_verilog_output(std::istream& in) {
    return read_stored_text(&in, nullptr, 0, STORED_TEXT);
}

bool DCALC_LIBERTY_DB_MGR::load_parsed_verilog(std::string& text) {
    return read_stored_text(nullptr, text.data(), text.size(), STORED_TEXT);
}

bool DCALC_LIBERTY_DB_MGR::parse_file(const char* file_name) {
    DCALC_CUSTOM_BUFFER buffer(file_name);
    if (!buffer.is_open()) {
        // What is there but cannot be read to an end (a folder, a FIFO, a
        // device) or at all is the read error; a missing file is said.
        if (buffer.open_status() == FIO_OPEN_STATUS::NOT_REGULAR || buffer.open_status() == FIO_OPEN_STATUS::UNREADABLE)
            dcalc_read_failed(file_name, 0, buffer.open_error());
        std::printf("Could not open file: %s\n", file_name == nullptr ? "" : file_name);
        std::fflush(stdout);
        return false;
    }
    std::istream in(&buffer);
    return read_stored_text(&in, nullptr, 0, file_name, &buffer);
}

// ---------------------------------------------------------------- listing

bool DCALC_LIBERTY_DB_MGR::dump_to_file(const char* file_name, std::string* failure) const {
    return dcalc_write_output_file(file_name == nullptr ? "" : file_name, failure, [this](std::FILE* out) {
        const DCALC_LIBERTY_TOKEN* gs = find_token("GS");
        std::string attributes;
        for (DCALC_LIBERTY_DFS_ITERATOR it(*this); !it.at_end(); it.advance()) {
            const DCALC_LIBERTY_LEAF_STRING* group = it.current_group();
            if (group == nullptr) continue;
            for (std::size_t tab = 0; tab < it.depth(); ++tab) std::fputc('\t', out);
            attributes.clear();
            group->get_string(attributes);
            const DCALC_LIBERTY_TOKEN* key = it.depth() == 0 ? gs : it.current_key();
            if (key != nullptr)
                std::fprintf(out, "%s: %s\n", key->c_str(), attributes.c_str());
            else
                std::fprintf(out, "%s\n", attributes.c_str());
        }
    });
}
