// The Compare Revisions dialog: both trees built before it is shown, the
// folder icons following expanding and collapsing, and Export of the
// current tab's tree into the file chosen.
#include "sys/mdb/mdb_compare_revisions_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"
#include "platform/fio/fio_path.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_compare_rev_data.h"
#include "sys/mdb/test/mdb_as_seen.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <filesystem>
#include <memory>
#include <string>

namespace {

// Revisions r1 (a fitter summary, one setting) and r2 (no results).
class MdbCompareRevisionsDlg : public ::testing::Test {
  protected:
    // The order matters: the revision files and the project file must be on disk before
    // open_project, and the project must be open before the dialog is built from it. A project
    // left over from another test is closed first, because the manager is one shared object.
    void SetUp() override {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->close_project();
        m_dir.write("r1.fit.summary", "Fitter Status : Successful\n");
        m_dir.write("r1.ksf", "FAMILY=Jadeon\nMY_SETTING = a\n");
        m_dir.write("r2.ksf", "MY_SETTING = b\n");
        std::string error;
        ASSERT_TRUE(acf_write_project_file(m_dir.at("top.kpf"), ACF_PROJECT_FILE{{"r1", "r2"}, "r1"}, error));
        ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "", false, true, true, true, true, true));
        // Cleared after opening and before the constructor, so the messages a test finds come from
        // building the dialog or from what the test does later.
        msg_capture_clear();
        m_dialog = std::make_unique<MDB_COMPARE_REVISIONS_DLG>(mdb_shell_parent());
    }
    // The dialog goes first, while the project it was built from is still open.
    void TearDown() override {
        m_dialog.reset();
        ACF_MANAGER::get_acf_manager()->close_project();
    }
    FIO_TEMP_DIR m_dir{"mdb_compare_dlg"};
    std::unique_ptr<MDB_COMPARE_REVISIONS_DLG> m_dialog;
};

TEST_F(MdbCompareRevisionsDlg, TreesAreLoadedBeforeShowingAndExpanded) {
    // r2 has no results: the message is posted while the dialog is built.
    ASSERT_EQ(msg_capture_messages().size(), 1u);
    // The size assertion before this keeps the index in range.
    EXPECT_EQ(msg_capture_messages()[0].id, 296053u);
    EXPECT_EQ(m_dialog->windowTitle(), "Compare Revisions");
    QTabWidget* const tabs = m_dialog->get_tab_widget();
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Results");
    EXPECT_EQ(tabs->tabText(1), "Assignments");
    EXPECT_EQ(tabs->currentIndex(), tab_result_index);
    // One label column plus one column per revision shown: r2 has no results, so 1 + 1 = 2 here,
    // while both revisions have settings, so the assignments get 1 + 2 = 3.
    EXPECT_EQ(m_dialog->get_results()->columnCount(), 2);
    EXPECT_EQ(m_dialog->get_assignments()->columnCount(), 3);
    QModelIndex const section = m_dialog->get_results()->index(0, 0);
    EXPECT_TRUE(m_dialog->get_result_view()->isExpanded(section));
}

TEST_F(MdbCompareRevisionsDlg, AsSeen) {
    Ui_MDB_COMPARE_REVISIONS_DLG const& ui = m_dialog->get_ui();
    mdb_expect_as_seen(*m_dialog, "mdb_compare_revisions_dlg", QSize(700, 500),
                       {m_dialog->get_tab_widget(), m_dialog->get_result_view(), ui.m_export_button, ui.buttonBox},
                       {m_dialog->get_result_view()});
}

TEST_F(MdbCompareRevisionsDlg, CloseFinishesOnceAsRejected) {
    // Shown first, because the later check that the dialog is no longer visible would hold
    // trivially for one that never was.
    m_dialog->show();
    int finished = 0;
    QObject::connect(m_dialog.get(), &QDialog::finished, [&](int result) {
        // Counting catches a second emission, which comparing the result alone would let pass.
        ++finished;
        EXPECT_EQ(result, QDialog::Rejected);
    });
    m_dialog->get_ui().buttonBox->button(QDialogButtonBox::Close)->click();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(finished, 1);
}

