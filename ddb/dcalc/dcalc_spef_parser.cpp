// The parasitics reader: line preparation, the section states, the header,
// name-map, net, connection, capacitance, resistance and variation-parameter
// entries, name resolution and unit scaling.
#include "ddb/dcalc/dcalc_spef_parser.h"

#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <clocale>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ktl/ktl_regexp.h"
#include "ktl/ktl_zstream.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/fio_open.h"
#include "platform/fio/fio_text_file.h"
#include "platform/gen/gen_number.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Read once at load: with it on, a name-map index that is not mapped is a
// warning instead of an internal error.
const bool s_allow_missing_spef_name_mapping = cfg_is_on("dcalc_allow_missing_spef_name_mapping", false);
KTL_REGEXP s_bz2_regex(".*\\.bz2$", true);

// The text that marks a name-map index known not to be mapped.
const char s_absent_name[1] = "";

bool is_blank(std::string_view text) { return text.find_first_not_of(" \t\n\v\f\r") == std::string_view::npos; }

// The texts of the leaves of net entries, made into tokens once per read.
enum SPEF_TEXT {
    TEXT_NET,
    TEXT_TOTAL_CAPACITANCE,
    TEXT_CAP_ID,
    TEXT_NODE,
    TEXT_RELATED_NODE,
    TEXT_CAPACITANCE,
    TEXT_RES_ID,
    TEXT_RESISTANCE,
    TEXT_INTERNAL_CONNECTION,
    TEXT_PEXTERNAL_CONNECTION,
    TEXT_INTERNAL_PNODE_NAME,
    TEXT_DIRECTION,
    TEXT_DRIVER,
    TEXT_INPUT,
    TEXT_OUTPUT,
    TEXT_INOUT,
    TEXT_COUNT
};
const char* const s_texts[TEXT_COUNT] = {"net",
                                         "total_capacitance",
                                         "cap_id",
                                         "node",
                                         "related_node",
                                         "capacitance",
                                         "res_id",
                                         "resistance",
                                         "internal_connection",
                                         "pexternal_connection",
                                         "internal_pnode_name",
                                         "direction",
                                         "driver",
                                         "input",
                                         "output",
                                         "inout"};

// The C locale's classes, as tables.
enum LINE_CLASS : unsigned char {
    LINE_PLAIN = 0,    // a byte of a word
    LINE_SPACE = 1,    // a blank: ends a word
    LINE_SPECIAL = 2,  // NUL, '@', '/' and '*': see `prepare_line`
};
struct BYTE_CLASSES {
    bool space[256] = {};
    bool word[256] = {};
    unsigned char line[256] = {};
    BYTE_CLASSES() {
        for (int c = 0; c < 256; ++c) {
            space[c] = std::isspace(c) != 0;
            word[c] = std::isalnum(c) != 0 || c == '_';
            line[c] = space[c] ? LINE_SPACE : LINE_PLAIN;
        }
        for (const unsigned char c : {'\0', '@', '/', '*'}) line[c] = LINE_SPECIAL;
    }
};
const BYTE_CLASSES s_classes;

bool is_word_byte(unsigned char c) { return s_classes.word[c]; }
bool is_space_byte(unsigned char c) { return s_classes.space[c]; }

// Which of the net-section keywords "*CONN", "*CAP", "*RES", "*END" start
// at the '*' at `star` of the `size` bytes at `text` (bits 1, 2, 4, 8).
unsigned net_keywords_at(const char* text, std::size_t star, std::size_t size) {
    const std::string_view rest(text + star + 1, size - star - 1);
    unsigned found = 0;
    if (rest.substr(0, 4) == "CONN") found |= 1;
    if (rest.substr(0, 3) == "CAP") found |= 2;
    if (rest.substr(0, 3) == "RES") found |= 4;
    if (rest.substr(0, 3) == "END") found |= 8;
    return found;
}

}  // namespace

// The search of the entry pattern "(\*\w+)\s+(.*)\s*" (C locale), without
// the regular-expression engine: the first '*' followed by word bytes and a
// blank starts the match; the key is the star and the word, the value the
// rest of the line after the blanks (trailing blanks kept).
bool spef_match_entry(std::string_view line, std::string_view& key, std::string_view& value) {
    for (std::size_t star = line.find('*'); star != std::string_view::npos; star = line.find('*', star + 1)) {
        std::size_t end = star + 1;
        while (end < line.size() && is_word_byte(static_cast<unsigned char>(line[end]))) ++end;
        if (end == star + 1 || end == line.size() || !is_space_byte(static_cast<unsigned char>(line[end]))) continue;
        std::size_t begin = end;
        while (begin < line.size() && is_space_byte(static_cast<unsigned char>(line[begin]))) ++begin;
        key = line.substr(star, end - star);
        value = line.substr(begin);
        return true;
    }
    return false;
}

bool spef_match_entry(std::string_view line, std::string& key, std::string& value) {
    std::string_view key_view;
    std::string_view value_view;
    if (!spef_match_entry(line, key_view, value_view)) return false;
    key.assign(key_view);
    value.assign(value_view);
    return true;
}

