// Stored forms of the routing store and of the containers the routing model
// stores with it: round trips, the order of the stored values, the collection
// limits and damaged archives.
#include "db/cdb_re/cdb_re_routing_state_sys.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/gen/ktl_sizing.h"
#include "platform/ksym/ksym.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "db/cdb_re/test/cdb_re_pdb_test_util.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"
#include "platform/pdb/test/pdb_round_trip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using cdb_re_pdb_test::find_all;
using cdb_re_pdb_test::join;
using cdb_re_pdb_test::kind;
using cdb_re_pdb_test::value;

using SEG = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using FOREST = CDB_RE_ROUTING::forest_type;
using GID_SET = KTL_HASH_SET_LITE<unsigned int>;
using TILE_SETTINGS = std::vector<CDB_PWR_TILE_SETTING_ENUM>;

// Root transfers of the containers, through their registered entries.
constexpr PDB_XFR_PTR_FUNC ROUTING_XFR = &pdb_xfr_ptr_func<SEG, CDB_RE_ROUTING_THUNK>;
// The source is passed to write_stream as a plain const void*, so the compiler does not check it
// against the transfer. The constant used must match the type of the object and the T of
// read_stream.
constexpr PDB_XFR_PTR_FUNC GID_SET_XFR = &pdb_xfr_ptr_func<SEG, CDB_RE_GID_SET_THUNK>;
constexpr PDB_XFR_PTR_FUNC TILE_XFR = &pdb_xfr_ptr_func<SEG, CDB_RE_TILE_SETTINGS_THUNK>;
constexpr PDB_XFR_PTR_FUNC BOOL_XFR = &pdb_xfr_ptr_func<SEG, CDB_RE_BOOL_VECTOR_THUNK>;

// The stream transfers of these tests, in archives named "routing".
std::vector<std::uint8_t> write_stream(PDB_XFR_PTR_FUNC xfr, const void* root, bool kinds) {
    // With kinds set, each value in the stream has a byte in front that tells its kind. Reader and
    // writer must be given the same setting, and tests that patch a stream with kinds skip that
    // byte by adding 1 to the position found.
    return pdb_write_stream(xfr, root, kinds, "routing");
}
template <class T>
std::unique_ptr<T> read_stream(PDB_XFR_PTR_FUNC xfr, const std::vector<std::uint8_t>& bytes, bool kinds) {
    return pdb_read_stream<T>(xfr, bytes, kinds, "routing");
}
template <class T>
void read_into(T& target, const std::vector<std::uint8_t>& bytes, bool kinds) {
    // Reads into an object that already exists, where read_stream creates a new one. That lets a
    // test check what becomes of the old contents. The bytes must come from write_direct, its
    // counterpart for values.
    pdb_read_value<SEG>(target, bytes, kinds, "routing");
}
template <class T>
std::vector<std::uint8_t> write_direct(T& source, bool kinds) {
    return pdb_write_value<SEG>(source, kinds, "routing");
}

// The nodes reached from the roots in pre-order (stops after more visits
// than records, so a circle cannot hold the test up).
int count_reachable(const FOREST& f) {
    int visited = 0;
    int id = f.get_first_root();
    while (id != KGL::INVALID_ID && visited <= f.num_node_ids()) {
        ++visited;
        if (f.get_first_child(id) != KGL::INVALID_ID) {
            id = f.get_first_child(id);
            continue;
        }
        while (id != KGL::INVALID_ID && f.get_next_sibling(id) == KGL::INVALID_ID) id = f.get_parent(id);
        // Roots are chained as siblings too, so after climbing out of the first net this step goes
        // on to the next root. Climbing past the last root leaves INVALID_ID and ends the walk.
        if (id != KGL::INVALID_ID) id = f.get_next_sibling(id);
    }
    return visited;
}

KSYM port_symbol(const char* ns, const char* name) { return KSYM::use(KSYM::use_namespace(ns), name); }

