// The translator between the die's routing graph and the unified device
// model of a device that has one (device trait 44): routing-element gids to
// nodes of the model's routing template graph.
//
//     if (auto udm = DYGR_UDM_TRANSLATOR::obtain(device, nullptr)) {
//         const UDM_ROUTING::NODE node = udm->get_udm_routing_node(gid);
//         const UDM_PORT port = udm->get_graph().get_unfolded_inst_port(node, gid & 0x7FFFFFFFu)
//                                   .get_unfolded_port(UDM_VIEW_TYPE_RANK(UDM_VIEW_TYPE_MODULE));
//     }
//
// While the active routing graph is the model's native template graph
// (active kind 2), every device whose die is a grid of alike tiles has a
// translator over the template graph of its die's shape; the nodes of one
// element kind are then walked as
//
//     const UDM_ROUTING::NODE_ITER_BY_TYPE_RANGE nodes = udm->get_graph().iter_nodes(udm->to_udm_dev_element(kind));
//     for (UDM_ROUTING::NODE_ITER_BY_TYPE it = nodes.begin(); !(it == nodes.end()); ++it)
//         use(udm->get_route_element(it).get_fanout_size());
//
// The graph belongs to the device's model, which lives until the process
// exits; a translator is a small handle that callers share.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/dev/udm_db.h"

class DEV_DEVICE;
class DYGR_ROUTE_INFO;
class DYGR_ROUTE_ELEMENT;

// A routing element as a node of the template graph sees it: its length
// and its regular fan-out count, those of the die's element of that gid,
// found from the node's tile and slot.
class DYGR_ROUTE_ELEMENT_UDM_TG {
  public:
    DYGR_ROUTE_ELEMENT_UDM_TG(const DYGR_ROUTE_INFO* info, std::uint32_t x, std::uint32_t y, std::uint32_t slot,
                              std::uint32_t gid)
        : m_info(info), m_x(x), m_y(y), m_slot(slot), m_gid(gid) {}
    bool is_valid() const { return m_info != nullptr; }
    // The element's gid (bit 31 set).
    std::uint32_t get_gid() const { return m_gid; }
    int get_length() const;
    unsigned get_fanout_size() const;

  private:
    const DYGR_ROUTE_INFO* m_info;
    std::uint32_t m_x;
    std::uint32_t m_y;
    std::uint32_t m_slot;
    std::uint32_t m_gid;
};

class DYGR_UDM_TRANSLATOR {
  public:
    // The translator of `device`: null when the device has no model with a
    // routing graph and the active routing graph is not the native template
    // graph of a tiled die. `route_info` null means the device's die.
    static std::shared_ptr<const DYGR_UDM_TRANSLATOR> obtain(const DEV_DEVICE* device,
                                                             const DYGR_ROUTE_INFO* route_info);

    explicit DYGR_UDM_TRANSLATOR(const UDM_ROUTING::GRAPH& graph, const DYGR_ROUTE_INFO* route_info = nullptr)
        : m_graph(&graph), m_route_info(route_info) {}

    const UDM_ROUTING::GRAPH& get_graph() const { return *m_graph; }
    // The node of routing element `gid` (bit 31 ignored); invalid for a gid
    // outside the graph.
    UDM_ROUTING::NODE get_udm_routing_node(std::uint32_t gid) const {
        return UDM_ROUTING::NODE(*m_graph, gid & 0x7FFFFFFFu);
    }
    // The model's element kind (template key) of a die element kind: the
    // same number.
    std::uint32_t to_udm_dev_element(std::uint16_t kind) const { return kind; }
    // The routing element of a valid node; invalid without a die.
    DYGR_ROUTE_ELEMENT_UDM_TG get_route_element(const UDM_ROUTING::NODE& node) const;
    // The same for the node a walk of the graph is at.
    DYGR_ROUTE_ELEMENT_UDM_TG get_route_element(const UDM_ROUTING::NODE_ITER_BY_TYPE& at) const;

  private:
    const UDM_ROUTING::GRAPH* m_graph;
    const DYGR_ROUTE_INFO* m_route_info;
};
