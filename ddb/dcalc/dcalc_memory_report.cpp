// The memory report of block models: estimates from the sizes and
// capacities of their containers (a vector counts its capacity, a hash table
// 8 bytes per bucket and a fixed node size per entry, a text its capacity).
#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_memory.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arcs.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/zoltra/zoltra_fmt.h"

namespace {

// A hash table of `words` 8-byte words per entry.
template <typename TABLE>
std::uint64_t table_bytes(const TABLE& table, std::uint64_t words) {
    // The bucket array costs one word per bucket and an entry costs `words` words, whatever it
    // holds; heap owned by a key or a value is left to the caller. 16 buckets and 10 entries of 3
    // words give (16 + 30) * 8 = 368 bytes.
    return (table.bucket_count() + words * table.size()) * 8;
}

// Counts the element objects at the allocated capacity, so spare room is included. Memory that the
// elements own themselves (inner lists, texts) is not followed; callers add it in a loop of their
// own.
template <typename T>
std::uint64_t vector_bytes(const std::vector<T>& v) {
    return v.capacity() * sizeof(T);
}

// The string object itself is not counted here: it is part of the node or class whose size the
// caller adds.
std::uint64_t text_bytes(const std::string& text) { return text.capacity(); }

// The texts are followed through the keys of the hash; the id vector adds its element size alone,
// so a text is not followed a second time from there.
std::uint64_t string_database_bytes(const DCALC_TIMING_STRING_DATABASE& db) {
    std::uint64_t bytes = vector_bytes(db.m_id_to_string) + table_bytes(db.m_string_id_hash, 3);
    for (const auto& [text, id] : db.m_string_id_hash) bytes += text_bytes(text);
    return bytes;
}

// The outer vector accounts for the headers of the inner lists, and the loop adds the pairs those
// lists hold on the heap. An element without moded data therefore still costs one empty vector
// object.
template <typename T>
std::uint64_t index_map_bytes(const DCALC_MODED_DATA_INDEX_MAP<T>& map) {
    std::uint64_t bytes = vector_bytes(map.m_elem_to_mode_list) + vector_bytes(map.m_mode_offset) +
                          vector_bytes(map.m_mode_to_index_mapping);
    for (const auto& list : map.m_elem_to_mode_list) bytes += vector_bytes(list);
    return bytes;
}

// Bits are costed in whole 32-bit words: 0 bits give 0 bytes, 32 give 4, and 33 give (33 + 31) /
// 32 * 4 = 8.
std::uint64_t bool_vector_bytes(const KTL_BOOL_VECTOR& bits) { return (bits.size() + 31) / 32 * 4; }

}  // namespace

// ---------------------------------------------------------------- collector
std::uint64_t DCALC_MEMORY::get_total() const {
    // Sums the lines that were kept. Bytes passed along with zero entries were dropped by
    // add_line, so the buckets of an empty table are in no total.
    std::uint64_t total = 0;
    for (const LINE& line : m_lines) total += line.m_byte_count;
    return total;
}

std::string DCALC_MEMORY::dump(bool detailed) const {
    // Taken before the lines are written, because each share is relative to it. As it is the sum
    // of those same lines, the shares add up to 100 apart from rounding.
    const std::uint64_t total = get_total();
    std::string text =
        ZOLTRA::fmt_sprintf("Total %s memory: %zu bytes\n", m_title.c_str(), static_cast<std::size_t>(total));
    if (!detailed) return text;
    for (const LINE& line : m_lines) {
        // A line of 50 bytes in a total of 200 shows 25.0%. Float precision is enough for the one
        // decimal that is printed.
        const float share = 100.0f * (static_cast<float>(line.m_byte_count) / static_cast<float>(total));
        text += ZOLTRA::fmt_sprintf("%-60s %9zu entries %12zu bytes %5.1f%%\n", line.m_label.c_str(),
                                    static_cast<std::size_t>(line.m_entry_count),
                                    static_cast<std::size_t>(line.m_byte_count), static_cast<double>(share));
    }
    return text;
}

