// The post-processing of a common block model: the full graph over all pin
// instances, the physical pin of every pin instance, the pins on constraint
// paths and the net numbering.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "platform/cfg/cfg.h"
#include "ddb/dcalc/dcalc_check.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns the per-module timing edges into one flat graph whose nodes are indexes into
// m_pin_instances, then derives facts about each pin by walking it. post_process drives the
// sequence: hierarchy expansion, then build_graph, then the constraint-path walk and the net ids,
// each step reading what earlier ones stored. An edge whose data holds a valid instance is a
// timing arc of that instance, and one without is a net edge; the net searches skip arcs by this
// test, while the constraint walk follows both kinds. Physical pins come from one shared walk per
// net where the answer is unique, and from a search per pin otherwise, so both must classify pins
// alike. The observable-port dump and the latch-cell scan stand outside that sequence.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_timing_modules"

namespace {

// Read once, when the namespace-scope objects are initialized, so a later change of the setting
// has no effect on build_graph. By default the net edges are all kept.
const bool s_remove_unreachable_net_edges = cfg_is_on("dcalc_remove_unreachable_net_edges", false);

// The physical pin of every pin instance whose net (the pins joined by net
// edges, in either direction) decides it wherever the search of
// find_physical_pin starts: the search from any pin of a net reaches the
// whole net, so the counts of its top-level outputs, top-level inputs and
// drivers do not depend on the start, and when the list that decides holds
// one pin, that pin is the answer and no warning is due. Other pins get an
// invalid id and their own search. One walk over each net: a high-fanout
// net (a clock) costs its size once instead of once per pin.
std::vector<DCALC_PORT_ID> start_independent_physical_pins(const DCALC_TIMING_MODULES& model, int pins) {
    const DCALC_TIMING_MODULES::FULL_GRAPH& graph = model.get_full_graph();
    // Default ids are invalid, which is how a pin that needs its own search is reported to
    // build_graph.
    std::vector<DCALC_PORT_ID> result(static_cast<std::size_t>(pins));
    // For each pin the seed of the net it was reached in, or -1 while unvisited. Seeds that
    // already belong to a net are skipped, so each net is walked from its lowest pin index only.
    std::vector<int> net(static_cast<std::size_t>(pins), -1);
    std::vector<int> members, stack;
    for (int seed = 0; seed < pins; ++seed) {
        if (net[static_cast<std::size_t>(seed)] != -1) continue;
        // The classes of find_physical_pin, first test first; counts stop at two.
        int counts[3] = {0, 0, 0};
        DCALC_PORT_ID first[3];
        members.clear();
        stack.assign(1, seed);
        net[static_cast<std::size_t>(seed)] = seed;
        while (!stack.empty()) {
            const int q = stack.back();
            stack.pop_back();
            members.push_back(q);
            const DCALC_TIMING_PIN_HANDLE& h = *model.get_pin_instance(DCALC_PORT_ID(q));
            // The order of the tests matters: a pin that is both a top-level output and a driver
            // counts as an output only, as in find_physical_pin. Changing the order in one place
            // alone would make the two disagree.
            const int kind = h.is_top_level_output_pin(&model)  ? 0
                             : h.is_top_level_input_pin(&model) ? 1
                             : h.is_signal_driver(&model)       ? 2
                                                                : -1;
            if (kind >= 0 && counts[kind]++ == 0) first[kind] = DCALC_PORT_ID(q);
            // Only none, one and several need telling apart, so a third pin of a class brings the
            // count from 3 back to 2 and it cannot overflow on a large net.
            if (kind >= 0 && counts[kind] > 2) counts[kind] = 2;
            for (const bool fanin : {true, false}) {
                const auto& heads = graph.get_first_fanout()[q];
                for (int e = fanin ? heads.m_fanin : heads.m_fanout; e != -1;) {
                    const auto& edge = graph.get_edges()[static_cast<std::size_t>(e)];
                    const auto& links = graph.get_next_fanout()[e];
                    const int other = fanin ? edge.m_source : edge.m_target;
                    // Step to the next edge before the test below, whose continue would otherwise
                    // stay on the same edge forever.
                    e = fanin ? links.m_fanin : links.m_fanout;
                    // Arcs through a block do not join nets, so the walk stays on net edges.
                    if (edge.m_data.m_instance.is_valid() || net[static_cast<std::size_t>(other)] != -1) continue;
                    // Marked when pushed, not when popped, so a pin reachable over several edges
                    // enters the stack and the member list once.
                    net[static_cast<std::size_t>(other)] = seed;
                    stack.push_back(other);
                }
            }
        }
        // The decision of find_physical_pin, where it names a single pin.
        DCALC_PORT_ID chosen;
        // Several outputs fall through to the inputs and then to the drivers. With two outputs, no
        // input and one driver, counts is {2, 0, 1} and the driver is chosen for the whole net.
        if (counts[0] == 1) {
            chosen = first[0];
        } else if (counts[1] > 0) {
            // With two or more inputs nothing is chosen, even if there is a single driver: inputs
            // outrank drivers, and which input wins depends on where the search starts.
            if (counts[1] == 1) chosen = first[1];
        } else if (counts[2] == 1) {
            chosen = first[2];
        }
        // The members keep their invalid id, so build_graph runs find_physical_pin for those that
        // need it, which also prints the warnings.
        if (!chosen.is_valid()) continue;
        for (const int q : members) result[static_cast<std::size_t>(q)] = chosen;
    }
    return result;
}

}  // namespace

