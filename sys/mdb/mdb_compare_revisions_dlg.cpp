// The Compare Revisions dialog (see mdb_compare_revisions_dlg.h).
#define MDB_SOURCE_UNIT "sys/mdb/mdb_compare_revisions_dlg"

#include "sys/mdb/mdb_compare_revisions_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/fio/fio_file_types.h"
#include "platform/fio/fio_path.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_compare_rev_data.h"
#include "sys/mdb/mdb_fit_layout.h"
#include "sys/mdb/mdb_guard.h"

#include <QHeaderView>
#include <QTabWidget>

// Builds two tree models while the dialog is constructed, shows each in its own tab and writes the
// tree of the current tab to a CSV file on request. Loading and CSV writing are done by free
// functions that take a model, so the dialog only wires models, views and signals together.
// Expanding or collapsing a row goes through one slot per view into a shared helper that changes
// the row's icon. Slot bodies with work to do run inside mdb_guard().
const char* const TAB_RESULT_STR = "Results";
const char* const TAB_ASSIGNMENT_STR = "Assignments";
const char* const DEFAULT_PATH = "untitled";

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

// The icons of an expanded and of a collapsed row.
constexpr int MDB_EXPANDED_ICON = 468;
constexpr int MDB_COLLAPSED_ICON = 40;

// Interactive mode leaves the section widths to the user and to code. In a stretching or
// fit-to-contents mode the header would set the widths itself and resize_column_to_content() would
// have no lasting effect.
void mdb_set_up_compare_view(AFCQ_TREE_VIEW* view) {
    view->set_style(AFCQ_TREE_VIEW::ALTERNATING);
    view->header()->show();
    view->header()->setSectionResizeMode(QHeaderView::Interactive);
    view->header()->setDefaultAlignment(Qt::AlignHCenter);
    view->setAlternatingRowColors(true);
}

}  // namespace