// A unit line's value split into its number and its unit word: two words
// ("1 PS"), or one word whose number runs into the unit ("1PS", "1e-15F"),
// where the number is the longest start of the form [sign] digits [. digits]
// [e [sign] digits] and the unit begins with a letter (else the whole word
// is the number). `rest` is what follows the unit word, blanks aside. A
// value that starts with a letter is a unit without a number.
void spef_split_unit(std::string_view value, std::string_view& number, std::string_view& unit, std::string_view& rest) {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const std::size_t size = value.size();
    // The word from `at`, blanks before it skipped; `at` is left after it.
    const auto next_word = [&](std::size_t& at) {
        while (at < size && blank(value[at])) ++at;
        const std::size_t begin = at;
        while (at < size && !blank(value[at])) ++at;
        return value.substr(begin, at - begin);
    };
    std::size_t at = 0;
    const std::string_view first = next_word(at);
    const std::string_view second = next_word(at);
    while (at < size && blank(value[at])) ++at;
    rest = value.substr(at);
    number = first;
    unit = second;
    if (!first.empty() && letter(first[0])) {
        number = {};
        unit = first;
        rest = value.substr(first.data() + first.size() - value.data());
        while (!rest.empty() && blank(rest.front())) rest.remove_prefix(1);
        return;
    }
    if (!second.empty()) return;
    std::size_t i = 0;
    if (i < first.size() && (first[i] == '-' || first[i] == '+')) ++i;
    std::size_t digits = 0;
    for (; i < first.size() && digit(first[i]); ++i) ++digits;
    if (i < first.size() && first[i] == '.')
        for (++i; i < first.size() && digit(first[i]); ++i) ++digits;
    if (digits != 0 && i < first.size() && (first[i] == 'e' || first[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < first.size() && (first[j] == '-' || first[j] == '+')) ++j;
        if (j < first.size() && digit(first[j])) {
            while (j < first.size() && digit(first[j])) ++j;
            i = j;
        }
    }
    if (digits != 0 && i < first.size() && letter(first[i])) {
        number = first.substr(0, i);
        unit = first.substr(i);
    }
}

namespace {

bool contains(std::string_view text, const char* what) { return text.find(what) != std::string_view::npos; }

constexpr const char* NO_HEADER =
    "!m_current_strings.empty(): the file holds no *SPEF header line: it is empty or not a SPEF file";

// What the words of a cut line should have been, after the failed condition.
constexpr const char* NET_WORDS = ": a *D_NET line holds the net and its total capacitance";
constexpr const char* RES_WORDS = ": a *RES line holds an id, two nodes and a resistance";

// The plain decimal forms of nearly every value ([-]digits[.digits][e[+-]
// digits]) whose digits make an integer m of at most 2^53 and whose decimal
// exponent e has |e| <= 22: m and 10^|e| are exact doubles, so the one
// rounding of m * 10^e or m / 10^-e gives the correctly rounded value, the
// one strtod gives. False for any other word.
bool exact_decimal(std::string_view word, double& value) {
    static constexpr double s_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* p = word.data();
    const char* const end = p + word.size();
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t mantissa = 0;
    int digits = 0;  // significant digits, leading zeros aside
    int exponent = 0;
    bool any = false;
    for (; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p, any = true) {
        mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
        digits += mantissa != 0;
        if (digits > 18) return false;
    }
    if (p != end && *p == '.') {
        for (++p; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p, any = true) {
            mantissa = mantissa * 10 + static_cast<unsigned>(*p - '0');
            digits += mantissa != 0;
            if (digits > 18) return false;
            --exponent;
        }
    }
    if (!any) return false;
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        const bool negative_exponent = p != end && *p == '-';
        if (p != end && (*p == '-' || *p == '+')) ++p;
        int written = 0;
        bool exponent_digits = false;
        for (; p != end && static_cast<unsigned>(*p - '0') <= 9; ++p, exponent_digits = true) {
            written = written * 10 + (*p - '0');
            if (written > 1000) return false;
        }
        if (!exponent_digits) return false;
        exponent += negative_exponent ? -written : written;
    }
    if (p != end || mantissa > (std::uint64_t{1} << 53) || exponent < -22 || exponent > 22) return false;
    const double m = static_cast<double>(mantissa);
    const double magnitude = exponent < 0 ? m / s_powers[-exponent] : m * s_powers[exponent];
    value = negative ? -magnitude : magnitude;
    return true;
}

// strtod's reading of a whole word: the exact decimal forms above, else the
// project's number parser with strtod's rules (a sign '+', a hexadecimal or
// out-of-range form included). A word that it does not read to its end
// ("0.0d73", "0.005e") is NaN, which the range check of every value refuses.
double to_number(std::string_view word) {
    double value = 0.0;
    if (exact_decimal(word, value)) return value;
    const GEN_NUMBER<double> number = gen_parse_number<double>(word, gen_number_rules_strtod());
    return !word.empty() && number.m_used == word.size() ? number.m_value : std::numeric_limits<double>::quiet_NaN();
}

// The checks of a value: a capacitance or a resistance is a float of
// [0, FLT_MAX], any other value a finite float (NaN fails both).
bool is_non_negative(float value) { return value >= 0.0f && value <= FLT_MAX; }
bool is_finite_value(float value) { return std::fabs(value) <= FLT_MAX; }

void remove_quotes(std::string& value) { value.erase(std::remove(value.begin(), value.end(), '"'), value.end()); }

std::string format(const char* pattern, const std::string& a, const std::string& b) {
    std::string out(pattern);
    const std::size_t first = out.find("%s");
    out.replace(first, 2, a);
    out.replace(out.find("%s", first + a.size()), 2, b);
    return out;
}

// The bytes readable past the end of a line handed out by SPEF_LINE_SOURCE
// (the line preparation reads whole 16-byte chunks).
constexpr std::size_t SPEF_LINE_PADDING = 16;

// The lines of a plain, gzip or bzip2 file. The file is taken in large
// blocks and each line is handed out in place in its block, so the reader
// may change its bytes; a line that runs past the end of a block is moved
// to the front before the next block is read behind it (the block grows for
// a line longer than itself).
class SPEF_LINE_SOURCE {
  public:
    // The longest line read; a longer one ends the reading (`too_long`).
    static constexpr std::size_t MAX_LINE = FIO_TEXT_FILE::k_default_max_line_bytes;

    // Opens a regular file only (a folder, FIFO, device or socket is
    // refused before a byte is read); false with the reason otherwise.
    bool open(const char* file_name, bool bzip2, std::string& reason) {
        m_bzip2 = bzip2;
        const int fd = fio_open_regular(file_name, &reason);
        if (fd < 0) return false;
        // A small file takes a block of its own size, not the full one.
        struct stat status {};
        if (fstat(fd, &status) == 0 && status.st_size >= 0) {
            m_file_bytes = static_cast<std::size_t>(status.st_size);
            m_capacity = std::clamp<std::size_t>(std::bit_ceil(m_file_bytes + 1), 4096, m_capacity);
        }
        if (bzip2 ? m_bz.open(fd) : m_z.open(fd)) return true;
        reason = "the file cannot be read";
        return false;
    }
    // The next line without its "\n"; false at the end of the file, on a
    // read error or at a line longer than MAX_LINE. A last line without a
    // "\n" is still handed out, unless a read error cut it off.
    bool next_line(char*& text, std::size_t& size) {
        for (;;) {
            if (m_pos < m_end) {
                char* const begin = m_block.get() + m_pos;
                const std::size_t scanned = m_scanned > m_pos ? m_scanned - m_pos : 0;
                void* const newline = std::memchr(begin + scanned, '\n', m_end - m_pos - scanned);
                if (newline != nullptr) {
                    text = begin;
                    size = static_cast<std::size_t>(static_cast<char*>(newline) - begin);
                    m_pos += size + 1;
                    return true;
                }
                m_scanned = m_end;
                if (m_end - m_pos > MAX_LINE) {
                    m_too_long = true;
                    return false;
                }
                if (m_at_end) {
                    if (m_failed) return false;
                    text = begin;
                    size = m_end - m_pos;
                    m_pos = m_end;
                    return true;
                }
            } else if (m_at_end) {
                return false;
            }
            refill();
        }
    }
    bool failed() const { return m_failed; }
    bool too_long() const { return m_too_long; }
    // The size of the file as stored (compressed or not).
    std::size_t file_bytes() const { return m_file_bytes; }

  private:
    void refill() {
        const std::size_t rest = m_end - m_pos;
        if (m_block == nullptr) {
            m_block.reset(new char[m_capacity + SPEF_LINE_PADDING]);
        } else if (rest == m_capacity) {
            std::unique_ptr<char[]> larger(new char[2 * m_capacity + SPEF_LINE_PADDING]);
            std::memcpy(larger.get(), m_block.get(), rest);
            m_block = std::move(larger);
            m_capacity *= 2;
        } else if (rest != 0 && m_pos != 0) {
            std::memmove(m_block.get(), m_block.get() + m_pos, rest);
        }
        m_scanned = m_scanned > m_pos ? m_scanned - m_pos : 0;
        m_pos = 0;
        m_end = rest;
        char* const at = m_block.get() + m_end;
        const std::size_t room = m_capacity - m_end;
        std::size_t n = 0;
        if (m_bzip2) {
            m_bz.stream().read(at, static_cast<std::streamsize>(room));
            n = static_cast<std::size_t>(m_bz.stream().gcount());
            if (n == 0) m_failed = m_bz.stream().bad();
        } else {
            n = m_z.read(at, room);
            if (n == 0) m_failed = m_z.failed();
        }
        if (n == 0) m_at_end = true;
        m_end += n;
    }

    bool m_bzip2 = false;
    KTL_ZIFSTREAM m_z;
    KTL_BZIP2_IFSTREAM m_bz;
    std::unique_ptr<char[]> m_block;
    std::size_t m_capacity = 1u << 16;
    std::size_t m_file_bytes = 0;
    std::size_t m_pos = 0;
    std::size_t m_end = 0;
    // The bytes before this offset hold no "\n" past `m_pos`.
    std::size_t m_scanned = 0;
    bool m_at_end = false;
    bool m_failed = false;
    bool m_too_long = false;
};

}  // namespace

void split_string(const std::string& text, std::vector<std::string>& out) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        while (p < end && is_space_byte(static_cast<unsigned char>(*p))) ++p;
        const char* begin = p;
        while (p < end && !is_space_byte(static_cast<unsigned char>(*p))) ++p;
        if (p > begin) out.emplace_back(begin, p);
    }
}

// ---------------------------------------------------------------- set-up

DCALC_SPEF_PARSER::DCALC_SPEF_PARSER(const char* file_name, float default_decoupling_factor,
                                     std::string& operating_condition, std::string& delay_type)
    : m_file_name(file_name),
      m_default_decoupling_factor(default_decoupling_factor),
      m_operating_condition(operating_condition),
      m_delay_type(delay_type) {
    std::fill(std::begin(m_character_types), std::end(m_character_types), static_cast<std::int8_t>(-1));
    set_character_type('*', INDEX_MARKER);
    for (int c = 'A'; c <= 'Z'; ++c) set_character_type(static_cast<unsigned char>(c), NAME_CHAR);
    for (int c = 'a'; c <= 'z'; ++c) set_character_type(static_cast<unsigned char>(c), NAME_CHAR);
    for (int c = '0'; c <= '9'; ++c) set_character_type(static_cast<unsigned char>(c), NAME_CHAR);
    set_character_type('_', NAME_CHAR);
}

DCALC_SPEF_PARSER::~DCALC_SPEF_PARSER() { delete m_prefix_regex; }

void DCALC_SPEF_PARSER::set_character_type(unsigned char c, VALID_CHARACTER_TYPE type) {
    m_valid_characters[static_cast<char>(c)] = type;
    m_character_types[c] = static_cast<std::int8_t>(type);
}

int DCALC_SPEF_NET_LINES::find(const LINES& lines, const DCALC_LIBERTY_TOKEN* cell, const DCALC_LIBERTY_TOKEN* net) {
    const auto nets = lines.find(cell);
    if (nets == lines.end()) return 0;
    const auto it = nets->second.find(net);
    return it == nets->second.end() ? 0 : it->second;
}

int DCALC_SPEF_PARSER::net_line(const DCALC_LIBERTY_TOKEN* cell, const DCALC_LIBERTY_TOKEN* net) const {
    return DCALC_SPEF_NET_LINES::find(m_net_lines, cell, net);
}

std::shared_ptr<DCALC_SPEF_NET_LINES> DCALC_SPEF_PARSER::take_net_lines() {
    auto lines = std::make_shared<DCALC_SPEF_NET_LINES>();
    lines->m_lines = std::move(m_net_lines);
    m_net_lines.clear();
    return lines;
}

