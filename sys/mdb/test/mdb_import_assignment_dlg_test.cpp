// The Import Assignments dialog: file kinds and button rules, the refused
// files, the generic import's recorded options, the four Tcl imports
// against stand-in project scripts, the backup, and both entries as the
// shell calls them.
#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/kui_frame.h"
#include "platform/shell/tfwq_import_export.h"
#include "platform/tcl/atcl.h"
#include "sys/mdb/mdb_import_assignment_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "ui_mdb_import_assignment_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr unsigned ID_FILE_DOESNT_EXIST = 296026;
constexpr unsigned ID_CURRENT_FILE = 296027;
constexpr unsigned ID_SDC_OK = 296029, ID_SDC_NOT_SYNPLIFY = 296030, ID_SDC_FAIL = 296031;
constexpr unsigned ID_FX_OK = 296032, ID_FX_FAIL = 296033;
constexpr unsigned ID_EXP_OK = 296034, ID_EXP_FAIL = 296035;
constexpr unsigned ID_ACF_OK = 296036, ID_ACF_FAIL = 296037;
constexpr unsigned ID_CANT_CREATE = 296052;

// No kind is filtered out, so a single extra message makes an id comparison fail.
std::vector<unsigned> posted_ids() {
    std::vector<unsigned> ids;
    for (MSG_CAPTURED_MESSAGE const& m : msg_capture_messages()) ids.push_back(m.id);
    return ids;
}

// The import component's records.
std::vector<std::string> import_records() {
    std::vector<std::string> records;
    // With start position 0, rfind can match only at the beginning, which makes this a prefix
    // test. Other recorded requests are ignored.
    for (std::string const& r : kui_recorded_requests())
        if (r.rfind("import", 0) == 0) records.push_back(r);
    return records;
}

std::string tcl(std::string const& script) {
    Tcl_Interp* const interp = atcl_get_interpreter();
    Tcl_EvalEx(interp, script.c_str(), -1, TCL_EVAL_GLOBAL);
    return Tcl_GetStringResult(interp);
}

// Owns the project folder and, when a test wants an elaborated design, the namespace handed to the
// manager.
class MdbImportAssignmentDlg : public ::testing::Test {
  public:
    void SetUp() override {
        ACF_MANAGER::get_acf_manager()->close_project();
        msg_capture_clear();
        kui_clear_recorded_requests();
        DBMUI_MANAGER::get_dbmui_manager(0)->reset();
        cfg_clear_value("import_exp_file");
        setenv("DD_TCL_INTERNAL_DIR", MDB_TEST_TCL_DIR, 1);
        // The interpreter is created once and then reused, so Tcl variables survive from one test
        // to the next and must be reset below.
        if (atcl_get_interpreter() == nullptr) atcl_create_interpreter();
        tcl("set ::mdb_test_calls {}; set ::mdb_test_answer {}; set ::mdb_test_backup {" + m_dir.at("top.ksf.bak") +
            "}");
        // The settings file must be there before the project is opened, and its text is what the
        // backup is later compared with.
        m_dir.write("top.ksf", "FAMILY=Jadeon\n");
        ASSERT_TRUE(ACF_MANAGER::get_acf_manager()->open_project(m_dir.string(), "top", "top", false, true, true, true,
                                                                 true, true));
    }
    void TearDown() override {
        DBMUI_MANAGER::get_dbmui_manager(0)->reset();
        ACF_MANAGER::get_acf_manager()->close_project();
        cfg_clear_value("import_exp_file");
        unsetenv("DD_TCL_INTERNAL_DIR");
    }
    // The manager gets a plain pointer while the fixture keeps ownership, so the namespace has to
    // live as long as a dialog may ask for it. A null pointer stands for a design that is not
    // elaborated.
    void set_elaborated(bool elaborated) {
        m_namespace.reset(elaborated ? HDB_NAMESPACE::create("top", "top") : nullptr);
        DBMUI_MANAGER::get_dbmui_manager(0)->set_hdb_cmp_namespace(m_namespace.get());
    }
    // A dialog opened (not modal) on the project, with `regions` handed in when given.
    std::unique_ptr<MDB_IMPORT_ASSIGNMENT_DLG> open(QStringList const& regions = {}) {
        auto dlg = std::make_unique<MDB_IMPORT_ASSIGNMENT_DLG>(mdb_shell_parent());
        if (!regions.isEmpty()) dlg->set_region_name(regions);
        dlg->on_init_dialog();
        // Shown without a modal loop, so the test keeps control. It must be shown, because
        // import_file takes an invisible dialog as a closed one.
        dlg->show();
        return dlg;
    }
    static QPushButton* ok(MDB_IMPORT_ASSIGNMENT_DLG& dlg) { return dlg.ui().buttonBox->button(QDialogButtonBox::Ok); }
    // Names the file and presses OK; true when the dialog closed.
    static bool import_file(MDB_IMPORT_ASSIGNMENT_DLG& dlg, std::string const& file) {
        dlg.browse()->set_text(QString::fromStdString(file));
        ok(dlg)->click();
        return !dlg.isVisible();
    }

