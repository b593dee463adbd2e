// The design-rule-check settings dialog and its entry (see mdb_da_drc_dlg.h).
#include "sys/mdb/mdb_da_drc_dlg.h"

#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/da_drc_service.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_fit_layout.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Builds the dialog that selects design rules and their output, and turns the selection into Tcl
// text. Changes to the rules, the panel name, the file name or their check boxes lead to
// update_tcl_command, which rebuilds the text from the widgets. The filter combo box picks a
// column of the rules tree and decides whether typed text or a list of check boxes narrows it;
// m_filter_column carries that column between the slots. mdb_dyn_da_drc_dlg runs the dialog and
// returns the text after OK, while reject resets the state of the rule-check service.
MEM_INITIALIZER s_mem_initializer("MDB");

QFrame* make_line(QWidget* parent, QString const& name) {
    auto* const line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The object name makes the widget reachable for style sheets and findChild. The parent owns the
// widget, so nothing made here is deleted by hand.
template <typename WIDGET>
WIDGET* make(QWidget* parent, QString const& name) {
    auto* const widget = new WIDGET(parent);
    widget->setObjectName(name);
    return widget;
}

}  // namespace

// Creates the widgets from top to bottom as they appear, and hands each row to verticalLayout. The
// member pointers are set only here, so this has to run before anything else uses the form.
void Ui_MDB_DA_DRC_DLG::setupUi(QDialog* dialog) {
    if (dialog->objectName().isEmpty()) dialog->setObjectName("MDB_DA_DRC_DLG");
    dialog->resize(936, 815);
    verticalLayout = new QVBoxLayout(dialog);
    verticalLayout->setObjectName("verticalLayout");
    label_5 = make<QLabel>(dialog, "label_5");
    verticalLayout->addWidget(label_5);

    horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName("horizontalLayout_4");
    label_4 = make<QLabel>(dialog, "label_4");
    horizontalLayout_4->addWidget(label_4);
    m_snapshot_combobox = make<QComboBox>(dialog, "m_snapshot_combobox");
    m_snapshot_combobox->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    horizontalLayout_4->addWidget(m_snapshot_combobox);
    m_option_push_button = make<QPushButton>(dialog, "m_option_push_button");
    // Checkable, so that clicked(bool) carries the open or closed state to show_option_group.
    m_option_push_button->setCheckable(true);
    horizontalLayout_4->addWidget(m_option_push_button);
    verticalLayout->addLayout(horizontalLayout_4);

    line = make_line(dialog, "line");
    verticalLayout->addWidget(line);

    m_options_groupbox = make<QGroupBox>(dialog, "m_options_groupbox");
    horizontalLayout_3 = new QHBoxLayout(m_options_groupbox);
    horizontalLayout_3->setObjectName("horizontalLayout_3");
    label_3 = make<QLabel>(m_options_groupbox, "label_3");
    horizontalLayout_3->addWidget(label_3);
    m_filter_cbox = make<QComboBox>(m_options_groupbox, "m_filter_cbox");
    m_filter_cbox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The stretch factors 1 here and 2 on m_filter_edit share the spare width one to two;
    // m_rule_cbox has none.
    horizontalLayout_3->addWidget(m_filter_cbox, 1);
    m_rule_cbox = make<QComboBox>(m_options_groupbox, "m_rule_cbox");
    horizontalLayout_3->addWidget(m_rule_cbox);
    m_filter_edit = make<QLineEdit>(m_options_groupbox, "m_filter_edit");
    horizontalLayout_3->addWidget(m_filter_edit, 2);
    verticalLayout->addWidget(m_options_groupbox);

    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName("horizontalLayout");
    label = make<QLabel>(dialog, "label");
    horizontalLayout->addWidget(label);
    m_all_rules = make<QToolButton>(dialog, "m_all_rules");
    horizontalLayout->addWidget(m_all_rules);
    m_no_rules = make<QToolButton>(dialog, "m_no_rules");
    horizontalLayout->addWidget(m_no_rules);
    verticalLayout->addLayout(horizontalLayout);

    m_rules_treeview = make<MDB_DA_DRC_RULES_TREEVIEW>(dialog, "m_rules_treeview");
    m_rules_treeview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout->addWidget(m_rules_treeview);
    m_parameters_label = make<QLabel>(dialog, "m_parameters_label");
    verticalLayout->addWidget(m_parameters_label);
    m_parameters_treeview = make<MDB_DA_DRC_PARAMETERS_TREEVIEW>(dialog, "m_parameters_treeview");
    m_parameters_treeview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_parameters_treeview->setMinimumSize(0, 0);
    // The height limit of 100 leaves the spare height to the rules tree. 16777215 is Qt's value
    // for no limit, so the width stays free.
    m_parameters_treeview->setMaximumSize(16777215, 100);
    verticalLayout->addWidget(m_parameters_treeview);

    horizontalLayout_6 = new QHBoxLayout();
    horizontalLayout_6->setObjectName("horizontalLayout_6");
    // The expanding spacer pushes the button to the right edge. The layout takes ownership of it.
    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_6->addItem(horizontalSpacer_2);
    m_reset = make<QPushButton>(dialog, "m_reset");
    m_reset->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // With auto-default on, Enter presses this button while it has the focus, in place of the
    // default button m_run.
    m_reset->setAutoDefault(true);
    horizontalLayout_6->addWidget(m_reset);
    verticalLayout->addLayout(horizontalLayout_6);

    groupBox = make<QGroupBox>(dialog, "groupBox");
    _2 = new QGridLayout(groupBox);
    _2->setObjectName("_2");
    m_report_panel_enable = make<QCheckBox>(groupBox, "m_report_panel_enable");
    m_report_panel_enable->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    _2->addWidget(m_report_panel_enable, 0, 0);
    m_report_panel_name = make<QLineEdit>(groupBox, "m_report_panel_name");
    _2->addWidget(m_report_panel_name, 0, 1, 1, 2);
    m_output_file_enable = make<QCheckBox>(groupBox, "m_output_file_enable");
    _2->addWidget(m_output_file_enable, 1, 0);
    m_output_file_name = make<AFCQ_LINE_EDIT_BROWSE_BUTTON>(groupBox, "m_output_file_name");
    m_output_file_name->setEnabled(true);
    _2->addWidget(m_output_file_name, 1, 1, 1, 2);
    verticalLayout->addWidget(groupBox);

    line_2 = make_line(dialog, "line_2");
    verticalLayout->addWidget(line_2);

    horizontalLayout_1 = new QHBoxLayout();
    horizontalLayout_1->setObjectName("horizontalLayout_1");
    label_2 = make<QLabel>(dialog, "label_2");
    horizontalLayout_1->addWidget(label_2);
    m_tcl_command = make<QLineEdit>(dialog, "m_tcl_command");
    horizontalLayout_1->addWidget(m_tcl_command, 10);
    verticalLayout->addLayout(horizontalLayout_1);

    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout_2->addItem(horizontalSpacer);
    m_run = make<QPushButton>(dialog, "m_run");
    m_run->setDefault(true);
    horizontalLayout_2->addWidget(m_run);
    m_cancel = make<QPushButton>(dialog, "m_cancel");
    horizontalLayout_2->addWidget(m_cancel);
    m_help_button = make<QPushButton>(dialog, "m_help_button");
    horizontalLayout_2->addWidget(m_help_button);
    verticalLayout->addLayout(horizontalLayout_2);

    // Each call puts its second widget directly after its first in the focus chain, so each pair
    // has to start where the previous one ended. A new widget goes in by splitting a pair in two.
    QWidget::setTabOrder(m_run, m_cancel);
    QWidget::setTabOrder(m_cancel, m_help_button);
    QWidget::setTabOrder(m_help_button, m_snapshot_combobox);
    QWidget::setTabOrder(m_snapshot_combobox, m_option_push_button);
    QWidget::setTabOrder(m_option_push_button, m_filter_cbox);
    QWidget::setTabOrder(m_filter_cbox, m_rule_cbox);
    QWidget::setTabOrder(m_rule_cbox, m_filter_edit);
    QWidget::setTabOrder(m_filter_edit, m_all_rules);
    QWidget::setTabOrder(m_all_rules, m_no_rules);
    QWidget::setTabOrder(m_no_rules, m_rules_treeview);
    QWidget::setTabOrder(m_rules_treeview, m_parameters_treeview);
    QWidget::setTabOrder(m_parameters_treeview, m_reset);
    QWidget::setTabOrder(m_reset, m_report_panel_enable);
    QWidget::setTabOrder(m_report_panel_enable, m_report_panel_name);
    QWidget::setTabOrder(m_report_panel_name, m_output_file_enable);
    QWidget::setTabOrder(m_output_file_enable, m_tcl_command);

    // Comes after all the widgets exist, because it writes to them through the member pointers.
    retranslateUi(dialog);
    // The dialog connects its slots itself: none of their names (on_...)
    // is one for automatic connection, and asking for it only warns.
}

