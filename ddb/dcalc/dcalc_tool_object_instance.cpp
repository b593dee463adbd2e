/*
 * Implements the command objects through which a tool user walks a timing netlist: an instance
 * leads to its pins, a pin to its fan-in and fan-out arcs, and an arc to delay and transition
 * values. Each object holds only a netlist reference and an id or index, and resolves both again
 * on each call, so a netlist that is gone shows up as null and not as a stale pointer. A command
 * arrives in process_derived_cmd, which resolves the netlist, bundles it with the looked-up record
 * into a short-lived context, and runs the handler found in a static table. The same table
 * declares the commands to the base class. A handler writes text to the call and returns the
 * object itself, a newly allocated object, or null when the command failed.
 */
#include "ddb/dcalc/dcalc_tool_object_instance.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "ddb/dcalc/dcalc_bcm_timing_common.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_edge_data.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_table.h"
#include "ddb/dcalc/dcalc_tool_object_collection.h"
#include "platform/gen/gen_number.h"
#include "platform/msg/msg_internal_error.h"

namespace {

// Passed with __LINE__ to the internal error reports below to tell where a check failed.
constexpr const char* UNIT = "ddb/dcalc/dcalc_tool_object_instance";
// Given to get_reduced_data by evaluate, which already walks the waveforms one by one and so asks
// for no particular type.
constexpr auto ANY_WAVEFORM = static_cast<DCALC_WAVEFORM_TYPE_ENUM>(-1);

// Builds an argument with neither help text nor default value. Compare index_1 and index_2 in the
// arc table, which fill both slots and may therefore be left out by the user.
DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }

using CALL = DCALC_TOOL_COMMAND_CALL;
using RESULT = DCALC_TOOL_OBJECT*;

// Dereferences m_timing_modules without a test, so a netlist must have its model in place before
// any object here works on it.
const DCALC_TIMING_MODULES& model_of(const DCALC_TIMING_NETLIST_IMPL& netlist) { return *netlist.m_timing_modules; }

// Turns a string id, as the module's pin table and pin lists hold them, back into text. These are
// ids in the model's string database, not port ids; a port id needs get_pin_inst_str instead.
std::string name_of(const DCALC_TIMING_NETLIST_IMPL& netlist, int str_id) {
    return model_of(netlist).get_string_database().get_string(str_id);
}

// Entry by entry; an entry is invalid once either side is.
void add_capacitance(DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& total,
                     const DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>& cap) {
    // The four entries are min_rise, max_rise, min_fall and max_fall. For example {1, 2, 3, 4}
    // plus {1, invalid, 1, 1} gives {2, invalid, 4, 5}.
    for (int i = 0; i < 4; ++i) {
        // The marker is an ordinary number to the compiler, so adding to it would yield a value
        // that no longer compares equal to it and would pass for a real capacitance. Testing total
        // as well keeps an entry invalid for all later pins.
        if (total[i] == DCALC_TIMING_DATA_INVALID_VALUE || cap[i] == DCALC_TIMING_DATA_INVALID_VALUE) {
            total[i] = DCALC_TIMING_DATA_INVALID_VALUE;
        } else {
            total[i] += cap[i];
        }
    }
}

}  // namespace

// ================================================================ instance
DCALC_TOOL_OBJECT_INSTANCE::DCALC_TOOL_OBJECT_INSTANCE(DCALC_TOOL_NETLIST_REF netlist, DCALC_INSTANCE_ID instance)
    : m_netlist(std::move(netlist)), m_instance(instance) {
    // Runs in the constructor body, when m_netlist and m_instance are already set, so whatever
    // initialize() calls can use them.
    initialize();
}

std::string DCALC_TOOL_OBJECT_INSTANCE::get_name() const {
    const DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get();
    // An empty name means the netlist is gone; callers get no other sign of it here.
    return netlist != nullptr ? netlist->get_instance_str(m_instance) : std::string();
}

void DCALC_TOOL_OBJECT_INSTANCE::add_derived_command_options() { command_table().declare(m_derived_commands); }

// Fills in the accepted values for the first argument (index 0) of three commands from the module
// of this instance, since pins, attributes and bitvecs differ from module to module. The command
// names must match the entries in command_table(). The values that set_attribute and set_bitvec
// take as their second argument are not listed here; their handlers judge them.
void DCALC_TOOL_OBJECT_INSTANCE::update_valid_derived_cmd_arguments() {
    const DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get();
    // There is no call object here to carry an error to the user, so a missing netlist counts as
    // an internal error, unlike in process_derived_cmd.
    if (netlist == nullptr) MSG_INTERNAL_ERROR::report("m_netlist != NULL", "DCALC", UNIT, __LINE__);
    const DCALC_TIMING_BLOCK_INFO* module = netlist->get_module(m_instance);
    std::vector<std::string> pins;
    module->get_pins(pins);
    m_derived_commands.set_valid_args("get_pin", 0, pins);
    std::vector<std::string> attributes;
    for (const auto& attribute : module->get_timing_arcs().get_basic_attributes()) {
        attributes.emplace_back(attribute.m_sym.cname());
    }
    m_derived_commands.set_valid_args("set_attribute", 0, attributes);
    std::vector<std::string> bitvecs;
    for (const KSYM& bitvec : module->get_timing_arcs().get_bitvec_attributes()) bitvecs.emplace_back(bitvec.cname());
    m_derived_commands.set_valid_args("set_bitvec", 0, bitvecs);
}