    FIO_TEMP_DIR m_dir{"mdb_import_assignment"};
    std::unique_ptr<HDB_NAMESPACE> m_namespace;
};

// The suffix alone decides, without regard to case, and the files need not exist. The kind is 0
// for .fx, .sdc and .exp even where OK is enabled, so a kind of 0 does not mean that a file is
// refused. "dir.ksf/name" shows that a suffix in the folder part does not count.
TEST_F(MdbImportAssignmentDlg, FileNamesGiveKindButtonsAndDefaultButton) {
    struct CASE {
        const char* name;
        bool exp_allowed;
        FIO_EXTENSION_TYPE kind;
        bool ok, advanced, categories;
    } const cases[] = {
        {"a.ksf", false, FIO_EXTENSION_TYPE_KSF, true, true, true},
        {"A.KsF", false, FIO_EXTENSION_TYPE_KSF, true, true, true},
        {"b.csv", false, FIO_EXTENSION_TYPE_CSV, true, true, false},
        {"c.acsv", false, FIO_EXTENSION_TYPE_ASSIGNMENT_CSV, true, true, false},
        {"d.esf", false, FIO_EXTENSION_TYPE_ENTITY_SETTINGS, true, true, false},
        {"e.ACF", false, FIO_EXTENSION_TYPE_CORVENIL_ACF, true, false, true},
        {"f.fx", false, FIO_EXTENSION_TYPE(0), true, false, false},
        {"F.FX", false, FIO_EXTENSION_TYPE(0), true, false, false},
        {"g.SdC", false, FIO_EXTENSION_TYPE(0), true, false, false},
        {"h.exp", false, FIO_EXTENSION_TYPE(0), false, false, false},
        {"h.EXP", true, FIO_EXTENSION_TYPE(0), true, true, false},
        {"noext", false, FIO_EXTENSION_TYPE(0), false, false, false},
        {"x.ab", false, FIO_EXTENSION_TYPE(0), false, false, false},
        {"x.a", false, FIO_EXTENSION_TYPE(0), false, false, false},
        {"x.tcl", false, FIO_EXTENSION_TYPE(0), false, false, false},
        {"dir.ksf/name", false, FIO_EXTENSION_TYPE(0), false, false, false},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        // .exp files are accepted only with this setting on: h.exp is refused without it and h.EXP
        // taken with it.
        if (c.exp_allowed)
            cfg_set_value("import_exp_file", "on");
        else
            cfg_clear_value("import_exp_file");
        // A new dialog for each name, so no state is left from the previous one.
        auto dlg = open();
        dlg->browse()->set_text(c.name);
        EXPECT_EQ(dlg->get_file_kind(), c.kind);
        EXPECT_EQ(ok(*dlg)->isEnabled(), c.ok);
        EXPECT_EQ(dlg->ui().advanced_button->isEnabled(), c.advanced);
        EXPECT_EQ(dlg->ui().categories_button->isEnabled(), c.categories);
        // The default button follows the name: while nothing can be imported, Return goes to
        // Cancel.
        EXPECT_EQ(ok(*dlg)->isDefault(), c.ok);
        EXPECT_EQ(dlg->ui().buttonBox->button(QDialogButtonBox::Cancel)->isDefault(), !c.ok);
        EXPECT_TRUE(dlg->browse()->isEnabled());
    }
}

