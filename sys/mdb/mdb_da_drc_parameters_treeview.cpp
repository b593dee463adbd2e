// The rule-parameters tree view (see mdb_da_drc_parameters_treeview.h).
#include "sys/mdb/mdb_da_drc_parameters_treeview.h"

#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/da_drc_service.h"
#include "sys/mdb/mdb_da_bulk_update_parameters_dlg.h"
#include "sys/mdb/mdb_guard.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

// Root of the parameter property paths. With ":" as the service's separator, a parameter max_skew
// is read at check_operation_parameters:max_skew, and its flag at
// check_operation_parameters:max_skew:is_user.
const QString s_parameters = QStringLiteral("check_operation_parameters");

}  // namespace

// The order fixes the cell positions used as plain numbers below: 0 holds the roles, 1 takes the
// editor, 2 is the description. A column added or moved here needs those numbers changed too.
std::vector<MDB_DA_DRC_COLUMN_STRUCT> const mdb_da_drc_parameters_column_info = {
    {"Name", "This field specifies the name of the parameter", "Specifies the name of the parameter", "name", true},
    {"Value", "This field specifies the value of the parameter", "Specifies the value of the parameter", "value", true},
    {"Description", "This field specifies the description of the parameter",
     "Specifies the description of the parameter", "description", true},
};

MDB_DA_DRC_PARAMETERS_TREEVIEW_MODEL::~MDB_DA_DRC_PARAMETERS_TREEVIEW_MODEL() = default;

MDB_DA_DRC_PARAMETERS_ITEM::~MDB_DA_DRC_PARAMETERS_ITEM() = default;

MDB_DA_DRC_PARAMETERS_TREEVIEW::MDB_DA_DRC_PARAMETERS_TREEVIEW(QWidget* parent) : AFCQ_TREE_VIEW(parent, 0) {
    setup_header();
    setModel(&m_model);
    setSortingEnabled(true);
    set_style(1);
    // Values are edited in the widgets laid over the Value cells, so the items themselves open no
    // editor.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    header()->setSectionsMovable(false);
    // The first selected index is the Name cell of the row whose editor has
    // the focus.
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

// m_model is a member and is destroyed before the base view, so the view lets go of it first.
MDB_DA_DRC_PARAMETERS_TREEVIEW::~MDB_DA_DRC_PARAMETERS_TREEVIEW() { setModel(nullptr); }

void MDB_DA_DRC_PARAMETERS_TREEVIEW::setup_header() {
    m_model.setColumnCount(static_cast<int>(mdb_da_drc_parameters_column_info.size()));
    QStringList labels;
    for (auto const& column : mdb_da_drc_parameters_column_info) labels.append(column.header);
    m_model.setHorizontalHeaderLabels(labels);
}

// Clearing the model drops its columns and labels along with the rows, so the header is built
// again each time.
void MDB_DA_DRC_PARAMETERS_TREEVIEW::clear() {
    m_model.clear();
    setup_header();
}

void MDB_DA_DRC_PARAMETERS_TREEVIEW::resize_all_columns_to_content() {
    for (int i = 0; i < 3; ++i) resizeColumnToContents(i);
}

// Gives an invalid index when nothing is selected. The edit slots find their parameter through
// this index rather than through the editor, so without a selection a change is neither written
// nor offered for bulk update.
QModelIndex MDB_DA_DRC_PARAMETERS_TREEVIEW::first_selected() const {
    QModelIndexList const selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty() || !selected.first().isValid()) return QModelIndex();
    // The row's Name cell carries the parameter's identity.
    return selected.first().sibling(selected.first().row(), 0);
}

