// The Clean Project dialog (see mdb_clean_project_dlg.h).
#include "sys/mdb/mdb_clean_project_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/kui_app.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_fit_layout.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"

#include <QRegularExpression>

// Lets the user clean either the whole project or the revisions matching a wildcard, and starts
// the matching flow. The constructor loads the revision names into both a member list and the
// combo box. The combo box items decide while typing whether OK is enabled, and the member list
// decides again when OK is pressed. The on_..._clicked slots are connected by setupUi() through
// their names, so renaming a slot or its widget breaks the connection without a compile error.
#define MDB_SOURCE_UNIT "mdb_clean_project_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

}  // namespace

MDB_CLEAN_PROJECT_DLG::MDB_CLEAN_PROJECT_DLG(QWidget* parent) : AFCQ_DIALOG(parent, Qt::WindowFlags()) {
    m_ui.setupUi(this);
    setMinimumHeight(sizeHint().height());
    // The note wraps: a narrower dialog grows to show it whole.
    mdb_fit_layout(this, {});
    afcq_safe_connect(m_ui.m_revision_name, SIGNAL(editTextChanged(QString)), this, SLOT(update_ok_button(QString)));
    afcq_safe_connect(m_ui.m_cancel_button, SIGNAL(clicked()), this, SLOT(reject()));
    init_revision_name();
    // setChecked() does not emit clicked(), so on_m_clean_revision_clicked() does not run here.
    m_ui.m_clean_revision->setChecked(true);
}

MDB_CLEAN_PROJECT_DLG::~MDB_CLEAN_PROJECT_DLG() = default;

// Appends to the member list, so a second call would double the names; the constructor reaches it
// once. Empty names are dropped.
void MDB_CLEAN_PROJECT_DLG::get_revision_list() {
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "acf_mgr != NULL");
    for (std::string const& name : acf->get_list_of_revisions_for_project())
        if (!name.empty()) m_revision_list.append(QString::fromLocal8Bit(name.c_str()));
}

void MDB_CLEAN_PROJECT_DLG::init_revision_name() {
    get_revision_list();
    m_ui.m_revision_name->addItems(m_revision_list);
    m_ui.m_revision_name->setEditText("*");
}

// The text in the box no longer matters, so OK is enabled even if it matches no revision.
void MDB_CLEAN_PROJECT_DLG::on_m_clean_all_clicked() {
    mdb_guard([&] {
        m_ui.m_revision_name->setEnabled(false);
        m_ui.m_ok_button->setEnabled(true);
    });
}

// The text may have stopped matching before the box was disabled, so OK is worked out afresh.
void MDB_CLEAN_PROJECT_DLG::on_m_clean_revision_clicked() {
    mdb_guard([&] {
        m_ui.m_revision_name->setEnabled(true);
        update_ok_button(m_ui.m_revision_name->currentText());
    });
}

void MDB_CLEAN_PROJECT_DLG::update_ok_button(QString const& text) {
    mdb_guard([&] {
        if (!m_ui.m_clean_revision->isChecked()) {
            m_ui.m_ok_button->setEnabled(true);
            return;
        }
        // The wildcard must cover a whole item, ignoring case. With revisions "top" and
        // "top_fast", "TOP*" enables OK and "fast" disables it.
        m_ui.m_ok_button->setEnabled(m_ui.m_revision_name->findData(text, Qt::DisplayRole, Qt::MatchWildcard) >= 0);
    });
}

// Hands back the text as typed, wildcards included, not the revisions it matches. When the whole
// project is to be cleaned it returns true without checking.
bool MDB_CLEAN_PROJECT_DLG::get_revision_name(QString& name) {
    name = m_ui.m_revision_name->currentText();
    if (!m_ui.m_clean_revision->isChecked()) return true;
    QRegularExpression const pattern(QRegularExpression::wildcardToRegularExpression(name),
                                     QRegularExpression::CaseInsensitiveOption);
    // Tests the names read from the revision manager rather than the combo box items, under the
    // same whole-name, case-blind rule as the OK button.
    if (m_revision_list.indexOf(pattern, 0) < 0) {
        msg_post(MSG_MDB::O::INVALID_REVISION_NAME(), nullptr);
        m_ui.m_revision_name->clear();
        m_ui.m_revision_name->addItems(m_revision_list);
        // clear() also wipes the edit text, so the rejected name is put back for the user to
        // correct.
        m_ui.m_revision_name->setEditText(name);
        return false;
    }
    return true;
}

void MDB_CLEAN_PROJECT_DLG::on_m_ok_button_clicked() {
    mdb_guard([&] {
        KUI_APP* const app = kui_get_app();
        MDB_CHECK(app != nullptr, "no app");
        bool const runner = cfg_is_on(CFG_SHELL_FLOW_RUNNER);
        QString revision;
        if (m_ui.m_clean_all->isChecked()) {
            revision = runner ? "*" : "";
        } else if (!get_revision_name(revision)) {
            // The user has already been told about the name; returning before accept() keeps the
            // dialog open.
            return;
        }
        if (runner) {
            if (KUI_MAIN_FRAME_WND* const frame = kui_get_main_frame_wnd())
                frame->get_processing_menu()->emit_run_flow_engine_signal(QString(), "clean_project",
                                                                          "flow_definition:clean_project", QString(),
                                                                          {"parameters:revision"}, {revision}, false);
        } else {
            app->start_flow(MDB_FLOW_CLEAN_PROJECT, QString::fromLocal8Bit(revision.toLocal8Bit()), true, false, true);
        }
        accept();
    });
}

void mdb_dyn_clean_project_dlg(QWidget* parent) {
    mdb_guard([&] {
        MDB_CLEAN_PROJECT_DLG dialog(parent);
        dialog.exec();
    });
}
