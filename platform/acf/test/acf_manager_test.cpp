/*
 * Exercises the settings manager against real files in a temporary folder: reading and storing
 * values, counting locks, refusing damaged files, and adding revisions. The manager is obtained
 * from a static getter rather than built per test, so the fixture closes the project and resets
 * the bypass flag both before and after each test. Tests that need settings write top.ksf first,
 * then open it through the fixture's helper and compare values, captured messages or the stored
 * file. The last test also uses the project's copy of timing constraints and its record of calls.
 */
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/acf/acf_manager.h"
#include "platform/acf/pjc_project.h"

#include "platform/msg/msg.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

class AcfManager : public ::testing::Test {
  protected:
    void SetUp() override {
        m_echo = msg_set_stderr_echo(false);
        // Empties the capture so that a test counts only the messages it caused itself.
        msg_capture_clear();
        m_acf = ACF_MANAGER::get_acf_manager();
        m_acf->close_project();
        m_acf->set_bypass_project_open_failure_status(false);
    }
    void TearDown() override {
        m_acf->close_project();
        m_acf->set_bypass_project_open_failure_status(false);
        std::error_code ec;
        // One test makes top.ksf read-only; this gives the owner full access again. The error code
        // absorbs the case where the test never made the file.
        std::filesystem::permissions(m_dir / "top.ksf", std::filesystem::perms::owner_all, ec);
        msg_set_stderr_echo(m_echo);
    }
    bool open() { return m_acf->open_project(m_dir.string(), "top", "", false, true, true, true, true, true); }
    // Turns a null answer into "<null>", which keeps a variable that was never assigned apart from
    // one assigned an empty text, such as "DEVICE=".
    std::string value(ACF_VARIABLE_TYPE_ENUM v) {
        ACF_MGR_INPUT_PARAMETERS in;
        in.set_variable_type(v);
        const char* text = m_acf->get_value(in);
        return text != nullptr ? text : "<null>";
    }

    FIO_TEMP_DIR m_dir{"acf_test"};
    ACF_REVISION_MANAGER* m_acf = nullptr;
    bool m_echo = true;
};

TEST_F(AcfManager, ReadsNamedAndNumberedVariablesAndStoresThemBack) {
    // One line for each form: a comment, blanks around name and value, an empty line, a line
    // without '=', a variable given by number, and an empty value.
    std::ofstream(m_dir / "top.ksf") << "# settings\n  FAMILY = Jadeon \n\nno equals sign\n963=NORMAL\nDEVICE=\n";
    ASSERT_TRUE(open());
    EXPECT_EQ(m_acf->get_revision_name(), "top");
    EXPECT_EQ(value(ACF_VARIABLE_FAMILY), "Jadeon");
    EXPECT_EQ(value(ACF_VARIABLE_ROUTING_BACK_ANNOTATION_MODE), "NORMAL");
    EXPECT_EQ(value(ACF_VARIABLE_DEVICE), "");
    EXPECT_EQ(value(ACF_VARIABLE_SYNTHESIS_SEED), "<null>");

    m_acf->set_value(ACF_VARIABLE_DEVICE, "SYN_J300_C1");
    ASSERT_TRUE(m_acf->write_lock(false));
    EXPECT_TRUE(m_acf->is_write_locked());
    EXPECT_FALSE(m_acf->read_lock(false));  // a writer holds the lock
    EXPECT_TRUE(m_acf->store(true, false));
    m_acf->write_unlock(true);
    EXPECT_FALSE(m_acf->is_write_locked());

    // Opens the project anew, so the values below must come from the stored file and not from
    // memory.
    ASSERT_TRUE(open());
    EXPECT_EQ(value(ACF_VARIABLE_DEVICE), "SYN_J300_C1");
    EXPECT_EQ(value(ACF_VARIABLE_ROUTING_BACK_ANNOTATION_MODE), "NORMAL");
    std::ifstream in(m_dir / "top.ksf");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The whole text is compared: the comment and the line without '=' are gone, the blanks are
    // trimmed, the names are in alphabetical order, and the variable read as 963 is written by
    // name.
    EXPECT_EQ(text, "DEVICE=SYN_J300_C1\nFAMILY=Jadeon\nROUTING_BACKANNOTATION_MODE=NORMAL\n");
}

