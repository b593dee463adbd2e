// The clock BCM translator (see the header).
#include "db/u2b2_clk/clk_bcm_translator.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist_sys.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/clk_translator_utils.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/mem/mem_initializer.h"
#include "platform/u2b2/u2b2_re_to_tree_id_cache.h"
#include "suite/u2b2/u2b2_netlist.h"

#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_bcm_translator"

namespace {

MEM_INITIALIZER s_mem_initializer("U2B2_CLK");

constexpr int k_input_port = 1;
constexpr int k_output_port = 2;

// A name of namespace 1 (the BCM names) from a placement instance name.
KSYM bcm_name(const std::string& text) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), text); }

// Whether the routing graph lists two fan-ins or more for element `gid`.
bool is_mux(const DYGR_ROUTE_INFO* route_info, unsigned int gid) { return route_info->count_fanins_up_to(gid, 2) == 2; }

// The element ids a walk has seen: open addressing over a power-of-two
// table, grown fourfold at half full (fewer re-inserts, at most eight slots
// an id); the id of all ones, the empty slot's mark, is kept aside. Ids are
// hashed in runs of 16: the run's place is the top bits of a 64-bit
// multiplicative hash of id / 16 (element ids of a grid step by powers of
// two, and low bits would pile them onto a few places), and an id sits at
// its offset in the run, so the elements of one block, which have near ids,
// share a cache line or two.
class SEEN_IDS {
  public:
    // Whether `id` is new (and now seen).
    bool insert(unsigned int id) {
        if (id == k_empty) return !std::exchange(m_has_empty_id, true);
        if (2 * (m_count + 1) > m_slots.size()) grow();
        if (insert_into(m_slots, id)) {
            ++m_count;
            return true;
        }
        return false;
    }

  private:
    static constexpr unsigned int k_empty = ~0u;
    static constexpr int k_run_bits = 4;  // the smallest table has 64 runs
    static constexpr unsigned int k_run_mask = (1u << k_run_bits) - 1;
    static bool insert_into(std::vector<unsigned int>& slots, unsigned int id) {
        const std::size_t mask = slots.size() - 1;
        const int shift = 64 - (std::countr_zero(slots.size()) - k_run_bits);
        const auto run = static_cast<std::size_t>((std::uint64_t{id >> k_run_bits} * 0x9E3779B97F4A7C15ull) >> shift);
        for (std::size_t i = (run << k_run_bits) | (id & k_run_mask);; i = (i + 1) & mask) {
            if (slots[i] == id) return false;
            if (slots[i] == k_empty) {
                slots[i] = id;
                return true;
            }
        }
    }
    void grow() {
        std::vector<unsigned int> bigger(m_slots.empty() ? 1024 : 4 * m_slots.size(), k_empty);
        for (const unsigned int id : m_slots) {
            if (id != k_empty) insert_into(bigger, id);
        }
        m_slots.swap(bigger);
    }
    std::vector<unsigned int> m_slots;
    std::size_t m_count = 0;
    bool m_has_empty_id = false;
};

// Breadth first over `root` and its descendants, a parent before its children.
template <typename ACTION>
void for_each_instance(DBCM_INSTANCE& root, ACTION&& action) {
    if (!root.is_valid() || root.get_chip()->get_device()->get_tree()->get_child_ids(root.get_id()).empty()) {
        DBCM_INSTANCE only = root;  // no descendants: no queue
        action(only);
        return;
    }
    std::deque<DBCM_INSTANCE> queue{root};
    while (!queue.empty()) {
        DBCM_INSTANCE bcm_instance = queue.front();
        queue.pop_front();
        if (bcm_instance.is_valid()) {
            const DBCM_TREE* tree = bcm_instance.get_chip()->get_device()->get_tree();
            for (const std::int32_t child : tree->get_child_ids(bcm_instance.get_id())) {
                const KSYM name = tree->get_symbol(child).get_symbol();
                U2B2_CLK_CHECK(bcm_instance.has_child_instance(name), "bcm_instance.has_child_instance(itr->first)");
                queue.push_back(bcm_instance.get_child_instance(name));
            }
        }
        action(bcm_instance);
    }
}

