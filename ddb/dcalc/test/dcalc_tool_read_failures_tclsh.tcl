# In a plain tclsh, a file each reader refuses fails the dcalc_tool call that
# read it (catch sees the read error naming the file) and the interpreter
# answers the next call: stored tree text (create_db), Verilog (read_verilog),
# netlist records (load_netlist) and a side file (load_decoupling_factor_file),
# each given a folder.
#   tclsh8.6 dcalc_tool_read_failures_tclsh.tcl <libplatform_tcl.so> <libdelay_calc.so> <fixture dir>
# The run works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_test.tcl]
dcalc_tclsh_start dcalc_tool_read_failures_tclsh {layer dcalc fixtures}
file mkdir folder
set folder [file join $dir folder]
proc refused {what script} {
    set code [catch {uplevel #0 $script} result]
    set expected "Cannot read $::folder: "
    if {$code != 1 || [string first $expected $result] < 0 ||
        [string first "it is a directory, not a regular file" $result] < 0} {
        puts stderr "FAILED: $what: code $code: $result"
        incr ::failures
    }
    if {[catch {dcalc_tool -type} type] || $type ne "TOP"} {
        puts stderr "FAILED: $what: the next call answers {$type}"
        incr ::failures
    }
}
proc builder {} {
    set m [dcalc_tool -create_timing_manager Jadeon]
    set b [dcalc_tool ${m}-create_netlist_builder lab lab_common la_lab rel_7]
    dcalc_tool ${b}-set_top_module top
    dcalc_tool ${b}-set_operating_condition tt
    dcalc_tool -top
    return $b
}

refused "stored text" {dcalc_tool -create_db $folder}
set b [builder]
dcalc_tool ${b}-read_lib [file join $fixtures dcalc_tool_two_cell.lib]
dcalc_tool -top
refused "Verilog" {dcalc_tool ${b}-read_verilog $folder}
set m [dcalc_tool -create_timing_manager Jadeon]
dcalc_tool ${m}-create_timing_db
dcalc_tool -top
refused "netlist records" {dcalc_tool ${m}-load_netlist $folder}
set b [builder]
refused "side file" {dcalc_tool ${b}-load_decoupling_factor_file $folder}

dcalc_tclsh_finish "read failures: all passed"
