# A SPEF file whose contents the build cannot take (or that holds a net's
# lines outside a net, or a net of a form the reader does not read) fails
# read_parasitics or link_design in a plain tclsh, and the interpreter goes
# on: each row edits
# the two-cell fixture's SPEF (one line, matched by a regular expression, or
# nothing), reads it with the fixture's library and netlist (once, or twice),
# and expects the command named to fail with the reason, naming the edited
# file and the line. With every row done in one interpreter, the README's
# worked timing flow then runs in it to its end and must print the README's
# arcs.
#   tclsh8.6 dcalc_spef_contents_tclsh.tcl <build dir> <data dir> <fixture dir> <README.md>
# The script loads the packages from the build folder itself and works in a
# temporary folder of its own.

set here [file dirname [file normalize [info script]]]
source [file join $here dcalc_tclsh_test.tcl]
set layer [file normalize [file join [lindex $argv 0] platform/tcl/libplatform_tcl.so]]
set dcalc [file normalize [file join [lindex $argv 0] ddb/dcalc/libdelay_calc.so]]
dcalc_tclsh_start dcalc_spef_contents_tclsh {build data fixtures readme}
dcalc_tool -set_replay_log ""

set f [open [file join $fixtures dcalc_tool_two_cell.spef]]
set original [read $f]
close $f

# The SPEF with the line matching `from` (a regular expression matching a
# whole line, once; "" for none) replaced by `to`, written as `name`; its
# normalised path.
proc edited {name from to} {
    set text $::original
    if {$from ne "" && [regsub -line -- $from $::original $to text] != 1} {
        error "$name: the edit matches no single line"
    }
    set f [open $name w]
    puts -nonewline $f $text
    close $f
    return [file normalize $name]
}

# One build sequence over the fixture with the SPEF `spef` read `reads`
# times, as a user types it; the command that failed (or "") and its result.
# `hierarchy`, when given, is the load_spef_hierarchy line given first; the
# design is the fixture's (its module named `top`) unless `verilog`, `lib`
# and the operating condition `condition` name another.
proc link {spef reads {hierarchy ""} {top top} {verilog ""} {lib ""} {condition tt}} {
    if {$verilog eq ""} { set verilog [file join $::fixtures dcalc_tool_two_cell.v] }
    if {$lib eq ""} { set lib [file join $::fixtures dcalc_tool_two_cell.lib] }
    dcalc_tool -create_timing_manager Jadeon
    dcalc_tool -create_netlist_builder $top ${top}_common $top
    dcalc_tool -set_top_module $top
    dcalc_tool -set_operating_condition $condition
    dcalc_tool -read_lib $lib
    dcalc_tool -read_verilog $verilog
    if {$hierarchy ne ""} { dcalc_tool -load_spef_hierarchy $hierarchy }
    for {set i 0} {$i < $reads} {incr i} {
        if {[catch {dcalc_tool -read_parasitics $spef} result]} { return [list read_parasitics $result] }
    }
    if {[catch {dcalc_tool -link_design $top} result]} { return [list link_design $result] }
    return [list "" $result]
}

set hint "load_spef_hierarchy \"top,reg1,,\" before read_parasitics reads its nets as those of top; the file is\
 not kept: read_parasitics of the right file comes before link_design"
