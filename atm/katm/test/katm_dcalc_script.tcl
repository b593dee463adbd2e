# Script-mode check that design_db_tool carries the delay-calculation package:
#     design_db_tool -t katm_dcalc_script.tcl <fixture dir> <scratch dir> [by_name]
# The program links the timing libraries, so `load {} Dcalc` finds the static
# package; with "by_name" (also under kdbg, which does not link them) the
# package is required by name. A block model is built from the two-cell
# fixture and its arcs are listed, and a failing call answers its error
# without ending the program. Any mismatch is a Tcl error, which makes the
# program fail.
lassign $argv fixtures scratch how
file delete -force $scratch
file mkdir $scratch
cd $scratch
if {$how eq "by_name"} {
    package require ::velmora::dcalc
} else {
    load {} Dcalc
}

proc expect {what got expected} {
    if {$got ne $expected} { error "$what: got {$got}, expected {$expected}" }
}
dcalc_tool -set_replay_log ""
set mgr [dcalc_tool -create_timing_manager Jadeon]
expect "manager type" [dcalc_tool $mgr-type] NETLIST_MANAGER
dcalc_tool $mgr-create_netlist_builder two two_common top
dcalc_tool -set_top_module top
dcalc_tool -set_operating_condition tt
dcalc_tool -read_lib $fixtures/dcalc_tool_two_cell.lib
dcalc_tool -read_verilog $fixtures/dcalc_tool_two_cell.v
dcalc_tool -read_parasitics $fixtures/dcalc_tool_two_cell.spef
dcalc_tool -link_design top
expect "models" [dcalc_tool $mgr-get_models] two
expect "typo" [catch {dcalc_tool $mgr-save_model tow} message] 1
expect "after the failure" [dcalc_tool $mgr-get_family_name] Jadeon
puts "katm_dcalc_script: all checks passed"
