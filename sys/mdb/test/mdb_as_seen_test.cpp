// The as-seen check on small windows, each built with one fault a user
// would see and once without it: the check reports the fault, and nothing
// for the window without it.
#include "sys/mdb/test/mdb_as_seen.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A details panel of one heading, whose contents are sized taller than the
// panel (as a layout that counts a spacer's wish does) when `faulty`.
void mdb_build_panel(QDialog& dialog, bool faulty) {
    auto* const area = new QScrollArea(&dialog);
    area->setObjectName("details");
    area->setWidgetResizable(true);
    auto* const contents = new QWidget();
    auto* const layout = new QVBoxLayout(contents);
    layout->addWidget(new QLabel("Details", contents));
    layout->addStretch();
    if (faulty) contents->setMinimumHeight(400);
    area->setWidget(contents);
    dialog.layout()->addWidget(area);
}

// A list of rows whose first column shows an icon only, framing the focus
// around the current row.
QTreeView* mdb_build_list(QDialog& dialog, QStringList const& names) {
    auto* const model = new QStandardItemModel(0, 2, &dialog);
    QPixmap icon(16, 16);
    icon.fill(Qt::darkGreen);
    for (QString const& name : names) model->appendRow({new QStandardItem(QIcon(icon), ""), new QStandardItem(name)});
    auto* const view = new QTreeView(&dialog);
    view->setObjectName("rows");
    view->setModel(model);
    view->setAllColumnsShowFocus(true);
    dialog.layout()->addWidget(view);
    return view;
}

// The list's current cell is an icon's, framed on its own when `faulty`.
void mdb_build_focused_list(QDialog& dialog, bool faulty) {
    QTreeView* const view = mdb_build_list(dialog, {"first", "second"});
    view->setAllColumnsShowFocus(!faulty);
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
}

// A list whose name column is narrower than a name when `faulty`.
void mdb_build_narrow_list(QDialog& dialog, bool faulty) {
    QTreeView* const view = mdb_build_list(dialog, {"<<a name longer than its column>>", "short"});
    view->setTextElideMode(Qt::ElideRight);
    view->header()->setStretchLastSection(false);
    view->resizeColumnToContents(0);
    if (faulty)
        view->setColumnWidth(1, 60);
    else
        view->resizeColumnToContents(1);
}

// A list whose name column is narrower than its header's text when
// `faulty` (its rows' texts are short).
void mdb_build_narrow_header(QDialog& dialog, bool faulty) {
    QTreeView* const view = mdb_build_list(dialog, {"a", "b"});
    view->model()->setHeaderData(1, Qt::Horizontal, "A header longer than its column");
    view->header()->setStretchLastSection(false);
    view->setSortingEnabled(true);
    view->resizeColumnToContents(0);
    if (faulty)
        view->setColumnWidth(1, 60);
    else
        view->header()->resizeSections(QHeaderView::ResizeToContents);
}

// A list whose last header, as wide as its text needs, lies past the right
// edge of the list's viewport when `faulty` (the first column as wide as
// the window, as a list of wide columns at the dialog's own size).
void mdb_build_header_past_edge(QDialog& dialog, bool faulty) {
    QTreeView* const view = mdb_build_list(dialog, {"a", "b"});
    view->model()->setHeaderData(1, Qt::Horizontal, "Device Family");
    view->header()->setStretchLastSection(false);
    view->header()->resizeSections(QHeaderView::ResizeToContents);
    if (faulty) view->setColumnWidth(0, 400);
}

// The messages of the failures the geometry check reports on `dialog`.
std::vector<std::string> mdb_failures_of(QDialog& dialog) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter const reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        mdb_expect_geometry(dialog, "window", {}, true);
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

using MDB_CHECK_FN = std::function<std::vector<std::string>(QDialog&)>;

