// The argument tables of the Tcl package ::velmora::database_manager: the
// argument names of its four commands, one argument table and one command
// definition per command, the translators from a typed word to an argument
// value (exact names, then unique prefixes) and one parsing entry per
// command. The engine behind them is the Tcl layer's (platform/tcl/atcl_args_table.h);
// this unit holds only the package's data.
//
// Arguments: 0 is no argument (also the answer for an unknown or ambiguous
// word), 1 to 3 are "h", "help" and "long_help" (every command accepts them),
// the package's names follow in byte order, and KATM_AUTO_ARG_END (12)
// answers every lookup of a missing or empty word. Positional arguments carry
// a label (".kmsg", "project") that is never accepted as an option name.
//
// A command procedure parses its words first and does its work only when the
// status is 0 and the stop flag is clear (help was not asked for):
//
//     ATCL_ARGS args;
//     bool stop = false;
//     int const status = katm_init_read_message_file(&args, &stop, argc, argv);
//     if (status != TCL_OK || stop) return status;
//     char const* const types = args.get_one_arg_option(KATM_AUTO_ARG_TYPES);   // null: not given
#pragma once

#include <tcl.h>

#include "platform/tcl/atcl_args_table.h"

enum KATM_AUTO_ARGUMENT_ENUM : int {
    KATM_AUTO_ARG_NONE = 0,
    KATM_AUTO_ARG_H = 1,
    KATM_AUTO_ARG_HELP = 2,
    KATM_AUTO_ARG_LONG_HELP = 3,
    KATM_AUTO_ARG_DB_INFO = 4,  // ".db_info", positional of is_database_compatible
    KATM_AUTO_ARG_KMSG = 5,     // ".kmsg", positional of read_message_file
    KATM_AUTO_ARG_DISABLE_ALL_BANNERS = 6,
    KATM_AUTO_ARG_GET_MESSAGE_COUNT = 7,
    KATM_AUTO_ARG_HELP_IDS = 8,
    KATM_AUTO_ARG_PROJECT = 9,  // "project", positional of check_netlist_for_import_database
    KATM_AUTO_ARG_REVISION = 10,
    KATM_AUTO_ARG_TYPES = 11,
    KATM_AUTO_ARG_END = 12
};

// Command indexes of the manager.
enum KATM_AUTO_COMMAND_ENUM : int {
    KATM_AUTO_CMD_UPDATE_MIF = 0,
    KATM_AUTO_CMD_CHECK_NETLIST_FOR_IMPORT_DATABASE = 1,
    KATM_AUTO_CMD_IS_DATABASE_COMPATIBLE = 2,
    KATM_AUTO_CMD_READ_MESSAGE_FILE = 3,
    KATM_AUTO_CMD_COUNT = 4
};

// Names of the package.
inline constexpr char const* KATM_AUTO_SHORT_PKG_DBM = "database_manager";
inline constexpr char const* KATM_AUTO_LONG_PKG_DBM = "::velmora::database_manager";

// Error texts of the package (formats of atcl_error_msg_impl, one %s each).
inline constexpr char const* KATM_AUTO_DBM_ERROR_KMSG_READ_FAILED =
    "ERROR: The .kmsg file doesn't exist, isn't readable, or contains an incompatible format: %s. Specify a legal "
    ".kmsg file.";
inline constexpr char const* KATM_AUTO_DBM_ERROR_ILLEGAL_MESSAGE_TYPE =
    "ERROR: Illegal message type: %s. Specify \"info\", \"extra_info\", \"warning\", \"critical_warning\", or "
    "\"error\".";

extern ATCL_AUTO_PACKAGE const katm_auto_package;

// The package's singletons, by the names its generated code gives them.
using KATM_AUTO_TRANSLATOR = ATCL_AUTO_TRANSLATOR<katm_auto_package>;
using KATM_AUTO_UPDATE_MIF_TRANSLATOR = ATCL_AUTO_COMMAND_TRANSLATOR<katm_auto_package, KATM_AUTO_CMD_UPDATE_MIF>;
using KATM_AUTO_CHECK_NETLIST_FOR_IMPORT_DATABASE_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<katm_auto_package, KATM_AUTO_CMD_CHECK_NETLIST_FOR_IMPORT_DATABASE>;
using KATM_AUTO_IS_DATABASE_COMPATIBLE_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<katm_auto_package, KATM_AUTO_CMD_IS_DATABASE_COMPATIBLE>;
using KATM_AUTO_READ_MESSAGE_FILE_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<katm_auto_package, KATM_AUTO_CMD_READ_MESSAGE_FILE>;
using KATM_AUTO_MANAGER = ATCL_AUTO_MANAGER<katm_auto_package>;

// Argument and command tables.
extern ATCL_ARG_DEFINITION const katm_auto_update_mif_args_def[];
extern ATCL_ARG_DEFINITION const katm_auto_check_netlist_for_import_database_args_def[];
extern ATCL_ARG_DEFINITION const katm_auto_is_database_compatible_args_def[];
extern ATCL_ARG_DEFINITION const katm_auto_read_message_file_args_def[];
extern ATCL_CMD_DEFINITION const katm_auto_update_mif_cmd_def;
extern ATCL_CMD_DEFINITION const katm_auto_check_netlist_for_import_database_cmd_def;
extern ATCL_CMD_DEFINITION const katm_auto_is_database_compatible_cmd_def;
extern ATCL_CMD_DEFINITION const katm_auto_read_message_file_cmd_def;

// The name of values 1 to 11; any other value is an internal error.
char const* katm_auto_get_string_by_argument_enum(int argument);
// The value whose name equals `name` exactly; 12 for a null or empty name, 0 for none.
int katm_auto_get_argument_enum_by_string(char const* name);
bool katm_auto_exists_argument_enum_by_string(char const* name);

// A command's translation of a typed word (without its dash).
int katm_auto_get_update_mif_argument_enum_by_string(char const* name);
int katm_auto_get_check_netlist_for_import_database_argument_enum_by_string(char const* name);
int katm_auto_get_is_database_compatible_argument_enum_by_string(char const* name);
int katm_auto_get_read_message_file_argument_enum_by_string(char const* name);

// Parsing entries: a null `args` is an internal error.
int katm_init_update_mif(ATCL_ARGS* args, bool* stop, int argc, char const** argv);
int katm_init_check_netlist_for_import_database(ATCL_ARGS* args, bool* stop, int argc, char const** argv);
int katm_init_is_database_compatible(ATCL_ARGS* args, bool* stop, int argc, char const** argv);
int katm_init_read_message_file(ATCL_ARGS* args, bool* stop, int argc, char const** argv);
