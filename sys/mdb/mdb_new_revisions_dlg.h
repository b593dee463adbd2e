// The Create Revision dialog: asks for a new revision's name, the revision
// it is based on, its revision type, an optional root-partition database
// file, its description and whether it becomes current. It changes nothing
// in the project; the Revisions dialog reads the results after OK.
//
// - OK is enabled while the name is not empty and, with the file group
//   checked, the file field is not empty. A name holding a blank or one of
//   the refused characters (mdb_is_legal_revision_name) posts
//   ILLEGAL_CHARCTER_V2 and keeps the dialog open with the name selected.
// - The description starts as "Created on:<date>\nBased on:<base>\n"; a
//   change of the based-on revision replaces as many characters after the
//   first "Based on:" as the previous base's name had.
//
//     MDB_NEW_REVISIONS_DLG create(revision_types, active, this);
//     if (create.exec() == QDialog::Accepted) add(create.get_name(), create.get_based_on(), ...);
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "ui_mdb_new_revisions_dlg.h"

#include <QDate>
#include <QString>

#include <map>
#include <string>

extern const char* const MDB_REV_CREATED_ON_STR;
extern const char* const MDB_REV_BASED_ON_STR;

// Whether `name` holds none of the characters a revision name refuses.
bool mdb_is_legal_revision_name(QString const& name);
// The description a new revision starts with, for the date `today`.
QString mdb_new_revision_description(QDate const& today, QString const& based_on);

class MDB_NEW_REVISIONS_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_NEW_REVISIONS_DLG(std::map<std::string, std::string> const& revision_types, std::string const& active_revision,
                          QWidget* parent);
    ~MDB_NEW_REVISIONS_DLG() override;

    void update_description();

    QString const& get_name() const { return m_name; }
    QString const& get_description() const { return m_description; }
    QString const& get_based_on() const { return m_based_on; }
    QString const& get_kdb_file() const { return m_kdb_file; }
    QString const& get_revision_type() const { return m_revision_type; }
    bool get_use_kdb() const { return m_use_kdb; }
    bool get_set_as_current() const { return m_set_as_current; }
    Ui_MDB_NEW_REVISIONS_DLG const& get_ui() const { return m_ui; }

  public Q_SLOTS:
    void accept() override;
    void change_new_rev_name();
    void based_on_revision_changed(int new_index);
    void on_use_kdb_toggled(bool checked);
    void use_kdb_checkstate_changed(bool check);
    void kdb_file_changed(QString const& text);
    void revision_type_changed(int index);
    void validate_ok_button();

  private:
    Ui_MDB_NEW_REVISIONS_DLG m_ui;
    QString m_previous_based_on;
    QString m_name;
    QString m_description;
    QString m_based_on;
    QString m_kdb_file;
    QString m_revision_type;
    bool m_use_kdb = false;
    bool m_set_as_current = true;
    std::map<std::string, std::string> const* m_revision_types;
};
