// The observer framework: per-event lists in attach order, attach counts per
// manager, owning and non-owning managers, and lists changed during a delivery.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ktl/ktl_callback_mgr.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Writes what happens to it into a shared log: a delivery appends the name and value, such as
// "a7", and destruction appends "~a". The destructor accepts a null log but changed() does not, so
// an observer built with nullptr must never be notified.
struct WATCH : KTL::OBSERVER_BASE {
    explicit WATCH(std::vector<std::string>* log, std::string name = "w") : m_log(log), m_name(std::move(name)) {}
    virtual ~WATCH() {
        if (m_log != nullptr) m_log->push_back("~" + m_name);
    }
    virtual void changed(int v) { m_log->push_back(m_name + std::to_string(v)); }
    std::vector<std::string>* m_log;
    std::string m_name;
};

}  // namespace

TEST(KtlCallbackMgr, OwningManagerDestroysEachObserverOnce) {
    std::vector<std::string> log;
    {
        // Three events, numbered 0 to 2, and the manager owns its observers. The log is declared
        // outside this block because the destructors write to it when the manager goes.
        KTL::CALLBACK_MGR<WATCH> mgr(3, true);
        auto* a = new WATCH(&log, "a");
        auto* b = new WATCH(&log, "b");
        mgr.attach(a, 0);
        // a now stands in two lists of the same manager, so destroying per list entry would delete
        // it twice.
        mgr.attach(a, 2);
        mgr.attach(b, 2);
        mgr.notify(2, &WATCH::changed, 7);
        EXPECT_THROW(mgr.notify(3, &WATCH::changed, 1), MSG_INTERNAL_ERROR_EXCEPTION);
    }
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "a7");
    EXPECT_EQ(log[1], "b7");
    EXPECT_EQ(std::count(log.begin(), log.end(), "~a"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "~b"), 1);
}

TEST(KtlCallbackMgr, ListsChangedDuringADeliveryAreWalkedSafely) {
    std::vector<std::string> log;
    KTL::CALLBACK_MGR<WATCH> mgr(1, false);
    struct ADDER : WATCH {
        using WATCH::WATCH;
        KTL::CALLBACK_MGR<WATCH>* mgr = nullptr;
        std::vector<WATCH*> more;
        void changed(int v) override {
            WATCH::changed(v);
            for (WATCH* w : more) mgr->attach(w, 0);  // may move the list
            mgr->detach(this, 0);
        }
    };
    ADDER first(&log, "first");
    first.mgr = &mgr;
    std::vector<std::unique_ptr<WATCH>> later;
    // Null logs: a call to one of these during the delivery would dereference null instead of
    // passing unnoticed.
    for (int i = 0; i < 64; ++i) {
        later.push_back(std::make_unique<WATCH>(nullptr));
        first.more.push_back(later.back().get());
    }
    mgr.attach(&first, 0);
    mgr.notify(0, &WATCH::changed, 1);  // the new observers are not called by this delivery
    EXPECT_EQ(log, (std::vector<std::string>{"first1"}));
    // 65 were attached and first detached itself, which leaves 64.
    EXPECT_EQ(mgr.get_observers(0).size(), 64u);
    EXPECT_EQ(first.get_attach_count(&mgr), 0u);
    later.clear();  // destroyed while attached
    EXPECT_TRUE(mgr.get_observers(0).empty());
}
