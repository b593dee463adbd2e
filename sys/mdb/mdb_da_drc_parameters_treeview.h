// The rule-parameters tree view of the design-rule-check settings dialog: the
// user parameters of the rule record selected in the rules view, one row per
// parameter (name, an editor by the value's type, description). Every change
// is written at once into the service and signalled (parameters_changed);
// when an edit ends with a value other than the one before it, the bulk
// update to other records is offered (mdb_da_bulk_update_parameters_dlg.h).
//
// Edit cycle: idle - first change (the value before it is kept, the new one
// written) - further changes (written) - edit finished (the bulk update is
// offered when the value differs from the kept one) - idle. A check box runs
// the whole cycle on each click.
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_tree_filter_model.h"
#include "platform/shell/afcq_widgets.h"
#include "sys/mdb/mdb_da_drc_rules_treeview.h"

#include <QItemSelection>
#include <QStandardItem>
#include <QVariant>

#include <vector>

extern std::vector<MDB_DA_DRC_COLUMN_STRUCT> const mdb_da_drc_parameters_column_info;

// Roles of the Name cell.
inline constexpr int MDB_DA_DRC_PARAMETER_PATH_ROLE = Qt::UserRole;
inline constexpr int MDB_DA_DRC_PARAMETER_RULE_ROLE = Qt::UserRole + 1;
inline constexpr int MDB_DA_DRC_PARAMETER_RECORD_ROLE = Qt::UserRole + 2;
inline constexpr int MDB_DA_DRC_PARAMETER_NAME_ROLE = Qt::UserRole + 6;

class MDB_DA_DRC_PARAMETERS_TREEVIEW_MODEL : public AFCQ_TREE_FILTER_MODEL {
    Q_OBJECT

  public:
    // The view shows a filter of its own: the framework's proxy is let go of
    // this model, so that it does not map every row inserted.
    MDB_DA_DRC_PARAMETERS_TREEVIEW_MODEL() { get_proxy_model()->setSourceModel(nullptr); }
    ~MDB_DA_DRC_PARAMETERS_TREEVIEW_MODEL() override;
};

class MDB_DA_DRC_PARAMETERS_ITEM : public QStandardItem {
  public:
    explicit MDB_DA_DRC_PARAMETERS_ITEM(QString const& text = QString()) : QStandardItem(text) {}
    ~MDB_DA_DRC_PARAMETERS_ITEM() override;
};

class MDB_DA_DRC_PARAMETERS_TREEVIEW : public AFCQ_TREE_VIEW {
    Q_OBJECT

  public:
    explicit MDB_DA_DRC_PARAMETERS_TREEVIEW(QWidget* parent = nullptr);
    ~MDB_DA_DRC_PARAMETERS_TREEVIEW() override;

    void setup_header();
    void reset_model() { clear(); }
    void resize_all_columns_to_content();
    QWidget* get_widget(QString const& record_id, QVariant const& value, QString const& path);
    void bulk_update_parameters_value(QVariant const& new_value);
    template <typename VALUE>
    void update_parameter_value(VALUE value);

    MDB_DA_DRC_PARAMETERS_TREEVIEW_MODEL* get_model() { return &m_model; }
    bool has_previous_value() const { return m_has_previous_value; }
    QVariant const& get_previous_value() const { return m_previous_value; }

    QStringList m_apps;

  Q_SIGNALS:
    void parameters_changed();

  public Q_SLOTS:
    void update_parameter_treeview(QItemSelection const& selected, QItemSelection const& deselected);
    void db_spin_box_value_changed(double new_value);
    void db_spin_box_editing_finished();
    void spin_box_value_changed(int new_value);
    void spin_box_editing_finished();
    void line_edit_value_changed(QString const& new_text);
    void line_edit_editing_finished();
    void check_box_state_changed(int new_state);
    void clear();

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QModelIndex first_selected() const;

    MDB_DA_DRC_PARAMETERS_TREEVIEW_MODEL m_model;
    QVariant m_previous_value;
    bool m_has_previous_value = false;
};
