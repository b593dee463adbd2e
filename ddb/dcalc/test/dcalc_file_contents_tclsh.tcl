# A user's files whose contents the build cannot take fail their command in
# a plain tclsh and the interpreter goes on: each row edits one line of a
# file of a flow (the two-cell fixture, the sky130 block the README builds,
# the asap7 buffer, whose library has current tables), runs the whole flow as
# a user types it and expects the row's command to fail with "Cannot read
# <the edited file> at line <line>: <reason>" (a glob; without "at line" for
# a library, whose store keeps no lines). A builder whose build
# failed after it had begun the model refuses a second link_design. With
# every row done in one interpreter, the README's worked timing flow then
# runs in it to its end and must print the README's arcs.
#   tclsh8.6 dcalc_file_contents_tclsh.tcl <build dir> <data dir>
# The script loads the packages from the build folder itself and works in a
# temporary folder of its own.

set here [file dirname [file normalize [info script]]]
source [file join $here dcalc_tclsh_test.tcl]
set layer [file normalize [file join [lindex $argv 0] platform/tcl/libplatform_tcl.so]]
set dcalc [file normalize [file join [lindex $argv 0] ddb/dcalc/libdelay_calc.so]]
dcalc_tclsh_start dcalc_file_contents_tclsh {build data}
dcalc_tool -set_replay_log ""

proc write {name text} {
    set f [open $name w]
    puts -nonewline $f $text
    close $f
    return [file normalize $name]
}

# The flows: each file's text by its name, and the flow's settings (top,
# operating condition, the files in reading order).
exec [file join $build bench/bench_vfx] --write_block=. --size=4
write buf.v "module top (a, y);\n  input a;\n  output y;\n  BUFx2_ASAP7_75t_R u1 (.A(a), .Y(y));\nendmodule\n"
foreach {name path} [list two.lib $here/dcalc_tool_two_cell.lib two.v $here/dcalc_tool_two_cell.v \
                         two.spef $here/dcalc_tool_two_cell.spef sky130.lib $data/liberty/sky130hd_tt.lib.gz \
                         block.v block.v block.spef block.spef asap7.lib $data/liberty/asap7_small_ff.lib.gz buf.v buf.v] {
    set original($name) [slurp $path]
}
set flows [dict create \
    two.lib {top tt {two.lib two.v two.spef}} two.v {top tt {two.lib two.v two.spef}} \
    two.spef {top tt {two.lib two.v two.spef}} \
    sky130.lib {block tt_025C_1v80 {sky130.lib block.v block.spef}} \
    block.v {block tt_025C_1v80 {sky130.lib block.v block.spef}} \
    block.spef {block tt_025C_1v80 {sky130.lib block.v block.spef}} \
    asap7.lib {top PVT_0P77V_0C {asap7.lib buf.v}}]
set reader {.lib -read_lib .v -read_verilog .spef -read_parasitics}

# File `file` with the first line matching `from` (a regular expression
# over whole lines) after the text `after` replaced by `to`, written as
# `row`'s copy; its path.
proc edited {row file after from to} {
    set text $::original($file)
    set start [expr {$after eq "" ? 0 : [string first $after $text]}]
    if {$start < 0} { error "$row: $file holds no \"$after\"" }
    set tail [string range $text $start end]
    if {[regsub -line -- $from $tail $to tail] != 1} { error "$row: the edit matches no line of $file" }
    return [write $row.[string range $file [string first . $file]+1 end] [string range $text 0 $start-1]$tail]
}

# One flow as a user types it, with `file` replaced by `path`; the code
# and result of the first command that fails (and its name), or {0 {} ""}.
# The manager and the builder are left in ::manager and ::builder.
proc flow {file path {waivers ""}} {
    lassign [dict get $::flows $file] top op files
    set ::manager [dcalc_tool -create_timing_manager Jadeon]
    set ::builder [dcalc_tool $::manager-create_netlist_builder $top ${top}_common $top]
    dcalc_tool -set_top_module $top
    dcalc_tool -set_operating_condition $op
    if {$waivers ne ""} { dcalc_tool -load_check_waiver_file [write waivers.txt $waivers] }
    foreach name $files {
        set given [expr {$name eq $file ? $path : [write $name $::original($name)]}]
        set command [dict get $::reader [file extension $name]]
        if {[catch {dcalc_tool $command $given} result]} { return [list 1 $result $command] }
    }
    if {[catch {dcalc_tool -link_design $top} result]} { return [list 1 $result -link_design] }
    return {0 {} ""}
}

set bypass " (a failed check: the line bypass_ie_on_timing_checks = on in the settings file that DD_SETTINGS_FILE\
 names prints it and goes on)"
