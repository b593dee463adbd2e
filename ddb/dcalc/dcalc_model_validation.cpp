// The structural check of a block model read from an archive (see
// dcalc_model_validation.h).
#include "ddb/dcalc/dcalc_model_validation.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_per_corner_timing_arcs.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_delay_type.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "kgl/kgl_null_data.h"
#include "platform/pdb/pdb_errc.h"

// A failed check ends the read naming the archive; its text is made only
// then (the checks run for every record of a model).
#define DCALC_MODEL_REQUIRE(holds, what) \
    do {                                 \
        if (!(holds)) fail(what);        \
    } while (0)

// The checks reach the stored members of the model's classes, which name
// this class their friend.
class DCALC_MODEL_VALIDATOR {
  public:
    explicit DCALC_MODEL_VALIDATOR(const std::string& archive) : m_archive(archive) {}

    void common_model(const DCALC_TIMING_MODULES& model);
    void corner_model(const DCALC_PER_CORNER_TIMING_MODULES& model, const DCALC_TIMING_MODULES& common);

  private:
    // Does not return, so the code after a check may index or dereference what the check has
    // established. The order of the checks within a method is therefore part of their meaning.
    [[noreturn]] void fail(const std::string& what) const { pdb_throw(pdb_corrupt_archive_errc(), m_archive, what); }
    static std::string num(long long value) { return std::to_string(value); }
    std::string module_text(const DCALC_TIMING_BLOCK_INFO& module) const;

    void module(const DCALC_TIMING_BLOCK_INFO& module);
    void edge_manager(const DCALC_TIMING_BLOCK_INFO& module);
    void timing_arcs(const DCALC_TIMING_BLOCK_INFO& module);
    void instances();
    void pin_instances();
    void full_graph();
    template <class MAP>
    void moded_map(const MAP& map, std::size_t elements, int modes, std::size_t slots, const std::string& what);
    template <class GRAPH>
    void graph(const GRAPH& graph, const std::string& what);
    void per_corner_arcs(const DCALC_PER_CORNER_TIMING_ARCS& arcs, const DCALC_TIMING_BLOCK_INFO& module);
    void edge_data(const DCALC_TIMING_EDGE_DATA_WRAPPER& wrapper, const std::string& what);
    void nets(const DCALC_TIMING_NET_MANAGER& nets);

    // Held by reference: the caller's string must outlive the validator, as it does in the two
    // functions at the end, where the validator is a temporary of one statement.
    const std::string& m_archive;
    // The common model in both uses. common_model and corner_model set it before anything else,
    // since module_text and the other checks read names, pins and instances through it.
    const DCALC_TIMING_MODULES* m_model = nullptr;
    // The modules of the common model being checked (a corner's check
    // reaches them through the common model's map).
    std::unordered_set<const DCALC_TIMING_BLOCK_INFO*> m_modules;
};

// The name is looked up after has_id has confirmed the id; otherwise the text shows the number, so
// a message can be made for a module whose id has no name.
std::string DCALC_MODEL_VALIDATOR::module_text(const DCALC_TIMING_BLOCK_INFO& module) const {
    const int id = module.m_id.get_int_data();
    return "module " + (m_model->m_string_database.has_id(id) ? m_model->m_string_database.get_string(id) : num(id));
}

