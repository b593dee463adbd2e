// Shared records: copies share one record and count their holders, the last
// holder frees the value, and a stored record comes back shared by the
// holders read with the count of those holders, whatever count was stored.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <typeinfo>
#include <vector>

#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/test/pdb_round_trip.h"
#include "tsm/tdb/tdb_shared_ptr.h"

namespace {

// Both constructors add one to the shared count and the destructor takes one away, so s_live tells
// the tests exactly when a holder frees its value. It is static, so each test has to bring it back
// to 0 for the next.
struct VALUE : PDB_OBJECT {
    static inline int s_live = 0;
    int m_value = 0;
    VALUE() { ++s_live; }
    explicit VALUE(int value) : m_value(value) { ++s_live; }
    ~VALUE() { --s_live; }
    void operator<<(PDB_BASE_SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        PDB_XFR_MEMBER(segment, m_value);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<VALUE> s_thunk;
};
const PDB_CLASS_THUNK<VALUE> VALUE::s_thunk(&VALUE::s_thunk, 0x7d8e1f41u, false, false, typeid(VALUE), sizeof(VALUE),
                                            "TDB_TEST", "tsm/tdb/test/tdb_shared_ptr_test", __LINE__);
using PTR = TDB_SHARED_PTR<VALUE>;

// Holders as a store keeps them.
struct HOLDERS : PDB_OBJECT {
    std::vector<PTR> m_ptrs;
    // One operator serves both directions. The count goes first because a reader needs it to size
    // the vector before it can visit the holders.
    void operator<<(PDB_BASE_SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        std::uint32_t count = static_cast<std::uint32_t>(m_ptrs.size());
        segment.xfr_enum32(&count);
        // Resizing makes empty holders, which the loop below then fills in stored order. When
        // writing, the vector already has its size and is left alone.
        if (segment.is_reading()) m_ptrs.resize(count);
        for (PTR& ptr : m_ptrs) ptr << segment;
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<HOLDERS> s_thunk;
};
const PDB_CLASS_THUNK<HOLDERS> HOLDERS::s_thunk(&HOLDERS::s_thunk, 0x7d8e1f42u, false, false, typeid(HOLDERS),
                                                sizeof(HOLDERS), "TDB_TEST", "tsm/tdb/test/tdb_shared_ptr_test",
                                                __LINE__);
using XFR = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;

std::vector<std::uint8_t> write(HOLDERS& holders) { return pdb_write_root<XFR>(&holders, true, "tdb_shared_ptr"); }
std::unique_ptr<HOLDERS> read(const std::vector<std::uint8_t>& bytes) {
    return pdb_read_root<XFR, HOLDERS>(bytes, true, "tdb_shared_ptr");
}

TEST(TdbSharedPtr, CopiesShareOneRecordAndTheLastHolderFreesTheValue) {
    ASSERT_EQ(VALUE::s_live, 0);
    {
        PTR a(new VALUE(7));
        PTR b = a;
        PTR c;
        c = b;
        c = c;  // self-assignment keeps the record
        EXPECT_EQ(a.get_ref(), c.get_ref());
        EXPECT_EQ(a.use_count(), 3);
        // Only b leaves the first record, whose count drops from 3 to 2; the new value starts a
        // record of its own with count 1.
        b.reset(new VALUE(8));
        EXPECT_EQ(a.use_count(), 2);
        EXPECT_EQ(b.use_count(), 1);
        // The move hands over c's hold without adding one, so the record of 7 is now held by a and
        // moved.
        PTR moved = std::move(c);
        EXPECT_EQ(c.get(), nullptr);
        EXPECT_EQ(moved->m_value, 7);
        EXPECT_EQ(VALUE::s_live, 2);
        a.reset();
        EXPECT_EQ(VALUE::s_live, 2);
        // After a.reset() this was the last holder of 7, so assigning an empty pointer frees it.
        // Value 8 stays alive through b until the scope ends.
        moved = PTR();
        EXPECT_EQ(VALUE::s_live, 1);
    }
    EXPECT_EQ(VALUE::s_live, 0);
}

TEST(TdbSharedPtr, CountChangesAtomicallyAcrossThreads) {
    PTR shared(new VALUE(1));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            // Each pass takes and drops one hold, 80000 pairs over the four threads. A lost update
            // would leave the final count off 1 or free the value early.
            for (int i = 0; i < 20000; ++i) PTR copy = shared;
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(shared.use_count(), 1);
}

TEST(TdbSharedPtr, ReadBackSharesOneRecordCountedFromTheHoldersRead) {
    {
        HOLDERS holders;
        PTR first(new VALUE(5));
        // The list's temporaries are gone after this statement, leaving first and two elements as
        // the 3 holders.
        holders.m_ptrs = {first, first, PTR(), PTR(new VALUE(6))};
        // A stored count that is wrong (here one too high from the extra
        // holder outside the store) must not survive the read.
        ASSERT_EQ(first.use_count(), 3);
        const std::vector<std::uint8_t> bytes = write(holders);
        std::unique_ptr<HOLDERS> back = read(bytes);
        ASSERT_EQ(back->m_ptrs.size(), 4u);
        EXPECT_EQ(back->m_ptrs[0].get_ref(), back->m_ptrs[1].get_ref());
        EXPECT_EQ(back->m_ptrs[0].use_count(), 2);
        EXPECT_EQ(back->m_ptrs[0]->m_value, 5);
        EXPECT_EQ(back->m_ptrs[2].get(), nullptr);
        EXPECT_EQ(back->m_ptrs[3].use_count(), 1);
        EXPECT_EQ(back->m_ptrs[3]->m_value, 6);
        // Dropping the original holders frees their values, so live counts just the two read back,
        // 5 and 6.
        holders.m_ptrs.clear();
        first.reset();
        const int live = VALUE::s_live;
        back->m_ptrs[0].reset();
        EXPECT_EQ(VALUE::s_live, live);  // still held by m_ptrs[1]
        // Destroying the root drops the holders at 1 and 3, the last ones of 5 and 6, hence two
        // fewer live values.
        back.reset();
        EXPECT_EQ(VALUE::s_live, live - 2);
    }
    EXPECT_EQ(VALUE::s_live, 0);
}

}  // namespace
