// Reports of the nets of a corner: the text report, the brace listing, the
// Graphviz graphs, the pin listing and the two annotation summaries.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ktl/ktl_regexp.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "ddb/dcalc/dcalc_check.h"

// Prints what a timing net manager holds about one corner's nets, as text reports to a stream,
// graph files and summaries on stdout. The net-wide reports walk m_nets by index, and that index
// is the net id that pins must point back to. Pin names and flags come from the timing modules,
// capacitances per pin from the per-corner object, and RC nodes and resistors from each net's
// details. The two summaries and the wire dump go through m_net_builders instead, joining each
// builder to its net by id. All the reports are const and need the nets and builders to be filled
// beforehand.
#define DCALC_SOURCE_UNIT "ddb/dcalc/dcalc_bcm_timing_nets"

namespace {

// Tells a real number from the marker for "no value" in the timing data. It decides between a
// delay and "Path N/A" in the text report, and whether a resistor is drawn in the graph.
bool valid(float value) { return DCALC_TIMING_DATA<float>::is_valid(value); }

// Single access point for details that a report cannot do without. sorted_pins tests the pointer
// itself instead, because it treats missing details as a net with no pins.
const DCALC_TIMING_NET_DETAILS& details_of(const DCALC_TIMING_NET& net) {
    DCALC_CHECK(net.m_net_details, "m_net_details");
    return *net.m_net_details;
}

// The pins of a net's detail, ascending, each checked to be a pin of net i.
std::vector<std::int32_t> sorted_pins(const DCALC_TIMING_NET& net, int i, const DCALC_TIMING_MODULES* modules,
                                      bool first_only) {
    std::vector<std::int32_t> pins;
    if (net.m_net_details) {
        for (const auto& [pin, node] : net.m_net_details->m_pins) pins.push_back(pin);
    }
    std::sort(pins.begin(), pins.end());
    for (const std::int32_t pin : pins) {
        // Existence is tested before the instance is fetched, since the next check reads through
        // the returned pointer.
        if (!modules->pin_exists(DCALC_PORT_ID(pin))) {
            MSG_INTERNAL_ERROR::report("pin_exists(id)", "DCALC", "ddb/dcalc/dcalc_timing_modules", __LINE__);
        }
        // The link must hold both ways: net i lists the pin, and the pin names net i. This works
        // because i is both the position in m_nets and the net id.
        DCALC_CHECK(modules->get_pin_instance(DCALC_PORT_ID(pin))->m_net_id == i,
                    "pin.get_net_id() == DCALC_TIMING_NET_ID(i)");
        if (first_only) break;
    }
    return pins;
}

std::string pin_name(const DCALC_TIMING_MODULES* modules, std::int32_t pin) {
    return modules->get_pin_inst_str(DCALC_PORT_ID(pin));
}

}  // namespace

