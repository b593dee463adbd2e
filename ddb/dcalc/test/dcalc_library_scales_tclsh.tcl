# Unit scales of a library header that would give the model negative or
# infinite values fail link_design in a plain tclsh, naming the library and
# the attribute, and the interpreter goes on: each row edits one header line
# of a library of a flow (the two-cell fixture with its SPEF, the sky130
# block the README builds, the asap7 buffer), runs the whole flow as a user
# types it and expects link_design to fail with "Cannot read <the edited
# library>: <reason>". A scale is refused before the build changes
# the model, so that link_design given again says the same; a capacitance
# that a sound scale carries beyond the float range is refused inside the
# build, as are a timing group that runs from its pin to that pin itself
# and a check from an output pin (after which the builder's model is
# withdrawn). With every row done in one interpreter, the README's worked
# timing flow then runs in it to its end and must print the README's arcs.
#   tclsh8.6 dcalc_library_scales_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them, else from the build folder. The run works in a temporary folder
# of its own.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_library_scales_tclsh
dcalc_tool -set_replay_log ""

dcalc_rows_library_flows

# The library of `flow` with each line matching `from` (a regular
# expression over whole lines; `count` of them) replaced by `to`, and then
# the first match of each further pair of `more` (expression, replacement),
# written as `name`; its path.
proc scaled {name flow from to {count 1} {more {}}} {
    if {[regsub -all -line -- $from $::original($flow) $to text] != $count} {
        error "$name: the edit does not match $count line(s) of the $flow library"
    }
    foreach {from to} $more {
        if {![regsub -- $from $text $to text]} { error "$name: the edit does not match the $flow library" }
    }
    return [write $name.lib $text]
}

# The flow with library `path`, as a user types it, up to link_design: its
# error when it fails. `again`: link_design is given again and must fail
# the same way (the refusal came before the build changed the model).
proc link {flow path {again 1}} {
    lassign [dict get $::flows $flow] top op netlist parasitics
    set b [dcalc_rows_read $top $op $path $netlist $parasitics]
    if {![catch {dcalc_tool $b-link_design $top} first]} { return "link_design succeeded" }
    if {$again && [catch {dcalc_tool $b-link_design $top} second] && $second ne $first} {
        error "link_design again: {$second} after {$first}"
    }
    error $first
}

set cap_unit {^  capacitive_load_unit \(1, ff\) ;}
set sky130_cap_unit {^    capacitive_load_unit\(1.0000000000, "pf"\);}
set asap7_cap_unit {^  capacitive_load_unit \(1,ff\);}
set not_positive "is not a positive number of the float range"
set reads_as_0 "not a positive number, in the library two: every capacitance of the library would be 0; give a\
 positive number and pf or ff, such as capacitive_load_unit (1, ff): capacitive_load_unit of library (two)"
set self_feeding "the timing group's related_pin names the pin the group is in, which only a check of that pin may\
 (timing_type min_pulse_width or minimum_period); give the group its timing_type or name the pin the arc starts\
 from (the check waiver test_self_feeding_edge lets such an arc through): related_pin of library"
