# A Liberty file the reader refuses, or a value of it that the build cannot
# use, fails that dcalc_tool call in a plain tclsh: TCL_ERROR with the read
# error naming the file (and the line, or the group path), and the
# interpreter answers the next command; a good file then reads and links.
#   tclsh8.6 dcalc_liberty_read_error_tclsh.tcl <libplatform_tcl.so> <libdelay_calc.so> <fixture dir>
# The run works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_test.tcl]
dcalc_tclsh_start dcalc_liberty_read_error_tclsh {layer dcalc fixtures}
# The code and result of one tool command.
proc run {args} {
    set code [catch {dcalc_tool {*}$args} result]
    return [list $code $result]
}
# What a call of `command` that failed with `error` answers.
proc failed {command error} {
    return [list 1 "command: $command had 1 errors\nError 1: $error\n"]
}
proc write {name text} {
    set f [open $name w]
    puts -nonewline $f $text
    close $f
    return [file normalize $name]
}

file mkdir folder.lib

set f [open $fixtures/dcalc_tool_two_cell.lib]
set good [read $f]
close $f
set folder [file normalize folder.lib]
set bad_number [write bad_number.lib [string map {"capacitance : 2 ;" "capacitance : 1e999 ;"} $good]]
set bad_template [write bad_template.lib [string map {"cell_rise (t2x2)" "cell_rise (t_none)"} $good]]

proc builder {name} {
    dcalc_tool -create_timing_manager Jadeon
    dcalc_tool -create_netlist_builder $name ${name}_common top
    dcalc_tool -set_top_module top
    dcalc_tool -set_operating_condition tt
}

# Refused by the reader: the call fails, the session goes on.
builder read
check "folder" [run -read_lib $folder] [failed read_lib \
    "Cannot read $folder: can't open file: $folder: it is a directory, not a regular file"]
check "after the folder" [run -type] {0 NETLIST_BUILDER}
check "number" [run -read_lib $bad_number] [failed read_lib \
    "Cannot read $bad_number at line 29: capacitance value 1e999 is out of the float range"]
check "after the number" [run -type] {0 NETLIST_BUILDER}
check "good file" [lindex [run -read_lib $fixtures/dcalc_tool_two_cell.lib] 0] 0

# Refused by the build: link_design fails, the session goes on.
builder link
check "read" [lindex [run -read_lib $bad_template] 0] 0
check "verilog" [lindex [run -read_verilog $fixtures/dcalc_tool_two_cell.v] 0] 0
check "parasitics" [lindex [run -read_parasitics $fixtures/dcalc_tool_two_cell.spef] 0] 0
check "link" [run -link_design top] [failed link_design \
    "Cannot read $bad_template: unknown 2D table: library: two, delay table type: t_none: in\
 library (two) / cell (INV) / pin (Y) / timing (A) / cell_rise (t_none)"]
check "after the link" [run -type] {0 NETLIST_BUILDER}

dcalc_tclsh_finish "dcalc_liberty_read_error_tclsh: all checks passed"
