// Persistence segments: the one stream through which serialisers store and
// read objects.
//
// Model
// -----
// A persisted class has one serialiser, used in both directions: it names
// every stored member in order and hands it to the segment, which writes the
// value when the segment writes and fills the member when it reads. The
// reading flag is the only direction test a serialiser makes:
//
//     void ATOM::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
//         segment.begin_object(s_thunk, this);
//         segment.set_member("m_id", __LINE__);
//         segment.xfr_int32(&m_id);
//         segment.set_member("m_netlist", __LINE__);
//         segment.xfr_ptr(m_netlist, NETLIST::s_thunk);            // an object reference, null allowed
//         PDB_XFR_MEMBER(segment, m_name);                         // named and transferred by its type
//         segment.set_member("m_flags", __LINE__);
//         m_flags = segment.xfr_bitfield(m_flags, 3);              // the answer is stored back
//         segment.end_object();
//     }
//
// One segment object (PDB_SEGMENT) is every segment type at once: a
// serialiser takes the view it was written for (PDB_SEGMENT_TEMPLATE of the
// atom database, of any database, ...), the entries' serialiser functions
// take the common base PDB_BASE_SEGMENT, and `as<SEG>()` turns one into
// another. The stored form does not depend on the view.
//
// Fields the serialisers set and read: the reading flag, the member name and
// source line (set before each transfer with set_member; they serve
// diagnostics only and are not stored), the element index (0 before a
// collection's first element, counted up per element, -1 outside a
// collection) and the second element index (the enclosing collection's
// element index inside a nested collection, else -1), and the root type name
// that an archive's root transfer records.
//
// Objects and references
// ----------------------
// - Object references (xfr_ptr, with the persistence entry of the pointer's
//   class) store each object once: every reference to one object reads back
//   as a reference to the one object the reader makes for it. A reference
//   through a base-class pointer stores the object as its dynamic class (its
//   entry's virtual_thunk_fn) and reads back the base part of the object made.
// - An owned reference (xfr_owned_ptr: an owned container, an owned record)
//   is the one owning link of its object: a second owned reference to the
//   same object is an error in both directions, and reading replaces (and
//   releases) the object the member held before.
// - References never recurse. The first reference to an object stores only
//   its identity and class; the object's own record is written after the
//   record being written, in the order the objects were first referenced, and
//   reading follows the same order. A million-long chain of links is a
//   million records one after the other. So a serialiser must not look into
//   a referenced object while reading: it is constructed, not yet read.
// - An archive names the class of each object it stores by the class's
//   registered type name, so a class stored through references needs a name
//   of its own (classes of internal linkage in different units can share one).
// - Arrays (xfr_array) are stored in place, element by element, through the
//   element class's entry; reading makes them with allocate_array_fn.
// - Extensions (PDB_USER_CLASS_INFO_BASE) attach to the segment under a key;
//   after the segment's last object the service calls each one's finalise
//   (which may transfer more values), then destroys it.
//
// Checks
// ------
// Every read is checked against the bytes left: a count, length or reference
// that the stream cannot hold ends the read with a PDB_ERRC error naming the
// archive, the member, its line and element index; nothing is allocated for
// it first (the collection forms count at least one byte per element: a
// record's begin always stores a byte). When the archive records transfer
// kinds (a flag of the archive, on when the setting
// `pdb_record_transfer_kinds` is on while writing; tests turn it on), every
// transfer carries its kind and a reader that asks for another kind, width or
// length fails at once. Any reader reads archives with and without kinds.
//
// A segment is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_thunk_info.h"

// The largest stored collection count is PDB_MAX_COLLECTION_SIZE - 1.
constexpr std::uint32_t PDB_MAX_COLLECTION_SIZE = 0x3FFFFFFFu;

