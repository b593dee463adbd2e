# design_db_tool --export_design: writes the latest snapshot of the project's
# design beside the project as <revision>_design.khd (and its archives), for
# --import_design to read back into a project.
source [file join [file dirname [info script]] katm_flow_args.tcl]
set katm_args [katm_flow_args $argv {project revision}]
set katm_file [::velmora::design_db_flow::export_database [dict get $katm_args project] [dict get $katm_args revision]]
puts "Exported the design to $katm_file"
