// The bulk update of a rule parameter (see mdb_da_bulk_update_parameters_dlg.h).
#include "sys/mdb/mdb_da_bulk_update_parameters_dlg.h"

#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_fit_layout.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {

// Lets the user pick rules in a tree and copies one parameter value to them. The widgets are built
// in code by setupUi(); the constructor then replaces the general texts with the parameter's name
// and value, fills the tree and derives the filter columns from the tree's model. Typing filters
// the tree on the column held in m_filter_column, which filter_change() sets. On OK the path and
// value go to the tree's update_parameters(); Cancel and closing the window leave without that
// call.
MEM_INITIALIZER s_mem_initializer("MDB");

// The parent owns the line, so callers need not delete it.
QFrame* make_line(QWidget* parent, QString const& name, QFrame::Shape shape) {
    auto* const line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QToolButton* make_tool_button(QWidget* parent, QString const& name) {
    auto* const button = new QToolButton(parent);
    button->setObjectName(name);
    return button;
}

}  // namespace

void Ui_MDB_DA_BULK_UPDATE_PARAMETERS::setupUi(QDialog* dialog) {
    // A name the caller has already given the dialog is kept.
    if (dialog->objectName().isEmpty()) dialog->setObjectName("MDB_DA_BULK_UPDATE_PARAMETERS");
    dialog->resize(622, 390);
    verticalLayout_2 = new QVBoxLayout(dialog);
    verticalLayout_2->setObjectName("verticalLayout_2");
    m_instruction_label = new QLabel(dialog);
    m_instruction_label->setObjectName("m_instruction_label");
    verticalLayout_2->addWidget(m_instruction_label);
    line = make_line(dialog, "line", QFrame::HLine);
    verticalLayout_2->addWidget(line);
    // Made without a parent; addLayout() further down hands it to the outer layout. The widgets
    // are children of the dialog itself, not of the layouts.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName("horizontalLayout");
    label = new QLabel(dialog);
    label->setObjectName("label");
    horizontalLayout->addWidget(label);
    m_filter_cbox = new QComboBox(dialog);
    m_filter_cbox->setObjectName("m_filter_cbox");
    horizontalLayout->addWidget(m_filter_cbox, 1);
    m_filter_line_edit = new QLineEdit(dialog);
    m_filter_line_edit->setObjectName("m_filter_line_edit");
    // Stretch 2 against the combo box's 1: spare width is shared about one to two, so 300 extra
    // pixels give roughly 100 and 200, within the widgets' size limits.
    horizontalLayout->addWidget(m_filter_line_edit, 2);
    verticalLayout_2->addLayout(horizontalLayout);
    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName("verticalLayout");
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName("horizontalLayout_2");
    label_2 = new QLabel(dialog);
    label_2->setObjectName("label_2");
    horizontalLayout_2->addWidget(label_2);
    m_expand_all = make_tool_button(dialog, "m_expand_all");
    horizontalLayout_2->addWidget(m_expand_all);
    m_collapse_all = make_tool_button(dialog, "m_collapse_all");
    horizontalLayout_2->addWidget(m_collapse_all);
    line_2 = make_line(dialog, "line_2", QFrame::VLine);
    horizontalLayout_2->addWidget(line_2);
    m_deselect_all = make_tool_button(dialog, "m_deselect_all");
    horizontalLayout_2->addWidget(m_deselect_all);
    m_select_all = make_tool_button(dialog, "m_select_all");
    horizontalLayout_2->addWidget(m_select_all);
    verticalLayout->addLayout(horizontalLayout_2);
    m_bulk_updates_rules_treeview = new MDB_DA_BULK_UPDATE_RULES_TREEVIEW(dialog);
    m_bulk_updates_rules_treeview->setObjectName("m_bulk_updates_rules_treeview");
    verticalLayout->addWidget(m_bulk_updates_rules_treeview);
    verticalLayout_2->addLayout(verticalLayout);
    m_buttonbox = new QDialogButtonBox(dialog);
    m_buttonbox->setObjectName("m_buttonbox");
    m_buttonbox->setOrientation(Qt::Horizontal);
    m_buttonbox->setStandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    verticalLayout_2->addWidget(m_buttonbox);

    // Has to follow the creation of the widgets, as it sets texts through their pointers.
    retranslateUi(dialog);
    // accept() and reject() are virtual, so these connections made on a plain QDialog still reach
    // the overrides of the derived dialog.
    QObject::connect(m_buttonbox, SIGNAL(accepted()), dialog, SLOT(accept()));
    QObject::connect(m_buttonbox, SIGNAL(rejected()), dialog, SLOT(reject()));
    QMetaObject::connectSlotsByName(dialog);
}

void Ui_MDB_DA_BULK_UPDATE_PARAMETERS::retranslateUi(QDialog* dialog) {
    // The first argument is the translation context; changing it would detach these texts from
    // existing translations.
    auto const tr = [](const char* text) { return QCoreApplication::translate("MDB_DA_BULK_UPDATE_PARAMETERS", text); };
    dialog->setWindowTitle(tr("Design Assistant Rule - Update Parameter"));
    m_instruction_label->setText(tr("Choose the rules where the parameter value will be copied"));
    label->setText(tr("Filter: "));
    label_2->setText(tr("Rules:"));
    // A QToolButton shows only its icon by default, so the dots are visible only while a button
    // has none. The constructor sets the icons after setupUi().
    m_expand_all->setText(tr("..."));
    m_expand_all->setToolTip(tr("Expand all rules"));
    m_collapse_all->setText(tr("..."));
    m_collapse_all->setToolTip(tr("Collapse all rules"));
    m_deselect_all->setText(tr("..."));
    m_deselect_all->setToolTip(tr("Deselect all rules"));
    m_select_all->setText(tr("..."));
    m_select_all->setToolTip(tr("Select all rules"));
}

