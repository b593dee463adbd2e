#include "ddb/dcalc/dcalc_tool_object_util.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_liberty_parser.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_table.h"
#include "ddb/dcalc/dcalc_timing_database.h"
#include "ddb/dcalc/dcalc_tool_object_collection.h"
#include "ddb/dcalc/dcalc_tool_object_netlist_mgr.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "platform/dev/dstr.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_open.h"
#include "platform/fio/fio_text_file.h"
#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("DCALC");

DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }

// The lines of the file as outputs, split at line breaks: a final line break
// gives one more, empty output, and so does an empty file.
DCALC_TOOL_OBJECT* read_file(DCALC_TOOL_OBJECT* self, DCALC_TOOL_COMMAND_CALL& call) {
    const char* file_name = call.get_argument(0);
    // Only a regular file is read, as the design readers read: a FIFO
    // without a writer would block the read, a device never end it.
    std::string why;
    std::FILE* in = fio_fopen_regular(file_name, &why);
    if (in == nullptr) {
        call.add_error("can't open file: %s: %s", file_name, why.c_str());
        return nullptr;
    }
    std::string text;
    char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) != 0;) text.append(chunk, got);
    const int error = std::ferror(in) != 0 ? errno : 0;
    std::fclose(in);
    if (error != 0) {
        call.add_error("can't read file: %s: %s", file_name, std::strerror(error));
        return nullptr;
    }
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

namespace {
using UTIL_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_OBJECT_UTIL, DCALC_OBJECT_CONTEXT_TRACKER*>;

// The Liberty-database object of a text database (create_db) or of a
// Liberty file (parse_lib); no object when the file is refused.
DCALC_TOOL_OBJECT* new_liberty_db(DCALC_TOOL_COMMAND_CALL& call, bool liberty) {
    auto db = std::make_unique<DCALC_LIBERTY_DB_MGR>();
    const char* file = call.get_argument(0);
    const bool parsed = liberty ? DCALC_LIBERTY_PARSER().parse_lib_file(*db, file, false) : db->parse_file(file);
    if (!parsed) {
        // A file the reader could not open is said with the system's reason.
        std::string why;
        if (const int fd = fio_open_regular(file, &why); fd >= 0) {
            ::close(fd);
            why = "its text is no stored database text";
        }
        if (call.m_success) call.add_returned_null("Could not open file: " + std::string(file) + ": " + why);
        return nullptr;
    }
    return new DCALC_TOOL_OBJECT_LIBERTY_DB(db.release());
}
}  // namespace

