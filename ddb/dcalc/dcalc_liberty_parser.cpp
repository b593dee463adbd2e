// The Liberty file reader: rule tables, the byte scanner and the parse context.
#include "ddb/dcalc/dcalc_liberty_parser.h"

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ddb/dcalc/dcalc_msgs.h"
#include "ktl/ktl_zstream.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/fio_open.h"
#include "platform/fio/fio_text_file.h"
#include "platform/gen/gen_number.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_liberty_parser"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Read once at load: with it on, mode names, block attribute settings and
// pin names are not rewritten.
const bool s_compare_paths_check = cfg_is_on("dcalc_compare_paths_check", false);

bool ends_with_bz2(const char* name) {
    const std::string_view text(name);
    return text.size() >= 4 && text.substr(text.size() - 4) == ".bz2";
}

// The compression whose magic number `bytes` start with, or null: the two
// that the reader decompresses and two that it does not.
const char* compression_of(std::string_view bytes) {
    if (bytes.starts_with("\x1f\x8b")) return "gzip";
    // A bzip2 stream: its header, then a block's or the end's magic.
    if (bytes.size() >= 10 && bytes.starts_with("BZh") && bytes[3] >= '1' && bytes[3] <= '9' &&
        (bytes.substr(4, 6) == "\x31\x41\x59\x26\x53\x59" || bytes.substr(4, 6) == "\x17\x72\x45\x38\x50\x90"))
        return "bzip2";
    if (bytes.starts_with(std::string_view("\xfd"
                                           "7zXZ\0",
                                           6)))
        return "xz";
    if (bytes.starts_with("\x28\xb5\x2f\xfd")) return "zstd";
    return nullptr;
}

// What the reader takes, for the refusal of a compression it does not.
constexpr const char* READ_FORMS = "read_lib reads plain text, gzip, or bzip2 in a file whose name ends in \".bz2\"";

// The refusal of a file compressed in a way the reader does not decompress:
// `found` is what the file's first bytes are, `bzip2` whether its name makes
// the reader take it as bzip2.
std::string compression_refusal(std::string_view found, bool bzip2) {
    const std::string what = std::string(found) + "-compressed file";
    if (bzip2) return what + " named *.bz2: " + READ_FORMS + "; rename it";
    if (found == "bzip2") return what + ": " + READ_FORMS + "; name it *.bz2 or decompress it first";
    return what + ": " + READ_FORMS + "; decompress it first";
}

// The longest line, and the longest word, a Liberty file may hold: the
// limit of the line readers of outside files. Beyond it the read stops with
// its error instead of growing a buffer by the file's size.
constexpr std::size_t MAX_LINE_BYTES = FIO_TEXT_FILE::k_default_max_line_bytes;

// The bytes of an opened Liberty file, decompressed: gzip (zlib passes a
// plain file through) or, for names ending in ".bz2", bzip2. Owns the
// descriptor.
class LIBERTY_SOURCE {
  public:
    LIBERTY_SOURCE(int fd, bool bzip2) : m_bzip2(bzip2) { m_opened = bzip2 ? m_bz2.open(fd) : m_gz.open(fd); }

    bool opened() const { return m_opened; }
    // Up to `size` bytes; 0 at the end of the file or on a read error
    // (`failed` tells which: a damaged or truncated compressed file).
    std::size_t read(char* buffer, std::size_t size) {
        return m_bzip2 ? m_bz2.read(buffer, size) : m_gz.read(buffer, size);
    }
    bool failed() const { return m_bzip2 ? m_bz2.failed() : m_gz.failed(); }

  private:
    bool m_bzip2;
    bool m_opened = false;
    KTL_ZIFSTREAM m_gz;
    KTL_BZIP2_IFSTREAM m_bz2;
};

