// The bulk-update dialog's tree (see mdb_da_bulk_update_rules_treeview.h).
#include "sys/mdb/mdb_da_bulk_update_rules_treeview.h"

#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_guard.h"

#include <QHeaderView>

namespace {

// Fills the bulk-update tree and writes the chosen value back to the records. populate_rules looks
// the records up and puts them into a source model, which the view shows through a sorting and
// filtering proxy, so a view index has to pass mapToSource before it can reach an item. A record's
// full name rides on its Name cell, and update_parameters turns it back into an object id when it
// writes. Check marks live in the source items: is_clicked and select_deselect_all_rules hand a
// group's state down to its members, while is_clicked and update_parent derive it from them.
MEM_INITIALIZER s_mem_initializer("MDB");

// These numbers index the model, the cells of a new row and the proxy's filter column, so they
// must keep the order of mdb_da_bulk_update_rules_column_info. COLUMNS is the count and stays
// last.
enum { NAME = 0, DESCRIPTION = 1, PARAMETER = 2, SEVERITY = 3, CATEGORY = 4, TAGS = 5, STAGE = 6, COLUMNS = 7 };

bool get_property(DA::DRC_OBJECT_ID const& id, QString const& name, QVariant& value) {
    return DA::DRC_SERVICE::get_property(id, name, value);
}

}  // namespace

// Matched to the columns by position: setup_header takes the header texts in this order, so an
// entry inserted here needs its number in the enum above.
std::vector<MDB_DA_DRC_COLUMN_STRUCT> const mdb_da_bulk_update_rules_column_info = {
    {"Name", "This field specifies the name of the rule", "Specifies the name of the rule", "name", true},
    {"Description", "This field specifies the description of the rule", "Specifies the description of the rule",
     "description", true},
    {"Parameter", "This field specifies the value of the parameters", "Specifies the value of the parameters",
     "parameter", true},
    {"Severity", "This field specifies the severity level of the rule", "Specifies the severity level of the rule",
     "severity", true},
    {"Category", "This field specifies the category of the rule", "Specifies the category of the rule", "category",
     true},
    {"Tags", "This field specifies the tags of the rule", "Specifies the tags of the rule", "Tags", true},
    {"Stage", "This field specifies the compilation stage of the rule", "Specifies the compilation stage of the rule",
     "Stage", true},
};

MDB_DA_BULK_UPDATE_RULES_TREEVIEW_MODEL::~MDB_DA_BULK_UPDATE_RULES_TREEVIEW_MODEL() = default;

MDB_DA_BULK_UPDATE_RULES_ITEM::~MDB_DA_BULK_UPDATE_RULES_ITEM() = default;

MDB_DA_BULK_UPDATE_MULTIPLE_FILTERS::~MDB_DA_BULK_UPDATE_MULTIPLE_FILTERS() = default;

// Decides one row on the text of the key column; an empty pattern lets every row through. Qt asks
// for top-level rows and for members separately, so a member can be hidden under a group that
// stays.
bool MDB_DA_BULK_UPDATE_MULTIPLE_FILTERS::filterAcceptsRow(int source_row, QModelIndex const& source_parent) const {
    int const column = filterKeyColumn();
    auto const matches = [this](QString const& text) {
        return m_text_filter.pattern().isEmpty() || m_text_filter.match(text).hasMatch();
    };
    QModelIndex const cell = sourceModel()->index(source_row, column, source_parent);
    QString const text = cell.isValid() ? cell.data().toString() : QString();
    if (column != STAGE) return matches(text);
    if (matches(text)) return true;
    // A group stays when one of its members does.
    QModelIndex const first = sourceModel()->index(source_row, 0, source_parent);
    // The recursion ends one level down, because a member has no children and its own loop does
    // not run.
    for (int member = 0; member < sourceModel()->rowCount(first); ++member)
        if (filterAcceptsRow(member, first)) return true;
    return false;
}

