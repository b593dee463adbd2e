// Debug dumps and connectivity queries of a timing netlist: dot graphs of the
// pin graph the configuration enables, text reports of what a pin connects
// to (fan-in and fan-out trees, every simple path between two pins), fan-in
// and fan-out lists, the record-text description of the model as configured,
// and the nets of the first corner.
//
// Everything walks the common model's pin graph; the walks through the moded
// edge iterator see only wire edges and edges the instances' configurations
// enable, and may resolve instance configurations on the way.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_edge_iterator.h"
#include "ddb/dcalc/dcalc_netlist_parser.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "ddb/dcalc/dcalc_check.h"

#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("DCALC");

// Read once when the library is loaded.
const bool s_dump_sorted_netlists = cfg_is_on("tdb_dump_sorted_netlists", false);

using FULL_GRAPH = DCALC_TIMING_MODULES::FULL_GRAPH;

// The edge information of a full-graph edge: the instance module's entry, or
// the shared wire edge information for an edge without instance.
const DCALC_TIMING_EDGE_INFO& edge_info_of(const DCALC_TIMING_MODULES& model,
                                           const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge) {
    if (!edge.m_instance.is_valid() || edge.m_edge_id == -1) return DCALC_TIMING_MODULES::s_wire_edge_info;
    return model.get_instance(edge.m_instance)->get_module()->get_edge_manager().get_edge_info(edge.m_edge_id);
}

bool has_bit(const KTL_BOOL_VECTOR& bits, int index) {
    return index >= 0 && static_cast<std::uint32_t>(index) < bits.size() &&
           bits.test(static_cast<std::uint32_t>(index));
}

// The pins of a path as marks, one per pin of the graph, so that a walk
// asks whether a pin is on its path without searching the path. A pin
// outside the graph is never on it.
class PATH_MARKS {
  public:
    PATH_MARKS(const FULL_GRAPH& graph, const std::vector<DCALC_PORT_ID>& path)
        : m_marks(static_cast<std::uint32_t>(std::max(graph.get_num_node_slots(), 0))) {
        for (const DCALC_PORT_ID pin : path) set(pin, true);
    }
    bool contains(DCALC_PORT_ID pin) const { return has_bit(m_marks, pin.get_int_data()); }
    void set(DCALC_PORT_ID pin, bool on) {
        const int index = pin.get_int_data();
        if (index >= 0 && static_cast<std::uint32_t>(index) < m_marks.size()) {
            m_marks.set(static_cast<std::uint32_t>(index), on);
        }
    }

  private:
    KTL_BOOL_VECTOR m_marks;
};

// The dot file of a set of full-graph edges: a header, one line per edge
// (source and destination pin names quoted, then the edge's attributes), a
// closing brace. A file that cannot be written whole is the write failure.
void dump_dot_subgraph(const char* file_name, const DCALC_TIMING_MODULES& model, const KTL_HASH_SET_LITE<int>& edges) {
    DCALC_OUTPUT_FILE file(file_name == nullptr ? "" : file_name);
    std::FILE* out = file.get();
    std::fputs("digraph bcm {\ncenter = true\nsize=\"7.5,10\"\nfontsize=30\n", out);
    const FULL_GRAPH& graph = model.get_full_graph();
    std::vector<std::string> lines;
    for (const int id : edges) {
        const auto& edge = graph.get_edges()[static_cast<std::size_t>(id)];
        std::string line = "\"" + model.get_pin_inst_str(DCALC_PORT_ID(edge.m_source)) + "\" -> \"" +
                           model.get_pin_inst_str(DCALC_PORT_ID(edge.m_target)) + "\"" +
                           edge_info_of(model, edge.m_data).get_dot_string();
        if (s_dump_sorted_netlists) {
            lines.push_back(std::move(line));
        } else {
            std::fprintf(out, "%s;\n", line.c_str());
        }
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) std::fprintf(out, "%s;\n", line.c_str());
    std::fputs("}\n", out);
    file.close();
}

}  // namespace

