#include "ddb/dcalc/dcalc_tool_object_util.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_object_collection.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("DCALC");

DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }

// The lines of the file as outputs, split at line breaks: a final line break
// gives one more, empty output, and so does an empty file.
DCALC_TOOL_OBJECT* read_file(DCALC_TOOL_OBJECT* self, DCALC_TOOL_COMMAND_CALL& call) {
    const char* file_name = call.get_argument(0);
    std::ifstream in(file_name, std::ios::binary);
    if (!in) {
        call.add_error("can't open file: %s", file_name);
        return nullptr;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::size_t begin = 0;
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
        call.m_outputs.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    call.m_outputs.push_back(text.substr(begin));
    return self;
}
}  // namespace

void DCALC_TOOL_OBJECT_UTIL::add_derived_command_options() {
    m_derived_commands.add_command("msg", "print a message to stdout", required("message"));
    m_derived_commands.add_command(
        "echo", "essentially the same as msg, however the output is not sent to stdout, but to the output stream",
        required("messages"));
    m_derived_commands.create_command("parent", "return the previous object registered in the stack");
    m_derived_commands.create_command("top", "returns the top object in the stack");
    m_derived_commands.create_command("stack", "print the current contents of the stack");
    m_derived_commands.create_command("dump_objects", "prints the a descriptive list of objects loaded in memory");
    m_derived_commands.create_command("get_objects", "return all objects available in memory");
    m_derived_commands.add_command("get_object",
                                   "get a particular object from the command context and set it as the current context",
                                   required("object_id"));
    m_derived_commands.add_command("delete",
                                   "Delete a dcalc_netlist object (note you deleting the object currently in context "
                                   "could have unwanted effects)",
                                   required("object_name"));
    m_derived_commands.add_command("create_db", "create database from text (format {key=value}{...)",
                                   required("db_file"));
    m_derived_commands.add_command("parse_lib", "create database from liberty formated file", required("lib_file"));
    m_derived_commands.add_command("read_file", "returns the contents of the file specified", required("file_name"));
    m_derived_commands.add_command("cat", "returns the contents of the file specified (identical to read_file)",
                                   required("file_name"));
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_UTIL::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                               DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    const std::string& name = call.m_name;
    if (name == "msg") {
        std::printf("MSG:");
        for (const std::string& arg : call.m_arguments) std::printf(" %s", arg.c_str());
        std::printf("\n");
        return this;
    }
    if (name == "echo") {
        call.add_output(call.m_arguments);
        return this;
    }
    if (name == "create_db" || name == "parse_lib") {
        auto db = std::make_unique<DCALC_LIBERTY_DB_MGR>();
        const char* file = call.get_argument(0);
        const bool parsed =
            name == "create_db" ? db->parse_file(file) : DCALC_LIBERTY_PARSER().parse_lib_file(*db, file, false);
        if (!parsed) return nullptr;
        return new DCALC_TOOL_OBJECT_LIBERTY_DB(db.release());
    }
    if (name == "read_file" || name == "cat") return read_file(this, call);
    // The rest work on the tracker; a command run from code has none.
    if (tracker == nullptr) return nullptr;
    if (name == "parent") return tracker->parent();
    if (name == "top") return tracker->reset();
    if (name == "stack") {
        tracker->print_stack();
        return this;
    }
    if (name == "dump_objects") {
        std::vector<std::string> ids;
        tracker->get_objects(ids);
        for (const std::string& id : ids) {
            const DCALC_TOOL_OBJECT* obj = tracker->get_object(id);
            call.add_output("\tID::%s\tTYPE::%s\tNAME::%s", id.c_str(), obj->get_object_type(),
                            obj->get_name().c_str());
        }
        return this;
    }
    if (name == "get_objects") {
        call.m_outputs.clear();
        tracker->get_objects(call.m_outputs);
        return this;
    }
    if (name == "get_object") return tracker->get_object(call.get_argument(0));
    if (name == "delete") {
        if (!tracker->delete_object(call.get_argument(0))) {
            call.add_error("Object %s does not exists", call.get_argument(0));
            return nullptr;
        }
        return tracker->current();
    }
    return nullptr;
}
