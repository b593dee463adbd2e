/*
 * Follows the command line options from their table through the handlers to their effects. Some
 * tests call a handler directly, others pass a whole command line to run(), which returns 0 on
 * success and 1 on failure. Effects are read back from the framework's fields, the recorded script
 * runs and the posted messages. That state outlives a call, so reset_process_state stands between
 * cases that must not see each other.
 */
#include "atm/katm/test/katm_test_fixture.h"

#include "atm/katm/katm_options.h"

#include <cstring>
#include <set>

namespace {

using KatmOptions = KatmFixture;

// Needs no fixture, since it only reads the constant table.
TEST(KatmOptionTable, RowsStandInOrderWithTheirFields) {
    int rows = 0;
    std::set<std::string> with_script;
    std::string previous_canonical;
    // The table ends at a row with a null name. The counter stops there, so katm_option_def[rows]
    // below is that end row.
    for (KEXE_OPTION_DEFINITION const* row = katm_option_def; row->m_name != nullptr; ++row, ++rows) {
        SCOPED_TRACE(row->m_name);
        EXPECT_EQ(row->m_reserved_first, nullptr);
        EXPECT_EQ(row->m_reserved_fourth, nullptr);
        EXPECT_EQ(row->m_reserved_last, nullptr);
        EXPECT_STREQ(row->m_help_file, "katm.options.hlp");
        // An alias is compared by the option it stands for. Rows a, alias of a, b give a, a, b: an
        // alias must equal its predecessor and a real option must be greater, so a repeated option
        // fails.
        std::string const canonical = row->m_alias_of != nullptr ? row->m_alias_of : row->m_name;
        if (row->m_alias_of != nullptr) {
            EXPECT_EQ(canonical, previous_canonical) << "an alias follows its option";
        } else {
            EXPECT_LT(previous_canonical, canonical) << "alphabetical order";
        }
        previous_canonical = canonical;
        // A script named in the row goes with both integers being 1. A null script does not mean
        // that no script runs: the handler for export_pr_static_block starts one itself.
        bool const script = row->m_tcl_script != nullptr;
        if (script) with_script.insert(row->m_name);
        EXPECT_EQ(row->m_int_a, script ? 1 : 0);
        EXPECT_EQ(row->m_int_b, script ? 1 : 0);
        // A row without a handler is accepted for app_description alone.
        EXPECT_EQ(row->m_handler == nullptr, std::strcmp(row->m_name, "app_description") == 0);
    }
    EXPECT_EQ(rows, KATM_OPTION_ROW_COUNT);
    KEXE_OPTION_DEFINITION const& end = katm_option_def[rows];
    EXPECT_EQ(end.m_help_id, nullptr);
    EXPECT_EQ(end.m_handler, nullptr);
    EXPECT_EQ(with_script,
              (std::set<std::string>{"export_partition", "export_block", "import_partition", "import_block"}));
}

// The words each script handler hands to its script, with and without a revision.
TEST_F(KatmOptions, ScriptHandlersHandTheProjectWords) {
    // The words are those expected with a revision set; the loop derives the shorter form from
    // them.
    struct CASE {
        KEXE_OPTION_HANDLER handler;
        std::string script;
        bool sets_runs_tcl_script;
        std::vector<std::string> words;
    };
    // The last two handlers put their own flag in front of the usual export words. Lists ending in
    // --block_name have no value after it because these handlers are called without one.
    std::vector<CASE> const cases = {
        {katm_process_export_block_option,
         "katm_export_block.tcl",
         true,
         {"--project", "top", "-c", "r1", "--block_name"}},
        {katm_process_import_block_option,
         "katm_import_block.tcl",
         true,
         {"--project", "top", "-c", "r1", "--block_name"}},
        {katm_process_export_design_option, "katm_export_design.tcl", true, {"--project", "top", "-c", "r1"}},
        {katm_process_import_design_option, "katm_import_design.tcl", true, {"--project", "top", "-c", "r1"}},
        {katm_process_convert_partition_option, "katm_convert_partition.tcl", false, {"--project", "top", "-c", "r1"}},
        {katm_process_extract_metadata_option, "katm_extract_metadata.tcl", false, {}},
        {katm_process_back_annotate_option, "katm_back_annotate.tcl", true, {"--project", "top", "-c", "r1"}},
        {katm_process_name_obfuscation_option,
         "katm_export_block.tcl",
         true,
         {"--name_obfuscation", "--project", "top", "-c", "r1", "--block_name"}},
        {katm_process_export_pr_static_block_option,
         "katm_export_block.tcl",
         true,
         {"--exclude_pr_subblocks", "--project", "top", "-c", "r1", "--block_name"}},
    };
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    for (auto const& c : cases) {
        // Nine handlers, each with and without a revision, make 18 runs.
        for (bool with_revision : {true, false}) {
            SCOPED_TRACE(c.script + (with_revision ? " -c" : ""));
            // Also drops the revision r1 of the round before, which would otherwise reach the
            // round without one.
            reset_process_state();
            fw->process_file_argument("top");
            if (with_revision) fw->set_cap("r1");
            EXPECT_TRUE(
                c.handler(ACF_VARIABLE_TYPE_ENUM(0), c.handler == katm_process_back_annotate_option ? "" : nullptr));
            std::vector<std::string> expected{c.script};
            // Without a revision, --project top -c r1 shrinks to --project top.
            for (auto const& w : c.words)
                if (with_revision || (w != "-c" && w != "r1")) expected.push_back(w);
            ASSERT_EQ(script_runs().size(), 1u);
            EXPECT_EQ(script_runs()[0], expected);
            EXPECT_EQ(fw->m_runs_tcl_script, c.sets_runs_tcl_script);
            EXPECT_TRUE(fw->m_demotion_type.empty());
            // The argument list must be empty again after the run, or the next script would be
            // handed these words too.
            EXPECT_TRUE(kexe_tcl_get_args_list().empty());
        }
    }
    // Only the back-annotation script sets the message service up for Tcl mode.
    EXPECT_FALSE(fw->is_kmsg_set_up_for_tcl_mode());
    // Starts from a fresh state so that the flag can only come from the single call below.
    reset_process_state();
    fw->process_file_argument("top");
    katm_process_back_annotate_option(ACF_VARIABLE_TYPE_ENUM(0), nullptr);
    EXPECT_TRUE(fw->is_kmsg_set_up_for_tcl_mode());
}

TEST_F(KatmOptions, BlockOptionsAndTheirAliasesRunTheSameScriptWithTheValueLast) {
    for (const char* option : {"--export_partition=blk", "--export_block=blk"}) {
        SCOPED_TRACE(option);
        reset_process_state();
        // The handler's words end in --block_name so that the option's value, blk, lands directly
        // behind it as its argument.
        EXPECT_EQ(run({"top", option}), 0);
        ASSERT_EQ(script_runs().size(), 1u);
        EXPECT_EQ(script_runs()[0],
                  (std::vector<std::string>{"katm_export_block.tcl", "--project", "top", "--block_name", "blk"}));
    }
    // These two take no value, so the list stops at --block_name.
    for (const char* option : {"--export_pr_static_block", "--exclude_core_blocks"}) {
        SCOPED_TRACE(option);
        reset_process_state();
        EXPECT_EQ(run({"top", option}), 0);
        ASSERT_EQ(script_runs().size(), 1u);
        EXPECT_EQ(script_runs()[0], (std::vector<std::string>{"katm_export_block.tcl", "--exclude_pr_subblocks",
                                                              "--project", "top", "--block_name"}));
    }
}

TEST_F(KatmOptions, AFailingScriptFailsItsOption) {
    // The stand-in script fails when it is given "--fail" (here: as the block name).
    EXPECT_EQ(run({"top", "--import_partition", "--fail"}), 1);
    std::vector<unsigned> const ids = posted_ids();
    // Both messages are expected, the cause first and then the option that failed because of it.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 20007u);  // the script's error
    EXPECT_EQ(ids[1], 20006u);  // the option failed
    EXPECT_EQ(posted_text(20006), "Option --import_partition failed");
}

TEST_F(KatmOptions, ValueHandlersRecordTheAction) {
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    // Given a type, back-annotation only records it for a later step; the script belongs to the
    // form without a value.
    EXPECT_TRUE(katm_process_back_annotate_option(ACF_VARIABLE_TYPE_ENUM(0), "io"));
    EXPECT_EQ(fw->m_demotion_type, "io");
    EXPECT_TRUE(script_runs().empty());
    EXPECT_TRUE(katm_process_update_mif_option(ACF_VARIABLE_TYPE_ENUM(0), nullptr));
    EXPECT_TRUE(fw->m_update_mif);

    // rcf records the file and the run-time assignment, whether or not back-annotation follows.
    EXPECT_TRUE(katm_process_rcf_option(ACF_VARIABLE_TYPE_ENUM(0), "out.rcf"));
    EXPECT_EQ(fw->m_rcf_file, "out.rcf");
    auto const assignments = KCU_FRAMEWORK::get_assignments();
    // The file name stays in the framework field, while the single assignment carries the fixed
    // word NORMAL.
    ASSERT_EQ(assignments.size(), 1u);
    EXPECT_EQ(int(assignments[0].first), 963);
    EXPECT_EQ(assignments[0].second, "NORMAL");

    EXPECT_TRUE(katm_process_bypass_project_open_failure_option(ACF_VARIABLE_TYPE_ENUM(0), nullptr));
    EXPECT_TRUE(ACF_MANAGER::get_acf_manager()->get_bypass_project_open_failure_status());
    // With no manager to hold the status, the handler must throw an internal error instead of
    // returning false.
    ACF_MANAGER::set_unavailable_for_test(true);
    EXPECT_THROW(katm_process_bypass_project_open_failure_option(ACF_VARIABLE_TYPE_ENUM(0), nullptr),
                 MSG_INTERNAL_ERROR_EXCEPTION);
    // The switch is static, so it has to be turned back before later code asks for the manager.
    ACF_MANAGER::set_unavailable_for_test(false);

    // The accept-only options change nothing a later step reads.
    for (KEXE_OPTION_HANDLER h :
         {katm_fit_to_asm_option, katm_process_modular_output_option, katm_process_rcf_for_kic_option,
          katm_process_read_assignment_option, katm_process_split_option, katm_process_write_atom_file_option,
          katm_process_write_hdbx_file_option, katm_process_write_placement_constraint_option,
          katm_process_write_routing_constraint_option, katm_process_write_assignment_option,
          katm_process_write_verilog_file_option})
        EXPECT_TRUE(h(ACF_VARIABLE_TYPE_ENUM(0), "x"));
    // Both fields still hold what was recorded above, so the value "x" overwrote neither of them.
    EXPECT_EQ(fw->m_rcf_file, "out.rcf");
    EXPECT_EQ(fw->m_demotion_type, "io");
}

TEST_F(KatmOptions, CommandLineFormsOfValues) {
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    // The result is ignored on purpose: the handlers have already recorded their values when the
    // open fails. The line covers both forms, a value as the next word and one joined with "=".
    run({"top", "--back_annotate", "lc", "--rcf=a.rcf"});  // fails later: "top" has no design
    EXPECT_EQ(fw->m_demotion_type, "lc");
    EXPECT_EQ(fw->m_rcf_file, "a.rcf");
    reset_process_state();
    // A value given to an option that takes none. Comparing the whole id list also proves that
    // nothing else was posted.
    EXPECT_EQ(run({"top", "--update_mif=yes"}), 1);
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{20003});
    reset_process_state();
    // The command line insists on a value here, although the handler itself accepts null.
    EXPECT_EQ(run({"top", "--back_annotate"}), 1);
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{20002});
    reset_process_state();
    // This is the table row without a handler, so naming it is an error.
    EXPECT_EQ(run({"top", "--app_description"}), 1);
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{20001});
    reset_process_state();
    // The option takes a value, but "maybe" is not one it accepts.
    EXPECT_EQ(run({"top", "--read_settings_files=maybe"}), 1);
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{20004});
}

}  // namespace
