// The About dialog (see mdb_about_dlg.h).
#include "sys/mdb/mdb_about_dlg.h"

#include "platform/genv/gen_env.h"
#include "platform/shell/afcq_util.h"
#include "platform/thr/thr.h"
#include "platform/ver/ver.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"

#include <QPointer>
#include <QUrl>

#define MDB_SOURCE_UNIT "sys/mdb/mdb_about_dlg"

namespace {

constexpr int MDB_PRODUCT_ICON = 527;

QPointer<MDB_ABOUT_DLG> s_about_dlg;

}  // namespace

QString mdb_about_patches_line() {
    QString patches;
    if (patches.isEmpty()) patches = QString::fromStdString(ver_get_installed_patches());
    if (patches.isEmpty()) patches = "None";
    return "Patches Installed: " + patches;
}

QString mdb_convert_trademark_links(QString const& text) {
    QString result;
    QString rest = text;
    int at = rest.indexOf("http");
    while (at > 0) {
        result += rest.left(at);
        rest.remove(0, at);
        int end = 0;
        while (end < rest.size() && !rest.at(end).isSpace()) ++end;
        QString link = QUrl(rest.left(end), QUrl::StrictMode).toString();
        rest.remove(0, end);
        bool const dot = link.endsWith('.');
        if (dot) link.chop(1);
        result += QString("<a href=\"%1\">%1</a>").arg(link);
        if (dot) result += '.';
        at = rest.indexOf("http");
    }
    // What follows the last link is part of the text too.
    if (!result.isEmpty()) return result + rest;
    return text;
}

MDB_ABOUT_DLG::MDB_ABOUT_DLG(QString const& application_name, QWidget* parent) : AFCQ_DIALOG(parent) {
    m_ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle("About " + application_name);
    m_ui.m_icon->setPixmap(afcq_get_icon(MDB_PRODUCT_ICON).pixmap(32, 32));
    m_ui.m_version->setText(QString::fromUtf8(ver_get_zoltra_product_name().c_str()) + " " +
                            QString::fromStdString(ver_get_full_version(false)));
    m_ui.m_service_pack->setPlainText(mdb_about_patches_line());
    m_ui.m_copyright->setHtml(QString::fromUtf8(ver_get_copyright_string().c_str()) + " " +
                              mdb_convert_trademark_links(QString::fromStdString(gen_get_legal_trademark_text())));
    afcq_safe_connect(m_ui.m_copyright, SIGNAL(anchorClicked(QUrl)), this, SLOT(legal_link_clicked(QUrl)));
    afcq_safe_connect(m_ui.ok, SIGNAL(clicked()), this, SLOT(accept()));
    m_ui.m_warning->setPlainText(QString::fromStdString(gen_get_legal_warning_text()));
}

MDB_ABOUT_DLG::~MDB_ABOUT_DLG() = default;

void MDB_ABOUT_DLG::legal_link_clicked(QUrl const& url) {
    mdb_guard([&] {
        THR_DRL_LIBRARY* const library = thr_drl_load("web_page_service");
        MDB_CHECK(library != nullptr, thr_drl_get_error());
        auto const open_page = reinterpret_cast<void (*)(const char*)>(
            thr_drl_find_function(library, "ictq_dyn_locate_to_web_page_based_on_url"));
        if (open_page == nullptr) {
            std::string const why = thr_drl_get_error();
            thr_drl_unload(library);
            MDB_FAIL(why.c_str());
        }
        open_page(url.toString().toLocal8Bit().constData());
        thr_drl_unload(library);
    });
}

MDB_ABOUT_DLG* mdb_get_about_dlg() { return s_about_dlg.data(); }

void mdb_dyn_about_dlg(QWidget* parent, const char* application_name) {
    mdb_guard([&] {
        if (!s_about_dlg.isNull()) {
            s_about_dlg->activateWindow();
            s_about_dlg->raise();
            return;
        }
        s_about_dlg =
            new MDB_ABOUT_DLG(QString::fromLocal8Bit(application_name != nullptr ? application_name : ""), parent);
        MDB_CHECK(!s_about_dlg.isNull(), "about_dlg != nullptr");
        s_about_dlg->setModal(false);
        s_about_dlg->show();
    });
}
