// The rows of the IP regeneration dialog: the nine cells of a record and
// their roles, the placement of sub-IPs under their systems, the header, the
// column widths and the sort order.
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_fwd.h"
#include "platform/fio/fio_path.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/ipcatalog_manager.h"
#include "platform/shell/ipman_ip_info.h"
#include "sys/mdb/mdb_ip_regen_dlg.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItem>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Feeds hand-built IP records to the regeneration dialog and checks what its model and view make
// of them. The helpers build on each other: a plain record becomes a system, and either one
// becomes a sub-IP by naming a parent. One test takes the nine cells of a single record straight
// from the dialog; the others go through the shared record manager, which has to be filled before
// populate_ip_info builds the tree. Records and settings outlive a dialog, so the fixture clears
// them between tests.
IPMAN_IP_INFO mdb_ip(const std::string& entity, int state = 9, int flow = 0) {
    IPMAN_IP_INFO ip;
    ip.m_entity_name = entity;
    ip.m_tool_name = "ip_tool";
    ip.m_component_name = entity + "_comp";
    ip.m_version = "1.0";
    ip.m_ip_state = state;
    ip.m_ip_flow = flow;
    ip.m_source_file = entity + ".ip";
    ip.m_generation_file = "gen/" + entity + ".ip";
    return ip;
}

// A system: made by the system-integration tool and shown as a system.
IPMAN_IP_INFO mdb_system(const std::string& entity) {
    // State 9 and flow 3 come out as stage 8 and flow 3. The component name is cleared below, so
    // the dialog has to make up a display name from the tool.
    IPMAN_IP_INFO ip = mdb_ip(entity, 9, 3);
    ip.m_tool_name = IPMAN_KSYS_STR;
    ip.m_generator = IPMAN_KSYS_STR;
    ip.m_component_name = "";
    return ip;
}

// With `system` set the sub-IP can itself hold sub-IPs while the hierarchy setting is off; a plain
// one cannot. The parent is given by entity name, so it may come later in the list or not exist at
// all.
IPMAN_IP_INFO mdb_sub(const std::string& entity, const std::string& parent, bool system = false) {
    IPMAN_IP_INFO ip = system ? mdb_system(entity) : mdb_ip(entity, 9, 3);
    ip.m_parent_entity_name = parent;
    return ip;
}

// The tree as text: each row's entity, its children in brackets.
std::string tree_text(const QStandardItemModel& model) {
    std::string text;
    // A std::function rather than a plain lambda, because the walk calls itself for each row that
    // has children.
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            // No blank at the very start or right after an opening bracket. After b(c) the last
            // character is a closing bracket, so the next sibling d gets its blank: sys(b(c) d)
            // top.
            if (!text.empty() && text.back() != '(') text += " ";
            text += index.data().toString().toStdString();
            if (model.rowCount(index) > 0) {
                text += "(";
                walk(index);
                text += ")";
            }
        }
    };
    walk(QModelIndex());
    return text;
}

class MdbIpRegenRows : public ::testing::Test {
  protected:
    // Also reset before the test, so records left by a test outside this fixture cannot slip in.
    void SetUp() override { IPMAN_IP_INFO_MANAGER::reset_for_test(); }
    void TearDown() override {
        // Both settings are changed by tests below and would otherwise decide which rows or
        // columns a later test sees.
        cfg_clear_value("ip_show_doravik_hierarchy");
        cfg_clear_value("IP_UPGRADE_DEVICE_FAMILY_BLOCKING");
        IPMAN_IP_INFO_MANAGER::reset_for_test();
    }
    // A dialog filled from `infos`, as the entry points fill it.
    static std::unique_ptr<MDB_IP_REGEN_DLG> filled(const std::vector<IPMAN_IP_INFO>& infos) {
        // The records must be in place before populate_ip_info, which takes no argument and reads
        // them from the manager.
        IPMAN_IP_INFO_MANAGER::set_ip_infos_for_test(infos);
        auto dlg = std::make_unique<MDB_IP_REGEN_DLG>(nullptr);
        // The unique_ptr owns the dialog. If closing it also deleted it, the pointer would delete
        // it a second time.
        dlg->setAttribute(Qt::WA_DeleteOnClose, false);
        dlg->populate_ip_info();
        return dlg;
    }
};

