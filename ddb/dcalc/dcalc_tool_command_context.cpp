#include "ddb/dcalc/dcalc_tool_command_context.h"

#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

#include "ddb/dcalc/dcalc_msgs.h"
#include "ddb/dcalc/dcalc_timing_modules_cache.h"
#include "ddb/dcalc/dcalc_tool_command_table.h"
#include "ddb/dcalc/dcalc_tool_object.h"
#include "ddb/dcalc/dcalc_tool_object_tracker.h"
#include "ddb/dcalc/dcalc_tool_program_control.h"
#include "ddb/dcalc/dcalc_tool_reporting.h"
#include "ddb/dcalc/dcalc_tool_tcl_api.h"
#include "platform/fio/fio_open.h"
#include "platform/fio/fio_text_file.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_error_text_scope.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/mem/mem_initializer.h"

namespace {
constexpr const char* UNIT = "ddb/dcalc/dcalc_tool_command_context";

// Built when the library is loaded.
MEM_INITIALIZER s_mem_initializer("DCALC");

DCALC_TOOL_PROGRAM_CONTROL program_control;

DCALC_TOOL_COMMAND_ARG required(const char* name) { return DCALC_TOOL_COMMAND_ARG(name, nullptr, nullptr); }

[[noreturn]] void ie_on_error() {
    MSG_INTERNAL_ERROR::report("Command returned an error code. Turn ie_on_error off to prevent this IE", "DCALC", UNIT,
                               __LINE__);
}

void report_failure(const DCALC_TOOL_COMMAND_CALL& call) {
    call.print_output();
    std::printf("%s\n", call.get_errors().c_str());
    if (DCALC_TOOL_COMMAND_CONTEXT::s_m_ie_on_error) ie_on_error();
}

// How deep script and Tcl-file runs may nest. The tool language has no
// condition, so a script that runs itself (directly or through others) never
// ends by itself: it would nest until the stack overflows. Scripts written by
// hand nest a few levels; 64 leaves them ample room while the nested runs (a
// temporary context and a few frames each, and Tcl's own frames for a Tcl
// file) stay a small part of the stack and inside Tcl's own limit of nested
// evaluations (1000).
constexpr int k_max_run_depth = 64;
// The script and Tcl-file runs under way on this thread.
thread_local int s_run_depth = 0;
// The refusal of a run too deep while it travels out to the command that
// started the outermost run: a Tcl file on the way turns it into a Tcl
// error, and the run of that file raises it again.
thread_local std::string s_refused_run;

// A run refused at the nesting limit. It is a read error of the script, but
// unlike one it is not the failure of the innermost call alone: it ends
// every run it is nested in, up to the command that started the first.
class DCALC_RUN_TOO_DEEP : public MSG_READ_ERROR_EXCEPTION {
  public:
    using MSG_READ_ERROR_EXCEPTION::MSG_READ_ERROR_EXCEPTION;
};

// Counts one run of a script or Tcl file while it lasts; refuses the run
// past the limit (the error is posted once, where it is met).
class RUN_DEPTH {
  public:
    explicit RUN_DEPTH(const char* file_name) {
        if (s_run_depth >= k_max_run_depth) {
            MSG_POST* message =
                MSG_DCALC::E::SCRIPT_NESTED_TOO_DEEP(file_name == nullptr ? "" : file_name, s_run_depth);
            s_refused_run = message->get_user_text();
            msg_post(message, nullptr);
            throw DCALC_RUN_TOO_DEEP(s_refused_run);
        }
        ++s_run_depth;
    }
    ~RUN_DEPTH() {
        if (--s_run_depth == 0) s_refused_run.clear();
    }
    RUN_DEPTH(const RUN_DEPTH&) = delete;
    RUN_DEPTH& operator=(const RUN_DEPTH&) = delete;
};
}  // namespace

std::string DCALC_TOOL_COMMAND_CONTEXT::s_m_replay_log_file = "dcalc_tool_replay.do";
bool DCALC_TOOL_COMMAND_CONTEXT::s_m_ie_on_error = false;

