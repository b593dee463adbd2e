# Numbers within the float range but far from their unit, in a plain
# tclsh8.6: each row edits one number (or drops the delay tables of an arc)
# of the two-cell fixture's library or SPEF and runs the flow as a user
# types it; the call that reads or builds the number (read_parasitics,
# link_design) must fail naming the edited file, its line where the reader
# has one, and the value, where before the value gave a delay that is no
# number or ended the session at annotate_timing; values within the bounds
# whose delay is still no number fail annotate_timing naming the arc. A
# model archive edited to hold such a value (its checksums made again) is
# refused by load_corner in a fresh tclsh8.6, naming the archive. With every row done in one
# interpreter, the README's worked timing flow then runs in it to its end
# and must print the README's arcs.
#   tclsh8.6 dcalc_value_bounds_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them, else from the build folder. The run works in a temporary folder
# of its own. Given "install <folder>" or "load <folder>" after its two
# arguments, it is the fresh process of the archive row: it installs the
# two-cell model and a timing database into <folder>, or loads that corner
# and prints each call's code and result.

set script [file normalize [info script]]
if {[llength $argv] == 4} {
    lassign $argv build data mode folder
    set fixtures [file dirname $script]
    source [file join $fixtures dcalc_tclsh_rows.tcl]
    dcalc_rows_installed_child $build $folder
    if {$mode eq "install"} {
        set m [dcalc_tool -create_timing_manager Jadeon]
        dcalc_tool $m-create_netlist_builder top top_common top
        dcalc_tool -set_top_module top
        dcalc_tool -set_operating_condition tt
        dcalc_tool -read_lib [file join $fixtures dcalc_tool_two_cell.lib]
        dcalc_tool -read_verilog [file join $fixtures dcalc_tool_two_cell.v]
        dcalc_tool -read_parasitics [file join $fixtures dcalc_tool_two_cell.spef]
        dcalc_tool -link_design top
        dcalc_tool $m-install_model top
        set f [open corners.txt w]
        puts $f "SYN_J300 C6 1000MV 85 top default A top"
        close $f
        dcalc_tool $m-create_timing_db
        dcalc_tool -create_corner corners.txt
        dcalc_tool $m-install_timing_db
        exit 0
    }
    set m [dcalc_tool -create_timing_manager Jadeon]
    puts "load_corner: [catch {dcalc_tool $m-load_corner SYN_J300 C6 1000MV 85 A} result] $result"
    puts "create_netlist: [catch {dcalc_tool $m-create_netlist top} result] $result"
    puts ALIVE
    exit 0
}

source [file join [file dirname $script] dcalc_tclsh_rows.tcl]
dcalc_rows_start dcalc_value_bounds_tclsh
dcalc_tool -set_replay_log ""

# The fixture's library or SPEF with each pair of `map` replaced once.
interp alias {} edited {} dcalc_rows_edited

# The fixture's flow with library `liberty` and SPEF `parasitics`, as a
# user types it, up to link_design.
proc link {liberty parasitics} {
    set b [dcalc_rows_read top tt $liberty $::verilog $parasitics]
    dcalc_tool $b-link_design top
}
# A builder that has read the fixture's library and netlist, then `parasitics`.
proc parasitics {path} {
    builder verilog
    dcalc_tool $::b-read_parasitics $path
}

# The README's flow with library `liberty`: built, installed with a timing
# database of one corner, then annotated by a second manager.
proc annotated {liberty} {
    set m [dcalc_tool -create_timing_manager Jadeon]
    set b [dcalc_tool $m-create_netlist_builder top top_common top]
    dcalc_tool $b-set_top_module top
    dcalc_tool $b-set_operating_condition tt
    dcalc_tool $b-read_lib $liberty
    dcalc_tool $b-read_verilog $::verilog
    dcalc_tool $b-read_parasitics $::spef
    dcalc_tool $b-link_design top
    dcalc_tool $m-install_model top
    set corners [write corners.txt "SYN_J300 C6 1000MV 85 top default A top\n"]
    dcalc_tool $m-create_timing_db
    dcalc_tool -create_corner $corners
    dcalc_tool $m-install_timing_db
    set reader [dcalc_tool -create_timing_manager Jadeon]
    dcalc_tool $reader-load_corner SYN_J300 C6 1000MV 85 A
    set netlist [dcalc_tool $reader-create_netlist top]
    dcalc_tool $netlist-register_all_pins
    dcalc_tool $netlist-annotate_timing
}

