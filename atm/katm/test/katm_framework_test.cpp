#include "atm/katm/test/katm_test_fixture.h"

#include "atm/katm/katm_options.h"

#include <cctype>

namespace {

using KatmFramework = KatmFixture;

// The argument checks on whole command lines: which message, which exit code.
TEST_F(KatmFramework, ArgumentChecksGiveTheirMessages) {
    struct CASE {
        std::vector<std::string> words;
        unsigned message;
        int exit_code;
    };
    CASE const cases[] = {
        {{}, 39005, 1},                                             // no project outside Tcl mode
        {{"top"}, 39100, 1},                                        // program and project alone
        {{"bad$name"}, 39100, 1},                                   // the option count is checked first
        {{"bad$name", "--read_settings_files"}, 39004, 1},          // invalid project name
        {{"a b/", "--update_mif"}, 39004, 1},                       // nothing left after the directory
        {{"top", "--rev=r 1", "--read_settings_files"}, 39006, 1},  // invalid revision
        {{"top", "-c", "r$", "--update_mif"}, 39006, 1},
        {{"top", "--read_settings_files"}, 16579, 0},  // no action: warning, success
        {{"top", "--write_settings_files=off"}, 16579, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.words));
        reset_process_state();
        EXPECT_EQ(run(c.words), c.exit_code);
        std::vector<unsigned> const ids = posted_ids();
        ASSERT_EQ(ids.size(), 1u);
        EXPECT_EQ(ids[0], c.message);
    }
    reset_process_state();
    run({"bad$name", "--update_mif"});
    EXPECT_EQ(posted_text(39004),
              "Project name \"bad$name\" specified for Compiler Database Interface (design_db_tool) contains invalid "
              "characters");
}

TEST_F(KatmFramework, EverySpaceOfTheCommandLineCounts) {
    // Two words and a space inside the project text count as two spaces.
    EXPECT_EQ(run({"my top"}), 1);
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{39004});
}

TEST_F(KatmFramework, TclModeNeedsAProjectOnlyForProjectScripts) {
    std::string const script = (m_dir / "empty.tcl").string();
    std::ofstream(script) << "set ::katm_test_tcl_mode 1\n";

    EXPECT_EQ(run({"-t", script}), 0);
    EXPECT_TRUE(posted_ids().empty());

    // A handler that ran a project script makes the project mandatory, even in Tcl mode.
    reset_process_state();
    EXPECT_EQ(run({"--export_design", "-t", script}), 1);
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{39005});
    ASSERT_EQ(script_runs().size(), 1u);
    EXPECT_EQ(script_runs()[0], (std::vector<std::string>{"katm_export_design.tcl", "--project", ""}));

    // convert_partition without a project appends no project words and requires none.
    reset_process_state();
    EXPECT_EQ(run({"--convert_partition", "-t", script}), 0);
    EXPECT_TRUE(posted_ids().empty());
    ASSERT_EQ(script_runs().size(), 1u);
    EXPECT_EQ(script_runs()[0], std::vector<std::string>{"katm_convert_partition.tcl"});
}

TEST_F(KatmFramework, UpdateMifSelectsItsFlow) {
    write_settings({});
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    EXPECT_EQ(run({project(), "--update_mif"}), 1);  // no compiled design to load
    EXPECT_EQ(fw->get_flow(), FSTR_FLOW_UPDATE_MIF);
    EXPECT_TRUE(fw->m_update_mif);
}