// ================================================================ dot graphs
void DCALC_TIMING_NETLIST_IMPL::get_pin_fanout_edges(const DCALC_TIMING_PIN_HANDLE* pin,
                                                     KTL_HASH_SET_LITE<int>& edges) const {
    // Depth-first over an explicit stack: fan-out cones are as deep as the
    // longest chain of the block, too deep for the call stack.
    std::vector<const DCALC_TIMING_PIN_HANDLE*> pending{pin};
    while (!pending.empty()) {
        const DCALC_TIMING_PIN_HANDLE* at = pending.back();
        pending.pop_back();
        for (DCALC_MODED_EDGE_ITERATOR it(*at, this, false); !it.at_end(); ++it) {
            if (edges.exists(it.get_edge_id())) continue;
            edges.insert(it.get_edge_id());
            pending.push_back(&it.get_pin());
        }
    }
}

void DCALC_TIMING_NETLIST_IMPL::dump_inst_dot_file(DCALC_INSTANCE_ID instance, const char* file_name) const {
    KTL_HASH_SET_LITE<int> edges;
    for (const int pin : get_module(instance)->get_input_pins()) {
        const DCALC_TIMING_EDGE_PIN_ID edge_pin{DCALC_TIMING_SUBINSTANCE_ID(), DCALC_TIMING_PIN_ID(pin)};
        get_pin_fanout_edges(get_pin_instance(instance, edge_pin), edges);
    }
    dump_dot_subgraph(file_name, *m_timing_modules, edges);
}

void DCALC_TIMING_NETLIST_IMPL::dump_dot_file(const char* file_name) const {
    dump_inst_dot_file(get_top_level_instance_id(), file_name);
}

void DCALC_TIMING_NETLIST_IMPL::dump_pin_fanout_dot_file(DCALC_PORT_ID pin, const char* file_name) const {
    KTL_HASH_SET_LITE<int> edges;
    get_pin_fanout_edges(get_pin_instance(pin), edges);
    dump_dot_subgraph(file_name, *m_timing_modules, edges);
}

// ================================================================ connectivity reports
void DCALC_TIMING_NETLIST_IMPL::print_all_fanouts_and_fanins(DCALC_PORT_ID pin, const char* file_name,
                                                             int max_level) const {
    DCALC_OUTPUT_FILE file;
    if (file_name != nullptr && !file.open(file_name)) dcalc_write_failed(file_name, file.failure());
    std::FILE* out = file_name == nullptr ? stdout : file.get();
    const DCALC_TIMING_PIN_HANDLE& handle = *get_pin_instance(pin);
    std::vector<DCALC_PORT_ID> on_path{handle.m_pin_inst_id};
    std::fputs("Source Pins:\n", out);
    print_pin_connectivity(handle, DCALC_TIMING_EDGE_RELATIVE_HANDLE{}, 0, true, on_path, max_level, out);
    std::fputs("\nDestination Pins:\n", out);
    print_pin_connectivity(handle, DCALC_TIMING_EDGE_RELATIVE_HANDLE{}, 0, false, on_path, max_level, out);
    std::fputs("\n\n", out);
    if (file_name != nullptr) {
        file.close();
        std::printf("See %s\n", file_name);
    }
}