// A store with two nets, a register-port record pair (one at a distance held
// in the map), a virtual sink, and two freed slots (freed c, then b: b is
// the top of the free stack).
void build_store(CDB_RE_ROUTING& routing) {
    auto& records = cdb_re_routing_state(routing).m_atom_ports.port_info;
    const KSYM out = port_symbol("routing_pdb_test_out", "COMBOUT");
    const KSYM in = port_symbol("routing_pdb_test_in", "DATAA");
    records.push_back({7, out, 0});
    records.push_back({8, in, -1, CDB_RE_ROUTING_PORT_INFO::HIPI_OFFSET_IN_MAP});
    // This record sits at the limits: an id with all bits set, and the two 16-bit numbers at 32767
    // and -32767. A transfer that narrowed a field or lost a sign would change it.
    records.push_back({0xFFFFFFFFu, in, 32767, -32767});
    records.push_back({9, KSYM(), 0});  // unreferenced
    FOREST& f = cdb_re_routing_state(routing).m_forest;
    // Ids are given out in order: net 0, wire 1, its terminal 2, b 3, c 4, the virtual node 5,
    // net2 6 and its child 7. That makes eight records, of which six stay live once 3 and 4 are
    // freed. Other tests address the records by these numbers.
    const int net = f.insert_root(CDB_RE_ROUTING_PAYLOAD(0));
    const int wire = f.append_child(net, CDB_RE_ROUTING_PAYLOAD::from_router_index(5));
    f.append_child(wire, CDB_RE_ROUTING_PAYLOAD(1));
    const int b = f.append_child(wire, CDB_RE_ROUTING_PAYLOAD::from_router_index(6));
    const int c = f.append_child(net, CDB_RE_ROUTING_PAYLOAD(2));
    f.append_child(net, CDB_RE_ROUTING_PAYLOAD::make_virtual());
    const int net2 = f.insert_root(CDB_RE_ROUTING_PAYLOAD::make_virtual());
    f.append_child(net2, CDB_RE_ROUTING_PAYLOAD(static_cast<std::int32_t>(0xFFFFFFFEu)));
    f.erase(c);
    f.erase(b);
    // The counter is above the range of a signed 32-bit number, so it has to come back as an
    // unsigned one.
    cdb_re_routing_state(routing).m_count = 0xFFFFFFF0u;
}

void expect_same_store(const CDB_RE_ROUTING& copy, const CDB_RE_ROUTING& original) {
    // The raw records are compared, freed slots included, because the free list runs through their
    // links. Equal trees alone would not show that later inserts get the same ids.
    const auto& a = cdb_re_routing_state(copy).m_forest.get_node_data();
    const auto& b = cdb_re_routing_state(original).m_forest.get_node_data();
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(a[i].node.m_id, b[i].node.m_id);
        EXPECT_EQ(a[i].first_child, b[i].first_child);
        EXPECT_EQ(a[i].last_child, b[i].last_child);
        EXPECT_EQ(a[i].prev_sibling, b[i].prev_sibling);
        EXPECT_EQ(a[i].next_sibling, b[i].next_sibling);
        EXPECT_EQ(a[i].parent, b[i].parent);
    }
    EXPECT_EQ(copy.get_forest().get_first_root(), original.get_forest().get_first_root());
    EXPECT_EQ(copy.get_forest().get_last_root(), original.get_forest().get_last_root());
    EXPECT_EQ(copy.get_forest().free_list_head(), original.get_forest().free_list_head());
    EXPECT_EQ(copy.get_forest().free_list_size(), original.get_forest().free_list_size());
    EXPECT_EQ(copy.get_atom_ports().port_info, original.get_atom_ports().port_info);
    // The terminal pointers are not part of the stored form; the records in port_info are. This
    // looks at the copy alone, so the store that was just read must be the first argument.
    EXPECT_TRUE(copy.get_atom_ports().ports.empty());
    EXPECT_EQ(copy.get_count(), original.get_count());
}

class CdbReRoutingPdb : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbReRoutingPdb() : PDB_ARCHIVE_TEST_FIXTURE("cdb_re_routing_pdb_test") {}
    // A path without an ending; the tests pass ".cdb" separately, and the file on disk is this
    // path with ".cdb" added.
    std::string base() const { return (m_dir / "routing").string(); }
};

// ---------------------------------------------------------------- entries

