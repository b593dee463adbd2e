// The suite's process environment as the system's programs ask for it:
// whether the process runs inside the suite's graphical host, and the
// directory of the project the process works on.
//
//     FIO_PATH dir(gen_get_project_dir_path());   // the open project's directory
//     if (gen_get_is_qt()) ...                     // false in a command-line program
//
// The project directory is that of the project open in the project manager
// (ACF_MANAGER, platform/acf); "" when none is open, which names the current
// directory to callers that resolve relative paths against it.
//
// Thread-safe.
#pragma once

#include <string>

// Whether the process runs inside the graphical host (false until set).
bool gen_get_is_qt();
// Sets the answer of gen_get_is_qt (the graphical host does, at start);
// returns the previous one.
bool gen_set_is_qt(bool is_qt);

// The directory of the open project; "" when no project is open.
std::string gen_get_project_dir_path();

// The database folder of the open project ("<project dir>/db"); "" when no
// project is open.
std::string gen_get_db_dir_full_name();

// The folder of the suite's system-console program, ending in "/", so that
// the program is this followed directly by "system-console": the folder
// named by the environment variable DD_SYSCON_BIN_DIR when set, else
// "system_console/bin/" below the current folder.
std::string gen_get_syscon_bin_path();

// The folder of the suite's executables (`velmora_sh`), ending in "/": the
// folder named by the environment variable DD_MODULE_PATH when set, else
// the running program's own folder.
std::string gen_get_module_path();

// The legal texts of the About dialog: the trademark text (with web links
// written as plain "http..." words) and the legal warning. Each has a text
// of its own until a test sets another; an empty argument restores it.
std::string gen_get_legal_trademark_text();
std::string gen_get_legal_warning_text();
void gen_set_legal_trademark_text_for_test(std::string const& text);
void gen_set_legal_warning_text_for_test(std::string const& text);
// The suite's legal notice: the trademark text, a line break and the legal
// warning, each line (also those within a text) starting with `prefix`; no
// line break at the end.
std::string gen_get_legal_text(const char* prefix);
// The installation's internal Tcl directory, ending in "/": the environment
// variable DD_TCL_INTERNAL_DIR when set, else "tcl/internal/" beside the program.
std::string gen_get_tcl_internal_fullpath();
