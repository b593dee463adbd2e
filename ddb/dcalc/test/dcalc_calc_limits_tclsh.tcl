# What the calculation does with values inside the bounds that carry it out
# of what it can compute, in a plain tclsh8.6: each row edits the two-cell
# fixture's library or SPEF (or loads a check waiver), builds and installs the
# model, and annotates it through a second manager, as a user types it.
# - An effective capacitance that comes out no load of its net (transitions
#   that fall with the load drive the iteration below 0) takes the net's
#   lumped load: annotate_timing answers the arcs of that load.
# - A model whose cells a waived check let in without delay tables fails
#   annotate_timing naming the arc and the model.
# - A delay the calculation makes beyond 1e9 ns (values within the bounds
#   whose products leave them) fails annotate_timing naming the arc and the
#   values it came from; negative delays that a table's own values give stay.
# - A current table whose times go back, or whose waveforms do not cross the
#   levels of the supply that delays and transitions are measured at, is
#   refused at link_design naming the library, the vector and the values; a
#   table that, extrapolated to an arc's load, gives a waveform short of
#   those levels fails annotate_timing naming the arc and the model (the
#   asap7 buffer pair, whose cells have current tables).
# Every row is followed by the README's worked flow in the same interpreter.
# The rows of effective capacitances and waivers then run a fresh tclsh8.6
# over the folder the row installed: it must answer its annotate_timing as
# the row's did (the arcs, or the same failure), not end, and print the
# lumped-load warning once where the row took the lumped load.
#   tclsh8.6 dcalc_calc_limits_tclsh.tcl <build dir> <data dir>
# Given "annotate <folder>" after its two arguments, it is that fresh
# process: it loads the corner installed in <folder>, annotates and prints
# the code and result of get_arcs, then ALIVE.

set script [file normalize [info script]]

# The arcs of top in the installed corner, through manager `reader`.
proc arcs_of {reader} {
    dcalc_tool $reader-load_corner SYN_J300 C6 1000MV 85 A
    set netlist [dcalc_tool $reader-create_netlist top]
    dcalc_tool $netlist-register_all_pins
    return [dcalc_tool [dcalc_tool $netlist-annotate_timing]-get_arcs]
}

if {[llength $argv] == 4} {
    lassign $argv build data mode folder
    source [file join [file dirname $script] dcalc_tclsh_rows.tcl]
    dcalc_rows_installed_child $build $folder
    puts "arcs: [catch {arcs_of [dcalc_tool -create_timing_manager Jadeon]} result] $result"
    puts ALIVE
    exit 0
}

