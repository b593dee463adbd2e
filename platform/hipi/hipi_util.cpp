// The hyper-register utility of the synthetic die.
#include "platform/hipi/hipi_util.h"

#include <algorithm>
#include <deque>
#include <unordered_set>
#include <utility>

#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"

namespace HIPI {

// Register locations are classified by the role of their element in the device's routing graph,
// and clock paths are searched from the clock muxes of a location's tile. Callers get a utility
// here only if the device has a graph; it borrows that graph, and each call builds a new one. The
// mux lookup feeds a shared breadth-first search, which serves both the search by kind and the
// delay-chain flavour.
std::shared_ptr<UTIL> UTIL::obtain(const DEV_DEVICE* device) {
    const DYGR_ROUTE_INFO* route_info = dygr_get_route_info(device);
    if (route_info == nullptr) return nullptr;
    return std::make_shared<UTIL>(route_info);
}

// A graph passed in takes precedence over the utility's own, whereas is_lab_hipi looks only at the
// own graph.
bool UTIL::is_hipi(DEV_GLOBAL_ID location, const DYGR_ROUTE_INFO* route_info, const DYGR_PLACE_INFO*) const {
    const DYGR_ROUTE_INFO* graph = route_info != nullptr ? route_info : m_route_info;
    if (graph == nullptr) return false;
    const DYGR_ELEMENT_ROLE role = graph->get_role(location);
    return role == DYGR_ROLE_WIRE || role == DYGR_ROLE_LCELL_INPUT;
}

bool UTIL::is_lab_hipi(DEV_GLOBAL_ID location, const DYGR_PLACE_INFO*) const {
    return m_route_info != nullptr && m_route_info->get_role(location) == DYGR_ROLE_LCELL_INPUT;
}

namespace {

constexpr auto LAB_ROUTING_ELEMENT = static_cast<DEV_ELEMENT_ENUM>(282);
constexpr auto DELAY_CHAIN_ELEMENT = static_cast<DEV_ELEMENT_ENUM>(677);

}  // namespace

std::vector<DEV_GLOBAL_ID> UTIL::get_hipi_clk_muxes(DEV_GLOBAL_ID location) const {
    // Without a graph is_hipi is already false, so this test also guards the uses of m_route_info
    // below.
    if (!is_hipi(location, m_route_info, nullptr)) return {};
    const std::vector<DYGR_TEST_ELEMENT>& listed = m_route_info->get_params().m_test_elements;
    if (listed.empty()) return m_route_info->get_tile_clock_mux_gids(location);
    // On a listed die the router id is the position in the list, in both directions. For an
    // element at tile (3,4), each FF entry at (3,4) is returned as a gid made from its index.
    const auto id = static_cast<std::size_t>(dygr_get_router_id_from_gid(location));
    std::vector<DEV_GLOBAL_ID> muxes;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        if (listed[i].m_kind == DEV_ELEMENT_FF && listed[i].m_x == listed[id].m_x && listed[i].m_y == listed[id].m_y) {
            muxes.push_back(dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(i)));
        }
    }
    return muxes;
}

int UTIL::get_hipi_loc_type(DEV_GLOBAL_ID location, const DYGR_ROUTE_INFO* route_info,
                            const DYGR_PLACE_INFO* place_info) const {
    const DYGR_ROUTE_INFO* graph = route_info != nullptr ? route_info : m_route_info;
    // Tested first, so an element of kind 282 that is no register location still gives 2 and not
    // 1.
    if (!is_hipi(location, graph, place_info)) return 2;
    if (is_lab_hipi(location, place_info) || graph->get_dev_element_from_gid(location) == LAB_ROUTING_ELEMENT) return 1;
    return 0;
}

DEV_GLOBAL_ID UTIL::get_any_clk_re_gid_for_hipi(DEV_GLOBAL_ID location, const std::vector<DEV_ELEMENT_ENUM>& kinds,
                                                int max_depth) const {
    return search_clock_path(
               location, max_depth,
               [&](DEV_ELEMENT_ENUM kind) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); })
        .first;
}

std::optional<int> UTIL::get_hipi_flavour(DEV_GLOBAL_ID location) const {
    const auto [gid, depth] =
        search_clock_path(location, 10, [](DEV_ELEMENT_ENUM kind) { return kind == DELAY_CHAIN_ELEMENT; });
    if (gid == DEV_ILLEGAL_GLOBAL_ID) return std::nullopt;
    return depth;
}

template <class MATCH>
std::pair<DEV_GLOBAL_ID, int> UTIL::search_clock_path(DEV_GLOBAL_ID location, int max_depth, const MATCH& match) const {
    // Breadth first over fan-ins from the clock muxes, with an explicit queue.
    std::deque<std::pair<DEV_GLOBAL_ID, int>> queue;
    std::unordered_set<DEV_GLOBAL_ID> seen;
    for (const DEV_GLOBAL_ID mux : get_hipi_clk_muxes(location)) {
        // Elements are marked when queued, not when taken out, so one reached by two routes is
        // queued once and loops in the graph come to an end.
        if (seen.insert(mux).second) queue.emplace_back(mux, 0);
    }
    while (!queue.empty()) {
        const auto [gid, depth] = queue.front();
        queue.pop_front();
        if (match(m_route_info->get_dev_element_from_gid(gid))) return {gid, depth};
        // Elements at the limit are still matched but not expanded: with max_depth 1 the muxes and
        // their direct fan-ins are examined, with 0 just the muxes.
        if (depth >= max_depth) continue;
        for (auto it = m_route_info->begin_fanin_gids(gid); it != m_route_info->end_fanin_gids(gid); ++it) {
            if (seen.insert(*it).second) queue.emplace_back(*it, depth + 1);
        }
    }
    return {DEV_ILLEGAL_GLOBAL_ID, -1};
}

}  // namespace HIPI
