// The status cells of both IP lists (the upgrade list's and the older
// regeneration list's): the statuses and their texts, the two log links with
// and without their files (folders holding "&", quotes, "<" and "é"), the
// tooltip, the animation, the delegate's persistent widget, and a click
// reaching the web-page library.
#include "platform/acf/acf_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/shell/afcq_tree_delegate.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/ipman_ip_info.h"
#include "platform/thr/thr.h"
#include "sys/mdb/mdb_ip_regen_delegate.h"
#include "sys/mdb/mdb_ip_upgrade_delegate.h"
#include "sys/mdb/test/mdb_test_env.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTextCodec>
#include <QTextDocument>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The href of the first link of a rich text, as the label hands it to its slot.
QString first_href(const QString& html) {
    QTextDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isAnchor()) return it.fragment().charFormat().anchorHref();
    return QString();
}

// The two forms of the cell and where they differ.
struct MDB_UPGRADE_FORM {
    using WIDGET = MDB_IP_UPGRADE_STATUS_WIDGET;
    using DELEGATE = MDB_IP_UPGRADE_STATUS_DELEGATE;
    using STATUS = MDB_IP_UPGRADE_RESULT_STATUS_ENUM;
    static constexpr int column = 6, status_role = 261, message_role = 262;
    static constexpr bool keeps_message = false;
};
struct MDB_REGEN_FORM {
    using WIDGET = MDB_IP_REGEN_STATUS_WIDGET;
    using DELEGATE = MDB_IP_REGEN_STATUS_DELEGATE;
    using STATUS = MDB_REGEN_STATUS_ENUM;
    static constexpr int column = 4, status_role = 264, message_role = 265;
    static constexpr bool keeps_message = true;
};

template <typename FORM>
class MdbIpStatusCell : public ::testing::Test {
  public:
    void SetUp() override {
        IPMAN_IP_INFO_MANAGER::reset_for_test();
        afcq_clear_tooltips_shown_for_test();
        afcq_set_movies_unavailable_for_test(false);
    }
    void TearDown() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        afcq_set_movies_unavailable_for_test(false);
        IPMAN_IP_INFO_MANAGER::reset_for_test();
    }
    // Opens project "top" in `dir` (created).
    static void open_project(const std::string& dir) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/top.ksf") << "";
        ASSERT_TRUE(
            ACF_MANAGER::get_acf_manager()->open_project(dir, "top", "top", false, true, true, true, true, true));
    }
};

using MDB_FORMS = ::testing::Types<MDB_UPGRADE_FORM, MDB_REGEN_FORM>;
TYPED_TEST_SUITE(MdbIpStatusCell, MDB_FORMS);

TYPED_TEST(MdbIpStatusCell, EachStatusShowsItsIconAndText) {
    struct ROW {
        int status;
        bool icon;
        const char* text;  // nullptr: a null text
    };
    const ROW rows[] = {
        {0, true, "Success"},
        {1, true, "<a href=\" \">Failed</a>"},
        {2, true, "<a href=\" \">Failed</a>"},  // no project, no log in the working folder
        {3, true, "<a href=\" \">Failed</a>"},
        {5, false, nullptr},
        {9, false, nullptr},
        {-1, false, nullptr},
    };
    FIO_TEMP_WORKING_DIR dir;
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.status);
        typename TypeParam::WIDGET widget(nullptr);
        widget.resize(40, 16);
        widget.update_status(typename TypeParam::STATUS(0));  // from a shown status
        widget.update_status(typename TypeParam::STATUS(1));
        widget.update_status(static_cast<typename TypeParam::STATUS>(row.status));
        EXPECT_EQ(!widget.icon_label()->pixmap(Qt::ReturnByValue).isNull(), row.icon);
        if (row.text == nullptr)
            EXPECT_TRUE(widget.text_label()->text().isEmpty());
        else
            EXPECT_EQ(widget.text_label()->text().toStdString(), row.text);
        EXPECT_EQ(widget.status(), row.status);
    }
    // A new widget holds "none": the first success shows at once.
    typename TypeParam::WIDGET fresh(nullptr);
    EXPECT_EQ(fresh.sizeHint(), QSize(-1, -1));
    fresh.update_status(typename TypeParam::STATUS(0));
    EXPECT_EQ(fresh.text_label()->text().toStdString(), "Success");
}

