#include "ddb/dcalc/dcalc_tool_object_util.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_tool_object_collection.h"
#include "ddb/dcalc/dcalc_tool_object_netlist_mgr.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "platform/dev/dstr.h"
#include "platform/fio/fio_file_system.h"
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

// The names of the directory entries that match the filter ("*" without one).
DCALC_TOOL_OBJECT* list_files(DCALC_TOOL_OBJECT* self, DCALC_TOOL_COMMAND_CALL& call) {
    const char* filter = call.num_arguments() == 0 ? "*" : call.get_argument(0);
    FIO_FIND_DATA found;
    for (bool more = FIO_FILE_SYSTEM::findfirst(filter, found); more; more = FIO_FILE_SYSTEM::findnext(found))
        call.m_outputs.push_back(found.m_name);
    return self;
}

DCALC_TOOL_OBJECT* change_directory(DCALC_TOOL_OBJECT* self, DCALC_TOOL_COMMAND_CALL& call) {
    const char* directory = call.get_argument(0);
    if (!FIO_FILE_SYSTEM::change_directory(directory)) {
        call.add_error("%s : The system cannot find the path specified.", directory);
        return nullptr;
    }
    return self;
}

DCALC_TOOL_OBJECT* make_directory(DCALC_TOOL_OBJECT* self, DCALC_TOOL_COMMAND_CALL& call) {
    const char* directory = call.get_argument(0);
    if (!FIO_FILE_SYSTEM::create_directory(directory)) {
        call.add_error("%s : Unable to create directory", directory);
        return nullptr;
    }
    return self;
}

// The command line is the arguments joined by single blanks, handed to the
// command processor as typed: running it is the command's purpose. The
// output is the raw status that system() returns.
DCALC_TOOL_OBJECT* run_system(DCALC_TOOL_OBJECT* self, DCALC_TOOL_COMMAND_CALL& call) {
    std::string command_line = call.m_arguments.empty() ? std::string() : call.m_arguments.front();
    for (std::size_t i = 1; i < call.m_arguments.size(); ++i) command_line += " " + call.m_arguments[i];
    std::fflush(stdout);
    call.add_output("%d", std::system(command_line.c_str()));
    return self;
}

// The names of the device families a timing manager can serve: the family
// numbers 0 to 73 whose names the timing database maps to a family.
std::vector<std::string> timing_manager_families() {
    std::vector<std::string> names;
    for (int i = 0; i < 74; ++i) {
        const char* name = dstr_get_debug_string(static_cast<DEV_FAMILY_ENUM>(i));
        if (DCALC_TIMING_DATABASE::get_family_enum(name) != DEV_FAMILY_INVALID) names.emplace_back(name);
    }
    return names;
}
}  // namespace

void DCALC_TOOL_OBJECT_UTIL::add_derived_command_options() {
    m_derived_commands.add_command("msg", "print a message to stdout", required("message"));
    m_derived_commands.add_command(
        "echo", "essentially the same as msg, however the output is not sent to stdout, but to the output stream",
        required("messages"));
    m_derived_commands.add_command("ls", "returns the list of files given the path filter",
                                   DCALC_TOOL_COMMAND_ARG("filter", "path filter (default is *)", "*"));
    m_derived_commands.create_command("pwd", "returns the current directory");
    m_derived_commands.add_command("cd", "changes the current directory", required("directory"));
    m_derived_commands.add_command("mcd", "create and changes the current directory", required("directory"));
    m_derived_commands.add_command("mkdir", "create new directory", required("directory"));
    m_derived_commands.add_command("rmdir", "remove directory", required("directory"));
    m_derived_commands.add_command("mv", "move file", required("source"), required("destination"));
    m_derived_commands.add_command("rm", "delete file", required("file"));
    m_derived_commands.add_command("system", "executes a system command. returns the system output code",
                                   required("system_command"));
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
    m_derived_commands.add_command("create_timing_manager", "create a netlist manager for a particular target family",
                                   required("target_family_name"));
    m_derived_commands.set_valid_args("create_timing_manager", 0, timing_manager_families());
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
    if (name == "ls") return list_files(this, call);
    if (name == "pwd") {
        call.m_outputs.push_back(FIO_FILE_SYSTEM::current_directory());
        return this;
    }
    if (name == "cd") return change_directory(this, call);
    if (name == "mcd") return make_directory(this, call) == nullptr ? nullptr : change_directory(this, call);
    if (name == "mkdir") return make_directory(this, call);
    if (name == "rmdir") {
        // Recursive: the root, the current directory, the ones above it and
        // symbolic links are refused (FIO_FILE_SYSTEM::remove_directory_tree).
        if (!FIO_FILE_SYSTEM::remove_directory_tree(call.get_argument(0))) {
            call.add_error("%s : Unable to delete directory", call.get_argument(0));
            return nullptr;
        }
        return this;
    }
    if (name == "mv") {
        if (!FIO_FILE_SYSTEM::move(call.get_argument(0), call.get_argument(1))) {
            call.add_error("could not move %s to %s", call.get_argument(0), call.get_argument(1));
            return nullptr;
        }
        return this;
    }
    if (name == "rm") {
        if (!FIO_FILE_SYSTEM::remove(call.get_argument(0))) {
            call.add_error("could not delete file: %s", call.get_argument(0));
            return nullptr;
        }
        return this;
    }
    if (name == "system") return run_system(this, call);
    if (name == "create_timing_manager") {
        const DEV_FAMILY_ENUM family = DCALC_TIMING_DATABASE::get_family_enum(call.get_argument(0));
        if (family == DEV_FAMILY_INVALID) return nullptr;
        return new DCALC_TOOL_OBJECT_NETLIST_MANAGER(family);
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
