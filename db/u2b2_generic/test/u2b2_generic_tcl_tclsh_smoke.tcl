# A plain tclsh loads the generic-translator package by its library's path,
# in either order with the Tcl layer's package Atcl, and stores a JSON map
# as an archive:
#   tclsh8.6 u2b2_generic_tcl_tclsh_smoke.tcl <libplatform_tcl.so> <libconfig_translate_tcl.so> ?layer_first|package_first?

if {[llength $argv] ni {2 3}} {
    puts stderr "usage: tclsh8.6 u2b2_generic_tcl_tclsh_smoke.tcl <libplatform_tcl.so> <libconfig_translate_tcl.so> ?layer_first|package_first?"
    exit 1
}
lassign $argv layer generic order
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
    load_or_fail $generic U2b2_generic
} else {
    load_or_fail $generic U2b2_generic
    load_or_fail $layer Atcl
}
check "package version" [package require ::velmora::u2b2_generic] 1.0

# A scratch folder of this run, removed at the end.
set dir [file join [file normalize [expr {[info exists ::env(TMPDIR)] ? $::env(TMPDIR) : "/tmp"}]] \
    "u2b2_generic_tclsh_smoke_[pid]_$order"]
file mkdir $dir
set json [file join $dir pad.json]
set f [open $json w]
puts $f {{"bcm_name": "Pad_Block", "atom_type": "io_obuf", "atom_basic_type": "io_pad",
  "parameters": [{"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "y", "type": "x", "value": "v"},
                  "bcm": {"block": "a/b", "name": "Mode", "value": "On", "type": "enum"}}],
  "ports": [], "unused": [], "blocks_to_solve": []}}
close $f

check "read without output" [read_ip_info_file -ip_info_file $json] ""
check "nothing written" [lsort [glob -nocomplain -tails -directory $dir *]] pad.json
check "read with output" [::velmora::u2b2_generic::read_ip_info_file -ip_info_file $json \
    -output_ddb_file [file join $dir pad_atom2bcm_map]] ""
check "archive written" [file isfile [file join $dir pad_atom2bcm_map.ddb]] 1
set code [catch {read_ip_info_file -ip_info_file [file join $dir missing.json]} message]
check "a missing file" $code 1
check "its text names it" [string match "*missing.json*" $message] 1

file delete -force $dir
if {$failures > 0} { exit 1 }
puts "generic-translator tclsh smoke test passed ($order)"
exit 0
