// Tests of the segment: object graphs written to a stream and read back,
// object identity, the collection forms, extensions, and what a reader refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/pdb/test/pdb_test_samples.h"

using namespace PDB_SAMPLES;

namespace PDB_SEGMENT_TEST {

// One member of each collection form, and what the segment's fields held
// after the first collection.
struct LISTS : PDB_OBJECT {
    std::vector<std::string> m_words;
    std::list<NODE*> m_nodes;  // owned
    std::map<unsigned, unsigned> m_map;
    std::vector<std::uint32_t> m_values;
    int m_index_after = 99;
    std::string m_name_after;

    LISTS() = default;
    LISTS(const LISTS&) = delete;
    LISTS& operator=(const LISTS&) = delete;
    ~LISTS() {
        for (NODE* n : m_nodes) delete n;
    }
    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_words);
        m_index_after = segment.m_element_index;
        m_name_after = segment.m_member_name;
        PDB_XFR_MEMBER(segment, m_nodes);
        PDB_XFR_MEMBER(segment, m_map);
        PDB_XFR_MEMBER(segment, m_values);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<LISTS> s_thunk;
};
const PDB_CLASS_THUNK<LISTS> LISTS::s_thunk(&LISTS::s_thunk, 0x11575001u, false, false, typeid(LISTS), sizeof(LISTS),
                                            "PDB_TEST", "pdb/test/pdb_segment_test", __LINE__);

// Two owned references, to one container or two.
struct TWICE : PDB_OBJECT {
    WEIGHTS* m_a = nullptr;
    WEIGHTS* m_b = nullptr;

    TWICE() = default;
    TWICE(const TWICE&) = delete;
    TWICE& operator=(const TWICE&) = delete;
    ~TWICE() {
        if (m_b != m_a) delete m_b;
        delete m_a;
    }
    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("m_a", __LINE__);
        segment.xfr_owned_ptr(m_a, WEIGHTS_THUNK::s_thunk);
        segment.set_member("m_b", __LINE__);
        segment.xfr_owned_ptr(m_b, WEIGHTS_THUNK::s_thunk);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<TWICE> s_thunk;
};
const PDB_CLASS_THUNK<TWICE> TWICE::s_thunk(&TWICE::s_thunk, 0x7A1CE001u, false, false, typeid(TWICE), sizeof(TWICE),
                                            "PDB_TEST", "pdb/test/pdb_segment_test", __LINE__);

// A record whose reader can be told to read its members in the wrong order.
struct ORDERED : PDB_OBJECT {
    static inline bool s_read_swapped = false;
    std::int32_t m_count = 0;
    std::string m_name;

    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        if (segment.is_reading() && s_read_swapped) {
            PDB_XFR_MEMBER(segment, m_name);
            PDB_XFR_MEMBER(segment, m_count);
        } else {
            PDB_XFR_MEMBER(segment, m_count);
            PDB_XFR_MEMBER(segment, m_name);
        }
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<ORDERED> s_thunk;
};
const PDB_CLASS_THUNK<ORDERED> ORDERED::s_thunk(&ORDERED::s_thunk, 0x0DE4ED01u, false, false, typeid(ORDERED),
                                                sizeof(ORDERED), "PDB_TEST", "pdb/test/pdb_segment_test", __LINE__);