TEST_F(MdbCompareRevisionsDlg, IconsFollowCollapsingAndExpanding) {
    // The casts give both elements the same pointer type, without which the braced list could not
    // be looped over.
    for (AFCQ_TREE_VIEW* view : {static_cast<AFCQ_TREE_VIEW*>(m_dialog->get_result_view()),
                                 static_cast<AFCQ_TREE_VIEW*>(m_dialog->get_assignment_view())}) {
        auto* const model = qobject_cast<QStandardItemModel*>(view->model());
        ASSERT_NE(model, nullptr);
        QModelIndex const section = model->index(0, 0);
        view->collapse(section);
        // QIcon has no equality operator, so the cache keys are compared; they match when both
        // icons share the same data. Collapsing comes first because the sections start out
        // expanded, so both calls really change the state.
        EXPECT_EQ(model->itemFromIndex(section)->icon().cacheKey(), afcq_get_icon(40).cacheKey());
        view->expand(section);
        EXPECT_EQ(model->itemFromIndex(section)->icon().cacheKey(), afcq_get_icon(468).cacheKey());
    }
}

TEST_F(MdbCompareRevisionsDlg, ExportWritesTheCurrentTabsTreeIntoTheChosenFile) {
    // Accepting the proposal unchanged: "untitled" in the project folder, ".csv" added.
    std::string const proposed = FIO_PATH(m_dir.string(), "untitled").fullpath();
    // The answer is queued before the click because export_clicked asks for the file and writes it
    // within the same call.
    afcq_queue_file_dialog_answers({{QString::fromStdString(proposed)}});
    m_dialog->export_clicked();
    EXPECT_EQ(afcq_last_file_dialog_proposal(),
              (QStringList{QString::fromStdString(proposed), QString::fromStdString(proposed)}));
    // The header starts with an empty cell above the labels and names r1 alone. The section row
    // has no commas, and "Fitter Status : Successful" is split at the colon, leaving the blank in
    // front of the value.
    EXPECT_EQ(m_dir.read("untitled.csv"), ",r1,\nFitter\nFitter Status, Successful,\n");

    // Changing the tab is what switches the source of the next export from results to assignments.
    // The name asgn.txt already has an extension and is read back unchanged.
    m_dialog->get_tab_widget()->setCurrentIndex(tab_assignment_index);
    afcq_queue_file_dialog_answers({{QString::fromStdString(m_dir.at("asgn.txt"))}});
    m_dialog->export_clicked();
    std::string const assignments = m_dir.read("asgn.txt");
    EXPECT_EQ(assignments.substr(0, assignments.find('\n')), ",r1,r2,");
    // The r1 value a and the r2 value b share one row, searched for anywhere in the text because
    // FAMILY has a row too.
    EXPECT_NE(assignments.find("MY_SETTING,a,b,"), std::string::npos) << assignments;

    // A file that cannot be written: the dialog says why beside Export, and
    // the next export that succeeds clears it.
    QLabel* const status = m_dialog->get_ui().m_export_status_label;
    // The dialog is never shown in this test, so isVisible would be false whatever the label's
    // state; isVisibleTo tells whether it would appear with the dialog.
    EXPECT_FALSE(status->isVisibleTo(m_dialog.get()));
    std::string const folder = m_dir.at("a_folder.csv");
    // A directory bearing the chosen name makes the write fail whatever the user's permissions
    // are. Its name already ends in .csv, so the path in the message is the one chosen.
    std::filesystem::create_directories(folder);
    afcq_queue_file_dialog_answers({{QString::fromStdString(folder)}});
    m_dialog->export_clicked();
    EXPECT_TRUE(status->isVisibleTo(m_dialog.get()));
    EXPECT_EQ(status->text().toStdString(),
              "Can't create or overwrite file " + folder + ": it is a directory, not a regular file");
    afcq_queue_file_dialog_answers({{QString::fromStdString(m_dir.at("again.csv"))}});
    m_dialog->export_clicked();
    EXPECT_FALSE(status->isVisibleTo(m_dialog.get()));

    // A cancelled chooser writes and posts nothing.
    msg_capture_clear();
    // An empty answer list plays the part of the cancelled chooser.
    afcq_queue_file_dialog_answers({});
    m_dialog->export_clicked();
    EXPECT_TRUE(msg_capture_messages().empty());
}

}  // namespace