// Runs once per model: the checks require that no top module, top-level instance or instance list
// exists yet. The top module must already be registered in m_bcm_timing_modules under the id of
// its name.
void DCALC_TIMING_MODULES::post_process(const std::string& top_module_name) {
    DCALC_CHECK(!m_bcm_top_module, "!m_bcm_top_module");
    const int name_id = m_string_database.get_id(top_module_name);
    // A name can be in the string database without being a timing module, so the two lookups fail
    // with different messages.
    if (name_id == -1) DCALC_FAIL(ZOLTRA::fmt_sprintf("module '%s' does not exist", top_module_name.c_str()));
    const auto module = m_bcm_timing_modules.find(name_id);
    if (module == m_bcm_timing_modules.end()) {
        DCALC_FAIL(ZOLTRA::fmt_sprintf("Module %s does not exist. Did you add it as a timing module?\n",
                                       top_module_name.c_str()));
    }
    // The module found under the name is the module of that name.
    if (module->second == nullptr || module->second->get_id().get_int_data() != name_id) {
        DCALC_FAIL("m_bcm_top_module->get_id() == top_module_name_id");
    }
    if (m_top_level_instance_id.is_valid()) DCALC_FAIL("!get_top_level_instance_id().is_valid()");
    DCALC_CHECK(m_instances.empty(), "m_instances.empty()");
    expand_hierarchy(module->second, top_module_name);

    // Needs the pin instances made by the expansion. Names that match no pin in this hierarchy are
    // skipped silently; the failure below is only for a name that exists but yields no valid id.
    for (const std::string& name : m_logical_port_names) {
        if (!pin_exists(name)) continue;
        const DCALC_PORT_ID port = get_pin_inst_id_if_exists(name);
        if (!port.is_valid()) DCALC_FAIL(ZOLTRA::fmt_sprintf("Pin: %s does not exist", name.c_str()));
        m_pin_instances[static_cast<std::size_t>(port.get_int_data())].m_logical = true;
    }
    // Must follow the expansion, because the instance paths are completed with the name of the
    // top-level instance.
    assign_dir_derates(m_dir_derates);
    build_graph();
    for (auto& [id, info] : m_bcm_timing_modules) info->get_timing_arcs().setup_mode_to_data_index_mapping();
    // Walks m_full_graph backwards, so build_graph must have finished, including any removal of
    // net edges.
    find_pins_on_constraint_paths();
    DCALC_TIMING_NET_MANAGER().assign_net_ids_to_pins(this);
}

