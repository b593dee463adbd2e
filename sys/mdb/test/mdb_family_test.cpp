// Device families: the validation of a project's family and device (its
// decision table on what is written, in which order, the purge, the result
// and the messages), the Select Family dialog, the device check, and the
// power-estimator files, each through the entries the shell calls.
#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg.h"
#include "platform/shell/kui_app.h"
#include "platform/shell/kui_frame.h"
#include "platform/shell/proj_project.h"
#include "sys/mdb/mdb_family.h"
#include "sys/mdb/mdb_power.h"
#include "sys/mdb/mdb_select_family_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "ui_mdb_select_family_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr unsigned ID_DEVICE_NOT_IN_FAMILY = 296007, ID_DEVICE_NOT_AVAILABLE = 296008;
constexpr unsigned ID_NO_FAMILIES = 296009, ID_FAMILY_NOT_AVAILABLE = 296010, ID_END_OF_SUPPORT = 14567;

using VALIDATE = int (*)(QWidget*);

std::vector<unsigned> posted_ids() {
    std::vector<unsigned> ids;
    for (MSG_CAPTURED_MESSAGE const& m : msg_capture_messages())
        if (m.kind != MSG_KIND_DEBUG) ids.push_back(m.id);
    return ids;
}

class MdbFamily : public ::testing::Test {
  public:
    void SetUp() override {
        msg_capture_clear();
        msg_clear_question_answers();
        kui_clear_recorded_requests();
        DEV_FAMILY_MANAGER::clear_trait_overrides_for_test();
    }
    void TearDown() override {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->set_refuse_locks_for_test(false);
        acf->close_project();
        DEV_FAMILY_MANAGER::clear_trait_overrides_for_test();
        msg_clear_question_answers();
    }
    // Opens project "top" with the family and device lines given (none for "").
    void open_project(std::string const& family, std::string const& device, std::string const& more = "") {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->close_project();
        std::string text = "# top\n";
        if (!family.empty()) text += "FAMILY=" + family + "\n";
        if (!device.empty()) text += "DEVICE=" + device + "\n";
        m_dir.write("top.ksf", text + more);
        ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true));
        acf->clear_set_assignment_log();
        m_purges = acf->get_purge_count();
    }
    static std::string value(int variable) {
        ACF_MGR_INPUT_PARAMETERS input;
        input.set_variable_type(ACF_VARIABLE_TYPE_ENUM(variable));
        const char* v = ACF_MANAGER::get_acf_manager()->get_value(input);
        return v != nullptr ? v : "";
    }
    // Only `families` stay selectable (the others lose the supported trait).
    static void selectable_only(std::vector<DEV_FAMILY_ENUM> const& families) {
        for (int v = 1; v < 74; ++v) {
            DEV_FAMILY_ENUM const f = DEV_FAMILY_ENUM(v);
            if (!dstr_is_valid_dev_family_enum(f)) continue;
            bool const keep = std::find(families.begin(), families.end(), f) != families.end();
            DEV_FAMILY_MANAGER::set_trait_for_test(f, DEV_FAMILY_TRAIT_SUPPORTED, keep);
        }
    }
    unsigned purges() const { return ACF_MANAGER::get_acf_manager()->get_purge_count() - m_purges; }

    FIO_TEMP_DIR m_dir{"mdb_family"};
    unsigned m_purges = 0;
};

