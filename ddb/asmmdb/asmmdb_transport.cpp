// The transports of recorded parse-event streams.
#include "ddb/asmmdb/asmmdb_transport.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"

// Writes and reads the values of recorded streams in three forms: packed bytes through a block
// buffer, decimal text with one value to a line, and calls on a database segment. Values carry no
// type tags, so a reader has to ask for them in the order and with the kinds they were written.
// Reading a stored count pairs with a check against the data left, made before room is sized from
// it. Binary and text reads that come up short end in one shared failure routine, which picks its
// message by whether the transport has a file name.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_serialize"

namespace {
MEM_INITIALIZER s_mem_initializer("ASMMDB");

const std::string k_NO_NAME;
}  // namespace

// The interface has no name to ask for, so the two kinds that carry one are recognised by cast.
// Callers have no path for a return from here: a number reader, for one, would go on to hand back
// its zero value.
void asmmdb_transport_fail(const ASMMDB_ITRANSPORT& transport) {
    const std::string* name = &k_NO_NAME;
    if (const auto* binary = dynamic_cast<const ASMMDB_BINARY_TRANSPORT*>(&transport)) name = &binary->get_name();
    if (const auto* pdb = dynamic_cast<const ASMMDB_PDB_TRANSPORT*>(&transport)) name = &pdb->get_name();
    // A stream without a file (a text transport) is refused for its caller
    // to name; a file's stream fails the read naming the file.
    if (name->empty()) asmmdb_refuse("Truncated or unreadable recorded stream");
    asmmdb_read_failed(*name, 0, "Truncated or unreadable recorded stream");
}

// ---------------------------------------------------------------- binary

namespace {
// Serves both as the buffer's starting size and as the step in which long texts are read.
constexpr std::size_t k_BLOCK = 1 << 16;
}  // namespace

ASMMDB_BINARY_TRANSPORT::ASMMDB_BINARY_TRANSPORT(std::istream* is, std::ostream* os, std::string name)
    : m_is(is), m_os(os), m_name(std::move(name)), m_buffer(k_BLOCK) {
    if (m_is == nullptr) return;
    // The size bounds stored counts; a stream that cannot seek has none.
    std::istream::pos_type const here = m_is->tellg();
    if (here == std::istream::pos_type(-1)) {
        // Clears the failed state left by the attempt, or every later read would fail too. m_size
        // stays unset, and check_count treats a negative size as no bound.
        m_is->clear();
        return;
    }
    m_is->seekg(0, std::ios::end);
    std::istream::pos_type const end = m_is->tellg();
    // Seeking back does nothing on a stream in a failed state, so the state is cleared first.
    m_is->clear();
    m_is->seekg(here);
    if (end == std::istream::pos_type(-1) || !*m_is) {
        m_is->clear();
        return;
    }
    // Counted from the position at construction, not from the file's start, to match m_offset,
    // which advances only by bytes taken through this transport.
    m_size = static_cast<std::int64_t>(end) - static_cast<std::int64_t>(here);
}

// Bytes still buffered reach the stream only here or in flush, so the stream has to outlive the
// transport.
ASMMDB_BINARY_TRANSPORT::~ASMMDB_BINARY_TRANSPORT() {
    if (m_os != nullptr && m_end != 0) m_os->write(m_buffer.data(), static_cast<std::streamsize>(m_end));
}

void ASMMDB_BINARY_TRANSPORT::fail() const { asmmdb_transport_fail(*this); }

void ASMMDB_BINARY_TRANSPORT::flush() {
    if (m_os == nullptr || m_end == 0) return;
    m_os->write(m_buffer.data(), static_cast<std::streamsize>(m_end));
    m_end = 0;
}

// With 65530 of 65536 bytes held, 10 more do not fit in the 6 free: the buffer is flushed and the
// 10 start it anew. A piece larger than the whole buffer goes straight to the stream, after the
// flush so that the order holds.
void ASMMDB_BINARY_TRANSPORT::write_bytes(const char* data, std::size_t size) {
    if (m_buffer.size() - m_end < size) {
        flush();
        if (size > m_buffer.size()) {
            m_os->write(data, static_cast<std::streamsize>(size));
            return;
        }
    }
    std::memcpy(m_buffer.data() + m_end, data, size);
    m_end += size;
}

void ASMMDB_BINARY_TRANSPORT::write_str(const std::string& value) { write_text(value); }

