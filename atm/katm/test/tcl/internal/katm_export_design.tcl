# Test stand-in of one of design_db_tool's installation scripts: records which
# script ran and the words it was given, for the test to read back.
lappend ::katm_test_runs [list [file tail [info script]] $argv]
if {[lsearch -exact $argv --fail] >= 0} {
  error "asked to fail"
}
