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
    dcalc_tclsh_folder $name
    if {[catch {load $::layer Atcl; load $::dcalc Dcalc} message]} {
        puts stderr "FAILED: load: $message"
        exit 1
    }
}

# A temporary folder of the run's own (the global `dir`) to work in, with the
# installed-model folders ddb and ddb_debug that the data-folder settings name.
proc dcalc_tclsh_folder {name} {
    set ::dir [exec mktemp -d /tmp/${name}_XXXXXX]
    cd $::dir
    file mkdir ddb ddb_debug
    set ::env(DD_DDB_DATA_DIR) [file join $::dir ddb]
    set ::env(DD_DEBUG_DDB_DATA_DIR) [file join $::dir ddb_debug]
}

# The text of file `path`, gzip-decompressed when its name ends in .gz.
proc slurp {path} {
    set f [open [expr {[string match *.gz $path] ? "|gzip -dc [list $path]" : $path}]]
    set text [read $f]
    close $f
    return $text
}

proc check {what got expected} {
    if {$got ne $expected} {
        puts stderr "FAILED: $what: got {$got}, expected {$expected}"
        incr ::failures
    }
}

# The start of a reader's refusal of `file` at `line` (0: a fault of no
# line, said without one), before ": <reason>".
proc read_failed_text {file line} {
    return [expr {$line == 0 ? "Cannot read $file" : "Cannot read $file at line $line"}]
}

# The README's worked timing flow ("dcalc example" block of `readme`) in this
# interpreter, in a folder of its own under `dir`, given the globals `build`
# and `data`: it must run to its end and print the README's arcs. `edits`, a
# string map list, changes the flow's text first (a step taken out of order).
proc dcalc_tclsh_readme_flow {readme {edits {}}} {
    set f [open $readme]
    set text [read $f]
    close $f
    if {$edits ne ""} {
        set example [dcalc_tclsh_readme_block $text "dcalc example"]
        set edited [string map $edits $example]
        if {$edited eq $example} { error "the edits {$edits} change nothing of the README's flow" }
        set text [string map [list $example $edited] $text]
    }
    set ::dcalc_tclsh_printed {}
    rename ::puts ::dcalc_real_puts
    proc ::puts {args} {
        if {[llength $args] == 1} { lappend ::dcalc_tclsh_printed [lindex $args 0] }
        dcalc_real_puts {*}$args
    }
    file mkdir [file join $::dir readme]
    cd [file join $::dir readme]
    set ::argv [list $::build $::data]
    if {[catch {uplevel #0 [dcalc_tclsh_readme_block $text "dcalc example"]} message]} {
        dcalc_real_puts stderr "FAILED: the README's flow: $message"
        incr ::failures
    }
    cd $::dir
    rename ::puts {}
    rename ::dcalc_real_puts ::puts
    check "the README's arcs" [join $::dcalc_tclsh_printed \n] [dcalc_tclsh_readme_block $text "dcalc example output"]
}

# The code of README block `name` (between its markers, without the fence).
proc dcalc_tclsh_readme_block {text name} {
    set first [string first "<!-- $name: begin -->" $text]
    set last [string first "<!-- $name: end -->" $text]
    if {$first < 0 || $last < $first} { error "README.md holds no \"$name\" block" }
    set lines [split [string trim [string range $text $first $last-1] \n] \n]
    return [join [lrange $lines 2 end-1] \n]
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
