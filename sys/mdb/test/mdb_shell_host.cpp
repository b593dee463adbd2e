// The shell's part for the plug-in, as a small program: makes the
// QApplication and the main frame, opens a copy of a sample project (every
// file of the named settings file's folder: its project file and the
// revisions' settings files), loads libproject_ui by name, calls the entry
// named on its command line and prints the messages posted and the requests
// the shell's services recorded.
//
//   mdb_shell_host [--project=DIR/NAME.ksf] [--answers=6,7] [--accept-after=MS]
//                  [--file=NAME] [--defaults] [--changes] [--press=TEXT] [--corners=LIST]
//                  [--choose=NAME --ok-after=MS] [--runner] [--tcl-stubs] [--tcl-archive=NAME]
//                  [--touch=NAME] ENTRY
//
// --answers queues the answers of the questions; --accept-after accepts the
// modal dialog open after MS milliseconds (--press: clicks its push button
// of that text instead); --file is the file name of the entries that take
// one (--defaults: the Tcl-file entry includes default assignments);
// --changes gives the netlist changes to check; --corners sets the Tcl
// variable corner_file_list; --choose queues NAME (in the project's copy) as
// the file chooser's answer, and --ok-after presses the modal dialog's browse
// button (when a file is to be chosen) and then its OK button after MS
// milliseconds, and closes the dialog when it is still open (OK disabled).
// The dialog entries print their result ("result <index>", "path
// <script>"); the About entry is called twice and the open About
// dialogs are counted ("about dialogs <n>"). The entries that import get a
// Tcl interpreter of their own.
// --runner turns the shell's flow runner on and has it run its command
// lines through the stand-in `velmora_sh` of DD_MODULE_PATH; --tcl-stubs
// defines the project package's `project_archive` and `project_restore`
// (a tar file of the working folder, and its unpacking), and
// --tcl-archive=NAME makes the archive NAME of the project with them
// first; --touch makes an empty file NAME in the project's copy. A --file
// starting with "@" names a file in the project's copy. The archive
// entries print their result and the archives left in the copy ("archive
// <name>").
// The entries that hand back a dialog without running it (the Revisions
// dialog) get it shown as the shell shows it, non-modal, and closed as
// accepted after --accept-after; the host prints whether it was modal and
// the rows its list showed ("shown <title> modal <0|1>", "row <name> | <the
// other shown columns' texts>").
// The IP upgrade entry runs over the sample project's IP components (the IP
// manager's records of the host) and prints the list it shows ("ip_filter
// <radio texts>", "ip_row <entity> | <component> | <version>" in display
// order), then closes the dialog.
// --picture=FILE.png writes a picture of the entry's dialog (the modal one,
// the one handed back, or the one the entry left open), made offscreen as
// the dialog shows, and closes it; the host prints "picture <FILE>", and exits 1 when no dialog showed
// or the file could not be written.
// The plug-in and the services it loads are found beside the host (the
// build links them there), else in the lib/ folder beside an installed
// bin/; DD_LIBRARY_PATH, when set, is searched first.
// Exit 0 after the entry returned, 1 when a picture was not written, 2 on a
// usage error.
//
//   QT_QPA_PLATFORM=offscreen build/default/sys/mdb/test/shell_host/mdb_shell_host
//       --project=sys/mdb/test/sample/sample.ksf --picture=build/revisions.png mdb_dyn_get_revisions_dlg
#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/fio/fio_path.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_dialog.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/ipman_ip_info.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/kui_frame.h"
#include "platform/tcl/atcl.h"
#include "platform/thr/thr.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeView>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// How each entry is called.
enum class MDB_HOST_CALL {
    NONE,
    FILE_NAME,
    FRAME,
    PARENT,
    PARENT_INDEX,
    SUB_WINDOWS,
    SCRIPT_PATH,
    ABOUT,
    FRAME_INDEX,
    TCL_FILE,
    PARENT_NAME_RESULT,
    EXPORT_DB,
    IMPORT_DB,
    SHOWN_DIALOG,
    IP_DIALOG,
    IP_REGEN_DIALOG,
    IP_REGEN_ENTITY,
    IP_SIM_SETUP
};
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
    {"mdb_dyn_file_new_dlg", MDB_HOST_CALL::PARENT},
    {"mdb_dyn_eda_gls_dlg", MDB_HOST_CALL::PARENT_INDEX},
    {"mdb_dyn_select_window_dlg", MDB_HOST_CALL::SUB_WINDOWS},
    {"mdb_eco_script_dlg", MDB_HOST_CALL::SCRIPT_PATH},
    {"mdb_dyn_about_dlg", MDB_HOST_CALL::ABOUT},
    {"mdb_dyn_customize_dlg", MDB_HOST_CALL::FRAME_INDEX},
    {"mdb_dyn_import_assignment_dlg", MDB_HOST_CALL::PARENT},
    {"mdb_ras_dyn_remove_assignment", MDB_HOST_CALL::PARENT},
    {"mdb_dyn_start_gtf", MDB_HOST_CALL::PARENT},
    {"mdb_dyn_generate_tcl_file", MDB_HOST_CALL::TCL_FILE},
    {"mdb_dyn_archive_dlg", MDB_HOST_CALL::PARENT},
    {"mdb_dyn_restore_archive_dlg", MDB_HOST_CALL::PARENT_NAME_RESULT},
    {"mdb_dyn_copy_project_dlg", MDB_HOST_CALL::PARENT},
    {"mdb_dyn_open_design_template_dlg", MDB_HOST_CALL::PARENT_NAME_RESULT},
    {"mdb_dyn_clean_project_dlg", MDB_HOST_CALL::PARENT},
    {"mdb_dyn_export_db_dlg", MDB_HOST_CALL::EXPORT_DB},
    {"mdb_dyn_import_db_dlg", MDB_HOST_CALL::IMPORT_DB},
    {"mdb_dyn_get_revisions_dlg", MDB_HOST_CALL::SHOWN_DIALOG},
    {"mdb_dyn_ip_upgrade_dlg", MDB_HOST_CALL::IP_DIALOG},
    {"mdb_dyn_ip_regen_dlg", MDB_HOST_CALL::IP_REGEN_DIALOG},
    {"mdb_dyn_get_ip_regen_dlg", MDB_HOST_CALL::IP_REGEN_ENTITY},
    {"mdb_dyn_ip_sim_setup_dlg", MDB_HOST_CALL::IP_SIM_SETUP},
};

