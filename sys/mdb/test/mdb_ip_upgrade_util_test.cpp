// The IP upgrade rules: one table of records against every rule, then the
// paths against the project directory.
#include "platform/acf/acf_manager.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/ipman_ip_info.h"
#include "sys/mdb/mdb_ip_upgrade_dlg.h"

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using U = MDB_IP_UPGRADE_UTIL;

// What every rule answers for one record. The tooltip's "null" is a null
// QString; an empty expected icon number means no icon.
struct MDB_IP_RULE_ROW {
    // Shown by SCOPED_TRACE when a check of this row fails.
    const char* name;
    // Changes the base record in place, so a row spells out just its difference from a plain IP.
    std::function<void(IPMAN_IP_INFO&)> edit;
    // The answers, in order, of is_ip_must_upgrade, is_ip_auto_upgradable,
    // is_ip_manually_upgradable, is_ip_generated_by_ksys and is_ip_standard_tool_name.
    bool must, auto_up, manual, by_ksys, standard;
    MDB_IP_UPGRADE_RESULT_STATUS_ENUM status;
    int icon;             // 0: no icon
    const char* tooltip;  // nullptr: a null text
    const char* version;
    const char* families;
    const char* description;
};

bool same_icon(const QIcon& a, const QIcon& b) {
    // Two null icons are equal and a null one differs from any other. Without this step a null
    // icon would be compared through an empty image.
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
    return a.pixmap(16, 16).toImage() == b.pixmap(16, 16).toImage();
}

