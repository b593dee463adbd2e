/*
 * Turns a set of timing arcs of one netlist into an object that a script can query, compare and
 * dump. Construction fills the set and condenses its delays into per-slot statistics, which must
 * exist before the valid metric names can be listed. A command first obtains the netlist from the
 * held reference, then goes through a static table to its handler, which works on the arc set.
 * Delays come in eight slots, numbered 4 for max plus 2 for a falling source plus 1 for a falling
 * target; the statistics, labels, path composition and comparisons all rely on that order.
 */
#include "ddb/dcalc/dcalc_tool_object_timing_arcs.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_table.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"

namespace {

// The illegal-delay sentinel widened to double, so that a statistic without data carries the same
// marker as a slot without a delay.
constexpr double s_invalid = static_cast<double>(DTM_ILLEGAL_FLOAT_DELAY);
// Kept as an int for the loops and array bounds here; indexing a delay set takes a std::size_t,
// hence the casts and the two kinds of loop counter.
constexpr int N = DCALC_TOOL_OBJECT_TIMING_ARCS::NUM_SLOTS;

DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }

// Folds one value into a running hash. The arithmetic is unsigned, so overflow wraps by
// definition. The old hash is shifted into the sum, which makes the result depend on the order of
// the calls.
std::uint32_t mix(std::uint32_t h, std::uint32_t v) { return h ^ (v + 0x9E3779B9u + (h << 6) + (h >> 2)); }

// "%.3e" for values near zero or large, "%.4f" otherwise.
std::string format_metric(double value) {
    char text[64];
    // Zero falls in the exponent range too: 0 gives "0.000e+00", 0.0005 gives "5.000e-04", while
    // the bounds themselves stay fixed-point, so 0.001 gives "0.0010" and 10000 gives
    // "10000.0000". Delays in seconds are tiny and would print as 0.0000 without the exponent
    // form.
    const bool exponent = (value > -0.001 && value < 0.001) || value > 10000 || value < -10000;
    std::snprintf(text, sizeof(text), exponent ? "%.3e" : "%.4f", value);
    return text;
}

// Wraps the output parameter of dump so that the text can be used inside an expression.
std::string dump_text(const TAPI_TIMING_EDGE_DELAYS& delays) {
    std::string text;
    delays.dump(text);
    return text;
}

// acc' = acc followed by e: per slot x->z the best of acc[x->R] + e[R->z]
// and acc[x->F] + e[F->z]; smaller for the min slots, larger for the max
// slots; a term counts only when both parts are valid.
TAPI_TIMING_EDGE_DELAYS compose(const TAPI_TIMING_EDGE_DELAYS& acc, const TAPI_TIMING_EDGE_DELAYS& e) {
    TAPI_TIMING_EDGE_DELAYS out;
    // Base 0 addresses the four min slots and base 4 the four max slots; x is the edge at the
    // path's start, z the edge at its end and mid the edge where the two parts meet, with 0 for
    // rise and 1 for fall.
    for (int base : {0, 4}) {
        const bool is_min = base == 0;
        for (int x = 0; x < 2; ++x) {
            for (int z = 0; z < 2; ++z) {
                // Stays illegal when neither middle edge gives a valid term, so a missing delay
                // carries on through the rest of a path.
                float best = DTM_ILLEGAL_FLOAT_DELAY;
                bool have = false;
                for (int mid = 0; mid < 2; ++mid) {
                    const float a = acc[static_cast<std::size_t>(base + 2 * x + mid)];
                    const float b = e[static_cast<std::size_t>(base + 2 * mid + z)];
                    // Without this test the sentinel would be added as if it were a delay.
                    // Comparing floats exactly works because the sentinel is stored as is, not
                    // calculated.
                    if (a == DTM_ILLEGAL_FLOAT_DELAY || b == DTM_ILLEGAL_FLOAT_DELAY) continue;
                    const float term = a + b;
                    // The first valid term is taken whatever its size, so the sentinel never
                    // competes. Example for min rr: acc rr 1 + e rr 2 = 3 and acc rf 1.5 + e fr 1
                    // = 2.5, so the result is 2.5; the same numbers in the max slots give 3.
                    if (!have || (is_min ? term < best : term > best)) best = term;
                    have = true;
                }
                out[static_cast<std::size_t>(base + 2 * x + z)] = best;
            }
        }
    }
    return out;
}

}  // namespace