// A stored graph: its maps as long as its node and edge slots, every link
// an edge slot or "none", each live edge in its source's fan-out list and
// its target's fan-in list exactly once (so every walk ends), and the free
// lists of free slots only.
template <class GRAPH>
void DCALC_MODEL_VALIDATOR::graph(const GRAPH& g, const std::string& what) {
    using I = typename GRAPH::ID;
    // first[n] holds the heads of a node's fan-out and fan-in lists, and next[e] the following
    // edge in each. last and prev are the tails and backward links; both may be empty. The free
    // lists are threaded through them as well: free edges through prev[e].m_fanout, free nodes
    // through last[n].m_fanout.
    const auto& first = g.get_first_fanout();
    const auto& next = g.get_next_fanout();
    const auto& last = g.get_last_fanout();
    const auto& prev = g.get_prev_fanout();
    const std::size_t nodes = first.size();
    const std::size_t edges = g.get_edges().size();
    // A graph of node payloads holds one per node; the reader of a graph of
    // null payloads refuses a stored count other than none or the node
    // count, and drops them.
    if constexpr (!std::is_same_v<typename GRAPH::NODE_DATA, KGL::NULL_DATA>) {
        DCALC_MODEL_REQUIRE(g.get_nodes().size() == nodes, what + " holds payloads of another node count");
    }
    // The sizes are settled before anything is indexed: the code below reads first and last by
    // node and next and prev by edge without further bounds checks.
    DCALC_MODEL_REQUIRE(last.empty() || last.size() == nodes, what + " holds link lists of another node count");
    DCALC_MODEL_REQUIRE(next.size() == edges && (prev.empty() || prev.size() == edges),
                        what + " holds link lists of another edge count");
    DCALC_MODEL_REQUIRE(last.empty() == prev.empty(), what + " is finalised in part");
    // -1 ends a list. The sign is tested before the cast, since a negative id turned into
    // std::size_t would be a huge number.
    const auto link = [&](I id) { return id == -1 || (id >= 0 && static_cast<std::size_t>(id) < edges); };
    for (std::size_t e = 0; e < edges; ++e) {
        // A free slot has no edge to check, and its links may belong to the list of free edges,
        // which is followed separately at the end.
        if (!g.is_edge_live(static_cast<I>(e))) continue;
        const auto& edge = g.get_edges()[e];
        DCALC_MODEL_REQUIRE(
            g.is_valid_node_id(edge.m_source) && g.is_valid_node_id(edge.m_target),
            what + ": edge " + num(static_cast<long long>(e)) + " joins a node the graph does not hold");
        DCALC_MODEL_REQUIRE(
            link(next[e].m_fanout) && link(next[e].m_fanin) &&
                (prev.empty() || (link(prev[e].m_fanout) && link(prev[e].m_fanin))),
            what + ": edge " + num(static_cast<long long>(e)) + " links to an edge the graph does not hold");
    }
    // One byte per edge: bit 0 is set when the edge is met in a fan-out list, bit 1 when it is met
    // in a fan-in list.
    std::vector<std::uint8_t> seen(edges, 0);
    for (std::size_t n = 0; n < nodes; ++n) {
        if (!g.is_valid_node_id(static_cast<I>(n))) continue;
        // The head of the fan-out list is not tested here: the walk below tests the id it starts
        // from, as it does every id it moves to.
        DCALC_MODEL_REQUIRE(
            link(first[n].m_fanin) && (last.empty() || (link(last[n].m_fanout) && link(last[n].m_fanin))),
            what + ": node " + num(static_cast<long long>(n)) + " links to an edge the graph does not hold");
        // Half 0 walks the fan-out list and expects the node to be the edge's source; half 1 walks
        // the fan-in list and expects it to be the target.
        for (int half = 0; half < 2; ++half) {
            I e = half == 0 ? first[n].m_fanout : first[n].m_fanin;
            while (e != -1) {
                // link(e) comes first, so is_edge_live is asked about ids within the edge slots
                // only.
                DCALC_MODEL_REQUIRE(link(e) && g.is_edge_live(e), what + ": node " + num(static_cast<long long>(n)) +
                                                                      " lists an edge the graph does not hold");
                const auto& edge = g.get_edges()[static_cast<std::size_t>(e)];
                // The bit must still be clear. A list that runs back into itself meets an edge for
                // the second time and is refused there, which bounds the walk: every step sets a
                // new bit, and there are two per edge.
                DCALC_MODEL_REQUIRE(
                    (half == 0 ? edge.m_source : edge.m_target) == static_cast<I>(n) &&
                        (seen[static_cast<std::size_t>(e)] & (1u << half)) == 0,
                    what + ": the edge lists of node " + num(static_cast<long long>(n)) + " do not hold together");
                seen[static_cast<std::size_t>(e)] |= static_cast<std::uint8_t>(1u << half);
                e = half == 0 ? next[static_cast<std::size_t>(e)].m_fanout : next[static_cast<std::size_t>(e)].m_fanin;
            }
        }
    }
    for (std::size_t e = 0; e < edges; ++e) {
        // 3 means both bits. An edge listed by its source but not by its target has 1 and is
        // refused. An edge from a node to itself needs both bits too, one from each list of that
        // node.
        DCALC_MODEL_REQUIRE(
            !g.is_edge_live(static_cast<I>(e)) || seen[e] == 3,
            what + ": edge " + num(static_cast<long long>(e)) + " is missing from the lists of its nodes");
    }
    // The free lists: free slots, each once.
    std::size_t steps = 0;
    // The step to the next slot reads prev[e] only after the body has accepted e, so the index is
    // in range and prev is not empty. The step count comes last in the condition: a list of more
    // steps than there are slots must repeat one, so a loop ends in a refusal.
    for (I e = g.get_first_edge_id_on_free_list(); e != -1; e = prev[static_cast<std::size_t>(e)].m_fanout) {
        DCALC_MODEL_REQUIRE(
            e >= 0 && static_cast<std::size_t>(e) < edges && !prev.empty() && !g.is_edge_live(e) && ++steps <= edges,
            what + ": its list of free edges does not hold together");
    }
    steps = 0;
    // The same for nodes, threaded through last[n].m_fanout. A slot on this list must not be a
    // valid node.
    for (I n = g.get_first_node_id_on_free_list(); n != -1; n = last[static_cast<std::size_t>(n)].m_fanout) {
        DCALC_MODEL_REQUIRE(n >= 0 && static_cast<std::size_t>(n) < nodes && !last.empty() && !g.is_valid_node_id(n) &&
                                ++steps <= nodes,
                            what + ": its list of free nodes does not hold together");
    }
}

