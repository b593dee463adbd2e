// The port-difference viewer (see mdb_ip_port_diff_dlg.h).
#include "sys/mdb/mdb_ip_port_diff_dlg.h"
#include "sys/mdb/mdb_fit_layout.h"

#include "platform/acf/acf_manager.h"
#include "platform/mem/mem_initializer.h"
#include "platform/rdb/rdb_report.h"
#include "platform/shell/afcq_util.h"

#include <QCoreApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Shows the port differences recorded in a report as a table in a popup. The dealer finds the
// differences folder in the report and indexes its tables by name; launching a name copies that
// table's texts into a new model and hands the model to a new dialog. The dialog owns the model
// and deletes itself once finished. The dealer has to be loaded before it is asked for a table.
MEM_INITIALIZER s_mem_initializer("MDB");

const char* const MDB_IP_PORTS_DIFF_FOLDER = "IP Ports Diff";

}  // namespace

// ---------------------------------------------------------------- the dealer

void MDB_IP_PORT_DIFF_RDB_DEALER::load_rdb_port_diff_report(RDB_REPORT* report) {
    // Cleared before any early return, so a failed load leaves no tables of an earlier report
    // behind.
    m_diff_tables.clear();
    if (report == nullptr) {
        // Without a report from the caller, the one of the active revision is used, which requires
        // an open project.
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        if (acf == nullptr || !acf->is_project_open()) return;
        report = RDB_REPORT::get_report(acf->get_active_revision_name().c_str(), RDB_REPORT_TYPE(1, 0));
        if (report == nullptr) return;
    }
    const RDB_FOLDER_OBJECT* folder = report->get_main_folder();
    if (folder == nullptr) return;
    // The main folder may itself be the wanted one; otherwise the whole tree below it is searched,
    // and a match that is not a folder ends the load with no tables.
    if (folder->get_name() != MDB_IP_PORTS_DIFF_FOLDER) {
        const RDB_OBJECT* const found = folder->find_object_recursively(MDB_IP_PORTS_DIFF_FOLDER);
        if (found == nullptr || found->get_kind() != RDB_OBJECT_KIND_FOLDER) return;
        folder = static_cast<const RDB_FOLDER_OBJECT*>(found);
    }
    for (const auto& child : *folder) {
        if (child->get_kind() != RDB_OBJECT_KIND_TABLE) continue;
        // Stores a plain pointer into the report, not a copy, so the report must stay alive for as
        // long as tables are launched from here.
        m_diff_tables.insert(QString::fromLatin1(child->get_name().c_str()),
                             static_cast<const RDB_TABLE_OBJECT*>(child.get()));
    }
}

bool MDB_IP_PORT_DIFF_RDB_DEALER::has_diff_tool_report(const QString& table_name) const {
    return m_diff_tables.contains(table_name);
}

MDB_IP_PORT_DIFF_DLG* MDB_IP_PORT_DIFF_RDB_DEALER::launch_ip_port_diff_dlg(const QString& table_name,
                                                                           const QString& file_name,
                                                                           QWidget* parent) const {
    // An unknown name gives null and opens nothing, so callers must check the result.
    const auto found = m_diff_tables.constFind(table_name);
    if (found == m_diff_tables.constEnd()) return nullptr;
    // Created without a parent because the dialog's destructor deletes it.
    auto* const model = new MDB_PORT_DIFF_TABLE_MODEL(found.value(), nullptr);
    auto* const dlg = new MDB_IP_PORT_DIFF_DLG(model, file_name, parent);
    dlg->setWindowTitle(table_name);
    // Must come before show(), since changing the window flags of a visible widget hides it.
    dlg->setWindowFlags(Qt::Popup);
    dlg->show();
    dlg->raise();
    dlg->activateWindow();
    // The pointer is good only until the dialog finishes, as it then schedules its own deletion;
    // callers should not delete it or hold on to it.
    return dlg;
}

// ---------------------------------------------------------------- the model

MDB_PORT_DIFF_TABLE_MODEL::MDB_PORT_DIFF_TABLE_MODEL(const RDB_TABLE_OBJECT* table, QObject* parent)
    : QAbstractTableModel(parent) {
    load_rdb_table(table);
}

MDB_PORT_DIFF_TABLE_MODEL::~MDB_PORT_DIFF_TABLE_MODEL() = default;

// Copies the text of every cell, so the report's table is not needed after this. Row 0 of m_rows
// holds the column headings, and the data starts at row 1.
void MDB_PORT_DIFF_TABLE_MODEL::load_rdb_table(const RDB_TABLE_OBJECT* table) {
    m_rows.clear();
    if (table == nullptr) return;
    for (const RDB_ROW_OBJECT& row : *table) {
        QStringList cells;
        cells.reserve(static_cast<int>(row.size()));
        for (const auto& cell : row)
            cells.append(QCoreApplication::translate("MDB_PORT_DIFF_TABLE_MODEL", cell->get_text().c_str()));
        m_rows.append(cells);
    }
}

// The heading row is not counted: 5 stored rows give 4, and a table with headings alone gives 0.
// The test for empty keeps the result from becoming -1.
int MDB_PORT_DIFF_TABLE_MODEL::rowCount(const QModelIndex&) const { return m_rows.isEmpty() ? 0 : m_rows.size() - 1; }

