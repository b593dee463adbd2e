// The Open Design Template dialog (see mdb_open_design_template_dlg.h).
#include "sys/mdb/mdb_open_design_template_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_file_types.h"
#include "platform/genv/gen_env.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/plf_platform_manager.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_restore_archive_dlg.h"
#include "sys/mdb/mdb_velmora_sh.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <vector>

#define MDB_SOURCE_UNIT "sys/mdb/mdb_open_design_template_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

QString mdb_local(std::string const& text) { return QString::fromLocal8Bit(text.c_str()); }
std::string mdb_local(QString const& text) { return text.toLocal8Bit().toStdString(); }

// A negated class of the refused characters, each escaped.
QString mdb_template_name_pattern() {
    QString refused;
    for (char const c : std::string(MDB_TEMPLATE_REFUSED_CHARACTERS)) refused += QRegularExpression::escape(QString(c));
    return "[^" + refused + "]+";
}

}  // namespace

MDB_OPEN_DESIGN_TEMPLATE_DLG::MDB_OPEN_DESIGN_TEMPLATE_DLG(QWidget* parent, QString const& template_file)
    : AFCQ_DIALOG(parent) {
    m_validator = new QRegularExpressionValidator(QRegularExpression(mdb_template_name_pattern()), this);
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    std::string const project_file = acf != nullptr && acf->is_project_open() ? acf->get_project_full_path() : "";
    std::string const par = fio_get_extension_string(FIO_EXTENSION_TYPE_PAR);
    QString const filter = afcq_create_filter("Design Template Files",
                                              {QString::fromStdString(fio_get_file_type_extension(FIO_FILE_TYPE_PAR))});
    m_ui.setupUi(this);
    QString name = template_file;
    if (name.isEmpty() && !project_file.empty()) {
        FIO_PATH const own(FIO_PATH(project_file).no_extension().text() + par);
        if (FIO_FILE_SYSTEM::exists(own)) {
            name = mdb_local(own.text());
        } else {
            std::string const folder = FIO_PATH(project_file).full_directory();
            std::string const first = FIO_FIND(folder, false).find_first(std::string("*").append(par));
            if (!first.empty()) name = mdb_local(folder + first);
        }
    }
    m_template_edit = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    m_template_edit->dir_line_edit->setObjectName("platform_line_edit");
    m_template_edit->set_name_filters({filter});
    m_destination_edit = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    m_destination_edit->dir_line_edit->setObjectName("destination_line_edit");
    m_destination_edit->set_file_mode(QFileDialog::Directory);
    m_project_edit = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    m_project_edit->dir_line_edit->setObjectName("project_line_edit");
    m_project_edit->set_file_mode(QFileDialog::AnyFile);
    m_project_edit->set_name_filters({QString::fromStdString(fio_get_file_type_trait_string(FIO_FILE_TRAIT_ALL))});
    m_project_edit->setWindowTitle("Select File");
    m_project_edit->dir_line_edit->setValidator(m_validator);
    m_project_edit->set_text("top");
    m_ui.verticalLayout->insertWidget(1, m_template_edit);
    m_ui.verticalLayout->insertWidget(3, m_destination_edit);
    m_ui.verticalLayout->insertWidget(5, m_project_edit);
    afcq_safe_connect(m_ui.m_ok_button, SIGNAL(clicked()), this, SLOT(accept()));
    afcq_safe_connect(m_ui.m_cancel_button, SIGNAL(clicked()), this, SLOT(reject()));
    afcq_safe_connect(m_template_edit->dir_line_edit, SIGNAL(textChanged(QString)), this,
                      SLOT(platform_name_changed()));
    afcq_safe_connect(m_destination_edit->dir_line_edit, SIGNAL(textChanged(QString)), this,
                      SLOT(destination_name_changed()));
    afcq_safe_connect(m_project_edit->dir_line_edit, SIGNAL(textChanged(QString)), this, SLOT(project_name_changed()));
    if (!name.isEmpty()) {
        m_template_edit->set_text(name);
        update_destination_edit();
    } else {
        m_ui.m_ok_button->setEnabled(false);
    }
}

MDB_OPEN_DESIGN_TEMPLATE_DLG::~MDB_OPEN_DESIGN_TEMPLATE_DLG() = default;

void MDB_OPEN_DESIGN_TEMPLATE_DLG::set_platform_text(QString const& text) { m_template_edit->set_text(text); }

QString MDB_OPEN_DESIGN_TEMPLATE_DLG::get_dest_text() const { return m_destination_edit->text(); }

