/*
 * Runs the prompt and script commands of a timing netlist and holds the argument readers its
 * handlers use. One static table, made on first use, both declares the commands and dispatches
 * them: process_derived_cmd turns the weakly held netlist into a pointer, wraps it with its model
 * in a context and calls the row's handler. A handler returns a new object, the netlist object
 * itself when there is nothing else to hand back, or null on failure. Timing has an order: pins
 * are registered, annotate_timing runs, and its arcs come back as a separate object. What the last
 * annotation produced is remembered to explain arc commands typed on the netlist.
 */
#include "ddb/dcalc/dcalc_tool_object_netlist.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cmath>
#include <iostream>
#include <sstream>
#include <stdexcept>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_bounds.h"
#include "ddb/dcalc/dcalc_output_file.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_arc.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_table.h"
#include "ddb/dcalc/dcalc_tool_object_instance.h"
#include "ddb/dcalc/dcalc_tool_object_timing_arcs.h"
#include "platform/gen/gen_number.h"
#include "platform/cfg/cfg.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/gen/gen_string.h"
#include "platform/kspc/kspc_waveform.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

// Read once, during static initialization, so it is fixed for the whole process. When on,
// annotate_timing sorts its arcs before it writes them to the file and before it hands them to the
// result object.
const bool s_dump_sorted_netlists = cfg_is_on("tdb_dump_sorted_netlists", false);

// An argument described by its name alone. Handlers read arguments by position, the required ones
// first and the optional ones after them: find_connectivity has its two pins at 0 and 1, so its
// output file is at 2. Adding a required argument to a row shifts the positions its handler reads.
DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }

// Ignores case because the command table does. With an exact comparison, GET_EDGE_DELAYS would
// find its row and then be taken for the unateness query in edge_query.
bool is(const DCALC_TOOL_COMMAND_CALL& call, const char* name) { return strcasecmp(call.m_name.c_str(), name) == 0; }

// Dereferences without a test: the netlist must already have its timing modules.
const DCALC_TIMING_MODULES& model_of(const DCALC_TIMING_NETLIST_IMPL& netlist) { return *netlist.m_timing_modules; }

// A name list: one name per line in the file, or "\t%s\n" each on standard
// output without one.
void print_names(const std::vector<std::string>& names, const char* file_name) {
    if (file_name != nullptr) {
        // The file form has no leading tab, so each line is exactly one name.
        DCALC_OUTPUT_FILE file(file_name);
        for (const std::string& name : names) std::fprintf(file.get(), "%s\n", name.c_str());
        file.close();
        return;
    }
    for (const std::string& name : names) std::printf("\t%s\n", name.c_str());
}

// Treats an empty word like an absent one. For the dump commands that means standard output, so an
// empty string never reaches print_names as a file name.
const char* optional_argument(const DCALC_TOOL_COMMAND_CALL& call, int position) {
    const char* text = call.get_argument(position);
    return text != nullptr && *text != '\0' ? text : nullptr;
}

// Takes a delay in nanoseconds and prints it in seconds, the unit in which get_edge_delays takes
// its transition time. 0.25 prints as 2.500e-10.
std::string format_delay(float d) {
    char text[64];
    // A transition the edge does not have has no delay.
    if (d == DCALC_TIMING_DATA_INVALID_VALUE) return "none";
    // The marker for a missing delay is compared before this scaling, since the scaled value would
    // no longer equal it. Fixed notation needs a magnitude of at least 0.001 s, so usual delays,
    // and 0 as well (0.000e+00), come out in exponent form.
    const float v = static_cast<float>(d * 1e-9);
    const float a = std::fabs(v);
    std::snprintf(text, sizeof(text), a >= 0.001f && a <= 10000.0f ? "%.4f" : "%.3e", static_cast<double>(v));
    return text;
}

// Splits "a/b/c" at its last "/": the text before (the whole text without
// one) and after it (the whole text without one).
void split_last(const std::string& text, std::string& head, std::string& tail) {
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) {
        head = tail = text;
        return;
    }
    // head is assigned before text is read again for tail, so a caller must not pass the same
    // string as text and head. "a/b/c" gives "a/b" and "c"; "a/" gives "a" and an empty tail.
    head = text.substr(0, slash);
    tail = text.substr(slash + 1);
}

}  // namespace

// The error is put on the call here, with the id of the asking object, so a caller that gets null
// just returns null and adds no message of its own.
DCALC_TIMING_NETLIST_IMPL* DCALC_TOOL_NETLIST_REF::get_or_refuse(DCALC_TOOL_COMMAND_CALL& call,
                                                                 const std::string& object_id) const {
    DCALC_TIMING_NETLIST_IMPL* netlist = get();
    if (netlist == nullptr) call.add_error("Object %s refers to a netlist that no longer exists", object_id.c_str());
    return netlist;
}

// ================================================================ helpers
void sort_timing_arcs(const DCALC_TIMING_NETLIST_IMPL& netlist, std::vector<DCALC_TIMING_ARC>& arcs) {
    // Orders by source name, then destination name, then timing type. Comparing names and not port
    // ids keeps the order independent of how ports are numbered. std::sort is not stable, so arcs
    // equal in all three keys may come out in either order. Names are looked up again in every
    // comparison, which costs time on long lists.
    std::sort(arcs.begin(), arcs.end(), [&netlist](const DCALC_TIMING_ARC& a, const DCALC_TIMING_ARC& b) {
        const std::string a_src = netlist.get_dcalc_port_name(a.src_pin);
        const std::string b_src = netlist.get_dcalc_port_name(b.src_pin);
        if (a_src != b_src) return a_src < b_src;
        const std::string a_dst = netlist.get_dcalc_port_name(a.dst_pin);
        const std::string b_dst = netlist.get_dcalc_port_name(b.dst_pin);
        if (a_dst != b_dst) return a_dst < b_dst;
        // The cast to a signed byte makes a type of -1 sort ahead of type 0.
        return static_cast<std::int8_t>(a.timing_type) < static_cast<std::int8_t>(b.timing_type);
    });
}