TEST_F(MdbFamily, ValidationWritesDeviceBeforeFamilyPurgesOnYesAndAnswersItsResult) {
    auto const jadeon = DEV_FAMILY_JADEON;
    struct CASE {
        const char* name;
        const char* family;
        const char* device;
        std::vector<int> answers;
        std::optional<std::vector<DEV_FAMILY_ENUM>> selectable;
        int result;
        std::vector<int> written;  // variables, in order
        const char* new_device;    // nullptr: unchanged
        const char* new_family;
        unsigned purged;
        std::vector<unsigned> ids;
    } const cases[] = {
        {"empty family", "", "SYN_J300_X9", {}, {}, 1, {}, nullptr, nullptr, 0, {}},
        {"automatic device in any case", "Jadeon", "aUtO", {}, {}, 1, {}, nullptr, nullptr, 0, {}},
        {"empty device", "Jadeon", "", {}, {}, 1, {707}, "SYN_J300_C1", nullptr, 0, {}},
        {"device of another family, yes",
         "Jadeon",
         "SYN_W100_C1",
         {6},
         {},
         1,
         {707},
         "SYN_J300_C1",
         nullptr,
         1,
         {ID_DEVICE_NOT_IN_FAMILY}},
        {"device not for compilation, no",
         "Jadeon",
         "SYN_J300_ES",
         {7},
         {},
         1,
         {707},
         "SYN_J300_C1",
         nullptr,
         0,
         {ID_DEVICE_NOT_AVAILABLE}},
        {"unknown device, yes",
         "Jadeon",
         "NOPE",
         {6},
         {},
         1,
         {707},
         "SYN_J300_C1",
         nullptr,
         1,
         {ID_DEVICE_NOT_AVAILABLE}},
        {"device not installed, no",
         "Jadeon",
         "SYN_J300_X9",
         {7},
         {},
         1,
         {707},
         "SYN_J300_C1",
         nullptr,
         0,
         {ID_DEVICE_NOT_AVAILABLE}},
        {"good device", "Jadeon", "SYN_J300_C1", {}, {}, 1, {}, nullptr, nullptr, 0, {}},
        {"family without a default part", "Tessarine", "", {}, {}, 1, {707}, "AUTO", nullptr, 0, {}},
        {"nothing selectable",
         "Corvale",
         "x",
         {},
         std::vector<DEV_FAMILY_ENUM>{},
         0,
         {},
         nullptr,
         nullptr,
         0,
         {ID_NO_FAMILIES}},
        {"one selectable, yes",
         "Corvale",
         "SYN_W100_C1",
         {6},
         std::vector{jadeon},
         1,
         {707, 383},
         "SYN_J300_C1",
         "Jadeon",
         1,
         {ID_FAMILY_NOT_AVAILABLE}},
        {"one selectable, cancel",
         "Corvale",
         "SYN_W100_C1",
         {2},
         std::vector{jadeon},
         0,
         {},
         nullptr,
         nullptr,
         0,
         {ID_FAMILY_NOT_AVAILABLE}},
        {"one selectable, no",
         "Corvale",
         "SYN_W100_C1",
         {7},
         std::vector{jadeon},
         1,
         {707, 383},
         "SYN_J300_C1",
         "Jadeon",
         0,
         {ID_FAMILY_NOT_AVAILABLE}},
        {"unknown family name, no",
         "Nope",
         "",
         {7},
         std::vector{jadeon},
         1,
         {707, 383},
         "SYN_J300_C1",
         "Jadeon",
         0,
         {ID_FAMILY_NOT_AVAILABLE}},
        {"no longer supported, yes",
         "Ossary",
         "",
         {6},
         {},
         1,
         {707, 383},
         nullptr,
         nullptr,
         1,
         {ID_FAMILY_NOT_AVAILABLE}},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        DEV_FAMILY_MANAGER::clear_trait_overrides_for_test();
        // Ossary's row: only Haldrin is offered, it has no parts.
        if (std::string(c.family) == "Ossary") selectable_only({DEV_FAMILY_HALDRIN});
        if (c.selectable) selectable_only(*c.selectable);
        open_project(c.family, c.device);
        msg_capture_clear();
        msg_queue_question_answers(c.answers);
        EXPECT_EQ(mdb_test_entry<VALIDATE>("mdb_dyn_validate_family_and_device_settings")(nullptr), c.result);
        EXPECT_EQ(ACF_MANAGER::get_acf_manager()->get_set_assignment_log(), c.written);
        if (c.new_device != nullptr) {
            EXPECT_EQ(value(707), c.new_device);
        }
        if (c.new_family != nullptr) {
            EXPECT_EQ(value(383), c.new_family);
        }
        if (c.written.empty()) {
            EXPECT_EQ(value(707), c.device);
            EXPECT_EQ(value(383), c.family);
        }
        if (std::string(c.family) == "Ossary" && c.result == 1) {
            EXPECT_EQ(value(707), "AUTO");
            EXPECT_EQ(value(383), "Haldrin");
        }
        EXPECT_EQ(purges(), c.purged);
        EXPECT_EQ(posted_ids(), c.ids);
        // What was written was saved: the file holds it after a reread.
        if (!c.written.empty()) {
            std::string const saved = m_dir.read("top.ksf");
            EXPECT_NE(saved.find("DEVICE="), std::string::npos);
        }
    }
}

