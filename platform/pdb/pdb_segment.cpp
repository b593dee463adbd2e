// Persistence segments: the stream encoding, object identity and the
// worklist of object records.
//
// Stream encoding (little-endian; an archive that records transfer kinds puts
// the kind's byte, PDB_XFR_KIND, before every transfer):
//
//   integer, enum, float   its bytes as in memory (1, 2, 4 or 8)
//   bool                   one byte, 0 or 1
//   bit-field of w bits    1 byte (w <= 8), 2 bytes (w <= 16) or 4 bytes;
//                          with kinds, the width byte follows the kind
//   raw bytes              the bytes; with kinds, their count (8 bytes) first
//   characters             the characters; with kinds, their count (4 bytes) first
//   C string               count + 1 (4 bytes; 0 for null), the characters
//   begin object           the marker byte PDB_XFR_BEGIN_OBJECT, always
//   end object, groups     nothing (with kinds: the kind's byte only)
//   array                  the elements; with kinds, their count (4 bytes) first
//   object reference       4 bytes: 0 for null, else the object's number
//                          (1, 2, ... in the order of first reference). The
//                          first reference to an object adds its class: the
//                          class's number in the archive (4 bytes), and the
//                          first use of a class adds the class itself: its
//                          class id (4 bytes), the length of its type name
//                          (4 bytes) and the name.
//   end of the stream      the marker byte PDB_XFR_END_OF_STREAM, always
//
// The stream is the root transfer, then the record of every referenced
// object in the order of the objects' numbers, then what the extensions'
// finalise transfer, then the end marker.
#include "platform/pdb/pdb_segment.h"

#include <algorithm>
#include <cxxabi.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tbb/parallel_for.h>

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_errc.h"

static_assert(std::endian::native == std::endian::little,
              "archives store raw blocks as they lie in memory, in little-endian order");

namespace {

thread_local const PDB_BASE_SEGMENT* s_active_segment = nullptr;

constexpr const char* PDB_UNIT = "pdb/pdb_segment";

// Reads `count` plain records of `marks` begin marks and `size` bytes each
// from `in` into `records` (`stride` bytes apart); answers how many came
// before the first whose marks are not begin marks.
std::size_t read_plain_records(const std::uint8_t* in, std::uint8_t* records, std::size_t count, std::size_t stride,
                               unsigned marks, std::size_t size) {
    const std::size_t stored = marks + size;
    for (std::size_t i = 0; i < count; ++i, records += stride, in += stored) {
        for (unsigned m = 0; m < marks; ++m) {
            if (in[m] != PDB_XFR_BEGIN_OBJECT) return i;
        }
        std::memcpy(records, in + marks, size);
    }
    return count;
}

// The stream bytes of plain records from which they are copied on a few
// threads at once, and the most pieces.
constexpr std::size_t PARALLEL_RECORDS_MIN_BYTES = std::size_t(16) << 20;
constexpr std::size_t PARALLEL_RECORDS_THREADS = 8;

// read_plain_records over a large run whose bytes have all arrived, in
// pieces on a few threads; the answer is the same, though records after a bad one may
// have been copied too.
std::size_t read_plain_records_parallel(const std::uint8_t* in, std::uint8_t* records, std::size_t count,
                                        std::size_t stride, unsigned marks, std::size_t size) {
    const std::size_t stored = marks + size;
    const std::size_t pieces = std::min({PARALLEL_RECORDS_THREADS, count * stored / (PARALLEL_RECORDS_MIN_BYTES / 4)});
    if (pieces < 2) return read_plain_records(in, records, count, stride, marks, size);
    const std::size_t piece = count / pieces;
    std::vector<std::size_t> done(pieces, 0);
    auto work = [&](std::size_t i) {
        const std::size_t begin = i * piece;
        const std::size_t n = i + 1 == pieces ? count - begin : piece;
        done[i] = begin + read_plain_records(in + begin * stored, records + begin * stride, n, stride, marks, size);
    };
    tbb::parallel_for(std::size_t(0), pieces, work);
    // The first piece that stopped early holds the first bad record.
    for (std::size_t p = 0; p < pieces; ++p) {
        const std::size_t end = p + 1 == pieces ? count : (p + 1) * piece;
        if (done[p] != end) return done[p];
    }
    return count;
}

// A readable class name for messages ("SAMPLE::NODE", not "N6SAMPLE4NODEE").
std::string class_name(const char* type_name) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type_name, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : type_name;
    std::free(demangled);
    return name;
}

// Object address -> object number, for writing: open addressing over the
// addresses, linear probing, kept at most half full. Its slots are made by
// the first insert, so that a segment that reads clears none.
class ADDRESS_MAP {
  public:
    // The number of `key`, or 0 after entering it under `id`.
    std::uint32_t find_or_insert(const void* key, std::uint32_t id) {
        if (m_slots.empty()) rehash(1u << 12);
        const auto k = reinterpret_cast<std::uintptr_t>(key);
        std::size_t i = slot(k);
        while (m_slots[i].key != 0) {
            if (m_slots[i].key == k) return m_slots[i].id;
            i = (i + 1) & m_mask;
        }
        m_slots[i] = SLOT{k, id};
        if (++m_size * 2 > m_slots.size()) rehash(m_slots.size() * 2);
        return 0;
    }