MDB_COMPARE_REVISIONS_DLG::MDB_COMPARE_REVISIONS_DLG(QWidget* parent) : AFCQ_DIALOG(parent, Qt::WindowFlags()) {
    m_ui.setupUi(this);
    m_tab = new QTabWidget(this);
    m_result_view = new MDB_REV_RESULT_TREE_VIEW(this);
    m_assignment_view = new MDB_REV_ASSIGNMENT_TREE_VIEW(this);
    m_results = new MDB_COMPARE_REV_TREE_MODEL(this);
    m_assignments = new MDB_COMPARE_REV_TREE_MODEL(this);
    // An empty header item keeps column 0 from showing the default section number, and makes the
    // model at least one column wide. The model owns the item.
    m_results->setHorizontalHeaderItem(0, new QStandardItem());
    m_assignments->setHorizontalHeaderItem(0, new QStandardItem());
    mdb_set_up_compare_view(m_result_view);
    mdb_set_up_compare_view(m_assignment_view);

    // The models are filled before setModel(), so the views take over finished trees and need not
    // follow each inserted row.
    load_project_summary();
    load_project_assignments();

    // The order of the addTab() calls has to match tab_result_index (0) and tab_assignment_index
    // (1), because export_clicked() picks the model by tab index.
    m_tab->addTab(m_result_view, TAB_RESULT_STR);
    m_tab->addTab(m_assignment_view, TAB_ASSIGNMENT_STR);
    m_tab->setCurrentIndex(tab_result_index);
    m_result_view->setModel(m_results);
    m_assignment_view->setModel(m_assignments);
    m_ui.horizontalLayout->addWidget(m_tab);
    mdb_fit_layout(this, {m_result_view, m_assignment_view});

    afcq_safe_connect(m_ui.buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
    afcq_safe_connect(m_ui.m_export_button, SIGNAL(clicked()), this, SLOT(export_clicked()));
    afcq_safe_connect(m_result_view, SIGNAL(expanded(QModelIndex)), this,
                      SLOT(set_icon_when_expand_collapse_result(QModelIndex)));
    afcq_safe_connect(m_result_view, SIGNAL(collapsed(QModelIndex)), this,
                      SLOT(set_icon_when_expand_collapse_result(QModelIndex)));
    afcq_safe_connect(m_assignment_view, SIGNAL(expanded(QModelIndex)), this,
                      SLOT(set_icon_when_expand_collapse_asgn(QModelIndex)));
    afcq_safe_connect(m_assignment_view, SIGNAL(collapsed(QModelIndex)), this,
                      SLOT(set_icon_when_expand_collapse_asgn(QModelIndex)));

    // Expanding comes before the resize because a tree view measures the rows it has laid out;
    // children of collapsed rows would not count towards the column width.
    m_result_view->expandAll();
    m_assignment_view->expandAll();
    resize_column_to_content();
}

MDB_COMPARE_REVISIONS_DLG::~MDB_COMPARE_REVISIONS_DLG() {
    // Each view goes before its model, so no view outlives the model it shows. Deleting a child by
    // hand also takes it out of its Qt parent, which therefore does not delete it again.
    delete m_assignment_view;
    delete m_result_view;
    delete m_assignments;
    delete m_results;
}

void MDB_COMPARE_REVISIONS_DLG::load_project_summary() { mdb_load_project_summary(m_results); }

void MDB_COMPARE_REVISIONS_DLG::load_project_assignments() { mdb_load_project_assignments(m_assignments); }

void MDB_COMPARE_REVISIONS_DLG::write_csv(MDB_COMPARE_REV_TREE_MODEL* model, QTextStream& out) {
    mdb_write_csv(model, out);
}

void MDB_COMPARE_REVISIONS_DLG::resize_column_to_content() {
    for (int column = 0; column < m_results->columnCount(); ++column) m_result_view->resizeColumnToContents(column);
    for (int column = 0; column < m_assignments->columnCount(); ++column)
        m_assignment_view->resizeColumnToContents(column);
}

void MDB_COMPARE_REVISIONS_DLG::accept() {
    mdb_guard([&] { QDialog::accept(); });
}

void MDB_COMPARE_REVISIONS_DLG::reject() {
    // Closing a visible dialog rejects it again (QDialog::closeEvent); that
    // inner call does nothing, so the dialog finishes once.
    if (m_rejecting) return;
    m_rejecting = true;
    mdb_guard([&] {
        close();
        // The inner reject() returned early and left the dialog visible, so the close event is
        // ignored. This call is what hides the dialog and sets the Rejected result.
        QDialog::reject();
    });
    // Cleared after the guarded block, so a dialog that is run again can be rejected again.
    m_rejecting = false;
}

void MDB_COMPARE_REVISIONS_DLG::set_icon_when_expand_collapse(QTreeView* view, QModelIndex const& index) {
    if (index.row() < 0 || index.column() < 0 || index.model() == nullptr) return;
    // The cast gives null for a model that is not a QStandardItemModel, such as a proxy; the row
    // then keeps its icon.
    auto const* const model = qobject_cast<QStandardItemModel const*>(index.model());
    QStandardItem* const item = model != nullptr ? model->itemFromIndex(index) : nullptr;
    if (item == nullptr) return;
    // The icon follows the view's present state and not the signal that arrived, so one helper
    // serves both expanded and collapsed.
    item->setData(afcq_get_icon(view->isExpanded(index) ? MDB_EXPANDED_ICON : MDB_COLLAPSED_ICON), Qt::DecorationRole);
}

// The signals carry an index but not the view, hence one slot for each view.
void MDB_COMPARE_REVISIONS_DLG::set_icon_when_expand_collapse_result(QModelIndex const& index) {
    mdb_guard([&] { set_icon_when_expand_collapse(m_result_view, index); });
}

void MDB_COMPARE_REVISIONS_DLG::set_icon_when_expand_collapse_asgn(QModelIndex const& index) {
    mdb_guard([&] { set_icon_when_expand_collapse(m_assignment_view, index); });
}

void MDB_COMPARE_REVISIONS_DLG::export_clicked() {
    mdb_guard([&] {
        ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
        MDB_CHECK(acf != nullptr, "acf_mgr != nullptr");
        // The proposed file lies in the project folder; the path layer joins
        // the folder and the name with one separator.
        QString const proposed =
            QString::fromLocal8Bit(FIO_PATH(acf->get_project_path(), DEFAULT_PATH).fullpath().c_str());
        QString const filter = QString::fromStdString(fio_get_file_type_filter(FIO_FILE_TYPE_CSV, false));
        AFCQ_NATIVE_FILE_DLG chooser(this, "Export Compare Revision", proposed, filter);
        chooser.setNameFilters({filter});
        chooser.selectFile(proposed);
        chooser.setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile accepts a name that does not exist yet, which a new export needs.
        chooser.setFileMode(QFileDialog::AnyFile);
        if (chooser.exec() != 1) return;
        QStringList const chosen = chooser.selectedFiles();
        if (chosen.isEmpty()) return;
        // Any tab index other than the assignment one, including -1 for no tab, selects the
        // results.
        MDB_COMPARE_REV_TREE_MODEL* const model =
            m_tab->currentIndex() == tab_assignment_index ? m_assignments : m_results;
        // A failed export says why beside the Export button (as well as in
        // the posted message); the next export that succeeds clears it.
        std::string why;
        bool const exported = mdb_export_compare_csv(model, chosen.front().toLocal8Bit().toStdString(), &why);
        m_ui.m_export_status_label->setText(exported ? QString() : QString::fromLocal8Bit(why.c_str()));
        m_ui.m_export_status_label->setVisible(!exported);
    });
}
