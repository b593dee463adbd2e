// The archive dialogs: the Advanced Archive Settings' lists, totals, modes
// and file list, and the Archive dialog's names, questions, requests and
// outcomes, against the archive manager's and the flow layer's recorders.
#include "sys/mdb/mdb_archive_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/kui_app.h"
#include "platform/thr/thr.h"
#include "platform/ver/ver.h"
#include "sys/mdb/mdb_msgs.h"
#include "sys/mdb/mdb_velmora_sh.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gtest/gtest.h>

#include <QTest>

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives the whole file as text. A file that cannot be opened gives an empty string, not an error,
// so a caller that cares about existence has to check it separately.
std::string mdb_read(fs::path const& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The content does not matter, just the length, from which the dialog's sizes are worked out. The
// temporary stream closes at the end of the statement, so the full size is on disk when the
// function returns.
void mdb_write(fs::path const& path, std::size_t bytes) { std::ofstream(path) << std::string(bytes, 'x'); }

// The archive manager every test starts from: a default set "Full", a set
// "Basic", the "Custom" set and a set whose subset yields nothing.
void mdb_standard_archive_contents() {
    // The order of the subsets matters to the tests: src is 0, settings 1, db 2 and none 3, the
    // indexes given to set_subset_checked and the positions in the strings of mdb_flags. "A.V"
    // repeats "a.v" in other case on purpose, to exercise the merging of names.
    afm_set_archive_contents(
        {AFM_FILE_SET("basic", "Basic", false, {"src", "settings"}),
         AFM_FILE_SET("full", "Full", true, {"src", "settings", "db"}), AFM_FILE_SET("custom_set", "Custom", false, {}),
         AFM_FILE_SET("empty", "Empty", false, {"none"})},
        {AFM_FILE_SUBSET("src", "Sources", "the design files", {"a.v", "b.v"}),
         AFM_FILE_SUBSET("settings", "Settings", "the settings files", {"sample.ksf", "A.V"}),
         AFM_FILE_SUBSET("db", "Version compatible database files", "the exported database", {}),
         AFM_FILE_SUBSET("none", "Nothing", "yields nothing", {})});
}

// Runs each test in a fresh temporary project folder that is also the current folder. The archive
// contents, captured messages, queued answers, recorded requests and settings live outside the
// fixture, so SetUp puts them into a known state and TearDown undoes what would reach other tests.
class MdbArchive : public ::testing::Test {
  public:
    void SetUp() override {
        // Kept before anything moves the process elsewhere; TearDown returns here before m_dir is
        // destroyed, so the process does not stand in a folder that is going away.
        m_old_dir = fs::current_path();
        ACF_MANAGER::get_acf_manager()->close_project();
        fs::copy_file(fs::path(MDB_TEST_SAMPLE_DIR) / "sample.ksf", m_dir / "sample.ksf");
        ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->open_project(m_dir.string(), "sample", "sample", false, true, true,
                                                                 true, true, true));
        // The two sizes cover both roundings: 3000 bytes show as 2 KB (3000 / 1024, cut off),
        // while 10 bytes are counted as a full 1024 and show as 1 KB.
        mdb_write(m_dir / "a.v", 3000);
        mdb_write(m_dir / "b.v", 10);
        fs::current_path(m_dir.path());
        mdb_standard_archive_contents();
        msg_capture_clear();
        msg_clear_question_answers();
        kui_clear_recorded_requests();
        fstr_set_flow_execute_answer(0);
        kui_set_flow_engine_answer(true);
        kui_set_main_frame_wnd(nullptr);
        cfg_clear_value("kui_use_flow_runner");
        DBMUI_MANAGER::get_dbmui_manager(0)->set_latest_snapshot(0);
    }
    void TearDown() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        fs::current_path(m_old_dir);
        cfg_clear_value("kui_use_flow_runner");
        kui_set_main_frame_wnd(nullptr);
        msg_clear_question_answers();
        fstr_set_flow_execute_answer(0);
    }

    std::string project_dir() const { return ACF_MANAGER::get_acf_manager()->get_project_path(); }
    fs::path list_path() const { return fs::path(project_dir()) / MDB_ARCHIVE_FILE_LIST_NAME; }

    FIO_TEMP_DIR m_dir{"mdb_archive"};
    fs::path m_old_dir;
};