// Sets the fixed texts under the context "MDB_DA_DRC_DLG"; a text without a translation there
// appears as written here. Calling this again later would overwrite the rule name that
// update_parameter_label puts into the label.
void Ui_MDB_DA_DRC_DLG::retranslateUi(QDialog* dialog) {
    auto const tr = [](const char* text) { return QCoreApplication::translate("MDB_DA_DRC_DLG", text); };
    dialog->setWindowTitle(tr("Report DRC"));
    label_5->setText(tr("Select Design Assistant rules."));
    label_4->setText(tr("Stage:"));
    m_option_push_button->setText(QString());
    m_options_groupbox->setTitle(tr("Options"));
    label_3->setText(tr("Filter:"));
    label->setText(tr("Rules:"));
    // A tool button with an icon shows only the icon by default, so this text gives way once the
    // constructor sets one.
    m_all_rules->setText(tr("..."));
    m_all_rules->setToolTip(tr("Select all rules"));
    m_no_rules->setText(tr("..."));
    m_no_rules->setToolTip(tr("Deselect all rules"));
    m_parameters_label->setText(tr("Parameters:"));
    m_reset->setText(tr("&Reset Rules"));
    m_reset->setToolTip(tr("Reset rules to default value."));
    groupBox->setTitle(tr("Output"));
    m_report_panel_enable->setText(tr("Report panel name:"));
    m_output_file_enable->setText(tr("File name:"));
    label_2->setText(tr("Tcl command:"));
    m_run->setText(tr("OK"));
    m_cancel->setText(tr("Cancel"));
    m_help_button->setText(tr("Help"));
}