const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_OBJECT_UTIL::command_table() {
    using SELF = DCALC_TOOL_OBJECT_UTIL;
    using CALL = DCALC_TOOL_COMMAND_CALL;
    using TRACKER = DCALC_OBJECT_CONTEXT_TRACKER*;
    using RESULT = DCALC_TOOL_OBJECT*;
    // The tracker's commands; a command run from code has no tracker and
    // gets no object.
    static const UTIL_TABLE s_table({
        {"msg",
         "print a message to stdout",
         {required("message")},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             std::printf("MSG:");
             for (const std::string& arg : call.m_arguments) std::printf(" %s", arg.c_str());
             std::printf("\n");
             return &self;
         },
         {"message", DCALC_TOOL_ANY_MORE}},
        {"echo",
         "essentially the same as msg, however the output is not sent to stdout, but to the output stream",
         {required("messages")},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             call.add_output(call.m_arguments);
             return &self;
         },
         {"messages", DCALC_TOOL_ANY_MORE}},
        {"ls",
         "returns the list of files given the path filter",
         {DCALC_TOOL_COMMAND_ARG("filter", "path filter (default is *)", "*")},
         [](SELF& self, CALL& call, TRACKER&) { return list_files(&self, call); }},
        {"pwd",
         "returns the current directory",
         {},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             call.m_outputs.push_back(FIO_FILE_SYSTEM::current_directory());
             return &self;
         }},
        {"cd",
         "changes the current directory",
         {required("directory")},
         [](SELF& self, CALL& call, TRACKER&) { return change_directory(&self, call); }},
        {"mcd",
         "create and changes the current directory",
         {required("directory")},
         [](SELF& self, CALL& call, TRACKER&) {
             return make_directory(&self, call) == nullptr ? nullptr : change_directory(&self, call);
         }},
        {"mkdir",
         "create new directory",
         {required("directory")},
         [](SELF& self, CALL& call, TRACKER&) { return make_directory(&self, call); }},
        {"rmdir",
         "remove directory",
         {required("directory")},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             // Recursive: the root, the current directory, the ones above it and
             // symbolic links are refused (FIO_FILE_SYSTEM::remove_directory_tree).
             if (!FIO_FILE_SYSTEM::remove_directory_tree(call.get_argument(0))) {
                 call.add_error("%s : Unable to delete directory", call.get_argument(0));
                 return nullptr;
             }
             return &self;
         }},
        {"mv",
         "move file",
         {required("source"), required("destination")},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             if (!FIO_FILE_SYSTEM::move(call.get_argument(0), call.get_argument(1))) {
                 call.add_error("could not move %s to %s", call.get_argument(0), call.get_argument(1));
                 return nullptr;
             }
             return &self;
         }},
        {"rm",
         "delete file",
         {required("file")},
         [](SELF& self, CALL& call, TRACKER&) -> RESULT {
             if (!FIO_FILE_SYSTEM::remove(call.get_argument(0))) {
                 call.add_error("could not delete file: %s", call.get_argument(0));
                 return nullptr;
             }
             return &self;
         }},
        {"system",
         "executes a system command. returns the system output code",
         {required("system_command")},
         [](SELF& self, CALL& call, TRACKER&) { return run_system(&self, call); },
         {"system_command", DCALC_TOOL_ANY_MORE}},
        {"parent",
         "return the previous object registered in the stack",
         {},
         [](SELF&, CALL&, TRACKER& tracker) -> RESULT { return tracker != nullptr ? tracker->parent() : nullptr; }},
        {"top",
         "returns the top object in the stack",
         {},
         [](SELF&, CALL&, TRACKER& tracker) -> RESULT { return tracker != nullptr ? tracker->reset() : nullptr; }},
        {"stack",
         "print the current contents of the stack",
         {},
         [](SELF& self, CALL&, TRACKER& tracker) -> RESULT {
             if (tracker == nullptr) return nullptr;
             tracker->print_stack();
             return &self;
         }},
        {"dump_objects",
         "prints the a descriptive list of objects loaded in memory",
         {},
         [](SELF& self, CALL& call, TRACKER& tracker) -> RESULT {
             if (tracker == nullptr) return nullptr;
             std::vector<std::string> ids;
             tracker->get_objects(ids);
             for (const std::string& id : ids) {
                 const DCALC_TOOL_OBJECT* obj = tracker->get_object(id);
                 call.add_output("\tID::%s\tTYPE::%s\tNAME::%s", id.c_str(), obj->get_object_type(),
                                 obj->get_name().c_str());
             }
             return &self;
         }},
        {"get_objects",
         "return all objects available in memory",
         {},
         [](SELF& self, CALL& call, TRACKER& tracker) -> RESULT {
             if (tracker == nullptr) return nullptr;
             call.m_outputs.clear();
             tracker->get_objects(call.m_outputs);
             return &self;
         }},
        {"get_object",
         "get a particular object from the command context and set it as the current context",
         {required("object_id")},
         [](SELF&, CALL& call, TRACKER& tracker) -> RESULT {
             if (tracker == nullptr) return nullptr;
             DCALC_TOOL_OBJECT* object = tracker->get_object(call.get_argument(0));
             if (object == nullptr) call.add_returned_null(tracker->unknown_object(call.get_argument(0)));
             return object;
         }},
        {"delete",
         "Delete a dcalc_netlist object (note you deleting the object currently in context could have unwanted "
         "effects)",
         {required("object_name")},
         [](SELF&, CALL& call, TRACKER& tracker) -> RESULT {
             if (tracker == nullptr) return nullptr;
             if (const std::string refusal = tracker->deletion_refusal(call.get_argument(0)); !refusal.empty()) {
                 call.add_error("%s", refusal.c_str());
                 return nullptr;
             }
             if (!tracker->delete_object(call.get_argument(0))) {
                 call.add_error("Object %s does not exist", fio_text_excerpt(call.get_argument(0)).c_str());
                 return nullptr;
             }
             return tracker->current();
         }},
        {"create_timing_manager",
         "create a netlist manager for a particular target family",
         {required("target_family_name")},
         [](SELF&, CALL& call, TRACKER&) -> RESULT {
             const DEV_FAMILY_ENUM family = DCALC_TIMING_DATABASE::get_family_enum(call.get_argument(0));
             if (family == DEV_FAMILY_INVALID) return nullptr;
             return new DCALC_TOOL_OBJECT_NETLIST_MANAGER(family);
         }},
        {"create_db",
         "create database from text (format {key=value}{...)",
         {required("db_file")},
         [](SELF&, CALL& call, TRACKER&) { return new_liberty_db(call, false); }},
        {"parse_lib",
         "create database from liberty formated file",
         {required("lib_file")},
         [](SELF&, CALL& call, TRACKER&) { return new_liberty_db(call, true); }},
        {"read_file",
         "returns the contents of the file specified",
         {required("file_name")},
         [](SELF& self, CALL& call, TRACKER&) { return read_file(&self, call); }},
        {"cat",
         "returns the contents of the file specified (identical to read_file)",
         {required("file_name")},
         [](SELF& self, CALL& call, TRACKER&) { return read_file(&self, call); }},
    });
    return s_table;
}

void DCALC_TOOL_OBJECT_UTIL::add_derived_command_options() {
    command_table().declare(m_derived_commands);
    m_derived_commands.set_valid_args("create_timing_manager", 0, timing_manager_families());
}

DCALC_TOOL_OBJECT* DCALC_TOOL_OBJECT_UTIL::process_derived_cmd(DCALC_TOOL_COMMAND_CALL& call,
                                                               DCALC_OBJECT_CONTEXT_TRACKER* tracker) {
    const auto handler = static_cast<const UTIL_TABLE&>(command_table()).find(call.m_name);
    return handler != nullptr ? handler(*this, call, tracker) : nullptr;
}