// The slots of moded data: every element below `elements`, every mode below
// `modes`, every slot below `slots`, and the per-mode view (when set up)
// within the pairs.
template <class MAP>
void DCALC_MODEL_VALIDATOR::moded_map(const MAP& map, std::size_t elements, int modes, std::size_t slots,
                                      const std::string& what) {
    // Fewer lists than elements is normal, because register_index grows them only up to the
    // highest element that has data.
    DCALC_MODEL_REQUIRE(map.m_elem_to_mode_list.size() <= elements,
                        what + " has data of " + num(static_cast<long long>(map.m_elem_to_mode_list.size())) +
                            " elements of " + num(static_cast<long long>(elements)));
    // m_index_size becomes the bound for the slots below, so it is itself held against the data
    // first. A caller without such a limit passes SIZE_MAX.
    DCALC_MODEL_REQUIRE(map.m_index_size <= slots, what + " gives out " + num(map.m_index_size) + " slots of " +
                                                       num(static_cast<long long>(slots)));
    for (const auto& list : map.m_elem_to_mode_list) {
        for (const auto& pair : list) {
            // The cast to unsigned comes after the test for a negative slot. With 4 slots given
            // out, slots 0 to 3 pass and 4 is refused.
            DCALC_MODEL_REQUIRE(pair.mode_id >= 0 && pair.mode_id < modes && pair.index >= 0 &&
                                    static_cast<std::uint32_t>(pair.index) < map.m_index_size,
                                what + " names mode " + num(pair.mode_id) + " and slot " + num(pair.index) + " of " +
                                    num(modes) + " modes and " + num(map.m_index_size) + " slots");
        }
    }
    // No offsets means that the per-mode view was not set up; the lists checked above are then all
    // there is.
    if (map.m_mode_offset.empty()) return;
    // There is one offset more than there are modes. Offsets 0, 2, 5 describe two modes over 5
    // pairs: mode 0 has pairs 0 and 1, mode 1 has pairs 2 to 4.
    DCALC_MODEL_REQUIRE(map.m_mode_offset.size() - 1 <= static_cast<std::size_t>(modes) &&
                            map.m_mode_offset.front() == 0 &&
                            static_cast<std::size_t>(map.m_mode_offset.back()) == map.m_mode_to_index_mapping.size(),
                        what + " has a per-mode view of another size");
    for (std::size_t m = 1; m < map.m_mode_offset.size(); ++m) {
        // With the first offset 0 and the last equal to the number of pairs, ascending order puts
        // every range in between within the pairs. Equal neighbours are a mode without pairs.
        DCALC_MODEL_REQUIRE(map.m_mode_offset[m - 1] <= map.m_mode_offset[m],
                            what + " has a per-mode view out of order");
    }
    for (const auto& pair : map.m_mode_to_index_mapping) {
        int e;
        // An element id is either a plain integer or an id class with get_int_data(); the choice
        // is made when the template is compiled.
        if constexpr (std::is_integral_v<decltype(pair.elem_id)>) {
            e = pair.elem_id;
        } else {
            e = pair.elem_id.get_int_data();
        }
        // The element is held against the lists the map has, not against `elements`, so a view
        // cannot name an element beyond the lists it was built from.
        DCALC_MODEL_REQUIRE(e >= 0 && static_cast<std::size_t>(e) < map.m_elem_to_mode_list.size() && pair.index >= 0 &&
                                static_cast<std::uint32_t>(pair.index) < map.m_index_size,
                            what + " has a per-mode view naming element " + num(e) + " and slot " + num(pair.index));
    }
}

void DCALC_MODEL_VALIDATOR::edge_manager(const DCALC_TIMING_BLOCK_INFO& module) {
    const DCALC_TIMING_EDGE_MANAGER& edges = module.m_edge_manager;
    const auto& g = edges.m_edge_graph;
    const std::string what = "the edges of " + module_text(module);
    // Comes first: the loops below index nodes and edges by slot and rely on the sizes and on the
    // valid ends of live edges.
    graph(g, what);
    const std::size_t nodes = g.get_first_fanout().size();
    const std::size_t count = g.get_edges().size();
    for (std::size_t n = 0; n < nodes; ++n) {
        if (!g.is_valid_node_id(static_cast<int>(n))) continue;
        const DCALC_TIMING_EDGE_PIN_ID& pin = g.get_nodes()[n];
        const DCALC_TIMING_BLOCK_INFO* owner = &module;
        // A pin without a parent instance belongs to the module itself. With one, it is a pin of
        // that sub-instance's module, found through the sub-instance map. The pointer taken from
        // there may be followed because module() has already found it among the model's modules.
        if (pin.m_parent_inst.is_valid()) {
            const auto sub = module.m_sub_instances.find(pin.m_parent_inst.get_int_data());
            DCALC_MODEL_REQUIRE(
                sub != module.m_sub_instances.end(),
                what + ": a pin of sub-instance " + num(pin.m_parent_inst.get_int_data()) + ", which it has not");
            owner = sub->second.second;
        }
        DCALC_MODEL_REQUIRE(owner->find_pin(pin.m_pin) != nullptr,
                            what + ": pin " + num(pin.m_pin.get_int_data()) + ", which its module has not");
    }
    for (std::size_t e = 0; e < count; ++e) {
        if (!g.is_edge_live(static_cast<int>(e))) continue;
        const DCALC_TIMING_EDGE_INFO& info = g.get_edges()[e].m_data;
        // The unateness is tested at both ends of its range, the timing type at its upper end.
        DCALC_MODEL_REQUIRE(info.m_unateness >= CDB_POS_UNATE && info.m_unateness <= CDB_INDEPENDENT_UNATE &&
                                info.m_timing_type <= DCALC_TIMING_TYPE_LOW_PULSE_WIDTH,
                            what + ": edge " + num(static_cast<long long>(e)) + " is of no known kind");
    }
    // The lookups store slot numbers, so an entry must name a live edge here and a valid node
    // below; a slot that is free is refused just like one out of range.
    for (const auto& entry : edges.m_edge_id_lookup) {
        DCALC_MODEL_REQUIRE(g.is_edge_live(entry.second), what + ": its lookup names edge " + num(entry.second) +
                                                              " of " + num(static_cast<long long>(count)));
    }
    for (const auto& entry : edges.m_node_id_lookup) {
        DCALC_MODEL_REQUIRE(g.is_valid_node_id(entry.second), what + ": its lookup names node " + num(entry.second) +
                                                                  " of " + num(static_cast<long long>(nodes)));
    }
}