// The options belong to a kind of file. Going from one.ksf to two.ksf keeps changes made by hand,
// going on to two.csv puts the defaults back.
TEST_F(MdbImportAssignmentDlg, AKindChangeResetsTheOptionsAndTheSameKindKeepsThem) {
    auto dlg = open();
    EXPECT_EQ(dlg->get_settings_path(), m_dir.at("top.ksf"));
    EXPECT_EQ(dlg->get_backup_path(), m_dir.at("top.ksf.bak"));
    EXPECT_EQ(dlg->ui().copy_check_box->text(), "Copy existing assignments into top.ksf.bak before importing");
    dlg->browse()->set_text("one.ksf");
    // Both values are the opposite of their defaults, so a reset cannot go unnoticed.
    dlg->options().options_confirmed = true;
    dlg->options().overwrite = false;
    dlg->browse()->set_text("two.ksf");
    EXPECT_TRUE(dlg->options().options_confirmed);
    EXPECT_FALSE(dlg->options().overwrite);
    dlg->browse()->set_text("two.csv");
    EXPECT_FALSE(dlg->options().options_confirmed);
    EXPECT_TRUE(dlg->options().overwrite);
    EXPECT_FALSE(dlg->options().types.instance);
}

TEST_F(MdbImportAssignmentDlg, AMissingFileOrTheRevisionsOwnFileKeepsTheDialogOpenWithTheTextSelected) {
    std::string const missing = m_dir.at("missing.ksf");
    std::string const own = m_dir.at("top.ksf");
    // Names the same file on disk, but differs as text from the settings path.
    std::string const own_other_spelling = m_dir.string() + "/./top.ksf";
    for (auto const& [file, id] : {std::pair{missing, ID_FILE_DOESNT_EXIST}, std::pair{own, ID_CURRENT_FILE}}) {
        msg_capture_clear();
        auto dlg = open();
        EXPECT_FALSE(import_file(*dlg, file)) << file;
        EXPECT_EQ(posted_ids(), std::vector<unsigned>{id}) << file;
        EXPECT_NE(msg_capture_messages().front().user_text.find(file), std::string::npos);
        // The whole name is selected, so the user can type a new one over it at once.
        EXPECT_EQ(dlg->browse()->dir_line_edit->selectedText().toStdString(), file);
        EXPECT_TRUE(import_records().empty());
    }
    // Another spelling of the same file is not recognised as it.
    auto dlg = open();
    EXPECT_TRUE(import_file(*dlg, own_other_spelling));
    EXPECT_EQ(dlg->result(), QDialog::Accepted);
}

