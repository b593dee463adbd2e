// Block templates the routing-graph tests place on their dies.
#pragma once

#include <memory>

#include "platform/dygr/dygr_route_info.h"

// Two clock-mux ports joined by a new edge, and a logic-cell output driving a
// wire of its tile (an edge the grid has already).
inline std::shared_ptr<DYGR_BLOCK_TEMPLATE> dygr_clock_template() {
    auto t = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    t->m_block_kind = DEV_ELEMENT_LCELL;
    t->m_ports = {{"clkin", BLC_PORT_TYPE_IN, DEV_ELEMENT_FF, 0, true},
                  {"clkout", BLC_PORT_TYPE_OUT, DEV_ELEMENT_FF, 1, false},
                  {"out", BLC_PORT_TYPE_OUT, DEV_ELEMENT_LCELL, 20, false},
                  {"wire", static_cast<BLC_PORT_TYPE>(3), DEV_ELEMENT_H_WIRE, 0, true}};
    t->m_edges = {{0, 1}, {2, 3}};
    return t;
}
