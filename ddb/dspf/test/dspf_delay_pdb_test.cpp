// Persistence of the routing-delay classes: the registered entries in the
// table's order, their allocation, the abstract entries, the stored forms
// (nested maps, sparse-vector pages, the optional pair set) and the refusal
// of repeated keys and set elements.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ddb/dspf/dspf_delay.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_pin_to_pin_data.h"
#include "ddb/dspf/dspf_port_name_translator.h"
#include "ddb/dspf/dspf_re_reduced_graph.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/dspf_route_info_parameters.h"
#include "kgl/kgl_null_data.h"
#include "ktl/ktl_sparse_vector_pdb.h"
#include "platform/dygr/dygr_place_records.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym_path.h"
#include "platform/kspc/kspc_values.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

// Binds the module name once, so each check below passes just a statement and the message text it
// must raise.
#define DSPF_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "DSPF", text)

using SEG = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;
using SPARSE = KTL_SPARSE_VECTOR<unsigned int, 8u>;
// Base of the gids used here. Only its top bit is set, so M and the small offsets added to it
// exceed the largest signed 32-bit value; storing or comparing a gid as signed would show up in
// these tests.
constexpr unsigned M = 0x80000000u;

// This library's entry of a class (the private one for records of other services).
template <class T>
const PDB_THUNK_INFO* dspf_entry() {
    // A class name can have several entries, one per registering module, so the module text picks
    // the right one.
    for (const PDB_THUNK_INFO* entry : pdb_find_thunks(typeid(T).name())) {
        if (std::strcmp(entry->get_module(), "DSPF") == 0) return entry;
    }
    // Null means no DSPF entry exists for the class; callers that dereference the result must
    // check it first.
    return nullptr;
}

