// The import options and the dialogs that edit them: the defaults of each
// kind of source, the Advanced Import Settings and Instance Name dialogs,
// and the Assignment Categories dialog in both layouts, each filled and
// driven as a user would, and rendered offscreen.
#include "platform/acf/acf_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"
#include "sys/mdb/mdb_import_assignment_advance_dlg.h"
#include "sys/mdb/mdb_import_assignment_category_dlg.h"
#include "sys/mdb/mdb_import_exp_advance_dlg.h"
#include "sys/mdb/mdb_import_options.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "ui_mdb_import_assignment_advance_dlg.h"
#include "ui_mdb_import_assignment_category_dlg.h"
#include "ui_mdb_import_exp_advance_dlg.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QStandardItemModel>

#include <string>
#include <vector>

namespace {

// The zero value stands for a source that is none of the named kinds; mapping it must give
// UNCHANGED, the case that leaves the options as they are.
constexpr FIO_EXTENSION_TYPE NO_KIND = FIO_EXTENSION_TYPE(0);

// ---------------------------------------------------------------- defaults
struct DEFAULT_ROW {
    const char* name;
    MDB_IMPORT_DEFAULT_CASE which;
    // Handed to the reset together with the case. In the table it makes a difference for the
    // settings file, whose two rows differ in promote alone.
    bool elaborated;
    int kind;
    // The table fills these nine flags by position, so their order here must match the columns.
    // Region mode reads true, true, false, false, false, true, true, true, true: create_new and
    // overwrite on, the next three off, the last four on. Swapping two of them would still compile
    // and would check the wrong option.
    bool create_new, overwrite, replace_entity, region_update, global, instance, pins, back_annotated, promote;
};

TEST(MdbImportOptions, EachKindTakesItsRowOfDefaultsAndKeepsSelectionAndConfirmation) {
    using C = MDB_IMPORT_DEFAULT_CASE;
    // The defaults table, row by row (a settings file once elaborated, once not).
    DEFAULT_ROW const rows[] = {
        {"region mode", C::REGION_MODE, false, 0, true, true, false, false, false, true, true, true, true},
        {"csv", C::CSV, true, 0, true, true, false, false, false, false, false, false, false},
        {"entity settings", C::ENTITY_SETTINGS, true, 1, false, false, true, false, false, false, false, false, false},
        {"settings elaborated", C::SETTINGS_FILE, true, 0, true, true, false, false, false, true, true, true, true},
        {"settings not elaborated", C::SETTINGS_FILE, false, 0, true, true, false, false, false, true, true, true,
         false},
    };
    for (DEFAULT_ROW const& row : rows) {
        // A fresh object per row keeps one reset from hiding what the next one fails to write. The
        // values set below differ from what the rows expect: no row has kind 2, and region_update,
        // global and the wildcard must all be cleared. The confirmation flag and category slot 5
        // are set for the opposite reason, as the reset must leave them alone.
        MDB_IMPORT_OPTIONS options;
        options.import_kind = 2;
        options.region_update = options.types.global = options.options_confirmed = true;
        options.types.instance_wildcard = "u*";
        options.category_selection[5] = MDB_CATEGORY_NOT_SELECTED;
        mdb_reset_default_value(options, row.which, row.elaborated);
        SCOPED_TRACE(row.name);
        EXPECT_EQ(options.import_kind, row.kind);
        EXPECT_EQ(options.create_new, row.create_new);
        EXPECT_EQ(options.overwrite, row.overwrite);
        EXPECT_EQ(options.replace_entity, row.replace_entity);
        EXPECT_EQ(options.region_update, row.region_update);
        EXPECT_EQ(options.types.global, row.global);
        EXPECT_EQ(options.types.instance, row.instance);
        EXPECT_EQ(options.types.pins, row.pins);
        EXPECT_EQ(options.types.back_annotated, row.back_annotated);
        EXPECT_EQ(options.types.promote, row.promote);
        EXPECT_EQ(options.types.instance_wildcard, "");
        EXPECT_TRUE(options.options_confirmed);
        EXPECT_EQ(options.category_selection[5], MDB_CATEGORY_NOT_SELECTED);
    }
    // Any other kind changes nothing.
    MDB_IMPORT_OPTIONS options;
    // Both values differ from those of a new object, so they would show a reset that wrote
    // anything here. The create_new flag is not set beforehand and must still hold its initial
    // false.
    options.types.instance_wildcard = "u*";
    options.overwrite = true;
    mdb_reset_default_value(options, C::UNCHANGED, true);
    EXPECT_EQ(options.types.instance_wildcard, "u*");
    EXPECT_TRUE(options.overwrite);
    EXPECT_FALSE(options.create_new);
}

TEST(MdbImportOptions, KindsMapToTheirCaseAndTheSelectionStartsWithoutFourCategories) {
    using C = MDB_IMPORT_DEFAULT_CASE;
    EXPECT_EQ(mdb_import_default_case(FIO_EXTENSION_TYPE_CSV, false), C::CSV);
    EXPECT_EQ(mdb_import_default_case(FIO_EXTENSION_TYPE_ASSIGNMENT_CSV, false), C::CSV);
    EXPECT_EQ(mdb_import_default_case(FIO_EXTENSION_TYPE_ENTITY_SETTINGS, false), C::ENTITY_SETTINGS);
    EXPECT_EQ(mdb_import_default_case(FIO_EXTENSION_TYPE_KSF, false), C::SETTINGS_FILE);
    EXPECT_EQ(mdb_import_default_case(FIO_EXTENSION_TYPE_CORVENIL_ACF, false), C::UNCHANGED);
    EXPECT_EQ(mdb_import_default_case(NO_KIND, false), C::UNCHANGED);
    // Region mode goes before the kind of file: the same CSV kind gives CSV with false and
    // REGION_MODE with true.
    EXPECT_EQ(mdb_import_default_case(FIO_EXTENSION_TYPE_CSV, true), C::REGION_MODE);
    MDB_CATEGORY_SELECTION const selection = mdb_initial_category_selection();
    // A selected slot holds its own index, not a flag: slot 3 holds 3, while slots 2, 6, 11 and 19
    // hold MDB_CATEGORY_NOT_SELECTED. Code that stores a selection has to write the category
    // number back into its slot.
    for (int category = 0; category < MDB_CATEGORY_COUNT; ++category) {
        bool const left_out = category == 2 || category == 6 || category == 11 || category == 19;
        EXPECT_EQ(selection[category], left_out ? MDB_CATEGORY_NOT_SELECTED : category) << category;
    }
}

// ---------------------------------------------------------------- advanced
// The options after one Advanced run on `options` for `kind`, with
// `change` acting on the open dialog; accepted through the OK button.
MDB_IMPORT_OPTIONS mdb_run_advance(MDB_IMPORT_OPTIONS options, FIO_EXTENSION_TYPE kind, bool elaborated,
                                   std::function<void(MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG&)> const& change = {}) {
    // The order matters: the dialog's copy is filled first, on_init_dialog then sets the controls
    // from it, and `change` acts on controls that already show the options. The options come in by
    // value, so the caller's object changes only if it is assigned the result. The final false
    // passed with the copy means not in region mode.
    MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG dlg(nullptr);
    mdb_advance_copy_from_options(dlg.copy(), options, elaborated, kind, false);
    dlg.on_init_dialog();
    // The default argument is an empty std::function, which tests as false, so a run without a
    // change goes straight to OK.
    if (change) change(dlg);
    // QAbstractButton::click does nothing on a disabled button. If `change` leaves OK disabled,
    // the dialog is not accepted and the next check reports it. That check has to be an EXPECT, as
    // ASSERT macros cannot be used in a function that returns a value.
    dlg.ui().buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    mdb_advance_copy_to_options(options, dlg.copy());
    return options;
}

// Gives the options a source of this kind starts with outside region mode. A KSF file, for
// example, maps to SETTINGS_FILE, so create_new, overwrite, instance, pins and back_annotated are
// on, and promote follows `elaborated`.
MDB_IMPORT_OPTIONS mdb_defaults_of(FIO_EXTENSION_TYPE kind, bool elaborated) {
    MDB_IMPORT_OPTIONS options;
    mdb_reset_default_value(options, mdb_import_default_case(kind, false), elaborated);
    return options;
}

// Pressing OK without touching a control is not neutral for entity settings. The defaults come in
// with replace_entity alone, and the accepted options leave with overwrite alone. Code that
// compares options before and after the dialog must expect this change.
TEST(MdbImportAdvanceDlg, EntitySettingsAcceptedUnchangedOverwriteInsteadOfReplacing) {
    MDB_IMPORT_OPTIONS const before = mdb_defaults_of(FIO_EXTENSION_TYPE_ENTITY_SETTINGS, true);
    EXPECT_TRUE(before.replace_entity);
    EXPECT_FALSE(before.overwrite || before.create_new);
    MDB_IMPORT_OPTIONS const after =
        mdb_run_advance(before, FIO_EXTENSION_TYPE_ENTITY_SETTINGS, true, [](MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& dlg) {
            Ui_MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& ui = dlg.ui();
            // The entity kind is the one choice left here: the other two radio buttons are off,
            // and so are the assignment types and the wildcard. The replace box stays available,
            // so the user can still ask for replacement explicitly.
            EXPECT_FALSE(ui.instance_radio->isEnabled());
            EXPECT_FALSE(ui.global_radio->isEnabled());
            EXPECT_TRUE(ui.entity_radio->isChecked());
            EXPECT_FALSE(ui.types_group_box->isEnabled());
            EXPECT_FALSE(ui.wildcard_text->isEnabled());
            EXPECT_TRUE(ui.overwrite_replace_check_box->isEnabled());
        });
    EXPECT_TRUE(after.options_confirmed);
    EXPECT_EQ(after.import_kind, MDB_IMPORT_KIND_ENTITY);
    EXPECT_TRUE(after.overwrite);
    EXPECT_FALSE(after.replace_entity);
    EXPECT_FALSE(after.create_new);
}

TEST(MdbImportAdvanceDlg, CsvOffersOnlyTheInstanceKindAndTheFirstTwoOptions) {
    MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG dlg(nullptr);
    mdb_advance_copy_from_options(dlg.copy(), mdb_defaults_of(FIO_EXTENSION_TYPE_CSV, true), true,
                                  FIO_EXTENSION_TYPE_CSV, false);
    dlg.on_init_dialog();
    Ui_MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& ui = dlg.ui();
    // Holding the controls as QWidget pointers lets one loop check radio buttons, boxes, labels
    // and a text field alike. The object name in the message tells which control failed, since the
    // loop has a single check for all of them.
    std::vector<QWidget*> const enabled = {ui.instance_radio, ui.overwrite_no_update_check_box,
                                           ui.overwrite_update_check_box};
    for (QWidget* control : enabled) EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    std::vector<QWidget*> const disabled = {ui.entity_radio,
                                            ui.global_radio,
                                            ui.types_group_box,
                                            ui.global_check_box,
                                            ui.instance_check_box,
                                            ui.pin_check_box,
                                            ui.back_annotated_check_box,
                                            ui.promote_annotated_check_box,
                                            ui.limit_label,
                                            ui.wildcard_label,
                                            ui.wildcard_text,
                                            ui.overwrite_replace_check_box};
    for (QWidget* control : disabled) EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    EXPECT_TRUE(ui.instance_radio->isChecked());
    EXPECT_TRUE(ui.overwrite_no_update_check_box->isChecked() && ui.overwrite_update_check_box->isChecked());
    // The other radio buttons change nothing for this kind.
    ui.instance_radio->click();
    EXPECT_FALSE(ui.types_group_box->isEnabled());
}

// OK is available while at least one of the three import options is on or region_update is set.
// The KSF defaults start with the first two on. After the first click one remains and OK stays
// enabled; after the second none remains, so OK is enabled in the region_update pass and disabled
// in the other; turning replace on enables it in both.
TEST(MdbImportAdvanceDlg, OkNeedsAnImportOptionOrRegionUpdate) {
    for (bool const region_update : {false, true}) {
        MDB_IMPORT_OPTIONS options = mdb_defaults_of(FIO_EXTENSION_TYPE_KSF, true);
        options.options_confirmed = true;
        options.region_update = region_update;
        MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG dlg(nullptr);
        mdb_advance_copy_from_options(dlg.copy(), options, true, FIO_EXTENSION_TYPE_KSF, false);
        dlg.on_init_dialog();
        Ui_MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& ui = dlg.ui();
        QPushButton* const ok = ui.buttonBox->button(QDialogButtonBox::Ok);
        ui.overwrite_no_update_check_box->click();  // both were on: now off
        EXPECT_TRUE(ok->isEnabled());
        ui.overwrite_update_check_box->click();
        EXPECT_EQ(ok->isEnabled(), region_update) << region_update;
        ui.overwrite_replace_check_box->click();
        EXPECT_TRUE(ok->isEnabled());
    }
}

// Three runs pass their result on through `options`, each with a new dialog, so whatever a later
// run shows must have been stored by the one before. Clearing the text does not remove a stored
// wildcard while promote is on; turning instance assignments off does.
TEST(MdbImportAdvanceDlg, InstanceOffClearsTheTypesAndAnEmptiedWildcardKeepsTheEarlierOne) {
    MDB_IMPORT_OPTIONS options = mdb_defaults_of(FIO_EXTENSION_TYPE_KSF, true);
    options = mdb_run_advance(options, FIO_EXTENSION_TYPE_KSF, true, [](MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& dlg) {
        EXPECT_TRUE(dlg.ui().promote_annotated_check_box->isChecked());
        EXPECT_TRUE(dlg.ui().wildcard_text->isEnabled());
        dlg.ui().wildcard_text->setText("u1*");
    });
    EXPECT_EQ(options.types.instance_wildcard, "u1*");
    // Emptied while promote stays on: the earlier wildcard stays.
    options = mdb_run_advance(options, FIO_EXTENSION_TYPE_KSF, true, [](MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& dlg) {
        EXPECT_EQ(dlg.ui().wildcard_text->text(), "u1*");
        dlg.ui().wildcard_text->clear();
    });
    EXPECT_EQ(options.types.instance_wildcard, "u1*");
    EXPECT_TRUE(options.types.promote);
    // Instance assignments off: pins, back-annotation, promote and wildcard go.
    options = mdb_run_advance(options, FIO_EXTENSION_TYPE_KSF, true, [](MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& dlg) {
        // One click on the parent choice must both disable the dependent boxes at once and clear
        // their values in the stored options. The checks inside the run cover the first effect,
        // those after it the second.
        dlg.ui().instance_check_box->click();
        EXPECT_FALSE(dlg.ui().pin_check_box->isEnabled());
        EXPECT_FALSE(dlg.ui().promote_annotated_check_box->isEnabled());
    });
    EXPECT_FALSE(options.types.instance || options.types.pins || options.types.back_annotated || options.types.promote);
    EXPECT_EQ(options.types.instance_wildcard, "");
}

TEST(MdbImportAdvanceDlg, RadioButtonsSetTheKindAndWhatCanBeChosen) {
    MDB_IMPORT_OPTIONS options = mdb_defaults_of(FIO_EXTENSION_TYPE_KSF, true);
    options = mdb_run_advance(options, FIO_EXTENSION_TYPE_KSF, true, [](MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& dlg) {
        Ui_MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& ui = dlg.ui();
        // The kind decides what is available at every click, not just when the dialog opens.
        // Global disables the types and the replace box, entity brings the replace box back, and
        // the last click on global settles the kind that is stored.
        ui.global_radio->click();
        EXPECT_FALSE(ui.types_group_box->isEnabled());
        EXPECT_FALSE(ui.overwrite_replace_check_box->isEnabled());
        ui.entity_radio->click();
        EXPECT_TRUE(ui.overwrite_replace_check_box->isEnabled());
        ui.global_radio->click();
    });
    EXPECT_EQ(options.import_kind, MDB_IMPORT_KIND_GLOBAL);
    // A cancelled run changes nothing; region mode offers only the instance kind.
    MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG dlg(nullptr);
    // The options still carry the global kind from the run above, yet with region mode passed as
    // true its radio button is disabled along with the entity one. Edits stay in the dialog's copy
    // until mdb_advance_copy_to_options is called, which a caller does after an accepted run.
    mdb_advance_copy_from_options(dlg.copy(), options, true, FIO_EXTENSION_TYPE_KSF, true);
    dlg.on_init_dialog();
    EXPECT_FALSE(dlg.ui().entity_radio->isEnabled());
    EXPECT_FALSE(dlg.ui().global_radio->isEnabled());
    dlg.ui().buttonBox->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
}

TEST(MdbImportAdvanceDlg, AProjectNotElaboratedStartsWithoutPromotion) {
    // The elaborated flag is passed twice and must agree: here it keeps promote out of the
    // defaults, and below it tells the dialog to disable the promote box. The wildcard field is
    // disabled along with it.
    MDB_IMPORT_OPTIONS const options = mdb_defaults_of(FIO_EXTENSION_TYPE_KSF, false);
    EXPECT_FALSE(options.types.promote);
    MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG dlg(mdb_shell_parent());
    mdb_advance_copy_from_options(dlg.copy(), options, false, FIO_EXTENSION_TYPE_KSF, false);
    dlg.on_init_dialog();
    EXPECT_FALSE(dlg.ui().promote_annotated_check_box->isEnabled());
    EXPECT_FALSE(dlg.ui().promote_annotated_check_box->isChecked());
    EXPECT_FALSE(dlg.ui().wildcard_text->isEnabled());
    Ui_MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG& ui = dlg.ui();
    mdb_expect_as_seen(dlg, "mdb_import_assignment_advance_dlg", QSize(),
                       {ui.instance_radio, ui.entity_radio, ui.global_radio, ui.global_check_box, ui.instance_check_box,
                        ui.back_annotated_check_box, ui.pin_check_box, ui.promote_annotated_check_box, ui.limit_label,
                        ui.wildcard_label, ui.wildcard_text, ui.overwrite_no_update_check_box,
                        ui.overwrite_update_check_box, ui.overwrite_replace_check_box, ui.buttonBox},
                       {});
}

TEST(MdbImportExpAdvanceDlg, OkOnlyWithAName) {
    MDB_IMPORT_EXP_ADVANCE_DLG dlg(nullptr);
    dlg.on_init_dialog();
    QPushButton* const ok = dlg.ui().button_box->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled());
    dlg.ui().name_text->setText("U12");
    EXPECT_TRUE(ok->isEnabled());
    // The name is read straight after typing, with no click on OK, so get_name follows the text
    // field and does not wait for the dialog to be accepted.
    EXPECT_EQ(dlg.get_name(), "U12");
    dlg.ui().name_text->clear();
    EXPECT_FALSE(ok->isEnabled());
    MDB_IMPORT_EXP_ADVANCE_DLG named(mdb_shell_parent());
    // The name is set before on_init_dialog, which shows it in the field and lets OK start
    // enabled.
    named.set_name("J4");
    named.on_init_dialog();
    EXPECT_TRUE(named.ui().button_box->button(QDialogButtonBox::Ok)->isEnabled());
    EXPECT_EQ(named.ui().name_text->text(), "J4");
    mdb_expect_as_seen(named, "mdb_import_exp_advance_dlg", QSize(),
                       {named.ui().label, named.ui().name_text, named.ui().button_box}, {});
}

