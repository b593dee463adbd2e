// Walks of what the routing readers build: a forest of router indices, a
// routing store in both views (and its text dumps), a routing model.
#pragma once

#include <cstddef>
#include <sstream>
#include <string_view>
#include <vector>

#include "db/cdb_re/cdb_re_routing_model.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "fuzz/fuzz_harness.h"
#include "kgl/kgl_forest.h"

namespace FUZZ {

// The bytes that part the files of the routing model's bak form in one input
// of its harness (and in the seeds written for it).
inline constexpr std::string_view BAK_FILE_SEPARATOR("\0--next file--\0", 15);

// The id set's stored form (the routing model stores one) reports a key
// stored twice as its own internal error, under the module of the library
// running it: its contract's refusal.
inline constexpr std::initializer_list<ACCEPTED_CHECK> ROUTING_STREAM_ACCEPTED = {
    {"", "h/ktl_hash_set_lite_sys", "size == (UINT)_hash_set.size()"},
};

// Every tree from its root in pre-order, as the component networks' users
// walk them; a stored cycle shows as a hang.
template <class ID, class T>
std::size_t walk_forest(const KGL::FOREST<ID, T>& forest) {
    std::size_t nodes = 0;
    std::vector<ID> stack;
    for (ID root : forest.root_ids()) {
        stack.push_back(root);
        while (!stack.empty()) {
            const ID id = stack.back();
            stack.pop_back();
            ++nodes;
            for (ID child : forest.child_ids(id)) stack.push_back(child);
        }
    }
    return nodes;
}

template <class VIEW>
std::size_t walk_routing(const CDB_RE_ROUTING& routing, VIEW view) {
    std::size_t nodes = 0;
    for (int root : routing.root_ids<VIEW>()) {
        for (auto it = routing.begin_pre_order_ids(root, view); it != routing.end_pre_order_ids(root, view); ++it) {
            const CDB_RE_ROUTING_NODE node = routing.get_node(*it);
            nodes += node.is_routing_element() ? 2 : 1;
        }
    }
    return nodes;
}

inline void check_routing(const CDB_RE_ROUTING& routing) {
    walk_routing(routing, CDB_RE_ROUTING_HIPI_SPLIT());
    walk_routing(routing, CDB_RE_ROUTING_HIPI_SKIP());
    std::ostringstream dump;
    routing.debug_dump(dump, CDB_RE_ROUTING_HIPI_SPLIT());
    routing.debug_dump(dump, CDB_RE_ROUTING_HIPI_SKIP());
}

inline void check_model(const CDB_ROUTING_MODEL& model) {
    if (model.m_routing != nullptr) check_routing(*model.m_routing);
    for (const auto* network : model.m_networks) {
        if (network != nullptr) walk_forest(*network);
    }
    if (model.m_tile_usage != nullptr) {
        std::size_t used = 0;
        for (std::uint32_t i = 0; i < model.m_tile_usage->size(); ++i) used += model.m_tile_usage->test(i) ? 1 : 0;
        (void)used;
    }
}

}  // namespace FUZZ