  private:
    struct SLOT {
        std::uintptr_t key;
        std::uint32_t id;
    };

    std::size_t slot(std::uintptr_t k) const {
        return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    void rehash(std::size_t capacity) {
        std::vector<SLOT> old = std::move(m_slots);
        m_slots.assign(capacity, SLOT{0, 0});
        m_mask = capacity - 1;
        m_shift = 64 - static_cast<unsigned>(std::countr_zero(capacity));
        for (const SLOT& s : old) {
            if (s.key == 0) continue;
            std::size_t i = slot(s.key);
            while (m_slots[i].key != 0) i = (i + 1) & m_mask;
            m_slots[i] = s;
        }
    }

    std::vector<SLOT> m_slots;
    std::size_t m_mask = 0;
    unsigned m_shift = 64;
    std::size_t m_size = 0;
};

const char* const s_kind_names[PDB_XFR_KIND_COUNT] = {
    "nothing",
    "an 8-bit integer",
    "a 16-bit integer",
    "a 32-bit integer",
    "a 64-bit integer",
    "an 8-bit enumeration",
    "a 16-bit enumeration",
    "a 32-bit enumeration",
    "a 32-bit float",
    "a 64-bit float",
    "a bool",
    "a bit-field",
    "raw bytes",
    "characters",
    "a C string",
    "an object reference",
    "an owned object reference",
    "an array",
    "an object's begin",
    "an object's end",
    "a group's begin",
    "a group's end",
    "the end of the stream",
};

}  // namespace

const char* pdb_xfr_kind_name(unsigned kind) {
    return kind < PDB_XFR_KIND_COUNT ? s_kind_names[kind] : "an unknown transfer";
}

PDB_USER_CLASS_INFO_BASE::~PDB_USER_CLASS_INFO_BASE() = default;
PDB_STREAM_SOURCE::~PDB_STREAM_SOURCE() = default;
PDB_STREAM_SINK::~PDB_STREAM_SINK() = default;

const PDB_BASE_SEGMENT* pdb_active_segment() { return s_active_segment; }

struct PDB_BASE_SEGMENT::STATE {
    struct UPCAST {
        const PDB_THUNK_INFO* from;
        const PDB_THUNK_INFO* to;
        std::ptrdiff_t offset;
        bool derives;
    };

    // Every object stored or read, by number - 1: the address of the complete
    // object, its class's number and whether an owned reference reached it.
    // One record of 16 bytes per object, since references look them up at
    // random: a lookup touches one cache line.
    struct OBJECT {
        void* address;
        std::uint32_t class_number;
        bool owned;
    };
    std::vector<OBJECT> objects;
    // The archive's classes by class number.
    std::vector<const PDB_THUNK_INFO*> classes;
    // The next object whose record is to be transferred.
    std::size_t next_record = 0;
    // The number of the object whose record is being transferred (0: the root transfer).
    std::size_t current = 0;
    // Writing: object numbers by address; class numbers by entry.
    ADDRESS_MAP numbers;
    std::unordered_map<const PDB_THUNK_INFO*, std::uint32_t> class_numbers;
    const PDB_THUNK_INFO* last_class = nullptr;
    std::uint32_t last_class_number = 0;
    // Offsets of base parts in complete objects, per (class, base) pair.
    std::vector<UPCAST> upcasts;
    std::size_t last_upcast = 0;
    // Extensions in attach order, owned; how many have been finalised.
    std::vector<std::pair<const void*, PDB_USER_CLASS_INFO_BASE*>> extensions;
    std::size_t finalised = 0;
    bool discarding = false;
    bool ran = false;
    bool completed = false;
    const PDB_BASE_SEGMENT* previous_active = nullptr;

    std::size_t object_count() const { return objects.size(); }
    const PDB_THUNK_INFO& class_of_object(std::size_t index) const { return *classes[objects[index].class_number]; }
    void add_object(void* address, std::uint32_t class_number, bool owned_now) {
        objects.push_back(OBJECT{address, class_number, owned_now});
    }

    // Whether the `to` part of complete objects of `from`'s class is at
    // `*offset` (false: `to` is no base of `from`). `complete` is one such
    // object, used to work the offset out the first time.
    bool upcast_offset(const PDB_THUNK_INFO& from, const PDB_THUNK_INFO& to, void* complete, std::ptrdiff_t* offset) {
        if (&from == &to) {
            *offset = 0;
            return true;
        }
        if (last_upcast < upcasts.size() && upcasts[last_upcast].from == &from && upcasts[last_upcast].to == &to) {
            *offset = upcasts[last_upcast].offset;
            return upcasts[last_upcast].derives;
        }
        for (std::size_t i = 0; i < upcasts.size(); ++i) {
            if (upcasts[i].from == &from && upcasts[i].to == &to) {
                last_upcast = i;
                *offset = upcasts[i].offset;
                return upcasts[i].derives;
            }
        }
        void* part = to.upcast(from, complete);
        UPCAST u{&from, &to, part != nullptr ? static_cast<char*>(part) - static_cast<char*>(complete) : 0,
                 part != nullptr};
        upcasts.push_back(u);
        last_upcast = upcasts.size() - 1;
        *offset = u.offset;
        return u.derives;
    }
};

