# The README's timing flow (build, save, install, a timing database of one
# corner, a second manager annotating the installed corner) run again and
# again in one plain tclsh8.6 on the two-cell fixture of this folder, on a
# faster copy of its library and on a copy of its parasitics with other
# wires: other and same model names, other and same blocks. After each flow
# a fresh tclsh8.6 reads the same installed files; the arcs and the nets
# this interpreter printed must be the ones the fresh process prints, so
# nothing read by an earlier flow stands in for a file rewritten since, also
# when the installed files are replaced by a plain file copy between two
# commands.
#   tclsh8.6 dcalc_tool_second_flow_tclsh.tcl <libplatform_tcl.so> <libdelay_calc.so> <fixture dir>
# Run with a fourth argument "read <block>", it only reads the installed
# corner of the block and prints its arcs, its nets into fresh_nets.txt (the
# fresh process).

set script [file normalize [info script]]
# A new manager's sorted arcs of the installed corner of `block`; its nets
# into the file `nets` when given.
proc installed_arcs {block {nets ""}} {
    set reader [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $reader-load_corner SYN_J300 C6 1000MV 85 A
    set netlist [dcalc_tool $reader-create_netlist $block]
    dcalc_tool $netlist-register_all_pins
    set arcs [dcalc_tool $netlist-annotate_timing]
    if {$nets ne ""} { dcalc_tool $netlist-dump_nets $nets }
    return [lsort [dcalc_tool $arcs-get_arcs]]
}
if {[lindex $argv 3] eq "read"} {
    lassign $argv layer dcalc fixtures mode block
    load $layer Atcl
    load $dcalc Dcalc
    puts "ARCS [installed_arcs $block fresh_nets.txt]"
    exit 0
}

source [file join [file dirname $script] dcalc_tclsh_test.tcl]
dcalc_tclsh_start dcalc_tool_second_flow_tclsh {layer dcalc fixtures}

# The faster library: every delay table of the fixture halved.
set f [open $fixtures/dcalc_tool_two_cell.lib]
set text [read $f]
close $f
set faster [string map {
    {values ("0.1, 0.2", "0.3, 0.4")} {values ("0.05, 0.1", "0.15, 0.2")}
    {values ("0.5, 0.6", "0.7, 0.8")} {values ("0.25, 0.3", "0.35, 0.4")}
    {values ("1, 1", "2, 2")} {values ("0.5, 0.5", "1, 1")}
    {values ("1, 2", "3, 4")} {values ("0.5, 1", "1.5, 2")}
} $text]
check "the faster copy differs" [expr {$faster ne $text}] 1
set f [open faster.lib w]
puts -nonewline $f $faster
close $f
set libraries [dict create slow $fixtures/dcalc_tool_two_cell.lib fast [file join $dir faster.lib]]
# The other wires: each resistance of net n1 four times as large.
set f [open $fixtures/dcalc_tool_two_cell.spef]
set text [read $f]
close $f
set wider [string map {{1 u1:Y n1:1 0.5} {1 u1:Y n1:1 2} {2 n1:1 u2:A 0.25} {2 n1:1 u2:A 1}} $text]
check "the copy of other wires differs" [expr {$wider ne $text}] 1
set f [open wider.spef w]
puts -nonewline $f $wider
close $f
set parasitics [dict create plain $fixtures/dcalc_tool_two_cell.spef wider [file join $dir wider.spef]]

# One flow: model `model` of block `block` built from library `lib` and the
# parasitics `spef`, saved, installed and mapped by a new timing database to
# the corner; then a new manager annotates the corner. The sorted arcs; the
# nets in flow_nets.txt.
proc flow {model block lib {spef plain}} {
    set builder [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $builder-create_netlist_builder $model ${model}_common $block
    dcalc_tool -set_top_module top
    dcalc_tool -set_operating_condition tt
    dcalc_tool -read_lib [dict get $::libraries $lib]
    dcalc_tool -read_verilog $::fixtures/dcalc_tool_two_cell.v
    dcalc_tool -read_parasitics [dict get $::parasitics $spef]
    dcalc_tool -link_design top
    dcalc_tool $builder-save_model $model
    dcalc_tool $builder-install_model $model
    set f [open corners.txt w]
    puts $f "SYN_J300 C6 1000MV 85 $block default A $model"
    close $f
    dcalc_tool $builder-create_timing_db
    dcalc_tool -create_corner corners.txt
    dcalc_tool $builder-install_timing_db
    return [installed_arcs $block flow_nets.txt]
}

# The flows in order: model, block, library, parasitics.
set flows {
    {one la_one slow plain}
    {two la_one fast plain}
    {two la_one slow plain}
    {three la_two fast plain}
    {three la_two slow plain}
    {one la_one slow wider}
    {four la_three slow wider}
    {one la_one fast plain}
}
set by_library [dict create]
set nets_by_parasitics [dict create]
foreach row $flows {
    lassign $row model block lib spef
    set what "flow $model $block $lib $spef"
    if {[catch {flow $model $block $lib $spef} arcs]} {
        check $what $arcs "the flow's arcs"
        continue
    }
    set fresh [exec [info nameofexecutable] $script $layer $dcalc $fixtures read $block 2>@1]
    set line [lsearch -inline -glob [split $fresh \n] "ARCS *"]
    check "$what: arcs of a fresh process" $arcs [string range $line 5 end]
    check "$what: nets of a fresh process" [slurp flow_nets.txt] [slurp fresh_nets.txt]
    check "$what: arcs" [expr {[llength $arcs] > 0}] 1
    dict lappend by_library "$lib $spef" $arcs
    dict lappend nets_by_parasitics $spef [slurp flow_nets.txt]
}
# The installed files of the last flow (fast) kept aside, the slow model
# installed and read, then the kept files copied back over it by Tcl: the
# next command reads them again.
foreach folder {ddb ddb_debug} {
    file delete -force kept_$folder
    file copy $folder kept_$folder
}
set slow [flow one la_one slow]
check "the slow model installed again: its arcs" $slow [lindex [dict get $by_library {slow plain}] 0]
foreach folder {ddb ddb_debug} {
    foreach kept [glob -directory kept_$folder *] {
        file copy -force $kept [file join $folder [file tail $kept]]
    }
}
check "files copied over between commands: the arcs" [installed_arcs la_one] [lindex [dict get $by_library {fast plain}] 0]

# Each library and parasitics give their own arcs, whatever the model and
# block names; the other wires give other nets.
foreach key [dict keys $by_library] {
    check "$key arcs agree" [llength [lsort -unique [dict get $by_library $key]]] 1
}
proc first {dict key} { return [lindex [dict get $dict $key] 0] }
check "the libraries differ" [expr {[first $by_library {slow plain}] ne [first $by_library {fast plain}]}] 1
check "the wires change the arcs" [expr {[first $by_library {slow plain}] ne [first $by_library {slow wider}]}] 1
check "the wires change the nets" \
    [expr {[first $nets_by_parasitics plain] ne [first $nets_by_parasitics wider]}] 1

dcalc_tclsh_finish "second flows in one interpreter: ok"
