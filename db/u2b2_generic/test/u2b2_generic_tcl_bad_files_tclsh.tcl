# read_ip_info_file on bad input in a plain tclsh: every hostile path and
# damaged map fails the command with an error naming the
# file (and the line or the JSON path of the value), nothing is written, and
# the interpreter answers the next command; an output that cannot be written
# (a missing folder, a read-only folder, a folder in its place) fails the
# command and leaves no archive. The pristine map is then stored.
#   tclsh8.6 u2b2_generic_tcl_bad_files_tclsh.tcl <libplatform_tcl.so> <libconfig_translate_tcl.so>

if {[llength $argv] != 2} {
    puts stderr "usage: tclsh8.6 u2b2_generic_tcl_bad_files_tclsh.tcl <libplatform_tcl.so> <libconfig_translate_tcl.so>"
    exit 1
}
lassign $argv layer generic
set failures 0
proc check {what got expected} {
    if {$got ne $expected} {
        puts stderr "FAILED: $what: got {$got}, expected {$expected}"
        incr ::failures
    }
}
foreach {file prefix} [list $layer Atcl $generic U2b2_generic] {
    if {[catch {load $file $prefix} message]} {
        puts stderr "FAILED: load $file $prefix: $message"
        exit 1
    }
}

set dir [file join [file normalize [expr {[info exists ::env(TMPDIR)] ? $::env(TMPDIR) : "/tmp"}]] \
    "u2b2_generic_tcl_bad_files_[pid]"]
file mkdir $dir
proc write_file {name bytes} {
    set path [file join $::dir $name]
    set f [open $path wb]
    puts -nonewline $f $bytes
    close $f
    return $path
}

set map {{"bcm_name": "Pad_Block", "atom_type": "io_obuf", "atom_basic_type": "io_pad",
  "parameters": [
    {"top_level_bcm": "Top", "atom": {"location": "X1Y2", "name": "y", "type": "x", "value": "v"},
     "bcm": {"block": "a/b", "name": "Bits", "value": "0110", "type": "bitvec"}}],
  "ports": [{"top_level_bcm": "Top", "atom": {"location": "L", "direction": "in", "name": "datain", "index": 3},
             "timing": {"name": "t_in", "block": "p/q"}}],
  "unused": [], "blocks_to_solve": []}
}
set good [write_file good.json $map]

# The hostile paths.
file mkdir [file join $dir a_folder]
set fifo [file join $dir a_fifo]
set have_fifo [expr {![catch {exec mkfifo $fifo}]}]
set sparse [write_file sparse.json ""]
set f [open $sparse r+]
chan truncate $f [expr {2 << 30}]
close $f
set random ""
expr {srand(5)}
for {set i 0} {$i < 4096} {incr i} { append random [format %c [expr {int(rand() * 256)}]] }

# Each row: what, the path, a text the error must hold besides the path.
set rows [list \
    "a missing file" [file join $dir missing.json] "does not exist" \
    "a folder" [file join $dir a_folder] "is not a regular file" \
    "/dev/zero" /dev/zero "is not a regular file" \
    "a 2 GiB sparse file" $sparse "(1): expected value" \
    "an empty file" [write_file empty.json ""] "(1): expected value" \
    "a cut file" [write_file cut.json [string range $map 0 150]] "(3): " \
    "no map" [write_file foreign.json {[1, 2]}] ": bcm_name: No such node (bcm_name)" \
    "a flipped byte" [write_file flipped.json [string map [list {"atom": } {"atom" }] $map]] \
        "(3): expected ':'" \
    "random bytes" [write_file random.json $random] "expected value" \
    "a bit vector with a 2" [write_file bits.json [string map {0110 0120} $map]] \
        ": parameters\[0\].bcm.value: Invalid character seen in bit vector '0120'" \
    "an index past 16 bits" [write_file index.json [string map {{"index": 3} {"index": 70000}} $map]] \
        ": ports\[0\].atom.index: '70000' is not an unsigned 16-bit number" \
]
if {$have_fifo} { lappend rows "a FIFO" $fifo "is not a regular file" }

set output [file join $dir out_atom2bcm_map]
foreach {what path expected} $rows {
    set code [catch {read_ip_info_file -ip_info_file $path -output_ddb_file $output} message]
    check "$what: fails" $code 1
    check "$what: names the file ($message)" [expr {[string first $path $message] >= 0}] 1
    check "$what: says why ($message)" [expr {[string first $expected $message] >= 0}] 1
    check "$what: nothing written" [file exists $output.ddb] 0
    check "$what: the next command" [expr {6 * 7}] 42
}

# Outputs that cannot be written fail the command and leave no archive.
set outputs [list "a missing folder" [file join $dir no_such_folder out] \
                 "a folder in its place" [file join $dir taken]]
file mkdir [file join $dir taken.ddb]
set read_only [file join $dir read_only]
file mkdir $read_only
file attributes $read_only -permissions 0555
# A user who may write anywhere (root) writes into the read-only folder too.
if {![file writable $read_only]} { lappend outputs "a read-only folder" [file join $read_only out] }
foreach {what path} $outputs {
    set code [catch {read_ip_info_file -ip_info_file $good -output_ddb_file $path} message]
    check "$what: fails" $code 1
    check "$what: names the output ($message)" [expr {[string first $path.ddb $message] >= 0}] 1
    check "$what: no archive" [file isfile $path.ddb] 0
    check "$what: the next command" [expr {6 * 7}] 42
}
file attributes $read_only -permissions 0755

check "the pristine map" [read_ip_info_file -ip_info_file $good -output_ddb_file $output] ""
check "its archive" [file isfile $output.ddb] 1

file delete -force $dir
if {$failures > 0} { exit 1 }
puts "read_ip_info_file bad-files tclsh test passed"
exit 0
