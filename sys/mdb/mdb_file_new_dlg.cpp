// The File-new dialog (see mdb_file_new_dlg.h).
#include "sys/mdb/mdb_file_new_dlg.h"

#include "platform/cfg/cfg.h"
#include "platform/fio/fio_file_types.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/kui_frame.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_fit_layout.h"
#include "sys/mdb/mdb_guard.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

// Builds the tree of things that can be created, turns the user's selection into either a new
// project or a frame kind, and acts on it once the dialog is accepted. The tree items carry text
// but no link back to their kind, so the choice is found again by comparing the item's text with
// the type names of the offered kinds. The selection slots keep m_project_chosen current,
// OK_clicked fills m_chosen_kind from it, and mdb_dyn_file_new_dlg reads both after exec returns.
// Listing and lookup must therefore use the same filter and the same names.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_file_new_dlg"

namespace {

constexpr int MDB_FILE_NEW_ICON = 352;
constexpr int MDB_NEW_PROJECT_ICON = 356;
constexpr FIO_FILE_TYPE MDB_SYMBOL_FILE_TYPE = 30;
constexpr FIO_FILE_TYPE MDB_SYMBOL_SHOWN_AS_TYPE = 29;
constexpr FIO_FILE_TYPE MDB_LOGIC_ANALYSER_FILE_TYPE = 36;
constexpr FIO_FILE_TYPE MDB_EDITOR_FILE_TYPE = 37;
// Pixels per counted item; load_file_list multiplies it by m_item_count for the tree's minimum
// height.
constexpr int MDB_ITEM_HEIGHT = 18;

// Shared by load_file_list and OK_clicked, so the lookup considers the same kinds as the listing.
// A null entry or a file type of 0 is passed over.
bool mdb_offered_kind(KUI_FRAME_INFO const* kind) {
    return kind != nullptr && (kind->flags & KUI_FRAME_INFO_NEW_FILE) != 0 && kind->file_type != 0;
}

// Gives both the item texts and the texts OK_clicked compares them with; a change made for one use
// alone would break the match.
QString mdb_type_name(FIO_FILE_TYPE type) { return QString::fromStdString(fio_get_file_type_name(type)); }

// The cast must agree with the exported function's real signature, as the compiler cannot check
// it. The pointer is valid only while the library is loaded, so the call comes before the unload.
void mdb_show_template_dialog(QWidget* parent) {
    THR_DRL_LIBRARY* const library = thr_drl_load("template_service");
    MDB_CHECK(library != nullptr, thr_drl_get_error());
    auto const show = reinterpret_cast<void (*)(void*)>(thr_drl_find_function(library, "sedq_dyn_template_dlg"));
    if (show == nullptr) {
        // The text is copied before the unload, so that it describes the failed lookup and not a
        // later loader call.
        std::string const why = thr_drl_get_error();
        thr_drl_unload(library);
        MDB_FAIL(why.c_str());
    }
    show(parent);
    thr_drl_unload(library);
}

}  // namespace

// The end test comes first and the start test last, which leaves both markers out: with the start
// at bit 3 and the end at bit 7, the result is the flags of bits 4, 5 and 6. An end marker met
// before the start gives an empty list.
std::vector<long long> mdb_new_file_categories(long long start_marker, long long end_marker) {
    std::vector<long long> categories;
    bool started = false;
    for (int bit = FIO_FILE_TRAIT_FIRST_BIT; bit <= FIO_FILE_TRAIT_LAST_BIT; ++bit) {
        long long const flag = fio_get_file_trait_flag(bit);
        if (flag == end_marker) return categories;
        if (started) categories.push_back(flag);
        if (flag == start_marker) started = true;
    }
    MDB_FAIL("Can't find FIO_FILE_NEW_END_FILE_FLAG or file type out of bound");
}

