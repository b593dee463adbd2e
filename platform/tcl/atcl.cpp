// The Tcl layer: current interpreter, package set-up, the command wrapper,
// results, scripts and the standard commands.
#include "platform/tcl/atcl.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/msg/msg.h"
#include "platform/tcl/atcl_args.h"
#include "platform/tcl/atcl_internal.h"

namespace {

// Ends in the separator because atcl_full_package_name appends the bare name directly.
constexpr char const* ATCL_NAMESPACE_ROOT = "::velmora::";

// What atcl_end_package_setup keeps of a finished set-up. m_commands holds unqualified names in
// registration order, which is the order help lists them in.
struct ATCL_PACKAGE_RECORD {
    std::string m_version;
    std::string m_library;
    std::string m_prefix;
    std::vector<std::string> m_commands;
};

// The set-up between atcl_begin_package_setup and atcl_end_package_setup.
struct ATCL_SETUP {
    bool m_open = false;
    // An unloading set-up creates no commands: atcl_end_package_setup returns before installing,
    // and atcl_unregister_package refuses to run unless this is set.
    bool m_unload = false;
    std::string m_name;
    std::string m_version;
    std::string m_library;
    std::string m_prefix;
    // The rows are copied, but m_name stays the registering library's own pointer, so that text
    // must remain valid until atcl_end_package_setup has run.
    std::vector<ATCL_CALLBACK> m_callbacks;
    // Keeps a failure until the set-up ends: a bad row sets TCL_ERROR here while the good rows are
    // still installed, and atcl_end_package_setup then answers it.
    int m_status = TCL_OK;
};

// The layer's state. Never destroyed, so that libraries' static destructors
// may still unregister packages at exit in any order.
// A package a library recorded at load, for Tcl as a static package.
struct ATCL_STATIC_PACKAGE {
    std::string m_prefix;
    Tcl_PackageInitProc* m_init;
    Tcl_PackageInitProc* m_safe_init;
    bool m_declared = false;  // handed to Tcl
};

// m_mutex guards all the other members and is not recursive. Functions copy what they need under
// it and release it before they call Tcl or post a message, because Tcl can call back into
// atcl_interp_deleted, which takes the same lock.
struct ATCL_STATE {
    std::mutex m_mutex;
    Tcl_Interp* m_interp = nullptr;
    std::map<std::string, ATCL_PACKAGE_RECORD> m_packages;
    ATCL_SETUP m_setup;
    std::vector<ATCL_STATIC_PACKAGE> m_static_packages;
};

// The state is built on the first call, so a library whose static initialiser runs before this
// file's globals are set up can already record a package.
ATCL_STATE& atcl_state() {
    static ATCL_STATE* const s_state = new ATCL_STATE;
    return *s_state;
}

std::atomic<bool> s_dynamically_loading{false};
// Tcl `load` commands running now (any thread).
std::atomic<int> s_tcl_loads{0};
// Whether Tcl has been told where it runs (Tcl_FindExecutable).
std::mutex s_tcl_start_mutex;
// Guarded by s_tcl_start_mutex. Once true it stays true, so Tcl_FindExecutable is called at most
// once from here, and not at all after an interpreter has been handed over.
bool s_tcl_started = false;
// Innermost running command of this thread. The frames live on the C++ stack inside
// ATCL_FRAME_SCOPE and are linked through m_outer.
thread_local ATCL_CALL_FRAME* s_frame = nullptr;

// The client data of one created command.
struct ATCL_COMMAND_ENTRY {
    ATCL_CALLBACK m_callback;
    std::string m_package;
    std::string m_command;
};

void atcl_post_error(std::string const& text) {
    MSG_E* const msg = new MSG_E;
    msg->set_text(text);
    msg_post(msg, nullptr);
}

// Formats in two passes: the first measures, the second writes. The measuring pass works on a
// va_copy because vsnprintf consumes its list. For "abc" n is 3, the buffer gets 4 bytes for the
// terminator, and the resize drops it again. A null format, a format error or empty output gives
// an empty string; va_end on args stays with the caller.
std::string atcl_vformat(char const* format, va_list args) {
    if (format == nullptr) return std::string();
    va_list copy;
    va_copy(copy, args);
    int const n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(n));
    return text;
}