namespace {
// The one list behind both the parser and the text of its error message, so a name added here is
// accepted and advertised together.
constexpr const char* s_accepted[] = {"COMBINATIONAL", "NET_RC",           "TCO",
                                      "SETUP_HOLD",    "RECOVERY_REMOVAL", "CLEAR",
                                      "PRESET",        "MINIMUM_PERIOD",   "MIN_PULSE_WIDTH"};
}  // namespace

std::string dcalc_tool_timing_types() {
    std::string text;
    // The separator goes before every name but the first, giving "COMBINATIONAL, NET_RC, TCO" and
    // so on without a trailing comma.
    for (const char* name : s_accepted) text += (text.empty() ? "" : ", ") + std::string(name);
    return text;
}

// Matches the whole name, case included, and leaves `type` untouched on failure. A null text is
// refused before strcmp could read it. The general conversion function is reached only with a name
// from the list, so this function does not depend on how it treats others.
bool dcalc_tool_parse_timing_type(const char* text, DCALC_TIMING_TYPE_ENUM& type) {
    if (text == nullptr) return false;
    for (const char* name : s_accepted) {
        if (std::strcmp(name, text) == 0) {
            type = get_timing_type_from_string(text);
            return true;
        }
    }
    return false;
}

// Covers the same three fields as equal, as a hash must: arcs that compare equal have to hash
// alike. A field added to one belongs in the other as well.
std::uint32_t DCALC_TIMING_ARC_KEY::hash(const DCALC_TIMING_ARC& arc) noexcept {
    std::uint32_t h = 0;
    h = mix(h, static_cast<std::uint32_t>(arc.src_pin.get_int_data()));
    h = mix(h, static_cast<std::uint32_t>(arc.dst_pin.get_int_data()));
    // The casts sign-extend the type from 8 bits before it becomes unsigned, so a value of -1
    // would enter as 0xFFFFFFFF, not as 255.
    h = mix(h, static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(arc.timing_type))));
    return h;
}

// Corners and their delays take no part in the identity of an arc. That lets find_arc search with
// a key that has no corners, and compare_arcs find the partner of an arc whose delays differ.
bool DCALC_TIMING_ARC_KEY::equal(const DCALC_TIMING_ARC& a, const DCALC_TIMING_ARC& b) noexcept {
    return a.src_pin.get_int_data() == b.src_pin.get_int_data() &&
           a.dst_pin.get_int_data() == b.dst_pin.get_int_data() && a.timing_type == b.timing_type;
}

DCALC_TOOL_OBJECT_TIMING_ARCS::DCALC_TOOL_OBJECT_TIMING_ARCS(const std::vector<DCALC_TIMING_ARC>& arcs,
                                                             DCALC_TOOL_NETLIST_REF netlist)
    : m_netlist(std::move(netlist)) {
    for (const DCALC_TIMING_ARC& arc : arcs) m_arcs.insert(arc);
    // Has to come before the commands are declared, because add_derived_command_options reads the
    // metric names from the table that this call fills.
    compute_metrics();
    initialize();
}

// Takes a finished set as it is; compare_arcs uses it to wrap its ratios over the same netlist
// reference.
DCALC_TOOL_OBJECT_TIMING_ARCS::DCALC_TOOL_OBJECT_TIMING_ARCS(const ARC_SET& arcs, DCALC_TOOL_NETLIST_REF netlist)
    : m_netlist(std::move(netlist)), m_arcs(arcs) {
    compute_metrics();
    initialize();
}

DCALC_TOOL_OBJECT_TIMING_ARCS::~DCALC_TOOL_OBJECT_TIMING_ARCS() = default;

