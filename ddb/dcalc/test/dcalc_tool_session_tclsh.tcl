# What ended or stalled a session of the delay-calculation tool, in one
# interpreter: deleting the root object or an object a command under way runs
# on fails naming it (the session goes on, and deleting the current object
# still works); every command that reads a file the user names refuses a
# FIFO without a writer at once, naming it; tool scripts with CRLF line ends
# and tab-indented lines run as written, control bytes in a message are
# shown as \xNN, and a script's failures are counted by line. After each
# row the same interpreter runs the README's worked timing flow to its end.
#   tclsh8.6 dcalc_tool_session_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them (a program's script mode), else from the build folder. The run
# works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_tool_session_tclsh

exec mkfifo fifo fifo.ddb
set fifo [file join $dir fifo]
set crlf [write crlf.do "-echo crlf >crlf.txt\r\n-echo second >>crlf.txt\r\n"]
set tabbed [write tabbed.do "-echo first >tabbed.txt\n\t-echo indented >>tabbed.txt\n  \t-echo both >>tabbed.txt\n"]
set counted [write counted.do "-nope1 -nope2\n-echo fine\n-nope3\n"]

# Rows: what, the objects to start from (a script), the call that must fail,
# the pattern of its error, and the texts the error must name.
set rows {
    {"deleting the root object" {} {dcalc_tool -delete &0}
     "*Error 1: Object &0 (TOP) is not deleted: it is the session's root object*" {}}
    {"deleting the root object by its object word" {builder settings} {dcalc_tool &0-delete &0}
     "*Object &0 (TOP) is not deleted*" {}}
    {"deleting the object a running script runs on" {builder none; write delete.do "-delete $m\n"}
     {dcalc_tool $m-script delete.do}
     "*script delete.do failed: 1 of its lines failed*Object &* (NETLIST_MANAGER) is not deleted: the command\
      -script under way runs on it*" {}}
    {"the object a script did not delete is there" {builder none; write delete.do "-delete $m\n"
                                                    catch {dcalc_tool $m-script delete.do}}
     {succeeds {dcalc_tool $m-type}} "succeeded: NETLIST_MANAGER" {}}
    {"deleting the current object" {builder none} {succeeds {dcalc_tool -delete $b; dcalc_tool -get_objects}}
     "succeeded: *" {}}
    {"CRLF line ends" {} {succeeds {dcalc_tool -script $crlf; slurp crlf.txt}} "succeeded: crlf\nsecond\n" {}}
    {"tab-indented lines" {} {succeeds {dcalc_tool -script $tabbed; slurp tabbed.txt}}
     "succeeded: first\nindented\nboth\n" {}}
    {"a CR typed in a command word" {} {dcalc_tool "-pwd\r"}
     "*unknown command -pwd?x0D: object &* (*) has no command pwd?x0D*" {{command: pwd\x0D had}}}
    {"an escape typed in a command word" {} {dcalc_tool "-p\x1bwd" a}
     "*unknown command -p?x1Bwd*" {{Error: command (p\x1Bwd) returned NULL}}}
    {"failures counted by line" {} {dcalc_tool -script $counted}
     "*script $counted failed: 2 of its lines failed, the first at line 1: -nope1*" {}}
}
# A FIFO without a writer given to every command that reads a file the user
# names: each fails at once, naming it.
foreach {command setup} {
    -cat {} -read_file {} -create_db {} -parse_lib {} -script {} -tcl_file {}
    $b-read_lib {builder settings} $b-read_parasitics {builder lib} $b-read_verilog {builder lib}
    $b-add_observable_ports {builder settings} $b-add_bcm_traits {builder settings}
    $b-load_logical_ports {builder settings} $b-load_derate_report {builder settings}
    $b-load_check_waiver_file {builder settings} $b-load_decoupling_factor_file {builder settings}
    $b-load_spef_droplist {builder settings} $m-load_netlist {builder none} $m-create_timing_db {builder none}
    $m-create_db {builder none} $m-verify_models {builder none}
    $tdb-load_from_txt {builder none; set tdb [dcalc_tool $m-create_timing_db]}
    $tdb-create_corner {builder none; set tdb [dcalc_tool $m-create_timing_db]}
} {
    lappend rows [list "a FIFO to $command" $setup "dcalc_tool $command \$fifo" "*fifo*not a regular file*" {}]
}
foreach command {load_model load_timing_db} {
    lappend rows [list "a FIFO to -$command" {builder none} "dcalc_tool \$m-$command fifo" \
                      "*fifo.ddb*not a regular file*" {}]
}
dcalc_rows_run $rows 1

dcalc_rows_finish "dcalc_tool session faults"