// Which action execute() runs, decided in order.
TEST_F(KatmFramework, ExecuteDecidesInOrder) {
    write_settings({});
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    struct CASE {
        std::string demotion;
        std::string rcf;
        bool update_mif;
        bool allow_all;
        std::vector<unsigned> messages;
    };
    CASE const cases[] = {
        {"", "", false, false, {16579}},       // nothing asked
        {"", "x.rcf", false, false, {16579}},  // rcf alone needs the setting
        {"lc", "", true, false, {18414}},      // back-annotation wins over the update
        {"routing", "", false, false, {18414}},
        {"PIN_DEVICE", "", false, false, {39011}},  // the entry compares exactly
        {"bogus", "", false, false, {39011}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.demotion + "|" + c.rcf);
        reset_process_state();
        ASSERT_TRUE(fw->process_file_argument(project().c_str()));
        ASSERT_TRUE(fw->create_facade());
        fw->m_demotion_type = c.demotion;
        fw->m_rcf_file = c.rcf;
        fw->m_update_mif = c.update_mif;
        cfg_set_value("pro_allow_all_back_annotation", c.allow_all ? "on" : "off");
        bool const expected = c.messages[0] != 39011;
        EXPECT_EQ(fw->execute(), expected);
        EXPECT_EQ(posted_ids(), c.messages);
        auto const captured = msg_capture_messages();
        ASSERT_FALSE(captured.empty());
        EXPECT_FALSE(captured[0].flag);  // the entry clears the flag of its messages
    }
}

TEST_F(KatmFramework, FinalStepsSucceedWhateverHappened) {
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    EXPECT_TRUE(fw->write_reports(false, nullptr));
    EXPECT_TRUE(fw->write_databases(false));
    EXPECT_TRUE(fw->release_databases());
    EXPECT_FALSE(fw->parallel_publicly_supported());
    EXPECT_EQ(fw->get_exe_name(), "design_db_tool");
    EXPECT_EQ(KATM_FRAMEWORK::instance(), fw);
}

TEST_F(KatmFramework, MissingFacadeIsAnInternalError) {
    EXPECT_THROW(KATM_FRAMEWORK::instance()->initialize_databases(), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(KatmFramework, HelpListsTheVisibleOptions) {
    KEXE_OPTION_DEFINITION const* tables[] = {kexe_get_tcl_options(), kexe_get_common_options(),
                                              kcu_get_common_options(), katm_option_def, nullptr};
    std::string const usage = kexe_usage_text(*KATM_FRAMEWORK::instance(), tables);
    // Each listed option with its description; the demotion types that the
    // invalid-demotion-type error refers to.
    for (const char* option :
         {"  --back_annotate=<demotion type>     Copies", "  --update_mif                        Carries",
          "  --export_partition=<value>          Writes", "  --import_design                     Commits",
          "  --read_settings_files[=on|off]      Accepted", "  --script=<script>                   Runs",
          "Demotion types: pin_device (pins and the device), io, lc, routing"})
        EXPECT_NE(usage.find(option), std::string::npos) << option << "\n" << usage;
    for (const char* hidden : {"--rcf", "--export_block", "--app_description", "--name_obfuscation"})
        EXPECT_EQ(usage.find(std::string("  ") + hidden), std::string::npos) << hidden;
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_TRUE(posted_ids().empty());

    // What --back_annotate promises is what a run does (see the cases of
    // ExecuteDecidesInOrder): only pin_device by default, and the
    // routing-constraints file only where the setting lets routing run.
    std::size_t const at = usage.find("  --back_annotate=");
    ASSERT_NE(at, std::string::npos) << usage;
    std::string said;
    for (char const c : usage.substr(at, usage.find("\n  --", at) - at))
        if (!std::isspace(static_cast<unsigned char>(c)))
            said += c;
        else if (!said.empty() && said.back() != ' ')
            said += ' ';
    EXPECT_EQ(said,
              "--back_annotate=<demotion type> Copies the last fit's results into the revision's settings as "
              "assignments. Demotion types: pin_device (pins and the device), io, lc, routing. Only pin_device is "
              "carried out with the design database; the others warn that nothing was changed, unless the setting "
              "pro_allow_all_back_annotation is on (routing then also writes the routing-constraints file "
              "<revision>.rcf into the working folder)");
}

}  // namespace
