// The About dialog: one modeless instance at a time, its texts, the
// trademark text's links, and a link click through the web-page library.
#include "sys/mdb/mdb_about_dlg.h"

#include "platform/genv/gen_env.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/thr/thr.h"
#include "platform/ver/ver.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QUrl>

#include <cstdlib>
#include <string>

namespace {

using ABOUT_ENTRY = void (*)(QWidget*, const char*);

// The open dialog and the version and legal texts are process-wide state, so each test of this
// fixture hands them back cleared; a dialog left over would be raised by the next entry call
// instead of a new one being built.
class MdbAboutDlg : public ::testing::Test {
  public:
    void TearDown() override {
        if (MDB_ABOUT_DLG* const open = mdb_get_about_dlg()) open->close();
        // No event loop runs between the steps of a test, so deletions posted by a close are
        // delivered by hand here, before the texts are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ver_reset_texts_for_test();
        gen_set_legal_trademark_text_for_test("");
        gen_set_legal_warning_text_for_test("");
    }
    static void close_about() {
        ASSERT_NE(mdb_get_about_dlg(), nullptr);
        // Presses the real OK button, so the button's connection is covered too. The posted
        // deletion then has to be delivered before mdb_get_about_dlg() can be expected to give
        // null.
        mdb_get_about_dlg()->get_ui().ok->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(MdbAboutDlg, TwoCallsShowOneDialogAndAClosedOneIsBuiltAfresh) {
    auto const entry = mdb_test_entry<ABOUT_ENTRY>("mdb_dyn_about_dlg");
    ASSERT_NE(entry, nullptr);
    ver_set_text_for_test(VER_TEXT::PRODUCT_NAME, "Product");
    ver_set_text_for_test(VER_TEXT::FULL_VERSION, "1.0 Build 7");
    // An empty patch text is shown as the word "None", which the label check below relies on.
    ver_set_text_for_test(VER_TEXT::INSTALLED_PATCHES, "");
    gen_set_legal_warning_text_for_test("Be warned.");
    entry(nullptr, "Shell");
    MDB_ABOUT_DLG* const first = mdb_get_about_dlg();
    ASSERT_NE(first, nullptr);
    Ui_MDB_ABOUT_DLG const& ui = first->get_ui();
    EXPECT_FALSE(first->isModal());
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "About Shell");
    EXPECT_EQ(ui.m_version->text(), "Product 1.0 Build 7");
    EXPECT_EQ(ui.m_service_pack->toPlainText(), "Patches Installed: None");
    EXPECT_EQ(ui.m_warning->toPlainText(), "Be warned.");
    mdb_expect_as_seen(
        *first, "mdb_about_dlg", QSize(),
        {ui.m_icon, ui.m_version, ui.m_service_pack, ui.m_copyright, ui.m_warning, ui.ok, ui.m_help_button}, {}, false);

    // The second call raises the open one and leaves its texts alone.
    first->show();
    // The text is changed behind the open dialog: the label still reading "None" after the second
    // call shows that the call did not fill the dialog again, and the rebuilt dialog further down
    // shows 0.12.
    ver_set_text_for_test(VER_TEXT::INSTALLED_PATCHES, "0.12");
    entry(nullptr, "Shell");
    EXPECT_EQ(mdb_get_about_dlg(), first);
    EXPECT_EQ(ui.m_service_pack->toPlainText(), "Patches Installed: None");
    EXPECT_EQ(QApplication::topLevelWidgets().count(first), 1);

    close_about();
    EXPECT_EQ(mdb_get_about_dlg(), nullptr);
    entry(nullptr, "Shell");
    ASSERT_NE(mdb_get_about_dlg(), nullptr);
    EXPECT_EQ(mdb_get_about_dlg()->get_ui().m_service_pack->toPlainText(), "Patches Installed: 0.12");
    close_about();
}

TEST(MdbAboutTrademark, LinksBecomeAnchorsAndTheRestIsKept) {
    struct ROW {
        const char* text;
        const char* shown;
    };
    ROW const rows[] = {
        {"No links at all.", "No links at all."},
        {"See http://a.example/x.", "See <a href=\"http://a.example/x\">http://a.example/x</a>."},
        {"See http://a.example and https://b.example/t. Others.",
         "See <a href=\"http://a.example\">http://a.example</a> and "
         "<a href=\"https://b.example/t\">https://b.example/t</a>. Others."},
        {"Ends with http://a.example", "Ends with <a href=\"http://a.example\">http://a.example</a>"},
        // A text that begins with a link is shown as it is.
        {"http://a.example first", "http://a.example first"},
        {"", ""},
    };
    for (ROW const& row : rows) EXPECT_EQ(mdb_convert_trademark_links(row.text).toStdString(), row.shown) << row.text;
}

TEST_F(MdbAboutDlg, ALinkClickOpensThePageThroughTheWebPageLibrary) {
    gen_set_legal_trademark_text_for_test("Marks: http://marks.example/list.");
    // Built directly, not through the entry point, after the trademark text is set, since the text
    // is already expected in the label on the next line. The test owns this instance and deletes
    // it at the end.
    MDB_ABOUT_DLG* const dialog = new MDB_ABOUT_DLG("Shell", nullptr);
    EXPECT_TRUE(dialog->get_ui().m_copyright->toHtml().contains("href=\"http://marks.example/list\""));
    // Held here too, so that its record outlives the dialog's unloading.
    THR_DRL_LIBRARY* const library = thr_drl_load("web_page_service");
    ASSERT_NE(library, nullptr) << thr_drl_get_error();
    emit dialog->get_ui().m_copyright->anchorClicked(QUrl("http://marks.example/list"));
    auto const count = reinterpret_cast<int (*)()>(thr_drl_find_function(library, "web_page_service_url_count"));
    auto const url = reinterpret_cast<const char* (*)(int)>(thr_drl_find_function(library, "web_page_service_url"));
    ASSERT_TRUE(count != nullptr && url != nullptr);
    // The library counts the pages it was asked for, and the click must have added one; the last
    // index, count() - 1, is the newest, so earlier pages would not disturb the check.
    ASSERT_GE(count(), 1);
    EXPECT_STREQ(url(count() - 1), "http://marks.example/list");
    thr_drl_unload(library);
    delete dialog;
}

TEST_F(MdbAboutDlg, AMissingWebPageLibraryOrFunctionIsAnInternalError) {
    // The child runs the dialog afresh, not in a fork of the Qt threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The first folder stands for a library that lacks the function, the second for no library at
    // all; both must end in the same exit code and name web_page_service on the error output.
    for (const char* folder : {MDB_TEST_SERVICE_WITHOUT_FUNCTION_DIR, "/nonexistent/mdb_no_library"}) {
        // The environment is changed inside the child, so the test process keeps its own library
        // path. The exit with 0 is reached if the click returns, and so tells an ignored failure
        // from a reported one.
        EXPECT_EXIT(
            {
                setenv("DD_LIBRARY_PATH", folder, 1);
                MDB_ABOUT_DLG dialog("Shell", nullptr);
                dialog.legal_link_clicked(QUrl("http://marks.example/"));
                std::exit(0);
            },
            ::testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE), "web_page_service")
            << folder;
    }
}

}  // namespace
