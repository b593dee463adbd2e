// The Liberty database: tokens, groups, their lookups, hashing and equality,
// and the depth-first walk. The stored tree text and the listing are in
// dcalc_timing_liberty_db_text.cpp.
#include "ddb/dcalc/dcalc_timing_liberty_db.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "ddb/dcalc/dcalc_msgs.h"
#include "platform/mem/mem_initializer.h"
#include "platform/gen/gen_number.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_liberty_db"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Three-way comparison within a relative tolerance scaled by the binary
// exponent of the larger operand (the second's when the magnitudes are equal).
int compare_relative(double a, double b, double relative_error) {
    int exponent = 0;
    std::frexp(std::fabs(a) > std::fabs(b) ? a : b, &exponent);
    const double tolerance = std::ldexp(relative_error, exponent);
    const double d = a - b;
    if (d > tolerance) return 1;
    if (d < -tolerance) return -1;
    return 0;
}

// std::isspace of the "C" locale (and of every locale on the bytes below
// 128), without the call per byte.
bool is_blank_byte(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_digit_byte(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The powers of ten that a double holds exactly.
constexpr double s_exact_powers_of_ten[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The usual short decimal (‹0.0123›, ‹-4.5e-3›, ‹17›) at `p`: its digits as
// an integer of at most 2^53 and a power of ten of at most 22 either way.
// Both are exact doubles, so one multiplication or division gives the
// correctly rounded value, the one strtod gives. False, with nothing
// changed, for every other form (no digits, an exponent without digits,
// too many digits, too large a power), which the full conversion takes.
inline bool short_decimal(const char* p, const char* last, double& value, const char*& end) {
    while (p < last && is_blank_byte(static_cast<unsigned char>(*p))) ++p;
    const bool negative = p < last && *p == '-';
    if (p < last && (*p == '-' || *p == '+')) ++p;
    std::uint64_t digits = 0;  // wraps harmlessly past 19 digits, which are refused
    const char* const first = p;
    for (; p < last && is_digit_byte(static_cast<unsigned char>(*p)); ++p)
        digits = digits * 10 + static_cast<unsigned>(*p - '0');
    std::ptrdiff_t count = p - first;
    std::ptrdiff_t fraction = 0;
    if (p < last && *p == '.') {
        const char* const start = ++p;
        for (; p < last && is_digit_byte(static_cast<unsigned char>(*p)); ++p)
            digits = digits * 10 + static_cast<unsigned>(*p - '0');
        fraction = p - start;
        count += fraction;
    }
    if (count == 0 || count > 19) return false;
    int exponent = -static_cast<int>(fraction);
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        const bool minus = q < last && *q == '-';
        if (q < last && (*q == '-' || *q == '+')) ++q;
        if (q == last || !is_digit_byte(static_cast<unsigned char>(*q))) return false;
        int power = 0;
        for (; q < last && is_digit_byte(static_cast<unsigned char>(*q)); ++q)
            if (power < 100000) power = power * 10 + (*q - '0');
        exponent += minus ? -power : power;
        p = q;
    }
    if (digits > (std::uint64_t(1) << 53) || exponent < -22 || exponent > 22) return false;
    double v = static_cast<double>(digits);
    v = exponent < 0 ? v / s_exact_powers_of_ten[-exponent] : v * s_exact_powers_of_ten[exponent];
    value = negative ? -v : v;
    end = p;
    return true;
}

// strtod of a text made only of number characters (blanks, digits, '.',
// 'e', 'E', '+', '-', ','), which holds no "inf", "nan" or hexadecimal form:
// the same value and the same end, by the short form above or the project's
// number parser with strtod's rules. `last` is the end of the text, which
// need not be followed by a NUL.
inline double number_prefix(const char* text, const char* last, const char** end) {
    double value = 0.0;
    if (short_decimal(text, last, value, *end)) return value;
    const GEN_NUMBER<double> number = gen_parse_number<double>(
        std::string_view(text, static_cast<std::size_t>(last - text)), gen_number_rules_strtod());
    *end = text + number.m_used;
    return number.m_value;
}

std::uint32_t hash_step(std::uint32_t hash, char c) {
    return hash ^ ((hash << 5) + (hash >> 2) +
                   static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(c))));
}

// The comma-separated numbers of the text [text, last), holding `commas`
// commas, as `DCALC_LIBERTY_FLOAT_ARRAY_TOKEN::parse_values` reads them.
bool parse_number_list(const char* text, const char* last, std::size_t commas, std::vector<float>& values) {
    values.clear();
    // Every number after the first follows a ',': room for one more number
    // than there are commas holds them all, without the spare room of a
    // grown vector (the token keeps the vector as it is).
    values.reserve(commas + 1);
    const char* p = text;
    while (p < last) {
        const char* end = nullptr;
        const double value = number_prefix(p, last, &end);
        if (end == p) return false;
        values.push_back(static_cast<float>(value));
        p = end;
        while (p < last && is_blank_byte(static_cast<unsigned char>(*p))) ++p;
        if (p == last || *p != ',') break;
        ++p;
    }
    return true;
}

// What one pass over a text finds: whether every byte is a number
// character, whether one is a ',' and whether the list of numbers read
// without fault.
struct NUMBER_SCAN {
    bool m_numeric = true;
    bool m_comma = false;
    bool m_listed = true;
};

