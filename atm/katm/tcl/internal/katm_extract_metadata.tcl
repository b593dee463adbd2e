# design_db_tool --extract_metadata: writes the database-information file
# db/<revision>.db_info of the project's design (which version of the
# database format wrote it; is_database_compatible reads it).
source [file join [file dirname [info script]] katm_flow_args.tcl]
katm_flow_args $argv {}
lassign [::velmora::design_db_flow::run_project] katm_project katm_revision
if {$katm_project eq ""} {
    error "no project: name it before the option: design_db_tool <project> --extract_metadata"
}
set katm_file [::velmora::design_db_flow::write_database_info $katm_project $katm_revision]
puts "Wrote the database information to $katm_file"
