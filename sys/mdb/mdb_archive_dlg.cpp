// The Archive Project dialog (see mdb_archive_dlg.h).
#include "sys/mdb/mdb_archive_dlg.h"

#include "platform/cfg/cfg.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_file_types.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/proj_project.h"
#include "platform/ver/ver.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_velmora_sh.h"

#include <QFileInfo>

// Collects an archive name and options, then turns them into one archive run and reports how it
// ended. The constructor fills the subset records and moves the process into the project folder,
// which later path handling relies on. The Advanced dialog edits those records in place, and its
// other results are copied into members when it is accepted. The Archive button's slot then builds
// a command line and, in parallel, the string and flag lists of the in-process flow, and hands one
// of the two forms on.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_archive_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

constexpr int MDB_ARCHIVE_ICON = 125;

// Decodes local 8-bit text; QString::fromStdString would read the same bytes as UTF-8 and garble
// names outside ASCII.
QString mdb_local(std::string const& text) { return QString::fromLocal8Bit(text.c_str()); }

}  // namespace

MDB_ARCHIVE_DLG::MDB_ARCHIVE_DLG(QWidget* parent) : AFCQ_DIALOG(parent) {
    std::string name, dir;
    if (PROJ_PROJECT const* const project = mdb_get_current_project()) {
        name = project->get_project_name();
        dir = project->get_project_dir();
    }
    // The two flags of each record start false, so no subset counts as chosen until the Advanced
    // dialog has edited the records. Without a manager the list stays empty.
    if (AFM_ARCHIVE_MANAGER const* const manager = AFM_ARCHIVE_MANAGER::get_instance())
        for (AFM_FILE_SUBSET const* subset : manager->get_file_subsets())
            m_records.push_back({subset->get_id(), subset->get_ui_name(), subset->get_description()});
    m_subset_count = int(m_records.size());
    // This changes the directory of the whole process. The Archive step depends on it when it
    // makes a relative name absolute.
    if (!dir.empty()) FIO_FILE_SYSTEM::change_directory(dir);

    QString suffix = QString("_%1_%2")
                         .arg(QString::fromStdString(ver_get_version_with_minor()))
                         .arg(QString::fromStdString(ver_get_build_number()));
    // Version "1.2.0" and build "34" give "_1_2_0_34". Dots left in the suffix would read as a
    // file extension, and completeBaseName() in archive_name_changed() would cut off the last
    // part. Only the suffix is changed; dots in the project name stay.
    suffix.replace('.', '_');
    QString const suggestion = name.empty() ? QString() : mdb_local(FIO_PATH(name).filename()) + suffix;

    m_ui.setupUi(this);
    setWindowIcon(afcq_get_icon(MDB_ARCHIVE_ICON));
    m_ui.label->setText(tr("Archive file &name:"));
    m_file_name = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    m_file_name->set_name_filters({afcq_create_filter(
        "Archive Files", {QString::fromStdString(fio_get_file_type_extension(FIO_FILE_TYPE_KAR))})});
    m_ui.m_file_name_hl->addWidget(m_file_name);
    m_ui.label->setBuddy(m_file_name->dir_line_edit);
    m_file_name->set_text(suggestion);
    m_file_name->set_suggested_file_name(suggestion);
    // The text was set before textChanged is connected below, so the slot has not run for it and
    // the button's first state is set here.
    m_ui.m_archive_button->setEnabled(!suggestion.isEmpty());
    setTabOrder(m_ui.m_archive_all_chk, m_ui.m_advaned_button);
    setTabOrder(m_ui.m_advaned_button, m_ui.m_archive_button);
    setTabOrder(m_ui.m_archive_button, m_ui.m_cancel_button);
    setTabOrder(m_ui.m_cancel_button, m_ui.m_help_button);

    afcq_safe_connect(m_file_name->dir_line_edit, SIGNAL(textChanged(QString)), this, SLOT(archive_name_changed()));
    afcq_safe_connect(m_ui.m_archive_all_chk, SIGNAL(stateChanged(int)), this, SLOT(archive_all_clicked(int)));
    afcq_safe_connect(m_ui.m_advaned_button, SIGNAL(clicked()), this, SLOT(advanced_button_clicked()));
    afcq_safe_connect(m_ui.m_archive_button, SIGNAL(clicked()), this, SLOT(archive_button_clicked()));
    afcq_safe_connect(m_ui.m_cancel_button, SIGNAL(clicked()), this, SLOT(reject()));
    afcq_safe_connect(m_ui.m_help_button, SIGNAL(clicked()), this, SLOT(help_button_clicked()));
}

