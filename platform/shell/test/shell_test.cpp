// The shell's widgets and services, offscreen.
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/shell/afcq_dialog.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/cfgq_registry_key.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/ntfq_notify.h"
#include "platform/shell/test/afcq_picture.h"
#include "platform/thr/thr.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <filesystem>

namespace {

// Drives the shell's widgets, stored settings, application objects and notices through their
// public calls, and checks what they hold, what they emit and what they record. The request record
// is shared by the tests, so a test that compares it clears it first; the result here is
// everything recorded since then. Queued chooser answers, the settings folder and the application
// and flow engine switches also outlive a single statement or object, so each test that changes
// them puts them back. The last test lays the widgets out in one dialog and saves its picture.
std::vector<std::string> requests_since_clear() { return kui_recorded_requests(); }

TEST(AfcqLineEditBrowseButton, BrowsesThroughTheChooserOrHandsTheClickToItsOwner) {
    kui_clear_recorded_requests();
    AFCQ_LINE_EDIT_BROWSE_BUTTON browse;
    browse.set_name_filters({afcq_create_filter("Archives", {"kar"})});
    browse.set_suggested_file_name("top.kar");
    QSignalSpy clicked(&browse, &AFCQ_LINE_EDIT_BROWSE_BUTTON::browse_clicked_signal);

    // Each inner list answers one chooser: the first click gets a path, the second an empty list,
    // which counts as a cancel. The third click finds the queue used up.
    afcq_queue_file_dialog_answers({{"/work/a b/top.kar"}, {}});
    browse.browse_button()->click();
    EXPECT_EQ(browse.text(), "/work/a b/top.kar");
    browse.browse_button()->click();  // cancelled: the text stays
    EXPECT_EQ(browse.text(), "/work/a b/top.kar");
    browse.browse_button()->click();  // nothing queued: cancelled, never blocks
    // The signal comes with every click, whether or not a file was chosen, so three clicks count
    // three.
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_EQ(requests_since_clear(), std::vector<std::string>(3, "file_dialog Browse"));

    // From here the click is only announced: the signal count goes from 3 to 4, while the text and
    // the number of recorded choosers stay as they were.
    browse.set_owner_browses(true);
    afcq_queue_file_dialog_answers({{"/other.kar"}});
    browse.browse_button()->click();
    EXPECT_EQ(clicked.count(), 4);
    EXPECT_EQ(browse.text(), "/work/a b/top.kar");
    EXPECT_EQ(requests_since_clear().size(), 3u);  // no chooser
    // The answer "/other.kar" was never taken. Emptying the queue keeps it from reaching a chooser
    // opened by a later test.
    afcq_queue_file_dialog_answers({});
}

TEST(AfcqLineEditBrowseButton, TheCompleterListsTheTypedFolderAndOnlyFoldersInDirectoryMode) {
    FIO_TEMP_DIR dir("afcq_completer_test");
    std::filesystem::create_directory(dir / "sub");
    dir.write("b.kar", "");
    AFCQ_LINE_EDIT_BROWSE_BUTTON browse;
    // The closing slash matters: it makes the text name the folder whose content is listed, not an
    // entry still being typed.
    QString const folder = QString::fromStdString(dir.string()) + "/";
    // Asks the completer for its model on each call, so the list is right even if the widget has
    // put in another model since the last edit.
    auto completions = [&] {
        QStringList list;
        QAbstractItemModel* model = browse.completer()->model();
        for (int row = 0; row < model->rowCount(); ++row) list << model->index(row, 0).data().toString();
        return list;
    };
    // The signal is emitted by hand because QLineEdit sends textEdited only for edits by the user,
    // not for setText.
    emit browse.dir_line_edit->textEdited(folder);
    // Entries carry the typed folder in front, and folders end with a slash. The comparison also
    // fixes the order: "b.kar" before "sub/".
    EXPECT_EQ(completions(), (QStringList{folder + "b.kar", folder + "sub/"}));
    browse.set_file_mode(QFileDialog::Directory);
    emit browse.dir_line_edit->textEdited(folder);
    EXPECT_EQ(completions(), QStringList{folder + "sub/"});
    // A folder that does not exist must empty the list, not leave the entries of the previous
    // folder in it.
    emit browse.dir_line_edit->textEdited(folder + "missing/");
    EXPECT_TRUE(completions().isEmpty());
}

TEST(AfcqWidgets, TheTreeModelWalksEveryRowInDisplayOrderWithItsLevel) {
    AFCQ_TREE_MODEL model;
    auto* a = new QStandardItem("a");
    auto* a1 = new QStandardItem("a1");
    a1->appendRow(new QStandardItem("a1x"));
    a->appendRow(a1);
    a->appendRow(new QStandardItem("a2"));
    model.appendRow(a);
    model.appendRow(new QStandardItem("b"));
    std::vector<std::pair<std::string, int>> walk;
    // An invalid index starts the walk and an invalid result ends it. Children come before the
    // next sibling, so after "a1x" the walk climbs two steps to find "a2".
    for (QModelIndex at = model.get_next(QModelIndex()); at.isValid(); at = model.get_next(at))
        walk.emplace_back(at.data().toString().toStdString(), model.get_level(at));
    EXPECT_EQ(walk, (std::vector<std::pair<std::string, int>>{{"a", 0}, {"a1", 1}, {"a1x", 2}, {"a2", 1}, {"b", 0}}));
    // The invalid index stands for the root above the top rows, hence one less than their level 0.
    EXPECT_EQ(model.get_level(QModelIndex()), -1);

    // Declared after the model, so the view is destroyed first and never outlives the model it
    // shows.
    AFCQ_TREE_VIEW view;
    view.setModel(&model);
    // Each row gives the style asked for, the style the view then reports, and the look expected.
    // Style 7 is not a known one and falls back to 0, with the look of style 0.
    struct STYLE {
        int style, kept;
        bool alternating, decorated, header;
    } const styles[] = {
        {0, 0, false, true, true}, {1, 1, true, true, true}, {2, 2, false, false, false}, {7, 0, false, true, true}};
    for (STYLE const& s : styles) {
        view.set_style(s.style);
        EXPECT_EQ(view.get_style(), s.kept) << s.style;
        EXPECT_EQ(view.alternatingRowColors(), s.alternating) << s.style;
        EXPECT_EQ(view.rootIsDecorated(), s.decorated) << s.style;
        EXPECT_EQ(!view.header()->isHidden(), s.header) << s.style;
    }
}

TEST(AfcqUtil, FiltersIconsConnectionsAndTheWaitCursor) {
    // An extension may come bare, with a dot or with "*."; all three end up as "*.ext". An empty
    // list of types matches every file.
    struct FILTER {
        const char* label;
        QStringList types;
        const char* filter;
    } const filters[] = {{"Project files", {"kpf", "*.kar", ".txt"}, "Project files (*.kpf *.kar *.txt)"},
                         {"All files", {}, "All files (*)"}};
    for (FILTER const& f : filters) EXPECT_EQ(afcq_create_filter(f.label, f.types), f.filter);

    // QIcon has no comparison of its own, so icons are compared as images drawn at one fixed size.
    auto picture = [](QIcon const& icon) { return icon.pixmap(16, 16).toImage(); };
    std::vector<QImage> seen;
    // Each icon is compared with all those before it, so the seven numbers are checked pairwise.
    // Negative and very large numbers must give a distinct and repeatable icon as well.
    for (int number : {0, 1, 2, 468, 469, -1, 1 << 30}) {
        QImage const image = picture(afcq_get_icon(number));
        for (QImage const& other : seen) EXPECT_NE(image, other) << number;
        EXPECT_EQ(image, picture(afcq_get_icon(number))) << number;
        seen.push_back(image);
    }
    // Pictures: one per number, 48 by 48, the same on each call.
    EXPECT_EQ(afcq_get_picture(21).size(), QSize(48, 48));
    EXPECT_EQ(afcq_get_picture(21).toImage(), afcq_get_picture(21).toImage());
    EXPECT_NE(afcq_get_picture(21).toImage(), afcq_get_picture(22).toImage());
    // Neither case nor a leading dot changes the file type, and types without an icon of their own
    // share one.
    EXPECT_EQ(picture(afcq_get_file_type_icon("KAR")), picture(afcq_get_file_type_icon(".kar")));
    EXPECT_NE(picture(afcq_get_file_type_icon("kar")), picture(afcq_get_file_type_icon("ksf")));
    EXPECT_EQ(picture(afcq_get_file_type_icon("unknown")), picture(afcq_get_file_type_icon("other")));

    QCheckBox box;
    QSignalSpy spy(&box, &QCheckBox::toggled);
    // The box disables itself: toggled(true) arrives as setDisabled(true), which shows that the
    // argument is passed on.
    afcq_safe_connect(&box, SIGNAL(toggled(bool)), &box, SLOT(setDisabled(bool)));
    box.setChecked(true);
    EXPECT_FALSE(box.isEnabled());
    // A plain QObject::connect would only warn and return an invalid connection for an unknown
    // signal; this one throws.
    EXPECT_THROW(afcq_safe_connect(&box, SIGNAL(no_such_signal()), &box, SLOT(hide())), MSG_INTERNAL_ERROR_EXCEPTION);

    {
        AFCQ_WAIT_CURSOR wait;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        // Ending early takes the cursor off at once, although the object lives on to the end of
        // the block.
        wait.end();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }  // ended once only: nothing else is restored
    { AFCQ_WAIT_CURSOR wait; }
    // Here nobody called end, so the destructor alone had to take the cursor off.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(AfcqWidgets, TheHelpButtonShowsItsTopicThroughTheHelpLibrary) {
    AFCQ_CHECKBOX_WITH_HELP box("Include defaults", "topic_defaults");
    EXPECT_FALSE(box.help_button()->isHidden());  // help icons are on by default
    QSignalSpy toggled(&box, &AFCQ_CHECKBOX_WITH_HELP::toggled);
    box.check_box()->click();
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(toggled.count(), 1);

    THR_DRL_LIBRARY* help = thr_drl_load("help_service");
    ASSERT_NE(help, nullptr) << thr_drl_get_error();
    auto const count = reinterpret_cast<int (*)()>(thr_drl_find_function(help, "help_service_topic_count"));
    auto const topic = reinterpret_cast<const char* (*)(int)>(thr_drl_find_function(help, "help_service_topic"));
    // Checked before the first call, because calling through a null pointer would crash the whole
    // test run instead of failing this test.
    ASSERT_TRUE(count != nullptr && topic != nullptr);
    // The library may have counted topics already, so only the difference counts. Records are
    // numbered from 0, so if 2 were there before, the new one has index 2.
    int const before = count();
    box.help_button()->click();
    ASSERT_EQ(count(), before + 1);
    EXPECT_STREQ(topic(before), "topic_defaults");
    // Comes last, since both function pointers and the returned text belong to the library.
    thr_drl_unload(help);
}

TEST(KuiApp, TheApplicationFrameFlowRunnerAndProjectUiManagerRecordWhatTheyAreAsked) {
    kui_clear_recorded_requests();
    ASSERT_NE(kui_get_app(), nullptr);
    kui_get_app()->start_flow(12, "arg", true, false, true);
    kui_set_app_available(false);
    EXPECT_EQ(kui_get_app(), nullptr);
    kui_set_app_available(true);

    // Holds only if no earlier test has left a frame registered.
    EXPECT_EQ(kui_get_main_frame_wnd(), nullptr);
    {
        KUI_MAIN_FRAME_WND frame("top.v");
        // Creating a frame does not make it the main one; it has to be registered, whereas its
        // destruction at the end of the block unregisters it.
        kui_set_main_frame_wnd(&frame);
        ASSERT_EQ(kui_get_main_frame_wnd(), &frame);
        EXPECT_EQ(frame.get_file_name(), "top.v");
        frame.add_tool_bar(new AFCQ_TOOL_BAR("Project", &frame));
        ASSERT_EQ(frame.get_tool_bars().size(), 1u);
        EXPECT_EQ(frame.get_tool_bars()[0]->get_name(), "Project");
        frame.start_flow(33, "", true, false, true);
        KUI_PROCESSING_MENU* menu = frame.get_processing_menu();
        QStringList const names{"parameters:flow_command"}, values{"sh --ipc_mode -t x"};
        EXPECT_TRUE(menu->run_flow_engine("", "no_done_status", "def", "", names, values, false));
        // Changes the answer only: the refused run is recorded just like the accepted one, which
        // is why the same line is expected twice below.
        kui_set_flow_engine_answer(false);
        EXPECT_FALSE(menu->run_flow_engine("", "no_done_status", "def", "", names, values, false));
        kui_set_flow_engine_answer(true);
        menu->emit_run_flow_engine_signal("", "clean", "def", "", {}, {}, true);
    }
    EXPECT_EQ(kui_get_main_frame_wnd(), nullptr);  // a frame that goes is forgotten

    FIO_TEMP_DIR dir("kui_prj_test");
    // The project name and the active revision differ on purpose, so that mixing up the two
    // getters would show.
    dir.write("proj.kpf", "KPF_VERSION=1\nREVISION=proj\nREVISION=r2\nACTIVE_REVISION=r2\n");
    dir.write("r2.ksf", "FAMILY=Jadeon\n");
    KUI_PRJ_UI_MGR* prj = KUI_PRJ_UI_MGR::get_prj_ui_mgr();
    // The project manager is shared, so a project left open elsewhere must not count here. This
    // call is itself recorded, as the first "close_project" below.
    prj->close_project();
    EXPECT_FALSE(prj->project_is_open());
    ASSERT_TRUE(prj->open_project(QString::fromStdString(dir.at("proj.kpf")), "", ""));
    EXPECT_TRUE(prj->project_is_open());
    EXPECT_EQ(prj->get_project_name(), "proj");
    EXPECT_EQ(prj->get_current_revision(), "r2");
    EXPECT_EQ(prj->get_project_dir().toStdString(), dir.string());
    prj->close_project();
    // Flags are recorded as 1 or 0. An empty argument leaves a gap in "start_flow 33  1 0 1", but
    // is left out of the flow engine's lines.
    EXPECT_EQ(
        requests_since_clear(),
        (std::vector<std::string>{"app_start_flow 12 arg 1 0 1", "start_flow 33  1 0 1",
                                  "run_flow_engine no_done_status def parameters:flow_command=sh --ipc_mode -t x 0",
                                  "run_flow_engine no_done_status def parameters:flow_command=sh --ipc_mode -t x 0",
                                  "emit_run_flow_engine clean def 1", "close_project",
                                  "open_project " + dir.at("proj.kpf") + " ", "close_project"}));
}

TEST(CfgqRegistryKey, ValuesAreStoredPerKeyInTheChosenFolder) {
    FIO_TEMP_DIR dir("cfgq_test");
    // Set before any key is used, so that the values go to this test's own folder and not to the
    // user's settings.
    cfgq_set_registry_folder(QString::fromStdString(dir.string()));
    CFGQ_REGISTRY_KEY tcl(12), bars(31);
    EXPECT_EQ(tcl.get_value("file", "default.tcl").toString(), "default.tcl");
    EXPECT_TRUE(tcl.set_value("file", "out/a b.tcl"));
    EXPECT_TRUE(bars.set_value("file", 3));
    // Read through new key objects, which shows that the value comes from the store and not from
    // the object that set it. Keys 12 and 31 use the same name "file" without disturbing each
    // other.
    EXPECT_EQ(CFGQ_REGISTRY_KEY(12).get_value("file", "").toString(), "out/a b.tcl");
    EXPECT_EQ(CFGQ_REGISTRY_KEY(31).get_value("file", 0).toInt(), 3);
    // A child key keeps its values apart from its parent's and its siblings'.
    CFGQ_REGISTRY_KEY child(tcl, "child"), grandchild(child, "deeper");
    EXPECT_EQ(grandchild.get_child_path(), "child/deeper");
    EXPECT_EQ(child.get_value("file", "none").toString(), "none");
    EXPECT_TRUE(child.set_value("file", "c.tcl"));
    EXPECT_TRUE(grandchild.set_value("file", "g.tcl"));
    // A child is found again by its parent's number and its own name; the same child name under
    // key 31 has no value.
    EXPECT_EQ(CFGQ_REGISTRY_KEY(CFGQ_REGISTRY_KEY(12), "child").get_value("file", "").toString(), "c.tcl");
    EXPECT_EQ(CFGQ_REGISTRY_KEY(CFGQ_REGISTRY_KEY(31), "child").get_value("file", "none").toString(), "none");
    EXPECT_EQ(tcl.get_value("file", "").toString(), "out/a b.tcl");
    EXPECT_EQ(grandchild.get_value("file", "").toString(), "g.tcl");
    EXPECT_TRUE(std::filesystem::exists(dir / "shell_settings.ini"));
    // The folder setting would otherwise stay in force for the tests that follow.
    cfgq_set_registry_folder("");
}

TEST(AfcqTreeView, ColumnVisibilityComesFromTheStoredSettings) {
    FIO_TEMP_DIR dir("afcq_tree_view_test");
    cfgq_set_registry_folder(QString::fromStdString(dir.string()));
    QStandardItemModel model(0, 4);
    AFCQ_TREE_VIEW view;
    view.setModel(&model);
    // Hidden by hand as a marker: it stays hidden as long as loading changes nothing, and
    // reappears once a stored list is applied.
    view.setColumnHidden(0, true);
    view.load_column_visibility_from_registry();  // no name: nothing changes
    EXPECT_TRUE(view.isColumnHidden(0));
    view.setObjectName("rev_view");
    view.load_column_visibility_from_registry();  // nothing stored: nothing changes
    EXPECT_TRUE(view.isColumnHidden(0));
    // The view's object name is part of the value's name. Spaces around numbers are ignored, and
    // "x" and the empty last entry are skipped, so 1 and 3 remain.
    ASSERT_TRUE(CFGQ_REGISTRY_KEY(CFGQ_TREE_VIEW_SUB_KEY).set_value("rev_view hidden columns", "1, 3,x,"));
    view.load_column_visibility_from_registry();
    // The stored list replaces the hidden columns rather than adding to them. Had "x" been read as
    // 0, this column would still be hidden.
    EXPECT_FALSE(view.isColumnHidden(0));
    EXPECT_TRUE(view.isColumnHidden(1));
    EXPECT_FALSE(view.isColumnHidden(2));
    EXPECT_TRUE(view.isColumnHidden(3));
    cfgq_set_registry_folder("");

    kui_clear_recorded_requests();
    ntfq_broadcast_notify(NTFQ_MSG_ACF_ASSIGNMENTS_CHANGED, 0);
    // The notice goes into the record as its number, so the line is "ntfq_broadcast_notify 3 0".
    EXPECT_EQ(
        kui_recorded_requests(),
        std::vector<std::string>{"ntfq_broadcast_notify " + std::to_string(NTFQ_MSG_ACF_ASSIGNMENTS_CHANGED) + " 0"});
}

// A dialog built of the shell's widgets, as a user sees it.
TEST(AfcqPicture, ADialogOfTheShellWidgetsShowsEveryControlInside) {
    // The only object here on the stack: the widgets and the model get it as parent and are
    // deleted with it.
    AFCQ_DIALOG dialog;
    dialog.setWindowTitle("Shell widgets");
    auto* layout = new QVBoxLayout(&dialog);
    auto* bar = new AFCQ_TOOL_BAR("Tools", &dialog);
    bar->addAction(afcq_get_icon(468), "Open");
    bar->addAction(afcq_get_icon(469), "Save");
    auto* label = new QLabel("File name:", &dialog);
    auto* browse = new AFCQ_LINE_EDIT_BROWSE_BUTTON(&dialog);
    browse->set_text("/work/project/top.kar");
    auto* help = new AFCQ_CHECKBOX_WITH_HELP("Include default assignments", "topic", &dialog);
    auto* model = new AFCQ_TREE_MODEL(&dialog);
    model->setHorizontalHeaderLabels({"Files"});
    auto* files = new QStandardItem(afcq_get_file_type_icon("ksf"), "top.ksf");
    files->appendRow(new QStandardItem(afcq_get_file_type_icon("v"), "top.v"));
    model->appendRow(files);
    auto* tree = new AFCQ_TREE_VIEW(&dialog);
    tree->setModel(model);
    tree->set_style(AFCQ_TREE_VIEW::ALTERNATING);
    // Without this the row "top.v" would stay folded under "top.ksf" and be missing from the
    // picture.
    tree->expandAll();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    // The list type is spelled out because the pointers have different types, from which no common
    // one can be deduced.
    for (QWidget* w : std::initializer_list<QWidget*>{bar, label, browse, help, tree, buttons}) layout->addWidget(w);
    dialog.resize(420, 320);
    // Names the inner parts of the combined widgets, so that a line edit or button pushed outside
    // the dialog fails by itself.
    std::vector<QWidget const*> const controls{bar,
                                               label,
                                               browse->dir_line_edit,
                                               browse->browse_button(),
                                               help->check_box(),
                                               help->help_button(),
                                               tree,
                                               buttons->button(QDialogButtonBox::Ok),
                                               buttons->button(QDialogButtonBox::Cancel)};
    std::string const path = afcq_expect_picture(dialog, "afcq_shell_widgets", controls, AFCQ_TEST_PICTURE_DIR);
    EXPECT_FALSE(path.empty());
}

}  // namespace
