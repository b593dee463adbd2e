// The pins, ports and instances of a timing netlist: registration for
// timing, traversal rules, and the lookups between names, ids and records of
// the common model (those that need no netlist are operations of
// DCALC_TIMING_MODULES_INTERFACE).
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules_interface.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/msg/msg_vdebug_impl.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Common way from the interface to the model for the lookups below. The model pointer is
// dereferenced directly, so it must be set before any of them is called.
const DCALC_TIMING_MODULES& model_of(const DCALC_TIMING_MODULES_INTERFACE& modules) {
    return *modules.m_timing_modules;
}

}  // namespace

// ================================================================ model lookups
KSYM DCALC_TIMING_MODULES_INTERFACE::get_ip_type() const {
    return KSYM::use(bcm_namespace(), model_of(*this).get_sw_atom_type());
}

bool DCALC_TIMING_MODULES_INTERFACE::has_bcm_trait(DCALC_TRAIT_ENUM trait) const {
    return model_of(*this).get_bcm_traits().has_trait(trait);
}

DCALC_INSTANCE_ID DCALC_TIMING_MODULES_INTERFACE::get_top_level_instance_id() const {
    return model_of(*this).get_top_level_instance_id();
}

DCALC_PORT_ID DCALC_TIMING_MODULES_INTERFACE::get_dcalc_port_id(const std::string& name) const {
    return model_of(*this).get_pin_inst_id_if_exists(name);
}

std::string DCALC_TIMING_MODULES_INTERFACE::get_dcalc_port_name(const DCALC_PORT_ID& port) const {
    return model_of(*this).get_pin_inst_str(port);
}

DCALC_INSTANCE_ID DCALC_TIMING_MODULES_INTERFACE::get_dcalc_instance_id(const char* name) const {
    // A null name and a name the database does not know (a negative id) both give the default,
    // invalid id, so callers test is_valid() instead of handling an error.
    if (name == nullptr) return DCALC_INSTANCE_ID();
    const int id = model_of(*this).get_instance_name_db().get_id(name);
    return id < 0 ? DCALC_INSTANCE_ID() : DCALC_INSTANCE_ID(id);
}

const char* DCALC_TIMING_MODULES_INTERFACE::get_dcalc_instance_name(const DCALC_INSTANCE_ID& instance) const {
    const DCALC_TIMING_STRING_DATABASE& names = model_of(*this).get_instance_name_db();
    // Unlike the lookup by name, an unknown id is a failure here and not an empty answer: callers
    // must pass an id that came from this model.
    if (!names.has_id(instance.get_id_in_str_db())) {
        DCALC_FAIL("m_instance_name_db.has_id(id.get_id_in_str_db())");
    }
    return names.get_string(instance.get_id_in_str_db()).c_str();
}

bool DCALC_TIMING_MODULES_INTERFACE::shares_same_net(const DCALC_PORT_ID& a, const DCALC_PORT_ID& b) const {
    const DCALC_TIMING_MODULES& model = model_of(*this);
    // Plain equality of the two net ids, with no id treated as special. Both ports must be valid,
    // since their pin records are read without a test; is_inout_cycle_pin relies on this
    // comparison.
    return model.get_pin_instance(a)->m_net_id == model.get_pin_instance(b)->m_net_id;
}

float DCALC_TIMING_MODULES_INTERFACE::get_dir_derate(DCALC_INSTANCE_ID instance) const {
    return model_of(*this).get_instance(instance)->m_dir_derate;
}

bool DCALC_TIMING_MODULES_INTERFACE::is_preserve_node(const DCALC_PORT_ID& port) const {
    // This and the next four predicates differ just in the special-port kind they ask the model
    // about. A port name must be fetched with the getter that uses the same kind, for instance
    // is_retimer_node with get_user_visible_retimer_port_name.
    return model_of(*this).check_node_type_matches(port, DCALC_SPECIAL_PORT_PRESERVE);
}

bool DCALC_TIMING_MODULES_INTERFACE::is_dont_touch_node(const DCALC_PORT_ID& port) const {
    return model_of(*this).check_node_type_matches(port, DCALC_SPECIAL_PORT_DONT_TOUCH);
}

