/*
 * Takes a named command to the code that runs it, and supplies the commands common to all tool
 * objects. One static table pairs each common command's declaration with its handler: an object
 * under construction declares the rows into its own command database, and a later call is checked
 * against that database before the handler is looked up in the table by the same name. A call the
 * common set does not accept goes on to the class's own set, and a name found in neither may earn
 * a hint. Handlers answer through both the call (outputs, errors) and the returned pointer, so a
 * caller has to look at both.
 */
#include "ddb/dcalc/dcalc_tool_object.h"

#include <strings.h>

#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_table.h"
#include "ddb/dcalc/dcalc_tool_object_collection.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("DCALC");
}  // namespace

DCALC_TOOL_OBJECT::~DCALC_TOOL_OBJECT() = default;

bool DCALC_TOOL_OBJECT::get_collection(std::vector<std::string>&) const { return false; }
bool DCALC_TOOL_OBJECT::get_collection(std::vector<DCALC_TOOL_OBJECT*>&) const { return false; }

void DCALC_TOOL_OBJECT::initialize() {
    add_base_command_options();
    // Pure virtual in this class, so the running constructor must already be that of the class
    // defining it. Called from the DCALC_TOOL_OBJECT constructor, it would not reach the
    // subclass's version.
    add_derived_command_options();
    update_valid_cmd_arguments();
}

namespace {
using BASE_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT, DCALC_OBJECT_CONTEXT_TRACKER*>;
DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }
}  // namespace

const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT::base_command_table() {
    using SELF = DCALC_TOOL_OBJECT;
    using CALL = DCALC_TOOL_COMMAND_CALL;
    using TRACKER = DCALC_OBJECT_CONTEXT_TRACKER*;
    // Built on the first call and shared by all objects, which is why the handlers capture nothing
    // and get their object as `self`. Being written inside a member function, they may use the
    // protected m_id.
    static const BASE_TABLE s_table(
        {
            {"is_type",
             "verify that the current object is what you think it is",
             {required("object_type")},
             [](SELF& self, CALL& call, TRACKER&) -> SELF* {
                 const char* type = call.get_argument(0);
                 // Case does not count: "timing_db" matches an object of type "TIMING_DB". A match
                 // leaves the current object as it is, so the command works as a check before
                 // further commands.
                 if (strcasecmp(type, self.get_object_type()) == 0) return &self;
                 call.add_error("Expecting object type %s, but object is of type %s", type, self.get_object_type());
                 return nullptr;
             }},
            {"type",
             "returns the name of the object type currently in context",
             {},
             [](SELF& self, CALL& call, TRACKER&) -> SELF* {
                 call.add_output("%s", self.get_object_type());
                 return &self;
             }},
            {"name",
             "returns the name of the object currently in context",
             {},
             [](SELF& self, CALL& call, TRACKER&) -> SELF* {
                 // get_name returns a temporary string, which lives until the add_output call is
                 // over; keeping its c_str() for a later statement would leave a dangling pointer.
                 call.add_output("%s", self.get_name().c_str());
                 return &self;
             }},
            {"id",
             "returns the id of the object currently in context",
             {},
             [](SELF& self, CALL& call, TRACKER&) -> SELF* {
                 call.add_output("%s", self.m_id.c_str());
                 return &self;
             }},
            {"context",
             "return the current object context",
             {},
             [](SELF& self, CALL& call, TRACKER&) -> SELF* {
                 call.add_output("ID: %s\tNAME: %s\tTYPE: %s", self.m_id.c_str(), self.get_name().c_str(),
                                 self.get_object_type());
                 return &self;
             }},
            {"set_id",
             "sets the object id to a new identifier (must be in the format '&\\w+' and must be unique)",
             {required("object_name")},
             [](SELF& self, CALL& call, TRACKER& tracker) -> SELF* {
                 const char* new_id = call.get_argument(0);
                 // Without a tracker no id can be checked for uniqueness: refused.
                 if (tracker != nullptr && tracker->rename_object(self.m_id, new_id)) return &self;
                 call.add_error("Invalid object name: %s. must be in the format '&\\w+' ", new_id);
                 return nullptr;
             }},
        },
        DCALC_TOOL_NAME_MATCH::ANY_CASE);
    return s_table;
}

void DCALC_TOOL_OBJECT::add_base_command_options() { base_command_table().declare(m_base_commands); }

// The base database is asked first, so a class command that shares a base command's name is
// reached only when the base check turns the call down. The tracker is passed on untouched and may
// be null.
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT::process_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                  DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    // One look at each model archive for the whole command.
    const DCALC_TIMING_MODULES_CACHE::COMMAND_SCOPE command;
    update_valid_cmd_arguments();
    if (m_base_commands.pre_process_cmd(call)) return process_base_cmd(call, tracker);
    if (m_derived_commands.pre_process_cmd(call)) return process_derived_cmd(call, tracker);
    // Said once: the utility object, tried next for a name the object does
    // not declare, adds nothing to a call that failed already.
    if (call.m_success && !declares_command(call.m_name)) {
        if (const std::string hint = undeclared_command_hint(call.m_name); !hint.empty())
            call.add_error("%s", hint.c_str());
    }
    return nullptr;
}

std::string DCALC_TOOL_OBJECT::undeclared_command_hint(const std::string& name) const {
    // Only names in the timing-database table get a hint. For example, save_to_txt sent to the
    // "TOP" object yields "save_to_txt is a command of a timing database, and this object (TOP) is
    // none: ...", while an unknown name yields an empty string and process_cmd adds no error.
    if (!DCALC_TOOL_OBJECT_TIMING_DB::command_table().dispatches(name)) return {};
    return name + " is a command of a timing database, and this object (" + get_object_type() +
           ") is none: create_timing_db (or get_timing_db) of a netlist manager comes before " + name +
           " and returns the database as the current object";
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT::process_base_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                       DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    // The downcast holds because base_command_table returns its static BASE_TABLE; the header
    // shows only the list type, which hides the handler signature. Changing the type of that table
    // means changing this cast too.
    const auto handler = static_cast<const BASE_TABLE&>(base_command_table()).find(call.m_name);
    return handler != nullptr ? handler(*this, call, tracker) : nullptr;
}

// The call object is local, so the returned pointer is all that the caller learns. The null
// tracker makes set_id fail here, and nothing in this path takes ownership of a new object that a
// command returns.
DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT::process_cmd(const char* command, const char* arg0, const char* arg1,
                                                  const char* arg2) {
    DCALC_TOOL_COMMAND_CALL call(command, arg0, arg1, arg2);
    return process_cmd(call, nullptr);
}

bool DCALC_TOOL_OBJECT::declares_command(const std::string& name) const {
    return m_base_commands.get_command(name.c_str()) != nullptr ||
           m_derived_commands.get_command(name.c_str()) != nullptr;
}