float DCALC_SPEF_PARSER::test_get_variation_parameter(const std::string& name) const {
    const auto it = m_variation_parameters.find(name);
    return it == m_variation_parameters.end() ? -1.0f : it->second;
}

// ---------------------------------------------------------------- failures and leaves

void DCALC_SPEF_PARSER::fail(const std::string& reason) {
    if (m_db != nullptr) m_db->truncate_strings(m_first_string, m_first_root);
    m_db = nullptr;
    dcalc_read_failed(m_file_name, m_line, reason);
}

// Why `word` did not give a value of its quantity (the value it gave is
// `value`, after scaling); the word is quoted within bounds.
void DCALC_SPEF_PARSER::fail_value(const char* quantity, std::string_view word, float value) {
    const GEN_NUMBER<double> read = gen_parse_number<double>(word, gen_number_rules_strtod());
    const char* what = " is negative";
    if (word.empty() || read.m_used != word.size() || std::isnan(read.m_value))
        what = " is not a number";
    else if (!is_finite_value(value))
        what = " is out of range";
    fail(std::string(quantity) + " \"" + fio_text_excerpt(word) + "\"" + what);
}

void DCALC_SPEF_PARSER::fail_bounds(const char* quantity, std::string_view word, float value, const char* unit) {
    char scaled[64];
    std::snprintf(scaled, sizeof scaled, "%g", static_cast<double>(value));
    fail(std::string(quantity) + " \"" + fio_text_excerpt(word) + "\" of net " + m_net_name + " gives " + scaled + " " +
         unit + " in the file's units, beyond 1e9 " + unit + " (" + DCALC_BOUNDS_TEXT + ")");
}

// A multiplier of 0 is a unit the header never named (a unit line that is
// not a positive number is refused): a value other than 0 cannot be read.
void DCALC_SPEF_PARSER::require_unit(const char* quantity, std::string_view word, bool capacitance) {
    if ((capacitance ? m_capacitance_unit_multiplier : m_resistance_unit_multiplier) != 0.0f) return;
    const double number = to_number(word);
    if (number == 0.0 || std::isnan(number)) return;
    // Before any *SPEF line no header names units.
    if (m_first_header) fail(NO_HEADER);
    fail(std::string(quantity) + " \"" + fio_text_excerpt(word) + "\" has no unit: the file names no " +
         (capacitance ? "*C_UNIT" : "*R_UNIT") + " in its header (such as " +
         (capacitance ? "*C_UNIT 1 FF" : "*R_UNIT 1 KOHM") + ")");
}

void DCALC_SPEF_PARSER::add_leaf(DCALC_LIBERTY_DB_MGR& db, const char* key, const char* value) {
    std::string error;
    const DCALC_LIBERTY_TOKEN* key_token = db.create_token(key, error);
    if (key_token == nullptr) fail(error);
    const DCALC_LIBERTY_TOKEN* value_token = db.create_token(value, error);
    if (value_token == nullptr) {
        // The store holds no empty text: say which value is empty.
        const std::string_view leaf(key);
        if (leaf == "cell")
            error += ": the *DESIGN line names no design (an empty value)";
        else if (leaf == "delay_type")
            error += ": the delay type is empty (set_delay_type names none)";
        else if (leaf.starts_with("sc_"))
            error += ": the sensitivity coefficient " + std::string(leaf.substr(3)) + " has no value after its ':'";
        else
            error += ": the header line *" + std::string(leaf) + " gives an empty value";
        fail(error);
    }
    leaves().push_back({key_token, value_token});
}

void DCALC_SPEF_PARSER::add_leaf(const DCALC_LIBERTY_TOKEN* key, const DCALC_LIBERTY_TOKEN* value) {
    leaves().push_back({key, value});
}

// Two shortcuts past the store, which return the same tokens:
// - The store makes a new token for every numeric text, and nearly every
//   entry of a net holds numbers (the capacitance or resistance, and an id
//   such as "12"): the read makes one token per distinct numeric text and
//   shares it between the entries that hold it. Tokens never change once
//   made, so a shared one reads as its own copy would.
// - The names of a net's nodes recur within a few lines (each node is in a
//   capacitance and one or two resistances), while the store's table of all
//   names is far larger than the processor's caches: a small table of the
//   latest texts, a slot chosen by bits of each text's hash, answers most
//   of them. A text token is the store's only token of its text, so the slot's
//   token is the one `create_token` would give.
void DCALC_SPEF_PARSER::add_leaf(const DCALC_LIBERTY_TOKEN* key, std::string_view value) {
    add_leaf(key, value, DCALC_LIBERTY_TOKEN_TABLE::text_hash(value.data(), value.size()));
}

void DCALC_SPEF_PARSER::add_leaf(const DCALC_LIBERTY_TOKEN* key, std::string_view value, std::uint64_t hash) {
    const std::size_t length = value.size();
    RECENT_TOKEN& recent = m_recent[static_cast<std::size_t>(hash >> 40) & (m_recent.size() - 1)];
    if (recent.m_token != nullptr && recent.m_hash == hash) {
        const std::string& text = recent.m_token->get_string();
        if (text.size() == length && std::memcmp(text.data(), value.data(), length) == 0) {
            add_leaf(key, recent.m_token);
            return;
        }
    }
    const bool number = length != 0 && m_db->is_number_text(value.data(), length);
    const DCALC_LIBERTY_TOKEN* value_token = number ? m_numbers.find(value.data(), length, hash) : nullptr;
    if (value_token == nullptr) {
        if (number || length == 0) {
            // The store reads numbers from terminated texts.
            m_number.assign(value);
            std::string error;
            value_token = m_db->create_token(m_number.c_str(), error);
            if (value_token == nullptr) fail(error);
            if (number) m_numbers.insert(value_token, hash);
        } else {
            value_token = m_db->create_text_token(value.data(), length, hash);
        }
    }
    recent = {hash, value_token};
    add_leaf(key, value_token);
}

// The leaf texts of an RC entry: the slots that their lookups read are
// prefetched before the entry's value is converted, so that the conversion
// overlaps the memory reads (the store's table of all names is far larger
// than the processor's caches). The value's slot in the table of value
// tokens is prefetched in turn before the texts are looked up.
void DCALC_SPEF_PARSER::prefetch_texts(const std::uint64_t* hashes, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        __builtin_prefetch(&m_recent[static_cast<std::size_t>(hashes[i] >> 40) & (m_recent.size() - 1)]);
        m_db->prefetch_text_token(hashes[i]);
    }
}

// The text is "%g" of the value (std::to_chars with six significant digits
// writes the same).
//
// The text, and so the shared token, is a function of the float's bits: a
// table by the bits gives the token of a value met before without writing
// the text or reading the token (whose place in memory is far from the
// reader's other recent work).
void DCALC_SPEF_PARSER::add_number_leaf(const DCALC_LIBERTY_TOKEN* key, float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    auto slot_of = [this](std::uint32_t b) {
        const std::size_t mask = m_value_tokens.size() - 1;
        std::size_t i = value_home(b);
        while (m_value_tokens[i].m_token != nullptr && m_value_tokens[i].m_bits != b) i = (i + 1) & mask;
        return i;
    };
    std::size_t slot = slot_of(bits);
    if (m_value_tokens[slot].m_token != nullptr) {
        add_leaf(key, m_value_tokens[slot].m_token);
        return;
    }
    char text[32];
    std::size_t length = 0;
    if (m_printf_values) {
        // A small file's values are written by the C library, whose
        // formatting the read then shares with the rest of the process
        // instead of bringing in the pages of another library's (which cost
        // more memory than such a read itself).
        length = static_cast<std::size_t>(std::snprintf(text, sizeof text, "%g", static_cast<double>(value)));
    } else {
        const auto end =
            std::to_chars(text, text + sizeof text - 1, static_cast<double>(value), std::chars_format::general, 6);
        *end.ptr = '\0';
        length = static_cast<std::size_t>(end.ptr - text);
    }
    add_leaf(key, std::string_view(text, length));
    const DCALC_LIBERTY_TOKEN* made = leaves().back().m_value;
    if (2 * (m_value_count + 1) > m_value_tokens.size()) {
        std::vector<VALUE_TOKEN> old(2 * m_value_tokens.size());
        old.swap(m_value_tokens);
        for (const VALUE_TOKEN& entry : old)
            if (entry.m_token != nullptr) m_value_tokens[slot_of(entry.m_bits)] = entry;
        slot = slot_of(bits);
    }
    m_value_tokens[slot] = {bits, made};
    ++m_value_count;
}

std::size_t DCALC_SPEF_PARSER::value_home(std::uint32_t bits) const {
    return static_cast<std::size_t>((bits * 0x9E3779B1u) >> 7) & (m_value_tokens.size() - 1);
}

void DCALC_SPEF_PARSER::prefetch_value(float value) const {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    __builtin_prefetch(&m_value_tokens[value_home(bits)]);
}

