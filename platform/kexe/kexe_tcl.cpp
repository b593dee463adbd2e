// The framework's Tcl script runner: option handlers' scripts and Tcl mode.
#include "platform/kexe/kexe.h"

#include "platform/fio/fio_open.h"
#include "platform/msg/msg.h"
#include "platform/tcl/atcl.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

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

struct KEXE_PROGRAM_PACKAGE {
    std::string m_name;
    std::string m_version;
    std::string m_prefix;
};
std::mutex& kexe_program_packages_mutex() {
    static auto* s_mutex = new std::mutex;
    return *s_mutex;
}
std::vector<KEXE_PROGRAM_PACKAGE>& kexe_program_packages() {
    static auto* s_packages = new std::vector<KEXE_PROGRAM_PACKAGE>;
    return *s_packages;
}

// `package require` of the program's own packages loads their static
// package; a script (or index) that said otherwise first is kept.
void kexe_tcl_declare_program_packages(Tcl_Interp* interp) {
    std::vector<KEXE_PROGRAM_PACKAGE> packages;
    {
        std::lock_guard<std::mutex> const lock(kexe_program_packages_mutex());
        packages = kexe_program_packages();
    }
    for (KEXE_PROGRAM_PACKAGE const& p : packages) {
        Tcl_Obj* const query = Tcl_NewListObj(0, nullptr);
        Tcl_IncrRefCount(query);
        for (const char* word : {"package", "ifneeded", p.m_name.c_str(), p.m_version.c_str()})
            Tcl_ListObjAppendElement(nullptr, query, Tcl_NewStringObj(word, -1));
        bool const known =
            Tcl_EvalObjEx(interp, query, TCL_EVAL_GLOBAL) == TCL_OK && *Tcl_GetStringResult(interp) != '\0';
        if (!known) {
            Tcl_Obj* const load = Tcl_NewListObj(0, nullptr);
            for (const char* word : {"load", "", p.m_prefix.c_str()})
                Tcl_ListObjAppendElement(nullptr, load, Tcl_NewStringObj(word, -1));
            Tcl_ListObjAppendElement(nullptr, query, load);
            Tcl_EvalObjEx(interp, query, TCL_EVAL_GLOBAL);
        }
        Tcl_DecrRefCount(query);
        Tcl_ResetResult(interp);
    }
}

// The folder of the system's Tcl package indexes (a pkgIndex.tcl per
// package) for this program: lib/tcl of the installation the program runs
// from (<prefix>/bin/<program>), else the build tree's own index folder.
// "" when neither exists.
std::string kexe_tcl_package_dir() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path const exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path const installed = exe.parent_path().parent_path() / "lib" / "tcl";
        if (fs::is_directory(installed, ec)) return installed.string();
    }
#ifdef DD_BUILD_TCL_PACKAGE_DIR
    if (fs::is_directory(DD_BUILD_TCL_PACKAGE_DIR, ec)) return DD_BUILD_TCL_PACKAGE_DIR;
#endif
    return std::string();
}

// Makes `package require ::velmora::...` find the system's packages: the
// index folder goes onto auto_path (once).
void kexe_tcl_extend_auto_path(Tcl_Interp* interp) {
    static std::string const s_dir = kexe_tcl_package_dir();
    if (s_dir.empty()) return;
    Tcl_Obj* path = Tcl_GetVar2Ex(interp, "auto_path", nullptr, TCL_GLOBAL_ONLY);
    Tcl_Obj* const dir = Tcl_NewStringObj(s_dir.c_str(), int(s_dir.size()));
    Tcl_IncrRefCount(dir);
    int count = 0;
    Tcl_Obj** elements = nullptr;
    bool present = false;
    if (path != nullptr && Tcl_ListObjGetElements(nullptr, path, &count, &elements) == TCL_OK)
        for (int i = 0; i < count && !present; ++i) present = s_dir == Tcl_GetString(elements[i]);
    else
        path = nullptr;
    if (!present) {
        Tcl_Obj* const extended = path != nullptr ? Tcl_DuplicateObj(path) : Tcl_NewListObj(0, nullptr);
        Tcl_ListObjAppendElement(nullptr, extended, dir);
        Tcl_SetVar2Ex(interp, "auto_path", nullptr, extended, TCL_GLOBAL_ONLY);
    }
    Tcl_DecrRefCount(dir);
}

}  // namespace

