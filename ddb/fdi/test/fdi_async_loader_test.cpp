// Prefetching timing models on TBB tasks (fdi_allow_async_loading, read at
// library load: these tests run in a process of their own with it on), and
// the plain body of ddb_load_only where the estimator honours it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ddb/fdi/fdi_delay_estimator_interface.h"
#include "ddb/fdi/test/fdi_fake_pti_callback.h"
#include "ddb/fdi/test/fdi_loader_test_util.h"
#include "platform/msg/velmora_error.h"

namespace {

using MODEL_PTR = std::shared_ptr<const FDI_TIMING_MODEL>;

bool async_on() { return cfg_is_on("fdi_allow_async_loading", false); }

void prefetch(const FDI_LOADER_SETUP& s, bool ddb_load_only, bool persist) {
    FDI_TIMING_MODEL::get_timing_model_async(s.device, DAT_SLOW_MODEL, s.corner, ddb_load_only, persist);
}
void wait(const FDI_LOADER_SETUP& s, bool ddb_load_only = false) {
    FDI_TIMING_MODEL::wait_for_timing_model_async_loads(s.device, DAT_SLOW_MODEL, s.corner, ddb_load_only);
}

// First in this process: the allowance of ddb_load_only is fixed at the
// first request, made here on a family whose estimator applies.
TEST(FdiAsyncLoad, DdbLoadOnlyGivesThePlainBodyUnderItsOwnKey) {
    if (!async_on()) GTEST_SKIP() << "run with fdi_async_load.ini";
    FDI_LOADER_SETUP s(DEV_DEVICE_SYN_B200);
    FDI_FAKE_PTI_CALLBACK pti(s.test.route_info());
    pti.set_callback_pointer(&pti);
    s.write_model();
    std::weak_ptr<const FDI_TIMING_MODEL> plain = s.get(false, true);
    // Kept without consumers, and not the estimator of the full key.
    ASSERT_FALSE(plain.expired());
    EXPECT_FALSE(plain.lock()->is_delay_estimator_loaded());
    MODEL_PTR full = s.get();
    EXPECT_TRUE(full->is_delay_estimator_loaded());
    EXPECT_NE(full, plain.lock());
    FDI_TIMING_MODEL::fdi_allow_timing_model_unload(s.device, DAT_SLOW_MODEL, s.corner, true, false);
    EXPECT_TRUE(plain.expired());
    full.reset();
    pti.set_callback_pointer(nullptr);
}

// Two prefetches start two tasks that load once; the first consumer leaves
// the model persistent (a request is still pending), the second drops it.
TEST(FdiAsyncLoad, PrefetchesAreUsedUpByTheirConsumers) {
    if (!async_on()) GTEST_SKIP() << "run with fdi_async_load.ini";
    FDI_LOADER_SETUP s;
    s.write_model();
    prefetch(s, false, false);
    prefetch(s, false, false);
    wait(s);
    // Loaded once: the file is no longer needed.
    std::filesystem::rename(s.file(), s.file() + ".away");
    std::weak_ptr<const FDI_TIMING_MODEL> watch;
    {
        MODEL_PTR first = s.get();
        ASSERT_NE(first, nullptr);
        watch = first;
    }
    EXPECT_FALSE(watch.expired());
    {
        MODEL_PTR second = s.get();
        EXPECT_EQ(second, watch.lock());
    }
    EXPECT_TRUE(watch.expired());
}

// A synchronous request waits for the running prefetch, and a prefetch with
// persist keeps its model after its requests are used up.
TEST(FdiAsyncLoad, PersistentPrefetchAndAWaitingRequest) {
    if (!async_on()) GTEST_SKIP() << "run with fdi_async_load.ini";
    FDI_LOADER_SETUP s;
    s.write_model();
    prefetch(s, false, true);
    std::weak_ptr<const FDI_TIMING_MODEL> watch = s.get();  // waits inside
    EXPECT_FALSE(watch.expired());
}

// A prefetch whose key asks for ddb_load_only is never matched by a request
// for the full model, whose model therefore stays persistent; a prefetch of
// a missing file starts nothing.
TEST(FdiAsyncLoad, UnmatchedAndMissingPrefetches) {
    if (!async_on()) GTEST_SKIP() << "run with fdi_async_load.ini";
    FDI_LOADER_SETUP s;
    prefetch(s, false, false);  // no file: no task, no entry
    wait(s);
    {
        FDI_SETTING raise("fdi_do_not_ie_on_missing_file", "on");
        EXPECT_THROW(s.get(), VELMORA_EXCEPTION);
    }
    s.write_model();
    prefetch(s, true, false);
    wait(s, true);
    std::weak_ptr<const FDI_TIMING_MODEL> watch = s.get();
    EXPECT_FALSE(watch.expired());
    EXPECT_TRUE(FDI_TIMING_MODEL::is_fdi_loaded(nullptr));
}

// The exception of a prefetch's load reaches the next waiter of its key.
TEST(FdiAsyncLoad, WaiterReceivesTheLoadersException) {
    if (!async_on()) GTEST_SKIP() << "run with fdi_async_load.ini";
    FDI_LOADER_SETUP s;
    s.folder.dir.write(std::filesystem::path(s.file()).filename().string(), "not a model archive");
    FDI_SETTING raise("fdi_do_not_ie_on_missing_file", "on");
    prefetch(s, false, false);
    EXPECT_THROW(s.get(), VELMORA_EXCEPTION);
    // The key can be requested again.
    std::filesystem::remove(s.file());
    s.write_model();
    EXPECT_NE(s.get(), nullptr);
}

}  // namespace