// The kinds of transfers, as an archive that records them stores them.
enum PDB_XFR_KIND : std::uint8_t {
    PDB_XFR_INT8 = 1,
    PDB_XFR_INT16,
    PDB_XFR_INT32,
    PDB_XFR_INT64,
    PDB_XFR_ENUM8,
    PDB_XFR_ENUM16,
    PDB_XFR_ENUM32,
    PDB_XFR_FLOAT,
    PDB_XFR_DOUBLE,
    PDB_XFR_BOOL,
    PDB_XFR_BITFIELD,
    PDB_XFR_BYTES,
    PDB_XFR_CHARS,
    PDB_XFR_CSTRING,
    PDB_XFR_REF,
    PDB_XFR_OWNED_REF,
    PDB_XFR_ARRAY,
    PDB_XFR_BEGIN_OBJECT,
    PDB_XFR_END_OBJECT,
    PDB_XFR_BEGIN_GROUP,
    PDB_XFR_END_GROUP,
    PDB_XFR_END_OF_STREAM,
    PDB_XFR_KIND_COUNT
};
// "a 32-bit integer", "an object reference", ... (for messages)
const char* pdb_xfr_kind_name(unsigned kind);

// Where a writing segment's bytes go while it writes (an archive compressed
// beside its writer): the segment hands its bytes over in order, in blocks of
// at least PDB_STREAM_SINK_BLOCK bytes, and the rest when its run completes.
// A run that fails stops handing over; the sink's owner discards what came.
class PDB_STREAM_SINK {
  public:
    virtual ~PDB_STREAM_SINK();
    virtual void take(std::vector<std::uint8_t>&& block) = 0;
};
constexpr std::size_t PDB_STREAM_SINK_BLOCK = std::size_t(1) << 18;

// Where a reading segment's bytes come from when they arrive while it reads
// (an archive decompressed beside its reader). The bytes form one block at
// data(); the bytes before an answered end are final and do not move.
class PDB_STREAM_SOURCE {
  public:
    virtual ~PDB_STREAM_SOURCE();
    virtual const std::uint8_t* data() const = 0;
    // Waits until the `size` bytes at `from` have arrived, or until the stream
    // has ended (or when they can never arrive, at once); answers the end of
    // the bytes that have arrived. Throws the source's PDB_ERRC error when the
    // stream turned out damaged.
    virtual const std::uint8_t* wait(const std::uint8_t* from, std::size_t size) = 0;
    // Waits for the whole stream, checked, and answers its end.
    virtual const std::uint8_t* finish() = 0;
};

// An object kept with a segment under a key (the trait archives); finalised
// after the segment's last object, then destroyed by the segment.
class PDB_USER_CLASS_INFO_BASE {
  public:
    virtual ~PDB_USER_CLASS_INFO_BASE();
    virtual void finalise() = 0;

  protected:
    PDB_USER_CLASS_INFO_BASE() = default;
};

class PDB_BASE_SEGMENT {
  public:
    // ---------------------------------------------------------------- fields
    bool m_is_reading = false;
    const char* m_member_name = "";
    int m_line = 0;
    int m_element_index = -1;
    int m_element_index2 = -1;
    std::string m_root_type_name;

    bool is_reading() const { return m_is_reading; }
    bool is_writing() const { return !m_is_reading; }
    // Names the member of the next transfer (null reads as "").
    void set_member(const char* name, int line) {
        m_member_name = name != nullptr ? name : "";
        m_line = line;
    }

    // The complete segment, and the segment as another view.
    PDB_SEGMENT& segment() { return *m_self; }
    template <class SEG>
    SEG& as();

    // ---------------------------------------------------------------- records
    // The first and last step of a class's serialiser. A record always stores
    // a marker byte, so every stored element of a collection takes a byte.
    void begin_object(const PDB_THUNK_INFO& thunk, const void* object);
    void end_object();
    // Around a collection's elements and around each pair.
    void begin_group() { mark(PDB_XFR_BEGIN_GROUP, m_group_depth, +1); }
    void end_group() { mark(PDB_XFR_END_GROUP, m_group_depth, -1); }