TEST_F(MdbFamily, ARefusedLockOrNoProjectWritesNothing) {
    open_project("Jadeon", "");
    // The shell's current project is the project library's.
    ASSERT_NE(PROJ_PROJECT::get_current(), nullptr);
    EXPECT_EQ(PROJ_PROJECT::get_current()->get_project_dir(), m_dir.string());
    EXPECT_EQ(mdb_get_current_project()->get_project_dir(), m_dir.string());
    ACF_MANAGER::get_acf_manager()->set_refuse_locks_for_test(true);
    EXPECT_EQ(mdb_test_entry<VALIDATE>("mdb_dyn_validate_family_and_device_settings")(nullptr), 1);
    EXPECT_TRUE(ACF_MANAGER::get_acf_manager()->get_set_assignment_log().empty());
    EXPECT_EQ(value(707), "");
    ACF_MANAGER::get_acf_manager()->set_refuse_locks_for_test(false);
    ACF_MANAGER::get_acf_manager()->close_project();
    EXPECT_EQ(mdb_test_entry<VALIDATE>("mdb_dyn_validate_family_and_device_settings")(nullptr), 0);
    EXPECT_TRUE(posted_ids().empty());
}

// Runs the validation of a project of `family` and `device` with several
// families offered; `act` handles the Select Family dialog.
struct DIALOG_CASE {
    const char* name;
    const char* family;
    const char* device;
    const char* choose;  // nullptr: cancel
    bool purge;
    int result;
    std::vector<int> written;
    const char* new_device;
};

TEST_F(MdbFamily, TheSelectionDialogDecidesFamilyDeviceAndPurge) {
    DIALOG_CASE const cases[] = {
        {"cancelled", "Corvale", "SYN_J300_C1", nullptr, false, 0, {}, nullptr},
        {"device of another family becomes automatic",
         "Corvale",
         "SYN_J300_C1",
         "Brambleridge",
         true,
         1,
         {707, 383},
         "AUTO"},
        {"device of the chosen family stays", "Corvale", "SYN_B200_C1", "Brambleridge", false, 1, {383}, nullptr},
        {"device not for compilation stays", "Corvale", "SYN_J300_ES", "Wyvernel", false, 1, {383}, nullptr},
        {"empty device becomes automatic", "Corvale", "", "Wyvernel", false, 1, {707, 383}, "AUTO"},
        {"unknown device is not touched", "Corvale", "NOPE", "Wyvernel", false, 1, {383}, nullptr},
    };
    selectable_only({DEV_FAMILY_WYVERNEL, DEV_FAMILY_BRAMBLERIDGE, DEV_FAMILY_JADEON});
    for (DIALOG_CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        open_project(c.family, c.device);
        msg_capture_clear();
        std::vector<std::string> offered;
        QTimer::singleShot(0, [&] {
            auto* const dlg = qobject_cast<MDB_SELECT_FAMILY_DLG*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            for (int row = 0; row < dlg->model()->rowCount(); ++row)
                offered.push_back(dlg->model()->item(row)->text().toStdString());
            EXPECT_EQ(dlg->get_selected_family(), "Brambleridge");  // the first after sorting
            EXPECT_TRUE(
                dlg->ui().label->text().startsWith("<p>Device support for the \"Corvale\" family is not "
                                                   "installed. Select another device family or install"));
            if (c.choose == nullptr) {
                dlg->reject();
                return;
            }
            QList<QStandardItem*> const items = dlg->model()->findItems(c.choose);
            ASSERT_EQ(items.size(), 1);
            dlg->ui().listView->setCurrentIndex(items.front()->index());
            dlg->ui().checkBox->setChecked(c.purge);
            dlg->ui().buttonBox->button(QDialogButtonBox::Ok)->click();
        });
        EXPECT_EQ(mdb_test_entry<VALIDATE>("mdb_dyn_validate_family_and_device_settings")(nullptr), c.result);
        EXPECT_EQ(offered, (std::vector<std::string>{"Brambleridge", "Jadeon", "Wyvernel"}));
        EXPECT_EQ(ACF_MANAGER::get_acf_manager()->get_set_assignment_log(), c.written);
        if (c.choose != nullptr) {
            EXPECT_EQ(value(383), c.choose);
        }
        EXPECT_EQ(value(707), c.new_device != nullptr ? c.new_device : c.device);
        EXPECT_EQ(purges(), c.purge ? 1u : 0u);
        EXPECT_TRUE(posted_ids().empty());
    }
}