PDB_BASE_SEGMENT::PDB_BASE_SEGMENT() : m_state(std::make_unique<STATE>()) {}
PDB_BASE_SEGMENT::~PDB_BASE_SEGMENT() = default;

// ---------------------------------------------------------------- low level

void PDB_BASE_SEGMENT::grow(std::size_t room) {
    const std::size_t used = static_cast<std::size_t>(m_write_pos - m_buffer.data());
    if (m_sink != nullptr && used >= PDB_STREAM_SINK_BLOCK) {
        // A full block goes to the sink; writing goes on in a fresh buffer.
        m_buffer.resize(used);
        m_sink->take(std::move(m_buffer));
        m_buffer = std::vector<std::uint8_t>(std::max(2 * PDB_STREAM_SINK_BLOCK, room));
        m_write_pos = m_buffer.data();
        m_write_end = m_buffer.data() + m_buffer.size();
        return;
    }
    std::size_t capacity = m_buffer.size() < 4096 ? 4096 : m_buffer.size() * 2;
    if (capacity < used + room) capacity = used + room;
    m_buffer.resize(capacity);
    m_write_pos = m_buffer.data() + used;
    m_write_end = m_buffer.data() + m_buffer.size();
}

void PDB_BASE_SEGMENT::put(const void* data, std::size_t size) {
    if (size == 0) return;
    if (m_sink != nullptr && size >= PDB_STREAM_SINK_BLOCK) {
        // A piece of a block or more goes to the sink at once, in blocks, the
        // first behind what is written before it: copied once, into memory
        // not cleared first, so that the sink works on each block while the
        // next is copied. Writing goes on in a fresh buffer that grows from
        // small.
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (size != 0) {
            const std::size_t part = size < 2 * PDB_STREAM_SINK_BLOCK ? size : PDB_STREAM_SINK_BLOCK;
            m_buffer.resize(static_cast<std::size_t>(m_write_pos - m_buffer.data()));
            m_buffer.insert(m_buffer.end(), bytes, bytes + part);
            m_sink->take(std::move(m_buffer));
            m_buffer = std::vector<std::uint8_t>();
            m_write_pos = m_write_end = nullptr;
            bytes += part;
            size -= part;
        }
        return;
    }
    if (static_cast<std::size_t>(m_write_end - m_write_pos) < size) grow(size);
    std::memcpy(m_write_pos, data, size);
    m_write_pos += size;
}

void PDB_BASE_SEGMENT::write_u32(std::uint32_t value) { put(&value, 4); }

void PDB_BASE_SEGMENT::refill(std::size_t size) {
    if (m_source != nullptr) m_read_end = m_source->wait(m_read_pos, size);
    if (available() < size) fail_short(size);
}

std::uint32_t PDB_BASE_SEGMENT::read_u32() {
    ensure(4);
    std::uint32_t value;
    std::memcpy(&value, m_read_pos, 4);
    m_read_pos += 4;
    return value;
}

std::string PDB_BASE_SEGMENT::describe_position() const {
    std::string text = "member \"" + std::string(m_member_name) + "\", line " + std::to_string(m_line);
    if (m_element_index >= 0) text += ", element " + std::to_string(m_element_index);
    if (m_element_index2 >= 0) text += " of element " + std::to_string(m_element_index2);
    const STATE& s = *m_state;
    if (s.current == 0) {
        text += ", in the root transfer";
    } else if (s.current <= s.object_count()) {
        text += ", in object " + std::to_string(s.current) + " (" +
                class_name(s.class_of_object(s.current - 1).get_type_name()) + ")";
    }
    return text;
}

void PDB_BASE_SEGMENT::corrupt(const std::string& what) const {
    pdb_throw(pdb_corrupt_archive_errc(), m_archive_name, what + " (" + describe_position() + ")");
}

void PDB_BASE_SEGMENT::fail_short(std::size_t size) const {
    corrupt("it ends within a value of " + std::to_string(size) + " bytes (" + std::to_string(available()) +
            " bytes left)");
}

void PDB_BASE_SEGMENT::fail_kind(PDB_XFR_KIND kind) const {
    if (m_read_pos == m_read_end) corrupt(std::string("it ends where ") + pdb_xfr_kind_name(kind) + " is read");
    corrupt(std::string("it holds ") + pdb_xfr_kind_name(*m_read_pos) + " where " + pdb_xfr_kind_name(kind) +
            " is read");
}

