// The shell's widgets (see afcq_widgets.h).
#include "platform/shell/afcq_widgets.h"

#include "platform/shell/cfgq_registry_key.h"
#include "platform/shell/kui_app.h"

#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"

#include <QCompleter>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSet>
#include <QStringListModel>

#include <filesystem>

namespace {

// Builds the shell's composite widgets out of Qt parts and wires their signals together. In the
// browse edit, typing refills a completion list from disk, while a click either opens a file
// chooser or is left to the owner. The tree view takes its hidden columns from the stored
// settings, and the tree model offers a walk over its rows that keeps no state between calls. The
// tool bars share one process-wide icon choice, which overrides the stored value once it is set.
MEM_INITIALIZER s_mem_initializer("SHELL");

}  // namespace

// ---------------------------------------------------------------- line edit with browse button
AFCQ_LINE_EDIT_BROWSE_BUTTON::AFCQ_LINE_EDIT_BROWSE_BUTTON(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    dir_line_edit = new QLineEdit(this);
    dir_line_edit->setObjectName("dir_line_edit");
    m_button = new QToolButton(this);
    m_button->setObjectName("browse_button");
    m_button->setText("...");
    layout->addWidget(dir_line_edit, 1);
    layout->addWidget(m_button);
    m_completions = new QStringListModel(this);
    m_completer = new QCompleter(m_completions, this);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    dir_line_edit->setCompleter(m_completer);
    afcq_safe_connect(m_button, &QToolButton::clicked, this, &AFCQ_LINE_EDIT_BROWSE_BUTTON::on_browse_clicked);
    // textEdited fires for typing but not for setText, so a path put in by code or by the chooser
    // starts no folder scan. textChanged fires for both, which is why text_changed hangs on it.
    afcq_safe_connect(dir_line_edit, &QLineEdit::textEdited, this, &AFCQ_LINE_EDIT_BROWSE_BUTTON::on_text_edited);
    afcq_safe_connect(dir_line_edit, &QLineEdit::textChanged, this, &AFCQ_LINE_EDIT_BROWSE_BUTTON::text_changed);
}

AFCQ_LINE_EDIT_BROWSE_BUTTON::~AFCQ_LINE_EDIT_BROWSE_BUTTON() = default;

void AFCQ_LINE_EDIT_BROWSE_BUTTON::set_file_mode(QFileDialog::FileMode mode) {
    m_mode = mode;
    // Entries gathered under the old mode may include files, which directory mode must not offer;
    // the next edit by the user fills the list anew.
    m_completions->setStringList({});
}

void AFCQ_LINE_EDIT_BROWSE_BUTTON::on_browse_clicked() {
    if (m_owner_browses) {
        emit browse_clicked_signal();
        return;
    }
    QString start = dir_line_edit->text();
    if (start.isEmpty()) start = m_suggested;
    // Only the folder part is passed on: "/work/p/a.kar" starts the chooser in "/work/p".
    AFCQ_NATIVE_FILE_DLG chooser(this, m_caption, QFileInfo(start).path(), m_filters.join(";;"));
    chooser.setFileMode(m_mode);
    chooser.setNameFilters(m_filters);
    chooser.selectFile(m_suggested);
    // setText raises text_changed first, so a receiver of browse_clicked_signal already finds the
    // new path in the edit. A cancelled chooser leaves the text alone, yet the signal still goes
    // out.
    if (chooser.exec() == 1 && !chooser.selectedFiles().isEmpty())
        dir_line_edit->setText(QDir::toNativeSeparators(chooser.selectedFiles().front()));
    emit browse_clicked_signal();
}

