// The Advanced Import Settings dialog (see mdb_import_assignment_advance_dlg.h).
#include "sys/mdb/mdb_import_assignment_advance_dlg.h"

#include "platform/mem/mem_initializer.h"
#include "platform/shell/afcq_util.h"
#include "sys/mdb/mdb_guard.h"
#include "ui_mdb_import_assignment_advance_dlg.h"

#include <QPushButton>

namespace {

// Lets the user edit the import settings on a working copy, m_copy, instead of on the options
// themselves. mdb_advance_copy_from_options fills such a copy and mdb_advance_copy_to_options
// writes one back. exec() reads m_copy to set up the controls, so the copy has to be filled first.
// The click slots then update parts of m_copy and the enabled state of dependent controls, and
// on_ok reads all the controls back. After Cancel, m_copy can already hold some of the clicked
// values, so only an accepted dialog's copy is a complete set.
MEM_INITIALIZER s_mem_initializer("MDB");

}  // namespace

// While the options are unconfirmed, the choices in the copy are left alone and on_init_dialog
// supplies defaults that suit the file kind. In region mode the file_kind argument is ignored and
// the copy keeps the kind it has. Nothing here resets region_mode to false.
void mdb_advance_copy_from_options(MDB_IMPORT_ADVANCE_COPY& copy, MDB_IMPORT_OPTIONS const& options, bool elaborated,
                                   FIO_EXTENSION_TYPE file_kind, bool region_mode) {
    copy.elaborated = elaborated;
    if (options.options_confirmed) {
        copy.options_confirmed = true;
        // One enum value becomes three flags, of which at most one is true; a kind other than
        // these three leaves all of them false.
        copy.instance_radio = options.import_kind == MDB_IMPORT_KIND_INSTANCE;
        copy.entity_radio = options.import_kind == MDB_IMPORT_KIND_ENTITY;
        copy.global_radio = options.import_kind == MDB_IMPORT_KIND_GLOBAL;
        copy.create_new = options.create_new;
        copy.overwrite = options.overwrite;
        copy.replace_entity = options.replace_entity;
        copy.region_update = options.region_update;
        copy.global = options.types.global;
        copy.instance = options.types.instance;
        copy.pins = options.types.pins;
        copy.back_annotated = options.types.back_annotated;
        copy.promote = options.types.promote;
        copy.wildcard = options.types.instance_wildcard;
    }
    if (region_mode)
        copy.region_mode = true;
    else
        copy.file_kind = file_kind;
}

void mdb_advance_copy_to_options(MDB_IMPORT_OPTIONS& options, MDB_IMPORT_ADVANCE_COPY const& copy) {
    // From now on mdb_advance_copy_from_options takes over these values, and on_init_dialog no
    // longer replaces them with defaults.
    options.options_confirmed = true;
    // With no radio flag set, import_kind keeps its former value.
    if (copy.instance_radio)
        options.import_kind = MDB_IMPORT_KIND_INSTANCE;
    else if (copy.entity_radio)
        options.import_kind = MDB_IMPORT_KIND_ENTITY;
    else if (copy.global_radio)
        options.import_kind = MDB_IMPORT_KIND_GLOBAL;
    options.create_new = copy.create_new;
    options.overwrite = copy.overwrite;
    options.replace_entity = copy.replace_entity;
    options.region_update = copy.region_update;
    options.types.global = copy.global;
    options.types.instance = copy.instance;
    // Pins, back-annotated and promote count only as parts of the instance type. The check boxes
    // can stay ticked while instance is off, so the flags are cleared here instead of copied.
    if (copy.instance) {
        options.types.pins = copy.pins;
        options.types.back_annotated = copy.back_annotated;
        options.types.promote = copy.promote;
        // With instance on, an empty wildcard or promote off leaves the former pattern in the
        // options: an old "a*" survives. It is cleared only when instance is off.
        if (copy.promote && !copy.wildcard.empty()) options.types.instance_wildcard = copy.wildcard;
    } else {
        options.types.pins = false;
        options.types.back_annotated = false;
        options.types.promote = false;
        options.types.instance_wildcard.clear();
    }
}

MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG(QWidget* parent)
    : AFCQ_DIALOG(parent, Qt::WindowFlags()), m_ui(std::make_unique<Ui_MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG>()) {
    m_ui->setupUi(this);
    // These connections are matched by name at run time, so a renamed slot still compiles but is
    // no longer called. clicked() comes from the user and not from setChecked, so update_options
    // can fill the controls without triggering the slots.
    for (QAbstractButton* radio : {m_ui->instance_radio, m_ui->entity_radio, m_ui->global_radio})
        afcq_safe_connect(radio, SIGNAL(clicked()), this, SLOT(on_radio_button()));
    afcq_safe_connect(m_ui->instance_check_box, SIGNAL(clicked()), this, SLOT(on_click_instance_radio()));
    afcq_safe_connect(m_ui->promote_annotated_check_box, SIGNAL(clicked()), this, SLOT(on_click_promote_radio()));
    for (QAbstractButton* option :
         {m_ui->overwrite_no_update_check_box, m_ui->overwrite_update_check_box, m_ui->overwrite_replace_check_box})
        afcq_safe_connect(option, SIGNAL(clicked()), this, SLOT(on_click_import_option()));
    afcq_safe_connect(m_ui->buttonBox, SIGNAL(accepted()), this, SLOT(on_ok()));
    afcq_safe_connect(m_ui->buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
}

// Defined here, where the Ui class is complete, as the unique_ptr needs for its delete.
MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::~MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG() = default;

int MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::exec() {
    // Has to precede the modal loop: the constructor leaves the controls at their form defaults,
    // and only this call brings in m_copy.
    on_init_dialog();
    return AFCQ_DIALOG::exec();
}

// In Qt, enabling a parent does not revive a child that was disabled on its own, so each control
// is switched individually along with its group box.
void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::set_types_enabled(bool enabled) {
    for (QWidget* control :
         {static_cast<QWidget*>(m_ui->types_group_box), static_cast<QWidget*>(m_ui->global_check_box),
          static_cast<QWidget*>(m_ui->instance_check_box), static_cast<QWidget*>(m_ui->pin_check_box),
          static_cast<QWidget*>(m_ui->back_annotated_check_box),
          static_cast<QWidget*>(m_ui->promote_annotated_check_box), static_cast<QWidget*>(m_ui->limit_label),
          static_cast<QWidget*>(m_ui->wildcard_label), static_cast<QWidget*>(m_ui->wildcard_text)})
        control->setEnabled(enabled);
}

// Applies the limits of the file kind, adds defaults when nothing was confirmed yet, and finally
// shows m_copy. CSV kinds allow only the instance radio and entity settings only the entity radio;
// both switch off the type controls. Confirmed choices are not replaced, only the enabled states
// are set.
void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::on_init_dialog() {
    bool const confirmed = m_copy.options_confirmed;
    if (mdb_is_csv_kind(m_copy.file_kind)) {
        if (!confirmed) m_copy.instance_radio = m_copy.create_new = m_copy.overwrite = true;
        m_ui->entity_radio->setEnabled(false);
        m_ui->global_radio->setEnabled(false);
        set_types_enabled(false);
        m_ui->overwrite_replace_check_box->setEnabled(false);
    } else if (m_copy.file_kind == FIO_EXTENSION_TYPE_ENTITY_SETTINGS) {
        if (!confirmed) m_copy.entity_radio = m_copy.overwrite = true;
        m_ui->instance_radio->setEnabled(false);
        m_ui->global_radio->setEnabled(false);
        set_types_enabled(false);
    } else if (!confirmed) {
        m_copy.instance_radio = m_copy.instance = m_copy.pins = m_copy.back_annotated = true;
        m_copy.create_new = m_copy.overwrite = true;
        m_copy.global = false;
        // Promotion starts on exactly when the design is elaborated. Without elaboration the box
        // is both unticked and disabled, and so is the wildcard field.
        m_copy.promote = m_copy.elaborated;
        m_ui->promote_annotated_check_box->setEnabled(m_copy.elaborated);
        m_ui->wildcard_text->setEnabled(m_copy.elaborated);
        // Region mode leaves the instance radio as the only import kind, here and in the confirmed
        // case below.
        if (m_copy.region_mode) {
            m_ui->entity_radio->setEnabled(false);
            m_ui->global_radio->setEnabled(false);
        }
    } else {
        if (m_copy.region_mode) {
            m_ui->entity_radio->setEnabled(false);
            m_ui->global_radio->setEnabled(false);
        }
        if (m_copy.file_kind == FIO_EXTENSION_TYPE_KSF) {
            // The order matters: update_radio_button decides whether the instance check box is
            // enabled, and update_instance_radio tests that. The two lines after them come last
            // because update_instance_radio enables promotion from the instance flag alone; with
            // instance on and no elaboration, they switch it off again.
            update_radio_button();
            update_instance_radio();
            m_ui->promote_annotated_check_box->setEnabled(m_copy.elaborated);
            m_ui->wildcard_text->setEnabled(m_copy.elaborated && m_copy.promote);
        }
    }
    update_options();
}

// Shows m_copy in the controls and changes no enabled state. region_update has no control here and
// passes through the dialog unchanged.
void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::update_options() {
    m_ui->instance_radio->setChecked(m_copy.instance_radio);
    m_ui->entity_radio->setChecked(m_copy.entity_radio);
    m_ui->global_radio->setChecked(m_copy.global_radio);
    m_ui->global_check_box->setChecked(m_copy.global);
    m_ui->instance_check_box->setChecked(m_copy.instance);
    m_ui->pin_check_box->setChecked(m_copy.pins);
    m_ui->back_annotated_check_box->setChecked(m_copy.back_annotated);
    m_ui->promote_annotated_check_box->setChecked(m_copy.promote);
    m_ui->overwrite_no_update_check_box->setChecked(m_copy.create_new);
    m_ui->overwrite_update_check_box->setChecked(m_copy.overwrite);
    m_ui->overwrite_replace_check_box->setChecked(m_copy.replace_entity);
    m_ui->wildcard_text->setText(QString::fromStdString(m_copy.wildcard));
}

void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::update_radio_button() {
    // For CSV kinds on_init_dialog has fixed what is enabled; going on would switch the type and
    // replace controls back on.
    if (mdb_is_csv_kind(m_copy.file_kind)) return;
    QWidget* const options[] = {m_ui->overwrite_no_update_check_box, m_ui->overwrite_update_check_box,
                                m_ui->overwrite_replace_check_box};
    if (m_copy.instance_radio) {
        for (QWidget* control :
             {static_cast<QWidget*>(m_ui->types_group_box), static_cast<QWidget*>(m_ui->global_check_box),
              static_cast<QWidget*>(m_ui->instance_check_box), static_cast<QWidget*>(m_ui->pin_check_box),
              static_cast<QWidget*>(m_ui->back_annotated_check_box)})
            control->setEnabled(true);
        // Promotion and its wildcard need an elaborated design, so they follow that flag while the
        // rest of the group is simply enabled.
        for (QWidget* control :
             {static_cast<QWidget*>(m_ui->promote_annotated_check_box), static_cast<QWidget*>(m_ui->limit_label),
              static_cast<QWidget*>(m_ui->wildcard_label), static_cast<QWidget*>(m_ui->wildcard_text)})
            control->setEnabled(m_copy.elaborated);
        for (QWidget* control : options) control->setEnabled(true);
    } else if (m_copy.entity_radio || m_copy.global_radio) {
        set_types_enabled(false);
        for (QWidget* control : options) control->setEnabled(true);
        if (m_copy.global_radio) m_ui->overwrite_replace_check_box->setEnabled(false);
    }
}

void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::update_instance_radio() {
    // A disabled instance box means that the whole type group is off; enabling its dependants now
    // would undo that.
    if (!m_ui->instance_check_box->isEnabled()) return;
    m_ui->pin_check_box->setEnabled(m_copy.instance);
    m_ui->back_annotated_check_box->setEnabled(m_copy.instance);
    m_ui->promote_annotated_check_box->setEnabled(m_copy.instance);
    m_ui->wildcard_text->setEnabled(m_copy.promote);
}

void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::on_ok() {
    mdb_guard([this] {
        get_options();
        accept();
    });
}

void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::on_click_import_option() {
    mdb_guard([this] {
        m_copy.create_new = m_ui->overwrite_no_update_check_box->isChecked();
        m_copy.overwrite = m_ui->overwrite_update_check_box->isChecked();
        m_copy.replace_entity = m_ui->overwrite_replace_check_box->isChecked();
        // At least one action must be chosen before OK is available: unticking all three boxes
        // disables it, and ticking one enables it again. region_update counts as an action too, so
        // with it set OK stays enabled even when the boxes are empty.
        bool const any = m_copy.create_new || m_copy.overwrite || m_copy.replace_entity || m_copy.region_update;
        if (QPushButton* const ok = m_ui->buttonBox->button(QDialogButtonBox::Ok)) ok->setEnabled(any);
    });
}

void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::on_radio_button() {
    mdb_guard([this] {
        // All three are read because selecting one radio clears another without a click on it.
        // m_copy has to be current before update_radio_button, which looks at the flags and not at
        // the controls.
        m_copy.instance_radio = m_ui->instance_radio->isChecked();
        m_copy.entity_radio = m_ui->entity_radio->isChecked();
        m_copy.global_radio = m_ui->global_radio->isChecked();
        update_radio_button();
    });
}

void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::on_click_promote_radio() {
    mdb_guard([this] {
        m_copy.promote = m_ui->promote_annotated_check_box->isChecked();
        // Only the enabled state follows the tick. The typed pattern stays in the field and is
        // there again when promotion is switched back on.
        for (QWidget* control : {static_cast<QWidget*>(m_ui->wildcard_text), static_cast<QWidget*>(m_ui->limit_label),
                                 static_cast<QWidget*>(m_ui->wildcard_label)})
            control->setEnabled(m_copy.promote);
    });
}

void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::on_click_instance_radio() {
    mdb_guard([this] {
        // Stored first, since update_instance_radio takes the state of the dependent boxes from
        // m_copy.
        m_copy.instance = m_ui->instance_check_box->isChecked();
        update_instance_radio();
    });
}

// Takes the final state of every control, including those no slot tracks, such as the pin box and
// the wildcard text. isChecked also reports boxes that are disabled, so the copy can hold pins
// true with instance false; mdb_advance_copy_to_options sorts that out.
void MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG::get_options() {
    m_copy.instance_radio = m_ui->instance_radio->isChecked();
    m_copy.entity_radio = m_ui->entity_radio->isChecked();
    m_copy.global_radio = m_ui->global_radio->isChecked();
    m_copy.global = m_ui->global_check_box->isChecked();
    m_copy.instance = m_ui->instance_check_box->isChecked();
    m_copy.pins = m_ui->pin_check_box->isChecked();
    m_copy.back_annotated = m_ui->back_annotated_check_box->isChecked();
    m_copy.promote = m_ui->promote_annotated_check_box->isChecked();
    m_copy.create_new = m_ui->overwrite_no_update_check_box->isChecked();
    m_copy.overwrite = m_ui->overwrite_update_check_box->isChecked();
    m_copy.replace_entity = m_ui->overwrite_replace_check_box->isChecked();
    m_copy.wildcard = m_ui->wildcard_text->text().toStdString();
}
