// The design-rule-check settings dialog: the rules of one snapshot with their
// filters, the parameters of the selected rule, the report-panel and
// output-file options, and the Tcl command that applies the settings and runs
// the checks. The shell calls the exported entry:
//
//     std::string command;
//     mdb_dyn_da_drc_dlg(parent, "final", {"velmora"}, "/tmp/drc out", "", "", command);
//
// OK saves the service's settings and hands back the command (also one the
// user edited by hand); Cancel drops the working settings and leaves
// `tcl_command` as it was.
//
// Command: the rules' settings commands, then
//     drc::run_checks -folder_path <folder> [-report_panel <name>] [-output_file <file>] -waiver
// with the folder bare when it holds no character Tcl treats specially and
// one quoted word otherwise, and the panel and file names braced as values
// are (see mdb_da_drc_rules_treeview.h).
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "platform/shell/afcq_widgets.h"
#include "sys/mdb/mdb_da_drc_parameters_treeview.h"
#include "sys/mdb/mdb_da_drc_rules_treeview.h"
#include "sys/mdb/mdb_dyn.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>

// The dialog's form (translation context "MDB_DA_DRC_DLG"); written by hand
// because its views are this plug-in's.
class Ui_MDB_DA_DRC_DLG {
  public:
    QVBoxLayout* verticalLayout;
    QLabel* label_5;
    QHBoxLayout* horizontalLayout_4;
    QLabel* label_4;
    QComboBox* m_snapshot_combobox;
    QPushButton* m_option_push_button;
    QFrame* line;
    QGroupBox* m_options_groupbox;
    QHBoxLayout* horizontalLayout_3;
    QLabel* label_3;
    QComboBox* m_filter_cbox;
    QComboBox* m_rule_cbox;
    QLineEdit* m_filter_edit;
    QHBoxLayout* horizontalLayout;
    QLabel* label;
    QToolButton* m_all_rules;
    QToolButton* m_no_rules;
    MDB_DA_DRC_RULES_TREEVIEW* m_rules_treeview;
    QLabel* m_parameters_label;
    MDB_DA_DRC_PARAMETERS_TREEVIEW* m_parameters_treeview;
    QHBoxLayout* horizontalLayout_6;
    QSpacerItem* horizontalSpacer_2;
    QPushButton* m_reset;
    QGroupBox* groupBox;
    QGridLayout* _2;
    QCheckBox* m_report_panel_enable;
    QLineEdit* m_report_panel_name;
    QCheckBox* m_output_file_enable;
    AFCQ_LINE_EDIT_BROWSE_BUTTON* m_output_file_name;
    QFrame* line_2;
    QHBoxLayout* horizontalLayout_1;
    QLabel* label_2;
    QLineEdit* m_tcl_command;
    QHBoxLayout* horizontalLayout_2;
    QSpacerItem* horizontalSpacer;
    QPushButton* m_run;
    QPushButton* m_cancel;
    QPushButton* m_help_button;

    void setupUi(QDialog* dialog);
    void retranslateUi(QDialog* dialog);
};

class MDB_DA_DRC_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_DA_DRC_DLG(QWidget* parent, QString const& snapshot, QStringList const& apps, QString const& folder_path,
                   QString const& report_panel_name, QString const& output_file);
    ~MDB_DA_DRC_DLG() override;

    Ui_MDB_DA_DRC_DLG& get_ui() { return m_ui; }
    QListWidget* get_rule_list_widget() const { return m_rule_list_widget; }
    QLineEdit* get_rule_line_edit() const { return m_rule_line_edit; }
    int get_filter_column() const { return m_filter_column; }

  public Q_SLOTS:
    void reject() override;

  protected Q_SLOTS:
    void on_report_panel_name_changed(QString const& text);
    void on_output_file_name_changed(QString const& text);
    void on_report_panel_enable(int state);
    void on_output_file_enable(int state);
    void on_reset_rules();
    void update_parameter_label(QItemSelection const& selected, QItemSelection const& deselected);
    void parameters_changed();
    void select_all_rules(bool checked);
    void deselect_all_rules(bool checked);
    void update_tcl_command();
    void filter_change(int current_index);
    void edit_filter(QString const& filter_string);
    void show_option_group(bool checked_state);
    void stateChanged(int state);

  private:
    void init_filter_combo_box();
    void init_rules_combo_box(QString const& title);
    void update_rules(bool use_default);
    void reset_filter();

    Ui_MDB_DA_DRC_DLG m_ui;
    QString m_snapshot;
    QString m_folder_path;
    QListWidget* m_rule_list_widget = nullptr;
    QLineEdit* m_rule_line_edit = nullptr;
    int m_filter_column = 0;
};

extern "C" MDB_EXPORT void mdb_dyn_da_drc_dlg(QWidget* parent, QString const& snapshot, QStringList const& apps,
                                              QString const& folder_path, QString const& report_panel_name,
                                              QString const& output_file, std::string& tcl_command);