TEST(DspfDelayPdb, entries_carry_their_table_rows) {
    using ROW = PDB_ENTRY_ROW;
// The name is stringized as spelled in the table, qualifiers included, and sizeof follows the
// current class layout, so a changed member needs no edit here.
#define ROW(CLASS, ID, VIRTUAL) \
    { #CLASS, dspf_entry < CLASS>(), nullptr, ID, VIRTUAL, sizeof(CLASS) }
// Sets the extra last flag that ROW leaves at its default. An alias is stringized as the alias
// itself, so the sparse vector's row is named SPARSE.
#define TEMPLATE_ROW(CLASS, ID) \
    { #CLASS, dspf_entry < CLASS>(), nullptr, ID, false, sizeof(CLASS), true }
    // The ids are not unique: DYGR_PLACE_BLOCK, KGL::NULL_DATA and KGL::NULL_COORD share
    // 0x813C9DC5, and the two virtual rows share 0x3C71AAA7. An id alone therefore cannot identify
    // a class.
    const ROW rows[] = {
        ROW(DSPF_DELAY, 0x2567EAA0u, false),
        ROW(DSPF_DELAY_SCALE_FACTOR, 0x8EFB34A6u, false),
        ROW(DSPF_SIGMA_FACTOR, 0xAAA3E2A6u, false),
        ROW(DYGR_PLACE_BLOCK_PDB, 0x322012AFu, false),
        ROW(DYGR_RECTANGLE, 0xF6335E3Cu, false),
        ROW(DYGR_PLACE_BLOCK, 0x813C9DC5u, false),
        ROW(DYGR_PLACE_INFO, 0x3C71AAA7u, true),
        ROW(DYGR_BACK_BIAS_REGION_INFO, 0x512D2CBFu, false),
        ROW(KSPC_WAVE_POINT, 0xFB6686E9u, false),
        ROW(KSPC_DELAY_SLEW, 0x9CA80E86u, false),
        ROW(KSPC_SCALE_FACTOR, 0xF969621Au, false),
        ROW(DSPF_ROUTE_INFO_PARAMETERS, 0xA8E0D06Au, false),
        ROW(DSPF_ROUTE_INFO_MANAGER, 0xECE18BEDu, false),
        ROW(KSYM_PATH, 0x9968C9D1u, false),
        ROW(DSPF_DELAY_CORNER_MANAGER, 0x7523203Au, false),
        ROW(KGL::NULL_DATA, 0x813C9DC5u, false),
        ROW(KGL::NULL_COORD, 0x813C9DC5u, false),
        ROW(DYGR_ROUTE_INFO, 0x3C71AAA7u, true),
        ROW(DSPF_LINKER_TABLE, 0x75F7F214u, false),
        ROW(DSPF_DELAY_INFO_COMMON, 0x2B3F5781u, false),
        ROW(DSPF_DELAY_INFO, 0x98EFD800u, false),
        ROW(DSPF_RE_REDUCED_GRAPH::CIRCUIT, 0x5A33FEF7u, false),
        ROW(DSPF_RE_REDUCED_GRAPH::NODE, 0xBF6F3F9Bu, false),
        ROW(DSPF_RE_REDUCED_GRAPH, 0xABE35E16u, false),
        ROW(DSPF_PIN_TO_PIN_DATA, 0xCF6CE9D4u, false),
        ROW(DSPF_PORT_NAME_TRANSLATOR, 0x7AEFF005u, false),
    };
    // The template entries are checked in a second call because they are expected under a
    // different source path.
    pdb_expect_entry_rows(rows, "DSPF", "ddb/dspf/ddb_dspf__pdb");
    const ROW template_rows[] = {
        TEMPLATE_ROW(DSPF_PHYSICAL_ID, 0x86BAC609u),
        TEMPLATE_ROW(SPARSE, 0x28F399C1u),
        TEMPLATE_ROW(SPARSE::PAGE, 0x73A08BB9u),
    };
    pdb_expect_entry_rows(template_rows, "DSPF", "h/ddb_dspf__pdb");
#undef ROW
#undef TEMPLATE_ROW
    // The template entries are the classes' own, built once.
    EXPECT_EQ(dspf_entry<SPARSE>(), &SPARSE::s_thunk);
    // Counts the entries of all modules, so a second registration of the same instantiation would
    // fail here even if it were identical.
    EXPECT_EQ(pdb_find_thunks(typeid(SPARSE::PAGE).name()).size(), 1u);
    EXPECT_EQ(pdb_find_thunks(typeid(DSPF_PHYSICAL_ID).name()).size(), 1u);
}

TEST(DspfDelayPdb, arrays_and_abstract_entries) {
    // A class with a destructor keeps its count before the objects; n = 0 is a valid address.
    for (const unsigned n : {0u, 3u}) {
        SCOPED_TRACE(n);
        // The entry returns an untyped address; the cast is valid because the entry belongs to
        // exactly this class.
        auto* tables = static_cast<DSPF_DELAY_INFO*>(DSPF_DELAY_INFO::s_thunk.allocate_array(n, nullptr));
        ASSERT_NE(tables, nullptr);
        std::uint64_t count = 0;
        // The count sits in the 8 bytes just before the first object: 3 for n = 3, and 0 must be
        // written as well. delete[] later reads it to know how many destructors to run.
        std::memcpy(&count, reinterpret_cast<const char*>(tables) - 8, 8);
        EXPECT_EQ(count, n);
        // Shows that the constructor ran for each element, since a new DSPF_DELAY_INFO already
        // holds one delay vector.
        for (unsigned i = 0; i < n; ++i) EXPECT_EQ(tables[i].m_unique_dspf_delay_vectors.size(), 1u);
        // Releasing with plain delete[] requires the entry to have allocated in the layout of an
        // ordinary array new.
        delete[] tables;
        auto* delays = static_cast<DSPF_DELAY*>(DSPF_DELAY::s_thunk.allocate_array(n, nullptr));
        ASSERT_NE(delays, nullptr);
        // A default-constructed delay is autofilled, so this tells constructed elements from raw
        // memory.
        for (unsigned i = 0; i < n; ++i) EXPECT_TRUE(delays[i].is_autofilled());
        delete[] delays;
    }
    for (const PDB_THUNK_INFO* entry : {dspf_entry<DYGR_ROUTE_INFO>(), dspf_entry<DYGR_PLACE_INFO>()}) {
        // Leaves the test on a missing entry, which also protects the later use of the
        // DYGR_PLACE_INFO entry after the loop.
        ASSERT_NE(entry, nullptr);
        // Eight bytes are enough because construct must raise its error before it builds anything
        // in the storage.
        alignas(16) char storage[8] = {};
        // The three refusals differ only in the end of the message (nothing, 2 or 3), which tells
        // which of the calls was made.
        DSPF_EXPECT_INTERNAL_ERROR(entry->allocate(nullptr), "Class was declared abstract, but it is not.\n");
        DSPF_EXPECT_INTERNAL_ERROR(entry->allocate_array(2, nullptr),
                                   "Class was declared abstract, but it is not 2.\n");
        DSPF_EXPECT_INTERNAL_ERROR(entry->construct(storage), "Class was declared abstract, but it is not 3.\n");
    }
    DYGR_DIE_INFO die;
    const PDB_THUNK_INFO* place = dspf_entry<DYGR_PLACE_INFO>();
    // An abstract entry cannot create objects but still serves existing ones: it passes the
    // address through unchanged and finds an entry for the object behind it.
    EXPECT_EQ(place->this_ptr(die.get_place_info()), die.get_place_info());
    EXPECT_NE(place->virtual_thunk(die.get_place_info()), nullptr);
}

// Writes and reads the value once without and once with kinds, using the same setting on both
// sides. The second read lands in a target already filled by the first, so a reader that appends
// instead of replacing leaves doubled contents. Nothing is compared here; the callers check the
// target afterwards.
template <class T>
void round_trip(T& source, T& target) {
    for (const bool kinds : {false, true})
        pdb_read_value<SEG>(target, pdb_write_value<SEG>(source, kinds, "trd"), kinds, "trd");
}

// Three-level maps, an outer key with an empty inner map, factor records.
TEST(DspfDelayPdb, corner_manager_maps_nest) {
    DSPF_DELAY_CORNER_MANAGER manager;
    manager.m_velmora_corner_to_ice_corners["c1"]["XTALK"] = "slow";
    // Indexing without assigning creates the key with an empty inner map, the case a reader could
    // easily drop.
    manager.m_velmora_corner_to_ice_corners["empty"];
    manager.m_velmora_corner_to_scale_factor_ids_by_dev_elem["c1"]["XTALK"][DEV_ELEMENT_H_WIRE] = "f1";
    // Only the first and last of the sixteen factors differ from 1, so a shifted or shortened
    // transfer shows at the ends.
    manager.m_velmora_corner_to_scale_factors_by_dev_elem["c1"]["CLOCKS"][DEV_ELEMENT_V_WIRE] =
        DSPF_DELAY_SCALE_FACTOR(2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3);
    manager.m_sigma_factors["s"] = DSPF_SIGMA_FACTOR(0.5f, 2.0f);
    manager.m_scale_factor_id_to_class["f1"] = TRD_SCALE_CLASS_DEV_ELEM;
    manager.m_scale_factor_id_to_dev_elem["f1"] = DEV_ELEMENT_H_WIRE;
    manager.m_sigma_factor_id_to_class["s"] = TRD_SIGMA_CLASS_SPATIAL;
    DSPF_DELAY_CORNER_MANAGER copy;
    // The source has no scale factors, so this key survives unless reading an empty map clears the
    // target.
    copy.m_scale_factors["stale"];
    round_trip(manager, copy);
    EXPECT_TRUE(copy.m_scale_factors.empty());
    EXPECT_EQ(copy.m_velmora_corner_to_ice_corners["c1"]["XTALK"], "slow");
    // The key must be looked up with find first: operator[] on the next line would insert a
    // missing key and hide its loss.
    ASSERT_NE(copy.m_velmora_corner_to_ice_corners.find("empty"), copy.m_velmora_corner_to_ice_corners.end());
    EXPECT_TRUE(copy.m_velmora_corner_to_ice_corners["empty"].empty());
    EXPECT_EQ(copy.m_velmora_corner_to_scale_factor_ids_by_dev_elem["c1"]["XTALK"][DEV_ELEMENT_H_WIRE], "f1");
    const DSPF_DELAY_SCALE_FACTOR& f =
        copy.m_velmora_corner_to_scale_factors_by_dev_elem["c1"]["CLOCKS"][DEV_ELEMENT_V_WIRE];
    EXPECT_EQ(f.m_max_rise_cell_scale, 2);
    EXPECT_EQ(f.m_min_fall_cap_scale, 3);
    EXPECT_EQ(copy.m_sigma_factors["s"].get_num_sigma(), 2.0f);
    EXPECT_EQ(copy.m_scale_factor_id_to_class["f1"], TRD_SCALE_CLASS_DEV_ELEM);
    EXPECT_EQ(copy.m_scale_factor_id_to_dev_elem["f1"], DEV_ELEMENT_H_WIRE);
    EXPECT_EQ(copy.m_sigma_factor_id_to_class["s"], TRD_SIGMA_CLASS_SPATIAL);
}

// Pages with null slots between them; the pages read back are the vector's own.
TEST(DspfDelayPdb, sparse_vector_keeps_its_pages_and_empty_slots) {
    DSPF_LINKER_TABLE table;
    table.m_min_gid = M;
    table.m_max_gid = M + 999;
    // The gid range is inclusive, so M to M + 999 needs exactly 1000 entries.
    table.m_sparse_table.resize(1000);
    // An entry that was never set reads as 0xFFFFFFFF, even where no page exists.
    EXPECT_EQ(table.m_sparse_table.get(299), 0xFFFFFFFFu);
    // Storing the empty value where there is no page changes nothing and must not allocate one.
    table.m_sparse_table.set(257, 0xFFFFFFFFu);
    EXPECT_EQ(table.m_sparse_table.page_count(), 0u);
    // A page covers 256 entries, so index 257 creates page 1 and index 999 creates page 3.
    table.m_sparse_table.set(257, 7);
    table.m_sparse_table.set(999, 9);
    // Index 256 shares page 1 with 257, so a new page must start out filled with the empty value
    // and not with zeros.
    EXPECT_EQ(table.m_sparse_table.get(256), 0xFFFFFFFFu);
    DSPF_EXPECT_INTERNAL_ERROR(table.m_sparse_table.get(1000), "index 1000 is not valid (size=1000)");
    DSPF_EXPECT_INTERNAL_ERROR(table.m_sparse_table.set(1000, 1), "index 1000 is not valid (size=1000)");
    table.m_max_physid = DSPF_PHYSICAL_ID(9);
    table.m_has_expected_gid_data = true;

    DSPF_LINKER_TABLE copy;
    round_trip(table, copy);
    EXPECT_EQ(copy.m_sparse_table.size(), 1000u);
    // 1000 entries need four pages of 256, the last one partly used. Pages 0 and 2 were never
    // written and must come back as null slots, keeping pages 1 and 3 in place.
    ASSERT_EQ(copy.m_sparse_table.m_pages.size(), 4u);
    EXPECT_EQ(copy.m_sparse_table.m_pages[0], nullptr);
    EXPECT_EQ(copy.m_sparse_table.m_pages[2], nullptr);
    // lookup takes a gid and not an index: M + 257 less the stored minimum M gives entry 257.
    EXPECT_EQ(copy.lookup(M + 257), 7u);
    EXPECT_EQ(copy.lookup(M + 999), 9u);
    // M + 5 falls into the null page 0, so the lookup must yield the empty value without touching
    // a page.
    EXPECT_EQ(copy.lookup(M + 5), 0xFFFFFFFFu);
    EXPECT_EQ(copy.m_max_physid, DSPF_PHYSICAL_ID(9));
    EXPECT_TRUE(copy.m_has_expected_gid_data);

    // A sparse form that does not cover its gid range is refused.
    table.m_max_gid = M + 1000;
    const std::vector<std::uint8_t> short_table = pdb_write_root<SEG>(&table, false, "trd");
    EXPECT_NE(pdb_error_of([&] {
                  pdb_read_root<SEG, DSPF_LINKER_TABLE>(short_table, false, "trd");
              }).find("holds 1000 entries"),
              std::string::npos);

    DSPF_LINKER_TABLE empty;
    DSPF_LINKER_TABLE empty_copy;
    // A table that was never filled has no pages and an invalid physical id, and both states must
    // survive storage.
    round_trip(empty, empty_copy);
    EXPECT_TRUE(empty_copy.is_empty());
    EXPECT_FALSE(empty_copy.m_max_physid.valid());
    EXPECT_EQ(empty_copy.m_lookup_by_node.m_x_start, 0u);
}

TEST(DspfDelayPdb, optional_partial_slew_set_and_common_members) {
    DSPF_DELAY_INFO_COMMON common;
    common.m_mode = DSPF_DATA_MODE_CLOCKS;
    common.m_mode_valid = true;
    common.m_min_gid = M;
    common.m_max_gid = M + 3;
    common.m_invalid_arcs[M] = {M + 1, M + 2};
    common.m_dev_elems_included.resize(8);
    common.m_dev_elems_included.set(7);
    common.m_linker_signature = "sig";
    common.m_random_corner_name = "slow";
    DSPF_DELAY_INFO_COMMON copy;
    // The source has no set, so the reader must reset this pointer to null and not leave the old
    // set in place.
    copy.m_partial_slew_arcs = std::make_unique<DSPF_GID_PAIR_SET>();
    round_trip(common, copy);
    EXPECT_EQ(copy.m_partial_slew_arcs, nullptr);
    // assert_equal raises an internal error on a mismatch, so simply returning is the success
    // case.
    common.assert_equal(copy);

    DSPF_GID_PAIR_SET arcs;
    arcs.insert({M, M + 1});
    // The pairs are ordered: (M, M + 1) and (M + 1, M) are two elements, hence the expected size
    // of 2.
    arcs.insert({M + 1, M});
    common.set_partial_slew_arcs(arcs);
    round_trip(common, copy);
    ASSERT_NE(copy.m_partial_slew_arcs, nullptr);
    EXPECT_EQ(copy.m_partial_slew_arcs->size(), 2u);
    common.assert_equal(copy);
    copy.m_random_corner_name = "fast";
    // The random corner name takes no part in the comparison, so the changed name must not raise
    // an error.
    common.assert_equal(copy);
    // Holds the same two gids in reverse order; the comparison depends on the order within the
    // vector.
    copy.m_invalid_arcs[M] = {M + 2, M + 1};
    DSPF_EXPECT_INTERNAL_ERROR(common.assert_equal(copy), "common data mismatch: m_invalid_arcs");
}

// Stored data that repeats a map key or a set element is refused.
struct REPEATS {
    // Chooses the layout to write: pairs in groups of their own for the set, or keys each followed
    // by a vector for the map.
    bool m_set = false;
    void operator<<(SEG& segment) {
        std::uint32_t count = 2;
        // The stream promises two elements; the readers later compare this number with what their
        // container really holds.
        segment.xfr_enum32(&count);
        segment.begin_group();
        // Both passes write the same values, so the second element repeats the first.
        for (int i = 0; i < 2; ++i) {
            unsigned first = M;
            unsigned second = M + 1;
            if (m_set) {
                segment.begin_group();
                segment.xfr_int32(&first);
                segment.xfr_int32(&second);
                segment.end_group();
            } else {
                segment.xfr_int32(&first);
                std::vector<unsigned> value{second};
                value << segment;
            }
        }
        segment.end_group();
    }
};
// Reads through the real map transfer, so the stream written by REPEATS must match that layout up
// to the repeated key.
struct MAP_READER {
    KTL_HASH_LITE<unsigned, std::vector<unsigned>> m_map;
    void operator<<(SEG& segment) { m_map << segment; }
};
struct SET_READER {
    DSPF_GID_PAIR_SET m_set;
    // Uses the library's own pair-set transfer, since its check is what the test is after.
    void operator<<(SEG& segment) { dspf_xfr_pair_set(segment, m_set); }
};

TEST(DspfDelayPdb, repeated_keys_and_set_elements_are_refused) {
    for (const bool kinds : {false, true}) {
        REPEATS map_stream{false};
        MAP_READER map;
        // Two elements are announced but the repeated key leaves one in the map, so the size check
        // compares 2 with 1 and fails.
        EXPECT_NE(pdb_error_of([&] {
                      pdb_read_value<SEG>(map, pdb_write_value<SEG>(map_stream, kinds, "trd"), kinds, "trd");
                  }).find("size == (UINT)_hash_map.size()"),
                  std::string::npos);
        REPEATS set_stream{true};
        SET_READER set;
        // The same count check guards the set: the second identical pair adds nothing, leaving one
        // element against a count of 2.
        EXPECT_NE(pdb_error_of([&] {
                      pdb_read_value<SEG>(set, pdb_write_value<SEG>(set_stream, kinds, "trd"), kinds, "trd");
                  }).find("size == (UINT)_hash_set.size()"),
                  std::string::npos);
    }
}

TEST(DspfDelayPdb, value_records_round_trip) {
    DSPF_DELAY delay(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, CDB_NEG_UNATE, true);
    // Added before storing so that the round trip also covers a record in its crosstalk state.
    delay.add_xtalk_impact(1, 2, 3, 4, 5, 6, 7, 8);
    DSPF_DELAY delay_copy;
    round_trip(delay, delay_copy);
    EXPECT_EQ(delay_copy, delay);
    DSPF_PHYSICAL_ID invalid;
    // Starts out valid, so the test fails if reading an invalid id leaves the target untouched.
    DSPF_PHYSICAL_ID invalid_copy(3);
    round_trip(invalid, invalid_copy);
    EXPECT_FALSE(invalid_copy.valid());
    DSPF_PIN_TO_PIN_DATA pins;
    // The negative member checks that the sign survives the transfer.
    pins.m_pin_pair_vector = {{1, -2}, {3, 4}};
    pins.m_pin_to_pin_delays = {7, 8};
    DSPF_PIN_TO_PIN_DATA pins_copy;
    round_trip(pins, pins_copy);
    EXPECT_EQ(pins_copy.m_pin_pair_vector, pins.m_pin_pair_vector);
    EXPECT_EQ(pins_copy.m_pin_to_pin_delays, pins.m_pin_to_pin_delays);
}

}  // namespace
