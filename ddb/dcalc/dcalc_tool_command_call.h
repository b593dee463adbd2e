// DCALC_TOOL_COMMAND_CALL: one call of a command of the delay-calculation
// tool language, and the only result channel of a command.
//
// A call carries the command name, the argument words, the id of the object
// it addresses ("&3"; empty for the current object) and an optional output
// file. Argument checks and the command record errors (which mark the call
// failed for good), warnings and output lines on it; the command context
// prints them, writes them to the output file (only for a call that
// succeeded: a failed call leaves the file as it was) and hands them to Tcl.
//
//     DCALC_TOOL_COMMAND_CALL call("get_pins", "a", ">pins.txt");  // one argument, output file pins.txt
//     call.add_error("argument: %s is not optional", "pin");       // call.m_success is now false
//     std::string report = call.get_errors();   // "command: get_pins had 1 errors\nError 1: ...\n"
//
// Words are added as on a command line: a word beginning with ">" names the
// output file (">>" appends to it), and any word after a named output file is
// an error on the call. Recorded texts are formatted printf-style and cut to
// 4999 characters.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "ddb/dcalc/dcalc_tool_fwd.h"
#include "ktl/ktl_hash_set_lite.h"

// Whether the tool language reads `word` as a command word: "-<command>", or
// "&<id>-<command>" (a word beginning "&" that holds a "-"). The parser and
// the replay log's quoting (command_line) go by it.
bool dcalc_tool_is_command_word(std::string_view word);

class DCALC_TOOL_COMMAND_CALL {
  public:
    // The command name, then up to five argument words (null words skipped).
    explicit DCALC_TOOL_COMMAND_CALL(const char* name = nullptr, const char* arg0 = nullptr, const char* arg1 = nullptr,
                                     const char* arg2 = nullptr, const char* arg3 = nullptr,
                                     const char* arg4 = nullptr);

    // Adds one command-line word (see the overview); null is ignored.
    void add_argument(const char* text);
    // Stores `text` at `position`, padding with empty arguments; null does nothing.
    void set_argument(int position, const char* text);
    // The argument at `position`, or null past the last one.
    const char* get_argument(int position) const;
    int num_arguments() const { return static_cast<int>(m_arguments.size()); }

    // Whether the argument at `position` is one of the values; otherwise an error
    // listing them.
    bool verify_arg(int position, const KTL_HASH_SET_LITE<std::string>& values);
    bool verify_arg(int position, const std::vector<std::string>& values);

    void add_error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void add_warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void add_output(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void add_output(const std::vector<std::string>& lines);
    // The error of a command that returned no object, "\nError: command
    // (<name>) returned NULL\n", followed by why in words.
    void add_returned_null(const std::string& why);
    int num_output() const { return static_cast<int>(m_outputs.size()); }

    // "command: <name> had <n> errors\n" and one "Error <k>: <text>\n" per error.
    std::string get_errors() const;
    // The warnings ("[WARNING] %s\n") and then the outputs, on standard output.
    void print_output() const;
    // The call as a command line: "#" for a failed call, then "<id>-<name>" and
    // the arguments. The stream form (the replay log) writes each argument
    // so that the parser reads it back as that one argument (between double
    // quotes with escapes when it holds a blank, a quote or a "#", is empty
    // or begins as a command word does); the standard-output form (the history) indents with a tab and writes the
    // arguments as they are.
    void echo_command(std::FILE* stream) const;
    void echo_command() const;
    // The command line of the stream form, without the "#" of a failed call.
    std::string command_line() const;
    // Writes the outputs to the output file when the call succeeded; false
    // without one, for a failed call (the file stays as it was) or when it
    // cannot be opened or written (an error on the call).
    bool dump_to_file();

    std::string m_name;
    std::vector<std::string> m_arguments;
    std::vector<std::string> m_errors;
    std::vector<std::string> m_warnings;
    std::vector<std::string> m_outputs;
    std::string m_object_id;
    std::string m_output_file;
    bool m_append = false;
    bool m_success = true;
};