// A record stored member by member by name: written through PDB_XFR_MEMBER,
// read back (when s_read_by_hand is set) through the calls the macro stands
// for, so that an archive recording transfer kinds shows each call it chose.
struct BY_NAME : PDB_OBJECT {
    enum class MODE : std::uint8_t { OFF, ON };
    static inline bool s_read_by_hand = false;
    std::int16_t m_short = 0;
    std::uint64_t m_wide = 0;
    MODE m_mode = MODE::OFF;
    COLOUR m_colour = COLOUR::RED;
    float m_ratio = 0;
    double m_weight = 0;
    bool m_flag = false;
    std::string m_name;
    BY_NAME* m_self = nullptr;
    std::string m_name_after;

    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        if (segment.is_reading() && s_read_by_hand) {
            segment.xfr_int16(&m_short);
            segment.xfr_int64(&m_wide);
            segment.xfr_enum8(&m_mode);
            segment.xfr_enum16(&m_colour);
            segment.xfr_float(&m_ratio);
            segment.xfr_double(&m_weight);
            segment.xfr_bool(&m_flag);
            m_name << segment;
            segment.xfr_ptr(m_self, s_thunk);
        } else {
            PDB_XFR_MEMBER(segment, m_short);
            PDB_XFR_MEMBER(segment, m_wide);
            PDB_XFR_MEMBER(segment, m_mode);
            PDB_XFR_MEMBER(segment, m_colour);
            PDB_XFR_MEMBER(segment, m_ratio);
            PDB_XFR_MEMBER(segment, m_weight);
            PDB_XFR_MEMBER(segment, m_flag);
            PDB_XFR_MEMBER(segment, m_name);
            PDB_XFR_MEMBER(segment.segment(), m_self);
            m_name_after = segment.m_member_name;
        }
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<BY_NAME> s_thunk;
};
const PDB_CLASS_THUNK<BY_NAME> BY_NAME::s_thunk(&BY_NAME::s_thunk, 0xB7A3E001u, false, false, typeid(BY_NAME),
                                                sizeof(BY_NAME), "PDB_TEST", "pdb/test/pdb_segment_test", __LINE__);

// An extension that keeps one value per object in bulk, as the trait archive
// does: objects are only collected while their records pass; after the last
// record, finalise writes (or reads back) every value.
struct BULK_ITEM;
struct BULK_VALUES : PDB_USER_CLASS_INFO_BASE {
    static inline int s_finalised = 0;
    static inline int s_destroyed_unfinalised = 0;
    static inline std::size_t s_objects_at_finalise = 0;

    explicit BULK_VALUES(PDB_BASE_SEGMENT& segment) : m_segment(segment) {}
    ~BULK_VALUES() override {
        if (!m_finalised) ++s_destroyed_unfinalised;
    }
    void finalise() override;

    PDB_BASE_SEGMENT& m_segment;
    std::vector<BULK_ITEM*> m_items;
    bool m_finalised = false;
};

struct BULK_ITEM : PDB_OBJECT {
    std::int32_t m_bulk = 0;  // stored by the extension, not by the record
    BULK_ITEM* m_next = nullptr;

    BULK_ITEM() = default;
    BULK_ITEM(const BULK_ITEM&) = delete;
    BULK_ITEM& operator=(const BULK_ITEM&) = delete;
    ~BULK_ITEM() {
        // Owns the rest of the list; freed without recursion.
        while (m_next != nullptr) {
            BULK_ITEM* next = m_next->m_next;
            m_next->m_next = nullptr;
            delete m_next;
            m_next = next;
        }
    }
    void operator<<(SEGMENT& segment) {
        auto* values = static_cast<BULK_VALUES*>(segment.find_user_class_info(&s_thunk));
        if (values == nullptr) {
            values = new BULK_VALUES(segment);
            segment.attach_user_class_info(&s_thunk, values);
        }
        values->m_items.push_back(this);
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_next);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<BULK_ITEM> s_thunk;
};
const PDB_CLASS_THUNK<BULK_ITEM> BULK_ITEM::s_thunk(&BULK_ITEM::s_thunk, 0xB01C0001u, false, false, typeid(BULK_ITEM),
                                                    sizeof(BULK_ITEM), "PDB_TEST", "pdb/test/pdb_segment_test",
                                                    __LINE__);

void BULK_VALUES::finalise() {
    ++s_finalised;
    s_objects_at_finalise = m_segment.segment().get_object_count();
    std::uint32_t count = static_cast<std::uint32_t>(m_items.size());
    m_segment.set_member("count", __LINE__);
    m_segment.xfr_enum32(&count);
    if (count != m_items.size()) pdb_internal_error("%u bulk values for %zu objects", count, m_items.size());
    for (BULK_ITEM* item : m_items) {
        m_segment.set_member("value", __LINE__);
        m_segment.xfr_int32(&item->m_bulk);
    }
    m_finalised = true;
}

BULK_ITEM* make_bulk_list(int n) {
    auto* head = new BULK_ITEM;
    head->m_bulk = 100;
    BULK_ITEM* last = head;
    for (int i = 1; i < n; ++i) {
        last->m_next = new BULK_ITEM;
        last = last->m_next;
        last->m_bulk = 100 + i;
    }
    return head;
}

