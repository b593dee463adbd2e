# What the table tests of a user's dcalc_tool calls in one plain tclsh8.6
# share (dcalc_tool_order_tclsh.tcl, dcalc_tool_parasitics_tclsh.tcl). A
# test sets the globals `build`, `data`, `readme` (README.md) and `dir` (its
# temporary folder), sources this file, and counts in `passed` and
# `failures`:
#   source [file join $here dcalc_tool_rows.tcl]
#   dcalc_tool_failing_rows $rows
#   dcalc_tool_readme_flow

set passed 0
set failures 0

proc dcalc_tool_rows_folder {name} {
    set ::dir [exec mktemp -d /tmp/${name}_XXXXXX]
    cd $::dir
    file mkdir ddb ddb_debug
    set ::env(DD_DDB_DATA_DIR) [file join $::dir ddb]
    set ::env(DD_DEBUG_DDB_DATA_DIR) [file join $::dir ddb_debug]
}

# Writes `text` to the file `name` of the folder; its path.
proc write {name text} {
    set f [open $name w]
    puts -nonewline $f $text
    close $f
    return [file join $::dir $name]
}

proc failed {what text} {
    puts stderr "FAILED: $what: $text"
    incr ::failures
}

# Rows of calls that must fail, each {what setup call pattern names}: the
# script that makes the objects to start from, the call, the pattern its
# error must match (substituted at the global level, so that it names the
# row's files by their variables) and texts the error must hold. After each
# row the interpreter must answer the next call.
proc dcalc_tool_failing_rows {rows} {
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
        if {[catch {dcalc_tool -type} type]} { failed "$what: the next call" $type }
    }
}

# The lines of the README's fenced block between the marks of `name`.
proc readme_block {text name} {
    set begin "<!-- $name: begin -->"
    set end "<!-- $name: end -->"
    set first [string first $begin $text]
    set last [string first $end $text]
    if {$first < 0 || $last < $first} { error "README.md holds no \"$name\" block" }
    set lines [split [string trim [string range $text [expr {$first + [string length $begin]}] \
                                       [expr {$last - 1}]] \n] \n]
    return [lrange $lines 1 end-1]
}

# The README's worked timing flow, as it stands there, in this interpreter:
# a folder of its own, the packages already loaded, what it puts collected
# and compared with the README's arcs.
proc dcalc_tool_readme_flow {} {
    if {[catch {
        set f [open $::readme]
        set text [read $f]
        close $f
        set example [lsearch -all -inline -not -regexp [readme_block $text "dcalc example"] {^load }]
        set expected [join [readme_block $text "dcalc example output"] \n]
        file mkdir [file join $::dir readme]
        cd [file join $::dir readme]
        set ::printed ""
        rename ::puts ::dcalc_tool_rows_puts
        proc ::puts {args} {
            if {[llength $args] == 1} { append ::printed [lindex $args 0] \n; return }
            ::dcalc_tool_rows_puts {*}$args
        }
        set ::argv [list $::build $::data]
        set code [catch {uplevel #0 [join $example \n]} message]
        rename ::puts {}
        rename ::dcalc_tool_rows_puts ::puts
        if {$code != 0} { error "the README flow: $message" }
        if {[string first $expected $::printed] < 0} {
            error "the README flow printed {$::printed}, expected {$expected}"
        }
    } message]} {
        failed "README flow" $message
    } else {
        incr ::passed
    }
}
