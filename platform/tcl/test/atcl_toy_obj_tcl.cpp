// The sample package ::velmora::toy_obj (Tcl_Obj words, the layer's help and
// set_dll_loading commands, and commands that fail on purpose): commands,
// registration and static declaration.
#include <tcl.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_args.h"
#include "platform/tcl/test/atcl_toy_tcl.h"
#include "platform/tcl/test/atcl_toy_tcl_args_auto.h"

namespace {

constexpr char const* TOY_OBJ_UNIT = "platform/tcl/test/atcl_toy_obj_tcl";

int toy_sum(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = toy_obj_init_toy_sum(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    int count = 0;
    Tcl_Obj** items = nullptr;
    long sum = 0;
    if (Tcl_ListObjGetElements(nullptr, args.get_tcl_obj_one_arg_option(TOY_OBJ_AUTO_ARG_NODE_LIST), &count, &items) !=
        TCL_OK) {
        return atcl_error_msg_impl(interp, "%s", "ERROR: A list of integers is expected");
    }
    for (int i = 0; i < count; ++i) {
        long v = 0;
        if (Tcl_GetLongFromObj(nullptr, items[i], &v) != TCL_OK) {
            return atcl_error_msg_impl(interp, "%s", "ERROR: A list of integers is expected");
        }
        sum += v;
    }
    std::string const text = (args.get_no_arg_option(TOY_OBJ_AUTO_ARG_GID) ? "gid " : "") + std::to_string(sum);
    atcl_tcl_output(interp, text.c_str(), false);
    return TCL_OK;
}

int toy_path(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = toy_obj_init_toy_path(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    char const* const from = args.get_one_arg_option(TOY_OBJ_AUTO_ARG_FROM);
    char const* const to = args.get_one_arg_option(TOY_OBJ_AUTO_ARG_TO);
    if (from == nullptr && to == nullptr) {
        return atcl_error_msg_impl(interp, "%s", "ERROR: Must specify at least one of -from or -to");
    }
    toy_set_list(interp, {"from", from != nullptr ? from : "-", "to", to != nullptr ? to : "-"});
    return TCL_OK;
}

int toy_node(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = toy_obj_init_toy_node(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    toy_set_list(interp, {args.get_no_arg_option(TOY_OBJ_AUTO_ARG_GID) ? "gid" : "name",
                          args.get_one_arg_option(TOY_OBJ_AUTO_ARG_NODE)});
    return TCL_OK;
}

int toy_run(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = toy_obj_init_toy_run(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    if (!args.is_option_specified_by_user(TOY_OBJ_AUTO_ARG_FLOW_NAME_AND_ARGS)) {
        atcl_tcl_output(interp, "no flow", false);
        return TCL_OK;
    }
    std::vector<std::string> const words = args.get_mult_arg_pos_option();
    // The flow "print_progress" writes its words through C stdio, as the
    // readers write their progress lines.
    if (!words.empty() && words[0] == "print_progress") {
        std::string line;
        for (size_t i = 1; i < words.size(); ++i) line += (i > 1 ? " " : "") + words[i];
        std::printf("%s\n", line.c_str());
    }
    toy_set_list(interp, words);
    return TCL_OK;
}

// Fails on purpose: an ordinary exception, an exception of no standard type
// (-node), or an internal error (-gid).
int toy_fail(ClientData, Tcl_Interp*, int objc, Tcl_Obj* const* objv) {
    ATCL_ARGS args;
    bool stop = false;
    int const status = toy_obj_init_toy_fail(&args, &stop, objc, objv);
    if (status != TCL_OK || stop) return status;
    if (args.get_no_arg_option(TOY_OBJ_AUTO_ARG_GID)) {
        MSG_INTERNAL_ERROR::report("toy internal check", "TOY", TOY_OBJ_UNIT, __LINE__);
    }
    if (args.get_one_arg_option(TOY_OBJ_AUTO_ARG_NODE) != nullptr) throw 42;
    throw std::runtime_error("ERROR: toy_fail failed on purpose");
}

ATCL_CALLBACK const toy_obj_tcl_callbacks[] = {{nullptr, "toy_sum", toy_sum},
                                               {nullptr, "toy_path", toy_path},
                                               {nullptr, "toy_node", toy_node},
                                               {nullptr, "toy_run", toy_run},
                                               {nullptr, "toy_fail", toy_fail},
                                               {atcl_help_cmd, "help", nullptr},
                                               {atcl_set_dll_loading_cmd, "set_dll_loading", nullptr},
                                               {}};

// Records the package with the Tcl layer, unless packages are loaded dynamically.
struct TOY_OBJ_AUTO_TOY_OBJ_TCL_INIT {
    TOY_OBJ_AUTO_TOY_OBJ_TCL_INIT() { atcl_record_static_package("Toy_obj", Toy_obj_Init, nullptr); }
} const s_toy_obj_tcl_init;

}  // namespace

extern "C" int Toy_obj_Init(Tcl_Interp* interp) {
    if (atcl_adopt_interpreter(interp) != TCL_OK) return TCL_ERROR;
    return atcl_guard(interp, [] {
        toy_register("::velmora::toy_obj", toy_obj_tcl_callbacks, TOY_OBJ_UNIT);
        return TCL_OK;
    });
}

extern "C" int Toy_obj_Unload(Tcl_Interp* interp, int) {
    return atcl_guard(interp, [] {
        toy_unregister("::velmora::toy_obj", "platform_tcl_test_toy_obj", "toy_obj_toy_obj", TOY_OBJ_UNIT);
        return TCL_OK;
    });
}
