// The Assignment Categories dialog: which categories of assignments an
// import takes.
//
// Two layouts, chosen by the file kind the caller sets:
//
// - the Corvenil layout (FIO_EXTENSION_TYPE_CORVENIL_ACF): one checked row
//   per section of a Corvenil assignment and configuration file that
//   applies to the active revision's base family; OK makes the option words
//   of the checked sections (get_option_words), each beginning with a blank;
// - the settings layout (every other kind): "All", "Device Assignments" and
//   one row per offered settings-file category carrying its number (item
//   data role MDB_CATEGORY_ROLE); OK writes the caller's category selection
//   (24 for an unchecked row) and the device flag. The Tarnfold region row
//   starts checked at every opening.
//
// "All" checks or unchecks every row; unchecking any row unchecks "All";
// checking the last unchecked row checks it again. Cancel writes nothing.
//
//     MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG dlg(this);
//     dlg.set_category_selection(&options.category_selection);
//     dlg.set_device_selected(import_device);
//     if (dlg.exec() == QDialog::Accepted) import_device = dlg.get_device_selected();
//
// Without a caller's selection the settings layout reads and writes none;
// get_selected_acf_category(true) then gives the option words of every
// applicable section, which is how an import finds its default words.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_import_options.h"

#include <QModelIndex>

#include <memory>
#include <string>

class QStandardItem;
class QStandardItemModel;
class Ui_MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG;

// The role under which a settings-layout row carries its category number.
inline constexpr int MDB_CATEGORY_ROLE = Qt::UserRole + 1;
// The sections of a Corvenil file: row texts and option words (entry 0 is "All").
inline constexpr int MDB_IMPORT_CATEGORY_COUNT = 14;
extern const char* const MDB_IMPORT_CATEGORY_LIST_STRING[MDB_IMPORT_CATEGORY_COUNT];
// The settings-file categories the dialog offers, in display order.
inline constexpr int MDB_OFFERED_CATEGORIES[] = {1, 3, 4, 5, 7, 8, 9, 12, 14, 15, 16, 18, 20, 21, 22};
inline constexpr int MDB_CATEGORY_TARNFOLD_REGIONS = 15;
// The base family without clique and local-routing sections.
inline constexpr int MDB_FAMILY_WITHOUT_CLIQUES = 44;

class MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    // The option word of each section, parallel to MDB_IMPORT_CATEGORY_LIST_STRING.
    static const char* const option_string[MDB_IMPORT_CATEGORY_COUNT];

    explicit MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG(QWidget* parent);
    ~MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG() override;

    void set_file_kind(FIO_EXTENSION_TYPE kind) { m_file_kind = kind; }
    void set_category_selection(MDB_CATEGORY_SELECTION* selection) { m_selection = selection; }
    void set_device_selected(bool selected) { m_device_selected = selected; }
    bool get_device_selected() const { return m_device_selected; }
    std::string const& get_option_words() const { return m_option_words; }

    // on_init_dialog, then the modal run.
    int exec() override;
    // Fills the rows; once only (internal error "!m_init").
    void on_init_dialog();
    // Appends a checkable, non-editable row.
    QStandardItem* insert_item(QString const& text);
    static QString get_resource_string(int section);
    static bool check_for_relevant_import_section(QString const& section, DEV_FAMILY_ENUM family);
    // The active revision's family; 0 without a known one.
    static DEV_FAMILY_ENUM get_user_family_enum();
    // The option words of the checked sections (every applicable one with `all`).
    std::string get_selected_acf_category(bool all) const;

    QStandardItemModel* model() const { return m_model; }
    Ui_MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG& ui() { return *m_ui; }

  public Q_SLOTS:
    void on_ok();
    void on_change_selection(QModelIndex const& index);

  private:
    bool is_corvenil_layout() const { return m_file_kind == FIO_EXTENSION_TYPE_CORVENIL_ACF; }

    std::unique_ptr<Ui_MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG> m_ui;
    bool m_init = false;
    FIO_EXTENSION_TYPE m_file_kind = FIO_EXTENSION_TYPE(0);
    MDB_CATEGORY_SELECTION* m_selection = nullptr;
    bool m_device_selected = false;
    std::string m_option_words;
    QStandardItemModel* m_model = nullptr;  // child of the dialog
};
