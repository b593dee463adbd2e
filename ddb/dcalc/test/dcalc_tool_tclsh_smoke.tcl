# A plain tclsh loads the Tcl layer and the delay-calculation library by their
# paths and drives the tool language through dcalc_tool:
#   tclsh8.6 dcalc_tool_tclsh_smoke.tcl <libplatform_tcl.so> <libdelay_calc.so>
# The run works in a temporary folder of its own (the replay log is written
# to the working directory).

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_test.tcl]
dcalc_tclsh_start dcalc_tool_tclsh_smoke {layer dcalc}

check "package" [package present ::velmora::dcalc] 1.0
check "misc" [catch {package present misc}] 0

check "type" [dcalc_tool -type] TOP
check "qualified" [::velmora::dcalc::dcalc_tool -name] TOP
check "echo" [dcalc_tool -echo {a b} c] "{a b}\nc"
check "usage" [list [catch {dcalc_tool} m] $m] [list 1 "Error: Usage: dcalc_tool <command> <arguments>"]
check "unknown" [list [catch {dcalc_tool -nope} m] $m] \
    [list 1 "command: nope had 1 errors\nError 1: unknown command -nope: object &0 (TOP) has no command nope and\
 it is no global command; -help lists the commands (names are exact)\nError: command (nope) returned NULL\n\n"]

# A tool script: quotes, comments, object command words, chaining.
set f [open s.do w]
puts $f "{_KEY_=top}{u1={inv}}\n{_KEY_=inv}{cell=INV1}\n{design={top}}"
close $f
set f [open run.do w]
puts $f "# a script"
puts $f "-create_db s.do   # a new object, current from here on"
puts $f "-type >type.txt"
puts $f "&0-echo \"x y\" >>type.txt"
close $f
check "script" [list [catch {dcalc_tool -script run.do} m] $m] {0 {}}
check "script object" [dcalc_tool -type] LIBERTY_DB
set f [open type.txt]
check "output file" [read $f] "LIBERTY_DB\nx y\n"
close $f

set f [open dcalc_tool_replay.do]
set log [read $f]
close $f
check "replay log" [lindex [split $log \n] 0] "### dcalc_netlist v1.0 - Date: NA - NA"
check "replay log lines" [lrange [split $log \n] 1 end] \
    [list -type -name "-echo \"a b\" c" -nope "-create_db s.do" -type "&0-echo \"x y\"" -type ""]

dcalc_tclsh_finish "dcalc_tool smoke: ok"