// "::velmora::dcalc" for "::velmora::dcalc" and for "dcalc".
std::string atcl_full_package_name(char const* name) {
    std::string const text = name != nullptr ? name : "";
    // Only a leading "::" marks a name as complete: "a::b" still becomes "::velmora::a::b".
    if (text.rfind("::", 0) == 0) return text;
    return ATCL_NAMESPACE_ROOT + text;
}

// The last part of a qualified name ("dcalc" of "::velmora::dcalc").
std::string atcl_tail(std::string const& name) {
    size_t const pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

// A null interpreter means the one of the running command, or else the current one. The answer can
// still be null, so callers test it.
Tcl_Interp* atcl_resolve(Tcl_Interp* interp) { return interp != nullptr ? interp : atcl_calling_interpreter(); }

// Tcl runs this when an interpreter goes away, whoever deletes it. The comparison keeps the
// deletion of some other interpreter from clearing the current one.
void atcl_interp_deleted(ClientData, Tcl_Interp* interp) {
    ATCL_STATE& state = atcl_state();
    std::lock_guard<std::mutex> const lock(state.m_mutex);
    if (state.m_interp == interp) state.m_interp = nullptr;
}

// Pushes the frame of one running command for its lifetime.
class ATCL_FRAME_SCOPE {
  public:
    // The frame borrows pointers into the entry instead of copying its strings. Saving the
    // previous frame in m_outer makes commands nest: when a command's script runs a second
    // command, that one sees its own frame, and the destructor brings the first one back, also
    // when an exception unwinds.
    ATCL_FRAME_SCOPE(Tcl_Interp* interp, ATCL_COMMAND_ENTRY const* entry) {
        m_frame.m_interp = interp;
        m_frame.m_package = &entry->m_package;
        m_frame.m_command = entry->m_command.c_str();
        m_frame.m_outer = s_frame;
        s_frame = &m_frame;
    }
    ~ATCL_FRAME_SCOPE() { s_frame = m_frame.m_outer; }
    ATCL_FRAME_SCOPE(ATCL_FRAME_SCOPE const&) = delete;
    ATCL_FRAME_SCOPE& operator=(ATCL_FRAME_SCOPE const&) = delete;

  private:
    ATCL_CALL_FRAME m_frame;
};

// Keeps a command's output in the order it was printed when stdout is a
// file or a pipe, where Tcl's stdout channel and C stdio buffer apart: what
// the script wrote through Tcl before the command goes out first, and what
// the command printed through C stdio (the readers' and builders' progress
// lines) goes out before anything the script writes after it.
class ATCL_OUTPUT_ORDER_SCOPE {
  public:
    ATCL_OUTPUT_ORDER_SCOPE() {
        if (Tcl_Channel const channel = Tcl_GetStdChannel(TCL_STDOUT); channel != nullptr) Tcl_Flush(channel);
    }
    ~ATCL_OUTPUT_ORDER_SCOPE() { std::fflush(stdout); }
    ATCL_OUTPUT_ORDER_SCOPE(ATCL_OUTPUT_ORDER_SCOPE const&) = delete;
    ATCL_OUTPUT_ORDER_SCOPE& operator=(ATCL_OUTPUT_ORDER_SCOPE const&) = delete;
};

// The procedure receives null client data, since the entry belongs to the layer; package and
// command name are reachable through atcl_current_frame while it runs.
int atcl_string_command(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv) {
    auto const* entry = static_cast<ATCL_COMMAND_ENTRY const*>(client_data);
    ATCL_FRAME_SCOPE const scope(interp, entry);
    ATCL_OUTPUT_ORDER_SCOPE const order;
    return atcl_guard(interp, [&] { return entry->m_callback.m_proc(nullptr, interp, argc, argv); });
}

// m_obj_proc is set here: atcl_install picks this wrapper only for rows without m_proc, and
// atcl_register_callbacks drops rows that have neither.
int atcl_object_command(ClientData client_data, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    auto const* entry = static_cast<ATCL_COMMAND_ENTRY const*>(client_data);
    ATCL_FRAME_SCOPE const scope(interp, entry);
    ATCL_OUTPUT_ORDER_SCOPE const order;
    return atcl_guard(interp, [&] { return entry->m_callback.m_obj_proc(nullptr, interp, objc, objv); });
}

// Called by Tcl when the command is deleted, also as part of its namespace, so an entry lives as
// long as its command.
void atcl_delete_entry(ClientData client_data) { delete static_cast<ATCL_COMMAND_ENTRY*>(client_data); }

// Creates the set-up's commands in `interp`; answers the status.
int atcl_install(Tcl_Interp* interp, ATCL_SETUP const& setup) {
    // Looked up first because Tcl refuses to create a namespace that exists; a package set up a
    // second time adds its commands to the one already there.
    Tcl_Namespace* ns = Tcl_FindNamespace(interp, setup.m_name.c_str(), nullptr, TCL_GLOBAL_ONLY);
    if (ns == nullptr) ns = Tcl_CreateNamespace(interp, setup.m_name.c_str(), nullptr, nullptr);
    if (ns == nullptr) {
        atcl_post_error("ERROR: Cannot create the namespace of Tcl package " + setup.m_name + ": " +
                        Tcl_GetStringResult(interp));
        return TCL_ERROR;
    }
    Tcl_Namespace* const global = Tcl_GetGlobalNamespace(interp);
    int status = TCL_OK;
    for (ATCL_CALLBACK const& callback : setup.m_callbacks) {
        std::string const qualified = setup.m_name + "::" + callback.m_name;
        // Tcl owns the entry once the command is created. A row that gives both procedures becomes
        // a string command, because m_proc is tested first.
        auto* const entry = new ATCL_COMMAND_ENTRY{callback, setup.m_name, callback.m_name};
        Tcl_Command const token =
            callback.m_proc != nullptr
                ? Tcl_CreateCommand(interp, qualified.c_str(), atcl_string_command, entry, atcl_delete_entry)
                : Tcl_CreateObjCommand(interp, qualified.c_str(), atcl_object_command, entry, atcl_delete_entry);
        // Without a token Tcl has not taken the entry, so it is freed here. The remaining commands
        // are still created, and the failure shows only in the status.
        if (token == nullptr) {
            delete entry;
            status = TCL_ERROR;
            continue;
        }
        // Must come before the import below, since Tcl imports only exported names. The 0 adds to
        // the namespace's export list instead of clearing it first.
        Tcl_Export(interp, ns, callback.m_name, 0);
        // The global name stays with whoever had it first (a user's proc, another package).
        if (Tcl_FindCommand(interp, callback.m_name, global, TCL_GLOBAL_ONLY) == nullptr) {
            // A failed import is no error, because the command stays reachable by its qualified
            // name; only Tcl's message is cleared.
            if (Tcl_Import(interp, global, qualified.c_str(), 0) != TCL_OK) Tcl_ResetResult(interp);
        }
    }
    return status;
}

// Tcl's `load` holds its package lock while the library's static
// initialisers run, so a library that declared a static package then
// (Tcl_StaticPackage takes the same lock) would hang the load. The layer
// wraps `load`: while it runs, the layer reports dynamic loading, and the
// library declares nothing; Tcl finds its initialiser by name instead.
struct ATCL_LOAD_ORIGINAL {
    // The wrapped command's procedure and the client data it expects; atcl_load_command must pass
    // the two on together.
    Tcl_ObjCmdProc* m_proc;
    ClientData m_client_data;
};
// Doubles as the mark that an interpreter's `load` is already wrapped.
constexpr char const* ATCL_LOAD_ASSOC = "atcl_load_wrapper";

int atcl_load_command(ClientData client_data, Tcl_Interp* interp, int objc, Tcl_Obj* const* objv) {
    auto const* original = static_cast<ATCL_LOAD_ORIGINAL const*>(client_data);
    // Libraries opened since the last hand-over (by the program, by name) are
    // known to Tcl before `load {} Prefix` looks for them.
    atcl_declare_static_packages();
    // A count, not a flag: a library's initialiser may itself run `load`, and other threads may
    // load too, so the end of one load must not report that none is running.
    ++s_tcl_loads;
    int const status = original->m_proc(original->m_client_data, interp, objc, objv);
    --s_tcl_loads;
    return status;
}

void atcl_free_load_original(ClientData client_data, Tcl_Interp*) {
    delete static_cast<ATCL_LOAD_ORIGINAL*>(client_data);
}

void atcl_wrap_load(Tcl_Interp* interp) {
    // A second wrap would stack another layer on the first and replace the association that frees
    // the first record.
    if (Tcl_GetAssocData(interp, ATCL_LOAD_ASSOC, nullptr) != nullptr) return;
    Tcl_CmdInfo info;
    // An interpreter without a `load` command, or whose `load` has no object procedure, is left as
    // it is.
    if (Tcl_GetCommandInfo(interp, "::load", &info) == 0 || info.objProc == nullptr) return;
    auto* const original = new ATCL_LOAD_ORIGINAL{info.objProc, info.objClientData};
    // Ties the record's life to the interpreter, so it is there whenever the wrapped command can
    // run.
    Tcl_SetAssocData(interp, ATCL_LOAD_ASSOC, atcl_free_load_original, original);
    // Only the object procedure and its client data change; the other fields go back as Tcl
    // reported them.
    info.objProc = atcl_load_command;
    info.objClientData = original;
    Tcl_SetCommandInfo(interp, "::load", &info);
}

}  // namespace