// As the parse context's own operations, with the "GS" token made once. A
// finished group is made by the store, which copies its entries into room
// of exactly their size; the open group's arrays go back to a pool and
// serve the next group opened, so a read allocates nothing per group.
void DCALC_SPEF_PARSER::open_group() {
    m_parse_context.m_current_strings.emplace_back(m_gs, DCALC_LIBERTY_LEAF_STRING());
    DCALC_LIBERTY_LEAF_STRING& group = m_parse_context.m_current_strings.back().second;
    if (m_spare_groups.empty()) {
        group.m_key_values.reserve(4);
        return;
    }
    group.m_key_values = std::move(m_spare_groups.back().m_key_values);
    group.m_children = std::move(m_spare_groups.back().m_children);
    m_spare_groups.pop_back();
}

void DCALC_SPEF_PARSER::close_group(DCALC_LIBERTY_DB_MGR& db) {
    auto& stack = m_parse_context.m_current_strings;
    if (stack.size() <= 1) fail("!m_current_strings.empty()");  // the root group stays
    auto& [key, group] = stack.back();
    DCALC_LIBERTY_LEAF_STRING* made = db.create_string(group.m_key_values, group.m_children);
    const DCALC_LIBERTY_TOKEN* made_key = key;
    group.m_key_values.clear();
    group.m_children.clear();
    m_spare_groups.push_back(std::move(group));
    stack.pop_back();
    stack.back().second.m_children.push_back({made_key, made, nullptr, false});
}

// The connection, capacitance and resistance entries have no groups inside
// them: their leaves gather in one reused list, and the group is made from
// it into the net's group at once.
void DCALC_SPEF_PARSER::open_entry() {
    m_entry_leaves.clear();
    m_in_entry = true;
}

void DCALC_SPEF_PARSER::close_entry(DCALC_LIBERTY_DB_MGR& db) {
    m_in_entry = false;
    DCALC_LIBERTY_LEAF_STRING* made = db.create_string(m_entry_leaves, m_no_children);
    m_parse_context.m_current_strings.back().second.m_children.push_back({m_gs, made, nullptr, false});
}

// ---------------------------------------------------------------- reading

bool DCALC_SPEF_PARSER::parse_file(DCALC_LIBERTY_DB_MGR& db) {
    // Compiled when a *VARIATION_PARAMETERS section is met: most files have
    // none, and compiling costs more than reading a small file.
    std::optional<KTL_REGEXP> variation_regex;
    const std::string_view name(m_file_name != nullptr ? m_file_name : "");
    // A name without a line break can only match at its end: the pattern is
    // searched only in names that hold one.
    const bool bzip2 = name.find_first_of("\n\r\f\v\x85") == std::string_view::npos ? name.ends_with(".bz2")
                                                                                    : s_bz2_regex.matches(name);

    SPEF_LINE_SOURCE source;
    std::string reason;
    if (!source.open(m_file_name, bzip2, reason)) {
        m_line = 0;
        if (bzip2) fail(std::string("Failed to open ") + m_file_name);
        // False, as the caller expects, with the reason said to the user.
        reason = std::string("can't open file: ") + m_file_name + ": " + reason;
        msg_post(dcalc_read_failed_message(m_file_name, 0, reason), nullptr);
        return false;
    }
    m_db = &db;
    m_first_string = db.m_strings.size();
    m_first_root = db.m_roots.size();
    for (int i = 0; i < TEXT_COUNT; ++i) m_texts[i] = db.create_token(s_texts[i]);
    m_gs = db.create_token("GS");
    m_numbers = DCALC_LIBERTY_TOKEN_TABLE();
    // The tables of recent texts and of values start at a size the file's
    // own suits: a small file fills neither, and zeroing them cost more
    // than reading it. The table of values grows as it fills.
    const std::size_t file_bytes = source.file_bytes();
    m_value_tokens.assign(std::clamp<std::size_t>(std::bit_ceil(file_bytes / 256 + 1), 64, 1024), VALUE_TOKEN());
    m_value_count = 0;
    // "%g" writes what std::to_chars writes only where the decimal point is '.'.
    m_printf_values = file_bytes <= 64 * 1024 && std::strcmp(std::localeconv()->decimal_point, ".") == 0;
    clear_name_map();
    m_recent.assign(std::clamp<std::size_t>(std::bit_ceil(file_bytes / 64 + 1), 64, RECENT_TOKENS), RECENT_TOKEN());
    m_spare_groups.clear();
    m_net_lines.clear();
    m_cell = nullptr;
    m_dropped.clear();
    if (m_spef_droplist != nullptr) m_dropped.insert(m_spef_droplist->begin(), m_spef_droplist->end());
    // The factor of every coupling capacitance: the table's entry for the
    // operating condition followed by ":", else the default.
    m_coupling_factor = m_default_decoupling_factor;
    if (m_decoupling_factors != nullptr && !m_decoupling_factors->empty()) {
        const auto it = m_decoupling_factors->find(m_operating_condition + ":");
        if (it != m_decoupling_factors->end()) m_coupling_factor = it->second;
    }
    m_line = 0;
    m_index_header_line = 0;
    m_warned_line = 0;

    char* text = nullptr;
    std::size_t size = 0;
    std::string_view key;
    std::string_view value;
    std::string key_text;
    std::string value_text;
    while (source.next_line(text, size)) {
        ++m_line;
        if (!prepare_line(text, size)) continue;
        const std::string_view line(text, size);

        if (m_global_state == 4) {
            handle_line(line, db);
            continue;
        }
        refuse_net_line_outside_net();
        // States other than the detailed net look at the line's key.
        const bool entry = m_global_state <= 2 && spef_match_entry(line, key, value);
        switch (m_global_state) {
            case 0:
                if (contains(line, "*SPEF")) {
                    if (!entry) break;
                    if (!m_first_header) close_group(db);
                    m_first_header = false;
                    open_group();
                    key_text.assign(key);
                    value_text.assign(value);
                    handle_header_entry(key_text, value_text, db);
                    clear_name_map();
                    m_cell = nullptr;
                    m_global_state = 1;
                    m_net_state = 0;
                } else if (contains(line, "*D_NET")) {
                    start_net(db);
                }
                break;
            case 1:
            case 2: {
                // A detailed net may follow the header or the name map
                // directly; a section keyword with nothing after it is the
                // keyword, not an entry.
                if (contains(line, "*D_NET") && (!entry || key == "*D_NET")) {
                    start_net(db);
                    break;
                }
                const bool section_first = !entry || is_blank(value);
                if (section_first && m_global_state == 1 && contains(line, "*NAME_MAP")) {
                    m_global_state = 2;
                } else if (section_first && contains(line, "*PORT")) {
                    m_global_state = 3;
                } else if (!entry) {
                    fail("Invalid header line: " + std::string(line));
                } else if (m_global_state == 1) {
                    key_text.assign(key);
                    value_text.assign(value);
                    handle_header_entry(key_text, value_text, db);
                    if (key_text == "*DESIGN") {
                        std::string operating_condition = m_operating_condition;
                        std::string delay_type = m_delay_type;
                        handle_header_entry("*DEFAULT_OPERATING_CONDITIONS", operating_condition, db);
                        handle_header_entry("*DELAY_TYPE", delay_type, db);
                    }
                } else {
                    handle_name_map_entry(key, value);
                }
                break;
            }
            case 3:
                if (contains(line, "*D_NET"))
                    start_net(db);
                else if (contains(line, "*VARIATION_PARAMETERS"))
                    m_global_state = 5;
                break;
            case 5:
                if (!variation_regex)
                    variation_regex.emplace("(^\\s*[[:digit:]])\\s+(\\w+)(\\s+([[:digit:]]))?\\s*", true);
                if (variation_regex->search(line.data(), 0, line.size()) != KTL_REGEXP::not_found()) {
                    handle_variation_parameter_entry(m_words);
                } else if (contains(line, "*D_NET")) {
                    start_net(db);
                }
                break;
            default:
                break;
        }
    }
    if (source.too_long()) {
        ++m_line;
        fail("line longer than " + std::to_string(SPEF_LINE_SOURCE::MAX_LINE) + " bytes");
    }
    if (source.failed()) fail(std::string("damaged or truncated compressed file: ") + m_file_name);

    if (m_global_state == 0) {
        // Only a header group may be open here: without one the file held
        // no "*SPEF" line.
        if (m_parse_context.m_current_strings.size() <= 1) fail(NO_HEADER);
        close_group(db);
    }
    if (m_parse_context.m_current_strings.size() != 1) fail("Possibly truncated SPEF file?");
    const auto& root = m_parse_context.m_current_strings.back().second;
    db.m_roots.push_back(db.create_string(root.m_key_values, root.m_children));
    m_parse_context.m_current_strings.back().second = DCALC_LIBERTY_LEAF_STRING();
    m_db = nullptr;
    return true;
}