DCALC_TOOL_PROGRAM_CONTROL& dcalc_tool_program_control() { return program_control; }

// ---------------------------------------------------------------- construction
DCALC_TOOL_COMMAND_CONTEXT::DCALC_TOOL_COMMAND_CONTEXT() {
    m_current_object = new DCALC_TOOL_OBJECT_DUMMY_OBJECT;
    m_owned_tracker = std::make_unique<DCALC_OBJECT_CONTEXT_TRACKER>(m_current_object);
    m_tracker = m_owned_tracker.get();
    add_command_options();
}

DCALC_TOOL_COMMAND_CONTEXT::DCALC_TOOL_COMMAND_CONTEXT(DCALC_OBJECT_CONTEXT_TRACKER* tracker) : m_tracker(tracker) {
    add_command_options();
}

DCALC_TOOL_COMMAND_CONTEXT::~DCALC_TOOL_COMMAND_CONTEXT() = default;

void DCALC_TOOL_COMMAND_CONTEXT::add_command_options() { command_table().declare(m_commands, true); }

bool DCALC_TOOL_COMMAND_CONTEXT::add_context(DCALC_TOOL_OBJECT* obj) {
    if (m_tracker == nullptr || !m_tracker->add(obj)) return false;
    m_current_object = obj;
    return true;
}

