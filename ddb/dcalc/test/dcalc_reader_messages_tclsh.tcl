# What the readers say of a user's files, in one plain tclsh: an empty
# header value of a SPEF file, an empty Liberty value (held as GS), a
# capacitive_load_unit of one entry, the SPEF units a unit line takes, a
# unit line without its number, a bad number of a table written over lines
# (named at its own line), read_lib -min, and resistors that leave an input
# port apart from its only sink; files that start with a UTF-8 byte-order
# mark read as without it; a SPEF file whose *NAME_MAP line is missing warns
# once per name, naming the file and the line (a tclsh of its own prints
# it). Then the SETUP_HOLD arc of a one-flop fixture, whose values are worked
# by hand from its tables, two libraries of the same cells read in either
# order, and the README's worked timing flow to its end.
#   tclsh8.6 dcalc_reader_messages_tclsh.tcl <build dir> <data dir>

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
# The flow of a tclsh of its own: -child <build> <lib> <verilog> <spef>;
# prints what link_design answers.
if {[lindex $argv 0] eq "-child"} {
    lassign $argv - build liberty netlist parasitics
    load [file join $build platform tcl libplatform_tcl.so] Atcl
    load [file join $build ddb dcalc libdelay_calc.so] Dcalc
    dcalc_tool -set_replay_log ""
    set b [dcalc_rows_read top tt $liberty $netlist $parasitics]
    puts "link_design: [catch {dcalc_tool $b-link_design top} message] $message"
    exit 0
}
dcalc_rows_start dcalc_reader_messages
dcalc_tool -set_replay_log ""

set two [slurp $lib]
set two_spef [slurp $spef]
set two_v [slurp $verilog]
# `text` with `from` replaced by `to` once, written as `name`; its path.
proc edited {name text from to} {
    if {[string first $from $text] < 0} { error "$name: no \"$from\"" }
    return [write $name [string map [list $from $to] $text]]
}
set version [edited version.spef $two_spef {*VERSION "1"} {*VERSION ""}]
set hertz [edited hertz.spef $two_spef {*T_UNIT 1 NS} {*T_UNIT 1 HZ}]
set no_number [edited no_number.spef $two_spef {*R_UNIT 1 KOHM} {*R_UNIT KOHM}]
set empty_cap [edited empty_cap.lib $two {capacitance : 2 ;} {capacitance : "" ;}]
set one_entry [edited one_entry.lib $two {capacitive_load_unit (1, ff)} {capacitive_load_unit (1)}]
set unit_only [edited unit_only.lib $two {capacitive_load_unit (1, ff)} {capacitive_load_unit (ff)}]
# The INV's cell_rise over lines, its 1e99 on line 35 of the file.
set bs [format %c 92]
set rows_table "cell_rise (t2x2) \{ index_1 (\"0.1, 0.2\") ; index_2 (\"1, 2\") ;\n          values ( $bs\n\
            \"0.1, 0.2\", $bs\n            \"0.3, 1e99\" $bs\n\n          ) ; \}"
set over_lines [edited over_lines.lib $two \
    {cell_rise (t2x2) { index_1 ("0.1, 0.2") ; index_2 ("1, 2") ; values ("0.1, 0.2", "0.3, 0.4") ; }} $rows_table]
# The README's block with the resistor from the input port in[9] to its only sink cut.
exec [file join $build bench/bench_vfx] --write_block=$dir --size=4
if {[regsub -line {^2 in\[9\]:1 u1:D .*$} [slurp [file join $dir block.spef]] "" cut_text] != 1} {
    error "block.spef: no resistor from in\[9\]:1 to u1:D"
}
set cut [write cut.spef $cut_text]
# The line of the net's *D_NET, which its refusal names.
set cut_line [expr {[lsearch -glob [split $cut_text \n] {\*D_NET in\[9\] *}] + 1}]
set sky130 [file join $data liberty sky130hd_tt.lib.gz]

