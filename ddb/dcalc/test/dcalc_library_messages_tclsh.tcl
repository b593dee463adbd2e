# What read_lib and link_design say of a library they cannot take, in a
# plain tclsh: a file compressed in a way read_lib does not decompress (xz,
# zstd, twice, gzip named *.bz2) names the compression found and those read;
# a one-dimensional table whose lengths differ names the condition first; a
# library without slew_derate_from_library, with the checks bypassed, says
# the attribute is missing (a tclsh of its own reads the settings file that
# turns the bypass on). The same interpreter then runs the README's worked
# timing flow to its end and prints the README's arcs.
#   tclsh8.6 dcalc_library_messages_tclsh.tcl <build dir> <data dir>
# It loads the packages itself: by `package require` where the interpreter
# has them, else from the build folder. The run works in a temporary folder
# of its own.

# The bypassed flow: -bypassed <build dir> <library>; prints link_design's result.
source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_rows.tcl]
if {[lindex $argv 0] eq "-bypassed"} {
    lassign $argv - build liberty
    if {[info commands dcalc_tool] eq "" && [catch {package require ::velmora::dcalc}]} {
        load [file join $build platform tcl libplatform_tcl.so] Atcl
        load [file join $build ddb dcalc libdelay_calc.so] Dcalc
    }
    dcalc_tool -set_replay_log ""
    set b [dcalc_rows_read top tt $liberty [file join [file dirname [file normalize [info script]]] \
                                                dcalc_tool_two_cell.v] ""]
    puts "link_design: [catch {dcalc_tool $b-link_design top} message] $message"
    exit 0
}
dcalc_rows_start dcalc_library_messages
dcalc_tool -set_replay_log ""

set two [slurp $lib]
proc bytes {name data} {
    set f [open $name wb]
    puts -nonewline $f $data
    close $f
    return [file join $::dir $name]
}
# Only the first bytes tell the reader a file's compression.
set xz [bytes two.lib.xz "\xfd7zXZ\x00\x00\x04$two"]
set zstd [bytes two.lib.zst "\x28\xb5\x2f\xfd$two"]
set twice [bytes two.lib.gz.gz [zlib gzip [zlib gzip $two]]]
set bzip2_in_gzip [bytes bz2.lib.gz [zlib gzip "BZh91AY&SY$two"]]
set gzip_named_bz2 [bytes two.lib.bz2 [zlib gzip $two]]
set one_dimensional [write one_dimensional.lib [regsub {cell_rise \(t2x2\) \{[^\}]*\}} $two \
    {cell_rise (f_itrans) { index_1 ("0.1, 0.2") ; values ("0.1, 0.2, 0.3") ; }}]]

proc builder {} {
    set ::b [dcalc_tool [dcalc_tool -create_timing_manager Jadeon]-create_netlist_builder two two_common top]
    dcalc_tool $::b-set_top_module top
    dcalc_tool $::b-set_operating_condition tt
}
set reads "read_lib reads plain text, gzip, or bzip2 in a file whose name ends in \".bz2\""
set one_layer "read_lib decompresses one layer (gzip, or bzip2 in a file whose name ends in \".bz2\"); decompress\
 the file once first"
set rows {
    {"an xz file" {builder} {dcalc_tool $b-read_lib $xz}
     "*Cannot read $xz: xz-compressed file: $reads; decompress it first\n" {}}
    {"a zstd file" {builder} {dcalc_tool $b-read_lib $zstd}
     "*Cannot read $zstd: zstd-compressed file: $reads; decompress it first\n" {}}
    {"a file compressed twice" {builder} {dcalc_tool $b-read_lib $twice}
     "*Cannot read $twice: gzip-compressed file whose contents are gzip-compressed: $one_layer\n" {}}
    {"bzip2 inside gzip" {builder} {dcalc_tool $b-read_lib $bzip2_in_gzip}
     "*Cannot read $bzip2_in_gzip: gzip-compressed file whose contents are bzip2-compressed: $one_layer\n" {}}
    {"gzip named *.bz2" {builder} {dcalc_tool $b-read_lib $gzip_named_bz2}
     "*Cannot read $gzip_named_bz2: gzip-compressed file named *.bz2: $reads; rename it\n" {}}
    {"a one-dimensional table of more values than breakpoints"
     {builder; dcalc_tool $b-read_lib $one_dimensional; dcalc_tool $b-read_verilog $verilog}
     {dcalc_tool $b-link_design top}
     "*Cannot read $one_dimensional: index1.size() == values.size(): a table of 2 breakpoints holds 3 values:\
 values of library (two) / cell (INV) / pin (Y) / timing (A) / cell_rise (f_itrans)\n" {}}
}
dcalc_rows_run $rows

# With the checks bypassed, a library without slew_derate_from_library.
set settings [write bypass.ini "bypass_ie_on_timing_checks = on\n"]
set no_derate [write no_derate.lib [regsub -line {^  slew_derate_from_library : .*$} $two ""]]
set expected "link_design: 1 command: link_design had 1 errors\nError 1: Cannot read $no_derate: No matching\
 string value was found for slew_derate_from_library: the library has no slew_derate_from_library, whose value the\
 build needs (bypass_ie_on_timing_checks passes over a failed check, not over a missing attribute); add the line\
 slew_derate_from_library : 1.0 ; to the library's header: 1.0 is Liberty's default: in library (two)\n"
set env(DD_SETTINGS_FILE) $settings
set code [catch {exec [info nameofexecutable] [info script] -bypassed $build $no_derate 2>@1} out]
unset env(DD_SETTINGS_FILE)
if {$code != 0 || [string first "TIMING CHECK FAILED: slew_derate_from_library specifier is missing" $out] < 0 ||
    [string first $expected $out] < 0} {
    failed "a bypassed library without slew_derate_from_library" "printed {$out}, expected {$expected}"
} else {
    incr passed
}

dcalc_rows_readme_flow
dcalc_rows_finish "dcalc library messages"
