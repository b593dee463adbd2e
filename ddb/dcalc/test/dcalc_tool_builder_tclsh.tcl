# A block model built, saved and installed from a plain tclsh through
# dcalc_tool: a timing manager, the netlist builder on the two-cell fixture
# of this folder and, when the shared data folder is there, on gcd_sky130hd
# and on reg1_asap7 (a library with current-source tables); then netlists of
# the installed models annotated and their arcs compared; reg1 read back is
# saved again and must give the archive first saved, byte for byte.
#   tclsh8.6 dcalc_tool_builder_tclsh.tcl <libplatform_tcl.so> <libdelay_calc.so> <fixture dir> <shared data dir>
# The run works in a temporary folder of its own, which also holds the
# installed-model folders.

source [file join [file dirname [file normalize [info script]]] dcalc_tclsh_test.tcl]
dcalc_tclsh_start dcalc_tool_builder_tclsh {layer dcalc fixtures data}
# Runs one tool command; a failure is reported and counted.
proc tool {args} {
    if {[catch {dcalc_tool {*}$args} result]} {
        puts stderr "FAILED: dcalc_tool $args: $result"
        incr ::failures
        return ""
    }
    return $result
}


# Builds model `model` of block `top` in a new builder of the manager `mgr`;
# the builder's id.
proc build {mgr model top op_cond lib verilog spef {waivers ""} {hierarchy ""}} {
    set builder [tool $mgr-create_netlist_builder $model ${model}_common $top]
    check "$model builder" [tool -type] NETLIST_BUILDER
    tool -set_top_module $top
    tool -set_operating_condition $op_cond
    if {$waivers ne ""} { tool -load_check_waiver_file $waivers }
    tool -read_lib $lib
    tool -read_verilog $verilog
    if {$hierarchy ne ""} { tool -load_spef_hierarchy $hierarchy }
    tool -read_parasitics $spef
    tool -link_design $top
    return $builder
}

set mgr [tool -create_timing_manager Jadeon]
check "manager" [tool $mgr-type] NETLIST_MANAGER
check "family" [tool $mgr-get_family_name] Jadeon
build $mgr two top tt $fixtures/dcalc_tool_two_cell.lib $fixtures/dcalc_tool_two_cell.v \
    $fixtures/dcalc_tool_two_cell.spef
check "models" [tool $mgr-get_models] two
tool $mgr-save_model two
tool $mgr-install_model two
foreach f {two.ddb two_common.ddb ddb/ddb_jadeon_two_model.ddb ddb/ddb_jadeon_two_common_model.ddb
           ddb_debug/ddb_jadeon_two_model_debug.ddb} {
    check "file $f" [file exists $f] 1
}
# A typo is an error on the call.
check "save typo" [list [catch {dcalc_tool $mgr-save_model tow} m] $m] \
    [list 1 "command: save_model had 1 errors\nError 1: Model tow not loaded\n"]

set corners "SYN_J300 C6 1000MV 85 la_two default A two\n"
set models {two}
if {[file exists $data/designs/gcd_sky130hd.v.gz]} {
    set f [open waivers.txt w]
    puts $f "waived_missing_modules:sky130_fd_sc_hd__tapvpwrvgnd_1"
    close $f
    build $mgr gcd gcd tt_025C_1v80 $data/liberty/sky130hd_tt.lib.gz $data/designs/gcd_sky130hd.v.gz \
        $data/designs/gcd_sky130hd.spef.gz waivers.txt
    check "models with gcd" [lsort [split [tool $mgr-get_models] \n]] {gcd two}
    tool $mgr-save_model gcd
    tool $mgr-install_model gcd
    check "gcd installed" [file exists ddb/ddb_jadeon_gcd_model.ddb] 1
    append corners "SYN_J300 C6 1000MV 85 gcd default A gcd\n"
    lappend models gcd
    # The SPEF names the design reg1, the Verilog top module is top.
    build $mgr reg1 top PVT_0P63V_100C $data/liberty/asap7_small_ss.lib.gz $data/designs/reg1_asap7.v \
        $data/designs/reg1_asap7_ss.spef "" "top,reg1,,"
    tool $mgr-save_model reg1
    tool $mgr-install_model reg1
    check "reg1 saved" [file exists reg1.ddb] 1
    check "reg1 installed" [file exists ddb/ddb_jadeon_reg1_model.ddb] 1
    append corners "SYN_J300 C6 1000MV 85 reg1 default A reg1\n"
    lappend models reg1
} else {
    puts "gcd_sky130hd and reg1_asap7 skipped: designs/gcd_sky130hd.v.gz is not in $data (DD_SHARED_DATA_DIR);\
        the designs come from OpenSTA's examples/, under GPL-3.0, which the repository does not carry (data/README.md)"
}

