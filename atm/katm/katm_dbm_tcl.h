// The Tcl package ::velmora::database_manager (version "1.0", static-package
// prefix "Dbm") of design_db_tool: four commands over the loaded design.
//
//   update_mif                          carry edited memory-initialisation files
//                                       into the loaded design (no snapshot step,
//                                       no commit); result empty; without a
//                                       loaded design (design_db_tool <project>
//                                       -t <script> loads it) or without its
//                                       netlist, a Tcl error saying so
//   check_netlist_for_import_database -revision <rev> <project>
//                                       runs the suite's Tcl procedure
//                                       check_netlist_for_import_database_internal
//                                       with the two texts as literal words
//   is_database_compatible <file.db_info>
//                                       1 when the file was written by the running
//                                       software version, else 0
//   read_message_file ?-disable_all_banners? ?-get_message_count?
//                     ?-help_ids <list>? ?-types <list>? <file.kmsg>
//                                       counts (and, without -get_message_count,
//                                       posts again) the stored messages that pass
//                                       the filters; result: the counts of info,
//                                       extra info, warning, critical warning and
//                                       error messages, as a five-element list
//
// The program declares the package to Tcl at load; a script of the program
// loads it with `load {} Dbm` (which also sets up the flow commands of
// katm_flow_tcl.h, check_netlist_for_import_database_internal among them),
// after which the commands exist in
// ::velmora::database_manager and, where free, in the global namespace. The
// argument tables are atm/katm/katm_tcl_args_auto. Every command runs on the
// interpreter's thread inside the Tcl layer's command wrapper.
#pragma once

#include <tcl.h>

#include <vector>

// Package initialiser that Tcl runs on `load {} Dbm`: registers the package
// (katm_dbm_register_tcl) and answers TCL_OK.
extern "C" int Dbm_Init(Tcl_Interp* interp);
// Unload function of the package; answers TCL_OK.
extern "C" int Dbm_Unload(Tcl_Interp* interp, int flags);

// Sets up the package in the Tcl layer's interpreter and provides it; no
// interpreter is an internal error. Answers Tcl_PkgProvideEx's status.
int katm_dbm_register_tcl();
// Unregistration of the package: nothing to undo.
int katm_dbm_unregister_tcl();

// The command procedures.
int katm_update_mif(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int katm_check_netlist_for_import_database(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int katm_is_database_compatible(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int katm_read_message_file(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);

// Splits `text` as a Tcl list into `string_vector` (emptied first; a null
// vector is an internal error). Answers the word block that the words point
// into, for Tcl_Free; null, and no words, for a null or empty text or one that
// is not a well-formed list.
char const** katm_convert_to_vector(Tcl_Interp* interp, char const* text, std::vector<char const*>* string_vector);