// ---------------------------------------------------------------- common model
void DCALC_TIMING_MODULES::dump_memory_usage(DCALC_MEMORY& memory) const {
    // The lines go into the caller's collector, so a corner report can put its own lines after
    // them. The word counts given to table_bytes are fixed estimates and have to be adjusted by
    // hand when an entry type changes.
    memory.add_line("DCALC_TIMING_MODULES::m_observable_ports", m_observable_ports.size(),
                    table_bytes(m_observable_ports, 4));
    memory.add_line("DCALC_TIMING_MODULES::m_bcm_timing_modules", m_bcm_timing_modules.size(),
                    table_bytes(m_bcm_timing_modules, 3));
    unsigned liberty_modules = 0;
    // The bool adds 0 or 1. The count goes to standard output and is not part of the collected
    // report.
    for (const auto& [id, module] : m_bcm_timing_modules) liberty_modules += module->is_liberty_module();
    std::printf("Number of Timing Molecules: %u\n", liberty_modules);

    // The sums run over all modules, so the report has one line per kind of container and its
    // length does not depend on the number of modules.
    std::uint64_t sub_entries = 0, sub_bytes = 0, attribute_entries = 0, attribute_bytes = 0;
    std::uint64_t arcs_bytes = 0, slots = 0, slot_bytes = 0, edges = 0, graph_bytes = 0;
    std::uint64_t edge_lookup_entries = 0, edge_lookup_bytes = 0, node_lookup_entries = 0, node_lookup_bytes = 0;
    for (const auto& [id, module] : m_bcm_timing_modules) {
        sub_entries += module->m_sub_instances.size();
        sub_bytes += table_bytes(module->m_sub_instances, 4);
        attribute_entries += module->m_attribute_to_sub_module_set.size();
        attribute_bytes += table_bytes(module->m_attribute_to_sub_module_set, 8);
        // The attribute names are the keys of the map, and their heap comes on top of the flat 8
        // words per entry.
        for (const auto& [name, set] : module->m_attribute_to_sub_module_set) attribute_bytes += text_bytes(name);

        const DCALC_TIMING_ARCS& arcs = module->m_timing_arcs;
        const auto& map = arcs.get_edge_data_map();
        arcs_bytes += sizeof(DCALC_TIMING_ARCS) + index_map_bytes(map) +
                      bool_vector_bytes(arcs.get_edge_data_transition(DCALC_RISE)) +
                      bool_vector_bytes(arcs.get_edge_data_transition(DCALC_FALL));
        // The entry count of this line is the number of slots given out, not the number of
        // elements or of modes.
        slots += map.m_index_size;
        slot_bytes += index_map_bytes(map);

        const DCALC_TIMING_EDGE_MANAGER& manager = module->m_edge_manager;
        const auto& graph = manager.get_edge_graph();
        edges += graph.get_num_edge_slots();
        // A node slot costs its payload plus 8 bytes of links, an edge slot its payload plus 16.
        // 100 node slots and 250 edge slots thus add 800 + 4000 = 4800 bytes of links to the
        // payloads.
        graph_bytes += sizeof(graph) + graph.get_num_node_slots() * (sizeof(DCALC_TIMING_EDGE_PIN_ID) + 8) +
                       graph.get_num_edge_slots() * (sizeof(DCALC_TIMING_EDGE_INFO) + 16);
        edge_lookup_entries += manager.m_edge_id_lookup.size();
        edge_lookup_bytes += table_bytes(manager.m_edge_id_lookup, 5);
        node_lookup_entries += manager.m_node_id_lookup.size();
        node_lookup_bytes += table_bytes(manager.m_node_id_lookup, 3);
    }
    memory.add_line("DCALC_TIMING_BLOCK_INFO::m_sub_instances", sub_entries, sub_bytes);
    memory.add_line("DCALC_TIMING_BLOCK_INFO::m_attribute_to_sub_module_set", attribute_entries, attribute_bytes);
    memory.add_line("DCALC_TIMING_BLOCK_INFO::m_timing_arcs", m_bcm_timing_modules.size(), arcs_bytes);
    memory.add_line("DCALC_TIMING_BLOCK_INFO::m_timing_arcs.m_edge_data_map", slots, slot_bytes);
    memory.add_line("DCALC_TIMING_BLOCK_INFO::m_edge_manager.m_graph", edges, graph_bytes);
    memory.add_line("DCALC_TIMING_BLOCK_INFO::m_edge_manager.m_edge_lookup", edge_lookup_entries, edge_lookup_bytes);
    memory.add_line("DCALC_TIMING_BLOCK_INFO::m_edge_manager.m_node_lookup", node_lookup_entries, node_lookup_bytes);

    memory.add_line("DCALC_TIMING_MODULES::m_pin_instances", m_pin_instances.size(), vector_bytes(m_pin_instances));
    // Here a node slot costs a flat 16 bytes, and an edge slot its relative handle plus 16.
    memory.add_line("DCALC_TIMING_MODULES::m_full_graph", m_full_graph.get_num_edge_slots(),
                    m_full_graph.get_num_node_slots() * 16 +
                        m_full_graph.get_num_edge_slots() * (sizeof(DCALC_TIMING_EDGE_RELATIVE_HANDLE) + 16));
    memory.add_line("DCALC_TIMING_MODULES::m_instances", m_instances.size(),
                    vector_bytes(m_instances) + m_instances.size() * sizeof(DCALC_TIMING_BLOCK_INSTANCE));
    std::uint64_t other = sizeof(DCALC_TIMING_MODULES) + text_bytes(m_sw_atom_type) + text_bytes(m_release_tag) +
                          text_bytes(m_built_model_key) + table_bytes(m_unused_liberty_cells, 2) +
                          table_bytes(m_observable_ports, 4);
    for (const std::string& name : m_unused_liberty_cells) other += text_bytes(name);
    for (const auto& [port, entry] : m_observable_ports) other += text_bytes(entry.first);
    // The entry count of 1 is nominal: it keeps add_line from dropping the line. The two string
    // database lines below use it in the same way.
    memory.add_line("DCALC_TIMING_MODULES::other", 1, other);
    std::uint64_t of_block = table_bytes(m_instances_of_block, 5);
    // The lists hang off the table's entries, so their heap is added to the table's own bytes.
    for (const auto& [block, list] : m_instances_of_block) of_block += vector_bytes(list);
    memory.add_line("DCALC_TIMING_MODULES::m_instances_of_block", m_instances_of_block.size(), of_block);
    memory.add_line("DCALC_TIMING_MODULES::m_instance_name_db", 1, string_database_bytes(m_instance_name_db));
    memory.add_line("DCALC_TIMING_MODULES::m_string_database", 1, string_database_bytes(m_string_database));
}