// The sample project's IP components, as the IP manager lists them: three
// top-level ones and one inside the system.
std::vector<IPMAN_IP_INFO> mdb_host_sample_ip_infos() {
    struct ROW {
        const char* entity;
        const char* parent;
        const char* component;
        const char* version;
        int state;
        int flow;
    };
    std::vector<IPMAN_IP_INFO> infos;
    for (ROW const& row :
         {ROW{"u_pll", "", "iopll", "20.1", 9, 4}, ROW{"u_sys", "", "sample_sys", "1.0", 2, 3},
          ROW{"u_sys_ram", "u_sys", "onchip_ram", "19.2", 2, 3}, ROW{"u_fifo", "", "fifo", "18.0", 6, 6}}) {
        IPMAN_IP_INFO ip;
        ip.m_entity_name = row.entity;
        if (*row.parent != '\0') ip.m_parent_entity_name = row.parent;
        ip.m_component_name = row.component;
        ip.m_tool_name = "ip_tool";
        ip.m_version = row.version;
        ip.m_ip_state = row.state;
        ip.m_ip_flow = row.flow;
        ip.m_generation_file = std::string("ip/") + row.entity + ".ip";
        ip.m_source_file = ip.m_generation_file;
        infos.push_back(ip);
    }
    return infos;
}

