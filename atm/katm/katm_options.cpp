// The option table of design_db_tool and its handlers.
#include "atm/katm/katm_options.h"

#include "atm/katm/katm_check.h"
#include "atm/katm/katm_framework.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/acf/acf_manager.h"
#include "platform/fio/fio_path.h"
#include "platform/mem/mem_initializer.h"

// Binds each command-line option to a handler that either records a choice in the framework
// singleton, for later steps such as opening the database, or runs a Tcl script at once. Script
// handlers share one global argument list: they append their words first and source the script
// last, because the script reads what has been gathered by then. Handlers that add a mode word do
// so before passing control to the export handler. Help texts are registered separately at load
// and are tied to the table rows by their help identifiers.
#define KATM_SOURCE_UNIT "atm/katm/katm_options"

namespace {

MEM_INITIALIZER s_mem_initializer("KATM");

// Both the table rows and the help registration refer to this name, so the two have to stay in
// step.
constexpr const char* s_help_file = "katm.options.hlp";

// The script's path: base name and Tcl extension in the internal Tcl directory.
std::string katm_script_path(const char* base) {
    // Example: "katm_export_block" gives katm_export_block.tcl inside the internal Tcl directory.
    // The base is passed without an extension.
    FIO_PATH path;
    path.change_directory(gen_get_tcl_internal_fullpath());
    path.base(base);
    path.extension(FIO_EXTENSION_TYPE_TCL);
    return path.fullpath();
}

// Appends "--project" P (when `project` says so or P is set) and "-c" R (when R is set).
void katm_add_project_words(bool always_project) {
    // Example: project "top" and revision "r1" append --project top -c r1. With both empty, a
    // false always_project appends nothing, while true still appends --project followed by an
    // empty word, so the script sees the option in either case.
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    if (always_project || !fw->get_project().empty()) {
        kexe_tcl_add_to_args_list("--project");
        kexe_tcl_add_to_args_list(fw->get_project().c_str());
    }
    if (!fw->get_cap().empty()) {
        kexe_tcl_add_to_args_list("-c");
        kexe_tcl_add_to_args_list(fw->get_cap().c_str());
    }
}

// Runs one of the tool's scripts (recording that the run's action was a
// script); a failure reports the script's message alone: its call chain is
// the tool's, not the user's.
bool katm_run_script(std::string const& script) {
    // Set before the script starts, so the record holds even when the script fails.
    KATM_FRAMEWORK::instance()->m_ran_option_script = true;
    return kexe_tcl_source_tcl_script_bypass_incompatible_args_check(script.c_str(), false);
}

// Runs one of the tool's scripts that need the project.
bool katm_run_project_script(const char* base, bool block_name) {
    // Common path of the four design and partition transfers. The words end up as --project P,
    // then -c R if a revision is set, then --block_name if asked for; all must be in the list
    // before the script is sourced.
    std::string const script = katm_script_path(base);
    KATM_FRAMEWORK::instance()->m_runs_tcl_script = true;
    katm_add_project_words(true);
    // Has to stay the last word added here, because the partition's name belongs directly behind
    // it and this function does not add that name.
    if (block_name) kexe_tcl_add_to_args_list("--block_name");
    return katm_run_script(script);
}

// The one-line descriptions of the listed options (the help file's entries).
constexpr KEXE_OPTION_HELP s_help_entries[] = {
    {"BACK_ANNOTATE_ID",
     "Copies the last fit's results into the revision's settings as assignments.\n"
     "Demotion types: pin_device (pins and the device), io, lc, routing. Only\n"
     "pin_device is carried out with the design database; the others warn that\n"
     "nothing was changed, unless the setting pro_allow_all_back_annotation is on\n"
     "(routing then also writes the routing-constraints file <revision>.rcf into\n"
     "the working folder)"},
    {"CONVERT_PARTITION", "Writes the latest snapshot again, in this version's stored form, as a new snapshot"},
    {"EXPORT_DESIGN", "Writes the latest snapshot beside the project as <revision>_design.khd"},
    {"EXPORT_PARTITION",
     "Writes one partition's netlist beside the project as\n"
     "<revision>_partition_<partition>.khd (the top partition: root_partition)"},
    {"EXTRACT_METADATA", "Writes the database-information file db/<revision>.db_info (give the project first)"},
    {"IMPORT_DESIGN", "Commits <revision>_design.khd (from --export_design) as the design's new snapshot"},
    {"IMPORT_PARTITION", "Commits a new snapshot whose partition holds the netlist from --export_partition"},
    {"DEFAULT_READ_ASSIGNMENT", "Accepted for compatibility; changes nothing"},
    {"UPDATE_MIF_ID", "Carries edited memory-initialisation files (.mif, .hex) into the compiled design"},
    {"DEFAULT_WRITE_ASSIGNMENT", "Accepted for compatibility; changes nothing"},
};
// Its constructor runs during static initialisation, before main, so the texts are in place when
// options are first handled. The entries are constexpr and therefore ready by then.
struct KATM_HELP_REGISTRATION {
    // The count is taken from the array, so a new entry needs no number changed. An entry's
    // identifier must match the one in its table row; an alias such as export_block shares the
    // entry of export_partition.
    KATM_HELP_REGISTRATION() { kexe_register_option_help(s_help_file, s_help_entries, std::size(s_help_entries)); }
} s_help_registration;

}  // namespace

