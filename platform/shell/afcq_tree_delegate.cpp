// Cell painting and tooltip helpers (see afcq_tree_delegate.h).
#include "platform/shell/afcq_tree_delegate.h"

#include <QBuffer>
#include <QToolTip>

#include <map>
#include <memory>

namespace {

std::vector<AFCQ_TOOLTIP_SHOWN>& afcq_tooltips() {
    static std::vector<AFCQ_TOOLTIP_SHOWN> s_shown;
    return s_shown;
}

bool& afcq_movies_unavailable() {
    static bool s_unavailable = false;
    return s_unavailable;
}

}  // namespace

AFCQ_TREE_ITEM_DELEGATE::AFCQ_TREE_ITEM_DELEGATE(QObject* parent) : QStyledItemDelegate(parent) {}

AFCQ_TREE_ITEM_DELEGATE::~AFCQ_TREE_ITEM_DELEGATE() = default;

void AFCQ_TREE_ITEM_DELEGATE::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
}

AFCQ_TOOLTIP::AFCQ_TOOLTIP(QWidget* parent) : QObject(parent) {}

AFCQ_TOOLTIP::~AFCQ_TOOLTIP() = default;

void AFCQ_TOOLTIP::show_immediately() { m_immediately = true; }

void AFCQ_TOOLTIP::show_tooltip(const QString& text) {
    afcq_tooltips().push_back({text, m_display_setting, m_immediately});
    m_immediately = false;
    auto* widget = qobject_cast<QWidget*>(parent());
    if (widget != nullptr && widget->isVisible())
        QToolTip::showText(widget->mapToGlobal(QPoint(0, 0)), text, widget, QRect(), m_display_setting);
}

std::vector<AFCQ_TOOLTIP_SHOWN> afcq_tooltips_shown_for_test() { return afcq_tooltips(); }

void afcq_clear_tooltips_shown_for_test() { afcq_tooltips().clear(); }

QMovie* afcq_get_movie(int number) {
    if (afcq_movies_unavailable()) return nullptr;
    // One animation per number, kept for the process: a movie without frames
    // that still runs and stops as a real one does.
    static std::map<int, std::unique_ptr<QMovie>> s_movies;
    std::unique_ptr<QMovie>& movie = s_movies[number];
    if (!movie) movie = std::make_unique<QMovie>();
    return movie.get();
}

void afcq_set_movies_unavailable_for_test(bool unavailable) { afcq_movies_unavailable() = unavailable; }