void DCALC_MODEL_VALIDATOR::timing_arcs(const DCALC_TIMING_BLOCK_INFO& module) {
    const DCALC_TIMING_ARCS& arcs = module.m_timing_arcs;
    const std::string what = "the modes of " + module_text(module);
    // The one bound for the mode numbers of this method: those in the hash, those of the attribute
    // values and those of the edge data map.
    const int modes = arcs.get_mode_count();
    for (const auto& set : arcs.m_condition_sets)
        DCALC_MODEL_REQUIRE(set.second != nullptr, what + ": a mode without conditions");
    for (const auto& entry : arcs.m_mode_hash) {
        DCALC_MODEL_REQUIRE(entry.second >= 0 && entry.second < modes,
                            what + ": mode " + num(entry.second) + " of " + num(modes));
    }
    // The hash stores positions in the attribute vector, so a position equal to its size is
    // already refused. The bit vector attributes below follow the same rule.
    for (const auto& entry : arcs.m_basic_hash) {
        DCALC_MODEL_REQUIRE(
            entry.second >= 0 && static_cast<std::size_t>(entry.second) < arcs.m_basic_attributes.size(),
            what + ": attribute " + num(entry.second) + " of " +
                num(static_cast<long long>(arcs.m_basic_attributes.size())));
    }
    for (const auto& entry : arcs.m_bitvec_hash) {
        DCALC_MODEL_REQUIRE(
            entry.second >= 0 && static_cast<std::size_t>(entry.second) < arcs.m_bitvec_attributes.size(),
            what + ": attribute " + num(entry.second) + " of " +
                num(static_cast<long long>(arcs.m_bitvec_attributes.size())));
    }
    for (const auto& attribute : arcs.m_basic_attributes) {
        for (const auto& value : attribute.m_values) {
            // The modes listed for an attribute value are mode numbers like those of the hash and
            // have the same range.
            for (const int mode : value.second) {
                DCALC_MODEL_REQUIRE(mode >= 0 && mode < modes,
                                    what + ": an attribute value of mode " + num(mode) + " of " + num(modes));
            }
        }
    }
    const auto& map = arcs.m_edge_data_map;
    const std::size_t edges = module.m_edge_manager.m_edge_graph.get_edges().size();
    // The elements are the module's edge slots. The data itself lies with the corners, so there is
    // no vector here to limit the slots; per_corner_arcs later requires an entry for each of them.
    moded_map(map, edges, modes, SIZE_MAX, what + ": its edge data");
    for (const KTL_BOOL_VECTOR& bits : arcs.m_edge_data_transition) {
        // One bit per slot for each transition. More bits than slots are accepted; fewer would let
        // a slot read past the end.
        DCALC_MODEL_REQUIRE(bits.size() >= map.m_index_size, what + ": its edge data has transitions of " +
                                                                 num(static_cast<long long>(bits.size())) +
                                                                 " slots of " + num(map.m_index_size));
    }
}

void DCALC_MODEL_VALIDATOR::module(const DCALC_TIMING_BLOCK_INFO& module) {
    const std::string what = module_text(module);
    const DCALC_TIMING_STRING_DATABASE& names = m_model->m_string_database;
    // Pins: ids of names, ordinals 0 .. n-1.
    const std::size_t pins = module.m_pins.size();
    std::vector<std::uint8_t> ordinal(pins, 0);
    for (const auto& [id, entry] : module.m_pins) {
        // The map key and the id inside the pin must agree, and has_id makes sure that the id can
        // be turned into a name.
        DCALC_MODEL_REQUIRE(names.has_id(id) && entry.second.m_id.get_int_data() == id,
                            what + ": pin " + num(id) + " is no name of the string table");
        // The ordinals of n pins must be 0 .. n-1 without repeats. Range and no repeat are enough,
        // since n distinct numbers below n leave no gap. Ordinals 0, 2, 2 fail at the second 2.
        // instances() adds these ordinals to m_first_pin.
        DCALC_MODEL_REQUIRE(entry.first >= 0 && static_cast<std::size_t>(entry.first) < pins && !ordinal[entry.first],
                            what + ": pin ordinal " + num(entry.first) + " of " + num(static_cast<long long>(pins)));
        ordinal[static_cast<std::size_t>(entry.first)] = 1;
    }
    // Both port lists hold pin ids, and each must be found among the module's pins. A module may
    // have empty lists.
    for (const std::vector<int>* list : {&module.m_input_pins, &module.m_output_pins}) {
        for (const int pin : *list) {
            DCALC_MODEL_REQUIRE(module.find_pin(DCALC_TIMING_PIN_ID(pin)) != nullptr,
                                what + ": port " + num(pin) + " is no pin of the module");
        }
    }
    // Sub-instances: ids of names, ordinals 0 .. n-1, modules of this model.
    const std::size_t subs = module.m_sub_instances.size();
    // The marks are reused for the sub-instances, resized to their number and cleared.
    ordinal.assign(subs, 0);
    for (const auto& [id, entry] : module.m_sub_instances) {
        DCALC_MODEL_REQUIRE(names.has_id(id), what + ": sub-instance " + num(id) + " is no name of the string table");
        DCALC_MODEL_REQUIRE(
            entry.first >= 0 && static_cast<std::size_t>(entry.first) < subs && !ordinal[entry.first],
            what + ": sub-instance ordinal " + num(entry.first) + " of " + num(static_cast<long long>(subs)));
        ordinal[static_cast<std::size_t>(entry.first)] = 1;
        // The stored pointer is only compared with the known modules here, not followed.
        // edge_manager and instances() follow it later on the strength of this check.
        DCALC_MODEL_REQUIRE(m_modules.count(entry.second) != 0, what + ": sub-instance " + names.get_string(id) +
                                                                    " is of a module the model does not hold");
    }
    // After the pins and sub-instances, because its pin check goes through them.
    edge_manager(module);
    timing_arcs(module);
}