// Returns edge ids local to the edge manager of the instance's module, not slots of m_full_graph.
// The same id can occur in another module, so callers must keep the instance with it. A pin that
// is no node of the module's edge graph gives an empty list.
std::vector<DCALC_TIMING_EDGE_ID> DCALC_TIMING_MODULES::get_inter_fanin_edges(
    DCALC_INSTANCE_ID instance, const DCALC_TIMING_EDGE_PIN_ID& pin) const {
    std::vector<DCALC_TIMING_EDGE_ID> edges;
    const DCALC_TIMING_EDGE_MANAGER& manager = get_instance(instance)->get_module()->get_edge_manager();
    const int node = manager.find_node(pin);
    if (node == -1) return edges;
    const auto& graph = manager.get_edge_graph();
    // The incoming edges form a linked list: the node holds the first edge and each edge holds the
    // next, with -1 as the end.
    for (int e = graph.get_first_fanout()[node].m_fanin; e != -1; e = graph.get_next_fanout()[e].m_fanin) {
        edges.push_back(e);
    }
    return edges;
}

// The edges that drive a pin from outside its block. They belong to the parent's module, so
// build_fanin_edges must be given the parent instance with them. The top-level instance has no
// parent and yields none.
std::vector<DCALC_TIMING_EDGE_ID> DCALC_TIMING_MODULES::get_exter_fanin_edges(DCALC_INSTANCE_ID instance,
                                                                              DCALC_TIMING_PIN_ID pin) const {
    const DCALC_TIMING_BLOCK_INSTANCE* inst = get_instance(instance);
    if (!inst->m_parent.is_valid()) return {};
    const DCALC_TIMING_PIN_INFO* info = inst->get_module()->find_pin(pin);
    // A wire pin is internal to its block, so the parent's module can have no edge to it.
    if (info == nullptr || info->m_pin_type == DCALC_PIN_TYPE_WIRE) return {};
    // Seen from the parent, the pin is named by the child's number within the parent plus the pin
    // id.
    return get_inter_fanin_edges(inst->m_parent, DCALC_TIMING_EDGE_PIN_ID(inst->m_child, pin));
}

// Translates module-local edges into edges of the full graph that end at pin index `to`. The edges
// must come from the module of `instance`, since their ids and the sub-instance numbers are looked
// up there.
void DCALC_TIMING_MODULES::build_fanin_edges(const std::vector<DCALC_TIMING_EDGE_ID>& edges, DCALC_INSTANCE_ID instance,
                                             int to) {
    if (!instance_exists(instance)) DCALC_FAIL("instance_exists(id)");
    const DCALC_TIMING_BLOCK_INSTANCE& inst = m_instances[static_cast<std::size_t>(instance.get_int_data())];
    const DCALC_TIMING_BLOCK_INFO* module = inst.get_module();
    const DCALC_TIMING_EDGE_MANAGER& manager = module->get_edge_manager();
    const auto& graph = manager.get_edge_graph();
    for (const DCALC_TIMING_EDGE_ID e : edges) {
        if (!manager.has_edge_info(e)) DCALC_FAIL("has_edge_info(id)");
        const auto& edge = graph.get_edges()[static_cast<std::size_t>(e)];
        const DCALC_TIMING_EDGE_PIN_ID& source = graph.get_nodes()[static_cast<std::size_t>(edge.m_source)];
        DCALC_INSTANCE_ID source_instance = instance;
        const DCALC_TIMING_BLOCK_INFO* source_module = module;
        // A source with a parent instance is a pin of a child block; otherwise it is a pin of this
        // block itself. Children are numbered from m_first_child: with a first child of 5 and a
        // sub-instance number of 2, the source instance is 7.
        if (source.m_parent_inst.is_valid()) {
            const auto& sub = module->get_sub_instances().find(source.m_parent_inst.get_int_data())->second;
            source_instance = DCALC_INSTANCE_ID(inst.m_first_child.get_int_data() + sub.first);
            source_module = sub.second;
        }
        const DCALC_TIMING_BLOCK_INSTANCE* src = get_instance(source_instance);
        // The pins of an instance are consecutive and in the module's ordinal order: a first pin
        // of 40 and an ordinal of 3 give pin 43.
        const int source_pin = src->m_first_pin.get_int_data() + source_module->get_pin_ordinal(source.m_pin);
        if (manager.get_edge_info(e).m_timing_type == DCALC_TIMING_TYPE_NET_RC) {
            // A net edge gets an empty handle, and that missing instance is what marks it as a net
            // edge everywhere else. One from a pin to itself joins nothing and is dropped.
            if (source_pin != to) m_full_graph.add_edge(source_pin, to, DCALC_TIMING_EDGE_RELATIVE_HANDLE{});
        } else {
            // An arc keeps the instance and the local edge id, so that
            // find_pins_on_constraint_paths can get back to its timing type.
            m_full_graph.add_edge(source_pin, to, DCALC_TIMING_EDGE_RELATIVE_HANDLE{instance, e});
        }
    }
}