void PDB_BASE_SEGMENT::mark(PDB_XFR_KIND kind, int& depth, int step) {
    if (m_kinds) {
        if (m_is_reading) {
            expect_kind(kind);
        } else {
            const std::uint8_t k = kind;
            put(&k, 1);
        }
    }
    depth += step;
    if (depth < 0) {
        pdb_internal_error("%s without its begin", kind == PDB_XFR_END_GROUP ? "group end" : "object end");
    }
}

// ---------------------------------------------------------------- records and scalars

void PDB_BASE_SEGMENT::begin_object(const PDB_THUNK_INFO&, const void*) {
    if (m_is_reading) {
        if (m_read_pos == m_read_end) refill(1);
        if (*m_read_pos != PDB_XFR_BEGIN_OBJECT) fail_kind(PDB_XFR_BEGIN_OBJECT);
        ++m_read_pos;
    } else {
        const std::uint8_t k = PDB_XFR_BEGIN_OBJECT;
        put(&k, 1);
    }
    ++m_object_depth;
}

void PDB_BASE_SEGMENT::end_object() {
    if (m_kinds) {
        if (m_is_reading) {
            expect_kind(PDB_XFR_END_OBJECT);
        } else {
            const std::uint8_t k = PDB_XFR_END_OBJECT;
            put(&k, 1);
        }
    }
    if (--m_object_depth < 0) pdb_internal_error("object end without its begin");
}

void PDB_BASE_SEGMENT::xfr_bool(bool* value) {
    std::uint8_t byte = *value ? 1 : 0;
    xfr_fixed(&byte, 1, PDB_XFR_BOOL);
    if (m_is_reading) {
        if (byte > 1) corrupt("it holds " + std::to_string(byte) + " as a bool");
        *value = byte != 0;
    }
}

unsigned PDB_BASE_SEGMENT::xfr_bitfield(unsigned value, unsigned width) {
    if (width < 1 || width > 32) pdb_internal_error("a bit-field of %u bits (1 to 32 are stored)", width);
    const std::uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
    const std::size_t size = width <= 8 ? 1 : width <= 16 ? 2 : 4;
    if (m_is_reading) {
        if (m_kinds) {
            expect_kind(PDB_XFR_BITFIELD);
            ensure(1);
            const unsigned stored_width = *m_read_pos++;
            if (stored_width != width) {
                corrupt("it holds a bit-field of " + std::to_string(stored_width) + " bits where one of " +
                        std::to_string(width) + " bits is read");
            }
        }
        ensure(size);
        // One load of the stored width (a copy of a variable length would
        // assemble the value byte by byte and stall on reading it back).
        std::uint32_t stored;
        if (size == 1) {
            stored = *m_read_pos;
        } else if (size == 2) {
            std::uint16_t half;
            std::memcpy(&half, m_read_pos, 2);
            stored = half;
        } else {
            std::memcpy(&stored, m_read_pos, 4);
        }
        m_read_pos += size;
        if ((stored & ~mask) != 0) {
            corrupt("it holds " + std::to_string(stored) + " in a bit-field of " + std::to_string(width) + " bits");
        }
        return stored;
    }
    if (m_kinds) {
        const std::uint8_t head[2] = {PDB_XFR_BITFIELD, static_cast<std::uint8_t>(width)};
        put(head, 2);
    }
    const std::uint32_t stored = value & mask;
    put(&stored, size);
    return value;
}

void PDB_BASE_SEGMENT::xfr_bytes(void* data, std::size_t size) {
    if (m_is_reading) {
        if (m_kinds) {
            expect_kind(PDB_XFR_BYTES);
            ensure(8);
            std::uint64_t stored;
            std::memcpy(&stored, m_read_pos, 8);
            m_read_pos += 8;
            if (stored != size) {
                corrupt("it holds " + std::to_string(stored) + " raw bytes where " + std::to_string(size) +
                        " are read");
            }
        }
        ensure(size);
        if (size != 0) std::memcpy(data, m_read_pos, size);
        m_read_pos += size;
        return;
    }
    if (m_kinds) {
        const std::uint8_t k = PDB_XFR_BYTES;
        const std::uint64_t n = size;
        put(&k, 1);
        put(&n, 8);
    }
    put(data, size);
}

