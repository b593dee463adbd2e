/*
 * Runs back-annotation at several depths and checks the result together with the exact messages
 * posted. The fixture tests share the framework singleton and a project directory; where databases
 * are needed, the order is project argument, demotion type, facade, databases, and only then the
 * call under test. Answers of the assignment library are preset, so each outcome can be produced
 * without a fitted design. The last test needs no fixture: it loads the routing-constraints
 * library at run time and follows one object from its factory to its deletion.
 */
#include "atm/katm/test/katm_test_fixture.h"
#include "platform/fio/test/fio_temp_dir.h"

#include "atm/katm/katm_back_annotate.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/asl/asl.h"
#include "platform/rcio/rcf_drl_rcf_wrapper.h"
#include "platform/thr/thr.h"

#include <sys/stat.h>

#include <optional>

namespace {

using KatmBackAnnotate = KatmFixture;

// The file is made read-only after it is written and before the project is opened. The refusal
// comes with just the settings project open: this test creates no facade and no databases. The
// mode is put back at the end.
TEST_F(KatmBackAnnotate, ReadOnlySettingsRefuseBackAnnotation) {
    write_settings({"FAMILY=Jadeon"});
    ::chmod((m_dir / "top.ksf").c_str(), 0444);
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true));
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    fw->m_demotion_type = "pin_device";
    EXPECT_FALSE(fw->execute_pin_backannotation_pro(nullptr));
    // Comparing the whole id list also proves that nothing else was posted before or after the
    // refusal.
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{39013});
    EXPECT_EQ(posted_text(39013),
              "Can't run Compiler Database Interface with the --back_annotate option when the project setting files "
              "are read-only");
    ::chmod((m_dir / "top.ksf").c_str(), 0644);
}

TEST_F(KatmBackAnnotate, UnknownDemotionTypesAreIllegal) {
    write_design(DEV_FAMILY_JADEON, "SYN_J300_C1");
    write_settings({});
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    fw->process_file_argument(project().c_str());
    // The member holds an accepted type so that setup gets through. The illegal "lab" goes
    // straight to katm_back_annotate, so the message must come from its argument and not from this
    // member.
    fw->m_demotion_type = "pin_device";
    ASSERT_TRUE(fw->create_facade());
    ASSERT_TRUE(fw->initialize_databases());
    // Drops whatever the setup posted; otherwise the exact id comparison below would include it.
    msg_capture_clear();
    EXPECT_FALSE(katm_back_annotate(fw->get_facade(), "lab", "", false));
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{39011});
    EXPECT_EQ(posted_text(39011),
              "Demotion type lab specified for Compiler Database Interface (design_db_tool) --back_annotate option is "
              "illegal. Refer to --help for legal demotion types.");
}

// The assignment library's answers decide the message and the result.
TEST_F(KatmBackAnnotate, AssignmentLibraryAnswersGiveTheirMessages) {
    write_design(DEV_FAMILY_JADEON, "SYN_J300_C1");
    write_settings({});
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    fw->process_file_argument(project().c_str());
    fw->m_demotion_type = "pin_device";
    ASSERT_TRUE(fw->create_facade());
    ASSERT_TRUE(fw->initialize_databases());
    // One preset of the library and what must follow: the first two members are its answers, with
    // nullopt leaving one unset, rcf is the file name argument, and id is the single message
    // expected.
    struct CASE {
        std::optional<int> can;
        std::optional<int> back_annotate;
        const char* rcf;
        bool result;
        unsigned id;
    };
    // A "can" answer of 0 and a back_annotate answer of 2 end alike: 39016 without a file name,
    // 39017 with "top.rcf". An answer of 6 gives 39011, the id also posted for an illegal demotion
    // type.
    const CASE cases[] = {
        {std::nullopt, std::nullopt, "", true, 39020},  // the project directory exists: success
        {0, std::nullopt, "", false, 39016},
        {0, std::nullopt, "top.rcf", false, 39017},
        {1, 4, "", false, 39098},
        {1, 6, "", false, 39011},
        {1, 2, "", false, 39016},
        {1, 2, "top.rcf", false, 39017},
    };
    for (const CASE& c : cases) {
        // The databases are set up once and serve all rows, so the preset answers and the captured
        // messages have to be cleared for each row.
        asl_stand_in_reset();
        asl_stand_in_set_answers({c.can, c.back_annotate, std::nullopt});
        msg_capture_clear();
        EXPECT_EQ(katm_back_annotate(fw->get_facade(), "pin_device", c.rcf, false), c.result) << c.id;
        EXPECT_EQ(posted_ids(), std::vector<unsigned>{c.id});
        if (c.id == 39016) {
            EXPECT_EQ(posted_text(39016),
                      "Run Fitter (velmora_fit) before running Compiler Database Interface (design_db_tool) with "
                      "--back_annotate option");
        }
    }
    // The project is named to the library by its directory, revision, name and program.
    const auto calls = asl_stand_in_calls();
    // The last call belongs to the last row, {1, 2, "top.rcf"}, which got past the first question
    // and so reached asl_back_annotate.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().function, "asl_back_annotate");
    EXPECT_EQ(calls.back().mask, 0x1007u);
    EXPECT_EQ(calls.back().revision, "top");
    EXPECT_EQ(calls.back().project_path.back(), '/');
    // The presets are held outside the fixture object, so they are cleared here to keep them from
    // reaching a later test.
    asl_stand_in_reset();
}

