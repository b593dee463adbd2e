#include "platform/dygr/dygr_udm_translator.h"

#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"

int DYGR_ROUTE_ELEMENT_UDM_TG::get_length() const { return m_element->get_route_node().get_length(); }

unsigned DYGR_ROUTE_ELEMENT_UDM_TG::get_fanout_size() const { return m_element->get_fanout_size(); }

std::shared_ptr<const DYGR_UDM_TRANSLATOR> DYGR_UDM_TRANSLATOR::obtain(const DEV_DEVICE* device,
                                                                       const DYGR_ROUTE_INFO* route_info) {
    if (device == nullptr) return nullptr;
    if (route_info == nullptr) route_info = dygr_get_route_info(device);
    const UDM_DB* model = device->get_udm_db();
    const UDM_ROUTING::GRAPH* graph = model != nullptr ? model->get_routing_template_graph() : nullptr;
    const DYGR_ACTIVE_ROUTE_INFO& active = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active();
    if (graph == nullptr && route_info != nullptr && active.is_valid() && active.get_kind() == 2)
        graph = udm_get_die_routing_template_graph(*route_info);
    if (graph == nullptr) return nullptr;
    return std::make_shared<const DYGR_UDM_TRANSLATOR>(*graph, route_info);
}

DYGR_ROUTE_ELEMENT_UDM_TG DYGR_UDM_TRANSLATOR::get_route_element(const UDM_ROUTING::NODE& node) const {
    const std::uint32_t gid = m_graph->gid_of(node) | 0x80000000u;
    return DYGR_ROUTE_ELEMENT_UDM_TG(m_route_info != nullptr ? m_route_info->get_route_element(gid) : nullptr, gid);
}
