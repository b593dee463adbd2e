// The stage cells of both IP lists (one table each, painted through the
// dialogs' filter proxy), the single write of a second paint, and the older
// list's description cell, whose row height follows the column width.
#include "platform/msg/msg_internal_error.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "sys/mdb/mdb_ip_regen_delegate.h"
#include "sys/mdb/mdb_ip_upgrade_delegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QAbstractTableModel>

#include <memory>
#include <string>

namespace {

// Paints IP stage cells through a filter proxy and reads back what the delegate wrote into the
// source item: a tooltip text and an icon. Rows of stage, flow and support drive two tables, one
// for each delegate, since the two use different stage numbers, roles and wording. The same
// one-row fixture counts model changes to show that a repeated paint writes nothing. The last
// tests cover a source model without items and the description column, whose rows a shown view
// must lay out before their heights can be read.
struct MDB_STAGE_ROW {
    int stage, flow, support;  // support: the row's support role as the form stores it
    int icon;
    std::string text;
};

// Compares the drawn 16 by 16 pixels, so two icon objects with the same picture count as equal. A
// missing decoration gives a null image and does not match a drawn icon.
bool is_icon(const QVariant& decoration, int number) {
    const QImage expected = afcq_get_icon(number).pixmap(16, 16).toImage();
    return decoration.value<QIcon>().pixmap(16, 16).toImage() == expected;
}

// A one-row model under a filter proxy with the delegate on `column`.
struct MDB_STAGE_FIXTURE {
    // Eight columns, because one delegate is painted on column 7 and the other on column 1.
    // Declared before the proxy, so the proxy is destroyed first.
    QStandardItemModel model{1, 8};
    QSortFilterProxyModel proxy;
    QImage image{32, 32, QImage::Format_ARGB32};
    QStyleOptionViewItem option;
    // Counts every change signal of the model, those of the test's own setData calls included. Set
    // it to 0 right before the paint to be measured.
    int changes = 0;
    MDB_STAGE_FIXTURE() {
        proxy.setSourceModel(&model);
        option.rect = QRect(0, 0, 20, 16);
        // The lambda keeps a pointer to this fixture, so the fixture must stay where it was built.
        // The model that sends the signal dies with it.
        QObject::connect(&model, &QStandardItemModel::dataChanged, [this] { ++changes; });
    }
    void paint(const QStyledItemDelegate& delegate, int column) {
        // The painter ends with this call. An image takes one active painter at a time, so a
        // longer-lived one would block the second paint.
        QPainter painter(&image);
        // The index is the proxy's, as in the dialogs; the delegate has to map it back to reach
        // the source item.
        delegate.paint(&painter, option, proxy.index(0, column));
    }
};

// The pieces end in a blank so they can be joined as they are. The texts of the newer cell are
// spaced differently and are spelled out in its own test.
const char* const COMPILE = "Compilation of IP not supported in current software version. ";
const char* const NO_WIZARD = "No suitable Doravik found for regeneration. ";
const char* const GONE = "IP component is no longer supported. ";

TEST(MdbIpStageCell, OlderCellTable) {
    const std::string compile = COMPILE, gone = GONE;
    // The text is put together in a fixed order: support, compilation, cause, missing wizard.
    // Stage 4 with flow 2 gives the compilation text, the subcores text and then NO_WIZARD.
    // Support 0 puts GONE in front, except at stage 8, where it changes the icon from 291 to 282
    // and leaves the text alone. Stages -1 and 12 both fall back to icon 528.
    const MDB_STAGE_ROW rows[] = {
        {0, 2, 1, 287, (compile + NO_WIZARD)},
        {0, 0, 1, 292, COMPILE},
        {0, 0, 0, 282, (gone + compile)},
        {1, 0, 1, 287, (compile + "Device Family incompatible. ")},
        {2, 0, 1, 287, (compile + "Device incompatible. ")},
        {3, 0, 0, 282, (gone + compile + "IP was generated using a different edition. ")},
        {4, 0, 0, 292, (gone + compile + "IP has incompatible subcores. ")},
        {4, 2, 1, 287, (compile + "IP has incompatible subcores. " + NO_WIZARD)},
        {5, 0, 1, 288, "Device Family mismatch. "},
        {6, 0, 1, 281, "IP component is outdated. "},
        {7, 0, 0, 286, "IP component is no longer supported. Encrypted IP component. "},
        {8, 0, 1, 291, "IP component up to date. "},
        {8, 0, 0, 282, "IP component up to date. "},
        {-1, 0, 1, 528, "Status not available. "},
        {12, 0, 0, 528, "IP component is no longer supported. Status not available. "},
    };
    MDB_IP_REGEN_STAGE_DELEGATE delegate(nullptr);
    for (const MDB_STAGE_ROW& row : rows) {
        SCOPED_TRACE(std::to_string(row.stage) + "/" + std::to_string(row.flow) + "/" + std::to_string(row.support));
        MDB_STAGE_FIXTURE f;
        QStandardItem* item = f.model.item(0, 7) != nullptr ? f.model.item(0, 7) : new QStandardItem();
        // The model owns the item from here on; the pointer stays valid as long as the fixture
        // does.
        f.model.setItem(0, 7, item);
        item->setData(row.stage, MDB_IP_REGEN_ROLE_STAGE);
        item->setData(row.flow, MDB_IP_REGEN_ROLE_FLOW);
        item->setData(row.support, MDB_IP_REGEN_ROLE_SUPPORTED);
        // Painting is what fills the tooltip and the icon, so the checks must come after it.
        f.paint(delegate, 7);
        EXPECT_EQ(item->data(Qt::ToolTipRole).toString().toStdString(), row.text);
        EXPECT_TRUE(is_icon(item->data(Qt::DecorationRole), row.icon));
    }
}

TEST(MdbIpStageCell, NewerCellTable) {
    const std::string compile = "Compilation of IP not supported in current software version.";
    const std::string gone = "IP component no longer supported. \n";
    const std::string no_wizard = "\nNo suitable Doravik found for regeneration.";
    // The support flag is the other way round here: 1 means no longer supported. Stage numbers
    // differ as well: up to date is 9, not 8, and outdated 7, not 6. At stage 9 the flag replaces
    // the up-to-date text instead of keeping it.
    const MDB_STAGE_ROW rows[] = {
        {0, 2, 0, 287, (compile + no_wizard)},
        {0, 0, 0, 292, compile},
        {1, 0, 0, 287, (compile + " Device incompatible.")},
        {2, 0, 1, 282, (gone + compile + " Device incompatible.")},
        {3, 0, 0, 287, (compile + " IP was generated using a different edition.")},
        {4, 0, 1, 282, (gone + compile + " IP has incompatible subcores.")},
        {4, 2, 0, 287, (compile + " IP has incompatible subcores." + no_wizard)},
        {5, 0, 0, 288, "Device Family mismatch."},
        {7, 0, 0, 281, "IP component is outdated."},
        {8, 0, 1, 286, (gone + "Encrypted IP component.")},
        {9, 0, 0, 291, "IP component up to date. "},
        {9, 0, 1, 282, gone},
        {-1, 0, 1, 528, (gone + "Status not available. ")},
        {12, 0, 0, 528, "Status not available. "},
    };
    MDB_IP_UPGRADE_STAGE_DELEGATE delegate(nullptr);
    for (const MDB_STAGE_ROW& row : rows) {
        SCOPED_TRACE(std::to_string(row.stage) + "/" + std::to_string(row.flow) + "/" + std::to_string(row.support));
        MDB_STAGE_FIXTURE f;
        auto* item = new QStandardItem();
        f.model.setItem(0, 1, item);
        item->setData(row.stage, MDB_IP_UPGRADE_ROLE_STATE);
        item->setData(row.flow, MDB_IP_UPGRADE_ROLE_FLOW);
        // Stored as a bool, while the older list stores a number with the opposite meaning.
        item->setData(row.support != 0, MDB_IP_UPGRADE_ROLE_UNSUPPORTED);
        f.paint(delegate, 1);
        EXPECT_EQ(item->data(Qt::ToolTipRole).toString().toStdString(), row.text);
        EXPECT_TRUE(is_icon(item->data(Qt::DecorationRole), row.icon));
    }
}

// A second paint writes nothing; only the text is compared, so a change that
// would alter the icon alone keeps the earlier icon; a missing role leaves
// the item as it is, and another column is not touched.
TEST(MdbIpStageCell, WritesTheItemOnlyForAChangedText) {
    MDB_IP_REGEN_STAGE_DELEGATE delegate(nullptr);
    MDB_STAGE_FIXTURE f;
    auto* item = new QStandardItem();
    f.model.setItem(0, 7, item);
    item->setData(8, MDB_IP_REGEN_ROLE_STAGE);
    item->setData(0, MDB_IP_REGEN_ROLE_FLOW);
    f.paint(delegate, 7);
    // Stage and flow are set, but one missing role is enough for the delegate to write nothing.
    EXPECT_FALSE(item->data(Qt::ToolTipRole).isValid());  // no support role yet
    item->setData(1, MDB_IP_REGEN_ROLE_SUPPORTED);
    // Setting the support role was itself a change and must not be counted.
    f.changes = 0;
    f.paint(delegate, 7);
    EXPECT_EQ(f.changes, 2);  // the icon, then the text
    f.paint(delegate, 7);
    EXPECT_EQ(f.changes, 2);
    // At stage 8 this would change the icon from 291 to 282 but not the text, as the older table
    // shows. The paint therefore writes nothing and 291 stays.
    item->setData(0, MDB_IP_REGEN_ROLE_SUPPORTED);
    f.changes = 0;
    f.paint(delegate, 7);
    EXPECT_EQ(f.changes, 0);
    EXPECT_TRUE(is_icon(item->data(Qt::DecorationRole), 291));
    auto* other = new QStandardItem();
    f.model.setItem(0, 6, other);
    other->setData(0, MDB_IP_REGEN_ROLE_STAGE);
    other->setData(0, MDB_IP_REGEN_ROLE_FLOW);
    // All three roles are present, so only the column can be what keeps the delegate from writing.
    other->setData(1, MDB_IP_REGEN_ROLE_SUPPORTED);
    f.paint(delegate, 6);
    EXPECT_FALSE(other->data(Qt::ToolTipRole).isValid());
}

TEST(MdbIpStageCell, AMissingSourceItemIsAnInternalError) {
    // The threadsafe style runs the test program anew for the child process instead of going on
    // from a plain fork, which matters once other threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A source model that holds no items.
            struct TABLE : QAbstractTableModel {
                int rowCount(const QModelIndex&) const override { return 1; }
                // Two columns, so that index (0, 1) is valid and lies in the column this delegate
                // paints. Reaching exit(0) would mean no error was raised, and the expected exit
                // code would not match.
                int columnCount(const QModelIndex&) const override { return 2; }
                QVariant data(const QModelIndex&, int) const override { return QVariant(); }
            } table;
            MDB_IP_UPGRADE_STAGE_DELEGATE delegate(nullptr);
            QSortFilterProxyModel proxy;
            proxy.setSourceModel(&table);
            QImage image(8, 8, QImage::Format_ARGB32);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            delegate.paint(&painter, option, proxy.index(0, 1));
            std::exit(0);
        },
        ::testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE), "item != nullptr");
}

