// The port-difference viewer: the dealer's search of the report database,
// the table model's counts and roles, and the viewer's life.
#include "platform/acf/acf_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/rdb/rdb_report.h"
#include "sys/mdb/mdb_ip_port_diff_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using ROWS = std::vector<std::vector<std::string>>;

// The folder creates and keeps the table, and the pointer is only borrowed to append rows in the
// order given. The first row therefore becomes the one the model reads as its header.
void add_table(RDB_FOLDER_OBJECT* folder, const std::string& name, const ROWS& rows) {
    RDB_TABLE_OBJECT* const table = folder->add_table(name);
    for (const auto& row : rows) table->add_row(row);
}

// Asks the model itself for every column, so a wrong columnCount() shows up as a list that is too
// long or too short. A column that fell back to Qt's default header would appear as a number.
std::vector<std::string> header_of(const MDB_PORT_DIFF_TABLE_MODEL& model) {
    std::vector<std::string> texts;
    for (int column = 0; column < model.columnCount(); ++column)
        texts.push_back(model.headerData(column, Qt::Horizontal).toString().toStdString());
    return texts;
}

class MdbIpPortDiff : public ::testing::Test {
  protected:
    // The test report and the open project are reached through static functions and outlive a
    // test, so both are dropped here, even after a failed assertion.
    void TearDown() override {
        RDB_REPORT::reset_for_test();
        ACF_MANAGER::get_acf_manager()->close_project();
    }
};

TEST_F(MdbIpPortDiff, TheDealerFindsTheFolderAndItsTables) {
    const ROWS rows{{"Port", "Old", "New"}, {"clk", "in", "in"}};
    struct CASE {
        const char* what;
        // A builder instead of a finished report: the vector copies its cases out of an
        // initializer list, and a unique_ptr member cannot be copied.
        std::function<std::unique_ptr<RDB_REPORT>()> build;
        std::vector<std::string> tables;
    };
    const std::vector<CASE> cases{
        {"the main folder is the diff folder",
         [&] {
             auto report = std::make_unique<RDB_REPORT>("IP Ports Diff");
             add_table(report->get_main_folder(), "u_pll", rows);
             // The search stops at the diff folder's own tables. This one sits a folder further
             // down and must stay unknown, as the check for "not_searched" below asserts.
             report->get_main_folder()->add_folder("nested")->add_table("not_searched");
             return report;
         },
         {"u_pll"}},
        {"the diff folder deep below the main folder",
         [&] {
             auto report = std::make_unique<RDB_REPORT>("Top");
             // Two levels below the main folder, so looking only at the main folder's direct
             // children would miss it.
             RDB_FOLDER_OBJECT* const folder = report->get_main_folder()->add_folder("a")->add_folder("IP Ports Diff");
             add_table(folder, "u_b", rows);
             add_table(folder, "u_a", rows);
             return report;
         },
         {"u_a", "u_b"}},
        {"a table named like the folder",
         [&] {
             auto report = std::make_unique<RDB_REPORT>("Top");
             // Only a folder's name marks the place to search. A table of the same name neither
             // counts as that folder nor becomes known as a table.
             add_table(report->get_main_folder(), "IP Ports Diff", rows);
             return report;
         },
         {}},
        {"no diff folder", [&] { return std::make_unique<RDB_REPORT>("Top"); }, {}},
        {"no main folder", [&] { return std::make_unique<RDB_REPORT>(); }, {}},
    };
    for (const CASE& c : cases) {
        // Declared before the dealer and so destroyed after it: the dealer never outlives the
        // report it was loaded from.
        std::unique_ptr<RDB_REPORT> report = c.build();
        MDB_IP_PORT_DIFF_RDB_DEALER dealer;
        dealer.load_rdb_port_diff_report(report.get());
        // The last three cases expect no tables and skip this loop, so the refusals below are
        // their whole check.
        for (const std::string& table : c.tables) EXPECT_TRUE(dealer.has_diff_tool_report(table.c_str())) << c.what;
        EXPECT_FALSE(dealer.has_diff_tool_report("not_searched")) << c.what;
        EXPECT_FALSE(dealer.has_diff_tool_report("IP Ports Diff")) << c.what;
        // A name without a table yields a null pointer, not an empty viewer, so callers have to
        // test the result.
        EXPECT_EQ(dealer.launch_ip_port_diff_dlg("unknown", "", nullptr), nullptr) << c.what;
    }
}