MDB_ARCHIVE_DLG::~MDB_ARCHIVE_DLG() = default;

// The suggestion follows the typed name without folder or last extension: "/work/top_1_2.kar"
// gives "top_1_2". Empty text keeps the previous suggestion and blocks archiving.
void MDB_ARCHIVE_DLG::archive_name_changed() {
    mdb_guard([&] {
        QString const text = m_file_name->text();
        m_ui.m_archive_button->setEnabled(!text.isEmpty());
        m_ui.m_archive_all_chk->setEnabled(!text.isEmpty());
        if (!text.isEmpty()) m_file_name->set_suggested_file_name(QFileInfo(text).completeBaseName());
    });
}

void MDB_ARCHIVE_DLG::archive_all_clicked(int) {
    mdb_guard([&] { m_ui.m_advaned_button->setEnabled(!m_ui.m_archive_all_chk->isChecked()); });
}

// The saved index starts at -1, which selects the manager's default set on the first opening;
// later openings resume the set last accepted. Cancel leaves the members below untouched.
void MDB_ARCHIVE_DLG::advanced_button_clicked() {
    mdb_guard([&] {
        MDB_ADVANCED_ARCHIVE_DLG advanced(this, m_saved_file_set_index, &m_records);
        if (advanced.exec() != QDialog::Accepted) return;
        m_advanced_accepted = true;
        m_file_set_id = advanced.get_file_set_id();
        m_custom = advanced.is_custom();
        m_export_needed = advanced.is_export_needed();
        m_saved_file_set_index = advanced.get_current_file_set_index();
    });
}

void MDB_ARCHIVE_DLG::help_button_clicked() {
    mdb_guard([&] { mdb_archive_show_help(metaObject()->className()); });
}