// ---------------------------------------------------------------- text report
void DCALC_TIMING_NET_MANAGER::dump_nets(std::FILE* file, const DCALC_PER_CORNER_TIMING_MODULES* pcm) const {
    const DCALC_TIMING_MODULES* modules = pcm->get_timing_modules();
    static const char* const MIN_MAX[] = {"min", "max"};
    static const char* const EDGE[] = {"rise", "fall"};
    for (int i = 0; i < static_cast<int>(m_nets.size()); ++i) {
        const DCALC_TIMING_NET& net = m_nets[i];
        std::fprintf(file,
                     "######################################## NET ID: #%d "
                     "########################################\n\n",
                     i);
        std::fprintf(file, "PINS (cap values include intrinsic pin cap and output load cap):\n");
        for (const std::int32_t pin : sorted_pins(net, i, modules, false)) {
            // Declared inside the loop so that no pin starts from the previous pin's values.
            DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> cap;
            pcm->get_pin_cap(DCALC_PORT_ID(pin), cap);
            std::fprintf(file, "\t%s\t%s (pin id: %d)", pin_name(modules, pin).c_str(), cap.to_string().c_str(), pin);
            if (pcm->is_pin_moded(DCALC_PORT_ID(pin))) {
                std::fprintf(file, " (mode caps: %d)", pcm->get_pin_moded_cap_count(DCALC_PORT_ID(pin)));
            }
            modules->get_pin_instance(DCALC_PORT_ID(pin))->print_pin_flags(file, modules);
            std::fprintf(file, "\n");
        }
        std::fprintf(file, "\n");

        const DCALC_TIMING_NET_DETAILS& details = details_of(net);
        // Resistors are printed inside this branch too, so a net without nodes shows neither
        // section.
        if (!details.m_nodes.empty()) {
            std::vector<std::int32_t> node_to_pin;
            // The mapping is indexed by node and gives the pin on that node, or the illegal id for
            // an internal node. The loop below reads it for each k, so it must cover all of
            // m_nodes.
            details.get_node_to_pin_mapping(node_to_pin);
            std::fprintf(file, "RCs (cap values include RC node cap only):\n");
            for (int k = 0; k < static_cast<int>(details.m_nodes.size()); ++k) {
                const double c = details.m_nodes[k].m_capacitance;
                if (node_to_pin[k] != DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID) {
                    std::fprintf(file, "\t%8f\t%d\t%s (pin id: %d)\n", c, k, pin_name(modules, node_to_pin[k]).c_str(),
                                 node_to_pin[k]);
                } else {
                    // The node keeps its zero-based index k even without a pin, because the
                    // resistor lines below refer to nodes by that same number.
                    std::fprintf(file, "\t%8f\t%d\t--\n", c, k);
                }
            }
            std::fprintf(file, "\n");
            for (const DCALC_TIMING_NET_RC_EDGE& e : details.m_edges) {
                std::fprintf(file, "\t%f kOhms\t\t%d <-> %d\n", static_cast<double>(e.m_resistance), e.m_nodes[0],
                             e.m_nodes[1]);
            }
            std::fprintf(file, "\n");
        }

        const DCALC_TIMING_NET_TEMPLATE& tmpl = *net.m_template;
        // Pi model parameters are the sign that RC results exist; the Elmore table is read only
        // under this test. Both are indexed by position in m_endpoint_pins, not by pin id.
        if (!tmpl.m_pi_model_params.empty()) {
            const int count = static_cast<int>(net.m_endpoint_pins.size());
            for (int m = 0; m < 2; ++m) {
                for (int w = 0; w < 2; ++w) {
                    // Flattens the two choices into the slot order min rise 0, min fall 1, max
                    // rise 2, max fall 3. For example, m = 1 (max) and w = 0 (rise) give k = 2.
                    // Delays and pi models share this order.
                    const int k = m * 2 + w;
                    std::fprintf(file, "\tElmore %s %s values:\n", MIN_MAX[m], EDGE[w]);
                    std::fprintf(file, "\tSRC \\ DST");
                    for (int r = 0; r < count; ++r) {
                        // The heading skips endpoints that are not receivers, exactly as the row
                        // loop below does; both must use the same filter and order or the columns
                        // would no longer line up.
                        if (net.is_receiver(r)) std::fprintf(file, "\tpin %5d  ", net.m_endpoint_pins[r]);
                    }
                    std::fprintf(file, "\n");
                    for (int d = 0; d < count; ++d) {
                        // Rows are drivers and columns are receivers, tested separately, so an
                        // endpoint that is both appears in each direction.
                        if (!net.is_driver(d)) continue;
                        std::fprintf(file, "\tpin %5d", net.m_endpoint_pins[d]);
                        for (int r = 0; r < count; ++r) {
                            if (!net.is_receiver(r)) continue;
                            const float e = tmpl.m_elmore_values.get(d, r)[k];
                            if (valid(e)) {
                                std::fprintf(file, "\t%10.8f,", static_cast<double>(e));
                            } else {
                                // A driver and receiver pair without a delay still fills its cell,
                                // which keeps later values under their own receiver.
                                std::fprintf(file, "\tPath N/A,  ");
                            }
                        }
                        std::fprintf(file, "\n");
                    }
                    std::fprintf(file, "\n\t%s %s pi models:\n", MIN_MAX[m], EDGE[w]);
                    for (int d = 0; d < count; ++d) {
                        if (!net.is_driver(d)) continue;
                        const PI_MODEL pi = tmpl.m_pi_model_params[d][k];
                        std::fprintf(file, "\tpin %5d\tc1=%10.8f c2=%10.8f r=%10.8f\n", net.m_endpoint_pins[d],
                                     static_cast<double>(pi.C1), static_cast<double>(pi.C2), static_cast<double>(pi.R));
                    }
                    std::fprintf(file, "\n");
                }
            }
        } else {
            std::fprintf(file, "No RC Information\n\n");
        }

        DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> pin_cap, wire_cap, net_cap;
        net.get_total_pin_cap(pin_cap);
        net.get_total_wire_cap(wire_cap);
        net.get_net_cap(net_cap);
        std::fprintf(file, "TOTAL PIN CAP:     %s\n", pin_cap.to_string().c_str());
        std::fprintf(file, "TOTAL RC NODE CAP: %s\n", wire_cap.to_string().c_str());
        std::fprintf(file, "TOTAL LUMPED CAP:  %s\n", net_cap.to_string().c_str());
        std::fprintf(file,
                     "\n######################################## END NET "
                     "########################################\n\n");
    }
}