// ---------------------------------------------------------------- frames
ATCL_CALL_FRAME* atcl_current_frame() { return s_frame; }

Tcl_Interp* atcl_calling_interpreter() {
    if (s_frame != nullptr && s_frame->m_interp != nullptr) return s_frame->m_interp;
    return atcl_get_interpreter();
}

// ---------------------------------------------------------------- interpreter
Tcl_Interp* atcl_get_interpreter() {
    ATCL_STATE& state = atcl_state();
    std::lock_guard<std::mutex> const lock(state.m_mutex);
    return state.m_interp;
}

// Makes `interp` the current interpreter and prepares it: wraps `load`, provides "misc", and asks
// to be told of its deletion. Null only clears the current interpreter. May be called again with
// the same interpreter.
void atcl_set_interpreter(Tcl_Interp* interp) {
    if (interp != nullptr) {
        {
            std::lock_guard<std::mutex> const lock(s_tcl_start_mutex);
            s_tcl_started = true;
        }
        atcl_wrap_load(interp);
        // The suite package "misc", which packages of the system require: the
        // layer provides it empty.
        Tcl_PkgProvideEx(interp, "misc", "1.0", nullptr);
        // Removing the callback before adding it leaves one registration, however often the same
        // interpreter is set.
        Tcl_DontCallWhenDeleted(interp, atcl_interp_deleted, nullptr);
        Tcl_CallWhenDeleted(interp, atcl_interp_deleted, nullptr);
    }
    {
        ATCL_STATE& state = atcl_state();
        std::lock_guard<std::mutex> const lock(state.m_mutex);
        state.m_interp = interp;
    }
    // Runs after the block above has released the lock, which atcl_declare_static_packages takes
    // itself.
    if (interp != nullptr) atcl_declare_static_packages();
}

