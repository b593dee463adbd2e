// CDB_RE_NETWORK_UNIFIER: puts the pieces of each net, routed in several
// component networks, together into one tree per net.
//
// Model
// =====
// A design's routing comes as three component networks (KGL::FOREST<int, int>
// of route-graph ids, db/cdb_re/cdb_re_network.h). A tree of one network may
// end at a routing element from which a tree of another network (or of the
// same one) starts. combine_networks copies every tree of every input forest
// into one output forest, passing each payload through a transform, and then
// joins them:
//   - trees with the same root payload are merged into one (their children
//     sorted and merged level by level, merge_equivalent_roots);
//   - a tree whose root payload is the payload of a leaf elsewhere is hung
//     into that leaf's place (the leaf's record is freed; a one-node tree
//     hung in this way becomes that leaf).
//
//     in:  crf  5 ── 6 ── 7           fcd  7 ── 9
//     out:      5 ── 6 ── 7 ── 9       (the fcd tree took the leaf 7's place)
//
// Two maps drive the joining: the root map (payload of a root -> the first
// root carrying it) and the leaf map (payload of a leaf that has a parent ->
// that leaf). Both are KTL_HASH_LITE maps keyed by the payload; the caller
// may pass its own (the stitcher keeps them to attach atom ports afterwards,
// db/cdb_re/cdb_re_network_stitcher.h). After combine_networks the root map
// holds exactly the roots that were not hung in anywhere and the leaf map
// the leaves that no root continued.
//
// Two leaves (each with a parent) carrying the same payload make the nets
// ambiguous: each extra leaf is posted as the debug line "Multiple leaf nodes
// have the same DEV_GLOBAL_ID (%u)", nothing is joined and the answer is
// false. A tree whose own leaf carries its root's payload would be hung into
// itself (and lost from the root list): that join is skipped with a debug
// line, and the tree stays as it is.
//
// Usage
// =====
//     std::unique_ptr<KGL::FOREST<int, int>> unified = cdb_re_create_unified_network({&crf, &blc, &fcd});
//
//     KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE> out;
//     KTL_HASH_LITE<CDB_RE_STITCHED_NETWORK_NODE, int> roots, leaves;
//     bool ok = CDB_RE_NETWORK_UNIFIER::combine_networks(networks, to_node, out, roots, leaves);
//
// The input forests are only read; the output shares nothing with them.
// Debug lines are level 2 under the library's module tag.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_network_sys.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/gen/ktl_sizing.h"

struct CDB_RE_NETWORK_UNIFIER {
    // The global id of a payload, for messages: a route-graph id with bit 31
    // set; a stitched node's id.
    static DEV_GLOBAL_ID get_payload_gid(int route_graph_id) noexcept {
        return dygr_make_gid_from_router_id(route_graph_id);
    }
    static DEV_GLOBAL_ID get_payload_gid(const CDB_RE_STITCHED_NETWORK_NODE& node) noexcept { return node.m_id; }

    // Makes room for n entries without rehashing: a map whose grow threshold
    // is below n takes the prime bucket count for n.
    template <typename MAP>
    static void reserve_map(MAP& map, std::uint32_t n) {
        if (map.grow_limit() < n) {
            const std::uint64_t buckets = (static_cast<std::uint64_t>(n) * 5u + 3u) / 4u;
            map.resize_hash(ktl_hash_lite_get_next_prime(static_cast<unsigned>(buckets)));
        }
    }

    // Copies the trees of `networks` (list order, root order, child order;
    // null entries skipped;
    // each copy a new last root of `out`, every payload passed through
    // `transform`), fills both maps from `out` (each first emptied to the
    // default size and reserved for out's live node count) and joins the
    // trees. False, with the plain copies left in `out`, when two leaves that
    // have a parent carry the same payload.
    template <typename IN_FOREST, typename OUT_FOREST, typename TRANSFORM, typename MAP>
    static bool combine_networks(const std::vector<const IN_FOREST*>& networks, TRANSFORM transform, OUT_FOREST& out,
                                 MAP& root_map, MAP& leaf_map);

    // As above with maps of its own, dropped at the end.
    template <typename IN_FOREST, typename OUT_FOREST, typename TRANSFORM>
    static bool combine_networks(const std::vector<const IN_FOREST*>& networks, TRANSFORM transform, OUT_FOREST& out) {
        KTL_HASH_LITE<typename OUT_FOREST::node_type, typename OUT_FOREST::id_type> root_map;
        KTL_HASH_LITE<typename OUT_FOREST::node_type, typename OUT_FOREST::id_type> leaf_map;
        return combine_networks(networks, transform, out, root_map, leaf_map);
    }

    // Merges every root into the root-map entry of its payload (children of
    // both sorted recursively, then merged), then purges both maps of the
    // nodes freed. Every root's payload is expected in the root map; a root
    // whose payload is missing is entered as its payload's entry. Always true.
    template <typename FOREST_T, typename MAP>
    static bool merge_equivalent_roots(MAP& root_map, MAP& leaf_map, FOREST_T& forest);

