# design_db_tool --import_design: reads <revision>_design.khd beside the
# project (written by --export_design) and commits it as the design's new
# snapshot.
source [file join [file dirname [info script]] katm_flow_args.tcl]
set katm_args [katm_flow_args $argv {project revision}]
set katm_snapshot [::velmora::design_db_flow::import_database [dict get $katm_args project] [dict get $katm_args revision]]
puts "Imported the design as snapshot $katm_snapshot"
