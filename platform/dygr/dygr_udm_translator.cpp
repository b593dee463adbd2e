/*
 * Translates routing gids of a die into nodes of a template graph and back into the die's view of
 * an element, and walks unfolded nodes over the die's own fanins and fanouts. A translator takes
 * its graph from the device model, or from the die's shape while the active graph is of kind 2.
 * Unfolded instances come from a process-wide registry keyed by die, which the test object fills
 * and empties. Translators and unfolded nodes share ownership of the table found there, so it can
 * outlast its registry entry.
 */
#include "platform/dygr/dygr_udm_translator.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"

namespace {

// The test instances of each die that has some.
struct TEST_REGISTRY {
    std::atomic<int> m_count{0};  // dies with test instances; none: obtain takes no lock
    std::mutex m_mutex;
    std::map<const DYGR_ROUTE_INFO*, std::shared_ptr<const DYGR_UDM_INSTANCE_TABLE>> m_tables;
};

TEST_REGISTRY& test_registry() {
    static auto* registry = new TEST_REGISTRY;  // never freed: translators may outlive static destruction
    return *registry;
}

std::shared_ptr<const DYGR_UDM_INSTANCE_TABLE> test_instances_of(const DYGR_ROUTE_INFO* die) {
    TEST_REGISTRY& registry = test_registry();
    // The acquire load pairs with the release stores made under the mutex. The count only permits
    // the early exit; the map itself is still read under the lock.
    if (registry.m_count.load(std::memory_order_acquire) == 0) return nullptr;
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    const auto it = registry.m_tables.find(die);
    return it != registry.m_tables.end() ? it->second : nullptr;
}

}  // namespace

int DYGR_ROUTE_ELEMENT_UDM_TG::get_length() const { return m_info->get_node_length_in_tile(m_x, m_y, m_slot); }

unsigned DYGR_ROUTE_ELEMENT_UDM_TG::get_fanout_size() const {
    // The stored gid has bit 31 set, and the mask removes it for the die's query: 0x80000005
    // becomes 5.
    return m_info->get_fanout_count_in_tile(m_x, m_y, m_slot, m_gid & 0x7FFFFFFFu);
}

std::shared_ptr<const DYGR_UDM_TRANSLATOR> DYGR_UDM_TRANSLATOR::obtain(const DEV_DEVICE* device,
                                                                       const DYGR_ROUTE_INFO* route_info) {
    if (device == nullptr) return nullptr;
    // The die must be settled first, because the kind 2 fallback and the instance lookup below
    // both use it.
    if (route_info == nullptr) route_info = dygr_get_route_info(device);
    const UDM_DB* model = device->get_udm_db();
    const UDM_ROUTING::GRAPH* graph = model != nullptr ? model->get_routing_template_graph() : nullptr;
    const DYGR_ACTIVE_ROUTE_INFO& active = DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().get_active();
    if (graph == nullptr && route_info != nullptr && active.is_valid() && active.get_kind() == 2)
        graph = udm_get_die_routing_template_graph(*route_info);
    if (graph == nullptr) return nullptr;
    // The instance table is looked up once, here. A translator obtained before a die's test object
    // exists holds null and does not pick up instances registered later.
    return std::make_shared<const DYGR_UDM_TRANSLATOR>(*graph, route_info, test_instances_of(route_info));
}

namespace UDM_ROUTING {

UNFOLDED_NODE::UNFOLDED_NODE(const DYGR_ROUTE_INFO* route_info, std::shared_ptr<const DYGR_UDM_INSTANCE_TABLE> table,
                             DEV_GLOBAL_ID gid)
    : m_route_info(route_info), m_table(std::move(table)), m_gid(gid) {
    if (m_route_info == nullptr || m_table == nullptr) return;
    const auto it = m_table->m_entries.find(gid);
    // The entry pointer aims into the map owned by m_table, so the shared pointer held beside it
    // must live as long. Adding other gids does not move a map entry.
    if (it != m_table->m_entries.end()) m_entry = &it->second;
}

std::string UNFOLDED_NODE::get_name(const UDM_NAME_STYLE& /*style*/) const {
    return m_route_info != nullptr && m_gid != DEV_ILLEGAL_GLOBAL_ID ? m_route_info->get_element_name(m_gid)
                                                                     : std::string();
}

std::vector<EDGE> UNFOLDED_NODE::iter_all_fanout() const {
    std::vector<EDGE> edges;
    if (m_route_info == nullptr || m_gid == DEV_ILLEGAL_GLOBAL_ID) return edges;
    for (auto out = m_route_info->begin_fanout_gids(m_gid); out != m_route_info->end_fanout_gids(m_gid); ++out) {
        unsigned input = 0;
        auto in = m_route_info->begin_fanin_gids(*out);
        for (; in != m_route_info->end_fanin_gids(*out) && *in != m_gid; ++in) ++input;
        // With destination fanins 7, 9, 12 and this node 9, the input is 1. Position 254 is the
        // last one reported as itself; later ones and a missing source both become 255.
        if (in == m_route_info->end_fanin_gids(*out) || input > 254) input = 255;
        edges.emplace_back(UNFOLDED_NODE(m_route_info, m_table, *out), input);
    }
    return edges;
}

UDM_UNFOLDED_INST_PORT UNFOLDED_NODE::get_unfolded_inst_port() const {
    // Without an instance the port is built from an empty instance and name, yet it still carries
    // the gid.
    if (m_entry == nullptr) return UDM_UNFOLDED_INST_PORT(UDM_UNFOLDED_INSTANCE(), std::string(), m_gid);
    return UDM_UNFOLDED_INST_PORT(m_entry->m_instance, m_entry->m_output_port, m_gid);
}

}  // namespace UDM_ROUTING

DYGR_UDM_TEST_INSTANCES::DYGR_UDM_TEST_INSTANCES(const DYGR_ROUTE_INFO* route_info)
    : m_route_info(route_info), m_table(std::make_shared<DYGR_UDM_INSTANCE_TABLE>()) {
    TEST_REGISTRY& registry = test_registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_tables[m_route_info] = m_table;
    // Taking the count from the map size keeps it right when a die's table is replaced rather than
    // added.
    registry.m_count.store(static_cast<int>(registry.m_tables.size()), std::memory_order_release);
}

DYGR_UDM_TEST_INSTANCES::~DYGR_UDM_TEST_INSTANCES() {
    TEST_REGISTRY& registry = test_registry();
    std::lock_guard<std::mutex> lock(registry.m_mutex);
    registry.m_tables.erase(m_route_info);
    registry.m_count.store(static_cast<int>(registry.m_tables.size()), std::memory_order_release);
}

void DYGR_UDM_TEST_INSTANCES::set(DEV_GLOBAL_ID gid, const UDM_UNFOLDED_INSTANCE& instance,
                                  const std::string& output_port) {
    // Setting a gid again overwrites its entry in place, so nodes already pointing at it see the
    // new contents. A node built before the gid had an entry stays invalid.
    m_table->m_entries[gid] = DYGR_UDM_INSTANCE_TABLE::ENTRY{instance, output_port};
}

namespace {
// The die's view of a node, when the die has that element.
DYGR_ROUTE_ELEMENT_UDM_TG element_at(const DYGR_ROUTE_INFO* info, std::uint32_t x, std::uint32_t y, std::uint32_t slot,
                                     std::uint32_t gid) {
    // For an unknown gid the null die makes is_valid false while the gid is kept; check that
    // before asking for length or fanout size, which dereference the die.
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