// Reads the list's own model, not the filtering proxy over it, so names hidden by the search box
// are included.
QStringList mdb_listed(MDB_ADVANCED_ARCHIVE_DLG const& dialog) {
    QStringList names;
    for (int row = 0; row < dialog.get_file_list_model()->rowCount(); ++row)
        names << dialog.get_file_list_model()->item(row, 0)->text();
    return names;
}

// One digit per subset record, in record order: "1010" means the first and third are in the set.
// `custom` picks which of the record's two memberships is read, the custom set's or the chosen
// file set's.
std::string mdb_flags(std::vector<ARC_FILE_SUBSET> const& records, bool custom) {
    std::string flags;
    for (ARC_FILE_SUBSET const& record : records)
        flags += (custom ? record.in_custom_set : record.in_file_set) ? '1' : '0';
    return flags;
}

// The user texts of the captured messages, oldest first. Questions are captured as well as plain
// messages, so a run that asks once and then reports its outcome gives two entries.
std::vector<std::string> mdb_message_ids() {
    std::vector<std::string> texts;
    for (MSG_CAPTURED_MESSAGE const& message : msg_capture_messages()) texts.push_back(message.user_text);
    return texts;
}

TEST_F(MdbArchive, AdvancedListsTheDefaultSetWithSizesTotalsAndFlags) {
    MDB_ADVANCED_ARCHIVE_DLG dialog(mdb_shell_parent(), -1, nullptr);
    Ui_MDB_ADVANCED_ARCHIVE_DLG const& ui = dialog.get_ui();
    EXPECT_EQ(dialog.windowTitle(), "Advanced Archive Settings");
    mdb_expect_as_seen(dialog, "mdb_advanced_archive_dlg", QSize(),
                       {ui.m_file_set_combo, ui.m_subset_list, ui.m_file_list_view, dialog.get_search_box(),
                        ui.m_add_button, ui.m_remove_button, ui.m_ok_button, ui.m_cancel_button, ui.m_help_button,
                        ui.m_total_file_label, ui.m_total_file_size_in_kb_label},
                       {ui.m_subset_list, ui.m_file_list_view});
    EXPECT_EQ(ui.m_file_set_combo->currentText(), "Full");
    EXPECT_EQ(dialog.get_file_set_id(), "full");
    // A.V of the settings is a.v of the sources: listed once.
    EXPECT_EQ(mdb_listed(dialog), (QStringList{"a.v", "b.v", "sample.ksf"}));
    auto const* model = dialog.get_file_list_model();
    EXPECT_EQ(model->item(0, 1)->text(), "2");
    EXPECT_EQ(model->item(0, 0)->toolTip(), "a.v  2KB");
    EXPECT_EQ(model->item(1, 1)->text(), "1");
    // The project file's size is read from disk because the sample may change; the maximum applies
    // the same floor of 1024 bytes that b.v gets.
    std::uint64_t const ksf = std::max<std::uint64_t>(fs::file_size(m_dir / "sample.ksf"), 1024);
    std::uint64_t const total = 3000 + 1024 + ksf;
    EXPECT_EQ(dialog.get_total_size(), total);
    EXPECT_EQ(ui.m_total_file_label->text(), "Total files: 3");
    EXPECT_EQ(ui.m_total_file_size_label->text(), QString("Total size: %1 byte").arg(total));
    EXPECT_EQ(ui.m_total_file_size_in_kb_label->text(), QString("%1 KB").arg(total / 1024));
    // Membership follows the set, not the files found: db is flagged although it yields no file,
    // and "none" stays 0 because "full" does not name it.
    EXPECT_EQ(mdb_flags(dialog.get_records(), false), "1110");
    EXPECT_EQ(mdb_flags(dialog.get_records(), true), "0000");
    EXPECT_FALSE(dialog.is_custom());
    EXPECT_FALSE(ui.m_remove_button->isEnabled());
    EXPECT_EQ(ui.m_file_set_combo->count(), 4);
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), "Size (KB)");
}

