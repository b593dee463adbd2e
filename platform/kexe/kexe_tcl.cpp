// The framework's Tcl script runner: option handlers' scripts and Tcl mode.
#include "platform/kexe/kexe.h"

#include "platform/msg/msg.h"
#include "platform/tcl/atcl.h"

#include <linux/limits.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace {

// The interpreter the runner made (null when it used one it was given).
Tcl_Interp* s_created_interp = nullptr;

std::vector<std::string>& kexe_args_list() {
    static auto* s_list = new std::vector<std::string>;
    return *s_list;
}

void kexe_post_script_failure(std::string const& script, std::string const& reason) {
    auto* msg = new MSG_E;
    msg->fill_args("Tcl script %1!s! failed: %2!s!/EKEXE_TCL_SCRIPT_FAILED", script.c_str(), reason.c_str());
    msg->set_id(20007);
    msg_post(msg, nullptr);
}

}  // namespace

std::string* kexe_pending_script_value() {
    static auto* s_value = new std::string;
    return s_value;
}

void kexe_tcl_add_to_args_list(const char* word) { kexe_args_list().emplace_back(word != nullptr ? word : ""); }

std::vector<std::string> kexe_tcl_get_args_list() { return kexe_args_list(); }

bool kexe_tcl_source_tcl_script_bypass_incompatible_args_check(const char* script_path) {
    std::vector<std::string> words;
    words.swap(kexe_args_list());
    if (!kexe_pending_script_value()->empty()) words.push_back(*kexe_pending_script_value());
    std::string const script = script_path != nullptr ? script_path : "";
    if (script.empty() || ::access(script.c_str(), R_OK) != 0) {
        kexe_post_script_failure(script, "the file cannot be read");
        return false;
    }
    Tcl_Interp* interp = atcl_get_interpreter();
    if (interp == nullptr) interp = s_created_interp = atcl_create_interpreter();
    if (interp == nullptr) {
        kexe_post_script_failure(script, "no Tcl interpreter");
        return false;
    }
    Tcl_Obj* argv = Tcl_NewListObj(0, nullptr);
    for (auto const& w : words) Tcl_ListObjAppendElement(interp, argv, Tcl_NewStringObj(w.c_str(), int(w.size())));
    Tcl_SetVar2Ex(interp, "argv", nullptr, argv, TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argc", nullptr, Tcl_NewIntObj(int(words.size())), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argv0", nullptr, Tcl_NewStringObj(script.c_str(), int(script.size())), TCL_GLOBAL_ONLY);
    int const status = Tcl_EvalFile(interp, script.c_str());
    if (status != TCL_OK) {
        kexe_post_script_failure(script, Tcl_GetStringResult(interp));
        return false;
    }
    return true;
}

void kexe_tcl_release_interpreter() {
    if (s_created_interp == nullptr) return;
    if (atcl_get_interpreter() == s_created_interp) {
        atcl_delete_interpreter(s_created_interp);
        // The program's thread is not one of Tcl's: release its Tcl thread data here.
        Tcl_FinalizeThread();
    }
    s_created_interp = nullptr;
}
