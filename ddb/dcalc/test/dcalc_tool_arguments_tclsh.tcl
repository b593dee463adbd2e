# Words a user gives the delay-calculation tool that it would not read, and
# names it cannot take, in one interpreter: a command given more positional
# arguments than it reads (its declared ones and those it reads itself)
# fails its dcalc_tool call, saying what it takes and what was left over; an
# empty top module or operating condition fails at once; an unknown command,
# an unknown method of an object and a malformed command word say what is
# wrong, a pin or instance name the netlist lacks in one line; an error that
# quotes a file's bytes that are not UTF-8 carries them as \xNN escapes. read_verilog still takes several
# files. The same interpreter then runs the README's worked timing flow to
# its end and prints the README's arcs.
#   tclsh8.6 dcalc_tool_arguments_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them (a program's script mode), else from the build folder. The run
# works in a temporary folder of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_tool_arguments_tclsh

file copy $spef second.spef
set spef2 [file join $dir second.spef]
# A Liberty file whose refusal quotes two bytes that are not UTF-8.
set f [open bytes.lib wb]
puts -nonewline $f "library (L) \{ cell (C) \{ pin (A) \{ direction : input ; \} \} \} \xff\xfe \}\n"
close $f
set bytes [file join $dir bytes.lib]

# Rows: what, the objects to start from (a script), the call that must fail,
# the pattern of its error (substituted before the row's objects are made),
# and the texts the error must name.
set rows {
    {"read_lib of two libraries" {builder settings} {dcalc_tool $b-read_lib $lib $lib}
     "*read_lib takes 1 argument (<lib_file>), given 2; left over: $lib*" {}}
    {"read_parasitics of two files" {builder verilog} {dcalc_tool $b-read_parasitics $spef $spef2}
     "*read_parasitics takes 1 argument (<spef_file>), given 2; left over: $spef2*" {}}
    {"set_top_module of two modules" {builder settings} {dcalc_tool $b-set_top_module gcd c17}
     "*set_top_module takes 1 argument (<top_module>), given 2; left over: c17*" {}}
    {"link_design with an extra word" {builder verilog} {dcalc_tool $b-link_design top extra}
     "*link_design takes 1 argument (<top_level_module>), given 2; left over: extra*" {}}
    {"save_model with an extra word" {builder verilog; dcalc_tool $b-link_design top}
     {dcalc_tool $m-save_model two extra} "*save_model takes no_common or nothing after the model name, given extra*"
     {}}
    {"install_model past no_common" {builder verilog; dcalc_tool $b-link_design top}
     {dcalc_tool $m-install_model two no_common extra}
     "*install_model takes at most 2 arguments (<model_name> <no_common>), given 3; left over: extra*" {}}
    {"create_netlist_builder past its mode" {builder settings}
     {dcalc_tool $m-create_netlist_builder t t_common top UNKNOWN create_common_model extra}
     "*create_netlist_builder takes at most 5 arguments (*), given 6; left over: extra*" {}}
    {"an empty top module" {builder settings} {dcalc_tool $b-set_top_module {}}
     "*set_top_module needs a module name: the empty name names no module*" {}}
    {"an empty operating condition" {builder settings} {dcalc_tool $b-set_operating_condition {}}
     "*set_operating_condition needs a name*" {}}
    {"load_corner past its version" {netlist} {dcalc_tool $r-load_corner SYN_J300 C6 1000MV 85 A 8 extra}
     "*load_corner takes at most 6 arguments (*<version>), given 7; left over: extra*" {}}
    {"set_input_slew with five slews" {netlist} {dcalc_tool $n-set_input_slew top/in 0.2 0.1 0.4 0.3 0.5}
     "*set_input_slew takes 5 arguments (<tinfo pin name> <slew in ns> *), given 6; left over: 0.5*" {}}
    {"dump_pins to two files" {netlist} {dcalc_tool $n-dump_pins pins.txt other.txt}
     "*dump_pins takes at most 1 argument (<output_file>), given 2; left over: other.txt*" {}}
    {"annotate_timing to two files" {netlist; dcalc_tool $n-register_all_pins}
     {dcalc_tool $n-annotate_timing arcs.txt more.txt}
     "*Unknown argument \"more.txt\" for annotate_timing: it takes one output file*left over: more.txt*" {}}
    {"a base command with a word" {builder settings} {dcalc_tool $b-type extra}
     "*type takes no arguments, given 1; left over: extra*" {}}
    {"a global command past its words" {builder settings} {dcalc_tool -mv a b c}
     "*mv takes 2 arguments (<source> <destination>), given 3; left over: c*" {}}
    {"a context command past its words" {builder settings} {dcalc_tool -report PARASITICS extra}
     "*report takes at most 1 argument (<tag>), given 2; left over: extra*" {}}
}
dcalc_rows_run $rows