TEST_F(CdbReRoutingPdb, the_store_classes_are_registered_with_their_ids) {
    using NODE = KGL::FOREST_NODE_DATA<int, CDB_RE_ROUTING_PAYLOAD>;
    struct ROW {
        const char* name;
        const PDB_THUNK_INFO* entry;
        std::uint32_t class_id;
        std::uint64_t size;
        const char* file;
    };
    constexpr const char* UNIT = "db/cdb_re/db_cdb_re__pdb";
    // The sizes written as numbers follow from the members: a port record is a 32-bit id, a symbol
    // and two 16-bit numbers, 12 bytes; a node record is a 4-byte payload and five 4-byte links,
    // 24 bytes. Rows with class id 0 have no file to compare, so the module and file checks are
    // skipped for them.
    const ROW rows[] = {
        {"CDB_RE_ROUTING_PORT_INFO", &CDB_RE_ROUTING_PORT_INFO::s_thunk, 0x576F071Fu, 12, UNIT},
        {"CDB_RE_ROUTING_PAYLOAD", &CDB_RE_ROUTING_PAYLOAD::s_thunk, 0xCD72E9E4u, 4, UNIT},
        {"CDB_RE_ROUTING_ATOM_PORTS", &CDB_RE_ROUTING_ATOM_PORTS::s_thunk, 0x4A22009Cu,
         sizeof(CDB_RE_ROUTING_ATOM_PORTS), UNIT},
        {"KGL::FOREST<int, CDB_RE_ROUTING_PAYLOAD>", &FOREST::s_thunk, 0xF23F75ADu, sizeof(FOREST), UNIT},
        {"KGL::FOREST_NODE_DATA<int, CDB_RE_ROUTING_PAYLOAD>", &NODE::s_thunk, 0x0D288191u, 24, UNIT},
        {"CDB_RE_ROUTING", &CDB_RE_ROUTING_THUNK::s_thunk, 0, sizeof(CDB_RE_ROUTING), nullptr},
        {"KTL_HASH_SET_LITE<unsigned int>", &CDB_RE_GID_SET_THUNK::s_thunk, 0, sizeof(GID_SET), nullptr},
        {"std::vector<CDB_PWR_TILE_SETTING_ENUM>", &CDB_RE_TILE_SETTINGS_THUNK::s_thunk, 0, sizeof(TILE_SETTINGS),
         nullptr},
        {"KTL_BOOL_VECTOR", &CDB_RE_BOOL_VECTOR_THUNK::s_thunk, 0, sizeof(KTL_BOOL_VECTOR), nullptr},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.entry->get_parent(), row.entry);
        EXPECT_EQ(row.entry->get_class_id(), row.class_id);
        EXPECT_FALSE(row.entry->is_polymorphic());
        EXPECT_FALSE(row.entry->is_first());
        EXPECT_EQ(row.entry->get_size(), row.size);
        if (row.file != nullptr) {
            EXPECT_STREQ(row.entry->get_module(), "CDB_RE");
            EXPECT_STREQ(row.entry->get_file(), row.file);
        }
        // Registered once per process, whichever units name the entry.
        EXPECT_EQ(pdb_find_thunks(row.entry->get_type_name()).size(), 1u);
    }
    // The entries build the default objects the stored forms are read into.
    alignas(NODE) unsigned char storage[sizeof(NODE)];
    // The storage is filled with a pattern first, so the 0 and -1 values checked below must come
    // from the constructor and not from memory that happened to hold them.
    std::memset(storage, 0x5A, sizeof(storage));
    NODE::s_thunk.construct(storage);
    const NODE* node = reinterpret_cast<const NODE*>(storage);
    EXPECT_EQ(node->node.m_id, 0);
    EXPECT_EQ(node->first_child, -1);
    EXPECT_EQ(node->parent, -1);
    NODE::s_thunk.destroy(storage);
}

// ---------------------------------------------------------------- the store

