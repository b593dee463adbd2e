// The File-new dialog: its tree from the frame manager's kinds, OK and
// double-click on categories and kinds, and what each choice creates.
#include "sys/mdb/mdb_file_new_dlg.h"

#include "platform/cfg/cfg.h"
#include "platform/fio/fio_file_types.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/kui_frame.h"
#include "platform/thr/thr.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using FILE_NEW_ENTRY = void (*)(QWidget*);

// Kinds in several categories: 36 has two (the first counts), 226 none, one
// kind is not offered and one has no file type; 29 comes twice.
std::vector<KUI_FRAME_INFO> const s_kinds = {{2, 29}, {2, 30}, {2, 36}, {2, 37}, {0, 29}, {2, 0}, {2, 226}, {6, 29}};

// The tree as "text[child,child]" per top-level item.
std::string mdb_tree_text(QTreeWidget const& tree) {
    std::string text;
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem const* const top = tree.topLevelItem(i);
        text += (i > 0 ? " " : "") + top->text(0).toStdString();
        if (top->childCount() == 0) continue;
        text += "[";
        for (int c = 0; c < top->childCount(); ++c) text += (c > 0 ? "," : "") + top->child(c)->text(0).toStdString();
        text += "]";
    }
    return text;
}

QTreeWidgetItem* mdb_find_item(QTreeWidget const& tree, QString const& text) {
    QList<QTreeWidgetItem*> const found = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

class MdbFileNewDlg : public ::testing::Test {
  public:
    void SetUp() override {
        KUI_FRAME_MGR::get_frame_mgr()->set_kinds_for_test(s_kinds);
        kui_clear_recorded_requests();
        kui_set_main_frame_wnd(&m_main);
    }
    void TearDown() override {
        kui_set_main_frame_wnd(nullptr);
        KUI_FRAME_MGR::get_frame_mgr()->set_kinds_for_test({{2, 29}, {2, 30}, {2, 36}, {2, 37}, {0, 226}, {2, 0}});
        cfg_clear_value("tolvane_editor");
        cfg_clear_value("use_vistrel_template_dialog");
        setenv("DD_LIBRARY_PATH", MDB_TEST_SERVICE_DIR, 1);
    }

    KUI_MAIN_FRAME_WND m_main{"top.ksf"};
};

TEST_F(MdbFileNewDlg, ListsTheOfferedKindsUnderTheirFirstCategory) {
    struct ROW {
        const char* editor;
        std::string tree;
        int count;
    };
    ROW const rows[] = {
        {"off",
         "New Velmora Sarnet Project Design Files[Block Diagram File,Block Diagram File,Block Diagram File] "
         "Memory Files Verification/Debugging Files[Logic Analyser Session File] Other Files",
         9},
        {"on",
         "New Velmora Sarnet Project Design Files[Block Diagram File,Block Diagram File,Block Diagram File] "
         "Memory Files Verification/Debugging Files[Logic Analyser Session File] Other Files[Text Editor File]",
         10},
    };
    for (ROW const& row : rows) {
        cfg_set_value("tolvane_editor", row.editor);
        MDB_FILE_NEW_DLG dialog(nullptr);
        EXPECT_EQ(mdb_tree_text(*dialog.tree()), row.tree) << row.editor;
        EXPECT_EQ(dialog.get_item_count(), row.count) << row.editor;
        EXPECT_EQ(dialog.tree()->minimumHeight(), 18 * row.count) << row.editor;
    }
}

TEST_F(MdbFileNewDlg, OkFollowsTheSelectionAndACategoryWithKindsDoesNotClose) {
    // As the shell opens it: with its main frame as the parent.
    MDB_FILE_NEW_DLG dialog(&m_main);
    mdb_expect_as_seen(dialog, "mdb_file_new_dlg", QSize(),
                       {dialog.tree(), dialog.ok_button(), dialog.cancel_button(), dialog.help_button()},
                       {dialog.tree()});
    EXPECT_EQ(dialog.windowTitle(), "New");
    EXPECT_TRUE(dialog.project_item()->isSelected());
    EXPECT_TRUE(dialog.is_project_chosen());
    EXPECT_TRUE(dialog.ok_button()->isEnabled());

    QTreeWidgetItem* const design = mdb_find_item(*dialog.tree(), "Design Files");
    ASSERT_NE(design, nullptr);
    dialog.tree()->setCurrentItem(design);
    EXPECT_FALSE(dialog.is_project_chosen());
    EXPECT_FALSE(dialog.ok_button()->isEnabled());
    dialog.item_double_clicked(design);
    EXPECT_EQ(dialog.result(), 0);

    dialog.tree()->setCurrentItem(mdb_find_item(*dialog.tree(), "Logic Analyser Session File"));
    EXPECT_TRUE(dialog.ok_button()->isEnabled());
    dialog.item_double_clicked(dialog.tree()->currentItem());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_NE(dialog.get_chosen_kind(), nullptr);
    EXPECT_EQ(dialog.get_chosen_kind()->file_type, 36);
}

TEST_F(MdbFileNewDlg, EachChoiceCreatesItsDocumentOrProject) {
    THR_DRL_LIBRARY* const templates = thr_drl_load("template_service");
    ASSERT_NE(templates, nullptr) << thr_drl_get_error();
    auto const template_calls =
        reinterpret_cast<int (*)()>(thr_drl_find_function(templates, "template_service_call_count"));
    ASSERT_NE(template_calls, nullptr);
    QWidget other;
    struct ROW {
        const char* item;  // null: the project item; "" Cancel
        const char* template_dialog;
        bool parent_is_main;
        std::vector<std::string> requests;
        int template_calls;
    };
    ROW const rows[] = {
        {nullptr, "on", true, {"new_project"}, 0},
        {"", "on", true, {}, 0},
        // The last offered kind whose type's name is the text wins; a kind of
        // type 30 is listed under the name of type 29.
        {"Block Diagram File", "on", true, {"create_new_kind 7 29 0 0"}, 0},
        {"Block Diagram File", "on", false, {"create_new_kind 7 29 1 0"}, 0},
        {"Logic Analyser Session File", "on", true, {}, 1},
        {"Logic Analyser Session File", "off", true, {"create_new_kind 2 36 0 0"}, 0},
        // A category without kinds closes the dialog and creates nothing.
        {"Memory Files", "on", true, {}, 0},
    };
    auto const entry = mdb_test_entry<FILE_NEW_ENTRY>("mdb_dyn_file_new_dlg");
    ASSERT_NE(entry, nullptr);
    for (ROW const& row : rows) {
        std::string const name = row.item == nullptr ? "project" : row.item;
        kui_clear_recorded_requests();
        cfg_set_value("use_vistrel_template_dialog", row.template_dialog);
        int const calls_before = template_calls();
        mdb_when_modal([&](QDialog* d) {
            auto* const dialog = static_cast<MDB_FILE_NEW_DLG*>(d);
            if (row.item != nullptr && *row.item == 0) {
                QTest::keyClick(dialog, Qt::Key_Escape);
                return;
            }
            if (row.item != nullptr) dialog->tree()->setCurrentItem(mdb_find_item(*dialog->tree(), row.item));
            QTest::mouseClick(dialog->ok_button(), Qt::LeftButton);
        });
        entry(row.parent_is_main ? static_cast<QWidget*>(&m_main) : &other);
        EXPECT_EQ(kui_recorded_requests(), row.requests) << name;
        EXPECT_EQ(template_calls() - calls_before, row.template_calls) << name;
    }
    thr_drl_unload(templates);
}

TEST_F(MdbFileNewDlg, MissingMarkersParametersAndLibrariesAreInternalErrors) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EQ(mdb_new_file_categories(FIO_FILE_NEW_START_FILE_FLAG, FIO_FILE_NEW_END_FILE_FLAG),
              (std::vector<long long>{1LL << 22, 1LL << 23, 1LL << 24, 1LL << 25}));
    // Inside the dialog the internal errors are thrown; the entry's guard
    // ends the process with them.
    auto const error_of = [](auto&& fn) -> std::string {
        try {
            fn();
        } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
            return e.what();
        }
        return "";
    };
    QTreeWidgetItem parent;
    int count = 0;
    EXPECT_THAT(error_of([] { mdb_new_file_categories(FIO_FILE_NEW_START_FILE_FLAG, 1LL << 40); }),
                ::testing::HasSubstr("Can't find FIO_FILE_NEW_END_FILE_FLAG or file type out of bound"));
    EXPECT_THAT(error_of([&] { MDB_FILE_NEW_DLG::add_item(29, nullptr, &parent, false); }),
                ::testing::HasSubstr("no count parameter"));
    EXPECT_THAT(error_of([&] { MDB_FILE_NEW_DLG::add_item(29, &count, nullptr, false); }),
                ::testing::HasSubstr("no parent parameter"));
    EXPECT_EQ(parent.childCount(), 0);
    for (const char* folder : {MDB_TEST_SERVICE_WITHOUT_FUNCTION_DIR, "/nonexistent/mdb_no_library"}) {
        EXPECT_EXIT(
            {
                setenv("DD_LIBRARY_PATH", folder, 1);
                mdb_when_modal([](QDialog* d) {
                    auto* const dialog = static_cast<MDB_FILE_NEW_DLG*>(d);
                    dialog->tree()->setCurrentItem(mdb_find_item(*dialog->tree(), "Logic Analyser Session File"));
                    QTest::mouseClick(dialog->ok_button(), Qt::LeftButton);
                });
                mdb_test_entry<FILE_NEW_ENTRY>("mdb_dyn_file_new_dlg")(nullptr);
                std::exit(0);
            },
            ::testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE), "template_service")
            << folder;
    }
}

}  // namespace