TEST_F(AcfManager, LocksCountWhatWasTakenAndCanBeRefused) {
    // Drops counts left by earlier use of the manager; the exact totals at the end depend on it.
    m_acf->reset_lock_counts();
    ASSERT_TRUE(m_acf->read_lock(false));
    ASSERT_TRUE(m_acf->read_lock(true));
    EXPECT_TRUE(m_acf->is_read_locked());
    EXPECT_FALSE(m_acf->write_lock(false));  // readers hold the lock
    m_acf->read_unlock();
    m_acf->read_unlock();
    m_acf->read_unlock();  // nobody holds it: nothing happens
    EXPECT_FALSE(m_acf->is_read_locked());
    m_acf->set_refuse_locks_for_test(true);
    EXPECT_FALSE(m_acf->read_lock(true));
    EXPECT_FALSE(m_acf->write_lock(true));
    m_acf->set_refuse_locks_for_test(false);
    ASSERT_TRUE(m_acf->write_lock(false));
    m_acf->write_unlock(false);
    // A second unlock with no writer left; write_released must stay at 1.
    m_acf->write_unlock(false);
    auto const counts = m_acf->get_lock_counts();
    EXPECT_EQ(counts.read_taken, 2u);
    EXPECT_EQ(counts.read_released, 2u);
    EXPECT_EQ(counts.write_taken, 1u);
    EXPECT_EQ(counts.write_released, 1u);
    // The three refusals are the write lock asked for while readers held it, and the read and
    // write locks asked for while refusal was switched on.
    EXPECT_EQ(counts.refused, 3u);
}

TEST_F(AcfManager, AMissingProjectFailsUnlessBypassed) {
    EXPECT_FALSE(open());
    EXPECT_FALSE(m_acf->is_project_open());
    ASSERT_EQ(msg_capture_messages().size(), 1u);
    EXPECT_EQ(msg_capture_messages()[0].kind, MSG_KIND_ERROR);

    // With the bypass on, the same missing file opens as a project without settings, which the
    // first store then creates.
    m_acf->set_bypass_project_open_failure_status(true);
    EXPECT_TRUE(open());
    EXPECT_EQ(value(ACF_VARIABLE_FAMILY), "<null>");
    m_acf->set_value(ACF_VARIABLE_FAMILY, "Jadeon");
    EXPECT_TRUE(m_acf->store(true, false));  // the first store makes the file
    EXPECT_TRUE(std::filesystem::exists(m_dir / "top.ksf"));
}

TEST_F(AcfManager, AReadOnlySettingsFileIsNotWritten) {
    std::ofstream(m_dir / "top.ksf") << "FAMILY=Jadeon\n";
    ::chmod((m_dir / "top.ksf").c_str(), 0444);
    ASSERT_TRUE(open());
    EXPECT_TRUE(m_acf->is_read_only());
    // The result of setting the value is not checked; the refusal is expected from store().
    m_acf->set_value(ACF_VARIABLE_FAMILY, "Corvale");
    EXPECT_FALSE(m_acf->store(true, false));
}

// Damaged settings files: refused naming the file (and line), or the bad line
// skipped and reported once however often the file is reread.
TEST_F(AcfManager, DamagedSettingsFilesAreRefusedOrReportedOnce) {
    const std::string ksf = (m_dir / "top.ksf").string();
    struct CASE {
        const char* what;
        // A std::string with an explicit length, because one case holds a NUL that would end a C
        // string. Its 31 bytes are 14 for the family line, 10 for "DEVICE=SYN", the NUL, and 6 for
        // the rest.
        std::string content;  // written to top.ksf unless `device` is set
        bool device = false;  // top.ksf is a link to /dev/zero
        bool opens = true;
        std::string error;  // the first error posted; empty: none
        int reported = 0;   // "not a variable=value line" reports over open + two rereads
    } const cases[] = {
        {"/dev/zero in place of the file", "", true, false, "cannot open '" + ksf + "': it is not a regular file"},
        {"a line over 1 MiB", "FAMILY=Jadeon\n" + std::string((1 << 20) + 1, 'x') + "\n", false, false,
         ksf + ":2: line longer than 1048576 bytes"},
        {"a NUL byte", std::string("FAMILY=Jadeon\nDEVICE=SYN\0_J300\n", 31), false, true, "", 1},
        {"junk and a nameless line", "junk\n=x\nFAMILY=Jadeon\n", false, true, "", 2},
    };
    for (const CASE& c : cases) {
        // Removes the link itself, not its target. Without this, the case after the device one
        // would write through the link into /dev/zero, and creating a link over an existing file
        // would fail.
        std::filesystem::remove(ksf);
        if (c.device)
            std::filesystem::create_symlink("/dev/zero", ksf);
        else
            std::ofstream(ksf, std::ios::binary) << c.content;
        msg_capture_clear();
        ::testing::internal::CaptureStderr();
        const bool opened = open();
        if (opened) {
            // Each reread meets the same bad lines again; the count taken from stderr below shows
            // that they are not reported a second time.
            EXPECT_TRUE(m_acf->reread()) << c.what;
            EXPECT_TRUE(m_acf->reread()) << c.what;
            EXPECT_EQ(value(ACF_VARIABLE_FAMILY), "Jadeon") << c.what;
            // The line with the NUL must be skipped whole, not cut short to "SYN".
            EXPECT_EQ(value(ACF_VARIABLE_DEVICE), "<null>") << c.what;
        }
        // Taken after both rereads, so it covers the output of all three reads.
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(opened, c.opens) << c.what;
        const auto messages = msg_capture_messages();
        if (c.error.empty()) {
            EXPECT_TRUE(messages.empty()) << c.what;
        } else {
            ASSERT_FALSE(messages.empty()) << c.what;
            EXPECT_EQ(messages[0].user_text, c.error) << c.what;
        }
        int reported = 0;
        // Counts the occurrences by resuming the search one character after each hit.
        for (size_t at = err.find("not a variable=value line"); at != std::string::npos;
             at = err.find("not a variable=value line", at + 1))
            ++reported;
        EXPECT_EQ(reported, c.reported) << c.what << "\n" << err;
        m_acf->close_project();
    }
    // The bypass does not open over a file that exists and cannot be read, so
    // that store() cannot replace it.
    std::filesystem::remove(ksf);
    std::filesystem::create_symlink("/dev/zero", ksf);
    m_acf->set_bypass_project_open_failure_status(true);
    EXPECT_FALSE(open());
}

}  // namespace

