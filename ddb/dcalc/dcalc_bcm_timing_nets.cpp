/*
 * Turns the parasitics of nets into RC networks and those networks into pi models and Elmore
 * delays. A wire builder collects named nodes, capacitors and resistors, merges with other
 * builders, and shorts loose pieces and left-out pins together along the netlist's wires, with a
 * union-find forest telling which nodes hang together. A net with finished details hands its
 * network to an IRICE circuit, cached per driver pin behind a mutex, and stores the solved values
 * in a template. The manager numbers the nets by tracing wire edges, routes resistors to builders
 * by net name, and lets nets with equal values share one template.
 */
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_bounds.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <functional>
#include <unordered_map>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "platform/irice/irice_circuit.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_nets"

namespace {

// Passed for the shorts that attach_pin_to_rc_network adds at 25 degrees. There the temperature
// difference is 0, so the short keeps the resistance it is given.
const DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS NO_TEMPERATURE_COEFFICIENTS{};

// Guards the circuit caches of all nets while an entry is found or created.
std::mutex s_moded_net_irice_circuits_mutex;

bool valid(float value) { return DCALC_TIMING_DATA<float>::is_valid(value); }

// The bytes are copied because reading a float through an integer pointer would break the aliasing
// rules of the language.
std::uint32_t float_bits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The result depends on the order of the calls, as the seed is shifted and the value is not.
// Unsigned arithmetic wraps, so overflow is harmless. A zero value still changes the seed:
// combine(0, 0) gives 0x9E3779B9, so a run of zeros hashes differently from an empty list.
std::uint32_t combine(std::uint32_t seed, std::uint32_t v) {
    return seed ^ (v + 0x9E3779B9u + (seed << 6) + (seed >> 2));
}

// The pin capacitance per RC node; two pins on one node are an error.
KTL_HASH_LITE<int, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>> node_pin_caps(const DCALC_TIMING_NET_DETAILS& details,
                                                                          const DCALC_PIN_CAPS& pin_caps) {
    KTL_HASH_LITE<int, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>> result;
    for (const auto& [pin, cap] : pin_caps) {
        const int node = details.m_pins.at(pin);
        // The circuit keeps one pin load per RC node. With two pins on a node, one of the two
        // loads would silently drop out of the solve, so this stops instead.
        if (!result.insert_impl(node, cap).second) {
            DCALC_FAIL(
                "timing_node_id_to_pin_cap.insert(pin_inst_id_to_node_id.get(pin_cap.first.get_id_in_str_db()), "
                "pin_cap.second).second");
        }
    }
    return result;
}

}  // namespace

// The answer of get_total_wire_cap for a net that has no pi model.
const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> ZERO_CAPACITANCE(0.0f);
// Reserved: add_resistor refuses a resistor that names it, since add_node would otherwise make it
// an ordinary node of the net.
const std::string DCALC_TIMING_WIRE_BUILDER::m_ground_node = "GND";

// ---------------------------------------------------------------- union-find
DCALC_DISJOINT_SETS::DCALC_DISJOINT_SETS(int count) {
    // Each element starts as the root of its own set. A root is recognised by being its own
    // parent, which find and unite rely on.
    forest.reserve(count);
    for (int i = 0; i < count; ++i) forest.push_back({i, 0});
}

// The new id is the old size, so ids stay dense. That lets a forest that was built over RC nodes
// follow nodes appended later, with element i still standing for node i.
int DCALC_DISJOINT_SETS::add_element() {
    const int element = size();
    forest.push_back({element, 0});
    return element;
}