MDB_FILE_NEW_DLG::MDB_FILE_NEW_DLG(QWidget* parent) : AFCQ_DIALOG(parent) {
    setWindowTitle(tr("New"));
    setWindowIcon(afcq_get_icon(MDB_FILE_NEW_ICON));
    m_ok = new QPushButton(tr("OK"), this);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_help = new QPushButton(tr("Help"), this);
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    auto* const column = new QVBoxLayout(this);
    column->addWidget(m_tree);
    auto* const buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    column->addLayout(buttons);
    afcq_safe_connect(m_ok, SIGNAL(clicked()), this, SLOT(OK_clicked()));
    afcq_safe_connect(m_cancel, SIGNAL(clicked()), this, SLOT(reject()));
    afcq_safe_connect(m_tree, SIGNAL(itemSelectionChanged()), this, SLOT(item_selection_changed()));
    afcq_safe_connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
                      [this](QTreeWidgetItem* item, int) { item_double_clicked(item); });
    // Filled after the signals are connected and the buttons exist, so that selecting the project
    // item below runs item_selection_changed, which sets m_project_chosen and enables OK.
    load_file_list();
    // Expanded before the width is measured, since a tree's column size hint takes in only items
    // that are laid out, not those in collapsed branches.
    m_tree->expandAll();
    m_tree->setCurrentItem(m_project_item);
    m_project_item->setSelected(true);
    // Made with a parent (as the shell makes it), the dialog is no window of
    // its own size yet and two thirds of its width are a few pixels: the
    // tree is kept as wide as its widest item (with its indentation) and the
    // room of a scroll bar, and the dialog as wide as its layout then needs,
    // so that it opens, and stays, showing every item whole.
    m_tree->setMinimumWidth(mdb_names_width(m_tree, 0));
    setMinimumWidth(std::max(2 * width() / 3, column->totalMinimumSize().width()));
}

MDB_FILE_NEW_DLG::~MDB_FILE_NEW_DLG() = default;

// A missing manager counts as having no kinds, so the loops that use this size never dereference
// the null pointer.
int MDB_FILE_NEW_DLG::get_frame_mgr_size(KUI_FRAME_MGR const* frames) {
    return frames != nullptr ? frames->get_size() : 0;
}

QString MDB_FILE_NEW_DLG::get_item_text(QTreeWidgetItem const* item) {
    return item != nullptr ? item->text(0) : QString();
}

// A branch with children is a heading and cannot be confirmed; a childless item can.
bool MDB_FILE_NEW_DLG::enable_ok_button(QTreeWidgetItem const* item) {
    return item != nullptr && item->childCount() == 0;
}

void MDB_FILE_NEW_DLG::load_file_list() {
    bool const editor = cfg_is_on("tolvane_editor", false);
    KUI_FRAME_MGR* const frames = KUI_FRAME_MGR::get_frame_mgr();
    int const kinds = get_frame_mgr_size(frames);
    m_item_count = 0;
    m_project_item = new QTreeWidgetItem(m_tree, QStringList{tr("New Velmora Sarnet Project")});
    m_project_item->setIcon(0, afcq_get_icon(MDB_NEW_PROJECT_ICON));
    ++m_item_count;

    std::vector<long long> const categories =
        mdb_new_file_categories(FIO_FILE_NEW_START_FILE_FLAG, FIO_FILE_NEW_END_FILE_FLAG);
    // Runs parallel to categories: category_items[c] is the branch for categories[c].
    std::vector<QTreeWidgetItem*> category_items;
    for (long long const flag : categories) {
        category_items.push_back(
            new QTreeWidgetItem(m_tree, QStringList{QString::fromStdString(fio_get_file_type_trait_string(flag))}));
        ++m_item_count;
    }
    for (int i = 0; i < kinds; ++i) {
        KUI_FRAME_INFO const* const kind = frames->get_frame_info_order(i);
        if (!mdb_offered_kind(kind)) continue;
        for (size_t c = 0; c < categories.size(); ++c) {
            if (!fio_test_trait_of(kind->file_type, categories[c])) continue;
            add_item(kind->file_type, &m_item_count, category_items[c], editor);
            // A kind goes under the first category whose trait its type has, so one with several
            // traits is listed once.
            break;
        }
    }
    // The count covers the project item, the branches and the kinds: 1 + 4 + 10 items give 15 * 18
    // = 270 pixels.
    m_tree->setMinimumHeight(MDB_ITEM_HEIGHT * m_item_count);
}