// The order matters: the form is built, the widgets are filled, the signals are connected, the
// output fields are set up and the rules are loaded last. Several steps rely on a signal having no
// receiver yet.
MDB_DA_DRC_DLG::MDB_DA_DRC_DLG(QWidget* parent, QString const& snapshot, QStringList const& apps,
                               QString const& folder_path, QString const& report_panel_name, QString const& output_file)
    : AFCQ_DIALOG(parent), m_snapshot(snapshot), m_folder_path(folder_path) {
    m_ui.setupUi(this);

    m_ui.m_snapshot_combobox->clear();
    m_ui.m_snapshot_combobox->addItem(
        QString::fromUtf8(flow_get_stage_from_snapshot(m_snapshot.toLocal8Bit().toStdString()).c_str()));
    // The stage is for display only: one entry, which the user cannot change.
    m_ui.m_snapshot_combobox->setEnabled(false);

    // setChecked does not emit clicked, so show_option_group does not run here. Icon, tooltip and
    // state are set by hand and have to agree with what it sets for an open group.
    m_ui.m_option_push_button->setIcon(afcq_get_icon(725));
    m_ui.m_option_push_button->setToolTip("Hide Options");
    m_ui.m_option_push_button->setChecked(true);

    // Filled before its signals are connected, since adding the first entry changes the current
    // index and would already run filter_change.
    init_filter_combo_box();
    m_filter_column = 0;

    // Both trees learn the applications before update_rules loads the rules at the end.
    m_ui.m_rules_treeview->m_apps = apps;
    m_ui.m_parameters_treeview->m_apps = apps;

    m_ui.m_all_rules->setIcon(afcq_get_icon(34));
    m_ui.m_no_rules->setIcon(afcq_get_icon(741));

    // The selection model goes with the model that the tree has now. A later setModel on the tree
    // would create a new one, and the connections below would stay with the old.
    QItemSelectionModel* const selection = m_ui.m_rules_treeview->selectionModel();
    afcq_safe_connect(m_ui.m_run, SIGNAL(clicked()), this, SLOT(accept()));
    afcq_safe_connect(m_ui.m_cancel, SIGNAL(clicked()), this, SLOT(reject()));
    afcq_safe_connect(m_ui.m_reset, SIGNAL(clicked()), this, SLOT(on_reset_rules()));
    // Qt calls slots in the order of their connection, so the parameter tree is emptied after
    // on_reset_rules has reloaded the rules.
    afcq_safe_connect(m_ui.m_reset, SIGNAL(clicked()), m_ui.m_parameters_treeview, SLOT(clear()));
    afcq_safe_connect(selection, SIGNAL(selectionChanged(QItemSelection, QItemSelection)), m_ui.m_parameters_treeview,
                      SLOT(update_parameter_treeview(QItemSelection, QItemSelection)));
    afcq_safe_connect(selection, SIGNAL(selectionChanged(QItemSelection, QItemSelection)), this,
                      SLOT(update_parameter_label(QItemSelection, QItemSelection)));
    afcq_safe_connect(m_ui.m_parameters_treeview, SIGNAL(parameters_changed()), this, SLOT(parameters_changed()));
    afcq_safe_connect(m_ui.m_rules_treeview, SIGNAL(rules_changed()), this, SLOT(update_tcl_command()));
    afcq_safe_connect(m_ui.m_all_rules, SIGNAL(clicked(bool)), this, SLOT(select_all_rules(bool)));
    afcq_safe_connect(m_ui.m_no_rules, SIGNAL(clicked(bool)), this, SLOT(deselect_all_rules(bool)));
    afcq_safe_connect(m_ui.m_option_push_button, SIGNAL(clicked(bool)), this, SLOT(show_option_group(bool)));
    // activated also reports picking the entry that is already current, and currentIndexChanged
    // also reports changes made from code. When the user picks another entry both fire, so
    // filter_change runs twice and has to give the same result the second time.
    afcq_safe_connect(m_ui.m_filter_cbox, SIGNAL(activated(int)), this, SLOT(filter_change(int)));
    afcq_safe_connect(m_ui.m_filter_cbox, SIGNAL(currentIndexChanged(int)), this, SLOT(filter_change(int)));
    afcq_safe_connect(m_ui.m_filter_edit, SIGNAL(textChanged(QString)), this, SLOT(edit_filter(QString)));

    m_ui.m_report_panel_enable->setChecked(true);
    // Without a given name, a snapshot called "final" yields "Design Assistant (final)".
    m_ui.m_report_panel_name->setText(report_panel_name.isEmpty() ? "Design Assistant (" + m_snapshot + ")"
                                                                  : report_panel_name);
    if (!output_file.isEmpty()) {
        m_ui.m_output_file_name->dir_line_edit->setText(output_file);
        // Called directly because the check box is not connected yet; 2 is Qt::Checked. With the
        // connection made earlier, setChecked below would run the slot a second time.
        on_output_file_enable(2);
        m_ui.m_output_file_enable->setChecked(true);
    } else {
        on_output_file_enable(0);
    }
    // The check box was ticked above while unconnected, so this call enables the name field and
    // brings the command up to date.
    on_report_panel_enable(2);
    afcq_safe_connect(m_ui.m_report_panel_enable, SIGNAL(stateChanged(int)), this, SLOT(on_report_panel_enable(int)));
    afcq_safe_connect(m_ui.m_report_panel_name, SIGNAL(textChanged(QString)), this,
                      SLOT(on_report_panel_name_changed(QString)));
    afcq_safe_connect(m_ui.m_output_file_enable, SIGNAL(stateChanged(int)), this, SLOT(on_output_file_enable(int)));
    afcq_safe_connect(m_ui.m_output_file_name->dir_line_edit, SIGNAL(textChanged(QString)), this,
                      SLOT(on_output_file_name_changed(QString)));
    mdb_fit_layout(this, {m_ui.m_rules_treeview, m_ui.m_parameters_treeview});

    // Loads the rules once the connections are in place, so that a change signalled while the tree
    // fills reaches the command field.
    update_rules(false);
}

