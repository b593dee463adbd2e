#include "ddb/dcalc/dcalc_tool_object.h"

#include <strings.h>

#include "ddb/dcalc/dcalc_tool_command_call.h"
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
    add_derived_command_options();
    update_valid_cmd_arguments();
}

void DCALC_TOOL_OBJECT::add_base_command_options() {
    m_base_commands.add_command("is_type", "verify that the current object is what you think it is",
                                DCALC_TOOL_COMMAND_ARG("object_type", nullptr, nullptr));
    m_base_commands.create_command("type", "returns the name of the object type currently in context");
    m_base_commands.create_command("name", "returns the name of the object currently in context");
    m_base_commands.create_command("id", "returns the id of the object currently in context");
    m_base_commands.create_command("context", "return the current object context");
    m_base_commands.add_command(
        "set_id", "sets the object id to a new identifier (must be in the format '&\\w+' and must be unique)",
        DCALC_TOOL_COMMAND_ARG("object_name", nullptr, nullptr));
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT::process_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                  DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    update_valid_cmd_arguments();
    if (m_base_commands.pre_process_cmd(call)) return process_base_cmd(call, tracker);
    if (m_derived_commands.pre_process_cmd(call)) return process_derived_cmd(call, tracker);
    return nullptr;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT::process_base_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                       DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    const char* name = call.m_name.c_str();
    if (strcasecmp(name, "name") == 0) {
        call.add_output("%s", get_name().c_str());
        return this;
    }
    if (strcasecmp(name, "type") == 0) {
        call.add_output("%s", get_object_type());
        return this;
    }
    if (strcasecmp(name, "id") == 0) {
        call.add_output("%s", m_id.c_str());
        return this;
    }
    if (strcasecmp(name, "is_type") == 0) {
        const char* type = call.get_argument(0);
        if (strcasecmp(type, get_object_type()) == 0) return this;
        call.add_error("Expecting object type %s, but object is of type %s", type, get_object_type());
        return nullptr;
    }
    if (strcasecmp(name, "context") == 0) {
        call.add_output("ID: %s\tNAME: %s\tTYPE: %s", m_id.c_str(), get_name().c_str(), get_object_type());
        return this;
    }
    if (strcasecmp(name, "set_id") == 0) {
        const char* new_id = call.get_argument(0);
        // Without a tracker no id can be checked for uniqueness: refused.
        if (tracker != nullptr && tracker->rename_object(m_id, new_id)) return this;
        call.add_error("Invalid object name: %s. must be in the format '&\\w+' ", new_id);
        return nullptr;
    }
    return nullptr;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT::process_cmd(const char* command, const char* arg0, const char* arg1,
                                                  const char* arg2) {
    DCALC_TOOL_COMMAND_CALL call(command, arg0, arg1, arg2);
    return process_cmd(call, nullptr);
}

bool DCALC_TOOL_OBJECT::declares_command(const std::string& name) const {
    return m_base_commands.get_command(name.c_str()) != nullptr ||
           m_derived_commands.get_command(name.c_str()) != nullptr;
}