// Each case compares the complete list of records, so a missing, extra or reordered option fails
// as well as a wrong value.
TEST_F(MdbImportAssignmentDlg, GenericImportsRecordTheirOptionsFileAndRegions) {
    // Empty files will do: the dialog checks that they exist, and the import itself is only
    // recorded.
    m_dir.write("other.ksf", "");
    m_dir.write("pins.csv", "");
    m_dir.write("ent.esf", "");
    // A bare name is looked for as typed (here in the working folder) and
    // imported from the project folder.
    FIO_TEMP_WORKING_DIR cwd("mdb_import_cwd");
    cwd.write("other.ksf", "");
    struct CASE {
        const char* name;
        bool elaborated;
        QStringList regions;
        // Empty also means that the browse field is expected to be disabled.
        std::string file;  // "" in region mode
        std::string wildcard;
        // Promote appears only for an elaborated design, and the two expression records only with
        // a wildcard: u1*.x becomes u1.*\.x. In region mode the file records are missing and the
        // names follow "import top", joined by blanks, so "r 2" is not set apart.
        std::vector<std::string> records;
    } const cases[] = {
        {"settings, elaborated, promote with wildcard",
         true,
         {},
         m_dir.at("other.ksf"),
         "u1*.x",
         {"import_filter 1 3 4 5 7 8 9 10 12 13 14 15 16 17 18 20 21 22", "import_option device 1",
          "import_option global_assignments 0", "import_option instance_assignments 1", "import_option pins 1",
          "import_option back_annotated 1", "import_option promote 1", "import_reg_exp u1.*\\.x",
          "import_option use_reg_exp 1", "import_option create_new 1", "import_option overwrite 1",
          "import_option replace_entity 0", "import_option region_update 0", "import_file " + m_dir.at("other.ksf"),
          "import_option file_given 1", "import top"}},
        {"settings, not elaborated: promote untouched",
         false,
         {},
         "other.ksf",
         "",
         {"import_filter 1 3 4 5 7 8 9 10 12 13 14 15 16 17 18 20 21 22", "import_option device 1",
          "import_option global_assignments 0", "import_option instance_assignments 1", "import_option pins 1",
          "import_option back_annotated 1", "import_option create_new 1", "import_option overwrite 1",
          "import_option replace_entity 0", "import_option region_update 0", "import_file " + m_dir.at("other.ksf"),
          "import_option file_given 1", "import top"}},
        {"csv",
         false,
         {},
         m_dir.at("pins.csv"),
         "",
         {"import_option instance_assignments 1", "import_option create_new 1", "import_option overwrite 1",
          "import_file " + m_dir.at("pins.csv"), "import_option file_given 1", "import top"}},
        {"entity settings",
         false,
         {},
         m_dir.at("ent.esf"),
         "",
         {"import_option instance_assignments 1", "import_option create_new 0", "import_option overwrite 0",
          "import_option replace_entity 1", "import_option region_update 0", "import_file " + m_dir.at("ent.esf"),
          "import_option file_given 1", "import top"}},
        {"regions, elaborated",
         true,
         {"r1", "r 2"},
         "",
         "",
         {"import_filter 1 3 4 5 7 8 9 10 12 13 14 15 16 17 18 20 21 22", "import_option device 1",
          "import_option global_assignments 0", "import_option instance_assignments 1", "import_option pins 1",
          "import_option back_annotated 1", "import_option promote 1", "import_option create_new 1",
          "import_option overwrite 1", "import_option replace_entity 0", "import_option region_update 0",
          "import top r1 r 2"}},
        {"regions, not elaborated: file mode, names still passed",
         false,
         {"r1"},
         m_dir.at("pins.csv"),
         "",
         {"import_option instance_assignments 1", "import_option create_new 1", "import_option overwrite 1",
          "import_file " + m_dir.at("pins.csv"), "import_option file_given 1", "import top r1"}},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the dialog is opened: regions lead to region mode only when the design
        // is elaborated.
        set_elaborated(c.elaborated);
        kui_clear_recorded_requests();
        auto dlg = open(c.regions);
        EXPECT_EQ(dlg->is_file_mode(), !c.file.empty());
        EXPECT_EQ(dlg->browse()->isEnabled(), !c.file.empty());
        if (!c.file.empty()) dlg->browse()->set_text(QString::fromStdString(c.file));
        // Set after the name, because a change of kind resets the options.
        dlg->options().types.instance_wildcard = c.wildcard;
        ok(*dlg)->click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(import_records(), c.records);
    }
    // Only * is a wildcard here. The other special characters are escaped and match themselves, so
    // ? does not stand for one character.
    EXPECT_EQ(TFWQ_IMPORT_EXPORT::gen_reg_exp("a*b?[c]"), "a.*b\\?\\[c\\]");
}

