// The structural-Verilog front end: lexer, parser, elaboration and the
// rendering of the stored tree text (the model is in the header).
//
// Files are read whole into memory; tokens and names are views into those
// buffers, which live until the call ends. Each module is parsed into flat
// tables (nets, instances, connections, expression items) and resolved to
// bit-level nets after its `endmodule`, since Verilog lets a port's
// direction follow the header. Elaboration walks the instance graph from the
// top module with an explicit stack; rendering then writes each reached
// module once.
#include "platform/vfx/vfx_verific_interface.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/fio/fio_open.h"
#include "platform/mem/mem_huge_pages.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"

namespace {

constexpr const char* s_unit = "platform/vfx/vfx_verific_interface";

// Larger inputs are refused rather than read until memory runs out (a device
// or pipe that never ends).
constexpr std::size_t s_max_file_bytes = std::size_t{1} << 31;
// The widest bus or constant accepted; wider ranges are refused before any
// table is sized by them.
constexpr std::int64_t s_max_width = 1 << 20;
// The most driver-load edges one net may give (a net of many inout pins
// gives drivers times loads of them).
constexpr std::uint64_t s_max_net_edges = 1u << 22;
// Each range and constant is capped, but a few bytes of text can declare many
// of them: the bits of one module (its nets, and apart from them its
// constants), the net bits of all modules read, the net bits connected in one
// module and the edges of the design are capped too, so that the tables sized
// by them stay within memory and their 32-bit ids cannot wrap.
constexpr std::uint64_t s_max_module_bits = std::uint64_t{1} << 24;
constexpr std::uint64_t s_max_design_bits = std::uint64_t{1} << 26;
constexpr std::uint64_t s_max_module_endpoints = std::uint64_t{1} << 25;
constexpr std::uint64_t s_max_design_edges = std::uint64_t{1} << 26;
// The longest name or number; a longer token is refused before it is used.
constexpr std::size_t s_max_token_bytes = std::size_t{1} << 20;
// Freed tables at least this large are handed back to the system at once.
constexpr std::size_t s_trim_bytes = std::size_t{16} << 20;

// Asks the kernel to back the 2 MiB pages that lie wholly inside the room of
// `text` with huge pages: the file's bytes and the netlist text reach tens of
// MiB, and filling them took one page fault per 4 kB.
void vfx_advise_huge_pages(std::string& text) { mem_advise_huge_pages(text.data(), text.capacity()); }

// Gives back the whole pages of the room of `text` past its end (and its
// terminating NUL): a huge page that the end of the text reached holds up
// to 2 MiB of them, resident while the text is read.
void vfx_release_spare_room(std::string& text) {
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(text.data());
    const std::uintptr_t first = (begin + text.size() + 1 + page - 1) & ~(page - 1);
    const std::uintptr_t last = (begin + text.capacity()) & ~(page - 1);
    if (last > first) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
}

// A fault of the caller, not of the files.
[[noreturn]] void vfx_fail(std::string text) { MSG_INTERNAL_ERROR::report(text, "VFX", s_unit, __LINE__); }

// The refusal of what the files hold (line 0: no one line).
[[noreturn]] void vfx_fail_at(const std::string& file, std::uint32_t line, const std::string& what) {
    throw VFX_READ_ERROR(file, line, what);
}

// A huge name (a mistyped top module, a damaged file's) is cut as every
// refusal of the system cuts it.
std::string vfx_quoted(std::string_view name) { return '\'' + msg_quoted_name(name) + '\''; }

// ---------------------------------------------------------------- files

// A gzip file read through a descriptor of fio_open_regular; a plain file
// reads as it is.
class VFX_GZ_FILE {
  public:
    explicit VFX_GZ_FILE(const char* path) {
        std::string reason;
        const int fd = fio_open_regular(path, &reason);
        if (fd < 0) vfx_fail_at(path, 0, "cannot open the Verilog file: " + reason);
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) m_file_bytes = static_cast<std::uint64_t>(st.st_size);
        m_file = gzdopen(fd, "rb");
        if (m_file == nullptr) {
            ::close(fd);
            vfx_fail_at(path, 0, "cannot open the Verilog file");
        }
    }
    ~VFX_GZ_FILE() { gzclose(m_file); }
    VFX_GZ_FILE(const VFX_GZ_FILE&) = delete;
    VFX_GZ_FILE& operator=(const VFX_GZ_FILE&) = delete;

    // Up to `size` bytes; 0 at the end, and at a damaged or truncated
    // compressed stream, which `failed()` then tells.
    std::size_t read(char* buffer, std::size_t size) {
        const int n = gzread(m_file, buffer, static_cast<unsigned>(size));
        if (n > 0) return static_cast<std::size_t>(n);
        int error = Z_OK;
        gzerror(m_file, &error);
        m_failed = n < 0 || error != Z_OK;
        return 0;
    }
    bool failed() const { return m_failed; }
    // The size of the file on disk: what a plain file reads as.
    std::uint64_t file_bytes() const { return m_file_bytes; }

  private:
    gzFile m_file = nullptr;
    bool m_failed = false;
    std::uint64_t m_file_bytes = 0;
};

std::string vfx_read_file(const char* path) {
    VFX_GZ_FILE in(path);
    std::string text;
    // Reads of at most a block go into the room the text has: at first a
    // plain file's size and a little for the last, empty read; a compressed
    // file then grows by reads as large as the text read so far (64 kB at
    // least, a block at most; the string doubles), so that the room filled
    // before each read stays in proportion to the file, not to the block.
    constexpr std::size_t block = std::size_t{1} << 20;
    constexpr std::size_t least = std::size_t{4} << 10;
    constexpr std::size_t first_growth = std::size_t{64} << 10;
    text.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(in.file_bytes(), s_max_file_bytes)) + least);
    vfx_advise_huge_pages(text);
    std::uint32_t lines = 1;
    for (;;) {
        const std::size_t old = text.size();
        if (old >= s_max_file_bytes) vfx_fail_at(path, lines, "the Verilog file is larger than 2 GiB");
        const std::size_t spare = text.capacity() - old;
        const std::size_t room = spare >= least ? std::min(spare, block) : std::clamp(old, first_growth, block);
        text.resize(old + room);
        const std::size_t n = in.read(text.data() + old, room);
        text.resize(old + n);
        if (n == 0) break;
        const char* const begin = text.data() + old;
        if (const void* nul = std::memchr(begin, '\0', n)) {
            const char* at = static_cast<const char*>(nul);
            lines += static_cast<std::uint32_t>(std::count(begin, at, '\n'));
            vfx_fail_at(path, lines, "NUL byte in the Verilog text");
        }
        lines += static_cast<std::uint32_t>(std::count(begin, begin + n, '\n'));
    }
    if (in.failed()) vfx_fail_at(path, lines, "the compressed file is damaged or truncated");
    // Held until the netlist is written: a compressed file's spare room,
    // which can reach its size, goes (a plain file's is a few kB).
    if (text.capacity() - text.size() > least) text.shrink_to_fit();
    return text;
}

// ---------------------------------------------------------------- lexer

enum class VFX_TOK : std::uint8_t { END, IDENT, NUMBER, SYMBOL };

struct VFX_TOKEN {
    VFX_TOK kind = VFX_TOK::END;
    char symbol = 0;
    bool escaped = false;
    std::uint32_t line = 0;
    std::string_view text;
};

// The lexer's classes of a byte, one table lookup each: a netlist is mostly
// names, blanks and a few symbols, each byte of which the lexer classifies.
enum VFX_BYTE_CLASS : std::uint8_t {
    VFX_BYTE_SPACE = 1,        // blanks and line ends
    VFX_BYTE_IDENT_START = 2,  // letters and '_'
    VFX_BYTE_IDENT = 4,        // letters, digits, '_' and '$'
    VFX_BYTE_DIGIT = 8,
    VFX_BYTE_SYMBOL = 16,  // ( ) , ; . [ ] { } : = #
};
struct VFX_BYTE_CLASSES {
    std::uint8_t m_class[256] = {};
    constexpr VFX_BYTE_CLASSES() {
        for (const char c : {' ', '\t', '\n', '\r', '\f', '\v'})
            m_class[static_cast<unsigned char>(c)] |= VFX_BYTE_SPACE;
        for (int c = 'a'; c <= 'z'; ++c) m_class[c] |= VFX_BYTE_IDENT_START | VFX_BYTE_IDENT;
        for (int c = 'A'; c <= 'Z'; ++c) m_class[c] |= VFX_BYTE_IDENT_START | VFX_BYTE_IDENT;
        m_class[static_cast<unsigned char>('_')] |= VFX_BYTE_IDENT_START | VFX_BYTE_IDENT;
        for (int c = '0'; c <= '9'; ++c) m_class[c] |= VFX_BYTE_DIGIT | VFX_BYTE_IDENT;
        m_class[static_cast<unsigned char>('$')] |= VFX_BYTE_IDENT;
        for (const char c : {'(', ')', ',', ';', '.', '[', ']', '{', '}', ':', '=', '#'})
            m_class[static_cast<unsigned char>(c)] |= VFX_BYTE_SYMBOL;
    }
};
constexpr VFX_BYTE_CLASSES s_byte_classes;

bool has_class(unsigned char c, VFX_BYTE_CLASS k) { return (s_byte_classes.m_class[c] & k) != 0; }
bool is_ident_start(unsigned char c) { return has_class(c, VFX_BYTE_IDENT_START); }
bool is_ident_char(unsigned char c) { return has_class(c, VFX_BYTE_IDENT); }
bool is_space(unsigned char c) { return has_class(c, VFX_BYTE_SPACE); }
bool is_digit(unsigned char c) { return has_class(c, VFX_BYTE_DIGIT); }

class VFX_LEXER {
  public:
    // A UTF-8 byte-order mark (an editor's mark of the encoding) before the
    // text is passed over.
    VFX_LEXER(std::string_view text, const std::string& file)
        : m_p(text.data() + (text.starts_with("\xEF\xBB\xBF") ? 3 : 0)),
          m_end(text.data() + text.size()),
          m_file(file) {}

