// The argument tables of ::velmora::asmdbg (see kdbg_tcl_args_auto.h), and
// the package's declaration at load.
#include "comp/kdbg/kdbg_tcl_args_auto.h"

#include "comp/asmdbg/asmdbg_sys.h"
#include "comp/kdbg/kdbg_tcl_args.h"
#include "platform/genv/gen_env.h"
#include "platform/tcl/atcl.h"

namespace {
ASMDBG_UNIT_REGISTRATION const s_registration("KDBG");

// By value: the empty name, the help words, then the names in byte order.
constexpr char const* s_kdbg_auto_names[] = {"", "h", "help", "long_help", "file name", "flow name then arguments"};
static_assert(sizeof(s_kdbg_auto_names) / sizeof(s_kdbg_auto_names[0]) == KDBG_AUTO_ARG_END);
}  // namespace

ATCL_ARG_DEFINITION const kdbg_auto_dump_ffit_args_def[] = {{KDBG_AUTO_ARG_FILE_NAME, ATCL_ARG_ONE_VALUE, true, false},
                                                            {}};
ATCL_ARG_DEFINITION const kdbg_auto_run_flow_args_def[] = {
    {KDBG_AUTO_ARG_FLOW_NAME_AND_ARGS, ATCL_ARG_REST, true, true}, {}};
ATCL_ARG_DEFINITION const kdbg_auto_initialize_debug_env_args_def[] = {{}};

namespace {
ATCL_CMD_DEFINITION const* const s_kdbg_auto_commands[] = {&kdbg_auto_dump_ffit_cmd_def, &kdbg_auto_run_flow_cmd_def,
                                                           &kdbg_auto_initialize_debug_env_cmd_def};
static_assert(sizeof(s_kdbg_auto_commands) / sizeof(s_kdbg_auto_commands[0]) == KDBG_AUTO_CMD_COUNT);
}  // namespace

constexpr ATCL_AUTO_PACKAGE kdbg_auto_package{"KDBG",
                                              "comp/kdbg/kdbg_tcl_args_auto",
                                              "KDBG_AUTO_ARGUMENT_ENUM",
                                              s_kdbg_auto_names,
                                              KDBG_AUTO_ARG_END,
                                              s_kdbg_auto_commands,
                                              KDBG_AUTO_CMD_COUNT};

ATCL_AUTO_PACKAGE_FUNCTIONS(kdbg_auto_package, kdbg)
ATCL_AUTO_COMMAND(kdbg_auto_package, KDBG_AUTO_CMD_DUMP_FFIT, kdbg, dump_ffit, "asmdbg", "asmdbg_dump_ffit")
ATCL_AUTO_COMMAND(kdbg_auto_package, KDBG_AUTO_CMD_RUN_FLOW, kdbg, run_flow, "asmdbg", "asmdbg_run_flow")
ATCL_AUTO_COMMAND(kdbg_auto_package, KDBG_AUTO_CMD_INITIALIZE_DEBUG_ENV, kdbg, initialize_debug_env, "asmdbg",
                  "asmdbg_initialize_debug_env")

// The static package "Asmdbg", recorded at load (unless the Tcl layer is
// loading packages dynamically: `load libcompile_debug.so Asmdbg` then finds
// Asmdbg_Init by name); the graphical shell unloads it at exit.
namespace {
struct KDBG_AUTO_ASMDBG_TCL_INIT {
    KDBG_AUTO_ASMDBG_TCL_INIT() { atcl_record_static_package("Asmdbg", Asmdbg_Init, nullptr); }
    ~KDBG_AUTO_ASMDBG_TCL_INIT() {
        // Unregistering needs the interpreter: at exit it may be gone already.
        if (gen_get_is_qt() && atcl_get_interpreter() != nullptr) Asmdbg_Unload(atcl_get_interpreter(), 0);
    }
} const kdbg_auto_asmdbg_tcl_init;
}  // namespace
