# The unit lines and values of a SPEF file as a user writes them, in one
# plain tclsh: each row edits the two-cell fixture's SPEF (string map) and
# either builds nets equal to those of the fixture written in its own units
# (the dump_nets of both builds compared: a bare unit word is the base unit,
# `*C_UNIT 1 F` a farad, and a unit's number may be an integer, a fraction
# or an exponent), or fails read_parasitics naming the edited file, the line
# and the reason (a value other than 0 also when its unit line is missing). With every row done in the same interpreter, the README's
# worked timing flow then runs in it to its end and must print the README's
# arcs.
#   tclsh8.6 dcalc_spef_units_tclsh.tcl <build dir> <data dir> <fixture dir> <README.md>
# The script loads the packages from the build folder itself and works in a
# temporary folder of its own.

set here [file dirname [file normalize [info script]]]
source [file join $here dcalc_tclsh_test.tcl]
set layer [file normalize [file join [lindex $argv 0] platform/tcl/libplatform_tcl.so]]
set dcalc [file normalize [file join [lindex $argv 0] ddb/dcalc/libdelay_calc.so]]
dcalc_tclsh_start dcalc_spef_units_tclsh {build data fixtures readme}
dcalc_tool -set_replay_log ""

set f [open [file join $fixtures dcalc_tool_two_cell.spef]]
set original [read $f]
close $f

# The fixture's SPEF with `map` applied, written as `name`; its path. Each
# key of the map must be in the file.
proc edited {name map} {
    foreach {from to} $map {
        if {[string first $from $::original] < 0} { error "$name: no \"$from\" in the SPEF" }
    }
    set f [open $name w]
    puts -nonewline $f [string map $map $::original]
    close $f
    return [file normalize $name]
}

# The fixture's design built with the SPEF `spef`: "" and the text of
# dump_nets, or the command that failed and its error.
proc nets {spef} {
    set m [dcalc_tool -create_timing_manager Jadeon]
    set b [dcalc_tool $m-create_netlist_builder top top_common top]
    dcalc_tool $b-set_top_module top
    dcalc_tool $b-set_operating_condition tt
    dcalc_tool $b-read_lib [file join $::fixtures dcalc_tool_two_cell.lib]
    dcalc_tool $b-read_verilog [file join $::fixtures dcalc_tool_two_cell.v]
    foreach command [list [list read_parasitics $spef] {link_design top} {dump_nets nets.txt}] {
        if {[catch {dcalc_tool $b-[lindex $command 0] {*}[lrange $command 1 end]} result]} {
            return [list [lindex $command 0] $result]
        }
    }
    set f [open nets.txt]
    set text [read $f]
    close $f
    return [list "" $text]
}

set fixture [nets [file join $fixtures dcalc_tool_two_cell.spef]]
check "the fixture builds" [lindex $fixture 0] ""

# The fixture's capacitances written in farads and its resistances in ohms.
set farads {"*D_NET in 0.5" "*D_NET in 0.5e-15" "*D_NET out 0.5" "*D_NET out 5e-16" "*D_NET n1 3" "*D_NET n1 3E-15"
    "1 in 0.5" "1 in 0.5e-15" "1 out 0.5" "1 out 5e-16" "1 n1:1 1" "1 n1:1 1e-15" "2 u2:A 2" "2 u2:A 2e-15"}