std::size_t PDB_BASE_SEGMENT::xfr_plain_records(void* first, std::size_t count, std::size_t stride, unsigned marks,
                                                std::size_t offset, std::size_t size) {
    if (m_kinds || count == 0) return 0;
    auto* records = static_cast<std::uint8_t*>(first) + offset;
    const std::size_t stored = marks + size;
    // Records in runs that fit a sink block, so that a writing buffer stays
    // at its block size and a reading stream is asked for a block at a time.
    const std::size_t run = std::max<std::size_t>(1, PDB_STREAM_SINK_BLOCK / stored);
    std::size_t done = 0;
    if (!m_is_reading) {
        while (done < count) {
            const std::size_t n = std::min(run, count - done);
            if (static_cast<std::size_t>(m_write_end - m_write_pos) < n * stored) grow(n * stored);
            std::uint8_t* out = m_write_pos;
            for (std::size_t i = 0; i < n; ++i, records += stride) {
                std::memset(out, PDB_XFR_BEGIN_OBJECT, marks);
                std::memcpy(out + marks, records, size);
                out += stored;
            }
            m_write_pos = out;
            done += n;
        }
        return done;
    }
    // All the records already arrived (a plain archive): a large run is
    // copied on a few threads.
    if (available() / stored >= count && count * stored >= PARALLEL_RECORDS_MIN_BYTES) {
        done = read_plain_records_parallel(m_read_pos, records, count, stride, marks, size);
        m_read_pos += done * stored;
        return done;
    }
    while (done < count) {
        const std::size_t want = std::min(run, count - done) * stored;
        if (available() < want && m_source != nullptr) m_read_end = m_source->wait(m_read_pos, want);
        const std::size_t n = std::min(available(), want) / stored;
        if (n == 0) return done;
        const std::uint8_t* in = m_read_pos;
        for (std::size_t i = 0; i < n; ++i, records += stride) {
            for (unsigned m = 0; m < marks; ++m) {
                if (in[m] != PDB_XFR_BEGIN_OBJECT) {
                    m_read_pos = in;
                    return done + i;
                }
            }
            std::memcpy(records, in + marks, size);
            in += stored;
        }
        m_read_pos = in;
        done += n;
    }
    return done;
}

void PDB_BASE_SEGMENT::xfr_chars(std::string& text, std::uint32_t length) {
    if (m_is_reading) {
        if (m_kinds) {
            expect_kind(PDB_XFR_CHARS);
            const std::uint32_t stored = read_u32();
            if (stored != length) {
                corrupt("it holds " + std::to_string(stored) + " characters where " + std::to_string(length) +
                        " are read");
            }
        }
        ensure(length);
        text.assign(reinterpret_cast<const char*>(m_read_pos), length);
        m_read_pos += length;
        return;
    }
    if (length > text.size()) {
        pdb_internal_error("%u characters of a text of %zu are to be stored", length, text.size());
    }
    if (m_kinds) {
        const std::uint8_t k = PDB_XFR_CHARS;
        put(&k, 1);
        write_u32(length);
    }
    put(text.data(), length);
}

void PDB_BASE_SEGMENT::xfr_cstring(char*& text) {
    if (m_is_reading) {
        if (m_kinds) expect_kind(PDB_XFR_CSTRING);
        const std::uint32_t stored = read_u32();
        char* result = nullptr;
        if (stored != 0) {
            const std::uint32_t length = stored - 1;
            ensure(length);
            result = new char[static_cast<std::size_t>(length) + 1];
            std::memcpy(result, m_read_pos, length);
            result[length] = '\0';
            m_read_pos += length;
        }
        delete[] text;
        text = result;
        return;
    }
    std::size_t length = 0;
    if (text != nullptr) {
        length = std::strlen(text);
        if (length >= 0xFFFFFFFFu) pdb_internal_error("a C string of %zu characters", length);
    }
    if (m_kinds) {
        const std::uint8_t k = PDB_XFR_CSTRING;
        put(&k, 1);
    }
    write_u32(text == nullptr ? 0 : static_cast<std::uint32_t>(length + 1));
    put(text, length);
}

void PDB_BASE_SEGMENT::check_collection_size(std::uint32_t count, std::size_t min_element_bytes) {
    if (!(count < PDB_MAX_COLLECTION_SIZE)) pdb_internal_error("size < PDB_MAX_COLLECTION_SIZE");
    if (!m_is_reading || min_element_bytes == 0) return;
    const std::uint64_t needed = std::uint64_t(count) * min_element_bytes;
    if (available() < needed && m_source != nullptr) {
        m_read_end = m_source->wait(m_read_pos, static_cast<std::size_t>(needed));
    }
    if (available() < needed) {
        corrupt("a collection of " + std::to_string(count) + " elements of at least " +
                std::to_string(min_element_bytes) + " bytes each does not fit in the " + std::to_string(available()) +
                " bytes left");
    }
}

// ---------------------------------------------------------------- references

void PDB_BASE_SEGMENT::xfr_reference(void*& pointer, const PDB_THUNK_INFO& thunk, bool owned) {
    const PDB_XFR_KIND kind = owned ? PDB_XFR_OWNED_REF : PDB_XFR_REF;
    if (m_is_reading) {
        if (m_kinds) expect_kind(kind);
        read_reference(pointer, thunk, owned);
    } else {
        if (m_kinds) {
            const std::uint8_t k = kind;
            put(&k, 1);
        }
        write_reference(pointer, thunk, owned);
    }
}