// Builds each window with its fault and without, and runs `check` on it:
// the fault is reported once, with its text, and nothing without it.
void mdb_expect_each_fault_reported(MDB_CHECK_FN const& check) {
    struct CASE {
        char const* name;
        std::function<void(QDialog&, bool)> build;
        char const* reported;
    };
    for (CASE const& c : {
             CASE{"scroll bar over what fits", mdb_build_panel, "details (QScrollArea) shows a scroll bar down"},
             CASE{"empty box framed", mdb_build_focused_list, "the current cell (row 0, column 0) is framed"},
             CASE{"text cut short", mdb_build_narrow_list, "\"<<a name longer than its column>>\" (row 0, column 1)"},
             CASE{"header cut short", mdb_build_narrow_header,
                  "header \"A header longer than its column\" (column 1) needs"},
             CASE{"header past the viewport's edge", mdb_build_header_past_edge,
                  "header \"Device Family\" (column 1) spans"},
         }) {
        for (bool const faulty : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (faulty ? " (with the fault)" : " (without)"));
            auto const dialog = std::make_unique<QDialog>();
            new QVBoxLayout(dialog.get());
            c.build(*dialog, faulty);
            dialog->resize(500, 200);
            dialog->show();
            mdb_settle(*dialog);
            std::vector<std::string> const failures = check(*dialog);
            std::string all;
            for (std::string const& failure : failures) all += "\n" + failure;
            if (!faulty) {
                EXPECT_TRUE(failures.empty()) << all;
                continue;
            }
            ASSERT_EQ(failures.size(), 1u) << "reported:" << (failures.empty() ? std::string(" nothing") : all);
            EXPECT_NE(failures.front().find(c.reported), std::string::npos) << all;
        }
    }
}

}  // namespace

TEST(MdbAsSeen, EachFaultAUserSeesFailsTheCheck) { mdb_expect_each_fault_reported(mdb_failures_of); }

// A check that stops reporting a fault fails the test above, saying that
// nothing was reported; the test goes on to its end.
TEST(MdbAsSeen, ACheckThatReportsNothingFailsCleanly) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter const reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        mdb_expect_each_fault_reported([](QDialog&) { return std::vector<std::string>(); });
    }
    ASSERT_EQ(results.size(), 1);
    EXPECT_TRUE(results.GetTestPartResult(0).fatally_failed());
    EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("reported: nothing"), std::string::npos)
        << results.GetTestPartResult(0).message();
}

// A dialog with the layout fit opens as wide as its list's columns need to
// show every header in the list's viewport, at most twice the width it was
// given; once someone else sets its width it keeps that width.
TEST(MdbLayoutFit, ADialogOpensWideEnoughForItsColumnsUntilResized) {
    struct CASE {
        int columns_width;  // what the list's two columns take together
        bool whole;         // whether the dialog opens wide enough for them
    };
    for (CASE const c : {CASE{350, true}, CASE{700, true}, CASE{2000, false}}) {
        SCOPED_TRACE(std::to_string(c.columns_width) + " px of columns");
        auto const dialog = std::make_unique<QDialog>();
        new QVBoxLayout(dialog.get());
        QTreeView* const view = mdb_build_list(*dialog, {"a", "b"});
        view->header()->setStretchLastSection(false);
        view->setColumnWidth(0, c.columns_width / 2);
        view->setColumnWidth(1, c.columns_width / 2);
        dialog->resize(400, 300);
        mdb_fit_layout(dialog.get(), {view});
        dialog->show();
        mdb_settle(*dialog);
        int const opened = dialog->width();
        EXPECT_EQ(view->header()->length() <= view->viewport()->width(), c.whole) << opened;
        EXPECT_LE(opened, 800);
        // Room enough: the width it was given; too little: twice that.
        if (c.columns_width < 360) {
            EXPECT_EQ(opened, 400);
        }
        if (!c.whole) {
            EXPECT_EQ(opened, 800);
        }
        dialog->resize(300, 300);
        mdb_settle(*dialog);
        EXPECT_EQ(dialog->width(), 300);
    }
}
