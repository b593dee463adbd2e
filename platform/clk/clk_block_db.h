// The clock-network service: the clock-block database of a device.
//
// Model
// -----
// CLK::BLOCK_DB lists the clock muxes of the device's die (the routing
// elements of kind FF of platform/dygr/dygr_route_info.h), in gid order, and
// the die's number of columns. A device's database is obtained with
// CLK::obtain_block_db and shared by its holders:
//
//     std::shared_ptr<CLK::BLOCK_DB> clk_db = CLK::obtain_block_db(device, false);
//     for (DEV_GLOBAL_ID gid : clk_db->get_clock_mux_gids()) ...
//
// The database is read-only after construction; queries are thread-safe.
#pragma once

#include <memory>
#include <vector>

#include "platform/dev/dev_fwd.h"

class DEV_DEVICE;
class DYGR_ROUTE_INFO;

namespace CLK {

class BLOCK_DB {
  public:
    // The clock muxes of the die whose routing graph is `route_info`.
    explicit BLOCK_DB(const DYGR_ROUTE_INFO& route_info);

    // The number of columns of the die.
    int get_nx() const { return m_nx; }
    // Every clock mux of the die, ascending.
    const std::vector<DEV_GLOBAL_ID>& get_clock_mux_gids() const { return m_clock_mux_gids; }

  private:
    int m_nx = 0;
    std::vector<DEV_GLOBAL_ID> m_clock_mux_gids;
};

// The clock-block database of `device`; null when the device is null or has
// no routing graph. `shared_only` is the service's own option (the synthetic
// service gives every caller a database of its own either way).
std::shared_ptr<BLOCK_DB> obtain_block_db(const DEV_DEVICE* device, bool shared_only);

}  // namespace CLK