    // The token is made where it is kept (the held token, or the caller's
    // of `next`), never made aside and copied: a copy read at once after the
    // token's fields were written waits for those writes to land.
    const VFX_TOKEN& peek() {
        if (!m_has) {
            scan(m_token);
            m_has = true;
        }
        return m_token;
    }
    VFX_TOKEN next() {
        if (m_has) {
            m_has = false;
            return m_token;
        }
        return fresh();
    }
    const std::string& file() const { return m_file; }
    std::uint32_t line() const { return m_line; }

  private:
    [[noreturn]] void fail(const std::string& what) const { vfx_fail_at(m_file, m_line, what); }

    void skip_blanks_and_comments() {
        while (m_p < m_end) {
            const char c = *m_p;
            if (c == '\n') {
                ++m_line;
                ++m_p;
            } else if (is_space(static_cast<unsigned char>(c))) {
                ++m_p;
            } else if (is_ident_char(static_cast<unsigned char>(c))) {
                return;
            } else if (c == '/' && m_p + 1 < m_end && m_p[1] == '/') {
                while (m_p < m_end && *m_p != '\n') ++m_p;
            } else if (c == '/' && m_p + 1 < m_end && m_p[1] == '*') {
                const std::uint32_t start = m_line;
                m_p += 2;
                for (;;) {
                    if (m_p + 1 >= m_end) vfx_fail_at(m_file, start, "comment '/*' is not closed");
                    if (*m_p == '*' && m_p[1] == '/') break;
                    if (*m_p == '\n') ++m_line;
                    ++m_p;
                }
                m_p += 2;
            } else if (c == '(' && m_p + 1 < m_end && m_p[1] == '*' && !(m_p + 2 < m_end && m_p[2] == ')')) {
                // An attribute instance (* ... *): skipped.
                const std::uint32_t start = m_line;
                m_p += 2;
                for (;;) {
                    if (m_p + 1 >= m_end) vfx_fail_at(m_file, start, "attribute '(*' is not closed");
                    if (*m_p == '*' && m_p[1] == ')') break;
                    if (*m_p == '\n') ++m_line;
                    ++m_p;
                }
                m_p += 2;
            } else if (c == '`') {
                // A compiler directive runs to the end of its line (a
                // backslash before the line end continues it).
                while (m_p < m_end && *m_p != '\n') {
                    if (*m_p == '\\' && m_p + 1 < m_end && m_p[1] == '\n') {
                        ++m_line;
                        ++m_p;
                    }
                    ++m_p;
                }
            } else {
                return;
            }
        }
    }

    // A token made in the caller's place (one named result: no copy).
    VFX_TOKEN fresh() {
        VFX_TOKEN t;
        scan(t);
        return t;
    }
    void scan(VFX_TOKEN& t) {
        scan_token(t);
        if (t.text.size() > s_max_token_bytes)
            fail("a name or number longer than " + std::to_string(s_max_token_bytes) + " bytes");
    }

    void scan_token(VFX_TOKEN& t) {
        skip_blanks_and_comments();
        t = VFX_TOKEN();
        t.line = m_line;
        if (m_p >= m_end) return;
        const unsigned char c = static_cast<unsigned char>(*m_p);
        const char* start = m_p;
        if (is_ident_start(c)) {
            while (m_p < m_end && is_ident_char(static_cast<unsigned char>(*m_p))) ++m_p;
            t.kind = VFX_TOK::IDENT;
            t.text = std::string_view(start, static_cast<std::size_t>(m_p - start));
            return;
        }
        if (c == '\\') {
            ++m_p;
            start = m_p;
            while (m_p < m_end && !is_space(static_cast<unsigned char>(*m_p))) {
                const char e = *m_p;
                if (e == '{' || e == '}' || e == '=' || e == '#')
                    fail("escaped identifier '\\" + std::string(start, static_cast<std::size_t>(m_p - start + 1)) +
                         "...' holds '" + e + "', which the netlist text cannot carry");
                ++m_p;
            }
            if (m_p == start) fail("empty escaped identifier");
            t.kind = VFX_TOK::IDENT;
            t.escaped = true;
            t.text = std::string_view(start, static_cast<std::size_t>(m_p - start));
            return;
        }
        if (is_digit(c) || c == '\'') {
            while (m_p < m_end && (is_digit(static_cast<unsigned char>(*m_p)) || *m_p == '_')) ++m_p;
            const char* after_size = m_p;
            while (m_p < m_end && (*m_p == ' ' || *m_p == '\t')) ++m_p;
            if (m_p < m_end && *m_p == '\'') {
                ++m_p;
                if (m_p < m_end && (*m_p == 's' || *m_p == 'S')) ++m_p;
                if (m_p < m_end && std::strchr("bBoOdDhH", *m_p) != nullptr && *m_p != '\0')
                    ++m_p;
                else
                    fail("malformed number: base letter b, o, d or h expected after \"'\"");
                while (m_p < m_end && (*m_p == ' ' || *m_p == '\t')) ++m_p;
                const char* digits = m_p;
                while (m_p < m_end && (std::isalnum(static_cast<unsigned char>(*m_p)) || *m_p == '_' || *m_p == '?'))
                    ++m_p;
                if (m_p == digits) fail("malformed number: digits expected after the base");
            } else {
                m_p = after_size;
            }
            t.kind = VFX_TOK::NUMBER;
            t.text = std::string_view(start, static_cast<std::size_t>(m_p - start));
            return;
        }
        if (has_class(c, VFX_BYTE_SYMBOL)) {
            ++m_p;
            t.kind = VFX_TOK::SYMBOL;
            t.symbol = static_cast<char>(c);
            t.text = std::string_view(start, 1);
            return;
        }
        if (c >= 0x21 && c < 0x7f) fail(std::string("unexpected character '") + static_cast<char>(c) + "'");
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", c);
        fail(std::string("unexpected byte ") + hex);
    }

    const char* m_p;
    const char* m_end;
    const std::string& m_file;
    std::uint32_t m_line = 1;
    bool m_has = false;
    VFX_TOKEN m_token;
};

// ---------------------------------------------------------------- name index

// Names (views into the file buffers) to indices: open addressing with
// linear probing over 16-byte slots. The netlists' big tables (nets and instances of a module)
// are looked up once or more per connection.
class VFX_NAME_INDEX {
  public:
    // The value stored for `key`, inserting `value` when the key is new;
    // second is whether it was inserted.
    std::pair<std::uint32_t, bool> try_emplace(std::string_view key, std::uint32_t value) {
        if ((m_size + 1) * 2 > m_slots.size()) grow();
        const std::uint32_t h = hash(key);
        for (std::size_t i = h & m_mask;; i = (i + 1) & m_mask) {
            SLOT& slot = m_slots[i];
            if (slot.data == nullptr) {
                slot = {key.data(), static_cast<std::uint32_t>(key.size()), value};
                ++m_size;
                return {value, true};
            }
            if (same(slot, key)) return {slot.value, false};
        }
    }
    const std::uint32_t* find(std::string_view key) const {
        if (m_size == 0) return nullptr;
        const std::uint32_t h = hash(key);
        for (std::size_t i = h & m_mask;; i = (i + 1) & m_mask) {
            const SLOT& slot = m_slots[i];
            if (slot.data == nullptr) return nullptr;
            if (same(slot, key)) return &slot.value;
        }
    }
    void clear() {
        m_slots.clear();
        m_size = 0;
        m_mask = 0;
    }
    void reserve(std::size_t n) {
        while (m_slots.size() < n * 2) grow();
    }

  private:
    // 16 bytes; a null `data` marks a free slot (names are never empty).
    struct SLOT {
        const char* data = nullptr;
        std::uint32_t size = 0;
        std::uint32_t value = 0;
        std::string_view view() const { return {data, size}; }
    };
    // Whether the slot holds `key`: names are short, and two overlapping
    // word loads inside each name compare most of them without a call.
    static bool same(const SLOT& slot, std::string_view key) {
        const std::size_t n = key.size();
        if (slot.size != n) return false;
        const char* a = slot.data;
        const char* b = key.data();
        auto word = [](const char* p) {
            std::uint64_t w;
            std::memcpy(&w, p, 8);
            return w;
        };
        auto half = [](const char* p) {
            std::uint32_t w;
            std::memcpy(&w, p, 4);
            return w;
        };
        if (n >= 8 && n <= 16) return word(a) == word(b) && word(a + n - 8) == word(b + n - 8);
        if (n >= 4 && n < 8) return half(a) == half(b) && half(a + n - 4) == half(b + n - 4);
        return std::memcmp(a, b, n) == 0;
    }
    static std::uint32_t hash(std::string_view key) {
        std::uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a, folded
        for (unsigned char c : key) h = (h ^ c) * 0x100000001b3ull;
        return static_cast<std::uint32_t>(h ^ (h >> 32));
    }
    void grow() {
        std::vector<SLOT> old = std::move(m_slots);
        m_slots.assign(old.empty() ? 16 : old.size() * 2, SLOT{});
        m_mask = m_slots.size() - 1;
        for (const SLOT& slot : old) {
            if (slot.data == nullptr) continue;
            std::size_t i = hash(slot.view()) & m_mask;
            while (m_slots[i].data != nullptr) i = (i + 1) & m_mask;
            m_slots[i] = slot;
        }
    }

    std::vector<SLOT> m_slots;
    std::size_t m_size = 0;
    std::size_t m_mask = 0;
};

// ---------------------------------------------------------------- module tables

enum VFX_DIR : std::int8_t { VFX_DIR_NONE = -1, VFX_DIR_INPUT = 0, VFX_DIR_OUTPUT = 1, VFX_DIR_INOUT = 2 };
const char* const s_dir_text[] = {"input", "output", "inout"};

enum VFX_NET_KIND : std::uint8_t { VFX_NET_WIRE, VFX_NET_SUPPLY0, VFX_NET_SUPPLY1 };

