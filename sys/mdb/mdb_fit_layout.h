// The fit of a dialog's layout to its width: wrapped labels whole, lists a
// few rows high.
//
// A window whose layout has wrapped labels (a height for each width) gets
// no minimum size from Qt, so at a small size its labels are cut and its
// lists squeezed to nothing. MDB_LAYOUT_FIT keeps, for the dialog it is
// installed on, each named list at least `rows` rows high (its maximum
// height raised where it is lower than that), a list of names (a list
// view) at least as wide as its widest name, and the dialog's
// height at least what its layout needs at the dialog's width: where the
// labels and the lists do not both fit, the labels wrap at the dialog's
// width and the dialog grows to its layout's minimum. The size a dialog is
// given stays its initial size whenever everything fits in it, and the
// minimum it had when the fit was installed stays the least it may take.
// Shown, the dialog widens as far as its lists' columns need to show every
// header whole in the list's viewport (at most to twice the width it was
// shown at), until someone else changes its width: a list then scrolls
// sideways to the columns it has no room for.
//
//     resize(1000, 350);
//     mdb_fit_layout(this, {m_tree_view});
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSize>

#include <initializer_list>
#include <vector>

class QAbstractItemView;
class QEvent;
class QHeaderView;
class QWidget;

// The rows a list keeps visible.
inline constexpr int MDB_LIST_MIN_ROWS = 5;

// The height `rows` rows of `view` take: its first rows' own heights, and for
// rows it does not have the height of its last row (of one line of text when
// it has none).
int mdb_rows_height(QAbstractItemView const* view, int rows);

// The width `view` needs to show the widest name of its `column` whole (in
// a tree, with its indentation), beside the room of a vertical scroll bar.
int mdb_names_width(QAbstractItemView const* view, int column);

// Widens each shown section of `header` narrower than its text needs (its
// sizing to contents: margins, a sort arrow's room, every line of the text),
// so that a list that scrolls sideways shows every header text whole; wider
// sections keep their widths.
void mdb_fit_header_texts(QHeaderView* header);

class MDB_LAYOUT_FIT : public QObject {
    Q_OBJECT

  public:
    MDB_LAYOUT_FIT(QWidget* dialog, std::vector<QAbstractItemView*> lists, int rows);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Sets the lists' and the dialog's minimum sizes for the dialog's width.
    void fit();

  private:
    // Fits again once the events in hand are done: a list's rows change
    // height as its columns are sized and its rows come and go.
    void fit_later();
    // Widens the dialog by what its lists' columns lack of room in their
    // viewports, while its width is the one it was shown at or that this
    // fit gave it.
    void widen();

    QWidget* m_dialog;
    std::vector<QPointer<QAbstractItemView>> m_lists;
    int m_rows;
    bool m_fitting = false;
    bool m_pending = false;
    QSize m_floor;           // the minimum the dialog had when the fit was installed
    QSize m_given;           // the size the dialog was given before this fit grew it
    QSize m_grown_to;        // the size this fit grew it to, while nobody resized it
    int m_shown_width = -1;  // the dialog's width when first shown
    int m_widened_to = -1;   // the width widen() gave it
    bool m_widening = true;  // false once someone else changed the width
};

// Installs the fit on `dialog` (owned by it).
MDB_LAYOUT_FIT* mdb_fit_layout(QWidget* dialog, std::initializer_list<QAbstractItemView*> lists,
                               int rows = MDB_LIST_MIN_ROWS);