// One pass over a text that may be numeric: reads its list of numbers as
// `parse_number_list` does into `values`, and the kind of every byte. The
// bytes that the short form takes are number characters by its making;
// those of the full conversion are tested, since it also takes texts such as
// "inf", which are not numeric.
void scan_number_text(const char* text, const char* last, const bool* number_chars, std::vector<float>& values,
                      NUMBER_SCAN& out) {
    values.clear();
    bool numeric = true;
    bool comma = false;
    auto test = [&](const char* from, const char* to) {
        for (; from < to; ++from) {
            const auto c = static_cast<unsigned char>(*from);
            numeric = numeric && number_chars[c];
            comma = comma || c == ',';
        }
    };
    const char* p = text;
    while (p < last) {
        double value = 0.0;
        const char* end = nullptr;
        if (!short_decimal(p, last, value, end)) {
            value = number_prefix(p, last, &end);
            if (end == p) {
                out.m_listed = false;
                break;
            }
            test(p, end);
        }
        values.push_back(static_cast<float>(value));
        p = end;
        while (p < last && is_blank_byte(static_cast<unsigned char>(*p))) ++p;
        if (p == last || *p != ',') break;
        comma = true;
        ++p;
    }
    test(p, last);
    out.m_numeric = numeric;
    out.m_comma = comma;
}

// The token hash (KTL_CSTR_OPS's) of `length` bytes.
std::uint32_t token_hash(const char* text, std::size_t length) {
    std::uint32_t hash = 0;
    for (std::size_t i = 0; i < length; ++i) hash = hash_step(hash, text[i]);
    return hash;
}

// The key of a float-array text in a table of shared arrays: a hash that
// takes sixteen bytes a step in two independent lanes, so that a list met
// before is found for little more than the comparison of its text.
std::uint64_t shared_array_key(const char* text, std::size_t length) {
    constexpr std::uint64_t MIX = 0xbf58476d1ce4e5b9u;
    auto word_at = [text](std::size_t at, std::size_t bytes) {
        std::uint64_t word = 0;
        std::memcpy(&word, text + at, bytes);
        return word;
    };
    std::uint64_t a = length * 0x9E3779B97F4A7C15u;
    std::uint64_t b = 0x94d049bb133111ebu;
    std::size_t i = 0;
    for (; i + 16 <= length; i += 16) {
        a = (a ^ word_at(i, 8)) * MIX;
        b = (b ^ word_at(i + 8, 8)) * MIX;
        a ^= a >> 31;
        b ^= b >> 31;
    }
    if (i + 8 <= length) {
        a = (a ^ word_at(i, 8)) * MIX;
        a ^= a >> 31;
        i += 8;
    }
    b = (b ^ word_at(i, length - i)) * MIX;
    const std::uint64_t h = (a ^ (b >> 32) ^ (b << 32)) * MIX;
    return h ^ (h >> 29);
}

std::uint32_t combine(std::uint32_t seed, std::uint32_t value) {
    return seed ^ (value + 0x9E3779B9u + (seed << 6) + (seed >> 2));
}

bool same_text(const DCALC_LIBERTY_TOKEN* a, const DCALC_LIBERTY_TOKEN* b) {
    return a == b || a->get_string() == b->get_string();
}

bool same_entry(const DCALC_LIBERTY_KEY_CHILD& x, const DCALC_LIBERTY_KEY_CHILD& y, bool& descend);

}  // namespace

// ---------------------------------------------------------------- tokens

DCALC_LIBERTY_TOKEN::DCALC_LIBERTY_TOKEN(const char* text) : m_string(text), m_hash(KTL_CSTR_OPS::hash(text)) {}

DCALC_LIBERTY_TOKEN::DCALC_LIBERTY_TOKEN(const char* text, std::size_t length, std::uint32_t hash)
    : m_string(text, length), m_hash(hash) {}

DCALC_LIBERTY_TOKEN::~DCALC_LIBERTY_TOKEN() = default;

std::uint32_t DCALC_LIBERTY_TOKEN::hash_of_text() const {
    const std::uint32_t hash = token_hash(m_string.data(), m_string.size());
    if (hash != 0) m_hash.store(hash, std::memory_order_relaxed);
    return hash;
}

unsigned DCALC_LIBERTY_TOKEN::get_type() const { return 0; }

float DCALC_LIBERTY_TOKEN::get_float_value(int) const {
    DCALC_FAIL("Error trying to convert string " + m_string + " to a float");
}

const std::vector<float>& DCALC_LIBERTY_TOKEN::get_float_array() const {
    DCALC_FAIL("Error trying to convert string " + m_string + " to a float array");
}

bool DCALC_LIBERTY_TOKEN::get_float_array(std::vector<float>&) const {
    DCALC_FAIL("Error trying to convert string " + m_string + " to a float array");
}

bool DCALC_LIBERTY_TOKEN::process_token(const DCALC_LIBERTY_TOKEN*) const { return false; }

DCALC_LIBERTY_FLOAT_TOKEN::DCALC_LIBERTY_FLOAT_TOKEN(const char* text) : DCALC_LIBERTY_TOKEN(text) {
    const char* end = nullptr;
    m_value = static_cast<float>(number_prefix(m_string.data(), m_string.data() + m_string.size(), &end));
}

DCALC_LIBERTY_FLOAT_TOKEN::DCALC_LIBERTY_FLOAT_TOKEN(const char* text, std::size_t length, std::uint32_t hash)
    : DCALC_LIBERTY_TOKEN(text, length, hash) {
    const char* end = nullptr;
    m_value = static_cast<float>(number_prefix(m_string.data(), m_string.data() + m_string.size(), &end));
}

DCALC_LIBERTY_FLOAT_TOKEN::DCALC_LIBERTY_FLOAT_TOKEN(const char* text, std::size_t length, std::uint32_t hash,
                                                     float value)
    : DCALC_LIBERTY_TOKEN(text, length, hash), m_value(value) {}

unsigned DCALC_LIBERTY_FLOAT_TOKEN::get_type() const { return 1; }

float DCALC_LIBERTY_FLOAT_TOKEN::get_float_value(int index) const {
    DCALC_CHECK(index == 0, "index == 0");
    return m_value;
}

bool DCALC_LIBERTY_FLOAT_TOKEN::get_float_array(std::vector<float>& out) const {
    out.clear();
    out.push_back(m_value);
    return true;
}

DCALC_LIBERTY_FLOAT_ARRAY_TOKEN::DCALC_LIBERTY_FLOAT_ARRAY_TOKEN(const char* text, std::vector<float> values)
    : DCALC_LIBERTY_TOKEN(text), m_values(std::move(values)) {}