# The corners that name the models, installed with the timing database.
set f [open corners.txt w]
puts -nonewline $f $corners
close $f
tool $mgr-create_timing_db
check "timing db" [tool -type] TIMING_DB
tool -create_corner corners.txt
tool $mgr-install_timing_db
check "timing db installed" [file exists ddb/ddb_jadeon_timing_corner_db.ddb] 1

# A second manager reads the installed models back.
set reader [tool -create_timing_manager Jadeon]
foreach model $models { tool $reader-kload_model $model }
check "installed models" [lsort [split [tool $reader-get_models] \n]] [lsort $models]
if {"reg1" in $models} {
    file rename reg1.ddb reg1_built.ddb
    tool $reader-save_model reg1
    set f [open reg1_built.ddb rb]
    set built [read $f]
    close $f
    set f [open reg1.ddb rb]
    set again [read $f]
    close $f
    check "reg1 saved again" [expr {[string length $again] > 0 && $again eq $built}] 1
}

# Netlists of the loaded corner, annotated with every top-level pin
# registered; the arc sets compared with themselves and with a second
# annotation under a heavier output load.
proc lines {text} { return [split [string trimright $text \n] \n] }
# The MEAN ratio of each slot that has one, as "slot=ratio".
proc mean_ratios {arcs} {
    set slot 0
    set out {}
    foreach value [lines [tool $arcs-get_metric MEAN]] {
        if {$value ne "-3.000e+38"} { lappend out $slot=$value }
        incr slot
    }
    return $out
}
tool $reader-load_corner SYN_J300 C6 1000MV 85 A
array set blocks {two la_two gcd gcd reg1 reg1}
array set loaded {two top/out gcd gcd/resp_val reg1 top/out}
foreach model $models {
    set netlist [tool $reader-create_netlist $blocks($model)]
    check "$model netlist" [tool $netlist-type] NETLIST
    tool $netlist-register_all_pins
    set arcs [tool $netlist-annotate_timing $model.arcs]
    check "$model arcs" [tool $arcs-type] TIMING_ARCS
    set listed [lines [tool $arcs-get_arcs]]
    check "$model arcs listed" [expr {[llength $listed] > 0}] 1
    check "$model arcs file" [expr {[file size $model.arcs] > 0}] 1
    set same [tool $arcs-compare_arcs $arcs]
    check "$model compared arcs" [llength [lines [tool $same-get_arcs]]] [llength $listed]
    set ratios [mean_ratios $same]
    check "$model has ratios" [expr {[llength $ratios] > 0}] 1
    foreach r $ratios { check "$model self ratio" [lindex [split $r =] 1] 1.0000 }
    foreach v [lines [tool $same-get_metric VAR]] {
        if {$v ne "-3.000e+38"} { check "$model self variance" $v 0.000e+00 }
    }
    # More load on one output: the arcs into it get slower, and their
    # ratios to the first annotation exceed 1.
    tool $netlist-add_cap_to_output_pin $loaded($model) 0.05
    set heavier [tool $netlist-annotate_timing]
    set ratios [tool $arcs-compare_arcs $heavier]
    check "$model heavier arcs compared" [llength [lines [tool $ratios-get_arcs]]] [llength $listed]
    set slower 0
    foreach v [lines [tool $ratios-get_metric MAX]] {
        if {$v ne "-3.000e+38" && $v > 1.01} { incr slower }
    }
    check "$model slower under load" [expr {$slower > 0}] 1
    check "compare typo" [catch {dcalc_tool $arcs-compare_arcs $netlist} m] 1
    check "compare typo text" $m "command: compare_arcs had 1 errors\nError 1: Object $netlist is not valid TIMING_ARCS object\n"
}

# A damaged parasitics file fails its call with the read error naming the
# file and the line; the builder and the interpreter answer the next call.
set f [open damaged.spef w]
puts -nonewline $f "*SPEF \"x\"\n*DESIGN \"top\"\n*C_UNIT 1 PF\n*PORTS\n*D_NET n 0.0d73\n*END\n"
close $f
set other [tool -create_timing_manager Jadeon]
tool $other-create_netlist_builder damaged damaged_common top
check "parasitics without operating condition" [catch {dcalc_tool -read_parasitics damaged.spef}] 1
tool -set_operating_condition tt
check "damaged parasitics" [list [catch {dcalc_tool -read_parasitics damaged.spef} m] $m] \
    [list 1 "command: read_parasitics had 1 errors\nError 1: Cannot read damaged.spef at line 5:\
 total capacitance \"0.0d73\" is not a number\n"]
check "after damaged parasitics" [tool -type] NETLIST_BUILDER

dcalc_tclsh_finish "dcalc_tool builder: ok"
