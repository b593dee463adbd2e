// The Create Revision dialog: the name rule, the OK rule with the file
// group, the based-on replacement in the description and its date format.
#include "sys/mdb/mdb_new_revisions_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"

#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_widgets.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <map>
#include <memory>
#include <string>

namespace {

TEST(MdbNewRevisionName, RefusedAndAcceptedCharacters) {
    // The size check guards the literal itself: each escape such as `\"` or `\\` must count as one
    // character, so a mistyped one shows up here and not as a silently shorter list.
    QString const refused = QString(" \r\t\n:~!@#/$%^&*?()+={}|<>,.;`'\"[]\\");
    ASSERT_EQ(refused.size(), 34);
    // Each character stands between "rev" and "1", so a refusal comes from the character and not
    // from an empty name or its place at an end. The code point is printed because blanks and
    // control characters would be unreadable.
    for (QChar const c : refused)
        EXPECT_FALSE(mdb_is_legal_revision_name(QString("rev") + c + "1")) << int(c.unicode());
    for (const char* name : {"rev_1", "rev-1", "Rev9", "a"}) EXPECT_TRUE(mdb_is_legal_revision_name(name)) << name;
    EXPECT_FALSE(mdb_is_legal_revision_name("   "));
}

TEST(MdbNewRevisionName, CreationTextDateFormat) {
    // The day has two digits, so 5 March gives "March 05", and the weekday and month names are
    // English and written in full.
    EXPECT_EQ(mdb_new_revision_description(QDate(2026, 3, 5), "top"),
              "Created on:Thursday, March 05, 2026\nBased on:top\n");
    // With no base the "Based on:" line stays, with nothing after the colon.
    EXPECT_EQ(mdb_new_revision_description(QDate(2026, 12, 29), ""),
              "Created on:Tuesday, December 29, 2026\nBased on:\n");
}

// A project of revisions top (active), alt and ALT.
class MdbNewRevisionsDlg : public ::testing::Test {
  protected:
    // The dialog takes its entries from the open project, so the files come first, then the
    // opening, then the dialog. Messages are cleared last, so that a test counts just its own.
    void SetUp() override {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->close_project();
        m_dir.write("top.ksf", "FAMILY=Jadeon\n");
        std::string error;
        // The project file lists three revisions, two of which differ in case alone. A failed
        // ASSERT here leaves m_dialog null, and the test body is then skipped.
        ASSERT_TRUE(acf_write_project_file(m_dir.at("top.kpf"), ACF_PROJECT_FILE{{"top", "alt", "ALT"}, "top"}, error));
        ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "", false, true, true, true, true, true));
        m_dialog = std::make_unique<MDB_NEW_REVISIONS_DLG>(m_types, "top", mdb_shell_parent());
        msg_capture_clear();
    }
    // The dialog goes before the project it was built from is closed.
    void TearDown() override {
        m_dialog.reset();
        ACF_MANAGER::get_acf_manager()->close_project();
    }
    Ui_MDB_NEW_REVISIONS_DLG const& ui() const { return m_dialog->get_ui(); }
    bool ok_enabled() const { return ui().buttonBox->button(QDialogButtonBox::Ok)->isEnabled(); }

    FIO_TEMP_DIR m_dir{"mdb_new_revision"};
    // Makes alt a persona implementation; its type is the third entry of revision_type, index 2.
    std::map<std::string, std::string> m_types{{"alt", "PR_Impl"}};
    std::unique_ptr<MDB_NEW_REVISIONS_DLG> m_dialog;
};

TEST_F(MdbNewRevisionsDlg, BuiltFromTheProject) {
    EXPECT_EQ(m_dialog->windowTitle(), "Create Revision");
    QStringList entries;
    for (int i = 0; i < ui().based_on_revision->count(); ++i) entries << ui().based_on_revision->itemText(i);
    // ALT is dropped as a repeat of alt, since the comparison ignores case. The other tests rely
    // on these positions: 0 is empty, 1 is top, 2 is alt.
    EXPECT_EQ(entries, (QStringList{"", "top", "alt"}));
    EXPECT_EQ(ui().based_on_revision->currentText(), "top");
    EXPECT_EQ(ui().revision_type->count(), 3);
    EXPECT_EQ(ui().revision_type->itemText(2), "PR_Impl");
    EXPECT_TRUE(ui().set_as_current_revision->isChecked());
    EXPECT_EQ(ui().description->toPlainText(), mdb_new_revision_description(QDate::currentDate(), "top"));
    EXPECT_EQ(ui().kdb_file->get_name_filters(), (QStringList{"Root Partition Database Files (*.kdb)"}));
    EXPECT_EQ(ui().kdb_file->get_file_mode(), QFileDialog::ExistingFile);
}

