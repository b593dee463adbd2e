// The command handlers of ::velmora::u2b2_core (see u2b2_core_tcl_tcl_args_auto.h).
//
// Each handler parses its words first and acts only when parsing answered 0
// and did not answer the call itself (help). The handlers catch nothing: they
// run inside the Tcl layer's command wrapper, which turns an exception of the
// core into status 1 with its text and an internal error into the
// internal-error end of the process.
#include <memory>
#include <vector>

#include "db/u2b2/u2b2_core_tcl_tcl_args_auto.h"
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_args.h"
#include "platform/u2b2/u2b2_director.h"
#include "platform/u2b2/u2b2_tcl_interface.h"

namespace {

MEM_INITIALIZER s_mem_initializer("U2B2_CORE_TCL");

void set_int_result(Tcl_Interp* interp, int value) { Tcl_SetIntObj(Tcl_GetObjResult(interp), value); }

}  // namespace

int u2b2_core_tcl_u2b2_initialize(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool handled = false;
    int const status = u2b2_core_tcl_init_u2b2_initialize(&args, &handled, argc, argv);
    if (status != TCL_OK || handled) return status;
    U2B2_TCL_INTERFACE::create_instance(nullptr);
    set_int_result(interp, 1);
    return TCL_OK;
}

int u2b2_core_tcl_u2b2_uninitialize(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool handled = false;
    int const status = u2b2_core_tcl_init_u2b2_uninitialize(&args, &handled, argc, argv);
    if (status != TCL_OK || handled) return status;
    U2B2_TCL_INTERFACE::destroy_instance();
    set_int_result(interp, 1);
    return TCL_OK;
}

int u2b2_core_tcl_u2b2_get_modules_list(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool handled = false;
    int const status = u2b2_core_tcl_init_u2b2_get_modules_list(&args, &handled, argc, argv);
    if (status != TCL_OK || handled) return status;
    if (U2B2_TCL_INTERFACE::get_instance() == nullptr) {
        return atcl_error_msg_impl(interp, "%s", U2B2_CORE_TCL_ERROR_NOT_INITIALIZED);
    }
    u2b2_load_modules();
    std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>> const modules = u2b2_list_modules();
    Tcl_Obj* const list = Tcl_NewListObj(0, nullptr);
    for (KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> const module : modules) {
        Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(module.cname(), -1));
    }
    Tcl_SetObjResult(interp, list);
    return TCL_OK;
}

int u2b2_core_tcl_u2b2_disable_module(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool handled = false;
    int const status = u2b2_core_tcl_init_u2b2_disable_module(&args, &handled, argc, argv);
    if (status != TCL_OK || handled) return status;
    if (U2B2_TCL_INTERFACE::get_instance() == nullptr) {
        return atcl_error_msg_impl(interp, "%s", U2B2_CORE_TCL_ERROR_NOT_INITIALIZED);
    }
    // Looked up, not interned: the block-model namespace may be finalized, and
    // adding a name to it then is an internal error. A name never interned
    // names no module; every loaded module's block type is interned already.
    char const* const name = args.get_one_arg_option(U2B2_CORE_TCL_AUTO_ARG_NAME);
    KSYM const symbol = KSYM::get(KSYM::from_id(KSYM_NAMESPACE_BCM), name != nullptr ? name : "");
    bool const disabled = !symbol.is_null() && u2b2_disable_module(KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(symbol));
    set_int_result(interp, disabled ? 1 : 0);
    return TCL_OK;
}

int u2b2_core_tcl_u2b2_run_prototype(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool handled = false;
    int const status = u2b2_core_tcl_init_u2b2_run_prototype(&args, &handled, argc, argv);
    if (status != TCL_OK || handled) return status;
    U2B2_TCL_INTERFACE* const tcl_interface = U2B2_TCL_INTERFACE::get_instance();
    if (tcl_interface == nullptr) return atcl_error_msg_impl(interp, "%s", U2B2_CORE_TCL_ERROR_NO_NETLISTS);
    U2B2_DIRECTOR director;
    {
        std::unique_ptr<U2B2_DIRECTOR_ARGS> const post_fit(U2B2_DIRECTOR_ARGS::get_post_fit_args());
        director.work(tcl_interface->get_chip_entry(), *post_fit);
    }
    u2b2_cdb_write_dbs();
    set_int_result(interp, 1);
    return TCL_OK;
}