// The flattened hierarchy, as create_block lays it out: the top-level
// instance, then each instance's children at m_first_child in sub-instance
// ordinal order and its pin instances at m_first_pin in pin ordinal order;
// every instance and every pin instance is reached once.
void DCALC_MODEL_VALIDATOR::instances() {
    const auto& instances = m_model->m_instances;
    const auto& pins = m_model->m_pin_instances;
    const std::size_t count = instances.size();
    std::vector<std::uint8_t> reached(count, 0);
    std::vector<std::uint8_t> pin_reached(pins.size(), 0);
    // Tested even for a model without instances. Names beyond the number of instances are
    // accepted.
    DCALC_MODEL_REQUIRE(
        m_model->m_instance_name_db.m_id_to_string.size() >= count,
        "the instance name table holds fewer names than the " + num(static_cast<long long>(count)) + " instances");
    if (count == 0) return;
    const int top = m_model->m_top_level_instance_id.get_int_data();
    DCALC_MODEL_REQUIRE(
        top >= 0 && static_cast<std::size_t>(top) < count,
        "the top-level instance " + num(top) + " is no instance of the " + num(static_cast<long long>(count)));
    // The top is the root of the walk below, so it must not itself be somebody's child.
    DCALC_MODEL_REQUIRE(
        !instances[static_cast<std::size_t>(top)].m_parent.is_valid(),
        "the top-level instance has parent " + num(instances[static_cast<std::size_t>(top)].m_parent.get_int_data()));
    // A stack of its own instead of recursion, so a deep hierarchy does not use up the call stack.
    // The top is marked at once, so no instance can claim it as a child.
    std::vector<int> stack{top};
    reached[static_cast<std::size_t>(top)] = 1;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        const DCALC_TIMING_BLOCK_INSTANCE& instance = instances[static_cast<std::size_t>(i)];
        const auto what = [&] { return "instance " + num(i); };
        // An instance's id is its position in the vector. The walk and the parent links both rely
        // on it.
        DCALC_MODEL_REQUIRE(instance.m_id.get_int_data() == i,
                            what() + " holds the id " + num(instance.m_id.get_int_data()));
        // Must come before the module is dereferenced on the next statement.
        DCALC_MODEL_REQUIRE(m_modules.count(instance.m_block) != 0, what() + " is of a module the model does not hold");
        const DCALC_TIMING_BLOCK_INFO& module = *instance.m_block;
        // Held as long long, so that adding an ordinal or a count cannot overflow an int.
        const long long first_child = instance.m_first_child.get_int_data();
        const std::size_t subs = module.m_sub_instances.size();
        // A module without sub-instances puts no demand on m_first_child. Otherwise the whole
        // block of children must fit: with 13 instances, 3 children from 10 pass (10 + 3 <= 13)
        // and 3 from 11 are refused.
        DCALC_MODEL_REQUIRE(subs == 0 || (first_child >= 0 && static_cast<std::size_t>(first_child) + subs <= count),
                            what() + ": its " + num(static_cast<long long>(subs)) + " children from " +
                                num(first_child) + " are no instances of the " + num(static_cast<long long>(count)));
        for (const auto& [sub, entry] : module.m_sub_instances) {
            // With m_first_child 10, the sub-instances of ordinals 0, 1 and 2 are instances 10, 11
            // and 12. The ordinals are distinct and in range, as module() has checked, so the
            // index stays within the block tested above.
            const std::size_t c = static_cast<std::size_t>(first_child + entry.first);
            const DCALC_TIMING_BLOCK_INSTANCE& child = instances[c];
            // The child must agree with its parent on all three counts: parent, sub-instance id
            // and module. Requiring that it was not reached before excludes shared children and
            // cycles, so an instance is pushed at most once and the walk ends.
            DCALC_MODEL_REQUIRE(
                !reached[c] && child.m_parent.get_int_data() == i && child.m_child.get_int_data() == sub &&
                    child.m_block == entry.second,
                what() + ": its child " + num(static_cast<long long>(c)) + " is not the sub-instance its module has");
            reached[c] = 1;
            stack.push_back(static_cast<int>(c));
        }
        const long long first_pin = instance.m_first_pin.get_int_data();
        const std::size_t module_pins = module.m_pins.size();
        // The same rule for the block of pin instances: a module without pins needs no valid
        // m_first_pin.
        DCALC_MODEL_REQUIRE(
            module_pins == 0 || (first_pin >= 0 && static_cast<std::size_t>(first_pin) + module_pins <= pins.size()),
            what() + ": its " + num(static_cast<long long>(module_pins)) + " pins from " + num(first_pin) +
                " are no pin instances of the " + num(static_cast<long long>(pins.size())));
        for (const auto& [pin, entry] : module.m_pins) {
            const std::size_t p = static_cast<std::size_t>(first_pin + entry.first);
            const DCALC_TIMING_PIN_HANDLE& handle = pins[p];
            // A pin instance carries its own position, its instance and its pin id. All must match
            // the place the layout gives it, and no other instance may have claimed it.
            DCALC_MODEL_REQUIRE(
                !pin_reached[p] && handle.m_pin_inst_id.get_int_data() == static_cast<int>(p) &&
                    handle.m_block_inst_id.get_int_data() == i && handle.m_pin_id.get_int_data() == pin,
                what() + ": its pin instance " + num(static_cast<long long>(p)) + " is not the pin its module has");
            pin_reached[p] = 1;
        }
    }
    // What the walk has not reached is either cut off from the top or in a loop of its own. From
    // here on every instance is known to have passed the checks above, its module pointer
    // included.
    for (std::size_t i = 0; i < count; ++i) {
        DCALC_MODEL_REQUIRE(reached[i] != 0, "instance " + num(static_cast<long long>(i)) + " is not in the hierarchy");
    }
    for (std::size_t p = 0; p < pins.size(); ++p) {
        DCALC_MODEL_REQUIRE(pin_reached[p] != 0,
                            "pin instance " + num(static_cast<long long>(p)) + " is no pin of an instance");
    }
    for (const auto& [block, list] : m_model->m_instances_of_block) {
        for (const int i : list) {
            // m_block can be followed here because the loop above has shown that each instance was
            // visited. The range test stands before the index in the same condition.
            DCALC_MODEL_REQUIRE(i >= 0 && static_cast<std::size_t>(i) < count &&
                                    instances[static_cast<std::size_t>(i)].m_block->m_id.get_int_data() == block,
                                "the instances of module " + num(block) + " name instance " + num(i) + " of another");
        }
    }
}

