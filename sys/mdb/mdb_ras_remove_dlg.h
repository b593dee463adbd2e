// The Remove-assignments dialog: the user checks assignment categories to
// clear from the current revision, chooses global and/or instance
// assignments, and may ask for the removal of assignments on nodes the
// last compilation no longer has. OK runs the remove-assignments engine
// (mdb_ras_engine.h).
//
// Rows of the category list: "All", then the offered categories
// (MDB_RAS_OFFERED_CATEGORIES). The selection always holds exactly the
// categories of the checked rows; checking every category row checks
// "All", unchecking one unchecks it. OK is enabled when the obsolete box is
// checked, or when a category is selected and a type box is checked.
// Clearing the device category without "All" asks first.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"
#include "sys/mdb/mdb_ras_engine.h"

#include <QScopedPointer>
#include <QString>

#include <string>

class QStandardItem;
class QStandardItemModel;
class Ui_MDB_REMOVE_ASSIGNMENT_DLG;

// The categories the dialog offers, in row order after "All".
inline constexpr int MDB_RAS_OFFERED_CATEGORIES[] = {0, 1, 3, 4, 5, 7, 8, 9, 12, 14, 15, 16, 18, 20, 21, 22};

class MDB_RAS_REMOVE_DIALOG : public AFCQ_DIALOG {
    Q_OBJECT
  public:
    explicit MDB_RAS_REMOVE_DIALOG(QWidget* parent);
    ~MDB_RAS_REMOVE_DIALOG() override;

    // Fills the dialog, then runs it modally.
    int exec() override;
    void on_init_dialog();

    // Whether the last compilation of `revision` completed successfully.
    static bool get_last_compilation_successful(std::string const& revision);

    Ui_MDB_REMOVE_ASSIGNMENT_DLG const& ui() const { return *m_ui; }
    QStandardItemModel* model() const { return m_model; }
    MDB_RAS_SELECTION const& get_selection() const { return m_selection; }
    bool is_all_selected() const { return m_all_selected; }

  public Q_SLOTS:
    void on_item_changed(QStandardItem* item);
    void on_obsolete();
    void on_click_type_ck();
    void on_ok();

  private:
    // The row's category by its text; -1 for the All row (and a text of none).
    static int category_of(QString const& text);
    void set_checked(int row, bool checked);
    void apply_ok_rule();

    QScopedPointer<Ui_MDB_REMOVE_ASSIGNMENT_DLG> m_ui;
    QStandardItemModel* m_model = nullptr;
    bool m_remove_obsolete = false;
    bool m_all_selected = false;
    bool m_remove_global = true;
    bool m_remove_instance = true;
    bool m_updating = false;
    MDB_RAS_SELECTION m_selection;
};

extern "C" {
// Runs the dialog modally over `parent`.
MDB_EXPORT void mdb_ras_dyn_remove_assignment(QWidget* parent);
}