TEST_F(MdbNewRevisionsDlg, AsSeen) {
    mdb_expect_as_seen(*m_dialog, "mdb_new_revisions_dlg", QSize(532, 542),
                       {ui().revision_name, ui().based_on_revision, ui().revision_type, ui().description,
                        ui().set_as_current_revision, ui().use_kdb, ui().buttonBox},
                       {});
}

TEST_F(MdbNewRevisionsDlg, OkRuleFollowsTheNameAndTheFileGroup) {
    EXPECT_FALSE(ok_enabled());
    ui().revision_name->setText("rev2");
    EXPECT_TRUE(ok_enabled());
    // Checking the group makes the file a second condition; the name alone no longer enables OK.
    ui().use_kdb->setChecked(true);
    EXPECT_FALSE(ok_enabled());
    ui().kdb_file->set_text("root.kdb");
    EXPECT_TRUE(ok_enabled());
    ui().kdb_file->set_text("");
    EXPECT_FALSE(ok_enabled());
    ui().kdb_file->set_text("root.kdb");
    // The file name stays in its field while the group is unchecked. OK ignores it, and the
    // getters below must not hand it out.
    ui().use_kdb->setChecked(false);
    EXPECT_TRUE(ok_enabled());
    ui().revision_name->setText("");
    EXPECT_FALSE(ok_enabled());

    // An unchecked group passes no file on.
    ui().revision_name->setText("rev2");
    m_dialog->accept();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(m_dialog->get_use_kdb());
    EXPECT_TRUE(m_dialog->get_kdb_file().isEmpty());
    EXPECT_EQ(m_dialog->get_based_on(), "top");
    EXPECT_EQ(m_dialog->get_name(), "rev2");
}

TEST_F(MdbNewRevisionsDlg, RefusedNameKeepsTheDialogOpenWithTheNameSelected) {
    m_dialog->show();
    ui().revision_name->setText("   ");
    // OK asks just for a non-empty name, so three blanks enable it. The character rule is applied
    // when OK is clicked, which posts one message and selects the name for retyping.
    EXPECT_TRUE(ok_enabled());
    ui().buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(m_dialog->isVisible());
    ASSERT_EQ(msg_capture_messages().size(), 1u);
    EXPECT_EQ(msg_capture_messages()[0].id, 296058u);
    EXPECT_EQ(ui().revision_name->selectedText(), "   ");
}

TEST_F(MdbNewRevisionsDlg, BasedOnChangeReplacesTheOldNameInTheDescription) {
    // Takes the date line from the dialog itself, so the expected texts don't depend on the day of
    // the run.
    QString const created = ui().description->toPlainText().section('\n', 0, 0);
    ui().based_on_revision->setCurrentIndex(2);  // alt
    EXPECT_EQ(ui().description->toPlainText(), created + "\nBased on:alt\n");
    // After an edit of that line the replacement still covers three characters.
    ui().description->setPlainText(created + "\nBased on:altered\n");
    // The dialog replaces as many characters after the mark as the previous base name had: "alt"
    // has three, so "altered" loses "alt" and becomes "topered".
    ui().based_on_revision->setCurrentIndex(1);  // top
    EXPECT_EQ(ui().description->toPlainText(), created + "\nBased on:topered\n");
    // The new name is empty and the old one, "top", has three characters, so "topered" shrinks to
    // "ered".
    ui().based_on_revision->setCurrentIndex(0);
    EXPECT_EQ(ui().description->toPlainText(), created + "\nBased on:ered\n");
    EXPECT_EQ(m_dialog->get_based_on(), "");
    // A description without the mark is left alone.
    ui().description->setPlainText("mine");
    ui().based_on_revision->setCurrentIndex(2);
    EXPECT_EQ(ui().description->toPlainText(), "mine");
}

TEST_F(MdbNewRevisionsDlg, PersonaImplementationCannotBeBasedOnAnother) {
    ui().based_on_revision->setCurrentIndex(2);  // alt, a persona implementation
    // The slot is called directly with the index of PR_Impl. It disables alt, explains that in a
    // tooltip, and moves the selection from the disabled entry to the empty one.
    m_dialog->revision_type_changed(2);
    auto* const entries = qobject_cast<QStandardItemModel*>(ui().based_on_revision->model());
    ASSERT_NE(entries, nullptr);
    EXPECT_FALSE(entries->item(2)->isEnabled());
    EXPECT_FALSE(entries->item(2)->toolTip().isEmpty());
    EXPECT_TRUE(entries->item(1)->isEnabled());
    EXPECT_EQ(ui().based_on_revision->currentIndex(), 0);
    // Any entry disabled for the persona type must come back when another type is chosen, and its
    // tooltip must go with it.
    m_dialog->revision_type_changed(1);
    EXPECT_TRUE(entries->item(2)->isEnabled());
    EXPECT_TRUE(entries->item(2)->toolTip().isEmpty());
}

}  // namespace