// Collects fan-in only: each edge is added at its target pin, so no separate fan-out pass is
// needed. Pruning comes before the physical pins are chosen, because a removed net edge must no
// longer join pins into one net.
void DCALC_TIMING_MODULES::build_graph() {
    const int pins = static_cast<int>(m_pin_instances.size());
    // One node per pin instance, with the node number equal to the pin's index; all later walks
    // use the two interchangeably.
    m_full_graph = FULL_GRAPH(pins, KGL::NULL_DATA{});
    for (int p = 0; p < pins; ++p) {
        const DCALC_TIMING_PIN_HANDLE pin = m_pin_instances[static_cast<std::size_t>(p)];
        // The empty parent instance names the pin as one of the block's own. A pin can have
        // incoming edges here and in its parent's module, so both lists are added.
        const auto inner = get_inter_fanin_edges(pin.m_block_inst_id, DCALC_TIMING_EDGE_PIN_ID({}, pin.m_pin_id));
        if (!inner.empty()) build_fanin_edges(inner, pin.m_block_inst_id, p);
        const auto outer = get_exter_fanin_edges(pin.m_block_inst_id, pin.m_pin_id);
        if (!outer.empty()) {
            const DCALC_INSTANCE_ID parent = get_instance(pin.m_block_inst_id)->m_parent;
            if (!parent.is_valid()) DCALC_FAIL("has_parent(inst_id)");
            build_fanin_edges(outer, parent, p);
        }
    }

    if (s_remove_unreachable_net_edges) {
        // Indexed by edge slot and shared by all starts: an edge is kept if a walk from any one of
        // them marks it.
        std::vector<bool> reached(static_cast<std::size_t>(m_full_graph.get_num_edge_slots()), false);
        for (int p = 0; p < pins; ++p) {
            const DCALC_TIMING_PIN_HANDLE& pin = m_pin_instances[static_cast<std::size_t>(p)];
            if (pin.is_signal_driver(this) || pin.is_top_level_input_pin(this) || pin.is_dangling_pin(this)) {
                // Fresh for each start, since a pin visited from one driver must still be walked
                // from another.
                KTL_HASH_SET_LITE<int> visited;
                traverse_net_to_receivers(DCALC_PORT_ID(p), reached, visited);
            }
        }
        for (int e = 0; e < m_full_graph.get_num_edge_slots(); ++e) {
            // Slots may hold edges that are no longer live; these must not be removed again.
            if (!m_full_graph.is_edge_live(e) || reached[static_cast<std::size_t>(e)]) continue;
            const auto& edge = m_full_graph.get_edges()[static_cast<std::size_t>(e)];
            // Arcs are never marked by the walk, so without this test they would be removed along
            // with the unreached net edges.
            if (edge.m_data.m_instance.is_valid()) continue;
            m_full_graph.remove_edge(edge.m_source, edge.m_target, e);
        }
    }

    if (!m_full_graph.is_finalized()) m_full_graph.finalize();

    const std::vector<DCALC_PORT_ID> decided = start_independent_physical_pins(*this, pins);
    for (int p = 0; p < pins; ++p) {
        DCALC_TIMING_PIN_HANDLE& pin = m_pin_instances[static_cast<std::size_t>(p)];
        const DCALC_TIMING_PIN_INFO* info = pin.get_info(this);
        const bool internal_liberty = info != nullptr && info->m_liberty_pin && info->m_pin_type == DCALC_PIN_TYPE_WIRE;
        // A driver is its own physical pin even when its net has a top-level output, so the choice
        // made for the net applies to the other pins only. Liberty pins of wire type are treated
        // the same way.
        if (pin.is_signal_driver(this) || internal_liberty) {
            pin.m_physical_pin_id = DCALC_PORT_ID(p);
        } else {
            const DCALC_PORT_ID known = decided[static_cast<std::size_t>(p)];
            pin.m_physical_pin_id = known.is_valid() ? known : find_physical_pin(DCALC_PORT_ID(p));
        }
    }
}

