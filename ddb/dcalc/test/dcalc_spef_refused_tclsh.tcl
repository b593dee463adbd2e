# A SPEF file that link_design refuses, in one plain tclsh, and what the
# same builder or manager does next.
# - Refused before the build (a *DESIGN that names no module): the file is
#   not kept, so the builder takes the right file (or the same file under
#   the mapping the message names) and links, and its nets are those a
#   fresh builder makes of the right files alone (dump_nets compared).
# - Refused inside the build (parasitics the nets cannot take): the model is
#   withdrawn, so read_parasitics into that builder says so, and a new
#   builder of the same manager takes the model's name, builds and saves.
# Each row checks the refusal's message; with every row done in the same
# interpreter, the README's worked timing flow then runs in it to its end
# and must print the README's arcs.
#   tclsh8.6 dcalc_spef_refused_tclsh.tcl <build dir> <data dir> <fixture dir> <README.md>
# The script loads the packages from the build folder itself and works in a
# temporary folder of its own.

set here [file dirname [file normalize [info script]]]
source [file join $here dcalc_tclsh_test.tcl]
set layer [file normalize [file join [lindex $argv 0] platform/tcl/libplatform_tcl.so]]
set dcalc [file normalize [file join [lindex $argv 0] ddb/dcalc/libdelay_calc.so]]
dcalc_tclsh_start dcalc_spef_refused_tclsh {build data fixtures readme}
dcalc_tool -set_replay_log ""

set spef [file join $fixtures dcalc_tool_two_cell.spef]
set f [open $spef]
set original [read $f]
close $f

# Writes `text` as `name`; its path.
proc write {name text} {
    set f [open $name w]
    puts -nonewline $f $text
    close $f
    return [file normalize $name]
}

# A builder of the fixture's design on a new manager (the globals `m` and
# `b`), read up to its netlist.
proc builder {} {
    set ::m [dcalc_tool -create_timing_manager Jadeon]
    set ::b [dcalc_tool $::m-create_netlist_builder top top_common top]
    dcalc_tool $::b-set_top_module top
    dcalc_tool $::b-set_operating_condition tt
    dcalc_tool $::b-read_lib [file join $::fixtures dcalc_tool_two_cell.lib]
    dcalc_tool $::b-read_verilog [file join $::fixtures dcalc_tool_two_cell.v]
}

# Runs each call of `calls` on the builder `b` (a list of command words each)
# until one fails: "" when none did, else the command and its error.
proc calls {calls} {
    foreach call $calls {
        if {[catch {dcalc_tool $::b-[lindex $call 0] {*}[lrange $call 1 end]} result]} {
            return [list [lindex $call 0] $result]
        }
    }
    return ""
}

# The commands a refusal types to build the fixture's model with a new
# builder of manager `m` that reads `parasitics`, one per line.
proc typed {parasitics} {
    set lines [list "dcalc_tool $::m-create_netlist_builder top top_common top" "dcalc_tool -set_top_module top" \
                   "dcalc_tool -set_operating_condition tt" \
                   "dcalc_tool -read_lib [file join $::fixtures dcalc_tool_two_cell.lib]" \
                   "dcalc_tool -read_verilog [file join $::fixtures dcalc_tool_two_cell.v]" \
                   "dcalc_tool -read_parasitics $parasitics" "dcalc_tool -link_design top"]
    return "    [join $lines "\n    "]"
}

# The text of the builder's dump_nets.
proc nets {} {
    dcalc_tool $::b-dump_nets nets.txt
    set f [open nets.txt]
    set text [read $f]
    close $f
    return $text
}

set fixture_nets [apply {{} { builder; calls [list [list read_parasitics $::spef] {link_design top}]; nets }}]

