/*
 * Opens the fixture's projects through KATM_FRAMEWORK and checks what initialize_databases
 * returns, posts and leaves open. Tests put the compiled design and the settings on disk first,
 * because opening compares the two. The framework and the project manager are single shared
 * objects, so the table test resets them before each row.
 */
#include "atm/katm/test/katm_test_fixture.h"

namespace {

using KatmOpen = KatmFixture;

// Opens the project "top" of the fixture for the update action.
bool open_for_update(std::string const& project) {
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    fw->process_file_argument(project.c_str());
    // This flag is the action. Without it initialize_databases opens nothing.
    fw->m_update_mif = true;
    // A facade failure is recorded as a test failure, so the returned value speaks for the
    // databases alone.
    EXPECT_TRUE(fw->create_facade());
    return fw->initialize_databases();
}

TEST_F(KatmOpen, NothingIsOpenedWithoutAnAction) {
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    fw->process_file_argument(project().c_str());
    ASSERT_TRUE(fw->create_facade());
    // Having nothing to do counts as success, not as an error.
    EXPECT_TRUE(fw->initialize_databases());
    EXPECT_FALSE(ACF_MANAGER::get_acf_manager()->is_project_open());
    EXPECT_EQ(fw->m_design, nullptr);
}

// The device and family settings of the project against the compiled design
// (Jadeon, SYN_J300_C1).
TEST_F(KatmOpen, SettingsAreCheckedAgainstTheCompiledDesign) {
    struct CASE {
        std::vector<std::string> settings;
        bool result;
        unsigned message;  // 0: none
        std::string argument;
    };
    // In the SYN_B200_C1 row both part and family differ from the design, yet only the family
    // message 39009 is expected, without 39010 beside it.
    CASE const cases[] = {
        {{}, true, 0, ""},               // the database's own device
        {{"DEVICE=auto"}, true, 0, ""},  // AUTO in any case
        {{"FAMILY=Jadeon", "DEVICE=SYN_J300_C1"}, true, 0, ""},
        {{"DEVICE=SYN_J300_X9"}, false, 39010, "SYN_J300_X9"},  // not installed
        {{"DEVICE=SYN_J300_ES"}, false, 39010, "SYN_J300_ES"},  // part trait 16
        {{"DEVICE=NO_SUCH_PART"}, false, 39010, "NO_SUCH_PART"},
        {{"DEVICE=SYN_J300_C2"}, false, 39010, "SYN_J300_C2"},                    // another part of the same family
        {{"FAMILY=Jadeon", "DEVICE=SYN_B200_C1"}, false, 39009, "Brambleridge"},  // the device's family wins
        {{"FAMILY=Brambleridge", "DEVICE=AUTO"}, false, 39009, "Brambleridge"},
        {{"FAMILY=Nowhere", "DEVICE=AUTO"}, false, 20008, "Nowhere"},  // unsupported family
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.settings));
        // Without the reset, messages of the previous row would be counted again and its project
        // could still be open.
        reset_process_state();
        write_design(DEV_FAMILY_JADEON, "SYN_J300_C1");
        write_settings(c.settings);
        EXPECT_EQ(open_for_update(project()), c.result);
        std::vector<unsigned> const ids = posted_ids();
        if (c.message == 0) {
            EXPECT_TRUE(ids.empty());
        } else {
            // A refused open posts exactly one message. The assertion also guards ids[0].
            ASSERT_EQ(ids.size(), 1u);
            EXPECT_EQ(ids[0], c.message);
            EXPECT_NE(posted_text(c.message).find(c.argument), std::string::npos) << posted_text(c.message);
        }
    }
}

TEST_F(KatmOpen, ASuccessfulOpenBindsTheDesignToTheFacade) {
    write_design(DEV_FAMILY_JADEON, "SYN_J300_C1");
    // AUTO names no part, so the part and family checked below have to come from the compiled
    // design.
    write_settings({"DEVICE=AUTO"});
    ASSERT_TRUE(open_for_update(project()));
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    CMP_FACADE* facade = fw->get_facade();
    ASSERT_NE(fw->m_design, nullptr);
    // Compares pointers: the framework must hold the very object that KHD_ROOT owns, not an equal
    // one.
    EXPECT_EQ(fw->m_design, KHD_ROOT::get().get_design(""));
    EXPECT_EQ(facade->get_current_revision_namespace(), fw->m_design->get_current_view()->get_revision_namespace());
    EXPECT_EQ(facade->get_device_family(), DEV_FAMILY_JADEON);
    EXPECT_EQ(facade->get_part(), DEV_PART_SYN_J300_C1);
    // Family and part are checked in the facade and again in the chip entry, since the two must
    // agree.
    CDB_CHIP_DB_ENTRY* chip = kcu_get_chip_entry(facade);
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->get_part_enum(), DEV_PART_SYN_J300_C1);
    EXPECT_EQ(chip->get_user_family_enum(), DEV_FAMILY_JADEON);
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    EXPECT_TRUE(acf->is_project_open());
    EXPECT_TRUE(acf->is_project_opened_by_caller());  // this step opened it
}

TEST_F(KatmOpen, AnOpenProjectIsNotOpenedAgain) {
    write_design(DEV_FAMILY_JADEON, "SYN_J300_C1");
    write_settings({});
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    // Opened here first, so the later step finds the project open and must not claim it: the flag
    // stays false, whereas the test above expects true.
    ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true));
    ASSERT_TRUE(open_for_update(project()));
    EXPECT_FALSE(acf->is_project_opened_by_caller());
}

TEST_F(KatmOpen, AMissingDesignFailsWithTheDatabasesMessage) {
    // Settings alone, with no write_design, so it is the database that fails to open.
    write_settings({});
    EXPECT_FALSE(open_for_update(project()));
    std::vector<unsigned> const ids = posted_ids();
    ASSERT_EQ(ids.size(), 1u);
    // The message is recognised by the tag in its text rather than by an id.
    EXPECT_NE(msg_capture_messages()[0].text.find("EKHD_DATABASE"), std::string::npos);
}

}  // namespace