// Gives the root of the set that holds i and shortens the path on the way, so a lookup changes the
// forest. Two elements are in one set exactly when their roots are equal. A root kept in a
// variable may stop being one after a unite, so callers look it up again.
int DCALC_DISJOINT_SETS::find(int i) {
    if (!(i >= 0 && i < (int)forest.size())) {
        MSG_INTERNAL_ERROR::report("i >= 0 && i < (int) forest.size()", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    }
    // Two passes instead of recursion: long chains cannot exhaust the stack.
    int root = i;
    while (forest[root].parent != root) root = forest[root].parent;
    // Points the elements of the walked path straight at the root. For the chain 3 -> 2 -> 1 -> 0,
    // find(3) sets the parents of 3 and 2 to 0 and stops at 1, which already has it.
    while (forest[i].parent != root) {
        const int next = forest[i].parent;
        forest[i].parent = root;
        i = next;
    }
    return root;
}

// Hangs the root of lower rank under the other, which keeps the trees shallow. On a tie y's root
// wins and its rank grows: unite(0, 1) on fresh elements makes 1 the root with rank 1, and
// unite(1, 2) then puts 2 under 1. Joining two members of one set changes nothing.
void DCALC_DISJOINT_SETS::unite(int x, int y) {
    const int a = find(x);
    const int b = find(y);
    if (a == b) return;
    if (forest[a].rank < forest[b].rank) {
        forest[a].parent = b;
    } else if (forest[b].rank < forest[a].rank) {
        forest[b].parent = a;
    } else {
        forest[a].parent = b;
        ++forest[b].rank;
    }
}

// ---------------------------------------------------------------- wire builder
DCALC_RESISTANCE_KOHM dcalc_resistance_at_temperature(DCALC_RESISTANCE_KOHM resistance,
                                                      const DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS& coefficients,
                                                      int temperature) {
    // Computes R * (1 + tc1 * d + tc2 * d * d), where d is the distance from 25 degrees. With 2
    // kOhm, tc1 = 0.001, tc2 = 0 and 125 degrees, d is 100, the factor 1.1 and the result 2.2
    // kOhm. The sums are done in float, so regrouping them can change the last bit of the result.
    const float delta = static_cast<float>(temperature - 25);
    const float a = delta * coefficients.m_tc1 + 1.0f;
    const float b = (delta * delta) * coefficients.m_tc2;
    return (b + a) * resistance;
}

namespace {

// Names of at most this many nodes are found by reading them all.
constexpr std::size_t NAMES_WITHOUT_INDEX = 16;

// Lookup, insertion and rebuild share this hash, because they must start probing at the same slot
// for the same name.
std::size_t name_hash(const std::string& name) { return std::hash<std::string>()(name); }

}  // namespace

// A small builder has no index and its names are read in id order. Otherwise the name's hash picks
// a slot and the probe walks on until it meets the name or an empty slot, which holds -1. That
// works because entries are not removed one by one and name_node keeps at least half of the slots
// empty, so the walk ends.
int DCALC_TIMING_WIRE_BUILDER::get_node_id(const std::string& name) const {
    if (m_name_index.empty()) {
        for (std::size_t i = 0; i < m_node_names.size(); ++i) {
            if (m_node_names[i] == name) return static_cast<int>(i);
        }
        return DCALC_TIMING_NET_NODE_ILLEGAL_ID;
    }
    // The slot count is a power of two, so the mask replaces a division and also wraps the probe
    // from the last slot to the first.
    const std::size_t mask = m_name_index.size() - 1;
    for (std::size_t i = name_hash(name) & mask; m_name_index[i] >= 0; i = (i + 1) & mask) {
        if (m_node_names[static_cast<std::size_t>(m_name_index[i])] == name) return m_name_index[i];
    }
    return DCALC_TIMING_NET_NODE_ILLEGAL_ID;
}

// Stores the name and enters it in the index once there is one. The caller has checked that the
// name is new, as duplicates are not looked for here. While m_name_order is in use, the id must
// already be in it, because both the count and a rebuild are taken from there.
void DCALC_TIMING_WIRE_BUILDER::name_node(int id, const std::string& name) {
    const std::size_t node = static_cast<std::size_t>(id);
    if (node >= m_node_names.size()) m_node_names.resize(node + 1);
    m_node_names[node] = name;
    const std::size_t named = m_name_order.empty() ? m_node_names.size() : m_name_order.size();
    if (m_name_index.empty() && named <= NAMES_WITHOUT_INDEX) return;
    // Keeps the index at most half full. The 17th name finds no index, so 34 > 0 builds one: four
    // times 17 is 68, which takes 128 slots. These last up to 64 names; the 65th gives 130 > 128
    // and a rebuild with 512 slots.
    if (2 * named > m_name_index.size()) {
        // The new name is already stored above, so the rebuild enters it too and nothing is left
        // to insert.
        build_name_index();
        return;
    }
    const std::size_t mask = m_name_index.size() - 1;
    std::size_t i = name_hash(name) & mask;
    while (m_name_index[i] >= 0) i = (i + 1) & mask;
    m_name_index[i] = id;
}

// Builds the index from scratch with at least 64 slots and at least four per name, doubling from
// 64 so that the count stays a power of two. Without m_name_order the ids are simply 0, 1, 2 and
// so on; with it, the listed ids are entered, which leaves out merged nodes that have a place in
// m_node_names but no name yet.
void DCALC_TIMING_WIRE_BUILDER::build_name_index() {
    const std::size_t named = m_name_order.empty() ? m_node_names.size() : m_name_order.size();
    std::size_t slots = 64;
    while (slots < 4 * named) slots *= 2;
    m_name_index.assign(slots, -1);
    const std::size_t mask = slots - 1;
    for (std::size_t k = 0; k < named; ++k) {
        const int id = m_name_order.empty() ? static_cast<int>(k) : m_name_order[k];
        std::size_t i = name_hash(m_node_names[static_cast<std::size_t>(id)]) & mask;
        while (m_name_index[i] >= 0) i = (i + 1) & mask;
        m_name_index[i] = id;
    }
}

// The table is made anew at each call, at the cost of a walk over the names. After a merge the
// names go in as they were given, which m_name_order remembers, and not by id.
KTL_HASH_LITE<std::string, int> DCALC_TIMING_WIRE_BUILDER::get_node_names() const {
    KTL_HASH_LITE<std::string, int> table;
    if (m_name_order.empty()) {
        for (std::size_t i = 0; i < m_node_names.size(); ++i) table.insert_impl(m_node_names[i], static_cast<int>(i));
    } else {
        for (const int id : m_name_order) table.insert_impl(m_node_names[static_cast<std::size_t>(id)], id);
    }
    return table;
}

// Finds the node by name or creates it with no capacitance. A new id is the old node count, so
// m_nodes and the names stay in step. The pin is recorded only when the node is created: naming
// the node again without a pin, or with the same pin, is accepted, while a pin that does not match
// the first mention raises a content error about the parasitics.
int DCALC_TIMING_WIRE_BUILDER::add_node(const std::string& name, std::int32_t pin) {
    const int existing = get_node_id(name);
    if (existing != DCALC_TIMING_NET_NODE_ILLEGAL_ID) {
        // The parasitics named the node once without its pin, or put the pin
        // on another node.
        if (pin != DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID) {
            const auto it = m_pin_inst_id_to_node_id.find(pin);
            if (it == m_pin_inst_id_to_node_id.end()) {
                throw DCALC_SPEF_CONTENT_ERROR(ZOLTRA::fmt_sprintf(
                    "ENTRY DOES NOT EXIST IN THE PAIR VECTOR: node %s of net #%d was given before as no pin",
                    name.c_str(), m_net_id));
            }
            if (it->second != existing) {
                throw DCALC_SPEF_CONTENT_ERROR(ZOLTRA::fmt_sprintf(
                    "m_pin_inst_id_to_node_id.get(pin_inst_id.get_id_in_str_db()) == node_id: the pin of node %s "
                    "of net #%d is on another node",
                    name.c_str(), m_net_id));
            }
        }
        return existing;
    }
    const int id = static_cast<int>(m_nodes.size());
    m_nodes.push_back(0.0f);
    // Must come before name_node, which counts the names in this list and, when the index has to
    // grow, reads the ids to enter from it.
    if (!m_name_order.empty()) m_name_order.push_back(id);
    name_node(id, name);
    if (pin != DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID) m_pin_inst_id_to_node_id.push_back(pin, id);
    return id;
}

// Capacitances given for one node add up, so a node may be named by many capacitors. A value of 0
// is a way to make sure that the node exists, which attach_pin_to_rc_network uses.
void DCALC_TIMING_WIRE_BUILDER::add_capacitor(const std::string& name, std::int32_t pin,
                                              DCALC_CAPACITANCE_PF capacitance) {
    const int node_id = add_node(name, pin);
    DCALC_CHECK(node_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID, "node_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID");
    m_nodes[node_id] += capacitance;
}

void DCALC_TIMING_WIRE_BUILDER::add_resistor(const std::string& src, std::int32_t src_pin, const std::string& dst,
                                             std::int32_t dst_pin, DCALC_RESISTANCE_KOHM resistance,
                                             const DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS& coefficients,
                                             int temperature) {
    // A resistor of the parasitics that ends on the ground node's name.
    if (src == m_ground_node || dst == m_ground_node) {
        // The test comes before the two add_node calls, so a refused resistor leaves no new node
        // behind.
        throw DCALC_SPEF_CONTENT_ERROR("src != m_ground_node && dst != m_ground_node: the resistor between " + src +
                                       " and " + dst + " ends on the ground node " + m_ground_node);
    }
    const int node1_id = add_node(src, src_pin);
    const int node2_id = add_node(dst, dst_pin);
    DCALC_CHECK(node1_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID && node2_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID,
                "node1_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID && node2_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID");
    add_edge(node1_id, node2_id, resistance, coefficients, temperature);
}

// Returns the position of the new edge. The stored resistance is already corrected for temperature
// and the coefficients are not kept, so later steps use it as it stands. Edges are not merged: two
// resistors between the same nodes stay two parallel edges.
int DCALC_TIMING_WIRE_BUILDER::add_edge(int node1, int node2, DCALC_RESISTANCE_KOHM resistance,
                                        const DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS& coefficients, int temperature) {
    DCALC_CHECK(node1 < (int)m_nodes.size() && node2 < (int)m_nodes.size(),
                "node1 < (int) m_nodes.size() && node2 < (int) m_nodes.size()");
    m_edges.push_back({node1, node2, dcalc_resistance_at_temperature(resistance, coefficients, temperature)});
    return static_cast<int>(m_edges.size()) - 1;
}

// Appends the other network behind this one's, shifting its node ids by the present node count:
// with 5 nodes here, node 2 of the other builder becomes node 7. The two networks touch only where
// they share a pin; pieces that stay apart are joined later by connect_disjoint_networks. The
// other builder is left unchanged.
void DCALC_TIMING_WIRE_BUILDER::add_rc_network(const DCALC_TIMING_WIRE_BUILDER& other) {
    // Read by connect_disjoint_networks: pieces that lie apart are expected after a merge and get
    // shorted, while in an unmerged builder they make it refuse the net.
    m_merged = true;
    const int offset = static_cast<int>(m_nodes.size());
    m_nodes.insert(m_nodes.end(), other.m_nodes.begin(), other.m_nodes.end());
    // A negative node number marks the absence of a node and is kept as it is. Shifting it by the
    // offset could turn it into the id of a real node.
    for (const RESISTOR& r : other.m_edges) {
        m_edges.push_back(
            {r.node1 < 0 ? r.node1 : r.node1 + offset, r.node2 < 0 ? r.node2 : r.node2 + offset, r.resistance});
    }
    // The other builder's names in the order its table walk gives them, each
    // renamed "name~k" on a clash; from here on names are found by the index
    // (the merged nodes are named out of id order), built at the first merge
    // and grown by name_node after it.
    if (m_name_order.empty()) {
        // The first merge makes the naming order explicit. The nodes so far were named in id
        // order, so the list starts as 0, 1, 2 and so on.
        m_name_order.resize(static_cast<std::size_t>(offset));
        for (int i = 0; i < offset; ++i) m_name_order[static_cast<std::size_t>(i)] = i;
    }
    m_node_names.resize(m_nodes.size());
    if (m_name_index.empty()) build_name_index();
    for (const auto& [name, id] : other.get_node_names()) {
        std::string new_name = name;
        if (get_node_id(new_name) != DCALC_TIMING_NET_NODE_ILLEGAL_ID) {
            if (!m_next_clash_suffix) m_next_clash_suffix = std::make_unique<std::unordered_map<std::string, int>>();
            // Remembers for each clashing name the suffix to try next, so repeated merges do not
            // start again from 1. A first clash of "a" gives "a~1" and the next one "a~2"; if a
            // node is really called "a~1", the loop steps over it.
            int& next = m_next_clash_suffix->try_emplace(name, 1).first->second;
            do {
                new_name = name + "~" + std::to_string(next++);
            } while (get_node_id(new_name) != DCALC_TIMING_NET_NODE_ILLEGAL_ID);
        }
        m_name_order.push_back(id + offset);
        name_node(id + offset, new_name);
    }
    for (const auto& [pin, node] : other.m_pin_inst_id_to_node_id) {
        const int fresh = node + offset;
        const auto first = m_pin_inst_id_to_node_id.find(pin);
        // A pin keeps one entry, on the node it had first. The node it had in the other builder is
        // tied to that one by an edge of zero resistance, and this is what connects the two
        // networks electrically.
        if (first != m_pin_inst_id_to_node_id.end()) {
            const int node1 = first->second;
            const int node2 = fresh;
            if (print_build_time_warnings()) {
                std::printf(
                    "[INFO] Net #%d: Shorting nodes %d and %d since they are both attached to pin instance %d\n",
                    m_net_id, node1, node2, pin);
            }
            DCALC_CHECK(node1 < (int)m_nodes.size() && node2 < (int)m_nodes.size(),
                        "node1 < (int) m_nodes.size() && node2 < (int) m_nodes.size()");
            m_edges.push_back({node1, node2, 0.0f});
        } else {
            m_pin_inst_id_to_node_id.push_back(pin, fresh);
        }
    }
    // The declared totals of the merged builders add up: each builder holds
    // the total of one instance of the net, and the merged network holds all
    // of them, so the build's total-capacitance check compares like with like.
    m_total_capacitance += other.m_total_capacitance;
}

// Writes the network as an undirected Graphviz graph, with nodes that carry a pin as boxes. Red
// marks the nodes and edges that find_disjoint_elements has recorded as lying outside the primary
// network, so before that call the whole graph is black.
void DCALC_TIMING_WIRE_BUILDER::dump_wire_rc(std::FILE* file) const {
    std::vector<bool> has_pin(m_nodes.size(), false);
    for (const auto& [pin, node_id] : m_pin_inst_id_to_node_id) {
        if (node_id == DCALC_TIMING_NET_NODE_ILLEGAL_ID) continue;
        DCALC_CHECK(node_id >= 0 && node_id < (int)m_nodes.size(), "node_id >= 0 && node_id < (int) m_nodes.size()");
        has_pin[node_id] = true;
    }
    // Pointers avoid copying the names. A node without one keeps a null here and is printed with
    // an empty name.
    std::vector<const std::string*> names(m_nodes.size(), nullptr);
    for (std::size_t node_id = 0; node_id < m_node_names.size() && node_id < m_nodes.size(); ++node_id) {
        names[node_id] = &m_node_names[node_id];
    }
    std::fprintf(file, "graph net_rc {\n");
    std::fprintf(file, "size=\"7.5,10\"\n");
    std::fprintf(file, "fontsize=30\n");
    std::fprintf(file, "center=true\n");
    for (std::size_t i = 0; i < m_nodes.size(); ++i) {
        std::fprintf(file, "\"%d\" [label=\"%s\\nC=%.5gpF\"%s%s];\n", static_cast<int>(i),
                     names[i] ? names[i]->c_str() : "", static_cast<double>(m_nodes[i]), has_pin[i] ? ",shape=box" : "",
                     m_disjoint_nodes.exists(static_cast<int>(i)) ? ",color=red" : ",color=black");
    }
    for (std::size_t j = 0; j < m_edges.size(); ++j) {
        const RESISTOR& r = m_edges[j];
        std::fprintf(file, "\"%d\" -- \"%d\" [label=\"R=%.5gKOhms\"%s];\n", r.node1, r.node2,
                     static_cast<double>(r.resistance),
                     m_disjoint_edges.exists(static_cast<int>(j)) ? ",color=red" : ",color=black");
    }
    std::fprintf(file, "}\n");
}

// The forest must have an element for each node of the network, as find stops on an id out of
// range. Starting from single elements, two nodes end in one set exactly when a path of resistors
// joins them, whatever its resistance.
void DCALC_TIMING_WIRE_BUILDER::get_connected_nodes(DCALC_DISJOINT_SETS& sets) const {
    for (const RESISTOR& r : m_edges) sets.unite(r.node1, r.node2);
}

// Records the nodes and edges outside the primary set. The set id must be a current root, because
// it is compared with what find returns. The nodes go first, since the edge loop checks that both
// ends of a loose edge are already recorded.
void DCALC_TIMING_WIRE_BUILDER::find_disjoint_elements(DCALC_DISJOINT_SETS& sets, int primary_set) {
    for (int i = 0; i < (int)m_nodes.size(); ++i) {
        if (sets.find(i) != primary_set) m_disjoint_nodes.insert(i);
    }
    for (int j = 0; j < (int)m_edges.size(); ++j) {
        const int connected_nodes[2] = {m_edges[j].node1, m_edges[j].node2};
        const int node1_set = sets.find(connected_nodes[0]);
        const int node2_set = sets.find(connected_nodes[1]);
        // An edge joins its ends, so different roots here mean that the forest was not brought up
        // to date with the edges.
        DCALC_CHECK(node1_set == node2_set, "node1_set == node2_set");
        if (node1_set != primary_set) {
            DCALC_CHECK(m_disjoint_nodes.exists(connected_nodes[0]), "m_disjoint_nodes.exists(connected_nodes[0])");
            DCALC_CHECK(m_disjoint_nodes.exists(connected_nodes[1]), "m_disjoint_nodes.exists(connected_nodes[1])");
            m_disjoint_edges.insert(j);
        }
    }
}

// ---------------------------------------------------------------- net values
template <typename T>
std::size_t ELMORE_MATRIX<T>::index(int driver, int receiver) const {
    // The matrix lies row by row, one row per driver, and receivers are given by their timing node
    // id, which starts at m_dst_offset. With 3 receivers and offset 2, driver 1 and receiver 4
    // give 1 * 3 - 2 + 4 = 5, the last of 6 entries. A receiver below the offset in row 0 gives a
    // negative number, which becomes a huge unsigned one and fails the check.
    const std::size_t index =
        static_cast<std::size_t>(static_cast<std::int64_t>(driver) * m_num_dst_nodes - m_dst_offset + receiver);
    DCALC_CHECK(index < m_edge_weights.size(), "index < m_edge_weights.size()");
    return index;
}
// The member function is defined in this unit, so the instance that other units link against has
// to be created here.
template struct ELMORE_MATRIX<DCALC_TIMING_DATA<DCALC_DELAY_NS>>;

// Sizes the values for one net and drops what they held. calculate_moments_irice checks for
// exactly these sizes, one pi model per driver and drivers times receivers delays, so this comes
// before it.
void DCALC_NET_PI_MODEL_ELMORE_VALUES::reset(int drivers, std::uint32_t receivers, std::int32_t offset) {
    m_pi_model_params.assign(drivers, DCALC_PI_MODEL_DATA());
    m_elmore_values.m_num_dst_nodes = receivers;
    m_elmore_values.m_dst_offset = offset;
    m_elmore_values.m_edge_weights.assign(static_cast<std::size_t>(drivers) * receivers,
                                          DCALC_TIMING_DATA<DCALC_DELAY_NS>());
}

// Compares the values exactly, without a tolerance, so nets share a template only when nothing
// about their numbers would change.
bool DCALC_TIMING_NET_TEMPLATE::operator==(const DCALC_TIMING_NET_TEMPLATE& other) const {
    if (m_pi_model_params.size() != other.m_pi_model_params.size()) return false;
    for (std::size_t p = 0; p < m_pi_model_params.size(); ++p) {
        for (int k = 0; k < 4; ++k) {
            if (!(m_pi_model_params[p][k] == other.m_pi_model_params[p][k])) return false;
        }
    }
    const auto& a = m_elmore_values;
    const auto& b = other.m_elmore_values;
    // The shape is compared besides the number of weights: without drivers the weight list is
    // empty however many receivers there are. Equal sizes also let the loop below index both
    // lists.
    if (a.m_num_dst_nodes != b.m_num_dst_nodes || a.m_dst_offset != b.m_dst_offset ||
        a.m_edge_weights.size() != b.m_edge_weights.size()) {
        return false;
    }
    for (std::size_t w = 0; w < a.m_edge_weights.size(); ++w) {
        for (int k = 0; k < 4; ++k) {
            if (!(a.m_edge_weights[w][k] == b.m_edge_weights[w][k])) return false;
        }
    }
    for (int k = 0; k < 4; ++k) {
        if (!(m_total_pin_cap[k] == other.m_total_pin_cap[k])) return false;
    }
    return true;
}

// Uses fields that operator== compares as well. A field hashed here but not compared there would
// give different hashes to templates that compare equal, and template_nets would then fail to
// merge them.
unsigned DCALC_TIMING_NET_TEMPLATE::hash(const DCALC_TIMING_NET_TEMPLATE& t) {
    std::uint32_t seed = 0;
    for (int k = 0; k < 4; ++k) {
        for (const DCALC_PI_MODEL_DATA& p : t.m_pi_model_params) {
            const std::uint32_t h =
                combine(combine(combine(0, float_bits(p[k].C1)), float_bits(p[k].C2)), float_bits(p[k].R));
            seed = combine(seed, h);
        }
        for (const auto& w : t.m_elmore_values.m_edge_weights) seed = combine(seed, float_bits(w[k]));
        seed = combine(seed, float_bits(t.m_total_pin_cap[k]));
    }
    seed = combine(seed, t.m_elmore_values.m_num_dst_nodes);
    seed = combine(seed, static_cast<std::uint32_t>(t.m_elmore_values.m_dst_offset));
    return seed;
}

DCALC_TIMING_NET_DETAILS::SRC_PIN_CIRCUIT::SRC_PIN_CIRCUIT() : m_mutex(std::make_unique<std::mutex>()) {}
// The entry owns its circuit. The pointer is null when no circuit was built or when a failed one
// was dropped, and deleting null does nothing.
DCALC_TIMING_NET_DETAILS::SRC_PIN_CIRCUIT::~SRC_PIN_CIRCUIT() { delete m_circuit; }

// Inverts the map from pins to nodes. Nodes without a pin get the illegal id, and pins without a
// node are left out. When several pins share a node, the one that comes last in the map's order is
// kept.
void DCALC_TIMING_NET_DETAILS::get_node_to_pin_mapping(std::vector<std::int32_t>& node_id_to_pin_inst_id) const {
    node_id_to_pin_inst_id.assign(m_nodes.size(), DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID);
    for (const auto& [pin, node_id] : m_pins) {
        if (node_id == DCALC_TIMING_NET_NODE_ILLEGAL_ID) continue;
        if (!(node_id >= 0 && static_cast<std::size_t>(node_id) < node_id_to_pin_inst_id.size())) {
            MSG_INTERNAL_ERROR::report("node_id < node_id_to_pin_inst_id.size()", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
        }
        node_id_to_pin_inst_id[node_id] = pin;
    }
}

// ---------------------------------------------------------------- nets
int DCALC_TIMING_NET::get_num_driver_pins() const {
    // There is one pi model per driver, so their count is the number of drivers. A net without a
    // template counts as having none.
    return m_template ? static_cast<int>(m_template->m_pi_model_params.size()) : 0;
}

int DCALC_TIMING_NET::get_num_receiver_pins() const {
    return m_template ? static_cast<int>(m_template->m_elmore_values.m_num_dst_nodes) : 0;
}

// Receivers take a run of consecutive timing node ids from m_dst_offset on: with offset 1 and 3
// receivers these are 1, 2 and 3.
bool DCALC_TIMING_NET::is_receiver(int timing_node_id) const {
    if (!m_template) return false;
    const int first = m_template->m_elmore_values.m_dst_offset;
    return timing_node_id >= first && timing_node_id < first + get_num_receiver_pins();
}

// A pin's timing node id is its position in m_endpoint_pins, so reordering that list would detach
// the pins from their pi models and delays. The search is linear, and a pin that is no endpoint of
// the net fails the check.
int DCALC_TIMING_NET::get_timing_node_id(std::int32_t pin) const {
    const auto iter = std::find(m_endpoint_pins.begin(), m_endpoint_pins.end(), pin);
    DCALC_CHECK(iter != m_endpoint_pins.end(), "iter != m_endpoint_pins.end()");
    return static_cast<int>(iter - m_endpoint_pins.begin());
}

std::vector<std::int32_t> DCALC_TIMING_NET::get_pins() const {
    DCALC_CHECK(m_net_details, "m_net_details");
    std::vector<std::int32_t> pins;
    for (const auto& [pin, node] : m_net_details->m_pins) pins.push_back(pin);
    return pins;
}

void DCALC_TIMING_NET::get_total_pin_cap(DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const {
    cap = m_template->m_total_pin_cap;
}

void DCALC_TIMING_NET::get_total_wire_cap(DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const {
    if (m_template->m_pi_model_params.empty()) {
        cap = ZERO_CAPACITANCE;
        return;
    }
    const DCALC_PI_MODEL_DATA& pi = m_template->m_pi_model_params.front();
    for (int k = 0; k < 4; ++k) cap[k] = pi[k].C1 + pi[k].C2 - m_template->m_total_pin_cap[k];
}

void DCALC_TIMING_NET::get_net_cap(DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) const {
    get_total_wire_cap(cap);
    cap += m_template->m_total_pin_cap;
}

// Writes into the template itself. Once template_nets has run, other nets may point to the same
// template and would see the new values too. The total pin capacitance is not touched.
void DCALC_TIMING_NET::set_pi_model_elmore_delays(const DCALC_NET_PI_MODEL_ELMORE_VALUES& values) {
    m_template->m_elmore_values = values.m_elmore_values;
    m_template->m_pi_model_params = values.m_pi_model_params;
}

// Joins just the nodes that count as electrically one, unlike get_connected_nodes, which follows
// resistors of any value. Both mappings below rest on it, so they agree on which nodes are
// shorted.
void DCALC_TIMING_NET::init_node_sets(DCALC_DISJOINT_SETS& sets) const {
    for (const DCALC_TIMING_NET_RC_EDGE& edge : m_net_details->m_edges) {
        // An unset resistance counts as a short.
        if (!valid(edge.m_resistance) || edge.m_resistance <= SHORT_RESISTANCE) {
            sets.unite(edge.m_nodes[0], edge.m_nodes[1]);
        }
    }
}

// Maps each node to the root of its group of shorted nodes; a node without a short maps to itself.
// A single short between nodes 2 and 5 makes 5 the root, so both map to 5 and share one circuit
// node.
void DCALC_TIMING_NET::create_irice_shorted_nodes_mapping(std::vector<int>& mapping) const {
    const int count = static_cast<int>(m_net_details->m_nodes.size());
    mapping.resize(count);
    DCALC_DISJOINT_SETS sets(count);
    init_node_sets(sets);
    for (int i = 0; i < count; ++i) mapping[i] = sets.find(i);
}

// Gives shorted nodes one common name, made of the root's id and the first name of the group that
// the walk meets. If 2 ("a") and 5 ("b") are shorted and "a" comes first, both are called
// "__5__:a". The id in front keeps the groups apart. The table must hold exactly one name per
// node.
void DCALC_TIMING_NET::create_shorted_nodes_mapping(std::vector<std::string>& names,
                                                    const KTL_HASH_LITE<std::string, int>& node_name_to_node_id) const {
    const int count = static_cast<int>(m_net_details->m_nodes.size());
    names.assign(count, std::string());
    DCALC_DISJOINT_SETS sets(count);
    init_node_sets(sets);
    DCALC_CHECK(node_name_to_node_id.size() == m_net_details->m_nodes.size(),
                "node_name_to_node_id.size() == m_net_details->m_nodes.size()");
    for (const auto& [name, node] : node_name_to_node_id) {
        const int root = sets.find(node);
        if (names[root].empty()) names[root] = "__" + std::to_string(root) + "__:" + name;
        names[node] = names[root];
    }
}

void DCALC_TIMING_NET::populate_irice_netlist(
    IRICE_CIRCUIT& circuit, DCALC_MIN_MAX_ENUM mm, DCALC_WAVEFORM_TYPE_ENUM rf,
    const KTL_HASH_LITE<int, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>>& node_to_pin_cap,
    KTL_HASH_LITE<int, iriceELEMENT*>& node_to_element, std::vector<int>& mapping) const {
    // Position in the four values of a timing quantity: min or max picks the pair and the waveform
    // the place in it, so 1 and 0 give 2. calculate_moments_irice counts in the same way.
    const int k = static_cast<int>(mm) * 2 + static_cast<int>(rf);
    if (node_to_element.size() != 0) {
        MSG_INTERNAL_ERROR::report("node_to_element_mapping.size() == 0", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    }
    // A caller that fills several circuits for the net passes the mapping in again, so that the
    // forest is built once.
    if (mapping.empty()) create_irice_shorted_nodes_mapping(mapping);
    for (const DCALC_TIMING_NET_RC_EDGE& edge : m_net_details->m_edges) {
        if (!valid(edge.m_resistance)) continue;
        const int a = mapping[edge.m_nodes[0]];
        const int b = mapping[edge.m_nodes[1]];
        // A resistor between nodes that a short joins already lies in
        // parallel with the short: it carries nothing, as the short's own.
        if (a == b) {
            if (edge.m_nodes[0] != edge.m_nodes[1] && edge.m_resistance > SHORT_RESISTANCE &&
                print_build_time_warnings()) {
                std::printf("[WARNING] Trying to short out valid resistor, Value: %f: its nodes are shorted\n",
                            static_cast<double>(edge.m_resistance));
            }
            continue;
        }
        // Circuit nodes are numbered one above the RC ids, which keeps 0 out of use here. The
        // resistance goes from kOhm to Ohm: 0.05 becomes 50.
        circuit.add_resistor(a + 1, b + 1, static_cast<double>(edge.m_resistance) * 1000.0);
    }
    for (int i = 0; i < (int)m_net_details->m_nodes.size(); ++i) {
        DCALC_CAPACITANCE_PF capacitance = m_net_details->m_nodes[i].m_capacitance;
        // A node with an unset capacitance gets no element and so no entry in node_to_element.
        // Whoever looks a node up there must expect to find nothing.
        if (!valid(capacitance)) continue;
        const auto pin_cap = node_to_pin_cap.find(i);
        if (pin_cap != node_to_pin_cap.end()) {
            const float extra = pin_cap->second[k];
            capacitance = valid(extra) ? capacitance + extra : DCALC_TIMING_DATA_INVALID_VALUE;
        }
        // An unset pin capacitance makes the sum unset, which is no load.
        DCALC_CHECK(capacitance >= DCALC_CAPACITANCE_PF(0.0f), "capacitance >= DCALC_CAPACITANCE_PF(0.0f)");
        // Shorted nodes each add their own capacitor to the common circuit node, where they lie in
        // parallel and add up. Keeping one element per RC node is what lets a cached circuit get
        // new loads later, node by node. The value goes from pF to F.
        iriceELEMENT* elem = circuit.add_capacitor(mapping[i] + 1, static_cast<double>(capacitance) * 1e-12);
        if (!node_to_element.insert_impl(i, elem).second) {
            MSG_INTERNAL_ERROR::report("node_to_element_mapping.insert(node_id, elem).second", "DCALC",
                                       DCALC_SOURCE_UNIT, __LINE__);
        }
    }
}

void DCALC_TIMING_NET::build_circuit_with_rd(IRICE_CIRCUIT& circuit, iriceELEMENT*& driver_element,
                                             iriceELEMENT*& fanout_element, DCALC_RESISTANCE_KOHM driver_resistance,
                                             const DCALC_PIN_CAPS& pin_caps, DCALC_MIN_MAX_ENUM mm,
                                             DCALC_WAVEFORM_TYPE_ENUM rf, std::int32_t driver_pin,
                                             std::int32_t fanout_pin) const {
    // Builds a one-off circuit for one driver and one fanout pin, with the driver modelled as a
    // source behind a resistor. The circuit belongs to the caller, and nothing is cached. Two
    // loaded pins on one RC node are refused, since a node takes one pin load.
    DCALC_CHECK(m_net_details, "m_net_details");
    KTL_HASH_LITE<int, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>> timing_node_id_to_moded_caps;
    for (const auto& [pin, cap] : pin_caps) {
        if (!timing_node_id_to_moded_caps.insert_impl(m_net_details->m_pins.at(pin), cap).second) {
            DCALC_FAIL(
                "timing_node_id_to_moded_caps.insert(m_net_details->m_pins.get(pin_inst_id.first.get_id_in_"
                "str_db()), pin_inst_id.second).second");
        }
    }
    KTL_HASH_LITE<int, iriceELEMENT*> node_to_element;
    std::vector<int> mapping;
    populate_irice_netlist(circuit, mm, rf, timing_node_id_to_moded_caps, node_to_element, mapping);

    const int driver_node = m_net_details->m_pins.at(driver_pin);
    DCALC_CHECK(driver_node != DCALC_TIMING_NET_NODE_ILLEGAL_ID, "driver_node != DCALC_TIMING_NET_NODE_ILLEGAL_ID");
    const auto driver_it = node_to_element.find(driver_node);
    driver_element = driver_it == node_to_element.end() ? nullptr : driver_it->second;
    // Elements exist for nodes whose capacitance is set, zero included, so both the driver's and
    // the fanout's node need one.
    DCALC_CHECK(driver_element, "driver_element");
    const int fanout_node = m_net_details->m_pins.at(fanout_pin);
    DCALC_CHECK(fanout_node != DCALC_TIMING_NET_NODE_ILLEGAL_ID, "fanout_node != DCALC_TIMING_NET_NODE_ILLEGAL_ID");
    const auto fanout_it = node_to_element.find(fanout_node);
    fanout_element = fanout_it == node_to_element.end() ? nullptr : fanout_it->second;
    DCALC_CHECK(fanout_element, "fanout_element");

    // Both elements are observed before finish(), as in calculate_moments_irice; finish() is the
    // last step and reports whether the circuit can be used.
    circuit.observe(driver_element);
    circuit.observe(fanout_element);
    // RC nodes 0 to n - 1 became circuit nodes 1 to n, so n + 1 is free for the source. The
    // driver's resistance then lies between it and the driver's node.
    const int source = static_cast<int>(m_net_details->m_nodes.size()) + 1;
    circuit.add_resistor(source, mapping[driver_node] + 1, static_cast<double>(driver_resistance) * 1000.0);
    circuit.set_driving_node(source);
    if (circuit.finish() != IRICE_OK) DCALC_FAIL(circuit.get_failure_text());
}

// Fills the driver's row of the values: one pi model and the Elmore delay to each receiver, for
// the four min/max and waveform combinations. A combination is solved only when its loads are
// known and differ from those already solved; the rest are copied. The values must have been sized
// for the net, and a pin that is no driver leaves them unchanged.
void DCALC_TIMING_NET::calculate_moments_irice(std::int32_t net_id, std::int32_t src_pin,
                                               const DCALC_PIN_CAPS& pin_caps,
                                               DCALC_NET_PI_MODEL_ELMORE_VALUES& values) const {
    const int src = get_timing_node_id(src_pin);
    const int drivers = get_num_driver_pins();
    if (src >= drivers) return;
    DCALC_CHECK(m_net_details, "m_net_details");
    const DCALC_TIMING_NET_DETAILS& details = *m_net_details;
    if (values.m_elmore_values.get_size() != static_cast<unsigned int>(drivers * get_num_receiver_pins())) {
        DCALC_FAIL(
            "pi_elmore_values.m_elmore_values.get_size() == static_cast<unsigned int>(get_num_driver_pins() * "
            "get_num_receiver_pins())");
    }
    if (values.m_pi_model_params.size() != static_cast<unsigned int>(drivers)) {
        DCALC_FAIL("pi_elmore_values.m_pi_model_params.size() == static_cast<unsigned int>(get_num_driver_pins())");
    }
    const KTL_HASH_LITE<int, DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>> node_to_pin_cap =
        node_pin_caps(details, pin_caps);

    // Which combinations can be computed, and which are copies of others.
    bool flags[4] = {true, true, true, true};
    bool min_equals_max = true;
    bool rise_equals_fall = true;
    for (int i = 0; i < (int)details.m_nodes.size(); ++i) {
        const float c = details.m_nodes[i].m_capacitance;
        if (!valid(c)) continue;
        DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> total(c);
        if (const auto it = node_to_pin_cap.find(i); it != node_to_pin_cap.end()) total += it->second;
        // One node with an unset total is enough to leave the whole combination out of the
        // solving; its entries stay as the caller passed them unless the copies below fill them.
        for (int k = 0; k < 4; ++k) flags[k] = flags[k] && valid(total[k]);
        // Equality must hold exactly on each node that has a capacitance. If the totals are {1, 2,
        // 1, 2} on the nodes, min equals max but the waveforms differ, so positions 0 and 1 are
        // solved and copied to 2 and 3.
        min_equals_max = min_equals_max && total[0] == total[2] && total[1] == total[3];
        rise_equals_fall = rise_equals_fall && total[0] == total[1] && total[2] == total[3];
    }

    const int src_node_id = details.m_pins.at(src_pin);
    DCALC_CHECK(src_node_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID, "src_node_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID");

    // Receivers other than the source pin, with their nodes.
    std::vector<std::pair<int, int>> receivers;  // (timing node id, RC node)
    for (int r = 0; r < (int)m_endpoint_pins.size(); ++r) {
        const std::int32_t dst_pin = m_endpoint_pins[r];
        // A pin can be driver and receiver at once. The delay from the source to itself is not
        // computed, and its entry is left alone.
        if (dst_pin == src_pin || !is_receiver(r)) continue;
        if (details.m_pins.find(dst_pin) == details.m_pins.end()) {
            MSG_INTERNAL_ERROR::report("pin_inst_id_to_node_id.exists(dst_pin_inst_id.get_id_in_str_db())", "DCALC",
                                       DCALC_SOURCE_UNIT, __LINE__);
        }
        const int dst_node_id = details.m_pins.at(dst_pin);
        DCALC_CHECK(dst_node_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID, "dst_node_id != DCALC_TIMING_NET_NODE_ILLEGAL_ID");
        receivers.emplace_back(r, dst_node_id);
    }

    // Stays empty until a circuit has to be built, so a call that finds its circuit in the cache
    // saves the work.
    std::vector<int> mapping;
    for (int m = 0; m < 2; ++m) {
        if (m == 1 && min_equals_max) break;
        for (int w = 0; w < 2; ++w) {
            if (w == 1 && rise_equals_fall) break;
            const int k = m * 2 + w;
            if (!flags[k]) continue;

            DCALC_TIMING_NET_DETAILS::SRC_PIN_CIRCUIT* entry;
            std::unique_lock<std::mutex> entry_lock;
            {
                // The common mutex covers finding or creating the entry and taking the entry's own
                // mutex, which then guards the circuit during the solve. The order is common mutex
                // first, entry second. entry_lock ends with each pass of the loop, before the
                // common mutex is taken again; holding it longer would reverse the order and could
                // deadlock two threads.
                std::lock_guard<std::mutex> global(s_moded_net_irice_circuits_mutex);
                if (!details.m_circuits) {
                    details.m_circuits = std::make_unique<
                        KTL_HASH_LITE<int, std::unique_ptr<DCALC_TIMING_NET_DETAILS::SRC_PIN_CIRCUIT>>>();
                }
                auto& slot = (*details.m_circuits)[src_pin];
                // The table holds pointers, so the entry stays where it is when another thread
                // adds one and the table moves its slots.
                if (!slot) slot = std::make_unique<DCALC_TIMING_NET_DETAILS::SRC_PIN_CIRCUIT>();
                entry = slot.get();
                entry_lock = std::unique_lock<std::mutex>(*entry->m_mutex);
            }

            // One circuit serves the driver pin for the combinations and for later calls, since
            // they differ in the capacitances alone. The first use builds the network, and later
            // uses change the loads.
            if (entry->m_circuit == nullptr) {
                entry->m_circuit = IRICE_CIRCUIT::create_circuit();
                entry->m_node_to_element.clear();
                if (mapping.empty()) create_irice_shorted_nodes_mapping(mapping);
                populate_irice_netlist(*entry->m_circuit, DCALC_MIN_MAX_ENUM(m), DCALC_WAVEFORM_TYPE_ENUM(w),
                                       node_to_pin_cap, entry->m_node_to_element, mapping);
                // The source drives the pin's node directly. No driver resistance is added here,
                // so the pi model and the delays describe the net alone.
                entry->m_circuit->set_driving_node(mapping[src_node_id] + 1);
                for (const auto& [r, node] : receivers) {
                    if (const auto it = entry->m_node_to_element.find(node); it != entry->m_node_to_element.end()) {
                        entry->m_circuit->observe(it->second);
                    }
                }
                if (entry->m_circuit->finish() != IRICE_OK) {
                    // The text is copied before the circuit that provides it is deleted. With the
                    // pointer back at null, a later call builds the circuit again instead of
                    // solving with one that did not finish.
                    const std::string failure = entry->m_circuit->get_failure_text();
                    delete entry->m_circuit;
                    entry->m_circuit = nullptr;
                    // The parasitics' network cannot be solved (a node with
                    // no resistive path to the driver): the net is refused.
                    throw DCALC_SPEF_CONTENT_ERROR(ZOLTRA::fmt_sprintf("Net #%d: %s", net_id, failure.c_str()));
                }
            } else {
                // The elements still hold the loads of the combination or call that used the
                // circuit last, so the nodes with a set capacitance are all written again. Leaving
                // one out would mix two combinations in one result.
                for (int i = 0; i < (int)details.m_nodes.size(); ++i) {
                    float c = details.m_nodes[i].m_capacitance;
                    if (!valid(c)) continue;
                    if (const auto it = node_to_pin_cap.find(i); it != node_to_pin_cap.end()) c += it->second[k];
                    const auto element = entry->m_node_to_element.find(i);
                    DCALC_CHECK(element != entry->m_node_to_element.end(),
                                "rice_element_for_node != node_id_to_rice_element.end()");
                    DCALC_CHECK(element->second, "rice_element_for_node.value()");
                    element->second->set_value(static_cast<double>(c) * 1e-12);
                }
            }

            double c1 = 0.0, c2 = 0.0, r = 0.0;
            entry->m_circuit->get_pi_model(c1, c2, r);
            // In the model's units (pF, kOhm). The float product can carry a
            // value at the bounds one step past them (0.001f is not 0.001):
            // such a value is taken as the exact product rounds.
            const auto in_unit = [](double v, float unit, double exact) {
                // Clips a negative value from the solver to 0 before the change of unit.
                const float product = std::max(static_cast<float>(v), 0.0f) * unit;
                const float rounded = static_cast<float>(std::max(v, 0.0) * exact);
                // The exactly rounded value is used only when it lies within the bounds and the
                // float product does not. In all other cases the product stays the result, so
                // ordinary values do not move by a bit.
                return !dcalc_within_bounds(product) && dcalc_within_bounds(rounded) ? rounded : product;
            };
            values.m_pi_model_params[src][k] =
                PI_MODEL(in_unit(c1, 1e12f, 1e12), in_unit(c2, 1e12f, 1e12), in_unit(r, 0.001f, 0.001));

            for (const auto& [r_id, node] : receivers) {
                const auto element = entry->m_node_to_element.find(node);
                // A receiver on a node with an unset capacitance has no element to measure at, so
                // its delay entry is left as it was.
                if (element == entry->m_node_to_element.end()) continue;
                DCALC_CHECK(element->second, "rice_element_for_node.value()");
                float e = static_cast<float>(entry->m_circuit->get_elmore_delay(element->second)) * 1e9f;
                if (!std::isfinite(e))
                    MSG_INTERNAL_ERROR::report("elmore_delay.is_valid()", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
                if (e < 0.0f) {
                    entry->m_circuit->print(stdout);
                    // The delay is in ns here. A value between -1e-4 and 0, less than 0.1 ps below
                    // zero, is taken as rounding of the solver and set to 0: -5e-5 passes, -0.01
                    // stops the calculation. The circuit is printed in both cases.
                    if (e > -1e-4f) {
                        e = 0.0f;
                    } else {
                        DCALC_FAIL(ZOLTRA::fmt_sprintf("Negative Elmore Delay: %f, for net id: %d\n",
                                                       static_cast<double>(e), net_id));
                    }
                }
                values.m_elmore_values.get(src, r_id)[k] = e;
            }
        }
    }

    const auto copy = [&](int from, int to) {
        values.m_pi_model_params[src][to] = values.m_pi_model_params[src][from];
        for (const auto& [r_id, node] : receivers) {
            auto& entry = values.m_elmore_values.get(src, r_id);
            entry[to] = entry[from];
        }
    };
    if (min_equals_max) {
        copy(0, 2);
        copy(1, 3);
    }
    // When both equalities hold, only position 0 was solved. The block above then fills 2 from 0
    // and gives 3 the still unsolved 1; this one fills 1 from 0 and 3 from 2, so the four agree in
    // the end.
    if (rise_equals_fall) {
        copy(0, 1);
        copy(2, 3);
    }
}

// ---------------------------------------------------------------- net manager
bool DCALC_TIMING_NET_MANAGER::builder_add_resistor(const std::string& net_name, const std::string& node1,
                                                    std::int32_t pin1, const std::string& node2, std::int32_t pin2,
                                                    std::int32_t net_id, DCALC_RESISTANCE_KOHM resistance,
                                                    std::int32_t node1_net_id, std::int32_t node2_net_id,
                                                    const DCALC_RESISTOR_TEMPERATURE_COEFFICIENTS& coefficients,
                                                    int temperature) {
    // The first resistor of a net name creates its builder. The result is true when the resistor
    // was added and false when it was left out because inconsistent data is allowed for the net;
    // otherwise a resistor that fits no id raises a content error.
    DCALC_TIMING_WIRE_BUILDER& builder = m_net_builders[net_name];
    const bool allow_inconsistency = allow_spef_inconsistencies(net_name);
    // Adds the resistor when the net id fits the builder (unknown, unset or equal).
    const auto try_add = [&](std::int32_t id) {
        // An unknown id fits any builder and leaves the builder's id as it is. A builder without
        // an id takes the first known one it is offered, and later resistors are measured against
        // that.
        if (id != DCALC_TIMING_NET_ILLEGAL_ID) {
            if (builder.get_net_id() == DCALC_TIMING_NET_ILLEGAL_ID) {
                builder.set_net_id(id);
            } else if (builder.get_net_id() != id) {
                return false;
            }
        }
        builder.add_resistor(node1, pin1, node2, pin2, resistance, coefficients, temperature);
        return true;
    };
    if (try_add(net_id)) return true;

    // The resistor was offered to the builder of another net: the parasitic
    // file may name the nets of its two ends the other way round.
    MSG_HACK_WARNING("DCALC", DCALC_SOURCE_UNIT, "the delay-calculation team", 0,
                     "flipping src and dst net if m_net_builders[net_name].set_net_id(net_id) returned false (only for "
                     "non-hssi). Added since adding resistors between two nets would sometimes fail, since they were "
                     "being added to the wrong net.");
    const std::string text = ZOLTRA::fmt_sprintf(
        "Attempted to add resistor between nodes %s and %s (which belong to net #%d) to net %s (#%d)\n", node1.c_str(),
        node2.c_str(), net_id, net_name.c_str(), builder.get_net_id());
    if (allow_inconsistency) {
        if (print_build_time_warnings()) std::printf("[WARNING] %s", text.c_str());
        return false;
    }
    // With a builder of net 7, a resistor offered for net 9 whose ends belong to nets 9 and 7
    // fails twice with 9 and is added with 7.
    if (try_add(node1_net_id) || try_add(node2_net_id)) return true;
    // Cuts off the line feed that the text carries for the printed warning.
    throw DCALC_SPEF_CONTENT_ERROR(text.substr(0, text.size() - 1));
}

namespace {
// The template map's policy: keys are templates compared by value.
struct TEMPLATE_OPS {
    static std::uint32_t hash(const DCALC_TIMING_NET_TEMPLATE* t) { return DCALC_TIMING_NET_TEMPLATE::hash(*t); }
    static bool equal(const DCALC_TIMING_NET_TEMPLATE* a, const DCALC_TIMING_NET_TEMPLATE* b) { return *a == *b; }
};
}  // namespace

// Lets nets with equal values share one template. The first net with given values keeps its own,
// and later ones are pointed to it: if the templates of three nets are T1, T2 and T3 and T2 equals
// T1, then T1 and T3 are kept and the second net moves to T1. Each net must have a template, as
// the map hashes and compares through the pointer.
void DCALC_TIMING_NET_MANAGER::template_nets() {
    KTL_HASH_LITE<const DCALC_TIMING_NET_TEMPLATE*, int, TEMPLATE_OPS> kept_map;
    std::vector<DCALC_TIMING_NET_TEMPLATE*> kept;
    for (DCALC_TIMING_NET& net : m_nets) {
        const auto [it, inserted] = kept_map.insert_impl(net.m_template, static_cast<int>(kept.size()));
        if (inserted) {
            kept.push_back(net.m_template);
        } else {
            net.m_template = kept[it->second];
        }
    }
    // Every template that no net points to any more goes with the old list.
    KTL_HASH_SET_LITE<const DCALC_TIMING_NET_TEMPLATE*> kept_set;
    for (const DCALC_TIMING_NET_TEMPLATE* t : kept) kept_set.insert(t);
    // The old list gives up the kept templates, so clearing it deletes just the unused ones. Until
    // the loop below wraps them again, the plain pointers in kept are their only hold. Each
    // pointer is in kept once, so no template gets two owners.
    for (std::unique_ptr<DCALC_TIMING_NET_TEMPLATE>& t : m_net_templates) {
        if (kept_set.exists(t.get())) (void)t.release();
    }
    m_net_templates.clear();
    for (DCALC_TIMING_NET_TEMPLATE* t : kept) m_net_templates.emplace_back(t);
}

// Marks pins reached by the net being traced.
static constexpr int sentinel_net_id = 0x7fffffff;

// Gives the pins joined by wire edges a common net id, counting from 0 in the order of each net's
// lowest pin. An illegal id means not reached yet, the sentinel means reached by the current
// trace, and a number means finished. With pins 0, 2 and 5 wired together and 1 alone, the first
// three get 0 and pin 1 gets 1. Internal liberty pins do not start a net.
void DCALC_TIMING_NET_MANAGER::assign_net_ids_to_pins(DCALC_TIMING_MODULES* modules) {
    const auto pin_at = [modules](DCALC_PORT_ID id) {
        if (!modules->pin_exists(id))
            MSG_INTERNAL_ERROR::report("pin_exists(pin_id)", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
        return modules->get_pin_instance(id);
    };
    const DCALC_TIMING_MODULES::FULL_GRAPH& graph = modules->get_full_graph();
    int count = 0;
    std::vector<DCALC_PORT_ID> collected;
    // Pins whose wire edges are still to be walked. A net is traced with an
    // explicit stack: a chain of wire edges may be as long as the net.
    std::vector<DCALC_PORT_ID> pending;
    for (int p = 0; p < modules->get_num_pin_instances(); ++p) {
        DCALC_TIMING_PIN_HANDLE* start = modules->get_pin_instance(DCALC_PORT_ID(p));
        if (start->m_net_id != DCALC_TIMING_NET_ILLEGAL_ID || start->is_internal_liberty_pin(modules)) continue;
        collected.clear();
        start->m_net_id = sentinel_net_id;
        collected.push_back(DCALC_PORT_ID(p));
        pending.assign(1, DCALC_PORT_ID(p));
        while (!pending.empty()) {
            const DCALC_TIMING_PIN_HANDLE* pin = pin_at(pending.back());
            pending.pop_back();
            for (const bool fanin : {true, false}) {
                for (DCALC_EDGE_ITERATOR it(*pin, graph, modules, fanin); !it.at_end(); ++it) {
                    if (!it.is_wire_edge()) continue;
                    const DCALC_PORT_ID other_id = it.get_pin_id();
                    DCALC_TIMING_PIN_HANDLE* other = pin_at(other_id);
                    if (other->m_net_id == DCALC_TIMING_NET_ILLEGAL_ID) {
                        // Marked when it is put on the stack and not when it is taken off, so a
                        // pin that several edges reach is collected and walked once.
                        other->m_net_id = sentinel_net_id;
                        collected.push_back(other_id);
                        pending.push_back(other_id);
                    } else if (other->m_net_id != sentinel_net_id) {
                        // Edges are followed in both directions, so a trace reaches the whole net.
                        // Meeting a pin that already has a number means that the edges differ
                        // between their two ends, or that the pin had an id before the call.
                        MSG_INTERNAL_ERROR::report("sentinel_net_id == pin->get_net_id()", "DCALC", DCALC_SOURCE_UNIT,
                                                   __LINE__);
                    }
                }
            }
        }
        // The number replaces the sentinel once the trace is complete. A sentinel left behind
        // would make the next trace take the pin for its own.
        for (const DCALC_PORT_ID id : collected) pin_at(id)->m_net_id = count;
        ++count;
    }
    modules->set_num_net_ids(count);
}

// ---------------------------------------------------------------- joining pieces
namespace {

// For these two families attach_pin_to_rc_network ties a pin to all the target pins it reaches
// instead of the first, with a tiny resistance instead of zero, and connect_disjoint_networks
// joins the pieces of an unmerged net instead of refusing them.
bool is_special_block(const DCALC_TIMING_MODULES* modules) {
    const int family = static_cast<int>(modules->get_family());
    return family == 15 || family == 50;
}

const DCALC_TIMING_PIN_HANDLE& existing_pin(const DCALC_TIMING_MODULES* modules, DCALC_PORT_ID id) {
    if (!modules->pin_exists(id)) MSG_INTERNAL_ERROR::report("pin_exists(id)", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
    return *modules->get_pin_instance(id);
}

}  // namespace

// Adds an element for each node that was appended after the forest was made, and puts it into the
// given set. Call it as soon as a step has added nodes, so that element ids keep matching node
// ids. A new element has rank 0, so the root of the given set stays the root.
void DCALC_TIMING_WIRE_BUILDER::grow_forest(DCALC_DISJOINT_SETS& sets, int joined_set) const {
    while (sets.size() < static_cast<int>(m_nodes.size())) sets.unite(sets.add_element(), joined_set);
}

// Searches the netlist's wires breadth first from the pin and shorts it to the target pins it
// finds, normally just the first, which is then the nearest in wire edges. Pins already in
// visited_pins are barriers: they are neither entered nor matched. Targets must have a node in the
// network. The pins tied to are returned, and an empty result means that nothing was added.
std::vector<DCALC_PORT_ID> DCALC_TIMING_WIRE_BUILDER::attach_pin_to_rc_network(const DCALC_TIMING_MODULES* modules,
                                                                               DCALC_PORT_ID pin_inst_id,
                                                                               const PIN_SET& target_pins,
                                                                               PIN_SET& visited_pins) {
    const bool special = is_special_block(modules);
    const DCALC_TIMING_PIN_HANDLE& pin = existing_pin(modules, pin_inst_id);
    std::vector<DCALC_PORT_ID> result;
    std::vector<DCALC_PORT_ID> queue = {pin_inst_id};
    visited_pins.insert(pin_inst_id);
    bool done = false;
    // The queue is walked by index, because adding pins in the body may move its storage.
    for (std::size_t head = 0; head < queue.size() && !done; ++head) {
        const DCALC_TIMING_PIN_HANDLE& p = existing_pin(modules, queue[head]);
        for (const bool fanin : {true, false}) {
            for (DCALC_EDGE_ITERATOR it(p, modules->get_full_graph(), modules, fanin); !it.at_end() && !done; ++it) {
                if (!it.is_wire_edge()) continue;
                const DCALC_TIMING_PIN_HANDLE& iter_pin = it.get_pin();
                // Wire edges stay inside one net, as assign_net_ids_to_pins numbered the pins
                // along them. A different id means that the graph changed after the numbering.
                if (iter_pin.m_net_id != pin.m_net_id) {
                    MSG_INTERNAL_ERROR::report("iter_pin.get_net_id() == pin.get_net_id()", "DCALC", DCALC_SOURCE_UNIT,
                                               __LINE__);
                }
                const DCALC_PORT_ID q = iter_pin.m_pin_inst_id;
                if (visited_pins.exists(q)) continue;
                if (target_pins.exists(q)) {
                    result.push_back(q);
                    if (special) {
                        visited_pins.insert(q);
                    } else {
                        done = true;
                    }
                    // A target is not put in the queue, so the search does not run through it to
                    // pins behind it.
                    continue;
                }
                queue.push_back(q);
                visited_pins.insert(q);
            }
            if (done) break;
        }
    }

    const std::string pin_name = modules->get_pin_inst_str(pin_inst_id);
    // The value is in kOhm, so the special families get one micro-ohm and the others a true zero.
    const DCALC_RESISTANCE_KOHM short_resistance = special ? 1e-9f : 0.0f;
    for (const DCALC_PORT_ID pin_to_connect : result) {
        if (m_pin_inst_id_to_node_id.find(pin_to_connect.get_id_in_str_db()) == m_pin_inst_id_to_node_id.end()) {
            MSG_INTERNAL_ERROR::report("m_pin_inst_id_to_node_id.exists(pin_to_connect.get_id_in_str_db())", "DCALC",
                                       DCALC_SOURCE_UNIT, __LINE__);
        }
        const std::string other_name = modules->get_pin_inst_str(pin_to_connect);
        if (print_build_time_warnings()) {
            std::printf("[WARNING] Net #%d: Shorting pins %s and %s in the RC network\n", m_net_id, pin_name.c_str(),
                        other_name.c_str());
        }
        // Makes sure that the pin has a node, without adding load. On further rounds of the loop
        // the node is found again and stays as it is.
        add_capacitor(pin_name, pin_inst_id.get_int_data(), 0.0f);
        add_resistor(pin_name, pin_inst_id.get_int_data(), other_name, pin_to_connect.get_int_data(), short_resistance,
                     NO_TEMPERATURE_COEFFICIENTS, 25);
    }
    return result;
}

// Joins the pieces that hold the network's pins and returns the root of the joined set, which
// connect_disjoint_pins and find_disjoint_elements expect as the primary one. The forest must
// already reflect the resistors, and the network must hold at least one pin. When the pins lie in
// one piece from the start, nothing is added.
int DCALC_TIMING_WIRE_BUILDER::connect_disjoint_networks(const DCALC_TIMING_MODULES* modules,
                                                         DCALC_DISJOINT_SETS& sets) {
    // (pin, the first node the pin is on), in pair order.
    std::unordered_map<int, int> first_node;
    // A pin can be listed with more than one node; emplace ignores the later ones, so the pin is
    // judged by its first node.
    for (const auto& [pin, node] : m_pin_inst_id_to_node_id) first_node.emplace(pin, node);
    std::vector<std::pair<int, int>> pins_in_rc_network;
    for (const auto& [pin, node] : m_pin_inst_id_to_node_id) pins_in_rc_network.emplace_back(pin, first_node[pin]);
    DCALC_CHECK(pins_in_rc_network.size() > 0, "pins_in_rc_network.size() > 0");
    if (pins_in_rc_network.size() == 1) return sets.find(pins_in_rc_network[0].second);
    // A network whose pins are all joined already has nothing to connect:
    // the pair search below would find no two pieces (and costs the square
    // of the pins of a large net).
    const int first_set = sets.find(pins_in_rc_network[0].second);
    bool joined_already = true;
    for (const auto& [pin, node] : pins_in_rc_network) joined_already = joined_already && sets.find(node) == first_set;
    if (joined_already) return first_set;

    int primary_node_set_id = DCALC_DISJOINT_SETS::ILLEGAL_SET_ID;
    for (const auto& [a, src_node_id] : pins_in_rc_network) {
        for (const auto& [b, dst_node_id] : pins_in_rc_network) {
            if (a == b) continue;
            DCALC_CHECK(src_node_id != dst_node_id, "src_node_id != dst_node_id");
            // The roots are looked up for each pair, since a short added for an earlier pair may
            // have joined these two as well.
            const int sa = sets.find(src_node_id);
            const int sb = sets.find(dst_node_id);
            if (sa == sb) continue;
            // Targets: the pins of b's piece; the search may not pass through
            // the pins of the other pieces.
            PIN_SET targets;
            PIN_SET visited;
            for (const auto& [pin, node] : m_pin_inst_id_to_node_id) {
                if (sets.find(node) == sb) {
                    targets.insert(DCALC_PORT_ID(pin));
                } else if (pin != a) {
                    visited.insert(DCALC_PORT_ID(pin));
                }
            }
            const std::vector<DCALC_PORT_ID> attached =
                attach_pin_to_rc_network(modules, DCALC_PORT_ID(a), targets, visited);
            // The netlist has no wire path between the two pieces that avoids the pins of the
            // others. Another pair may still link them.
            if (attached.empty()) continue;
            // One net's parasitics that leave two of its pins (ports
            // included) apart lack the wire between them.
            if (!m_merged && !is_special_block(modules)) {
                throw refusal(ZOLTRA::fmt_sprintf(
                    "the resistors of net %s leave its pins %s and %s apart, which the netlist wires together: "
                    "the parasitics of a net join every pin they name",
                    net_text().c_str(), modules->get_pin_inst_str(DCALC_PORT_ID(a)).c_str(),
                    modules->get_pin_inst_str(attached.front()).c_str()));
            }
            // The short lies in the edges now, but the forest does not know it yet. The two sets
            // are united first, then the nodes that the short created join them, and the root is
            // looked up last, because either old root may have lost that role.
            sets.unite(sa, sb);
            const int joined = sets.find(sb);
            grow_forest(sets, joined);
            primary_node_set_id = sets.find(joined);
        }
    }
    // No pair could be joined although the pins are not all in one set. The loop looks for the
    // first pin outside the set of the first one, so that the message can name both.
    if (primary_node_set_id == DCALC_DISJOINT_SETS::ILLEGAL_SET_ID) {
        primary_node_set_id = sets.find(m_pin_inst_id_to_node_id.begin()->second);
        for (const auto& [pin, node] : m_pin_inst_id_to_node_id) {
            const int node_set_id = sets.find(node);
            // The parasitics joined the net's pins into networks that no wire
            // of the netlist joins either.
            if (node_set_id != primary_node_set_id) {
                throw refusal(ZOLTRA::fmt_sprintf(
                    "node_set_id == primary_node_set_id: the resistors of net %s leave its pins %s and %s in "
                    "networks that no wire joins",
                    net_text().c_str(),
                    modules->get_pin_inst_str(DCALC_PORT_ID(m_pin_inst_id_to_node_id.begin()->first)).c_str(),
                    modules->get_pin_inst_str(DCALC_PORT_ID(pin)).c_str()));
            }
        }
    }
    return primary_node_set_id;
}

// The name from the parasitics when there is one, else the id, as in "#12".
std::string DCALC_TIMING_WIRE_BUILDER::net_text() const {
    return m_spef_name.empty() ? "#" + std::to_string(m_net_id) : m_spef_name;
}

// Ties the boundary pins that the parasitics left out to the primary network and returns the
// number of shorts added. That can exceed the number of pins, as a pin of a special block may be
// tied to several others. Pins that are not at the net's boundary are passed over and get no node.
int DCALC_TIMING_WIRE_BUILDER::connect_disjoint_pins(const DCALC_TIMING_MODULES* modules,
                                                     const std::vector<DCALC_PORT_ID>& pins, DCALC_DISJOINT_SETS& sets,
                                                     int primary_node_set_id) {
    // Taken once, before pins are added, so each pin is tied to a pin that the network had at the
    // start and not to one attached in this loop. The search may still pass through such a pin on
    // its way.
    PIN_SET rc_pins;
    for (const auto& [pin, node] : m_pin_inst_id_to_node_id) rc_pins.insert(DCALC_PORT_ID(pin));
    int count = 0;
    for (const DCALC_PORT_ID pin_inst_id : pins) {
        const DCALC_TIMING_PIN_HANDLE& pin = existing_pin(modules, pin_inst_id);
        if (pin.m_net_id != m_net_id) {
            MSG_INTERNAL_ERROR::report("pin.get_net_id() == get_net_id()", "DCALC", DCALC_SOURCE_UNIT, __LINE__);
        }
        if (!pin.is_at_net_boundary(modules)) continue;
        PIN_SET visited;
        const std::vector<DCALC_PORT_ID> attached = attach_pin_to_rc_network(modules, pin_inst_id, rc_pins, visited);
        // The parasitics leave out a pin that no wire joins to their network.
        if (attached.empty()) {
            throw refusal(
                ZOLTRA::fmt_sprintf("Net %s: Unable to attach net boundary pin %s that was not specified in "
                                    "SPEF to the RC network",
                                    net_text().c_str(), modules->get_pin_inst_str(pin_inst_id).c_str()));
        }
        for (const DCALC_PORT_ID attached_pin : attached) {
            DCALC_CHECK(attached_pin != pin_inst_id, "attached_pin != pin_inst_id");
            const int attached_node_set = sets.find(m_pin_inst_id_to_node_id.at(attached_pin.get_int_data()));
            // The pin joins a fragment of the parasitics' network that their
            // resistors leave apart from the rest.
            if (attached_node_set != primary_node_set_id) {
                throw refusal(
                    ZOLTRA::fmt_sprintf("attached_node_set == primary_node_set_id: pin %s of net %s reaches a fragment "
                                        "of the network that the resistors leave apart from the rest",
                                        modules->get_pin_inst_str(pin_inst_id).c_str(), net_text().c_str()));
            }
            // The attached pin may have brought a new node. The forest needs an element for it,
            // since find stops on an id beyond its size.
            grow_forest(sets, primary_node_set_id);
            primary_node_set_id = sets.find(primary_node_set_id);
            ++count;
        }
    }
    return count;
}