void AFCQ_LINE_EDIT_BROWSE_BUTTON::on_text_edited(QString const& text) {
    // The folder being typed: up to the last separator.
    int const slash = text.lastIndexOf('/');
    // Typing "src/ma" reads "src/" and offers "src/main.v"; typing "ma" reads "." and offers plain
    // "main.v". The prefix is put back because the completer compares whole entries with the whole
    // text.
    QString const folder = slash < 0 ? QString(".") : text.left(slash + 1);
    QString const prefix = slash < 0 ? QString() : folder;
    QStringList entries;
    std::error_code ec;
    std::filesystem::directory_iterator it(folder.toStdString(), ec), end;
    // The error_code overloads keep a missing or unreadable folder from throwing while someone
    // types; the list then just ends up empty. The limit counts kept entries, so files skipped in
    // directory mode don't use it up.
    for (; !ec && it != end && entries.size() < AFCQ_COMPLETER_MAX_ENTRIES; it.increment(ec)) {
        bool const is_dir = it->is_directory(ec);
        if (m_mode == QFileDialog::Directory && !is_dir) continue;
        entries << prefix + QString::fromStdString(it->path().filename().string()) + (is_dir ? "/" : "");
    }
    // Sorting comes after the cut, so a folder above the limit offers the entries read first, not
    // the alphabetically first ones.
    entries.sort();
    m_completions->setStringList(entries);
}

// ---------------------------------------------------------------- check box with help
AFCQ_CHECKBOX_WITH_HELP::AFCQ_CHECKBOX_WITH_HELP(QString const& text, QString const& help_topic, QWidget* parent)
    : QWidget(parent), m_topic(help_topic) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_box = new QCheckBox(text, this);
    m_help = new QToolButton(this);
    m_help->setObjectName("help_button");
    m_help->setText("?");
    m_help->setToolTip("Help");
    layout->addWidget(m_box);
    layout->addWidget(m_help);
    layout->addStretch(1);
    // The setting is read once, at construction; a later change does not reach a box that already
    // exists.
    m_help->setVisible(cfg_is_on(CFG_SHELL_HELP_ICONS));
    afcq_safe_connect(m_box, &QCheckBox::toggled, this, &AFCQ_CHECKBOX_WITH_HELP::toggled);
    afcq_safe_connect(m_help, &QToolButton::clicked, this, &AFCQ_CHECKBOX_WITH_HELP::on_help_clicked);
}

AFCQ_CHECKBOX_WITH_HELP::~AFCQ_CHECKBOX_WITH_HELP() = default;

void AFCQ_CHECKBOX_WITH_HELP::on_help_clicked() { afcq_show_help(m_topic); }

// ---------------------------------------------------------------- tree view and model
AFCQ_TREE_VIEW::AFCQ_TREE_VIEW(QWidget* parent) : QTreeView(parent) {}
AFCQ_TREE_VIEW::AFCQ_TREE_VIEW(QWidget* parent, unsigned options) : QTreeView(parent), m_options(options) {}
AFCQ_TREE_VIEW::~AFCQ_TREE_VIEW() = default;

void AFCQ_TREE_VIEW::load_column_visibility_from_registry() {
    // The object name is part of the value's name and the model gives the column count, so both
    // must be set before this call.
    if (objectName().isEmpty() || model() == nullptr) return;
    QVariant const stored =
        CFGQ_REGISTRY_KEY(CFGQ_TREE_VIEW_SUB_KEY).get_value(objectName() + " hidden columns", QVariant());
    // An invalid variant means nothing was stored. A stored empty text is valid and goes on, which
    // shows every column.
    if (!stored.isValid()) return;
    QSet<int> hidden;
    for (QString const& word : stored.toString().split(',', Qt::SkipEmptyParts)) {
        bool ok = false;
        int const column = word.trimmed().toInt(&ok);
        // "0, 2,x" hides columns 0 and 2: blanks are trimmed and a word that is no number is
        // skipped.
        if (ok) hidden.insert(column);
    }
    for (int column = 0; column < model()->columnCount(); ++column) setColumnHidden(column, hidden.contains(column));
}

