# Parasitics a user gives in one interpreter: read_parasitics after
# link_design and a SPEF unit the reader does not know each fail their
# dcalc_tool call (catch sees TCL_ERROR with the reason and what it names);
# a SPEF whose nets, pins or ports the netlist lacks builds with one warning
# that counts them and shows the first (a build runs in a tclsh of its own,
# whose output is read: the warning goes to the standard error), and one
# whose names all match, escaped ones included, with none. The same
# interpreter then runs the README's worked timing flow to its end and
# prints the README's arcs.
#   tclsh8.6 dcalc_tool_parasitics_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them, else from the build folder. The run works in a temporary folder
# of its own.

set here [file dirname [file normalize [info script]]]
proc load_packages {build} {
    if {[info commands dcalc_tool] eq "" && [catch {package require ::velmora::dcalc}]} {
        load [file join $build platform tcl libplatform_tcl.so] Atcl
        load [file join $build ddb dcalc libdelay_calc.so] Dcalc
    }
    dcalc_tool -set_replay_log ""
}

# The build of one row: -build <build dir> <verilog> <spef>. It prints what
# the builder prints and, at the end, the result of link_design.
if {[lindex $argv 0] eq "-build"} {
    lassign $argv - build verilog spef
    load_packages $build
    set m [dcalc_tool -create_timing_manager Jadeon]
    set b [dcalc_tool $m-create_netlist_builder two two_common top]
    dcalc_tool $b-set_top_module top
    dcalc_tool $b-set_operating_condition tt
    dcalc_tool $b-read_lib [file join $here dcalc_tool_two_cell.lib]
    dcalc_tool $b-read_verilog $verilog
    dcalc_tool $b-read_parasitics $spef
    puts "link_design: [catch {dcalc_tool $b-link_design top} message] $message"
    exit 0
}

source [file join $here dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_tool_parasitics
dcalc_tool -set_replay_log ""
proc read_file {name} {
    set f [open $name]
    set text [read $f]
    close $f
    return $text
}
# The two-cell fixture's SPEF with `map` applied (string map), as a file.
proc spef_with {name map} { return [write $name [string map $map [read_file $::spef]]] }

set hertz [spef_with hertz.spef {"*T_UNIT 1 NS" "*T_UNIT 1 HZ"}]
set xfarad [spef_with xfarad.spef {"*C_UNIT 1 FF" "*C_UNIT 1 XF"}]
set farad_ohm [spef_with farad_ohm.spef {"*R_UNIT 1 KOHM" "*R_UNIT 1 KF"}]
set seconds_henry [spef_with seconds_henry.spef {"*L_UNIT 1 HENRY" "*L_UNIT 1 PS"}]

# Rows of calls that fail: what, the objects to start from (a script), the
# call that must fail, the pattern of its error, and the texts the error
# must name.
set rows {
    {"read_parasitics after link_design" {builder verilog; dcalc_tool $b-link_design top}
     {dcalc_tool $b-read_parasitics $spef}
     "*read_parasitics comes before link_design*$spef*" {create_netlist_builder}}
    {"a time unit of HZ" {builder verilog} {dcalc_tool $b-read_parasitics $hertz}
     "*Cannot read $hertz at line 11: unknown unit \"HZ\" of ?T_UNIT (a time unit: NS or PS, or S alone or after one of the prefixes F, P, N, U, M, K, in any letter\
 case)*" {}}
    {"a capacitance unit of XF" {builder verilog} {dcalc_tool $b-read_parasitics $xfarad}
     "*Cannot read $xfarad at line 12: unknown unit \"XF\" of ?C_UNIT*" {}}
    {"a resistance unit of KF" {builder verilog} {dcalc_tool $b-read_parasitics $farad_ohm}
     "*Cannot read $farad_ohm at line 13: unknown unit \"KF\" of ?R_UNIT*" {}}
    {"an inductance unit of PS" {builder verilog} {dcalc_tool $b-read_parasitics $seconds_henry}
     "*Cannot read $seconds_henry at line 14: unknown unit \"PS\" of ?L_UNIT*" {}}
}
dcalc_rows_run $rows

# A pin of u2 renamed and a net of a cell the netlist lacks; every name of
# the netlist renamed.
set lacking [spef_with lacking.spef {"u2:X" "u9:X" "*D_NET n1 3" "*D_NET ghost 1\n*CONN\n*I g:A I\n*END\n\n*D_NET n1 3"}]
set foreign [spef_with foreign.spef {u1 x1 u2 x2 "in " "p " "out " "r " n1 m1}]
# Rows of builds: what, the netlist, the SPEF, and the warning the build
# must give once (empty: no warning at all). link_design succeeds in each.
set builds [list \
    [list "names of a SPEF the netlist lacks" $verilog $lacking \
         "Parasitics of $lacking: 3 of the file's names match nothing in the netlist, and their parasitics are not\
          annotated: net ghost, pin u9:X, pin g:A"] \
    [list "a SPEF none of whose nets match" $verilog $foreign \
         "Parasitics of $foreign: 9 of the file's names match nothing in the netlist, and their parasitics are not\
          annotated: none of its 3 nets matches a net of the netlist; net p, net r, net m1, port p, pin x1:A and 4\
          more"] \
    [list "the two-cell fixture" $verilog $spef ""] \
    [list "escaped names" [file join $here dcalc_escaped_names.v] [file join $here dcalc_escaped_names.spef] ""] \
    [list "escaped names in another syntax" [file join $here dcalc_escaped_names.v] \
         [file join $here dcalc_escaped_names_syntax.spef] ""]]
foreach row $builds {
    lassign $row what netlist parasitics warning
    if {[catch {exec [info nameofexecutable] [info script] -build $build $netlist $parasitics 2>@1} out]} {
        failed $what "the build's tclsh failed: $out"
        continue
    }
    dcalc_rows_build_warns $what $out {match nothing in the netlist} $warning
}

dcalc_rows_readme_flow
dcalc_rows_finish "dcalc_tool parasitics"