// Refills the table from a selection in the rules view. Clearing comes first, so every early
// return leaves an empty table rather than the rows of another rule.
void MDB_DA_DRC_PARAMETERS_TREEVIEW::update_parameter_treeview(QItemSelection const& selected, QItemSelection const&) {
    reset_model();
    QModelIndexList const indexes = selected.indexes();
    if (indexes.isEmpty() || !indexes.first().isValid()) return;
    QModelIndex const first = indexes.first();
    // The record and rule ids sit in the rules view's Name cell, whichever column the selection
    // starts in.
    QString const record_text = first.sibling(first.row(), 0).data(MDB_DA_DRC_RECORD_ROLE).toString();
    DA::DRC_OBJECT_ID const record(record_text);
    if (!record.is_valid()) return;
    QString const rule_text = first.sibling(first.row(), 0).data(MDB_DA_DRC_RULE_ROLE).toString();
    QVariant names;
    if (!DA::DRC_SERVICE::get_property(record, s_parameters, names)) return;
    QString const separator = DA::DRC_SERVICE::get_property_path_separator();
    for (QString const& name : names.toStringList()) {
        QString const path = s_parameters + separator + name;
        QVariant value, is_user, description;
        if (!DA::DRC_SERVICE::get_property(record, path, value)) continue;
        // A parameter whose is_user flag is missing is skipped just like one whose flag is false.
        if (!DA::DRC_SERVICE::get_property(record, path + separator + "is_user", is_user) || !is_user.toBool())
            continue;
        QString shown = name;
        // For display, max_skew becomes Max_Skew. The change can't be undone from the text, since
        // max__skew gives Max_Skew as well, so the raw name and path are kept in the cell's roles
        // for later lookups.
        capitalize_first_letter(shown, "_", false);
        QList<QStandardItem*> cells;
        auto* const name_cell = new MDB_DA_DRC_PARAMETERS_ITEM(shown);
        name_cell->setData(path, MDB_DA_DRC_PARAMETER_PATH_ROLE);
        name_cell->setData(rule_text, MDB_DA_DRC_PARAMETER_RULE_ROLE);
        name_cell->setData(record_text, MDB_DA_DRC_PARAMETER_RECORD_ROLE);
        name_cell->setData(name, MDB_DA_DRC_PARAMETER_NAME_ROLE);
        cells.append(name_cell);
        // Stays without text: the editor covers it, and a value type that has no editor leaves it
        // blank.
        cells.append(new MDB_DA_DRC_PARAMETERS_ITEM);
        if (DA::DRC_SERVICE::get_property(record, path + separator + "description", description))
            cells.append(new MDB_DA_DRC_PARAMETERS_ITEM(description.toString()));
        m_model.appendRow(cells);
        QWidget* const editor = get_widget(record_text, value, path);
        // The row just appended is the last one. The index comes straight from m_model because
        // that is the model set on this view, and the view takes ownership of the editor.
        if (editor != nullptr) setIndexWidget(m_model.index(m_model.rowCount() - 1, 1), editor);
    }
    resize_all_columns_to_content();
}

