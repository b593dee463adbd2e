# Sources the golden Tcl scripts of the script engine in a plain tclsh over
# stand-in procedures of the project package that record their calls, and
# checks that the calls recreate the project's assignments and that nothing
# else runs. Usage: tclsh8.6 mdb_gtf_replay.tcl <golden folder>

set golden [lindex $argv 0]
set failures 0

# A child interpreter with the package's procedures; every other command
# that the script would run is recorded as unknown.
proc replay {script open_project open_name exists} {
    set child [interp create]
    $child eval [list set ::open_project $open_project]
    $child eval [list set ::exists $exists]
    $child eval [list array set ::velmora [list project $open_name]]
    $child eval {
        set ::calls {}
        namespace eval ::velmora::project {
            foreach name {project_open project_new set_assignment export_assignments project_close} {
                proc $name args "lappend ::calls \[linsert \$args 0 $name\]"
            }
            proc is_project_open {} { lappend ::calls is_project_open; return $::open_project }
            proc project_exists {name} { lappend ::calls [list project_exists $name]; return $::exists }
            namespace export *
        }
        package provide ::velmora::project 1.0
        namespace import ::velmora::project::*
        rename puts {}
        proc puts args { lappend ::calls [linsert $args 0 puts] }
        proc unknown args { lappend ::calls [linsert $args 0 UNKNOWN] }
        rename exec {}
    }
    $child eval [list source $script]
    set calls [$child eval {set ::calls}]
    interp delete $child
    return $calls
}

proc check {what got expected} {
    set expected [lrange $expected 0 end]
    if {$got ne $expected} {
        puts "FAIL $what\n  got:      $got\n  expected: $expected"
        incr ::failures
    } else {
        puts "ok   $what"
    }
}

set fixture {
    {set_assignment -name FAMILY Jadeon}
    {set_assignment -name DEVICE SYN_J300_P1}
    {set_assignment -name PROJECT_OUTPUT_DIRECTORY out}
    {set_assignment -name SYNTHESIS_SEED 3}
    {set_assignment -name LIBRARY_SEARCH_PATH /lib}
    {set_assignment -name USER_LIBRARIES /ulib}
    {set_assignment -name ROUTING_BACKANNOTATION_MODE NORMAL}
    {set_assignment -name ROUTING_BACKANNOTATION_FILE top.rba}
    {set_assignment -name LOCATION -to pin_a PIN_1}
    {set_assignment -name LOCATION -to pin_b PIN_2}
    {set_assignment -name SYNTHESIS_SEED -to top|u1 5}
    {set_assignment -name USER_LIBRARIES -to top|u2 /u2}
    {set_assignment -name MY_OWN_VARIABLE 1}
}
set tail {export_assignments project_close}

check "fixture, new project" [replay $golden/gtf_fixture.tcl 0 "" 0] \
    [concat is_project_open {{project_exists top}} {{project_new -revision rev1 top}} $fixture $tail]
check "fixture, existing project" [replay $golden/gtf_fixture.tcl 0 "" 1] \
    [concat is_project_open {{project_exists top}} {{project_open -revision rev1 top}} $fixture $tail]
check "fixture with defaults" [replay $golden/gtf_fixture_defaults.tcl 0 "" 0] \
    [concat is_project_open {{project_exists top}} {{project_new -revision rev1 top}} $fixture \
         {{set_assignment -name SYNTHESIS_SEED -entity sub 1}} $tail]
check "fixture, its project already open" [replay $golden/gtf_fixture.tcl 1 top 0] \
    [concat is_project_open $fixture export_assignments]

set name {we[ird] $p "q" {x} a\b}
check "hostile names, new project" [replay $golden/gtf_hostile.tcl 0 "" 0] \
    [list is_project_open [list project_exists $name] [list project_new -revision $name $name] \
         {set_assignment -name FAMILY Jadeon} export_assignments project_close]
check "hostile names, another project open" [replay $golden/gtf_hostile.tcl 1 other 0] \
    [list is_project_open [list puts "Project $name is not open"]]
check "hostile names, that project open" [replay $golden/gtf_hostile.tcl 1 $name 0] \
    [list is_project_open {set_assignment -name FAMILY Jadeon} export_assignments]

exit [expr {$failures != 0}]