// Makes a read line ready for its state, in one pass over its bytes that
// also splits it into `m_words` and notes the net-section keywords it holds
// (`m_net_keywords`): a NUL byte anywhere is an error, one trailing '\r' is
// dropped, every '@' becomes '_', and a "//" comment is cut. False for a
// line left blank (one without words).
//
// The bytes are classified 16 at a time: a mask of the blanks gives the
// word boundaries, and a mask of the bytes that preparation acts on (NUL,
// '@', '/', '*') is visited bit by bit. The line may be read up to 15 bytes
// past its end (SPEF_LINE_PADDING); those bytes are masked off.
bool DCALC_SPEF_PARSER::prepare_line(char* text, std::size_t& size) {
    m_words.clear();
    m_net_keywords = 0;
    std::size_t end = size;
    std::size_t word = 0;
    bool in_word = false;
    // Acts on the byte at `i` that preparation acts on: a NUL fails, '@'
    // becomes '_', '*' notes the net keywords there; true at the "//" that
    // starts a comment, where the line ends.
    auto special_byte = [&](std::size_t i) {
        const char c = text[i];
        if (c == '\0') fail("NUL byte in the line");
        if (c == '@') {
            text[i] = '_';
        } else if (c == '*') {
            m_net_keywords |= net_keywords_at(text, i, size);
        } else if (c == '/' && i + 1 < size && text[i + 1] == '/') {
            if (std::memchr(text + i, '\0', size - i) != nullptr) fail("NUL byte in the line");
            return true;
        }
        return false;
    };
#if defined(__SSE2__)
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i four = _mm_set1_epi8(4);
    const __m128i nul = _mm_setzero_si128();
    const __m128i at = _mm_set1_epi8('@');
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i star = _mm_set1_epi8('*');
    unsigned previous_space = 1;  // the start of the line acts as a blank
    for (std::size_t base = 0; base < end; base += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + base));
        unsigned valid = end - base >= 16 ? 0xFFFFu : (1u << (end - base)) - 1u;
        // '\t' to '\r' are the bytes whose distance from '\t' is at most 4.
        const __m128i from_tab = _mm_sub_epi8(v, tab);
        const __m128i spaces =
            _mm_or_si128(_mm_cmpeq_epi8(v, blank), _mm_cmpeq_epi8(_mm_min_epu8(from_tab, four), from_tab));
        const __m128i specials = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, nul), _mm_cmpeq_epi8(v, at)),
                                              _mm_or_si128(_mm_cmpeq_epi8(v, slash), _mm_cmpeq_epi8(v, star)));
        unsigned special = static_cast<unsigned>(_mm_movemask_epi8(specials)) & valid;
        while (special != 0) {
            const std::size_t i = base + static_cast<std::size_t>(__builtin_ctz(special));
            special &= special - 1;
            if (special_byte(i)) {
                end = i;
                valid &= (1u << (i - base)) - 1u;
                break;
            }
        }
        const unsigned space = static_cast<unsigned>(_mm_movemask_epi8(spaces)) & valid;
        const unsigned after_space = ((space << 1) | previous_space) & valid;
        // Word starts: a byte not blank after a blank; word ends: a blank
        // after a byte not blank. They alternate.
        unsigned edges = ((~space & after_space) | (space & ~after_space)) & valid;
        while (edges != 0) {
            const std::size_t i = base + static_cast<std::size_t>(__builtin_ctz(edges));
            edges &= edges - 1;
            if (in_word)
                m_words.emplace_back(text + word, i - word);
            else
                word = i;
            in_word = !in_word;
        }
        previous_space = (space >> 15) & 1u;
    }
#else
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const unsigned char line_class = s_classes.line[c];
        if (line_class == LINE_SPACE) {
            if (in_word) m_words.emplace_back(text + word, i - word);
            in_word = false;
            continue;
        }
        if (line_class == LINE_SPECIAL) {
            if (special_byte(i)) {
                end = i;
                break;
            }
        }
        if (!in_word) word = i;
        in_word = true;
    }
#endif
    if (in_word) m_words.emplace_back(text + word, end - word);
    if (end == size && end != 0 && text[end - 1] == '\r') --end;
    size = end;
    return !m_words.empty();
}

// Outside a detailed net, a line of a net's sections belongs to a net whose
// *D_NET line is missing, and a reduced or physical net is one this reader
// does not read: either net would be lost without a word.
void DCALC_SPEF_PARSER::refuse_net_line_outside_net() {
    const std::string_view word = m_words[0];
    if (word.size() < 4 || word[0] != '*') return;
    if (m_net_keywords != 0 && (word == "*CONN" || word == "*CAP" || word == "*RES" || word == "*END")) {
        fail(std::string(word) +
             " outside a net: no *D_NET line opens the net it belongs to (a net's *CONN, *CAP, *RES and *END "
             "lines follow its *D_NET <net> <total capacitance> line)");
    }
    if (word == "*R_NET" || word == "*R_PNET" || word == "*D_PNET") {
        fail(std::string(word) +
             ": this reader reads the detailed nets of *D_NET lines only; the net would be lost (write the file "
             "with detailed nets)");
    }
}

void DCALC_SPEF_PARSER::start_net(DCALC_LIBERTY_DB_MGR& db) {
    if (m_words.size() < 3) fail(std::string("declaration_parameters.size() >= 3") + NET_WORDS);
    m_net_recorded = !resolve_keyword_name(m_words[1], m_resolved[0]).empty();
    handle_detailed_net_entry(m_words, db);
    m_global_state = 4;
    m_net_state = 0;
}

// A line inside a detailed net.
void DCALC_SPEF_PARSER::handle_line(std::string_view line, DCALC_LIBERTY_DB_MGR& db) {
    const unsigned keywords = m_net_keywords;
    if ((keywords & 1) != 0) {
        m_net_state = 1;
    } else if ((keywords & 2) != 0) {
        m_net_state = 2;
    } else if ((keywords & 4) != 0) {
        m_net_state = 3;
    } else if ((keywords & 8) != 0) {
        if (m_net_recorded) close_group(db);
        m_net_recorded = false;
        m_global_state = 0;
        m_net_state = 0;
    } else if (m_net_state != 0 && m_net_recorded) {
        if (m_net_state == 1)
            handle_connections_entry(m_words, db);
        else if (m_net_state == 2)
            handle_capacitances_entry(m_words, db);
        else
            handle_resistances_entry(m_words, db);
    }
}

// ---------------------------------------------------------------- header and units

