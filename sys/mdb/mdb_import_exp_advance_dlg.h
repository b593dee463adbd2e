// The Instance Name dialog: the part reference name an ORCAD EXP import
// needs. OK is enabled only while the name is not empty.
//
//     MDB_IMPORT_EXP_ADVANCE_DLG dlg(this);
//     dlg.set_name(name);
//     if (dlg.exec() == QDialog::Accepted) name = dlg.get_name();
#pragma once

#include "platform/shell/afcq_dialog.h"

#include <memory>
#include <string>

class Ui_MDB_IMPORT_EXP_ADVANCE_DLG;

class MDB_IMPORT_EXP_ADVANCE_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_IMPORT_EXP_ADVANCE_DLG(QWidget* parent);
    ~MDB_IMPORT_EXP_ADVANCE_DLG() override;

    // on_init_dialog, then the modal run.
    int exec() override;
    // The name into the field; OK follows it.
    void on_init_dialog();
    void on_update_instance_name();

    void set_name(std::string const& name) { m_name = name; }
    std::string const& get_name() const { return m_name; }
    Ui_MDB_IMPORT_EXP_ADVANCE_DLG& ui() { return *m_ui; }

  public Q_SLOTS:
    void on_en_change_name();

  private:
    std::unique_ptr<Ui_MDB_IMPORT_EXP_ADVANCE_DLG> m_ui;
    std::string m_name;
};
