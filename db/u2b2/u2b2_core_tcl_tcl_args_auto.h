// The Tcl package ::velmora::u2b2_core 1.0 (libconfig_core_tcl): five commands
// that drive the configuration-translation core from a script.
//
//     u2b2_initialize                 creates the core's Tcl interface instance; 1
//     u2b2_uninitialize               destroys it; 1
//     u2b2_get_modules_list           loads the current device's translator
//                                     modules and lists their block types
//     u2b2_disable_module -name <m>   switches module <m> off: 1, or 0 when no
//                                     loaded module has that name
//     u2b2_run_prototype              runs the translation driver post-fit over
//                                     the instance's chip and writes the
//                                     configuration databases; 1
//
// The last three need the instance ("Call u2b2_initialize first.", and
// "Load netlists first" for u2b2_run_prototype, each with status 1). Every
// command also takes -h, -help and -long_help. The package owns no
// translation logic and keeps no state of its own: it asks the core
// (platform/u2b2/u2b2_tcl_interface.h) on every call.
//
// A plain tclsh loads it after the Tcl layer:
//     load .../libplatform_tcl.so Atcl
//     load .../libconfig_core_tcl.so U2b2_core
//     package require ::velmora::u2b2_core      ;# 1.0
//
// This unit holds the argument tables (data over the Tcl layer's engine,
// platform/tcl/atcl_args_table.h) and the registration; the handlers are in
// u2b2_core_tcl_impl.cpp. Arguments: 0 is no argument, 1 to 3 "h", "help",
// "long_help", 4 "name", and 5 answers a lookup of a missing or empty word.
#pragma once

#include <tcl.h>

#include "platform/tcl/atcl_args_table.h"

enum U2B2_CORE_TCL_AUTO_ARGUMENT_ENUM : int {
    U2B2_CORE_TCL_AUTO_ARG_NONE = 0,
    U2B2_CORE_TCL_AUTO_ARG_H = 1,
    U2B2_CORE_TCL_AUTO_ARG_HELP = 2,
    U2B2_CORE_TCL_AUTO_ARG_LONG_HELP = 3,
    U2B2_CORE_TCL_AUTO_ARG_NAME = 4,
    U2B2_CORE_TCL_AUTO_ARG_END = 5
};

// Command slots of the manager, in the order of the callback table.
enum U2B2_CORE_TCL_AUTO_COMMAND_ENUM : int {
    U2B2_CORE_TCL_AUTO_CMD_U2B2_INITIALIZE = 0,
    U2B2_CORE_TCL_AUTO_CMD_U2B2_UNINITIALIZE = 1,
    U2B2_CORE_TCL_AUTO_CMD_U2B2_RUN_PROTOTYPE = 2,
    U2B2_CORE_TCL_AUTO_CMD_U2B2_GET_MODULES_LIST = 3,
    U2B2_CORE_TCL_AUTO_CMD_U2B2_DISABLE_MODULE = 4,
    U2B2_CORE_TCL_AUTO_CMD_COUNT = 5
};

inline constexpr char const* U2B2_CORE_TCL_AUTO_SHORT_PKG = "u2b2_core";
inline constexpr char const* U2B2_CORE_TCL_AUTO_LONG_PKG = "::velmora::u2b2_core";

// Error texts of the commands.
inline constexpr char const* U2B2_CORE_TCL_ERROR_NOT_INITIALIZED = "Call u2b2_initialize first.";
inline constexpr char const* U2B2_CORE_TCL_ERROR_NO_NETLISTS = "Load netlists first";

extern ATCL_AUTO_PACKAGE const u2b2_core_tcl_auto_package;

// The package's singletons, by the names of its generated code.
using U2B2_CORE_TCL_AUTO_TRANSLATOR = ATCL_AUTO_TRANSLATOR<u2b2_core_tcl_auto_package>;
using U2B2_CORE_TCL_AUTO_U2B2_INITIALIZE_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<u2b2_core_tcl_auto_package, U2B2_CORE_TCL_AUTO_CMD_U2B2_INITIALIZE>;
using U2B2_CORE_TCL_AUTO_U2B2_UNINITIALIZE_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<u2b2_core_tcl_auto_package, U2B2_CORE_TCL_AUTO_CMD_U2B2_UNINITIALIZE>;
using U2B2_CORE_TCL_AUTO_U2B2_RUN_PROTOTYPE_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<u2b2_core_tcl_auto_package, U2B2_CORE_TCL_AUTO_CMD_U2B2_RUN_PROTOTYPE>;
using U2B2_CORE_TCL_AUTO_U2B2_GET_MODULES_LIST_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<u2b2_core_tcl_auto_package, U2B2_CORE_TCL_AUTO_CMD_U2B2_GET_MODULES_LIST>;
using U2B2_CORE_TCL_AUTO_U2B2_DISABLE_MODULE_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<u2b2_core_tcl_auto_package, U2B2_CORE_TCL_AUTO_CMD_U2B2_DISABLE_MODULE>;
using U2B2_CORE_TCL_AUTO_MANAGER = ATCL_AUTO_MANAGER<u2b2_core_tcl_auto_package>;