// ---------------------------------------------------------------- brace listing
void DCALC_TIMING_NET_MANAGER::report_annotated_parasitics_pt(std::FILE* file,
                                                              const DCALC_PER_CORNER_TIMING_MODULES* pcm) const {
    const DCALC_TIMING_MODULES* modules = pcm->get_timing_modules();
    for (int i = 0; i < static_cast<int>(m_nets.size()); ++i) {
        const DCALC_TIMING_NET& net = m_nets[i];
        const DCALC_TIMING_NET_DETAILS& details = details_of(net);
        // Only front() is used below, so checking the first pin is enough.
        const std::vector<std::int32_t> pins = sorted_pins(net, i, modules, true);
        // A net without pins has no name to list it by.
        if (pins.empty()) continue;
        std::fprintf(file, "{ name %s } ", pin_name(modules, pins.front()).c_str());
        if (!net.m_template->m_pi_model_params.empty()) {
            std::vector<std::int32_t> node_to_pin;
            details.get_node_to_pin_mapping(node_to_pin);
            // Names one end of a resistor by its pin if it has one, otherwise by a sub-node number
            // counted from one: node 4 without a pin becomes "sub-node 5". The range test comes
            // first so that a node outside the mapping is never used as an index.
            const auto end_name = [&](int node) {
                if (node >= 0 && node < static_cast<int>(node_to_pin.size()) &&
                    node_to_pin[node] != DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID) {
                    return "pin " + pin_name(modules, node_to_pin[node]);
                }
                return ZOLTRA::fmt_sprintf("sub-node %d", node + 1);
            };
            if (!details.m_nodes.empty()) {
                std::fprintf(file, "{ C ");
                for (int k = 0; k < static_cast<int>(details.m_nodes.size()); ++k) {
                    const double c = details.m_nodes[k].m_capacitance;
                    if (node_to_pin[k] != DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID) {
                        std::fprintf(file, "{pin %s %f} ", pin_name(modules, node_to_pin[k]).c_str(), c);
                    } else {
                        // Uses k + 1 to agree with end_name, so a sub-node has the same number in
                        // the C and R groups. The text report and the graph count from zero
                        // instead.
                        std::fprintf(file, "{sub-node %d %f} ", k + 1, c);
                    }
                }
                std::fprintf(file, "} ");
            }
            if (!details.m_edges.empty()) {
                std::fprintf(file, "{ R ");
                for (const DCALC_TIMING_NET_RC_EDGE& e : details.m_edges) {
                    std::fprintf(file, "{%s %s %f} ", end_name(e.m_nodes[0]).c_str(), end_name(e.m_nodes[1]).c_str(),
                                 static_cast<double>(e.m_resistance));
                }
                std::fprintf(file, "} ");
            }
        }
        std::fprintf(file, "\n");
    }
}