  private:
    // Whether `node` lies below `root` (walks up from node's parent).
    template <typename FOREST_T>
    static bool is_below(const FOREST_T& forest, typename FOREST_T::id_type node, typename FOREST_T::id_type root) {
        for (auto x = forest.get_parent(node); x != FOREST_T::invalid_id; x = forest.get_parent(x)) {
            if (x == root) return true;
        }
        return false;
    }

    // Erases every entry whose node record is free.
    template <typename FOREST_T, typename MAP>
    static void purge_freed(MAP& map, const FOREST_T& forest) {
        for (auto it = map.begin(); it != map.end();) {
            if (forest.is_free(it->second)) {
                it = map.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// The routing of all component networks as one forest of route-graph ids,
// one tree per net where the pieces connect; the caller owns it. With
// repeated leaves (see above) it holds the plain copies of all trees.
std::unique_ptr<KGL::FOREST<int, int>> cdb_re_create_unified_network(
    const std::vector<const KGL::FOREST<int, int>*>& networks);

// ---------------------------------------------------------------- templates

template <typename IN_FOREST, typename OUT_FOREST, typename TRANSFORM, typename MAP>
bool CDB_RE_NETWORK_UNIFIER::combine_networks(const std::vector<const IN_FOREST*>& networks, TRANSFORM transform,
                                              OUT_FOREST& out, MAP& root_map, MAP& leaf_map) {
    using ID = typename OUT_FOREST::id_type;
    using T = typename OUT_FOREST::node_type;

    // 1. Copy. A missing (null) network contributes no trees.
    for (const IN_FOREST* network : networks) {
        if (network == nullptr) continue;
        for (const auto root : network->root_ids()) {
            const ID copy = out.insert_root(transform(network->get_node(root)));
            KGL::DETAIL::recursively_copy_and_transform_children(*network, root, out, copy, KGL::DETAIL::TRUE_FN(),
                                                                 transform);
        }
    }

    root_map = MAP();
    leaf_map = MAP();
    const auto live = static_cast<std::uint32_t>(out.num_nodes());
    reserve_map(root_map, live);
    reserve_map(leaf_map, live);

    // 2. Roots: the first root of a payload wins.
    for (const ID root : out.root_ids()) root_map.insert_impl(out.get_node(root), root);

    // 3. Leaves that have a parent: each payload at most once.
    bool duplicate = false;
    for (const ID leaf : out.leaf_ids()) {
        if (out.is_root(leaf)) continue;
        if (!leaf_map.insert_impl(out.get_node(leaf), leaf).second) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Multiple leaf nodes have the same DEV_GLOBAL_ID (%u)",
                            get_payload_gid(out.get_node(leaf)));
            duplicate = true;
        }
    }
    // 4.
    if (duplicate) return false;

    // 5.
    merge_equivalent_roots(root_map, leaf_map, out);

    // 6. Join, bucket by bucket.
    for (auto it = root_map.begin(); it != root_map.end();) {
        const T payload = it->first;
        const ID root = it->second;
        auto leaf_it = leaf_map.find(payload);
        if (leaf_it == leaf_map.end()) {
            ++it;
            continue;
        }
        const ID leaf = leaf_it->second;
        if (leaf != root && is_below(out, leaf, root)) {
            // Hanging the tree into its own leaf would cut it off the root
            // list into a cycle: the net would be lost. It stays a tree.
            msg_vdebug_impl(MSG_D_LEVEL_2,
                            "Tree rooted at DEV_GLOBAL_ID (%u) ends in a leaf of the same DEV_GLOBAL_ID; "
                            "not joined into itself",
                            get_payload_gid(payload));
            ++it;
            continue;
        }
        leaf_map.erase(leaf_it);
        if (leaf != root) {
            // The root takes the leaf's place: same parent, same siblings.
            out.disconnect(root);
            out.connect_after(leaf, root);
            out.erase(leaf);
        }
        if (out.is_leaf(root)) leaf_map.insert_impl(payload, root);
        it = root_map.erase(it);
    }
    return true;
}

template <typename FOREST_T, typename MAP>
bool CDB_RE_NETWORK_UNIFIER::merge_equivalent_roots(MAP& root_map, MAP& leaf_map, FOREST_T& forest) {
    using ID = typename FOREST_T::id_type;
    using T = typename FOREST_T::node_type;
    const std::less<T> less;
    bool freed = false;
    for (ID root = forest.get_first_root(); root != FOREST_T::invalid_id;) {
        const ID next = forest.get_next_sibling(root);
        const ID kept = root_map.insert_impl(forest.get_node(root), root).first->second;
        if (kept != root) {
            if (!forest.is_leaf(kept))
                forest.sort(forest.child_ids_begin(kept), forest.child_ids_end(kept), less, true);
            if (!forest.is_leaf(root)) {
                forest.sort(forest.child_ids_begin(root), forest.child_ids_end(root), less, true);
                if (forest.is_leaf(kept)) {
                    forest.reparent(kept, root);
                } else {
                    forest.merge(forest.child_ids_begin(kept), forest.child_ids_end(kept), forest.child_ids_begin(root),
                                 forest.child_ids_end(root), less);
                }
            }
            forest.erase(root);
            freed = true;
        }
        root = next;
    }
    if (freed) {
        purge_freed(root_map, forest);
        purge_freed(leaf_map, forest);
    }
    return true;
}
