// Profiling bins: per-thread nesting, the process-wide table, tolerant closing.
#include "platform/gen/gen_profile_bins.h"
#include "platform/gen/ktl_profiler.h"

#include <gtest/gtest.h>

#include <barrier>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Each case uses its own tags: the table is process-wide and never cleared.

TEST(GenProfileBins, NestingFollowsTheCurrentBin) {
    // No open bin is reported as nullptr, not as an empty name. The check is fatal because the
    // depths expected below count from an empty stack on this thread.
    ASSERT_EQ(gen_profile_bin_get_current_bin(), nullptr);
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "nest outer", 0x7fffffff, nullptr);
    EXPECT_STREQ(gen_profile_bin_get_current_bin(), "nest outer");
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "nest inner");
    EXPECT_STREQ(gen_profile_bin_get_current_bin(), "nest inner");
    // Depth counts the bins open on the calling thread: the outer and the inner one make 2.
    EXPECT_EQ(GEN_PROFILE_BINS::open_depth(), 2u);
    GEN_PROFILE_BINS::close("nest inner");
    EXPECT_STREQ(gen_profile_bin_get_current_bin(), "nest outer");
    GEN_PROFILE_BINS::close("nest outer");
    EXPECT_EQ(gen_profile_bin_get_current_bin(), nullptr);
    EXPECT_EQ(GEN_PROFILE_BINS::open_depth(), 0u);
    // Each row holds one finished call. The nesting itself adds nothing to the outer bin's count.
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "nest outer").m_calls, 1u);
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "nest inner").m_calls, 1u);
}

// Sums three separate openings of one bin into a single row, and bounds the summed time from both
// sides.
TEST(GenProfileBins, AccumulatesCallsAndTime) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 3; ++i) {
        GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "timed", 0x7fffffff, "timed");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        GEN_PROFILE_BINS::close("timed");
    }
    const GEN_PROFILE_BIN_RECORD row = GEN_PROFILE_BINS::find("GEN_TEST", "timed");
    EXPECT_EQ(row.m_module, "GEN_TEST");
    EXPECT_EQ(row.m_tag, "timed");
    EXPECT_EQ(row.m_calls, 3u);
    // Three sleeps of 5 ms give at least 15 ms. The bound is 14 ms, which leaves 1 ms for
    // differences between clocks and for rounding.
    EXPECT_GE(row.m_seconds, 0.014);
    // Never more than the time measured around the three calls.
    EXPECT_LE(row.m_seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

// Rows are keyed by module and tag together, while close() is given the tag alone. The module of a
// closed bin must therefore come from the matching open entry, not from the caller.
TEST(GenProfileBins, SameTagUnderTwoModulesIsTwoBins) {
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST_A", "shared tag");
    GEN_PROFILE_BINS::close("shared tag");
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST_B", "shared tag");
    // A second opening while the first is still open, so two closes of the same tag must follow
    // and the row for this module ends at 2 calls.
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST_B", "shared tag");
    GEN_PROFILE_BINS::close("shared tag");
    GEN_PROFILE_BINS::close("shared tag");
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST_A", "shared tag").m_calls, 1u);
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST_B", "shared tag").m_calls, 2u);
}

// A bin opened again inside itself counts 2 calls, but its time runs only from the outer opening
// to the outer close. Adding both spans would report about 40 ms for a 20 ms sleep.
TEST(GenProfileBins, RecursionCountsCallsButTimeOnce) {
    const auto start = std::chrono::steady_clock::now();
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "recursive");
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "recursive");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    GEN_PROFILE_BINS::close("recursive");
    GEN_PROFILE_BINS::close("recursive");
    // Taken right after the last close, so that the later table lookup does not loosen the upper
    // bound.
    const double outside = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const GEN_PROFILE_BIN_RECORD row = GEN_PROFILE_BINS::find("GEN_TEST", "recursive");
    EXPECT_EQ(row.m_calls, 2u);
    EXPECT_GE(row.m_seconds, 0.019);
    // Only the outer opening's time: never more than the time measured around it
    // (counted twice it would be nearly twice that).
    EXPECT_LE(row.m_seconds, outside);
}

