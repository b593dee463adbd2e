// The Advanced Archive Settings dialog: which files an archive holds.
//
// The shell's archive manager (AFM_ARCHIVE_MANAGER) offers named file sets,
// each a list of file subsets, and resolves a subset into the project files
// it stands for. The dialog shows the sets in a combo box, every subset as
// a check list (one ARC_FILE_SUBSET record per subset, in the manager's
// order) and the files of the choice with their sizes. Two modes:
// - a named set: the list holds what the set's subsets yield; the records'
//   `in_file_set` mark the set's subsets;
// - custom (the manager's set "Custom", or any check change, Add or
//   Remove): the list holds what the checked subsets yield plus the
//   hand-added files, minus the removed ones; `in_custom_set` marks the
//   checked subsets.
// A file is listed once (names compared ignoring case), except that Add
// lists what it is given. Sizes count at least 1 KB each. On OK the listed
// names go into "arc_file_list_temp.tmp.txt" in the project folder, one a
// line; a file that cannot be written whole is removed and the dialog stays
// open.
//
// The Archive dialog (mdb_archive_dlg.h) passes its own records, which the
// dialog edits in place, and reads the choices after exec:
//
//     MDB_ADVANCED_ARCHIVE_DLG advanced(this, saved_index, &records);
//     if (advanced.exec() == QDialog::Accepted) { id = advanced.get_file_set_id(); ... }
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "platform/shell/afcq_widgets.h"
#include "sys/mdb/mdb_dyn.h"
#include "sys/mdb/mdb_listed_names.h"
#include "ui_mdb_advanced_archive_dlg.h"

#include <QItemSelection>
#include <QLineEdit>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <QToolButton>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class AFM_ARCHIVE_MANAGER;
class AFM_FILE_SET;
class AFM_FILE_SUBSET;

// One file subset of the archive manager, as the archive dialogs share it.
struct ARC_FILE_SUBSET {
    std::string id;              // the subset's id in the archive manager
    std::string ui_name;         // its display name
    std::string description;     // its description
    bool in_file_set = false;    // the subset belongs to the named set chosen
    bool in_custom_set = false;  // the subset is checked in the custom set
};

// The name of the file list the dialog writes into the project folder.
inline constexpr const char* MDB_ARCHIVE_FILE_LIST_NAME = "arc_file_list_temp.tmp.txt";

// The list of files to archive: two columns, name and size in KB.
class AWVQ_FILE_LIST_MODEL : public AFCQ_TREE_MODEL {
    Q_OBJECT

  public:
    explicit AWVQ_FILE_LIST_MODEL(QObject* parent = nullptr);
    ~AWVQ_FILE_LIST_MODEL() override;
};

// The filter box over the file list: a line edit with a search button on
// the left and a clear button on the right, inside its frame.
class MDB_ADVANCED_ARCHIVE_SEARCH_BOX : public QLineEdit {
    Q_OBJECT

  public:
    explicit MDB_ADVANCED_ARCHIVE_SEARCH_BOX(QWidget* parent = nullptr);
    ~MDB_ADVANCED_ARCHIVE_SEARCH_BOX() override;

    QToolButton* clear_button = nullptr;
    QToolButton* search_button = nullptr;

  protected:
    void resizeEvent(QResizeEvent* event) override;
};

