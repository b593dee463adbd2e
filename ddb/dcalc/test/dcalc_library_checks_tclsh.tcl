# A cell library that the build refuses fails link_design in a plain tclsh
# and the interpreter goes on: each row edits a real library (asap7_small_ff
# of the data folder) so that one check of the build fails, runs a whole
# build sequence on the edited copy and expects link_design to fail with the
# check's text, naming the edited file and the library group (the last row
# keeps the file as it is and uses its AND gate, one of whose current
# waveforms falls short of the output's rail). With every row
# done in one interpreter, the README's worked timing flow then runs in it to
# its end and must print the README's arcs.
#   tclsh8.6 dcalc_library_checks_tclsh.tcl <build dir> <data dir>
# The script loads the packages from the build folder itself and works in a
# temporary folder of its own.

set here [file dirname [file normalize [info script]]]
source [file join $here dcalc_tclsh_test.tcl]
set layer [file normalize [file join [lindex $argv 0] platform/tcl/libplatform_tcl.so]]
set dcalc [file normalize [file join [lindex $argv 0] ddb/dcalc/libdelay_calc.so]]
dcalc_tclsh_start dcalc_library_checks_tclsh {build data}
dcalc_tool -set_replay_log ""

set f [open "|gzip -dc [list $data/liberty/asap7_small_ff.lib.gz]"]
set original [read $f]
close $f
set f [open top.v w]
puts $f "module top (a, y);\n  input a;\n  output y;\n  BUFx2_ASAP7_75t_R u1 (.A(a), .Y(y));\nendmodule"
close $f
set f [open and2.v w]
puts $f "module top (a, b, y);\n  input a, b;\n  output y;\n  AND2x2_ASAP7_75t_R u1 (.A(a), .B(b), .Y(y));\nendmodule"
close $f

# The library with the lines `from` (a regular expression matching whole
# lines, once) replaced by `to`, written as `name`; its normalised path.
proc edited {name from to} {
    if {[regsub -line -- $from $::original $to text] != 1} { error "$name: the edit matches no single line" }
    set f [open $name w]
    puts -nonewline $f $text
    close $f
    return [file normalize $name]
}

# One build sequence over `lib`, as a user types it; link_design's code and
# result. `verilog` 0 leaves the netlist out, 1 reads top.v (a buffer), 2
# and2.v (an AND gate).
proc link {lib verilog} {
    dcalc_tool -create_timing_manager Jadeon
    dcalc_tool -create_netlist_builder top top_common top
    dcalc_tool -set_top_module top
    dcalc_tool -set_operating_condition PVT_0P77V_0C
    dcalc_tool -read_lib $lib
    if {$verilog} { dcalc_tool -read_verilog [file normalize [lindex {- top.v and2.v} $verilog]] }
    set code [catch {dcalc_tool -link_design top} result]
    return [list $code $result]
}

set bypass_note " (a failed check: the line bypass_ie_on_timing_checks = on in the settings file that\
 DD_SETTINGS_FILE names prints it and goes on)"