void DCALC_SPEF_PARSER::handle_header_entry(const std::string& key, std::string& value, DCALC_LIBERTY_DB_MGR& db) {
    auto set_types = [&](VALID_CHARACTER_TYPE type) {
        for (char c : value)
            if (!std::isspace(static_cast<unsigned char>(c))) set_character_type(static_cast<unsigned char>(c), type);
    };
    if (key == "*DESIGN") {
        remove_quotes(value);
        if (m_spef_hierarchy != nullptr && m_spef_hierarchy->size() >= 2 &&
            value.find((*m_spef_hierarchy)[1]) != std::string::npos)
            value = (*m_spef_hierarchy)[0];
        add_leaf(db, "cell", value.c_str());
        m_cell = leaves().back().m_value;
        m_design_lines.emplace_back(m_cell, m_line);
    } else if (key == "*DEFAULT_OPERATING_CONDITIONS") {
        remove_quotes(value);
        add_leaf(db, "default_operating_conditions", value.c_str());
    } else if (key == "*DELAY_TYPE") {
        remove_quotes(value);
        add_leaf(db, "delay_type", value.c_str());
    } else if (key == "*DIVIDER") {
        set_types(DIVIDER_CHAR);
        declare_name_syntax(key, value);
    } else if (key == "*DELIMITER") {
        set_types(DELIMITER_CHAR);
        declare_name_syntax(key, value);
    } else if (key == "*BUS_DELIMITER") {
        set_types(BUS_DELIMITER_CHAR);
        declare_name_syntax(key, value);
    } else if (contains(key, "UNIT")) {
        handle_unit(key, value);
    } else {
        remove_quotes(value);
        if (m_index_header_line == 0 && key.size() > 1 &&
            std::all_of(key.begin() + 1, key.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            m_index_header_line = m_line;
        std::string leaf_key = key;
        leaf_key.erase(std::remove(leaf_key.begin(), leaf_key.end(), '*'), leaf_key.end());
        add_leaf(db, leaf_key.c_str(), value.c_str());
    }
}

namespace {

// The units of each unit line: the quantity's own unit (in any letter case),
// alone or after one of the prefix letters f p n u m k.
struct SPEF_UNITS {
    const char* m_key;
    std::string_view m_units[2];
    const char* m_text;  // for the message of a unit not known
};
constexpr SPEF_UNITS s_units[] = {{"*T_UNIT", {"S", {}}, "a time unit: NS or PS, or S"},
                                  {"*C_UNIT", {"F", {}}, "a capacitance unit: PF or FF, or F"},
                                  {"*R_UNIT", {"OHM", {}}, "a resistance unit: OHM or KOHM, or OHM"},
                                  {"*L_UNIT", {"H", "HENRY"}, "an inductance unit: HENRY, MH or UH, or H or HENRY"}};
// What follows each unit text: every unit the line takes.
constexpr const char* UNITS_TAKEN = " alone or after one of the prefixes F, P, N, U, M, K, in any letter case";

bool same_letters(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The units of the line `key`, null for a key that is no unit line.
const SPEF_UNITS* units_of(const std::string& key) {
    for (const SPEF_UNITS& units : s_units)
        if (key == units.m_key) return &units;
    return nullptr;
}

// The factor of `unit` to its quantity's own unit: 1 for the unit itself
// ("F" is the farad), that of the prefix letter before it ("FF" the
// femtofarad); 0 for a unit that is not of `units`.
float unit_scale(const SPEF_UNITS& units, std::string_view unit) {
    for (const std::string_view base : units.m_units) {
        if (base.empty()) continue;
        if (same_letters(unit, base)) return 1.0f;
        if (unit.size() != base.size() + 1 || !same_letters(unit.substr(1), base)) continue;
        switch (std::tolower(static_cast<unsigned char>(unit[0]))) {
            case 'f':
                return 1e-15f;
            case 'p':
                return 1e-12f;
            case 'n':
                return 1e-9f;
            case 'u':
                return 1e-6f;
            case 'm':
                return 1e-3f;
            case 'k':
                return 1e3f;
            default:
                break;
        }
    }
    return 0.0f;
}

}  // namespace

// A unit line is a positive number and a unit of its quantity, nothing more;
// each part is refused at the line, as a unit read wrongly would scale every
// value of its kind wrongly. The multipliers take values to ns, pF, kΩ and H.
void DCALC_SPEF_PARSER::handle_unit(const std::string& key, const std::string& value) {
    const SPEF_UNITS* units = units_of(key);
    if (units == nullptr) fail("Unknown measurement type: " + key);
    const std::string unit_text = std::string(units->m_text) + UNITS_TAKEN;
    const std::string takes = ": a unit line holds a positive number and " + unit_text;
    std::string_view number_view;
    std::string_view unit;
    std::string_view rest;
    spef_split_unit(value, number_view, unit, rest);
    // The line as the messages quote it, without the blanks after its end.
    std::string_view shown = value;
    while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.back()))) shown.remove_suffix(1);
    const std::string line = key + " " + fio_text_excerpt(shown);
    const std::string not_found =
        "Could not find numerical value and a metric unit in: " + fio_text_excerpt(shown) + ": ";
    if (number_view.empty()) fail(not_found + line + " gives no number" + takes);
    const std::string number_text(number_view);
    const double read = to_number(number_text);
    const std::string quoted = "unit value \"" + fio_text_excerpt(number_text) + "\" of " + key;
    if (std::isnan(read)) fail(quoted + " is not a number");
    if (read < 0.0) fail(quoted + " is negative");
    if (read == 0.0) fail(quoted + " is zero" + takes);
    if (unit.empty()) fail(not_found + line + " names no unit" + takes);
    if (!rest.empty()) fail(line + " holds more than a number and a unit" + takes);
    const float scale = unit_scale(*units, unit);
    if (scale == 0.0f) fail("unknown unit \"" + fio_text_excerpt(unit) + "\" of " + key + " (" + unit_text + ")");
    const float scaled = static_cast<float>(read) * scale;
    float multiplier = scaled;
    if (key == "*T_UNIT")
        multiplier = m_time_unit_multiplier = scaled * 1e9f;
    else if (key == "*C_UNIT")
        multiplier = m_capacitance_unit_multiplier = scaled * 1e12f;
    else if (key == "*R_UNIT")
        multiplier = m_resistance_unit_multiplier = scaled * 0.001f;
    else
        m_inductance_unit_multiplier = scaled;
    // A number so small or large that its unit is no float: every value of
    // the quantity would read as 0 or as infinite.
    if (!(multiplier > 0.0f && multiplier <= FLT_MAX)) fail(quoted + " is out of range");
    // The units of the calculation's quantities lie within its scales.
    if (key != "*L_UNIT" && !dcalc_scale_within_bounds(multiplier)) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(multiplier));
        fail(line + " gives " + text +
             (key == "*T_UNIT"   ? " ns"
              : key == "*C_UNIT" ? " pF"
                                 : " kOhm") +
             ", outside 1e-18 to 1e18 (" + DCALC_SCALE_BOUNDS_TEXT + ")");
    }
}

// ---------------------------------------------------------------- names

void DCALC_SPEF_PARSER::handle_name_map_entry(std::string_view index, std::string_view name) {
    if (!m_dropped.empty() && m_dropped.count(name) != 0) return;
    // A name of an index kept by number goes to its slot, its text to the
    // blocks of names (an index met before gets the new name); any other
    // goes to the table. What `find_mapped_name` keeps of the index follows.
    auto store = [this, index](std::string_view text) {
        const std::uint64_t hash = DCALC_LIBERTY_TOKEN_TABLE::text_hash(text.data(), text.size());
        MAPPED_NAME* const slot = mapped_name_slot(index);
        // An index stored in the table while its number was past the bound.
        const auto in_table = [&] { return slot->m_text == nullptr && !m_name_map.empty(); };
        if (slot != nullptr && (slot->m_in_map || in_table())) {
            if (m_name_map.find_as(index) != m_name_map.end()) {
                const auto it = m_name_map.insert_impl(std::string(index), std::string()).first;
                it->second.assign(text);
                *slot = {it->second.data(), static_cast<std::uint32_t>(it->second.size()), true, hash};
                return;
            }
        }
        if (slot != nullptr) {
            if (slot->m_text == nullptr || slot->m_text == s_absent_name) ++m_name_count;
            *slot = {keep_name_text(text), static_cast<std::uint32_t>(text.size()), false, hash};
            return;
        }
        const auto [it, inserted] = m_name_map.insert_impl(std::string(index), std::string(text));
        if (inserted)
            ++m_name_count;
        else
            it->second.assign(text);
        if (index == m_last_index) m_last_name = MAPPED_NAME();
    };
    // An empty instance-prefix pattern strips nothing: the entry is stored
    // as without a mapping.
    if (m_spef_hierarchy == nullptr || m_spef_hierarchy->size() < 3 || (*m_spef_hierarchy)[2].empty()) {
        store(name);
    } else {
        if (m_prefix_regex == nullptr) {
            m_prefix_regex = new KTL_REGEXP("(" + (*m_spef_hierarchy)[2] + ")(.+)", true);
            if (!m_prefix_regex->is_valid())
                fail("instance-prefix pattern \"" + (*m_spef_hierarchy)[2] + "\" does not compile");
        }
        if (m_prefix_regex->search(name.data(), 0, name.size()) != KTL_REGEXP::not_found())
            store(m_prefix_regex->group_text(2));
    }
    if (m_spef_hierarchy != nullptr && m_spef_hierarchy->size() > 3 &&
        std::find(m_spef_hierarchy->begin(), m_spef_hierarchy->end(), name) != m_spef_hierarchy->end())
        store(name);
}

// Nearly every index is a star and a number ("*12"), and the lines of a net
// name the same few indices again and again: the names of such indices are
// kept by the index's number (up to a bound that the map's size sets), with
// their hashes, so that storing one takes no table entry and a net's texts
// need hashing only past the name. A slot whose name is not known yet is
// filled from `m_name_map` when first asked for. An index of another form
// keeps the latest one found.
DCALC_SPEF_PARSER::MAPPED_NAME* DCALC_SPEF_PARSER::mapped_name_slot(std::string_view index) {
    if (!m_mapped_names_valid) {
        m_mapped_names.clear();
        m_last_index.clear();
        m_last_name = MAPPED_NAME();
        m_mapped_names_valid = true;
    }
    // "*0", or '*' and up to nine digits without a leading zero.
    std::size_t number = 0;
    bool numeric = index.size() >= 2 && index.size() <= 10 && (index[1] != '0' || index.size() == 2);
    for (std::size_t i = 1; numeric && i < index.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(index[i]) - static_cast<unsigned>('0');
        numeric = digit <= 9;
        number = number * 10 + digit;
    }
    if (!numeric || number > 2 * m_name_count + 1024) return nullptr;
    if (number >= m_mapped_names.size()) {
        // Room for the indices the map allows so far (a file's size says
        // nothing of its map: a large file may map a handful of names); the
        // table grows with the map.
        if (m_mapped_names.capacity() == 0) m_mapped_names.reserve(std::max(number + 1, 2 * m_name_count + 1024));
        m_mapped_names.resize(number + 1);
    }
    return &m_mapped_names[number];
}

void DCALC_SPEF_PARSER::clear_name_map() {
    m_name_map.clear();
    m_name_texts.clear();
    m_name_text_next = nullptr;
    m_name_text_left = 0;
    m_name_count = 0;
    m_mapped_names_valid = false;
}

