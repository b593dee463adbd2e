// RTL paths of the device's routing multiplexers.
//
// Every routing element of the die is driven by one routing multiplexer of
// the device's RTL description; its RTL path names the element it drives:
//
//     rt_mux|<kind>:X<x>Y<y>Z<z>I<index>       e.g. "rt_mux|H_WIRE:X1Y2Z0I7"
//
// The utility works on the routing graph it was initialised with:
//
//     CUT_DEV_RTL_UTIL::initialize(route_info);
//     std::string path = CUT_DEV_RTL_UTIL::mux_gid_to_rtl_path(gid);
//     DEV_GLOBAL_ID back = CUT_DEV_RTL_UTIL::rtl_path_to_mux_gid(path);   // == gid
//
// The graph is process-wide state and not owned: initialise again before use
// whenever the current device may have changed, and never use the utility
// after its graph is gone. Not thread-safe against initialize.
#pragma once

#include <string>

#include "platform/dev/dev_fwd.h"

class DYGR_ROUTE_INFO;

class CUT_DEV_RTL_UTIL {
  public:
    // Makes `route_info` the graph of the later calls (null: none).
    static void initialize(const DYGR_ROUTE_INFO* route_info);
    // The RTL path of the multiplexer driving element `gid`; "" when the
    // gid names no element of the graph (or there is no graph).
    static std::string mux_gid_to_rtl_path(DEV_GLOBAL_ID gid);
    // The gid of the element a multiplexer's RTL path names;
    // DEV_ILLEGAL_GLOBAL_ID (-1 as a signed value) for a text that is no
    // such path or names no element of the graph.
    static DEV_GLOBAL_ID rtl_path_to_mux_gid(const std::string& path);

  private:
    static const DYGR_ROUTE_INFO* s_route_info;
};