TEST_F(MdbIpPortDiff, TheActiveRevisionsReportAndALaterTableOfOneName) {
    MDB_IP_PORT_DIFF_RDB_DEALER dealer;
    auto report = std::make_unique<RDB_REPORT>("IP Ports Diff");
    // The single cell "first" tells this table's header from the later one's, which is how the
    // test sees which of the two was kept.
    add_table(report->get_main_folder(), "u0", {{"first"}});
    add_table(report->get_main_folder(), "u0", {{"Port", "Old"}, {"a", "b"}});
    // The report is in place before any project is open. The first load can therefore come up
    // empty only for want of an active revision, not for want of a report.
    RDB_REPORT::set_report_for_test("top", RDB_REPORT_TYPE(1, 0), std::move(report));
    // No project open: nothing is read.
    dealer.load_rdb_port_diff_report(nullptr);
    EXPECT_FALSE(dealer.has_diff_tool_report("u0"));
    FIO_TEMP_DIR project("mdb_port_diff");
    project.write("top.ksf", "");
    ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->open_project(project.string(), "top", "top", false, true, true, true,
                                                             true, true));
    dealer.load_rdb_port_diff_report(nullptr);
    ASSERT_TRUE(dealer.has_diff_tool_report("u0"));
    // The viewer deletes itself after closing. A QPointer turns null at that moment, which the end
    // of the test relies on; a plain pointer would dangle.
    QPointer<MDB_IP_PORT_DIFF_DLG> dlg = dealer.launch_ip_port_diff_dlg("u0", "rtl/u0.v", mdb_shell_parent());
    ASSERT_NE(dlg, nullptr);
    // The later table of that name replaced the earlier one.
    EXPECT_EQ(header_of(*dlg->model()), (std::vector<std::string>{"Port", "Old"}));
    EXPECT_EQ(dlg->windowTitle().toStdString(), "u0");
    EXPECT_EQ(dlg->windowType(), Qt::Popup);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->file_name_edit()->text().toStdString(), "rtl/u0.v");
    EXPECT_FALSE(dlg->file_name_edit()->isEnabled());
    EXPECT_EQ(dlg->table_view()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(dlg->sizeHint().width(), 0);
    mdb_expect_as_seen(*dlg, "mdb_ip_port_diff_dlg", dlg->size(),
                       {dlg->file_name_edit(), dlg->table_view(), dlg->findChild<QPushButton*>()}, {dlg->table_view()});
    // The close button accepts; the viewer and its model are deleted once
    // Qt runs its deferred deletions.
    QPointer<QObject> model = dlg->model();
    // Found by type alone, so the text check below is what confirms that this is the close button.
    QPushButton* const close = dlg->findChild<QPushButton*>();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text().toStdString(), "Close");
    close->click();
    // No event loop runs in the test, and processEvents() does not deliver deferred deletions, so
    // they are sent explicitly, for every receiver.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dlg, nullptr);
    // Watched apart from the viewer, to show that the model goes with it and is not left behind.
    EXPECT_EQ(model, nullptr);
}

