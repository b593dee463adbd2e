# What a library's pins and headers give the arcs, in a plain tclsh, each row
# followed by the README's worked timing flow in the same interpreter:
# - an inout pin loads its net as an input pin of the same capacitance does,
#   with and without the net's parasitics, and by default_inout_pin_cap;
# - a pin that gives rise_capacitance and fall_capacitance only takes each
#   for its own transition: 50 and 50 give the arcs of capacitance 50, 3 and 4
#   the falling arcs of capacitance 4 and the rising ones of 3;
# - the SETUP_HOLD arc of a flip-flop whose clock and data come through gates
#   of their own transitions, as worked by hand from the tables;
# - the two asap7 libraries of the same cells (slow ss and fast ff) link in
#   either order with the check waivers that their refusals name, and give the
#   maximum delays of ss alone and the minimum ones of ff alone;
# - a library without slew_derate_from_library is refused saying what to add;
# - a negative or huge default_*_pin_cap is refused naming the file and the
#   attribute.
#   tclsh8.6 dcalc_library_pins_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them, else from the build folder. The run works in a temporary folder
# of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_library_pins_tclsh
dcalc_tool -set_replay_log ""

set two [slurp $lib]
set asap7_ss [file join $data liberty asap7_small_ss.lib.gz]
set asap7_ff [file join $data liberty asap7_small_ff.lib.gz]

