// A die of `side` x `side` tiles with one logic-cell block in each of the
// first `tiles` tiles, whose `ports` block ports form a binary tree: port 0
// is the tree's input and port k > 0 hangs below port (k - 1) / 2. The
// detection and output-port-map cases route one tree per block over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/dygr/dygr_block_ports.h"
#include "platform/dygr/dygr_route_info.h"

inline DYGR_DIE_PARAMS u2b2_clk_port_tree_die(int side, std::size_t tiles, int ports) {
    DYGR_DIE_PARAMS params;
    params.m_x_extent = side;
    params.m_y_extent = side;
    auto block = std::make_shared<DYGR_BLOCK_TEMPLATE>();
    block->m_block_kind = DEV_ELEMENT_LCELL;
    for (int k = 0; k < ports; ++k) {
        block->m_ports.push_back({"n[" + std::to_string(k) + "]", k == 0 ? BLC_PORT_TYPE_IN : BLC_PORT_TYPE_OUT,
                                  DEV_ELEMENT_LCELL, k, true});
        if (k > 0) block->m_edges.emplace_back(static_cast<std::uint32_t>((k - 1) / 2), static_cast<std::uint32_t>(k));
    }
    for (std::size_t t = 0; t < tiles; ++t) {
        params.m_block_instances.push_back({block, static_cast<DEV_GLOBAL_ID>(t * params.m_lcells_per_tile)});
    }
    return params;
}