// Each row checks all rules and not just the one its edit aims at, so a field that starts to
// influence another rule shows up as a failure. A new rule needs a field in the row structure and
// a check in the loop.
TEST(MdbIpUpgradeUtil, EveryRuleOnATableOfRecords) {
    // Makes families from plain numbers. In the table 73 turns the whole text into "All", even
    // after Jadeon, while 9999 adds nothing.
    const auto family = [](int value) { return static_cast<DEV_FAMILY_ENUM>(value); };
    // A plain top-level IP of the parameter editor: state 9, flow 0, a source file.
    const auto base = [](IPMAN_IP_INFO& ip) {
        ip.m_tool_name = "pll";
        ip.m_version = "21.1";
        // The generator decides whether a record counts as made by the system tool, and "custom"
        // does not.
        ip.m_generator = "custom";
        // A manual upgrade needs a source file. An empty name or the exact "not available" text
        // rules it out, but "n/a" in lower case passes as a file name.
        ip.m_source_file = "ip/pll.ip";
        ip.m_description = "PLL";
    };
    constexpr auto S = MDB_IP_UPGRADE_RESULT_STATUS_SUCCESS;
    constexpr auto FD = MDB_IP_UPGRADE_RESULT_STATUS_FAILED_DORAVIK;
    // The flow picks between the two failures: result 3 gives this one with flow 5 and the other
    // with flow 9, and result 4 with flow 6 gives the other as well.
    constexpr auto FK = MDB_IP_UPGRADE_RESULT_STATUS_FAILED_KSYS;
    // Expected for records without a result and also for result 1, so just 2, 3 and 4 of the
    // tested values lead to a status.
    constexpr auto N = MDB_IP_UPGRADE_RESULT_STATUS_NONE;
    // States 0 and 4 mark the ends of the must-upgrade range, with -1 just outside it. Flows 3, 5,
    // 6 and 8 allow the automatic upgrade, but flow 6 does so at state 6 and not at state 5. Flow
    // 4 also depends on the parent: a named system rules it out, an empty parent does not. Flows
    // 1, 2 and 5 rule out the manual upgrade, as do state 8 and the blocked flag.
    const std::vector<MDB_IP_RULE_ROW> rows = {
        {"plain", [](IPMAN_IP_INFO&) {}, false, false, true, false, false, N, 80, nullptr, "21.1", "", "PLL"},
        {"state 0 must upgrade", [](IPMAN_IP_INFO& ip) { ip.m_ip_state = 0; }, true, false, true, false, false, N, 80,
         nullptr, "21.1", "", "PLL"},
        {"state 4 must upgrade", [](IPMAN_IP_INFO& ip) { ip.m_ip_state = 4; }, true, false, true, false, false, N, 80,
         nullptr, "21.1", "", "PLL"},
        {"negative state", [](IPMAN_IP_INFO& ip) { ip.m_ip_state = -1; }, false, false, true, false, false, N, 80,
         nullptr, "21.1", "", "PLL"},
        {"flow 6 state 5", [](IPMAN_IP_INFO& ip) { ip.m_ip_flow = 6, ip.m_ip_state = 5; }, false, false, true, false,
         false, N, 80, nullptr, "21.1", "", "PLL"},
        {"flow 6 state 6", [](IPMAN_IP_INFO& ip) { ip.m_ip_flow = 6, ip.m_ip_state = 6; }, false, true, true, false,
         false, N, 80, nullptr, "21.1", "", "PLL"},
        {"flow 5 never manual", [](IPMAN_IP_INFO& ip) { ip.m_ip_flow = 5; }, false, true, false, false, false, N, 80,
         nullptr, "21.1", "", "PLL"},
        {"flow 1 neither", [](IPMAN_IP_INFO& ip) { ip.m_ip_flow = 1; }, false, false, false, false, false, N, 80,
         nullptr, "21.1", "", "PLL"},
        {"flow 2 neither", [](IPMAN_IP_INFO& ip) { ip.m_ip_flow = 2; }, false, false, false, false, false, N, 80,
         nullptr, "21.1", "", "PLL"},
        {"flow 3 both", [](IPMAN_IP_INFO& ip) { ip.m_ip_flow = 3; }, false, true, true, false, false, N, 80, nullptr,
         "21.1", "", "PLL"},
        {"flow 8 both", [](IPMAN_IP_INFO& ip) { ip.m_ip_flow = 8; }, false, true, true, false, false, N, 80, nullptr,
         "21.1", "", "PLL"},
        {"flow 7 manual only", [](IPMAN_IP_INFO& ip) { ip.m_ip_flow = 7; }, false, false, true, false, false, N, 80,
         nullptr, "21.1", "", "PLL"},
        {"flow 9 manual only", [](IPMAN_IP_INFO& ip) { ip.m_ip_flow = 9; }, false, false, true, false, false, N, 80,
         nullptr, "21.1", "", "PLL"},
        {"encrypted never manual", [](IPMAN_IP_INFO& ip) { ip.m_ip_state = 8, ip.m_ip_flow = 3; }, false, true, false,
         false, false, N, 80, nullptr, "21.1", "", "PLL"},
        {"manual upgrade blocked", [](IPMAN_IP_INFO& ip) { ip.m_manual_upgrade_blocked = true; }, false, false, false,
         false, false, N, 80, nullptr, "21.1", "", "PLL"},
        {"no source file", [](IPMAN_IP_INFO& ip) { ip.m_source_file.clear(); }, false, false, false, false, false, N,
         80, nullptr, "21.1", "", "PLL"},
        {"source file not available", [](IPMAN_IP_INFO& ip) { ip.m_source_file = IPMAN_NA_STR; }, false, false, false,
         false, false, N, 80, nullptr, "21.1", "", "PLL"},
        {"source file not available in other case", [](IPMAN_IP_INFO& ip) { ip.m_source_file = "n/a"; }, false, false,
         true, false, false, N, 80, nullptr, "21.1", "", "PLL"},
        {"empty parent: auto by flow, not top level",
         [](IPMAN_IP_INFO& ip) { ip.m_parent_entity_name.clear(), ip.m_ip_flow = 4, ip.m_generator = IPMAN_KSYS_STR; },
         false, true, true, true, false, N, 0, nullptr, "21.1", "", "PLL"},
        {"sub-IP of a system", [](IPMAN_IP_INFO& ip) { ip.m_parent_entity_name = "sys0", ip.m_ip_flow = 4; }, false,
         false, true, false, false, N, 0, nullptr, "21.1", "", "PLL"},
        {"parent not available in other case",
         [](IPMAN_IP_INFO& ip) {
             // The parent is compared without regard to case, so "n/A" still means top level and
             // the record keeps its icon and tooltip. An empty parent does not, and loses both.
             ip.m_parent_entity_name = "n/A", ip.m_ip_flow = 4, ip.m_generator = IPMAN_TOLVANE_STR;
         },
         false, true, true, false, false, N, 80, "Stand-alone IP component.", "21.1", "", "PLL"},
        {"system generator in other case",
         [](IPMAN_IP_INFO& ip) {
             // The generator is compared in any letter case, so the upper-case name still counts
             // as the system tool.
             ip.m_generator = QString(IPMAN_KSYS_STR).toUpper().toStdString();
             // The tool name, not the generator, selects icon 526 and empties the version. The
             // stand-alone row sets just the generator and keeps icon 80 and "21.1".
             ip.m_tool_name = IPMAN_KSYS_STR;
         },
         false, false, true, true, true, N, 526, "Lorvane.", "", "", "PLL"},
        {"tool name of the PP system tool",
         [](IPMAN_IP_INFO& ip) { ip.m_generator = IPMAN_KSYS_PP_STR, ip.m_tool_name = IPMAN_KSYS_PP_STR; }, false,
         false, true, true, false, N, 526, "Lorvane.", "", "", "PLL"},
        {"stand-alone system IP", [](IPMAN_IP_INFO& ip) { ip.m_generator = IPMAN_KSYS_PP_SA_STR; }, false, false, true,
         true, false, N, 80, "Stand-alone IP component.", "21.1", "", "PLL"},
        {"regen success", [](IPMAN_IP_INFO& ip) { ip.m_regen_result = 2; }, false, false, true, false, false, S, 80,
         nullptr, "21.1", "", "PLL"},
        {"regen failed flow 9", [](IPMAN_IP_INFO& ip) { ip.m_regen_result = 3, ip.m_ip_flow = 9; }, false, false, true,
         false, false, FD, 80, nullptr, "21.1", "", "PLL"},
        {"regen failed flow 5", [](IPMAN_IP_INFO& ip) { ip.m_regen_result = 3, ip.m_ip_flow = 5; }, false, true, false,
         false, false, FK, 80, nullptr, "21.1", "", "PLL"},
        {"regen failed 4 flow 6", [](IPMAN_IP_INFO& ip) { ip.m_regen_result = 4, ip.m_ip_flow = 6; }, false, true, true,
         false, false, FD, 80, nullptr, "21.1", "", "PLL"},
        {"regen result 1", [](IPMAN_IP_INFO& ip) { ip.m_regen_result = 1; }, false, false, true, false, false, N, 80,
         nullptr, "21.1", "", "PLL"},
        {"three shown families",
         [&](IPMAN_IP_INFO& ip) {
             // Shown families are joined by a comma and a space, in this order.
             ip.m_supported_families = {DEV_FAMILY_JADEON, DEV_FAMILY_HALDRIN, DEV_FAMILY_WYVERNEL};
         },
         false, false, true, false, false, N, 80, nullptr, "21.1", "Jadeon, Haldrin, Wyvernel", "PLL"},
        {"not-listed family skipped, then all",
         [&](IPMAN_IP_INFO& ip) { ip.m_supported_families = {DEV_FAMILY_JADEON, DEV_FAMILY_OSSARY, family(73)}; },
         false, false, true, false, false, N, 80, nullptr, "21.1", "All", "PLL"},
        {"only values that are not shown",
         [&](IPMAN_IP_INFO& ip) { ip.m_supported_families = {DEV_FAMILY_OSSARY, family(9999), DEV_FAMILY_INVALID}; },
         false, false, true, false, false, N, 80, nullptr, "21.1", "", "PLL"},
        {"details of two lines after a description",
         [](IPMAN_IP_INFO& ip) { ip.m_description_details = "a & <b>x</b>\nline \"2\""; }, false, false, true, false,
         false, N, 80, nullptr, "21.1", "", "PLL<br />a & <b>x</b><br />line \"2\""},
        {"empty description, two lines of details",
         [](IPMAN_IP_INFO& ip) { ip.m_description.clear(), ip.m_description_details = "one\ntwo"; }, false, false, true,
         false, false, N, 80, nullptr, "21.1", "", "one<br />two"},
        {"details not available in other case", [](IPMAN_IP_INFO& ip) { ip.m_description_details = "n/a"; }, false,
         false, true, false, false, N, 80, nullptr, "21.1", "", "PLL"},
    };
    for (const MDB_IP_RULE_ROW& row : rows) {
        // Names the row in the failure text. The checks in the loop do not stop the test, so one
        // run reports every failing row.
        SCOPED_TRACE(row.name);
        // A fresh record for each row keeps one edit from leaking into the next.
        IPMAN_IP_INFO ip;
        base(ip);
        // The edit runs after base() because several rows clear or replace fields that base()
        // fills.
        row.edit(ip);
        EXPECT_EQ(U::is_ip_must_upgrade(&ip), row.must);
        EXPECT_EQ(U::is_ip_auto_upgradable(&ip), row.auto_up);
        EXPECT_EQ(U::is_ip_manually_upgradable(&ip), row.manual);
        EXPECT_EQ(U::is_ip_generated_by_ksys(&ip), row.by_ksys);
        EXPECT_EQ(U::is_ip_standard_tool_name(&ip), row.standard);
        EXPECT_EQ(U::get_ip_upgrade_result_status(&ip), row.status);
        // An expected icon of 0 stands for no icon, as for a record below a parent.
        EXPECT_TRUE(same_icon(U::get_ip_entity_icon(&ip), row.icon == 0 ? QIcon() : afcq_get_icon(row.icon)));
        const QString tooltip = U::get_ip_entity_tooltip_string(&ip);
        // A null and an empty QString both convert to an empty std::string, so null has to be
        // asked for directly.
        if (row.tooltip == nullptr)
            EXPECT_TRUE(tooltip.isNull()) << tooltip.toStdString();
        else
            EXPECT_EQ(tooltip.toStdString(), row.tooltip);
        EXPECT_EQ(U::get_ui_version_string(&ip).toStdString(), row.version);
        EXPECT_EQ(U::get_ui_device_family_string(&ip).toStdString(), row.families);
        // Line breaks become br tags while markup and quotes pass through unchanged. Details that
        // read "n/a" in any case add nothing, so the text stays "PLL".
        EXPECT_EQ(U::get_ui_description_string(&ip).toStdString(), row.description);
    }
}

