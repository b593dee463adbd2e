// The routing translators' factory: the translator of the current device's family.
#include "db/u2b2_routing/u2b2_routing.h"

#include "db/u2b2_routing/u2b2_br_routing.h"
#include "db/u2b2_routing/u2b2_jd_routing.h"
#include "db/u2b2_routing/u2b2_routing_check.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/ksym/ksym_modify_namespace_scope.h"
#include "platform/mem/mem_initializer.h"
#include "platform/zoltra/zoltra_fmt.h"

// Chooses the translator class by the family of the device manager's current device and constructs
// it while the BCM namespace accepts new names; dbcm_device plays no part in the choice and is
// only handed on to the constructor.
#define U2B2_ROUTING_SOURCE_UNIT "db/u2b2_routing/u2b2_routing"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_ROUTING");
}  // namespace

std::unique_ptr<U2B2_IROUTING> U2B2_IROUTING::create_routing(const DYGR_ROUTE_INFO& route_info,
                                                             const DBCM_DEVICE& dbcm_device) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    // The next statement dereferences the pointer, so a null device has to stop here.
    U2B2_ROUTING_CHECK(device != nullptr, "device != nullptr");
    const DEV_FAMILY_ENUM family = device->get_basic_info()->get_family_enum();
    // The constructors intern new BCM names; the namespace may be finalized.
    KSYM_MODIFY_NAMESPACE_SCOPE scope(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::get_namespace_symbol());
    // The returned object is fully built before the local scope is destroyed, so the whole
    // constructor runs under it.
    if (family == DEV_FAMILY_JADEON) return std::make_unique<U2B2_JD_ROUTING>(&route_info, dbcm_device);
    if (family == DEV_FAMILY_BRAMBLERIDGE) return std::make_unique<U2B2_BR_ROUTING>(&route_info, dbcm_device);
    // No return follows, so this failure must not come back to the function.
    U2B2_ROUTING_FAIL(
        ZOLTRA::fmt_sprintf("Family %s does not have U2B2 Routing support.", dstr_get_debug_string(family)));
}
