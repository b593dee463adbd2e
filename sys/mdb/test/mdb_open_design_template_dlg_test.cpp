// The Open Design Template dialog: the project-name validator, the
// proposals, the install command run through the stand-in shell executable
// (in a module folder with a blank in its name), and the three failures.
#include "sys/mdb/mdb_open_design_template_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/plf_platform_manager.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"

#include <gtest/gtest.h>

#include <QValidator>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class MdbTemplate : public ::testing::Test {
  public:
    void SetUp() override {
        // The current folder is process-wide, so it is kept for TearDown. Tests pass bare names
        // such as "my tmpl", which resolve against the temporary folder.
        m_old_dir = fs::current_path();
        fs::current_path(m_dir.path());
        fs::create_directories(m_module);
        fs::copy_file(MDB_TEST_VELMORA_SH, m_module / "velmora_sh");
        setenv("DD_MODULE_PATH", m_module.c_str(), 1);
        setenv("MDB_TEST_VELMORA_LOG", m_log.c_str(), 1);
        unsetenv("MDB_TEST_VELMORA_FAIL");
        unsetenv("MDB_TEST_VELMORA_IDLE");
        ACF_MANAGER::get_acf_manager()->close_project();
        fs::create_directories(m_dir / "proj");
        fs::copy_file(fs::path(MDB_TEST_SAMPLE_DIR) / "sample.ksf", m_dir / "proj" / "sample.ksf");
        ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->open_project((m_dir / "proj").string(), "sample", "sample", false,
                                                                 true, true, true, true, true));
        msg_capture_clear();
        kui_clear_recorded_requests();
        plf_set_deploy_answer(true);
    }
    void TearDown() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        // Leaves the temporary folder while it still exists: m_dir is a member, destroyed after
        // TearDown has run.
        fs::current_path(m_old_dir);
        unsetenv("DD_MODULE_PATH");
        unsetenv("MDB_TEST_VELMORA_LOG");
        unsetenv("MDB_TEST_VELMORA_FAIL");
        unsetenv("MDB_TEST_VELMORA_IDLE");
        plf_set_deploy_answer(true);
    }
    std::vector<std::string> logged() const {
        std::vector<std::string> words;
        std::ifstream in(m_log);
        for (std::string line; std::getline(in, line);) words.push_back(line);
        return words;
    }

    // Must stay the first of the paths: members are initialised in the order of declaration, and
    // m_module and m_log are built from it.
    FIO_TEMP_DIR m_dir{"mdb_template"};
    fs::path m_old_dir;
    fs::path m_module = m_dir / "suite bin";
    fs::path m_log = m_dir / "velmora.log";
};

TEST_F(MdbTemplate, TheProjectNameRefusesEachOfTheThirtyCharacters) {
    MDB_OPEN_DESIGN_TEMPLATE_DLG dialog(nullptr, "");
    QLineEdit* const name = dialog.get_project_edit()->dir_line_edit;
    EXPECT_EQ(name->text(), "top");
    QValidator const* const validator = name->validator();
    ASSERT_NE(validator, nullptr);
    std::string const refused = MDB_TEMPLATE_REFUSED_CHARACTERS;
    EXPECT_EQ(refused.size(), 30u);
    for (char const c : refused) {
        // For a comma the text is "a,b". Both Invalid and Intermediate count as a refusal, since
        // either keeps the text from being acceptable.
        QString text = QString("a") + QChar(c) + "b";
        int position = 0;
        EXPECT_NE(validator->validate(text, position), QValidator::Acceptable) << c;
    }
    QString plain = "my_top-2";
    int position = 0;
    EXPECT_EQ(validator->validate(plain, position), QValidator::Acceptable);
    // Setting the template also fills in the destination, so after this the project name alone
    // decides whether OK is enabled.
    dialog.set_platform_text("/t/a.par");
    EXPECT_TRUE(dialog.get_ui().m_ok_button->isEnabled());
    name->clear();
    EXPECT_FALSE(dialog.get_ui().m_ok_button->isEnabled());
}

TEST_F(MdbTemplate, ProposesTheTemplateAndItsDestination) {
    fs::path const proj = m_dir / "proj";
    // The temporary stream is closed at the end of the statement, so the file is on disk before
    // the dialog looks for templates.
    std::ofstream(proj / "other.par") << "p";
    {
        MDB_OPEN_DESIGN_TEMPLATE_DLG dialog(nullptr, "");
        EXPECT_EQ(dialog.get_template_edit()->text().toStdString(), (proj / "other.par").string());
    }
    // The template named like the project wins although "other.par" sorts before it; the other
    // file was proposed just for want of this one.
    std::ofstream(proj / "sample.par") << "p";
    MDB_OPEN_DESIGN_TEMPLATE_DLG dialog(mdb_shell_parent(), "");
    Ui_MDB_OPEN_DESIGN_TEMPLATE_DLG const& ui = dialog.get_ui();
    EXPECT_EQ(dialog.windowTitle(), "Open Design Template");
    mdb_expect_as_seen(dialog, "mdb_open_design_template_dlg", QSize(),
                       {ui.label, dialog.get_template_edit(), ui.label_2, dialog.get_destination_edit(), ui.label_3,
                        dialog.get_project_edit(), ui.m_ok_button, ui.m_cancel_button, ui.m_help_button},
                       {});
    EXPECT_EQ(dialog.get_template_edit()->text().toStdString(), (proj / "sample.par").string());
    EXPECT_EQ(dialog.get_dest_text().toStdString(), (proj / "sample_project").string());
    // The destination follows the template path, with ".par" replaced by "_project". Neither path
    // has to exist for the proposal.
    dialog.set_platform_text("/else/where.par");
    EXPECT_EQ(dialog.get_dest_text(), "/else/where_project");
    dialog.set_platform_text("");
    EXPECT_TRUE(dialog.get_dest_text().isEmpty());
    EXPECT_FALSE(ui.m_ok_button->isEnabled());
}