set rows {
    {"an empty *VERSION" {builder lib; dcalc_tool $b-read_verilog $verilog} {dcalc_tool $b-read_parasitics $version}
     "*Cannot read $version at line 6: *" {{string[0] != 0: the header line *VERSION gives an empty value}}}
    {"an empty capacitance, quoted" {builder settings; dcalc_tool $b-read_lib $empty_cap; dcalc_tool $b-read_verilog $verilog}
     {dcalc_tool $b-link_design top} "*Cannot read $empty_cap: *"
     {{Error trying to convert string GS to a float (GS stands for an empty value: nothing, or "", where a value or a name goes): capacitance of}}}
    {"capacitive_load_unit (1)" {builder settings; dcalc_tool $b-read_lib $one_entry; dcalc_tool $b-read_verilog $verilog}
     {dcalc_tool $b-link_design top} "*Cannot read $one_entry: *"
     {{has fewer than 2 entries in the library two: capacitive_load_unit holds 1 entry, not a number and a unit; give both, such as capacitive_load_unit (1, ff)}}}
    {"capacitive_load_unit (ff)" {builder settings; dcalc_tool $b-read_lib $unit_only; dcalc_tool $b-read_verilog $verilog}
     {dcalc_tool $b-link_design top} "*Cannot read $unit_only: *" {{capacitive_load_unit holds 1 entry}}}
    {"a time unit of another quantity" {builder verilog} {dcalc_tool $b-read_parasitics $hertz}
     "*Cannot read $hertz at line 11: *" {{unknown unit "HZ" of *T_UNIT (a time unit: NS or PS, or S alone or after one of the prefixes F, P, N, U, M, K, in any letter case)}}}
    {"a unit line without its number" {builder verilog} {dcalc_tool $b-read_parasitics $no_number}
     "*Cannot read $no_number at line 13: *"
     {{Could not find numerical value and a metric unit in: KOHM: *R_UNIT KOHM gives no number: a unit line holds a positive number and a resistance unit: OHM or KOHM, or OHM alone or after}}}
    {"a bad number of a table over lines" {builder settings} {dcalc_tool $b-read_lib $over_lines}
     "*Cannot read $over_lines at line 35: values value 1e99 is out of the float range\n" {}}
    {"read_lib -min" {builder settings} {dcalc_tool $b-read_lib -min $lib}
     "*read_lib takes 1 argument*" {{two libraries that define the same cells (an early and a late one) are read by one read_lib each, in either order, and the build takes the maximum delays from the slower and the minimum ones from the faster}}}
    {"read_lib -max alone" {builder settings} {dcalc_tool $b-read_lib -max}
     "*read_lib takes a Liberty file, not -max; read_lib reads one library a call and takes no -min or -max: *" {}}
    {"an input port apart from its only sink"
     {set b [dcalc_tool [dcalc_tool -create_timing_manager Jadeon]-create_netlist_builder block block_common block]
      dcalc_tool $b-set_top_module block; dcalc_tool $b-set_operating_condition tt_025C_1v80
      dcalc_tool $b-read_lib $sky130; dcalc_tool $b-read_verilog [file join $dir block.v]
      dcalc_tool $b-read_parasitics $cut}
     {dcalc_tool $b-link_design block} "*Cannot read $cut at line $cut_line: *"
     {{the resistors of net in[9] leave its pins block/u1/D and block/in[9] apart, which the netlist wires together}}}
}
dcalc_rows_run $rows

# Files that start with a byte-order mark read as without one.
proc with_bom {name text} {
    set f [open $name wb]
    puts -nonewline $f "\xef\xbb\xbf[encoding convertto utf-8 $text]"
    close $f
    return [file join $::dir $name]
}
set marked [list [with_bom bom.lib $two] [with_bom bom.v $two_v] [with_bom bom.spef $two_spef]]
foreach kind {lib verilog spef} file $marked {
    set files [list $lib $verilog $spef]
    lset files [lsearch {lib verilog spef} $kind] $file
    if {[catch {dcalc_tool [dcalc_rows_read top tt {*}$files]-link_design top} message]} {
        failed "a $kind file that starts with a byte-order mark" $message
    } else {
        incr passed
    }
}

# A SPEF whose *NAME_MAP line is missing: its entries read as header lines,
# each net's name warned of once, at its line.
set mapped [string map {"\n*PORTS\n" "\n*NAME_MAP\n*1 in\n*2 out\n*3 n1\n\n*PORTS\n" "*D_NET in " "*D_NET *1 "
                        "*D_NET out " "*D_NET *2 " "*D_NET n1 " "*D_NET *3 "} $two_spef]
set no_map [write no_map.spef [string map {"*NAME_MAP\n" ""} $mapped]]
set code [catch {exec [info nameofexecutable] [info script] -child $build $lib $verilog $no_map 2>@1} out]
set warning "\[WARNING\] Could not resolve keyword '*1' in '*1': $no_map at line 24: the name map holds no *1, and\
 what the name stands for is left out; the file has no *NAME_MAP line: its name-map entries (the first at line 16)\
 were read as header lines"