// Resolved bits: net bit ids below VFX_BIT_CONST; the rest are constants.
constexpr std::uint32_t VFX_BIT_CONST = 0xFFFFFFF0u;
constexpr std::uint32_t VFX_BIT_0 = VFX_BIT_CONST + 0, VFX_BIT_1 = VFX_BIT_CONST + 1, VFX_BIT_X = VFX_BIT_CONST + 2,
                        VFX_BIT_Z = VFX_BIT_CONST + 3;

struct VFX_NET {
    std::string_view name;
    std::int32_t msb = 0, lsb = 0;
    bool ranged = false;
    VFX_NET_KIND kind = VFX_NET_WIRE;
    VFX_DIR direction = VFX_DIR_NONE;
    bool in_header = false;     // named in a non-ANSI port list
    bool declared_net = false;  // has a wire, tri or supply declaration
    std::uint32_t line = 0;
    std::uint32_t first_bit = 0;

    std::uint32_t width() const {
        return ranged ? static_cast<std::uint32_t>((msb > lsb ? msb - lsb : lsb - msb) + 1) : 1u;
    }
    // Bit ids in declaration order, msb first.
    std::uint32_t bit_of_index(std::int32_t index) const {
        return first_bit + static_cast<std::uint32_t>(index - std::min(msb, lsb));
    }
};

struct VFX_ITEM {
    enum KIND : std::uint8_t { NAME, BIT, PART, CONST } kind;
    std::uint32_t line;
    std::string_view name;
    std::int32_t a = 0, b = 0;  // BIT: a; PART: a:b; CONST: a = width (-1 unsized), b = first bit in m_const_bits
};

struct VFX_EXPR {
    std::uint32_t first = 0, count = 0;  // items of the module's m_items; count 0 = unconnected
};

struct VFX_CONNECTION {
    std::string_view pin;  // empty for a positional connection
    std::uint32_t line = 0;
    VFX_EXPR expr;
};

using VFX_PIN_TABLE = KTL_HASH_LITE<std::string, std::pair<std::string, std::pair<std::int32_t, std::int32_t>>>;

enum class VFX_TARGET : std::uint8_t { UNRESOLVED, LEAF, MODULE, WAIVED };

struct VFX_INSTANCE {
    std::string_view type, name;
    std::uint32_t line = 0;
    std::uint32_t first_conn = 0, conn_count = 0;
    bool named = false;
    VFX_TARGET target = VFX_TARGET::UNRESOLVED;
    std::uint32_t module = 0;             // MODULE: index of the module
    const VFX_PIN_TABLE* leaf = nullptr;  // LEAF: the cell's pin table
};

struct VFX_ASSIGN {
    VFX_EXPR lhs, rhs;
    std::uint32_t line = 0;
};

struct VFX_MODULE {
    std::string_view name;
    std::uint32_t file = 0, line = 0;
    std::vector<VFX_NET> nets;
    VFX_NAME_INDEX net_index;
    std::vector<std::uint32_t> ports;  // net indices in port order
    std::vector<VFX_INSTANCE> instances;
    std::vector<VFX_CONNECTION> connections;
    std::vector<VFX_ITEM> items;
    std::vector<std::uint32_t> const_bits;  // VFX_BIT_0.. values, msb first per constant
    std::vector<VFX_ASSIGN> assigns;
    std::uint64_t bit_count = 0;  // below s_max_module_bits
    bool ansi = false;
};

// ---------------------------------------------------------------- parser

class VFX_PARSER {
  public:
    // `design_bits` counts the net bits of every module read so far, over
    // all files.
    VFX_PARSER(std::string_view text, const std::string& file, std::uint32_t file_index, std::uint64_t& design_bits)
        : m_lex(text, file), m_file_index(file_index), m_design_bits(design_bits) {}

    // Appends every module of the file.
    void parse(std::vector<VFX_MODULE>& modules) {
        for (;;) {
            const VFX_TOKEN t = m_lex.next();
            if (t.kind == VFX_TOK::END) return;
            if (t.kind == VFX_TOK::IDENT && !t.escaped && (t.text == "module" || t.text == "macromodule")) {
                modules.emplace_back();
                parse_module(modules.back());
                continue;
            }
            fail(t, "'module' expected, found " + describe(t));
        }
    }

  private:
    [[noreturn]] void fail(const VFX_TOKEN& t, const std::string& what) const {
        vfx_fail_at(m_lex.file(), t.line, what);
    }
    static std::string describe(const VFX_TOKEN& t) {
        if (t.kind == VFX_TOK::END) return "the end of the file";
        return vfx_quoted(t.text);
    }
    static bool is_keyword(const VFX_TOKEN& t, std::string_view word) {
        return t.kind == VFX_TOK::IDENT && !t.escaped && t.text == word;
    }
    static bool is_symbol(const VFX_TOKEN& t, char c) { return t.kind == VFX_TOK::SYMBOL && t.symbol == c; }

    VFX_TOKEN expect_symbol(char c) {
        VFX_TOKEN t = m_lex.next();
        if (!is_symbol(t, c)) fail(t, std::string("'") + c + "' expected, found " + describe(t));
        return t;
    }
    VFX_TOKEN expect_name(const char* what) {
        VFX_TOKEN t = m_lex.next();
        if (t.kind != VFX_TOK::IDENT) fail(t, std::string(what) + " expected, found " + describe(t));
        if (!t.escaped) check_not_reserved(t);
        return t;
    }

    // Words that start constructs outside the structural subset, with the
    // reason given when one is met.
    void check_not_reserved(const VFX_TOKEN& t) const {
        struct RESERVED {
            std::string_view word;
            const char* reason;
        };
        static constexpr RESERVED reserved[] = {
            {"always", "behavioural code"},   {"initial", "behavioural code"},   {"reg", "behavioural code"},
            {"integer", "behavioural code"},  {"real", "behavioural code"},      {"time", "behavioural code"},
            {"event", "behavioural code"},    {"function", "behavioural code"},  {"task", "behavioural code"},
            {"begin", "behavioural code"},    {"end", "behavioural code"},       {"if", "behavioural code"},
            {"case", "behavioural code"},     {"for", "behavioural code"},       {"specify", "a specify block"},
            {"parameter", "a parameter"},     {"localparam", "a parameter"},     {"defparam", "a parameter"},
            {"generate", "a generate block"}, {"genvar", "a generate block"},    {"endgenerate", "a generate block"},
            {"wand", "net type 'wand'"},      {"wor", "net type 'wor'"},         {"tri0", "net type 'tri0'"},
            {"tri1", "net type 'tri1'"},      {"trireg", "net type 'trireg'"},   {"triand", "net type 'triand'"},
            {"trior", "net type 'trior'"},    {"and", "a gate primitive"},       {"or", "a gate primitive"},
            {"nand", "a gate primitive"},     {"nor", "a gate primitive"},       {"xor", "a gate primitive"},
            {"xnor", "a gate primitive"},     {"buf", "a gate primitive"},       {"not", "a gate primitive"},
            {"bufif0", "a gate primitive"},   {"bufif1", "a gate primitive"},    {"notif0", "a gate primitive"},
            {"notif1", "a gate primitive"},   {"primitive", "a user primitive"}, {"table", "a user primitive"},
        };
        // Reserved words are 2 to 11 lower-case letters and digits, led by a
        // letter: each name is compared with the few words of its first
        // letter and length alone (a name is checked at every mention).
        constexpr std::size_t longest = 11;
        static const auto by_start = [] {
            std::array<std::array<std::vector<std::uint8_t>, longest + 1>, 26> index;
            for (std::size_t k = 0; k < std::size(reserved); ++k)
                index[reserved[k].word[0] - 'a'][reserved[k].word.size()].push_back(static_cast<std::uint8_t>(k));
            return index;
        }();
        const std::string_view text = t.text;
        if (text.size() < 2 || text.size() > longest || text[0] < 'a' || text[0] > 'z') return;
        for (std::uint8_t k : by_start[text[0] - 'a'][text.size()])
            if (reserved[k].word[1] == text[1] && reserved[k].word == text)
                fail(t, std::string(reserved[k].reason) + " ('" + std::string(text) +
                            "') is not read by the structural netlist reader");
    }

    std::int32_t parse_index(const VFX_TOKEN& t) const {
        if (t.kind != VFX_TOK::NUMBER || t.text.find('\'') != std::string_view::npos)
            fail(t, "a plain decimal index expected, found " + describe(t));
        std::int64_t v = 0;
        for (char c : t.text) {
            if (c == '_') continue;
            v = v * 10 + (c - '0');
            if (v > std::numeric_limits<std::int32_t>::max()) fail(t, "index " + std::string(t.text) + " is too large");
        }
        return static_cast<std::int32_t>(v);
    }

    // [msb:lsb]; the '[' is the next token.
    void parse_range(VFX_NET& net) {
        const VFX_TOKEN open = expect_symbol('[');
        net.msb = parse_index(m_lex.next());
        expect_symbol(':');
        net.lsb = parse_index(m_lex.next());
        expect_symbol(']');
        net.ranged = true;
        if (static_cast<std::int64_t>(net.width()) > s_max_width)
            fail(open, "range [" + std::to_string(net.msb) + ":" + std::to_string(net.lsb) + "] is too wide");
    }

