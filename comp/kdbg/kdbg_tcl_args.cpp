// The Tcl package ::velmora::asmdbg (see kdbg_tcl_args.h).
#include "comp/kdbg/kdbg_tcl_args.h"

#include "comp/asmdbg/asmdbg_main.h"
#include "comp/asmdbg/asmdbg_sys.h"
#include "comp/kdbg/kdbg_tcl_args_auto.h"
#include "platform/acf/pjc_project.h"
#include "platform/mem/mem_mrc_handle.h"

#include <vector>

namespace {

constexpr const char* s_unit = "comp/kdbg/kdbg_tcl_args";
ASMDBG_UNIT_REGISTRATION const s_registration("KDBG");

ATCL_CALLBACK const kdbg_asmdbg_tcl_callbacks[] = {{kdbg_dump_ffit, "asmdbg_dump_ffit", nullptr},
                                                   {kdbg_run_flow, "asmdbg_run_flow", nullptr},
                                                   {kdbg_initialize_debug_env, "asmdbg_initialize_debug_env", nullptr},
                                                   {nullptr, nullptr, nullptr}};

}  // namespace

// ---------------------------------------------------------------- registration
int kdbg_asmdbg_register_tcl(Tcl_Interp*) {
    atcl_begin_package_setup(KDBG_AUTO_LONG_PKG_ASMDBG, "1.0", nullptr, nullptr, false);
    atcl_register_callbacks(kdbg_asmdbg_tcl_callbacks);
    atcl_end_package_setup();
    Tcl_Interp* const interp = atcl_get_interpreter();
    if (interp == nullptr)
        MSG_INTERNAL_ERROR::report("A Tcl interpreter must exist before registering ::velmora::asmdbg!", "KDBG", s_unit,
                                   __LINE__);
    return Tcl_PkgProvideEx(interp, KDBG_AUTO_LONG_PKG_ASMDBG, "1.0", nullptr);
}

int kdbg_asmdbg_unregister_tcl() {
    Tcl_Interp* const interp = atcl_get_interpreter();
    if (interp == nullptr)
        MSG_INTERNAL_ERROR::report("A Tcl interpreter must exist before unregistering ::velmora::asmdbg!", "KDBG",
                                   s_unit, __LINE__);
    atcl_begin_package_setup(KDBG_AUTO_LONG_PKG_ASMDBG, "1.0", "compile_debug", "kdbg_asmdbg", true);
    atcl_unregister_package(interp);
    atcl_end_package_setup();
    return TCL_OK;
}

extern "C" int Asmdbg_Init(Tcl_Interp* interp) {
    if (atcl_adopt_interpreter(interp) != TCL_OK) return TCL_ERROR;
    return atcl_guard(interp, [interp] {
        kdbg_asmdbg_register_tcl(interp);
        return TCL_OK;
    });
}

extern "C" int Asmdbg_Unload(Tcl_Interp* interp, int) {
    return atcl_guard(interp, [] {
        kdbg_asmdbg_unregister_tcl();
        return TCL_OK;
    });
}

// ---------------------------------------------------------------- forwarders
void kdbg_run_debug_flow(std::list<std::string>& list) { asmdbg_run_debug_flow(list); }
void kdbg_dump_ffit_file(const char* file_name) { asmdbg_dump_ffit_file(file_name); }
bool kdbg_init_debug_env(const char* project_name) { return asmdbg_init_debug_env(project_name); }

// ---------------------------------------------------------------- commands
int kdbg_dump_ffit(ClientData, Tcl_Interp*, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = kdbg_init_dump_ffit(&args, &stop, argc, argv);
    if (status != TCL_OK || stop) return status;
    kdbg_dump_ffit_file(args.get_one_arg_pos_option(0));
    return TCL_OK;
}

int kdbg_run_flow(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = kdbg_init_run_flow(&args, &stop, argc, argv);
    if (status != TCL_OK || stop) return status;
    std::vector<std::string> const words = args.get_mult_arg_pos_option();
    std::list<std::string> list(words.begin(), words.end());
    // What the flow run would stop the process for is a Tcl error here.
    if (list.empty()) return atcl_error_msg_impl(interp, "%s", "Missing the name of the debug flow to run !");
    if (!asmdbg_has_debug_flow(list.front()))
        return atcl_error_msg_impl(interp, "Could not find a debug flow with the name \"%s\"", list.front().c_str());
    std::list<std::string> const arguments(std::next(list.begin()), list.end());
    if (std::string const error = asmdbg_check_debug_flow_arguments(arguments); !error.empty())
        return atcl_error_msg_impl(interp, "%s", error.c_str());
    kdbg_run_debug_flow(list);
    return TCL_OK;
}

int kdbg_initialize_debug_env(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = kdbg_init_initialize_debug_env(&args, &stop, argc, argv);
    if (status != TCL_OK || stop) return status;
    MEM_MRC_HANDLE_TO<PJC_PROJECT> project = PJC_PROJECT::get_current_project();
    if (project.is_null()) return atcl_error_msg_impl(interp, "%s", KDBG_AUTO_ASMDBG_ERROR_NO_OPEN_PROJECT_EXISTS);
    MEM_MRC_HANDLE_TO<PJC_REVISION> revision = project->get_active_revision();
    if (revision.is_null())
        return atcl_error_msg_impl(interp, "%s", KDBG_AUTO_ASMDBG_ERROR_CANNOT_FIND_DEFAULT_REVISION);
    std::string const name = project->get_name();
    revision.release();
    project.release();
    if (!kdbg_init_debug_env(name.c_str()))
        return atcl_error_msg_impl(interp, "%s", KDBG_AUTO_ASMDBG_ERROR_FAIL_TO_INIT_DEBUG_ENV);
    return TCL_OK;
}
