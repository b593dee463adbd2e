#include "platform/dygr/dygr_udm_translator.h"

#include "platform/dev/dmgr_utility.h"

std::shared_ptr<const DYGR_UDM_TRANSLATOR> DYGR_UDM_TRANSLATOR::obtain(const DEV_DEVICE* device,
                                                                       const DYGR_ROUTE_INFO* /*route_info*/) {
    const UDM_DB* model = device != nullptr ? device->get_udm_db() : nullptr;
    const UDM_ROUTING::GRAPH* graph = model != nullptr ? model->get_routing_template_graph() : nullptr;
    if (graph == nullptr) return nullptr;
    return std::make_shared<const DYGR_UDM_TRANSLATOR>(*graph);
}
