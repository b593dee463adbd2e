// Configuration ports to routing elements on the synthetic die.
#include "platform/cut/cut_dev_dygr_dbcm_util.h"

#include "platform/dygr/dygr_route_info.h"

DEV_GLOBAL_ID CUT_DEV_DYGR_DBCM_UTIL::get_top_level_dygr_port_gid(std::uint64_t port_id) const {
    // Id 0 is refused here because the subtraction below would wrap it around to a huge unsigned
    // number.
    if (m_die == nullptr || m_die->get_route_info() == nullptr || port_id == 0) return DEV_ILLEGAL_GLOBAL_ID;
    // The bound is inclusive since ports count from 1: with 10 elements, port 10 is still good and
    // becomes route-graph id 9.
    if (port_id > m_die->get_route_info()->get_num_elements()) return DEV_ILLEGAL_GLOBAL_ID;
    return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(port_id - 1));
}

std::uint64_t CUT_DEV_DYGR_DBCM_UTIL::get_top_level_ihc_port_id(DEV_GLOBAL_ID gid) const {
    if (m_die == nullptr || m_die->get_route_info() == nullptr || !dygr_is_router_id(gid)) return 0;
    const std::uint64_t router_id = dygr_get_router_id_from_gid(gid);
    if (router_id >= m_die->get_route_info()->get_num_elements()) return 0;
    return router_id + 1;
}

DEV_GLOBAL_ID CUT_DEV_DYGR_DBCM_UTIL::get_top_level_dbcm_instance_id(DEV_GLOBAL_ID gid) const {
    if (m_die == nullptr || gid == DEV_ILLEGAL_GLOBAL_ID) return DEV_ILLEGAL_GLOBAL_ID;
    int x = 0;
    int y = 0;
    int columns = 0;
    // Tile and row width must come from the same model, so each branch sets x, y and columns
    // together.
    if (dygr_is_router_id(gid)) {
        const DYGR_ROUTE_INFO* route = m_die->get_route_info();
        const DYGR_ROUTE_ELEMENT* element = route != nullptr ? route->get_route_element(gid) : nullptr;
        if (element == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
        x = element->get_x();
        y = element->get_y();
        columns = route->get_x_extent();
    } else {
        const DYGR_PLACE_INFO* place = m_die->get_place_info();
        const DYGR_PLACE_BLOCK* block = place != nullptr ? place->get_block(gid) : nullptr;
        if (block == nullptr) return DEV_ILLEGAL_GLOBAL_ID;
        x = block->get_x();
        y = block->get_y();
        columns = place->get_num_columns();
    }
    // Rounding up gives an odd last column a block of its own: 5 columns make 3 blocks per row, so
    // tile (4, 2) is in block 2 * 3 + 2 = 8.
    return static_cast<DEV_GLOBAL_ID>(y) * static_cast<DEV_GLOBAL_ID>((columns + 1) / 2) +
           static_cast<DEV_GLOBAL_ID>(x / 2);
}

// The device is ignored and each call makes a new utility. A null die is accepted; its lookups
// then answer "none".
std::shared_ptr<CUT_DEV_DYGR_DBCM_UTIL> cut_dev_obtain_dygr_dbcm_util(const DYGR_DIE_INFO* die, const DBCM_DEVICE*) {
    return std::make_shared<CUT_DEV_DYGR_DBCM_UTIL>(die);
}
