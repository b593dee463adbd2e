# What the delay-calculation tests in a plain tclsh8.6 share. A test sources
# it first and names its arguments:
#   source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_test.tcl]
#   dcalc_tclsh_start dcalc_tool_smoke {layer dcalc}
#   check "type" [dcalc_tool -type] TOP
#   dcalc_tclsh_finish "dcalc_tool smoke: ok"
# dcalc_tclsh_start checks the arguments (each is made a global of its name,
# normalised: layer = libplatform_tcl.so, dcalc = libdelay_calc.so, fixtures =
# the fixture folder, data = the shared data folder, readme = README.md,
# build = the build folder), makes a temporary folder of its own and works in
# it (the global `dir`, with the folders ddb and ddb_debug that the
# data-folder settings name), and loads the Tcl layer and the
# delay-calculation package. Every failed check is counted in
# `failures` and reported on stderr; dcalc_tclsh_finish removes the folder
# and ends the run, 1 when a check failed.

proc dcalc_tclsh_start {name parameters} {
    global argv
    set shown [dict create layer <libplatform_tcl.so> dcalc <libdelay_calc.so> fixtures {<fixture dir>} \
                   data {<data dir>} readme <README.md> build {<build dir>}]
    if {[llength $argv] != [llength $parameters]} {
        puts stderr "usage: tclsh8.6 $name.tcl [join [lmap p $parameters {dict get $shown $p}]]"
        exit 1
    }
    foreach parameter $parameters value $argv {
        uplevel #0 [list set $parameter [file normalize $value]]
    }
    set ::failures 0
    set ::dir [exec mktemp -d /tmp/${name}_XXXXXX]
    cd $::dir
    file mkdir ddb ddb_debug
    set ::env(DD_DDB_DATA_DIR) [file join $::dir ddb]
    set ::env(DD_DEBUG_DDB_DATA_DIR) [file join $::dir ddb_debug]
    if {[catch {load $::layer Atcl; load $::dcalc Dcalc} message]} {
        puts stderr "FAILED: load: $message"
        exit 1
    }
}

proc check {what got expected} {
    if {$got ne $expected} {
        puts stderr "FAILED: $what: got {$got}, expected {$expected}"
        incr ::failures
    }
}

proc dcalc_tclsh_finish {passed} {
    cd /
    file delete -force $::dir
    if {$::failures != 0} {
        puts stderr "$::failures check(s) failed"
        exit 1
    }
    puts $passed
}

# Runs the README's worked timing flow (its "dcalc example" block) in this
# interpreter, in a folder of its own under `dir`, with the arguments `build`
# and `data`, and checks that it prints the README's "dcalc example output".
proc dcalc_tclsh_readme_flow {readme_file build data} {
    set f [open $readme_file]
    set text [read $f]
    close $f
    set blocks {}
    foreach name {"dcalc example" "dcalc example output"} {
        set first [string first "<!-- $name: begin -->" $text]
        set last [string first "<!-- $name: end -->" $text]
        if {$first < 0 || $last < $first} { error "README.md holds no \"$name\" block" }
        set lines [split [string trim [string range $text $first $last-1] \n] \n]
        lappend blocks [join [lrange $lines 2 end-1] \n]
    }
    lassign $blocks example expected
    set ::dcalc_printed {}
    rename ::puts ::dcalc_real_puts
    proc ::puts {args} {
        if {[llength $args] == 1} { lappend ::dcalc_printed [lindex $args 0] }
        ::dcalc_real_puts {*}$args
    }
    file mkdir [file join $::dir readme]
    cd [file join $::dir readme]
    set ::argv [list $build $data]
    set code [catch {uplevel #0 $example} message]
    cd $::dir
    rename ::puts {}
    rename ::dcalc_real_puts ::puts
    if {$code != 0} {
        puts stderr "FAILED: the README's flow: $message"
        incr ::failures
    }
    check "the README's arcs" [join $::dcalc_printed \n] $expected
}
