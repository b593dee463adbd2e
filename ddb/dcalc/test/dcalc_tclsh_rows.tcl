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
# of a row over the two-cell fixture, `netlist` an annotated netlist of it.
# A row is: what, the objects to start from (a script), the call that must
# fail, the pattern of its error and the texts the error must name. The
# scripts run at global level, and the pattern is substituted there, so it
# names the row's files by their variables. A row passes when its call fails
# (TCL_ERROR) with a matching error; after each row the interpreter must
# answer the next call, and with `dcalc_rows_run $rows 1` run the README's
# worked flow to its end. A row whose call must succeed wraps it in
# `succeeds`, which turns its success into the error "succeeded: <result>". `failed` counts a failure, `passed` the rows passed;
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

# The start of a fresh tclsh8.6 that a test runs over a folder it installed
# into: the installed-model folders of `folder` named, `folder` the current
# one, the packages loaded from the build folder `build` and the replay log
# off.
proc dcalc_rows_installed_child {build folder} {
    set ::env(DD_DDB_DATA_DIR) [file join $folder ddb]
    set ::env(DD_DEBUG_DDB_DATA_DIR) [file join $folder ddb_debug]
    cd $folder
    dcalc_rows_child_packages $build
}

# A child's packages, loaded from the build folder `build`, with the replay
# log off.
proc dcalc_rows_child_packages {build} {
    load [file join $build platform tcl libplatform_tcl.so] Atcl
    load [file join $build ddb dcalc libdelay_calc.so] Dcalc
    dcalc_tool -set_replay_log ""
}

# Fresh objects for a row: a manager `m` and a netlist builder `b` of model
# `model` (two by default) with the two-cell fixture's settings, up to the
# step `upto` (none, settings, lib, verilog, linked: the SPEF read and
# link_design done).
proc builder {{upto settings} {model two}} {
    set ::m [dcalc_tool -create_timing_manager Jadeon]
    set ::b [dcalc_tool $::m-create_netlist_builder $model ${model}_common top]
    if {$upto eq "none"} { return }
    dcalc_tool $::b-set_top_module top
    dcalc_tool $::b-set_operating_condition tt
    if {$upto eq "settings"} { return }
    dcalc_tool $::b-read_lib $::lib
    if {$upto eq "lib"} { return }
    dcalc_tool $::b-read_verilog $::verilog
    if {$upto eq "verilog"} { return }
    dcalc_tool $::b-read_parasitics $::spef
    dcalc_tool $::b-link_design top
}