MDB_DA_DRC_DLG::~MDB_DA_DRC_DLG() = default;

// Cancel drops the service's rule set, result set and repository before the dialog closes. OK is
// connected to accept instead.
void MDB_DA_DRC_DLG::reject() {
    mdb_guard([&] {
        DA::DRC_SERVICE::reset_rule_set();
        DA::DRC_SERVICE::reset_result_set();
        DA::DRC_SERVICE::reset_repository();
        QDialog::reject();
    });
}

void MDB_DA_DRC_DLG::on_report_panel_name_changed(QString const&) { update_tcl_command(); }

void MDB_DA_DRC_DLG::on_output_file_name_changed(QString const&) { update_tcl_command(); }

// state is a Qt::CheckState, so only 2 enables the field. update_tcl_command looks at the field's
// enabled state and not at the check box, so the field has to be switched before the command is
// rebuilt.
void MDB_DA_DRC_DLG::on_report_panel_enable(int state) {
    m_ui.m_report_panel_name->setEnabled(state == Qt::Checked);
    update_tcl_command();
}

// Works as on_report_panel_enable does: the enabled state of the file field decides whether
// -output_file is written.
void MDB_DA_DRC_DLG::on_output_file_enable(int state) {
    m_ui.m_output_file_name->setEnabled(state == Qt::Checked);
    update_tcl_command();
}

