// The argument tables of the Tcl package ::velmora::cdb_re_routing: the
// option names of its eight commands, one argument table and one command
// definition per command, the translators from a typed word to an option
// value (exact names, then unique prefixes), one parsing entry per command,
// the package's error texts, and the package's registration with the Tcl
// layer. The table engine is the Tcl layer's (platform/tcl/atcl_args_table.h);
// this unit holds the package's data. For the library's own units and tests:
// scripts reach the package only through its commands.
//
// Options: 0 is no option (also the answer for an unknown or ambiguous
// word), 1 to 3 are "h", "help" and "long_help" (every command accepts them),
// the package's names follow in byte order, and CDB_RE_AUTO_ARGUMENT_END (10)
// answers every lookup of a missing or empty word. A command accepts the full
// name of one of its own options or of a help option, and any abbreviation
// that only one of its options (help options included) begins with; the full
// name of another command's option counts only as such an abbreviation
// ("node" is node_list for insert_routing, nothing for get_routing_sinks).
//
// A command procedure parses its words first and does its work only when the
// status is 0 and the stop flag is clear (help was not asked for):
//
//     ATCL_ARGS args;
//     bool stop = false;
//     int const status = cdb_re_init_get_routing_fanin(&args, &stop, objc, objv);
//     if (status != TCL_OK || stop) return status;
//     bool const by_id = args.get_no_arg_option(CDB_RE_AUTO_ARGUMENT_GID);
//     char const* const node = args.get_one_arg_option(CDB_RE_AUTO_ARGUMENT_NODE);
//
// Registration: Tcl runs Cdb_re_routing_Init on `load {} Cdb_re_routing` (the
// library declares the static package at load unless the Tcl layer loads
// packages dynamically) or on `load librouting_netlist.so Cdb_re_routing`.
#pragma once

#include <tcl.h>

#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_args_table.h"

enum CDB_RE_AUTO_ARGUMENT_ENUM : int {
    CDB_RE_AUTO_ARGUMENT_NONE = 0,
    CDB_RE_AUTO_ARGUMENT_H = 1,
    CDB_RE_AUTO_ARGUMENT_HELP = 2,
    CDB_RE_AUTO_ARGUMENT_LONG_HELP = 3,
    CDB_RE_AUTO_ARGUMENT_ALLOW_DANGLING_SINK = 4,
    CDB_RE_AUTO_ARGUMENT_FROM = 5,
    CDB_RE_AUTO_ARGUMENT_GID = 6,
    CDB_RE_AUTO_ARGUMENT_NODE = 7,
    CDB_RE_AUTO_ARGUMENT_NODE_LIST = 8,
    CDB_RE_AUTO_ARGUMENT_TO = 9,
    CDB_RE_AUTO_ARGUMENT_END = 10
};

// Command indexes of the manager.
enum CDB_RE_AUTO_COMMAND_ENUM : int {
    CDB_RE_AUTO_CMD_INITIALIZE_ROUTING_MODIFICATIONS = 0,
    CDB_RE_AUTO_CMD_FINALIZE_ROUTING_MODIFICATIONS = 1,
    CDB_RE_AUTO_CMD_REMOVE_ROUTING = 2,
    CDB_RE_AUTO_CMD_INSERT_ROUTING = 3,
    CDB_RE_AUTO_CMD_GET_ROUTING_SOURCES = 4,
    CDB_RE_AUTO_CMD_GET_ROUTING_SINKS = 5,
    CDB_RE_AUTO_CMD_GET_ROUTING_FANIN = 6,
    CDB_RE_AUTO_CMD_GET_ROUTING_FANOUT = 7,
    CDB_RE_AUTO_CMD_COUNT = 8
};

// Option names.
inline constexpr char const* CDB_RE_AUTO_ARG_ALLOW_DANGLING_SINK = "allow_dangling_sink";
inline constexpr char const* CDB_RE_AUTO_ARG_FROM = "from";
inline constexpr char const* CDB_RE_AUTO_ARG_GID = "gid";
inline constexpr char const* CDB_RE_AUTO_ARG_NODE = "node";
inline constexpr char const* CDB_RE_AUTO_ARG_NODE_LIST = "node_list";
inline constexpr char const* CDB_RE_AUTO_ARG_TO = "to";

