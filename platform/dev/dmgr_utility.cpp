// The current device of the process.
#include "platform/dev/dmgr_utility.h"

#include <atomic>

namespace {

std::atomic<const DEV_DEVICE*>& current_device() {
    static std::atomic<const DEV_DEVICE*> s_device{nullptr};
    return s_device;
}

}  // namespace

const DEV_DEVICE* DMGR_UTILITY::get_current_device() { return current_device().load(std::memory_order_acquire); }

void DMGR_UTILITY::set_current_device(const DEV_DEVICE* device) {
    current_device().store(device, std::memory_order_release);
}