// A name with letters past ASCII and a list long enough to be measured on
// other threads come out as a short plain list does: each name once
// ignoring case, in order, with its size.
TEST_F(MdbArchive, AdvancedListsLongAndAccentedListsInOrderWithSizes) {
    // Names reach the dialog as bytes in the local encoding, so the test converts them likewise.
    // The two names differ just in the case of letters past ASCII, which a comparison of plain
    // ASCII letters would take for two files.
    std::string const accented = QString::fromUtf8("\u00fcn\u00ef.v").toLocal8Bit().toStdString();
    std::string const upper = QString::fromUtf8("\u00dcN\u00cf.V").toLocal8Bit().toStdString();
    mdb_write(m_dir / accented, 5000);
    std::vector<std::string> files = {accented, "a.v", upper};
    // These files do not exist; each is still listed and counts as 1024 bytes. Their number makes
    // the list long enough for the measuring on other threads.
    for (int i = 0; i < 5000; ++i) files.push_back("missing_" + std::to_string(i) + ".v");
    files.insert(files.end(), {"A.V", "b.v"});
    afm_set_archive_contents({AFM_FILE_SET("all", "All", true, {"all"})},
                             {AFM_FILE_SUBSET("all", "All", "every file", files)});
    MDB_ADVANCED_ARCHIVE_DLG dialog(nullptr, -1, nullptr);
    auto const* model = dialog.get_file_list_model();
    // Of the 5005 names given, the upper-case accented one and "A.V" are repeats and drop out: 1
    // accented, a.v, 5000 not on disk and b.v remain.
    ASSERT_EQ(model->rowCount(), 5003);
    EXPECT_EQ(model->item(0, 0)->text(), QString::fromUtf8("\u00fcn\u00ef.v"));
    EXPECT_EQ(model->item(0, 1)->text(), "4");
    EXPECT_EQ(model->item(1, 0)->text(), "a.v");
    EXPECT_EQ(model->item(1, 1)->text(), "2");
    // Rows 0 and 1 hold the accented name and a.v, so missing_0.v is row 2 and missing_4999.v row
    // 5001. The order given must survive even when the sizes are worked out in parallel.
    EXPECT_EQ(model->item(5001, 0)->text(), "missing_4999.v");
    EXPECT_EQ(model->item(5002, 0)->text(), "b.v");
    // The accented file and a.v count with their real sizes, the 5000 absent files and the 10-byte
    // b.v with 1024 each: 5,129,024 bytes in total.
    EXPECT_EQ(dialog.get_total_size(), 5000u + 3000u + 5000u * 1024u + 1024u);
}