MDB_DA_BULK_UPDATE_RULES_TREEVIEW::MDB_DA_BULK_UPDATE_RULES_TREEVIEW(QWidget* parent) : AFCQ_TREE_VIEW(parent, 0) {
    setup_header();
    // The proxy gets no parent, so the destructor has to delete it.
    m_proxy = new MDB_DA_BULK_UPDATE_MULTIPLE_FILTERS;
    m_proxy->setSourceModel(&m_model);
    setModel(m_proxy);
    setSortingEnabled(true);
    set_style(1);
    setAlternatingRowColors(true);
    setUniformRowHeights(false);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(false);
    // Qt toggles a check box before it emits clicked, so is_clicked reads the new state.
    afcq_safe_connect(this, SIGNAL(clicked(QModelIndex)), this, SLOT(is_clicked(QModelIndex)));
}

MDB_DA_BULK_UPDATE_RULES_TREEVIEW::~MDB_DA_BULK_UPDATE_RULES_TREEVIEW() {
    // The proxy is detached before it is deleted, so that the view does not work on a model that
    // is going away. m_model is a member and still exists at this point.
    setModel(nullptr);
    delete m_proxy;
}

void MDB_DA_BULK_UPDATE_RULES_TREEVIEW::setup_header() {
    m_model.setColumnCount(COLUMNS);
    QStringList labels;
    for (auto const& column : mdb_da_bulk_update_rules_column_info) labels.append(column.header);
    m_model.setHorizontalHeaderLabels(labels);
}

void MDB_DA_BULK_UPDATE_RULES_TREEVIEW::resize_all_columns_to_content() {
    for (int i = 0; i < COLUMNS; ++i) resizeColumnToContents(i);
}