TYPED_TEST(MdbIpStatusCell, RegeneratingRunsTheAnimationUntilAnotherStatus) {
    typename TypeParam::WIDGET widget(nullptr);
    widget.update_status(typename TypeParam::STATUS(4));
    QMovie* const movie = afcq_get_movie(1);
    EXPECT_EQ(widget.icon_label()->movie(), movie);
    EXPECT_EQ(widget.text_label()->text().toStdString(), "Regenerating");
    // The same status again changes nothing, even with no animation to be had.
    afcq_set_movies_unavailable_for_test(true);
    widget.update_status(typename TypeParam::STATUS(4));
    EXPECT_EQ(widget.icon_label()->movie(), movie);
    widget.update_status(typename TypeParam::STATUS(0));
    EXPECT_EQ(widget.icon_label()->movie(), nullptr);
    EXPECT_THROW(widget.update_status(typename TypeParam::STATUS(4)), MSG_INTERNAL_ERROR_EXCEPTION);
}

// Both logs link their full path when they exist; the target is escaped so a
// folder holding quotes, "&", "<" or "é" gives the path back unchanged on a
// click (under a UTF-8 locale).
TYPED_TEST(MdbIpStatusCell, LogLinksCarryTheEscapedFullPath) {
    QTextCodec* const previous = QTextCodec::codecForLocale();
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    FIO_TEMP_DIR dir;
    THR_DRL_LIBRARY* const library = thr_drl_load("web_page_service");  // keeps its record alive
    ASSERT_NE(library, nullptr) << thr_drl_get_error();
    auto const count = reinterpret_cast<int (*)()>(thr_drl_find_function(library, "web_page_service_url_count"));
    auto const url = reinterpret_cast<const char* (*)(int)>(thr_drl_find_function(library, "web_page_service_url"));
    ASSERT_TRUE(count != nullptr && url != nullptr);
    IPMAN_IP_INFO_MANAGER::set_regen_report_name_for_test("top");
    for (const char* folder : {"plain", "a&b \"q\" <c>", "caf\xc3\xa9"}) {
        SCOPED_TRACE(folder);
        const std::string project = dir.path().string() + "/" + folder;
        TestFixture::open_project(project);
        typename TypeParam::WIDGET widget(nullptr);
        EXPECT_EQ(widget.get_doravik_log_file_link().toStdString(), "<a href=\" \">Failed</a>");
        EXPECT_EQ(widget.get_ksys_log_file_link().toStdString(), "<a href=\" \">Failed</a>");
        std::ofstream(project + "/kdoravik_errors_log.txt") << "x";
        std::ofstream(project + "/top.ipregen.rpt") << "x";
        const QString path = QString::fromUtf8(project.c_str());
        const QString doravik = path + "/kdoravik_errors_log.txt", report = path + "/top.ipregen.rpt";
        EXPECT_EQ(widget.get_doravik_log_file_link(), "<a href=\"" + doravik.toHtmlEscaped() + "\">Failed</a>");
        EXPECT_EQ(widget.get_ksys_log_file_link(),
                  "<a href=\"" + report.toHtmlEscaped() + "\" type=\"text/plain\">Failed</a>");
        widget.update_status(typename TypeParam::STATUS(3));
        const QString href = first_href(widget.text_label()->text());
        EXPECT_EQ(href, report);
        widget.activated_link(href);
        ASSERT_GE(count(), 1);
        EXPECT_EQ(std::string(url(count() - 1)), project + "/top.ipregen.rpt");
        ACF_MANAGER::get_acf_manager()->close_project();
    }
    // The blank target of a missing log reaches the library as the empty text.
    typename TypeParam::WIDGET widget(nullptr);
    widget.activated_link(first_href("<a href=\" \">Failed</a>"));
    EXPECT_STREQ(url(count() - 1), "");
    thr_drl_unload(library);
    QTextCodec::setCodecForLocale(previous);
}