const char* DCALC_SPEF_PARSER::keep_name_text(std::string_view text) {
    constexpr std::size_t BLOCK = 64 * 1024;
    if (text.size() > m_name_text_left) {
        const std::size_t bytes = std::max(BLOCK, text.size());
        m_name_texts.emplace_back(new char[bytes]);
        m_name_text_next = m_name_texts.back().get();
        m_name_text_left = bytes;
    }
    char* const kept = m_name_text_next;
    if (!text.empty()) std::memcpy(kept, text.data(), text.size());
    m_name_text_next += text.size();
    m_name_text_left -= text.size();
    return kept;
}

DCALC_SPEF_PARSER::MAPPED_NAME DCALC_SPEF_PARSER::find_mapped_name(std::string_view index) {
    auto look_up = [this](std::string_view text) {
        const auto it = m_name_map.find_as(text);
        if (it == m_name_map.end()) return MAPPED_NAME{s_absent_name, 0, false, 0};
        return MAPPED_NAME{it->second.data(), static_cast<std::uint32_t>(it->second.size()), true,
                           DCALC_LIBERTY_TOKEN_TABLE::text_hash(it->second.data(), it->second.size())};
    };
    if (MAPPED_NAME* const slot = mapped_name_slot(index)) {
        if (slot->m_text == nullptr) *slot = look_up(index);
        return slot->m_text == s_absent_name ? MAPPED_NAME() : *slot;
    }
    if (m_last_name.m_text == nullptr || index != m_last_index) {
        m_last_index.assign(index);
        m_last_name = look_up(index);
    }
    return m_last_name.m_text == s_absent_name ? MAPPED_NAME() : m_last_name;
}

// The text between index markers is copied in runs; only '*' can be the
// index marker (a later header entry may give it another type, and then
// nothing is an index). Words are short: plain loops find the markers. The
// hash of the result grows with it, starting from the name's own hash when
// the result starts with a name.
std::string_view DCALC_SPEF_PARSER::resolve_indices(std::string_view keyword, std::string& buffer,
                                                    std::uint64_t& hash) {
    const char* const data = keyword.data();
    const std::size_t size = keyword.size();
    std::size_t star = 0;
    while (star < size && data[star] != '*') ++star;
    if (star == size || m_character_types[static_cast<unsigned char>('*')] != INDEX_MARKER) {
        hash = DCALC_LIBERTY_TOKEN_TABLE::text_hash(data, size);
        return keyword;
    }
    buffer.clear();
    std::uint64_t h = DCALC_LIBERTY_TOKEN_TABLE::TEXT_HASH_START;
    auto append = [&](const char* text, std::size_t length) {
        buffer.append(text, length);
        h = DCALC_LIBERTY_TOKEN_TABLE::text_hash(h, text, length);
    };
    std::size_t i = 0;
    for (;;) {
        append(data + i, star - i);
        std::size_t j = star + 1;
        while (j < size && m_character_types[static_cast<unsigned char>(data[j])] == NAME_CHAR) ++j;
        const std::string_view token(data + star, j - star);
        const MAPPED_NAME name = find_mapped_name(token);
        if (name.m_text != nullptr) {
            if (buffer.empty()) {
                buffer.assign(name.m_text, name.m_size);
                h = name.m_hash;
            } else {
                append(name.m_text, name.m_size);
            }
        }
        if (j == size) {
            if (name.m_text == nullptr) warn_unresolved(token, keyword);
            break;
        }
        // A byte of the table ends an unmapped token with a report; any
        // other byte ends it silently.
        if (name.m_text == nullptr && m_character_types[static_cast<unsigned char>(data[j])] >= 0) {
            if (s_allow_missing_spef_name_mapping)
                warn_unresolved(token, keyword);
            else if (m_spef_hierarchy == nullptr)
                fail(format("[ERROR] Could not resolve keyword '%s' in '%s'\n", std::string(token),
                            std::string(keyword)));
        }
        i = j;
        star = j;
        while (star < size && data[star] != '*') ++star;
        if (star == size) {
            append(data + i, size - i);
            break;
        }
    }
    hash = h;
    return buffer;
}

// The warning names the file and the line; a net's name, resolved twice
// at its line, is warned of once.
void DCALC_SPEF_PARSER::warn_unresolved(std::string_view token, std::string_view keyword) {
    if (m_line == m_warned_line && token == m_warned_token) return;
    m_warned_line = m_line;
    m_warned_token.assign(token);
    std::string why = "the name map holds no " + fio_text_excerpt(token) + ", and what the name stands for is left out";
    if (m_index_header_line != 0) {
        why += "; the file has no *NAME_MAP line: its name-map entries (the first at line " +
               std::to_string(m_index_header_line) + ") were read as header lines";
    }
    std::printf("[WARNING] Could not resolve keyword '%s' in '%s': %s at line %d: %s\n", std::string(token).c_str(),
                std::string(keyword).c_str(), m_file_name != nullptr ? m_file_name : "", m_line, why.c_str());
}

// The first non-blank character of the value (the first two for the bus
// delimiters; a single one, as in "*BUS_DELIMITER :", leaves the bus
// delimiters as they were). A backslash cannot be one: it escapes.
void DCALC_SPEF_PARSER::declare_name_syntax(const std::string& key, const std::string& value) {
    std::string characters;
    for (const char c : value)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '\\') characters += c;
    if (characters.empty()) return;
    if (key == "*DIVIDER") {
        m_divider = characters[0];
    } else if (key == "*DELIMITER") {
        m_pin_delimiter = characters[0];
    } else if (characters.size() >= 2) {
        m_bus_open = characters[0];
        m_bus_close = characters[1];
    }
    m_rewrite_names = m_divider != '/' || m_pin_delimiter != ':' || m_bus_open != '[' || m_bus_close != ']';
}

// The divider is taken first: a file whose divider and pin delimiter are
// one character names a pin as instance and pin divided, which the pin
// lookup also finds.
std::string_view DCALC_SPEF_PARSER::tree_name(std::string_view name, std::string& buffer, std::uint64_t& hash) {
    m_rewritten.clear();
    for (std::size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c == '\\' && i + 1 < name.size()) {
            m_rewritten += c;
            m_rewritten += name[++i];
            continue;
        }
        if (c == m_divider)
            c = '/';
        else if (c == m_pin_delimiter)
            c = ':';
        else if (c == m_bus_open)
            c = '[';
        else if (c == m_bus_close)
            c = ']';
        else if (c == ':')
            m_rewritten += '\\';
        m_rewritten += c;
    }
    buffer.swap(m_rewritten);
    hash = DCALC_LIBERTY_TOKEN_TABLE::text_hash(buffer.data(), buffer.size());
    return buffer;
}

// ---------------------------------------------------------------- net entries

void DCALC_SPEF_PARSER::handle_detailed_net_entry(const WORDS& declaration_parameters, DCALC_LIBERTY_DB_MGR& db) {
    if (declaration_parameters.size() < 3) fail(std::string("declaration_parameters.size() >= 3") + NET_WORDS);
    const std::string_view name = resolve_keyword_name(declaration_parameters[1], m_resolved[0]);
    if (name.empty()) return;
    const float total =
        static_cast<float>(to_number(declaration_parameters[2]) * static_cast<double>(m_capacitance_unit_multiplier));
    if (total == 0.0f) require_unit("total capacitance", declaration_parameters[2], true);
    if (!is_non_negative(total)) fail_value("total capacitance", declaration_parameters[2], total);
    m_net_name.assign(name);
    check_bounds("total capacitance", declaration_parameters[2], total, "pF");
    open_group();
    add_leaf(m_texts[TEXT_NET], name);
    // The builder keys every entry by cell and net: a net given twice under
    // one cell is refused here, where its line is known. A text has one token,
    // so the name's token stands for the name.
    const auto [first, inserted] = m_net_lines[m_cell].insert_impl(leaves().back().m_value, m_line);
    if (!inserted)
        fail("net " + std::string(name) + " is given twice (first at line " + std::to_string(first->second) + ")");
    add_number_leaf(m_texts[TEXT_TOTAL_CAPACITANCE], total);
}

