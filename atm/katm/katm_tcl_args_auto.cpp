// The argument tables of ::velmora::database_manager (see katm_tcl_args_auto.h).
#include "atm/katm/katm_tcl_args_auto.h"

#include "atm/katm/katm_dbm_tcl.h"
#include "platform/genv/gen_env.h"
#include "platform/kexe/kexe.h"
#include "platform/tcl/atcl.h"

namespace {
// By value: the empty name, the help words, then the names in byte order.
constexpr char const* s_katm_auto_names[] = {
    "",         "h",       "help",     "long_help", ".db_info", ".kmsg", "disable_all_banners", "get_message_count",
    "help_ids", "project", "revision", "types"};
static_assert(sizeof(s_katm_auto_names) / sizeof(s_katm_auto_names[0]) == KATM_AUTO_ARG_END);
}  // namespace

ATCL_ARG_DEFINITION const katm_auto_update_mif_args_def[] = {{}};
ATCL_ARG_DEFINITION const katm_auto_check_netlist_for_import_database_args_def[] = {
    {KATM_AUTO_ARG_REVISION, ATCL_ARG_ONE_VALUE, false, false},
    {KATM_AUTO_ARG_PROJECT, ATCL_ARG_ONE_VALUE, true, false},
    {}};
ATCL_ARG_DEFINITION const katm_auto_is_database_compatible_args_def[] = {
    {KATM_AUTO_ARG_DB_INFO, ATCL_ARG_ONE_VALUE, true, false}, {}};
ATCL_ARG_DEFINITION const katm_auto_read_message_file_args_def[] = {
    {KATM_AUTO_ARG_DISABLE_ALL_BANNERS, ATCL_ARG_NO_VALUE, false, true},
    {KATM_AUTO_ARG_GET_MESSAGE_COUNT, ATCL_ARG_NO_VALUE, false, true},
    {KATM_AUTO_ARG_HELP_IDS, ATCL_ARG_ONE_VALUE, false, true},
    {KATM_AUTO_ARG_TYPES, ATCL_ARG_ONE_VALUE, false, true},
    {KATM_AUTO_ARG_KMSG, ATCL_ARG_ONE_VALUE, true, false},
    {}};

namespace {
ATCL_CMD_DEFINITION const* const s_katm_auto_commands[] = {
    &katm_auto_update_mif_cmd_def, &katm_auto_check_netlist_for_import_database_cmd_def,
    &katm_auto_is_database_compatible_cmd_def, &katm_auto_read_message_file_cmd_def};
static_assert(sizeof(s_katm_auto_commands) / sizeof(s_katm_auto_commands[0]) == KATM_AUTO_CMD_COUNT);
}  // namespace

constexpr ATCL_AUTO_PACKAGE katm_auto_package{"KATM",
                                              "atm/katm/katm_tcl_args_auto",
                                              "KATM_AUTO_ARGUMENT_ENUM",
                                              s_katm_auto_names,
                                              KATM_AUTO_ARG_END,
                                              s_katm_auto_commands,
                                              KATM_AUTO_CMD_COUNT};

ATCL_AUTO_PACKAGE_FUNCTIONS(katm_auto_package, katm)
ATCL_AUTO_COMMAND(katm_auto_package, KATM_AUTO_CMD_UPDATE_MIF, katm, update_mif, KATM_AUTO_SHORT_PKG_DBM, "update_mif")
ATCL_AUTO_COMMAND(katm_auto_package, KATM_AUTO_CMD_CHECK_NETLIST_FOR_IMPORT_DATABASE, katm,
                  check_netlist_for_import_database, KATM_AUTO_SHORT_PKG_DBM, "check_netlist_for_import_database")
ATCL_AUTO_COMMAND(katm_auto_package, KATM_AUTO_CMD_IS_DATABASE_COMPATIBLE, katm, is_database_compatible,
                  KATM_AUTO_SHORT_PKG_DBM, "is_database_compatible")
ATCL_AUTO_COMMAND(katm_auto_package, KATM_AUTO_CMD_READ_MESSAGE_FILE, katm, read_message_file, KATM_AUTO_SHORT_PKG_DBM,
                  "read_message_file")

// Records the package "Dbm" with the Tcl layer at load, unless the layer is
// loading packages dynamically; the layer declares it to Tcl as a static
// package (no Tcl call here: a static initialiser may run inside Tcl's `load`,
// which holds the lock Tcl_StaticPackage takes), and with the script runner
// by its name, so that a script of the program's script mode may `package
// require ::velmora::database_manager` as well. At exit in the graphical host
// the package is unloaded.
namespace {
struct KATM_AUTO_DBM_TCL_INIT {
    KATM_AUTO_DBM_TCL_INIT() {
        atcl_record_static_package("Dbm", Dbm_Init, nullptr);
        kexe_tcl_record_program_package(KATM_AUTO_LONG_PKG_DBM, "1.0", "Dbm");
    }
    ~KATM_AUTO_DBM_TCL_INIT() {
        if (gen_get_is_qt()) Dbm_Unload(nullptr, 0);  // touches no interpreter at exit
    }
} const s_katm_auto_dbm_tcl_init;
}  // namespace
