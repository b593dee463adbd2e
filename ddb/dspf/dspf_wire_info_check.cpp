// The check of a mapped circuit database before its first use.
//
// A database is read in place, so every offset and count of the file that a
// reader follows must hold before it is followed. What a reader reaches from
// the named objects without looking at single circuits is checked here, once,
// when the file is mapped: the named-object directory of the mapping library
// (walked here with a bound instead of searched by the library, so that a
// damaged tree can neither loop nor lead outside the segment), the containers
// of the root and of the compressed circuits, the gid map's tables, the
// internal-buffer and rpi hash maps node by node, and the SRAM lists. The
// records of single circuits (their load gids, their RC arrays, their
// templates) are checked where they are followed (ddb/dspf/dspf_circuit.h),
// so that opening a database stays independent of its number of circuits.
//
// The layouts are the mapping library's of Boost 1.74 (platform/shm/
// shm_mapped_file.h, shm_mmap_containers.h); nothing here writes the file.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dspf/dspf_wire_info.h"
#include "platform/msg/msg_read_error.h"
#include "platform/zoltra/zoltra_fmt.h"

namespace {

namespace bip = boost::interprocess;

// More named objects than a database ever holds (it has two or three).
constexpr std::size_t MAX_NAMED_OBJECTS = 64;

class CHECKER {
  public:
    CHECKER(std::string const& file_name, void const* begin, std::uint64_t size)
        : m_file_name(file_name), m_begin(reinterpret_cast<std::uintptr_t>(begin)), m_end(m_begin + size) {}

    [[noreturn]] void refuse(std::string const& why) const { dspf_refuse_database(m_file_name, why); }

    // Whether `count` elements of `size` bytes at `at` lie in the segment,
    // `at` aligned to `align`.
    bool holds(void const* at, std::uint64_t count, std::size_t size, std::size_t align) const {
        std::uintptr_t const p = reinterpret_cast<std::uintptr_t>(at);
        if (p % align != 0 || p < m_begin || p > m_end) return false;
        return count <= (m_end - p) / size;
    }
    void require(void const* at, std::uint64_t count, std::size_t size, std::size_t align, char const* what) const {
        if (!holds(at, count, size, align)) refuse(std::string(what) + " lies outside the file");
    }

    // A mapped vector: its elements (up to its capacity) in the segment.
    template <class T>
    void vector(SHM_MMAP_VECTOR<T> const& v, char const* what) const {
        std::uint64_t const size = v.size();
        std::uint64_t const capacity = v.capacity();
        if (size > capacity) refuse(std::string(what) + " holds more elements than its capacity");
        if (v.data() == nullptr) {
            if (size != 0) refuse(std::string(what) + " has elements and no storage");
            return;
        }
        require(v.data(), capacity, sizeof(T), alignof(T), what);
    }

    // A mapped string: its characters and terminator in its own record (short
    // form) or in the segment.
    void string(shm_string_t const& s, char const* what) const {
        std::uint64_t const capacity = s.capacity();
        if (s.size() > capacity) refuse(std::string(what) + " is longer than its capacity");
        char const* const data = s.data();
        std::uintptr_t const record = reinterpret_cast<std::uintptr_t>(&s);
        std::uintptr_t const at = reinterpret_cast<std::uintptr_t>(data);
        if (at >= record && at < record + sizeof s) {
            if (capacity >= sizeof s || at + capacity + 1 > record + sizeof s)
                refuse(std::string(what) + " lies outside its record");
            return;
        }
        if (capacity == std::uint64_t(-1)) refuse(std::string(what) + " lies outside the file");
        require(data, capacity + 1, 1, 1, what);
    }