    // Declares (or completes the declaration of) a net or port. A port of
    // a non-ANSI list takes its direction (and range) from its direction
    // declaration; a net declaration of a port must agree with its range.
    void declare(VFX_MODULE& m, const VFX_TOKEN& name, const VFX_NET& shape) {
        const auto [index, fresh] = m.net_index.try_emplace(name.text, static_cast<std::uint32_t>(m.nets.size()));
        if (fresh) {
            if (shape.direction != VFX_DIR_NONE && !m.ansi)
                fail(name, vfx_quoted(name.text) + " is declared as a port but is not in the port list");
            VFX_NET net = shape;
            net.name = name.text;
            net.line = name.line;
            net.declared_net = shape.direction == VFX_DIR_NONE;
            m.nets.push_back(net);
            if (shape.direction != VFX_DIR_NONE) m.ports.push_back(index);
            return;
        }
        VFX_NET& net = m.nets[index];
        const bool same_range =
            net.ranged == shape.ranged && (!net.ranged || (net.msb == shape.msb && net.lsb == shape.lsb));
        auto twice = [&](const char* what) {
            fail(name, std::string(what) + vfx_quoted(name.text) + " is declared twice (first at line " +
                           std::to_string(net.line) + ")");
        };
        if (shape.direction != VFX_DIR_NONE) {
            if (m.ansi || net.direction != VFX_DIR_NONE) twice("port ");
            net.direction = shape.direction;
            if (net.declared_net && net.ranged && !same_range)
                fail(name, "range of port " + vfx_quoted(name.text) + " differs from its net declaration");
            if (shape.ranged) {
                net.ranged = true;
                net.msb = shape.msb;
                net.lsb = shape.lsb;
            }
            net.line = name.line;
            return;
        }
        if (net.declared_net) twice("net ");
        net.declared_net = true;
        if (net.direction == VFX_DIR_NONE) {
            net.ranged = shape.ranged;
            net.msb = shape.msb;
            net.lsb = shape.lsb;
        } else if (shape.ranged && !same_range) {
            fail(name, "range of " + vfx_quoted(name.text) + " differs from its port declaration at line " +
                           std::to_string(net.line));
        }
        if (shape.kind != VFX_NET_WIRE) net.kind = shape.kind;
    }

    // After a direction or net keyword: [wire|tri] [signed] [range] names.
    // In an ANSI header the list ends at ')' or at the next direction.
    void parse_declaration(VFX_MODULE& m, const VFX_TOKEN& keyword, bool in_header) {
        VFX_NET shape;
        if (keyword.text == "input")
            shape.direction = VFX_DIR_INPUT;
        else if (keyword.text == "output")
            shape.direction = VFX_DIR_OUTPUT;
        else if (keyword.text == "inout")
            shape.direction = VFX_DIR_INOUT;
        else if (keyword.text == "supply0")
            shape.kind = VFX_NET_SUPPLY0;
        else if (keyword.text == "supply1")
            shape.kind = VFX_NET_SUPPLY1;
        const bool is_port = shape.direction != VFX_DIR_NONE;
        if (is_port && !in_header && m.ansi)
            fail(keyword, "port declaration in the body of a module with an ANSI port list");
        if (is_port && (is_keyword(m_lex.peek(), "wire") || is_keyword(m_lex.peek(), "tri"))) m_lex.next();
        if (is_port && is_keyword(m_lex.peek(), "reg"))
            fail(m_lex.peek(), "behavioural code ('reg') is not read by the structural netlist reader");
        if (is_keyword(m_lex.peek(), "signed")) m_lex.next();
        if (is_symbol(m_lex.peek(), '[')) parse_range(shape);
        if (is_symbol(m_lex.peek(), '#')) fail(m_lex.peek(), "delays are not read by the structural netlist reader");
        for (;;) {
            const VFX_TOKEN name = expect_name("a name");
            if (is_symbol(m_lex.peek(), '['))
                fail(m_lex.peek(), "arrays of nets are not read by the structural netlist reader");
            declare(m, name, shape);
            if (!is_port && is_symbol(m_lex.peek(), '=')) {
                // wire a = b; is a continuous assignment.
                m_lex.next();
                VFX_ASSIGN as;
                as.line = name.line;
                as.lhs.first = static_cast<std::uint32_t>(m.items.size());
                m.items.push_back({VFX_ITEM::NAME, name.line, name.text});
                as.lhs.count = 1;
                as.rhs = parse_expression(m);
                if (as.rhs.count == 0) fail(name, "expression expected after '='");
                m.assigns.push_back(as);
            }
            if (in_header) {
                if (!is_symbol(m_lex.peek(), ',')) return;
                m_lex.next();
                const VFX_TOKEN& t = m_lex.peek();
                if (is_keyword(t, "input") || is_keyword(t, "output") || is_keyword(t, "inout")) return;
                continue;
            }
            const VFX_TOKEN sep = m_lex.next();
            if (is_symbol(sep, ';')) return;
            if (!is_symbol(sep, ',')) fail(sep, "',' or ';' expected, found " + describe(sep));
        }
    }

    void parse_primary(VFX_MODULE& m, int depth) {
        const VFX_TOKEN t = m_lex.next();
        if (is_symbol(t, '{')) {
            if (depth > 64) fail(t, "concatenations are nested too deeply");
            if (m_lex.peek().kind == VFX_TOK::NUMBER) {
                // {n{...}} is a replication, a number followed by '{'.
                const VFX_TOKEN number = m_lex.next();
                if (is_symbol(m_lex.peek(), '{')) fail(t, "replications are not read by the structural netlist reader");
                add_constant(m, number);
            } else {
                parse_primary(m, depth + 1);
            }
            for (;;) {
                const VFX_TOKEN sep = m_lex.next();
                if (is_symbol(sep, '}')) return;
                if (!is_symbol(sep, ',')) fail(sep, "',' or '}' expected in a concatenation, found " + describe(sep));
                parse_primary(m, depth + 1);
            }
        }
        if (t.kind == VFX_TOK::NUMBER) {
            add_constant(m, t);
            return;
        }
        if (t.kind != VFX_TOK::IDENT) fail(t, "a net, constant or concatenation expected, found " + describe(t));
        if (!t.escaped) check_not_reserved(t);
        if (!is_symbol(m_lex.peek(), '[')) {
            m.items.push_back({VFX_ITEM::NAME, t.line, t.text});
            return;
        }
        m_lex.next();
        VFX_ITEM item{VFX_ITEM::BIT, t.line, t.text};
        item.a = parse_index(m_lex.next());
        VFX_TOKEN sep = m_lex.next();
        if (is_symbol(sep, ':')) {
            item.kind = VFX_ITEM::PART;
            item.b = parse_index(m_lex.next());
            sep = m_lex.next();
        }
        if (!is_symbol(sep, ']')) fail(sep, "']' expected, found " + describe(sep));
        m.items.push_back(item);
    }

    VFX_EXPR parse_expression(VFX_MODULE& m) {
        VFX_EXPR e;
        e.first = static_cast<std::uint32_t>(m.items.size());
        parse_primary(m, 0);
        e.count = static_cast<std::uint32_t>(m.items.size()) - e.first;
        return e;
    }