    // ---------------------------------------------------------------- scalars
    // Integers (signed or not) and enumerations by address; the 32-bit
    // enumeration form also carries every count and every string length.
    void xfr_int8(void* value) { xfr_fixed(value, 1, PDB_XFR_INT8); }
    void xfr_int16(void* value) { xfr_fixed(value, 2, PDB_XFR_INT16); }
    void xfr_int32(void* value) { xfr_fixed(value, 4, PDB_XFR_INT32); }
    void xfr_int64(void* value) { xfr_fixed(value, 8, PDB_XFR_INT64); }
    void xfr_enum8(void* value) { xfr_fixed(value, 1, PDB_XFR_ENUM8); }
    void xfr_enum16(void* value) { xfr_fixed(value, 2, PDB_XFR_ENUM16); }
    void xfr_enum32(void* value) { xfr_fixed(value, 4, PDB_XFR_ENUM32); }
    void xfr_float(float* value) { xfr_fixed(value, 4, PDB_XFR_FLOAT); }
    void xfr_double(double* value) { xfr_fixed(value, 8, PDB_XFR_DOUBLE); }
    // A stored bool other than 0 or 1 is a corrupt archive.
    void xfr_bool(bool* value);
    // By value: answers the value to keep (the value given, when writing).
    bool xfr_bool_value(bool value) {
        xfr_bool(&value);
        return value;
    }
    // A bit-field of `width` bits (1 to 32): stores the low `width` bits of
    // `value`; answers the value to store back into the field (the value
    // given, when writing; the stored bits, when reading).
    unsigned xfr_bitfield(unsigned value, unsigned width);
    // Any integer, enumeration, float or bool member, by its own type.
    template <class T>
    void xfr(T& value);

    // ---------------------------------------------------------------- bytes, texts
    // `size` bytes as they lie in memory.
    void xfr_bytes(void* data, std::size_t size);
    // The characters of a text whose length was transferred just before:
    // writing stores the first `length` characters; reading replaces the text
    // by `length` stored characters.
    void xfr_chars(std::string& text, std::uint32_t length);
    // An owned, NUL-terminated character array (null allowed); reading
    // deletes (delete[]) the array held and supplies a new one.
    void xfr_cstring(char*& text);

    // ---------------------------------------------------------------- references
    // `thunk` is the entry of the pointer's own class.
    void xfr_ptr(void*& pointer, const PDB_THUNK_INFO& thunk) { xfr_reference(pointer, thunk, false); }
    template <class T>
    void xfr_ptr(T*& pointer, const PDB_THUNK_INFO& thunk);
    void xfr_owned_ptr(void*& pointer, const PDB_THUNK_INFO& thunk) { xfr_reference(pointer, thunk, true); }
    template <class T>
    void xfr_owned_ptr(T*& pointer, const PDB_THUNK_INFO& thunk);
    // `count` elements of the element entry's class at `first` (the count is
    // transferred before, by the caller); reading makes the array with the
    // entry's allocate_array_fn and sets `first`.
    void xfr_array(void*& first, std::uint32_t count, const PDB_THUNK_INFO& element_thunk);
    template <class T>
    void xfr_array(T*& first, std::uint32_t count, const PDB_THUNK_INFO& element_thunk);

    // ---------------------------------------------------------------- plain records
    // `count` records at `first`, `stride` bytes apart, of a class whose
    // serialiser stores `marks` nested begin_object marks, then the `size`
    // bytes at `offset` of the record (one xfr_bytes), then ends its objects:
    // transferred in one pass, in exactly the bytes those serialiser calls
    // store, when the archive records no transfer kinds (else nothing is
    // transferred). Writing transfers them all. Reading stops before the
    // first record whose bytes have not all arrived or whose marks are not
    // begin-object marks, so that the class's serialiser, called from there
    // on, reports what is wrong (in the same words when the caller names each
    // element before its serialiser, as the collection forms do). Answers how
    // many records it transferred.
    std::size_t xfr_plain_records(void* first, std::size_t count, std::size_t stride, unsigned marks,
                                  std::size_t offset, std::size_t size);

