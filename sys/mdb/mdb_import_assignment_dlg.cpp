// The Import Assignments dialog (see mdb_import_assignment_dlg.h).
#include "sys/mdb/mdb_import_assignment_dlg.h"

#include "platform/acf/acf_manager.h"
#include "platform/cfg/cfg.h"
#include "platform/dbmui/dbmui_manager.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_file_types.h"
#include "platform/genv/gen_env.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg.h"
#include "platform/shell/afcq_util.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/tfwq_import_export.h"
#include "platform/tcl/atcl.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"
#include "sys/mdb/mdb_import_assignment_advance_dlg.h"
#include "sys/mdb/mdb_import_assignment_category_dlg.h"
#include "sys/mdb/mdb_import_exp_advance_dlg.h"
#include "sys/mdb/mdb_msgs.h"
#include "ui_mdb_import_assignment_dlg.h"

#include <QFileInfo>
#include <QPushButton>

#include <filesystem>
#include <sstream>

#define MDB_SOURCE_UNIT "sys/mdb/mdb_import_assignment_dlg"

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

namespace fs = std::filesystem;

constexpr const char* MDB_IMPORT_USER = "MDB_IMPORT_ASSIGNMENT_DLG::on_init_dialog";
constexpr int MDB_SNAPSHOT_COMPILER = 16;
constexpr int MDB_ICON_SELECT_FILE = 527;

