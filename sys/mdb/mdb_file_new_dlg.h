// The File-new dialog, the shell's New command: a tree of a new-project item
// and one branch per category of new file holding the document kinds of the
// shell's frame manager. After OK, mdb_dyn_file_new_dlg starts the project
// creation, opens the template library's logic-analyser template dialog
// (file type 36 while `use_vistrel_template_dialog` is on) or asks the frame
// manager for a new document of the chosen kind.
//
// Settings: `tolvane_editor` (off) lists file type 37;
// `use_vistrel_template_dialog` (on) as above. GUI thread only.
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_dyn.h"

#include <cstdint>
#include <vector>

struct KUI_FRAME_INFO;
class KUI_FRAME_MGR;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

extern "C" {
MDB_EXPORT void mdb_dyn_file_new_dlg(QWidget* parent);
}

class MDB_FILE_NEW_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_FILE_NEW_DLG(QWidget* parent);
    ~MDB_FILE_NEW_DLG() override;

    bool is_project_chosen() const { return m_project_chosen; }
    KUI_FRAME_INFO* get_chosen_kind() const { return m_chosen_kind; }
    QTreeWidget* tree() const { return m_tree; }
    QTreeWidgetItem* project_item() const { return m_project_item; }
    QPushButton* ok_button() const { return m_ok; }
    QPushButton* cancel_button() const { return m_cancel; }
    QPushButton* help_button() const { return m_help; }
    int get_item_count() const { return m_item_count; }

    // Adds the item of file type `type` under `parent` and counts it in
    // `count`; internal errors "no count parameter", "no parent parameter".
    static void add_item(std::uint16_t type, int* count, QTreeWidgetItem* parent, bool editor);

  public Q_SLOTS:
    void OK_clicked();
    void item_selection_changed();
    void item_double_clicked(QTreeWidgetItem* item);

  private:
    void load_file_list();
    static bool enable_ok_button(QTreeWidgetItem const* item);
    static QString get_item_text(QTreeWidgetItem const* item);
    static int get_frame_mgr_size(KUI_FRAME_MGR const* frames);

    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    QTreeWidget* m_tree = nullptr;
    QTreeWidgetItem* m_project_item = nullptr;
    bool m_project_chosen = false;
    KUI_FRAME_INFO* m_chosen_kind = nullptr;
    int m_item_count = 0;
};

// The new-file categories: the trait flags strictly between `start_marker`
// and `end_marker` among bits 1 to 30, in bit order. Internal error "Can't
// find FIO_FILE_NEW_END_FILE_FLAG or file type out of bound" when the end
// marker is not found.
std::vector<long long> mdb_new_file_categories(long long start_marker, long long end_marker);
