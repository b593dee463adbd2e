# What the delay-calculation tool's commands say, in one interpreter: each
# message keeps its first text and then says in words what is wrong (a
# script's exit command, a Liberty file that cannot be opened, a SPEF
# hierarchy line of too few parts, a model name of characters a model name
# cannot hold, a corner summary file without a corner, a missing file given
# to create_db, an object id of nothing given to get_object or -delete, -exit
# given from Tcl, a Tcl file whose command fails, -help of no command,
# dump_net_rc of no net, get_edge_delays without a timing type or of a
# transition the edge lacks, dump_detailed_arc of arcs annotated without
# detail); a tool script that
# starts with a UTF-8 byte-order mark runs as written; -help shows the
# optional words of each command and names no command that does not exist.
# After each row the same interpreter runs the README's worked timing flow to
# its end.
#   tclsh8.6 dcalc_tool_messages_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them (a program's script mode), else from the build folder. The run
# works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_tool_messages_tclsh

set exits [write exits.do "-echo before >exits.txt\n-exit\n-echo after >>exits.txt\n"]
# The mark is the bytes EF BB BF, written as they are.
set f [open marked.do wb]
puts -nonewline $f "\xEF\xBB\xBF-echo marked >marked.txt\n"
close $f
set marked [file join $dir marked.do]
exec ln -s loop.lib [file join $dir loop.lib]
set loop [file join $dir loop.lib]
set empty [write empty.txt ""]
set names_allowed "a model name may hold letters, digits and the characters _ . + - only"

# What -help prints on standard output with a netlist manager current, in a
# tclsh of its own.
proc manager_help {} {
    set f [open help.tcl w]
    puts $f [list load [file join $::build platform tcl libplatform_tcl.so] Atcl]
    puts $f [list load [file join $::build ddb dcalc libdelay_calc.so] Dcalc]
    puts $f "dcalc_tool -set_replay_log {}\ndcalc_tool -create_timing_manager Jadeon\ndcalc_tool -help"
    close $f
    return [exec [info nameofexecutable] help.tcl]
}

set gone [dcalc_tool -create_timing_manager Jadeon]
dcalc_tool -delete $gone
set bad_tcl [write bad.tcl "set x 1\ndcalc_tool -get_object &99\n"]

# Rows over an annotated netlist of the fixture, before the README's flow
# (which installs into folders of its own): a missing timing type, a
# transition the edge lacks, the detailed graph of arcs annotated without.
set netlist_rows {
    {"get_edge_delays without a timing type" {netlist}
     {dcalc_tool $n-get_edge_delays INV INV_dcalc_all_modes A Y 1e-10 0.01}
     "*PLEASE PROVIDE TIMING TYPE AS LAST ARGUMENT: one of COMBINATIONAL, NET_RC, TCO, SETUP_HOLD,\
      RECOVERY_REMOVAL, CLEAR, PRESET, MINIMUM_PERIOD, MIN_PULSE_WIDTH\n" {}}
    {"get_edge_delays of transitions the edge lacks" {netlist}
     {succeeds {dcalc_tool $n-get_edge_delays INV INV_dcalc_all_modes A Y 1e-10 0.01 COMBINATIONAL}}
     "succeeded: none\n?.*e-??\n?.*e-??\nnone\nnone\n?.*e-??\n?.*e-??\nnone" {}}
    {"dump_detailed_arc of arcs annotated without detail"
     {netlist; dcalc_tool $n-register_all_pins; set arcs [dcalc_tool $n-annotate_timing]}
     {dcalc_tool $arcs-dump_detailed_arc [file join $dir arc.dot] top/in top/out COMBINATIONAL}
     "*dump_detailed_arc: the arc top/in->top/out, COMBINATIONAL has no detailed timing graph: annotate_timing keeps\
      one only when given show_detailed_timing 1 (annotate_timing show_detailed_timing 1); $dir/arc.dot is not\
      written\n" {}}
    {"dump_detailed_arc refused writes nothing" {} {succeeds {file exists arc.dot}} "succeeded: 0" {}}
}
dcalc_rows_run $netlist_rows