namespace {
// What every command of an instance works on.
struct INSTANCE_CONTEXT {
    // Both members are references, so a context must not outlive the command it was built for. The
    // netlist is not const because some handlers change it, such as set_attribute.
    DCALC_TIMING_NETLIST_IMPL& netlist;
    const DCALC_TIMING_BLOCK_INFO& module;
};
using INSTANCE_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_INSTANCE, INSTANCE_CONTEXT>;
}  // namespace

// Returns the table by its base type because INSTANCE_CONTEXT is known only in this source file.
// process_derived_cmd casts it back to INSTANCE_TABLE, so the static below must keep exactly that
// type.
const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_INSTANCE::command_table() {
    using SELF = DCALC_TOOL_OBJECT_INSTANCE;
    using CTX = INSTANCE_CONTEXT;
    // Built on first use and shared by all instance objects. The handlers therefore capture
    // nothing and get the object, the call and the context as parameters. To add a command, one
    // entry here is enough: it is both declared and dispatched from this table.
    static const INSTANCE_TABLE s_table(
        {
            {"get_pins",
             "returns a collection of all pins",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 // Names go through "%s" because add_output takes a printf format; a name
                 // containing a percent sign would otherwise be read as a conversion.
                 for (const auto& entry : c.module.get_pin_table())
                     call.add_output("%s", name_of(c.netlist, entry.first).c_str());
                 return &self;
             }},
            {"get_input_pins",
             "returns a collection of input pins",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 for (int pin : c.module.get_input_pins()) call.add_output("%s", name_of(c.netlist, pin).c_str());
                 return &self;
             }},
            {"get_output_pins",
             "returns a collection of output pins",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 for (int pin : c.module.get_output_pins()) call.add_output("%s", name_of(c.netlist, pin).c_str());
                 return &self;
             }},
            {"get_pin",
             "get a pin object from instance",
             {required("pin_name")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 // The lambda states its return type because the body returns both nullptr and a
                 // pointer to a derived class, from which no common type could be deduced.
                 const char* pin_name = call.get_argument(0);
                 const int str_id = c.netlist.get_str_id(pin_name);
                 // A negative id means the string is not known to the netlist at all, and it must
                 // not be made into a pin id. The default port id is used instead, so the one
                 // is_valid() test below covers both an unknown string and a known string that is
                 // not a pin of this instance.
                 const DCALC_PORT_ID port = str_id < 0
                                                ? DCALC_PORT_ID()
                                                : c.netlist.get_child_id(self.m_instance, DCALC_TIMING_PIN_ID(str_id));
                 if (!port.is_valid()) {
                     call.add_error("Pin %s was not found on instance %s", pin_name, self.get_name().c_str());
                     return nullptr;
                 }
                 return new DCALC_TOOL_OBJECT_PIN(self.m_netlist, port);
             }},
            {"get_instance",
             "get an instance object",
             {required("sub_instance")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const char* instance_name = call.get_argument(0);
                 // Looks the name up in the whole netlist and does not use self, unlike
                 // get_sub_instance, which searches only among the children of this instance.
                 const DCALC_INSTANCE_ID instance = c.netlist.get_instance_id(instance_name);
                 if (!instance.is_valid()) {
                     call.add_error("Instance %s was not found", instance_name);
                     return nullptr;
                 }
                 return new DCALC_TOOL_OBJECT_INSTANCE(self.m_netlist, instance);
             }},
            {"get_sub_instance",
             "get a sub instance object",
             {required("sub_instance")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const char* sub_name = call.get_argument(0);
                 const int str_id = c.netlist.get_str_id(sub_name);
                 // Same scheme as in get_pin: an unknown string becomes an invalid id, so one test
                 // handles both ways of failing. The distinct id types for pins and sub-instances
                 // select which kind of child get_child_id looks for.
                 const DCALC_INSTANCE_ID instance =
                     str_id < 0 ? DCALC_INSTANCE_ID()
                                : c.netlist.get_child_id(self.m_instance, DCALC_TIMING_SUBINSTANCE_ID(str_id));
                 if (!instance.is_valid()) {
                     call.add_error("Instance %s was not found in instance %s", sub_name, self.get_name().c_str());
                     return nullptr;
                 }
                 return new DCALC_TOOL_OBJECT_INSTANCE(self.m_netlist, instance);
             }},
            {"get_sub_instances",
             "get a collection of sub instances",
             {},
             [](SELF& self, CALL&, CTX& c) -> RESULT {
                 // An instance without children gives an empty collection, not null, so a caller
                 // can tell "no sub-instances" from a failed command.
                 auto* collection = new DCALC_TOOL_OBJECT_COLLECTION;
                 const DCALC_TIMING_BLOCK_INSTANCE* record = c.netlist.get_instance(self.m_instance);
                 if (record == nullptr) MSG_INTERNAL_ERROR::report("inst != NULL", "DCALC", UNIT, __LINE__);
                 std::vector<DCALC_INSTANCE_ID> subs;
                 record->get_sub_ids(model_of(c.netlist), subs);
                 for (const DCALC_INSTANCE_ID& sub : subs)
                     collection->add_object(new DCALC_TOOL_OBJECT_INSTANCE(self.m_netlist, sub));
                 return collection;
             }},
            {"get_block_name",
             "return a string object with the name of the block type",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 call.add_output("%s", c.module.get_module_name().c_str());
                 return &self;
             }},
            {"set_attribute",
             "sets a particular attribute value for this instance",
             {required("attributes_name"), required("attribute_value")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const char* name = call.get_argument(0);
                 const char* value = call.get_argument(1);
                 // Both words become symbols in the BCM namespace. The null tests come first in
                 // the condition, so the netlist is asked to set something only when both symbols
                 // exist; a refusal by the netlist ends in the same error.
                 const KSYM attribute = KSYM::get(bcm_namespace(), name);
                 const KSYM setting = KSYM::get(bcm_namespace(), value);
                 if (attribute.is_null() || setting.is_null() ||
                     !c.netlist.set_bcm_attribute(attribute, setting, self.m_instance)) {
                     call.add_error("could not set attribute %s/%s on instance. Does it exist for this module?", name,
                                    value);
                     return nullptr;
                 }
                 return &self;
             }},
            {"set_bitvec",
             "sets a particular bitvec value on this instance(only supported on v1 netlist). bitvec_value is in "
             "hexedecimal format and can be up to 64 bits wide",
             {required("bitvec_name"), required("bitvec_value")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const char* name = call.get_argument(0);
                 const char* text = call.get_argument(1);
                 // Base 16 with strtol-like rules.
                 GEN_NUMBER_RULES hex = gen_number_rules_strtol(16);
                 hex.m_unsigned_negation = true;
                 const std::string_view word(text);
                 const GEN_NUMBER<unsigned long long> number = gen_parse_number<unsigned long long>(word, hex);
                 // Taken before the checks below, but not used unless they pass.
                 const std::uint64_t value = number.m_value;
                 const KSYM attribute = KSYM::get(bcm_namespace(), name);
                 // The whole word must be a number: "1F" uses 2 of 2 characters and is accepted as
                 // 31, "1G" uses 1 of 2 and is refused, and an empty word uses none. Values beyond
                 // 64 bits are refused as out of range. Since || stops at the first true test,
                 // set_bcm_attribute runs last and only on good input, so a refused word leaves
                 // the netlist unchanged.
                 if (number.m_used == 0 || number.m_used != word.size() ||
                     number.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE || attribute.is_null() ||
                     !c.netlist.set_bcm_attribute(attribute, value, self.m_instance)) {
                     call.add_error("could not set bitvec %s/%s on instance. Does it exist for this module?", name,
                                    text);
                     return nullptr;
                 }
                 return &self;
             }},
            {"get_registered_pins",
             "return a collection of pins that are registered in this instance",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 for (const auto& entry : c.module.get_pin_table()) {
                     // The pin table belongs to the module and is shared by its instances, while
                     // registration is kept per port. Each pin name must therefore first be mapped
                     // to the port of this very instance.
                     const DCALC_PORT_ID port =
                         c.netlist.get_child_id(self.m_instance, DCALC_TIMING_PIN_ID(entry.first));
                     if (port.is_valid() && c.netlist.m_registered_pins.contains(port)) {
                         call.add_output("%s", name_of(c.netlist, entry.first).c_str());
                     }
                 }
                 return &self;
             }},
            {"dump_dot_file",
             "dump a dot representation of the netlist for this instance",
             {required("output_file")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 c.netlist.dump_inst_dot_file(self.m_instance, call.get_argument(0));
                 return &self;
             }},
            {"get_config_attributes",
             "returns the current configuration attributes set for this instance",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 std::vector<std::pair<KSYM, KSYM>> values;
                 c.netlist.get_basic_attribute_values(self.m_instance, values);
                 for (const auto& [attribute, value] : values)
                     call.add_output("%s/%s", attribute.cname(), value.cname());
                 return &self;
             }},
            {"get_config_bitvecs",
             "returns the current configuration bitvecs set for this instance",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 std::vector<std::pair<KSYM, std::uint64_t>> values;
                 c.netlist.get_bitvec_attribute_values(self.m_instance, values);
                 for (const auto& [attribute, value] : values) {
                     // Sixteen hexadecimal digits with leading zeros, so 31 prints as
                     // 000000000000001F. The cast is needed because std::uint64_t may be unsigned
                     // long, which does not match the ll in the format.
                     call.add_output("%s/%016llX", attribute.cname(), static_cast<unsigned long long>(value));
                 }
                 return &self;
             }},
        },
        DCALC_TOOL_NAME_MATCH::ANY_CASE);
    return s_table;
}