// ---------------------------------------------------------------- per-corner model
std::string DCALC_PER_CORNER_TIMING_MODULES::dump_memory_usage(bool detailed) const {
    DCALC_MEMORY memory(m_model_name + " DCALC");
    m_timing_modules->dump_memory_usage(memory);
    // Printed before any corner line is added, so the figure covers the common model alone. The
    // format has no line end because the dumped text brings its own.
    std::printf("common memory: %s", DCALC_MEMORY(memory).dump(false).c_str());

    const auto& nets = m_net_manager.m_nets;
    std::uint64_t endpoint_heap = 0, details = 0, detail_bytes = 0, debug_bytes = 0;
    for (const DCALC_TIMING_NET& net : nets) {
        // Endpoint pins held inline lie inside the net object, which the capacity of the net
        // vector already covers; a list that moved to the heap adds 4 bytes per pin of capacity.
        if (!net.m_endpoint_pins.is_inline()) endpoint_heap += net.m_endpoint_pins.capacity() * sizeof(std::int32_t);
        if (!net.m_net_details) continue;
        const DCALC_TIMING_NET_DETAILS& d = *net.m_net_details;
        std::uint64_t bytes = sizeof(DCALC_TIMING_NET_DETAILS) + vector_bytes(d.m_nodes) + vector_bytes(d.m_edges) +
                              d.m_pins.size() * sizeof(std::pair<int, int>);
        if (d.m_circuits) bytes += table_bytes(*d.m_circuits, 9);
        // Details that serve high accuracy annotation or a moded net count towards the model.
        // Those of other nets are summed apart, printed as debug memory and kept out of the
        // collector, so the returned total does not contain them.
        if (d.m_supports_high_accuracy_net_annotation || d.m_is_moded_net) {
            ++details;
            detail_bytes += bytes;
        } else {
            debug_bytes += bytes;
        }
    }
    std::printf("debug memory (not included in total): %zu bytes\n", static_cast<std::size_t>(debug_bytes));
    memory.add_line("DCALC_TIMING_NET_MANAGER::m_nets", nets.size(), vector_bytes(nets) + endpoint_heap);
    std::uint64_t template_bytes = vector_bytes(m_net_manager.m_net_templates);
    // The vector holds pointers, so the template objects and the two vectors inside each are added
    // one by one.
    for (const auto& t : m_net_manager.m_net_templates) {
        template_bytes += sizeof(DCALC_TIMING_NET_TEMPLATE) + vector_bytes(t->m_pi_model_params) +
                          vector_bytes(t->m_elmore_values.m_edge_weights);
    }
    memory.add_line("DCALC_TIMING_NET_MANAGER::m_net_templates", m_net_manager.m_net_templates.size(), template_bytes);
    memory.add_line("DCALC_TIMING_NET_MANAGER::net_details", details, detail_bytes);

    std::uint64_t edge_entries = 0, edge_bytes = 0, delay_entries = 0, delay_bytes = 0;
    std::uint64_t cap_entries = 0, cap_bytes = 0, lookup_entries = 0, lookup_bytes = 0;
    for (const auto& [module_id, arcs] : m_per_corner_timing_arcs) {
        const DCALC_TIMING_EDGE_DATA_WRAPPER& data = arcs.m_edge_data;
        edge_entries += data.m_data_vec.size();
        edge_bytes += vector_bytes(data.m_index_vec) + vector_bytes(data.m_data_vec);
        // Each delay value once per module, however many entries share it.
        KTL_HASH_SET_LITE<const DCALC_TIMING_DELAY_TYPE*> values;
        for (const DCALC_TIMING_EDGE_DATA& entry : data.m_data_vec) {
            for (const DCALC_TIMING_DELAY_DATA& waveform : entry.m_waveforms) {
                // Three levels are added to one sum: the entry vector above, and here the delay
                // list of each waveform. The delay values the lists point to have a line of their
                // own.
                edge_bytes += vector_bytes(waveform.m_delays);
                for (const auto& [use, value] : waveform.m_delays) {
                    // A null value has no memory to count, and insert reports true for the first
                    // sight of a pointer only. Three entries sharing one value of 200 bytes add 1
                    // to the entries and 200 to the bytes.
                    if (value != nullptr && values.insert(value).second) {
                        ++delay_entries;
                        delay_bytes += value->get_memory_usage();
                    }
                }
            }
        }
        cap_entries += arcs.m_pin_capacitances.size();
        cap_bytes += table_bytes(arcs.m_pin_capacitances, 4);
        lookup_entries += arcs.m_moded_cap_data.size();
        lookup_bytes += index_map_bytes(arcs.m_moded_cap_map) + vector_bytes(arcs.m_moded_cap_data);
    }
    memory.add_line("DCALC_PER_CORNER_TIMING_ARCS::m_edge_data", edge_entries, edge_bytes);
    memory.add_line("DCALC_PER_CORNER_TIMING_ARCS::m_templated_delays", delay_entries, delay_bytes);
    memory.add_line("DCALC_PER_CORNER_TIMING_ARCS::m_pin_capacitances", cap_entries, cap_bytes);
    memory.add_line("DCALC_PER_CORNER_TIMING_ARCS::m_caps_lookup", lookup_entries, lookup_bytes);
    // The total covers the common and the corner lines together; `detailed` decides whether the
    // lines themselves follow it.
    return memory.dump(detailed);
}