// Slot 5, for example, is 4 + 0 + 1: max, rising source, falling target, hence "max RF". An index
// out of range yields "INVALID" instead of reading past the table. The strings are static and must
// not be freed.
const char* DCALC_TOOL_OBJECT_TIMING_ARCS::get_slot_label(int slot) {
    static const char* const s_labels[N] = {"min rr", "min rf", "min fr", "min ff",
                                            "max RR", "max RF", "max FR", "max FF"};
    return slot >= 0 && slot < N ? s_labels[slot] : "INVALID";
}

// Gathers count, sum, sum of squares and extremes per slot in one pass over all corners of all
// arcs, then derives mean and variance. Slots are independent: an arc with only max delays adds
// nothing to the min slots.
void DCALC_TOOL_OBJECT_TIMING_ARCS::compute_metrics() {
    for (int k = 0; k < N; ++k) {
        // A slot that meets no valid delay keeps these markers, with a count of 0.
        m_min[k] = m_max[k] = m_mean[k] = m_var[k] = s_invalid;
        m_sum[k] = m_sum_sq[k] = m_count[k] = 0;
    }
    for (const DCALC_TIMING_ARC& arc : m_arcs) {
        for (const DCALC_TIMING_ARC::CORNER_INFO& corner : arc.corners) {
            for (int k = 0; k < N; ++k) {
                const float v = corner.delays[static_cast<std::size_t>(k)];
                if (v == DTM_ILLEGAL_FLOAT_DELAY) continue;
                const double d = v;
                // The first valid delay replaces the sentinel in both extremes; otherwise the
                // comparisons below would measure delays against the sentinel.
                if (m_count[k] == 0) m_min[k] = m_max[k] = d;
                m_count[k] += 1;
                m_sum[k] += d;
                // The product is formed in single precision and only then widened, so its rounding
                // error ends up in the variance.
                m_sum_sq[k] += static_cast<double>(v * v);
                if (d < m_min[k]) m_min[k] = d;
                if (d > m_max[k]) m_max[k] = d;
            }
        }
    }
    for (int k = 0; k < N; ++k) {
        // Avoids a division by zero and leaves mean and variance illegal for an empty slot.
        if (m_count[k] <= 0) continue;
        m_mean[k] = m_sum[k] / m_count[k];
        // Population variance as the mean of the squares minus the square of the mean: delays 1
        // and 3 give 10 / 2 - 2 * 2 = 1. The subtraction can leave a small residue of either sign,
        // which is why the test below takes the absolute value.
        m_var[k] = m_sum_sq[k] / m_count[k] - m_mean[k] * m_mean[k];
        // Delays are in seconds, so the residue of equal single-precision
        // values is judged against the square of the mean.
        if (std::fabs(m_var[k]) < 1e-5 * m_mean[k] * m_mean[k]) m_var[k] = 0;
    }
    // The table refers to the member arrays instead of copying them, so its entries, and the
    // pointers get_metric hands out, are good only as long as this object lives.
    m_metrics.clear(true, true);
    m_metrics.insert_impl("VAR", m_var);
    m_metrics.insert_impl("COUNT", m_count);
    m_metrics.insert_impl("MIN", m_min);
    m_metrics.insert_impl("MAX", m_max);
    m_metrics.insert_impl("MEAN", m_mean);
}

// The result points to NUM_SLOTS values in slot order, or is null for a name that is not in the
// table.
const double* DCALC_TOOL_OBJECT_TIMING_ARCS::get_metric(const std::string& name) const {
    const auto it = m_metrics.find(name);
    return it == m_metrics.end() ? nullptr : it->second;
}

namespace {
// What every command of a set of arcs works on.
struct TIMING_ARCS_CONTEXT {
    // A context lives for one command call; the reference stays valid because process_derived_cmd
    // obtains the netlist anew for every call.
    const DCALC_TIMING_NETLIST_IMPL& netlist;
    DCALC_OBJECT_CONTEXT_TRACKER* tracker;
};
using TIMING_ARCS_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_TIMING_ARCS, TIMING_ARCS_CONTEXT>;
}  // namespace