// clang-format off
KEXE_OPTION_DEFINITION const katm_option_def[] = {
  {nullptr, "app_description", nullptr, nullptr, nullptr, KEXE_ARG_DESCRIPTION, 1, nullptr, "APP_DESCRIPTION_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "back_annotate", nullptr, nullptr, "demotion type", KEXE_ARG_VALUE, 0, katm_process_back_annotate_option, "BACK_ANNOTATE_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "bypass_project_open_failure", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 1, katm_process_bypass_project_open_failure_option, "BYPASS_PROJECT_OPEN_FAILURE", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "compare_fit_to_asm", nullptr, nullptr, nullptr, KEXE_ARG_ON_OFF, 1, katm_fit_to_asm_option, "FIT_TO_ASM_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "convert_partition", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 0, katm_process_convert_partition_option, "CONVERT_PARTITION", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "export_design", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 0, katm_process_export_design_option, "EXPORT_DESIGN", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "export_partition", nullptr, nullptr, "value", KEXE_ARG_VALUE, 0, katm_process_export_block_option, "EXPORT_PARTITION", s_help_file, 1, 1, "common/tcl/internal/katm_export_block.tcl", nullptr},
  {nullptr, "export_block", "export_partition", nullptr, "value", KEXE_ARG_VALUE, 1, katm_process_export_block_option, "EXPORT_PARTITION", s_help_file, 1, 1, "common/tcl/internal/katm_export_block.tcl", nullptr},
  {nullptr, "export_pr_static_block", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 1, katm_process_export_pr_static_block_option, "EXPORT_PR_STATIC_BLOCK", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "exclude_core_blocks", "export_pr_static_block", nullptr, nullptr, KEXE_ARG_NONE, 1, katm_process_export_pr_static_block_option, "EXPORT_PR_STATIC_BLOCK", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "extract_metadata", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 0, katm_process_extract_metadata_option, "EXTRACT_METADATA", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "import_design", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 0, katm_process_import_design_option, "IMPORT_DESIGN", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "import_partition", nullptr, nullptr, "value", KEXE_ARG_VALUE, 0, katm_process_import_block_option, "IMPORT_PARTITION", s_help_file, 1, 1, "common/tcl/internal/katm_import_block.tcl", nullptr},
  {nullptr, "import_block", "import_partition", nullptr, "value", KEXE_ARG_VALUE, 1, katm_process_import_block_option, "IMPORT_PARTITION", s_help_file, 1, 1, "common/tcl/internal/katm_import_block.tcl", nullptr},
  {nullptr, "modular_output", nullptr, nullptr, nullptr, KEXE_ARG_ON_OFF, 1, katm_process_modular_output_option, "MODULAR_OUTPUT_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "name_obfuscation", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 1, katm_process_name_obfuscation_option, "NAME_OBFUCATION", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "rcf", nullptr, nullptr, ".rcf file", KEXE_ARG_FILE, 1, katm_process_rcf_option, "RCF_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "rcf_for_kic", nullptr, nullptr, ".rcf file", KEXE_ARG_FILE, 1, katm_process_rcf_for_kic_option, "RCF_FOR_KIC_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "read_settings_files", nullptr, nullptr, nullptr, KEXE_ARG_ON_OFF, 0, katm_process_read_assignment_option, "DEFAULT_READ_ASSIGNMENT", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "split_demo", nullptr, nullptr, nullptr, KEXE_ARG_ON_OFF, 1, katm_process_split_option, "SPLIT_DEMO_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "update_mif", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 0, katm_process_update_mif_option, "UPDATE_MIF_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "write_atom_file", nullptr, nullptr, ".atm", KEXE_ARG_FILE, 1, katm_process_write_atom_file_option, "WRITE_ATOM_FILE_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "write_hdbx_file", nullptr, nullptr, ".hdbx", KEXE_ARG_FILE, 1, katm_process_write_hdbx_file_option, "WRITE_HDBX_FILE", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "write_placement_constraint", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 1, katm_process_write_placement_constraint_option, "WRITE_PLACEMENT_CONSTRAINT_FILE_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "write_routing_constraint", nullptr, nullptr, nullptr, KEXE_ARG_NONE, 1, katm_process_write_routing_constraint_option, "WRITE_ROUTING_CONSTRAINT_FILE_ID", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "write_settings_files", nullptr, nullptr, nullptr, KEXE_ARG_ON_OFF, 0, katm_process_write_assignment_option, "DEFAULT_WRITE_ASSIGNMENT", s_help_file, 0, 0, nullptr, nullptr},
  {nullptr, "write_verilog_file", nullptr, nullptr, ".vo", KEXE_ARG_FILE, 1, katm_process_write_verilog_file_option, "WRITE_VERILOG_FILE_ID", s_help_file, 0, 0, nullptr, nullptr},
  {},
};
// clang-format on
static_assert(std::size(katm_option_def) == KATM_OPTION_ROW_COUNT + 1, "27 rows and the closing row");

// Serves export_partition and its alias, and is also the last step of the two handlers below that
// add a mode word. The value passed in is not read here.
bool katm_process_export_block_option(ACF_VARIABLE_TYPE_ENUM, const char*) {
    return katm_run_project_script("katm_export_block", true);
}

// The counterpart of the export: same words in the same order, another script.
bool katm_process_import_block_option(ACF_VARIABLE_TYPE_ENUM, const char*) {
    return katm_run_project_script("katm_import_block", true);
}

// Works on the whole design, so no --block_name is added.
bool katm_process_export_design_option(ACF_VARIABLE_TYPE_ENUM, const char*) {
    return katm_run_project_script("katm_export_design", false);
}

// Takes no file name: the script is given only the project and revision words.
bool katm_process_import_design_option(ACF_VARIABLE_TYPE_ENUM, const char*) {
    return katm_run_project_script("katm_import_design", false);
}

// Unlike the transfers above, it passes the project only when one is set, and it leaves
// m_runs_tcl_script alone; only m_ran_option_script is recorded.
bool katm_process_convert_partition_option(ACF_VARIABLE_TYPE_ENUM, const char*) {
    std::string const script = katm_script_path("katm_convert_partition");
    katm_add_project_words(false);
    return katm_run_script(script);
}

// Adds no words of its own, neither project nor revision, and so differs from every other script
// handler here.
bool katm_process_extract_metadata_option(ACF_VARIABLE_TYPE_ENUM, const char*) {
    FIO_PATH path(gen_get_tcl_internal_fullpath());
    path.base("katm_extract_metadata");
    path.extension(FIO_EXTENSION_TYPE_TCL);
    std::string const script = path.fullpath();
    return katm_run_script(script);
}

// Has two forms. With a demotion type it only records the choice and the work follows later;
// without one it runs the back-annotation script straight away.
bool katm_process_back_annotate_option(ACF_VARIABLE_TYPE_ENUM, const char* value) {
    KATM_FRAMEWORK* fw = KATM_FRAMEWORK::instance();
    // Null and empty text both count as no type given.
    if (value != nullptr && *value != '\0') {
        // A non-empty type is what makes initialize_databases_pro open the project and load the
        // design. The text is stored unchecked, so an unknown type is still accepted at this
        // point; if the option is handled twice, the later type replaces the earlier one.
        fw->m_demotion_type = value;
        return true;
    }
    std::string const script = katm_script_path("katm_back_annotate");
    // The same steps as katm_run_project_script without the block word, with one addition: message
    // handling is switched to Tcl mode before the script is sourced.
    fw->m_runs_tcl_script = true;
    katm_add_project_words(true);
    kcu_do_set_up_kmsg_for_tcl_mode(fw);
    return katm_run_script(script);
}

bool katm_process_name_obfuscation_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Turn on NAME OBFUSCATION mode.");
    kexe_tcl_add_to_args_list("--name_obfuscation");
    return katm_process_export_block_option(variable, value);
}

// Reached from export_pr_static_block and its alias exclude_core_blocks, which therefore behave
// alike.
bool katm_process_export_pr_static_block_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Exporting PR block.");
    // Added first for the same reason as in the handler above: the export runs the script at once.
    kexe_tcl_add_to_args_list("--exclude_pr_subblocks");
    return katm_process_export_block_option(variable, value);
}