void DCALC_TIMING_NETLIST_IMPL::print_pin_connectivity(const DCALC_TIMING_PIN_HANDLE& pin,
                                                       const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge, int level,
                                                       bool fanin, std::vector<DCALC_PORT_ID>& on_path, int max_level,
                                                       std::FILE* out) const {
    // Depth-first over an explicit stack: the walk is as deep as max_level,
    // which the caller chooses. `walks` holds the edge walk of each pin of
    // the current path below max_level; `on_path` holds the pins of that
    // path only, so a pin shows again under another path, and `marks` tells
    // whether a pin is on it without searching it.
    struct FRAME {
        DCALC_MODED_EDGE_ITERATOR m_it;
        int m_level;
        bool m_done = false;
    };
    PATH_MARKS marks(m_timing_modules->get_full_graph(), on_path);
    std::vector<FRAME> walks;
    // Writes the pin's line; a pin below max_level gets its walk.
    const auto enter = [&](const DCALC_TIMING_PIN_HANDLE& at, const DCALC_TIMING_EDGE_RELATIVE_HANDLE& by, int depth) {
        if (out == nullptr) DCALC_FAIL("fp != NULL");
        for (int i = 1; i < depth; ++i) std::fputc(' ', out);
        if (depth >= max_level) {
            std::fprintf(out, "REACHED MAXIMUM LEVEL OF %d, THIS PIN HAS DEEP CONNECTIVITY\n", max_level);
            return;
        }
        if (depth > 0) {
            std::fprintf(out, "LEVEL: %d - %s", depth, get_pin_inst_str(at.m_pin_inst_id).c_str());
            std::fprintf(out, " - %s", get_timing_type_string(edge_info_of(*m_timing_modules, by).m_timing_type));
            at.print_pin_flags(out, m_timing_modules);
            std::fputc('\n', out);
        }
        walks.push_back({DCALC_MODED_EDGE_ITERATOR(at, this, fanin), depth, false});
    };
    // After the walk below a pin: the pin leaves the path, and at the last
    // level only one maximum-level line is written per pin.
    const auto back_from = [&](FRAME& frame) {
        marks.set(on_path.back(), false);
        on_path.pop_back();
        if (frame.m_level + 1 >= max_level) {
            frame.m_done = true;
        } else {
            ++frame.m_it;
        }
    };
    enter(pin, edge, level);
    while (!walks.empty()) {
        FRAME& frame = walks.back();
        DCALC_MODED_EDGE_ITERATOR& it = frame.m_it;
        while (!frame.m_done && !it.at_end()) {
            const DCALC_TIMING_PIN_HANDLE& other = it.get_pin();
            if (!dcalc_is_check_timing_type(it.get_edge_info().m_timing_type) && !marks.contains(other.m_pin_inst_id)) {
                break;
            }
            ++it;
        }
        if (frame.m_done || it.at_end()) {
            walks.pop_back();
            if (!walks.empty()) back_from(walks.back());
            continue;
        }
        const DCALC_TIMING_PIN_HANDLE& other = it.get_pin();
        on_path.push_back(other.m_pin_inst_id);
        marks.set(other.m_pin_inst_id, true);
        const std::size_t depth = walks.size();
        enter(other, it.get_relative_handle(), frame.m_level + 1);  // may push: `frame` is not used again here
        if (walks.size() == depth) back_from(walks.back());
    }
}

void DCALC_TIMING_NETLIST_IMPL::find_connectivity(DCALC_PORT_ID from, DCALC_PORT_ID to, const char* file_name) const {
    DCALC_OUTPUT_FILE file;
    if (file_name != nullptr && !file.open(file_name)) dcalc_write_failed(file_name, file.failure());
    std::FILE* out = file_name == nullptr ? stdout : file.get();
    std::vector<DCALC_PORT_ID> pins;
    std::vector<DCALC_TIMING_EDGE_RELATIVE_HANDLE> edges;
    find_pin_connectivity(from, to, pins, edges, out);
    if (file_name != nullptr) file.close();
}

