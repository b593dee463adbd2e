// The current configuration bundle (see dbcm_bundle.h).
#include "platform/dbcm/dbcm_bundle.h"

#include <atomic>

namespace {
std::atomic<DBCM_BUNDLE*> s_current_bundle{nullptr};
}  // namespace

// Pairs with the release store in set_bundle: a thread that sees a bundle also sees what was
// written to it before.
DBCM_BUNDLE* DBCM_BUNDLE_SINGLETON::get_bundle() { return s_current_bundle.load(std::memory_order_acquire); }

void DBCM_BUNDLE_SINGLETON::set_bundle(DBCM_BUNDLE* bundle) {
    s_current_bundle.store(bundle, std::memory_order_release);
}
