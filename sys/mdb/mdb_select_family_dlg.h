// The Select Family dialog: the families a project can move to, sorted,
// with an explanation of why its family cannot stay and a check box that
// removes the family-specific assignments.
//
//     MDB_SELECT_FAMILY_DLG dlg(families, QString::fromLatin1(family), parent);
//     dlg.update_dialog_message_text(family);
//     if (dlg.exec() == QDialog::Accepted) chosen = dlg.get_selected_family();
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/shell/afcq_dialog.h"

#include <memory>
#include <string>
#include <vector>

class QStandardItemModel;
class Ui_MDB_SELECT_FAMILY_DLG;

class MDB_SELECT_FAMILY_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    MDB_SELECT_FAMILY_DLG(std::vector<DEV_FAMILY_ENUM> const& families, QString const& family, QWidget* parent);
    ~MDB_SELECT_FAMILY_DLG() override;

    // The explanation at the top: end of support, not installed or not available.
    void update_dialog_message_text(std::string const& family);
    // The current family's name; "" when none is current.
    std::string get_selected_family() const;
    bool is_purge_checked() const;

    QStandardItemModel* model() const { return m_model; }
    Ui_MDB_SELECT_FAMILY_DLG& ui() { return *m_ui; }

  private:
    std::unique_ptr<Ui_MDB_SELECT_FAMILY_DLG> m_ui;
    QStandardItemModel* m_model = nullptr;  // child of the dialog
};