TYPED_TEST(MdbIpStatusCell, AMissingManagerLibraryOrFunctionIsAnInternalError) {
    typename TypeParam::WIDGET widget(nullptr);
    IPMAN_IP_INFO_MANAGER::set_null_manager_for_test(true);
    EXPECT_THROW(widget.get_ksys_log_file_link(), MSG_INTERNAL_ERROR_EXCEPTION);
    IPMAN_IP_INFO_MANAGER::set_null_manager_for_test(false);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char* folder : {MDB_TEST_SERVICE_WITHOUT_FUNCTION_DIR, "/nonexistent/mdb_no_library"}) {
        EXPECT_EXIT(
            {
                setenv("DD_LIBRARY_PATH", folder, 1);
                typename TypeParam::WIDGET child(nullptr);
                child.activated_link("/x/top.ipregen.rpt");
                std::exit(0);
            },
            ::testing::ExitedWithCode(MSG_INTERNAL_ERROR_EXIT_CODE), "web_page_service")
            << folder;
    }
}

// The delegate paints the framework's content, creates the cell's widget on
// the first paint of a cell whose status holds a value, keeps it, and takes
// the message for the tooltip (empty once the message is gone).
TYPED_TEST(MdbIpStatusCell, DelegateKeepsOneWidgetPerCellAndTheTooltip) {
    AFCQ_TREE_VIEW view;
    QStandardItemModel model(2, 7);
    view.setModel(&model);
    auto* delegate = new typename TypeParam::DELEGATE(&view, &view);
    view.setItemDelegateForColumn(TypeParam::column, delegate);
    model.setData(model.index(0, TypeParam::column), 1, TypeParam::status_role);
    model.setData(model.index(0, TypeParam::column), QString("Upgrade <failed> & \"stopped\""),
                  TypeParam::message_role);
    model.setData(model.index(0, TypeParam::column - 1), 0, TypeParam::status_role);
    QImage image(64, 64, QImage::Format_ARGB32);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 16);
    for (int row : {0, 1}) delegate->paint(&painter, option, model.index(row, TypeParam::column));
    delegate->paint(&painter, option, model.index(0, TypeParam::column - 1));  // not its column
    EXPECT_EQ(view.indexWidget(model.index(1, TypeParam::column)), nullptr);
    EXPECT_EQ(view.indexWidget(model.index(0, TypeParam::column - 1)), nullptr);
    auto* widget = qobject_cast<typename TypeParam::WIDGET*>(view.indexWidget(model.index(0, TypeParam::column)));
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->status(), typename TypeParam::STATUS(1));
    widget->hovered_link();
    model.setData(model.index(0, TypeParam::column), QVariant(), TypeParam::message_role);
    delegate->paint(&painter, option, model.index(0, TypeParam::column));
    EXPECT_EQ(view.indexWidget(model.index(0, TypeParam::column)), widget);
    widget->hovered_link();
    const std::vector<AFCQ_TOOLTIP_SHOWN> shown = afcq_tooltips_shown_for_test();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text.toStdString(), "Upgrade <failed> & \"stopped\"");
    EXPECT_EQ(shown[0].display_setting, 1000);
    EXPECT_TRUE(shown[0].immediately);
    // A message that is gone: the older cell keeps the last one, the newer empties it.
    EXPECT_EQ(shown[1].text, TypeParam::keeps_message ? shown[0].text : QString(""));
}

}  // namespace
