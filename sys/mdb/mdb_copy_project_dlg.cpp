// Copy project (see mdb_copy_project_dlg.h).
#include "sys/mdb/mdb_copy_project_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_file_types.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/kui_app.h"
#include "platform/tcl/atcl.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_import_assignment_dlg.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_velmora_sh.h"

#include <QPushButton>

#include <filesystem>
#include <vector>

// Asks for a destination and a name, then copies the open project by archiving it, restoring the
// archive and renaming the restored project file. The dialog only collects and confirms the input;
// mdb_dyn_copy_project_dlg() reads it through the getters after acceptance and does the copying.
// Member strings mirror the two text fields and decide whether OK is enabled. During the copy the
// process's working directory is the project folder, so relative names have to be used or made
// absolute before the old directory is put back.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_copy_project_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

const char* const MDB_COPY_TMP_ARCHIVE_SUFFIX = "_tmp_archive.kar";

// Both directions use the locale's 8-bit encoding, so a path survives the trip through std::string
// as long as that encoding can represent its characters.
QString mdb_local(std::string const& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string mdb_local(QString const& text) { return text.toLocal8Bit().toStdString(); }

// Runs one line through the main frame's flow engine; its answer.
bool mdb_copy_run_flow(KUI_MAIN_FRAME_WND* frame, std::string const& line) {
    return frame->get_processing_menu()->run_flow_engine(QString(), "no_done_status", "flow_definition:no_done_status",
                                                         QString(), {"parameters:flow_command"}, {mdb_local(line)},
                                                         false);
}

// Evaluates the command of `words`, each one word whatever it holds; true
// when it answered TCL_OK.
bool mdb_copy_eval(Tcl_Interp* interp, std::vector<std::string> const& words) {
    // No interpreter counts as a failed command, which ends the caller's && chain.
    if (interp == nullptr) return false;
    std::vector<const char*> argv;
    // The pointers refer into `words`, which outlives argv.
    for (std::string const& word : words) argv.push_back(word.c_str());
    // Tcl_Merge quotes each word as a list element, so blanks, brackets and dollar signs are
    // neither split nor substituted: the words project_restore and "/work/my proj" become
    // project_restore {/work/my proj}. The returned string belongs to the caller and is released
    // with Tcl_Free.
    char* const command = Tcl_Merge(int(argv.size()), argv.data());
    // Evaluates at global level, whatever Tcl procedure happens to be active.
    int const result = Tcl_GlobalEval(interp, command);
    Tcl_Free(command);
    return result == TCL_OK;
}

}  // namespace

bool mdb_copy_is_same_folder(std::string const& project_dir, std::string const& destination) {
    namespace fs = std::filesystem;
    std::error_code ec1, ec2;
    // weakly_canonical resolves links in the part that exists and normalizes the rest, so a
    // destination that has yet to be created can be compared too.
    fs::path const a = fs::weakly_canonical(fs::absolute(fs::path(project_dir), ec1), ec1);
    fs::path const b = fs::weakly_canonical(fs::absolute(fs::path(destination), ec2), ec2);
    // When either path cannot be resolved, the texts are compared as given.
    if (ec1 || ec2) return project_dir == destination;
    // A trailing "/" leaves an empty last element: compare without it.
    auto const folded = [](fs::path const& p) {
        // "/work/proj/" becomes "/work/proj"; the size test keeps the root "/" from shrinking to
        // nothing.
        std::string text = p.lexically_normal().string();
        while (text.size() > 1 && text.back() == '/') text.pop_back();
        return text;
    };
    return folded(a) == folded(b);
}

MDB_COPY_PROJECT_DLG::MDB_COPY_PROJECT_DLG(QWidget* parent) : AFCQ_DIALOG(parent) {
    m_ui.setupUi(this);
    m_dest_dir = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    MDB_CHECK(m_dest_dir != nullptr, "m_dest_dir");
    m_dest_dir->setObjectName("m_dest_dir");
    m_dest_dir->dir_line_edit->setObjectName("dir_line_edit");
    m_dest_dir->set_owner_browses(true);
    m_ui.formLayout->addRow(m_ui.des_dir_label, m_dest_dir);
    m_ui.formLayout->addRow(m_ui.new_prj_label, m_ui.m_project_text);
    // The browse widget is a composite, so the label's shortcut has to lead to the line edit
    // inside it.
    m_ui.des_dir_label->setBuddy(m_dest_dir->dir_line_edit);
    // Each call starts with the widget the previous one ended with; that chaining makes the
    // sequence hold. m_dest_dir is created after setupUi() and would otherwise come after the
    // form's own widgets.
    setTabOrder(m_dest_dir->dir_line_edit, m_dest_dir->browse_button());
    setTabOrder(m_dest_dir->browse_button(), m_ui.m_project_text);
    setTabOrder(m_ui.m_project_text, m_ui.m_open_new_ck);
    setTabOrder(m_ui.m_open_new_ck, m_ui.m_button_box);
    afcq_safe_connect(m_dest_dir->dir_line_edit, SIGNAL(textChanged(QString)), this,
                      SLOT(on_change_dest_entry(QString)));
    afcq_safe_connect(m_dest_dir, SIGNAL(browse_clicked_signal()), this, SLOT(on_browse_dir()));
    afcq_safe_connect(m_ui.m_project_text, SIGNAL(textChanged(QString)), this, SLOT(on_change_prj_name_entry()));
    afcq_safe_connect(m_ui.m_open_new_ck, SIGNAL(clicked()), this, SLOT(on_open_new_ck()));
    afcq_safe_connect(m_ui.m_button_box, SIGNAL(accepted()), this, SLOT(on_ok()));
    afcq_safe_connect(m_ui.m_button_box, SIGNAL(rejected()), this, SLOT(reject()));
    // Both mirrored texts are still empty here, so OK starts disabled until on_init_dialog() fills
    // them.
    update_ok();
}