// Resolves the netlist anew for each command and stops before the context dereferences anything if
// it is gone. Name lookup ignores case, as the table was built with ANY_CASE.
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_INSTANCE::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                                   DCALC_OBJECT_CONTEXT_TRACKER*) {
    DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get_or_refuse(call, m_id);
    if (netlist == nullptr) return nullptr;
    INSTANCE_CONTEXT context{*netlist, *netlist->get_module(m_instance)};
    // The downcast is valid because command_table() returns its static INSTANCE_TABLE. The handler
    // type, with its context parameter, is known only to that derived type.
    const auto handler = static_cast<const INSTANCE_TABLE&>(command_table()).find(call.m_name);
    return handler != nullptr ? handler(*this, call, context) : nullptr;
}

// ================================================================ pin
DCALC_TOOL_OBJECT_PIN::DCALC_TOOL_OBJECT_PIN(DCALC_TOOL_NETLIST_REF netlist, DCALC_PORT_ID port)
    : m_netlist(std::move(netlist)), m_port(port) {
    initialize();
}

std::string DCALC_TOOL_OBJECT_PIN::get_name() const {
    const DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get();
    return netlist != nullptr ? netlist->get_pin_inst_str(m_port) : std::string();
}

// Finds the id the timing model has for this pin's full name, which may differ from m_port.
// Returns -1 when the netlist is gone; set_input_transition_times also takes -1 as "not found" and
// falls back to m_port.
int DCALC_TOOL_OBJECT_PIN::get_tinfo_id() const {
    const DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get();
    if (netlist == nullptr) return -1;
    return model_of(*netlist).get_pin_inst_id_if_exists(get_name()).get_int_data();
}