void DCALC_TIMING_NETLIST_IMPL::find_pin_connectivity(DCALC_PORT_ID from, DCALC_PORT_ID to,
                                                      std::vector<DCALC_PORT_ID>& path_pins,
                                                      std::vector<DCALC_TIMING_EDGE_RELATIVE_HANDLE>& path_edges,
                                                      std::FILE* out) const {
    // Depth-first over an explicit stack: a path is as long as the longest
    // chain of the block, too long for the call stack. `walks` holds the
    // fan-out walk of each pin of the path below `from` that is not `to`;
    // `on_path` marks the graph's pins in path_pins, so that a pin already
    // on the path is passed over without searching it.
    PATH_MARKS on_path(m_timing_modules->get_full_graph(), path_pins);
    const auto report_path = [&] {
        if (path_pins.size() != path_edges.size() + 1) DCALC_FAIL("used_pins.size() == edges.size() + 1");
        std::fputs("PHYSICAL PATH FOUND:\n", out);
        std::fprintf(out, "VALID: %s - PATH_START\n", get_pin_inst_str(path_pins.front()).c_str());
        for (std::size_t i = 1; i < path_pins.size(); ++i) {
            const DCALC_TIMING_EDGE_RELATIVE_HANDLE& edge = path_edges[i - 1];
            std::fprintf(out, "%s: %s - %s (INSTANCE_ID: %d, EDGE_ID: %d)\n", "VALID",
                         get_pin_inst_str(path_pins[i]).c_str(),
                         get_timing_type_string(edge_info_of(*m_timing_modules, edge).m_timing_type),
                         edge.m_instance.get_int_data(), edge.m_edge_id);
        }
        std::fputs("PHYSICAL PATH IS VALID IN CURRENT CONFIGURATION\n\n", out);
    };
    std::vector<DCALC_MODED_EDGE_ITERATOR> walks;
    // Puts a pin on the path; the destination is reported and taken off at
    // once, any other pin gets its walk.
    const auto enter = [&](DCALC_PORT_ID pin) {
        path_pins.push_back(pin);
        on_path.set(pin, true);
        if (pin == to) {
            report_path();
            on_path.set(pin, false);
            path_pins.pop_back();
            return;
        }
        walks.emplace_back(*get_pin_instance(pin), this, false);
    };
    enter(from);
    while (!walks.empty()) {
        DCALC_MODED_EDGE_ITERATOR& it = walks.back();
        while (!it.at_end() &&
               (dcalc_is_check_timing_type(it.get_edge_info().m_timing_type) || on_path.contains(it.get_pin_id()))) {
            ++it;
        }
        if (it.at_end()) {
            walks.pop_back();
            on_path.set(path_pins.back(), false);
            path_pins.pop_back();
            if (walks.empty()) break;
            path_edges.pop_back();
            ++walks.back();
            continue;
        }
        path_edges.push_back(it.get_relative_handle());
        const std::size_t depth = walks.size();
        enter(it.get_pin_id());
        if (walks.size() == depth) {
            // The destination: reported, the walk goes on with the next edge.
            path_edges.pop_back();
            ++walks.back();
        }
    }
}

// ================================================================ fan-out and fan-in lists
void DCALC_TIMING_NETLIST_IMPL::get_fanout(DCALC_PORT_ID pin, std::vector<std::string>& out) const {
    const FULL_GRAPH& graph = m_timing_modules->get_full_graph();
    const int node = get_pin_instance(pin)->m_pin_inst_id.get_int_data();
    for (int e = graph.get_first_fanout()[node].m_fanout; e != FULL_GRAPH::NO_ID;
         e = graph.get_next_fanout()[e].m_fanout) {
        out.push_back(get_pin_inst_str(DCALC_PORT_ID(graph.get_edges()[static_cast<std::size_t>(e)].m_target)));
    }
}

void DCALC_TIMING_NETLIST_IMPL::get_fanin(DCALC_PORT_ID pin, std::vector<std::string>& out) const {
    const FULL_GRAPH& graph = m_timing_modules->get_full_graph();
    const int node = get_pin_instance(pin)->m_pin_inst_id.get_int_data();
    for (int e = graph.get_first_fanout()[node].m_fanin; e != FULL_GRAPH::NO_ID;
         e = graph.get_next_fanout()[e].m_fanin) {
        out.push_back(get_pin_inst_str(DCALC_PORT_ID(graph.get_edges()[static_cast<std::size_t>(e)].m_source)));
    }
}

void DCALC_TIMING_NETLIST_IMPL::get_fanout_arcs(DCALC_PORT_ID pin, std::vector<int>& out) const {
    for (DCALC_MODED_EDGE_ITERATOR it(*get_pin_instance(pin), this, false); !it.at_end(); ++it) {
        out.push_back(it.get_edge_id());
    }
}

void DCALC_TIMING_NETLIST_IMPL::get_fanin_arcs(DCALC_PORT_ID pin, std::vector<int>& out) const {
    for (DCALC_MODED_EDGE_ITERATOR it(*get_pin_instance(pin), this, true); !it.at_end(); ++it) {
        out.push_back(it.get_edge_id());
    }
}

