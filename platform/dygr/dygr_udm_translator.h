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
// The graph belongs to the device's model, which lives until the process
// exits; a translator is a small handle that callers share.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/dev/udm_db.h"

class DEV_DEVICE;
class DYGR_ROUTE_INFO;

class DYGR_UDM_TRANSLATOR {
  public:
    // The translator of `device`: null when the device has no model or its
    // model has no routing graph. `route_info` is not needed by this form.
    static std::shared_ptr<const DYGR_UDM_TRANSLATOR> obtain(const DEV_DEVICE* device,
                                                             const DYGR_ROUTE_INFO* route_info);

    explicit DYGR_UDM_TRANSLATOR(const UDM_ROUTING::GRAPH& graph) : m_graph(&graph) {}

    const UDM_ROUTING::GRAPH& get_graph() const { return *m_graph; }
    // The node of routing element `gid` (bit 31 ignored); invalid for a gid
    // outside the graph.
    UDM_ROUTING::NODE get_udm_routing_node(std::uint32_t gid) const {
        return UDM_ROUTING::NODE(*m_graph, gid & 0x7FFFFFFFu);
    }

  private:
    const UDM_ROUTING::GRAPH* m_graph;
};
