// MDB_LAYOUT_FIT over the layout's minimum height for a width.
#include "sys/mdb/mdb_fit_layout.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QTableView>
#include <QtWidgets/QTreeView>

#include <algorithm>

int mdb_rows_height(QAbstractItemView const* view, int rows) {
    QAbstractItemModel const* const model = view->model();
    int const present = model != nullptr ? std::min(rows, model->rowCount(view->rootIndex())) : 0;
    int height = 0;
    int last = view->fontMetrics().height() + 4;
    for (int row = 0; row < present; ++row) {
        QModelIndex const index = model->index(row, 0, view->rootIndex());
        last = std::max(view->sizeHintForRow(row), view->visualRect(index).height());
        height += last;
    }
    return height + (rows - present) * last;
}

int mdb_names_width(QAbstractItemView const* view, int column) {
    return std::max(0, view->sizeHintForColumn(column)) + 2 * view->frameWidth() +
           view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
}

void mdb_fit_header_texts(QHeaderView* header) {
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section)) continue;
        int const needed = header->sectionSizeHint(section);
        if (header->sectionSize(section) < needed) header->resizeSection(section, needed);
    }
}

MDB_LAYOUT_FIT::MDB_LAYOUT_FIT(QWidget* dialog, std::vector<QAbstractItemView*> lists, int rows)
    : QObject(dialog), m_dialog(dialog), m_rows(rows), m_floor(dialog->minimumSize()) {
    for (QAbstractItemView* view : lists) {
        m_lists.emplace_back(view);
        if (QAbstractItemModel* const model = view->model()) {
            connect(model, &QAbstractItemModel::rowsInserted, this, &MDB_LAYOUT_FIT::fit_later);
            connect(model, &QAbstractItemModel::rowsRemoved, this, &MDB_LAYOUT_FIT::fit_later);
            connect(model, &QAbstractItemModel::modelReset, this, &MDB_LAYOUT_FIT::fit_later);
            connect(model, &QAbstractItemModel::layoutChanged, this, &MDB_LAYOUT_FIT::fit_later);
        }
        QHeaderView* header = nullptr;
        if (auto* const tree = qobject_cast<QTreeView*>(view)) header = tree->header();
        if (auto* const table = qobject_cast<QTableView*>(view)) header = table->horizontalHeader();
        if (header != nullptr) connect(header, &QHeaderView::sectionResized, this, &MDB_LAYOUT_FIT::fit_later);
        // A list of names follows its widest name, which an edit may change.
        if (qobject_cast<QListView*>(view) != nullptr && view->model() != nullptr)
            connect(view->model(), &QAbstractItemModel::dataChanged, this, &MDB_LAYOUT_FIT::fit_later);
        view->installEventFilter(this);
        // Rows take their heights when painted (with the cells' editors):
        // a paint may bring heights the last fit did not know.
        view->viewport()->installEventFilter(this);
    }
    dialog->installEventFilter(this);
}

void MDB_LAYOUT_FIT::fit_later() {
    if (m_pending) return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        fit();
    });
}

