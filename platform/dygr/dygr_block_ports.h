// Block ports of the die's routing graph: the routing elements that are the
// ports of placed configuration blocks.
//
// Model
// -----
// A configuration-block template (DYGR_BLOCK_TEMPLATE) describes one kind
// of block: its element kind, its named port elements and the edges between
// them. A port element is a routing element of the block's tile, named by its
// kind and its index among the elements of that kind in the tile (the same
// (kind, index) that DYGR_ROUTE_INFO::get_gid takes with z 0, or with the
// block's z when the tile has no such element at z 0); each port has
// a port type (BLC_PORT_TYPE, 0 to 4) and may be a top-level port of the
// configuration block. An edge joins two ports of the template (positions in
// its port list) and belongs to the top-level routing graph, graph 1
// (DYGR_GRAPH_TYPE_BLC): it becomes an edge of the die when the die does not
// have it already.
//
// A die is given the templates to instantiate in its parameters
// (DYGR_DIE_PARAMS::m_block_instances): each instance puts one template on one
// placement block, whose kind must be the template's and whose tile holds the
// port elements. The die's routing graph then answers:
//   - get_blc_identifiers (kind, index): the block kind, port type and port
//     name of a port element (the same in every tile);
//   - get_blc_place_block_gid (gid), is_top_level_port (gid): the placement
//     block whose port an element is, and whether it is a top-level port;
//   - get_block_port_names (block gid, type) and get_block_icd_port_gid
//     (block gid, type, name): a block's ports of a type, in template order.
//
//     auto clk = std::make_shared<DYGR_BLOCK_TEMPLATE>();
//     clk->m_block_kind = DEV_ELEMENT_LCELL;
//     clk->m_ports = {{"clkin", BLC_PORT_TYPE_IN, DEV_ELEMENT_FF, 0, true},
//                     {"clkout", BLC_PORT_TYPE_OUT, DEV_ELEMENT_FF, 1, false}};
//     clk->m_edges = {{0, 1}};
//     DYGR_DIE_PARAMS params;
//     params.m_block_instances.push_back({clk, 0});   // on placement block 0
//
// A die built without its placement information (a DYGR_ROUTE_INFO made on
// its own) has no block ports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dev/dev_fwd.h"

// The port type of a block port: 1 an input, 2 an output; 0 unknown. The
// routing graph knows port types 0 to 4 (BLC_PORT_TYPE_COUNT of them).
enum BLC_PORT_TYPE : std::int32_t {
    BLC_PORT_TYPE_UNKNOWN = 0,
    BLC_PORT_TYPE_IN = 1,
    BLC_PORT_TYPE_OUT = 2,
};
inline constexpr int BLC_PORT_TYPE_COUNT = 5;

// One port of a configuration-block template.
struct DYGR_BLOCK_PORT_ELEMENT {
    std::string m_name;
    BLC_PORT_TYPE m_port_type = BLC_PORT_TYPE_UNKNOWN;
    DEV_ELEMENT_ENUM m_element_kind = DEV_ELEMENT_LCELL;  // the routing element's kind
    int m_element_index = 0;                              // among the elements of that kind in the tile
    bool m_top_level = false;
};

// A kind of configuration block: its element kind, its ports (names unique
// per port type) and the edges between its ports (positions in m_ports), all
// of graph 1.
struct DYGR_BLOCK_TEMPLATE {
    DEV_ELEMENT_ENUM m_block_kind = DEV_ELEMENT_LCELL;
    std::vector<DYGR_BLOCK_PORT_ELEMENT> m_ports;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> m_edges;
};

// A template put on a placement block of the die.
struct DYGR_BLOCK_INSTANCE {
    std::shared_ptr<const DYGR_BLOCK_TEMPLATE> m_template;
    DEV_GLOBAL_ID m_place_block = DEV_ILLEGAL_GLOBAL_ID;
};