set inv_related_pin {^(      timing \(\) \{ related_pin : )"A"( ; timing_sense : negative_unate ;)$}
set dfxtp_pulse_width {(cell \("sky130_fd_sc_hd__dfxtp_1"\).*?)timing_type : "min_pulse_width";}
set transition_scale "not a positive number of the float range, in the library"
# Rows: what, the edited library (a script that sets `path`), link_design,
# the pattern of its error (substituted before the script runs: it names the
# library by its name in the run's folder) and the texts it must name.
set rows {
    {"a negative capacitance scale" {set path [scaled negative two $cap_unit "  capacitive_load_unit (-1, ff) ;"]}
     {link two $path}
     "*Cannot read $dir/negative.lib: capacitive_load_unit scale -1 $not_positive (-0.001 pF) in the library two:\
 capacitive_load_unit of library (two)\n" {}}
    {"a capacitance scale beyond the float range" {set path [scaled huge two $cap_unit "  capacitive_load_unit (1e300, ff) ;"]}
     {link two $path}
     "*Cannot read $dir/huge.lib: capacitive_load_unit scale 1e300 $not_positive (inf pF) in the library two:*" {}}
    {"an infinite capacitance scale" {set path [scaled infinite two $cap_unit "  capacitive_load_unit (1e999, pf) ;"]}
     {link two $path}
     "*Cannot read $dir/infinite.lib: capacitive_load_unit scale 1e999 $not_positive (inf pF) in the library two:*" {}}
    {"a scale that would carry a pin's capacitance beyond the float range"
     {set path [scaled carried two $cap_unit "  capacitive_load_unit (3e38, pf) ;"]}
     {link two $path 0}
     "*Cannot read $dir/carried.lib: capacitive_load_unit scale 3e38 gives 3e+38 pF, outside 1e-18 to 1e+18 pF\
 (the delay calculation takes scales from 1e-18 to 1e18) in the library two: capacitive_load_unit of library (two)\n" {}}
    {"a pin's capacitance that a sound scale carries beyond the float range"
     {set path [scaled carried_cap two $cap_unit "  capacitive_load_unit (1e3, pf) ;" 1 {{capacitance : 2 ;} {capacitance : 1e36 ;}}]}
     {link two $path 0}
     "*Cannot read $dir/carried_cap.lib: capacitance 1e36 scaled by the capacitive_load_unit of the library gives\
 1e+39 pF, beyond the float range: capacitance of library (two) / cell (INV) / pin (A)\n" {}}
    {"a scale that would carry a table's load beyond the float range"
     {set path [scaled table two $cap_unit "  capacitive_load_unit (1e37, pf) ;" 1 {{(cell_rise \(t2x2\) \{ index_1 \("0.1, 0.2"\) ; index_2 \()"1, 2"} {\1"1, 100"}}]}
     {link two $path 0}
     "*Cannot read $dir/table.lib: capacitive_load_unit scale 1e37 gives 1e+37 pF, outside 1e-18 to 1e+18 pF*" {}}
    {"a negative slew derate" {set path [scaled derate two {^  slew_derate_from_library : 0.5 ;} \
                                             "  slew_derate_from_library : -0.5 ;"]}
     {link two $path}
     "*Cannot read $dir/derate.lib: slew_derate_from_library -0.5 with slew_lower_threshold_pct_rise 30 and\
 slew_upper_threshold_pct_rise 70 gives the transition scale -1.25, $transition_scale two*:\
 slew_derate_from_library of library (two)\n" {}}
    {"slew thresholds upside down" {set path [scaled thresholds two {^  slew_lower_threshold_pct_(rise|fall) : 30 ;} \
                                                 {  slew_lower_threshold_pct_\1 : 80 ;} 2]}
     {link two $path}
     "*Cannot read $dir/thresholds.lib: slew_derate_from_library 0.5 with slew_lower_threshold_pct_rise 80\
 and slew_upper_threshold_pct_rise 70 gives the transition scale -5, $transition_scale two*" {}}
    {"a capacitance scale of 0" {set path [scaled zero two $cap_unit "  capacitive_load_unit (0, ff) ;"]}
     {link two $path}
     "*Cannot read $dir/zero.lib: !DCALC_FLOAT_COMPARE::is_equal(unit, 0): capacitive_load_unit scale 0\
 reads as 0, $reads_as_0\n" {}}
    {"a capacitance scale that is no number" {set path [scaled text two $cap_unit "  capacitive_load_unit (x, ff) ;"]}
     {link two $path}
     "*Cannot read $dir/text.lib: !DCALC_FLOAT_COMPARE::is_equal(unit, 0): capacitive_load_unit scale x\
 is no number (read as 0), $reads_as_0\n" {}}
    {"a timing group related to its own pin" {set path [scaled self_feeding two $inv_related_pin {\1"Y"\2}]}
     {link two $path 0}
     "*Cannot read $dir/self_feeding.lib: Unexpected self feeding COMBINATIONAL edge in INV pin Y:\
 $self_feeding (two) / cell (INV) / pin (Y) / timing (Y)\n" {}}
    {"a setup check from an output pin"
     {set path [scaled setup_from_output two {^    pin \(A\) \{ direction : input ; capacitance : 2 ; \}$} \
                    "    pin (A) { direction : input ; capacitance : 2 ;\n      timing () { related_pin : \"Y\" ;\
 timing_type : setup_rising ;\n        rise_constraint (t2x2) { index_1 (\"0.1, 0.2\") ; index_2 (\"1, 2\") ;\
 values (\"0.1, 0.2\", \"0.3, 0.4\") ; } } }"]}
     {link two $path 0}
     "*Cannot read $dir/setup_from_output.lib: TIMING CHECK FAILED: FOUND AN UNEXPECTED SETUP_HOLD EDGE IN\
 INV BETWEEN Y (output) AND A (input): in library (two) / cell (INV) / pin (A) / timing (Y) / rise_constraint (t2x2)\
 (a failed check: *)\n" {}}
    {"a timing group related to its own pin: the model is withdrawn"
     {set b [dcalc_rows_read top tt [file join $dir self_feeding.lib] $verilog $spef]
      catch {dcalc_tool $b-link_design top}}
     {dcalc_tool $b-read_parasitics $spef}
     "*link_design failed on this builder's files after its model was begun: the model is incomplete and withdrawn;*"
     {}}
    {"sky130: a flip-flop's pulse-width check without its timing_type"
     {set path [scaled sky130_pulse_width sky130 $sky130_cap_unit {\0} 1 [list $dfxtp_pulse_width {\1}]]}
     {link sky130 $path 0}
     "*Cannot read $dir/sky130_pulse_width.lib: Unexpected self feeding COMBINATIONAL edge in\
 sky130_fd_sc_hd__dfxtp_1 pin CLK: $self_feeding (sky130_fd_sc_hd__tt_025C_1v80) / cell (sky130_fd_sc_hd__dfxtp_1) /\
 pin (CLK) / timing (CLK)\n" {}}
    {"sky130: a negative capacitance scale" {set path [scaled sky130_negative sky130 $sky130_cap_unit \
                                                           {    capacitive_load_unit(-1, "pf");}]}
     {link sky130 $path}
     "*Cannot read $dir/sky130_negative.lib: capacitive_load_unit scale -1 $not_positive (-1 pF) in the library\
 sky130_fd_sc_hd__tt_025C_1v80: capacitive_load_unit of library (sky130_fd_sc_hd__tt_025C_1v80)\n" {}}
    {"sky130: a capacitance scale beyond the float range" {set path [scaled sky130_huge sky130 $sky130_cap_unit \
                                                                         {    capacitive_load_unit(1e300, "pf");}]}
     {link sky130 $path}
     "*Cannot read $dir/sky130_huge.lib: capacitive_load_unit scale 1e300 $not_positive (inf pF)*" {}}
    {"asap7: a negative capacitance scale" {set path [scaled asap7_negative asap7 $asap7_cap_unit \
                                                          "  capacitive_load_unit (-1,ff);"]}
     {link asap7 $path}
     "*Cannot read $dir/asap7_negative.lib: capacitive_load_unit scale -1 $not_positive (-0.001 pF) in the library\
 asap7_small_ff: capacitive_load_unit of library (asap7_small_ff)\n" {}}
    {"asap7: an infinite capacitance scale" {set path [scaled asap7_infinite asap7 $asap7_cap_unit \
                                                           "  capacitive_load_unit (1e999,ff);"]}
     {link asap7 $path}
     "*Cannot read $dir/asap7_infinite.lib: capacitive_load_unit scale 1e999 $not_positive (inf pF)*" {}}
    {"asap7: a negative slew derate" {set path [scaled asap7_derate asap7 {^  slew_derate_from_library : 1;} \
                                                    "  slew_derate_from_library : -1;"]}
     {link asap7 $path}
     "*Cannot read $dir/asap7_derate.lib: slew_derate_from_library -1 with * gives the transition scale -1.25,\
 $transition_scale asap7_small_ff*" {}}
}
dcalc_rows_run $rows

# The unedited libraries link in each flow.
foreach flow {two sky130 asap7} {
    if {[catch {link $flow [write unedited_$flow.lib $original($flow)]} message]} {
        failed "the unedited $flow library" $message
    } else {
        incr passed
    }
}

dcalc_rows_readme_flow
dcalc_rows_finish "dcalc library scales"
