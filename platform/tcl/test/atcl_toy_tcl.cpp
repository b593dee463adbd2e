// The sample package ::velmora::toy (string words): commands, registration
// and static declaration, in the pattern of the system's packages.
#include <tcl.h>

#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_args.h"
#include "platform/tcl/test/atcl_toy_tcl.h"
#include "platform/tcl/test/atcl_toy_tcl_args_auto.h"

namespace {

constexpr char const* TOY_UNIT = "platform/tcl/test/atcl_toy_tcl";
constexpr char const* TOY_ERROR_ILLEGAL_TYPE = "ERROR: Illegal message type: %s. Specify \"info\" or \"warning\".";

// ---------------------------------------------------------------- ::velmora::toy
int toy_refresh(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = toy_init_toy_refresh(&args, &stop, argc, argv);
    if (status != TCL_OK || stop) return status;
    atcl_tcl_output(interp, "refreshed", true);
    return TCL_OK;
}

// Hands the two values to a script procedure, each inside double quotes.
int toy_check(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = toy_init_toy_check(&args, &stop, argc, argv);
    if (status != TCL_OK || stop) return status;
    std::string const script = "toy_check_internal \"" +
                               atcl_transform_string(args.get_one_arg_option(TOY_AUTO_ARG_REVISION)) + "\" \"" +
                               atcl_transform_string(args.get_one_arg_pos_option(0)) + "\"";
    return atcl_tcl_eval(interp, script.c_str(), false);
}

int toy_is_compatible(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = toy_init_toy_is_compatible(&args, &stop, argc, argv);
    if (status != TCL_OK || stop) return status;
    Tcl_SetObjResult(interp, Tcl_NewIntObj(std::string(args.get_one_arg_pos_option(0)) == "current.db_info"));
    return TCL_OK;
}

// Answers what it parsed; every illegal word of -types is reported.
int toy_read(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = toy_init_toy_read(&args, &stop, argc, argv);
    if (status != TCL_OK || stop) return status;
    char const* const types = args.get_one_arg_option(TOY_AUTO_ARG_TYPES);
    char const* const help_ids = args.get_one_arg_option(TOY_AUTO_ARG_HELP_IDS);
    if (types != nullptr) {
        int count = 0;
        char const** words = nullptr;
        if (Tcl_SplitList(nullptr, types, &count, &words) == TCL_OK) {
            bool illegal = false;
            for (int i = 0; i < count; ++i) {
                std::string const w = words[i];
                if (w != "info" && w != "warning") {
                    atcl_error_msg_impl(interp, TOY_ERROR_ILLEGAL_TYPE, words[i]);
                    illegal = true;
                }
            }
            Tcl_Free(reinterpret_cast<char*>(words));
            if (illegal) return TCL_ERROR;
        }
    }
    toy_set_list(interp, {"banners", args.get_no_arg_option(TOY_AUTO_ARG_DISABLE_ALL_BANNERS) ? "0" : "1", "count",
                          args.get_no_arg_option(TOY_AUTO_ARG_GET_MESSAGE_COUNT) ? "1" : "0", "help_ids",
                          help_ids != nullptr ? help_ids : "-", "types", types != nullptr ? types : "-", "file",
                          args.get_one_arg_pos_option(0)});
    return TCL_OK;
}

ATCL_CALLBACK const toy_tcl_callbacks[] = {{toy_refresh, "toy_refresh", nullptr},
                                           {toy_check, "toy_check", nullptr},
                                           {toy_is_compatible, "toy_is_compatible", nullptr},
                                           {toy_read, "toy_read", nullptr},
                                           {nullptr, nullptr, nullptr}};

// Records the package with the Tcl layer, unless packages are loaded dynamically.
struct TOY_AUTO_TOY_TCL_INIT {
    TOY_AUTO_TOY_TCL_INIT() { atcl_record_static_package("Toy", Toy_Init, nullptr); }
} const s_toy_tcl_init;

}  // namespace

extern "C" int Toy_Init(Tcl_Interp* interp) {
    if (atcl_adopt_interpreter(interp) != TCL_OK) return TCL_ERROR;
    return atcl_guard(interp, [] {
        toy_register("::velmora::toy", toy_tcl_callbacks, TOY_UNIT);
        return TCL_OK;
    });
}

extern "C" int Toy_Unload(Tcl_Interp* interp, int) {
    return atcl_guard(interp, [] {
        toy_unregister("::velmora::toy", "platform_tcl_test_toy", "toy_toy", TOY_UNIT);
        return TCL_OK;
    });
}