void DCALC_TOOL_OBJECT_PIN::add_derived_command_options() { command_table().declare(m_derived_commands); }

// Lists each pin on the same net with its capacitance in the first corner, then the sum. It
// returns nothing, so its handler looks at call.m_success to see whether the command was refused.
void DCALC_TOOL_OBJECT_PIN::print_total_net_cap(DCALC_TOOL_COMMAND_CALL& call,
                                                const DCALC_TIMING_NETLIST_IMPL& netlist) const {
    const DCALC_PER_CORNER_TIMING_MODULES* corner = dcalc_tool_first_corner(call, netlist);
    if (corner == nullptr) return;
    const DCALC_TIMING_MODULES& model = model_of(netlist);
    const int net = model.get_pin_instance(m_port)->m_net_id;
    call.add_output("Pins {");
    // Starts from a valid zero; starting from the invalid marker would make every sum invalid,
    // because add_capacitance never clears it.
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> total(0.0f);
    // Goes through all pin instances of the netlist and compares net ids, so the cost grows with
    // the size of the design and not with that of the net. The pin itself matches too and is part
    // of the total.
    for (int id = 0; id < model.get_num_pin_instances(); ++id) {
        const DCALC_PORT_ID port(id);
        if (model.get_pin_instance(port)->m_net_id != net) continue;
        DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> cap;
        corner->get_pin_cap(port, cap);
        // One pin with an invalid entry makes that entry of the total invalid, even if all other
        // pins have values; the listing above the total shows which pin it was.
        add_capacitance(total, cap);
        call.add_output("\t%s %s", netlist.get_pin_inst_str(port).c_str(), cap.to_string().c_str());
    }
    call.add_output("}\nTOTAL NET CAP:\n%s", total.to_string().c_str());
}