# The body of a child run of a test in a fresh interpreter: loads the
# packages from the build folder `build`, turns the replay log off, runs
# `script` at global level and writes its code and result as a list into
# the file `result`; then ends the process.
proc dcalc_rows_child {build result script} {
    dcalc_rows_child_packages $build
    set code [catch {uplevel #0 $script} message]
    set f [open $result w]
    puts $f [list $code $message]
    close $f
    exit 0
}

# The command words of a plain tclsh8.6 for a child run (this interpreter's
# program when it is one, as a program's script mode is not), empty when
# there is none. A sanitizer-built program's script mode has the sanitizer
# runtime linked in; the plain interpreter then loads it and the C++ runtime
# first (as the sanitizer build's tclsh tests do), or the instrumented
# libraries it loads stop it.
proc dcalc_rows_tclsh {} {
    if {[string match tclsh* [file tail [info nameofexecutable]]]} { return [list [info nameofexecutable]] }
    set tclsh [lindex [auto_execok tclsh8.6] 0]
    if {$tclsh eq ""} { return {} }
    set preload {}
    if {![info exists ::env(LD_PRELOAD)] && ![catch {open /proc/self/maps} maps]} {
        set text [read $maps]
        close $maps
        foreach runtime {{libasan\.so} {libstdc\+\+\.so}} {
            if {[regexp "\\s(/\\S*/${runtime}\\S*)\n" $text -> path]} { lappend preload $path }
        }
        if {[llength $preload] != 2} { set preload {} }
    }
    if {$preload eq ""} { return [list $tclsh] }
    return [list env LD_PRELOAD=[join $preload :] ASAN_OPTIONS=abort_on_error=1:detect_leaks=0 $tclsh]
}

# The two-cell model built and installed with a timing database of one
# corner (once), then a manager `r` with that corner loaded and its netlist `n`.
proc netlist {} {
    if {![info exists ::installed]} {
        builder verilog
        dcalc_tool $::b-read_parasitics $::spef
        dcalc_tool $::b-link_design top
        dcalc_tool $::m-install_model two
        dcalc_tool $::m-create_timing_db
        dcalc_tool -create_corner [write corners.txt "SYN_J300 C6 1000MV 85 top default A two\n"]
        dcalc_tool $::m-install_timing_db
        set ::installed 1
    }
    set ::r [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $::r-load_corner SYN_J300 C6 1000MV 85 A
    set ::n [dcalc_tool $::r-create_netlist top]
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

# The script run at global level; its success as the error "succeeded:
# <result>", its failure as the result "failed: <error>" (so that a row
# expecting "succeeded: *" fails on it).
proc succeeds {script} {
    if {[catch {uplevel #0 $script} result]} { return "failed: $result" }
    error "succeeded: $result"
}

proc dcalc_rows_run {rows {flow 0}} {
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
        if {$flow} {
            set before $::failures
            dcalc_tclsh_readme_flow [file join $::here .. .. .. README.md]
            if {$::failures != $before} { failed $what "the README's flow after the row failed" }
        }
    }
}

# The flows of the tables that edit a library, in the run's folder: the
# two-cell fixture with its SPEF, the sky130 block the README builds (4
# instances) and a buffer of asap7_small_ff, whose cells have current
# tables. `original(two|sky130|asap7)` holds each library's text and
# `flows` each flow's top module, operating condition, netlist and SPEF
# ("" for none).
proc dcalc_rows_library_flows {} {
    exec [file join $::build bench/bench_vfx] --write_block=$::dir --size=4
    write buf.v "module top (a, y);\n  input a;\n  output y;\n  BUFx2_ASAP7_75t_R u1 (.A(a), .Y(y));\nendmodule\n"
    set ::original(two) [slurp $::lib]
    set ::original(sky130) [slurp $::data/liberty/sky130hd_tt.lib.gz]
    set ::original(asap7) [slurp $::data/liberty/asap7_small_ff.lib.gz]
    set ::flows [dict create two [list top tt $::verilog $::spef] \
                     sky130 [list block tt_025C_1v80 [file join $::dir block.v] [file join $::dir block.spef]] \
                     asap7 [list top PVT_0P77V_0C [file join $::dir buf.v] ""]]
}

# A new manager and netlist builder of top module `top` that have read, as
# a user types it, the library, the netlist and the SPEF ("" for none) of a
# flow under operating condition `op`; the builder.
proc dcalc_rows_read {top op liberty netlist parasitics} {
    set b [dcalc_tool [dcalc_tool -create_timing_manager Jadeon]-create_netlist_builder $top ${top}_common $top]
    dcalc_tool $b-set_top_module $top
    dcalc_tool $b-set_operating_condition $op
    dcalc_tool $b-read_lib $liberty
    dcalc_tool $b-read_verilog $netlist
    if {$parasitics ne ""} { dcalc_tool $b-read_parasitics $parasitics }
    return $b
}

# Whether the output `out` of a build in a tclsh of its own says that
# link_design succeeded and holds `warning` once (the count of `marker`, a
# regular expression, is 1), or no warning at all ("": `marker` not found);
# `passed` or `failed` counts the row `what`.
proc dcalc_rows_build_warns {what out marker warning} {
    set count [regexp -all -- $marker $out]
    set ok [expr {[string match "*link_design: 0 *" $out] && $count == ($warning eq "" ? 0 : 1)}]
    if {$warning ne "" && [string first $warning $out] < 0} { set ok 0 }
    if {!$ok} {
        failed $what "printed {$out}, expected link_design to succeed with [expr {$warning eq "" ? "no warning" :
                                                                                   "the warning {$warning} once"}]"
    } else {
        incr ::passed
    }
}

# The two-cell fixture's library or SPEF (`kind`: lib or spef) with each
# pair of `map` replaced once, written as `name.<kind>` in the run's folder;
# its path. Each key must be in the file. The fixture's text is read once,
# into `original(<kind>)`.
proc dcalc_rows_edited {kind name map} {
    if {![info exists ::original($kind)]} { set ::original($kind) [slurp [set ::$kind]] }
    set text $::original($kind)
    foreach {from to} $map {
        set at [string first $from $text]
        if {$at < 0} { error "$name: no \"$from\" in the $kind" }
        set text [string replace $text $at [expr {$at + [string length $from] - 1}] $to]
    }
    return [write $name.$kind $text]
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