// Calls fn(c) for every view child c of `node`, in the view's order. A
// routing-element node's children are its store children (skip view) that
// the view's edge test accepts, so each edge is tested once; any other node
// goes through the view's own navigation.
template <typename FN>
void for_each_view_child(const CLK_BCM_TRANSLATOR::VIEW& view, int node, FN&& fn) {
    if (!view.is_routing_element(node)) {
        for (int child = view.get_first_child(node); child != KGL::INVALID_ID; child = view.get_next_sibling(child)) {
            fn(child);
        }
        return;
    }
    const CDB_RE_ROUTING& routing = view.get_routing();
    const CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED& pred = view.get_predicate();
    const CDB_RE_ROUTING_HIPI_SKIP skip;
    for (int child = routing.get_first_child(node, skip); child != KGL::INVALID_ID;
         child = routing.get_next_sibling(child, skip)) {
        if (pred(routing, node, child)) fn(child);
    }
}

// What populate_queue does, over any form of BCM info: push(child, info)
// queues a node, leave(info) steps out of one block level for an atom's
// output port (the check of the parent instance included).
template <typename INFO, typename PUSH, typename LEAVE>
void populate(int node, unsigned int block, INFO& info, const CLK_BCM_TRANSLATOR::VIEW& view,
              const std::unordered_map<unsigned int, unsigned int>& atoms,
              const std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE>& cache, U2B2_CONFIG* config,
              const DYGR_ROUTE_INFO* route_info, PUSH&& push, LEAVE&& leave) {
    bool leaf = true;
    for_each_view_child(view, node, [&](int child) {
        leaf = false;
        push(child, info);
    });
    if (!leaf) return;
    const auto located = atoms.find(block);
    if (located == atoms.end()) return;
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* netlist = config->get_netlist_abstraction();
    U2B2_CLK_CHECK(netlist != nullptr, "atom_netlist");
    const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> atom_node = netlist->get_node(located->second);
    const CDB_ATOM_NODE* atom = atom_node->get_atom();
    U2B2_CLK_CHECK(atom != nullptr, "atom");
    for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
        if (oterm == nullptr) continue;
        const DEV_GLOBAL_ID gid =
            route_info->get_oport_gid(static_cast<std::int32_t>(block), oterm->get_port_type(),
                                      static_cast<std::uint16_t>(static_cast<std::int16_t>(oterm->get_port_index())));
        if (gid == DEV_ILLEGAL_GLOBAL_ID) continue;
        U2B2_CLK_CHECK(CLK_TRANSLATOR_UTILS::get_port_type(gid, route_info) == k_output_port,
                       "port_type == BLC_PORT_TYPE::BLC_PORT_TYPE_OUT");
        if (!route_info->is_blc_element(gid)) leave(info);
        const int id = cache != nullptr ? cache->get_cdb_re_routing_id(gid) : -1;
        if (id != -1) push(id, info);
    }
}

// The walk's queued BCM info: the level count and the slot of the current
// instance in INSTANCE_SLOTS, so a queued node costs 16 bytes and no copy
// of a handle.
struct WALK_ITEM {
    int from;
    int node;
    int depth;
    std::uint32_t slot;
};

// The walk's queue: first in, first out over one power-of-two ring that
// doubles when full, so queuing costs no allocation per block of items.
class WALK_FIFO {
  public:
    bool empty() const { return m_head == m_tail; }
    void push(const WALK_ITEM& item) {
        if (m_tail - m_head == m_ring.size()) grow();
        m_ring[m_tail++ & (m_ring.size() - 1)] = item;
    }
    WALK_ITEM pop() { return m_ring[m_head++ & (m_ring.size() - 1)]; }