// For each listed record, searches the matching rule sets for records with the same identifier and
// category, and makes one row of each hit. What belongs to the rule (name, descriptions, category,
// tags) is read through the record's "rule" property; what can differ between records (parameter
// value, severity, rule set) comes from the record itself. Rows are added to those already in the
// model, as nothing is cleared first.
void MDB_DA_BULK_UPDATE_RULES_TREEVIEW::populate_rules(QList<DA::DRC_OBJECT_ID> const& rule_records,
                                                       QString const& parameter_path, DA::DRC_OBJECT_ID current_record,
                                                       QStringList apps) {
    QString pattern = "*";
    // Exactly one application narrows the pattern: {"velmora"} gives "*kacv", while an empty list
    // or two applications leave it at "*".
    if (apps.size() == 1) pattern += apps[0] == "velmora" ? QStringLiteral("kacv") : apps[0];

    for (DA::DRC_OBJECT_ID const& listed : rule_records) {
        QList<DA::DRC_OBJECT_ID> rule_sets;
        DA::DRC_SERVICE::get_objects(rule_sets, DA::DRC_OBJECT_RULE_SET, pattern, QString(), DA::DRC_OBJECT_ID());
        for (DA::DRC_OBJECT_ID const& rule_set : rule_sets) {
            QVariant value;
            if (!get_property(listed, "identifier", value)) continue;
            QString const identifier = value.toString();
            // A listed record without a category is still searched for, with "*" in its place,
            // whereas one without an identifier is skipped.
            QString const category = get_property(listed, "category", value) ? value.toString() : QString("*");
            QList<DA::DRC_OBJECT_ID> records;
            DA::DRC_SERVICE::get_objects(records, DA::DRC_OBJECT_RULE_RECORD, category, identifier, rule_set);
            for (DA::DRC_OBJECT_ID const& record : records) {
                // The record just edited is the source of the new value, so it is not offered.
                if (record == current_record) continue;
                if (!get_property(record, "rule", value)) continue;
                DA::DRC_OBJECT_ID const rule(value.toString());
                QList<QStandardItem*> cells;
                for (int i = 0; i < COLUMNS; ++i) cells.append(new MDB_DA_BULK_UPDATE_RULES_ITEM);
                cells[NAME]->setCheckable(true);
                cells[NAME]->setCheckState(Qt::Unchecked);
                if (get_property(rule, "name", value)) {
                    cells[NAME]->setText(value.toString());
                    // This full name is the row's link to its record: update_parameters rebuilds
                    // the object id from it.
                    cells[NAME]->setData(record.get_full_name(), Qt::UserRole);
                }
                if (get_property(rule, "short_description", value)) {
                    cells[DESCRIPTION]->setText(value.toString());
                    // The long description appears only as a tooltip. The paragraph tag makes Qt
                    // treat it as rich text, which it wraps.
                    if (get_property(rule, "description", value))
                        cells[DESCRIPTION]->setToolTip("<p>" + value.toString() + "</p>");
                }
                if (get_property(record, parameter_path, value)) cells[PARAMETER]->setText(value.toString());
                if (get_property(record, "severity", value)) {
                    QString severity = value.toString();
                    // "high" is shown as "High". An empty string has no first character to index,
                    // hence the test.
                    if (!severity.isEmpty()) severity[0] = severity[0].toUpper();
                    cells[SEVERITY]->setText(severity);
                }
                if (get_property(rule, "category", value)) {
                    QString key, name, description;
                    if (DA::DRC_SERVICE::get_category_info(value.toString(), key, name, description)) {
                        cells[CATEGORY]->setText(name);
                        cells[CATEGORY]->setToolTip(description);
                    }
                }
                // A value of any type other than a string list leaves the cell empty.
                if (get_property(rule, "tags", value) && value.userType() == QMetaType::QStringList) {
                    QString const tags = value.toStringList().join(", ");
                    cells[TAGS]->setText(tags);
                    cells[TAGS]->setToolTip(tags);
                }
                if (get_property(record, "rule_set", value))
                    cells[STAGE]->setText(DA::DRC_OBJECT_ID(value.toString()).get_name());

                // Placement by the rule's name.
                QString const key = cells[NAME]->text();
                // Searches the source model, so the sort order of the view plays no part. Three
                // records of one rule name each take a different branch: the first is appended as
                // a plain row, the second turns that row into a group of two, and the third joins
                // the group.
                QStandardItem* found = nullptr;
                for (int row = 0; row < m_model.rowCount() && found == nullptr; ++row)
                    if (m_model.item(row, NAME)->text() == key) found = m_model.item(row, NAME);
                if (found == nullptr) {
                    m_model.appendRow(cells);
                } else if (found->hasChildren()) {
                    found->appendRow(cells);
                } else {
                    // The group row starts with the texts of the new record but stands for no
                    // record itself: it gets no full name in Qt::UserRole. update_parent later
                    // replaces its Stage and Parameter texts.
                    QList<QStandardItem*> group;
                    for (int i = 0; i < COLUMNS; ++i) {
                        group.append(new MDB_DA_BULK_UPDATE_RULES_ITEM);
                        group[i]->setText(cells[i]->text());
                    }
                    group[NAME]->setCheckable(true);
                    group[NAME]->setCheckState(Qt::Unchecked);
                    // takeRow detaches the cells without deleting them and passes them to the
                    // caller, so the old record keeps its name and check state when it returns as
                    // the first member. removeRow would destroy them.
                    QList<QStandardItem*> const old = m_model.takeRow(found->row());
                    m_model.appendRow(group);
                    group[NAME]->appendRow(old);
                    group[NAME]->appendRow(cells);
                }
            }
        }
    }
    update_parent();
    resize_all_columns_to_content();
}

// Recomputes the group rows that the proxy shows and skips plain rows. The Stage text joins those
// of the members in row order, so members in stages A and B give "A, B".
void MDB_DA_BULK_UPDATE_RULES_TREEVIEW::update_parent() {
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        QStandardItem* const group = m_model.itemFromIndex(m_proxy->mapToSource(m_proxy->index(row, NAME)));
        if (group == nullptr || !group->hasChildren()) continue;
        QStringList stages;
        int checked = 0;
        for (int member = 0; member < group->rowCount(); ++member) {
            stages.append(group->child(member, STAGE) != nullptr ? group->child(member, STAGE)->text() : QString());
            if (group->child(member, NAME)->checkState() != Qt::Unchecked) ++checked;
        }
        m_model.item(group->row(), STAGE)->setText(stages.join(", "));
        m_model.item(group->row(), PARAMETER)->setText("Multiple Values");
        // With three members, three checked give Checked, none gives Unchecked, and one or two
        // give PartiallyChecked.
        group->setCheckState(checked == group->rowCount() ? Qt::Checked
                             : checked == 0               ? Qt::Unchecked
                                                          : Qt::PartiallyChecked);
    }
}