void DCALC_MODEL_VALIDATOR::pin_instances() {
    const auto& pins = m_model->m_pin_instances;
    const int nets = m_model->m_num_net_ids;
    // An empty head list means that the full graph has not been built.
    const bool graph_built = !m_model->m_full_graph.get_first_fanout().empty();
    // The number of nets cannot exceed the number of pin instances. It then serves as the bound
    // for the net ids below.
    DCALC_MODEL_REQUIRE(
        nets >= 0 && static_cast<std::size_t>(nets) <= pins.size(),
        "the model counts " + num(nets) + " nets for " + num(static_cast<long long>(pins.size())) + " pins");
    for (std::size_t p = 0; p < pins.size(); ++p) {
        const DCALC_TIMING_PIN_HANDLE& handle = pins[p];
        // -1 stands for a pin on no net. With 5 nets, the accepted values are -1 to 4.
        DCALC_MODEL_REQUIRE(handle.m_net_id >= -1 && handle.m_net_id < nets,
                            "pin instance " + num(static_cast<long long>(p)) + " is on net " + num(handle.m_net_id) +
                                " of " + num(nets));
        // The graph is built with the physical pins: then every pin has one.
        const int physical = handle.m_physical_pin_id.get_int_data();
        // Without a graph, -1 is accepted for a pin whose physical pin is not set; with a graph
        // the lowest value is 0. In both cases the id must lie within the pin instances.
        DCALC_MODEL_REQUIRE(
            physical >= (graph_built ? 0 : -1) && physical < static_cast<int>(pins.size()),
            "pin instance " + num(static_cast<long long>(p)) + " stands for pin instance " + num(physical));
    }
    for (const auto& entry : m_model->m_observable_ports) {
        DCALC_MODEL_REQUIRE(entry.first >= 0 && static_cast<std::size_t>(entry.first) < pins.size(),
                            "observable port " + num(entry.first) + " is no pin instance");
    }
}

// The full graph: one node per pin instance; an edge is a wire (no
// instance, no edge) or an edge of its instance's module.
void DCALC_MODEL_VALIDATOR::full_graph() {
    const auto& g = m_model->m_full_graph;
    graph(g, "the full graph");
    const auto& pins = m_model->m_pin_instances;
    // Nodes are numbered like the pin instances, so the counts must be equal unless the graph is
    // not built. This equality lets the wire check below index the pins by an edge's ends.
    DCALC_MODEL_REQUIRE(g.get_first_fanout().size() == pins.size() || g.get_first_fanout().empty(),
                        "the full graph has " + num(static_cast<long long>(g.get_first_fanout().size())) +
                            " nodes for " + num(static_cast<long long>(pins.size())) + " pin instances");
    // Every pin instance is a node: a walk starts at any of them.
    for (std::size_t n = 0; n < g.get_first_fanout().size(); ++n) {
        DCALC_MODEL_REQUIRE(g.is_valid_node_id(static_cast<int>(n)),
                            "the full graph's node " + num(static_cast<long long>(n)) + " is a free slot");
    }
    for (std::size_t e = 0; e < g.get_edges().size(); ++e) {
        if (!g.is_edge_live(static_cast<int>(e))) continue;
        const DCALC_TIMING_EDGE_RELATIVE_HANDLE& handle = g.get_edges()[e].m_data;
        const int instance = handle.m_instance.get_int_data();
        const auto what = [&] { return "the full graph's edge " + num(static_cast<long long>(e)); };
        // Both ids must be -1 for a wire. An edge with just one of them at -1 goes on to the
        // checks below.
        if (instance == -1 && handle.m_edge_id == -1) {
            // A wire joins two pins of one net.
            const auto& edge = g.get_edges()[e];
            const int net = pins[static_cast<std::size_t>(edge.m_source)].m_net_id;
            // Both ends must be on the same net, and net >= 0 keeps two pins without a net, which
            // also compare equal at -1, from passing as joined.
            DCALC_MODEL_REQUIRE(net >= 0 && pins[static_cast<std::size_t>(edge.m_target)].m_net_id == net,
                                what() + " is a wire between pin instances of nets " + num(net) + " and " +
                                    num(pins[static_cast<std::size_t>(edge.m_target)].m_net_id));
            continue;
        }
        // The instance is confirmed before it is used as an index in the next check.
        DCALC_MODEL_REQUIRE(m_model->instance_exists(handle.m_instance), what() + " is of instance " + num(instance));
        // m_edge_id is a slot of the edge graph of the instance's module, so all instances of a
        // module refer to the same edges; the slot must be live there.
        DCALC_MODEL_REQUIRE(
            m_model->m_instances[static_cast<std::size_t>(instance)].m_block->m_edge_manager.m_edge_graph.is_edge_live(
                handle.m_edge_id),
            what() + " is edge " + num(handle.m_edge_id) + ", which the module of its instance has not");
    }
}