TEST_F(CdbReRoutingPdb, a_store_comes_back_from_an_archive_with_its_ids_free_slots_records_and_counter) {
    for (const bool filled : {false, true}) {
        SCOPED_TRACE(filled ? "filled store" : "empty store");
        // pdb_write_ptr takes the address of a pointer to the root, and reading back yields a new
        // object through copy. Both belong to the test and are deleted at the end of the round.
        auto* routing = new CDB_RE_ROUTING;
        if (filled) build_store(*routing);
        PDB_ARCHIVE archive;
        archive.open(base().c_str());
        pdb_write_ptr(archive, "", ".cdb", ROUTING_XFR, &routing, 32768, 3, CLW_COMPRESSION_DEFAULT);
        CDB_RE_ROUTING* copy = nullptr;
        pdb_read_ptr(archive, "", ".cdb", ROUTING_XFR, copy, nullptr, __FILE__, __LINE__, "CDB_RE");
        archive.close();
        ASSERT_NE(copy, nullptr);
        expect_same_store(*copy, *routing);
        // The link to a netlist is not stored, so a store that was read starts out unattached.
        EXPECT_FALSE(copy->is_attached());
        // Stored again, the copy gives the very same stream.
        EXPECT_EQ(write_stream(ROUTING_XFR, copy, true), write_stream(ROUTING_XFR, routing, true));
        if (filled) {
            // The freed slots are handed out in the same order: b, then c.
            EXPECT_EQ(copy->get_forest().free_list_size(), 2);
            // Two inserts use up the freed slots 3 and 4, and the third has to append record 8.
            // These inserts change both stores, so they come after the comparisons above.
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(cdb_re_routing_state(*copy).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD(-1)),
                          cdb_re_routing_state(*routing).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD(-1)));
            }
        }
        delete copy;
        delete routing;
    }
}

// The values handed to the segment, in order, for a store of one root (a
// routing element) with one freed slot and one record.
TEST_F(CdbReRoutingPdb, a_store_hands_its_members_to_the_segment_in_the_stored_order) {
    CDB_RE_ROUTING routing;
    // The first root takes id 0 and is erased again after the second got id 1. This leaves a free
    // slot in front of the live record.
    const int erased = cdb_re_routing_state(routing).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD(0));
    cdb_re_routing_state(routing).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD(-5));
    cdb_re_routing_state(routing).m_forest.erase(erased);
    cdb_re_routing_state(routing).m_atom_ports.port_info.push_back({3, KSYM(), -2, 40});
    cdb_re_routing_state(routing).m_count = 12;
    // A record is the payload as an object of its own, followed by five links. Neither record has
    // a child or a parent, so three links are -1 and just the previous and next links vary.
    const auto record = [](std::uint32_t payload, std::uint32_t prev, std::uint32_t next) {
        return join({kind(PDB_XFR_BEGIN_OBJECT), kind(PDB_XFR_BEGIN_OBJECT), value(PDB_XFR_INT32, payload),
                     kind(PDB_XFR_END_OBJECT), value(PDB_XFR_INT32, ~0u), value(PDB_XFR_INT32, ~0u),
                     value(PDB_XFR_INT32, prev), value(PDB_XFR_INT32, next), value(PDB_XFR_INT32, ~0u),
                     kind(PDB_XFR_END_OBJECT)});
    };
    // The four numbers after the node records are first root 1, last root 1, free head 0 and free
    // count 1. The free slot is marked in its previous link, and its next link is -1 because no
    // other slot is free. In the port record -2 is stored in two bytes as 0xFFFE.
    const std::vector<std::uint8_t> expected = join({
        kind(PDB_XFR_BEGIN_GROUP),
        kind(PDB_XFR_BEGIN_OBJECT),  // the forest
        value(PDB_XFR_ENUM32, 2),
        kind(PDB_XFR_BEGIN_GROUP),
        record(0, static_cast<std::uint32_t>(KGL::FOREST_FREE_MARK), ~0u),  // the free slot
        record(static_cast<std::uint32_t>(-5), ~0u, ~0u),
        kind(PDB_XFR_END_GROUP),
        value(PDB_XFR_INT32, 1),
        value(PDB_XFR_INT32, 1),
        value(PDB_XFR_INT32, 0),
        value(PDB_XFR_INT32, 1),
        kind(PDB_XFR_END_OBJECT),
        kind(PDB_XFR_BEGIN_OBJECT),  // the atom ports
        value(PDB_XFR_ENUM32, 1),
        kind(PDB_XFR_BEGIN_GROUP),
        kind(PDB_XFR_BEGIN_OBJECT),
        value(PDB_XFR_INT32, 3),
        value(PDB_XFR_ENUM32, 0),
        value(PDB_XFR_INT16, 0xFFFEu, 2),
        value(PDB_XFR_INT16, 40, 2),
        kind(PDB_XFR_END_OBJECT),
        kind(PDB_XFR_END_GROUP),
        kind(PDB_XFR_END_OBJECT),
        value(PDB_XFR_INT32, 12),
        kind(PDB_XFR_END_GROUP),
    });
    // The sequence is searched for in the stream instead of being compared with the whole of it,
    // so bytes around the store do not matter. It must occur exactly once.
    EXPECT_EQ(find_all(write_direct(routing, true), expected).size(), 1u);
}

