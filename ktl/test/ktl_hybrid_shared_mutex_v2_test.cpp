// The hybrid shared mutex: readers exclude writers and writers exclude
// everyone, through the tracker slots; deadlocks are reported, not hung.
#include "ktl/ktl_hybrid_shared_mutex_v2.h"

#include <gtest/gtest.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

struct MUTEX_TEST_TAG {};
using MUTEX = KTL::HYBRID_SHARED_MUTEX_V2<MUTEX_TEST_TAG, false>;

TEST(KtlHybridSharedMutexV2, WritersExcludeReadersAndEachOther) {
    MUTEX mutex;
    // Two plain counters that a writer changes together: a reader that ever
    // sees them differ has overlapped a writer.
    long a = 0;
    long b = 0;
    std::atomic<int> readers_inside{0};
    std::atomic<int> writers_inside{0};
    std::atomic<long> violations{0};
    std::atomic<long> writes{0};

    tbb::global_control threads(tbb::global_control::max_allowed_parallelism,
                                std::max(4u, std::thread::hardware_concurrency()));
    tbb::parallel_for(0, 20000, [&](int i) {
        if (i % 16 == 0) {
            std::unique_lock<MUTEX> lock(mutex);
            if (writers_inside.fetch_add(1) != 0 || readers_inside.load() != 0) violations.fetch_add(1);
            ++a;
            ++b;
            writes.fetch_add(1);
            writers_inside.fetch_sub(1);
        } else {
            MUTEX::SCOPED_LOCK_SHARED lock(mutex);
            readers_inside.fetch_add(1);
            if (writers_inside.load() != 0 || a != b) violations.fetch_add(1);
            readers_inside.fetch_sub(1);
        }
    });
    EXPECT_EQ(violations.load(), 0);
    EXPECT_EQ(a, writes.load());
    EXPECT_EQ(b, writes.load());
    EXPECT_FALSE(mutex.is_exclusive());
}

TEST(KtlHybridSharedMutexV2, WriterWaitsForAReaderAndAReaderWaitsForTheWriter) {
    MUTEX mutex;
    std::atomic<bool> reader_holds{false};
    std::atomic<bool> release_reader{false};
    std::atomic<bool> writer_has_lock{false};
    std::thread reader([&] {
        MUTEX::SCOPED_LOCK_SHARED lock(mutex);
        reader_holds = true;
        while (!release_reader) std::this_thread::yield();
    });
    while (!reader_holds) std::this_thread::yield();

    std::thread writer([&] {
        std::unique_lock<MUTEX> lock(mutex);
        writer_has_lock = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        writer_has_lock = false;
    });
    // The writer announces itself while it waits (whenever its thread gets
    // to run), and it waits while a slot names the mutex, however long.
    while (!mutex.is_exclusive()) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(writer_has_lock) << "the writer must wait while a slot names the mutex";
    release_reader = true;
    reader.join();
    while (!writer_has_lock && mutex.is_exclusive()) std::this_thread::yield();

    // A reader arriving now parks on the reader-writer lock until the writer is done.
    {
        MUTEX::SCOPED_LOCK_SHARED lock(mutex);
        EXPECT_FALSE(writer_has_lock);
        EXPECT_FALSE(mutex.is_exclusive());
    }
    writer.join();
}

TEST(KtlHybridSharedMutexV2, DeadlocksThrowAndLeaveTheMutexUsable) {
    MUTEX mutex;
    mutex.lock();
    EXPECT_THROW(mutex.lock(), std::system_error);
    // A shared lock by the writer itself would wait for itself.
    EXPECT_THROW(MUTEX::SCOPED_LOCK_SHARED lock(mutex), std::system_error);
    // The failed shared attempt withdrew from the thread's slot.
    EXPECT_EQ(MUTEX::TRACKER::get()->load(), nullptr);
    EXPECT_TRUE(mutex.is_exclusive());
    mutex.unlock();
    EXPECT_FALSE(mutex.is_exclusive());

    MUTEX::SCOPED_LOCK_SHARED shared(mutex);
    EXPECT_EQ(MUTEX::TRACKER::get()->load(), &mutex);
    shared.unlock();
    EXPECT_FALSE(shared.owns_lock());
    std::unique_lock<MUTEX> again(mutex);  // not blocked by the released reader
    EXPECT_TRUE(again.owns_lock());
}

}  // namespace
