// Configuration ports to routing elements on the synthetic die.
#include "platform/cut/cut_dev_dygr_dbcm_util.h"

#include "platform/dygr/dygr_route_info.h"

DEV_GLOBAL_ID CUT_DEV_DYGR_DBCM_UTIL::get_top_level_dygr_port_gid(std::uint64_t port_id) const {
    if (m_die == nullptr || m_die->get_route_info() == nullptr || port_id == 0) return DEV_ILLEGAL_GLOBAL_ID;
    if (port_id > m_die->get_route_info()->get_num_elements()) return DEV_ILLEGAL_GLOBAL_ID;
    return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(port_id - 1));
}

std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> cut_dev_obtain_dygr_dbcm_util(const DYGR_DIE_INFO* die, const DBCM_DEVICE*) {
    return std::make_shared<CUT_DEV_DYGR_DBCM_UTIL>(die);
}
