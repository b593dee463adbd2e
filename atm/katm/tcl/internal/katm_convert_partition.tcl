# design_db_tool --convert_partition: writes the latest snapshot of the
# project's design again, in the stored form of this version, as a new
# snapshot.
source [file join [file dirname [info script]] katm_flow_args.tcl]
set katm_args [katm_flow_args $argv {project revision}]
if {[dict get $katm_args project] eq ""} {
    error "no project: name it before the option: design_db_tool <project> --convert_partition"
}
set katm_snapshot [::velmora::design_db_flow::convert_database [dict get $katm_args project] [dict get $katm_args revision]]
puts "Converted the design database as snapshot $katm_snapshot"
