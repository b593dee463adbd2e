// The flow commands of design_db_tool's installation scripts: export and
// import of a design or a partition, conversion of a partition database,
// the database-information file, and the import check.
//
// The scripts of the export, import, conversion and metadata options
// (tcl/internal/katm_*.tcl beside the program) parse the words the option
// handlers give them (--project P, -c R, --block_name B) and call these
// commands, which work on the design database of the project's "db/" folder:
//
//   export_database <project> <revision> ?<partition>?
//       writes the latest snapshot (or only the partition's netlist) in the
//       stored form beside the project: "<revision>_design.khd" or
//       "<revision>_partition_<name>.khd", with their "_p<k>.cdb" archives;
//       result: the path of the .khd file
//   import_database <project> <revision> ?<partition>?
//       reads such a file back (strictly, as a snapshot is read) and commits
//       it as a new snapshot: the whole design, or the partition's netlist in
//       place of the latest snapshot's; result: the new snapshot's number
//   convert_database <project> <revision>
//       writes the latest snapshot again as a new snapshot in the current
//       stored form; result: its number
//   write_database_info <project> <revision>
//       writes the database-information file "db/<revision>.db_info" that
//       is_database_compatible reads; result: its path
//   run_project
//       the project and the revision of the command line, as a two-element
//       list (empty texts when not given)
//   check_netlist_for_import_database_internal <revision> <project>
//       reads the latest snapshot of the project and checks every partition's
//       netlist (sanity_check); result 1, or an error naming what is wrong
//
// A project is named as on the command line ("dir/top" or "top"); the
// revision "" is the project's name. The top partition is "|", also called
// "root_partition". A command that commits holds the database lock
// (KHD_DATABASE_LOCK) around its load and commit. Every failure is a Tcl
// error naming the project and the reason; nothing is written then.
//
// The commands are created in ::velmora::design_db_flow (and, where free, in
// the global namespace) when the database_manager package loads (`load {} Dbm`).
#pragma once

#include <tcl.h>

// Sets up the flow commands in the Tcl layer's interpreter.
int katm_flow_register_tcl();

int katm_flow_export_database(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int katm_flow_import_database(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int katm_flow_convert_database(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int katm_flow_write_database_info(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int katm_flow_run_project(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int katm_flow_check_netlist_for_import_database_internal(ClientData client_data, Tcl_Interp* interp, int argc,
                                                         char const** argv);
