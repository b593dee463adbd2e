// The Remove-assignments dialog (see mdb_ras_remove_dlg.h).
#include "sys/mdb/mdb_ras_remove_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/genv/gen_env.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_msgs.h"
#include "ui_mdb_remove_assignment_dlg.h"

#include <QPushButton>
#include <QStandardItemModel>

#include <memory>

// Shows a checkable list of categories, turns the ticks into a selection and on OK runs the
// removal engine with it. exec fills the rows before the dialog appears; the change handlers then
// store the user's choices in members, and apply_ok_rule decides from them whether OK is
// available. Rows carry no category number: they are matched by their text, so mdb_ras_row_text
// and category_of must stay in step. Row 0 is the "All" row, kept in line with the rows below it.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_ras_remove_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

constexpr const char* MDB_RAS_ALL = "All";
constexpr const char* MDB_RAS_DEVICE = "Device Assignments";
constexpr const char* MDB_RAS_PIN = "Pin, Location & Routing Assignments";
constexpr const char* MDB_RAS_REGION = "Tarnfold Region Assignments";

// Categories 0, 1 and 15 get fixed texts and the rest the manager's own. A text changed or added
// here needs the same change in category_of, or the row no longer leads back to its category.
QString mdb_ras_row_text(int category) {
    switch (category) {
        case 0:
            return MDB_RAS_DEVICE;
        case 1:
            return MDB_RAS_PIN;
        case 15:
            return MDB_RAS_REGION;
    }
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    return QString::fromStdString(acf->get_file_category_info(category, 0));
}

}  // namespace

MDB_RAS_REMOVE_DIALOG::MDB_RAS_REMOVE_DIALOG(QWidget* parent)
    : AFCQ_DIALOG(parent), m_ui(new Ui_MDB_REMOVE_ASSIGNMENT_DLG), m_model(new QStandardItemModel(this)) {
    // The cleared state is the not-selected value (24) in every slot, not zero, since 0 is the
    // device category.
    m_selection.fill(ACF_FILE_CATEGORY_NOT_SELECTED);
    m_ui->setupUi(this);
    m_ui->category_listview->setModel(m_model);
    afcq_safe_connect(m_model, &QStandardItemModel::itemChanged, this, &MDB_RAS_REMOVE_DIALOG::on_item_changed);
}

MDB_RAS_REMOVE_DIALOG::~MDB_RAS_REMOVE_DIALOG() = default;

int MDB_RAS_REMOVE_DIALOG::exec() {
    mdb_guard([&] { on_init_dialog(); });
    return AFCQ_DIALOG::exec();
}

void MDB_RAS_REMOVE_DIALOG::on_init_dialog() {
    // Keeps on_item_changed from acting on a list that is only partly built.
    m_updating = true;
    m_model->clear();
    auto const add = [&](QString const& text) {
        auto* item = new QStandardItem(text);
        item->setCheckable(true);
        item->setEditable(false);
        item->setCheckState(Qt::Unchecked);
        m_model->appendRow(item);
    };
    // "All" has to be added first: on_item_changed reads row 0 as the "All" row and starts its
    // category loops at row 1.
    add(MDB_RAS_ALL);
    for (int const category : MDB_RAS_OFFERED_CATEGORIES) add(mdb_ras_row_text(category));
    m_updating = false;
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    // The obsolete removal compares against a compiled hierarchy, so its box is offered only after
    // a successful compilation of the active revision.
    m_ui->obsolete_ck->setEnabled(get_last_compilation_successful(acf->get_active_revision_name()));
    // No row is ticked yet, so OK starts disabled and Cancel takes the focus.
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    m_ui->buttonBox->button(QDialogButtonBox::Cancel)->setFocus(Qt::OtherFocusReason);
}

bool MDB_RAS_REMOVE_DIALOG::get_last_compilation_successful(std::string const& revision) {
    // The compiled database is read just for this question and freed on return. A null result,
    // with nothing to read, counts as not successful.
    std::unique_ptr<HDB_NAMESPACE> const compiled(
        HDB_NAMESPACE::read_pdb(gen_get_db_dir_full_name(), revision, 0, nullptr));
    return compiled != nullptr && compiled->complete_successfully();
}

// Returns -1 both for the "All" row and for a text that matches no category, so callers cannot
// tell the two apart.
int MDB_RAS_REMOVE_DIALOG::category_of(QString const& text) {
    if (text == MDB_RAS_ALL) return -1;
    if (text == MDB_RAS_DEVICE) return 0;
    if (text == MDB_RAS_PIN) return 1;
    if (text == MDB_RAS_REGION) return 15;
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "no acf mgr");
    // The first category with this text wins, so the offered categories need distinct names.
    for (int category = 0; category < ACF_FILE_CATEGORY_COUNT; ++category)
        if (text.toStdString() == acf->get_file_category_info(category, 0)) return category;
    return -1;
}

