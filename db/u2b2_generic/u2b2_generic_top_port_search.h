// Searches for the top-level configuration-block port that an atom port
// reaches, for the port mapper.
//
// Two searches are tried, in this order:
//   - over the configuration's own routing, seen through the network view of
//     top-level graph 1 (CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING,
//     CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>): an input port climbs to the top
//     of the view above its routing element, an output port needs the single
//     view leaf below it (l_get_single_top_blc_re_gid_from_cdb_re_network);
//   - over the device routing graph: a breadth-first search from the port's
//     gid along fan-ins (input) or fan-outs (output), at most 20 steps deep,
//     collecting the top-level ports it meets in the order below (ascending
//     gid on devices without a UDM translator); the first whose name is not
//     yet used wins (l_get_siso_top_level_port_gid).
//
//     std::set<KSYM> used;
//     KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name = l_get_siso_top_level_port_gid(
//         gid, &DYGR_ROUTE_INFO::begin_fanin_gids, &DYGR_ROUTE_INFO::end_fanin_gids, used);
//     if (!name.is_null()) used.insert(name);
//
// The graph search keeps a set of the gids it has met: a gid is first met at
// its least depth and the result collection is ordered, so looking at it
// again changes nothing, while on a graph of high fanout the queue would
// otherwise grow exponentially with the depth.
//
// Nothing is kept between calls; the searches read the current device and
// the published gid-to-node cache (platform/u2b2/u2b2_re_to_tree_id_cache.h).
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "platform/dygr/dygr_route_info.h"
#include "platform/dygr/dygr_udm_translator.h"
#include "platform/ksym/ksym.h"

class U2B2_CONFIG;

// The routing graph of the current device's die (internal errors of the
// routing store for a missing link).
const DYGR_ROUTE_INFO* l_get_route_info();

// The port name (lower case) of routing element `gid`. No element is the
// internal error "re", an element without port name "ptrs_valid".
std::string l_get_blc_port_name(std::uint32_t gid);

// The gid of the top-level routing element that port element `gid` reaches
// through the configuration's routing (view of graph 1); -1 without cache,
// routing, node or result, and for an output that fans out to more than one
// view leaf.
std::int32_t l_get_single_top_blc_re_gid_from_cdb_re_network(std::uint32_t gid, const U2B2_CONFIG* config, bool input);

// The order of the collected top-level ports. Without a UDM translator:
// ascending gid. With one (devices of trait 44): by the ports' unfolded
// ports of view rank 5, their parents first (by identity), then their
// indices; gids of equal parent and index are one entry.
struct ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER {
    struct SORTER {
        std::shared_ptr<const DYGR_UDM_TRANSLATOR> m_translator;
        bool operator()(std::uint32_t a, std::uint32_t b) const;
    };
    ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER() = default;
    explicit ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER(std::shared_ptr<const DYGR_UDM_TRANSLATOR> translator)
        : m_translator(translator), m_gids(SORTER{std::move(translator)}) {}

    std::shared_ptr<const DYGR_UDM_TRANSLATOR> m_translator;
    std::set<std::uint32_t, SORTER> m_gids;
};

using U2B2_GENERIC_GID_RANGE_FN = DYGR_GID_ITERATOR (DYGR_ROUTE_INFO::*)(DEV_GLOBAL_ID) const;

// The top-level ports within 20 steps of `gid` along the range of `begin`
// and `end` (fan-ins or fan-outs), in collection order; false when the
// search met the gid of all ones (no result). `keep_visited` false looks at
// every gid as often as it is reached (for measurements only).
bool u2b2_generic_collect_top_level_ports(const DYGR_ROUTE_INFO& route_info, std::uint32_t gid,
                                          U2B2_GENERIC_GID_RANGE_FN begin, U2B2_GENERIC_GID_RANGE_FN end,
                                          ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER& result, bool keep_visited = true);

// The BCM name of the first top-level port found from `gid` whose name is
// not in `used`; the null symbol for none.
KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> l_get_siso_top_level_port_gid(std::uint32_t gid, U2B2_GENERIC_GID_RANGE_FN begin,
                                                                U2B2_GENERIC_GID_RANGE_FN end,
                                                                const std::set<KSYM>& used);
