// The Select-window dialog: rows for the main frame and the sub-windows that
// hold frame windows, and what OK on each row activates.
#include "sys/mdb/mdb_select_window_dlg.h"

#include "platform/shell/kui_app.h"
#include "platform/shell/kui_frame.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardItemModel>
#include <QTest>

#include <string>
#include <vector>

namespace {

using SELECT_ENTRY = void (*)(QWidget*, QList<QMdiSubWindow*> const&);

// The main frame "top.ksf" with an MDI area of three sub-windows: a frame
// that activates itself, a plain widget and a frame that does not.
class MdbSelectWindowDlg : public ::testing::Test {
  public:
    // The requests are cleared last, so anything recorded while the frames are built cannot show
    // up in a test's expectations.
    void SetUp() override {
        m_main.setCentralWidget(m_area);
        auto* const self_activating = new KUI_MAIN_FRAME_WND("a.v");
        // Apart from its name, these flags are all that sets a.v apart from b.v here; the OK test
        // expects activate_widget for a.v but activate_mdi_window for b.v.
        self_activating->set_state_flags(2 | 4);
        m_area->addSubWindow(self_activating);
        m_area->addSubWindow(new QLabel("not a frame"));
        m_area->addSubWindow(new KUI_MAIN_FRAME_WND("b.v"));
        kui_set_main_frame_wnd(&m_main);
        kui_clear_recorded_requests();
    }
    // Runs before the fixture's members are destroyed, so the shell's global pointer does not
    // outlive m_main.
    void TearDown() override { kui_set_main_frame_wnd(nullptr); }

    KUI_MAIN_FRAME_WND m_main{"top.ksf"};
    // Has no parent until SetUp makes it the central widget; from then on m_main owns it and
    // deletes it.
    QMdiArea* m_area = new QMdiArea;
};

TEST_F(MdbSelectWindowDlg, OkActivatesTheWindowOfTheCurrentRow) {
    struct ROW {
        int row;  // -1: Cancel
        std::vector<std::string> requests;
    };
    // Rows count the listed frames, not the sub-windows: row 0 is the main frame and the label
    // takes no row, so row 2 is b.v, the third sub-window.
    ROW const rows[] = {
        {0, {"activate_widget top.ksf"}},
        {1, {"activate_widget a.v"}},
        {2, {"activate_mdi_window top.ksf b.v 1"}},
        {-1, {}},
    };
    auto const entry = mdb_test_entry<SELECT_ENTRY>("mdb_dyn_select_window_dlg");
    ASSERT_NE(entry, nullptr);
    for (ROW const& row : rows) {
        kui_clear_recorded_requests();
        // Set up before the call, because the entry returns only after its dialog is closed. The
        // captured references stay valid until then.
        mdb_when_modal([&](QDialog* d) {
            auto* const dialog = static_cast<MDB_SELECT_WINDOW_DLG*>(d);
            Ui_select const& ui = dialog->get_ui();
            if (row.row < 0) {
                QTest::mouseClick(ui.cancel, Qt::LeftButton);
                return;
            }
            // Row 0 is current when the dialog opens, so the row must be chosen before OK is
            // clicked.
            ui.listView->setCurrentIndex(dialog->get_model()->index(row.row, 0));
            QTest::mouseClick(ui.ok, Qt::LeftButton);
        });
        entry(nullptr, m_area->subWindowList());
        EXPECT_EQ(kui_recorded_requests(), row.requests) << row.row;
    }
}

TEST_F(MdbSelectWindowDlg, ListsFramesOnlyAndEscapeActivatesNothing) {
    MDB_SELECT_WINDOW_DLG dialog(mdb_shell_parent(), m_area->subWindowList());
    Ui_select const& ui = dialog.get_ui();
    mdb_expect_as_seen(dialog, "mdb_select_window_dlg", QSize(), {ui.listView, ui.ok, ui.cancel}, {ui.listView});
    QStringList rows;
    for (int i = 0; i < dialog.get_model()->rowCount(); ++i) rows << dialog.get_model()->item(i)->text();
    EXPECT_EQ(rows, (QStringList{"top.ksf", "a.v", "b.v"}));
    EXPECT_EQ(ui.listView->currentIndex().row(), 0);
    EXPECT_FALSE(dialog.get_model()->item(0)->isEditable());
    mdb_when_modal([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    dialog.exec();
    EXPECT_TRUE(kui_recorded_requests().empty());

    // Without sub-windows only the main frame is listed, and OK activates it.
    MDB_SELECT_WINDOW_DLG alone(nullptr, {});
    EXPECT_EQ(alone.get_model()->rowCount(), 1);
    mdb_when_modal(
        [](QDialog* d) { QTest::mouseClick(static_cast<MDB_SELECT_WINDOW_DLG*>(d)->get_ui().ok, Qt::LeftButton); });
    alone.exec();
    // The exact match needs no clearing first, since the check after Escape showed that nothing
    // had been recorded. No row is chosen either: OK acts on the preselected row 0.
    EXPECT_EQ(kui_recorded_requests(), (std::vector<std::string>{"activate_widget top.ksf"}));
}

}  // namespace
