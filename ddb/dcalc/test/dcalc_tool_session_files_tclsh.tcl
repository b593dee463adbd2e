# The files a session of the delay-calculation tool writes and reads beside
# its commands, in one interpreter: the replay log refuses a FIFO nobody
# reads and a missing folder at once (the log in use stays), and every
# argument it writes replays through -script as the same word; a call that
# fails leaves its redirection's file as it was, a write that fails on the
# way (a full disk, a file-size limit) too, while a device is still written
# in place; a builder's side file that does not exist fails its command
# naming the file and the reason. After each row the same interpreter runs
# the README's worked timing flow to its end.
#   tclsh8.6 dcalc_tool_session_files_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them (a program's script mode), else from the build folder. The run
# works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]

# A redirection under a file-size limit, in a child of its own:
# -limited <build dir> <file> <bytes> <mark>. It writes the code and the
# result of an echo of `bytes` bytes redirected with the mark (">" or ">>",
# given as "w" or "a") to `file` into limited.txt.
if {[lindex $argv 0] eq "-limited"} {
    lassign $argv - build file bytes mark
    set redirection [expr {$mark eq "a" ? ">>" : ">"}]$file
    dcalc_rows_child $build limited.txt {dcalc_tool -echo [string repeat x $bytes] $redirection}
}

dcalc_rows_start dcalc_tool_session_files_tclsh

set missing [file join $dir missing]
exec mkfifo fifo
set fifo [file join $dir fifo]
set in_use [file join $dir in_use.do]

