# design_db_tool --export_partition=<partition>: writes the netlist of one
# partition of the latest snapshot beside the project as
# <revision>_partition_<partition>.khd (and its archive), for
# --import_partition to read back.
source [file join [file dirname [info script]] katm_flow_args.tcl]
set katm_args [katm_flow_args $argv {project revision block_name}]
set katm_file [::velmora::design_db_flow::export_database [dict get $katm_args project] \
                   [dict get $katm_args revision] [dict get $katm_args block_name]]
puts "Exported partition [dict get $katm_args block_name] to $katm_file"
