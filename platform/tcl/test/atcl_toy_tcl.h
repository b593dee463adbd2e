// Registration helpers of the sample packages, in the pattern of the system's
// packages (set-up, command table, Tcl_PkgProvideEx; and the unloading set-up).
#pragma once

#include <tcl.h>

#include <string>
#include <vector>

#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl.h"

namespace {

int toy_register(char const* name, ATCL_CALLBACK const* callbacks, char const* unit) {
    atcl_begin_package_setup(name, "1.0", nullptr, nullptr, false);
    atcl_register_callbacks(callbacks);
    atcl_end_package_setup();
    Tcl_Interp* const interp = atcl_get_interpreter();
    if (interp == nullptr) {
        MSG_INTERNAL_ERROR::report(std::string("A Tcl interpreter must exist before registering ") + name + "!", "TOY",
                                   unit, __LINE__);
    }
    return Tcl_PkgProvideEx(interp, name, "1.0", nullptr);
}

int toy_unregister(char const* name, char const* library, char const* prefix, char const* unit) {
    Tcl_Interp* const interp = atcl_get_interpreter();
    if (interp == nullptr) {
        MSG_INTERNAL_ERROR::report(std::string("A Tcl interpreter must exist before unregistering ") + name + "!",
                                   "TOY", unit, __LINE__);
    }
    atcl_begin_package_setup(name, "1.0", library, prefix, true);
    atcl_unregister_package(interp);
    return atcl_end_package_setup();
}

[[maybe_unused]] void toy_set_list(Tcl_Interp* interp, std::vector<std::string> const& words) {
    Tcl_Obj* const list = Tcl_NewListObj(0, nullptr);
    for (std::string const& w : words) {
        Tcl_ListObjAppendElement(interp, list, Tcl_NewStringObj(w.data(), static_cast<int>(w.size())));
    }
    Tcl_SetObjResult(interp, list);
}

}  // namespace
