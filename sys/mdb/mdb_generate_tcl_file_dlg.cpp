// The Generate-Tcl-file dialog (see mdb_generate_tcl_file_dlg.h).
#include "sys/mdb/mdb_generate_tcl_file_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_file_types.h"
#include "platform/fio/fio_path.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/cfgq_registry_key.h"
#include "platform/shell/kui_frame.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_gtf_engine.h"
#include "sys/mdb/mdb_msgs.h"
#include "ui_mdb_generate_tcl_file_dlg.h"

// Runs the modal dialog that names and generates the Tcl script. The constructor seeds the field
// and m_target_path from the open project, and the slots keep m_name and the two option flags in
// step with the controls. on_ok reads the name again from the field, settles the target path, asks
// before overwriting and hands over to MDB_GTF_ENGINE, whose result it turns into messages. Slot
// bodies run inside mdb_guard, so no exception reaches the Qt event loop.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_generate_tcl_file_dlg"

namespace {

// The shell's icon of the file chooser.
constexpr int MDB_GTF_BROWSE_ICON = 527;

MEM_INITIALIZER s_mem_initializer("MDB");

std::string mdb_text(QString const& text) { return text.toLocal8Bit().toStdString(); }
QString mdb_qtext(std::string const& text) { return QString::fromLocal8Bit(text.c_str()); }

// `name` with the Tcl-script extension, in full form.
QString mdb_tcl_full_name(QString const& name) {
    FIO_PATH path(mdb_text(name));
    path.extension(FIO_EXTENSION_TYPE_TCL);
    return mdb_qtext(path.fullpath());
}

}  // namespace

MDB_GENERATE_TCL_FILE_DLG::MDB_GENERATE_TCL_FILE_DLG(QWidget* parent)
    : AFCQ_DIALOG(parent), m_ui(new Ui_MDB_GENERATE_TCL_FILE_DLG) {
    m_ui->setupUi(this);
    m_settings.reset(new CFGQ_REGISTRY_KEY(MDB_GTF_CFG_SUB_KEY));
    // Without a revision manager, m_target_path and m_name stay empty and the dialog opens with an
    // empty field.
    if (ACF_REVISION_MANAGER const* acf = ACF_MANAGER::get_acf_manager(); acf != nullptr) {
        FIO_PATH target(acf->get_project_full_path());
        target.extension(FIO_EXTENSION_TYPE_TCL);
        m_target_path = target.text();
        m_name = mdb_qtext(target.fullpath());
    }
    // The dialog is the Qt parent and deletes this widget, so the raw member pointer needs no
    // delete.
    m_filename_edit = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    MDB_CHECK(m_filename_edit != nullptr, "m_filename_edit != nullptr");
    m_filename_edit->dir_line_edit->setObjectName("file_name");
    m_filename_edit->set_owner_browses(true);
    m_ui->fileNameLayout->addWidget(m_filename_edit);
    m_ui->label_1->setBuddy(m_filename_edit->dir_line_edit);

    // The member initializers double as fallbacks: with nothing stored, the script is opened
    // afterwards and default assignments stay out.
    m_open_generated_file = m_settings->get_value(CFGQ_GTFQ_OPEN_GENERATED_FILE_STR, m_open_generated_file).toBool();
    m_include_defaults = m_settings->get_value(MDB_GTF_CFG_INCLUDE_DEFAULT_STR, m_include_defaults).toBool();
    m_ui->m_open_ck->setChecked(m_open_generated_file);
    m_ui->m_include_ck->setChecked(m_include_defaults);
    m_filename_edit->set_text(m_name);

    setTabOrder(m_filename_edit->dir_line_edit, m_filename_edit->browse_button());
    setTabOrder(m_filename_edit->browse_button(), m_ui->m_open_ck);
    setTabOrder(m_ui->m_open_ck, m_ui->m_include_ck);
    setTabOrder(m_ui->m_include_ck, m_ui->m_button_box);
    // editingFinished comes on Enter or loss of focus, not from set_text, so
    // on_filename_editing_finished can rewrite the field without calling itself again.
    afcq_safe_connect(m_filename_edit->dir_line_edit, &QLineEdit::editingFinished, this,
                      &MDB_GENERATE_TCL_FILE_DLG::on_filename_editing_finished);
    afcq_safe_connect(m_filename_edit, &AFCQ_LINE_EDIT_BROWSE_BUTTON::browse_clicked_signal, this,
                      &MDB_GENERATE_TCL_FILE_DLG::on_select_file_dir);
}

// Defined here because the scoped pointers need the complete types, which the header only
// declares.
MDB_GENERATE_TCL_FILE_DLG::~MDB_GENERATE_TCL_FILE_DLG() = default;

void MDB_GENERATE_TCL_FILE_DLG::focus_name_field() { m_filename_edit->dir_line_edit->setFocus(Qt::OtherFocusReason); }

void MDB_GENERATE_TCL_FILE_DLG::on_click_open_checkbox() {
    mdb_guard([&] { m_open_generated_file = m_ui->m_open_ck->isChecked(); });
}

