# What the tables of a user's mistakes through dcalc_tool in a plain tclsh8.6
# share. A test sources it and gets the build and data folders as arguments:
#   source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
#   dcalc_rows_start dcalc_tool_order_tclsh
#   dcalc_rows_run $rows
#   dcalc_rows_readme_flow
#   dcalc_rows_finish "dcalc_tool order and side files"
# dcalc_rows_start checks the arguments (the globals `build` and `data`),
# names the two-cell fixture of this folder (`lib`, `verilog`, `spef`; `here`
# is the folder), loads the packages itself (by `package require` where the
# interpreter has them, a program's script mode, else from the build folder)
# and works in a temporary folder of its own (`dir`, with the folders ddb and
# ddb_debug that the data-folder settings name). `builder` makes the objects
# of a row over the two-cell fixture.
# A row is: what, the objects to start from (a script), the call that must
# fail, the pattern of its error and the texts the error must name. The
# scripts run at global level, and the pattern is substituted there, so it
# names the row's files by their variables. A row passes when its call fails
# (TCL_ERROR) with a matching error; after each row the interpreter must
# answer the next call. `failed` counts a failure, `passed` the rows passed;
# dcalc_rows_finish removes the folder, prints "<label>: N passed, M failed"
# and ends the run, 1 when anything failed.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_test.tcl]

proc dcalc_rows_start {name} {
    global argv
    if {[llength $argv] != 2} {
        puts stderr "usage: tclsh8.6 $name.tcl <build dir> <data dir>"
        exit 1
    }
    lassign [lmap a $argv {file normalize $a}] ::build ::data
    set ::here [file dirname [file normalize [info script]]]
    set ::lib [file join $::here dcalc_tool_two_cell.lib]
    set ::verilog [file join $::here dcalc_tool_two_cell.v]
    set ::spef [file join $::here dcalc_tool_two_cell.spef]
    if {[info commands dcalc_tool] eq "" && [catch {package require ::velmora::dcalc}]} {
        if {[catch {
            load [file join $::build platform tcl libplatform_tcl.so] Atcl
            load [file join $::build ddb dcalc libdelay_calc.so] Dcalc
        } message]} {
            puts stderr "FAILED: load: $message"
            exit 1
        }
    }
    set ::failures 0
    set ::passed 0
    dcalc_tclsh_folder $name
}

# Fresh objects for a row: a manager `m` and a netlist builder `b` of model
# `two` with the two-cell fixture's settings, up to the step `upto` (none,
# settings, lib, verilog).
proc builder {{upto settings}} {
    set ::m [dcalc_tool -create_timing_manager Jadeon]
    set ::b [dcalc_tool $::m-create_netlist_builder two two_common top]
    if {$upto eq "none"} { return }
    dcalc_tool $::b-set_top_module top
    dcalc_tool $::b-set_operating_condition tt
    if {$upto eq "settings"} { return }
    dcalc_tool $::b-read_lib $::lib
    if {$upto eq "lib"} { return }
    dcalc_tool $::b-read_verilog $::verilog
}

proc failed {what text} {
    puts stderr "FAILED: $what: $text"
    incr ::failures
}

# Writes `text` to the file `name` of the run's folder; its path.
proc write {name text} {
    set f [open $name w]
    puts -nonewline $f $text
    close $f
    return [file join $::dir $name]
}

proc dcalc_rows_run {rows} {
    foreach row $rows {
        lassign $row what setup call pattern names
        set pattern [uplevel #0 [list subst $pattern]]
        if {[catch {uplevel #0 $setup} message]} {
            failed "$what: setting up" $message
            continue
        }
        set code [catch {uplevel #0 $call} message]
        set ok [expr {$code == 1 && [string match $pattern $message]}]
        foreach name $names {
            if {[string first $name $message] < 0} { set ok 0 }
        }
        if {!$ok} {
            failed $what "code $code: {$message}, expected {$pattern} naming {$names}"
        } else {
            incr ::passed
        }
        # The interpreter answers the next call.
        if {[catch {dcalc_tool -type} type]} { failed "$what: the next call" $type }
    }
}

# The README's worked timing flow in this interpreter (dcalc_tclsh_readme_flow),
# counted as one row.
proc dcalc_rows_readme_flow {} {
    set before $::failures
    dcalc_tclsh_readme_flow [file join $::here .. .. .. README.md]
    if {$::failures == $before} { incr ::passed }
}

proc dcalc_rows_finish {label} {
    cd /
    file delete -force $::dir
    puts "$label: $::passed passed, $::failures failed"
    if {$::failures != 0} { exit 1 }
}