    // ---------------------------------------------------------------- collections
    // The checks of a collection count just transferred: a count of
    // PDB_MAX_COLLECTION_SIZE or more is pdb_internal_error "size <
    // PDB_MAX_COLLECTION_SIZE"; then, reading, a count whose elements (of at
    // least `min_element_bytes` bytes each) cannot fit in the bytes left is a
    // corrupt archive. Neither check allocates.
    void check_collection_size(std::uint32_t count, std::size_t min_element_bytes);

    // ---------------------------------------------------------------- extensions
    PDB_USER_CLASS_INFO_BASE* find_user_class_info(const void* key) const;
    // The segment takes ownership; a key attached twice is an internal error.
    void attach_user_class_info(const void* key, PDB_USER_CLASS_INFO_BASE* info);
    // True while the segment releases extensions that were never finalised
    // (its run failed or never ran): their destructors then release what
    // they hold without complaint.
    bool is_discarding_extensions() const;

    // ---------------------------------------------------------------- context
    const std::string& get_archive_name() const { return m_archive_name; }
    bool records_transfer_kinds() const { return m_kinds; }
    MEM_UTILS_CHUNK_ALLOC* get_chunk_alloc() const { return m_chunk_alloc; }
    // "member "m_id", line 12, element 3" (for messages).
    std::string describe_position() const;
    // The file of the segment `prefix` + `extension` of an archive: the
    // archive's base path followed by both.
    static std::string filename(const PDB_ARCHIVE& archive, const char* prefix, const char* extension);

    PDB_BASE_SEGMENT(const PDB_BASE_SEGMENT&) = delete;
    PDB_BASE_SEGMENT& operator=(const PDB_BASE_SEGMENT&) = delete;

  protected:
    PDB_BASE_SEGMENT();
    ~PDB_BASE_SEGMENT();

  private:
    friend class PDB_SEGMENT;
    struct STATE;

    // Reading: the bytes that have arrived and are not yet read.
    std::size_t available() const { return static_cast<std::size_t>(m_read_end - m_read_pos); }
    // Reading: makes sure `size` bytes are there to read, or fails.
    void ensure(std::size_t size) {
        if (available() < size) refill(size);
    }
    void refill(std::size_t size);
    void xfr_fixed(void* value, std::size_t size, PDB_XFR_KIND kind) {
        if (m_is_reading) {
            if (m_kinds) expect_kind(kind);
            ensure(size);
            std::memcpy(value, m_read_pos, size);
            m_read_pos += size;
        } else {
            if (static_cast<std::size_t>(m_write_end - m_write_pos) < size + 1) grow(size + 1);
            if (m_kinds) *m_write_pos++ = kind;
            std::memcpy(m_write_pos, value, size);
            m_write_pos += size;
        }
    }
    void expect_kind(PDB_XFR_KIND kind) {
        if (m_read_pos == m_read_end) refill(1);
        if (*m_read_pos != kind) fail_kind(kind);
        ++m_read_pos;
    }
    void mark(PDB_XFR_KIND kind, int& depth, int step);
    void xfr_reference(void*& pointer, const PDB_THUNK_INFO& thunk, bool owned);
    void write_reference(void* pointer, const PDB_THUNK_INFO& thunk, bool owned);
    void read_reference(void*& pointer, const PDB_THUNK_INFO& thunk, bool owned);
    void read_new_object(const PDB_THUNK_INFO& thunk, bool owned);
    std::uint32_t read_u32();
    void write_u32(std::uint32_t value);
    void put(const void* data, std::size_t size);
    void grow(std::size_t room);
    [[noreturn]] void fail_short(std::size_t size) const;
    [[noreturn]] void fail_kind(PDB_XFR_KIND kind) const;
    [[noreturn]] void corrupt(const std::string& what) const;

    PDB_SEGMENT* m_self = nullptr;
    bool m_kinds = false;
    // Reading: the stream, the read position and the end of what has arrived.
    PDB_STREAM_SOURCE* m_source = nullptr;
    const std::uint8_t* m_read_begin = nullptr;
    const std::uint8_t* m_read_pos = nullptr;
    const std::uint8_t* m_read_end = nullptr;
    // Writing: the buffer and the write position, and where full buffers go.
    PDB_STREAM_SINK* m_sink = nullptr;
    std::vector<std::uint8_t> m_buffer;
    std::uint8_t* m_write_pos = nullptr;
    std::uint8_t* m_write_end = nullptr;
    int m_object_depth = 0;
    int m_group_depth = 0;
    MEM_UTILS_CHUNK_ALLOC* m_chunk_alloc = nullptr;
    std::string m_archive_name;
    std::unique_ptr<STATE> m_state;
};