// get_summary is declared without a handler: the object says it is not
// implemented, as it does for unknown names.
const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_TIMING_ARCS::command_table() {
    using SELF = DCALC_TOOL_OBJECT_TIMING_ARCS;
    using CALL = DCALC_TOOL_COMMAND_CALL;
    using CTX = TIMING_ARCS_CONTEXT;
    // Built once on first use and shared by all objects of the class, which is why the handlers
    // capture nothing and receive the object as a parameter. The last entry of
    // verify_detailed_arcs names an optional argument, so that handler checks the argument count
    // before reading it.
    static const TIMING_ARCS_TABLE s_table(
        {
            {"get_metric",
             "returns the given metric data",
             {required("metric")},
             [](SELF& self, CALL& call, CTX&) { return self.get_metric_cmd(call); }},
            {"get_summary", "get an instance object", {}, nullptr},
            {"get_arcs",
             "Returns all arcs in the format src, dest, min_rr, min_rf, etc...",
             {},
             [](SELF& self, CALL& call, CTX& c) { return self.get_arcs_cmd(call, c.netlist); }},
            {"compare_arcs",
             "Compare two simulation results",
             {required("simulation result to compare")},
             [](SELF& self, CALL& call, CTX& c) { return self.compare_arcs(call, c.tracker); }},
            {"dump_detailed_arc",
             "dumps arc in a dot file for more detailed view",
             {required("output file"), required("src_pin"), required("dst_pin"), required("timing_type")},
             [](SELF& self, CALL& call, CTX& c) { return self.dump_detailed_arc(call, c.netlist, false); }},
            {"dump_detailed_critical_arc",
             "dumps arc in a dot file for more detailed view",
             {required("output file"), required("src_pin"), required("dst_pin"), required("timing_type")},
             [](SELF& self, CALL& call, CTX& c) { return self.dump_detailed_arc(call, c.netlist, true); }},
            {"get_arc_detail",
             "dumps arc in a dot file for more detailed view",
             {required("src_pin"), required("dst_pin"), required("timing_type"), required("shortest"),
              required("rise_from"), required("rise_to")},
             [](SELF& self, CALL& call, CTX& c) { return self.get_arc_detail(call, c.netlist); }},
            {"verify_detailed_arcs",
             "Verify the detailed timing subarcs",
             {},
             [](SELF& self, CALL& call, CTX& c) { return self.verify_detailed_arcs(call, c.netlist); },
             {"output_file"}},
        },
        DCALC_TOOL_NAME_MATCH::ANY_CASE);
    return s_table;
}

void DCALC_TOOL_OBJECT_TIMING_ARCS::add_derived_command_options() {
    // The commands are declared first because the next step attaches its value list to get_metric
    // by name.
    command_table().declare(m_derived_commands);
    // A metric name is checked against the table before it is looked up.
    update_valid_derived_cmd_arguments();
}