set ohms {"u1:A 0.1" "u1:A 100" "out 0.1" "out 100" "u1:Y n1:1 0.5" "u1:Y n1:1 500" "n1:1 u2:A 0.25" "n1:1 u2:A 250"}
set refused "a unit line holds a positive number and"
set prefixed "alone or after one of the prefixes F, P, N, U, M, K, in any letter case"
set not_found "Could not find numerical value and a metric unit in:"
# name, the edit (a string map), and the fixture's nets ("") or the line and
# reason of the refusal.
set rows [list \
    farad [list "*C_UNIT 1 FF" "*C_UNIT 1 F" {*}$farads] "" \
    farad_lower_case [list "*C_UNIT 1 FF" "*C_UNIT 1 f" {*}$farads] "" \
    ohm [list "*R_UNIT 1 KOHM" "*R_UNIT 1 OHM" {*}$ohms] "" \
    exponent_of_farads {"*C_UNIT 1 FF" "*C_UNIT 1e-15 F"} "" \
    exponent_run_into_the_unit {"*C_UNIT 1 FF" "*C_UNIT 1E-15F"} "" \
    fraction_of_picofarads {"*C_UNIT 1 FF" "*C_UNIT 0.001 PF"} "" \
    exponent_of_ohms {"*R_UNIT 1 KOHM" "*R_UNIT 1e+3 OHM"} "" \
    seconds_and_henry {"*T_UNIT 1 NS" "*T_UNIT 1e-9 S" "*L_UNIT 1 HENRY" "*L_UNIT 1 H"} "" \
    resistance_unit_zero {"*R_UNIT 1 KOHM" "*R_UNIT 0 KOHM"} \
        {13 "unit value \"0\" of *R_UNIT is zero: $refused a resistance unit: OHM or KOHM, or OHM $prefixed"} \
    resistance_unit_negative {"*R_UNIT 1 KOHM" "*R_UNIT -1 KOHM"} {13 "unit value \"-1\" of *R_UNIT is negative"} \
    capacitance_unit_negative {"*C_UNIT 1 FF" "*C_UNIT -1 FF"} {12 "unit value \"-1\" of *C_UNIT is negative"} \
    capacitance_unit_underflow {"*C_UNIT 1 FF" "*C_UNIT 1e-60 FF"} {12 "unit value \"1e-60\" of *C_UNIT is out of range"} \
    time_unit_without_unit {"*T_UNIT 1 NS" "*T_UNIT 100"} {11 "$not_found 100: *T_UNIT 100 names no unit: $refused a time unit: NS or PS, or S $prefixed"} \
    exponent_without_unit {"*C_UNIT 1 FF" "*C_UNIT 1e-15"} \
        {12 "$not_found 1e-15: *C_UNIT 1e-15 names no unit: $refused a capacitance unit: PF or FF, or F\
 $prefixed"} \
    unit_without_number {"*R_UNIT 1 KOHM" "*R_UNIT KOHM"} \
        {13 "$not_found KOHM: *R_UNIT KOHM gives no number: $refused a resistance unit: OHM or KOHM, or OHM\
 $prefixed"} \
    two_units {"*T_UNIT 1 NS" "*T_UNIT 1 NS PS"} \
        {11 "*T_UNIT 1 NS PS holds more than a number and a unit: $refused a time unit: NS or PS, or S\
 $prefixed"} \
    negative_resistance {"u1:A 0.1" "u1:A -0.1"} {27 "resistance \"-0.1\" is negative"} \
    negative_capacitance {"1 in 0.5" "1 in -0.5"} {25 "capacitance \"-0.5\" is negative"} \
    no_capacitance_unit {"*C_UNIT 1 FF\n" ""} \
        {19 "total capacitance \"0.5\" has no unit: the file names no *C_UNIT in its header (such as *C_UNIT 1 FF)"} \
    no_resistance_unit {"*R_UNIT 1 KOHM\n" ""} \
        {26 "resistance \"0.1\" has no unit: the file names no *R_UNIT in its header (such as *R_UNIT 1 KOHM)"} \
]
foreach {row map outcome} $rows {
    set spef [edited row_$row.spef $map]
    if {$outcome eq ""} {
        check "row $row" [nets $spef] $fixture
    } else {
        lassign $outcome line reason
        set reason [subst -nocommands $reason]
        check "row $row" [nets $spef] \
            [list read_parasitics "command: read_parasitics had 1 errors\nError 1: Cannot read $spef at line $line: $reason\n"]
    }
    check "row $row: the session goes on" [dcalc_tool -type] NETLIST_BUILDER
}

dcalc_tclsh_readme_flow $readme
dcalc_tclsh_finish "dcalc SPEF units and values in a plain tclsh: ok"
