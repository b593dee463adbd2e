// The Tcl layer: the process's Tcl 8.6 interpreter and the packages that the
// system's libraries register with it.
//
// Model
// -----
// - The layer has one current interpreter (atcl_get_interpreter). A program
//   or test creates it through the layer (atcl_create_interpreter), a host
//   hands its own over (atcl_set_interpreter), or a plain tclsh loads the
//   layer as the Tcl package Atcl, which makes that tclsh's interpreter the
//   current one:
//       load /path/libplatform_tcl.so Atcl
//   The layer forgets an interpreter when Tcl deletes it. In a tclsh, a
//   package library loaded before Atcl makes its interpreter the current one
//   itself.
// - A package is a set of commands in the namespace ::velmora::<name>. Its
//   library records it with the layer at load (unless the layer is loading
//   packages dynamically):
//       atcl_record_static_package("Toy", Toy_Init, nullptr);
//   and the layer declares it to Tcl as a static package when an interpreter
//   becomes its current one, before each `load` in an interpreter it knows, or
//   when asked (atcl_declare_static_packages). A static initialiser never calls
//   Tcl: Tcl's `load` holds a lock while the library's static initialisers
//   run, and Tcl_StaticPackage waits for that lock, which would hang the load.
//   The package registers its commands in its initialiser, which Tcl runs on
//   `load {} Prefix` (or `load lib.so Prefix`); the initialiser first makes
//   that interpreter the layer's current one when there is none (a tclsh that
//   loaded the package library before Atcl), as Atcl would:
//       if (atcl_adopt_interpreter(interp) != TCL_OK) return TCL_ERROR;
//       atcl_begin_package_setup("::velmora::toy", "1.0", nullptr, nullptr, false);
//       atcl_register_callbacks(toy_tcl_callbacks);   // {proc, "name", nullptr}..., {}
//       atcl_end_package_setup();                     // creates the commands
//       Tcl_PkgProvideEx(atcl_get_interpreter(), "::velmora::toy", "1.0", nullptr);
//   Its unload function undoes it:
//       atcl_begin_package_setup("::velmora::toy", "1.0", "toy_lib", "toy_toy", true);
//       atcl_unregister_package(atcl_get_interpreter());
//       atcl_end_package_setup();
//   The layer wraps `load` in its interpreters: while a `load` runs, the
//   layer reports dynamic loading, the library records no static package,
//   and Tcl finds its initialiser by name.
//   The commands live in the package's namespace, are exported from it and
//   are also imported into the global namespace where that name is still
//   free, so scripts may call `update_mif` or `::velmora::<name>::update_mif`.
// - Every command runs inside the layer's command wrapper: an ordinary C++
//   exception leaving the command becomes result 1 (TCL_ERROR) with the
//   exception's text; an internal error (MSG_INTERNAL_ERROR_EXCEPTION, whose
//   text MSG_INTERNAL_ERROR::report has posted) ends the process with
//   MSG_INTERNAL_ERROR_EXIT_CODE (3). No exception reaches Tcl's C frames.
//   atcl_guard gives package initialisers the same protection.
// - Commands set errors with atcl_error_msg_impl (printf-style; sets the
//   interpreter's result and answers 1) and results with atcl_tcl_output.
//   Arguments are parsed against the generated tables with ATCL_ARGS
//   (atcl_args.h); `-h`, `-help` and `-long_help` answer the command's usage.
// - Texts put inside a double-quoted word of a script pass through
//   atcl_transform_string, which escapes every character that could end the
//   word or substitute (\ " $ [ ]), so no text can change what a script runs:
//       std::string script = "check_internal \"" + atcl_transform_string(rev) + "\"";
//       int status = atcl_tcl_eval(interp, script.c_str(), false);
//
// Threads: the layer's interpreter belongs to one thread; commands run on it.
// The registries (packages, dynamic-loading flag) may be touched from static
// initialisers of any library.
#pragma once

