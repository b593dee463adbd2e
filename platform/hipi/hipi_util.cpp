// The hyper-register utility of the synthetic die.
#include "platform/hipi/hipi_util.h"

#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"

namespace HIPI {

std::shared_ptr<UTIL> UTIL::obtain(const DEV_DEVICE* device) {
    const DYGR_ROUTE_INFO* route_info = dygr_get_route_info(device);
    if (route_info == nullptr) return nullptr;
    return std::make_shared<UTIL>(route_info);
}

bool UTIL::is_hipi(DEV_GLOBAL_ID location, const DYGR_ROUTE_INFO* route_info, const DYGR_PLACE_INFO*) const {
    const DYGR_ROUTE_INFO* graph = route_info != nullptr ? route_info : m_route_info;
    if (graph == nullptr) return false;
    const DYGR_ELEMENT_ROLE role = graph->get_role(location);
    return role == DYGR_ROLE_WIRE || role == DYGR_ROLE_LCELL_INPUT;
}

bool UTIL::is_lab_hipi(DEV_GLOBAL_ID location, const DYGR_PLACE_INFO*) const {
    return m_route_info != nullptr && m_route_info->get_role(location) == DYGR_ROLE_LCELL_INPUT;
}

std::vector<DEV_GLOBAL_ID> UTIL::get_hipi_clk_muxes(DEV_GLOBAL_ID location) const {
    if (!is_hipi(location, m_route_info, nullptr)) return {};
    return m_route_info->get_tile_clock_mux_gids(location);
}

}  // namespace HIPI