namespace {

// A relative entry of auto_path names a folder below wherever the program
// happens to run, so a folder there could supply or shadow the system's
// packages. Each entry is kept absolute: a relative one the user listed in
// TCLLIBPATH is taken from the working folder at start-up, any other (one
// Tcl derived without the program's place) is left out. The environment is
// read inside the script, never put into it.
void atcl_keep_auto_path_absolute(Tcl_Interp* interp) {
    // Runs as a lambda so that its variables do not stay behind as globals, and tests `string is
    // list` so that a malformed TCLLIBPATH raises no error. An entry counts as listed only when
    // spelled the same: with TCLLIBPATH "lib" and working folder /work, "lib" becomes /work/lib
    // while "./lib" is dropped. auto_path is assigned last, so a failure before that leaves it
    // unchanged.
    static char const* const s_script = R"tcl(apply {{} {
        set listed {}
        if {[info exists ::env(TCLLIBPATH)] && [string is list $::env(TCLLIBPATH)]} {
            set listed $::env(TCLLIBPATH)
        }
        set kept {}
        foreach dir $::auto_path {
            if {[file pathtype $dir] eq "absolute"} {
                lappend kept $dir
            } elseif {$dir in $listed} {
                lappend kept [file normalize $dir]
            }
        }
        set ::auto_path $kept
    }})tcl";
    if (Tcl_EvalEx(interp, s_script, -1, TCL_EVAL_GLOBAL) != TCL_OK)
        atcl_post_error(std::string("ERROR: auto_path could not be checked: ") + Tcl_GetStringResult(interp));
    Tcl_ResetResult(interp);
}

}  // namespace

int atcl_adopt_interpreter(Tcl_Interp* interp) {
    if (interp == nullptr) return TCL_ERROR;
    // An interpreter that is already current wins: the one given is then not prepared or made
    // current, yet the answer is TCL_OK.
    if (atcl_get_interpreter() != nullptr) return TCL_OK;
    // As `load <layer> Atcl` would have done.
    return Atcl_Init(interp);
}

