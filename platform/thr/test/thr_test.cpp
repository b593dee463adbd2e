// Tests of the thread layer: recursive mutexes, read-write semaphores and
// threads with an asked stack size.
#include "platform/thr/thr.h"

#include "platform/fio/test/fio_temp_dir.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <vector>

#include "platform/msg/msg_internal_error.h"

namespace {

// Checks both halves of recursion: the holder gets in again, and after two locks and one unlock
// the mutex is still closed to others.
TEST(Thr, mutex_is_recursive) {
    THR_MUTEX* m = thr_mutex_create();
    ASSERT_NE(m, nullptr);
    thr_mutex_lock(m);
    thr_mutex_lock(m);  // the holder locks again: no deadlock
    thr_mutex_unlock(m);
    // Still held once: another thread must wait until the last unlock.
    struct CTX {
        THR_MUTEX* m;
        std::atomic<bool> got{false};
    } ctx{m};
    // The thread gets a pointer to ctx on this stack, so it must be joined before the test
    // returns.
    THR_THREAD* th = thr_thread_create(
        [](void* p) {
            auto* c = static_cast<CTX*>(p);
            thr_mutex_lock(c->m);
            c->got = true;
            thr_mutex_unlock(c->m);
        },
        &ctx, 0);
    // Gives the thread time to reach the lock. A thread that starts late leaves got false as well,
    // so a slow machine cannot make the next check fail wrongly.
    thr_msleep(50);
    EXPECT_FALSE(ctx.got.load());
    thr_mutex_unlock(m);
    thr_thread_join(th);
    EXPECT_TRUE(ctx.got.load());
    thr_mutex_destroy(m);
}

// Eight threads add to plain counters under a doubly taken mutex. A mutex that let two threads in
// together, or opened at the inner unlock, would lose additions.
TEST(Thr, mutex_excludes_under_contention) {
    constexpr int THREADS = 8;
    constexpr int ROUNDS = 50000;
    struct CTX {
        THR_MUTEX* m;
        long counter = 0;  // plain: only the mutex protects it
        long shadow = 0;
    } ctx{thr_mutex_create()};
    std::vector<THR_THREAD*> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.push_back(thr_thread_create(
            [](void* p) {
                auto* c = static_cast<CTX*>(p);
                for (int i = 0; i < ROUNDS; ++i) {
                    thr_mutex_lock(c->m);
                    // The second lock makes every round use the recursive path under contention;
                    // the first of the two unlocks must not let another thread in.
                    thr_mutex_lock(c->m);
                    // Read and write are separate steps so that an overlap shows: two threads that
                    // both read 7 would both write 8, and one addition would be lost.
                    long v = c->counter;
                    c->counter = v + 1;
                    c->shadow += 1;
                    thr_mutex_unlock(c->m);
                    thr_mutex_unlock(c->m);
                }
            },
            &ctx, 0));
    }
    for (THR_THREAD* th : threads) thr_thread_join(th);
    // 8 threads times 50000 rounds must give exactly 400000. The plain read is valid because all
    // threads have been joined.
    EXPECT_EQ(ctx.counter, static_cast<long>(THREADS) * ROUNDS);
    EXPECT_EQ(ctx.shadow, ctx.counter);
    thr_mutex_destroy(ctx.m);
}

