// The route timing information of a die: per routing element, the switches
// that drive it and the loads it drives, as the switch-model builder of the
// circuit databases reads them.
//
// Model
// -----
// The timing node of a routing element is generated from the routing graph:
//   - drivers: one per regular fanin of the element, in fanin order; an
//     element without fanins that drives something (a source) has one
//     driver. Driver j's routing-switch type is the element's kind modulo
//     490, except that logic-cell kinds (LCELL, FF) give type 0 (no kind of
//     their own: the routing-switch kind then follows the element kind);
//   - loads: one per fanout, purely redundant edges included, in the order
//     of DYGR_ROUTE_ELEMENT::get_fanout_incl_purely_redundant_edges. Load i
//     has the SRAM values (a, b, c) = (-1, 0, 0) when i % 3 == 2, else
//     (i, 1 + i % 4, 1 + element index % 2), and feeds the driver of the
//     fanout's timing node whose fanin is this element (0 when the fanout
//     does not list it among its regular fanins).
// A test can replace the node of a gid (set_timing_node). The base SRAM
// index list holds one entry per element and an end entry: element number e
// starts at 8 e.
//
// The BLC query (DYGR_ROUTE_INFO-side facts are read here): a gid is a BLC
// element when one of its regular fanout edges is filed under the blc network
// (it feeds a clock mux), or when a test marked it (set_blc).
//
//     const DYGR_ROUTE_TIMING_INFO* rti = die->get_route_timing_info();  // after load_data(8, "")
//     DYGR_ROUTE_TIMING_NODE node = rti->get_timing_node(gid);
//     for (int i = 0; i < node.get_num_loads(); ++i) { int a = -1, b = 0, c = 0; node.get_load(i, a, b, c); }
//
// Queries are const and thread-safe; the test API is not.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/dev/dev_fwd.h"

class DYGR_ROUTE_INFO;

// One load of a timing node: its SRAM values and the driver it feeds at the
// fanout's timing node.
struct DYGR_ROUTE_TIMING_LOAD {
    int m_a = -1;
    int m_b = 0;
    int m_c = 0;
    int m_idriver = 0;
};

class DYGR_ROUTE_TIMING_NODE {
  public:
    int get_num_drivers() const { return static_cast<int>(m_drivers.size()); }
    // The type of driver i; 0 (no type) for i outside the drivers.
    DEV_ROUTING_SWITCH_ENUM get_driver_type(int i) const {
        return i >= 0 && i < get_num_drivers() ? m_drivers[static_cast<std::size_t>(i)]
                                               : static_cast<DEV_ROUTING_SWITCH_ENUM>(0);
    }
    int get_num_loads() const { return static_cast<int>(m_loads.size()); }
    // Load i's SRAM values; the outputs stay as they are for i outside the loads.
    void get_load(int i, int& a, int& b, int& c) const {
        if (i < 0 || i >= get_num_loads()) return;
        DYGR_ROUTE_TIMING_LOAD const& load = m_loads[static_cast<std::size_t>(i)];
        a = load.m_a;
        b = load.m_b;
        c = load.m_c;
    }
    // The driver index, at the fanout's timing node, that load i feeds; 0
    // for i outside the loads.
    int get_load_idriver(int i) const {
        return i >= 0 && i < get_num_loads() ? m_loads[static_cast<std::size_t>(i)].m_idriver : 0;
    }

    std::vector<DEV_ROUTING_SWITCH_ENUM> m_drivers;
    std::vector<DYGR_ROUTE_TIMING_LOAD> m_loads;
};

class DYGR_ROUTE_TIMING_INFO {
  public:
    explicit DYGR_ROUTE_TIMING_INFO(const DYGR_ROUTE_INFO* route_info) : m_route_info(route_info) {}

    // The timing node of `gid`; an empty node for a gid that names no element.
    DYGR_ROUTE_TIMING_NODE get_timing_node(DEV_GLOBAL_ID gid) const;
    // Replaces `table` with the base SRAM index of every element, then the end.
    void get_base_sram_index(std::vector<std::int32_t>& table) const;
    bool is_blc(DEV_GLOBAL_ID gid) const;

    // Test API: `gid` answers `node` from now on; `gid` is a BLC element.
    void set_timing_node(DEV_GLOBAL_ID gid, DYGR_ROUTE_TIMING_NODE node) { m_nodes[gid] = std::move(node); }
    void set_blc(DEV_GLOBAL_ID gid) { m_blc.insert(gid); }

  private:
    const DYGR_ROUTE_INFO* m_route_info;
    std::map<DEV_GLOBAL_ID, DYGR_ROUTE_TIMING_NODE> m_nodes;
    std::set<DEV_GLOBAL_ID> m_blc;
};