  private:
    void grow() {
        std::vector<WALK_ITEM> bigger(m_ring.empty() ? 1024 : 2 * m_ring.size());
        for (std::size_t i = m_head; i != m_tail; ++i) bigger[i - m_head] = m_ring[i & (m_ring.size() - 1)];
        m_tail -= m_head;
        m_head = 0;
        m_ring.swap(bigger);
    }
    std::vector<WALK_ITEM> m_ring;
    std::size_t m_head = 0;
    std::size_t m_tail = 0;
};

// The instance handles a walk is in: slot 0 is the top instance as given;
// every other handle, a parent or child reached from it, is kept once by
// instance id (a chip's handle of an id is always the same).
//
// Each slot also remembers whether the walk has powered its instance up,
// or its instance and every descendant. The walk only adds values (the
// power pass writes where none is set, a mux select overwrites one), so a
// second power-up of the same instance finds each attribute it would write
// set, or its value not accepted, and changes nothing: it is left out.
class INSTANCE_SLOTS {
  public:
    explicit INSTANCE_SLOTS(const DBCM_INSTANCE& top) : m_handles{top}, m_powered{0} {}
    DBCM_INSTANCE& operator[](std::uint32_t slot) { return m_handles[slot]; }
    std::uint32_t slot_of(DBCM_INSTANCE&& handle) {
        const auto [it, fresh] = m_by_id.try_emplace(handle.get_id(), static_cast<std::uint32_t>(m_handles.size()));
        if (fresh) {
            m_handles.push_back(std::move(handle));
            m_powered.push_back(0);
        }
        return it->second;
    }
    // CLK_BCM_TRANSLATOR::set_bcm_power(up) of the slot's instance, once.
    void power_up(std::uint32_t slot, const CLK_BCM_TRANSLATOR::POWER_TABLE& power) {
        if ((m_powered[slot] & k_instance) != 0) return;
        CLK_BCM_TRANSLATOR::set_bcm_power(m_handles[slot], power, true);
        m_powered[slot] |= k_instance;
    }
    // CLK_BCM_TRANSLATOR::set_power_settings_for_bcms(up) of the slot's instance, once.
    void power_up_with_descendants(std::uint32_t slot, const CLK_BCM_TRANSLATOR::POWER_TABLE& power) {
        if ((m_powered[slot] & k_descendants) != 0) return;
        CLK_BCM_TRANSLATOR::set_power_settings_for_bcms(m_handles[slot], power, true);
        m_powered[slot] |= k_instance | k_descendants;
    }

  private:
    static constexpr std::uint8_t k_instance = 1;
    static constexpr std::uint8_t k_descendants = 2;
    std::deque<DBCM_INSTANCE> m_handles;  // stable references
    std::vector<std::uint8_t> m_powered;  // by slot
    std::unordered_map<std::int32_t, std::uint32_t> m_by_id;
};

}  // namespace