// ---------------------------------------------------------------- graphs
void DCALC_TIMING_NET::dump_net_rc(std::FILE* file, const DCALC_TIMING_MODULES* modules) const {
    const DCALC_TIMING_NET_DETAILS& details = details_of(*this);
    std::fprintf(file, "graph net_rc {\nsize=\"7.5,10\"\nfontsize=30\ncenter=true\n");
    std::vector<std::int32_t> node_to_pin;
    details.get_node_to_pin_mapping(node_to_pin);
    for (int k = 0; k < static_cast<int>(details.m_nodes.size()); ++k) {
        const bool has_pin = node_to_pin[k] != DCALC_TIMING_PIN_INSTANCE_ILLEGAL_ID;
        const std::string label = has_pin ? pin_name(modules, node_to_pin[k]) : std::to_string(k);
        // The doubled backslash puts a literal \n in the output, which Graphviz turns into a line
        // break within the label.
        std::fprintf(file, "\"%d\" [label=\"%s\\nC=%.5gpF\"%s%s];\n", k, label.c_str(),
                     static_cast<double>(details.m_nodes[k].m_capacitance), has_pin ? ",shape=box" : "",
                     ",color=black");
    }
    for (const DCALC_TIMING_NET_RC_EDGE& e : details.m_edges) {
        // A resistor without a valid value is left out, while its two nodes stay in the picture,
        // possibly unconnected.
        if (!valid(e.m_resistance)) continue;
        std::fprintf(file, "\"%d\" -- \"%d\" [label=\"R=%.5gKOhms\"%s];\n", e.m_nodes[0], e.m_nodes[1],
                     static_cast<double>(e.m_resistance), ",color=black");
    }
    std::fprintf(file, "}\n");
}

bool DCALC_TIMING_NET_MANAGER::dump_net_rc(const std::string& file_name, std::int32_t net_id,
                                           const DCALC_TIMING_MODULES* modules, std::string* failure) const {
    // The id is tested before any file is opened, because the callback indexes m_nets with it.
    // This early return leaves failure untouched, so a false result can come without a message.
    if (!is_valid_net_id(net_id)) return false;
    return dcalc_write_output_file(file_name, failure,
                                   [&](std::FILE* file) { m_nets[net_id].dump_net_rc(file, modules); });
}

bool DCALC_TIMING_NET_MANAGER::dump_wire_rc(const std::string& file_name, std::int32_t net_id,
                                            std::string* failure) const {
    // A net that no builder made has nothing to write: its file is not made.
    const auto of_net = [net_id](const auto& entry) { return entry.second.get_net_id() == net_id; };
    if (std::none_of(m_net_builders.begin(), m_net_builders.end(), of_net)) return false;
    return dcalc_write_output_file(file_name, failure, [&](std::FILE* file) {
        // Goes through all builders rather than stopping at the first match, so several builders
        // with the same net id all end up in the file, separated by blank lines.
        for (const auto& entry : m_net_builders) {
            if (!of_net(entry)) continue;
            entry.second.dump_wire_rc(file);
            std::fprintf(file, "\n\n");
        }
    });
}

// Pins come in the container's own order here, unlike the sorted reports, and go to stdout.
void DCALC_TIMING_NET::dump_net_pins(const DCALC_TIMING_MODULES* modules) const {
    for (const auto& [pin, node] : details_of(*this).m_pins) {
        std::printf("%d-> %s\n", pin, pin_name(modules, pin).c_str());
        // Flushed per line so that pins already listed stay visible if a later lookup stops the
        // program.
        std::fflush(stdout);
    }
}

