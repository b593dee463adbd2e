// The argument tables and registration of ::velmora::u2b2_core (see
// u2b2_core_tcl_tcl_args_auto.h).
#include "db/u2b2/u2b2_core_tcl_tcl_args_auto.h"

#include "platform/genv/gen_env.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl.h"

#define U2B2_CORE_TCL_MODULE_TAG "U2B2_CORE_TCL"
#define U2B2_CORE_TCL_SOURCE_UNIT "db/u2b2/u2b2_core_tcl_tcl_args_auto"

namespace {
MEM_INITIALIZER s_mem_initializer(U2B2_CORE_TCL_MODULE_TAG);

// By value: the empty name, the help words, then the package's names.
constexpr char const* s_u2b2_core_tcl_auto_names[] = {"", "h", "help", "long_help", "name"};
static_assert(sizeof(s_u2b2_core_tcl_auto_names) / sizeof(s_u2b2_core_tcl_auto_names[0]) == U2B2_CORE_TCL_AUTO_ARG_END);
}  // namespace

ATCL_ARG_DEFINITION const u2b2_core_tcl_auto_u2b2_initialize_args_def[] = {{}};
ATCL_ARG_DEFINITION const u2b2_core_tcl_auto_u2b2_uninitialize_args_def[] = {{}};
ATCL_ARG_DEFINITION const u2b2_core_tcl_auto_u2b2_run_prototype_args_def[] = {{}};
ATCL_ARG_DEFINITION const u2b2_core_tcl_auto_u2b2_get_modules_list_args_def[] = {{}};
ATCL_ARG_DEFINITION const u2b2_core_tcl_auto_u2b2_disable_module_args_def[] = {
    {U2B2_CORE_TCL_AUTO_ARG_NAME, ATCL_ARG_ONE_VALUE, false, false}, {}};

namespace {
ATCL_CMD_DEFINITION const* const s_u2b2_core_tcl_auto_commands[] = {
    &u2b2_core_tcl_auto_u2b2_initialize_cmd_def, &u2b2_core_tcl_auto_u2b2_uninitialize_cmd_def,
    &u2b2_core_tcl_auto_u2b2_run_prototype_cmd_def, &u2b2_core_tcl_auto_u2b2_get_modules_list_cmd_def,
    &u2b2_core_tcl_auto_u2b2_disable_module_cmd_def};
static_assert(sizeof(s_u2b2_core_tcl_auto_commands) / sizeof(s_u2b2_core_tcl_auto_commands[0]) ==
              U2B2_CORE_TCL_AUTO_CMD_COUNT);
}  // namespace

constexpr ATCL_AUTO_PACKAGE u2b2_core_tcl_auto_package{
    U2B2_CORE_TCL_MODULE_TAG,    U2B2_CORE_TCL_SOURCE_UNIT,  "U2B2_CORE_TCL_AUTO_ARGUMENT_ENUM",
    s_u2b2_core_tcl_auto_names,  U2B2_CORE_TCL_AUTO_ARG_END, s_u2b2_core_tcl_auto_commands,
    U2B2_CORE_TCL_AUTO_CMD_COUNT};

ATCL_AUTO_PACKAGE_FUNCTIONS(u2b2_core_tcl_auto_package, u2b2_core_tcl)
ATCL_AUTO_COMMAND(u2b2_core_tcl_auto_package, U2B2_CORE_TCL_AUTO_CMD_U2B2_INITIALIZE, u2b2_core_tcl, u2b2_initialize,
                  U2B2_CORE_TCL_AUTO_SHORT_PKG, "u2b2_initialize")
ATCL_AUTO_COMMAND(u2b2_core_tcl_auto_package, U2B2_CORE_TCL_AUTO_CMD_U2B2_UNINITIALIZE, u2b2_core_tcl,
                  u2b2_uninitialize, U2B2_CORE_TCL_AUTO_SHORT_PKG, "u2b2_uninitialize")
ATCL_AUTO_COMMAND(u2b2_core_tcl_auto_package, U2B2_CORE_TCL_AUTO_CMD_U2B2_RUN_PROTOTYPE, u2b2_core_tcl,
                  u2b2_run_prototype, U2B2_CORE_TCL_AUTO_SHORT_PKG, "u2b2_run_prototype")
ATCL_AUTO_COMMAND(u2b2_core_tcl_auto_package, U2B2_CORE_TCL_AUTO_CMD_U2B2_GET_MODULES_LIST, u2b2_core_tcl,
                  u2b2_get_modules_list, U2B2_CORE_TCL_AUTO_SHORT_PKG, "u2b2_get_modules_list")
