// The Restore Archived Project dialog (see mdb_restore_archive_dlg.h).
#include "sys/mdb/mdb_restore_archive_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_file_types.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/kui_app.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_kar_info.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_velmora_sh.h"

#include <QFileSystemModel>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#define MDB_SOURCE_UNIT "sys/mdb/mdb_restore_archive_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

QString mdb_local(std::string const& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string mdb_local(QString const& text) { return text.toLocal8Bit().toStdString(); }

}  // namespace

std::string mdb_restore_destination_text(std::string const& destination) {
    if (FIO_PATH(destination).text().rfind('/', 0) == 0) return destination;
    return mdb_local(QDir::cleanPath(QDir(mdb_local(destination)).absolutePath()));
}

bool mdb_destination_write_protected(std::string const& destination) {
    QDir const folder(mdb_local(destination));
    if (!folder.exists()) return false;
    QStringList const writable =
        folder.entryList({"*.*"}, QDir::Files | QDir::Dirs | QDir::Writable | QDir::NoDotAndDotDot);
    return writable.isEmpty();
}

MDB_RESTORE_ARCHIVE_DLG::MDB_RESTORE_ARCHIVE_DLG(QWidget* parent, QString const& archive_name) : AFCQ_DIALOG(parent) {
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    std::string const project_file = acf != nullptr && acf->is_project_open() ? acf->get_project_full_path() : "";
    std::string const kar = fio_get_extension_string(FIO_EXTENSION_TYPE_KAR);
    QString const filter =
        afcq_create_filter("Archive Files", {QString::fromStdString(fio_get_file_type_extension(FIO_FILE_TYPE_KAR))});
    m_ui.setupUi(this);
    m_archive_edit = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    m_archive_edit->set_name_filters({filter});
    m_destination_edit = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    m_destination_edit->set_file_mode(QFileDialog::Directory);

    QString name = archive_name;
    if (name.isEmpty() && !project_file.empty()) {
        FIO_PATH const own(FIO_PATH(project_file).no_extension().text() + kar);
        if (FIO_FILE_SYSTEM::exists(own)) {
            name = mdb_local(own.text());
        } else {
            std::string const folder = FIO_PATH(project_file).full_directory();
            std::string const first = FIO_FIND(folder, false).find_first(std::string("*").append(kar));
            if (!first.empty()) name = mdb_local(folder + first);
        }
    }
    m_ui.verticalLayout->insertWidget(1, m_archive_edit);
    m_ui.verticalLayout->insertWidget(3, m_destination_edit);
    afcq_safe_connect(m_ui.m_ok_button, SIGNAL(clicked()), this, SLOT(accept()));
    afcq_safe_connect(m_ui.m_cancel_button, SIGNAL(clicked()), this, SLOT(reject()));
    afcq_safe_connect(m_archive_edit->dir_line_edit, SIGNAL(textChanged(QString)), this, SLOT(archive_name_changed()));
    afcq_safe_connect(m_destination_edit->dir_line_edit, SIGNAL(textChanged(QString)), this,
                      SLOT(destination_name_changed()));
    if (!name.isEmpty()) {
        m_archive_edit->set_text(name);
        update_destination_edit();
    } else {
        m_ui.m_ok_button->setEnabled(false);
    }
}

MDB_RESTORE_ARCHIVE_DLG::~MDB_RESTORE_ARCHIVE_DLG() = default;

void MDB_RESTORE_ARCHIVE_DLG::set_archive_text(QString const& text) { m_archive_edit->set_text(text); }

QString MDB_RESTORE_ARCHIVE_DLG::get_dest_text() const { return m_destination_edit->text(); }

void MDB_RESTORE_ARCHIVE_DLG::update_ok_button() {
    m_ui.m_ok_button->setEnabled(!m_archive_edit->text().isEmpty() && !m_destination_edit->text().isEmpty());
}

void MDB_RESTORE_ARCHIVE_DLG::update_destination_edit() {
    QString const archive = m_archive_edit->text();
    if (archive.isEmpty()) {
        m_destination_edit->set_text(QString());
        return;
    }
    FIO_PATH const path(mdb_local(archive));
    m_destination_edit->set_text(mdb_local(path.full_directory() + path.base() + "_restored"));
    update_ok_button();
}

void MDB_RESTORE_ARCHIVE_DLG::archive_name_changed() {
    mdb_guard([&] {
        update_ok_button();
        update_destination_edit();
    });
}

void MDB_RESTORE_ARCHIVE_DLG::destination_name_changed() {
    mdb_guard([&] { update_ok_button(); });
}

void MDB_RESTORE_ARCHIVE_DLG::make_full_path_from(std::string const& folder, std::string const& name, FIO_PATH* path) {
    MDB_CHECK(path != nullptr, "path");
    *path = FIO_PATH(name);
    if (!name.empty() && name.front() == '/') return;
    std::string const base = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
    *path = FIO_PATH(FIO_PATH(base + name).fullpath());
}