# read_verilog takes every file given.
if {[catch {
    builder settings
    dcalc_tool $b-read_lib $lib
    dcalc_tool $b-read_verilog $verilog [write other.v "module other (a);\n  input a;\nendmodule\n"]
    dcalc_tool $b-read_parasitics $spef
    dcalc_tool $b-link_design top
} message]} {
    failed "read_verilog of two files" $message
} else {
    incr passed
}

# Messages that say what is wrong.
set rows {
    {"an unknown command" {builder settings} {dcalc_tool -nope}
     "*Error 1: unknown command -nope: object &* (NETLIST_BUILDER) has no command nope*-help lists*returned NULL*"
     {}}
    {"an unknown method" {builder settings} {dcalc_tool $m-nope}
     "*Error 1: unknown command &*-nope: object &* (NETLIST_MANAGER) has no command nope*&*-help lists*" {}}
    {"a command word with two hyphens" {} {dcalc_tool &a-b-c}
     "*command word \"&a-b-c\": invalid command call format*an object id holds no \"-\"*no object &a exists*" {}}
    {"an object handle without a command" {builder settings} {dcalc_tool $b}
     "*command word \"&*\": invalid command call format*it names no command*" {}}
    {"a refusal quoting bytes that are not UTF-8" {builder settings} {dcalc_tool $b-read_lib $bytes}
     "*Cannot read $bytes at line 1: *token_buffer=?xFF?xFE*" {{token_buffer=\xFF\xFE}}}
    {"get_pin of a pin of no instance" {netlist} {dcalc_tool $n-get_pin top/u9/a}
     "command: get_pin had 1 errors\nError 1: Port \"top/u9/a\" was not found\n" {}}
    {"get_pin of a pin its instance lacks" {netlist} {dcalc_tool $n-get_pin top/u1/QQ}
     "command: get_pin had 1 errors\nError 1: Port \"top/u1/QQ\" was not found\n" {}}
    {"register_pin of an empty name" {netlist} {dcalc_tool $n-register_pin {}}
     "command: register_pin had 1 errors\nError 1: Port \"\" was not found\n" {}}
    {"get_instance of an instance under no parent" {netlist} {dcalc_tool $n-get_instance top/u9/u1}
     "command: get_instance had 1 errors\nError 1: Instance top/u9/u1 was not found\n" {}}
}
# Numbers typed into the calculation's commands lie within its bounds (1e9
# ns or pF), as those read from files do: each one beyond them, or no
# number, is refused at the command that takes it.
# Each refusal says what the word is taken as: its unit and the range.
set pf "a number in pF from 0 to 1e9 pF"
set ns "a number in ns from 0 to 1e9 ns"
set s "a number in s from 0 to 1 s (1e9 ns, the most the calculation takes)"
foreach {what call taken} {
    "set_input_slew of 1e29 ns" {dcalc_tool $n-set_input_slew top/in 1e29 0.1 0.2 0.1} "each $ns"
    "set_input_slew of nan" {dcalc_tool $n-set_input_slew top/in 0.2 0.1 nan 0.1} "each $ns"
    "add_cap_to_output_pin of 1e29 pF" {dcalc_tool $n-add_cap_to_output_pin top/out 1e29} "$pf is needed"
    "add_output_capacitance of -inf" {dcalc_tool [dcalc_tool $n-get_pin top/u2/X]-add_output_capacitance -inf}
    "$pf is needed"
    "set_input_transition_times of 1e20 s" {dcalc_tool [dcalc_tool $n-get_pin top/u1/A]-set_input_transition_times 1e20}
    "$s is needed"
    "get_edge_delays at a load of 1e29 pF" {dcalc_tool $n-get_edge_delays INV INV_dcalc_all_modes A Y 1e-10 1e29 COMBINATIONAL}
    "the transition time is $s, the load $pf"
} {
    lappend rows [list $what {netlist} $call "command: * had 1 errors\nError 1: *: [subst $taken]\n" {}]
}
dcalc_rows_run $rows

dcalc_rows_readme_flow

dcalc_rows_finish "dcalc_tool arguments and messages"