// The row grows as the description column narrows; a row without a
// description gets no widget and the height of an empty label.
TEST(MdbIpDescriptionCell, RowHeightFollowsTheColumnWidth) {
    AFCQ_TREE_VIEW view;
    QStandardItemModel model(2, 8);
    view.setModel(&model);
    auto* delegate = new MDB_IP_REGEN_DESCRIPTION_DELEGATE(&view, &view);
    view.setItemDelegateForColumn(5, delegate);
    // Forty words, so the text wraps at both widths tried and needs clearly more lines at the
    // smaller one.
    const QString text = "PLL with <b>four</b> outputs<br />" + QString("word ").repeated(40);
    // Row 1 gets no description and serves as the empty case at the end.
    model.setData(model.index(0, 5), text, MDB_IP_REGEN_ROLE_DESCRIPTION);
    view.resize(900, 400);
    view.setColumnWidth(5, 400);
    view.show();
    // The view puts off its layout until events are handled; without this the row height would be
    // read too early. The same holds after the column is narrowed.
    QApplication::processEvents();
    const int wide = view.visualRect(model.index(0, 5)).height();
    view.setColumnWidth(5, 120);
    QApplication::processEvents();
    const int narrow = view.visualRect(model.index(0, 5)).height();
    EXPECT_GT(narrow, wide);
    // The style option is empty, so the width of 120 can only come from the view's column.
    EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), model.index(0, 5)).width(), 120);
    // The test never sets an index widget itself; finding one shows that the delegate put it
    // there.
    auto* widget = qobject_cast<MDB_IP_REGEN_DESCRIPTION_WIDGET*>(view.indexWidget(model.index(0, 5)));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->text(), text);
    EXPECT_EQ(widget->textFormat(), Qt::RichText);
    EXPECT_EQ(view.indexWidget(model.index(1, 5)), nullptr);
    MDB_IP_REGEN_DESCRIPTION_WIDGET empty;
    // Measured against a fresh empty widget at the same width of 120, so the check holds with any
    // font.
    EXPECT_EQ(delegate->sizeHint(QStyleOptionViewItem(), model.index(1, 5)).height(), empty.heightForWidth(120));
}

}  // namespace
