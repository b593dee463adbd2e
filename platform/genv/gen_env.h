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

// The suite's legal notice, two lines, each line starting with `prefix`
// and ending in a line break except the last one.
std::string gen_get_legal_text(const char* prefix);
// Test API: the notice's lines (without prefix, one a line) that
// gen_get_legal_text answers from now on; null brings the fixed notice back.
void gen_set_legal_text_for_test(const char* text);