// ---------------------------------------------------------------- categories
class MdbImportCategoryDlg : public ::testing::Test {
  public:
    // The manager is reached through a static call and is shared by the tests, so a refusal left
    // on by one would affect the next. The refusal is lifted first so that the project is closed
    // with locks available again.
    void TearDown() override {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        acf->set_refuse_locks_for_test(false);
        acf->close_project();
    }
    // Opens a project whose revision holds `family` ("" for no family line).
    void open_project(std::string const& family) {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        // Closing first lets one test call this several times, as the loop over families does. The
        // file is then rewritten before it is opened: "Tessarine" gives the line FAMILY=Tessarine,
        // and an empty name gives a file with just a remark line.
        acf->close_project();
        m_dir.write("top.ksf", family.empty() ? std::string("# no family\n") : "FAMILY=" + family + "\n");
        // A failed ASSERT leaves this helper, not the test that called it, and it requires the
        // function to return void.
        ASSERT_TRUE(acf->open_project(m_dir.string(), "top", "top", false, true, true, true, true, true));
    }
    static std::vector<std::string> rows(MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG const& dlg) {
        std::vector<std::string> texts;
        for (int row = 0; row < dlg.model()->rowCount(); ++row)
            texts.push_back(dlg.model()->item(row)->text().toStdString());
        return texts;
    }
    static bool checked(MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG const& dlg, int row) {
        return dlg.model()->item(row)->checkState() == Qt::Checked;
    }
    // Row of `category` in the settings layout.
    static int row_of(int category) {
        // Rows 0 and 1 are "All" and "Device Assignments", so the first offered category is row 2,
        // the second row 3 and so on. A category that is not offered gives -1, which is no valid
        // row or index, so callers pass offered categories.
        int row = 2;
        for (int const offered : MDB_OFFERED_CATEGORIES) {
            if (offered == category) return row;
            ++row;
        }
        return -1;
    }
    // Sets a row's check state as a click does, then reports the click.
    static void click(MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG& dlg, int row) {
        // The state is changed before the dialog is told, because on_change_selection works from
        // the state the row already has: a click on "All" spreads its new state to the other rows.
        // With the two steps swapped it would act on the old one.
        QStandardItem* const item = dlg.model()->item(row);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        dlg.on_change_selection(dlg.model()->index(row, 0));
    }