if {$code != 0 || [string first $warning $out] < 0 || [regexp -all {keyword '\*1'} $out] != 1} {
    failed "a SPEF file without its *NAME_MAP line" "printed {$out}, expected {$warning} once"
} else {
    incr passed
}
# An empty related_pin is warned of with the note of GS.
set no_related [edited no_related.lib $two {related_pin : "A"} {related_pin : ""}]
set code [catch {exec [info nameofexecutable] [info script] -child $build $no_related $verilog "" 2>@1} out]
set warning "cell INV, pin Y: related_pin GS is no pin of the cell (GS stands for an empty value: nothing, or \"\",\
 where a value or a name goes)"
if {$code != 0 || [string first $warning $out] < 0} {
    failed "an empty related_pin" "printed {$out}, expected {$warning}"
} else {
    incr passed
}

# The sorted arcs of model `model` built from the libraries `libraries`,
# the netlist and the SPEF ("" for none) under top module top, installed
# with a corner of its own and annotated by a new manager.
set models 0
proc arcs_of {libraries netlist parasitics} {
    set model arcs[incr ::models]
    set builder [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $builder-create_netlist_builder $model ${model}_common $model
    dcalc_tool -set_top_module top
    dcalc_tool -set_operating_condition tt
    foreach liberty $libraries { dcalc_tool -read_lib $liberty }
    dcalc_tool -read_verilog $netlist
    if {$parasitics ne ""} { dcalc_tool -read_parasitics $parasitics }
    dcalc_tool -link_design top
    dcalc_tool $builder-install_model $model
    set f [open corners.txt w]
    puts $f "SYN_J300 C6 1000MV 85 $model default A $model"
    close $f
    dcalc_tool $builder-create_timing_db
    dcalc_tool -create_corner corners.txt
    dcalc_tool $builder-install_timing_db
    set reader [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $reader-load_corner SYN_J300 C6 1000MV 85 A
    set netlist [dcalc_tool $reader-create_netlist $model]
    dcalc_tool $netlist-register_all_pins
    return [lsort [dcalc_tool [dcalc_tool $netlist-annotate_timing]-get_arcs]]
}

# The one-flop fixture's SETUP_HOLD arc, worked from its tables: its
# library's transitions are full swing (20 % to 80 % with a derate of 0.6),
# so the ports' 100 ps (maximum) and 10 ps (minimum) are the tables' 0.1 and
# 0.01 ns. The maximum (upper-case) values are the hold requirement, taken
# at the slow clock and the fast data: hold_rising at (0.1, 0.01) gives
# 0.033 ns rising (RR) and 0.043 falling (RF). The minimum (lower-case) ones
# are minus the setup requirement, taken at the fast clock and the slow data:
# setup_rising at (0.01, 0.1) gives 0.12 ns rising (rr) and 0.22 falling (rf).
set flop [arcs_of [list [file join $here dcalc_one_flop.lib]] [file join $here dcalc_one_flop.v] ""]
check "the one-flop SETUP_HOLD arc" [lsearch -inline $flop "top/clk top/d SETUP_HOLD *"] \
    "top/clk top/d SETUP_HOLD RR:33.0,RF:43.0,rr:-120.0,rf:-220.0"

# Two libraries of the same cells: the maximum delays of the slower, the
# minimum ones of the faster, in either order.
set faster [write faster.lib [string map {
    {values ("0.1, 0.2", "0.3, 0.4")} {values ("0.05, 0.1", "0.15, 0.2")}
    {values ("0.5, 0.6", "0.7, 0.8")} {values ("0.25, 0.3", "0.35, 0.4")}
    {values ("1, 1", "2, 2")} {values ("0.5, 0.5", "1, 1")}
    {values ("1, 2", "3, 4")} {values ("0.5, 1", "1.5, 2")}} $two]]
# The upper-case values of arc `slow` and the lower-case ones of `fast`.
proc max_of_min_of {slow fast} {
    set delays [lindex [split [lindex $slow 0] " "] end]
    set upper [lmap d [split $delays ,] { if {[string is upper [string index $d 0]]} { set d } else continue }]
    set delays [lindex [split [lindex $fast 0] " "] end]
    set lower [lmap d [split $delays ,] { if {[string is lower [string index $d 0]]} { set d } else continue }]
    return [list "[join [lrange [split [lindex $slow 0] " "] 0 end-1] " "] [join [concat $upper $lower] ,]"]
}
set expected [max_of_min_of [arcs_of [list $lib] $verilog $spef] [arcs_of [list $faster] $verilog $spef]]
check "the slower library first" [arcs_of [list $lib $faster] $verilog $spef] $expected
check "the faster library first" [arcs_of [list $faster $lib] $verilog $spef] $expected

dcalc_rows_readme_flow
dcalc_rows_finish "dcalc reader messages"
