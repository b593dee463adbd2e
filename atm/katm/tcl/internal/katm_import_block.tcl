# design_db_tool --import_partition=<partition>: reads the partition file
# written by --export_partition and commits a new snapshot whose partition
# holds the imported netlist.
source [file join [file dirname [info script]] katm_flow_args.tcl]
set katm_args [katm_flow_args $argv {project revision block_name}]
set katm_snapshot [::velmora::design_db_flow::import_database [dict get $katm_args project] \
                       [dict get $katm_args revision] [dict get $katm_args block_name]]
puts "Imported partition [dict get $katm_args block_name] as snapshot $katm_snapshot"
