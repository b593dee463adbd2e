// The array encoding of routing networks, for any payload: one builder that
// both the routing networks and the stitched networks are made with.
//
//     auto* net = create_network_from_array<KGL::FOREST<int, int>>(array, [](std::int32_t v) { return v; });
//
// -1 ends a net; within a net a value not yet seen becomes a new node under
// the node of the value before it (a root at the net's start) and a value
// already seen moves back to its node. MAP, the table of the current net's
// values (value -> node id), is cleared at every net's end. The new forest
// belongs to the caller.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kgl/kgl_forest.h"

template <typename FOREST, typename MAP = std::map<std::int32_t, int>, typename MAKE_PAYLOAD>
FOREST* create_network_from_array(const std::vector<std::int32_t>& array, MAKE_PAYLOAD make_payload) {
    auto* network = new FOREST();
    MAP nodes_of_net;
    int cursor = KGL::INVALID_ID;
    for (const std::int32_t value : array) {
        if (value == -1) {
            nodes_of_net.clear();
            cursor = KGL::INVALID_ID;
            continue;
        }
        const auto found = nodes_of_net.find(value);
        if (found != nodes_of_net.end()) {
            cursor = found->second;
            continue;
        }
        cursor = cursor == KGL::INVALID_ID ? network->insert_root(make_payload(value))
                                           : network->append_child(cursor, make_payload(value));
        nodes_of_net.emplace(value, cursor);
    }
    return network;
}