void DCALC_SPEF_PARSER::handle_connections_entry(const WORDS& declaration_parameters, DCALC_LIBERTY_DB_MGR& db) {
    if (declaration_parameters.size() < 3) {
        fail(
            "declaration_parameters.size() >= 3: a *CONN line holds the kind (*P, *I or *N), the pin or node and its "
            "direction");
    }
    const std::string_view name = resolve_keyword_name(declaration_parameters[1], m_resolved[0]);
    if (name.empty()) return;
    open_entry();
    if (is_parasitic_report_enabled()) {
        const std::string_view kind = declaration_parameters[0];
        if (kind == "*I")
            add_leaf(m_texts[TEXT_INTERNAL_CONNECTION], name);
        else if (kind == "*P")
            add_leaf(m_texts[TEXT_PEXTERNAL_CONNECTION], name);
        else if (kind == "*N")
            add_leaf(m_texts[TEXT_INTERNAL_PNODE_NAME], name);
        else
            fail("Can't determine if connection is internal node (*I) or external pin (*P): " + std::string(kind));
    }
    switch (std::tolower(static_cast<unsigned char>(declaration_parameters[2][0]))) {
        case 'i':
            add_leaf(m_texts[TEXT_DIRECTION], m_texts[TEXT_INPUT]);
            break;
        case 'o':
            add_leaf(m_texts[TEXT_DIRECTION], m_texts[TEXT_OUTPUT]);
            break;
        case 'b':
            add_leaf(m_texts[TEXT_DIRECTION], m_texts[TEXT_INOUT]);
            break;
        default:
            break;
    }
    for (std::size_t i = 3; i + 1 < declaration_parameters.size(); ++i) {
        if (declaration_parameters[i] == "*D") {
            add_leaf(m_texts[TEXT_DRIVER], declaration_parameters[i + 1]);
            ++i;
        }
    }
    close_entry(db);
}

void DCALC_SPEF_PARSER::handle_capacitances_entry(const WORDS& declaration_parameters, DCALC_LIBERTY_DB_MGR& db) {
    const std::size_t words = declaration_parameters.size();
    if (words != 3 && words != 4)
        fail("Expected 3 or 4 parameters for capacitance entry, got " + std::to_string(words));
    std::string_view texts[3];
    std::uint64_t hashes[3];
    texts[0] = resolve_keyword_name(declaration_parameters[0], m_resolved[0], hashes[0]);
    prefetch_texts(&hashes[0], 1);
    if (words == 3) {
        texts[1] = resolve_keyword_name(declaration_parameters[1], m_resolved[1], hashes[1]);
        prefetch_texts(&hashes[1], 1);
    } else {
        texts[1] = resolve_keyword_name(declaration_parameters[2], m_resolved[1], hashes[1]);
        prefetch_texts(&hashes[1], 1);
        texts[2] = resolve_keyword_name(declaration_parameters[1], m_resolved[2], hashes[2]);
        prefetch_texts(&hashes[2], 1);
    }
    if (texts[0].empty() || texts[1].empty() || (words == 4 && texts[2].empty())) return;
    const float value = static_cast<float>(
        words == 3 ? to_number(declaration_parameters[2]) * static_cast<double>(m_capacitance_unit_multiplier)
                   : to_number(declaration_parameters[3]) *
                         static_cast<double>(m_coupling_factor * m_capacitance_unit_multiplier));
    if (value == 0.0f) {
        require_unit(words == 3 ? "capacitance" : "coupling capacitance", declaration_parameters[words - 1], true);
    }
    if (!is_non_negative(value))
        fail_value(words == 3 ? "capacitance" : "coupling capacitance", declaration_parameters[words - 1], value);
    check_bounds(words == 3 ? "capacitance" : "coupling capacitance", declaration_parameters[words - 1], value, "pF");
    prefetch_value(value);
    open_entry();
    add_leaf(m_texts[TEXT_CAP_ID], texts[0], hashes[0]);
    add_leaf(m_texts[TEXT_NODE], texts[1], hashes[1]);
    if (words == 4) add_leaf(m_texts[TEXT_RELATED_NODE], texts[2], hashes[2]);
    add_number_leaf(m_texts[TEXT_CAPACITANCE], value);
    close_entry(db);
}

void DCALC_SPEF_PARSER::handle_resistances_entry(const WORDS& declaration_parameters, DCALC_LIBERTY_DB_MGR& db) {
    const bool sensitivities = m_has_crt1 && m_has_crt2;
    if (sensitivities && declaration_parameters.size() < 4)
        fail(std::string("declaration_parameters.size() >= 4") + RES_WORDS + ", then its *SC coefficients");
    if (!sensitivities && declaration_parameters.size() != 4)
        fail(std::string("declaration_parameters.size() == 4") + RES_WORDS + " and nothing more");
    std::string_view texts[3];
    std::uint64_t hashes[3];
    for (int i = 0; i < 3; ++i) {
        texts[i] = resolve_keyword_name(declaration_parameters[i == 0 ? 0 : 3 - i], m_resolved[i], hashes[i]);
        prefetch_texts(&hashes[i], 1);
    }
    if (texts[0].empty() || texts[1].empty() || texts[2].empty()) return;
    const float value =
        static_cast<float>(to_number(declaration_parameters[3]) * static_cast<double>(m_resistance_unit_multiplier));
    if (value == 0.0f) require_unit("resistance", declaration_parameters[3], false);
    if (!is_non_negative(value)) fail_value("resistance", declaration_parameters[3], value);
    check_bounds("resistance", declaration_parameters[3], value, "kOhm");
    prefetch_value(value);
    open_entry();
    add_leaf(m_texts[TEXT_RES_ID], texts[0], hashes[0]);
    add_leaf(m_texts[TEXT_NODE], texts[1], hashes[1]);
    add_leaf(m_texts[TEXT_RELATED_NODE], texts[2], hashes[2]);
    add_number_leaf(m_texts[TEXT_RESISTANCE], value);
    if (sensitivities && declaration_parameters.size() > 4) {
        if (declaration_parameters[4] != "*SC")
            fail("declaration_parameters[4] == \"*SC\": the words after a *RES line's resistance start with *SC");
        for (std::size_t i = 5; i < declaration_parameters.size(); ++i) {
            const std::string_view word = declaration_parameters[i];
            const std::size_t delimeter_position = word.find(':');
            if (delimeter_position == std::string_view::npos)
                fail("delimeter_position != std::string::npos: a sensitivity coefficient is written index:value");
            const std::string_view coefficient = word.substr(delimeter_position + 1);
            add_leaf(db, ("sc_" + std::string(word.substr(0, delimeter_position))).c_str(),
                     std::string(coefficient).c_str());
            const float number = static_cast<float>(to_number(coefficient));
            if (!is_finite_value(number)) fail_value("sensitivity coefficient", coefficient, number);
        }
    }
    close_entry(db);
}

void DCALC_SPEF_PARSER::handle_variation_parameter_entry(const WORDS& declaration_parameters) {
    if (declaration_parameters.size() < 2)
        fail("declaration_parameters.size() >= 2: a *VARIATION_PARAMETERS line holds a number and a name");
    const std::string name(declaration_parameters[1]);
    const float value =
        declaration_parameters.size() > 2 ? static_cast<float>(to_number(declaration_parameters[2])) : 0.0f;
    if (!is_finite_value(value)) fail_value("variation parameter value", declaration_parameters[2], value);
    char text[256];
    if (name == "CRT1") {
        if (value != 0.0f) {
            std::snprintf(text, sizeof text,
                          "Nominal temperature specified in VARIATION_PARAMETERS (%f) does not match DCALC "
                          "expected value (0.0), for parameter %s",
                          static_cast<double>(value), name.c_str());
            fail(text);
        }
        m_has_crt1 = true;
    } else if (name == "CRT2") {
        if (value != 25.0f) {
            std::snprintf(text, sizeof text,
                          "Nominal temperature specified in VARIATION_PARAMETERS (%f) does not match DCALC "
                          "expected value (%f), for parameter %s",
                          static_cast<double>(value), 25.0, name.c_str());
            fail(text);
        }
        m_has_crt2 = true;
    }
    if (!m_variation_parameters.contains(name)) m_variation_parameters[name] = value;
}

// ---------------------------------------------------------------- dump

void DCALC_SPEF_PARSER::dump_parser() const {
    std::printf("PARSER FOR \"%s\":\n", m_file_name);
    std::printf("PARSER_GLOBAL_STATE: %d\n", m_global_state);
    std::printf("PARSER_NET_STATE: %d\n", m_net_state);
    std::printf("PARSER REGISTERED CHARACTERS:\n");
    for (const auto& [c, type] : m_valid_characters) std::printf("\t%c : %d\n", c, static_cast<int>(type));
    std::printf("PARSER TIME UNIT MULTIPLIER: %G\n", static_cast<double>(m_time_unit_multiplier));
    std::printf("PARSER CAPACITANCE UNIT MULTIPLIER: %G\n", static_cast<double>(m_capacitance_unit_multiplier));
    std::printf("PARSER RESISTANCE UNIT MULTIPLIER: %G\n", static_cast<double>(m_resistance_unit_multiplier));
    std::printf("PARSER INDUCTANCE UNIT MULTIPLIER: %G\n", static_cast<double>(m_inductance_unit_multiplier));
    for (const auto& [index, name] : m_name_map) std::printf("\t%s : %s\n", index.c_str(), name.c_str());
    if (m_mapped_names_valid) {
        for (std::size_t i = 0; i < m_mapped_names.size(); ++i) {
            const MAPPED_NAME& name = m_mapped_names[i];
            if (name.m_text != nullptr && name.m_text != s_absent_name && !name.m_in_map)
                std::printf("\t*%zu : %.*s\n", i, static_cast<int>(name.m_size), name.m_text);
        }
    }
}