# The script run at global level must fail and leave the log `in_use` the
# one in use: its error, or "the log moved" / "succeeded".
proc log_stays {script} {
    dcalc_tool -set_replay_log $::in_use
    set code [catch {uplevel #0 $script} message]
    if {$code == 0} {
        dcalc_tool -set_replay_log $::in_use
        return "succeeded: $message"
    }
    set before [file size $::in_use]
    dcalc_tool -echo still_logged
    if {[file size $::in_use] <= $before} { return "the log moved: $message" }
    error $message
}

# The bytes of file `path` as they are (no line-end translation).
proc raw {path} {
    set f [open $path rb]
    set text [read $f]
    close $f
    return $text
}

# `words` through the replay log and back through -script: an echo of them
# logged to words.do, that log replayed with its echo redirected to out.txt
# (a line of its own continues the call) and logged again to again.do. The
# echo writes each word on a line; the log of the replay holds the same
# line only when the replay took the same words. An error saying what
# differs, else the line.
proc round_trip {words} {
    foreach name {words.do again.do out.txt} { file delete $name }
    dcalc_tool -set_replay_log [file join $::dir words.do]
    dcalc_tool -echo {*}$words
    dcalc_tool -set_replay_log [file join $::dir again.do]
    set logged [raw words.do]
    set f [open replay.do wb]
    puts -nonewline $f "$logged>[file join $::dir out.txt]\n"
    close $f
    if {[catch {dcalc_tool -script replay.do} message]} { error "the replay failed: $message" }
    set echoed [raw out.txt]
    if {$echoed ne "[join $words \n]\n"} { error "the replay echoed {$echoed} from {$logged}" }
    if {[raw again.do] ne $logged} { error "the replay logged {[raw again.do]}, the session {$logged}" }
    return $logged
}

# The script run at global level, given the file kept.txt holding 15 bytes:
# its error when it fails and leaves the file as it was, else what happened.
set kept [file join $dir kept.txt]
proc leaves_kept {script} {
    write kept.txt "fifteen bytes.\n"
    set code [catch {uplevel #0 $script} message]
    set now [slurp $::kept]
    if {$now ne "fifteen bytes.\n"} { return "kept.txt became {$now}: $message" }
    if {$code == 0} { return "succeeded: $message" }
    error $message
}

# The code and result of an echo of `bytes` bytes redirected to kept.txt
# (written anew with mark "w", appended to with "a") in a child shell whose
# files may not grow past 4 blocks (SIGXFSZ ignored, so the write fails with
# EFBIG).
proc limited {bytes mark} {
    exec sh -c {trap '' XFSZ; ulimit -f 4; exec "$0" "$@"} {*}[dcalc_rows_tclsh] [info script] \
        -limited $::build $::kept $bytes $mark
    return [slurp limited.txt]
}

# Rows: what, the objects to start from (a script), the call that must fail,
# the pattern of its error, and the texts the error must name.
set rows {
    {"the replay log on a FIFO nobody reads" {} {log_stays {dcalc_tool -set_replay_log $fifo}}
     "*Cannot write $fifo: *the replay log stays \"$in_use\"*" {}}
    {"the replay log in a missing folder" {} {log_stays {dcalc_tool -set_replay_log $missing/x.do}}
     "*Cannot write $missing/x.do: No such file or directory; the replay log stays \"$in_use\"*" {}}
    {"the replay log on a folder" {} {log_stays {dcalc_tool -set_replay_log $dir}}
     "*Cannot write $dir: *the replay log stays*" {}}
}
# Words that replay as themselves: blanks of every kind, quotes, the comment
# and escape characters, backslashes, braces, the empty word and words that
# read as command words or a redirection.
set words [list "a\tb" "c d" "line\nbreak" "\r" "\v\f" " lead" "trail " {"quoted"} {"} {a""b} {back\slash} \
               {\"} {{brace}} "\{" "\}" {x#y} # ## {#n} {#r} {#.} {#"} {} -5 {&a-b} {&a} {-} {->x}]
foreach word $words {
    lappend rows [list "the word {$word} through the replay log" {} [list succeeds [list round_trip [list $word]]] \
                      "succeeded: *" {}]
}
lappend rows [list "every word at once through the replay log" {} [list succeeds [list round_trip $words]] \
                  "succeeded: *" {}]
lappend rows {"words the script reader splits" {write split.do "-echo \"a b\"\t\"c\"d \"\" e\r\n>split.txt\n"}
    {succeeds {dcalc_tool -script split.do; slurp split.txt}} "succeeded: a b\nc\nd\ne\n" {}}

# Redirections of calls that fail, and writes that fail on the way.
lappend rows {"an unknown command redirected" {builder settings} {leaves_kept {dcalc_tool $b-nosuchcommand >$kept}}
    "*unknown command*nosuchcommand*" {}}
lappend rows {"an unknown command appended" {builder settings} {leaves_kept {dcalc_tool $b-nosuchcommand >>$kept}}
    "*unknown command*nosuchcommand*" {}}
lappend rows {"a word after the redirection" {}
    {leaves_kept {dcalc_tool -type >$kept extra_word}} "*Argument extra_word found after file pipe argument*" {}}
lappend rows {"a missing file's cat redirected" {} {leaves_kept {dcalc_tool -cat $missing/x.txt >$kept}}
    "*$missing/x.txt*" {}}
lappend rows {"a redirection past the file-size limit" {} {leaves_kept {error [lindex [limited 100000 w] 1]}}
    "*Cannot write $kept: File too large*" {}}
lappend rows {"an append past the file-size limit" {} {leaves_kept {error [lindex [limited 100000 a] 1]}}
    "*Cannot write $kept: File too large*" {}}
if {[file writable /dev/full]} {
    lappend rows {"a redirection to a full disk" {} {dcalc_tool -echo x >/dev/full}
        "*Cannot write /dev/full: No space left on device*" {}}
} else {
    puts "skipped: a redirection to a full disk (/dev/full cannot be written here)"
}
lappend rows {"a redirection to a device" {} {succeeds {dcalc_tool -echo x >/dev/null; file type /dev/null}}
    "succeeded: characterSpecial" {}}
lappend rows {"a redirection through a link to a file of its own mode"
    {write target.txt old; file attributes target.txt -permissions 0640; file delete link.txt
        file link -symbolic link.txt target.txt}
    {succeeds {dcalc_tool -echo new >link.txt
        list [file type link.txt] [slurp target.txt] [file attributes target.txt -permissions]}}
    "succeeded: link {new\n} 00640" {}}

# Side files of a builder that do not exist.
foreach command {load_check_waiver_file add_observable_ports add_bcm_traits load_decoupling_factor_file
                 load_logical_ports load_spef_droplist} {
    lappend rows [list "$command of a missing file" {builder settings} \
                      "dcalc_tool \$b-$command \$missing/side.txt" \
                      "*Cannot read $missing/side.txt: No such file or directory*" {}]
}
lappend rows {"load_derate_report of a missing file" {builder settings}
    {dcalc_tool $b-load_derate_report $missing/side.txt}
    "*Derate report file $missing/side.txt cannot be found or read properly: No such file or directory*" {}}
dcalc_rows_run $rows 1

dcalc_rows_finish "dcalc_tool session files"