    // A mapped hash map: bucket array, the one list of its nodes from the
    // start node (acyclic, exactly its count long, each node in the segment
    // and in a bucket of the table), each bucket's link the node before its
    // first node; `value` checks each element.
    template <class K, class V, class CHECK_VALUE>
    void hash(SHM_MMAP_HASH<K, V> const& h, char const* what, CHECK_VALUE const& value) const {
        using VALUE = std::pair<K const, V>;
        using PICK = boost::unordered::detail::pick_node<shm_allocator_t<VALUE>, VALUE>;
        using NODE = typename PICK::node;
        using BUCKET = typename PICK::bucket;
        static_assert(sizeof(BUCKET) == 8);
        // The table's bucket array pointer, the map's last field.
        constexpr std::size_t BUCKETS_AT = 56;
        static_assert(sizeof(SHM_MMAP_HASH<K, V>) == BUCKETS_AT + 8);
        auto const* bucket_field =
            reinterpret_cast<bip::offset_ptr<BUCKET> const*>(reinterpret_cast<char const*>(&h) + BUCKETS_AT);
        BUCKET const* const buckets = boost::to_address(*bucket_field);
        std::uint64_t const count = h.size();
        std::uint64_t const bucket_count = h.bucket_count();
        std::string const name(what);
        if (buckets == nullptr) {
            if (count != 0) refuse(name + " has elements and no buckets");
            return;
        }
        if (bucket_count == 0 || bucket_count >= (m_end - m_begin) / sizeof(BUCKET))
            refuse(name + " has a bad bucket count");
        require(buckets, bucket_count + 1, sizeof(BUCKET), alignof(BUCKET), what);
        if (count > (m_end - m_begin) / sizeof(NODE)) refuse(name + " has a bad element count");
        NODE const* const start = boost::to_address(buckets[bucket_count].next_);
        if (!holds(start, 1, sizeof(NODE), alignof(NODE))) refuse(name + " has its start outside the file");
        NODE const* previous = start;
        std::uint64_t seen = 0;
        std::uint64_t groups = 0;
        std::uint64_t last_bucket = bucket_count;
        for (NODE const* n = boost::to_address(start->next_); n != nullptr; n = boost::to_address(n->next_)) {
            if (++seen > count) refuse(name + " has more nodes than elements, or a cycle");
            if (!holds(n, 1, sizeof(NODE), alignof(NODE))) refuse(name + " has a node outside the file");
            if (!n->is_first_in_group()) refuse(name + " has a duplicate key");
            std::uint64_t const b = n->get_bucket();
            if (b >= bucket_count) refuse(name + " has a node outside its buckets");
            if (b != last_bucket) {
                if (boost::to_address(buckets[b].next_) != previous) refuse(name + " has a bad bucket link");
                ++groups;
                last_bucket = b;
            }
            value(n->value());
            previous = n;
        }
        if (seen != count) refuse(name + " has fewer nodes than elements");
        std::uint64_t linked = 0;
        for (std::uint64_t b = 0; b < bucket_count; ++b) linked += buckets[b].next_ != nullptr ? 1 : 0;
        if (linked != groups) refuse(name + " has a bad bucket link");
    }

    std::uintptr_t begin() const { return m_begin; }
    std::uintptr_t end() const { return m_end; }

