// The argument tables and registration of ::velmora::u2b2_generic (see
// u2b2_generic_tcl_tcl_args_auto.h).
#include "db/u2b2_generic/u2b2_generic_tcl_tcl_args_auto.h"

#include "platform/genv/gen_env.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl.h"

#define U2B2_GENERIC_TCL_MODULE_TAG "U2B2_GENERIC_TCL"
#define U2B2_GENERIC_TCL_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_tcl_tcl_args_auto"

namespace {
MEM_INITIALIZER s_mem_initializer(U2B2_GENERIC_TCL_MODULE_TAG);

// By value: the empty name, the help words, then the option names in byte order.
constexpr char const* s_u2b2_generic_tcl_auto_names[] = {
    "", "h", "help", "long_help", "device", "family", "ip_info_file", "netlist", "output_ddb_file", "part"};
static_assert(sizeof(s_u2b2_generic_tcl_auto_names) / sizeof(s_u2b2_generic_tcl_auto_names[0]) ==
              U2B2_GENERIC_TCL_AUTO_ARG_END);
}  // namespace

ATCL_ARG_DEFINITION const u2b2_generic_tcl_auto_read_ip_info_file_args_def[] = {
    {U2B2_GENERIC_TCL_AUTO_ARG_DEVICE, ATCL_ARG_ONE_VALUE, false, true},
    {U2B2_GENERIC_TCL_AUTO_ARG_IP_INFO_FILE, ATCL_ARG_ONE_VALUE, false, false},
    {U2B2_GENERIC_TCL_AUTO_ARG_OUTPUT_DDB_FILE, ATCL_ARG_ONE_VALUE, false, true},
    {}};
ATCL_ARG_DEFINITION const u2b2_generic_tcl_auto_test_u2b2_args_def[] = {
    {U2B2_GENERIC_TCL_AUTO_ARG_FAMILY, ATCL_ARG_ONE_VALUE, false, false},
    {U2B2_GENERIC_TCL_AUTO_ARG_NETLIST, ATCL_ARG_ONE_VALUE, false, false},
    {U2B2_GENERIC_TCL_AUTO_ARG_PART, ATCL_ARG_ONE_VALUE, false, false},
    {}};

namespace {
ATCL_CMD_DEFINITION const* const s_u2b2_generic_tcl_auto_commands[] = {&u2b2_generic_tcl_auto_read_ip_info_file_cmd_def,
                                                                       &u2b2_generic_tcl_auto_test_u2b2_cmd_def};
static_assert(sizeof(s_u2b2_generic_tcl_auto_commands) / sizeof(s_u2b2_generic_tcl_auto_commands[0]) ==
              U2B2_GENERIC_TCL_AUTO_CMD_COUNT);
}  // namespace

constexpr ATCL_AUTO_PACKAGE u2b2_generic_tcl_auto_package{
    U2B2_GENERIC_TCL_MODULE_TAG,    U2B2_GENERIC_TCL_SOURCE_UNIT,  "U2B2_GENERIC_TCL_AUTO_ARGUMENT_ENUM",
    s_u2b2_generic_tcl_auto_names,  U2B2_GENERIC_TCL_AUTO_ARG_END, s_u2b2_generic_tcl_auto_commands,
    U2B2_GENERIC_TCL_AUTO_CMD_COUNT};

ATCL_AUTO_PACKAGE_FUNCTIONS(u2b2_generic_tcl_auto_package, u2b2_generic_tcl)
ATCL_AUTO_COMMAND(u2b2_generic_tcl_auto_package, U2B2_GENERIC_TCL_AUTO_CMD_READ_IP_INFO_FILE, u2b2_generic_tcl,
                  read_ip_info_file, U2B2_GENERIC_TCL_AUTO_SHORT_PKG, "read_ip_info_file")
ATCL_AUTO_COMMAND(u2b2_generic_tcl_auto_package, U2B2_GENERIC_TCL_AUTO_CMD_TEST_U2B2, u2b2_generic_tcl, test_u2b2,
                  U2B2_GENERIC_TCL_AUTO_SHORT_PKG, "test_u2b2")