// Names of the package.
inline constexpr char const* CDB_RE_AUTO_SHORT_PKG_CDB_RE_ROUTING = "cdb_re_routing";
inline constexpr char const* CDB_RE_AUTO_LONG_PKG_CDB_RE_ROUTING = "::velmora::cdb_re_routing";

// Error texts of the package (formats of atcl_error_msg_impl; each %s takes
// one text named where the command reports it).
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_ALREADY_INITIALIZED =
    "ERROR: Routing modifications have already been initialized";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_DEVICE_NOT_LOADED = "ERROR: The device is not loaded";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_DISCONNECTED_ROUTING_ELEMENTS =
    "ERROR: Routing element %s is not connected to %s on the device";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_DESTINATION_NODE =
    "ERROR: Destination node (last node in node_list) %s cannot have any routing fanin";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE =
    "ERROR: Net or routing element \"%s\" does not exist in the routing";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_NODE_LIST =
    "ERROR: A list of strings is expected with at least 2 elements";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_INVALID_ROUTING_NODE =
    "ERROR: Routing element \"%s\" does not exist in the device";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_MISMATCHED_SOURCE_NODE =
    "ERROR: Expected first node in node_list to be %s, which is the only driver of %s (last node in node_list), "
    "but got %s";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_MISSING_FROM_OR_TO_ARGUMENT =
    "ERROR: Must specify at least one of -from or -to";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_MISSING_PATH = "ERROR: There is no routing from %s to %s";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_NOT_INITIALIZED =
    "ERROR: initialize_routing_modifications has not been called yet or it has already been finalized";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_NOT_SISO_PATH =
    "ERROR: The routing path from %s to %s is not a single-in-single-out routing path";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_ROUTING_ALREADY_EXISTS =
    "ERROR: Routing element %s is already used";
inline constexpr char const* CDB_RE_AUTO_CDB_RE_ROUTING_ERROR_ROUTING_MODIFICATION_NOT_SUPPORTED =
    "ERROR: The current flow does not support routing modifications";

extern ATCL_AUTO_PACKAGE const cdb_re_auto_package;

// The package's singletons, by the names its generated code gives them.
using CDB_RE_AUTO_TRANSLATOR = ATCL_AUTO_TRANSLATOR<cdb_re_auto_package>;
using CDB_RE_AUTO_INITIALIZE_ROUTING_MODIFICATIONS_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<cdb_re_auto_package, CDB_RE_AUTO_CMD_INITIALIZE_ROUTING_MODIFICATIONS>;
using CDB_RE_AUTO_FINALIZE_ROUTING_MODIFICATIONS_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<cdb_re_auto_package, CDB_RE_AUTO_CMD_FINALIZE_ROUTING_MODIFICATIONS>;
using CDB_RE_AUTO_REMOVE_ROUTING_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<cdb_re_auto_package, CDB_RE_AUTO_CMD_REMOVE_ROUTING>;
using CDB_RE_AUTO_INSERT_ROUTING_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<cdb_re_auto_package, CDB_RE_AUTO_CMD_INSERT_ROUTING>;
using CDB_RE_AUTO_GET_ROUTING_SOURCES_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<cdb_re_auto_package, CDB_RE_AUTO_CMD_GET_ROUTING_SOURCES>;
using CDB_RE_AUTO_GET_ROUTING_SINKS_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<cdb_re_auto_package, CDB_RE_AUTO_CMD_GET_ROUTING_SINKS>;
using CDB_RE_AUTO_GET_ROUTING_FANIN_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<cdb_re_auto_package, CDB_RE_AUTO_CMD_GET_ROUTING_FANIN>;
using CDB_RE_AUTO_GET_ROUTING_FANOUT_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<cdb_re_auto_package, CDB_RE_AUTO_CMD_GET_ROUTING_FANOUT>;
using CDB_RE_AUTO_MANAGER = ATCL_AUTO_MANAGER<cdb_re_auto_package>;

