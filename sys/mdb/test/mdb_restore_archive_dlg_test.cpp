// The Restore Archived Project dialog: its proposals, the archive's
// normalisation, the write-protection question and the folder walk that
// answers it, the command lines and requests, the info file's project
// file, and the entry's answer.
#include "sys/mdb/mdb_restore_archive_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_project_file.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/fio_path.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/afm_archive_manager.h"
#include "platform/shell/kui_app.h"
#include "sys/mdb/mdb_kar_info.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lists the texts of the captured messages in their order, questions included, so a size of 1 can
// mean a question and no failure after it.
std::vector<std::string> mdb_texts() {
    std::vector<std::string> texts;
    for (MSG_CAPTURED_MESSAGE const& message : msg_capture_messages()) texts.push_back(message.user_text);
    return texts;
}

// Uses lstat, so a link reports itself and not its target. The mask drops the file type and keeps
// the permission bits; a file that can't be read about gives 0, which matches none of the expected
// modes.
unsigned mdb_mode(fs::path const& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? unsigned(st.st_mode & 07777) : 0u;
}

// Runs each test in a temporary folder with the sample project open, and puts the process-wide
// answers, settings and recorded requests back to a known state, in which a restore succeeds.
class MdbRestore : public ::testing::Test {
  public:
    void SetUp() override {
        m_old_dir = fs::current_path();
        // Bare archive names and relative destinations resolve against the current folder, so
        // tests can expect full paths below m_dir.
        fs::current_path(m_dir.path());
        ACF_MANAGER::get_acf_manager()->close_project();
        fs::create_directories(m_dir / "proj");
        fs::copy_file(fs::path(MDB_TEST_SAMPLE_DIR) / "sample.ksf", m_dir / "proj" / "sample.ksf");
        ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->open_project((m_dir / "proj").string(), "sample", "sample", false,
                                                                 true, true, true, true, true));
        msg_capture_clear();
        msg_clear_question_answers();
        kui_clear_recorded_requests();
        // 0 is the answer for success here; a test that wants the in-process restore to fail sets
        // 1.
        fstr_set_flow_execute_answer(0);
        kui_set_flow_engine_answer(true);
        cfg_clear_value("kui_use_flow_runner");
    }
    void TearDown() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        fs::current_path(m_old_dir);
        cfg_clear_value("kui_use_flow_runner");
        // The registered frame is a local variable of the test body and no longer exists at this
        // point, so the pointer must not stay behind for the next test.
        kui_set_main_frame_wnd(nullptr);
        msg_clear_question_answers();
        fstr_set_flow_execute_answer(0);
    }

    // A restored project in `folder`: its settings file and project file.
    void restored_project(fs::path const& folder, std::string const& name) {
        fs::create_directories(folder);
        // Overwriting lets a test write the same project again. The settings are those of the
        // sample whatever the name.
        fs::copy_file(fs::path(MDB_TEST_SAMPLE_DIR) / "sample.ksf", folder / (name + ".ksf"),
                      fs::copy_options::overwrite_existing);
        std::string error;
        // A failing ASSERT returns from this helper alone; the calling test records the failure
        // and goes on.
        ASSERT_TRUE(acf_write_project_file((folder / (name + ".kpf")).string(), ACF_PROJECT_FILE{{name}, name}, error))
            << error;
    }

    FIO_TEMP_DIR m_dir{"mdb_restore"};
    fs::path m_old_dir;
};

