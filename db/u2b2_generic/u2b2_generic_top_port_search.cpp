/*
 * Finds the top-level port that a gid leads to, in two independent ways, and reads port names from
 * the route info. One way moves through the configuration's own routing forest, up for an input
 * and down for an output, and answers with a gid. The other searches the device routing graph
 * breadth first, gathers ports in an ordered set and answers with the first lower-case name the
 * caller has not used. That set's comparator also orders each step of the search, so it is fixed
 * before the search starts.
 */
#include "db/u2b2_generic/u2b2_generic_top_port_search.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <memory>
#include <unordered_set>
#include <utility>

#include "db/cdb_re/cdb_re_routing_network_view.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_generic/u2b2_generic_check.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_port_mapper"

namespace {

// The graph search's depth bound: gids at this depth are examined, not expanded.
constexpr std::uint64_t MAX_DEPTH = 20;

using VIEW = CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED>;

}  // namespace

const DYGR_ROUTE_INFO* l_get_route_info() { return CDB_RE_ROUTING::get_dygr_route_info(); }

std::string l_get_blc_port_name(std::uint32_t gid) {
    const DYGR_ROUTE_INFO* route_info = l_get_route_info();
    const DYGR_ROUTE_ELEMENT* re = route_info->get_route_element(gid);
    U2B2_GENERIC_CHECK(re != nullptr, "re");
    std::uint16_t number = 0;
    std::string name;
    std::string driver_name;
    const bool ptrs_valid =
        route_info->get_driver_info(static_cast<DEV_ELEMENT_ENUM>(static_cast<std::uint16_t>(re->get_element_enum())),
                                    re->get_index(), &number, &name, &driver_name);
    U2B2_GENERIC_CHECK(ptrs_valid, "ptrs_valid");
    // Names leave here in lower case, and l_get_siso_top_level_port_gid compares them with its
    // used names in that form. The unsigned char parameter keeps std::tolower defined for
    // characters whose plain char value is negative.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

std::int32_t l_get_single_top_blc_re_gid_from_cdb_re_network(std::uint32_t gid, const U2B2_CONFIG* config, bool input) {
    const std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> cache = u2b2_get_blc_re_gid_to_cdb_re_routing_id_cache();
    if (cache == nullptr || config == nullptr || config->get_routing() == nullptr) return -1;
    const CDB_RE_ROUTING& routing = *config->get_routing();
    const VIEW view(routing, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED{CDB_RE_ROUTING::get_dygr_route_info(), 1});
    const int node = cache->get_cdb_re_routing_id(gid);
    // The id comes from a cache, not from this forest, so its sign and range are checked before
    // is_free looks at it.
    if (node < 0 || node >= routing.get_forest().num_node_ids() || routing.get_forest().is_free(node)) return -1;
    int result = node;
    if (input) {
        for (int p = view.get_parent(result); p != KGL::INVALID_ID; p = view.get_parent(result)) result = p;
    } else {
        if (view.get_first_root() == KGL::INVALID_ID) return -1;
        const int leaf = view.get_leftmost_leaf(node);
        if (leaf != node) {
            // Any second view leaf in the node's subtree: the port reaches more than one element.
            VIEW::post_order_id_iterator it(view, node);
            // Post-order puts the leftmost leaf first and the node itself last, so the walk skips
            // the first and stops at the last. For a chain node, a, b the order is b, a, node, and
            // b is the answer; if node has two childless children a and c, the walk meets c and
            // gives -1.
            for (++it; it != VIEW::post_order_id_iterator() && *it != node; ++it) {
                if (view.get_first_child(*it) == KGL::INVALID_ID) return -1;
            }
            result = leaf;
        }
    }
    // A found gid carries the top bit and so is negative too: an m_id of 5 gives 0x80000005, which
    // is -2147483643. Callers have to compare with -1 exactly and not test the sign.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(routing.get_payload(result).m_id) | 0x80000000u);
}

bool ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER::SORTER::operator()(std::uint32_t a, std::uint32_t b) const {
    if (m_translator == nullptr) return a < b;
    const auto port_of = [this](std::uint32_t gid) {
        const UDM_ROUTING::NODE node = m_translator->get_udm_routing_node(gid);
        return m_translator->get_graph()
            .get_unfolded_inst_port(node, gid & 0x7FFFFFFFu)
            .get_unfolded_port(UDM_VIEW_TYPE_RANK(UDM_VIEW_TYPE_MODULE));
    };
    const UDM_PORT pa = port_of(a);
    const UDM_PORT pb = port_of(b);
    // Addresses only serve to keep the ports of one parent together; the order between parents can
    // differ from run to run, while the index fixes the order within one.
    const auto parent_a = reinterpret_cast<std::uintptr_t>(pa.get_parent());
    const auto parent_b = reinterpret_cast<std::uintptr_t>(pb.get_parent());
    if (parent_a != parent_b) return parent_a < parent_b;
    return pa.get_index() < pb.get_index();
}

bool u2b2_generic_collect_top_level_ports(const DYGR_ROUTE_INFO& route_info, std::uint32_t gid,
                                          U2B2_GENERIC_GID_RANGE_FN begin, U2B2_GENERIC_GID_RANGE_FN end,
                                          ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER& result, bool keep_visited) {
    std::deque<std::pair<std::uint32_t, std::uint64_t>> queue;
    std::unordered_set<std::uint32_t> visited;
    queue.emplace_back(gid, 0);
    if (keep_visited) visited.insert(gid);
    while (!queue.empty()) {
        const auto [g, depth] = queue.front();
        queue.pop_front();
        // Ports found before this point stay in result, so the caller has to go by the return
        // value.
        if (g == 0xFFFFFFFFu) return false;
        if (route_info.is_top_level_port(g)) {
            result.m_gids.insert(g);
            continue;
        }
        if (depth >= MAX_DEPTH) continue;
        // Neighbours are sorted with the comparator of result, so they are queued in collection
        // order, and those it calls equal are queued once.
        std::set<std::uint32_t, ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER::SORTER> next(result.m_gids.key_comp());
        for (auto it = (route_info.*begin)(g), stop = (route_info.*end)(g); !(it == stop); ++it) {
            next.insert(*it | 0x80000000u);
        }
        for (const std::uint32_t n : next) {
            // A gid is marked when queued, not when taken out, so one reached from two places at
            // the same depth enters the queue once.
            if (keep_visited && !visited.insert(n).second) continue;
            queue.emplace_back(n, depth + 1);
        }
    }
    return true;
}

KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> l_get_siso_top_level_port_gid(std::uint32_t gid, U2B2_GENERIC_GID_RANGE_FN begin,
                                                                U2B2_GENERIC_GID_RANGE_FN end,
                                                                const std::set<KSYM>& used) {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    std::shared_ptr<const DYGR_UDM_TRANSLATOR> udm;
    if (device != nullptr &&
        DEV_PART_MANAGER().test_device_trait_of(device->get_basic_info()->get_device_enum(), DEV_DEVICE_TRAIT_UDM)) {
        udm = DYGR_UDM_TRANSLATOR::obtain(device, nullptr);
    }
    ALL_TOP_LEVEL_PORT_GIDS_IN_20_X_ORDER found(udm);
    if (!u2b2_generic_collect_top_level_ports(*l_get_route_info(), gid, begin, end, found)) {
        return KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::NULL_VALUE;
    }
    if (found.m_gids.size() > 1) {
        for (const std::uint32_t g : found.m_gids) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Found multiple top level blc ports '%s'", l_get_blc_port_name(g).c_str());
        }
    }
    for (const std::uint32_t g : found.m_gids) {
        const KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> name(l_get_blc_port_name(g));
        if (used.count(name) == 0) return name;
    }
    return KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::NULL_VALUE;
}