// Picks the editor by the type stored in the variant. In each case the starting value is set
// before the signals are connected, so filling the table writes nothing to the service and starts
// no edit.
QWidget* MDB_DA_DRC_PARAMETERS_TREEVIEW::get_widget(QString const& record_id, QVariant const& value,
                                                    QString const& path) {
    DA::DRC_OBJECT_ID const record(record_id);
    if (!record.is_valid()) return nullptr;
    QString const separator = DA::DRC_SERVICE::get_property_path_separator();
    QVariant limit;
    switch (value.userType()) {
        case QMetaType::Bool: {
            auto* const box = new QCheckBox(this);
            box->setChecked(value.toBool());
            afcq_safe_connect(box, SIGNAL(stateChanged(int)), this, SLOT(check_box_state_changed(int)));
            return box;
        }
        case QMetaType::Int: {
            auto* const box = new QSpinBox(this);
            box->setMinimum(0);
            box->setMaximum(999999);
            // The limits must be in place before the value, because setValue clamps to the range.
            // With a min of -10 from the service, a value of -5 stays; against the fallback
            // minimum of 0 it would become 0.
            if (DA::DRC_SERVICE::get_property(record, path + separator + "min", limit)) box->setMinimum(limit.toInt());
            if (DA::DRC_SERVICE::get_property(record, path + separator + "max", limit)) box->setMaximum(limit.toInt());
            box->setValue(value.toInt());
            afcq_safe_connect(box, SIGNAL(valueChanged(int)), this, SLOT(spin_box_value_changed(int)));
            afcq_safe_connect(box, SIGNAL(editingFinished()), this, SLOT(spin_box_editing_finished()));
            return box;
        }
        case QMetaType::Double: {
            auto* const box = new QDoubleSpinBox(this);
            box->setMinimum(0.0);
            box->setMaximum(1000000.0);
            if (DA::DRC_SERVICE::get_property(record, path + separator + "min", limit))
                box->setMinimum(limit.toDouble());
            if (DA::DRC_SERVICE::get_property(record, path + separator + "max", limit))
                box->setMaximum(limit.toDouble());
            // Has to precede setValue, which rounds to the current decimals: at the default of
            // two, 0.128 would turn into 0.13.
            box->setDecimals(3);
            box->setSingleStep(0.001);
            box->setValue(value.toDouble());
            afcq_safe_connect(box, SIGNAL(valueChanged(double)), this, SLOT(db_spin_box_value_changed(double)));
            afcq_safe_connect(box, SIGNAL(editingFinished()), this, SLOT(db_spin_box_editing_finished()));
            return box;
        }
        case QMetaType::QChar:
        case QMetaType::QString:
        case QMetaType::QStringList: {
            auto* const edit = new QLineEdit(value.toString(), this);
            // textEdited reports typing by the user and, unlike textChanged, stays silent when the
            // text is set by code.
            afcq_safe_connect(edit, SIGNAL(textEdited(QString)), this, SLOT(line_edit_value_changed(QString)));
            afcq_safe_connect(edit, SIGNAL(editingFinished()), this, SLOT(line_edit_editing_finished()));
            return edit;
        }
        default:
            return nullptr;
    }
}

template <typename VALUE>
void MDB_DA_DRC_PARAMETERS_TREEVIEW::update_parameter_value(VALUE value) {
    QModelIndex const index = first_selected();
    if (!index.isValid()) return;
    QString const path = index.data(MDB_DA_DRC_PARAMETER_PATH_ROLE).toString();
    DA::DRC_OBJECT_ID const record(index.data(MDB_DA_DRC_PARAMETER_RECORD_ROLE).toString());
    // Must run before the write below, or the new value would be kept as the old one. Stepping 5,
    // 6, 7 stores 5 on the first change, and the flag then protects it on the second. If the read
    // fails, the flag stays false and the next change tries again.
    if (!m_has_previous_value && DA::DRC_SERVICE::get_property(record, path, m_previous_value))
        m_has_previous_value = true;
    DA::DRC_SERVICE::set_property(record, path, QVariant::fromValue(value));
    // Sent after the write, so that a listener asking the service finds the new value.
    emit parameters_changed();
}

// The template's body is in this file while the header just declares it, so a caller elsewhere can
// link against these four types and no others.
template void MDB_DA_DRC_PARAMETERS_TREEVIEW::update_parameter_value<bool>(bool);
template void MDB_DA_DRC_PARAMETERS_TREEVIEW::update_parameter_value<int>(int);
template void MDB_DA_DRC_PARAMETERS_TREEVIEW::update_parameter_value<QString>(QString);
template void MDB_DA_DRC_PARAMETERS_TREEVIEW::update_parameter_value<double>(double);

void MDB_DA_DRC_PARAMETERS_TREEVIEW::db_spin_box_value_changed(double new_value) {
    // Rounds to the three decimals the box shows: 0.30000000000000004 is scaled and rounded to
    // 300, then stored as 0.3.
    mdb_guard([&] { update_parameter_value(std::round(new_value * 1000.0) / 1000.0); });
}

void MDB_DA_DRC_PARAMETERS_TREEVIEW::db_spin_box_editing_finished() {
    mdb_guard([&] {
        // Lets the next change start a new edit. The kept value itself survives until the bulk
        // update has compared it.
        m_has_previous_value = false;
        // sender() is the editor when its signal invokes this slot; on a direct call it is null
        // and no bulk update follows.
        auto const* const box = qobject_cast<QDoubleSpinBox*>(sender());
        if (first_selected().isValid() && box != nullptr) bulk_update_parameters_value(box->value());
    });
}