bool DCALC_TIMING_MODULES_INTERFACE::is_retimer_node(const DCALC_PORT_ID& port) const {
    return model_of(*this).check_node_type_matches(port, DCALC_SPECIAL_PORT_RETIMER);
}

bool DCALC_TIMING_MODULES_INTERFACE::is_clock_pulse_port(const DCALC_PORT_ID& port) const {
    return model_of(*this).check_node_type_matches(port, DCALC_SPECIAL_PORT_PULSE_PORT);
}

bool DCALC_TIMING_MODULES_INTERFACE::is_carry_skip_node(const DCALC_PORT_ID& port) const {
    return model_of(*this).check_node_type_matches(port, DCALC_SPECIAL_PORT_CARRY_SKIP);
}

std::string DCALC_TIMING_MODULES_INTERFACE::get_user_visible_port_name_for_preserve_port(
    const DCALC_PORT_ID& port) const {
    return model_of(*this).get_user_visible_port_name(port, DCALC_SPECIAL_PORT_PRESERVE);
}

std::string DCALC_TIMING_MODULES_INTERFACE::get_user_visible_port_name(const DCALC_PORT_ID& port) const {
    // The getter with the general name works on the don't-touch kind, so it pairs with
    // is_dont_touch_node; preserve, retimer and pulse ports have getters of their own.
    return model_of(*this).get_user_visible_port_name(port, DCALC_SPECIAL_PORT_DONT_TOUCH);
}

std::string DCALC_TIMING_MODULES_INTERFACE::get_user_visible_retimer_port_name(const DCALC_PORT_ID& port) const {
    return model_of(*this).get_user_visible_port_name(port, DCALC_SPECIAL_PORT_RETIMER);
}

std::string DCALC_TIMING_MODULES_INTERFACE::get_neighbour_pulse_port_name(const DCALC_PORT_ID& port) const {
    return model_of(*this).get_user_visible_port_name(port, DCALC_SPECIAL_PORT_PULSE_PORT);
}

bool DCALC_TIMING_MODULES_INTERFACE::has_any_retimer_nodes() const { return model_of(*this).has_any_retimer_nodes(); }

DCALC_CARRY_SKIP_TYPE_ENUM DCALC_TIMING_MODULES_INTERFACE::get_carry_skip_type(const DCALC_PORT_ID& port) const {
    // The cast does no range check, so the values the model stores must agree with the
    // enumerators.
    return static_cast<DCALC_CARRY_SKIP_TYPE_ENUM>(model_of(*this).get_carry_skip_type(port));
}

std::vector<DCALC_PORT_ID> DCALC_TIMING_MODULES_INTERFACE::get_all_preserve_port_ids() const {
    return model_of(*this).get_all_preserve_port_ids();
}

// Walks the fanout edges of `from` in the full graph and, for each cell edge that ends at `to`,
// lets the module append the attribute sets that enable it. Parallel edges between the two pins
// each add their sets. Results are appended: `out` is not cleared first.
void DCALC_TIMING_MODULES_INTERFACE::find_attributes_to_enable_timing_arc(
    const DCALC_PORT_ID& from, const DCALC_PORT_ID& to, std::vector<std::vector<ATTRIBUTE_SETTING>>& out) const {
    // Must come before the graph walk, which uses the ids as indices. `out` is left as the caller
    // passed it.
    if (!from.is_valid() || !to.is_valid()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "find_attributes_to_enable_timing_arc: Pin not found: %s", "");
        return;
    }
    const DCALC_TIMING_MODULES& model = model_of(*this);
    const DCALC_TIMING_MODULES::FULL_GRAPH& graph = model.get_full_graph();
    const DCALC_TIMING_PIN_HANDLE* source = model.get_pin_instance(from);
    // Fanout edges form a linked list: m_first_fanout-style heads are indexed by node, the
    // successors by edge, and NO_ID ends the chain. The pin's instance id serves as its node
    // number.
    for (int e = graph.get_first_fanout()[source->m_pin_inst_id.get_int_data()].m_fanout;
         e != DCALC_TIMING_MODULES::FULL_GRAPH::NO_ID; e = graph.get_next_fanout()[e].m_fanout) {
        const auto& edge = graph.get_edges()[static_cast<std::size_t>(e)];
        if (edge.m_target != to.get_int_data()) continue;
        const DCALC_TIMING_EDGE_RELATIVE_HANDLE& handle = edge.m_data;
        if (handle.m_edge_id == -1) continue;  // a wire edge needs no setting
        // The module appends to `out`, so the old size marks where this edge's sets begin. With 2
        // sets present and 3 added, the loop below visits indices 2 to 4.
        const std::size_t first_new = out.size();
        model.get_instance(handle.m_instance)
            ->get_module()
            ->get_timing_arcs()
            .find_attributes_to_enable_timing_arc(handle.m_edge_id, out);
        // The sets come from the module, which its instances have in common, so the instance has
        // to be filled in here. Starting at first_new keeps the ids already given to sets of
        // earlier edges, or put there by the caller.
        for (std::size_t i = first_new; i < out.size(); ++i) {
            for (ATTRIBUTE_SETTING& setting : out[i]) setting.m_instance_id = handle.m_instance.get_int_data();
        }
    }
    // Looks at the whole vector, so sets that the caller had passed in also suppress the message.
    if (out.empty()) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "find_attributes_to_enable_timing_arc: No attributes to enable arc %s -> %s",
                        get_dcalc_port_name(from).c_str(), get_dcalc_port_name(to).c_str());
    }
}