    // Each test has its own fixture object and so its own directory. TearDown closes the project
    // before this member is destroyed.
    FIO_TEMP_DIR m_dir{"mdb_import_category"};
};

TEST_F(MdbImportCategoryDlg, CorvenilRowsAndDefaultWordsLeaveOutCliquesAndLocalRoutingForBaseFamily44) {
    std::string const all_words =
        " DEVICE_OPTIONS CHIP_LOCATION TIMING_REQUIREMENTS CLIQUE LOGIC_OPTIONS LOCAL_ROUTING "
        "COMPILER_PROCESSING_CONFIGURATION PROJECT_PARAMETERS PROJECT_SYNTHESIS_OPTIONS EDA_INPUT EDA_OUTPUT "
        "TIMING_ANALYZER SIMULATION";
    // This is the full list without CLIQUE and LOCAL_ROUTING, 11 words against 13. Each word
    // follows a space, so the string starts with one too, and the comparison is exact. The row
    // counts are one higher than the word counts, 12 and 14, so a new category changes both.
    std::string const without_44 =
        " DEVICE_OPTIONS CHIP_LOCATION TIMING_REQUIREMENTS LOGIC_OPTIONS COMPILER_PROCESSING_CONFIGURATION "
        "PROJECT_PARAMETERS PROJECT_SYNTHESIS_OPTIONS EDA_INPUT EDA_OUTPUT TIMING_ANALYZER SIMULATION";
    struct CASE {
        const char* family;
        std::size_t rows;
        // A reference to one of the two strings above, which therefore have to be declared before
        // the table and live as long as it does.
        std::string const& words;
    } const cases[] = {
        {"Tessarine", 12, without_44}, {"jadeon", 14, all_words}, {"", 14, all_words}, {"NoSuchFamily", 14, all_words}};
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.family);
        open_project(c.family);
        MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG dlg(nullptr);
        dlg.set_file_kind(FIO_EXTENSION_TYPE_CORVENIL_ACF);
        dlg.on_init_dialog();
        std::vector<std::string> const texts = rows(dlg);
        EXPECT_EQ(texts.size(), c.rows);
        bool const has_cliques = std::find(texts.begin(), texts.end(), "Cliques") != texts.end();
        bool const has_local = std::find(texts.begin(), texts.end(), "Local routing") != texts.end();
        EXPECT_EQ(has_cliques, c.rows == 14);
        EXPECT_EQ(has_local, c.rows == 14);
        for (int row = 0; row < dlg.model()->rowCount(); ++row) EXPECT_TRUE(checked(dlg, row));
        // The hidden dialog of the defaults: the settings layout, no selection.
        MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG defaults(nullptr);
        // This dialog gets neither a file kind nor a selection, yet its words still depend on the
        // family of the open project. A family that is missing or unknown counts as one without
        // restrictions and gives the full list.
        defaults.on_init_dialog();
        EXPECT_EQ(defaults.get_selected_acf_category(true), c.words);
    }
    // Only the device options and timing requirements checked: their words, in order.
    open_project("Jadeon");
    MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG dlg(nullptr);
    dlg.set_file_kind(FIO_EXTENSION_TYPE_CORVENIL_ACF);
    dlg.on_init_dialog();
    // The states are set directly on the items, with no report to the dialog, so the words come
    // from the check states found when OK is pressed. Their order is that of the dialog's list.
    for (int row = 0; row < dlg.model()->rowCount(); ++row) {
        std::string const text = dlg.model()->item(row)->text().toStdString();
        if (text != "Timing requirements" && text != "Device and device options")
            dlg.model()->item(row)->setCheckState(Qt::Unchecked);
    }
    dlg.ui().buttonBox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.get_option_words(), " DEVICE_OPTIONS TIMING_REQUIREMENTS");
}

