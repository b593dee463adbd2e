# A plain tclsh loads the configuration-core package by its library's path,
# in either order with the Tcl layer's package Atcl, then the
# generic-translator package beside it, and runs the core's commands without
# a translation core instance:
#   tclsh8.6 u2b2_core_tcl_tclsh_smoke.tcl <libplatform_tcl.so> <libconfig_core_tcl.so> <libconfig_translate_tcl.so> ?layer_first|package_first?

if {[llength $argv] ni {3 4}} {
    puts stderr "usage: tclsh8.6 u2b2_core_tcl_tclsh_smoke.tcl <libplatform_tcl.so> <libconfig_core_tcl.so> <libconfig_translate_tcl.so> ?layer_first|package_first?"
    exit 1
}
lassign $argv layer core generic order
if {$order eq ""} { set order layer_first }
set failures 0
proc check {what got expected} {
    if {$got ne $expected} {
        puts stderr "FAILED: $what: got {$got}, expected {$expected}"
        incr ::failures
    }
}
proc load_or_fail {file prefix} {
    if {[catch {load $file $prefix} message]} {
        puts stderr "FAILED: load $file $prefix: $message"
        exit 1
    }
}

if {$order eq "layer_first"} {
    load_or_fail $layer Atcl
    load_or_fail $core U2b2_core
} else {
    load_or_fail $core U2b2_core
    load_or_fail $layer Atcl
}
load_or_fail $generic U2b2_generic
check "package version" [package require ::velmora::u2b2_core] 1.0
check "the generic package beside it" [package require ::velmora::u2b2_generic] 1.0

foreach {command text} {
    u2b2_get_modules_list {Call u2b2_initialize first.}
    {u2b2_disable_module -name IO_P2C} {Call u2b2_initialize first.}
    u2b2_run_prototype {Load netlists first}
} {
    set code [catch $command message]
    check "$command without an instance" $code 1
    check "$command: its text" $message $text
}
check "u2b2_initialize" [u2b2_initialize] 1
check "u2b2_uninitialize" [::velmora::u2b2_core::u2b2_uninitialize] 1
check "u2b2_uninitialize without an instance" [u2b2_uninitialize] 1

if {$failures > 0} { exit 1 }
puts "configuration-core tclsh smoke test passed ($order)"
exit 0