    // Sized ('4'b10x1) or plain decimal constants, stored msb first.
    void add_constant(VFX_MODULE& m, const VFX_TOKEN& t) {
        VFX_ITEM item{VFX_ITEM::CONST, t.line, t.text};
        const std::string_view text = t.text;
        const std::size_t quote = text.find('\'');
        std::int64_t size = -1;
        std::string_view digits = text;
        char base = 'd';
        if (quote != std::string_view::npos) {
            std::string_view size_text = text.substr(0, quote);
            while (!size_text.empty() && (size_text.back() == ' ' || size_text.back() == '\t'))
                size_text.remove_suffix(1);
            if (!size_text.empty()) {
                size = 0;
                for (char c : size_text) {
                    if (c == '_') continue;
                    size = size * 10 + (c - '0');
                    if (size > s_max_width) fail(t, "constant " + std::string(text) + " is too wide");
                }
                if (size == 0) fail(t, "constant " + std::string(text) + " has size 0");
            }
            std::size_t p = quote + 1;
            if (text[p] == 's' || text[p] == 'S') ++p;
            base = static_cast<char>(std::tolower(static_cast<unsigned char>(text[p])));
            ++p;
            while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
            digits = text.substr(p);
        }
        // Bits lsb first while decoding.
        std::vector<std::uint32_t> bits;
        const unsigned per_digit = base == 'b' ? 1 : base == 'o' ? 3 : base == 'h' ? 4 : 0;
        auto bad = [&]() { fail(t, "malformed constant " + std::string(text)); };
        if (per_digit != 0) {
            for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
                const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*it)));
                if (c == '_') continue;
                if (c == 'x' || c == 'z' || c == '?') {
                    bits.insert(bits.end(), per_digit, c == 'x' ? VFX_BIT_X : VFX_BIT_Z);
                    continue;
                }
                unsigned v = 0;
                if (c >= '0' && c <= '9')
                    v = static_cast<unsigned>(c - '0');
                else if (c >= 'a' && c <= 'f')
                    v = static_cast<unsigned>(c - 'a' + 10);
                else
                    bad();
                if (v >= (1u << per_digit)) bad();
                for (unsigned k = 0; k < per_digit; ++k) bits.push_back((v >> k) & 1u ? VFX_BIT_1 : VFX_BIT_0);
                if (static_cast<std::int64_t>(bits.size()) > s_max_width)
                    fail(t, "constant " + std::string(text) + " is too wide");
            }
        } else {
            const std::string_view d = digits;
            if (d.size() == 1 && (d[0] == 'x' || d[0] == 'X' || d[0] == 'z' || d[0] == 'Z' || d[0] == '?')) {
                bits.push_back(d[0] == 'x' || d[0] == 'X' ? VFX_BIT_X : VFX_BIT_Z);
            } else {
                std::uint64_t v = 0;
                bool any = false;
                for (char c : d) {
                    if (c == '_') continue;
                    if (!is_digit(static_cast<unsigned char>(c))) bad();
                    if (v > (std::numeric_limits<std::uint64_t>::max() - 9) / 10)
                        fail(t, "decimal constant " + std::string(text) + " does not fit 64 bits");
                    v = v * 10 + static_cast<unsigned>(c - '0');
                    any = true;
                }
                if (!any) bad();
                for (; v != 0; v >>= 1) bits.push_back(v & 1u ? VFX_BIT_1 : VFX_BIT_0);
                if (bits.empty()) bits.push_back(VFX_BIT_0);
            }
        }
        if (bits.empty()) bad();
        if (size > 0) {
            // Extended with 0, or with x/z when the top digit is one; cut to size.
            const std::uint32_t fill = (bits.back() == VFX_BIT_X || bits.back() == VFX_BIT_Z) ? bits.back() : VFX_BIT_0;
            bits.resize(static_cast<std::size_t>(size), fill);
            item.a = static_cast<std::int32_t>(size);
        } else {
            // An unsized constant keeps its significant bits; resolution fits
            // it to its target.
            item.a = -static_cast<std::int32_t>(bits.size()) - 1;
        }
        if (m.const_bits.size() + bits.size() > s_max_module_bits)
            fail(t, "the constants of module " + vfx_quoted(m.name) + " have more than " +
                        std::to_string(s_max_module_bits) + " bits");
        item.b = static_cast<std::int32_t>(m.const_bits.size());
        m.const_bits.insert(m.const_bits.end(), bits.rbegin(), bits.rend());
        m.items.push_back(item);
    }

    // After the module's name: the port list, if any, up to ';'.
    void parse_header(VFX_MODULE& m) {
        if (is_symbol(m_lex.peek(), '#'))
            fail(m_lex.peek(), "a parameter ('#(') is not read by the structural netlist reader");
        if (is_symbol(m_lex.peek(), '(')) {
            m_lex.next();
            const VFX_TOKEN& first = m_lex.peek();
            if (is_keyword(first, "input") || is_keyword(first, "output") || is_keyword(first, "inout")) {
                m.ansi = true;
                while (!is_symbol(m_lex.peek(), ')')) {
                    const VFX_TOKEN keyword = m_lex.next();
                    if (!(is_keyword(keyword, "input") || is_keyword(keyword, "output") ||
                          is_keyword(keyword, "inout")))
                        fail(keyword, "a port direction expected, found " + describe(keyword));
                    parse_declaration(m, keyword, true);
                }
                m_lex.next();
            } else if (is_symbol(first, ')')) {
                m_lex.next();
            } else {
                for (;;) {
                    const VFX_TOKEN name = m_lex.next();
                    if (name.kind != VFX_TOK::IDENT)
                        fail(name,
                             "a port name expected, found " + describe(name) + " (port expressions are not read)");
                    if (!name.escaped) check_not_reserved(name);
                    const auto [index, fresh] =
                        m.net_index.try_emplace(name.text, static_cast<std::uint32_t>(m.nets.size()));
                    if (!fresh) fail(name, "port " + vfx_quoted(name.text) + " is listed twice");
                    VFX_NET net;
                    net.name = name.text;
                    net.line = name.line;
                    net.in_header = true;
                    m.nets.push_back(net);
                    m.ports.push_back(index);
                    const VFX_TOKEN sep = m_lex.next();
                    if (is_symbol(sep, ')')) break;
                    if (!is_symbol(sep, ',')) fail(sep, "',' or ')' expected, found " + describe(sep));
                }
            }
        }
        expect_symbol(';');
    }

    void parse_connections(VFX_MODULE& m, VFX_INSTANCE& inst) {
        expect_symbol('(');
        inst.first_conn = static_cast<std::uint32_t>(m.connections.size());
        if (is_symbol(m_lex.peek(), ')')) {
            m_lex.next();
            return;
        }
        bool first = true;
        for (;;) {
            VFX_CONNECTION c;
            const VFX_TOKEN& t = m_lex.peek();
            c.line = t.line;
            const bool named = is_symbol(t, '.');
            if (first)
                inst.named = named;
            else if (named != inst.named)
                fail(t, "named and positional connections are mixed in instance " + vfx_quoted(inst.name));
            first = false;
            if (named) {
                m_lex.next();
                const VFX_TOKEN pin = expect_name("a pin name");
                c.pin = pin.text;
                expect_symbol('(');
                if (!is_symbol(m_lex.peek(), ')')) c.expr = parse_expression(m);
                expect_symbol(')');
            } else if (!is_symbol(t, ',') && !is_symbol(t, ')')) {
                c.expr = parse_expression(m);
            }
            m.connections.push_back(c);
            ++inst.conn_count;
            const VFX_TOKEN sep = m_lex.next();
            if (is_symbol(sep, ')')) return;
            if (!is_symbol(sep, ',')) fail(sep, "',' or ')' expected, found " + describe(sep));
        }
    }

    void parse_instances(VFX_MODULE& m, const VFX_TOKEN& type) {
        if (is_symbol(m_lex.peek(), '#'))
            fail(m_lex.peek(), "a parameter ('#(') is not read by the structural netlist reader");
        for (;;) {
            const VFX_TOKEN name = m_lex.next();
            if (name.kind != VFX_TOK::IDENT)
                fail(name, "an instance name expected after " + vfx_quoted(type.text) + ", found " + describe(name));
            if (!name.escaped) check_not_reserved(name);
            if (is_symbol(m_lex.peek(), '['))
                fail(m_lex.peek(), "arrays of instances are not read by the structural netlist reader");
            VFX_INSTANCE inst;
            inst.type = type.text;
            inst.name = name.text;
            inst.line = name.line;
            parse_connections(m, inst);
            m.instances.push_back(inst);
            const VFX_TOKEN sep = m_lex.next();
            if (is_symbol(sep, ';')) return;
            if (!is_symbol(sep, ',')) fail(sep, "',' or ';' expected, found " + describe(sep));
        }
    }

    void parse_assign(VFX_MODULE& m) {
        if (is_symbol(m_lex.peek(), '#')) fail(m_lex.peek(), "delays are not read by the structural netlist reader");
        for (;;) {
            VFX_ASSIGN as;
            as.line = m_lex.peek().line;
            as.lhs = parse_expression(m);
            expect_symbol('=');
            as.rhs = parse_expression(m);
            m.assigns.push_back(as);
            const VFX_TOKEN sep = m_lex.next();
            if (is_symbol(sep, ';')) return;
            if (!is_symbol(sep, ',')) fail(sep, "',' or ';' expected, found " + describe(sep));
        }
    }

    void parse_module(VFX_MODULE& m) {
        const VFX_TOKEN name = expect_name("a module name");
        m.name = name.text;
        m.file = m_file_index;
        m.line = name.line;
        parse_header(m);
        for (;;) {
            const VFX_TOKEN t = m_lex.next();
            if (t.kind == VFX_TOK::END) fail(t, "module " + vfx_quoted(m.name) + " is not closed by 'endmodule'");
            if (t.kind == VFX_TOK::SYMBOL) {
                if (t.symbol == ';') continue;
                fail(t, "a declaration, 'assign' or an instance expected, found " + describe(t));
            }
            if (t.kind != VFX_TOK::IDENT)
                fail(t, "a declaration, 'assign' or an instance expected, found " + describe(t));
            if (!t.escaped) {
                if (t.text == "endmodule") break;
                if (t.text == "module") fail(t, "module " + vfx_quoted(m.name) + " is not closed by 'endmodule'");
                if (t.text == "input" || t.text == "output" || t.text == "inout" || t.text == "wire" ||
                    t.text == "tri" || t.text == "supply0" || t.text == "supply1") {
                    parse_declaration(m, t, false);
                    continue;
                }
                if (t.text == "assign") {
                    parse_assign(m);
                    continue;
                }
                check_not_reserved(t);
            }
            parse_instances(m, t);
        }
        for (std::uint32_t port : m.ports) {
            const VFX_NET& net = m.nets[port];
            if (net.direction == VFX_DIR_NONE)
                vfx_fail_at(m_lex.file(), net.line,
                            "port " + vfx_quoted(net.name) + " of module " + vfx_quoted(m.name) + " has no direction");
        }
        // The tables stay until the netlist is written: no spare capacity.
        m.items.shrink_to_fit();
        m.connections.shrink_to_fit();
        m.instances.shrink_to_fit();
        m.nets.shrink_to_fit();
        // Nets get their bit ids once all declarations are seen.
        for (VFX_NET& net : m.nets) {
            net.first_bit = static_cast<std::uint32_t>(m.bit_count);
            m.bit_count += net.width();
            m_design_bits += net.width();
            if (m.bit_count > s_max_module_bits)
                vfx_fail_at(m_lex.file(), net.line,
                            "module " + vfx_quoted(m.name) + " has more than " + std::to_string(s_max_module_bits) +
                                " net bits");
            if (m_design_bits > s_max_design_bits)
                vfx_fail_at(m_lex.file(), net.line,
                            "the design has more than " + std::to_string(s_max_design_bits) + " net bits");
        }
    }

    VFX_LEXER m_lex;
    std::uint32_t m_file_index;
    std::uint64_t& m_design_bits;
};

// ---------------------------------------------------------------- elaboration and rendering

// One net bit at a pin or port, 16 bytes (there is one per connected bit).
// `ref` packs the role (bits 31-30: 1 driver, 2 load, 3 both) and an index
// (bits 29-0): of the pin name among the module's distinct pin names, or,
// for a port end, of the module's own port net.
struct VFX_ENDPOINT {
    std::uint32_t net;       // net bit, then its union-find root
    std::uint32_t instance;  // index into the module's instances; s_port for a port
    std::uint32_t ref;
    std::int32_t bit;  // bit index, or s_scalar

    std::uint32_t role() const { return ref >> 30; }
};
constexpr std::uint32_t s_ref_index = (1u << 30) - 1;
constexpr std::uint32_t s_port = std::numeric_limits<std::uint32_t>::max();
constexpr std::int32_t s_scalar = std::numeric_limits<std::int32_t>::min();

std::uint8_t role_of(VFX_DIR d) {
    return d == VFX_DIR_INPUT ? 2 : d == VFX_DIR_OUTPUT ? 1 : d == VFX_DIR_INOUT ? 3 : 0;
}
std::uint8_t role_of(const std::string& direction) {
    if (direction == "input") return 2;
    if (direction == "output") return 1;
    if (direction == "inout") return 3;
    return 0;
}

// The netlist text as it is written: the bytes gather in a block of the
// writer's own and go into the text a block at a time, so that a field costs
// a copy into the block, not a call that checks and grows the text (a large
// netlist writes tens of millions of fields). A field longer than the block
// goes into the text directly. `finish` hands the last bytes over.
class VFX_TEXT_WRITER {
  public:
    explicit VFX_TEXT_WRITER(std::string& text) : m_text(text) {}
    VFX_TEXT_WRITER(const VFX_TEXT_WRITER&) = delete;
    VFX_TEXT_WRITER& operator=(const VFX_TEXT_WRITER&) = delete;