// The project package's archive and restore commands, as stubs that record
// their words and archive or unpack for real.
const char* const MDB_HOST_PROJECT_STUBS = R"tcl(
proc project_archive {name args} {
    puts "tcl project_archive $name $args"
    exec tar -cf $name --exclude=*.kar .
}
proc project_restore {name args} {
    puts "tcl project_restore $name $args"
    set dest [lindex $args end]
    file mkdir $dest
    exec tar -xf $name -C $dest
}
)tcl";

int mdb_host_delay(std::string const& ms) {
    if (ms.empty() || ms.size() > 6 || ms.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(ms);
}

int mdb_host_usage(std::string const& why) {
    std::cerr << "mdb_shell_host: " << why << "\n"
              << "Try \"mdb_shell_host --help\".\n";
    return 2;
}

const char* const MDB_HOST_HELP = R"(Usage: mdb_shell_host [OPTION]... ENTRY
Plays the graphical shell for the project dialogs' plug-in: opens a copy of
a project, loads libproject_ui, calls its entry ENTRY and prints the
messages posted and the requests the shell's services recorded.

  --project=DIR/NAME.ksf  open a copy of the project of that settings file
  --picture=FILE.png      write a picture of the entry's dialog, then close it
  --answers=6,7,...       answers of the questions asked, in order
  --accept-after=MS       accept the modal dialog after MS milliseconds
  --press=TEXT            with --accept-after: click its push button TEXT instead
  --ok-after=MS           press browse (with --choose) and then OK after MS
                          milliseconds; close the dialog when OK is disabled
  --choose=NAME           the file chooser's answer (in the project's copy)
  --file=NAME             the file name of the entries that take one
                          ("@NAME": a file in the project's copy)
  --defaults              the Tcl-file entry includes default assignments
  --changes               there are netlist changes to check
  --corners=LIST          sets the Tcl variable corner_file_list
  --runner                run the flow runner's commands through velmora_sh
                          of DD_MODULE_PATH
  --tcl-stubs             define stand-ins of project_archive and project_restore
  --tcl-archive=NAME      archive the project's copy as NAME first
  --touch=NAME            make an empty file NAME in the project's copy
  --help                  show this help and the entries, and exit

Run it with QT_QPA_PLATFORM=offscreen to keep every window off the screen.
From the source folder, after a build of the default preset, this opens the
revision list of the sample project offscreen and writes its picture to
build/revisions.png:

  QT_QPA_PLATFORM=offscreen build/default/sys/mdb/test/shell_host/mdb_shell_host \
      --project=sys/mdb/test/sample/sample.ksf --picture=build/revisions.png mdb_dyn_get_revisions_dlg

The plug-in and its services are found beside the host, else in the lib/
folder beside an installed bin/ (DD_LIBRARY_PATH, when set, first).
Exit status: 0 when the entry returned, 1 when a picture was not written,
2 on a usage error.

Entries:
)";

