# The number words of the delay-calculation tool's commands, in one
# interpreter: a load, slew or transition is a number within the bounds and
# not negative, in the unit its command names (get_edge_delays' transition
# in seconds); a count, index, depth or net id is a whole number in range;
# anything else fails its call saying what is taken, and a refused call
# leaves the file it names as it was. set_input_slew wants its four slews,
# and an element of a collection picked twice is answered both times. A
# SPEF value at the bound is saved and installed, a net whose derived values
# lie beyond it fails link_design, and a corner whose model is not installed
# is refused by install_timing_db and named by load_corner. After each row
# the same interpreter runs the README's worked timing flow to its end.
#   tclsh8.6 dcalc_tool_number_words_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them (a program's script mode), else from the build folder. The run
# works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_tool_number_words_tclsh

# The two-cell model built and installed with a timing database of one
# corner (each time: the README's flow installs a database of its own), then
# a manager `r` with that corner loaded, its netlist `n`
# with every pin registered, the fan-out arcs `arcs` of top/u1/A and the
# first of them, `arc`.
proc netlist {} {
    builder linked
    dcalc_tool $::m-install_model two
    dcalc_tool $::m-create_timing_db
    dcalc_tool -create_corner [write corners.txt "SYN_J300 C6 1000MV 85 top default A two\n"]
    dcalc_tool $::m-install_timing_db
    set ::r [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $::r-load_corner SYN_J300 C6 1000MV 85 A
    set ::n [dcalc_tool $::r-create_netlist top]
    dcalc_tool $::n-register_all_pins
    set ::arcs [dcalc_tool [dcalc_tool $::n-get_pin top/u1/A]-get_fanout_arcs]
    set ::arc [dcalc_tool $::arcs-index 0]
}

# Runs `script` with the file `name` holding bytes of its own: the script's
# outcome when the file kept them, else a success naming what it did.
proc keeps {name script} {
    set path [write $name "kept bytes\n"]
    set code [catch {uplevel #0 $script} message]
    if {[slurp $path] ne "kept bytes\n"} { return "the call changed $name: $message" }
    return -code $code $message
}

set pf "a number in pF from 0 to 1e9 pF"
set ns "a number in ns from 0 to 1e9 ns"
set s "a number in s from 0 to 1 s (1e9 ns, the most the calculation takes)"
set taken {
    "add_cap_to_output_pin of -1 pF" {dcalc_tool $n-add_cap_to_output_pin top/out -1}
    {Invalid capacitance -1: $pf is needed}
    "add_cap_to_output_pin of -0.0005 pF" {dcalc_tool $n-add_cap_to_output_pin top/out -0.0005}
    {Invalid capacitance -0.0005: $pf is needed}
    "a pin's add_output_capacitance of -1" {dcalc_tool [dcalc_tool $n-get_pin top/u2/X]-add_output_capacitance -1}
    {Invalid capacitance -1: $pf is needed}
    "set_input_slew of four -1" {dcalc_tool $n-set_input_slew top/in -1 -1 -1 -1}
    {Need to provide 4 slews in ns in this order: max rise, min rise, max fall, min fall: each $ns}
    "a pin's set_input_transition_times of -1" {dcalc_tool [dcalc_tool $n-get_pin top/u1/A]-set_input_transition_times -1}
    {Invalid transition time -1: $s is needed}
    "get_edge_delays at a transition of -1e-10 s"
    {dcalc_tool $n-get_edge_delays INV INV_dcalc_all_modes A Y -1e-10 0.01 COMBINATIONAL}
    {Invalid transition time -1e-10 or load 0.01: the transition time is $s, the load $pf}
    "get_edge_delays at a load of -1 pF" {dcalc_tool $n-get_edge_delays INV INV_dcalc_all_modes A Y 1e-10 -1 COMBINATIONAL}
    {Invalid transition time 1e-10 or load -1: the transition time is $s, the load $pf}
    "get_edge_delays at 2 s, a transition typed in seconds"
    {dcalc_tool $n-get_edge_delays INV INV_dcalc_all_modes A Y 2 0.01 COMBINATIONAL}
    {Invalid transition time 2 or load 0.01: the transition time is $s, the load $pf}
    "an arc's get_delay at a transition of -1 ns" {dcalc_tool $arc-get_delay -1 0}
    {Invalid index values -1 0: index_1 is the transition time, $ns, index_2 the load, $pf}
    "an arc's get_transition at a load of -1 pF" {dcalc_tool $arc-get_transition 0 -1}
    {Invalid index values 0 -1: index_1 is the transition time, $ns, index_2 the load, $pf}
    "set_input_slew of one slew" {dcalc_tool $n-set_input_slew top/in 0.1}
    {argument: min rise slew in ns is not optional\nError 2: argument: max fall slew in ns is not optional\nError 3:\
     argument: min fall slew in ns is not optional}
    "print_all_fanouts_and_fanins to depth abc"
    {keeps kept.txt {dcalc_tool [dcalc_tool $n-get_pin top/u1/A]-print_all_fanouts_and_fanins abc kept.txt}}
    {Invalid depth abc: a whole number is needed, from 0 to 2147483647}
    "print_all_fanouts_and_fanins to depth -1"
    {keeps kept.txt {dcalc_tool [dcalc_tool $n-get_pin top/u1/A]-print_all_fanouts_and_fanins -1 kept.txt}}
    {Invalid depth -1: a whole number is needed, from 0 to 2147483647}
    "annotate_timing iter_count abc" {keeps kept.txt {dcalc_tool $n-annotate_timing kept.txt iter_count abc}}
    {Invalid number "abc" for iter_count: a whole number is needed, from 0 to 1000}
    "annotate_timing iter_count nan" {keeps kept.txt {dcalc_tool $n-annotate_timing kept.txt iter_count nan}}
    {Invalid number "nan" for iter_count: a whole number is needed, from 0 to 1000}
    "annotate_timing iter_count -1" {keeps kept.txt {dcalc_tool $n-annotate_timing kept.txt iter_count -1}}
    {Invalid number "-1" for iter_count: a whole number is needed, from 0 to 1000}
    "annotate_timing iter_count of nothing" {keeps kept.txt {dcalc_tool $n-annotate_timing kept.txt iter_count ""}}
    {Invalid number "" for iter_count: a whole number is needed, from 0 to 1000}
    "annotate_timing show_detailed_timing 1.5"
    {keeps kept.txt {dcalc_tool $n-annotate_timing kept.txt show_detailed_timing 1.5}}
    {Invalid number "1.5" for show_detailed_timing: a whole number is needed, from -2147483648 to 2147483647}
    "a collection's index nan" {dcalc_tool $arcs-index nan}
    {\tobject index: nan is invalid does not exist in collection: a whole number is needed, from 0 to 0\n}
    "a collection's index inf" {dcalc_tool $arcs-index inf}
    {\tobject index: inf is invalid does not exist in collection: a whole number is needed, from 0 to 0\n}
    "a collection's index 0x10" {dcalc_tool $arcs-index 0x10}
    {\tobject index: 0x10 is invalid does not exist in collection: a whole number is needed, from 0 to 0\n}
    "a collection's index of nothing" {dcalc_tool $arcs-index ""}
    {\tobject index:  is invalid does not exist in collection: a whole number is needed, from 0 to 0\n}
}
# Rows: the pattern is substituted when the row runs (naming pf, ns and s).
set rows {}
foreach {what call error} $taken {
    set count [expr {[string match "*Error 3*" $error] ? 3 : 1}]
    lappend rows [list $what {netlist} $call "command: * had $count errors\nError 1: $error\n" {}]
}
foreach {what word} {"dump_net_rc of net abc" abc "dump_net_rc of net -1" -1 "dump_wire_rc of net 1e3" 1e3} {
    set command [expr {[string match dump_wire* $what] ? "dump_wire_rc" : "dump_net_rc"}]
    lappend rows [list $what {builder linked} [list keeps kept.txt "dcalc_tool \$b-$command $word kept.txt"] \
                      "command: $command had 1 errors\nError 1: Invalid net id $word: a whole number is needed,\
                       from 0 to 2147483647\n" {}]
}
# An element picked a second time is answered by its id again.
lappend rows [list "a collection's index 0 twice" {netlist} \
                  {error "picked [dcalc_tool $arcs-index 0] then {[dcalc_tool $arcs-index 0]}"} \
                  "picked &* then {&*}" {}]

# The bounds themselves: a SPEF resistance or capacitance of exactly 1e9
# (kOhm, pF) that the reader takes is saved and installed; resistors in
# series whose pi model comes to more fail link_design naming the net; a
# corner whose model is not installed is refused by install_timing_db and
# named by load_corner, with the command that installs it.
set two_cell [slurp $spef]
set r1e9 [write r1e9.spef [string map {"2 n1:1 u2:A 0.25" "2 n1:1 u2:A 1e9"} $two_cell]]
set c1e9 [write c1e9.spef [string map {"*C_UNIT 1 FF" "*C_UNIT 1 PF" "*D_NET n1 3" "*D_NET n1 1e9" "2 u2:A 2\n" "2 u2:A 1e9\n"} \
                               $two_cell]]
set r2e9 [write r2e9.spef [string map {"1 u1:Y n1:1 0.5" "1 u1:Y n1:1 1e9" "2 n1:1 u2:A 0.25" "2 n1:1 u2:A 1e9"} $two_cell]]
# A manager `m` whose builder `b` has linked the two-cell fixture as model
# `name` (a name no other row installs or loads), with a timing database
# of one corner naming it.
proc linked_as {name} {
    builder linked $name
    dcalc_tool $::m-create_timing_db
    dcalc_tool -create_corner [write corners.txt "SYN_J300 C6 1000MV 85 top default A $name\n"]
}
proc read_spef {file} {
    builder verilog
    dcalc_tool $::b-read_parasitics $file
}
lappend rows {"a SPEF resistance of 1e9 kOhm, saved and installed" {read_spef $r1e9; dcalc_tool $b-link_design top}
    {dcalc_tool $m-save_model two; dcalc_tool $m-install_model two; error "saved and installed"}
    "saved and installed" {}}
lappend rows {"a SPEF capacitance of 1e9 pF, saved and installed" {read_spef $c1e9; dcalc_tool $b-link_design top}
    {dcalc_tool $m-save_model two; dcalc_tool $m-install_model two; error "saved and installed"}
    "saved and installed" {}}
lappend rows {"resistors of 1e9 kOhm in series" {read_spef $r2e9} {dcalc_tool $b-link_design top}
    "command: link_design had 1 errors\nError 1: Cannot read $r2e9*: net top/n1 of the parasitics gives a pi-model\
     resistance of * kOhm, beyond 1e9 kOhm (the delay calculation takes values within 1e9 of 0)\n" {}}
lappend rows {"install_timing_db of a corner whose model is not installed"
    {linked_as never} {dcalc_tool $m-install_timing_db}
    "command: install_timing_db had 1 errors\nError 1: \tCould not install timing database: the corner SYN_J300 C6\
     1000MV 85 top * A names model never, which is not installed (no file *ddb_jadeon_never_model.ddb): install_model never\
     installs it, then install_timing_db installs the database\n" {}}
lappend rows {"load_corner of a corner whose model is not installed"
    {linked_as gone; dcalc_tool $m-install_model gone; dcalc_tool $m-install_timing_db
     file delete [file join $env(DD_DDB_DATA_DIR) ddb_jadeon_gone_model.ddb]; set r [dcalc_tool -create_timing_manager Jadeon]}
    {dcalc_tool $r-load_corner SYN_J300 C6 1000MV 85 A}
    "command: load_corner had 1 errors\nError 1: *ddb_jadeon_gone_model.ddb*: the corner SYN_J300 C6 1000MV 85 top * A names\
     model gone, which is not installed (no file *ddb_jadeon_gone_model.ddb): install_model gone installs it (then\
     install_timing_db)\n" {}}
dcalc_rows_run $rows 1

dcalc_rows_finish "dcalc_tool number words"