void PDB_BASE_SEGMENT::write_reference(void* pointer, const PDB_THUNK_INFO& thunk, bool owned) {
    if (pointer == nullptr) {
        write_u32(0);
        return;
    }
    STATE& s = *m_state;
    // The object's own class and address: those of the entry itself for a
    // class without virtual operations, else what the object reports.
    const PDB_THUNK_INFO* own_class = &thunk;
    void* complete = pointer;
    if (thunk.is_polymorphic()) {
        const PDB_VIRTUAL_THUNK_INFO* dynamic = thunk.virtual_thunk(pointer);
        if (dynamic == nullptr) {
            pdb_internal_error("an object referenced as %s reports no persistence entry",
                               class_name(thunk.get_type_name()).c_str());
        }
        own_class = &dynamic->thunk();
        complete = const_cast<void*>(thunk.this_ptr(pointer));
        if (complete == nullptr) {
            pdb_internal_error("an object of class %s reports no address",
                               class_name(own_class->get_type_name()).c_str());
        }
    }
    if (s.object_count() >= 0xFFFFFFFEu) pdb_internal_error("more than %u objects in one archive", 0xFFFFFFFEu);
    const auto next = static_cast<std::uint32_t>(s.object_count() + 1);
    const std::uint32_t number = s.numbers.find_or_insert(complete, next);
    bool new_class = false;
    std::size_t index;
    if (number == 0) {
        // A new object, stored as a class a reader can make; its class's
        // number, a new one on the class's first use.
        if (!own_class->is_instantiable()) {
            pdb_internal_error("an object reports the entry of the abstract class %s",
                               class_name(own_class->get_type_name()).c_str());
        }
        std::uint32_t class_number;
        if (own_class == s.last_class) {
            class_number = s.last_class_number;
        } else {
            const auto found = s.class_numbers.find(own_class);
            if (found != s.class_numbers.end()) {
                class_number = found->second;
            } else {
                class_number = static_cast<std::uint32_t>(s.classes.size());
                s.class_numbers.emplace(own_class, class_number);
                s.classes.push_back(own_class);
                new_class = true;
            }
            s.last_class = own_class;
            s.last_class_number = class_number;
        }
        s.add_object(complete, class_number, owned);
        index = next - 1;
    } else {
        index = number - 1;
        if (owned) {
            if (s.objects[index].owned) {
                pdb_internal_error("an object of class %s has two owners",
                                   class_name(s.class_of_object(index).get_type_name()).c_str());
            }
            s.objects[index].owned = true;
        }
    }
    // The object is stored as its own class: the referenced class must be a
    // base of it, at the address the pointer holds.
    const PDB_THUNK_INFO& stored_class = s.class_of_object(index);
    std::ptrdiff_t offset = 0;
    if (!s.upcast_offset(stored_class, thunk, complete, &offset) ||
        static_cast<char*>(complete) + offset != static_cast<char*>(pointer)) {
        pdb_internal_error("the object stored at this address as class %s is not the %s referenced",
                           class_name(stored_class.get_type_name()).c_str(), class_name(thunk.get_type_name()).c_str());
    }
    if (number != 0) {
        write_u32(number);
        return;
    }
    write_u32(next);
    write_u32(s.objects[index].class_number);
    if (new_class) {
        const char* name = own_class->get_type_name();
        const auto length = static_cast<std::uint32_t>(std::strlen(name));
        write_u32(own_class->get_class_id());
        write_u32(length);
        put(name, length);
    }
}

void PDB_BASE_SEGMENT::read_reference(void*& pointer, const PDB_THUNK_INFO& thunk, bool owned) {
    STATE& s = *m_state;
    const std::uint32_t number = read_u32();
    void* result = nullptr;
    if (number != 0) {
        if (number > s.object_count() + 1) {
            corrupt("it refers to object " + std::to_string(number) + " where at most " +
                    std::to_string(s.object_count() + 1) + " can be referred to");
        }
        const std::size_t index = number - 1;
        if (index == s.object_count()) {
            read_new_object(thunk, owned);
        } else if (owned) {
            if (s.objects[index].owned) corrupt("it gives object " + std::to_string(number) + " two owners");
            s.objects[index].owned = true;
        }
        const STATE::OBJECT& object = s.objects[index];
        void* const complete = object.address;
        const PDB_THUNK_INFO& stored_class = *s.classes[object.class_number];
        std::ptrdiff_t offset = 0;
        if (!s.upcast_offset(stored_class, thunk, complete, &offset)) {
            corrupt("it refers to an object of class " + class_name(stored_class.get_type_name()) + " where a " +
                    class_name(thunk.get_type_name()) + " is referenced");
        }
        result = static_cast<char*>(complete) + offset;
    }
    if (owned && pointer != nullptr && pointer != result) {
        // The owner's previous object is replaced: release it.
        if (!thunk.is_polymorphic()) {
            thunk.release(pointer);
        } else if (const PDB_VIRTUAL_THUNK_INFO* old = thunk.virtual_thunk(pointer)) {
            old->thunk().release(const_cast<void*>(thunk.this_ptr(pointer)));
        }
    }
    pointer = result;
}