void print_waveform_vec(const char* label, const std::vector<KSPC_WAVEFORM>& waveforms, float vcc) {
    // An empty list prints nothing at all, not even the label. The points are printed whether or
    // not the slew could be measured, so a waveform that falls short can still be inspected.
    for (const KSPC_WAVEFORM& waveform : waveforms) {
        float t1 = 0;
        float t2 = 0;
        // A stored waveform short of a level prints as such.
        if (waveform.try_get_kspc_slew(vcc, 0.2, 0.8, t1, t2)) {
            // The time between the 20 % and 80 % levels covers 0.6 of the swing; dividing by 0.6
            // stretches it to the full swing. A crossing at 0.10 and one at 0.16 give a slew of
            // 0.1.
            std::cout << label << " kspc slew: " << static_cast<double>((t2 - t1) / 0.6f) << "\n";
        } else {
            std::cout << label << " kspc slew: the waveform does not reach 20 % and 80 % of " << vcc << " V\n";
        }
        for (const KSPC_WAVE_POINT& point : waveform.get_points()) {
            std::cout << "\t" << point.time << " " << point.value << "\n";
        }
    }
    std::cout.flush();
}

// ================================================================ the object
DCALC_TOOL_OBJECT_NETLIST::DCALC_TOOL_OBJECT_NETLIST(std::shared_ptr<DCALC_TIMING_NETLIST_IMPL> netlist,
                                                     std::optional<std::weak_ptr<const void>> lease)
    : DCALC_TOOL_OBJECT_NETLIST(DCALC_TOOL_NETLIST_REF(std::move(netlist), std::move(lease))) {}

// The other constructor delegates here, so both take the same path. initialize is called from this
// body because only now does m_netlist hold its value and do virtual calls reach this class's
// overrides; from the base constructor neither would be so.
DCALC_TOOL_OBJECT_NETLIST::DCALC_TOOL_OBJECT_NETLIST(DCALC_TOOL_NETLIST_REF netlist) : m_netlist(std::move(netlist)) {
    initialize();
}

DCALC_TOOL_OBJECT_NETLIST::~DCALC_TOOL_OBJECT_NETLIST() = default;

std::string DCALC_TOOL_OBJECT_NETLIST::get_name() const {
    const DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get();
    // A netlist that is gone gives an empty name, not an error, because there is no call here to
    // put one on.
    return netlist != nullptr ? netlist->get_uid() : std::string();
}

void DCALC_TOOL_OBJECT_NETLIST::add_derived_command_options() {
    // Declares from the same table that process_derived_cmd searches, so a new row is both offered
    // and handled without a second list to keep in step. It comes before the valid arguments are
    // set, as those belong to one of the commands declared here.
    command_table().declare(m_derived_commands);
    set_valid_cmd_arguments();
}

void DCALC_TOOL_OBJECT_NETLIST::set_valid_cmd_arguments() {
    const DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get();
    if (netlist == nullptr) return;
    // Pins and instances get no list: there are as many as the block has, and
    // their commands resolve a name through the model's own index and refuse
    // an unknown one with a message of one line. The block types are few.
    const DCALC_TIMING_MODULES& model = model_of(*netlist);
    std::vector<std::string> modules;
    for (const auto& entry : model.get_bcm_timing_modules()) modules.push_back(entry.second->get_module_name());
    // Only position 0, the block, gets a list. The valid modes and pins depend on which block is
    // typed, so edge_query checks positions 1 to 3 itself once it knows the block.
    m_derived_commands.set_valid_args("get_edge_delays", 0, modules);
}

namespace {
// What every command of a netlist works on.
struct NETLIST_CONTEXT {
    // Both members are references: a context lives on the stack of process_derived_cmd for one
    // command and must not be kept beyond it.
    DCALC_TIMING_NETLIST_IMPL& netlist;
    const DCALC_TIMING_MODULES& model;

    // A port by the model's full pin-instance name; an unknown name is the
    // error "Port "<name>" was not found" on the call.
    DCALC_PORT_ID pin_inst_of(DCALC_TOOL_COMMAND_CALL& call, const char* name) const {
        // The three lookups are not interchangeable. This one returns the model's pin-instance id,
        // which the slew and waveform calls are given; pin_of returns the id from the netlist's
        // get_pin_id, used for pin objects, connectivity and extra load; port_of goes by the
        // netlist's port names, used for registering. Each one puts its own error on the call, so
        // handlers only test the id.
        const DCALC_PORT_ID port = model.get_pin_inst_id_if_exists(name != nullptr ? name : "");
        if (!port.is_valid()) call.add_error("Port \"%s\" was not found", name != nullptr ? name : "");
        return port;
    }
    // The same name resolved by the netlist; its own lookup treats an
    // unknown name as an internal error, so the model is asked first.
    DCALC_PORT_ID pin_of(DCALC_TOOL_COMMAND_CALL& call, const char* name) const {
        const DCALC_PORT_ID port = pin_inst_of(call, name);
        return port.is_valid() ? netlist.get_pin_id(name) : port;
    }
    // A (tinfo) port by the netlist's port name.
    DCALC_PORT_ID port_of(DCALC_TOOL_COMMAND_CALL& call, const char* name) const {
        const DCALC_PORT_ID port = netlist.get_dcalc_port_id(name != nullptr ? name : "");
        if (!port.is_valid()) call.add_error("Port \"%s\" was not found", name != nullptr ? name : "");
        return port;
    }
};
using NETLIST_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_NETLIST, NETLIST_CONTEXT>;
using CALL = DCALC_TOOL_COMMAND_CALL;
using RESULT = DCALC_TOOL_OBJECT*;

// The registered pins (all top-level pins, or all logical ports).
RESULT register_all(RESULT self, DCALC_TIMING_NETLIST_IMPL& netlist, bool logical) {
    // Lives until the function returns, so either kind of registration is counted in the same
    // profile bin.
    GEN_PROFILE_BIN_SCOPE profile("DCALC", "DCALC REGISTER ALL PINS");
    if (logical) {
        netlist.register_all_logical_ports();
    } else {
        netlist.register_all_pins();
    }
    return self;
}

// The pin instances (all, or the top-level io pins) in the file the first
// argument names, else on standard output.
RESULT dump_pins(RESULT self, DCALC_TOOL_COMMAND_CALL& call, const DCALC_TIMING_MODULES& model, bool top_only) {
    std::vector<std::string> names;
    if (!top_only) {
        model.get_pin_instances(names);
    } else {
        // Pin-instance ids run without gaps from 0 to the number of instances less one, and this
        // loop relies on it: it uses each handle without testing it.
        for (int id = 0; id < model.get_num_pin_instances(); ++id) {
            const DCALC_TIMING_PIN_HANDLE* handle = model.get_pin_instance(DCALC_PORT_ID(id));
            if (handle->is_top_level_io_pin(&model)) names.push_back(model.get_pin_inst_str(DCALC_PORT_ID(id)));
        }
    }
    print_names(names, optional_argument(call, 0));
    // Pushes the printed names out at once, so they do not lag behind text that reaches the
    // terminal by another route. With a file name given, nothing was printed and this does no
    // harm.
    std::fflush(stdout);
    return self;
}
}  // namespace

