// The plug-in's entries that act without a dialog of their own (see mdb_dyn.h).
#include "sys/mdb/mdb_dyn.h"

#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/fio/fio_file_system.h"
#include "platform/genv/gen_env.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/shell/kui_frame.h"
#include "platform/shell/proj_project.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"

#include <QString>

// Each entry wraps its work in a lambda run by mdb_guard, gathers live state there (the user's
// answer, the current project, the frame manager or the netlist interface) and mostly leaves the
// decision to a helper that takes that state as arguments. The two console entries share one path:
// program path, then argument text, then mdb_launch_toolkit, which joins them into one command
// line. The project library's handle is the state kept here between calls.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_dyn"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

constexpr const char* MDB_SYSTEM_CONSOLE = "System Console";
constexpr const char* MDB_EMIF_TOOLKIT = "External Memory Interface Toolkit";
constexpr const char* MDB_CHECK_NETLIST_USER = "mdb_dyn_check_netlist";

// The name is decoded with the locale's 8-bit encoding, so callers must pass it in that encoding
// for non-ASCII paths to survive.
void mdb_open_file(std::string const& file_name) {
    KUI_FRAME_MGR* const frames = KUI_FRAME_MGR::get_frame_mgr();
    MDB_CHECK(frames != nullptr, "Frame managar is null");
    frames->open_file(QString::fromLocal8Bit(file_name.c_str()), false, false, true);
}

}  // namespace

// ---------------------------------------------------------------- helpers
void mdb_impl_organize_ksf(int answer, bool run) {
    if (answer != MSG_ANSWER_YES || !run) return;
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    // Success is silent; only a failed rewrite posts a message.
    if (!acf->write_revision_file_using_file_category_model()) msg_post(MSG_MDB::O::ORGANIZE_KSF_FAILED(), nullptr);
}

// Joined without a separator, so the folder text must already end in one.
std::string mdb_get_system_console_path() { return gen_get_syscon_bin_path() + "system-console"; }

std::string mdb_external_memory_interface_arguments() {
    std::string const access = cfg_get_string_value("mdb_system_console_processor_access", "processor_access");
    // Starts with a blank because mdb_launch_toolkit adds none. A setting of processor_access
    // gives " --processor_access --desktop_script=system_console/bin/emdb_app.tcl".
    return " --" + access + " --desktop_script=" + std::string("system_console") + "/" + "bin" + "/" + "emdb_app.tcl";
}

std::string mdb_command_line_word(std::string const& text) {
    // An empty text also returns here, so it stays empty rather than becoming a pair of quotes.
    if (text.find_first_of(" \t\"\\") == std::string::npos) return text;
    std::string word = "\"";
    for (char const c : text) {
        // The backslash goes in ahead of the character it protects: a\b c becomes "a\\b c", while
        // the blank needs only the surrounding quotes.
        if (c == '"' || c == '\\') word.push_back('\\');
        word.push_back(c);
    }
    word.push_back('"');
    return word;
}

// The arguments are appended as they stand, so they must bring their own leading blank and have
// their words quoted already.
void mdb_launch_toolkit(std::string const& executable, std::string const& arguments, std::string const& tool_name,
                        std::string const& working_dir) {
    // Tests the raw path; the quoted form used in the command line would not name the file.
    if (!FIO_FILE_SYSTEM::exists(executable)) {
        msg_post(MSG_MDB::O::SYSTEM_CONSOLE_NOT_INSTALLED(tool_name), nullptr);
        return;
    }
    // The program's own path is one word too, whatever folder it lies in.
    std::string const command_line = mdb_command_line_word(executable) + arguments;
    msg_post(MSG_MDB::DEBUG_MSG("Starting %s: %s", tool_name.c_str(), command_line.c_str()), nullptr);
    thr_process_create(command_line.c_str(), working_dir.c_str());
}

void mdb_check_netlist(bool needed, ADB_CDB_INTERFACE* cdb, KUI_FRAME_WND* frame) {
    // The interface's flag replaces the caller's value in both directions, so needed counts only
    // when cdb is null.
    if (cdb != nullptr) needed = cdb->is_check_and_save_needed();
    if (!needed) {
        msg_post(MSG_MDB::O::CANNOT_START_CHECK_NETLIST(), nullptr);
    } else if (frame != nullptr) {
        // When a check is needed but frame is null, neither a flow nor a message results.
        frame->start_flow(MDB_FLOW_CHECK_AND_SAVE_NETLIST, QString(), true, false, true);
    }
}