void DCALC_MODEL_VALIDATOR::common_model(const DCALC_TIMING_MODULES& model) {
    // The order of the steps matters. The set of modules is filled completely before any module is
    // checked, as a sub-instance may be of a module that comes later in the map. The instance walk
    // then builds on checked ordinals, and the full graph on checked instances and nets.
    m_model = &model;
    // The string tables need no check here: their reader refuses an id
    // outside 0 .. n-1 or given twice, so each id has its text.
    for (const auto& [id, module] : model.m_bcm_timing_modules) {
        // A null entry has to be refused before the next check reads its id.
        DCALC_MODEL_REQUIRE(module != nullptr, "a module entry without a module");
        // The key of the map, the module's own id and the string table must agree, because other
        // parts look a module up by id and print its name.
        DCALC_MODEL_REQUIRE(model.m_string_database.has_id(id) && module->m_id.get_int_data() == id,
                            "module " + num(module->m_id.get_int_data()) + " is no name of the string table");
        m_modules.insert(module);
    }
    // A model may have no top module. If there is one, it must be among the modules collected
    // above.
    DCALC_MODEL_REQUIRE(model.m_bcm_top_module == nullptr || m_modules.count(model.m_bcm_top_module) != 0,
                        "the top module is no module of the model");
    // In the model's own order, so that a model with more than one damaged
    // module is refused naming the same one in every run (the set's order
    // follows the addresses). Each module stands under its own id once.
    for (const auto& [id, module] : model.m_bcm_timing_modules) this->module(*module);
    // These three run in this order: full_graph reads the modules of instances and the net ids of
    // pins, which the first two have checked.
    instances();
    pin_instances();
    full_graph();
}

void DCALC_MODEL_VALIDATOR::edge_data(const DCALC_TIMING_EDGE_DATA_WRAPPER& wrapper, const std::string& what) {
    for (const std::int32_t position : wrapper.m_index_vec) {
        // A position of -1 means no entry for that slot. Whether this is allowed depends on the
        // use: per_corner_arcs refuses it for the module's edge data slots.
        DCALC_MODEL_REQUIRE(position >= -1 && position < static_cast<std::int64_t>(wrapper.m_data_vec.size()),
                            what + " refers to entry " + num(position) + " of " +
                                num(static_cast<long long>(wrapper.m_data_vec.size())));
    }
    for (const DCALC_TIMING_EDGE_DATA& data : wrapper.m_data_vec) {
        for (const DCALC_TIMING_DELAY_DATA& list : data.m_waveforms) {
            for (const DCALC_TIMING_DELAY_DATA::ENTRY& entry : list.m_delays) {
                // The component has to lie between the first and the last known one, both
                // included.
                DCALC_MODEL_REQUIRE(
                    entry.first.comp >= DELAY_COMPONENT_DELAY && entry.first.comp <= DELAY_COMPONENT_OUTPUT_CURRENT,
                    what + " holds a value of no known component");
                // An entry may have no value; there is nothing more to check then.
                if (entry.second == nullptr) continue;
                // Only values that are library tables have axes to check; for other kinds the cast
                // gives null and the value passes.
                if (const DCALC_TIMING_DELAY_LIB_ARRAY* table = entry.second->cast2libarray()) {
                    DCALC_MODEL_REQUIRE(table->is_evaluable(),
                                        what +
                                            " holds a table with an axis of fewer than two breakpoints "
                                            "or values its axes do not span");
                }
            }
        }
    }
}

void DCALC_MODEL_VALIDATOR::per_corner_arcs(const DCALC_PER_CORNER_TIMING_ARCS& arcs,
                                            const DCALC_TIMING_BLOCK_INFO& module) {
    const std::string what = "the arc data of " + module_text(module);
    // Establishes the upper bound of the positions. The loop below then needs to test only for
    // missing entries.
    edge_data(arcs.m_edge_data, what);
    edge_data(arcs.m_pin_ccs_data, what + ": its receiver data");
    // Every slot of the module's edge data has its entry in the corner.
    const std::uint32_t slots = module.m_timing_arcs.m_edge_data_map.m_index_size;
    const std::vector<std::int32_t>& positions = arcs.m_edge_data.m_index_vec;
    // The size is tested before positions[slot] is read. Positions beyond the module's slots are
    // accepted, as long as edge_data has found them in range.
    DCALC_MODEL_REQUIRE(positions.size() >= slots, what + " has entries of " +
                                                       num(static_cast<long long>(positions.size())) +
                                                       " of the module's " + num(slots) + " edge-data slots");
    for (std::uint32_t slot = 0; slot < slots; ++slot) {
        // -1 passed edge_data but is refused here: a slot that the common model gives out must
        // have its data in the corner.
        DCALC_MODEL_REQUIRE(positions[slot] >= 0, what + " has no entry of edge-data slot " + num(slot));
    }
    // Pins are named by their string ids; a mode id of these maps is only
    // compared, never an index.
    const std::size_t names = static_cast<std::size_t>(m_model->m_string_database.size());
    // INT_MAX as the number of modes leaves in effect only the test for negative mode ids.
    // SIZE_MAX leaves the number of slots open, which the next check then holds against the data.
    moded_map(arcs.m_moded_cap_map, names, INT_MAX, SIZE_MAX, what + ": its moded capacitances");
    // Slots index m_moded_cap_data directly. 6 slots over 8 values pass, 9 over 8 are refused.
    DCALC_MODEL_REQUIRE(arcs.m_moded_cap_map.m_index_size <= arcs.m_moded_cap_data.size(),
                        what + ": its moded capacitances give out " + num(arcs.m_moded_cap_map.m_index_size) +
                            " slots of " + num(static_cast<long long>(arcs.m_moded_cap_data.size())));
    moded_map(arcs.m_pin_ccs_map, names, INT_MAX, SIZE_MAX, what + ": its receiver data");
}