// Takes the names from the metric table itself, so a metric added in compute_metrics becomes a
// valid argument without a change here.
void DCALC_TOOL_OBJECT_TIMING_ARCS::update_valid_derived_cmd_arguments() {
    std::vector<std::string> names;
    for (const auto& entry : m_metrics) names.push_back(entry.first);
    m_derived_commands.set_valid_args("get_metric", 0, names);
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_TIMING_ARCS::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                      DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    // Applies to every command, even to get_metric, which does not read the netlist: without a
    // netlist nothing runs.
    const DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get_or_refuse(call, m_id);
    if (netlist == nullptr) return nullptr;
    TIMING_ARCS_CONTEXT context{*netlist, tracker};
    // The downcast holds because command_table returns the static table of exactly this type. An
    // unknown name and a command declared with a null handler both end in the message below.
    if (const auto handler = static_cast<const TIMING_ARCS_TABLE&>(command_table()).find(call.m_name))
        return handler(*this, call, context);
    std::printf("command: %s not implemented\n", call.m_name.c_str());
    return nullptr;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_TIMING_ARCS::get_metric_cmd(DCALC_TOOL_COMMAND_CALL& call) {
    const char* metric_name = call.get_argument(0);
    const double* values = get_metric(metric_name);
    if (values == nullptr) {
        call.add_error("Unknown metric %s", metric_name);
        return nullptr;
    }
    // One output per slot, in slot order. A slot without data is printed as the sentinel, so COUNT
    // tells whether the other values mean anything.
    for (int k = 0; k < N; ++k) call.add_output("%s", format_metric(values[k]).c_str());
    return this;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_TIMING_ARCS::get_arcs_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                               const DCALC_TIMING_NETLIST_IMPL& netlist) {
    // Lists the first corner only. An arc without corners is still listed, with a text in place of
    // its delays.
    for (const DCALC_TIMING_ARC& arc : m_arcs) {
        const std::string delays =
            arc.corners.empty() ? std::string("no valid delays") : dump_text(arc.corners[0].delays);
        call.add_output("%s %s %s %s", netlist.get_dcalc_port_name(arc.src_pin).c_str(),
                        netlist.get_dcalc_port_name(arc.dst_pin).c_str(), get_timing_type_string(arc.timing_type),
                        delays.c_str());
    }
    return this;
}

// Builds a new set holding, per slot of the first corner, the other object's delay divided by this
// one's: 2 here and 3 there give 1.5. Arcs that the other object lacks are left out, and arcs
// found only there are not looked at.
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_TIMING_ARCS::compare_arcs(DCALC_TOOL_COMMAND_CALL& call,
                                                               DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    const char* other_id = call.get_argument(0);
    DCALC_TOOL_OBJECT* found = tracker != nullptr ? tracker->get_object(other_id) : nullptr;
    auto* other = dynamic_cast<DCALC_TOOL_OBJECT_TIMING_ARCS*>(found);
    // A failed lookup leaves both pointers null, and the first test then keeps `found` from being
    // dereferenced. The type name is compared as well, because the cast alone would also accept a
    // derived class that reports another type.
    if (other == nullptr || std::strcmp(found->get_object_type(), get_object_type()) != 0) {
        call.add_error("Object %s is not valid TIMING_ARCS object", other_id);
        return nullptr;
    }
    ARC_SET ratios;
    for (const DCALC_TIMING_ARC& a : m_arcs) {
        const auto partner = other->m_arcs.find(a);
        if (partner == other->m_arcs.end()) continue;
        DCALC_TIMING_ARC copy = a;
        if (!copy.corners.empty()) {
            TAPI_TIMING_EDGE_DELAYS ratio;
            const TAPI_TIMING_EDGE_DELAYS& da = a.corners[0].delays;
            const bool partner_has_corner = !partner->corners.empty();
            for (std::size_t k = 0; k < N; ++k) {
                const float va = da[k];
                const float vb = partner_has_corner ? partner->corners[0].delays[k] : DTM_ILLEGAL_FLOAT_DELAY;
                // Divides only when both delays are valid and this one is not zero; other slots
                // keep the value that a new delay set starts with.
                if (va != DTM_ILLEGAL_FLOAT_DELAY && vb != DTM_ILLEGAL_FLOAT_DELAY && va != 0.0f) ratio[k] = vb / va;
            }
            copy.corners[0].delays = ratio;
        }
        ratios.insert(copy);
    }
    // The caller receives a newly allocated object, which shares the netlist reference so that its
    // commands can still resolve port names.
    return new DCALC_TOOL_OBJECT_TIMING_ARCS(ratios, m_netlist);
}

// Reads source, destination and timing type as three consecutive arguments starting at `first`: 1
// when an output file precedes them, 0 otherwise. On failure it puts the reason on the call and
// returns null.
const DCALC_TIMING_ARC* DCALC_TOOL_OBJECT_TIMING_ARCS::find_arc(DCALC_TOOL_COMMAND_CALL& call,
                                                                const DCALC_TIMING_NETLIST_IMPL& netlist,
                                                                int expected_args, int first) {
    if (call.num_arguments() != expected_args) {
        if (expected_args == 4) {
            call.add_error("Need to provide 4 arguments in this order: output file, src_pin, dst_pin, timing_type");
        } else {
            call.add_error(
                "Need to provide 6 arguments in this order: src_pin, dst_pin, timing_type, "
                "shortest(true)/longest(false), rise_from(true)/fall_from(false), rise_to(true)/rise_from(false)");
        }
    }
    const char* src = call.get_argument(first);
    const char* dst = call.get_argument(first + 1);
    const char* type_text = call.get_argument(first + 2);
    DCALC_TIMING_ARC key;
    if (!dcalc_tool_parse_timing_type(type_text, key.timing_type)) {
        call.add_error("Unknown timing type %s: the timing types are %s", type_text, dcalc_tool_timing_types().c_str());
        return nullptr;
    }
    // Port names become ids because the set compares ids; the key needs no corners.
    key.src_pin = netlist.get_dcalc_port_id(src);
    key.dst_pin = netlist.get_dcalc_port_id(dst);
    const auto it = m_arcs.find(key);
    if (it == m_arcs.end()) {
        call.add_error("Couldn't find arc: %s->%s, %s", src, dst, type_text);
        return nullptr;
    }
    // Points into m_arcs, so it must not be kept across a change of the set.
    return &*it;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_TIMING_ARCS::dump_detailed_arc(DCALC_TOOL_COMMAND_CALL& call,
                                                                    const DCALC_TIMING_NETLIST_IMPL& netlist,
                                                                    bool critical) {
    const DCALC_TIMING_ARC* arc = find_arc(call, netlist, 4, 1);
    // The error is on the call already, put there by find_arc.
    if (arc == nullptr) return this;
    // Only an annotation with detail keeps the arcs' graphs: without one
    // the file would be written empty.
    if (arc->corners.empty() || !arc->corners[0].detailed_graph.m_graph) {
        call.add_error(
            "%s: the arc %s->%s, %s has no detailed timing graph: annotate_timing keeps one only when "
            "given show_detailed_timing 1 (annotate_timing show_detailed_timing 1); %s is not written",
            call.m_name.c_str(), call.get_argument(1), call.get_argument(2), call.get_argument(3),
            call.get_argument(0));
        return nullptr;
    }
    // The whole text is built in memory first and the file is written in one step at the end.
    std::ostringstream out;
    if (critical) {
        // The arc is const here, so the isolation runs on a local copy of the graph object.
        TAPI_DETAILED_TIMING_GRAPH graph = arc->corners[0].detailed_graph;
        graph.isolate_critical_paths();
        graph.dump(out);
    } else {
        arc->corners[0].detailed_graph.dump(out);
    }
    dcalc_write_output_file(call.get_argument(0), out.str());
    return this;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_TIMING_ARCS::get_arc_detail(DCALC_TOOL_COMMAND_CALL& call,
                                                                 const DCALC_TIMING_NETLIST_IMPL& netlist) {
    // Only the exact text "true" counts as true; anything else, "TRUE" or "1" included, selects
    // longest or falling.
    const bool shortest = std::strcmp(call.get_argument(3), "true") == 0;
    const bool rise_from = std::strcmp(call.get_argument(4), "true") == 0;
    const bool rise_to = std::strcmp(call.get_argument(5), "true") == 0;
    const DCALC_TIMING_ARC* arc = find_arc(call, netlist, 6, 0);
    if (arc == nullptr || arc->corners.empty()) return this;
    const TAPI_DETAILED_TIMING_GRAPH& graph = arc->corners[0].detailed_graph;
    std::vector<TAPI_DETAILED_TIMING_GRAPH::PATH_POINT> path;
    graph.find_path(path, shortest, rise_from, rise_to);
    TAPI_TIMING_EDGE_DELAYS acc;
    // Starts from zero, not from the illegal marker: compose drops a term with an illegal part, so
    // an illegal start would leave every later slot illegal.
    for (std::size_t k = 0; k < N; ++k) acc[k] = 0.0f;
    float path_delay = 0.0f;
    bool first = true;
    for (const TAPI_DETAILED_TIMING_GRAPH::PATH_POINT& point : path) {
        const auto& g = graph.get_graph();
        const auto& edge = g.get_edges()[static_cast<std::size_t>(point.m_edge)];
        const TAPI_TIMING_EDGE_DELAYS& delays = edge.m_data.m_delays;
        // Each point carries the path's cumulative delay at its arc's target.
        path_delay = point.m_delay;
        // Accumulates all eight slots along the path, whereas path_delay follows just the one
        // chosen path. Printing both at the end lets the two be compared.
        acc = compose(acc, delays);
        // The source is printed for the first edge only, as the source of a later edge is the
        // target just printed; a path of 3 edges shows 4 nodes.
        if (first) std::cout << g.get_node_ref(edge.m_source).m_name << "\n";
        first = false;
        std::cout << g.get_node_ref(edge.m_target).m_name << " \t\t\t\t " << dump_text(delays) << "\t\t\t"
                  << dump_text(acc) << "\t\t\t" << get_slot_label(point.m_delay_index) << "\n";
    }
    // An empty path prints no nodes and reports zeros for both delays.
    std::cout << "\n"
              << "Max total delay: " << dump_text(acc) << std::endl
              << "Max path delay: " << static_cast<double>(path_delay) << std::endl;
    return this;
}

// Recomputes the delays of each arc from its detailed graph and compares them with those stored
// for the first corner. Mismatches go to the given file, or to the call's output when no file is
// open.
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_TIMING_ARCS::verify_detailed_arcs(DCALC_TOOL_COMMAND_CALL& call,
                                                                       const DCALC_TIMING_NETLIST_IMPL& netlist) {
    DCALC_OUTPUT_FILE output;
    if (call.num_arguments() >= 1 && !output.open(call.get_argument(0)))
        dcalc_write_failed(call.get_argument(0), output.failure());
    std::FILE* file = output.get();
    // In seconds, like the delays, so 10 femtoseconds: 2.00e-10 against 2.05e-10 is a mismatch, a
    // difference of 5e-15 is not.
    const float tolerance = 1e-14f;
    bool any_mismatch = false;
    for (const DCALC_TIMING_ARC& arc : m_arcs) {
        // Arcs without a graph have nothing to compare and do not count as mismatches; a set
        // without any graph therefore ends with the message that all match.
        if (arc.corners.empty() || !arc.corners[0].detailed_graph.m_graph) continue;
        const TAPI_TIMING_EDGE_DELAYS& expected = arc.corners[0].delays;
        TAPI_TIMING_EDGE_DELAYS computed;
        arc.corners[0].detailed_graph.get_delay(computed);
        for (std::size_t k = 0; k < N; ++k) {
            // Skips the slot unless one value lies beyond the other by more than the tolerance, in
            // either direction. Two illegal slots are equal and pass.
            if (!(expected[k] < computed[k] - tolerance || computed[k] + tolerance < expected[k])) continue;
            any_mismatch = true;
            const std::string src = netlist.get_dcalc_port_name(arc.src_pin);
            const std::string dst = netlist.get_dcalc_port_name(arc.dst_pin);
            const std::string l = dump_text(expected);
            const std::string p = dump_text(computed);
            if (file != nullptr) {
                std::fprintf(file, "%s %s %s mismatch:\nl %s\np %s\n", src.c_str(), dst.c_str(),
                             get_timing_type_string(arc.timing_type), l.c_str(), p.c_str());
            } else {
                call.add_output("%s %s %s mismatch:\nl %s\np %s", src.c_str(), dst.c_str(),
                                get_timing_type_string(arc.timing_type), l.c_str(), p.c_str());
            }
            // One report per arc is enough, since the two dumps above already show its complete
            // delay sets.
            break;
        }
    }
    // Written only when no arc differed, so the output is never empty after a full run and success
    // can be told from a run that was cut short.
    if (!any_mismatch) {
        if (file != nullptr) {
            std::fprintf(file, "All detailed timing delays match\n");
        } else {
            call.add_output("All detailed timing delays match");
        }
    }
    if (file != nullptr) output.close();
    return this;
}