// The heading row sets the width for all rows; cells beyond it in a longer row are not shown.
int MDB_PORT_DIFF_TABLE_MODEL::columnCount(const QModelIndex&) const {
    return m_rows.isEmpty() ? 0 : m_rows.first().size();
}

QVariant MDB_PORT_DIFF_TABLE_MODEL::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && !m_rows.isEmpty() && section >= 0 &&
        section < m_rows.first().size())
        return m_rows.first().at(section);
    // Covers the vertical header too, where Qt's default text is the section number counted from
    // 1.
    return QAbstractItemModel::headerData(section, orientation, role);
}

QVariant MDB_PORT_DIFF_TABLE_MODEL::data(const QModelIndex& index, int role) const {
    if (index.row() < 0 || index.column() < 0 || index.model() == nullptr) return QVariant();
    // Skips the heading row: view row 0 reads m_rows[1].
    const int row = index.row() + 1;
    if (row >= m_rows.size()) return QVariant();
    const QStringList& cells = m_rows.at(row);
    // A row shorter than the header has no value in its missing cells.
    const auto cell = [&](int column) -> const QString* { return column < cells.size() ? &cells.at(column) : nullptr; };
    switch (role) {
        case Qt::DisplayRole:
            if (const QString* text = cell(index.column())) return *text;
            return QVariant();
        case Qt::ToolTipRole:
            // Column 1 alone repeats its text as a tooltip, which keeps it readable when the
            // column is too narrow.
            if (index.column() != 1) return QVariant();
            if (const QString* text = cell(1)) return *text;
            return QVariant();
        case Qt::FontRole:
            if (index.column() == 2 || index.column() == 3) {
                const QString* text = cell(index.column());
                // The match is exact and case-sensitive, and it sees the text after translation,
                // so a translated "none" would lose its italics.
                if (text != nullptr && *text == QLatin1String("none")) {
                    QFont font;
                    font.setItalic(true);
                    return font;
                }
            }
            return QVariant();
        case Qt::TextAlignmentRole:
            if (index.column() == 0) return int(Qt::AlignHCenter | Qt::AlignVCenter);
            return QVariant();
        default:
            return QVariant();
    }
}

// Writes one line per stored row, headings included, such as ["a","b"]. Quotes inside a cell are
// not escaped, so the text is not meant for parsing back.
QString MDB_PORT_DIFF_TABLE_MODEL::toString() const {
    QString text;
    for (const QStringList& row : m_rows) text += "[\"" + row.join("\",\"") + "\"]\n";
    return text;
}

// ---------------------------------------------------------------- the dialog

MDB_IP_PORT_DIFF_DLG::MDB_IP_PORT_DIFF_DLG(MDB_PORT_DIFF_TABLE_MODEL* model, const QString& file_name, QWidget* parent)
    : QDialog(parent), m_model(model) {
    auto* const label = new QLabel(QCoreApplication::translate("MDB_IP_PORT_DIFF_DLG", "RTL File:"));
    m_file_name = new QLineEdit(file_name);
    m_file_name->setObjectName("mdb_port_diff_file_name");
    m_file_name->setEnabled(false);
    m_table = new QTableView;
    m_table->setObjectName("mdb_port_diff_table");
    m_table->setModel(m_model);
    // With no horizontal scroll bar, the dialog must be wide enough for all columns, which is what
    // sizeHint works out.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* const close_button = new QPushButton("Close");

    auto* const file_layout = new QHBoxLayout;
    file_layout->addWidget(label);
    file_layout->addWidget(m_file_name);
    auto* const layout = new QVBoxLayout;
    layout->addLayout(file_layout);
    layout->addWidget(m_table);
    layout->addWidget(close_button);
    // Also makes the dialog the parent of the widgets created above without one, so they are
    // destroyed with it.
    setLayout(layout);
    mdb_fit_layout(this, {m_table});

    afcq_safe_connect(close_button, SIGNAL(clicked()), this, SLOT(accept()));
    // Runs on accept and reject alike, so the dialog must be created with new, never on the stack.
    afcq_safe_connect(this, SIGNAL(finished(int)), this, SLOT(deleteLater()));
}

MDB_IP_PORT_DIFF_DLG::~MDB_IP_PORT_DIFF_DLG() {
    // The view goes first: it must not outlive the model it shows.
    delete m_table;
    m_table = nullptr;
    // The dialog owns the model passed to its constructor, so one model cannot serve two dialogs.
    delete m_model;
}

QSize MDB_IP_PORT_DIFF_DLG::sizeHint() const {
    int width = 0;
    const int columns = m_model != nullptr ? m_model->columnCount() : 0;
    for (int column = 0; column < columns; ++column) width += m_table->columnWidth(column);
    const QMargins margins = contentsMargins();
    // Adds the frame around the columns: three columns 100 wide give 300 before this. The left
    // layout margin is doubled to stand for the right one as well.
    width += 2 * layout()->contentsMargins().left() + m_table->baseSize().width() + m_table->autoScrollMargin() + 2 +
             margins.left() + margins.right();
    // Only the width is computed; the height stays whatever the dialog currently has.
    return QSize(width, height());
}
