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
    if (faulty)
        view->setColumnWidth(1, 60);
    else
        view->resizeColumnToContents(1);
}

// The messages of the failures the geometry check reports on `dialog`.
std::vector<std::string> mdb_failures_of(QDialog& dialog) {
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter const reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        mdb_expect_geometry(dialog, "window", {});
    }
    std::vector<std::string> messages;
    for (int i = 0; i < results.size(); ++i) messages.push_back(results.GetTestPartResult(i).message());
    return messages;
}

}  // namespace

TEST(MdbAsSeen, EachFaultAUserSeesFailsTheCheck) {
    struct CASE {
        char const* name;
        std::function<void(QDialog&, bool)> build;
        char const* reported;
    };
    for (CASE const& c : {
             CASE{"scroll bar over what fits", mdb_build_panel, "details (QScrollArea) shows a scroll bar down"},
             CASE{"empty box framed", mdb_build_focused_list, "the current cell (row 0, column 0) is framed"},
             CASE{"text cut short", mdb_build_narrow_list, "\"<<a name longer than its column>>\" (row 0, column 1)"},
         }) {
        for (bool const faulty : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (faulty ? " (with the fault)" : " (without)"));
            auto const dialog = std::make_unique<QDialog>();
            new QVBoxLayout(dialog.get());
            c.build(*dialog, faulty);
            dialog->resize(300, 200);
            dialog->show();
            mdb_settle(*dialog);
            std::vector<std::string> const failures = mdb_failures_of(*dialog);
            if (!faulty) {
                EXPECT_TRUE(failures.empty()) << failures.front();
                continue;
            }
            ASSERT_EQ(failures.size(), 1u) << failures.front();
            EXPECT_NE(failures.front().find(c.reported), std::string::npos) << failures.front();
        }
    }
}
