# Timing groups whose arcs the build leaves out (without related_pin, or
# naming a pin their cell lacks) are warned of once per library, with how
# many were skipped and the first five (cell, pin, what is missing), and the
# build succeeds: each row edits a library of a flow (the two-cell fixture
# with its SPEF, the sky130 block the README builds, the asap7 buffer with
# its current tables) and runs the flow as a user types it, in a tclsh of its
# own whose output is read (the warning goes to the standard error). A cell
# the netlist does not use has no arcs built, and its timing groups no
# warning. The interpreter then runs the README's worked timing flow to its
# end and prints the README's arcs.
#   tclsh8.6 dcalc_skipped_arcs_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them, else from the build folder. The run works in a temporary folder
# of its own.

# The flow of one row: -flow <build dir> <top> <operating condition> <files>.
# It prints what the builder prints and, at the end, link_design's result.
source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
if {[lindex $argv 0] eq "-flow"} {
    lassign $argv - build top op liberty netlist parasitics
    if {[info commands dcalc_tool] eq "" && [catch {package require ::velmora::dcalc}]} {
        load [file join $build platform tcl libplatform_tcl.so] Atcl
        load [file join $build ddb dcalc libdelay_calc.so] Dcalc
    }
    dcalc_tool -set_replay_log ""
    set b [dcalc_rows_read $top $op $liberty $netlist $parasitics]
    puts "link_design: [catch {dcalc_tool $b-link_design $top} message] $message"
    exit 0
}
dcalc_rows_start dcalc_skipped_arcs
dcalc_tool -set_replay_log ""

dcalc_rows_library_flows

# The library of `flow` with its first line that matches `from` (a regular
# expression over whole lines) after the texts `after` (each found after the
# one before) replaced by `to`, written as `name`; its path.
proc edited {name flow after from to} {
    set text $::original($flow)
    set start 0
    foreach text_before $after { set start [string first $text_before $text $start] }
    set tail [string range $text $start end]
    if {$start < 0 || [regsub -line -- $from $tail $to tail] != 1} { error "$name: no line to edit in $flow" }
    return [write $name.lib [string range $text 0 $start-1]$tail]
}

# Six timing groups of INV's output naming pins INV lacks.
set lacking ""
foreach n {1 2 3 4 5 6} {
    append lacking "      timing () { related_pin : \"N$n\" ; timing_sense : negative_unate ;\
 cell_rise (t2x2) { index_1 (\"0.1, 0.2\") ; index_2 (\"1, 2\") ; values (\"0.1, 0.2\", \"0.3, 0.4\") ; } }\n"
}
set a21oi {cell ("sky130_fd_sc_hd__a21oi_1")}
set nand2 {cell ("sky130_fd_sc_hd__nand2_1")}
set text "of its timing groups name no related pin or a pin their cell lacks, and their arcs are not built:"
# Rows: what, the flow, the library (edited, or "" for the flow's own), the
# warning link_design must give once ("": none).
set rows [list \
    [list "a timing group without related_pin" two [edited no_related two "" {related_pin : "A" ; } ""] \
         "Timing arcs of library two of $dir/no_related.lib: 1 $text cell INV, pin Y: no related_pin"] \
    [list "related pins the cells lack" two [string map {{related_pin : "A"} {related_pin : "Q"}} $original(two)] \
         "Timing arcs of library two of $dir/no_pin.lib: 2 $text cell INV, pin Y: related_pin Q is no pin of the\
 cell; cell BUF, pin X: related_pin Q is no pin of the cell"] \
    [list "more than five" two [edited lacking two "" {^      timing \(\) \{ related_pin : "A" ;} "$lacking&"] \
         "Timing arcs of library two of $dir/lacking.lib: 6 $text cell INV, pin Y: related_pin N1 is no pin of the\
 cell; cell INV, pin Y: related_pin N2 is no pin of the cell; cell INV, pin Y: related_pin N3 is no pin of the cell;\
 cell INV, pin Y: related_pin N4 is no pin of the cell; cell INV, pin Y: related_pin N5 is no pin of the cell and 1\
 more"] \
    [list "sky130: a timing group without related_pin" sky130 \
         [edited sky130_no_related sky130 [list $a21oi "timing () \{"] {^ *related_pin : "A1";} ""] \
         "Timing arcs of library sky130_fd_sc_hd__tt_025C_1v80 of $dir/sky130_no_related.lib: 1 $text cell\
 sky130_fd_sc_hd__a21oi_1, pin Y: no related_pin"] \
    [list "sky130: a cell the netlist does not use" sky130 \
         [edited sky130_unused sky130 [list $nand2 "timing () \{"] {^ *related_pin : "A";} ""] ""] \
    [list "asap7: a timing group with current tables without related_pin" asap7 \
         [edited asap7_no_related asap7 {"cell (BUFx2_ASAP7_75t_R)" "timing () \{"} {^ *related_pin : "A";} ""] \
         "Timing arcs of library asap7_small_ff of $dir/asap7_no_related.lib: 1 $text cell BUFx2_ASAP7_75t_R, pin Y:\
 no related_pin"] \
    [list "the two-cell fixture" two $lib ""] \
]
# The second row's library, written under its name.
lset rows 1 2 [write no_pin.lib [lindex $rows 1 2]]
foreach row $rows {
    lassign $row what flow liberty warning
    lassign [dict get $flows $flow] top op netlist parasitics
    if {[catch {exec [info nameofexecutable] [info script] -flow $build $top $op $liberty $netlist $parasitics 2>@1} \
             out]} {
        failed $what "the flow's tclsh failed: $out"
        continue
    }
    dcalc_rows_build_warns $what $out {of its timing groups name no related pin} \
        [expr {$warning eq "" ? "" : "Warning (336050): $warning\n"}]
}

dcalc_rows_readme_flow
dcalc_rows_finish "dcalc skipped arcs"
