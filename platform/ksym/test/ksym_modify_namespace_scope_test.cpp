// Reopening finalized namespaces for the length of nested and concurrent scopes.
#include "platform/ksym/ksym_modify_namespace_scope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/msg/msg_internal_error.h"

namespace {

// Symbols and their finalized state last as long as the process, so the counter gives each call a
// namespace no earlier call has used.
KSYM fresh_namespace(const char* tag) {
    static int s_counter = 0;
    return KSYM::use_namespace(std::string("ksym_scope_test_") + tag + "_" + std::to_string(++s_counter));
}

TEST(KsymModifyNamespaceScope, reopens_a_finalized_namespace_until_the_last_scope_ends) {
    const KSYM ns = fresh_namespace("finalized");
    KSYM::finalize_namespace(ns, true);
    {
        KSYM_MODIFY_NAMESPACE_SCOPE outer(ns);
        EXPECT_FALSE(KSYM::namespace_is_finalized(ns));
        {
            KSYM_MODIFY_NAMESPACE_SCOPE inner(ns);
            // The name is new, so use() would raise an internal error here if the namespace were
            // still finalized.
            EXPECT_FALSE(KSYM::use(ns, "added_inside").is_null());
        }
        EXPECT_FALSE(KSYM::namespace_is_finalized(ns)) << "the outer scope still holds it open";
    }
    EXPECT_TRUE(KSYM::namespace_is_finalized(ns));
    // get() only looks up, so it finds the name although the namespace is finalized again.
    EXPECT_FALSE(KSYM::get(ns, "added_inside").is_null());
    EXPECT_THROW(KSYM::use(ns, "added_after"), MSG_INTERNAL_ERROR_EXCEPTION);

    // A namespace open at the first scope stays open after the last.
    const KSYM open_ns = fresh_namespace("open");
    { KSYM_MODIFY_NAMESPACE_SCOPE scope(open_ns); }
    EXPECT_FALSE(KSYM::namespace_is_finalized(open_ns));
}

TEST(KsymModifyNamespaceScope, finalizing_while_a_scope_is_open_is_an_internal_error) {
    const KSYM ns = fresh_namespace("inside");
    // Begins on an open namespace: its entry holds a count of 1 and a false finalized flag.
    KSYM_MODIFY_NAMESPACE_SCOPE outer(ns);
    KSYM::finalize_namespace(ns, true);
    try {
        // Finds a count of 1 on a finalized namespace and throws before counting itself, so only
        // the outer scope remains counted.
        KSYM_MODIFY_NAMESPACE_SCOPE inner(ns);
        FAIL() << "a second scope began on a finalized namespace";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_condition_text(), "!KSYM::namespace_is_finalized(m_ns)");
        EXPECT_EQ(e.get_module_tag(), "KSYM");
    }
    KSYM::finalize_namespace(ns, false);  // lets `outer` end cleanly
}

TEST(KsymModifyNamespaceScope, concurrent_scopes_keep_the_namespace_open_for_every_reader) {
    const KSYM ns = fresh_namespace("threads");
    KSYM::finalize_namespace(ns, true);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop changes it while threads run;
        // the other captures outlive the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // Opened anew for each name, so the count can fall to 0 and the namespace be
                // finalized and reopened many times during the run.
                KSYM_MODIFY_NAMESPACE_SCOPE scope(ns);
                try {
                    // All 8 * 200 = 1600 names differ. A repeated name would resolve even in a
                    // finalized namespace and prove nothing.
                    KSYM::use(ns, "t" + std::to_string(t) + "_" + std::to_string(i));
                } catch (const MSG_INTERNAL_ERROR_EXCEPTION&) {
                    // Counted instead of passed on, since an exception that leaves a thread's
                    // function ends the process.
                    ++failures;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(KSYM::namespace_is_finalized(ns));
    // The last name of the last thread, t = 7 and i = 199.
    EXPECT_FALSE(KSYM::get(ns, "t7_199").is_null());
}

}  // namespace