set bounds "(the delay calculation takes values within 1e9 of 0)"
set scales "(the delay calculation takes scales from 1e-18 to 1e18)"
set cap_unit "capacitive_load_unit (1, ff)"
set inv_a "capacitance : 2 ;"
set buf_rise {        cell_rise (t2x2) { index_1 ("0.1, 0.2") ; index_2 ("1, 2") ; values ("1, 1", "2, 2") ; }
}
set buf_fall {        cell_fall (t2x2) { index_1 ("0.1, 0.2") ; index_2 ("1, 2") ; values ("1, 2", "3, 4") ; }
}
# Rows: what, the edited file (a script that sets `path`), the call that
# must fail, the pattern of its error (substituted before the script runs:
# it names the file by its name in the run's folder) and the texts it must
# name.
set rows {
    {"a pin capacitance of 1e24 fF" {set path [edited lib cap_1e24 [list $inv_a "capacitance : 1e24 ;"]]}
     {link $path $spef}
     "*Cannot read $dir/cap_1e24.lib: capacitance 1e24 scaled by the capacitive_load_unit of the library\
 gives 1e+21 pF, beyond 1e+09 pF $bounds: capacitance of library (two) / cell (INV) / pin (A)\n" {}}
    {"a pin capacitance of 30 digits"
     {set path [edited lib cap_digits [list $inv_a "capacitance : 123456789012345678901234567890 ;"]]}
     {link $path $spef}
     "*Cannot read $dir/cap_digits.lib: capacitance 123456789012345678901234567890 scaled by the\
 capacitive_load_unit of the library gives 1.23457e+26 pF, beyond 1e+09 pF*" {"cell (INV) / pin (A)"}}
    {"a pin capacitance of 1e20 fF (an astronomic delay)"
     {set path [edited lib cap_1e20 [list $inv_a "capacitance : 1e20 ;"]]}
     {link $path $spef}
     "*Cannot read $dir/cap_1e20.lib: capacitance 1e20 scaled by the capacitive_load_unit of the library\
 gives 1e+17 pF, beyond 1e+09 pF*" {"cell (INV) / pin (A)"}}
    {"a capacitance unit of 1e30 fF" {set path [edited lib unit_1e30 [list $cap_unit "capacitive_load_unit (1e30, ff)"]]}
     {link $path $spef}
     "*Cannot read $dir/unit_1e30.lib: capacitive_load_unit scale 1e30 gives 1e+27 pF, outside 1e-18 to\
 1e+18 pF $scales in the library two: capacitive_load_unit of library (two)\n" {}}
    {"a capacitance unit of 1e-30 fF"
     {set path [edited lib unit_1e-30 [list $cap_unit "capacitive_load_unit (1e-30, ff)"]]}
     {link $path $spef}
     "*Cannot read $dir/unit_1e-30.lib: capacitive_load_unit scale 1e-30 gives 1e-33 pF, outside 1e-18 to\
 1e+18 pF $scales in the library two: capacitive_load_unit of library (two)\n" {}}
    {"a slew derate of 1e29"
     {set path [edited lib derate [list "slew_derate_from_library : 0.5" "slew_derate_from_library : 1e29"]]}
     {link $path $spef}
     "*Cannot read $dir/derate.lib: slew_derate_from_library 1e29 with slew_lower_threshold_pct_rise 30\
 and slew_upper_threshold_pct_rise 70 gives the transition scale 2.5e+29, outside 1e-18 to 1e+18 $scales in the\
 library two: slew_derate_from_library of library (two)\n" {}}
    {"a transition of 1e29 ns"
     {set path [edited lib transition [list {values ("0.04, 0.05", "0.05, 0.06")} {values ("1e29, 0.05", "0.05, 0.06")}]]}
     {link $path $spef}
     "*Cannot read $dir/transition.lib: a number of the table scaled by the library's units gives 1.25e+29,\
 beyond 1e+09*: values of library (two) / cell (INV) / pin (Y) / timing (A) / rise_transition (t2x2)\n" {}}
    {"transition tables without delay tables" {set path [edited lib no_delays [list $buf_rise "" $buf_fall ""]]}
     {link $path $spef}
     "*Cannot read $dir/no_delays.lib: Edge does not have delay tables for both transitions: MODULE: BUF\
 EDGE: A -> X (POS COMBINATIONAL): it has transition tables and no delay table*" {}}
    {"a delay table of values within the bounds whose slope is no float: the delay is no number"
     {set path [edited lib steep [list {index_2 ("1, 2") ; values ("0.1, 0.2", "0.3, 0.4")}\
                                       {index_2 ("0, 1e-30") ; values ("0.1, 1e9", "0.3, 1e9")}]]}
     {annotated $path}
     "*annotate_timing had 1 errors\nError 1: the delay of the cell arc from top/u1/A to top/u1/Y is *nan, no finite\
 number: the model of block top gives the arc values the calculation cannot carry*" {}}
    {"a SPEF capacitance unit of 1e29 fF" {set path [edited spef c_unit {"*C_UNIT 1 FF" "*C_UNIT 1e29 FF"}]}
     {parasitics $path}
     "*Cannot read $dir/c_unit.spef at line 12: *C_UNIT 1e29 FF gives 1e+26 pF, outside 1e-18 to 1e18 $scales\n" {}}
    {"a SPEF resistance unit of 1e29 kOhm" {set path [edited spef r_unit {"*R_UNIT 1 KOHM" "*R_UNIT 1e29 KOHM"}]}
     {parasitics $path}
     "*Cannot read $dir/r_unit.spef at line 13: *R_UNIT 1e29 KOHM gives 1e+29 kOhm, outside 1e-18 to 1e18*" {}}
    {"a SPEF capacitance unit of a farad on femtofarad values" {set path [edited spef farad {"*C_UNIT 1 FF" "*C_UNIT 1 F"}]}
     {parasitics $path}
     "*Cannot read $dir/farad.spef at line 20: total capacitance \"0.5\" of net in gives 5e+11 pF in the file's units,\
 beyond 1e9 pF $bounds\n" {}}
    {"a SPEF capacitance of 1e29 fF" {set path [edited spef cap {"1 out 0.5" "1 out 1e29"}]}
     {parasitics $path}
     "*Cannot read $dir/cap.spef at line 35: capacitance \"1e29\" of net out gives 1e+26 pF in the file's units,\
 beyond 1e9 pF $bounds\n" {}}
    {"a SPEF resistance of 1e29 kOhm (a delay that was no number)" {set path [edited spef res {"1 u2:X out 0.1" "1 u2:X out 1e29"}]}
     {parasitics $path}
     "*Cannot read $dir/res.spef at line 37: resistance \"1e29\" of net out gives 1e+29 kOhm in the file's units,\
 beyond 1e9 kOhm $bounds\n" {}}
}
dcalc_rows_run $rows