Tcl_Interp* atcl_create_interpreter() {
    // A process that has no interpreter yet has not told Tcl where it runs
    // (encodings, script library). A tclsh has: it hands its interpreter over.
    // Tcl is given the program's own file, as tclsh gives it its argv[0]:
    // without it `info nameofexecutable` is empty and Tcl's start-up puts the
    // folders it derives from the program's place, relative ones then
    // (./lib), on auto_path.
    {
        std::lock_guard<std::mutex> const lock(s_tcl_start_mutex);
        if (!s_tcl_started) {
            std::error_code ec;
            // With an error code given, a failed read does not throw; Tcl then receives null
            // instead of an empty name. This step has to precede Tcl_CreateInterp.
            std::string const program = std::filesystem::read_symlink("/proc/self/exe", ec).string();
            Tcl_FindExecutable(ec || program.empty() ? nullptr : program.c_str());
        }
        s_tcl_started = true;
    }
    Tcl_Interp* const interp = Tcl_CreateInterp();
    // Not fatal: the interpreter is still set up and returned, without Tcl's script library, and
    // the cause is posted.
    if (Tcl_Init(interp) != TCL_OK) {
        atcl_post_error(std::string("ERROR: The Tcl script library was not found: ") + Tcl_GetStringResult(interp));
        Tcl_ResetResult(interp);
    }
    // Placed after Tcl_Init, whose start-up script fills auto_path, and before other code can
    // obtain the interpreter through atcl_get_interpreter.
    atcl_keep_auto_path_absolute(interp);
    atcl_set_interpreter(interp);
    return interp;
}

void atcl_delete_interpreter(Tcl_Interp* interp) {
    if (interp == nullptr) return;
    {
        ATCL_STATE& state = atcl_state();
        std::lock_guard<std::mutex> const lock(state.m_mutex);
        // Cleared before the deletion starts, so nobody is handed an interpreter that is being
        // torn down. The lock is released first because Tcl_DeleteInterp runs atcl_interp_deleted,
        // which takes it.
        if (state.m_interp == interp) state.m_interp = nullptr;
    }
    Tcl_DeleteInterp(interp);
}

// ---------------------------------------------------------------- static packages
void atcl_record_static_package(char const* prefix, Tcl_PackageInitProc* init, Tcl_PackageInitProc* safe_init) {
    if (prefix == nullptr || *prefix == '\0' || init == nullptr || atcl_is_dynamically_loading()) return;
    ATCL_STATE& state = atcl_state();
    std::lock_guard<std::mutex> const lock(state.m_mutex);
    // Recording the same prefix and procedures again changes nothing; the same prefix with a
    // different procedure is kept as a further entry.
    for (ATCL_STATIC_PACKAGE const& p : state.m_static_packages)
        if (p.m_prefix == prefix && p.m_init == init && p.m_safe_init == safe_init) return;
    state.m_static_packages.push_back({prefix, init, safe_init});
}

void atcl_declare_static_packages() {
    ATCL_STATE& state = atcl_state();
    std::vector<ATCL_STATIC_PACKAGE> pending;
    {
        std::lock_guard<std::mutex> const lock(state.m_mutex);
        for (ATCL_STATIC_PACKAGE& p : state.m_static_packages) {
            if (p.m_declared) continue;
            // Marked while the lock is held, so two threads arriving together do not both hand the
            // package over. The copies in `pending` stay valid even if the vector grows after the
            // lock is released.
            p.m_declared = true;
            pending.push_back(p);
        }
    }
    // Outside the layer's lock: Tcl takes its own.
    for (ATCL_STATIC_PACKAGE const& p : pending)
        Tcl_StaticPackage(nullptr, p.m_prefix.c_str(), p.m_init, p.m_safe_init);
}

bool atcl_is_dynamically_loading() { return s_dynamically_loading.load() || s_tcl_loads.load() > 0; }
// Answers the previous setting, so a caller can put it back afterwards.
bool atcl_set_dynamically_loading(bool on) { return s_dynamically_loading.exchange(on); }