// Returns whether a sink was reached from `pin`, and sets `reached` for each net edge whose walk
// led to one. It never clears a flag, so results add up over calls. `visited` must be empty for a
// new start, or a start already in it returns false at once.
bool DCALC_TIMING_MODULES::traverse_net_to_receivers(DCALC_PORT_ID pin, std::vector<bool>& reached,
                                                     KTL_HASH_SET_LITE<int>& visited) const {
    // Depth-first over an explicit stack: a net is as deep as its longest
    // chain of wire pins, too deep for the call stack. A frame is a pin
    // entered, the net edge it walks now and whether a sink was reached
    // from it so far; a pin already visited reaches nothing.
    struct FRAME {
        int m_pin;
        int m_edge;
        bool m_reached;
    };
    const auto next_net_edge = [this](int e) {
        while (e != -1 && m_full_graph.get_edges()[static_cast<std::size_t>(e)].m_data.m_instance.is_valid()) {
            e = m_full_graph.get_next_fanout()[e].m_fanout;
        }
        return e;
    };
    std::vector<FRAME> stack;
    // Pushes a frame for a pin not seen before and returns true; false means nothing was pushed. A
    // sink begins with m_reached set, but its own fan-out is still walked.
    const auto enter = [&](DCALC_PORT_ID p) {
        if (!pin_exists(p)) DCALC_FAIL("pin_exists(id)");
        if (!visited.insert(p.get_int_data()).second) return false;
        const DCALC_TIMING_PIN_HANDLE& h = m_pin_instances[static_cast<std::size_t>(p.get_int_data())];
        const bool sink = h.is_signal_receiver(this) || h.is_top_level_output_pin(this) || h.is_dangling_pin(this);
        stack.push_back(
            {p.get_int_data(), next_net_edge(m_full_graph.get_first_fanout()[p.get_int_data()].m_fanout), sink});
        return true;
    };
    if (!enter(pin)) return false;
    for (;;) {
        FRAME& top = stack.back();
        if (top.m_edge != -1) {
            // A pin entered goes on top (and may move the frames); one
            // visited before is passed over.
            const int target = m_full_graph.get_edges()[static_cast<std::size_t>(top.m_edge)].m_target;
            // On success the edge stays in the parent's frame while the target is open, because it
            // is needed to mark that edge later. `top` may dangle after the push, so it is used
            // only when nothing was pushed.
            if (!enter(DCALC_PORT_ID(target))) {
                top.m_edge = next_net_edge(m_full_graph.get_next_fanout()[top.m_edge].m_fanout);
            }
            continue;
        }
        const bool result = top.m_reached;
        stack.pop_back();
        if (stack.empty()) return result;
        FRAME& parent = stack.back();
        // Results move up one frame at a time. For d to w to r with r a sink, popping r marks the
        // edge w to r and sets w, then popping w marks d to w. A branch from w to a pin that
        // reaches no sink stays unmarked.
        if (result) {
            reached[static_cast<std::size_t>(parent.m_edge)] = true;
            parent.m_reached = true;
        }
        parent.m_edge = next_net_edge(m_full_graph.get_next_fanout()[parent.m_edge].m_fanout);
    }
}

