// The process-wide reopening of finalized namespaces (see ksym_modify_namespace_scope.h).
#include "platform/ksym/ksym_modify_namespace_scope.h"

#include "platform/msg/msg_internal_error.h"
#include "platform/thr/thr.h"

namespace {

constexpr const char* UNIT = "platform/ksym/ksym_modify_namespace_scope";

// Holds the recursive mutex for a block; unlocks also when a check throws.
class SCOPED_LOCK {
  public:
    explicit SCOPED_LOCK(THR_MUTEX* mutex) : m_mutex(mutex) { thr_mutex_lock(m_mutex); }
    ~SCOPED_LOCK() { thr_mutex_unlock(m_mutex); }
    SCOPED_LOCK(const SCOPED_LOCK&) = delete;
    SCOPED_LOCK& operator=(const SCOPED_LOCK&) = delete;

  private:
    THR_MUTEX* m_mutex;
};

}  // namespace

// Held for the whole constructor and destructor, so the finalized flag and the count for a
// namespace change as one step across threads.
THR_MUTEX* KSYM_MODIFY_NAMESPACE_SCOPE::s_finalize_mutex = thr_mutex_create();
std::map<KSYM, KSYM_MODIFY_NAMESPACE_SCOPE::NS_STATE> KSYM_MODIFY_NAMESPACE_SCOPE::s_ns_state;

KSYM_MODIFY_NAMESPACE_SCOPE::KSYM_MODIFY_NAMESPACE_SCOPE(KSYM ns) : m_ns(ns) {
    SCOPED_LOCK lock(s_finalize_mutex);
    // Asked before the map is touched: a symbol that is not a namespace raises its error here and
    // leaves no entry behind.
    const bool finalized = KSYM::namespace_is_finalized(m_ns);  // checks that m_ns is a namespace
    NS_STATE& state = s_ns_state[m_ns];
    if (state.m_count == 0) {
        state.m_was_finalized = finalized;
        if (finalized) KSYM::finalize_namespace(m_ns, false);
    } else if (finalized) {
        MSG_INTERNAL_ERROR::report("!KSYM::namespace_is_finalized(m_ns)", "KSYM", UNIT, __LINE__);
    }
    // Counted last: when the report above throws, this object's destructor never runs, so a scope
    // that failed to begin must not be in the count.
    ++state.m_count;
}

// Declared noexcept(false) because the reports throw; a destructor is noexcept by default, and a
// throw would then end the process.
KSYM_MODIFY_NAMESPACE_SCOPE::~KSYM_MODIFY_NAMESPACE_SCOPE() noexcept(false) {
    SCOPED_LOCK lock(s_finalize_mutex);
    const auto ns_it = s_ns_state.find(m_ns);
    if (ns_it == s_ns_state.end()) MSG_INTERNAL_ERROR::report("ns_it != s_ns_state.end()", "KSYM", UNIT, __LINE__);
    // With two scopes on a finalized namespace, the first end takes the count from 2 to 1 and
    // leaves it open; the second reaches 0 and finalizes it again.
    if (--ns_it->second.m_count == 0) {
        if (ns_it->second.m_was_finalized) KSYM::finalize_namespace(m_ns, true);
        // Dropping the entry makes the next first scope record the finalized state afresh.
        s_ns_state.erase(ns_it);
    } else if (KSYM::namespace_is_finalized(m_ns)) {
        MSG_INTERNAL_ERROR::report("!KSYM::namespace_is_finalized(m_ns)", "KSYM", UNIT, __LINE__);
    }
}