// ---------------------------------------------------------------- packages
int atcl_begin_package_setup(char const* package_name, char const* version, char const* library_name,
                             char const* function_prefix, bool unload) {
    ATCL_STATE& state = atcl_state();
    std::string dropped;
    int status = TCL_OK;
    {
        std::lock_guard<std::mutex> const lock(state.m_mutex);
        if (state.m_setup.m_open) dropped = state.m_setup.m_name;
        state.m_setup = ATCL_SETUP();
        if (package_name == nullptr || *package_name == '\0') {
            status = TCL_ERROR;
        } else {
            state.m_setup.m_open = true;
            state.m_setup.m_unload = unload;
            state.m_setup.m_name = atcl_full_package_name(package_name);
            state.m_setup.m_version = version != nullptr ? version : "";
            state.m_setup.m_library = library_name != nullptr ? library_name : "";
            state.m_setup.m_prefix = function_prefix != nullptr ? function_prefix : "";
        }
    }
    if (!dropped.empty()) atcl_post_error("ERROR: The set-up of Tcl package " + dropped + " was not ended");
    if (status != TCL_OK) atcl_post_error("ERROR: A Tcl package set-up needs a package name");
    return status;
}

int atcl_register_callbacks(ATCL_CALLBACK const* callbacks) {
    ATCL_STATE& state = atcl_state();
    std::vector<std::string> errors;
    {
        std::lock_guard<std::mutex> const lock(state.m_mutex);
        ATCL_SETUP& setup = state.m_setup;
        if (!setup.m_open) {
            errors.emplace_back("ERROR: Tcl commands were registered outside a package set-up");
        } else if (callbacks != nullptr) {
            // The table ends at the first row whose m_name is null. A row with an empty name or no
            // procedure is reported and skipped, and the rows after it still count. A null table
            // registers nothing and answers TCL_OK.
            for (ATCL_CALLBACK const* row = callbacks; row->m_name != nullptr; ++row) {
                if (*row->m_name == '\0' || (row->m_proc == nullptr && row->m_obj_proc == nullptr)) {
                    errors.push_back("ERROR: Tcl package " + setup.m_name + " has a command \"" + row->m_name +
                                     "\" without procedure");
                    setup.m_status = TCL_ERROR;
                    continue;
                }
                setup.m_callbacks.push_back(*row);
            }
        }
    }
    for (std::string const& e : errors) atcl_post_error(e);
    return errors.empty() ? TCL_OK : TCL_ERROR;
}

int atcl_end_package_setup() {
    ATCL_STATE& state = atcl_state();
    ATCL_SETUP setup;
    Tcl_Interp* interp = nullptr;
    {
        std::lock_guard<std::mutex> const lock(state.m_mutex);
        if (!state.m_setup.m_open) return TCL_ERROR;
        setup = std::move(state.m_setup);
        // Needed after the move: m_open is a plain bool and would still read true, leaving the
        // set-up open.
        state.m_setup = ATCL_SETUP();
        interp = state.m_interp;
    }
    // The work of an unloading set-up was done by atcl_unregister_package, which left any failure
    // in m_status.
    if (setup.m_unload) return setup.m_status;
    if (interp == nullptr) return TCL_ERROR;  // the package reports the missing interpreter
    int const status = atcl_install(interp, setup);
    ATCL_PACKAGE_RECORD record{setup.m_version, setup.m_library, setup.m_prefix, {}};
    for (ATCL_CALLBACK const& callback : setup.m_callbacks) record.m_commands.emplace_back(callback.m_name);
    {
        std::lock_guard<std::mutex> const lock(state.m_mutex);
        // Replaces the record of an earlier set-up of the same name, so help shows the latest one.
        state.m_packages[setup.m_name] = std::move(record);
    }
    // A failure to create commands takes precedence over one noted during registration.
    return status == TCL_OK ? setup.m_status : status;
}