// The facade is built directly, without initialize_databases, so it has no revision namespace.
// Calling in that state breaks a precondition: it throws instead of posting a message and
// returning false.
TEST_F(KatmBackAnnotate, NoRevisionNamespaceIsAnInternalError) {
    CMP_FACADE facade(m_dir.string(), "top", "top");
    EXPECT_THROW(katm_back_annotate(&facade, "pin_device", "", false), MSG_INTERNAL_ERROR_EXCEPTION);
}

// The routing-constraints library, found by name as the program finds it.
TEST(KatmRoutingConstraintsLibrary, WritesTheFileOfAChipEntry) {
    THR_DRL_LIBRARY* lib = thr_drl_load("routing_constraints_io");
    ASSERT_NE(lib, nullptr) << thr_drl_get_error();
    // The lookup gives an untyped address, so the compiler cannot check the cast: the exported
    // function and the _FN type must be kept in step by hand.
    auto factory =
        reinterpret_cast<RCF_DRL_RCF_WRAPPER_FACTORY_FN>(thr_drl_find_function(lib, "rcf_drl_rcf_wrapper_factory"));
    auto destroy =
        reinterpret_cast<RCF_DRL_RCF_WRAPPER_DELETE_FN>(thr_drl_find_function(lib, "rcf_drl_rcf_wrapper_delete"));
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(destroy, nullptr);
    RCF_DRL_RCF_WRAPPER* rcf = factory();
    CDB_CHIP_DB_ENTRY chip("top", "SYN_J300_C1");
    CDB_ATOM_NETLIST netlist;
    EXPECT_FALSE(rcf->prepare_routing_constraints(&netlist, 0, 2));  // not set up yet
    rcf->setup(&chip, 0);
    EXPECT_EQ(rcf->get_default_file_name(), "top.rcf");
    // After setup a null netlist is still refused with false, so setup alone is not enough.
    EXPECT_FALSE(rcf->prepare_routing_constraints(nullptr, 0, 2));
    ASSERT_TRUE(rcf->prepare_routing_constraints(&netlist, 1, 2));
    const FIO_TEMP_DIR dir("katm_rcf");
    auto const path = dir / "top.rcf";
    ASSERT_TRUE(rcf->write_all_routing_constraints_to_file(path.string(), true, 0, &netlist, 0));
    // A path that cannot be created gives false, not an exception.
    EXPECT_FALSE(rcf->write_all_routing_constraints_to_file("/no/such/dir/x.rcf", true, 0, &netlist, 0));
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The full text is compared, so a line added to the format fails here. The name and device
    // come from the chip entry, and atoms is 0 because the netlist is empty.
    EXPECT_EQ(text, "# routing constraints\nchip=top\ndevice=SYN_J300_C1\natoms=0\nvkm=1\n");
    // The object goes back through the library's own delete function, and before the unload, since
    // the code that destroys it lives in the library.
    destroy(rcf);
    thr_drl_unload(lib);
}

}  // namespace