// Increments the count only when an item is really added, because the tree's height is derived
// from it; type 37 with the editor setting off adds nothing.
void MDB_FILE_NEW_DLG::add_item(std::uint16_t type, int* count, QTreeWidgetItem* parent, bool editor) {
    MDB_CHECK(count != nullptr, "no count parameter");
    MDB_CHECK(parent != nullptr, "no parent parameter");
    if (type == MDB_SYMBOL_FILE_TYPE) {
        // Shown under the name of type 29, so OK_clicked, which compares names, resolves this item
        // to a kind of type 29.
        new QTreeWidgetItem(parent, QStringList{mdb_type_name(MDB_SYMBOL_SHOWN_AS_TYPE)});
        ++*count;
    } else if (type == MDB_EDITOR_FILE_TYPE) {
        if (editor) {
            new QTreeWidgetItem(parent, QStringList{mdb_type_name(MDB_EDITOR_FILE_TYPE)});
            ++*count;
        }
    } else {
        auto* const item = new QTreeWidgetItem(parent, QStringList{mdb_type_name(type)});
        item->setIcon(0, afcq_get_file_type_icon(QString::fromStdString(fio_get_file_type_extension(type))));
        ++*count;
    }
    // Sorting after each addition keeps a branch alphabetical whatever order the frame manager
    // gives; the branches themselves stay in bit order.
    parent->sortChildren(0, Qt::AscendingOrder);
}

void MDB_FILE_NEW_DLG::item_selection_changed() {
    mdb_guard([&] {
        m_project_chosen = m_project_item != nullptr && m_project_item->isSelected();
        m_ok->setEnabled(m_project_chosen || enable_ok_button(m_tree->currentItem()));
    });
}

// Tests the tree's current item, not the one passed in. A double click on a branch with children
// does not accept the dialog.
void MDB_FILE_NEW_DLG::item_double_clicked(QTreeWidgetItem*) {
    mdb_guard([&] {
        m_project_chosen = m_project_item != nullptr && m_project_item->isSelected();
        if (m_project_chosen || enable_ok_button(m_tree->currentItem())) OK_clicked();
    });
}

// The loop does not stop at a match, so among offered kinds with the same name the last one wins.
// Without a match m_chosen_kind stays null and the dialog is still accepted.
void MDB_FILE_NEW_DLG::OK_clicked() {
    mdb_guard([&] {
        if (!m_project_chosen) {
            QString const text = get_item_text(m_tree->currentItem());
            KUI_FRAME_MGR* const frames = KUI_FRAME_MGR::get_frame_mgr();
            int const kinds = get_frame_mgr_size(frames);
            for (int i = 0; i < kinds; ++i) {
                KUI_FRAME_INFO* const kind = frames->get_frame_info_order(i);
                if (mdb_offered_kind(kind) && text == mdb_type_name(kind->file_type)) m_chosen_kind = kind;
            }
        }
        accept();
    });
}

void mdb_dyn_file_new_dlg(QWidget* parent) {
    mdb_guard([&] {
        MDB_FILE_NEW_DLG dialog(parent);
        KUI_FRAME_MGR* const frames = KUI_FRAME_MGR::get_frame_mgr();
        KUI_PRJ_UI_MGR* const projects = KUI_PRJ_UI_MGR::get_prj_ui_mgr();
        if (dialog.exec() != QDialog::Accepted) return;
        if (dialog.is_project_chosen()) {
            if (projects != nullptr) projects->start_new_project();
            return;
        }
        // Begun after the dialog has closed and the project case has returned, so it covers just
        // the work for a document kind.
        AFCQ_WAIT_CURSOR wait;
        KUI_FRAME_INFO* const kind = dialog.get_chosen_kind();
        // Null when no offered kind bears the chosen text, for example a category branch that
        // received no children; nothing is created then.
        if (kind == nullptr) return;
        if (kind->file_type == MDB_LOGIC_ANALYSER_FILE_TYPE && cfg_is_on("use_vistrel_template_dialog", true)) {
            // Ended early, as the template dialog needs the user's input and should not appear
            // under a wait cursor.
            wait.end();
            mdb_show_template_dialog(parent);
            return;
        }
        MDB_CHECK(frames != nullptr, "Frame managar is null");
        // True for any parent other than the main frame window.
        bool const not_main = parent != static_cast<QWidget*>(kui_get_main_frame_wnd());
        frames->create_new(kind, not_main, false);
    });
}