TEST_F(MdbArchive, AdvancedActionsGiveTheirListsModesAndFlags) {
    using ACT = std::function<void(MDB_ADVANCED_ARCHIVE_DLG&)>;
    // The returned action runs after `pick` has ended, so it captures the pointer by value; the
    // names passed are literals and outlive it.
    auto const pick = [](const char* set) {
        return [set](MDB_ADVANCED_ARCHIVE_DLG& d) {
            d.get_ui().m_file_set_combo->setCurrentIndex(d.get_ui().m_file_set_combo->findText(set));
        };
    };
    auto const uncheck_settings = [](MDB_ADVANCED_ARCHIVE_DLG& d) { d.set_subset_checked(1, false); };
    // The queued answer stands in for the file dialog and names b.v twice. Added files are not
    // merged with the list as the files of a set are, so b.v, already listed once, ends up there
    // three times.
    auto const add_twice = [](MDB_ADVANCED_ARCHIVE_DLG& d) {
        afcq_queue_file_dialog_answers({{"b.v", "b.v"}});
        d.add_button();
    };
    // Selects through the view's own model, since its indexes are the ones the selection model
    // accepts. Having a selection is what enables Remove, which is checked before it is used.
    auto const remove_first = [](MDB_ADVANCED_ARCHIVE_DLG& d) {
        QTreeView* const view = d.get_ui().m_file_list_view;
        view->selectionModel()->select(view->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        EXPECT_TRUE(d.get_ui().m_remove_button->isEnabled());
        d.remove_button();
    };
    auto const check_db = [](MDB_ADVANCED_ARCHIVE_DLG& d) { d.set_subset_checked(2, true); };
    struct ROW {
        const char* what;
        const char* start;
        ACT act;
        QStringList listed;
        std::string id;
        bool custom;
        QString combo;
        std::string file_set_flags, custom_flags;
        bool export_needed;
    };
    // The two flag strings move apart once the list is customised. Unchecking settings from "Full"
    // leaves the set's "1110" as it was and gives "1010" for the custom set, and sample.ksf leaves
    // the list. Removing a single file leaves the custom flags at "0000", as the list no longer
    // equals whole subsets. An export is needed where the db subset takes part.
    ROW const rows[] = {
        {"a named set", "Basic", nullptr, {"a.v", "b.v", "sample.ksf"}, "basic", false, "Basic", "1100", "0000", false},
        {"an empty subset", "Empty", nullptr, {}, "empty", false, "Empty", "0001", "0000", false},
        {"Custom by combo starts from the set",
         "Basic",
         pick("Custom"),
         {"a.v", "b.v", "sample.ksf"},
         "custom",
         true,
         "Custom",
         "1100",
         "1100",
         false},
        {"a check change keeps the set's others",
         "Full",
         uncheck_settings,
         {"a.v", "b.v"},
         "custom",
         true,
         "Custom",
         "1110",
         "1010",
         true},
        {"Add lists what it is given, twice too",
         "Basic",
         add_twice,
         {"a.v", "b.v", "sample.ksf", "b.v", "b.v"},
         "custom",
         true,
         "Custom",
         "1100",
         "1100",
         false},
        {"Remove keeps the custom flags",
         "Basic",
         remove_first,
         {"b.v", "sample.ksf"},
         "custom",
         true,
         "Custom",
         "1100",
         "0000",
         false},
        {"the database subset yields nothing",
         "Basic",
         check_db,
         {"a.v", "b.v", "sample.ksf"},
         "custom",
         true,
         "Custom",
         "1100",
         "1110",
         true},
    };
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.what);
        // The constructor takes an index, not a name, so a first dialog serves to look the set up
        // in the combo box and no row depends on the order of its entries.
        MDB_ADVANCED_ARCHIVE_DLG probe(nullptr, -1, nullptr);
        int const start = probe.get_ui().m_file_set_combo->findText(row.start);
        MDB_ADVANCED_ARCHIVE_DLG dialog(nullptr, start, nullptr);
        if (row.act) row.act(dialog);
        EXPECT_EQ(mdb_listed(dialog), row.listed);
        EXPECT_EQ(dialog.get_file_set_id(), row.id);
        EXPECT_EQ(dialog.is_custom(), row.custom);
        EXPECT_EQ(dialog.get_ui().m_file_set_combo->currentText(), row.combo);
        EXPECT_EQ(mdb_flags(dialog.get_records(), false), row.file_set_flags);
        EXPECT_EQ(mdb_flags(dialog.get_records(), true), row.custom_flags);
        EXPECT_EQ(dialog.is_export_needed(), row.export_needed);
        EXPECT_EQ(dialog.get_ui().m_total_file_label->text(), QString("Total files: %1").arg(row.listed.size()));
    }
}

TEST_F(MdbArchive, AdvancedRemovingLowersTheTotalAndWithoutACustomSetNoEntryIsChosen) {
    // With no "Custom" entry to select, a changed list leaves the combo box at -1, while the
    // dialog still reports the id "custom".
    afm_set_archive_contents({AFM_FILE_SET("basic", "Basic", true, {"src"})},
                             {AFM_FILE_SUBSET("src", "Sources", "the design files", {"b.v", "a.v"})});
    MDB_ADVANCED_ARCHIVE_DLG dialog(nullptr, -1, nullptr);
    // Files keep the subset's order, so b.v is row 0 and counts 1024; removing it leaves the 3000
    // of a.v.
    EXPECT_EQ(dialog.get_total_size(), 1024u + 3000u);
    dialog.show();
    // Focus is granted to widgets of the active window, and the change may need events to be
    // handled. The assertion below stops the test before the key press if the list did not get the
    // focus.
    QApplication::setActiveWindow(&dialog);
    QTreeView* const view = dialog.get_ui().m_file_list_view;
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    view->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(mdb_listed(dialog), QStringList{"a.v"});
    EXPECT_EQ(dialog.get_total_size(), 3000u);
    EXPECT_EQ(dialog.get_ui().m_file_set_combo->currentIndex(), -1);
    EXPECT_EQ(dialog.get_file_set_id(), "custom");
    EXPECT_EQ(dialog.get_current_file_set_index(), -1);
}