DCALC_LIBERTY_FLOAT_ARRAY_TOKEN::DCALC_LIBERTY_FLOAT_ARRAY_TOKEN(const char* text, std::size_t length,
                                                                 std::uint32_t hash, std::vector<float> values)
    : DCALC_LIBERTY_TOKEN(text, length, hash), m_values(std::move(values)) {}

DCALC_LIBERTY_FLOAT_ARRAY_TOKEN::DCALC_LIBERTY_FLOAT_ARRAY_TOKEN(const char* text, std::size_t length,
                                                                 std::vector<float> values)
    : DCALC_LIBERTY_TOKEN(text, length, 0), m_values(std::move(values)) {}

bool DCALC_LIBERTY_FLOAT_ARRAY_TOKEN::parse_values(const char* text, std::vector<float>& values) {
    const char* const last = text + std::strlen(text);
    return parse_number_list(text, last, static_cast<std::size_t>(std::count(text, last, ',')), values);
}

unsigned DCALC_LIBERTY_FLOAT_ARRAY_TOKEN::get_type() const { return 2; }

float DCALC_LIBERTY_FLOAT_ARRAY_TOKEN::get_float_value(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= m_values.size())
        DCALC_FAIL("Error trying to convert string " + m_string + " to a float");
    return m_values[static_cast<std::size_t>(index)];
}

const std::vector<float>& DCALC_LIBERTY_FLOAT_ARRAY_TOKEN::get_float_array() const { return m_values; }

bool DCALC_LIBERTY_FLOAT_ARRAY_TOKEN::get_float_array(std::vector<float>& out) const {
    if (&out != &m_values) out = m_values;
    return true;
}

// ---------------------------------------------------------------- token table

const DCALC_LIBERTY_TOKEN* DCALC_LIBERTY_TOKEN_TABLE::find(const char* text, std::size_t length,
                                                           std::uint64_t hash) const {
    if (m_size == 0) return nullptr;
    const std::size_t mask = m_slots.size() - 1;
    const std::uint32_t t = tag(hash);
    for (std::size_t i = home(t);; i = (i + 1) & mask) {
        const SLOT& slot = m_slots[i];
        if (slot.m_token.raw() == 0) return nullptr;  // the table is never full
        if (slot.m_tag == t) {
            const std::string& s = slot.m_token->get_string();
            if (s.size() == length && std::memcmp(s.data(), text, length) == 0) return slot.m_token;
        }
    }
}

void DCALC_LIBERTY_TOKEN_TABLE::insert(const DCALC_LIBERTY_TOKEN* token, std::uint64_t hash) {
    if (full_after_insert()) grow();
    const std::size_t mask = m_slots.size() - 1;
    const std::uint32_t t = tag(hash);
    std::size_t i = home(t);
    while (m_slots[i].m_token.raw() != 0) i = (i + 1) & mask;
    m_slots[i] = {t, token};
    ++m_size;
}

void DCALC_LIBERTY_TOKEN_TABLE::reserve(std::size_t tokens) {
    std::size_t slots = m_slots.empty() ? 64 : m_slots.size();
    while (4 * tokens > 3 * slots) slots *= 2;
    if (slots != m_slots.size()) rehash(slots);
}

void DCALC_LIBERTY_TOKEN_TABLE::grow() { rehash(m_slots.empty() ? 64 : 2 * m_slots.size()); }