// The query is static and reads the open project, so no dialog is needed. With no lock held it
// takes one read lock and gives it back; under a write lock already held it takes none and leaves
// that lock in place.
TEST_F(MdbImportCategoryDlg, FamilyQueryTakesAndReleasesOnlyItsOwnLock) {
    open_project("Tessarine");
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    acf->reset_lock_counts();
    EXPECT_EQ(MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::get_user_family_enum(), DEV_FAMILY_ENUM(44));
    EXPECT_EQ(acf->get_lock_counts().read_taken, 1u);
    EXPECT_EQ(acf->get_lock_counts().read_released, 1u);
    ASSERT_TRUE(acf->write_lock(false));
    // The counts are reset after the write lock is taken, so that they cover the query alone.
    acf->reset_lock_counts();
    EXPECT_EQ(MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::get_user_family_enum(), DEV_FAMILY_ENUM(44));
    EXPECT_EQ(acf->get_lock_counts().read_taken, 0u);
    EXPECT_TRUE(acf->is_write_locked());
    acf->write_unlock(false);
    // A refused lock counts as no family.
    acf->set_refuse_locks_for_test(true);
    EXPECT_EQ(MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG::get_user_family_enum(), DEV_FAMILY_ENUM(0));
}

TEST_F(MdbImportCategoryDlg, SettingsRowsFollowTheSelectionAndTheAllRowRules) {
    open_project("Jadeon");
    MDB_CATEGORY_SELECTION selection = mdb_initial_category_selection();
    MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG dlg(mdb_shell_parent());
    // The dialog gets a pointer and writes through it when accepted, so the selection is declared
    // first and outlives the dialog. Selection and device flag are both set before on_init_dialog,
    // which builds the rows from them.
    dlg.set_category_selection(&selection);
    dlg.set_device_selected(false);
    dlg.on_init_dialog();
    std::vector<std::string> const texts = rows(dlg);
    // An ASSERT, since the checks below index the list directly. The 17 rows are the two fixed
    // ones and 15 offered categories, which is why row - 2 indexes MDB_OFFERED_CATEGORIES.
    ASSERT_EQ(texts.size(), 17u);
    EXPECT_EQ(texts[0], "All");
    EXPECT_EQ(texts[1], "Device Assignments");
    EXPECT_EQ(texts[row_of(15)], "Tarnfold Region Assignments");
    EXPECT_EQ(texts[row_of(1)], ACF_MANAGER::get_acf_manager()->get_file_category_info(1, 0));
    for (int row = 2; row < 17; ++row) {
        EXPECT_TRUE(checked(dlg, row)) << texts[row];
        EXPECT_EQ(dlg.model()->item(row)->data(MDB_CATEGORY_ROLE).toInt(), MDB_OFFERED_CATEGORIES[row - 2]);
    }
    // Every category selected, but no device assignments: "All" starts off.
    EXPECT_FALSE(checked(dlg, 0));
    EXPECT_FALSE(checked(dlg, 1));
    click(dlg, 1);  // the last unchecked row: "All" comes on
    EXPECT_TRUE(checked(dlg, 0));
    // Turning off a single row takes "All" off but leaves the others as they are; only a click on
    // "All" itself changes every row.
    click(dlg, row_of(4));
    EXPECT_FALSE(checked(dlg, 0));
    click(dlg, 0);  // "All" on: every row on
    for (int row = 0; row < 17; ++row) EXPECT_TRUE(checked(dlg, row)) << row;
    click(dlg, 0);  // "All" off: every row off
    for (int row = 0; row < 17; ++row) EXPECT_FALSE(checked(dlg, row)) << row;
    dlg.on_change_selection(QModelIndex());  // nothing
    mdb_expect_as_seen(dlg, "mdb_import_assignment_category_dlg", QSize(),
                       {dlg.ui().label, dlg.ui().label_2, dlg.ui().category_listview, dlg.ui().buttonBox},
                       {dlg.ui().category_listview});
    // A dialog can be initialised once; a second call throws. This check comes last, and the other
    // tests create a new dialog for each run.
    EXPECT_THROW(dlg.on_init_dialog(), MSG_INTERNAL_ERROR_EXCEPTION);
}

