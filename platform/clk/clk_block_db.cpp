// The clock-block database of the synthetic die.
#include "platform/clk/clk_block_db.h"

#include <algorithm>

#include "platform/dygr/dygr_route_info.h"

namespace CLK {

BLOCK_DB::BLOCK_DB(const DYGR_ROUTE_INFO& route_info) : m_nx(route_info.get_x_extent()) {
    const int muxes = route_info.get_params().m_clock_muxes_per_tile;
    for (int y = 0; y < route_info.get_y_extent(); ++y) {
        for (int x = 0; x < route_info.get_x_extent(); ++x) {
            for (int i = 0; i < muxes; ++i) {
                const DEV_GLOBAL_ID gid =
                    route_info.get_gid(DEV_ELEMENT_FF, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), 0,
                                       static_cast<std::uint32_t>(i));
                if (gid != DEV_ILLEGAL_GLOBAL_ID) m_clock_mux_gids.push_back(gid);
            }
        }
    }
    std::sort(m_clock_mux_gids.begin(), m_clock_mux_gids.end());
}

std::shared_ptr<BLOCK_DB> obtain_block_db(const DEV_DEVICE* device, bool /*shared_only*/) {
    const DYGR_ROUTE_INFO* route_info = dygr_get_route_info(device);
    if (route_info == nullptr) return nullptr;
    return std::make_shared<BLOCK_DB>(*route_info);
}

}  // namespace CLK
