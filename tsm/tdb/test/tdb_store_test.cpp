// The id stores: id reuse and trimming, alloc_at, the free-id stack, and
// their stored forms (round trip, damaged counts, damaged contents).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <functional>
#include <memory>
#include <typeinfo>
#include <set>
#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "tsm/tdb/tdb_chunked_vector.h"
#include "tsm/tdb/tdb_storage_pdb.h"

namespace {

struct STORE_REC {
    int m_id = TDB_ILLEGAL_ID;
    int m_value = 0;
    int get_debug_id() const { return m_id; }
    void set_debug_id(int id) { m_id = id; }
    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG& segment) {
        PDB_XFR_MEMBER(segment, m_id);
        PDB_XFR_MEMBER(segment, m_value);
    }
};
using STORE = TDB_CHUNKED_VECTOR<STORE_REC>;

std::set<int> free_set(const STORE& s) { return {s.get_free_list().begin(), s.get_free_list().end()}; }

// The root of the test streams, as a netlist holds its stores. While
// `s_forge` is set, writing stores those words in place of the stores
// (BEGIN: an object begin; without transfer kinds an object end stores nothing).
struct STORE_HOLDER : PDB_OBJECT {
    STORE m_store;
    TDB_FREE_LIST<int> m_free;
    static constexpr std::int64_t BEGIN = -1;
    static inline const std::vector<std::int64_t>* s_forge = nullptr;

    template <PDB_SEGMENT_VIEW SEG>
    void operator<<(SEG& segment) {
        segment.begin_object(s_thunk, this);
        if (s_forge != nullptr && segment.is_writing()) {
            int open = 0;
            for (std::int64_t w : *s_forge) {
                if (w == BEGIN) {
                    segment.begin_object(s_thunk, this);
                    ++open;
                    continue;
                }
                auto word = static_cast<std::uint32_t>(w);
                segment.xfr_int32(&word);
            }
            while (open-- > 0) segment.end_object();
        } else {
            m_store << segment;
            m_free << segment;
        }
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<STORE_HOLDER> s_thunk;
};
const PDB_CLASS_THUNK<STORE_HOLDER> STORE_HOLDER::s_thunk(&STORE_HOLDER::s_thunk, 0x7d8e1f01u, false, false,
                                                          typeid(STORE_HOLDER), sizeof(STORE_HOLDER), "TDB_TEST",
                                                          "tsm/tdb/test/tdb_store_test", __LINE__);
using HOLDER_XFR = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;

std::vector<std::uint8_t> write_holder(STORE_HOLDER& holder, bool kinds) {
    return pdb_write_root<HOLDER_XFR>(&holder, kinds, "tdb_store");
}
std::unique_ptr<STORE_HOLDER> read_holder(const std::vector<std::uint8_t>& bytes, bool kinds) {
    return pdb_read_root<HOLDER_XFR, STORE_HOLDER>(bytes, kinds, "tdb_store");
}

}  // namespace

TEST(TdbChunkedVector, ReusesSmallestIdAndTrimsTrailingIds) {
    STORE s;
    EXPECT_EQ(s.alloc().m_id, 0);
    EXPECT_EQ(s.alloc().m_id, 1);
    EXPECT_EQ(s.alloc().m_id, 2);
    s.free(1);
    EXPECT_EQ(s.find(1), nullptr);
    EXPECT_EQ(s.alloc().m_id, 1);

    STORE t;
    for (int i = 0; i < 10; ++i) t.alloc().m_value = 100 + i;
    t.free(8);
    EXPECT_EQ(free_set(t), (std::set<int>{8}));
    EXPECT_EQ(t.size(), 10);
    t.free(9);
    EXPECT_EQ(t.size(), 8);
    EXPECT_TRUE(t.get_free_list().empty());
    // Trimmed slots hold default records, and a new id there is clean.
    EXPECT_EQ(t.alloc().m_value, 0);
}

