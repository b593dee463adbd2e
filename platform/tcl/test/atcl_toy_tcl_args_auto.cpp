// The argument tables of the sample package ::velmora::toy.
#include "platform/tcl/test/atcl_toy_tcl_args_auto.h"

// ---------------------------------------------------------------- ::velmora::toy
namespace {
// By value: the empty name, the help words, then the names in byte order.
constexpr char const* s_toy_names[] = {
    "",         "h",       "help",     "long_help", ".db_info", ".kmsg", "disable_all_banners", "get_message_count",
    "help_ids", "project", "revision", "types"};
static_assert(sizeof(s_toy_names) / sizeof(s_toy_names[0]) == TOY_AUTO_ARG_END);
}  // namespace

ATCL_ARG_DEFINITION const toy_auto_toy_refresh_args_def[] = {{}};
ATCL_ARG_DEFINITION const toy_auto_toy_check_args_def[] = {{TOY_AUTO_ARG_REVISION, ATCL_ARG_ONE_VALUE, false, false},
                                                           {TOY_AUTO_ARG_PROJECT, ATCL_ARG_ONE_VALUE, true, false},
                                                           {}};
ATCL_ARG_DEFINITION const toy_auto_toy_is_compatible_args_def[] = {
    {TOY_AUTO_ARG_DB_INFO, ATCL_ARG_ONE_VALUE, true, false}, {}};
ATCL_ARG_DEFINITION const toy_auto_toy_read_args_def[] = {
    {TOY_AUTO_ARG_DISABLE_ALL_BANNERS, ATCL_ARG_NO_VALUE, false, true},
    {TOY_AUTO_ARG_GET_MESSAGE_COUNT, ATCL_ARG_NO_VALUE, false, true},
    {TOY_AUTO_ARG_HELP_IDS, ATCL_ARG_ONE_VALUE, false, true},
    {TOY_AUTO_ARG_TYPES, ATCL_ARG_ONE_VALUE, false, true},
    {TOY_AUTO_ARG_KMSG, ATCL_ARG_ONE_VALUE, true, false},
    {}};

extern ATCL_CMD_DEFINITION const toy_auto_toy_refresh_cmd_def;
extern ATCL_CMD_DEFINITION const toy_auto_toy_check_cmd_def;
extern ATCL_CMD_DEFINITION const toy_auto_toy_is_compatible_cmd_def;
extern ATCL_CMD_DEFINITION const toy_auto_toy_read_cmd_def;
namespace {
ATCL_CMD_DEFINITION const* const s_toy_commands[] = {&toy_auto_toy_refresh_cmd_def, &toy_auto_toy_check_cmd_def,
                                                     &toy_auto_toy_is_compatible_cmd_def, &toy_auto_toy_read_cmd_def};
}  // namespace
constexpr ATCL_AUTO_PACKAGE toy_auto_package{"TOY",
                                             "platform/tcl/test/atcl_toy_tcl_args_auto",
                                             "TOY_AUTO_ARGUMENT_ENUM",
                                             s_toy_names,
                                             TOY_AUTO_ARG_END,
                                             s_toy_commands,
                                             4};

ATCL_AUTO_PACKAGE_FUNCTIONS(toy_auto_package, toy)
ATCL_AUTO_COMMAND(toy_auto_package, TOY_CMD_REFRESH, toy, toy_refresh, "toy", "toy_refresh")
ATCL_AUTO_COMMAND(toy_auto_package, TOY_CMD_CHECK, toy, toy_check, "toy", "toy_check")
ATCL_AUTO_COMMAND(toy_auto_package, TOY_CMD_IS_COMPATIBLE, toy, toy_is_compatible, "toy", "toy_is_compatible")
ATCL_AUTO_COMMAND(toy_auto_package, TOY_CMD_READ, toy, toy_read, "toy", "toy_read")