// ================================================================ registration
std::uint32_t DCALC_TIMING_NETLIST_IMPL::CLOCK_DATA_OPS::hash(const std::pair<int, int>& pair) noexcept {
    // Mixes the two ints in order, so (1, 2) and (2, 1) go through different sums. The arithmetic
    // is unsigned on purpose: negative ids convert and overflow wraps around, both well defined.
    // For (0, 0), x is 0x9E3779B9, so even zero ids give a spread-out value.
    const std::uint32_t a = static_cast<std::uint32_t>(pair.first);
    const std::uint32_t b = static_cast<std::uint32_t>(pair.second);
    const std::uint32_t x = a + 0x9E3779B9u;
    return ((x >> 2) + (b + (x << 6) + 0x9E3779B9u)) ^ x;
}

bool DCALC_TIMING_NETLIST_IMPL::register_pin(const DCALC_PORT_ID& port, DCALC_PORT_DIRECTION direction) {
    if (!port.is_valid()) return false;
    // Directions add up: the first registration creates the entry, and a later one is combined
    // with it by |= instead of replacing it. The traversal rules below read the combined
    // direction.
    m_registered_pins[port] |= direction;
    return true;
}

// Scans the dense id range 0 to count - 1 and registers the top-level io pins as inout. Entries
// made earlier stay, so this can be combined with register_all_logical_ports in either order.
void DCALC_TIMING_NETLIST_IMPL::register_all_pins() {
    const int count = m_timing_modules->get_num_pin_instances();
    for (int i = 0; i < count; ++i) {
        const DCALC_TIMING_PIN_HANDLE* pin = m_timing_modules->get_pin_instance(DCALC_PORT_ID(i));
        if (pin->is_top_level_io_pin(m_timing_modules)) register_pin(pin->m_pin_inst_id, DCALC_INOUT);
    }
}

void DCALC_TIMING_NETLIST_IMPL::register_all_logical_ports() {
    const int count = m_timing_modules->get_num_pin_instances();
    for (int i = 0; i < count; ++i) {
        const DCALC_TIMING_PIN_HANDLE* pin = m_timing_modules->get_pin_instance(DCALC_PORT_ID(i));
        // Once registered, such a pin counts as a logical port in is_logical_port even when
        // m_split_arcs_at_logical_ports is off.
        if (pin->m_logical) register_pin(pin->m_pin_inst_id, DCALC_INOUT);
    }
}

bool DCALC_TIMING_NETLIST_IMPL::unregister_clock_pin(const DCALC_PORT_ID& port) {
    if (!port.is_valid()) return false;
    // The port goes into a set of its own and m_registered_pins stays unchanged, so
    // is_logical_port and the traversal rules answer as before.
    m_clock_pins.insert(port);
    return true;
}