TEST_F(MdbImportCategoryDlg, AcceptWritesSelectionAndDeviceFlagCancelWritesNothingTarnfoldStartsChecked) {
    open_project("Jadeon");
    MDB_CATEGORY_SELECTION selection = mdb_initial_category_selection();
    selection[8] = MDB_CATEGORY_NOT_SELECTED;
    {
        MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG dlg(nullptr);
        dlg.set_category_selection(&selection);
        dlg.set_device_selected(true);
        dlg.on_init_dialog();
        EXPECT_FALSE(checked(dlg, row_of(8)));
        EXPECT_FALSE(checked(dlg, 0));
        // Three clicks with three different results: category 15 goes off, category 8 comes on and
        // the device row goes off. After OK, slot 8 holds 8 again, slot 15 is not selected and the
        // device flag is false. The four categories left out at the start are not offered as rows,
        // so accepting leaves them unselected.
        click(dlg, row_of(15));
        click(dlg, row_of(8));
        click(dlg, 1);
        dlg.ui().buttonBox->button(QDialogButtonBox::Ok)->click();
        EXPECT_FALSE(dlg.get_device_selected());
    }
    MDB_CATEGORY_SELECTION expected = mdb_initial_category_selection();
    expected[15] = MDB_CATEGORY_NOT_SELECTED;
    EXPECT_EQ(selection, expected);
    {
        // The Tarnfold row is checked again; cancelling keeps everything.
        MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG dlg(nullptr);
        dlg.set_category_selection(&selection);
        dlg.set_device_selected(true);
        dlg.on_init_dialog();
        // The stored slot 15 is not selected at this point, yet its row starts checked. This row
        // does not show the stored choice, unlike row 8 above, which started unchecked.
        EXPECT_TRUE(checked(dlg, row_of(15)));
        click(dlg, row_of(3));
        click(dlg, 1);
        dlg.ui().buttonBox->button(QDialogButtonBox::Cancel)->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        // After a cancel the flag is the one passed in, although the device row was clicked, and
        // the option words stay empty because they are filled on accepting.
        EXPECT_TRUE(dlg.get_device_selected());
        EXPECT_EQ(dlg.get_option_words(), "");
    }
    EXPECT_EQ(selection, expected);
    {
        // Accepted unchanged: 15 is stored again.
        MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG dlg(nullptr);
        dlg.set_category_selection(&selection);
        dlg.set_device_selected(true);
        dlg.on_init_dialog();
        // "All" starts on because the device flag is set and every offered row is checked,
        // category 15 included. Accepting without a click therefore still changes the stored
        // selection: slot 15 goes from not selected to 15.
        EXPECT_TRUE(checked(dlg, 0));
        dlg.ui().buttonBox->button(QDialogButtonBox::Ok)->click();
    }
    EXPECT_EQ(selection, mdb_initial_category_selection());
}

}  // namespace