// ---------------------------------------------------------------- running
bool DCALC_TOOL_COMMAND_CONTEXT::is_exit_cmd(const DCALC_TOOL_COMMAND_CALL& call) {
    const char* name = call.m_name.c_str();
    return strcasecmp(name, "exit") == 0 || strcasecmp(name, "quit") == 0 || strcasecmp(name, "q") == 0;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_COMMAND_CONTEXT::execute() {
    DCALC_TOOL_OBJECT* current = m_tracker->current();
    m_exit_call = 0;
    for (std::size_t i = 0; i < m_command_calls.size(); ++i) {
        DCALC_TOOL_COMMAND_CALL& call = m_command_calls[i];
        if (is_exit_cmd(call)) {
            m_exit_call = i + 1;
            return nullptr;
        }
        DCALC_TOOL_OBJECT* result = nullptr;
        try {
            result = process_cmd(call, current);
        } catch (const VELMORA_EXCEPTION& e) {
            if (!e.get_error().is_a<PDB_ERRC>()) throw;
            msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
            if (s_m_ie_on_error) ie_on_error();
            if (call.m_success) MSG_INTERNAL_ERROR::report("new_context != NULL", "DCALC", UNIT, __LINE__);
        }
        // A call (or a nested run) may have appended to the queue: take the
        // call anew.
        DCALC_TOOL_COMMAND_CALL& done = m_command_calls[i];
        if (!done.m_success) {
            report_failure(done);
            note_failure(i < m_call_lines.size() ? m_call_lines[i] : 0, done.command_line() + "\n" + done.get_errors());
            continue;
        }
        if (result == nullptr) MSG_INTERNAL_ERROR::report("new_context != NULL", "DCALC", UNIT, __LINE__);
        if (done.m_output_file.empty()) done.print_output();
        current = result;
    }
    return current;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_COMMAND_CONTEXT::process_cmd(DCALC_TOOL_COMMAND_CALL& call, DCALC_TOOL_OBJECT* obj) {
    // One look at each model archive for the whole command (the commands a
    // script it runs gives are commands of their own).
    const DCALC_TIMING_MODULES_CACHE::COMMAND_SCOPE command;
    if (!m_commands.is_flow_control(call)) program_control.log_command(call);
    // A reader that gives up on a file posts why and returns false; the call
    // that then returns null carries that reason before its own line.
    const MSG_ERROR_TEXT_SCOPE posted;
    // A call that fails writes no output file (dump_to_file: only a call that
    // succeeded does), so a redirection of a refused call leaves its file.
    const auto returned_null = [&call, &posted](const std::string& why = {}) {
        if (call.m_success) {
            std::string reasons = why;
            for (const std::string& text : posted.texts()) reasons += (reasons.empty() ? "" : "\n") + text;
            call.add_error("%s\nError: command (%s) returned NULL\n", reasons.c_str(),
                           fio_text_excerpt(call.m_name).c_str());
        }
        return nullptr;
    };

    DCALC_TOOL_OBJECT* target = nullptr;
    if (!call.m_object_id.empty()) {
        target = m_tracker->get_object(call.m_object_id);
        if (target == nullptr) {
            call.add_error("%s", m_tracker->unknown_object(call.m_object_id).c_str());
            return nullptr;
        }
    } else {
        target = obj != nullptr ? obj : m_tracker->current();
        if (target == nullptr) return returned_null();
    }

    // The call's objects stay while it runs: a command it runs (a script's
    // -delete) refuses to delete them, and the innermost call, which may
    // delete its own, finds them alive until it returns.
    const std::shared_ptr<DCALC_TOOL_OBJECT> kept_target = target->weak_from_this().lock();
    const std::shared_ptr<DCALC_TOOL_OBJECT> kept_run_object =
        obj != nullptr ? obj->weak_from_this().lock() : std::shared_ptr<DCALC_TOOL_OBJECT>();
    const DCALC_OBJECT_CONTEXT_TRACKER::IN_USE in_use(*m_tracker, target, obj, call.m_name);

    DCALC_TOOL_OBJECT* const current_before = m_tracker->current();
    DCALC_TOOL_OBJECT* result = nullptr;
    try {
        if (m_commands.pre_process_cmd(call)) result = process_base_cmd(call, target);
        if (result == nullptr) result = target->process_cmd(call, m_tracker);
        // Only a command the target declares in neither of its databases is the
        // utility object's: a call that failed on the target's own command is
        // not run a second time as a global command.
        if (result == nullptr && !target->declares_command(call.m_name)) {
            result = m_util_object.process_cmd(call, m_tracker);
            if (result == &m_util_object) result = target;
        }
    } catch (const MSG_READ_ERROR_EXCEPTION& e) {
        // Too deep a nesting ends every run it is nested in: inside a run it
        // passes on, so that no script goes on with its next command.
        if (s_run_depth > 0 && dynamic_cast<const DCALC_RUN_TOO_DEEP*>(&e) != nullptr) throw;
        // A file the command read was refused: the reader posted why and kept
        // nothing of it. The call fails with that text; the session goes on
        // (unless ie_on_error asks for the internal error on any failure).
        if (s_m_ie_on_error) ie_on_error();
        call.add_error("%s", e.what());
        return nullptr;
    }
    // A name that no table declares: said with the object it was given to.
    if (result == nullptr && call.m_success && m_commands.get_command(call.m_name.c_str()) == nullptr &&
        !target->declares_command(call.m_name) && !m_util_object.declares_command(call.m_name)) {
        // The words as typed, their control bytes (a CR, an escape) shown.
        const std::string word = fio_text_excerpt(call.m_object_id + "-" + call.m_name);
        const std::string help = call.m_object_id.empty() ? "-help" : call.m_object_id + "-help";
        return returned_null("unknown command " + word + ": object " + target->get_id() + " (" +
                             target->get_object_type() + ") has no command " + fio_text_excerpt(call.m_name) +
                             " and it is no global command; " + help + " lists the commands (names are exact)");
    }
    if (result == nullptr) return returned_null();

    call.dump_to_file();
    // A result that was the current object before the call (an element
    // picked a second time) is answered by its id as well; one that a
    // command run by this call made current was answered then.
    if (call.m_success && result != target &&
        (m_tracker->add(result) || (result == current_before && call.num_output() == 0))) {
        if (call.num_output() != 0) MSG_INTERNAL_ERROR::report("cmd.num_output() == 0", "DCALC", UNIT, __LINE__);
        call.add_output("%s", result->get_id().c_str());
    }
    return result;
}

namespace {
using CONTEXT_TABLE = DCALC_TOOL_COMMAND_TABLE<DCALC_TOOL_COMMAND_CONTEXT, DCALC_TOOL_OBJECT*>;
}  // namespace

const DCALC_TOOL_COMMAND_LIST& DCALC_TOOL_COMMAND_CONTEXT::command_table() {
    using SELF = DCALC_TOOL_COMMAND_CONTEXT;
    using CALL = DCALC_TOOL_COMMAND_CALL;
    using RESULT = DCALC_TOOL_OBJECT*;
    static const CONTEXT_TABLE s_table(
        {
            {"prompt",
             "returns a prompt",
             {},
             [](SELF& self, CALL&, RESULT& obj) -> RESULT { return self.process_prompt(obj); }},
            {"script",
             "run a script file",
             {required("script_file")},
             [](SELF& self, CALL& call, RESULT& obj) -> RESULT {
                 if (call.num_arguments() != 1) {
                     call.add_error("command: -script requires 1 argument\n");
                     return nullptr;
                 }
                 return self.process_script(obj, call.get_argument(0), &call);
             }},
            {"help",
             "Query for help given the current object context. For more comprehensive usage of this "
             "tool use the -training command to run through some demos (this build has no -training command: "
             "README.md holds the worked examples, and -help <command> shows one command's arguments)",
             {DCALC_TOOL_COMMAND_ARG("command_name", "(OPTIONAL) specific command that you want more context on", "")},
             [](SELF& self, CALL& call, RESULT& obj) -> RESULT {
                 const char* command = call.get_argument(0);
                 if (command == nullptr || command[0] == '\0') {
                     self.print_full_help(obj);
                 } else {
                     const DCALC_TOOL_COMMAND_DB* tables[] = {&self.m_commands, &obj->get_base_commands(),
                                                              &obj->get_derived_commands(),
                                                              &self.m_util_object.get_derived_commands()};
                     bool found = false;
                     for (const DCALC_TOOL_COMMAND_DB* table : tables) {
                         if (table->get_command(command) == nullptr) continue;
                         // A global command is the utility object's: its
                         // help is shown when the object has none of the name.
                         if (table == tables[3] && found) continue;
                         table->print_help(command);
                         found = true;
                     }
                     if (!found) {
                         call.add_error(
                             "-help %s: there is no command %s, neither a flow-control or global command "
                             "nor one of object %s (%s); -help alone lists these commands, and "
                             "<object id>-help those of another object (names are exact)",
                             fio_text_excerpt(command).c_str(), fio_text_excerpt(command).c_str(),
                             obj->get_id().c_str(), obj->get_object_type());
                         return nullptr;
                     }
                 }
                 return obj;
             }},
            {"history",
             "print out all executable(non-flow) commands in this session",
             {},
             [](SELF&, CALL&, RESULT& obj) -> RESULT {
                 program_control.print_history();
                 return obj;
             }},
            // A run stops at an exit command before it is dispatched
            // (is_exit_cmd); one dispatched all the same (given from Tcl) is
            // refused, saying what it ends.
            {"exit",
             "exit prompt",
             {},
             [](SELF&, CALL& call, RESULT&) -> RESULT {
                 call.add_returned_null(
                     "exit ends the tool script or the prompt it is given in (dcalc_tool -script, dcalc_tool "
                     "-prompt), and the lines after it do not run; given from Tcl there is none to end: Tcl's own "
                     "exit ends the interpreter");
                 return nullptr;
             }},
            {"die",
             "force an IE",
             {},
             [](SELF&, CALL&, RESULT&) -> RESULT {
                 MSG_INTERNAL_ERROR::report("prompt terminated", "DCALC", UNIT, __LINE__);
             }},
            {"tcl_file",
             "process at tcl script file",
             {required("tcl_file")},
             [](SELF& self, CALL& call, RESULT& obj) -> RESULT {
                 std::string arguments;
                 for (std::size_t i = 1; i < call.m_arguments.size(); ++i) arguments += call.m_arguments[i] + " ";
                 const char* file = call.get_argument(0);
                 if (self.process_tcl_file(file, arguments.c_str())) return obj;
                 // The file's own error, which Tcl leaves as the result.
                 Tcl_Interp* interp = DCALC_TIMING_TCL_API::get_singleton().get_interp();
                 if (*file == '\0' || interp == nullptr) {
                     call.add_returned_null("tcl_file needs the name of a Tcl file to run");
                 } else {
                     call.add_returned_null("the Tcl file " + std::string(file) + " failed at its line " +
                                            std::to_string(Tcl_GetErrorLine(interp)) + ": " +
                                            Tcl_GetStringResult(interp));
                 }
                 return nullptr;
             },
             {"tcl_argument", DCALC_TOOL_ANY_MORE}},
            {"ie_on_error",
             "force script to ie if a command did not return successfully",
             {required("0/1")},
             [](SELF&, CALL& call, RESULT& obj) -> RESULT {
                 const char* value = call.get_argument(0);
                 for (const char* off : {"0", "false", "off"}) {
                     if (strcasecmp(value, off) == 0) {
                         s_m_ie_on_error = false;
                         return obj;
                     }
                 }
                 for (const char* on : {"1", "true", "on"}) {
                     if (strcasecmp(value, on) == 0) {
                         s_m_ie_on_error = true;
                         return obj;
                     }
                 }
                 return nullptr;
             }},
            {"set_replay_log",
             "sets the replay log script file. By default this is set to dcalc_tool_replay.do. if set "
             "to \"\" the replay log is effectively turned off",
             {required("log_file")},
             [](SELF&, CALL& call, RESULT& obj) -> RESULT {
                 // A file the log cannot be written to is refused, and the
                 // log in use stays.
                 const std::string file = call.get_argument(0);
                 std::string failure;
                 if (!file.empty() && !program_control.can_log_to(file, failure)) {
                     msg_read_failed(
                         "Cannot write " + file + ": " + failure + "; the replay log stays " +
                         (s_m_replay_log_file.empty() ? std::string("off") : "\"" + s_m_replay_log_file + "\""));
                 }
                 s_m_replay_log_file = file;
                 return obj;
             }},
            {"report",
             "Prints a report for the given tag.",
             {},
             [](SELF&, CALL& call, RESULT& obj) -> RESULT {
                 if (call.num_arguments() != 1) {
                     call.add_error(
                         "command: -report requires 1 argument, The tag to used to submit the messages. e.g. "
                         "PARASITICS \n");
                 } else {
                     DCALC_TOOL_REPORTING::get_instance().report_tag(call.get_argument(0));
                 }
                 return obj;
             },
             {"tag"}},
        },
        DCALC_TOOL_NAME_MATCH::ANY_CASE);
    return s_table;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_COMMAND_CONTEXT::process_base_cmd(DCALC_TOOL_COMMAND_CALL& call, DCALC_TOOL_OBJECT* obj) {
    const auto handler = static_cast<const CONTEXT_TABLE&>(command_table()).find(call.m_name);
    return handler != nullptr ? handler(*this, call, obj) : nullptr;
}

void DCALC_TOOL_COMMAND_CONTEXT::print_full_help(DCALC_TOOL_OBJECT* obj) const {
    std::printf("\t\t**Flow Control**\n");
    m_commands.print_help(nullptr);
    std::printf("\n\t\t**Global Scoped Functions**\n");
    m_util_object.get_derived_commands().print_help(nullptr);
    std::printf("\n\t\t**Base Object Members**\n");
    obj->get_base_commands().print_help(nullptr);
    std::printf("\n\t\t**Derived Object Members**\n");
    obj->get_derived_commands().print_help(nullptr);
}

void DCALC_TOOL_COMMAND_CONTEXT::note_failure(std::size_t line, const std::string& text) {
    // A line counts once however many of its commands failed.
    if (line != 0 && !m_failed_lines.insert(line).second) return;
    ++m_failures;
    if (m_failures == 1 || (line != 0 && line < m_first_failure_line)) {
        m_first_failure_line = line;
        m_first_failure = text;
    }
}

DCALC_TOOL_OBJECT* DCALC_TOOL_COMMAND_CONTEXT::process_script(DCALC_TOOL_OBJECT*, const char* file_name,
                                                              DCALC_TOOL_COMMAND_CALL* call) {
    const RUN_DEPTH depth(file_name);
    DCALC_TOOL_COMMAND_CONTEXT script(m_tracker);
    script.parse_script_file(file_name);
    DCALC_TOOL_OBJECT* result = script.execute();
    // A replay whose commands failed did not do what the script says: it
    // fails, naming the first failed line (the others were printed as they
    // failed).
    if (call != nullptr && script.m_failures != 0) {
        call->add_error("script %s failed: %d of its lines failed, the first at line %zu: %s",
                        file_name == nullptr ? "" : file_name, script.m_failures, script.m_first_failure_line,
                        script.m_first_failure.c_str());
        return nullptr;
    }
    // An exit command ends the script, and the script command with it: said
    // with the line, so that the failure does not read as an empty one.
    if (call != nullptr && result == nullptr && script.m_exit_call != 0) {
        const std::size_t index = script.m_exit_call - 1;
        const std::size_t line = index < script.m_call_lines.size() ? script.m_call_lines[index] : 0;
        call->add_returned_null(
            "script " + std::string(file_name == nullptr ? "" : file_name) + " ended at its exit command " +
            fio_text_excerpt(script.m_command_calls[index].command_line()) + " on line " + std::to_string(line) +
            ": an exit command ends the script it stands in, and the script's lines after it "
            "do not run");
    }
    return result;
}

bool DCALC_TOOL_COMMAND_CONTEXT::process_tcl_file(const char* file_name, const char* argument_text) {
    const RUN_DEPTH depth(file_name);
    // Tcl reads the file itself: what is no regular file (a FIFO would block
    // the read, a device never end it) or cannot be opened is refused first,
    // naming it. The empty name is the binding's own error.
    if (file_name != nullptr && file_name[0] != '\0') {
        std::string why;
        const int fd = fio_open_regular(file_name, &why);
        if (fd < 0) dcalc_open_failed(file_name, why);
        ::close(fd);
    }
    DCALC_TIMING_TCL_API& api = DCALC_TIMING_TCL_API::get_singleton();
    DCALC_TOOL_COMMAND_CONTEXT temporary(m_tracker);
    DCALC_TOOL_COMMAND_CONTEXT* const previous = api.get_command_context();
    api.set_command_context(&temporary);
    int code = TCL_ERROR;
    try {
        code = api.eval_script(file_name, argument_text);
    } catch (...) {
        api.set_command_context(previous);
        throw;
    }
    api.set_command_context(previous);
    if (!s_refused_run.empty()) throw DCALC_RUN_TOO_DEEP(s_refused_run);
    return code == TCL_OK;
}

DCALC_TOOL_OBJECT* DCALC_TOOL_COMMAND_CONTEXT::process_prompt(DCALC_TOOL_OBJECT* obj) {
    DCALC_TOOL_OBJECT* last = obj;
    std::string line;
    // The end of standard input (or a read failure) ends the prompt as an
    // exit command does.
    while (std::getline(std::cin, line)) {
        DCALC_TOOL_COMMAND_CONTEXT temporary(m_tracker);
        temporary.parse_input_line(line);
        DCALC_TOOL_OBJECT* result = temporary.execute();
        // A line may have deleted the last object: the prompt then ends on
        // the tracker's current one.
        if (result == nullptr) return m_tracker->holds(last) ? last : m_tracker->current();
        last = result;
    }
    return m_tracker->holds(last) ? last : m_tracker->current();
}