ATCL_AUTO_COMMAND(u2b2_core_tcl_auto_package, U2B2_CORE_TCL_AUTO_CMD_U2B2_DISABLE_MODULE, u2b2_core_tcl,
                  u2b2_disable_module, U2B2_CORE_TCL_AUTO_SHORT_PKG, "u2b2_disable_module")

// The slot of each row is the command's slot in the manager.
ATCL_CALLBACK const u2b2_core_tcl_u2b2_core_tcl_callbacks[] = {
    {u2b2_core_tcl_u2b2_initialize, "u2b2_initialize", nullptr},
    {u2b2_core_tcl_u2b2_uninitialize, "u2b2_uninitialize", nullptr},
    {u2b2_core_tcl_u2b2_run_prototype, "u2b2_run_prototype", nullptr},
    {u2b2_core_tcl_u2b2_get_modules_list, "u2b2_get_modules_list", nullptr},
    {u2b2_core_tcl_u2b2_disable_module, "u2b2_disable_module", nullptr},
    {nullptr, nullptr, nullptr}};

int u2b2_core_tcl_u2b2_core_register_tcl() {
    atcl_begin_package_setup(U2B2_CORE_TCL_AUTO_LONG_PKG, "1.0", nullptr, nullptr, false);
    atcl_register_callbacks(u2b2_core_tcl_u2b2_core_tcl_callbacks);
    atcl_end_package_setup();
    Tcl_Interp* const interp = atcl_get_interpreter();
    if (interp == nullptr) {
        MSG_INTERNAL_ERROR::report("A Tcl interpreter must exist before registering ::velmora::u2b2_core!",
                                   U2B2_CORE_TCL_MODULE_TAG, U2B2_CORE_TCL_SOURCE_UNIT, __LINE__);
    }
    return Tcl_PkgProvideEx(interp, U2B2_CORE_TCL_AUTO_LONG_PKG, "1.0", nullptr);
}

void u2b2_core_tcl_u2b2_core_unregister_tcl() {
    Tcl_Interp* const interp = atcl_get_interpreter();
    if (interp == nullptr) {
        MSG_INTERNAL_ERROR::report("A Tcl interpreter must exist before unregistering ::velmora::u2b2_core!",
                                   U2B2_CORE_TCL_MODULE_TAG, U2B2_CORE_TCL_SOURCE_UNIT, __LINE__);
    }
    atcl_begin_package_setup(U2B2_CORE_TCL_AUTO_LONG_PKG, "1.0", "config_core_tcl", "u2b2_core_tcl_u2b2_core", true);
    atcl_unregister_package(interp);
    atcl_end_package_setup();
}

// The interpreter Tcl runs the initialiser in becomes the layer's current one
// when there is none yet (a tclsh that loaded this library before Atcl).
extern "C" int U2b2_core_Init(Tcl_Interp* interp) {
    if (atcl_adopt_interpreter(interp) != TCL_OK) return TCL_ERROR;
    return atcl_guard(interp, [] {
        u2b2_core_tcl_u2b2_core_register_tcl();
        return TCL_OK;
    });
}

extern "C" int U2b2_core_Unload(Tcl_Interp* interp, int) {
    return atcl_guard(interp, [] {
        u2b2_core_tcl_u2b2_core_unregister_tcl();
        return TCL_OK;
    });
}

// Records the package "U2b2_core" with the Tcl layer at load, unless the layer
// is loading packages dynamically (then Tcl finds U2b2_core_Init by name); the
// layer declares it to Tcl as a static package. No Tcl call here: a static
// initialiser may run inside Tcl's `load`, which holds the lock
// Tcl_StaticPackage takes. At exit in the graphical host the package is
// unloaded from the interpreter that is still current.
namespace {
struct U2B2_CORE_TCL_AUTO_U2B2_CORE_TCL_INIT {
    U2B2_CORE_TCL_AUTO_U2B2_CORE_TCL_INIT() { atcl_record_static_package("U2b2_core", U2b2_core_Init, nullptr); }
    // Only while an interpreter is left: unloading without one is an internal
    // error, which would turn a normal exit into the internal-error end.
    ~U2B2_CORE_TCL_AUTO_U2B2_CORE_TCL_INIT() {
        if (gen_get_is_qt() && atcl_get_interpreter() != nullptr) U2b2_core_Unload(nullptr, 0);
    }
} const s_u2b2_core_tcl_auto_u2b2_core_tcl_init;
}  // namespace
