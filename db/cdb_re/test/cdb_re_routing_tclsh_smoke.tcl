# A plain tclsh loads the routing library by its path and runs a query of the
# routing package, in either order with the Tcl layer's package Atcl:
#   tclsh8.6 cdb_re_routing_tclsh_smoke.tcl <libplatform_tcl.so> <librouting_netlist.so> ?layer_first|package_first?
# package_first: the routing library is loaded before Atcl; its initialiser
# makes the interpreter the layer's current one, and loading Atcl afterwards
# changes nothing.

if {[llength $argv] ni {2 3}} {
    puts stderr "usage: tclsh8.6 cdb_re_routing_tclsh_smoke.tcl <libplatform_tcl.so> <librouting_netlist.so> ?layer_first|package_first?"
    exit 1
}
lassign $argv layer routing order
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
    load_or_fail $routing Cdb_re_routing
} else {
    load_or_fail $routing Cdb_re_routing
    load_or_fail $layer Atcl
}
check "Atcl provided" [package present Atcl] 1.0
check "package version" [package present ::velmora::cdb_re_routing] 1.0
# Tcl knows the package from its library only: loaded after Atcl, while the
# layer loads dynamically, it was not recorded; loaded before, the layer's
# declaration finds it loaded already.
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
puts "routing tclsh smoke test passed ($order)"
exit 0