bool mdb_same_ignoring_case(std::string const& a, const char* b) {
    return QString::fromStdString(a).compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::string reverse_slash(std::string text) {
    for (char& c : text)
        if (c == '\\') c = '/';
    return text;
}

// ---------------------------------------------------------------- entries
void mdb_dyn_import_assignment_dlg(QWidget* parent) {
    mdb_guard([parent] {
        MDB_IMPORT_ASSIGNMENT_DLG dlg(parent);
        dlg.exec();
    });
}

void mdb_dyn_import_assignment_dlg_for_tf(QWidget* parent, QStringList const& region_names) {
    mdb_guard([&] {
        MDB_IMPORT_ASSIGNMENT_DLG dlg(parent);
        if (!region_names.isEmpty()) dlg.set_region_name(QStringList(region_names));
        dlg.exec();
    });
}

// ---------------------------------------------------------------- dialog
MDB_IMPORT_ASSIGNMENT_DLG::MDB_IMPORT_ASSIGNMENT_DLG(QWidget* parent)
    : AFCQ_DIALOG(parent, Qt::WindowFlags()), m_ui(std::make_unique<Ui_MDB_IMPORT_ASSIGNMENT_DLG>()) {
    m_ui->setupUi(this);
    m_browse = new AFCQ_LINE_EDIT_BROWSE_BUTTON(this);
    m_browse->setObjectName(QStringLiteral("filename_text"));
    m_browse->set_name_filters(
        {afcq_create_filter(QString::fromLatin1(fio_get_file_type_name(FIO_FILE_TYPE_KSF)),
                            {QString::fromLatin1(fio_get_file_type_extension(FIO_FILE_TYPE_KSF))})});
    // The button opens this dialog's own chooser with every import filter.
    m_browse->set_owner_browses(true);
    m_ui->m_file_hl->insertWidget(0, m_browse);
    m_ui->file_label->setBuddy(m_browse->dir_line_edit);
    afcq_safe_connect(m_browse->dir_line_edit, SIGNAL(textChanged(QString)), this, SLOT(on_change_file_name()));
    afcq_safe_connect(m_browse, SIGNAL(browse_clicked_signal()), this, SLOT(on_browse()));
    afcq_safe_connect(m_ui->categories_button, SIGNAL(clicked()), this, SLOT(on_click_category_button()));
    afcq_safe_connect(m_ui->advanced_button, SIGNAL(clicked()), this, SLOT(on_click_advance_button()));
    afcq_safe_connect(m_ui->copy_check_box, SIGNAL(clicked()), this, SLOT(on_copy_cb_change()));
    afcq_safe_connect(m_ui->buttonBox, SIGNAL(accepted()), this, SLOT(on_ok()));
    afcq_safe_connect(m_ui->buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
}

MDB_IMPORT_ASSIGNMENT_DLG::~MDB_IMPORT_ASSIGNMENT_DLG() = default;

void MDB_IMPORT_ASSIGNMENT_DLG::set_region_name(QStringList names) {
    m_region_names = std::move(names);
    m_regions_given = true;
}

int MDB_IMPORT_ASSIGNMENT_DLG::exec() {
    on_init_dialog();
    return AFCQ_DIALOG::exec();
}

void MDB_IMPORT_ASSIGNMENT_DLG::on_init_dialog() {
    ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
    MDB_CHECK(acf != nullptr, "acf_mgr != NULL");
    std::string const revision_path = acf->get_active_revision_path();
    std::string const revision = acf->get_active_revision_name();
    DBMUI_MANAGER* const dbmui = DBMUI_MANAGER::get_dbmui_manager(0);
    MDB_CHECK(dbmui != nullptr, "dbmui != NULL");
    bool const elaborated = dbmui->get_hdb_cmp_action_pt_instance(MDB_IMPORT_USER, 0, false, nullptr, false,
                                                                  MDB_SNAPSHOT_COMPILER) != nullptr;
    if (elaborated) dbmui->unget_hdb_cmp_action_pt_instance(MDB_IMPORT_USER);
    // The revision's path names its settings file; the same folder with the
    // revision's name and the settings extension is that file.
    fs::path settings = fs::absolute(fs::path(revision_path));
    settings.replace_filename(revision + "." + acf_get_settings_file_extension());
    m_settings_path = settings.string();
    m_backup_path = m_settings_path + ".bak";
    m_ui->copy_check_box->setText(QStringLiteral("Copy existing assignments into ") +
                                  QString::fromStdString(settings.filename().string()) + QStringLiteral(".bak") +
                                  QStringLiteral(" before importing"));
    m_region_mode = elaborated && m_regions_given;
    m_file_mode = !m_region_mode;
    m_elaborated = elaborated;
    update_button_status();
    reset_default_value();
}

void MDB_IMPORT_ASSIGNMENT_DLG::reset_default_value() {
    mdb_reset_default_value(m_options, mdb_import_default_case(m_file_kind, m_region_mode), m_elaborated);
}

void MDB_IMPORT_ASSIGNMENT_DLG::on_change_file_name() {
    mdb_guard([this] {
        m_fx_file = m_exp_file = m_sdc_file = false;
        m_file_name_text = m_browse->text().toStdString();
        m_file_path = m_file_name_text;
        std::string extension = fs::path(m_file_path).extension().string();
        if (!extension.empty()) extension.erase(0, 1);
        FIO_EXTENSION_TYPE kind = FIO_EXTENSION_TYPE(0);
        if (mdb_same_ignoring_case(extension, "fx")) {
            m_fx_file = true;
        } else if (mdb_same_ignoring_case(extension, "sdc")) {
            m_sdc_file = true;
        } else if (mdb_same_ignoring_case(extension, "exp")) {
            m_exp_file = cfg_is_on("import_exp_file", false);
        } else if (extension.size() > 2) {
            FIO_EXTENSION_TYPE const found = FIO_EXTENSION_TYPE_INFO::get_extension_type(extension);
            if (found == FIO_EXTENSION_TYPE_KSF || found == FIO_EXTENSION_TYPE_CORVENIL_ACF ||
                found == FIO_EXTENSION_TYPE_ENTITY_SETTINGS || mdb_is_csv_kind(found))
                kind = found;
        }
        if (kind != m_file_kind) {
            m_file_kind = kind;
            m_options.options_confirmed = false;
            reset_default_value();
        }
        update_button_status();
    });
}

void MDB_IMPORT_ASSIGNMENT_DLG::update_button_status() {
    QPushButton* const ok = m_ui->buttonBox->button(QDialogButtonBox::Ok);
    QPushButton* const cancel = m_ui->buttonBox->button(QDialogButtonBox::Cancel);
    m_browse->setEnabled(m_file_mode);
    if (m_region_mode) {
        m_ui->categories_button->setEnabled(true);
        m_ui->advanced_button->setEnabled(true);
        ok->setEnabled(true);
        return;
    }
    bool const none = m_file_kind == FIO_EXTENSION_TYPE(0);
    if (m_fx_file || m_sdc_file)
        m_ui->advanced_button->setEnabled(false);
    else if (m_exp_file)
        m_ui->advanced_button->setEnabled(true);
    else
        m_ui->advanced_button->setEnabled(!none && m_file_kind != FIO_EXTENSION_TYPE_CORVENIL_ACF);
    m_ui->categories_button->setEnabled(
        !m_fx_file && !m_sdc_file && !m_exp_file &&
        (m_file_kind == FIO_EXTENSION_TYPE_KSF || m_file_kind == FIO_EXTENSION_TYPE_CORVENIL_ACF));
    bool const can_import = !none || m_fx_file || m_sdc_file || m_exp_file;
    ok->setEnabled(can_import);
    if (can_import) {
        m_browse->browse_button()->clearFocus();
        cancel->setDefault(false);
        ok->setDefault(true);
    } else {
        ok->setDefault(false);
        cancel->setDefault(true);
    }
}

void MDB_IMPORT_ASSIGNMENT_DLG::on_click_category_button() {
    mdb_guard([this] {
        MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG dlg(this);
        if (m_file_mode) dlg.set_file_kind(m_file_kind);
        if (m_region_mode || m_file_kind == FIO_EXTENSION_TYPE_KSF) {
            dlg.set_category_selection(&m_options.category_selection);
            dlg.set_device_selected(m_import_device);
        }
        if (dlg.exec() != QDialog::Accepted) return;
        if (m_file_mode && m_file_kind == FIO_EXTENSION_TYPE_CORVENIL_ACF)
            m_corvenil_options = dlg.get_option_words();
        else
            m_import_device = dlg.get_device_selected();
    });
}

void MDB_IMPORT_ASSIGNMENT_DLG::on_click_advance_button() {
    mdb_guard([this] {
        if (m_exp_file) {
            MDB_IMPORT_EXP_ADVANCE_DLG dlg(this);
            dlg.set_name(m_part_reference_name);
            if (dlg.exec() == QDialog::Accepted) m_part_reference_name = dlg.get_name();
            return;
        }
        MDB_IMPORT_ASSIGNMENT_ADVANCE_DLG dlg(this);
        mdb_advance_copy_from_options(dlg.copy(), m_options, m_elaborated, m_file_kind, m_region_mode);
        if (dlg.exec() == QDialog::Accepted) mdb_advance_copy_to_options(m_options, dlg.copy());
    });
}

void MDB_IMPORT_ASSIGNMENT_DLG::on_copy_cb_change() {
    mdb_guard([this] { m_make_backup = m_ui->copy_check_box->isChecked(); });
}

void MDB_IMPORT_ASSIGNMENT_DLG::refuse_file(MSG_O* message) {
    msg_post(message, nullptr);
    m_browse->dir_line_edit->setFocus();
    m_browse->dir_line_edit->selectAll();
}

void MDB_IMPORT_ASSIGNMENT_DLG::on_ok() {
    mdb_guard([this] {
        ACF_REVISION_MANAGER* const acf = ACF_MANAGER::get_acf_manager();
        MDB_CHECK(acf != nullptr, "acf_mgr != NULL");
        TFWQ_IMPORT_EXPORT import(acf->get_active_revision_name());
        std::string const text = m_browse->text().toStdString();
        if (m_file_mode) {
            if (!FIO_FILE_SYSTEM::exists(FIO_PATH(text))) {
                refuse_file(MSG_MDB::O::IMPORT_ASSIGNMENT_FILE_DOESNT_EXIST(text));
                return;
            }
            if (text == m_settings_path) {
                refuse_file(MSG_MDB::O::IMPORT_CURRENT_ASSIGNMENT_FILE(text));
                return;
            }
        }
        AFCQ_WAIT_CURSOR wait;
        m_wait = &wait;
        struct CLEAR {
            AFCQ_WAIT_CURSOR*& wait;
            ~CLEAR() { wait = nullptr; }
        } const clear{m_wait};
        source_tcl_file("prj_eda_board_import");
        source_tcl_file("prj_asd_import");
        // A backup that cannot be made stops the import: it would otherwise
        // overwrite the assignments the user asked to keep a copy of.
        if (m_make_backup && FIO_FILE_SYSTEM::exists(FIO_PATH(m_settings_path)) &&
            !FIO_FILE_SYSTEM::copy(FIO_PATH(m_settings_path), FIO_PATH(m_backup_path), true, false)) {
            wait.end();
            msg_post(MSG_MDB::O::CANT_CREATE_OR_OVERWRITE_FILE(m_backup_path), nullptr);
            return;
        }
        if (m_file_mode) {
            bool handled = true;
            if (m_file_kind == FIO_EXTENSION_TYPE_CORVENIL_ACF)
                acf_file_on_ok();
            else if (m_fx_file)
                fx_file_on_ok();
            else if (m_sdc_file)
                sdc_file_on_ok();
            else if (m_exp_file)
                exp_file_on_ok();
            else
                handled = false;
            if (handled) {
                accept();
                return;
            }
        }
        generic_import(import);
        if (m_file_mode) {
            fs::path const path(text);
            QString const file =
                path.has_parent_path()
                    ? QString::fromStdString(text)
                    : QString::fromStdString(
                          fs::absolute(fs::path(acf->get_project_path()) / path).lexically_normal().string());
            import.set_file(file);
            import.set_option(TFWQ_IMPORT_EXPORT::OPTION_FILE_GIVEN, true);
        }
        // The component reports its own outcome.
        import.import(m_regions_given ? m_region_names : QStringList());
        accept();
    });
}

void MDB_IMPORT_ASSIGNMENT_DLG::generic_import(TFWQ_IMPORT_EXPORT& import) const {
    using T = TFWQ_IMPORT_EXPORT;
    MDB_IMPORT_OPTIONS const& o = m_options;
    auto const set_filter_and_device = [&] {
        std::vector<int> categories;
        for (int category = 1; category < MDB_CATEGORY_COUNT; ++category)
            if (o.category_selection[category] != MDB_CATEGORY_NOT_SELECTED) categories.push_back(category);
        import.set_assignment_type_filter(categories);
        import.set_option(T::OPTION_DEVICE, m_import_device);
    };
    if (o.import_kind == MDB_IMPORT_KIND_GLOBAL) {
        import.set_option(T::OPTION_GLOBAL_ASSIGNMENTS, true);
        import.set_option(T::OPTION_CREATE_NEW, o.create_new);
        import.set_option(T::OPTION_OVERWRITE, o.overwrite);
    } else if (o.import_kind == MDB_IMPORT_KIND_ENTITY) {
        import.set_option(T::OPTION_INSTANCE_ASSIGNMENTS, true);
        import.set_option(T::OPTION_CREATE_NEW, o.create_new);
        import.set_option(T::OPTION_OVERWRITE, o.overwrite);
        import.set_option(T::OPTION_REPLACE_ENTITY, o.replace_entity);
        import.set_option(T::OPTION_REGION_UPDATE, o.region_update);
        if (m_file_kind == FIO_EXTENSION_TYPE_KSF) set_filter_and_device();
    } else if (m_file_mode && mdb_is_csv_kind(m_file_kind)) {
        import.set_option(T::OPTION_INSTANCE_ASSIGNMENTS, true);
        import.set_option(T::OPTION_CREATE_NEW, o.create_new);
        import.set_option(T::OPTION_OVERWRITE, o.overwrite);
    } else {
        set_filter_and_device();
        import.set_option(T::OPTION_GLOBAL_ASSIGNMENTS, o.types.global);
        import.set_option(T::OPTION_INSTANCE_ASSIGNMENTS, o.types.instance);
        if (o.types.instance) {
            import.set_option(T::OPTION_PINS, o.types.pins);
            import.set_option(T::OPTION_BACK_ANNOTATED, o.types.back_annotated);
            if (m_elaborated) {
                import.set_option(T::OPTION_PROMOTE, o.types.promote);
                if (o.types.promote && !o.types.instance_wildcard.empty()) {
                    import.set_reg_exp(T::gen_reg_exp(QString::fromStdString(o.types.instance_wildcard)));
                    import.set_option(T::OPTION_USE_REG_EXP, true);
                }
            }
        }
        import.set_option(T::OPTION_CREATE_NEW, o.create_new);
        import.set_option(T::OPTION_OVERWRITE, o.overwrite);
        import.set_option(T::OPTION_REPLACE_ENTITY, o.replace_entity);
        import.set_option(T::OPTION_REGION_UPDATE, o.region_update);
    }
}

// ---------------------------------------------------------------- Tcl imports
std::string MDB_IMPORT_ASSIGNMENT_DLG::tcl_command(std::vector<std::string> const& words) {
    std::vector<std::string> texts;
    texts.reserve(words.size());
    for (std::string const& word : words) texts.push_back(reverse_slash(word));
    std::vector<const char*> argv;
    argv.reserve(texts.size());
    for (std::string const& text : texts) argv.push_back(text.c_str());
    char* const merged = Tcl_Merge(static_cast<int>(argv.size()), argv.data());
    std::string command(merged);
    Tcl_Free(merged);
    return command;
}

int MDB_IMPORT_ASSIGNMENT_DLG::import_tcl_proc(std::string const& command, std::string& result) {
    Tcl_Interp* const interp = atcl_get_interpreter();
    MDB_CHECK(interp != nullptr, "asd_import_interp != NULL");
    int const status = Tcl_EvalEx(interp, command.c_str(), -1, TCL_EVAL_GLOBAL);
    result = Tcl_GetStringResult(interp);
    return status != TCL_OK || !result.empty() ? 1 : 0;
}

void MDB_IMPORT_ASSIGNMENT_DLG::source_tcl_file(std::string const& name) {
    std::string const path = gen_get_tcl_internal_fullpath() + name + "." + fio_get_extension(FIO_EXTENSION_TYPE_TCL);
    Tcl_Interp* const interp = atcl_get_interpreter();
    MDB_CHECK(interp != nullptr, "asd_import_interp != NULL");
    if (Tcl_EvalFile(interp, path.c_str()) != TCL_OK) {
        std::string const text = std::string("-------------------------------------\n") +
                                 "Error found while sourcing: " + path + "\n-------------------------------------\n" +
                                 Tcl_GetStringResult(interp);
        MDB_FAIL(text.c_str());
    }
}

void MDB_IMPORT_ASSIGNMENT_DLG::sdc_file_on_ok() {
    std::string const path = reverse_slash(m_browse->text().toStdString());
    std::string result;
    if (import_tcl_proc(tcl_command({"import_assignments_from_synplicity_sdc_file", path}), result) == 0) {
        msg_post(MSG_MDB::O::TCL_IMPORT_SDC_SUCCESSFUL(path), nullptr);
        accept();
    } else if (result == "2") {
        msg_post(MSG_MDB::O::TCL_IMPORT_VELMORA_SDC_FILE(path), nullptr);
    } else {
        msg_post(MSG_MDB::O::TCL_IMPORT_SDC_FAIL(path), nullptr);
    }
}

void MDB_IMPORT_ASSIGNMENT_DLG::fx_file_on_ok() {
    std::string const path = reverse_slash(m_browse->text().toStdString());
    std::string result;
    if (import_tcl_proc(tcl_command({"import_assignments_from_fx_file", path}), result) == 0) {
        msg_post(MSG_MDB::O::TCL_IMPORT_FX_SUCCESSFUL(path), nullptr);
        accept();
    } else {
        msg_post(MSG_MDB::O::TCL_IMPORT_FX_FAIL(path), nullptr);
    }
}

void MDB_IMPORT_ASSIGNMENT_DLG::exp_file_on_ok() {
    std::string const path = reverse_slash(m_browse->text().toStdString());
    if (m_part_reference_name.empty()) {
        if (m_wait != nullptr) m_wait->end();
        MDB_IMPORT_EXP_ADVANCE_DLG dlg(this);
        dlg.set_name(m_part_reference_name);
        if (dlg.exec() == QDialog::Accepted) m_part_reference_name = dlg.get_name();
    }
    if (path.empty() || m_part_reference_name.empty()) return;
    std::string result;
    if (import_tcl_proc(tcl_command({"import_assignments_from_orcad_exp_file", path, m_part_reference_name}), result) ==
        0) {
        msg_post(MSG_MDB::O::TCL_IMPORT_EXP_SUCCESSFUL(path), nullptr);
        accept();
    } else {
        msg_post(MSG_MDB::O::TCL_IMPORT_EXP_FAIL(path), nullptr);
    }
}

void MDB_IMPORT_ASSIGNMENT_DLG::acf_file_on_ok() {
    std::string const path = reverse_slash(m_browse->text().toStdString());
    if (m_corvenil_options.empty()) {
        // The defaults: every section that applies to the revision's family.
        MDB_IMPORT_ASSIGNMENT_CATEGORY_DLG defaults(this);
        defaults.on_init_dialog();
        m_corvenil_options = defaults.get_selected_acf_category(true);
    }
    if (m_corvenil_options.empty()) {
        msg_post(MSG_MDB::O::SPECIFY_CRVN_ASGN_TYPE(), nullptr);
        return;
    }
    // Each option word is a word of its own.
    std::vector<std::string> words = {"import_assignments_from_corvenil", path};
    std::istringstream options(m_corvenil_options);
    for (std::string word; options >> word;) words.push_back(word);
    std::string result;
    if (import_tcl_proc(tcl_command(words), result) == 0) {
        msg_post(MSG_MDB::O::TCL_IMPORT_SUCCESSFUL(path), nullptr);
        accept();
    } else {
        msg_post(MSG_MDB::O::TCL_IMPORT_FAIL(path), nullptr);
    }
}

// ---------------------------------------------------------------- browse
void MDB_IMPORT_ASSIGNMENT_DLG::on_browse() {
    mdb_guard([this] {
        auto const filter_of = [](const char* label, std::initializer_list<FIO_FILE_TYPE> types) {
            QStringList extensions;
            for (FIO_FILE_TYPE const type : types) extensions << QString::fromLatin1(fio_get_file_type_extension(type));
            return afcq_create_filter(QString::fromLatin1(label), extensions);
        };
        QStringList filters;
        filters << filter_of("Import Files", {FIO_FILE_TYPE_KSF, FIO_FILE_TYPE_ESF, FIO_FILE_TYPE_KDF,
                                              FIO_FILE_TYPE_CSV, FIO_FILE_TYPE_ACSV, FIO_FILE_TYPE_SDC})
                << filter_of("Settings Files", {FIO_FILE_TYPE_KSF, FIO_FILE_TYPE_ESF, FIO_FILE_TYPE_KDF})
                << filter_of("Comma Separated Value Files", {FIO_FILE_TYPE_CSV, FIO_FILE_TYPE_ACSV})
                << QStringLiteral("FPGA Xchange Files (*.fx)") << filter_of("Synplify SDC Files", {FIO_FILE_TYPE_SDC});
        if (cfg_is_on("import_exp_file", false)) filters << QStringLiteral("ORCAD EXP Files (*.exp)");
        filters << QString::fromStdString(fio_get_file_type_trait_string(FIO_FILE_TRAIT_ALL));
        AFCQ_NATIVE_FILE_DLG chooser(this, QStringLiteral("Select File"), QString(), QString());
        chooser.setWindowIcon(afcq_get_icon(MDB_ICON_SELECT_FILE));
        chooser.setAcceptMode(QFileDialog::AcceptOpen);
        chooser.setFileMode(QFileDialog::ExistingFile);
        chooser.setNameFilters(filters);
        if (chooser.exec() != 1 || chooser.selectedFiles().isEmpty()) return;
        QString const chosen = chooser.selectedFiles().front();
        if (!FIO_FILE_SYSTEM::exists(FIO_PATH(chosen.toStdString()))) {
            msg_post(MSG_MDB::O::FILE_DOESNT_EXIST(chosen.toStdString()), nullptr);
            return;
        }
        m_browse->set_text(QFileInfo(chosen).absoluteFilePath());
    });
}
