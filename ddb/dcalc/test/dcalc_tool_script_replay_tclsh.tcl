# A tool script whose commands fail fails its dcalc_tool -script call
# (TCL_ERROR), naming how many of its lines failed and the first by its line,
# its command and its errors. The README's worked timing flow runs first, in
# this fresh interpreter, and its replay log is then replayed by fresh
# interpreters: in a copy of the session's folder it runs to its end; in a
# copy without the side file corners.txt, which the replay reads by its name
# from the current folder, it fails naming the line of -create_corner.
#   tclsh8.6 dcalc_tool_script_replay_tclsh.tcl <build dir> <data dir>
# The run works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]

# A replay in a fresh interpreter: -replay <build dir> <log> <folder>. It
# writes the code and the result of dcalc_tool -script into result.txt.
if {[lindex $argv 0] eq "-replay"} {
    lassign $argv - build log folder
    cd $folder
    set env(DD_DDB_DATA_DIR) [file normalize ddb]
    set env(DD_DEBUG_DDB_DATA_DIR) [file normalize ddb_debug]
    dcalc_rows_child $build result.txt {dcalc_tool -script $log}
}

dcalc_rows_start dcalc_tool_script_replay_tclsh

dcalc_rows_readme_flow
set log [file join $dir readme example.do]

# The code and result of the log replayed in a copy of the session's folder
# without the files `missing`.
proc replay {name missing} {
    set folder [file join $::dir $name]
    file copy [file join $::dir readme] $folder
    foreach file $missing { file delete [file join $folder $file] }
    exec -ignorestderr [info nameofexecutable] [info script] -replay $::build $::log $folder >/dev/null
    set f [open [file join $folder result.txt]]
    set result [read $f]
    close $f
    return $result
}
# The line of the log that holds `command`.
proc log_line {command} {
    set f [open $::log]
    set lines [split [read $f] \n]
    close $f
    return [expr {[lsearch -exact $lines $command] + 1}]
}

lassign [replay whole {}] code message
if {$code != 0} { failed "the replay in the session's folder" $message } else { incr passed }

lassign [replay without_corners {corners.txt}] code message
set line [log_line "-create_corner corners.txt"]
if {$code != 1 || $line == 0 || ![string match \
        "*script $log failed: * of its lines failed, the first at line $line: -create_corner corners.txt\n*Cannot read corners.txt*" \
        $message]} {
    failed "the replay without corners.txt" "code $code, line $line: $message"
} else {
    incr passed
}

# A script of this interpreter: a failed command and a line that is no command.
set script [write s.do "-create_timing_manager Jadeon\n-create_timing_db\n-create_corner nope.txt\n-get_built_corners\n&a-b-c\n"]
set rows {
    {"a script whose commands fail" {} {dcalc_tool -script $script}
     "*script $script failed: 2 of its lines failed, the first at line 3: -create_corner nope.txt\n*Cannot read nope.txt*"
     {}}
}
dcalc_rows_run $rows

dcalc_rows_finish "dcalc_tool script replay"
