// The network filter: extraction of selected routes from a stitched network
// and from its component networks (see cdb_re_network_filter.h).
#include "db/cdb_re/cdb_re_network_filter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include <zlib.h>

#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_stitched_network_dump.h"
#include "kgl/kgl_forest.h"
#include "platform/cfg/cfg.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"

// Moves selected routes out of a stitched network and copies the matching routes of its three
// component networks into result forests. Each public filter call maps leaves to their roots,
// builds a predicate that judges a route by its two ends, and passes it to the shared filter step.
// That step copies the accepted routes to a temporary forest, erases them from the stitched
// network, collects the gids of the copy and uses them to choose leaves in the component networks.
// The stitched network is changed in place, while the component networks are only read.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_network_util"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// A routing-element node in the filter's sense: no port type.
bool is_routing_element_node(const CDB_RE_STITCHED_NETWORK_NODE& node) {
    // The port decides how m_id is read: without a port it is a gid, while the atom predicate
    // takes the m_id of a node with a port as an atom id.
    return node.m_port == CDB_RE_STITCHED_NETWORK_NODE::NO_PORT;
}

// An entry is null for an id that was neither a root nor a leaf when the mapping was made, so the
// check catches a lookup with any such id. The id must also lie within the mapping's size, which
// is not checked.
const CDB_RE_STITCHED_NETWORK_NODE& root_of(const CDB_RE_LEAF_TO_ROOT_MAPPING& mapping, int leaf) {
    const CDB_RE_STITCHED_NETWORK_NODE* const root = mapping[static_cast<std::size_t>(leaf)];
    CDB_RE_CHECK(root != nullptr, "root");
    return *root;
}

// One debug dump of a stitched network; a file that cannot be written is
// not reported.
void dump_stage(const CDB_RE_STITCHED_NETWORK& network, const CDB_ATOM_NETLIST* netlist, const std::string& log_base,
                const char* stage, bool compress) {
    std::string file_name = log_base + stage;
    if (!compress) {
        cdb_re_dump_stitched_network(network, file_name, netlist);
        return;
    }
    // The dump writer needs a stream and gzwrite needs a buffer, so the whole text is built in
    // memory before it is compressed.
    std::ostringstream text;
    cdb_re_dump_stitched_network(network, text, netlist);
    file_name += ".gz";
    gzFile file = gzopen(file_name.c_str(), "wb");
    if (file == nullptr) return;
    const std::string packed = text.str();
    for (std::size_t pos = 0; pos < packed.size();) {
        // gzwrite takes an unsigned count: write in bounded pieces.
        const unsigned len = static_cast<unsigned>(std::min<std::size_t>(packed.size() - pos, 1u << 30));
        // A piece of at most 2^30 bytes also fits in the int that gzwrite returns, so the
        // comparison holds. A short or failed write ends the loop, and the file is still closed
        // below.
        if (gzwrite(file, packed.data() + pos, len) != static_cast<int>(len)) break;
        pos += len;
    }
    gzclose(file);
}

std::string element_name(const DYGR_ROUTE_INFO* route_info, std::uint32_t gid) {
    return route_info != nullptr ? route_info->get_element_name(gid) : std::string("<unknown>");
}

}  // namespace

bool CDB_RE_NETWORK_SUBGRAPH_GID_PREDICATE::operator()(int, int value) const {
    // The gid set holds full gids, whereas a component network stores route-graph ids without bit
    // 31. With m_as_gid set, payload 5 is looked up as 0x80000005; otherwise the payload is
    // compared as it stands.
    const std::uint32_t key = m_as_gid ? dygr_make_gid_from_router_id(value) : static_cast<std::uint32_t>(value);
    return m_gids->exists(key);
}

// A route between two routing elements is never selected, and one with a single element end
// depends on the flag alone, without a look at the sinks. Only a route with ports at both ends is
// decided by its leaf being a selected sink; its root is not compared with anything.
bool CDB_RE_STITCHED_NETWORK_ITERM_PREDICATE::operator()(int leaf, const CDB_RE_STITCHED_NETWORK_NODE& value) const {
    const CDB_RE_STITCHED_NETWORK_NODE& root = root_of(m_leaf_to_root, leaf);
    const bool leaf_is_element = is_routing_element_node(value);
    const bool root_is_element = is_routing_element_node(root);
    if (leaf_is_element && root_is_element) return false;
    if (leaf_is_element || root_is_element) return m_accept_half_dangling;
    return m_sinks.exists(value);
}