void MDB_GENERATE_TCL_FILE_DLG::on_click_include_default_checkbox() {
    mdb_guard([&] { m_include_defaults = m_ui->m_include_ck->isChecked(); });
}

void MDB_GENERATE_TCL_FILE_DLG::on_filename_editing_finished() {
    mdb_guard([&] {
        QString const text = m_filename_edit->text();
        // An empty field stays empty instead of gaining an extension, so that on_ok can still
        // report a missing name.
        m_name = text.isEmpty() ? text : mdb_tcl_full_name(text);
        m_filename_edit->set_text(m_name);
    });
}

void MDB_GENERATE_TCL_FILE_DLG::on_select_file_dir() {
    mdb_guard([&] {
        AFCQ_NATIVE_FILE_DLG chooser(this, "Select File", QString(), QString());
        chooser.setWindowIcon(afcq_get_icon(MDB_GTF_BROWSE_ICON));
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setNameFilters(
            {afcq_create_filter("Tcl Script Files",
                                {QString::fromLatin1(fio_get_file_type_extension(FIO_FILE_TYPE_TCL_SCRIPT))}),
             QString::fromStdString(fio_get_file_type_trait_string(FIO_FILE_TRAIT_ALL))});
        // 1 is QDialog::Accepted. A cancelled chooser leaves the field as it was.
        if (chooser.exec() != 1 || chooser.selectedFiles().isEmpty()) return;
        // Only the field changes here; m_name follows when on_ok reads the field.
        m_filename_edit->set_text(mdb_tcl_full_name(chooser.selectedFiles().front()));
    });
}

// Only a successful generation closes the dialog. The other paths return to it with the field's
// text intact, so the user can correct the name and press OK again.
void MDB_GENERATE_TCL_FILE_DLG::on_ok() {
    mdb_guard([&] {
        // The field's text counts even when its editing has not finished.
        m_name = m_filename_edit->text();
        if (m_name.isEmpty()) {
            msg_post(MSG_MDB::O::NO_FILENAME(), nullptr);
            focus_name_field();
            return;
        }
        FIO_PATH const name(mdb_text(m_name));
        // With m_target_path "/work/top.tcl", the field text "sub/run" gives "/work/run.tcl",
        // while "/tmp/run" is taken as it stands and gives "/tmp/run.tcl". The emptiness test
        // guards the index.
        FIO_PATH target = !name.text().empty() && name.text()[0] == '/'
                              ? name
                              : FIO_PATH(FIO_PATH(m_target_path).directory(), name.filename());
        target.extension(FIO_EXTENSION_TYPE_TCL);
        // Stored before the overwrite question and the generation, so even a refused attempt moves
        // the folder for later relative names: after "/tmp/a", the name "b" means "/tmp/b.tcl".
        m_target_path = target.text();
        std::string const full = target.fullpath();
        if (FIO_FILE_SYSTEM::exists(target) && msg_post(MSG_MDB::YN::OVERWRITE_FILE(full), nullptr) != MSG_ANSWER_YES) {
            focus_name_field();
            return;
        }
        int const result = MDB_GTF_ENGINE(full, m_include_defaults).generate_tcl_file();
        switch (result) {
            case MDB_GTF_SUCCESS:
                // accept() ends the modal loop but not this slot. The dialog object lives until
                // mdb_dyn_start_gtf returns, so the members used below are still valid.
                accept();
                if (m_open_generated_file) {
                    KUI_FRAME_MGR* const frames = KUI_FRAME_MGR::get_frame_mgr();
                    MDB_CHECK(frames != nullptr, "Frame managar is null");
                    frames->open_file(mdb_qtext(full), true, false, true);
                }
                // Reached only on success, so options ticked in a cancelled or failed attempt are
                // not remembered.
                m_settings->set_value(CFGQ_GTFQ_OPEN_GENERATED_FILE_STR, m_open_generated_file);
                m_settings->set_value(MDB_GTF_CFG_INCLUDE_DEFAULT_STR, m_include_defaults);
                break;
            case MDB_GTF_CANT_WRITE:
                msg_post(MSG_MDB::O::CANT_CREATE_OR_OVERWRITE_FILE(full), nullptr);
                focus_name_field();
                break;
            case MDB_GTF_NO_PROJECT:
                // Nothing was opened or written: a file at the target is the user's own.
                msg_post(MSG_MDB::O::ACF_ERROR(), nullptr);
                break;
            // The empty-field check above already tells the user about a missing name, so this
            // result goes to the debug output only.
            case MDB_GTF_NO_FILENAME:
                msg_vdebug_impl(MSG_D_LEVEL_2, "MDB_GTF_ENGINE::NO_FILENAME");
                break;
            default:
                msg_vdebug_impl(MSG_D_LEVEL_2, "default");
                break;
        }
    });
}

void mdb_dyn_start_gtf(QWidget* parent) {
    mdb_guard([&] {
        MDB_GENERATE_TCL_FILE_DLG dialog(parent);
        dialog.exec();
    });
}