// Reads a stream whose root is of the class `t_root`, and releases the root.
thread_local const PDB_THUNK_INFO* t_root = nullptr;
void read_root(const std::vector<std::uint8_t>& bytes, const PDB_THUNK_INFO& root) {
    t_root = &root;
    PDB_SEGMENT reader(bytes.data(), bytes.size(), false, nullptr, "sample");
    void* p = nullptr;
    reader.run([](PDB_BASE_SEGMENT& segment, void*& pointer) { segment.xfr_ptr(pointer, *t_root); }, p);
    root.release(p);
}

// A stream built by hand in the documented encoding (no transfer kinds).
struct STREAM {
    std::vector<std::uint8_t> bytes;

    STREAM& u8(std::uint8_t v) {
        bytes.push_back(v);
        return *this;
    }
    STREAM& u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
        return *this;
    }
    STREAM& text(const std::string& t) {
        bytes.insert(bytes.end(), t.begin(), t.end());
        return *this;
    }
    // The first reference to an object of a class met for the first time.
    STREAM& new_object(std::uint32_t number, std::uint32_t class_number, const PDB_THUNK_INFO& thunk) {
        const std::string name = thunk.get_type_name();
        return u32(number).u32(class_number).u32(thunk.get_class_id()).u32(std::uint32_t(name.size())).text(name);
    }
    STREAM& record() { return u8(PDB_XFR_BEGIN_OBJECT); }
    STREAM& end() { return u8(PDB_XFR_END_OF_STREAM); }
};

// ---------------------------------------------------------------- round trips

class PdbSegmentRoundTrip : public ::testing::TestWithParam<bool> {};

// Every transfer kind, every collection form, owned and shared references,
// a base part away from the object's start, and a cycle back to the root.
TEST_P(PdbSegmentRoundTrip, a_scene_comes_back_whole) {
    const bool kinds = GetParam();
    std::unique_ptr<SCENE> scene(make_scene());
    std::unique_ptr<SCENE> copy(read_stream<SCENE>(write_stream(scene.get(), kinds), kinds));
    ASSERT_NE(copy, nullptr);
    expect_same_scene(*scene, *copy);
}

TEST_P(PdbSegmentRoundTrip, null_links_and_empty_collections_stay_so) {
    const bool kinds = GetParam();
    SCENE scene;
    delete scene.m_tags;
    scene.m_tags = nullptr;
    std::unique_ptr<SCENE> copy(read_stream<SCENE>(write_stream(&scene, kinds), kinds));
    EXPECT_EQ(copy->m_tags, nullptr);  // the container its constructor made was replaced (and released)
    EXPECT_EQ(copy->m_weights, nullptr);
    EXPECT_TRUE(copy->m_shapes.empty() && copy->m_names.empty() && copy->m_rows.empty());
    EXPECT_EQ(copy->m_title, nullptr);
    EXPECT_EQ(copy->m_corner_count, 0u);
    EXPECT_NE(copy->m_corners, nullptr);  // an array of no elements is still an array
    EXPECT_EQ(copy->m_model, nullptr);
    EXPECT_EQ(copy->m_self, nullptr);
}

INSTANTIATE_TEST_SUITE_P(TransferKinds, PdbSegmentRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "recorded" : "not_recorded"; });

// A recursive writer or reader would need far more than a thread's stack.
TEST(PdbSegment, a_million_long_chain_needs_no_recursion) {
    constexpr std::size_t LENGTH = 1000000;
    std::unique_ptr<CHAIN> chain(CHAIN::make(LENGTH));
    std::unique_ptr<CHAIN> copy(read_stream<CHAIN>(write_stream(chain.get(), false), false));
    ASSERT_EQ(copy->m_length, LENGTH);
    std::size_t n = 0;
    for (const NODE* node = copy->m_head; node != nullptr; node = node->m_next, ++n) {
        if (node->m_value != static_cast<std::int32_t>(n)) {
            ADD_FAILURE() << "node " << n << " holds " << node->m_value;
            break;
        }
    }
    EXPECT_EQ(n, LENGTH);
}