// Reading into a store that holds more records than stored leaves exactly the
// stored ones, and drops the terminals of the old records.
TEST_F(CdbReRoutingPdb, reading_into_a_fuller_store_takes_the_stored_counts) {
    CDB_RE_ROUTING small;
    cdb_re_routing_state(small).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD(0));
    cdb_re_routing_state(small).m_atom_ports.port_info.push_back({1, KSYM(), 0});
    const std::vector<std::uint8_t> stream = write_direct(small, false);
    CDB_RE_ROUTING full;
    build_store(full);
    // The filled store gets a terminal entry for each of its four port records. Without them, the
    // check that the terminals are gone after reading would prove nothing.
    cdb_re_routing_state(full).m_atom_ports.ports.assign(cdb_re_routing_state(full).m_atom_ports.port_info.size(),
                                                         nullptr);
    // Eight node records and four port records have to shrink to one of each, and the free list of
    // the old forest must disappear with them.
    read_into(full, stream, false);
    expect_same_store(full, small);
}

// ---------------------------------------------------------------- package containers

TEST_F(CdbReRoutingPdb, a_hash_set_comes_back_with_its_keys_and_is_sized_for_the_stored_count) {
    struct CASE {
        std::uint32_t count;
        std::uint32_t buckets;  // after reading into a new set
    };
    // 48 keys fit the default 61 buckets (limit 48); 49 and more re-size for ceil(count * 5 / 4).
    for (const CASE c : {CASE{2, ktl_hash_lite_get_next_prime(60)}, CASE{48, ktl_hash_lite_get_next_prime(60)},
                         CASE{49, ktl_hash_lite_get_next_prime(62)}, CASE{1000, ktl_hash_lite_get_next_prime(1250)}}) {
        SCOPED_TRACE(c.count);
        GID_SET set;
        for (std::uint32_t k = 0; k < c.count; ++k) set.insert(c.count == 2 ? 5 + 2 * k : 0x80000000u + 7 * k);
        const std::vector<std::uint8_t> stream = write_stream(GID_SET_XFR, &set, true);
        std::unique_ptr<GID_SET> copy = read_stream<GID_SET>(GID_SET_XFR, stream, true);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->size(), c.count);
        EXPECT_EQ(copy->bucket_count(), c.buckets);
        // The order of iteration can change with the number of buckets, so both sides are sorted
        // through std::set before they are compared.
        EXPECT_EQ(std::set<unsigned>(copy->begin(), copy->end()), std::set<unsigned>(set.begin(), set.end()));
        // Reading replaces what a set held.
        GID_SET other;
        // These hundred keys, 100000 to 100099, occur in none of the sets that are stored, so an
        // old key that survived the read would show up in the comparison.
        for (unsigned k = 100000; k < 100100; ++k) other.insert(k);
        read_into(other, write_direct(set, true), true);
        EXPECT_EQ(std::set<unsigned>(other.begin(), other.end()), std::set<unsigned>(set.begin(), set.end()));
    }
}

TEST_F(CdbReRoutingPdb, a_hash_set_stored_with_a_key_twice_is_refused) {
    GID_SET set;
    set.insert(5);
    set.insert(7);
    std::vector<std::uint8_t> stream = write_stream(GID_SET_XFR, &set, true);
    const auto at = find_all(stream, value(PDB_XFR_INT32, 7));
    ASSERT_EQ(at.size(), 1u);
    // One byte past the match is the low byte of the key, behind its kind byte. Turning 7 into 5
    // leaves a stream that announces two keys but holds 5 twice, so the set ends up with one key
    // and the check on its size fails.
    stream[at[0] + 1] = 5;
    // The set's code reports under the module of whichever library runs it.
    MSG_EXPECT_INTERNAL_ERROR(read_stream<GID_SET>(GID_SET_XFR, stream, true), nullptr,
                              "size == (UINT)_hash_set.size()");
}