PROJ_PROJECT* mdb_get_current_project() {
    // Loaded once and kept for the process, as the shell keeps it.
    static THR_DRL_LIBRARY* const s_library = thr_drl_load("project_service");
    // The load is tried on the first call only; its result, null included, is what later calls
    // see.
    MDB_CHECK(s_library != nullptr, "Unable to load project_service");
    // The cast is unchecked, so PROJ_DYN_IMPL_GET_CURRENT must match the library function's real
    // signature.
    auto const get_current =
        reinterpret_cast<PROJ_DYN_IMPL_GET_CURRENT>(thr_drl_find_function(s_library, "proj_dyn_impl_get_current"));
    MDB_CHECK(get_current != nullptr, "Unable to find function proj_dyn_impl_get_current");
    return get_current();
}

// ---------------------------------------------------------------- entries
void mdb_dyn_organize_ksf() {
    mdb_guard([] {
        int const answer = msg_post(MSG_MDB::YN::ORGANIZE_KSF(), nullptr);
        mdb_impl_organize_ksf(answer, true);
    });
}

void mdb_dyn_system_console() {
    mdb_guard([] {
        std::string arguments;
        std::string working_dir;
        if (PROJ_PROJECT const* const project = mdb_get_current_project()) {
            // Set even when autoload is disabled, which drops only the argument. It stays unquoted
            // because it is passed apart from the command line: /w/my proj is the working folder,
            // while the argument reads -project-dir="/w/my proj".
            working_dir = project->get_project_dir();
            // A folder with a blank, quote or backslash is quoted, so that it
            // reaches the console as the one argument it is.
            if (!cfg_is_on("sld_disable_project_autoload", false))
                arguments = " -project-dir=" + mdb_command_line_word(working_dir);
        }
        mdb_launch_toolkit(mdb_get_system_console_path(), arguments, MDB_SYSTEM_CONSOLE, working_dir);
    });
}

void mdb_dyn_external_memory_interface() {
    mdb_guard([] {
        mdb_launch_toolkit(mdb_get_system_console_path(), mdb_external_memory_interface_arguments(), MDB_EMIF_TOOLKIT,
                           std::string());
    });
}

void mdb_dyn_ksys(std::string& file_name) {
    mdb_guard([&] {
        if (!file_name.empty()) {
            mdb_open_file(file_name);
            // Leaves the lambda, so no new document is created after opening a file.
            return;
        }
        KUI_FRAME_MGR* const frames = KUI_FRAME_MGR::get_frame_mgr();
        MDB_CHECK(frames != nullptr, "Frame managar is null");
        frames->create_new(MDB_FILE_TYPE_KSYS, false, false);
    });
}

void mdb_dyn_pbip(std::string& file_name) {
    mdb_guard([&] {
        KUI_FRAME_MGR* const frames = KUI_FRAME_MGR::get_frame_mgr();
        // Checked before the name, so a null manager is an internal error even when there is
        // nothing to open.
        MDB_CHECK(frames != nullptr, "Frame managar is null");
        if (!file_name.empty()) mdb_open_file(file_name);
    });
}

void mdb_dyn_check_netlist(KUI_FRAME_WND* frame) {
    mdb_guard([frame] {
        DBMUI_MANAGER* const dbmui = DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY);
        MDB_CHECK(dbmui != nullptr, "dbmui_mgr != NULL");
        dbmui->register_adb_manager(adb_get_manager());
        ADB_CDB_INTERFACE* const cdb = dbmui->get_adb_cdb_interface(MDB_CHECK_NETLIST_USER, true, true, true, false);
        // The false matters only for a null cdb, which then ends in the cannot-start message.
        mdb_check_netlist(false, cdb, frame);
        // Released under the name it was obtained with, and only after mdb_check_netlist has
        // finished reading cdb.
        DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY)->unget_adb_cdb_interface(MDB_CHECK_NETLIST_USER);
    });
}