// The nets: one for each net id the common model's pins are on, each listing pin
// instances, its template's drivers and receivers among them, its details'
// resistors and pins on its nodes.
void DCALC_MODEL_VALIDATOR::nets(const DCALC_TIMING_NET_MANAGER& manager) {
    const auto& pins = m_model->m_pin_instances;
    const std::size_t count = manager.m_nets.size();
    for (std::size_t p = 0; p < pins.size(); ++p) {
        // Net ids index the corner's net vector. Pins with a negative id are on no net and are
        // passed over. A corner may hold more nets than the pins refer to.
        DCALC_MODEL_REQUIRE(pins[p].m_net_id < 0 || static_cast<std::size_t>(pins[p].m_net_id) < count,
                            "pin instance " + num(static_cast<long long>(p)) + " is on net " + num(pins[p].m_net_id) +
                                ", which the corner's " + num(static_cast<long long>(count)) + " nets do not hold");
    }
    for (std::size_t n = 0; n < count; ++n) {
        const DCALC_TIMING_NET& net = manager.m_nets[n];
        const auto what = [&] { return "net " + num(static_cast<long long>(n)); };
        for (const std::int32_t pin : net.m_endpoint_pins) {
            // Endpoint pins are positions in the common model's pin instances, not string ids.
            DCALC_MODEL_REQUIRE(
                pin >= 0 && static_cast<std::size_t>(pin) < pins.size(),
                what() + " lists pin instance " + num(pin) + " of " + num(static_cast<long long>(pins.size())));
        }
        const std::size_t endpoints = net.m_endpoint_pins.size();
        if (const DCALC_TIMING_NET_TEMPLATE* t = net.m_template) {
            const std::size_t drivers = t->m_pi_model_params.size();
            const std::size_t receivers = t->m_elmore_values.m_num_dst_nodes;
            const long long offset = t->m_elmore_values.m_dst_offset;
            // Drivers are counted from the start of the endpoint list, receivers from
            // m_dst_offset. With 3 endpoints, 1 driver and 2 receivers from offset 1 fit (1 + 2 <=
            // 3); from offset 2 they are refused. The two ranges are not tested against each
            // other.
            DCALC_MODEL_REQUIRE(
                drivers <= endpoints && offset >= 0 && static_cast<std::size_t>(offset) + receivers <= endpoints,
                what() + " has " + num(static_cast<long long>(drivers)) + " drivers and " +
                    num(static_cast<long long>(receivers)) + " receivers from " + num(offset) + " of " +
                    num(static_cast<long long>(endpoints)) + " pins");
        }
        if (const DCALC_TIMING_NET_DETAILS* details = net.m_net_details.get()) {
            const std::size_t nodes = details->m_nodes.size();
            for (const DCALC_TIMING_NET_RC_EDGE& edge : details->m_edges) {
                for (const std::int32_t node : edge.m_nodes) {
                    // Both ends of a resistor index the nodes of the same details, so a net
                    // without nodes cannot have any resistors.
                    DCALC_MODEL_REQUIRE(
                        node >= 0 && static_cast<std::size_t>(node) < nodes,
                        what() + " has a resistor at node " + num(node) + " of " + num(static_cast<long long>(nodes)));
                }
            }
            for (const auto& [pin, node] : details->m_pins) {
                // Here -1 is accepted as a node, for a pin without one, while a resistor's node
                // above must exist.
                DCALC_MODEL_REQUIRE(pin >= 0 && static_cast<std::size_t>(pin) < pins.size() && node >= -1 &&
                                        node < static_cast<std::int64_t>(nodes),
                                    what() + " places pin instance " + num(pin) + " at node " + num(node));
            }
        }
    }
}

void DCALC_MODEL_VALIDATOR::corner_model(const DCALC_PER_CORNER_TIMING_MODULES& model,
                                         const DCALC_TIMING_MODULES& common) {
    // Takes for granted that the common model has passed common_model: its modules and the m_block
    // of its instances are followed below without a check of their own.
    m_model = &common;
    // Arc data is found through the modules of the instances: that of a
    // module the common model has not is never reached.
    for (const auto& [id, arcs] : model.m_per_corner_timing_arcs) {
        const auto module = common.m_bcm_timing_modules.find(id);
        // The lookup by id joins the corner's data with the module it was made for.
        // per_corner_arcs needs both, because the number of slots comes from the module.
        if (module != common.m_bcm_timing_modules.end()) per_corner_arcs(arcs, *module->second);
    }
    // The capacitances of an instance's pins are its module's arc data's:
    // every instantiated module has some.
    for (const DCALC_TIMING_BLOCK_INSTANCE& instance : common.m_instances) {
        const DCALC_TIMING_BLOCK_INFO& module = *instance.m_block;
        // The opposite direction of the loop above: there, data without a module is passed over;
        // here, an instance whose module has no data is refused. A module that is never
        // instantiated may lack data.
        DCALC_MODEL_REQUIRE(
            model.m_per_corner_timing_arcs.find(module.m_id.get_int_data()) != model.m_per_corner_timing_arcs.end(),
            "no arc data of " + module_text(module));
    }
    // Needs nothing from the arc checks; it reads the common model's pin instances and the
    // corner's nets.
    nets(model.m_net_manager);
}

void dcalc_validate_common_model(const DCALC_TIMING_MODULES& model, const std::string& archive) {
    // Throws through fail() at the first check that does not hold and returns normally otherwise;
    // the model is not changed.
    DCALC_MODEL_VALIDATOR(archive).common_model(model);
}

// To be called after dcalc_validate_common_model has accepted `common`. A validator is made for
// each call, so nothing is carried over from one corner to the next.
void dcalc_validate_corner_model(const DCALC_PER_CORNER_TIMING_MODULES& model, const DCALC_TIMING_MODULES& common,
                                 const std::string& archive) {
    DCALC_MODEL_VALIDATOR(archive).corner_model(model, common);
}