// What one record's row holds; -1 for a role without a value.
struct MDB_ROW_EXPECTED {
    // A number for afcq_get_icon. 0 is kept for a null icon, so it cannot stand for an icon of its
    // own.
    int icon;  // 0: none
    const char* tooltip;
    const char* kind;
    const char* name;
    const char* version;
    const char* families;
    int status;
    const char* description;
    int stage, flow, blocked, supported, auto_upgrade;
    // Applies to the whole row: the test wants the same answer from all nine cells.
    bool red;
};

// Each case changes one fresh plain record and lists the complete row expected, so a side effect
// on a cell the case is not about also fails.
TEST_F(MdbIpRegenRows, TheCellsOfARecordAndTheirRoles) {
    struct CASE {
        const char* what;
        std::function<void(IPMAN_IP_INFO&)> change;
        MDB_ROW_EXPECTED expected;
    };
    // Casts a bare number to the enum, to pass family values for which no name is used here.
    const auto family = [](int value) { return DEV_FAMILY_ENUM(value); };
    const std::vector<CASE> cases{
        {"plain", [](IPMAN_IP_INFO&) {}, {80, "", "N/A", "pll_comp", "1.0", "", -1, "", 8, 0, 0, 1, -1, false}},
        {"stand-alone, families, details, a result; must upgrade in red",
         [&](IPMAN_IP_INFO& ip) {
             ip.m_generator = IPMAN_TOLVANE_STR;
             // State 1 stays stage 1, while the base record's state 9 becomes stage 8: in this
             // table states 0, 1 and 5 pass unchanged and 7, 8 and 9 drop by one.
             ip.m_ip_state = 1;
             ip.m_ip_flow = 3;
             // Result 2 is stored as status 0. Further down 3 stays 3, 4 becomes 2, and 1 leaves
             // the role unset.
             ip.m_regen_result = 2;
             // Five families go in and three names come out, so a family does not always add a
             // name of its own.
             ip.m_supported_families = {DEV_FAMILY_JADEON, DEV_FAMILY_OSSARY, family(73), family(9999),
                                        DEV_FAMILY_HALDRIN};
             ip.m_description = "Old <b>core</b>";
             // Details are appended to the description after a line break, and their own newline
             // turns into a break too. Markup already in the description is kept. The last
             // character is UTF-8, which is why the check decodes the expected text with fromUtf8.
             ip.m_description_details = "line 1\nline \xc3\xa9";
         },
         {80, "Stand-alone IP component.", "Tolvane", "pll_comp", "1.0", "Jadeon, All, Haldrin", 0,
          "Old <b>core</b><br />line 1<br />line \xc3\xa9", 1, 3, 0, 1, 0, true}},
        {"a system: its display name and icon (the version goes only for the exact tool name); the flow's failure",
         [](IPMAN_IP_INFO& ip) {
             // This spelling is enough for the display name "Ksys System", but version 1.0 stays
             // in its cell.
             ip.m_tool_name = "KSYS";
             ip.m_generator = "ksys";
             ip.m_component_name = IPMAN_NA_STR;
             ip.m_regen_result = 3;
             // Flow 4 is stored as 3, the same value that flow 3 gives. From there on flows drop
             // by one: 5 to 4, 6 to 5, up to 9 to 8.
             ip.m_ip_flow = 4;
             // Counts as no details, so the description role ends up empty instead of showing this
             // text.
             ip.m_description_details = "n/a";
         },
         {526, "Ksys System.", "ksys", "Ksys System", "1.0", "", 3, "", 8, 3, 0, 1, 0, false}},
        {"a system tool's stand-alone IP becomes a stand-alone kind",
         [](IPMAN_IP_INFO& ip) {
             ip.m_generator = IPMAN_KSYS_STR;
             ip.m_ip_state = 5;
             // Flow 6 turns the kind into "Ksys SA", while the icon and the tooltip remain those
             // of a system.
             ip.m_ip_flow = 6;
         },
         {526, "Ksys System.", "Ksys SA", "pll_comp", "1.0", "", -1, "", 5, 5, 0, 1, -1, false}},
        {"the pro tool: \" Pro\", its stand-alone kind",
         [](IPMAN_IP_INFO& ip) {
             // Only the generator is the pro tool here, so the record's version is kept and
             // extended: "1.0 Pro". In the next case the tool itself is the pro tool and the
             // number is dropped.
             ip.m_generator = "KSYS PP";
             ip.m_ip_flow = 6;
             ip.m_regen_result = 4;
         },
         {526, "Ksys System.", "Ksys PP SA", "pll_comp", "1.0 Pro", "", 2, "", 8, 5, 0, 1, 0, false}},
        {"the pro tool's own IP: \"Pro\" alone",
         [](IPMAN_IP_INFO& ip) {
             ip.m_tool_name = "ksys pp";
             // The generator picks the icon and tooltip: the stand-alone ones appear although the
             // tool name is the pro tool's.
             ip.m_generator = IPMAN_KSYS_PP_SA_STR;
             ip.m_component_name = "";
         },
         {80, "Stand-alone IP component.", "Ksys PP SA", "Ksys System", "Pro", "", -1, "", 8, 0, 0, 1, -1, false}},
        {"the platform builder",
         [](IPMAN_IP_INFO& ip) {
             ip.m_tool_name = "platform builder";
             // Without a component name the cell is built from the tool, here "Platform Builder
             // System".
             ip.m_component_name = "";
             ip.m_ip_flow = 8;
             ip.m_ip_state = 8;
         },
         {80, "", "N/A", "Platform Builder System", "1.0", "", -1, "", 7, 7, 1, 1, 0, false}},
        {"state 7 maps to 6, flow 9 to 8; no longer supported",
         [](IPMAN_IP_INFO& ip) {
             ip.m_ip_state = 7;
             ip.m_ip_flow = 9;
             // Turns the supported role from 1 to 0; the row does not become red for it.
             ip.m_no_longer_supported = true;
             ip.m_regen_result = 1;
         },
         {80, "", "N/A", "pll_comp", "1.0", "", -1, "", 6, 8, 0, 0, -1, false}},
        {"blocked by flow 2 and by the record",
         [](IPMAN_IP_INFO& ip) {
             ip.m_ip_flow = 2;
             // Stored as stage 8, like the plain record's state 9, yet this row is red and the
             // plain one is not. The colour therefore cannot be worked out from the stage role
             // alone.
             ip.m_ip_state = -1;
         },
         {80, "", "N/A", "pll_comp", "1.0", "", -1, "", 8, 2, 1, 1, -1, true}},
        {"blocked by the record; flow 7",
         [](IPMAN_IP_INFO& ip) {
             ip.m_manual_upgrade_blocked = true;
             ip.m_ip_flow = 7;
         },
         {80, "", "N/A", "pll_comp", "1.0", "", -1, "", 8, 6, 1, 1, -1, false}},
        {"flow 5; an empty parent is top level for the automatic upgrade only",
         [](IPMAN_IP_INFO& ip) {
             ip.m_ip_flow = 5;
             // An empty parent differs from one never set: the row loses its icon as a sub-IP
             // does, but still gets the automatic-upgrade role with value 0.
             ip.m_parent_entity_name = "";
         },
         {0, "", "N/A", "pll_comp", "1.0", "", -1, "", 8, 4, 1, 1, 0, false}},
        {"a sub-IP: no icon, no tooltip, no automatic upgrade",
         [](IPMAN_IP_INFO& ip) {
             ip.m_parent_entity_name = "u_sys";
             ip.m_generator = IPMAN_KSYS_STR;
             // At top level flow 3 gives the automatic-upgrade role the value 0, as in the second
             // case. The parent alone takes it away here.
             ip.m_ip_flow = 3;
             ip.m_ip_state = 0;
         },
         {0, "", "Ksys SA", "pll_comp", "1.0", "", -1, "", 0, 3, 0, 1, -1, true}},
    };
    MDB_IP_REGEN_DLG dlg(nullptr);
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        IPMAN_IP_INFO ip = mdb_ip("pll");
        ip.m_status_message = "last \"run\"";
        c.change(ip);
        const QList<QStandardItem*> row = dlg.create_ip_info_item_list(ip);
        // An ASSERT, because the checks below index cells 0 to 8 and must not run on a shorter
        // list.
        ASSERT_EQ(row.size(), 9);
        const MDB_ROW_EXPECTED& e = c.expected;
        const auto role = [&](int column, int role) { return row[column]->data(role); };
        const auto text = [&](int column, int r) { return role(column, r).toString().toStdString(); };
        // toInt on a missing value gives 0, which is also a real stage, flow and status. Returning
        // -1 keeps a missing role apart from a stored 0.
        const auto number = [&](int column, int r) { return role(column, r).isValid() ? role(column, r).toInt() : -1; };
        EXPECT_EQ(row[0]->text().toStdString(), "pll");
        if (e.icon == 0) {
            EXPECT_TRUE(row[0]->icon().isNull());
        } else {
            // QIcon has no equality operator. Equal cache keys mean shared icon data, so this
            // relies on afcq_get_icon handing out the same icon for the same number.
            EXPECT_EQ(row[0]->icon().cacheKey(), afcq_get_icon(e.icon).cacheKey());
        }
        EXPECT_EQ(row[0]->toolTip().toStdString(), e.tooltip);
        EXPECT_EQ(text(0, MDB_IP_REGEN_ROLE_EDITOR_KIND), e.kind);
        EXPECT_EQ(text(0, MDB_IP_REGEN_ROLE_SOURCE_FILE), "pll.ip");
        EXPECT_EQ(row[1]->text().toStdString(), e.name);
        EXPECT_EQ(text(1, MDB_IP_REGEN_ROLE_IP_TOOL_NAME), ip.m_tool_name);
        EXPECT_EQ(row[2]->text().toStdString(), e.version);
        EXPECT_EQ(row[3]->text().toStdString(), e.families);
        EXPECT_EQ(number(4, MDB_IP_REGEN_ROLE_STATUS), e.status);
        EXPECT_EQ(text(4, MDB_IP_REGEN_ROLE_STATUS_MESSAGE), "last \"run\"");
        EXPECT_EQ(role(5, MDB_IP_REGEN_ROLE_DESCRIPTION).toString(), QString::fromUtf8(e.description));
        EXPECT_EQ(row[6]->text().toStdString(), "pll.ip");
        EXPECT_EQ(text(6, MDB_IP_REGEN_ROLE_GENERATION_FILE), "gen/pll.ip");
        EXPECT_EQ(row[6]->toolTip().toStdString(), FIO_PATH("pll.ip").fullpath());
        EXPECT_EQ(number(7, MDB_IP_REGEN_ROLE_STAGE), e.stage);
        EXPECT_EQ(number(7, MDB_IP_REGEN_ROLE_FLOW), e.flow);
        EXPECT_EQ(number(7, MDB_IP_REGEN_ROLE_EDITOR_BLOCKED), e.blocked);
        EXPECT_EQ(number(7, MDB_IP_REGEN_ROLE_SUPPORTED), e.supported);
        EXPECT_EQ(number(8, MDB_IP_REGEN_ROLE_AUTO_UPGRADE), e.auto_upgrade);
        EXPECT_EQ(text(8, MDB_IP_REGEN_ROLE_TOOL_NAME), ip.m_tool_name);
        for (int column = 0; column < 9; ++column) {
            EXPECT_EQ(row[column]->flags(), Qt::ItemIsSelectable | Qt::ItemIsEnabled) << column;
            EXPECT_EQ(row[column]->foreground().color() == QColor(Qt::red), e.red) << column;
            // These four cells carry their values in roles only; any display text would show up in
            // the cell as well.
            if (column == 4 || column == 5 || column == 7 || column == 8) {
                EXPECT_TRUE(row[column]->text().isEmpty()) << column;
            }
        }
        // The items were never put into a model, so the caller still owns them.
        qDeleteAll(row);
    }
    // An empty entity name is an internal error.
    IPMAN_IP_INFO nameless = mdb_ip("");
    EXPECT_THROW(dlg.create_ip_info_item_list(nameless), MSG_INTERNAL_ERROR_EXCEPTION);
}

