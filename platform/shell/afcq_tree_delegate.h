// The shell's cell painting and tooltip helpers for tree views: the
// framework's item delegate, its tooltip object, and its animations.
//
//     AFCQ_TREE_ITEM_DELEGATE* d = new AFCQ_TREE_ITEM_DELEGATE(view);   // paints as QStyledItemDelegate
//     AFCQ_TOOLTIP tip(widget);
//     tip.m_display_setting = 1000; tip.show_immediately(); tip.show_tooltip("text");
//     QMovie* busy = afcq_get_movie(1);   // null while a test says so
//
// Each tooltip shown is recorded (afcq_tooltips_shown_for_test). GUI thread only.
#pragma once

#include <QMovie>
#include <QObject>
#include <QString>
#include <QStyledItemDelegate>
#include <QWidget>

#include <vector>

class AFCQ_TREE_ITEM_DELEGATE : public QStyledItemDelegate {
    Q_OBJECT

  public:
    explicit AFCQ_TREE_ITEM_DELEGATE(QObject* parent = nullptr);
    ~AFCQ_TREE_ITEM_DELEGATE() override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

class AFCQ_TOOLTIP : public QObject {
    Q_OBJECT

  public:
    explicit AFCQ_TOOLTIP(QWidget* parent);
    ~AFCQ_TOOLTIP() override;
    // The next show is immediate.
    void show_immediately();
    // Shows `text` over the parent widget (recorded with the display setting).
    void show_tooltip(const QString& text);

    // How long the tooltip stays, in milliseconds.
    int m_display_setting = 0;

  private:
    bool m_immediately = false;
};

// One tooltip shown: its text, the display setting and whether it was immediate.
struct AFCQ_TOOLTIP_SHOWN {
    QString text;
    int display_setting = 0;
    bool immediately = false;
};
std::vector<AFCQ_TOOLTIP_SHOWN> afcq_tooltips_shown_for_test();
void afcq_clear_tooltips_shown_for_test();

// The framework's animation of that number (one per number, owned by the
// framework); null while afcq_set_movies_unavailable_for_test(true).
QMovie* afcq_get_movie(int number);
void afcq_set_movies_unavailable_for_test(bool unavailable);