set library "library (asap7_small_ff)"
set in "in the library asap7_small_ff"
# check, lines edited (from, to), the netlist read, the reason, the group named.
set rows [list \
    1 {^library \(asap7_small_ff\) \{} "library \{" 0 \
        "library name does not exist in \{comment=GS\}\{date=\$Date: Mon Dec  7 13:57:12 2020 \$\}*" GS \
    2 {^  time_unit : "1ps";} "" 1 "time_unit specifier is missing $in" $library \
    3 {^  time_unit : "1ps";} {  time_unit : "1 ps";} 1 \
        "time_unit specifier is not 1ns or 1ps, instead is 1 ps $in" $library \
    4 {^  default_operating_conditions : .*} "" 1 "default_operating_conditions specifier is missing $in" $library \
    5 {^  default_operating_conditions : .*} "  default_operating_conditions : PVT_0P63V_100C;" 1 \
        "top module top default_operating_condition PVT_0P63V_100C $in is not equal to the one set for the build\
 PVT_0P77V_0C; the line allow_inconsistent_operating_conditions:true in a check waiver file given to\
 load_check_waiver_file before link_design reads libraries of other default operating conditions" $library \
    6 {^  nom_process : 1;} "" 1 "nom_process specifier is missing $in" $library \
    7 {^  nom_voltage : 0.77;} "" 1 "nom_voltage specifier is missing $in" $library \
    8 {^  nom_temperature : 0;} "" 1 "nom_temperature specifier is missing $in" $library \
    10 {^  voltage_unit : "1V";} "" 1 "voltage_unit specifier is missing $in" $library \
    11 {^  voltage_unit : "1V";} {  voltage_unit : "1v";} 1 \
        "voltage_unit specifier is not 1V, instead is 1v $in" $library \
    12 {^  capacitive_load_unit \(1,ff\);} "" 1 "capacitive_load_unit specifier is missing $in" $library \
    13 {^  capacitive_load_unit \(1,ff\);} "  capacitive_load_unit (1,ff,x);" 1 \
        "capacitive load unit specifier has more than 2 entries $in: capacitive_load_unit holds 3 entries, not a\
 number and a unit; give both, such as capacitive_load_unit (1, ff)" $library \
    14 {^  capacitive_load_unit \(1,ff\);} "  capacitive_load_unit (1,FF);" 1 \
        "capacitive_load_unit is FF instead of pf or ff $in" $library \
    15 {^  current_unit : "1mA";} "" 1 "current_unit specifier is missing $in" $library \
    16 {^  current_unit : "1mA";} {  current_unit : "1uA";} 1 \
        "current_unit specifier is not 1mA, instead is 1uA $in" $library \
    17 {^  pulling_resistance_unit : "1kohm";} "" 1 "pulling_resistance_unit specifier is missing $in" $library \
    18 {^  pulling_resistance_unit : "1kohm";} {  pulling_resistance_unit : "1Kohm";} 1 \
        "pulling_resistance_unit specifier is not 1ohm or 1kohm, instead is 1Kohm $in" $library \
    19 {^  slew_derate_from_library : 1;} "" 1 "slew_derate_from_library specifier is missing $in; add the line\
 slew_derate_from_library : 1.0 ; to the library's header: 1.0 is Liberty's default" $library \
    20 {^  slew_lower_threshold_pct_rise : 10;} "" 1 "slew_lower_threshold_pct_rise specifier is missing $in" $library \
    21 {^  slew_lower_threshold_pct_fall : 10;} "" 1 "slew_lower_threshold_pct_fall specifier is missing $in" $library \
    22 {^  slew_upper_threshold_pct_rise : 90;} "" 1 "slew_upper_threshold_pct_rise specifier is missing $in" $library \
    23 {^  slew_upper_threshold_pct_fall : 90;} "" 1 "slew_upper_threshold_pct_fall specifier is missing $in" $library \
    24 {^  slew_derate_from_library : 1;} "  slew_derate_from_library : 0;" 1 \
        "slew_derate_from_library specifier is 0.0 $in, which is not expected" $library \
    25 {^  slew_lower_threshold_pct_fall : 10;} "  slew_lower_threshold_pct_fall : 20;" 1 \
        "slew_lower_threshold_pct_rise specifier 10 does not equal slew_lower_threshold_pct_fall specifier 20 $in" \
        $library \
    26 {^  slew_upper_threshold_pct_fall : 90;} "  slew_upper_threshold_pct_fall : 80;" 1 \
        "slew_upper_threshold_pct_rise specifier 90 does not equal slew_upper_threshold_pct_fall specifier 80 $in" \
        $library \
    27 "^  slew_lower_threshold_pct_fall : 10;\n  slew_lower_threshold_pct_rise : 10;" \
        "  slew_lower_threshold_pct_fall : -10;\n  slew_lower_threshold_pct_rise : -10;" 1 \
        "slew_lower_threshold_pct_rise specifier -10 is less than 0 $in" $library \
    28 "^  slew_upper_threshold_pct_fall : 90;\n  slew_upper_threshold_pct_rise : 90;" \
        "  slew_upper_threshold_pct_fall : 110;\n  slew_upper_threshold_pct_rise : 110;" 1 \
        "slew_upper_threshold_pct_rise specifier 110 is more than 100 $in" $library \
    29 {^  slew_derate_from_library : 1;} "  slew_derate_from_library : 0.5;" 1 \
        "The difference of slew_upper_threshold_pct_rise 90 and slew_lower_threshold_pct_rise 10 divided by\
 slew_derate_from_library 0.5 is 160.000000, which is bigger than 100 $in" $library \
    30 {^  delay_model : table_lookup;} "" 1 "delay_model specifier is missing $in" $library \
    31 {^  delay_model : table_lookup;} "  delay_model : polynomial;" 1 \
        "delay_model is polynomial instead of table_lookup $in" $library \
    32 {^  input_threshold_pct_rise : 50;} "" 1 "input_threshold_pct_rise specifier is missing $in" $library \
    33 {^  input_threshold_pct_rise : 50;} "  input_threshold_pct_rise : 40;" 1 \
        "input_threshold_pct_rise specifier is not 50.0, instead is 40 $in" $library \
    34 {^  input_threshold_pct_fall : 50;} "" 1 "input_threshold_pct_fall specifier is missing $in" $library \
    35 {^  input_threshold_pct_fall : 50;} "  input_threshold_pct_fall : 40;" 1 \
        "input_threshold_pct_fall specifier is not 50.0, instead is 40 $in" $library \
    36 {^  output_threshold_pct_rise : 50;} "" 1 "output_threshold_pct_rise specifier is missing $in" $library \
    37 {^  output_threshold_pct_rise : 50;} "  output_threshold_pct_rise : 40;" 1 \
        "output_threshold_pct_rise specifier is not 50.0, instead is 40 $in" $library \
    38 {^  output_threshold_pct_fall : 50;} "" 1 "output_threshold_pct_fall specifier is missing $in" $library \
    39 {^  output_threshold_pct_fall : 50;} "  output_threshold_pct_fall : 40;" 1 \
        "output_threshold_pct_fall specifier is not 50.0, instead is 40 $in" $library \
    temperature {^    temperature : 0;} "" 1 "Temperature attribute does not exist in asap7_small_ff" \
        "$library / operating_conditions (PVT_0P77V_0C)" \
    capacitance_unit {^  capacitive_load_unit \(1,ff\);} "  capacitive_load_unit (0,ff);" 1 \
        "!DCALC_FLOAT_COMPARE::is_equal(unit, 0): capacitive_load_unit scale 0 reads as 0, not a positive number,\
 $in: every capacitance of the library would be 0; give a positive number and pf or ff, such as\
 capacitive_load_unit (1, ff)" "capacitive_load_unit of $library" \
    current_waveform {^  time_unit : "1ps";} {  time_unit : "1ps";} 2 \
        "PIN: Y RELATED_PIN: B INDEX1: 320 INDEX2: 92.16: Integrated current waveform does not reach voltage rails 0\
 0.685867 (0 0.77)" "$library / cell (AND2x2_ASAP7_75t_R) / pin (Y) / timing (B) / output_current_rise" \
]
foreach {row from to verilog reason named} $rows {
    set lib [edited row_$row.lib $from $to]
    lassign [link $lib $verilog] code result
    # A named group path follows "in", an attribute's its name and "of".
    set where [expr {[string match "* of *" $named] ? ": $named" : ": in $named"}]
    # A numbered check says how bypass_ie_on_timing_checks passes it over.
    set note [expr {[string is integer $row] ? $::bypass_note : ""}]
    set expected "command: link_design had 1 errors\nError 1: Cannot read $lib: $reason$where$note\n"
    if {$code != 1 || ![string match [string map {\[ \\\[ \] \\\]} $expected] $result]} {
        puts stderr "FAILED: row $row: got {$code $result}, expected {1 $expected}"
        incr failures
    }
    check "row $row: the session goes on" [dcalc_tool -type] NETLIST_BUILDER
}
# The unedited library links.
check "the unedited library" [link [edited row_none.lib {^  time_unit : "1ps";} {  time_unit : "1ps";}] 1] {0 {}}

# The README's worked timing flow, in this interpreter.
dcalc_tclsh_readme_flow [file join $here ../../../README.md]

dcalc_tclsh_finish "dcalc library checks in a plain tclsh: ok"