// The segment seen as the segment of one kind of database.
template <class BASE>
class PDB_SEGMENT_TEMPLATE : public virtual PDB_BASE_SEGMENT, public BASE {
  protected:
    PDB_SEGMENT_TEMPLATE() = default;
    ~PDB_SEGMENT_TEMPLATE() = default;
};

struct PDB_CDB_SEG_BASE {};
struct PDB_ANY_SEG_BASE {};
struct PDB_TDB_SEG_BASE {};
struct PDB_DDB_SEG_BASE {};
struct PDB_AMM_SEG_BASE {};

// A segment: writes a stream, or reads one.
//
//     PDB_SEGMENT writer(true, "sample");                // records transfer kinds
//     void* root = &netlist;
//     writer.run(&pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>, NETLIST>, root);
//     std::vector<std::uint8_t> bytes = writer.take_payload();
//
//     PDB_SEGMENT reader(bytes.data(), bytes.size(), true, nullptr, "sample");
//     void* copy = nullptr;
//     reader.run(&pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>, NETLIST>, copy);   // copy: a new NETLIST
//
// Archives (platform/pdb/pdb_archive.h) put such a stream in a file.
class PDB_SEGMENT final : public PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>,
                          public PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>,
                          public PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>,
                          public PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>,
                          public PDB_SEGMENT_TEMPLATE<PDB_AMM_SEG_BASE> {
  public:
    // A writing segment; `record_transfer_kinds` stores each transfer's kind.
    PDB_SEGMENT(bool record_transfer_kinds, std::string archive_name);
    // A writing segment that hands its stream to `sink` while it writes
    // (take_payload then answers nothing).
    PDB_SEGMENT(PDB_STREAM_SINK& sink, bool record_transfer_kinds, std::string archive_name);
    // A reading segment over `size` bytes at `payload`, which outlive it.
    // `transfer_kinds_recorded` is the archive's flag; objects are allocated
    // from `chunk_alloc` when one is given.
    PDB_SEGMENT(const std::uint8_t* payload, std::size_t size, bool transfer_kinds_recorded,
                MEM_UTILS_CHUNK_ALLOC* chunk_alloc, std::string archive_name);
    // A reading segment over a stream that arrives while it reads; extensions
    // are finalised only once the whole stream has arrived, checked.
    PDB_SEGMENT(PDB_STREAM_SOURCE& source, bool transfer_kinds_recorded, MEM_UTILS_CHUNK_ALLOC* chunk_alloc,
                std::string archive_name);
    // A segment whose run did not complete releases its extensions (without
    // finalise) and, reading, the first object it made with what that object
    // owns (objects of the read that nothing owns stay allocated).
    ~PDB_SEGMENT();

    // Runs the root transfer on `root`, then stores or reads every object it
    // reached, finalises the extensions and ends the stream (reading: checks
    // that the stream ends there). Once per segment. Reading sets `root` only
    // when the whole stream was read.
    void run(PDB_XFR_PTR_FUNC xfr, void*& root);
    // Writing, after run: the stream written.
    std::vector<std::uint8_t> take_payload();
    // Objects stored or read so far.
    std::size_t get_object_count() const;
};

// The segment transferring on this thread (innermost), or null.
const PDB_BASE_SEGMENT* pdb_active_segment();

// ---------------------------------------------------------------- templates

template <class SEG>
SEG& PDB_BASE_SEGMENT::as() {
    static_assert(std::is_base_of_v<PDB_BASE_SEGMENT, SEG>, "a segment view");
    return *m_self;
}

