// The argument tables of the Tcl package ::velmora::asmdbg: the argument
// names of its three commands, one argument table and one command definition
// per command, the translators from a typed word to an argument value (exact
// names, then the shortened help words) and one parsing entry per command.
// The engine behind them is the Tcl layer's (platform/tcl/atcl_args_table.h);
// this unit holds only the package's data.
//
// Arguments: 0 is no argument (also the answer for an unknown word), 1 to 3
// are "h", "help" and "long_help" (every command accepts them and their
// shortened forms "he", "hel", "l" ... "long_hel"), 4 and 5 label the
// positional arguments (never accepted as option names, nor shortened), and
// KDBG_AUTO_ARG_END (6) answers every lookup of a missing or empty word.
//
//     ATCL_ARGS args;
//     bool stop = false;
//     int const status = kdbg_init_dump_ffit(&args, &stop, argc, argv);
//     if (status != TCL_OK || stop) return status;
//     char const* const file = args.get_one_arg_pos_option(0);
#pragma once

#include <tcl.h>

#include "platform/tcl/atcl_args_table.h"

enum KDBG_AUTO_ARGUMENT_ENUM : int {
    KDBG_AUTO_ARG_NONE = 0,
    KDBG_AUTO_ARG_H = 1,
    KDBG_AUTO_ARG_HELP = 2,
    KDBG_AUTO_ARG_LONG_HELP = 3,
    KDBG_AUTO_ARG_FILE_NAME = 4,           // "file name", positional of asmdbg_dump_ffit
    KDBG_AUTO_ARG_FLOW_NAME_AND_ARGS = 5,  // "flow name then arguments", of asmdbg_run_flow
    KDBG_AUTO_ARG_END = 6
};

// Command indexes of the manager.
enum KDBG_AUTO_COMMAND_ENUM : int {
    KDBG_AUTO_CMD_DUMP_FFIT = 0,
    KDBG_AUTO_CMD_RUN_FLOW = 1,
    KDBG_AUTO_CMD_INITIALIZE_DEBUG_ENV = 2,
    KDBG_AUTO_CMD_COUNT = 3
};

// Names of the package.
inline constexpr char const* KDBG_AUTO_SHORT_PKG_ASMDBG = "asmdbg";
inline constexpr char const* KDBG_AUTO_LONG_PKG_ASMDBG = "::velmora::asmdbg";

// Error texts of the package.
inline constexpr char const* KDBG_AUTO_ASMDBG_ERROR_NO_OPEN_PROJECT_EXISTS =
    "ERROR: You must open a project before you can use this command.";
inline constexpr char const* KDBG_AUTO_ASMDBG_ERROR_FAIL_TO_INIT_DEBUG_ENV =
    "ERROR: Unable to initialize asm debug environment.";
inline constexpr char const* KDBG_AUTO_ASMDBG_ERROR_CANNOT_FIND_DEFAULT_REVISION =
    "ERROR: Unable to find active revision. Specify an active revision name using \"set_current_revision "
    "<revision name>\".";

extern ATCL_AUTO_PACKAGE const kdbg_auto_package;

// The package's singletons, by the names its generated code gives them.
using KDBG_AUTO_TRANSLATOR = ATCL_AUTO_TRANSLATOR<kdbg_auto_package>;
using KDBG_AUTO_DUMP_FFIT_TRANSLATOR = ATCL_AUTO_COMMAND_TRANSLATOR<kdbg_auto_package, KDBG_AUTO_CMD_DUMP_FFIT>;
using KDBG_AUTO_RUN_FLOW_TRANSLATOR = ATCL_AUTO_COMMAND_TRANSLATOR<kdbg_auto_package, KDBG_AUTO_CMD_RUN_FLOW>;
using KDBG_AUTO_INITIALIZE_DEBUG_ENV_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<kdbg_auto_package, KDBG_AUTO_CMD_INITIALIZE_DEBUG_ENV>;
using KDBG_AUTO_MANAGER = ATCL_AUTO_MANAGER<kdbg_auto_package>;

// Argument and command tables.
extern ATCL_ARG_DEFINITION const kdbg_auto_dump_ffit_args_def[];
extern ATCL_ARG_DEFINITION const kdbg_auto_run_flow_args_def[];
extern ATCL_ARG_DEFINITION const kdbg_auto_initialize_debug_env_args_def[];
extern ATCL_CMD_DEFINITION const kdbg_auto_dump_ffit_cmd_def;
extern ATCL_CMD_DEFINITION const kdbg_auto_run_flow_cmd_def;
extern ATCL_CMD_DEFINITION const kdbg_auto_initialize_debug_env_cmd_def;

// The name of values 1 to 5; any other value is the internal error
// "The calling function has passed an illegal KDBG_AUTO_ARGUMENT_ENUM".
char const* kdbg_auto_get_string_by_argument_enum(int argument);
// The value whose name equals `name` exactly; 6 for a null or empty name, 0 for none.
int kdbg_auto_get_argument_enum_by_string(char const* name);
bool kdbg_auto_exists_argument_enum_by_string(char const* name);

// A command's translation of a typed word (without its dash).
int kdbg_auto_get_dump_ffit_argument_enum_by_string(char const* name);
int kdbg_auto_get_run_flow_argument_enum_by_string(char const* name);
int kdbg_auto_get_initialize_debug_env_argument_enum_by_string(char const* name);

// Parsing entries: a null `args` is the internal error "args != 0".
int kdbg_init_dump_ffit(ATCL_ARGS* args, bool* stop, int argc, char const** argv);
int kdbg_init_run_flow(ATCL_ARGS* args, bool* stop, int argc, char const** argv);
int kdbg_init_initialize_debug_env(ATCL_ARGS* args, bool* stop, int argc, char const** argv);