TEST_F(CdbReRoutingPdb, a_bit_vector_stores_its_words_and_reads_into_any_vector) {
    KTL_BOOL_VECTOR bits(33);
    bits.set(0);
    bits.set(31);
    bits.set(32);
    const std::vector<std::uint8_t> stream = write_stream(BOOL_XFR, &bits, true);
    // The count stored is the number of bits, 33, and two words follow it. Bits 0 and 31 give
    // 0x80000001 in the first word, and bit 32 gives 1 in the second.
    EXPECT_EQ(
        find_all(stream, join({value(PDB_XFR_ENUM32, 33), kind(PDB_XFR_BEGIN_GROUP), value(PDB_XFR_INT32, 0x80000001u),
                               value(PDB_XFR_INT32, 1), kind(PDB_XFR_END_GROUP)}))
            .size(),
        1u);
    // Into a vector of 100 set bits: 33 bits remain, the words above cleared.
    KTL_BOOL_VECTOR wide(100, true);
    read_into(wide, write_direct(bits, true), true);
    EXPECT_EQ(wide.size(), 33u);
    EXPECT_EQ(wide.words()[0], 0x80000001u);
    EXPECT_EQ(wide.words()[1], 1u);
    for (std::uint32_t w = 2; w < wide.allocated_words(); ++w) EXPECT_EQ(wide.words()[w], 0u) << w;
    // Into an empty vector; and a stored last word with bits past the size
    // set does not bring them in.
    std::vector<std::uint8_t> dirty = stream;
    const auto at = find_all(dirty, value(PDB_XFR_INT32, 1));
    ASSERT_FALSE(at.empty());
    // The last match is the second word. Setting its low byte to 0xFF turns on bits 32 to 39, of
    // which only bit 32 lies within the size of 33, so the word read must be 1 again.
    dirty[at.back() + 1] = 0xFF;
    std::unique_ptr<KTL_BOOL_VECTOR> copy = read_stream<KTL_BOOL_VECTOR>(BOOL_XFR, dirty, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->size(), 33u);
    EXPECT_EQ(copy->words()[1], 1u);
}

