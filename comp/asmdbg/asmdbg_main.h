// The assembler's debug command: its framework object and the entry
// functions through which the command line and the Tcl package reach the
// debug environment and the flow registry.
//
// Model
// -----
// The program (kdbg, comp/kdbg) hands KASMDBG_FRAMEWORK::instance() to the
// compiler framework's standard main. The framework opens the project's
// design (initialize_databases: the design-database root, the project
// manager, the latest snapshot, the design's set-up, the device and family
// checks), prints its banner in execute, and unloads the design again in
// release_databases. A script (kdbg <project> -t script.tcl) then works
// through the entry functions:
//
//     asmdbg_init_debug_env("top");        // opens "top", fills ASMDBG_DEBUG_ENV
//     std::list<std::string> words{"fit_dump", "-fit", "-ffit"};
//     asmdbg_run_debug_flow(words);        // makes, records and runs the flow
//
// A missing or malformed project or revision name on the command line is
// posted as an error and answered false; other failed checks are internal
// errors (module tag "ASMDBG"), which do not return; a design that cannot be
// loaded is told on standard output and answered false. Everything runs in the caller's thread.
#pragma once

#include "platform/kexe/kexe.h"

#include <list>
#include <string>

class KASMDBG_FRAMEWORK : public KCU_FRAMEWORK {
  public:
    // The process's one framework object (made on first use, guarded;
    // destroyed at exit).
    static KASMDBG_FRAMEWORK* instance();
    ~KASMDBG_FRAMEWORK() override;

    // The project and focus names must name designs; in Tcl mode a missing
    // project is fine. A failed check posts an error naming the check
    // ("PROJECT_NAME_REQUIRED", "INVALID_PROJECT_NAME: <name>",
    // "INVALID_FOCUS_ENTITY_NAME: <name>") and answers false.
    bool post_check_arguments() override;
    bool create_facade() override;
    // The design-database root for the facade, then initialize_khd_databases.
    bool initialize_databases() override;
    // The command's banner; true when no error was posted.
    bool execute() override;
    bool write_reports(bool /*success*/, const char* /*report*/) override { return true; }
    bool write_databases(bool /*success*/) override { return true; }
    // Unloads and removes the design, then the base's release.
    bool release_databases() override;

    // Opens the project (when none is open) and loads its latest snapshot;
    // false, with the database error line on standard output, when the
    // design cannot be loaded.
    bool initialize_khd_databases();

  private:
    KASMDBG_FRAMEWORK();
};

// Opens the project `project_name` through the framework and fills the debug
// environment; false (the environment untouched) when the name fails the
// argument check (posted) or the databases cannot be opened.
bool asmdbg_init_debug_env(const char* project_name);
// Runs the flow the list's first element names, with the rest as its
// arguments; the first element is removed from the list. An empty list or
// an unknown name is an internal error.
void asmdbg_run_debug_flow(std::list<std::string>& list);
// Has no effect.
void asmdbg_dump_ffit_file(const char* file_name);
// Whether the registry knows a flow of that name.
bool asmdbg_has_debug_flow(std::string const& name);
// The flow's argument rules as a check that does not stop the process: ""
// when `arguments` read, otherwise the text the flow would report.
std::string asmdbg_check_debug_flow_arguments(std::list<std::string> const& arguments);

// The elements joined in order, each after one blank ("" for none).
std::string asmdbg_concatenate(std::list<std::string> const& list);
// Stores the open project's chip entry in the compiler proxy.
void asmdbg_init_project();
// Forgets the chip entry and the die information the proxy borrowed.
void asmdbg_unload_project();
