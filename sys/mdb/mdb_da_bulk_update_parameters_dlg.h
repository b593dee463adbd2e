// The bulk update of a rule parameter: after a parameter of one rule record
// changed, offers the other records that take the parameter (the tree of
// mdb_da_bulk_update_rules_treeview.h); OK writes the new value to the
// checked ones, Cancel or closing the window writes nothing.
//
//     MDB_DA_BULK_UPDATE_PARAMETERS_DLG dialog(edited, "check_operation_parameters:max_fanout", 12,
//                                              records, {"velmora"}, parent);
//     if (!dialog.bulk_update_treeview_is_empty() && dialog.exec() == 1) ...
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "platform/shell/da_drc_service.h"
#include "sys/mdb/mdb_da_bulk_update_rules_treeview.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

// The dialog's form (translation context "MDB_DA_BULK_UPDATE_PARAMETERS"); written
// by hand because its tree is a view of this plug-in.
class Ui_MDB_DA_BULK_UPDATE_PARAMETERS {
  public:
    QVBoxLayout* verticalLayout_2;
    QLabel* m_instruction_label;
    QFrame* line;
    QHBoxLayout* horizontalLayout;
    QLabel* label;
    QComboBox* m_filter_cbox;
    QLineEdit* m_filter_line_edit;
    QVBoxLayout* verticalLayout;
    QHBoxLayout* horizontalLayout_2;
    QLabel* label_2;
    QToolButton* m_expand_all;
    QToolButton* m_collapse_all;
    QFrame* line_2;
    QToolButton* m_deselect_all;
    QToolButton* m_select_all;
    MDB_DA_BULK_UPDATE_RULES_TREEVIEW* m_bulk_updates_rules_treeview;
    QDialogButtonBox* m_buttonbox;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class MDB_DA_BULK_UPDATE_PARAMETERS_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_DA_BULK_UPDATE_PARAMETERS_DLG(DA::DRC_OBJECT_ID current_record, QString const& parameter_path,
                                      QVariant const& value, QList<DA::DRC_OBJECT_ID> rule_records, QStringList apps,
                                      QWidget* parent);
    ~MDB_DA_BULK_UPDATE_PARAMETERS_DLG() override;

    bool bulk_update_treeview_is_empty() const { return m_ui.m_bulk_updates_rules_treeview->is_empty(); }
    Ui_MDB_DA_BULK_UPDATE_PARAMETERS& get_ui() { return m_ui; }
    int get_filter_column() const { return m_filter_column; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  protected Q_SLOTS:
    void filter_change(int current_index);
    void accept() override;
    void reject() override;

  private:
    void init_filter_combo_box();

    Ui_MDB_DA_BULK_UPDATE_PARAMETERS m_ui;
    QString m_parameter_path;
    QString m_parameter_name;
    QVariant m_value;
    int m_filter_column = 0;
    QStringList m_apps;
};