    void put(char c) {
        if (m_used == BLOCK) flush();
        m_block[m_used++] = c;
    }
    // Inlined at every call: the sizes of most fields are then known where
    // they are written.
    [[gnu::always_inline]] void put(std::string_view field) {
        if (field.size() > BLOCK - m_used) {
            flush();
            if (field.size() > BLOCK) {
                m_text.append(field);
                return;
            }
        }
        copy(m_block + m_used, field.data(), field.size());
        m_used += field.size();
    }
    void number(std::uint64_t v) {
        if (BLOCK - m_used < 24) flush();
        m_used = static_cast<std::size_t>(std::to_chars(m_block + m_used, m_block + BLOCK, v).ptr - m_block);
    }
    // `base`, then "[bit]" unless the bit is s_scalar.
    void name(std::string_view base, std::int32_t bit) {
        put(base);
        if (bit == s_scalar) return;
        if (BLOCK - m_used < 16) flush();
        m_block[m_used++] = '[';
        m_used = static_cast<std::size_t>(std::to_chars(m_block + m_used, m_block + BLOCK, bit).ptr - m_block);
        m_block[m_used++] = ']';
    }
    void finish() { flush(); }

  private:
    static constexpr std::size_t BLOCK = 16 * 1024;
    // Most fields are names and keywords of a few bytes: two overlapping
    // word copies take them without a call.
    [[gnu::always_inline]] static void copy(char* to, const char* from, std::size_t n) {
        if (n >= 8 && n <= 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n < 4) {
            for (std::size_t i = 0; i < n; ++i) to[i] = from[i];
        } else {
            std::memcpy(to, from, n);
        }
    }
    void flush() {
        m_text.append(m_block, m_used);
        m_used = 0;
    }

    std::string& m_text;
    std::size_t m_used = 0;
    char m_block[BLOCK];
};

class VFX_ELABORATOR {
  public:
    VFX_ELABORATOR(std::vector<std::string> file_names, std::vector<VFX_MODULE>& modules,
                   const liberty_cell_pin_hash& pins, bool allow_missing_pins, const std::vector<std::string>& waived)
        : m_files(std::move(file_names)), m_modules(modules), m_pins(pins), m_allow_missing_pins(allow_missing_pins) {
        for (const std::string& w : waived) m_waived.insert(w);
        m_module_index.reserve(modules.size());
        for (std::uint32_t i = 0; i < modules.size(); ++i) {
            auto [it, fresh] = m_module_index.try_emplace(modules[i].name, i);
            if (!fresh) {
                const VFX_MODULE& first = modules[it->second];
                fail(modules[i], modules[i].line,
                     "module " + vfx_quoted(modules[i].name) + " is defined twice (first at " + m_files[first.file] +
                         ":" + std::to_string(first.line) + ")");
            }
        }
    }

    void run(const char* top, VFX_TEXT_WRITER& out) {
        auto it = m_module_index.find(top);
        if (it == m_module_index.end()) {
            std::string files;
            for (const std::string& f : m_files) files += (files.empty() ? "" : ", ") + f;
            vfx_fail_at(files, 0, "top module " + vfx_quoted(top) + " is not defined");
        }
        const std::vector<std::uint32_t> order = elaborate(it->second);
        m_module_keys.assign(m_modules.size(), 0);
        for (std::uint32_t k = 0; k < order.size(); ++k) m_module_keys[order[k]] = k;
        for (std::uint32_t m : order) render_module(m_modules[m], m_module_keys[m], out);
        for (std::uint32_t c = 0; c < m_leaf_names.size(); ++c) {
            out.put("{_KEY_=c");
            out.number(c);
            out.put("}{cell=");
            out.put(m_leaf_names[c]);
            out.put("}\n");
        }
        // The root references every module (the top first) and every leaf cell.
        for (std::uint32_t k = 0; k < order.size(); ++k) {
            out.put("{module={m");
            out.number(k);
            out.put("}}");
        }
        for (std::uint32_t c = 0; c < m_leaf_names.size(); ++c) {
            out.put("{leaf_cell={c");
            out.number(c);
            out.put("}}");
        }
        out.put("\n");
    }

  private:
    [[noreturn]] void fail(const VFX_MODULE& m, std::uint32_t line, const std::string& what) const {
        vfx_fail_at(m_files[m.file], line, what);
    }

    static void append_name(std::string& out, std::string_view base, std::int32_t bit) {
        out += base;
        if (bit != s_scalar) {
            out += '[';
            char buf[16];
            const auto r = std::to_chars(buf, buf + sizeof buf, bit);
            out.append(buf, static_cast<std::size_t>(r.ptr - buf));
            out += ']';
        }
    }

    // Resolves every instance's type, depth first from the top; returns the
    // modules reached, the top first. A module that instantiates itself,
    // directly or not, is a fault.
    std::vector<std::uint32_t> elaborate(std::uint32_t top) {
        std::vector<std::uint8_t> state(m_modules.size(), 0);  // 0 new, 1 on the stack, 2 done
        std::vector<std::uint32_t> order;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;  // module, next instance
        stack.emplace_back(top, 0);
        state[top] = 1;
        order.push_back(top);
        while (!stack.empty()) {
            auto& [mi, next] = stack.back();
            VFX_MODULE& m = m_modules[mi];
            if (next == m.instances.size()) {
                state[mi] = 2;
                stack.pop_back();
                continue;
            }
            VFX_INSTANCE& inst = m.instances[next++];
            resolve_type(m, inst);
            if (inst.target != VFX_TARGET::MODULE) continue;
            const std::uint32_t child = inst.module;
            if (state[child] == 1)
                fail(m, inst.line,
                     "module " + vfx_quoted(m_modules[child].name) + " instantiates itself (through " +
                         vfx_quoted(inst.name) + ")");
            if (state[child] == 0) {
                state[child] = 1;
                order.push_back(child);
                stack.emplace_back(child, 0);
            }
        }
        return order;
    }

    void resolve_type(const VFX_MODULE& m, VFX_INSTANCE& inst) {
        auto [it, fresh] = m_types.try_emplace(inst.type);
        TYPE_INFO& info = it->second;
        if (fresh) {
            m_key.assign(inst.type);
            if (auto cell = m_pins.find(m_key); cell != m_pins.end()) {
                info.target = VFX_TARGET::LEAF;
                info.leaf = &cell->second;
                m_leaf_names.push_back(inst.type);
            } else if (m_waived.count(m_key) != 0) {
                info.target = VFX_TARGET::WAIVED;
            } else if (auto mod = m_module_index.find(inst.type); mod != m_module_index.end()) {
                info.target = VFX_TARGET::MODULE;
                info.module = mod->second;
            }
        }
        if (info.target == VFX_TARGET::UNRESOLVED)
            fail(m, inst.line,
                 "module " + vfx_quoted(inst.type) + " of instance " + vfx_quoted(inst.name) +
                     " is neither a library cell nor defined in the Verilog files");
        inst.target = info.target;
        inst.module = info.module;
        inst.leaf = info.leaf;
    }

    // The bits of an expression, msb first; `width` fits a lone unsized
    // constant (-1: no target). Names never declared become scalar nets.
    // Callers check `expression_width` first: a concatenation of a few bytes
    // can name many wide nets.
    void resolve(VFX_MODULE& m, const VFX_EXPR& e, std::int64_t width, std::vector<std::uint32_t>& bits) {
        bits.clear();
        for (std::uint32_t k = 0; k < e.count; ++k) {
            const VFX_ITEM& item = m.items[e.first + k];
            if (item.kind == VFX_ITEM::CONST) {
                const auto* first = m.const_bits.data() + item.b;
                if (item.a >= 0) {
                    bits.insert(bits.end(), first, first + item.a);
                } else {
                    const std::int64_t significant = -static_cast<std::int64_t>(item.a) - 1;
                    const std::int64_t target = (e.count == 1 && width >= 0) ? width : 32;
                    for (std::int64_t b = target - 1; b >= 0; --b)
                        bits.push_back(b < significant ? first[significant - 1 - b] : VFX_BIT_0);
                }
                continue;
            }
            const std::uint32_t* found = m.net_index.find(item.name);
            std::uint32_t net_index;
            if (found != nullptr) {
                net_index = *found;
            } else {
                if (item.kind != VFX_ITEM::NAME)
                    fail(m, item.line, "net " + vfx_quoted(item.name) + " is selected but not declared");
                if (m.bit_count + 1 > s_max_module_bits)
                    fail(m, item.line,
                         "module " + vfx_quoted(m.name) + " has more than " + std::to_string(s_max_module_bits) +
                             " net bits");
                net_index = m.net_index.try_emplace(item.name, static_cast<std::uint32_t>(m.nets.size())).first;
                VFX_NET net;
                net.name = item.name;
                net.line = item.line;
                net.first_bit = static_cast<std::uint32_t>(m.bit_count++);
                m.nets.push_back(net);
                m_parent.push_back(net.first_bit);
            }
            const VFX_NET& net = m.nets[net_index];
            auto check = [&](std::int32_t index) {
                if (!net.ranged) fail(m, item.line, "net " + vfx_quoted(net.name) + " has no range to select from");
                if (index < std::min(net.msb, net.lsb) || index > std::max(net.msb, net.lsb))
                    fail(m, item.line,
                         "bit " + std::to_string(index) + " is outside " + std::string(net.name) + "[" +
                             std::to_string(net.msb) + ":" + std::to_string(net.lsb) + "]");
            };
            std::int32_t from, to;
            if (item.kind == VFX_ITEM::NAME) {
                if (!net.ranged) {
                    bits.push_back(net.first_bit);
                    continue;
                }
                from = net.msb;
                to = net.lsb;
            } else if (item.kind == VFX_ITEM::BIT) {
                check(item.a);
                from = to = item.a;
            } else {
                check(item.a);
                check(item.b);
                from = item.a;
                to = item.b;
            }
            const std::int32_t step = from <= to ? 1 : -1;
            for (std::int32_t i = from;; i += step) {
                bits.push_back(net.bit_of_index(i));
                if (i == to) break;
            }
        }
    }