void MDB_OPEN_DESIGN_TEMPLATE_DLG::update_ok_button() {
    m_ui.m_ok_button->setEnabled(!m_template_edit->text().isEmpty() && !m_destination_edit->text().isEmpty() &&
                                 !m_project_edit->text().isEmpty());
}

void MDB_OPEN_DESIGN_TEMPLATE_DLG::update_destination_edit() {
    QString const file = m_template_edit->text();
    if (file.isEmpty()) {
        m_destination_edit->set_text(QString());
        return;
    }
    FIO_PATH const path(mdb_local(file));
    m_destination_edit->set_text(mdb_local(path.full_directory() + path.base() + "_project"));
    update_ok_button();
}

void MDB_OPEN_DESIGN_TEMPLATE_DLG::platform_name_changed() {
    mdb_guard([&] {
        update_ok_button();
        update_destination_edit();
    });
}

void MDB_OPEN_DESIGN_TEMPLATE_DLG::destination_name_changed() {
    mdb_guard([&] { update_ok_button(); });
}

void MDB_OPEN_DESIGN_TEMPLATE_DLG::project_name_changed() {
    mdb_guard([&] { update_ok_button(); });
}

void MDB_OPEN_DESIGN_TEMPLATE_DLG::accept() {
    mdb_guard([&] {
        m_opened = false;
        std::string destination = mdb_local(m_destination_edit->text());
        std::string const typed = mdb_local(m_template_edit->text());
        std::string const project = mdb_local(m_project_edit->text());
        if (destination.empty() || destination.back() != '/') destination += "/";
        std::string const par = fio_get_extension_string(FIO_EXTENSION_TYPE_PAR);
        FIO_PATH file(typed);
        if (file.extension() != par.substr(1)) file.extension(FIO_EXTENSION_TYPE_PAR);
        file = FIO_PATH(file.fullpath());
        if (!FIO_FILE_SYSTEM::exists(file)) {
            msg_post(MSG_MDB::O::FILE_DOESNT_EXIST(file.text()), nullptr);
            m_template_edit->set_text(mdb_local(file.text()));
            m_template_edit->dir_line_edit->setFocus();
            m_template_edit->dir_line_edit->selectAll();
            return;
        }
        QDialog::accept();
        if (mdb_destination_write_protected(destination)) {
            if (msg_post(MSG_MDB::YN::DIRECTORY_WRITE_PROTECTED(destination), nullptr) != MSG_ANSWER_YES) return;
            MDB_RESTORE_ARCHIVE_DLG::change_permission(QDir(mdb_local(destination)));
        }
        AFCQ_WAIT_CURSOR wait;
        cfg_write_and_close_user_ini_file();
        MDB_VELMORA_SH_COMMAND line(gen_get_module_path() + "velmora_sh");
        line.text(" --platform_install -package ").quoted(file.text()).text(" -destination ").quoted(destination);
        m_command_line = line.str();
        if (thr_run(m_command_line.c_str()) != 0) {
            wait.end();
            msg_post(MSG_MDB::O::PLATFORM_INSTALLATION_FAILED(), nullptr);
            return;
        }
        std::vector<std::string> const archives =
            FIO_FIND(destination, true).find_all("*", {fio_get_extension_string(FIO_EXTENSION_TYPE_KAR)}, false, false);
        if (archives.empty()) {
            wait.end();
            msg_post(MSG_MDB::O::PLATFORM_INSTALLATION_FAILED(), nullptr);
            return;
        }
        KUI_PRJ_UI_MGR* const mgr = KUI_PRJ_UI_MGR::get_prj_ui_mgr();
        MDB_CHECK(mgr != nullptr, "mgr");
        if (mgr->project_is_open()) mgr->close_project();
        std::string const archive = archives.front();
        PLF_PLATFORM_MANAGER platform;
        if (!platform.deploy_platform(&archive, &destination, &project, &project)) {
            wait.end();
            msg_post(MSG_MDB::O::PLATFORM_INSTALLATION_FAILED(), nullptr);
            return;
        }
        std::string const found =
            FIO_FIND(destination, false).find_first(project + fio_get_extension_string(FIO_EXTENSION_TYPE_KPF));
        FIO_PATH joined;
        MDB_RESTORE_ARCHIVE_DLG::make_full_path_from(destination, found, &joined);
        m_opened = mgr->open_project(mdb_local(joined.fullpath()), QString(), QString());
    });
}

bool mdb_dyn_open_design_template_dlg(QWidget* parent, std::string& template_file) {
    bool opened = false;
    mdb_guard([&] {
        MDB_OPEN_DESIGN_TEMPLATE_DLG dialog(parent, QString::fromLocal8Bit(template_file.c_str()));
        dialog.exec();
        opened = dialog.is_opened();
    });
    return opened;
}
