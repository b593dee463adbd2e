// The stored form of KTL_HASH_LITE: round trips of number and text maps, and
// damaged counts and keys that end the read as a corrupt archive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ktl/ktl_hash_lite_sys.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

// A plain value record. One operator<< serves writing and reading: the segment's direction decides
// whether the members are stored or filled, so both follow the same member order.
struct DELAY_REC {
    int m_rise = 0;
    int m_fall = 0;
    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_rise);
        PDB_XFR_MEMBER(segment, m_fall);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<DELAY_REC> s_thunk;
};
// Defined after the class because sizeof needs the complete type; inside the class body it would
// not compile. The five thunks here each carry a different number.
const PDB_CLASS_THUNK<DELAY_REC> DELAY_REC::s_thunk(&DELAY_REC::s_thunk, 0x61c0a001u, false, false, typeid(DELAY_REC),
                                                    sizeof(DELAY_REC), "KTL_TEST", "ktl/test/ktl_hash_lite_pdb_test",
                                                    __LINE__);

// The root of the streams. While s_forge is set, writing stores those
// 32-bit words in place of the maps.
struct MAPS : PDB_OBJECT {
    KTL_HASH_LITE<int, DELAY_REC> m_delays;
    KTL_HASH_LITE<std::string, std::string> m_names;
    // Borrowed, not owned: the vector must live until the write is done, and the pointer must go
    // back to nullptr before other maps are written.
    static inline const std::vector<std::uint32_t>* s_forge = nullptr;

    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        // Reading takes the other branch even while s_forge is set, so forged words are parsed as
        // if they were maps.
        if (s_forge != nullptr && segment.is_writing()) {
            for (std::uint32_t w : *s_forge) segment.xfr_int32(&w);
            segment.begin_group();
            segment.end_group();
        } else {
            PDB_XFR_MEMBER(segment, m_delays);
            PDB_XFR_MEMBER(segment, m_names);
        }
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<MAPS> s_thunk;
};
const PDB_CLASS_THUNK<MAPS> MAPS::s_thunk(&MAPS::s_thunk, 0x61c0a002u, false, false, typeid(MAPS), sizeof(MAPS),
                                          "KTL_TEST", "ktl/test/ktl_hash_lite_pdb_test", __LINE__);
using MAPS_XFR = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;

std::vector<std::uint8_t> write_maps(MAPS& maps, bool kinds) { return pdb_write_root<MAPS_XFR>(&maps, kinds, "maps"); }
std::unique_ptr<MAPS> read_maps(const std::vector<std::uint8_t>& bytes, bool kinds) {
    return pdb_read_root<MAPS_XFR, MAPS>(bytes, kinds, "maps");
}
// A map of records it owns (its root deletes them), which count themselves.
struct OWNED_REC {
    int m_value = 0;
    // Goes up with each default construction and down with each destruction, so zero after a
    // failed read means that no record was left behind.
    static inline int s_live = 0;
    OWNED_REC() { ++s_live; }
    ~OWNED_REC() { --s_live; }
    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_value);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<OWNED_REC> s_thunk;
};
const PDB_CLASS_THUNK<OWNED_REC> OWNED_REC::s_thunk(&OWNED_REC::s_thunk, 0x61c0a003u, false, false, typeid(OWNED_REC),
                                                    sizeof(OWNED_REC), "KTL_TEST", "ktl/test/ktl_hash_lite_pdb_test",
                                                    __LINE__);
struct OWNER : PDB_OBJECT {
    KTL_HASH_LITE<int, OWNED_REC*> m_records;
    OWNER() = default;
    // A copy would hold the same record pointers, and both destructors would delete them.
    OWNER(const OWNER&) = delete;
    OWNER& operator=(const OWNER&) = delete;
    ~OWNER() {
        for (auto& entry : m_records) delete entry.second;
    }
    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_records);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<OWNER> s_thunk;
};
const PDB_CLASS_THUNK<OWNER> OWNER::s_thunk(&OWNER::s_thunk, 0x61c0a004u, false, false, typeid(OWNER), sizeof(OWNER),
                                            "KTL_TEST", "ktl/test/ktl_hash_lite_pdb_test", __LINE__);