bool DCALC_TIMING_NETLIST_IMPL::unregister_clock_data(const DCALC_PORT_ID& clock, const DCALC_PORT_ID& data) {
    if (!clock.is_valid() || !data.is_valid()) return false;
    // The pair is ordered, clock first and data second; a lookup has to build its key in the same
    // order to find it.
    m_clock_data_pairs.insert({clock.get_int_data(), data.get_int_data()});
    return true;
}

// A port added here can become a logical port through the last test of is_logical_port, without
// being registered.
void DCALC_TIMING_NETLIST_IMPL::add_power_port(DCALC_PORT_ID& port) { m_power_ports.insert(port); }

bool DCALC_TIMING_NETLIST_IMPL::is_power_port(const DCALC_PORT_ID& port) const { return m_power_ports.exists(port); }

// ================================================================ traversal and classification
bool DCALC_TIMING_NETLIST_IMPL::is_logical_port(const DCALC_PORT_ID& port) const {
    // Registration wins over the other tests and is checked first, for any id. After it come
    // observable ports, then the split flag, then the power ports.
    if (m_registered_pins.contains(port)) return true;
    if (port.is_valid()) {
        if (m_timing_modules->is_observable_port(port)) return true;
        // With the flag on, the pin's own m_logical mark is final and the power ports are not
        // consulted. For example, an unregistered, unobservable power port whose m_logical is
        // false gives false with the flag on and true with it off.
        if (m_split_arcs_at_logical_ports) return m_timing_modules->get_pin_instance(port)->m_logical;
    } else if (m_split_arcs_at_logical_ports) {
        // An invalid id has no pin record to ask for m_logical, so with the flag on the answer is
        // settled here.
        return false;
    }
    return is_power_port(port);
}

bool DCALC_TIMING_NETLIST_IMPL::can_traverse_fanin_pin(DCALC_PORT_ID port) const {
    const auto it = m_registered_pins.find(port);
    // Unregistered pins do not restrict the walk; the rules below apply to registered ones.
    if (it == m_registered_pins.end()) return true;
    if (it->second.is_input()) return true;
    // A registered pin without the input direction does not stop the walk by itself. It does so
    // when it merely bounces back to its neighbour on the same net, where going on would return to
    // the pin just left.
    return !is_inout_cycle_pin(port);
}

bool DCALC_TIMING_NETLIST_IMPL::can_traverse_fanout_pin(DCALC_PORT_ID port) const {
    const auto it = m_registered_pins.find(port);
    if (it == m_registered_pins.end()) return true;
    // Mirror of the fanin rule, with the output direction as the free pass.
    if (it->second.is_output()) return true;
    // Tested before the cycle check, so with this flag set a registered pin without the output
    // direction blocks the forward walk whatever its edges look like. The fanin walk does not
    // consult the flag.
    if (m_disable_traversal_through_input_pins) return false;
    return !is_inout_cycle_pin(port);
}

// Recognizes a two-pin loop: the pin has exactly one incoming and one outgoing edge, both to the
// same neighbour, and the two share a net. With edges 3 -> 7 and 7 -> 3 on one net, pin 7
// qualifies; a further edge 7 -> 9 makes the answer false.
bool DCALC_TIMING_NETLIST_IMPL::is_inout_cycle_pin(DCALC_PORT_ID port) const {
    const DCALC_TIMING_MODULES::FULL_GRAPH& graph = m_timing_modules->get_full_graph();
    const int node = m_timing_modules->get_pin_instance(port)->m_pin_inst_id.get_int_data();
    // The graph can have fewer node slots than there are pins. A pin beyond them has no edges, and
    // the test keeps the index below in range.
    if (node >= graph.get_num_node_slots()) return false;
    constexpr int NO_ID = DCALC_TIMING_MODULES::FULL_GRAPH::NO_ID;
    const int fanin = graph.get_first_fanout()[node].m_fanin;
    const int fanout = graph.get_first_fanout()[node].m_fanout;
    // Must precede the next test, which uses both edge ids as indices; NO_ID is not an edge.
    if (fanin == NO_ID || fanout == NO_ID) return false;
    // A successor in either list means a second edge in that direction, so the pin leads somewhere
    // besides its neighbour.
    if (graph.get_next_fanout()[fanin].m_fanin != NO_ID || graph.get_next_fanout()[fanout].m_fanout != NO_ID) {
        return false;
    }
    const int other = graph.get_edges()[static_cast<std::size_t>(fanin)].m_source;
    if (graph.get_edges()[static_cast<std::size_t>(fanout)].m_target != other) return false;
    // Opposite edges alone are not enough, since they could also run through cells; the common net
    // tells the two cases apart.
    return shares_same_net(DCALC_PORT_ID(other), port);
}