TEST(TdbChunkedVector, AllocAtFillsTheGapWithFreeIds) {
    STORE s;
    s.alloc_at(12).m_value = 5;
    EXPECT_EQ(s.size(), 13);
    std::set<int> gap;
    for (int i = 0; i < 12; ++i) gap.insert(i);
    EXPECT_EQ(free_set(s), gap);
    EXPECT_EQ(s.alloc().m_id, 0);
    EXPECT_EQ(s.alloc_at(7).m_id, 7);  // a free id below the size
    EXPECT_THROW(s.alloc_at(12), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(s.alloc_at(-3), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_EQ(s.find(12)->m_value, 5);
}

TEST(TdbChunkedVector, LookupAnswersOnlyForIdsInUse) {
    STORE s;
    s.alloc_at(256);
    EXPECT_EQ(s.get_pages().num_page_entries(), 2u);  // id 256: slot 0 of page 1
    EXPECT_FALSE(s.page_exists_at_index(0));
    EXPECT_NE(s.find(256), nullptr);
    s.free(256);
    EXPECT_TRUE(s.page_exists_at_index(256));  // pages are kept
    EXPECT_EQ(s.find(256), nullptr);           // at or above the size
    EXPECT_EQ(s.find(TDB_ILLEGAL_ID), nullptr);
    EXPECT_EQ(s.find(1 << 30), nullptr);
    EXPECT_THROW(s.free(256), MSG_INTERNAL_ERROR_EXCEPTION);
    const KTL_PAGED_VECTOR<STORE_REC, 8>& pages = s.get_pages();
    EXPECT_THROW(pages[3], MSG_INTERNAL_ERROR_EXCEPTION);
}

// Freeing the last id trims free ids that lie on pages never created: no
// page is made for them and the null entries stay null.
TEST(TdbChunkedVector, TrimmingCreatesNoPage) {
    STORE s;
    s.alloc_at(600);
    ASSERT_EQ(s.get_pages().num_page_entries(), 3u);
    EXPECT_EQ(s.get_pages().num_pages(), 1u);
    s.free(600);
    EXPECT_EQ(s.size(), 0);
    EXPECT_TRUE(s.get_free_list().empty());
    EXPECT_EQ(s.get_pages().num_pages(), 1u);
    EXPECT_FALSE(s.page_exists_at_index(0));
    EXPECT_FALSE(s.page_exists_at_index(256));
    EXPECT_EQ(s.alloc().m_id, 0);
}

TEST(TdbFreeList, TakesTheMostRecentlyReleasedIdFirst) {
    TDB_FREE_LIST<int> f;
    EXPECT_EQ(f.take(), 0);
    EXPECT_EQ(f.take(), 1);
    f.release(4);
    f.release(7);
    EXPECT_EQ(f.take(), 7);
    EXPECT_EQ(f.take(), 4);
    EXPECT_EQ(f.take(), 2);
}

TEST(TdbStoreStoredForm, ChunkedVectorReadsBackWhole) {
    for (const bool kinds : {false, true}) {
        STORE_HOLDER h;
        STORE& s = h.m_store;
        s.alloc_at(520).m_value = 9;  // pages 0 and 1 never created
        s.alloc_at(530).m_value = 4;
        s.alloc_at(700).m_value = 1;
        s.free(520);
        h.m_free.take(), h.m_free.take(), h.m_free.take();
        h.m_free.release(2);
        h.m_free.release(0);

        const std::unique_ptr<STORE_HOLDER> read = read_holder(write_holder(h, kinds), kinds);
        const STORE& copy = read->m_store;
        EXPECT_EQ(copy.size(), s.size());
        EXPECT_EQ(free_set(copy), free_set(s));
        EXPECT_EQ(copy.get_pages().num_page_entries(), 3u);
        EXPECT_FALSE(copy.page_exists_at_index(0));
        EXPECT_FALSE(copy.page_exists_at_index(256));
        EXPECT_EQ(copy.find(530)->m_value, 4);
        EXPECT_EQ(copy.find(700)->m_value, 1);
        EXPECT_EQ(copy.find(520), nullptr);
        EXPECT_EQ(read->m_store.alloc().m_id, 0);
        EXPECT_EQ(read->m_free.get_free_list(), (std::vector<int>{2, 0}));
        EXPECT_EQ(read->m_free.size(), 3);
    }
}

// Forged streams (without transfer kinds: an object begin is one byte, every
// integer four): counts past the limit or past the bytes left, and contents
// that break the store's invariants, end the read as a corrupt archive
// before anything is sized.
TEST(TdbStoreStoredForm, DamagedStoresEndTheRead) {
    constexpr std::int64_t B = STORE_HOLDER::BEGIN;
    struct CASE {
        const char* name;
        std::vector<std::int64_t> words;
        const char* expected;
    };
    const std::vector<CASE> cases = {
        {"page count past the limit", {B, B, 0x3FFFFFFF}, "size < PDB_MAX_COLLECTION_SIZE"},
        {"page count past the bytes left", {B, B, 0x3FFFFFFE}, "does not fit"},
        {"free-set count past the bytes left", {B, B, 0, 0x10000000}, "does not fit"},
        {"free id given twice", {B, B, 0, 2, 0, 0, 0}, "size == (UINT)_set.size()"},
        {"negative size", {B, B, 0, 0, 0xFFFFFFFF, B, 0, 0}, "a store of -1 ids"},
        {"id in use without its page", {B, B, 0, 0, 5, B, 0, 0}, "has no page"},
        {"free id at the top", {B, B, 0, 1, 4, 5, B, 0, 0}, "free ids outside"},
        {"free-stack count past the bytes left", {B, B, 0, 0, 0, B, 0x20000000}, "does not fit"},
        {"free-stack id past its size", {B, B, 0, 0, 0, B, 1, 9, 3}, "free id 9 outside"},
    };
    for (const CASE& c : cases) {
        std::vector<std::int64_t> words = c.words;
        words.insert(words.end(), 4, 0);
        STORE_HOLDER forged;
        STORE_HOLDER::s_forge = &words;
        const auto bytes = write_holder(forged, false);
        STORE_HOLDER::s_forge = nullptr;
        const std::string text = pdb_error_of([&] { read_holder(bytes, false); });
        EXPECT_NE(text.find("is corrupt"), std::string::npos) << c.name << ": " << text;
        EXPECT_NE(text.find(c.expected), std::string::npos) << c.name << ": " << text;
    }
}

// A page whose record names another id than its slot.
TEST(TdbStoreStoredForm, RecordWithAnotherIdEndsTheRead) {
    STORE_HOLDER h;
    h.m_store.alloc().m_value = 0x55AA;
    std::vector<std::uint8_t> bytes = write_holder(h, false);
    const std::uint8_t record[] = {0, 0, 0, 0, 0xAA, 0x55, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(record), std::end(record));
    ASSERT_NE(at, bytes.end());
    *at = 7;
    const std::string text = pdb_error_of([&] { read_holder(bytes, false); });
    EXPECT_NE(text.find("is corrupt"), std::string::npos) << text;
    EXPECT_NE(text.find("slot 0 holds id 7"), std::string::npos) << text;
}

TDB_STORAGE_PDB_CHUNKED_VECTOR(STORE_REC)
TDB_STORAGE_PDB_FREE_LIST(int)