// For a complete route both end atoms must be in the set: with the set {7}, a route from atom 7 to
// atom 12 stays in the stitched network. A half-dangling route is judged by its one atom end.
bool CDB_RE_STITCHED_NETWORK_ATOM_PREDICATE::operator()(int leaf, const CDB_RE_STITCHED_NETWORK_NODE& value) const {
    const CDB_RE_STITCHED_NETWORK_NODE& root = root_of(*m_leaf_to_root, leaf);
    const bool leaf_is_element = is_routing_element_node(value);
    const bool root_is_element = is_routing_element_node(root);
    auto selected = [&](const CDB_RE_STITCHED_NETWORK_NODE& node) {
        return m_atom_ids->contains(static_cast<int>(node.m_id));
    };
    if (!leaf_is_element && !root_is_element) return selected(root) && selected(value);
    // This must come before the failure below: a caller that skips dangling routes gets them left
    // in place, including those with no atom at either end, instead of an internal error.
    if (m_skip_dangling) return false;
    if (leaf_is_element && root_is_element) {
        CDB_RE_FAIL(ZOLTRA::fmt_sprintf("Dangling route found with root %s (GID %u) and leaf %s (GID %u)",
                                        element_name(m_route_info, root.m_id), root.m_id,
                                        element_name(m_route_info, value.m_id), value.m_id));
    }
    if (leaf_is_element) {
        // The exclusion applies only to routes that end in a routing element, so a complete route
        // is not affected by it.
        if (m_excluded_sink_gids != nullptr && m_excluded_sink_gids->count(value.m_id) != 0) return false;
        return selected(root);
    }
    return selected(value);
}

// The networks are not checked here. A null one is first reported by count_component_trees, which
// both public filter calls run before they change the stitched network.
CDB_RE_NETWORK_FILTER::CDB_RE_NETWORK_FILTER(const NETWORK* network_0, const NETWORK* network_1,
                                             const NETWORK* network_2, const CDB_ATOM_NETLIST* atom_netlist,
                                             const DYGR_ROUTE_INFO* route_info,
                                             const KTL_HASH_SET_LITE<unsigned int>* kept_root_gids)
    : m_component_networks{network_0, network_1, network_2},
      m_atom_netlist(atom_netlist),
      m_route_info(route_info),
      m_kept_root_gids(kept_root_gids) {}

bool CDB_RE_NETWORK_FILTER::dumps_wanted(const std::string& log_base) const {
    return !log_base.empty() && cfg_is_on("khd_debug", false);
}

int CDB_RE_NETWORK_FILTER::count_component_trees() const {
    int count = 0;
    for (const NETWORK* network : m_component_networks) {
        CDB_RE_CHECK(network != nullptr, "re");
        count += network->num_roots();
    }
    return count;
}

void CDB_RE_NETWORK_FILTER::filter_by_connection(CDB_RE_STITCHED_NETWORK* stitched,
                                                 const KTL::DENSE_HASH_SET<const CDB_ATOM_ITERM*>& sink_iterms,
                                                 NETWORK& result_0, NETWORK& result_1, NETWORK& result_2,
                                                 bool skip_dangling, const std::string& log_base,
                                                 bool compress_logs) const {
    const bool dumps = dumps_wanted(log_base);
    const int nets_before = count_component_trees();
    // Dumped here because filter erases the accepted routes from this same network.
    if (dumps) dump_stage(*stitched, m_atom_netlist, log_base, ".filter.stitched-before", compress_logs);
    CDB_RE_LEAF_TO_ROOT_MAPPING mapping;
    create_leaf_to_root_mapping(stitched, mapping);
    CDB_RE_STITCHED_NETWORK_ITERM_PREDICATE predicate{mapping, {}, !skip_dangling};
    // Each terminal is turned into a node value so that the predicate can look up a leaf's value
    // in the set directly.
    for (const CDB_ATOM_ITERM* iterm : sink_iterms) predicate.m_sinks.insert(CDB_RE_STITCHED_NETWORK_NODE(iterm));
    filter(stitched, predicate, result_0, result_1, result_2, log_base, compress_logs, dumps, nets_before);
}

void CDB_RE_NETWORK_FILTER::filter_by_atom(CDB_RE_STITCHED_NETWORK* stitched, const KTL::DENSE_HASH_SET<int>& atom_ids,
                                           NETWORK& result_0, NETWORK& result_1, NETWORK& result_2,
                                           const std::set<std::uint32_t>* excluded_sink_gids, bool skip_dangling,
                                           const std::string& log_base, bool compress_logs) const {
    const bool dumps = dumps_wanted(log_base);
    const int nets_before = count_component_trees();
    if (dumps) dump_stage(*stitched, m_atom_netlist, log_base, ".filter.stitched-before", compress_logs);
    CDB_RE_LEAF_TO_ROOT_MAPPING mapping;
    create_leaf_to_root_mapping(stitched, mapping);
    // The predicate keeps the address of the local mapping, so it must not be used after this call
    // returns.
    const CDB_RE_STITCHED_NETWORK_ATOM_PREDICATE predicate{&atom_ids, &mapping, skip_dangling, excluded_sink_gids,
                                                           m_route_info};
    filter(stitched, predicate, result_0, result_1, result_2, log_base, compress_logs, dumps, nets_before);
}