TEST_F(CdbReRoutingPdb, tile_settings_come_back_in_order) {
    TILE_SETTINGS settings{CDB_PWR_TILE_SETTING_ENUM(0), CDB_PWR_TILE_SETTING_ENUM(1), CDB_PWR_TILE_SETTING_ENUM(1)};
    const std::vector<std::uint8_t> stream = write_stream(TILE_XFR, &settings, true);
    std::unique_ptr<TILE_SETTINGS> copy = read_stream<TILE_SETTINGS>(TILE_XFR, stream, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(*copy, settings);
    // The target is longer and holds other values, so reading has to shorten it from ten entries
    // to three and also overwrite the first one.
    TILE_SETTINGS longer(10, CDB_PWR_TILE_SETTING_ENUM(1));
    read_into(longer, write_direct(settings, true), true);
    EXPECT_EQ(longer, settings);
}

// ---------------------------------------------------------------- limits and damage

// Each collection's stored count is checked on the count alone first (the
// largest count passes, one more is refused), then against the bytes left,
// before anything is allocated for it.
TEST_F(CdbReRoutingPdb, stored_counts_are_checked_against_the_limit_then_the_bytes_left) {
    CDB_RE_ROUTING routing;
    build_store(routing);
    GID_SET set;
    set.insert(5);
    KTL_BOOL_VECTOR bits(40);
    TILE_SETTINGS settings(3);
    struct COLLECTION {
        const char* name;
        std::vector<std::uint8_t> stream;
        std::uint32_t count;
        std::function<void(const std::vector<std::uint8_t>&)> read;
    };
    // The counts are what the objects above hold: eight node records with the two freed ones, four
    // port records, one key, 40 bits and three settings. The first two rows share one kind of
    // stream, and their different counts tell which collection is meant.
    const COLLECTION collections[] = {
        {"node records", write_stream(ROUTING_XFR, &routing, true), 8,
         [](const auto& s) { read_stream<CDB_RE_ROUTING>(ROUTING_XFR, s, true); }},
        {"port records", write_stream(ROUTING_XFR, &routing, true), 4,
         [](const auto& s) { read_stream<CDB_RE_ROUTING>(ROUTING_XFR, s, true); }},
        {"hash set", write_stream(GID_SET_XFR, &set, true), 1,
         [](const auto& s) { read_stream<GID_SET>(GID_SET_XFR, s, true); }},
        {"bit vector", write_stream(BOOL_XFR, &bits, true), 40,
         [](const auto& s) { read_stream<KTL_BOOL_VECTOR>(BOOL_XFR, s, true); }},
        {"tile settings", write_stream(TILE_XFR, &settings, true), 3,
         [](const auto& s) { read_stream<TILE_SETTINGS>(TILE_XFR, s, true); }},
    };
    for (const COLLECTION& c : collections) {
        SCOPED_TRACE(c.name);
        // A count is recognised by the group that opens right behind it. The single match matters:
        // with several, the patch below could change some other number.
        const auto at = find_all(c.stream, join({value(PDB_XFR_ENUM32, c.count), kind(PDB_XFR_BEGIN_GROUP)}));
        ASSERT_EQ(at.size(), 1u);
        // 0x3FFFFFFF is the first count refused by the limit, and 0xFFFFFFFF is refused by it as
        // well. 0x3FFFFFFE is the largest that passes, and then fails on the bytes left. The last
        // value, 1000 above the real count, shows that a modest number is held against the bytes
        // left too.
        for (const std::uint32_t count : {0x3FFFFFFFu, 0xFFFFFFFFu, 0x3FFFFFFEu, c.count + 1000u}) {
            std::vector<std::uint8_t> crafted = c.stream;
            // The 4 bytes of the count start one past the match, behind the kind byte.
            std::memcpy(crafted.data() + at[0] + 1, &count, 4);
            const std::string text = pdb_error_of([&] { c.read(crafted); });
            const char* expected = count >= 0x3FFFFFFFu ? "size < PDB_MAX_COLLECTION_SIZE" : "does not fit in the";
            EXPECT_NE(text.find(expected), std::string::npos) << count << ": " << text;
            EXPECT_NE(text.find("is corrupt"), std::string::npos) << text;
        }
    }
}

// A forest whose links do not hold together is refused with a message.
TEST_F(CdbReRoutingPdb, a_forest_whose_links_do_not_hold_together_is_refused) {
    CDB_RE_ROUTING routing;
    build_store(routing);
    const int n = routing.get_forest().num_node_ids();
    struct CASE {
        const char* what;
        // The arguments are the node records, first root, last root, free head and free count, in
        // that order. A row changes just one of these things, so the refusal can be traced to it.
        std::function<void(FOREST::node_data_type*, int&, int&, int&, int&)> damage;
    };
    // In the undamaged store record 2 has parent 1, record 1 has the next sibling 5, slots 3 and 4
    // are free with 3 on top, the free count is 2, and the roots run from 0 to 6. Each row
    // contradicts one of these facts or points past the eight records.
    const CASE cases[] = {
        {"link out of range", [n](auto* d, int&, int&, int&, int&) { d[1].first_child = n; }},
        {"parent disagrees", [](auto* d, int&, int&, int&, int&) { d[2].parent = 0; }},
        {"sibling disagrees", [](auto* d, int&, int&, int&, int&) { d[1].next_sibling = 6; }},
        {"free slot linked live", [](auto* d, int&, int&, int&, int&) { d[3].next_sibling = 0; }},
        {"free slot with a child", [](auto* d, int&, int&, int&, int&) { d[4].first_child = 2; }},
        {"free count", [](auto*, int&, int&, int&, int& size) { size = 1; }},
        {"free head live", [](auto*, int&, int&, int& head, int&) { head = 0; }},
        {"root out of range", [n](auto*, int& first, int&, int&, int&) { first = n + 5; }},
        {"last root wrong", [](auto*, int&, int& last, int&, int&) { last = 0; }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Damage a copy of the records, store it, read it back.
        CDB_RE_ROUTING damaged;
        build_store(damaged);
        // The links are damaged in a copy and handed to the transfer function as separate parts.
        // The forest of the store itself stays whole, so its own operations and its destructor do
        // not meet broken links.
        std::vector<FOREST::node_data_type> data = cdb_re_routing_state(damaged).m_forest.get_node_data();
        int first = damaged.get_forest().get_first_root();
        int last = damaged.get_forest().get_last_root();
        int head = damaged.get_forest().free_list_head();
        int size = damaged.get_forest().free_list_size();
        c.damage(data.data(), first, last, head, size);
        PDB_SEGMENT writer(false, "routing");
        // The callback given to run() captures nothing, so it reaches its data through static
        // locals, which need no capture. They are set anew in each round, because the objects they
        // point to live for one round.
        static std::vector<FOREST::node_data_type>* s_data;
        static int *s_first, *s_last, *s_head, *s_size;
        static CDB_RE_ROUTING* s_routing;
        s_data = &data, s_first = &first, s_last = &last, s_head = &head, s_size = &size, s_routing = &damaged;
        void* p = nullptr;
        writer.run(
            [](PDB_BASE_SEGMENT& segment, void*&) {
                cdb_re_routing_pdb_xfr_forest(segment.as<SEG>(), cdb_re_routing_state(*s_routing).m_forest, *s_data,
                                              *s_first, *s_last, *s_head, *s_size);
            },
            p);
        const std::vector<std::uint8_t> stream = writer.take_payload();
        FOREST forest;
        // The stream holds a forest alone, without the store around it, so it is read into a
        // forest. The flag must be false here because the stream was written without transfer
        // kinds.
        const std::string text = pdb_error_of([&] { read_into(forest, stream, false); });
        EXPECT_NE(text.find("the routing forest read does not hold together"), std::string::npos) << text;
        EXPECT_NE(text.find("is corrupt"), std::string::npos) << text;
    }
}

// Archive files cut or flipped fail the file's checks; raw streams cut at
// every byte or with a bit flipped at every byte are refused with a message
// or read into a store whose forest holds together.
TEST_F(CdbReRoutingPdb, damaged_archives_of_a_store_are_refused_without_a_crash) {
    auto* routing = new CDB_RE_ROUTING;
    build_store(*routing);
    PDB_ARCHIVE archive;
    archive.open(base().c_str());
    pdb_write_ptr(archive, "", ".cdb", ROUTING_XFR, &routing, 32768, 3, CLW_COMPRESSION_LZMA);
    // The bytes of the file are taken after the write, as the intact copy from which the damaged
    // ones are made.
    const std::vector<std::uint8_t> good = file_bytes(base() + ".cdb");
    const std::size_t n = good.size();
    expect_files_refused(archive, ".cdb", ROUTING_XFR, routing, base() + ".cdb",
                         damaged_copies(good, {0, 20, n / 2, n - 1}, {0, 12, n / 3, n / 2, n - 1}));
    archive.close();

    for (const bool kinds : {true, false}) {
        SCOPED_TRACE(kinds ? "with transfer kinds" : "without transfer kinds");
        const std::vector<std::uint8_t> stream = write_stream(ROUTING_XFR, routing, kinds);
        // The loop stops short of the full length, since the complete stream would be read without
        // an error and each cut must give one.
        for (std::size_t keep = 0; keep < stream.size(); ++keep) {
            const std::vector<std::uint8_t> cut(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(keep));
            const std::string text = pdb_error_of([&] { read_stream<CDB_RE_ROUTING>(ROUTING_XFR, cut, kinds); });
            EXPECT_NE(text.find("is corrupt"), std::string::npos) << "cut at " << keep << ": " << text;
        }
        for (std::size_t at = 0; at < stream.size(); ++at) {
            // Flipping bit 0 changes a byte by 1 and flipping bit 6 changes it by 64, so a link or
            // count is tried slightly wrong and far off.
            for (const unsigned bit : {0u, 6u}) {
                std::vector<std::uint8_t> flipped = stream;
                flipped[at] ^= static_cast<std::uint8_t>(1u << bit);
                std::unique_ptr<CDB_RE_ROUTING> copy;
                const std::string text =
                    pdb_error_if_any([&] { copy = read_stream<CDB_RE_ROUTING>(ROUTING_XFR, flipped, kinds); });
                if (!text.empty()) {
                    EXPECT_NE(text.find("is corrupt"), std::string::npos) << "flip at " << at << ": " << text;
                    continue;
                }
                // Read: the whole forest can be walked from its roots.
                ASSERT_NE(copy, nullptr);
                // A walk from the roots must meet exactly as many nodes as the store counts as
                // live. A lost subtree would give fewer, and a circle would run up to one more
                // visit than there are records.
                EXPECT_EQ(count_reachable(cdb_re_routing_state(*copy).m_forest), copy->get_forest().num_nodes())
                    << "flip at " << at;
            }
        }
    }
    delete routing;
}

}  // namespace
