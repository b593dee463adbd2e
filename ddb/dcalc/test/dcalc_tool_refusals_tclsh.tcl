# Commands that would report success for nothing fail instead, in one plain
# tclsh8.6 with `catch`: saving or installing a model whose link_design
# failed or never ran, and a timing database naming it; read_lib of a file
# that holds no library; and a netlist of a corner or block the installed
# timing database lacks, whose error names the corners it holds. Each row's
# call must fail (TCL_ERROR) with its text, and the interpreter answers the
# next call.
#   tclsh8.6 dcalc_tool_refusals_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them (a program's script mode), else from the build folder. The run
# works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_tool_refusals_tclsh
set corners [write corners.txt "SYN_J300 C6 1000MV 85 top default A two\n"]
set empty [write empty.lib ""]

# The two-cell model built and installed with a timing database of one
# corner (once), and a new manager `r` that loads the corner given.
proc reader {args} {
    if {![file exists [file join $::dir ddb ddb_jadeon_timing_corner_db.ddb]]} {
        builder verilog
        dcalc_tool $::b-read_parasitics $::spef
        dcalc_tool $::b-link_design top
        dcalc_tool $::m-install_model two
        dcalc_tool $::m-create_timing_db
        dcalc_tool -create_corner $::corners
        dcalc_tool $::m-install_timing_db
    }
    set ::r [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $::r-load_corner {*}$args
}
# The archives of model two saved or installed so far.
proc archives {} {
    return [glob -nocomplain [file join $::dir two*.ddb] [file join $::dir ddb *two*]]
}

set held "the timing database holds SYN_J300 C6 1000MV 85 top 8 A"
# Rows: what, the objects to start from (a script), the call that must fail,
# the pattern of its error, and the texts the error must name.
set rows {
    {"save_model before link_design" {builder verilog} {dcalc_tool $m-save_model two}
     "*model two holds nothing*" {link_design save_model}}
    {"install_model before link_design" {builder verilog} {dcalc_tool $m-install_model two}
     "*model two holds nothing*" {link_design install_model}}
    {"install_model after a failed link_design" {builder verilog; catch {dcalc_tool $b-link_design nope}}
     {dcalc_tool $m-install_model two} "*model two holds nothing*" {link_design}}
    {"install_model of a builder that read nothing" {builder settings} {dcalc_tool $m-install_model two no_common}
     "*model two holds nothing*" {link_design}}
    {"install_timing_db naming a model never built"
     {builder verilog; dcalc_tool $m-create_timing_db; dcalc_tool -create_corner $corners}
     {dcalc_tool $m-install_timing_db} "*model two holds nothing*" {link_design install_timing_db}}
    {"read_lib of an empty file" {builder settings} {dcalc_tool $b-read_lib $empty}
     "*Cannot read $empty: the file holds no library*" {}}
    {"read_lib of a SPEF file" {builder settings} {dcalc_tool $b-read_lib $spef}
     "*Cannot read $spef: the file holds no library*" {}}
}
dcalc_rows_run $rows
# The refused models left no archive.
if {[archives] ne ""} { failed "models of nothing" "archives written: [archives]" }

# A timing database of one corner; rows of the corners and blocks it lacks.
set rows {
    {"a speed grade the timing database lacks" {reader SYN_J300 C5 1000MV 85 A}
     {dcalc_tool $r-create_netlist top}
     "*No BCM timing corners found for top (version: 8): load_corner chose SYN_J300 C5 1000MV 85 A (C5 names no speed grade); $held*"
     {}}
    {"a temperature the timing database lacks" {reader SYN_J300 C6 1000MV n40 A}
     {dcalc_tool $r-create_netlist top}
     "*No BCM timing corners found for top (version: 8): load_corner chose SYN_J300 C6 1000MV n40 A; $held*" {}}
    {"a device the timing database lacks" {reader SYN_J301 C6 1000MV 85 A}
     {dcalc_tool $r-create_netlist top} "*No BCM timing corners found for top (version: 8): *; $held*" {}}
    {"a block the timing database lacks" {reader SYN_J300 C6 1000MV 85 A}
     {dcalc_tool $r-create_netlist nope}
     "*No BCM timing corners found for nope (version: 8): load_corner chose SYN_J300 C6 1000MV 85 A; $held*" {}}
}

dcalc_rows_run $rows

# A builder refused so saves its model once link_design has built it.
if {[catch {
    builder verilog
    catch {dcalc_tool $m-save_model two}
    dcalc_tool $b-read_parasitics $spef
    dcalc_tool $b-link_design top
    dcalc_tool $m-save_model two
} message] || ![file exists two.ddb]} {
    failed "save_model after link_design" $message
} else {
    incr passed
}

dcalc_rows_finish "dcalc_tool refusals"
