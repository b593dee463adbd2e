// Command definitions and parsed arguments of the Tcl layer.
//
// Model
// -----
// - Every package numbers the argument names of all its commands in one
//   enumeration: 0 is "no argument", 1 to 3 are "h", "help" and "long_help"
//   (accepted by every command), the package's own names follow, and the
//   last value answers a lookup of a missing or empty name. A named option is
//   written with a leading dash ("-revision"); a positional argument has a
//   descriptive label instead (".kmsg", "file name").
// - ATCL_ARG_DEFINITION is one argument of a command (a table closed by an
//   all-zero record); ATCL_CMD_DEFINITION is one command: package short name,
//   command name, the package's value-to-name function, the command's
//   name-to-value function (exact names and unique prefixes), and the
//   argument table. Both are constant data of the generated
//   `<module>_tcl_args_auto` units (see atcl_args_table.h).
// - ATCL_CMD is built once per command from its definition and kept by the
//   package's manager. ATCL_ARGS holds one call's parsed arguments.
//
// Parsing (ATCL_ARGS::process_tcl_command_arguments), word by word after the
// command name:
// - A word that begins with "-", is longer than that and is not a number is an
//   option: its name (without the dash) goes through the command's
//   name-to-value function. Help (1 to 3) sets the command's usage as the
//   result, sets the stop flag and answers 0: the command must then end
//   without doing its work. A switch is marked given; an option with one
//   value takes the next word, whatever it is.
// - Any other word fills the next positional argument in table order. A
//   positional argument of value count 5 takes this word and every word after
//   it (a flow name and its arguments), dashes included.
// - Errors (result 1, the text in the interpreter's result): an unknown or
//   ambiguous option, an option without its value, a value option given
//   twice, a surplus word, a missing required option or positional argument.
//
//     ATCL_ARGS args;
//     bool stop = false;
//     int status = katm_init_read_message_file(&args, &stop, argc, argv);
//     if (status != TCL_OK || stop) return status;
//     bool count_only = args.get_no_arg_option(KATM_AUTO_ARG_GET_MESSAGE_COUNT);
//     char const* types = args.get_one_arg_option(KATM_AUTO_ARG_TYPES);  // null: not given
//     char const* file = args.get_one_arg_pos_option(0);
#pragma once

#include <tcl.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/tcl/atcl_fwd.h"

// Value counts of ATCL_ARG_DEFINITION.
constexpr std::int32_t ATCL_ARG_NO_VALUE = 0;   // a switch
constexpr std::int32_t ATCL_ARG_ONE_VALUE = 1;  // an option or positional with one value
constexpr std::int32_t ATCL_ARG_REST = 5;       // positional: this word and all that follow

// One argument of a command. Layout: eight 32-bit words (value, count, the two
// flags in one word with positional in bit 0 and optional in bit 8, then
// zeros), the record of every generated table.
struct ATCL_ARG_DEFINITION {
    std::int32_t m_argument = 0;
    std::int32_t m_value_count = 0;
    bool m_positional = false;
    bool m_optional = false;
    void const* m_reserved_1 = nullptr;
    void const* m_reserved_2 = nullptr;

    constexpr ATCL_ARG_DEFINITION() = default;
    constexpr ATCL_ARG_DEFINITION(std::int32_t argument, std::int32_t value_count, bool positional, bool optional,
                                  void const* reserved_1 = nullptr, void const* reserved_2 = nullptr)
        : m_argument(argument),
          m_value_count(value_count),
          m_positional(positional),
          m_optional(optional),
          m_reserved_1(reserved_1),
          m_reserved_2(reserved_2) {}
};
static_assert(sizeof(ATCL_ARG_DEFINITION) == 32, "generated argument tables are eight 32-bit words per record");

using ATCL_ENUM_TO_STRING_FN = char const* (*)(int);
using ATCL_STRING_TO_ENUM_FN = int (*)(char const*);

// One command: nine pointer-sized fields, the reserved ones null.
struct ATCL_CMD_DEFINITION {
    char const* m_package;                                 // short name: "database_manager"
    char const* m_command;                                 // "read_message_file"
    ATCL_ENUM_TO_STRING_FN m_get_string_by_argument_enum;  // the package's value -> name
    ATCL_STRING_TO_ENUM_FN m_get_argument_enum_by_string;  // the command's name -> value
    void const* m_reserved_1;
    void const* m_reserved_2;
    ATCL_ARG_DEFINITION const* m_args;  // closed by an all-zero record
    void const* m_reserved_3;
    void const* m_reserved_4;
};

