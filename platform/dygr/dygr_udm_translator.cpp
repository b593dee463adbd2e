#include "platform/dygr/dygr_udm_translator.h"

#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"

int DYGR_ROUTE_ELEMENT_UDM_TG::get_length() const { return m_info->get_node_length_in_tile(m_x, m_y, m_slot); }

unsigned DYGR_ROUTE_ELEMENT_UDM_TG::get_fanout_size() const {
    return m_info->get_fanout_count_in_tile(m_x, m_y, m_slot, m_gid & 0x7FFFFFFFu);
}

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

namespace {
// The die's view of a node, when the die has that element.
DYGR_ROUTE_ELEMENT_UDM_TG element_at(const DYGR_ROUTE_INFO* info, std::uint32_t x, std::uint32_t y, std::uint32_t slot,
                                     std::uint32_t gid) {
    const bool known = info != nullptr && gid < info->get_num_elements();
    return DYGR_ROUTE_ELEMENT_UDM_TG(known ? info : nullptr, x, y, slot, gid | 0x80000000u);
}
}  // namespace

DYGR_ROUTE_ELEMENT_UDM_TG DYGR_UDM_TRANSLATOR::get_route_element(const UDM_ROUTING::NODE& node) const {
    return element_at(m_route_info, node.get_x(), node.get_y(), m_graph->slot_of(node), m_graph->gid_of(node));
}

DYGR_ROUTE_ELEMENT_UDM_TG DYGR_UDM_TRANSLATOR::get_route_element(const UDM_ROUTING::NODE_ITER_BY_TYPE& at) const {
    return element_at(m_route_info, at.get_x(), at.get_y(), at.get_slot(), at.gid());
}