TEST_F(MdbRestore, ProposesTheArchiveAndItsDestination) {
    fs::path const proj = m_dir / "proj";
    {
        MDB_RESTORE_ARCHIVE_DLG dialog(nullptr, "");
        EXPECT_TRUE(dialog.get_archive_edit()->text().isEmpty());
        EXPECT_TRUE(dialog.get_dest_text().isEmpty());
        EXPECT_FALSE(dialog.get_ui().m_ok_button->isEnabled());
    }
    // z.kar is written first, yet b.kar is proposed below: the choice goes by name, not by age.
    std::ofstream(proj / "z.kar") << "z";
    std::ofstream(proj / "b.kar") << "b";
    {
        MDB_RESTORE_ARCHIVE_DLG dialog(nullptr, "");
        EXPECT_EQ(dialog.get_archive_edit()->text().toStdString(), (proj / "b.kar").string());
        EXPECT_EQ(dialog.get_dest_text().toStdString(), (proj / "b_restored").string());
    }
    // An archive named like the open project is preferred, although b.kar sorts before it.
    std::ofstream(proj / "sample.kar") << "own";
    MDB_RESTORE_ARCHIVE_DLG dialog(mdb_shell_parent(), "");
    Ui_MDB_RESTORE_ARCHIVE_DLG const& ui = dialog.get_ui();
    EXPECT_EQ(dialog.windowTitle(), "Restore Archived Project");
    mdb_expect_as_seen(dialog, "mdb_restore_archive_dlg", QSize(),
                       {ui.label, dialog.get_archive_edit(), ui.label_2, dialog.get_destination_edit(),
                        ui.m_overwrite_check, ui.m_ok_button, ui.m_cancel_button, ui.m_help_button},
                       {});
    EXPECT_EQ(dialog.get_archive_edit()->text().toStdString(), (proj / "sample.kar").string());
    EXPECT_EQ(dialog.get_dest_text().toStdString(), (proj / "sample_restored").string());
    EXPECT_TRUE(ui.m_ok_button->isEnabled());
    EXPECT_FALSE(ui.m_overwrite_check->isChecked());
    // A new archive replaces even a destination that was set by hand: "/elsewhere" gives way to
    // "/arch/other_restored".
    dialog.get_destination_edit()->set_text("/elsewhere");
    dialog.set_archive_text("/arch/other.kar");
    EXPECT_EQ(dialog.get_dest_text(), "/arch/other_restored");
    // OK needs both fields. Here the archive is still set and the empty destination alone disables
    // the button.
    dialog.get_destination_edit()->set_text("");
    EXPECT_FALSE(ui.m_ok_button->isEnabled());
    dialog.set_archive_text("");
    EXPECT_TRUE(dialog.get_dest_text().isEmpty());
    EXPECT_FALSE(ui.m_ok_button->isEnabled());
}

TEST_F(MdbRestore, AMissingArchiveIsNamedInFullAndKeepsTheDialogOpen) {
    MDB_RESTORE_ARCHIVE_DLG dialog(nullptr, "backup");
    dialog.show();
    dialog.accept();
    // The dialog completes "backup" with the current folder and ".kar". It writes the result back
    // into the field, so message and field name the same file, and selects it for correction.
    std::string const full = (m_dir / "backup.kar").string();
    EXPECT_EQ(mdb_texts(), std::vector<std::string>{"Cannot find the file " + full});
    EXPECT_EQ(dialog.get_archive_edit()->text().toStdString(), full);
    EXPECT_TRUE(dialog.get_archive_edit()->dir_line_edit->hasSelectedText());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(kui_recorded_requests().empty());
}

TEST_F(MdbRestore, AsksAboutAWriteProtectedDestinationOnlyWhenItListsNoWritableDottedEntry) {
    struct ROW {
        const char* what;
        std::vector<std::string> files;
        bool make;
        bool asks;
    };
    // The folder counts as write-protected when it exists and no writable entry with a dot in its
    // name is found. So an empty folder asks as well, README and Makefile don't count, and a
    // single writable top.v is enough to avoid the question.
    ROW const rows[] = {
        {"a missing folder", {}, false, false},
        {"an empty folder", {}, true, true},
        {"names without a dot", {"README", "Makefile"}, true, true},
        {"a writable file with a dot", {"top.v"}, true, false},
    };
    int n = 0;
    for (ROW const& row : rows) {
        fs::path const dest = m_dir / ("dest" + std::to_string(n++));
        if (row.make) fs::create_directories(dest);
        for (std::string const& file : row.files) std::ofstream(dest / file) << "x";
        EXPECT_EQ(mdb_destination_write_protected(dest.string() + "/"), row.asks) << row.what;
    }
    // Declined: nothing is restored.
    std::ofstream(m_dir / "a.kar") << "a";
    // The archive exists, so the dialog gets past the missing-file check, and the empty folder
    // brings up the question that is then declined.
    fs::create_directories(m_dir / "empty");
    msg_queue_question_answers({MSG_ANSWER_NO});
    MDB_RESTORE_ARCHIVE_DLG dialog(nullptr, "a.kar");
    dialog.get_destination_edit()->set_text((m_dir / "empty").string().c_str());
    dialog.accept();
    // The one message is the question itself; declining adds no failure message.
    EXPECT_EQ(mdb_texts().size(), 1u);
    EXPECT_TRUE(kui_recorded_requests().empty());
    EXPECT_FALSE(dialog.is_opened());
}