TEST_F(MdbImportAssignmentDlg, TclImportsPassEachArgumentAsOneWordAndPostTheirOutcome) {
    cfg_set_value("import_exp_file", "on");
    // Backslashes of the typed path become "/"; blanks stay inside their word.
    fs::create_directories(m_dir / "my dir");
    std::string const typed_dir = m_dir.string() + "\\my dir\\";
    struct CASE {
        const char* file;
        const char* answer;
        const char* procedure;
        unsigned id;
        // Written as Tcl prints a list: the braces in {U 1/a} show one argument with a blank in
        // it, not two arguments.
        std::string extra;  // the arguments after the path, as a Tcl list
    } const cases[] = {
        {"in put.sdc", "", "sdc", ID_SDC_OK, ""},
        {"in put.sdc", "2", "sdc", ID_SDC_NOT_SYNPLIFY, ""},
        {"in put.sdc", "error", "sdc", ID_SDC_FAIL, ""},
        {"b.fx", "", "fx", ID_FX_OK, ""},
        {"b.fx", "1", "fx", ID_FX_FAIL, ""},
        {"c.exp", "", "exp", ID_EXP_OK, "{U 1/a}"},
        {"c.exp", "error", "exp", ID_EXP_FAIL, "{U 1/a}"},
        {"d.acf", "", "corvenil", ID_ACF_OK, "DEVICE_OPTIONS TIMING_REQUIREMENTS"},
        {"d.acf", "x", "corvenil", ID_ACF_FAIL, "DEVICE_OPTIONS TIMING_REQUIREMENTS"},
    };
    for (CASE const& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " answering '" + c.answer + "'");
        // The file exists under the name as typed, backslashes and all.
        std::string const typed = typed_dir + c.file;
        FIO_TEMP_DIR::write_file(fs::path(typed), "");
        // The path expected by the procedure and in the message, for example top\my dir\b.fx
        // turned into top/my dir/b.fx.
        std::string const path = reverse_slash(typed);
        msg_capture_clear();
        // Without this, a copy left by the previous case would satisfy the check that the backup
        // was made before the call.
        fs::remove(m_dir / "top.ksf.bak");
        // Emptying the call list for each case lets the checks below expect exactly one call at
        // index 0.
        tcl(std::string("set ::mdb_test_calls {}; set ::mdb_test_answer {") + c.answer + "}");
        auto dlg = open();
        dlg->browse()->set_text(QString::fromStdString(typed));
        // The field is a const char*, so it is made a string to compare the text and not the
        // addresses.
        if (std::string(c.procedure) == "exp") {
            // The part reference name goes through the same conversion.
            QTimer::singleShot(0, [] {
                auto* const name = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(name, nullptr);
                // The backslash is there to be converted: U 1\a has to arrive as U 1/a.
                name->findChild<QLineEdit*>("name_text")->setText("U 1\\a");
                name->accept();
            });
        }
        if (std::string(c.procedure) == "corvenil") {
            // Two sections chosen in the category dialog.
            QTimer::singleShot(0, [] {
                auto* const categories = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(categories, nullptr);
                auto* const view = categories->findChild<QListView*>("category_listview");
                auto* const model = qobject_cast<QStandardItemModel*>(view->model());
                for (int row = 0; row < model->rowCount(); ++row) {
                    QString const text = model->item(row)->text();
                    // Unchecks every section but two, so the arguments can be told apart from the
                    // full set.
                    if (text != "Device and device options" && text != "Timing requirements")
                        model->item(row)->setCheckState(Qt::Unchecked);
                }
                categories->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            });
            dlg->ui().categories_button->click();
            // Each section word is preceded by a blank, including the first, so the text can be
            // appended directly to a command.
            EXPECT_EQ(dlg->get_corvenil_options(), " DEVICE_OPTIONS TIMING_REQUIREMENTS");
        }
        // For an .exp file this click opens the name dialog and returns only after the timer above
        // has accepted it.
        ok(*dlg)->click();
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(posted_ids(), std::vector<unsigned>{c.id});
        EXPECT_NE(msg_capture_messages().front().user_text.find(path), std::string::npos);
        EXPECT_EQ(tcl("llength $::mdb_test_calls"), "1");
        EXPECT_EQ(tcl("lindex $::mdb_test_calls 0 0"), c.procedure);
        // An entry of the list holds the procedure, its arguments and the backup flag. The file
        // path is the first argument.
        EXPECT_EQ(tcl("lindex $::mdb_test_calls 0 1 0"), path);
        EXPECT_EQ(tcl("lrange [lindex $::mdb_test_calls 0 1] 1 end"), c.extra);
        // The backup existed when the procedure ran.
        EXPECT_EQ(tcl("lindex $::mdb_test_calls 0 2"), "1");
        // Tcl imports do not go through the generic import component.
        EXPECT_TRUE(import_records().empty());
    }
    // The counters run on through all cases; both must have been raised, so scripts from both
    // sources were loaded.
    EXPECT_EQ(tcl("expr {$::mdb_test_sourced_eda > 0 && $::mdb_test_sourced_asd > 0}"), "1");
}