TEST(PdbSegment, objects_from_a_chunk_allocator) {
    std::unique_ptr<CHAIN> chain(CHAIN::make(100));
    MEM_UTILS_CHUNK_ALLOC chunks;
    CHAIN* copy = read_stream<CHAIN>(write_stream(chain.get(), true), true, &chunks);
    EXPECT_EQ(copy->m_head->m_next->m_next->m_value, 2);
    EXPECT_GE(chunks.get_bytes_allocated(), sizeof(CHAIN) + 100 * sizeof(NODE));
    // The storage is the allocator's: nothing is deleted object by object.
    copy->m_head = nullptr;
    copy->~CHAIN();
}

// Two classes share a class id; each object still comes back as its class.
TEST(PdbSegment, classes_that_share_an_id_stay_apart) {
    ASSERT_EQ(CIRCLE::s_thunk.get_class_id(), SQUARE::s_thunk.get_class_id());
    SCENE scene;
    scene.m_shapes = {new SQUARE, new CIRCLE, new SQUARE};
    std::unique_ptr<SCENE> copy(read_stream<SCENE>(write_stream(&scene, true), true));
    EXPECT_STREQ(copy->m_shapes[0]->kind(), "square");
    EXPECT_STREQ(copy->m_shapes[1]->kind(), "circle");
    EXPECT_STREQ(copy->m_shapes[2]->kind(), "square");
}

// The macro names each member as it is spelled and transfers it by the call
// of its type: a reader that makes those calls by hand reads what it wrote,
// kinds and all, and so does the macro itself.
TEST(PdbSegment, members_by_name_take_the_transfer_of_their_type) {
    BY_NAME record;
    record.m_short = -2;
    record.m_wide = 0x1234567890ull;
    record.m_mode = BY_NAME::MODE::ON;
    record.m_colour = COLOUR::BLUE;
    record.m_ratio = 0.5f;
    record.m_weight = -1.25;
    record.m_flag = true;
    record.m_name = "by name";
    record.m_self = &record;
    const std::vector<std::uint8_t> stream = write_stream(&record, true);
    EXPECT_EQ(record.m_name_after, "m_self");
    for (const bool by_hand : {true, false}) {
        BY_NAME::s_read_by_hand = by_hand;
        std::unique_ptr<BY_NAME> copy(read_stream<BY_NAME>(stream, true));
        BY_NAME::s_read_by_hand = false;
        EXPECT_EQ(copy->m_short, -2) << by_hand;
        EXPECT_EQ(copy->m_wide, 0x1234567890ull) << by_hand;
        EXPECT_EQ(copy->m_mode, BY_NAME::MODE::ON) << by_hand;
        EXPECT_EQ(copy->m_colour, COLOUR::BLUE) << by_hand;
        EXPECT_EQ(copy->m_ratio, 0.5f) << by_hand;
        EXPECT_EQ(copy->m_weight, -1.25) << by_hand;
        EXPECT_TRUE(copy->m_flag) << by_hand;
        EXPECT_EQ(copy->m_name, "by name") << by_hand;
        EXPECT_EQ(copy->m_self, copy.get()) << by_hand;
    }
}

TEST(PdbSegment, extensions_are_finalised_after_the_last_object) {
    std::unique_ptr<BULK_ITEM> list(make_bulk_list(5));
    BULK_VALUES::s_finalised = 0;
    const std::vector<std::uint8_t> stream = write_stream(list.get(), true);
    EXPECT_EQ(BULK_VALUES::s_finalised, 1);
    EXPECT_EQ(BULK_VALUES::s_objects_at_finalise, 5u);
    std::unique_ptr<BULK_ITEM> copy(read_stream<BULK_ITEM>(stream, true));
    EXPECT_EQ(BULK_VALUES::s_finalised, 2);
    int expected = 100;
    for (const BULK_ITEM* item = copy.get(); item != nullptr; item = item->m_next) EXPECT_EQ(item->m_bulk, expected++);
    EXPECT_EQ(expected, 105);

    // A read that fails in the bulk part destroys the extension unfinalised,
    // and releases the objects made.
    BULK_VALUES::s_destroyed_unfinalised = 0;
    std::vector<std::uint8_t> truncated(stream.begin(), stream.end() - 6);
    const std::string text = pdb_error_of([&] { delete read_stream<BULK_ITEM>(truncated, true); });
    EXPECT_NE(text.find("member \"value\""), std::string::npos) << text;
    EXPECT_EQ(BULK_VALUES::s_destroyed_unfinalised, 1);
}