int atcl_unregister_package(Tcl_Interp* interp) {
    ATCL_STATE& state = atcl_state();
    std::string name;
    {
        std::lock_guard<std::mutex> const lock(state.m_mutex);
        if (!state.m_setup.m_open || !state.m_setup.m_unload) {
            name.clear();
        } else {
            name = state.m_setup.m_name;
        }
        if (interp == nullptr) interp = state.m_interp;
    }
    if (name.empty()) {
        atcl_post_error("ERROR: A Tcl package was unregistered outside an unloading package set-up");
        return TCL_ERROR;
    }
    int status = TCL_OK;
    if (interp == nullptr) {
        status = TCL_ERROR;
    } else {
        if (Tcl_Namespace* const ns = Tcl_FindNamespace(interp, name.c_str(), nullptr, TCL_GLOBAL_ONLY)) {
            // Deletes the package's commands with it, which frees their entries and removes the
            // global names imported from them.
            Tcl_DeleteNamespace(ns);
        }
        // Passed as separate words, so the package name needs no quoting. New objects start with a
        // count of zero, so each is held during the call and released after it.
        Tcl_Obj* const forget[] = {Tcl_NewStringObj("package", -1), Tcl_NewStringObj("forget", -1),
                                   Tcl_NewStringObj(name.c_str(), -1)};
        for (Tcl_Obj* obj : forget) Tcl_IncrRefCount(obj);
        if (Tcl_EvalObjv(interp, 3, forget, TCL_EVAL_GLOBAL) != TCL_OK) status = TCL_ERROR;
        for (Tcl_Obj* obj : forget) Tcl_DecrRefCount(obj);
        Tcl_ResetResult(interp);
    }
    std::lock_guard<std::mutex> const lock(state.m_mutex);
    state.m_packages.erase(name);
    // Lets atcl_end_package_setup answer the failure too. m_open is tested again because the lock
    // was free in between.
    if (state.m_setup.m_open && status != TCL_OK) state.m_setup.m_status = status;
    return status;
}

int atcl_package_require(Tcl_Interp* interp, char const* name, char const* version, bool exact, bool quiet) {
    interp = atcl_resolve(interp);
    if (interp == nullptr || name == nullptr || *name == '\0') return TCL_ERROR;
    // An empty version counts as none, and `exact` has no effect without a version.
    char const* const wanted = version != nullptr && *version != '\0' ? version : nullptr;
    if (Tcl_PkgRequire(interp, name, wanted, exact && wanted != nullptr ? 1 : 0) != nullptr) return TCL_OK;
    if (!quiet) atcl_post_error(std::string("ERROR: ") + Tcl_GetStringResult(interp));
    return TCL_ERROR;
}

