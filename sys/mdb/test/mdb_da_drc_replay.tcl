# Runs the design-rule-check entry through its host, then evaluates the
# command it returned in a plain interpreter over stand-in drc::set_property
# and drc::run_checks procedures, and checks that they record exactly the
# values the host's service holds.
# Usage: tclsh8.6 mdb_da_drc_replay.tcl <host> <library folder> <work folder>

lassign $argv host library work
file mkdir $work
set command_file [file join $work drc_command.tcl]
set expected_file [file join $work drc_expected.txt]
set env(QT_QPA_PLATFORM) offscreen
set env(DD_LIBRARY_PATH) $library
if {[catch {exec $host $command_file $expected_file 2>@stderr} output]} {
    puts "FAIL: the host failed: $output"
    exit 1
}
proc read_file {name} {
    set channel [open $name rb]
    fconfigure $channel -encoding utf-8
    set text [read $channel]
    close $channel
    return $text
}
set command [read_file $command_file]
set expected [read_file $expected_file]

set child [interp create]
$child eval {
    set ::calls {}
    namespace eval ::drc {
        proc set_property {-object object -name name -value value} {
            lappend ::calls [list set_property $object $name $value]
        }
        proc run_checks {-folder_path folder -report_panel panel -output_file file -waiver} {
            lappend ::calls [list run_checks $folder $panel $file]
        }
    }
    proc unknown args { lappend ::calls [linsert $args 0 UNKNOWN] }
    rename exec {}
}
if {[catch {$child eval $command} message]} {
    puts "FAIL: the command does not run: $message\n$command"
    exit 1
}
set calls [$child eval {set ::calls}]
interp delete $child

# Numbers compare by value, so that a real that lost digits fails.
proc same {got want} {
    if {[string is double -strict $got] && [string is double -strict $want]} { return [expr {$got == $want}] }
    return [string equal $got $want]
}
set failures 0
if {[llength $calls] != [llength $expected]} {
    puts "FAIL: [llength $calls] calls, [llength $expected] expected"
    incr failures
}
foreach got $calls want $expected {
    set ok [expr {[llength $got] == [llength $want]}]
    foreach g $got w $want { if {![same $g $w]} { set ok 0 } }
    if {!$ok} {
        puts "FAIL: got      [list $got]\n      expected [list $want]"
        incr failures
    }
}
if {$failures} { exit 1 }
puts "PASS: [llength $calls] calls"