TEST_F(MdbImportAssignmentDlg, ACancelledInstanceNameImportsNothingAndDefaultWordsSkipNothingForThisFamily) {
    cfg_set_value("import_exp_file", "on");
    m_dir.write("c.exp", "");
    auto dlg = open();
    QTimer::singleShot(0, [] {
        if (auto* const name = qobject_cast<QDialog*>(QApplication::activeModalWidget())) name->reject();
    });
    // Cancelling the name still closes the dialog, but neither a call nor a message follows.
    EXPECT_TRUE(import_file(*dlg, m_dir.at("c.exp")));
    EXPECT_EQ(tcl("llength $::mdb_test_calls"), "0");
    EXPECT_TRUE(posted_ids().empty());
    // A Corvenil file without chosen sections takes every applicable one.
    m_dir.write("d.acf", "");
    auto acf = open();
    EXPECT_TRUE(import_file(*acf, m_dir.at("d.acf")));
    // 14 words are the file path and 13 sections. The cancelled import made no call, so this one
    // is at index 0.
    EXPECT_EQ(tcl("llength [lindex $::mdb_test_calls 0 1]"), "14");
}

// Goes through the backup in four states: blocked, possible, nothing to copy and switched off. The
// copy comes before the import, so a failed copy leaves no import records.
TEST_F(MdbImportAssignmentDlg, ABackupThatCannotBeWrittenStopsTheImport) {
    m_dir.write("other.ksf", "");
    // A non-empty directory in the backup's place refuses the copy, also for root.
    fs::create_directories(m_dir / "top.ksf.bak" / "keep");
    auto dlg = open();
    EXPECT_FALSE(import_file(*dlg, m_dir.at("other.ksf")));
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{ID_CANT_CREATE});
    EXPECT_NE(msg_capture_messages().front().user_text.find(m_dir.at("top.ksf.bak")), std::string::npos);
    EXPECT_TRUE(import_records().empty());
    // Once the copy can be made, it is made and the import runs.
    fs::remove_all(m_dir / "top.ksf.bak");
    msg_capture_clear();
    // The same dialog is used again, since the refusal left it open.
    EXPECT_TRUE(import_file(*dlg, m_dir.at("other.ksf")));
    EXPECT_EQ(m_dir.read("top.ksf.bak"), "FAMILY=Jadeon\n");
    EXPECT_EQ(import_records().back(), "import top");
    // A revision without a settings file on disk has nothing to keep: the import runs.
    fs::remove(m_dir / "top.ksf");
    fs::remove(m_dir / "top.ksf.bak");
    // The obstacle is put back on purpose: the import can succeed now only because no copy is
    // tried.
    fs::create_directories(m_dir / "top.ksf.bak" / "keep");
    // Without this, the last record of the previous import would satisfy the check below.
    kui_clear_recorded_requests();
    auto bare = open();
    EXPECT_TRUE(import_file(*bare, m_dir.at("other.ksf")));
    EXPECT_EQ(import_records().back(), "import top");
    // Without the copy check box nothing is copied.
    fs::remove_all(m_dir / "top.ksf.bak");
    // Restores something to copy, so a missing backup can only be due to the check box.
    m_dir.write("top.ksf", "FAMILY=Jadeon\n");
    auto unchecked = open();
    // The box starts checked, so one click turns it off.
    unchecked->ui().copy_check_box->click();
    EXPECT_TRUE(import_file(*unchecked, m_dir.at("other.ksf")));
    EXPECT_FALSE(m_dir.exists("top.ksf.bak"));
}