TEST_F(MdbArchive, AdvancedFilterMatchesAnywhereWithStarAsAnyTextAndTotalsKeepCounting) {
    afm_set_archive_contents({AFM_FILE_SET("all", "All", true, {"s"})},
                             {AFM_FILE_SUBSET("s", "S", "", {"a.v", "av", "v", "top.V", "x.txt"})});
    MDB_ADVANCED_ARCHIVE_DLG dialog(nullptr, -1, nullptr);
    struct ROW {
        const char* filter;
        QStringList shown;
    };
    // In a filter a star stands for any text and a dot for any one character, and case is ignored.
    // "*.v" therefore finds "av" (nothing, then a, then v) and "top.V", but not "v", which has no
    // character before the v.
    ROW const rows[] = {
        {"*.v", {"a.v", "av", "top.V"}},
        {"", {"a.v", "av", "v", "top.V", "x.txt"}},
        {"TXT", {"x.txt"}},
        {"zzz", {}},
    };
    for (ROW const& row : rows) {
        dialog.get_search_box()->setText(row.filter);
        QStringList shown;
        for (int r = 0; r < dialog.get_file_list_proxy()->rowCount(); ++r)
            shown << dialog.get_file_list_proxy()->index(r, 0).data().toString();
        EXPECT_EQ(shown, row.shown) << row.filter;
        // The filter hides rows from view without taking them out of the archive, so the count
        // stays at 5 even when nothing is shown.
        EXPECT_EQ(dialog.get_ui().m_total_file_label->text(), "Total files: 5") << row.filter;
    }
}

TEST_F(MdbArchive, AdvancedOkWritesEveryListedNameOneALine) {
    MDB_ADVANCED_ARCHIVE_DLG dialog(nullptr, -1, nullptr);
    // Hides every row, so that a list written from the view would come out empty; the file must
    // hold all three names regardless.
    dialog.get_search_box()->setText("zzz");
    // The old content is longer than the new, so a write that did not truncate the file would
    // leave its tail behind.
    std::ofstream(list_path()) << "an old list with more lines\nthan the new one\n\n\n";
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(mdb_read(list_path()), "a.v\nb.v\nsample.ksf\n");
}

