// The argument tables of the sample package ::velmora::toy_obj.
#include "platform/tcl/test/atcl_toy_tcl_args_auto.h"

// ---------------------------------------------------------------- ::velmora::toy_obj
namespace {
constexpr char const* s_toy_obj_names[] = {"",     "h",   "help", "long_help", "flow name then arguments",
                                           "from", "gid", "node", "node_list", "to"};
static_assert(sizeof(s_toy_obj_names) / sizeof(s_toy_obj_names[0]) == TOY_OBJ_AUTO_ARG_END);
}  // namespace

ATCL_ARG_DEFINITION const toy_obj_auto_toy_sum_args_def[] = {
    {TOY_OBJ_AUTO_ARG_GID, ATCL_ARG_NO_VALUE, false, true},
    {TOY_OBJ_AUTO_ARG_NODE_LIST, ATCL_ARG_ONE_VALUE, false, false},
    {}};
ATCL_ARG_DEFINITION const toy_obj_auto_toy_path_args_def[] = {{TOY_OBJ_AUTO_ARG_FROM, ATCL_ARG_ONE_VALUE, false, true},
                                                              {TOY_OBJ_AUTO_ARG_TO, ATCL_ARG_ONE_VALUE, false, true},
                                                              {}};
ATCL_ARG_DEFINITION const toy_obj_auto_toy_node_args_def[] = {{TOY_OBJ_AUTO_ARG_GID, ATCL_ARG_NO_VALUE, false, true},
                                                              {TOY_OBJ_AUTO_ARG_NODE, ATCL_ARG_ONE_VALUE, false, false},
                                                              {}};
ATCL_ARG_DEFINITION const toy_obj_auto_toy_run_args_def[] = {
    {TOY_OBJ_AUTO_ARG_FLOW_NAME_AND_ARGS, ATCL_ARG_REST, true, true}, {}};
ATCL_ARG_DEFINITION const toy_obj_auto_toy_fail_args_def[] = {{TOY_OBJ_AUTO_ARG_GID, ATCL_ARG_NO_VALUE, false, true},
                                                              {TOY_OBJ_AUTO_ARG_NODE, ATCL_ARG_ONE_VALUE, false, true},
                                                              {}};

extern ATCL_CMD_DEFINITION const toy_obj_auto_toy_sum_cmd_def;
extern ATCL_CMD_DEFINITION const toy_obj_auto_toy_path_cmd_def;
extern ATCL_CMD_DEFINITION const toy_obj_auto_toy_node_cmd_def;
extern ATCL_CMD_DEFINITION const toy_obj_auto_toy_run_cmd_def;
extern ATCL_CMD_DEFINITION const toy_obj_auto_toy_fail_cmd_def;
namespace {
ATCL_CMD_DEFINITION const* const s_toy_obj_commands[] = {&toy_obj_auto_toy_sum_cmd_def, &toy_obj_auto_toy_path_cmd_def,
                                                         &toy_obj_auto_toy_node_cmd_def, &toy_obj_auto_toy_run_cmd_def,
                                                         &toy_obj_auto_toy_fail_cmd_def};
}  // namespace
constexpr ATCL_AUTO_PACKAGE toy_obj_auto_package{"TOY",
                                                 "platform/tcl/test/atcl_toy_obj_tcl_args_auto",
                                                 "TOY_OBJ_AUTO_ARGUMENT_ENUM",
                                                 s_toy_obj_names,
                                                 TOY_OBJ_AUTO_ARG_END,
                                                 s_toy_obj_commands,
                                                 5};

ATCL_AUTO_PACKAGE_FUNCTIONS(toy_obj_auto_package, toy_obj)
ATCL_AUTO_OBJ_COMMAND(toy_obj_auto_package, TOY_OBJ_CMD_SUM, toy_obj, toy_sum, "toy_obj", "toy_sum")
ATCL_AUTO_OBJ_COMMAND(toy_obj_auto_package, TOY_OBJ_CMD_PATH, toy_obj, toy_path, "toy_obj", "toy_path")
ATCL_AUTO_OBJ_COMMAND(toy_obj_auto_package, TOY_OBJ_CMD_NODE, toy_obj, toy_node, "toy_obj", "toy_node")
ATCL_AUTO_OBJ_COMMAND(toy_obj_auto_package, TOY_OBJ_CMD_RUN, toy_obj, toy_run, "toy_obj", "toy_run")
ATCL_AUTO_OBJ_COMMAND(toy_obj_auto_package, TOY_OBJ_CMD_FAIL, toy_obj, toy_fail, "toy_obj", "toy_fail")
