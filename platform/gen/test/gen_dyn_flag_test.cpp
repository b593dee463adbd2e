// Dynamic flags: distinct bits per name, clearing on hand-out, reuse after
// release, exhaustion.
#include "platform/gen/gen_dyn_flag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"

namespace {

// Keeps the mask of each flag passed to clear(), in call order, so a test can check how often and
// in what order bits were cleared. Declare it before the manager that points to it, so that it is
// destroyed later.
struct RECORDING_CLEARER : GEN_DYN_FLAG_CLEARER {
    void clear(const GEN_DYN_FLAG& flag) override { cleared.push_back(flag.get_mask()); }
    std::vector<std::uint32_t> cleared;
};

TEST(GenDynFlag, NamesGetDistinctBitsThatAreClearedFirst) {
    RECORDING_CLEARER clearer;
    GEN_DYN_FLAG_MANAGER manager(&clearer);
    EXPECT_TRUE(GEN_DYN_FLAG().test_if_zero());
    const GEN_DYN_FLAG visited = manager.get_flag("dfs_visited");
    const GEN_DYN_FLAG sink = manager.get_flag("dfs_sink");
    EXPECT_FALSE(visited.test_if_zero());
    EXPECT_NE(visited, sink);
    EXPECT_EQ(visited.get_mask() & sink.get_mask(), 0u);
    EXPECT_EQ(manager.get_flag("dfs_visited"), visited);  // held: same flag, no second clear
    // Three get_flag calls must leave just two entries, in hand-out order.
    EXPECT_EQ(clearer.cleared, (std::vector<std::uint32_t>{visited.get_mask(), sink.get_mask()}));
    EXPECT_EQ(manager.get_name(sink), "dfs_sink");
    EXPECT_TRUE(sink.is_set_in(0xFFFFFFFFu));
    EXPECT_FALSE(sink.is_set_in(visited.get_mask()));

    manager.release_flag(visited);
    manager.release_flag(visited);  // not held any more: ignored
    EXPECT_EQ(manager.num_held(), 1u);
    EXPECT_EQ(manager.get_name(visited), "");
    const GEN_DYN_FLAG queued = manager.get_flag("dfs_in_queue");
    // Only `sink` is held here, so the equality pins which free bit is chosen, not merely that one
    // is found.
    EXPECT_EQ(queued, visited);  // the freed bit is reused, and cleared again
    EXPECT_EQ(clearer.cleared.back(), queued.get_mask());
}

TEST(GenDynFlag, ThirtyThirdFlagIsAnInternalError) {
    GEN_DYN_FLAG_MANAGER manager(nullptr);
    std::uint32_t all = 0;
    // If each mask is a single bit, 32 of them fill the word only when no two coincide.
    for (int i = 0; i < 32; ++i) all |= manager.get_flag("f" + std::to_string(i)).get_mask();
    EXPECT_EQ(all, 0xFFFFFFFFu);
    // A try block instead of EXPECT_THROW lets the handler check the message text as well as the
    // exception type.
    try {
        manager.get_flag("one too many");
        FAIL() << "no internal error";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_NE(std::string(e.what()).find("no free dynamic flag"), std::string::npos);
    }
}

}  // namespace