TEST_F(MdbRestore, ChangePermissionStaysInsideTheTreeAndEndsOnALinkCycle) {
    fs::path const tree = m_dir / "tree";
    fs::create_directories(tree / "sub");
    std::ofstream(tree / "top.v") << "x";
    std::ofstream(tree / "sub" / "deep.v") << "x";
    std::ofstream(m_dir / "outside.v") << "x";
    // All three files start as 0400, so a file the walk has reached shows as 0600 afterwards.
    for (fs::path const& file : {tree / "top.v", tree / "sub" / "deep.v", m_dir / "outside.v"})
        fs::permissions(file, fs::perms::owner_read);
    // Three ways out of the plain tree: a link to a file outside, a link back to the tree itself,
    // and a link to the parent folder, which holds outside.v. Following the first or the last
    // would change outside.v; following the second would lead round in a circle.
    fs::create_symlink(m_dir / "outside.v", tree / "link.v");
    fs::create_directory_symlink(tree, tree / "sub" / "loop");
    fs::create_directory_symlink(m_dir, tree / "up");
    MDB_RESTORE_ARCHIVE_DLG::change_permission(QDir(tree.string().c_str()));
    EXPECT_EQ(mdb_mode(tree / "top.v"), 0600u);
    EXPECT_EQ(mdb_mode(tree / "sub" / "deep.v"), 0600u);
    // Still 0400: neither the file link nor the folder link was followed to it.
    EXPECT_EQ(mdb_mode(m_dir / "outside.v"), 0400u);
    EXPECT_TRUE(fs::is_symlink(tree / "link.v"));
}

TEST_F(MdbRestore, BuildsTheCommandLineAndRequestOfEachWay) {
    std::string const archive = (m_dir / "my arch.kar").string();
    std::ofstream(archive) << "a";
    std::string const absolute = (m_dir / "abs dest").string();
    struct ROW {
        const char* what;
        std::string destination;
        bool overwrite;
        bool runner;
        std::string command;
        std::string request;
    };
    // The relative destination becomes a full path, but gets no final slash, unlike the absolute
    // one below.
    std::string const rel = (m_dir / "rel" / "dest").string();
    // "-no_overwrite" appears when the box is unchecked. An absolute destination gets one final
    // slash, and one already there is not doubled. In process, the command line leaves out the
    // archive, and the request carries its name without ".kar". An empty request means that the
    // row checks the command line alone.
    ROW const rows[] = {
        {"relative, runner", "rel/dest", false, true,
         "velmora_sh --ipc_mode --unkar -output \"" + rel + "\" -no_overwrite \"" + archive + "\"",
         "run_flow_engine no_done_status flow_definition:no_done_status parameters:flow_command=velmora_sh --ipc_mode "
         "--unkar -output \"" +
             rel + "\" -no_overwrite \"" + archive + "\" 0"},
        {"absolute with overwrite, runner", absolute, true, true,
         "velmora_sh --ipc_mode --unkar -output \"" + absolute + "/\" \"" + archive + "\"", ""},
        {"in process", absolute + "/", false, false,
         "velmora_sh --ipc_mode --unkar -output \"" + absolute + "/\" -no_overwrite",
         "flow_execute restore_project my arch [" + absolute + "/,-no_overwrite] null 0 0 3"},
    };
    // The flow runner works through the main frame; with none registered the restore fails, as the
    // next test shows.
    KUI_MAIN_FRAME_WND frame("sample");
    kui_set_main_frame_wnd(&frame);
    for (ROW const& row : rows) {
        cfg_set_value("kui_use_flow_runner", row.runner ? "on" : "off");
        kui_clear_recorded_requests();
        MDB_RESTORE_ARCHIVE_DLG dialog(nullptr, "my arch");
        dialog.get_destination_edit()->set_text(row.destination.c_str());
        dialog.get_ui().m_overwrite_check->setChecked(row.overwrite);
        dialog.accept();
        EXPECT_EQ(dialog.get_command_line(), row.command) << row.what;
        std::vector<std::string> const requests = kui_recorded_requests();
        ASSERT_FALSE(requests.empty()) << row.what;
        if (!row.request.empty()) {
            // Just the first request is compared, the one that starts the restore.
            EXPECT_EQ(requests.front(), row.request) << row.what;
        }
    }
}