# The fixture of design reg1, which names no module of the design; the
# fixture followed by a second header of design reg1; the fixture with a
# capacitor on a pin of another net, and with a resistor to the ground node.
set reg1 [write reg1.spef [string map {{*DESIGN "top"} {*DESIGN "reg1"}} $original]]
set joined [write joined.spef "$original\n*SPEF \"IEEE 1481-1998\"\n*DESIGN \"reg1\"\n*PORTS\n*D_NET in 0.5\n*END\n"]
set joined_design_line [expr {[llength [split $original \n]] + 2}]
set other_net [write other_net.spef [string map {"\n2 u2:A 2\n" "\n2 u2:A 2\n3 u1:A 1\n"} $original]]
set ground [write ground.spef [string map {"2 n1:1 u2:A 0.25" "2 n1:1 GND 0.25"} $original]]

set design_refused "Module reg1 does not exist. Did you add it as a timing module?: the *DESIGN reg1 of this file\
 names no module of the design read: load_spef_hierarchy \"top,reg1,,\" before read_parasitics reads its nets as\
 those of top; the file is not kept: read_parasitics of the right file comes before link_design"
# Refused before the build: name, the calls up to the refused link_design,
# the refused file and its *DESIGN line, then the calls that mend it and
# link.
set rows [list \
    design_of_no_module [list [list read_parasitics $reg1]] $reg1 2 \
        [list [list read_parasitics $spef] {link_design top}] \
    the_mapping_named [list [list read_parasitics $reg1]] $reg1 2 \
        [list {load_spef_hierarchy top,reg1,,} [list read_parasitics $reg1] {link_design top}] \
    a_second_header_of_no_module [list [list read_parasitics $joined]] $joined $joined_design_line \
        [list [list read_parasitics $spef] {link_design top}] \
    after_a_file_taken [list [list read_parasitics $spef] [list read_parasitics $reg1]] $reg1 2 \
        [list {link_design top}] \
]
foreach {row before refused line mend} $rows {
    builder
    check "row $row" [calls [concat $before [list {link_design top}]]] \
        [list link_design "command: link_design had 1 errors\nError 1: Cannot read $refused at line $line:\
 $design_refused\n"]
    check "row $row: the right file links" [calls $mend] ""
    check "row $row: the nets of the right file alone" [nets] $fixture_nets
}

set withdrawn "link_design failed on this builder's files after its model was begun: the model is incomplete and\
 withdrawn"
# Refused inside the build: name, the file, and the reason of the refusal.
set rows [list \
    cap_on_pin_of_other_net $other_net \
        "Attempted to add capacitive node top/u1/A (which belong to net #0) to net top/n1 (#2)" \
    resistor_to_ground $ground \
        "src != m_ground_node && dst != m_ground_node: the resistor between n1:1 and GND ends on the ground node GND" \
]
foreach {row file reason} $rows {
    builder
    check "row $row" [calls [list [list read_parasitics $file] {link_design top}]] \
        [list link_design "command: link_design had 1 errors\nError 1: Cannot read $file: $reason\n"]
    check "row $row: read_parasitics then" [calls [list [list read_parasitics $spef]]] \
        [list read_parasitics "command: read_parasitics had 1 errors\nError 1: read_parasitics of $spef comes too\
 late: $withdrawn; create a new netlist builder (create_netlist_builder) and give read_lib, read_verilog and\
 read_parasitics of the mended files before link_design; with the files mended, type:\n[typed $file]\n"]
    # The manager holds no model of the name: a new builder takes it, builds
    # and saves.
    file delete -force top.ddb
    if {[catch {dcalc_tool $m-create_netlist_builder top top_common top} b]} {
        check "row $row: a new builder of the name" $b NETLIST_BUILDER
        continue
    }
    dcalc_tool $b-set_top_module top
    dcalc_tool $b-set_operating_condition tt
    dcalc_tool $b-read_lib [file join $fixtures dcalc_tool_two_cell.lib]
    dcalc_tool $b-read_verilog [file join $fixtures dcalc_tool_two_cell.v]
    check "row $row: the new builder links" [calls [list [list read_parasitics $spef] {link_design top}]] ""
    check "row $row: its nets" [nets] $fixture_nets
    check "row $row: it saves" [list [catch {dcalc_tool $m-save_model top} saved] [file exists top.ddb]] {0 1}
}

dcalc_tclsh_readme_flow $readme
dcalc_tclsh_finish "dcalc refused SPEF files in a plain tclsh: ok"
