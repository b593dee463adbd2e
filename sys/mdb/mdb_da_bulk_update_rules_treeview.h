// The tree of the bulk-update dialog: the rule records, looked up in the rule
// sets of the current application, that may take a parameter value just set
// on another record. One row per record; the records of one rule name gather
// under a group row whose check mark follows its members. Nothing reaches the
// design-rule-check service until update_parameters writes the value to the
// checked records.
//
//     MDB_DA_BULK_UPDATE_RULES_TREEVIEW view(parent);
//     view.populate_rules(records, "check_operation_parameters:max_fanout", edited, {"velmora"});
//     view.select_deselect_all_rules(true);
//     view.update_parameters("check_operation_parameters:max_fanout", 12);
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_tree_filter_model.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/da_drc_service.h"
#include "sys/mdb/mdb_da_drc_rules_treeview.h"

#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItem>

#include <vector>

extern std::vector<MDB_DA_DRC_COLUMN_STRUCT> const mdb_da_bulk_update_rules_column_info;

class MDB_DA_BULK_UPDATE_RULES_TREEVIEW_MODEL : public AFCQ_TREE_FILTER_MODEL {
    Q_OBJECT

  public:
    // The view shows a filter of its own: the framework's proxy is let go of
    // this model, so that it does not map every row inserted.
    MDB_DA_BULK_UPDATE_RULES_TREEVIEW_MODEL() { get_proxy_model()->setSourceModel(nullptr); }
    ~MDB_DA_BULK_UPDATE_RULES_TREEVIEW_MODEL() override;
};

class MDB_DA_BULK_UPDATE_RULES_ITEM : public QStandardItem {
  public:
    MDB_DA_BULK_UPDATE_RULES_ITEM() : QStandardItem(QString()) {}
    ~MDB_DA_BULK_UPDATE_RULES_ITEM() override;
};

class MDB_DA_BULK_UPDATE_MULTIPLE_FILTERS : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    MDB_DA_BULK_UPDATE_MULTIPLE_FILTERS() = default;
    ~MDB_DA_BULK_UPDATE_MULTIPLE_FILTERS() override;
    void refilter() { invalidateFilter(); }

    QRegularExpression m_text_filter;

  protected:
    bool filterAcceptsRow(int source_row, QModelIndex const& source_parent) const override;
};

class MDB_DA_BULK_UPDATE_RULES_TREEVIEW : public AFCQ_TREE_VIEW {
    Q_OBJECT

  public:
    explicit MDB_DA_BULK_UPDATE_RULES_TREEVIEW(QWidget* parent = nullptr);
    ~MDB_DA_BULK_UPDATE_RULES_TREEVIEW() override;

    void populate_rules(QList<DA::DRC_OBJECT_ID> const& rule_records, QString const& parameter_path,
                        DA::DRC_OBJECT_ID current_record, QStringList apps);
    void update_parent();
    void update_parameters(QString const& parameter_path, QVariant const& value);
    void setup_header();
    bool is_empty() const { return m_model.rowCount() == 0; }
    void resize_all_columns_to_content();

    MDB_DA_BULK_UPDATE_RULES_TREEVIEW_MODEL* get_model() { return &m_model; }
    MDB_DA_BULK_UPDATE_MULTIPLE_FILTERS* get_proxy() const { return m_proxy; }

  public Q_SLOTS:
    void select_deselect_all_rules(bool select);
    void is_clicked(QModelIndex const& index);
    void setup_filter(QString const& filter_text, int column);
    void reset_filter();

  private:
    MDB_DA_BULK_UPDATE_RULES_TREEVIEW_MODEL m_model;
    MDB_DA_BULK_UPDATE_MULTIPLE_FILTERS* m_proxy = nullptr;
};