TEST_F(MdbRestore, AFailedRestoreIsReportedAndOpensNothing) {
    std::ofstream(m_dir / "a.kar") << "a";
    // A complete project already waits in the proposed destination. If a failed restore went on to
    // the opening step, it would find something to open, so the missing request proves that it
    // stopped. The writable a.kpf also keeps the write-protection question away.
    restored_project(m_dir / "a_restored", "a");
    struct ROW {
        const char* what;
        bool runner, frame, engine;
        int flow;
    };
    // The first two rows fail on the way through the flow runner, the third on the in-process way,
    // where any engine answer is beside the point and the 1 is the failure.
    ROW const rows[] = {{"no main frame", true, false, true, 0},
                        {"the flow engine answers false", true, true, false, 0},
                        {"flow_execute answers 1", false, false, true, 1}};
    KUI_MAIN_FRAME_WND frame("sample");
    for (ROW const& row : rows) {
        cfg_set_value("kui_use_flow_runner", row.runner ? "on" : "off");
        kui_set_main_frame_wnd(row.frame ? &frame : nullptr);
        kui_set_flow_engine_answer(row.engine);
        fstr_set_flow_execute_answer(row.flow);
        msg_capture_clear();
        kui_clear_recorded_requests();
        MDB_RESTORE_ARCHIVE_DLG dialog(nullptr, "a.kar");
        dialog.accept();
        EXPECT_FALSE(dialog.is_opened()) << row.what;
        std::vector<MSG_CAPTURED_MESSAGE> const messages = msg_capture_messages();
        ASSERT_EQ(messages.size(), 1u) << row.what;
        EXPECT_EQ(messages[0].id, 16727u) << row.what;  // FAIL_TO_RESTORE_PROJECT
        // There may be other requests, such as the restore itself, so the test looks just for one
        // that starts with "open_project".
        for (std::string const& request : kui_recorded_requests())
            EXPECT_NE(request.rfind("open_project", 0), 0u) << row.what;
    }
}