class MDB_ADVANCED_ARCHIVE_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    static constexpr int M_DEFAULT_1_KB_SIZE = 1024;
    // The file list's columns: (0, "Name"), (1, "Size (KB)").
    static std::vector<std::pair<int, QString>> const MDB_ADVANCED_ARCHIVE_DLG_FILE_LIST_HEADER;

    // `file_set_index` -1 selects the manager's default set; `records` null
    // makes the dialog build its own from the manager's subsets.
    MDB_ADVANCED_ARCHIVE_DLG(QWidget* parent, int file_set_index, std::vector<ARC_FILE_SUBSET>* records);
    ~MDB_ADVANCED_ARCHIVE_DLG() override;

    // A file set's id, or "custom".
    std::string get_file_set_id() const { return m_file_set_id; }
    bool is_custom() const { return m_custom; }
    bool is_export_needed() const { return m_export_needed; }
    int get_current_file_set_index() const { return m_current_file_set_index; }
    std::vector<ARC_FILE_SUBSET> const& get_records() const { return *m_records; }

    // The parts the tests and the Archive dialog look at.
    Ui_MDB_ADVANCED_ARCHIVE_DLG const& get_ui() const { return m_ui; }
    AWVQ_FILE_LIST_MODEL* get_file_list_model() const { return m_file_list_model; }
    QSortFilterProxyModel* get_file_list_proxy() const { return m_proxy; }
    QStandardItemModel* get_subset_model() const { return m_subset_model; }
    MDB_ADVANCED_ARCHIVE_SEARCH_BOX* get_search_box() const { return m_search_box; }
    std::uint64_t get_total_size() const { return m_total_size; }
    QStringList const& get_added_files() const { return m_added_files; }
    // Whether subset row `row` is checked (its check box, or its item).
    bool is_subset_checked(int row) const;
    // Checks or unchecks subset row `row` as a click would.
    void set_subset_checked(int row, bool checked);

    bool eventFilter(QObject* watched, QEvent* event) override;

  public Q_SLOTS:
    void file_set_change();
    void sub_file_list_change();
    void sub_file_list_check_change();
    void file_list_selection_change(QItemSelection const& selected, QItemSelection const& deselected);
    void update_filter(QString const& text);
    void add_button();
    void remove_button();
    void help_button();
    void accept() override;

  private:
    void build_subset_rows();
    void clear_file_list();
    // Lists each name from `first` on that is not listed yet.
    void list_new_files(std::vector<std::string> const& files, std::size_t first);
    void add_file_row(QString const& name);
    // Appends the row of `name` (`local` in the local 8-bit encoding) of
    // `size` bytes, leaving the listed set as is.
    void add_row(QString const& name, std::string const& local, std::uint64_t size);
    // The name item a row of a file of `local`'s type starts from: the
    // type's icon and the roles a row sets, made once per type.
    QStandardItem const& name_prototype(std::string const& local);
    // The decimal text of a size in KB, shared by the rows of that size.
    QString kb_text(std::uint64_t kb);
    bool is_listed(QString const& name) const;
    void attach_file_list();
    void update_totals();
    void resize_columns();
    void set_row_checked(int row, bool checked);
    void connect_subset_items();
    void disconnect_subset_items();
    // Enters custom from a check change, Add or Remove: the list stays.
    void switch_to_custom();
    std::string subset_name(AFM_FILE_SUBSET const* subset, ARC_FILE_SUBSET const& record) const;

    Ui_MDB_ADVANCED_ARCHIVE_DLG m_ui;
    AFM_ARCHIVE_MANAGER* m_manager = nullptr;
    QStandardItemModel* m_subset_model = nullptr;
    MDB_ADVANCED_ARCHIVE_SEARCH_BOX* m_search_box = nullptr;
    AWVQ_FILE_LIST_MODEL* m_file_list_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    // The names listed (ignoring case), with how often each is: one lookup
    // per file instead of a scan of the model.
    MDB_LISTED_NAMES m_listed;
    std::unordered_map<int, std::unique_ptr<QStandardItem>> m_name_prototypes;
    std::unique_ptr<QStandardItem> m_size_prototype;
    static constexpr std::uint64_t M_KB_TEXTS = 4096;
    std::vector<QString> m_kb_texts;  // by size in KB, below M_KB_TEXTS
    int m_default_file_set_index = 0;
    int m_subset_count = 0;
    int m_current_file_set_index = 0;
    std::uint64_t m_total_size = 0;
    bool m_file_sets_loaded = false;
    bool m_custom = false;
    bool m_custom_selection_initialised = false;
    bool m_rebuild_enabled = true;
    bool m_check_handling_enabled = true;
    bool m_export_needed = false;
    bool m_caller_records = false;
    bool m_help_icons = false;
    QMetaObject::Connection m_item_changed;
    std::vector<AFM_FILE_SET*> m_file_sets;
    std::vector<AFM_FILE_SUBSET*> m_subsets;
    std::vector<ARC_FILE_SUBSET> m_own_records;
    std::vector<ARC_FILE_SUBSET>* m_records = nullptr;
    QStringList m_added_files;
    std::string m_file_set_id;
};