# The archive row: the two-cell model installed by a fresh process with
# plain archives, one pin capacitance of the installed model replaced by
# 1e29 (the archive's checksums made again, as an older build would have
# written it), then loaded by another fresh process.
proc child {mode folder} {
    return [exec [info nameofexecutable] $::script $::build $::data $mode $folder 2>@1]
}
set archive_folder [file join $dir archive]
file mkdir $archive_folder [file join $archive_folder ddb] [file join $archive_folder ddb_debug]
set settings [write plain.ini "disable_lzma_compression = on\n"]
set had_settings [info exists env(DD_SETTINGS_FILE)]
if {$had_settings} { set saved_settings $env(DD_SETTINGS_FILE) }
set env(DD_SETTINGS_FILE) $settings
set installed [catch {child install $archive_folder} message]
if {$had_settings} { set env(DD_SETTINGS_FILE) $saved_settings } else { unset env(DD_SETTINGS_FILE) }
set model [file join $archive_folder ddb ddb_jadeon_top_model.ddb]
if {$installed || ![file exists $model]} {
    failed "the archive row: installing" $message
} else {
    set f [open $model rb]
    set bytes [read $f]
    close $f
    # INV/A's 2 fF, stored in pF; the stored bytes follow the 36 bytes of
    # the header, whose CRC-32 of them (at 28) and of itself (at 32) are
    # made again.
    set at [string first [binary format f 0.002] $bytes]
    if {$at < 36} {
        failed "the archive row" "no capacitance of 0.002 pF in $model"
    } else {
        set bytes [string replace $bytes $at [expr {$at + 3}] [binary format f 1e29]]
        set bytes [string replace $bytes 28 31 [binary format iu [zlib crc32 [string range $bytes 36 end]]]]
        set bytes [string replace $bytes 32 35 [binary format iu [zlib crc32 [string range $bytes 0 31]]]]
        set f [open $model wb]
        puts -nonewline $f $bytes
        close $f
        set code [catch {child load $archive_folder} out]
        set expected "load_corner: 1 *Persistence archive \"$model\" is corrupt: a value of the model is 1e+29, beyond\
 1e+09 $bounds*"
        if {$code != 0 || ![string match *$expected* $out] || [string first ALIVE $out] < 0} {
            failed "the archive row" "the fresh process printed {$out}, expected {$expected} and ALIVE"
        } else {
            incr passed
        }
    }
}

dcalc_rows_readme_flow
dcalc_rows_finish "dcalc_tool values beyond the bounds"