bool DCALC_TIMING_NETLIST_IMPL::is_top_level_io_pin(DCALC_PORT_ID port) const {
    return m_timing_modules->get_pin_instance(port)->is_top_level_io_pin(m_timing_modules);
}

// ================================================================ netlist lookups
DCALC_PORT_ID DCALC_TIMING_NETLIST_IMPL::get_pin_id(const char* name) const {
    return m_timing_modules->get_pin_inst_id(name);
}

std::string DCALC_TIMING_NETLIST_IMPL::get_pin_inst_str(DCALC_PORT_ID port) const {
    return m_timing_modules->get_pin_inst_str(port);
}

std::string DCALC_TIMING_NETLIST_IMPL::get_pin_id_str(DCALC_TIMING_PIN_ID pin) const {
    return m_timing_modules->get_pin_id_str(pin);
}

void DCALC_TIMING_NETLIST_IMPL::get_debug_port_name(std::string& out, DCALC_PORT_ID port) const {
    // An invalid id is a caller's error even for debug output; the name is looked up after the
    // check.
    DCALC_CHECK(port.is_valid(), "port.is_valid()");
    out = m_timing_modules->get_pin_inst_str(port);
}

const DCALC_TIMING_STRING_DATABASE& DCALC_TIMING_NETLIST_IMPL::get_string_database() const {
    return m_timing_modules->get_string_database();
}

int DCALC_TIMING_NETLIST_IMPL::get_str_id(const char* text) const {
    // Null maps to -1, which keeps a null pointer away from the model's lookup by text. The edge
    // queries pass the result on as a pin id.
    return text == nullptr ? -1 : m_timing_modules->get_str_id(text);
}

const char* DCALC_TIMING_NETLIST_IMPL::get_instance_str(DCALC_INSTANCE_ID instance) const {
    return get_dcalc_instance_name(instance);
}

DCALC_INSTANCE_ID DCALC_TIMING_NETLIST_IMPL::get_instance_id(const char* name) const {
    return get_dcalc_instance_id(name);
}

bool DCALC_TIMING_NETLIST_IMPL::has_parent(DCALC_INSTANCE_ID instance) const {
    // The root of the hierarchy is known by its invalid parent id, so get_parent_id gives an
    // invalid id there; test with this method before climbing further.
    return get_instance(instance)->m_parent.is_valid();
}

DCALC_INSTANCE_ID DCALC_TIMING_NETLIST_IMPL::get_parent_id(DCALC_INSTANCE_ID instance) const {
    return get_instance(instance)->m_parent;
}

DCALC_TIMING_SUBINSTANCE_ID DCALC_TIMING_NETLIST_IMPL::get_relative_id(DCALC_INSTANCE_ID instance) const {
    return get_instance(instance)->m_child;
}

// Turns a module-relative child into an instance of the whole netlist. The module's table gives
// the child's offset and the record gives the id of its first child, so children must occupy
// consecutive ids: a first child of 40 and an offset of 2 give instance 42.
DCALC_INSTANCE_ID DCALC_TIMING_NETLIST_IMPL::get_child_id(DCALC_INSTANCE_ID instance,
                                                          DCALC_TIMING_SUBINSTANCE_ID sub) const {
    const DCALC_TIMING_BLOCK_INSTANCE* record = get_instance(instance);
    const auto& subs = record->get_module()->get_sub_instances();
    const auto it = subs.find(sub.get_int_data());
    // Both a missing entry and a negative offset mean there is no such child. Without the second
    // test, a negative offset would yield the id of some unrelated instance.
    if (it == subs.end() || it->second.first < 0) return DCALC_INSTANCE_ID();
    return DCALC_INSTANCE_ID(record->m_first_child.get_int_data() + it->second.first);
}

