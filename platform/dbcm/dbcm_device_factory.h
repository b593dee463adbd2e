// The configuration model's device factory: makes the emulator of a device
// described by a unified device model (platform/dev/udm_db.h).
//
// Making an emulator with `load_device_data` loads the device's
// configuration-model data for the process; callers that want only that
// effect delete the emulator at once:
//
//     delete DBCM_DEVICE_FACTORY::create_udm_emulator(device->get_udm_db(), device_enum, true);
//
// The synthetic configuration model holds no data: every load is counted per
// process (get_device_data_loads), so that callers that must load once can be
// checked; a device without a unified model has no data to load and gets no
// emulator. Thread-safe.
#pragma once

#include <cstdint>

#include "platform/dev/dev_fwd.h"

class UDM_DB;

// The configuration model's emulator of one device.
class DBCM_UDM_EMULATOR {
  public:
    DBCM_UDM_EMULATOR(const UDM_DB* udm_db, DEV_DEVICE_ENUM device) : m_udm_db(udm_db), m_device(device) {}
    const UDM_DB* get_udm_db() const { return m_udm_db; }
    DEV_DEVICE_ENUM get_device_enum() const { return m_device; }

  private:
    const UDM_DB* m_udm_db;
    DEV_DEVICE_ENUM m_device;
};

class DBCM_DEVICE_FACTORY {
  public:
    // A new emulator of the device (owned by the caller); null when `udm_db`
    // is null (the device has no unified model). With `load_device_data` the
    // device's configuration-model data is loaded for the process.
    static DBCM_UDM_EMULATOR* create_udm_emulator(const UDM_DB* udm_db, DEV_DEVICE_ENUM device, bool load_device_data);
    // How many times this process loaded configuration-model device data (calls
    // with `load_device_data`, null model included).
    static std::uint64_t get_device_data_loads();
};