// A number of a text (the value of a float or float-array token) as the
// store keeps it: strtod narrowed to float, with what strtod did not take.
float stored_number(std::string_view element, std::size_t& used) {
    const GEN_NUMBER<double> number = gen_parse_number<double>(element, gen_number_rules_strtod());
    used = number.m_used;
    return static_cast<float>(number.m_value);
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The capacitance attributes of pins and the library's defaults that stand
// for them, whose values may not be negative, and the attributes that hold a
// table's numbers.
constexpr const char* CAPACITANCE_KEYS[] = {"capacitance",
                                            "rise_capacitance",
                                            "fall_capacitance",
                                            "rise_capacitance_range",
                                            "fall_capacitance_range",
                                            "default_input_pin_cap",
                                            "default_output_pin_cap",
                                            "default_inout_pin_cap"};
constexpr const char* TABLE_KEYS[] = {"values", "index_1", "index_2", "index_3"};
// The lengths of `keys` as bits (every key shorter than 32 bytes): a key of
// another length is none of them.
template <std::size_t N>
constexpr std::uint32_t key_sizes(const char* const (&keys)[N]) {
    std::uint32_t bits = 0;
    for (const char* key : keys) bits |= 1u << std::char_traits<char>::length(key);
    return bits;
}
constexpr std::uint32_t CAPACITANCE_KEY_SIZES = key_sizes(CAPACITANCE_KEYS);
constexpr std::uint32_t TABLE_KEY_SIZES = key_sizes(TABLE_KEYS);
// Those of every checked key: the lists' and "pin" and "related_pin".
constexpr std::uint32_t CHECKED_KEY_SIZES = CAPACITANCE_KEY_SIZES | TABLE_KEY_SIZES | (1u << 3) | (1u << 11);
// Whether a key of `size` bytes may be one of the keys of `sizes`.
constexpr bool has_key_size(std::uint32_t sizes, std::size_t size) { return size < 32 && ((sizes >> size) & 1u) != 0; }

// Why the value of attribute `name` is refused, or "": the first element of
// its text that is a number out of the float range (1e999, 1e39), a NaN or an
// infinity, or, for a capacitance, negative. `numeric`: the value is a number
// token (else only elements that are whole numbers count). Negative delays
// stay legal.
std::string number_error(const std::string& name, const DCALC_LIBERTY_TOKEN* value, bool numeric, bool capacitance,
                         std::size_t& at) {
    const std::string_view whole = value->get_string();
    std::string_view rest = whole;
    for (;;) {
        const std::size_t comma = rest.find(',');
        const std::string_view element = trimmed(rest.substr(0, comma));
        at = static_cast<std::size_t>(element.data() - whole.data());
        std::size_t used = 0;
        const float v = stored_number(element, used);
        if (!element.empty() && (numeric || used == element.size())) {
            if (std::isnan(v)) return name + " value " + std::string(element) + " is not a number";
            if (!std::isfinite(v)) return name + " value " + std::string(element) + " is out of the float range";
            if (v < 0.0f && capacitance) return name + " value " + std::string(element) + " is a negative capacitance";
        }
        if (comma == std::string_view::npos) return "";
        rest.remove_prefix(comma + 1);
    }
}

// A NUL byte is shown as the two characters "\0", so that it cannot cut the text.
std::string printable_byte(unsigned char c) {
    return c == 0 ? std::string("\\0") : std::string(1, static_cast<char>(c));
}

// The end of the run of bytes at [p, last) that are plain in `rules`.
const char* plain_run_end(const DCALC_PARSE_RULES& rules, const char* p, const char* last) {
#if defined(__SSE2__)
    if (rules.m_few_stops) {
        __m128i stops[DCALC_PARSE_RULES::STOPS];
        for (int i = 0; i < DCALC_PARSE_RULES::STOPS; ++i)
            stops[i] = _mm_set1_epi8(static_cast<char>(rules.m_stops[i]));
        for (; last - p >= 16; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i hit = _mm_cmpeq_epi8(bytes, stops[0]);
            for (int i = 1; i < DCALC_PARSE_RULES::STOPS; ++i) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, stops[i]));
            if (const int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#endif
    while (p < last && rules.m_plain[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// The end of the run of bytes at [p, last) that `rules` only ignore.
const char* skip_run_end(const DCALC_PARSE_RULES& rules, const char* p, const char* last) {
#if defined(__SSE2__)
    if (rules.m_few_skips) {
        __m128i skips[DCALC_PARSE_RULES::SKIPS];
        for (int i = 0; i < DCALC_PARSE_RULES::SKIPS; ++i)
            skips[i] = _mm_set1_epi8(static_cast<char>(rules.m_skips[i]));
        for (; last - p >= 16; p += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i hit = _mm_cmpeq_epi8(bytes, skips[0]);
            for (int i = 1; i < DCALC_PARSE_RULES::SKIPS; ++i) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(bytes, skips[i]));
            if (const int mask = _mm_movemask_epi8(hit) ^ 0xFFFF) return p + __builtin_ctz(static_cast<unsigned>(mask));
        }
    }
#endif
    while (p < last && rules.m_plain_skip[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

}  // namespace

// ---------------------------------------------------------------- rule sets

DCALC_PARSE_RULES::DCALC_PARSE_RULES(const char* name) : m_name(name) {
    std::fill(std::begin(m_ops), std::end(m_ops), PARSE_OP_CHAR_NONE);
    std::fill(std::begin(m_next_rules), std::end(m_next_rules), nullptr);
}

void DCALC_PARSE_RULES::set(const char* bytes, PARSE_OP_CHAR_ENUM op) {
    for (const char* p = bytes; *p != '\0'; ++p) m_ops[static_cast<unsigned char>(*p)] = op;
}

void DCALC_PARSE_RULES::set_plain() {
    for (int c = 0; c < 256; ++c) {
        const bool quiet = m_next_rules[c] == nullptr && !m_pop[c] && c != '/' && c != '*' && c != '\n';
        m_plain[c] = quiet && m_ops[c] == PARSE_OP_CHAR_NONE;
        m_plain_skip[c] = quiet && m_ops[c] == PARSE_OP_CHAR_SKIP;
    }
    // The bytes outside a set of plain bytes (the stops of its runs), or the
    // members of a set of ignored bytes, when they are few enough to list.
    auto list = [](const bool* in_set, bool members, unsigned char* out, int room) {
        int n = 0;
        for (int c = 0; c < 256; ++c) {
            if (in_set[c] != members) continue;
            if (n == room) return false;
            out[n++] = static_cast<unsigned char>(c);
        }
        for (int i = n; i < room; ++i) out[i] = out[0];
        return n != 0;
    };
    m_few_stops = list(m_plain, false, m_stops, STOPS);
    m_few_skips = list(m_plain_skip, true, m_skips, SKIPS);
}

// Every rule set refuses the NUL byte: a token is a C text, so a NUL inside
// one would cut it silently.
DCALC_LIB_BASE_PARSE_RULES::DCALC_LIB_BASE_PARSE_RULES() : DCALC_PARSE_RULES("liberty_rules") {
    set("\t\n\r \\\"", PARSE_OP_CHAR_SKIP);
    m_next_rules[static_cast<unsigned char>('"')] = &DCALC_LIB_STRING_PARSE_RULES::s_rules;
    set("(:", PARSE_OP_CHAR_SEPARATOR);
    m_next_rules[static_cast<unsigned char>('(')] = &DCALC_LIB_ATTR_PARSE_RULES::s_rules;
    set(")", PARSE_OP_CHAR_UNEXPECTED);
    set(";", PARSE_OP_CHAR_END_STATEMENT);
    set("{", PARSE_OP_CHAR_OPEN_GROUP);
    set("}", PARSE_OP_CHAR_CLOSE_GROUP);
    m_ops[0] = PARSE_OP_CHAR_UNEXPECTED;
    set_plain();
}

DCALC_LIB_STRING_PARSE_RULES::DCALC_LIB_STRING_PARSE_RULES() : DCALC_PARSE_RULES("string_rules") {
    set("\"\\", PARSE_OP_CHAR_SKIP);
    m_pop.set(static_cast<unsigned char>('"'));
    m_ops[0] = PARSE_OP_CHAR_UNEXPECTED;
    set_plain();
}

DCALC_LIB_ATTR_PARSE_RULES::DCALC_LIB_ATTR_PARSE_RULES() : DCALC_PARSE_RULES("attr_rules") {
    set("\t\n\r \\\"", PARSE_OP_CHAR_SKIP);
    m_next_rules[static_cast<unsigned char>('"')] = &DCALC_LIB_STRING_PARSE_RULES::s_rules;
    set(",)", PARSE_OP_CHAR_SEPARATOR);
    m_pop.set(static_cast<unsigned char>(')'));
    set("(:;{}", PARSE_OP_CHAR_UNEXPECTED);
    m_ops[0] = PARSE_OP_CHAR_UNEXPECTED;
    set_plain();
}

// The base set is made first; it only takes the addresses of the other two.
const DCALC_LIB_BASE_PARSE_RULES DCALC_LIB_BASE_PARSE_RULES::s_rules;
const DCALC_LIB_STRING_PARSE_RULES DCALC_LIB_STRING_PARSE_RULES::s_rules;
const DCALC_LIB_ATTR_PARSE_RULES DCALC_LIB_ATTR_PARSE_RULES::s_rules;

// ---------------------------------------------------------------- parse context

DCALC_PARSE_CONTEXT::DCALC_PARSE_CONTEXT() { m_current_strings.emplace_back(nullptr, DCALC_LIBERTY_LEAF_STRING()); }

void DCALC_PARSE_CONTEXT::open_new_subcontext(DCALC_LIBERTY_DB_MGR& mgr) {
    m_current_strings.emplace_back(mgr.create_token("GS"), DCALC_LIBERTY_LEAF_STRING());
}

void DCALC_PARSE_CONTEXT::add_leaf_to_current_subcontext(DCALC_LIBERTY_DB_MGR& mgr, const char* key,
                                                         const char* value) {
    m_pending_tokens.push_back(mgr.create_token(key));
    m_pending_tokens.push_back(mgr.create_token(value));
    m_current_strings.back().second.m_key_values.push_back({m_pending_tokens[0], m_pending_tokens[1]});
    m_pending_tokens.clear();
}

void DCALC_PARSE_CONTEXT::close_current_subcontext(DCALC_LIBERTY_DB_MGR& mgr) {
    DCALC_CHECK(!m_current_strings.empty(), "!m_current_strings.empty()");
    auto& [key, group] = m_current_strings.back();
    const DCALC_LIBERTY_TOKEN* popped_key = key;
    DCALC_LIBERTY_LEAF_STRING* made = mgr.create_string(group.m_key_values, group.m_children);
    m_current_strings.pop_back();
    DCALC_CHECK(!m_current_strings.empty(), "!m_current_strings.empty()");
    m_current_strings.back().second.m_children.push_back({popped_key, made, nullptr, false});
}

// ---------------------------------------------------------------- value rewriting

void DCALC_LIBERTY_PARSER::process_key_value_overrides(DCALC_LIBERTY_DB_MGR& mgr, const DCALC_LIBERTY_TOKEN* key,
                                                       const DCALC_LIBERTY_TOKEN*& value,
                                                       bool replace_path_separators) {
    auto rewrite = [&](auto&& edit) {
        std::string text = value->get_string();
        edit(text);
        if (text != value->get_string() && !text.empty()) value = mgr.create_token(text.c_str());
    };
    auto replace_bytes = [](const char* from) {
        return [from](std::string& text) {
            for (char& c : text)
                if (std::strchr(from, c) != nullptr && c != '\0') c = '_';
        };
    };
    if (!s_compare_paths_check && (key == m_bcm_attribute_info || key == m_mode)) {
        const bool keep = !replace_path_separators && value->get_string().find("/*") != std::string::npos;
        if (!keep)
            rewrite(replace_bytes("/"));
        else if (key == m_mode)
            return;
    }
    if (key == m_bcm_attribute_info)
        rewrite([](std::string& text) { text.erase(std::remove(text.begin(), text.end(), '"'), text.end()); });
    if (replace_path_separators && !s_compare_paths_check &&
        (key == m_pin || key == m_bus || key == m_related_pin || key == m_clock_pin || key == m_master_pin))
        rewrite(replace_bytes("/@"));
}

// ---------------------------------------------------------------- scanner

namespace {

// The state of one read: the rule stack, the words of the statement being
// read and the groups under construction. Statement words are kept as texts
// until the statement ends, so that the rows of a table become one number
// token rather than one per row and one for the whole.
//
// The words are one text: each finished word followed by a ',', then the
// word being read (the token buffer). The values of a statement of several
// words, joined by ',', are then already one run of that text.
class LIBERTY_SCANNER {
  public:
    LIBERTY_SCANNER(DCALC_LIBERTY_PARSER& parser, DCALC_LIBERTY_DB_MGR& mgr, const char* file_name, bool replace)
        : m_parser(parser),
          m_mgr(mgr),
          m_file_name(file_name),
          m_replace(replace),
          m_first_string(mgr.m_strings.size()),
          m_first_root(mgr.m_roots.size()) {
        m_rules.push_back(&DCALC_LIB_BASE_PARSE_RULES::s_rules);
        m_rule = m_rules.back();
        // Keys are interned: the checked ones are found by identity.
        for (const char* name : CAPACITANCE_KEYS) m_capacitance_keys.push_back(mgr.create_token(name));
        for (const char* name : TABLE_KEYS) m_table_keys.push_back(mgr.create_token(name));
    }

    // Scans one block of the file.
    [[gnu::noinline]] void scan(const char* data, std::size_t size);
    // Ends the read: the root group of the file joins the manager's roots.
    void finish(bool stream_failed);

    // Frees what the read made, posts the read error and throws it
    // (dcalc_read_failed).
    [[noreturn]] void fail(int line, const std::string& reason);

  private:
    void process_operator(PARSE_OP_CHAR_ENUM op);
    void end_word();
    void make_attribute();
    // Refuses a value the store cannot hold or the build cannot use (see
    // number_error), and a pin name whose bus range is too wide to expand.
    // `fresh`: a number token was made for this attribute (a float array met
    // before is shared, and its numbers were checked then). A value that is
    // not fresh matters only under a checked key, which most keys are not by
    // their length alone: those return at once.
    void check_value(const DCALC_LIBERTY_TOKEN* key, const DCALC_LIBERTY_TOKEN* value, bool fresh) {
        if (fresh || has_key_size(CHECKED_KEY_SIZES, key->get_string().size())) check_made_value(key, value, fresh);
    }
    void check_made_value(const DCALC_LIBERTY_TOKEN* key, const DCALC_LIBERTY_TOKEN* value, bool fresh);
    bool is_one_of(const DCALC_LIBERTY_TOKEN* key, const std::vector<const DCALC_LIBERTY_TOKEN*>& keys) const {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    }
    [[noreturn]] void fail_long_line(int line) {
        fail(line, "line longer than " + std::to_string(MAX_LINE_BYTES) + " bytes");
    }
    const DCALC_LIBERTY_TOKEN* token(std::string_view text);
    // The token of an attribute's value: as `token`, but a float array of a
    // text met before in this read is the token made then.
    const DCALC_LIBERTY_TOKEN* value_token(std::string_view text);
    // The slot of `text` among the recent text tokens.
    static std::size_t recent_slot(std::string_view text) {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        std::memcpy(&first, text.data(), std::min<std::size_t>(text.size(), 8));
        if (text.size() > 8) std::memcpy(&last, text.data() + text.size() - 8, 8);
        const std::uint64_t h = (first ^ (last * 0x9E3779B97F4A7C15u) ^ text.size()) * 0xbf58476d1ce4e5b9u;
        return static_cast<std::size_t>(h >> (64 - RECENT_BITS));
    }
    // The token of `text` as `create_token` gives it, through the recent
    // text tokens.
    const DCALC_LIBERTY_TOKEN* recent_or_made(std::string_view text, DCALC_LIBERTY_TOKEN_TABLE* arrays);
    // The token "GS", made only when a statement or group needs it.
    const DCALC_LIBERTY_TOKEN* gs() {
        if (m_gs == nullptr) m_gs = m_mgr.create_token("GS");
        return m_gs;
    }
    std::size_t word_start() const { return m_pending_ends.empty() ? 0 : m_pending_ends.back(); }
    // The token buffer: the word being read.
    std::string buffer() const { return m_pending_text.substr(word_start()); }
    std::string_view pending(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : m_pending_ends[i - 1];
        return std::string_view(m_pending_text).substr(begin, m_pending_ends[i] - begin - 1);
    }
    std::string location() const { return std::string(m_file_name) + ":" + std::to_string(m_line + 1); }

    DCALC_LIBERTY_PARSER& m_parser;
    DCALC_LIBERTY_DB_MGR& m_mgr;
    const char* m_file_name;
    bool m_replace;
    std::size_t m_first_string;
    std::size_t m_first_root;
    const DCALC_LIBERTY_TOKEN* m_gs = nullptr;
    std::vector<const DCALC_LIBERTY_TOKEN*> m_capacitance_keys;
    std::vector<const DCALC_LIBERTY_TOKEN*> m_table_keys;

    // The groups under construction, the file's root group first: the
    // first `m_depth` entries. Entries past them are kept for the next
    // groups at their depth, with their room, so that a group's attributes
    // and children are not grown afresh for every group of a file.
    struct OPEN_GROUP {
        const DCALC_LIBERTY_TOKEN* m_key = nullptr;
        DCALC_LIBERTY_LEAF_STRING m_group;
    };
    std::vector<OPEN_GROUP> m_open = std::vector<OPEN_GROUP>(1);
    std::size_t m_depth = 1;
    std::vector<const DCALC_PARSE_RULES*> m_rules;
    const DCALC_PARSE_RULES* m_rule = nullptr;
    // The statement's words, each followed by a ',', then the token buffer;
    // m_pending_ends[i] is the offset just past word i's ','.
    std::string m_pending_text;
    std::vector<std::size_t> m_pending_ends;
    // The line breaks inside the statement: (offset in m_pending_text, the
    // line that starts there), so that a refused word of a statement that
    // runs over lines (a table's rows) is named at its own line.
    std::vector<std::pair<std::size_t, int>> m_line_marks;
    void mark_line() {
        if (!m_pending_text.empty()) m_line_marks.emplace_back(m_pending_text.size(), m_line + 1);
    }
    // The line of the byte at `offset` of m_pending_text.
    int pending_line(std::size_t offset) const {
        if (m_line_marks.empty()) return m_line + 1;
        auto it =
            std::upper_bound(m_line_marks.begin(), m_line_marks.end(), offset,
                             [](std::size_t o, const std::pair<std::size_t, int>& mark) { return o < mark.first; });
        return it == m_line_marks.begin() ? m_line_marks.front().second - 1 : std::prev(it)->second;
    }
    // The line of `text` when it points into m_pending_text, else the current one.
    int text_line(const char* text) const {
        const char* const begin = m_pending_text.data();
        if (text < begin || text > begin + m_pending_text.size()) return m_line + 1;
        return pending_line(static_cast<std::size_t>(text - begin));
    }
    // The line of the byte at `offset` of the value of the statement being made.
    int value_line(std::size_t offset) const {
        return pending_line((m_pending_ends.empty() ? 0 : m_pending_ends[0]) + offset);
    }
    // The float-array tokens made by this read, by text. A library repeats
    // its tables' indexes and many of their values (sky130hd: 30,646 arrays,
    // 11,439 distinct texts), and the store makes a new token of every
    // numeric text: one token per distinct text keeps the text and the
    // numbers once. Tokens never change once made, so a shared one reads as
    // its own copy would.
    DCALC_LIBERTY_TOKEN_TABLE m_arrays;
    // Text tokens made or found lately, by a hash of a few of their bytes:
    // a library repeats a few hundred keywords and names, and comparing one
    // text here costs less than hashing it whole for the store's table. Text
    // tokens are interned, so a token found here is the one the store gives.
    static constexpr unsigned RECENT_BITS = 10;
    std::vector<const DCALC_LIBERTY_TOKEN*> m_recent = std::vector<const DCALC_LIBERTY_TOKEN*>(1u << RECENT_BITS);

    int m_line = 0;                // lines finished before the current one
    std::size_t m_offset = 0;      // file offset of the block being scanned
    std::size_t m_line_start = 0;  // file offset of the current line's first byte
    unsigned char m_previous = 0;
    bool m_in_comment = false;
    bool m_slash_in_buffer = false;     // the previous byte was a '/' appended to the buffer
    bool m_comment_took_slash = false;  // the comment's '/' is the buffer's last byte
    bool m_line_open = false;           // bytes were seen since the last line end
};

void LIBERTY_SCANNER::fail(int line, const std::string& reason) {
    m_mgr.truncate_strings(m_first_string, m_first_root);
    dcalc_read_failed(m_file_name, line, reason);
}

const DCALC_LIBERTY_TOKEN* LIBERTY_SCANNER::recent_or_made(std::string_view text, DCALC_LIBERTY_TOKEN_TABLE* arrays) {
    const DCALC_LIBERTY_TOKEN*& recent = m_recent[recent_slot(text)];
    if (recent != nullptr && std::string_view(recent->get_string()) == text) return recent;
    std::string error;
    const DCALC_LIBERTY_TOKEN* made = m_mgr.create_token(text.data(), text.size(), error, arrays);
    if (made == nullptr) fail(text_line(text.data()), error);
    if (made->get_type() == 0) recent = made;  // numeric tokens are not interned
    return made;
}

const DCALC_LIBERTY_TOKEN* LIBERTY_SCANNER::token(std::string_view text) { return recent_or_made(text, nullptr); }

const DCALC_LIBERTY_TOKEN* LIBERTY_SCANNER::value_token(std::string_view text) {
    return recent_or_made(text, &m_arrays);
}

void LIBERTY_SCANNER::scan(const char* data, std::size_t size) {
    if (size != 0) m_line_open = data[size - 1] != '\n';
    // Line numbers stop growing far below the int range (a block adds at
    // most `size` lines, and blocks are small).
    constexpr int LINE_CAP = std::numeric_limits<int>::max() / 2;
    if (m_line > LINE_CAP) m_line = LINE_CAP;
    const int first_line = m_line + 1;
    // The state that every byte reads, in locals for the block: no call the
    // loop makes reads it, so it stays out of memory around them.
    const DCALC_PARSE_RULES* rule = m_rule;
    unsigned char previous = m_previous;
    bool in_comment = m_in_comment;
    bool slash_in_buffer = m_slash_in_buffer;
    const char* p = data;
    const char* const last = data + size;
    while (p < last) {
        const auto c = static_cast<unsigned char>(*p);
        if (in_comment) {
            ++p;
            if (c == '\n') {
                ++m_line;
                mark_line();
                previous = '\n';
            } else if (c == '/' && previous == '*') {
                in_comment = false;
                if (m_comment_took_slash) m_pending_text.pop_back();
                previous = '/';
                slash_in_buffer = false;
            } else {
                previous = c;
            }
            continue;
        }
        // Plain and ignored bytes are none of '\n', '/' and '*', so their runs
        // go first.
        if (rule->m_plain[c]) {
            // A run of bytes that only join the token buffer.
            const char* const end = plain_run_end(*rule, p + 1, last);
            m_pending_text.append(p, static_cast<std::size_t>(end - p));
            previous = static_cast<unsigned char>(end[-1]);
            slash_in_buffer = false;
            p = end;
            continue;
        }
        if (rule->m_plain_skip[c]) {
            // A run of bytes that are only ignored.
            const char* const end = skip_run_end(*rule, p + 1, last);
            previous = static_cast<unsigned char>(end[-1]);
            slash_in_buffer = false;
            p = end;
            continue;
        }
        ++p;
        if (c == '\n') {
            ++m_line;
            mark_line();
            previous = 0;
            slash_in_buffer = false;
            continue;
        }
        if (c == '*' && previous == '/') {
            in_comment = true;
            m_comment_took_slash = slash_in_buffer;
            previous = '*';  // the opening '*' counts: "/*/" is a whole comment
            continue;
        }
        const PARSE_OP_CHAR_ENUM op = rule->m_ops[c];
        switch (op) {
            case PARSE_OP_CHAR_NONE:
                m_pending_text.push_back(static_cast<char>(c));
                break;
            case PARSE_OP_CHAR_SKIP:
                break;
            case PARSE_OP_CHAR_UNEXPECTED:
                fail(m_line + 1, "Current parse location " + location() + ", Unexpected character " +
                                     printable_byte(c) + " in string " + buffer());
            default:
                process_operator(op);
                // The token buffer is empty now: every operation ends or drops the word.
                m_pending_text.resize(word_start());
                // Breaks in a dropped word stand at its start.
                for (auto it = m_line_marks.rbegin(); it != m_line_marks.rend() && it->first > m_pending_text.size();
                     ++it)
                    it->first = m_pending_text.size();
                break;
        }
        slash_in_buffer = op == PARSE_OP_CHAR_NONE && c == '/';
        previous = c;
        if (const DCALC_PARSE_RULES* next = rule->m_next_rules[c]) {
            m_rules.push_back(next);
            rule = next;
        } else if (rule->m_pop[c]) {
            if (m_rules.size() == 1) fail(m_line + 1, "Invalid parse rules. Attempting to pop top level rule");
            m_rules.pop_back();
            rule = m_rules.back();
        }
    }
    m_rule = rule;
    m_previous = previous;
    m_in_comment = in_comment;
    m_slash_in_buffer = slash_in_buffer;
    // The lines of the block: only the one that ends at its first line end
    // can have begun before it, so its first and last line ends tell every
    // length; then the line still open, and the word being read, which may
    // run on across lines and holds at most a block more than the limit when
    // it is refused.
    const auto* first_end = static_cast<const char*>(std::memchr(data, '\n', size));
    if (first_end != nullptr) {
        const auto* last_end = static_cast<const char*>(::memrchr(data, '\n', size));
        if (m_offset + static_cast<std::size_t>(first_end - data) - m_line_start > MAX_LINE_BYTES)
            fail_long_line(first_line);
        m_line_start = m_offset + static_cast<std::size_t>(last_end - data) + 1;
    }
    m_offset += size;
    if (m_offset - m_line_start > MAX_LINE_BYTES) fail_long_line(m_line + 1);
    if (m_pending_text.size() - word_start() > MAX_LINE_BYTES)
        fail(m_line + 1, "token longer than " + std::to_string(MAX_LINE_BYTES) + " bytes");
}

void LIBERTY_SCANNER::check_made_value(const DCALC_LIBERTY_TOKEN* key, const DCALC_LIBERTY_TOKEN* value, bool fresh) {
    const int type = value->get_type();
    // The checked keys by their lengths first: most keys are none of them.
    const std::size_t key_size = key->get_string().size();
    if (type == 0) {
        // A table written with words ("nan", "inf") for numbers.
        if (has_key_size(TABLE_KEY_SIZES, key_size) && is_one_of(key, m_table_keys)) {
            std::size_t at = 0;
            const std::string error = number_error(key->get_string(), value, false, false, at);
            if (!error.empty()) fail(value_line(at), error);
        }
        if (m_parser.is_pin_name_key(key) && value->get_string().find('[') != std::string::npos) {
            const std::string bus = dcalc_liberty_bus_ranges_error(value->get_string());
            if (!bus.empty()) fail(m_line + 1, bus + ": " + key->get_string() + " " + value->get_string());
        }
        return;
    }
    // A shared list was checked when it was made, but not as a capacitance.
    const bool capacitance = has_key_size(CAPACITANCE_KEY_SIZES, key_size) && is_one_of(key, m_capacitance_keys);
    if (!fresh && !capacitance) return;
    bool finite = true;
    bool negative = false;
    if (type == 1) {
        const float v = value->get_float_value(0);
        finite = std::isfinite(v);
        negative = v < 0.0f;
    } else {
        // Branch free, so that the loop over a table's values vectorises.
        unsigned bad = 0;
        unsigned below = 0;
        for (const float v : value->get_float_array()) {
            bad |= static_cast<unsigned>((std::bit_cast<std::uint32_t>(v) & 0x7f800000u) == 0x7f800000u);
            below |= static_cast<unsigned>(v < 0.0f);
        }
        finite = bad == 0;
        negative = below != 0;
    }
    if (finite && !(negative && capacitance)) return;
    std::size_t at = 0;
    const std::string error = number_error(key->get_string(), value, true, capacitance, at);
    if (!error.empty()) fail(value_line(at), error);
}

void LIBERTY_SCANNER::end_word() {
    if (m_pending_text.size() == word_start()) return;
    m_pending_text.push_back(',');
    m_pending_ends.push_back(m_pending_text.size());
}

void LIBERTY_SCANNER::make_attribute() {
    const std::size_t n = m_pending_ends.size();
    DCALC_LIBERTY_LEAF_STRING& group = m_open[m_depth - 1].m_group;
    if (n == 1) {
        group.m_key_values.push_back({token(pending(0)), gs()});
    } else if (n == 2) {
        const DCALC_LIBERTY_TOKEN* key = token(pending(0));
        const std::size_t numbers = m_mgr.number_token_count();
        const DCALC_LIBERTY_TOKEN* value = value_token(pending(1));
        m_parser.process_key_value_overrides(m_mgr, key, value, m_replace);
        check_value(key, value, m_mgr.number_token_count() != numbers);
        group.m_key_values.push_back({key, value});
    } else if (n > 2) {
        const DCALC_LIBERTY_TOKEN* key = token(pending(0));
        // Words 1 to n-1 with their ',' between them.
        const std::string_view joined =
            std::string_view(m_pending_text).substr(m_pending_ends[0], m_pending_ends[n - 1] - 1 - m_pending_ends[0]);
        std::string error;
        const std::size_t numbers = m_mgr.number_token_count();
        const DCALC_LIBERTY_TOKEN* value = m_mgr.create_token(joined.data(), joined.size(), error, &m_arrays);
        if (value == nullptr) {
            // Report the word that makes no token, as a reader that made a
            // token of every word would have.
            for (std::size_t i = 1; i < n; ++i) token(pending(i));
            fail(m_line + 1, error);
        }
        check_value(key, value, m_mgr.number_token_count() != numbers);
        group.m_key_values.push_back({key, value});
    }
    m_pending_text.clear();
    m_pending_ends.clear();
    m_line_marks.clear();
}

void LIBERTY_SCANNER::process_operator(PARSE_OP_CHAR_ENUM op) {
    switch (op) {
        case PARSE_OP_CHAR_SEPARATOR:
            end_word();
            return;
        case PARSE_OP_CHAR_END_STATEMENT:
            end_word();
            make_attribute();
            return;
        case PARSE_OP_CHAR_OPEN_GROUP: {
            // A word between the last separator and '{' is dropped.
            const DCALC_LIBERTY_TOKEN* key = m_pending_ends.empty() ? gs() : token(pending(0));
            if (m_depth == m_open.size()) m_open.emplace_back();
            OPEN_GROUP& open = m_open[m_depth++];
            open.m_key = key;
            open.m_group.m_key_values.clear();
            open.m_group.m_children.clear();
            make_attribute();
            return;
        }
        case PARSE_OP_CHAR_CLOSE_GROUP: {
            if (m_depth <= 1)
                fail(m_line + 1,
                     "Mis-matching brackets. Current parse location " + location() + ", token_buffer=" + buffer());
            // A statement not ended by ';' before '}' belongs to the group
            // being closed.
            end_word();
            make_attribute();
            // The group becomes a string of the manager, filed under its key
            // in the enclosing group.
            const OPEN_GROUP& closed = m_open[m_depth - 1];
            DCALC_LIBERTY_LEAF_STRING* made =
                m_mgr.create_string(closed.m_group.m_key_values, closed.m_group.m_children);
            --m_depth;
            m_open[m_depth - 1].m_group.m_children.push_back({closed.m_key, made, nullptr, false});
            return;
        }
        default:
            return;
    }
}

void LIBERTY_SCANNER::finish(bool stream_failed) {
    const int lines = m_line + (m_line_open ? 1 : 0);
    if (stream_failed) fail(lines, std::string("damaged or truncated compressed file: ") + m_file_name);
    if (m_depth != 1)
        fail(lines, "Mis-matching brackets. Current parse location " + std::string(m_file_name) + ":" +
                        std::to_string(lines) + ", token_buffer=" + buffer());
    const DCALC_LIBERTY_LEAF_STRING& root = m_open[0].m_group;
    m_mgr.m_roots.push_back(m_mgr.create_string(root.m_key_values, root.m_children));
    m_mgr.set_root_file(m_mgr.m_roots.back(), m_file_name);
}

}  // namespace

// ---------------------------------------------------------------- reading a file

bool DCALC_LIBERTY_PARSER::parse_lib_file(DCALC_LIBERTY_DB_MGR& mgr, const char* file_name,
                                          bool replace_path_separators) {
    if (file_name == nullptr) return false;
    const bool bzip2 = ends_with_bz2(file_name);
    // Only a regular file is read: a folder, FIFO, device or socket is
    // refused before a byte is read (a FIFO could block, a device never end).
    std::string reason;
    FIO_OPEN_STATUS status = FIO_OPEN_STATUS::OPENED;
    const int fd = fio_open_regular(file_name, &reason, &status);
    const std::string cannot_open = std::string("can't open file: ") + file_name;
    if (fd < 0) {
        // A file that is not there or cannot be opened is the read's false
        // result (the builder records its syntax rule), after the read error
        // names it; one that is no regular file, or a missing bzip2 file, is
        // the read error that fails the command.
        if (status == FIO_OPEN_STATUS::NOT_REGULAR || bzip2)
            dcalc_read_failed(file_name, 0, cannot_open + ": " + reason);
        msg_post(dcalc_read_failed_message(file_name, 0, cannot_open + ": " + reason), nullptr);
        return false;
    }
    // A compression the reader does not decompress is named, not read as
    // text: xz and zstd, or gzip and bzip2 under the other's reading.
    char magic[16];
    const ssize_t magic_size = ::pread(fd, magic, sizeof magic, 0);
    const char* const outer = compression_of(std::string_view(magic, magic_size > 0 ? std::size_t(magic_size) : 0));
    if (outer != nullptr && std::string_view(outer) != (bzip2 ? "bzip2" : "gzip")) {
        ::close(fd);
        dcalc_read_failed(file_name, 0, compression_refusal(outer, bzip2));
    }
    LIBERTY_SOURCE source(fd, bzip2);
    if (!source.opened()) dcalc_read_failed(file_name, 0, cannot_open);

    m_bcm_attribute_info = mgr.create_token("bcm_attribute_info");
    m_mode = mgr.create_token("mode");
    m_pin = mgr.create_token("pin");
    m_bus = mgr.create_token("bus");
    m_related_pin = mgr.create_token("related_pin");
    m_clock_pin = mgr.create_token("clock_pin");
    m_master_pin = mgr.create_token("master_pin");

    LIBERTY_SCANNER scanner(*this, mgr, file_name, replace_path_separators);
    // Large enough that the reads cost little beside the scan; the block
    // stands in the peak memory of the read.
    constexpr std::size_t BLOCK = 1u << 18;
    const std::unique_ptr<char[]> block(new char[BLOCK]);
    for (bool first = true;; first = false) {
        const std::size_t n = source.read(block.get(), BLOCK);
        if (n == 0) break;
        // The reader decompresses one layer: a file compressed twice shows a
        // second magic number in its first decompressed bytes.
        if (const char* inner =
                first && outer != nullptr ? compression_of(std::string_view(block.get(), n)) : nullptr) {
            dcalc_read_failed(
                file_name, 0,
                std::string(outer) + "-compressed file whose contents are " + inner +
                    "-compressed: read_lib decompresses one layer (gzip, or bzip2 in a file whose name ends "
                    "in \".bz2\"); decompress the file once first");
        }
        // A UTF-8 byte-order mark (an editor's mark of the encoding) is no
        // part of the library.
        const std::size_t mark = first && n >= 3 && std::memcmp(block.get(), "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
        scanner.scan(block.get() + mark, n - mark);
    }
    scanner.finish(source.failed());
    return true;
}