TEST(GenProfileBins, ClosingAnOuterBinLeavesTheInnerOpen) {
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "order a");
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "order b");
    // Closes the lower of two open entries. The depth falls from 2 to 1 and the current bin stays
    // "order b", so a close removes the entry with its tag rather than whatever is on top.
    GEN_PROFILE_BINS::close("order a");
    EXPECT_STREQ(gen_profile_bin_get_current_bin(), "order b");
    EXPECT_EQ(GEN_PROFILE_BINS::open_depth(), 1u);
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "order a").m_calls, 1u);
    GEN_PROFILE_BINS::close("order b");
    EXPECT_EQ(gen_profile_bin_get_current_bin(), nullptr);
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "order b").m_calls, 1u);
}

TEST(GenProfileBins, ClosingAnUnknownTagIsIgnored) {
    // With nothing open on this thread, both an unknown tag and a null tag must leave the stack as
    // it is.
    GEN_PROFILE_BINS::close("never opened");
    GEN_PROFILE_BINS::close(nullptr);
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "kept");
    // The same with a bin open: a close that popped the top without comparing tags would remove
    // "kept" here.
    GEN_PROFILE_BINS::close("never opened");
    EXPECT_STREQ(gen_profile_bin_get_current_bin(), "kept");
    GEN_PROFILE_BINS::close("kept");
    EXPECT_EQ(GEN_PROFILE_BINS::open_depth(), 0u);
    // Looking up a bin that was never accounted yields a record with 0 calls, so callers need no
    // separate test for a missing row.
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "never opened").m_calls, 0u);
}

TEST(GenProfileBins, NullNamesCountAsEmpty) {
    GEN_PROFILE_BINS::open_with_tag(nullptr, nullptr);
    // An open bin with an empty name reads as "", which differs from the nullptr that means no bin
    // is open.
    EXPECT_STREQ(gen_profile_bin_get_current_bin(), "");
    GEN_PROFILE_BINS::close("");
    EXPECT_EQ(GEN_PROFILE_BINS::open_depth(), 0u);
    // At least 1 rather than exactly 1, since other openings with empty names anywhere in the
    // process would add to the same row.
    EXPECT_GE(GEN_PROFILE_BINS::find("", "").m_calls, 1u);
}

// The third argument is the deepest nesting level at which the opening still counts. Levels start
// at 1 for the outermost bin.
TEST(GenProfileBins, OpeningsBeyondTheirLimitAreNotAccounted) {
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "limit outer", 1);
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "limit deep", 1);  // level 2 > 1
    // An opening beyond its limit still goes on the stack and becomes current. Its close must
    // therefore be made as usual, or later depths would be off by one.
    EXPECT_STREQ(gen_profile_bin_get_current_bin(), "limit deep");
    GEN_PROFILE_BINS::close("limit deep");
    // "limit deep" is closed, so this opening is at level 2 again. With a limit of 2 it is
    // accounted, which shows that the limit itself is included.
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "limit two", 2);
    GEN_PROFILE_BINS::close("limit two");
    GEN_PROFILE_BINS::close("limit outer");
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "limit outer").m_calls, 1u);
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "limit deep").m_calls, 0u);
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "limit two").m_calls, 1u);
}

TEST(GenProfileBins, CurrentBinTextOutlivesTheCallersText) {
    std::string tag = "temporary tag";
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST", tag.c_str());
    // The new text is also 13 characters long, so it goes into the same buffer. If the bin had
    // kept the caller's pointer, the next check would read "overwritten!!".
    tag.assign("overwritten!!");
    EXPECT_STREQ(gen_profile_bin_get_current_bin(), "temporary tag");
    GEN_PROFILE_BINS::close("temporary tag");
}

TEST(GenProfileBins, ScopeClosesOnReturnAndThrow) {
    {
        GEN_PROFILE_BIN_SCOPE bin("GEN_TEST", "scoped");
        EXPECT_STREQ(gen_profile_bin_get_current_bin(), "scoped");
    }
    EXPECT_EQ(gen_profile_bin_get_current_bin(), nullptr);
    // The exception leaves the block before its end, so only the scope's destructor, run while the
    // stack unwinds, can close the bin.
    EXPECT_THROW(
        {
            GEN_PROFILE_BIN_SCOPE bin("GEN_TEST", "scoped");
            throw std::runtime_error("reader failed");
        },
        std::runtime_error);
    EXPECT_EQ(GEN_PROFILE_BINS::open_depth(), 0u);
    // One call from the block that ended normally and one from the block that threw.
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "scoped").m_calls, 2u);
}