namespace {
// What every command of a pin works on.
struct PIN_CONTEXT {
    // References, valid for one command only. The handle is the model's record for the port,
    // looked up once in process_derived_cmd.
    DCALC_TIMING_NETLIST_IMPL& netlist;
    const DCALC_TIMING_MODULES& model;
    const DCALC_TIMING_PIN_HANDLE& handle;
};
using PIN_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_PIN, PIN_CONTEXT>;

// Whether the pin has the direction: an inout pin has both.
DCALC_TOOL_OBJECT* is_direction(DCALC_TOOL_OBJECT* self, DCALC_TOOL_COMMAND_CALL& call, const PIN_CONTEXT& c,
                                DCALC_PIN_TYPE_ENUM wanted) {
    // An output pin answers 0 to is_input and 1 to is_output. A type that is neither the wanted
    // one nor inout gives 0, which is a normal answer and not an error.
    const DCALC_PIN_TYPE_ENUM type = c.handle.get_info(&c.model)->m_pin_type;
    call.add_output("%s", type == wanted || type == DCALC_PIN_TYPE_INOUT ? "1" : "0");
    return self;
}

// The fan-in (or fan-out) arcs of the pin as a collection of arc objects.
DCALC_TOOL_OBJECT* arcs_of(const DCALC_TOOL_NETLIST_REF& ref, DCALC_PORT_ID port, const PIN_CONTEXT& c, bool fanin) {
    std::vector<int> edges;
    if (fanin) {
        c.netlist.get_fanin_arcs(port, edges);
    } else {
        c.netlist.get_fanout_arcs(port, edges);
    }
    auto* collection = new DCALC_TOOL_OBJECT_COLLECTION;
    // An arc object keeps the index of its edge in the model's full graph and looks the edge up on
    // each use. The index is meaningful only as long as the edges keep their order. A pin without
    // arcs gives an empty collection.
    for (int edge : edges) collection->add_object(new DCALC_TOOL_OBJECT_ARC(ref, edge));
    return collection;
}

// The pin's capacitance in the first corner.
DCALC_TOOL_OBJECT* pin_cap(DCALC_TOOL_OBJECT* self, DCALC_TOOL_COMMAND_CALL& call, const PIN_CONTEXT& c,
                           DCALC_PORT_ID port) {
    // The call is passed along so that a missing corner can be answered there; the handler then
    // only has to return null. Used by both print_pin_cap and get_pin_cap, which thus give the
    // same result.
    const DCALC_PER_CORNER_TIMING_MODULES* corner = dcalc_tool_first_corner(call, c.netlist);
    if (corner == nullptr) return nullptr;
    DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> cap;
    corner->get_pin_cap(port, cap);
    call.add_output("%s", cap.to_string().c_str());
    return self;
}
}  // namespace