# The sorted arcs of a flow over the libraries `libraries` (read in that
# order), the netlist and the SPEF ("" for none), after link_design, the
# installed model and a second manager's corner, as the README's flow has it.
set models 0
proc arcs {libraries netlist parasitics {op tt} {waivers ""}} {
    set model pins[incr ::models]
    set builder [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $builder-create_netlist_builder $model ${model}_common top
    dcalc_tool -set_top_module top
    dcalc_tool -set_operating_condition $op
    if {$waivers ne ""} { dcalc_tool -load_check_waiver_file $waivers }
    foreach liberty $libraries { dcalc_tool -read_lib $liberty }
    dcalc_tool -read_verilog $netlist
    if {$parasitics ne ""} { dcalc_tool -read_parasitics $parasitics }
    dcalc_tool -link_design top
    dcalc_tool $builder-install_model $model
    write corners.txt "SYN_J300 C6 1000MV 85 top default A $model\n"
    dcalc_tool $builder-create_timing_db
    dcalc_tool -create_corner corners.txt
    dcalc_tool $builder-install_timing_db
    set reader [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $reader-load_corner SYN_J300 C6 1000MV 85 A
    set netlist [dcalc_tool $reader-create_netlist top]
    dcalc_tool $netlist-register_all_pins
    return [lsort [dcalc_tool [dcalc_tool $netlist-annotate_timing]-get_arcs]]
}

# The two-cell library with `cell` added before its end, as `name`.
proc with_cell {name cell} {
    return [write $name.lib "[string range $::two 0 [string last "\}" $::two]-1]$cell\}\n"]
}
# The two-cell library with the header line `line` added, as `name`.
proc with_header {name line {text ""}} {
    if {$text eq ""} { set text $::two }
    if {![regsub -line {^  nom_process : 1 ;$} $text "&\n  $line" text]} { error "$name: no nom_process line" }
    return [write $name.lib $text]
}
# The two-cell library with BUF's input pin A given the attributes `body`.
set buf_a "pin (A) \{ direction : input ; capacitance : 3.5 ; rise_capacitance : 3 ; fall_capacitance : 4 ; \}"
proc buf_a {name body {text ""}} {
    if {$text eq ""} { set text $::two }
    if {[string first $::buf_a $text] < 0} { error "$name: BUF's pin A is not in the library" }
    return [write $name.lib [string map [list $::buf_a "pin (A) \{ direction : input ; $body \}"] $text]]
}

# Item: an inout pin's load. HOLDX's one pin SH on n1, declared input or
# inout, given its capacitance or the library's default; the netlist with u3.
proc holdx {name direction body {header ""}} {
    set path [with_cell $name "  cell (HOLDX) \{\n    pin (SH) \{ direction : $direction ; $body \}\n  \}\n"]
    if {$header ne ""} { set path [with_header $name $header [slurp $path]] }
    return $path
}
set with_u3 [write with_u3.v "module top (in, out);\n  input in;\n  output out;\n  wire n1;\n\
  INV u1 (.A(in), .Y(n1));\n  BUF u2 (.A(n1), .X(out));\n  HOLDX u3 (.SH(n1));\nendmodule\n"]
set as_input [holdx as_input input "capacitance : 6 ;"]
set as_inout [holdx as_inout inout "capacitance : 6 ;"]
set by_default [holdx by_default inout "" "default_inout_pin_cap : 6 ;"]
# "equal" when the arcs of the two libraries on the netlist with u3 are the
# same and larger than those of the netlist without u3; else what differs.
proc same_load {first second parasitics} {
    set a [arcs [list $first] $::with_u3 $parasitics]
    set b [arcs [list $second] $::with_u3 $parasitics]
    set without [arcs [list $::lib] $::verilog $parasitics]
    if {$a ne $b} { return "differ: {$a} against {$b}" }
    if {$a eq $without} { return "the pin adds no load: {$a}" }
    return equal
}

# Item: capacitances per transition. The values of each label of an arc line
# ("RF:29080.1,FR:...").
proc values_of {arcs} {
    set out {}
    foreach arc $arcs {
        foreach pair [split [lindex $arc 3] ,] {
            lassign [split $pair :] label value
            dict set out "[lrange $arc 0 2] $label" $value
        }
    }
    return $out
}
set per_edge_50 [buf_a per_edge_50 "rise_capacitance : 50 ; fall_capacitance : 50 ;"]
set plain_50 [buf_a plain_50 "capacitance : 50 ;"]
set per_edge_34 [buf_a per_edge_34 "rise_capacitance : 3 ; fall_capacitance : 4 ;"]
set plain_3 [buf_a plain_3 "capacitance : 3 ;"]
set plain_4 [buf_a plain_4 "capacitance : 4 ;"]
# The arc values of rise 3 and fall 4 against those of capacitance 3 and 4:
# each between them, the arcs whose n1 falls (the inverter's output: RF and
# rf) those of 4, those whose n1 rises those of 3.
proc between_3_and_4 {} {
    set of34 [values_of [arcs [list $::per_edge_34] $::verilog $::spef]]
    set of3 [values_of [arcs [list $::plain_3] $::verilog $::spef]]
    set of4 [values_of [arcs [list $::plain_4] $::verilog $::spef]]
    if {[dict size $of34] == 0} { return "no arcs" }
    dict for {key value} $of34 {
        set label [lindex $key end]
        set expected [expr {[string match -nocase rf $label] ? [dict get $of4 $key] : [dict get $of3 $key]}]
        set low [expr {min([dict get $of3 $key], [dict get $of4 $key])}]
        set high [expr {max([dict get $of3 $key], [dict get $of4 $key])}]
        if {$value != $expected || $value < $low || $value > $high} {
            return "$key is $value: capacitance 3 gives [dict get $of3 $key], 4 gives [dict get $of4 $key]"
        }
    }
    return "each between"
}

# Item: the flip-flop GDFF of the one-flop library, its clock through CKB and
# its data through DLY (all loads 1 fF, on the tables' first load column; the
# library's transitions are full swing: 20 % to 80 % with a derate of 0.6).
# With the ports' 0.01 ns (minimum) and 0.1 ns (maximum), CKB gives the
# clock 0.2 / 0.25 ns and transitions 0.02 / 0.08 ns; DLY gives the data's
# rise 0.4 / 0.45 ns (transitions 0.03 / 0.06) and its fall 0.5 / 0.55 ns
# (0.04 / 0.09). Each table is c0 + a (clock - 0.01) + b (data - 0.01).
# Hold (upper case), at the slow clock and the fast data, plus the latest
# clock minus the earliest data:
#   RR: 0.05 + 0.5 * 0.07 - 0.5 * 0.02 = 0.075; 0.075 + 0.25 - 0.4 = -0.075
#   RF: 0.06 + 0.5 * 0.07 - 0.5 * 0.03 = 0.08;  0.08 + 0.25 - 0.5 = -0.17
# Minus the setup (lower case), at the fast clock and the slow data, plus the
# earliest clock minus the latest data:
#   rr: 0.2 - 0.5 * 0.01 + 1.0 * 0.05 = 0.245; -0.245 + 0.2 - 0.45 = -0.495
#   rf: 0.3 - 0.5 * 0.01 + 1.0 * 0.08 = 0.375; -0.375 + 0.2 - 0.55 = -0.725
# Those are the transitions that make each requirement largest here (setup
# falling with the clock's transition and rising with the data's, hold the
# other way round); the slow clock would ask a setup of 0.215 and 0.345.
set one_flop [file join $here dcalc_one_flop.lib]
set gated [file join $here dcalc_one_flop_gated.v]

# Item: the asap7 pair, the buffer of dcalc_rows_library_flows.
set buf [write buf.v "module top (a, y);\n  input a;\n  output y;\n  BUFx2_ASAP7_75t_R u1 (.A(a), .Y(y));\nendmodule\n"]
set temperatures [write temperatures.txt "allow_inconsistent_temperatures:true\n"]
set both_waivers [write both_waivers.txt \
                      "allow_inconsistent_temperatures:true\nallow_inconsistent_operating_conditions:true\n"]
# "the same" when ss then ff and ff then ss give the same arcs: the maximum
# delays (upper case) of ss alone and the minimum ones of ff alone.
proc pair {} {
    set ss [values_of [arcs [list $::asap7_ss] $::buf "" PVT_0P63V_100C]]
    set ff [values_of [arcs [list $::asap7_ff] $::buf "" PVT_0P77V_0C]]
    set first [arcs [list $::asap7_ss $::asap7_ff] $::buf "" PVT_0P63V_100C $::both_waivers]
    set second [arcs [list $::asap7_ff $::asap7_ss] $::buf "" PVT_0P63V_100C $::both_waivers]
    if {$first ne $second} { return "ss then ff {$first}, ff then ss {$second}" }
    dict for {key value} [values_of $first] {
        set alone [expr {[string is upper [lindex $key end]] ? $ss : $ff}]
        if {![dict exists $alone $key] || [dict get $alone $key] != $value} { return "$key is $value in {$first}" }
    }
    return "the same"
}
proc link_pair {waivers} { arcs [list $::asap7_ss $::asap7_ff] $::buf "" PVT_0P63V_100C $waivers }

# Item: no slew_derate_from_library.
set no_derate [write no_derate.lib [regsub -line {^  slew_derate_from_library : .*\n} $two ""]]
set add_derate "add the line slew_derate_from_library : 1.0 ; to the library's header: 1.0 is Liberty's default"

# Item: the defaults standing for a pin's capacitance, checked as the pin's
# own: BUF's pin A without a capacitance of its own for the input default.
set negative_output [with_header negative_output "default_output_pin_cap : -1 ;"]
set negative_input [with_header negative_input "default_input_pin_cap : -1 ;" [slurp [buf_a bare_a ""]]]
set negative_inout [with_header negative_inout "default_inout_pin_cap : -0.5 ;"]
set huge_input [with_header huge_input "default_input_pin_cap : 1e30 ;" [slurp [buf_a bare_a ""]]]
set bounds "the delay calculation takes values within 1e9 of 0"

# Rows: what, the objects to start from, the call, the pattern of its error
# (substituted first), the texts it must name.
set rows {
    {"an inout pin loads its net as an input pin, with the net's parasitics" {}
     {succeeds {same_load $as_input $as_inout $spef}} "succeeded: equal" {}}
    {"an inout pin loads its net as an input pin, without parasitics" {}
     {succeeds {same_load $as_input $as_inout ""}} "succeeded: equal" {}}
    {"default_inout_pin_cap loads the net as the input pin's capacitance" {}
     {succeeds {same_load $as_input $by_default $spef}} "succeeded: equal" {}}
    {"rise and fall capacitances of 50 give the arcs of capacitance 50" {}
     {succeeds {expr {[arcs [list $per_edge_50] $verilog $spef] eq [arcs [list $plain_50] $verilog $spef] ?
                      "equal" : "differ"}}} "succeeded: equal" {}}
    {"rise 3 and fall 4 give the arcs of 3 for rising, of 4 for falling" {}
     {succeeds between_3_and_4} "succeeded: each between" {}}
    {"a flip-flop whose clock and data come through gates, as worked by hand" {}
     {succeeds {lsearch -inline [arcs [list $one_flop] $gated ""] "top/clk top/d SETUP_HOLD *"}}
     "succeeded: top/clk top/d SETUP_HOLD RR:-75.0,RF:-170.0,rr:-495.0,rf:-725.0" {}}
    {"the asap7 pair without waivers names the temperature waiver" {} {link_pair ""}
     "*Cannot read $asap7_ff: Inconsistent temperatures in loaded libraries asap7_small_ff -\
 temperature:0 | asap7_small_ss - temperature:100; the line allow_inconsistent_temperatures:true in a check waiver\
 file given to load_check_waiver_file before link_design reads libraries of different temperatures together:\
 temperature of library (asap7_small_ff) / operating_conditions (PVT_0P77V_0C)\n" {}}
    {"the asap7 pair with the temperature waiver names the operating conditions' waiver" {}
     {link_pair $temperatures}
     "*Cannot read $asap7_ff: top module top default_operating_condition PVT_0P77V_0C in the library\
 asap7_small_ff is not equal to the one set for the build PVT_0P63V_100C; the line\
 allow_inconsistent_operating_conditions:true in a check waiver file given to load_check_waiver_file before\
 link_design reads libraries of other default operating conditions: in library (asap7_small_ff) (a failed check:*" {}}
    {"the asap7 pair with both waivers, in either order" {} {succeeds pair} "succeeded: the same" {}}
    {"a library without slew_derate_from_library says what to add" {}
     {arcs [list $no_derate] $verilog ""}
     "*Cannot read $no_derate: slew_derate_from_library specifier is missing in the library two;\
 $add_derate: in library (two) (a failed check:*" {}}
    {"a negative default_output_pin_cap" {} {arcs [list $negative_output] $verilog $spef}
     "*Cannot read $negative_output at line 9: default_output_pin_cap value -1 is a negative capacitance\n" {}}
    {"a negative default_input_pin_cap" {} {arcs [list $negative_input] $verilog $spef}
     "*Cannot read $negative_input at line 9: default_input_pin_cap value -1 is a negative capacitance\n" {}}
    {"a negative default_inout_pin_cap" {} {arcs [list $negative_inout] $verilog $spef}
     "*Cannot read $negative_inout at line 9: default_inout_pin_cap value -0.5 is a negative capacitance\n" {}}
    {"a default_input_pin_cap beyond the bounds after the unit" {} {arcs [list $huge_input] $verilog $spef}
     "*Cannot read $huge_input: default_input_pin_cap 1e30 scaled by the capacitive_load_unit of the\
 library gives 1e+27 pF, beyond 1e+09 pF ($bounds): default_input_pin_cap of library (two)\n" {}}
}
dcalc_rows_run $rows 1
dcalc_rows_finish "dcalc library pins"