# name, line edited (from, to), reads, the reason, the command that fails and the line named.
set rows [list \
    design_of_no_module {^\*DESIGN "top"} {*DESIGN "reg1"} 1 \
        "Module reg1 does not exist. Did you add it as a timing module?: the *DESIGN reg1 of this file names no\
 module of the design read: $hint" {link_design 2} \
    no_design {^\*DESIGN "top"} "" 1 \
        "keys.exists(\"cell\") && keys.exists(\"net\") && keys.exists(\"delay_type\"): the net in comes before a\
 *DESIGN line of its own: the header names no design for its nets" {read_parasitics 20} \
    read_twice "" "" 2 \
        "Found duplicate entry in SPEF file: {cell=top}{net=in}{delay_type=max}{net=in}: the net in of design top\
 was read already from [file normalize row_read_twice.spef]: read_parasitics reads each file once" \
        {read_parasitics 20} \
    cap_on_pin_of_other_net {^2 u2:A 2} "2 u2:A 2\n3 u1:A 1" 1 \
        "Attempted to add capacitive node top/u1/A (which belong to net #0) to net top/n1 (#2)" {link_design 0} \
    res_on_pin_of_other_net {^1 in 0.5} "1 u2:A 0.5" 1 \
        "Attempted to add resistor between nodes top/in and top/u1/A (which belong to net #0) to net top/in (#2)" \
        {link_design 0} \
    pins_left_apart {^2 u2:A 2} "2 u1:A 2" 1 \
        "node_set_id == primary_node_set_id: the resistors of net n1 leave its pins top/u1/A and top/u1/Y in\
 networks that no wire joins" {link_design 40} \
    node_of_two_delimiters {^1 out 0.5} "1 u2:X:1 0.5" 1 \
        "Don't know how to handle node name u2:X:1: a node is a net or an instance, ':' and a pin or node" \
        {link_design 0} \
    resistor_to_ground {^2 n1:1 u2:A 0.25} "2 n1:1 GND 0.25" 1 \
        "src != m_ground_node && dst != m_ground_node: the resistor between n1:1 and GND ends on the ground node GND" \
        {link_design 0} \
    design_on_the_spef_line "^\\*SPEF \"IEEE 1481-1998\"\n\\*DESIGN \"top\"" {*SPEF*DESIGN "top"} 1 \
        "keys.exists(\"cell\") && keys.exists(\"net\") && keys.exists(\"delay_type\"): the net in comes before a\
 *DESIGN line of its own: the header names no design for its nets" {read_parasitics 19} \
    node_named_as_a_pin {^2 u2:A 2} "2 top/u1/Y 2" 1 \
        "ENTRY DOES NOT EXIST IN THE PAIR VECTOR: node top/u1/Y of net #2 was given before as no pin" {link_design 0} \
    empty_file "" "" 1 \
        "!m_current_strings.empty(): the file holds no *SPEF header line: it is empty or not a SPEF file" \
        {read_parasitics 0} \
    net_line_deleted_after_ports {^\*D_NET in 0.5} "" 1 \
        "*CONN outside a net: no *D_NET line opens the net it belongs to (a net's *CONN, *CAP, *RES and *END lines\
 follow its *D_NET <net> <total capacitance> line)" {read_parasitics 21} \
    net_line_deleted_after_a_net {^\*D_NET out 0.5} "" 1 \
        "*CONN outside a net: no *D_NET line opens the net it belongs to (a net's *CONN, *CAP, *RES and *END lines\
 follow its *D_NET <net> <total capacitance> line)" {read_parasitics 31} \
    reduced_net {^\*D_NET out 0.5} "*R_NET out 0.5" 1 \
        "*R_NET: this reader reads the detailed nets of *D_NET lines only; the net would be lost (write the file\
 with detailed nets)" {read_parasitics 30} \
    cut_resistance {^1 in u1:A 0.1} "1 in u1:A" 1 \
        "declaration_parameters.size() == 4: a *RES line holds an id, two nodes and a resistance and nothing more" \
        {read_parasitics 27} \
]
foreach {row from to reads reason at} $rows {
    set spef [edited row_$row.spef $from $to]
    if {$row eq "empty_file"} { close [open $spef w] }
    lassign $at command line
    set expected [list $command "command: $command had 1 errors\nError 1: [read_failed_text $spef $line]: $reason\n"]
    check "row $row" [link $spef $reads] $expected
    check "row $row: the session goes on" [dcalc_tool -type] NETLIST_BUILDER
}
# A file refused by its second read keeps what its first read gave: the build takes it.
link [file normalize row_read_twice.spef] 2
check "read_twice: the first read builds" [catch {dcalc_tool -link_design top} result] 0
# A file whose nets are all left out (an index the file does not map names
# none) adds no parasitics.
set f [open header_only.spef w]
puts $f [join [lrange [split $original \n] 0 17] \n]
puts $f "*D_NET *99 0.5\n*END"
close $f
check "a header without nets" [link [file normalize header_only.spef] 1] [list "" ""]
# A header line named as an entry's attribute is no entry.
check "a header line *node" [link [edited header_node.spef {^\*DATE "today"} {*node "today"}] 1] [list "" ""]
# The mapping the refusal of a design names reads the file as the top's.
check "design_of_no_module: the mapping named" [link [file normalize row_design_of_no_module.spef] 1 top,reg1,,] [list "" ""]
# A real SPEF whose *DESIGN is not its netlist's module (reg1 of the shared
# data, when it is there, with its netlist, whose module is top), and the
# mapping its refusal names.
set designs [file normalize [file join $data .. .. shared data designs]]
if {[file exists [file join $designs reg1_asap7_ss.spef]]} {
    set reg1 [list [file join $designs reg1_asap7_ss.spef] 1]
    set asap7 [list [file join $designs reg1_asap7.v] [file join $data liberty asap7_small_ss.lib.gz] PVT_0P63V_100C]
    lassign [link {*}$reg1 "" top {*}$asap7] command result
    set refused "*Cannot read [lindex $reg1 0] at line 2: Module reg1 does not exist*$hint\n"
    check "reg1's SPEF" [list $command [string match $refused $result]] {link_design 1}
    check "reg1's SPEF mapped" [link {*}$reg1 top,reg1,, top {*}$asap7] [list "" ""]
}
# Nets of a design whose name the parasitics switches let through (an
# "hssi_tile/" net name): the capacitor on a pin of another net is left out
# and the build goes on.
set f [open [file join $fixtures dcalc_tool_two_cell.v]]
set verilog [string map {"module top" "module hssi_tile"} [read $f]]
close $f
set f [open hssi_tile.v w]
puts -nonewline $f $verilog
close $f
set hssi [file normalize hssi_tile.spef]
set f [open $hssi w]
puts -nonewline $f [string map {{*DESIGN "top"} {*DESIGN "hssi_tile"} "\n2 u2:A 2\n" "\n2 u2:A 2\n3 u1:A 1\n"} $original]
close $f
check "a node of another net let through" [link $hssi 1 "" hssi_tile [file normalize hssi_tile.v]] [list "" ""]

dcalc_tclsh_readme_flow $readme
dcalc_tclsh_finish "dcalc SPEF contents in a plain tclsh: ok"