  private:
    std::string const& m_file_name;
    std::uintptr_t m_begin;
    std::uintptr_t m_end;
};

struct NAMED_OBJECT {
    std::string m_name;
    void* m_value;
    std::uint64_t m_bytes;
    std::size_t m_alignment;
};

// The named objects of the segment, from the library's tree of them: every
// node and its block header, name and value in the segment, the name
// terminated, at most MAX_NAMED_OBJECTS nodes (a cycle ends there too).
std::vector<NAMED_OBJECT> named_objects(CHECKER const& check, shm_segment_manager_t const& segment) {
    using INDEX = shm_segment_manager_t::named_index_t;
    using NODE_TRAITS = INDEX::node_traits;
    using ENTRY = INDEX::value_type;
    using NODE = NODE_TRAITS::node;
    using HEADER = bip::ipcdetail::block_header<shm_segment_manager_t::size_type>;
    std::vector<NAMED_OBJECT> found;
    auto const header = segment.named_end().base().pointed_node();
    if (!check.holds(boost::to_address(header), 1, sizeof(NODE), alignof(NODE)))
        check.refuse("its named-object directory lies outside the file");
    std::vector<NODE const*> stack;
    if (NODE const* root = boost::to_address(NODE_TRAITS::get_parent(header))) stack.push_back(root);
    while (!stack.empty()) {
        NODE const* node = stack.back();
        stack.pop_back();
        if (found.size() == MAX_NAMED_OBJECTS) check.refuse("its named-object directory has a cycle");
        if (!check.holds(node, 1, sizeof(ENTRY) + sizeof(HEADER), alignof(HEADER)))
            check.refuse("an entry of its named-object directory lies outside the file");
        ENTRY const* entry = static_cast<ENTRY const*>(node);
        HEADER const* block = entry->get_block_header();
        if (!check.holds(block, 1, sizeof(HEADER), alignof(HEADER)))
            check.refuse("an entry of its named-object directory lies outside the file");
        std::size_t const alignment = block->m_value_alignment;
        if (block->alloc_type() != bip::named_type || block->sizeof_char() != 1 || alignment == 0 ||
            (alignment & (alignment - 1)) != 0 || alignment > 64)
            check.refuse("an entry of its named-object directory is damaged");
        void* const value = block->value();
        std::uint64_t const bytes = block->value_bytes();
        if (!check.holds(value, 1, 1, alignment) || bytes > check.end() - reinterpret_cast<std::uintptr_t>(value))
            check.refuse("a named object lies outside the file");
        char const* const name = block->template name<char>();
        std::size_t const length = block->name_length();
        if (!check.holds(name, std::uint64_t{length} + 1, 1, 1) || name[length] != '\0' ||
            std::memchr(name, '\0', length) != nullptr)
            check.refuse("a name of its named-object directory is not terminated inside the file");
        found.push_back({std::string(name, length), value, bytes, alignment});
        for (NODE const* child :
             {boost::to_address(NODE_TRAITS::get_left(node)), boost::to_address(NODE_TRAITS::get_right(node))})
            if (child != nullptr) stack.push_back(child);
    }
    return found;
}

// The one object of a name, checked against its type (null when absent).
template <class T>
T* named(CHECKER const& check, std::vector<NAMED_OBJECT> const& objects, char const* name) {
    T* result = nullptr;
    for (NAMED_OBJECT const& o : objects) {
        if (o.m_name != name) continue;
        if (result != nullptr) check.refuse(std::string("it holds two objects \"") + name + "\"");
        if (o.m_bytes != sizeof(T) || o.m_alignment != alignof(T) || !check.holds(o.m_value, 1, sizeof(T), alignof(T)))
            check.refuse(std::string("its object \"") + name + "\" has a wrong size");
        result = static_cast<T*>(o.m_value);
    }
    return result;
}

void check_root(CHECKER const& check, DSPF_WIRE_INFO const& root) {
    check.vector(root.m_unique_dspf_circuits, "the circuit list");
    DSPF_GIDMAP const& map = root.m_gidmap;
    check.string(map.get_linker_signature_storage(), "the linker signature");
    check.vector(map.get_physical_ids(), "the gid map's table");
    check.vector(map.get_lookup_by_node().m_values, "the gid map's lookup values");
    check.vector(map.get_lookup_by_node().m_entries, "the gid map's lookup entries");
    check.vector(map.get_old_to_new_circuit(), "the gid map's old-to-new table");
    check.vector(root.m_internal_gid_to_dspf_circuit_index_vector, "the internal-buffer circuit list");
    check.vector(root.m_dspf_circuit_templates, "the template list");
    check.vector(root.m_rc_data_vector, "the RC data list");
    check.vector(root.m_resistor_temperature_coefficients, "the temperature-coefficient list");
    check.hash(
        root.m_internal_buffer_gid_hash, "the internal-buffer names",
        [&](std::pair<shm_string_t const, unsigned> const& e) { check.string(e.first, "an internal-buffer name"); });
    check.hash(
        root.m_reverse_internal_buffer_gid_hash, "the internal-buffer gids",
        [&](std::pair<unsigned const, shm_string_t> const& e) { check.string(e.second, "an internal-buffer name"); });
    check.vector(root.m_unique_sram_indices, "the SRAM lists");
    for (SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> const& list : root.m_unique_sram_indices)
        check.vector(list, "an SRAM list");
    check.vector(root.m_base_sram_index, "the SRAM base table");
}

void check_compressed(CHECKER const& check, DSPF_COMPRESSED_CIRCUITS const& compressed) {
    check.vector(compressed.m_compressed_dspf_circuits, "the compressed circuit list");
    check.vector(compressed.m_circuit_mapping, "the compressed circuit mapping");
    check.vector(compressed.m_is_from_mcf, "the switch-model flags");
    check.hash(compressed.m_rpi_circuit_index, "the rpi circuit index",
               [](std::pair<unsigned const, DSPF_CIRCUIT_ID> const&) {});
}

}  // namespace

void dspf_refuse_database(std::string const& file_name, std::string const& why) {
    throw MSG_READ_ERROR_EXCEPTION(ZOLTRA::fmt_sprintf("Could not load database: %s (%s)", file_name, why));
}

DSPF_MAPPED_OBJECTS dspf_check_mapped_database(shm_mapped_file_t const& file, std::string const& file_name) {
    shm_segment_manager_t const* segment = file.get_segment_manager();
    CHECKER const check(file_name, segment, segment->get_size());
    std::vector<NAMED_OBJECT> const objects = named_objects(check, *segment);
    DSPF_MAPPED_OBJECTS result;
    result.m_schema = named<std::uint32_t const>(check, objects, "SCHEMA");
    result.m_root = named<DSPF_WIRE_INFO>(check, objects, "WIREINFO");
    result.m_compressed = named<DSPF_COMPRESSED_CIRCUITS>(check, objects, "COMPRESSED_CIRCUITS");
    if (result.m_schema == nullptr || *result.m_schema != DSPF_MDB_SCHEMA)
        throw MSG_READ_ERROR_EXCEPTION("Bad schema number for mdb file: " + file_name);
    if (result.m_root == nullptr) check.refuse("it has no object \"WIREINFO\"");
    check_root(check, *result.m_root);
    if (result.m_compressed != nullptr) check_compressed(check, *result.m_compressed);
    return result;
}
