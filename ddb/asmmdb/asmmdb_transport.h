// The three transports of recorded parse-event streams (ASMMDB_ITRANSPORT,
// asmmdb_symbols.h): the plain binary file form, a text form for debug dumps
// and the project-database form over a persistence segment.
//
// Binary: a byte as 1 byte, a 32-bit value or a symbol as 4 bytes
// little-endian whatever the machine, a string as its length plus one, its
// bytes and a zero byte. Every read checks its stream: a read past the end or
// a failed read is the internal error "Truncated or unreadable recorded
// stream: <name>", and a stored count that the bytes left cannot hold is
// refused the same way before anything is sized from it.
//
// Text: every number on its own line, every string as its text and a line
// end; reading takes blank-separated words, so a text with a blank in it
// comes back as its first word.
//
// Database: bytes and 32-bit values through the segment's one-byte and
// 32-bit transfers, a string as its 32-bit length and then its bytes one by
// one; the segment bounds every read (its corrupt-archive error names the
// archive) and checks stored counts with check_collection_size.
//
//     std::ofstream out(path, std::ios::binary);
//     ASMMDB_BINARY_TRANSPORT transport(nullptr, &out, path);
//     symbols->transport_write(transport);
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ddb/asmmdb/asmmdb_symbols.h"
#include "platform/pdb/pdb_fwd.h"

class ASMMDB_BINARY_TRANSPORT final : public ASMMDB_ITRANSPORT {
  public:
    // One of the streams is null; `name` names the data in refusals.
    ASMMDB_BINARY_TRANSPORT(std::istream* is, std::ostream* os, std::string name = std::string());
    ~ASMMDB_BINARY_TRANSPORT() override;
    ASMMDB_BINARY_TRANSPORT(const ASMMDB_BINARY_TRANSPORT&) = delete;
    ASMMDB_BINARY_TRANSPORT& operator=(const ASMMDB_BINARY_TRANSPORT&) = delete;

    // The writes are inline: a writer that knows its transport is this one
    // (ASMMDB_PARSE_WRITER) puts a value in the buffer without a call.
    void write_byte(std::uint8_t value) override {
        if (m_end == m_buffer.size()) flush();
        m_buffer[m_end++] = static_cast<char>(value);
    }
    void write_uint32(std::uint32_t value) override {
        if (m_buffer.size() - m_end < 4) flush();
        char* const bytes = m_buffer.data() + m_end;
        bytes[0] = static_cast<char>(value & 0xFFu);
        bytes[1] = static_cast<char>((value >> 8) & 0xFFu);
        bytes[2] = static_cast<char>((value >> 16) & 0xFFu);
        bytes[3] = static_cast<char>((value >> 24) & 0xFFu);
        m_end += 4;
    }
    void write_sym(ASMMDB_SYMBOL value) override { write_uint32(value.get_index()); }
    void write_str(const std::string& value) override;
    // write_str of a text not held in a std::string.
    void write_text(std::string_view value);
    // The reads of numbers are inline too, for a reader that knows this
    // transport (ASMMDB_PARSE_READER): a value in the buffer costs no call.
    std::uint8_t read_byte() override {
        if (m_end == m_begin) refill(1);
        m_offset += 1;
        return static_cast<std::uint8_t>(m_buffer[m_begin++]);
    }
    std::uint32_t read_uint32() override {
        if (m_end - m_begin < 4) refill(4);
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_buffer.data() + m_begin);
        m_begin += 4;
        m_offset += 4;
        return std::uint32_t(bytes[0]) | (std::uint32_t(bytes[1]) << 8) | (std::uint32_t(bytes[2]) << 16) |
               (std::uint32_t(bytes[3]) << 24);
    }
    std::int32_t read_int32() override { return static_cast<std::int32_t>(read_uint32()); }
    ASMMDB_SYMBOL read_sym() override { return ASMMDB_SYMBOL(read_uint32()); }
    std::string read_str() override;
    // read_str into `text`, reusing the room it holds.
    void read_str_into(std::string& text);
    void check_count(std::uint32_t count, std::uint32_t least_bytes) override;
    bool bounds_counts() const override { return m_is != nullptr && m_size >= 0; }

    const std::string& get_name() const { return m_name; }
    // Reading: whether bytes are left after those handed out (a stream of
    // unknown size has none past its buffer).
    bool has_unread_bytes() const { return m_end > m_begin || (m_size >= 0 && m_offset < m_size); }
    // The refusal of a cut or unreadable stream.
    [[noreturn]] void fail() const;
    // Writing: hands the buffered bytes to the stream (also done at destruction).
    void flush();

  private:
    void read_bytes(char* data, std::size_t size);
    void refill(std::size_t size);
    void write_bytes(const char* data, std::size_t size);

    std::istream* m_is;
    std::ostream* m_os;
    std::string m_name;
    // Reading: the bytes after the start position, or -1 when they cannot be
    // told (a pipe), and the bytes handed out so far.
    std::int64_t m_size = -1;
    std::int64_t m_offset = 0;
    // Reads and writes go through a buffer: the stream is called once per block.
    std::vector<char> m_buffer;
    std::size_t m_begin = 0, m_end = 0;
};

class ASMMDB_STRING_TRANSPORT final : public ASMMDB_ITRANSPORT {
  public:
    ASMMDB_STRING_TRANSPORT() = default;
    ~ASMMDB_STRING_TRANSPORT() override = default;

    void write_byte(std::uint8_t value) override;
    void write_uint32(std::uint32_t value) override;
    void write_sym(ASMMDB_SYMBOL value) override;
    void write_str(const std::string& value) override;
    std::uint8_t read_byte() override;
    std::uint32_t read_uint32() override;
    std::int32_t read_int32() override;
    ASMMDB_SYMBOL read_sym() override;
    std::string read_str() override;
    void check_count(std::uint32_t count, std::uint32_t least_bytes) override;
    bool bounds_counts() const override { return true; }

    // The text written so far.
    std::string str() const { return m_out.str(); }
    // Replaces the text that reads take their words from.
    void set_input(const std::string& text);

  private:
    template <typename T>
    T read_number();

    std::ostringstream m_out;
    std::istringstream m_in;
};

class ASMMDB_PDB_TRANSPORT final : public ASMMDB_ITRANSPORT {
  public:
    explicit ASMMDB_PDB_TRANSPORT(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) : m_segment(segment) {}
    ~ASMMDB_PDB_TRANSPORT() override = default;

    void write_byte(std::uint8_t value) override;
    void write_uint32(std::uint32_t value) override;
    void write_sym(ASMMDB_SYMBOL value) override;
    void write_str(const std::string& value) override;
    std::uint8_t read_byte() override;
    std::uint32_t read_uint32() override;
    std::int32_t read_int32() override;
    ASMMDB_SYMBOL read_sym() override;
    std::string read_str() override;
    void check_count(std::uint32_t count, std::uint32_t least_bytes) override;
    bool bounds_counts() const override { return true; }

    // The archive the segment belongs to.
    const std::string& get_name() const;

  private:
    PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& m_segment;
};

// The refusal of a damaged recorded stream, "Truncated or unreadable recorded
// stream: <name>", naming the transport's file or archive.
[[noreturn]] void asmmdb_transport_fail(const ASMMDB_ITRANSPORT& transport);