void MDB_RAS_REMOVE_DIALOG::set_checked(int row, bool checked) {
    if (QStandardItem* item = m_model->item(row); item != nullptr)
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void MDB_RAS_REMOVE_DIALOG::on_item_changed(QStandardItem* item) {
    if (m_updating || item == nullptr) return;
    mdb_guard([&] {
        // Rows checked or unchecked here raise this handling again: it is
        // held off while they change, and the selection is rebuilt from the
        // rows once they did.
        m_updating = true;
        int const rows = m_model->rowCount();
        bool const checked = item->checkState() == Qt::Checked;
        if (category_of(item->text()) < 0) {
            // m_all_selected holds the last known state of the "All" row, so a change signal that
            // leaves its tick as it was does not touch the other rows.
            if (checked && !m_all_selected) {
                for (int row = 0; row < rows; ++row) set_checked(row, true);
                m_all_selected = true;
            } else if (!checked && m_all_selected) {
                for (int row = 0; row < rows; ++row) set_checked(row, false);
                m_all_selected = false;
            }
        } else if (checked) {
            // Ticking the last open category also ticks "All": with three category rows and two
            // already ticked, the third makes `every` true.
            bool every = true;
            for (int row = 1; row < rows; ++row) every = every && m_model->item(row)->checkState() == Qt::Checked;
            if (every) {
                m_all_selected = true;
                set_checked(0, true);
            }
        } else if (m_model->item(0)->checkState() == Qt::Checked) {
            // Unticking one category takes the tick off "All" but leaves the other categories
            // ticked, whereas unticking "All" itself clears every row.
            m_all_selected = false;
            set_checked(0, false);
        }
        m_updating = false;

        // Rebuilt from scratch, so unticked rows leave nothing behind. With only the pin row
        // ticked (category 1), m_selection[2] is 1 and the other slots stay at 24.
        m_selection.fill(ACF_FILE_CATEGORY_NOT_SELECTED);
        for (int row = 1; row < rows; ++row)
            if (m_model->item(row)->checkState() == Qt::Checked) {
                int const category = category_of(m_model->item(row)->text());
                // A category of -1 would land in slot 0, which holds the "All" mark.
                if (category >= 0) m_selection[category + 1] = std::uint8_t(category);
            }
        m_selection[0] = m_all_selected ? 0 : ACF_FILE_CATEGORY_NOT_SELECTED;
        apply_ok_rule();
    });
}

// Starts at slot 1 because slot 0 only records "All". Ticked categories count only together with
// the global or the instance box, while the obsolete box is enough by itself. The focus follows
// the outcome, to OK when it is enabled and to Cancel when not.
void MDB_RAS_REMOVE_DIALOG::apply_ok_rule() {
    bool selected = false;
    for (size_t i = 1; i < m_selection.size(); ++i)
        selected = selected || m_selection[i] != ACF_FILE_CATEGORY_NOT_SELECTED;
    bool const enabled = m_ui->obsolete_ck->isChecked() || (selected && (m_remove_global || m_remove_instance));
    QPushButton* const ok = m_ui->buttonBox->button(QDialogButtonBox::Ok);
    ok->setEnabled(enabled);
    (enabled ? ok : m_ui->buttonBox->button(QDialogButtonBox::Cancel))->setFocus(Qt::OtherFocusReason);
}

void MDB_RAS_REMOVE_DIALOG::on_click_type_ck() {
    mdb_guard([&] {
        m_remove_global = m_ui->global_ck->isChecked();
        m_remove_instance = m_ui->instance_ck->isChecked();
        apply_ok_rule();
    });
}

void MDB_RAS_REMOVE_DIALOG::on_obsolete() {
    mdb_guard([&] {
        m_remove_obsolete = m_ui->obsolete_ck->isChecked();
        // Ticking the box enables OK and leaves the focus where it is; unticking runs the full
        // rule, which may disable OK again and moves the focus.
        if (m_remove_obsolete)
            m_ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
        else
            apply_ok_rule();
    });
}

void MDB_RAS_REMOVE_DIALOG::on_ok() {
    mdb_guard([&] {
        // Asks only when the device row was ticked without "All". An answer other than yes leaves
        // before the engine runs, and the dialog stays open.
        if (m_selection[1] != ACF_FILE_CATEGORY_NOT_SELECTED && !m_all_selected) {
            MSG_YN* const question = MSG_MDB::YN::DEVICE_REMOVAL_WARNING();
            MDB_CHECK(question != nullptr, "yes_no_message != NULL");
            if (msg_post(question, nullptr) != MSG_ANSWER_YES) return;
        }
        {
            // The inner block ends the wait cursor's life before accept closes the dialog.
            AFCQ_WAIT_CURSOR wait;
            MDB_RAS_ENGINE engine;
            // Also called when only the obsolete box is ticked; the engine then finds no selected
            // slot and removes nothing. The obsolete removal comes after it, as each of the two
            // takes and releases the write lock itself.
            engine.remove_assignment_one_file_mode(m_selection, m_remove_global, m_remove_instance);
            if (m_remove_obsolete) engine.remove_obsolete_assignment();
        }
        accept();
    });
}

void mdb_ras_dyn_remove_assignment(QWidget* parent) {
    mdb_guard([&] {
        MDB_RAS_REMOVE_DIALOG dialog(parent);
        // The result of exec is not needed, because on_ok has done the removal by the time the
        // dialog is accepted.
        dialog.exec();
    });
}
