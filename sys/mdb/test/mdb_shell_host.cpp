// The shell's part for the plug-in, as a small program: makes the
// QApplication and the main frame, opens a copy of a sample project (every
// file of the named settings file's folder: its project file and the
// revisions' settings files), loads libproject_ui by name, calls the entry
// named on its command line and prints the messages posted and the requests
// the shell's services recorded.
//
//   mdb_shell_host [--project=DIR/NAME.ksf] [--answers=6,7] [--accept-after=MS]
//                  [--ok-after=MS] [--file=NAME] [--defaults] [--changes] ENTRY
//
// --answers queues the answers of the questions; --accept-after accepts the
// modal dialog open after MS milliseconds, --ok-after clicks its OK button;
// --file is the file name of the entries that take one (--defaults: with
// default assignments); --changes gives the netlist changes to check.
// Exit 0 after the entry returned, 2 on a usage error.
#include "platform/acf/acf_manager.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/msg/msg.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/kui_frame.h"
#include "platform/thr/thr.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// How each entry is called.
enum class MDB_HOST_CALL { NONE, FILE_NAME, FRAME, PARENT, TCL_FILE };
struct MDB_HOST_ENTRY {
    const char* name;
    MDB_HOST_CALL call;
};
constexpr MDB_HOST_ENTRY s_entries[] = {
    {"mdb_dyn_organize_ksf", MDB_HOST_CALL::NONE},
    {"mdb_dyn_system_console", MDB_HOST_CALL::NONE},
    {"mdb_dyn_external_memory_interface", MDB_HOST_CALL::NONE},
    {"mdb_dyn_ksys", MDB_HOST_CALL::FILE_NAME},
    {"mdb_dyn_pbip", MDB_HOST_CALL::FILE_NAME},
    {"mdb_dyn_check_netlist", MDB_HOST_CALL::FRAME},
    {"mdb_ras_dyn_remove_assignment", MDB_HOST_CALL::PARENT},
    {"mdb_dyn_start_gtf", MDB_HOST_CALL::PARENT},
    {"mdb_dyn_generate_tcl_file", MDB_HOST_CALL::TCL_FILE},
};

int mdb_host_usage(std::string const& why) {
    std::cerr << "mdb_shell_host: " << why << "\n";
    return 2;
}