TEST_F(MdbImportAssignmentDlg, ScriptAndInterpreterFailuresAreInternalErrorsWithTheirTexts) {
    auto dlg = open();
    // Changed after the dialog was built: the folder is looked up when a script is sourced, as the
    // path in the expected text shows.
    setenv("DD_TCL_INTERNAL_DIR", MDB_TEST_TCL_BROKEN_DIR, 1);
    msg_capture_clear();
    // The argument is a bare name; the folder in front and the .tcl behind are added by the call.
    EXPECT_THROW(dlg->source_tcl_file("prj_eda_board_import"), MSG_INTERNAL_ERROR_EXCEPTION);
    // Calling back() on an empty list is undefined, so the text falls back to empty and the checks
    // below fail normally.
    std::string const text = msg_capture_messages().empty() ? "" : msg_capture_messages().back().text;
    EXPECT_NE(text.find("-------------------------------------\nError found while sourcing: " +
                        std::string(MDB_TEST_TCL_BROKEN_DIR) + "/prj_eda_board_import.tcl"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("broken project script"), std::string::npos) << text;
    Tcl_Interp* const interp = atcl_get_interpreter();
    // Takes the interpreter away to reach the null check; the pointer saved above is needed to put
    // it back.
    atcl_set_interpreter(nullptr);
    std::string result;
    msg_capture_clear();
    EXPECT_THROW(dlg->import_tcl_proc("list", result), MSG_INTERNAL_ERROR_EXCEPTION);
    // Restored before the ASSERT below, which leaves the test when it fails and would otherwise
    // leave later tests without an interpreter.
    atcl_set_interpreter(interp);
    ASSERT_FALSE(msg_capture_messages().empty());
    EXPECT_NE(msg_capture_messages().back().text.find("asd_import_interp != NULL"), std::string::npos);
    // An empty result returns 0 and a text returns 1 with the text in result, which fits the rule
    // that an empty answer means success.
    EXPECT_EQ(dlg->import_tcl_proc("list", result), 0);
    EXPECT_EQ(dlg->import_tcl_proc("list a", result), 1);
    EXPECT_EQ(result, "a");
    // Texts of any length.
    std::string const long_text(3000, '\\');
    // 3000 characters go through without being cut, and each backslash is replaced by exactly one
    // slash.
    EXPECT_EQ(reverse_slash(long_text), std::string(3000, '/'));
}

TEST_F(MdbImportAssignmentDlg, BrowseChoosesAnExistingFileOnly) {
    std::string const chosen = m_dir.write("picked.ksf", "");
    // The answers are used in order, one for each click: first a file that does not exist, then
    // one that does.
    afcq_queue_file_dialog_answers({{QString::fromStdString(m_dir.at("gone.ksf"))}, {QString::fromStdString(chosen)}});
    auto dlg = open();
    dlg->browse()->browse_button()->click();
    // The refused choice leaves the field as it was, still empty, and posts one message.
    EXPECT_EQ(dlg->browse()->text(), "");
    EXPECT_EQ(posted_ids(), std::vector<unsigned>{296003});
    dlg->browse()->browse_button()->click();
    EXPECT_EQ(dlg->browse()->text().toStdString(), chosen);
    // A browsed name sets the kind in the same way as a typed one.
    EXPECT_EQ(dlg->get_file_kind(), FIO_EXTENSION_TYPE_KSF);
    Ui_MDB_IMPORT_ASSIGNMENT_DLG& ui = dlg->ui();
    mdb_expect_as_seen(*dlg, "mdb_import_assignment_dlg", QSize(),
                       {ui.label, ui.groupBox, ui.file_label, dlg->browse(), ui.categories_button, ui.advanced_button,
                        ui.copy_check_box, ui.buttonBox},
                       {});
}

TEST_F(MdbImportAssignmentDlg, TheEntriesRunTheDialogModally) {
    using PLAIN = void (*)(QWidget*);
    using REGIONS = void (*)(QWidget*, QStringList const&);
    // Needed for region mode, where OK is enabled although no file is named.
    set_elaborated(true);
    // Has to be called before the entry, which blocks until the dialog closes; the timer then runs
    // inside the modal loop and finds the dialog there.
    auto const press_ok = [] {
        QTimer::singleShot(0, [] {
            auto* const dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            dlg->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
    };
    press_ok();
    mdb_test_entry<REGIONS>("mdb_dyn_import_assignment_dlg_for_tf")(nullptr, {"r1", "r2"});
    EXPECT_EQ(import_records().back(), "import top r1 r2");
    // The plain entry: file mode, nothing named, so OK is disabled; cancel.
    QTimer::singleShot(0, [] {
        auto* const dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        EXPECT_FALSE(dlg->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->isEnabled());
        dlg->reject();
    });
    // Drops the records of the region import, so the final check sees only what the cancelled
    // dialog did.
    kui_clear_recorded_requests();
    mdb_test_entry<PLAIN>("mdb_dyn_import_assignment_dlg")(nullptr);
    EXPECT_TRUE(import_records().empty());
}

}  // namespace