MDB_COPY_PROJECT_DLG::~MDB_COPY_PROJECT_DLG() = default;

int MDB_COPY_PROJECT_DLG::exec() {
    // The proposals are filled in on every run, replacing whatever an earlier run left in the
    // fields.
    on_init_dialog();
    return AFCQ_DIALOG::exec();
}

void MDB_COPY_PROJECT_DLG::on_init_dialog() {
    KUI_PRJ_UI_MGR const* const mgr = KUI_PRJ_UI_MGR::get_prj_ui_mgr();
    MDB_CHECK(mgr != nullptr, "mgr");
    QString const name = mgr->get_project_name();
    QString folder = mgr->get_project_dir();
    // "/work/proj" first gains its slash, then "_copy" goes in before the last character, at
    // position 10 of 11, giving "/work/proj_copy/". An empty folder stays empty and keeps OK
    // disabled.
    if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
    if (!folder.isEmpty()) folder.insert(folder.size() - 1, "_copy");
    // The members are set directly as well, because a line edit emits no textChanged when the new
    // text equals the old one.
    m_project_name_text = name;
    m_ui.m_project_text->setText(name);
    m_dest_text = folder;
    m_dest_dir->set_text(folder);
    update_ok();
}

void MDB_COPY_PROJECT_DLG::update_ok() {
    m_ui.m_button_box->button(QDialogButtonBox::Ok)
        ->setEnabled(!m_project_name_text.isEmpty() && !m_dest_text.isEmpty());
}

void MDB_COPY_PROJECT_DLG::on_change_prj_name_entry() {
    mdb_guard([&] {
        m_project_name_text = m_ui.m_project_text->text();
        update_ok();
    });
}

void MDB_COPY_PROJECT_DLG::on_change_dest_entry(QString const&) {
    mdb_guard([&] {
        m_dest_text = m_dest_dir->text();
        update_ok();
    });
}

void MDB_COPY_PROJECT_DLG::on_open_new_ck() {
    // m_open_new starts true and changes only here, on a click, so the check box has to start
    // checked in the form for the two to agree.
    mdb_guard([&] { m_open_new = m_ui.m_open_new_ck->isChecked(); });
}

void MDB_COPY_PROJECT_DLG::on_browse_dir() {
    mdb_guard([&] {
        AFCQ_NATIVE_FILE_DLG chooser(this, "Select directory", m_dest_dir->text(), QString());
        chooser.setFileMode(QFileDialog::Directory);
        if (chooser.exec() == 0 || chooser.selectedFiles().isEmpty()) return;
        QString const chosen = chooser.selectedFiles().first();
        // m_dest_text follows through the line edit's textChanged signal and
        // on_change_dest_entry().
        if (!chosen.isEmpty()) m_dest_dir->set_text(chosen);
    });
}

void MDB_COPY_PROJECT_DLG::on_ok() {
    mdb_guard([&] {
        std::string const destination = mdb_local(m_dest_text);
        std::string const found =
            FIO_FIND(destination, false)
                .find_first(std::string("*").append(fio_get_extension_string(FIO_EXTENSION_TYPE_KPF)));
        // An existing folder without a project file raises no question, so the answer starts as
        // yes. The branches below exclude each other, so the user is asked at most once.
        int answer = MSG_ANSWER_YES;
        if (!FIO_FILE_SYSTEM::exists(destination))
            answer = msg_post(MSG_MDB::YN::CREATE_DIRECTORY(destination), nullptr);
        else if (!found.empty())
            answer = msg_post(MSG_MDB::YN::PROJECT_IN_DIRECTORY(destination), nullptr);
        // Declining leaves the dialog open with the destination ready to edit. The folder itself
        // is created later, by the copy.
        if (answer == MSG_ANSWER_NO) {
            m_dest_dir->dir_line_edit->setFocus();
            return;
        }
        accept();
    });
}