const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_PIN::command_table() {
    using SELF = DCALC_TOOL_OBJECT_PIN;
    using CTX = PIN_CONTEXT;
    // One table for all pin objects, built on first use; process_derived_cmd relies on its type
    // being PIN_TABLE.
    static const PIN_TABLE s_table(
        {
            {"is_input",
             "return 1 if input else 0",
             {},
             [](SELF& self, CALL& call, CTX& c) { return is_direction(&self, call, c, DCALC_PIN_TYPE_INPUT); }},
            {"is_output",
             "return 1 if output else 0",
             {},
             [](SELF& self, CALL& call, CTX& c) { return is_direction(&self, call, c, DCALC_PIN_TYPE_OUTPUT); }},
            {"register_pin",
             "registers this pin in the netlist for timing annotation purposes",
             {},
             [](SELF& self, CALL&, CTX& c) -> RESULT {
                 c.netlist.register_pin(self.m_port, DCALC_INOUT);
                 return &self;
             }},
            {"print_fanin",
             "gets fanin pin names for this pin instance",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 std::vector<std::string> names;
                 c.netlist.get_fanin(self.m_port, names);
                 // Replaces the output list as a whole, so anything added to the call before this
                 // point would be lost. The names do not pass through a printf format this way.
                 call.m_outputs = names;
                 return &self;
             }},
            {"print_fanout",
             "gets fanout pin names for this pin instance",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 std::vector<std::string> names;
                 c.netlist.get_fanout(self.m_port, names);
                 call.m_outputs = names;
                 return &self;
             }},
            {"get_fanin_arcs",
             "gets fanin arc objects for this pin instance",
             {},
             [](SELF& self, CALL&, CTX& c) { return arcs_of(self.m_netlist, self.m_port, c, true); }},
            {"get_fanout_arcs",
             "gets fanout arc objects for this pin instance",
             {},
             [](SELF& self, CALL&, CTX& c) { return arcs_of(self.m_netlist, self.m_port, c, false); }},
            {"print_all_fanouts_and_fanins",
             "prints all fanouts and fanins to this pin",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 // Checked before any file is opened: a refused call leaves the file as it was.
                 long depth = 10;
                 // Both arguments may be left out. A null or empty depth keeps the default of 10;
                 // any other text must be a whole number from 0 to INT_MAX, so "5" gives 5 while
                 // "-1" is refused.
                 if (const char* text = call.get_argument(0);
                     text != nullptr && *text != '\0' && !dcalc_tool_read_whole(text, 0, INT_MAX, depth)) {
                     call.add_error("Invalid depth %s%s", text, dcalc_tool_whole_text(0, INT_MAX).c_str());
                     return nullptr;
                 }
                 const char* file = call.get_argument(1);
                 // The heading goes straight to stdout, not to the outputs of the call, because
                 // print_pin_flags writes to a stream.
                 std::printf("Pin: %s", self.get_name().c_str());
                 c.handle.print_pin_flags(stdout, &c.model);
                 std::printf("\n");
                 // The physical pin is named only when it is a different one; otherwise the line
                 // would repeat the pin already printed.
                 if (c.handle.m_physical_pin_id.is_valid() &&
                     c.handle.m_physical_pin_id.get_int_data() != self.m_port.get_int_data()) {
                     std::printf("Physical pin: %s\n", c.netlist.get_pin_inst_str(c.handle.m_physical_pin_id).c_str());
                 }
                 // Pushes the buffered heading out before the listing starts, so the two cannot
                 // change places if the listing is written by another route than this stream.
                 std::fflush(stdout);
                 // The narrowing from long to int loses nothing, since the depth was limited to
                 // INT_MAX above.
                 c.netlist.print_all_fanouts_and_fanins(self.m_port, file, static_cast<int>(depth));
                 return &self;
             },
             {"depth", "output_file"}},
            {"dump_fanout_to_dot",
             "dump fanout for pin",
             {required("dot_file")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 c.netlist.dump_pin_fanout_dot_file(self.m_port, call.get_argument(0));
                 return &self;
             }},
            {"print_pin_cap",
             "prints pin cap associated with the pin",
             {},
             [](SELF& self, CALL& call, CTX& c) { return pin_cap(&self, call, c, self.m_port); }},
            {"print_total_net_cap",
             "prints total net cap associated with the pin",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 self.print_total_net_cap(call, c.netlist);
                 // print_total_net_cap has no return value, so success is read from the call.
                 return call.m_success ? &self : nullptr;
             }},
            {"get_pin_cap",
             "returns the capacitance of the net that this pin is associated with. results are given in the "
             "form min_rise, max_rise, min_fall, max_fall",
             {},
             [](SELF& self, CALL& call, CTX& c) { return pin_cap(&self, call, c, self.m_port); }},
            {"set_input_transition_times",
             "sets the input transition time into this pin",
             {required("input_transition_time")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 float ns = 0;
                 // Text is checked before the corner and the netlist are touched, so a bad number
                 // changes nothing. The error text takes its description of accepted values from
                 // the same unit and flag as the parser, and the two must be kept alike.
                 if (!dcalc_tool_read_value(call.get_argument(0), DCALC_TOOL_SECONDS, true, ns)) {
                     call.add_error("Invalid transition time %s: %s is needed", call.get_argument(0),
                                    dcalc_tool_value_text(DCALC_TOOL_SECONDS, true).c_str());
                     return nullptr;
                 }
                 // Called only for its refusal; the corner itself is not used. It has to come
                 // before the setter, which is given index 0 and so needs a first corner to exist.
                 if (dcalc_tool_first_corner(call, c.netlist) == nullptr) return nullptr;
                 const DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> value(ns);
                 const int tinfo = self.get_tinfo_id();
                 // The id found by name is preferred, and the object's own port is used only when
                 // the lookup gave -1.
                 c.netlist.force_set_input_transition_times(tinfo != -1 ? DCALC_PORT_ID(tinfo) : self.m_port, value, 0);
                 return &self;
             }},
            {"add_output_capacitance",
             "add additional net capacitance to the net of this pin",
             {required("extra_cap")},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 float pf = 0;
                 if (!dcalc_tool_read_value(call.get_argument(0), DCALC_TOOL_PF, true, pf)) {
                     call.add_error("Invalid capacitance %s: %s is needed", call.get_argument(0),
                                    dcalc_tool_value_text(DCALC_TOOL_PF, true).c_str());
                     return nullptr;
                 }
                 // As with the transition time, this makes sure a first corner exists before a
                 // value is stored under index 0.
                 if (dcalc_tool_first_corner(call, c.netlist) == nullptr) return nullptr;
                 DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF> cap(pf);
                 c.netlist.set_additional_pin_cap(self.m_port, cap, 0);
                 return &self;
             }},
        },
        DCALC_TOOL_NAME_MATCH::ANY_CASE);
    return s_table;
}