source [file join [file dirname $script] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_calc_limits_tclsh
dcalc_tool -set_replay_log ""

# The fixture's flow with `liberty`, `parasitics` and the check waivers
# `waivers` ("" for none): built, installed with a timing database of one
# corner into the folder `name` of the run, then annotated by a second
# manager; the arcs.
proc annotated {name liberty parasitics {waivers ""}} {
    return [annotated_flow $name $liberty $parasitics $waivers $::verilog tt]
}

# The same with the netlist `netlist` ("" parasitics: none) under the
# operating condition `op`.
proc annotated_flow {name liberty parasitics waivers netlist op} {
    set folder [file join $::dir $name]
    file mkdir [file join $folder ddb] [file join $folder ddb_debug]
    set ::env(DD_DDB_DATA_DIR) [file join $folder ddb]
    set ::env(DD_DEBUG_DDB_DATA_DIR) [file join $folder ddb_debug]
    set m [dcalc_tool -create_timing_manager Jadeon]
    set b [dcalc_tool $m-create_netlist_builder top top_common top]
    dcalc_tool $b-set_top_module top
    dcalc_tool $b-set_operating_condition $op
    if {$waivers ne ""} { dcalc_tool $b-load_check_waiver_file [write $name.waivers $waivers] }
    dcalc_tool $b-read_lib $liberty
    dcalc_tool $b-read_verilog $netlist
    if {$parasitics ne ""} { dcalc_tool $b-read_parasitics $parasitics }
    dcalc_tool $b-link_design top
    dcalc_tool $m-install_model top
    dcalc_tool $m-create_timing_db
    dcalc_tool -create_corner [write corners.txt "SYN_J300 C6 1000MV 85 top default A top\n"]
    dcalc_tool $m-install_timing_db
    return [arcs_of [dcalc_tool -create_timing_manager Jadeon]]
}

# A netlist of the fixture's model installed by the row `name` (its
# folder), its pins registered and not annotated.
proc registered {name} {
    set ::env(DD_DDB_DATA_DIR) [file join $::dir $name ddb]
    set ::env(DD_DEBUG_DDB_DATA_DIR) [file join $::dir $name ddb_debug]
    set reader [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $reader-load_corner SYN_J300 C6 1000MV 85 A
    set netlist [dcalc_tool $reader-create_netlist top]
    dcalc_tool $netlist-register_all_pins
    return $netlist
}

set inv_rise {values ("0.04, 0.05", "0.05, 0.06")}
set inv_fall {values ("0.4, 0.5", "0.5, 0.6")}
# INV's transitions falling with the load: extrapolated to the net's load,
# both edges' tables give a negative transition.
set falling [list $inv_rise {values ("0.05, 0.04", "0.06, 0.05")} $inv_fall {values ("0.5, 0.4", "0.6, 0.5")}]
set inv_delays [list {        cell_rise (t2x2) { index_1 ("0.1, 0.2") ; index_2 ("1, 2") ; values ("0.1, 0.2", "0.3, 0.4") ; }
} "" {        cell_fall (t2x2) { index_1 ("0.1, 0.2") ; index_2 ("1, 2") ; values ("0.5, 0.6", "0.7, 0.8") ; }
} ""]
set buf_delays [list {        cell_rise (t2x2) { index_1 ("0.1, 0.2") ; index_2 ("1, 2") ; values ("1, 1", "2, 2") ; }
} "" {        cell_fall (t2x2) { index_1 ("0.1, 0.2") ; index_2 ("1, 2") ; values ("1, 2", "3, 4") ; }
} ""]
set beyond "beyond 1e+09: the model of block top gives the arc values no circuit has"
set no_transfer "No valid transfer for pin=top/u2/X (src_pin=top/u2/A) uid=: the cell arc from top/u2/A to\
 top/u2/X of block top has no delay at its input for the rising output"
set no_delays "arc.transitions == corner.delays.get_transitions(): the timing arc from top/in to top/out of block\
 top has no delay for some of its transitions"
set lumped "Effective capacitance of the pin top/u1/Y driving net 2 of the pins top/u1/Y, top/u2/A in the model of\
 block top: the effective capacitance -1 pF (min rise) is below 0"

# Two buffers of asap7_small_ff in series, the second one's output unloaded
# (its current tables are extrapolated to the load 0), and that library
# edited by `map` (dcalc_rows_edited) into `name`.asap7: the arcs, or the
# error, of its flow.
set asap7 [file join $data liberty asap7_small_ff.lib.gz]
set pair [write pair.v "module top (a, y);\n  input a;\n  output y;\n  wire n;\n\
  BUFx2_ASAP7_75t_R u1 (.A(a), .Y(n));\n  BUFx2_ASAP7_75t_R u2 (.A(n), .Y(y));\nendmodule\n"]
proc asap7_pair {name map {parasitics ""}} {
    return [annotated_flow $name [dcalc_rows_edited asap7 $name $map] $parasitics "" $::pair PVT_0P77V_0C]
}
# Parasitics of the pair's net n: a resistance of 1e4 kOhm (within the
# bounds) gives u2 an input transition of some 40 ns, far beyond its tables.
set slow_net [write slow.spef [join {{*SPEF "IEEE 1481-1998"} {*DESIGN "top"} {*DATE "x"} {*VENDOR "x"}
    {*PROGRAM "x"} {*VERSION "1"} {*DESIGN_FLOW "MISSING_NETS"} {*DIVIDER /} {*DELIMITER :} {*BUS_DELIMITER [ ]}
    {*T_UNIT 1.0 PS} {*C_UNIT 1.0 FF} {*R_UNIT 1.0 KOHM} {*L_UNIT 1.0 UH} {*PORTS} {a I} {y O} {*D_NET n 2}
    {*CONN} {*I u1:Y O} {*I u2:A I} {*CAP} {1 u1:Y 1} {2 u2:A 1} {*RES} {3 u1:Y u2:A 1e4} {*END} {}} \n]]
# The same net of 1e5 kOhm: u2's input transition reads its receiver
# capacitance tables so far past their breakpoints that it comes out below 0.
set slower_net [write slower.spef [string map {{u2:A 1e4} {u2:A 1e5}} [slurp $slow_net]]]
set asap7_times {index_3 ("11.4701, 12.1537, 14.1175,}
set asap7_group "in library (asap7_small_ff) / cell (BUFx2_ASAP7_75t_R) / pin (Y) / timing (A) / output_current_"
set short_of_50 "the cell arc from top/u2/A to top/u2/Y of block top at the input transition * ns and the load 0 pF: its\
 falling waveform (101 points from 0.77 V to 0.425435 V) does not reach 0.385 V, where the delay calculation\
 measures its delay (50 %) against the supply 0.77 V (the current tables of the cell library*"

# Rows: what, the edited files (a script), the call that must fail, the
# pattern of its error and the texts it must name.
set rows {
    {"transitions falling with the load: the lumped load"
     {set path [dcalc_rows_edited lib falling $falling]}
     {succeeds {annotated falling $path $spef}}
     "succeeded: {top/in top/out COMBINATIONAL RF:11966.1,FR:614.3,rf:3261.1,fr:522.5}" {}}
    {"transitions falling with the load and a SPEF *C_UNIT 1 UF: the lumped load of some nF"
     {set path [dcalc_rows_edited lib falling $falling]; set uf [dcalc_rows_edited spef uf [list {*C_UNIT 1 FF} {*C_UNIT 1 UF}]]}
     {succeeds {annotated falling_uf $path $uf}}
     "succeeded: {top/in top/out COMBINATIONAL RF:800834322432.0,FR:602239991808.0,rf:800834322432.0,*}" {}}
    {"transitions falling with the load and a SPEF *C_UNIT 1e4 PF"
     {set path [dcalc_rows_edited lib falling $falling]; set pf [dcalc_rows_edited spef pf [list {*C_UNIT 1 FF} {*C_UNIT 1e4 PF}]]}
     {succeeds {annotated falling_pf $path $pf}}
     "succeeded: {top/in top/out COMBINATIONAL RF:*}" {}}
    {"a capacitive_load_unit of 1e-18 pF: delays beyond the bounds"
     {set path [dcalc_rows_edited lib unit [list {capacitive_load_unit (1, ff)} {capacitive_load_unit (1e-18,pf)}]]}
     {annotated unit $path $spef}
     "*annotate_timing had 1 errors\nError 1: the delay of the cell arc from top/u1/A to top/u1/Y is 3e+14, $beyond*"
     {"it came from the arrival" "and the input transition (0.01, 0.01, 0.1, 0.1) ns at the load (0.003, 0.003,"}}
    {"a default_output_pin_cap of 1e9 fF on outputs without capacitance: a delay beyond the bounds"
     {set path [dcalc_rows_edited lib default_cap [list {  nom_process : 1 ;} "  default_output_pin_cap : 1e9 ;\n  nom_process : 1 ;"]]}
     {annotated default_cap $path $spef}
     "*annotate_timing had 1 errors\nError 1: the delay of the cell arc from top/u2/A to top/u2/X is 1.1e+09, $beyond*"
     {"it came from the arrival"}}
    {"INV without delay tables, its check waived"
     {set path [dcalc_rows_edited lib no_inv_delays $inv_delays]}
     {annotated no_inv_delays $path $spef "test_transitions\n"}
     "*annotate_timing had 1 errors\nError 1: $no_transfer*" {"(a cell of the library without delay tables"}}
    {"BUF without delay tables, its check waived"
     {set path [dcalc_rows_edited lib no_buf_delays $buf_delays]}
     {annotated no_buf_delays $path $spef "test_transitions\n"}
     "*annotate_timing had 1 errors\nError 1: $no_delays*" {"load_check_waiver_file"}}
    {"a pin capacitance of 9.99e11 fF: a delay beyond the bounds"
     {set path [dcalc_rows_edited lib cap [list {capacitance : 2 ;} {capacitance : 9.99e11 ;}]]}
     {annotated cap $path $spef}
     "*annotate_timing had 1 errors\nError 1: the delay of the cell arc from top/u2/A to top/u2/X is 2.50668e+09,\
 $beyond*" {"ns at the load (0.0005, 0.0005, 0.0105, 0.0105) pF"}}
    {"delay breakpoints 1e-9 fF apart: a delay beyond the bounds"
     {set path [dcalc_rows_edited lib steep [list {index_2 ("1, 2") ; values ("0.1, 0.2", "0.3, 0.4")}\
                                {index_2 ("0, 1e-9") ; values ("0.1, 1", "0.3, 1")}]]}
     {annotated steep $path $spef}
     "*annotate_timing had 1 errors\nError 1: the delay of the cell arc from top/u1/A to top/u1/Y is *e+09, $beyond*"
     {"it came from the arrival"}}
    {"negative delays of a table's own values stay"
     {set path [dcalc_rows_edited lib negative [list {values ("1, 1", "2, 2")} {values ("-50, -50", "-60, -60")}]]}
     {succeeds {annotated negative $path $spef}}
     "succeeded: {top/in top/out COMBINATIONAL RF:29080.1,FR:-47379.1,rf:17489.5,fr:-47977.4}" {}}
    {"the slew of a pin before annotate_timing"
     {set netlist [registered negative]}
     {dcalc_tool $netlist-get_output_slew top/out}
     "*get_output_slew had 1 errors\nError 1: PORT * DOES NOT HAVE ANY TRANSITION TIME PROPAGATED (FAILING INST: *):\
 annotate_timing of the netlist propagates the transitions*" {}}
    {"the unedited asap7 buffer pair"
     {}
     {succeeds {asap7_pair asap7 {}}}
     "succeeded: {top/a top/y COMBINATIONAL RR:*,FF:*,rr:*,ff:*}" {}}
    {"a current vector whose times go back"
     {}
     {asap7_pair asap7_back [list $asap7_times {index_3 ("11.4701, 1e9, 14.1175,}]}
     "*link_design had 1 errors\nError 1: Cannot read $dir/asap7_back.asap7: PIN: Y RELATED_PIN: A *:\
 the times (index_3) of the vector go back: 14.1175 after 1e+09 (time 3 of 15); a vector lists its times from the\
 earliest up: $asap7_group*" {}}
    {"signal levels that leave the supply's 80 % unreached"
     {}
     {asap7_pair asap7_levels [list {nom_voltage : 0.77} {nom_voltage : 1.0}\
                                   {function : "A";} "function : \"A\";\n      output_signal_level_high : 0.77 ;"]}
     "*link_design had 1 errors\nError 1: Cannot read $dir/asap7_levels.asap7: PIN: Y RELATED_PIN: A *\
 INDEX1: 5 INDEX2: 1.44: the waveform of the vector runs from 0 V to 0.769097 V and does not cross 20, 50 and 80 % of\
 the swing 0.77 V and of the supply 1 V (nom_voltage)*: $asap7_group*" {}}
    {"a current table extrapolated to the load 0 short of 50 % of the supply"
     {}
     {asap7_pair asap7_short [list $asap7_times {index_3 ("0, 12.1537, 14.1175,}]}
     "*annotate_timing had 1 errors\nError 1: $short_of_50" {}}
    {"a net whose resistance carries the next cell's input transition far beyond its current tables"
     {}
     {asap7_pair asap7_slow {} $slow_net}
     "*annotate_timing had 1 errors\nError 1: the cell arc from top/u2/A to top/u2/Y of block top at the input\
 transition * ns and the load 0.01 pF: its rising waveform (101 points from 0 V to * V) does not reach 0.616 V, where\
 the delay calculation measures its transition against the supply 0.77 V*" {}}
    {"a net of 1e5 kOhm gives a receiver capacitance below 0"
     {}
     {asap7_pair asap7_slower {} $slower_net}
     "*annotate_timing had 1 errors\nError 1: * the receiver capacitance of the current-source receiver top/u2/A on net\
 #* of block top comes out at -* pF at its input transition, no load a circuit has*" {}}
}
dcalc_rows_run $rows 1

# The rows' installed folders in a fresh tclsh8.6 each: the pattern of what
# it prints and the count of lumped-load warnings it must print.
proc child {folder} {
    return [exec [info nameofexecutable] $::script $::build $::data annotate [file join $::dir $folder] 2>@1]
}
foreach {folder pattern warnings} [list \
        falling "*arcs: 0 {top/in top/out COMBINATIONAL RF:11966.1,FR:614.3,rf:3261.1,fr:522.5}\nALIVE*" 1 \
        falling_uf "*arcs: 0 {top/in top/out COMBINATIONAL RF:800834322432.0,*}\nALIVE*" 1 \
        unit "*arcs: 1 *Error 1: the delay of the cell arc from top/u1/A to top/u1/Y is 3e+14, $beyond*\nALIVE*" 0 \
        default_cap "*arcs: 1 *the delay of the cell arc from top/u2/A to top/u2/X is 1.1e+09, $beyond*\nALIVE*" 0 \
        no_inv_delays "*arcs: 1 *Error 1: $no_transfer*\nALIVE*" 0 \
        no_buf_delays "*arcs: 1 *Error 1: $no_delays*\nALIVE*" 0 \
        asap7_short "*arcs: 1 *Error 1: $short_of_50\nALIVE*" 0] {
    set code [catch {child $folder} out]
    set count [regexp -all {Warning \(336060\)} $out]
    if {$code != 0 || ![string match $pattern $out] || $count != $warnings ||
        ($warnings > 0 && [string first $lumped $out] < 0)} {
        failed "the fresh tclsh over $folder" "code $code, printed {$out}, expected {$pattern} with $warnings\
 lumped-load warnings"
    } else {
        incr passed
    }
}

dcalc_rows_finish "dcalc_tool values that carry the calculation out of its bounds"