// Argument and command tables.
extern ATCL_ARG_DEFINITION const cdb_re_auto_initialize_routing_modifications_args_def[];
extern ATCL_ARG_DEFINITION const cdb_re_auto_finalize_routing_modifications_args_def[];
extern ATCL_ARG_DEFINITION const cdb_re_auto_remove_routing_args_def[];
extern ATCL_ARG_DEFINITION const cdb_re_auto_insert_routing_args_def[];
extern ATCL_ARG_DEFINITION const cdb_re_auto_get_routing_sources_args_def[];
extern ATCL_ARG_DEFINITION const cdb_re_auto_get_routing_sinks_args_def[];
extern ATCL_ARG_DEFINITION const cdb_re_auto_get_routing_fanin_args_def[];
extern ATCL_ARG_DEFINITION const cdb_re_auto_get_routing_fanout_args_def[];
extern ATCL_CMD_DEFINITION const cdb_re_auto_initialize_routing_modifications_cmd_def;
extern ATCL_CMD_DEFINITION const cdb_re_auto_finalize_routing_modifications_cmd_def;
extern ATCL_CMD_DEFINITION const cdb_re_auto_remove_routing_cmd_def;
extern ATCL_CMD_DEFINITION const cdb_re_auto_insert_routing_cmd_def;
extern ATCL_CMD_DEFINITION const cdb_re_auto_get_routing_sources_cmd_def;
extern ATCL_CMD_DEFINITION const cdb_re_auto_get_routing_sinks_cmd_def;
extern ATCL_CMD_DEFINITION const cdb_re_auto_get_routing_fanin_cmd_def;
extern ATCL_CMD_DEFINITION const cdb_re_auto_get_routing_fanout_cmd_def;

// The name of values 1 to 9; any other value is the internal error "The
// calling function has passed an illegal CDB_RE_AUTO_ARGUMENT_ENUM".
char const* cdb_re_auto_get_string_by_argument_enum(int argument);
// The value whose name equals `name` exactly; 10 for a null or empty name, 0 for none.
int cdb_re_auto_get_argument_enum_by_string(char const* name);
// Whether `name` is exactly one of the option names.
bool cdb_re_auto_exists_argument_enum_by_string(char const* name);

// A command's translation of a typed word (without its dash).
int cdb_re_auto_get_initialize_routing_modifications_argument_enum_by_string(char const* name);
int cdb_re_auto_get_finalize_routing_modifications_argument_enum_by_string(char const* name);
int cdb_re_auto_get_remove_routing_argument_enum_by_string(char const* name);
int cdb_re_auto_get_insert_routing_argument_enum_by_string(char const* name);
int cdb_re_auto_get_get_routing_sources_argument_enum_by_string(char const* name);
int cdb_re_auto_get_get_routing_sinks_argument_enum_by_string(char const* name);
int cdb_re_auto_get_get_routing_fanin_argument_enum_by_string(char const* name);
int cdb_re_auto_get_get_routing_fanout_argument_enum_by_string(char const* name);

// Parsing entries (object words): a null `args` is the internal error "args != 0".
int cdb_re_init_initialize_routing_modifications(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int cdb_re_init_finalize_routing_modifications(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int cdb_re_init_remove_routing(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int cdb_re_init_insert_routing(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int cdb_re_init_get_routing_sources(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int cdb_re_init_get_routing_sinks(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int cdb_re_init_get_routing_fanin(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int cdb_re_init_get_routing_fanout(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);

// ---------------------------------------------------------------- registration
// The command table of the package: each command name with its handler, in
// command-index order, closed by an empty row.
extern ATCL_CALLBACK const cdb_re_cdb_re_routing_tcl_callbacks[];
// Registers the package's commands in the Tcl layer's current interpreter and
// provides ::velmora::cdb_re_routing 1.0 there; answers Tcl_PkgProvideEx's
// status. No interpreter is the internal error "A Tcl interpreter must exist
// before registering ::velmora::cdb_re_routing!".
int cdb_re_cdb_re_routing_register_tcl();
// Removes the package from the current interpreter (the same internal error,
// "unregistering", without one); answers the layer's status.
int cdb_re_cdb_re_routing_unregister_tcl();

// Tcl's entry points of the package; both ignore their arguments and work on
// the Tcl layer's current interpreter; both answer 0.
extern "C" int Cdb_re_routing_Init(Tcl_Interp* interp);
extern "C" int Cdb_re_routing_Unload(Tcl_Interp* interp, int flags);
