// Memory-accounting scopes: per-tag and total live counts.
#include "platform/mem/mem_initializer.h"

#include <gtest/gtest.h>

#include <barrier>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// Two load-time scopes of this unit, as a library's units open them.
MEM_INITIALIZER s_mem_initializer_a("MEM_TEST_STATIC");
MEM_INITIALIZER s_mem_initializer_b("MEM_TEST_STATIC");

TEST(MemInitializer, StaticScopesAreCountedAtLoad) {
    EXPECT_EQ(mem_initializer_count("MEM_TEST_STATIC"), 2u);
    // A lower bound only: the total spans all tags, and other units linked into the test may hold
    // scopes of their own.
    EXPECT_GE(mem_initializer_total(), 2u);
    EXPECT_STREQ(s_mem_initializer_a.get_module_tag(), "MEM_TEST_STATIC");
}

TEST(MemInitializer, UnknownTagCountsZero) { EXPECT_EQ(mem_initializer_count("MEM_TEST_NEVER_SEEN"), 0u); }

TEST(MemInitializer, ScopesCountWhileAlive) {
    // Baseline for the totals below, since the static scopes above are already counted.
    const std::size_t total = mem_initializer_total();
    {
        MEM_INITIALIZER one("MEM_TEST_LOCAL");
        EXPECT_EQ(mem_initializer_count("MEM_TEST_LOCAL"), 1u);
        {
            MEM_INITIALIZER two("MEM_TEST_LOCAL");
            MEM_INITIALIZER other("MEM_TEST_OTHER");
            EXPECT_EQ(mem_initializer_count("MEM_TEST_LOCAL"), 2u);
            EXPECT_EQ(mem_initializer_count("MEM_TEST_OTHER"), 1u);
            // Three scopes are open here: two under MEM_TEST_LOCAL and one under MEM_TEST_OTHER.
            EXPECT_EQ(mem_initializer_total(), total + 3);
        }
        EXPECT_EQ(mem_initializer_count("MEM_TEST_LOCAL"), 1u);
        EXPECT_EQ(mem_initializer_count("MEM_TEST_OTHER"), 0u);
    }
    EXPECT_EQ(mem_initializer_count("MEM_TEST_LOCAL"), 0u);
    EXPECT_EQ(mem_initializer_total(), total);
}

TEST(MemInitializer, TagIsCopied) {
    std::string tag = "MEM_TEST_COPIED";
    MEM_INITIALIZER scope(tag.c_str());
    // Overwrites the string the constructor read, so a scope that had kept the caller's pointer
    // would fail the next check.
    tag.assign("changed");
    EXPECT_STREQ(scope.get_module_tag(), "MEM_TEST_COPIED");
    EXPECT_EQ(mem_initializer_count("MEM_TEST_COPIED"), 1u);
}

TEST(MemInitializer, NullTagCountsAsEmpty) {
    // Measured rather than assumed to be 0, because another unit may hold a scope with an empty
    // tag. Null and "" must then both show the same rise of one.
    const std::size_t before = mem_initializer_count("");
    MEM_INITIALIZER scope(nullptr);
    EXPECT_EQ(mem_initializer_count(nullptr), before + 1);
    EXPECT_EQ(mem_initializer_count(""), before + 1);
    EXPECT_STREQ(scope.get_module_tag(), "");
}

TEST(MemInitializer, ThreadSafe) {
    const std::size_t total = mem_initializer_total();
    constexpr int kThreads = 8;
    constexpr int kScopes = 500;
    // The extra party is the main thread, which may count only once every worker has opened all
    // its scopes.
    std::barrier all_open(kThreads + 1);
    // Holds the workers, and so their scopes, until the main thread has read the counts; without
    // it scopes would close during the checks.
    std::barrier checked(kThreads + 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &all_open, &checked] {
            std::vector<std::unique_ptr<MEM_INITIALIZER>> scopes;
            // A tag per thread makes threads insert new tags while others look up the shared one.
            const std::string own = "MEM_TEST_THREAD_" + std::to_string(t);
            for (int i = 0; i < kScopes; ++i) {
                scopes.push_back(std::make_unique<MEM_INITIALIZER>("MEM_TEST_SHARED"));
                scopes.push_back(std::make_unique<MEM_INITIALIZER>(own.c_str()));
            }
            all_open.arrive_and_wait();
            checked.arrive_and_wait();
        });
    }
    all_open.arrive_and_wait();
    // These checks use EXPECT because an early return would destroy joinable threads, which ends
    // the process, and would leave the workers waiting at the second barrier. The shared tag has 8
    // * 500 = 4000 scopes, each own tag 500, and the total rises by 8000.
    EXPECT_EQ(mem_initializer_count("MEM_TEST_SHARED"), static_cast<std::size_t>(kThreads * kScopes));
    EXPECT_EQ(mem_initializer_count("MEM_TEST_THREAD_3"), static_cast<std::size_t>(kScopes));
    EXPECT_EQ(mem_initializer_total(), total + 2 * kThreads * kScopes);
    checked.arrive_and_wait();
    // Each worker's vector closes its scopes as its function returns, so the counts are back to
    // their start only after the joins.
    for (auto& th : threads) th.join();
    EXPECT_EQ(mem_initializer_count("MEM_TEST_SHARED"), 0u);
    EXPECT_EQ(mem_initializer_total(), total);
}

}  // namespace
