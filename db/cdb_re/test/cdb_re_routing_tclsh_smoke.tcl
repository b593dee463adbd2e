# A plain tclsh loads the Tcl layer as the package Atcl, then the routing
# library by its path, and runs a query of the routing package.
#   tclsh8.6 cdb_re_routing_tclsh_smoke.tcl <libplatform_tcl.so> <librouting_netlist.so>

if {[llength $argv] != 2} {
    puts stderr "usage: tclsh8.6 cdb_re_routing_tclsh_smoke.tcl <libplatform_tcl.so> <librouting_netlist.so>"
    exit 1
}
lassign $argv layer routing
set failures 0
proc check {what got expected} {
    if {$got ne $expected} {
        puts stderr "FAILED: $what: got {$got}, expected {$expected}"
        incr ::failures
    }
}

if {[catch {load $layer Atcl} message]} {
    puts stderr "FAILED: load $layer Atcl: $message"
    exit 1
}
if {[catch {load $routing Cdb_re_routing} message]} {
    puts stderr "FAILED: load $routing Cdb_re_routing: $message"
    exit 1
}
check "package version" [package present ::velmora::cdb_re_routing] 1.0
# Loaded while the layer loads dynamically: no static package was declared.
set static 0
foreach entry [info loaded] {
    lassign $entry file prefix
    if {$file eq "" && $prefix eq "Cdb_re_routing"} { set static 1 }
}
check "no static package" $static 0

set code [catch {get_routing_sources} message]
check "query before initialisation" $code 1
check "its text" $message \
    "ERROR: initialize_routing_modifications has not been called yet or it has already been finalized"
set code [catch {::velmora::cdb_re_routing::get_routing_fanin -n x} message]
check "qualified query" $code 1

if {$failures > 0} { exit 1 }
puts "routing tclsh smoke test passed"
exit 0