void CLK_BCM_TRANSLATOR::translate_muxes(U2B2_CONFIG* config, DBCM_CHIP* /*chip*/, VIEW view,
                                         const std::vector<int>& roots, DBCM_INSTANCE& top,
                                         const std::unordered_set<unsigned int>& skip,
                                         const CLK_BCM_SETTINGS_CONFIG::MUX_INPUT_TO_BCM_SETTINGS_MAP& muxes,
                                         const POWER_TABLE& power,
                                         const std::unordered_map<unsigned int, unsigned int>& atoms,
                                         std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE> cache,
                                         const DYGR_ROUTE_INFO* route_info, const DYGR_PLACE_INFO* place_info) {
    const CDB_RE_ROUTING& routing = view.get_routing();
    INSTANCE_SLOTS instances(top);
    WALK_FIFO queue;
    SEEN_IDS visited;
    for (const int root : roots) queue.push({root, root, 0, 0});
    while (!queue.empty()) {
        const WALK_ITEM item = queue.pop();
        const auto id = static_cast<unsigned int>(routing.get_payload(item.node).m_id);
        if (!visited.insert(id)) continue;
        const DEV_GLOBAL_ID block = route_info->get_blc_place_block_gid(id);
        const int port_type = CLK_TRANSLATOR_UTILS::get_port_type(id, route_info);
        const bool node_is_mux = is_mux(route_info, dygr_make_gid_from_router_id(dygr_get_router_id_from_gid(id)));
        const bool is_input_port = port_type == k_input_port;
        U2B2_CLK_CHECK(!(is_input_port && node_is_mux), "!(is_input_port && node_is_mux)");
        int depth = item.depth;
        std::uint32_t slot = item.slot;
        if (is_input_port) {
            if (!route_info->is_blc_element(id)) {
                const KSYM child = bcm_name(CLK_TRANSLATOR_UTILS::get_instance_name(block, place_info));
                DBCM_INSTANCE entered = instances[slot].get_child_instance(child);
                if (entered.is_valid()) {
                    slot = instances.slot_of(std::move(entered));
                } else {
                    ++depth;
                }
            }
            instances.power_up(slot, power);
        } else {
            if (node_is_mux && skip.count(id) == 0) {
                const auto driver = static_cast<unsigned int>(routing.get_payload(item.from).m_id) | 0x80000000u;
                configure_mux(instances[slot], driver, muxes, route_info);
                instances.power_up_with_descendants(slot, power);
            }
            if (port_type == k_output_port && !route_info->is_blc_element(id)) {
                if (depth > 0) {
                    --depth;
                } else {
                    DBCM_INSTANCE parent = instances[slot].get_parent_instance();
                    U2B2_CLK_CHECK(parent.is_valid(), "curr_bcm_info.second.is_valid()");
                    slot = instances.slot_of(std::move(parent));
                }
            }
        }
        std::pair<int, std::uint32_t> info(depth, slot);
        populate(
            item.node, block, info, view, atoms, cache, config, route_info,
            [&](int child, const std::pair<int, std::uint32_t>& at) {
                queue.push({item.node, child, at.first, at.second});
            },
            [&](std::pair<int, std::uint32_t>& at) {
                if (at.first > 0) {
                    --at.first;
                    return;
                }
                DBCM_INSTANCE parent = instances[at.second].get_parent_instance();
                U2B2_CLK_CHECK(parent.is_valid(), "bcm_info.second.is_valid()");
                at.second = instances.slot_of(std::move(parent));
            });
    }
}

void CLK_BCM_TRANSLATOR::populate_queue(WALK_QUEUE& queue, int node, unsigned int block, BCM_INFO info,
                                        const VIEW& view, const std::unordered_map<unsigned int, unsigned int>& atoms,
                                        const std::shared_ptr<const U2B2_RE_TO_TREE_ID_CACHE>& cache,
                                        U2B2_CONFIG* config, const DYGR_ROUTE_INFO* route_info) {
    populate(
        node, block, info, view, atoms, cache, config, route_info,
        [&](int child, const BCM_INFO& at) { queue.emplace(node, child, at); },
        [](BCM_INFO& at) {
            if (at.first > 0) {
                --at.first;
                return;
            }
            at.second = at.second.get_parent_instance();
            U2B2_CLK_CHECK(at.second.is_valid(), "bcm_info.second.is_valid()");
        });
}

