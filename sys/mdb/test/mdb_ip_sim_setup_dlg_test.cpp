// The simulator setup dialog for IP: the stored relative-paths choice,
// what OK and Cancel hand back, the browse start folder, and the
// internal errors of null outputs.
#include "platform/msg/msg_internal_error.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/cfgq_registry_key.h"
#include "sys/mdb/mdb_ip_sim_setup_dlg.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include "ui_mdb_ip_sim_setup_dlg.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCodec>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

CFGQ_REGISTRY_KEY settings_key() { return CFGQ_REGISTRY_KEY(CFGQ_REGISTRY_KEY(38), "Generate_Sim_Setup_for_IP"); }

class MdbIpSimSetupDlg : public ::testing::Test {
  protected:
    using ENTRY = bool (*)(QWidget*, std::string*, bool*);
    void SetUp() override {
        entry = mdb_test_entry<ENTRY>("mdb_dyn_ip_sim_setup_dlg");
        settings_key().set_value("Use_Relative_Paths", QVariant());
    }
    // Runs the entry; `act` works on the dialog shown, then presses OK or Cancel.
    bool run(std::string* directory, bool* relative, bool ok, std::function<void(MDB_IP_SIM_SETUP_DLG&)> act = {}) {
        mdb_when_modal([&](QDialog* dialog) {
            auto& dlg = *static_cast<MDB_IP_SIM_SETUP_DLG*>(dialog);
            if (act) act(dlg);
            dlg.ui().buttonBox->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        return entry(nullptr, directory, relative);
    }
    ENTRY entry = nullptr;
};

TEST_F(MdbIpSimSetupDlg, TheFormAndTheStoredChoice) {
    std::string directory = "sim";
    bool relative = false;
    bool checked_at_start = false;
    // Nothing stored: the box starts checked. Cancel returns false, leaves both
    // outputs and stores the box as it was left.
    EXPECT_FALSE(run(&directory, &relative, false, [&](MDB_IP_SIM_SETUP_DLG& dlg) {
        checked_at_start = dlg.ui().m_use_relative_paths->isChecked();
        EXPECT_EQ(dlg.windowTitle().toStdString(), "Generate Simulator Setup Script for IP");
        EXPECT_EQ(dlg.ui().label->buddy(), dlg.browse_widget());
        EXPECT_EQ(dlg.ui().m_out_dir_layout->indexOf(dlg.browse_widget()), 1);
        EXPECT_TRUE(dlg.browse_widget()->is_owner_browsing());
        EXPECT_EQ(dlg.browse_widget()->dir_line_edit->text().toStdString(), "sim");
        dlg.browse_widget()->dir_line_edit->setText("changed");
        dlg.ui().m_use_relative_paths->setChecked(false);
    }));
    EXPECT_TRUE(checked_at_start);
    EXPECT_EQ(directory, "sim");
    EXPECT_FALSE(relative);
    EXPECT_EQ(settings_key().get_value("Use_Relative_Paths", QVariant()), QVariant(false));
    // The next call starts unchecked; a null relative-paths output with Cancel
    // is no error.
    EXPECT_FALSE(run(&directory, nullptr, false, [&](MDB_IP_SIM_SETUP_DLG& dlg) {
        checked_at_start = dlg.ui().m_use_relative_paths->isChecked();
        dlg.ui().m_use_relative_paths->setChecked(true);
    }));
    EXPECT_FALSE(checked_at_start);
    // OK hands back the text as typed, blanks kept, and the box.
    relative = false;
    EXPECT_TRUE(run(&directory, &relative, true, [&](MDB_IP_SIM_SETUP_DLG& dlg) {
        checked_at_start = dlg.ui().m_use_relative_paths->isChecked();
        dlg.browse_widget()->dir_line_edit->setText("  out dir ");
    }));
    EXPECT_TRUE(checked_at_start);
    EXPECT_EQ(directory, "  out dir ");
    EXPECT_TRUE(relative);
    EXPECT_EQ(settings_key().get_value("Use_Relative_Paths", QVariant()), QVariant(true));
}

// On a UTF-8 system a directory with non-ASCII characters, accepted as it
// came, is handed back byte for byte.
TEST_F(MdbIpSimSetupDlg, AsSeen) {
    MDB_IP_SIM_SETUP_DLG dialog(mdb_shell_parent());
    mdb_expect_as_seen(
        dialog, "mdb_ip_sim_setup_dlg", QSize(390, 144),
        {dialog.ui().label, dialog.browse_widget(), dialog.ui().m_use_relative_paths, dialog.ui().buttonBox}, {});
}

TEST_F(MdbIpSimSetupDlg, ANonAsciiDirectoryComesBackUnchanged) {
    QTextCodec* const previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    std::string directory = "/tmp/caf\xc3\xa9/sim";
    bool relative = false;
    QString shown;
    EXPECT_TRUE(run(&directory, &relative, true,
                    [&](MDB_IP_SIM_SETUP_DLG& dlg) { shown = dlg.browse_widget()->dir_line_edit->text(); }));
    EXPECT_EQ(shown, QString::fromUtf8("/tmp/caf\xc3\xa9/sim"));
    EXPECT_EQ(directory, "/tmp/caf\xc3\xa9/sim");
    QTextCodec::setCodecForLocale(previous);
}

TEST_F(MdbIpSimSetupDlg, BrowsingStartsInTheTypedFolderAndTakesOneChoice) {
    QTextCodec* const previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    MDB_IP_SIM_SETUP_DLG dlg(nullptr);
    QLineEdit* const edit = dlg.browse_widget()->dir_line_edit;
    struct CASE {
        const char* typed;
        std::vector<QStringList> answers;
        const char* start;  // the chooser's start folder
        const char* after;  // the line edit afterwards
    };
    for (const CASE& c : {
             CASE{"", {{"/data/caf\xc3\xa9/./sim"}}, "", "/data/caf\xc3\xa9/sim"},
             CASE{"  /data/a/../b  ", {{}}, "/data/b", "  /data/a/../b  "},    // cancelled
             CASE{"/data/x", {{"/data/p", "/data/q"}}, "/data/x", "/data/x"},  // two chosen
         }) {
        edit->setText(QString::fromUtf8(c.typed));
        afcq_queue_file_dialog_answers(c.answers);
        dlg.browse_widget()->browse_button()->click();
        EXPECT_EQ(afcq_last_file_dialog_proposal().value(0).toStdString(), c.start) << c.typed;
        EXPECT_EQ(edit->text().toStdString(), c.after) << c.typed;
    }
    QTextCodec::setCodecForLocale(previous);
}

TEST_F(MdbIpSimSetupDlg, NullOutputsAreInternalErrors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            entry(nullptr, nullptr, nullptr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE), "output_directory != nullptr");
    EXPECT_EXIT(
        {
            std::string directory;
            run(&directory, nullptr, true);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE), "use_relative_paths != nullptr");
}

}  // namespace
