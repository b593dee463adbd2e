# Stand-in project script for the plug-in's tests: the board-file imports.
# Each procedure records its name and arguments in ::mdb_test_calls, with
# whether the backup named by ::mdb_test_backup existed when it ran, and
# answers ::mdb_test_answer ("error" raises an error instead).
if {![info exists ::mdb_test_calls]} { set ::mdb_test_calls {} }
if {![info exists ::mdb_test_answer]} { set ::mdb_test_answer "" }
if {![info exists ::mdb_test_backup]} { set ::mdb_test_backup "" }
incr ::mdb_test_sourced_eda

proc mdb_test_call {name arguments} {
    lappend ::mdb_test_calls [list $name $arguments [file exists $::mdb_test_backup]]
    if {$::mdb_test_answer eq "error"} { error "scripted failure" }
    return $::mdb_test_answer
}
proc import_assignments_from_synplicity_sdc_file {args} { mdb_test_call sdc $args }
proc import_assignments_from_fx_file {args} { mdb_test_call fx $args }
proc import_assignments_from_orcad_exp_file {args} { mdb_test_call exp $args }