// Same scheme for pins: an instance's pins have consecutive ids starting at m_first_pin, so a
// first pin of 100 and an offset of 3 give port 103. A pin the module lacks gives an invalid port.
DCALC_PORT_ID DCALC_TIMING_NETLIST_IMPL::get_child_id(DCALC_INSTANCE_ID instance, DCALC_TIMING_PIN_ID pin) const {
    const DCALC_TIMING_BLOCK_INSTANCE* record = get_instance(instance);
    const auto& pins = record->get_module()->get_pin_table();
    const auto it = pins.find(pin.get_int_data());
    if (it == pins.end() || it->second.first < 0) return DCALC_PORT_ID();
    return DCALC_PORT_ID(record->m_first_pin.get_int_data() + it->second.first);
}

const DCALC_TIMING_BLOCK_INSTANCE* DCALC_TIMING_NETLIST_IMPL::get_instance(DCALC_INSTANCE_ID instance) const {
    return m_timing_modules->get_instance(instance);
}

const DCALC_TIMING_BLOCK_INFO* DCALC_TIMING_NETLIST_IMPL::get_module(DCALC_INSTANCE_ID instance) const {
    return get_instance(instance)->get_module();
}

const DCALC_TIMING_PIN_HANDLE* DCALC_TIMING_NETLIST_IMPL::get_pin_instance(DCALC_INSTANCE_ID instance,
                                                                           const DCALC_TIMING_EDGE_PIN_ID& pin) const {
    // An edge pin without a parent belongs to the instance itself; otherwise it is a pin of one of
    // its direct children, which then becomes the owner.
    DCALC_INSTANCE_ID owner = instance;
    if (pin.m_parent_inst.is_valid()) {
        owner = get_child_id(instance, pin.m_parent_inst);
        if (!owner.is_valid()) DCALC_FAIL("instance_exists(id)");
    }
    const DCALC_PORT_ID port = get_child_id(owner, pin.m_pin);
    // get_child_id reports a missing pin through an invalid port, so existence is tested before
    // the record is fetched.
    if (!m_timing_modules->pin_exists(port)) DCALC_FAIL("pin_exists(id)");
    return m_timing_modules->get_pin_instance(port);
}

const DCALC_TIMING_PIN_HANDLE* DCALC_TIMING_NETLIST_IMPL::get_pin_instance(const char* name) const {
    return m_timing_modules->get_pin_instance(get_pin_id(name));
}

const DCALC_TIMING_PIN_HANDLE* DCALC_TIMING_NETLIST_IMPL::get_pin_instance(DCALC_PORT_ID port) const {
    return m_timing_modules->get_pin_instance(port);
}

const KTL_SMALL_VECTOR<std::int32_t>& DCALC_TIMING_NETLIST_IMPL::get_endpoint_pins_connected_to_net(std::int32_t net,
                                                                                                    int icorner) const {
    // Here and in the next two accessors, icorner must lie between 0 and the number of corners
    // minus 1. A negative value would turn into a huge index through the cast.
    return m_corners[static_cast<std::size_t>(icorner)].m_per_corner_modules->get_endpoint_pins_connected_to_net(net);
}

const DCALC_TIMING_NET_MANAGER& DCALC_TIMING_NETLIST_IMPL::get_net_manager(int icorner) const {
    return m_corners[static_cast<std::size_t>(icorner)].m_per_corner_modules->m_net_manager;
}

const DCALC_TIMING_MODIFIER_COLLECTION* DCALC_TIMING_NETLIST_IMPL::get_modifiers(int icorner) const {
    const CORNER_PAIR* corner = m_corners[static_cast<std::size_t>(icorner)].m_corner;
    // Null stands for a corner without a corner record, so callers have to test the result.
    return corner == nullptr ? nullptr : corner->second.m_modifiers;
}

bool DCALC_TIMING_NETLIST_IMPL::common_model_is_shared() const {
    for (const CORNER_INFO& corner : m_corners) {
        // Compares pointers, not contents: an equal copy of the model in one corner makes the
        // answer false. A netlist without corners gives true.
        if (corner.m_per_corner_modules->get_timing_modules() != m_timing_modules) return false;
    }
    return true;
}