set inv "library (two) / cell (INV) / pin (Y) / timing (A)"
set buf "library (two) / cell (BUF)"
set a21oi "cell (\"sky130_fd_sc_hd__a21oi_1\")"
set sky130 "library (sky130_fd_sc_hd__tt_025C_1v80) / cell (sky130_fd_sc_hd__a21oi_1)"
set buffer "cell (BUFx2_ASAP7_75t_R)"
# name, file, edit (the text the line follows, the line, its replacement),
# the command that fails, where link_design refused it (early: before the
# model changed, so that it can be given again; build: after, so that the
# builder refuses to build again and the manager no longer holds the model;
# - for another command), its line and the reason (a glob, after the line).
set rows [list \
    variable_1 two.lib "" {^    variable_1 : .*} "" -link_design early 0 \
        "keys.exists(\"variable_1\"): the template has no variable_1: in library (two) / lu_table_template (t2x2)" \
    variable_2 two.lib "" {^    variable_2 : .*} "" -link_design build 0 \
        "lut_template_info\\\[library\\\]\\\[delay_table_type\\\].size() == 2: the template t2x2 has 1 variables\
 for a table of 2 indices: in $inv / cell_rise (t2x2)" \
    index_text two.lib "cell (INV)" {index_2 \("1, 2"\) ; values \("0.1} {index_2 ("1, 2,x") ; values ("0.1} \
        -link_design build 0 "Error trying to convert string 1, 2,x to a float array: index_2 of $inv / cell_rise (t2x2)" \
    no_index_2 two.lib "cell (INV)" {index_2 \("1, 2"\) ; values \("0.1} {values ("0.1} -link_design build 0 \
        "lut_template_info\\\[library\\\]\\\[delay_table_type\\\].size() == 1: the template t2x2 has 2 variables\
 for a table of 1 indices: in $inv / cell_rise (t2x2)" \
    index_order two.lib "cell (INV)" {index_1 \("0.1, 0.2"\) ; index_2 \("1, 2"\) ; values \("0.1}\
        {index_1 ("0.2, 0.1") ; index_2 ("1, 2") ; values ("0.1} -link_design build 0 \
        "index1 is not monotonic in the following LUT keys:\n*: in $inv / cell_rise (t2x2)" \
    no_cell_rise two.lib "cell (INV)" {^        cell_rise .*} "" -link_design build 0 \
        "Edge does not have delay tables for both transitions: MODULE: INV EDGE: A -> Y (NEG COMBINATIONAL): in\
 library (two) / cell (INV)" \
    no_fall_transition two.lib "cell (BUF)" {^        fall_transition .*} "" -link_design build 0 \
        "Edge does not have slew tables for both transitions: MODULE: BUF EDGE: A -> X (POS COMBINATIONAL): in $buf" \
    fall_tranistion two.lib "cell (INV)" {fall_transition \(} {fall_tranistion (} -link_design build 0 \
        "UNKNOWN TRANSITION TYPE: {fall_tranistion=t2x2}*: in $inv / fall_tranistion (t2x2)" \
    negative_slew two.lib "cell (INV)" {values \("0.04, 0.05", "0.05, 0.06"\)} {values ("-0.04, 0.05", "0.05, 0.06")}\
        -link_design build 0 "pin: Y related_pin: A in block: INV has NLDM RISE transition table that results in negative\
 slew: -*ns *: in $inv / rise_transition (t2x2)$bypass" \
    sideways_unate two.lib "" {timing_sense : negative_unate} {timing_sense : sideways_unate} -link_design build 0 \
        "Unknown unateness: timing_sense of $inv" \
    no_timing_sense two.lib "" {timing_sense : negative_unate ;} "" -link_design build 0 \
        "pin Y related_pin A in the cell INV is a combinational arc but does not have a timing sense: in $inv /\
 cell_rise (t2x2)$bypass" \
    no_fall_capacitance two.lib "" { fall_capacitance : 4 ;} "" -link_design build 0 \
        "rise_capacitance or fall_capacitance specifier is missing in the pin A in the cell BUF: in $buf / pin\
 (A)$bypass" \
    direction_inptu two.lib "cell (INV)" {direction : input} {direction : inptu} -link_design early 0 \
        "UNDEFINED PIN MAPPING FOUND, PIN STRING: inptu: direction of library (two) / cell (INV) / pin (A)" \
    capacitance_range two.lib "cell (BUF)" {capacitance : 3.5 ;} {capacitance : 5 ;} -link_design build 0 \
        "capacitance 0.005000 is not within capacitance_range (0.003000,0.004000) in the pin A in the cell BUF: in\
 $buf / pin (A)$bypass" \
    no_direction two.lib "cell (INV)" {direction : input ; } "" -read_verilog - 0 \
        "direction specifier is missing in the pin A in the cell INV" \
    sky130_variable_1 sky130.lib {lu_table_template ("del_1_7_7")} {^        variable_1 : .*} "" -link_design early 0 \
        "keys.exists(\"variable_1\"): the template has no variable_1: in library (sky130_fd_sc_hd__tt_025C_1v80) /\
 lu_table_template (del_1_7_7)" \
    sky130_fall_capacitance sky130.lib $a21oi {^            fall_capacitance : .*} "" -link_design build 0 \
        "rise_capacitance or fall_capacitance specifier is missing in the pin A1 in the cell sky130_fd_sc_hd__a21oi_1:\
 in $sky130 / pin (A1)$bypass" \
    sky130_timing_sense sky130.lib $a21oi {^                timing_sense : .*} "" -link_design build 0 \
        "pin Y related_pin A1 in the cell sky130_fd_sc_hd__a21oi_1 is a combinational arc but does not have a timing\
 sense: in $sky130 / pin (Y) / timing (A1) / *$bypass" \
    current_no_load asap7.lib $buffer {^            index_2 \("[0-9.]+"\);} {            index_2 ("0");} -link_design early 0 \
        "PIN: Y RELATED_PIN: A INDEX1: * INDEX2: 0: Expected non-zero capacitance: in library (asap7_small_ff) /\
 $buffer / pin (Y) / timing (*) / output_current_*" \
    current_lengths asap7.lib $buffer {^            index_3 \("[0-9.]+, } {            index_3 ("} -link_design early 0 \
        "PIN: Y RELATED_PIN: A INDEX1: * INDEX2: *: a vector of * times (index_3) and * values: in library\
 (asap7_small_ff) / $buffer / pin (Y) / timing (*) / output_current_*" \
    current_value_removed asap7.lib $buffer {^              "[-0-9.e]+, } {              "} -link_design early 0 \
        "PIN: Y RELATED_PIN: A INDEX1: * INDEX2: *: a vector of * times (index_3) and * values: in library\
 (asap7_small_ff) / $buffer / pin (Y) / timing (*) / output_current_*" \
]

set refused "command: link_design had 1 errors\nError 1: link_design failed on this builder's files after its model\
 was begun: the model is incomplete and withdrawn; create a new netlist builder (create_netlist_builder) and read the\
 mended files into it; with the files mended, type:\n    dcalc_tool &*-create_netlist_builder *\n    dcalc_tool\
 -link_design *\n"
foreach {row file after from to command stage line reason} $rows {
    set path [edited $row $file $after $from $to]
    lassign [flow $file $path] code result failed
    set expected "command: [string range $command 1 end] had 1 errors\nError 1: [read_failed_text $path $line]: $reason\n"
    if {$code != 1 || $failed ne $command || ![string match $expected $result]} {
        puts stderr "FAILED: row $row: got {$code $failed $result}, expected {1 $command $expected}"
        incr failures
    }
    check "row $row: the session goes on" [dcalc_tool -type] NETLIST_BUILDER
    if {$stage eq "-"} continue
    set again [list [catch {dcalc_tool $builder-link_design [lindex [dict get $flows $file] 0]} second] $second]
    if {$stage eq "early"} {
        check "row $row: link_design again" $again [list 1 $result]
    } elseif {[lindex $again 0] != 1 || ![string match $refused [lindex $again 1]]} {
        puts stderr "FAILED: row $row: link_design again: got {$again}, expected {1 $refused}"
        incr failures
    }
    if {$stage eq "build"} {
        set top [lindex [dict get $flows $file] 0]
        check "row $row: no model to save" [list [catch {dcalc_tool $manager-save_model $top} saved] $saved] \
            [list 1 "command: save_model had 1 errors\nError 1: Model $top not loaded\n"]
    }
}

# A waiver of one value given two: refused before the build, naming the command that read it.
check "a waiver with two values" \
    [flow two.lib [write waived.lib $original(two.lib)] "allow_inconsistent_operating_conditions:true,false"] \
    [list 1 "command: link_design had 1 errors\nError 1: waiver.size() == 1: the check waiver\
 allow_inconsistent_operating_conditions takes one value, true or false, not true,false (load_check_waiver_file)\n"\
        -link_design]

# A top name as long as a generated design's is quoted cut.
set long [string repeat x 300]
dcalc_tool [dcalc_tool -create_timing_manager Jadeon]-create_netlist_builder $long ${long}_common $long
dcalc_tool -set_top_module $long
dcalc_tool -set_operating_condition tt
dcalc_tool -read_lib [write long.lib $original(two.lib)]
check "a long top name" [list [catch {dcalc_tool -link_design $long} result] $result] \
    [list 1 "command: link_design had 1 errors\nError 1: module '[string repeat x 200]... (300 bytes)' does not exist:\
 read_lib and read_verilog of a design with this module come before link_design\n"]

# The unedited flows link.
foreach file {two.lib sky130.lib asap7.lib} {
    check "the unedited $file" [flow $file [write unedited[file extension $file] $original($file)]] {0 {} ""}
}

dcalc_tclsh_readme_flow [file join $here ../../../README.md]
dcalc_tclsh_finish "dcalc file contents in a plain tclsh: ok"