    // The number of bits `resolve` gives for `e`, counted without making them.
    static std::uint64_t expression_width(const VFX_MODULE& m, const VFX_EXPR& e, std::int64_t width) {
        std::uint64_t bits = 0;
        for (std::uint32_t k = 0; k < e.count; ++k)
            bits += item_width(m, m.items[e.first + k], e.count == 1 ? width : -1);
        return bits;
    }

    // The bits `item` gives in an expression (`width` as for resolve, for a
    // lone item); a name not declared yet is one bit.
    static std::uint64_t item_width(const VFX_MODULE& m, const VFX_ITEM& item, std::int64_t width) {
        switch (item.kind) {
            case VFX_ITEM::CONST:
                if (item.a >= 0) return static_cast<std::uint64_t>(item.a);
                return width >= 0 ? static_cast<std::uint64_t>(width) : 32u;
            case VFX_ITEM::BIT:
                return 1;
            case VFX_ITEM::PART:
                return static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(item.a) - item.b)) + 1;
            case VFX_ITEM::NAME:
                break;
        }
        const std::uint32_t* found = m.net_index.find(item.name);
        return found == nullptr ? 1 : m.nets[*found].width();
    }

    std::uint32_t find(std::uint32_t x) {
        while (m_parent[x] != x) {
            m_parent[x] = m_parent[m_parent[x]];
            x = m_parent[x];
        }
        return x;
    }

    // One connection of `inst` (or a port when inst is null) onto pins
    // base[from..to] (or the scalar `base`): records an endpoint per net bit.
    void connect(VFX_MODULE& m, std::uint32_t inst_index, const VFX_CONNECTION& c, std::string_view base, bool scalar,
                 std::int32_t from, std::int32_t to, std::uint8_t role) {
        if (c.expr.count == 0) return;
        const std::int64_t width = scalar ? 1 : (from > to ? from - to : to - from) + 1;
        const VFX_INSTANCE& inst = m.instances[inst_index];
        auto wrong_width = [&](std::uint64_t bits) {
            fail(m, c.line,
                 "the connection of pin " + vfx_quoted(base) + " of instance " + vfx_quoted(inst.name) + " has " +
                     std::to_string(bits) + " bits, the pin has " + std::to_string(width));
        };
        // Nearly every connection is one declared net: its bits come from
        // one lookup, as `expression_width` and `resolve` give them.
        const VFX_ITEM& first = m.items[c.expr.first];
        const std::uint32_t* lone =
            c.expr.count == 1 && first.kind == VFX_ITEM::NAME ? m.net_index.find(first.name) : nullptr;
        if (lone != nullptr) {
            const VFX_NET& net = m.nets[*lone];
            if (net.width() != static_cast<std::uint64_t>(width)) wrong_width(net.width());
            m_bits.clear();
            if (!net.ranged) {
                m_bits.push_back(net.first_bit);
            } else {
                const std::int32_t step = net.msb <= net.lsb ? 1 : -1;
                for (std::int32_t i = net.msb;; i += step) {
                    m_bits.push_back(net.bit_of_index(i));
                    if (i == net.lsb) break;
                }
            }
        } else {
            const std::uint64_t bits = expression_width(m, c.expr, width);
            if (bits != static_cast<std::uint64_t>(width)) wrong_width(bits);
            resolve(m, c.expr, width, m_bits);
        }
        if (role == 0) return;
        std::uint32_t ref = m_pin_index.try_emplace(base, static_cast<std::uint32_t>(m_pin_names.size())).first;
        if (ref == m_pin_names.size()) m_pin_names.push_back(base);
        ref |= static_cast<std::uint32_t>(role) << 30;
        if (m_endpoints.size() + m_bits.size() > s_max_module_endpoints)
            fail(m, c.line,
                 "module " + vfx_quoted(m.name) + " connects more than " + std::to_string(s_max_module_endpoints) +
                     " net bits to pins");
        const std::int32_t step = from <= to ? 1 : -1;
        for (std::size_t k = 0; k < m_bits.size(); ++k) {
            if (m_bits[k] >= VFX_BIT_CONST) continue;
            const std::int32_t bit = scalar ? s_scalar : from + step * static_cast<std::int32_t>(k);
            m_endpoints.push_back({m_bits[k], inst_index, ref, bit});
        }
    }

    void connect_instance(VFX_MODULE& m, std::uint32_t index) {
        const VFX_INSTANCE& inst = m.instances[index];
        const VFX_CONNECTION* conns = m.connections.data() + inst.first_conn;
        if (inst.target == VFX_TARGET::LEAF) {
            const VFX_PIN_TABLE& table = *inst.leaf;
            if (!inst.named && inst.conn_count != 0)
                fail(m, inst.line,
                     "instance " + vfx_quoted(inst.name) + " of library cell " + vfx_quoted(inst.type) +
                         " uses positional connections, which cannot be matched to the cell's pins");
            for (std::uint32_t k = 0; k < inst.conn_count; ++k) {
                const VFX_CONNECTION& c = conns[k];
                auto pin = table.find_as(c.pin);
                if (pin == table.end()) {
                    if (m_allow_missing_pins) continue;
                    fail(m, c.line,
                         "library cell " + vfx_quoted(inst.type) + " has no pin " + vfx_quoted(c.pin) + " (instance " +
                             vfx_quoted(inst.name) + ")");
                }
                const auto& [direction, range] = pin->second;
                const bool scalar = range.first == -1 && range.second == -1;
                if (!scalar && (range.first < 0 || range.second < 0 ||
                                std::abs(static_cast<std::int64_t>(range.first) - range.second) >= s_max_width))
                    fail(m, c.line,
                         "pin " + vfx_quoted(c.pin) + " of library cell " + vfx_quoted(inst.type) + " has the range (" +
                             std::to_string(range.first) + ", " + std::to_string(range.second) + ")");
                connect(m, index, c, c.pin, scalar, range.first, range.second, role_of(direction));
            }
            return;
        }
        const VFX_MODULE& child = m_modules[inst.module];
        if (!inst.named && inst.conn_count > child.ports.size())
            fail(m, inst.line,
                 "instance " + vfx_quoted(inst.name) + " has " + std::to_string(inst.conn_count) +
                     " connections, module " + vfx_quoted(child.name) + " has " + std::to_string(child.ports.size()) +
                     " ports");
        for (std::uint32_t k = 0; k < inst.conn_count; ++k) {
            const VFX_CONNECTION& c = conns[k];
            const VFX_NET* port = nullptr;
            if (inst.named) {
                const std::uint32_t* it = child.net_index.find(c.pin);
                if (it != nullptr && child.nets[*it].direction != VFX_DIR_NONE) port = &child.nets[*it];
                if (port == nullptr)
                    fail(m, c.line,
                         "module " + vfx_quoted(child.name) + " has no port " + vfx_quoted(c.pin) + " (instance " +
                             vfx_quoted(inst.name) + ")");
            } else {
                port = &child.nets[child.ports[k]];
            }
            connect(m, index, c, port->name, !port->ranged, port->msb, port->lsb, role_of(port->direction));
        }
    }

    std::string_view pin_of(const VFX_MODULE& m, const VFX_ENDPOINT& e) const {
        const std::uint32_t index = e.ref & s_ref_index;
        return e.instance == s_port ? m.nets[index].name : m_pin_names[index];
    }

    void render_module(VFX_MODULE& m, std::uint32_t key, VFX_TEXT_WRITER& out) {
        m_parent.resize(m.bit_count);
        for (std::uint32_t i = 0; i < m.bit_count; ++i) m_parent[i] = i;
        m_endpoints.clear();
        m_pin_names.clear();
        m_pin_index.clear();
        m_endpoints.reserve(m.connections.size() + m.ports.size());

        // Instance names are unique in a module.
        m_names.clear();
        m_names.reserve(m.instances.size());
        for (const VFX_INSTANCE& inst : m.instances) {
            const auto [first_line, fresh] = m_names.try_emplace(inst.name, inst.line);
            if (!fresh)
                fail(m, inst.line,
                     "instance " + vfx_quoted(inst.name) + " is declared twice (first at line " +
                         std::to_string(first_line) + ")");
        }
        m_names.clear();

        for (std::uint32_t i = 0; i < m.instances.size(); ++i)
            if (m.instances[i].target != VFX_TARGET::WAIVED) connect_instance(m, i);

        // Continuous assignments join nets; a constant ties its net.
        std::vector<std::uint32_t> tied;
        std::vector<std::uint32_t> lhs;
        for (const VFX_ASSIGN& as : m.assigns) {
            const std::uint64_t lhs_bits = expression_width(m, as.lhs, -1);
            if (lhs_bits > s_max_module_bits)
                fail(m, as.line,
                     "the left side of an assignment has more than " + std::to_string(s_max_module_bits) + " bits");
            const std::uint64_t rhs_bits = expression_width(m, as.rhs, static_cast<std::int64_t>(lhs_bits));
            if (lhs_bits != rhs_bits)
                fail(m, as.line,
                     "assignment of " + std::to_string(rhs_bits) + " bits to " + std::to_string(lhs_bits) + " bits");
            resolve(m, as.lhs, -1, lhs);
            resolve(m, as.rhs, static_cast<std::int64_t>(lhs.size()), m_bits);
            for (std::uint32_t b : lhs)
                if (b >= VFX_BIT_CONST) fail(m, as.line, "the left side of an assignment must be nets");
            for (std::size_t k = 0; k < lhs.size(); ++k) {
                if (m_bits[k] >= VFX_BIT_CONST)
                    tied.push_back(lhs[k]);
                else
                    m_parent[find(lhs[k])] = find(m_bits[k]);
            }
        }
        // Every expression of the module is resolved: its items go before
        // the edges are written.
        const std::size_t freed =
            m.items.capacity() * sizeof(VFX_ITEM) + m.connections.capacity() * sizeof(VFX_CONNECTION);
        std::vector<VFX_ITEM>().swap(m.items);
        std::vector<VFX_CONNECTION>().swap(m.connections);
        // Hand large freed tables back: the netlist text is about to grow to
        // several times the input, and the allocator would otherwise keep
        // their pages resident beside it. (Trimming walks the heap, so small
        // modules skip it.)
        if (freed >= s_trim_bytes) malloc_trim(0);
        std::vector<std::uint32_t>().swap(m.const_bits);
        for (const VFX_NET& net : m.nets)
            if (net.kind != VFX_NET_WIRE)
                for (std::uint32_t b = 0; b < net.width(); ++b) tied.push_back(net.first_bit + b);

        // Ports: one group per bit, and an endpoint inside the module.
        std::uint32_t port_begin = m_port_key;
        std::unordered_set<std::string> port_names;
        std::string bit_name;
        for (std::uint32_t p : m.ports) {
            const VFX_NET& net = m.nets[p];
            const std::int32_t step = net.msb <= net.lsb ? 1 : -1;
            for (std::int32_t i = net.msb;; i += step) {
                const std::int32_t bit = net.ranged ? i : s_scalar;
                bit_name.clear();
                append_name(bit_name, net.name, bit);
                if (!port_names.insert(bit_name).second)
                    fail(m, net.line,
                         "port bit " + vfx_quoted(bit_name) + " of module " + vfx_quoted(m.name) + " is named twice");
                out.put("{_KEY_=p");
                out.number(m_port_key++);
                out.put("}{pin=");
                out.put(bit_name);
                out.put("}{direction=");
                out.put(s_dir_text[net.direction]);
                out.put("}\n");
                // Seen from inside the module an input port drives its net.
                const std::uint8_t role = net.direction == VFX_DIR_INPUT ? 1 : net.direction == VFX_DIR_OUTPUT ? 2 : 3;
                m_endpoints.push_back({net.ranged ? net.bit_of_index(i) : net.first_bit, s_port,
                                       (static_cast<std::uint32_t>(role) << 30) | p, bit});
                if (!net.ranged || i == net.lsb) break;
            }
        }

        std::uint32_t instance_begin = m_instance_key;
        for (const VFX_INSTANCE& inst : m.instances) {
            if (inst.target == VFX_TARGET::WAIVED) continue;
            out.put("{_KEY_=i");
            out.number(m_instance_key++);
            out.put("}{cell=");
            out.put(m.name);
            out.put("}{instance=");
            out.put(inst.name);
            out.put("}{instance_type=");
            out.put(inst.type);
            out.put("}\n");
        }

        // Endpoints grouped by net (counting sort on the root), then one
        // edge per driver and load of each net not tied to a constant.
        for (VFX_ENDPOINT& e : m_endpoints) e.net = find(e.net);
        std::vector<std::uint8_t> is_tied(m.bit_count, 0);
        for (std::uint32_t b : tied) is_tied[find(b)] = 1;
        std::vector<std::uint32_t> start(m.bit_count + 1, 0);
        for (const VFX_ENDPOINT& e : m_endpoints) ++start[e.net + 1];
        for (std::uint32_t i = 0; i < m.bit_count; ++i) start[i + 1] += start[i];
        // The endpoints themselves are sorted, so that the walk below reads
        // them in order; the instance of each is asked for a few endpoints
        // ahead of its use (the instances are read in the order of the nets,
        // far from any order of their own).
        std::vector<VFX_ENDPOINT> sorted(m_endpoints.size());
        {
            std::vector<std::uint32_t> fill(start.begin(), start.end() - 1);
            for (const VFX_ENDPOINT& e : m_endpoints) sorted[fill[e.net]++] = e;
        }
        // Two steps: the instance far ahead, then, nearer, the bytes of its
        // name, which lie in the file's text.
        constexpr std::size_t ahead = 32;
        constexpr std::size_t near = 12;
        std::size_t prefetched = 0;
        std::size_t named = 0;
        std::uint32_t edge_begin = m_edge_key;
        for (std::uint32_t net = 0; net < m.bit_count; ++net) {
            for (const std::size_t until = std::min<std::size_t>(sorted.size(), start[net + 1] + ahead);
                 prefetched < until; ++prefetched)
                if (sorted[prefetched].instance != s_port)
                    __builtin_prefetch(&m.instances[sorted[prefetched].instance].name);
            for (const std::size_t until = std::min<std::size_t>(sorted.size(), start[net + 1] + near); named < until;
                 ++named)
                if (sorted[named].instance != s_port)
                    __builtin_prefetch(m.instances[sorted[named].instance].name.data());
            if (start[net + 1] - start[net] < 2 || is_tied[net]) continue;
            std::uint64_t drivers = 0, loads = 0;
            for (std::uint32_t k = start[net]; k < start[net + 1]; ++k) {
                drivers += sorted[k].role() & 1;
                loads += (sorted[k].role() >> 1) & 1;
            }
            if (drivers * loads > s_max_net_edges) {
                const VFX_ENDPOINT& any = sorted[start[net]];
                std::string pin;
                if (any.instance != s_port) pin = std::string(m.instances[any.instance].name) + "/";
                append_name(pin, pin_of(m, any), any.bit);
                fail(m, m.line,
                     "the net of " + vfx_quoted(pin) + " in module " + vfx_quoted(m.name) + " has " +
                         std::to_string(drivers) + " drivers and " + std::to_string(loads) +
                         " loads, too many driver-load edges to write");
            }
            if (m_edge_key + drivers * loads > s_max_design_edges)
                fail(m, m.line,
                     "the design has more than " + std::to_string(s_max_design_edges) +
                         " driver-load edges, too many to write");
            for (std::uint32_t d = start[net]; d < start[net + 1]; ++d) {
                const VFX_ENDPOINT& driver = sorted[d];
                if ((driver.role() & 1) == 0) continue;
                for (std::uint32_t l = start[net]; l < start[net + 1]; ++l) {
                    const VFX_ENDPOINT& load = sorted[l];
                    if (l == d || (load.role() & 2) == 0) continue;
                    out.put("{_KEY_=e");
                    out.number(m_edge_key++);
                    out.put("}{pin=");
                    out.name(pin_of(m, load), load.bit);
                    out.put("}{related_pin=");
                    out.name(pin_of(m, driver), driver.bit);
                    out.put('}');
                    if (load.instance != s_port) {
                        out.put("{pin_instance=");
                        out.put(m.instances[load.instance].name);
                        out.put('}');
                    }
                    if (driver.instance != s_port) {
                        out.put("{related_instance=");
                        out.put(m.instances[driver.instance].name);
                        out.put('}');
                    }
                    out.put('\n');
                }
            }
        }

        out.put("{_KEY_=m");
        out.number(key);
        out.put("}{cell=");
        out.put(m.name);
        out.put('}');
        for (std::uint32_t k = port_begin; k < m_port_key; ++k) {
            out.put("{port={p");
            out.number(k);
            out.put("}}");
        }
        for (std::uint32_t k = instance_begin; k < m_instance_key; ++k) {
            out.put("{instance={i");
            out.number(k);
            out.put("}}");
        }
        for (std::uint32_t k = edge_begin; k < m_edge_key; ++k) {
            out.put("{edge={e");
            out.number(k);
            out.put("}}");
        }
        out.put('\n');
    }

    struct TYPE_INFO {
        VFX_TARGET target = VFX_TARGET::UNRESOLVED;
        std::uint32_t module = 0;
        const VFX_PIN_TABLE* leaf = nullptr;
    };

    std::vector<std::string> m_files;
    std::vector<VFX_MODULE>& m_modules;
    const liberty_cell_pin_hash& m_pins;
    bool m_allow_missing_pins;
    std::unordered_set<std::string> m_waived;
    std::unordered_map<std::string_view, std::uint32_t> m_module_index;
    std::unordered_map<std::string_view, TYPE_INFO> m_types;
    std::vector<std::string_view> m_leaf_names;
    std::vector<std::uint32_t> m_module_keys;
    VFX_NAME_INDEX m_names;
    std::string m_key;
    std::vector<std::uint32_t> m_parent;
    std::vector<std::uint32_t> m_bits;
    std::vector<VFX_ENDPOINT> m_endpoints;
    std::vector<std::string_view> m_pin_names;  // distinct pin names of the module being written
    VFX_NAME_INDEX m_pin_index;
    std::uint32_t m_port_key = 0, m_instance_key = 0, m_edge_key = 0;
};

}  // namespace