std::string* kexe_pending_script_value() {
    static auto* s_value = new std::string;
    return s_value;
}

void kexe_tcl_add_to_args_list(const char* word) { kexe_args_list().emplace_back(word != nullptr ? word : ""); }

std::vector<std::string> kexe_tcl_get_args_list() { return kexe_args_list(); }

void kexe_tcl_record_program_package(const char* name, const char* version, const char* prefix) {
    if (name == nullptr || version == nullptr || prefix == nullptr) return;
    std::lock_guard<std::mutex> const lock(kexe_program_packages_mutex());
    for (KEXE_PROGRAM_PACKAGE const& p : kexe_program_packages())
        if (p.m_name == name && p.m_version == version) return;
    kexe_program_packages().push_back({name, version, prefix});
}

bool kexe_tcl_source_tcl_script_bypass_incompatible_args_check(const char* script_path, bool call_chain) {
    std::vector<std::string> words;
    words.swap(kexe_args_list());
    if (!kexe_pending_script_value()->empty()) words.push_back(*kexe_pending_script_value());
    std::string const script = script_path != nullptr ? script_path : "";
    if (script.empty() || ::access(script.c_str(), R_OK) != 0) {
        kexe_post_script_failure(script, "the file cannot be read");
        return false;
    }
    // Only a regular file is read: opening a FIFO or a device would wait for
    // a writer that may never come (the file layer's open refuses them
    // without waiting). A folder gets Tcl's own reason.
    FIO_OPEN_STATUS opened = FIO_OPEN_STATUS::OPENED;
    if (const int fd = fio_open_regular(script.c_str(), nullptr, &opened); fd >= 0) ::close(fd);
    std::error_code is_folder_error;
    if (opened != FIO_OPEN_STATUS::OPENED && !std::filesystem::is_directory(script, is_folder_error)) {
        kexe_post_script_failure(script, "the file cannot be read: it is not a regular file");
        return false;
    }
    Tcl_Interp* interp = atcl_get_interpreter();
    if (interp == nullptr) interp = s_created_interp = atcl_create_interpreter();
    if (interp == nullptr) {
        kexe_post_script_failure(script, "no Tcl interpreter");
        return false;
    }
    kexe_tcl_extend_auto_path(interp);
    kexe_tcl_declare_program_packages(interp);
    Tcl_Obj* argv = Tcl_NewListObj(0, nullptr);
    for (auto const& w : words) Tcl_ListObjAppendElement(interp, argv, Tcl_NewStringObj(w.c_str(), int(w.size())));
    Tcl_SetVar2Ex(interp, "argv", nullptr, argv, TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argc", nullptr, Tcl_NewIntObj(int(words.size())), TCL_GLOBAL_ONLY);
    Tcl_SetVar2Ex(interp, "argv0", nullptr, Tcl_NewStringObj(script.c_str(), int(script.size())), TCL_GLOBAL_ONLY);
    int const result = Tcl_EvalFile(interp, script.c_str());
    if (result != TCL_OK && !call_chain) {
        kexe_post_script_failure(script, Tcl_GetStringResult(interp));
        return false;
    }
    if (result != TCL_OK) {
        // As tclsh reports a failing script: the error with its call chain
        // (errorInfo: each command, procedure and the script's file and line).
        // The return options hold this error's own, also where the file
        // could not be opened and the global variable is an older error's.
        Tcl_Obj* const options = Tcl_GetReturnOptions(interp, result);
        Tcl_IncrRefCount(options);
        Tcl_Obj* const key = Tcl_NewStringObj("-errorinfo", -1);
        Tcl_IncrRefCount(key);
        Tcl_Obj* info = nullptr;
        Tcl_DictObjGet(nullptr, options, key, &info);
        std::string const reason = info != nullptr ? Tcl_GetString(info) : Tcl_GetStringResult(interp);
        Tcl_DecrRefCount(key);
        Tcl_DecrRefCount(options);
        kexe_post_script_failure(script, reason);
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
