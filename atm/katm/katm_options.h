// The option table of design_db_tool and its handlers.
//
// katm_option_def is the tool's own table, the fourth that the program hands
// to the standard main (katm_framework.h): 27 rows in alphabetical order of
// their canonical names (each alias right after its option), then an all-zero
// row. The standard main calls a row's handler with the option's variable and
// value when the option is given ("--update_mif", "--back_annotate=pin_device").
//
// Handlers record the action in KATM_FRAMEWORK::instance() or run one of the
// tool's Tcl scripts from the installation's internal Tcl directory
// (gen_get_tcl_internal_fullpath: tcl/internal/ beside the program, where the
// build puts the scripts of atm/katm/tcl/internal) with the project's words:
//
//     --export_partition=blk   ->  katm_export_block.tcl --project P [-c R] --block_name blk
//     --update_mif             ->  m_update_mif = true
//     --back_annotate=lc       ->  m_demotion_type = "lc"
//
// Every handler answers whether the option is accepted; a script handler
// answers the script's success.
#pragma once

#include "platform/kexe/kexe.h"

extern KEXE_OPTION_DEFINITION const katm_option_def[];
// The number of rows before the closing all-zero row.
inline constexpr int KATM_OPTION_ROW_COUNT = 27;

bool katm_process_back_annotate_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_bypass_project_open_failure_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_fit_to_asm_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_convert_partition_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_export_design_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_export_block_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_export_pr_static_block_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_extract_metadata_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_import_design_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_import_block_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_modular_output_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_name_obfuscation_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_rcf_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_rcf_for_kic_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_read_assignment_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_split_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_update_mif_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_write_atom_file_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_write_hdbx_file_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_write_placement_constraint_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_write_routing_constraint_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_write_assignment_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
bool katm_process_write_verilog_file_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
// Adds the run-time assignment (variable, value); true.
bool katm_process_acf_option(ACF_VARIABLE_TYPE_ENUM variable, const char* value);