template <class T>
void PDB_BASE_SEGMENT::xfr(T& value) {
    using U = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<U, bool>) {
        xfr_bool(&value);
    } else if constexpr (std::is_enum_v<U>) {
        static_assert(sizeof(U) == 1 || sizeof(U) == 2 || sizeof(U) == 4, "an 8-, 16- or 32-bit enumeration");
        if constexpr (sizeof(U) == 1)
            xfr_enum8(&value);
        else if constexpr (sizeof(U) == 2)
            xfr_enum16(&value);
        else
            xfr_enum32(&value);
    } else if constexpr (std::is_floating_point_v<U>) {
        static_assert(std::is_same_v<U, float> || std::is_same_v<U, double>, "a 32- or 64-bit float");
        if constexpr (std::is_same_v<U, float>)
            xfr_float(&value);
        else
            xfr_double(&value);
    } else {
        static_assert(std::is_integral_v<U>, "an integer, enumeration, float or bool");
        if constexpr (sizeof(U) == 1)
            xfr_int8(&value);
        else if constexpr (sizeof(U) == 2)
            xfr_int16(&value);
        else if constexpr (sizeof(U) == 4)
            xfr_int32(&value);
        else
            xfr_int64(&value);
    }
}

template <class T>
void PDB_BASE_SEGMENT::xfr_ptr(T*& pointer, const PDB_THUNK_INFO& thunk) {
    void* p = const_cast<std::remove_cv_t<T>*>(pointer);
    xfr_reference(p, thunk, false);
    pointer = static_cast<T*>(p);
}

template <class T>
void PDB_BASE_SEGMENT::xfr_owned_ptr(T*& pointer, const PDB_THUNK_INFO& thunk) {
    void* p = const_cast<std::remove_cv_t<T>*>(pointer);
    xfr_reference(p, thunk, true);
    pointer = static_cast<T*>(p);
}

template <class T>
void PDB_BASE_SEGMENT::xfr_array(T*& first, std::uint32_t count, const PDB_THUNK_INFO& element_thunk) {
    void* p = const_cast<std::remove_cv_t<T>*>(first);
    xfr_array(p, count, element_thunk);
    first = static_cast<T*>(p);
}

// ---------------------------------------------------------------- members by name
// A stored member under its own name: names the member for the next transfer
// by its spelling in the source (set_member("m_count", __LINE__)) and
// transfers it by its type, chosen at compile time. An integer, enumeration,
// float or bool goes through xfr (the transfer of its width and kind), a
// pointer is an object reference through the entry of the class it points to
// (xfr_ptr with T::s_thunk), and anything else through its own stored form,
// `member << segment`, resolved where the macro stands as if written there.
//
//     PDB_XFR_MEMBER(segment, m_count);            // int: xfr_int32(&m_count)
//     PDB_XFR_MEMBER(segment, m_netlist);          // NETLIST*: xfr_ptr(m_netlist, NETLIST::s_thunk)
//     PDB_XFR_MEMBER(segment.segment(), m_names);  // m_names << segment.segment()
//
// A member stored another way (an owned reference, a bit-field, an integer
// kept as an enumeration, a value under another name or through a helper)
// keeps its set_member and its call.
#define PDB_XFR_MEMBER(segment, member) ((segment).set_member(#member, __LINE__), pdb_member_xfr(member) << (segment))

// What PDB_XFR_MEMBER transfers for a number, an enumeration or a pointer.
template <class T>
struct PDB_MEMBER_XFR {
    T& m_member;

    template <class SEG>
    requires std::is_base_of_v<PDB_BASE_SEGMENT, SEG>
    void operator<<(SEG& segment) const {
        if constexpr (std::is_pointer_v<T>) {
            segment.xfr_ptr(m_member, std::remove_cv_t<std::remove_pointer_t<T>>::s_thunk);
        } else {
            segment.xfr(m_member);
        }
    }
};

// The member itself for a class (its own `<<` applies), else its transfer.
template <class T>
constexpr decltype(auto) pdb_member_xfr(T& member) noexcept {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>) {
        return PDB_MEMBER_XFR<T>{member};
    } else {
        return (member);
    }
}
