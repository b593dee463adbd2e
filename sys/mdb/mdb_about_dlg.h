// The About dialog: product name and version, installed patches, copyright
// and trademark text with its web links made clickable, and the legal
// warning. The one modeless dialog of the plug-in: mdb_dyn_about_dlg shows it
// and returns at once; a call while it is open brings the open one to the
// front. It deletes itself when closed; the next call builds a new one.
//
//     mdb_dyn_about_dlg(main_frame, "Velmora Sarnet");
//
// A link click opens the address through the web-page library
// ("web_page_service", "ictq_dyn_locate_to_web_page_based_on_url"); a
// missing library or function is an internal error with the loader's text.
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "ui_mdb_about_dlg.h"

#include <QString>

class QUrl;

extern "C" {
MDB_EXPORT void mdb_dyn_about_dlg(QWidget* parent, const char* application_name);
}

class MDB_ABOUT_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_ABOUT_DLG(QString const& application_name, QWidget* parent);
    ~MDB_ABOUT_DLG() override;

    Ui_MDB_ABOUT_DLG const& get_ui() const { return m_ui; }

  public Q_SLOTS:
    void legal_link_clicked(QUrl const& url);

  private:
    Ui_MDB_ABOUT_DLG m_ui;
};

// The open About dialog; null when none is open.
MDB_ABOUT_DLG* mdb_get_about_dlg();
// "Patches Installed: " and the installed patches, "None" for none.
QString mdb_about_patches_line();
// The trademark text with each "http..." word after the first character made
// a link ("." ending a word stays outside the anchor); the text after the last
// link is kept. A text without a link, or one that begins with one, is
// returned unchanged.
QString mdb_convert_trademark_links(QString const& text);
