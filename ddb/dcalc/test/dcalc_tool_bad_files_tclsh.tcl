# Bad files given to dcalc_tool in a plain tclsh: a folder, a FIFO, /dev/zero
# and a missing file as a tool script, a Tcl file, a timing-database text and
# a corner summary file, then a Tcl file that runs itself. Each call fails with the
# read error naming the file, and the interpreter answers the next call.
#   tclsh8.6 dcalc_tool_bad_files_tclsh.tcl <libplatform_tcl.so> <libdelay_calc.so>
# The run works in a temporary folder of its own, with the replay log off.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_test.tcl]
dcalc_tclsh_start dcalc_tool_bad_files_tclsh {layer dcalc}

dcalc_tool -set_replay_log ""

file mkdir folder
exec mkfifo fifo
set mgr [dcalc_tool -create_timing_manager Jadeon]
set tdb [dcalc_tool $mgr-create_timing_db]
foreach {what path why} [list \
        "a folder" folder "it is a directory, not a regular file" \
        "a FIFO" fifo "it is not a regular file" \
        "/dev/zero" /dev/zero "it is not a regular file" \
        "a missing file" missing.txt "No such file or directory"] {
    foreach command [list -script -tcl_file $tdb-load_from_txt $tdb-create_corner] {
        set code [catch {dcalc_tool $command $path} m]
        check "$what, $command: fails" $code 1
        set error "Cannot read $path: can't open file: $path: $why"
        check "$what, $command: names the file" [expr {[string first $error $m] >= 0}] 1
        check "$what, $command: next call" [dcalc_tool &0-type] TOP
    }
}
check "no corner was made" [dcalc_tool $tdb-get_built_corners] ""

# A file that is no script (a library's text) holds no command word: -script
# fails naming its first line rather than run it as an empty script.
set f [open library.lib w]
puts $f "library (two) \{\n  time_unit : \"1ns\" ;\n\}"
close $f
set code [catch {dcalc_tool -script library.lib} m]
check "a library as a script: fails" $code 1
check "a library as a script: names its first line" [string match "*script library.lib failed: 3 of its lines\
    failed, the first at line 1: \"library (two) \{\" follows no command word*" $m] 1
check "a library as a script: next call" [dcalc_tool &0-type] TOP

# A Tcl file that runs itself stops at the nesting limit; the call that
# started it fails with the refusal (each nested file reports its error on
# stderr as it ends).
set f [open self.tcl w]
puts $f "dcalc_tool -tcl_file self.tcl"
close $f
set code [catch {dcalc_tool -tcl_file self.tcl} m]
check "self-running Tcl file: fails" $code 1
check "self-running Tcl file: the refusal" \
    [expr {[string first "Cannot run script self.tcl: scripts are already nested 64 deep" $m] >= 0}] 1
check "after the nesting: next call" [dcalc_tool &0-type] TOP

dcalc_tclsh_finish "dcalc_tool bad files: ok"