TEST_F(MdbRestore, OpensTheProjectFileTheInfoFileNamesOrTheFirstFoundAndTheEntryAnswers) {
    std::ofstream(m_dir / "a.kar") << "a";
    fs::path const dest = m_dir / "a_restored";
    fs::path const other = m_dir / "other";
    restored_project(dest, "first");
    restored_project(dest, "second");
    restored_project(other, "abs");
    struct ROW {
        const char* what;
        std::optional<std::string> info;
        std::string opened;  // "" for nothing
    };
    // A missing info file falls back to the first project file, here first.kpf before second.kpf.
    // An info file that is there but unusable does not: nothing is opened, even though both
    // project files exist. A relative name is taken from the destination, and an absolute path may
    // lead out of it.
    ROW const rows[] = {
        {"no info file: the first project file", std::nullopt, (dest / "first.kpf").string()},
        {"a relative name", R"({"kpf": "second.kpf", "other": [1, {"kpf": 2}]})", (dest / "second.kpf").string()},
        {"an absolute path", "{\"kpf\": \"" + (other / "abs.kpf").string() + "\"}", (other / "abs.kpf").string()},
        {"not an object", R"(["kpf", "first.kpf"])", ""},
        {"kpf no string", R"({"kpf": ["first.kpf"]})", ""},
        {"kpf missing", R"({"kpf_file": "first.kpf"})", ""},
        {"malformed", R"({"kpf": "first.kpf")", ""},
    };
    using ENTRY = bool (*)(QWidget*, std::string&);
    auto const entry = mdb_test_entry<ENTRY>("mdb_dyn_restore_archive_dlg");
    ASSERT_NE(entry, nullptr);
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.what);
        // Removes the info file of the previous row; when there is none, remove() returns false
        // and does not throw.
        fs::remove(dest / MDB_KAR_INFO_FILE_NAME);
        if (row.info) std::ofstream(dest / MDB_KAR_INFO_FILE_NAME) << *row.info;
        kui_clear_recorded_requests();
        // Must be set up before the entry is called, because that call returns after its modal
        // dialog has closed. The cast relies on that dialog being the restore dialog.
        mdb_when_modal([](QDialog* d) { static_cast<MDB_RESTORE_ARCHIVE_DLG*>(d)->get_ui().m_ok_button->click(); });
        // The entry takes a non-const reference, so it needs a variable; declaring it in the loop
        // gives each row the same starting path.
        std::string archive = (m_dir / "a.kar").string();
        bool const opened = entry(nullptr, archive);
        std::vector<std::string> opens;
        for (std::string const& request : kui_recorded_requests())
            if (request.rfind("open_project", 0) == 0) opens.push_back(request);
        if (row.opened.empty()) {
            EXPECT_TRUE(opens.empty());
            EXPECT_FALSE(opened);
        } else {
            EXPECT_EQ(opens, std::vector<std::string>{"open_project " + row.opened + " "});
            EXPECT_TRUE(opened);
        }
    }
}

TEST(MdbKarInfo, ReadsTheTopLevelKpfStringAndNothingElse) {
    struct ROW {
        std::string text;
        std::optional<std::string> kpf;
    };
    // With a repeated key the last one counts, even if it is no string: "a.kpf" followed by 3
    // gives nothing. A nested "kpf" is ignored, and text after the object spoils the whole.
    ROW const rows[] = {
        {R"({"kpf": "top.kpf"})", "top.kpf"},
        {R"({"kpf": "a.kpf", "kpf": "b.kpf"})", "b.kpf"},
        {R"({"kpf": "a.kpf", "kpf": 3})", std::nullopt},
        {R"({"x": {"kpf": "deep.kpf"}})", std::nullopt},
        {R"("top.kpf")", std::nullopt},
        {R"({"kpf": "top.kpf"} trailing)", std::nullopt},
        {"", std::nullopt},
        {std::string(100000, '[') + std::string(100000, ']'), std::nullopt},
        {"{\"x\":" + std::string(100000, '[') + std::string(100000, ']') + ",\"kpf\":\"k\"}", "k"},
    };
    // Shortens the text in a failure report, as two of the rows are over 200000 characters long.
    for (ROW const& row : rows) EXPECT_EQ(mdb_parse_kar_info_kpf(row.text), row.kpf) << row.text.substr(0, 40);
    FIO_TEMP_DIR dir("mdb_kar_info");
    EXPECT_EQ(mdb_read_kar_info_kpf(dir.write("ok.json", R"({"kpf": "top.kpf"})")), "top.kpf");
    EXPECT_EQ(mdb_read_kar_info_kpf(dir.string()), std::nullopt);
    EXPECT_EQ(mdb_read_kar_info_kpf(dir.at("missing.json")), std::nullopt);
    // The padding alone has the maximum size, so the whole is above it. The JSON is well formed,
    // so the refusal comes from the size.
    std::string const big = "{\"kpf\": \"top.kpf\", \"pad\": \"" + std::string(MDB_KAR_INFO_MAX_BYTES, 'x') + "\"}";
    EXPECT_EQ(mdb_read_kar_info_kpf(dir.write("big.json", big)), std::nullopt);
    // A plain blocking open of a FIFO with no writer would wait without end, so the reader has to
    // turn it down without waiting; otherwise this test hangs.
    ASSERT_EQ(::mkfifo(dir.at("fifo.json").c_str(), 0600), 0);
    EXPECT_EQ(mdb_read_kar_info_kpf(dir.at("fifo.json")), std::nullopt);
}

}  // namespace