#include <tcl.h>

#include <exception>
#include <string>

#include "platform/msg/msg_internal_error.h"
#include "platform/tcl/atcl_fwd.h"

// ---------------------------------------------------------------- interpreter
// The current interpreter; null when there is none.
Tcl_Interp* atcl_get_interpreter();
// Makes `interp` the current interpreter (null: none). The layer forgets it
// when Tcl deletes it.
void atcl_set_interpreter(Tcl_Interp* interp);
// Creates an initialised interpreter (Tcl_Init: the script library is found,
// `package require` works) and makes it the current one. As a tclsh, the
// process first tells Tcl its own file (`info nameofexecutable`); every
// auto_path folder is absolute (a relative one of TCLLIBPATH is taken from
// the working folder, no other relative one is kept).
Tcl_Interp* atcl_create_interpreter();
// Deletes an interpreter made by atcl_create_interpreter (or any other).
void atcl_delete_interpreter(Tcl_Interp* interp);

// For a package's initialiser, which Tcl runs in `interp`: when the layer has
// no current interpreter, sets the layer up in `interp` as `load <layer> Atcl`
// does (current interpreter, `load` wrapped, Atcl provided). TCL_OK, or
// TCL_ERROR for a null interpreter.
int atcl_adopt_interpreter(Tcl_Interp* interp);

// Records, from a library's static initialiser, the package it carries: its
// prefix ("Dbm"), initialiser and safe initialiser (may be null). Calls no Tcl
// function. Nothing is recorded while the layer loads dynamically; a repeated
// record is ignored.
void atcl_record_static_package(char const* prefix, Tcl_PackageInitProc* init, Tcl_PackageInitProc* safe_init);
// Declares every recorded package not declared yet to Tcl as a static package
// (Tcl_StaticPackage with no interpreter), so that `load {} Prefix` finds it.
// The layer calls it itself (see above); never from a static initialiser.
void atcl_declare_static_packages();

// Whether packages are loaded dynamically: when the flag is set (off by
// default), and while a Tcl `load` runs in an interpreter the layer knows. A
// package library then records no static package at load, and is loaded
// with `load lib.so Prefix`.
bool atcl_is_dynamically_loading();
// Sets the flag; returns its previous value.
bool atcl_set_dynamically_loading(bool on);

// ---------------------------------------------------------------- packages
// One row of a package's command table: a command procedure taking its words
// as strings (m_proc) or one taking them as Tcl objects (m_obj_proc), and the
// command name. The table ends with an empty row ({} or {nullptr, nullptr,
// nullptr}):
//     ATCL_CALLBACK const katm_dbm_tcl_callbacks[] = {
//         {katm_update_mif, "update_mif", nullptr},          // string words
//         {nullptr, "get_routing_fanin", cdb_re_get_routing_fanin},  // object words
//         {nullptr, nullptr, nullptr}};
// The procedures get a null client data.
struct ATCL_CALLBACK {
    Tcl_CmdProc* m_proc;
    char const* m_name;
    Tcl_ObjCmdProc* m_obj_proc;
};
static_assert(sizeof(ATCL_CALLBACK) == 3 * sizeof(void*), "a callback row is three pointer-sized fields");

// Opens the set-up of one package. `package_name` is its full name
// ("::velmora::dcalc"; a bare "dcalc" means the same), which is also its
// namespace. `library_name` (the library's base name) and `function_prefix`
// (the common prefix of its registration functions) are recorded for an
// unload. `unload` false: the set-up registers the package; true: it
// unregisters it. An unfinished earlier set-up is dropped (and reported).
// Answers 0, or 1 for a missing name.
int atcl_begin_package_setup(char const* package_name, char const* version, char const* library_name,
                             char const* function_prefix, bool unload);
