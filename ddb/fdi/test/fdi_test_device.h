// Test support: a synthetic device made current, with the process-wide
// family information refreshed for it (and refreshed again when it goes, so
// that no test sees the family of another's device).
#pragma once

#include <memory>

#include "ddb/fdi/fdi_family_info.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"

struct FDI_TEST_DEVICE {
    explicit FDI_TEST_DEVICE(const DYGR_DIE_PARAMS& params = DYGR_DIE_PARAMS(),
                             DEV_DEVICE_ENUM device_enum = DEV_DEVICE_SYN_W100,
                             DEV_FAMILY_ENUM internal_family = DEV_FAMILY_INVALID)
        : device(params, device_enum) {
        if (internal_family != DEV_FAMILY_INVALID)
            device.get_basic_info()->set_internal_family_for_test(internal_family);
        family = FDI_FAMILY_INFO::get_instance(true, false);
    }
    ~FDI_TEST_DEVICE() {
        family.reset();
        FDI_FAMILY_INFO::get_instance(true, false);
    }
    const DYGR_ROUTE_INFO& route_info() const { return *device.get_die().get_route_info(); }

    DYGR_SCOPED_DEVICE device;
    std::shared_ptr<FDI_FAMILY_INFO> family;
};
