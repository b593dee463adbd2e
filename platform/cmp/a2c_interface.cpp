#include "platform/cmp/a2c_interface.h"

#include <atomic>
#include <mutex>

namespace {
std::atomic<A2C_INTERFACE*> s_instance{nullptr};
}  // namespace

A2C_INTERFACE* A2C_INTERFACE::get_or_create_instance() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { s_instance.store(new A2C_INTERFACE); });
    return s_instance.load();
}

bool A2C_INTERFACE::exists() { return s_instance.load() != nullptr; }