void ASMMDB_BINARY_TRANSPORT::write_text(std::string_view value) {
    // The stored count includes the closing zero: "abc" is written as 4, its three letters and a
    // zero byte.
    write_uint32(static_cast<std::uint32_t>(value.size() + 1));
    write_bytes(value.data(), value.size());
    write_byte(0);
}

// Keeps the unread bytes and appends what the stream gives, until `size`
// bytes are buffered; a stream that ends first or fails is refused.
void ASMMDB_BINARY_TRANSPORT::refill(std::size_t size) {
    std::size_t const kept = m_end - m_begin;
    if (kept != 0 && m_begin != 0) std::memmove(m_buffer.data(), m_buffer.data() + m_begin, kept);
    m_begin = 0;
    m_end = kept;
    if (m_buffer.size() < size) m_buffer.resize(size);
    while (m_end < size) {
        if (!*m_is) fail();
        // Asks for all the free room, not just the missing bytes, so near the end a short read is
        // normal and leaves the stream in a failed state. That is why gcount decides here: with 10
        // bytes left and 4 wanted, the 10 are buffered and served, and only a later call needing
        // more fails at the loop's top.
        m_is->read(m_buffer.data() + m_end, static_cast<std::streamsize>(m_buffer.size() - m_end));
        std::streamsize const got = m_is->gcount();
        if (m_is->bad() || got <= 0) fail();
        m_end += static_cast<std::size_t>(got);
    }
}

void ASMMDB_BINARY_TRANSPORT::read_bytes(char* data, std::size_t size) {
    if (m_end - m_begin < size) refill(size);
    std::memcpy(data, m_buffer.data() + m_begin, size);
    m_begin += size;
    // Counts bytes consumed, not bytes buffered, since check_count subtracts it from the size.
    m_offset += static_cast<std::int64_t>(size);
}

std::string ASMMDB_BINARY_TRANSPORT::read_str() {
    std::string text;
    read_str_into(text);
    return text;
}

void ASMMDB_BINARY_TRANSPORT::read_str_into(std::string& text) {
    std::uint32_t const count = read_uint32();
    check_count(count, 1);
    // A text whose bytes are all buffered (the most are) is taken from there.
    if (m_end - m_begin >= count) {
        const char* const data = m_buffer.data() + m_begin;
        const void* const zero = std::memchr(data, 0, count);
        std::size_t const size = zero != nullptr ? std::size_t(static_cast<const char*>(zero) - data) : count;
        // Steps over the full stored count, even when the text ends at an earlier zero, so the
        // next value starts in the right place.
        m_begin += count;
        m_offset += static_cast<std::int64_t>(count);
        text.assign(data, size);
        return;
    }
    text.clear();
    // Without a known size the text grows as its bytes arrive.
    for (std::uint32_t done = 0; done < count;) {
        // A count of 150000 is read as 65536, 65536 and 18928 bytes; a false count fails at the
        // first missing block instead of claiming all its room up front.
        std::uint32_t const step = std::min<std::uint32_t>(count - done, std::uint32_t(k_BLOCK));
        text.resize(done + step);
        read_bytes(text.data() + done, step);
        done += step;
    }
    // The text ends at the first zero byte.
    std::size_t const zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
}

void ASMMDB_BINARY_TRANSPORT::check_count(std::uint32_t count, std::uint32_t least_bytes) {
    if (m_is == nullptr || m_size < 0) return;
    std::int64_t const left = m_size - m_offset;
    // The product is taken in 64 bits, where two 32-bit factors cannot overflow. With 40 bytes
    // left, 10 elements of 4 bytes pass and 11 are refused.
    if (left < 0 || std::uint64_t(count) * std::uint64_t(least_bytes == 0 ? 1 : least_bytes) > std::uint64_t(left))
        fail();
}

// ---------------------------------------------------------------- text

void ASMMDB_STRING_TRANSPORT::write_byte(std::uint8_t value) { m_out << unsigned(value) << "\n"; }
void ASMMDB_STRING_TRANSPORT::write_uint32(std::uint32_t value) { m_out << value << "\n"; }
// Written signed, so index 4294967295 appears as -1; read_sym reads it signed and casts it back.
void ASMMDB_STRING_TRANSPORT::write_sym(ASMMDB_SYMBOL value) {
    m_out << static_cast<std::int32_t>(value.get_index()) << "\n";
}
void ASMMDB_STRING_TRANSPORT::write_str(const std::string& value) { m_out << value << "\n"; }