// Adds the rows of `callbacks` (up to the empty row) to the open set-up.
// Answers 0; 1 without an open set-up or for a row without procedure.
int atcl_register_callbacks(ATCL_CALLBACK const* callbacks);
// Ends the set-up. Registering: creates the commands in the current
// interpreter (1 when there is none). Unregistering: answers the status of the
// set-up's atcl_unregister_package. 1 without an open set-up.
int atcl_end_package_setup();
// Inside an unregistering set-up: deletes the package's namespace and commands
// in `interp` (null: the current interpreter) and forgets its `package
// provide`. Unregistering a package that is not registered does nothing and
// answers 0; 1 without an open unregistering set-up or without interpreter.
int atcl_unregister_package(Tcl_Interp* interp);
// `package require` of `name` (and `version` unless null or empty; `exact`
// asks for that version exactly). Answers 0, or 1 with Tcl's error text in the
// interpreter's result; unless `quiet`, a failure is also posted as an error
// message. Null `interp`: the current interpreter.
int atcl_package_require(Tcl_Interp* interp, char const* name, char const* version, bool exact, bool quiet);

// ---------------------------------------------------------------- results and scripts
// Sets the interpreter's result to the printf-style text and answers 1
// (TCL_ERROR). A second error text of the same command is added as a new line,
// so a command that reports several problems keeps all of them. Null
// `interp`: the interpreter of the running command, or the current one.
int atcl_error_msg_impl(Tcl_Interp* interp, char const* format, ...) __attribute__((format(printf, 2, 3)));
// Appends `text` to the interpreter's result (`append`), or replaces the
// result with it. Null `text` is the empty text; null `interp` as above.
void atcl_tcl_output(Tcl_Interp* interp, char const* text, bool append);
// Evaluates `script` (at global level when `global_level`) and answers Tcl's
// status; the result stays in the interpreter. Null script or no
// interpreter: 1.
int atcl_tcl_eval(Tcl_Interp* interp, char const* script, bool global_level);
// Evaluates `command` in the current interpreter (at global level when
// `global_level`); `result` receives the interpreter's result text, also on
// failure. Answers Tcl's status (1 without interpreter).
int atcl_post(char const* command, bool global_level, std::string& result);
// `text` escaped for use inside a double-quoted Tcl word: a backslash before
// each of \ " $ [ ]; no quotes are added and every other character passes
// unchanged. Null is the empty text.
std::string atcl_transform_string(char const* text);

// ---------------------------------------------------------------- standard commands
// `help ?command?`: without a word, the commands of the package it belongs to
// (every package's outside one); with a command name, its usage.
int atcl_help_cmd(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
// `set_dll_loading ?boolean?`: sets the dynamic-loading flag when given a
// boolean; answers the flag (0 or 1).
int atcl_set_dll_loading_cmd(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);

// The initialiser of the layer's own Tcl package, Atcl 1.0.
extern "C" int Atcl_Init(Tcl_Interp* interp);

// ---------------------------------------------------------------- exception boundary
// The internal-error end of the process: flushes the output and exits with
// MSG_INTERNAL_ERROR_EXIT_CODE. The internal-error text was posted by
// MSG_INTERNAL_ERROR::report when the exception was made.
[[noreturn]] void atcl_internal_error_exit(MSG_INTERNAL_ERROR_EXCEPTION const& error) noexcept;
// Sets `text` as the interpreter's result and answers TCL_ERROR.
int atcl_exception_result(Tcl_Interp* interp, char const* text) noexcept;

// Runs `fn` (returning a Tcl status) so that no exception leaves it: an
// ordinary exception becomes TCL_ERROR with its text, an internal error ends
// the process. For the package initialisers and unload functions that Tcl calls.
template <typename FN>
int atcl_guard(Tcl_Interp* interp, FN&& fn) noexcept {
    try {
        return fn();
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        atcl_internal_error_exit(e);
    } catch (std::exception const& e) {
        return atcl_exception_result(interp, e.what());
    } catch (...) {
        return atcl_exception_result(interp, "ERROR: unknown C++ exception");
    }
}