bool mdb_host_parse_answers(std::string const& text, std::vector<int>* answers) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t const end = std::min(text.find(',', start), text.size());
        std::string const item = text.substr(start, end - start);
        if (item.empty() || item.size() > 3 || item.find_first_not_of("0123456789") != std::string::npos) return false;
        answers->push_back(std::stoi(item));
        start = end + 1;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string entry_name, project, file_name;
    std::vector<int> answers;
    int accept_after = -1;
    int ok_after = -1;
    bool changes = false;
    bool defaults = false;
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg.rfind("--project=", 0) == 0) {
            project = arg.substr(10);
        } else if (arg.rfind("--answers=", 0) == 0) {
            if (!mdb_host_parse_answers(arg.substr(10), &answers)) return mdb_host_usage("bad answers: " + arg);
        } else if (arg.rfind("--accept-after=", 0) == 0) {
            std::string const ms = arg.substr(15);
            if (ms.empty() || ms.size() > 6 || ms.find_first_not_of("0123456789") != std::string::npos)
                return mdb_host_usage("bad delay: " + arg);
            accept_after = std::stoi(ms);
        } else if (arg.rfind("--ok-after=", 0) == 0) {
            std::string const ms = arg.substr(11);
            if (ms.empty() || ms.size() > 6 || ms.find_first_not_of("0123456789") != std::string::npos)
                return mdb_host_usage("bad delay: " + arg);
            ok_after = std::stoi(ms);
        } else if (arg == "--defaults") {
            defaults = true;
        } else if (arg.rfind("--file=", 0) == 0) {
            file_name = arg.substr(7);
        } else if (arg == "--changes") {
            changes = true;
        } else if (!arg.empty() && arg[0] != '-' && entry_name.empty()) {
            entry_name = arg;
        } else {
            return mdb_host_usage("unknown argument: " + arg);
        }
    }
    MDB_HOST_ENTRY const* entry = nullptr;
    for (MDB_HOST_ENTRY const& e : s_entries)
        if (entry_name == e.name) entry = &e;
    if (entry == nullptr) return mdb_host_usage("no such entry: " + entry_name);

    QApplication app(argc, argv);
    msg_set_stderr_echo(false);

    // A copy of the sample project, so that the entry may change it.
    fs::path scratch;
    if (!project.empty()) {
        fs::path const ksf(project);
        std::string tmpl = (fs::temp_directory_path() / "mdb_shell_host_XXXXXX").string();
        if (mkdtemp(tmpl.data()) == nullptr) return mdb_host_usage("cannot make a scratch folder");
        scratch = tmpl;
        std::error_code ec;
        for (fs::directory_iterator it(ksf.parent_path(), ec), end; !ec && it != end; it.increment(ec))
            if (it->is_regular_file()) fs::copy_file(it->path(), scratch / it->path().filename(), ec);
        if (ec) return mdb_host_usage("cannot copy the project of " + project + ": " + ec.message());
        std::string const name = ksf.stem().string();
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        if (!acf->open_project(scratch.string(), name, "", false, true, true, true, true, true))
            return mdb_host_usage("cannot open " + project);
        std::cout << "project " << name << " revision " << acf->get_active_revision_name() << " of";
        for (std::string const& revision : acf->get_list_of_revisions_for_project()) std::cout << " " << revision;
        std::cout << "\n";
    }
    msg_queue_question_answers(answers);
    DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY)->netlist().set_check_and_save_needed(changes);
    if (accept_after >= 0) {
        QTimer::singleShot(accept_after, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->accept();
        });
    }

    if (ok_after >= 0) {
        QTimer::singleShot(ok_after, [] {
            QWidget* const dialog = QApplication::activeModalWidget();
            auto* const buttons = dialog != nullptr ? dialog->findChild<QDialogButtonBox*>() : nullptr;
            if (buttons != nullptr && buttons->button(QDialogButtonBox::Ok) != nullptr)
                buttons->button(QDialogButtonBox::Ok)->click();
            // A dialog that stays open is closed, so that the entry returns.
            if (auto* still = qobject_cast<QDialog*>(QApplication::activeModalWidget())) still->reject();
        });
    }

    THR_DRL_LIBRARY* const library = thr_drl_load("project_ui");
    if (library == nullptr) return mdb_host_usage(thr_drl_get_error());
    void* const function = thr_drl_find_function(library, entry->name);
    if (function == nullptr) return mdb_host_usage(thr_drl_get_error());
    std::cout << "call " << entry->name << "\n";
    KUI_MAIN_FRAME_WND window(QString("top"));
    kui_set_main_frame_wnd(&window);
    switch (entry->call) {
        case MDB_HOST_CALL::NONE:
            reinterpret_cast<void (*)()>(function)();
            break;
        case MDB_HOST_CALL::FILE_NAME:
            reinterpret_cast<void (*)(std::string&)>(function)(file_name);
            break;
        case MDB_HOST_CALL::FRAME:
            reinterpret_cast<void (*)(KUI_FRAME_WND*)>(function)(&window);
            break;
        case MDB_HOST_CALL::PARENT:
            reinterpret_cast<void (*)(QWidget*)>(function)(&window);
            break;
        case MDB_HOST_CALL::TCL_FILE:
            std::cout << "result "
                      << reinterpret_cast<int (*)(std::string&, void*, bool)>(function)(file_name, nullptr, defaults)
                      << "\n";
            break;
    }

    for (auto const& record : msg_capture_messages()) {
        if (record.kind == MSG_KIND_DEBUG) continue;
        std::cout << "message " << msg_kind_name(record.kind) << " " << record.id << ": " << record.user_text << "\n";
    }
    for (std::string const& request : kui_recorded_requests()) std::cout << "request " << request << "\n";
    if (!scratch.empty()) {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->reset_filters();
        std::vector<ACF_ASSIGNMENT*> left;
        acf->get_assignment_coll(nullptr, left, true);
        for (ACF_ASSIGNMENT const* a : left) std::cout << "assignment " << a->to_settings_line() << "\n";
        std::error_code ec;
        for (fs::directory_iterator it(scratch, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".tcl") std::cout << "script " << it->path().filename().string() << "\n";
    }
    std::cout.flush();
    kui_set_main_frame_wnd(nullptr);
    ACF_MANAGER::get_acf_manager()->close_project();
    thr_drl_unload(library);
    if (!scratch.empty()) {
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
    return 0;
}