// Brings a group and its members into line after a click in the Name column; clicks elsewhere are
// ignored. A top-level row passes its state down, which does nothing for a plain row without
// members, and a member has its group recounted.
void MDB_DA_BULK_UPDATE_RULES_TREEVIEW::is_clicked(QModelIndex const& index) {
    QModelIndex const source = m_proxy->mapToSource(index);
    if (!source.isValid() || source.column() != NAME) return;
    QStandardItem* const item = m_model.itemFromIndex(source);
    Qt::CheckState const state = item->checkState();
    QStandardItem* const group = item->parent();
    if (group == nullptr) {
        // A partial mark is no state that members could take over, so they keep their own.
        if (state == Qt::PartiallyChecked) return;
        for (int member = 0; member < item->rowCount(); ++member) item->child(member, NAME)->setCheckState(state);
        return;
    }
    // Partial is the starting assumption, which only a count of all or none overrides.
    group->setCheckState(Qt::PartiallyChecked);
    int checked = 0;
    for (int member = 0; member < group->rowCount(); ++member)
        if (group->child(member, NAME)->checkState() == Qt::Checked) ++checked;
    if (checked == group->rowCount()) group->setCheckState(Qt::Checked);
    if (checked == 0) group->setCheckState(Qt::Unchecked);
}

// Walks the top-level rows that the proxy shows, so one hidden by the filter keeps its mark. Group
// and members are set to the same state, so no recount is needed.
void MDB_DA_BULK_UPDATE_RULES_TREEVIEW::select_deselect_all_rules(bool select) {
    Qt::CheckState const state = select ? Qt::Checked : Qt::Unchecked;
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        QStandardItem* const item = m_model.itemFromIndex(m_proxy->mapToSource(m_proxy->index(row, NAME)));
        if (item == nullptr) continue;
        for (int member = 0; member < item->rowCount(); ++member) item->child(member, NAME)->setCheckState(state);
        item->setCheckState(state);
    }
}

// The text is a regular expression with one shorthand: "max*out" becomes "max.*out". The match is
// not anchored and ignores case, so "FAN" finds "max_fanout".
void MDB_DA_BULK_UPDATE_RULES_TREEVIEW::setup_filter(QString const& filter_text, int column) {
    QString pattern = filter_text;
    pattern.replace("*", ".*");
    m_proxy->m_text_filter = QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
    m_proxy->setFilterKeyColumn(column);
    // The proxy does not notice a new m_text_filter, so it has to be told to filter again, once
    // both pattern and column are set.
    m_proxy->refilter();
    resize_all_columns_to_content();
}

// A default-constructed expression has an empty pattern, which filterAcceptsRow takes as no
// filter.
void MDB_DA_BULK_UPDATE_RULES_TREEVIEW::reset_filter() {
    m_proxy->m_text_filter = QRegularExpression();
    m_proxy->setFilterKeyColumn(0);
    m_proxy->refilter();
}

// Writes to the checked records under the top-level rows that the proxy shows, with one service
// call for each. A group row is passed over in favour of its members, since it carries no record
// name.
void MDB_DA_BULK_UPDATE_RULES_TREEVIEW::update_parameters(QString const& parameter_path, QVariant const& value) {
    auto const write = [&](QStandardItem const* item) {
        if (item->checkState() == Qt::Checked)
            DA::DRC_SERVICE::set_property(DA::DRC_OBJECT_ID(item->data(Qt::UserRole).toString()), parameter_path,
                                          value);
    };
    for (int row = 0; row < m_proxy->rowCount(); ++row) {
        QStandardItem const* const item = m_model.itemFromIndex(m_proxy->mapToSource(m_proxy->index(row, NAME)));
        if (item == nullptr) continue;
        if (item->hasChildren()) {
            for (int member = 0; member < item->rowCount(); ++member) write(item->child(member, NAME));
        } else {
            write(item);
        }
    }
}