void PDB_BASE_SEGMENT::read_new_object(const PDB_THUNK_INFO& thunk, bool owned) {
    STATE& s = *m_state;
    // The object's class: its number, and the class itself on first use.
    if (s.object_count() >= 0xFFFFFFFEu) corrupt("it stores more objects than a reader can hold");
    const std::uint32_t class_number = read_u32();
    const PDB_THUNK_INFO* own_class = nullptr;
    if (class_number < s.classes.size()) {
        own_class = s.classes[class_number];
    } else if (class_number == s.classes.size()) {
        const std::uint32_t class_id = read_u32();
        const std::uint32_t length = read_u32();
        ensure(length);
        const std::string name(reinterpret_cast<const char*>(m_read_pos), length);
        m_read_pos += length;
        std::string why;
        own_class = pdb_resolve_thunk(name, &thunk, &why);
        if (own_class == nullptr) corrupt("it stores an object that cannot be read: " + why);
        if (own_class->get_class_id() != class_id) {
            char ids[96];
            std::snprintf(ids, sizeof ids, "class id 0x%08X, registered here with 0x%08X", class_id,
                          own_class->get_class_id());
            corrupt("class " + class_name(name.c_str()) + " is stored with " + ids);
        }
        if (!own_class->is_instantiable()) {
            corrupt("it stores an object of the abstract class " + class_name(name.c_str()));
        }
        s.classes.push_back(own_class);
    } else {
        corrupt("it refers to class " + std::to_string(class_number) + " where at most " +
                std::to_string(s.classes.size()) + " can be referred to");
    }
    // The object, constructed; its record is read in its turn.
    void* storage = own_class->allocate(m_chunk_alloc);
    own_class->construct(storage);
    std::ptrdiff_t offset = 0;
    if (!s.upcast_offset(*own_class, thunk, storage, &offset)) {
        if (m_chunk_alloc != nullptr)
            own_class->destroy(storage);
        else
            own_class->release(storage);
        corrupt("it stores an object of class " + class_name(own_class->get_type_name()) + " where a " +
                class_name(thunk.get_type_name()) + " is referenced");
    }
    s.add_object(storage, class_number, owned);
}

void PDB_BASE_SEGMENT::xfr_array(void*& first, std::uint32_t count, const PDB_THUNK_INFO& element_thunk) {
    if (m_is_reading) {
        if (m_kinds) {
            expect_kind(PDB_XFR_ARRAY);
            const std::uint32_t stored = read_u32();
            if (stored != count) {
                corrupt("it holds an array of " + std::to_string(stored) + " elements where " + std::to_string(count) +
                        " are read");
            }
        }
        check_collection_size(count, 1);
        first = element_thunk.allocate_array(count, m_chunk_alloc);
    } else {
        if (count != 0 && first == nullptr) pdb_internal_error("an array of %u elements at a null address", count);
        if (m_kinds) {
            const std::uint8_t k = PDB_XFR_ARRAY;
            put(&k, 1);
            write_u32(count);
        }
    }
    const int outer = m_element_index2;
    m_element_index2 = m_element_index;
    const std::size_t size = static_cast<std::size_t>(element_thunk.get_size());
    for (std::uint32_t i = 0; i < count; ++i) {
        m_element_index = static_cast<int>(i);
        element_thunk.serialize(*this, static_cast<char*>(first) + i * size);
    }
    m_element_index = -1;
    m_element_index2 = outer;
}

// ---------------------------------------------------------------- extensions

PDB_USER_CLASS_INFO_BASE* PDB_BASE_SEGMENT::find_user_class_info(const void* key) const {
    for (const auto& [k, info] : m_state->extensions) {
        if (k == key) return info;
    }
    return nullptr;
}

void PDB_BASE_SEGMENT::attach_user_class_info(const void* key, PDB_USER_CLASS_INFO_BASE* info) {
    if (info == nullptr) MSG_INTERNAL_ERROR::report("info != nullptr", "PDB", PDB_UNIT, __LINE__);
    if (find_user_class_info(key) != nullptr) {
        delete info;
        MSG_INTERNAL_ERROR::report("find_user_class_info(key) == nullptr", "PDB", PDB_UNIT, __LINE__);
    }
    m_state->extensions.emplace_back(key, info);
}

bool PDB_BASE_SEGMENT::is_discarding_extensions() const { return m_state->discarding; }

// ---------------------------------------------------------------- the segment

PDB_SEGMENT::PDB_SEGMENT(bool record_transfer_kinds, std::string archive_name) {
    m_self = this;
    m_is_reading = false;
    m_kinds = record_transfer_kinds;
    m_archive_name = std::move(archive_name);
    m_state->previous_active = s_active_segment;
    s_active_segment = this;
}

PDB_SEGMENT::PDB_SEGMENT(PDB_STREAM_SINK& sink, bool record_transfer_kinds, std::string archive_name)
    : PDB_SEGMENT(record_transfer_kinds, std::move(archive_name)) {
    m_sink = &sink;
}