void DCALC_LIBERTY_TOKEN_TABLE::rehash(std::size_t slots) {
    DCALC_BLOCK_ARRAY<SLOT> old(slots);
    old.swap(m_slots);
    m_shift = 64;
    for (std::size_t n = m_slots.size(); n > 1; n >>= 1) --m_shift;
    const std::size_t mask = m_slots.size() - 1;
    for (const SLOT& slot : old) {
        if (slot.m_token.raw() == 0) continue;
        std::size_t i = home(slot.m_tag);
        while (m_slots[i].m_token.raw() != 0) i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

// ---------------------------------------------------------------- token collection

namespace {

// The longest text a string holds in place, without memory of its own.
const std::size_t s_local_text_capacity = std::string().capacity();

}  // namespace

DCALC_LIBERTY_TOKEN_COLLECTION::DCALC_LIBERTY_TOKEN_COLLECTION() {
    for (DCALC_LIBERTY_TOKEN*& slot : m_op_tokens) slot = nullptr;
    for (const char* op : {"{", "}", "="})
        m_op_tokens[static_cast<unsigned char>(op[0])] = make_token<DCALC_LIBERTY_TOKEN>(op);
    for (int c = 0; c < 256; ++c) m_number_chars[c] = c < 128 && std::isspace(c) != 0;
    for (const char* p = " .0123456789eE+-,"; *p != '\0'; ++p) m_number_chars[static_cast<unsigned char>(*p)] = true;
}

DCALC_LIBERTY_TOKEN_COLLECTION::~DCALC_LIBERTY_TOKEN_COLLECTION() {
    for (DCALC_LIBERTY_TOKEN* token : m_long_text_tokens) token->~DCALC_LIBERTY_TOKEN();
    for (DCALC_LIBERTY_TOKEN* token : m_number_tokens) token->~DCALC_LIBERTY_TOKEN();
    for (DCALC_LIBERTY_TOKEN* token : m_op_tokens)
        if (token != nullptr) token->~DCALC_LIBERTY_TOKEN();
}

void* DCALC_LIBERTY_TOKEN_COLLECTION::allocate_token(std::size_t bytes) {
    return m_token_room.allocate((bytes + TOKEN_ALIGN - 1) / TOKEN_ALIGN * TOKEN_ALIGN, TOKEN_ALIGN);
}

const DCALC_LIBERTY_TOKEN* DCALC_LIBERTY_TOKEN_COLLECTION::create_token(const char* text) {
    std::string error;
    const DCALC_LIBERTY_TOKEN* token = create_token(text, error);
    if (token == nullptr) DCALC_FAIL(error);
    return token;
}

const DCALC_LIBERTY_TOKEN* DCALC_LIBERTY_TOKEN_COLLECTION::create_token(const char* text, std::string& error) {
    if (text == nullptr) {
        error = "string != NULL";
        return nullptr;
    }
    return create_token(text, std::strlen(text), error);
}

const DCALC_LIBERTY_TOKEN* DCALC_LIBERTY_TOKEN_COLLECTION::create_token(const char* text, std::size_t length,
                                                                        std::string& error,
                                                                        DCALC_LIBERTY_TOKEN_TABLE* shared_arrays) {
    if (length == 0) {
        error = "string[0] != 0";
        return nullptr;
    }
    // A text that starts with another byte is a text token, hashed only
    // when it is new; else one pass gives the kind and the numbers of a
    // float array, whose token hash waits for its first use.
    if (!m_number_chars[static_cast<unsigned char>(text[0])])
        return create_text_token(text, length, DCALC_LIBERTY_TOKEN_TABLE::text_hash(text, length));
    // Only float arrays join the shared table, so a text found there is one.
    const std::uint64_t key = shared_arrays != nullptr ? shared_array_key(text, length) : 0;
    if (shared_arrays != nullptr) {
        if (const DCALC_LIBERTY_TOKEN* found = shared_arrays->find(text, length, key)) return found;
    }
    thread_local std::vector<float> t_numbers;
    NUMBER_SCAN scan;
    scan_number_text(text, text + length, m_number_chars, t_numbers, scan);
    if (!scan.m_numeric) return create_text_token(text, length, DCALC_LIBERTY_TOKEN_TABLE::text_hash(text, length));
    const bool comma = scan.m_comma;
    DCALC_LIBERTY_TOKEN* token = nullptr;
    std::vector<float> values;
    if (comma) {
        if (!scan.m_listed) {
            error = "float array \"" + std::string(text, length) + "\" contains characters that are not floats";
            return nullptr;
        }
        // Exactly the room of the numbers: the token keeps the vector as it is.
        values.assign(t_numbers.begin(), t_numbers.end());
    }
    // The entry first, so that a made token is always listed (and ended).
    m_number_tokens.push_back(nullptr);
    try {
        if (comma)
            token = make_token<DCALC_LIBERTY_FLOAT_ARRAY_TOKEN>(text, length, std::move(values));
        else  // the scan read the text's one number as the token would (0 when none reads)
            token = make_token<DCALC_LIBERTY_FLOAT_TOKEN>(text, length, token_hash(text, length),
                                                          t_numbers.empty() ? 0.0f : t_numbers[0]);
    } catch (...) {
        m_number_tokens.pop_back();
        throw;
    }
    m_number_tokens.back() = token;
    if (comma && shared_arrays != nullptr) shared_arrays->insert(token, key);
    return token;
}

const DCALC_LIBERTY_TOKEN* DCALC_LIBERTY_TOKEN_COLLECTION::create_text_token(const char* text, std::size_t length,
                                                                             std::uint64_t table_hash) {
    return m_token_hash.find_or_insert(text, length, table_hash, [&] {
        DCALC_LIBERTY_TOKEN* token = make_token<DCALC_LIBERTY_TOKEN>(text, length, token_hash(text, length));
        if (token->get_string().capacity() > s_local_text_capacity) {
            try {
                m_long_text_tokens.push_back(token);
            } catch (...) {
                token->~DCALC_LIBERTY_TOKEN();
                throw;
            }
        }
        return token;
    });
}

const DCALC_LIBERTY_TOKEN* DCALC_LIBERTY_TOKEN_COLLECTION::find_token(const char* text) const {
    if (text == nullptr || m_token_hash.empty()) return nullptr;
    const std::size_t length = std::strlen(text);
    return m_token_hash.find(text, length, DCALC_LIBERTY_TOKEN_TABLE::text_hash(text, length));
}

// ---------------------------------------------------------------- key entries

std::uint32_t DCALC_LIBERTY_KEY_CHILD::hash() const {
    if (m_key == nullptr) DCALC_FAIL("a!= NULL");
    std::uint32_t c = combine(0, m_key->get_hash());
    if (m_value != nullptr)
        c = combine(c, DCALC_LIBERTY_LEAF_STRING_OPS::hash(m_value));
    else if (m_reference != nullptr)
        c = combine(c, m_reference->get_hash());
    return c;
}

bool DCALC_LIBERTY_KEY_CHILD::equal(const DCALC_LIBERTY_KEY_CHILD& other) const {
    bool descend = false;
    if (!same_entry(*this, other, descend)) return false;
    return !descend || DCALC_LIBERTY_LEAF_STRING_OPS::equal(m_value, other.m_value);
}

// ---------------------------------------------------------------- lookup

template <class T>
LIBERTY_STRING_LOOKUP_TEMPLATE<T>::LIBERTY_STRING_LOOKUP_TEMPLATE(const LIBERTY_STRING_LOOKUP_TEMPLATE& other) {
    for (const ENTRY* e = other.m_first; e != nullptr; e = e->m_next) {
        ENTRY* copy = e->m_own_name.empty() ? &append_entry(e->m_name) : &append_entry(e->m_own_name);
        copy->m_value = e->m_value;
    }
}

template <class T>
LIBERTY_STRING_LOOKUP_TEMPLATE<T>::~LIBERTY_STRING_LOOKUP_TEMPLATE() {
    for (ENTRY* e = m_first; e != nullptr;) {
        ENTRY* next = e->m_next;
        delete e;
        e = next;
    }
}

template <class T>
typename LIBERTY_STRING_LOOKUP_TEMPLATE<T>::ENTRY& LIBERTY_STRING_LOOKUP_TEMPLATE<T>::append_entry(const char* name) {
    ENTRY* e = new ENTRY;
    e->m_name = name;
    (m_last != nullptr ? m_last->m_next : m_first) = e;
    m_last = e;
    ++m_size;
    return *e;
}

template <class T>
typename LIBERTY_STRING_LOOKUP_TEMPLATE<T>::ENTRY& LIBERTY_STRING_LOOKUP_TEMPLATE<T>::append_entry(
    const std::string& name) {
    ENTRY* e = new ENTRY;
    e->m_own_name = name;
    e->m_name = e->m_own_name.c_str();
    (m_last != nullptr ? m_last->m_next : m_first) = e;
    m_last = e;
    ++m_size;
    return *e;
}

template <class T>
T& LIBERTY_STRING_LOOKUP_TEMPLATE<T>::operator[](const char* name) {
    if (T* found = find(name)) return *found;
    if (m_room == 0) DCALC_FAIL("m_vec.capacity() > m_vec.size()");
    --m_room;
    return append_entry(std::string(name)).m_value;
}

template <class T>
const T* LIBERTY_STRING_LOOKUP_TEMPLATE<T>::find(const char* name) const {
    for (const ENTRY* e = m_first; e != nullptr; e = e->m_next)
        if (std::strcmp(e->m_name, name) == 0) return &e->m_value;
    return nullptr;
}

template <class T>
T* LIBERTY_STRING_LOOKUP_TEMPLATE<T>::find(const char* name) {
    return const_cast<T*>(static_cast<const LIBERTY_STRING_LOOKUP_TEMPLATE*>(this)->find(name));
}

template <class T>
T& LIBERTY_STRING_LOOKUP_TEMPLATE<T>::append(const char* name) {
    return append_entry(name).m_value;
}

template class LIBERTY_STRING_LOOKUP_TEMPLATE<DCALC_LIBERTY_LEAF_STRING>;

// ---------------------------------------------------------------- groups

DCALC_LIBERTY_LEAF_STRING::DCALC_LIBERTY_LEAF_STRING(std::span<const DCALC_LIBERTY_KEY_VALUE> key_values,
                                                     std::span<const DCALC_LIBERTY_KEY_CHILD> children) {
    m_key_values.assign(key_values.begin(), key_values.end());
    m_children.assign(children.begin(), children.end());
}

DCALC_LIBERTY_LEAF_STRING::DCALC_LIBERTY_LEAF_STRING(const DCALC_LIBERTY_LEAF_STRING& other)
    : m_key_values(other.m_key_values),
      m_children(other.m_children),
      m_bus_scanned(other.m_bus_scanned),
      m_pin_names_scanned(other.m_pin_names_scanned),
      m_related_pin_names_scanned(other.m_related_pin_names_scanned) {
    if (other.m_lookup) m_lookup.emplace(*other.m_lookup);
}

DCALC_LIBERTY_LEAF_STRING& DCALC_LIBERTY_LEAF_STRING::operator=(const DCALC_LIBERTY_LEAF_STRING& other) {
    if (this != &other) *this = DCALC_LIBERTY_LEAF_STRING(other);
    return *this;
}

DCALC_LIBERTY_LEAF_STRING::~DCALC_LIBERTY_LEAF_STRING() = default;

namespace {

// The room of a lookup whose room for absent names is not counted yet.
constexpr std::size_t ROOM_UNCOUNTED = static_cast<std::size_t>(-1);

bool same_name(const DCALC_LIBERTY_KEY_VALUE& kv, const char* name) {
    const char* key = kv.m_key->c_str();
    return key[0] == name[0] && std::strcmp(key, name) == 0;
}

// Whether `kv` contradicts `first`, an earlier value of the same name: both
// are numbers and differ by more than a relative 1e-5 (other texts that
// differ are taken as they come); `error` then says so.
bool contradicts(const DCALC_LIBERTY_KEY_VALUE& first, const DCALC_LIBERTY_KEY_VALUE& kv, std::string& error) {
    if (same_text(kv.m_value, first.m_value) || kv.m_value->get_type() != 1 || first.m_value->get_type() != 1 ||
        compare_relative(first.m_value->get_float_value(0), kv.m_value->get_float_value(0), 1e-5) == 0)
        return false;
    error = "Found multiple string values: " + first.m_value->get_string() + " " + kv.m_value->get_string() +
            " for key: " + first.m_key->get_string();
    return true;
}

// Fills a new entry with the attributes of `name`, in order.
void gather(const DCALC_LIBERTY_ARRAY<DCALC_LIBERTY_KEY_VALUE>& key_values, const char* name,
            DCALC_LIBERTY_LEAF_STRING& entry) {
    std::size_t count = 0;
    for (const DCALC_LIBERTY_KEY_VALUE& kv : key_values) count += same_name(kv, name) ? 1 : 0;
    entry.m_key_values.reserve(count);
    for (const DCALC_LIBERTY_KEY_VALUE& kv : key_values)
        if (same_name(kv, name)) entry.m_key_values.push_back(kv);
}

}  // namespace

std::size_t DCALC_LIBERTY_LEAF_STRING::distinct_names() const {
    std::size_t distinct = 0;
    for (std::size_t i = 0; i < m_key_values.size(); ++i) {
        const char* name = m_key_values[i].m_key->c_str();
        std::size_t j = 0;
        while (j < i && !same_name(m_key_values[j], name)) ++j;
        distinct += j == i ? 1 : 0;
    }
    return distinct;
}

void DCALC_LIBERTY_LEAF_STRING::create_leaf_lookup() const {
    if (!m_lookup) DCALC_FAIL("this->is_initialized()");
    auto& lookup = *m_lookup;
    const bool empty = lookup.size() == 0;
    for (const DCALC_LIBERTY_KEY_VALUE& kv : m_key_values) {
        const char* name = kv.m_key->c_str();
        if (lookup.find(name) == nullptr) gather(m_key_values, name, lookup.append(name));
    }
    // Room for absent names: one for every repetition of a name.
    if (empty) lookup.m_room = m_key_values.size() - lookup.size();
}

// The lookup holds only the entries asked for (an entry is a whole group,
// and most attributes are only tested for, never asked for): an entry is
// made on its first `get_leaf`, and the room for absent names, one for every
// repetition of a name, is counted on the first absent name.
LIBERTY_STRING_LOOKUP_TEMPLATE<DCALC_LIBERTY_LEAF_STRING>& DCALC_LIBERTY_LEAF_STRING::lookup() const {
    if (!m_lookup) {
        m_lookup.emplace();
        m_lookup->m_room = ROOM_UNCOUNTED;
    }
    return *m_lookup;
}

bool DCALC_LIBERTY_LEAF_STRING::leaf_exists(const char* name) const {
    // From the attributes themselves: an empty entry that `get_leaf` left
    // for an absent name does not make the name exist.
    for (const DCALC_LIBERTY_KEY_VALUE& kv : m_key_values)
        if (same_name(kv, name)) return true;
    return false;
}

const DCALC_LIBERTY_LEAF_STRING* DCALC_LIBERTY_LEAF_STRING::get_leaf(const char* name) const {
    auto& entries = lookup();
    if (const DCALC_LIBERTY_LEAF_STRING* found = entries.find(name)) return found;
    for (const DCALC_LIBERTY_KEY_VALUE& kv : m_key_values) {
        if (!same_name(kv, name)) continue;
        // The entry keeps the key token's own text as its name.
        DCALC_LIBERTY_LEAF_STRING& entry = entries.append(kv.m_key->c_str());
        gather(m_key_values, name, entry);
        return &entry;
    }
    if (entries.m_room == ROOM_UNCOUNTED) entries.m_room = m_key_values.size() - distinct_names();
    return &entries[name];
}

bool DCALC_LIBERTY_LEAF_STRING::find_only_leaf(DCALC_LIBERTY_KEY_VALUE& out, std::string& error) const {
    if (m_key_values.empty()) {
        error = "No matching string value was found";
        return false;
    }
    const DCALC_LIBERTY_KEY_VALUE& first = m_key_values.front();
    for (const DCALC_LIBERTY_KEY_VALUE& kv : m_key_values)
        if (contradicts(first, kv, error)) return false;
    out = first;
    return true;
}

DCALC_LIBERTY_KEY_VALUE DCALC_LIBERTY_LEAF_STRING::get_only_leaf() const {
    DCALC_LIBERTY_KEY_VALUE only;
    std::string error;
    if (!find_only_leaf(only, error)) DCALC_FAIL(error);
    return only;
}

const DCALC_LIBERTY_KEY_VALUE* DCALC_LIBERTY_LEAF_STRING::find_only_value(const char* name, std::string& error) const {
    // The attributes of `name` in order, checked as `find_only_leaf` checks
    // the entry gathering them.
    const DCALC_LIBERTY_KEY_VALUE* first = nullptr;
    for (const DCALC_LIBERTY_KEY_VALUE& kv : m_key_values) {
        if (!same_name(kv, name)) continue;
        if (first == nullptr) {
            first = &kv;
            continue;
        }
        if (contradicts(*first, kv, error)) return nullptr;
    }
    if (first == nullptr) error = "No matching string value was found";
    return first;
}

const DCALC_LIBERTY_KEY_VALUE& DCALC_LIBERTY_LEAF_STRING::get_only_value(const char* name) const {
    std::string error;
    const DCALC_LIBERTY_KEY_VALUE* only = find_only_value(name, error);
    if (only == nullptr) DCALC_FAIL(error);
    return *only;
}

float DCALC_LIBERTY_LEAF_STRING::get_float_value(int index) const {
    return get_only_leaf().m_value->get_float_value(index);
}

bool DCALC_LIBERTY_LEAF_STRING::get_float_array(std::vector<float>& out) const {
    return get_only_leaf().m_value->get_float_array(out);
}

void DCALC_LIBERTY_LEAF_STRING::get_string(std::string& out) const {
    for (const DCALC_LIBERTY_KEY_VALUE& kv : m_key_values) {
        out += '{';
        out += kv.m_key->get_string();
        out += '=';
        out += kv.m_value->get_string();
        out += '}';
    }
}

// Hash and equality walk nested groups with a stack of their own rather than
// by recursion, so that no depth of nesting in a file can overflow the call
// stack.

std::uint32_t DCALC_LIBERTY_LEAF_STRING_OPS::hash(const DCALC_LIBERTY_LEAF_STRING* a) {
    DCALC_CHECK(a != nullptr, "a != NULL");
    auto attribute_hash = [](const DCALC_LIBERTY_LEAF_STRING* group) {
        std::uint32_t h = 0;
        for (const DCALC_LIBERTY_KEY_VALUE& kv : group->m_key_values) {
            if (kv.m_key == nullptr || kv.m_value == nullptr) DCALC_FAIL("a!= NULL");
            h = combine(h, combine(combine(0, kv.m_key->get_hash()), kv.m_value->get_hash()));
        }
        return h;
    };
    struct FRAME {
        const DCALC_LIBERTY_LEAF_STRING* m_group;
        std::size_t m_next;
        std::uint32_t m_hash;
    };
    std::vector<FRAME> stack{{a, 0, attribute_hash(a)}};
    for (;;) {
        FRAME& frame = stack.back();
        if (frame.m_next == frame.m_group->m_children.size()) {
            const std::uint32_t done = frame.m_hash;
            stack.pop_back();
            if (stack.empty()) return done;
            FRAME& parent = stack.back();
            const DCALC_LIBERTY_KEY_CHILD& entry = parent.m_group->m_children[parent.m_next++];
            parent.m_hash = combine(parent.m_hash, combine(combine(0, entry.m_key->get_hash()), done));
            continue;
        }
        const DCALC_LIBERTY_KEY_CHILD& entry = frame.m_group->m_children[frame.m_next];
        if (entry.m_key == nullptr) DCALC_FAIL("a!= NULL");
        if (entry.m_value != nullptr) {
            const DCALC_LIBERTY_LEAF_STRING* child = entry.m_value;
            stack.push_back({child, 0, attribute_hash(child)});
            continue;
        }
        std::uint32_t c = combine(0, entry.m_key->get_hash());
        if (entry.m_reference != nullptr) c = combine(c, entry.m_reference->get_hash());
        frame.m_hash = combine(frame.m_hash, c);
        ++frame.m_next;
    }
}

namespace {

// Attributes and counts of two groups, without their children.
bool same_shape(const DCALC_LIBERTY_LEAF_STRING* a, const DCALC_LIBERTY_LEAF_STRING* b) {
    if (a->m_key_values.size() != b->m_key_values.size() || a->m_children.size() != b->m_children.size()) return false;
    for (std::size_t i = 0; i < a->m_key_values.size(); ++i) {
        if (!same_text(a->m_key_values[i].m_key, b->m_key_values[i].m_key) ||
            !same_text(a->m_key_values[i].m_value, b->m_key_values[i].m_value))
            return false;
    }
    return true;
}

// One child entry against another, without comparing child groups: false
// when they differ; `descend` set when their groups must be compared.
bool same_entry(const DCALC_LIBERTY_KEY_CHILD& x, const DCALC_LIBERTY_KEY_CHILD& y, bool& descend) {
    descend = false;
    if (!same_text(x.m_key, y.m_key)) return false;
    if (x.m_value != nullptr) {
        if (y.m_value == nullptr) return false;
        descend = x.m_value != y.m_value;
        return true;
    }
    // An unresolved reference equals one of the same name; an entry with
    // neither equals anything.
    if (x.m_reference != nullptr)
        return y.m_value == nullptr && (y.m_reference == nullptr || same_text(x.m_reference, y.m_reference));
    return true;
}

}  // namespace

bool DCALC_LIBERTY_LEAF_STRING_OPS::equal(const DCALC_LIBERTY_LEAF_STRING* a, const DCALC_LIBERTY_LEAF_STRING* b) {
    if (a == nullptr) DCALC_FAIL("a!= NULL");
    if (b == nullptr) DCALC_FAIL("b!= NULL");
    if (a == b) return true;
    if (!same_shape(a, b)) return false;
    struct FRAME {
        const DCALC_LIBERTY_LEAF_STRING* m_a;
        const DCALC_LIBERTY_LEAF_STRING* m_b;
        std::size_t m_next;
    };
    std::vector<FRAME> stack{{a, b, 0}};
    while (!stack.empty()) {
        FRAME& frame = stack.back();
        if (frame.m_next == frame.m_a->m_children.size()) {
            stack.pop_back();
            continue;
        }
        const DCALC_LIBERTY_KEY_CHILD& x = frame.m_a->m_children[frame.m_next];
        const DCALC_LIBERTY_KEY_CHILD& y = frame.m_b->m_children[frame.m_next];
        ++frame.m_next;
        bool descend = false;
        if (!same_entry(x, y, descend)) return false;
        if (!descend) continue;
        if (!same_shape(x.m_value, y.m_value)) return false;
        stack.push_back({x.m_value, y.m_value, 0});
    }
    return true;
}

// ---------------------------------------------------------------- string collection

DCALC_LIBERTY_STRING_COLLECTION::~DCALC_LIBERTY_STRING_COLLECTION() {
    // The groups first: their arrays may borrow room of the blocks.
    m_strings.truncate(0);
}

void* DCALC_LIBERTY_STRING_COLLECTION::allocate_room(std::size_t bytes, std::size_t align) {
    return bytes == 0 ? nullptr : m_room.allocate(bytes, align);
}

DCALC_LIBERTY_LEAF_STRING* DCALC_LIBERTY_STRING_COLLECTION::create_string(
    std::span<const DCALC_LIBERTY_KEY_VALUE> key_values, std::span<const DCALC_LIBERTY_KEY_CHILD> children) {
    // The room first, so that no failure can leave a half-made group listed.
    DCALC_LIBERTY_KEY_VALUE* attributes = lend_room<DCALC_LIBERTY_KEY_VALUE>(key_values.size());
    DCALC_LIBERTY_KEY_CHILD* entries = lend_room<DCALC_LIBERTY_KEY_CHILD>(children.size());
    std::copy(key_values.begin(), key_values.end(), attributes);
    std::copy(children.begin(), children.end(), entries);
    DCALC_LIBERTY_LEAF_STRING* group = m_strings.emplace_back();
    group->m_key_values.lend(attributes, key_values.size());
    group->m_children.lend(entries, children.size());
    return group;
}

void DCALC_LIBERTY_STRING_COLLECTION::truncate_strings(std::size_t strings, std::size_t roots) {
    if (roots < m_roots.size()) m_roots.resize(roots);
    m_strings.truncate(strings);
}

// ---------------------------------------------------------------- walk

DCALC_LIBERTY_DFS_ITERATOR::DCALC_LIBERTY_DFS_ITERATOR(const DCALC_LIBERTY_DB_MGR& mgr)
    : m_mgr(&mgr), m_gs_token(mgr.find_token("GS")) {}

const DCALC_LIBERTY_LEAF_STRING* DCALC_LIBERTY_DFS_ITERATOR::current_group() const {
    if (m_stack.empty()) return m_mgr->m_roots[m_root];
    const auto& [parent, position] = m_stack.back();
    return parent->m_children[position].m_value;
}

const DCALC_LIBERTY_TOKEN* DCALC_LIBERTY_DFS_ITERATOR::current_key() const {
    if (m_stack.empty()) return nullptr;
    const auto& [parent, position] = m_stack.back();
    return parent->m_children[position].m_key;
}

void DCALC_LIBERTY_DFS_ITERATOR::advance() {
    const DCALC_LIBERTY_LEAF_STRING* current = current_group();
    if (current != nullptr && !current->m_children.empty()) {
        m_stack.emplace_back(current, 0);
        return;
    }
    if (m_stack.empty()) {
        ++m_root;
        return;
    }
    ++m_stack.back().second;
    while (m_stack.back().second >= m_stack.back().first->m_children.size()) {
        m_stack.pop_back();
        if (m_stack.empty()) {
            ++m_root;
            return;
        }
        ++m_stack.back().second;
    }
}

bool DCALC_LIBERTY_DFS_ITERATOR::exists(const char* name) const {
    for (std::size_t level = m_stack.size(); level > 0; --level) {
        const auto& [parent, position] = m_stack[level - 1];
        const DCALC_LIBERTY_LEAF_STRING* group = parent->m_children[position].m_value;
        if (group != nullptr && group->leaf_exists(name)) return true;
    }
    return m_mgr->m_roots[m_root]->leaf_exists(name);
}

const DCALC_LIBERTY_LEAF_STRING& DCALC_LIBERTY_DFS_ITERATOR::operator[](const char* name) const {
    for (std::size_t level = m_stack.size(); level > 0; --level) {
        const auto& [parent, position] = m_stack[level - 1];
        const DCALC_LIBERTY_LEAF_STRING* group = parent->m_children[position].m_value;
        if (group != nullptr && group->leaf_exists(name)) return *group->get_leaf(name);
    }
    return *m_mgr->m_roots[m_root]->get_leaf(name);
}

// ---------------------------------------------------------------- files and places of values

void DCALC_LIBERTY_DB_MGR::set_root_file(const DCALC_LIBERTY_LEAF_STRING* root, const std::string& file) {
    for (auto& [known, name] : m_root_files) {
        if (known == root) {
            name = file;
            return;
        }
    }
    m_root_files.emplace_back(root, file);
}

const char* DCALC_LIBERTY_DB_MGR::root_file(const DCALC_LIBERTY_LEAF_STRING* root) const {
    for (const auto& [known, name] : m_root_files)
        if (known == root) return name.c_str();
    return "";
}

const char* DCALC_LIBERTY_DFS_ITERATOR::file() const {
    return at_end() ? "" : m_mgr->root_file(m_mgr->m_roots[m_root]);
}

namespace {

// The single value of attribute `name` of `group` as text, or "".
std::string header_text(const DCALC_LIBERTY_LEAF_STRING* group, const char* name) {
    for (const DCALC_LIBERTY_KEY_VALUE& kv : group->m_key_values)
        if (kv.m_key != nullptr && kv.m_value != nullptr && kv.m_key->get_string() == name)
            return kv.m_value->get_string();
    return "";
}

}  // namespace

std::string DCALC_LIBERTY_DFS_ITERATOR::group_path(const char* name) const {
    std::size_t levels = m_stack.size();
    if (name != nullptr) {
        while (levels > 0) {
            const auto& [parent, position] = m_stack[levels - 1];
            const DCALC_LIBERTY_LEAF_STRING* group = parent->m_children[position].m_value;
            if (group != nullptr && group->leaf_exists(name)) break;
            --levels;
        }
    }
    std::string path;
    for (std::size_t level = 0; level < levels; ++level) {
        const auto& [parent, position] = m_stack[level];
        const DCALC_LIBERTY_KEY_CHILD& entry = parent->m_children[position];
        if (entry.m_key == nullptr || entry.m_value == nullptr) continue;
        const std::string& key = entry.m_key->get_string();
        std::string label = header_text(entry.m_value, key == "timing" ? "related_pin" : key.c_str());
        if (label == "GS") label.clear();
        if (!path.empty()) path += " / ";
        path += label.empty() ? key : key + " (" + label + ")";
    }
    return path.empty() ? std::string("the file's top level") : path;
}

std::string dcalc_liberty_note_empty_value(std::string text) {
    const auto word_byte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; };
    for (std::size_t at = text.find("GS"); at != std::string::npos; at = text.find("GS", at + 2)) {
        if ((at == 0 || !word_byte(text[at - 1])) && (at + 2 == text.size() || !word_byte(text[at + 2]))) {
            return text + " (GS stands for an empty value: nothing, or \"\", where a value or a name goes)";
        }
    }
    return text;
}

void DCALC_LIBERTY_DFS_ITERATOR::value_failed(const std::string& reason, const char* name) const {
    std::string text = dcalc_liberty_note_empty_value(reason);
    text += name != nullptr ? std::string(": ") + name + " of " : std::string(": in ");
    text += group_path(name);
    const char* source = file();
    dcalc_read_failed(source[0] != '\0' ? source : "Liberty data", 0, text);
}

const DCALC_LIBERTY_TOKEN* DCALC_LIBERTY_DFS_ITERATOR::value(const char* name) const {
    const DCALC_LIBERTY_LEAF_STRING& entry = (*this)[name];
    // An attribute not in scope stays the tree's internal error: the
    // builder's presence checks come first (and only a bypassed check lets a
    // read get here).
    if (entry.m_key_values.empty()) return entry.get_only_leaf().m_value;
    DCALC_LIBERTY_KEY_VALUE only;
    std::string error;
    if (!entry.find_only_leaf(only, error)) value_failed(error, name);
    return only.m_value;
}

float DCALC_LIBERTY_DFS_ITERATOR::float_value(const char* name, int index) const {
    const DCALC_LIBERTY_TOKEN* value = this->value(name);
    const int type = value->get_type();
    if ((type == 1 && index == 0) ||
        (type == 2 && index >= 0 && static_cast<std::size_t>(index) < value->get_float_array().size()))
        return value->get_float_value(index);
    value_failed("Error trying to convert string " + value->get_string() + " to a float", name);
}

std::vector<float> DCALC_LIBERTY_DFS_ITERATOR::float_array(const char* name) const {
    const DCALC_LIBERTY_TOKEN* value = this->value(name);
    std::vector<float> numbers;
    if (value->get_type() == 0)
        value_failed("Error trying to convert string " + value->get_string() + " to a float array", name);
    value->get_float_array(numbers);
    return numbers;
}