// The folder of the running program, "" when it cannot be told.
std::string mdb_host_own_folder() {
    std::error_code ec;
    fs::path const self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

// Without DD_LIBRARY_PATH the plug-in is looked for beside the host (the
// loader's own rule), and then in the lib/ folder of an installed prefix.
void mdb_host_find_plugins() {
    if (std::getenv("DD_LIBRARY_PATH") != nullptr) return;
    std::string const own = mdb_host_own_folder();
    if (own.empty()) return;
    std::error_code ec;
    fs::path const lib = fs::path(own).parent_path() / "lib";
    if (fs::is_directory(lib, ec)) setenv("DD_LIBRARY_PATH", (own + ":" + lib.string()).c_str(), 1);
}

// Writes the picture of `dialog` as it shows now; false when it could not.
bool mdb_host_save_picture(QWidget* dialog, std::string const& path) {
    if (dialog == nullptr) return false;
    QApplication::processEvents();
    bool const saved = dialog->grab().save(QString::fromLocal8Bit(path.c_str()), "PNG");
    if (saved) std::cout << "picture " << path << "\n";
    return saved;
}

// Writes the picture of the dialog an entry left open (shown, not run
// modally: the About, IP upgrade and IP regeneration dialogs); false when
// none shows or it could not be written.
bool mdb_host_save_open_dialog(std::string const& path) {
    QApplication::processEvents();
    for (QWidget* const widget : QApplication::topLevelWidgets())
        if (auto* const dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && dialog->isVisible())
            return mdb_host_save_picture(dialog, path);
    return false;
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
    std::string entry_name, project, file_name, press, corners, choose, tcl_archive, touch, picture;
    bool runner = false, tcl_stubs = false;
    bool has_corners = false;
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
            accept_after = mdb_host_delay(arg.substr(15));
            if (accept_after < 0) return mdb_host_usage("bad delay: " + arg);
        } else if (arg.rfind("--ok-after=", 0) == 0) {
            ok_after = mdb_host_delay(arg.substr(11));
            if (ok_after < 0) return mdb_host_usage("bad delay: " + arg);
        } else if (arg.rfind("--choose=", 0) == 0) {
            choose = arg.substr(9);
        } else if (arg == "--defaults") {
            defaults = true;
        } else if (arg.rfind("--file=", 0) == 0) {
            file_name = arg.substr(7);
        } else if (arg.rfind("--press=", 0) == 0) {
            press = arg.substr(8);
        } else if (arg.rfind("--corners=", 0) == 0) {
            corners = arg.substr(10);
            has_corners = true;
        } else if (arg == "--runner") {
            runner = true;
        } else if (arg == "--tcl-stubs") {
            tcl_stubs = true;
        } else if (arg.rfind("--tcl-archive=", 0) == 0) {
            tcl_archive = arg.substr(14);
            tcl_stubs = true;
        } else if (arg.rfind("--touch=", 0) == 0) {
            touch = arg.substr(8);
        } else if (arg == "--changes") {
            changes = true;
        } else if (arg.rfind("--picture=", 0) == 0) {
            picture = arg.substr(10);
            if (picture.empty()) return mdb_host_usage("no picture file: " + arg);
        } else if (arg == "--help") {
            std::cout << MDB_HOST_HELP;
            for (MDB_HOST_ENTRY const& e : s_entries) std::cout << "  " << e.name << "\n";
            return 0;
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

    mdb_host_find_plugins();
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
        if (!acf->open_project(scratch.string(), name, "", false, true, true, true, true, true)) {
            std::string why;
            for (auto const& record : msg_capture_messages())
                if (record.kind != MSG_KIND_DEBUG) why += "\n  " + record.user_text;
            return mdb_host_usage("cannot open " + project + why);
        }
        std::cout << "project " << name << " revision " << acf->get_active_revision_name() << " of";
        for (std::string const& revision : acf->get_list_of_revisions_for_project()) std::cout << " " << revision;
        std::cout << "\n";
    }
    if (!file_name.empty() && file_name[0] == '@') file_name = (scratch / file_name.substr(1)).string();
    if (!touch.empty()) std::ofstream(scratch / touch).flush();
    if (runner) {
        cfg_set_value("kui_use_flow_runner", "on");
        kui_set_flow_engine_runs_commands(true);
    }
    msg_queue_question_answers(answers);
    DBMUI_MANAGER::get_dbmui_manager(DBMUI_ACCESS_KEY)->netlist().set_check_and_save_needed(changes);
    if (accept_after >= 0) {
        QTimer::singleShot(accept_after, [press] {
            auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            if (press.empty()) {
                dialog->accept();
                return;
            }
            for (QPushButton* const button : dialog->findChildren<QPushButton*>())
                if (button->text() == QString::fromStdString(press)) button->click();
        });
    }

    // The picture of a modal dialog is made once it shows, and the dialog
    // closed; a dialog handed back is pictured where it is shown below.
    bool pictured = false;
    if (!picture.empty()) {
        QTimer::singleShot(50, [&picture, &pictured] {
            auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || pictured) return;
            pictured = mdb_host_save_picture(dialog, picture);
            dialog->reject();
        });
    }
    if (!choose.empty()) afcq_queue_file_dialog_answers({{QString::fromStdString((scratch / choose).string())}});
    if (ok_after >= 0) {
        bool const browse = !choose.empty();
        QTimer::singleShot(ok_after, [browse] {
            QPointer<QDialog> dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr) return;
            if (auto* chooser = dialog->findChild<AFCQ_LINE_EDIT_BROWSE_BUTTON*>(); browse && chooser != nullptr)
                chooser->browse_button()->click();
            if (auto* buttons = dialog->findChild<QDialogButtonBox*>()) {
                QPushButton* const ok = buttons->button(QDialogButtonBox::Ok);
                if (ok != nullptr && ok->isEnabled()) ok->click();
            }
            // A dialog that stays open (OK disabled) is closed, so that the entry returns.
            if (dialog != nullptr && dialog->isVisible()) dialog->reject();
        });
    }
    // The dialogs that run Tcl (the imports, the corner list) get an interpreter of their own.
    Tcl_Interp* const interp =
        entry->call == MDB_HOST_CALL::PARENT || has_corners || tcl_stubs ? atcl_create_interpreter() : nullptr;
    if (tcl_stubs) {
        std::string result;
        if (atcl_post(MDB_HOST_PROJECT_STUBS, false, result) != TCL_OK) return mdb_host_usage("stubs: " + result);
        if (!tcl_archive.empty()) {
            fs::path const here = fs::current_path();
            fs::current_path(scratch);
            int const made = atcl_post(("project_archive {" + tcl_archive + "}").c_str(), false, result);
            fs::current_path(here);
            if (made != TCL_OK) return mdb_host_usage("archive: " + result);
        }
    }

    THR_DRL_LIBRARY* const library = thr_drl_load("project_ui");
    if (library == nullptr) return mdb_host_usage(thr_drl_get_error());
    void* const function = thr_drl_find_function(library, entry->name);
    if (function == nullptr) return mdb_host_usage(thr_drl_get_error());
    std::cout << "call " << entry->name << "\n";
    if (has_corners) {
        std::string result;
        if (atcl_post(("set corner_file_list {" + corners + "}").c_str(), true, result) != TCL_OK)
            return mdb_host_usage("bad corners: " + result);
    }
    KUI_MAIN_FRAME_WND window(QString("top"));
    window.add_tool_bar(new AFCQ_TOOL_BAR("Main", &window));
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
        case MDB_HOST_CALL::FRAME_INDEX:
            std::cout << "result " << reinterpret_cast<int (*)(KUI_FRAME_WND*)>(function)(&window) << "\n";
            break;
        case MDB_HOST_CALL::PARENT:
            reinterpret_cast<void (*)(QWidget*)>(function)(&window);
            break;
        case MDB_HOST_CALL::IP_DIALOG:
            IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test(mdb_host_sample_ip_infos());
            reinterpret_cast<void (*)(QWidget*)>(function)(&window);
            break;
        case MDB_HOST_CALL::IP_REGEN_DIALOG:
            IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test(mdb_host_sample_ip_infos());
            reinterpret_cast<void (*)(QWidget*)>(function)(&window);
            break;
        case MDB_HOST_CALL::IP_REGEN_ENTITY: {
            IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test(mdb_host_sample_ip_infos());
            QString entity = QString::fromStdString(file_name);
            reinterpret_cast<void (*)(QWidget*, QString&)>(function)(&window, entity);
            break;
        }
        case MDB_HOST_CALL::IP_SIM_SETUP: {
            std::string directory = file_name;
            bool relative = false;
            bool const accepted =
                reinterpret_cast<bool (*)(QWidget*, std::string*, bool*)>(function)(&window, &directory, &relative);
            std::cout << "result " << accepted << " directory \"" << directory << "\" relative " << relative << "\n";
            break;
        }
        case MDB_HOST_CALL::PARENT_INDEX:
            std::cout << "result " << reinterpret_cast<int (*)(QWidget*)>(function)(&window) << "\n";
            break;
        case MDB_HOST_CALL::SUB_WINDOWS:
            reinterpret_cast<void (*)(QWidget*, QList<QMdiSubWindow*> const&)>(function)(&window, {});
            break;
        case MDB_HOST_CALL::SCRIPT_PATH: {
            FIO_PATH script("not/set");
            reinterpret_cast<void (*)(QWidget*, FIO_PATH*)>(function)(&window, &script);
            std::cout << "path \"" << script.text() << "\"\n";
            break;
        }
        case MDB_HOST_CALL::ABOUT: {
            auto const about = reinterpret_cast<void (*)(QWidget*, const char*)>(function);
            about(nullptr, "Shell");
            about(nullptr, "Shell");
            int open = 0;
            for (QWidget* const widget : QApplication::topLevelWidgets())
                if (widget->objectName() == "MDB_ABOUT_DLG" && widget->isVisible()) ++open;
            std::cout << "about dialogs " << open << "\n";
            if (!picture.empty() && !pictured) pictured = mdb_host_save_open_dialog(picture);
            for (QWidget* const widget : QApplication::topLevelWidgets())
                if (widget->objectName() == "MDB_ABOUT_DLG") widget->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            break;
        }
        case MDB_HOST_CALL::PARENT_NAME_RESULT:
            std::cout << "result " << reinterpret_cast<bool (*)(QWidget*, std::string&)>(function)(&window, file_name)
                      << "\n";
            break;
        case MDB_HOST_CALL::EXPORT_DB: {
            std::string path = "unset", snapshot = "unset";
            reinterpret_cast<void (*)(QWidget*, std::string const&, std::string*, std::string*)>(function)(
                &window, file_name, &path, &snapshot);
            std::cout << "path \"" << path << "\" snapshot \"" << snapshot << "\"\n";
            break;
        }
        case MDB_HOST_CALL::IMPORT_DB: {
            std::string path = "unset";
            bool timing = true, overwrite = true;
            reinterpret_cast<void (*)(QWidget*, std::string const&, std::string*, bool*, bool*)>(function)(
                &window, file_name, &path, &timing, &overwrite);
            std::cout << "path \"" << path << "\" flags " << timing << " " << overwrite << "\n";
            break;
        }
        case MDB_HOST_CALL::SHOWN_DIALOG: {
            QDialog* const dialog = reinterpret_cast<AFCQ_DIALOG* (*)()>(function)();
            if (dialog == nullptr) return mdb_host_usage("the entry gave no dialog");
            dialog->show();
            std::cout << "shown " << dialog->windowTitle().toStdString() << " modal "
                      << int(dialog->isModal() || QApplication::activeModalWidget() == dialog) << "\n";
            if (!picture.empty() && !pictured) pictured = mdb_host_save_picture(dialog, picture);
            QEventLoop loop;
            QObject::connect(dialog, &QDialog::finished, &loop, &QEventLoop::quit);
            QTimer::singleShot(std::max(accept_after, 0), dialog, [dialog] { dialog->accept(); });
            loop.exec();
            if (auto* const view = dialog->findChild<QTreeView*>(); view != nullptr && view->model() != nullptr)
                for (int row = 0; row < view->model()->rowCount(); ++row) {
                    std::cout << "row " << view->model()->index(row, 0).data().toString().toStdString();
                    for (int column = 1; column < view->model()->columnCount(); ++column)
                        if (!view->isColumnHidden(column))
                            std::cout << " | " << view->model()->index(row, column).data().toString().toStdString();
                    std::cout << "\n";
                }
            std::cout << "result " << dialog->result() << "\n";
            delete dialog;
            break;
        }
        case MDB_HOST_CALL::TCL_FILE:
            std::cout << "result "
                      << reinterpret_cast<int (*)(std::string&, void*, bool)>(function)(file_name, nullptr, defaults)
                      << "\n";
            break;
    }
    if (!picture.empty() && !pictured) pictured = mdb_host_save_open_dialog(picture);
    if (entry->call == MDB_HOST_CALL::IP_DIALOG) {
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            auto* const dialog = qobject_cast<QDialog*>(widget);
            if (dialog == nullptr || dialog->objectName() != "mdb_ip_upgrade_dlg" || !dialog->isVisible()) continue;
            std::cout << "ip_filter";
            for (const char* name : {"m_ip_filter_all_radio_button", "m_ip_filter_must_upgrade_radio_button"})
                if (auto* radio = dialog->findChild<QRadioButton*>(name))
                    std::cout << " " << radio->text().toStdString();
            std::cout << "\n";
            if (auto* view = dialog->findChild<QTreeView*>("m_ip_tree_view")) {
                QAbstractItemModel* const model = view->model();
                for (int row = 0; row < model->rowCount(); ++row)
                    std::cout << "ip_row " << model->index(row, 0).data().toString().toStdString() << " | "
                              << model->index(row, 3).data().toString().toStdString() << " | "
                              << model->index(row, 4).data().toString().toStdString() << "\n";
            }
            dialog->reject();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (entry->call == MDB_HOST_CALL::IP_REGEN_DIALOG || entry->call == MDB_HOST_CALL::IP_REGEN_ENTITY) {
        // Each shown row: its entity (sub-IPs after a ">"), whether it is
        // ticked for the automatic upgrade, and whether it is selected.
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            auto* const dialog = qobject_cast<QDialog*>(widget);
            auto* const view = dialog != nullptr ? dialog->findChild<QTreeView*>("mdb_ip_regen_tree_view") : nullptr;
            if (view == nullptr || !dialog->isVisible()) continue;
            QAbstractItemModel* const model = view->model();
            auto const print = [&](QModelIndex const& index, const char* prefix) {
                QVariant const tick = index.sibling(index.row(), 8).data(268);
                std::cout << "regen_row " << prefix << index.data().toString().toStdString() << " "
                          << (!tick.isValid()     ? "-"
                              : tick.toInt() == 0 ? "ticked"
                                                  : "unticked")
                          << (view->selectionModel()->isRowSelected(index.row(), index.parent()) ? " selected" : "")
                          << "\n";
            };
            for (int row = 0; row < model->rowCount(); ++row) {
                QModelIndex const top = model->index(row, 0);
                print(top, "");
                for (int child = 0; child < model->rowCount(top); ++child) print(model->index(child, 0, top), ">");
            }
            dialog->reject();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (interp != nullptr) atcl_delete_interpreter(interp);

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
            if (it->path().extension() == ".tcl") {
                std::cout << "script " << it->path().filename().string() << "\n";
            } else if (it->path().extension() == ".kar") {
                std::cout << "archive " << it->path().filename().string() << "\n";
            }
    }
    if (!picture.empty() && !pictured) std::cerr << "mdb_shell_host: no picture written to " << picture << "\n";
    std::cout.flush();
    kui_set_main_frame_wnd(nullptr);
    ACF_MANAGER::get_acf_manager()->close_project();
    thr_drl_unload(library);
    if (!scratch.empty()) {
        std::error_code ec;
        fs::remove_all(scratch, ec);
        // The copy entry's default destination lies beside the copy.
        fs::remove_all(scratch.string() + "_copy", ec);
    }
    return !picture.empty() && !pictured ? 1 : 0;
}