void mdb_dyn_copy_project_dlg(QWidget* parent) {
    mdb_guard([&] {
        MDB_COPY_PROJECT_DLG dialog(parent);
        ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
        KUI_PRJ_UI_MGR* const mgr = KUI_PRJ_UI_MGR::get_prj_ui_mgr();
        MDB_CHECK(mgr != nullptr, "mgr");
        std::string const project_dir = acf != nullptr ? acf->get_project_path() : std::string();
        std::string const project_name = acf != nullptr ? acf->get_project_name() : std::string();
        std::string const tmp_archive = project_name + MDB_COPY_TMP_ARCHIVE_SUFFIX;
        Tcl_Interp* const interp = atcl_get_interpreter();
        if (dialog.exec() != QDialog::Accepted) return;

        std::string const destination = reverse_slash(mdb_local(dialog.get_dest_text()));
        msg_vdebug_impl(MSG_D_LEVEL_2, "desination is %s, project path is %s", destination.c_str(),
                        project_dir.c_str());
        // The same folder written differently is the same folder: a restore
        // with -overwrite would land on the source.
        // A relative destination lands below the project folder, where the
        // copy runs.
        bool const absolute = !destination.empty() && destination.front() == '/';
        // With the project in /work/proj, the relative destination "." is compared as
        // "/work/proj/." and refused, while "copy" means /work/proj/copy and goes on.
        if (mdb_copy_is_same_folder(project_dir, absolute ? destination : project_dir + "/" + destination)) {
            msg_post(MSG_MDB::O::COPY_PROJECT_FAIL(), nullptr);
            return;
        }
        std::string const old_dir = FIO_FILE_SYSTEM::current_directory();
        // The archive and the project are named without a folder below, so both resolve against
        // this directory.
        FIO_FILE_SYSTEM::set_current_directory(project_dir);
        msg_vdebug_impl(MSG_D_LEVEL_2, "tem archive file name is %s", tmp_archive.c_str());
        // A leftover archive has to go first; otherwise the existence test after archiving could
        // succeed on the old file.
        if (FIO_FILE_SYSTEM::exists(tmp_archive)) FIO_FILE_SYSTEM::remove(tmp_archive);
        if (!FIO_FILE_SYSTEM::exists(destination)) FIO_FILE_SYSTEM::create(destination);

        std::string const kpf = fio_get_extension_string(FIO_EXTENSION_TYPE_KPF);
        // The restored project file still carries the old name. It is the evidence that the
        // restore worked and the source of the rename below.
        std::string const old_file = destination + "/" + project_name + kpf;
        bool copied = false;
        if (cfg_is_on(CFG_SHELL_FLOW_RUNNER)) {
            if (KUI_MAIN_FRAME_WND* const frame = kui_get_main_frame_wnd()) {
                MDB_VELMORA_SH_COMMAND archive("velmora_sh");
                archive.text(" --ipc_mode --disable_all_banners --kar -all_revisions -output ")
                    .bare(tmp_archive)
                    .text(" ")
                    .bare(project_name);
                MDB_VELMORA_SH_COMMAND restore("velmora_sh");
                restore.text(" --ipc_mode --disable_all_banners --unkar ")
                    .bare(tmp_archive)
                    .text(" ")
                    .text("-overwrite -output ")
                    .quoted(destination);
                // The chain stops at the first failure, so nothing is restored from an archive
                // that was not made.
                copied = mdb_copy_run_flow(frame, archive.str()) && FIO_FILE_SYSTEM::exists(tmp_archive) &&
                         mdb_copy_run_flow(frame, restore.str()) && FIO_FILE_SYSTEM::exists(old_file);
            }
        } else {
            copied =
                mdb_copy_eval(interp, {"project_archive", tmp_archive, "-all_revisions", "-overwrite"}) &&
                FIO_FILE_SYSTEM::exists(tmp_archive) &&
                mdb_copy_eval(interp, {"project_restore", tmp_archive, "-overwrite", "-destination", destination}) &&
                FIO_FILE_SYSTEM::exists(old_file);
        }
        // Has to come before the working directory is put back, since the archive's name is
        // relative to the project folder.
        if (FIO_FILE_SYSTEM::exists(tmp_archive)) FIO_FILE_SYSTEM::remove(tmp_archive);

        std::string const new_name = mdb_local(dialog.get_project_text());
        std::string const new_file = destination + "/" + new_name + kpf;
        // A new name equal to the old one needs no move. A failed move turns the whole copy into a
        // failure.
        if (copied && old_file != new_file) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "the old file name is %s, the new one is %s", old_file.c_str(),
                            new_file.c_str());
            copied = FIO_FILE_SYSTEM::move(old_file, new_file, true, false);
        }
        // A relative destination is made absolute while the project folder is still current; after
        // the switch back it would name another place.
        std::string const open_file = absolute ? new_file : FIO_PATH(new_file).fullpath();
        if (!old_dir.empty()) {
            FIO_FILE_SYSTEM::set_current_directory(old_dir);
            msg_vdebug_impl(MSG_D_LEVEL_2, "Restored to orig path %s", old_dir.c_str());
        }
        // Failure is reported only after the archive is removed and the directory put back, so
        // both outcomes share that cleanup.
        if (!copied) {
            msg_post(MSG_MDB::O::COPY_PROJECT_FAIL(), nullptr);
            return;
        }
        if (dialog.get_open_new()) {
            mgr->close_project();
            mgr->open_project(mdb_local(open_file), QString(), QString());
        }
    });
}
