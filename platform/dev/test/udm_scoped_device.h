// For tests and benchmarks: a device described by a unified device model,
// with a synthetic die, made the current device for the object's lifetime
// (the device current before comes back). Its model's routing template graph
// is that of the die.
#pragma once

#include <memory>

#include "platform/dev/dmgr_utility.h"
#include "platform/dev/udm_db.h"
#include "platform/dygr/dygr_route_info.h"

class UDM_SCOPED_DEVICE {
  public:
    explicit UDM_SCOPED_DEVICE(const DYGR_DIE_PARAMS& params = DYGR_DIE_PARAMS())
        : m_info(new DEV_BASIC_INFO(DEV_DEVICE_SYN_W930, DEV_PART_SYN_W930_C1)),
          m_device(new DEV_DEVICE(m_info.get())),
          m_die(new DYGR_DIE_INFO(params)),
          m_previous(DMGR_UTILITY::get_current_device()) {
        m_device->get_die_info()->set_dygr_die_info(m_die.get());
        DMGR_UTILITY::set_current_device(m_device.get());
    }
    ~UDM_SCOPED_DEVICE() {
        if (DMGR_UTILITY::get_current_device() == m_device.get()) DMGR_UTILITY::set_current_device(m_previous);
        m_device->get_die_info()->set_dygr_die_info(nullptr);
    }
    UDM_SCOPED_DEVICE(const UDM_SCOPED_DEVICE&) = delete;
    UDM_SCOPED_DEVICE& operator=(const UDM_SCOPED_DEVICE&) = delete;

    const DEV_DEVICE* get_device() const { return m_device.get(); }
    const DYGR_ROUTE_INFO& get_route_info() const { return *m_die->get_route_info(); }
    const UDM_ROUTING::GRAPH& get_graph() const { return *m_device->get_udm_db()->get_routing_template_graph(); }

  private:
    std::unique_ptr<DEV_BASIC_INFO> m_info;
    std::unique_ptr<DEV_DEVICE> m_device;
    std::unique_ptr<DYGR_DIE_INFO> m_die;
    const DEV_DEVICE* m_previous;
};