// Loads the default settings. The filter stays as it is, because update_rules resets it only when
// passed false.
void MDB_DA_DRC_DLG::on_reset_rules() {
    mdb_guard([&] { update_rules(true); });
}

// Shows the first cell of the new selection. A change that only deselects comes with an empty
// selection, and the label then keeps the last rule. parameters_changed takes the name back out of
// this sentence, so the name has to remain its fourth word.
void MDB_DA_DRC_DLG::update_parameter_label(QItemSelection const& selected, QItemSelection const&) {
    QModelIndexList const indexes = selected.indexes();
    if (indexes.isEmpty() || !indexes.first().isValid()) return;
    m_ui.m_parameters_label->setText(QString("Parameters for rule %1:").arg(indexes.first().data().toString()));
}

// Reloads the rules after a parameter was edited, then puts the filter back and scrolls to the
// rule named in the label.
void MDB_DA_DRC_DLG::parameters_changed() {
    mdb_guard([&] {
        // "Parameters for rule ABC-1:" splits into four parts, of which the last, without its
        // colon, is the name "ABC-1". The initial "Parameters:" is a single part, so nothing is
        // scrolled to. This relies on rule names without spaces.
        QStringList const parts = m_ui.m_parameters_label->text().split(' ', Qt::KeepEmptyParts);
        int const index = m_ui.m_filter_cbox->currentIndex();
        QString const text = m_ui.m_filter_edit->text();
        m_ui.m_rules_treeview->populate_rules(m_snapshot, false);
        // The column goes first: a changed index runs filter_change, which empties the text field,
        // so text restored before it would be lost.
        m_ui.m_filter_cbox->setCurrentIndex(index);
        m_ui.m_filter_edit->setText(text);
        if (parts.size() > 3) {
            QString name = parts[3];
            name.remove(':');
            m_ui.m_rules_treeview->scroll_to(name);
        }
    });
}

void MDB_DA_DRC_DLG::select_all_rules(bool) { m_ui.m_rules_treeview->select_deselect_all_rules(true); }

void MDB_DA_DRC_DLG::deselect_all_rules(bool) { m_ui.m_rules_treeview->select_deselect_all_rules(false); }

// Rebuilds the whole command from the present state of the widgets, so the slots can call it in
// any order. When the rules tree supplies no text, no options are added and the field becomes
// empty.
void MDB_DA_DRC_DLG::update_tcl_command() {
    std::string command = m_ui.m_rules_treeview->get_tcl_command();
    if (!command.empty()) {
        // Appended directly, so the text from get_tcl_command has to end with its own separator.
        command += "drc::run_checks -folder_path ";
        command += mdb_da_drc_tcl_word(m_folder_path);
        QString const panel = m_ui.m_report_panel_name->text().trimmed();
        // A disabled field may still hold text, and an enabled one may hold nothing but spaces, so
        // both are tested. The default panel name contains spaces and has to reach Tcl as one
        // word.
        if (m_ui.m_report_panel_name->isEnabled() && !panel.isEmpty())
            command += " -report_panel " + mdb_da_drc_tcl_braced(panel);
        QString const file = m_ui.m_output_file_name->dir_line_edit->text().trimmed();
        if (m_ui.m_output_file_name->isEnabled() && !file.isEmpty())
            command += " -output_file " + mdb_da_drc_tcl_braced(file);
        command += " -waiver";
    }
    int const size = static_cast<int>(command.size());
    int const limit = m_ui.m_tcl_command->maxLength();
    // QLineEdit cuts text off at maxLength, so the limit is raised before setText. size counts
    // UTF-8 bytes, which are never fewer than the characters QLineEdit counts, so it is a
    // sufficient bound: at Qt's default limit of 32767, a command of 40000 bytes raises it to
    // 40001.
    if (size > limit) {
        msg_vdebug_impl(MSG_D_LEVEL_2,
                        "DA Tcl Command Buffer size is %i and larger than the UI size %i. Increase the UI size to "
                        "match",
                        size, limit);
        m_ui.m_tcl_command->setMaxLength(size + 1);
    }
    QString const text = QString::fromUtf8(command.c_str());
    m_ui.m_tcl_command->setText(text);
    // setText leaves the cursor at the end; position 0 brings the start of a long command into
    // view, and the tooltip holds all of it.
    m_ui.m_tcl_command->setCursorPosition(0);
    m_ui.m_tcl_command->deselect();
    m_ui.m_tcl_command->setToolTip(text);
}

