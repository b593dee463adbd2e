// The gate-level simulation corner dialog over the Tcl variable
// `corner_file_list`: which corners are listed, and which index Run answers.
#include "sys/mdb/mdb_eda_gls_dlg.h"

#include "platform/tcl/atcl.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <string>

namespace {

using GLS_ENTRY = int (*)(QWidget*);

class MdbEdaGlsDlg : public ::testing::Test {
  public:
    void SetUp() override {
        m_previous = atcl_get_interpreter();
        m_interp = atcl_create_interpreter();
    }
    void TearDown() override {
        atcl_delete_interpreter(m_interp);
        atcl_set_interpreter(m_previous);
    }
    // Sets the list (unset for null).
    void set_corners(const char* list) {
        std::string result;
        if (list == nullptr)
            atcl_post("unset -nocomplain corner_file_list", true, result);
        else
            ASSERT_EQ(atcl_post(("set corner_file_list {" + std::string(list) + "}").c_str(), true, result), TCL_OK);
    }

  private:
    Tcl_Interp* m_previous = nullptr;
    Tcl_Interp* m_interp = nullptr;
};

TEST_F(MdbEdaGlsDlg, ListsTheNamedCornersAndRunAnswersTheListedIndex) {
    struct ROW {
        const char* corners;  // null: the variable is unset, so "llength" fails
        QStringList listed;
        int pick;  // the combo row chosen before Run; -1 leaves it
        int result;
    };
    ROW const rows[] = {
        {"", {}, -1, -1},
        {nullptr, {}, -1, -1},
        {"{slow_85 a.sdo} {fast_0 b.sdo}", {"slow_85", "fast_0"}, -1, 0},
        {"{slow_85 a.sdo} {fast_0 b.sdo}", {"slow_85", "fast_0"}, 1, 1},
        // An empty first item and an element that is no list are not listed:
        // the index counts the listed entries, not the elements.
        {"{{} x.sdo} {\"a\"b} {fast_0 b.sdo}", {"fast_0"}, 0, 0},
    };
    auto const entry = mdb_test_entry<GLS_ENTRY>("mdb_dyn_eda_gls_dlg");
    ASSERT_NE(entry, nullptr);
    for (ROW const& row : rows) {
        set_corners(row.corners);
        QStringList listed;
        mdb_when_modal([&](QDialog* d) {
            auto* const dialog = static_cast<MDB_EDA_GLS_DLG*>(d);
            for (int i = 0; i < dialog->corners()->count(); ++i) listed << dialog->corners()->itemText(i);
            if (row.pick >= 0) dialog->corners()->setCurrentIndex(row.pick);
            QTest::mouseClick(dialog->run_button(), Qt::LeftButton);
        });
        EXPECT_EQ(entry(nullptr), row.result) << (row.corners ? row.corners : "unset");
        EXPECT_EQ(listed, row.listed) << (row.corners ? row.corners : "unset");
    }
}

TEST_F(MdbEdaGlsDlg, EscapeAnswersMinusOneAndEachOpeningReadsTheListAfresh) {
    set_corners("{slow_85 a.sdo}");
    MDB_EDA_GLS_DLG dialog(mdb_shell_parent());
    // As the user sees it, with the list it reads as it opens (its picture
    // ends that opening).
    mdb_when_modal([&](QDialog* d) {
        mdb_expect_as_seen(*d, "mdb_eda_gls_dlg", QSize(), {dialog.label(), dialog.corners(), dialog.run_button()}, {});
    });
    dialog.exec();
    EXPECT_EQ(dialog.corners()->currentText(), "slow_85");
    mdb_when_modal([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    dialog.exec();
    EXPECT_EQ(dialog.get_chosen_index(), -1);
    EXPECT_EQ(dialog.corners()->count(), 1);
    set_corners("{a x} {b y} {c z}");
    mdb_when_modal([](QDialog* d) { d->close(); });
    dialog.exec();
    EXPECT_EQ(dialog.corners()->count(), 3);
    EXPECT_EQ(dialog.get_chosen_index(), -1);
}

}  // namespace