void CLK_BCM_TRANSLATOR::configure_mux(DBCM_INSTANCE& mux, unsigned int driver,
                                       const CLK_BCM_SETTINGS_CONFIG::MUX_INPUT_TO_BCM_SETTINGS_MAP& muxes,
                                       const DYGR_ROUTE_INFO* route_info) {
    const std::string* input_port_re_name = nullptr;
    if (!route_info->get_blc_identifiers_of(driver, nullptr, nullptr, &input_port_re_name)) {
        // No identifiers: the checks say why.
        const DYGR_ROUTE_ELEMENT* re = route_info->get_route_element(driver);
        U2B2_CLK_CHECK(re != nullptr, "re");
        DEV_ELEMENT_ENUM input_port_blc_block{};
        BLC_PORT_TYPE input_port_re_dir = BLC_PORT_TYPE_UNKNOWN;
        std::string name;
        U2B2_CLK_CHECK(
            route_info->get_blc_identifiers(re->get_element_enum(), re->get_index(), &input_port_blc_block,
                                            &input_port_re_dir, &name),
            "route_info->get_blc_identifiers(input_port_re_type, input_port_re_index, &input_port_blc_block, "
            "&input_port_re_dir, &input_port_re_name)");
    }
    U2B2_CLK_CHECK(mux.is_valid(), "intent");
    const KSYM type = mux.get_chip()->get_device()->get_tree()->get_type(mux.get_id()).get_symbol();
    const auto itr_mux_select = muxes.mux_select_attribute.find(type);
    U2B2_CLK_CHECK(itr_mux_select != muxes.mux_select_attribute.end(),
                   "itr_mux_select != bcm_settings_map.mux_select_attribute.end()");
    const auto in_to_mux_itr = muxes.input_to_mux_select_settings.find(type);
    U2B2_CLK_CHECK(in_to_mux_itr != muxes.input_to_mux_select_settings.end(),
                   "in_to_mux_itr != bcm_settings_map.input_to_mux_select_settings.end()");
    const auto in_to_setting_itr = in_to_mux_itr->second.find(*input_port_re_name);
    U2B2_CLK_CHECK(in_to_setting_itr != in_to_mux_itr->second.end(),
                   "in_to_setting_itr != input_to_attribute_value_map.end()");
    mux.set_symbol(itr_mux_select->second, in_to_setting_itr->second);
}

void CLK_BCM_TRANSLATOR::set_bcm_power(DBCM_INSTANCE& instance, const POWER_TABLE& power, bool power_up) {
    U2B2_CLK_CHECK(instance.get_intent() != nullptr, "intent");
    for (const CLK_BCM_SETTINGS_CONFIG::BCM_POWER_SETTING& row : power) {
        const DBCM_ATTRIBUTE_DEFINITION* definition =
            instance.get_intent()->get_attribute_definition(row.attribute.get_symbol());
        if (definition == nullptr || !definition->is_custom()) continue;
        instance.set_symbol_if_valid_and_missing(row.attribute.get_symbol(),
                                                 (power_up ? row.power_up_value : row.power_down_value).get_symbol());
    }
}

void CLK_BCM_TRANSLATOR::set_power_settings_for_bcms(DBCM_INSTANCE& root, const POWER_TABLE& power, bool power_up) {
    for_each_instance(root, [&](DBCM_INSTANCE& instance) { set_bcm_power(instance, power, power_up); });
}

void CLK_BCM_TRANSLATOR::initialize_bcm_settings(DBCM_INSTANCE& root, bool overwrite) {
    for_each_instance(root, [&](DBCM_INSTANCE& instance) { instance.populate_with_default_values(overwrite); });
}

void CLK_BCM_TRANSLATOR::get_blc_bcm_pairs_of_interests(PAIRS& pairs, unsigned int gid, DBCM_INSTANCE instance,
                                                        const std::unordered_set<DEV_ELEMENT_ENUM>& kinds,
                                                        const DYGR_PLACE_HIERARCHY* hier_info,
                                                        const DYGR_PLACE_INFO* place_info) {
    std::deque<std::pair<unsigned int, DBCM_INSTANCE>> queue{{gid, instance}};
    while (!queue.empty()) {
        const auto [g, j] = queue.front();
        queue.pop_front();
        const DYGR_PLACE_BLOCK* block = place_info->get_place_block(g);
        U2B2_CLK_CHECK(block != nullptr, "place_block");
        if (kinds.count(block->get_element_enum()) != 0) pairs[block->get_element_enum()].emplace_back(g, j);
        for (DEV_GLOBAL_ID h = hier_info->get_first_child_block(g); h != DEV_ILLEGAL_GLOBAL_ID;
             h = hier_info->get_next_sibling_block(h)) {
            const KSYM child = bcm_name(CLK_TRANSLATOR_UTILS::get_instance_name(h, place_info));
            if (j.has_child_instance(child)) queue.emplace_back(h, j.get_child_instance(child));
        }
    }
}
