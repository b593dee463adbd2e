// The current facade of the compiler framework.
#include "platform/fac/kcu_facade_util.h"

#include <atomic>

namespace {

std::atomic<KCU_FACADE*> s_current_facade{nullptr};

}  // namespace

KCU_FACADE::~KCU_FACADE() {
    KCU_FACADE* self = this;
    s_current_facade.compare_exchange_strong(self, nullptr);
}

KCU_FACADE_UTIL& KCU_FACADE_UTIL::get_instance() {
    // Never destroyed: static destructors of other libraries may still ask.
    static KCU_FACADE_UTIL* s_instance = new KCU_FACADE_UTIL();
    return *s_instance;
}

KCU_FACADE* KCU_FACADE_UTIL::get_facade() const { return s_current_facade.load(std::memory_order_acquire); }

void KCU_FACADE_UTIL::set_facade(KCU_FACADE* facade) { s_current_facade.store(facade, std::memory_order_release); }