// Argument and command tables.
extern ATCL_ARG_DEFINITION const u2b2_core_tcl_auto_u2b2_initialize_args_def[];
extern ATCL_ARG_DEFINITION const u2b2_core_tcl_auto_u2b2_uninitialize_args_def[];
extern ATCL_ARG_DEFINITION const u2b2_core_tcl_auto_u2b2_run_prototype_args_def[];
extern ATCL_ARG_DEFINITION const u2b2_core_tcl_auto_u2b2_get_modules_list_args_def[];
extern ATCL_ARG_DEFINITION const u2b2_core_tcl_auto_u2b2_disable_module_args_def[];
extern ATCL_CMD_DEFINITION const u2b2_core_tcl_auto_u2b2_initialize_cmd_def;
extern ATCL_CMD_DEFINITION const u2b2_core_tcl_auto_u2b2_uninitialize_cmd_def;
extern ATCL_CMD_DEFINITION const u2b2_core_tcl_auto_u2b2_run_prototype_cmd_def;
extern ATCL_CMD_DEFINITION const u2b2_core_tcl_auto_u2b2_get_modules_list_cmd_def;
extern ATCL_CMD_DEFINITION const u2b2_core_tcl_auto_u2b2_disable_module_cmd_def;
extern ATCL_CALLBACK const u2b2_core_tcl_u2b2_core_tcl_callbacks[];

// The name of values 1 to 4; any other value is an internal error.
char const* u2b2_core_tcl_auto_get_string_by_argument_enum(int argument);
// The value whose name equals `name`; 5 for a null or empty name, 0 for none.
int u2b2_core_tcl_auto_get_argument_enum_by_string(char const* name);
bool u2b2_core_tcl_auto_exists_argument_enum_by_string(char const* name);

// A command's translation of a typed word (without its dash): full names it
// accepts, then unique prefixes.
int u2b2_core_tcl_auto_get_u2b2_initialize_argument_enum_by_string(char const* name);
int u2b2_core_tcl_auto_get_u2b2_uninitialize_argument_enum_by_string(char const* name);
int u2b2_core_tcl_auto_get_u2b2_run_prototype_argument_enum_by_string(char const* name);
int u2b2_core_tcl_auto_get_u2b2_get_modules_list_argument_enum_by_string(char const* name);
int u2b2_core_tcl_auto_get_u2b2_disable_module_argument_enum_by_string(char const* name);

// Parsing entries: a null `args` is the internal error "args != 0".
int u2b2_core_tcl_init_u2b2_initialize(ATCL_ARGS* args, bool* handled, int argc, char const** argv);
int u2b2_core_tcl_init_u2b2_uninitialize(ATCL_ARGS* args, bool* handled, int argc, char const** argv);
int u2b2_core_tcl_init_u2b2_run_prototype(ATCL_ARGS* args, bool* handled, int argc, char const** argv);
int u2b2_core_tcl_init_u2b2_get_modules_list(ATCL_ARGS* args, bool* handled, int argc, char const** argv);
int u2b2_core_tcl_init_u2b2_disable_module(ATCL_ARGS* args, bool* handled, int argc, char const** argv);

// The command handlers (u2b2_core_tcl_impl.cpp).
int u2b2_core_tcl_u2b2_initialize(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int u2b2_core_tcl_u2b2_uninitialize(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int u2b2_core_tcl_u2b2_run_prototype(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int u2b2_core_tcl_u2b2_get_modules_list(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int u2b2_core_tcl_u2b2_disable_module(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);

// Registration with the layer's current interpreter (none is an internal
// error): the commands, then `package provide` (its status is the answer).
int u2b2_core_tcl_u2b2_core_register_tcl();
void u2b2_core_tcl_u2b2_core_unregister_tcl();

// Tcl's initialiser and unload function of the package "U2b2_core"; both
// answer TCL_OK once the package is set up or removed.
extern "C" int U2b2_core_Init(Tcl_Interp* interp);
extern "C" int U2b2_core_Unload(Tcl_Interp* interp, int flags);