// ---------------------------------------------------------------- collection forms

TEST(PdbCollections, reading_resizes_to_the_stored_count) {
    LISTS three;
    three.m_words = {"a", "b", "c"};
    three.m_nodes = {new NODE, new NODE};
    three.m_nodes.back()->m_value = 8;
    three.m_values = {1, 2, 3};
    const std::vector<std::uint8_t> stream = write_stream(&three, true);

    // Read into a record that holds more: the stored count wins.
    PDB_SEGMENT reader(stream.data(), stream.size(), true, nullptr, "lists");
    void* root = nullptr;
    reader.set_member("ptr", 0);
    reader.xfr_ptr(root, LISTS::s_thunk);  // the root's object, released by the unfinished segment
    LISTS five;
    five.m_words = {"v", "w", "x", "y", "z"};
    five.m_nodes = {nullptr, nullptr, nullptr, nullptr};
    five.m_values = {9, 9, 9, 9, 9};
    five << reader;
    EXPECT_EQ(five.m_words, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(five.m_values, (std::vector<std::uint32_t>{1, 2, 3}));
    ASSERT_EQ(five.m_nodes.size(), 2u);
    EXPECT_NE(five.m_nodes.front(), five.m_nodes.back());
    // After a collection the element index is -1; the last name is the element's.
    EXPECT_EQ(five.m_index_after, -1);
    EXPECT_EQ(five.m_name_after, "val");

    LISTS empty;
    std::unique_ptr<LISTS> copy(read_stream<LISTS>(write_stream(&empty, true), true));
    EXPECT_EQ(copy->m_name_after, "Val");  // an empty sequence still names its start
    EXPECT_EQ(copy->m_index_after, -1);
}

TEST(PdbCollections, plain_integers_are_one_raw_block) {
    LISTS lists;
    const std::size_t empty = write_stream(&lists, false).size();
    lists.m_values.assign(1000, 7);
    EXPECT_EQ(write_stream(&lists, false).size(), empty + 4000);
}

TEST(PdbCollections, a_map_key_given_twice_ends_the_read) {
    LISTS lists;
    lists.m_map = {{1, 10}, {2, 20}};
    std::vector<std::uint8_t> stream = write_stream(&lists, false);
    // The keys and values lie as 32-bit values: make the second key a 1.
    const std::uint8_t second[8] = {2, 0, 0, 0, 20, 0, 0, 0};
    const auto at = std::search(stream.begin(), stream.end(), second, second + 8);
    ASSERT_NE(at, stream.end());
    *at = 1;
    const std::string text = pdb_error_of([&] { delete read_stream<LISTS>(stream, false); });
    EXPECT_NE(text.find("size == (UINT)_map.size()"), std::string::npos) << text;
    EXPECT_NE(text.find("is corrupt"), std::string::npos) << text;
}

// The count limit is checked on the count alone, then the bytes left.
TEST(PdbCollections, the_count_limit_comes_first_and_allocates_nothing) {
    const std::vector<std::uint8_t> bytes(16);
    PDB_SEGMENT reader(bytes.data(), bytes.size(), false, nullptr, "limits");
    reader.set_member("Val", 7);
    const std::string at_limit = pdb_error_of([&] { reader.check_collection_size(0x3FFFFFFE, 1); });
    EXPECT_EQ(at_limit.find("PDB_MAX_COLLECTION_SIZE"), std::string::npos) << at_limit;
    EXPECT_NE(at_limit.find("1073741822 elements of at least 1 bytes each does not fit in the 16 bytes left"),
              std::string::npos)
        << at_limit;
    const std::string over = pdb_error_of([&] { reader.check_collection_size(0x3FFFFFFF, 1); });
    EXPECT_NE(over.find("size < PDB_MAX_COLLECTION_SIZE (member \"Val\", line 7"), std::string::npos) << over;
    reader.check_collection_size(16, 1);
    reader.check_collection_size(4, 4);
    EXPECT_NE(pdb_error_of([&] { reader.check_collection_size(5, 4); }).find("does not fit"), std::string::npos);

    PDB_SEGMENT writer(false, "limits");
    writer.check_collection_size(0x3FFFFFFE, 1);
    const std::string writing = pdb_error_of([&] { writer.check_collection_size(0x3FFFFFFF, 1); });
    EXPECT_NE(writing.find("Persistence error while writing \"limits\": size < PDB_MAX_COLLECTION_SIZE"),
              std::string::npos)
        << writing;
}

// ---------------------------------------------------------------- refusals

TEST(PdbSegmentRefusals, a_hand_built_stream_reads) {
    STREAM s;
    s.new_object(1, 0, CHAIN::s_thunk).record().u32(1).u32(0);  // m_length (64 bits)
    s.new_object(2, 1, NODE::s_thunk);                          // m_head
    s.record().u32(42).u32(0).end();                            // the node: m_value, null m_next
    std::unique_ptr<CHAIN> chain(read_stream<CHAIN>(s.bytes, false));
    ASSERT_NE(chain->m_head, nullptr);
    EXPECT_EQ(chain->m_head->m_value, 42);
    EXPECT_EQ(chain->m_head->m_next, nullptr);
}

// Each stream is refused with a message naming what is wrong; none crashes,
// allocates for a bad count or leaves objects behind (the sanitizer build
// checks the last two).
TEST(PdbSegmentRefusals, damaged_streams_are_refused) {
    struct CASE {
        const char* what;
        const PDB_THUNK_INFO* root;
        std::function<void(STREAM&)> build;
        const char* message;
    };
    const PDB_THUNK_INFO& chain = CHAIN::s_thunk;
    const PDB_THUNK_INFO& lists = LISTS::s_thunk;
    const std::string chain_name = chain.get_type_name();
    const CASE cases[] = {
        {"nothing", &chain, [](STREAM&) {}, "it ends within a value of 4 bytes (0 bytes left)"},
        {"an object not yet met", &chain, [&](STREAM& s) { s.new_object(1, 0, chain).record().u32(1).u32(0).u32(9); },
         "it refers to object 9 where at most 2 can be referred to"},
        {"a class not yet met", &chain,
         [&](STREAM& s) { s.new_object(1, 0, chain).record().u32(1).u32(0).u32(2).u32(5); },
         "it refers to class 5 where at most 1 can be referred to"},
        {"an unknown class", &chain, [](STREAM& s) { s.u32(1).u32(0).u32(0).u32(7).text("NOSUCHX"); },
         "no persistence entry is registered for class NOSUCHX"},
        {"another class id", &chain,
         [&](STREAM& s) { s.u32(1).u32(0).u32(0x12345678).u32(std::uint32_t(chain_name.size())).text(chain_name); },
         "is stored with class id 0x12345678, registered here with 0x0C4A1A01"},
        {"a class name longer than the stream", &chain, [](STREAM& s) { s.u32(1).u32(0).u32(0).u32(1000).text("x"); },
         "it ends within a value of 1000 bytes"},
        {"an object of another class", &chain, [](STREAM& s) { s.new_object(1, 0, NODE::s_thunk); },
         "stores an object of class PDB_SAMPLES::NODE where a PDB_SAMPLES::CHAIN is referenced"},
        {"an abstract class", &chain, [](STREAM& s) { s.new_object(1, 0, SHAPE::s_thunk); },
         "it stores an object of the abstract class PDB_SAMPLES::SHAPE"},
        {"a record without its marker", &chain, [&](STREAM& s) { s.new_object(1, 0, chain).u8(0); },
         "it holds nothing where an object's begin is read"},
        {"a record cut short", &chain, [&](STREAM& s) { s.new_object(1, 0, chain).record().u32(1); },
         "it ends within a value of 8 bytes (4 bytes left)"},
        {"no end", &chain, [&](STREAM& s) { s.new_object(1, 0, chain).record().u32(0).u32(0).u32(0); },
         "it ends within a value of 1 bytes (0 bytes left)"},
        {"bytes after the end", &chain,
         [&](STREAM& s) { s.new_object(1, 0, chain).record().u32(0).u32(0).u32(0).end().u8(0); },
         "1 bytes follow the end of the stream"},
        {"an object with two owners", &TWICE::s_thunk,
         [](STREAM& s) { s.new_object(1, 0, TWICE::s_thunk).record().new_object(2, 1, WEIGHTS_THUNK::s_thunk).u32(2); },
         "it gives object 2 two owners"},
        {"a count beyond the bytes left", &lists,
         [&](STREAM& s) { s.new_object(1, 0, lists).record().u32(1000000).u32(0); },
         "a collection of 1000000 elements of at least 1 bytes each does not fit in the 4 bytes left"},
        {"a raw block beyond the bytes left", &lists,
         [&](STREAM& s) { s.new_object(1, 0, lists).record().u32(0).u32(0).u32(0).u32(3).u32(1).u32(2); },
         "a collection of 3 elements of at least 4 bytes each does not fit in the 8 bytes left"},
        {"a count at the limit", &lists, [&](STREAM& s) { s.new_object(1, 0, lists).record().u32(0x3FFFFFFF); },
         "size < PDB_MAX_COLLECTION_SIZE (member \"m_words\""},
        {"a text longer than the stream", &lists,
         [&](STREAM& s) { s.new_object(1, 0, lists).record().u32(1).u32(0x7FFFFFF0).u8('a'); },
         "it ends within a value of 2147483632 bytes (1 bytes left)"},
    };
    for (const CASE& c : cases) {
        STREAM s;
        c.build(s);
        const std::string text = pdb_error_of([&] { read_root(s.bytes, *c.root); });
        EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
        EXPECT_EQ(text.rfind("Persistence archive \"sample\" is corrupt: ", 0), 0u) << c.what << ": " << text;
    }
}

TEST(PdbSegmentRefusals, a_reader_that_reads_in_another_order_fails_at_once) {
    ORDERED record;
    record.m_count = 3;
    record.m_name = "three";
    const std::vector<std::uint8_t> stream = write_stream(&record, true);
    ORDERED::s_read_swapped = true;
    const std::string text = pdb_error_of([&] { delete read_stream<ORDERED>(stream, true); });
    ORDERED::s_read_swapped = false;
    EXPECT_NE(text.find("it holds a 32-bit integer where a 32-bit enumeration is read (member \"m_name\""),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("in object 1 (PDB_SEGMENT_TEST::ORDERED)"), std::string::npos) << text;
    std::unique_ptr<ORDERED> copy(read_stream<ORDERED>(stream, true));
    EXPECT_EQ(copy->m_name, "three");
}

TEST(PdbSegmentRefusals, an_object_with_two_owners_is_not_written) {
    TWICE twice;
    twice.m_a = twice.m_b = new WEIGHTS{1};
    const std::string text = pdb_error_of([&] { write_stream(&twice, false); });
    EXPECT_NE(text.find("Persistence error while writing \"sample\": an object of class std::vector"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("has two owners (member \"m_b\""), std::string::npos) << text;
}

}  // namespace PDB_SEGMENT_TEST

// ---------------------------------------------------------------- plain records

namespace PDB_SEGMENT_TEST {

// A point stored as its own record around a nested 12-byte record, and a
// list of points stored either through each point's serialiser or as plain
// records in one pass (s_plain).
struct POINT {
    std::uint64_t m_tag = 0;  // not stored
    std::int32_t m_xyz[3] = {0, 0, 0};

    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("m_xyz", __LINE__);
        segment.begin_object(s_thunk, this);
        segment.xfr_bytes(m_xyz, sizeof m_xyz);
        segment.end_object();
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<POINT> s_thunk;
};
const PDB_CLASS_THUNK<POINT> POINT::s_thunk(&POINT::s_thunk, 0x9017E001u, false, false, typeid(POINT), sizeof(POINT),
                                            "PDB_TEST", "pdb/test/pdb_segment_test", __LINE__);

struct POINTS : PDB_OBJECT {
    static inline bool s_plain = false;
    std::vector<POINT> m_points;

    void operator<<(SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("m_points", __LINE__);
        std::uint32_t count = static_cast<std::uint32_t>(m_points.size());
        segment.xfr_enum32(&count);
        segment.check_collection_size(count, 14);
        if (segment.is_reading()) m_points.resize(count);
        std::size_t i = 0;
        if (s_plain && count != 0) {
            i = segment.xfr_plain_records(m_points.data(), count, sizeof(POINT), 2, offsetof(POINT, m_xyz), 12);
        }
        for (; i < count; ++i) {
            segment.m_element_index = static_cast<int>(i);
            segment.set_member("val", __LINE__);
            m_points[i] << segment;
        }
        segment.m_element_index = -1;
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<POINTS> s_thunk;
};
const PDB_CLASS_THUNK<POINTS> POINTS::s_thunk(&POINTS::s_thunk, 0x9017E002u, false, false, typeid(POINTS),
                                              sizeof(POINTS), "PDB_TEST", "pdb/test/pdb_segment_test", __LINE__);

}  // namespace PDB_SEGMENT_TEST

using PDB_SEGMENT_TEST::POINTS;

// Plain records store and read the bytes of their serialisers, with and
// without transfer kinds and across many sink blocks; a damaged or cut
// stream gets the serialiser's own message, at the same element. The list
// (17.5 MB) is large enough to be read on a few threads at once, so a
// damaged mark in a later piece of it is found there too.
TEST(PdbPlainRecords, the_same_bytes_and_messages_as_the_serialisers) {
    constexpr std::int32_t COUNT = 1250000;
    POINTS points;
    points.m_points.reserve(COUNT);
    for (std::int32_t i = 0; i < COUNT; ++i) points.m_points.push_back({7, {i, -i, i * 3}});
    auto with = [](bool plain, const std::function<void()>& f) {
        POINTS::s_plain = plain;
        f();
        POINTS::s_plain = false;
    };
    for (bool kinds : {false, true}) {
        SCOPED_TRACE(kinds);
        std::vector<std::uint8_t> each, plain;
        with(false, [&] { each = write_stream(&points, kinds); });
        with(true, [&] { plain = write_stream(&points, kinds); });
        ASSERT_EQ(plain, each);
        with(true, [&] {
            std::unique_ptr<POINTS> copy(read_stream<POINTS>(each, kinds));
            ASSERT_EQ(copy->m_points.size(), points.m_points.size());
            for (std::size_t i = 0; i < points.m_points.size(); i += 997) {
                EXPECT_EQ(copy->m_points[i].m_xyz[2], points.m_points[i].m_xyz[2]) << i;
                EXPECT_EQ(copy->m_points[i].m_tag, 0u) << i;  // not stored
            }
        });
    }
    std::vector<std::uint8_t> stream;
    with(false, [&] { stream = write_stream(&points, false); });
    // The first point's record follows the count (1250000) of the list.
    const std::uint8_t count_then_marks[] = {0xD0, 0x12, 0x13, 0, PDB_XFR_BEGIN_OBJECT, PDB_XFR_BEGIN_OBJECT};
    const auto at = std::search(stream.begin(), stream.end(), std::begin(count_then_marks), std::end(count_then_marks));
    ASSERT_NE(at, stream.end());
    const auto first = static_cast<std::size_t>(at - stream.begin()) + 4;
    struct CASE {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    };
    const CASE cases[] = {
        {"an outer mark", [&](std::vector<std::uint8_t>& s) { s[first + 14 * 41234] = 0; }},
        {"a nested mark", [&](std::vector<std::uint8_t>& s) { s[first + 14 * 5 + 1] = PDB_XFR_END_OBJECT; }},
        {"marks in two later pieces",
         [&](std::vector<std::uint8_t>& s) {
             s[first + 14 * 1100000] = 0;
             s[first + 14 * 900001 + 1] = 0;
         }},
        {"cut within a point", [&](std::vector<std::uint8_t>& s) { s.resize(first + 14 * (COUNT - 1) + 6); }},
    };
    for (const CASE& c : cases) {
        std::vector<std::uint8_t> damaged = stream;
        c.damage(damaged);
        std::string each_text, plain_text;
        with(false, [&] { each_text = pdb_error_of([&] { delete read_stream<POINTS>(damaged, false); }); });
        with(true, [&] { plain_text = pdb_error_of([&] { delete read_stream<POINTS>(damaged, false); }); });
        EXPECT_NE(each_text.find("is corrupt"), std::string::npos) << c.what << ": " << each_text;
        EXPECT_EQ(plain_text, each_text) << c.what;
    }
}