// Works as for an instance, but also looks up the pin record. m_port is dereferenced through
// get_pin_instance without a test, so a pin object must be created with a valid port, as get_pin
// does.
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_PIN::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                              DCALC_OBJECT_CONTEXT_TRACKER*) {
    DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get_or_refuse(call, m_id);
    if (netlist == nullptr) return nullptr;
    const DCALC_TIMING_MODULES& model = model_of(*netlist);
    PIN_CONTEXT context{*netlist, model, *model.get_pin_instance(m_port)};
    const auto handler = static_cast<const PIN_TABLE&>(command_table()).find(call.m_name);
    return handler != nullptr ? handler(*this, call, context) : nullptr;
}

// ================================================================ arc
DCALC_TOOL_OBJECT_ARC::DCALC_TOOL_OBJECT_ARC(DCALC_TOOL_NETLIST_REF netlist, int edge)
    : m_netlist(std::move(netlist)), m_edge(edge) {
    initialize();
}

// An arc is named after its source pin alone, so two arcs leaving the same pin have the same name.
// Use src and snk together to tell them apart.
std::string DCALC_TOOL_OBJECT_ARC::get_name() const {
    const DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get();
    if (netlist == nullptr) return std::string();
    const auto& edge = model_of(*netlist).get_full_graph().get_edges()[static_cast<std::size_t>(m_edge)];
    return netlist->get_pin_inst_str(DCALC_PORT_ID(edge.m_source));
}

void DCALC_TOOL_OBJECT_ARC::add_derived_command_options() { command_table().declare(m_derived_commands); }

// Shared by get_delay and get_transition; the flag only selects which component is read. Both
// index values are checked first, then the corner, then the edge data, and output starts only
// after all of these hold, so a refused call gives no partial result.
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_ARC::evaluate(DCALC_TOOL_COMMAND_CALL& call,
                                                   const DCALC_TIMING_NETLIST_IMPL& netlist, bool transition) {
    float index_1 = 0;
    float index_2 = 0;
    // A transition in ns and a load in pF, as the help names them.
    if (!dcalc_tool_read_value(call.get_argument(0), DCALC_TOOL_NS, true, index_1) ||
        !dcalc_tool_read_value(call.get_argument(1), DCALC_TOOL_PF, true, index_2)) {
        call.add_error("Invalid index values %s %s: index_1 is the transition time, %s, index_2 the load, %s",
                       call.get_argument(0), call.get_argument(1), dcalc_tool_value_text(DCALC_TOOL_NS, true).c_str(),
                       dcalc_tool_value_text(DCALC_TOOL_PF, true).c_str());
        return nullptr;
    }
    // Must come before get_edge_data, which is asked for corner 0. No corner and no data for the
    // edge are answered with the same message.
    if (netlist.ncorners() == 0) {
        call.add_error("arc is invalid. see -debug_arc for more info");
        return nullptr;
    }
    const auto& edge = model_of(netlist).get_full_graph().get_edges()[static_cast<std::size_t>(m_edge)];
    const DCALC_TIMING_EDGE_DATA* data = netlist.get_edge_data(edge.m_data, 0);
    if (data == nullptr) {
        call.add_error("arc is invalid. see -debug_arc for more info");
        return nullptr;
    }
    const DCALC_DELAY_COMPONENT_ENUM component = transition ? DELAY_COMPONENT_SLEW : DELAY_COMPONENT_DELAY;
    // Gives two outputs per waveform, min before max, so an arc with two waveforms yields four
    // values. The order min_rise, max_rise, min_fall, max_fall named in the help depends on rise
    // standing before fall in m_waveforms.
    for (const DCALC_TIMING_DELAY_DATA& waveform : data->m_waveforms) {
        for (DCALC_MIN_MAX_ENUM mm : {DCALC_MIN, DCALC_MAX}) {
            float value = waveform.get_reduced_data(component, mm, index_1, index_2, ANY_WAVEFORM);
            // A transition the arc does not have (every one of a wire arc,
            // whose delays come from its net) has no value.
            if (value == DCALC_TIMING_DATA_INVALID_VALUE) {
                // A word is written instead of skipping the value, so the position of each output
                // still tells which one it is. The test has to precede the scaling, after which
                // the marker could no longer be recognised.
                call.add_output("none");
                continue;
            }
            // Converts nanoseconds to seconds: 0.25 ns becomes 2.5e-10 and prints as 2.500000e-10.
            // The product is computed as double, rounded to float, and widened again because %e
            // takes a double.
            call.add_output("%e", static_cast<double>(static_cast<float>(value * 1e-9)));
        }
    }
    return this;
}

namespace {
// What every command of an arc works on.
struct ARC_CONTEXT {
    // The netlist is not const because is_enabled may have to configure an instance. The edge is a
    // reference into the model's edge list and is good for one command only.
    DCALC_TIMING_NETLIST_IMPL& netlist;
    const DCALC_TIMING_MODULES::FULL_GRAPH::EDGE& edge;
};
using ARC_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_ARC, ARC_CONTEXT>;
}  // namespace