bool MDB_LAYOUT_FIT::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_dialog && event->type() == QEvent::Show && m_shown_width < 0) m_shown_width = m_dialog->width();
    if (watched == m_dialog &&
        (event->type() == QEvent::Show || event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        fit();
    // A list laid out anew has its header and scroll bars where they show.
    else if (watched != m_dialog && (event->type() == QEvent::Resize || event->type() == QEvent::Paint))
        fit_later();
    return QObject::eventFilter(watched, event);
}

namespace {

// The height of a list around its viewport: frame, header and a horizontal
// scroll bar, as laid out once shown; before, as estimated (a scroll bar
// counted only when always on: a fit may grow a dialog later, but never
// shrinks it below the size it was given).
int mdb_view_chrome(QAbstractItemView const* view) {
    if (view->isVisible()) return view->height() - view->viewport()->height();
    int chrome = 2 * view->frameWidth();
    QHeaderView const* header = nullptr;
    if (auto const* tree = qobject_cast<QTreeView const*>(view)) header = tree->header();
    if (auto const* table = qobject_cast<QTableView const*>(view)) header = table->horizontalHeader();
    if (header != nullptr && !header->isHidden()) chrome += std::max(header->height(), header->sizeHint().height());
    if (view->horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn)
        chrome += view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    return chrome;
}

}  // namespace

void MDB_LAYOUT_FIT::fit() {
    if (m_fitting) return;
    m_fitting = true;
    for (QAbstractItemView* view : m_lists)
        if (view != nullptr) {
            int const needed = mdb_view_chrome(view) + mdb_rows_height(view, m_rows);
            if (view->minimumHeight() != needed) view->setMinimumHeight(needed);
            // A layout gives a widget no more than its maximum: a list kept
            // lower than its rows would be laid out over its neighbours.
            if (view->maximumHeight() < needed) view->setMaximumHeight(needed);
            // A list of names shows its widest name whole, beside the room
            // of a vertical scroll bar.
            if (auto* const names = qobject_cast<QListView*>(view)) {
                int const wide = mdb_names_width(names, names->modelColumn());
                if (names->minimumWidth() != wide) names->setMinimumWidth(wide);
            }
        }
    if (QLayout* const layout = m_dialog->layout()) {
        QMargins const margins = m_dialog->contentsMargins();
        QSize const least = layout->totalMinimumSize();
        int height = least.height();
        if (layout->hasHeightForWidth()) {
            int const inner = std::max(m_dialog->width(), least.width()) - margins.left() - margins.right();
            height = std::max(height, layout->minimumHeightForWidth(inner) + margins.top() + margins.bottom());
        }
        QSize const minimum = QSize(least.width(), height).expandedTo(m_floor);
        if (m_dialog->minimumSize() != minimum) {
            // A dialog this fit grew, and nobody resized since, goes back
            // towards the size it was given when it needs less.
            bool const grown_here = m_grown_to == m_dialog->size();
            if (!grown_here) m_given = m_dialog->size();
            m_dialog->setMinimumSize(minimum);
            QSize const wanted = m_given.expandedTo(minimum);
            if (m_dialog->size() != wanted && (grown_here || m_dialog->size() != m_given)) m_dialog->resize(wanted);
            m_grown_to = wanted == m_given ? QSize() : wanted;
        }
    }
    if (m_widening && m_shown_width >= 0 && m_dialog->isVisible()) widen();
    m_fitting = false;
}

void MDB_LAYOUT_FIT::widen() {
    int const width = m_dialog->width();
    if (width != m_shown_width && width != m_widened_to) {
        m_widening = false;
        return;
    }
    int lacking = 0;
    for (QAbstractItemView* view : m_lists) {
        if (view == nullptr || !view->isVisible()) continue;
        QHeaderView const* header = nullptr;
        if (auto const* tree = qobject_cast<QTreeView const*>(view)) header = tree->header();
        if (auto const* table = qobject_cast<QTableView const*>(view)) header = table->horizontalHeader();
        if (header == nullptr || header->isHidden()) continue;
        lacking = std::max(lacking, header->length() - view->viewport()->width());
    }
    int const wanted = std::min(width + lacking, 2 * m_shown_width);
    if (wanted <= width) return;
    m_widened_to = wanted;
    // A height this fit grew the dialog to stays its own to give back.
    if (m_grown_to == m_dialog->size()) {
        m_grown_to.setWidth(wanted);
        m_given.setWidth(wanted);
    }
    m_dialog->resize(wanted, m_dialog->height());
}

MDB_LAYOUT_FIT* mdb_fit_layout(QWidget* dialog, std::initializer_list<QAbstractItemView*> lists, int rows) {
    return new MDB_LAYOUT_FIT(dialog, std::vector<QAbstractItemView*>(lists), rows);
}
