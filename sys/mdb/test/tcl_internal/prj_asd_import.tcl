# Stand-in project script for the plug-in's tests: the Corvenil import
# (see prj_eda_board_import.tcl, sourced first, for the recording).
incr ::mdb_test_sourced_asd
proc import_assignments_from_corvenil {args} { mdb_test_call corvenil $args }