// ---------------------------------------------------------------- results and scripts
int atcl_error_msg_impl(Tcl_Interp* interp, char const* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = atcl_vformat(format, args);
    va_end(args);
    interp = atcl_resolve(interp);
    if (interp == nullptr) return TCL_ERROR;
    ATCL_CALL_FRAME* const frame = s_frame;
    if (frame != nullptr && frame->m_interp == interp) {
        // Collects several errors of one command: after "A", reporting "B" leaves "A", a newline,
        // then "B". If the result no longer holds the frame's last error text, the new text
        // replaces it.
        if (frame->m_has_error && frame->m_error_text == Tcl_GetStringResult(interp)) {
            text = frame->m_error_text + "\n" + text;
        }
        frame->m_has_error = true;
        frame->m_error_text = text;
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
    return TCL_ERROR;
}

void atcl_tcl_output(Tcl_Interp* interp, char const* text, bool append) {
    interp = atcl_resolve(interp);
    if (interp == nullptr) return;
    if (text == nullptr) text = "";
    if (append) {
        Tcl_AppendResult(interp, text, static_cast<char*>(nullptr));
    } else {
        Tcl_SetObjResult(interp, Tcl_NewStringObj(text, -1));
    }
}

int atcl_tcl_eval(Tcl_Interp* interp, char const* script, bool global_level) {
    interp = atcl_resolve(interp);
    if (interp == nullptr) return TCL_ERROR;
    if (script == nullptr) return atcl_error_msg_impl(interp, "%s", "ERROR: No Tcl script to evaluate");
    return Tcl_EvalEx(interp, script, -1, global_level ? TCL_EVAL_GLOBAL : 0);
}

// Runs in the current interpreter, not the calling one, even while a command of another
// interpreter is running. `result` receives the script's result or its error message, and is
// emptied when there is no interpreter.
int atcl_post(char const* command, bool global_level, std::string& result) {
    Tcl_Interp* const interp = atcl_get_interpreter();
    if (interp == nullptr) {
        result.clear();
        return TCL_ERROR;
    }
    int const status = atcl_tcl_eval(interp, command, global_level);
    result = Tcl_GetStringResult(interp);
    return status;
}

// Puts a backslash before the characters Tcl would interpret inside a double-quoted word: a$b[c]
// becomes a\$b\[c\]. Spaces, braces and semicolons stay as they are, so the result has to be
// placed between quotes.
std::string atcl_transform_string(char const* text) {
    std::string out;
    if (text == nullptr) return out;
    for (char const* p = text; *p != '\0'; ++p) {
        switch (*p) {
            case '\\':
            case '"':
            case '$':
            case '[':
            case ']':
                out += '\\';
                break;
            default:
                break;
        }
        out += *p;
    }
    return out;
}

// ---------------------------------------------------------------- standard commands
int atcl_help_cmd(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    if (argc > 2) return atcl_error_msg_impl(interp, "%s", "ERROR: Usage: help ?<command>?");
    ATCL_CALL_FRAME const* const frame = atcl_current_frame();
    std::string const package = frame != nullptr && frame->m_package != nullptr ? *frame->m_package : std::string();
    std::map<std::string, ATCL_PACKAGE_RECORD> packages;
    {
        ATCL_STATE& state = atcl_state();
        std::lock_guard<std::mutex> const lock(state.m_mutex);
        // Run as a command, help covers its own package only; called without a frame it covers all
        // of them. The records are copied so that the text is built without the lock.
        if (package.empty()) {
            packages = state.m_packages;
        } else if (auto it = state.m_packages.find(package); it != state.m_packages.end()) {
            packages.insert(*it);
        } else {
            // Inserts an empty record, so a package that is not recorded still gets its heading,
            // with no commands below it.
            packages[package];
        }
    }
    std::string text;
    if (argc == 1) {
        for (auto const& [name, record] : packages) {
            if (!text.empty()) text += "\n";
            text += "Commands of package " + name + (record.m_version.empty() ? "" : " " + record.m_version) + ":";
            for (std::string const& command : record.m_commands) text += "\n  " + command;
        }
        atcl_tcl_output(interp, text.c_str(), false);
        return TCL_OK;
    }
    // Reduces a qualified name to its last part, to match the unqualified names in the records.
    std::string const wanted = atcl_tail(argv[1] != nullptr ? argv[1] : "");
    for (auto const& [name, record] : packages) {
        for (std::string const& command : record.m_commands) {
            if (command != wanted) continue;
            if (ATCL_CMD const* const cmd = ATCL_CMD::find(atcl_tail(name), command)) {
                text = cmd->get_usage(ATCL_HELP_LONG);
            } else {
                text = "Command " + command + " of package " + name;
            }
            atcl_tcl_output(interp, text.c_str(), false);
            return TCL_OK;
        }
    }
    return atcl_error_msg_impl(interp, "ERROR: Unknown command \"%s\" in package %s", argv[1],
                               package.empty() ? "(any)" : package.c_str());
}

int atcl_set_dll_loading_cmd(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    if (argc > 2) return atcl_error_msg_impl(interp, "%s", "ERROR: Usage: set_dll_loading ?<boolean>?");
    if (argc == 2) {
        int on = 0;
        if (Tcl_GetBoolean(interp, argv[1], &on) != TCL_OK) {
            return atcl_error_msg_impl(interp, "ERROR: set_dll_loading expects a boolean value, got \"%s\"", argv[1]);
        }
        atcl_set_dynamically_loading(on != 0);
    }
    // Reports the combined state, so the answer can be 1 right after switching off if a Tcl `load`
    // is running.
    Tcl_SetObjResult(interp, Tcl_NewIntObj(atcl_is_dynamically_loading() ? 1 : 0));
    return TCL_OK;
}

extern "C" int Atcl_Init(Tcl_Interp* interp) {
    if (interp == nullptr) return TCL_ERROR;
    atcl_set_interpreter(interp);
    return Tcl_PkgProvideEx(interp, "Atcl", "1.0", nullptr);
}

// ---------------------------------------------------------------- exception boundary
void atcl_internal_error_exit(MSG_INTERNAL_ERROR_EXCEPTION const&) noexcept {
    // Flushed by hand because _Exit runs neither static destructors nor exit handlers, and
    // buffered output could be lost. fflush(nullptr) covers every C output stream.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(MSG_INTERNAL_ERROR_EXIT_CODE);
}

int atcl_exception_result(Tcl_Interp* interp, char const* text) noexcept {
    if (interp != nullptr) Tcl_SetObjResult(interp, Tcl_NewStringObj(text != nullptr ? text : "", -1));
    return TCL_ERROR;
}