TEST_F(MdbFamily, TheDialogExplainsEndOfSupportNotInstalledAndNotAvailable) {
    // An end-of-support family posts its message in the check and again for the text.
    open_project("Wyvernel II", "");
    QTimer::singleShot(0, [] {
        auto* const dlg = qobject_cast<MDB_SELECT_FAMILY_DLG*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_TRUE(dlg->ui().label->text().contains("For designs targeting \"Wyvernel II\" devices, you must"));
        dlg->reject();
    });
    EXPECT_EQ(mdb_test_entry<VALIDATE>("mdb_dyn_validate_family_and_device_settings")(nullptr), 0);
    EXPECT_EQ(posted_ids(), (std::vector<unsigned>{ID_END_OF_SUPPORT, ID_END_OF_SUPPORT}));
    EXPECT_NE(msg_capture_messages().front().user_text.find(">Device Support List</a>"), std::string::npos);

    std::vector<DEV_FAMILY_ENUM> const families = {DEV_FAMILY_JADEON, DEV_FAMILY_MERROWAY, DEV_FAMILY_BRAMBLERIDGE};
    MDB_SELECT_FAMILY_DLG dlg(families, "Ossary", mdb_shell_parent());
    EXPECT_EQ(dlg.model()->rowCount(), 2);  // the excluded family is not listed
    dlg.update_dialog_message_text("Ossary");
    EXPECT_EQ(dlg.ui().label->text().toStdString(),
              std::string("<p>Device support for the \"Ossary\" family is not available. For more information, "
                          "visit the ") +
                  MDB_DEVICE_SUPPORT_LIST_URL + " on the Kelvo website.</p>");
    dlg.update_dialog_message_text("Corvale");
    EXPECT_TRUE(dlg.ui().label->text().contains("family is not installed. Select another device family or"));
    EXPECT_EQ(dlg.ui().label_1->text(), "Kelvo recommends removing all location assignments when changing the device.");
    EXPECT_FALSE(dlg.ui().checkBox->isChecked());
    Ui_MDB_SELECT_FAMILY_DLG& ui = dlg.ui();
    mdb_expect_as_seen(dlg, "mdb_select_family_dlg", QSize(),
                       {ui.label, ui.label_1, ui.label_2, ui.listView, ui.checkBox, ui.buttonBox}, {ui.listView});
    MDB_SELECT_FAMILY_DLG empty({}, "Ossary", nullptr);
    EXPECT_EQ(empty.get_selected_family(), "");
}