TEST_F(MdbArchive, AdvancedOkThatCannotWriteTheWholeListRemovesItAndStaysOpen) {
    MDB_ADVANCED_ARCHIVE_DLG dialog(nullptr, -1, nullptr);
    dialog.show();
    struct rlimit old_limit {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    // Going over the size limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error, and that is the case the dialog has to handle.
    auto const old_handler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = old_limit;
    // The list is 19 bytes long (4 + 4 + 11), so at a limit of 8 the file can be created but just
    // the first two names fit: a partly written list, not a refused one.
    limit.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    dialog.accept();
    // The limit holds for the whole process, the test's own output files included, so it is lifted
    // before any check can print.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(fs::exists(list_path()));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    std::vector<std::string> const texts = mdb_message_ids();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], "Can't create or overwrite file " + list_path().string());
}

TEST_F(MdbArchive, ArchiveProposesTheVersionedNameAndFollowsTheField) {
    MDB_ARCHIVE_DLG dialog(mdb_shell_parent());
    Ui_MDB_ARCHIVE_DLG const& ui = dialog.get_ui();
    QString suffix = QString("_%1_%2").arg(ver_get_version_with_minor().c_str()).arg(ver_get_build_number().c_str());
    // Dots in the version would look like the start of an extension, so the proposed name has
    // underscores there: version 1.2 with build 7 would give sample_1_2_7.
    suffix.replace('.', '_');
    EXPECT_EQ(dialog.get_file_name_field()->text(), "sample" + suffix);
    // Both folders go through FIO_PATH with a closing slash, so that they are compared in the same
    // form.
    EXPECT_EQ(FIO_PATH(fs::current_path().string() + "/").fullpath(), FIO_PATH(project_dir() + "/").fullpath());
    EXPECT_EQ(dialog.windowTitle(), "Archive Project");
    mdb_expect_as_seen(dialog, "mdb_archive_dlg", QSize(),
                       {ui.label, dialog.get_file_name_field(), ui.m_archive_all_chk, ui.m_advaned_button,
                        ui.m_archive_button, ui.m_cancel_button, ui.m_help_button},
                       {});
    EXPECT_TRUE(ui.m_archive_button->isEnabled());
    dialog.get_file_name_field()->set_text("");
    EXPECT_FALSE(ui.m_archive_button->isEnabled());
    EXPECT_FALSE(ui.m_archive_all_chk->isEnabled());
    // The suggested name drops both the folder and the extension: "sub/next.kar" gives "next".
    dialog.get_file_name_field()->set_text("sub/next.kar");
    EXPECT_TRUE(ui.m_archive_all_chk->isEnabled());
    EXPECT_EQ(dialog.get_file_name_field()->get_suggested_file_name(), "next");
    // An archive of all revisions takes no file set, so ticking the box makes the advanced
    // settings unavailable.
    ui.m_archive_all_chk->setChecked(true);
    EXPECT_FALSE(ui.m_advaned_button->isEnabled());
}

// How a run of the Archive dialog is set up before Archive is pressed.
struct MDB_ARCHIVE_RUN {
    bool all = false;
    // Applied to the Advanced dialog, which is then accepted; none: not opened.
    std::function<void(MDB_ADVANCED_ARCHIVE_DLG&)> advanced;
    bool runner = false;
    bool frame = false;
    // Answers to the questions of the run, in the order in which they are asked.
    std::vector<int> answers;
    // Swaps in a set whose settings subset is created with an extra true argument, which brings up
    // the elaboration question.
    bool map_required = false;
};

MDB_ARCHIVE_RUN mdb_run(bool all, std::function<void(MDB_ADVANCED_ARCHIVE_DLG&)> advanced = nullptr,
                        bool runner = false, bool frame = false, std::vector<int> answers = {},
                        bool map_required = false) {
    // The fields are filled by position, and three of them are plain bools in a row of similar
    // meaning: reordering the struct would still compile but would mix up the runs.
    return MDB_ARCHIVE_RUN{all, std::move(advanced), runner, frame, std::move(answers), map_required};
}

TEST_F(MdbArchive, ArchiveBuildsTheCommandLineAndRequestOfEachChoice) {
    std::string const dir = fs::path(project_dir()).string();
    std::string const archive = FIO_PATH(dir, "a.kar").fullpath();
    std::string const list = FIO_PATH(dir, MDB_ARCHIVE_FILE_LIST_NAME).text();
    // Changes nothing, but being set it still makes the run open and accept the Advanced dialog,
    // which is how the default set "full" becomes an explicit choice.
    auto const named = [](MDB_ADVANCED_ARCHIVE_DLG&) {};
    // Starts from "Full", so settings goes off and db stays on: the command line then names src
    // and db as its subsets.
    auto const custom = [](MDB_ADVANCED_ARCHIVE_DLG& d) {
        d.set_subset_checked(1, false);
        d.set_subset_checked(2, true);
    };
    struct ROW {
        const char* what;
        MDB_ARCHIVE_RUN run;
        std::string command;
        std::vector<std::string> requests;
        std::vector<std::string> messages;
    };
    std::string const ok = "Project successfully archived.";
    // The expected lines are compared exactly, trailing blanks included. When the flow is executed
    // directly the archive's path travels in the request, so the line has no -output; the runner
    // receives nothing but the line, so there the path and the project name are appended to it.
    ROW const rows[] = {
        {"all revisions",
         mdb_run(true),
         "velmora_sh --ipc_mode --kar -all_revisions ",
         {"flow_execute archive_project " + archive + " [] [1] 0 0 3"},
         {ok}},
        {"one revision",
         mdb_run(false),
         "velmora_sh --ipc_mode --kar -revision sample",
         {"flow_execute archive_project " + archive + " [] [0,0] 0 0 3"},
         {ok}},
        {"a named set, elaboration declined",
         mdb_run(false, named, false, false, {MSG_ANSWER_NO}, true),
         "velmora_sh --ipc_mode --kar -use_file_set \"full\" -revision sample -no_discover ",
         {"flow_execute archive_project " + archive + " [full] [0,1] 0 0 3"},
         {"", ok}},
        {"a custom set, export answered yes",
         mdb_run(false, custom, false, false, {MSG_ANSWER_YES}),
         "velmora_sh --ipc_mode --kar -use_file_set \"custom\" -input \"" + list +
             "\" -use_file_subset \"src\" -use_file_subset \"db\" -revision sample -export ",
         {"flow_execute archive_project " + archive + " [custom," + list + ",src,db] [0,0,1] 0 0 3"},
         {"", ok}},
        {"all revisions drop the advanced choice",
         mdb_run(true, custom),
         "velmora_sh --ipc_mode --kar -all_revisions ",
         {"flow_execute archive_project " + archive + " [] [1] 0 0 3"},
         {ok}},
        {"the runner with a frame",
         mdb_run(false, nullptr, true, true),
         "velmora_sh --ipc_mode --kar -revision sample -output \"" + archive + "\" sample",
         {"run_flow_engine no_done_status flow_definition:no_done_status parameters:flow_command=velmora_sh "
          "--ipc_mode --kar -revision sample -output \"" +
          archive + "\" sample 0"},
         {ok}},
        {"the runner without a frame", mdb_run(false, nullptr, true, false), "", {}, {MDB_ARCHIVE_FAILED}},
    };
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.what);
        // Put back for each row, because the elaboration row replaces the contents with its own.
        mdb_standard_archive_contents();
        if (row.run.map_required)
            afm_set_archive_contents({AFM_FILE_SET("full", "Full", true, {"src", "settings"})},
                                     {AFM_FILE_SUBSET("src", "Sources", "", {"a.v"}),
                                      AFM_FILE_SUBSET("settings", "Settings", "", {"b.v"}, true)});
        msg_capture_clear();
        kui_clear_recorded_requests();
        msg_queue_question_answers(row.run.answers);
        cfg_set_value("kui_use_flow_runner", row.run.runner ? "on" : "off");
        KUI_MAIN_FRAME_WND frame("sample");
        kui_set_main_frame_wnd(row.run.frame ? &frame : nullptr);
        MDB_ARCHIVE_DLG dialog(nullptr);
        if (row.run.advanced) {
            auto const act = row.run.advanced;
            // Registered before the button is pressed: the Advanced dialog is modal, so the call
            // below returns after the dialog has been closed, and the action has to be waiting for
            // it. It holds its own copy of `act` for that later run.
            mdb_when_modal([act](QDialog* d) {
                auto* const advanced = static_cast<MDB_ADVANCED_ARCHIVE_DLG*>(d);
                act(*advanced);
                advanced->accept();
            });
            dialog.advanced_button_clicked();
            EXPECT_TRUE(fs::exists(list));
        }
        // Ticked after the Advanced dialog was accepted, so that the row with both has a custom
        // choice to drop: its command line must carry no file set.
        dialog.get_ui().m_archive_all_chk->setChecked(row.run.all);
        dialog.get_file_name_field()->set_text("a");
        dialog.archive_button_clicked();
        // `frame` is local to this round of the loop, so the global pointer is cleared before the
        // frame goes out of scope.
        kui_set_main_frame_wnd(nullptr);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.get_command_line(), row.command);
        std::vector<std::string> requests = kui_recorded_requests();
        // Requests of the file dialogs are not part of the run; the prefix test removes them,
        // leaving what was asked of the flow layer.
        std::erase_if(requests, [](std::string const& r) { return r.rfind("file_dialog", 0) == 0; });
        EXPECT_EQ(requests, row.requests);
        std::vector<std::string> texts = mdb_message_ids();
        // The number of messages and the last one are compared. The empty texts in the rows hold
        // the place of a question whose wording is not checked.
        ASSERT_EQ(texts.size(), row.messages.size());
        EXPECT_EQ(texts.back(), row.messages.back());
        // The list file that the Advanced dialog wrote is gone after the run, whether the choice
        // was used, dropped or the run failed.
        EXPECT_FALSE(fs::exists(list));
        EXPECT_EQ(dialog.get_file_name_field()->text().toStdString(), archive);
    }
}