// How much -h, -help and -long_help show.
enum ATCL_HELP_LEVEL : int { ATCL_HELP_SHORT = 1, ATCL_HELP = 2, ATCL_HELP_LONG = 3 };

// A command built from its definition (checked here: the names and value
// counts of its arguments).
class ATCL_CMD {
  public:
    struct ARGUMENT {
        int m_argument;
        int m_value_count;
        bool m_positional;
        bool m_optional;
        std::string m_name;  // option name or positional label
    };

    explicit ATCL_CMD(ATCL_CMD_DEFINITION const* definition);
    ~ATCL_CMD();
    ATCL_CMD(ATCL_CMD const&) = delete;
    ATCL_CMD& operator=(ATCL_CMD const&) = delete;

    ATCL_CMD_DEFINITION const* get_definition() const { return m_definition; }
    char const* get_package_name() const { return m_definition->m_package; }
    char const* get_command_name() const { return m_definition->m_command; }
    std::vector<ARGUMENT> const& get_arguments() const { return m_arguments; }
    // The argument of value `argument`, or null.
    ARGUMENT const* find_argument(int argument) const;
    // The value of an option name through the command's translator (0 unknown).
    int translate(char const* name) const;
    // The option names (help words included) that begin with `prefix`.
    std::vector<std::string> get_option_names_with_prefix(std::string const& prefix) const;
    // The usage text shown for -h, -help or -long_help.
    std::string get_usage(ATCL_HELP_LEVEL level) const;

    // The command built for a package's command, or null (for `help`).
    static ATCL_CMD const* find(std::string const& package, std::string const& command);

  private:
    ATCL_CMD_DEFINITION const* m_definition;
    std::vector<ARGUMENT> m_arguments;
};

// One call's parsed arguments. Values are copies (and, for object words,
// counted references), valid for the life of the ATCL_ARGS.
class ATCL_ARGS {
  public:
    ATCL_ARGS();
    ~ATCL_ARGS();
    ATCL_ARGS(ATCL_ARGS const&) = delete;
    ATCL_ARGS& operator=(ATCL_ARGS const&) = delete;

    // Parses the words (argv[0] is the command name). Answers TCL_OK or
    // TCL_ERROR; sets *stop when the call was answered here (help).
    int process_tcl_command_arguments(ATCL_CMD const* cmd, bool* stop, int argc, char const** argv);
    int process_tcl_command_arguments(ATCL_CMD const* cmd, bool* stop, int argc, Tcl_Obj* const* objv);

    // Whether the switch of value `argument` was given.
    bool get_no_arg_option(int argument) const;
    // The value of an option, null when it was not given.
    char const* get_one_arg_option(int argument) const;
    // The same as a Tcl object (owned by this ATCL_ARGS), null when not given.
    Tcl_Obj* get_tcl_obj_one_arg_option(int argument) const;
    // The value of the positional argument of `index` (0 = first positional
    // of the table); for an argument of value count 5 its first word. Null
    // when not given.
    char const* get_one_arg_pos_option(int index) const;
    // Every positional word, in order (for a value-count-5 argument: the flow
    // name, then its arguments).
    std::vector<std::string> get_mult_arg_pos_option() const;
    // Whether the argument of value `argument` (option or positional) was given.
    bool is_option_specified_by_user(int argument) const;

  private:
    struct VALUE {
        std::string m_text;
        mutable Tcl_Obj* m_obj = nullptr;  // counted reference, made on demand
    };
    template <typename WORDS>
    int parse(ATCL_CMD const* cmd, bool* stop, int argc, WORDS const& words);
    void clear();
    VALUE* add_value(std::vector<VALUE>& list, char const* text, Tcl_Obj* obj);

    std::map<int, bool> m_switches;
    std::map<int, VALUE> m_options;
    std::vector<std::vector<VALUE>> m_positionals;  // per positional argument, in table order
    std::vector<int> m_positional_arguments;        // their values
};