// Each case gives the records in list order and the tree expected from them, so that order,
// nesting and hidden rows are checked in one string.
TEST_F(MdbIpRegenRows, SubIpsGoUnderTheFirstCellOfTheirParent) {
    struct CASE {
        const char* what;
        std::vector<IPMAN_IP_INFO> infos;
        // Whether a parent that is no system may show its sub-IPs. With x below plain, off gives
        // "plain" and on gives "plain(x)".
        bool hierarchy;
        const char* tree;
    };
    // In the first case c comes before its parent b, and b before sys, so placement cannot depend
    // on parents being listed first. In the last case both b and a hold an x. The one under b is
    // listed earlier, but y goes below the one under a, because row a comes first in the tree.
    const std::vector<CASE> cases{
        {"sub-IPs listed before their systems, nested",
         {mdb_sub("c", "b"), mdb_sub("b", "sys", true), mdb_sub("d", "sys"), mdb_system("sys"), mdb_ip("top")},
         false,
         "sys(b(c) d) top"},
        {"a parent that is not in the tree", {mdb_sub("lost", "nobody"), mdb_ip("top")}, false, "top"},
        {"a parent that is no system, the setting off", {mdb_sub("x", "plain"), mdb_ip("plain")}, false, "plain"},
        {"a parent that is no system, the setting on", {mdb_sub("x", "plain"), mdb_ip("plain")}, true, "plain(x)"},
        {"below a hidden sub-IP nothing is shown",
         {mdb_sub("y", "x"), mdb_sub("x", "plain"), mdb_ip("plain")},
         false,
         "plain"},
        {"a name twice: the first cell depth first, in row order",
         {mdb_system("a"), mdb_system("b"), mdb_sub("x", "b", true), mdb_sub("x", "a", true), mdb_sub("y", "x")},
         false,
         "a(x(y)) b(x)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the dialog is filled, since the tree is built during that call.
        cfg_set_value("ip_show_doravik_hierarchy", c.hierarchy ? "on" : "off");
        std::unique_ptr<MDB_IP_REGEN_DLG> dlg = filled(c.infos);
        EXPECT_EQ(tree_text(*dlg->tree_model()), c.tree);
        // Sub-IPs never carry an automatic-upgrade choice.
        for (int row = 0; row < dlg->tree_model()->rowCount(); ++row) {
            // Children hang below the item in column 0, so that is the one to ask for them; the
            // child's own column 8 holds the role.
            const QStandardItem* top = dlg->tree_model()->item(row, 0);
            for (int child = 0; child < top->rowCount(); ++child)
                EXPECT_FALSE(top->child(child, 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).isValid());
        }
    }
}

TEST_F(MdbIpRegenRows, HeaderSortAndTheProcessColumnWidths) {
    IPMAN_IP_INFO old = mdb_ip("old", 1, 3);
    IPMAN_IP_INFO mismatch = mdb_ip("mismatch", 5, 6);
    // Listed in the order fine, mismatch, old, which is the reverse of the stage order 8, 5, 1. An
    // unsorted view would fail the first order check.
    std::unique_ptr<MDB_IP_REGEN_DLG> dlg = filled({mdb_ip("fine"), mismatch, old});
    QHeaderView* const header = dlg->tree_view()->header();
    std::vector<std::string> headers;
    for (int column = 0; column < 9; ++column)
        headers.push_back(dlg->tree_model()->headerData(column, Qt::Horizontal).toString().toStdString());
    EXPECT_EQ(headers, (std::vector<std::string>{"Entity", "IP Component", "Version", "Device Family",
                                                 "Regeneration\nStatus", "Description", "File", "", "Auto\nUpgrade"}));
    std::vector<int> shown;
    for (int position = 0; position < 9; ++position) shown.push_back(header->logicalIndex(position));
    // Visual positions mapped to model columns: columns 7 and 8 are shown first. Column numbers
    // elsewhere in the test are the model's and do not change with this order.
    EXPECT_EQ(shown, (std::vector<int>{7, 8, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(header->sectionsMovable());
    EXPECT_FALSE(dlg->tree_view()->isColumnHidden(3));
    // Columns 7 and 8 are left out; their cells have no display text to match.
    EXPECT_EQ(dlg->tree_model()->get_filter_column_list(), (QList<int>{0, 1, 2, 3, 4, 5, 6}));
    // Sorted by state on column 7; another header section sorts by text.
    const auto entities = [&] {
        // Read through the filter model, because sorting happens there and leaves the tree model's
        // row order alone.
        std::vector<std::string> names;
        for (int row = 0; row < dlg->filter_model()->rowCount(); ++row)
            names.push_back(dlg->filter_model()->index(row, 0).data().toString().toStdString());
        return names;
    };
    EXPECT_EQ(entities(), (std::vector<std::string>{"old", "mismatch", "fine"}));
    EXPECT_EQ(dlg->filter_model()->sortRole(), MDB_IP_REGEN_ROLE_STAGE);
    dlg->change_sort_role(0);
    EXPECT_EQ(dlg->filter_model()->sortRole(), Qt::DisplayRole);
    // The role says what is compared, the column says where. Changing the role for section 0 is
    // not enough; the sort must also move to column 0.
    dlg->filter_model()->sort(0);
    EXPECT_EQ(entities(), (std::vector<std::string>{"fine", "mismatch", "old"}));
    dlg->change_sort_role(7);
    EXPECT_EQ(dlg->filter_model()->sortRole(), MDB_IP_REGEN_ROLE_STAGE);
    // The port-difference note shows once a record's flow is 3 or 4.
    EXPECT_FALSE(dlg->port_diff_note_label()->isHidden());
    // isHidden reports an explicit hide. The dialogs are never shown here, so isVisible would be
    // false in both cases and prove nothing.
    EXPECT_TRUE(filled({mdb_ip("fine")})->port_diff_note_label()->isHidden());

    // Widths are the first dialog's, whatever a later one's header says.
    std::vector<int> widths;
    // Taken from the live header and compared with the second dialog's, not with fixed numbers,
    // which would depend on the font.
    for (int section : {4, 8, 0, 5, 6}) widths.push_back(header->sectionSize(section));
    cfg_set_value("IP_UPGRADE_DEVICE_FAMILY_BLOCKING", "off");
    // A name of 200 letters would widen column 0 if the later dialog measured its own contents.
    IPMAN_IP_INFO long_name = mdb_ip(std::string(200, 'w'));
    std::unique_ptr<MDB_IP_REGEN_DLG> later = filled({long_name});
    std::vector<int> later_widths;
    for (int section : {4, 8, 0, 5, 6}) later_widths.push_back(later->tree_view()->header()->sectionSize(section));
    EXPECT_EQ(later_widths, widths);
    // With the blocking setting off the device family column is hidden; the first dialog, filled
    // before the change, showed it.
    EXPECT_TRUE(later->tree_view()->isColumnHidden(3));
}

}  // namespace
