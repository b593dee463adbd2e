// The commands a tool object (or the command context) accepts: a command
// database (DCALC_TOOL_COMMAND_DB) of declared commands (DCALC_TOOL_COMMAND),
// each with an ordered list of declared arguments (DCALC_TOOL_COMMAND_ARG).
//
// An argument has a name, a help text, an optional default and an optional
// list of valid values; one declared without a default (null) is required,
// one with a default (the empty one too) is filled in when missing. Before a
// command runs, its database checks the call against the declaration
// (`pre_process_cmd`): defaults are filled in, missing required arguments and
// values outside a valid list become errors on the call, defaults used become
// warnings. A call that carries more positional arguments than the command
// reads (its declared ones and the further ones it names, `m_more`) fails,
// saying how many it takes and which words were left over, so that no word
// a user gives is dropped. Nothing here runs a command: after a successful check the
// owner's command table (dcalc_tool_command_table.h), which declared the
// command, runs its handler.
//
//     DCALC_TOOL_COMMAND_DB db;
//     DCALC_TOOL_COMMAND_ARG mode("mode", "min or max", "max");
//     mode.add_argv("min");
//     mode.add_argv("max");
//     db.add_command("report", "prints a report", DCALC_TOOL_COMMAND_ARG("file", nullptr, nullptr), mode);
//     if (db.pre_process_cmd(call)) run(call);  // false without a message for an unknown name
//
// Names are exact and case-sensitive. Malformed declarations (a null argument
// name, a duplicate command, an unknown command or argument position) are
// internal errors.
#pragma once

#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_tool_fwd.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_hash_set_lite.h"

class DCALC_TOOL_COMMAND_ARG {
  public:
    // `name` must not be null; null `help` is empty; null `default_value` makes
    // the argument required.
    DCALC_TOOL_COMMAND_ARG(const char* name, const char* help, const char* default_value);

    // Adds a valid value (listed again when repeated, accepted once).
    void add_argv(const char* value);
    // Verifies and completes this argument on the call; the call's success flag.
    bool pre_process_cmd(DCALC_TOOL_COMMAND_CALL& call) const;

    int m_index = -1;
    std::string m_name;
    std::string m_help;
    std::string m_default;
    KTL_HASH_SET_LITE<std::string> m_valid_set;
    std::vector<std::string> m_valid_values;
    bool m_required = true;
};

// The last name of DCALC_TOOL_COMMAND::m_more of a command that reads any
// number of further arguments.
inline constexpr const char* DCALC_TOOL_ANY_MORE = "...";

// What command `command` says of the options of another timer among
// `arguments` (read_lib -min and -max), or "" when they hold none.
const char* dcalc_tool_another_timers_words(const std::string& command, const std::vector<std::string>& arguments);

class DCALC_TOOL_COMMAND {
  public:
    DCALC_TOOL_COMMAND() = default;
    DCALC_TOOL_COMMAND(const char* name, const char* help);

    void add_argument(DCALC_TOOL_COMMAND_ARG arg);
    const DCALC_TOOL_COMMAND_ARG& get_arg(int arg_i) const;
    // Replaces the default text; a required argument stays required.
    void set_default_argv(int arg_i, const char* value);
    void add_argv(int arg_i, const std::vector<std::string>& values);
    // Replaces the valid values.
    void set_argv(int arg_i, const std::vector<std::string>& values);
    void print_help() const;
    bool pre_process_cmd(DCALC_TOOL_COMMAND_CALL& call) const;

    std::vector<DCALC_TOOL_COMMAND_ARG> m_args;
    // The positional arguments the command reads after its declared ones,
    // by name, without checks or defaults of the database (the command reads
    // them itself); a last name DCALC_TOOL_ANY_MORE lets any number more
    // through.
    std::vector<std::string> m_more;
    std::string m_name;
    std::string m_help;
    bool m_is_flow_control = false;

  private:
    void check_index(int arg_i) const;
    // False, with the error on the call, for arguments past those it reads.
    bool check_count(DCALC_TOOL_COMMAND_CALL& call) const;
};

class DCALC_TOOL_COMMAND_DB {
  public:
    DCALC_TOOL_COMMAND_DB() = default;
    ~DCALC_TOOL_COMMAND_DB();
    DCALC_TOOL_COMMAND_DB(const DCALC_TOOL_COMMAND_DB&) = delete;
    DCALC_TOOL_COMMAND_DB& operator=(const DCALC_TOOL_COMMAND_DB&) = delete;

    DCALC_TOOL_COMMAND* create_command(const char* command_name, const char* help);
    // A command and its arguments, the first written at position 0.
    template <typename... ARGS>
    DCALC_TOOL_COMMAND* add_command(const char* command_name, const char* help, DCALC_TOOL_COMMAND_ARG arg0,
                                    ARGS... args) {
        static_assert(sizeof...(ARGS) < 8, "a command is declared with one to eight arguments");
        DCALC_TOOL_COMMAND* command = create_command(command_name, help);
        command->add_argument(std::move(arg0));
        (command->add_argument(std::move(args)), ...);
        return command;
    }
    DCALC_TOOL_COMMAND* flow_control(const char* command_name, const char* help);
    DCALC_TOOL_COMMAND* flow_control(const char* command_name, const char* help, DCALC_TOOL_COMMAND_ARG arg);
    void add_argument(const char* command_name, DCALC_TOOL_COMMAND_ARG arg);
    void set_default_argv(const char* command_name, int arg_i, const char* value);
    // Replaces the valid values of one argument with `values` sorted.
    void set_valid_args(const char* command_name, int arg_i, const std::vector<std::string>& values);

    const DCALC_TOOL_COMMAND* get_command(const char* command_name) const;
    bool is_flow_control(const DCALC_TOOL_COMMAND_CALL& call) const;
    // False, with no message, when no command carries the call's name.
    bool pre_process_cmd(DCALC_TOOL_COMMAND_CALL& call) const;
    // One command's help; with a null name every command in name order, each
    // with its arguments and its help.
    void print_help(const char* command_name) const;

  private:
    DCALC_TOOL_COMMAND* find(const char* command_name) const;

    KTL_HASH_LITE<std::string, DCALC_TOOL_COMMAND*> m_commands;
    std::vector<DCALC_TOOL_COMMAND*> m_command_order;
};
