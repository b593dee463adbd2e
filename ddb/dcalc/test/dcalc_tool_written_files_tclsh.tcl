# Files the delay-calculation tool is told to write, in one interpreter:
# each command that writes a file the user names fails (TCL_ERROR naming the
# file and the system's reason) when the file cannot be written (a missing
# folder, a read-only one, a full disk); a call refused for its words leaves
# an earlier file as it was; a library pin without a capacitance takes the
# library's default for its direction. The same interpreter then runs the
# README's worked timing flow to its end.
#   tclsh8.6 dcalc_tool_written_files_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them (a program's script mode), else from the build folder. The run
# works in a temporary folder of its own.

# -as_nobody <build dir> <data dir>: only the flow and the read-only row,
# in a child run as the user nobody (from a run as root).
set as_nobody [expr {[lindex $argv 0] eq "-as_nobody"}]
if {$as_nobody} { set argv [lrange $argv 1 end] }
source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_tool_written_files_tclsh

# Model `model` of the two-cell design built from library `liberty` with the
# fixture's netlist and SPEF, installed and mapped to the corner by a new
# timing database; a new manager `reader` annotates the corner. Sets the
# linked builder `b`, the timing database object `db`, the netlist `n` (its
# pins registered) and the arcs `a`; returns the sorted arcs.
proc flow {model liberty} {
    set ::m [dcalc_tool -create_timing_manager Jadeon]
    set ::b [dcalc_tool $::m-create_netlist_builder $model ${model}_common top]
    dcalc_tool $::b-set_top_module top
    dcalc_tool $::b-set_operating_condition tt
    dcalc_tool $::b-read_lib $liberty
    dcalc_tool $::b-read_verilog $::verilog
    dcalc_tool $::b-read_parasitics $::spef
    dcalc_tool $::b-link_design top
    dcalc_tool $::m-install_model $model
    write corners.txt "SYN_J300 C6 1000MV 85 top default A $model\n"
    set ::db [dcalc_tool $::m-create_timing_db]
    dcalc_tool -create_corner corners.txt
    dcalc_tool $::m-install_timing_db
    set ::reader [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $::reader-load_corner SYN_J300 C6 1000MV 85 A
    set ::n [dcalc_tool $::reader-create_netlist top]
    dcalc_tool $::n-register_all_pins
    set ::a [dcalc_tool $::n-annotate_timing]
    return [lsort [dcalc_tool $::a-get_arcs]]
}

# A pin without a capacitance takes the library's default for its
# direction: BUF/A with `default_input_pin_cap : 50` gives the arcs of BUF/A
# with `capacitance : 50`, and not those of BUF/A with no capacitance.
set buf_a {pin (A) { direction : input ; capacitance : 3.5 ; rise_capacitance : 3 ; fall_capacitance : 4 ; }}
set text [slurp $lib]
check "the fixture's BUF/A" [expr {[string first $buf_a $text] >= 0}] 1
set bare [string map [list $buf_a {pin (A) { direction : input ; }}] $text]
set explicit [write explicit.lib [string map [list $buf_a {pin (A) { direction : input ; capacitance : 50 ; }}] $text]]
set bare_lib [write bare.lib $bare]
set defaulted [write defaulted.lib [string map {"  nom_process : 1 ;" "  nom_process : 1 ;\n  default_input_pin_cap : 50 ;"} \
                                        $bare]]
set with_default [flow defaulted $defaulted]
check "the default input capacitance gives the explicit one's arcs" $with_default [flow explicit $explicit]
check "the default input capacitance differs from none" [expr {$with_default ne [flow bare $bare_lib]}] 1
# The objects of the last flow serve the rows below.
flow two $lib

set missing [file join $dir missing]
set arcs_file [file join $dir arcs.txt]
# Each command that writes a named file, into a folder that does not exist.
set writers {
    {"dump_pins" {dcalc_tool $n-dump_pins $path}}
    {"dump_top_pins" {dcalc_tool $n-dump_top_pins $path}}
    {"dump_instances" {dcalc_tool $n-dump_instances $path}}
    {"the netlist's dump_nets" {dcalc_tool $n-dump_nets $path}}
    {"annotate_timing" {dcalc_tool $n-annotate_timing $path}}
    {"save_netlist" {dcalc_tool $n-save_netlist $path}}
    {"dump_model_description" {dcalc_tool $n-dump_model_description $path}}
    {"dump_top_instance_dot" {dcalc_tool $n-dump_top_instance_dot $path}}
    {"verify_detailed_arcs" {dcalc_tool $a-verify_detailed_arcs $path}}
    {"the builder's dump_nets" {dcalc_tool $b-dump_nets $path}}
    {"dump_observable_ports" {dcalc_tool $b-dump_observable_ports $path}}
    {"report_annotated_parasitics_pt" {dcalc_tool $b-report_annotated_parasitics_pt $path}}
    {"dump_dot_file" {dcalc_tool $b-dump_dot_file $path}}
    {"dump_net_rc" {dcalc_tool $b-dump_net_rc 0 $path}}
    {"save_to_txt" {dcalc_tool $db-save_to_txt $path}}
    {"find_connectivity" {dcalc_tool $n-find_connectivity top/in top/out $path}}
    {"the instance's dump_dot_file" {dcalc_tool [dcalc_tool $n-get_top_instance]-dump_dot_file $path}}
    {"print_all_fanouts_and_fanins" {dcalc_tool [dcalc_tool $n-get_pin top/in]-print_all_fanouts_and_fanins 3 $path}}
    {"dump_fanout_to_dot" {dcalc_tool [dcalc_tool $n-get_pin top/in]-dump_fanout_to_dot $path}}
    {"dump_detailed_arc" {dcalc_tool [dcalc_tool $n-annotate_timing show_detailed_timing 1]-dump_detailed_arc $path\
                              top/in top/out COMBINATIONAL}}
    {"dump_detailed_critical_arc" {dcalc_tool [dcalc_tool $n-annotate_timing show_detailed_timing 1]-dump_detailed_critical_arc\
                                       $path top/in top/out COMBINATIONAL}}
    {"dump_wire_rc" {dcalc_tool $b-dump_wire_rc 0 $path}}
}
set rows {}
foreach writer $writers {
    lassign $writer what call
    lappend rows [list "$what into a missing folder" [list set path $missing/x.txt] $call \
                      "*Cannot write $missing/x.txt: No such file or directory*" {}]
}
# The commands that say a file they could not write in words of their own,
# and those that write a file per model, named by the suffix.
lappend rows {"dump_to_file into a missing folder" {set l [dcalc_tool -parse_lib $lib]}
    {dcalc_tool $l-dump_to_file $missing/x.txt} "*Failed to dump to $missing/x.txt: No such file or directory*" {}}
lappend rows {"a command's output into a missing folder" {} {dcalc_tool $n-dump_memory >$missing/x.txt}
    "*Could not open file $missing/x.txt for output: No such file or directory*" {}}
lappend rows {"dump_all_union_mode_arcs into a missing folder" {} {dcalc_tool $reader-dump_all_union_mode_arcs /x.txt}
    "*Cannot write two./x.txt: No such file or directory*" {}}
lappend rows {"dump_all_top_instance_dots into a missing folder" {}
    {dcalc_tool $reader-dump_all_top_instance_dots /x.txt} "*Cannot write top./x.txt: No such file or directory*" {}}
# A full disk: the open succeeds, the writes or the close fail.
if {[file writable /dev/full]} {
    lappend rows {"dump_pins on a full disk" {set path /dev/full} {dcalc_tool $n-dump_pins $path}
        "*Cannot write /dev/full: No space left on device*" {}}
    lappend rows {"annotate_timing on a full disk" {set path /dev/full} {dcalc_tool $n-annotate_timing $path}
        "*Cannot write /dev/full: No space left on device*" {}}
} else {
    puts "skipped: the writes to a full disk (/dev/full cannot be written here)"
}
# As root a read-only folder takes files all the same: the row then runs in
# a child as the unprivileged user nobody, where one exists.
set read_only_row [list "dump_pins into a read-only folder" {} {dcalc_tool $n-dump_pins $dir/read_only/x.txt} \
                       "*Cannot write $dir/read_only/x.txt: Permission denied*" {}]
if {$as_nobody || [exec id -u] != 0} {
    file mkdir read_only
    file attributes read_only -permissions 0555
    lappend rows $read_only_row
} elseif {[auto_execok setpriv] eq "" || [catch {exec id -u nobody}] || [dcalc_rows_tclsh] eq ""} {
    puts "skipped: dump_pins into a read-only folder (run as root, and no user nobody, setpriv or tclsh8.6)"
} elseif {[catch {exec -ignorestderr setpriv --reuid=nobody --regid=nogroup --clear-groups \
                      {*}[dcalc_rows_tclsh] $here/dcalc_tool_written_files_tclsh.tcl -as_nobody $build $data} out]} {
    failed "dump_pins into a read-only folder, as nobody" $out
} elseif {![string match "*dcalc_tool written files as nobody: 1 passed, 0 failed*" $out]} {
    failed "dump_pins into a read-only folder, as nobody" $out
} else {
    incr passed
}
if {$as_nobody} {
    dcalc_rows_run [list $read_only_row]
    file attributes read_only -permissions 0755
    dcalc_rows_finish "dcalc_tool written files as nobody"
    exit 0
}
# A call refused for its words opens no file: the earlier arcs (read before
# the refused call) stay.
lappend rows {"annotate_timing with two output files"
    {dcalc_tool $n-annotate_timing $arcs_file; set written [slurp $arcs_file]}
    {dcalc_tool $n-annotate_timing $arcs_file more.txt} "*Unknown argument \"more.txt\" for annotate_timing*" {}}
dcalc_rows_run $rows

check "the arcs file is written" [expr {[string length $written] > 0}] 1
check "the refused call leaves the arcs file" [slurp $arcs_file] $written
check "the refused call writes no second file" [file exists more.txt] 0
check "no file in the missing folder" [file exists $missing] 0
check "dump_wire_rc of a net without wires fails" [catch {dcalc_tool $b-dump_wire_rc 99 none.dot}] 1
check "dump_wire_rc of a net without wires makes no file" [file exists none.dot] 0
if {[file exists read_only]} { file attributes read_only -permissions 0755 }

dcalc_rows_readme_flow
dcalc_rows_finish "dcalc_tool written files"
