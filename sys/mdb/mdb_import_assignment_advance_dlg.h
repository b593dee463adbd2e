// The Advanced Import Settings dialog: the kind of import, the assignment
// types and the import options of an assignment import.
//
// The Import Assignments dialog builds it on itself, fills its working copy
// from its MDB_IMPORT_OPTIONS (mdb_advance_copy_from_options), runs it and,
// after an accepted run, takes the copy back (mdb_advance_copy_to_options).
// What the dialog enables depends on the file kind:
//
// - comma-separated values: only the instance kind and the first two import
//   options can be changed;
// - an entity settings file: no assignment types;
// - any other kind: everything; the promote controls need an elaborated
//   project; in region mode only the instance kind is offered.
//
// OK stays enabled while at least one of create new, overwrite, replace
// entity and region update is on.
//
//     MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG dlg(this);
//     mdb_advance_copy_from_options(dlg.copy(), options, elaborated, kind, region_mode);
//     if (dlg.exec() == QDialog::Accepted) mdb_advance_copy_to_options(options, dlg.copy());
#pragma once

#include "platform/shell/afcq_dialog.h"
#include "sys/mdb/mdb_import_options.h"

#include <memory>
#include <string>

class Ui_MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG;

// The dialog's working copy of the import options.
struct MDB_IMPORT_ADVANCE_COPY {
    bool instance_radio = false;
    bool entity_radio = false;
    bool global_radio = false;
    bool global = false;
    bool instance = false;
    bool pins = false;
    bool back_annotated = false;
    bool promote = false;
    bool create_new = false;
    bool overwrite = false;
    bool region_update = false;
    bool replace_entity = false;
    bool options_confirmed = false;
    std::string wildcard;
    FIO_EXTENSION_TYPE file_kind = FIO_EXTENSION_TYPE(0);  // none
    bool region_mode = false;
    bool elaborated = true;
};

// Before a run: elaborated, the confirmed options (when confirmed), and the
// file kind (file mode) or the region-mode flag.
void mdb_advance_copy_from_options(MDB_IMPORT_ADVANCE_COPY& copy, MDB_IMPORT_OPTIONS const& options, bool elaborated,
                                   FIO_EXTENSION_TYPE file_kind, bool region_mode);
// After an accepted run: the options take what the user chose. An emptied
// wildcard keeps the earlier one while instance assignments stay on.
void mdb_advance_copy_to_options(MDB_IMPORT_OPTIONS& options, MDB_IMPORT_ADVANCE_COPY const& copy);

class MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG : public AFCQ_DIALOG {
    Q_OBJECT

  public:
    explicit MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG(QWidget* parent);
    ~MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG() override;

    // on_init_dialog, then the modal run.
    int exec() override;
    void on_init_dialog();
    // Working copy to controls.
    void update_options();
    void update_radio_button();
    void update_instance_radio();

    MDB_IMPORT_ADVANCE_COPY& copy() { return m_copy; }
    Ui_MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& ui() { return *m_ui; }

  public Q_SLOTS:
    void on_ok();
    void on_click_import_option();
    void on_radio_button();
    void on_click_promote_radio();
    void on_click_instance_radio();
    // Controls to working copy.
    void get_options();

  private:
    void set_types_enabled(bool enabled);

    std::unique_ptr<Ui_MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG> m_ui;
    MDB_IMPORT_ADVANCE_COPY m_copy;
};