void MDB_RESTORE_ARCHIVE_DLG::change_permission(QDir const& folder) {
    namespace fs = std::filesystem;
    constexpr fs::perms write = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    std::vector<fs::path> folders{fs::path(mdb_local(folder.path()))};
    while (!folders.empty()) {
        fs::path const at = std::move(folders.back());
        folders.pop_back();
        std::error_code ec;
        for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
            fs::path const entry = it->path();
            if (entry.filename().string().front() == '.') continue;
            fs::file_status const status = it->symlink_status(ec);
            if (ec || fs::is_symlink(status)) continue;
            if (fs::is_directory(status))
                folders.push_back(entry);
            else if ((status.permissions() & write) != write)
                FIO_FILE_SYSTEM::chmod(entry.string(), 0600);
        }
    }
}

void MDB_RESTORE_ARCHIVE_DLG::accept() {
    mdb_guard([&] {
        m_opened = false;
        std::string destination = mdb_local(m_destination_edit->text());
        std::string const typed = mdb_local(m_archive_edit->text());
        if (destination.empty() || destination.back() != '/') destination += "/";
        std::string const kar = fio_get_extension_string(FIO_EXTENSION_TYPE_KAR);
        FIO_PATH archive(typed);
        if (archive.extension() != kar.substr(1)) archive.extension(FIO_EXTENSION_TYPE_KAR);
        archive = FIO_PATH(archive.fullpath());
        if (!FIO_FILE_SYSTEM::exists(archive)) {
            msg_post(MSG_MDB::O::FILE_DOESNT_EXIST(archive.text()), nullptr);
            m_archive_edit->set_text(mdb_local(archive.text()));
            m_archive_edit->dir_line_edit->setFocus();
            m_archive_edit->dir_line_edit->selectAll();
            return;
        }
        QDialog::accept();
        if (mdb_destination_write_protected(destination)) {
            if (msg_post(MSG_MDB::YN::DIRECTORY_WRITE_PROTECTED(destination), nullptr) != MSG_ANSWER_YES) return;
            change_permission(QDir(mdb_local(destination)));
        }
        MDB_VELMORA_SH_COMMAND line("velmora_sh");
        line.text(" --ipc_mode --unkar -output").text(" ").quoted(mdb_restore_destination_text(destination));
        std::vector<std::string> strings{destination};
        if (!m_ui.m_overwrite_check->isChecked()) {
            line.text(" -no_overwrite");
            strings.push_back("-no_overwrite");
        }
        AFCQ_WAIT_CURSOR wait;
        bool restored = false;
        if (cfg_is_on(CFG_SHELL_FLOW_RUNNER)) {
            line.text(" ").quoted(archive.text());
            m_command_line = line.str();
            if (KUI_MAIN_FRAME_WND* const frame = kui_get_main_frame_wnd())
                restored = frame->get_processing_menu()->run_flow_engine(
                    QString(), "no_done_status", "flow_definition:no_done_status", QString(),
                    {"parameters:flow_command"}, {mdb_local(m_command_line)}, false);
        } else {
            m_command_line = line.str();
            restored = flow_execute(FSTR_FLOW_APP_NAME_RESTORE_PROJECT, typed, strings, nullptr, false, 0, 3) == 0;
        }
        wait.end();
        if (!restored) {
            msg_post(MSG_MDB::O::FAIL_TO_RESTORE_PROJECT(), nullptr);
            return;
        }
        std::string project;
        FIO_PATH const info(destination + MDB_KAR_INFO_FILE_NAME);
        if (FIO_FILE_SYSTEM::exists(info))
            project = mdb_read_kar_info_kpf(info).value_or("");
        else
            project = FIO_FIND(destination, false)
                          .find_first(std::string("*").append(fio_get_extension_string(FIO_EXTENSION_TYPE_KPF)));
        if (project.empty()) return;
        FIO_PATH joined;
        make_full_path_from(destination, project, &joined);
        KUI_PRJ_UI_MGR* const mgr = KUI_PRJ_UI_MGR::get_prj_ui_mgr();
        MDB_CHECK(mgr != nullptr, "mgr");
        m_opened = mgr->open_project(mdb_local(joined.fullpath()), QString(), QString());
    });
}

bool mdb_dyn_restore_archive_dlg(QWidget* parent, std::string& archive_name) {
    bool opened = false;
    mdb_guard([&] {
        MDB_RESTORE_ARCHIVE_DLG dialog(parent, QString::fromLocal8Bit(archive_name.c_str()));
        dialog.exec();
        opened = dialog.is_opened();
    });
    return opened;
}
