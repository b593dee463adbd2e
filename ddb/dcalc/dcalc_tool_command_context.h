// DCALC_TOOL_COMMAND_CONTEXT: the interpreter of the delay-calculation tool's
// command language.
//
// Language. A line is a sequence of words separated by blanks (spaces, tabs
// and the other white space of a text file; a line's final CR, as CRLF line
// ends leave it, belongs to no word); double quotes group a word, and "#"
// outside them starts a comment. Between double quotes "#" is an escape
// ("##", "#"", "#n" and "#r" for "#", the quote, a newline and a carriage
// return; "#." marks an argument, empty or one that begins as a command word
// does), so that the replay log writes every argument as a word that reads
// back as it; a backslash is an ordinary character. A UTF-8
// byte-order mark before a script's first line is no part of it. A word beginning "-" is a
// command on the object the run has reached ("-get_pins"); a word "&<id>-<cmd>"
// addresses the object with that id; every other word is an argument of the
// latest command (">file" and ">>file" name the call's output file).
//
//     -create_db lib.txt            # returns a new object, which becomes current
//     -dump_to_file out.txt         # runs on that object
//     &0-name >>names.txt           # runs on the root object "TOP", output appended to names.txt
//
// Running. The parser queues one DCALC_TOOL_COMMAND_CALL per command word;
// `execute` runs the queue. Each call goes, in order, to the context's own
// commands (prompt, script, help, history, exit, die, tcl_file, ie_on_error,
// set_replay_log, report), to the target object's commands, and, when the
// target declares no command of that name, to the embedded utility object,
// whose commands are the tool's global ones. The object a command returns
// becomes the object of the next one; a failed call prints its errors and
// leaves the object unchanged (with `ie_on_error` on it ends the process).
// Every call but the context commands is logged to the history and the
// replay log before it runs (dcalc_tool_program_control.h).
//
// Contexts. A context made with the default constructor owns a tracker rooted
// at a "TOP" object; scripts, Tcl files and prompt lines run in temporary
// contexts that share the caller's tracker, so they see the same objects.
// `s_m_replay_log_file` and `s_m_ie_on_error` are process-wide.
//
// Scripts. A script file is parsed whole before any of its calls runs; one
// that cannot be read to its end (missing, a folder, a FIFO, a device, a line
// longer than 1 MiB) queues nothing and is the read error naming the file
// and the line (MSG_DCALC READ_FAILED, thrown), which fails the command that
// ran it. A script's failed commands are counted by line (two failed
// commands of one line count once). A Tcl file (read by Tcl itself) that is no regular file or cannot
// be opened is refused the same way before Tcl sees it. Script and Tcl-file runs nest at most 64 deep: the run past that (a
// script that runs itself) is refused with SCRIPT_NESTED_TOO_DEEP, naming the
// file and the depth, and the command that started the outermost run fails
// with it; no script on the way runs another command.
//
// One thread at a time uses a context; nothing is locked.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_command_call.h"
#include "ddb/dcalc/dcalc_tool_command_db.h"
#include "ddb/dcalc/dcalc_tool_fwd.h"
#include "ddb/dcalc/dcalc_tool_object_util.h"

class DCALC_TOOL_COMMAND_CONTEXT {
  public:
    // A context with its own tracker rooted at a new "TOP" object.
    DCALC_TOOL_COMMAND_CONTEXT();
    // A context that shares the tracker (which it leaves alone when destroyed).
    explicit DCALC_TOOL_COMMAND_CONTEXT(DCALC_OBJECT_CONTEXT_TRACKER* tracker);
    ~DCALC_TOOL_COMMAND_CONTEXT();
    DCALC_TOOL_COMMAND_CONTEXT(const DCALC_TOOL_COMMAND_CONTEXT&) = delete;
    DCALC_TOOL_COMMAND_CONTEXT& operator=(const DCALC_TOOL_COMMAND_CONTEXT&) = delete;

    void add_command_options();
    // The context commands, one row each (dcalc_tool_command_table.h).
    static const DCALC_TOOL_COMMAND_LIST& command_table();
    bool add_context(DCALC_TOOL_OBJECT* obj);

    // ---- parsing (dcalc_tool_command_parser.cpp)
    void add_argument(const char* word, DCALC_TOOL_COMMAND_CALL& call);
    bool create_command(const char* word, DCALC_TOOL_COMMAND_CALL& call);
    bool add_command(const char* word);
    bool parse_input_string(const char* word);
    bool parse_input_line(std::string line);
    bool parse_script_file(const char* file_name);
    bool parse_command_line(int argc, const char* const* argv);
    bool parse_tcl_command(int argc, const char* const* argv, DCALC_TOOL_COMMAND_CALL& call);

    // ---- running
    static bool is_exit_cmd(const DCALC_TOOL_COMMAND_CALL& call);
    DCALC_TOOL_OBJECT* execute();
    DCALC_TOOL_OBJECT* process_cmd(DCALC_TOOL_COMMAND_CALL& call, DCALC_TOOL_OBJECT* obj);
    DCALC_TOOL_OBJECT* process_base_cmd(DCALC_TOOL_COMMAND_CALL& call, DCALC_TOOL_OBJECT* obj);
    // With a call, a script any of whose lines failed (a command, or a line
    // that is no command) fails it: the error names how many failed and the
    // first by its line, its command and its errors; the result is then null.
    DCALC_TOOL_OBJECT* process_script(DCALC_TOOL_OBJECT* obj, const char* file_name,
                                      DCALC_TOOL_COMMAND_CALL* call = nullptr);
    bool process_tcl_file(const char* file_name, const char* argument_text);
    DCALC_TOOL_OBJECT* process_prompt(DCALC_TOOL_OBJECT* obj);

    DCALC_OBJECT_CONTEXT_TRACKER* get_tracker() const { return m_tracker; }
    const std::vector<DCALC_TOOL_COMMAND_CALL>& get_command_calls() const { return m_command_calls; }

    static std::string s_m_replay_log_file;
    static bool s_m_ie_on_error;

  private:
    void print_full_help(DCALC_TOOL_OBJECT* obj) const;
    // Why a word is no command word, for the call or the script that gave it.
    std::string command_word_problem(const char* word) const;
    // A word taken as an argument of the last queued call (dropped after a
    // refused command word).
    void take_argument(const char* word);
    // Counts a failed line of the run once (line 0: not from a file, each
    // counted) and keeps the text of the first by line.
    void note_failure(std::size_t line, const std::string& text);

    DCALC_TOOL_COMMAND_DB m_commands;
    std::vector<DCALC_TOOL_COMMAND_CALL> m_command_calls;
    DCALC_OBJECT_CONTEXT_TRACKER* m_tracker = nullptr;
    std::unique_ptr<DCALC_OBJECT_CONTEXT_TRACKER> m_owned_tracker;
    DCALC_TOOL_OBJECT* m_current_object = nullptr;
    DCALC_TOOL_OBJECT_UTIL m_util_object;
    // Set by a rejected command word: the arguments that follow it are
    // dropped until the next command word is accepted, so that they do not
    // attach to the call before it.
    bool m_dropping_arguments = false;
    // The line of the script file being parsed (0 outside one), the line of
    // each queued call, and the failed lines of the run.
    std::size_t m_line = 0;
    std::vector<std::size_t> m_call_lines;
    // One more than the index of the exit command that stopped the run, else 0.
    std::size_t m_exit_call = 0;
    int m_failures = 0;
    std::set<std::size_t> m_failed_lines;
    std::size_t m_first_failure_line = 0;
    std::string m_first_failure;
};
