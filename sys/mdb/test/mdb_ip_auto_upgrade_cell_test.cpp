// The auto-upgrade cells of both IP lists: the two encodings of the choice,
// the usable flag, the system-integration tool's disabled box (with the
// newer tooltip), a write-back (and value_changed) only for a change by the
// user, a box writing its own row after sorting, the red label; and the tool
// name comparison.
#include "platform/shell/afcq_tree_filter_model.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/ipman_ip_info.h"
#include "sys/mdb/mdb_ip_regen_delegate.h"
#include "sys/mdb/mdb_ip_upgrade_delegate.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>

#include <utility>
#include <vector>

// Stands for the dialog: receives the cells' reports.
class MDB_TEST_AUTO_UPGRADE_RECEIVER : public QObject {
    Q_OBJECT

  public:
    std::vector<std::pair<QModelIndex, bool>> m_changes;

  public slots:
    void on_ip_tree_view_auto_upgrade_value_changed(const QModelIndex index, bool value) {
        m_changes.emplace_back(index, value);
    }
};

namespace {

TEST(MdbIpAutoUpgradeCell, ToolNameComparison) {
    EXPECT_EQ(stl_ascii_stricmp(nullptr, nullptr), 0);
    EXPECT_EQ(stl_ascii_stricmp(nullptr, "a"), -1);
    EXPECT_EQ(stl_ascii_stricmp("a", nullptr), 1);
    EXPECT_EQ(stl_ascii_stricmp("AbC", "abc"), 0);
    EXPECT_LT(stl_ascii_stricmp("ab", "abc"), 0);
    EXPECT_GT(stl_ascii_stricmp("abd", "ABC"), 0);
    EXPECT_NE(stl_ascii_stricmp("\xc3\x89", "\xc3\xa9"), 0);  // only A-Z fold
    EXPECT_TRUE(is_standard_ksys_system_tool_name(QString(IPMAN_KSYS_STR).toUpper().toLatin1().constData()));
    EXPECT_FALSE(is_standard_ksys_system_tool_name(IPMAN_KSYS_PP_STR));
    EXPECT_FALSE(is_standard_ksys_system_tool_name(nullptr));
}

struct MDB_AUTO_FIXTURE {
    MDB_TEST_AUTO_UPGRADE_RECEIVER dialog;
    AFCQ_TREE_VIEW view;
    QStandardItemModel model{3, 3};
    QSortFilterProxyModel proxy;
    MDB_IP_UPGRADE_AUTO_UPGRADE_DELEGATE* delegate = new MDB_IP_UPGRADE_AUTO_UPGRADE_DELEGATE(&view, &dialog);
    QImage image{32, 32, QImage::Format_ARGB32};
    MDB_AUTO_FIXTURE() {
        proxy.setSourceModel(&model);
        view.setModel(&proxy);
        view.setItemDelegateForColumn(2, delegate);
        for (int row = 0; row < 3; ++row) {
            model.setItem(row, 0, new QStandardItem(QString(QChar('a' + row))));
            model.setItem(row, 2, new QStandardItem());
        }
    }
    ~MDB_AUTO_FIXTURE() { view.setModel(nullptr); }
    void paint(int row) {
        QPainter painter(&image);
        delegate->paint(&painter, QStyleOptionViewItem(), proxy.index(row, 2));
    }
    MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET* widget(int row) {
        return qobject_cast<MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET*>(view.indexWidget(proxy.index(row, 2)));
    }
};

TEST(MdbIpAutoUpgradeCell, BoxFollowsTheModelAndReportsUserChanges) {
    MDB_AUTO_FIXTURE f;
    QStandardItem* plain = f.model.item(0, 2);
    plain->setData(true, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
    plain->setData(QColor(Qt::red), Qt::ForegroundRole);
    QStandardItem* ksys = f.model.item(1, 2);
    ksys->setData(true, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
    ksys->setData(QString(IPMAN_KSYS_STR).toLower(), MDB_IP_UPGRADE_ROLE_TOOL_NAME);
    for (int row : {0, 1, 2}) f.paint(row);
    EXPECT_EQ(f.widget(2), nullptr);  // no choice: no box
    ASSERT_NE(f.widget(0), nullptr);
    ASSERT_NE(f.widget(1), nullptr);
    EXPECT_TRUE(f.widget(0)->check_box()->isChecked());
    EXPECT_TRUE(f.widget(0)->isEnabled());
    EXPECT_TRUE(f.widget(0)->toolTip().isNull());
    EXPECT_EQ(f.widget(0)->check_box()->styleSheet(), "QCheckBox { color:#ff0000}");
    EXPECT_EQ(f.widget(0)->check_box()->focusPolicy(), Qt::NoFocus);
    // The system-integration tool's box: cleared and disabled, with the tooltip.
    EXPECT_FALSE(f.widget(1)->check_box()->isChecked());
    EXPECT_FALSE(f.widget(1)->isEnabled());
    EXPECT_EQ(f.widget(1)->toolTip().toStdString(),
              "Auto upgrade is not available for the selected IP. Perform a manual upgrade with the \"Upgrade in "
              "Editor\" button on the right side.");
    // Clearing that box from the paint wrote nothing back.
    EXPECT_TRUE(ksys->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE).toBool());
    EXPECT_TRUE(f.dialog.m_changes.empty());

    // The user clears the box: the model and the dialog hear of it once.
    f.widget(0)->check_box()->click();
    EXPECT_FALSE(plain->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE).toBool());
    ASSERT_EQ(f.dialog.m_changes.size(), 1u);
    EXPECT_EQ(f.dialog.m_changes[0].first, plain->index());
    EXPECT_FALSE(f.dialog.m_changes[0].second);
    f.paint(0);
    EXPECT_FALSE(f.widget(0)->check_box()->isChecked());
    EXPECT_EQ(f.dialog.m_changes.size(), 1u);

    // A change in the model shows at the next paint, without a report; an
    // unusable box keeps the model's choice, disabled.
    MDB_IP_UPGRADE_AUTO_UPGRADE_CHECK_WIDGET* const first = f.widget(0);
    plain->setData(true, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
    plain->setData(false, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE_ENABLED);
    f.paint(0);
    EXPECT_EQ(f.widget(0), first);
    EXPECT_TRUE(first->check_box()->isChecked());
    EXPECT_FALSE(first->isEnabled());
    EXPECT_EQ(f.dialog.m_changes.size(), 1u);

    // After sorting, a box still writes its own row's item.
    f.proxy.sort(0, Qt::DescendingOrder);
    f.model.item(2, 2)->setData(false, MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE);
    const int view_row = f.proxy.mapFromSource(f.model.index(2, 2)).row();
    EXPECT_EQ(view_row, 0);
    f.paint(view_row);
    ASSERT_NE(f.widget(view_row), nullptr);
    f.widget(view_row)->check_box()->click();
    EXPECT_TRUE(f.model.item(2, 2)->data(MDB_IP_UPGRADE_ROLE_AUTO_UPGRADE).toBool());
    ASSERT_EQ(f.dialog.m_changes.size(), 2u);
    EXPECT_EQ(f.dialog.m_changes[1].first, f.model.index(2, 2));
}

// The older box: 0 is checked, 1 cleared; only clicks write back, into the
// item of the box's own row also after sorting.
TEST(MdbIpAutoUpgradeCell, OlderBoxKeepsItsRowAndTheInverseEncoding) {
    AFCQ_TREE_VIEW view;
    AFCQ_TREE_FILTER_MODEL model;
    model.setRowCount(3);
    model.setColumnCount(9);
    view.setModel(model.get_proxy_model());
    auto* delegate = new MDB_IP_REGEN_AUTO_UPGRADE_DELEGATE(&view, &model, &view);
    view.setItemDelegateForColumn(8, delegate);
    for (int row = 0; row < 3; ++row) {
        model.setItem(row, 0, new QStandardItem(QString(QChar('a' + row))));
        auto* item = new QStandardItem();
        item->setData(int(row == 1 ? MDB_BOOLEAN_FALSE : MDB_BOOLEAN_TRUE), MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
        model.setItem(row, 8, item);
    }
    model.item(0, 8)->setData(QColor(Qt::red), Qt::ForegroundRole);
    model.item(2, 8)->setData(QString(IPMAN_KSYS_STR).toUpper(), MDB_IP_REGEN_ROLE_TOOL_NAME);
    QImage image(32, 32, QImage::Format_ARGB32);
    const auto paint = [&](int row) {
        QPainter painter(&image);
        delegate->paint(&painter, QStyleOptionViewItem(), model.get_proxy_model()->index(row, 8));
    };
    const auto box = [&](int row) {
        auto* widget = qobject_cast<MDB_IP_REGEN_AUTO_UPGRADE_CHECK_WIDGET*>(
            view.indexWidget(model.get_proxy_model()->index(row, 8)));
        return widget != nullptr ? widget->check_box() : nullptr;
    };
    for (int row : {0, 1, 2}) paint(row);
    ASSERT_TRUE(box(0) && box(1) && box(2));
    EXPECT_TRUE(box(0)->isChecked());
    EXPECT_EQ(box(0)->styleSheet(), "QCheckBox { color:#ff0000}");
    EXPECT_FALSE(box(1)->isChecked());
    EXPECT_FALSE(box(2)->isChecked());  // the system-integration tool
    EXPECT_FALSE(box(2)->parentWidget()->isEnabled());
    EXPECT_EQ(model.item(2, 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).toInt(), MDB_BOOLEAN_TRUE);

    model.get_proxy_model()->sort(0, Qt::DescendingOrder);  // rows c, b, a
    QCheckBox* const b = box(1);
    b->click();
    EXPECT_EQ(model.item(1, 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).toInt(), MDB_BOOLEAN_TRUE);
    box(2)->click();  // row a
    EXPECT_EQ(model.item(0, 8)->data(MDB_IP_REGEN_ROLE_AUTO_UPGRADE).toInt(), MDB_BOOLEAN_FALSE);
    // "Select all" writes the model; the next paint shows it.
    model.item(0, 8)->setData(int(MDB_BOOLEAN_TRUE), MDB_IP_REGEN_ROLE_AUTO_UPGRADE);
    paint(2);
    EXPECT_TRUE(box(2)->isChecked());
}

}  // namespace

#include "mdb_ip_auto_upgrade_cell_test.moc"