VFX_READ_ERROR::VFX_READ_ERROR(const std::string& file, std::uint32_t line, const std::string& reason)
    : MSG_READ_ERROR_EXCEPTION(file + ":" + std::to_string(line) + ": " + reason),
      m_file(file),
      m_line(line),
      m_reason(reason) {}

VFX_READ_ERROR::~VFX_READ_ERROR() = default;

bool VFX_VERIFIC_INTERFACE::parse_verilog(const std::vector<const char*>& verilog_files, const char* top_module,
                                          std::string& netlist_text, const liberty_cell_pin_hash& liberty_pins,
                                          bool allow_missing_liberty_pins, bool /*is_wyvernel_family*/,
                                          const std::vector<std::string>& waived_missing_modules) {
    if (verilog_files.empty()) vfx_fail("no Verilog file given");
    if (top_module == nullptr || *top_module == '\0') vfx_fail("no top module given");
    std::vector<std::string> names;
    std::vector<std::string> texts;
    std::vector<VFX_MODULE> modules;
    names.reserve(verilog_files.size());
    texts.reserve(verilog_files.size());
    std::uint64_t design_bits = 0;
    for (const char* file : verilog_files) {
        if (file == nullptr) vfx_fail("null Verilog file name");
        names.emplace_back(file);
        texts.push_back(vfx_read_file(file));
        VFX_PARSER parser(texts.back(), names.back(), static_cast<std::uint32_t>(names.size() - 1), design_bits);
        parser.parse(modules);
    }
    std::string text;
    std::size_t bytes = 0;
    for (const std::string& t : texts) bytes += t.size();
    text.reserve(bytes * 4);  // about what a netlist of small cells gives
    vfx_advise_huge_pages(text);
    VFX_ELABORATOR elaborator(names, modules, liberty_pins, allow_missing_liberty_pins, waived_missing_modules);
    VFX_TEXT_WRITER writer(text);
    elaborator.run(top_module, writer);
    writer.finish();
    vfx_release_spare_room(text);
    netlist_text.swap(text);
    return true;
}