// Values kept in their owner's form: tenths stored as 64-bit floats through
// the value transfer, which reading calls on the entry made for each key.
struct TENTHS : PDB_OBJECT {
    KTL_HASH_LITE<int, int> m_tenths;
    // Picks the transfer: true uses the map's own form for int, false the lambda below. It is
    // static so that a test can write a stream in one form and read it in the other.
    static inline bool s_default_form = false;
    static inline std::vector<const int*> s_read_into;

    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("m_tenths", __LINE__);
        if (s_default_form) {
            m_tenths << segment;
        } else {
            m_tenths.xfr_entries(
                segment,
                [&segment](int& tenths) {
                    // Used when writing, where 33 becomes 3.3. When reading, xfr_double() replaces
                    // this start value with the stored one.
                    double value = tenths / 10.0;
                    segment.xfr_double(&value);
                    if (segment.is_reading()) {
                        // The cast truncates toward zero, so half a unit is added away from zero
                        // first. A stored -0.6 gives -6.0 - 0.5 = -6.5 and then -6; without it a
                        // product that came out as -5.999 would become -5.
                        tenths = static_cast<int>(value * 10.0 + (value < 0 ? -0.5 : 0.5));
                        s_read_into.push_back(&tenths);
                    }
                },
                8);
        }
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<TENTHS> s_thunk;
};
const PDB_CLASS_THUNK<TENTHS> TENTHS::s_thunk(&TENTHS::s_thunk, 0x61c0a005u, false, false, typeid(TENTHS),
                                              sizeof(TENTHS), "KTL_TEST", "ktl/test/ktl_hash_lite_pdb_test", __LINE__);

}  // namespace

TEST(KtlHashLitePdb, MapsReadBackWithEveryEntry) {
    for (const bool kinds : {false, true}) {
        MAPS maps;
        // 300 entries with keys from -350 to 1743. The two members have opposite signs, so
        // swapping them shows for each i but 0.
        for (int i = -50; i < 250; ++i) maps.m_delays.insert_impl(i * 7, DELAY_REC{i, -i});
        maps.m_names.insert_impl("clk", "pll|out");
        maps.m_names.insert_impl("", "empty key");
        const std::unique_ptr<MAPS> copy = read_maps(write_maps(maps, kinds), kinds);
        ASSERT_EQ(copy->m_delays.size(), 300u);
        // A load of at most four fifths: 300 entries need at least 375 buckets.
        EXPECT_GE(copy->m_delays.bucket_count() * 4 / 5, 300u);
        for (int i = -50; i < 250; ++i) {
            auto it = copy->m_delays.find(i * 7);
            ASSERT_NE(it, copy->m_delays.end()) << i;
            EXPECT_EQ(it->second.m_rise, i);
            EXPECT_EQ(it->second.m_fall, -i);
        }
        EXPECT_EQ(copy->m_names.size(), 2u);
        EXPECT_EQ(copy->m_names.find("clk")->second, "pll|out");
        EXPECT_EQ(copy->m_names.find("")->second, "empty key");
    }
}

// Forged streams (no transfer kinds: a count is four bytes, a group begin or
// a record begin one).
TEST(KtlHashLitePdb, DamagedCountsAndRepeatedKeysEndTheRead) {
    MAPS maps;
    maps.m_delays.insert_impl(1, DELAY_REC{1, 1});
    maps.m_delays.insert_impl(2, DELAY_REC{2, 2});
    std::vector<std::uint8_t> stream = write_maps(maps, false);
    // Make the second key a copy of the first (keys lie as 32-bit values, each
    // followed by its record's begin and two 32-bit delays).
    std::vector<std::uint8_t> twice = stream;
    // The record's begin byte is part of the pattern because the bare 32-bit 1 and 2 also occur
    // among the delays.
    const std::uint8_t one[] = {1, 0, 0, 0, PDB_XFR_BEGIN_OBJECT};
    const std::uint8_t two[] = {2, 0, 0, 0, PDB_XFR_BEGIN_OBJECT};
    auto first = std::search(twice.begin(), twice.end(), std::begin(one), std::end(one));
    auto second = std::search(twice.begin(), twice.end(), std::begin(two), std::end(two));
    ASSERT_NE(first, twice.end());
    // The next step writes through second, which must not be the end iterator. Changing the low
    // byte alone turns the little-endian 2 into 1.
    ASSERT_NE(second, twice.end());
    *second = 1;
    std::string text = pdb_error_of([&] { read_maps(twice, false); });
    EXPECT_NE(text.find("is corrupt"), std::string::npos) << text;
    EXPECT_NE(text.find("size == (UINT)_hash_map.size()"), std::string::npos) << text;

    struct CASE {
        std::uint32_t count;
        const char* expected;
    };
    // The first count fails the limit itself. The second is one less and passes it, but the few
    // bytes that follow cannot hold so many entries; 1000 shows that an ordinary number is refused
    // for the same reason.
    for (const CASE& c : {CASE{0x3FFFFFFFu, "size < PDB_MAX_COLLECTION_SIZE"}, CASE{0x3FFFFFFEu, "does not fit"},
                          CASE{1000u, "does not fit"}}) {
        const std::vector<std::uint32_t> words = {c.count, 0, 0, 0};
        MAPS forged;
        // Set only around the write. words ends with this loop pass, so a pointer left set would
        // dangle at the next write.
        MAPS::s_forge = &words;
        const auto bytes = write_maps(forged, false);
        MAPS::s_forge = nullptr;
        text = pdb_error_of([&] { read_maps(bytes, false); });
        EXPECT_NE(text.find("is corrupt"), std::string::npos) << c.count << ": " << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.count << ": " << text;
    }
}