// Breadth-first over net edges in both directions, level by level; within a
// level each class is ordered by full name. Preference: the only top-level
// output; with several, a top-level input, else a driver, else the first
// top-level output; without any, a top-level input, a driver, and last the
// nearest receiver or dangling pin.
DCALC_PORT_ID DCALC_TIMING_MODULES::find_physical_pin(DCALC_PORT_ID pin) const {
    const auto by_name = [this](DCALC_PORT_ID a, DCALC_PORT_ID b) { return get_pin_inst_str(a) < get_pin_inst_str(b); };
    KTL_HASH_SET_LITE<int> visited;
    visited.insert(pin.get_int_data());
    std::vector<DCALC_PORT_ID> level = {pin}, next;
    std::vector<DCALC_PORT_ID> top_out, top_in, drivers;
    DCALC_PORT_ID fallback;
    while (!level.empty()) {
        // Remember where this level's entries begin, so the sorts below order only the new ones.
        const std::size_t out0 = top_out.size(), in0 = top_in.size(), drv0 = drivers.size();
        std::vector<DCALC_PORT_ID> candidates;
        next.clear();
        for (const DCALC_PORT_ID q : level) {
            const DCALC_TIMING_PIN_HANDLE& h = *get_pin_instance(q);
            if (h.is_top_level_output_pin(this)) {
                top_out.push_back(q);
            } else if (h.is_top_level_input_pin(this)) {
                top_in.push_back(q);
            } else if (h.is_signal_driver(this)) {
                // Only pins in none of the three classes can become the fallback, and only until a
                // level has supplied one. The start pin is level zero, so a receiver on a net
                // without drivers or top-level pins maps to itself.
                drivers.push_back(q);
            } else if (!fallback.is_valid() && h.is_at_net_boundary(this)) {
                candidates.push_back(q);
            }
            const int node = q.get_int_data();
            for (const bool fanin : {true, false}) {
                const auto& first = m_full_graph.get_first_fanout()[node];
                for (int e = fanin ? first.m_fanin : first.m_fanout; e != -1;) {
                    const auto& edge = m_full_graph.get_edges()[static_cast<std::size_t>(e)];
                    const auto& links = m_full_graph.get_next_fanout()[e];
                    const int other = fanin ? edge.m_source : edge.m_target;
                    e = fanin ? links.m_fanin : links.m_fanout;
                    if (edge.m_data.m_instance.is_valid()) continue;
                    if (visited.insert(other).second) next.push_back(DCALC_PORT_ID(other));
                }
            }
        }
        // Sorting the whole list would lose the order by distance. With z found at level 1 and a
        // and b at level 2, the list must stay z, a, b, so that its front is the nearest pin.
        std::sort(top_out.begin() + out0, top_out.end(), by_name);
        std::sort(top_in.begin() + in0, top_in.end(), by_name);
        std::sort(drivers.begin() + drv0, drivers.end(), by_name);
        std::sort(candidates.begin(), candidates.end(), by_name);
        if (!candidates.empty()) fallback = candidates.front();
        level.swap(next);
    }

    const std::string name = get_pin_inst_str(pin);
    // Takes the first entry, so the list must not be empty; each call is guarded by a size test.
    // The header must hold exactly one %s, for the name of the start pin.
    const auto pick = [&](const std::vector<DCALC_PORT_ID>& list, const char* header) {
        if (list.size() > 1 && print_build_time_warnings()) {
            std::printf(header, name.c_str());
            for (const DCALC_PORT_ID p : list) std::printf("\t%s\n", get_pin_inst_str(p).c_str());
        }
        return list.front();
    };
    const char* const multiple_inputs = "[WARNING] pin \"%s\" mapped to multiple top level inputs:\n";
    const char* const multiple_drivers = "[WARNING] pin \"%s\" has multiple drivers:\n";
    if (top_out.size() == 1) return top_out.front();
    if (top_out.size() > 1) {
        if (!top_in.empty()) return pick(top_in, multiple_inputs);
        if (!drivers.empty()) return pick(drivers, multiple_drivers);
        return pick(top_out, "[WARNING] pin \"%s\" mapped to multiple top level outputs:\n");
    }
    if (!top_in.empty()) return pick(top_in, multiple_inputs);
    if (!drivers.empty()) return pick(drivers, multiple_drivers);
    // A net that reaches only receivers or dangling pins maps to the nearest
    // of them; the warning is for blocks that tolerate missing mappings.
    if (fallback.is_valid()) {
        if ((bypass_ie_on_timing_checks() || m_bcm_traits.has_trait(DCALC_TRAIT_ALLOW_MISSING_PHYSICAL_PIN_MAPPINGS)) &&
            print_build_time_warnings()) {
            std::printf("[WARNING] Net of pin \"%s\" does not reach a driver or top level pin\n", name.c_str());
        }
        return fallback;
    }
    DCALC_FAIL(ZOLTRA::fmt_sprintf("Net of pin \"%s\" does not reach a driver or top level pin", name.c_str()));
}