TEST_F(MdbIpPortDiff, TheModelsCountsAndRoles) {
    RDB_TABLE_OBJECT table("t");
    table.add_row({"Port", "Direction", "Old", "New"});
    table.add_row({"clk", "in", "none", "None"});
    table.add_row({"d"});                                  // shorter than the header
    table.add_row({"q", "out", "none", "none", "extra"});  // longer
    table.add_row({"\xc3\xa9t\xc3\xa9", "in", "x", "y"});  // non-ASCII text, kept
    MDB_PORT_DIFF_TABLE_MODEL model(&table, nullptr);
    // Five rows went in and the first is the header, so model row n is table row n + 1: row 0 is
    // "clk" and row 3 is the non-ASCII one.
    EXPECT_EQ(model.rowCount(), 4);
    // The header's length sets the width. The five-cell row does not widen the model and the
    // one-cell row does not narrow it.
    EXPECT_EQ(model.columnCount(), 4);
    EXPECT_EQ(header_of(model), (std::vector<std::string>{"Port", "Direction", "Old", "New"}));
    const auto at = [&](int row, int column, int role) { return model.data(model.index(row, column), role); };
    EXPECT_EQ(at(0, 0, Qt::DisplayRole).toString().toStdString(), "clk");
    EXPECT_EQ(at(0, 1, Qt::ToolTipRole).toString().toStdString(), "in");
    // The first column has no tooltip although its cell has text; the second column does have one.
    EXPECT_FALSE(at(0, 0, Qt::ToolTipRole).isValid());
    // 132 is Qt::AlignCenter, 0x80 for vertical plus 0x04 for horizontal centring. Only the first
    // column is checked to have it.
    EXPECT_EQ(at(0, 0, Qt::TextAlignmentRole).toInt(), 132);
    EXPECT_FALSE(at(0, 1, Qt::TextAlignmentRole).isValid());
    // Only "none" in columns 2 and 3 is italic; "None" is not.
    EXPECT_TRUE(at(0, 2, Qt::FontRole).value<QFont>().italic());
    EXPECT_FALSE(at(0, 3, Qt::FontRole).isValid());
    EXPECT_TRUE(at(2, 3, Qt::FontRole).value<QFont>().italic());
    // A short row: its missing cells have no value and no tooltip.
    EXPECT_EQ(at(1, 0, Qt::DisplayRole).toString().toStdString(), "d");
    for (int role : {int(Qt::DisplayRole), int(Qt::ToolTipRole), int(Qt::FontRole)})
        for (int column : {1, 2, 3}) EXPECT_FALSE(at(1, column, role).isValid()) << role << " " << column;
    EXPECT_FALSE(at(1, 9, Qt::DisplayRole).isValid());
    // Each accented letter takes two bytes in UTF-8. Read as Latin-1 the text would have five
    // characters instead of three.
    EXPECT_EQ(at(3, 0, Qt::DisplayRole).toString(), QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    // The dump follows the table and not the grid: the header comes first, the short row is not
    // padded, and "extra" appears although no column shows it. Each row ends in a line break.
    EXPECT_EQ(model.toString().toStdString(),
              "[\"Port\",\"Direction\",\"Old\",\"New\"]\n[\"clk\",\"in\",\"none\",\"None\"]\n[\"d\"]\n"
              "[\"q\",\"out\",\"none\",\"none\",\"extra\"]\n[\"\xc3\xa9t\xc3\xa9\",\"in\",\"x\",\"y\"]\n");
    // The vertical header counts from 1.
    EXPECT_EQ(model.headerData(0, Qt::Vertical).toInt(), 1);

    // Only the header: its columns, no rows. An empty or null table: nothing,
    // and the header falls back to the default.
    RDB_TABLE_OBJECT header_only("h");
    header_only.add_row({"A", "B"});
    MDB_PORT_DIFF_TABLE_MODEL only_header(&header_only, nullptr);
    EXPECT_EQ(only_header.rowCount(), 0);
    EXPECT_EQ(header_of(only_header), (std::vector<std::string>{"A", "B"}));
    RDB_TABLE_OBJECT empty("e");
    for (const RDB_TABLE_OBJECT* source :
         {static_cast<const RDB_TABLE_OBJECT*>(&empty), static_cast<const RDB_TABLE_OBJECT*>(nullptr)}) {
        // The model has to accept a null table as well as one without rows, and both must give the
        // same empty result.
        MDB_PORT_DIFF_TABLE_MODEL none(source, nullptr);
        EXPECT_EQ(none.rowCount(), 0);
        EXPECT_EQ(none.columnCount(), 0);
        // Qt's default header is the section number plus one, so section 0 gives 1.
        EXPECT_EQ(none.headerData(0, Qt::Horizontal).toInt(), 1);
        EXPECT_EQ(none.toString().toStdString(), "");
    }
}

}  // namespace