TEST_F(MdbFamily, DeviceCheckAnswersWhetherAnyFamilyCanBeTargeted) {
    using CHECK = int (*)();
    EXPECT_EQ(mdb_test_entry<CHECK>("mdb_dyn_check_if_device_installed")(), 1);
    EXPECT_TRUE(posted_ids().empty());
    selectable_only({});
    EXPECT_EQ(mdb_test_entry<CHECK>("mdb_dyn_check_if_device_installed")(), 0);
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{ID_NO_FAMILIES});
    EXPECT_NE(msg_capture_messages().front().user_text.find(">Download Center</a>"), std::string::npos);
    // The family functions on their own.
    EXPECT_FALSE(mdb_family_is_installed("Merroway", nullptr));  // excluded
    EXPECT_FALSE(mdb_family_is_installed("Corvale", nullptr));   // not installed
    EXPECT_FALSE(mdb_family_no_longer_supported("Nope", true));
    msg_capture_clear();
    EXPECT_TRUE(mdb_family_no_longer_supported("ossary", true));
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{296005});
    DEV_PART_ENUM part = DEV_PART_INVALID;
    EXPECT_FALSE(mdb_device_is_installed("SYN_J300_X9", &part));
    EXPECT_TRUE(mdb_device_is_installed("syn_j300_c1", &part));
    EXPECT_EQ(part, DEV_PART_SYN_J300_C1);
}

// ---------------------------------------------------------------- power files
TEST_F(MdbFamily, PowerEstimatorFileNamesAndFlows) {
    using ENTRY = void (*)();
    auto const early = mdb_test_entry<ENTRY>("mdb_dyn_generate_power_estimator_file_vorq");
    auto const thermal = mdb_test_entry<ENTRY>("mdb_dyn_generate_power_estimator_file_thalm");
    auto const flows = [] {
        std::vector<std::string> starts;
        for (std::string const& r : kui_recorded_requests())
            if (r.rfind("app_start_flow ", 0) == 0) starts.push_back(r.substr(0, r.rfind(" 1 0 1")));
        kui_clear_recorded_requests();
        return starts;
    };
    struct CASE {
        const char* family;
        std::string more;  // further settings lines
        std::vector<std::string> flows;
    } const cases[] = {
        {"Jadeon", "", {"app_start_flow 32 top_early_pwr.epe", "app_start_flow 77 top.ptc"}},
        {"Jadeon", "1805=my pe file\n", {"app_start_flow 32 my pe file", "app_start_flow 77 top.ptc"}},
        {"Jadeon", "1806=heat\n", {"app_start_flow 32 top_early_pwr.epe", "app_start_flow 77 heat"}},
        {"Haldrin", "", {"app_start_flow 32 top_early_pwr.txt", "app_start_flow 77 top.txt"}},
        {"Merroway", "", {"app_start_flow 32 top_early_pwr.txt", "app_start_flow 77 top.txt"}},
        {"Quendal", "", {"app_start_flow 32 top_early_pwr.txt", "app_start_flow 77 top.txt"}},
        {"Ruskvale", "", {"app_start_flow 32 top_early_pwr.txt", "app_start_flow 77 top.txt"}},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + c.more);
        open_project(c.family, "", c.more);
        kui_clear_recorded_requests();
        early();
        thermal();
        EXPECT_EQ(flows(), c.flows);
        EXPECT_TRUE(posted_ids().empty());
    }
    // A family that cannot export them: the warning of each kind, no flow.
    open_project("Wyvernel", "");
    msg_capture_clear();
    early();
    thermal();
    EXPECT_TRUE(flows().empty());
    EXPECT_EQ(posted_ids(), (std::vector<unsigned>{296014, 21682}));
    // No current project: the name as passed; a refused lock: the default name.
    ACF_MANAGER::get_acf_manager()->close_project();
    mdb_impl_generate_power_estimator_file("Jadeon", "", false);
    EXPECT_EQ(flows(), std::vector<std::string>{"app_start_flow 32 early_pwr.epe"});
    open_project("Jadeon", "", "1805=assigned\n");
    ACF_MANAGER::get_acf_manager()->set_refuse_locks_for_test(true);
    early();
    EXPECT_EQ(flows(), std::vector<std::string>{"app_start_flow 32 top_early_pwr.epe"});
    ACF_MANAGER::get_acf_manager()->set_refuse_locks_for_test(false);
    // A read lock the caller holds is used and left held.
    ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->read_lock(true));
    EXPECT_EQ(mdb_impl_get_power_estimator_filename(DEV_FAMILY_JADEON, "b", false), "assigned");
    EXPECT_TRUE(ACF_MANAGER::get_acf_manager()->is_read_locked());
    ACF_MANAGER::get_acf_manager()->read_unlock();
}

}  // namespace
