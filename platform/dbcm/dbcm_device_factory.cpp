// The configuration model's device factory (see dbcm_device_factory.h).
#include "platform/dbcm/dbcm_device_factory.h"

#include <atomic>

namespace {
// Counts the requests to load device data in one process-wide atomic and makes emulators for the
// caller to delete; the count rises before the null check, so a load asked for with a null model
// still counts.
std::atomic<std::uint64_t> s_device_data_loads{0};
}  // namespace

DBCM_UDM_EMULATOR* DBCM_DEVICE_FACTORY::create_udm_emulator(const UDM_DB* udm_db, DEV_DEVICE_ENUM device,
                                                            bool load_device_data) {
    if (load_device_data) s_device_data_loads.fetch_add(1, std::memory_order_relaxed);
    if (udm_db == nullptr) return nullptr;
    return new DBCM_UDM_EMULATOR(udm_db, device);
}

std::uint64_t DBCM_DEVICE_FACTORY::get_device_data_loads() {
    return s_device_data_loads.load(std::memory_order_relaxed);
}