AFCQ_LINE_EDIT_FILTER::AFCQ_LINE_EDIT_FILTER(QWidget* parent) : QLineEdit(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 2, 0);
    layout->setSpacing(0);
    layout->addStretch(1);
    // The order of the names fixes the indexes used below and by callers of get_buttons: 0 is the
    // case button, 1 the clear button.
    for (const char* name : {"case_button", "clear_button"}) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setCursor(Qt::ArrowCursor);
        button->setAutoRaise(true);
        layout->addWidget(button);
        m_buttons.append(button);
    }
    m_buttons[0]->setCheckable(true);
    m_buttons[0]->setToolTip("Match case");
    m_buttons[1]->setToolTip("Clear");
    connect(m_buttons[1], &QToolButton::clicked, this, &QLineEdit::clear);
}

AFCQ_LINE_EDIT_FILTER::~AFCQ_LINE_EDIT_FILTER() = default;

void AFCQ_TREE_VIEW::set_style(int style) {
    m_style = style == ALTERNATING || style == FLAT ? style : PLAIN;
    // All three properties are set on each call, so going from FLAT back to PLAIN brings the
    // header and the root decoration back.
    setAlternatingRowColors(m_style == ALTERNATING);
    setRootIsDecorated(m_style != FLAT);
    header()->setVisible(m_style != FLAT);
}

AFCQ_TREE_MODEL::AFCQ_TREE_MODEL(QObject* parent) : QStandardItemModel(parent) {}
AFCQ_TREE_MODEL::~AFCQ_TREE_MODEL() = default;

int AFCQ_TREE_MODEL::get_level(QModelIndex const& index) const {
    if (!index.isValid()) return -1;
    int level = 0;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++level;
    return level;
}

QModelIndex AFCQ_TREE_MODEL::get_next(QModelIndex const& index) const {
    if (!index.isValid()) return this->index(0, 0);
    // Children hang below column 0, so an index in another column is first moved there; otherwise
    // its row would seem to have none.
    QModelIndex const at = index.sibling(index.row(), 0);
    if (rowCount(at) > 0) return this->index(0, 0, at);
    // Climbs until an ancestor has a following sibling. With rows A (children A1, A2) and B, A2 is
    // the last child, so the walk goes up to A and returns B. The parent of a top-level row is the
    // invalid index, whose rowCount is the number of top-level rows.
    for (QModelIndex up = at; up.isValid(); up = up.parent()) {
        QModelIndex const parent = up.parent();
        if (up.row() + 1 < rowCount(parent)) return this->index(up.row() + 1, 0, parent);
    }
    return QModelIndex();
}

// ---------------------------------------------------------------- tool bar
AFCQ_TOOL_BAR::AFCQ_TOOL_BAR(QString const& name, QWidget* parent) : QToolBar(name, parent) { setObjectName(name); }
AFCQ_TOOL_BAR::~AFCQ_TOOL_BAR() = default;

namespace {

// -1 until set in this process: then the stored value is read.
int s_large_icons = -1;

}  // namespace

bool AFCQ_TOOL_BAR::get_large_icon_setting(QWidget*) {
    if (s_large_icons >= 0) return s_large_icons != 0;
    return CFGQ_REGISTRY_KEY(CFGQ_TOOLBAR_SUB_KEY).get_value(CFGQ_AFCQ_TOOLBAR_LARGE_ICONS, false).toBool();
}

void AFCQ_TOOL_BAR::set_large_icons(KUI_MAIN_FRAME_WND* frame, bool on) {
    // Set before the null check, so a call without a frame still changes what
    // get_large_icon_setting answers. Nothing is written to the stored settings here.
    s_large_icons = on ? 1 : 0;
    if (frame == nullptr) return;
    int const size = on ? 32 : 16;
    for (AFCQ_TOOL_BAR* const bar : frame->findChildren<AFCQ_TOOL_BAR*>()) bar->setIconSize(QSize(size, size));
}