namespace {

TEST_F(AcfManager, RevisionTypesCreationLogAndSideRefusals) {
    EXPECT_EQ(acf_variable_enum_to_ui_string(ACF_VARIABLE_REVISION_TYPE, 4), "PR_Base");
    EXPECT_EQ(acf_variable_enum_to_ui_string(ACF_VARIABLE_REVISION_TYPE, 5), "PR_Impl");
    EXPECT_EQ(acf_variable_enum_to_ui_string(ACF_VARIABLE_REVISION_TYPE, 9), "");
    EXPECT_EQ(acf_variable_ui_string_to_enum(ACF_VARIABLE_REVISION_TYPE, "PR_Impl", true), 5);
    // The lookup is case-sensitive here, and a text that matches nothing gives 0.
    EXPECT_EQ(acf_variable_ui_string_to_enum(ACF_VARIABLE_REVISION_TYPE, "pr_impl", true), 0);

    std::ofstream(m_dir / "top.ksf") << "REVISION_TYPE=PR_Base\n";
    std::ofstream(m_dir / "top.sdc") << "create_clock\n";
    ASSERT_TRUE(open());
    ACF_MGR_INPUT_PARAMETERS type;
    type.set_variable_type(ACF_VARIABLE_REVISION_TYPE);
    EXPECT_EQ(m_acf->get_value_enum(type), 4);
    type.set_value_enum(5);
    ASSERT_TRUE(m_acf->set_assignment(type));
    EXPECT_EQ(m_acf->get_value_enum(type), 5);

    m_acf->clear_add_revision_log();
    // The list holds a pointer to the local `type`, whose value was set to 5 above; that is the
    // enum=5 expected in the log.
    std::vector<ACF_MGR_INPUT_PARAMETERS*> const records{&type};
    m_acf->set_add_revision_refusal_for_test(1);
    EXPECT_EQ(m_acf->add_revision_to_project("r2", true, "top", nullptr, &records, false, true), 1);
    EXPECT_EQ(m_acf->get_list_of_revisions_for_project().size(), 1u);
    m_acf->set_add_revision_refusal_for_test(0);
    EXPECT_EQ(m_acf->add_revision_to_project("r2", true, "top", nullptr, &records, false, true), 0);
    // The refused attempt is logged too, so the accepted one is the second entry.
    ASSERT_EQ(m_acf->get_add_revision_log().size(), 2u);
    EXPECT_EQ(m_acf->get_add_revision_log()[1].records, std::vector<std::string>{"180 entity= to= enum=5 value=5"});

    pjc_clear_recorded_calls();
    EXPECT_TRUE(PJC_PROJECT::copy_sdc_file("r2", "top"));
    EXPECT_TRUE(std::filesystem::exists(m_dir / "r2.sdc"));
    // No "r2x.sdc" exists, so the copy fails, yet the call still appears in the record checked
    // next.
    EXPECT_FALSE(PJC_PROJECT::copy_sdc_file("r3", "r2x"));
    EXPECT_EQ(pjc_recorded_calls(), (std::vector<std::string>{"copy_sdc_file r2 top", "copy_sdc_file r3 r2x"}));

    ACF_REVISION_MANAGER* side = nullptr;
    ASSERT_EQ(m_acf->load_side_revision_if_needed("r2"), 0);
    m_acf->set_refuse_retain_for_test("r2");
    EXPECT_EQ(m_acf->retain_side_manager("r2", side), 1);
    // A refused retain leaves the pointer null, so there is nothing to release for it; the single
    // release at the end matches the retain that succeeded.
    EXPECT_EQ(side, nullptr);
    m_acf->set_refuse_retain_for_test("");
    EXPECT_EQ(m_acf->retain_side_manager("r2", side), 0);
    m_acf->release_side_manager(side);
}

}  // namespace
