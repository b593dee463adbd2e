# The README's worked example of the delay calculation, run as written: the
# block between the marks "<!-- dcalc example: begin -->" and
# "<!-- dcalc example: end -->" of README.md is saved as dcalc_example.tcl
# and run by a fresh tclsh in a folder of its own, with the build folder and
# the repository's data folder (data/, which carries the cell library). What it prints must hold the README's output block
# (between the marks of "dcalc example output"), whose delays must be sane,
# and it must leave the files the README names there and nothing elsewhere.
#   tclsh8.6 dcalc_readme_example_tclsh.tcl <libplatform_tcl.so> <libdelay_calc.so> <data dir> <README.md> <build dir>

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_test.tcl]
dcalc_tclsh_start dcalc_readme_example_tclsh {layer dcalc data readme build}

# The lines inside the one fenced block between the marks of `name`.
proc readme_block {text name} {
    set begin "<!-- $name: begin -->"
    set end "<!-- $name: end -->"
    set first [string first $begin $text]
    set last [string first $end $text]
    if {$first < 0 || $last < $first || [string first $begin $text [expr {$first + 1}]] >= 0} {
        error "README.md holds no single \"$name\" block"
    }
    set inside [string range $text [expr {$first + [string length $begin]}] [expr {$last - 1}]]
    set lines [split [string trim $inside \n] \n]
    if {![string match "```*" [lindex $lines 0]] || [lindex $lines end] ne "```"} {
        error "the \"$name\" block of README.md is not one fenced block"
    }
    return [lrange $lines 1 end-1]
}

# Runs the example and checks it; an error on the way is a failed check.
proc run_example {readme build data} {
    set f [open $readme]
    set text [read $f]
    close $f
    set example [readme_block $text "dcalc example"]
    set expected [readme_block $text "dcalc example output"]

    # The shown delays are sane: every arc has some, in picoseconds below 1 ns,
    # and the clock-to-output delays are positive.
    foreach arc $expected {
        lassign [split $arc] src dst type delays
        check "$src $dst $type has delays" [regexp {^([A-Za-z]{2}:-?[0-9]+\.[0-9],?)+$} $delays] 1
        foreach slot [split $delays ,] {
            set ps [lindex [split $slot :] 1]
            check "$src $dst $type $slot below 1 ns" [expr {abs($ps) < 1000}] 1
            if {$type eq "TCO"} { check "$src $dst $slot positive" [expr {$ps > 0}] 1 }
        }
    }
    check "a clock-to-output arc shown" [expr {[llength [lsearch -all $expected "* TCO *"]] > 0}] 1


    file mkdir run
    cd run
    set f [open dcalc_example.tcl w]
    puts $f [join $example \n]
    close $f
    if {[catch {exec [info nameofexecutable] dcalc_example.tcl $build $data 2>@1} printed]} {
        puts stderr "FAILED: the example: $printed"
        incr ::failures
    }
    check "the printed arcs" [expr {[string first [join $expected \n] $printed] >= 0}] 1
    if {[string first [join $expected \n] $printed] < 0} { puts stderr "printed:\n$printed" }
    check "the files of the example" [lsort [glob -nocomplain *]] \
        [list block.ddb block.spef block.v block_common.ddb block_debug.ddb corners.txt dcalc_example.tcl ddb \
             ddb_debug example.do]
    check "installed" [lsort [glob -nocomplain -tails -directory ddb *]] \
        {ddb_jadeon_block_common_model.ddb ddb_jadeon_block_model.ddb ddb_jadeon_timing_corner_db.ddb}
    check "installed debug" [glob -nocomplain -tails -directory ddb_debug *] ddb_jadeon_block_model_debug.ddb
    if {[file exists example.do]} {
        set f [open example.do]
        set log [split [string trim [read $f]] \n]
        close $f
        check "replay log" [list [lindex $log 0] [lindex $log end]] {{### dcalc_netlist v1.0 - Date: NA - NA} &6-get_arcs}
    }
    # Nothing beside the example's own folder: no replay log, no installed model.
    cd $::dir
    check "nothing outside the example's folder" [lsort [glob -nocomplain *]] {ddb ddb_debug run}
    check "nothing installed outside it" [glob -nocomplain ddb/* ddb_debug/*] {}
}
if {[catch {run_example $readme $build $data} message]} {
    puts stderr "FAILED: $message"
    incr failures
}
dcalc_tclsh_finish "dcalc README example: ok"