void MDB_ARCHIVE_DLG::archive_button_clicked() {
    mdb_guard([&] {
        PROJ_PROJECT const* const project = mdb_get_current_project();
        MDB_CHECK(project != nullptr, "proj != NULL");
        std::string const dir = project->get_project_dir();
        std::string name = m_file_name->text().toLocal8Bit().toStdString();
        // Must be the same path the Advanced dialog writes its list to, since the run reads the
        // chosen files from there.
        FIO_PATH const list(dir, MDB_ARCHIVE_FILE_LIST_NAME);
        MDB_VELMORA_SH_COMMAND line("velmora_sh");
        line.text(" --ipc_mode --kar");
        KUI_PRJ_UI_MGR* const mgr = KUI_PRJ_UI_MGR::get_prj_ui_mgr();
        MDB_CHECK(mgr != nullptr, "mgr");

        std::string const kar = fio_get_extension_string(FIO_EXTENSION_TYPE_KAR);
        // substr(1) drops the leading dot, as extension() yields none. "top" becomes "top.kar",
        // and "top.KAR" becomes "top.KAR.kar" because the comparison respects case.
        if (FIO_PATH(name).extension() != kar.substr(1)) name += kar;
        std::string const archive = FIO_PATH(name).fullpath();
        m_file_name->set_text(mdb_local(archive));
        if (FIO_FILE_SYSTEM::exists(archive) &&
            msg_post(MSG_MDB::YN::ANOTHER_ARCHIVE_EXISTS_IN_DIR(archive), nullptr) == MSG_ANSWER_NO) {
            m_file_name->set_text(mdb_local(archive));
            m_file_name->dir_line_edit->setFocus(Qt::OtherFocusReason);
            m_file_name->dir_line_edit->selectAll();
            // Leaves before accept(), so the dialog stays open with the name selected for
            // retyping. The file list is kept as well, for the next attempt.
            return;
        }
        // Ends the modal loop, but the dialog object lives until exec() returns to its caller, so
        // the widgets and members can still be read below.
        QDialog::accept();
        // The old file has to go before the run: the outcome below is judged partly by whether the
        // archive exists, and a leftover would make a failed run look partial.
        if (FIO_FILE_SYSTEM::exists(archive)) FIO_FILE_SYSTEM::remove(archive);

        AFM_ARCHIVE_MANAGER const* const manager = AFM_ARCHIVE_MANAGER::get_instance();
        std::vector<std::string> strings;
        std::vector<bool> bools;
        std::vector<AFM_FILE_SUBSET*> subsets;
        bool const all = m_ui.m_archive_all_chk->isChecked();
        // Archiving all revisions overrides choices accepted earlier in the Advanced dialog; they
        // are kept but not sent.
        if (m_advanced_accepted && !all) {
            strings.push_back(m_file_set_id);
            line.text(" -use_file_set ").quoted(m_file_set_id);
            if (m_custom) {
                line.text(" -input ").quoted(list.text());
                strings.push_back(list.text());
                // The strings go in the order set id, list path, then checked subset ids, matching
                // the options on the command line.
                for (ARC_FILE_SUBSET const& record : m_records) {
                    if (!record.in_custom_set) continue;
                    strings.push_back(record.id);
                    if (manager != nullptr) subsets.push_back(manager->get_file_subset(record.id));
                    line.text(" -use_file_subset ").quoted(record.id);
                }
            } else {
                // A named set is passed by its id alone. Its subsets are gathered just for the
                // is_velmora_map_required() question below.
                for (ARC_FILE_SUBSET const& record : m_records)
                    if (record.in_file_set && manager != nullptr)
                        subsets.push_back(manager->get_file_subset(record.id));
            }
        }
        // The flags are positional: all revisions, skip discovery, export. All revisions sends
        // {true} alone; a single revision sends {false, skip}, plus true if the export is agreed
        // to.
        if (all) {
            bools.push_back(true);
            line.text(" -all_revisions ");
        } else {
            line.text(" -revision ").bare(mgr->get_current_revision().toLocal8Bit().toStdString());
            bools.push_back(false);
            DBMUI_MANAGER const* const dbmui = DBMUI_MANAGER::get_dbmui_manager(0);
            bool const elaborated = dbmui != nullptr && dbmui->get_latest_snapshot() > 1;
            // Without a database manager the project counts as not elaborated, so the question is
            // still asked when the chosen subsets need the map. Answering No skips discovery.
            if (manager != nullptr && manager->is_velmora_map_required(subsets) && !elaborated) {
                bool const skip = msg_post(MSG_MDB::YN::ELABORATION_NEEDED(), nullptr) == MSG_ANSWER_NO;
                bools.push_back(skip);
                if (skip) line.text(" -no_discover ");
            } else {
                // Holds the place of the skip flag, so that an export flag pushed next stays
                // third.
                bools.push_back(false);
            }
            if (m_export_needed && msg_post(MSG_MDB::YN::RUN_EXPORT_DATABASE(), nullptr) == MSG_ANSWER_YES) {
                bools.push_back(true);
                line.text(" -export ");
            }
        }

        AFCQ_WAIT_CURSOR wait;
        bool succeeded = false;
        if (cfg_is_on(CFG_SHELL_FLOW_RUNNER)) {
            // Without a main frame nothing is run, and the result stays false and is reported as
            // such.
            if (KUI_MAIN_FRAME_WND* const frame = kui_get_main_frame_wnd()) {
                line.text(" -output ")
                    .quoted(archive)
                    .text(" ")
                    .bare(mgr->get_project_name().toLocal8Bit().toStdString());
                m_command_line = line.str();
                succeeded = frame->get_processing_menu()->run_flow_engine(
                    QString(), "no_done_status", "flow_definition:no_done_status", QString(),
                    {"parameters:flow_command"}, {mdb_local(m_command_line)}, false);
            }
        } else {
            // The in-process flow gets the archive path as an argument, so this line has no
            // -output; it is kept for get_command_line().
            m_command_line = line.str();
            succeeded = flow_execute(FSTR_FLOW_APP_NAME_ARCHIVE_PROJECT, archive, strings, &bools, false, 0, 3) == 0;
        }
        wait.end();
        // A failed run that still left a file counts as partial, which holds because an older
        // archive was removed beforehand.
        char const* const outcome = succeeded                          ? MDB_ARCHIVE_SUCCEEDED
                                    : FIO_FILE_SYSTEM::exists(archive) ? MDB_ARCHIVE_PARTIAL
                                                                       : MDB_ARCHIVE_FAILED;
        msg_post(MSG_MDB::O::ARCHIVE_FINISHED(outcome), nullptr);
        if (FIO_FILE_SYSTEM::exists(list)) FIO_FILE_SYSTEM::remove(list);
    });
}

void mdb_dyn_archive_dlg(QWidget* parent) {
    mdb_guard([&] {
        MDB_ARCHIVE_DLG dialog(parent);
        dialog.exec();
    });
}