# Rows: what, the objects to start from (a script), the call that must fail,
# the pattern of its error, and the texts the error must name.
set rows {
    {"create_db of a missing file" {} {dcalc_tool -create_db [file join $dir missing.txt]}
     "*Error 1: \nError: command (create_db) returned NULL\nCould not open file: $dir/missing.txt: No such file or\
      directory\n" {}}
    {"get_object of no object" {} {dcalc_tool -get_object &77}
     "*Error 1: \nError: command (get_object) returned NULL\nObject &77 does not exist in memory. Valid object\
      ids:\n *" {}}
    {"exit given from Tcl" {} {dcalc_tool -exit}
     "*Error 1: \nError: command (exit) returned NULL\nexit ends the tool script or the prompt it is given in (dcalc_tool -script, dcalc_tool -prompt),\
      and the lines after it do not run; given from Tcl there is none to end: Tcl's own exit ends the interpreter\n"
     {}}
    {"a Tcl file whose command fails" {} {dcalc_tool -tcl_file $bad_tcl}
     "*Error 1: \nError: command (tcl_file) returned NULL\nthe Tcl file $bad_tcl failed at its line 2: command:\
      get_object had 1 errors\nError 1: \nError: command (get_object) returned NULL\nObject &99 does not exist in\
      memory*" {}}
    {"-delete of a deleted object" {} {dcalc_tool -delete $gone} "*Error 1: Object $gone does not exist\n" {}}
    {"-help of no command" {} {dcalc_tool -help nosuch}
     "*Error 1: -help nosuch: there is no command nosuch, neither a flow-control or global command nor one of object\
      * (*); -help alone lists these commands, and <object id>-help those of another object (names are exact)\n" {}}
    {"dump_net_rc of no net" {builder verilog; dcalc_tool $b-link_design top}
     {dcalc_tool $b-dump_net_rc 999 [file join $dir rc.dot]}
     "*Error 1: \nError: command (dump_net_rc) returned NULL\ndump_net_rc: 999 names no net of the model (the model's nets are numbered 0 to 2); $dir/rc.dot is\
      not written\n" {}}
    {"an exit command in a script" {} {dcalc_tool -script $exits}
     "*Error 1: \nError: command (script) returned NULL\nscript $exits ended at its exit command -exit on line 2:\
      an exit command ends the script it stands in, and the script's lines after it do not run*" {}}
    {"what ran before a script's exit command" {catch {dcalc_tool -script $exits}} {succeeds {slurp exits.txt}}
     "succeeded: before\n" {}}
    {"a tool script with a byte-order mark" {} {succeeds {dcalc_tool -script $marked; slurp marked.txt}}
     "succeeded: marked\n" {}}
    {"read_lib of a symbolic link to itself" {builder settings} {dcalc_tool $b-read_lib $loop}
     "*Cannot read $loop: can't open file: $loop: Too many levels of symbolic links*" {}}
    {"a spef hierarchy line of two parts" {builder settings} {dcalc_tool $b-load_spef_hierarchy top,blk}
     "*line_parts.size() >= 3: the spef hierarchy line \"top,blk\" needs three comma-separated parts or more:\
      <cell>,<design>,<prefix>*" {}}
    {"a model name with a blank" {builder none} {dcalc_tool $m-create_netlist_builder "my block" c top}
     "*model name \"my block\" holds the character   (a blank): $names_allowed*" {}}
    {"a model name with a brace" {builder none} {dcalc_tool $m-create_netlist_builder "my\{block" c top}
     "*model name \"my\{block\" holds the character \{: $names_allowed*" {}}
    {"a common model name with a brace" {builder none} {dcalc_tool $m-create_netlist_builder two "c\}" top}
     "*model name \"c\}\" holds the character \}: $names_allowed*" {}}
    {"a model name refused is not filed" {builder none; catch {dcalc_tool $m-create_netlist_builder "a b" c top}}
     {succeeds {dcalc_tool $m-get_models}} "succeeded: two" {}}
    {"an empty corner summary file" {builder none; set tdb [dcalc_tool $m-create_timing_db]}
     {dcalc_tool $tdb-create_corner $empty}
     "*Error 1: \nError: command (create_corner) returned NULL\nthe corner summary file $empty names no corner:\
      each of its lines names one in eight words, <device> *<model>*" {}}
    {"-help shows optional words" {} {succeeds manager_help}
     "succeeded: *\t\t-tcl_file <tcl_file> ?<tcl_argument> ...?\n*\t\t-create_netlist <timing_model_name>\
      ?<version>?\n*\t\t-load_corner <device> <speedgrade> <voltage> <temperature> <grade_revision> ?<version>?\n*"
     {}}
    {"-help says the file save_timing_db writes" {} {succeeds manager_help}
     "succeeded: *\t\t-save_timing_db <pdb_file>\n\t\t\tsaves the current timing database to pdb format, in the file\
      <pdb_file>.ddb (the name given and .ddb)\n*" {}}
    {"-help names the commands that exist" {} {succeeds manager_help}
     "succeeded: *-training command to run through some demos (this build has no -training command: README.md\
      holds the worked examples*" {}}
}
dcalc_rows_run $rows 1

dcalc_rows_finish "dcalc_tool messages"
