# The debug package in a plain tclsh8.6: the Tcl layer first, then the
# package library; without an open project the environment cannot be set up.
#   tclsh8.6 kdbg_tclsh_smoke.tcl <libplatform_tcl.so> <libcompile_debug.so>
lassign $argv layer library
load $layer Atcl
load $library Asmdbg
set version [package require ::velmora::asmdbg]
if {$version ne "1.0"} { puts "wrong version $version"; exit 1 }
set code [catch {asmdbg_initialize_debug_env} result]
if {$code != 1 || $result ne "ERROR: You must open a project before you can use this command."} {
    puts "unexpected: $code $result"
    exit 1
}
puts "ok"