void ASMMDB_STRING_TRANSPORT::set_input(const std::string& text) {
    // Replacing the text does not reset the end-of-input state left by the previous one.
    m_in.clear();
    m_in.str(text);
}

template <typename T>
T ASMMDB_STRING_TRANSPORT::read_number() {
    T value{};
    if (!(m_in >> value)) asmmdb_transport_fail(*this);
    return value;
}

// Extracting into a byte type would take one character, "2" from "200", so the number is read wide
// and narrowed.
std::uint8_t ASMMDB_STRING_TRANSPORT::read_byte() { return static_cast<std::uint8_t>(read_number<std::uint32_t>()); }
std::uint32_t ASMMDB_STRING_TRANSPORT::read_uint32() { return read_number<std::uint32_t>(); }
std::int32_t ASMMDB_STRING_TRANSPORT::read_int32() { return static_cast<std::int32_t>(read_number<std::uint32_t>()); }
ASMMDB_SYMBOL ASMMDB_STRING_TRANSPORT::read_sym() {
    return ASMMDB_SYMBOL(static_cast<std::uint32_t>(read_number<std::int32_t>()));
}

std::string ASMMDB_STRING_TRANSPORT::read_str() {
    std::string word;
    if (!(m_in >> word)) asmmdb_transport_fail(*this);
    return word;
}

void ASMMDB_STRING_TRANSPORT::check_count(std::uint32_t count, std::uint32_t) {
    // Every element is at least one word and its separator.
    std::size_t const length = m_in.str().size();
    std::istringstream::pos_type const here = m_in.tellg();
    // An unknown position counts as the end, so only a count of zero passes.
    std::size_t const position = here == std::istringstream::pos_type(-1) ? length : std::size_t(here);
    if (std::uint64_t(count) * 2 > std::uint64_t(length - (position < length ? position : length)))
        asmmdb_transport_fail(*this);
}

// ---------------------------------------------------------------- database

const std::string& ASMMDB_PDB_TRANSPORT::get_name() const { return m_segment.get_archive_name(); }

// The segment uses the same transfer call for writing and reading, through a pointer; here it gets
// the parameter's own copy.
void ASMMDB_PDB_TRANSPORT::write_byte(std::uint8_t value) { m_segment.xfr_int8(&value); }
void ASMMDB_PDB_TRANSPORT::write_uint32(std::uint32_t value) { m_segment.xfr_int32(&value); }
void ASMMDB_PDB_TRANSPORT::write_sym(ASMMDB_SYMBOL value) { write_uint32(value.get_index()); }

void ASMMDB_PDB_TRANSPORT::write_str(const std::string& value) {
    // Unlike the binary form, the length excludes any closing zero, and a zero byte inside the
    // text survives the round trip.
    write_uint32(static_cast<std::uint32_t>(value.size()));
    for (char c : value) write_byte(static_cast<std::uint8_t>(c));
}

std::uint8_t ASMMDB_PDB_TRANSPORT::read_byte() {
    std::uint8_t value = 0;
    m_segment.xfr_int8(&value);
    return value;
}

std::uint32_t ASMMDB_PDB_TRANSPORT::read_uint32() {
    std::uint32_t value = 0;
    m_segment.xfr_int32(&value);
    return value;
}

std::int32_t ASMMDB_PDB_TRANSPORT::read_int32() { return static_cast<std::int32_t>(read_uint32()); }
ASMMDB_SYMBOL ASMMDB_PDB_TRANSPORT::read_sym() { return ASMMDB_SYMBOL(read_uint32()); }

std::string ASMMDB_PDB_TRANSPORT::read_str() {
    std::int32_t const length = read_int32();
    if (length <= 0) return std::string();
    // Checked before the string is sized from the stored length.
    m_segment.check_collection_size(static_cast<std::uint32_t>(length), 1);
    std::string text(static_cast<std::size_t>(length), '\0');
    for (char& c : text) c = static_cast<char>(read_byte());
    return text;
}

void ASMMDB_PDB_TRANSPORT::check_count(std::uint32_t count, std::uint32_t least_bytes) {
    m_segment.check_collection_size(count, least_bytes == 0 ? 1 : least_bytes);
}