// ================================================================ model description
void DCALC_TIMING_NETLIST_IMPL::dump_description(const char* file_name) const {
    DCALC_NETLIST_PARSER records;
    std::vector<std::pair<KSYM, KSYM>> values;
    for (const auto& [module_id, info] : m_timing_modules->get_bcm_timing_modules()) {
        DCALC_CHECK(info != nullptr, "info != NULL");
        if (!(info->get_id() == DCALC_TIMING_BLOCK_ID(module_id))) {
            DCALC_FAIL("DCALC_TIMING_ID::equal(block_id, info->get_id())");
        }
        const std::vector<int>* instances = m_timing_modules->get_instances_of_block(info->get_id());
        if (instances == nullptr) {
            info->dump_description(records, "NO_INSTANCES");
            continue;
        }
        const DCALC_TIMING_EDGE_MANAGER& edges = info->get_edge_manager();
        const auto& data_map = info->get_timing_arcs().get_edge_data_map().m_elem_to_mode_list;
        for (std::size_t i = 0; i < instances->size(); ++i) {
            const DCALC_INSTANCE_ID instance((*instances)[i]);
            const DCALC_TIMING_BLOCK_INSTANCE* block_instance = get_instance(instance);
            if (!(block_instance->m_id == instance)) DCALC_FAIL("block_instance_id == block_instance->get_id()");
            if (block_instance->get_module() != info) DCALC_FAIL("info == block_iter.second");
            if (i == 0) info->dump_description(records, nullptr);
            const std::string instance_name = get_instance_str(instance);
            const bool configured = is_configured(instance);
            std::string mode = "NOT_APPLICABLE";
            if (configured) {
                get_mode_name_for_instance(instance, mode);
                values.clear();
                get_basic_attribute_values(instance, values);
                for (const auto& [attribute, setting] : values) {
                    records.push_line("ATTRIBUTES", {instance_name, attribute.cname(), setting.cname()});
                }
            }
            records.push_line("INSTANCE", {std::to_string(instance.get_int_data()), instance_name, "MODE", mode});
            const auto& graph = edges.get_edge_graph();
            for (int k = 0; k < edges.get_num_edges(); ++k) {
                const auto& edge = graph.get_edges()[static_cast<std::size_t>(k)];
                if (edge.m_source < 0 || edge.m_target < 0) continue;  // a free slot
                const DCALC_TIMING_EDGE_INFO& edge_info = edges.get_edge_info(k);
                const bool has_data = static_cast<std::size_t>(k) < data_map.size() && !data_map[k].empty();
                bool valid = !configured || edge_info.m_timing_type == DCALC_TIMING_TYPE_NET_RC;
                if (!valid) {
                    const DCALC_INSTANCE_CONFIG& config = config_of(instance);
                    if (!config.m_resolved) configure_instance(instance);
                    valid = has_bit(config.m_edge_transitions, 2 * k) || has_bit(config.m_edge_transitions, 2 * k + 1);
                    if (valid && !has_data) DCALC_FAIL("!valid_in_mode");
                }
                const auto pin_name = [&](int node) {
                    const DCALC_TIMING_EDGE_PIN_ID& pin = graph.get_nodes()[static_cast<std::size_t>(node)];
                    return get_pin_inst_str(get_pin_instance(instance, pin)->m_pin_inst_id);
                };
                records.push_line(
                    "EDGE",
                    {std::to_string(k), pin_name(edge.m_source), pin_name(edge.m_target),
                     get_timing_type_string(edge_info.m_timing_type), dcalc_unateness_name(edge_info.m_unateness),
                     has_data ? "HAS_TIMING_DATA" : "NO_TIMING_DATA", valid ? "VALID_IN_MODE" : "INVALID_IN_MODE"});
            }
        }
    }
    m_timing_modules->dump_pin_instances_description(records);
    std::string failure;
    if (!records.dump_to_file(file_name == nullptr ? "" : file_name, &failure))
        dcalc_write_failed(file_name == nullptr ? "" : file_name, failure);
}

// ================================================================ nets
void DCALC_TIMING_NETLIST_IMPL::dump_nets(const char* file_name) const {
    if (m_corners.empty()) return;
    DCALC_OUTPUT_FILE file(file_name == nullptr ? "" : file_name);
    m_corners.front().m_per_corner_modules->dump_nets(file.get());
    file.close();
}