// A null handle must throw before anything is dereferenced. The last case passes a null function,
// which is rejected before a thread is started.
TEST(Thr, null_handles_are_internal_errors) {
    EXPECT_THROW(thr_mutex_lock(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(thr_mutex_unlock(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(thr_mutex_destroy(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(thr_rw_sem_read_lock(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(thr_rw_sem_write_lock(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(thr_rw_sem_destroy(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(thr_thread_join(nullptr), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_THROW(thr_thread_create(nullptr, nullptr, 0), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST(Thr, rw_semaphore_readers_share) {
    constexpr int READERS = 4;
    struct CTX {
        THR_RW_SEMAPHORE* sem;
        // Only ever grows, so a reader that looks late still sees the full count, even after
        // others have left.
        std::atomic<int> inside{0};
        std::atomic<int> met{0};
    } ctx{thr_rw_sem_create()};
    std::vector<THR_THREAD*> threads;
    for (int t = 0; t < READERS; ++t) {
        threads.push_back(thr_thread_create(
            [](void* p) {
                auto* c = static_cast<CTX*>(p);
                thr_rw_sem_read_lock(c->sem);
                c->inside++;
                // Wait until all readers are inside at once, however long
                // their threads take to start (a semaphore that kept one
                // reader out would never let them meet).
                while (c->inside.load() < READERS) thr_msleep(1);
                c->met++;
                thr_rw_sem_read_unlock(c->sem);
            },
            &ctx, 0));
    }
    for (THR_THREAD* th : threads) thr_thread_join(th);
    // Each reader adds to met only after seeing all four inside, and it still holds its read lock
    // at that moment.
    EXPECT_EQ(ctx.met.load(), READERS);
    thr_rw_sem_destroy(ctx.sem);
}

// Tests exclusion in both directions on one semaphore: first a writer against a reader and a
// writer, then a reader against a writer.
TEST(Thr, rw_semaphore_writer_excludes) {
    struct CTX {
        THR_RW_SEMAPHORE* sem;
        std::atomic<bool> reader_in{false};
        std::atomic<bool> writer_in{false};
    } ctx{thr_rw_sem_create()};

    // A writer keeps a reader and a second writer out.
    thr_rw_sem_write_lock(ctx.sem);
    THR_THREAD* reader = thr_thread_create(
        [](void* p) {
            auto* c = static_cast<CTX*>(p);
            thr_rw_sem_read_lock(c->sem);
            c->reader_in = true;
            thr_rw_sem_read_unlock(c->sem);
        },
        &ctx, 0);
    THR_THREAD* writer = thr_thread_create(
        [](void* p) {
            auto* c = static_cast<CTX*>(p);
            thr_rw_sem_write_lock(c->sem);
            c->writer_in = true;
            thr_rw_sem_write_unlock(c->sem);
        },
        &ctx, 0);
    // Time for both threads to reach their locks. Neither can set its flag while the write lock is
    // held, so the two checks below hold however the threads are scheduled.
    thr_msleep(50);
    EXPECT_FALSE(ctx.reader_in.load());
    EXPECT_FALSE(ctx.writer_in.load());
    // If the second writer is already waiting, this wakes it alone, and its own unlock then wakes
    // the reader. The test requires that both get in, not in which order.
    thr_rw_sem_write_unlock(ctx.sem);
    thr_thread_join(reader);
    thr_thread_join(writer);
    EXPECT_TRUE(ctx.reader_in.load());
    EXPECT_TRUE(ctx.writer_in.load());

    // A reader keeps a writer out.
    ctx.writer_in = false;
    // Both threads have been joined, so the semaphore is free again and this lock does not wait.
    thr_rw_sem_read_lock(ctx.sem);
    writer = thr_thread_create(
        [](void* p) {
            auto* c = static_cast<CTX*>(p);
            thr_rw_sem_write_lock(c->sem);
            c->writer_in = true;
            thr_rw_sem_write_unlock(c->sem);
        },
        &ctx, 0);
    thr_msleep(50);
    EXPECT_FALSE(ctx.writer_in.load());
    thr_rw_sem_read_unlock(ctx.sem);
    thr_thread_join(writer);
    EXPECT_TRUE(ctx.writer_in.load());
    thr_rw_sem_destroy(ctx.sem);
}

TEST(Thr, rw_semaphore_under_contention) {
    // Writers keep two fields equal; readers must never see them differ.
    constexpr int WRITERS = 4;
    constexpr int READERS = 4;
    constexpr int ROUNDS = 20000;
    struct CTX {
        THR_RW_SEMAPHORE* sem;
        long a = 0;
        long b = 0;
        // Atomic because several readers may be inside together and add to it at once; a and b
        // need no atomics, as only a lone writer changes them.
        std::atomic<int> torn{0};
    } ctx{thr_rw_sem_create()};
    std::vector<THR_THREAD*> threads;
    for (int t = 0; t < WRITERS; ++t) {
        threads.push_back(thr_thread_create(
            [](void* p) {
                auto* c = static_cast<CTX*>(p);
                for (int i = 0; i < ROUNDS; ++i) {
                    thr_rw_sem_write_lock(c->sem);
                    // Between this line and the next the fields differ by one. A reader admitted
                    // at that point would count a torn pair.
                    c->a++;
                    c->b++;
                    thr_rw_sem_write_unlock(c->sem);
                }
            },
            &ctx, 0));
    }
    for (int t = 0; t < READERS; ++t) {
        threads.push_back(thr_thread_create(
            [](void* p) {
                auto* c = static_cast<CTX*>(p);
                for (int i = 0; i < ROUNDS; ++i) {
                    thr_rw_sem_read_lock(c->sem);
                    if (c->a != c->b) c->torn++;
                    thr_rw_sem_read_unlock(c->sem);
                }
            },
            &ctx, 0));
    }
    for (THR_THREAD* th : threads) thr_thread_join(th);
    EXPECT_EQ(ctx.torn.load(), 0);
    // Checks the writers against each other: 4 writers times 20000 rounds must give 80000, which
    // two writers inside together could fall short of.
    EXPECT_EQ(ctx.a, static_cast<long>(WRITERS) * ROUNDS);
    thr_rw_sem_destroy(ctx.sem);
}

// Filled in by the new thread and read after the join, so plain fields are enough. A stack_size
// still 0 means the attributes could not be read.
struct STACK_CTX {
    std::size_t stack_size = 0;
    bool ran = false;
};

void record_stack_size(void* p) {
    auto* c = static_cast<STACK_CTX*>(p);
    pthread_attr_t attr;
    // Asks for the attributes of the running thread, so the size is the one it really has and not
    // the one requested. The attribute object is filled by this call and needs destroying only
    // when it succeeded.
    if (pthread_getattr_np(pthread_self(), &attr) == 0) {
        pthread_attr_getstacksize(&attr, &c->stack_size);
        pthread_attr_destroy(&attr);
    }
    c->ran = true;
}

TEST(Thr, thread_gets_asked_stack_size) {
    // The first size, 3 MiB + 123 bytes, is not a multiple of the page size and so goes through
    // the rounding up; the other two are whole pages already.
    for (std::size_t asked : {(std::size_t{3} << 20) + 123, std::size_t{16} << 20, std::size_t{64} << 20}) {
        STACK_CTX ctx;
        THR_THREAD* th = thr_thread_create(record_stack_size, &ctx, asked);
        thr_thread_join(th);
        EXPECT_TRUE(ctx.ran);
        // At least the asked size: glibc may hand out a larger cached stack,
        // but 64 MiB is far above the default, so that one proves the size is passed.
        EXPECT_GE(ctx.stack_size, asked) << "asked " << asked;
    }
    // 0 takes the default, which runs too.
    STACK_CTX ctx;
    thr_thread_join(thr_thread_create(record_stack_size, &ctx, 0));
    EXPECT_TRUE(ctx.ran);
    EXPECT_GT(ctx.stack_size, 0u);
}

TEST(Thr, msleep_sleeps) {
    auto t0 = std::chrono::steady_clock::now();
    thr_msleep(20);
    // Only the lower bound is checked, since a busy system may wake the thread much later. The
    // steady clock is not moved by changes to the system time.
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(20));
}

}  // namespace

TEST(Thr, process_command_line_splits_at_blanks_outside_quotes) {
    struct CASE {
        const char* line;
        std::vector<std::string> words;
    };
    // The literals carry C++ escapes on top of the line's own. The sixth line really reads p "x
    // \"y\" \\z", and its second word is x "y" \z. The pair of quotes in the eighth gives an empty
    // word, while blanks alone give none.
    const CASE cases[] = {
        {"", {}},
        {"   ", {}},
        {"/bin/prog", {"/bin/prog"}},
        {"/bin/prog  -a   b ", {"/bin/prog", "-a", "b"}},
        {"/bin/prog -project-dir=\"/tmp/a b\"", {"/bin/prog", "-project-dir=/tmp/a b"}},
        {"p \"x \\\"y\\\" \\\\z\"", {"p", "x \"y\" \\z"}},
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p \"\"", {"p", ""}},
        {"p back\\slash", {"p", "back\\slash"}},  // outside quotes a backslash is itself
        {"p \"open ended", {"p", "open ended"}},
    };
    for (CASE const& c : cases) EXPECT_EQ(thr_process_split_command_line(c.line), c.words) << c.line;
}

TEST(Thr, process_starts_in_its_folder_and_is_not_waited_for) {
    FIO_TEMP_DIR temp("thr_process");
    // The folder name holds a blank and quotes on purpose: working_dir is used as it stands and is
    // not split like the command line.
    std::string const dir = temp.string() + "/a \"b\"";
    ASSERT_TRUE(std::filesystem::create_directory(dir));
    std::string const out = dir + "/out.txt";
    // The program writes its folder and its one argument, after its starter returned.
    std::string const line =
        "/bin/sh -c \"sleep 0.1; pwd > out.tmp; printf %s \\\"$0\\\" >> out.tmp; mv out.tmp out.txt\" "
        "\"one \\\"word\\\"\"";
    // Splitting gives four words: /bin/sh, -c, the whole script, and one "word". The shell takes
    // the word after the script as $0, which the script prints. The relative file names land in
    // dir only if the process was started there.
    ASSERT_TRUE(thr_process_create(line.c_str(), dir.c_str()));
    // The script sleeps first, so the file is not there yet if the call returned without waiting
    // for the program.
    EXPECT_FALSE(std::filesystem::exists(out));
    // Polls for up to 500 times 10 ms, plus overhead. The script writes out.tmp and renames it at
    // the end, so once out.txt exists its content is complete.
    for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i) thr_msleep(10);
    std::ifstream in(out);
    std::string folder, argument;
    std::getline(in, folder);
    std::getline(in, argument);
    // The shell may print the folder with symbolic links resolved, so it is compared with the
    // canonical form of dir.
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::canonical(dir));
    EXPECT_EQ(argument, "one \"word\"");

    EXPECT_FALSE(thr_process_create("", nullptr));
    EXPECT_FALSE(thr_process_create((temp.string() + "/no-such-program").c_str(), nullptr));
    // The program itself exists, so this failure comes from entering the folder and shows that it
    // is reported to the caller like a failed exec.
    EXPECT_FALSE(thr_process_create("/bin/sh -c true", (temp.string() + "/no-such-folder").c_str()));
}