// The profiling scope: the all-ones limit is "always accounted"; a disabled
// scope opens nothing.
TEST(GenProfileBins, ProfilerScopeOpensOneBinUnlessDisabled) {
    {
        KTL_PROFILER profile("GEN_TEST", "profiler scope", 0xFFFFFFFFu, true);
        EXPECT_STREQ(gen_profile_bin_get_current_bin(), "profiler scope");
        // Declared while the first scope is still alive, so a bin opened by mistake would become
        // the current one and show in the next check.
        KTL_PROFILER off("GEN_TEST", "profiler off", 0xFFFFFFFFu, false);
        EXPECT_STREQ(gen_profile_bin_get_current_bin(), "profiler scope");
    }
    EXPECT_EQ(GEN_PROFILE_BINS::open_depth(), 0u);
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "profiler scope").m_calls, 1u);
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "profiler off").m_calls, 0u);
}

TEST(GenProfileBins, EachThreadHasItsOwnStack) {
    constexpr int kThreads = 4;
    // Two meeting points bracket the checks: no thread reads before all four have opened their
    // bins, and none closes before all four have read. A stack shared between threads would then
    // hold 8 entries instead of 2.
    std::barrier all_open(kThreads);
    std::barrier all_checked(kThreads);
    std::vector<std::thread> threads;
    // Sized before the threads start. Each thread writes only its own element, so no lock is
    // needed.
    std::vector<std::string> seen(kThreads);
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while the threads run.
        threads.emplace_back([t, &all_open, &all_checked, &seen] {
            const std::string own = "thread bin " + std::to_string(t);
            // The checks in the thread are EXPECT, not ASSERT: a fatal one would return from the
            // lambda before the barriers and leave the other threads waiting for ever.
            EXPECT_EQ(gen_profile_bin_get_current_bin(), nullptr);
            GEN_PROFILE_BINS::open_with_tag("GEN_TEST", "threads shared");
            GEN_PROFILE_BINS::open_with_tag("GEN_TEST", own.c_str());
            all_open.arrive_and_wait();  // every thread has both bins open now
            const char* current = gen_profile_bin_get_current_bin();
            seen[t] = current ? current : "<none>";
            EXPECT_EQ(GEN_PROFILE_BINS::open_depth(), 2u);
            all_checked.arrive_and_wait();
            GEN_PROFILE_BINS::close(own.c_str());
            EXPECT_STREQ(gen_profile_bin_get_current_bin(), "threads shared");
            GEN_PROFILE_BINS::close("threads shared");
        });
    }
    EXPECT_EQ(gen_profile_bin_get_current_bin(), nullptr);  // the main thread opened nothing
    // Joining first makes the threads' writes to seen visible here and ends their use of the
    // barriers, which are locals of this test.
    for (auto& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(seen[t], "thread bin " + std::to_string(t));
    // The stacks are separate but the table is shared: four threads that each opened this bin once
    // add up to 4 calls in one row.
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "threads shared").m_calls, static_cast<std::uint64_t>(kThreads));
    EXPECT_EQ(GEN_PROFILE_BINS::find("GEN_TEST", "thread bin 2").m_calls, 1u);
}

TEST(GenProfileBins, ReportIsOrderedByModuleThenTag) {
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST_REPORT", "b");
    GEN_PROFILE_BINS::close("b");
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST_REPORT", "a");
    GEN_PROFILE_BINS::close("a");
    // Opened last but expected first, since 'S' sorts before 'T'. Together with "b" opened before
    // "a", this rules out a report in order of opening.
    GEN_PROFILE_BINS::open_with_tag("GEN_TEST_REPORS", "z");
    GEN_PROFILE_BINS::close("z");
    const std::vector<GEN_PROFILE_BIN_RECORD> rows = GEN_PROFILE_BINS::report();
    std::vector<std::string> ours;
    for (const GEN_PROFILE_BIN_RECORD& row : rows) {
        // rfind with position 0 matches only at the start, so this is a prefix test. It drops the
        // rows that other cases left in the table, and the prefix stops one letter short to accept
        // both modules.
        if (row.m_module.rfind("GEN_TEST_REPOR", 0) == 0) ours.push_back(row.m_module + "/" + row.m_tag);
    }
    EXPECT_EQ(ours, (std::vector<std::string>{"GEN_TEST_REPORS/z", "GEN_TEST_REPORT/a", "GEN_TEST_REPORT/b"}));
    // The order must hold over the whole table, not just these three rows. Pairs compare the
    // module first and the tag only when the modules are equal.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_LE(std::make_pair(rows[i - 1].m_module, rows[i - 1].m_tag),
                  std::make_pair(rows[i].m_module, rows[i].m_tag));
    }
}

}  // namespace