// ---------------------------------------------------------------- summaries
DCALC_PARASITICS_COUNTS DCALC_TIMING_NET_MANAGER::report_annotated_parasitics(
    const DCALC_PER_CORNER_TIMING_MODULES* pcm) const {
    DCALC_PARASITICS_COUNTS counts;
    if (!is_parasitic_report_enabled()) return counts;
    const DCALC_TIMING_MODULES* modules = pcm->get_timing_modules();
    counts.m_nets = static_cast<std::int32_t>(m_nets.size());
    std::printf("(Verilog file) Number of nets read from: %d\n", counts.m_nets);
    // Filled completely by the first loop and then looked up by net id in the builder loop, so the
    // two loops cannot be swapped or merged.
    std::vector<bool> boundary(m_nets.size(), false);
    for (std::size_t i = 0; i < m_nets.size(); ++i) {
        for (const auto& [pin, node] : details_of(m_nets[i]).m_pins) {
            if (!modules->pin_exists(DCALC_PORT_ID(pin))) {
                MSG_INTERNAL_ERROR::report("pin_exists(id)", "DCALC", "ddb/dcalc/dcalc_timing_modules", __LINE__);
            }
            // One top-level pin is enough to mark the net; further ones change nothing, so a net
            // counts once.
            if (modules->get_pin_instance(DCALC_PORT_ID(pin))->is_top_level_io_pin(modules)) boundary[i] = true;
        }
        counts.m_boundary_nets += boundary[i];
    }
    std::printf("(Verilog file) Number of boundary nets from: %d\n", counts.m_boundary_nets);
    for (const auto& [name, builder] : m_net_builders) {
        const std::int32_t id = builder.get_net_id();
        // Guards the lookup in boundary below. Counting is per builder, so two builders on one net
        // would add two.
        if (!is_valid_net_id(id)) continue;
        ++counts.m_annotated_nets;
        counts.m_annotated_boundary_nets += boundary[id];
    }
    std::printf("(SPEF RC section) Number of boundary nets with annotations : %d\n", counts.m_annotated_boundary_nets);
    std::printf("(SPEF RC section) Number of nets with annotations: %d\n", counts.m_annotated_nets);
    return counts;
}

// Counts the builders tied to a net and complains about those that are not, unless the family is
// exempt or a waiver applies. Does nothing when the parasitic report is disabled.
void DCALC_TIMING_NET_MANAGER::report_conn_annotated_parasitics(const DCALC_PER_CORNER_TIMING_MODULES* pcm) const {
    if (!is_parasitic_report_enabled()) return;
    const DCALC_TIMING_MODULES* modules = pcm->get_timing_modules();
    const int family = static_cast<int>(modules->get_family());
    const bool exempt_family = family == 15 || family == 48 || family == 50;
    std::vector<std::string> waived;
    modules->get_waiver_args("waived_nets_with_no_back_annotation", waived);
    // Patterns are searched in the name; one that does not compile never
    // matches. Each is compiled once for all the nets.
    std::vector<KTL_REGEXP> patterns;
    // Reserving up front keeps the compiled patterns from being moved as the vector grows.
    patterns.reserve(waived.size());
    for (const std::string& pattern : waived) patterns.emplace_back(pattern, true);
    int count = 0;
    for (const auto& [name, builder] : m_net_builders) {
        if (is_valid_net_id(builder.get_net_id())) {
            ++count;
            continue;
        }
        // Only the illegal id means that no net was found for the name; other invalid ids are
        // passed over silently. Neither they nor exempt builders enter the count.
        if (builder.get_net_id() != DCALC_TIMING_NET_ILLEGAL_ID || exempt_family) continue;
        const std::string& net_name = name;  // a structured binding is not captured by every compiler
        const bool matched = std::any_of(patterns.begin(), patterns.end(), [&net_name](KTL_REGEXP& regexp) {
            return regexp.search(net_name.c_str(), 0, net_name.size()) != KTL_REGEXP::not_found();
        });
        // A name matched by a pattern is skipped without any message and before the general waiver
        // is asked. A pattern "dbg" would thus silence "u1/dbg_bus", whereas the general waiver
        // still prints a line for each net.
        if (matched) continue;
        if (modules->waive_check("ignore_spef_back_annotation_issues")) {
            std::printf("Waived back annotation issues on net %s\n", name.c_str());
        } else {
            DCALC_FAIL(ZOLTRA::fmt_sprintf("Can't back annotate SPEF net %s. Please check Verilog and SPEF consistency",
                                           name.c_str()));
        }
    }
    std::printf("(SPEF *CONN section) Number of nets: %d\n", count);
}