bool katm_process_update_mif_option(ACF_VARIABLE_TYPE_ENUM, const char*) {
    // Only a mark. Outside Tcl mode it later makes initialize_databases_pro take the database lock
    // before loading, since the update writes; in Tcl mode no lock is taken there.
    KATM_FRAMEWORK::instance()->m_update_mif = true;
    return true;
}

// No table row names this handler; the routing-constraints handler calls it directly with a
// variable of its own choosing. It passes the pair on and cannot refuse it.
bool katm_process_acf_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value) {
    KCU_FRAMEWORK::add_assignment(variable, value);
    return true;
}

bool katm_process_rcf_option(ACF_VARIABLE_TYPE_ENUM, const char* value) {
    // The standard main always passes a text for a file row; an absent one is
    // taken as empty rather than read through a null pointer.
    KATM_FRAMEWORK::instance()->m_rcf_file = value != nullptr ? value : "";
    // Giving the file also sets the routing back-annotation mode, so the one option has two
    // effects. The result is ignored because the call answers true in every case.
    katm_process_acf_option(ACF_VARIABLE_ROUTING_BACK_ANNOTATION_MODE, "NORMAL");
    return true;
}

// Only sets a status on the assignment manager and opens nothing itself, so it matters to project
// opens that come after the option is handled.
bool katm_process_bypass_project_open_failure_option(ACF_VARIABLE_TYPE_ENUM, const char*) {
    ACF_REVISION_MANAGER* acf_mgr = ACF_MANAGER::get_acf_manager();
    // The manager must already exist when options are handled; its absence is treated as an
    // internal error, not as a refused option.
    KATM_CHECK(acf_mgr != nullptr, "acf_mgr != NULL");
    acf_mgr->set_bypass_project_open_failure_status(true);
    return true;
}

// Options accepted without a later step of this tool reading them.
bool katm_fit_to_asm_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
// Answering true keeps command lines and scripts that carry the option running; on and off have
// the same effect.
bool katm_process_modular_output_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
bool katm_process_rcf_for_kic_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
// Listed in the help, unlike most of its neighbours, with a text that says it changes nothing. A
// handler that starts to act on the value needs that entry changed too.
bool katm_process_read_assignment_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
bool katm_process_split_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
// The file name given with the option is dropped, and no file is written by this handler.
bool katm_process_write_atom_file_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
bool katm_process_write_hdbx_file_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
bool katm_process_write_placement_constraint_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
bool katm_process_write_routing_constraint_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
// The twin of the read option above: visible in the help, accepted with on or off, and without
// effect.
bool katm_process_write_assignment_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
// The table asks for a file argument, but the name is not kept, so later steps cannot learn it
// from the framework.
bool katm_process_write_verilog_file_option(ACF_VARIABLE_TYPE_ENUM, const char*) { return true; }