// Entry n stands for model column n, which lets filter_change store the combo index as the column;
// sorting or skipping entries would break that. The last column is left out, so a model with five
// columns gives entries 0 to 3.
void MDB_DA_DRC_DLG::init_filter_combo_box() {
    m_ui.m_filter_cbox->clear();
    QStandardItemModel* const model = m_ui.m_rules_treeview->get_model();
    for (int column = 0; column + 1 < model->columnCount(); ++column)
        m_ui.m_filter_cbox->addItem(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
}

// Switches to another filter column and lifts the old filter first, so that text or ticks meant
// for one column are not applied to the next.
void MDB_DA_DRC_DLG::filter_change(int current_index) {
    mdb_guard([&] {
        m_ui.m_rules_treeview->reset_filter();
        m_ui.m_filter_edit->clear();
        QStandardItemModel* const model = m_ui.m_rules_treeview->get_model();
        QString const title = m_ui.m_filter_cbox->currentText();
        bool is_list = false;
        // Severity, category and tags are filtered by ticking values, the other columns by typed
        // text. The choice compares header texts, so these have to differ between columns.
        for (int column : {MDB_DA_DRC_RULES_SEVERITY, MDB_DA_DRC_RULES_CATEGORY, MDB_DA_DRC_RULES_TAGS})
            if (title == model->headerData(column, Qt::Horizontal).toString()) is_list = true;
        if (is_list) {
            QSizePolicy policy = m_ui.m_filter_edit->sizePolicy();
            // The hidden field keeps its space in the layout, so the row does not shift when the
            // two controls change places.
            policy.setRetainSizeWhenHidden(true);
            m_ui.m_filter_edit->setSizePolicy(policy);
            m_ui.m_filter_edit->hide();
            m_ui.m_rule_cbox->show();
            init_rules_combo_box(title);
        } else {
            m_ui.m_filter_edit->show();
            m_ui.m_rule_cbox->hide();
        }
        // Stored last: clearing the text field above can still run edit_filter, which then gets
        // the old column but an empty text.
        m_filter_column = current_index;
    });
}

// Offers one check box for each distinct value in the column titled title, in sorted order. A tags
// cell holds several values, so the rows "a, b" and "b, c" give a, b and c. A title that matches
// no column gives an empty list.
void MDB_DA_DRC_DLG::init_rules_combo_box(QString const& title) {
    m_ui.m_rule_cbox->clear();
    QStandardItemModel* const model = m_ui.m_rules_treeview->get_model();
    QString const tags_title = model->headerData(MDB_DA_DRC_RULES_TAGS, Qt::Horizontal).toString();
    int found = -1;
    for (int column = 0; column + 1 < model->columnCount() && found < 0; ++column)
        if (model->headerData(column, Qt::Horizontal).toString() == title) found = column;
    QStringList values;
    if (found >= 0) {
        for (int row = 0; row < model->rowCount(); ++row) {
            QString const text = model->index(row, found).data().toString();
            if (title == tags_title)
                values += text.split(", ", Qt::KeepEmptyParts);
            else
                values.append(text);
        }
    }
    values.removeDuplicates();
    std::sort(values.begin(), values.end());

    // Both are created anew on each call. The combo box takes them over in setView and setLineEdit
    // and deletes the previous pair, so these members must point to the latest one.
    m_rule_list_widget = new QListWidget(this);
    m_rule_line_edit = new QLineEdit(this);
    for (QString const& value : values) {
        auto* const item = new QListWidgetItem(m_rule_list_widget);
        // Kept under Qt::UserRole and not as the item's text, which would be drawn beneath the
        // check box.
        item->setData(Qt::UserRole, value);
        auto* const box = new QCheckBox(value, m_rule_list_widget);
        m_rule_list_widget->setItemWidget(item, box);
        afcq_safe_connect(box, SIGNAL(stateChanged(int)), this, SLOT(stateChanged(int)));
    }
    // QComboBox needs the model of a list widget before the widget itself is set as its view.
    m_ui.m_rule_cbox->setModel(m_rule_list_widget->model());
    m_ui.m_rule_cbox->setView(m_rule_list_widget);
    // The items have no display text to measure, so this minimum determines the width.
    m_ui.m_rule_cbox->setMinimumContentsLength(50);
    m_ui.m_rule_cbox->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_ui.m_rule_cbox->setLineEdit(m_rule_line_edit);
    // The field only displays the ticked values and takes no typing.
    m_rule_line_edit->setEnabled(false);
}

// Collects the ticked values from all boxes again at each change, so the argument is not needed.
// Ticking High and Low shows "High; Low; " and filters the current column by both. Unticking the
// last box lifts the filter instead of passing on an empty list.
void MDB_DA_DRC_DLG::stateChanged(int) {
    mdb_guard([&] {
        if (m_rule_list_widget == nullptr) return;
        QStringList checked;
        QString shown;
        for (int row = 0; row < m_rule_list_widget->count(); ++row) {
            auto const* const box =
                qobject_cast<QCheckBox*>(m_rule_list_widget->itemWidget(m_rule_list_widget->item(row)));
            if (box == nullptr || !box->isChecked()) continue;
            checked.append(box->text());
            shown += box->text() + "; ";
        }
        if (!checked.isEmpty()) {
            m_rule_line_edit->setText(shown);
            m_rule_line_edit->setToolTip(shown);
            m_ui.m_rules_treeview->set_rules_list(checked, m_filter_column);
        } else {
            m_rule_line_edit->clear();
            m_rule_line_edit->setToolTip(QString());
            m_ui.m_rules_treeview->reset_filter();
        }
    });
}

// Runs whenever the text changes, including when code clears the field, and applies it to the
// column that filter_change stored last.
void MDB_DA_DRC_DLG::edit_filter(QString const& filter_string) {
    m_ui.m_rules_treeview->edit_filter(filter_string, m_filter_column);
}

// Keeps the button in step with the group: icon and tooltip change together, and setDown makes it
// look pressed while the options are open.
void MDB_DA_DRC_DLG::show_option_group(bool checked_state) {
    m_ui.m_option_push_button->setIcon(afcq_get_icon(checked_state ? 725 : 724));
    m_ui.m_option_push_button->setToolTip(checked_state ? "Hide Options" : "Show More Options");
    m_ui.m_option_push_button->setDown(checked_state);
    m_ui.m_options_groupbox->setVisible(checked_state);
}

// Loads the rules of the snapshot, with default settings if use_default is true. Only a load
// without defaults clears the filter first. An empty snapshot leaves the tree as it is.
void MDB_DA_DRC_DLG::update_rules(bool use_default) {
    AFCQ_WAIT_CURSOR wait;
    if (!use_default) reset_filter();
    if (!m_snapshot.isEmpty()) m_ui.m_rules_treeview->populate_rules(m_snapshot, use_default);
}

// setCurrentIndex signals nothing if the index is already 0, and filter_change then does not run.
// For that reason the two controls and the tree's filter are reset here as well.
void MDB_DA_DRC_DLG::reset_filter() {
    m_ui.m_filter_cbox->setCurrentIndex(0);
    m_ui.m_filter_edit->show();
    m_ui.m_filter_edit->clear();
    m_ui.m_rule_cbox->hide();
    m_ui.m_rules_treeview->reset_filter();
}

// Blocks until the dialog closes. tcl_command is written only after OK, so on Cancel the caller's
// string keeps its value. The result is read from the command field and not built again, so it is
// the text the field held at OK.
void mdb_dyn_da_drc_dlg(QWidget* parent, QString const& snapshot, QStringList const& apps, QString const& folder_path,
                        QString const& report_panel_name, QString const& output_file, std::string& tcl_command) {
    mdb_guard([&] {
        MDB_DA_DRC_DLG dialog(parent, snapshot, apps, folder_path, report_panel_name, output_file);
        if (dialog.exec() != 1) return;
        DA::DRC_SERVICE::save_settings("", "", false, false);
        // The command is UTF-8 throughout, whatever the process's locale.
        tcl_command = dialog.get_ui().m_tcl_command->text().toUtf8().toStdString();
    });
}