// debug_arc is declared without a handler: it is answered as unknown names are.
const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_ARC::command_table() {
    using SELF = DCALC_TOOL_OBJECT_ARC;
    using CTX = ARC_CONTEXT;
    // The default "0" is what lets get_delay and get_transition be called with no arguments;
    // evaluate then reads both indexes as 0. These two statics must stand before s_table, whose
    // entries are built from them.
    static const DCALC_TOOL_COMMAND_ARG index_1("index_1", "specifies the value for the first index of a LUT (in ns)",
                                                "0");
    static const DCALC_TOOL_COMMAND_ARG index_2("index_2", "specifies the value for the second index of a LUT (in pF)",
                                                "0");
    static const ARC_TABLE s_table(
        {
            {"src",
             "returns the src (or related_pin) for this arc",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 call.add_output("%s", c.netlist.get_pin_inst_str(DCALC_PORT_ID(c.edge.m_source)).c_str());
                 return &self;
             }},
            {"snk",
             "returns the snk (or pin) for this arc",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 call.add_output("%s", c.netlist.get_pin_inst_str(DCALC_PORT_ID(c.edge.m_target)).c_str());
                 return &self;
             }},
            {"is_enabled",
             "returns 1 if this edge is enabled given the current configuration (otherwise 0 is returned)",
             {},
             [](SELF& self, CALL& call, CTX& c) -> RESULT {
                 const DCALC_TIMING_EDGE_RELATIVE_HANDLE& handle = c.edge.m_data;
                 // An edge that belongs to no instance has no configuration that could switch it
                 // off, so it counts as enabled.
                 if (!handle.m_instance.is_valid()) {
                     call.add_output("1");
                     return &self;
                 }
                 // The edge bits come from the configuration, so an instance not yet configured is
                 // configured first. This query can therefore change the state of the netlist.
                 if (!c.netlist.is_configured(handle.m_instance)) c.netlist.configure_instance(handle.m_instance);
                 const KTL_BOOL_VECTOR& bits = c.netlist.config_of(handle.m_instance).m_edge_transitions;
                 // Each edge has two neighbouring bits, one per transition: edge 3 has bits 6 and
                 // 7. The arc is enabled if either is set.
                 const std::uint32_t bit = 2u * static_cast<std::uint32_t>(handle.m_edge_id);
                 // The sign test guards the cast above: an id of -1 would turn into a huge bit
                 // number. Each bit is compared with the size before it is tested, so an edge
                 // beyond the end of the vector reads as disabled.
                 const bool enabled = handle.m_edge_id >= 0 && bit < bits.size() &&
                                      (bits.test(bit) || (bit + 1 < bits.size() && bits.test(bit + 1)));
                 call.add_output("%s", enabled ? "1" : "0");
                 return &self;
             }},
            {"debug_arc",
             "returns debugging message related to resolving this arc (only supported in V1 netlist)",
             {},
             nullptr},
            {"get_delay",
             "evaluates the timing arc min/max/rise/fall for the given index values. Results are given in the "
             "order min_rise, max_rise, min_fall, max_fall. index_1/index2 default to 0 if not specified (none for "
             "a transition the arc does not have)",
             {index_1, index_2},
             [](SELF& self, CALL& call, CTX& c) { return self.evaluate(call, c.netlist, false); }},
            {"get_transition",
             "evaluates the timing arc min/max/rise/fall for the given index values. Results aregiven in the "
             "order min_rise, max_rise, min_fall, max_fall. index_1/index2 default to 0 if not specified (none for "
             "a transition the arc does not have)",
             {index_1, index_2},
             [](SELF& self, CALL& call, CTX& c) { return self.evaluate(call, c.netlist, true); }},
        },
        DCALC_TOOL_NAME_MATCH::ANY_CASE);
    return s_table;
}

// The edge is fetched by index for each command, so m_edge must lie within the current edge list;
// the subscript itself checks nothing.
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_ARC::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                              DCALC_OBJECT_CONTEXT_TRACKER*) {
    DCALC_TIMING_NETLIST_IMPL* netlist = m_netlist.get_or_refuse(call, m_id);
    if (netlist == nullptr) return nullptr;
    ARC_CONTEXT context{*netlist, model_of(*netlist).get_full_graph().get_edges()[static_cast<std::size_t>(m_edge)]};
    // find gives null for an unknown name as well as for an entry without a handler, so both reach
    // the error below.
    if (const auto handler = static_cast<const ARC_TABLE&>(command_table()).find(call.m_name))
        return handler(*this, call, context);
    call.add_error("command (%s) not supported\n", call.m_name.c_str());
    return nullptr;
}