void MDB_DA_DRC_PARAMETERS_TREEVIEW::spin_box_value_changed(int new_value) {
    mdb_guard([&] { update_parameter_value(new_value); });
}

void MDB_DA_DRC_PARAMETERS_TREEVIEW::spin_box_editing_finished() {
    mdb_guard([&] {
        m_has_previous_value = false;
        auto const* const box = qobject_cast<QSpinBox*>(sender());
        if (first_selected().isValid() && box != nullptr) bulk_update_parameters_value(box->value());
    });
}

void MDB_DA_DRC_PARAMETERS_TREEVIEW::line_edit_value_changed(QString const& new_text) {
    mdb_guard([&] { update_parameter_value(new_text); });
}

void MDB_DA_DRC_PARAMETERS_TREEVIEW::line_edit_editing_finished() {
    mdb_guard([&] {
        m_has_previous_value = false;
        auto const* const edit = qobject_cast<QLineEdit*>(sender());
        if (first_selected().isValid() && edit != nullptr) bulk_update_parameters_value(edit->text());
    });
}

// A check box has no editingFinished signal, so one state change does all the steps. The write
// comes first because it keeps the old value: ticking a cleared box compares "false" with "true"
// and finds a change.
void MDB_DA_DRC_PARAMETERS_TREEVIEW::check_box_state_changed(int new_state) {
    mdb_guard([&] {
        bool const checked = new_state == Qt::Checked;
        update_parameter_value(checked);
        m_has_previous_value = false;
        bulk_update_parameters_value(checked);
    });
}

// Compares the kept value with the final one as text and offers the new value to other records if
// they differ. An edit going 5, 6, 5 ends where it began and offers nothing. An empty kept text
// means no change is pending, so a parameter whose text was empty before the edit gets no offer
// either.
void MDB_DA_DRC_PARAMETERS_TREEVIEW::bulk_update_parameters_value(QVariant const& new_value) {
    QModelIndex const index = first_selected();
    if (!index.isValid()) return;
    QString const before = m_previous_value.toString();
    bool const changed = !before.isEmpty() && before != new_value.toString();
    if (changed) {
        // Emptied before the dialog opens: the dialog takes the focus, which can make the editor
        // report editingFinished again, and that nested call then finds no kept value and opens no
        // second dialog.
        m_previous_value = QVariant(QString());
        DA::DRC_OBJECT_ID const record(index.data(MDB_DA_DRC_PARAMETER_RECORD_ROLE).toString());
        QString const path = index.data(MDB_DA_DRC_PARAMETER_PATH_ROLE).toString();
        DA::DRC_OBJECT_ID const rule(index.data(MDB_DA_DRC_PARAMETER_RULE_ROLE).toString());
        QString const name = index.data(MDB_DA_DRC_PARAMETER_NAME_ROLE).toString();
        QList<DA::DRC_OBJECT_ID> records;
        if (DA::DRC_SERVICE::get_bulk_edit_rules_by_parameter(records, rule, name) && !records.isEmpty()) {
            MDB_DA_BULK_UPDATE_PARAMETERS_DLG dialog(record, path, new_value, records, m_apps, this);
            // A dialog with no rows is not shown. A result of 1 is QDialog::Accepted; with any
            // other, no further signal is sent.
            if (!dialog.bulk_update_treeview_is_empty() && dialog.exec() == 1) emit parameters_changed();
        }
    }
    m_previous_value = QVariant(QString());
}

void MDB_DA_DRC_PARAMETERS_TREEVIEW::keyPressEvent(QKeyEvent* event) {
    // Spin boxes and line edits pass Return on to their parents after ending the edit. Accepting
    // it here stops it from reaching the enclosing dialog, where it would press the default
    // button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    AFCQ_TREE_VIEW::keyPressEvent(event);
}