// ================================================================ attributes
KSYM DCALC_TIMING_NETLIST_IMPL::get_bcm_attribute(KSYM attribute, const DCALC_INSTANCE_ID& instance) const {
    if (!instance.is_valid()) return KSYM();
    // The module's table translates the attribute symbol into a position, and the instance's
    // configuration holds the value at that position. Instances of one module thus share the
    // numbering but not the values.
    const auto& table = get_module(instance)->get_timing_arcs().get_basic_hash();
    const auto it = table.find(attribute);
    if (it == table.end() || it->second < 0) return KSYM();
    const std::vector<KSYM>& settings = config_of(instance).m_symbol_settings;
    const auto index = static_cast<std::size_t>(it->second);
    // The settings may be shorter than the module's attribute list. The null symbol covers an
    // unknown attribute, one beyond the settings and one left unset, so the caller cannot tell
    // these apart.
    return index < settings.size() ? settings[index] : KSYM();
}

void DCALC_TIMING_NETLIST_IMPL::get_basic_attribute_values(DCALC_INSTANCE_ID instance,
                                                           std::vector<std::pair<KSYM, KSYM>>& out) const {
    const DCALC_TIMING_ARCS& arcs = get_module(instance)->get_timing_arcs();
    const std::vector<KSYM>& settings = config_of(instance).m_symbol_settings;
    // Position i joins the module's attribute name with the instance's value, and the loop stops
    // at the shorter list. Unset (null) values are skipped, and pairs are appended to what `out`
    // already holds.
    for (std::size_t i = 0; i < settings.size() && i < arcs.get_basic_attributes().size(); ++i) {
        if (!settings[i].is_null()) out.emplace_back(arcs.get_basic_attributes()[i].m_sym, settings[i]);
    }
}

void DCALC_TIMING_NETLIST_IMPL::get_bitvec_attribute_values(DCALC_INSTANCE_ID instance,
                                                            std::vector<std::pair<KSYM, std::uint64_t>>& out) const {
    const DCALC_TIMING_ARCS& arcs = get_module(instance)->get_timing_arcs();
    const std::vector<std::pair<std::uint64_t, bool>>& settings = config_of(instance).m_bitvec_settings;
    for (std::size_t i = 0; i < settings.size() && i < arcs.get_bitvec_attributes().size(); ++i) {
        // The bool says whether the value was set, because 0 is a legal bit vector: {0, true} is
        // reported, {5, false} is not.
        if (settings[i].second) out.emplace_back(arcs.get_bitvec_attributes()[i], settings[i].first);
    }
}

bool DCALC_TIMING_NETLIST_IMPL::has_molecule_scalings_for_instance(DCALC_INSTANCE_ID instance, int icorner) const {
    // Modifiers are kept per module and then per corner, so instances of the same module get the
    // same answer.
    const auto it = m_molecule_modifiers.find(get_module(instance)->get_id());
    // The end test has to stay first, because the size test reads through the iterator. A corner
    // out of range counts as having no scalings, unlike in get_modifiers, where it is the caller's
    // duty to avoid it.
    if (it == m_molecule_modifiers.end() || icorner < 0 || static_cast<std::size_t>(icorner) >= it->second.size()) {
        return false;
    }
    return !it->second[static_cast<std::size_t>(icorner)].m_all_modifiers.empty();
}

// Hands out a writable configuration although the method is const, so a caller can change an
// instance's settings through a const netlist.
DCALC_INSTANCE_CONFIG& DCALC_TIMING_NETLIST_IMPL::config_of(DCALC_INSTANCE_ID instance) const {
    const int i = instance.get_int_data();
    // Configurations are indexed by instance id, so m_instance_configs must already cover the
    // instance. The range tests come first and protect the index; the last one rejects ids within
    // the vector that the model does not know.
    if (i < 0 || static_cast<std::size_t>(i) >= m_instance_configs.size() ||
        !m_timing_modules->instance_exists(instance)) {
        DCALC_FAIL("instance_exists(id)");
    }
    return m_instance_configs[static_cast<std::size_t>(i)];
}
