// The hyper-register (HiPI) utility of a device: where registers can sit on
// the routing, and which clock muxes can clock them.
//
// A HiPI register is placed on a routing element: its location index is the
// element's gid. On the synthetic die (platform/dygr/dygr_route_info.h)
// every wire and every logic-cell input pin is a hyper-register location;
// those on input pins are the logic-block ("LAB") ones. A location is
// clocked by the clock muxes of its tile.
//
//     std::shared_ptr<HIPI::UTIL> hipi = HIPI::UTIL::obtain(DMGR_UTILITY::get_current_device());
//     if (hipi && hipi->is_hipi(gid, route_info, place_info) && !hipi->is_lab_hipi(gid, place_info))
//         for (DEV_GLOBAL_ID mux : hipi->get_hipi_clk_muxes(gid)) ...
//
// On a listed die (DYGR_DIE_PARAMS::m_test_elements) every element is a
// wire; a location there is clocked by the clock muxes (kind FF) listed in
// its tile.
//
// Clock paths: the clock of a register arrives through its clock mux; the
// elements on its clock path are those reached from the clock muxes by
// walking fan-ins, nearest first (breadth first, each element once).
//
// A utility keeps a pointer to its device's routing graph; it must not
// outlive the die.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "platform/dev/dev_fwd.h"

class DEV_DEVICE;
class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;

namespace HIPI {

class UTIL {
  public:
    // The utility of `device`; null when there is no device or it has no routing graph.
    static std::shared_ptr<UTIL> obtain(const DEV_DEVICE* device);
    explicit UTIL(const DYGR_ROUTE_INFO* route_info) : m_route_info(route_info) {}

    // Whether `location` (a gid) is a hyper-register location of `route_info`
    // (null: the utility's own graph). Placement ids and unknown gids are not.
    bool is_hipi(DEV_GLOBAL_ID location, const DYGR_ROUTE_INFO* route_info, const DYGR_PLACE_INFO* place_info) const;
    // Whether `location` is a hyper-register location in a logic block.
    bool is_lab_hipi(DEV_GLOBAL_ID location, const DYGR_PLACE_INFO* place_info) const;
    // The gids of the clock muxes that can clock a register at `location`;
    // empty when it is no hyper-register location or its tile has no clock mux.
    std::vector<DEV_GLOBAL_ID> get_hipi_clk_muxes(DEV_GLOBAL_ID location) const;

    // Where a register at `location` sits: 0 on the routing, 1 in a logic
    // block (a cell input pin, or an element of the logic block's routing
    // kind 282), 2 for a location that is no hyper-register location.
    int get_hipi_loc_type(DEV_GLOBAL_ID location, const DYGR_ROUTE_INFO* route_info,
                          const DYGR_PLACE_INFO* place_info) const;
    // The nearest element on the clock path of a register at `location`
    // whose kind is one of `kinds`, looking at most `max_depth` fan-in steps
    // above the clock muxes (the muxes themselves are step 0);
    // DEV_ILLEGAL_GLOBAL_ID when there is none.
    DEV_GLOBAL_ID get_any_clk_re_gid_for_hipi(DEV_GLOBAL_ID location, const std::vector<DEV_ELEMENT_ENUM>& kinds,
                                              int max_depth) const;
    // The register's delay-chain flavour: present only when a delay chain
    // (kind 677) lies on its clock path within ten steps; the value is the
    // number of steps above the clock mux.
    std::optional<int> get_hipi_flavour(DEV_GLOBAL_ID location) const;

  private:
    // The nearest clock-path element whose kind `match` accepts, and its step.
    template <class MATCH>
    std::pair<DEV_GLOBAL_ID, int> search_clock_path(DEV_GLOBAL_ID location, int max_depth, const MATCH& match) const;

    const DYGR_ROUTE_INFO* m_route_info;
};

}  // namespace HIPI