// The table is a function-local static: it is built on the first call, and the reference returned
// stays good for the rest of the process. The handlers are lambdas written inside this member
// function, which is what lets them reach private members such as m_netlist, add_setting and
// edge_query.
const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_NETLIST::command_table() {
    using SELF = DCALC_TOOL_OBJECT_NETLIST;
    using CTX = NETLIST_CONTEXT;
    static const char* const s_edge_help =
        "returns the liberty delay for a particular edge in the netlist (timing_type is required for 20nm families)";
    // A row is the name, the help text, the required arguments, the handler and, where there are
    // some, the optional arguments. Handlers capture nothing; what they need comes in as the
    // object, the call and the context, so the one table serves all netlist objects.
    static const NETLIST_TABLE s_table(
        {
            {"get_pin",
             "get an pin object",
             {required("pin_name")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const DCALC_PORT_ID port = c.pin_of(call, call.get_argument(0));
                 // On an unknown name pin_of has already written the error, so null alone is
                 // enough here.
                 return port.is_valid() ? new DCALC_TOOL_OBJECT_PIN(self.m_netlist, port) : nullptr;
             }},
            {"get_instance",
             "get an instance object",
             {required("instance_name")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const char* name = call.get_argument(0);
                 // An unknown instance comes back as an invalid id that can be tested, so this
                 // lookup does not go through the model first as pin_of does.
                 const DCALC_INSTANCE_ID instance = c.netlist.get_instance_id(name);
                 if (!instance.is_valid()) {
                     call.add_error("Instance %s was not found", name);
                     return nullptr;
                 }
                 return new DCALC_TOOL_OBJECT_INSTANCE(self.m_netlist, instance);
             }},
            {"get_top_instance",
             "returns the top level instance object for this netlist",
             {},
             [](SELF& self, CALL&, CTX& c) -> RESULT {
                 return new DCALC_TOOL_OBJECT_INSTANCE(self.m_netlist, c.netlist.get_top_level_instance_id());
             }},
            {"get_top_instance_name",
             "returns the top level instance name for this netlist",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 call.add_output("%s", c.netlist.get_instance_str(c.netlist.get_top_level_instance_id()));
                 return &self;
             }},
            {"find_connectivity",
             "dump out all physical connectivity between two pins",
             {required("source_pin"), required("dest_pin")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 // Both names are resolved before either is tested, so a call with two unknown
                 // pins reports both in one go.
                 const DCALC_PORT_ID from = c.pin_of(call, call.get_argument(0));
                 const DCALC_PORT_ID to = c.pin_of(call, call.get_argument(1));
                 if (!from.is_valid() || !to.is_valid()) return nullptr;
                 c.netlist.find_connectivity(from, to, optional_argument(call, 2));
                 return &self;
             },
             {"output_file"}},
            {"load_netlist",
             "load a netlist definition ( the programming of each instance and logical port map definition)",
             {required("netlist_file")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 return c.netlist.load_netlist(call.get_argument(0)) ? &self : nullptr;
             }},
            {"save_netlist",
             "load the current netlist to a txt file",
             {required("netlist_file")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 std::string failure;
                 if (!c.netlist.save_netlist(call.get_argument(0), &failure))
                     dcalc_write_failed(call.get_argument(0), failure);
                 return &self;
             }},
            {"dump_nets",
             "dump all nets/capacitances that exist for this netlist to a file",
             {required("output_file")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 c.netlist.dump_nets(call.get_argument(0));
                 return &self;
             }},
            {"register_all_pins",
             "registers all top-level pins in the netlist for timing annotation",
             {},
             [](SELF& self, CALL&, CTX& c) { return register_all(&self, c.netlist, false); }},
            {"register_all_logical_ports",
             "registers all logical pins in the netlist for timing annotation",
             {},
             [](SELF& self, CALL&, CTX& c) { return register_all(&self, c.netlist, true); }},
            {"register_pin",
             "registers a (tinfo) pin in the netlist for timing annotation",
             {required("pin_name")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const char* name = call.get_argument(0);
                 const DCALC_PORT_ID port = c.port_of(call, name);
                 if (!port.is_valid()) return nullptr;
                 // A second, separate refusal: the name can be a port the netlist knows and still
                 // have no physical pin behind it in the model. The two cases get different
                 // messages so that a mistyped name can be told from a pin that cannot be timed.
                 if (!c.netlist.register_pin(port, DCALC_INOUT)) {
                     call.add_error("The model does not have a physical pin that corresponds to TINFO port \"%s\"",
                                    name);
                     return nullptr;
                 }
                 return &self;
             }},
            {"find_attributes_to_enable_timing_arc",
             "source_pin",
             {required("dest_pin")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const char* first = call.get_argument(0);
                 const char* second = call.get_argument(1);
                 // Only the first argument is declared as required, so the second has to be tested
                 // here before it is used as a name.
                 if (second == nullptr) {
                     call.add_error("Need to provide 2 arguments in this order: source_pin, dest_pin");
                     return nullptr;
                 }
                 const DCALC_PORT_ID from = c.netlist.get_dcalc_port_id(first);
                 const DCALC_PORT_ID to = c.netlist.get_dcalc_port_id(second);
                 if (!from.is_valid() || !to.is_valid()) {
                     // Reports one port only. If the source is unknown it is the one named, even
                     // when the destination is unknown too.
                     call.add_error("Port \"%s\" was not found", from.is_valid() ? second : first);
                     return nullptr;
                 }
                 std::vector<std::vector<DCALC_TIMING_MODULES_INTERFACE::ATTRIBUTE_SETTING>> alternatives;
                 c.netlist.find_attributes_to_enable_timing_arc(from, to, alternatives);
                 // Each outer entry is one alternative and prints under its own "Mode:" line; the
                 // settings inside it belong together. "No attributes" is printed only for an
                 // empty outer list, so an alternative without settings shows as a bare "Mode:".
                 for (const auto& alternative : alternatives) {
                     std::printf("Mode:\n");
                     for (const auto& setting : alternative) {
                         std::printf("Attribute %s %s %s\n", setting.m_attribute.cname(), setting.m_value.cname(),
                                     c.netlist.get_dcalc_instance_name(DCALC_INSTANCE_ID(setting.m_instance_id)));
                     }
                 }
                 if (alternatives.empty()) std::printf("No attributes\n");
                 std::fflush(stdout);
                 return &self;
             },
             {"second pin"}},
            {"annotate_timing",
             "annotate timing for all registered pins",
             {},
             [](SELF& self, CALL& call, CTX& c) { return self.annotate_timing(call, c.netlist); },
             {"option or output_file", DCALC_TOOL_ANY_MORE}},
            {"dump_memory",
             "dump netlist model memory usage",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 // The detailed report needs exactly one argument, "detailed", in lower case. Any
                 // other single word prints the note about the accepted option, and the plain
                 // report still follows.
                 bool detailed = false;
                 if (call.num_arguments() == 1) {
                     if (std::strcmp(call.get_argument(0), "detailed") == 0) {
                         detailed = true;
                     } else {
                         std::printf("accepted options are \"detailed\"");
                         std::fflush(stdout);
                     }
                 }
                 const DCALC_PER_CORNER_TIMING_MODULES* corner = dcalc_tool_first_corner(call, c.netlist);
                 if (corner == nullptr) return nullptr;
                 const std::string report = corner->dump_memory_usage(detailed);
                 std::size_t start = 0;
                 // Turns the report into one output entry per line and drops empty lines: "a\n\nb"
                 // gives "a" and "b". A last line without a line break is kept, because a failed
                 // search stops at the end of the text. The "%s" keeps a percent sign in the
                 // report from being read as a format.
                 while (start < report.size()) {
                     const std::size_t end = report.find('\n', start);
                     const std::size_t stop = end == std::string::npos ? report.size() : end;
                     if (stop > start) call.add_output("%s", report.substr(start, stop - start).c_str());
                     start = stop + 1;
                 }
                 return &self;
             },
             {"detailed"}},
            {"dump_pins",
             "dump all the pin instances in this netlist",
             {},
             [](SELF& self, CALL& call, CTX& c) { return dump_pins(&self, call, c.model, false); },
             {"output_file"}},
            {"dump_top_pins",
             "dump all the top level io pin instances in this netlist",
             {},
             [](SELF& self, CALL& call, CTX& c) { return dump_pins(&self, call, c.model, true); },
             {"output_file"}},
            {"set_input_slew",
             "sets input slew for a particular boundary tinfo pin",
             {required("tinfo pin name"), DCALC_TOOL_COMMAND_ARG("slew in ns", "max rise slew in ns", nullptr),
              required("min rise slew in ns"), required("max fall slew in ns"), required("min fall slew in ns")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const char* name = call.get_argument(0);
                 const DCALC_PORT_ID port = c.pin_inst_of(call, name);
                 if (!port.is_valid() || dcalc_tool_first_corner(call, c.netlist) == nullptr) return nullptr;
                 // Filled from arguments 1 to 4 in the order max rise, min rise, max fall, min
                 // fall; argument 0 is the pin. The assignments to slew below depend on this
                 // order.
                 float values[4];
                 for (int i = 0; i < 4; ++i) {
                     // Negative slews are refused here as well as words that are not numbers, and
                     // the first bad one ends the call.
                     if (!dcalc_tool_read_value(call.get_argument(i + 1), DCALC_TOOL_NS, true, values[i])) {
                         call.add_error(
                             "Need to provide 4 slews in ns in this order: max rise, min rise, max fall, min fall: "
                             "each %s",
                             dcalc_tool_value_text(DCALC_TOOL_NS, true).c_str());
                         return nullptr;
                     }
                 }
                 TDB_SLEW slew;
                 slew.max_rise = values[0];
                 slew.min_rise = values[1];
                 slew.max_fall = values[2];
                 slew.min_fall = values[3];
                 // The netlist treats a minimum above its maximum as a broken
                 // invariant; from a command it is a mistyped argument.
                 if (slew.min_rise > slew.max_rise || slew.min_fall > slew.max_fall) {
                     call.add_error(
                         "SUPPLIED SLEW RATES FOR PORT: %s DO NOT SATISFY MAX AND MIN CONDITIONS: MAX_RISE: %f, "
                         "MIN_RISE: %f, MAX_FALL: %f, MIN_FALL: %f",
                         name, static_cast<double>(slew.max_rise), static_cast<double>(slew.min_rise),
                         static_cast<double>(slew.max_fall), static_cast<double>(slew.min_fall));
                     return nullptr;
                 }
                 // Reached only when all four values are read and in order, so a refused call
                 // leaves the slew set earlier untouched. Equal minimum and maximum are accepted.
                 // The 0 is the first corner, whose presence was checked above.
                 c.netlist.set_slew(port, slew, 0);
                 return &self;
             }},
            {"get_output_slew",
             "gets output slew for a particular boundary tinfo pin",
             {required("tinfo pin name")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const DCALC_PORT_ID port = c.pin_inst_of(call, call.get_argument(0));
                 if (!port.is_valid()) return nullptr;
                 // Needed for its supply voltage, and also as the guard for corner index 0 in the
                 // calls below.
                 const DCALC_PER_CORNER_TIMING_MODULES* corner = dcalc_tool_first_corner(call, c.netlist);
                 if (corner == nullptr) return nullptr;
                 TDB_SLEW slew;
                 c.netlist.get_slew(port, slew, 0);
                 DCALC_WAVEFORM waveform;
                 c.netlist.get_output_waveform(port, waveform, 0);
                 const float vcc = corner->m_vcc;
                 // The waveforms are written straight to standard output, while the four slews
                 // further down are added to the call's output. Whatever reads only the output of
                 // the call gets the four slew lines and no waveform points.
                 print_waveform_vec("MAX_RISE", get_kspc_waveforms(waveform, DCALC_MAX, DCALC_RISE), vcc);
                 print_waveform_vec("MIN_RISE", get_kspc_waveforms(waveform, DCALC_MIN, DCALC_RISE), vcc);
                 print_waveform_vec("MAX_FALL", get_kspc_waveforms(waveform, DCALC_MAX, DCALC_FALL), vcc);
                 print_waveform_vec("MIN_FALL", get_kspc_waveforms(waveform, DCALC_MIN, DCALC_FALL), vcc);
                 call.add_output("MAX_RISE: %.4f", static_cast<double>(slew.max_rise));
                 call.add_output("MIN_RISE: %.4f", static_cast<double>(slew.min_rise));
                 call.add_output("MAX_FALL: %.4f", static_cast<double>(slew.max_fall));
                 call.add_output("MIN_FALL: %.4f", static_cast<double>(slew.min_fall));
                 return &self;
             }},
            {"add_cap_to_output_pin",
             "adds extra cap to output pin",
             {required("pin_name"), required("extra_cap in pf")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const DCALC_PORT_ID port = c.pin_of(call, call.get_argument(0));
                 // The load goes to corner 0, so the corner is checked along with the pin before
                 // the number is read.
                 if (!port.is_valid() || dcalc_tool_first_corner(call, c.netlist) == nullptr) return nullptr;
                 float pf = 0;
                 if (!dcalc_tool_read_value(call.get_argument(1), DCALC_TOOL_PF, true, pf)) {
                     call.add_error("Invalid capacitance %s: %s is needed", call.get_argument(1),
                                    dcalc_tool_value_text(DCALC_TOOL_PF, true).c_str());
                     return nullptr;
                 }
                 DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> cap(pf);
                 c.netlist.set_additional_pin_cap(port, cap, 0);
                 return &self;
             }},
            {"dump_instances",
             "dump all the block instances in this netlist",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 std::vector<std::string> names;
                 c.model.get_instances(names);
                 print_names(names, optional_argument(call, 0));
                 std::fflush(stdout);
                 return &self;
             },
             {"output_file"}},
            {"get_instances",
             "get all the block instances in this netlist",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 std::vector<std::string> names;
                 c.model.get_instances(names);
                 // Puts the names in the output of the call, where dump_instances writes the same
                 // list to a file or standard output.
                 call.add_output(names);
                 return &self;
             }},
            {"add_setting",
             "Program a particular setting in the netlist",
             {required("setting")},
             [](SELF& self, CALL& call, CTX& c) { return self.add_setting(call, c.netlist); }},
            {"set_mode",
             "Set a particular mode in the netlist",
             {required("mode")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const char* text = call.get_argument(0);
                 std::string instance_name;
                 std::string mode;
                 // The text splits at its last "/": "top/u1/fast" means mode "fast" of instance
                 // "top/u1". Without a "/" the whole text serves as both the instance and the
                 // mode.
                 split_last(text, instance_name, mode);
                 const DCALC_INSTANCE_ID instance = c.netlist.get_dcalc_instance_id(instance_name.c_str());
                 // A mode the instance's module does not have is refused here: the
                 // module's mode table treats it as a broken invariant.
                 std::vector<std::string> modes;
                 if (instance.is_valid()) c.netlist.get_module(instance)->get_timing_arcs().get_mode_list(modes);
                 const bool known = std::find(modes.begin(), modes.end(), mode) != modes.end();
                 // For an unknown instance the mode list stays empty, so known is false and
                 // set_mode is not reached. An unknown instance, an unknown mode and a refusal by
                 // the netlist thus all end in the same error.
                 const bool done = known && c.netlist.set_mode(mode, instance);
                 if (!done) call.add_error("Could not program mode %s in netlist. It may not be a timing mode", text);
                 // Runs whether or not the mode was set, so the configuration is checked after a
                 // refused call too.
                 c.netlist.verify_configuration();
                 return done ? &self : nullptr;
             }},
            {"get_mode_list",
             "Get all modes for an instance",
             {required("instance")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 std::vector<std::string> modes;
                 // The netlist reports a bad instance by throwing. Only std::invalid_argument is
                 // turned into an error on the call; any other exception goes on to the caller.
                 try {
                     c.netlist.get_mode_list(call.get_argument(0), modes);
                 } catch (const std::invalid_argument& error) {
                     call.add_error("%s", error.what());
                     return nullptr;
                 }
                 call.add_output(modes);
                 return &self;
             }},
            {"get_edge_delays",
             "returns the liberty delay for a particular edge in the netlist (timing_type is required for 20nm "
             "families): eight lines, the minimum delays rr, rf, fr, ff and then the maximum RR, RF, FR, FF, each "
             "none for a transition the edge does not have",
             {required("block_name"), required("mode_name"), required("src_pin"), required("dest_pin"),
              required("transition_time (s)"), required("cap (pF)")},
             [](SELF& self, CALL& call, CTX& c) { return self.edge_query(call, c.netlist); },
             {"timing_type"}},
            {"get_edge_unateness",
             s_edge_help,
             {required("block_name"), required("mode_name"), required("src_pin"), required("dest_pin")},
             [](SELF& self, CALL& call, CTX& c) { return self.edge_query(call, c.netlist); },
             {"timing_type"}},
            {"dump_model_description",
             "dump a detailed description timing model",
             {required("output_file")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 c.netlist.dump_description(call.get_argument(0));
                 return &self;
             }},
            {"dump_top_instance_dot",
             "dump a dot representation of the top level instance of this netlist",
             {required("output_file")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 c.netlist.dump_inst_dot_file(c.netlist.get_top_level_instance_id(), call.get_argument(0));
                 return &self;
             }},
            {"get_netlist_type",
             "Returns the tinfo netlist type",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 call.add_output("%s", c.netlist.get_ip_type().cname());
                 return &self;
             }},
            {"print_release_tag",
             "Print the release tag for the data used by the current netlist",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 call.add_output("Release tag: %s", c.model.get_release_tag().c_str());
                 return &self;
             }},
        },
        DCALC_TOOL_NAME_MATCH::ANY_CASE);
    return s_table;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                  DCALC_OBJECT_CONTEXT_TRACKER*) {
    // The netlist is fetched anew for each command, because it can disappear between two commands
    // while this object stays.
    DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get_or_refuse(call, m_id);
    if (netlist == nullptr) return nullptr;
    NETLIST_CONTEXT context{*netlist, model_of(*netlist)};
    // The cast holds because command_table returns a NETLIST_TABLE behind its base type; changing
    // the type of the static table there means changing it here. The search ignores case, as set
    // by the last argument of the table.
    if (const auto handler = static_cast<const NETLIST_TABLE&>(command_table()).find(call.m_name))
        return handler(*this, call, context);
    call.add_error("command: %s not implemented\n", call.m_name.c_str());
    return nullptr;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST::add_setting(DCALC_TOOL_COMMAND_CALL& call,
                                                          DCALC_TIMING_NETLIST_IMPL& netlist) {
    const std::string text = call.get_argument(0);
    std::string head;
    std::string value;
    // First split of "instance/attribute/value": "top/u1/mode/fast" leaves head "top/u1/mode" and
    // value "fast". The second split, of head, then gives instance "top/u1" and attribute "mode".
    split_last(text, head, value);
    std::string instance_name;
    std::string attribute_name;
    if (text.find('/') == std::string::npos) {
        // Without any "/", the same word is instance, attribute and value, since split_last has
        // already set value to the whole text.
        instance_name = attribute_name = text;
    } else {
        split_last(head, instance_name, attribute_name);
        // Without a "/" before the last one the whole text names the instance.
        if (head.find('/') == std::string::npos) instance_name = text;
    }
    GEN_PROFILE_BIN_SCOPE profile("DCALC", "DCALC SET BCM ATTRIBUTE");
    const DCALC_INSTANCE_ID instance = netlist.get_dcalc_instance_id(instance_name.c_str());
    const KSYM attribute = KSYM::get(bcm_namespace(), attribute_name);
    bool done = false;
    // Both the instance and the attribute must be known before the netlist is changed. All
    // failures leave done false and share the one message below.
    if (instance.is_valid() && !attribute.is_null()) {
        // The mask is the one attribute whose value is a bit pattern and not a symbol. Each
        // capital X becomes 0 and the result is read in base 2: "1X01" becomes "1001", which is 9.
        // Text that does not parse leaves done false.
        if (attribute_name == "lut_mask") {
            std::replace(value.begin(), value.end(), 'X', '0');
            std::uint64_t bits = 0;
            if (gen_local_strtoQWORD(value.c_str(), 2, bits))
                done = netlist.set_bcm_attribute(attribute, bits, instance);
        } else {
            // Other values must be symbols already known in this namespace; a null symbol is
            // refused before the netlist sees it.
            const KSYM setting = KSYM::get(bcm_namespace(), value);
            done = !setting.is_null() && netlist.set_bcm_attribute(attribute, setting, instance);
        }
    }
    if (!done) call.add_error("Could not program setting %s in netlist. It may not be a timing setting", text.c_str());
    // The configuration is checked after a failed setting as well as after a good one, as in
    // set_mode.
    netlist.verify_configuration();
    return done ? this : nullptr;
}

// Serves both edge commands, since they share the block, mode, source and destination at positions
// 0 to 3 and the checks on them. The delay query has two more values, the transition time at 4 and
// the load at 5. Neither command changes the netlist.
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST::edge_query(DCALC_TOOL_COMMAND_CALL& call,
                                                         const DCALC_TIMING_NETLIST_IMPL& netlist) {
    const bool delays_query = is(call, "get_edge_delays");
    const char* block = call.get_argument(0);
    // get_edge_unateness has no list of valid blocks to check the name first.
    const DCALC_TIMING_BLOCK_INFO* module =
        model_of(netlist).has_module(block) ? model_of(netlist).get_module_info(block) : nullptr;
    if (module == nullptr) {
        call.add_error("Block %s was not found", block);
        return nullptr;
    }
    std::vector<std::string> modes;
    module->get_timing_arcs().get_mode_list(modes);
    std::vector<std::string> pins;
    module->get_pins(pins);
    // The modes and pins are those of the block just found, which is why they cannot be listed in
    // advance when the command is declared. The first mismatch stops the checks.
    if (!call.verify_arg(1, modes) || !call.verify_arg(2, pins) || !call.verify_arg(3, pins)) return nullptr;
    // The value that stays when the call has no timing type.
    DCALC_TIMING_TYPE_ENUM type = static_cast<DCALC_TIMING_TYPE_ENUM>(-1);
    // The timing type follows the required arguments, of which the delay query has six and the
    // unateness query four. A new required argument for either command must move this position
    // too.
    const int type_position = delays_query ? 6 : 4;
    if (const char* type_text = call.get_argument(type_position); type_text == nullptr) {
        call.add_error("PLEASE PROVIDE TIMING TYPE AS LAST ARGUMENT: one of %s", dcalc_tool_timing_types().c_str());
    } else if (!dcalc_tool_parse_timing_type(type_text, type)) {
        call.add_error("Unknown timing type %s: the timing types are %s", type_text, dcalc_tool_timing_types().c_str());
        return nullptr;
    }
    std::string error;
    if (delays_query) {
        // Holds nanoseconds after the reading below: 1e-10 typed in seconds becomes 0.1. The
        // results go the other way through format_delay, so the user sees seconds on both sides.
        float ns = 0;
        float load = 0;
        // The transition time is typed in seconds, as the help names it.
        if (!dcalc_tool_read_value(call.get_argument(4), DCALC_TOOL_SECONDS, true, ns) ||
            !dcalc_tool_read_value(call.get_argument(5), DCALC_TOOL_PF, true, load)) {
            call.add_error("Invalid transition time %s or load %s: the transition time is %s, the load %s",
                           call.get_argument(4), call.get_argument(5),
                           dcalc_tool_value_text(DCALC_TOOL_SECONDS, true).c_str(),
                           dcalc_tool_value_text(DCALC_TOOL_PF, true).c_str());
            return nullptr;
        }
        std::vector<DCALC_DELAY_NS> delays;
        if (!netlist.get_edge_delays(block, call.get_argument(1), call.get_argument(2), call.get_argument(3), ns, load,
                                     type, delays, error)) {
            call.add_error("%s", error.c_str());
            return nullptr;
        }
        // One output line per delay, in the order the netlist delivers them; a delay the edge
        // lacks still takes its line, as "none", so that positions keep their meaning.
        for (float d : delays) call.add_output("%s", format_delay(d).c_str());
        return this;
    }
    CDB_UNATENESS_ENUM unateness{};
    if (!netlist.get_edge_unateness(block, call.get_argument(1), call.get_argument(2), call.get_argument(3), type,
                                    unateness, error)) {
        call.add_error("%s", error.c_str());
        return nullptr;
    }
    // Indexed by the numeric value of the enumeration, so the order of the names has to follow it.
    // A value outside 0 to 3 adds no line, and the call still succeeds.
    static const char* const s_names[] = {"positive unate", "negative unate", "non-unate", "independent unate"};
    const int u = static_cast<int>(unateness);
    if (u >= 0 && u < 4) call.add_output("%s", s_names[u]);
    return this;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_NETLIST::annotate_timing(DCALC_TOOL_COMMAND_CALL& call,
                                                              DCALC_TIMING_NETLIST_IMPL& netlist) {
    long passes = 1;
    bool show_detailed = false;
    bool skip_reset = false;
    const char* file_name = nullptr;
    // Options and the file may come in any order. Each option takes the word after it as its
    // number; the first word that is not an option is the file, so a file cannot have the name of
    // an option.
    for (int i = 0; i < call.num_arguments(); ++i) {
        const char* word = call.get_argument(i);
        const bool last = i + 1 >= call.num_arguments();
        // Holds the option in its standard spelling, so a word typed in any case can be compared
        // exactly further down and is shown uniformly in messages.
        const char* keyword = nullptr;
        if (strcasecmp(word, "iter_count") == 0) keyword = "iter_count";
        if (strcasecmp(word, "show_detailed_timing") == 0) keyword = "show_detailed_timing";
        if (strcasecmp(word, "skip_edge_data_reset") == 0) keyword = "skip_edge_data_reset";
        if (keyword != nullptr) {
            // An option at the very end, without its number, is only a warning: the annotation
            // goes ahead with the values read so far.
            if (last) {
                call.add_warning("No argument for %s", keyword);
                break;
            }
            // A pass count up to DCALC_TOOL_MAX_PASSES (each pass is a whole
            // annotation); the two switches are on above 0.
            const bool count = std::strcmp(keyword, "iter_count") == 0;
            // The switches take any int, so 0 and negative numbers are accepted and mean off. The
            // pass count has to lie between 0 and DCALC_TOOL_MAX_PASSES.
            const long low = count ? 0 : INT_MIN;
            const long high = count ? DCALC_TOOL_MAX_PASSES : INT_MAX;
            long number = 0;
            // The step to the number happens inside this call; the loop's own increment then moves
            // past it. After a failure i still points at the number, which is what the message
            // quotes.
            if (!dcalc_tool_read_whole(call.get_argument(++i), low, high, number)) {
                call.add_error("Invalid number \"%s\" for %s%s", call.get_argument(i), keyword,
                               dcalc_tool_whole_text(low, high).c_str());
                return nullptr;
            }
            // A count of 0 is allowed: the pass loop does not run, no arc is made, and the call
            // ends with the warning about missing arcs.
            if (count) passes = number;
            if (std::strcmp(keyword, "show_detailed_timing") == 0) show_detailed = number > 0;
            if (std::strcmp(keyword, "skip_edge_data_reset") == 0) skip_reset = number > 0;
            continue;
        }
        if (file_name == nullptr) {
            file_name = word;
            continue;
        }
        // A second output file, or a word after it, would be dropped: the
        // call fails with what was left over.
        std::string left_over;
        // Collects everything from the refused word on, not just that word: after "a.txt", the
        // rest "b.txt iter_count 2" is reported whole.
        for (int k = i; k < call.num_arguments(); ++k) left_over += (k == i ? "" : " ") + call.m_arguments[k];
        call.add_error(
            "Unknown argument \"%s\" for annotate_timing: it takes one output file and the options iter_count, "
            "show_detailed_timing and skip_edge_data_reset, each followed by its number; left over: %s",
            word, left_over.c_str());
        return nullptr;
    }
    // Kept in a variable declared before profile, so the text behind the pointer lasts as long as
    // the scope that is given it.
    const std::string tag = std::string("DCALC ANNOTATE TIMING FOR ") + netlist.get_ip_type().cname();
    GEN_PROFILE_BIN_SCOPE profile("DCALC", tag.c_str());
    // Copies of the input transition times of every corner, taken before the first pass. They are
    // put back between passes, so that each pass starts from the same inputs and not from what the
    // pass before it left.
    std::vector<DCALC_TIMING_NETLIST_IMPL::PIN_MAP<DCALC_TIMING_NETLIST_IMPL::TRANSITION_DATA>> saved;
    for (const auto& corner : netlist.m_corners) saved.push_back(corner.m_input_transition_times);
    std::vector<DCALC_TIMING_ARC> arcs;
    // Either the option or the global setting makes the annotation itself detailed. The file
    // written below follows the option alone.
    const bool detailed = show_detailed || is_detailed_timing_arcs_enabled();
    for (long pass = 0; pass < passes; ++pass) {
        netlist.annotate_timing(arcs, detailed);
        // Leaves before the clean-up, because the arcs and edge data of the last pass are the
        // result. With three passes there are two clean-ups, one after the first and one after the
        // second.
        if (pass + 1 == passes) break;
        arcs.clear();
        // skip_edge_data_reset spares only the edge data; the arcs are still cleared and the input
        // transition times still restored.
        if (!skip_reset) netlist.reset_all_edge_data();
        for (std::size_t c = 0; c < netlist.m_corners.size() && c < saved.size(); ++c) {
            netlist.m_corners[c].m_input_transition_times = saved[c];
        }
    }
    if (s_dump_sorted_netlists) sort_timing_arcs(netlist, arcs);
    // These two are kept for undeclared_command_hint, which may be asked much later why an arc
    // command does not work here. The count is that of this moment, so pins registered afterwards
    // do not change the explanation.
    m_annotated_nothing = arcs.empty();
    m_registered_when_annotated = netlist.m_registered_pins.size();
    // The file is opened once every word is checked and the arcs are made:
    // a refused or failed call leaves an earlier file as it was.
    if (file_name == nullptr) {
        call.add_warning("No timing arcs output file");
    } else {
        DCALC_OUTPUT_FILE file(file_name);
        for (const DCALC_TIMING_ARC& arc : arcs) netlist.dump_timing_arc(file.get(), arc, 0, show_detailed);
        file.close();
    }
    if (arcs.empty()) {
        call.add_warning("No timing arcs generated. It may be that no timing pins have been registered for this block");
        return this;
    }
    // The result is a different object from the netlist, and the arc commands belong to it. When
    // no arc was made the netlist itself is returned above, so a script that goes straight on with
    // an arc command meets the hint below.
    return new DCALC_TOOL_OBJECT_TIMING_ARCS(arcs, m_netlist);
}

// Extends the message for a command this class does not have. If the name is a command of the
// timing arcs object, the text says that annotate_timing has to come first, or that its last run
// made no arcs and why; for other names the base class answers.
std::string DCALC_TOOL_OBJECT_NETLIST::undeclared_command_hint(const std::string& name) const {
    const std::vector<std::string> names = DCALC_TOOL_OBJECT_TIMING_ARCS::command_table().get_names();
    if (std::find(names.begin(), names.end(), name) == names.end())
        return DCALC_TOOL_OBJECT::undeclared_command_hint(name);
    std::string text = name +
                       " is a command of the timing arcs that annotate_timing returns, and this object is a "
                       "netlist";
    if (!m_annotated_nothing) return text + ": annotate_timing of the netlist comes before " + name;
    text += ": the last annotate_timing of this netlist made no arc, so it returned the netlist itself";
    // Added only when the last annotation ran with no registered pin. If pins were registered and
    // still no arc came out, the message gives no cause.
    if (m_registered_when_annotated == 0) {
        text +=
            " (no pin was registered: register_all_pins, or register_pin of each pin, comes before "
            "annotate_timing)";
    }
    return text;
}

// Reads one number in the unit the user types and delivers it in the unit of the model. value is
// written only on success, so a caller's earlier value survives a refusal.
bool dcalc_tool_read_value(const char* text, const DCALC_TOOL_QUANTITY& quantity, bool non_negative, float& value) {
    if (text == nullptr || *text == '\0') return false;
    const std::string_view word(text);
    const GEN_NUMBER<double> number = gen_parse_number<double>(word, gen_number_rules_strtod());
    // The number must take up the whole word, so "0.1ns" is refused and not read as 0.1. A number
    // too large for a double is refused here, before any scaling.
    if (number.m_used == 0 || number.m_used != word.size() || number.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE) {
        return false;
    }
    const double in_model = number.m_value * quantity.m_to_model;
    // The bound applies to the scaled value, not to the typed one: 2 typed in seconds is 2e9 ns
    // and too large, while 2 typed in nanoseconds passes. The scaling is done in double and
    // narrowed to float only once the value is known to fit.
    if (!dcalc_within_bounds(in_model) || (non_negative && in_model < 0)) return false;
    value = static_cast<float>(in_model);
    return true;
}

// Words the range that dcalc_tool_read_value accepts, for use in error messages. Both must be
// called with the same quantity and non_negative, or the message describes a different rule from
// the one applied.
std::string dcalc_tool_value_text(const DCALC_TOOL_QUANTITY& quantity, bool non_negative) {
    // The bound in the word's unit, as the bounds are written ("1e9", "1").
    char most[32];
    std::snprintf(most, sizeof most, "%g", DCALC_MAX_MAGNITUDE / quantity.m_to_model);
    std::string bound(most);
    if (const std::size_t e = bound.find("e+"); e != std::string::npos) {
        // Strips the plus sign and leading zeros that %g puts in an exponent: "1e+09" becomes
        // "1e9" and "1e+10" becomes "1e10". A bound without "e+", such as "1", stays as it is.
        bound.erase(e + 1, bound.find_first_not_of("+0", e + 1) - (e + 1));
    }
    std::string text = std::string("a number in ") + quantity.m_unit + (non_negative ? " from 0 to " : " within ") +
                       bound + " " + quantity.m_unit + (non_negative ? "" : " of 0");
    // When the typed unit is not the model's own, the limit is also given in the model's unit,
    // since a bound such as 1 s looks arbitrary without it. The 1e9 here is plain text and does
    // not follow DCALC_MAX_MAGNITUDE if that changes.
    if (quantity.m_to_model != 1.0) {
        text += std::string(" (1e9 ") + quantity.m_model_unit + ", the most the calculation takes)";
    }
    return text;
}

// Accepts a whole number from low to high, both included, and writes value only on success.
bool dcalc_tool_read_whole(const char* text, long low, long high, long& value) {
    if (text == nullptr) return false;
    GEN_NUMBER_RULES whole = gen_number_rules_strtol();
    // strtol clamps a number too large for long to the nearest limit. That is switched off here,
    // so such a number fails and is not taken for the limit itself. With m_whole set, "2.5" is
    // refused and not cut to 2.
    whole.m_saturate = false;
    whole.m_whole = true;
    const GEN_NUMBER<long> number = gen_parse_number<long>(text, whole);
    if (!number.ok() || number.m_value < low || number.m_value > high) return false;
    value = number.m_value;
    return true;
}

std::string dcalc_tool_whole_text(long low, long high) {
    // Starts with a colon because callers append it directly to their message, as in: Invalid
    // number "x" for iter_count: a whole number is needed, from 0 to the limit.
    return ": a whole number is needed, from " + std::to_string(low) + " to " + std::to_string(high);
}

// Also the guard for handlers that pass corner index 0 to the netlist and do not use the pointer.
// The error is already on the call when null is returned. The modules belong to the netlist side,
// so the caller must not delete them.
const DCALC_PER_CORNER_TIMING_MODULES* dcalc_tool_first_corner(DCALC_TOOL_COMMAND_CALL& call,
                                                               const DCALC_TIMING_NETLIST_IMPL& netlist) {
    if (netlist.m_corners.empty() || netlist.m_corners[0].m_per_corner_modules == nullptr) {
        call.add_error("The netlist has no timing corner");
        return nullptr;
    }
    return netlist.m_corners[0].m_per_corner_modules;
}