TEST_F(MdbTemplate, InstallsDeploysAndOpensTheNewProject) {
    std::ofstream(m_dir / "my tmpl.par") << "p";
    fs::path const dest = m_dir / "new proj";
    // The counter runs on through the process, so the test compares it with its earlier value:
    // accepting the dialog must add one write.
    unsigned const writes = cfg_user_ini_file_writes();
    MDB_OPEN_DESIGN_TEMPLATE_DLG dialog(nullptr, "my tmpl");
    // The destination is given without a final slash; the dialog adds one, and both the command
    // and the requests below carry it.
    dialog.get_destination_edit()->set_text(dest.string().c_str());
    dialog.accept();
    std::string const par = (m_dir / "my tmpl.par").string();
    std::string const destination = dest.string() + "/";
    // The program and both paths are in quotes because each contains a blank: "suite bin", "my
    // tmpl" and "new proj".
    EXPECT_EQ(dialog.get_command_line(), "\"" + m_module.string() + "/velmora_sh\" --platform_install -package \"" +
                                             par + "\" -destination \"" + destination + "\"");
    // The log shows what the shell really received, so it proves that the quoting kept each path
    // in one argument.
    EXPECT_EQ(logged(),
              (std::vector<std::string>{"--platform_install", "-package", par, "-destination", destination, "--"}));
    EXPECT_EQ(cfg_user_ini_file_writes(), writes + 1);
    EXPECT_TRUE(msg_capture_messages().empty());
    // The order matters: the old project is closed, the archive deployed, and the new project
    // opened last. The archive is named after the template, "my tmpl.kar", while the project file
    // takes the name in the project field, "top.kpf".
    EXPECT_EQ(kui_recorded_requests(),
              (std::vector<std::string>{"close_project",
                                        "deploy_platform " + destination + "my tmpl.kar " + destination + " top top",
                                        "open_project " + destination + "top.kpf "}));
    EXPECT_TRUE(dialog.is_opened());
}

TEST_F(MdbTemplate, AMissingTemplateKeepsTheDialogOpenAndEachFailureIsReported) {
    MDB_OPEN_DESIGN_TEMPLATE_DLG missing(nullptr, "nothing");
    // The dialog must be shown first, or the visibility check after accept() would say nothing
    // about whether it stayed open.
    missing.show();
    missing.accept();
    ASSERT_EQ(msg_capture_messages().size(), 1u);
    EXPECT_EQ(msg_capture_messages()[0].user_text, "Cannot find the file " + (m_dir / "nothing.par").string());
    EXPECT_TRUE(missing.isVisible());

    std::ofstream(m_dir / "t.par") << "p";
    struct ROW {
        const char* what;
        const char* env;
        bool deploys;
        bool closed;
    };
    // The first two failures come before the current project is closed, so it stays open. The
    // refused deploy comes after the closing, so that project is gone when the failure is
    // reported.
    ROW const rows[] = {{"the install fails", "MDB_TEST_VELMORA_FAIL", true, false},
                        {"no archive is left", "MDB_TEST_VELMORA_IDLE", true, false},
                        {"the deploy is refused", nullptr, false, true}};
    int n = 0;
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.what);
        // Reopens the sample after a row that closed it, so the rows don't depend on their order.
        if (!ACF_MANAGER::get_acf_manager()->is_project_open()) {
            ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->open_project((m_dir / "proj").string(), "sample", "sample",
                                                                     false, true, true, true, true, true));
        }
        if (row.env != nullptr) setenv(row.env, "1", 1);
        plf_set_deploy_answer(row.deploys);
        msg_capture_clear();
        kui_clear_recorded_requests();
        MDB_OPEN_DESIGN_TEMPLATE_DLG dialog(nullptr, "t.par");
        // Each row gets a fresh folder, d0, d1 and d2, so an archive left by one install can't be
        // found by another row that expects none.
        dialog.get_destination_edit()->set_text((m_dir / ("d" + std::to_string(n++))).string().c_str());
        dialog.accept();
        // Unset before the assertions, because a failing ASSERT leaves the function at once.
        if (row.env != nullptr) unsetenv(row.env);
        ASSERT_EQ(msg_capture_messages().size(), 1u);
        EXPECT_EQ(msg_capture_messages()[0].user_text, "Design template installation failed");
        EXPECT_FALSE(dialog.is_opened());
        std::vector<std::string> const requests = kui_recorded_requests();
        EXPECT_EQ(!requests.empty() && requests[0] == "close_project", row.closed);
        EXPECT_EQ(ACF_MANAGER::get_acf_manager()->is_project_open(), !row.closed);
    }
    // With no project open nothing is closed before deploying.
    msg_capture_clear();
    // The refused deploy, the last row, has left no project open, which is the state this part
    // needs.
    kui_clear_recorded_requests();
    plf_set_deploy_answer(true);
    MDB_OPEN_DESIGN_TEMPLATE_DLG dialog(nullptr, "t.par");
    dialog.get_destination_edit()->set_text((m_dir / "d9").string().c_str());
    dialog.accept();
    std::vector<std::string> const requests = kui_recorded_requests();
    ASSERT_FALSE(requests.empty());
    // Looking backwards from position 0 tests for a prefix: the first request must be the
    // deployment, with no "close_project" ahead of it.
    EXPECT_EQ(requests[0].rfind("deploy_platform", 0), 0u);
}

}  // namespace