// A key stored twice in a map of owned objects ends the read before the
// second value is read: no object is made that the map would not hold, so a
// failed read leaves none behind.
TEST(KtlHashLitePdb, ARepeatedKeyLeavesNoObjectBehind) {
    using OWNER_XFR = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;
    std::vector<std::uint8_t> stream;
    {
        OWNER owner;
        // Four different bytes per key make each key easy to find in the stream. m_value repeats
        // the key, so those bytes occur twice per entry.
        for (int key : {0x51525354, 0x61626364}) {
            owner.m_records.insert_impl(key, new OWNED_REC);
            owner.m_records.find(key)->second->m_value = key;
        }
        stream = pdb_write_root<OWNER_XFR>(&owner, false, "owner");
    }
    ASSERT_EQ(OWNED_REC::s_live, 0);
    // The keys lie as little-endian 32-bit values: make the second one the first.
    const std::uint8_t second[] = {0x64, 0x63, 0x62, 0x61};
    // std::search returns the first match, which is the key: it is stored ahead of its record,
    // whose m_value has the same bytes.
    auto at = std::search(stream.begin(), stream.end(), std::begin(second), std::end(second));
    ASSERT_NE(at, stream.end());
    const std::uint8_t first[] = {0x54, 0x53, 0x52, 0x51};
    std::copy(std::begin(first), std::end(first), at);
    const std::string text = pdb_error_of([&] { pdb_read_root<OWNER_XFR, OWNER>(stream, false, "owner"); });
    EXPECT_NE(text.find("size == (UINT)_hash_map.size()"), std::string::npos) << text;
    // The record read for the first key has to be freed with the partly read root; for the
    // repeated key none was made.
    EXPECT_EQ(OWNED_REC::s_live, 0);
}

TEST(KtlHashLitePdb, ValuesInTheOwnersFormAreReadInPlace) {
    using TENTHS_XFR = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;
    TENTHS tenths;
    for (int i = -20; i < 100; ++i) tenths.m_tenths.insert_impl(i, i * 3);
    PDB_SEGMENT writer(true, "tenths");
    void* root = &tenths;
    writer.run(&pdb_xfr_ptr_func<TENTHS_XFR, TENTHS>, root);
    const std::vector<std::uint8_t> stream = writer.take_payload();
    // Each call parses the same bytes again. run() fills the null pointer with the object made by
    // the read, and the unique_ptr takes it over.
    const auto read = [&stream] {
        PDB_SEGMENT reader(stream.data(), stream.size(), true, nullptr, "tenths");
        void* copy = nullptr;
        reader.run(&pdb_xfr_ptr_func<TENTHS_XFR, TENTHS>, copy);
        return std::unique_ptr<TENTHS>(static_cast<TENTHS*>(copy));
    };
    TENTHS::s_read_into.clear();
    const std::unique_ptr<TENTHS> copy = read();
    ASSERT_EQ(copy->m_tenths.size(), 120u);
    ASSERT_EQ(TENTHS::s_read_into.size(), 120u);
    std::vector<const int*> entries;
    for (int i = -20; i < 100; ++i) {
        auto it = copy->m_tenths.find(i);
        ASSERT_NE(it, copy->m_tenths.end()) << i;
        EXPECT_EQ(it->second, i * 3) << i;
        entries.push_back(&it->second);
    }
    // The entries were looked up in key order and the lambda ran in stream order, so both lists
    // are sorted first. Equal lists show that values were read straight into the map, not into
    // temporaries, and did not move afterwards.
    std::sort(entries.begin(), entries.end());
    std::sort(TENTHS::s_read_into.begin(), TENTHS::s_read_into.end());
    EXPECT_EQ(TENTHS::s_read_into, entries);
    // The values were stored as floats: the element form of an int refuses them.
    TENTHS::s_default_form = true;
    const std::string text = pdb_error_of([&] { read(); });
    TENTHS::s_default_form = false;
    EXPECT_NE(text.find("a 64-bit float where a 32-bit integer is read"), std::string::npos) << text;
}