MDB_DA_BULK_UPDATE_PARAMETERS_DLG::MDB_DA_BULK_UPDATE_PARAMETERS_DLG(DA::DRC_OBJECT_ID current_record,
                                                                     QString const& parameter_path,
                                                                     QVariant const& value,
                                                                     QList<DA::DRC_OBJECT_ID> rule_records,
                                                                     QStringList apps, QWidget* parent)
    : AFCQ_DIALOG(parent), m_parameter_path(parameter_path), m_value(value), m_apps(std::move(apps)) {
    m_ui.setupUi(this);
    mdb_fit_layout(this, {m_ui.m_bulk_updates_rules_treeview});
    // Empty parts are kept so that positions do not shift: a path with an empty first part still
    // has its name at index 1.
    QStringList const parts =
        m_parameter_path.split(DA::DRC_SERVICE::get_property_path_separator(), Qt::KeepEmptyParts, Qt::CaseSensitive);
    // The parts "rule", "width", "value" give the name "width". A path with a single part leaves
    // the name empty, and the texts below then show an empty place for it.
    if (parts.size() >= 2) m_parameter_name = parts[1];
    setWindowTitle(QString("Design Assistant Rule Settings - Bulk Updates Parameter (%1)").arg(m_parameter_name));
    // Both values go into one arg() call, so a "%1" or "%2" inside the name is not itself replaced
    // by the value.
    m_ui.m_instruction_label->setText(QString("Choose the rules where the parameter value will be copied (%1 = %2).")
                                          .arg(m_parameter_name, m_value.toString()));
    m_ui.m_select_all->setIcon(afcq_get_icon(34));
    m_ui.m_deselect_all->setIcon(afcq_get_icon(741));
    m_ui.m_expand_all->setIcon(afcq_get_icon(721));
    m_ui.m_collapse_all->setIcon(afcq_get_icon(720));
    m_ui.m_bulk_updates_rules_treeview->populate_rules(rule_records, m_parameter_path, current_record, m_apps);
    // Runs after the tree is filled, because it reads the model's columns as they are now, and
    // before the connections, so that adding the entries does not trigger filter_change().
    init_filter_combo_box();

    MDB_DA_BULK_UPDATE_RULES_TREEVIEW* const tree = m_ui.m_bulk_updates_rules_treeview;
    afcq_safe_connect(m_ui.m_select_all, &QToolButton::clicked, m_ui.m_select_all,
                      [tree](bool) { tree->select_deselect_all_rules(true); });
    afcq_safe_connect(m_ui.m_deselect_all, &QToolButton::clicked, m_ui.m_deselect_all,
                      [tree](bool) { tree->select_deselect_all_rules(false); });
    afcq_safe_connect(m_ui.m_expand_all, SIGNAL(clicked(bool)), tree, SLOT(expandAll()));
    afcq_safe_connect(m_ui.m_collapse_all, SIGNAL(clicked(bool)), tree, SLOT(collapseAll()));
    // activated also fires when the user picks the column already shown, which clears the filter.
    // Picking a different column emits both signals, so filter_change() runs twice with the same
    // index.
    afcq_safe_connect(m_ui.m_filter_cbox, SIGNAL(activated(int)), this, SLOT(filter_change(int)));
    afcq_safe_connect(m_ui.m_filter_cbox, SIGNAL(currentIndexChanged(int)), this, SLOT(filter_change(int)));
    // textEdited fires for the user's typing only, so the clear() in filter_change() does not set
    // up a filter again. m_filter_column is read at each edit, not when connecting.
    afcq_safe_connect(m_ui.m_filter_line_edit, &QLineEdit::textEdited, m_ui.m_filter_line_edit,
                      [this, tree](QString const& text) { tree->setup_filter(text, m_filter_column); });
}

MDB_DA_BULK_UPDATE_PARAMETERS_DLG::~MDB_DA_BULK_UPDATE_PARAMETERS_DLG() = default;

void MDB_DA_BULK_UPDATE_PARAMETERS_DLG::init_filter_combo_box() {
    m_ui.m_filter_cbox->clear();
    QStandardItemModel* const model = m_ui.m_bulk_updates_rules_treeview->get_model();
    // One entry per column in model order, so the combo box index is the column number that
    // filter_change() stores.
    for (int column = 0; column < model->columnCount(); ++column)
        m_ui.m_filter_cbox->addItem(model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
}

void MDB_DA_BULK_UPDATE_PARAMETERS_DLG::filter_change(int current_index) {
    // A filter text belongs to the column it was typed for, so both the filter and the text are
    // dropped before the column changes.
    m_ui.m_bulk_updates_rules_treeview->reset_filter();
    m_ui.m_filter_line_edit->clear();
    m_filter_column = current_index;
}

void MDB_DA_BULK_UPDATE_PARAMETERS_DLG::accept() {
    mdb_guard([&] {
        // The update comes before closing: if it throws, QDialog::accept() is not reached and the
        // dialog is not marked accepted.
        m_ui.m_bulk_updates_rules_treeview->update_parameters(m_parameter_path, m_value);
        QDialog::accept();
    });
}

void MDB_DA_BULK_UPDATE_PARAMETERS_DLG::reject() { QDialog::reject(); }

void MDB_DA_BULK_UPDATE_PARAMETERS_DLG::closeEvent(QCloseEvent* event) {
    // Closing the window counts as Cancel, so the dialog's result is Rejected and no parameter is
    // written.
    QDialog::reject();
    event->accept();
}