TEST_F(MdbArchive, ArchiveSettlesTheExtensionAndAsksBeforeOverwriting) {
    struct ROW {
        const char* typed;
        const char* archive;
    };
    // Just an exact lower-case ".kar" counts as the extension. Anything else, even ".KAR", is
    // taken as part of the name and gets ".kar" appended.
    ROW const rows[] = {{"a.zip", "a.zip.kar"}, {"a.KAR", "a.KAR.kar"}, {"a.kar", "a.kar"}};
    for (ROW const& row : rows) {
        MDB_ARCHIVE_DLG dialog(nullptr);
        dialog.get_file_name_field()->set_text(row.typed);
        kui_clear_recorded_requests();
        dialog.archive_button_clicked();
        EXPECT_EQ(dialog.get_file_name_field()->text().toStdString(), FIO_PATH(project_dir(), row.archive).fullpath());
    }
    std::ofstream(m_dir / "old.kar") << "old";
    MDB_ARCHIVE_DLG dialog(nullptr);
    dialog.show();
    dialog.get_file_name_field()->set_text("old");
    msg_capture_clear();
    kui_clear_recorded_requests();
    // Declining to overwrite must leave all as it was: the dialog open, the old file untouched, no
    // run requested, and the name selected so that typing replaces it.
    msg_queue_question_answers({MSG_ANSWER_NO});
    dialog.archive_button_clicked();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(mdb_read(m_dir / "old.kar"), "old");
    EXPECT_TRUE(kui_recorded_requests().empty());
    EXPECT_EQ(mdb_message_ids().size(), 1u);
    EXPECT_TRUE(dialog.get_file_name_field()->dir_line_edit->hasSelectedText());
}

