// The plug-in's entries that act without a dialog of their own, and the
// helpers behind them.
//
// The shell finds each entry by its plain name (dlsym) and calls it on its
// GUI thread. Every entry runs inside mdb_guard (sys/mdb/mdb_guard.h): an
// internal error ends the process with the internal-error exit; nothing
// else leaves an entry.
//
// - mdb_dyn_organize_ksf asks ORGANIZE_KSF; on yes the project manager
//   rewrites the revision's settings file ordered by category
//   (ORGANIZE_KSF_FAILED when it cannot).
// - mdb_dyn_system_console starts the system console
//   (gen_get_syscon_bin_path() + "system-console") in the current project's
//   folder, with " -project-dir=<folder>" unless `sld_disable_project_autoload`
//   is on; mdb_dyn_external_memory_interface starts it with the
//   external-memory-interface toolkit's script. A missing program posts
//   SYSTEM_CONSOLE_NOT_INSTALLED with the tool's name.
// - mdb_dyn_ksys opens a file, or creates a new system-integration document
//   (file type 190) for an empty name; mdb_dyn_pbip opens a file and ignores
//   an empty name.
// - mdb_dyn_check_netlist starts flow 33 (check and save all netlist
//   changes) in the window when the netlist has changes to check, else posts
//   CANNOT_START_CHECK_NETLIST.
#pragma once

#include <string>

class ADB_CDB_INTERFACE;
class KUI_FRAME_WND;
class PROJ_PROJECT;

#define MDB_EXPORT __attribute__((visibility("default")))

extern "C" {
MDB_EXPORT void mdb_dyn_organize_ksf();
MDB_EXPORT void mdb_dyn_system_console();
MDB_EXPORT void mdb_dyn_external_memory_interface();
MDB_EXPORT void mdb_dyn_ksys(std::string& file_name);
MDB_EXPORT void mdb_dyn_pbip(std::string& file_name);
MDB_EXPORT void mdb_dyn_check_netlist(KUI_FRAME_WND* frame);
}

// The values passed to the shell's services.
inline constexpr int MDB_FLOW_CHECK_AND_SAVE_NETLIST = 33;  // FSTR_FLOW_ENUM
inline constexpr int MDB_FILE_TYPE_KSYS = 190;              // FIO_FILE_TYPE

// Unless `answer` is yes (6) and `run` is set, nothing; else the project
// manager rewrites the settings file (ORGANIZE_KSF_FAILED when it cannot).
void mdb_impl_organize_ksf(int answer, bool run);
// The system console's program.
std::string mdb_get_system_console_path();
// The toolkit arguments of the external-memory-interface toolkit: the
// console's processor-access property (setting
// `mdb_system_console_processor_access`) and its desktop script.
std::string mdb_external_memory_interface_arguments();
// Starts `executable` followed directly by `arguments` in `working_dir`;
// SYSTEM_CONSOLE_NOT_INSTALLED with `tool_name` when the program is missing.
void mdb_launch_toolkit(std::string const& executable, std::string const& arguments, std::string const& tool_name,
                        std::string const& working_dir);
// One word of a command line as thr_process_create reads it back: the text
// itself when it holds no blank, double quote or backslash, else the text
// double-quoted with '"' and '\' escaped.
std::string mdb_command_line_word(std::string const& text);
// Starts the check flow in `frame` when `needed` (or the interface's
// check-and-save flag, when there is an interface) holds, else posts
// CANNOT_START_CHECK_NETLIST.
void mdb_check_netlist(bool needed, ADB_CDB_INTERFACE* cdb, KUI_FRAME_WND* frame);
// The current project of the project library, which stays loaded; null
// when none is open. Internal errors "Unable to load project_service" and
// "Unable to find function proj_dyn_impl_get_current".
PROJ_PROJECT* mdb_get_current_project();
