// The current device of the process.
#include "platform/dev/dmgr_utility.h"

#include "platform/dev/dev_pad_info.h"

#include "platform/dygr/dygr_route_info.h"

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

std::string DEV_DIE_INFO::get_location_string(DEV_GLOBAL_ID gid) const {
    const DYGR_DIE_INFO* die = get_dygr_die_info();
    const DYGR_ROUTE_INFO* route = die != nullptr ? die->get_route_info() : nullptr;
    if (route != nullptr) return route->get_element_name(gid);
    return "RE_" + std::to_string(gid);
}

// ---------------------------------------------------------------- pads and package
const DEV_PAD_INFO* DEV_DEVICE::get_pad_info() const {
    static DEV_PAD_INFO* const s_pads = new DEV_PAD_INFO;
    return m_info != nullptr ? s_pads : nullptr;
}

const DEV_PKG_INFO* DEV_DEVICE::get_pkg_info() const {
    static DEV_PKG_INFO const s_package;
    return m_info != nullptr ? &s_package : nullptr;
}
