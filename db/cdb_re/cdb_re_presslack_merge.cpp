// Merging the preserved slacks of several partitions over one routing store.
#include "db/cdb_re/cdb_re_presslack_merge.h"

#include <cstdint>
#include <limits>

#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_presslack_merge"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

using FLAT_SLACKS = KTL_HASH_LITE<std::uint32_t, CDB_RE_PRESSLACK>;

// Applies one slack pair to node `id` and the nodes above it, stopping at the
// first element where neither slack improves (what lies above it already
// holds values at least as small).
void add_path_slacks_to_flat_slacks(FLAT_SLACKS& flat_slacks, const CDB_RE_ROUTING& routing, int id, float setup_slack,
                                    float hold_slack) {
    constexpr float NONE = std::numeric_limits<float>::max();
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    while (id != KGL::INVALID_ID) {
        const CDB_RE_ROUTING_NODE node = routing.get_node(id);
        if (node.is_routing_element()) {
            const std::uint32_t gid = node.get_gid();
            auto [it, created] = flat_slacks.insert_impl(gid, CDB_RE_PRESSLACK(gid, NONE, NONE));
            CDB_RE_PRESSLACK& entry = it->second;
            if (setup_slack < entry.m_setup_slack) {
                entry.m_setup_slack = setup_slack;
                if (hold_slack < entry.m_hold_slack) entry.m_hold_slack = hold_slack;
            } else if (hold_slack < entry.m_hold_slack) {
                entry.m_hold_slack = hold_slack;
            } else if (!created) {
                // An element reached for the first time always passes the walk
                // on, so that the elements above it are reached too even when
                // neither slack is below the starting value.
                return;
            }
        }
        // The skip view's parent: above a register output node it is the node
        // above the register's input node.
        id = routing.get_parent(id, skip);
    }
}

}  // namespace

CDB_RE_PRESSLACK_CONTAINER CDB_RE_PRESSLACK_UTIL::merge_partition_slacks(
    std::vector<const CDB_RE_PRESSLACK_CONTAINER*> partition_slacks, const CDB_RE_ROUTING* routing) {
    CDB_RE_CHECK(routing != nullptr, "routing");

    // Routing element -> its node (the lowest id where an element repeats);
    // register port nodes are not routing elements of the view.
    KTL_HASH_LITE<std::uint32_t, int> global_ids_to_re_ids;
    for (int id : routing->node_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
        const CDB_RE_ROUTING_NODE node = routing->get_node(id);
        if (node.is_routing_element()) global_ids_to_re_ids.insert_impl(node.get_gid(), id);
    }

    FLAT_SLACKS flat_slacks;
    for (const CDB_RE_PRESSLACK_CONTAINER* slacks : partition_slacks) {
        CDB_RE_CHECK(slacks != nullptr, "partition_slacks");
        for (const CDB_RE_PRESSLACK& slack : slacks->m_data) {
            const auto find_it = global_ids_to_re_ids.find(slack.m_gid);
            CDB_RE_CHECK(find_it != global_ids_to_re_ids.end(), "find_it != global_ids_to_re_ids.end()");
            add_path_slacks_to_flat_slacks(flat_slacks, *routing, find_it->second, slack.m_setup_slack,
                                           slack.m_hold_slack);
        }
    }

    CDB_RE_PRESSLACK_CONTAINER merged;
    merged.m_data.reserve(flat_slacks.size());
    for (const auto& [gid, slack] : flat_slacks) merged.add(slack);
    return merged;
}