PDB_SEGMENT::PDB_SEGMENT(const std::uint8_t* payload, std::size_t size, bool transfer_kinds_recorded,
                         MEM_UTILS_CHUNK_ALLOC* chunk_alloc, std::string archive_name) {
    m_self = this;
    m_is_reading = true;
    m_kinds = transfer_kinds_recorded;
    m_read_begin = payload;
    m_read_pos = payload;
    m_read_end = payload + size;
    m_chunk_alloc = chunk_alloc;
    m_archive_name = std::move(archive_name);
    m_state->previous_active = s_active_segment;
    s_active_segment = this;
}

PDB_SEGMENT::PDB_SEGMENT(PDB_STREAM_SOURCE& source, bool transfer_kinds_recorded, MEM_UTILS_CHUNK_ALLOC* chunk_alloc,
                         std::string archive_name)
    : PDB_SEGMENT(source.data(), 0, transfer_kinds_recorded, chunk_alloc, std::move(archive_name)) {
    m_source = &source;
    m_read_end = source.wait(m_read_begin, 0);
}

PDB_SEGMENT::~PDB_SEGMENT() {
    STATE& s = *m_state;
    // Extensions go first (they may refer to objects), unfinalised when the
    // run failed; a destructor that throws must not end the process here.
    s.discarding = true;
    for (auto& extension : s.extensions) {
        try {
            delete extension.second;
        } catch (...) {
        }
    }
    s.extensions.clear();
    if (m_is_reading && !s.completed && s.object_count() != 0) {
        // The first object made is the root: release it with what it owns.
        const PDB_THUNK_INFO& root_class = s.class_of_object(0);
        try {
            if (m_chunk_alloc != nullptr)
                root_class.destroy(s.objects[0].address);
            else
                root_class.release(s.objects[0].address);
        } catch (...) {
        }
    }
    s_active_segment = s.previous_active;
}

std::size_t PDB_SEGMENT::get_object_count() const { return m_state->object_count(); }

void PDB_SEGMENT::run(PDB_XFR_PTR_FUNC xfr, void*& root) {
    STATE& s = *m_state;
    if (s.ran) MSG_INTERNAL_ERROR::report("!ran", "PDB", PDB_UNIT, __LINE__);
    s.ran = true;
    const auto records = [this, &s] {
        while (s.next_record < s.object_count()) {
            const std::size_t index = s.next_record++;
            s.current = s.next_record;
            m_member_name = "";
            m_line = 0;
            m_element_index = -1;
            m_element_index2 = -1;
            s.class_of_object(index).serialize(*this, s.objects[index].address);
            if (m_object_depth != 0 || m_group_depth != 0) {
                pdb_internal_error("the record ends with %d objects and %d groups open", m_object_depth, m_group_depth);
            }
        }
        s.current = 0;
    };
    void* pointer = m_is_reading ? nullptr : root;
    xfr(*this, pointer);
    records();
    // The extensions' finalise hands what was read on (the trait values): only
    // once the whole stream has arrived and passed its checks.
    if (m_source != nullptr) m_read_end = m_source->finish();
    while (s.finalised < s.extensions.size()) {
        PDB_USER_CLASS_INFO_BASE* extension = s.extensions[s.finalised++].second;
        m_member_name = "";
        m_line = 0;
        extension->finalise();
        records();
    }
    for (auto& extension : s.extensions) delete extension.second;
    s.extensions.clear();
    m_member_name = "end of the stream";
    m_line = 0;
    if (m_is_reading) {
        ensure(1);
        if (*m_read_pos != PDB_XFR_END_OF_STREAM) corrupt("it holds more than the reader reads");
        ++m_read_pos;
        if (m_read_pos != m_read_end) {
            corrupt(std::to_string(available()) + " bytes follow the end of the stream");
        }
        root = pointer;
    } else {
        const std::uint8_t k = PDB_XFR_END_OF_STREAM;
        put(&k, 1);
        if (m_sink != nullptr) {
            m_buffer.resize(static_cast<std::size_t>(m_write_pos - m_buffer.data()));
            m_sink->take(std::move(m_buffer));
            m_buffer.clear();
            m_write_pos = m_write_end = nullptr;
        }
    }
    s.completed = true;
}

std::vector<std::uint8_t> PDB_SEGMENT::take_payload() {
    if (m_is_reading || !m_state->completed) {
        MSG_INTERNAL_ERROR::report("is_writing() && completed", "PDB", PDB_UNIT, __LINE__);
    }
    // The sink took every byte; what it left of the last block is not the
    // segment's to answer.
    if (m_sink != nullptr) return {};
    m_buffer.resize(static_cast<std::size_t>(m_write_pos - m_buffer.data()));
    std::vector<std::uint8_t> payload = std::move(m_buffer);
    m_buffer.clear();
    m_write_pos = m_write_end = nullptr;
    return payload;
}