// Every rule accepts a null record: the yes/no rules answer false, the status is "none" and the
// tooltip is null.
TEST(MdbIpUpgradeUtil, NullRecordAndFailTexts) {
    EXPECT_FALSE(U::is_ip_must_upgrade(nullptr));
    EXPECT_FALSE(U::is_ip_auto_upgradable(nullptr));
    EXPECT_FALSE(U::is_ip_manually_upgradable(nullptr));
    EXPECT_FALSE(U::is_ip_generated_by_ksys(nullptr));
    EXPECT_FALSE(U::is_ip_standard_tool_name(nullptr));
    EXPECT_FALSE(U::is_ip_generation_file_exist(nullptr));
    EXPECT_EQ(U::get_ip_upgrade_result_status(nullptr), MDB_IP_UPGRADE_RESULT_STATUS_NONE);
    EXPECT_TRUE(U::get_ip_entity_tooltip_string(nullptr).isNull());
    // These texts are empty but not null, unlike the tooltip above, so both properties are
    // checked.
    for (const QString& empty : {U::get_ip_generation_file_full_path(nullptr), U::get_ip_source_file_full_path(nullptr),
                                 U::get_ui_version_string(nullptr), U::get_ui_device_family_string(nullptr),
                                 U::get_ui_description_string(nullptr)}) {
        EXPECT_TRUE(empty.isEmpty());
        EXPECT_FALSE(empty.isNull());
    }
    EXPECT_EQ(U::get_ui_ip_upgrade_fail_string(1).toStdString(), "The file path is invalid.");
    EXPECT_EQ(U::get_ui_ip_upgrade_fail_string(2).toStdString(), "The file is write-protected and cannot be upgraded.");
    EXPECT_EQ(U::get_ui_ip_upgrade_fail_string(3).toStdString(), "The file is not a valid IP component.");
    // Codes 1 to 3 have a text. The values on either side of that range, and a negative one, give
    // a null string.
    for (int other : {0, 4, -1}) EXPECT_TRUE(U::get_ui_ip_upgrade_fail_string(other).isNull()) << other;
}