// The slot of each row is the command's slot in the manager.
ATCL_CALLBACK const u2b2_generic_tcl_u2b2_generic_tcl_callbacks[] = {
    {u2b2_generic_tcl_read_ip_info_file, "read_ip_info_file", nullptr},
    {u2b2_generic_tcl_test_u2b2, "test_u2b2", nullptr},
    {nullptr, nullptr, nullptr}};

int u2b2_generic_tcl_u2b2_generic_register_tcl() {
    atcl_begin_package_setup(U2B2_GENERIC_TCL_AUTO_LONG_PKG, "1.0", nullptr, nullptr, false);
    atcl_register_callbacks(u2b2_generic_tcl_u2b2_generic_tcl_callbacks);
    atcl_end_package_setup();
    Tcl_Interp* const interp = atcl_get_interpreter();
    if (interp == nullptr) {
        MSG_INTERNAL_ERROR::report("A Tcl interpreter must exist before registering ::velmora::u2b2_generic!",
                                   U2B2_GENERIC_TCL_MODULE_TAG, U2B2_GENERIC_TCL_SOURCE_UNIT, __LINE__);
    }
    return Tcl_PkgProvideEx(interp, U2B2_GENERIC_TCL_AUTO_LONG_PKG, "1.0", nullptr);
}

void u2b2_generic_tcl_u2b2_generic_unregister_tcl() {
    Tcl_Interp* const interp = atcl_get_interpreter();
    if (interp == nullptr) {
        MSG_INTERNAL_ERROR::report("A Tcl interpreter must exist before unregistering ::velmora::u2b2_generic!",
                                   U2B2_GENERIC_TCL_MODULE_TAG, U2B2_GENERIC_TCL_SOURCE_UNIT, __LINE__);
    }
    atcl_begin_package_setup(U2B2_GENERIC_TCL_AUTO_LONG_PKG, "1.0", "config_translate_tcl",
                             "u2b2_generic_tcl_u2b2_generic", true);
    atcl_unregister_package(interp);
    atcl_end_package_setup();
}

// The interpreter Tcl runs the initialiser in becomes the layer's current one
// when there is none yet (a tclsh that loaded this library before Atcl).
extern "C" int U2b2_generic_Init(Tcl_Interp* interp) {
    if (atcl_adopt_interpreter(interp) != TCL_OK) return TCL_ERROR;
    return atcl_guard(interp, [] {
        u2b2_generic_tcl_u2b2_generic_register_tcl();
        return TCL_OK;
    });
}

extern "C" int U2b2_generic_Unload(Tcl_Interp* interp, int) {
    return atcl_guard(interp, [] {
        u2b2_generic_tcl_u2b2_generic_unregister_tcl();
        return TCL_OK;
    });
}

// Records the package "U2b2_generic" with the Tcl layer at load, unless the
// layer is loading packages dynamically (then Tcl finds U2b2_generic_Init by
// name); the layer declares it to Tcl as a static package. No Tcl call here:
// a static initialiser may run inside Tcl's `load`, which holds the lock
// Tcl_StaticPackage takes. At exit in the graphical host the package is
// unloaded from the interpreter that is still current.
namespace {
struct U2B2_GENERIC_TCL_AUTO_U2B2_GENERIC_TCL_INIT {
    U2B2_GENERIC_TCL_AUTO_U2B2_GENERIC_TCL_INIT() {
        atcl_record_static_package("U2b2_generic", U2b2_generic_Init, nullptr);
    }
    // Only while an interpreter is left: unloading without one is an internal
    // error, which would turn a normal exit into the internal-error end.
    ~U2B2_GENERIC_TCL_AUTO_U2B2_GENERIC_TCL_INIT() {
        if (gen_get_is_qt() && atcl_get_interpreter() != nullptr) U2b2_generic_Unload(nullptr, 0);
    }
} const s_u2b2_generic_tcl_auto_u2b2_generic_tcl_init;
}  // namespace