TEST_F(MdbArchive, ArchiveOutcomeTellsSuccessPartialAndNoArchive) {
    struct ROW {
        int answer;
        bool writes;
        const char* text;
    };
    // A run that answers 0 is a success without a look at the file. A failing run is told apart by
    // the archive: present means partial, absent means failed.
    ROW const rows[] = {
        {0, false, MDB_ARCHIVE_SUCCEEDED}, {1, true, MDB_ARCHIVE_PARTIAL}, {1, false, MDB_ARCHIVE_FAILED}};
    for (ROW const& row : rows) {
        // Written by hand, as no Advanced dialog is opened here: the file must be removed after
        // the run even so.
        std::ofstream(list_path()) << "a.v\n";
        // An earlier archive of the same name is agreed to be overwritten. It has to be gone
        // before the run is judged; otherwise the last row would find it and report a partial
        // archive instead of a failure.
        std::ofstream(m_dir / "a.kar") << "an earlier archive";
        fstr_set_flow_execute_answer(row.answer, row.writes);
        msg_capture_clear();
        msg_queue_question_answers({MSG_ANSWER_YES});
        MDB_ARCHIVE_DLG dialog(nullptr);
        dialog.get_file_name_field()->set_text("a.kar");
        dialog.archive_button_clicked();
        std::vector<std::string> const texts = mdb_message_ids();
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[1], row.text);
        EXPECT_FALSE(fs::exists(list_path()));
        EXPECT_EQ(fs::exists(m_dir / "a.kar"), row.writes);
    }
}

TEST(MdbVelmoraSh, EveryValueComesBackFromTheSplittingAsTheWordMeant) {
    // Covers the characters that split or end a word: blank, tab, quote and backslash, also as the
    // last character and mixed. "plain" goes through bare() unquoted, the others get quotes.
    std::vector<std::string> const values = {"plain", "with blank", "quote\"inside", "back\\slash",
                                             "end\\", "\"",         "tab\there",     "both \\\" mixed"};
    for (std::string const& value : values) {
        MDB_VELMORA_SH_COMMAND line("/opt/my tools/velmora_sh");
        line.text(" -revision ").bare(value).text(" -output ").quoted(value).text(" ").bare(value);
        // Splits with the routine that thr_process_create reads lines by, so writer and reader are
        // tested against each other. The program's path holds a blank and must still come back as
        // the first word.
        std::vector<std::string> const words = thr_process_split_command_line(line.str());
        EXPECT_EQ(words,
                  (std::vector<std::string>{"/opt/my tools/velmora_sh", "-revision", value, "-output", value, value}))
            << line.str();
    }
    MDB_VELMORA_SH_COMMAND plain("velmora_sh");
    plain.text(" --kar -revision ").bare("top").text(" -output ").quoted("/p/a.kar").text(" ").bare("top");
    // A revision or project name without special characters stays unquoted, while a value given to
    // quoted() gets its quotes even when it would not need them.
    EXPECT_EQ(plain.str(), "velmora_sh --kar -revision top -output \"/p/a.kar\" top");
}

}  // namespace
