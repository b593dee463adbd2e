// The route timing information generated from the routing graph.
#include "platform/dygr/dygr_route_timing.h"

#include "platform/dygr/dygr_route_info.h"

namespace {

DEV_ROUTING_SWITCH_ENUM driver_type_of_kind(DEV_ELEMENT_ENUM kind) {
    // Both kinds collapse to type 0 before the modulo runs; for other kinds the remainder is the
    // type, so kind 493 gives 3 and kind 490 also gives 0.
    if (kind == DEV_ELEMENT_LCELL || kind == DEV_ELEMENT_FF) return static_cast<DEV_ROUTING_SWITCH_ENUM>(0);
    return static_cast<DEV_ROUTING_SWITCH_ENUM>(static_cast<int>(kind) % 490);
}

}  // namespace

DYGR_ROUTE_TIMING_NODE DYGR_ROUTE_TIMING_INFO::get_timing_node(DEV_GLOBAL_ID gid) const {
    // A node stored by set_timing_node wins outright: nothing from the graph is merged into it,
    // and the gid need not name an element.
    auto const set = m_nodes.find(gid);
    if (set != m_nodes.end()) return set->second;
    DYGR_ROUTE_TIMING_NODE node;
    const DYGR_ROUTE_ELEMENT* element = m_route_info->get_route_element(gid);
    if (element == nullptr) return node;
    DEV_ROUTING_SWITCH_ENUM const type = driver_type_of_kind(element->get_element_enum());
    for (auto it = m_route_info->begin_fanin_gids(gid); it != m_route_info->end_fanin_gids(gid); ++it) {
        // The type depends on the driven element alone, so the fanins decide only how many equal
        // entries there are.
        node.m_drivers.push_back(type);
    }
    unsigned const nfanouts = element->get_fanout_size_incl_purely_redundant_edges();
    if (node.m_drivers.empty() && nfanouts > 0) node.m_drivers.push_back(type);
    int const index = element->get_index();
    for (unsigned i = 0; i < nfanouts; ++i) {
        DYGR_ROUTE_TIMING_LOAD load;
        // With element index 7, load 4 gets (4, 1, 2), while load 5 keeps the struct's defaults
        // because 5 % 3 is 2.
        if (i % 3 != 2) {
            load.m_a = static_cast<int>(i);
            load.m_b = 1 + static_cast<int>(i % 4);
            load.m_c = 1 + index % 2;
        }
        DEV_GLOBAL_ID const fanout = element->get_fanout_incl_purely_redundant_edges(i);
        int position = 0;
        for (auto it = m_route_info->begin_fanin_gids(fanout); it != m_route_info->end_fanin_gids(fanout);
             ++it, ++position) {
            // The first match ends the search, so a source listed twice among the fanins resolves
            // to its lower position.
            if (*it == gid) {
                load.m_idriver = position;
                break;
            }
        }
        node.m_loads.push_back(load);
    }
    return node;
}

void DYGR_ROUTE_TIMING_INFO::get_base_sram_index(std::vector<std::int32_t>& table) const {
    // The extra slot is the end entry: three elements give 0, 8, 16, 24.
    std::size_t const count = m_route_info->get_num_elements() + 1;
    table.assign(count, 0);
    for (std::size_t e = 0; e < count; ++e) table[e] = static_cast<std::int32_t>(8 * e);
}

bool DYGR_ROUTE_TIMING_INFO::is_blc(DEV_GLOBAL_ID gid) const {
    if (m_blc.count(gid) != 0) return true;
    for (auto it = m_route_info->begin_fanout_gids(gid); it != m_route_info->end_fanout_gids(gid); ++it) {
        if (m_route_info->get_top_level_graph_from_edge(gid, *it) == DYGR_GRAPH_TYPE_BLC) return true;
    }
    return false;
}