template <typename PREDICATE>
void CDB_RE_NETWORK_FILTER::filter(CDB_RE_STITCHED_NETWORK* stitched, const PREDICATE& predicate, NETWORK& result_0,
                                   NETWORK& result_1, NETWORK& result_2, const std::string& log_base,
                                   bool compress_logs, bool dumps, int nets_before) const {
    // The extraction takes its predicate by value: hand it a reference, so
    // that the set of selected sinks is not copied.
    CDB_RE_STITCHED_NETWORK extracted;
    // The copy has to be taken before the loop below, which erases the same routes from the
    // source.
    KGL::extract_partial_forest_from_leaf_nodes(extracted, *stitched, std::cref(predicate));

    // The same test removes exactly the extracted leaves, with every node
    // that is left without children.
    for (auto it = stitched->leaf_ids_begin(); it != stitched->leaf_ids_end();) {
        const int leaf = *it;
        if (!predicate(leaf, stitched->get_node(leaf))) {
            ++it;
            continue;
        }
        // The iterator moves on while the leaf still exists; advancing it after the erase would
        // start from a removed node.
        ++it;
        int parent = stitched->get_parent(leaf);
        stitched->erase(leaf);
        // The climb ends at the first ancestor that still has a child. For a root A with child B
        // and leaves C and D under B, erasing C keeps A and B, and erasing D later removes both. A
        // root therefore goes only after its last leaf, so the mapping's pointer to its value is
        // still there for the leaves yet to be tested.
        while (parent != KGL::INVALID_ID && stitched->is_leaf(parent)) {
            const int above = stitched->get_parent(parent);
            stitched->erase(parent);
            parent = above;
        }
    }
    if (dumps) {
        dump_stage(extracted, m_atom_netlist, log_base, ".filter.stitched-extracted", compress_logs);
        dump_stage(*stitched, m_atom_netlist, log_base, ".filter.stitched-remaining", compress_logs);
    }

    KTL_HASH_SET_LITE<unsigned int> gids;
    // The gids come from the extracted copy, since the stitched network no longer holds these
    // routes.
    determine_gids_to_extract(extracted, gids);
    extract_component_networks(gids, result_0, result_1, result_2);

    // The nets after the split are those of the three results: the
    // component networks themselves are left as they were.
    const int nets_after = result_0.num_roots() + result_1.num_roots() + result_2.num_roots();
    msg_vdebug_impl(MSG_D_LEVEL_2, "RE Network split: %d nets => %d nets (log files: %s)", nets_before, nets_after,
                    log_base.c_str());
}

void CDB_RE_NETWORK_FILTER::create_leaf_to_root_mapping(const CDB_RE_STITCHED_NETWORK* stitched,
                                                        CDB_RE_LEAF_TO_ROOT_MAPPING& mapping) const {
    // The size follows the range of node ids and not the number of leaves, because the mapping is
    // indexed by id. The callers pass an empty mapping; resize sets only new slots to null.
    mapping.resize(static_cast<std::size_t>(stitched->num_node_ids()), nullptr);
    for (const int root : stitched->root_ids()) {
        // The mapping stores the address of the value inside the stitched network, so it is usable
        // only while that network and the root exist.
        const CDB_RE_STITCHED_NETWORK_NODE* const value = &stitched->get_node(root);
        for (auto it = stitched->leaf_ids_begin(root); it != stitched->leaf_ids_end(); ++it) {
            mapping[static_cast<std::size_t>(*it)] = value;
        }
        // The root is entered under its own id too, so a lookup by that id finds the root itself.
        mapping[static_cast<std::size_t>(root)] = value;
    }
}

void CDB_RE_NETWORK_FILTER::determine_gids_to_extract(const CDB_RE_STITCHED_NETWORK& extracted,
                                                      KTL_HASH_SET_LITE<unsigned int>& gids) const {
    const bool keep_roots = m_kept_root_gids != nullptr && !m_kept_root_gids->empty();
    for (const int id : extracted.node_ids()) {
        const CDB_RE_STITCHED_NETWORK_NODE& node = extracted.get_node(id);
        // Nodes with a port are left out because their m_id is not a gid and could match an
        // unrelated routing element.
        if (!is_routing_element_node(node) || node.m_id == DEV_ILLEGAL_GLOBAL_ID) continue;
        // The exemption depends on position: a kept gid is skipped where it is the root of an
        // extracted tree, but is still collected if it also occurs below a root.
        if (keep_roots && extracted.is_root(id) && m_kept_root_gids->exists(node.m_id)) continue;
        gids.insert(node.m_id);
    }
}

void CDB_RE_NETWORK_FILTER::extract_component_networks(const KTL_HASH_SET_LITE<unsigned int>& gids, NETWORK& result_0,
                                                       NETWORK& result_1, NETWORK& result_2) const {
    // Payloads are converted to gids only when route information was given to the constructor;
    // without it the set is searched with the raw payloads.
    const CDB_RE_NETWORK_SUBGRAPH_GID_PREDICATE predicate{&gids, m_route_info != nullptr};
    const std::array<NETWORK*, 3> results{&result_0, &result_1, &result_2};
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Component network i fills result i, so the order of the constructor's networks fixes the
        // meaning of the three results.
        CDB_RE_CHECK(m_component_networks[i] != nullptr, "re");
        KGL::extract_partial_forest_from_leaf_nodes(*results[i], *m_component_networks[i], predicate);
    }
}