// Marks the source pin of every timing-check arc and everything upstream of it, through nets and
// arcs alike. The target of a check arc is not marked on that account, only if it also lies
// upstream of some check.
void DCALC_TIMING_MODULES::find_pins_on_constraint_paths() {
    std::vector<int> stack;
    for (int e = 0; e < m_full_graph.get_num_edge_slots(); ++e) {
        if (!m_full_graph.is_edge_live(e)) continue;
        const auto& edge = m_full_graph.get_edges()[static_cast<std::size_t>(e)];
        if (!edge.m_data.m_instance.is_valid()) continue;
        const DCALC_TIMING_BLOCK_INSTANCE* inst = get_instance(edge.m_data.m_instance);
        if (dcalc_is_check_timing_type(
                inst->get_module()->get_edge_manager().get_edge_info(edge.m_data.m_edge_id).m_timing_type)) {
            stack.push_back(edge.m_source);
        }
    }
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        // A pin may be on the stack several times, as marking happens on the pop. Lower copies are
        // popped after everything above them, when their sources are already marked, so they push
        // nothing more and loops end.
        m_pin_instances[static_cast<std::size_t>(p)].m_on_constraint_path = true;
        for (int e = m_full_graph.get_first_fanout()[p].m_fanin; e != -1;
             e = m_full_graph.get_next_fanout()[e].m_fanin) {
            const int source = m_full_graph.get_edges()[static_cast<std::size_t>(e)].m_source;
            if (!m_pin_instances[static_cast<std::size_t>(source)].m_on_constraint_path) stack.push_back(source);
        }
    }
}

bool DCALC_TIMING_MODULES::dump_observable_ports(const std::string& file_name, std::string* failure) const {
    return dcalc_write_output_file(file_name, failure, [this](std::FILE* file) {
        // One line per entry, in the order of the table: port number, name and type text.
        for (const auto& [port, entry] : m_observable_ports) {
            std::fprintf(file, "%d,%s,%s\n", port, entry.first.c_str(), get_special_port_type_string(entry.second));
        }
    });
}

// Paths are relative to the top-level instance: with a top named "top", the path "u1/u2" is looked
// up as "top/u1/u2". An unknown path is an error, not skipped.
void DCALC_TIMING_MODULES::assign_dir_derates(const std::vector<DIR_DERATE>& derates) {
    const std::string top = m_instance_name_db.get_string(m_top_level_instance_id.get_int_data());
    for (const DIR_DERATE& derate : derates) {
        const std::string name = top + "/" + derate.m_instance_path;
        const int id = m_instance_name_db.get_id(name);
        if (id == -1) DCALC_FAIL(ZOLTRA::fmt_sprintf("Could not find instance %s for dynamic IR", name.c_str()));
        // The id from the name database doubles as the index into m_instances, so both must be
        // numbered in step.
        float& factor = m_instances[static_cast<std::size_t>(id)].m_dir_derate;
        // The largest value wins, whatever the order of the list: 1.05 and 1.02 for one instance
        // leave 1.05, or the value already stored if that is greater.
        if (derate.m_derate > factor) factor = derate.m_derate;
    }
}

// Collects the ids of modules whose name contains one of the fragments at any position. The list
// must be empty on entry, so a second run after a match fails the check.
void DCALC_TIMING_MODULES::find_latch_cells() {
    static const char* const fragments[] = {"la_le_register",
                                            "la_le_hipi",
                                            "la_lcb_hipi",
                                            "rt_dspl_leim_4pack",
                                            "rt_h24xdim",
                                            "rt_leim4pack",
                                            "rt_long",
                                            "rt_m20k_dspr_leim_4pack",
                                            "rt_mux_drv",
                                            "ce_rt_dim_iso",
                                            "ce_rt_dspl_leim_4pack",
                                            "ce_rt_leim4pack_typa",
                                            "ce_rt_limdim_tmux",
                                            "ce_rt_m20k_dspr_leim_4pack"};
    DCALC_CHECK(m_latch_cells.empty(), "m_latch_cells.empty()");
    for (const auto& [id, info] : m_bcm_timing_modules) {
        const std::string name = info->get_module_name();
        for (const char* fragment : fragments) {
            if (name.find(fragment) != std::string::npos) {
                m_latch_cells.push_back(id);
                // One match is enough, and going on would add the id twice: a name with
                // "ce_rt_dspl_leim_4pack" also contains "rt_dspl_leim_4pack".
                break;
            }
        }
    }
}
