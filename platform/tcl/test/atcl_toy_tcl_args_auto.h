// The argument tables of the layer's two sample packages, written the way a
// system package writes its `_tcl_args_auto` unit (data plus a few lines).
//
// - ::velmora::toy (prefix "Toy", string words) has the argument vocabulary
//   and command shapes of the design-database tool's package: a command
//   without arguments, one with a required option and a positional, one with
//   a positional only, and one with switches, options and a positional whose
//   names share prefixes ("help", "help_ids").
// - ::velmora::toy_obj (prefix "Toy_obj", Tcl_Obj words) has the routing
//   package's shapes (node / node_list, from / to, gid) and a positional that
//   takes a flow name and every word after it.
#pragma once

#include "platform/tcl/atcl_args_table.h"

enum TOY_AUTO_ARGUMENT_ENUM : int {
    TOY_AUTO_ARG_NONE = 0,
    TOY_AUTO_ARG_H = 1,
    TOY_AUTO_ARG_HELP = 2,
    TOY_AUTO_ARG_LONG_HELP = 3,
    TOY_AUTO_ARG_DB_INFO = 4,  // ".db_info", positional of toy_is_compatible
    TOY_AUTO_ARG_KMSG = 5,     // ".kmsg", positional of toy_read
    TOY_AUTO_ARG_DISABLE_ALL_BANNERS = 6,
    TOY_AUTO_ARG_GET_MESSAGE_COUNT = 7,
    TOY_AUTO_ARG_HELP_IDS = 8,
    TOY_AUTO_ARG_PROJECT = 9,  // "project", positional of toy_check
    TOY_AUTO_ARG_REVISION = 10,
    TOY_AUTO_ARG_TYPES = 11,
    TOY_AUTO_ARG_END = 12
};

enum TOY_OBJ_AUTO_ARGUMENT_ENUM : int {
    TOY_OBJ_AUTO_ARG_NONE = 0,
    TOY_OBJ_AUTO_ARG_FLOW_NAME_AND_ARGS = 4,  // "flow name then arguments", positional of toy_run
    TOY_OBJ_AUTO_ARG_FROM = 5,
    TOY_OBJ_AUTO_ARG_GID = 6,
    TOY_OBJ_AUTO_ARG_NODE = 7,
    TOY_OBJ_AUTO_ARG_NODE_LIST = 8,
    TOY_OBJ_AUTO_ARG_TO = 9,
    TOY_OBJ_AUTO_ARG_END = 10
};

extern ATCL_AUTO_PACKAGE const toy_auto_package;
extern ATCL_AUTO_PACKAGE const toy_obj_auto_package;

// Command indexes.
enum { TOY_CMD_REFRESH = 0, TOY_CMD_CHECK = 1, TOY_CMD_IS_COMPATIBLE = 2, TOY_CMD_READ = 3 };
enum { TOY_OBJ_CMD_SUM = 0, TOY_OBJ_CMD_PATH = 1, TOY_OBJ_CMD_NODE = 2, TOY_OBJ_CMD_RUN = 3, TOY_OBJ_CMD_FAIL = 4 };

char const* toy_auto_get_string_by_argument_enum(int argument);
int toy_auto_get_argument_enum_by_string(char const* name);
bool toy_auto_exists_argument_enum_by_string(char const* name);
int toy_auto_get_toy_refresh_argument_enum_by_string(char const* name);
int toy_auto_get_toy_check_argument_enum_by_string(char const* name);
int toy_auto_get_toy_is_compatible_argument_enum_by_string(char const* name);
int toy_auto_get_toy_read_argument_enum_by_string(char const* name);
int toy_init_toy_refresh(ATCL_ARGS* args, bool* stop, int argc, char const** argv);
int toy_init_toy_check(ATCL_ARGS* args, bool* stop, int argc, char const** argv);
int toy_init_toy_is_compatible(ATCL_ARGS* args, bool* stop, int argc, char const** argv);
int toy_init_toy_read(ATCL_ARGS* args, bool* stop, int argc, char const** argv);

char const* toy_obj_auto_get_string_by_argument_enum(int argument);
int toy_obj_auto_get_argument_enum_by_string(char const* name);
bool toy_obj_auto_exists_argument_enum_by_string(char const* name);
int toy_obj_auto_get_toy_sum_argument_enum_by_string(char const* name);
int toy_obj_auto_get_toy_path_argument_enum_by_string(char const* name);
int toy_obj_auto_get_toy_node_argument_enum_by_string(char const* name);
int toy_obj_auto_get_toy_run_argument_enum_by_string(char const* name);
int toy_obj_auto_get_toy_fail_argument_enum_by_string(char const* name);
int toy_obj_init_toy_sum(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int toy_obj_init_toy_path(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int toy_obj_init_toy_node(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int toy_obj_init_toy_run(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);
int toy_obj_init_toy_fail(ATCL_ARGS* args, bool* stop, int objc, Tcl_Obj* const* objv);

// Package entry points (atcl_toy_tcl.cpp).
extern "C" int Toy_Init(Tcl_Interp* interp);
extern "C" int Toy_Unload(Tcl_Interp* interp, int flags);
extern "C" int Toy_obj_Init(Tcl_Interp* interp);
extern "C" int Toy_obj_Unload(Tcl_Interp* interp, int flags);