// The generation file resolves against the open project's folder (folded),
// the source file against the working folder.
TEST(MdbIpUpgradeUtil, PathsAgainstTheProjectDirectory) {
    FIO_TEMP_WORKING_DIR dir;
    const std::string project = dir.path().string() + "/proj";
    // The folders must exist first, because ofstream does not create them. The quotes keep a path
    // with spaces in one piece, and a failed command ends the test here.
    ASSERT_EQ(::system(("mkdir -p '" + project + "/ip'").c_str()), 0);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before it is looked up.
    std::ofstream(project + "/ip/pll.ip") << "x";
    std::ofstream(project + "/top.ksf") << "";
    IPMAN_IP_INFO ip;
    // The path has a step up and back, so the expected "/ip/pll.ip" shows that it is folded and
    // not just appended.
    ip.m_generation_file = "ip/../ip/pll.ip";
    ip.m_source_file = "src/./a.ip";
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    // The manager is shared between tests, so a project left open elsewhere is closed before the
    // check that needs none.
    acf->close_project();
    // The file exists under proj/ip but not under ip/ of the working folder, so the answer is
    // false until the project opens.
    EXPECT_FALSE(U::is_ip_generation_file_exist(&ip));  // no project: against the working folder
    // The checks below depend on the project folder, so a failed open ends the test.
    ASSERT_TRUE(acf->open_project(project, "top", "top", false, true, true, true, true, true));
    EXPECT_EQ(U::get_ip_generation_file_full_path(&ip).toStdString(), project + "/ip/pll.ip");
    EXPECT_TRUE(U::is_ip_generation_file_exist(&ip));
    // The open project does not affect the source file: the path has no "/proj" in it, and its
    // "./" is folded away.
    EXPECT_EQ(U::get_ip_source_file_full_path(&ip).toStdString(), dir.path().string() + "/src/a.ip");
    // The same folder with a missing file shows that the disk is consulted, not just the path
    // built.
    ip.m_generation_file = "ip/none.ip";
    EXPECT_FALSE(U::is_ip_generation_file_exist(&ip));
    // Leaves no project open for the tests that run after this one.
    acf->close_project();
}

}  // namespace
